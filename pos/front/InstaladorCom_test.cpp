// zt-instala's certificate steps: what each writes, with which modes, and
// that the authority is made once.
#include "pos/front/InstaladorCom.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "contracts/servers/IZTJQ_Caixa.h"
#include "contracts/servers/IZTJQ_Mestre.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComRemoto.h"
#include "platform/com/ComTls.h"
#include "platform/com/testing/ComRemotoTeste.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

// The mask drops the file type bits, so a regular file's 0100600 compares as 0600. A path that
// cannot be read gives 0, which fails the mode checks below.
unsigned Modo(const std::string& caminho) {
    struct stat st {};
    return stat(caminho.c_str(), &st) == 0 ? (st.st_mode & 0777u) : 0u;
}

// Reads from whichever root is current, so after the switch to the client's root it no longer sees
// the server's values.
std::string ValorCom(const char* nome) { return LeStringRegistry(HKEY_LOCAL_MACHINE, kZtComChaveRemota, nome, ""); }

class InstaladorCom : public ZtRootTest {};

}  // namespace

TEST_F(InstaladorCom, PassosDoServidorEDoCliente) {
    const std::string pki = m_root.path() + "pki/";
    ResultadoInstalacao r = InstalaAutoridadeCom();
    ASSERT_TRUE(r.ok) << r.erro;
    EXPECT_EQ(Modo(pki + "autoridade.key"), 0600u);
    EXPECT_EQ(Modo(pki), 0700u);
    const std::string autoridade = LeArquivoTeste(pki + "autoridade.pem");
    // Once: a second run keeps the authority every certificate hangs on.
    r = InstalaAutoridadeCom();
    ASSERT_TRUE(r.ok) << r.erro;
    ASSERT_EQ(r.feito.size(), 1u);
    EXPECT_NE(r.feito[0].find("já existente"), std::string::npos);
    EXPECT_EQ(LeArquivoTeste(pki + "autoridade.pem"), autoridade);

    r = InstalaCertificadoServicoCom({"127.0.0.2", "retaguarda.loja"});
    ASSERT_TRUE(r.ok) << r.erro;
    EXPECT_EQ(ValorCom("Endereco"), "127.0.0.2");
    EXPECT_EQ(ValorCom("CertificadoServico"), pki + "servico.pem");
    EXPECT_EQ(ValorCom("Revogados"), pki + "revogados.pem");
    EXPECT_EQ(Modo(pki + "servico.pem"), 0600u);
    // Loads the bundle in the service's role (true) with its revocation list, whereas
    // InstalaServidorRemotoCom checks a client's bundle with false and no list.
    EXPECT_NE(ZtComContextoTls(true, pki + "servico.pem", pki + "revogados.pem", nullptr), nullptr);

    r = InstalaCertificadoClienteCom("caixa1");
    ASSERT_TRUE(r.ok) << r.erro;
    const std::string pacote = pki + "clientes/caixa1.pem";
    EXPECT_EQ(Modo(pacote), 0600u);
    // A name that could leave the folder or confuse a log is refused.
    EXPECT_FALSE(InstalaCertificadoClienteCom("../caixa2").ok);
    EXPECT_FALSE(InstalaCertificadoServicoCom({}).ok);

    r = RevogaCertificadoClienteCom("caixa1");
    ASSERT_TRUE(r.ok) << r.erro;
    EXPECT_NE(LeArquivoTeste(pki + "revogados.pem").find("BEGIN X509 CRL"), std::string::npos);
    // Revoking a name that never had a certificate must fail, not report a revocation that did not
    // happen.
    EXPECT_FALSE(RevogaCertificadoClienteCom("nunca-emitido").ok);

    // The client computer: its own installation.
    CRaizExtra cliente;
    // From here on, paths and registry reads belong to the client's root. pacote still points into
    // the server's root and plays the part of the file carried over. Declared after cliente, the
    // switch is undone before that root is destroyed.
    CNaRaiz naCliente(cliente.path());
    EXPECT_FALSE(InstalaServidorRemotoCom("127.0.0.2", cliente.path() + "nao-existe.pem").ok);
    r = InstalaServidorRemotoCom("127.0.0.2", pacote);
    ASSERT_TRUE(r.ok) << r.erro;
    // The setting must name the client's own copy, not the path the bundle was given by, which may
    // be a removable or temporary place.
    EXPECT_EQ(ValorCom("Certificado"), cliente.path() + "pki/cliente.pem");
    EXPECT_EQ(Modo(cliente.path() + "pki/cliente.pem"), 0600u);
    EXPECT_EQ(ZtComServidorRemoto(CLSID_ZTJQ_Mestre), "127.0.0.2");
    EXPECT_EQ(ZtComServidorRemoto(CLSID_ZTJQ_Caixa), "127.0.0.2");
    // Reports are written on the back office, not here.
    EXPECT_EQ(r.feito.back(), "Relatórios dos servidores: na pasta de relatórios da retaguarda 127.0.0.2");
}

// The settings a back office's user sets: each a zt-instala step, checked.
TEST_F(InstaladorCom, PortaEPastaDosRelatorios) {
    // 0 and 65536 lie just outside the range; "-1" and "porta" fail the leading digit test; "47
    // 90" has text after the number; the last is empty.
    for (const char* errada : {"0", "65536", "-1", "porta", "47 90", ""}) EXPECT_FALSE(InstalaPortaCom(errada).ok) << errada;
    // Getting the default 0 back shows that none of the refused texts reached the registry.
    EXPECT_EQ(LeDWordRegistry(HKEY_LOCAL_MACHINE, kZtComChaveRemota, "Porta", 0), 0u);
    ResultadoInstalacao r = InstalaPortaCom("4791");
    ASSERT_TRUE(r.ok) << r.erro;
    EXPECT_EQ(LeDWordRegistry(HKEY_LOCAL_MACHINE, kZtComChaveRemota, "Porta", 0), 4791u);

    // Checked before any folder is set, so this is the fallback under the installation's root.
    EXPECT_EQ(PastaRelatoriosServidores(), m_root.path() + "relatorios/");
    EXPECT_FALSE(InstalaPastaRelatorios("relatorios").ok);
    // Given without a final slash on purpose: the stored value and the one read back must both
    // have gained it.
    const std::string pasta = m_root.path() + "srv/relatorios";
    r = InstalaPastaRelatorios(pasta);
    ASSERT_TRUE(r.ok) << r.erro;
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Relatorios", "Pasta", ""), pasta + "/");
    EXPECT_EQ(PastaRelatoriosServidores(), pasta + "/");
    EXPECT_EQ(Modo(pasta), 0700u);
}
