// A closing killed at each named point, in a process of its own, with the
// printer and the TEF manager living on; the next start runs in a fresh
// process. Nothing is lost, nothing doubled, no approval left open.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "contracts/local/CupomCanceladoAberto.h"
#include "platform/testing/ProcessoFilho.h"
#include "pos/payment/testing/TesteFechamento.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "foundation/errors/PontosMorteCaixa.h"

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

// The instalments stored for that COO, in order.
std::vector<REG_DPL_CX_CP> ParcelasGravadas(int32_t coo) {
    std::vector<REG_DPL_CX_CP> todas;
    CVendaroDados dados;
    REG_DPL_CX_CC c{};
    for (int32_t i = 1; dados.LeCupomFiscal(kEmpresa, i, &c); ++i) {
        if (c.lNumeroCupom != coo) continue;
        std::vector<REG_DPL_CX_CI> itens;
        std::vector<REG_DPL_CX_CP> parcelas;
        std::vector<REG_DPL_CX_CP_CHQ> cheques;
        std::string texto;
        EXPECT_TRUE(dados.LeCupomFiscalCompleto(kEmpresa, i, &c, &itens, &parcelas, &cheques, &texto));
        todas.insert(todas.end(), parcelas.begin(), parcelas.end());
    }
    return todas;
}

