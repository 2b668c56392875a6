// The pre-sale server's reports through the report builder: one pre-sale for
// the customer ("APL") and the listing of a period's cancelled pre-sales
// without a fiscal document ("PreVen"). Names come from the central database.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/files/ZTArqMarca.h"
#include "foundation/money/Numeros.h"
#include "foundation/text/MoedaTexto.h"
#include "servers/movement/ConexoesRelatorio.h"
#include "servers/movement/presale/APLBase.h"

namespace {

const std::string k253(1, static_cast<char>(253));
const std::string k254(1, static_cast<char>(254));
const std::string k250(1, static_cast<char>(250));

// A column of the item line record: field, offset, width.
struct CampoLinha {
    int32_t campo;
    size_t offset;
    int32_t largura;
};
constexpr CampoLinha kCamposLinha[] = {
    {101, offsetof(REG_LINHA_ITEM_APL, cCodigo), 12},
    {102, offsetof(REG_LINHA_ITEM_APL, cDescricao), 122},
    {103, offsetof(REG_LINHA_ITEM_APL, cQuantidade), 10},
    {104, offsetof(REG_LINHA_ITEM_APL, cValorUnitario), 20},
    {105, offsetof(REG_LINHA_ITEM_APL, cValorFinal), 20},
    {106, offsetof(REG_LINHA_ITEM_APL, cUnidade), 10},
    {107, offsetof(REG_LINHA_ITEM_APL, cDescontoUnitario), 20},
    {108, offsetof(REG_LINHA_ITEM_APL, cTipo), 8},
    {109, offsetof(REG_LINHA_ITEM_APL, cGrade1), 62},
    {110, offsetof(REG_LINHA_ITEM_APL, cGrade2), 62},
    {111, offsetof(REG_LINHA_ITEM_APL, cGrade3), 62},
    {112, offsetof(REG_LINHA_ITEM_APL, cTexto1), 62},
    {113, offsetof(REG_LINHA_ITEM_APL, cTexto2), 62},
    {114, offsetof(REG_LINHA_ITEM_APL, cTexto3), 62},
    {115, offsetof(REG_LINHA_ITEM_APL, cComplemento), 16},
};

// Widths of the listing's item columns 501 to 515.
constexpr int32_t kLargurasListagem[] = {7, 31, 8, 21, 15, 15, 15, 8, 31, 31, 31, 61, 61, 61, 16};

std::string Campo(const void* base, size_t offset, size_t largura) {
    const char* p = static_cast<const char*>(base) + offset;
    return std::string(p, strnlen(p, largura));
}

void Poe(char* campo, size_t largura, const std::string& texto) {
    std::memcpy(campo, texto.data(), std::min(texto.size(), largura));
}
template <size_t N>
void Poe(char (&campo)[N], const std::string& texto) {
    Poe(campo, N, texto);
}

std::string Milhar(int64_t valor) {
    CURRENCY v;
    v.int64 = valor;
    return FormataCYMilhar(v);
}

// Money of four decimals rounded to the cent (halves away from zero), in cents.
int64_t Centavos(int64_t valor) { return valor >= 0 ? (valor + 50) / 100 : -((50 - valor) / 100); }

std::string TextoCentavos(int64_t centavos) {
    CURRENCY v;
    v.int64 = centavos * 100;
    return FormataCYCasas(v, 2);
}

// Money as a customer's document shows it: to the cent, rounded.
std::string DuasCasas(int64_t valor) { return TextoCentavos(Centavos(valor)); }

// Money of four decimals cut down to the cent (toward minus infinity), in cents.
int64_t CentavosAbaixo(int64_t valor) { return valor >= 0 ? valor / 100 : -((99 - valor) / 100); }

// The items' line values in cents, so that the lines less the special
// discount add up to the total printed, whatever precision the client
// stored (lines of four decimals under a total stored to the cent): each
// line is cut down to the cent and the cents the printed total still asks
// for are handed back, one to a line, to the lines that lost the most (ties
// to the first). Only when the stored values differ from the total by more
// than that (more cents than lines: no rounding explains it) is each line
// rounded on its own.
std::vector<int64_t> CentavosDasLinhas(const std::vector<int64_t>& valores, int64_t especiais, int64_t total) {
    std::vector<int64_t> centavos;
    int64_t cortados = 0;
    for (int64_t v : valores) {
        centavos.push_back(CentavosAbaixo(v));
        cortados += centavos.back();
    }
    int64_t falta = Centavos(total) + Centavos(especiais) - cortados;
    if (falta < 0 || falta > static_cast<int64_t>(valores.size())) {
        for (size_t i = 0; i < valores.size(); ++i) centavos[i] = Centavos(valores[i]);
        return centavos;
    }
    const auto perdido = [&](size_t i) { return valores[i] - 100 * centavos[i]; };
    std::vector<size_t> ordem(valores.size());
    for (size_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) { return perdido(a) > perdido(b); });
    for (size_t i = 0; falta > 0 && i < ordem.size(); ++i, --falta) ++centavos[ordem[i]];
    return centavos;
}

