// Coupon cancellation on a recording printer over the local store: the open
// coupon and the last coupon, without the central database.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/dates/DMA.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/testing/TelaVendaFalsa.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfoEmpresa.h"
#include "printer/core/testing/ImpressoraFalsaInstalada.h"
#include "printer/core/testing/JanelasGravadas.h"

namespace {

// Runs CVendaroPagamento::CancelaCupomFiscal against a recording printer, scripted message boxes
// and a local test store, then checks what each outcome leaves in the store, the export folder,
// the screen's sale and its profile copy. SetUp installs the doubles and prepares one sale as
// plain members. A test then either opens that sale with AbreVenda or stores closed coupons with
// GravaCupons, and the sale's cupomAberto decides whether the open or the last coupon is
// cancelled. Failures are injected at the printer, the store writes or the profile before the
// call. The screen and the printer keep recording for a whole test, so looped cases see the calls
// of earlier rounds too.
constexpr int kSlotCancelaCupom = 26;
// One number ties the control record, the printer record and the coupon together; through it the
// export finds the serial BE0123 for its file names.
constexpr WORD kECF = 3;

// The fake screen with the profile copy of the sale: each save copies its
// part of the sale in progress, as the sales screen writes section "Cupom".
class TelaComEspelho : public CTelaVendaFalsa {
public:
    // Only the four parts saved below follow the screen. The flags and the text keep what
    // AbreVenda copied in, so tests compare just those parts.
    CVendaEmCurso espelho;
    // The base method runs first so that the save still shows up in Chamadas(); the copy then
    // takes the header as it stands at that moment, not as it ends up.
    void GravaCupomCabecalho() override {
        CTelaVendaFalsa::GravaCupomCabecalho();
        espelho.cupom = GetVenda().cupom;
    }
    void GravaCupomItens() override {
        CTelaVendaFalsa::GravaCupomItens();
        espelho.itens = GetVenda().itens;
    }
    void GravaCupomParcelas() override {
        CTelaVendaFalsa::GravaCupomParcelas();
        espelho.parcelas = GetVenda().parcelas;
    }
    void GravaCupomCheques() override {
        CTelaVendaFalsa::GravaCupomCheques();
        espelho.cheques = GetVenda().cheques;
    }
};

// Binary mode keeps the CRLF line ends as written. A file that cannot be opened gives an empty
// text, so a search in it fails instead of throwing.
std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

// Fixture shared by the open-coupon and last-coupon tests. It owns the doubles and the template
// sale (m_cupom, m_itens, m_parcelas) that AbreVenda puts on the screen and GravaCupons writes to
// the store.
class CancelamentoTeste : public LojaLocalTeste {
protected:
    void SetUp() override {
        LojaLocalTeste::SetUp();
        // The profile (closing record, sale mirror) as the program has it.
        AfxSetRegistryKey("ZT Rezoruvi");
        AfxSetProfileName("Vendaro");
        m_caixas = std::make_shared<ScriptedMessageBox>();
        // The test keeps its own pointer to the box: answers are queued there before the call and
        // the texts shown are read there afterwards.
        m_backend = std::make_unique<ScopedMessageBoxBackend>(m_caixas);
        m_janelas = std::make_shared<CJanelasGravadas>();
        m_usoJanelas = std::make_unique<CJanelasSubstitutas>(m_janelas);
        m_impressora = std::make_unique<ImpressoraFalsaInstalada>();
        // The recording printer has to be installed before this, since initialization needs a
        // printer to talk to. A failure here ends the test before its body.
        ASSERT_TRUE(InicializaImpressoraFiscal());
        // The trailing slash matters: tests join m_pasta and a file name directly.
        m_pasta = m_root.path() + "exporta/";
        std::filesystem::create_directories(m_pasta);
        // Without an export folder ExportaVenda returns at once, and no test could look at a file.
        m_app->SetPastaExportacao(m_pasta);
        std::strcpy(m_controle.cCodigoEmpresa, kEmpresa);
        std::strcpy(m_controle.cNomeUsuario, "ana");
        m_controle.iPonteiroECF = kECF;
        REG_DPL_ECF ecf{};
        ecf.lPonteiroECF = kECF;
        std::strcpy(ecf.cNumeroSerie, "BE0123");
        // LeEmissor finds this record by lPonteiroECF and the export names its file after the
        // serial: COO 123 becomes BE0123-123.txt.
        EscreveArquivo(Caminho(ARQ_DPL_ECF), std::vector<REG_DPL_ECF>{ecf});
        REG_DPL_FORMAPGTO dinheiro{};
        std::strcpy(dinheiro.cNome, "DINHEIRO");
        dinheiro.cTipo = 1;
        EscreveArquivo(Caminho(ARQ_DPL_FORMAPGTO), std::vector<REG_DPL_FORMAPGTO>{dinheiro});

        m_cupom.iDataEmissao = MontaDMA(14, 12, 2026);
        // The time is the decimal number HHMMSS, so 101500 is exported as 10:15:00.
        m_cupom.lHoraEmissao = 101500;
        m_cupom.lNumeroCupom = 123;
        m_cupom.iPonteiroECF = kECF;
        // Amounts are scaled by 10,000: 150000 is 15.00, the sum of the two items below (10.00 and
        // 5.00) and the value of the single installment.
        m_cupom.vValorTotal = 150000;
        REG_DPL_CX_CI item{};
        // Quantities use the same scale, so 10000 is one unit.
        item.vQuantidade = 10000;
        item.vValorUnitario = 100000;
        item.vValorFinalVenda = 100000;
        item.cSitTributariaECF = 'T';
        REG_DPL_CX_CI outro = item;
        // Copied from the first item with only the final value changed, which makes the two items
        // add up to the coupon's total.
        outro.vValorFinalVenda = 50000;
        m_itens = {item, outro};
        REG_DPL_CX_CP parcela{};
        parcela.iPonteiroFormaPgto = 1;
        parcela.vValorParcela = 150000;
        parcela.vValorRecebido = 150000;
        parcela.iDataVencimento = m_cupom.iDataEmissao;
        m_parcelas = {parcela};
        // Confirmed answers for the two control questions, letter first and then number; together
        // they give the control text A-1. Cancelling the last coupon does not ask them.
        m_tela.respostasAuxiliar = {{true, "A"}, {true, "1"}};
    }
    void TearDown() override {
        // The doubles go in the reverse order of SetUp and before the base class takes down the
        // store beneath them.
        m_impressora.reset();
        m_usoJanelas.reset();
        m_backend.reset();
        // The registry key is state of the whole process, so it is cleared rather than left to the
        // next test.
        AfxSetRegistryKey(nullptr);
        LojaLocalTeste::TearDown();
    }

