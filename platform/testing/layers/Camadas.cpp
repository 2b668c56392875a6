/*
 * Checks the structure of a source tree against a layer table: which folder may include which,
 * where Qt may appear, whether folders include each other in circles, whether a source is compiled
 * more than once, and whether a library without windows links widgets. LerTabelaCamadas parses the
 * table, and the checks that use it find a path's layer through RegraDe. Each check writes its
 * findings to the given stream and returns their number, so 0 means none; a table or list that
 * cannot be read throws. The layer rules compare paths as text, relative to the root and with
 * forward slashes.
 */
#include "platform/testing/layers/Camadas.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <ostream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string Aparado(const std::string& s)
{
    const auto ini = s.find_first_not_of(" \t\r\n");
    if (ini == std::string::npos)
        return {};
    const auto fim = s.find_last_not_of(" \t\r\n");
    return s.substr(ini, fim - ini + 1);
}

// The slash test keeps whole folder names apart: "base/netx/a.h" is not inside "base/net", and a
// folder is not inside itself.
bool DentroDe(const std::string& caminho, const std::string& pasta)
{
    return caminho.size() > pasta.size() && caminho.compare(0, pasta.size(), pasta) == 0 &&
           caminho[pasta.size()] == '/';
}

bool EhArquivo(const std::string& entrada)
{
    return entrada.ends_with(".h") || entrada.ends_with(".hpp");
}

bool TemPastaTesting(const std::string& caminho)
{
    return caminho.starts_with("testing/") || caminho.find("/testing/") != std::string::npos;
}

// Test files, test programs and benchmarks may reach further.
bool EhDeTeste(const std::string& caminho)
{
    return caminho.ends_with("_test.cpp") || caminho.ends_with("_test.h") || TemPastaTesting(caminho) ||
           caminho.starts_with("bench/");
}

bool EhFonte(const fs::path& p)
{
    static const char* const extensoes[] = {".h", ".hpp", ".cpp", ".cc", ".c", ".inc"};
    const auto ext = p.extension().string();
    return std::any_of(std::begin(extensoes), std::end(extensoes), [&](const char* e) { return ext == e; });
}

// Works on the text alone, so links are not followed and the file need not exist. The root must
// come normalized, and both paths must be absolute or both relative, or the result is empty.
std::string Relativo(const fs::path& p, const fs::path& raiz)
{
    return p.lexically_normal().lexically_relative(raiz).generic_string();
}

// A source holding windows: under a qt/ folder, or named *Qt.<ext> (*_qt.<ext>).
bool EhFonteQt(const std::string& caminho)
{
    if (caminho.starts_with("qt/") || caminho.find("/qt/") != std::string::npos)
        return true;
    const auto stem = fs::path(caminho).stem().string();
    return stem.ends_with("Qt") || stem.ends_with("Qt_test") || stem.ends_with("_qt") || stem.ends_with("_qt_test");
}

} // namespace

// The deepest layer wins: with layers "base" and "base/net", the file "base/net/a.h" belongs to
// "base/net". The result points into the table's own list, so it lasts only while that list is
// unchanged; it is null for a path in no layer.
const CamadaRegra* TabelaCamadas::RegraDe(const std::string& caminho) const
{
    const CamadaRegra* melhor = nullptr;
    for (const auto& r : regras) {
        if (DentroDe(caminho, r.camada) && (!melhor || r.camada.size() > melhor->camada.size()))
            melhor = &r;
    }
    return melhor;
}

