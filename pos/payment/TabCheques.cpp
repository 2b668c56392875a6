/*
 * Keeps the cheques that pay a sale's instalments: entering, changing, removing, reading and
 * printing them. All cheques lie in one list in the sale, each tied to its instalment by a
 * zero-based index, and the page shows those of one instalment at a time. m_parcela and m_cheque
 * hold the selection as positions on the screen, which IndiceNaVenda turns into a place in the
 * sale. LeFormulario checks the form before a cheque is stored, and SaldoParcela works out what is
 * still to be covered. OnOK lets the page end once the plain cheque instalments are covered
 * exactly.
 */
#include "pos/payment/TabCheques.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "foundation/text/ValorDigitado.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WaitCursor.h"
#include "pos/payment/FinalizaResumido.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/JanelaControles.h"
#include "pos/payment/PainelControle.h"
#include "printer/core/Lumeta.h"
#include "pos/store/Legendas.h"

namespace {

constexpr UINT kAviso = MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL;

// Amounts carry four implied decimals and are shown with two, so 1234500 reads 123,45.
std::string Moeda(int64_t valor4) { return FormataCYCasas(CURRENCY{.int64 = valor4}, 2); }

std::string DataCurta(uint16_t dia) {
    char texto[16] = {};
    FormataDMAAno2(dia, texto);
    return texto;
}

template <size_t N>
void Copia(char (&destino)[N], const std::string& texto) {
    // Zeroing the whole field first removes old bytes and leaves a final zero after at most N-1
    // characters. A four-byte field given "12345" keeps "123".
    std::memset(destino, 0, N);
    std::memcpy(destino, texto.data(), std::min(texto.size(), N - 1));
}

}  // namespace

// Built once at the first call and kept, so the returned reference stays valid. The order matters:
// LimpaFormulario takes the second entry, "001", as the default bank.
const std::vector<std::string>& BancosCheque() {
    static const std::vector<std::string> bancos = {
        "000", "001", "002", "003", "028", "029", "031", "032", "033", "034", "035", "036", "037", "038",
        "039", "041", "047", "048", "059", "070", "104", "106", "151", "153", "168", "200", "201", "206",
        "207", "211", "215", "220", "230", "231", "237", "244", "254", "275", "282", "291", "294", "302",
        "308", "320", "334", "341", "346", "347", "351", "353", "356", "369", "370", "372", "376", "388",
        "389", "392", "394", "399", "409", "415", "420", "422", "424", "434", "453", "456", "464", "472",
        "477", "479", "483", "487", "494", "602", "603", "607", "610", "630", "718", "756", "995", "996"};
    return bancos;
}

// Cheques have a different payment type under each TEF mode: 2, 3 and 4 for modes 0, 1 and 2. This
// wider test decides which instalments are listed.
bool ParcelaCheque(const REG_DPL_CX_CP& p) {
    return (p.cFormaPgtoTEF == 0 && p.cTipoFormaPgto == 2) || (p.cFormaPgtoTEF == 1 && p.cTipoFormaPgto == 3) ||
           (p.cFormaPgtoTEF == 2 && p.cTipoFormaPgto == 4);
}

// The narrower test, used by OnOK: only these instalments must be fully covered by cheques before
// the page can end.
bool ParcelaChequeSimples(const REG_DPL_CX_CP& p) { return p.cFormaPgtoTEF == 0 && p.cTipoFormaPgto == 2; }

// Either callback may be empty; both are tested before they are called.
CTabCheques::CTabCheques(IJanelaControles& janela, CPainelControle& painel, const REG_DPL_CONTROLE& controle,
                         std::function<void()> confirmaParcelas, std::function<void()> cancelaParcelas)
    : m_janela(janela),
      m_painel(painel),
      m_controle(controle),
      m_confirmaParcelas(std::move(confirmaParcelas)),
      m_cancelaParcelas(std::move(cancelaParcelas)) {}

void CTabCheques::OnInitDialog() {
    // The date control exchanges the day as a plain number in text, not as a formatted date, and
    // LeFormulario reads it back the same way.
    m_janela.SetTexto(kChqData, std::to_string(m_painel.Tela().GetVenda().DiaBaseVencimentos()));
    m_parcela = m_cheque = -1;
    m_janela.Habilita(kChqOK, !m_painel.Tela().GetVenda().bloqueado);
}