// Fiscal-coupon cancellation documents in the printer's journal naming that COO.
int CancelamentosNoJornal(int32_t coo) {
    std::ifstream e(ZtPath("ecfsim/bematech-COM2/mfd.txt"), std::ios::binary);
    const std::string j((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
    char seis[16];
    std::snprintf(seis, sizeof seis, "%.6d", coo);
    int n = 0;
    for (size_t p = j.find("@DOC CC "); p != std::string::npos; p = j.find("@DOC CC ", p + 1)) {
        const std::string bloco = j.substr(p, j.find("@END", p) - p);
        const size_t linha = bloco.find("COO do cupom cancelado");
        if (linha != std::string::npos && bloco.find(seis, linha) != std::string::npos) ++n;
    }
    return n;
}

// The COO-log records the helper wrote of that kind.
int RegistrosLogCOO(int tipo) {
    std::ifstream e(ZtPath("logcoo.txt"));
    int n = 0;
    for (std::string linha; std::getline(e, linha);) n += linha == std::to_string(tipo);
    return n;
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
        {morte::FechamentoVendaGuardada, true, Fim::CanceladoNoReinicio},
        {morte::FechamentoPedidoTEFRespondido, true, Fim::CanceladoNoReinicio},
        {morte::FechamentoIniciado, true, Fim::CanceladoNoReinicio},
        {morte::FechamentoPagamento, true, Fim::CanceladoNoReinicio},
        {morte::FechamentoAntesEncerrar, true, Fim::CanceladoNoReinicio},
        {morte::FechamentoEncerrado, false, Fim::Gravado},
        {morte::FechamentoEncerrado, true, Fim::CanceladoGravado},
        {morte::FechamentoGravado, false, Fim::Gravado},
        {morte::FechamentoGravado, true, Fim::CanceladoGravado},
        {morte::FechamentoExportado, true, Fim::CanceladoGravado},
        {morte::FechamentoReciboTEF, true, Fim::CanceladoGravado},
        {morte::TEFConfirmando, true, Fim::Confirmado},
        {morte::FechamentoTEFConfirmado, true, Fim::Confirmado},
        {morte::FechamentoParcelasPostadas, true, Fim::Confirmado},
        {morte::FechamentoVendaLimpa, true, Fim::Confirmado},
        {morte::FechamentoMovimentosCentrais, true, Fim::Confirmado},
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
        if (c.comTEF && std::string(c.ponto) == morte::FechamentoGravado) { EXPECT_EQ(Executa("inicio", ""), 0); }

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
            EXPECT_TRUE(CupomCanceladoAberto(gravados[0]));
        {
            // The payments that reached the printer before the kill, as the
            // closing sends them: the card (TEF) before the cash with change.
            const std::string ponto = c.ponto;
            const bool cartaoPago = ponto == morte::FechamentoPagamento || ponto == morte::FechamentoAntesEncerrar;
            const bool dinheiroPago = ponto == morte::FechamentoAntesEncerrar;
            const auto parcelas = ParcelasGravadas(coo);
            ASSERT_EQ(parcelas.size(), 2u);
            EXPECT_EQ(ParcelaNaoRegistrada(parcelas[0]), !dinheiroPago) << "cash 25,00 for 22,30";
            EXPECT_EQ(ParcelaNaoRegistrada(parcelas[1]), !cartaoPago) << "card 20,00";
        }
        {
            const std::vector<std::string> esperada =
                c.ponto == std::string(morte::FechamentoVendaGuardada) ? std::vector<std::string>() : kDesfeita;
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

// The card's receipt printed but its linked receipt refused at the close,
// the closing killed right after and inside the coupon's cancellation that
// follows: the next start, in a fresh process, cancels the coupon once and
// undoes the card once; it is never confirmed, and a further start finds
// nothing to do.
TEST_F(FechamentoQueda, VinculadoRecusadoNoFechoMortoNuncaConfirmaOCartao) {
    const char* pontos[] = {morte::FechamentoReciboTEF, morte::CancelamentoFechadoImpressora,
                            morte::CanceladoImpressora};
    for (const char* ponto : pontos) {
        SCOPED_TRACE(ponto);
        Controle("aprova\n");
        Prepara(true);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        const size_t razaoAntes = Razao().size();
        ImpressoraControle("fail Bematech_FI_FechaComprovanteNaoFiscalVinculado 0 once\n");
        ASSERT_TRUE(Morto(Executa("fecha", ponto)));
        ImpressoraControle("");
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        const auto razaoToda = Razao();
        const std::vector<std::string> razao(razaoToda.begin() + static_cast<long>(razaoAntes), razaoToda.end());
        EXPECT_EQ(razao, kDesfeita);
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_EQ(gravados[0].cStatus, 1);
        EXPECT_TRUE(Exportado(coo, true));
        EXPECT_EQ(CancelamentosNoJornal(coo), 1);
        EXPECT_FALSE(CupomAberto());
        EXPECT_FALSE(LeEtapaFechamento().has_value());
        EXPECT_TRUE(EspelhoVazio());
        EXPECT_NE(RecuperaTEFRegistry("QtdTEF", 0), "1");
    }
}

// A card approved with 2,50 off, the closing killed once the card was kept
// on the printer, the next start in a fresh process: the coupon stands
// stored with the discount, its total and what it received 2,50 less (cash
// 25,00 for 22,30 and the card 20,00 less the discount), the card confirmed.
TEST_F(FechamentoQueda, DescontoDeCartaoMortoDepoisDaImpressoraFicaNoCupom) {
    const char* pontos[] = {morte::FechamentoReciboTEF, morte::TEFConfirmando, morte::FechamentoTEFConfirmado,
                            morte::FechamentoParcelasPostadas, morte::FechamentoVendaLimpa};
    for (const char* ponto : pontos) {
        SCOPED_TRACE(ponto);
        Controle("aprova desconto=250\n");
        AbreVenda({300000, 123000});
        Parcela(kDinheiro, 223000, 250000);
        Parcela(kCartao, 200000);
        m_telaPerfil.GetVenda().cupom.vValorRecebido = 450000;
        m_telaPerfil.GravaCupomCabecalho();
        m_telaPerfil.GravaCupomItens();
        m_telaPerfil.GravaCupomParcelas();
        m_telaPerfil.GravaCupomCheques();
        GravaControle();
        std::ofstream(m_raiz.path() + "subtotal.txt", std::ios::binary) << Moeda(423000);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        const size_t razaoAntes = Razao().size();
        ASSERT_TRUE(Morto(Executa("fecha", ponto)));
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        const auto razaoToda = Razao();
        const std::vector<std::string> razao(razaoToda.begin() + static_cast<long>(razaoAntes), razaoToda.end());
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        const bool mantido = std::string(ponto) != morte::FechamentoReciboTEF;
        EXPECT_EQ(gravados[0].cStatus, mantido ? 0 : 1);
        EXPECT_EQ(razao, (std::vector<std::string>{"APROVADA", mantido ? "CONFIRMADA" : "DESFEITA"}));
        EXPECT_EQ(gravados[0].vValorTotal, 398000);
        EXPECT_EQ(gravados[0].vValorRecebido, 425000);
        EXPECT_EQ(gravados[0].vValorDescEspeciais, 25000);
        const auto parcelas = ParcelasGravadas(coo);
        ASSERT_EQ(parcelas.size(), 2u);
        EXPECT_EQ(parcelas[1].vValorParcela, 175000);
        EXPECT_EQ(parcelas[1].vValorRecebido, 175000);
        EXPECT_FALSE(CupomAberto());
        EXPECT_TRUE(EspelhoVazio());
    }
}

// The next start's recovery itself killed at each of its own points (the
// coupon stored from the mirror; the sale exported), then a further start
// in a fresh process: the coupon ends as an uninterrupted recovery ends it,
// stored once, exported once, the card undone or kept, nothing left behind.
TEST_F(FechamentoQueda, RecuperacaoMortaEmCadaPassoOInicioSeguinteTermina) {
    struct Caso {
        const char* fechamento;   // where the closing was killed
        bool comTEF;
        const char* retomada;     // where the first start was killed
        uint8_t status;           // the stored coupon's status at the end
    };
    const Caso casos[] = {
        {morte::FechamentoEncerrado, false, morte::RetomaGravado, 0},
        {morte::FechamentoEncerrado, false, morte::RetomaExportado, 0},
        {morte::FechamentoEncerrado, true, morte::RetomaGravado, 1},
        {morte::FechamentoEncerrado, true, morte::RetomaExportado, 1},
        {morte::FechamentoGravado, false, morte::RetomaExportado, 0},
        {morte::FechamentoGravado, true, morte::RetomaExportado, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.fechamento) + (c.comTEF ? " com TEF, " : " sem TEF, ") + c.retomada);
        Controle("aprova\n");
        Prepara(c.comTEF);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        const size_t razaoAntes = Razao().size();

        ASSERT_TRUE(Morto(Executa("fecha", c.fechamento)));
        ASSERT_TRUE(Morto(Executa("inicio", c.retomada)));
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        // And a start after it finds nothing more to do.
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);

        const auto razaoToda = Razao();
        const std::vector<std::string> razao(razaoToda.begin() + static_cast<long>(razaoAntes), razaoToda.end());
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_EQ(gravados[0].cStatus, c.status);
        EXPECT_FALSE(CupomAberto());
        EXPECT_FALSE(LeEtapaFechamento().has_value());
        EXPECT_TRUE(EspelhoVazio());
        const auto exportacoes = [&](const std::string& nome) {
            const auto todas = Exportacoes();
            return std::count_if(todas.begin(), todas.end(),
                                 [&](const std::string& f) { return f.find(nome) != std::string::npos; });
        };
        EXPECT_EQ(exportacoes("BESIM1-" + std::to_string(coo) + ".txt"), 1);
        EXPECT_EQ(exportacoes("BESIM1-" + std::to_string(coo) + "-C.txt"), c.status == 1 ? 1 : 0);
        EXPECT_EQ(CancelamentosNoJornal(coo), c.status == 1 ? 1 : 0);
        if (c.comTEF) {
            EXPECT_EQ(razao, kDesfeita);
        }
    }
}

// The open coupon's cancellation killed after the printer cancelled it and
// before the store, then the next start killed right after storing it from
// the mirror: the start after that, in a fresh process, still exports it and
// writes its COO-log record, once.
TEST_F(FechamentoQueda, CancelamentoAbertoGravadoNaRecuperacaoMortaEExportadoNoInicioSeguinte) {
    for (const char* ponto : {morte::CancelamentoImpressora, morte::CancelamentoAntesGravar}) {
        SCOPED_TRACE(ponto);
        Controle("");
        Prepara(false);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        const int log10 = RegistrosLogCOO(10);
        ASSERT_TRUE(Morto(Executa("cancela", ponto)));
        ASSERT_TRUE(Morto(Executa("inicio", morte::RetomaGravado)));
        EXPECT_FALSE(Exportado(coo, false));
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_EQ(gravados[0].cStatus, 1);
        EXPECT_TRUE(CupomCanceladoAberto(gravados[0]));
        EXPECT_TRUE(Exportado(coo, false));
        EXPECT_EQ(RegistrosLogCOO(10) - log10, 1);
        EXPECT_FALSE(LeEtapaFechamento().has_value());
        EXPECT_TRUE(EspelhoVazio());
    }
}

// The closing killed after the printer ended the coupon, its mirror then
// naming another COO, ECF or day than the closing record: the next start, in
// a fresh process, stores nothing from that mirror and drops the record.
// The mirror left as it was stores the coupon (the control row).
TEST_F(FechamentoQueda, EspelhoDeOutroCupomNaoEGravadoNoInicio) {
    struct Caso {
        const char* nome;
        void (*altera)(REG_DPL_CX_CC&);
        bool gravado;
    };
    const Caso casos[] = {
        {"o mesmo", [](REG_DPL_CX_CC&) {}, true},
        {"outro COO", [](REG_DPL_CX_CC& c) { c.lNumeroCupom += 1; }, false},
        {"outro ECF", [](REG_DPL_CX_CC& c) { c.iPonteiroECF += 1; }, false},
        {"outro dia", [](REG_DPL_CX_CC& c) { c.iDataEmissao += 1; }, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Controle("");
        Prepara(false);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        ASSERT_TRUE(Morto(Executa("fecha", morte::FechamentoEncerrado)));
        m_telaPerfil.LeEspelho();
        c.altera(m_telaPerfil.GetVenda().cupom);
        m_telaPerfil.GravaCupomCabecalho();
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        EXPECT_EQ(Gravados(coo).size(), c.gravado ? 1u : 0u);
        EXPECT_TRUE(Gravados(coo + 1).empty());
        EXPECT_FALSE(LeEtapaFechamento().has_value());
        EXPECT_FALSE(CupomAberto());
    }
}

// The closing's batches of the settings store killed just before their
// commit and just after it: a fresh process reads the whole batch or none of
// it (the closing record and the mirror's sale together), and the next start,
// in a fresh process, ends the coupon once: cancelled when the printer had
// not ended it, kept (exported, its card confirmed) when it had.
TEST_F(FechamentoQueda, LotesDoFechamentoMortosAntesEDepoisDoCommit) {
    struct Caso {
        const char* ponto;
        bool comTEF;
        int etapa;           // the record's step a fresh process reads after the kill; 0 none
        bool espelhoVazio;   // the mirror emptied by then
        bool cancelado;      // the coupon as the start leaves it: stored cancelled, or kept
    };
    constexpr int kEncerrando = static_cast<int>(EEtapaFechamento::Encerrando);
    constexpr int kConfirmado = static_cast<int>(EEtapaFechamento::Confirmado);
    const Caso casos[] = {
        {morte::FechamentoVendaFechadaPorConcluir, false, 0, false, true},
        {morte::FechamentoVendaFechadaPorConcluir, true, 0, false, true},
        {morte::FechamentoVendaFechada, false, kEncerrando, false, true},
        {morte::FechamentoVendaFechada, true, kEncerrando, false, true},
        {morte::FechamentoAntesEncerrar, false, kEncerrando, false, true},
        {morte::FechamentoAntesEncerrar, true, kEncerrando, false, true},
        {morte::FechamentoLimpezaPorConcluir, false, kEncerrando, false, false},
        {morte::FechamentoLimpezaPorConcluir, true, kConfirmado, false, false},
        // Without a card the clearing is owed to the next commit: the
        // record and the mirror stay as the closed sale left them.
        {morte::FechamentoVendaLimpa, false, kEncerrando, false, false},
        {morte::FechamentoVendaLimpa, true, 0, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.ponto) + (c.comTEF ? " com TEF" : " sem TEF"));
        Controle("aprova\n");
        Prepara(c.comTEF);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        ASSERT_TRUE(Morto(Executa("fecha", c.ponto)));

        const auto etapa = LeEtapaFechamento();
        EXPECT_EQ(etapa ? static_cast<int>(etapa->cEtapa) : 0, c.etapa);
        if (etapa) {
            EXPECT_EQ(etapa->lNumeroCupom, coo);
        }
        EXPECT_EQ(EspelhoVazio(), c.espelhoVazio);
        if (!c.espelhoVazio) {
            EXPECT_EQ(fechamento_teste::TelaVendaPerfil::Le<REG_DPL_CX_CC>("Cabecalho").at(0).lNumeroCupom, coo);
        }

        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_EQ(gravados[0].cStatus, c.cancelado ? 1 : 0);
        EXPECT_FALSE(CupomAberto());
        EXPECT_FALSE(LeEtapaFechamento().has_value());
        EXPECT_TRUE(EspelhoVazio());
        if (!c.cancelado) {
            EXPECT_TRUE(Exportado(coo, false));
            EXPECT_FALSE(Exportado(coo, true));
        }
        if (c.comTEF) {
            const auto razao = Razao();
            ASSERT_FALSE(razao.empty());
            EXPECT_EQ(razao.back(), c.cancelado ? "DESFEITA" : "CONFIRMADA");
        }
        // A further start finds nothing to do.
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        EXPECT_EQ(Gravados(coo).size(), 1u);
    }
}

// Stored and exported leave no step in the closing record: a closing
// without a card killed after its store (not exported) and after its export
// file (before the sale is cleared) leaves the record at "ending"; the next
// start, in a fresh process, tells from the store and the export folder
// what is done: the coupon stored once, the export file written once (a
// second export would put a new file in its place, with a new inode).
TEST_F(FechamentoQueda, GravadoEExportadoSeVeemNosArquivos) {
    struct Caso {
        const char* ponto;
        bool exportado;   // the export file written before the kill
    };
    for (const Caso& c : {Caso{morte::FechamentoGravado, false}, Caso{morte::FechamentoExportado, true}}) {
        SCOPED_TRACE(c.ponto);
        Controle("");
        Prepara(false);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        ASSERT_TRUE(Morto(Executa("fecha", c.ponto)));
        const auto etapa = LeEtapaFechamento();
        ASSERT_TRUE(etapa.has_value());
        EXPECT_EQ(static_cast<int>(etapa->cEtapa), static_cast<int>(EEtapaFechamento::Encerrando));
        ASSERT_EQ(Gravados(coo).size(), 1u);
        ASSERT_EQ(Exportado(coo, false), c.exportado);
        char nome[64];
        std::snprintf(nome, sizeof nome, "BESIM1-%d.txt", coo);
        const std::string arquivo = m_exporta + nome;
        const auto inode = [&] {
            struct stat st {};
            return ::stat(arquivo.c_str(), &st) == 0 ? st.st_ino : 0;
        };
        const ino_t antes = inode();

        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_EQ(gravados[0].cStatus, 0);
        EXPECT_FALSE(LeEtapaFechamento().has_value());
        EXPECT_TRUE(EspelhoVazio());
        EXPECT_TRUE(Exportado(coo, false));
        EXPECT_FALSE(Exportado(coo, true));
        if (c.exportado) {
            EXPECT_EQ(inode(), antes);
        }
        // A further start finds nothing to do.
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        EXPECT_EQ(Gravados(coo).size(), 1u);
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
    const Caso casos[] = {{morte::FechamentoVendaGuardada, 1}, {morte::FechamentoAntesEncerrar, 1}};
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
// and right after it: the next start, in a fresh process, leaves the coupon
// cancelled on the printer, stored cancelled once and exported, the mirror
// empty only then. The cash instalment typed never reached the printer (no
// closing began): it is stored marked so, and the coupon marked cancelled
// while open, whichever process stored it.
TEST_F(FechamentoQueda, CancelamentoDoCupomAbertoMortoEmCadaPonto) {
    const char* pontos[] = {morte::CancelamentoAntesImpressora, morte::CancelamentoImpressora, morte::CancelamentoAntesGravar,
                            morte::CancelamentoGravado};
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
            EXPECT_TRUE(CupomCanceladoAberto(gravados[0]));
            const auto parcelas = ParcelasGravadas(coo);
            ASSERT_EQ(parcelas.size(), 1u);
            EXPECT_EQ(parcelas[0].vValorRecebido, 500000);
            EXPECT_TRUE(ParcelaNaoRegistrada(parcelas[0]));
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
        ASSERT_TRUE(Morto(Executa("inicio", morte::RetomaGravado)));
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
        {"contas", morte::TEFConfirmando}, {"contas", morte::TEFConfirmacaoColocada}, {"contas", morte::ContasConfirmada},
        {"contas", morte::ContasLimpa},    {"adm", morte::TEFConfirmando},   {"adm", morte::TEFConfirmacaoColocada},
        {"adm", morte::TEFAdministrativaConfirmada},     {"adm", morte::TEFAdministrativaLimpa},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.passo) + " " + c.ponto);
        Controle("aprova\n");
        GravaControle();
        const size_t razaoAntes = Razao().size();
        const int morte = Executa(c.passo, c.ponto);
        ASSERT_TRUE(Morto(morte)) << Saida(morte) << " " << m_caixas->Texts();
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        const auto razaoToda = Razao();
        const std::vector<std::string> razao(razaoToda.begin() + static_cast<long>(razaoAntes), razaoToda.end());
        EXPECT_EQ(razao, (std::vector<std::string>{"APROVADA", "CONFIRMADA"}));
        EXPECT_NE(RecuperaTEFRegistry("QtdTEF", 0), "1");
        EXPECT_NE(RecuperaTEFRegistry("TEF-Confirmando", 0), "1");
    }
}

// The last coupon, closed and stored, cancelled from the control panel and
// killed before the printer cancels, right after it, before the store marks
// it and after: the next start, in a fresh process, asks the printer whether
// the cancellation happened and finishes it once (store, "-C" export, kind 9)
// or leaves the coupon as it was, and a further start changes nothing. Killed
// inside the printer's command, the coupon ends as the printer left it.
TEST_F(FechamentoQueda, CancelamentoDoUltimoCupomMortoEmCadaPonto) {
    struct Caso {
        const char* ponto;
        bool dentroDoComando;   // the printer stops inside the commit after the point
        int cancelado;          // 1 cancelled on the printer, 0 not, -1 as the printer left it
    };
    const Caso casos[] = {
        {morte::CancelamentoUltimoAntesImpressora, false, 0},
        {morte::CancelamentoUltimoImpressora, false, 1},
        {morte::CancelamentoUltimoAntesGravar, false, 1},
        {morte::CancelamentoUltimoGravado, false, 1},
        {morte::CancelamentoUltimoAntesImpressora, true, -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.ponto) + (c.dentroDoComando ? " dentro do comando" : ""));
        Controle("");
        Prepara(false);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        ASSERT_EQ(Saida(Executa("fecha", "")), 0);
        ASSERT_EQ(Gravados(coo).size(), 1u);
        const int log9 = RegistrosLogCOO(9);
        if (c.dentroDoComando) {
            const std::string marca = m_raiz.path() + "pausa-ultimo";
            const SAmbienteFilho ambiente{{{"ZT_FECHA_PAUSA_EM", c.ponto}, {"ZT_FECHA_PAUSA_ARQ", marca}},
                                          {"ZT_TEF_PONTO_MORTE"}};
            ASSERT_TRUE(MataFilhoNaMarca(Ajudante(), "cancela-ultimo", ambiente, marca));
            ImpressoraControle("");
        } else {
            ASSERT_TRUE(Morto(Executa("cancela-ultimo", c.ponto)));
        }
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        const int noJornal = CancelamentosNoJornal(coo);
        EXPECT_LE(noJornal, 1);
        if (c.cancelado >= 0) {
            EXPECT_EQ(noJornal, c.cancelado);
        }
        const auto verifica = [&](int cancelado) {
            const auto gravados = Gravados(coo);
            ASSERT_EQ(gravados.size(), 1u);
            EXPECT_EQ(gravados[0].cStatus, cancelado);
            EXPECT_EQ(Exportado(coo, true), cancelado == 1);
            EXPECT_EQ(RegistrosLogCOO(9) - log9, cancelado);
            EXPECT_FALSE(LeEtapaFechamento().has_value());
            EXPECT_FALSE(CupomAberto());
        };
        verifica(noJornal);
        // A further start changes nothing.
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        verifica(noJornal);
        EXPECT_EQ(CancelamentosNoJornal(coo), noJornal);
        if (noJornal == 0) {
            // Not cancelled: the operator's next try cancels it.
            EXPECT_EQ(Saida(Executa("cancela-ultimo", "")), 0);
            EXPECT_EQ(CancelamentosNoJornal(coo), 1);
            verifica(1);
        }
    }
}

