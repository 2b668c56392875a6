// The DAV listing of a period through the report builder: one block of text
// lines per DAV, then its items in the columns the user chose.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/money/Numeros.h"
#include "foundation/text/MoedaTexto.h"
#include "servers/movement/dav/DAVBase.h"

namespace {

// The listing lines put these bytes in front: k253 opens each line that EmiteDAV adds, the DAV's
// first line follows it with k254 and the payment line with k250. Being std::string objects, they
// let a chain of + with literals build a string.
const std::string k253(1, '\xFD');
const std::string k254(1, '\xFE');
const std::string k250(1, '\xFA');

// The buffer starts as zeros and the result of DMAParaTexto is not looked at, so a conversion that
// writes nothing comes out as an empty text.
std::string Data(DMA dma) {
    char b[32] = {};
    DMAParaTexto(dma, b, false);
    return b;
}

// CURRENCY holds ten-thousandths, so the raw value 12345000 prints as 1.234,50 and 5000 as 0,50.
std::string Milhar(int64_t v) {
    CURRENCY c;
    c.int64 = v;
    return FormataCYMilhar(c);
}

std::string DuasCasas(int64_t v) {
    CURRENCY c;
    c.int64 = v;
    return FormataCYCasas(c, 2);
}

// The answer points into kCamposLinhaDAV, so nobody frees it. A number outside the table, such as
// the 999 in the test's choice, gives nullptr, which the callers must check before they use the
// offset or the size.
const CampoLinhaDAV* CampoDaLinha(int32_t campo) {
    // The listing's numbers 501-515 name the same texts as 101-115.
    if (campo >= 501 && campo <= 515) campo -= 400;
    for (const CampoLinhaDAV& c : kCamposLinhaDAV)
        if (c.campo == campo) return &c;
    return nullptr;
}

}  // namespace

// An unknown field number is ignored without an error. The field is zeroed before the copy so that
// a shorter text leaves no tail of a longer one.
void CDAVBase::PoeTextoLinha(int32_t campo, const std::string& texto) {
    const CampoLinhaDAV* c = CampoDaLinha(campo);
    if (!c) return;
    // Every text is cut to its field, whose last byte stays zero.
    std::memset(m_linhaItem + c->offset, 0, c->tamanho);
    // In a field of 11 bytes a text of 15 keeps its first 10 and the eleventh byte is the zero.
    // The subtraction is unsigned, so each entry of the table needs a size of at least 1.
    std::memcpy(m_linhaItem + c->offset, texto.data(), std::min(texto.size(), c->tamanho - 1));
}

std::string CDAVBase::TextoLinha(int32_t campo) const {
    const CampoLinhaDAV* c = CampoDaLinha(campo);
    if (!c) return {};
    const char* p = reinterpret_cast<const char*>(m_linhaItem + c->offset);
    return std::string(p, strnlen(p, c->tamanho));
}

// Writes one row from m_linhaItem, which the caller must have filled or zeroed beforehand. The
// first row of a report also describes the columns to the builder, as long as m_cabecalhoColunas
// is up.
void CDAVBase::EmiteCamposItem() {
    m_relatorio.InicializaLinha();
    const int32_t n = m_relatorio.GetQtdeCampos();
    for (int32_t k = 0; k < n; ++k) {
        int32_t campo = 0;
        // A choice that cannot be read or that names no field drops out alone; the columns after
        // it move up and the row goes on.
        if (FAILED(m_relatorio.GetCampoEscolhido(k, &campo))) continue;
        const CampoLinhaDAV* c = CampoDaLinha(campo);
        if (!c) continue;
        // Field 102 goes as a whole text; 502 names the same text in a column of its own width.
        const bool descricao = campo == 102;
        // The text is fetched by the table's own number, while the column's description below
        // keeps the number the user chose, so 501 reads the text of 101 but is announced as 501.
        m_relatorio.Adiciona(TextoLinha(c->campo), descricao ? 0 : int32_t(c->tamanho));
        if (m_cabecalhoColunas)
            m_relatorio.AdicionaDetalhe(campo, descricao ? 7 : kRelTipoTexto, descricao ? 4 : int32_t(c->tamanho), 0,
                                        "", true);
    }
    m_relatorio.FinalizaLinha();
    // Lowered after the first row, so later rows carry texts alone. GeraRelatorioDocAuxiliarVendas
    // raises it again for the next report.
    m_cabecalhoColunas = false;
}

