// Managerial reports numbered from 1 with 13-character names, TEF receipts in
// the vendor's TEF mode and cheques, through the library's exports against
// the simulated Sweda printer.
#include <gtest/gtest.h>

#include "printer/drivers/bemafamily/testing/BemaFamiliaTeste.h"
#include "printer/drivers/sweda/Sweda.h"

using namespace bemafamilia_teste;

namespace {

// Drives reports, card receipts and cheques through the exported functions and judges them by the
// simulated printer's tape and by the message boxes shown. Trouble is injected beforehand with a
// script given to Controle, and answers to the boxes are queued before the call that will ask.
// Tests note the tape's length first, so that they search just what the call under test printed.
// The receipt tests start from a coupon paid by card and end by checking that keyboard and mouse
// input is not left blocked.
const char* const kTitulo = "Tovra ECF - Status Impressora Fiscal";
// Expected when a receipt line is refused while no printer status is set; a reported status gives
// a longer text with its own advice.
const char* const kNaoResponde = "A impressora fiscal não está respondendo, tentar imprimir novamente?";
// Expected after the operator gives up on a receipt, and again for as long as the manager stays
// inactive.
const char* const kGerenciador = "Gerenciador Padrão não está ativo!";

class SwedaRelatorio : public BemaFamiliaTeste {
protected:
    SwedaRelatorio() : BemaFamiliaTeste(kSwedaTeste) {}

    // Leaves status 128 in force until another script clears it, and makes one call to each of the
    // two status functions fail. A test that expects the retry to succeed must therefore clear the
    // script before the retry starts.
    void PapelAcabaNaSegundaLinha() {
        Controle("status 128 0\nfail " + Funcao("RetornoImpressora") + " 0 once\nfail " +
                 Funcao("VerificaEstadoImpressoraMFD") + " 0 once\n");
    }
};

TEST_F(SwedaRelatorio, RelatoriosNumeradosDoUmComNomesDeTreze) {
    BYTE indice = 0;
    ASSERT_TRUE(BuscaIndiceRelatorioGerencial("relatorio geral", indice));
    EXPECT_EQ(indice, 1);
    ASSERT_TRUE(CadastraRelatorioGerencial("VENDAS", indice));
    EXPECT_EQ(indice, 2);
    // A new name takes the next free number, while a name already registered gives back its old
    // one whatever its case: "vendas" returns 2 below, not 4.
    ASSERT_TRUE(CadastraRelatorioGerencial("ESTOQUE", indice));
    EXPECT_EQ(indice, 3);
    ASSERT_TRUE(CadastraRelatorioGerencial("vendas", indice));
    EXPECT_EQ(indice, 2);
    // Names longer than 13 are known by their first 13 characters.
    ASSERT_TRUE(CadastraRelatorioGerencial("FECHAMENTO DE CAIXA", indice));
    // "FECHAMENTO DE" is exactly 13 characters, so "Fechamento de CXXX" finds the same report.
    EXPECT_EQ(indice, 4);
    ASSERT_TRUE(BuscaIndiceRelatorioGerencial("Fechamento de CXXX", indice));
    EXPECT_EQ(indice, 4);
    // A name that is not found is no failure: the call returns true and the index is 255. Callers
    // must test the index as well as the result.
    ASSERT_TRUE(BuscaIndiceRelatorioGerencial("CAIXA", indice));
    EXPECT_EQ(indice, 255);
    // A blank name, unlike an unknown one, makes the call itself fail.
    EXPECT_FALSE(CadastraRelatorioGerencial("  ", indice));
    EXPECT_EQ(indice, 255);

    // The number a name gives is the report that opens.
    const size_t antes = Fita().size();
    ASSERT_TRUE(BuscaIndiceRelatorioGerencial("VENDAS", indice));
    ASSERT_TRUE(AbreRelatorioGerencial(indice));
    char texto[] = "TOTAL DE VENDAS";
    ASSERT_TRUE(RelatorioGerencial(texto));
    ASSERT_TRUE(FechaRelatorioGerencial());
    EXPECT_NE(Fita().substr(antes).find("VENDAS"), std::string::npos);
}

// Naming and opening count from 1 alike: 0 and 31 are refused without a call
// (the injected refusal is still due afterwards), 30 is a report.
TEST_F(SwedaRelatorio, IndicesDeNomeEAberturaConcordam) {
    // What one index must allow. Naming and opening are separate answers because report 1 can be
    // opened but not renamed.
    struct Caso {
        BYTE indice;
        bool nomeia;
        bool abre;
    };
    // The cases sit on both sides of each limit: naming accepts 2 to 30, opening 1 to 30.
    const Caso casos[] = {{0, false, false}, {1, false, true}, {2, true, true}, {29, true, true},
                          {30, true, true},  {31, false, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.indice));
        // Both refusals are armed afresh for each index, so every case starts from the same state.
        Controle("fail " + Funcao("NomeiaRelatorioGerencialMFD") + " 0 once\nfail " +
                 Funcao("AbreRelatorioGerencialMFD") + " 0 once\n");
        const std::string nome = "TESTE " + std::to_string(c.indice);
        // For index 2 this attempt uses up the injected refusal and the repeat below succeeds. For
        // index 0 both attempts must fail, the first without consuming anything.
        EXPECT_FALSE(CadastraRelatorioGerencial(c.indice, nome));
        EXPECT_FALSE(AbreRelatorioGerencial(c.indice));
        EXPECT_EQ(CadastraRelatorioGerencial(c.indice, nome), c.nomeia);
        EXPECT_EQ(AbreRelatorioGerencial(c.indice), c.abre);
        // An opened report is closed here so that the next index does not find one still open.
        if (c.abre) { ASSERT_TRUE(FechaRelatorioGerencial()); }
    }
}