// The last coupon cancelled on the printer while the store refuses to mark
// it: the till ends keeping the closing record; a start while the store
// still refuses says so and keeps it; the next start marks it and finishes
// the cancellation once.
TEST_F(FechamentoQueda, CancelamentoDoUltimoCupomRecusadoPelaLojaTerminaNoProximoInicio) {
    Controle("");
    Prepara(false);
    const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
    ASSERT_EQ(Saida(Executa("fecha", "")), 0);
    const int log9 = RegistrosLogCOO(9);
    const std::vector<std::pair<std::string, std::string>> falha = {{"ZT_FECHA_GRAVACAO_FALHA", "1"}};
    EXPECT_EQ(Saida(Executa("cancela-ultimo", "", falha)), 5);
    EXPECT_EQ(CancelamentosNoJornal(coo), 1);
    ASSERT_TRUE(LeEtapaFechamento().has_value());
    EXPECT_EQ(Saida(Executa("inicio", "", falha)), 2);
    ASSERT_TRUE(LeEtapaFechamento().has_value());
    EXPECT_EQ(Gravados(coo).at(0).cStatus, 0);
    EXPECT_EQ(Saida(Executa("inicio", "")), 0);
    EXPECT_EQ(Saida(Executa("inicio", "")), 0);
    EXPECT_EQ(CancelamentosNoJornal(coo), 1);
    EXPECT_EQ(Gravados(coo).at(0).cStatus, 1);
    EXPECT_TRUE(Exportado(coo, true));
    EXPECT_EQ(RegistrosLogCOO(9) - log9, 1);
    EXPECT_FALSE(LeEtapaFechamento().has_value());
}

