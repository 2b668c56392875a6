// The query and document dialogs' logic against the local files written by
// the store, the simulated Bematech printer on COM1 and the bridge over an
// embedded central database in the test's root.
#include <gtest/gtest.h>

#include <utility>
#include <soci/soci.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/FileShare.h"
#include "platform/win/IniFile.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroConsultas.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/testing/ImpressoraSimuladaTeste.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/front/testing/TelaDialogoFalsa.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/wobrel/Wobrel.h"

namespace fs = std::filesystem;

namespace {

// The simulated printer answers with this serial unless SerieImpressora rewrites it, so a plain
// Prepara() gives an ECF bound to the connected printer. It is letters and digits only, which lets
// it pass SerieValidaParaArquivo and appear in the expected Sintegra file names.
constexpr const char* kSerie = "BESIM000001";
// A day number, so kHoje + 1 is tomorrow and kHoje - 3 three days ago. It has to stay the same day
// as the clock line in Controle and as m_relogio, or the till and the printer would disagree about
// today.
const WORD kHoje = MontaDMA(14, 12, 2026);

// Fixture shared by the dialog tests. A test calls Prepara first, stores coupons with GravaCupom,
// then drives a dialog's logic against m_dialogo and reads back what the fake window recorded. The
// dialogs take their data from the local files, so whatever they should show has to be stored
// before OnInitDialog or a search.
class ConsultasTeste : public ImpressoraSimuladaTeste {
protected:

    // Opening the stream truncates the file, so each call replaces the previous script:
    // Controle("") drops an earlier "fail" line and keeps the clock. The temporary stream closes
    // at the end of the statement, so the text is on disk before the next printer call.
    void Controle(const std::string& linhas) {
        std::ofstream(ZtPath("ecfsim/control")) << "clock 2026-12-14 10:20:30\n" << linhas;
    }

    // The demo company opened for the till with its master files; the ECF
    // bound to `serieECF`.
    void Prepara(const std::string& serieECF = kSerie, const std::vector<std::string>& sql = {}) {
        // The ASSERT_NO_FATAL_FAILURE wrappers are needed because a failing ASSERT returns only
        // from the function it is in. For the same reason the tests check HasFatalFailure()
        // straight after Prepara(); without that they would go on with m_app or m_logica not set
        // up.
        OpcoesDemo opcoes = OpcoesDemoTeste(6, {SupervisorTeste()});
        opcoes.numeroSerieECF = serieECF;
        int32_t sessao = 0;
        ASSERT_NO_FATAL_FAILURE(CarregaEmpresaDemo(m_baseTeste, opcoes, sessao, sql));
        ASSERT_NO_FATAL_FAILURE(AbreEmpresaDemo(m_app, sessao));
        // The extra `sql` went in with the company load above, before this copy to the local
        // master files. Run afterwards, it would change the central tables but not the local
        // records the dialogs read.
        ASSERT_NO_FATAL_FAILURE(AtualizaCadastros(
            *m_app, {&CVendaroDados::AtualizaMestreECF, &CVendaroDados::AtualizaCadEmissores,
                     &CVendaroDados::AtualizaCadUsuarios, &CVendaroDados::AtualizaCadFormaPgto,
                     &CVendaroDados::AtualizaCadCondPgto, &CVendaroDados::AtualizaCadClientes,
                     &CVendaroDados::AtualizaCadProdutos, &CVendaroDados::AtualizaCadServicos}));
        // A reference into the open company's control record, so these assignments change what the
        // dialogs will read. Tests use the same route after Prepara to set the postal code or the
        // state.
        REG_DPL_CONTROLE& c = m_app->GetControle();
        std::strcpy(c.cModeloImpressora, "BEMATECH MP-4000 TH FI");
        c.cColetaLeituraX = 0;
        ASSERT_NO_FATAL_FAILURE(GravaVinculo(c, serieECF));
        // Built last because it takes *m_app, which AbreEmpresaDemo has to open first.
        m_logica = std::make_unique<CVendaroFormViewLogica>(m_tela, m_vizinhos, m_impressora, *m_app);
    }

    // The simulated printer's serial, written into its state.
    void SerieImpressora(const std::string& serie) {
        // The day's opening runs before the state file is edited. The loop below replaces an
        // existing "serial" line and adds none, so a state without that line would keep its
        // contents and the test would run with the wrong serial.
        ASSERT_TRUE(AberturaDoDia());
        const std::string caminho = ZtPath("ecfsim/bematech-COM1/state");
        std::ifstream entrada(caminho);
        std::stringstream saida;
        std::string linha;
        while (std::getline(entrada, linha)) {
            if (linha.rfind("serial\t", 0) == 0) linha = "serial\t" + serie;
            saida << linha << '\n';
        }
        // The whole state is already held in `saida`, and the input is closed before the same path
        // is reopened, since opening with trunc empties the file at once.
        entrada.close();
        std::ofstream(caminho, std::ios::trunc) << saida.str();
    }

    // A coupon with two items (the second a service, or cancelled) and the
    // given instalments; the header's record number.
    int32_t GravaCupom(int32_t coo, WORD dia, int32_t cliente, uint8_t status = 0,
                       std::vector<REG_DPL_CX_CP> parcelas = {}, std::vector<REG_DPL_CX_CP_CHQ> cheques = {},
                       bool segundoCancelado = false) {
        // Money and quantities are integers with four decimal places: 1234560000 is 123.456,00, a
        // quantity of 20000 is 2,00 and a unit price of 15000 is 1,50. The header total is set on
        // its own and does not add up from the items (2 x 1,50 + 25,00 = 28,00), so a test can
        // tell a shown total from a computed one.
        REG_DPL_CX_CC cab{};
        cab.lNumeroCupom = coo;
        cab.iDataEmissao = dia;
        cab.lPonteiroCliente = cliente;
        cab.vValorTotal = 1234560000;   // 123.456,00
        cab.vValorRecebido = 1234560000;
        cab.iPonteiroECF = 1;
        cab.iPonteiroCondicoesPgto = 2;
        // The tests rely on three values: 0 for an ordinary coupon, 1 for a cancelled one and 2
        // for one already invoiced.
        cab.cStatus = status;
        REG_DPL_CX_CI produto{}, servico{};
        produto.vQuantidade = 20000;
        produto.vValorUnitario = 15000;
        produto.lPonteiroProduto = 2;
        servico.vQuantidade = 10000;
        servico.vValorUnitario = 250000;
        // The same pointer field leads to different files depending on cTipo: the first item, with
        // cTipo 0, is product 2, while this one, with cTipo 1, is service 1.
        servico.lPonteiroProduto = 1;
        servico.cTipo = 1;
        servico.cCancelado = segundoCancelado ? 1 : 0;
        std::vector<REG_DPL_CX_CI> itens = {produto, servico};
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. After a
        // failed write the test goes on, and `registro` starts at 0 for the case where the lookup
        // does not fill it in.
        EXPECT_TRUE(CVendaroDados().GravaCupomFiscal(kEmpresaDemo, cab, &itens, &parcelas, &cheques, ""));
        int32_t registro = 0;
        CVendaroDados().LocalizaCupomFiscal(kEmpresaDemo, coo, &registro);
        return registro;
    }

