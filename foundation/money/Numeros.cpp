#include "foundation/money/Numeros.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/win/OleAuto.h"

namespace {

// The C runtime's "%.*f" writes into a buffer of this size.
constexpr size_t kTamanhoTexto = 40;
constexpr int kDigitosSignificativos = 17;

double ParaDouble(CURRENCY c) {
    double d = 0.0;
    VarR8FromCy(c, &d);
    return d;
}

// Out of the currency range (or not a number): 0.
CURRENCY ParaCY(double d) {
    CURRENCY c;
    c.int64 = 0;
    if (FAILED(VarCyFromR8(d, &c))) c.int64 = 0;
    return c;
}

double ArredondaSePedido(double x, int32_t n) { return n == -1 ? x : ArredondaDouble(x, n); }

// Adds one at the last digit of a digit string; answers whether a new leading
// digit was needed.
bool SomaUm(std::string& digitos) {
    for (size_t i = digitos.size(); i-- > 0;) {
        if (digitos[i] != '9') {
            ++digitos[i];
            return false;
        }
        digitos[i] = '0';
    }
    digitos.insert(digitos.begin(), '1');
    return true;
}

double Fator(char periodo) {
    if (periodo == 'D') return 1.0;
    if (periodo == 'M') return 30.0;
    return 360.0;
}

}  // namespace

// The exact decimal expansion of the double is cut to 17 significant digits and
// then to n decimals, both half away from zero, as the C runtime of the system's
// original platform prints; glibc's printf would round ties to even instead.
double ArredondaDouble(double x, int32_t n) {
    if (!std::isfinite(x)) return x;
    const int casas = n < 0 ? 6 : n;   // a negative precision means the default, 6
    if (casas >= static_cast<int>(kTamanhoTexto)) return x;   // could never fit, see below

    // d.ddd...e[+-]XX with every digit of the binary value (767 at most).
    char exato[1100];
    const auto res = std::to_chars(exato, exato + sizeof exato, std::fabs(x),
                                   std::chars_format::scientific, 800);
    if (res.ec != std::errc{}) return x;
    const std::string texto(exato, res.ptr);
    const size_t e = texto.find('e');
    std::string digitos = texto.substr(0, 1) + texto.substr(2, e - 2);
    int expoente = 0;   // of the first digit
    const char* expInicio = texto.c_str() + e + 1;
    if (*expInicio == '+') ++expInicio;
    std::from_chars(expInicio, texto.c_str() + texto.size(), expoente);

    // 17 significant digits.
    const bool sobe17 = digitos[kDigitosSignificativos] >= '5';
    digitos.resize(kDigitosSignificativos);
    if (sobe17 && SomaUm(digitos)) {
        digitos.pop_back();
        ++expoente;
    }

    // n decimals: digit i stands for 10^(expoente - i).
    const long primeiroCortado = long(expoente) + casas + 1;
    std::string mantidos;   // the value in units of 10^-casas
    if (primeiroCortado < 0) {
        mantidos = "0";
    } else if (primeiroCortado == 0) {
        mantidos = digitos[0] >= '5' ? "1" : "0";
    } else if (primeiroCortado >= kDigitosSignificativos) {
        mantidos = digitos + std::string(size_t(primeiroCortado) - kDigitosSignificativos, '0');
    } else {
        mantidos = digitos.substr(0, size_t(primeiroCortado));
        if (digitos[size_t(primeiroCortado)] >= '5') SomaUm(mantidos);
    }
    if (mantidos.size() < size_t(casas) + 1) mantidos.insert(0, size_t(casas) + 1 - mantidos.size(), '0');

    std::string saida = x < 0 ? "-" : "";
    saida += mantidos.substr(0, mantidos.size() - size_t(casas));
    if (casas > 0) saida += "." + mantidos.substr(mantidos.size() - size_t(casas));
    // A text that would not fit the runtime's buffer is outside what the
    // rounding is for: the value is given back unrounded.
    if (saida.size() >= kTamanhoTexto) return x;

    double lido = 0.0;
    const char* inicio = saida.c_str();
    if (std::from_chars(inicio, inicio + saida.size(), lido).ec != std::errc{}) return x;
    return lido;
}

float ArredondaFloat(float x, int32_t n) {
    return static_cast<float>(ArredondaDouble(static_cast<double>(x), n));
}

