// The cash report of a period ("CX"): day by day every coupon that passes the
// search filter, one line per coupon with its items on the same and on
// subordinate lines, its cancellation notice, payments and cheques; after
// each day its totals; at the end the period and tax totals.
#include "servers/movement/cash/CaixaRelatorioCaixa.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/money/Numeros.h"
#include "foundation/text/MoedaTexto.h"
#include "servers/master/MestreBase.h"
#include "servers/movement/cash/CaixaBase.h"
#include "servers/movement/cash/RelatorioMemo.h"

namespace {
// Every column's text (its width less one) fits its room in the line record.
constexpr bool CabeNoRegistro() {
    for (const ColunaRelatorioCaixa& c : kColunasCupomCaixa)
        if (c.largura < 1 || static_cast<size_t>(c.largura - 1) > kEspacoColunaCaixa) return false;
    for (const ColunaRelatorioCaixa& c : kColunasItemCaixa)
        if (c.largura < 1 || static_cast<size_t>(c.largura - 1) > kEspacoColunaCaixa) return false;
    return true;
}
static_assert(CabeNoRegistro());
static_assert(std::size(kColunasCupomCaixa) + std::size(kColunasItemCaixa) == kColunasLinhaCaixa);
}  // namespace

namespace {

HRESULT HR(int n) { return CMestreBase::GeraHResultErro(n); }

const char k250 = static_cast<char>(250);
const char k253 = static_cast<char>(253);
const char k254 = static_cast<char>(254);

std::string Campo(const void* base, size_t offset, size_t largura) {
    const char* p = static_cast<const char*>(base) + offset;
    return std::string(p, strnlen(p, largura));
}
// The same field seen where it lies, for a column's text (copied at once).
std::string_view Trecho(const void* base, size_t offset, size_t largura) {
    const char* p = static_cast<const char*>(base) + offset;
    return std::string_view(p, strnlen(p, largura));
}
template <class T>
T Numero(const uint8_t* dados, size_t offset) {
    T v{};
    std::memcpy(&v, dados + offset, sizeof v);
    return v;
}

CURRENCY CY(int64_t v) {
    CURRENCY c;
    c.int64 = v;
    return c;
}
std::string Milhar(int64_t valor4) { return FormataCYMilhar(CY(valor4)); }
std::string MilharPositivo(int64_t valor4) { return valor4 > 0 ? Milhar(valor4) : std::string(); }
std::string Casas(int64_t valor4, int32_t casas) { return FormataCYCasas(CY(valor4), casas); }

// A value of 8 decimals divided by 10 000 in decimal arithmetic: the money
// value of 4 decimals, half to even.
int64_t Para4Casas(int64_t valor8) {
    int64_t q = valor8 / 10000, r = valor8 % 10000;
    if (r < 0) {
        r += 10000;
        --q;
    }
    if (r > 5000 || (r == 5000 && (q & 1) != 0)) ++q;
    return q;
}

std::string Data4(uint16_t dma) {
    char b[16] = {};
    DMAParaTexto(dma, b, true);
    return b;
}
std::string Data2(uint16_t dma) {
    char b[16] = {};
    DMAParaTexto(dma, b, false);
    return b;
}

// The coupon's key month: a month code as it stands; a day (as some writers
// keep it) turned into its month; anything else no month.
uint16_t MesDaChave(uint16_t dataChave) {
    if (dataChave >= kMAMinimo && dataChave <= kMAMaximo) return dataChave;
    if (dataChave >= kDMAMinimo) return DMAParaMA(dataChave);
    return 0;
}

// HH:MM:SS of a time kept as the number HHMMSS (its last six digits).
std::string Hora(uint32_t hora) {
    char b[16];
    std::snprintf(b, sizeof b, "%06u", hora % 1000000u);
    const char t[8] = {b[0], b[1], ':', b[2], b[3], ':', b[4], b[5]};
    return std::string(t, sizeof t);
}

const char* Origem(uint8_t origem) {
    switch (origem) {
        case 0: return "Tela ECF";
        case 1: return "Pré-venda";
        case 2: return "ECF Duplano";
        case 3: return "DAV - Documento Auxilialr de Vendas";
        case 4: return "RVM - Registro Venda Manual";
        default: return "<erro>";
    }
}

const char* SituacaoTributaria(uint8_t s) {
    switch (s) {
        case 'D': return "Diferimento";
        case 'F': return "Substituição Tributária";
        case 'I': return "Isenta";
        case 'N': return "Não Tributada";
        case 'R': return "Redução da Base de Cálculo";
        case 'S': return "Suspensão";
        case 'T': return "Tributada";
        default: return "<Não Identificada>";
    }
}

const char* TipoAliquota(uint8_t t) {
    switch (t) {
        case 1: return "RBC";
        case 2: return "ABC";
        default: return "TN";
    }
}

// One entry of the tax table.
struct Aliquota {
    uint8_t tipo;
    int64_t aliquota;
    uint8_t tipoAliquota;
    uint8_t situacao;
    int64_t base8 = 0;   // its tax is worked out from the sum when the totals are written
};

// base x rate / 100 on 8 decimals (the rate with 4), half to even.
int64_t Imposto8(int64_t base8, int64_t aliquota4) {
    const __int128 p = static_cast<__int128>(base8) * aliquota4;
    const __int128 d = 1000000;
    __int128 q = p / d, r = p % d;
    if (r < 0) {
        r += d;
        --q;
    }
    if (r * 2 > d || (r * 2 == d && (q & 1) != 0)) ++q;
    return static_cast<int64_t>(q);
}

// Closes the sources on every way out of the report.
struct FechaFontes {
    IFontesRelatorioCaixa& fontes;
    ~FechaFontes() { fontes.Fecha(); }
};

}  // namespace