// A stored card coupon cancelled because the printer refused its linked
// receipt (the closing's own cancellation, and the start's cancellation of a
// coupon whose card was never confirmed), killed right after the printer
// cancelled: the next start, in a fresh process, sees on the printer that
// the coupon is cancelled and only finishes the store: cancelled once on the
// printer, stored once cancelled, "-C" exported, the approval undone once.
TEST_F(FechamentoQueda, CancelamentoDoCupomGravadoMortoDepoisDaImpressora) {
    struct Caso {
        const char* nome;
        const char* pontoFecha;    // where the closing dies
        bool reciboRecusado;
        const char* pontoInicio;   // where the first start dies ("" none)
    };
    const Caso casos[] = {
        {"recibo recusado", morte::CancelamentoFechadoImpressora, true, ""},
        {"cancelado no inicio", morte::FechamentoExportado, false, morte::CancelamentoFechadoImpressora},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Controle("aprova\n");
        Prepara(true);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        const size_t razaoAntes = Razao().size();
        if (c.reciboRecusado) ImpressoraControle("fail Bematech_FI_AbreComprovanteNaoFiscalVinculado -2 always\n");
        ASSERT_TRUE(Morto(Executa("fecha", c.pontoFecha)));
        ImpressoraControle("");
        if (*c.pontoInicio) {
            ASSERT_TRUE(Morto(Executa("inicio", c.pontoInicio)));
        }
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);

        EXPECT_EQ(CancelamentosNoJornal(coo), 1);
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_EQ(gravados[0].cStatus, 1);
        EXPECT_TRUE(Exportado(coo, true));
        EXPECT_FALSE(CupomAberto());
        EXPECT_FALSE(LeEtapaFechamento().has_value());
        EXPECT_TRUE(EspelhoVazio());
        EXPECT_NE(RecuperaTEFRegistry("QtdTEF", 0), "1");
        const auto razaoToda = Razao();
        EXPECT_EQ(std::vector<std::string>(razaoToda.begin() + static_cast<long>(razaoAntes), razaoToda.end()),
                  kDesfeita);
    }
}

