/*
 * Drives a family of printers through the maker's library, whose functions are looked up by
 * operation name. Most methods follow one path: find the function with Funcao, turn the arguments
 * into text of the width the profile allows, call, and map the maker's success value to 0 and
 * anything else to 1. Amounts too wide for their field are refused, while descriptive texts are
 * cut. Figures are read into local buffers, checked and read again when damaged, and only then
 * copied to the caller. A record sale is framed by two SubTotal calls, whose difference is the
 * item's total.
 */
#include "printer/drivers/bemafamily/BemaFamilia.h"

#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/money/ZTCurrencyEx.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "printer/core/AuxiliaresDriver.h"
#include "printer/core/Espera.h"
#include "printer/core/StatusDlg.h"
#include "printer/drivers/bemafamily/BemaFamiliaComum.h"

using namespace bemafamilia_interno;
using lumeta_driver::Cabe;
using lumeta_driver::FiguraInteira;
using lumeta_driver::QuantiaInteira;
using lumeta_driver::MostraMensagemTemporizada;
using lumeta_driver::TextoUI2;
using lumeta_driver::TotalItemCalculado;

namespace {

// Status bits of the maker's answer, in bit order.
const char* const kMensagensST1[8] = {
    "O número do parâmetro CMD é inválido", "Cupom aberto", "Comando inexistente",
    "O primeiro dado CMD não foi ESC", "Impressora em erro", "Erro no relógio", "Pouco Papel", "Fim de Papel"};
// The index is the bit number, so the order must not change: DescreveRetorno prints entry 4 when
// bit 0x10 is set. The same holds for the ST1 table.
const char* const kMensagensST2[8] = {
    "Comando não executado", "CGC/IE do proprietário não foi programado", "Cancelamento não permitido",
    "O número de alíquotas programadas chegou ao limite máximo", "Alíquota não programada",
    "Erro na meória RAM CMOS não volátil", "Memória fiscal lotada", "Tipo de parâmetro CMD inválido"};

// The message of a refused text-form sale (an unknown answer leaves it empty).
std::string MensagemFalhaVenda(int retorno, const char* semIni) {
    switch (retorno) {
    case 0: return "Erro de comunicação.";
    case -2: return "Parâmetro inválido na função.";
    case -3: return "Alíquota não programada.";
    // The text for this answer comes from the profile and may be null there; a std::string must
    // not be built from a null pointer, hence the empty text.
    case -4: return semIni ? semIni : "";
    case -5: return "Erro ao abrir a porta de comunicação. ";
    case -27: return "Status da impressora diferente de 6,0,0 (ACK, ST1 e ST2). ";
    default: return "";
    }
}

// A record field that fills its whole array has no terminating zero; strnlen stops at the field's
// size, so nothing beyond the field is read.
std::string TextoCampo(const char* campo, size_t tamanho) { return std::string(campo, strnlen(campo, tamanho)); }

}  // namespace

// What differs between the family's members arrives in the profile: the library, the field widths,
// the buffer sizes and a few switches tested below.
CBemaFamilia::CBemaFamilia(const CPerfilFamilia& perfil) : m_perfil(perfil), m_biblioteca(perfil.biblioteca) {}
CBemaFamilia::~CBemaFamilia() = default;

// A missing function and a refused call both give 1, so the caller cannot tell them apart.
int32_t CBemaFamilia::ChamaSemArgumento(const char* operacao) {
    auto f = Funcao<Fn0>(operacao);
    if (!f) return 1;
    return f() == kSucessoFornecedor ? 0 : 1;
}

// The library works directly on the caller's buffer, so it must be big enough for whatever the
// operation writes. Figures with a known width go through LeFigura instead.
int32_t CBemaFamilia::ChamaComBuffer(const char* operacao, char* buffer) {
    auto f = Funcao<FnT>(operacao);
    if (!f) return 1;
    return f(buffer) == kSucessoFornecedor ? 0 : 1;
}

// Reads a figure of exactly `largura` digits, or of unknown width when `largura` is 0. Only a
// damaged answer is read again; a call the library refuses ends the attempt at once. The
// destination is written only on success.
int32_t CBemaFamilia::LeFigura(const char* operacao, size_t largura, char* destino) {
    auto f = Funcao<FnT>(operacao);
    if (!f || !destino) return 1;
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        // One place more than the width, for the terminating zero: six digits need 7.
        CBufferFornecedor buffer(largura == 0 ? 32 : largura + 1);
        if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
        const std::string texto = buffer.Texto();
        // For a width of 6, an answer such as "0012" is not whole and costs one of the allowed
        // readings.
        if (!FiguraInteira(texto, largura)) continue;
        CopiaParaCaller(destino, largura == 0 ? Apara(texto) : texto);
        return 0;
    }
    return 1;
}

bool CBemaFamilia::PegaPathArqRetorno(std::string* caminho) { return PegaPathArqRetornoComum(caminho); }
int32_t CBemaFamilia::AbrePortaSerial() { return ChamaSemArgumento("AbrePortaSerial"); }
int32_t CBemaFamilia::FechaPortaSerial() { return ChamaSemArgumento("FechaPortaSerial"); }

