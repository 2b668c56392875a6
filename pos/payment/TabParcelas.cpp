/*
 * Drives the instalments page of the closing panel: from the sale and a payment condition it
 * builds the list of instalments, lets the operator alter one at a time, and writes the result
 * back to the sale. The condition object holds the amounts and due days; the records and list rows
 * are rebuilt from it after a change, then the totals, then the selection. Amounts travel through
 * the window's text fields, so a field has to be written before a calculation reads it. OK applies
 * the selected row, checks discounts, instalments and cheques in that order, and either closes the
 * sale or hands over to the cheques page.
 */
#include "pos/payment/TabParcelas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "foundation/text/ValorDigitado.h"
#include "platform/win/MessageBox.h"
#include "pos/payment/EmpresaControle.h"
#include "pos/payment/FinalizaResumido.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/JanelaControles.h"
#include "pos/payment/PainelControle.h"
#include "pos/payment/TabCheques.h"
#include "pos/store/VendaroDados.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"

namespace {


// Amounts here are integers in ten-thousandths, the scale of CURRENCY: 1234500 stands for 123,45.
// The text shows two of the four decimals.
std::string Moeda(int64_t valor4) { return FormataCYCasas(CURRENCY{.int64 = valor4}, 2); }

void Aviso(HWND janela, const std::string& texto) {
    MessageBoxA(janela, texto.c_str(), kLegendaDuplano, MB_OK | MB_ICONWARNING);
}

// Cash needs both tests: type 1 with a TEF use above zero counts as TEF. RegistroDinheiro makes
// the same test on the two fields PreencheLista copies into the record, so the two must change
// together.
bool FormaDinheiro(const REG_DPL_FORMAPGTO& f) { return f.cTEF == 0 && f.cTipo == 1; }
bool FormaTEF(const REG_DPL_FORMAPGTO& f) { return f.cTEF > 0; }
bool RegistroDinheiro(const REG_DPL_CX_CP& p) { return p.cFormaPgtoTEF == 0 && p.cTipoFormaPgto == 1; }

// value × hundredths of a percent / 10000, in cents rounded half to even.
int64_t PercentualMeioPar(int64_t valor4, int64_t centesimos) {
    // 128 bits because the product of two 64-bit amounts may not fit in 64. Example: 10,50 at 5%
    // is 105000 × 500 = 52500000, and divided by 1000000 gives 52.5 cents.
    const __int128 num = static_cast<__int128>(valor4) * centesimos;   // cents × 1,000,000
    const __int128 den = 1000000;
    __int128 q = num / den, r = num % den;
    // Division truncates towards zero, so a negative remainder is turned into a floor quotient
    // with a remainder from 0 up. The tie test below then works for both signs: -52.5 becomes q =
    // -53 with half left over, and rounds to -52.
    if (r < 0) {
        r += den;
        --q;
    }
    // A tie goes to the even cent: 52.5 stays 52, while 57.5 becomes 58. The final × 100 brings
    // cents back to ten-thousandths, so 52 cents return as 5200.
    if (2 * r > den || (2 * r == den && (q % 2) != 0)) ++q;
    return static_cast<int64_t>(q) * 100;
}

// Every instalment due no earlier than the coupon's issue, above zero and with
// its payment form; at most one in cash and one by TEF. False: the operator was
// told which. `cheque`: one of them issues a cheque; `recebido`: their sum received.
bool ConfereParcelas(const std::vector<REG_DPL_CX_CP>& registros, const CVendaEmCurso& venda, HWND janela,
                     bool& cheque, int64_t& recebido) {
    // `cheque` and `recebido` are added to and not reset here, so the caller starts them at false
    // and 0. After a refusal they cover just the instalments before the refused one and must not
    // be used.
    bool dinheiro = false, tef = false;
    char texto[160];
    for (size_t i = 0; i < registros.size(); ++i) {
        const auto& r = registros[i];
        const int n = static_cast<int>(i + 1);
        if (r.iDataVencimento < venda.cupom.iDataEmissao) {
            std::snprintf(texto, sizeof texto,
                          "Data de vencimento da %iª parcela é inferior à data de emissão do cupom fiscal", n);
            Aviso(janela, texto);
            return false;
        }
        if (RegistroDinheiro(r)) {
            if (dinheiro) {
                Aviso(janela, "Já foi informada uma parcela com pagamento em dinheiro.");
                return false;
            }
            dinheiro = true;
        }
        if (r.cFormaPgtoTEF > 0) {
            if (tef) {
                Aviso(janela, "Já foi informada uma parcela com pagamento por TEF.");
                return false;
            }
            tef = true;
        }
        if (r.vValorParcela <= 0) {
            std::snprintf(texto, sizeof texto, "Valor da %iª parcela é menor ou igual a zero.", n);
            Aviso(janela, texto);
            return false;
        }
        if (r.iPonteiroFormaPgto == 0) {
            std::snprintf(texto, sizeof texto, "Forma de pagamento não foi informada para a %iª parcela.", n);
            Aviso(janela, texto);
            return false;
        }
        if (ParcelaCheque(r)) cheque = true;
        recebido += r.vValorRecebido;
    }
    return true;
}

}  // namespace

