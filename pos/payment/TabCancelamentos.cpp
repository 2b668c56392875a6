/*
 * Lets the operator cancel one item or the whole coupon by leaving a request in the sale for the
 * code behind the panel. OnInitDialog lists the items and starts in item mode. The radio and list
 * events lead to AtualizaModo, which reads the mode back from the window and, in coupon mode,
 * works out whether a coupon can be cancelled. OnOK checks printer, permission and input, writes
 * the request and ends the panel. No item or coupon is cancelled here.
 */
#include "pos/payment/TabCancelamentos.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "pos/payment/EmpresaControle.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/JanelaControles.h"
#include "pos/payment/PainelControle.h"
#include "pos/store/PerguntaRepeticao.h"
#include "pos/store/VendaroDados.h"
#include "suite/nuvrel/BibliotecaNuvrel.h"
#include "printer/core/Lumeta.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"

namespace {


// The quantity (four implied decimals) with three decimals and "." between thousands.
std::string Quantidade(int64_t valor4) { return FormataCYCasas(CURRENCY{.int64 = valor4}, 3); }

// The description of a document kind from the utility library; empty when
// the library or its entry is missing.
std::string DescricaoDocumento(uint8_t tipo) { return CBibliotecaNuvrel().DescricaoUltimoCOO(tipo); }

}  // namespace

// The window, the panel and the control record are kept by reference and must outlive this page.
CTabCancelamentos::CTabCancelamentos(IJanelaControles& janela, CPainelControle& painel,
                                     const REG_DPL_CONTROLE& controle)
    : m_janela(janela), m_painel(painel), m_controle(controle) {}

std::vector<SLinhaItemCancelamento> CTabCancelamentos::OnInitDialog() {
    const auto& venda = m_painel.Tela().GetVenda();
    // Stored before the rows are built, because InsereItem uses the count to recognise the last
    // one.
    m_quantidadeItens = venda.itens.size();
    std::vector<SLinhaItemCancelamento> linhas;
    for (size_t i = 0; i < venda.itens.size(); ++i) linhas.push_back(InsereItem(venda.itens[i], i));
    Radios(true);
    m_modoItem = true;
    // A blocked sale can be looked at, but OK stays disabled.
    m_janela.Habilita(kCanOK, !venda.bloqueado);
    return linhas;
}

SLinhaItemCancelamento CTabCancelamentos::InsereItem(const REG_DPL_CX_CI& item, size_t linha) {
    SLinhaItemCancelamento r;
    r.icone = item.cCancelado ? 1 : 0;
    // Only the last row writes the number field, so a sale of three items opens with 3 there.
    if (linha + 1 == m_quantidadeItens) m_janela.SetTexto(kCanNumero, std::to_string(linha + 1));
    char numero[16];
    // At least three digits: row index 6 becomes "007", and larger numbers simply grow.
    std::snprintf(numero, sizeof numero, "%.3i", static_cast<int>(linha + 1));
    r.item = numero;
    CVendaroDados dados;
    const std::string empresa = Empresa(m_controle);
    // Stays in place when the product or service cannot be read, so the item is still listed and
    // can be chosen.
    r.descricao = "<Item não identificado>";
    if (item.cTipo == 0) {
        REG_DPL_PRODUTOS produto{};
        if (dados.LeProdutoCompleto(empresa, item.lPonteiroProduto, &produto, nullptr))
            r.descricao = TextoDoCampo(produto.cDescricao);
    } else {
        REG_DPL_SERVICOS servico{};
        if (dados.LeServico(empresa, item.lPonteiroProduto, &servico))
            r.descricao = TextoDoCampo(servico.cDescricao);
    }
    r.quantidade = Quantidade(item.vQuantidade);
    r.valor = FormataCYMilhar(CURRENCY{.int64 = item.vValorFinalVenda});
    return r;
}

// Changes only the window's texts; the mode itself follows when AtualizaModo reads kCanItem back.
void CTabCancelamentos::Radios(bool item) {
    m_janela.SetTexto(kCanItem, item ? "1" : "0");
    m_janela.SetTexto(kCanCupom, item ? "0" : "1");
}

void CTabCancelamentos::OnItem(int linhaSelecionada) {
    m_janela.SetTexto(kCanNumero, std::to_string(linhaSelecionada >= 0 ? linhaSelecionada + 1 : 0));
    AtualizaModo();
}

void CTabCancelamentos::OnCupom() { AtualizaModo(); }

