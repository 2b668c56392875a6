// The sales report (one line per coupon, with item and instalment lines) and
// the report of the quantities sold per product or service, both through the
// report builder, with every outside record read once per report.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/money/Numeros.h"
#include "foundation/text/MoedaTexto.h"
#include "platform/win/OleAuto.h"
#include "servers/master/MestreBase.h"
#include "servers/movement/cash/CaixaBase.h"
#include "servers/movement/cash/RelatorioMemo.h"

namespace {

// Text of at most `largura` characters from byte `offset` of a record.
std::string Texto(const uint8_t* registro, size_t offset, size_t largura) {
    const char* t = reinterpret_cast<const char*>(registro + offset);
    return std::string(t, strnlen(t, largura));
}
template <class T>
T Campo(const uint8_t* registro, size_t offset) {
    T v{};
    std::memcpy(&v, registro + offset, sizeof v);
    return v;
}

CURRENCY Cy(int64_t v) {
    CURRENCY c;
    c.int64 = v;
    return c;
}
// The platform's currency product: raw product / 10 000.
int64_t Multiplica(int64_t a, int64_t b) {
    CY r;
    r.int64 = 0;
    if (FAILED(VarCyMul(Cy(a), Cy(b), &r))) return 0;
    return r.int64;
}
// The item's unit discount in money (8 decimals): a discount given as a
// percentage (8 decimals) is taken of the unit price first.
int64_t DescontoUnitario(const tagREG_JQ_CX_CIPS& item) {
    if (item.cDescontoEmPercentual == 0) return item.vValorDescUnit;
    const __int128 d = static_cast<__int128>(item.vValorUnitario) * item.vValorDescUnit / (100 * 100000000LL);
    return static_cast<int64_t>(d);
}
// a * 100 / b as an 8-decimal value (a and b of the same scale); 0 when b is 0.
int64_t Percentual8(int64_t a, int64_t b) {
    if (b == 0) return 0;
    const __int128 p = static_cast<__int128>(a) * 100 * 100000000;
    return static_cast<int64_t>(p / b);
}
std::string Dia2(uint16_t dma) {
    char b[16];
    DMAParaTexto(dma, b, false);
    return b;
}
std::string Dia4(uint16_t dma) {
    char b[16];
    DMAParaTexto(dma, b, true);
    return b;
}
std::string Apara(const std::string& s) {
    const size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}
bool IguaisSemCaixa(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
bool MesmaPosicao(const _REG_POSICAO_PRODUTOPS& a, const _REG_POSICAO_PRODUTOPS& b) {
    return a.lPonteiroProduto == b.lPonteiroProduto && a.iPonteiroItemGrade1 == b.iPonteiroItemGrade1 &&
           a.iPonteiroItemGrade2 == b.iPonteiroItemGrade2 && a.iPonteiroItemGrade3 == b.iPonteiroItemGrade3;
}

// The sales report's fields: width, column kind, and the detail width where it differs.
struct DefinicaoCampo {
    int32_t largura;
    int32_t tipo;
    int32_t larguraDetalhe;
    int32_t larguraSubordinada;
};
const std::map<int32_t, DefinicaoCampo>& CamposVendas() {
    static const std::map<int32_t, DefinicaoCampo> campos = [] {
        std::map<int32_t, DefinicaoCampo> m;
        auto poe = [&](int32_t campo, int32_t largura, int32_t tipo) { m[campo] = {largura, tipo, largura, largura}; };
        poe(401, 20, 1);
        m[402] = {0, 7, 4, 122};
        poe(403, 12, 1);
        poe(404, 12, 32);
        poe(405, 14, 34);
        poe(406, 14, 32);
        poe(407, 0, 1);   // the text's length + 1
        for (int32_t c = 408; c <= 410; ++c) poe(c, 52, 1);
        for (int32_t c = 411; c <= 413; ++c) poe(c, 62, 1);
        poe(414, 30, 1);
        poe(415, 12, 1);
        poe(416, 52, 1);
        poe(417, 22, 1);
        poe(418, 82, 1);
        poe(419, 22, 1);
        for (int32_t c = 420; c <= 422; ++c) poe(c, 6, 1);
        poe(423, 14, 32);
        poe(424, 14, 32);
        poe(425, 14, 1);
        poe(426, 20, 32);
        poe(501, 6, 1);
        poe(502, 42, 1);
        poe(503, 6, 1);
        poe(504, 50, 1);
        poe(505, 10, 1);
        poe(506, 12, 1);
        const int32_t larguras[] = {32, 52, 25, 20, 32, 42, 8, 30, 10, 22, 8, 26, 40, 2};
        for (int32_t k = 0; k < 14; ++k) poe(507 + k, larguras[k], 1);
        poe(521, 10, 1);
        poe(522, 50, 1);
        poe(523, 8, 32);
        for (int32_t c = 524; c <= 530; ++c) poe(c, 14, 32);
        poe(601, 7, 1);
        poe(602, 14, 1);
        poe(603, 14, 1);
        poe(701, 6, 1);
        poe(702, 12, 1);
        poe(703, 52, 1);
        poe(704, 10, 1);
        poe(705, 14, 32);
        poe(801, 6, 1);
        poe(802, 6, 1);
        poe(803, 14, 32);
        poe(804, 14, 32);
        poe(805, 20, 1);
        poe(806, 20, 1);
        return m;
    }();
    return campos;
}

// The definition of a field by its number (401..899); nullptr for others.
const DefinicaoCampo* DefinicaoVendas(int32_t campo) {
    static const auto indice = [] {
        std::array<const DefinicaoCampo*, 500> v{};
        for (const auto& [c, d] : CamposVendas()) v[static_cast<size_t>(c - 400)] = &d;
        return v;
    }();
    if (campo < 400 || campo >= 900) return nullptr;
    return indice[static_cast<size_t>(campo - 400)];
}

}  // namespace

uint16_t CCaixaBase::DataPagamentoComissao(const ZT_VENDEDOR& vendedor, uint16_t emissao) {
    const uint8_t semana = vendedor.cDados[kVendedorDiaSemana];
    if (semana != 0) {
        const int d = PegaDiaSemana(emissao);
        int soma = static_cast<int>(semana) - d;
        if (d >= semana) soma += 7;
        return static_cast<uint16_t>(emissao + soma);
    }
    const uint8_t* dias = vendedor.cDados + kVendedorDiasPagamento;
    if (dias[0] == 0) return emissao;
    // At most two months' walk finds a day of the month (each payment day is
    // cut to the month's length, so the first one matches within a month).
    for (uint32_t x = emissao; x <= kDMAMaximo && x <= static_cast<uint32_t>(emissao) + 62; ++x) {
        uint16_t dd = 0, mm = 0, aa = 0;
        DesmontaDMA(static_cast<uint16_t>(x), &dd, &mm, &aa);
        uint16_t d2 = 0, m2 = 0, a2 = 0;
        DesmontaDMA(MontaDMA(31, mm, aa), &d2, &m2, &a2);   // the month's last day
        for (int k = 0; k < 4; ++k) {
            if (dias[k] == 0) continue;
            if (std::min<uint16_t>(dias[k], d2) == dd) return static_cast<uint16_t>(x);
        }
    }
    return emissao;
}

void CCaixaBase::MontaLinhaVendas(bool detalhes) {
    if (!m_linhaAberta) {
        m_relatorio.InicializaLinha();
        m_linhaAberta = 1;
    }
    for (const LinhaVendas::Coluna& d : m_linhaVendas.Colunas()) {
        const std::string& texto = m_linhaVendas.Texto(d.campo);
        const int32_t largura = d.campo == 407 ? static_cast<int32_t>(texto.size()) + 1 : d.largura;
        m_relatorio.Adiciona(texto, largura);
        if (detalhes)
            m_relatorio.AdicionaDetalhe(d.campo, d.tipo, d.campo == 407 ? largura : d.larguraDetalhe, 0, "", true);
    }
}

void CCaixaBase::MontaLinhaSubordinadaVendas(bool detalhes) {
    m_relatorio.InicializaLinhaSubordinada();
    for (const LinhaVendas::Coluna& d : m_linhaVendas.Colunas()) {
        const std::string& texto = m_linhaVendas.Texto(d.campo);
        const int32_t largura = d.campo == 407 ? static_cast<int32_t>(texto.size()) + 1 : d.larguraSubordinada;
        m_relatorio.AdicionaSubordinada(texto, largura);
        if (detalhes) m_relatorio.AdicionaDetalheSubordinada(d.campo, d.tipo, largura, 0, true);
    }
    m_relatorio.FinalizaLinhaSubordinada();
}

void CCaixaBase::MontaLinhaVendasQuantidade(const CAMPOS_REL_VENDAS_QUANT& l) {
    for (int32_t i = 0; i < m_relatorio.GetQtdeCampos(); ++i) {
        int32_t campo = 0;
        if (FAILED(m_relatorio.GetCampoEscolhido(i, &campo))) continue;
        std::string texto;
        int32_t largura = 0, tipo = 1;
        switch (campo) {
            case 1101: texto = l.filialNumero; largura = 7; break;
            case 1102: texto = l.filialNome; largura = 41; break;
            case 1103: texto = l.codigo; largura = 21; break;
            case 1104: texto = l.descricao; largura = 121; break;
            case 1105: texto = l.unidade; largura = 6; break;
            case 1106: case 1107: case 1108: texto = l.codigoGrade[campo - 1106]; largura = 7; break;
            case 1109: case 1110: case 1111: texto = l.descricaoGrade[campo - 1109]; largura = 41; break;
            case 1112: texto = FormataCYCasas(Cy(l.vQuantidade), 3); largura = 14; tipo = 33; break;
            default: continue;
        }
        m_relatorio.Adiciona(texto, largura);
        if (m_detalhesColunas) m_relatorio.AdicionaDetalhe(campo, tipo, largura, 0, "", true);
    }
    m_detalhesColunas = 0;
}

namespace {

// A product item's fields of the sales report, and the nature of operation its
// taxation gives.
HRESULT CamposVendasProduto(CCaixaBase::LinhaVendas& c, CRelatorioMemo& memo, const tagREG_JQ_CX_CIPS& item,
                            const tagREG_EMISSORPS& emissora, int32_t ponteiro, uint16_t tabela, uint16_t& natureza) {
    const _REG_PRODUTOLITEPS* light = nullptr;
    memo.ProdutoLight(ponteiro, tabela, &light);   // the fields stay empty when it fails
    const uint8_t* l = light->cDados;
    if (c.Quer(401)) c[401] = Texto(l, kProdutoLiteCodigo, 19);
    if (c.Quer(402)) c[402] = Texto(l, kProdutoLiteDescricao, 121);
    if (c.Quer(403)) c[403] = Texto(l, kProdutoLiteUnidade, 11);
    if (c.Quer(414)) c[414] = Texto(l, kProdutoLiteClassificacao, 29);
    if (c.Quer(407)) c[407] = "Produto";
    if (c.Quer(601)) c[601] = "ICMS";
    if (c.Quer(426)) c[426] = FormataCYCasas(Cy(item.vValorTotalIPI), 2);
    const uint16_t n96 = Campo<uint16_t>(emissora.cDados, kEmissoraNaturezaProduto);
    const uint16_t n98 = Campo<uint16_t>(emissora.cDados, kEmissoraNaturezaEspecial);
    const uint16_t n100 = Campo<uint16_t>(emissora.cDados, kEmissoraNaturezaSubstituicao);
    if (item.cSitTributariaECF == 'F' || l[kProdutoLiteSitTributaria] == 'F')
        natureza = n100;
    else if (l[kProdutoLiteNaturezaEspecial] == 1)
        natureza = n98;
    else
        natureza = n96;
    const _REG_PRODUTOPS* completo = nullptr;
    HRESULT hr = memo.Produto(ponteiro, tabela, &completo);
    if (FAILED(hr)) return hr;
    if (c.Quer(411)) c[411] = Texto(completo->cDados, kProdutoTexto1, kProdutoTamanhoTexto);
    if (c.Quer(412)) c[412] = Texto(completo->cDados, kProdutoTexto2, kProdutoTamanhoTexto);
    if (c.Quer(413)) c[413] = Texto(completo->cDados, kProdutoTexto3, kProdutoTamanhoTexto);
    const REG_HV_TABELA_PRECOPS* t = nullptr;
    memo.TabelaPreco(true, tabela, &t);
    if (c.Quer(415)) c[415] = Texto(t->cDados, kTabelaPrecoCodigo, 11);
    if (c.Quer(416)) c[416] = Texto(t->cDados, kTabelaPrecoNome, 51);
    const uint16_t grades[3] = {Campo<uint16_t>(l, kProdutoLiteGrade1), Campo<uint16_t>(l, kProdutoLiteGrade2),
                                Campo<uint16_t>(l, kProdutoLiteGrade3)};
    const uint16_t itens[3] = {item.regPosProduto.iPonteiroItemGrade1, item.regPosProduto.iPonteiroItemGrade2,
                               item.regPosProduto.iPonteiroItemGrade3};
    for (int k = 0; k < 3; ++k) {
        if (grades[k] == 0 || itens[k] == 0) continue;
        const _REG_ITENS_GRADE_PRODUTOPS* g = nullptr;
        memo.ItemGrade(grades[k], itens[k], &g);
        if (c.Quer(408 + k)) c[408 + k] = Texto(g->cDados, kItemGradeDescricao, 51);
        if (c.Quer(420 + k)) c[420 + k] = Texto(g->cDados, kItemGradeCodigo, 5);
    }
    return S_OK;
}

// A service item's fields of the sales report, and the services' nature of operation.
HRESULT CamposVendasServico(CCaixaBase::LinhaVendas& c, CRelatorioMemo& memo, const tagREG_EMISSORPS& emissora,
                            int32_t ponteiro, uint16_t tabela, uint16_t& natureza) {
    const _REG_SERVICOSPS* s = nullptr;
    HRESULT hr = memo.Servico(ponteiro, tabela, &s);
    if (FAILED(hr)) return hr;
    if (c.Quer(401)) c[401] = Texto(s->cDados, kServicoCodigo, 19);
    if (c.Quer(402)) c[402] = Texto(s->cDados, kServicoDescricao, 121);
    if (c.Quer(414)) c[414] = Texto(s->cDados, kServicoClassificacao, 29);
    if (c.Quer(407)) c[407] = "Serviço";
    if (c.Quer(601)) c[601] = "ISS";
    const uint16_t unidade = Campo<uint16_t>(s->cDados, kServicoUnidade);
    if (unidade != 0) {
        const REG_HV_UNIDADE_RELATORIOPS* u = nullptr;
        hr = memo.UnidadeRelatorio(unidade, &u);
        if (FAILED(hr)) return hr;
        if (c.Quer(403)) c[403] = Texto(u->cDados, kUnidadeRelatorioSigla, 11);
    }
    natureza = Campo<uint16_t>(emissora.cDados, kEmissoraNaturezaServico);
    const REG_HV_TABELA_PRECOPS* t = nullptr;
    memo.TabelaPreco(false, tabela, &t);
    if (c.Quer(415)) c[415] = Texto(t->cDados, kTabelaPrecoCodigo, 11);
    if (c.Quer(416)) c[416] = Texto(t->cDados, kTabelaPrecoNome, 51);
    return S_OK;
}

}  // namespace

HRESULT CCaixaBase::CamposVendasItem(CRelatorioMemo& memo, const tagREG_JQ_CX_CCPS& cupom,
                                     const tagREG_JQ_CX_CIPS& item, const tagREG_EMISSORPS& emissora,
                                     const ZT_VENDEDOR* vendedor, uint16_t hoje,
                                     const std::string& pagamentoComissao) {
    auto& c = m_linhaVendas;
    const int32_t ponteiro = static_cast<int32_t>(item.regPosProduto.lPonteiroProduto);
    const uint16_t tabela = item.iPonteiroTabelaPrecos;
    uint16_t natureza = 0;
    HRESULT hr = item.cTipo == 0 ? CamposVendasProduto(c, memo, item, emissora, ponteiro, tabela, natureza)
                                 : CamposVendasServico(c, memo, emissora, ponteiro, tabela, natureza);
    if (FAILED(hr)) return hr;
    const tagREG_NATUREZAPS* n = nullptr;
    hr = memo.Natureza(natureza, hoje, &n);
    if (FAILED(hr)) return hr;
    if (c.Quer(417)) c[417] = Texto(n->cDados, kNaturezaCodigo, 21);
    if (c.Quer(418)) c[418] = Texto(n->cDados, kNaturezaDescricao, 81);
    if (c.Quer(419)) c[419] = Texto(n->cDados, kNaturezaTexto, 21);

    if (c.Quer(404)) c[404] = FormataCYCasas(Cy(item.vQuantidade), 2);
    const int64_t descontoUnitario = DescontoUnitario(item);
    if (c.Quer(405)) c[405] = FormataValor8Casas(Multiplica(descontoUnitario, item.vQuantidade), 4);
    if (c.Quer(406)) c[406] = FormataValor8Casas(item.vValorFinalVenda, 2);
    if (c.Quer(423)) c[423] = FormataValor8Casas(item.vValorUnitario, 2);
    if (c.Quer(424)) c[424] = FormataValor8Casas(descontoUnitario, 2);
    if (c.Quer(425) && descontoUnitario > 0 && item.vValorUnitario != 0)
        c[425] = FormataValor8Casas(Percentual8(descontoUnitario, item.vValorUnitario), 2).substr(0, 5);
    if (c.Quer(602)) c[602] = FormataCYCasas(Cy(item.vAliquota), 2);
    // Final value (8 decimals) times the rate (a percentage, 4 decimals) / 100.
    if (c.Quer(603)) c[603] = FormataValor8Casas(Multiplica(item.vValorFinalVenda, item.vAliquota) / 100, 2);
    if (vendedor) {
        const uint16_t taxas[2] = {Campo<uint16_t>(vendedor->cDados, kVendedorComissao1),
                                   Campo<uint16_t>(vendedor->cDados, kVendedorComissao2)};
        const std::string& pagamento = pagamentoComissao;
        for (int k = 0; k < 2; ++k) {
            if (c.Quer(801 + k)) c[801 + k] = FormataCYCasas(Cy(static_cast<int64_t>(taxas[k]) * 100), 2);
            // Rates in hundredths of a percent.
            const __int128 comissao = static_cast<__int128>(item.vValorFinalVenda) * taxas[k] / 10000;
            if (c.Quer(803 + k)) c[803 + k] = FormataValor8Casas(static_cast<int64_t>(comissao), 2);
            if (c.Quer(805 + k)) c[805 + k] = pagamento;
        }
    }
    return S_OK;
}

// One sales report over its period: day by day the coupons in force, each
// coupon's line, then its items and instalments beside the coupon's fields,
// either on the coupon's line and its subordinate lines or each on a line of
// its own that repeats the coupon's fields.
class CRelatorioVendasPeriodo {
public:
    CRelatorioVendasPeriodo(CCaixaBase& caixa, CRelatorioMemo& memo, const tagREG_FITLRO_JQ_CX_CCPS& filtro);

