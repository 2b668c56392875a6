#pragma once
// The data-version upgrade's step journal. While "JQATUVER.DAT" lies in a
// company's data folder, a committed upgrade step has not been applied in
// full: the folder's files are part old, part new. Every server's writer
// that finds it (under its folder mark) refuses the write with 2081 and
// leaves the files alone until the master-data server finishes the step.
#include <unistd.h>

#include <string>

inline constexpr const char* kNomeJornalAtualizacao = "JQATUVER.DAT";

// Whether a committed upgrade step waits in the data folder `pasta` (with or
// without its final '/').
inline bool AtualizacaoVersaoPendente(const std::string& pasta) {
    std::string caminho = pasta;
    if (!caminho.empty() && caminho.back() != '/') caminho += '/';
    caminho += kNomeJornalAtualizacao;
    return ::access(caminho.c_str(), F_OK) == 0;
}
