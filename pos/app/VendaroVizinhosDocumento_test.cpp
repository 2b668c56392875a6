// The neighbours' document side in the program: the utility library the
// document loaded is prepared for the company whenever the sales screen is
// enabled, the closing traces through Quelmo, and the digest the screen's
// start checks is the document's installed-files list digest.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/dates/ZTClockOverride.h"
#include "platform/win/Library.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/VendaroVizinhosApp.h"
#include "pos/app/testing/LojaBematechTeste.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"

namespace {

class VizinhosDocumentoTeste : public LojaBematechTeste {
protected:
    void SetUp() override {
        LojaBematechTeste::SetUp();
        if (HasFatalFailure()) return;
        REG_DPL_CONTROLE& c = m_app->GetControle();
        std::strcpy(c.cCodigoEmpresa, kEmpresa);
        c.iUsuario = 3;
        c.lSessao = 9;
        m_vizinhos = std::make_unique<CVendaroVizinhosApp>(*m_app);
        m_logica = std::make_unique<CVendaroFormViewLogica>(m_tela, *m_vizinhos, m_impressora, *m_app);
        m_vizinhos->Liga(*m_logica, nullptr);
        m_vizinhos->Adaptador()->SetDialogos({});
    }
    void TearDown() override {
        m_logica.reset();
        m_vizinhos.reset();
        m_doc.reset();
        LojaBematechTeste::TearDown();
    }
    void CriaDocumento() {
        m_doc = std::make_unique<CVendaroDoc>(*m_app);
        m_doc->SetFormView(m_logica.get());
        m_logica->SetDocumento(m_doc.get());
    }
    CTelaFormularioFalsa m_tela;
    CImpressoraTela m_impressora;
    std::unique_ptr<CVendaroDoc> m_doc;
    std::unique_ptr<CVendaroVizinhosApp> m_vizinhos;
    std::unique_ptr<CVendaroFormViewLogica> m_logica;
};

}  // namespace

TEST_F(VizinhosDocumentoTeste, EnablingTheScreenPreparesTheDocumentsLibraryForTheCompany) {
    CriaDocumento();
    ASSERT_NE(m_doc->Nuvrel(), nullptr);
    EXPECT_TRUE(m_vizinhos->TemNuvrel());
    // The library keeps its session between loads in one process: start from none.
    const auto inicializa = reinterpret_cast<PFN_JQL_Inicializa>(GetProcAddress(m_doc->Nuvrel(), "_JQL_Inicializa"));
    ASSERT_NE(inicializa, nullptr);
    inicializa("", 0, 0);

    m_logica->HabilitaControles(true);

    // The identification report names the company the library was prepared for.
    const auto identificacao =
        reinterpret_cast<PFN_JQL_Relatorio>(GetProcAddress(m_doc->Nuvrel(), "_JQL_IdentificacaoPAFECF"));
    ASSERT_NE(identificacao, nullptr);
    const size_t antes = Fita().size();
    EXPECT_TRUE(identificacao());
    EXPECT_NE(Fita().substr(antes).find("Empresa: LOJA1"), std::string::npos) << Fita().substr(antes);
}

TEST_F(VizinhosDocumentoTeste, WithoutADocumentThereIsNoLibraryAndNoDigest) {
    EXPECT_FALSE(m_vizinhos->TemNuvrel());
    m_vizinhos->InicializaNuvrel(kEmpresa, 1, 1);   // nothing to prepare: no effect, no crash
    EXPECT_EQ(m_vizinhos->GetMD5ListaProgramas(), "");
}

TEST_F(VizinhosDocumentoTeste, TheDigestIsTheDocumentsListDigest) {
    CriaDocumento();
    EXPECT_EQ(m_vizinhos->GetMD5ListaProgramas(), m_doc->DigestoLista());
    EXPECT_EQ(m_vizinhos->GetMD5ListaProgramas(), "");   // no list was made for this company
}

TEST_F(VizinhosDocumentoTeste, ClosingWithTheScalePortOpenTracesTheLibraryThroughQuelmo) {
    const std::string rastro = ZtPath("log/trace.log");
    m_logica->VendaBalanca().portaBalancaAberta = true;
    m_logica->OnClose();
    EXPECT_NE(LeArquivoTeste(rastro).find("hNUVREL: Nula\n"), std::string::npos);
    CriaDocumento();
    m_logica->VendaBalanca().portaBalancaAberta = true;
    m_logica->OnClose();
    EXPECT_NE(LeArquivoTeste(rastro).find("hNUVREL: Instanciada\n"), std::string::npos);
    EXPECT_FALSE(m_logica->VendaBalanca().portaBalancaAberta);
}
