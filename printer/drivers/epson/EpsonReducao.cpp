// The Epson driver's fiscal day end: the Z reduction, the last reduction's data
// read field by field, the X readings, the configuration report and the daily
// summary written from the last reduction.
#include "printer/drivers/epson/Epson.h"

#include <cstring>
#include <fstream>

#include "foundation/dates/DMA.h"
#include "foundation/files/ArquivoTexto.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "printer/drivers/epson/EpsonComum.h"

using namespace epson_interno;

namespace {

// The last reduction's answer: 31 fields of fixed width, without separators.
constexpr size_t kLarguras[31] = {8,  6,  6,  6,  6,  6,  6,  6,  6,   6,  6,   6,   6, 6, 18, 17,
                                  17, 17, 17, 17, 17, 17, 17, 17, 120, 6,  408, 26, 340, 2, 8};
// One more than the 1167 characters the widths add up to: 8 + 13 x 6 + 18 + 9 x 17 + 120 + 6 + 408
// + 26 + 340 + 2 + 8. The offsets written as numbers further down (257, 383, 1159) are partial
// sums of the same table, so a changed width has to be carried into them too.
constexpr size_t kTamanhoRespostaRZ = 1168;

// The last reduction's answer whole: every field there, the dates, counters
// and amounts (fields 0 to 23), the rates' amounts (26) and the movement date
// (30) all digits. A success with an answer empty, cut or garbled gives no
// reduction: its figures would read as zeros.
bool RespostaReducaoInteira(const std::string& resposta) {
    size_t pos = 0;
    for (size_t i = 0; i < 31; ++i) {
        // The length is tested before the cut, so a short answer is turned down at the first field
        // it does not fill. Characters after the 1167th are not looked at.
        if (pos + kLarguras[i] > resposta.size()) return false;
        // Field 24 holds codes with letters and blanks, and 25, 27, 28 and 29 pass whatever they
        // hold; MontaMapaResumo tests 29 for digits itself before counting with it.
        const bool numerico = i <= 23 || i == 26 || i == 30;
        if (numerico && !lumeta_driver::FiguraInteira(resposta.substr(pos, kLarguras[i]), kLarguras[i])) return false;
        pos += kLarguras[i];
    }
    // The reduction's date and time and its movement date name a real
    // moment (zeros: no reduction made yet).
    return lumeta_driver::DataInteira(resposta.substr(0, 8), 8, true, nullptr) &&
           lumeta_driver::HoraInteira(resposta.substr(8, 6), nullptr) &&
           lumeta_driver::DataInteira(resposta.substr(1159, 8), 8, true, nullptr);
}

// The fields as far as the answer reaches; the rest stay empty.
std::vector<std::string> CortaCampos(const std::string& resposta) {
    // The vector has 31 entries however short the answer is, so callers may index up to c[30]
    // without a test.
    std::vector<std::string> campos(31);
    size_t pos = 0;
    for (size_t i = 0; i < 31 && pos < resposta.size(); ++i) {
        campos[i] = resposta.substr(pos, kLarguras[i]);
        // A field cut by the end of the text keeps what it got and brings pos to the end, which
        // stops the loop. With 110 characters, fields 0 to 14 take 104 and field 15 gets the last
        // six.
        pos += campos[i].size();
    }
    return campos;
}

using lumeta_driver::TextoUI2;
using lumeta_driver::TextoUI4;

// CY counts whole ten-thousandths, so adding the raw integers is exact and needs no rounding.
CY Soma(CY a, CY b) { return CY{.int64 = a.int64 + b.int64}; }

// The step through unsigned char matters for accented letters, whose codes are negative where char
// is signed.
char Maiuscula(char c) { return static_cast<char>(MaiusculaCP1252(static_cast<unsigned char>(c))); }

// A digit text with "," before its last two characters, read as money.
CY MoedaComVirgula(const std::string& texto) {
    std::string t = texto;
    // "0000150" becomes "00001,50". A text of fewer than two characters has no place for the comma
    // and goes on as it is.
    if (t.size() >= 2) t.insert(t.size() - 2, 1, ',');
    return ConverteTextoParaCY(t);
}

// A label padded with blanks to 28, ":" at column 23.
std::string Rotulo(std::string texto) {
    // Padding comes first because insert throws when position 23 lies beyond the end. "1800"
    // becomes the digits, 19 blanks, ":" and 5 blanks, so the value follows after 29 characters.
    // Positions count bytes: the colons line up only while an accented letter takes one byte.
    if (texto.size() < 28) texto.append(28 - texto.size(), ' ');
    texto.insert(23, 1, ':');
    return texto;
}

// The amount of a substitution, exemption or non-incidence line.
std::string ValorSemZeros(const std::string& digitos) {
    size_t inicio = digitos.find_first_not_of('0');
    // Empty and all-zero texts both give npos and become "0", printed as "0,00".
    // "00000000000012345" loses its zeros and comes out as "123,45".
    std::string t = inicio == std::string::npos ? std::string("0") : digitos.substr(inicio);
    if (t.empty()) t = "0";
    return ComVirgula(t);
}

// A configuration report line: the value ends at column 56.
std::string Alarga(const std::string& linha, size_t posicao) {
    // A line that already has 56 characters goes out unpadded, and a position past its end is
    // turned away because insert would throw. The blanks go in where the label ends, which pushes
    // the value to the right edge.
    if (linha.size() >= 56 || posicao > linha.size()) return linha;
    std::string t = linha;
    t.insert(posicao, 56 - linha.size(), ' ');
    return t;
}

}  // namespace