CURRENCY ArredondaCY(CURRENCY valor, int32_t n) {
    return ParaCY(ArredondaDouble(ParaDouble(valor), n));
}

double Potencia(double base, double expoente) { return std::exp(std::log(base) * expoente); }

CURRENCY CalculaValorPercentual(CURRENCY base, CURRENCY percentual, int32_t n) {
    if (base.int64 <= 0 || percentual.int64 <= 0) return ParaCY(0.0);
    const double r = ParaDouble(base) * (ParaDouble(percentual) / 100.0);
    return ParaCY(ArredondaSePedido(r, n));
}

CURRENCY CalculaPercentualValor(CURRENCY base, CURRENCY parte, int32_t n) {
    if (base.int64 <= 0 || parte.int64 <= 0) return ParaCY(0.0);
    const double r = ParaDouble(parte) / ParaDouble(base) * 100.0;
    return ParaCY(ArredondaSePedido(r, n));
}

CURRENCY CalculaJuros(CURRENCY capital, char tipo, CURRENCY taxa, WORD dias, char periodo,
                      int32_t n) {
    const double f = Fator(periodo);
    if (capital.int64 <= 0 || taxa.int64 <= 0) return ParaCY(0.0);
    const double c = ParaDouble(capital);
    const double k = dias / f;
    const double i = ParaDouble(taxa) / 100.0;
    double juros;
    if (tipo == 'A') {
        double parcela = c * i * Potencia(1.0 + i, k) / (Potencia(1.0 + i, k + 1.0) - 1.0);
        parcela = ArredondaSePedido(parcela, n);
        juros = parcela * (k + 1.0) - c;
    } else if (tipo == 'P') {
        double parcela = c * i / (1.0 - Potencia(1.0 + i, -k));
        parcela = ArredondaSePedido(parcela, n);
        juros = parcela * k - c;
    } else if (tipo == 'S') {
        juros = c * k * i;
    } else {
        juros = c * (Potencia(1.0 + i, k) - 1.0);
    }
    return ParaCY(ArredondaSePedido(juros, n));
}

CURRENCY CalculaJurosDiario(CURRENCY capital, char tipo, CURRENCY taxa, char periodo, int32_t n) {
    const double f = Fator(periodo);
    if (capital.int64 <= 0 || taxa.int64 <= 0) return ParaCY(0.0);
    const double c = ParaDouble(capital);
    const double r = ParaDouble(taxa) / 100.0;
    const double juros = tipo == 'S' ? c * (1.0 / f) * r : (Potencia(1.0 + r, 1.0 / f) - 1.0) * c;
    return ParaCY(ArredondaSePedido(juros, n));
}

CURRENCY CalculaTaxaJuros(CURRENCY capital, char tipo, CURRENCY jurosDiario, char periodo,
                          int32_t n) {
    const double f = Fator(periodo);
    if (capital.int64 <= 0 || jurosDiario.int64 <= 0) return ParaCY(0.0);
    const double c = ParaDouble(capital);
    const double j = ParaDouble(jurosDiario);
    const double taxa =
        tipo == 'S' ? j / (c * (1.0 / f)) * 100.0 : (Potencia((c + j) / c, f) - 1.0) * 100.0;
    return ParaCY(ArredondaSePedido(taxa, n));
}

// Printed into one buffer (reports call it for every value of every line):
// the integer digits grouped by 3 with '.', "0" when there are none, then
// ',' and the first n of the 8 decimals, cut, not rounded.
std::string FormataValor8Casas(int64_t valor, uint8_t n) {
    const bool negativo = valor < 0;
    uint64_t magnitude = negativo ? uint64_t(0) - static_cast<uint64_t>(valor) : static_cast<uint64_t>(valor);
    char digitos[24];   // the least significant first
    int quantos = 0;
    do {
        digitos[quantos++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    char texto[48];
    char* p = texto;
    if (negativo) *p++ = '-';
    const int inteiros = quantos > 8 ? quantos - 8 : 0;
    if (inteiros == 0) *p++ = '0';
    for (int i = inteiros; i > 0; --i) {
        *p++ = digitos[7 + i];
        if (i > 1 && (i - 1) % 3 == 0) *p++ = '.';
    }
    if (n != 0) *p++ = ',';
    const int casas = n < 8 ? n : 8;
    for (int k = 0; k < casas; ++k) *p++ = 7 - k < quantos ? digitos[7 - k] : '0';
    return std::string(texto, p);
}
