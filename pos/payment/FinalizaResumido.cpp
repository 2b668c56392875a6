/*
 * Turns amounts typed into one field into a sale's payment split, and then into its instalments,
 * cheque and header totals. Typed text goes through InterpretaValorDigitado and LeValorPagamento
 * before OnChangeValor stores it under a kind, and RecalculaTotais derives paid, missing and
 * change from the stored kinds. OnFinaliza relies on those derived totals being current, checks
 * change, discount right and discount limit, and fills the sale shared through m_tela. The card
 * dialog supplies a form code that OnChangeValor looks up. Money is held as int64_t with four
 * decimals, so 12,50 is 125000.
 */
#include "pos/payment/FinalizaResumido.h"

#include <cctype>
#include <cstring>

#include "foundation/text/Texto.h"
#include "foundation/ui/PedidoAutorizacao.h"
#include "foundation/dates/Relogio.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/ValorDigitado.h"
#include "platform/win/MessageBox.h"
#include "pos/payment/EmpresaControle.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/JanelaControles.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "pos/store/Legendas.h"

namespace {

constexpr const char* kTitulo = "Tovra ECF Duplano";
// Both tables are indexed by the numeric value of ETipoResumido, as m_valores is. Reordering one
// without the others would show or store an amount under the wrong kind.
constexpr int kControlesValor[6] = {kResDinheiro, kResCheque, kResCartao, kResTicket, kResVale, kResDesconto};
constexpr char kMarcas[6] = {'d', 'c', 'r', 't', 'v', 's'};

std::string Moeda(int64_t valor4) { return FormataCYCasas(CURRENCY{.int64 = valor4}, 2); }

}  // namespace

// ---------------------------------------------------------------- discount rights

bool PermiteDescontoEspecial(IVendaroTelaVenda& tela, const REG_DPL_CONTROLE& controle, HWND janela) {
    // The session user is tried first, and the authorisation dialog opens just when that fails.
    // When Autorizacao returns false the function ends without a box of its own; the message below
    // is for a supervisor who was named but lacks the right.
    CVendaroDados dados;
    const std::string empresa = Empresa(controle);
    if (dados.UsuarioTemPermissao(empresa, controle.iUsuario, 8)) return true;
    int32_t supervisor = 0;
    const CPedidoAutorizacao pedido(NomeDireito(8));
    if (!tela.Autorizacao(supervisor)) return false;
    // The range is tested before the cast to uint16_t, because a wider number would wrap: 65537
    // would be checked as user 1.
    if (supervisor > 0 && supervisor <= 0xFFFF &&
        dados.UsuarioTemPermissao(empresa, static_cast<uint16_t>(supervisor), 8))
        return true;
    MessageBoxA(janela, "O usuário não tem permissão para aplicar descontos especiais.", kLegendaDuplano,
                MB_OK | MB_ICONWARNING);
    return false;
}

int64_t LimiteDesconto(const REG_DPL_CONTROLE& controle, int64_t subtotal, int64_t descontoItens) {
    // With any type other than 1 the field is already an amount of money and the subtotal plays no
    // part.
    if (controle.cTipoDescontoMaximo != 1) return controle.vDescontoMaximo;
    // A percent limit: money with four decimals is hundredths of a percent times 100.
    const __int128 base = static_cast<__int128>(subtotal) + descontoItens;
    // For a 10 percent limit vDescontoMaximo is 100000; divided by 100 it gives 1000 hundredths of
    // a percent. On a base of 1000000 (100,00) the result is 1000000 * 1000 / 10000 = 100000, or
    // 10,00. The 128-bit base keeps the product from overflowing, and both divisions drop the
    // remainder.
    return static_cast<int64_t>(base * (controle.vDescontoMaximo / 100) / 10000);
}

bool DescontoDentroDoLimite(const REG_DPL_CONTROLE& controle, int64_t subtotal, int64_t descontoItens,
                            int64_t desconto, HWND janela) {
    // Item discounts count on both sides: they use up part of the limit and also enlarge the base
    // of a percent limit. A sum exactly equal to the limit passes.
    if (desconto + descontoItens <= LimiteDesconto(controle, subtotal, descontoItens)) return true;
    MessageBoxA(janela, "Valor total de descontos superior ao limite de descontos.", kLegendaDuplano,
                MB_OK | MB_ICONWARNING);
    return false;
}

