#include "foundation/files/ArquivoTexto.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/win/CodePage.h"
#include "platform/win/FileShare.h"

namespace {

bool EhBranco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

bool CArquivoTexto::Le(const char* caminho) {
    m_linhas.clear();
    if (!caminho || !*caminho) return false;
    SharedFile f = SharedFile::Open(caminho, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!f.valid()) return false;

    // A read that fails, or a file that ends before the length it had when
    // opened, is a failure: a cut file must not pass for the whole one.
    struct stat st {};
    if (::fstat(f.fd(), &st) != 0) return false;
    std::string dados;
    char bloco[65536];
    for (;;) {
        const ssize_t n = ::read(f.fd(), bloco, sizeof(bloco));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        dados.append(bloco, static_cast<size_t>(n));
    }
    f.Close();
    if (dados.size() < static_cast<size_t>(st.st_size)) return false;

    if (dados.size() > 2 && static_cast<unsigned char>(dados[0]) == 0xEF &&
        static_cast<unsigned char>(dados[1]) == 0xBB && static_cast<unsigned char>(dados[2]) == 0xBF)
        dados = Utf8ToCp1252(dados.substr(3));
    return SeparaLinhas(dados.size(), dados.data());
}

bool CArquivoTexto::SeparaLinhas(size_t tamanho, char* buffer) {
    m_linhas.clear();
    if (!buffer) return true;
    size_t inicio = 0;
    for (size_t i = 0; i < tamanho; ++i) {
        if (buffer[i] != '\n') continue;
        size_t fim = i;
        buffer[i] = '\0';
        if (fim > inicio && buffer[fim - 1] == '\r') {
            --fim;
            buffer[fim] = '\0';
        }
        m_linhas.emplace_back(buffer + inicio, fim - inicio);
        inicio = i + 1;
    }
    size_t a = inicio;
    size_t b = tamanho;
    // The tail stops at a zero byte, as a text in memory would.
    for (size_t k = inicio; k < tamanho; ++k)
        if (buffer[k] == '\0') {
            b = k;
            break;
        }
    while (a < b && EhBranco(buffer[a])) ++a;
    while (b > a && EhBranco(buffer[b - 1])) --b;
    if (b > a) m_linhas.emplace_back(buffer + a, b - a);
    return true;
}