// Each line is cut at '#', trimmed and split at its first colon. The name before the colon picks
// one of three special lists, which add up over several lines, or else declares a layer, which may
// appear once. Format errors carry the file and line number.
TabelaCamadas LerTabelaCamadas(const std::string& arquivo)
{
    std::ifstream in(arquivo);
    if (!in)
        throw std::runtime_error("cannot read the layer table " + arquivo);
    TabelaCamadas tabela;
    std::string linha;
    int numero = 0;
    while (std::getline(in, linha)) {
        ++numero;
        if (const auto hash = linha.find('#'); hash != std::string::npos)
            linha.erase(hash);
        linha = Aparado(linha);
        if (linha.empty())
            continue;
        const auto dois = linha.find(':');
        const std::string nome = dois == std::string::npos ? std::string() : Aparado(linha.substr(0, dois));
        // A missing colon leaves the name empty and stops here, so the substr below never starts
        // from npos.
        if (nome.empty() || nome.find(' ') != std::string::npos)
            throw std::runtime_error(arquivo + ":" + std::to_string(numero) + ": expected '<layer>: <allowed> ...'");
        std::istringstream resto(linha.substr(dois + 1));
        std::vector<std::string> itens;
        for (std::string item; resto >> item;)
            itens.push_back(item);
        if (nome == "ignore") {
            tabela.ignorados.insert(tabela.ignorados.end(), itens.begin(), itens.end());
            continue;
        }
        if (nome == "qt") {
            tabela.qtSoEmPastaQt.insert(tabela.qtSoEmPastaQt.end(), itens.begin(), itens.end());
            continue;
        }
        if (nome == "qt-anywhere") {
            tabela.qtEmQualquerLugar.insert(tabela.qtEmQualquerLugar.end(), itens.begin(), itens.end());
            continue;
        }
        // RegraDe returns a single rule, so with two for the same layer the permissions of one
        // would be silently lost.
        const bool repetida = std::any_of(tabela.regras.begin(), tabela.regras.end(),
                                          [&](const CamadaRegra& r) { return r.camada == nome; });
        if (repetida)
            throw std::runtime_error(arquivo + ":" + std::to_string(numero) + ": layer " + nome + " listed twice");
        tabela.regras.push_back({nome, std::move(itens)});
    }
    return tabela;
}

namespace {

// May a file of layer `regra` (a test file when `teste`) include `alvo`?
bool Permitido(const TabelaCamadas& tabela, const CamadaRegra& regra, bool teste, const std::string& alvo)
{
    const CamadaRegra* destino = tabela.RegraDe(alvo);
    // Compares addresses, so the rule passed in must be an element of this same table, as RegraDe
    // returns it.
    if (!destino || destino == &regra)
        return true; // outside every layer, or the layer's own file
    if (teste && TemPastaTesting(alvo))
        return true;
    // An entry with a header's ending opens that one file: with "base/win/Box.h" allowed,
    // production code may not include "base/win/Input.h" through it, while a test may if
    // "base/win" is a layer.
    for (const auto& p : regra.permitidos) {
        if (EhArquivo(p)) {
            if (alvo == p)
                return true;
            // A test may reach the whole layer of a header its layer may include.
            const CamadaRegra* dono = tabela.RegraDe(p);
            if (teste && dono && DentroDe(alvo, dono->camada))
                return true;
        } else if (DentroDe(alvo, p)) {
            return true;
        }
    }
    return false;
}

std::string Regra(const CamadaRegra& r)
{
    std::string texto = r.camada + " may include";
    if (r.permitidos.empty())
        texto += " nothing above it";
    for (const auto& p : r.permitidos)
        texto += " " + p;
    return texto;
}

// The "qt:" folder holding `arquivo` when the file lies outside a qt/ folder
// there; nullptr when its Qt includes are in their place.
const std::string* PastaSemQt(const TabelaCamadas& tabela, const std::string& arquivo)
{
    // The part after the folder is judged alone, so a qt/ higher up does not excuse a file: with
    // "app/qt/core" listed, "app/qt/core/a.cpp" is reported.
    for (const auto& pasta : tabela.qtSoEmPastaQt) {
        if (!DentroDe(arquivo, pasta))
            continue;
        // A window's source (under a qt/ folder or named *Qt.*) or a program's
        // main (*Main.cpp), which hands the logic its windows.
        if (!EhFonteQt(arquivo.substr(pasta.size() + 1)) && !fs::path(arquivo).stem().string().ends_with("Main"))
            return &pasta;
    }
    return nullptr;
}

// True when `arquivo` lies in a folder the table names for Qt, on a "qt:" or
// a "qt-anywhere:" line.
bool PastaComQtNomeada(const TabelaCamadas& tabela, const std::string& arquivo)
{
    const auto dentro = [&](const std::string& pasta) { return DentroDe(arquivo, pasta); };
    return std::any_of(tabela.qtSoEmPastaQt.begin(), tabela.qtSoEmPastaQt.end(), dentro) ||
           std::any_of(tabela.qtEmQualquerLugar.begin(), tabela.qtEmQualquerLugar.end(), dentro);
}

// The folder to name for a file holding Qt: its own, or the one above its qt/.
std::string PastaDoArquivo(const std::string& arquivo)
{
    // Stops at the first qt component: "app/ui/qt/x/Janela.cpp" gives "app/ui".
    fs::path pasta;
    for (const auto& parte : fs::path(arquivo).parent_path()) {
        if (parte == "qt")
            break;
        pasta /= parte;
    }
    return pasta.generic_string();
}

} // namespace