// Rebuilds the instalment list from the sale each time the page appears, and drops the old
// selection because the instalments may have changed.
std::vector<SLinhaParcelaCheque> CTabCheques::OnShowWindow() {
    std::vector<SLinhaParcelaCheque> linhas;
    const auto& parcelas = m_painel.Tela().GetVenda().parcelas;
    for (size_t i = 0; i < parcelas.size(); ++i) {
        if (!ParcelaCheque(parcelas[i])) continue;
        SLinhaParcelaCheque l;
        // indice is the place among all instalments, while the label counts only those listed.
        // With cash first and two cheques after it, the rows carry 1 and 2 and both the index and
        // the label happen to agree; with two cash instalments first, index 2 is labelled 1ª.
        l.indice = static_cast<int>(i);
        l.parcela = std::to_string(linhas.size() + 1) + "ª";
        l.vencimento = DataCurta(parcelas[i].iDataVencimento);
        l.valor = Moeda(parcelas[i].vValorParcela);
        linhas.push_back(l);
    }
    // Cleared here as well, since MostraCheques does not run when no instalment is paid by cheque.
    m_linhasCheques.clear();
    m_parcela = m_cheque = -1;
    if (!linhas.empty()) MostraCheques(linhas.front().indice);
    return linhas;
}

// Fills the rows for one instalment in the order the cheques have in the sale. IndiceNaVenda
// relies on that same order to find a row's cheque again.
std::vector<std::vector<std::string>> CTabCheques::MostraCheques(int indiceParcela) {
    m_linhasCheques.clear();
    m_parcela = indiceParcela;
    // A refilled list has no selection.
    m_cheque = -1;
    for (const auto& c : m_painel.Tela().GetVenda().cheques) {
        if (c.iNrParcela != indiceParcela) continue;
        m_linhasCheques.push_back({DataCurta(c.iDataDisponivel), Moeda(c.vValorCheque), TextoDoCampo(c.cCodBanco),
                                   TextoDoCampo(c.cAgencia), TextoDoCampo(c.cConta), TextoDoCampo(c.cSerie),
                                   TextoDoCampo(c.cNrCheque), TextoDoCampo(c.cTitular), TextoDoCampo(c.cCNPJ_CPF),
                                   TextoDoCampo(c.cTelefone), TextoDoCampo(c.cCidade), TextoDoCampo(c.cMensagem)});
    }
    m_janela.Foca(kChqBanco);
    return m_linhasCheques;
}

// Finds the cheque behind a row by counting the matches of its instalment. With cheques of
// instalments 0, 1, 0, 1, row 1 of instalment 1 is index 3. No selection or a row past the end
// gives -1.
int CTabCheques::IndiceNaVenda(int parcela, int posicao) const {
    if (parcela < 0 || posicao < 0) return -1;
    const auto& cheques = m_painel.Tela().GetVenda().cheques;
    int n = 0;
    // The count advances only on a match, because && skips n++ for the cheques of other
    // instalments.
    for (size_t i = 0; i < cheques.size(); ++i)
        if (cheques[i].iNrParcela == parcela && n++ == posicao) return static_cast<int>(i);
    return -1;
}

void CTabCheques::OnChequeChanged(int linha) {
    const int i = IndiceNaVenda(m_parcela, linha);
    // An event without a valid row leaves the form and the current selection as they were.
    if (i < 0) return;
    m_cheque = linha;
    const auto& c = m_painel.Tela().GetVenda().cheques[static_cast<size_t>(i)];
    m_janela.SetTexto(kChqBanco, TextoDoCampo(c.cCodBanco));
    m_janela.SetTexto(kChqAgencia, TextoDoCampo(c.cAgencia));
    m_janela.SetTexto(kChqConta, TextoDoCampo(c.cConta));
    m_janela.SetTexto(kChqSerie, TextoDoCampo(c.cSerie));
    m_janela.SetTexto(kChqNumero, TextoDoCampo(c.cNrCheque));
    m_janela.SetTexto(kChqFone, TextoDoCampo(c.cTelefone));
    m_janela.SetTexto(kChqCidade, TextoDoCampo(c.cCidade));
    m_janela.SetTexto(kChqTitular, TextoDoCampo(c.cTitular));
    m_janela.SetTexto(kChqCPF, TextoDoCampo(c.cCNPJ_CPF));
    m_janela.SetTexto(kChqMensagem, TextoDoCampo(c.cMensagem));
    m_janela.SetTexto(kChqValor, Moeda(c.vValorCheque));
    m_janela.SetTexto(kChqData, std::to_string(c.iDataDisponivel));
}

