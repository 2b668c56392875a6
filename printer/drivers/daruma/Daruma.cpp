/*
 * Drives a Daruma printer through DarumaFrameWork.dll, whose functions are looked up by name when
 * a method needs them; methods answer 0 for success and 1 for failure. Texts go out in zero-filled
 * buffers of fixed width, where a long text is cut but a long number is refused beforehand.
 * Readings by index pass through RetornaInformacao and LeInformacao, and all-digit ones also
 * through LeFigura, which reads a damaged answer again. The constructor writes the framework's
 * settings, and later calls read some settings back: the list separator, the serial port and the
 * truncation mode.
 */
#include "printer/drivers/daruma/Daruma.h"

#include <filesystem>
#include <system_error>

#include "foundation/dates/DMA.h"
#include "foundation/money/ZTCurrencyEx.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "printer/core/Fabrica.h"
#include "printer/drivers/daruma/DarumaComum.h"

ZT_REGISTRA_MARCA_IMPRESSORA("Daruma", CDaruma);

using namespace daruma_interno;

namespace daruma_interno {

// The buffer has one byte more than the field and starts as zeros, so the text is terminated at
// full width too. Anything beyond the width is dropped without notice: "ABCD" in a field of 3
// becomes "ABC". That is why numbers go through CabeOuRecusa first.
CTextoFramework::CTextoFramework(const std::string& texto, size_t largura) : m_dados(largura + 1, '\0') {
    std::memcpy(m_dados.data(), texto.data(), std::min(texto.size(), largura));
}

// Takes the till's raw pointers: a null one becomes an empty field.
CTextoFramework::CTextoFramework(const char* texto, size_t largura) : CTextoFramework(Texto(texto), largura) {}

// Building a std::string from a null pointer is undefined, so null is turned into an empty text
// here.
std::string Texto(const char* texto) { return texto ? std::string(texto) : std::string(); }

// Splits a list and trims each piece. An empty piece between separators is kept, because callers
// take the index from the position: "A;;B" gives three pieces. A separator at the very end adds
// none, and an empty text gives an empty list.
std::vector<std::string> DivideLista(const std::string& texto, char separador) {
    std::vector<std::string> pecas;
    size_t ini = 0;
    while (ini < texto.size()) {
        const size_t pos = texto.find(separador, ini);
        if (pos == std::string::npos) {
            pecas.push_back(Apara(texto.substr(ini)));
            break;
        }
        pecas.push_back(Apara(texto.substr(ini, pos - ini)));
        ini = pos + 1;
    }
    return pecas;
}


// Returns the text whole or nothing. Callers test the result before they build a CTextoFramework,
// which would otherwise shorten a number into a different one.
std::optional<std::string> CabeOuRecusa(const std::string& texto, size_t largura) {
    if (!lumeta_driver::Cabe(texto, largura)) return std::nullopt;
    return texto;
}

// Copies at most n characters and then writes the zero, so the destination needs n + 1 bytes when
// the text fills the field: a date of 6 digits touches 7 bytes. A null destination is ignored.
void CopiaComTerminador(char* destino, const std::string& texto, size_t n) {
    if (!destino) return;
    const size_t k = std::min(texto.size(), n);
    std::memcpy(destino, texto.data(), k);
    destino[k] = '\0';
}


// Reads a fixed layout: twenty names of 15 characters, then twenty amounts of 13 digits from
// position 300. The second totalizer thus has its name at 15 and its amount at 313.
std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL> TotalizadoresDaResposta(const std::string& resposta) {
    std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL> totalizadores;
    const std::string nomes = resposta.substr(0, 300);
    // Twenty amounts of 13 digits follow the twenty names: all of them are
    // read, not only the first twelve that a 160-character window holds.
    const std::string quantias = resposta.size() > 300 ? resposta.substr(300, 260) : std::string();
    // Bytes of 0xFF are removed before trimming, so that a slot filled with them ends up empty and
    // is skipped as unnamed.
    const auto limpa = [](std::string texto) {
        std::erase(texto, static_cast<char>(0xFF));
        return Apara(texto);
    };
    // Stops at the twentieth slot or where either part of the answer ends, so a short answer gives
    // fewer entries and substr is never asked for a start beyond the text.
    for (size_t i = 0; i < 20 && 15 * i < nomes.size() && 13 * i < quantias.size(); ++i) {
        const std::string nome = limpa(nomes.substr(15 * i, 15));
        const std::string quantia = limpa(quantias.substr(13 * i, 13));
        // Skips the slot but not its number: an entry after a gap keeps the index of its place in
        // the table.
        if (nome.empty()) continue;
        _REG_JQIMP_TOTALIZADOR_NAO_FISCAL t{};
        // The digits carry two implied decimals: "0000000005000" is 50,00.
        t.vValor = CImpressora::TextoParaMoeda(quantia, 2);
        std::memcpy(t.cDescricao, nome.data(), std::min<size_t>(nome.size(), 15));
        t.cIndice = static_cast<uint8_t>(i + 1);
        totalizadores.push_back(t);
    }
    return totalizadores;
}

// Turns the separated list into records numbered by position, counting from 1 and counting empty
// pieces too. A piece holds nothing but the description, so the linked mark is set to 0 for every
// form. Descriptions are cut at 30 characters.
std::vector<_REG_JQIMP_MEIO_PAGAMENTO> FormasDaLista(const std::string& resposta, char separador) {
    std::vector<_REG_JQIMP_MEIO_PAGAMENTO> formas;
    const auto pecas = DivideLista(resposta, separador);
    for (size_t i = 0; i < pecas.size(); ++i) {
        if (pecas[i].empty()) continue;
        _REG_JQIMP_MEIO_PAGAMENTO forma{};
        forma.cIndice = static_cast<uint8_t>(i + 1);
        forma.cVinculado = 0;
        std::memcpy(forma.cDescricao, pecas[i].data(), std::min<size_t>(pecas[i].size(), 30));
        formas.push_back(forma);
    }
    return formas;
}

// A piece is a letter followed by the rate in hundredths of a per cent. "T1800;;S0500" split at
// the semicolon gives 18,00 % as index 1 marked ICMS, and 5,00 % as index 3 not marked. The letter
// T alone sets the mark.
std::vector<_REG_JQIMP_ALIQUOTA> AliquotasDaLista(const std::string& resposta, char separador) {
    std::vector<_REG_JQIMP_ALIQUOTA> aliquotas;
    const auto pecas = DivideLista(resposta, separador);
    for (size_t i = 0; i < pecas.size(); ++i) {
        const std::string& peca = pecas[i];
        // Pieces too short to hold a rate, or with no digit after the letter, are passed over; the
        // later ones keep their positions.
        if (peca.size() < 2 || peca[1] < '0' || peca[1] > '9') continue;
        uint16_t taxa = 0;
        // A rate that can't be converted, or that is zero, is not listed.
        if (ConverteTextoParaUI2(peca.substr(1).c_str(), &taxa) < 0 || taxa == 0) continue;
        _REG_JQIMP_ALIQUOTA aliquota{};
        aliquota.iAliquota = taxa;
        aliquota.cIndice = static_cast<uint8_t>(i + 1);
        aliquota.cEhICMS = peca[0] == 'T' ? 1 : 0;
        aliquotas.push_back(aliquota);
    }
    return aliquotas;
}

}  // namespace daruma_interno

