/*
 * Measures the product's functions with ctags and its folder READMEs by their words, then holds
 * both against the exceptions read from the notes. The paths from FontesDoProduto go through
 * MedeFuncoes to VerificarFuncoes, while VerificarLeiames walks the tree by itself. Measurement
 * and list meet by path relative to the root, so an entry must spell it the same way. The root is
 * joined to names as plain text, hence its closing slash. An unreadable file or a failed ctags
 * throws; a broken limit is printed and counted.
 */
#include "platform/testing/size/Tamanhos.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The product's folders; bench/ and the test helpers are not product code.
constexpr std::array kPastasProduto{"platform", "foundation", "contracts", "suite",
                                    "devices",  "printer",    "pos",       "servers"};

// Folders are compared as whole path parts: pos/testing/A.cpp is left out, pos/testing2/A.cpp is
// measured. The suffix has 9 characters, so a file named just _test.cpp still counts as product.
bool ForaDoProduto(const fs::path& relativo) {
    for (const auto& parte : relativo)
        if (parte == "testing" || parte == "fixture") return true;
    const std::string nome = relativo.filename().string();
    return nome.size() > 9 && nome.ends_with("_test.cpp");
}

std::string LeTudo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + caminho);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Quotes for the shell: a quote inside closes the string, adds an escaped one and opens it again,
// so a'b becomes 'a'\''b'.
std::string Aspas(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

std::string Milhares(std::size_t n) {
    std::string s = std::to_string(n);
    // From the right, so an insertion doesn't shift the positions still to come: 1234567 takes a
    // comma at 4, then at 1, and gives 1,234,567; 999 starts at 0 and takes none.
    for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ",");
    return s;
}

}  // namespace

// A line must match one pattern whole, reason included; others are passed over as ordinary text.
// For a key listed twice the last line wins.
ExcecoesTamanho LerExcecoesTamanho(const std::string& caminho) {
    static const std::regex funcao(R"(^\s*- `([^`]+\.(?:cpp|h))` `([^`]+)`: (\S.*)$)");
    static const std::regex leiame(R"(^\s*- `([^`]*README\.md)` at most ([0-9,]+) words: (\S.*)$)");
    std::istringstream texto(LeTudo(caminho));
    ExcecoesTamanho e;
    std::string linha;
    std::smatch m;
    while (std::getline(texto, linha)) {
        if (std::regex_match(linha, m, funcao)) {
            e.funcoes[{m[1], m[2]}] = m[3];
        } else if (std::regex_match(linha, m, leiame)) {
            std::string n = m[2];
            n.erase(std::remove(n.begin(), n.end(), ','), n.end());
            e.leiames[m[1]] = static_cast<std::size_t>(std::stoul(n));
        }
    }
    return e;
}

int ContaParametros(const std::string& assinatura) {
    std::string s = assinatura;
    const auto abre = s.find('('), fecha = s.rfind(')');
    if (abre == std::string::npos || fecha == std::string::npos || fecha < abre) return 0;
    s = s.substr(abre + 1, fecha - abre - 1);
    const auto naoBranco = s.find_first_not_of(" \t");
    if (naoBranco == std::string::npos) return 0;
    if (s.compare(naoBranco, 4, "void") == 0 && s.find_first_not_of(" \t", naoBranco + 4) == std::string::npos)
        return 0;
    // Parameters are one more than the commas outside brackets. In (std::map<int, int> m, int v)
    // the comma at depth 1 is skipped and the one at depth 0 makes 2. The test for a positive
    // depth keeps an unmatched closing bracket from taking it below zero.
    int profundidade = 0, parametros = 1;
    for (char c : s) {
        if (c == '(' || c == '[' || c == '{' || c == '<')
            ++profundidade;
        else if ((c == ')' || c == ']' || c == '}' || c == '>') && profundidade > 0)
            --profundidade;
        else if (c == ',' && profundidade == 0)
            ++parametros;
    }
    return parametros;
}