// Prints the header lines and then one row per item. The month comes from the caller because the
// key joins it with the position: June 2014 and position 2 give 0614-000002. An item whose texts
// cannot be read ends the method, with the lines added so far still in the builder.
HRESULT CDAVBase::EmiteDAV(const tagREG_JQ_DAVPS& dav, uint16_t ma) {
    char numero[32];
    std::snprintf(numero, sizeof numero, "%013d", static_cast<int>(dav.lNumeroSeqDAV));
    m_relatorio.AdicionaLinha(k253 + k254 + "DAV: " + FormataChaveMA(MontaChaveMA(ma, dav.lPosFisica)) +
                              " Número: " + numero + " Data Emissão: " + Data(dav.iDataEmissao) +
                              " Data última Alteração: " + Data(dav.iDataUltimaAlteracao));
    if (dav.lNumeroCupom == 0)
        m_relatorio.AdicionaLinha(k253 + "Cupom Fiscal: <ainda não emitiu cupom>");
    else
        m_relatorio.AdicionaLinha(k253 + "Cupom Fiscal: " + std::to_string(dav.lNumeroCupom) +
                                  " Data: " + Data(dav.iDataEmissaoCupom));
    std::string cliente, vendedor;
    // A pointer of 0 means no customer and is not looked up. A failed lookup leaves the name blank
    // and the listing goes on, unlike a failed item read further down.
    if (dav.lPonteiroCliente != 0 && m_leitores.nomeCliente &&
        FAILED(m_leitores.nomeCliente(dav.lPonteiroCliente, &cliente)))
        cliente.clear();
    if (dav.iPonteiroVendedor != 0 && m_leitores.nomeVendedor &&
        FAILED(m_leitores.nomeVendedor(dav.iPonteiroVendedor, &vendedor)))
        vendedor.clear();
    m_relatorio.AdicionaLinha(k253 + "Cliente: " + cliente);
    m_relatorio.AdicionaLinha(k253 + "Vendedor: " + vendedor);
    // The length is bounded by the field, so a message that fills it without a closing zero is
    // still read within its bytes.
    m_relatorio.AdicionaLinha(k253 + "Mensagem: " +
                              std::string(dav.cMensagemVendedor, strnlen(dav.cMensagemVendedor, kMaximoMensagemDAV)));
    m_relatorio.AdicionaLinha(k253 + "Acréscimos: " + Milhar(dav.vValorAcrescimos) +
                              "       Descontos Itens: " + Milhar(dav.vValorDescItens) +
                              "       Descontos Especiais: " + Milhar(dav.vValorDescEspeciais) +
                              "       Valor Total: " + Milhar(dav.vValorTotal));
    std::string condicao = k253 + k250 + "Condições de Pgto: ";
    // Without a condition the line stands with its label alone, and the parcels are left out even
    // when the DAV has some.
    if (dav.iPonteiroCondPgto != 0) {
        std::string nome;
        if (m_leitores.nomeCondicao && FAILED(m_leitores.nomeCondicao(dav.iPonteiroCondPgto, &nome))) nome.clear();
        condicao += nome;
        for (const tagREG_JQ_PARCELAS_DAVPS& p : dav.pRegParcelasDAVps) {
            std::string forma;
            if (m_leitores.nomeFormaPgto && FAILED(m_leitores.nomeFormaPgto(p.iPonteiroFormaPgto, &forma)))
                forma.clear();
            // One parcel adds, for example, "  30/08/14  6.172,50  Boleto", from a raw value of
            // 61725000.
            condicao += "  " + Data(p.iDataVencimento) + "  " + DuasCasas(p.vValorParcela) + "  " + forma;
        }
    }
    m_relatorio.AdicionaLinha(condicao);
    for (const tagREG_JQ_ITENS_DAVPS& item : dav.pRegItensDAVps) {
        // The line buffer is shared by the items. Without this a service would show the grades and
        // extra texts of the product before it, since those fields are filled for products alone.
        std::memset(m_linhaItem, 0, sizeof m_linhaItem);
        PoeTextoLinha(103, Milhar(item.vQuantidade));
        // Unit prices and unit discounts carry eight decimals, not four: 250000000 is 2,50 here,
        // while a quantity of 20000 is 2,00.
        PoeTextoLinha(104, FormataValor8Decimais(item.vValorUnitario, 2));
        PoeTextoLinha(107, FormataValor8Decimais(item.vValorDescUnit, 2));
        PoeTextoLinha(105, Milhar(item.vValorFinalVenda));
        PoeTextoLinha(115, std::string(item.cComplemento, strnlen(item.cComplemento, sizeof item.cComplemento)));
        TextosItemDAV t;
        const bool servico = item.cTipo != 0;
        const auto& leitor = servico ? m_leitores.leServico : m_leitores.leProduto;
        // A reader that was not supplied counts as a failure. Item texts are required, so the
        // result goes up and stops the report.
        const HRESULT hr = leitor ? leitor(item, &t) : E_UNEXPECTED;
        if (FAILED(hr)) return hr;
        PoeTextoLinha(101, t.codigo);
        PoeTextoLinha(102, t.descricao);
        PoeTextoLinha(106, t.unidade);
        PoeTextoLinha(108, servico ? "Serviço" : "Produto");
        if (!servico) {
            // Grades fill fields 109 to 111 and extra texts 112 to 114, so grade[1] lands in 110
            // and extras[1] in 113.
            for (int k = 0; k < 3; ++k) {
                PoeTextoLinha(109 + k, t.grade[k]);
                PoeTextoLinha(112 + k, t.extras[k]);
            }
        }
        EmiteCamposItem();
    }
    m_relatorio.AdicionaLinha(k253);
    m_relatorio.AdicionaLinha(k253);
    return S_OK;
}