    // Order matters from here on: members are built in declaration order and destroyed in reverse,
    // so the box script exists before the scope that installs it and the recorded windows before
    // their substitute.
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    // The same instant as the clock line written by Controle, so the till and the simulated
    // printer agree on date and time.
    ZTClockOverride m_relogio{14, 12, 2026, 10, 20, 30};
    CTelaFormularioFalsa m_tela;
    CVizinhosFalsos m_vizinhos;
    CImpressoraTela m_impressora;
    CTelaDialogoFalsa m_dialogo;
};

// `valor` has four decimal places, so 1000000 is 100,00. `forma` goes unchanged into
// iPonteiroFormaPgto; in the unmodified demo data 1 shows as "Dinheiro" and 2 as "Cheque".
REG_DPL_CX_CP Parcela(int64_t valor, uint16_t forma, WORD vencimento) {
    REG_DPL_CX_CP p{};
    p.vValorParcela = valor;
    p.iPonteiroFormaPgto = forma;
    p.iDataVencimento = vencimento;
    return p;
}

}  // namespace

// ---------------------------------------------------------------- pending coupons

using ConsultaMovimentosTest = ConsultasTeste;

// Four coupons are stored and one is marked as sent, so three rows are expected, from 104 down to
// 101. Coupon 103 has customer pointer 0 to cover the text for an unidentified customer.
TEST_F(ConsultaMovimentosTest, PendingCouponsNewestFirstWithTheSelectedOnesParts) {
    Prepara();
    if (HasFatalFailure()) return;
    REG_DPL_CX_CP_CHQ cheque{};
    cheque.vValorCheque = 500000;
    cheque.iNrParcela = 1;
    cheque.iDataDisponivel = MontaDMA(20, 12, 2026);
    std::strcpy(cheque.cCodBanco, "341");
    std::strcpy(cheque.cAgencia, "1234-5");
    std::strcpy(cheque.cConta, "99887-0");
    std::strcpy(cheque.cNrCheque, "000123");
    GravaCupom(101, MontaDMA(10, 12, 2026), 2);
    const int32_t enviado = GravaCupom(102, MontaDMA(11, 12, 2026), 3);
    GravaCupom(103, MontaDMA(12, 12, 2026), 0);
    GravaCupom(104, MontaDMA(13, 12, 2026), 2,
               0, {Parcela(1000000, 1, MontaDMA(13, 12, 2026)), Parcela(500000, 2, MontaDMA(13, 1, 2026))},
               {cheque});
    // Marking works on the record number returned by GravaCupom, not on the COO. From here coupon
    // 102 is no longer pending and must be missing from the list.
    ASSERT_TRUE(CVendaroDados().MarcaCupomEnviado(kEmpresaDemo, enviado));

    CVendaroConsMov consulta(*m_app);
    consulta.OnInitDialog(m_dialogo);

    const auto& cupons = m_dialogo.listas[ctlcons::Cupons];
    ASSERT_EQ(cupons.size(), 3u);
    EXPECT_EQ(cupons[0], (std::vector<std::string>{"13/12/26", "104", "123.456,00", "Carla Oliveira 2",
                                                   "Base Duplano"}));
    EXPECT_EQ(cupons[1][1], "103");
    EXPECT_EQ(cupons[1][3], kClienteNaoIdentificado);
    EXPECT_EQ(cupons[2][1], "101");
    EXPECT_EQ(m_dialogo.colunas[ctlcons::Cupons].size(), 5u);
    EXPECT_EQ(m_dialogo.colunas[ctlcons::Cheques].size(), 7u);
    // The test sends no selection notification, so OnInitDialog alone has to select row 0 and
    // leave that coupon's items, instalments and cheques on the window.
    EXPECT_EQ(m_dialogo.selecionadas[ctlcons::Cupons], 0);

    // The first row was selected: its parts are shown.
    EXPECT_EQ(m_dialogo.textos[ctlcons::Cliente], "Carla Oliveira 2");
    EXPECT_EQ(m_dialogo.textos[ctlcons::Data], "13/12/26");
    EXPECT_EQ(m_dialogo.textos[ctlcons::Numero], "104");
    EXPECT_EQ(m_dialogo.textos[ctlcons::Base], "Base Duplano");
    EXPECT_EQ(m_dialogo.textos[ctlcons::Condicao], "2 vezes de 30 em 30 dias");
    const auto& itens = m_dialogo.listas[ctlcons::Itens];
    ASSERT_EQ(itens.size(), 2u);
    // Code and description are read from the local master files instead of being written out here,
    // so the check follows the demo data. The quantities and prices come from GravaCupom: 20000
    // gives "2,00" and 250000 gives "25,00".
    REG_DPL_PRODUTOS produto{};
    ASSERT_TRUE(CVendaroDados().LeProduto(kEmpresaDemo, 2, &produto));
    REG_DPL_SERVICOS servico{};
    ASSERT_TRUE(CVendaroDados().LeServico(kEmpresaDemo, 1, &servico));
    EXPECT_EQ(itens[0], (std::vector<std::string>{"1", "2,00", produto.cCodigo, produto.cDescricao, "1,50"}));
    EXPECT_EQ(itens[1], (std::vector<std::string>{"2", "1,00", servico.cCodigo, servico.cDescricao, "25,00"}));
    const auto& parcelas = m_dialogo.listas[ctlcons::Parcelas];
    ASSERT_EQ(parcelas.size(), 2u);
    EXPECT_EQ(parcelas[0], (std::vector<std::string>{"1", "13/12/26", "100,00", "Dinheiro"}));
    EXPECT_EQ(parcelas[1][3], "Cheque");
    const auto& cheques = m_dialogo.listas[ctlcons::Cheques];
    ASSERT_EQ(cheques.size(), 1u);
    EXPECT_EQ(cheques[0][1], "20/12/26");
    EXPECT_EQ(cheques[0][2], "50,00");
    // The first three cells are the row's number, the date and the value; from index 3 on come
    // bank, branch, account and cheque number, compared together because they are copied as text.
    EXPECT_EQ((std::vector<std::string>(cheques[0].begin() + 3, cheques[0].end())),
              (std::vector<std::string>{"341", "1234-5", "99887-0", "000123"}));

    // Selecting the coupon without customer.
    consulta.OnSelecionaCupom(1);
    EXPECT_EQ(m_dialogo.textos[ctlcons::Cliente], kClienteNaoIdentificado);
    EXPECT_EQ(m_dialogo.textos[ctlcons::Numero], "103");
    EXPECT_TRUE(m_dialogo.listas[ctlcons::Parcelas].empty());
    EXPECT_TRUE(m_dialogo.listas[ctlcons::Cheques].empty());
}

