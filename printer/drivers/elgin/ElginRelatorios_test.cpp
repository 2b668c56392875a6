// Managerial reports numbered from 0 and TEF receipts without a TEF mode,
// through the library's exports against the simulated Elgin printer.
#include <gtest/gtest.h>

#include "printer/drivers/bemafamily/testing/BemaFamiliaTeste.h"
#include "printer/drivers/elgin/Elgin.h"

using namespace bemafamilia_teste;

namespace {

const char* const kTitulo = "Tovra ECF - Status Impressora Fiscal";
const char* const kNaoResponde = "A impressora fiscal não está respondendo, tentar imprimir novamente?";
const char* const kGerenciador = "Gerenciador Padrão não está ativo!";

class ElginRelatorio : public BemaFamiliaTeste {
protected:
    ElginRelatorio() : BemaFamiliaTeste(kElginTeste) {}

    // Line 1 sees no status (both status reads fail once), line 2 sees the
    // paper out in the printer's state.
    void PapelAcabaNaSegundaLinha() {
        Controle("status 128 0\nfail " + Funcao("RetornoImpressora") + " 0 once\nfail " +
                 Funcao("VerificaEstadoImpressoraMFD") + " 0 once\n");
    }
};

TEST_F(ElginRelatorio, RelatoriosNumeradosDoZero) {
    std::vector<std::string> nomes;
    ASSERT_TRUE(RetornaRelatoriosGerenciais(nomes));
    ASSERT_EQ(nomes.size(), 20u);
    EXPECT_EQ(nomes[0], "RELATORIO GERAL");

    BYTE indice = 0;
    ASSERT_TRUE(BuscaIndiceRelatorioGerencial("relatorio geral", indice));
    EXPECT_EQ(indice, 0);
    ASSERT_TRUE(CadastraRelatorioGerencial("relatorio geral", indice));
    EXPECT_EQ(indice, 0);
    // New names take the first empty places, numbered from 0.
    ASSERT_TRUE(CadastraRelatorioGerencial("VENDAS", indice));
    EXPECT_EQ(indice, 1);
    ASSERT_TRUE(CadastraRelatorioGerencial("ESTOQUE", indice));
    EXPECT_EQ(indice, 2);
    ASSERT_TRUE(CadastraRelatorioGerencial("vendas", indice));
    EXPECT_EQ(indice, 1);
    ASSERT_TRUE(BuscaIndiceRelatorioGerencial("Estoque", indice));
    EXPECT_EQ(indice, 2);
    ASSERT_TRUE(BuscaIndiceRelatorioGerencial("CAIXA", indice));
    EXPECT_EQ(indice, 255);   // not found, and still a success
    EXPECT_FALSE(BuscaIndiceRelatorioGerencial("", indice));

    // By index: 0 to 19; 20 fails without reaching the library (the
    // injected refusal is still there for the next call).
    Controle("fail " + Funcao("NomeiaRelatorioGerencialMFD") + " 0 once\n");
    EXPECT_FALSE(CadastraRelatorioGerencial(20, "FORA"));
    EXPECT_FALSE(CadastraRelatorioGerencial(19, "ULTIMO"));
    ASSERT_TRUE(CadastraRelatorioGerencial(19, "ULTIMO"));
    ASSERT_TRUE(RetornaRelatoriosGerenciais(nomes));
    EXPECT_EQ(nomes[19], "ULTIMO");
    EXPECT_FALSE(CadastraRelatorioGerencial(5, "   "));

    // Opening: "00" is report 0; 20 fails without a call.
    Controle("fail " + Funcao("AbreRelatorioGerencialMFD") + " 0 once\n");
    EXPECT_FALSE(AbreRelatorioGerencial(20));
    EXPECT_FALSE(AbreRelatorioGerencial(0));
    const size_t antes = Fita().size();
    ASSERT_TRUE(AbreRelatorioGerencial(0));
    std::string texto = "TEXTO DO RELATORIO\r\n" + std::string(700, '#');
    std::vector<char> buffer(texto.begin(), texto.end());
    buffer.push_back('\0');
    ASSERT_TRUE(RelatorioGerencial(buffer.data()));
    ASSERT_TRUE(FechaRelatorioGerencial());
    const std::string impresso = Fita().substr(antes);
    EXPECT_NE(impresso.find("RELATORIO GERAL"), std::string::npos);
    EXPECT_NE(impresso.find("TEXTO DO RELATORIO"), std::string::npos);
    EXPECT_EQ(Ocorrencias(impresso, "#"), 617u - 20u);   // the text cut to 617
}

TEST_F(ElginRelatorio, ComprovanteNoVinculadoComOValorDoChamador) {
    CupomPagoComCartao();
    // The library has no TEF mode at all: nothing may ask for it.
    Controle("missing " + Funcao("IniciaModoTEF") + "\nmissing " + Funcao("FinalizaModoTEF") + "\n");
    const size_t antes = Fita().size();
    ASSERT_TRUE(ImprimeComprovante(false, "500"));
    const std::string impresso = Fita().substr(antes);
    const size_t um = impresso.find("LINHA UM"), dois = impresso.find("LINHA DOIS"), tres = impresso.find("LINHA TRES");
    ASSERT_NE(um, std::string::npos);
    EXPECT_LT(um, dois);
    EXPECT_LT(dois, tres);
    EXPECT_NE(tres, std::string::npos);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA UM"), 1u);
    EXPECT_NE(impresso.find("5,00"), std::string::npos);   // the linked receipt's amount
    EXPECT_EQ(m_caixas->count(), 0u);
    EXPECT_FALSE(InputBlocked());
    EXPECT_FALSE(FechaComprovanteNaoFiscalVinculado());   // closed with the receipt
}

TEST_F(ElginRelatorio, ValorLongoDemaisRecusaOVinculadoSemImprimir) {
    CupomPagoComCartao();
    const size_t antes = Fita().size();
    EXPECT_FALSE(ImprimeComprovante(false, "123456789012345"));
    EXPECT_EQ(Fita().substr(antes).find("LINHA UM"), std::string::npos);
    EXPECT_FALSE(InputBlocked());
}

TEST_F(ElginRelatorio, ComprovanteNoRelatorioGerencial) {
    const size_t antes = Fita().size();
    ASSERT_TRUE(ImprimeComprovante(true));
    const std::string impresso = Fita().substr(antes);
    EXPECT_NE(impresso.find("LINHA TRES"), std::string::npos);
    EXPECT_NE(impresso.find("RELATORIO GERAL"), std::string::npos);
    EXPECT_FALSE(InputBlocked());
}

// The maker's status call answers 1 even with the paper out; the paper check
// before each line still sees it, through the printer's state.
TEST_F(ElginRelatorio, PapelAcabaNaSegundaLinhaEOOperadorTentaDeNovo) {
    CupomPagoComCartao();
    PapelAcabaNaSegundaLinha();
    m_caixas->QueueAnswer(IDYES);
    m_aoEsperar = [this](DWORD ms) {
        if (ms == 8000) Controle("");   // the operator changed the roll
    };
    const size_t antes = Fita().size();
    ASSERT_TRUE(ImprimeComprovante(false));

    ASSERT_EQ(m_caixas->count(), 1u);
    const auto caixa = m_caixas->last();
    EXPECT_EQ(caixa.caption, kTitulo);
    EXPECT_EQ(caixa.type, MB_YESNO | MB_ICONWARNING | MB_SYSTEMMODAL);
    EXPECT_EQ(caixa.text.substr(0, 9), "ACK = 6\r\n");
    EXPECT_NE(caixa.text.find("\n\r\n\rOrientação: Troque a bobina de papel para concluir o "
                              "processo..\n\r\n\rTentar novamente? "),
              std::string::npos);
    EXPECT_EQ(Esperas(), (std::vector<DWORD>{8000}));
    // Line 1 in the linked receipt, then the whole receipt again in a managerial report.
    const std::string impresso = Fita().substr(antes);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA UM"), 2u);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA DOIS"), 1u);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA TRES"), 1u);
    EXPECT_GT(impresso.find("LINHA DOIS"), impresso.rfind("LINHA UM"));
    EXPECT_FALSE(InputBlocked());
}