bool CTabCheques::ValorDigitado(int64_t& valor) {
    const std::string texto = m_janela.GetTexto(kChqValor);
    // A cheque's value is a payment amount: a negative one or one no printer
    // takes gets the invalid-value box naming the range, as the other pages.
    if (LeValorPagamento(texto, valor)) return true;
    RecusaValorPagamento(texto);
    m_janela.Foca(kChqValor);
    return false;
}

// Builds a fresh record from the form. On false it may be partly filled, so callers drop it. The
// instalment number is not on the form and must be set by the caller.
bool CTabCheques::LeFormulario(REG_DPL_CX_CP_CHQ& c) {
    c = REG_DPL_CX_CP_CHQ{};
    // Read into a local: the record is packed, and its fields are not bound to references.
    int64_t valor = 0;
    const bool lido = ValorDigitado(valor);
    c.vValorCheque = valor;
    if (!lido) return false;
    // Text that is not a number gives day 0, which the date check below then refuses.
    c.iDataDisponivel = static_cast<uint16_t>(std::strtoul(m_janela.GetTexto(kChqData).c_str(), nullptr, 10));
    Copia(c.cCidade, m_janela.GetTexto(kChqCidade));
    Copia(c.cMensagem, m_janela.GetTexto(kChqMensagem));
    Copia(c.cCodBanco, m_janela.GetTexto(kChqBanco));
    Copia(c.cAgencia, m_janela.GetTexto(kChqAgencia));
    Copia(c.cConta, m_janela.GetTexto(kChqConta));
    Copia(c.cSerie, m_janela.GetTexto(kChqSerie));
    Copia(c.cNrCheque, m_janela.GetTexto(kChqNumero));
    Copia(c.cTitular, m_janela.GetTexto(kChqTitular));
    Copia(c.cCNPJ_CPF, m_janela.GetTexto(kChqCPF));
    Copia(c.cTelefone, m_janela.GetTexto(kChqFone));
    // The parser's success does not settle this: an amount must also be above zero to be a cheque.
    if (c.vValorCheque <= 0) {
        m_janela.SetTexto(kChqValor, "0,00");
        m_janela.Foca(kChqValor);
        MessageBoxA(m_janela.GetJanela(), "O Valor inválido", kLegendaDuplano, kAviso);
        return false;
    }
    // The sale's day is the printer's, as its instalments' are.
    const uint16_t hoje = m_painel.Tela().GetVenda().DiaBaseVencimentos();
    // The sale's own day is accepted; only earlier ones are refused, and the field is set back to
    // that day.
    if (c.iDataDisponivel < hoje) {
        m_janela.SetTexto(kChqData, std::to_string(hoje));
        m_janela.Foca(kChqData);
        MessageBoxA(m_janela.GetJanela(), "Data de disponibilidade inferior à data atual.", kLegendaDuplano, kAviso);
        return false;
    }
    return true;
}

// Prepares the form for the next cheque, with the shop's city and company name already filled in.
// It also zeroes the residual field, so a caller with a balance to show must write it afterwards.
void CTabCheques::LimpaFormulario() {
    m_janela.SetTexto(kChqBanco, BancosCheque()[1]);
    m_janela.SetTexto(kChqNumero, "");
    m_janela.SetTexto(kChqConta, "");
    m_janela.SetTexto(kChqValor, "0,00");
    m_janela.SetTexto(kChqResidual, "0,00");
    m_janela.SetTexto(kChqData, std::to_string(m_painel.Tela().GetVenda().DiaBaseVencimentos()));
    for (int c : {kChqTitular, kChqSerie, kChqMensagem, kChqFone, kChqCPF}) m_janela.SetTexto(c, "");
    m_janela.SetTexto(kChqCidade, TextoDoCampo(m_controle.cMunicipio));
    m_janela.SetTexto(kChqFavorecido, TextoDoCampo(m_controle.cRazaoSocial));
}

