// Every message number that the code can show has a text in the till's
// message file (data/Mensagens/ZTJQMens.txt).
//
// Gathered from the sources (tests and testing folders left out): literal
// numbers given to ZTMensagem, MostraMensagemErro, CZTException and
// GeraHResultErro; the record files' numbers (the ZTARQ_ constants and their
// 0x8004xxxx HRESULTs); and the busy messages of the folder marks over every
// kind 0-255.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "foundation/errors/ZTMensagem.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/ScriptedMessageBox.h"

namespace fs = std::filesystem;

namespace {

const char* const kPastas[] = {"platform", "foundation", "contracts", "suite", "devices", "printer", "pos", "servers"};

bool EhFonte(const fs::path& p) {
    const std::string nome = p.filename().string();
    const std::string ext = p.extension().string();
    if (ext != ".cpp" && ext != ".h") return false;
    if (nome.size() > 9 && nome.compare(nome.size() - 9, 9, "_test.cpp") == 0) return false;
    for (const auto& parte : p)
        if (parte == "testing") return false;
    return true;
}

std::string LeTudo(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// number -> first place it was seen
using Usos = std::map<long, std::string>;

void Junta(Usos& usos, long numero, const std::string& onde) { usos.emplace(numero, onde); }

Usos ColheNumeros(const fs::path& raiz) {
    static const std::regex kChamadas(
        R"(\b(ZTMensagem|MostraMensagemErro|CZTException|GeraHResultErro)\s*\(\s*([0-9]+)\s*[,)])");
    static const std::regex kConstantes(R"(\bZTARQ_[A-Z_]+\s*=\s*([0-9]+))");
    static const std::regex kHResults(R"(0x8004([0-9A-Fa-f]{4})u?\b)");
    Usos usos;
    for (const char* pasta : kPastas) {
        if (!fs::exists(raiz / pasta)) continue;
        for (const auto& e : fs::recursive_directory_iterator(raiz / pasta)) {
            if (!e.is_regular_file() || !EhFonte(e.path())) continue;
            const std::string texto = LeTudo(e.path());
            const std::string onde = fs::relative(e.path(), raiz).string();
            for (std::sregex_iterator it(texto.begin(), texto.end(), kChamadas), fim; it != fim; ++it)
                Junta(usos, std::stol((*it)[2]), onde);
            // The record files' own numbers.
            if (onde.rfind("foundation/files/", 0) != 0) continue;
            for (std::sregex_iterator it(texto.begin(), texto.end(), kConstantes), fim; it != fim; ++it)
                Junta(usos, std::stol((*it)[1]), onde);
            for (std::sregex_iterator it(texto.begin(), texto.end(), kHResults), fim; it != fim; ++it)
                if (const long n = std::stol((*it)[1], nullptr, 16); n != 0) Junta(usos, n, onde);
        }
    }
    for (unsigned tipo = 0; tipo < 256; ++tipo)
        Junta(usos, PegaMensagemMarcaOcupada(tipo), "PegaMensagemMarcaOcupada(" + std::to_string(tipo) + ")");
    return usos;
}

class MensagensUsadas : public ZtRootTest {
protected:
    void SetUp() override {
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Mensagens",
                                      ZtSourceDir() + "data/Mensagens/"),
                  ERROR_SUCCESS);
    }
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
};

TEST_F(MensagensUsadas, ColetaAchaOsUsosConhecidos) {
    const Usos usos = ColheNumeros(ZtSourceDir());
    for (long numero : {16012L, 16230L, 17396L, 16225L, 32131L})
        EXPECT_EQ(usos.count(numero), 1u) << numero;
}

TEST_F(MensagensUsadas, TodoNumeroUsadoTemTexto) {
    const Usos usos = ColheNumeros(ZtSourceDir());
    ASSERT_FALSE(usos.empty());
    std::string faltando;
    for (const auto& [numero, onde] : usos)
        if (CarregaMensagem(static_cast<int32_t>(numero), "JQ").empty())
            faltando += "\n  " + std::to_string(numero) + " (" + onde + ")";
    EXPECT_EQ(m_caixas->count(), 0u) << "the message file could not be opened";
    EXPECT_TRUE(faltando.empty()) << "numbers without a text in data/Mensagens/ZTJQMens.txt:" << faltando;
}

}  // namespace
