// The sales screen's item sale: F9 (OnVenderItem), one item record on the
// printer (VendeItemCupom), a kit as its components (PreparaItemVenda), the
// printer's refusal (MontaErroVendaItem) and the scale sale's grade check.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/errors/PontoMorte.h"
#include "foundation/ui/PedidoAutorizacao.h"
#include "foundation/money/Arredondamento.h"
#include "foundation/money/ZTCurrencyEx.h"
#include "foundation/money/ZTCurrencyEx8.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "platform/win/LoteRegistro.h"
#include "platform/win/MessageBox.h"
#include "pos/front/CupomPerfil.h"
#include "pos/front/FitaDetalhe.h"
#include "pos/front/VendaroBalanca.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/VendaroItem.h"
#include "pos/store/AliquotaProduto.h"
#include "pos/store/ConsumidorSC.h"
#include "pos/store/LeituraCadastro.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/wobrel/Wobrel.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr const char* kTextoLimiteDescontoUnitario =
    "O desconto unitário informado ultrapassa o limite de desconto configurado.";
constexpr const char* kTextoSemDireitoDesconto =
    "O usuário informado não possui permissão para conceder desconto unitário.";
constexpr const char* kTextoFalhaAliquota =
    "Não foi possível verificar se a alíquota do produto/serviço está cadastrada na impressora fiscal.";
constexpr const char* kTextoAliquotaAusente = "Alíquota não cadastrada na impressora fiscal.";
constexpr const char* kTextoImpressoraAdiantada =
    "A impressora registrou um item sem confirmar a venda. Cancele o cupom fiscal.";


using zt_money_arredonda::QuocienteMeioParaPar;

// Money of 4 decimals kept at 2: half to even, or truncated.
int64_t Par2(int64_t valor4) { return QuocienteMeioParaPar(valor4, 100) * 100; }
int64_t Trunca2(int64_t valor4) { return valor4 / 100 * 100; }
// Kept as a CZTCurrencyEx of `casas` decimals keeps it: 0 none, 1 or 2 two,
// else all four; truncated.
int64_t TruncaCasas4(int64_t valor4, int casas) {
    if (casas <= 0) return valor4 / 10000 * 10000;
    if (casas <= 2) return Trunca2(valor4);
    return valor4;
}

void Copia(char* destino, size_t tamanho, const std::string& texto, size_t maximo) {
    std::memset(destino, 0, tamanho);
    std::memcpy(destino, texto.data(), std::min({texto.size(), maximo, tamanho - 1}));
}

// What the printer is expected to charge for an item (price and quantity of
// 4 decimals, discount in cents of 4 decimals): the product at 2 decimals,
// truncated or rounded half up as the printer does, less the discount. The
// printer's own figure replaces it once known.
int64_t TotalItemPrevisto(int64_t preco4, int64_t quantidade4, int64_t desconto4, bool trunca) {
    const int64_t produto = preco4 * quantidade4;   // 8 decimals
    const int64_t centavos = trunca ? produto / 1000000 : zt_money_arredonda::UnidadesMeioLongeDoZero(produto, 1000000);
    return centavos * 100 - desconto4;
}

// The values an item keeps as the printer charges them: quantity, price and
// unit discount at the item's decimals, and the IPI of the quantity when the
// item carries none of its own.
void AplicaValoresItem(REG_DPL_CX_CI& item, int64_t quantidade, int64_t preco, int64_t descontoUnitario,
                       int64_t ipiUnitario) {
    item.vQuantidade = quantidade;
    item.vValorUnitario = preco;
    item.vValorDescUnit = descontoUnitario;
    if (item.vValorTotalIPI == 0) item.vValorTotalIPI = Trunca2(ipiUnitario * quantidade / 10000);
}

// What a product or service record gives the printer's item: description,
// price and quantity decimals (at most 3), code and unit.
template <class Cadastro>
void CopiaCadastro(const Cadastro& r, std::string& descricao, int& casasPreco, int& casasQuantidade,
                   _REG_JQIMP_ITEM_CUPOM& impressora) {
    descricao = TextoDoCampo(r.cDescricao, sizeof r.cDescricao);
    casasPreco = r.iIndicadorDecimais > 2 ? 3 : 2;
    casasQuantidade = std::min<int>(r.cDecimaisQuantidade, 3);
    Copia(impressora.cCodigo, sizeof impressora.cCodigo, TextoDoCampo(r.cCodigo, sizeof r.cCodigo), 20);
    Copia(impressora.cUnidade, sizeof impressora.cUnidade, TextoDoCampo(r.cUnidade, sizeof r.cUnidade), 3);
}

}  // namespace

bool CVendaroFormViewLogica::RecusaImpressoraAdiantada() {
    if (!m_impressoraAdiantada || !m_venda.cupomAberto) return false;
    AfxMessageBox(kTextoImpressoraAdiantada, MB_OK | MB_ICONWARNING);
    return true;
}

