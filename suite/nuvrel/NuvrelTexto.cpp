// Texts of the utility library: fixed-width fields, dates and times, and the
// descriptions of the COO log kinds.
#include <algorithm>
#include <cstring>

#include "foundation/dates/DMA.h"
#include "suite/nuvrel/Nuvrel.h"

// The result is exactly largura bytes, whatever the input: longer text loses its tail, even when
// right-aligned, and shorter text is padded on the side opposite to the alignment.
std::string CJQLGenerica::FormataCampo(const std::string& texto, uint16_t largura, bool alinhaDireita,
                                       bool preencheZeros) {
    std::string campo = texto.substr(0, std::min<size_t>(texto.size(), largura));
    // A control character (a line break in a stored text) would break the
    // line the field is part of: it becomes a blank.
    for (char& c : campo)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    // The cut above guarantees campo.size() <= largura, so this unsigned subtraction cannot wrap.
    // Zeros go wherever the padding goes: "123" in 6 gives "000123" right-aligned but "123000"
    // left-aligned.
    const std::string enchimento(largura - campo.size(), preencheZeros ? '0' : ' ');
    return alinhaDireita ? enchimento + campo : campo + enchimento;
}

std::string MontaData(uint16_t dia, bool anoDoisDigitos) {
    if (!DMAValido(dia)) return {};
    char texto[16] = {};
    // The converter's flag asks for the long year, hence the negation.
    DMAParaTexto(dia, texto, !anoDoisDigitos);
    return texto;
}

std::string MontaMesAno(uint16_t mesAno, bool anoDoisDigitos) {
    if (!MAValido(mesAno)) return {};
    char texto[16] = {};
    MAParaTexto(mesAno, texto, !anoDoisDigitos);
    return texto;
}

// The time is packed as decimal digits: 102030 splits into 10, 1020 % 100 = 20 and 30. An invalid
// value gives an empty string.
std::string MontaHora(int32_t hhmmss, bool comSegundos) {
    if (hhmmss < 0 || hhmmss > 235959) return {};
    const int h = hhmmss / 10000, m = hhmmss / 100 % 100, s = hhmmss % 100;
    // The range check alone would let 126000 through, with 60 minutes.
    if (m > 59 || s > 59) return {};
    auto dois = [](int v) { return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)}; };
    std::string texto = dois(h) + ":" + dois(m);
    if (comSegundos) texto += ":" + dois(s);
    return texto;
}

// Gives minutes since midnight and drops the seconds: 102030 becomes 10 * 60 + 20 = 620. A
// negative time gives 0, the same as midnight.
uint16_t ConverteHoraLongParaUSHORT(int32_t hhmmss) {
    if (hhmmss < 0) return 0;
    return static_cast<uint16_t>((hhmmss / 10000) * 60 + hhmmss / 100 % 100);
}

// The caller receives a pointer to static text and must not free it.
void _JQL_DescricaoUltimoCOO(uint8_t tipo, const char** texto) {
    if (!texto) return;
    static const char* const kVazio = "";
    struct Par {
        uint8_t tipo;
        const char* texto;
    };
    static constexpr Par kTipos[] = {
        {1, "Abertura do Dia"},
        {2, "Leitura X"},
        {3, "Suprimento"},
        {4, "Sangria"},
        {5, "Cupom Fiscal - Abertura"},
        {6, "Relatório Gerencial"},
        {7, "Relatório Gerencial TEF"},
        {8, "Redução Z"},
        {9, "Cancelamento Cupom Fiscal Anterior"},
        {10, "Cupom Fiscal - Cancelado"},
        {12, "Leitura Memória Fiscal - Redução"},
        {16, "ECF Duplano - Base Local"},
        {18, "Cupom Fiscal - Finalização"},
        {19, "Cupom Fiscal - Pré-Venda - Abertura"},
        {20, "Comprovante Não Fiscal Vinculado"},
        {21, "Fechamento do Dia"},
        {22, "Fechamento do Dia - ERRO"},
        {23, "Fechamento do Dia - OK"},
        {31, "Leitura X - Troca de Operador"},
        {32, "Fechamento Dia - ERRO Existe Impressoras"},
    };
    *texto = kVazio;
    // The codes have gaps: 11, for example, matches no entry and keeps the empty text set above.
    for (const auto& p : kTipos)
        if (p.tipo == tipo) *texto = p.texto;
}