// The last coupon's cancellation killed before and after the printer, the
// next start with the printer silent (the record waits), then another
// document printed (an X reading) before a start with the printer back: the
// printer's COO moved either way, so only its own text of the documents
// since tells whether it cancelled. Killed before the printer, the coupon
// stays valid everywhere; killed after it, the cancellation is finished once.
TEST_F(FechamentoQueda, CancelamentoDoUltimoInterrompidoDecideOQueAImpressoraImprimiu) {
    struct Caso {
        const char* ponto;
        int cancelado;
    };
    for (const Caso& c : {Caso{morte::CancelamentoUltimoAntesImpressora, 0}, Caso{morte::CancelamentoUltimoImpressora, 1}}) {
        SCOPED_TRACE(c.ponto);
        Controle("");
        Prepara(false);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        ASSERT_EQ(Saida(Executa("fecha", "")), 0);
        const int log9 = RegistrosLogCOO(9);
        ASSERT_TRUE(Morto(Executa("cancela-ultimo", c.ponto)));
        ImpressoraControle("silent\n");
        EXPECT_EQ(Saida(Executa("inicio", "")), 2);
        ASSERT_TRUE(LeEtapaFechamento().has_value());
        ImpressoraControle("");
        ASSERT_TRUE(LeituraX());
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        EXPECT_EQ(CancelamentosNoJornal(coo), c.cancelado);
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_EQ(gravados[0].cStatus, c.cancelado);
        EXPECT_EQ(Exportado(coo, true), c.cancelado == 1);
        EXPECT_EQ(RegistrosLogCOO(9) - log9, c.cancelado);
        EXPECT_FALSE(LeEtapaFechamento().has_value());
    }
}

