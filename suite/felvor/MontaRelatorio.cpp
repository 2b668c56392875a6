#include "suite/felvor/MontaRelatorio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>

#include "foundation/registry/Diretorios.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/win/System.h"

namespace {

namespace fs = std::filesystem;

bool Numerica(int32_t tipo) { return tipo == kRelTipoValor || tipo == kRelTipoQuantidade || tipo == kRelTipoDesconto; }

// The text in exactly `largura` characters: cut, then padded on the right
// (text) or on the left (numbers).
// Appends the cell to the line: the text cut to the width, padded with blanks.
void PoeCelula(std::string& linha, const std::string& texto, int32_t largura, bool aDireita) {
    if (largura <= 0) return;
    const size_t w = static_cast<size_t>(largura);
    const size_t n = std::min(texto.size(), w);
    if (aDireita) linha.append(w - n, ' ');
    linha.append(texto, 0, n);
    if (!aDireita) linha.append(w - n, ' ');
}
std::string Celula(const std::string& texto, int32_t largura, bool aDireita) {
    std::string s;
    PoeCelula(s, texto, largura, aDireita);
    return s;
}

// The text line without its leading control bytes; *novaPagina when one of
// them was 254.
std::string SemControle(const std::string& texto, bool* novaPagina) {
    size_t i = 0;
    *novaPagina = false;
    while (i < texto.size()) {
        const unsigned char c = static_cast<unsigned char>(texto[i]);
        if (c == kRelNovaPagina)
            *novaPagina = true;
        else if (c != 250 && c != 253)
            break;
        ++i;
    }
    return texto.substr(i);
}

std::string CampoCsv(const std::string& t) {
    if (t.find_first_of(";\"\r\n") == std::string::npos) return t;
    std::string s = "\"";
    for (char c : t) {
        if (c == '"') s += '"';
        s += c;
    }
    return s + '"';
}

std::string ApagaDireita(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Whether `filho` is `pai` or lies below it (both absolute and canonical).
bool Dentro(const fs::path& filho, const fs::path& pai) {
    auto f = filho.begin();
    for (auto p = pai.begin(); p != pai.end(); ++p, ++f) {
        if (p->empty()) continue;   // the trailing '/' of a folder
        if (f == filho.end() || *f != *p) return false;
    }
    return true;
}

HRESULT HResultErrno(int erro) { return HRESULT_FROM_WIN32(Win32ErrorFromErrno(erro)); }

// Writes the whole buffer to "<arquivo>.tmp", forces it to disk and renames
// it over the file; the folder is forced after the rename. A failure before
// the rename removes the temporary file and leaves the old file.
HRESULT GravaAtomico(const std::string& arquivo, const std::string& conteudo) {
    const std::string tmp = arquivo + ".tmp";
    // O_NOFOLLOW: a link planted under the temporary name is not followed.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return HResultErrno(errno);
    size_t feito = 0;
    int erro = 0;
    while (feito < conteudo.size()) {
        const ssize_t n = ::write(fd, conteudo.data() + feito, conteudo.size() - feito);
        if (n < 0) {
            if (errno == EINTR) continue;
            erro = errno;
            break;
        }
        feito += static_cast<size_t>(n);
    }
    if (erro == 0 && ::fsync(fd) != 0) erro = errno;
    if (::close(fd) != 0 && erro == 0) erro = errno;
    if (erro == 0 && ::rename(tmp.c_str(), arquivo.c_str()) != 0) erro = errno;
    if (erro != 0) {
        ::unlink(tmp.c_str());
        return HResultErrno(erro);
    }
    const std::string pasta = fs::path(arquivo).parent_path().string();
    const int dir = ::open(pasta.empty() ? "/" : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return S_OK;
}

std::vector<int32_t> LeEscolha(const std::string& modulo, const std::string& id, const CCatalogoCampos& catalogo) {
    const std::string valor =
        LeStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\" + modulo + "\\" + id, "Campos");
    std::vector<int32_t> escolha;
    size_t i = 0;
    while (i <= valor.size()) {
        size_t fim = valor.find(',', i);
        if (fim == std::string::npos) fim = valor.size();
        std::string parte = valor.substr(i, fim - i);
        parte.erase(0, parte.find_first_not_of(" \t"));
        parte = parte.substr(0, parte.find_last_not_of(" \t") + 1);
        int32_t campo = 0;
        const auto [p, e] = std::from_chars(parte.data(), parte.data() + parte.size(), campo);
        if (e == std::errc() && p == parte.data() + parte.size() && catalogo.Titulo(campo) &&
            std::find(escolha.begin(), escolha.end(), campo) == escolha.end())
            escolha.push_back(campo);
        i = fim + 1;
    }
    if (escolha.empty())
        for (const CampoCatalogo& c : catalogo.Campos()) escolha.push_back(c.campo);
    return escolha;
}

}  // namespace

CMontaRelatorio::CMontaRelatorio() = default;
CMontaRelatorio::~CMontaRelatorio() = default;

CMontaRelatorio::Formato CMontaRelatorio::FormatoDoArquivo(const std::string& arquivo) {
    std::string ext = fs::path(arquivo).extension().string();
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == ".csv") return Formato::csv;
    if (ext == ".pdf") return Formato::pdf;
    return Formato::texto;
}

HRESULT CMontaRelatorio::Inicializa(const std::string& empresa, uint16_t, int32_t, const std::string& razaoSocial,
                                    const std::string& modulo, const std::string& idRelatorio,
                                    const std::string& arquivo, const std::string& nomeRelatorio, int32_t) {
    Finaliza();
    if (arquivo.empty() || arquivo[0] != '/' || arquivo.back() == '/') return E_INVALIDARG;
    const fs::path caminho = fs::path(arquivo).lexically_normal();
    std::error_code ec;
    const fs::path pai = fs::canonical(caminho.parent_path(), ec);
    if (ec || !fs::is_directory(pai, ec)) return E_INVALIDARG;
    if (fs::is_directory(caminho, ec)) return E_INVALIDARG;
    // No report lands among the company's data files.
    std::string dados;
    if (PegaDiretorioEmpresaModulo(modulo, empresa, dados) && !dados.empty()) {
        const fs::path pastaDados = fs::weakly_canonical(fs::path(dados), ec);
        if (!ec && Dentro(pai, pastaDados)) return E_INVALIDARG;
    }
    const HRESULT hr = m_catalogo.Le(modulo, idRelatorio);
    if (FAILED(hr)) return hr;
    m_escolhidos = LeEscolha(modulo, idRelatorio, m_catalogo);
    m_chaveEscolha = "Software\\ZT Rezoruvi\\Relatorios\\" + modulo + "\\" + idRelatorio;
    m_razaoSocial = razaoSocial;
    m_nomeRelatorio = nomeRelatorio;
    m_arquivo = (pai / caminho.filename()).string();
    m_aberto = true;
    return S_OK;
}

void CMontaRelatorio::Finaliza() {
    m_aberto = false;
    m_razaoSocial.clear();
    m_nomeRelatorio.clear();
    m_arquivo.clear();
    m_inicio = m_fim = 0;
    m_temPeriodo = false;
    m_anoQuatro = true;
    m_adicionais.clear();
    m_catalogo = CCatalogoCampos();
    m_escolhidos.clear();
    m_chaveEscolha.clear();
    m_colunas.clear();
    m_colunasSubordinadas.clear();
    m_linhas.clear();
    m_final.clear();
    m_atual = Linha();
    m_linhaAberta = false;
    m_detalhe = m_detalheSubordinada = 0;
}

void CMontaRelatorio::SetCabecalhoPeriodo(DMA inicio, DMA fim, int32_t formato) {
    m_inicio = inicio;
    m_fim = fim;
    m_temPeriodo = true;
    m_anoQuatro = formato == 1;
}

// A heading line drops the control bytes at its start as a body line does
// (a page break means nothing there).
void CMontaRelatorio::SetCabecalhoAdicional(const std::string& texto) {
    bool quebra = false;
    m_adicionais.push_back(SemControle(texto, &quebra));
}

bool CMontaRelatorio::GetUtilizaLinhaSub(bool padrao) const {
    if (!m_aberto) return padrao;
    const std::string valor = LeStringRegistry(HKEY_CURRENT_USER, m_chaveEscolha, "LinhaSubordinada");
    if (valor == "0") return false;
    if (valor == "1") return true;
    return padrao;
}

int32_t CMontaRelatorio::GetQtdeCampos() const { return static_cast<int32_t>(m_escolhidos.size()); }

HRESULT CMontaRelatorio::GetCampoEscolhido(int32_t indice, int32_t* campo) const {
    if (!campo) return E_POINTER;
    *campo = 0;
    if (indice < 0 || indice >= GetQtdeCampos()) return E_INVALIDARG;
    *campo = m_escolhidos[static_cast<size_t>(indice)];
    return S_OK;
}

void CMontaRelatorio::InicializaLinha() {
    if (m_linhaAberta) FinalizaLinha();
    m_atual = Linha();
    m_atual.tipo = Linha::Tipo::principal;
    m_linhaAberta = true;
    m_detalhe = 0;
}

void CMontaRelatorio::Adiciona(const std::string& texto, int32_t largura) {
    if (!m_linhaAberta) InicializaLinha();
    m_atual.celulas.emplace_back(texto, largura);
}

void CMontaRelatorio::FinalizaLinha() {
    if (!m_linhaAberta) return;
    m_linhas.push_back(std::move(m_atual));
    m_atual = Linha();
    m_linhaAberta = false;
}

void CMontaRelatorio::InicializaLinhaSubordinada() {
    if (m_linhaAberta) FinalizaLinha();
    m_atual = Linha();
    m_atual.tipo = Linha::Tipo::subordinada;
    m_linhaAberta = true;
    m_detalheSubordinada = 0;
}

void CMontaRelatorio::AdicionaSubordinada(const std::string& texto, int32_t largura) {
    if (!m_linhaAberta) InicializaLinhaSubordinada();
    m_atual.celulas.emplace_back(texto, largura);
}

void CMontaRelatorio::FinalizaLinhaSubordinada() { FinalizaLinha(); }

// A line that declares the columns again replaces the earlier declarations.
void CMontaRelatorio::Declara(std::vector<Coluna>& colunas, size_t* indice, Coluna coluna) {
    if (*indice < colunas.size())
        colunas[*indice] = std::move(coluna);
    else
        colunas.push_back(std::move(coluna));
    ++*indice;
}

void CMontaRelatorio::AdicionaDetalhe(int32_t campo, int32_t tipo, int32_t largura, int32_t, const std::string& titulo,
                                      bool) {
    const std::string* doCatalogo = m_catalogo.Titulo(campo);
    Declara(m_colunas, &m_detalhe, {campo, tipo, largura, !titulo.empty() ? titulo : doCatalogo ? *doCatalogo : ""});
}

void CMontaRelatorio::AdicionaDetalheSubordinada(int32_t campo, int32_t tipo, int32_t largura, int32_t, bool) {
    const std::string* doCatalogo = m_catalogo.Titulo(campo);
    Declara(m_colunasSubordinadas, &m_detalheSubordinada, {campo, tipo, largura, doCatalogo ? *doCatalogo : ""});
}

void CMontaRelatorio::AdicionaLinha(const std::string& texto) {
    if (m_linhaAberta) FinalizaLinha();
    Linha l;
    l.tipo = Linha::Tipo::texto;
    l.texto = texto;
    m_linhas.push_back(std::move(l));
}

void CMontaRelatorio::AdicionaLinhaPaginaFinal(const std::string& texto) { m_final.push_back(texto); }

std::vector<CMontaRelatorio::Coluna> CMontaRelatorio::ColunasPrincipais() const {
    if (!m_colunas.empty()) return m_colunas;
    // A report without lines: the chosen fields, as wide as their titles.
    std::vector<Coluna> colunas;
    for (int32_t campo : m_escolhidos) {
        const std::string* t = m_catalogo.Titulo(campo);
        const std::string titulo = t ? *t : "";
        colunas.push_back({campo, kRelTipoTexto, static_cast<int32_t>(titulo.size()), titulo});
    }
    return colunas;
}

std::vector<std::vector<std::string>> CMontaRelatorio::Paginas() const {
    const std::vector<Coluna> colunas = ColunasPrincipais();
    auto monta = [](const std::vector<std::pair<std::string, int32_t>>& celulas, const std::vector<Coluna>& decl,
                    const std::string& inicio = std::string()) {
        std::string s;
        size_t tamanho = inicio.size() + celulas.size();
        for (size_t i = 0; i < celulas.size(); ++i)
            tamanho += static_cast<size_t>(std::max<int32_t>(0, i < decl.size() ? decl[i].largura : celulas[i].second));
        s.reserve(tamanho);
        s = inicio;
        for (size_t i = 0; i < celulas.size(); ++i) {
            const bool declarada = i < decl.size();
            const int32_t largura = declarada ? decl[i].largura : celulas[i].second;
            if (i > 0) s += ' ';
            PoeCelula(s, celulas[i].first, largura, declarada && Numerica(decl[i].tipo));
        }
        return s;
    };
    auto titulos = [](const std::vector<Coluna>& decl) {
        std::string s;
        for (size_t i = 0; i < decl.size(); ++i) {
            if (i > 0) s += ' ';
            s += Celula(decl[i].titulo, decl[i].largura, Numerica(decl[i].tipo));
        }
        return s;
    };
    const std::string recuo(kRecuoSubordinada, ' ');
    const std::string tituloPrincipal = ApagaDireita(titulos(colunas));
    const std::string tituloSubordinada =
        m_colunasSubordinadas.empty() ? "" : ApagaDireita(recuo + titulos(m_colunasSubordinadas));

    // The body, with page breaks marked.
    struct Corpo {
        std::string texto;
        bool novaPagina;
    };
    std::vector<Corpo> corpo;
    size_t largura = 80;
    auto poe = [&](std::string s, bool quebra) {
        s = ApagaDireita(std::move(s));
        largura = std::max(largura, s.size());
        corpo.push_back({std::move(s), quebra});
    };
    for (const Linha& l : m_linhas) {
        if (l.tipo == Linha::Tipo::principal) {
            poe(monta(l.celulas, colunas), false);
        } else if (l.tipo == Linha::Tipo::subordinada) {
            poe(monta(l.celulas, m_colunasSubordinadas, recuo), false);
        } else {
            bool quebra = false;
            std::string t = SemControle(l.texto, &quebra);
            poe(std::move(t), quebra);
        }
    }
    for (const std::string& f : m_final) {
        bool quebra = false;
        std::string t = SemControle(f, &quebra);
        poe(std::move(t), quebra);
    }
    largura = std::max({largura, tituloPrincipal.size(), tituloSubordinada.size()});

    auto cabecalho = [&](int numero) {
        std::vector<std::string> c;
        const std::string pagina = "Página: " + std::to_string(numero);
        std::string l1 = m_razaoSocial;
        if (l1.size() + 1 + pagina.size() > largura) l1 = l1.substr(0, largura > pagina.size() + 1 ? largura - pagina.size() - 1 : 0);
        l1 += std::string(largura - l1.size() - pagina.size(), ' ') + pagina;
        c.push_back(l1);
        c.push_back(m_nomeRelatorio);
        if (m_temPeriodo) {
            char a[16] = {}, b[16] = {};
            DMAParaTexto(m_inicio, a, m_anoQuatro);
            DMAParaTexto(m_fim, b, m_anoQuatro);
            c.push_back(std::string("Período: ") + a + " a " + b);
        }
        for (const std::string& ad : m_adicionais) c.push_back(ad);
        c.push_back(tituloPrincipal);
        if (!tituloSubordinada.empty()) c.push_back(tituloSubordinada);
        c.push_back(std::string(largura, '-'));
        return c;
    };

    std::vector<std::vector<std::string>> paginas;
    paginas.push_back(cabecalho(1));
    const size_t linhasCabecalho = paginas.back().size();
    const size_t porPagina = std::max<size_t>(1, kLinhasPagina > static_cast<int>(linhasCabecalho)
                                                     ? kLinhasPagina - linhasCabecalho
                                                     : 1);
    size_t naPagina = 0;
    for (Corpo& c : corpo) {
        if ((c.novaPagina && naPagina > 0) || naPagina == porPagina) {
            paginas.push_back(cabecalho(static_cast<int>(paginas.size()) + 1));
            naPagina = 0;
        }
        // A line that only asked for the page break prints nothing.
        if (c.novaPagina && c.texto.empty()) continue;
        paginas.back().push_back(std::move(c.texto));
        ++naPagina;
    }
    return paginas;
}

std::string CMontaRelatorio::Texto() const {
    const auto paginas = Paginas();
    size_t tamanho = 0;
    for (const auto& pagina : paginas)
        for (const std::string& l : pagina) tamanho += l.size() + 3;
    std::string s;
    s.reserve(tamanho);
    bool primeira = true;
    for (const auto& pagina : paginas) {
        if (!primeira) s += '\f';
        primeira = false;
        for (const std::string& l : pagina) {
            s += l;
            s += "\r\n";
        }
    }
    return s;
}

std::string CMontaRelatorio::Csv() const {
    auto linha = [](const char* tipo, const std::vector<std::string>& campos) {
        std::string s = tipo;
        for (const std::string& c : campos) s += ';' + CampoCsv(c);
        return s + "\r\n";
    };
    std::vector<std::string> titulos;
    for (const Coluna& c : ColunasPrincipais()) titulos.push_back(c.titulo);
    std::string s = linha("Linha", titulos);
    auto celulas = [](const Linha& l) {
        std::vector<std::string> v;
        for (const auto& c : l.celulas) v.push_back(c.first);
        return v;
    };
    auto texto = [&](const std::string& t) {
        bool quebra = false;
        const std::string limpo = SemControle(t, &quebra);
        if (!limpo.empty()) s += linha("T", {limpo});
    };
    for (const Linha& l : m_linhas) {
        if (l.tipo == Linha::Tipo::principal)
            s += linha("P", celulas(l));
        else if (l.tipo == Linha::Tipo::subordinada)
            s += linha("S", celulas(l));
        else
            texto(l.texto);
    }
    for (const std::string& f : m_final) texto(f);
    return s;
}

std::string CMontaRelatorio::Conteudo(Formato formato) const {
    switch (formato) {
    case Formato::csv:
        return Csv();
    case Formato::pdf:
        return GeraPdfPaginas(Paginas(), m_nomeRelatorio);
    case Formato::texto:
        break;
    }
    return Texto();
}

HRESULT CMontaRelatorio::GeraRelatorio() {
    if (!m_aberto) return E_UNEXPECTED;
    if (m_linhaAberta) FinalizaLinha();
    const Formato formato = FormatoDoArquivo(m_arquivo);
    const std::string conteudo = Conteudo(formato);
    // Without a QGuiApplication the program cannot draw a PDF.
    if (formato == Formato::pdf && conteudo.empty()) return E_UNEXPECTED;
    return GravaAtomico(m_arquivo, conteudo);
}