namespace {

// Every source under the table's layers, sorted, less the ignored folders.
std::vector<std::string> FontesDasCamadas(const fs::path& raiz, const TabelaCamadas& tabela)
{
    std::vector<std::string> arquivos;
    std::vector<std::string> topos;
    for (const auto& r : tabela.regras) {
        // Layers that share a first component, such as "base/net" and "base/win", are walked once
        // from "base"; walking layer by layer would list the files of nested layers twice.
        const auto topo = r.camada.substr(0, r.camada.find('/'));
        if (std::find(topos.begin(), topos.end(), topo) == topos.end())
            topos.push_back(topo);
    }
    // The walk covers the whole top folder, so sources that lie in no layer come back too; callers
    // must expect RegraDe to return null for them.
    for (const auto& topo : topos) {
        if (!fs::is_directory(raiz / topo))
            continue;
        for (auto it = fs::recursive_directory_iterator(raiz / topo); it != fs::recursive_directory_iterator(); ++it) {
            const auto rel = Relativo(it->path(), raiz);
            if (it->is_directory() &&
                std::any_of(tabela.ignorados.begin(), tabela.ignorados.end(),
                            [&](const std::string& i) { return rel == i; })) {
                // Drops the whole subtree; the ignored entry must equal the folder's path from the
                // root exactly.
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file() && EhFonte(it->path()))
                arquivos.push_back(rel);
        }
    }
    // Directory order depends on the filesystem; sorting keeps the reports stable and makes the
    // first include found between two folders the same each time.
    std::sort(arquivos.begin(), arquivos.end());
    return arquivos;
}

const std::regex& IncludeDoProjeto()
{
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    return include;
}

// The file of the tree an include written in `arquivo` names: written from the
// root, or a name beside the file. Empty for a library's header.
std::string AlvoDoInclude(const fs::path& raiz, const TabelaCamadas& tabela, const std::string& arquivo,
                          const std::string& escrito)
{
    std::string alvo = fs::path(escrito).lexically_normal().generic_string();
    // A path inside a layer is accepted even when the file is absent, as a generated header may
    // be, so its layer's rule is still applied.
    if (fs::exists(raiz / alvo) || tabela.RegraDe(alvo))
        return alvo;
    const auto ao_lado = (raiz / arquivo).parent_path() / escrito;
    if (!fs::exists(ao_lado))
        return {};
    return Relativo(ao_lado, raiz);
}

} // namespace