TEST_F(SwedaRelatorio, ComprovanteNoVinculadoEmModoTEF) {
    CupomPagoComCartao();
    const size_t antes = Fita().size();
    // The caller passes "500", yet the tape must show 10,00.
    ASSERT_TRUE(ImprimeComprovante(false, "500"));
    const std::string impresso = Fita().substr(antes);
    const size_t um = impresso.find("LINHA UM"), tres = impresso.find("LINHA TRES");
    // Must stop the test when the first line is absent, as the order check below would mean
    // nothing without its position.
    ASSERT_NE(um, std::string::npos);
    EXPECT_LT(um, tres);
    // Needed beside the order check: npos is the largest size_t, so a missing third line would
    // still count as coming after the first.
    EXPECT_NE(tres, std::string::npos);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA DOIS"), 1u);
    EXPECT_NE(impresso.find("10,00"), std::string::npos);   // the amount the form paid, not the caller's
    EXPECT_EQ(m_caixas->count(), 0u);
    EXPECT_FALSE(InputBlocked());
    EXPECT_FALSE(FechaComprovanteNaoFiscalVinculado());   // closed with the receipt
}

TEST_F(SwedaRelatorio, PapelAcabaNaSegundaLinhaEOOperadorTentaDeNovo) {
    CupomPagoComCartao();
    PapelAcabaNaSegundaLinha();
    // Queued before the call because the box appears inside it.
    m_caixas->QueueAnswer(IDYES);
    // Plays the operator changing the roll: the 8000 ms wait that comes before the retry clears
    // the script, so the second attempt finds a working printer.
    m_aoEsperar = [this](DWORD ms) {
        if (ms == 8000) Controle("");
    };
    const size_t antes = Fita().size();
    ASSERT_TRUE(ImprimeComprovante(false));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().caption, kTitulo);
    EXPECT_NE(m_caixas->last().text.find("Status 1 = 128"), std::string::npos);
    // The mixed line endings are part of the expected text and are compared exactly.
    EXPECT_NE(m_caixas->last().text.find("Fim de Papel\r\n\n\r\n\rOrientação: Troque a bobina de papel para concluir "
                                         "o processo..\n\r\n\rTentar novamente? "),
              std::string::npos);
    EXPECT_EQ(Esperas(), (std::vector<DWORD>{8000}));
    const std::string impresso = Fita().substr(antes);
    // The retry prints the receipt from its beginning, hence two first lines. The third appears
    // once because the first attempt stopped before reaching it.
    EXPECT_EQ(Ocorrencias(impresso, "LINHA UM"), 2u);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA TRES"), 1u);
    EXPECT_FALSE(InputBlocked());
}

