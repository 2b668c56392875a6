// A closing killed at each named point, in a process of its own, with the
// printer and the TEF manager living on; the next start runs in a fresh
// process. Nothing is lost, nothing doubled, no approval left open.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/testing/ProcessoFilho.h"
#include "pos/payment/testing/TesteFechamento.h"

using namespace fechamento_teste;

namespace {

const std::vector<std::string> kDesfeita = {"APROVADA", "DESFEITA"};

std::string Ajudante() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zt_fechamento_ajudante").string();
}

// Runs the helper, with more of its environment when given; the status as waitpid gives it.
int Executa(const std::string& passo, const std::string& pontoMorte,
            const std::vector<std::pair<std::string, std::string>>& mais = {}) {
    SAmbienteFilho ambiente;
    ambiente.definir = mais;
    if (pontoMorte.empty())
        ambiente.remover = {"ZT_TEF_PONTO_MORTE"};
    else
        ambiente.definir.emplace_back("ZT_TEF_PONTO_MORTE", pontoMorte);
    for (const char* nome : {"ZT_FECHA_GRAVACAO_FALHA", "ZT_FECHA_RESPOSTAS"})
        if (std::none_of(mais.begin(), mais.end(), [&](const auto& d) { return d.first == nome; }))
            ambiente.remover.emplace_back(nome);
    return ExecutaFilho(Ajudante(), passo, ambiente);
}

bool Morto(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
int Saida(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Runs the helper until the simulated printer stops inside the commit that
// follows the named point, and kills it there.
bool MataDentroDoComando(const std::string& ponto, const std::string& marca) {
    const SAmbienteFilho ambiente{{{"ZT_FECHA_PAUSA_EM", ponto}, {"ZT_FECHA_PAUSA_ARQ", marca}}, {"ZT_TEF_PONTO_MORTE"}};
    const bool parou = MataFilhoNaMarca(Ajudante(), "fecha", ambiente, marca);
    return parou;
}

}  // namespace

class FechamentoQueda : public TesteFechamento {
protected:
    // The sale of the fixture handed to the helper: mirror, control record, subtotal.
    void Prepara(bool comTEF) {
        AbreVenda({300000, 123000});
        if (comTEF) {
            Parcela(kDinheiro, 223000, 250000);
            Parcela(kCartao, 200000);
        } else {
            Parcela(kDinheiro, 423000, 500000);
        }
        m_telaPerfil.GravaCupomCabecalho();
        m_telaPerfil.GravaCupomItens();
        m_telaPerfil.GravaCupomParcelas();
        m_telaPerfil.GravaCupomCheques();
        GravaControle();
        std::ofstream(m_raiz.path() + "subtotal.txt", std::ios::binary) << Moeda(423000);
    }
    // The control record handed to the helper.
    void GravaControle() {
        std::ofstream(m_raiz.path() + "controle.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(&m_controle), sizeof m_controle);
    }
};

TEST_F(FechamentoQueda, MortoEmCadaPontoOProximoInicioTerminaOFechamento) {
    enum class Fim { CanceladoNoReinicio, Gravado, CanceladoGravado, Confirmado };
    struct Caso {
        const char* ponto;
        bool comTEF;
        Fim fim;
    };
    const Caso casos[] = {
        {"fechamento-1", true, Fim::CanceladoNoReinicio},
        {"fechamento-8", true, Fim::CanceladoNoReinicio},
        {"fechamento-13", true, Fim::CanceladoNoReinicio},
        {"fechamento-16", true, Fim::CanceladoNoReinicio},
        {"fechamento-19-antes", true, Fim::CanceladoNoReinicio},
        {"fechamento-19", false, Fim::Gravado},
        {"fechamento-19", true, Fim::CanceladoGravado},
        {"fechamento-21-antes-etapa", true, Fim::CanceladoGravado},
        {"fechamento-21", false, Fim::Gravado},
        {"fechamento-21", true, Fim::CanceladoGravado},
        {"fechamento-22", true, Fim::CanceladoGravado},
        {"fechamento-23-3", true, Fim::CanceladoGravado},
        {"tef-confirmando", true, Fim::Confirmado},
        {"fechamento-23-5", true, Fim::Confirmado},
        {"fechamento-24", true, Fim::Confirmado},
        {"fechamento-25", true, Fim::Confirmado},
        {"fechamento-27-4", true, Fim::Confirmado},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.ponto) + (c.comTEF ? " com TEF" : " sem TEF"));
        Controle("aprova\n");
        Prepara(c.comTEF);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        const size_t razaoAntes = Razao().size();

        const int morte = Executa("fecha", c.ponto);
        ASSERT_TRUE(WIFSIGNALED(morte) && WTERMSIG(morte) == SIGKILL) << morte;
        const int inicio = Executa("inicio", "");
        ASSERT_TRUE(WIFEXITED(inicio)) << inicio;
        EXPECT_EQ(WEXITSTATUS(inicio), 0);
        // A second start finds nothing more to do.
        if (c.comTEF && std::string(c.ponto) == "fechamento-21") { EXPECT_EQ(Executa("inicio", ""), 0); }

        const auto razaoToda = Razao();
        const std::vector<std::string> razao(razaoToda.begin() + static_cast<long>(razaoAntes), razaoToda.end());
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_FALSE(CupomAberto());
        EXPECT_FALSE(LeEtapaFechamento().has_value());
        EXPECT_TRUE(EspelhoVazio());
        EXPECT_NE(RecuperaTEFRegistry("QtdTEF", 0), "1");
        switch (c.fim) {
        case Fim::CanceladoNoReinicio:
            EXPECT_EQ(gravados[0].cStatus, 1);
        {
            const std::vector<std::string> esperada =
                c.ponto == std::string("fechamento-1") ? std::vector<std::string>() : kDesfeita;
            EXPECT_EQ(razao, esperada);
        }
            break;
        case Fim::Gravado:
            EXPECT_EQ(gravados[0].cStatus, 0);
            EXPECT_TRUE(Exportado(coo, false));
            EXPECT_FALSE(Exportado(coo, true));
            break;
        case Fim::CanceladoGravado:
            EXPECT_EQ(gravados[0].cStatus, 1);
            EXPECT_TRUE(Exportado(coo, true));
            EXPECT_EQ(razao, (std::vector<std::string>{"APROVADA", "DESFEITA"}));
            break;
        case Fim::Confirmado:
            EXPECT_EQ(gravados[0].cStatus, 0);
            EXPECT_FALSE(Exportado(coo, true));
            EXPECT_EQ(razao, (std::vector<std::string>{"APROVADA", "CONFIRMADA"}));
            break;
        }
    }
}

