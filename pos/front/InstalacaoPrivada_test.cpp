// An installation is its user's alone: another local account can neither
// read it nor plant one for it, whatever the umask of the one who installs.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/testing/ComRemotoTeste.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

// A command run as another local account (nobody, or an account with no
// entry in the password database), with HOME and ZT_ROOT as given.
std::vector<std::string> ComoOutro(const std::string& uid, const std::vector<std::string>& comando) {
    std::vector<std::string> tudo{"/usr/bin/setpriv", "--reuid=" + uid, "--regid=" + uid, "--clear-groups", "--"};
    tudo.insert(tudo.end(), comando.begin(), comando.end());
    return tudo;
}

std::string PodeTrocarDeConta() {
    if (geteuid() != 0) return "needs root to act as a second local account (setpriv)";
    if (access("/usr/bin/setpriv", X_OK) != 0) return "setpriv is not installed";
    return {};
}

class InstalacaoPrivada : public ZtRootTest {
protected:
    void SetUp() override {
        ZtRootTest::SetUp();
        // The folder that holds the installation is open to all, as a home is
        // to be traversed.
        ASSERT_EQ(chmod(m_root.path().c_str(), 0755), 0);
    }
    // A program of the installation run with umask 022, the usual default.
    int Roda(const std::vector<std::string>& comando, const std::string& raiz, std::string* saida) const {
        std::vector<std::string> tudo{"/bin/sh", "-c", "umask 022 && exec \"$@\"", "sh"};
        tudo.insert(tudo.end(), comando.begin(), comando.end());
        return RodaComSaida(tudo, raiz, saida);
    }
};

TEST_F(InstalacaoPrivada, PastasEArquivosSoDoDono) {
    const std::string raiz = m_root.path() + "loja/";
    std::string saida;
    ASSERT_EQ(Roda({ZtBinDir() + "zt-instala"}, raiz, &saida), 0) << saida;
    ASSERT_EQ(Roda({ZtBinDir() + "zt-centraldb-demo", ZtSourceDir() + "data/demo/usuarios.txt"}, raiz, &saida), 0)
        << saida;
    ASSERT_EQ(Roda({ZtSourceDir() + "scripts/registra-tabrin", ZtBinDir()}, raiz, &saida), 0) << saida;
    ASSERT_EQ(Roda({ZtBinDir() + "zt-instala", "--autoridade"}, raiz, &saida), 0) << saida;
    // The demo's TEF manager and scale as ./run.sh starts and stops them; the
    // TEF folder and its log left open by an earlier start are closed too.
    ASSERT_TRUE(std::filesystem::create_directories(raiz + "tefsim"));
    ASSERT_EQ(chmod((raiz + "tefsim").c_str(), 0755), 0);
    {
        std::ofstream(raiz + "tefsim/log") << "antes\n";
    }
    ASSERT_EQ(chmod((raiz + "tefsim/log").c_str(), 0644), 0);
    const std::string construcao = "ZT_BUILD_DIR=" + std::filesystem::path(ZtBinDir()).parent_path().parent_path().string();
    for (const char* script : {"scripts/tefsim-demo", "scripts/balanca-demo"})
        for (const char* acao : {"start", "stop"})
            ASSERT_EQ(Roda({"/usr/bin/env", construcao, ZtSourceDir() + script, acao}, raiz, &saida), 0)
                << script << " " << acao << ": " << saida;
    for (const char* arquivo : {"tefsim/log", "balanca/log"})
        EXPECT_TRUE(std::filesystem::exists(raiz + arquivo)) << arquivo;

    struct stat st {};
    ASSERT_EQ(stat(raiz.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    size_t vistos = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(raiz)) {
        ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
        EXPECT_EQ(st.st_mode & 077, 0u) << e.path() << " " << std::oct << (st.st_mode & 0777);
        ++vistos;
    }
    EXPECT_GT(vistos, 10u);
    for (const char* arquivo : {"centraldb/central.db", "registry.db"})
        EXPECT_TRUE(std::filesystem::exists(raiz + arquivo)) << arquivo;

    if (const std::string motivo = PodeTrocarDeConta(); !motivo.empty()) GTEST_SKIP() << motivo;
    for (const char* arquivo : {"centraldb/central.db", "registry.db"})
        EXPECT_NE(RodaComSaida(ComoOutro("nobody", {"/bin/cat", raiz + arquivo}), raiz, &saida), 0) << saida;
}

// A root made before with room for others is tightened at the next start.
TEST_F(InstalacaoPrivada, RaizExistenteFechada) {
    const std::string raiz = m_root.path() + "antiga/";
    ASSERT_EQ(mkdir(raiz.c_str(), 0755), 0);
    ASSERT_EQ(chmod(raiz.c_str(), 0755), 0);
    std::string saida;
    ASSERT_EQ(Roda({ZtBinDir() + "zt-instala", "--autoridade"}, raiz, &saida), 0) << saida;
    struct stat st {};
    ASSERT_EQ(stat(raiz.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Without HOME and ZT_ROOT the installation is not looked for in a shared
// folder another user could have made first: an account with no home in the
// password database is refused.
TEST_F(InstalacaoPrivada, SemHomeNemZtRootNaoUsaPastaComum) {
    if (const std::string motivo = PodeTrocarDeConta(); !motivo.empty()) GTEST_SKIP() << motivo;
    const std::string semConta = "54321";
    ASSERT_EQ(getpwuid(54321), nullptr) << "uid 54321 has an account here";
    const std::string comum = "/tmp/.local/share/zt-rezoruvi";
    const bool existia = std::filesystem::exists(comum);
    std::string saida;
    if (RodaComSaida(ComoOutro(semConta, {"/usr/bin/test", "-x", ZtBinDir() + "zt-instala"}), m_root.path(), &saida) != 0)
        GTEST_SKIP() << "another account cannot run the build's programs from " << ZtBinDir();
    const int codigo = RodaComSaida(
        ComoOutro(semConta, {"/usr/bin/env", "-u", "HOME", "-u", "ZT_ROOT", ZtBinDir() + "zt-instala", "--autoridade"}),
        m_root.path(), &saida);
    struct stat st {};
    const bool criada = !existia && stat(comum.c_str(), &st) == 0;
    if (criada && st.st_uid == 54321) std::filesystem::remove_all("/tmp/.local");
    EXPECT_FALSE(criada);
    EXPECT_NE(codigo, 0) << saida;
    EXPECT_NE(saida.find("no home folder"), std::string::npos) << saida;
}

}  // namespace