TEST_F(ConsultaMovimentosTest, NoPendingCouponLeavesEveryListAndTextEmpty) {
    Prepara();
    if (HasFatalFailure()) return;
    // The single coupon of the test is marked as sent, so the query has rows in its file but none
    // to show.
    const int32_t r = GravaCupom(201, MontaDMA(10, 12, 2026), 2);
    ASSERT_TRUE(CVendaroDados().MarcaCupomEnviado(kEmpresaDemo, r));
    CVendaroConsMov consulta(*m_app);
    consulta.OnInitDialog(m_dialogo);
    for (int lista : {ctlcons::Cupons, ctlcons::Itens, ctlcons::Parcelas, ctlcons::Cheques})
        EXPECT_TRUE(m_dialogo.listas[lista].empty()) << lista;
    // Indexing the fake's texts creates an empty entry for a control that was not written, so this
    // holds both when the dialog clears a text and when it leaves it untouched. The empty focus
    // list below shows that no control was focused either.
    for (int c : {ctlcons::Cliente, ctlcons::Data, ctlcons::Numero, ctlcons::Base, ctlcons::Condicao})
        EXPECT_EQ(m_dialogo.textos[c], "") << c;
    EXPECT_TRUE(m_dialogo.focos.empty());
}

// ---------------------------------------------------------------- COO log

using ConsultaLogTest = ConsultasTeste;

TEST(ConsultaLogHoraTest, SixDigitsWithColons) {
    // The time is one decimal number: 93005 is 9 x 10000 + 30 x 100 + 5. Its leading zero is lost
    // in the integer, so the value has to be padded to six digits before the colons go in; 0 is
    // the extreme case.
    EXPECT_EQ(FormataHoraLog(93005), "09:30:05");
    EXPECT_EQ(FormataHoraLog(0), "00:00:00");
    EXPECT_EQ(FormataHoraLog(235959), "23:59:59");
}

TEST_F(ConsultaLogTest, EntriesNewestFirstUnmaskedWithTheKindsText) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_logica->IdentificaImpressora(false));
    // Entries may exist before the test writes its own, so they are counted first and the later
    // check expects exactly three more.
    std::vector<REG_DPL_LOGCOO> antes;
    CVendaroDados().ListaLogCOO(kEmpresaDemo, &antes);
    Controle("");
    m_logica->RegistraLogCOO(2);
    Controle("");
    m_logica->RegistraLogCOO(8);
    // An entry whose computer name fills its whole field, at midnight.
    REG_DPL_LOGCOO cheio{};
    // Written last but with hour 0 on the same day as the two snapshots. It must still come out as
    // the first row, which shows that the list follows the order of writing and not the time of
    // day.
    cheio.iPonteiroECF = 1;
    cheio.iData = kHoje;
    cheio.lHora = 0;
    cheio.lCOO = 77;
    cheio.cTipoOperacao = 3;
    // Fills the field to its last byte and leaves no terminator. The expected cell is exactly 32
    // letters, so the dialog has to read the field by its size; reading up to a zero byte would
    // run on into the user's name.
    std::memset(cheio.cComputador, 'C', sizeof cheio.cComputador);
    std::strcpy(cheio.cUsuario, "JOÃO");
    // With four decimals this is 12345,6789, and the expected cell is "12.345,67": the value is
    // cut to two decimals, where rounding would give 12.345,68.
    cheio.vGrandeTotal = 123456789;
    int32_t r = 0;
    ASSERT_TRUE(CVendaroDados().GravaLogCOO(kEmpresaDemo, cheio, &r, TRUE));

    std::vector<REG_DPL_LOGCOO> logs;
    ASSERT_TRUE(CVendaroDados().ListaLogCOO(kEmpresaDemo, &logs));
    ASSERT_EQ(logs.size(), antes.size() + 3);

    CVendaroConsultaLog consulta(*m_app);
    consulta.OnInitDialog(m_dialogo);
    EXPECT_EQ(m_dialogo.textos[ctlcons::Impressora], std::string("BEMATECH MP-4000 TH FI - ") + kSerie);
    const auto& linhas = m_dialogo.listas[ctlcons::Cupons];
    ASSERT_EQ(linhas.size(), logs.size());
    EXPECT_EQ(linhas[0], (std::vector<std::string>{"14/12/26", "00:00:00", "77", "Suprimento", std::string(32, 'C'),
                                                   "JOÃO", "0,00", "12.345,67", "0,00"}));
    // The two snapshots, newest first, equal the stored entries.
    for (int i = 1; i <= 2; ++i) {
        // The stored list runs oldest first and the window newest first. With N entries, row 0 is
        // entry N - 1 (the full one), row 1 is N - 2 and row 2 is N - 3. The entry is copied
        // because MascaraLogCOO changes it in place, and the window shows the fields in clear.
        REG_DPL_LOGCOO e = logs[logs.size() - 1 - i];
        MascaraLogCOO(e);
        const char* tipo = nullptr;
        _JQL_DescricaoUltimoCOO(e.cTipoOperacao, &tipo);
        char data[16] = {};
        FormataDMAAno2(e.iData, data);
        EXPECT_EQ(linhas[i][0], data);
        EXPECT_EQ(linhas[i][1], FormataHoraLog(e.lHora));
        EXPECT_EQ(linhas[i][2], std::to_string(e.lCOO));
        EXPECT_EQ(linhas[i][3], tipo);
        EXPECT_EQ(linhas[i][4], e.cComputador);
        EXPECT_EQ(linhas[i][5], "SUPERVISOR");
    }
    // Kind 8 was registered after kind 2, so it stands above it in the list.
    EXPECT_EQ(linhas[1][3], "Redução Z");
    EXPECT_EQ(linhas[2][3], "Leitura X");
}

// ---------------------------------------------------------------- promissory note

using NotaPromissoriaDialogoTest = ConsultasTeste;

TEST_F(NotaPromissoriaDialogoTest, OkOnlyForANumberAboveZero) {
    Prepara();
    if (HasFatalFailure()) return;
    CVendaroDoc doc(*m_app);
    // The dialog prints through the document, and the document through its form view, so both
    // links are made before the dialog opens. The dialog keeps a plain pointer to `doc`, which
    // therefore has to outlive it.
    doc.SetFormView(m_logica.get());
    CVendaroCNFVinculado dialogo;
    dialogo.SetDocumento(&doc);
    dialogo.OnInitDialog(m_dialogo);
    EXPECT_FALSE(m_dialogo.Habilitado(IDOK));
    EXPECT_EQ(m_dialogo.datas[ctlcnf::Data], kHoje);
    EXPECT_EQ(m_dialogo.tiposData[ctlcnf::Data], 0);
    // The fake window sends no notifications: each text is set by hand and OnAlteraNumero called
    // as the edit's update would. Empty text, zero, a negative number and letters must all leave
    // OK disabled, since none of them gives a number above zero.
    for (const char* texto : {"", "0", "-1", "abc"}) {
        m_dialogo.textos[ctlcnf::Numero] = texto;
        dialogo.OnAlteraNumero();
        EXPECT_FALSE(m_dialogo.Habilitado(IDOK)) << texto;
    }
    m_dialogo.textos[ctlcnf::Numero] = "7";
    dialogo.OnAlteraNumero();
    EXPECT_TRUE(m_dialogo.Habilitado(IDOK));
}