    HRESULT LeEmissoraDoFiltro();
    HRESULT Dia(uint16_t dia, const tagREG_TAB_JQ_CX_CCPS& cupons);
    void FechaLinha();

private:
    HRESULT Cupom(const tagREG_JQ_CX_CCPS& cupom);
    HRESULT ColunasDoCupom(const tagREG_JQ_CX_CCPS& cupom);
    HRESULT ColunasDoCliente(uint32_t ponteiro);
    HRESULT ColunasDaCondicao(uint16_t ponteiro);
    void ColunasDosValores(const tagREG_JQ_CX_CCPS& cupom);
    HRESULT ItensEParcelas(const tagREG_JQ_CX_CCPS& cupom);
    HRESULT ColunasDoItem(const tagREG_JQ_CX_CCPS& cupom, const tagREG_JQ_CX_CIPS& item, bool* mostra);
    bool ItemPassaNoFiltro(const tagREG_JQ_CX_CIPS& item);
    void ColunasDaParcela(const tagREG_JQ_CX_CPPS& parcela, size_t numero);
    void EscreveLinha(bool primeira);
    void LinhaInteira();

    CCaixaBase& m_caixa;
    CRelatorioMemo& m_memo;
    CMontaRelatorio& m_rel;
    CCaixaBase::LinhaVendas& m_linha;
    const tagREG_FITLRO_JQ_CX_CCPS& m_filtro;
    const bool m_subordinadas;
    bool m_camposItem = false;      // an item field (401-499) is chosen
    bool m_camposParcela = false;   // an instalment field (701-799) is chosen
    // The filter's product classification, without its outer blanks.
    const std::string m_classe;
    // The natures of the items come from the filter's ECF; a report of every
    // ECF takes each coupon's own.
    const tagREG_EMISSORPS* m_emissoraFiltro = nullptr;
    uint16_t m_hoje = 0;
    // The first line and the first subordinate line carry the column details.
    bool m_detalhes = true, m_detalhesSubordinada = true;

