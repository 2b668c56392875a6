/*
 * Matches a name by recursion over two C strings, and passes a folder's entries through that match
 * before asking the system for their type.
 */
#include "foundation/files/ListaPadrao.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

char Maiuscula(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool Digito(char c) { return c >= '0' && c <= '9'; }

bool Confere(const char* n, const char* p, bool soDigitos) {
    for (;;) {
        if (*p == 0) return *n == 0;
        if (*p == '*') {
            // Every split point, the empty run first.
            for (const char* k = n;; ++k) {
                // For "JQAP*.DAT" and "JQAP1226.DAT" the rest ".DAT" is tried against "1226.DAT",
                // "226.DAT", "26.DAT", "6.DAT" and then ".DAT", which matches.
                if (Confere(k, p + 1, soDigitos)) return true;
                // Tested after the recursive try, so a final '*' can still match an empty rest.
                if (*k == 0 || (soDigitos && !Digito(*k))) return false;
            }
        }
        if (*n == 0) return false;
        if (*p == '?') {
            if (soDigitos && !Digito(*n)) return false;
        } else if (Maiuscula(*p) != Maiuscula(*n)) {
            return false;
        }
        ++p;
        ++n;
    }
}

}  // namespace

bool NomeConferePadrao(const std::string& nome, const std::string& padrao, bool soDigitos) {
    return Confere(nome.c_str(), padrao.c_str(), soDigitos);
}

std::vector<std::string> ListaArquivosPadrao(const std::string& pasta, const std::string& padrao, bool soDigitos) {
    std::vector<std::string> nomes;
    DIR* d = ::opendir(pasta.empty() ? "." : pasta.c_str());
    if (!d) return nomes;
    std::string base = pasta;
    if (!base.empty() && base.back() != '/') base += '/';
    while (dirent* e = ::readdir(d)) {
        const std::string nome = e->d_name;
        if (nome == "." || nome == ".." || !NomeConferePadrao(nome, padrao, soDigitos)) continue;
        struct stat st {};
        // stat follows links, so a link to a regular file is listed; an entry gone since readdir
        // is skipped.
        if (::stat((base + nome).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        nomes.push_back(nome);
    }
    ::closedir(d);
    // readdir promises no order. This one is by byte, capitals before small letters.
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}