// Takes the answer as it comes: a short one leaves zeros in the fields it does not reach.
// DadosUltimaReducaoZ therefore passes it only a text that LeUltimaReducao has accepted.
void CEpson::LeDadosReducao(const std::string& resposta, _REG_JQIMP_DADOS_REDUCAO_Z& dados) {
    std::memset(&dados, 0, sizeof dados);
    const std::vector<std::string> c = CortaCampos(resposta);
    dados.iDataReducao = DataImpressoraParaDMA(c[0]);
    // The numbering of the record's counters does not follow the answer: field 3, the COO, goes to
    // lContador1, and field 4, the reduction counter, to iContador2.
    dados.lContador1 = TextoUI4(c[3]);
    dados.iContador2 = TextoUI2(c[4]);
    dados.iContador1 = TextoUI2(c[5]);
    dados.lContador2 = TextoUI4(c[6]);
    dados.iContador5 = TextoUI2(c[7]);
    dados.iContador3 = TextoUI2(c[8]);
    dados.lContador4 = TextoUI4(c[9]);
    dados.lContador3 = TextoUI4(c[10]);
    dados.iContador4 = TextoUI2(c[11]);
    // The last two digits are cents: a field ending in 150 is 1,50, kept in the CY as 15000.
    // Fields 17, 20 and 23, between these amounts, are not copied.
    dados.vGrandeTotal = TextoParaMoeda(c[14], 2);
    dados.vCancelamentoICMS = TextoParaMoeda(c[15], 2);
    dados.vCancelamentoISS = TextoParaMoeda(c[16], 2);
    dados.vDescontoICMS = TextoParaMoeda(c[18], 2);
    dados.vDescontoISS = TextoParaMoeda(c[19], 2);
    dados.vAcrescimoICMS = TextoParaMoeda(c[21], 2);
    dados.vAcrescimoISS = TextoParaMoeda(c[22], 2);
    dados.iDataMovimento = DataImpressoraParaDMA(c[30]);

    // Codes and amounts are parallel lists: the code at 5 * i belongs to the amount at 17 * i.
    // Their widths, 120 and 408, both hold 24 entries.
    const std::string& codigos = c[24];
    const std::string& valores = c[26];
    int armazenadas = 0;
    int k = 0;
    for (size_t i = 0;; ++i) {
        if (17 * i >= valores.size() || armazenadas >= 16) break;
        const std::string codigo = Campo(codigos, 5 * i, 5);
        const CY a = TextoParaMoeda(Campo(valores, 17 * i, 17), 2);
        const char letra = codigo.empty() ? ' ' : Maiuscula(codigo[0]);
        const bool iss = codigo.size() > 1 && Maiuscula(codigo[1]) == 'S';
        switch (letra) {
        case 'T':
        case 'S': {
            // Counted before the test for a zero rate, so cIndice is the place among the T and S
            // entries and not the place in aAliquotas. With T1800, T0000, S0500, the last is
            // stored second but has index 3.
            ++k;
            const uint16_t r = TextoUI2(Campo(codigo, 1, 4));
            // Leaves the switch, not the loop: an entry with rate zero adds nothing to the totals,
            // and the next entry is still read.
            if (r == 0) break;
            _REG_JQIMP_ALIQUOTA& el = dados.aAliquotas[armazenadas++];
            el.vValorAliquota = a;
            el.iAliquota = r;
            el.cIndice = static_cast<uint8_t>(k);
            el.cEhICMS = letra == 'T' ? 1 : 0;
            dados.vVendaBruta = Soma(dados.vVendaBruta, a);
            if (letra == 'T') dados.vValorContabil = Soma(dados.vValorContabil, a);
            break;
        }
        case 'F':
        case 'I':
        case 'N': {
            // The references pick the pair of fields for the letter, so the code below needs to
            // choose only between ICMS and ISS.
            CY& icms = letra == 'F' ? dados.vSubstituicaoICMS : letra == 'I' ? dados.vIsentoICMS : dados.vNaoIncidenciaICMS;
            CY& doIss = letra == 'F' ? dados.vSubstituicaoISS : letra == 'I' ? dados.vIsentoISS : dados.vNaoIncidenciaISS;
            if (iss) {
                doIss = a;
            } else {
                icms = a;
                // Only ICMS amounts count towards vValorContabil; the ISS ones enter the gross
                // sale alone.
                dados.vValorContabil = Soma(dados.vValorContabil, a);
            }
            dados.vVendaBruta = Soma(dados.vVendaBruta, a);
            break;
        }
        default: break;
        }
        // Tested at the end of the round: after entry 23, 5 * 24 reaches the 120 characters of
        // codes and the loop stops. Blank entries before that fall into the default case.
        if (5 * (i + 1) >= codigos.size()) break;
    }
    // The gross sale is the sum of the entries plus the discounts and cancellations of both taxes.
    // Surcharges are left out of it.
    dados.vVendaBruta = Soma(dados.vVendaBruta, dados.vDescontoICMS);
    dados.vVendaBruta = Soma(dados.vVendaBruta, dados.vDescontoISS);
    dados.vVendaBruta = Soma(dados.vVendaBruta, dados.vCancelamentoICMS);
    dados.vVendaBruta = Soma(dados.vVendaBruta, dados.vCancelamentoISS);
}