// Reads a source up to twice, once for Qt includes and once for layer includes. The Qt pass also
// covers files in no layer, so it has to come before the test that skips them. The result counts
// offending includes, not files.
int VerificarCamadas(const std::string& raizTexto, const TabelaCamadas& tabela, std::ostream& saida)
{
    const fs::path raiz = fs::path(raizTexto).lexically_normal();
    const auto arquivos = FontesDasCamadas(raiz, tabela);
    const std::regex& include = IncludeDoProjeto();
    static const std::regex includeQt(R"re(^\s*#\s*include\s*<(Q[^>]*)>)re");
    int erros = 0;
    for (const auto& arquivo : arquivos) {
        // Qt in a folder whose library stays free of it, or in a folder the
        // table does not know holds Qt: each include named with the reason.
        std::string motivo;
        // The reason from a "qt:" line goes first. A file that no such folder objects to may still
        // lie in a folder the table names nowhere for Qt, and then gets the second reason.
        if (const std::string* pasta = PastaSemQt(tabela, arquivo))
            motivo = "Qt is included in " + *pasta + " only under a qt/ folder";
        else if (!PastaComQtNomeada(tabela, arquivo))
            motivo = PastaDoArquivo(arquivo) + " holds Qt but is on no qt: line of the table";
        if (!motivo.empty()) {
            std::ifstream in(raiz / arquivo);
            std::string linha;
            for (int numero = 1; std::getline(in, linha); ++numero) {
                std::smatch m;
                if (!std::regex_search(linha, m, includeQt))
                    continue;
                ++erros;
                saida << arquivo << ":" << numero << ": includes <" << m[1] << ">: " << motivo << "\n";
            }
        }
        const CamadaRegra* regra = tabela.RegraDe(arquivo);
        if (!regra)
            continue;
        const bool teste = EhDeTeste(arquivo);
        std::ifstream in(raiz / arquivo);
        std::string linha;
        int numero = 0;
        while (std::getline(in, linha)) {
            ++numero;
            std::smatch m;
            if (!std::regex_search(linha, m, include))
                continue;
            const std::string escrito = m[1];
            const std::string alvo = AlvoDoInclude(raiz, tabela, arquivo, escrito);
            if (alvo.empty())
                continue; // a library's header, not ours
            if (!Permitido(tabela, *regra, teste, alvo)) {
                ++erros;
                saida << arquivo << ":" << numero << ": includes \"" << escrito << "\": " << Regra(*regra)
                      << (teste ? " (and, in tests, the whole of those layers and any testing/ helper)" : "")
                      << "\n";
            }
        }
    }
    return erros;
}