// Subtracts the instalment's cheques from its value and stores their count in it. For 100,00 with
// cheques of 30,00 and 20,00, residual is 50,00 and the count 2. False means a bad index, with
// residual 0, or cheques above the value, with residual negative. The stored count is refreshed
// only when this runs.
bool CTabCheques::SaldoParcela(int indiceParcela, int64_t& residual) {
    auto& venda = m_painel.Tela().GetVenda();
    residual = 0;
    if (indiceParcela < 0 || static_cast<size_t>(indiceParcela) >= venda.parcelas.size()) return false;
    auto& parcela = venda.parcelas[static_cast<size_t>(indiceParcela)];
    residual = parcela.vValorParcela;
    uint16_t quantidade = 0;
    for (const auto& c : venda.cheques)
        if (c.iNrParcela == indiceParcela) {
            residual -= c.vValorCheque;
            ++quantidade;
        }
    parcela.iQtdCHQ = quantidade;
    return residual >= 0;
}

// Adds the form's cheque to an instalment if it fits in what is still uncovered. The cheque is
// read into a local first, so clearing the form later loses nothing.
void CTabCheques::OnAdicionar(int indiceParcela) {
    auto& venda = m_painel.Tela().GetVenda();
    if (indiceParcela < 0 || static_cast<size_t>(indiceParcela) >= venda.parcelas.size()) return;
    REG_DPL_CX_CP_CHQ cheque{};
    if (!LeFormulario(cheque)) return;
    cheque.iNrParcela = static_cast<uint16_t>(indiceParcela);
    int64_t residual = 0;
    // The return value is not needed: the index was checked above, and the sign of residual tells
    // the rest.
    SaldoParcela(indiceParcela, residual);
    if (residual < 0) return;
    m_janela.SetTexto(kChqValor, "0,00");
    // Too large a cheque is not stored, and the form offers the most that fits: with 50,00
    // uncovered, an entry of 80,00 is replaced by 50,00.
    if (cheque.vValorCheque > residual) {
        m_janela.SetTexto(kChqValor, Moeda(residual));
        m_janela.Foca(kChqValor);
        MessageBoxA(m_janela.GetJanela(), "O Valor do Cheque é superior ao Valor Residual", kLegendaDuplano, kAviso);
        return;
    }
    LimpaFormulario();
    // Must follow LimpaFormulario, which would set this field back to zero.
    m_janela.SetTexto(kChqResidual, Moeda(residual - cheque.vValorCheque));
    venda.cheques.push_back(cheque);
    MostraCheques(indiceParcela);
}

void CTabCheques::OnAlterar() {
    const int i = IndiceNaVenda(m_parcela, m_cheque);
    if (i < 0) return;   // no cheque selected: nothing to change
    REG_DPL_CX_CP_CHQ cheque{};
    if (!LeFormulario(cheque)) return;
    // LeFormulario starts from an empty record, so without this line the cheque would move to
    // instalment 0.
    cheque.iNrParcela = static_cast<uint16_t>(m_parcela);
    // Replaced in place, so the cheque keeps its row in the list.
    m_painel.Tela().GetVenda().cheques[static_cast<size_t>(i)] = cheque;
    MostraCheques(m_parcela);
}

void CTabCheques::OnRemover() {
    const int i = IndiceNaVenda(m_parcela, m_cheque);
    if (i < 0) return;   // no cheque selected: nothing to remove
    if (MessageBoxA(m_janela.GetJanela(), "Deseja excluir o cheque selecionado?", kLegendaDuplano,
                    MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) != IDYES)
        return;
    auto& cheques = m_painel.Tela().GetVenda().cheques;
    cheques.erase(cheques.begin() + i);
    // Erasing shifts the cheques behind it. The refill matches the rows to the sale again and
    // clears the selection, so a second click removes nothing until a new row is chosen.
    MostraCheques(m_parcela);
}

