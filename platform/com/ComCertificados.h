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
// Beside the revocation list: every list the authority issued, by number, and
// the serials each one added ("<number>\t<serial>\t<name>", "-" for none).
// It only grows; the newest number is also kept in the registry (HKLM
// SOFTWARE\ZT Rezoruvi\COM\Revogacoes), so that restoring one file from an
// old copy cannot take the authority back to an older list.
inline constexpr const char* kZtComRegistroRevogacoes = "revogacoes.txt";

typedef struct x509_st X509;
typedef struct X509_crl_st X509_CRL;

// The order number the authority gave a service certificate, from its serial
// number (hexadecimal): each service certificate's is above every earlier
// one's, whatever the clocks said. 0 for a serial without one (a client's,
// or a service certificate made before the order).
uint64_t ZtComOrdemDoServico(const std::string& serie);

// The number a revocation list carries (its CRL number); 0 without one.
uint64_t ZtComNumeroDaLista(const X509_CRL* lista);
// The number of the newest list the authority `autoridade` issued at `lista`,
// from the record beside it and the registry (0 when neither knows one: an
// authority made before the record). False when the record does not parse.
bool ZtComUltimaListaEmitida(const std::string& lista, X509* autoridade, uint64_t* numero, std::string* erro);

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

// The client computers with a certificate of the authority in force (in its
// index and not on its revocation list), by name, in order; false when the
// index or the list does not read.
bool ZtComClientesEmVigor(const std::string& pastaAutoridade, std::vector<std::string>* nomes, std::string* erro);

// Adds every certificate the index holds for client computer `nome` to the
// revocation list at `lista`, signed by the authority. The entries already
// there stay; a list that is missing, does not load or is another
// authority's, or an index that does not read, is an error and nothing is
// written.
bool ZtComRevogaCertificado(const std::string& pastaAutoridade, const std::string& nome, const std::string& lista,
                            std::string* erro);

// Revokes one serial number (hexadecimal), issued by the authority or not:
// a certificate whose copies and index line are lost is retired all the same.
bool ZtComRevogaSerie(const std::string& pastaAutoridade, const std::string& serie, const std::string& lista,
                      std::string* erro);
// Revokes the certificate in the file `arquivo` (a bundle or a certificate),
// which must be one of this authority's client certificates; `nome` and
// `serie` tell which.
bool ZtComRevogaArquivo(const std::string& pastaAutoridade, const std::string& arquivo, const std::string& lista,
                        std::string* nome, std::string* serie, std::string* erro);
// Writes the revocation list again from the authority's record of
// revocations (and from the list there, when it is this authority's),
// numbered above every list issued before; `revogados` tells how many serials
// it holds. The record must read and must not be behind the registry's number
// unless the list there covers it.
bool ZtComRefazRevogados(const std::string& pastaAutoridade, const std::string& lista, int* revogados,
                         std::string* erro);

// A client computer's bundle as its installation step takes it: a client
// certificate (client-use purpose, not the service's), in force now, issued
// by the authority beside it, with its own key. False with what is wrong.
bool ZtComConferePacoteCliente(const std::string& pacote, std::string* erro);

// What a client computer keeps of the bundle `novo` it is given, when it
// holds `atual` (which may be absent): the certificate, its key, the
// authority and the authority's revocation list, which the bundle must carry.
// When both are of the same authority (`mesmaAutoridade`) the newer of their
// two lists is kept: a renewal never forgets a service certificate retired.
bool ZtComPacoteDoCaixa(const std::string& novo, const std::string& atual, std::string* conteudo,
                        bool* mesmaAutoridade, std::string* erro);

// Writes `conteudo` at `caminho` with `modo` through a temporary name and a rename.
bool ZtComGravaArquivoSeguro(const std::string& caminho, const std::string& conteudo, unsigned modo, std::string* erro);
