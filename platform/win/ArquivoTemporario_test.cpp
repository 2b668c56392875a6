#include "platform/win/ArquivoTemporario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/testing/ZtTestRoot.h"

namespace {

namespace fs = std::filesystem;

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::set<std::string> Nomes(const std::string& pasta) {
    std::set<std::string> s;
    for (const auto& e : fs::directory_iterator(pasta)) s.insert(e.path().filename().string());
    return s;
}

}  // namespace

TEST(ArquivoTemporario, ReplacesTheFileWholeWithTheModeAskedFor) {
    ZtTempRoot root;
    const std::string arquivo = root.path() + "a.dat";
    std::ofstream(arquivo) << "velho";
    int erro = -1;
    ASSERT_TRUE(GravaPorTemporario(arquivo, "novo", 0600, &erro));
    EXPECT_EQ(erro, 0);
    EXPECT_EQ(Le(arquivo), "novo");
    struct stat st {};
    ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Nomes(root.path()), std::set<std::string>{"a.dat"});
}

// Links planted under names a temporary could take (a fixed one, and every
// name tried after the file's) are never written through.
TEST(ArquivoTemporario, PlantedLinksAreNotFollowed) {
    ZtTempRoot root;
    const std::string arquivo = root.path() + "a.dat", vitima = root.path() + "vitima";
    std::ofstream(vitima) << "intocada";
    fs::create_symlink(vitima, arquivo + ".tmp");
    {
        CArquivoTemporario fixo(arquivo, 0644, arquivo + ".tmp");
        ASSERT_TRUE(fixo.Aberto());
        EXPECT_FALSE(fs::is_symlink(arquivo + ".tmp"));   // the link went, not its target
        ASSERT_TRUE(fixo.Escreve("fixo") && fixo.Conclui());
    }
    EXPECT_EQ(Le(arquivo), "fixo");
    // A hard link under the fixed name is replaced too, not written through.
    ASSERT_EQ(::link(vitima.c_str(), (arquivo + ".tmp").c_str()), 0);
    ASSERT_TRUE(CArquivoTemporario(arquivo, 0644, arquivo + ".tmp").Aberto());
    EXPECT_EQ(Le(vitima), "intocada");
    EXPECT_FALSE(fs::exists(arquivo + ".tmp"));
    // An unpredictable name: two at once never share one.
    CArquivoTemporario a(arquivo), b(arquivo);
    ASSERT_TRUE(a.Aberto() && b.Aberto());
    EXPECT_NE(a.Temporario(), b.Temporario());
    EXPECT_EQ(fs::path(a.Temporario()).parent_path(), fs::path(arquivo).parent_path());
    EXPECT_EQ(Le(vitima), "intocada");
}

TEST(ArquivoTemporario, NotConcludedLeavesTheOldFileAndNoTemporary) {
    ZtTempRoot root;
    const std::string arquivo = root.path() + "a.dat";
    std::ofstream(arquivo) << "velho";
    {
        CArquivoTemporario t(arquivo);
        ASSERT_TRUE(t.Escreve("meio"));
        ASSERT_TRUE(t.Fecha());
    }
    EXPECT_EQ(Le(arquivo), "velho");
    EXPECT_EQ(Nomes(root.path()), std::set<std::string>{"a.dat"});
    // A folder that is not there: nothing is created, the reason is kept.
    int erro = 0;
    EXPECT_FALSE(GravaPorTemporario(root.path() + "nao/existe.dat", "x", 0644, &erro));
    EXPECT_EQ(erro, ENOENT);
}