void CCaixaBase::MontaLinhaCaixa() {
    CEstadoRelatorioCaixa& e = *m_relatorioCaixa;
    if (!e.linhaAberta) {
        m_relatorio.InicializaLinha();
        e.linhaAberta = true;
    }
    if (e.detalhes) {
        // The first line declares the columns beside its cells.
        for (const CEstadoRelatorioCaixa::ColunaEscolhida& c : e.colunas) {
            m_relatorio.AdicionaDetalhe(c.campo, c.coluna->tipo, c.coluna->largura, 0, "", true);
            m_relatorio.Adiciona(std::string(e.linha.TextoDe(c.indice)), c.largura);
        }
        e.detalhes = false;
        return;
    }
    e.celulas.resize(e.colunas.size());
    for (size_t k = 0; k < e.colunas.size(); ++k)
        e.celulas[k] = {e.linha.TextoDe(e.colunas[k].indice), e.colunas[k].largura};
    m_relatorio.AdicionaCelulas(e.celulas);
}

// A subordinate line leaves the coupon's columns (201-226) blank.
void CCaixaBase::MontaLinhaSubordinadaCaixa() {
    CEstadoRelatorioCaixa& e = *m_relatorioCaixa;
    m_relatorio.InicializaLinhaSubordinada();
    if (e.detalhesSubordinada) {
        for (const CEstadoRelatorioCaixa::ColunaEscolhida& c : e.colunas) {
            m_relatorio.AdicionaDetalheSubordinada(c.campo, c.coluna->tipo, c.coluna->largura, 0, true);
            m_relatorio.AdicionaSubordinada(c.campo < 300 ? std::string() : std::string(e.linha.TextoDe(c.indice)),
                                            c.largura);
        }
        e.detalhesSubordinada = false;
    } else {
        for (const auto& [k, indice] : e.itensSubordinada) e.celulasSubordinada[k].texto = e.linha.TextoDe(indice);
        m_relatorio.AdicionaCelulas(e.celulasSubordinada);
    }
    m_relatorio.FinalizaLinhaSubordinada();
}

// Puts a column's text when the column is chosen: only the chosen columns'
// texts are made.
#define ZT_POE(campo, texto)                                                          \
    do {                                                                              \
        if (m_escolhidos[static_cast<size_t>((campo)-200)]) m_linha.Poe(campo, texto); \
    } while (0)

namespace {

// One cash report over its period: day by day the coupons that pass the
// filter, each coupon's line and its items, the day's totals; at the end the
// period's and the tax totals. Sums kept across the days live here.
class CRelatorioCaixaPeriodo {
public:
    CRelatorioCaixaPeriodo(CCaixaBase& caixa, CEstadoRelatorioCaixa& estado, IFontesRelatorioCaixa& fontes,
                           const tagREG_FITLRO_JQ_CX_CCPS& filtro);

    HRESULT Dia(uint16_t dia, const tagREG_TAB_JQ_CX_CCPS& cupons);
    HRESULT TotaisDoPeriodo();

private:
    uint32_t ChavePedido(const tagREG_JQ_CX_CCPS& c);
    void AntecipaDocumentos();
    HRESULT Cupom(const tagREG_JQ_CX_CCPS& c, uint32_t chavePedido);
    HRESULT ColunasDoCupom(const tagREG_JQ_CX_CCPS& c, uint32_t chavePedido, bool* passa);
    HRESULT ColunasDoPedido(uint32_t chavePedido);
    HRESULT ColunasDoCliente(const tagREG_JQ_CX_CCPS& c, bool* passa);
    HRESULT ColunaDoRepresentante();
    HRESULT Itens(const tagREG_JQ_CX_CCPS& c);
    HRESULT Item(const tagREG_JQ_CX_CCPS& c, const tagREG_JQ_CX_CIPS& it, bool* primeiro);
    HRESULT ColunasDoServico(uint32_t ponteiro);
    HRESULT ColunasDoProduto(const tagREG_JQ_CX_CIPS& it, uint16_t grades[3]);
    HRESULT ColunasFiscaisDoItem(const tagREG_JQ_CX_CIPS& it, uint16_t grades[3]);
    bool ItemPassaNoFiltro(const tagREG_JQ_CX_CIPS& it, bool servico) const;
    void SomaAliquota(const tagREG_JQ_CX_CIPS& it, bool servico);
    void Pagamentos(const tagREG_JQ_CX_CCPS& c);
    void Cheques(const tagREG_JQ_CX_CCPS& c);
    void TotaisDoDia(uint16_t dia);
    HRESULT TotalDoPeriodo();
    void TotaisDeImpostos();

    CCaixaBase& m_caixa;
    CEstadoRelatorioCaixa& m_estado;
    REG_LINHA_CAIXA& m_linha;
    CMontaRelatorio& m_rel;
    IFontesRelatorioCaixa& m_fontes;
    const tagREG_FITLRO_JQ_CX_CCPS& m_filtro;

    std::array<bool, 124> m_escolhidos{};   // by column number less 200
    bool m_comItens = false;                // an item column (300-399) is chosen
    const bool m_filtraProduto;
    const bool m_filtraServico;
    const bool m_filtraRepresentante;

    // The representative of the filter names column 224 of every coupon.
    std::string m_nomeRepresentante;
    bool m_representanteLido = false;