// Collects the DAVs of the whole period before the first row goes out, so a failing search or read
// returns with nothing added to the report. The document itself is written by the last call, which
// an earlier failure does not reach.
HRESULT CDAVBase::ProduzRelatorioDAV(uint16_t usDataIni, uint16_t usDataFin, uint16_t usPonteiroECF, uint32_t lFlags) {
    // Every month of the period, months in order and positions in order; each
    // DAV's key from its own month.
    std::vector<std::pair<uint16_t, tagREG_JQ_DAVPS>> davs;
    const uint32_t inicio = DMAParaMA(usDataIni);
    const uint32_t fim = DMAParaMA(usDataFin);
    // The counter is wider than the 16-bit month, so the increment cannot wrap round below the
    // limit. A first month of 0 gives no pass at all.
    for (uint32_t ma = inicio; ma != 0 && ma <= fim; ++ma) {
        tagREG_FITLRO_JQ_DAVPS filtro{};
        filtro.iMA = static_cast<uint16_t>(ma);
        filtro.iPonteiroECF = usPonteiroECF;
        // Flag 0 asks for status 1, the DAVs that became coupons or have that status; another
        // value asks for status 0, the open ones.
        filtro.cStatus = lFlags == 0 ? 1 : 0;
        tagREG_PTRS_JQ_DAVPS ponteiros;
        HRESULT hr = BuscaPonteiros(filtro, &ponteiros);
        if (FAILED(hr)) return hr;
        if (ponteiros.pPonteiros.empty()) continue;
        tagREG_TAB_JQ_DAVPS tabela;
        hr = BuscaRegistros(static_cast<uint16_t>(ma), ponteiros, &tabela);
        if (FAILED(hr)) return hr;
        for (tagREG_JQ_DAVPS& d : tabela.RegDAVps) davs.emplace_back(static_cast<uint16_t>(ma), std::move(d));
    }
    // An empty row goes first, and with it the column descriptions; it is sent even when the
    // period has no DAV.
    std::memset(m_linhaItem, 0, sizeof m_linhaItem);
    EmiteCamposItem();
    for (const auto& [ma, dav] : davs) {
        // The searches above take whole months. From 25/06 to 05/07 this drops the DAVs of 20/06
        // and 06/07, while both end days stay in.
        if (dav.iDataEmissao < usDataIni || dav.iDataEmissao > usDataFin) continue;
        const HRESULT hr = EmiteDAV(dav, ma);
        if (FAILED(hr)) return hr;
    }
    return m_relatorio.GeraRelatorio();
}

HRESULT CDAVBase::GeraRelatorioDocAuxiliarVendas(uint16_t usDataIni, uint16_t usDataFin, uint16_t usPonteiroECF,
                                                 const std::string& arquivoTmp, const std::string& relatorio,
                                                 const std::string& razaoSocial, uint32_t lFlags) {
    if (!m_leitores.abre) return E_UNEXPECTED;
    // From here on a successful opening is paired with fecha on each path; a failed one returns at
    // once, with nothing to close.
    HRESULT hr = m_leitores.abre(m_empresa, m_usuario, m_sessao);
    if (FAILED(hr)) return hr;
    hr = m_relatorio.Inicializa(m_empresa, m_usuario, m_sessao, razaoSocial, "JQ", "DAVen", arquivoTmp, relatorio, 0);
    if (SUCCEEDED(hr)) {
        m_relatorio.SetCabecalhoPeriodo(usDataIni, usDataFin, 1);
        // A row is an item, by its code.
        m_relatorio.SetColunasChave({501});
        m_cabecalhoColunas = true;
        // The production's own result: a report that was not written is no success.
        hr = ProduzRelatorioDAV(usDataIni, usDataFin, usPonteiroECF, lFlags);
        // Runs after a failed production too, and its own result is not kept, so hr still tells
        // how the production ended. It is skipped when Inicializa failed.
        m_relatorio.Finaliza();
    }
    if (m_leitores.fecha) m_leitores.fecha();
    return hr;
}
