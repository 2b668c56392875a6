// Every message number that the code can show has a text in the till's
// message file (data/Mensagens/ZTJQMens.txt).
//
// Gathered from the sources (tests and testing folders left out): literal
// numbers given to ZTMensagem, MostraMensagemErro, CZTException and
// GeraHResultErro; the record files' numbers (the ZTARQ_ constants and their
// 0x8004xxxx HRESULTs); and the busy messages of the folder marks over every
// kind 0-255. The named messages of suite/wobrel/Mensagens.h are checked name
// by name, and ZTMensagem is called by name, not by bare number.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "platform/testing/ScriptedMessageBox.h"
#include "suite/wobrel/Mensagens.h"

namespace fs = std::filesystem;

namespace {

// Top folders to scan, relative to the source root. Sources in a folder that isn't listed here are
// not searched, so a new top folder must be added.
const char* const kPastas[] = {"platform", "foundation", "contracts", "suite", "devices", "printer", "pos", "servers"};

// Takes .cpp and .h files, except those whose name ends in the nine characters "_test.cpp" and
// those with a path part that is exactly "testing".
bool EhFonte(const fs::path& p) {
    const std::string nome = p.filename().string();
    const std::string ext = p.extension().string();
    if (ext != ".cpp" && ext != ".h") return false;
    if (nome.size() > 9 && nome.compare(nome.size() - 9, 9, "_test.cpp") == 0) return false;
    for (const auto& parte : p)
        if (parte == "testing") return false;
    return true;
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// text, which simply yields no matches.
std::string LeTudo(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// number -> first place it was seen
using Usos = std::map<long, std::string>;

// emplace leaves an existing entry alone, so a number used in several places is reported with the
// first one found.
void Junta(Usos& usos, long numero, const std::string& onde) { usos.emplace(numero, onde); }

// Calls `visita(onde, texto)` for every product source under `raiz`, `onde`
// relative to it.
template <typename Visita>
void ParaCadaFonte(const fs::path& raiz, Visita visita) {
    for (const char* pasta : kPastas) {
        // A listed folder that doesn't exist is skipped, since the directory iterator would throw
        // on it.
        if (!fs::exists(raiz / pasta)) continue;
        for (const auto& e : fs::recursive_directory_iterator(raiz / pasta))
            if (e.is_regular_file() && EhFonte(e.path()))
                visita(fs::relative(e.path(), raiz).string(), LeTudo(e.path()));
    }
}

// Searches the raw text, so a number inside a comment counts as well. Calls are looked for in the
// whole product, constants and HRESULTs only under foundation/files/.
Usos ColheNumeros(const fs::path& raiz) {
    // The number must be the whole first argument, followed by a comma or the closing parenthesis:
    // "CZTException(16012)" gives 16012, while an expression such as "16012 + n" gives nothing.
    static const std::regex kChamadas(
        R"(\b(ZTMensagem|MostraMensagemErro|CZTException|GeraHResultErro)\s*\(\s*([0-9]+)\s*[,)])");
    static const std::regex kConstantes(R"(\bZTARQ_[A-Z_]+\s*=\s*([0-9]+))");
    // Takes the low 16 bits as the message number: 0x80043E8C gives 0x3E8C, which is 16012. A low
    // part of 0 is passed over below, as it names no message.
    static const std::regex kHResults(R"(0x8004([0-9A-Fa-f]{4})u?\b)");
    Usos usos;
    ParaCadaFonte(raiz, [&usos](const std::string& onde, const std::string& texto) {
        for (std::sregex_iterator it(texto.begin(), texto.end(), kChamadas), fim; it != fim; ++it)
            Junta(usos, std::stol((*it)[2]), onde);
        // The record files' own numbers.
        if (onde.rfind("foundation/files/", 0) != 0) return;
        for (std::sregex_iterator it(texto.begin(), texto.end(), kConstantes), fim; it != fim; ++it)
            Junta(usos, std::stol((*it)[1]), onde);
        for (std::sregex_iterator it(texto.begin(), texto.end(), kHResults), fim; it != fim; ++it)
            if (const long n = std::stol((*it)[1], nullptr, 16); n != 0) Junta(usos, n, onde);
    });
    // These numbers come from a function rather than from literals, so it is asked for each kind
    // that fits in a byte.
    for (unsigned tipo = 0; tipo < 256; ++tipo)
        Junta(usos, PegaMensagemMarcaOcupada(tipo), "PegaMensagemMarcaOcupada(" + std::to_string(tipo) + ")");
    return usos;
}

class MensagensUsadas : public ZtRootTest {
protected:
    void SetUp() override {
        // Points the messages folder at the source tree, so the texts checked are those kept
        // beside the code. The path is joined without a separator, so ZtSourceDir() has to end in
        // one.
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Mensagens",
                                      ZtSourceDir() + "data/Mensagens/"),
                  ERROR_SUCCESS);
    }
    // Declared before the scope object below, which is built from it; members are initialised in
    // the order of their declaration.
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
};

// Guards the patterns themselves. If one stopped matching, the next test would have fewer numbers
// to check and could still pass; its test for an empty map would not notice, because the busy
// messages fill the map anyway.
TEST_F(MensagensUsadas, ColetaAchaOsUsosConhecidos) {
    const Usos usos = ColheNumeros(ZtSourceDir());
    for (long numero : {16012L, 16230L, 17396L, 16225L, 32131L})
        EXPECT_EQ(usos.count(numero), 1u) << numero;
}

TEST_F(MensagensUsadas, TodoNumeroUsadoTemTexto) {
    const Usos usos = ColheNumeros(ZtSourceDir());
    ASSERT_FALSE(usos.empty());
    // Gathers the missing numbers with their places, so that one run reports them together instead
    // of stopping at the first.
    std::string faltando;
    for (const auto& [numero, onde] : usos)
        if (CarregaMensagem(static_cast<int32_t>(numero), "JQ").empty())
            faltando += "\n  " + std::to_string(numero) + " (" + onde + ")";
    EXPECT_EQ(m_caixas->count(), 0u) << "the message file could not be opened";
    EXPECT_TRUE(faltando.empty()) << "numbers without a text in data/Mensagens/ZTJQMens.txt:" << faltando;
}

// Looks each name up under its own module code, not a fixed "JQ", so names from another module
// could join the list.
TEST_F(MensagensUsadas, CadaMensagemNomeadaTemSuaLinha) {
    std::string faltando;
    for (const MensagemNumerada& m : kMensagensNomeadas)
        if (CarregaMensagem(m.numero, m.modulo).empty())
            faltando += "\n  " + std::to_string(m.numero) + " of " + m.modulo;
    EXPECT_EQ(m_caixas->count(), 0u) << "a module's message file could not be opened";
    EXPECT_TRUE(faltando.empty()) << "named messages without a line in data/Mensagens:" << faltando;
}

TEST(MensagensNomeadas, NenhumNumeroRepetido) {
    // The key holds the module as std::string, so codes are compared by text, and a number may
    // recur under a different module.
    std::map<std::pair<std::string, int32_t>, int> vezes;
    for (const MensagemNumerada& m : kMensagensNomeadas) ++vezes[{m.modulo, m.numero}];
    for (const auto& [mensagem, n] : vezes)
        EXPECT_EQ(n, 1) << mensagem.first << " " << mensagem.second << " has " << n << " names";
}

// The list that the two tests above walk holds every name the header declares.
TEST(MensagensNomeadas, ListaTemTodoNomeDeclarado) {
    // Compares the header's text with itself, since C++ offers no way here to list the declared
    // constants.
    const std::string texto = LeTudo(ZtSourceDir() + "suite/wobrel/Mensagens.h");
    static const std::regex kDeclaracao(R"(inline constexpr MensagemNumerada (kMsg\w+)\{)");
    static const std::regex kNome(R"(\bkMsg\w+)");
    std::set<std::string> declarados, listados;
    for (std::sregex_iterator it(texto.begin(), texto.end(), kDeclaracao), fim; it != fim; ++it)
        declarados.insert((*it)[1]);
    const size_t lista = texto.find("kMensagensNomeadas[] = {");
    ASSERT_NE(lista, std::string::npos);
    // Cuts the text from the array's name to the first "};" after it, so the declarations above
    // the array don't count as listed.
    const std::string corpo = texto.substr(lista, texto.find("};", lista) - lista);
    for (std::sregex_iterator it(corpo.begin(), corpo.end(), kNome), fim; it != fim; ++it) listados.insert(it->str());
    std::string foraDaLista;
    for (const std::string& nome : declarados)
        if (!listados.count(nome)) foraDaLista += " " + nome;
    EXPECT_TRUE(foraDaLista.empty()) << "declared but not in kMensagensNomeadas:" << foraDaLista;
    // Covers what the search by name can't: an entry listed twice, or a listed constant whose
    // declaration the pattern doesn't match, makes the two counts differ.
    EXPECT_EQ(declarados.size(), std::size(kMensagensNomeadas));
}

// Product code names its messages.
TEST(MensagensNomeadas, NenhumaChamadaPorNumeroNoProduto) {
    // A digit right after the parenthesis marks a bare number; a declaration or a call with a
    // named constant has a letter there.
    static const std::regex kPorNumero(R"(\bZTMensagem\s*\(\s*[0-9])");
    std::string achados;
    ParaCadaFonte(ZtSourceDir(), [&](const std::string& onde, const std::string& texto) {
        for (std::sregex_iterator it(texto.begin(), texto.end(), kPorNumero), fim; it != fim; ++it)
            achados += "\n  " + onde + ":" +
                       std::to_string(1 + std::count(texto.begin(), texto.begin() + it->position(), '\n'));
    });
    EXPECT_TRUE(achados.empty()) << "ZTMensagem called by number (name it in suite/wobrel/Mensagens.h):" << achados;
}

}  // namespace
