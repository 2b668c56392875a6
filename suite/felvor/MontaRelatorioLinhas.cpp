// The report's lines as the server hands them over: opened, their cells
// stored as records and measured as the layout would place them, closed into
// the line store (and the document being written), and the column
// declarations they carry.
#include "suite/felvor/MontaRelatorio.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "suite/felvor/DocumentoCorrente.h"
#include "suite/felvor/LinhasGuardadas.h"
#include "suite/felvor/LugaresColunas.h"
#include "suite/felvor/Paginador.h"
#include "suite/felvor/RegistroLinhas.h"

using namespace felvor;

void CMontaRelatorio::AbreLinha(Linha::Tipo tipo) {
    if (m_linhaAberta) FinalizaLinha();
    m_tipoAberta = tipo;
    m_tamanhoAberta = 0;
    m_linhaAberta = true;
    m_celulasAbertas = 0;
    m_posicaoAberta = tipo == Linha::Tipo::subordinada ? kRecuoSubordinada : 0;
    m_fimAberta = 0;
    m_declaracoesAbertura = m_declaracoes;
}

void CMontaRelatorio::InicializaLinha() {
    AbreLinha(Linha::Tipo::principal);
    m_detalhe = 0;
}

void CMontaRelatorio::PoeCelulaGuardada(const std::string& texto, int32_t largura) {
    const auto l = static_cast<int64_t>(largura);
    // Two numbers of at most 10 bytes each, then the text.
    const size_t tamanho = texto.size();
    char* const inicio = m_aberta.size() - m_tamanhoAberta >= 20 + tamanho ? m_aberta.data() + m_tamanhoAberta
                                                                            : FimAberta(20 + tamanho);
    char* fim = PoeNumero(inicio, (static_cast<uint64_t>(l) << 1) ^ static_cast<uint64_t>(l >> 63));
    fim = PoeNumero(fim, tamanho);
    if (tamanho > 0) std::memcpy(fim, texto.data(), tamanho);
    m_tamanhoAberta += static_cast<size_t>(fim - inicio) + tamanho;
    if (m_largurasValidas)
        PoeNoLugar(m_tipoAberta == Linha::Tipo::principal ? m_colunas : m_colunasSubordinadas, m_celulasAbertas,
                   largura, texto, &m_posicaoAberta, [&](size_t de, std::string_view, size_t cheio) {
                       if (cheio > 0) m_fimAberta = std::max(m_fimAberta, de + cheio);
                   });
    ++m_celulasAbertas;
}