void CTabCancelamentos::OnItemChanged(int linha, bool selecionada) {
    // The row losing the selection also raises this event and must not change the mode or the
    // number.
    if (!selecionada || linha < 0) return;
    Radios(true);
    AtualizaModo();
    // Written after AtualizaModo, which resets the field to "0" in item mode; in the other order
    // the number would be lost.
    m_janela.SetTexto(kCanNumero, std::to_string(linha + 1));
}

// Takes the mode from the radio and recomputes m_cupomCancelavel from scratch, so an earlier
// result cannot survive a change of mode.
void CTabCancelamentos::AtualizaModo() {
    m_modoItem = m_janela.GetTexto(kCanItem) == "1";
    m_janela.Habilita(kCanNumero, m_modoItem);
    const auto& venda = m_painel.Tela().GetVenda();
    if (m_modoItem) {
        m_cupomCancelavel = false;
        m_janela.SetTexto(kCanNumero, "0");
        if (venda.cupomAberto) m_janela.Foca(kCanNumero);
        return;
    }
    // The COO has six digits: it is kept whole (32 bits) and shown in six.
    char texto[16] = {};
    uint32_t coo = 0;
    m_cupomCancelavel = false;
    if (venda.cupomAberto) {
        if (NumeroCupom(texto)) coo = static_cast<uint32_t>(std::strtoul(texto, nullptr, 10));
        // An open coupon can be cancelled even if its number cannot be read; the field then shows
        // "0".
        m_cupomCancelavel = true;
    } else {
        REG_DPL_LOGCOO log{};
        // With no coupon open, the last logged document of this printer decides. If no record is
        // found, nothing is cancellable and no message appears.
        if (CVendaroDados().LeLogCOO(Empresa(m_controle), m_controle.iPonteiroECF, &log)) {
            const uint8_t tipo = log.cTipoOperacao;
            if (tipo == 5 || tipo == 18 || tipo == 19) {
                coo = log.lCOO;
                m_cupomCancelavel = true;
            } else {
                const std::string descricao = DescricaoDocumento(tipo);
                char mensagem[512];
                std::snprintf(mensagem, sizeof mensagem,
                              "O último documento emitido nessa impressora é o Nº%.6u e é um %s.\n\nPara cancelar um "
                              "cupom, esse deve ser o último documento impresso pela impressora ou o cupom ainda deve "
                              "estar aberto.",
                              log.lCOO, descricao.c_str());
                MessageBoxA(m_janela.GetJanela(), mensagem, kLegendaDuplano, MB_OK | MB_ICONWARNING);
            }
        }
    }
    // Document 1234 is shown as "001234"; zero stands for no number and is shown as a single "0".
    std::snprintf(texto, sizeof texto, "%.6u", coo);
    m_janela.SetTexto(kCanNumero, coo ? texto : "0");
}

// Each refusal returns false before anything is written to the sale, so the page stays open and
// can be tried again.
bool CTabCancelamentos::OnOK() {
    if (!AguardaImpressoraLigada("Tovra ECF", LeituraResposta::SoNaoDesiste)) return false;
    IVendaroTelaVenda& tela = m_painel.Tela();
    if (!tela.VerificaPermissaoUsuario(9)) {
        ZTMensagem(kMsgSemPermissaoCancelar);
        return false;
    }
    auto& venda = tela.GetVenda();
    if (m_modoItem) {
        // Text without leading digits converts to 0 and is refused together with zero and negative
        // numbers.
        const long n = std::strtol(m_janela.GetTexto(kCanNumero).c_str(), nullptr, 10);
        if (venda.preVenda == 1) {
            ExibeMensagem("Itens de Pré-Venda não podem ser cancelados", 4000);
            return false;
        }
        // The upper limit is what the WORD field can hold; 65536 would be stored as 0.
        if (n <= 0 || n > 0xFFFF) {
            MessageBoxA(m_janela.GetJanela(),
                        "Selecione um Item na lista ou informe o número do item correspondente no cupom.", kLegendaDuplano,
                        MB_OK | MB_ICONWARNING);
            return false;
        }
        venda.itemCancelar = static_cast<WORD>(n);
        venda.acaoPainel = 1;
    } else if (m_cupomCancelavel) {
        // The coupon request is written only if AtualizaModo found one that can be cancelled.
        venda.acaoPainel = 2;
    }
    // The sale must already hold the request here, because this call ends the panel.
    m_painel.Conclui(true);
    m_janela.Encerra(true);
    return true;
}

void CTabCancelamentos::OnCancelar() {
    // The panel can refuse to close, and then neither it nor the page changes.
    if (!m_painel.PodeFechar()) return;
    m_painel.Conclui(false);
    m_janela.Encerra(false);
}
