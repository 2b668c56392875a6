/*
 * Turns printer answers into checked digits, dates, times and amounts, and prepares texts, totals
 * and buffers for the drivers. The strict readers share one gate: DataInteira, HoraInteira and
 * QuantiaInteira convert nothing until FiguraInteira has accepted the answer, so their arithmetic
 * and fixed-position cuts see digits only. The date and time readers write their output only on
 * success and accept a null pointer for it.
 */
#include "printer/core/AuxiliaresDriver.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "printer/core/StatusDlg.h"

namespace lumeta_driver {

std::string Apara(const std::string& texto) { return TextoAparado(texto); }

std::string Corta(const char* texto, int n) {
    if (!texto || n <= 0) return {};
    // strnlen looks at no more than n characters, so a field filled to its last place without a
    // zero is read correctly.
    return std::string(texto, strnlen(texto, static_cast<size_t>(n)));
}

std::string DigitosValor(CY valor, int casas) { return SomenteDigitosStr(FormataCYCasas(valor, casas)); }

std::string ComZeros(long long numero, int largura) {
    const bool negativo = numero < 0;
    // Negating in unsigned arithmetic also covers the smallest long long, whose magnitude no long
    // long can hold.
    unsigned long long v = negativo ? 0ull - static_cast<unsigned long long>(numero)
                                    : static_cast<unsigned long long>(numero);
    std::string s;
    // The body runs once even for 0, which gives "0" and not an empty text.
    do {
        s.insert(s.begin(), static_cast<char>('0' + v % 10));
        v /= 10;
    } while (v);
    // The width counts digits only: -5 with width 3 becomes "005" here and "-005" below.
    if (static_cast<int>(s.size()) < largura) s.insert(0, static_cast<size_t>(largura) - s.size(), '0');
    if (negativo) s.insert(s.begin(), '-');
    return s;
}

void CopiaParaCaller(char* destino, const std::string& texto) {
    if (!destino) return;
    std::memcpy(destino, texto.c_str(), texto.size() + 1);
}

bool CopiaSobre(const std::string& origem, const std::string& destino) {
    if (origem.empty() || destino.empty()) return false;
    std::error_code erro;
    // With the error_code overload a failed copy comes back as false instead of as a filesystem
    // exception.
    return std::filesystem::copy_file(origem, destino, std::filesystem::copy_options::overwrite_existing, erro) &&
           !erro;
}

uint16_t TextoUI2(const std::string& texto) {
    uint16_t n = 0;
    // Text that does not convert gives 0 as well, so a caller cannot tell it from a written "0".
    if (ConverteTextoParaUI2(texto.c_str(), &n) < 0) return 0;
    return n;
}

uint32_t TextoUI4(const std::string& texto) {
    uint32_t n = 0;
    if (ConverteTextoParaUI4(texto.c_str(), &n) < 0) return 0;
    return n;
}

bool FiguraInteira(const std::string& resposta, size_t largura) {
    // Only width 0 trims; with a fixed width a blank takes a place and fails the digit test.
    const std::string texto = largura == 0 ? Apara(resposta) : resposta;
    if (texto.empty() || (largura != 0 && texto.size() != largura)) return false;
    for (char c : texto)
        if (c < '0' || c > '9') return false;
    return true;
}

bool DataInteira(const std::string& resposta, size_t largura, bool zerosValem, DMA* dia) {
    if ((largura != 6 && largura != 8) || !FiguraInteira(resposta, largura)) return false;
    if (resposta.find_first_not_of('0') == std::string::npos) {
        if (!zerosValem) return false;
        if (dia) *dia = 0;
        return true;
    }
    const DMA lida = DataImpressoraParaDMA(resposta);
    // 0 stands both for a day that does not exist and for one past the window, so the text itself
    // has to settle which.
    if (lida == 0) {
        // A real day past the last the system holds reads as 0, as it always did.
        const int d = std::stoi(resposta.substr(0, 2)), m = std::stoi(resposta.substr(2, 2));
        if (!DataImpressoraAposJanela(resposta) || d < 1 || d > 31 || m < 1 || m > 12) return false;
    }
    if (dia) *dia = lida;
    return true;
}

bool HoraInteira(const std::string& resposta, uint32_t* hhmmss) {
    if (!FiguraInteira(resposta, 6)) return false;
    const int h = std::stoi(resposta.substr(0, 2)), m = std::stoi(resposta.substr(2, 2)),
              s = std::stoi(resposta.substr(4, 2));
    if (h > 23 || m > 59 || s > 59) return false;
    if (hhmmss) *hhmmss = static_cast<uint32_t>(h * 10000 + m * 100 + s);
    return true;
}

std::optional<CY> QuantiaInteira(const std::string& resposta, size_t largura, int casas) {
    if (!FiguraInteira(resposta, largura) || casas < 0 || casas > 4) return std::nullopt;
    // Trimmed again as in FiguraInteira, since the loop below would take a blank for a digit.
    const std::string texto = largura == 0 ? Apara(resposta) : resposta;
    // Ten-thousandths: the digits scaled from `casas` implied decimals to four.
    __int128 valor = 0;
    for (char c : texto) {
        valor = valor * 10 + (c - '0');
        // Checked at each digit, so an answer of any length stops long before the 128-bit value
        // could overflow.
        if (valor > static_cast<__int128>(INT64_MAX)) return std::nullopt;
    }
    // "1234" with two decimals becomes 123400, which is 12.34; scaling can pass the 64-bit limit,
    // hence the second check.
    for (int i = casas; i < 4; ++i) valor *= 10;
    if (valor > static_cast<__int128>(INT64_MAX)) return std::nullopt;
    return CY{.int64 = static_cast<int64_t>(valor)};
}

int64_t TotalItemCalculado(int64_t precoDezMil, int64_t quantidadeDezMil, bool trunca) {
    const __int128 produto = static_cast<__int128>(precoDezMil) * quantidadeDezMil;   // 10^-8
    constexpr __int128 kCentavo = 1000000;                                           // 10^-8 per cent
    __int128 centavos = produto / kCentavo;
    // 79900 x 15000 gives 1198 cents and a remainder of 500000, exactly half: 1198 when cut, 1199
    // when rounded.
    if (!trunca && produto % kCentavo >= kCentavo / 2) ++centavos;
    return static_cast<int64_t>(centavos * 100);
}

void MostraMensagemTemporizada(const std::string& texto, DWORD milissegundos) {
    CStatusDlg janela(nullptr);
    janela.SetPeriodo(milissegundos);
    janela.SetTexto(texto);
    janela.DoModal();
}

// A documented size of 0 keeps the limit at 0, where subtracting one would wrap round to a huge
// size.
CBufferResposta::CBufferResposta(size_t tamanho, Leitura leitura, size_t folga)
    : m_limite(leitura == Leitura::Inteira ? tamanho : (tamanho > 0 ? tamanho - 1 : 0)),
      m_dados(tamanho + folga, '\0') {}

std::string CBufferResposta::Texto() const { return std::string(m_dados.data(), strnlen(m_dados.data(), m_limite)); }

}  // namespace lumeta_driver