CTabParcelas::CTabParcelas(IJanelaControles& janela, CPainelControle& painel, const REG_DPL_CONTROLE& controle,
                           std::function<void()> finalizaVenda)
    : m_janela(janela), m_painel(painel), m_controle(controle), m_finalizaVenda(std::move(finalizaVenda)) {}

// Read as the value edits read it; a text that does not read is no amount
// (0), which the page's checks refuse for a value or cash received.
int64_t CTabParcelas::Campo(int controle) {
    int64_t valor = 0;
    return LeValorDigitado(m_janela.GetTexto(controle), 4, 2, valor) ? valor : 0;
}

void CTabParcelas::DefineCampo(int controle, int64_t valor4) { m_janela.SetTexto(controle, Moeda(valor4)); }

// Forms read are kept in m_formas by record position, so a list with one form repeated reads the
// store once. PreencheLista empties that map, which makes each refill see the store's present
// data. Position 0 means no form: it returns false with a blank record.
bool CTabParcelas::LeForma(uint16_t posicao, REG_DPL_FORMAPGTO& forma) {
    auto it = m_formas.find(posicao);
    if (it != m_formas.end()) {
        forma = it->second;
        return true;
    }
    forma = REG_DPL_FORMAPGTO{};
    // A failed read is not kept, so the next call for the same position asks the store again.
    if (posicao == 0 || !CVendaroDados().LeFormaPagamento(Empresa(m_controle), posicao, &forma)) return false;
    m_formas[posicao] = forma;
    return true;
}

// The same field holds an amount or a percentage according to m_modoValor. As a percentage, 5,00
// reads as 50000, and dividing by 100 gives the 500 hundredths of a percent that PercentualMeioPar
// expects; on a subtotal of 200,00 the result is 10,00.
int64_t CTabParcelas::DescontoEspecial() {
    const int64_t campo = Campo(kParDescontoEspecial);
    if (m_modoValor) return campo;
    return PercentualMeioPar(Campo(kParSubtotal), campo / 100);
}

// An empty list passes -1, which makes OnItemChanged drop the selection instead of pointing at row
// 0.
void CTabParcelas::SelecionaPrimeira() { OnItemChanged(m_registros.empty() ? -1 : 0); }

