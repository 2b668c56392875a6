// A customer's sales history and the keys of the coupons that the invoice
// report takes in.
#include <algorithm>
#include <cstring>

#include "foundation/dates/DMA.h"
#include "servers/master/MestreBase.h"
#include "servers/movement/cash/CaixaBase.h"
#include "servers/shell/ContagemLista.h"

namespace {

HRESULT HR(int n) { return CMestreBase::GeraHResultErro(n); }

// Caps only the document list. Products, total and purchase count go on past it, so ten matching
// coupons give six documents and ten purchases.
constexpr size_t kMaximoDocumentos = 6;

// An 8-decimal value at 4 decimals, half away from zero.
int64_t Para4Casas(int64_t valor8) {
    // Integer division cuts toward zero, so a negative value is made positive, rounded and negated
    // again: 15000 gives 2, -15000 gives -2, 14999 gives 1.
    return valor8 >= 0 ? (valor8 + 5000) / 10000 : -((-valor8 + 5000) / 10000);
}

}  // namespace

// Walks the day files from the newest day to the oldest and gathers in local lists, which move to
// the output only at the end. A read error on the way therefore leaves the output cleared, never
// half filled.
HRESULT CCaixaBase::LeHistoricoVendas(const tagREG_HV_HISTORICO_VENDAS_FILTRO_ECFPS& filtro,
                                      tagREG_HV_HISTORICO_VENDAS_ECFPS* saida) {
    if (!saida) return HR(ERRO_CX_PONTEIRO);
    *saida = tagREG_HV_HISTORICO_VENDAS_ECFPS{};
    const bool comerciais = filtro.bLerInformacoesComerciais != 0;
    const bool ultimas = filtro.bLerUltimasCompras != 0;
    // With neither flag set the answer is an empty success, given before the dates or the company
    // are looked at.
    if (!comerciais && !ultimas) return S_OK;
    // A start of 0 reaches back to the oldest day there can be a file of.
    const uint32_t inicio = filtro.iDataInicial == 0 ? kDMAMinimo : filtro.iDataInicial;
    const uint32_t fim = filtro.iDataFinal;
    // Only a start of 0 has a default; an end of 0 falls below the minimum and is refused. An end
    // before the start passes, the loop runs no day and the result is an empty success.
    if (inicio < kDMAMinimo || inicio > kDMAMaximo || fim < kDMAMinimo || fim > kDMAMaximo)
        return HR(ERRO_CX_ARGUMENTO);
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);

    std::vector<tagREG_HV_HISTORICO_VENDAS_PRODPS> produtos;
    std::vector<tagREG_HV_HISTORICO_VENDAS_DOCUMENTOSPS> documentos;
    int64_t totalVendas = 0;
    int32_t compras = 0;
    CJQArqCupomCabecalho& cc = *m_arquivos.Cabecalho();
    CJQArqCupomItem& ci = *m_arquivos.Item();
    // Newest day first.
    for (uint32_t d32 = fim; d32 >= inicio && d32 >= kDMAMinimo; --d32) {
        const auto dia = static_cast<uint16_t>(d32);
        // A day without a header file is skipped, not reported as an error.
        if (!cc.ExisteArquivo(dia)) continue;
        int r = cc.Reabre('L', 0, dia);
        // The file code goes into the low bits of the result: 5 becomes 0x80040005.
        if (r != 0) return static_cast<HRESULT>(0x80040000u | static_cast<uint32_t>(r));
        int quantidade = 0;
        r = cc.QtdRegistros(&quantidade);
        if (r != 0) return static_cast<HRESULT>(0x80040000u | static_cast<uint32_t>(r));
        // Positions count from 1, and the items' coupon field is compared with this same number
        // further down.
        for (int pos = 1; pos <= quantidade; ++pos) {
            REG_CX_CC_DISCO c;
            r = cc.Le(pos, &c);
            if (r != 0) return static_cast<HRESULT>(0x80040000u | static_cast<uint32_t>(r));
            // The header's own date is tested as well as the day of its file. A start of 0 drops
            // this lower test.
            if (filtro.iDataInicial && c.iDataEmissao < filtro.iDataInicial) continue;
            if (filtro.iDataFinal && c.iDataEmissao > filtro.iDataFinal) continue;
            // A customer of 0 or less selects every coupon, also those without a customer.
            if (filtro.lPonteiroCliente > 0 && c.lPonteiroCliente != static_cast<uint32_t>(filtro.lPonteiroCliente))
                continue;
            // The status is not looked at: cancelled coupons count.
            if (ultimas && documentos.size() < kMaximoDocumentos) {
                // The first six matches are kept, which are the newest because the days run
                // backwards. Zeroing the record first also ends the text that strncpy copies.
                tagREG_HV_HISTORICO_VENDAS_DOCUMENTOSPS d;
                std::memset(&d, 0, sizeof d);
                d.lNrDocumento = static_cast<int32_t>(c.lNumeroCupom);
                std::strncpy(d.cDocumento, "Cupom Fiscal", sizeof d.cDocumento - 1);
                d.iDataEmissao = c.iDataEmissao;
                d.iDataSaida = c.iDataEmissao;
                d.vValorVenda = c.vValorTotal;
                d.vValorDescontos = c.vValorDescItens + c.vValorDescEspeciais;
                d.iPonteiroVendedor = c.iPonteiroVendedor;
                d.iPtrECF = c.iPonteiroECF;
                documentos.push_back(d);
            }
            if (!comerciais) continue;
            if (c.lPonteiroItens != 0 && c.iQtdItens != 0) {
                // The item position in the header refers to the item file of the same day, so that
                // file is set to this day before the chain is read.
                r = ci.Reabre('L', 0, dia);
                if (r != 0) return static_cast<HRESULT>(0x80040000u | static_cast<uint32_t>(r));
                // The chain of the header's items; an item that names another
                // coupon ends it (a client may have left the field 0).
                for (uint32_t k = 0; k < c.iQtdItens; ++k) {
                    REG_CX_CI_DISCO i;
                    // Items lie one after another from the header's pointer: a pointer of 10 with
                    // three items reads 10, 11 and 12.
                    r = ci.Le(static_cast<int>(c.lPonteiroItens + k), &i);
                    if (r != 0) return static_cast<HRESULT>(0x80040000u | static_cast<uint32_t>(r));
                    tagREG_JQ_CX_CIPS item;
                    ConverteItemLeitura(&i, &item);
                    if (item.lPonteiroCupom != 0 && item.lPonteiroCupom != static_cast<uint32_t>(pos)) break;
                    tagREG_HV_HISTORICO_VENDAS_PRODPS p;
                    std::memset(&p, 0, sizeof p);
                    p.regPosProduto = item.regPosProduto;
                    p.vQuantidadeProduto = item.vQuantidade;
                    // The item's value has eight decimals and the list takes four: 250000000,
                    // which is 2.50, becomes 25000.
                    p.vValorTotalProdutos = Para4Casas(item.vValorFinalVenda);
                    // One entry for each item read; the same product sold twice appears twice.
                    produtos.push_back(p);
                }
            }
            // The total comes from the header, so a coupon without items, or with a chain cut
            // short, still counts in full.
            totalVendas += c.vValorTotal;
            ++compras;
        }
        if (d32 == 0) break;
    }
    if (comerciais && !produtos.empty()) {
        // The count has 16 bits, so the list is cut to the same number: 70000 items leave 65535 in
        // both. The total and the purchase count are not cut.
        saida->iQuantidadeProdutos = static_cast<uint16_t>(std::min<size_t>(produtos.size(), 0xFFFF));
        produtos.resize(saida->iQuantidadeProdutos);
        saida->pRegProds = std::move(produtos);
        saida->vValorVendas = totalVendas;
        saida->iQtdCompras = compras;
    }
    if (ultimas && !documentos.empty()) {
        saida->iQuantidadeDocumentos = static_cast<uint16_t>(documentos.size());
        saida->pRegDocs = std::move(documentos);
    }
    return S_OK;
}