TEST_F(SwedaRelatorio, LinhaRecusadaPerguntaEImprimeDeNovo) {
    CupomPagoComCartao();
    // Code -27 comes back from one line of the receipt; the refusal is spent by then, so the retry
    // after Yes goes through.
    Controle("fail " + Funcao("UsaComprovanteNaoFiscalVinculadoTEF") + " -27 once\n");
    m_caixas->QueueAnswer(IDYES);
    const size_t antes = Fita().size();
    ASSERT_TRUE(ImprimeComprovante(false));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, kNaoResponde);
    EXPECT_EQ(Ocorrencias(Fita().substr(antes), "LINHA TRES"), 1u);
    EXPECT_FALSE(InputBlocked());
}

TEST_F(SwedaRelatorio, DesistenciaEsperaOGerenciadorEFalhaComTecladoLiberado) {
    CupomPagoComCartao();
    IniciaGerenciador();
    // This backend replaces the fixture's for the rest of the test, because a hook is needed at
    // the moment a box is shown. The boxes are therefore read from caixas, not from m_caixas.
    auto caixas = std::make_shared<CaixasComGancho>();
    ScopedMessageBoxBackend uso(caixas);
    int avisos = 0;
    // The manager becomes active at its second warning, which is what ends the wait. The text is
    // compared first, so the retry question does not count as a warning.
    caixas->aoMostrar = [&](const std::string& texto, const std::string&, UINT) {
        if (texto == kGerenciador && ++avisos == 2) m_gpAtivo = true;
    };
    PapelAcabaNaSegundaLinha();
    caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(ImprimeComprovante(false));
    const auto mostradas = caixas->shown();
    // One retry question, answered No, then two warnings: the first finds the manager still
    // inactive and the second wakes it.
    ASSERT_EQ(mostradas.size(), 3u);
    EXPECT_EQ(mostradas[1].text, kGerenciador);
    EXPECT_EQ(mostradas[2].text, kGerenciador);
    EXPECT_FALSE(InputBlocked());
}

TEST_F(SwedaRelatorio, Cheques) {
    char banco[] = "001", valor[] = "12345", favorecido[] = "FORNECEDOR DE TESTE", cidade[] = "SAO PAULO",
         data[] = "10/03/2026", mensagem[] = "PAGAMENTO";
    const size_t antes = Fita().size();
    // The first argument selects between two ways of printing; each must put the payee on the tape
    // once, giving the two occurrences counted below.
    ASSERT_TRUE(ImprimeCheque(true, banco, valor, favorecido, cidade, data, mensagem));
    ASSERT_TRUE(ImprimeCheque(false, banco, valor, favorecido, cidade, data, mensagem));
    EXPECT_EQ(Ocorrencias(Fita().substr(antes), "FORNECEDOR DE TESTE"), 2u);
    EXPECT_EQ(m_caixas->count(), 0u);

    // The call made with true goes through this function, so its refusal reaches that form of the
    // cheque.
    Controle("fail " + Funcao("ImprimeChequeMFD") + " -27 once\n");
    EXPECT_FALSE(ImprimeCheque(true, banco, valor, favorecido, cidade, data, mensagem));
    ASSERT_EQ(m_caixas->count(), 1u);
    // The second hyphen is the minus sign of code -27.
    EXPECT_EQ(m_caixas->last().text, "Deu erro na Impressão do Cheque - Código do Erro: - -27");
    char longo[] = "123456789012345";   // an amount longer than its field is refused
    EXPECT_FALSE(ImprimeCheque(false, banco, longo, favorecido, cidade, data, mensagem));
    EXPECT_TRUE(CancelaImpressaoCheque());
    EXPECT_TRUE(VerificaStatusCheque(1));
}

}  // namespace
