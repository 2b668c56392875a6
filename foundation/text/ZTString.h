#pragma once
// The system's string (Windows-1252 bytes) with formatting into a new string,
// splitting, padding, trimming and prefix and suffix tests.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/ZTArray.h"

class CZTString : public std::string {
public:
    CZTString() = default;
    CZTString(const std::string& texto) : std::string(texto) {}   // NOLINT: a string is a CZTString
    CZTString(char c, int32_t repeticoes) : std::string(repeticoes > 0 ? static_cast<size_t>(repeticoes) : 0, c) {}
    CZTString(const char* texto) : std::string(texto ? texto : "") {}   // NOLINT
    CZTString(const char16_t* texto);                                   // NOLINT: converted to Windows-1252
    CZTString(const char* texto, int32_t n);
    CZTString(const char16_t* texto, int32_t n);
    CZTString(const unsigned char* texto) : CZTString(reinterpret_cast<const char*>(texto)) {}   // NOLINT

    // printf-style formatting into a new string; numbers never take the
    // process locale's separators.
    [[nodiscard]] static CZTString Format(const char* formato, ...) __attribute__((format(printf, 1, 2)));
    [[nodiscard]] static CZTString Format(const char* formato, va_list argumentos);

    int32_t ProcuraUltimo(const char* parte) const;        // -1 when absent; overlapping hits count
    int32_t ContaOcorrencias(const char* parte) const;     // overlapping hits count
    void Separa(char separador, bool ignoraVazios, CZTArray<CZTString, const CZTString&>& partes) const;

    void TiraBrancosDireita();
    void SomenteDigitos();
    void TiraAspas();
    bool ComecaCom(const char* prefixo) const;
    bool TerminaCom(const char* sufixo) const;
    void CompletaEsquerda(int32_t largura, char preenchimento = ' ');
    void CompletaDireita(int32_t largura, char preenchimento = ' ');
    // Append every position of the character or text (overlapping ones too); answer -1.
    int32_t PosicoesCaractere(char c, std::vector<int>& posicoes) const;
    int32_t PosicoesTexto(const char* parte, std::vector<int>& posicoes) const;
    int32_t ParaInteiro() const;
    void Acrescenta(const std::string& separador, const std::string& texto, bool sempre);
    void Abrevia(int32_t largura);
    [[nodiscard]] CZTString Trecho(int32_t inicio, int32_t fim) const;
    bool NaoVazio() const { return !empty(); }
};