TEST_F(NotaPromissoriaDialogoTest, FutureDateRefusedTodayPutBackAndOkPrintsThroughTheSalesScreen) {
    Prepara();
    if (HasFatalFailure()) return;
    CVendaroDoc doc(*m_app);
    doc.SetFormView(m_logica.get());
    CVendaroCNFVinculado dialogo;
    dialogo.SetDocumento(&doc);
    dialogo.OnInitDialog(m_dialogo);
    // The date is checked when the field loses focus, not while it is being changed, so nothing
    // happens until OnSaiData is called.
    m_dialogo.datas[ctlcnf::Data] = kHoje + 1;
    dialogo.OnSaiData();
    EXPECT_EQ(m_janelas->Eventos(), (std::vector<std::string>{std::string("modal 2000: ") + kTextoDataMaior}));
    EXPECT_EQ(m_dialogo.datas[ctlcnf::Data], kHoje);
    EXPECT_EQ(m_dialogo.focos.back(), ctlcnf::Data);
    // Today and earlier are accepted.
    m_dialogo.datas[ctlcnf::Data] = kHoje - 3;
    dialogo.OnSaiData();
    EXPECT_EQ(m_dialogo.datas[ctlcnf::Data], kHoje - 3);
    EXPECT_EQ(m_janelas->Eventos().size(), 1u);

    m_dialogo.textos[ctlcnf::Numero] = "123";
    dialogo.OnAlteraNumero();
    dialogo.OnOK();
    EXPECT_EQ(m_dialogo.fechado, IDOK);
    // The date travels as a day number, so the recorded call carries kHoje - 3, the date left in
    // the edit, and not the today that was put back earlier.
    EXPECT_EQ(m_vizinhos.chamadas.back(), "ImprimeNotaPromissoria 1 " + std::to_string(kHoje - 3) + " 123");
}

TEST_F(NotaPromissoriaDialogoTest, CancelPrintsNothing) {
    Prepara();
    if (HasFatalFailure()) return;
    CVendaroDoc doc(*m_app);
    doc.SetFormView(m_logica.get());
    CVendaroCNFVinculado dialogo;
    dialogo.SetDocumento(&doc);
    dialogo.OnInitDialog(m_dialogo);
    // A valid number is entered first, so OK would be enabled and printing possible. That way the
    // absence of a print call comes from cancelling and not from an empty dialog.
    m_dialogo.textos[ctlcnf::Numero] = "123";
    dialogo.OnAlteraNumero();
    dialogo.OnCancel();
    EXPECT_EQ(m_dialogo.fechado, IDCANCEL);
    // rfind with position 0 matches only at the start of the string, so this is a test for a
    // prefix.
    for (const std::string& c : m_vizinhos.chamadas) EXPECT_EQ(c.rfind("ImprimeNotaPromissoria", 0), std::string::npos);
}

// ---------------------------------------------------------------- Sintegra

TEST(SintegraNomeTest, MonthAndTwoDigitYearThenSerial) {
    // MontaMA(9, 2026) reads as "09/26", and without the slash it becomes "0926"; the month keeps
    // its leading zero so that the names have a fixed layout. Month 0 gives an empty name, which a
    // caller has to test for before writing.
    EXPECT_EQ(NomeArquivoSintegra(MontaMA(9, 2026), "BESIM000001"), "Sintegra0926BESIM000001.txt");
    EXPECT_EQ(NomeArquivoSintegra(MontaMA(10, 2026), "BESIM000001"), "Sintegra1026BESIM000001.txt");
    EXPECT_EQ(NomeArquivoSintegra(0, "BESIM000001"), "");
    EXPECT_TRUE(SerieValidaParaArquivo("BESIM000001"));
    // The empty serial is refused too, besides separators, dots and spaces, although it contains
    // no forbidden character.
    for (const char* s : {"", "../X", "A B", "A/B", "A.B", "A\\B"}) EXPECT_FALSE(SerieValidaParaArquivo(s)) << s;
}

TEST(SintegraParametrosTest, CompanyDataCutToTheirFieldsAndPostalCodeAsDigits) {
    REG_DPL_CONTROLE c{};
    // Sixty letters go in and forty are expected out, so the copy has to stop at the target's size
    // and still end the string.
    std::strcpy(c.cRazaoSocial, std::string(60, 'R').c_str());
    std::strcpy(c.cEndereco, "Rua das Laranjeiras");
    std::strcpy(c.cNumero, "100");
    std::strcpy(c.cCEP, "12345-678");
    std::strcpy(c.cUF, "SP");
    std::strcpy(c.cTelefone, "113333444");
    std::strcpy(c.cFax, "113333445");
    std::strcpy(c.cContato, "Gerência");
    std::strcpy(c.cMunicipio, "São Paulo");
    const _REG_JQIMP_PARAMETROS_SINTEGRA p = ParametrosSintegra(c);
    EXPECT_EQ(std::string(p.cRazaoSocial), std::string(40, 'R'));
    EXPECT_STREQ(p.cEndereco, "Rua das Laranjeiras");
    EXPECT_STREQ(p.cNumero, "100");
    EXPECT_STREQ(p.cCEP, "12345678");
    EXPECT_STREQ(p.cUF, "SP");
    // The fax goes to cTelefone1 and the telephone to cTelefone2. The two sample numbers differ
    // only in their last digit, so exchanging the fields would fail here.
    EXPECT_STREQ(p.cTelefone1, "113333445");
    EXPECT_STREQ(p.cTelefone2, "113333444");
    EXPECT_STREQ(p.cContato, "Gerência");
    EXPECT_STREQ(p.cCidade, "São Paulo");
}

class SintegraDialogoTest : public ConsultasTeste {
protected:
    // The dialog opened through the document's command with the fake window.
    void Abre(CVendaroDoc& doc, const std::function<void(CVendaroSintegraMFD&)>& acao) {
        doc.SetFormView(m_logica.get());
        // The document creates the dialog itself, so the test reaches it through this executor,
        // which stands in for the modal loop and returns the recorded closing code (0 while
        // nothing closed it). It captures `acao` by reference, so it may run only while Abre is
        // running; a later command on the same document needs a new executor.
        doc.SetExecutorDialogo([&](CVendaroDialogoLogica& d) {
            auto* s = dynamic_cast<CVendaroSintegraMFD*>(&d);
            // An ASSERT cannot be used in a lambda that returns a value, hence the EXPECT followed
            // by an explicit return.
            EXPECT_NE(s, nullptr);
            if (!s) return IDCANCEL;
            s->OnInitDialog(m_dialogo);
            acao(*s);
            return m_dialogo.fechado;
        });
        doc.OnMenuSintegra();
    }
    std::vector<std::string> ArquivosEm(const std::string& pasta) {
        std::vector<std::string> nomes;
        // Goes into subfolders and lists folders as well as files, by name without path. The sort
        // is needed because directory iteration has no defined order.
        for (const auto& e : fs::recursive_directory_iterator(pasta)) nomes.push_back(e.path().filename().string());
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }
};

