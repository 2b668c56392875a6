// The sales screen's customer entry: the customer's tables, financial
// position and sale block, the credit fields and the right check.
#include "pos/front/VendaroFormViewLogica.h"

#include <string>
#include <vector>

#include "foundation/ui/PedidoAutorizacao.h"
#include "contracts/bridge/Rostal.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/win/Registry.h"
#include "platform/win/MessageBox.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/LeituraCadastro.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "pos/store/Legendas.h"

namespace {

constexpr const char* kChaveIsento = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF";
constexpr const char* kValorIsento = "CodigoClienteIsento";

// The installation's exempt customer code; false when the setting is absent.
bool CodigoClienteIsento(uint32_t* codigo) {
    DWORD tipo = 0, tamanho = sizeof(DWORD);
    DWORD valor = 0;
    // The value counts only if it is a DWORD of full size. In any other case the caller's variable
    // keeps its content.
    if (!LeRegistro(HKEY_LOCAL_MACHINE, kChaveIsento, kValorIsento, &tipo, reinterpret_cast<BYTE*>(&valor), &tamanho) ||
        tipo != REG_DWORD || tamanho != sizeof(DWORD))
        return false;
    *codigo = valor;
    return true;
}

}  // namespace

// Runs when the operator leaves the customer field. It looks the customer up, applies his codes,
// asks for his financial position and then decides on the block. The earlier customer is dropped
// first, so a text that finds nobody leaves the sale without a customer.
void CVendaroFormViewLogica::OnKillFocusCliente() {
    const std::string texto = m_tela.GetTexto(ctl::Cliente);
    m_venda.cupom.lPonteiroCliente = 0;
    m_venda.clienteAceito = 0;
    int64_t credito = 0, disponivel = 0;
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    REG_DPL_CLIENTES cliente{};
    const bool achou = dados.LocalizaClientePorTexto(empresa, texto, &cliente);
    // The block test below reads this record even when nobody was found, so it has to be all zeros
    // then.
    if (!achou) cliente = REG_DPL_CLIENTES{};
    // A customer not found may also mean a damaged table, so that is checked and reported. An
    // empty field is an ordinary sale without a customer and skips the check.
    if (!achou && !texto.empty()) {
        if (const std::string dano = ZtDanoCadastro(ARQ_DPL_CLIENTES, empresa, sizeof(REG_DPL_CLIENTES));
            !dano.empty())
            MessageBoxA(nullptr, dano.c_str(), kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    }
    if (achou) m_venda.cupom.lPonteiroCliente = static_cast<int32_t>(cliente.lPonteiroCliente);
    // The customer's codes, or the control record's defaults where he has
    // none (or for no customer, or one refused below).
    const auto aplicaCodigos = [&](const REG_DPL_CLIENTES* c) {
        // Only a code above zero counts as the customer's own. With 5 on the customer and 1 in the
        // control record the sale gets 5; with 0 on the customer it gets 1.
        m_venda.condicaoPagamento = c && c->iCondicaoPgto > 0 ? c->iCondicaoPgto : controle.iCondicaoPgto;
        m_venda.formaPagamento = c && c->iFormaPgto > 0 ? c->iFormaPgto : controle.iFormaPgto;
        m_venda.tabPrecoProduto =
            c && c->lTabPrecoProduto > 0 ? static_cast<WORD>(c->lTabPrecoProduto) : controle.iTabPrecoProduto;
        m_venda.tabPrecoServico =
            c && c->lTabPrecoServico > 0 ? static_cast<WORD>(c->lTabPrecoServico) : controle.iTabPrecoServico;
        // Each price table goes both to its own search field and to the item search as its
        // TabPreco value, so the two searches work with the table the sale uses.
        m_tela.SetPosicaoBusca(ctl::TabPrecoProduto, m_venda.tabPrecoProduto);
        m_tela.SetValorBusca(ctl::Produto, "TabPreco", m_venda.tabPrecoProduto);
        m_tela.SetPosicaoBusca(ctl::TabPrecoServico, m_venda.tabPrecoServico);
        m_tela.SetValorBusca(ctl::Servico, "TabPreco", m_venda.tabPrecoServico);
    };
    // Applied before the financial check; a refusal below calls it again with nullptr to return to
    // the defaults.
    aplicaCodigos(achou ? &cliente : nullptr);

    if (achou) {
        // The position comes from an optional library. If the library, one of its entries or the
        // server is missing, credito and disponivel stay 0 and the sale goes on, since the block
        // below needs a credit other than zero.
        if (const CBibliotecaRostal rostal; rostal.Carregada()) {
            auto testa = rostal.Entrada<RostalTesteConexaoFn>("OnTesteConexaoBaseCentral");
            if (testa) {
                if (!testa()) {
                    ::ExibeMensagem("Servidor Indisponível - Posição Financeira do Cliente!", 3000);
                } else {
                    auto busca = rostal.Entrada<RostalBuscaPosFinCliFn>("BuscaPosFinCli");
                    const REG_DPL_TIPOS_SISTEMAS sistemas = m_appInfo.GetTiposSistemas();
                    if (sistemas.cTipos[1] != 0 && busca) {
                        REG_DPL_POS_FIN_CLI posicao{};
                        std::vector<REG_DPL_POS_FIN_CX> parcelas;
                        busca(empresa, controle.iUsuario, controle.lSessao,
                              static_cast<int32_t>(cliente.lPonteiroCliente), &posicao, &parcelas);
                        credito = posicao.vVlrCredito;
                        disponivel = posicao.vVlrDisponivel;
                        // Installments reduce what is available: 1000 available with installments
                        // of 300 and 800 leaves -100, which blocks the sale when there is a
                        // credit.
                        for (const REG_DPL_POS_FIN_CX& parcela : parcelas) disponivel -= parcela.vVlrParcela;
                        // The position has four decimals and the field eight, so 100,00 goes from
                        // 1000000 to 10000000000.
                        m_tela.SetValor(ctl::LimiteCredito, disponivel * 10000, 2);
                        ExibeLimiteCredito();
                    }
                }
            }
        }
    }

    bool recusado = false;
    uint32_t isento = 0;
    const bool temIsento = CodigoClienteIsento(&isento);
    // The comparison uses the control record's own customer code, not the customer just typed, so
    // a match switches the whole check off for this installation.
    if (!(temIsento && controle.lCodigoCliente == isento)) {
        const bool bloqueada = (cliente.cBloqueado == 1 || disponivel < 0) && credito != 0;
        if (bloqueada) {
            MessageBoxA(nullptr, "Prezado usuário.\nA venda para esse cliente está bloqueada pelo sistema financeiro.",
                        kLegendaDuplano, MB_OK | MB_ICONINFORMATION);
            // Right 12 overrides the block, either the operator's own or a supervisor's. The
            // customer then stays, along with his codes and the limit shown.
            if (!VerificaPermissaoUsuario(12)) {
                recusado = true;
                // A refusal undoes everything set above: the customer pointer, the codes, the
                // search field and the limit.
                m_venda.cupom.lPonteiroCliente = 0;
                aplicaCodigos(nullptr);
                m_tela.SetPosicaoBusca(ctl::Cliente, 0);
                m_tela.Foca(ctl::Cliente);
                m_tela.SetValor(ctl::LimiteCredito, 0, 2);
                ExibeLimiteCredito();
            }
        } else {
            // A zero limit makes ExibeLimiteCredito hide the credit fields, so nothing of a
            // previous customer remains visible.
            m_tela.SetValor(ctl::LimiteCredito, 0, 2);
            m_tela.SetValor(ctl::Saldo, 0, 2);
            ExibeLimiteCredito();
        }
    }
    // Copied only after the block decision, so it is 0 for a refused customer as well as for none.
    m_venda.clienteAceito = static_cast<uint32_t>(m_venda.cupom.lPonteiroCliente);
    LimpaCamposItem(m_tela.Marcado(ctl::RadioProduto));
    // A refused customer leaves the operator on the emptied customer field.
    m_tela.Foca(recusado ? ctl::Cliente : ctl::Vendedor);
}

// Shows the credit fields only when the sale exceeds the limit, and returns false in that case. A
// limit of 100 with a subtotal of 120 gives -20 and shows them; a subtotal of exactly 100 gives 0
// and hides them. A zero limit means there is nothing to compare and returns true.
bool CVendaroFormViewLogica::ExibeLimiteCredito() {
    bool mostra = false;
    const int64_t limite = m_tela.GetValor(ctl::LimiteCredito);
    if (limite != 0) {
        const int64_t saldo = limite - m_tela.GetValor(ctl::SubTotal);
        m_tela.SetValor(ctl::Saldo, saldo, 2);
        mostra = saldo < 0;
    }
    for (int c : {ctl::LimiteCredito, ctl::Saldo, 1210, 1211}) m_tela.Mostra(c, mostra);
    return !mostra;
}

// Tries the cheapest answer first: the all-rights flag, then the session user's own right, and
// only then the authorization dialog for someone else.
bool CVendaroFormViewLogica::VerificaPermissaoUsuario(WORD direito) {
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    if (controle.cTodosDireitos != 0) return true;
    CVendaroDados dados;
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    if (dados.UsuarioTemPermissao(empresa, controle.iUsuario, direito)) return true;
    // The supervisor is checked on a copy: the session user, its name and
    // flags, and a printer binding held only in memory, stay as they are.
    REG_DPL_CONTROLE copia = controle;
    uint16_t codigo = 0;
    // A named object, so it lives until the method returns and covers the whole dialog; an unnamed
    // temporary would be gone before the dialog opened.
    const CPedidoAutorizacao pedido(NomeDireito(direito));
    if (!m_tela.ExecutaAutorizacao(copia, codigo)) return false;
    // Accepting the dialog is not enough: the user it left in the copy must hold the right as
    // well.
    return dados.UsuarioTemPermissao(empresa, copia.iUsuario, direito);
}

// Stricter than VerificaPermissaoUsuario: the session user's own right does not count, so the
// dialog appears for everyone without the all-rights flag.
bool CVendaroFormViewLogica::ConfirmaSupervisor(WORD direito) {
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    if (controle.cTodosDireitos != 0) return true;
    REG_DPL_CONTROLE copia = controle;
    uint16_t codigo = 0;
    const CPedidoAutorizacao pedido(NomeDireito(direito));
    if (!m_tela.ExecutaAutorizacao(copia, codigo)) return false;
    // The confirming person must be someone other than the session user, even if that user holds
    // the right. This refusal is announced, while a cancelled dialog returns false silently.
    if (codigo == controle.iUsuario ||
        !CVendaroDados().UsuarioTemPermissao(m_appInfo.GetCodigoEmpresa(), codigo, direito)) {
        AfxMessageBox(kTextoSupervisorNaoConfirmou, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}