// Killed inside the printer's commands: the start of the closing (the
// coupon stays open and the restart cancels it) and its end (the printer
// either ended the coupon or not; either way it is stored once).
TEST_F(FechamentoQueda, MortoDentroDoComandoDaImpressora) {
    struct Caso {
        const char* ponto;     // the printer stops in the commit after this point
        uint8_t status;
    };
    const Caso casos[] = {{"fechamento-1", 1}, {"fechamento-19-antes", 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ponto);
        Controle("aprova\n");
        Prepara(true);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        const std::string marca = m_raiz.path() + "pausa-" + c.ponto;
        ASSERT_TRUE(MataDentroDoComando(c.ponto, marca));
        ImpressoraControle("");
        const int inicio = Executa("inicio", "");
        ASSERT_TRUE(WIFEXITED(inicio)) << inicio;
        EXPECT_EQ(WEXITSTATUS(inicio), 0);
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_EQ(gravados[0].cStatus, c.status);
        EXPECT_FALSE(CupomAberto());
        EXPECT_FALSE(LeEtapaFechamento().has_value());
        EXPECT_NE(RecuperaTEFRegistry("QtdTEF", 0), "1");
        const auto razao = Razao();
        EXPECT_EQ(razao.back(), "DESFEITA");
    }
}

// The open coupon cancelled (F8, and the start's own cancellation of a coupon
// left open) killed before the printer cancels, after it, before the store
// and after it: the next start, in a fresh process, leaves the coupon
// cancelled on the printer, stored cancelled once and exported, the mirror
// empty only then.
TEST_F(FechamentoQueda, CancelamentoDoCupomAbertoMortoEmCadaPonto) {
    const char* pontos[] = {"cancelamento-antes-impressora", "cancelamento-impressora", "cancelamento-antes-gravar",
                            "cancelamento-gravado"};
    for (const char* passo : {"cancela", "inicio"}) {
        for (const char* ponto : pontos) {
            SCOPED_TRACE(std::string(passo) + " " + ponto);
            Controle("");
            Prepara(false);
            const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
            ASSERT_TRUE(Morto(Executa(passo, ponto)));
            // Killed before its export: the mirror still holds the coupon.
            EXPECT_EQ(fechamento_teste::TelaVendaPerfil::Le<REG_DPL_CX_CC>("Cabecalho").at(0).lNumeroCupom, coo);
            EXPECT_FALSE(Exportado(coo, false));
            EXPECT_EQ(Saida(Executa("inicio", "")), 0);
            const auto gravados = Gravados(coo);
            ASSERT_EQ(gravados.size(), 1u);
            EXPECT_EQ(gravados[0].cStatus, 1);
            EXPECT_EQ(gravados[0].iQtdItens, 2);
            EXPECT_FALSE(CupomAberto());
            EXPECT_FALSE(LeEtapaFechamento().has_value());
            EXPECT_TRUE(EspelhoVazio());
            EXPECT_TRUE(Exportado(coo, false));
            // A further start finds nothing to do.
            EXPECT_EQ(Saida(Executa("inicio", "")), 0);
            EXPECT_EQ(Gravados(coo).size(), 1u);
        }
    }
}