TEST_F(SintegraDialogoTest, TwoMonthsWriteTwoFilesInTheChosenFolder) {
    Prepara();
    if (HasFatalFailure()) return;
    REG_DPL_CONTROLE& c = m_app->GetControle();
    std::strcpy(c.cCEP, "12345-678");
    const std::string pasta = ZtPath("saida");
    fs::create_directories(pasta);
    CVendaroDoc doc(*m_app);
    // The checks sit inside a callback, which would not run at all if the command refused to open
    // the dialog. The flag turns that silent pass into a failure.
    bool aberto = false;
    Abre(doc, [&](CVendaroSintegraMFD& s) {
        aberto = true;
        EXPECT_TRUE(s.PodeAplicar());
        EXPECT_TRUE(m_dialogo.Habilitado(IDOK));
        // Mode 3 is month and year, so the edit holds a month code made by MontaMA and not a day
        // number. The proposed month is that of the overridden clock, December 2026.
        EXPECT_EQ(m_dialogo.tiposData[ctlsin::MesAno], 3);
        EXPECT_EQ(m_dialogo.datas[ctlsin::MesAno], MontaMA(12, 2026));
        const SConfigArquivo& a = m_dialogo.arquivos[ctlsin::Pasta];
        EXPECT_TRUE(a.selecionarDiretorio && a.consistirSeExiste && a.salvarUltimoLocal);
        EXPECT_EQ(a.tipo, 1);
        EXPECT_EQ(a.rotulo, kRotuloPastaSintegra);
        EXPECT_EQ(m_dialogo.textos[ctlsin::CEP], "12345-678");
        EXPECT_EQ(m_dialogo.textos[ctlsin::RazaoSocial], c.cRazaoSocial);
        m_dialogo.textos[ctlsin::Pasta] = pasta;
        m_dialogo.datas[ctlsin::MesAno] = MontaMA(9, 2026);
        s.OnOK();
        EXPECT_EQ(m_dialogo.fechado, IDOK);
        // Reset so that the second IDOK is known to come from the second OnOK and not from the
        // first file.
        m_dialogo.fechado = 0;
        m_dialogo.datas[ctlsin::MesAno] = MontaMA(10, 2026);
        s.OnOK();
        EXPECT_EQ(m_dialogo.fechado, IDOK);
    });
    EXPECT_TRUE(aberto);
    EXPECT_EQ(ArquivosEm(pasta),
              (std::vector<std::string>{"Sintegra0926BESIM000001.txt", "Sintegra1026BESIM000001.txt"}));
    ASSERT_GE(m_caixas->count(), 2u);
    EXPECT_EQ(m_caixas->last().text, "Arquivo gerado em:\n" + pasta + "/Sintegra1026BESIM000001.txt");
}

TEST_F(SintegraDialogoTest, PrinterRefusingTheFileShows239AndStaysOpen) {
    Prepara();
    if (HasFatalFailure()) return;
    const std::string pasta = ZtPath("saida");
    fs::create_directories(pasta);
    CVendaroDoc doc(*m_app);
    Abre(doc, [&](CVendaroSintegraMFD& s) {
        // The failure is scripted after the dialog has opened. The serial was already read by
        // then, so Aplicar is enabled and the refusal is met while the file is being generated.
        Controle("fail Bematech_FI_RelatorioSintegraMFD 0 always\n");
        m_dialogo.textos[ctlsin::Pasta] = pasta;
        s.OnOK();
        EXPECT_EQ(m_dialogo.fechado, 0);
    });
    ASSERT_GE(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(239, "JQ"));
    EXPECT_TRUE(ArquivosEm(pasta).empty());
}

TEST_F(SintegraDialogoTest, UnreadableSerialLeavesApplyDisabledAndWritesNothing) {
    Prepara();
    if (HasFatalFailure()) return;
    // The printer is identified while it still answers, and the failure is scripted afterwards, so
    // it is the dialog's own reading of the serial that fails.
    ASSERT_TRUE(m_logica->IdentificaImpressora(false));
    const std::string pasta = ZtPath("saida");
    fs::create_directories(pasta);
    Controle("fail Bematech_FI_NumeroSerieMFD 0 always\n");
    CVendaroSintegraMFD s(*m_app);
    s.OnInitDialog(m_dialogo);
    EXPECT_FALSE(s.PodeAplicar());
    EXPECT_FALSE(m_dialogo.Habilitado(IDOK));
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(168, "JQ"));
    // count() is used instead of indexing because it tells a control that was not written from one
    // set to empty text: the company's data must not be filled in when the serial is unknown.
    EXPECT_EQ(m_dialogo.textos.count(ctlsin::RazaoSocial), 0u);
    m_dialogo.textos[ctlsin::Pasta] = pasta;
    // OnOK is called although the button is disabled, so the handler itself has to refuse; the
    // folder is valid, which leaves the serial as the reason.
    s.OnOK();
    EXPECT_EQ(m_dialogo.fechado, 0);
    EXPECT_TRUE(ArquivosEm(pasta).empty());
}

TEST_F(SintegraDialogoTest, AnotherPrinterThanTheBoundOneLeavesApplyDisabled) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_logica->IdentificaImpressora(false));
    // Changed after the identification, so the till has already accepted the bound printer and the
    // dialog has to compare the serial again on its own.
    SerieImpressora("BESIM000002");
    const std::string pasta = ZtPath("saida");
    fs::create_directories(pasta);
    CVendaroSintegraMFD s(*m_app);
    s.OnInitDialog(m_dialogo);
    EXPECT_FALSE(s.PodeAplicar());
    EXPECT_FALSE(m_dialogo.Habilitado(IDOK));
    EXPECT_EQ(m_dialogo.textos.count(ctlsin::RazaoSocial), 0u);
    m_dialogo.textos[ctlsin::Pasta] = pasta;
    s.OnOK();
    EXPECT_TRUE(ArquivosEm(pasta).empty());
}

TEST_F(SintegraDialogoTest, SerialThatCouldLeaveTheFolderLeavesApplyDisabled) {
    // The ECF is bound to the same odd serial that the printer reports, so reading and comparison
    // both succeed and the check on file name characters is the one left to refuse it.
    Prepara("../X");
    if (HasFatalFailure()) return;
    SerieImpressora("../X");
    const std::string pasta = ZtPath("saida/dentro");
    fs::create_directories(pasta);
    CVendaroDoc doc(*m_app);
    bool aberto = false;
    Abre(doc, [&](CVendaroSintegraMFD& s) {
        aberto = true;
        EXPECT_FALSE(s.PodeAplicar());
        EXPECT_FALSE(m_dialogo.Habilitado(IDOK));
        m_dialogo.textos[ctlsin::Pasta] = pasta;
        s.OnOK();
        EXPECT_EQ(m_dialogo.fechado, 0);
    });
    EXPECT_TRUE(aberto);
    // Listing from the parent of the chosen folder also catches a file written beside it; the
    // folder "dentro" itself is the one entry allowed.
    EXPECT_TRUE(ArquivosEm(ZtPath("saida")) == std::vector<std::string>{"dentro"});
}