    // The sale of COO 123 open on the screen and in its profile copy.
    void AbreVenda() {
        CVendaEmCurso& v = m_tela.GetVenda();
        v.cupom = m_cupom;
        v.itens = m_itens;
        v.parcelas = m_parcelas;
        v.textoCupom = "texto";
        v.cupomAberto = true;
        // Must differ from the control record's default table, or the return to the default after
        // a cancellation could not be seen.
        v.tabPrecoProduto = 4;
        // Copied last, once every field is set, so that screen and profile copy start out equal.
        m_tela.espelho = v;
    }

    // Coupons closed before by this ECF, COO 121 on, with these statuses.
    void GravaCupons(std::vector<uint8_t> status) {
        // Incremented before use: statuses {0, 1} store COO 121 as normal and COO 122 as
        // cancelled, and the last entry is the one a cancellation finds.
        int32_t coo = 120;
        for (uint8_t s : status) {
            REG_DPL_CX_CC c = m_cupom;
            c.lNumeroCupom = ++coo;
            c.cStatus = s;
            std::vector<REG_DPL_CX_CP_CHQ> cheques;
            // In a helper a failed ASSERT leaves only the helper; the test is marked as failed but
            // goes on.
            ASSERT_TRUE(CVendaroDados().GravaCupomFiscal(kEmpresa, c, &m_itens, &m_parcelas, &cheques, ""));
        }
    }

