#pragma once
// The installation's own certificate authority for remote activation: its key
// and certificate, the service's and the client computers' certificates, and
// the list of revoked ones. Keys are EC P-256 and are written owner-only
// (0600), every file through a temporary name and a rename.
#include <cstdint>
#include <string>
#include <vector>

// Files of the authority in its folder.
inline constexpr const char* kZtComAutoridadeCertificado = "autoridade.pem";
inline constexpr const char* kZtComAutoridadeChave = "autoridade.key";
inline constexpr const char* kZtComListaRevogados = "revogados.pem";

// Makes the authority in `pasta` (created 0700) unless it is there already;
// `criada` tells which.
bool ZtComCriaAutoridade(const std::string& pasta, const std::string& nome, bool* criada, std::string* erro);

struct ZtComPedidoCertificado {
    std::string nome;                   // common name: the computer's name
    bool servico = false;               // the service (server use) or a client computer (client use)
    std::vector<std::string> nomesHost;  // the service's host names and addresses
    int64_t inicioSegundos = -300;      // validity, from now (the real clock: TLS checks it)
    int64_t fimSegundos = 10LL * 366 * 24 * 3600;
    std::string listaRevogados;         // a client's earlier certificates go there (default: the authority's revogados.pem)
};

// Issues a certificate with the authority of `pastaAutoridade` and writes the
// bundle at `destino` (0600): the certificate, its key and the authority's
// certificate. A copy of every certificate stays with the authority, by
// serial number: a client computer's under emitidos/<nome>/, the service's
// under servico/. A client computer has one certificate in force: those
// issued to the name before are revoked first (`anterioresRevogados` tells
// how many); when the revocation list cannot be rewritten nothing is issued.
bool ZtComEmiteCertificado(const std::string& pastaAutoridade, const ZtComPedidoCertificado& pedido,
                           const std::string& destino, std::string* erro, int* anterioresRevogados = nullptr);

// Adds every certificate issued to client computer `nome` to the revocation
// list at `lista`, signed by the authority. The entries already there stay;
// a list that is there but does not load, or another authority's, is an
// error and is left as it is.
bool ZtComRevogaCertificado(const std::string& pastaAutoridade, const std::string& nome, const std::string& lista,
                            std::string* erro);

// Writes `conteudo` at `caminho` with `modo` through a temporary name and a rename.
bool ZtComGravaArquivoSeguro(const std::string& caminho, const std::string& conteudo, unsigned modo, std::string* erro);