TEST_F(ElginRelatorio, LinhaRecusadaPerguntaEImprimeDeNovo) {
    CupomPagoComCartao();
    Controle("fail " + Funcao("UsaComprovanteNaoFiscalVinculado") + " -27 once\n");
    m_caixas->QueueAnswer(IDYES);
    const size_t antes = Fita().size();
    ASSERT_TRUE(ImprimeComprovante(false));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, kNaoResponde);
    const std::string impresso = Fita().substr(antes);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA UM"), 1u);   // in the managerial report
    EXPECT_EQ(Ocorrencias(impresso, "LINHA TRES"), 1u);
    EXPECT_FALSE(InputBlocked());
}

TEST_F(ElginRelatorio, DesistenciaEsperaOGerenciadorEFalhaComTecladoLiberado) {
    CupomPagoComCartao();
    IniciaGerenciador();
    auto caixas = std::make_shared<CaixasComGancho>();
    ScopedMessageBoxBackend uso(caixas);
    int avisos = 0;
    caixas->aoMostrar = [&](const std::string& texto, const std::string&, UINT) {
        if (texto == kGerenciador && ++avisos == 2) m_gpAtivo = true;   // the manager comes back
    };
    PapelAcabaNaSegundaLinha();
    caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(ImprimeComprovante(false));
    const auto mostradas = caixas->shown();
    ASSERT_EQ(mostradas.size(), 3u);
    EXPECT_NE(mostradas[0].text.find("Tentar novamente? "), std::string::npos);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(mostradas[i].text, kGerenciador);
        EXPECT_EQ(mostradas[i].caption, "Tovra ECF");
    }
    EXPECT_FALSE(InputBlocked());
}

TEST_F(ElginRelatorio, ComprovanteAusenteOuVinculadoRecusadoFalhaSemTravar) {
    char forma[] = "Cartão Crédito", valor[] = "";
    char ausente[] = "/nao/existe.txt";
    EXPECT_FALSE(ImprimeTEF(nullptr, 2, ausente, forma, false, valor));
    EXPECT_FALSE(InputBlocked());
    // No closed card payment: the linked receipt cannot open.
    EXPECT_FALSE(ImprimeComprovante(false));
    EXPECT_FALSE(InputBlocked());
    EXPECT_EQ(m_caixas->count(), 0u);
}

}  // namespace