void CTabParcelas::OnInitDialog() {
    m_chequesConfirmados = m_alteracaoAplicada = false;
    auto& venda = m_painel.Tela().GetVenda();
    // The first flag alone gives the right; the second one counts just when the control record
    // also has cDescontoUnitServico at 1. Without either, the field is disabled.
    m_descontoPermitido = venda.descontoEspecial1 || (venda.descontoEspecial2 && m_controle.cDescontoUnitServico == 1);
    m_janela.Habilita(kParDescontoEspecial, m_descontoPermitido);
    m_modoValor = venda.descontoEspecialValor;
    const std::string empresa = Empresa(m_controle);
    m_condicao.Inicializa(empresa, static_cast<int16_t>(m_controle.iUsuario), m_controle.lSessao);
    // A condition already stored in the coupon goes before the sale's own one, so reopening the
    // page returns to what an earlier OK wrote.
    const uint16_t codigo = venda.cupom.iPonteiroCondicoesPgto != 0
                                ? venda.cupom.iPonteiroCondicoesPgto
                                : static_cast<uint16_t>(venda.condicaoPagamento);
    m_codigoCondicao = codigo;
    m_subtotal = venda.cupom.vValorTotal;
    // The discount has to be in its field, and m_modoValor set, before AtualizaTotais, which reads
    // both through DescontoEspecial. The totals it writes are in turn read below for
    // SetValorVenda.
    DefineCampo(kParDescontoEspecial, venda.cupom.vValorDescEspeciais);
    AtualizaTotais();
    m_janela.SetTexto(kParCondicao, std::to_string(codigo));
    // The lookup takes the sale's form code and gives back a record position. The position is what
    // the field shows and what iPonteiroFormaPgto stores; the two numbers are not interchangeable.
    REG_DPL_FORMAPGTO padrao{};
    int32_t registro = 0;
    if (CVendaroDados().LocalizaFormaPagamentoSemAviso(empresa, static_cast<uint16_t>(venda.formaPagamento),
                                                       &padrao, &registro)) {
        m_janela.SetTexto(kParForma, std::to_string(registro));
        m_janela.SetTexto(kParNomeForma, TextoDoCampo(padrao.cNome));
    }
    CarregaCondicaoPagamento(codigo);
    m_condicao.SetValorVenda(CZTCurrencyEx(CURRENCY{.int64 = Campo(kParTotalDescontos)}));
    // Instalments saved in the sale are put back over the condition's only when their number
    // matches; with 3 saved and a condition of 2, they are calculated afresh. Due day, form and
    // value are put back, while the received amount is set by PreencheLista.
    if (!venda.parcelas.empty() &&
        static_cast<int>(venda.parcelas.size()) == m_condicao.GetQuantidadeParcelas()) {
        for (size_t j = 0; j < venda.parcelas.size(); ++j) {
            const auto& r = venda.parcelas[j];
            CParcela p = m_condicao.GetParcela(static_cast<int16_t>(j));
            p.SetVencimento(r.iDataVencimento);
            p.SetFormaPagamento(r.iPonteiroFormaPgto);
            p.SetValor(CZTCurrencyEx(CURRENCY{.int64 = r.vValorParcela}));
            m_condicao.AlteraParcela(static_cast<int16_t>(j), p);
        }
    } else {
        m_condicao.CalculaParcelas();
    }
    // The totals are written a second time because the additions, discounts and total to pay come
    // from the condition, whose instalments were not settled at the first call.
    PreencheLista();
    AtualizaTotais();
    SelecionaPrimeira();
    m_janela.Habilita(kParOK, !venda.fechamentoBloqueado);
}

// Loads the condition and hands it to m_condicao without calculating instalments, which is left to
// the caller. A code of 0 or a failed read leaves a cleared record, so the name field is blanked.
// The base day for the due days is asked from the sale on each call.
void CTabParcelas::CarregaCondicaoPagamento(uint16_t codigo) {
    REG_COND_PAGTOPS condicao;
    std::vector<_REG_ITENS_COND_PAGTOPS> itens;
    m_registroCondicao = REG_DPL_CONDPGTO{};
    CVendaroDados dados;
    const std::string empresa = Empresa(m_controle);
    if (codigo != 0 && dados.LeCondicaoPagamento(empresa, codigo, &m_registroCondicao)) {
        condicao.iTaxa = m_registroCondicao.iValor4;
        condicao.lModo = m_registroCondicao.cConfig135;
        condicao.cTipoJuros = m_registroCondicao.cConfig136;
        condicao.bTemEntrada = m_registroCondicao.cConfig137 != 0;
        condicao.bEntradaForaJuros = m_registroCondicao.cConfig138 != 0;
        condicao.cQtdParcelas = m_registroCondicao.cQtdItens;
        std::vector<REG_DPL_CONDPGTO_ITENS> lidos;
        if (condicao.cQtdParcelas > 0 &&
            dados.ListaItensCondicaoPagamento(empresa, m_registroCondicao.iPonteiroItens, condicao.cQtdParcelas,
                                              &lidos)) {
            for (const auto& l : lidos) itens.push_back({l.iValor0, l.iValor2, 0});
        }
        // The count must agree with the items actually handed over: if the record says 4 and 3
        // items were read, the condition goes on with 3. Otherwise the count would reach past the
        // end of the array.
        if (itens.size() != condicao.cQtdParcelas) condicao.cQtdParcelas = static_cast<uint8_t>(itens.size());
    }
    m_janela.SetTexto(kParNomeCondicao, TextoDoCampo(m_registroCondicao.cTexto20));
    m_condicao.DefineCondicao(condicao, itens.empty() ? nullptr : itens.data(),
                              m_painel.Tela().GetVenda().DiaBaseVencimentos());
}

void CTabParcelas::AtualizaTotais() {
    const auto& cupom = m_painel.Tela().GetVenda().cupom;
    DefineCampo(kParDescontoItens, cupom.vValorDescItens);
    // The subtotal goes into its field before the next line, since DescontoEspecial reads it from
    // there when the discount is a percentage. m_subtotal is the coupon's total as it stood when
    // the page opened.
    DefineCampo(kParSubtotal, m_subtotal);
    DefineCampo(kParTotalDescontos, m_subtotal - DescontoEspecial());
    DefineCampo(kParAcrescimos, m_condicao.GetAcrescimo().GetValor());
    DefineCampo(kParDescontos, m_condicao.GetDesconto().GetValor());
    DefineCampo(kParTotalPagar, m_condicao.GetTotalParcelas().GetValor());
}