std::string Data(uint16_t dma) {
    char b[16] = {};
    DMAParaTexto(dma, b, false);
    return b;
}

std::string Chave(uint16_t ma, uint32_t posicao) {
    uint16_t mes = 0, ano = 0;
    DesmontaMA(ma, &mes, &ano);
    char b[32];
    std::snprintf(b, sizeof b, "%02u%02u-%06u", unsigned(mes) % 100, unsigned(ano) % 100, posicao);
    return b;
}

std::string Numero13(uint32_t n) {
    char b[24];
    std::snprintf(b, sizeof b, "%013u", n);
    return b;
}

const char* PalavraStatus(uint8_t status) {
    switch (status) {
        case 1: return "Pré-Venda excluída";
        case 2: return "Pré-Venda Cancelada";
        case 3: return "Pré-Venda Cancelada através da Redução Z";
        default: return "";
    }
}

// The connections of both reports with the names read through them; all are
// closed when the report ends.
struct ConexoesAPL : CConexoesRelatorio {
    HRESULT NomeVendedor(uint16_t ponteiro, std::string* nome) {
        ZT_VENDEDOR v;
        const HRESULT hr = vendedores.Le(ponteiro, &v);
        if (SUCCEEDED(hr)) *nome = Campo(v.cDados, kVendedorNome, kVendedorTamanhoNome);
        return hr;
    }
    HRESULT NomeCondicao(uint16_t ponteiro, std::string* nome) {
        _REG_COND_PAGTOPS c;
        const HRESULT hr = condicoes.Le(ponteiro, &c);
        if (SUCCEEDED(hr)) *nome = Campo(c.cDados, kCondicaoNome, kCondicaoTamanhoNome);
        return hr;
    }
    HRESULT NomeForma(uint16_t ponteiro, std::string* nome) {
        tagREG_FORMA_PAGAMENTOPS f;
        const HRESULT hr = formas.LeFormaPagamento(ponteiro, &f);
        if (SUCCEEDED(hr)) *nome = Campo(f.cDados, kFormaPagamentoNome, kFormaPagamentoTamanhoNome);
        return hr;
    }
};

// What an item shows besides its values.
struct TextosItem {
    std::string codigo, descricao, unidade, tipo;
    std::string grades[3], textos[3];
};

