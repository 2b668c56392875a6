// The installation the scripted day's tests copy instead of making it again:
// each copy is the test's own, every path the installation wrote names the
// test's root and none the folder it was copied from, and what one test
// writes into its copy is not in the next one's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/registry/Diretorios.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/DiaRoteiro.h"

namespace fs = std::filesystem;

namespace {

// A test's root prepared for the day: the till's folder and the demo
// company's, as the settings store names them, are below it, and no file
// names another folder of the temporary folder.
void ConfereRaizCopiada() {
    CDiaRoteiro dia(SOpcoesDia{});
    ASSERT_TRUE(dia.PreparaMaquina());
    const std::string raiz = ZtPath("");
    EXPECT_EQ(PegaDiretorioInstalacao(kModuloCaixa, "").rfind(raiz, 0), 0u) << raiz;
    const std::string jq =
        LeStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Empresas\\DEMO", "JQ", "");
    EXPECT_EQ(jq.rfind(raiz + "dados/DEMO/", 0), 0u) << jq;
    const std::string temporaria = fs::temp_directory_path().string() + "/zt-";
    const std::string proprio = raiz.substr(0, raiz.size() - 1);
    // Every mention of the temporary folder is this root's.
    for (const auto& e : fs::recursive_directory_iterator(raiz)) {
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        for (size_t p = bytes.find(temporaria); p != std::string::npos; p = bytes.find(temporaria, p + 1))
            EXPECT_EQ(bytes.compare(p, proprio.size(), proprio), 0) << e.path() << ": " << bytes.substr(p, 40);
    }
}

}  // namespace

TEST(InstalacaoModelo, EachPreparedRootIsItsOwnAndNamesNoOtherFolder) {
    {
        ZtTempRoot primeira;
        ConfereRaizCopiada();
        // What the first test leaves in its copy.
        std::ofstream(ZtPath("dados/DEMO/deixado-pelo-primeiro")) << "x";
    }
    ZtTempRoot segunda;
    ConfereRaizCopiada();
    EXPECT_FALSE(fs::exists(ZtPath("dados/DEMO/deixado-pelo-primeiro")));
}