// The cells one after the other as PoeCelulaGuardada puts each, the room
// for all of them made once and the line's measure kept in locals.
void CMontaRelatorio::PoeCelulasGuardadas(std::span<const TextoCelula> celulas) {
    size_t maximo = 0;
    for (const TextoCelula& c : celulas) maximo += 20 + c.texto.size();
    char* const inicio = FimAberta(maximo);
    char* fim = inicio;
    const bool principal = m_tipoAberta == Linha::Tipo::principal;
    const std::vector<Coluna>& decl = principal ? m_colunas : m_colunasSubordinadas;
    const bool mede = m_largurasValidas;
    // The declared columns' places (the same for every line of a kind),
    // made again when a declaration changed them.
    const CLugaresColunas::Lugar* lugares = nullptr;
    size_t declaradas = 0;
    if (mede) {
        std::unique_ptr<CLugaresColunas>& feitos = principal ? m_lugaresPrincipal : m_lugaresSubordinada;
        uint64_t& versao = principal ? m_versaoLugaresPrincipal : m_versaoLugaresSubordinada;
        if (!feitos || versao != m_versaoColunas || feitos->Declaradas() != decl.size()) {
            feitos = std::make_unique<CLugaresColunas>(decl, principal ? 0 : kRecuoSubordinada);
            versao = m_versaoColunas;
        }
        lugares = feitos->Lugares();
        declaradas = feitos->Declaradas();
    }
    const uint32_t primeira = m_celulasAbertas;
    const size_t total = celulas.size();
    const auto poe = [&fim](const TextoCelula& c) {
        const auto l = static_cast<int64_t>(c.largura);
        fim = PoeNumero(fim, (static_cast<uint64_t>(l) << 1) ^ static_cast<uint64_t>(l >> 63));
        const size_t tamanho = c.texto.size();
        if (tamanho == 0) {   // an empty cell (many are): its length alone
            *fim++ = 0;
            return;
        }
        fim = PoeNumero(fim, tamanho);
        CopiaCurta(fim, c.texto.data(), tamanho);
        fim += tamanho;
    };
    // The cells in declared columns first: of them only the last with text
    // is noted (its index among them, +1; 0: none).
    const size_t nasDeclaradas = primeira < declaradas ? std::min(total, declaradas - primeira) : 0;
    size_t comTexto = 0;
    size_t k = 0;
    for (; k < nasDeclaradas; ++k) {
        const TextoCelula& c = celulas[k];
        poe(c);
        if (!c.texto.empty()) comTexto = k + 1;
    }
    size_t posicao = m_posicaoAberta, fimAberta = m_fimAberta;
    if (nasDeclaradas > 0) {
        const CLugaresColunas::Lugar& x = lugares[primeira + nasDeclaradas - 1];
        posicao = x.de + x.largura;
    }
    // The cells past them are placed one by one.
    for (; k < total; ++k) {
        const TextoCelula& c = celulas[k];
        poe(c);
        if (mede)
            PoeNoLugar(decl, primeira + static_cast<uint32_t>(k), c.largura, c.texto, &posicao,
                       [&](size_t de, std::string_view, size_t cheio) {
                           if (cheio > 0) fimAberta = std::max(fimAberta, de + cheio);
                       });
    }
    const auto i = primeira + static_cast<uint32_t>(total);
    // The declared columns lie one after the other, so of these cells'
    // texts (measured as PoeNoLugar measures a declared column's cell) the
    // last one not all blanks in a column with a width ends furthest: only
    // it is measured, the cells before it only while the last texts are
    // blanks or in columns of no width.
    for (size_t j = comTexto; j-- > 0;) {
        const CLugaresColunas::Lugar& x = lugares[primeira + j];
        const std::string_view texto = celulas[j].texto;
        const size_t n = std::min(texto.size(), x.largura);
        const size_t cheio = ApagaDireita(texto.substr(0, n)).size();
        if (cheio > 0) {
            fimAberta = std::max(fimAberta, (x.aDireita ? x.de + x.largura - n : x.de) + cheio);
            break;
        }
    }
    m_tamanhoAberta += static_cast<size_t>(fim - inicio);
    m_celulasAbertas = i;
    m_posicaoAberta = posicao;
    m_fimAberta = fimAberta;
}

void CMontaRelatorio::AdicionaCelulas(std::span<const TextoCelula> celulas) {
    if (!m_linhaAberta) InicializaLinha();
    PoeCelulasGuardadas(celulas);
}

char* CMontaRelatorio::FimAberta(size_t n) {
    if (m_aberta.size() - m_tamanhoAberta < n) m_aberta.resize(std::max(2 * m_aberta.size(), m_tamanhoAberta + n));
    return m_aberta.data() + m_tamanhoAberta;
}

void CMontaRelatorio::Adiciona(const std::string& texto, int32_t largura) {
    if (!m_linhaAberta) InicializaLinha();
    PoeCelulaGuardada(texto, largura);
}

// The line being closed, measured as the layout would measure it: as its
// cells came, unless it declared columns itself.
void CMontaRelatorio::Mede() {
    Linha l;
    l.tipo = m_tipoAberta;
    l.bytes = Aberta();
    const bool medida = m_declaracoes == m_declaracoesAbertura;
    if (l.tipo == Linha::Tipo::principal) {
        // Without declared columns the layout takes the chosen fields'.
        if (m_colunas.empty())
            m_largurasValidas = false;
        else
            m_largoPrincipal = std::max(m_largoPrincipal, medida ? m_fimAberta : LarguraLinha(l, m_colunas, 0));
        ++m_principaisGuardadas;
    } else if (l.tipo == Linha::Tipo::subordinada) {
        m_largoSubordinada = std::max(
            m_largoSubordinada, medida ? m_fimAberta : LarguraLinha(l, m_colunasSubordinadas, kRecuoSubordinada));
        ++m_subordinadasGuardadas;
    } else {
        bool quebra = false;
        m_largoTexto = std::max(m_largoTexto, ApagaDireita(SemControle(l.bytes, &quebra)).size());
    }
}

