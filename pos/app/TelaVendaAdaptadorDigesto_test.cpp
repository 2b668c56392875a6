// The digest the payment prints on the coupon: the document's list digest,
// not the program's own.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/registry/ZTRegistry.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/testing/ZtTestRoot.h"
#include "pos/app/TelaVendaAdaptador.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroArquivoPAF.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/testing/TelaVendaFalsa.h"

namespace {

class DigestoAdaptadorTeste : public ZtRootTest {
protected:
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        const ResultadoInstalacao r = InstalaTovra(ZtSourceDir() + "data");
        ASSERT_TRUE(r.ok) << r.erro;
        m_pasta = r.pastaInstalacao;
        std::ofstream lista(r.pastaInstalacao + kListaArquivosPAF, std::ios::trunc);
        for (const char* nome : {"Vendaro", "libnuvrel.so"}) {
            lista << nome << "\n";
            std::ofstream(r.pastaInstalacao + nome, std::ios::trunc) << "conteudo de " << nome;
        }
        REG_DPL_CONTROLE& c = m_app.GetControle();
        std::strcpy(c.cCodigoEmpresa, "LOJA1");
        std::strcpy(c.cUF, "SP");
        c.iPonteiroECF = 1;
        m_vizinhos.md5 = "digesto-do-programa";
    }
    void TearDown() override { AfxSetRegistryKey(nullptr); }

    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    std::string m_pasta;
    CZTAppInfo m_app;
    CTelaFormularioFalsa m_tela;
    CImpressoraTelaFalsa m_impressora;
    CVizinhosFalsos m_vizinhos;
    CVendaroFormViewLogica m_logica{m_tela, m_vizinhos, m_impressora, m_app};
    CTelaVendaAdaptador m_adaptador{m_logica};
};

TEST_F(DigestoAdaptadorTeste, TheCouponGetsTheDocumentsListDigest) {
    // No document: no digest (never the program's own).
    EXPECT_EQ(m_adaptador.GetMD5ListaProgramas(), "");
    // The document of an open company builds the list when it is made.
    CVendaroDoc doc(m_app);
    m_logica.SetDocumento(&doc);
    const std::string primeiro = doc.DigestoLista();
    ASSERT_FALSE(primeiro.empty());
    EXPECT_EQ(m_adaptador.GetMD5ListaProgramas(), primeiro);
    EXPECT_NE(m_adaptador.GetMD5ListaProgramas(), m_vizinhos.md5);
    // A listed file changed and the list built again: the coupon follows.
    std::ofstream(m_pasta + "Vendaro", std::ios::trunc) << "outra versao";
    ASSERT_TRUE(doc.GeraArquivoPAF());
    EXPECT_NE(doc.DigestoLista(), primeiro);
    EXPECT_EQ(m_adaptador.GetMD5ListaProgramas(), doc.DigestoLista());
}

}  // namespace