// Builds a graph of folders from the production includes, works out what each folder reaches, and
// groups the folders that reach one another. Test files are left out at both ends, since their
// wider reach could close circles that production code does not have.
int VerificarCirculos(const std::string& raizTexto, const TabelaCamadas& tabela, std::ostream& saida)
{
    const fs::path raiz = fs::path(raizTexto).lexically_normal();
    // Folder -> folders it includes, each edge with its first include.
    std::map<std::string, std::map<std::string, std::string>> arestas;
    const std::regex& include = IncludeDoProjeto();
    for (const auto& arquivo : FontesDasCamadas(raiz, tabela)) {
        if (!tabela.RegraDe(arquivo) || EhDeTeste(arquivo))
            continue;
        const auto pasta = fs::path(arquivo).parent_path().generic_string();
        std::ifstream in(raiz / arquivo);
        std::string linha;
        for (int numero = 1; std::getline(in, linha); ++numero) {
            std::smatch m;
            if (!std::regex_search(linha, m, include))
                continue;
            const std::string alvo = AlvoDoInclude(raiz, tabela, arquivo, m[1]);
            if (alvo.empty() || !tabela.RegraDe(alvo) || EhDeTeste(alvo))
                continue;
            const auto destino = fs::path(alvo).parent_path().generic_string();
            if (destino == pasta)
                continue;
            // emplace keeps an entry that is already there, so an edge shows its first include
            // even when many files make it.
            arestas[pasta].emplace(destino, arquivo + ":" + std::to_string(numero) + " includes \"" +
                                                 m[1].str() + "\"");
        }
    }
    // The folders each folder reaches.
    std::map<std::string, std::set<std::string>> alcanca;
    for (const auto& [origem, _] : arestas) {
        // The start is not marked as seen, so it lands in its own set only when some path leads
        // back: a including b and b including a gives a the set {a, b}, which marks a circle.
        auto& vistas = alcanca[origem];
        std::vector<std::string> fila{origem};
        while (!fila.empty()) {
            const auto atual = fila.back();
            fila.pop_back();
            const auto it = arestas.find(atual);
            if (it == arestas.end())
                continue;
            for (const auto& [destino, _2] : it->second)
                if (vistas.insert(destino).second)
                    fila.push_back(destino);
        }
    }
    // Each circle once: the folders that reach each other, in name order, then
    // the includes that close it.
    std::set<std::string> relatadas;
    int circulos = 0;
    for (const auto& [origem, destinos] : alcanca) {
        // A folder that does not reach itself is in no circle, and one already reported was listed
        // with its circle's first member.
        if (!destinos.count(origem) || relatadas.count(origem))
            continue;
        std::vector<std::string> membros;
        // Members reach each other both ways: if a and b form a circle and b also includes c, then
        // c is reached but does not reach a. Indexing may add an empty entry for a folder without
        // includes, which std::map allows without disturbing the loop outside.
        for (const auto& d : destinos)
            if (alcanca[d].count(origem))
                membros.push_back(d);
        relatadas.insert(membros.begin(), membros.end());
        ++circulos;
        saida << "folders in a circle:";
        for (const auto& m : membros)
            saida << " " << m;
        saida << "\n";
        for (const auto& m : membros)
            for (const auto& [destino, exemplo] : arestas[m])
                if (std::find(membros.begin(), membros.end(), destino) != membros.end())
                    saida << "  " << exemplo << "\n";
    }
    return circulos;
}