// Rebuilds records and rows from the condition, in step, so index i is the same instalment in
// m_registros, m_linhas and m_condicao. Each caller follows it with SelecionaPrimeira, because
// m_linha and the fields still describe the old list until then.
void CTabParcelas::PreencheLista() {
    m_registros.clear();
    m_linhas.clear();
    m_formas.clear();
    const auto& venda = m_painel.Tela().GetVenda();
    REG_DPL_FORMAPGTO padrao{};
    int32_t posicaoPadrao = 0;
    CVendaroDados().LocalizaFormaPagamentoSemAviso(Empresa(m_controle),
                                                   static_cast<uint16_t>(venda.formaPagamento), &padrao,
                                                   &posicaoPadrao);
    for (int16_t i = 0; i < m_condicao.GetQuantidadeParcelas(); ++i) {
        CParcela p = m_condicao.GetParcela(i);
        // An instalment without a form takes the sale's default one. It is written back to the
        // condition as well, so the next refill finds it there, and then read again so the record
        // shows what the condition holds.
        if (p.GetFormaPagamento() == 0 && posicaoPadrao != 0) {
            p.SetFormaPagamento(static_cast<uint16_t>(posicaoPadrao));
            m_condicao.AlteraParcela(i, p);
            p = m_condicao.GetParcela(i);
        }
        REG_DPL_FORMAPGTO forma{};
        LeForma(p.GetFormaPagamento(), forma);
        REG_DPL_CX_CP r{};
        // Received starts equal to the value, that is, with no change due. A larger amount of cash
        // has to be set after the refill, as OnAlterarParcela does.
        r.vValorParcela = r.vValorRecebido = p.GetValor().GetValor();
        r.iPonteiroFormaPgto = p.GetFormaPagamento();
        r.iDataVencimento = p.GetVencimento();
        r.cTipoFormaPgto = forma.cTipo;
        r.cFormaPgtoTEF = forma.cTEF;
        m_registros.push_back(r);
        m_linhas.push_back({std::to_string(i + 1), MontaData(r.iDataVencimento), Moeda(r.vValorParcela),
                            TextoDoCampo(forma.cNome)});
    }
}

bool CTabParcelas::AplicaDescontoEspecial() {
    const HWND janela = m_janela.GetJanela();
    // A percentage is turned into an amount once, and the mode switched with it. With a subtotal
    // of 200,00 and 10,00 typed, the field becomes 20,00; if the mode stayed, the next reading
    // would take that as 20% and give 40,00.
    if (!m_modoValor && Campo(kParDescontoEspecial) > 0) {
        DefineCampo(kParDescontoEspecial, DescontoEspecial());
        m_modoValor = true;
    }
    const int64_t especial = Campo(kParDescontoEspecial);
    const int64_t itens = Campo(kParDescontoItens);
    if (especial + itens < 0) {
        DefineCampo(kParDescontoEspecial, 0);
        Aviso(janela, "Total de descontos deve ser maior/igual a zero.");
        m_janela.Foca(kParDescontoEspecial);
        return false;
    }
    // The limit covers item discounts and special discount together, so the sum is compared and
    // not the special part alone.
    if (especial + itens > LimiteDesconto(m_controle, Campo(kParSubtotal), itens)) {
        DefineCampo(kParDescontoEspecial, 0);
        Aviso(janela, "Valor total de descontos superior ao limite de descontos.");
        m_janela.Foca(kParDescontoEspecial);
        return false;
    }
    DefineCampo(kParTotalDescontos, Campo(kParSubtotal) - especial);
    // The condition works on the subtotal less the special discount, so it gets the new sale value
    // before the list and totals are read back from it.
    m_condicao.SetValorVenda(CZTCurrencyEx(CURRENCY{.int64 = Campo(kParTotalDescontos)}));
    PreencheLista();
    AtualizaTotais();
    SelecionaPrimeira();
    return true;
}