    // A product's columns as the report shows them, made from its two
    // records the first time the product comes and kept for the report
    // (only a product whose both reads succeeded): an item finds its
    // product's texts together with one lookup, rather than looking up two
    // records (each over many cache lines) and measuring six fields again.
    struct ColunasProduto {
        std::string codigo, descricao, unidade;
        std::string textos[3];
        uint16_t grades[3] = {0, 0, 0};
    };
    std::unordered_map<uint32_t, ColunasProduto> m_colunasProdutos;
    // A customer's columns and representative, kept the same way.
    struct ColunasCliente {
        uint32_t representante = 0;
        std::string codigo, nome, documento;
        std::string telefones[3];
    };
    std::unordered_map<uint32_t, ColunasCliente> m_colunasClientes;
    // A printer's columns (208, 217), kept the same way.
    struct ColunasEcf {
        std::string texto, local;
    };
    std::unordered_map<uint16_t, ColunasEcf> m_colunasEcfs;

    int m_cuponsDoDia = 0;
    int64_t m_totalDia = 0, m_totalDiaProduto8 = 0, m_totalDiaServico8 = 0;
    int64_t m_totalPeriodo = 0, m_totalPeriodoProduto8 = 0, m_totalPeriodoServico8 = 0, m_totalIPI = 0;
    std::vector<Aliquota> m_aliquotas;
    std::vector<uint32_t> m_pedidosDoDia;       // each of the day's coupons' order key (0: none)
    std::vector<uint32_t> m_chavesDocumentos;   // those the day's documents are asked for
};

CRelatorioCaixaPeriodo::CRelatorioCaixaPeriodo(CCaixaBase& caixa, CEstadoRelatorioCaixa& estado,
                                               IFontesRelatorioCaixa& fontes, const tagREG_FITLRO_JQ_CX_CCPS& filtro)
    : m_caixa(caixa), m_estado(estado), m_linha(estado.linha), m_rel(caixa.Relatorio()), m_fontes(fontes),
      m_filtro(filtro), m_filtraProduto(filtro.regPosProduto.lPonteiroProduto != 0),
      m_filtraServico(filtro.lPosServico != 0), m_filtraRepresentante(filtro.lPonteiroRepresentante != 0) {
    m_estado.colunas.clear();
    for (int32_t i = 0; i < m_rel.GetQtdeCampos(); ++i) {
        int32_t campo = 0;
        if (FAILED(m_rel.GetCampoEscolhido(i, &campo))) continue;
        if (campo >= 300 && campo <= 399) m_comItens = true;
        if (const ColunaRelatorioCaixa* c = ColunaCaixa(campo)) {
            m_escolhidos[static_cast<size_t>(campo - 200)] = true;
            m_estado.colunas.push_back({campo, c, c->tipo == kRelTipoValor ? kLarguraValorCaixa : c->largura,
                                        static_cast<size_t>(REG_LINHA_CAIXA::Indice(campo))});
        }
    }
    // A subordinate line's coupon cells are empty on every line: set once,
    // only its item cells are taken from each line.
    m_estado.celulasSubordinada.clear();
    m_estado.itensSubordinada.clear();
    for (size_t k = 0; k < m_estado.colunas.size(); ++k) {
        const CEstadoRelatorioCaixa::ColunaEscolhida& c = m_estado.colunas[k];
        m_estado.celulasSubordinada.push_back({std::string_view(), c.largura});
        if (c.campo >= 300) m_estado.itensSubordinada.push_back({k, c.indice});
    }
}

// A day's coupons, then the day's totals.
HRESULT CRelatorioCaixaPeriodo::Dia(uint16_t dia, const tagREG_TAB_JQ_CX_CCPS& cupons) {
    m_totalDia = m_totalDiaProduto8 = m_totalDiaServico8 = 0;
    m_cuponsDoDia = 0;
    m_pedidosDoDia.clear();
    for (const tagREG_JQ_CX_CCPS& c : cupons.RegCXCCPs) m_pedidosDoDia.push_back(ChavePedido(c));
    AntecipaDocumentos();
    size_t k = 0;
    for (const tagREG_JQ_CX_CCPS& c : cupons.RegCXCCPs) {
        const HRESULT hr = Cupom(c, m_pedidosDoDia[k++]);
        if (FAILED(hr)) return hr;
    }
    TotaisDoDia(dia);
    m_totalPeriodo += m_totalDia;
    return S_OK;
}

// The order key behind a coupon (225), from its pre-sale: 0 for none. Only a
// pre-sale's coupon has a pre-sale behind its key (a DAV's key would name
// another file); a failed pre-sale read gives none and the report goes on.
// Each coupon's pre-sale is read once, before the day's first line.
uint32_t CRelatorioCaixaPeriodo::ChavePedido(const tagREG_JQ_CX_CCPS& c) {
    const uint16_t mesChave = MesDaChave(c.iDataChave);
    if (c.cOrigem != 1 || c.lPosChave == 0 || mesChave == 0) return 0;
    uint32_t chavePedido = 0;
    if (FAILED(m_fontes.LeChavePedidoPreVenda(c.lPosChave, mesChave, &chavePedido))) chavePedido = 0;
    return chavePedido;
}

// The order documents of the day's pre-sale coupons, asked for together
// before the first coupon (one read of the central database rather than one
// a coupon); what that read could not answer each coupon asks alone.
void CRelatorioCaixaPeriodo::AntecipaDocumentos() {
    if (!m_fontes.DocumentoEmUso()) return;
    m_chavesDocumentos.clear();
    for (uint32_t chave : m_pedidosDoDia)
        if (chave != 0) m_chavesDocumentos.push_back(chave);
    if (!m_chavesDocumentos.empty()) m_fontes.AntecipaDocumentos(m_chavesDocumentos);
}

// One coupon: its line with its items, then its cancellation notice and its
// payments. A coupon whose customer has another representative than the
// filter's is left out.
HRESULT CRelatorioCaixaPeriodo::Cupom(const tagREG_JQ_CX_CCPS& c, uint32_t chavePedido) {
    m_linha.Limpa();
    m_estado.linhaAberta = false;
    bool passa = true;
    HRESULT hr = ColunasDoCupom(c, chavePedido, &passa);
    if (FAILED(hr) || !passa) return hr;

    hr = Itens(c);
    if (FAILED(hr)) return hr;
    if (m_estado.linhaAberta) {
        m_rel.FinalizaLinha();
        m_estado.linhaAberta = false;
    }
    m_linha.Limpa();

    if (c.cStatus != 0) {
        char b[80];
        std::snprintf(b, sizeof b, "%c*** Cupom Nº %06d foi cancelado ***", k253, static_cast<int>(c.lNumeroCupom));
        m_rel.AdicionaLinha(b);
    }
    if (m_filtro.cMostrarFormasPgto == 1) Pagamentos(c);
    return S_OK;
}

// The coupon's own columns (201-226); a coupon in force adds to the day's total.
HRESULT CRelatorioCaixaPeriodo::ColunasDoCupom(const tagREG_JQ_CX_CCPS& c, uint32_t chavePedido, bool* passa) {
    const uint16_t mesChave = MesDaChave(c.iDataChave);
    ZT_POE(201, FormataChaveMA(MontaChaveMA(mesChave, c.lPosChave)));
    HRESULT hr = ColunasDoPedido(chavePedido);
    if (FAILED(hr)) return hr;
    ZT_POE(202, Data4(c.iDataEmissao));
    ZT_POE(203, Hora(c.lHoraEmissao));
    ZT_POE(204, std::to_string(c.lNumeroCupom));
    ZT_POE(205, Origem(c.cOrigem));
    if (c.iPonteiroVendedor != 0) {
        const ZT_VENDEDOR* v = nullptr;
        hr = m_fontes.LeVendedor(c.iPonteiroVendedor, &v);
        if (FAILED(hr)) return hr;
        ZT_POE(206, Trecho(v->cDados, kVendedorCodigo, kVendedorTamanhoCodigo));
        ZT_POE(207, Trecho(v->cDados, kVendedorNome, kVendedorTamanhoNome));
    }
    if (c.iPonteiroECF != 0) {
        auto achado = m_colunasEcfs.find(c.iPonteiroECF);
        if (achado == m_colunasEcfs.end()) {
            const tagREG_EMISSORPS* em = nullptr;
            hr = m_fontes.LeEmissora(c.iPonteiroECF, &em);
            if (FAILED(hr)) return hr;
            ColunasEcf novas;
            novas.texto = Campo(em->cDados, kEmissoraTexto, kEmissoraTamanhoTexto);
            const std::string local = "Filial: " + std::to_string(Numero<uint16_t>(em->cDados, kEmissoraFilial)) +
                                      " Caixa: " + std::to_string(Numero<uint16_t>(em->cDados, kEmissoraNumeroCaixa)) +
                                      " Nº série: " + Campo(em->cDados, kEmissoraNumeroSerie, kEmissoraTamanhoSerie);
            novas.local = local.substr(0, 48);
            achado = m_colunasEcfs.emplace(c.iPonteiroECF, std::move(novas)).first;
        }
        ZT_POE(208, achado->second.texto);
        ZT_POE(217, achado->second.local);
    }
    hr = ColunasDoCliente(c, passa);
    if (FAILED(hr) || !*passa) return hr;
    ++m_cuponsDoDia;
    if (m_filtraRepresentante) {
        hr = ColunaDoRepresentante();
        if (FAILED(hr)) return hr;
    }
    if (c.iPonteiroCondicoesPgto != 0) {
        const _REG_COND_PAGTOPS* cond = nullptr;
        hr = m_fontes.LeCondicao(c.iPonteiroCondicoesPgto, &cond);
        if (FAILED(hr)) return hr;
        ZT_POE(212, Trecho(cond->cDados, kCondicaoNome, kCondicaoTamanhoNome));
    }
    ZT_POE(213, MilharPositivo(c.vValorDescItens));
    ZT_POE(214, MilharPositivo(c.vValorDescEspeciais));
    ZT_POE(215, MilharPositivo(c.vValorAcrescimos));
    ZT_POE(216, MilharPositivo(c.vValorTotal));
    ZT_POE(218, MilharPositivo(c.vValorRecebido));
    ZT_POE(219, MilharPositivo(c.vValorRecebido - c.vValorTotal));
    if (c.cStatus == 0) m_totalDia += c.vValorTotal - c.vValorAcrescimos;
    ZT_POE(220, std::to_string(c.lNrSeqUnico));
    return S_OK;
}

// The order key and document number (225, 226) of the coupon's order.
HRESULT CRelatorioCaixaPeriodo::ColunasDoPedido(uint32_t chavePedido) {
    if (chavePedido == 0) return S_OK;
    ZT_POE(225, FormataChaveMA(chavePedido));
    if (!m_fontes.DocumentoEmUso()) return S_OK;
    std::string numero;
    const HRESULT hr = m_fontes.LeNumeroDocumento(chavePedido, &numero);
    if (FAILED(hr)) return hr;
    ZT_POE(226, numero);
    return S_OK;
}

// The customer's columns (209-211, 221-223), or the consumer's CPF/CNPJ
// without a customer; `passa` false for a customer of another representative.
HRESULT CRelatorioCaixaPeriodo::ColunasDoCliente(const tagREG_JQ_CX_CCPS& c, bool* passa) {
    if (c.lPonteiroCliente == 0) {
        ZT_POE(211, Trecho(c.cCPF_CNPJ, 0, sizeof c.cCPF_CNPJ));
        return S_OK;
    }
    auto achado = m_colunasClientes.find(c.lPonteiroCliente);
    if (achado == m_colunasClientes.end()) {
        const ZTCFRT* cli = nullptr;
        const HRESULT hr = m_fontes.LeCliente(c.lPonteiroCliente, &cli);
        if (FAILED(hr)) return hr;
        ColunasCliente novas;
        novas.representante = static_cast<uint32_t>(Numero<int32_t>(cli->cDados, kCfrtRepresentante));
        novas.codigo = Campo(cli->cDados, kCfrtCodigo, kCfrtTamanhoCodigo);
        novas.nome = Campo(cli->cDados, kCfrtNome, kCfrtTamanhoNome);
        novas.documento = Campo(cli->cDados, kCfrtCnpjCpf, kCfrtTamanhoCnpjCpf);
        for (int k = 0; k < 3; ++k)
            novas.telefones[k] =
                Campo(cli->cDados, kCxCfrtTextosA[k], 7) + " - " + Campo(cli->cDados, kCxCfrtTextosB[k], 11);
        achado = m_colunasClientes.emplace(c.lPonteiroCliente, std::move(novas)).first;
    }
    const ColunasCliente& cli = achado->second;
    if (m_filtraRepresentante && cli.representante != m_filtro.lPonteiroRepresentante) {
        *passa = false;
        return S_OK;
    }
    ZT_POE(209, cli.codigo);
    ZT_POE(210, cli.nome);
    ZT_POE(211, cli.documento);
    for (int k = 0; k < 3; ++k) ZT_POE(221 + k, cli.telefones[k]);
    return S_OK;
}

// Column 224, the filter's representative, read once per report.
HRESULT CRelatorioCaixaPeriodo::ColunaDoRepresentante() {
    if (!m_representanteLido) {
        const ZTCFRT* r = nullptr;
        const HRESULT hr = m_fontes.LeRepresentante(m_filtro.lPonteiroRepresentante, &r);
        if (FAILED(hr)) return hr;
        m_nomeRepresentante = Campo(r->cDados, kCfrtNome, 49);
        m_representanteLido = true;
    }
    ZT_POE(224, m_nomeRepresentante);
    return S_OK;
}

// The coupon's line with its items: the first shown item on the coupon's
// line, the next ones on subordinate lines. Without item columns the coupon's
// line stands alone and the items only count in the totals.
HRESULT CRelatorioCaixaPeriodo::Itens(const tagREG_JQ_CX_CCPS& c) {
    if (c.pRegItensCXps.empty()) {
        ZT_POE(302, "*** Não foram destacados itens ***");
        m_caixa.MontaLinhaCaixa();
        return S_OK;
    }
    if (!m_comItens) m_caixa.MontaLinhaCaixa();
    bool primeiro = true;
    for (const tagREG_JQ_CX_CIPS& it : c.pRegItensCXps) {
        const HRESULT hr = Item(c, it, &primeiro);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// One item: its columns, its line when it passes the item filters, its share
// of the day's item totals and, in force, of the tax totals.
HRESULT CRelatorioCaixaPeriodo::Item(const tagREG_JQ_CX_CCPS& c, const tagREG_JQ_CX_CIPS& it, bool* primeiro) {
    const uint32_t ponteiro = it.regPosProduto.lPonteiroProduto;
    if (ponteiro == 0) return S_OK;
    const bool servico = it.cTipo != 0;
    m_linha.LimpaItens();
    uint16_t grades[3] = {0, 0, 0};
    if (m_comItens) {
        const HRESULT hr = servico ? ColunasDoServico(ponteiro) : ColunasDoProduto(it, grades);
        if (FAILED(hr)) return hr;
        ZT_POE(303, Casas(it.vQuantidade, 3));
        ZT_POE(305, FormataValor8Casas(it.vValorUnitario, 2));
        ZT_POE(306, FormataValor8Casas(it.vValorDescUnit, 4) + (it.cDescontoEmPercentual != 0 ? " %" : ""));
        ZT_POE(323, Casas(it.vValorAcreUnit, 2));
    }
    if (m_filtro.cSitTributariaECF != 0 && m_filtro.cSitTributariaECF != it.cSitTributariaECF) return S_OK;
    if (m_comItens) {
        const HRESULT hr = ColunasFiscaisDoItem(it, grades);
        if (FAILED(hr)) return hr;
    }
    if (ItemPassaNoFiltro(it, servico)) {
        if (m_comItens) {
            if (*primeiro)
                m_caixa.MontaLinhaCaixa();
            else
                m_caixa.MontaLinhaSubordinadaCaixa();
            m_linha.Limpa();
        }
        *primeiro = false;
        (servico ? m_totalDiaServico8 : m_totalDiaProduto8) += it.vValorFinalVenda;
    }
    if (c.cStatus == 0 && it.cStatus == 0) SomaAliquota(it, servico);
    return S_OK;
}

// A service's code, description and unit (a service without a unit of
// measure leaves 304 empty).
HRESULT CRelatorioCaixaPeriodo::ColunasDoServico(uint32_t ponteiro) {
    const _REG_SERVICOSPS* s = nullptr;
    HRESULT hr = m_fontes.LeServico(ponteiro, &s);
    if (FAILED(hr)) return hr;
    ZT_POE(301, Trecho(s->cDados, kServicoCodigo, kServicoTamanhoCodigo));
    ZT_POE(302, Trecho(s->cDados, kServicoDescricao, kServicoTamanhoDescricao));
    const uint16_t unidade = Numero<uint16_t>(s->cDados, kServicoUnidade);
    if (unidade != 0) {
        const REG_HV_UNIDADEPS* u = nullptr;
        hr = m_fontes.LeUnidade(unidade, &u);
        if (FAILED(hr)) return hr;
        ZT_POE(304, Trecho(u->cDados, kUnidadeSigla, 11));
    }
    ZT_POE(310, "S");
    return S_OK;
}

// A product's code, description, unit, IPI and texts; its grids in `grades`.
// The product's own columns are made from its two records the first time it
// comes and kept for the report.
HRESULT CRelatorioCaixaPeriodo::ColunasDoProduto(const tagREG_JQ_CX_CIPS& it, uint16_t grades[3]) {
    const uint32_t ponteiro = it.regPosProduto.lPonteiroProduto;
    auto achado = m_colunasProdutos.find(ponteiro);
    if (achado == m_colunasProdutos.end()) {
        const _REG_PRODUTOLITEPS* p = nullptr;
        HRESULT hr = m_fontes.LeProdutoLight(ponteiro, &p);
        if (FAILED(hr)) return hr;
        ColunasProduto novas;
        novas.codigo = Campo(p->cDados, kProdutoLiteCodigo, 19);
        novas.descricao = Campo(p->cDados, kProdutoLiteDescricao, 121);
        novas.unidade = Campo(p->cDados, kProdutoLiteUnidade, 11);
        novas.grades[0] = Numero<uint16_t>(p->cDados, kProdutoLiteGrade1);
        novas.grades[1] = Numero<uint16_t>(p->cDados, kProdutoLiteGrade2);
        novas.grades[2] = Numero<uint16_t>(p->cDados, kProdutoLiteGrade3);
        const _REG_PRODUTOPS* completo = nullptr;
        hr = m_fontes.LeProduto(ponteiro, &completo);
        if (FAILED(hr)) return hr;
        novas.textos[0] = Campo(completo->cDados, kProdutoTexto1, kProdutoTamanhoTexto);
        novas.textos[1] = Campo(completo->cDados, kProdutoTexto2, kProdutoTamanhoTexto);
        novas.textos[2] = Campo(completo->cDados, kProdutoTexto3, kProdutoTamanhoTexto);
        achado = m_colunasProdutos.emplace(ponteiro, std::move(novas)).first;
    }
    const ColunasProduto& c = achado->second;
    ZT_POE(301, c.codigo);
    ZT_POE(302, c.descricao);
    ZT_POE(304, c.unidade);
    ZT_POE(310, "P");
    for (int k = 0; k < 3; ++k) grades[k] = c.grades[k];
    ZT_POE(322, Casas(it.vValorTotalIPI, 2));
    ZT_POE(316, c.textos[0]);
    ZT_POE(317, c.textos[1]);
    ZT_POE(318, c.textos[2]);
    return S_OK;
}

// The item's tax columns, its kit (whose grids then name the grid items) and
// its grid items' texts.
HRESULT CRelatorioCaixaPeriodo::ColunasFiscaisDoItem(const tagREG_JQ_CX_CIPS& it, uint16_t grades[3]) {
    ZT_POE(320, SituacaoTributaria(it.cSitTributariaECF));
    ZT_POE(321, Trecho(it.cComplemento, 0, sizeof it.cComplemento));
    ZT_POE(308, it.cIntegrouEstoque == 1 ? "Sim" : "Não");
    ZT_POE(309, MilharPositivo(it.vAliquota));
    ZT_POE(319, TipoAliquota(it.cTipoAliquota));
    ZT_POE(307, Casas(Para4Casas(it.vValorFinalVenda), 2));
    ZT_POE(311, it.cStatus != 0 ? "Sim" : "Não");
    if (it.lPonteiroProdutoKit != 0) {
        const _REG_PRODUTOLITEPS* kit = nullptr;
        const HRESULT hr = m_fontes.LeProdutoLight(it.lPonteiroProdutoKit, &kit);
        if (FAILED(hr)) return hr;
        ZT_POE(312, Trecho(kit->cDados, kProdutoLiteDescricao, 61));
        grades[0] = Numero<uint16_t>(kit->cDados, kProdutoLiteGrade1);
        grades[1] = Numero<uint16_t>(kit->cDados, kProdutoLiteGrade2);
        grades[2] = Numero<uint16_t>(kit->cDados, kProdutoLiteGrade3);
    }
    const uint16_t itensGrade[3] = {it.regPosProduto.iPonteiroItemGrade1, it.regPosProduto.iPonteiroItemGrade2,
                                    it.regPosProduto.iPonteiroItemGrade3};
    for (int k = 0; k < 3; ++k) {
        if (grades[k] == 0 || itensGrade[k] == 0) continue;
        std::string texto;
        if (m_fontes.TextoGrade(grades[k], itensGrade[k], &texto) == S_OK) ZT_POE(313 + k, texto);
    }
    return S_OK;
}

// The filter's product or service and its price table.
bool CRelatorioCaixaPeriodo::ItemPassaNoFiltro(const tagREG_JQ_CX_CIPS& it, bool servico) const {
    const uint32_t ponteiro = it.regPosProduto.lPonteiroProduto;
    if (!servico) {
        if (m_filtraProduto && ponteiro != m_filtro.regPosProduto.lPonteiroProduto) return false;
        return m_filtro.iPonteiroTabelaPrecosPro == 0 || it.iPonteiroTabelaPrecos == m_filtro.iPonteiroTabelaPrecosPro;
    }
    if (m_filtraServico && ponteiro != m_filtro.lPosServico) return false;
    return m_filtro.iPonteiroTabelaPrecosSer == 0 || it.iPonteiroTabelaPrecos == m_filtro.iPonteiroTabelaPrecosSer;
}

// An item in force: its IPI, and its value on the tax table's entry of its
// kind, rate, rate type and tax situation.
void CRelatorioCaixaPeriodo::SomaAliquota(const tagREG_JQ_CX_CIPS& it, bool servico) {
    if (!servico) m_totalIPI += it.vValorTotalIPI;
    const uint8_t tipo = servico ? 1 : 0;
    auto a = std::find_if(m_aliquotas.begin(), m_aliquotas.end(), [&](const Aliquota& x) {
        return x.tipo == tipo && x.aliquota == it.vAliquota && x.tipoAliquota == it.cTipoAliquota &&
               x.situacao == it.cSitTributariaECF;
    });
    if (a == m_aliquotas.end()) {
        m_aliquotas.push_back(Aliquota{tipo, it.vAliquota, it.cTipoAliquota, it.cSitTributariaECF});
        a = m_aliquotas.end() - 1;
    }
    a->base8 += it.vValorFinalVenda;
}

// The coupon's condition and one line of its payments (instalment, form,
// value, due day, change, cheques); the cheques listed when the filter asks.
void CRelatorioCaixaPeriodo::Pagamentos(const tagREG_JQ_CX_CCPS& c) {
    if (c.iPonteiroCondicoesPgto != 0) {
        const _REG_COND_PAGTOPS* cond = nullptr;
        const std::string nome = SUCCEEDED(m_fontes.LeCondicao(c.iPonteiroCondicoesPgto, &cond))
                                     ? Campo(cond->cDados, kCondicaoNome, kCondicaoTamanhoNome)
                                     : std::string("<erro>");
        m_rel.AdicionaLinha("Condições de Pagamento: " + nome);
    }
    std::string pagamentos = std::string(1, k253) + " Pagamentos: ";
    bool temCheques = false;
    const size_t nParcelas = c.pRegParcelasCXps.size();
    for (size_t n = 0; n < nParcelas; ++n) {
        const tagREG_JQ_CX_CPPS& p = c.pRegParcelasCXps[n];
        pagamentos += " (";
        if (nParcelas >= 2) pagamentos += std::to_string(n + 1) + "º - ";
        const _REG_DOCUMENTOPS* forma = nullptr;
        pagamentos += SUCCEEDED(m_fontes.LeFormaPagamento(p.iPonteiroFormaPgto, &forma))
                          ? Campo(forma->cDados, kDocumentoNome, kDocumentoTamanhoNome)
                          : std::string("<erro>");
        pagamentos += " " + Milhar(p.vValorParcela) + " " + Data4(p.iDataVencimento);
        if (p.vValorRecebido > 0 && p.vValorRecebido != p.vValorParcela)
            pagamentos += " Troco: " + Milhar(p.vValorRecebido - p.vValorParcela) + "  ";
        if (!p.pRegChequesParcelasCXps.empty()) {
            temCheques = true;
            pagamentos += " - ";
            for (size_t q = 0; q < p.pRegChequesParcelasCXps.size(); ++q)
                pagamentos += std::to_string(q + 1) + "º - " + Milhar(p.pRegChequesParcelasCXps[q].vValorCheque) + " ";
        }
        pagamentos += ") ";
    }
    m_rel.AdicionaLinha(pagamentos);
    if (m_filtro.cMostrarDetalhesCheques == 1 && temCheques) Cheques(c);
}

// Two lines per cheque of the coupon.
void CRelatorioCaixaPeriodo::Cheques(const tagREG_JQ_CX_CCPS& c) {
    m_rel.AdicionaLinha("");
    m_rel.AdicionaLinha("Listagem dos Cheques");
    for (size_t n = 0; n < c.pRegParcelasCXps.size(); ++n) {
        for (const tagREG_JQ_CX_CP_CHQPS& q : c.pRegParcelasCXps[n].pRegChequesParcelasCXps) {
            m_rel.AdicionaLinha(std::string(1, k253) + "Parcela: " + std::to_string(n + 1) + "  Data: " +
                                Data2(q.iDataDisponivel) + "  Valor: " + Milhar(q.vValorCheque) +
                                "  Banco: " + Campo(q.cCodBanco, 0, 6) + "  Agência: " + Campo(q.cAgencia, 0, 8) +
                                "  Conta: " + Campo(q.cConta, 0, 16) + "  Número: " + Campo(q.cNrCheque, 0, 8) +
                                "  Série: " + Campo(q.cSerie, 0, 8));
            m_rel.AdicionaLinha(std::string(1, k253) + "Titular: " + Campo(q.cTitular, 0, 32) +
                                "  CPF/CNPJ: " + Campo(q.cCNPJ_CPF, 0, 20) + "  Mensagem: " +
                                Campo(q.cMensagem, 0, 128));
        }
    }
}

// Day lines: the day itself names them; a day without coupons has none.
void CRelatorioCaixaPeriodo::TotaisDoDia(uint16_t dia) {
    if (m_cuponsDoDia == 0) return;
    const std::string data = Data4(dia);
    const auto totalDoItem = [&](const char* tipo, int64_t total8) {
        m_rel.AdicionaLinha("");
        m_rel.AdicionaLinha(std::string(1, k253) + "Total do item (" + tipo + ") no dia " + data + ": " +
                            FormataValor8Casas(total8, 2));
        m_rel.AdicionaLinha("");
    };
    if (m_filtraProduto) {
        totalDoItem("Produto", m_totalDiaProduto8);
        m_totalPeriodoProduto8 += m_totalDiaProduto8;
    }
    if (m_filtraServico) {
        totalDoItem("Serviço", m_totalDiaServico8);
        m_totalPeriodoServico8 += m_totalDiaServico8;
    }
    if (!m_filtraProduto && !m_filtraServico && m_totalDia != 0) {
        m_rel.AdicionaLinha(std::string{k253, k250} + "Total do dia " + data + ": " + Milhar(m_totalDia));
        m_rel.AdicionaLinha("");
    }
}

// The period's and the tax totals, each when the filter asks.
HRESULT CRelatorioCaixaPeriodo::TotaisDoPeriodo() {
    if (m_filtro.cMostrarTotalPeriodo == 1) {
        const HRESULT hr = TotalDoPeriodo();
        if (FAILED(hr)) return hr;
    }
    if (m_filtro.cMostrarTotalAliquotas == 1) TotaisDeImpostos();
    return S_OK;
}

HRESULT CRelatorioCaixaPeriodo::TotalDoPeriodo() {
    std::string t{k253, k254, k250};
    if (m_filtro.iPonteiroVendedor != 0) {
        const ZT_VENDEDOR* v = nullptr;
        const HRESULT hr = m_fontes.LeVendedor(m_filtro.iPonteiroVendedor, &v);
        if (FAILED(hr)) return hr;
        t += "*** Vendedor : " + Campo(v->cDados, kVendedorNome, kVendedorTamanhoNome) + " ***    ";
    }
    t += "Totais no Período (" + Data4(m_filtro.iDataInicial) + " - " + Data4(m_filtro.iDataFinal) +
         ") Geral ---> " + Milhar(m_totalPeriodo);
    if (m_totalPeriodoProduto8 > 0) t += " Item (Produto)---> " + FormataValor8Casas(m_totalPeriodoProduto8, 2);
    if (m_totalPeriodoServico8 > 0) t += " Item (Serviço)---> " + FormataValor8Casas(m_totalPeriodoServico8, 2);
    m_rel.AdicionaLinha(t);
    m_rel.AdicionaLinha("");
    return S_OK;
}

void CRelatorioCaixaPeriodo::TotaisDeImpostos() {
    m_rel.AdicionaLinha("");
    m_rel.AdicionaLinha(std::string(1, k254) + "*** Totais de Impostos ***");
    for (const Aliquota& a : m_aliquotas) {
        m_rel.AdicionaLinha("Alíquota: " + Milhar(a.aliquota) + " - " + (a.tipo == 0 ? "ICMS" : "ISSQN") + " - " +
                            SituacaoTributaria(a.situacao));
        m_rel.AdicionaLinha("Valores:  " + Casas(Para4Casas(a.base8), 2) + " - " + Casas(Para4Casas(Imposto8(a.base8, a.aliquota)), 2));
        m_rel.AdicionaLinha("");
    }
    m_rel.AdicionaLinha("Valor Total do IPI: " + Casas(m_totalIPI, 2));
    m_rel.AdicionaLinha("");
}

}  // namespace

#undef ZT_POE

HRESULT CCaixaBase::GeraRelatorioCaixa(const std::string& arquivoTmp, const std::string& relatorio,
                                       const std::string& razaoSocial, const tagREG_FITLRO_JQ_CX_CCPS& filtro) {
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    if (!m_relatorioCaixa) m_relatorioCaixa = std::make_shared<CEstadoRelatorioCaixa>();
    CEstadoRelatorioCaixa& e = *m_relatorioCaixa;
    e.linhaAberta = false;
    e.detalhes = true;
    e.detalhesSubordinada = true;

    std::shared_ptr<IFontesRelatorioCaixa> fontesPtr =
        m_fontesRelatorioCaixa ? m_fontesRelatorioCaixa : CriaFontesRelatorioCaixa();
    IFontesRelatorioCaixa& fontes = *fontesPtr;
    HRESULT hr = fontes.Abre(m_empresa, m_usuario, m_sessao);
    if (FAILED(hr)) return hr;
    FechaFontes fecha{fontes};

    CProducaoRelatorio producao(m_relatorio);
    hr = producao.Abre(m_empresa, m_usuario, m_sessao, razaoSocial, "CX", arquivoTmp, relatorio);
    if (FAILED(hr)) return hr;
    m_relatorio.SetCabecalhoPeriodo(filtro.iDataInicial, filtro.iDataFinal, 1);
    // A row is a coupon, or an item of it.
    m_relatorio.SetColunasChave({204, 301});

    CRelatorioCaixaPeriodo periodo(*this, e, fontes, filtro);
    hr = PercorrePeriodo(filtro, [&](uint16_t dia, const tagREG_TAB_JQ_CX_CCPS& cupons) {
        return periodo.Dia(dia, cupons);
    });
    if (FAILED(hr)) return hr;
    hr = periodo.TotaisDoPeriodo();
    if (FAILED(hr)) return hr;
    hr = producao.Gera();
    if (FAILED(hr)) return hr;
    return S_OK;
}