namespace {

// The information indices and the driver's buffer for each.
struct Informacao {
    WORD indice;
    // The size counts the closing zero. A reading done as a figure must bring exactly one digit
    // less than this, so a wrong size here would make each such reading fail.
    size_t buffer;
};
constexpr Informacao kGrandeTotal{1, 19};
constexpr Informacao kCOO{26, 7};
constexpr Informacao kGNF{28, 7};
constexpr Informacao kCCF{30, 7};
constexpr Informacao kCRG{33, 7};
constexpr Informacao kCDC{45, 5};
constexpr Informacao kCupomAberto{56, 2};
constexpr Informacao kUltimoItem{58, 4};
constexpr Informacao kDataMovimento{70, 9};
constexpr Informacao kNumeroSerie{78, 22};
constexpr Informacao kTipoImpressora{79, 8};
constexpr Informacao kFirmware{83, 7};
constexpr Informacao kCNPJ{90, 21};
constexpr Informacao kSubstituicoes{94, 3};
constexpr Informacao kCaixa{107, 4};
constexpr Informacao kHorarioVerao{108, 2};
constexpr Informacao kLoja{129, 5};
// Eight digits of date, six of time and the zero.
constexpr Informacao kDataHoraReducao{154, 15};
// Twenty names of 15 and twenty amounts of 13 take 560 characters; the change takes 13 more from
// position 560, and the zero makes 574.
constexpr Informacao kFormasPagamento{169, 574};
constexpr Informacao kTotalizadoresNaoFiscais{170, 1024};

struct BitStatus {
    // Position in the raw status answer, counted from 0.
    int byte;
    // Counted from the lowest bit of that byte, since the test shifts 1 left by this number.
    int bit;
    const char* mensagem;
};

// The status answer's bits, in the order their messages are listed.
const BitStatus kBitsStatus[] = {
    {0, 0, "MFDE ausente"},
    {0, 1, "MF ausente"},
    {1, 0, "MFDE não inicializada"},
    {1, 1, "MF não inicializada"},
    {1, 2, "MFDE esgotada ou em erro irrecuperável"},
    {1, 3, "MF esgotada ou em erro irrecuperável"},
    {2, 2, "Tabela de decodificação do Grande Total não cadastrada"},
    {2, 3, "Usuário não programado"},
    {3, 0, "Fim de papel"},
    {3, 1, "Pouco papel"},
    {3, 2, "Redução Z pendente"},
    {3, 3, "Redução Z já foi emitida"},
    {4, 0, "Não há documento posicionado"},
    {5, 0, "Impressão em andamento"},
    {5, 1, "ECF offline"},
    {5, 2, "Cabo serial conectado à porta Fisco"},
    {6, 1, "Há um documento aberto"},
    {6, 3, "Guilhotina obstruída"},
    {7, 0, "Aguardando remoção de cheque/documento"},
    {7, 3, "Aguardando papel"},
    {8, 0, "Tampa aberta"},
    {8, 3, "ECF bloqueado"},
    {9, 2, "Tampa da cabeça térmica aberta"},
    {10, 0, "Relógio em falha"},
    {11, 3, "Superaquecimento da cabeça térmica"},
    {12, 0, "MT inconsistente"},
    {12, 1, "MF removida"},
    {12, 2, "Erro na gravação da MFDE"},
    {12, 3, "Erro na leitura da MFDE ou MFDE substituída"},
    {13, 0, "Clichê danificado"},
    {13, 1, "Erro no RTC"},
    {13, 2, "Erro na gravação da MF"},
    {13, 3, "Erro na leitura da MF ou MF substituída"},
};

// Has to stay above the highest byte named in the status table, 13, because the bits are read by
// position without a further check.
constexpr size_t kTamanhoStatus = 15;

// The settings written each time a driver is made, in this order.
const char* const kPadroesFramework[][2] = {
    {"START\\TipoRegistro", "2"},
    {"START\\Produto", "ECF"},
    {"ECF\\AguardarBitmapRZ", "1"},
    {"ECF\\ArredondarTruncar", "T"},
    {"ECF\\Auditoria", "1"},
    {"ECF\\ControleAutomatico", "1"},
    {"ECF\\MensagemApl2", ""},
    {"ECF\\ReducaoZAutomatica", "0"},
    {"ECF\\CF\\TamanhoMinimoDescricao", "00"},
    {"ECF\\REDUCAOZ\\TimeOutReducaoZ", "1000"},
};

// Takes the dots out before the width is measured, so that they use up no room in the field:
// "1.234,50" becomes "1234,50".
std::string SemPontos(std::string texto) {
    std::erase(texto, '.');
    return texto;
}

// The item's total as the printer charges it: quantity times price, cut or
// rounded half up to cents, less the discount.
int64_t TotalItemCalculado(int64_t preco, int64_t quantidade, int64_t desconto, bool trunca) {
    // Price and quantity have four implied decimals each, and their product can pass 64 bits:
    // 10.000.000,00 times 10.000 is 10^11 x 10^8. Hence the 128-bit type.
    const __int128 bruto = static_cast<__int128>(preco) * quantidade;   // 8 implied decimals
    constexpr __int128 kCentavo = 1000000;                               // one cent in those units
    __int128 centavos = bruto / kCentavo;
    // For 7,99 x 1,5 the product is 1198500000: 1198 cents and a rest of 500000. Twice the rest
    // reaches a whole cent, so rounding gives 11,99 where truncation keeps 11,98. A negative half
    // moves away from zero.
    if (!trunca) {
        const __int128 resto = bruto % kCentavo;
        if (resto * 2 >= kCentavo) ++centavos;
        else if (resto * 2 <= -kCentavo) --centavos;
    }
    // Cents times 100 return to the four decimals of CY, the unit the discount is already in.
    return static_cast<int64_t>(centavos * 100) - desconto;
}

}  // namespace

// Making a driver has an effect outside the object: it rewrites the framework's settings, among
// them the truncation mode "T" that VerificaTruncamento reads back. Results of the writes are not
// checked, so a setting that fails does not prevent the object from being made.
CDaruma::CDaruma() : m_biblioteca("DarumaFrameWork.dll") {
    if (!m_biblioteca.Carregada()) return;
    for (const auto& padrao : kPadroesFramework) GravaValorRegistro(padrao[0], padrao[1]);
}