// ---------------------------------------------------------------- commercial integration

class IntegraFTTest : public ConsultasTeste {
protected:
    // Sets up the invoice data: one operation code for customers in the company's state and
    // another for those outside it. The state is stored in lower case while customer 2 is expected
    // to match it, so the comparison has to ignore case.
    void PreparaNF() {
        // A payment form whose pointer differs from its record number.
        Prepara(kSerie, {"INSERT INTO forma_pgto (empresa, ponteiro, nome, texto, tipo, coleta_total, tef) VALUES "
                         "('DEMO', 9, 'Promissória', 'PROMISSORIA', 7, 1, 0)",
                         "DELETE FROM forma_pgto WHERE empresa = 'DEMO' AND ponteiro = 1"});
        if (HasFatalFailure()) return;
        REG_DPL_CONTROLE& c = m_app->GetControle();
        c.iOperacaoNFDentroUF = 5102;
        c.iOperacaoNFForaUF = 6102;
        c.lCodigo1498 = 1;
        std::strcpy(c.cUF, "sp");
    }
    // The central database's invoice requests: (coo, operation, customer, items hex, instalments hex).
    struct SPedido {
        long long coo, operacao, cliente;
        std::string itens, parcelas;
    };
    std::vector<SPedido> Pedidos() {
        CBaseCentral base;
        std::vector<SPedido> pedidos;
        EXPECT_TRUE(base.Abre());
        if (!base.Aberta()) return pedidos;
        SPedido p;
        // `p` is bound as the target of the columns, so each fetch overwrites it and push_back
        // keeps a copy. execute() without an argument reads no row yet, so the first fetch in the
        // loop delivers the first request.
        soci::statement st =
            (base.Sessao().prepare << "SELECT coo, operacao, cliente, itens, parcelas FROM pedido_nota_fiscal ORDER BY coo",
             soci::into(p.coo), soci::into(p.operacao), soci::into(p.cliente), soci::into(p.itens),
             soci::into(p.parcelas));
        st.execute();
        while (st.fetch()) pedidos.push_back(p);
        return pedidos;
    }
    void Localiza(CVendaroIntegraFT& nf, int32_t coo) {
        m_dialogo.textos[ctlnf::Numero] = std::to_string(coo);
        nf.OnLocalizarCupom();
    }
    // Another holder keeps the coupon file write-denied: the local mark fails.
    SharedFile RetemCupons() {
        return SharedFile::Open(m_app->GetNomeArquivo(ARQ_DPL_CX_CC, kEmpresaDemo), GENERIC_READ, FILE_SHARE_READ,
                                OPEN_EXISTING);
    }
    // A new dialog on window `tela` with coupon `coo` found again.
    void LocalizaDeNovo(CVendaroIntegraFT& nf, CTelaDialogoFalsa& tela, int32_t coo) {
        nf.OnInitDialog(tela);
        tela.textos[ctlnf::Numero] = std::to_string(coo);
        nf.OnLocalizarCupom();
    }
    // The local coupon of COO `coo` as stored.
    REG_DPL_CX_CC CupomLocal(int32_t coo) {
        int32_t registro = 0;
        REG_DPL_CX_CC cab{};
        EXPECT_TRUE(CVendaroDados().LocalizaCupomFiscal(kEmpresaDemo, coo, &registro));
        EXPECT_TRUE(CVendaroDados().LeCupomFiscal(kEmpresaDemo, registro, &cab));
        return cab;
    }
    // The customer edit showing the code of customer `ponteiro`.
    void EscolheCliente(int32_t ponteiro) {
        REG_DPL_CLIENTES cliente{};
        ASSERT_TRUE(CVendaroDados().LeCliente(kEmpresaDemo, ponteiro, &cliente));
        // The edit holds the customer's code and not the pointer, so the dialog has to look the
        // customer up again from this text when it is confirmed.
        m_dialogo.textos[ctlnf::Cliente] = cliente.cCodigo;
    }
};

// Reads a 16-bit field out of a record sent as hexadecimal. The offset counts bytes and each byte
// takes two digits, so offset 34 starts at character 68. The low byte comes first: "0200" gives
// 0x02 | 0x00 << 8 = 2.
uint16_t Palavra(const std::string& hex, size_t deslocamento) {
    const auto byte = [&](size_t i) { return static_cast<uint16_t>(std::stoi(hex.substr(i * 2, 2), nullptr, 16)); };
    return static_cast<uint16_t>(byte(deslocamento) | (byte(deslocamento + 1) << 8));
}

TEST_F(IntegraFTTest, SpecificCustomerKeptDefaultOrNoneChosenByTheOperator) {
    PreparaNF();
    if (HasFatalFailure()) return;
    GravaCupom(301, kHoje, 2);
    GravaCupom(302, kHoje, 1);   // the ECF's default customer
    GravaCupom(303, kHoje, 0);
    CVendaroIntegraFT nf(*m_app);
    nf.OnInitDialog(m_dialogo);
    EXPECT_FALSE(m_dialogo.Habilitado(ctlnf::Cliente));
    // The fake records the lookup's binding as one string: company, user, session, customers file
    // and the control that shows the name.
    EXPECT_EQ(m_dialogo.clientes[ctlnf::Cliente],
              std::string(kEmpresaDemo) + "/1/" + std::to_string(m_app->GetControle().lSessao) + "/" +
                  m_app->GetNomeArquivo(ARQ_DPL_CLIENTES, kEmpresaDemo) + "/" + std::to_string(ctlnf::NomeCliente));

    // A coupon with a customer of its own keeps it: the edit stays locked and the focus goes
    // straight to OK. The next two searches unlock the edit, because a default customer or none at
    // all leaves the choice to the operator.
    Localiza(nf, 301);
    EXPECT_FALSE(m_dialogo.Habilitado(ctlnf::Cliente));
    EXPECT_EQ(m_dialogo.posicoesCliente[ctlnf::Cliente], 2);
    EXPECT_EQ(m_dialogo.focos.back(), IDOK);
    EXPECT_TRUE(m_dialogo.Habilitado(IDOK));
    EXPECT_EQ(m_dialogo.textos[ctlnf::Valor], "123.456,00");

    Localiza(nf, 302);
    EXPECT_TRUE(m_dialogo.Habilitado(ctlnf::Cliente));
    EXPECT_EQ(m_dialogo.focos.back(), ctlnf::Cliente);

    Localiza(nf, 303);
    EXPECT_TRUE(m_dialogo.Habilitado(ctlnf::Cliente));
    EXPECT_EQ(m_dialogo.posicoesCliente[ctlnf::Cliente], 0);
    EXPECT_EQ(m_dialogo.focos.back(), ctlnf::Cliente);

    Localiza(nf, 999);
    EXPECT_EQ(m_caixas->last().text, "Cupom Fiscal não encontrado");
    // A failed search also forgets the coupon found before it, so a later confirmation cannot act
    // on 303. The count of one shows that the three successful searches opened no box.
    EXPECT_EQ(nf.NumeroCupom(), 0);
    EXPECT_EQ(m_caixas->count(), 1u);
}