// Builds the text without touching the printer or a file; MapaResumo supplies both answers and
// writes the result. vendaBruta comes as digits without a comma, the last two being cents.
std::string CEpson::MontaMapaResumo(const std::string& resposta, const std::string& vendaBruta) {
    const std::vector<std::string> c = CortaCampos(resposta);
    const std::string contadorZ = c[4];
    const std::string coo = c[3];

    std::string bruta = vendaBruta;
    // Three digits at least, so that one stays before the comma: "5" becomes "005" and then
    // "0,05". The text keeps its leading zeros and is printed that way; g is the same amount for
    // the net calculation.
    if (bruta.size() < 3) bruta.insert(0, 3 - bruta.size(), '0');
    bruta.insert(bruta.size() - 2, 1, ',');
    const CY g = ConverteTextoParaCY(bruta);

    const CY cancelamentos = MoedaComVirgula(c[15]);
    const CY acrescimos = MoedaComVirgula(c[21]);
    const CY descontos = MoedaComVirgula(c[18]);
    const CY cancelamentosIss = MoedaComVirgula(c[16]);
    const CY descontosIss = MoedaComVirgula(c[19]);
    const CY acrescimosIss = MoedaComVirgula(c[22]);

    int n = 0;
    // Field 29 tells how many entries at the head of the lists are taxed rates. When it is not a
    // number, n stays 0 and the first three entries are taken as the untaxed ones.
    if (SoDigitos(c[29])) n = static_cast<int>(TextoUI2(c[29]));
    // 257 is the sum of the widths of fields 0 to 23. The 126 characters cover the codes and field
    // 25 after them, and the amounts start right behind, at 383.
    std::string codigos = Campo(resposta, 257, 126);
    std::string valores = Campo(resposta, 383, 408);

    std::string linhasAliquota;
    CY totalIss{};
    // The lengths bound the loop as well as n: with 408 characters of amounts it ends after 24
    // entries even if n says 99.
    for (int i = 0; i < n && codigos.size() >= 5 && valores.size() >= 17; ++i) {
        const std::string codigo = codigos.substr(0, 5);
        const CY valor = MoedaComVirgula(valores.substr(0, 17));
        linhasAliquota += Rotulo(codigo.substr(1, 4)) + ConverteCYParaTexto(valor) + "\r\n";
        if (codigo[0] == 'S') totalIss = Soma(totalIss, valor);
        // Taken entries are removed from the front, so that after the loop the lists begin with
        // the first untaxed entry.
        codigos.erase(0, 5);
        valores.erase(0, 17);
    }
    // These three are told apart by position alone, right after the rates: substitution,
    // exemption, non-incidence. The code letters are not checked here, so the order of reading
    // must stay.
    std::string naoTributadas[3];
    for (auto& valor : naoTributadas) {
        valor = ValorSemZeros(Campo(valores, 0, 17));
        codigos.erase(0, std::min<size_t>(5, codigos.size()));
        valores.erase(0, std::min<size_t>(17, valores.size()));
    }
    const std::string substituicao = Rotulo("Substituição Tributária") + naoTributadas[0];
    const std::string isencao = Rotulo("Isenção") + naoTributadas[1];
    const std::string naoIncidencia = Rotulo("Não Incidência") + naoTributadas[2];

    // Both taxes enter the net sale, though the lines for cancellations, surcharges and discounts
    // below show the ICMS amounts alone.
    const CY liquida{.int64 = g.int64 - cancelamentos.int64 - cancelamentosIss.int64 - descontos.int64 -
                              descontosIss.int64 + acrescimos.int64 + acrescimosIss.int64};

    std::string texto;
    texto += "Contador de Redução Z  :     " + contadorZ + "\r\n";
    texto += "COO                    :     " + coo + "\r\n";
    texto += "Venda Bruta            :     " + bruta + "\r\n";
    texto += "Venda Líquida          :     " + ConverteCYParaTexto(liquida) + "\r\n";
    texto += "Cancelamentos          :     " + ConverteCYParaTexto(cancelamentos) + "\r\n";
    texto += "Acréscimos             :     " + ConverteCYParaTexto(acrescimos) + "\r\n";
    texto += "Descontos              :     " + ConverteCYParaTexto(descontos) + "\r\n";
    texto += "ISS                    :     " + ConverteCYParaTexto(totalIss) + "\r\n";
    texto += isencao + "\r\n";
    texto += naoIncidencia + "\r\n";
    texto += substituicao + "\r\n";
    texto += linhasAliquota;
    // The last line goes out without a line end, whether it is a rate or, with no rates, the
    // substitution line.
    if (texto.size() >= 2 && texto.compare(texto.size() - 2, 2, "\r\n") == 0) texto.erase(texto.size() - 2);
    return texto;
}

