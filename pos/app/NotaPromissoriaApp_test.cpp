// The promissory note reprint of the menu, end to end: the dialog's OK goes
// through the sales screen's neighbours to the payment, which prints the
// notes on the simulated Bematech printer and logs each in the COO log.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/app/VendaroVizinhosApp.h"
#include "pos/app/testing/LojaBematechTeste.h"
#include "pos/front/VendaroConsultas.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/testing/TelaDialogoFalsa.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/payment/testing/DadosPromissoria.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"

namespace {

// The control record, the ECF records and the coupon's header all carry this number, so the sale
// belongs to the till's current printer.
constexpr WORD kECF = 2;

// Counts overlapping matches too, as the search resumes one character after the last hit: "aa" is
// found twice in "aaa". `parte` must not be empty, since an empty string matches at every
// position.
size_t Ocorrencias(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

class NotaPromissoriaMenuTest : public LojaBematechTeste {
protected:
    void SetUp() override {
        LojaBematechTeste::SetUp();
        // A fatal assertion in the base's SetUp leaves that function alone, so without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;

        REG_DPL_CONTROLE& c = m_app->GetControle();
        std::strcpy(c.cCodigoEmpresa, kEmpresa);
        c.iPonteiroECF = kECF;
        EscreveArquivo(Caminho(ARQ_DPL_FORMAPGTO), FormasPromissoria());
        EscreveArquivo(Caminho(ARQ_DPL_CLIENTES), std::vector<REG_DPL_CLIENTES>{ClientePromissoria()});
        REG_DPL_ECF ecf{};
        ecf.lPonteiroECF = kECF;
        EscreveArquivo(Caminho(ARQ_DPL_ECF), std::vector<REG_DPL_ECF>{ecf, ecf});

        // COO 123 of today with two instalments of the note form (record 1).
        REG_DPL_CX_CC cab{};
        // Must agree with the number typed into the dialog below and with the "000123" the first
        // test looks for on the tape.
        cab.lNumeroCupom = 123;
        cab.iPonteiroECF = kECF;
        cab.lPonteiroCliente = 7;
        cab.iDataEmissao = MontaDMA(14, 6, 2026);
        std::vector<REG_DPL_CX_CP> parcelas;
        for (uint16_t i = 0; i < 2; ++i) {
            REG_DPL_CX_CP p{};
            p.vValorParcela = 1234500;
            p.iPonteiroFormaPgto = 1;
            // The months come from the index: 14 July for the first instalment, 14 August for the
            // second.
            p.iDataVencimento = MontaDMA(14, static_cast<uint16_t>(7 + i), 2026);
            parcelas.push_back(p);
        }
        std::vector<REG_DPL_CX_CI> itens;
        std::vector<REG_DPL_CX_CP_CHQ> cheques;
        // The coupon is stored without items or cheques. If this fails, the test body does not
        // run, but TearDown still does; its resets accept pointers not yet filled.
        ASSERT_TRUE(CVendaroDados().GravaCupomFiscal(kEmpresa, cab, &itens, &parcelas, &cheques, ""));

        // The neighbours come first because the sales logic is constructed on them; Liga then
        // gives them the logic, closing the circle.
        m_vizinhos = std::make_unique<CVendaroVizinhosApp>(*m_app);
        m_logica = std::make_unique<CVendaroFormViewLogica>(m_tela, *m_vizinhos, m_impressora, *m_app);
        m_vizinhos->Liga(*m_logica, nullptr);
        m_vizinhos->Adaptador()->SetDialogos({});
        m_doc = std::make_unique<CVendaroDoc>(*m_app);
        m_doc->SetFormView(m_logica.get());
        m_dialogo.SetDocumento(m_doc.get());
        m_dialogo.OnInitDialog(m_janela);
        // The text goes in before the handler, which is called by hand as the test stands in for
        // the window's events.
        m_janela.textos[ctlcnf::Numero] = "123";
        m_dialogo.OnAlteraNumero();
    }
    // Takes the objects down in reverse order of construction, before the base's TearDown, since
    // they were built on m_app.
    void TearDown() override {
        m_doc.reset();
        m_logica.reset();
        m_vizinhos.reset();
        LojaBematechTeste::TearDown();
    }

    std::vector<REG_DPL_LOGCOO> Logs() {
        std::vector<REG_DPL_LOGCOO> logs;
        CVendaroDados().ListaLogCOO(kEmpresa, &logs);
        return logs;
    }

    CTelaFormularioFalsa m_tela;
    CImpressoraTela m_impressora;
    std::unique_ptr<CVendaroVizinhosApp> m_vizinhos;
    std::unique_ptr<CVendaroFormViewLogica> m_logica;
    std::unique_ptr<CVendaroDoc> m_doc;
    CVendaroCNFVinculado m_dialogo;
    CTelaDialogoFalsa m_janela;
};

}  // namespace

TEST_F(NotaPromissoriaMenuTest, TwoNotesAnsweredYesPrintTwoReportsEachLogged) {
    // Both answers are queued before OnOK, one for each note, because the questions come up while
    // that call runs.
    m_caixas->QueueAnswer(IDYES);
    m_caixas->QueueAnswer(IDYES);
    // Marks the end of the tape so that the counts below leave out whatever was printed earlier.
    const size_t antes = Fita().size();
    const size_t logsAntes = Logs().size();
    m_dialogo.OnOK();
    EXPECT_EQ(m_janela.fechado, IDOK);
    const std::string impresso = Fita().substr(antes);
    SCOPED_TRACE(impresso);
    EXPECT_EQ(Ocorrencias(impresso, "PROMISS"), 2u);
    EXPECT_EQ(Ocorrencias(impresso, "COO do Cupom Fiscal:          000123"), 2u);
    const auto logs = Logs();
    // Fatal on purpose: with fewer entries the indexes below would fall outside the list.
    ASSERT_EQ(logs.size(), logsAntes + 2);
    EXPECT_EQ(logs[logs.size() - 2].cTipoOperacao, 20);
    EXPECT_EQ(logs[logs.size() - 1].cTipoOperacao, 20);
}

TEST_F(NotaPromissoriaMenuTest, CancelLeavesThePrinterUntouched) {
    const std::string fita = Fita();
    // The printer's state file is compared as well as the tape, to catch a command that changes
    // the printer without printing.
    const std::string estado = LeArquivoTeste(m_root.path() + "ecfsim/bematech-COM2/state");
    m_dialogo.OnCancel();
    EXPECT_EQ(m_janela.fechado, IDCANCEL);
    EXPECT_EQ(Fita(), fita);
    EXPECT_EQ(LeArquivoTeste(m_root.path() + "ecfsim/bematech-COM2/state"), estado);
    // Also shows that storing the coupon in SetUp logs nothing by itself.
    EXPECT_TRUE(Logs().empty());
}