// The codes come from two places: the instalment itself when a due day is refused, and the
// condition when it does not take the altered instalment. A code not listed gets the general text.
std::string CTabParcelas::MensagemErroParcela(int16_t codigo) {
    switch (codigo) {
    case 5: return "Parcela já existe.";
    case 6: return "Valor da parcela é maior que o valor total.";
    case 7: return "Não é possível ratear o valor da venda.";
    case 9: return "Valor da parcela é menor/igual a zero.";
    // A due day past the system's last day is the usual cause in December:
    // the operator is told where the dates end.
    case 10: return "Data de vencimento inválida.\n\nAs datas de vencimento vão até 31/12/2026.";
    default: return "Não foi possível alterar a parcela selecionada.";
    }
}

void CTabParcelas::OnChangeDescontoEspecial() {
    const int64_t valor = Campo(kParDescontoEspecial);
    // The upper bound depends on the mode: an amount must stay below the subtotal, a percentage
    // below 1000000, which is 100,00. Zero is accepted as no discount.
    const bool invalido = valor > 0 && (m_modoValor ? valor >= Campo(kParSubtotal) : valor >= 1000000);
    if (invalido) {
        Aviso(m_janela.GetJanela(),
              "Desconto inválido.\n\nO valor do desconto especial deve ser entre 0,01 e inferior ao valor do subtotal.");
        DefineCampo(kParDescontoEspecial, 0);
        m_janela.Foca(kParDescontoEspecial);
    }
    DefineCampo(kParTotalDescontos, Campo(kParSubtotal) - DescontoEspecial());
}

void CTabParcelas::OnKillFocusCondicao() {
    // Text without a number gives 0, which loads an empty condition; OnOK then refuses to go on
    // without one.
    const auto codigo = static_cast<uint16_t>(std::strtoul(m_janela.GetTexto(kParCondicao).c_str(), nullptr, 10));
    // Leaving the field with the same code must not recalculate, or instalments altered by hand
    // would be lost just by passing through it.
    if (codigo == m_codigoCondicao) return;
    m_codigoCondicao = codigo;
    CarregaCondicaoPagamento(codigo);
    m_condicao.CalculaParcelas();
    PreencheLista();
    AtualizaTotais();
    SelecionaPrimeira();
}

// The one place that sets m_linha after construction: either a valid index of m_registros or -1.
// The handlers that use the row rely on this and test just for a negative value before indexing.
void CTabParcelas::OnItemChanged(int linha) {
    if (linha < 0 || static_cast<size_t>(linha) >= m_registros.size()) {
        m_linha = -1;
        return;
    }
    m_linha = linha;
    const auto& r = m_registros[static_cast<size_t>(linha)];
    m_janela.SetTexto(kParNumero, std::to_string(linha + 1));
    m_janela.SetTexto(kParVencimento, std::to_string(r.iDataVencimento));
    m_janela.SetTexto(kParForma, std::to_string(r.iPonteiroFormaPgto));
    m_janela.SetTexto(kParNomeForma, linha < static_cast<int>(m_linhas.size()) ? m_linhas[linha].forma : "");
    // The value is written before received and change, because OnChangeValor copies the value over
    // the received field. For a value of 80,00 with 100,00 received, the later lines leave 100,00
    // and a change of 20,00.
    DefineCampo(kParValor, r.vValorParcela);
    DefineCampo(kParRecebido, r.vValorRecebido);
    DefineCampo(kParTroco, r.vValorRecebido - r.vValorParcela);
    m_janela.Habilita(kParRecebido, RegistroDinheiro(r));
}

// A new value makes the received amount follow it, so cash received is typed after the value and
// not before.
void CTabParcelas::OnChangeValor() { m_janela.SetTexto(kParRecebido, m_janela.GetTexto(kParValor)); }

void CTabParcelas::OnChangeRecebido() {
    if (m_linha >= 0) DefineCampo(kParTroco, Campo(kParRecebido) - Campo(kParValor));
}

// Cash received that is no amount a printer takes (unreadable, more than two
// decimals, negative, too large) is refused at the field with the
// invalid-value box; less than the instalment with its own message. Either
// way the field goes back to the instalment's value.
void CTabParcelas::OnKillFocusRecebido() {
    if (m_linha < 0) return;
    const std::string texto = m_janela.GetTexto(kParRecebido);
    int64_t recebido = 0;
    const bool lido = LeValorPagamento(texto, recebido);
    // Accepted when it reads and covers the instalment. For an instalment of 80,00, a received
    // 50,00 goes back to 80,00 with no change.
    if (lido && recebido >= Campo(kParValor)) return;
    if (lido) Aviso(m_janela.GetJanela(), "Valor recebido inferior ao valor da parcela.");
    else RecusaValorPagamento(texto);
    DefineCampo(kParRecebido, Campo(kParValor));
    DefineCampo(kParTroco, 0);
    m_janela.Foca(kParRecebido);
}