void CMontaRelatorio::FinalizaLinha() {
    if (!m_linhaAberta) return;
    if (m_largurasValidas) Mede();
    m_linhaAberta = false;
    if (!m_guardadas) m_guardadas = std::make_unique<CLinhasGuardadas>(m_memoriaLinhas);
    m_guardadas->Poe(m_tipoAberta, Aberta());
    m_bytesGuardados += m_tamanhoAberta;
    if (m_corrente) {
        // A text whose pages the lines no longer fit is let go at once.
        if (m_moldeCorrente && !MoldeMantido())
            m_corrente.reset();
        else
            m_corrente->Poe(m_tipoAberta, Aberta());
    } else if (!m_correnteIniciado && m_bytesGuardados >= (m_formato == Formato::csv ? 0 : kInicioTexto)) {
        ComecaCorrente();
    }
    m_tamanhoAberta = 0;
}
void CMontaRelatorio::InicializaLinhaSubordinada() {
    AbreLinha(Linha::Tipo::subordinada);
    m_detalheSubordinada = 0;
}

void CMontaRelatorio::AdicionaSubordinada(const std::string& texto, int32_t largura) {
    if (!m_linhaAberta) InicializaLinhaSubordinada();
    PoeCelulaGuardada(texto, largura);
}

void CMontaRelatorio::FinalizaLinhaSubordinada() { FinalizaLinha(); }

// A line that declares the columns again replaces the earlier declarations.
bool CMontaRelatorio::Declara(std::vector<Coluna>& colunas, size_t* indice, Coluna coluna) {
    bool muda = true;
    if (*indice >= colunas.size() || !(colunas[*indice] == coluna)) ++m_versaoColunas;
    if (*indice < colunas.size()) {
        const Coluna& antes = colunas[*indice];
        muda = antes.largura != coluna.largura || Numerica(antes.tipo) != Numerica(coluna.tipo);
        colunas[*indice] = std::move(coluna);
    } else {
        colunas.push_back(std::move(coluna));
    }
    ++*indice;
    return muda;
}

void CMontaRelatorio::AdicionaDetalhe(int32_t campo, int32_t tipo, int32_t largura, int32_t, const std::string& titulo,
                                      bool) {
    const std::string* doCatalogo = m_catalogo.Titulo(campo);
    ++m_declaracoes;
    if (Declara(m_colunas, &m_detalhe, {campo, tipo, largura, !titulo.empty() ? titulo : doCatalogo ? *doCatalogo : ""}) &&
        m_principaisGuardadas > 0)
        m_largurasValidas = false;
}

void CMontaRelatorio::AdicionaDetalheSubordinada(int32_t campo, int32_t tipo, int32_t largura, int32_t, bool) {
    const std::string* doCatalogo = m_catalogo.Titulo(campo);
    ++m_declaracoes;
    if (Declara(m_colunasSubordinadas, &m_detalheSubordinada, {campo, tipo, largura, doCatalogo ? *doCatalogo : ""}) &&
        m_subordinadasGuardadas > 0)
        m_largurasValidas = false;
}

void CMontaRelatorio::AdicionaLinha(const std::string& texto) {
    AbreLinha(Linha::Tipo::texto);
    std::memcpy(FimAberta(texto.size()), texto.data(), texto.size());
    m_tamanhoAberta = texto.size();
    FinalizaLinha();
}

void CMontaRelatorio::AdicionaLinhaPaginaFinal(const std::string& texto) { m_final.push_back(texto); }