// Shared by the readers of the last reduction. It writes *texto only on success and returns 0 for
// a whole answer, 1 for anything else.
int32_t CEpson::LeUltimaReducao(std::string* texto) {
    auto f = Biblioteca().Entrada<FnT>("EPSON_Obter_Dados_Ultima_RZ");
    if (!f) return 1;
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        // A new buffer for each reading, so that nothing of a garbled answer stays under the next
        // one.
        CBufferEpson buffer(kTamanhoRespostaRZ);
        // A refusal by the library ends the attempt at once; only a success with a damaged answer
        // is worth reading again.
        if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
        if (!RespostaReducaoInteira(buffer.Texto())) continue;
        *texto = buffer.Texto();
        return 0;
    }
    return 1;
}

int32_t CEpson::DadosUltimaReducaoZ(_REG_JQIMP_DADOS_REDUCAO_Z& dados) {
    // Cleared before the reading, so that a failure leaves the caller a zeroed record and not old
    // figures.
    std::memset(&dados, 0, sizeof dados);
    std::string texto;
    if (LeUltimaReducao(&texto) != 0) return 1;
    LeDadosReducao(texto, dados);
    return 0;
}

int32_t CEpson::DataHoraReducao(WORD& data, int32_t& hora) {
    data = 0;
    hora = 0;
    std::string texto;
    if (LeUltimaReducao(&texto) != 0) return 1;
    data = DataImpressoraParaDMA(Campo(texto, 0, 8));
    // The time stays a plain hhmmss number: "090000" becomes 90000.
    hora = static_cast<int32_t>(TextoUI4(Campo(texto, 8, 6)));
    return 0;
}

