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
// Every certificate the authority issued, one line each: its serial number in
// hexadecimal, "cliente" or "servico", and the name it was issued to.
inline constexpr const char* kZtComIndiceEmitidos = "indice.txt";

// Makes the authority in `pasta` (created 0700) unless it is there already;
// `criada` tells which. A new authority starts with an empty revocation list
// and an empty index; one made before the index gets it from its copies.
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
// certificate. Its serial goes into the authority's index first, and a copy
// stays with the authority: a client computer's under emitidos/<nome>/, the
// service's under servico/. A client computer has one certificate in force,
// and so has the service: those issued before (to the name, or to the
// service) are revoked first (`anterioresRevogados` tells how many); when the
// revocation list cannot be rewritten nothing is issued.
bool ZtComEmiteCertificado(const std::string& pastaAutoridade, const ZtComPedidoCertificado& pedido,
                           const std::string& destino, std::string* erro, int* anterioresRevogados = nullptr);

// Adds every certificate the index holds for client computer `nome` to the
// revocation list at `lista`, signed by the authority. The entries already
// there stay; a list that is missing, does not load or is another
// authority's, or an index that does not read, is an error and nothing is
// written.
bool ZtComRevogaCertificado(const std::string& pastaAutoridade, const std::string& nome, const std::string& lista,
                            std::string* erro);

// A client computer's bundle as its installation step takes it: a client
// certificate (client-use purpose, not the service's), in force now, issued
// by the authority beside it, with its own key. False with what is wrong.
bool ZtComConferePacoteCliente(const std::string& pacote, std::string* erro);

// Writes `conteudo` at `caminho` with `modo` through a temporary name and a rename.
bool ZtComGravaArquivoSeguro(const std::string& caminho, const std::string& conteudo, unsigned modo, std::string* erro);