// The item as the screen asks for it: product or service, price table,
// position with grades, values of 8 decimals, discount mode and whether the
// product is a kit.
struct CVendaroFormViewLogica::SItemTela {
    bool servico = false;
    uint16_t tabela = 0;
    _REG_POSICAO_PRODUTOPS posicao{};
    int64_t unitario8 = 0, quantidade8 = 0, desconto8 = 0;
    bool percentual = false;
    bool kit = false;
    // The product's record, read once for the sale (the scale's bound, the
    // kit check and the item's build take it from here).
    REG_DPL_PRODUTOS produto{};
};

void CVendaroFormViewLogica::OnVenderItem() {
    if (RecusaImpressoraAdiantada()) return;
    // Before the item is looked up: a damaged file is named, not taken for
    // an item that does not exist.
    if (!CadastrosIntegros()) return;
    SItemTela tela;
    tela.servico = VerificaServico();
    if (!EscolheTabelaItemTela(tela)) return;
    if (!LocalizaItemTela(tela)) return;
    if (!LeValoresItemTela(tela)) return;
    if (tela.desconto8 > 0 && !AutorizaDescontoItemTela(tela)) return;
    if (!tela.servico && !LeKitItemTela(tela)) return;
    if (!PreparaCupomParaItem()) return;
    VendeItemTela(tela);
    ExibeLimiteCredito();
}

// The price table of the item's kind: the item's own, else the screen's;
// none, the operator is told and taken to the table field.
bool CVendaroFormViewLogica::EscolheTabelaItemTela(SItemTela& tela) {
    const int campoTabela = tela.servico ? ctl::TabPrecoServico : ctl::TabPrecoProduto;
    tela.tabela = tela.servico ? m_venda.tabPrecoServico : m_venda.tabPrecoProduto;
    if (m_controlesItem)
        tela.tabela =
            tela.servico ? m_controlesItem->GetCodigoTabPrecoServico() : m_controlesItem->GetCodigoTabPrecoProduto();
    if (tela.tabela == 0) {
        ZTMensagem(kMsgInformeTabelaPrecos);
        m_tela.Foca(campoTabela);
        return false;
    }
    return true;
}

// The item's position: the service's record, or the product's with the
// grades' items; none, the operator is told and taken to the item's field.
bool CVendaroFormViewLogica::LocalizaItemTela(SItemTela& tela) {
    _REG_POSICAO_PRODUTOPS& posicao = tela.posicao;
    if (tela.servico) {
        REG_DPL_SERVICOS s{};
        const int32_t registro = m_controlesItem ? static_cast<int32_t>(m_controlesItem->GetPosicaoSer()) : 0;
        if (!CVendaroDados().LeServicoRegistro(m_appInfo.GetCodigoEmpresa(), registro, &s)) {
            ZTMensagem(kMsgFalhaLerProduto);
            return false;
        }
        posicao.lPonteiroProduto = s.lPonteiroServico;
    } else if (m_controlesItem) {
        m_controlesItem->GetGradesPro(posicao);
        for (int n = 1; n <= 3; ++n) {
            uint16_t& g = n == 1 ? posicao.iPonteiroItemGrade1
                        : n == 2 ? posicao.iPonteiroItemGrade2
                                 : posicao.iPonteiroItemGrade3;
            if (g != 0) g = m_controlesItem->GetPosicaoGradeProItem(n);
        }
    }
    if (posicao.lPonteiroProduto == 0) {
        ZTMensagem(kMsgInformeProduto);
        m_tela.Foca(tela.servico ? ctl::Servico : ctl::Produto);
        return false;
    }
    return true;
}