TEST_F(IntegraFTTest, InvoiceOnceWithOperationByStateNoCancelledItemAndFormCodes) {
    PreparaNF();
    if (HasFatalFailure()) return;
    // Record 1 of the payment forms is pointer 2 ("Cheque") now that pointer 1 is gone.
    REG_DPL_FORMAPGTO primeira{};
    ASSERT_TRUE(CVendaroDados().LeFormaPagamento(kEmpresaDemo, 1, &primeira));
    // Guards the premise of the test: if record 1 still had pointer 1, sending the record number
    // unchanged would pass unnoticed.
    ASSERT_NE(primeira.iPonteiroFormaPgto, 1);
    GravaCupom(401, kHoje, 1, 0, {Parcela(1000000, 1, kHoje)}, {}, true);
    GravaCupom(402, kHoje, 0);

    CVendaroIntegraFT nf(*m_app);
    nf.OnInitDialog(m_dialogo);
    // Customer 2 is in SP (the company's "sp"): the code at 64.
    Localiza(nf, 401);
    EscolheCliente(2);
    nf.OnOK();
    EXPECT_EQ(m_caixas->last().text, "Nota Fiscal gerada com sucesso.");
    EXPECT_EQ(m_dialogo.fechado, IDOK);

    // Customer 5 is in SC: the code at 66.
    CTelaDialogoFalsa outra;
    CVendaroIntegraFT nf2(*m_app);
    nf2.OnInitDialog(outra);
    outra.textos[ctlnf::Numero] = "402";
    nf2.OnLocalizarCupom();
    REG_DPL_CLIENTES cliente{};
    ASSERT_TRUE(CVendaroDados().LeCliente(kEmpresaDemo, 5, &cliente));
    outra.textos[ctlnf::Cliente] = cliente.cCodigo;
    nf2.OnOK();
    EXPECT_EQ(outra.fechado, IDOK);

    const auto pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].coo, 401);
    EXPECT_EQ(pedidos[0].operacao, 5102);
    EXPECT_EQ(pedidos[0].cliente, 2);
    // One item in hexadecimal: the cancelled service is not sent.
    EXPECT_EQ(pedidos[0].itens.size(), sizeof(REG_DPL_CX_CI) * 2);
    ASSERT_EQ(pedidos[0].parcelas.size(), sizeof(REG_DPL_CX_CP) * 2);
    // The coupon's instalment was stored with form 1, which is a record number. The request must
    // carry the pointer found in that record, 2, or the central database would look up a form that
    // was deleted.
    EXPECT_EQ(Palavra(pedidos[0].parcelas, 34), primeira.iPonteiroFormaPgto);
    EXPECT_EQ(pedidos[1].operacao, 6102);

    // The next search shows status 2 with OK disabled.
    CTelaDialogoFalsa terceira;
    CVendaroIntegraFT nf3(*m_app);
    nf3.OnInitDialog(terceira);
    terceira.textos[ctlnf::Numero] = "401";
    nf3.OnLocalizarCupom();
    EXPECT_EQ(nf3.Cupom().cStatus, 2);
    EXPECT_FALSE(terceira.Habilitado(IDOK));
    EXPECT_EQ(m_caixas->last().text, "Cupom Fiscal já Emitiu Nota Fiscal");
}

TEST_F(IntegraFTTest, CancelledCouponShownWithOkDisabled) {
    PreparaNF();
    if (HasFatalFailure()) return;
    GravaCupom(501, kHoje, 2, 1);
    CVendaroIntegraFT nf(*m_app);
    nf.OnInitDialog(m_dialogo);
    Localiza(nf, 501);
    EXPECT_EQ(m_caixas->last().text, "Cupom Fiscal Cancelado");
    EXPECT_EQ(m_caixas->last().caption, kLegendaNotaFiscal);
    EXPECT_FALSE(m_dialogo.Habilitado(IDOK));
    EXPECT_EQ(m_dialogo.focos.back(), ctlnf::Numero);
    // Confirming with OK disabled must be refused by the handler as well, with its own text, and
    // the central database must hold no request.
    nf.OnOK();
    EXPECT_EQ(m_caixas->last().text, "Cupom Fiscal cancelado.");
    EXPECT_TRUE(Pedidos().empty());
}

TEST_F(IntegraFTTest, FailingLocalMarkShowsOnlyItsMessageAndIsRetriedOnce) {
    PreparaNF();
    if (HasFatalFailure()) return;
    GravaCupom(601, kHoje, 2);
    {
        // Taken after the coupon is stored and kept for the whole block, so the request reaches
        // the central database while the local mark cannot be written.
        SharedFile retido = RetemCupons();
        ASSERT_TRUE(retido.valid());
        CVendaroIntegraFT nf(*m_app);
        nf.OnInitDialog(m_dialogo);
        Localiza(nf, 601);
        EscolheCliente(2);
        nf.OnOK();
        const size_t caixas = m_caixas->count();
        ASSERT_GE(caixas, 1u);
        EXPECT_EQ(m_caixas->last().text,
                  "OnMarcaCXEmitiuNF(): Não foi possível marcar o Cupom Fiscal Nº  601\ncomo emitido Nota Fiscal "
                  "pelo Tovra Comercial.");
        for (size_t i = 0; i < caixas; ++i) EXPECT_NE(m_caixas->shown()[i].text, "Erro ao Gerar a Nota Fiscal");
        // The dialog's copy takes status 2 even though the file could not be written. That is what
        // makes the second OnOK below answer that the invoice was already issued instead of asking
        // for another.
        EXPECT_EQ(nf.Cupom().cStatus, 2);
        EXPECT_FALSE(m_dialogo.Habilitado(IDOK));
        EXPECT_EQ(m_dialogo.fechado, 0);
        nf.OnOK();
        EXPECT_EQ(m_caixas->last().text, "Nota Fiscal já emitida para esse Cupom.");
    }
    // Released: found again (still unmarked), confirmed, marked; one request.
    CTelaDialogoFalsa outra;
    CVendaroIntegraFT nf(*m_app);
    LocalizaDeNovo(nf, outra, 601);
    EXPECT_EQ(nf.Cupom().cStatus, 0);
    EXPECT_TRUE(outra.Habilitado(IDOK));
    REG_DPL_CLIENTES cliente{};
    ASSERT_TRUE(CVendaroDados().LeCliente(kEmpresaDemo, 2, &cliente));
    outra.textos[ctlnf::Cliente] = cliente.cCodigo;
    // The retry names the same customer, so the existing request is accepted as this one: the mark
    // is written, the dialog closes and the central database still holds a single request.
    nf.OnOK();
    EXPECT_EQ(outra.fechado, IDOK);
    EXPECT_EQ(CupomLocal(601).cStatus, 2);
    EXPECT_EQ(Pedidos().size(), 1u);
}