CDaruma::~CDaruma() = default;

// ---------------------------------------------------------------------------
// The framework's services

int32_t CDaruma::RetornaInformacao(WORD indice, char* buffer) {
    // The caller owns the buffer and must give it the size listed for that index, as no size is
    // passed to the framework. The index goes as plain text without padding; five characters hold
    // any WORD.
    if (!buffer) return 1;
    auto f = m_biblioteca.Entrada<FnTT>("rRetornarInformacao_ECF_Daruma");
    if (!f) return 1;
    CTextoFramework texto(ComZeros(indice, 0), 5);
    return f(texto.Dados(), buffer) == kSucessoFramework ? 0 : 1;
}

// Clears the text first, so after a failure the caller holds an empty one and not an earlier
// answer. The width includes the closing zero. The text pointer must not be null.
int32_t CDaruma::LeInformacao(WORD indice, size_t largura, std::string* texto) {
    texto->clear();
    CRespostaFramework resposta(largura);
    if (RetornaInformacao(indice, resposta.Dados()) != 0) return 1;
    *texto = resposta.Texto();
    return 0;
}

// For answers that need not be all digits. The destination must hold as many bytes as the width,
// zero included, and is left as it was when the reading fails.
int32_t CDaruma::CopiaInformacao(WORD indice, size_t largura, char* destino) {
    if (!destino) return 1;
    std::string texto;
    if (LeInformacao(indice, largura, &texto) != 0) return 1;
    CopiaComTerminador(destino, texto, largura - 1);
    return 0;
}

// Reads again only when the framework reports success but the answer is incomplete; a call that
// fails ends the attempt at once. With a width of 7, exactly six digits are demanded.
int32_t CDaruma::LeFigura(WORD indice, size_t largura, std::string* texto) {
    // The figure fills its buffer but the zero, all digits, or it is none.
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        if (LeInformacao(indice, largura, texto) != 0) return 1;
        if (lumeta_driver::FiguraInteira(*texto, largura - 1)) return 0;
    }
    // The last damaged answer is thrown away, so that no caller can use it after the failure.
    texto->clear();
    return 1;
}

// The destination is written only from a complete figure. On failure it keeps its old content, so
// callers must look at the result before using it.
int32_t CDaruma::CopiaFigura(WORD indice, size_t largura, char* destino) {
    if (!destino) return 1;
    std::string texto;
    if (LeFigura(indice, largura, &texto) != 0) return 1;
    CopiaComTerminador(destino, texto, largura - 1);
    return 0;
}

// Product and key travel as one path joined by a backslash, as in "ECF\MensagemApl1". Path and
// value are each cut at 100 characters.
int32_t CDaruma::GravaValorRegistro(const std::string& produtoChave, const std::string& valor) {
    auto f = m_biblioteca.Entrada<FnTT>("regAlterarValor_Daruma");
    if (!f) return 1;
    CTextoFramework chave(produtoChave, 100);
    CTextoFramework dado(valor, 100);
    return f(chave.Dados(), dado.Dados()) == kSucessoFramework ? 0 : 1;
}

// Unlike the writing call, reading takes the product and the key as separate fields. The value is
// cleared before anything can fail; a null pointer is refused. A key that exists but is empty
// counts as success, so callers that need content test for it.
int32_t CDaruma::LeValorRegistro(const std::string& produto, const std::string& chave, std::string* valor) {
    if (valor) valor->clear();
    auto f = m_biblioteca.Entrada<FnTTT>("regRetornaValorChave_DarumaFramework");
    if (!f || !valor) return 1;
    CTextoFramework p(produto, 9);
    CTextoFramework c(chave, 40);
    CRespostaFramework resposta(1024);
    if (f(p.Dados(), c.Dados(), resposta.Dados()) != kSucessoFramework) return 1;
    *valor = resposta.Texto();
    return 0;
}

// Only types 1, 2 and 3 have a name; any other is refused before the library is asked for the
// function. The one call serves both ProgramaAliquota and ProgramaFormaPagto.
int32_t CDaruma::CadastraPadrao(BYTE tipo, const std::string& valor) {
    const char* nome = tipo == 1 ? "ALIQUOTA" : tipo == 2 ? "FPGTO" : tipo == 3 ? "RG" : nullptr;
    if (!nome) return 1;
    auto f = m_biblioteca.Entrada<FnTT>("confCadastrarPadrao_ECF_Daruma");
    if (!f) return 1;
    CTextoFramework t(nome, 8);
    CTextoFramework v(valor, 300);
    return f(t.Dados(), v.Dados()) == kSucessoFramework ? 0 : 1;
}

// The framework fills both numbers. Both forms of VendeItem call this before formatting, because
// quantity and price must be written with the decimals the printer is set to.
int32_t CDaruma::LeDecimais(int* casasQuantidade, int* casasPreco) {
    auto f = m_biblioteca.Entrada<FnLerDecimaisInt>("rLerDecimaisInt_ECF_Daruma");
    if (!f) return 1;
    return f(casasQuantidade, casasPreco) == kSucessoFramework ? 0 : 1;
}

// The name is cut at 20 characters and the value at 100, without a refusal.
int32_t CDaruma::GravaValorSintegra(const std::string& nome, const std::string& valor) {
    auto f = m_biblioteca.Entrada<FnTT>("regSintegra_ECF_Daruma");
    if (!f) return 1;
    CTextoFramework n(nome, 20);
    CTextoFramework v(valor, 100);
    return f(n.Dados(), v.Dados()) == kSucessoFramework ? 0 : 1;
}

// True means success here, unlike the int32_t methods around it. A setting that is missing or
// holds only blanks counts as no folder, and the output is then empty.
bool CDaruma::PegaDiretorioRelatorios(std::string* pasta) {
    if (!pasta) return false;
    pasta->clear();
    std::string lido;
    if (LeValorRegistro("START", "LocalArquivosRelatorios", &lido) == 0) *pasta = Apara(lido);
    return !pasta->empty();
}

// Takes the first character of the setting. An empty setting is a failure, because without a
// separator the lists of rates and payment forms can't be split.
int32_t CDaruma::PegaCaracterSeparador(char* separador) {
    if (!separador) return 1;
    *separador = 0;
    std::string valor;
    if (LeValorRegistro("ECF", "CaracterSeparador", &valor) != 0 || valor.empty()) return 1;
    *separador = valor[0];
    return 0;
}

// ---------------------------------------------------------------------------
// Set-up and sale

bool CDaruma::PegaPathArqRetorno(std::string* caminho) { return PegaPathArqRetornoComum(caminho); }