int32_t CEpson::DataUltimaReducaoZ(char* data) {
    std::string texto;
    if (LeUltimaReducao(&texto) != 0) return 1;
    // 1159 is where field 30 starts, so this is the movement date, not the day the reduction was
    // made. Six characters, such as "100326", are written without a terminator; on failure the
    // caller's buffer is not touched.
    CopiaSemZero(data, FormataData(DataImpressoraParaDMA(Campo(texto, 1159, 8)), false, false));
    return 0;
}

int32_t CEpson::ImprimeConfiguracoesImpressora() {
    char data[7] = {}, hora[7] = {};
    DataHoraImpressora(data, hora);
    // Six characters at most are taken from the seven-byte buffers. The second separator's
    // position counts the first one already inserted: "100326" becomes "10/0326", then "10/03/26".
    std::string d(data, strnlen(data, 6)), h(hora, strnlen(hora, 6));
    if (d.size() >= 2) d.insert(2, 1, '/');
    if (d.size() >= 5) d.insert(5, 1, '/');
    if (h.size() >= 2) h.insert(2, 1, ':');
    if (h.size() >= 5) h.insert(5, 1, ':');

    char buffer[64] = {};
    VersaoFirmware(buffer);
    const std::string firmware = buffer;
    // Cleared between the queries, whose results are not tested: a query that writes nothing then
    // gives an empty value and not the previous one's text.
    std::memset(buffer, 0, sizeof buffer);
    PegaNumeroSerie(buffer);
    const std::string serie = buffer;
    std::memset(buffer, 0, sizeof buffer);
    NumeroLoja(buffer);
    const std::string loja = buffer;
    std::memset(buffer, 0, sizeof buffer);
    NumeroCaixa(buffer);
    const std::string caixa = buffer;
    bool trunca = false;
    VerificaTruncamento(trunca);
    bool verao = false;
    VerificaImpHorVerao(&verao);
    WORD movimento = 0;
    DataMovimento(movimento);
    std::string tipo;
    VerificaTipoImpressoraStr(&tipo);

    std::string texto = "\r\n\r\n";
    texto += Alarga("Data da Impressora " + d, 18) + "\r\n";
    texto += Alarga("Hora da Impressora " + h, 18) + "\r\n";
    texto += Alarga("Versão do Firmware " + firmware, 18) + "\r\n";
    texto += Alarga("Número de Série " + serie, 16) + "\r\n";
    texto += Alarga("Número da Loja " + loja, 15) + "\r\n";
    texto += Alarga("Número do Caixa " + caixa, 16) + "\r\n";
    texto += Alarga(std::string("Modo de Operação ") + (trunca ? "Truncamento" : "Arredondamento"), 17) + "\r\n";
    texto += Alarga(std::string("Horário de Verão ") + (verao ? "Sim" : "Não"), 17) + "\r\n";
    // A movement date of zero counts as a reduction already made.
    texto += Alarga(std::string("Já houve Redução Z ") + (movimento == 0 ? "Sim" : "Não"), 19) + "\r\n";
    texto += "Memória Fiscal Com espaço\r\n";
    texto += Alarga("Tipo Impressora " + tipo, 16) + "\r\n";

    // The report is printed only when the managerial report takes it; a
    // report that reached no paper is not reported as printed.
    const int32_t impresso = RelatorioGerencial(texto.data());
    // Closed even when the printing failed, so that no managerial report is left open; the result
    // still comes from the printing alone.
    FechaRelatorioGerencial();
    return impresso == 0 ? 0 : 1;
}