HRESULT LeTextosItem(ConexoesAPL& c, const tagREG_JQ_ITENS_APLPS& item, TextosItem* t) {
    const int32_t ponteiro = static_cast<int32_t>(item.regPosProduto.lPonteiroProduto);
    if (item.cTipo != 0) {
        _REG_SERVICOSPS s;
        HRESULT hr = c.servicos.Le(ponteiro, &s, item.iPonteiroTabelaPrecos);
        if (FAILED(hr)) return hr;
        t->tipo = "Serviço";
        t->codigo = Campo(s.cDados, kServicoCodigo, kServicoTamanhoCodigo);
        t->descricao = Campo(s.cDados, kServicoDescricao, kServicoTamanhoDescricao);
        uint16_t unidade = 0;
        std::memcpy(&unidade, s.cDados + kServicoUnidade, sizeof unidade);
        // Unit 0 is a service without a unit: a blank unit, nothing to read.
        if (unidade == 0) return S_OK;
        REG_HV_UNIDADEPS u;
        hr = c.produtos.LeUnidade(unidade, &u);
        if (FAILED(hr)) return hr;
        t->unidade = Campo(u.cDados, kUnidadeSigla, 11);
        return S_OK;
    }
    _REG_PRODUTOLITEPS p;
    HRESULT hr = c.produtos.LeLight(ponteiro, item.iPonteiroTabelaPrecos, &p);
    if (FAILED(hr)) return hr;
    t->tipo = "Produto";
    t->codigo = Campo(p.cDados, kProdutoLiteCodigo, 19);
    t->descricao = Campo(p.cDados, kProdutoLiteDescricao, 121);
    t->unidade = Campo(p.cDados, kProdutoLiteUnidade, 11);
    const size_t gradesProduto[] = {kProdutoLiteGrade1, kProdutoLiteGrade2, kProdutoLiteGrade3};
    const uint16_t itensGrade[] = {item.regPosProduto.iPonteiroItemGrade1, item.regPosProduto.iPonteiroItemGrade2,
                                   item.regPosProduto.iPonteiroItemGrade3};
    for (int k = 0; k < 3; ++k) {
        uint16_t grade = 0;
        std::memcpy(&grade, p.cDados + gradesProduto[k], sizeof grade);
        if (grade == 0 || itensGrade[k] == 0) continue;
        _REG_ITENS_GRADE_PRODUTOPS g;
        hr = c.grades.LeItemGrade(grade, itensGrade[k], &g);
        if (FAILED(hr)) return hr;
        t->grades[k] = Campo(g.cDados, kItemGradeDescricao, kItemGradeTamanhoDescricao);
    }
    _REG_PRODUTOPS completo;
    hr = c.produtos.Le(ponteiro, &completo, item.iPonteiroTabelaPrecos);
    if (FAILED(hr)) return hr;
    const size_t textos[] = {kProdutoTexto1, kProdutoTexto2, kProdutoTexto3};
    for (int k = 0; k < 3; ++k) t->textos[k] = Campo(completo.cDados, textos[k], kProdutoTamanhoTexto);
    return S_OK;
}

std::string DescontoUnitario(const tagREG_JQ_ITENS_APLPS& item) {
    std::string texto = FormataValor8Decimais(item.vValorDescUnit, 2);
    if (item.cDescontoEmPercentual != 0) texto += " %";
    return texto;
}

std::string Complemento(const tagREG_JQ_ITENS_APLPS& item) {
    return Campo(item.cComplemento, 0, sizeof item.cComplemento);
}

// Closes the builder on every way out of a report.
struct FechaRelatorio {
    CMontaRelatorio& relatorio;
    ~FechaRelatorio() { relatorio.Finaliza(); }
};

}  // namespace

void CAPLBase::EmiteCamposItem() {
    m_relatorio.InicializaLinha();
    for (const auto& [campo, largura] : m_colunasAPL) {
        const CampoLinha* c = std::find_if(std::begin(kCamposLinha), std::end(kCamposLinha),
                                           [campo](const CampoLinha& l) { return l.campo == campo; });
        if (c == std::end(kCamposLinha)) continue;
        const std::string texto = Campo(&m_linhaItem, c->offset, static_cast<size_t>(c->largura));
        if (m_cabecalhoColunas) m_relatorio.AdicionaDetalhe(campo, campo == 102 ? 7 : 1, largura, 0, "", true);
        m_relatorio.Adiciona(texto, campo == 102 ? 0 : largura);
    }
    m_relatorio.FinalizaLinha();
    m_cabecalhoColunas = false;
}

namespace {

// One pre-sale's report: its item lines, its discount and total lines and
// the last page's footer, written through the pre-sale server's item line
// record; the print day stamped once the report was produced.
class CRelatorioAPL {
public:
    CRelatorioAPL(CAPLBase& apl, CMontaRelatorio& rel, REG_LINHA_ITEM_APL& linha, ConexoesAPL& c)
        : m_apl(apl), m_rel(rel), m_linha(linha), m_c(c) {}