// A card approval the manager never answered (the operator gave up waiting),
// then the sale paid in cash: a till killed after the sale was stored but
// before its end undid that approval, or while the undo was being handed to
// the manager, leaves it to the next start, in a fresh process, which undoes
// it once. The sale is stored once.
TEST_F(FechamentoQueda, AprovacaoNuncaRespondidaDesfeitaPeloInicioAposQueda) {
    for (const char* ponto : {morte::FechamentoVendaLimpa, morte::TEFAbandonadoNCN}) {
        SCOPED_TRACE(ponto);
        Controle("ausente\n");
        const size_t razaoAntes = Razao().size();
        {
            CVendaroTEF tef(&m_telaPerfil, 2);
            m_perguntas->answers = {IDNO};   // "Continuar aguardando?"
            bool comprovante = false;
            EXPECT_FALSE(tef.EnviaRequisicaoCartao("4230", "1", comprovante));
        }
        ASSERT_NE(RecuperaTEFRegistry("TEF-Abandonada", 0), "");
        Controle("");
        Prepara(false);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        ASSERT_TRUE(Morto(Executa("fecha", ponto)));
        ASSERT_EQ(Gravados(coo).size(), 1u);
        EXPECT_EQ(Saida(Executa("inicio", "")), 0);
        const auto razao = Razao();
        EXPECT_EQ(std::vector<std::string>(razao.begin() + static_cast<long>(razaoAntes), razao.end()), kDesfeita);
        EXPECT_EQ(RecuperaTEFRegistry("TEF-Abandonada", 0), "");
        EXPECT_EQ(Gravados(coo).size(), 1u);
        EXPECT_FALSE(CupomAberto());
        m_perguntas->answers.clear();
    }
}