// The store refuses the coupon the printer closed or cancelled and the
// operator gives up: the till ends keeping the closing record and the mirror;
// a start while the store still refuses says so and keeps them; a start
// killed while storing it leaves it for the next; the coupon is stored once,
// the mirror emptied only after that.
TEST_F(FechamentoQueda, RecusadoPelaLojaGuardadoAteOProximoInicio) {
    struct Caso {
        const char* passo;
        uint8_t status;
    };
    for (const Caso& c : {Caso{"cancela", 1}, Caso{"fecha", 0}}) {
        SCOPED_TRACE(c.passo);
        Controle("");
        Prepara(false);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        const std::vector<std::pair<std::string, std::string>> falha = {{"ZT_FECHA_GRAVACAO_FALHA", "1"},
                                                                         {"ZT_FECHA_RESPOSTAS", "7"}};
        EXPECT_EQ(Saida(Executa(c.passo, "", falha)), 5);
        EXPECT_FALSE(CupomAberto());
        EXPECT_EQ(Saida(Executa("inicio", "", falha)), 2);
        EXPECT_EQ(fechamento_teste::TelaVendaPerfil::Le<REG_DPL_CX_CC>("Cabecalho").at(0).lNumeroCupom, coo);
        ASSERT_TRUE(LeEtapaFechamento().has_value());
        EXPECT_TRUE(Gravados(coo).empty());
        ASSERT_TRUE(Morto(Executa("inicio", "retoma-gravado")));
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_EQ(gravados[0].cStatus, c.status);
        EXPECT_TRUE(Exportado(coo, false));
        EXPECT_FALSE(LeEtapaFechamento().has_value());
        EXPECT_TRUE(EspelhoVazio());
    }
}

// The bill payment and the administrative transaction killed across their
// confirmation: the next start never undoes what was confirmed, and every
// approval ends once in the manager's ledger.
TEST_F(FechamentoQueda, ContasEAdministrativoMortosNaConfirmacao) {
    struct Caso {
        const char* passo;
        const char* ponto;
    };
    const Caso casos[] = {
        {"contas", "tef-confirmando"}, {"contas", "cnf-colocado"}, {"contas", "contas-confirmada"},
        {"contas", "contas-limpa"},    {"adm", "tef-confirmando"},   {"adm", "cnf-colocado"},
        {"adm", "adm-confirmada"},     {"adm", "adm-limpa"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.passo) + " " + c.ponto);
        Controle("aprova\n");
        GravaControle();
        const size_t razaoAntes = Razao().size();
        const int morte = Executa(c.passo, c.ponto);
        ASSERT_TRUE(Morto(morte)) << Saida(morte) << " " << m_caixas->Textos();
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        const auto razaoToda = Razao();
        const std::vector<std::string> razao(razaoToda.begin() + static_cast<long>(razaoAntes), razaoToda.end());
        EXPECT_EQ(razao, (std::vector<std::string>{"APROVADA", "CONFIRMADA"}));
        EXPECT_NE(RecuperaTEFRegistry("QtdTEF", 0), "1");
        EXPECT_NE(RecuperaTEFRegistry("TEF-Confirmando", 0), "1");
    }
}