    std::vector<REG_DPL_CX_CC> Cupons() const {
        auto v = LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC));
        // The file's first record is not a coupon and is dropped, so index 0 here is the coupon
        // that LeCupomFiscal addresses as 1. The check for empty is needed because erasing from an
        // empty vector is undefined.
        if (!v.empty()) v.erase(v.begin());
        return v;
    }
    std::vector<REG_DPL_CX_CI> Itens() const {
        auto v = LeTodos<REG_DPL_CX_CI>(Caminho(ARQ_DPL_CX_CI));
        // The same leading record is dropped here. With two items per coupon, indexes 0 and 1
        // belong to the first coupon stored and 2 and 3 to the second.
        if (!v.empty()) v.erase(v.begin());
        return v;
    }
    std::vector<int> Slots() const { return m_impressora->atual()->m_chamadas; }
    size_t Cancelamentos() const {
        const auto s = Slots();
        // Counts over everything the printer has recorded so far; a test that loops must compare
        // with an earlier count instead of expecting 1.
        return static_cast<size_t>(std::count(s.begin(), s.end(), kSlotCancelaCupom));
    }
    std::vector<std::string> Exportados() const {
        std::vector<std::string> nomes;
        for (const auto& e : std::filesystem::directory_iterator(m_pasta)) nomes.push_back(e.path().filename());
        // A directory is listed in no particular order, so the names are sorted before tests
        // compare whole lists.
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    std::shared_ptr<ScriptedMessageBox> m_caixas;
    std::unique_ptr<ScopedMessageBoxBackend> m_backend;
    std::shared_ptr<CJanelasGravadas> m_janelas;
    std::unique_ptr<CJanelasSubstitutas> m_usoJanelas;
    std::unique_ptr<ImpressoraFalsaInstalada> m_impressora;
    std::string m_pasta;
    REG_DPL_CONTROLE m_controle{};
    REG_DPL_CX_CC m_cupom{};
    std::vector<REG_DPL_CX_CI> m_itens;
    std::vector<REG_DPL_CX_CP> m_parcelas;
    // One screen serves a whole test, so Chamadas() grows over the rounds of a loop.
    TelaComEspelho m_tela;
};

// ---------------------------------------------------------------- the open coupon

TEST_F(CancelamentoTeste, CupomAbertoCanceladoGuardadoUmaVezEVendaVazia) {
    AbreVenda();
    m_tela.controle.iTabPrecoProduto = 1;   // the control record's default table
    CVendaroPagamento pagamento(m_tela, m_controle);
    ASSERT_TRUE(pagamento.CancelaCupomFiscal(false));
    EXPECT_EQ(Cancelamentos(), 1u);

    const auto cupons = Cupons();
    ASSERT_EQ(cupons.size(), 1u);
    EXPECT_EQ(cupons[0].lNumeroCupom, 123);
    EXPECT_EQ(cupons[0].cStatus, 1);
    // The sale's text (the consumer's name) is the stored coupon's.
    REG_DPL_CX_CC guardado{};
    std::string texto;
    // The record number counts from 1, so this is the coupon at index 0 above.
    ASSERT_TRUE(CVendaroDados().LeCupomFiscal(kEmpresa, 1, &guardado, &texto));
    EXPECT_EQ(texto, "texto");
    const auto itens = Itens();
    ASSERT_EQ(itens.size(), 2u);
    for (const auto& i : itens) EXPECT_EQ(i.cCancelado, 1);
    // Exported as a normal export (the cancelled status in its fields).
    EXPECT_EQ(Exportados(), (std::vector<std::string>{"BE0123-123.txt"}));
    EXPECT_NE(Le(m_pasta + "BE0123-123.txt").find("\"Cancelado\""), std::string::npos);

    const CVendaEmCurso& v = m_tela.GetVenda();
    EXPECT_FALSE(v.cupomAberto);
    EXPECT_TRUE(v.ultimoCupomCancelado);
    const REG_DPL_CX_CC zero{};
    // Comparing the whole record catches a leftover in any field, including fields added later.
    EXPECT_EQ(std::memcmp(&v.cupom, &zero, sizeof zero), 0);
    EXPECT_TRUE(v.itens.empty() && v.parcelas.empty() && v.cheques.empty() && v.textoCupom.empty());
    // Table 4 went with the coupon: the next sale starts on the default.
    EXPECT_EQ(v.tabPrecoProduto, 1);
    // The profile copy is empty only because the four saves run again after the sale is emptied;
    // without them a restart would still find the cancelled coupon there.
    EXPECT_EQ(std::memcmp(&m_tela.espelho.cupom, &zero, sizeof zero), 0);
    EXPECT_TRUE(m_tela.espelho.itens.empty() && m_tela.espelho.parcelas.empty() && m_tela.espelho.cheques.empty());

    // The order is the point of this list. The first four saves put the cancelled sale in the
    // profile before anything else happens on the screen, the two control questions come from the
    // export, and the last four saves store the emptied sale. The log gets 10 for an open coupon
    // and 9 for the last one.
    const std::vector<std::string> esperadas = {
        "GravaCupomCabecalho",
        "GravaCupomItens",
        "GravaCupomParcelas",
        "GravaCupomCheques",
        "ControleAuxiliar Letra de Controle:",
        "ControleAuxiliar Número de Controle:",
        "RegistraLogCOO 10",
        "CarregaDadosECF",
        "EsvaziaVenda",
        "TelaCaixaLivre",
        "OnLimparTela",
        "SetPosicaoControle 1006 0",
        "HabilitaControles 1",
        "AdicionaLinhaFitaDetalhe ***** Cupom Fiscal Nº 000123 Cancelado *****",
        "GravaCupomCabecalho",
        "GravaCupomItens",
        "GravaCupomParcelas",
        "GravaCupomCheques",
    };
    EXPECT_EQ(m_tela.Chamadas(), esperadas);
    // With the question switched off and no failure, the operator sees no message box.
    EXPECT_EQ(m_caixas->count(), 0u);
}

