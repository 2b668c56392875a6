#pragma once
// The company data folder's data version and the upgrade's step journal: the
// one place every server learns whether the folder's files are laid out the
// way this build reads and writes them.
//
// The stored version is the first two bytes (little-endian) of the master
// record "JQMESTRE.DAT". A folder at another version than this build's, or
// holding a committed upgrade step not yet applied ("JQATUVER.DAT": its files
// part old, part new), is refused by every server's readers and writers with
// 2081; only the upgrade (Tabrin's `AtualizaVersoes`) brings it to the
// current version.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

// The data version this build reads and writes.
inline constexpr uint16_t kVersaoDadosAtual = 10;
inline constexpr const char* kNomeJornalAtualizacao = "JQATUVER.DAT";
inline constexpr const char* kNomeMestreDados = "JQMESTRE.DAT";

namespace detalhe_versao {
inline std::string NaPasta(const std::string& pasta, const char* nome) {
    std::string caminho = pasta;
    if (!caminho.empty() && caminho.back() != '/') caminho += '/';
    return caminho + nome;
}
}  // namespace detalhe_versao

// Whether a committed upgrade step waits in the data folder `pasta` (with or
// without its final '/').
inline bool AtualizacaoVersaoPendente(const std::string& pasta) {
    const std::string caminho = detalhe_versao::NaPasta(pasta, kNomeJornalAtualizacao);
    return ::access(caminho.c_str(), F_OK) == 0;
}

// Reads the stored data version of the folder `pasta` into `*versao`: 0 and
// the version on success; a folder without a master record yet (a new
// company: Tabrin writes it at this build's version) and a stored 0 (the
// zeros of a record never written) are this build's version. Any other
// failure (unreadable file, a record shorter than its version) answers its
// errno (EIO for a short record) and leaves `*versao` 0.
inline int LeVersaoDadosPasta(const std::string& pasta, uint16_t* versao) {
    *versao = 0;
    const std::string caminho = detalhe_versao::NaPasta(pasta, kNomeMestreDados);
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) return errno;
        *versao = kVersaoDadosAtual;
        return 0;
    }
    uint8_t bytes[2] = {};
    ssize_t lidos = 0;
    int erro = 0;
    while (lidos < 2) {
        const ssize_t n = ::pread(fd, bytes + lidos, static_cast<size_t>(2 - lidos), lidos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) erro = errno;
        if (n <= 0) break;
        lidos += n;
    }
    const off_t tamanho = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    if (erro != 0) return erro;
    if (tamanho == 0) {   // created, nothing written yet
        *versao = kVersaoDadosAtual;
        return 0;
    }
    if (lidos < 2) return EIO;
    const uint16_t v = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    *versao = v == 0 ? kVersaoDadosAtual : v;
    return 0;
}

// Why the folder `pasta` cannot be read or written in this build's layouts
// (a text for the server's log), or empty when it can: a committed upgrade
// step waits, the stored version cannot be read, or it is not this build's.
inline std::string MotivoPastaForaDaVersao(const std::string& pasta) {
    if (AtualizacaoVersaoPendente(pasta))
        return "Atualização da versão dos dados em andamento na pasta " + pasta;
    uint16_t versao = 0;
    const int erro = LeVersaoDadosPasta(pasta, &versao);
    if (erro != 0)
        return "Falha ao ler a versão dos dados em " + detalhe_versao::NaPasta(pasta, kNomeMestreDados) +
               ", Erro: " + std::to_string(erro);
    if (versao != kVersaoDadosAtual)
        return "Pasta " + pasta + " na versão de dados " + std::to_string(versao) + "; este programa lê e grava a " +
               std::to_string(kVersaoDadosAtual) + ": atualize os dados (scripts/atualiza-dados EMPRESA)";
    return "";
}