    HRESULT Itens(const tagREG_JQ_APLPS& reg);
    void LinhasDeTotais(const tagREG_JQ_APLPS& reg);
    // The lines kept by Itens and LinhasDeTotais, under the columns they fill.
    void EmiteLinhas();
    HRESULT Rodape(const tagREG_JQ_APLPS& reg, uint16_t iMesAno);
    HRESULT MarcaPrimeiraImpressao(const tagREG_JQ_APLPS& reg, int32_t lChave, uint16_t iMesAno);

private:
    HRESULT Item(const tagREG_JQ_ITENS_APLPS& item, int64_t centavos);
    // Keeps the line record as it stands.
    void Guarda() { m_linhas.push_back(m_linha); }
    // The print's columns (field, width): the user's choice in order, at the
    // widths of the line record; the description as wide as its longest text
    // (never cut to its first letters). With nothing chosen, only the fields
    // some line fills, each as wide as its title or longest text, so the
    // print fits a sheet's width instead of spreading empty columns over it.
    std::vector<std::pair<int32_t, int32_t>> Colunas() const;
    HRESULT LinhaDoCliente(uint32_t ponteiro);
    HRESULT LinhasDoPagamento(const tagREG_JQ_APLPS& reg);

    CAPLBase& m_apl;
    CMontaRelatorio& m_rel;
    REG_LINHA_ITEM_APL& m_linha;
    ConexoesAPL& m_c;
    std::vector<REG_LINHA_ITEM_APL> m_linhas;
};

// One line per item, in the pre-sale's order.
HRESULT CRelatorioAPL::Itens(const tagREG_JQ_APLPS& reg) {
    std::vector<int64_t> valores;
    for (const tagREG_JQ_ITENS_APLPS& item : reg.pRegItensAPLps) valores.push_back(item.vValorFinalVenda);
    const std::vector<int64_t> centavos = CentavosDasLinhas(valores, reg.vValorDescEspeciais, reg.vValorTotal);
    for (size_t i = 0; i < reg.pRegItensAPLps.size(); ++i) {
        const HRESULT hr = Item(reg.pRegItensAPLps[i], centavos[i]);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

std::vector<std::pair<int32_t, int32_t>> CRelatorioAPL::Colunas() const {
    const bool escolhidas = m_rel.CamposEscolhidos();
    std::vector<std::pair<int32_t, int32_t>> colunas;
    for (int32_t i = 0; i < m_rel.GetQtdeCampos(); ++i) {
        int32_t campo = 0;
        m_rel.GetCampoEscolhido(i, &campo);
        const CampoLinha* c = std::find_if(std::begin(kCamposLinha), std::end(kCamposLinha),
                                           [campo](const CampoLinha& l) { return l.campo == campo; });
        if (c == std::end(kCamposLinha)) continue;
        size_t maior = 0;
        for (const REG_LINHA_ITEM_APL& l : m_linhas)
            maior = std::max(maior, Campo(&l, c->offset, static_cast<size_t>(c->largura)).size());
        if (!escolhidas && maior == 0) continue;
        size_t largura = static_cast<size_t>(c->largura);
        if (campo == 102)
            largura = std::min(std::max(maior, std::strlen("Descontos Especiais")), sizeof m_linha.cDescricao);
        else if (!escolhidas)
            largura = std::max(maior, m_rel.TituloCampo(campo).size());
        colunas.emplace_back(campo, static_cast<int32_t>(largura));
    }
    return colunas;
}

void CRelatorioAPL::EmiteLinhas() {
    m_apl.SetColunasAPL(Colunas());
    for (const REG_LINHA_ITEM_APL& l : m_linhas) {
        m_linha = l;
        m_apl.EmiteCamposItem();
    }
    m_linhas.clear();
}

// An item's texts and values; a product's grid items and extra texts too.
HRESULT CRelatorioAPL::Item(const tagREG_JQ_ITENS_APLPS& item, int64_t centavos) {
    m_linha = REG_LINHA_ITEM_APL{};
    TextosItem t;
    const HRESULT hr = LeTextosItem(m_c, item, &t);
    if (FAILED(hr)) return hr;
    REG_LINHA_ITEM_APL& l = m_linha;
    Poe(l.cTipo, t.tipo);
    Poe(l.cCodigo, t.codigo);
    Poe(l.cDescricao, t.descricao);
    Poe(l.cUnidade, t.unidade);
    if (item.cTipo == 0) {
        Poe(l.cGrade1, t.grades[0]);
        Poe(l.cGrade2, t.grades[1]);
        Poe(l.cGrade3, t.grades[2]);
        Poe(l.cTexto1, t.textos[0]);
        Poe(l.cTexto2, t.textos[1]);
        Poe(l.cTexto3, t.textos[2]);
    }
    Poe(l.cQuantidade, Milhar(item.vQuantidade));
    Poe(l.cValorUnitario, FormataValor8Decimais(item.vValorUnitario, 2));
    Poe(l.cValorFinal, TextoCentavos(centavos));
    Poe(l.cDescontoUnitario, DescontoUnitario(item));
    Poe(l.cComplemento, Complemento(item));
    Guarda();
    return S_OK;
}

// The items' discount after an empty line, the special discounts, then an
// empty line and the total; a discount of 0 has no line.
void CRelatorioAPL::LinhasDeTotais(const tagREG_JQ_APLPS& reg) {
    if (reg.vValorDescItens != 0) {
        m_linha = REG_LINHA_ITEM_APL{};
        Guarda();
        Poe(m_linha.cDescricao, "Descontos Itens");
        Poe(m_linha.cDescontoUnitario, DuasCasas(reg.vValorDescItens));
        Guarda();
    }
    if (reg.vValorDescEspeciais != 0) {
        m_linha = REG_LINHA_ITEM_APL{};
        Poe(m_linha.cDescricao, "Descontos Especiais");
        Poe(m_linha.cValorFinal, DuasCasas(reg.vValorDescEspeciais));
        Guarda();
    }
    m_linha = REG_LINHA_ITEM_APL{};
    Guarda();
    Poe(m_linha.cDescricao, "Total");
    Poe(m_linha.cValorFinal, DuasCasas(reg.vValorTotal));
    Guarda();
}

// The last page's footer: the key and number, the customer, the seller, the
// payment, the seller's message and the authentication notice.
HRESULT CRelatorioAPL::Rodape(const tagREG_JQ_APLPS& reg, uint16_t iMesAno) {
    m_rel.AdicionaLinhaPaginaFinal(k253);
    m_rel.AdicionaLinhaPaginaFinal(k253 + "Chave: " + Chave(iMesAno, reg.lPosFisica) +
                                   " Número: " + Numero13(reg.lNumeroSeqAPL));
    HRESULT hr = S_OK;
    if (reg.lPonteiroCliente != 0) {
        hr = LinhaDoCliente(reg.lPonteiroCliente);
        if (FAILED(hr)) return hr;
    }
    if (reg.iPonteiroVendedor != 0) {
        std::string nome;
        hr = m_c.NomeVendedor(reg.iPonteiroVendedor, &nome);
        if (FAILED(hr)) return hr;
        m_rel.AdicionaLinhaPaginaFinal(k253 + "Vendedor: " + nome);
    }
    if (reg.iPonteiroCondPgto != 0) {
        hr = LinhasDoPagamento(reg);
        if (FAILED(hr)) return hr;
    }
    const std::string mensagem = Campo(reg.cMensagemVendedor, 0, kMaximoMensagem);
    if (!mensagem.empty()) {
        m_rel.AdicionaLinhaPaginaFinal(k253);
        m_rel.AdicionaLinhaPaginaFinal(k253 + "Mensagem: " + mensagem);
    }
    m_rel.AdicionaLinhaPaginaFinal(k253);
    m_rel.AdicionaLinhaPaginaFinal("  *** É vedada a autenticação deste documento. ***");
    return S_OK;
}

// The customer's name, address (the parts it has) and CNPJ/CPF.
HRESULT CRelatorioAPL::LinhaDoCliente(uint32_t ponteiro) {
    ZTCFRT cli;
    const HRESULT hr = m_c.clientes.Le(static_cast<int32_t>(ponteiro), &cli, 0);
    if (FAILED(hr)) return hr;
    const uint8_t* d = cli.cDados;
    std::string linha = k253 + "Cliente: " + Campo(d, kCfrtNome, kCfrtTamanhoNome) +
                        " - Endereço: " + Campo(d, kCfrtEndereco, kCfrtTamanhoEndereco);
    int32_t numero = 0;
    std::memcpy(&numero, d + kCfrtNumero, sizeof numero);
    if (numero > 0) linha += ", - " + std::to_string(numero);
    const std::string bairro = Campo(d, kCfrtBairro, kCfrtTamanhoBairro);
    if (!bairro.empty()) linha += " - Bairro: " + bairro;
    const std::string cidade = Campo(d, kCfrtCidade, kCfrtTamanhoCidade);
    if (!cidade.empty()) linha += " - " + cidade;
    const std::string estado = Campo(d, kCfrtEstado, 2);
    if (!estado.empty()) linha += " / " + estado;
    linha += " - CNPJ/CPF: " + Campo(d, kCfrtCnpjCpf, kCfrtTamanhoCnpjCpf);
    m_rel.AdicionaLinhaPaginaFinal(linha);
    return S_OK;
}

// The payment condition's name, then one line of the instalments (due day,
// value, payment form).
HRESULT CRelatorioAPL::LinhasDoPagamento(const tagREG_JQ_APLPS& reg) {
    std::string nome;
    HRESULT hr = m_c.NomeCondicao(reg.iPonteiroCondPgto, &nome);
    if (FAILED(hr)) return hr;
    m_rel.AdicionaLinhaPaginaFinal("Condições de pagamento: " + nome);
    std::string parcelas = k253 + "Parcelamentos:     ";
    bool primeira = true;
    for (const tagREG_JQ_PARCELAS_APLPS& p : reg.pRegParcelasAPLps) {
        std::string forma;
        hr = m_c.NomeForma(p.iPonteiroFormaPgto, &forma);
        if (FAILED(hr)) return hr;
        if (!primeira) parcelas += "     -     ";
        primeira = false;
        parcelas += Data(p.iDataVencimento) + "     " + DuasCasas(p.vValorParcela) + "     " + forma;
    }
    m_rel.AdicionaLinhaPaginaFinal(parcelas);
    return S_OK;
}

// The first print stamps the print day in place; printing never copies a
// pre-sale, and a later print changes nothing.
HRESULT CRelatorioAPL::MarcaPrimeiraImpressao(const tagREG_JQ_APLPS& reg, int32_t lChave, uint16_t iMesAno) {
    if (reg.iDataImpressao != 0) return S_OK;
    const HRESULT hr = m_apl.MarcaImpressaoMarcada(lChave, iMesAno);
    if (FAILED(hr)) {
        m_apl.GravaLog("Tentativa de regravar Apl: %s, Posicao: %d - %d, Erro: %d",
                       m_apl.CaminhoMes("JQAP", DMAParaMA(reg.iDataEmissao)).c_str(), lChave, lChave, int(hr));
        return hr;
    }
    return S_OK;
}

// One pre-sale of the listing: its header lines, payment and items.
HRESULT EmitePreVendaListagem(CMontaRelatorio& relatorio, ConexoesAPL& c, const tagREG_JQ_APLPS& reg,
                              uint32_t chave) {
    HRESULT hr = S_OK;
    relatorio.AdicionaLinha(k253 + k254 + "Pré-Venda: " + Chave(PegaMADaChave(chave), NumeroDaChaveMA(chave)) +
                            " Número: " + Numero13(reg.lNumeroSeqAPL) + " Data Emissão: " +
                            Data(reg.iDataEmissao) + " Data última Alteração: " +
                            Data(reg.iDataUltimaAlteracao));
    relatorio.AdicionaLinha(k253 + "Cupom Fiscal: " +
                            (reg.lNumeroCupom == 0 ? std::string("<ainda não emitiu>")
                                                   : std::to_string(reg.lNumeroCupom) + " Data: " +
                                                         Data(reg.iDataEmissaoCupom)));
    std::string cliente;
    if (reg.lPonteiroCliente != 0) {
        ZTCFRT cli;
        hr = c.clientes.Le(static_cast<int32_t>(reg.lPonteiroCliente), &cli, 0);
        if (FAILED(hr)) return hr;
        cliente = Campo(cli.cDados, kCfrtNome, kCfrtTamanhoNome);
    }
    relatorio.AdicionaLinha(k253 + "Cliente: " + cliente);
    std::string vendedor;
    if (reg.iPonteiroVendedor != 0) {
        hr = c.NomeVendedor(reg.iPonteiroVendedor, &vendedor);
        if (FAILED(hr)) return hr;
    }
    relatorio.AdicionaLinha(k253 + "Vendedor: " + vendedor);
    relatorio.AdicionaLinha(k253 + "Mensagem: " + Campo(reg.cMensagemVendedor, 0, kMaximoMensagem));
    relatorio.AdicionaLinha(k253 + "Acréscimos: " + Milhar(reg.vValorAcrescimos) +
                            "       Descontos Itens: " + Milhar(reg.vValorDescItens) +
                            "       Descontos Especiais: " + Milhar(reg.vValorDescEspeciais) +
                            "       Valor Total: " + Milhar(reg.vValorTotal));
    relatorio.AdicionaLinha(k253 + "Situação: " + PalavraStatus(reg.cStatus));
    std::string pagamento = k253 + k250 + "Condições de Pgto: ";
    if (reg.iPonteiroCondPgto != 0) {
        std::string nome;
        hr = c.NomeCondicao(reg.iPonteiroCondPgto, &nome);
        if (FAILED(hr)) return hr;
        pagamento += nome;
        for (const tagREG_JQ_PARCELAS_APLPS& p : reg.pRegParcelasAPLps) {
            std::string forma;
            hr = c.NomeForma(p.iPonteiroFormaPgto, &forma);
            if (FAILED(hr)) return hr;
            pagamento += "  " + Data(p.iDataVencimento) + "  " + DuasCasas(p.vValorParcela) + "  " + forma;
        }
    }
    relatorio.AdicionaLinha(pagamento);
    for (const tagREG_JQ_ITENS_APLPS& item : reg.pRegItensAPLps) {
        TextosItem t;
        hr = LeTextosItem(c, item, &t);
        if (FAILED(hr)) return hr;
        const std::string textos[] = {
            t.codigo, t.descricao, Milhar(item.vQuantidade), t.unidade,
            FormataValor8Decimais(item.vValorUnitario, 2), FormataValor8Decimais(item.vValorDescUnit, 2),
            Milhar(item.vValorFinalVenda), t.tipo, t.grades[0], t.grades[1], t.grades[2],
            t.textos[0], t.textos[1], t.textos[2], Complemento(item),
        };
        relatorio.InicializaLinha();
        for (int32_t i = 0; i < relatorio.GetQtdeCampos(); ++i) {
            int32_t campo = 0;
            relatorio.GetCampoEscolhido(i, &campo);
            if (campo < 501 || campo > 515) continue;
            const int n = campo - 501;
            relatorio.Adiciona(textos[n].substr(0, static_cast<size_t>(kLargurasListagem[n])),
                               kLargurasListagem[n]);
        }
        relatorio.FinalizaLinha();
    }
    relatorio.AdicionaLinha(k253);
    relatorio.AdicionaLinha(k253);
    return S_OK;
}

}  // namespace

HRESULT CAPLBase::GeraRelatorioAPL(const std::string& bArquivoTmp, const std::string& bRelatorio,
                                   const std::string& bRazaoSocial, uint16_t iMesAno, int32_t lChave) {
    ConexoesAPL c;
    HRESULT hr = c.Abre(m_empresa, m_usuario, m_sessao);
    if (FAILED(hr)) return hr;
    _REG_JQ_MESTREPS mestre{};
    hr = m_servicos.leMestre ? m_servicos.leMestre(m_empresa, m_usuario, m_sessao, &mestre) : E_UNEXPECTED;
    if (FAILED(hr)) return hr;
    m_mestre = mestre;

    hr = m_relatorio.Inicializa(m_empresa, m_usuario, m_sessao, bRazaoSocial, "JQ", "APL", bArquivoTmp, bRelatorio, 0);
    if (FAILED(hr)) return hr;
    FechaRelatorio fecha{m_relatorio};
    // A row is an item, by its code.
    m_relatorio.SetColunasChave({101});
    m_relatorio.SetCabecalhoAdicional(
        k253 + "NÃO É DOCUMENTO FISCAL - NÃO É VÁLIDO COMO GARANTIA DE MERCADORIA - NÃO COMPROVA PAGAMENTO");

    // The pre-sale is read, printed and stamped under the folder mark, and
    // stamped only after its report was produced: a print that fails leaves
    // no print day, and no edit slips in between the print and the stamp.
    CZTArqMarca marca;
    hr = MarcaPasta(marca);
    if (FAILED(hr)) return hr;
    tagREG_JQ_APLPS reg;
    hr = LeAPL(lChave, iMesAno, &reg);
    if (FAILED(hr)) return hr;
    // A position holding no pre-sale (never written, or deleted before its
    // first print) reads as a zero header: nothing to print or stamp.
    if (reg.iDataEmissao == 0) return HR(ERRO_APL_ARGUMENTO);

    m_cabecalhoColunas = true;
    CRelatorioAPL relatorio(*this, m_relatorio, m_linhaItem, c);
    hr = relatorio.Itens(reg);
    if (FAILED(hr)) return hr;
    relatorio.LinhasDeTotais(reg);
    relatorio.EmiteLinhas();
    hr = relatorio.Rodape(reg, iMesAno);
    if (FAILED(hr)) return hr;
    hr = m_relatorio.GeraRelatorio();
    if (FAILED(hr)) return hr;
    return relatorio.MarcaPrimeiraImpressao(reg, lChave, iMesAno);
}

HRESULT CAPLBase::GeraRelatorioPreVendas(uint16_t usDataIni, uint16_t usDataFin, uint16_t usPonteiroECF,
                                         const std::string& bsArquivoTmp, const std::string& bsRelatorio,
                                         const std::string& bsRazaoSocial) {
    ConexoesAPL c;
    HRESULT hr = c.Abre(m_empresa, m_usuario, m_sessao);
    if (FAILED(hr)) return hr;
    hr = m_relatorio.Inicializa(m_empresa, m_usuario, m_sessao, bsRazaoSocial, "JQ", "PreVen", bsArquivoTmp,
                                bsRelatorio, 0);
    if (FAILED(hr)) return hr;
    FechaRelatorio fecha{m_relatorio};
    m_relatorio.SetCabecalhoPeriodo(usDataIni, usDataFin, 1);
    // A row is an item, by its code.
    m_relatorio.SetColunasChave({501});

    // The listing's filter replaces the client's and stays set.
    tagREG_FITLRO_JQ_APLPS filtro{};
    filtro.iPonteiroECF = usPonteiroECF;
    filtro.usDataInicial = usDataIni;
    filtro.usDataFinal = usDataFin;
    filtro.cStatus = 2;
    m_filtro = filtro;
    tagREG_JQ_CHAVESPS chaves;
    hr = BuscarChaves(&chaves);
    if (FAILED(hr)) return hr;
    std::vector<tagREG_JQ_APLPS> lidos(chaves.pulChaves.size());
    if (!lidos.empty()) {
        hr = LerChaves(static_cast<uint32_t>(lidos.size()), chaves.pulChaves.data(), chaves.pulChaves.size(),
                       lidos.data());
        if (FAILED(hr)) return hr;
    }

    // Column headings: one empty line defining the chosen columns 501 to 515.
    m_relatorio.InicializaLinha();
    for (int32_t i = 0; i < m_relatorio.GetQtdeCampos(); ++i) {
        int32_t campo = 0;
        m_relatorio.GetCampoEscolhido(i, &campo);
        if (campo < 501 || campo > 515) continue;
        const int32_t largura = kLargurasListagem[campo - 501];
        m_relatorio.AdicionaDetalhe(campo, 1, largura, 0, "", true);
        m_relatorio.Adiciona("", largura);
    }
    m_relatorio.FinalizaLinha();

    for (size_t k = 0; k < lidos.size(); ++k) {
        const tagREG_JQ_APLPS& reg = lidos[k];
        if (reg.iDataEmissao < usDataIni || reg.iDataEmissao > usDataFin) continue;
        hr = EmitePreVendaListagem(m_relatorio, c, reg, chaves.pulChaves[k]);
        if (FAILED(hr)) return hr;
    }
    hr = m_relatorio.GeraRelatorio();
    return FAILED(hr) ? hr : S_OK;
}