// Reads the compile commands as text and takes at most one "file" field from a line, so the JSON
// must be laid out with its fields on separate lines, as CMake writes it. Returns how many files
// are repeated: one source compiled three times counts 1.
int VerificarFontesRepetidas(const std::string& compileCommands, std::ostream& saida)
{
    std::ifstream in(compileCommands);
    if (!in)
        throw std::runtime_error("cannot read " + compileCommands);
    static const std::regex campo(R"re("file"\s*:\s*"((?:[^"\\]|\\.)*)")re");
    std::map<std::string, int> vezes;
    std::string linha;
    while (std::getline(in, linha)) {
        std::smatch m;
        if (std::regex_search(linha, m, campo))
            ++vezes[fs::path(m[1].str()).lexically_normal().generic_string()];
    }
    int repetidas = 0;
    for (const auto& [arquivo, n] : vezes) {
        if (n > 1) {
            ++repetidas;
            saida << arquivo << ": compiled into " << n << " targets\n";
        }
    }
    return repetidas;
}

namespace {

std::vector<std::string> Partes(const std::string& texto, char separador)
{
    std::vector<std::string> partes;
    std::string atual;
    std::istringstream in(texto);
    while (std::getline(in, atual, separador))
        partes.push_back(atual);
    // getline yields nothing after a final separator; without this, a library line ending in '|'
    // because it links nothing would have four fields instead of five and be refused.
    if (!texto.empty() && texto.back() == separador)
        partes.emplace_back();
    return partes;
}

// One line of the library list, reduced to what the check needs. The teste flag starts true and
// falls at the first production source, so it means something only when nossa is set.
struct Biblioteca {
    std::string pasta;                 // from the root
    std::vector<std::string> ligacoes; // libraries and Qt modules it links
    bool nossa = false;                // a source in one of the table's layers
    bool teste = true;                 // every one of its sources is a test's
    bool janelas = false;              // a source holding windows
    bool widgets = false;              // links Qt6::Widgets itself
};

} // namespace

// Reads the whole list first, since a library may link one that comes later, then starts from each
// library without windows and follows its links breadth first. A finding names that library, the
// one holding widgets and the links in between.
int VerificarBibliotecas(const std::string& raizTexto, const TabelaCamadas& tabela, const std::string& arquivo,
                         std::ostream& saida)
{
    std::ifstream in(arquivo);
    if (!in)
        throw std::runtime_error("cannot read the library list " + arquivo);
    // The list names absolute paths.
    const fs::path raiz = fs::absolute(raizTexto).lexically_normal();
    std::map<std::string, Biblioteca> bibliotecas;
    std::string linha;
    for (int numero = 1; std::getline(in, linha); ++numero) {
        if (Aparado(linha).empty())
            continue;
        const auto campos = Partes(linha, '|');
        if (campos.size() != 5)
            throw std::runtime_error(arquivo + ":" + std::to_string(numero) +
                                     ": expected '<name>|<type>|<folder>|<sources>|<libraries>'");
        Biblioteca b;
        b.pasta = Relativo(fs::path(campos[2]), raiz);
        for (const auto& fonte : Partes(campos[3], ';')) {
            if (fonte.empty())
                continue;
            fs::path caminho(fonte);
            if (caminho.is_relative())
                caminho = fs::path(campos[2]) / caminho;
            const auto rel = Relativo(caminho, raiz);
            if (!tabela.RegraDe(rel) || !EhFonte(caminho))
                continue; // generated, or outside the layers
            b.nossa = true;
            if (!EhDeTeste(rel))
                b.teste = false;
            if (EhFonteQt(rel))
                b.janelas = true;
        }
        for (const auto& l : Partes(campos[4], ';')) {
            if (l.empty() || l.starts_with("::@"))
                continue; // CMake's marks of the folder that named a link
            if (l == "Qt6::Widgets")
                b.widgets = true;
            b.ligacoes.push_back(l);
        }
        bibliotecas[campos[0]] = std::move(b);
    }

    // Test libraries and those with no source in the layers are not judged themselves, but the
    // walk below still passes through them.
    auto semJanelas = [](const Biblioteca& b) { return b.nossa && !b.teste && !b.janelas && !b.widgets; };
    int erros = 0;
    for (const auto& [nome, b] : bibliotecas) {
        if (!semJanelas(b))
            continue;
        // Walks what it links: a library without windows is checked on its own
        // line, any other is walked through.
        std::set<std::string> vistas{nome};
        // Each entry pairs a library still to be looked at with the chain that led to it: when A
        // links B and B links C, C is queued with the chain {B}.
        std::vector<std::pair<std::string, std::vector<std::string>>> fila;
        for (const auto& l : b.ligacoes)
            fila.push_back({l, {}});
        for (size_t i = 0; i < fila.size(); ++i) {
            // Copied rather than referenced, because push_back below may move the queue's storage.
            const auto [alvo, caminho] = fila[i];
            const auto it = bibliotecas.find(alvo);
            // Names that are not in the list end here; the set of seen names stops loops and keeps
            // one library from being reported twice for the same start.
            if (it == bibliotecas.end() || !vistas.insert(alvo).second)
                continue;
            const Biblioteca& d = it->second;
            if (d.widgets) {
                ++erros;
                saida << "library " << nome << " (" << b.pasta << ") has no window but links " << alvo << " ("
                      << d.pasta << "), which holds Qt widgets";
                if (!caminho.empty()) {
                    saida << ", through";
                    for (const auto& c : caminho)
                        saida << " " << c;
                }
                saida << "\n";
                continue;
            }
            if (semJanelas(d))
                continue;
            auto adiante = caminho;
            adiante.push_back(alvo);
            for (const auto& l : d.ligacoes)
                fila.push_back({l, adiante});
        }
    }
    return erros;
}