TEST_F(CancelamentoTeste, GravacaoFalhaUmaVezESimGuardaUmaVez) {
    AbreVenda();
    int escritas = 0;
    // Fails the first local write only, so the retry after the answer Yes goes through.
    ZtSetInjetorGravacaoLocal([&] { return ++escritas == 1 ? ZtFalhaGravacaoLocal::falha : ZtFalhaGravacaoLocal::nenhuma; });
    m_caixas->QueueAnswer(IDYES);
    CVendaroPagamento pagamento(m_tela, m_controle);
    ASSERT_TRUE(pagamento.CancelaCupomFiscal(false));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Não foi possível gravar o Cupom Fiscal cancelado. Tentar novamente?");
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF");
    const auto cupons = Cupons();
    ASSERT_EQ(cupons.size(), 1u);
    EXPECT_EQ(cupons[0].cStatus, 1);
    // The retry repeats the store and not the printer command: the paper coupon is already
    // cancelled, and a second command would hit another state.
    EXPECT_EQ(Cancelamentos(), 1u);
    EXPECT_EQ(m_tela.Chamadas("RegistraLogCOO"), (std::vector<std::string>{"RegistraLogCOO 10"}));
}

TEST_F(CancelamentoTeste, GravacaoFalhaENaoDeixaOCanceladoNoEspelho) {
    AbreVenda();
    // Every local write fails, so only the answer No gets out of the retry question.
    ZtSetInjetorGravacaoLocal([] { return ZtFalhaGravacaoLocal::falha; });
    m_caixas->QueueAnswer(IDNO);
    int encerrou = 0;
    // Replaces the end of the program with a counter, so the test can go on and check what was
    // left behind.
    ZtDefineEncerraPrograma([&](int) { ++encerrou; });
    CVendaroPagamento pagamento(m_tela, m_controle);
    EXPECT_FALSE(pagamento.CancelaCupomFiscal(false));
    // Both hooks are removed before the checks; this one refers to a local variable and must not
    // outlive the test.
    ZtDefineEncerraPrograma({});
    ZtSetInjetorGravacaoLocal({});
    EXPECT_EQ(Cancelamentos(), 1u);
    EXPECT_TRUE(Cupons().empty());
    // The till ends so that no sale overwrites the profile copy.
    EXPECT_EQ(encerrou, 1);
    // The last box is the notice that follows the question answered with No.
    EXPECT_EQ(m_caixas->last().text,
              "O Cupom Fiscal cancelado será gravado no próximo início do caixa. O caixa será encerrado.");
    // The printer cancelled: no coupon is open; the profile copy holds the
    // cancelled sale beside the closing record, from which the next start
    // stores it (FechamentoQueda_test covers that start).
    EXPECT_FALSE(m_tela.GetVenda().cupomAberto);
    EXPECT_EQ(m_tela.espelho.cupom.lNumeroCupom, 123);
    EXPECT_EQ(m_tela.espelho.cupom.cStatus, 1);
    ASSERT_EQ(m_tela.espelho.itens.size(), 2u);
    for (const auto& i : m_tela.espelho.itens) EXPECT_EQ(i.cCancelado, 1);
    EXPECT_EQ(m_tela.espelho.parcelas.size(), 1u);
    // The log, the tape line and the export come after the store, so none of them may have
    // happened for a coupon that is not stored.
    EXPECT_TRUE(m_tela.Chamadas("RegistraLogCOO").empty());
    EXPECT_TRUE(m_tela.Chamadas("AdicionaLinhaFitaDetalhe").empty());
    EXPECT_TRUE(Exportados().empty());
}

