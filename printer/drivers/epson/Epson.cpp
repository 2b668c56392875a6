/*
 * Carries out fiscal printer operations by calling entries of the Epson library, fetched by name
 * from the shared m_biblioteca at the time of use. A missing entry and an answer other than
 * kSucessoFornecedor both end as 1 for the caller, success as 0. Answers are fixed-width texts:
 * they land in a driver-owned buffer, Campo cuts out the columns, and many figures are checked and
 * read again when malformed before they reach the caller. A sale goes through AbreCupom,
 * VendeItem, IniciaFechamentoCupom, EfetuaFormaPagamentoDescricaoForma and TerminaFechamentoCupom,
 * and the item sale leans on SubTotal and VerificaTruncamento to work out what was charged.
 */
#include "printer/drivers/epson/Epson.h"

#include <algorithm>
#include <cstdio>

#include "foundation/dates/DMA.h"
#include "foundation/money/ZTCurrencyEx.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "printer/core/Fabrica.h"
#include "printer/core/StatusDlg.h"
#include "printer/drivers/epson/EpsonComum.h"

ZT_REGISTRA_MARCA_IMPRESSORA("Epson", CEpson);

using namespace epson_interno;

namespace epson_interno {

// A start at or past the end gives an empty text, where substr alone would throw beyond the end; a
// field that runs over the end is shortened. Campo("ABCDE", 3, 4) gives "DE". Callers therefore
// treat a short or empty result as a short answer from the printer.
std::string Campo(const std::string& texto, size_t pos, size_t n) {
    if (pos >= texto.size()) return {};
    return texto.substr(pos, n);
}


// Builds a copy without the characters listed in tira. strchr also finds the terminator of its
// list, so a zero byte inside the text is dropped too.
std::string Remove(const std::string& texto, const char* tira) {
    std::string resto;
    for (char c : texto)
        if (!std::strchr(tira, c)) resto += c;
    return resto;
}


// Puts the comma before the last two digits, padding to three first so that a digit stands in
// front of it: "5" becomes "0,05" and "12345" becomes "123,45". Leading zeros of a wide field
// stay. The text must be digits only.
std::string ComVirgula(std::string texto) {
    if (texto.size() < 3) texto.insert(0, 3 - texto.size(), '0');
    texto.insert(texto.size() - 2, 1, ',');
    return texto;
}

// Copies just the characters and adds no terminator, so the caller's buffer needs room for
// texto.size() bytes and whatever follows them there is kept. A null destination is skipped.
void CopiaSemZero(char* destino, const std::string& texto) {
    if (!destino) return;
    std::memcpy(destino, texto.data(), texto.size());
}


// An empty text is not a number here, which matters because Campo returns one when the answer ends
// early.
bool SoDigitos(const std::string& texto) {
    return !texto.empty() && std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace epson_interno

namespace {

// The messages of a refused sale, by the maker's answer.
std::string MensagemVenda(int resposta) {
    // A code outside this list gives an empty message; the sale is reported as failed all the
    // same.
    switch (resposta) {
    case 1: return "Erro de comunicação.";
    case -2: return "Parâmetro inválido na função.";
    case -3: return "Alíquota não programada.";
    case -5: return "Erro ao abrir a porta de comunicação. ";
    case -27: return "Status da impressora diferente de 6,0,0 (ACK, ST1 e ST2). ";
    default: return "";
    }
}

using lumeta_driver::Cabe;
using lumeta_driver::MostraMensagemTemporizada;
using lumeta_driver::TextoUI2;
using lumeta_driver::TextoUI4;
using lumeta_driver::TotalItemCalculado;

// The caller's text (null reads as empty).
std::string Texto(const char* texto) { return texto ? std::string(texto) : std::string(); }

// A discount text that asks for something: any digit but zero.
bool TemValor(const std::string& texto) {
    // Separators play no part: "0,00" and an empty text ask for no discount, "0,50" does.
    return std::any_of(texto.begin(), texto.end(), [](char c) { return c >= '1' && c <= '9'; });
}

}  // namespace

// The opening's name field holds 29 characters and its terminator; the
// closing sends no message (TerminaFechamentoCupom drops the till's).
CEpson::CEpson() {
    m_larguraNomeConsumidor = 29;
    m_mensagemFechamentoImpressa = false;
}
CEpson::~CEpson() = default;

// Cuts one figure of the given width out of a longer answer. A refused call ends at once with 1,
// while an answer that is short or holds a malformed figure is read again, up to kLeiturasFigura
// times. On failure the field is left empty, so a damaged figure never reaches the caller.
int32_t CEpson::LeCampoFigura(const char* nome, size_t tamanho, size_t posicao, size_t largura, std::string* campo) {
    campo->clear();
    auto f = m_biblioteca.Entrada<FnT>(nome);
    if (!f) return 1;
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        CBufferEpson buffer(260);
        if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
        const std::string resposta = buffer.Texto();
        *campo = Campo(resposta, posicao, largura);
        // tamanho is the length of the whole answer, not of the field: an answer cut off after the
        // wanted field is still read again.
        if (resposta.size() >= tamanho && lumeta_driver::FiguraInteira(*campo, largura)) return 0;
    }
    campo->clear();
    return 1;
}

// Runs an entry that takes no arguments. A missing entry and a refusal both give 1, so the caller
// cannot tell them apart.
int32_t CEpson::ChamaSemArgumento(const char* nome) {
    auto f = m_biblioteca.Entrada<Fn0>(nome);
    if (!f) return 1;
    return f() == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::ChamaComInteiro(const char* nome, int valor) {
    auto f = m_biblioteca.Entrada<FnI>(nome);
    if (!f) return 1;
    return f(valor) == kSucessoFornecedor ? 0 : 1;
}

// Either output may be null. With both null, only the success of the query counts, which is how
// VerificaEstadoImpressora uses it. The outputs are written only after a successful call.
bool CEpson::LeEstado(std::string* impressora, std::string* fiscal) {
    auto f = m_biblioteca.Entrada<FnObterEstadoImpressoraEX>("EPSON_Obter_Estado_ImpressoraEX");
    if (!f) return false;
    // The entry fills four texts. The last two are received because the call takes them, and are
    // then dropped.
    CBufferEpson bImpressora(17), bFiscal(17), bRetorno(5), bMensagem(101);
    if (f(bImpressora.Dados(), bFiscal.Dados(), bRetorno.Dados(), bMensagem.Dados()) != kSucessoFornecedor)
        return false;
    if (impressora) *impressora = bImpressora.Texto();
    if (fiscal) *fiscal = bFiscal.Texto();
    return true;
}

int32_t CEpson::AbrePortaSerial() { return ChamaSemArgumento("EPSON_Serial_Abrir_PortaEx"); }
int32_t CEpson::FechaPortaSerial() { return ChamaSemArgumento("EPSON_Serial_Fechar_Porta"); }
int32_t CEpson::AberturaDoDia() { return ChamaSemArgumento("EPSON_RelatorioFiscal_Abrir_Jornada"); }
int32_t CEpson::FechamentoDoDia(bool horaAjustada) { return FechamentoDoDiaComum(horaAjustada); }

// The time written into the caller's buffer is also the time sent with the
// reduction (the common day close), not an empty text.
int32_t CEpson::FechamentoDoDia(char* data, char* hora) { return FechamentoDoDiaComum(data, hora); }

int32_t CEpson::Sangria(CY valor) {
    auto f = m_biblioteca.Entrada<FnTI>("EPSON_NaoFiscal_Sangria");
    if (!f) return 1;
    std::string texto = DigitosValor(valor, 2);
    // An amount too long for its field is refused before the call, since cutting digits would send
    // another amount. The decimals travel apart from the digits, as the argument 2.
    if (!Cabe(texto, 10)) return 1;
    return f(texto.data(), 2) == kSucessoFornecedor ? 0 : 1;
}

// The payment form is ignored: the entry receives only the amount and its number of decimals.
int32_t CEpson::Suprimento(CY valor, std::string /*formaPagamento*/) {
    auto f = m_biblioteca.Entrada<FnTI>("EPSON_NaoFiscal_Fundo_Troco");
    if (!f) return 1;
    std::string texto = DigitosValor(valor, 2);
    if (!Cabe(texto, 10)) return 1;
    return f(texto.data(), 2) == kSucessoFornecedor ? 0 : 1;
}

// An entry of the payment table: characters 0-1 its place, 2-16 the name,
// 17-28 today's amount (two implied decimals), the last one 'S' for a form
// that takes a linked receipt. Both payment slots read the name from the same
// columns.
int32_t CEpson::ValorFormaPagamento(std::string formaPagamento, char* valor) {
    auto f = m_biblioteca.Entrada<FnT>("EPSON_Obter_Tabela_Pagamentos");
    if (!f) return 1;
    CBufferEpson buffer(900);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    const std::string tabela = buffer.Texto();
    // Both sides are put in capitals, so case does not matter. Only the table's name is trimmed of
    // its padding; the caller's must come without blanks around it and with no more than the 15
    // characters of the column.
    const std::string procurada = ParaMaiusculas(formaPagamento);
    for (size_t entrada = 0; entrada < 19; ++entrada) {
        // Entry n starts at character n * 44, so the third one is at 88. Campo gives an empty text
        // past the end of the answer, which ends the search.
        const std::string linha = ParaMaiusculas(Campo(tabela, entrada * 44, 44));
        if (linha.empty()) break;
        if (Apara(Campo(linha, 2, 15)) != procurada) continue;
        const std::string digitos = Campo(linha, 17, 12);
        // A damaged amount on the matching entry fails the whole call; the search does not go on
        // to other entries.
        if (!lumeta_driver::FiguraInteira(digitos, 12)) return 1;
        // The twelve digits keep their leading zeros: "000000012345" reaches the caller as
        // "0000000123,45".
        CopiaParaCaller(valor, ComVirgula(digitos));
        return 0;
    }
    return 1;
}

int32_t CEpson::VerificaDescricaoFormasPagamento(std::vector<_REG_JQIMP_MEIO_PAGAMENTO>& formas) {
    formas.clear();
    auto f = m_biblioteca.Entrada<FnT>("EPSON_Obter_Tabela_Pagamentos");
    if (!f) return 1;
    // Room for twenty entries of 44 characters and the terminator.
    CBufferEpson buffer(881);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    const std::string tabela = buffer.Texto();
    uint8_t contador = 0;
    for (size_t pos = 0; pos < tabela.size(); pos += 44) {
        // Counted before the unnamed entries are skipped, so cIndice stays the place in the table,
        // starting at 1. With only the first and third entries named, the list holds 1 and 3.
        ++contador;
        const std::string entrada = Campo(tabela, pos, 44);
        const std::string descricao = Apara(Campo(entrada, 2, 15));
        if (descricao.empty()) continue;
        _REG_JQIMP_MEIO_PAGAMENTO forma{};
        forma.cIndice = contador;
        // The mark for a linked receipt is the entry's last character. The entry cannot be empty
        // here, as it has just yielded a description.
        forma.cVinculado = MaiusculaCP1252(static_cast<unsigned char>(entrada.back())) == 'S' ? 1 : 0;
        // The description comes from a 15-character column, well under the limit of 30, and the
        // record was zeroed beforehand.
        std::memcpy(forma.cDescricao, descricao.data(), std::min<size_t>(descricao.size(), 30));
        formas.push_back(forma);
    }
    return 0;
}

int32_t CEpson::NumeroCupom(char* numero) {
    std::string coo;
    // The counters' answer is 18 characters, three fields of six. This takes the first;
    // ContadorCupomFiscal takes the second and NumeroSubstituicoesProprietario the third.
    if (LeCampoFigura("EPSON_Obter_Contadores", 18, 0, 6, &coo) != 0) return 1;
    CopiaParaCaller(numero, coo);
    return 0;
}

// The argument has no name and is not used: the caller's buffer keeps what it held. The other
// methods that only return SucessoStub leave their arguments alone in the same way.
int32_t CEpson::ContadorComprovantesCredito(char*) { return SucessoStub(); }
int32_t CEpson::NumeroOperacoesNaoFiscais(char*) { return SucessoStub(); }
// The coupon counter the store keeps with each coupon (and the movements
// file's R04 carries): characters 6 to 11 of the counters' answer.
int32_t CEpson::ContadorCupomFiscal(char* contador) {
    std::string ccf;
    if (LeCampoFigura("EPSON_Obter_Contadores", 18, 6, 6, &ccf) != 0) return 1;
    CopiaParaCaller(contador, ccf);
    return 0;
}
int32_t CEpson::ContadorRelatoriosGerenciais(char*) { return SucessoStub(); }

// The counters and numbers are read into the driver's own buffer and only the
// field reaches the caller's, which is sized for the field, not the answer.
int32_t CEpson::NumeroSubstituicoesProprietario(char* contador) {
    std::string substituicoes;
    if (LeCampoFigura("EPSON_Obter_Contadores", 18, 12, 6, &substituicoes) != 0) return 1;
    CopiaParaCaller(contador, substituicoes);
    return 0;
}

int32_t CEpson::NumeroCaixa(char* numero) {
    std::string caixa;
    // One answer of seven characters serves both numbers: three for the till, then four for the
    // store, read by NumeroLoja. From "0010002" come "001" and "0002".
    if (LeCampoFigura("EPSON_Obter_Numero_ECF_Loja", 7, 0, 3, &caixa) != 0) return 1;
    CopiaParaCaller(numero, caixa);
    return 0;
}

int32_t CEpson::NumeroLoja(char* numero) {
    std::string loja;
    if (LeCampoFigura("EPSON_Obter_Numero_ECF_Loja", 7, 3, 4, &loja) != 0) return 1;
    CopiaParaCaller(numero, loja);
    return 0;
}

// A false in the output means no open coupon only when the result is 0: it is also what a failed
// state query leaves. The coupon state is the last four characters of the 16-character fiscal
// state, and only "0001" counts as open.
int32_t CEpson::TemCupomAberto(bool* aberto) {
    if (!aberto) return 1;
    *aberto = false;
    std::string fiscal;
    if (!LeEstado(nullptr, &fiscal)) return 1;
    *aberto = Campo(fiscal, 12, 4) == "0001";
    return 0;
}

int32_t CEpson::AbreCupom(std::string cpfCnpj, std::string nome, std::string endereco) {
    auto f = m_biblioteca.Entrada<FnAbrirCupom>("EPSON_Fiscal_Abrir_Cupom");
    if (!f) return 1;
    std::string documento = Apara(cpfCnpj).substr(0, 19);
    std::string nomeCortado = NomeConsumidorImpresso(nome);
    // Trimmed before it is split, so that blanks at the start do not use up columns of the first
    // line.
    const std::string enderecoInteiro = Apara(endereco);
    std::string linha1 = enderecoInteiro.substr(0, 39);
    // The address goes on two lines of 39 and 38 characters and the rest is dropped: 50 characters
    // become 39 and 11. With 39 or fewer, Campo leaves the second line empty.
    std::string linha2 = Campo(enderecoInteiro, 39, 38);
    return f(documento.data(), nomeCortado.data(), linha1.data(), linha2.data(), 2) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::UsaUnidadeMedida(char*) { return SucessoStub(); }

// Sells from separate texts and also changes them: the cleaned texts are written back into the
// caller's buffers. The order is to check widths, clean and write back, sell, then apply the
// discount. A sale refused by the printer therefore leaves the cleaned texts behind, while one
// refused for width leaves the buffers untouched.
int32_t CEpson::VendeItem(char* codigo, char* descricao, char* aliquota, bool quantidadeFracionada, char* quantidade,
                          short casasPreco, char* precoUnitario, bool descontoValor, char* desconto) {
    auto vende = m_biblioteca.Entrada<FnVenderItem>("EPSON_Fiscal_Vender_Item");
    if (!vende) return 1;

    // Number texts that do not fit their field are refused before anything
    // is written back: cut, they would be other numbers.
    const size_t larguraQuantidade = quantidadeFracionada ? 7 : 4;
    // A discount in money gets a wider field than one in percent. The widths are checked on the
    // texts as the caller wrote them, commas included.
    const size_t larguraDesconto = descontoValor ? 8 : 5;
    if (!Cabe(Texto(precoUnitario), 8) || !Cabe(Texto(quantidade), larguraQuantidade) ||
        !Cabe(Texto(desconto), larguraDesconto))
        return 1;

    // The code loses its punctuation: "7.891-2" is sent as "78912".
    std::string cod = Remove(Corta(codigo, 14), ",.-");
    EscreveDeVolta(codigo, cod);
    std::string desc = Corta(descricao, 233);
    EscreveDeVolta(descricao, desc);
    std::string aliq = Remove(Corta(aliquota, 5), ",");
    // The two-letter codes are reduced to the one letter sent to the printer, II and SI sharing
    // the same one. Any other text goes on as it is after the comma is removed.
    if (aliq == "NN") aliq = "N";
    else if (aliq == "II" || aliq == "SI") aliq = "I";
    else if (aliq == "FI") aliq = "F";
    EscreveDeVolta(aliquota, aliq);
    // The comma can go because the number of decimals is sent beside the digits: "1,50" becomes
    // "150" with 2 decimals. The caller's text must really have that many decimals, or the digits
    // mean another price.
    std::string preco = Remove(Texto(precoUnitario), ",");
    EscreveDeVolta(precoUnitario, preco);
    std::string qtd = Remove(Texto(quantidade), ",");
    EscreveDeVolta(quantidade, qtd);
    std::string dsc = Remove(Texto(desconto), ",");
    EscreveDeVolta(desconto, dsc);

    // The texts go with the decimals the caller wrote them with: a whole
    // quantity has none, a price two or three.
    const int casasQuantidade = quantidadeFracionada ? 3 : 0;
    // A value other than 3 is sent as 2.
    const int casasPrecoEnviadas = casasPreco == 3 ? 3 : 2;
    // This form of the sale has no unit among its arguments, so the field goes empty.
    std::string unidade;
    const int resposta = vende(cod.data(), desc.data(), qtd.data(), casasQuantidade, unidade.data(), preco.data(),
                               casasPrecoEnviadas, aliq.data(), 1);
    if (resposta != kSucessoFornecedor) {
        MostraMensagemTemporizada(MensagemVenda(resposta), 3000);
        return 1;
    }
    // Without a discount there is nothing to ask of the printer.
    if (!TemValor(dsc)) return 0;
    auto descontoItem = m_biblioteca.Entrada<FnDescontoAcrescimo>("EPSON_Fiscal_Desconto_Acrescimo_Item");
    // A missing entry and a refusal take the same path to the cancellation below. The third
    // argument 1 marks a discount, where IniciaFechamentoCupom sends 0 for a surcharge; the last
    // one is 0 for money and 1 for a percentage.
    if (descontoItem && descontoItem(dsc.data(), 2, 1, descontoValor ? 0 : 1) == kSucessoFornecedor) return 0;
    // The printer sold the item but refused its discount: the item is taken
    // off again, so that the failure the caller sees leaves no charge on the
    // coupon at the full price.
    ChamaSemArgumento("EPSON_Fiscal_Cancelar_Ultimo_Item");
    return 1;
}

// Sells from a record and fills in what the printer charged. The total is the difference between
// the coupon's subtotals before and after, so the steps must keep their order: first subtotal,
// sale, discount, second subtotal. Whatever can be checked beforehand is checked before the sale,
// while a refusal still leaves nothing on the coupon.
int32_t CEpson::VendeItem(_REG_JQIMP_ITEM_CUPOM& item) {
    // Cleared first, so that the early returns leave no total from an earlier sale in the record.
    item.vTotalItem.int64 = 0;
    auto vende = m_biblioteca.Entrada<FnVenderItem>("EPSON_Fiscal_Vender_Item");
    if (!vende) return 1;

    const int casasQtd = item.cQtdFracionada ? 3 : 0;
    const int casasPreco = item.cPreco3Decimais ? 3 : 2;
    CZTCurrencyEx quantidade(item.vQuantidade);
    quantidade.SetArredonda(false);
    quantidade.SetCasasDecimais(static_cast<int16_t>(casasQtd));
    CZTCurrencyEx preco(item.vPrecoUnitario);
    preco.SetArredonda(false);
    preco.SetCasasDecimais(static_cast<int16_t>(casasPreco));
    CZTCurrencyEx descontoCy(item.vDesconto);
    descontoCy.SetArredonda(false);
    descontoCy.SetCasasDecimais(2);
    // The record takes the figures as they are sent, with the decimals the printer gets. The texts
    // and the gross total below both start from these values and so agree with each other. A
    // refusal further on leaves the record with the adjusted figures.
    item.vQuantidade = quantidade.GetCY();
    item.vPrecoUnitario = preco.GetCY();
    item.vDesconto = descontoCy.GetCY();

    std::string qtd = DigitosValor(item.vQuantidade, casasQtd);
    std::string prc = DigitosValor(item.vPrecoUnitario, casasPreco);
    std::string dsc = DigitosValor(item.vDesconto, 2);
    if (!Cabe(qtd, 6) || !Cabe(prc, 7) || !Cabe(dsc, 10)) return 1;
    // strnlen stops at the end of the array, so a field filled to its last byte without a
    // terminator is read no further. The cut to n characters comes after that.
    const auto campo = [](const char* texto, size_t tamanho, size_t n) {
        return std::string(texto, strnlen(texto, tamanho)).substr(0, n);
    };
    std::string codigo = campo(item.cCodigo, sizeof item.cCodigo, 13);
    std::string descricao = campo(item.cDescricao, sizeof item.cDescricao, 232);
    std::string unidade = campo(item.cUnidade, sizeof item.cUnidade, 2);
    std::string aliquota = campo(item.cAliquota, sizeof item.cAliquota, 4);

    bool trunca = false;
    // Not knowing the printer's mode does not stop the sale: it counts as no truncation. The mode
    // affects only the calculated gross total, used for the discount limit and when the second
    // subtotal fails.
    if (VerificaTruncamento(trunca) != 0) trunca = false;
    const int64_t bruto = TotalItemCalculado(item.vPrecoUnitario.int64, item.vQuantidade.int64, trunca);
    // The discount goes to the printer after the item: one the item cannot
    // take is refused before anything prints, as the other brands refuse it.
    if (item.vDesconto.int64 > 0 && item.vDesconto.int64 >= bruto) return 1;
    // Looked up before the sale so that a discounted item is refused while nothing is printed. An
    // item without a discount can be sold even when this entry is missing.
    auto descontoItem = m_biblioteca.Entrada<FnDescontoAcrescimo>("EPSON_Fiscal_Desconto_Acrescimo_Item");
    if (item.vDesconto.int64 > 0 && !descontoItem) return 1;

    CY antes{};
    // Without the first subtotal there is nothing to subtract from the second, so the sale stops
    // here with the coupon unchanged.
    if (SubTotal(antes) != 0) return 1;
    if (vende(codigo.data(), descricao.data(), qtd.data(), casasQtd, unidade.data(), prc.data(), casasPreco,
              aliquota.data(), 2) != kSucessoFornecedor)
        return 1;
    // The amount is tested first: descontoItem can be null only when there is no discount, and
    // then it is not called.
    if (item.vDesconto.int64 > 0 && descontoItem(dsc.data(), 2, 1, 0) != kSucessoFornecedor) {
        // The printer sold the item but refused its discount: the item is
        // taken off again and the sale reported failed, so the coupon charges
        // nothing at the full price and the caller keeps no discount.
        ChamaSemArgumento("EPSON_Fiscal_Cancelar_Ultimo_Item");
        return 1;
    }
    CY depois{};
    if (SubTotal(depois) == 0) {
        // Both readings are currency values in ten-thousandths. A coupon going from 10,00 to 14,50
        // gives 145000 - 100000 = 45000, an item total of 4,50 with the discount already taken
        // off.
        item.vTotalItem.int64 = depois.int64 - antes.int64;
    } else {
        // The item is on the coupon although the subtotal could not be read
        // again: its total is worked out as the printer charges it.
        item.vTotalItem.int64 = bruto - item.vDesconto.int64;
    }
    return 0;
}

// Item stays 0 unless a whole three-digit number is read. A malformed answer is read again, a
// refused call is not.
int32_t CEpson::UltimoItemVendido(WORD& item) {
    item = 0;
    auto f = m_biblioteca.Entrada<FnT>("EPSON_Obter_Numero_Ultimo_Item");
    if (!f) return 1;
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        CBufferEpson buffer(4);
        if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
        if (!lumeta_driver::FiguraInteira(buffer.Texto(), 3)) continue;
        item = TextoUI2(buffer.Texto());
        return 0;
    }
    return 1;
}

int32_t CEpson::CancelaItem(WORD item) {
    // Zero stands for the last item sold, which has an entry of its own and needs no number.
    if (item == 0) return ChamaSemArgumento("EPSON_Fiscal_Cancelar_Ultimo_Item");
    auto f = m_biblioteca.Entrada<FnT>("EPSON_Fiscal_Cancelar_Item");
    if (!f) return 1;
    if (item > 999) return 1;   // three digits: a larger number would name another item
    std::string numero = ComZeros(item, 3);
    return f(numero.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::CancelaCupom() { return ChamaSemArgumento("EPSON_Fiscal_Cancelar_Cupom"); }

int32_t CEpson::SubTotal(CY& subtotal) {
    subtotal = CY{};
    auto f = m_biblioteca.Entrada<FnT>("EPSON_Fiscal_Obter_SubTotal");
    if (!f) return 1;
    // Twelve digits or no subtotal: an answer read as 0,00 would make the
    // item's total the whole coupon.
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        CBufferEpson buffer(13);
        if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
        // The last two of the twelve digits are decimals: "000000001450" is 14,50. A text that is
        // not a whole amount gives no value and leads to another reading, and subtotal stays zero
        // if none succeeds.
        if (const auto valor = lumeta_driver::QuantiaInteira(buffer.Texto(), 12, 2)) {
            subtotal = *valor;
            return 0;
        }
    }
    return 1;
}

int32_t CEpson::UsaComprovanteDebitoCredito(char* texto) {
    auto f = m_biblioteca.Entrada<FnT>("EPSON_NaoFiscal_Imprimir_LinhaEX");
    if (!f) return 1;
    // The line is copied into the driver's own string; a null text is sent as an empty line.
    std::string linha = Texto(texto);
    return f(linha.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::AbreComprovanteNaoFiscalVinculado(char* formaPagamento, char* valor, char* /*coo*/) {
    auto f = m_biblioteca.Entrada<FnAbrirCCD>("EPSON_NaoFiscal_Abrir_CCD");
    if (!f) return 1;
    // The form's name and the amount both lose their commas, and the cleaned texts replace the
    // caller's. An amount of "50,00" is sent as "5000" with 2 decimals.
    std::string forma = Remove(Corta(formaPagamento, 14), ",");
    EscreveDeVolta(formaPagamento, forma);
    std::string quantia = Remove(Texto(valor), ",");
    EscreveDeVolta(valor, quantia);
    std::string parcelas = "1";
    return f(forma.data(), quantia.data(), 2, parcelas.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::FechaComprovanteNaoFiscalVinculado() { return ChamaComInteiro("EPSON_NaoFiscal_Fechar_CCD", 1); }

int32_t CEpson::FechaCupomResumido(char*, char*) {
    auto f = m_biblioteca.Entrada<FnT>("EPSON_Fiscal_Fechar_CupomEx");
    if (!f) return 1;
    // Only receives what the entry returns; the text is dropped and neither argument of the method
    // is written.
    CBufferEpson buffer(13);
    return f(buffer.Dados()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::IniciaFechamentoCupom(bool acrescimo, bool valor, CY quantia) {
    // Nothing to add or take off counts as success without a call to the printer.
    if (quantia.int64 == 0) return 0;
    auto f = m_biblioteca.Entrada<FnDescontoAcrescimo>("EPSON_Fiscal_Desconto_Acrescimo_Subtotal");
    if (!f) return 1;
    // A percentage goes in hundredths as a 16-bit number: beyond that it
    // would wrap round to another percentage.
    if (!valor && (quantia.int64 < 0 || quantia.int64 / 100 > 0xFFFF)) return 1;
    // The two kinds are written differently but both go with 2 decimals. A percentage of 5 is
    // 50000 as currency and 500 in hundredths, sent as "500", which reads as 5,00. The highest one
    // let through is 655,35.
    std::string texto = valor ? DigitosValor(quantia, 2)
                              : ComZeros(CZTCurrencyEx(quantia).GetCentesimosUI2(), 0);
    if (!Cabe(texto, 10)) return 1;
    return f(texto.data(), 2, acrescimo ? 0 : 1, valor ? 0 : 1) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::EfetuaFormaPagamentoDescricaoForma(char* formaPagamento, char* valor, char* descricao) {
    auto f = m_biblioteca.Entrada<FnPagamento>("EPSON_Fiscal_Pagamento");
    if (!f) return 1;
    // Checked before anything is written back, so a refused amount leaves the caller's texts as
    // they were.
    if (!Cabe(Texto(valor), 13)) return 1;
    std::string forma = Texto(formaPagamento);
    // Thousands points go as well as the comma: "1.234,50" becomes "123450". The entry is told
    // there are 2 decimals, so the caller's text must carry both.
    std::string quantia = Remove(Texto(valor), ",.");
    EscreveDeVolta(valor, quantia);
    std::string desc = Corta(descricao, 40);
    EscreveDeVolta(descricao, desc);
    std::string vazio;
    return f(forma.data(), quantia.data(), 2, desc.data(), vazio.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::TerminaFechamentoCupom(char*) {
    auto f = m_biblioteca.Entrada<FnFecharCupom>("EPSON_Fiscal_Fechar_Cupom");
    if (!f) return 1;
    return f(1, 0) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::ImprimeCheque(bool, char*, char*, char*, char*, char*, char*) { return SucessoStub(); }
int32_t CEpson::CancelaImpressaoCheque() { return SucessoStub(); }
int32_t CEpson::VerificaStatusCheque(int) { return SucessoStub(); }

// Reads the printer's clock just to see whether it answers; the time itself is neither checked nor
// kept.
int32_t CEpson::VerificaImpressoraLigada() {
    auto f = m_biblioteca.Entrada<FnT>("EPSON_Obter_Hora_Relogio");
    if (!f) return 1;
    CBufferEpson buffer(20);
    return f(buffer.Dados()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::RetornoImpressora(std::string*) { return SucessoStub(); }

// The three outputs are not filled: the result only says whether the state query succeeded.
int32_t CEpson::VerificaEstadoImpressora(int*, int*, int*) { return LeEstado(nullptr, nullptr) ? 0 : 1; }

int32_t CEpson::PegaNumeroSerie(char* numeroSerie) {
    auto f = m_biblioteca.Entrada<FnT>("EPSON_Obter_Dados_Impressora");
    if (!f) return 1;
    CBufferEpson buffer(120);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    // The serial number is the first 20 characters of the printer's data, the same answer from
    // which VersaoFirmware takes characters 100 to 107. A shorter answer gives a shorter text.
    CopiaParaCaller(numeroSerie, Campo(buffer.Texto(), 0, 20));
    return 0;
}

// A fixed text, given without asking the printer; a null pointer is accepted.
int32_t CEpson::VerificaTipoImpressoraStr(std::string* tipo) {
    if (tipo) *tipo = "Impressora fiscal, gaveta, autenticaçao";
    return 0;
}

int32_t CEpson::NomeAplicativo(char* nome) {
    auto f = m_biblioteca.Entrada<FnTT>("EPSON_Fiscal_Mensagem_Aplicacao");
    if (!f) return 1;
    // The entry takes two lines of text; the caller's goes in the first and the second is empty.
    std::string texto = Texto(nome), vazio;
    return f(texto.data(), vazio.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::VersaoFirmware(char* versao) {
    auto f = m_biblioteca.Entrada<FnT>("EPSON_Obter_Dados_Impressora");
    if (!f) return 1;
    CBufferEpson buffer(120);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    CopiaParaCaller(versao, Campo(buffer.Texto(), 100, 8));
    return 0;
}

int32_t CEpson::PegaCNPJ(char*) { return SucessoStub(); }
int32_t CEpson::AcionaGaveta() { return ChamaSemArgumento("EPSON_Impressora_Abrir_Gaveta"); }

int32_t CEpson::VerificaEstadoGaveta(bool& aberta) {
    aberta = false;
    std::string impressora;
    if (!LeEstado(&impressora, nullptr)) return 1;
    // Character 3 of the printer's state tells the drawer, character 14 the paper in EstaSemPapel.
    // As there, a false result has meaning only together with a return of 0.
    aberta = Campo(impressora, 3, 1) == "1";
    return 0;
}

// Reads an answer of exactly 14 characters, eight of date and six of time, and repeats the reading
// when either part is not valid. zerosValem lets a date of zeros through: DataMovimento accepts
// one, the clock readings do not. The text is written only on success.
int32_t CEpson::LeDataHora(const char* nome, bool zerosValem, std::string* texto) {
    auto f = m_biblioteca.Entrada<FnT>(nome);
    if (!f) return 1;
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        CBufferEpson buffer(15);
        if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
        const std::string resposta = buffer.Texto();
        if (resposta.size() != 14 || !lumeta_driver::DataInteira(resposta.substr(0, 8), 8, zerosValem, nullptr) ||
            !lumeta_driver::HoraInteira(resposta.substr(8, 6), nullptr))
            continue;
        *texto = resposta;
        return 0;
    }
    return 1;
}

int32_t CEpson::DataHoraImpressora(WORD& data, DWORD& hora) {
    data = 0;
    hora = 0;
    std::string texto;
    if (LeDataHora("EPSON_Obter_Hora_Relogio", false, &texto) != 0) return 1;
    data = DataImpressoraParaDMA(Campo(texto, 0, 8));
    // The six digits are taken as one number, not turned into seconds: 14:30:05 gives 143005.
    hora = TextoUI4(Campo(texto, 8, 6));
    return 0;
}

int32_t CEpson::DataHoraImpressora(char* data, char* hora) {
    std::string texto;
    if (LeDataHora("EPSON_Obter_Hora_Relogio", false, &texto) != 0) return 1;
    // Neither text is given a terminator, so the caller must know the widths. When the reading
    // fails both buffers keep their contents, unlike the numeric form of this method, which clears
    // its outputs first.
    CopiaSemZero(data, DataImpressoraDDMMAA(Campo(texto, 0, 8)));
    CopiaSemZero(hora, Campo(texto, 8, 6));
    return 0;
}

int32_t CEpson::DataMovimento(WORD& data) {
    data = 0;
    std::string texto;
    if (LeDataHora("EPSON_Obter_Data_Hora_Jornada", true, &texto) != 0) return 1;
    data = DataImpressoraParaDMA(Campo(texto, 0, 8));
    return 0;
}

// An entry of the rate table: the kind ('T' ICMS, 'S' ISS), the place in two
// digits, the rate in hundredths in four, then the day's amount.
int32_t CEpson::RetornoAliquotas(std::vector<_REG_JQIMP_ALIQUOTA>& aliquotas) {
    aliquotas.clear();
    auto f = m_biblioteca.Entrada<FnT>("EPSON_Obter_Tabela_Aliquotas");
    if (!f) return 1;
    // Room for 24 entries of 23 characters and the terminator.
    CBufferEpson buffer(553);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    const std::string tabela = buffer.Texto();
    for (size_t pos = 0; pos < tabela.size(); pos += 23) {
        const std::string entrada = Apara(Campo(tabela, pos, 23));
        if (entrada.empty()) continue;
        const char tipo = static_cast<char>(MaiusculaCP1252(static_cast<unsigned char>(entrada[0])));
        if (tipo != 'T' && tipo != 'S') continue;
        const std::string indice = Campo(entrada, 1, 2), taxa = Campo(entrada, 3, 4);
        // A damaged entry is passed over and the rest of the table still counts. The length test
        // catches a rate cut short at the end of the answer: three digits would be another rate.
        if (!SoDigitos(indice) || !SoDigitos(taxa) || taxa.size() != 4) continue;
        const uint16_t valor = TextoUI2(taxa);
        // A place with a zero rate is not listed. An entry starting "T011800" gives ICMS, place 1
        // and 1800, that is 18,00 per cent.
        if (valor == 0) continue;
        _REG_JQIMP_ALIQUOTA a{};
        a.iAliquota = valor;
        a.cIndice = static_cast<uint8_t>(TextoUI2(indice));
        a.cEhICMS = tipo == 'T' ? 1 : 0;
        aliquotas.push_back(a);
    }
    return 0;
}

int32_t CEpson::ProgramaAliquota(WORD aliquota, bool iss) {
    // The rate is in hundredths and must fit four digits, so 18 per cent comes as 1800. Zero is
    // refused too, in line with RetornoAliquotas, which does not list such rates.
    if (aliquota < 1 || aliquota > 9999) return 1;
    auto f = m_biblioteca.Entrada<FnTI>("EPSON_Config_Aliquota");
    if (!f) return 1;
    std::string texto = FormataNumero(aliquota, 4);
    return f(texto.data(), iss ? 1 : 0) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::AliquotaEstaCadastrada(_REG_JQIMP_ALIQUOTA aliquota, bool& cadastrada) {
    return AliquotaEstaCadastradaComum(aliquota, cadastrada);
}

int32_t CEpson::ProgramaFormaPagto(std::string descricao, bool vinculado) {
    if (descricao.empty()) return 1;
    auto f = m_biblioteca.Entrada<FnConfigFormaPagamentoEx>("EPSON_Config_Forma_PagamentoEx");
    if (!f) return 1;
    // Cut to the 15 characters of the name column in the payment table. ValorFormaPagamento will
    // later find the form only by this shortened name.
    std::string texto = descricao.substr(0, 15);
    return f(vinculado ? 1 : 0, texto.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::VerificaImpHorVerao(bool* horarioVerao) {
    auto f = m_biblioteca.Entrada<FnPI>("EPSON_Obter_Estado_Horario_Verao");
    if (!f) return 1;
    int estado = 0;
    if (f(&estado) != kSucessoFornecedor) return 1;
    // Only a state of 1 counts as summer time. The pointer may be null, and it is not written when
    // the query fails.
    if (horarioVerao) *horarioVerao = estado == 1;
    return 0;
}

int32_t CEpson::ProgramaHorarioVerao() { return ChamaSemArgumento("EPSON_Config_Horario_Verao"); }

int32_t CEpson::VerificaTruncamento(bool& trunca) {
    trunca = false;
    auto f = m_biblioteca.Entrada<FnTT>("EPSON_Obter_Arredonda_Trunca_Fabricacao");
    if (!f) return 1;
    CBufferEpson arredonda(2), fabricacao(2);
    if (f(arredonda.Dados(), fabricacao.Dados()) != kSucessoFornecedor) return 1;
    // The first answer says whether the printer rounds, so 'N' means that it truncates. The second
    // is received for the call's sake and not used. On failure trunca stays false.
    trunca = MaiusculaCP1252(static_cast<unsigned char>(arredonda.Dados()[0])) == 'N';
    return 0;
}

// The answer goes through the driver's own buffer: the caller's is sized for
// the value only.
int32_t CEpson::GrandeTotal(char* valor) {
    auto f = m_biblioteca.Entrada<FnT>("EPSON_Obter_GT");
    if (!f) return 1;
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        CBufferEpson buffer(20);
        if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
        // Only a whole figure of 18 digits is handed over, as digits without a comma; anything
        // else is read again.
        if (!lumeta_driver::FiguraInteira(buffer.Texto(), 18)) continue;
        CopiaParaCaller(valor, buffer.Texto());
        return 0;
    }
    return 1;
}

int32_t CEpson::VendaBruta(char* valor) {
    auto f = m_biblioteca.Entrada<FnTT>("EPSON_Obter_Venda_Bruta");
    if (!f) return 1;
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        // The entry gives two figures; only the first is checked and returned.
        CBufferEpson dia(20), ultima(20);
        if (f(dia.Dados(), ultima.Dados()) != kSucessoFornecedor) return 1;
        if (!lumeta_driver::FiguraInteira(dia.Texto(), 18)) continue;
        CopiaParaCaller(valor, dia.Texto());
        return 0;
    }
    return 1;
}

int32_t CEpson::RetornaTotalizadoresNaoFiscais(std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL>& totalizadores) {
    totalizadores.clear();
    auto f = m_biblioteca.Entrada<FnT>("EPSON_Obter_Tabela_NaoFiscais");
    if (!f) return 1;
    // Room for twenty entries of 34 characters and the terminator.
    CBufferEpson buffer(681);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    const std::string tabela = buffer.Texto();
    for (size_t pos = 0; pos < tabela.size(); pos += 34) {
        const std::string entrada = Campo(tabela, pos, 34);
        const std::string descricao = Apara(Campo(entrada, 2, 15));
        if (descricao.empty()) continue;
        _REG_JQIMP_TOTALIZADOR_NAO_FISCAL t{};
        // Characters 17 to 29 hold the amount, its last two digits being decimals: "0000000001250"
        // is 12,50.
        t.vValor = TextoParaMoeda(Apara(Campo(entrada, 17, 13)), 2);
        std::memcpy(t.cDescricao, descricao.data(), std::min<size_t>(descricao.size(), 15));
        // The place comes from the entry's own first two digits, not from a count as in the
        // payment table, so skipped entries do not shift it.
        t.cIndice = static_cast<uint8_t>(TextoUI2(Campo(entrada, 0, 2)));
        totalizadores.push_back(t);
    }
    return 0;
}

int32_t CEpson::AcionaGuilhotina(bool) { return SucessoStub(); }

int32_t CEpson::EstaSemPapel(bool& semPapel) {
    semPapel = false;
    std::string impressora;
    if (!LeEstado(&impressora, nullptr)) return 1;
    semPapel = Campo(impressora, 14, 1) == "1";
    return 0;
}

int32_t CEpson::TravarTeclado(bool trava) { return TravarTecladoComum(trava); }