int32_t CBemaFamilia::AberturaDoDia() {
    auto f = Funcao<FnTT>("AberturaDoDia");
    if (!f) return 1;
    // The day is opened with a zero amount and no payment form. Both are local strings because the
    // library takes writable char pointers; data() of the empty one still points at a terminating
    // zero.
    std::string valor = DigitosValor(cyZero, 2);
    std::string forma;
    return f(valor.data(), forma.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::FechamentoDoDia(bool horaAjustada) { return FechamentoDoDiaComum(horaAjustada); }
int32_t CBemaFamilia::FechamentoDoDia(char* data, char* hora) { return FechamentoDoDiaComum(data, hora); }

int32_t CBemaFamilia::Sangria(CY valor) {
    auto f = Funcao<FnT>("Sangria");
    if (!f) return 1;
    std::string texto = DigitosValor(valor, 2);
    // Refused, not cut: an amount that lost a digit would be a different amount.
    if (!Cabe(texto, static_cast<size_t>(m_perfil.larguraSangria))) return 1;
    return f(texto.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::Suprimento(CY valor, std::string formaPagamento) {
    auto f = Funcao<FnTT>("Suprimento");
    if (!f) return 1;
    std::string texto = DigitosValor(valor, 2);
    if (!Cabe(texto, static_cast<size_t>(m_perfil.larguraSuprimento))) return 1;
    // The name of the payment form is descriptive, so unlike the amount it is cut to the profile's
    // width.
    std::string forma = Corta(formaPagamento.c_str(), m_perfil.larguraFormaSuprimento);
    return f(texto.data(), forma.data()) == kSucessoFornecedor ? 0 : 1;
}

// Looks up one payment form in the library's fixed-width table and gives its amount as text with a
// decimal comma. Returns 1 when the form is not in the table, and then `valor` is left as it was.
int32_t CBemaFamilia::ValorFormaPagamento(std::string formaPagamento, char* valor) {
    auto f = Funcao<FnT>("VerificaFormasPagamento");
    if (!f || !valor) return 1;
    // The table is 52 entries of 58 characters, 52 x 58 = 3016, plus the terminating zero.
    CBufferFornecedor buffer(3017);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    const std::string resposta = buffer.Texto();
    const std::string procurada = m_perfil.formaSemCaixa ? ParaMaiusculas(formaPagamento) : formaPagamento;
    constexpr size_t kEntrada = 58;
    for (size_t i = 0; i < 52; ++i) {
        const size_t ini = i * kEntrada;
        // A short answer ends the search: entry 2 starts at position 116, so an answer of 116
        // characters has entries 0 and 1 only.
        if (ini >= resposta.size()) break;
        std::string entrada = resposta.substr(ini, kEntrada);
        if (m_perfil.formaSemCaixa) entrada = ParaMaiusculas(entrada);
        const std::string descricao = Apara(entrada.substr(0, 16));
        // The first entry with this name decides. If its amount turns out damaged the method
        // fails; it does not go on to later entries.
        if (m_perfil.formaSemCaixa ? !IguaisSemCaixa(descricao, procurada) : descricao != procurada) continue;
        if (entrada.size() < 36) return 1;   // an answer cut short has no amount to give
        // Characters 0 to 15 are the name and 16 to 35 the amount, which is why an entry under 36
        // characters was turned away above.
        std::string digitos = entrada.substr(16, 20);
        if (!FiguraInteira(digitos, 20)) return 1;
        // The last two digits are the cents: "00000000000000012345" becomes
        // "000000000000000123,45". The caller's buffer needs room for these 21 characters and a
        // terminating zero.
        digitos.insert(digitos.size() - 2, 1, ',');
        CopiaParaCaller(valor, digitos);
        return 0;
    }
    return 1;
}

int32_t CBemaFamilia::VerificaDescricaoFormasPagamento(std::vector<_REG_JQIMP_MEIO_PAGAMENTO>& formas) {
    // The list is the printer's forms, whatever the caller held before.
    formas.clear();
    auto f = Funcao<FnT>("VerificaFormasPagamentoMFD");
    if (!f) return 1;
    CBufferFornecedor buffer(920);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    const auto pecas = Divide(buffer.Texto(), ',');
    for (size_t i = 0; i < pecas.size(); ++i) {
        const std::string descricao = Apara(pecas[i].substr(0, 16));
        // A blank position is skipped but still counts: with the second piece blank, the third
        // keeps index 3, the number it has in the printer's list.
        if (descricao.empty()) continue;
        _REG_JQIMP_MEIO_PAGAMENTO forma{};
        forma.cIndice = static_cast<uint8_t>(i + 1);
        // The last character of the piece is the linked flag. back() is valid here because a piece
        // with a description cannot be empty.
        forma.cVinculado = pecas[i].back() == '1' ? 1 : 0;
        // The record was zeroed, so copying one character less than the field's size leaves it
        // terminated.
        std::strncpy(forma.cDescricao, descricao.c_str(), sizeof forma.cDescricao - 1);
        formas.push_back(forma);
    }
    return 0;
}

int32_t CBemaFamilia::NumeroCupom(char* numero) { return LeFigura("NumeroCupom", 6, numero); }
// The library is not asked. The parameter is unnamed, so the caller's buffer keeps what it had;
// the same goes for the other counters answered this way.
int32_t CBemaFamilia::ContadorComprovantesCredito(char*) { return SucessoStub(); }
int32_t CBemaFamilia::NumeroOperacoesNaoFiscais(char*) { return SucessoStub(); }
// The coupon counter the store keeps with each coupon (and the movements
// file's R04 carries): the printer's, read into a buffer of ours and its six
// digits copied. A library without the counter answers as these drivers
// always did: success, the caller's buffer as it was (the CCF stays 0).
int32_t CBemaFamilia::ContadorCupomFiscal(char* contador) {
    auto f = Funcao<FnT>("ContadorCupomFiscalMFD");
    if (!f) return SucessoStub();
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        CBufferFornecedor buffer(7);
        if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
        // Only the first six characters are judged and copied; a shorter answer fails the check
        // and is read again.
        if (!FiguraInteira(buffer.Texto().substr(0, 6), 6)) continue;
        CopiaParaCaller(contador, buffer.Texto().substr(0, 6));
        return 0;
    }
    return 1;
}
int32_t CBemaFamilia::ContadorRelatoriosGerenciais(char*) { return SucessoStub(); }

int32_t CBemaFamilia::NumeroSubstituicoesProprietario(char* contador) {
    auto f = Funcao<FnT>("NumeroSubstituicoesProprietario");
    if (!f) return 1;
    // The answer is read into a buffer of ours and its four digits copied:
    // the caller's buffer is sized for those, not for what the library writes.
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        CBufferFornecedor buffer(5);
        if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
        if (!FiguraInteira(buffer.Texto().substr(0, 4), 4)) continue;
        CopiaParaCaller(contador, buffer.Texto().substr(0, 4));
        return 0;
    }
    return 1;
}

// The ECF and shop numbers come at the printer's own width, so a cut answer
// cannot be told by its length: the number is digits only, not zero (no ECF
// or shop is numbered 0, and "001" cut short reads "0"), and the same on two
// reads running (a damaged answer seldom repeats itself).
int32_t CBemaFamilia::LeNumeroSemLargura(const char* operacao, char* destino) {
    auto f = Funcao<FnT>(operacao);
    if (!f || !destino) return 1;
    std::string anterior;
    // One reading more than the other figures get, because a number is accepted only after a
    // second equal one.
    for (int leitura = 0; leitura <= lumeta_driver::kLeiturasFigura; ++leitura) {
        CBufferFornecedor buffer(32);
        if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
        const std::string texto = Apara(buffer.Texto());
        if (!FiguraInteira(texto, 0) || texto.find_first_not_of('0') == std::string::npos) {
            // Forgetting the previous number keeps the two equal reads adjacent: "001", "000",
            // "001" is not yet a match and needs another "001" right after.
            anterior.clear();
            continue;
        }
        // With reads "01", "001", "001" the first is replaced by the second, and the third
        // confirms "001".
        if (texto == anterior) {
            CopiaParaCaller(destino, texto);
            return 0;
        }
        anterior = texto;
    }
    return 1;
}

int32_t CBemaFamilia::NumeroCaixa(char* numero) { return LeNumeroSemLargura("NumeroCaixa", numero); }
int32_t CBemaFamilia::NumeroLoja(char* numero) { return LeNumeroSemLargura("NumeroLoja", numero); }

int32_t CBemaFamilia::TemCupomAberto(bool* aberto) {
    // The output is written only when the library answers, so on 1 the caller must not use
    // `aberto`.
    if (!aberto) return 1;
    auto f = Funcao<FnPI>("FlagsFiscais");
    if (!f) return 1;
    // The flags are a sum of bits. Bit 0 is the open coupon and bit 2 (value 4) is what
    // VerificaImpHorVerao reads: an answer of 5 means both, 4 means no open coupon.
    int flags = 0;
    if (f(&flags) != kSucessoFornecedor) return 1;
    *aberto = (flags & 1) != 0;
    return 0;
}

int32_t CBemaFamilia::AbreCupom(std::string cpfCnpj, std::string nome, std::string endereco) {
    auto f = Funcao<FnTTT>("AbreCupomMFD");
    if (!f) return 1;
    // Trimmed before it is cut, so that blanks removed by Apara do not use up the printer's width.
    std::string doc = Corta(Apara(cpfCnpj).c_str(), m_perfil.larguraDocumentoConsumidor);
    std::string n = NomeConsumidorImpresso(nome);
    std::string e = Corta(Apara(endereco).c_str(), 80);
    return f(doc.data(), n.data(), e.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::VendeItem(char* codigo, char* descricao, char* aliquota, bool quantidadeFracionada,
                                char* quantidade, short casasPreco, char* precoUnitario, bool descontoValor,
                                char* desconto) {
    // Looked up first, so that a library without the sale function fails before the caller's
    // buffers are changed or a long description is sent.
    auto vende = Funcao<FnVendeItem>("VendeItem");
    if (!vende) return 1;
    // Numeric texts longer than their field are refused before anything is
    // sent or written back: cutting them would change the amount.
    const size_t largQtd = quantidadeFracionada ? 7 : 4;
    // The discount's width depends on its kind, value or percentage, and the same limit serves the
    // check and the cut below.
    const size_t largDesc =
        static_cast<size_t>(descontoValor ? m_perfil.larguraDescontoValor : m_perfil.larguraDescontoPercentual);
    // Each text is cut at one place more than allowed, which is enough to show it is too long: a
    // nine-digit price gives size 9, more than 8, and is refused. For the quantity, 8 is one more
    // than the wider limit of 7.
    if (Corta(precoUnitario, 9).size() > 8 || Corta(quantidade, 8).size() > largQtd ||
        Corta(desconto, static_cast<int>(largDesc) + 1).size() > largDesc)
        return 1;

    const std::string descricaoInteira = Corta(descricao, 200);
    // The sale itself carries at most 29 characters of description. A longer one is announced
    // beforehand, up to 200 characters; this must come before the sale it belongs to.
    if (descricaoInteira.size() >= 30) {
        auto aumenta = Funcao<FnT>("AumentaDescricaoItem");
        std::string copia = descricaoInteira;
        const bool aceita = aumenta && aumenta(copia.data()) == kSucessoFornecedor;
        // If the long description is refused, the profile decides: either the sale stops here, or
        // the item is sold with its 29 characters.
        if (!aceita && m_perfil.descricaoLongaObrigatoria) return 1;
    }
    // CortaDeVolta also shortens the caller's own buffer, so these arguments must be writable. A
    // null argument is sent as an empty text.
    std::string cod = codigo ? CortaDeVolta(codigo, 13) : std::string();
    std::string desc = descricao ? CortaDeVolta(descricao, 29) : std::string();
    std::string aliq = aliquota ? CortaDeVolta(aliquota, 5) : std::string();
    std::string preco = precoUnitario ? CortaDeVolta(precoUnitario, 8) : std::string();
    std::string qtd = quantidade ? CortaDeVolta(quantidade, static_cast<int>(largQtd)) : std::string();
    std::string dsc = desconto ? CortaDeVolta(desconto, static_cast<int>(largDesc)) : std::string();
    if (m_perfil.descontoComVirgula) {
        // The comma form is one character longer than what the caller's
        // buffer held, so it is sent but not written back over it.
        if (dsc.size() < 3) dsc.insert(0, 3 - dsc.size(), '0');
        dsc.insert(dsc.size() - 2, 1, ',');
    }
    std::string tipoQtd = quantidadeFracionada ? "F" : "I";
    std::string tipoDesc = descontoValor ? "$" : "%";

    const int retorno = vende(cod.data(), desc.data(), aliq.data(), tipoQtd.data(), qtd.data(), casasPreco,
                              preco.data(), tipoDesc.data(), dsc.data());
    if (retorno == kSucessoFornecedor) {
        std::string status;
        // A clean status ends the sale here; only a status with something to report opens the
        // window below.
        if (RetornoImpressora(&status) == 0) return 0;
        // The printer took the item: it is on the coupon whatever else its
        // status reports, so the sale succeeds; the operator sees the status.
        CStatusRetImp janela(nullptr);
        janela.SetTexto(status);
        janela.Mostra();
        // Keeps the status on screen for seven seconds, so this sale returns that much later.
        EsperaLumeta(7000);
        int ack = 0, st1 = 0, st2 = 0;
        VerificaEstadoImpressora(&ack, &st1, &st2);
        janela.Fecha();
        return 0;
    }
    // The sale was refused: the operator sees the reason for three seconds and the caller gets 1.
    MostraMensagemTemporizada(MensagemFalhaVenda(retorno, m_perfil.mensagemSemIni), 3000);
    return 1;
}

// Sells from a record and writes the item's total back into it. The record's quantity, price and
// discount are also replaced by their rounded values, even if the sale then fails.
int32_t CBemaFamilia::VendeItem(_REG_JQIMP_ITEM_CUPOM& item) {
    // Cleared first, so a failed sale cannot leave the total of an earlier one in the record.
    item.vTotalItem.int64 = 0;
    auto vende = Funcao<FnVendeItem>("VendeItem");
    if (!vende) return 1;

    // For these profiles the unit and the long description go ahead of the sale, and a refusal of
    // either stops it. The text form above is more lenient about the description.
    if (m_perfil.unidadeNoItem) {
        const std::string unidade = TextoCampo(item.cUnidade, sizeof item.cUnidade);
        if (!unidade.empty()) {
            auto usa = Funcao<FnT>("UsaUnidadeMedida");
            if (!usa) return 1;
            std::string u = Corta(unidade.c_str(), 2);
            if (usa(u.data()) != kSucessoFornecedor) return 1;
        }
        const std::string descricao = TextoCampo(item.cDescricao, sizeof item.cDescricao);
        if (descricao.size() > 29) {
            auto aumenta = Funcao<FnT>("AumentaDescricaoItem");
            if (!aumenta) return 1;
            std::string d = Corta(descricao.c_str(), 200);
            if (aumenta(d.data()) != kSucessoFornecedor) return 1;
        }
    }

    // Must come before the texts are made, so that what is sent and what VendeComTotal may have to
    // calculate start from the same figures.
    ArredondaItem(item);

    std::string qtd = DigitosValor(item.vQuantidade, item.cQtdFracionada ? 3 : 0);
    // The number of places used here must agree with the 3 or 2 passed to the library in the sale,
    // since the digits carry no comma.
    std::string prc = DigitosValor(item.vPrecoUnitario, item.cPreco3Decimais ? 3 : 2);
    std::string dsc = DigitosValor(item.vDesconto, 2);
    // Checked before the subtotal is read or anything is sold; a figure that does not fit would
    // have to lose digits.
    if (!Cabe(qtd, 7) || !Cabe(prc, 8) || !Cabe(dsc, 8)) return 1;
    std::string codigo = Corta(TextoCampo(item.cCodigo, sizeof item.cCodigo).c_str(), m_perfil.larguraCodigoItem);
    std::string descricao =
        Corta(TextoCampo(item.cDescricao, sizeof item.cDescricao).c_str(), m_perfil.larguraDescricaoItem);
    std::string aliquota = Corta(TextoCampo(item.cAliquota, sizeof item.cAliquota).c_str(), 5);
    std::string tipoQtd = item.cQtdFracionada ? "F" : "I";
    // A record's discount is an amount of money, never a percentage.
    std::string tipoDesc = "$";

    // The sale is handed over as a function so that VendeComTotal can read the subtotal right
    // before and right after it. The strings are captured by reference and live until the call
    // returns.
    return VendeComTotal(item, [&] {
        return vende(codigo.data(), descricao.data(), aliquota.data(), tipoQtd.data(), qtd.data(),
                     item.cPreco3Decimais ? 3 : 2, prc.data(), tipoDesc.data(), dsc.data()) == kSucessoFornecedor;
    });
}

void CBemaFamilia::ArredondaItem(_REG_JQIMP_ITEM_CUPOM& item) {
    CZTCurrencyEx quantidade(item.vQuantidade);
    quantidade.SetArredondamento(1);
    // A CY holds four decimal places, so a fractional quantity keeps its full scale while a unit
    // quantity becomes a whole number.
    quantidade.SetCasasDecimais(item.cQtdFracionada ? 4 : 0);
    CZTCurrencyEx preco(!item.cPreco3Decimais, false, CZTCurrencyEx(item.vPrecoUnitario));
    CZTCurrencyEx desconto(true, true, CZTCurrencyEx(item.vDesconto));
    item.vQuantidade = quantidade.GetCY();
    item.vPrecoUnitario = preco.GetCY();
    item.vDesconto = desconto.GetCY();
}

// Runs `vende` between two subtotals. A return of 1 means the sale was not confirmed; once `vende`
// succeeds the result is 0, whatever happens afterwards.
int32_t CBemaFamilia::VendeComTotal(_REG_JQIMP_ITEM_CUPOM& item, const std::function<bool()>& vende) {
    CY antes{};
    // Without the first subtotal no difference can be taken, so the method gives up while nothing
    // has been sold yet.
    if (SubTotal(antes) != 0) return 1;
    if (!vende()) return 1;
    CY depois{};
    if (SubTotal(depois) == 0) {
        // CY counts ten-thousandths: a subtotal going from 100000 (10,00) to 125000 (12,50) gives
        // the item 25000, or 2,50.
        item.vTotalItem.int64 = depois.int64 - antes.int64;
    } else {
        // The item is on the coupon although the subtotal could not be read
        // again: its total is worked out as the printer charges it.
        bool trunca = false;
        // When the printer's rule cannot be read, the total is calculated without truncation.
        if (VerificaTruncamento(trunca) != 0) trunca = false;
        item.vTotalItem.int64 =
            TotalItemCalculado(item.vPrecoUnitario.int64, item.vQuantidade.int64, trunca) - item.vDesconto.int64;
    }
    return 0;
}

int32_t CBemaFamilia::UltimoItemVendido(WORD& item) {
    // Zero stays as the answer on every failing path.
    item = 0;
    auto f = Funcao<FnT>("UltimoItemVendido");
    if (!f) return 1;
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        CBufferFornecedor buffer(5);
        if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
        // Four digits are required before conversion, so "0007" gives 7 and a cut "00" is read
        // again.
        if (!FiguraInteira(buffer.Texto(), 4)) continue;
        item = TextoUI2(buffer.Texto());
        return 0;
    }
    return 1;
}

int32_t CBemaFamilia::CancelaItem(WORD item) {
    // Item 0 stands for the item sold last, which has its own operation in the library; other
    // numbers go as three digits, 7 as "007".
    if (item == 0) return ChamaSemArgumento("CancelaItemAnterior");
    auto f = Funcao<FnT>("CancelaItemGenerico");
    if (!f) return 1;
    std::string numero = ComZeros(item, 3);
    return f(numero.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::CancelaCupom() { return ChamaSemArgumento("CancelaCupom"); }

int32_t CBemaFamilia::SubTotal(CY& subtotal) {
    // The caller sees zero on failure, so the return value must be checked before the amount is
    // used.
    subtotal.int64 = 0;
    auto f = Funcao<FnT>("SubTotal");
    if (!f) return 1;
    // Fourteen digits or no subtotal: an answer read as 0,00 would make the
    // item's total the whole coupon.
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        CBufferFornecedor buffer(15);
        if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
        // Fourteen digits with two implied decimals: "00000000012345" is 123,45, held as 1234500
        // in the CY.
        if (const auto valor = QuantiaInteira(buffer.Texto(), 14, 2)) {
            subtotal = *valor;
            return 0;
        }
    }
    return 1;
}

int32_t CBemaFamilia::UsaComprovanteDebitoCredito(char* texto) {
    return ChamaComBuffer("UsaComprovanteNaoFiscalVinculado", texto);
}

int32_t CBemaFamilia::AbreComprovanteNaoFiscalVinculado(char* formaPagamento, char* valor, char* coo) {
    auto f = Funcao<FnTTT>("AbreComprovanteNaoFiscalVinculado");
    if (!f) return 1;
    // The amount and the coupon number are refused when too long, since cutting either would name
    // another amount or another coupon. The payment form below is simply cut.
    if (Corta(valor, 15).size() > 14 || Corta(coo, 7).size() > 6) return 1;
    std::string forma = formaPagamento ? CortaDeVolta(formaPagamento, 16) : std::string();
    std::string v = valor ? CortaDeVolta(valor, 14) : std::string();
    std::string c = coo ? CortaDeVolta(coo, 6) : std::string();
    return f(forma.data(), v.data(), c.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::FechaComprovanteNaoFiscalVinculado() {
    return ChamaSemArgumento("FechaComprovanteNaoFiscalVinculado");
}

int32_t CBemaFamilia::FechaCupomResumido(char* formaPagamento, char* mensagem) {
    auto f = Funcao<FnTT>("FechaCupomResumido");
    if (!f) return 1;
    // Both texts are cut to the profile's widths on local copies; the caller's buffers stay as
    // they are.
    std::string forma = Corta(formaPagamento, m_perfil.larguraFormaResumido);
    std::string msg = Corta(mensagem, m_perfil.larguraMensagemResumido);
    return f(forma.data(), msg.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::IniciaFechamentoCupom(bool acrescimo, bool valor, CY quantia) {
    auto f = Funcao<FnTTT>("IniciaFechamentoCupom");
    if (!f) return 1;
    std::string tipo = acrescimo ? "A" : "D";
    std::string modo = valor ? "$" : "%";
    // An amount goes as digits with two implied decimals, a percentage as the number from
    // GetCentesimosUI2 without padding. The mode sent beside it tells the library how to read the
    // text.
    std::string texto =
        valor ? DigitosValor(quantia, 2) : ComZeros(CZTCurrencyEx(quantia).GetCentesimosUI2(), 0);
    if (!Cabe(texto, 14)) return 1;
    return f(tipo.data(), modo.data(), texto.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::EfetuaFormaPagamentoDescricaoForma(char* formaPagamento, char* valor, char* descricao) {
    auto f = Funcao<FnTTT>("EfetuaFormaPagamentoDescricaoForma");
    if (!f) return 1;
    // Checked before any CortaDeVolta, so a refused payment leaves the caller's buffers unchanged.
    if (Corta(valor, 15).size() > 14) return 1;
    std::string forma = formaPagamento ? CortaDeVolta(formaPagamento, 16) : std::string();
    std::string v = valor ? CortaDeVolta(valor, 14) : std::string();
    std::string d = descricao ? CortaDeVolta(descricao, 80) : std::string();
    return f(forma.data(), v.data(), d.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::TerminaFechamentoCupom(char* mensagem) {
    auto f = Funcao<FnT>("TerminaFechamentoCupom");
    if (!f) return 1;
    // At most 320 characters are sent, and a longer message is shortened in the caller's buffer
    // too. Null is sent as an empty message.
    std::string msg = mensagem ? CortaDeVolta(mensagem, 320) : std::string();
    return f(msg.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::VerificaImpressoraLigada() { return ChamaSemArgumento("VerificaImpressoraLigada"); }

int32_t CBemaFamilia::VerificaEstadoImpressora(int* ack, int* st1, int* st2) {
    auto f = Funcao<FnVerificaEstadoImpressora>("VerificaEstadoImpressora");
    if (!f) return 1;
    int a = 0, s1 = 0, s2 = 0;
    // The library gets three valid addresses even when the caller leaves some out; a local takes
    // the place of each null pointer.
    return f(ack ? ack : &a, st1 ? st1 : &s1, st2 ? st2 : &s2) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::VerificaTipoImpressoraStr(std::string* tipo) {
    static const char* const kTipos[] = {
        "Impressora fiscal, gaveta, autenticaçao ",
        "Impressora fiscal, gaveta, cutter. ",
        "Impressora fiscal, presenter, autenticaçao. ",
        "Impressora fiscal, presenter, cutter. ",
        "Impressora bilhete de passagem, gaveta, autenticaçao. ",
        "Impressora bilhete de passagem, gaveta, cutter. ",
        "Impressora bilhete de passagem, presenter, autenticaçao. ",
        "Impressora bilhete de passagem, presenter, cutter. ",
    };
    const std::string naoIdentificada = "Não identificada.";
    // Set before the library is tried, so the caller has a readable text on failure as well.
    if (tipo) *tipo = naoIdentificada;
    auto f = Funcao<FnPI>("VerificaTipoImpressora");
    if (!f) return 1;
    int n = 0;
    if (f(&n) != kSucessoFornecedor) return 1;
    // The printer counts types from 1 and the table from 0: type 6 is entry 5. A number outside 1
    // to 8 is still a successful read, only with the unidentified text.
    if (tipo) *tipo = (n >= 1 && n <= 8) ? kTipos[n - 1] : naoIdentificada;
    return 0;
}

int32_t CBemaFamilia::NomeAplicativo(char*) { return SucessoStub(); }
int32_t CBemaFamilia::VersaoFirmware(char* versao) { return ChamaComBuffer("VersaoFirmware", versao); }

int32_t CBemaFamilia::PegaCNPJ(char* cnpj) {
    if (!cnpj) return 1;
    auto f = Funcao<FnTT>("CGC_IE");
    if (!f) return 1;
    // The library fills both texts in one call, so the second buffer is needed although only the
    // first is used.
    CBufferFornecedor cgc(19), ie(16);
    if (f(cgc.Dados(), ie.Dados()) != kSucessoFornecedor) return 1;
    // Eighteen characters are the length of a CNPJ with its punctuation; the caller needs room for
    // a terminating zero besides.
    CopiaParaCaller(cnpj, cgc.Texto().substr(0, 18));
    return 0;
}

int32_t CBemaFamilia::AcionaGaveta() { return ChamaSemArgumento("AcionaGaveta"); }

int32_t CBemaFamilia::VerificaEstadoGaveta(bool& aberta) {
    aberta = false;
    auto f = Funcao<FnPI>("VerificaEstadoGaveta");
    if (!f) return 1;
    // Starts at -1 because 0 means open: if the library succeeds without writing a state, the
    // drawer is reported closed.
    int estado = -1;
    if (f(&estado) != kSucessoFornecedor) return 1;
    aberta = estado == 0;
    return 0;
}

// Reads a date, or a date with its time when `hora` is given. The outputs are written only after
// the answer has passed its checks, and `zerosValem` tells DataInteira whether a date of zeros
// counts as whole.
int32_t CBemaFamilia::LeDataHora(const char* operacao, size_t bufferData, size_t bufferHora, bool zerosValem,
                                 std::string* data, std::string* hora) {
    // The same name is looked up with two signatures. The presence of `hora` decides which is
    // called, so the caller must ask for the form that the library's operation really has.
    auto f = Funcao<FnTT>(operacao);
    auto g = Funcao<FnT>(operacao);
    if (hora ? !f : !g) return 1;
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        CBufferFornecedor d(bufferData), h(bufferHora);
        if ((hora ? f(d.Dados(), h.Dados()) : g(d.Dados())) != kSucessoFornecedor) return 1;
        if (!lumeta_driver::DataInteira(d.Texto(), 6, zerosValem, nullptr)) continue;
        // A bad time discards the date as well, so the pair returned comes from a single answer.
        if (hora && !lumeta_driver::HoraInteira(h.Texto(), nullptr)) continue;
        *data = d.Texto();
        if (hora) *hora = h.Texto();
        return 0;
    }
    return 1;
}

int32_t CBemaFamilia::DataHoraImpressora(WORD& data, DWORD& hora) {
    data = 0;
    hora = 0;
    std::string d, h;
    // A date of zeros is not accepted for the printer's clock, unlike the movement and reduction
    // dates below.
    if (LeDataHora("DataHoraImpressora", m_perfil.bufferData, m_perfil.bufferHora, false, &d, &h) != 0) return 1;
    data = DataImpressoraParaDMA(d);
    hora = lumeta_driver::TextoUI4(h);
    return 0;
}

// The caller's buffers get the date and time the printer answered, read
// whole into buffers of ours first.
int32_t CBemaFamilia::DataHoraImpressora(char* data, char* hora) {
    // Both buffers are required. They are filled only after a whole answer, so on 1 they still
    // hold their earlier contents.
    if (!data || !hora) return 1;
    std::string d, h;
    if (LeDataHora("DataHoraImpressora", m_perfil.bufferData, m_perfil.bufferHora, false, &d, &h) != 0) return 1;
    CopiaParaCaller(data, d);
    CopiaParaCaller(hora, h);
    return 0;
}

int32_t CBemaFamilia::DataMovimento(WORD& data) {
    data = 0;
    std::string d;
    // The null last argument selects the library function that returns a date alone, so the time
    // buffer's size of 0 is never used for an answer.
    if (LeDataHora("DataMovimento", m_perfil.bufferDataMovimento, 0, true, &d, nullptr) != 0) return 1;
    data = DataImpressoraParaDMA(d);
    return 0;
}

int32_t CBemaFamilia::DataHoraReducao(WORD& data, int32_t& hora) {
    data = 0;
    hora = 0;
    std::string d, h;
    // The sizes are fixed here, while the clock reading takes them from the profile.
    if (LeDataHora("DataHoraReducao", 7, 9, true, &d, &h) != 0) return 1;
    data = DataImpressoraParaDMA(d);
    hora = static_cast<int32_t>(lumeta_driver::TextoUI4(h));
    return 0;
}

int32_t CBemaFamilia::DataUltimaReducaoZ(char* data) {
    if (!data) return 1;
    return LeFigura("DataMovimentoUltimaReducaoMFD", 6, data);
}

int32_t CBemaFamilia::RetornoAliquotas(std::vector<_REG_JQIMP_ALIQUOTA>& aliquotas) {
    aliquotas.clear();
    auto f = Funcao<FnT>("RetornoAliquotas");
    if (!f) return 1;
    CBufferFornecedor buffer(80);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    // Collected apart from the caller's list, which is filled only when the ISS query below
    // succeeds too; on failure the caller has an empty list.
    std::vector<_REG_JQIMP_ALIQUOTA> lidas;
    const auto pecas = Divide(buffer.Texto(), ',');
    for (size_t i = 0; i < pecas.size(); ++i) {
        const uint16_t taxa = TextoUI2(Apara(pecas[i]));
        // A zero rate is skipped but its position counts: "1800,0000,0500" gives 1800 with index 1
        // and 500 with index 3.
        if (taxa == 0) continue;
        _REG_JQIMP_ALIQUOTA a{};
        a.iAliquota = taxa;
        a.cIndice = static_cast<uint8_t>(i + 1);
        // Each rate starts as ICMS; the second query then changes those the printer lists as ISS.
        a.cEhICMS = 1;
        lidas.push_back(a);
    }
    auto iss = Funcao<FnT>("VerificaIndiceAliquotasIss");
    if (!iss) return 1;
    CBufferFornecedor bufferIss(49);
    if (iss(bufferIss.Dados()) != kSucessoFornecedor) return 1;
    // Each search resumes after the last match. This relies on the ISS indices coming in ascending
    // order, as the rates read above do.
    size_t proxima = 0;
    for (const auto& peca : Divide(bufferIss.Texto(), ',')) {
        BYTE indice = 0;
        // A piece that is not a number, or is 0, names no rate and is passed over.
        if (ConverteTextoParaUI1(Apara(peca).c_str(), &indice) < 0 || indice == 0) continue;
        for (size_t j = proxima; j < lidas.size(); ++j) {
            if (lidas[j].cIndice != indice) continue;
            lidas[j].cEhICMS = 0;
            proxima = j + 1;
            break;
        }
    }
    aliquotas = std::move(lidas);
    return 0;
}

int32_t CBemaFamilia::ProgramaAliquota(WORD aliquota, bool iss) {
    // The rate is sent as four digits, so 9999 is the largest that fits; 500 goes as "0500". Zero
    // is refused, in line with RetornoAliquotas, which takes a zero as an unused position.
    if (aliquota < 1 || aliquota > 9999) return 1;
    auto f = Funcao<FnTI>("ProgramaAliquota");
    if (!f) return 1;
    std::string taxa = ComZeros(aliquota, 4);
    return f(taxa.data(), iss ? 1 : 0) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::AliquotaEstaCadastrada(_REG_JQIMP_ALIQUOTA aliquota, bool& cadastrada) {
    return AliquotaEstaCadastradaComum(aliquota, cadastrada);
}

int32_t CBemaFamilia::ProgramaFormaPagto(std::string descricao, bool vinculado) {
    // Refused because VerificaDescricaoFormasPagamento skips entries without a description.
    if (descricao.empty()) return 1;
    auto f = Funcao<FnTT>("ProgramaFormaPagamentoMFD");
    if (!f) return 1;
    std::string forma = Corta(descricao.c_str(), m_perfil.larguraFormaProgramada);
    // The library takes the linked flag as text, the same "1" that ends a piece in
    // VerificaDescricaoFormasPagamento.
    std::string flag = vinculado ? "1" : "0";
    return f(forma.data(), flag.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::VerificaImpHorVerao(bool* horarioVerao) {
    if (horarioVerao) *horarioVerao = false;
    auto f = Funcao<FnPI>("FlagsFiscais");
    if (!f) return 1;
    int flags = 0;
    if (f(&flags) != kSucessoFornecedor) return 1;
    // Bit 2 of the flags that TemCupomAberto also reads: an answer of 4 or 5 has it set, 1 does
    // not.
    if (horarioVerao) *horarioVerao = (flags & 4) != 0;
    return 0;
}

int32_t CBemaFamilia::ProgramaHorarioVerao() { return ChamaSemArgumento("ProgramaHorarioVerao"); }

int32_t CBemaFamilia::VerificaTruncamento(bool& trunca) {
    // False also on failure, so only the return value tells a printer that rounds from one that
    // did not answer.
    trunca = false;
    auto f = Funcao<FnT>("VerificaTruncamento");
    if (!f) return 1;
    CBufferFornecedor buffer(2);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    // The answer is a single character, and anything but '1' counts as no truncation.
    trunca = buffer.Dados()[0] == '1';
    return 0;
}

int32_t CBemaFamilia::ImprimeConfiguracoesImpressora() { return ChamaSemArgumento("ImprimeConfiguracoesImpressora"); }
int32_t CBemaFamilia::LeituraX() { return ChamaSemArgumento("LeituraX"); }
int32_t CBemaFamilia::MapaResumo() { return ChamaSemArgumento("MapaResumo"); }

int32_t CBemaFamilia::InicioFimCOOsMFD(char* primeiro, char* ultimo) {
    auto f = Funcao<FnTT>("InicioFimCOOsMFD");
    if (!f || !primeiro || !ultimo) return 1;
    // Six digits each, read into buffers of ours: the day's first and last
    // COO go to the day's summary, where an empty one would read as 0.
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        CBufferFornecedor inicio(7), fim(7);
        if (f(inicio.Dados(), fim.Dados()) != kSucessoFornecedor) return 1;
        // Both numbers must be whole in the same reading; one damaged number makes both be read
        // again, so the pair belongs together.
        if (!FiguraInteira(inicio.Texto(), 6) || !FiguraInteira(fim.Texto(), 6)) continue;
        CopiaParaCaller(primeiro, inicio.Texto());
        CopiaParaCaller(ultimo, fim.Texto());
        return 0;
    }
    return 1;
}

// Eighteen digits without a comma, so the caller's buffer needs at least 19 places.
int32_t CBemaFamilia::GrandeTotal(char* valor) { return LeFigura("GrandeTotal", 18, valor); }
int32_t CBemaFamilia::VendaBruta(char* valor) { return LeFigura("VendaBruta", 18, valor); }

int32_t CBemaFamilia::RetornaTotalizadoresNaoFiscais(std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL>& totalizadores) {
    totalizadores.clear();
    auto f = Funcao<FnT>("VerificaRecebimentoNaoFiscalMFD");
    if (!f) return 1;
    CBufferFornecedor buffer(m_perfil.bufferTotalizadores);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    const auto pecas = Divide(buffer.Texto(), ',');
    for (size_t i = 0; i < pecas.size(); ++i) {
        const std::string descricao = Apara(pecas[i].substr(0, 19));
        // As with the payment forms, a blank position is left out but the later ones keep their
        // numbers.
        if (descricao.empty()) continue;
        _REG_JQIMP_TOTALIZADOR_NAO_FISCAL t{};
        const std::string& p = pecas[i];
        // The amount is the last 14 characters, counted from the end, with two implied decimals:
        // "00000000001500" is 15,00. A piece of 14 characters or fewer is converted whole.
        t.vValor = TextoParaMoeda(Apara(p.size() > 14 ? p.substr(p.size() - 14) : p), 2);
        // The record keeps 15 characters of the description, although up to 19 were examined to
        // see whether the position is blank.
        std::strncpy(t.cDescricao, descricao.substr(0, 15).c_str(), sizeof t.cDescricao - 1);
        t.cIndice = static_cast<uint8_t>(i + 1);
        totalizadores.push_back(t);
    }
    return 0;
}

int32_t CBemaFamilia::EstaSemPapel(bool& semPapel) {
    semPapel = false;
    // The operation's name comes from the profile, but whatever it names must take four int
    // pointers.
    auto f = Funcao<FnRetornoImpressoraMFD>(m_perfil.operacaoSemPapel);
    if (!f) return 1;
    // Bit 0x80 of ST1 is the last entry of kMensagensST1, out of paper. Paper running low is bit
    // 0x40 and does not count here.
    int ack = 0, st1 = 0, st2 = 0, st3 = 0;
    if (f(&ack, &st1, &st2, &st3) != kSucessoFornecedor) return 1;
    semPapel = (st1 & 0x80) != 0;   // the second of the four: ST1
    return 0;
}

int32_t CBemaFamilia::AcionaGuilhotina(bool corteTotal) {
    auto f = Funcao<FnI>("AcionaGuilhotinaMFD");
    if (!f) return 1;
    return f(corteTotal ? 1 : 0) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::TravarTeclado(bool trava) { return TravarTecladoComum(trava); }

// Builds the operator's text from the three status numbers and returns 0 only for 6, 0, 0. A
// result of 1 need not be an error: ST1 = 2, an open coupon, already gives it.
int32_t CBemaFamilia::DescreveRetorno(int ack, int st1, int st2, std::string* texto) {
    std::string descricao = "ACK = " + ComZeros(ack, 0);
    int32_t resultado = 0;
    // 6 is the ASCII code ACK. With any other value the command was not accepted, and the two
    // status numbers are not described.
    if (ack == 6) {
        descricao += "\r\n";
        // The table is taken as a reference to exactly eight texts, so the loop over eight bits
        // cannot run past it. For ST1 = 66, which is 64 + 2, it adds "Cupom aberto" and then
        // "Pouco Papel".
        const auto descreve = [&descricao](const char* rotulo, int st, const char* const (&mensagens)[8]) {
            if (st <= 0) return;
            descricao += "\r\n";
            descricao += rotulo;
            descricao += ComZeros(st, 0) + "\r\n" + "----------------" + "\r\n";
            for (int bit = 0; bit < 8; ++bit)
                if (st & (1 << bit)) descricao += std::string(mensagens[bit]) + "\r\n";
        };
        descreve("Status 1 = ", st1, kMensagensST1);
        descreve("Status 2 = ", st2, kMensagensST2);
        resultado = (st1 > 0 || st2 > 0) ? 1 : 0;
    } else {
        descricao += " Comando inválido.";
        resultado = 1;
    }
    // The text is optional: a caller that passes null still gets the result.
    if (texto) *texto = descricao;
    return resultado;
}