std::vector<std::string> FontesDoProduto(const std::string& raiz) {
    std::vector<std::string> fontes;
    for (const char* pasta : kPastasProduto) {
        if (!fs::is_directory(raiz + pasta)) continue;
        for (const auto& e : fs::recursive_directory_iterator(raiz + pasta)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const fs::path relativo = fs::relative(e.path(), raiz);
            if (!ForaDoProduto(relativo)) fontes.push_back(relativo.generic_string());
        }
    }
    std::sort(fontes.begin(), fontes.end());
    return fontes;
}

std::vector<FuncaoMedida> MedeFuncoes(const std::string& raiz, const std::vector<std::string>& fontes) {
    char modelo[] = "/tmp/zt-tamanhos-XXXXXX";
    // mkstemp creates the file and writes its name into modelo; the list is then written by that
    // name. A file rather than arguments keeps the command short however many sources there are.
    const int fd = mkstemp(modelo);
    if (fd < 0) throw std::runtime_error("cannot write the list of sources");
    ::close(fd);
    const std::string lista = modelo;
    {
        std::ofstream f(lista);
        for (const auto& fonte : fontes) f << fonte << "\n";
    }
    // After the cd the listed paths resolve from the root and come back relative to it; the list
    // itself has an absolute path. --options=NONE ignores the user's ctags settings, and +neS asks
    // for the line, end and signature read below.
    const std::string comando = "cd " + Aspas(raiz) +
                                " && ctags --options=NONE --language-force=C++ --kinds-C++=f --fields=+neS"
                                " --extras=-F --excmd=number -f - -L " +
                                Aspas(lista) + " 2>/dev/null";
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p) {
        fs::remove(lista);
        throw std::runtime_error("cannot run ctags");
    }
    std::string saida;
    char bloco[65536];
    size_t n;
    while ((n = std::fread(bloco, 1, sizeof bloco, p)) > 0) saida.append(bloco, n);
    // ctags reads the list while it runs, so the list goes after pclose has waited for it. Its
    // messages are discarded, which leaves the status as the sign of failure.
    const int status = ::pclose(p);
    fs::remove(lista);
    if (status != 0) throw std::runtime_error("ctags failed (is universal-ctags installed?)");

    std::vector<FuncaoMedida> funcoes;
    std::istringstream linhas(saida);
    std::string linha;
    while (std::getline(linhas, linha)) {
        std::vector<std::string> campos;
        std::istringstream l(linha);
        std::string campo;
        while (std::getline(l, campo, '\t')) campos.push_back(campo);
        if (campos.size() < 4) continue;
        FuncaoMedida f;
        f.nome = campos[0];
        f.arquivo = campos[1];
        int fim = 0;
        std::string escopo;
        for (size_t i = 3; i < campos.size(); ++i) {
            const std::string& c = campos[i];
            if (c.starts_with("line:"))
                f.linha = std::stoi(c.substr(5));
            else if (c.starts_with("end:"))
                fim = std::stoi(c.substr(4));
            else if (c.starts_with("signature:"))
                f.parametros = ContaParametros(c.substr(10));
            else if (c.starts_with("class:") || c.starts_with("struct:"))
                escopo = c.substr(c.find(':') + 1);
        }
        if (f.linha <= 0 || fim < f.linha) continue;
        f.linhas = fim - f.linha + 1;
        // Just the innermost class is kept: F in zt::A::B becomes B::F. A namespace field isn't
        // read as a scope, so a free function keeps its bare name; the notes must use these forms.
        if (!escopo.empty()) {
            const auto ultimo = escopo.rfind("::");
            f.nome = (ultimo == std::string::npos ? escopo : escopo.substr(ultimo + 2)) + "::" + f.nome;
        }
        funcoes.push_back(std::move(f));
    }
    return funcoes;
}