// Port and speed come from the framework's own settings; if either can't be read, the port is not
// opened.
int32_t CDaruma::AbrePortaSerial() {
    auto f = m_biblioteca.Entrada<FnTT>("eAbrirSerial_Daruma");
    if (!f) return 1;
    std::string porta, velocidade;
    if (LeValorRegistro("ECF", "PortaSerial", &porta) != 0) return 1;
    if (LeValorRegistro("ECF", "Velocidade", &velocidade) != 0) return 1;
    // A speed cut to its leading digits would be another speed.
    if (!CabeOuRecusa(velocidade, 6)) return 1;
    CTextoFramework p(porta, 5);
    CTextoFramework v(velocidade, 6);
    return f(p.Dados(), v.Dados()) == kSucessoFramework ? 0 : 1;
}

int32_t CDaruma::FechaPortaSerial() {
    auto f = m_biblioteca.Entrada<Fn0>("eFecharSerial_Daruma");
    if (!f) return 1;
    return f() == kSucessoFramework ? 0 : 1;
}

// The day is opened by printing an X reading; no other opening command is sent.
int32_t CDaruma::AberturaDoDia() { return LeituraX(); }

int32_t CDaruma::FechamentoDoDia(bool horaAjustada) { return FechamentoDoDiaComum(horaAjustada); }

// With a date and time in hand this goes straight to the Z reduction, without the shared steps of
// the other overload.
int32_t CDaruma::FechamentoDoDia(char* data, char* hora) { return ReducaoZ(data, hora); }

int32_t CDaruma::Sangria(CY valor) {
    auto f = m_biblioteca.Entrada<FnTT>("iSangria_ECF_Daruma");
    if (!f) return 1;
    // An amount longer than 11 digits is refused before printing; cut, it would withdraw a smaller
    // sum.
    const auto digitos = CabeOuRecusa(DigitosValor(valor), 11);
    if (!digitos) return 1;
    CTextoFramework v(*digitos, 11);
    CTextoFramework mensagem("", 619);
    return f(v.Dados(), mensagem.Dados()) == kSucessoFramework ? 0 : 1;
}

// The payment form is not passed on: the framework call used here takes an amount and a message,
// and the message goes empty.
int32_t CDaruma::Suprimento(CY valor, std::string /*formaPagamento*/) {
    auto f = m_biblioteca.Entrada<FnTT>("iSuprimento_ECF_Daruma");
    if (!f) return 1;
    const auto digitos = CabeOuRecusa(DigitosValor(valor), 11);
    if (!digitos) return 1;
    CTextoFramework v(*digitos, 11);
    CTextoFramework mensagem("", 619);
    return f(v.Dados(), mensagem.Dados()) == kSucessoFramework ? 0 : 1;
}

// Looks for the form among twenty names of 15 characters and takes the amount of the same slot, 13
// digits from position 300. The third form has its name at 30 and its amount at 326.
int32_t CDaruma::ValorFormaPagamento(std::string formaPagamento, char* valor) {
    if (!valor) return 1;
    std::string resposta;
    if (LeInformacao(kFormasPagamento.indice, kFormasPagamento.buffer, &resposta) != 0) return 1;
    // substr throws when the start lies beyond the text, so a short answer yields an empty piece
    // instead.
    const auto trecho = [&](size_t ini, size_t n) {
        return ini < resposta.size() ? resposta.substr(ini, n) : std::string();
    };
    std::string quantia;
    // The change has no slot among the names; it stands alone after the twenty amounts.
    if (formaPagamento == "Troco") {
        quantia = trecho(560, 13);
    } else {
        for (size_t i = 0; i < 20; ++i) {
            // The slot is trimmed but the wanted name is not, and case counts: "dinheiro" does not
            // find "Dinheiro".
            if (Apara(trecho(15 * i, 15)) == formaPagamento) {
                quantia = trecho(300 + 13 * i, 13);
                break;
            }
        }
    }
    if (!lumeta_driver::FiguraInteira(quantia, 13)) return 1;   // empty, cut or garbled: no amount
    // The comma goes before the last two digits: "0000000002000" becomes "00000000020,00". The
    // caller's buffer therefore needs 15 bytes, one more than the digits and the zero.
    if (quantia.size() >= 2) quantia.insert(quantia.size() - 2, 1, ',');
    CopiaComTerminador(valor, quantia, quantia.size());
    return 0;
}

int32_t CDaruma::VerificaDescricaoFormasPagamento(std::vector<_REG_JQIMP_MEIO_PAGAMENTO>& formas) {
    formas.clear();
    auto f = m_biblioteca.Entrada<FnT>("rLerMeiosPagto_ECF_Daruma");
    if (!f) return 1;
    char separador = 0;
    // The separator is a setting and not fixed, so it is read before the list is asked for;
    // without it the list is left empty and the call fails.
    if (PegaCaracterSeparador(&separador) != 0) return 1;
    CRespostaFramework resposta(331);
    if (f(resposta.Dados()) != kSucessoFramework) return 1;
    formas = FormasDaLista(resposta.Texto(), separador);
    return 0;
}

// This and the counters below share one rule: the caller's buffer must have the size listed for
// the index, here 7 bytes, and it is written only when all the digits arrived.
int32_t CDaruma::NumeroCupom(char* numero) { return CopiaFigura(kCOO.indice, kCOO.buffer, numero); }

// Four digits, where the other document counters have six: the buffer needs 5 bytes.
int32_t CDaruma::ContadorComprovantesCredito(char* contador) {
    return CopiaFigura(kCDC.indice, kCDC.buffer, contador);
}

int32_t CDaruma::NumeroOperacoesNaoFiscais(char* contador) {
    return CopiaFigura(kGNF.indice, kGNF.buffer, contador);
}

int32_t CDaruma::ContadorCupomFiscal(char* contador) { return CopiaFigura(kCCF.indice, kCCF.buffer, contador); }

int32_t CDaruma::ContadorRelatoriosGerenciais(char* contador) {
    return CopiaFigura(kCRG.indice, kCRG.buffer, contador);
}

int32_t CDaruma::NumeroSubstituicoesProprietario(char* contador) {
    return CopiaFigura(kSubstituicoes.indice, kSubstituicoes.buffer, contador);
}

int32_t CDaruma::NumeroCaixa(char* numero) { return CopiaFigura(kCaixa.indice, kCaixa.buffer, numero); }

int32_t CDaruma::NumeroLoja(char* numero) { return CopiaFigura(kLoja.indice, kLoja.buffer, numero); }

// The answer is false on failure as well, so the caller must check the result to tell a closed
// coupon from one that could not be read.
int32_t CDaruma::TemCupomAberto(bool* aberto) {
    if (!aberto) return 1;
    *aberto = false;
    std::string resposta;
    if (LeInformacao(kCupomAberto.indice, kCupomAberto.buffer, &resposta) != 0) return 1;
    *aberto = !resposta.empty() && resposta[0] == '1';
    return 0;
}