int32_t CEpson::LeituraX() { return ChamaSemArgumento("EPSON_RelatorioFiscal_LeituraX"); }

// The library saves the X reading to the return file and the amounts are picked out of its lines;
// COO, date and time are asked from the printer afterwards. The record is not cleared here, so an
// amount whose term is absent from the file keeps the caller's value.
int32_t CEpson::LeituraXSerial(tagREG_REL_TROCA_OPERADOR* leitura) {
    if (!leitura) return 1;
    auto f = Biblioteca().Entrada<FnT>("EPSON_RelatorioFiscal_Salvar_LeituraX");
    if (!f) return 1;
    std::string caminho;
    PegaPathArqRetorno(&caminho);
    CBufferEpson arquivo(260);
    std::strncpy(arquivo.Dados(), caminho.c_str(), 259);
    if (f(arquivo.Dados()) != kSucessoFornecedor) return 1;

    CArquivoTexto texto;
    if (caminho.empty() || !texto.Le(caminho)) return 1;
    static const char* const kTermos[] = {"totalizador geral", "venda bruta", "venda líquida",
                                          "suprimento",        "sangria",     "troco"};
    // Parallel to kTermos: the term at i fills the field at i, so both lists must change together.
    // The terms are in lower case because the line is lowered before the search.
    CY* const campos[] = {&leitura->vGrandeTotal, &leitura->vVendaBruta, &leitura->vVendaLiquida,
                          &leitura->vSuprimento,  &leitura->vSangria,    &leitura->vTroco};
    for (const std::string& linha : texto.GetLinhas()) {
        // The amount is whatever follows the last blank. A line without blanks gives all but its
        // first character.
        const size_t espaco = linha.rfind(' ');
        const std::string valor = espaco == std::string::npos ? Campo(linha, 1, std::string::npos)
                                                              : linha.substr(espaco + 1);
        const std::string minuscula = ParaMinusculas(linha);
        for (size_t i = 0; i < 6; ++i) {
            if (minuscula.find(kTermos[i]) == std::string::npos) continue;
            *campos[i] = ConverteTextoParaCY(valor);
            // A line fills one field at most, the first term in list order that it contains.
            break;
        }
    }

    char coo[16] = {};
    NumeroCupom(coo);
    leitura->lCOO = ConverteTextoParaI4(std::string(coo));
    char data[16] = {}, hora[16] = {};
    DataHoraImpressora(data, hora);
    std::string d = data;
    if (d.size() >= 2) d.insert(2, 1, '/');
    if (d.size() >= 5) d.insert(5, 1, '/');
    leitura->iData = DataImpressoraParaDMA(d);
    leitura->lHora = ConverteTextoParaI4(std::string(hora));
    return 0;
}