std::size_t ContaPalavras(const std::string& texto) {
    std::size_t palavras = 0;
    bool dentro = false;
    // unsigned because isspace is undefined for negative values, which the bytes of accented
    // letters can be.
    for (unsigned char c : texto) {
        const bool branco = std::isspace(c) != 0;
        if (!branco && !dentro) ++palavras;
        dentro = !branco;
    }
    return palavras;
}

int VerificarFuncoes(const std::vector<FuncaoMedida>& funcoes, const ExcecoesTamanho& excecoes, std::ostream& saida) {
    int erros = 0;
    // Overloads share a key, which is true once one of them is over a limit: emplace leaves an
    // existing true alone, while the assignment below overrides false. A listed name thus excuses
    // all its overloads in that file.
    std::map<std::pair<std::string, std::string>, bool> longas;
    for (const FuncaoMedida& f : funcoes) {
        const bool passa = f.linhas > kMaxLinhasFuncao || f.parametros > kMaxParametros;
        const std::pair<std::string, std::string> chave{f.arquivo, f.nome};
        if (!passa) {
            longas.emplace(chave, false);
            continue;
        }
        longas[chave] = true;
        if (excecoes.funcoes.count(chave)) continue;
        ++erros;
        saida << f.arquivo << ":" << f.linha << ": " << f.nome << ": " << f.linhas << " lines, " << f.parametros
              << " parameters (at most " << kMaxLinhasFuncao << " lines and " << kMaxParametros
              << " parameters: split it, or name it with its reason in docs/desenvolvimento.md, \"Long "
                 "functions\")\n";
    }
    for (const auto& [chave, motivo] : excecoes.funcoes) {
        const auto f = longas.find(chave);
        if (f != longas.end() && f->second) continue;
        ++erros;
        saida << chave.first << ": " << chave.second
              << (f == longas.end() ? ": listed as a long function, but no such function"
                                    : ": listed as a long function, but within the limits: take it off the list")
              << "\n";
    }
    return erros;
}

int VerificarLeiames(const std::string& raiz, const ExcecoesTamanho& excecoes, std::ostream& saida) {
    int erros = 0;
    std::vector<std::string> leiames;
    // A plain iterator, since disable_recursion_pending is called on it to keep out of hidden and
    // build folders at whatever depth.
    for (auto e = fs::recursive_directory_iterator(raiz); e != fs::recursive_directory_iterator(); ++e) {
        const std::string nome = e->path().filename().string();
        if (e->is_directory() && (nome.starts_with(".") || nome.starts_with("build"))) {
            e.disable_recursion_pending();
            continue;
        }
        const fs::path relativo = fs::relative(e->path(), raiz);
        if (nome == "README.md" && relativo.has_parent_path() && relativo.parent_path() != ".")
            leiames.push_back(relativo.generic_string());
    }
    // The binary_search at the end needs this order too.
    std::sort(leiames.begin(), leiames.end());
    for (const std::string& l : leiames) {
        const std::size_t palavras = ContaPalavras(LeTudo(raiz + l));
        const auto proprio = excecoes.leiames.find(l);
        // A listed README passes from 4,001 words up to its own budget; with 7,300 listed, 7,301
        // is too many and 4,000 no longer needs the entry.
        const std::size_t limite = proprio == excecoes.leiames.end() ? kMaxPalavrasLeiaMe : proprio->second;
        if (palavras > limite) {
            ++erros;
            saida << l << ": " << Milhares(palavras) << " words, at most " << Milhares(limite)
                  << " (decisions only: what changed when is in git log)\n";
        } else if (proprio != excecoes.leiames.end() && palavras <= kMaxPalavrasLeiaMe) {
            ++erros;
            saida << l << ": " << Milhares(palavras) << " words, within the common " << Milhares(kMaxPalavrasLeiaMe)
                  << ": take it off the list\n";
        }
    }
    for (const auto& [l, limite] : excecoes.leiames)
        if (!std::binary_search(leiames.begin(), leiames.end(), l)) {
            ++erros;
            saida << l << ": listed with a budget of its own, but there is no such README\n";
        }
    return erros;
}