// ---------------------------------------------------------------- typing

bool LeValorPagamento(const std::string& texto, int64_t& valor) {
    // Reads into a local so that valor keeps its previous content when the text is refused;
    // callers may use it only after true.
    int64_t lido = 0;
    if (!LeValorDigitado(texto, 4, 2, lido) || lido < 0 || lido > kMaiorValorPagamento) return false;
    valor = lido;
    return true;
}

void RecusaValorPagamento(const std::string& texto) {
    MostraValorDigitadoInvalido(texto, 2, Moeda(0), Moeda(kMaiorValorPagamento));
}

bool ConfirmaTroco(int64_t troco, HWND janela) {
    // The threshold itself is asked about: 199,99 passes silently while 200,00 opens the question.
    if (troco < kTrocoAConfirmar) return true;
    const std::string texto = "Troco de R$ " + Moeda(troco) + ".\n\nConfirma o valor recebido em dinheiro?";
    return MessageBoxA(janela, texto.c_str(), kLegendaDuplano, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Works like a till keypad: separators and unknown characters are dropped and the remaining digits
// are read as cents, so each new digit pushes the others left. Letters mark a kind wherever they
// stand in the text. A minus sign is dropped too, so the result has no negative form.
SValorDigitado InterpretaValorDigitado(const std::string& digitado) {
    SValorDigitado r;
    std::string digitos;
    bool marcas[6] = {};
    for (char c : digitado) {
        // The cast to unsigned char is required because tolower is undefined for negative char
        // values, which accented letters can be.
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (l >= '0' && l <= '9') {
            digitos += l;
            continue;
        }
        for (int k = 0; k < 6; ++k)
            if (l == kMarcas[k]) marcas[k] = true;
    }
    // Leading zeros go first because the field already shows some: typing 2 after "0,01" gives
    // digits "0012", stripped to "12". Padding back to three digits makes "012", shown as "0,12",
    // and guarantees one whole digit for the substr calls below.
    size_t zeros = 0;
    while (zeros < digitos.size() && digitos[zeros] == '0') ++zeros;
    digitos.erase(0, zeros);
    while (digitos.size() < 3) digitos.insert(0, "0");
    // A point between every three digits of the whole part, as the value
    // edits write and read it ("1.234.567,89").
    const std::string inteiro = digitos.substr(0, digitos.size() - 2);
    std::string agrupado;
    for (size_t i = 0; i < inteiro.size(); ++i) {
        // A point goes in where the digits still to come are a multiple of three: for "12345" that
        // is at i = 2, giving "12.345". The i > 0 test avoids a leading point in "123".
        if (i > 0 && (inteiro.size() - i) % 3 == 0) agrupado += '.';
        agrupado += inteiro[i];
    }
    r.texto = agrupado + "," + digitos.substr(digitos.size() - 2);
    // The lowest index wins, not the letter typed first, so "12cd" goes to cash although the c
    // came earlier.
    for (int k = 0; k < 6; ++k)
        if (marcas[k]) {
            r.tipo = k;
            break;
        }
    return r;
}

// ---------------------------------------------------------------- summary closing

CFinalizaResumido::CFinalizaResumido(IJanelaControles& janela, IVendaroTelaVenda& tela,
                                     const REG_DPL_CONTROLE& controle, EscolheCartao escolheCartao)
    : m_janela(janela), m_tela(tela), m_controle(controle), m_escolheCartao(std::move(escolheCartao)) {}

// Returns -1 for other controls, a value that no 24-bit colour can take.
int32_t CFinalizaResumido::CorTexto(int controle) {
    switch (controle) {
    case kResTotalPagar: return 0x000000;
    case kResTotalPago: return 0x0000FF;
    case kResFalta: return 0xFF0000;
    case kResTroco: return 0x005A00;
    default: return -1;
    }
}

void CFinalizaResumido::Mostra() {
    m_janela.SetTexto(kResTotalPagar, Moeda(m_totalPagar));
    m_janela.SetTexto(kResTotalPago, Moeda(m_totalPago));
    m_janela.SetTexto(kResFalta, Moeda(m_falta));
    m_janela.SetTexto(kResTroco, Moeda(m_troco));
    for (int k = 0; k < 6; ++k) m_janela.SetTexto(kControlesValor[k], Moeda(m_valores[k]));
}

// Replaces the kind's amount instead of adding to it: "5000d" followed by "3000d" leaves cash at
// 30,00. The totals are stale until RecalculaTotais runs.
void CFinalizaResumido::DefineValor(ETipoResumido tipo, int64_t valor) { m_valores[static_cast<int>(tipo)] = valor; }

void CFinalizaResumido::OnInitDialog() {
    m_valores = {};
    m_totalPago = m_falta = m_troco = 0;
    m_formaCartao = REG_DPL_FORMAPGTO{};
    m_registroCartao = 0;
    m_janela.SetTexto(kResNomeCartao, "");
    m_janela.SetTexto(kResValor, "0,00");
    auto& cupom = m_tela.GetVenda().cupom;
    CY subtotal{};
    // A successful subtotal overwrites the total in the sale's header; on failure the header keeps
    // its own value, and the dialog works from that.
    if (SubTotal(subtotal)) cupom.vValorTotal = subtotal.int64;
    m_totalPagar = cupom.vValorTotal;
    // The missing amount is held as paid minus due, so it is negative while money is owed: a sale
    // of 12,50 starts at -12,50. OnFinaliza wants it at exactly zero.
    m_falta = m_totalPago - m_totalPagar;
    if (m_controle.lCodigoCliente == 89) m_janela.SetTexto(kResRotuloVale, "Devolução:");
    Mostra();
}

void CFinalizaResumido::OnChangeValor() {
    std::string digitado = m_janela.GetTexto(kResValor);
    SValorDigitado lido = InterpretaValorDigitado(digitado);
    std::string texto = lido.texto;
    // The amount as the value edits read it ("1.234.567,89"). One that no
    // printer takes in a payment is refused as it is typed, and nothing is
    // given to a kind.
    int64_t valor = 0;
    // Leaving here keeps the amounts already given to the kinds, and so the totals need no new
    // calculation.
    if (!LeValorPagamento(texto, valor)) {
        RecusaValorPagamento(texto);
        m_janela.SetTexto(kResValor, "0,00");
        return;
    }
    if (lido.tipo >= 0) {
        const auto tipo = static_cast<ETipoResumido>(lido.tipo);
        texto = "0,00";
        if (tipo == ETipoResumido::Cartao) {
            // The previous card is forgotten before the choice starts, so a cancelled choice
            // cannot leave the old form beside a new amount. An amount of zero clears the card
            // without opening the choice.
            m_formaCartao = REG_DPL_FORMAPGTO{};
            m_registroCartao = 0;
            m_janela.SetTexto(kResNomeCartao, "");
            DefineValor(tipo, valor);
            if (valor > 0) {
                int32_t codigo = -1;
                REG_DPL_FORMAPGTO forma{};
                uint16_t registro = 0;
                // The order matters: the code is tested for being non-negative before the cast,
                // since -1 would become 65535. If the choice, the code or the lookup fails, the
                // amount goes back to zero.
                if (m_escolheCartao && m_escolheCartao(codigo) && codigo >= 0 &&
                    CVendaroDados().LocalizaFormaPagamento(Empresa(m_controle), static_cast<uint16_t>(codigo),
                                                           &forma, &registro)) {
                    m_formaCartao = forma;
                    m_registroCartao = registro;
                    m_janela.SetTexto(kResNomeCartao,
                                      TextoDoCampo(forma.cNome));
                } else {
                    DefineValor(tipo, 0);
                }
            }
        } else {
            DefineValor(tipo, valor);
        }
    }
    RecalculaTotais();
    m_janela.SetTexto(kResValor, texto);
}

void CFinalizaResumido::RecalculaTotais() {
    m_totalPago = m_falta = m_troco = 0;
    int64_t pago = 0;
    for (int64_t v : m_valores) pago += v;
    const int64_t diferenca = pago - m_totalPagar;
    // Three outcomes, shown for a sale of 100,00: cash 30,00 alone leaves -70,00 missing; cash
    // 30,00 with a cheque of 90,00 gives 20,00 change, as cash covers the excess; a cheque of
    // 150,00 without cash has no source for change, so the amounts are all cleared. The discount
    // counts as paid here.
    if (diferenca <= 0) {
        m_falta = diferenca;
        m_totalPago = pago;
    } else if (Valor(ETipoResumido::Dinheiro) >= diferenca) {
        m_troco = diferenca;
        m_totalPago = pago;
    } else {
        MessageBoxA(m_janela.GetJanela(),
                    "Prezado Usuário! \n\nHouve uma inconsistência nos valores informados.\n\nTodos os valores "
                    "seão zerados e para proceder com \nfinalização da venda, informe-os novamente!\n\n",
                    kTitulo, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        m_valores = {};
        m_falta = m_totalPago - m_totalPagar;
    }
    Mostra();
}

bool CFinalizaResumido::OnFinaliza() {
    const HWND janela = m_janela.GetJanela();
    // Checks run from the cheapest to those that open files, and the sale is filled after the form
    // lookups have succeeded, so a refusal up to that point leaves it as it was.
    if (m_falta != 0 || m_totalPagar == 0) {
        MessageBoxA(janela, "Não é possivel Finalizar a venda!\n\nValores do Fechamento Inconsistentes.\n\n", kTitulo,
                    MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        m_janela.Foca(kResValor);
        return false;
    }
    if (!ConfirmaTroco(m_troco, janela)) {
        m_janela.Foca(kResValor);
        return false;
    }
    auto& venda = m_tela.GetVenda();
    // A discount asks the same right and limit as the instalments page.
    const int64_t desconto = Valor(ETipoResumido::Desconto);
    if (desconto > 0) {
        if (!PermiteDescontoEspecial(m_tela, m_controle, janela) ||
            !DescontoDentroDoLimite(m_controle, m_totalPagar, venda.cupom.vValorDescItens, desconto, janela)) {
            m_janela.Foca(kResValor);
            return false;
        }
    }
    const std::string empresa = Empresa(m_controle);
    CVendaroDados dados;
    REG_DPL_FECHA_RESUMIDO_FPGTO formas{};
    if (!dados.LeFormaPagamentoResumido(empresa, &formas)) {
        MessageBoxA(janela, "Prezado usuário.\n\nNão foi possível acessar o cadastro de Formas de Pagamento Resumido.",
                    kLegendaDuplano, MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
        return false;
    }
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    // Due on the coupon's day (the printer's), never on the computer's when
    // it lags, nor on day 0 past the system's last day.
    const uint16_t hoje = venda.DiaBaseVencimentos();
    const uint16_t codigos[5] = {formas.iPtrFPgtoDinheiro, formas.iPtrFPgtoCheque, m_formaCartao.iPonteiroFormaPgto,
                                 formas.iPtrFPgtoTicket, formas.iPtrFPgtoVale};
    // Covers the first five kinds; the discount is the sixth and makes no instalment, as it lowers
    // the header totals instead.
    for (int k = 0; k < 5; ++k) {
        const int64_t valor = m_valores[k];
        if (valor <= 0) continue;
        REG_DPL_FORMAPGTO forma{};
        uint16_t registro = 0;
        if (!dados.LocalizaFormaPagamento(empresa, codigos[k], &forma, &registro)) {
            // Without its form the amount cannot be paid: nothing is written.
            m_janela.Foca(kResValor);
            return false;
        }
        REG_DPL_CX_CP p{};
        // Stores the record number given back by the lookup, not the code used to search for it.
        p.iPonteiroFormaPgto = registro;
        p.iDataVencimento = hoje;
        p.vValorParcela = p.vValorRecebido = valor;
        switch (static_cast<ETipoResumido>(k)) {
        case ETipoResumido::Dinheiro:
            // The instalment is the cash kept after change, while vValorRecebido stays at what was
            // handed over: 150,00 for a sale of 100,00 gives 100,00 and 150,00. RecalculaTotais
            // grants change just when cash covers it, so this cannot go below zero.
            p.vValorParcela = valor - m_troco;
            p.cTipoFormaPgto = 1;
            break;
        case ETipoResumido::Cheque: p.cTipoFormaPgto = 2; break;
        case ETipoResumido::Cartao:
            p.cTipoFormaPgto = forma.cTipo;
            p.cFormaPgtoTEF = forma.cTEF;
            break;
        // Ticket and voucher keep the zero type from the initialisation of p.
        default: break;
        }
        parcelas.push_back(p);
        if (static_cast<ETipoResumido>(k) == ETipoResumido::Cheque) {
            REG_DPL_CX_CP_CHQ c{};
            c.vValorCheque = valor;
            // In the sale a cheque is linked to its instalment by index (from 0).
            c.iNrParcela = static_cast<uint16_t>(parcelas.size() - 1);
            c.iDataDisponivel = hoje;
            cheques.push_back(c);
        }
    }
    venda.parcelas = parcelas;
    venda.cheques = cheques;
    venda.cupom.iQtdParcelas = static_cast<uint16_t>(parcelas.size());
    // Both totals lose the discount because m_totalPago includes it: 95,00 in cash and 5,00
    // discount on 100,00 give 95,00 in each.
    venda.cupom.vValorTotal = m_totalPagar - desconto;
    venda.cupom.vValorRecebido = m_totalPago - desconto;
    // Also protects the index parcelas.size() - 1 below, which would wrap on an empty list.
    if (parcelas.empty()) {
        MessageBoxA(janela, "Não foi defenido valor nas forma de pagamento para finalização da venda!", kTitulo,
                    MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        m_janela.Foca(kResValor);
        return false;
    }
    REG_DPL_FECHA_RESUMIDO_CNDPGTO condicoes{};
    // The payment condition follows from the number of instalments, so three of them take the
    // third pointer. If the record cannot be read, the sale keeps the condition it had.
    if (dados.LeCondicaoPagamentoResumido(empresa, &condicoes)) {
        const uint16_t porQuantidade[5] = {condicoes.iPtrCndPgtoUma, condicoes.iPtrCndPgtoDuas,
                                           condicoes.iPtrCndPgtoTreis, condicoes.iPtrCndPgtoQuatro,
                                           condicoes.iPtrCndPgtoCinco};
        if (parcelas.size() <= 5) venda.cupom.iPonteiroCondicoesPgto = porQuantidade[parcelas.size() - 1];
    }
    if (venda.cupom.lPonteiroCliente == 0) venda.cupom.lPonteiroCliente = static_cast<int32_t>(m_controle.lCodigo1498);
    m_janela.Encerra(true);
    return true;
}

// ---------------------------------------------------------------- card choice

CFinalizaResumidoCartoes::CFinalizaResumidoCartoes(IJanelaControles& janela, IVendaroTelaVenda& tela,
                                                   const REG_DPL_CONTROLE& controle)
    : m_janela(janela), m_tela(tela), m_controle(controle) {}

std::vector<std::string> CFinalizaResumidoCartoes::OnInitDialog() {
    m_selecionado = -1;
    std::vector<std::string> nomes;
    CVendaroDados dados;
    const std::string empresa = Empresa(m_controle);
    if (!dados.ListaFormaPagamentoResumidoCartoes(empresa, &m_cartoes)) m_cartoes.clear();
    for (const auto& c : m_cartoes) {
        REG_DPL_FORMAPGTO forma{};
        uint16_t registro = 0;
        // The lookup's result is not tested so that a name is added for each card even without its
        // form; row numbers must match the indexes of m_cartoes.
        dados.LocalizaFormaPagamento(empresa, c.iPtrFPgtoCartao, &forma, &registro);
        nomes.push_back(TextoDoCampo(forma.cNome));
    }
    return nomes;
}

bool CFinalizaResumidoCartoes::OnConfirmar(int32_t linha) {
    // Stored before the test, so a refused confirmation also clears an earlier selection. A row
    // past the end is accepted here and comes out as -1 from GetFormaSelecionada, a code that
    // OnChangeValor rejects.
    m_selecionado = linha;
    if (linha < 0) {
        MessageBoxA(m_janela.GetJanela(), "Selecione um Cartão!", kTitulo, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        return false;
    }
    m_janela.Encerra(true);
    return true;
}

int32_t CFinalizaResumidoCartoes::GetFormaSelecionada() const {
    if (m_selecionado < 0 || m_selecionado >= static_cast<int32_t>(m_cartoes.size())) return -1;
    return m_cartoes[static_cast<size_t>(m_selecionado)].iPtrFPgtoCartao;
}