int32_t CEpson::ReducaoZ(bool horaAjustada) {
    auto f = Biblioteca().Entrada<FnRelatorioFiscalRZ>("EPSON_RelatorioFiscal_RZ");
    if (!f) return 1;
    std::string data;
    DWORD agora = 0;
    // The date and time are settled before the reduction is asked for; if that fails, nothing is
    // sent to the printer.
    if (DataHoraReducaoZ(horaAjustada, true, false, data, agora) != 0) return 1;
    std::string hora = FormataHora(agora, false);
    CBufferEpson saida(2);
    return f(data.data(), hora.data(), 2, saida.Dados()) == kSucessoFornecedor ? 0 : 1;
}

// The caller's date may come as dd/mm/yy or dd/mm/yyyy: the century goes in
// only when the year has two digits.
int32_t CEpson::ReducaoZ(char* data, char* hora) {
    auto f = Biblioteca().Entrada<FnRelatorioFiscalRZ>("EPSON_RelatorioFiscal_RZ");
    if (!f) return 1;
    std::string d = Remove(Corta(data, 10), "/");
    // "10/03/26" is "100326" without slashes and becomes "10032026"; a year already written with
    // four digits leaves eight characters and is not changed.
    if (d.size() == 6) d.insert(4, "20");
    // The caller's buffers receive what is sent, before the library is called, so they change even
    // if the reduction then fails. A date given as six bare digits grows to eight and needs the
    // room.
    EscreveDeVolta(data, d);
    std::string h = Corta(hora, 8);
    EscreveDeVolta(hora, h);
    CBufferEpson saida(5);
    return f(d.data(), h.data(), 2, saida.Dados()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::MapaResumo() {
    auto f = Biblioteca().Entrada<FnT>("EPSON_Obter_Dados_Ultima_RZ");
    if (!f) return 1;
    CBufferEpson resposta(1200);
    if (f(resposta.Dados()) != kSucessoFornecedor) return 1;
    CBufferEpson dia(20), ultima(20);
    // Two buffers because the entry fills two texts; the summary uses the second. A missing entry
    // or a refusal does not stop the summary.
    if (auto bruta = Biblioteca().Entrada<FnTT>("EPSON_Obter_Venda_Bruta")) bruta(dia.Dados(), ultima.Dados());
    const std::string texto = MontaMapaResumo(resposta.Texto(), ultima.Texto());

    // The summary exists only in this file: one that cannot be written is a failure.
    std::string caminho;
    if (!PegaPathArqRetorno(&caminho) || caminho.empty()) return 1;
    // Binary mode keeps the "\r\n" already in the text from being translated again on Windows, and
    // trunc discards the previous summary.
    std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
    if (!arquivo) return 1;
    arquivo << texto;
    // Closed before the state is tested, because a write error may show up only when the buffered
    // text is flushed.
    arquivo.close();
    return arquivo ? 0 : 1;
}

int32_t CEpson::InicioFimCOOsMFD(char* primeiro, char* ultimo) {
    // The day's first COO: six digits of the day's answer, or none.
    std::string inicio;
    if (LeCampoFigura("EPSON_Obter_Dados_Jornada", 34, 28, 6, &inicio) != 0) return 1;
    char coo[16] = {};
    if (NumeroCupom(coo) != 0) return 1;
    const std::string fim(coo, strnlen(coo, 6));
    // Six characters each, or the caller would get part of someone else's text.
    if (inicio.size() != 6 || fim.size() != 6) return 1;
    // Both copies wait until both numbers have passed, so a failure changes neither buffer. No
    // terminator is written: the caller gets exactly six characters in each.
    CopiaSemZero(primeiro, inicio);
    CopiaSemZero(ultimo, fim);
    return 0;
}