// The document and the address are trimmed, while the name goes through its own preparation. What
// is still too long is cut at 20, 30 and 79 characters, since these are texts and not amounts.
int32_t CDaruma::AbreCupom(std::string cpfCnpj, std::string nome, std::string endereco) {
    auto f = m_biblioteca.Entrada<FnTTT>("iCFAbrir_ECF_Daruma");
    if (!f) return 1;
    CTextoFramework d(Apara(cpfCnpj), 20);
    CTextoFramework n(NomeConsumidorImpresso(nome), 30);
    CTextoFramework e(Apara(endereco), 79);
    return f(d.Dados(), n.Dados(), e.Dados()) == kSucessoFramework ? 0 : 1;
}

// Answers success without sending anything. The unit travels with the sale itself: from the item
// record in one VendeItem, and as an empty field in the other.
int32_t CDaruma::UsaUnidadeMedida(char* /*unidade*/) { return SucessoStub(); }

// Sells from the till's texts and does not work out the item's total; the overload with a record
// does that. The caller's arrays are only read here. Both framework functions are looked up before
// any number is touched, so a missing one fails early.
int32_t CDaruma::VendeItem(char* codigo, char* descricao, char* aliquota, bool quantidadeFracionada,
                           char* quantidade, short casasPreco, char* precoUnitario, bool descontoValor,
                           char* desconto) {
    auto vende = m_biblioteca.Entrada<FnVender>("iCFVender_ECF_Daruma");
    if (!vende || !m_biblioteca.Entrada<FnLerDecimaisInt>("rLerDecimaisInt_ECF_Daruma")) return 1;
    int casasQuantidade = 0, casasPrecoImpressora = 0;
    if (LeDecimais(&casasQuantidade, &casasPrecoImpressora) != 0) return 1;

    // A fractional quantity carries three implied decimals, so "1500" is 1,5; without the flag the
    // same text is 1500 whole units.
    const CY q = TextoParaMoeda(Texto(quantidade), quantidadeFracionada ? 3 : 0);
    // A negative number of decimals is taken as none, since the conversion expects an unsigned
    // byte.
    const CY p = TextoParaMoeda(Texto(precoUnitario), static_cast<BYTE>(casasPreco < 0 ? 0 : casasPreco));
    // Numbers that do not fit their fields are refused, never cut.
    const auto qtd = CabeOuRecusa(SemPontos(FormataCYCasas(q, casasQuantidade)), 7);
    const auto preco = CabeOuRecusa(SemPontos(FormataCYCasas(p, casasPrecoImpressora)), 8);
    // The discount goes as the till wrote it, with no reformatting; only its length is checked.
    const auto valorDesconto = CabeOuRecusa(Texto(desconto), 11);
    if (!qtd || !preco || !valorDesconto) return 1;

    CTextoFramework a(aliquota, 5);
    CTextoFramework tq(*qtd, 7);
    CTextoFramework tp(*preco, 8);
    // The same field serves both kinds of discount, and this mark tells the framework how to read
    // the number after it.
    CTextoFramework tipo(descontoValor ? "D$" : "D%", 2);
    CTextoFramework td(*valorDesconto, 11);
    CTextoFramework c(codigo, 14);
    CTextoFramework u("", 3);
    CTextoFramework d(descricao, 233);
    return vende(a.Dados(), tq.Dados(), tp.Dados(), tipo.Dados(), td.Dados(), c.Dados(), u.Dados(), d.Dados()) ==
                   kSucessoFramework
               ? 0
               : 1;
}

// Sells from a record and fills in its total as the difference between two subtotals. The order
// matters: everything that may refuse the sale comes before the call that sells, and nothing after
// that call reports a failure.
int32_t CDaruma::VendeItem(_REG_JQIMP_ITEM_CUPOM& item) {
    // Set at once, so a refused sale never leaves an earlier total in the record.
    item.vTotalItem.int64 = 0;
    auto vende = m_biblioteca.Entrada<FnVender>("iCFVender_ECF_Daruma");
    if (!vende) return 1;
    int casasQuantidade = 0, casasPreco = 0;
    if (LeDecimais(&casasQuantidade, &casasPreco) != 0) return 1;
    // Both flags are overwritten from the printer's settings, whatever the caller had put there.
    item.cQtdFracionada = casasQuantidade > 0 ? 1 : 0;
    item.cPreco3Decimais = casasPreco == 3 ? 1 : 0;

    // The values are brought to the printer's decimals and stored back in the record, so the
    // fields sent, the total worked out below and what the caller sees afterwards all use the same
    // numbers. The discount uses a different rounding mode from quantity and price.
    CZTCurrencyEx quantidade(item.vQuantidade);
    quantidade.SetArredondamento(1);
    quantidade.SetCasasDecimais(static_cast<int16_t>(casasQuantidade));
    CZTCurrencyEx preco(item.vPrecoUnitario);
    preco.SetArredondamento(1);
    preco.SetCasasDecimais(static_cast<int16_t>(casasPreco));
    CZTCurrencyEx desconto(item.vDesconto);
    desconto.SetArredondamento(0);
    desconto.SetCasasDecimais(2);
    item.vQuantidade = quantidade.GetCY();
    item.vPrecoUnitario = preco.GetCY();
    item.vDesconto = desconto.GetCY();

    const auto qtd = CabeOuRecusa(FormataCYCasas(item.vQuantidade, casasQuantidade), 7);
    const auto valor = CabeOuRecusa(FormataCYCasas(item.vPrecoUnitario, casasPreco), 8);
    const auto valorDesconto = CabeOuRecusa(FormataCYCasas(item.vDesconto, 2), 11);
    if (!qtd || !valor || !valorDesconto) return 1;

    CY antes{};
    // Without the first subtotal the item's total could not be told later, so the sale is given up
    // while nothing has been printed.
    if (SubTotal(antes) != 0) return 1;

    CTextoFramework a(item.cAliquota, 5);
    CTextoFramework tq(*qtd, 7);
    CTextoFramework tp(*valor, 8);
    CTextoFramework tipo("D$", 2);
    CTextoFramework td(*valorDesconto, 11);
    // The record's text fields may be filled to the last byte without a zero; strnlen stops at the
    // size of the field.
    CTextoFramework c(std::string(item.cCodigo, strnlen(item.cCodigo, sizeof item.cCodigo)), 14);
    CTextoFramework u(std::string(item.cUnidade, strnlen(item.cUnidade, sizeof item.cUnidade)), 3);
    CTextoFramework d(std::string(item.cDescricao, strnlen(item.cDescricao, sizeof item.cDescricao)), 233);
    // From here on the item is on the coupon. Returning 1 after this call succeeds would make the
    // till sell it a second time.
    if (vende(a.Dados(), tq.Dados(), tp.Dados(), tipo.Dados(), td.Dados(), c.Dados(), u.Dados(), d.Dados()) !=
        kSucessoFramework)
        return 1;

    CY depois{};
    if (SubTotal(depois) == 0) {
        // With 21,98 before and 33,97 after, the item cost 11,99, discount already taken off.
        item.vTotalItem.int64 = depois.int64 - antes.int64;
    } else {
        // The item is on the coupon although the subtotal could not be read
        // again: its total is worked out as the printer charges it, not taken
        // as minus the subtotal before.
        bool trunca = true;
        // When the mode can't be read, truncation is assumed, which is the setting the constructor
        // writes.
        if (VerificaTruncamento(trunca) != 0) trunca = true;
        item.vTotalItem.int64 = TotalItemCalculado(item.vPrecoUnitario.int64, item.vQuantidade.int64,
                                                   item.vDesconto.int64, trunca);
    }
    return 0;
}