void CTabParcelas::OnKillFocusValor() {
    if (m_linha < 0) return;
    const std::string texto = m_janela.GetTexto(kParValor);
    int64_t valor = 0;
    if (LeValorPagamento(texto, valor)) return;
    RecusaValorPagamento(texto);
    // The row's record still holds the last accepted amounts, as typing alone does not touch it,
    // so all three fields are restored from there.
    const auto& r = m_registros[static_cast<size_t>(m_linha)];
    DefineCampo(kParValor, r.vValorParcela);
    DefineCampo(kParRecebido, r.vValorRecebido);
    DefineCampo(kParTroco, r.vValorRecebido - r.vValorParcela);
    m_janela.Foca(kParValor);
}

bool CTabParcelas::EhUltimaParcela() const {
    return m_linha >= 0 && m_linha + 1 == static_cast<int>(m_registros.size());
}

bool CTabParcelas::OnAlterarParcela() {
    m_alteracaoAplicada = true;
    const HWND janela = m_janela.GetJanela();
    // The flag is raised on entry and each refusal leaves through this lambda, so it stays true
    // only after a change that went all the way. A new early return has to use it too.
    auto recusa = [this] {
        m_alteracaoAplicada = false;
        return false;
    };
    if (m_linha < 0 || static_cast<size_t>(m_linha) >= m_registros.size()) {
        ZTMensagem(kMsgSelecioneParcela);
        return recusa();
    }
    const auto posicao = static_cast<uint16_t>(std::strtoul(m_janela.GetTexto(kParForma).c_str(), nullptr, 10));
    if (posicao == 0) {
        ZTMensagem(kMsgInformeFormaPagamentoParcela);
        m_janela.Foca(kParForma);
        return recusa();
    }
    REG_DPL_FORMAPGTO forma{};
    if (!LeForma(posicao, forma)) {
        ZTMensagem(kMsgFalhaLerFormaPagamento);
        return recusa();
    }
    const bool dinheiro = FormaDinheiro(forma);
    // The selected row is left out of the search, so the cash instalment itself can be altered
    // again.
    if (dinheiro)
        for (size_t i = 0; i < m_registros.size(); ++i)
            if (static_cast<int>(i) != m_linha && RegistroDinheiro(m_registros[i])) {
                Aviso(janela, "Já foi informada uma parcela com pagamento em dinheiro.");
                return recusa();
            }
    // The field holds the day number in decimal, not a formatted date, so it compares directly
    // with the coupon's issue day. A 0 passes the test below and is left for SetVencimento to
    // judge.
    const auto vencimento =
        static_cast<uint16_t>(std::strtoul(m_janela.GetTexto(kParVencimento).c_str(), nullptr, 10));
    if (vencimento != 0 && vencimento < m_painel.Tela().GetVenda().cupom.iDataEmissao) {
        Aviso(janela, "Data de vencimento inferior à data de emissão do cupom fiscal.");
        m_janela.Foca(kParVencimento);
        return recusa();
    }
    // The instalment's value and the cash received as a printer takes them.
    int64_t valor = 0, recebido = 0;
    const std::string textoValor = m_janela.GetTexto(kParValor), textoRecebido = m_janela.GetTexto(kParRecebido);
    if (!LeValorPagamento(textoValor, valor)) {
        RecusaValorPagamento(textoValor);
        m_janela.Foca(kParValor);
        return recusa();
    }
    if (valor <= 0) {
        Aviso(janela, "O valor da parcela deve ser maior que zero.");
        m_janela.Foca(kParValor);
        return recusa();
    }
    // Received is read for cash alone; the other forms take the instalment's own value further
    // down, whatever the field shows.
    if (dinheiro && !LeValorPagamento(textoRecebido, recebido)) {
        RecusaValorPagamento(textoRecebido);
        m_janela.Foca(kParRecebido);
        return recusa();
    }
    if (dinheiro && recebido < valor) {
        Aviso(janela, "O valor recebido deve ser maior ou igual ao valor da parcela.");
        m_janela.Foca(kParRecebido);
        return recusa();
    }
    // Large change newly typed is confirmed once (OK after "Alterar" finds
    // it already taken).
    if (dinheiro && recebido != m_registros[static_cast<size_t>(m_linha)].vValorRecebido &&
        !ConfirmaTroco(recebido - valor, janela)) {
        m_janela.Foca(kParRecebido);
        return recusa();
    }
    const int linha = m_linha;
    // The work is done on a copy: the condition is unchanged until AlteraParcela takes it. A
    // refused due day is therefore explained by the copy's error, and a refused alteration by the
    // condition's.
    CParcela p = m_condicao.GetParcela(static_cast<int16_t>(linha));
    if (!p.SetVencimento(vencimento)) {
        Aviso(janela, MensagemErroParcela(p.GetErro().GetCodigo()));
        return recusa();
    }
    p.SetFormaPagamento(posicao);
    p.SetValor(CZTCurrencyEx(CURRENCY{.int64 = valor}));
    if (!m_condicao.AlteraParcela(static_cast<int16_t>(linha), p)) {
        Aviso(janela, MensagemErroParcela(m_condicao.GetErro().GetCodigo()));
        return recusa();
    }
    // Cash and TEF are not offered for the following rows because ConfereParcelas accepts one
    // instalment of each at most. The last row has none after it to copy to.
    if (!dinheiro && !FormaTEF(forma) && !EhUltimaParcela() &&
        MessageBoxA(janela, "Deseja atribuir a mesma forma de pagamento para as próximas parcelas?", kLegendaDuplano,
                    MB_YESNO | MB_ICONQUESTION) == IDYES) {
        for (int16_t i = static_cast<int16_t>(linha + 1); i < m_condicao.GetQuantidadeParcelas(); ++i) {
            CParcela seguinte = m_condicao.GetParcela(i);
            seguinte.SetFormaPagamento(posicao);
            if (!m_condicao.AlteraParcela(i, seguinte)) {
                Aviso(janela, MensagemErroParcela(m_condicao.GetErro().GetCodigo()));
                return recusa();
            }
        }
    }
    PreencheLista();
    // Must come after PreencheLista, which has just set received equal to the value on each row.
    // The reference is taken here because the refill emptied the vector and built it again.
    auto& r = m_registros[static_cast<size_t>(linha)];
    r.vValorRecebido = dinheiro ? recebido : r.vValorParcela;
    AtualizaTotais();
    SelecionaPrimeira();
    return true;
}