namespace {

// A product sold by the kilo typed on the screen is bounded as the scale's
// own reading is: a quantity past the scale's capacity (the till's reader,
// CapacidadeBalanca) is refused with the scale's text.
bool QuantidadeCabeNaBalanca(const REG_DPL_PRODUTOS& produto, int64_t quantidade8) {
    std::string unidade = TextoDoCampo(produto.cUnidade);
    unidade.erase(std::remove(unidade.begin(), unidade.end(), ' '), unidade.end());
    for (char& c : unidade) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (unidade != "kg") return true;
    CURRENCY quantidade{}, capacidade{};
    quantidade.int64 = quantidade8 / 10000;
    capacidade.int64 = CapacidadeBalanca(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Modelo"));
    char texto[256];
    if (capacidade.int64 < 0) {
        // A capacity the till cannot read bounds nothing: no weight is taken.
        std::snprintf(texto, sizeof texto, kTextoCapacidadeInvalida,
                      LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Capacidade").c_str());
        MessageBoxA(nullptr, texto, kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return false;
    }
    if (quantidade.int64 <= capacidade.int64) return true;
    std::snprintf(texto, sizeof texto, kTextoPesoAcimaCapacidade, FormataCYCasas(quantidade, 3).c_str(),
                  FormataCYCasas(capacidade, 3).c_str());
    MessageBoxA(nullptr, texto, kLegendaDuplano, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    return false;
}

}  // namespace

// Unit value and quantity above zero and in the quantity field's range, and
// the unit discount (half to even) with its mode.
bool CVendaroFormViewLogica::LeValoresItemTela(SItemTela& tela) {
    tela.unitario8 = TruncaCasas8(m_tela.GetValor(ctl::ValorUnitario), m_tela.GetCasas(ctl::ValorUnitario));
    if (tela.unitario8 <= 0) {
        ZTMensagem(kMsgValorUnitarioNaoPositivo);
        m_tela.Foca(ctl::ValorUnitario);
        return false;
    }
    tela.quantidade8 = TruncaCasas8(m_tela.GetValor(ctl::Quantidade), m_tela.GetCasas(ctl::Quantidade));
    if (tela.quantidade8 <= 0) {
        ZTMensagem(kMsgQuantidadeNaoPositiva);
        m_tela.Foca(ctl::Quantidade);
        return false;
    }
    // The range the field's own check allows, again: a field the operator
    // never left reaches F9 unchecked.
    if (!ValidaQuantidade()) return false;
    if (!tela.servico) {
        // The product's one read of the sale; unreadable, the operator is told.
        if (!CVendaroDados().LeProduto(m_appInfo.GetCodigoEmpresa(),
                                       static_cast<int32_t>(tela.posicao.lPonteiroProduto), &tela.produto)) {
            ZTMensagem(kMsgFalhaLerProduto);
            m_tela.Foca(ctl::Quantidade);
            return false;
        }
        if (!QuantidadeCabeNaBalanca(tela.produto, tela.quantidade8)) {
            m_tela.Foca(ctl::Quantidade);
            return false;
        }
    }
    tela.desconto8 =
        ArredondaParCasas8(m_tela.GetValor(ctl::DescontoUnitario), 1, m_tela.GetCasas(ctl::DescontoUnitario));
    tela.percentual = m_tela.EmModoPercentual();
    return true;
}

// A unit discount within the till's maximum, given by a user with right 16:
// the session user's, or a supervisor's.
bool CVendaroFormViewLogica::AutorizaDescontoItemTela(const SItemTela& tela) {
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    CURRENCY quantidade{}, desconto{}, maximo{};
    quantidade.int64 = tela.quantidade8 / 10000;
    desconto.int64 = tela.desconto8 / 10000;
    maximo.int64 = controle.vDescontoMaximo;
    if (!CJQLCalculo::ValidarDesconto(CZTCurrencyEx8(static_cast<LONGLONG>(tela.unitario8)), CZTCurrencyEx(quantidade),
                                      CZTCurrencyEx(desconto), CZTCurrencyEx(maximo), tela.percentual,
                                      m_appInfo.GetControle().cTipoDescontoMaximo == 1)) {
        AfxMessageBox(kTextoLimiteDescontoUnitario, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!dados.UsuarioTemPermissao(empresa, controle.iUsuario, 16)) {
        // The supervisor authorises on a copy: the session user stays.
        REG_DPL_CONTROLE copia = controle;
        uint16_t codigo = 0;
        const CPedidoAutorizacao pedido(NomeDireito(16));
        if (!m_tela.ExecutaAutorizacao(copia, codigo)) return false;
        if (!dados.UsuarioTemPermissao(empresa, codigo, 16)) {
            AfxMessageBox(kTextoSemDireitoDesconto, MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

// Whether the product is a kit, from its record read for the sale.
bool CVendaroFormViewLogica::LeKitItemTela(SItemTela& tela) {
    tela.kit = tela.produto.cKit == 1;
    return true;
}

// The coupon the item goes into: a new one opened with the screen's
// payment condition, seller and client, or the open one with its counters.
bool CVendaroFormViewLogica::PreparaCupomParaItem() {
    if (!m_venda.cupomAberto) {
        // What a killed run left (a closing or cancellation record, a coupon
        // left open the start could not cancel) is finished before the new
        // coupon's header is made: that restart clears the sale.
        if (!ConcluiFechamentoPendente(true)) return false;
        const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
        const std::string empresa = m_appInfo.GetCodigoEmpresa();
        CVendaroDados dados;
        NovoCupom();
        m_venda.cupom.iPonteiroCondicoesPgto = m_venda.condicaoPagamento;
        m_venda.cupom.iPonteiroECF = controle.iPonteiroECF;
        m_venda.cupom.lPonteiroMensagem = controle.iMensagemCupom;
        const std::string vendedor = m_tela.GetTexto(ctl::Vendedor);
        REG_DPL_VENDEDORES v{};
        if (!vendedor.empty() && dados.LocalizaVendedorPorTexto(empresa, vendedor, &v))
            m_venda.cupom.iPonteiroVendedor = v.iPonteiroVendedor;
        const std::string cliente = m_tela.GetTexto(ctl::Cliente);
        REG_DPL_CLIENTES c{};
        if (!cliente.empty() && dados.LocalizaClientePorTexto(empresa, cliente, &c)) {
            m_venda.cupom.lPonteiroCliente = static_cast<int32_t>(c.lPonteiroCliente);
        } else if (!cliente.empty()) {
            // A customer typed whom a damaged file cannot name: no coupon is
            // opened under another customer.
            if (const std::string dano = ZtDanoCadastro(ARQ_DPL_CLIENTES, empresa, sizeof(REG_DPL_CLIENTES));
                !dano.empty()) {
                MessageBoxA(nullptr, dano.c_str(), kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
                return false;
            }
        }
        return AbreCupomFiscal(0, 0);
    }
    // A coupon whose counters could not be read when it was opened.
    if (m_venda.cupom.lNumeroCupom == 0 || m_venda.cupom.iDataEmissao == 0) return LeContadoresCupomAberto(false);
    return true;
}

// The item record sold: a product or service on the printer, or a kit as
// its components.
void CVendaroFormViewLogica::VendeItemTela(const SItemTela& tela) {
    REG_DPL_CX_CI item{};
    item.cDescontoEmPercentual = tela.percentual ? 1 : 0;
    item.cTipo = tela.servico ? 1 : 0;
    item.iPonteiroTabelaPrecos = tela.tabela;
    item.vQuantidade = tela.quantidade8 / 10000;
    item.vValorDescUnit = tela.desconto8 / 10000;
    if (!tela.kit) {
        item.lPonteiroProduto = static_cast<int32_t>(tela.posicao.lPonteiroProduto);
        item.iPonteiroItemGrade1 = tela.posicao.iPonteiroItemGrade1;
        item.iPonteiroItemGrade2 = tela.posicao.iPonteiroItemGrade2;
        item.iPonteiroItemGrade3 = tela.posicao.iPonteiroItemGrade3;
        item.vValorUnitario = tela.unitario8 / 10000;
        VendeItemCupom(item, tela.servico ? nullptr : &tela.produto);
    } else {
        item.lPonteiroProdutoKit = static_cast<int32_t>(tela.posicao.lPonteiroProduto);
        PreparaItemVenda(item);
    }
}

// The item record as it is built for the printer: the decimals, the tax
// letter and rate the product or service gives it, and the values as the
// printer will charge them.
struct CVendaroFormViewLogica::SItemCupom {
    _REG_JQIMP_ITEM_CUPOM impressora{};
    int casasQuantidade = 3, casasPreco = 2;
    char letra = 0;
    uint16_t aliquota = 0;
    std::string descricao;
    int64_t quantidade = 0, preco = 0, descontoUnitario = 0;
};

bool CVendaroFormViewLogica::VendeItemCupom(REG_DPL_CX_CI& item, const REG_DPL_PRODUTOS* produto) {
    if (!PodeVenderItemCupom()) return false;
    SItemCupom venda;
    venda.impressora.cDescontoPercentual = item.cDescontoEmPercentual;
    const bool servico = item.cTipo == 1;
    if (!(servico ? MontaServicoCupom(item, venda) : MontaProdutoCupom(item, produto, venda))) return false;
    Copia(venda.impressora.cDescricao, sizeof venda.impressora.cDescricao, venda.descricao, 250);
    if (!EscolheAliquotaCupom(item, venda)) return false;
    CalculaValoresItemCupom(item, venda);

    // The item as it will join the sale, written ahead into the mirror: a
    // crash after the printer's sale and before the item list's save leaves
    // it for the restart, which asks the printer whether it got there.
    REG_DPL_CX_CI pendente = item;
    AplicaValoresItem(pendente, venda.quantidade, venda.preco, venda.descontoUnitario, m_ipiUnitario);
    pendente.vValorFinalVenda =
        TotalItemPrevisto(venda.preco, venda.quantidade, venda.impressora.vDesconto.int64, m_impressoraTrunca);
    pendente.cCancelado = 0;
    GravaCupomItemPendente(pendente);
    PontoMorte(morte::VendaAntesVendeItem);
    if (!::VendeItem(venda.impressora)) {
        RecusaItemCupom(item, venda);
        return false;
    }
    PontoMorte(morte::VendaAposVendeItem);
    // The item joins the sale unmarked: only the printer's cancellation marks it.
    const bool cancelar = item.cCancelado > 0;
    const WORD numero = GuardaItemCupom(item, venda);
    PontoMorte(morte::VendaAposGravacao);
    if (cancelar && CancelaItemCupom(numero)) CalculaTotalCupom();
    LimpaCamposItem(!m_tela.Marcado(ctl::RadioServico));
    return !CancelaCupomSemConsumidor();
}

// The printer answers, and, when the till checks its drawer, the drawer is
// closed.
bool CVendaroFormViewLogica::PodeVenderItemCupom() {
    if (!::VerificaImpressoraLigada()) {
        ZTMensagem(kMsgImpressoraNaoResponde);
        return false;
    }
    if (m_appInfo.GetControle().cVerificaGaveta == 1) {
        bool aberta = false;
        if (!::VerificaEstadoGaveta(aberta)) {
            ZTMensagem(kMsgFalhaVerificarGaveta);
            return false;
        }
        if (aberta) {
            ZTMensagem(kMsgGavetaAberta);
            return false;
        }
    }
    return true;
}

// A service: its description, decimals, code and unit, and the rate of the
// till's service key ('S' with a rate, else 'I').
bool CVendaroFormViewLogica::MontaServicoCupom(REG_DPL_CX_CI& item, SItemCupom& venda) {
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    m_venda.servicoVendido = true;
    item.iCampo84 = 0;
    item.cCampo86 = 0;
    REG_DPL_SERVICOS s{};
    if (!dados.LeServico(empresa, item.lPonteiroProduto, &s)) {
        ZTMensagem(kMsgFalhaLerProduto);
        return false;
    }
    CopiaCadastro(s, venda.descricao, venda.casasPreco, venda.casasQuantidade, venda.impressora);
    REG_DPL_SERVICOS_ALIQUOTAS a{};
    if (!dados.LeAliquotaServico(empresa, item.lPonteiroProduto, controle.iChaveAliqServico, &a)) {
        ZTMensagem(kMsgFalhaLerAliquotaServico);
        return false;
    }
    venda.letra = a.iAliquota > 0 ? 'S' : 'I';
    venda.aliquota = a.iAliquota > 0 ? a.iAliquota : 0;
    return true;
}

// A product: its description with its grades', decimals, code and unit, and
// the tax letter and rate of the till's branch and state (a reduced or
// increased rate by its percentage, half to even). The product's record is
// the one the caller read for this sale (`produto`, when it is the item's
// product), else read here.
bool CVendaroFormViewLogica::MontaProdutoCupom(const REG_DPL_CX_CI& item, const REG_DPL_PRODUTOS* produto,
                                               SItemCupom& venda) {
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    m_venda.produtoVendido = true;
    REG_DPL_PRODUTOS lido{};
    if (produto == nullptr || static_cast<int32_t>(produto->lPonteiroProduto) != item.lPonteiroProduto) {
        if (!dados.LeProdutoCompleto(empresa, item.lPonteiroProduto, &lido)) {
            ZTMensagem(kMsgFalhaLerProduto);
            return false;
        }
        produto = &lido;
    }
    const REG_DPL_PRODUTOS& p = *produto;
    CopiaCadastro(p, venda.descricao, venda.casasPreco, venda.casasQuantidade, venda.impressora);
    const uint16_t grades[3] = {p.iGrade1, p.iGrade2, p.iGrade3};
    const uint16_t itensGrade[3] = {item.iPonteiroItemGrade1, item.iPonteiroItemGrade2, item.iPonteiroItemGrade3};
    for (int n = 0; n < 3; ++n) {
        if (grades[n] == 0 || itensGrade[n] == 0) continue;
        REG_DPL_GRADES_PRO_ITENS g{};
        if (!dados.LeItemGrade(empresa, grades[n], itensGrade[n], &g)) {
            ZTMensagem(kMsgFalhaLerItemGrade);
            return false;
        }
        venda.descricao += " - " + TextoDoCampo(g.cDescricao, sizeof g.cDescricao);
    }
    REG_DPL_PRODUTOS_ALIQUOTAS a{};
    if (!LeAliquotaDoProduto(empresa, p, controle.iFilial, TextoDoCampo(controle.cUF, sizeof controle.cUF), 0, &a)) {
        ZTMensagem(kMsgFalhaLerAliquotaProduto);
        return false;
    }
    venda.letra = static_cast<char>(std::toupper(static_cast<unsigned char>(a.cSitTributaria)));
    if (venda.letra == 'T') {
        venda.aliquota = a.iAliquota;
    } else if (a.iPercentual != 0) {
        const int64_t parte = QuocienteMeioParaPar(static_cast<int64_t>(a.iAliquota) * a.iPercentual, 10000);
        venda.aliquota = static_cast<uint16_t>(a.cAumenta ? a.iAliquota + parte : a.iAliquota - parte);
    }
    return true;
}

// The printer's tax code of the letter: fixed for exempt, substituted and
// not taxed; for a taxed rate (the branch's default when the product names
// none) the till's printer code of that rate, which the printer must have.
bool CVendaroFormViewLogica::EscolheAliquotaCupom(REG_DPL_CX_CI& item, SItemCupom& venda) {
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    const bool servico = item.cTipo == 1;
    REG_DPL_ECF ecf{};
    std::vector<REG_DPL_ECF_ALIQ> aliquotasECF;
    if (!dados.LeEmissor(empresa, controle.iPonteiroECF, &ecf, &aliquotasECF)) {
        ZTMensagem(kMsgFalhaLerECFDoCaixa);
        return false;
    }
    std::string codigo;
    switch (venda.letra) {
    case 'D':
    case 'I': codigo = servico ? "IS" : "II"; break;
    case 'F': codigo = servico ? "FS" : "FF"; break;
    case 'N': codigo = servico ? "NS" : "NN"; break;
    case 'T':
    case 'R':
    case 'S': {
        if (venda.letra == 'T' && venda.aliquota == 0) {
            REG_DPL_ALIQ_PADRAO_FILIAL padrao{};
            if (!dados.LeAliquotaPadraoFilial(empresa, controle.iFilial, &padrao)) return false;
            venda.aliquota = padrao.iAliquota;
        }
        if (venda.aliquota < 1 || venda.aliquota > 9999) {
            ZTMensagem(kMsgAliquotaForaDaFaixa);
            return false;
        }
        for (const REG_DPL_ECF_ALIQ& e : aliquotasECF)
            if (e.vAliquota / 100 == venda.aliquota && e.cISS == item.cTipo) {
                codigo = TextoDoCampo(e.cCodigo, sizeof e.cCodigo);
                break;
            }
        _REG_JQIMP_ALIQUOTA pedida{};
        pedida.iAliquota = venda.aliquota;
        pedida.cEhICMS = servico ? 0 : 1;
        bool cadastrada = false;
        if (!::AliquotaEstaCadastrada(pedida, cadastrada)) {
            AfxMessageBox(kTextoFalhaAliquota, MB_OK | MB_ICONWARNING);
            return false;
        }
        if (!cadastrada) {
            AfxMessageBox(kTextoAliquotaAusente, MB_OK | MB_ICONWARNING);
            return false;
        }
        break;
    }
    default: ZTMensagem(kMsgSituacaoTributariaInvalida); return false;
    }
    item.cSitTributariaECF = venda.letra;
    item.vAliquota = static_cast<int64_t>(venda.aliquota) * 100;
    Copia(venda.impressora.cAliquota, sizeof venda.impressora.cAliquota, codigo, 5);
    return true;
}

// Quantity and price kept at the item's decimals (truncated), the unit
// discount at 2 (half to even), and the item's discount the printer gets.
void CVendaroFormViewLogica::CalculaValoresItemCupom(const REG_DPL_CX_CI& item, SItemCupom& venda) {
    venda.quantidade = TruncaCasas4(item.vQuantidade, venda.casasQuantidade);
    venda.preco = TruncaCasas4(item.vValorUnitario, venda.casasPreco);
    venda.impressora.vPrecoUnitario.int64 = venda.preco;
    venda.impressora.vQuantidade.int64 = venda.quantidade;
    venda.impressora.cPreco3Decimais = venda.casasPreco > 2 ? 1 : 0;
    venda.impressora.cQtdFracionada = venda.casasQuantidade > 0 ? 1 : 0;
    venda.descontoUnitario = Par2(item.vValorDescUnit);
    venda.impressora.vDesconto.int64 =
        DescontoItemCupom(venda.preco, venda.quantidade, venda.descontoUnitario, item.cDescontoEmPercentual != 0);
}

// The printer refused the item: no longer pending, the operator shown what
// was sent. A printer one item ahead whose subtotal did not move printed the
// item and took it off again (a discount it refused after the item): the
// item joins the sale as printed, without the discount, cancelled, and the
// numbers match again. Any other item ahead is one the till does not know:
// the numbers would no longer match.
void CVendaroFormViewLogica::RecusaItemCupom(const REG_DPL_CX_CI& item, const SItemCupom& venda) {
    MontaErroVendaItem(venda.impressora);
    WORD ultimo = 0;
    if (!::UltimoItemVendido(ultimo) || ultimo <= m_venda.itens.size()) {
        ApagaCupomItemPendente();
        return;
    }
    REG_DPL_CX_CC lista = m_venda.cupom;
    ::CalculaTotalCupom(lista, m_venda.itens);
    CY subtotal{};
    if (ultimo == m_venda.itens.size() + 1 && m_impressora.SubTotal(subtotal) && subtotal.int64 == lista.vValorTotal) {
        // The item written ahead stays pending until the list holds it: a
        // restart in between finds the printer one item ahead with its
        // subtotal unmoved, and keeps the item as taken off.
        PontoMorte(morte::VendaItemTiradoPelaImpressora);
        _REG_JQIMP_ITEM_CUPOM impresso = venda.impressora;
        impresso.vDesconto.int64 = 0;
        REG_DPL_CX_CI cancelado = item;
        AplicaValoresItem(cancelado, impresso.vQuantidade.int64, impresso.vPrecoUnitario.int64, 0, m_ipiUnitario);
        cancelado = ItemTiradoPelaImpressora(cancelado);
        impresso.vTotalItem.int64 = cancelado.vValorFinalVenda;
        AdicionaItemCupom(cancelado);
        MontaLinhasItemFita(ultimo, impresso);
        char linha[64];
        std::snprintf(linha, sizeof linha, "*** Item %.3i cancelado ***", static_cast<int>(ultimo));
        AdicionaLinhaFitaDetalhe(linha);   // saves the item list, marked
        ApagaCupomItemPendente();
        return;
    }
    ApagaCupomItemPendente();
    m_impressoraAdiantada = true;
    AfxMessageBox(kTextoImpressoraAdiantada, MB_OK | MB_ICONWARNING);
}

// An item (its quantity and price as the printer got them) that the printer
// printed and took off again: no discount, its total at the full price,
// cancelled.
REG_DPL_CX_CI CVendaroFormViewLogica::ItemTiradoPelaImpressora(REG_DPL_CX_CI item) const {
    item.vValorDescUnit = 0;
    item.vValorFinalVenda = TotalItemPrevisto(item.vValorUnitario, item.vQuantidade, 0, m_impressoraTrunca);
    item.cCancelado = 1;
    return item;
}

// The printed item joins the sale with the printer's total and its tape
// lines; the printer's number of the item is returned. The quantity and unit
// price kept are those the printer printed: a driver may hold them at the printer's own decimals (a 3-decimal price on a printer
// that prints 2) and hands them back in its record.
WORD CVendaroFormViewLogica::GuardaItemCupom(REG_DPL_CX_CI& item, const SItemCupom& venda) {
    AplicaValoresItem(item, venda.impressora.vQuantidade.int64, venda.impressora.vPrecoUnitario.int64,
                      venda.descontoUnitario, m_ipiUnitario);
    item.vValorFinalVenda = venda.impressora.vTotalItem.int64;
    item.cCancelado = 0;
    AdicionaItemCupom(item);
    const WORD numero = NumeroItemImpresso();
    // The item's tape lines, the item list holding it and the pending item
    // cleared reach the settings store in one commit: a crash before it
    // leaves the item pending (the restart asks the printer), after it saved.
    CLoteRegistro lote;
    MontaLinhasItemFita(numero, venda.impressora);
    // Its tape lines saved the item list with the item: no longer pending.
    ApagaCupomItemPendente();
    PontoMorte(morte::VendaLinhasPorConcluir);
    lote.Conclui();
    return numero;
}

// The printer's number of the item it just printed, asked again while the
// printer does not give it: never item 0. Given up, the item's place in the
// sale's list, which keeps the printer's numbering (an item the printer took
// off again joins it cancelled).
WORD CVendaroFormViewLogica::NumeroItemImpresso() {
    WORD numero = 0;
    while (!::UltimoItemVendido(numero) || numero == 0) {
        if (PerguntaTentarNovamente(kTextoImpressoraNaoResponde, "Tovra ECF", LeituraResposta::SoSimRepete) ==
            Repeticao::Desiste)
            return static_cast<WORD>(m_venda.itens.size());
    }
    return numero;
}

// In Santa Catarina a coupon above R$ 200,00 without the consumer's CPF/CNPJ
// and name is cancelled (true).
bool CVendaroFormViewLogica::CancelaCupomSemConsumidor() {
    if (ExigeConsumidorSC(m_appInfo.GetControle(), m_venda.cupom.vValorTotal) &&
        (m_venda.cupom.cCPF_CNPJ[0] == 0 || m_venda.nomeConsumidor.empty())) {
        ZTMensagem(kMsgVendaAcimaLimiteSemConsumidor);
        m_vizinhos.CancelaCupomFiscal(*this);
        return true;
    }
    return false;
}

void CVendaroFormViewLogica::MontaErroVendaItem(_REG_JQIMP_ITEM_CUPOM item) {
    const int casas = item.cPreco3Decimais ? 3 : 2;
    char texto[1024];
    std::snprintf(texto, sizeof texto,
                  "Erro ao vender item:\nCód.: %s\nDesc.: %s\nAlíq.: %s\nQtde: %s\nFracionário: %s\nCasas Decimais: "
                  "%i\nValor Unit.: %s\nDesconto (valor/perc.): %s\nDesconto/Acréscimo: %s",
                  item.cCodigo, item.cDescricao, item.cAliquota,
                  FormataCYCasas(item.vQuantidade, item.cQtdFracionada ? 3 : 0).c_str(),
                  item.cQtdFracionada ? "Sim" : "Não", casas, FormataCYCasas(item.vPrecoUnitario, casas).c_str(),
                  item.cDescontoPercentual ? "Percentual" : "Valor", FormataCYCasas(item.vDesconto, 2).c_str());
    AfxMessageBox(texto, MB_OK | MB_ICONERROR);
}

bool CVendaroFormViewLogica::PreparaItemVenda(REG_DPL_CX_CI& kit) {
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    REG_DPL_TAB_PRECO tabela{};
    if (!dados.LeTabelaPrecoProdutoRegistro(empresa, kit.iPonteiroTabelaPrecos, &tabela)) {
        ZTMensagem(kMsgFalhaLerTabelaPrecos);
        return false;
    }
    const bool ipiNoPreco = tabela.cIPINoPreco == 1;
    std::vector<REG_DPL_COMP_KIT_PRODUTOS> componentes;
    if (!dados.ListaComposicaoKit(empresa, kit.lPonteiroProdutoKit, &componentes)) {
        ZTMensagem(kMsgFalhaLerKit);
        return false;
    }
    for (const REG_DPL_COMP_KIT_PRODUTOS& c : componentes) {
        m_ipiUnitario = 0;
        REG_DPL_CX_CI item = kit;
        item.lPonteiroProduto = static_cast<int32_t>(c.lPonteiroProduto);
        item.iPonteiroItemGrade1 = c.iGrade1;
        item.iPonteiroItemGrade2 = c.iGrade2;
        item.iPonteiroItemGrade3 = c.iGrade3;
        REG_DPL_PRODUTOS p{};
        if (!dados.LeProdutoCompleto(empresa, item.lPonteiroProduto, &p)) {
            ZTMensagem(kMsgFalhaLerProduto);
            return false;
        }
        const int casasPreco = p.iIndicadorDecimais > 2 ? 3 : 2;
        const int casasQuantidade = std::min<int>(p.cDecimaisQuantidade, 3);
        const _REG_POSICAO_PRODUTOPS posicao = PosicaoComponenteKit(c);
        REG_DPL_TAB_PRECO_PRO_ITENS preco{};
        if (!dados.BuscaPrecoProduto(empresa, kit.iPonteiroTabelaPrecos, posicao, &preco)) {
            ZTMensagem(kMsgKitSemPrecoComponente);
            return false;
        }
        int64_t unitario = TruncaCasas4(preco.vPreco8 / 10000, casasPreco);
        const int64_t porKit = TruncaCasas4(c.vQuantidade, casasQuantidade);
        item.vQuantidade = TruncaCasas4(porKit * kit.vQuantidade / 10000, casasQuantidade);
        REG_DPL_PRODUTOS_IPI ipi{};
        if (!dados.LeProdutoIPI(empresa, item.lPonteiroProduto, controle.iFilial, &ipi)) {
            ZTMensagem(kMsgFalhaLerIPIProduto);
            return false;
        }
        if (ipi.lPonteiroProduto > 0) {
            const int64_t porUnidade = ipi.cUsaAliquota != 0
                                           ? Par2(QuocienteMeioParaPar(static_cast<__int128>(unitario) * ipi.iAliquota, 10000))
                                           : Par2(ipi.vValorFixo);
            m_ipiUnitario = porUnidade;
            if (ipiNoPreco) unitario += porUnidade;
        }
        item.vValorUnitario = unitario;
        if (!VendeItemCupom(item, &p)) return false;
    }
    return true;
}

bool CVendaroFormViewLogica::VerificaGradesInformadas() {
    if (m_appInfo.GetControle().cExigeItemGrade == 0) return true;
    if (!m_controlesItem) return true;
    _REG_POSICAO_PRODUTOPS grades{};
    m_controlesItem->GetGradesPro(grades);
    const uint16_t codigos[3] = {grades.iPonteiroItemGrade1, grades.iPonteiroItemGrade2, grades.iPonteiroItemGrade3};
    for (int nivel = 3; nivel >= 1; --nivel)
        if (codigos[nivel - 1] != 0 && m_controlesItem->GetPosicaoGradeProItem(nivel) == 0) return false;
    return true;
}

bool CVendaroFormViewLogica::CancelaItemCupom(int numero) {
    if (RecusaImpressoraAdiantada()) return false;
    if (numero < 1 || static_cast<size_t>(numero) > m_venda.itens.size()) {
        AfxMessageBox("Nº do Item a ser cancelado, fora da quantidade de itens emitidos nesse cupom.",
                      MB_OK | MB_ICONWARNING);
        return false;
    }
    // Written ahead, as the item sale does: a crash after the printer's
    // cancellation and before the item list's save leaves the number for
    // the restart, which asks the printer's subtotal whether it got there.
    GravaCupomCancelamentoPendente(static_cast<uint16_t>(numero));
    if (!::CancelaItem(static_cast<WORD>(numero))) {
        ApagaCupomCancelamentoPendente();
        AfxMessageBox("Não foi possivel cancelar o item.", MB_OK | MB_ICONWARNING);
        return false;
    }
    PontoMorte(morte::VendaAposCancelaItem);
    m_venda.itens[static_cast<size_t>(numero) - 1].cCancelado = 1;
    char linha[64];
    std::snprintf(linha, sizeof linha, "*** Item %.3i cancelado ***", numero);
    AdicionaLinhaFitaDetalhe(linha);   // saves the item list, marked
    ApagaCupomCancelamentoPendente();
    CalculaTotalCupom();
    ExibeLimiteCredito();
    return true;
}