// Reads three digits. If they can't be converted, the item stays 0 while the call still succeeds.
int32_t CDaruma::UltimoItemVendido(WORD& item) {
    item = 0;
    std::string resposta;
    if (LeFigura(kUltimoItem.indice, kUltimoItem.buffer, &resposta) != 0) return 1;
    uint16_t numero = 0;
    if (ConverteTextoParaUI2(resposta.c_str(), &numero) >= 0) item = numero;
    return 0;
}

int32_t CDaruma::CancelaItem(WORD item) {
    // Zero stands for the newest item and has a framework function of its own; any other number is
    // a position on the coupon.
    if (item == 0) {
        auto f = m_biblioteca.Entrada<Fn0>("iCFCancelarUltimoItem_ECF_Daruma");
        if (!f) return 1;
        return f() == kSucessoFramework ? 0 : 1;
    }
    auto f = m_biblioteca.Entrada<FnT>("iCFCancelarItem_ECF_Daruma");
    if (!f) return 1;
    // Three digits: item 1000 cut to "100" would cancel another item.
    if (item > 999) return 1;
    // Padded to three digits: item 7 goes as "007".
    CTextoFramework numero(ComZeros(item, 3), 3);
    return f(numero.Dados()) == kSucessoFramework ? 0 : 1;
}

int32_t CDaruma::CancelaCupom() {
    auto f = m_biblioteca.Entrada<Fn0>("iCFCancelar_ECF_Daruma");
    if (!f) return 1;
    return f() == kSucessoFramework ? 0 : 1;
}

// VendeItem relies on this twice for each sale. Twelve digits with two implied decimals are
// expected: "000000002198" is 21,98, stored as 219800. The output is 0 after a failure, so it
// means nothing until the result has been checked.
int32_t CDaruma::SubTotal(CY& subtotal) {
    subtotal.int64 = 0;
    auto f = m_biblioteca.Entrada<FnT>("rCFSubTotal_ECF_Daruma");
    if (!f) return 1;
    // Twelve digits or no subtotal: an answer read as 0,00 would make the
    // item's total the whole coupon.
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        // A new buffer for each reading, so that digits left from a damaged answer can't complete
        // the next one.
        CRespostaFramework resposta(13);
        if (f(resposta.Dados()) != kSucessoFramework) return 1;
        if (const auto valor = lumeta_driver::QuantiaInteira(resposta.Texto(), 12, 2)) {
            subtotal = *valor;
            return 0;
        }
    }
    return 1;
}

int32_t CDaruma::UsaComprovanteDebitoCredito(char* texto) {
    auto f = m_biblioteca.Entrada<FnT>("iCCDImprimirTexto_ECF_Daruma");
    if (!f) return 1;
    // A text above 619 characters loses its end; a longer receipt has to be sent in several calls.
    CTextoFramework t(texto, 619);
    return f(t.Dados()) == kSucessoFramework ? 0 : 1;
}

int32_t CDaruma::AbreComprovanteNaoFiscalVinculado(char* formaPagamento, char* valor, char* coo) {
    auto f = m_biblioteca.Entrada<FnCCDAbrirSimplificado>("iCCDAbrirSimplificado_ECF_Daruma");
    if (!f) return 1;
    // Coupon number and amount are refused when too long: a shortened number would name another
    // coupon. The form, being a text, is cut at 20.
    const auto numero = CabeOuRecusa(Texto(coo), 6);
    const auto quantia = CabeOuRecusa(Texto(valor), 12);
    if (!numero || !quantia) return 1;
    CTextoFramework forma(formaPagamento, 20);
    // The number of instalments is fixed at one, as the method has no argument for it.
    CTextoFramework parcelas("1", 1);
    CTextoFramework c(*numero, 6);
    CTextoFramework v(*quantia, 12);
    return f(forma.Dados(), parcelas.Dados(), c.Dados(), v.Dados()) == kSucessoFramework ? 0 : 1;
}

int32_t CDaruma::FechaComprovanteNaoFiscalVinculado() {
    auto f = m_biblioteca.Entrada<Fn0>("iCCDFechar_ECF_Daruma");
    if (!f) return 1;
    return f() == kSucessoFramework ? 0 : 1;
}

// Neither argument is used: the framework's summary closing takes none, so the form and the
// message the till passes do not reach it.
int32_t CDaruma::FechaCupomResumido(char* /*formaPagamento*/, char* /*mensagem*/) {
    auto f = m_biblioteca.Entrada<Fn0>("iCFEncerrarResumido_ECF_Daruma");
    if (!f) return 1;
    return f() == kSucessoFramework ? 0 : 1;
}

// Opens the closing of the coupon with one adjustment. The type joins two marks: "D$" is a
// discount by value, "A%" a surcharge by percentage.
int32_t CDaruma::IniciaFechamentoCupom(bool acrescimo, bool valor, CY quantia) {
    auto f = m_biblioteca.Entrada<FnTT>("iCFTotalizarCupom_ECF_Daruma");
    if (!f) return 1;
    std::string tipo;
    tipo += acrescimo ? 'A' : 'D';
    tipo += valor ? '$' : '%';
    std::string texto;
    if (valor) {
        texto = DigitosValor(quantia);
    } else {
        // Hundredths of a per cent; a percentage that does not fit 16 bits
        // would wrap round to another one, so it is refused.
        const int64_t centesimos = quantia.int64 / 100;
        if (centesimos < 0 || centesimos > 0xFFFF) return 1;
        // A percentage of 12,5 comes in as 125000 and goes out as "1250". What lies below a
        // hundredth was dropped by the integer division above.
        texto = ComZeros(centesimos, 0);
    }
    const auto cabe = CabeOuRecusa(texto, 11);
    if (!cabe) return 1;
    CTextoFramework t(tipo, 2);
    CTextoFramework v(*cabe, 11);
    return f(t.Dados(), v.Dados()) == kSucessoFramework ? 0 : 1;
}

