#pragma once
// The text steps every layer needs on its fixed-width record fields and
// read-back values: a two-sided trim, a copy into a fixed-width field and the
// read of one.
// They live here, below the foundation, so the Windows layer shares them;
// foundation/text/Texto.h offers them to everyone above.
#include <cstddef>
#include <string>
#include <string_view>

// Space, tab, line breaks, vertical tab and form feed.
inline constexpr std::string_view kBrancos = " \t\r\n\v\f";

// The text without the leading and trailing characters of `brancos`.
std::string TextoAparado(std::string_view texto, std::string_view brancos = kBrancos);

// Copies at most largura - 1 bytes into the field and zero-fills the rest, so
// the field always ends with a zero; nothing is written when largura is 0.
void CopiaParaCampo(char* campo, size_t largura, std::string_view texto);

// The text a fixed-width field holds: its bytes up to the first zero, at most
// largura of them (a field filled to its width has no zero).
std::string TextoDoCampo(const char* campo, size_t largura);
template <size_t N>
std::string TextoDoCampo(const char (&campo)[N]) {
    return TextoDoCampo(campo, N);
}