    // The coupon being written: its seller, its ECF and its commission payment day.
    const ZT_VENDEDOR* m_vendedor = nullptr;
    const tagREG_EMISSORPS* m_emissora = nullptr;
    std::string m_pagamentoComissao;
};

CRelatorioVendasPeriodo::CRelatorioVendasPeriodo(CCaixaBase& caixa, CRelatorioMemo& memo,
                                                 const tagREG_FITLRO_JQ_CX_CCPS& filtro)
    : m_caixa(caixa), m_memo(memo), m_rel(caixa.Relatorio()), m_linha(caixa.m_linhaVendas), m_filtro(filtro),
      m_subordinadas(m_rel.GetUtilizaLinhaSub(true)),
      m_classe(Apara(std::string(filtro.cClassificacao, strnlen(filtro.cClassificacao, sizeof filtro.cClassificacao)))) {
    // The columns: the chosen fields this report knows, in their order.
    std::vector<CCaixaBase::LinhaVendas::Coluna> colunas;
    for (int32_t i = 0; i < m_rel.GetQtdeCampos(); ++i) {
        int32_t campo = 0;
        if (FAILED(m_rel.GetCampoEscolhido(i, &campo))) continue;
        if (campo >= 401 && campo <= 499) m_camposItem = true;
        if (campo >= 701 && campo <= 799) m_camposParcela = true;
        if (const DefinicaoCampo* d = DefinicaoVendas(campo))
            colunas.push_back({campo, d->largura, d->tipo, d->larguraDetalhe, d->larguraSubordinada});
    }
    m_linha.Escolhe(std::move(colunas));
}

// The filter's ECF, when it names one, and the day the natures are valid on.
HRESULT CRelatorioVendasPeriodo::LeEmissoraDoFiltro() {
    if (m_filtro.iPonteiroECF != 0) {
        const HRESULT hr = m_memo.Emissora(m_filtro.iPonteiroECF, &m_emissoraFiltro);
        if (FAILED(hr)) return hr;
    }
    m_hoje = PegaDMAHoje();
    // The natures in force are today's: outside the system's days there is
    // no today, and day 0 would pick natures no day has.
    if (m_hoje == 0) {
        m_caixa.GravaLog("Data atual fora do período do sistema (01/01/1927 a 31/12/2026)");
        return CMestreBase::GeraHResultErro(ERRO_CX_ESTADO);
    }
    return S_OK;
}

// A day's coupons in force. A day outside the calendar is refused, as the
// coupon search refuses it, even when it holds no coupon.
HRESULT CRelatorioVendasPeriodo::Dia(uint16_t dia, const tagREG_TAB_JQ_CX_CCPS& cupons) {
    if (cupons.RegCXCCPs.empty() && !DMAValido(dia)) return CMestreBase::GeraHResultErro(ERRO_CX_ARGUMENTO);
    for (const tagREG_JQ_CX_CCPS& cupom : cupons.RegCXCCPs) {
        if (cupom.cStatus == 1 || cupom.cStatus == 2) continue;
        const HRESULT hr = Cupom(cupom);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// Closes the line still open.
void CRelatorioVendasPeriodo::FechaLinha() {
    if (m_caixa.m_linhaAberta) {
        m_rel.FinalizaLinha();
        m_caixa.m_linhaAberta = 0;
    }
}

// One coupon: its own fields, then one line for it alone when no item or
// instalment field is chosen, else its items and instalments.
HRESULT CRelatorioVendasPeriodo::Cupom(const tagREG_JQ_CX_CCPS& cupom) {
    m_linha.Zera();
    const HRESULT hr = ColunasDoCupom(cupom);
    if (FAILED(hr)) return hr;
    if (!m_camposItem && !m_camposParcela) {
        // One line per coupon, closed here with or without subordinate lines
        // (the coupon has none to add).
        LinhaInteira();
        return S_OK;
    }
    return ItensEParcelas(cupom);
}

// The coupon's branch, seller, number and day, customer, condition and values
// (501-530); the seller kept for the items' commissions.
HRESULT CRelatorioVendasPeriodo::ColunasDoCupom(const tagREG_JQ_CX_CCPS& cupom) {
    auto& c = m_linha;
    HRESULT hr = S_OK;
    if (cupom.iPonteiroFilial != 0) {
        const tagREG_FILIALPS* f = nullptr;
        hr = m_memo.Filial(cupom.iPonteiroFilial, &f);
        if (FAILED(hr)) return hr;
        if (c.Quer(501)) c[501] = std::to_string(Campo<uint16_t>(f->cDados, kFilialNumero));
        if (c.Quer(502)) c[502] = Texto(f->cDados, kFilialNomeRelatorio, 41);
    }
    m_vendedor = nullptr;
    if (cupom.iPonteiroVendedor != 0) {
        hr = m_memo.Vendedor(cupom.iPonteiroVendedor, &m_vendedor);
        if (FAILED(hr)) return hr;
        if (c.Quer(503)) c[503] = Texto(m_vendedor->cDados, kVendedorCodigo, kVendedorTamanhoCodigo);
        if (c.Quer(504)) c[504] = Texto(m_vendedor->cDados, kVendedorNome, kVendedorTamanhoNome);
    }
    if (c.Quer(505)) c[505] = std::to_string(cupom.lNumeroCupom);
    if (c.Quer(506)) c[506] = Dia2(cupom.iDataEmissao);
    if (static_cast<int32_t>(cupom.lPonteiroCliente) > 0) {
        hr = ColunasDoCliente(cupom.lPonteiroCliente);
        if (FAILED(hr)) return hr;
    }
    if (cupom.iPonteiroCondicoesPgto != 0) {
        hr = ColunasDaCondicao(cupom.iPonteiroCondicoesPgto);
        if (FAILED(hr)) return hr;
    }
    ColunasDosValores(cupom);
    return S_OK;
}

// The customer's record fields (507-520).
HRESULT CRelatorioVendasPeriodo::ColunasDoCliente(uint32_t ponteiro) {
    auto& c = m_linha;
    const ZTCFRT* cli = nullptr;
    const HRESULT hr = m_memo.Cliente(static_cast<int32_t>(ponteiro), &cli);
    if (FAILED(hr)) return hr;
    const uint8_t* k = cli->cDados;
    if (c.Quer(507)) c[507] = Texto(k, 1068, 31);
    if (c.Quer(508)) c[508] = Texto(k, 984, 51);
    if (c.Quer(509)) c[509] = Texto(k, 1132, 24);
    if (c.Quer(510)) c[510] = Texto(k, 1184, 19);
    if (c.Quer(511)) c[511] = Texto(k, 2862, 31);
    if (c.Quer(512)) c[512] = Texto(k, 2610, 41);
    if (c.Quer(513)) c[513] = std::to_string(Campo<int32_t>(k, 2584));
    if (c.Quer(514)) c[514] = Texto(k, 2894, 22);
    if (c.Quer(515)) c[515] = Texto(k, 2960, 9);
    if (c.Quer(516)) c[516] = Texto(k, 2938, 21);
    if (c.Quer(517)) c[517] = Texto(k, 3034, 7);
    if (c.Quer(518)) c[518] = Texto(k, 2978, 25);
    if (c.Quer(519)) c[519] = Texto(k, 2652, 39);
    if (c.Quer(520)) c[520] = Texto(k, 3058, 1);
    return S_OK;
}

// The payment condition's code, name and, when it uses one, its value (521-523).
HRESULT CRelatorioVendasPeriodo::ColunasDaCondicao(uint16_t ponteiro) {
    auto& c = m_linha;
    const _REG_COND_PAGTOPS* cond = nullptr;
    const HRESULT hr = m_memo.Condicao(ponteiro, &cond);
    if (FAILED(hr)) return hr;
    if (c.Quer(521)) c[521] = Texto(cond->cDados, kCondicaoCodigo, kCondicaoTamanhoCodigo);
    if (c.Quer(522)) c[522] = Texto(cond->cDados, kCondicaoNome, kCondicaoTamanhoNome);
    if (c.Quer(523) && cond->cDados[kCondicaoUsaValor] == 1)
        c[523] = FormataCYCasas(Cy(static_cast<int64_t>(Campo<int16_t>(cond->cDados, kCondicaoValor)) * 10000), 2);
    return S_OK;
}

// The gross value and discount of the coupon's products and of its services,
// each discount also as a percentage, and the coupon's total (524-530).
void CRelatorioVendasPeriodo::ColunasDosValores(const tagREG_JQ_CX_CCPS& cupom) {
    auto& c = m_linha;
    if (c.Quer(530)) c[530] = FormataCYCasas(Cy(cupom.vValorTotal), 2);
    bool somas = false;
    for (int32_t k = 524; k <= 529; ++k) somas = somas || c.Quer(k);
    if (!somas) return;
    int64_t somaP = 0, descP = 0, somaS = 0, descS = 0;
    for (const tagREG_JQ_CX_CIPS& it : cupom.pRegItensCXps) {
        const int64_t bruto = Multiplica(it.vQuantidade, it.vValorUnitario);
        const int64_t desconto = Multiplica(it.vQuantidade, DescontoUnitario(it));
        if (it.cTipo == 0) {
            somaP += bruto;
            descP += desconto;
        } else {
            somaS += bruto;
            descS += desconto;
        }
    }
    if (c.Quer(524)) c[524] = FormataValor8Casas(somaP, 2);
    if (c.Quer(525)) c[525] = FormataValor8Casas(descP, 2);
    if (c.Quer(526) && descP > 0 && somaP != 0) c[526] = FormataValor8Casas(Percentual8(descP, somaP), 2);
    if (c.Quer(527)) c[527] = FormataValor8Casas(somaS, 2);
    if (c.Quer(528)) c[528] = FormataValor8Casas(descS, 2);
    if (c.Quer(529) && descS > 0 && somaS != 0) c[529] = FormataValor8Casas(Percentual8(descS, somaS), 2);
}

// The coupon's items and instalments side by side, the n-th shown item with
// the next instalment, as many lines as the longer list; an item left out
// (cancelled or outside the filter) takes no instalment and writes no line.
HRESULT CRelatorioVendasPeriodo::ItensEParcelas(const tagREG_JQ_CX_CCPS& cupom) {
    // Each line on its own repeats the coupon's fields.
    const auto copia = m_subordinadas ? std::vector<std::pair<int32_t, std::string>>() : m_linha.Copia();
    // The commission payment day depends on the seller and the day only.
    m_pagamentoComissao = m_vendedor && (m_linha.Quer(805) || m_linha.Quer(806))
                              ? Dia4(CCaixaBase::DataPagamentoComissao(*m_vendedor, cupom.iDataEmissao))
                              : std::string();
    const size_t nItens = cupom.pRegItensCXps.size(), nParcelas = cupom.pRegParcelasCXps.size();
    const size_t n = std::max(m_camposItem ? nItens : 0, m_camposParcela ? nParcelas : 0);
    m_emissora = m_emissoraFiltro;
    if (!m_emissora && m_camposItem) {
        const HRESULT hr = m_memo.Emissora(cupom.iPonteiroECF, &m_emissora);
        if (FAILED(hr)) return hr;
    }
    size_t parcela = 0, escritas = 0;
    for (size_t i = 0; i < n; ++i) {
        if (m_camposItem && i < nItens) {
            bool mostra = true;
            const HRESULT hr = ColunasDoItem(cupom, cupom.pRegItensCXps[i], &mostra);
            if (FAILED(hr)) return hr;
            if (!mostra) continue;
        }
        if (m_camposParcela && parcela < nParcelas) {
            ColunasDaParcela(cupom.pRegParcelasCXps[parcela], parcela + 1);
            ++parcela;
        }
        EscreveLinha(escritas == 0);
        ++escritas;
        m_linha.Zera();
        if (!m_subordinadas) m_linha.Restaura(copia);
    }
    if (m_subordinadas) FechaLinha();
    return S_OK;
}

// An item's fields when it is in force and passes the filter; `mostra` false
// for an item left out.
HRESULT CRelatorioVendasPeriodo::ColunasDoItem(const tagREG_JQ_CX_CCPS& cupom, const tagREG_JQ_CX_CIPS& item,
                                               bool* mostra) {
    if (item.cStatus == 1 || item.cStatus == 2 || !ItemPassaNoFiltro(item)) {
        *mostra = false;
        return S_OK;
    }
    if (item.regPosProduto.lPonteiroProduto == 0 || item.cStatus != 0) return S_OK;
    return m_caixa.CamposVendasItem(m_memo, cupom, item, *m_emissora, m_vendedor, m_hoje, m_pagamentoComissao);
}

// A product: the filter's classification (the start of the product's, case
// ignored), price table and product position; a service: the filter's price
// table and service. A filter that names a product or a service leaves out
// every item of the other kind.
bool CRelatorioVendasPeriodo::ItemPassaNoFiltro(const tagREG_JQ_CX_CIPS& item) {
    const _REG_POSICAO_PRODUTOPS& filtroPos = m_filtro.regPosProduto;
    bool passa = true;
    if (item.cTipo == 0) {
        if (!m_classe.empty()) {
            const _REG_PRODUTOLITEPS* l = nullptr;
            if (FAILED(m_memo.ProdutoLight(static_cast<int32_t>(item.regPosProduto.lPonteiroProduto),
                                           item.iPonteiroTabelaPrecos, &l)))
                passa = false;
            else
                passa = IguaisSemCaixa(Apara(Texto(l->cDados, kProdutoLiteClassificacao, 29)).substr(0, m_classe.size()),
                                       m_classe);
        }
        if (m_filtro.iPonteiroTabelaPrecosPro && item.iPonteiroTabelaPrecos != m_filtro.iPonteiroTabelaPrecosPro)
            passa = false;
        if ((filtroPos.lPonteiroProduto || m_filtro.lPosServico) && !MesmaPosicao(item.regPosProduto, filtroPos))
            passa = false;
    } else {
        if (m_filtro.iPonteiroTabelaPrecosSer && item.iPonteiroTabelaPrecos != m_filtro.iPonteiroTabelaPrecosSer)
            passa = false;
        if ((m_filtro.lPosServico || filtroPos.lPonteiroProduto) &&
            item.regPosProduto.lPonteiroProduto != m_filtro.lPosServico)
            passa = false;
    }
    return passa;
}

// An instalment's number, payment form, due day and value (701-705).
void CRelatorioVendasPeriodo::ColunasDaParcela(const tagREG_JQ_CX_CPPS& p, size_t numero) {
    auto& c = m_linha;
    if (c.Quer(701)) c[701] = std::to_string(numero);
    const _REG_DOCUMENTOPS* forma = nullptr;
    m_memo.FormaPagamento(p.iPonteiroFormaPgto, &forma);
    if (c.Quer(702)) c[702] = Texto(forma->cDados, kDocumentoCodigo, kDocumentoTamanhoCodigo);
    if (c.Quer(703)) c[703] = Texto(forma->cDados, kDocumentoNome, kDocumentoTamanhoNome);
    if (c.Quer(704)) c[704] = Dia2(p.iDataVencimento);
    if (c.Quer(705)) c[705] = FormataCYCasas(Cy(p.vValorParcela), 2);
}

// With subordinate lines the coupon's first line is its main line and the
// next ones its subordinate lines; without, every line stands alone.
void CRelatorioVendasPeriodo::EscreveLinha(bool primeira) {
    if (!m_subordinadas) {
        LinhaInteira();
    } else if (primeira) {
        m_caixa.MontaLinhaVendas(m_detalhes);
        m_detalhes = false;
    } else {
        m_caixa.MontaLinhaSubordinadaVendas(m_detalhesSubordinada);
        m_detalhesSubordinada = false;
    }
}

// A main line written and closed.
void CRelatorioVendasPeriodo::LinhaInteira() {
    m_caixa.MontaLinhaVendas(m_detalhes);
    m_detalhes = false;
    m_rel.FinalizaLinha();
    m_caixa.m_linhaAberta = 0;
}

HRESULT CCaixaBase::GeraRelatorioVendas(const std::string& arquivoTmp, const std::string& relatorio,
                                        const std::string& razaoSocial, const tagREG_FITLRO_JQ_CX_CCPS& filtro) {
    if (!m_inicializado) return CMestreBase::GeraHResultErro(ERRO_CX_SEM_EMPRESA);
    CRelatorioMemo memo(m_empresa, m_usuario, m_sessao);
    using C = ConexaoRelatorio;
    HRESULT hr = memo.Abre({C::produto, C::servico, C::filial, C::vendedor, C::cliente, C::condicao, C::grade,
                            C::natureza, C::emissora, C::quorvo});
    if (FAILED(hr)) return hr;
    CProducaoRelatorio producao(m_relatorio);
    hr = producao.Abre(m_empresa, m_usuario, m_sessao, razaoSocial, "Vendas", arquivoTmp, relatorio);
    if (FAILED(hr)) return hr;
    m_linhaAberta = 0;
    CRelatorioVendasPeriodo periodo(*this, memo, filtro);
    m_relatorio.SetCabecalhoPeriodo(filtro.iDataInicial, filtro.iDataFinal, 1);
    // A row is a coupon, an item of it or an instalment.
    m_relatorio.SetColunasChave({505, 401, 701});
    hr = periodo.LeEmissoraDoFiltro();
    if (FAILED(hr)) return hr;
    hr = PercorrePeriodo(filtro, [&](uint16_t dia, const tagREG_TAB_JQ_CX_CCPS& cupons) {
        return periodo.Dia(dia, cupons);
    });
    if (FAILED(hr)) return hr;
    periodo.FechaLinha();
    hr = producao.Gera();
    memo.Finaliza();
    return hr;
}

namespace {

// A new line of the quantities report: the item's quantity, its branch, and
// the product's or service's code, description, unit and grid items.
HRESULT LinhaVendasQuantidade(CRelatorioMemo& memo, const tagREG_JQ_CX_CIPS& item, uint16_t filial,
                              CCaixaBase::CAMPOS_REL_VENDAS_QUANT& l) {
    const _REG_POSICAO_PRODUTOPS& pos = item.regPosProduto;
    HRESULT hr = S_OK;
    l.vQuantidade = item.vQuantidade;
    if (filial != 0) {
        l.filialNumero = std::to_string(filial);
        const tagREG_FILIALPS* f = nullptr;
        hr = memo.Filial(filial, &f);
        if (FAILED(hr)) return hr;
        l.filialNome = Texto(f->cDados, kFilialNomeRelatorio, 40);
    }
    const int32_t ponteiro = static_cast<int32_t>(pos.lPonteiroProduto);
    if (item.cTipo == 0) {
        const _REG_PRODUTOLITEPS* p = nullptr;
        hr = memo.ProdutoLight(ponteiro, item.iPonteiroTabelaPrecos, &p);
        if (FAILED(hr)) return hr;
        l.codigo = Texto(p->cDados, kProdutoLiteCodigo, 20);
        l.descricao = Texto(p->cDados, kProdutoLiteDescricao, 120);
        l.unidade = Texto(p->cDados, kProdutoLiteUnidade, 5);
        const uint16_t grades[3] = {Campo<uint16_t>(p->cDados, kProdutoLiteGrade1),
                                    Campo<uint16_t>(p->cDados, kProdutoLiteGrade2),
                                    Campo<uint16_t>(p->cDados, kProdutoLiteGrade3)};
        const uint16_t itens[3] = {pos.iPonteiroItemGrade1, pos.iPonteiroItemGrade2, pos.iPonteiroItemGrade3};
        for (int k = 0; k < 3; ++k) {
            if (grades[k] == 0 || itens[k] == 0) continue;
            const _REG_ITENS_GRADE_PRODUTOPS* g = nullptr;
            hr = memo.ItemGrade(grades[k], itens[k], &g);
            if (FAILED(hr)) return hr;
            l.codigoGrade[k] = Texto(g->cDados, kItemGradeCodigo, 5);
            l.descricaoGrade[k] = Texto(g->cDados, kItemGradeDescricao, 40);
        }
    } else {
        const _REG_SERVICOSPS* s = nullptr;
        hr = memo.Servico(ponteiro, item.iPonteiroTabelaPrecos, &s);
        if (FAILED(hr)) return hr;
        l.codigo = Texto(s->cDados, kServicoCodigo, 20);
        l.descricao = Texto(s->cDados, kServicoDescricao, 120);
        const uint16_t unidade = Campo<uint16_t>(s->cDados, kServicoUnidade);
        if (unidade != 0) {
            const REG_HV_UNIDADEPS* u = nullptr;
            hr = memo.UnidadeServico(unidade, &u);
            if (FAILED(hr)) return hr;
            l.unidade = Texto(u->cDados, kUnidadeSigla, 5);
        }
    }
    return S_OK;
}

}  // namespace

HRESULT CCaixaBase::GeraRelatorioVendasQuantidade(const std::string& arquivoTmp, const std::string& relatorio,
                                                  const std::string& razaoSocial,
                                                  const tagREG_FITLRO_JQ_CX_CCPS& filtro) {
    if (!m_inicializado) return CMestreBase::GeraHResultErro(ERRO_CX_SEM_EMPRESA);
    m_lerFilial = 1;
    tagREG_TAB_JQ_CX_CCPS cupons;
    HRESULT hr = BuscaCuponsPeriodo(filtro, &cupons);
    if (FAILED(hr)) return hr;
    CProducaoRelatorio producao(m_relatorio);
    hr = producao.Abre(m_empresa, m_usuario, m_sessao, razaoSocial, "Quant", arquivoTmp, relatorio);
    if (FAILED(hr)) return hr;
    m_relatorio.SetCabecalhoPeriodo(filtro.iDataInicial, filtro.iDataFinal, 1);
    // A row is a product or service.
    m_relatorio.SetColunasChave({1103});
    m_detalhesColunas = 1;
    CRelatorioMemo memo(m_empresa, m_usuario, m_sessao);
    using C = ConexaoRelatorio;
    if (!cupons.RegCXCCPs.empty()) {
        hr = memo.Abre({C::filial, C::produto, C::servico, C::grade, C::unidadeServico});
        if (FAILED(hr)) return hr;
    }
    // One line per product position and kind, in the order first met.
    std::vector<CAMPOS_REL_VENDAS_QUANT> linhas;
    std::map<std::tuple<uint8_t, uint32_t, uint16_t, uint16_t, uint16_t>, size_t> indice;
    for (const tagREG_JQ_CX_CCPS& cupom : cupons.RegCXCCPs) {
        // The coupon's branch is its ECF's (the coupon search leaves it 0).
        const tagREG_EMISSORPS* emissora = nullptr;
        hr = memo.Emissora(cupom.iPonteiroECF, &emissora);
        const uint16_t filial = SUCCEEDED(hr) ? Campo<uint16_t>(emissora->cDados, kEmissoraFilial) : 0;
        if (filtro.iPonteiroECF != 0) {
            if (cupom.iPonteiroECF != filtro.iPonteiroECF) continue;
        } else if (filtro.iPonteiroFilial != 0 && filial != filtro.iPonteiroFilial) {
            continue;
        }
        for (const tagREG_JQ_CX_CIPS& item : cupom.pRegItensCXps) {
            if (item.cStatus != 0) continue;
            if (filtro.regPosProduto.lPonteiroProduto > 0 && !MesmaPosicao(item.regPosProduto, filtro.regPosProduto))
                continue;
            const _REG_POSICAO_PRODUTOPS& pos = item.regPosProduto;
            // The packed record's fields as values (make_tuple takes references).
            const auto valor = [](auto v) { return v; };
            const auto chave = std::make_tuple(item.cTipo == 0 ? uint8_t(0) : uint8_t(1), valor(pos.lPonteiroProduto),
                                               valor(pos.iPonteiroItemGrade1), valor(pos.iPonteiroItemGrade2),
                                               valor(pos.iPonteiroItemGrade3));
            const auto existe = indice.find(chave);
            if (existe != indice.end()) {
                linhas[existe->second].vQuantidade += item.vQuantidade;
                continue;
            }
            CAMPOS_REL_VENDAS_QUANT l;
            hr = LinhaVendasQuantidade(memo, item, filial, l);
            if (FAILED(hr)) return hr;
            indice.emplace(chave, linhas.size());
            linhas.push_back(std::move(l));
        }
    }
    memo.Finaliza();
    for (const CAMPOS_REL_VENDAS_QUANT& l : linhas) {
        m_relatorio.InicializaLinha();
        MontaLinhaVendasQuantidade(l);
        m_relatorio.FinalizaLinha();
    }
    return producao.Gera();
}