// Called once for each form of payment. The amount must fit whole in 12 characters; the form and
// its description are cut at 20 and 84.
int32_t CDaruma::EfetuaFormaPagamentoDescricaoForma(char* formaPagamento, char* valor, char* descricao) {
    auto f = m_biblioteca.Entrada<FnTTT>("iCFEfetuarPagamento_ECF_Daruma");
    if (!f) return 1;
    const auto quantia = CabeOuRecusa(Texto(valor), 12);
    if (!quantia) return 1;
    CTextoFramework forma(formaPagamento, 20);
    CTextoFramework v(*quantia, 12);
    CTextoFramework d(descricao, 84);
    return f(forma.Dados(), v.Dados(), d.Dados()) == kSucessoFramework ? 0 : 1;
}

int32_t CDaruma::TerminaFechamentoCupom(char* mensagem) {
    auto f = m_biblioteca.Entrada<FnT>("iCFEncerrarConfigMsg_ECF_Daruma");
    if (!f) return 1;
    // The closing message is cut at 384 characters and not refused, so a long one can't keep the
    // coupon from being ended.
    CTextoFramework m(mensagem, 384);
    return f(m.Dados()) == kSucessoFramework ? 0 : 1;
}

// Cheques are not handled by this driver: this and the two methods below answer failure without
// calling the framework.
int32_t CDaruma::ImprimeCheque(bool, char*, char*, char*, char*, char*, char*) { return FalhaStub(); }

int32_t CDaruma::CancelaImpressaoCheque() { return FalhaStub(); }

int32_t CDaruma::VerificaStatusCheque(int) { return FalhaStub(); }

int32_t CDaruma::VerificaImpressoraLigada() {
    auto f = m_biblioteca.Entrada<Fn0>("rVerificarImpressoraLigada_ECF_Daruma");
    if (!f) return 1;
    return f() == kSucessoFramework ? 0 : 1;
}

// Builds one line of text for each bit that is set, in the order of the table. The result is 0
// whenever the status could be read, even with problems listed; an empty text means that none of
// the listed bits was set.
int32_t CDaruma::RetornoImpressora(std::string* retorno) {
    if (!retorno) return 1;
    retorno->clear();
    auto f = m_biblioteca.Entrada<FnT>("rStatusImpressora_ECF_Daruma");
    if (!f) return 1;
    CRespostaFramework resposta(kTamanhoStatus);
    if (f(resposta.Dados()) != kSucessoFramework) return 1;
    // The raw bytes are used, and not the answer as text, because a zero byte is a valid status
    // value here and not an end.
    const char* bytes = resposta.Dados();
    for (const auto& b : kBitsStatus)
        if (static_cast<unsigned char>(bytes[b.byte]) & (1u << b.bit)) *retorno += std::string(b.mensagem) + "\n";
    return 0;
}

// Tells only whether the status could be read. The three outputs are never written, so callers
// must not use what they hold afterwards.
int32_t CDaruma::VerificaEstadoImpressora(int* /*ack*/, int* /*st1*/, int* /*st2*/) {
    auto f = m_biblioteca.Entrada<FnT>("rStatusImpressora_ECF_Daruma");
    if (!f) return 1;
    CRespostaFramework resposta(kTamanhoStatus);
    return f(resposta.Dados()) == kSucessoFramework ? 0 : 1;
}

int32_t CDaruma::PegaNumeroSerie(char* numeroSerie) {
    if (!numeroSerie) return 1;
    std::string resposta;
    if (LeInformacao(kNumeroSerie.indice, kNumeroSerie.buffer, &resposta) != 0) return 1;
    // The serial number is trimmed and not checked as a figure, so letters are allowed. The caller
    // needs room for the trimmed text and its zero.
    const std::string serie = Apara(resposta);
    CopiaComTerminador(numeroSerie, serie, serie.size());
    return 0;
}

int32_t CDaruma::VerificaTipoImpressoraStr(std::string* tipo) {
    if (!tipo) return 1;
    *tipo = "Não identificada.";
    std::string resposta;
    // A failed reading returns 1 but leaves the text for an unidentified printer in place, so the
    // caller has something to show.
    if (LeInformacao(kTipoImpressora.indice, kTipoImpressora.buffer, &resposta) != 0) return 1;
    *tipo = resposta;
    return 0;
}

int32_t CDaruma::NomeAplicativo(char* nome) {
    if (!m_biblioteca.Entrada<FnTT>("regAlterarValor_Daruma")) return 1;
    // The name is kept as a setting of the framework, limited to 42 characters; nothing is printed
    // by this call.
    return GravaValorRegistro("ECF\\MensagemApl1", Texto(nome).substr(0, 42));
}

int32_t CDaruma::VersaoFirmware(char* versao) {
    return CopiaInformacao(kFirmware.indice, kFirmware.buffer, versao);
}

// Copied without the all-digit check, so punctuation in the number does not make the reading fail.
// The buffer needs 21 bytes.
int32_t CDaruma::PegaCNPJ(char* cnpj) { return CopiaInformacao(kCNPJ.indice, kCNPJ.buffer, cnpj); }

int32_t CDaruma::AcionaGaveta() {
    auto f = m_biblioteca.Entrada<Fn0>("eAbrirGaveta_ECF_Daruma");
    if (!f) return 1;
    return f() == kSucessoFramework ? 0 : 1;
}

// The drawer counts as open for the state 1 alone. After a failure the output says closed, so the
// result has to be checked first.
int32_t CDaruma::VerificaEstadoGaveta(bool& aberta) {
    aberta = false;
    auto f = m_biblioteca.Entrada<FnPI>("rStatusGaveta_ECF_Daruma");
    if (!f) return 1;
    int estado = 0;
    if (f(&estado) != kSucessoFramework) return 1;
    aberta = estado == 1;
    return 0;
}

// Date and time come from one answer and are judged together: if either is damaged, both are read
// again, so the pair never mixes two moments. The outputs are written only once both are whole.
int32_t CDaruma::LeRelogio(std::string* data, std::string* hora) {
    auto f = m_biblioteca.Entrada<FnTT>("rDataHoraImpressora_ECF_Daruma");
    if (!f) return 1;
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        CRespostaFramework d(9), h(7);
        if (f(d.Dados(), h.Dados()) != kSucessoFramework) return 1;
        if (!lumeta_driver::DataInteira(d.Texto(), 8, false, nullptr)) continue;
        if (!lumeta_driver::HoraInteira(h.Texto(), nullptr)) continue;
        *data = d.Texto();
        *hora = h.Texto();
        return 0;
    }
    return 1;
}

int32_t CDaruma::DataHoraImpressora(WORD& data, DWORD& hora) {
    data = 0;
    hora = 0;
    std::string d, h;
    if (LeRelogio(&d, &h) != 0) return 1;
    data = DataImpressoraParaDMA(d);
    // The time becomes a number in the form HHMMSS: "090000" turns into 90000.
    hora = lumeta_driver::TextoUI4(h);
    return 0;
}