TEST_F(CancelamentoTeste, ImpressoraRecusaNadaMuda) {
    // Both paths must react alike to a refusal: first the open coupon, then the last stored one.
    for (bool aberto : {true, false}) {
        SCOPED_TRACE(aberto);
        std::filesystem::remove(Caminho(ARQ_DPL_CX_CC));
        // The last-coupon path needs a stored coupon with status 0; otherwise it would be turned
        // down before reaching the printer.
        if (!aberto) GravaCupons({0});
        // Makes the printer answer the cancel command with a failure.
        m_impressora->atual()->m_resultados[kSlotCancelaCupom] = 1;
        m_caixas->Clear();
        AbreVenda();
        // AbreVenda sets cupomAberto to true, so the case's value has to be written after it.
        m_tela.GetVenda().cupomAberto = aberto;
        // Taken after the preparation and just before the call, so the comparison below notices
        // any byte the refused cancellation writes.
        const auto antes = LeBytes(Caminho(ARQ_DPL_CX_CC));
        CVendaroPagamento pagamento(m_tela, m_controle);
        EXPECT_FALSE(pagamento.CancelaCupomFiscal(false));
        ASSERT_EQ(m_caixas->count(), 1u);
        EXPECT_EQ(m_caixas->last().text, "Não foi possível cancelar o Cupom Fiscal.");
        EXPECT_EQ(m_caixas->last().caption, "Tovra ECF - Duplano");
        EXPECT_EQ(m_caixas->last().type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        EXPECT_EQ(m_tela.GetVenda().cupomAberto, aberto);
        EXPECT_EQ(LeBytes(Caminho(ARQ_DPL_CX_CC)), antes);
        EXPECT_TRUE(m_tela.Chamadas("RegistraLogCOO").empty());
        EXPECT_TRUE(Exportados().empty());
    }
}

// The profile refusing the closing record (here: no registry key to write
// under): the cancellation does not reach the printer, the operator is told.
TEST_F(CancelamentoTeste, RegistroRecusadoNadaChegaAImpressora) {
    for (bool aberto : {true, false}) {
        SCOPED_TRACE(aberto);
        std::filesystem::remove(Caminho(ARQ_DPL_CX_CC));
        if (!aberto) GravaCupons({0});
        m_caixas->Clear();
        AbreVenda();
        m_tela.GetVenda().cupomAberto = aberto;
        const auto antes = LeBytes(Caminho(ARQ_DPL_CX_CC));
        // The recording printer is not reset between rounds, so the check is that this count does
        // not move.
        const size_t cancelamentos = Cancelamentos();
        // Removed only around the call: the preparation above has run with the key in place, and
        // the next round needs it back.
        AfxSetRegistryKey(nullptr);
        CVendaroPagamento pagamento(m_tela, m_controle);
        EXPECT_FALSE(pagamento.CancelaCupomFiscal(false));
        AfxSetRegistryKey("ZT Rezoruvi");
        EXPECT_EQ(Cancelamentos(), cancelamentos);
        ASSERT_EQ(m_caixas->count(), 1u);
        EXPECT_EQ(m_caixas->last().text,
                  "Não foi possível registrar o cancelamento no caixa. O Cupom Fiscal não foi cancelado.");
        EXPECT_EQ(m_tela.GetVenda().cupomAberto, aberto);
        EXPECT_EQ(LeBytes(Caminho(ARQ_DPL_CX_CC)), antes);
        EXPECT_TRUE(m_tela.Chamadas("RegistraLogCOO").empty());
        EXPECT_TRUE(Exportados().empty());
    }
}

TEST_F(CancelamentoTeste, PerguntaComNaoNadaMuda) {
    AbreVenda();
    // The answer must be queued before the call, which shows the question from inside.
    m_caixas->QueueAnswer(IDNO);
    CVendaroPagamento pagamento(m_tela, m_controle);
    // Answering No still returns true, so true does not mean that a coupon was cancelled. A
    // refusal by the printer or the profile returns false.
    EXPECT_TRUE(pagamento.CancelaCupomFiscal(true));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Tem certeza que deseja cancelar o Cupom Fiscal?\n");
    EXPECT_EQ(m_caixas->last().type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(Cancelamentos(), 0u);
    EXPECT_TRUE(m_tela.GetVenda().cupomAberto);
    // Not even a profile save has run: the question comes before the first change.
    EXPECT_TRUE(m_tela.Chamadas().empty());
    EXPECT_TRUE(Cupons().empty());
}

// ---------------------------------------------------------------- the last coupon

TEST_F(CancelamentoTeste, UltimoCupomSemClienteNemPreVendaSoImpressoraLojaEExportacao) {
    // Stores COO 121 and 122, both normal. No sale is opened, so cupomAberto is false and the call
    // goes to the last stored coupon, 122.
    GravaCupons({0, 0});
    // Switches the sending off; with 1 the same missing library would bring up a message.
    m_controle.cTestaConexao = 0;
    CVendaroPagamento pagamento(m_tela, m_controle);
    pagamento.SetBibliotecaRostal("ausente.dll");   // nothing may reach the bridge
    ASSERT_TRUE(pagamento.CancelaCupomFiscal(false));
    EXPECT_EQ(Cancelamentos(), 1u);
    const auto cupons = Cupons();
    ASSERT_EQ(cupons.size(), 2u);
    // COO 121 keeps its status: only the newest coupon is cancelled.
    EXPECT_EQ(cupons[0].cStatus, 0);
    EXPECT_EQ(cupons[1].cStatus, 1);
    const auto itens = Itens();
    ASSERT_EQ(itens.size(), 4u);
    // Two items per coupon: index 1 is the last item of COO 121 and must stay normal, while 2 and
    // 3 belong to COO 122.
    EXPECT_EQ(itens[1].cCancelado, 0);
    EXPECT_EQ(itens[2].cCancelado, 1);
    EXPECT_EQ(itens[3].cCancelado, 1);
    // The "-C" file, without the control dialogs; its first field is the day.
    EXPECT_EQ(Exportados(), (std::vector<std::string>{"BE0123-122-C.txt"}));
    // Searching backwards from position 0 can match only at the start of the text, so a result of
    // 0 means the file begins with the day.
    EXPECT_EQ(Le(m_pasta + "BE0123-122-C.txt").rfind("\"14/12/26\",", 0), 0u);
    EXPECT_TRUE(m_tela.Chamadas("ControleAuxiliar").empty());
    // The screen holds the cancelled coupon read back.
    EXPECT_EQ(m_tela.GetVenda().cupom.lNumeroCupom, 122);
    EXPECT_EQ(m_tela.GetVenda().cupom.cStatus, 1);
    EXPECT_EQ(m_tela.GetVenda().itens.size(), 2u);
    // Unlike the open coupon, this path makes no profile saves and does not empty the sale; the
    // log gets 9.
    EXPECT_EQ(m_tela.Chamadas(), (std::vector<std::string>{
                                     "RegistraLogCOO 9",
                                     "OnLimparTela",
                                     "AdicionaLinhaFitaDetalhe ***** Cupom Fiscal Anterior Cancelado *****",
                                     "SetTextoControle 1035 * * * * *  Caixa Livre  * * * * *",
                                     "FocaControle 1012",
                                 }));
    EXPECT_EQ(m_caixas->count(), 0u);
    EXPECT_TRUE(m_janelas->Eventos().empty());
}

TEST_F(CancelamentoTeste, UltimoCupomCanceladoOuComNotaRecusado) {
    struct Caso {
        const char* nome;
        std::vector<uint8_t> status;
    };
    // In the first two cases COO 121 is still normal, which shows that the search does not fall
    // back to an older coupon when the last one is unsuitable. The third case has no coupon at
    // all.
    for (const Caso& c : {Caso{"cancelado", {0, 1}}, Caso{"nota emitida", {0, 2}}, Caso{"nenhum", {}}}) {
        SCOPED_TRACE(c.nome);
        // Each case starts without a coupon file; removing one that does not exist is no error.
        std::filesystem::remove(Caminho(ARQ_DPL_CX_CC));
        GravaCupons(c.status);
        m_caixas->Clear();
        const auto antes = LeBytes(Caminho(ARQ_DPL_CX_CC));
        CVendaroPagamento pagamento(m_tela, m_controle);
        EXPECT_FALSE(pagamento.CancelaCupomFiscal(false));
        ASSERT_EQ(m_caixas->count(), 1u);
        EXPECT_EQ(m_caixas->last().text, "Não é possível cancelar o Cupom Fiscal.");
        EXPECT_EQ(m_caixas->last().type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        // Turned down before the printer is reached, so the count stays at zero over all three
        // cases.
        EXPECT_EQ(Cancelamentos(), 0u);
        EXPECT_EQ(LeBytes(Caminho(ARQ_DPL_CX_CC)), antes);
        EXPECT_TRUE(Exportados().empty());
    }
    // Checked after the loop because the screen's record spans the cases: none of them may have
    // touched it.
    EXPECT_TRUE(m_tela.Chamadas().empty());
}

TEST_F(CancelamentoTeste, EnvioLigadoSemPonteAvisaEConcluiOCancelamento) {
    struct Caso {
        const char* biblioteca;
        const char* mensagem;
    };
    // No library: message 120; a library without the connection test: 132.
    for (const Caso& c : {Caso{"ausente.dll", "120"}, Caso{"nuvrel.dll", "132"}}) {
        SCOPED_TRACE(c.biblioteca);
        std::filesystem::remove(Caminho(ARQ_DPL_CX_CC));
        // The folder is emptied so that the exact list below shows the file of this round and not
        // one from the round before.
        for (const auto& e : std::filesystem::directory_iterator(m_pasta)) std::filesystem::remove(e.path());
        GravaCupons({0});
        m_caixas->Clear();
        // Switches on the sending that the library below is needed for.
        m_controle.cTestaConexao = 1;
        CVendaroPagamento pagamento(m_tela, m_controle);
        pagamento.SetBibliotecaRostal(c.biblioteca);
        // The printer and the store have already cancelled, so a library that cannot be used
        // brings a message but not a failed cancellation.
        EXPECT_TRUE(pagamento.CancelaCupomFiscal(false));
        // (without a messages file the library says so first, then shows the number)
        ASSERT_GE(m_caixas->count(), 1u);
        EXPECT_NE(m_caixas->last().text.find(c.mensagem), std::string::npos) << m_caixas->last().text;
        EXPECT_EQ(Cupons().back().cStatus, 1);
        EXPECT_EQ(Exportados(), (std::vector<std::string>{"BE0123-121-C.txt"}));
    }
    // One entry from each round, since both share the screen.
    EXPECT_EQ(m_tela.Chamadas("RegistraLogCOO"), (std::vector<std::string>{"RegistraLogCOO 9", "RegistraLogCOO 9"}));
}