void CTabCheques::OnLeituraCheques() {
    std::string banco, agencia, conta, compensacao, numero;
    // A failed or abandoned reading leaves the form untouched.
    if (!m_painel.Tela().LeCheques(banco, agencia, conta, compensacao, numero)) return;
    m_janela.SetTexto(kChqBanco, banco);
    m_janela.SetTexto(kChqAgencia, agencia);
    m_janela.SetTexto(kChqConta, conta);
    m_janela.SetTexto(kChqSerie, compensacao);
    m_janela.SetTexto(kChqNumero, numero);
    // When a bank was read, the operator goes straight to the amount, which the reading does not
    // supply.
    if (!banco.empty()) m_janela.Foca(kChqValor);
}

// Prints what is on the form, whether or not it has been added to the sale. City, amount and bank
// are required; each missing one is named in a box and gets the focus.
void CTabCheques::OnImprimirCheque() {
    const std::string cidade = m_janela.GetTexto(kChqCidade);
    int64_t valor = 0;
    if (!ValorDigitado(valor)) return;
    const std::string banco = m_janela.GetTexto(kChqBanco);
    const HWND janela = m_janela.GetJanela();
    if (cidade.empty()) {
        MessageBoxA(janela, "Informe o nome da cidade para a impressão do cheque", kLegendaDuplano, kAviso);
        m_janela.Foca(kChqCidade);
        return;
    }
    if (valor == 0) {
        MessageBoxA(janela, "Informe o valor do cheque para a impressão do cheque", kLegendaDuplano, kAviso);
        m_janela.Foca(kChqValor);
        return;
    }
    if (banco.empty()) {
        MessageBoxA(janela, "Informe o código do banco para a impressão do cheque", kLegendaDuplano, kAviso);
        m_janela.Foca(kChqBanco);
        return;
    }
    std::string data;
    // The slashes are dropped for the printer, so 05/03/24 goes as 050324.
    for (char c : DataCurta(static_cast<uint16_t>(std::strtoul(m_janela.GetTexto(kChqData).c_str(), nullptr, 10))))
        if (c != '/') data += c;
    const std::string valorTexto = FormataCYMilhar(CURRENCY{.int64 = valor});
    ExibeMensagem("Iniciando processo de Impressão de Cheque", 2000);
    auto campo = [](const std::string& texto, size_t maximo) {
        // Shorter texts pass whole; longer ones are cut to the given number of characters.
        std::string r = texto.substr(0, maximo);
        return r;
    };
    // Named strings, because the printer call takes pointers into them and they must live until it
    // returns.
    std::string b = campo(banco, 15), v = campo(valorTexto, 31), f = campo(m_janela.GetTexto(kChqFavorecido), 63),
                c = campo(cidade, 31), d = campo(data, 15), m = campo(m_janela.GetTexto(kChqMensagem), 127);
    // Shows the wait cursor until the end of the function, which covers the printing.
    CWaitCursor espera;
    ImprimeCheque(true, b.data(), v.data(), f.data(), c.data(), d.data(), m.data());
}

// Ends the page only when the cheques of each plain cheque instalment add up to exactly its value.
// A shortfall or an excess returns false and keeps the page open. The loop also refreshes the
// stored cheque counts, and with no such instalment it passes at once.
bool CTabCheques::OnOK() {
    const auto& parcelas = m_painel.Tela().GetVenda().parcelas;
    for (size_t i = 0; i < parcelas.size(); ++i) {
        if (!ParcelaChequeSimples(parcelas[i])) continue;
        int64_t residual = 0;
        SaldoParcela(static_cast<int>(i), residual);
        if (residual != 0) return false;
    }
    // The panel moves to the cancellations page before the instalments are confirmed, and this
    // page closes last.
    m_painel.Janela().SelecionaPagina(kPagCancelamentos);
    if (m_confirmaParcelas) m_confirmaParcelas();
    m_janela.Encerra(true);
    return true;
}

// Follows the same order as OnOK with the cancelling callback, but only if the panel agrees to
// close. Cheques already added are not taken out of the sale here.
void CTabCheques::OnCancel() {
    if (!m_painel.PodeFechar()) return;
    m_painel.Janela().SelecionaPagina(kPagCancelamentos);
    if (m_cancelaParcelas) m_cancelaParcelas();
    m_janela.Encerra(false);
}