bool CTabParcelas::OnOK() {
    const HWND janela = m_janela.GetJanela();
    IVendaroTelaVenda& tela = m_painel.Tela();
    auto& venda = tela.GetVenda();
    // The panel also opens without a coupon (to cancel the last one): no sale to close then.
    if (!venda.cupomAberto) {
        MessageBoxA(janela, "Cupom Fiscal já está finalizado.", kLegendaDuplano, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (m_codigoCondicao == 0 || m_condicao.GetQuantidadeParcelas() == 0) {
        Aviso(janela, "Condição de pagamento deve ser informada");
        m_janela.Foca(kParCondicao);
        return false;
    }
    if (m_condicao.GetTotalParcelas().GetValor() <= 0) {
        Aviso(janela, "Valor Total Inválido!\n\nPara finalizar a venda, o valor total deverá ser maior que R$ 0,00.");
        return false;
    }
    // OK also applies what is in the fields of the selected row, as if "Alterar" had been pressed,
    // so a change typed but not applied is either taken or refused before closing.
    if (!OnAlterarParcela()) return false;
    // Remembers that the right to a special discount was already checked, so the operator does not
    // go through it twice in one OK.
    bool direitoConferido = false;
    if (DescontoEspecial() > 0) {
        if (!PermiteDescontoEspecial(tela, m_controle, janela)) return false;
        direitoConferido = true;
        if (!AplicaDescontoEspecial()) return false;
    }
    // A hand change that lowered the total below what the condition itself
    // gives the subtotal less the special discount is a special discount
    // too: the same right and limit. Both come from the fields and the
    // condition alone, so no order of fields left (nor a discount typed and
    // taken back) makes a hand-made discount pass for the condition's own.
    const int64_t valorVenda = Campo(kParSubtotal) - DescontoEspecial();
    // Example: subtotal 100,00 with a special discount of 10,00 gives 90,00; a condition discount
    // of 5,00 makes 85,00 expected. Instalments adding up to 80,00 leave 5,00 beyond the
    // condition, and the limit is checked for 10,00 + 5,00. A total above the expected one gives a
    // negative number and needs no check.
    const int64_t alemDaCondicao =
        valorVenda - m_condicao.GetDescontoProprio(CZTCurrencyEx(CURRENCY{.int64 = valorVenda})).GetValor() -
        m_condicao.GetTotalParcelas().GetValor();
    if (alemDaCondicao > 0) {
        if (!direitoConferido && !PermiteDescontoEspecial(tela, m_controle, janela)) return false;
        if (!DescontoDentroDoLimite(m_controle, Campo(kParSubtotal), Campo(kParDescontoItens),
                                    Campo(kParDescontoEspecial) + alemDaCondicao, janela))
            return false;
    }
    bool cheque = false;
    int64_t recebido = 0;
    if (!ConfereParcelas(m_registros, venda, janela, cheque, recebido)) return false;
    // Asked before anything is written to the sale, so a "no" leaves the coupon's totals and
    // instalments as they were.
    if (!DescartaChequesSemParcela()) return false;
    venda.cupom.iPonteiroCondicoesPgto = m_codigoCondicao;
    venda.cupom.vValorAcrescimos = m_condicao.GetAcrescimo().GetValor();
    venda.cupom.vValorDescEspeciais = Campo(kParDescontoEspecial);
    venda.cupom.vValorTotal = m_condicao.GetTotalParcelas().GetValor();
    venda.cupom.vValorRecebido = recebido;
    // The sale gets its instalments even when it is not closed yet, because the cheques page works
    // on the sale's instalments by index.
    venda.parcelas = m_registros;
    venda.cupom.iQtdParcelas = static_cast<uint16_t>(m_registros.size());
    if (!cheque || m_chequesConfirmados) {
        if (m_finalizaVenda) m_finalizaVenda();
        m_painel.Conclui(true);
        m_janela.Encerra(true);
        return true;
    }
    // Handed over to the cheques page, the sale is not closed yet: its total
    // to pay stays the subtotal the page measures every discount from (a
    // total already lowered would let the next OK's discounts start below it).
    venda.cupom.vValorTotal = m_subtotal;
    // The page is enabled before it is selected and focused. The false returned below means the
    // panel stays open; confirming the cheques runs OnOK again from the start.
    IJanelaPainel& painel = m_painel.Janela();
    painel.HabilitaPagina(kPagCheques, true);
    painel.SelecionaPagina(kPagCheques);
    painel.FocaControlePagina(kPagCheques, kChqBanco);
    Aviso(janela,
          "Para esse fechamento, em alguma das parcelas foi utilizada forma de pagamento\nque emite cheque, "
          "certifique-se que esses cheques estão devidamente cadastrados.\n");
    return false;
}

void CTabParcelas::OnCancel() {
    // The panel may refuse to close, in which case neither the result nor the window is touched.
    if (!m_painel.PodeFechar()) return;
    m_painel.Conclui(false);
    m_janela.Encerra(false);
}

void CTabParcelas::ConfirmaCheques() {
    // Confirmed for this OK only: instalments changed afterwards go back to
    // the cheques page.
    m_chequesConfirmados = true;
    // The whole OK is repeated, checks included, since the sale was not closed at the handover.
    // The flag is cleared afterwards whatever the result, so this object must still exist once
    // OnOK has ended the window.
    OnOK();
    m_chequesConfirmados = false;
}

// Cheques of instalments the page no longer has would point past the sale's
// instalments, which the store refuses: the operator drops them, or the page
// stays open.
bool CTabParcelas::DescartaChequesSemParcela() {
    auto& cheques = m_painel.Tela().GetVenda().cheques;
    // iNrParcela counts from 0: with 3 instalments, cheques of 0 to 2 stay and one of 3 has lost
    // its instalment. The count comes from the page's list, as the sale still holds the previous
    // one at this point.
    const auto semParcela = [n = m_registros.size()](const REG_DPL_CX_CP_CHQ& c) { return c.iNrParcela >= n; };
    if (std::none_of(cheques.begin(), cheques.end(), semParcela)) return true;
    if (MessageBoxA(m_janela.GetJanela(),
                    "Há cheques cadastrados para parcelas que não existem mais.\n\nDeseja excluir esses cheques?",
                    kLegendaDuplano, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    std::erase_if(cheques, semParcela);
    return true;
}

// Unlike OnKillFocusCondicao, this recalculates even when the code is the same, so instalments
// altered by hand are replaced. It sets no new sale value and relies on the one m_condicao was
// given earlier.
void CTabParcelas::RecalculaParcelas() {
    // The condition again from the sale's day: the due days too, not only the
    // values (a pre-sale of an earlier day would keep its own due days, which
    // may already lie before the coupon's).
    CarregaCondicaoPagamento(m_codigoCondicao);
    m_condicao.CalculaParcelas();
    PreencheLista();
    AtualizaTotais();
    SelecionaPrimeira();
}