// Collects one key for each coupon that passes the filters, oldest day first and in file order
// within a day.
HRESULT CCaixaBase::BuscaPonteirosRelatorioNF(const tagREG_REL_NOTA_FISCALPS& registro,
                                              tagREG_HV_REL_NOTA_FISCAL_TAB_CHAVES_PS* saida) {
    if (!saida) return HR(ERRO_CX_PONTEIRO);
    *saida = tagREG_HV_REL_NOTA_FISCAL_TAB_CHAVES_PS{};
    const uint32_t inicio = registro.iDataInicial, fim = registro.iDataFinal;
    // Stricter than the sales history: neither date may be 0 and the start may not come after the
    // end.
    if (inicio == 0 || fim == 0 || inicio > fim) return HR(ERRO_CX_ARGUMENTO);
    // The five counts against their lists, through the servers' one check.
    if (!ContagemConfere(registro.iQuantidadeProdutosServicos, registro.pRegRelProdutoServicos.size()) ||
        !ContagemConfere(registro.iQuantidadeNaturezas, registro.pRegRelNaturezas.size()) ||
        !ContagemConfere(registro.iQuantidadeClientes, registro.pRegRelClientes.size()) ||
        !ContagemConfere(registro.iQuantidadeNotasFiscais, registro.pRegRelNotasFiscais.size()) ||
        !ContagemConfere(registro.iQuantidadePedidos, registro.pRegRelPedidos.size()))
        return HR(ERRO_CX_ARGUMENTO);
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    std::vector<tagREG_HV_REL_NOTA_FISCAL_CHAVE_PS> chaves;
    CJQArqCupomCabecalho& cc = *m_arquivos.Cabecalho();
    // The counter is wider than a day number, because a 16-bit one would wrap after 65535 and
    // never pass an end of 65535.
    for (uint32_t d32 = inicio; d32 <= fim; ++d32) {
        const auto dia = static_cast<uint16_t>(d32);
        if (!cc.ExisteArquivo(dia)) continue;
        int r = cc.Reabre('L', 0, dia);
        if (r != 0) return HR(r);
        int quantidade = 0;
        r = cc.QtdRegistros(&quantidade);
        if (r != 0) return HR(r);
        for (int pos = 1; pos <= quantidade; ++pos) {
            REG_CX_CC_DISCO c;
            r = cc.Le(pos, &c);
            if (r != 0) return HR(r);
            if (c.iDataEmissao < inicio || c.iDataEmissao > fim) continue;
            // A seller of 0 selects every seller, and likewise a customer of 0 below.
            if (registro.iPonteiroVendedor > 0 && c.iPonteiroVendedor != registro.iPonteiroVendedor) continue;
            if (registro.lPonteiroClienteFornecedor > 0 &&
                c.lPonteiroCliente != static_cast<uint32_t>(registro.lPonteiroClienteFornecedor))
                continue;
            // A key needs both fields at 0: neither cancelled nor already with a fiscal note.
            if (c.cStatus != 0 || c.cEmitiuNotaFiscal != 0) continue;
            tagREG_HV_REL_NOTA_FISCAL_CHAVE_PS k;
            std::memset(&k, 0, sizeof k);
            // The position is counted within one day's file, so it identifies a coupon only
            // together with the date: position 1 can occur on every day.
            k.lPonteiroMovimento = pos;
            k.iDMA = c.iDataEmissao;
            k.lHora = static_cast<int32_t>(c.lHoraEmissao);
            k.iModulo = 12;
            chaves.push_back(k);
        }
    }
    if (!chaves.empty()) {
        saida->ulQuantidadeChaves = static_cast<uint32_t>(chaves.size());
        saida->pRegChaves = std::move(chaves);
    }
    return S_OK;
}
