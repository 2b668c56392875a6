/*
 * Builds one demonstration pre-sale in memory and stores it through IncluiPreVendaCentral. The
 * item prices are read from the demo company's price table 1, so the demo data must be loaded
 * first. The total is summed from the items and then split over two instalments. Failures,
 * database exceptions in the price queries included, come back as false with a text when the
 * caller gave somewhere to put it.
 */
#include "suite/centraldb/PreVendaDemo.h"

#include <soci/soci.h>

#include <exception>
#include <utility>

#include "contracts/servers/RegistrosAPL.h"
#include "foundation/dates/DMA.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/PreVendaCentral.h"
#include "suite/centraldb/SementeDemo.h"

bool GravaPreVendaDemo(CBaseCentral& base, uint16_t dia, uint32_t posicao, uint16_t ecf, uint32_t* gravada,
                       std::string* erro) {
    uint16_t d = 0, mes = 0, ano = 0;
    DesmontaDMA(dia, &d, &mes, &ano);
    const MA ma = MontaMA(mes, ano);
    if (posicao == 0) {
        posicao = 1;
        // Tries positions from 1 upwards until a read finds nothing: with 1 and 2 taken it stops
        // at 3. The same record is reused for the reads, its content being of no interest.
        for (tagREG_JQ_APLPS lida{}; LePreVendaCentral(base, kEmpresaDemo, posicao, ma, &lida);) ++posicao;
    }
    tagREG_JQ_APLPS p{};
    p.iDataEmissao = dia;
    p.iDataUltimaAlteracao = dia;
    p.iPonteiroVendedor = 1;
    p.iPonteiroECF = ecf;
    p.iPonteiroCondPgto = 2;
    p.iPonteiroFilial = 1;
    p.lPosFisica = posicao;
    p.lNumeroSeqAPL = posicao;
    const std::pair<long long, int64_t> itens[] = {{9, 30000}, {11, 10000}};   // pointer, quantity (4 decimals)
    int64_t total = 0;
    const std::string empresa = kEmpresaDemo;
    try {
        for (const auto& [produto, quantidade] : itens) {
            // Starts at 0 so that a product without a price row falls into the refusal below.
            long long preco8 = 0;
            base.Sessao() << "SELECT preco8 FROM tabela_preco_item WHERE empresa = :e AND tipo = 'P' AND tabela = 1"
                             " AND item = :p",
                soci::use(empresa), soci::use(produto), soci::into(preco8);
            if (preco8 <= 0) {
                if (erro) *erro = "pré-venda: o produto " + std::to_string(produto) + " da demonstração não tem preço";
                return false;
            }
            tagREG_JQ_ITENS_APLPS item{};
            item.vQuantidade = quantidade;
            item.vValorUnitario = preco8;
            item.regPosProduto.lPonteiroProduto = static_cast<int32_t>(produto);
            item.iPonteiroTabelaPrecos = 1;
            item.lPonteiroAPL = static_cast<int32_t>(posicao);
            // Prices carry 8 decimals and quantities 4; dropping 4 from the price and 4 from the
            // product leaves a total with 4. Product 9 at 4,83: 30000 * 48300 / 10000 = 144900,
            // that is 14,49.
            total += quantidade * (preco8 / 10000) / 10000;
            p.pRegItensAPLps.push_back(item);
        }
    } catch (const std::exception& ex) {
        if (erro) *erro = std::string("pré-venda: ") + ex.what();
        return false;
    }
    p.vValorTotal = total;
    const uint16_t formas[2] = {2, 5};
    for (int i = 0; i < 2; ++i) {
        tagREG_JQ_PARCELAS_APLPS parcela{};
        // The second instalment takes what the halving leaves, so the two add up to the total:
        // 200601 gives 100300 and 100301.
        parcela.vValorParcela = i == 0 ? total / 2 : total - total / 2;
        parcela.lPonteiroAPL = static_cast<int32_t>(posicao);
        parcela.iPonteiroFormaPgto = formas[i];
        parcela.iDataVencimento = static_cast<uint16_t>(dia + kDiasEntreParcelasDemo * (i + 1));
        p.pRegParcelasAPLps.push_back(parcela);
    }
    p.iQtdItens = static_cast<uint16_t>(p.pRegItensAPLps.size());
    p.iQtdParcelas = static_cast<uint16_t>(p.pRegParcelasAPLps.size());
    if (!IncluiPreVendaCentral(base, kEmpresaDemo, p)) {
        if (erro) *erro = "pré-venda não gravada";
        return false;
    }
    if (gravada) *gravada = posicao;
    return true;
}