// The invoice of a coupon without customer was made for customer 2 and only
// its local mark failed; found again, a retry names customer 5. The request
// is refused with a message naming customer 2, and the local coupon is
// marked with the customer invoiced; the central request keeps customer 2.
TEST_F(IntegraFTTest, RetryWithAnotherCustomerIsRefusedNamingTheInvoicedOne) {
    PreparaNF();
    if (HasFatalFailure()) return;
    GravaCupom(701, kHoje, 0);
    {
        SharedFile retido = RetemCupons();
        ASSERT_TRUE(retido.valid());
        CVendaroIntegraFT nf(*m_app);
        nf.OnInitDialog(m_dialogo);
        Localiza(nf, 701);
        EscolheCliente(2);
        nf.OnOK();
        ASSERT_EQ(Pedidos().size(), 1u);
    }
    CTelaDialogoFalsa outra;
    CVendaroIntegraFT nf(*m_app);
    LocalizaDeNovo(nf, outra, 701);
    ASSERT_EQ(nf.Cupom().cStatus, 0);
    REG_DPL_CLIENTES quinto{}, segundo{};
    ASSERT_TRUE(CVendaroDados().LeCliente(kEmpresaDemo, 5, &quinto));
    ASSERT_TRUE(CVendaroDados().LeCliente(kEmpresaDemo, 2, &segundo));
    outra.textos[ctlnf::Cliente] = quinto.cCodigo;
    // Cleared so that the count below covers the retry alone; the failed mark had already shown a
    // box.
    m_caixas->Clear();
    nf.OnOK();
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, std::string("Nota Fiscal já emitida para esse Cupom, para o cliente ") +
                                         segundo.cCodigo + " - " + segundo.cNome + ".");
    EXPECT_EQ(outra.fechado, 0);
    EXPECT_FALSE(outra.Habilitado(IDOK));
    const REG_DPL_CX_CC cab = CupomLocal(701);
    EXPECT_EQ(cab.cStatus, 2);
    // The pointer was 0 when the coupon was stored. Marking therefore writes the customer as well
    // as the status, and takes customer 2 from the existing invoice and not customer 5 from the
    // edit.
    EXPECT_EQ(cab.lPonteiroCliente, 2);
    const auto pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].cliente, 2);
}

// The invoice made for customer 2 while the local mark failed; the
// synchronisation's upload then sends the coupon as the till holds it
// (status 0, no customer), and the operator retries with customer 2: the box
// says the invoice was made, and the central coupon is invoiced to customer 2
// (status 2) after the upload and after the retry.
TEST_F(IntegraFTTest, MarkFailedUploadThenRetryLeavesTheCentralCouponInvoiced) {
    PreparaNF();
    if (HasFatalFailure()) return;
    GravaCupom(801, kHoje, 0);
    {
        SharedFile retido = RetemCupons();
        ASSERT_TRUE(retido.valid());
        CVendaroIntegraFT nf(*m_app);
        nf.OnInitDialog(m_dialogo);
        Localiza(nf, 801);
        EscolheCliente(2);
        nf.OnOK();
        ASSERT_EQ(Pedidos().size(), 1u);
    }
    const auto central = [] {
        CBaseCentral base;
        // Both start at -1 so that a coupon absent from the table is not mistaken for one with
        // status 0; a query without rows leaves them as they are.
        long long status = -1, cliente = -1;
        EXPECT_TRUE(base.Abre());
        if (base.Aberta())
            base.Sessao() << "SELECT status, cliente FROM cupom WHERE coo = 801", soci::into(status), soci::into(cliente);
        return std::make_pair(status, cliente);
    };
    const REG_DPL_CONTROLE& c = m_app->GetControle();
    // Runs with the file released. The upload sends the till's status 0 and leaves the local
    // record at 0, so the central side has to keep its own status 2 and customer 2 when the coupon
    // arrives.
    ASSERT_TRUE(CVendaroDados().AtualizaMovimentosECF(kEmpresaDemo, c.iUsuario, c.lSessao, true));
    EXPECT_EQ(CupomLocal(801).cStatus, 0);
    EXPECT_EQ(central(), std::make_pair(2LL, 2LL));

    CTelaDialogoFalsa outra;
    CVendaroIntegraFT nf(*m_app);
    LocalizaDeNovo(nf, outra, 801);
    ASSERT_EQ(nf.Cupom().cStatus, 0);
    REG_DPL_CLIENTES segundo{};
    ASSERT_TRUE(CVendaroDados().LeCliente(kEmpresaDemo, 2, &segundo));
    outra.textos[ctlnf::Cliente] = segundo.cCodigo;
    nf.OnOK();
    EXPECT_EQ(m_caixas->last().text, "Nota Fiscal gerada com sucesso.");
    EXPECT_EQ(CupomLocal(801).cStatus, 2);
    EXPECT_EQ(central(), std::make_pair(2LL, 2LL));
    // The success box alone could also come from a second invoice; the single request shows that
    // the retry only completed the first one.
    EXPECT_EQ(Pedidos().size(), 1u);
}

// ---------------------------------------------------------------- the document's commands

using DocConsultasTest = ConsultasTeste;

TEST_F(DocConsultasTest, EachCommandRunsItsDialogAfterItsPrelude) {
    Prepara();
    if (HasFatalFailure()) return;
    CVendaroDoc doc(*m_app);
    doc.SetFormView(m_logica.get());
    std::vector<int> recursos;
    // Notes the resource number and answers IDCANCEL without initialising the dialog, so the test
    // covers which commands reach a dialog and in which order, not what the dialogs do.
    doc.SetExecutorDialogo([&](CVendaroDialogoLogica& d) {
        recursos.push_back(d.Recurso());
        return IDCANCEL;
    });
    doc.OnMenuCuponsFiscaisEmitidos();
    doc.OnMenuLogCOO();
    doc.OnMenuNotaPromissoria();
    doc.OnMenuSintegra();
    doc.OnMenuIntegracaoComercial();
    EXPECT_EQ(recursos, (std::vector<int>{122, 127, 120, 114, 111}));

    // Blocked: the marked commands answer 161 and show nothing.
    recursos.clear();
    // A blocked sale stops the promissory note and the commercial integration, but the COO log
    // still opens. `recursos` was emptied just before, so the final comparison sees the log alone.
    m_logica->Venda().bloqueado = true;
    doc.OnMenuNotaPromissoria();
    doc.OnMenuIntegracaoComercial();
    EXPECT_TRUE(recursos.empty());
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(161, "JQ"));
    doc.OnMenuLogCOO();
    EXPECT_EQ(recursos, (std::vector<int>{127}));
}
