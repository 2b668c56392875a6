// A closing killed at each named point, in a process of its own, with the
// printer and the TEF manager living on; the next start runs in a fresh
// process. Nothing is lost, nothing doubled, no approval left open.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs the helper; the status as waitpid gives it.
int Executa(const std::string& passo, const std::string& pontoMorte) {
    SAmbienteFilho ambiente;
    if (pontoMorte.empty())
        ambiente.remover = {"ZT_TEF_PONTO_MORTE"};
    else
        ambiente.definir = {{"ZT_TEF_PONTO_MORTE", pontoMorte}};
    return ExecutaFilho(Ajudante(), passo, ambiente);
}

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
        std::ofstream(m_raiz.path() + "controle.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(&m_controle), sizeof m_controle);
        std::ofstream(m_raiz.path() + "subtotal.txt", std::ios::binary) << Moeda(423000);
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
        if (c.comTEF && std::string(c.ponto) == "fechamento-21") EXPECT_EQ(Executa("inicio", ""), 0);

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