int32_t CDaruma::DataHoraImpressora(char* data, char* hora) {
    std::string d, h;
    if (LeRelogio(&d, &h) != 0) return 1;
    // The till's form has a two-digit year, so the eight digits are shortened to six. Each buffer
    // needs 7 bytes.
    CopiaComTerminador(data, DataImpressoraDDMMAA(d), 6);
    CopiaComTerminador(hora, h, 6);
    return 0;
}

int32_t CDaruma::DataMovimento(WORD& data) {
    data = 0;
    std::string resposta;
    if (LeFigura(kDataMovimento.indice, kDataMovimento.buffer, &resposta) != 0) return 1;
    const DMA dia = DataImpressoraParaDMA(resposta);
    // A day not later than 1 January 2000 is not taken as a real movement date: the output stays 0
    // and the call still succeeds.
    if (dia > MontaDMA(1, 1, 2000)) data = dia;
    return 0;
}

int32_t CDaruma::DataHoraReducao(WORD& data, int32_t& hora) {
    data = 0;
    hora = 0;
    std::string resposta;
    if (LeFigura(kDataHoraReducao.indice, kDataHoraReducao.buffer, &resposta) != 0) return 1;
    data = DataImpressoraParaDMA(resposta.substr(0, 8));
    // The fourteen digits split into eight of date and six of time: "10032026183000" gives 10
    // March 2026 and 183000.
    if (resposta.size() > 8) hora = ConverteTextoParaI4(resposta.substr(8, 6));
    return 0;
}

int32_t CDaruma::RetornoAliquotas(std::vector<_REG_JQIMP_ALIQUOTA>& aliquotas) {
    aliquotas.clear();
    char separador = 0;
    // As with the payment forms, the separator must be known before the answer can be split. The
    // list was already cleared, so it is empty after any failure.
    if (PegaCaracterSeparador(&separador) != 0) return 1;
    auto f = m_biblioteca.Entrada<FnT>("rLerAliquotas_ECF_Daruma");
    if (!f) return 1;
    CRespostaFramework resposta(150);
    if (f(resposta.Dados()) != kSucessoFramework) return 1;
    aliquotas = AliquotasDaLista(resposta.Texto(), separador);
    return 0;
}

int32_t CDaruma::ProgramaAliquota(WORD aliquota, bool iss) {
    // Rates are hundredths of a per cent in four digits, so 99,99 % is the highest and zero is
    // refused.
    if (aliquota < 1 || aliquota > 9999) return 1;
    // The letter S in front marks an ISS rate: 500 goes as "S0500", and the same rate without the
    // flag as "0500".
    return CadastraPadrao(1, (iss ? "S" : "") + ComZeros(aliquota, 4));
}

int32_t CDaruma::AliquotaEstaCadastrada(_REG_JQIMP_ALIQUOTA aliquota, bool& cadastrada) {
    return AliquotaEstaCadastradaComum(aliquota, cadastrada);
}

// The linked mark is ignored, as the framework's entry takes a description only.
int32_t CDaruma::ProgramaFormaPagto(std::string descricao, bool /*vinculado*/) {
    if (descricao.empty()) return 1;
    return CadastraPadrao(2, descricao);
}

int32_t CDaruma::VerificaImpHorVerao(bool* horarioVerao) {
    if (!horarioVerao) return 1;
    *horarioVerao = false;
    std::string resposta;
    if (LeInformacao(kHorarioVerao.indice, kHorarioVerao.buffer, &resposta) != 0) return 1;
    *horarioVerao = !resposta.empty() && resposta[0] == '1';
    return 0;
}

// A switch and not a setting: it reads the present state and asks for the opposite, so calling it
// twice returns to the start. If the state can't be read nothing is sent, since the direction
// would be a guess.
int32_t CDaruma::ProgramaHorarioVerao() {
    bool ligado = false;
    if (VerificaImpHorVerao(&ligado) != 0) return 1;
    auto f = m_biblioteca.Entrada<Fn0>(ligado ? "confDesabilitarHorarioVerao_ECF_Daruma"
                                             : "confHabilitarHorarioVerao_ECF_Daruma");
    if (!f) return 1;
    return f() == kSucessoFramework ? 0 : 1;
}

// Reads the framework's setting and not the printer. A setting that begins with T means
// truncation; any other or an empty one means rounding. The output is false on failure too.
int32_t CDaruma::VerificaTruncamento(bool& trunca) {
    trunca = false;
    std::string valor;
    if (LeValorRegistro("ECF", "ArredondarTruncar", &valor) != 0) return 1;
    trunca = !valor.empty() && valor[0] == 'T';
    return 0;
}

int32_t CDaruma::GrandeTotal(char* valor) {
    return CopiaFigura(kGrandeTotal.indice, kGrandeTotal.buffer, valor);
}

// Gross sales have a framework function of their own, so the retry of LeFigura is repeated here: a
// failed call ends at once, an incomplete answer is read again. The caller's buffer needs 19 bytes
// and is written only with all 18 digits.
int32_t CDaruma::VendaBruta(char* valor) {
    if (!valor) return 1;
    auto f = m_biblioteca.Entrada<FnT>("rRetornarVendaBruta_ECF_Daruma");
    if (!f) return 1;
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura; ++leitura) {
        CRespostaFramework resposta(19);
        if (f(resposta.Dados()) != kSucessoFramework) return 1;
        if (!lumeta_driver::FiguraInteira(resposta.Texto(), 18)) continue;
        CopiaComTerminador(valor, resposta.Texto(), 18);
        return 0;
    }
    return 1;
}

int32_t CDaruma::RetornaTotalizadoresNaoFiscais(std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL>& totalizadores) {
    totalizadores.clear();
    std::string resposta;
    // Names and amounts come mixed in one answer, so no all-digit check is possible; the text is
    // then taken apart by position.
    if (LeInformacao(kTotalizadoresNaoFiscais.indice, kTotalizadoresNaoFiscais.buffer, &resposta) != 0) return 1;
    totalizadores = TotalizadoresDaResposta(resposta);
    return 0;
}

int32_t CDaruma::TravarTeclado(bool trava) {
    // Looked up first but tested only after the unlocking below, so a missing function can't stop
    // the till's own lock from being released.
    auto f = m_biblioteca.Entrada<FnI>("eTEF_TravarTeclado_ECF_Daruma");
    // Unlocking never depends on the framework: a till must not stay locked.
    if (!trava) TravarTecladoComum(false);
    if (!f) return 1;
    // When locking, a refusal by the framework returns before the till's own lock is set, so a
    // failed lock leaves the keyboard free. When unlocking, the result may be 1 although this
    // process is already unlocked.
    if (f(trava ? 1 : 0) != kSucessoFramework) return 1;
    // The framework locks the input of its own process only; the till's
    // windows follow the lock of this one.
    if (trava) TravarTecladoComum(true);
    return 0;
}
