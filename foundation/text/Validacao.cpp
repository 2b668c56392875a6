/*
 * Computes and checks the digits that guard tax numbers, bar codes and place codes, and looks up
 * fiscal codes in fixed tables. CPF, CNPJ and country codes share one modulus-11 rule, while the
 * bar code checks turn the text into digits, weigh them and compare modulo 10. The validators with
 * an error argument set it to 0 first and stop at the first rule that fails, so the order of their
 * tests decides which code the caller sees. Nothing is kept between calls.
 */
#include "foundation/text/Validacao.h"

#include <cstring>
#include <string_view>

#include "foundation/text/Texto.h"

namespace {

// A character that is not a digit adds nothing but still uses up a weight, so mask characters must
// be removed before a check digit is computed.
int32_t Digito(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// The first n characters of the text, left-padded with '0' when it is shorter.
std::string Base(const std::string& digitos, size_t n) {
    // Cutting lets callers pass the whole number, check digits included.
    if (digitos.size() >= n) return digitos.substr(0, n);
    return std::string(n - digitos.size(), '0') + digitos;
}

// Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0. A sum of
// 162 leaves 8 and gives 3.
int32_t DigitoDoResto(int32_t soma) {
    const int32_t r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

struct UF {
    const char* sigla;
    const char* codigo;
};

constexpr UF kUFs[] = {{"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"},
                       {"TO", "17"}, {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"},
                       {"PE", "26"}, {"AL", "27"}, {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"},
                       {"RJ", "33"}, {"SP", "35"}, {"PR", "41"}, {"SC", "42"}, {"RS", "43"}, {"MS", "50"},
                       {"MT", "51"}, {"GO", "52"}, {"DF", "53"}};

// An empty text is not a number here; ConverteUFCodigoIBGE then compares it with the abbreviations
// and finds none.
bool TodosDigitos(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The weights alternate from the left, so the first one depends on the length: the digit beside
// the check digit must weigh 3, which means starting with 1 for 13 digits and with 3 for 8, 12 or
// 14. For 96385074 the sum is 86, and 6 + 4 = 10.
bool ValidaGS1(const std::string& codigo, int32_t primeiroPeso, int32_t outroPeso) {
    std::vector<int32_t> d;
    if (codigo.size() < 2 || !TextoParaDigitos(codigo, d, true)) return false;
    // SomaPonderada gives its last argument to the first digit, hence the swapped order.
    const int32_t soma = SomaPonderada(d, outroPeso, primeiroPeso);
    return DigitoModulo10Confere(soma, d.back(), 10);
}

// The position in the table is the code less the first code. The sign is tested before the cast,
// since a negative index would turn into a huge unsigned one.
std::string DaTabela(const char* const* tabela, size_t n, int32_t codigo, int32_t primeiro) {
    const int32_t i = codigo - primeiro;
    return i >= 0 && static_cast<size_t>(i) < n ? tabela[i] : "";
}

}  // namespace

// Weights run from the right, 2 to 9 and then 2 again. For 112223330001 the sum is 102, the
// remainder 3 and the digit 8.
int32_t CalculaDigitoCNPJ(int32_t tipo, const std::string& digitos) {
    const std::string b = Base(digitos, tipo == 2 ? 13 : 12);
    int32_t soma = 0, peso = 2;
    for (size_t i = b.size(); i-- > 0;) {
        soma += Digito(b[i]) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    return DigitoDoResto(soma);
}

int32_t CalculaDigitoCPF(int32_t tipo, const std::string& digitos) {
    const std::string b = Base(digitos, tipo == 2 ? 10 : 9);
    int32_t soma = 0, peso = 2;
    // Unlike the CNPJ, the weight never starts over: it reaches 10 for the first digit and 11 for
    // the second.
    for (size_t i = b.size(); i-- > 0;) soma += Digito(b[i]) * peso++;
    return DigitoDoResto(soma);
}

void FormataCPFCNPJ(char* buffer, bool aplicaMascara) {
    if (!buffer) return;
    if (!aplicaMascara) {
        // The write position never passes the read position, so the text can shrink in its own
        // buffer.
        char* d = buffer;
        for (const char* p = buffer; *p; ++p)
            if (*p != '.' && *p != '-' && *p != '/') *d++ = *p;
        *d = '\0';
        return;
    }
    // The length alone picks the mask, so the text must come without one: a masked CPF also has 14
    // characters. The copy is needed because the result goes back into the same buffer.
    const std::string t = buffer;
    std::string r;
    if (t.size() == 11)
        r = t.substr(0, 3) + '.' + t.substr(3, 3) + '.' + t.substr(6, 3) + '-' + t.substr(9, 2);
    else if (t.size() == 14)
        r = t.substr(0, 2) + '.' + t.substr(2, 3) + '.' + t.substr(5, 3) + '/' + t.substr(8, 4) + '-' + t.substr(12, 2);
    else
        return;
    std::memcpy(buffer, r.c_str(), r.size() + 1);
}

std::string AplicaMascaraPontos(const std::string& texto, const std::string& modelo) {
    std::string r;
    size_t k = 0;   // position in the pattern
    for (char c : texto) {
        // A dot is added where the pattern has one and the text does not; a dot already typed just
        // takes that place. Other pattern characters merely count positions, and text beyond the
        // pattern is copied as it is.
        while (k < modelo.size() && modelo[k] == '.' && c != '.') {
            r += '.';
            ++k;
        }
        r += c;
        ++k;
    }
    return r;
}

void AcrescentaDigitoModulo11(int32_t numero, char* buffer) {
    if (!buffer) return;
    if (numero == 0) {
        std::strcpy(buffer, "00000");
        return;
    }
    std::string t = std::to_string(numero);
    int32_t soma = 0;
    // The weights fall towards 4 at the last digit, whatever the length: 6, 5, 4 for three digits.
    int32_t peso = static_cast<int32_t>(t.size()) + 3;
    for (char c : t) soma += Digito(c) * peso--;
    const int32_t r = soma % 11;
    // This rule differs from DigitoDoResto: remainder 0 gives 1 and remainder 1 gives 0.
    const int32_t digito = r == 0 ? 1 : r == 1 ? 0 : 11 - r;
    t += static_cast<char>('0' + digito);
    std::memcpy(buffer, t.c_str(), t.size() + 1);
}

void AcrescentaDigitoCodigo4(int32_t numero, char* buffer) {
    if (!buffer) return;
    // Widening before the negation keeps the smallest 32-bit number from overflowing.
    std::string t = std::to_string(numero < 0 ? -static_cast<int64_t>(numero) : numero);
    if (t.size() < 4) t.insert(0, 4 - t.size(), '0');
    const int32_t soma = 4 * Digito(t[0]) + 5 * Digito(t[1]) + 7 * Digito(t[2]) + 6 * Digito(t[3]);
    // The result lies between 1 and 11; taking 10 off turns 10 into 0 and 11 into 1.
    int32_t digito = 11 - soma % 11;
    if (digito > 9) digito -= 10;
    t += static_cast<char>('0' + digito);
    std::memcpy(buffer, t.c_str(), t.size() + 1);
}

bool DigitoModulo10Confere(int32_t soma, int32_t digito, int32_t modulo) {
    if (modulo <= 0) return false;
    const int32_t r = soma % modulo;
    // Remainder 0 needs its own case, because no single digit equals the modulus 10.
    return r == 0 ? digito == 0 : digito + r == modulo;
}

bool TextoParaDigitos(const std::string& texto, std::vector<int32_t>& digitos, bool somenteDigitos) {
    digitos.clear();
    for (char c : texto) {
        if (somenteDigitos && (c < '0' || c > '9')) return false;
        // Without the flag, other characters go in as their distance from '0', so 'A' becomes 17.
        // The unsigned cast keeps accented letters positive.
        digitos.push_back(static_cast<unsigned char>(c) - '0');
    }
    return true;
}

int32_t SomaPonderada(const std::vector<int32_t>& digitos, int32_t pesoA, int32_t pesoB) {
    int32_t soma = 0;
    // Written as i + 1 < size so that an empty vector does not wrap around; with no element or
    // one, the sum is 0.
    for (size_t i = 0; i + 1 < digitos.size(); ++i) soma += digitos[i] * (i % 2 == 0 ? pesoB : pesoA);
    return soma;
}

bool ValidaDigitoGS1Peso3(const std::string& codigo) { return ValidaGS1(codigo, 3, 1); }
bool ValidaDigitoGS1Peso1(const std::string& codigo) { return ValidaGS1(codigo, 1, 3); }

std::string ConverteUFCodigoIBGE(const std::string& texto) {
    const bool porCodigo = TodosDigitos(texto);
    for (const UF& uf : kUFs) {
        if (porCodigo && texto == uf.codigo) return uf.sigla;
        if (!porCodigo && IguaisSemCaixa(texto, uf.sigla)) return uf.codigo;
    }
    return "";
}

int32_t CalculaDigitoMunicipio(int32_t codigo) {
    // A seven-digit code carries its check digit, which is dropped first.
    if (codigo > 999999) codigo /= 10;
    // These codes carry a digit that the general rule does not give: 220191 would compute 1 but
    // uses 9.
    switch (codigo) {
    case 220191: case 520393: return 9;
    case 220198: return 8;
    case 220225: case 315213: case 430587: return 1;
    case 261153: return 3;
    case 311783: return 6;
    case 520396: return 2;
    default: break;
    }
    char t[8];
    std::snprintf(t, sizeof t, "%06d", codigo < 0 ? 0 : codigo % 1000000);
    int32_t soma = 0;
    for (int i = 0; i < 6; ++i) {
        // Weights 1 and 2 alternate and the digits of a two-digit product are added. For 355030
        // that is 3 + 1 + 5 + 0 + 3 + 0 = 12, giving 8.
        const int32_t p = Digito(t[i]) * (i % 2 == 0 ? 1 : 2);
        soma += p / 10 + p % 10;
    }
    return (10 - soma % 10) % 10;
}

bool ValidaCodigoMunicipio(const std::string& codigo, const std::string& uf, int32_t& erro) {
    erro = 0;
    if (codigo.size() != 7 || !TodosDigitos(codigo) || codigo[0] == '0') {
        erro = 5474;
        return false;
    }
    // The four digits after the state are the municipality's own number, which cannot be zero.
    if (codigo.compare(2, 4, "0000") == 0) {
        erro = 5475;
        return false;
    }
    if (!uf.empty()) {
        // The state may come as abbreviation or code. An unknown one gives an empty text, which
        // matches no prefix and ends in 5476.
        const std::string codigoUF = TodosDigitos(uf) ? uf : ConverteUFCodigoIBGE(uf);
        if (codigo.compare(0, 2, codigoUF) != 0 || codigoUF.size() != 2) {
            erro = 5476;
            return false;
        }
    }
    const int32_t numero = std::stoi(codigo);
    if (CalculaDigitoMunicipio(numero / 10) != numero % 10) {
        erro = 5477;
        return false;
    }
    return true;
}

bool ValidaCodigoPais(int32_t codigo, int32_t& erro) {
    erro = 0;
    if (codigo < 10 || codigo > 9999) {
        erro = 5480;
        return false;
    }
    switch (codigo) {
    // Accepted before the calculation, which would refuse them: 1504 computes 3, not 4.
    case 1504: case 1508: case 3595: case 4525: case 4885: case 4985: case 6781: case 7370: return true;
    default: break;
    }
    // The last digit is the check digit; the others weigh 2, 3, 4 from the right. For 1058 the sum
    // is 14, the remainder 3 and the digit 8.
    int32_t resto = codigo / 10, soma = 0, peso = 2;
    for (; resto > 0; resto /= 10) soma += (resto % 10) * peso++;
    if (DigitoDoResto(soma) != codigo % 10) {
        erro = 5481;
        return false;
    }
    return true;
}

bool ValidaCSTIPI(const std::string& codigo, char direcao, int32_t& erro) {
    static const char* const kEntrada[] = {"00", "01", "02", "03", "04", "05", "49"};
    static const char* const kSaida[] = {"50", "51", "52", "53", "54", "55", "99"};
    erro = 0;
    const char d = static_cast<char>(MaiusculaCP1252(static_cast<unsigned char>(direcao)));
    // An unknown direction fails with the error still 0, so callers must test the result and not
    // just the error.
    if (d != 'E' && d != 'S') return false;
    const bool entrada = d == 'E';
    if (codigo.empty()) {
        erro = entrada ? 5130 : 5127;
        return false;
    }
    // Both lists must keep the same length, or this choice between arrays would no longer compile
    // as a loop range.
    for (const char* c : entrada ? kEntrada : kSaida)
        if (IguaisSemCaixa(codigo, c)) return true;
    erro = entrada ? 5129 : 5128;
    return false;
}

bool CSTICMSSemDebito(const std::string& codigo) {
    // The endings 40, 41, 50, 51 and 90 after a first digit of 0, 1 or 2. The match is exact, so a
    // two-digit "41" is not found.
    static const char* const kCodigos[] = {"040", "041", "050", "051", "090", "140", "141", "150",
                                           "151", "190", "240", "241", "250", "251", "290"};
    for (const char* c : kCodigos)
        if (codigo == c) return true;
    return false;
}

std::string TextoModalidadeTransporte(int32_t codigo) {
    // The order is the code itself, so a new text can only go at the end.
    static const char* const k[] = {"Rodoviário", "Ferroviário", "Rodo-Ferroviário", "Aquaviário",
                                    "Dutoviário", "Aéreo",       "Outras"};
    return DaTabela(k, std::size(k), codigo, 0);
}

std::string TextoViaTransporteInternacional(int32_t codigo) {
    static const char* const k[] = {"Marítima",  "Fluvial",    "Lacustre",
                                    "Aérea",     "Postal",     "Ferroviária",
                                    "Rodoviária", "Conduto / Rede Transmissão", "Meios Próprios",
                                    "Entrada / Saída ficta"};
    return DaTabela(k, std::size(k), codigo, 1);
}

std::string TextoTipoImportacao(int32_t codigo) {
    static const char* const k[] = {"Importação por conta própria", "Importação por conta e ordem",
                                    "Importação por encomenda"};
    return DaTabela(k, std::size(k), codigo, 1);
}

std::string TextoModalidadeFrete(int32_t codigo) {
    switch (codigo) {
    case 0: return "Emitente";
    case 1: return "Destinatário";
    case 2: return "Terceiro";
    case 9: return "Sem frete";
    default: return "";
    }
}

std::string TextoPresencaComprador(char codigo) {
    switch (codigo) {
    case '0': return "Não se aplica";
    case '1': return "Operação presencial";
    case '2': return "Operação não presencial, pela Internet";
    case '3': return "Operação não presencial, Teleatendimento";
    case '9': return "Operação não presencial, outros";
    default: return "";
    }
}
