#pragma once
// The one check of a client's count against the list it sends, shared by
// every method of the four servers that takes both: no count is taken on
// trust, so a count that is negative, or that differs from a non-empty list
// (0 included), is refused before anything is written.
#include <cstddef>
#include <cstdint>

// `vaziaEhNenhuma`: an empty list means "none" whatever the count (where the
// list's pointer may be null and a count is then ignored); otherwise an
// empty list needs a count of 0.
inline bool ContagemConfere(int64_t quantidade, size_t tamanho, bool vaziaEhNenhuma = false) {
    if (quantidade < 0) return false;
    if (tamanho == 0) return quantidade == 0 || vaziaEhNenhuma;
    return static_cast<uint64_t>(quantidade) == tamanho;
}
