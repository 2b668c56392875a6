/*
 * Derives, stores and checks password verifiers. Writing takes a random salt, a verifier computed
 * with it and a record that receives both; checking reads the salt back from the record and
 * derives again with the rounds that the stored form calls for.
 */
#include "suite/verificador/VerificadorSenha.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

#include "foundation/text/Texto.h"

namespace {

constexpr int kBytesVerificador = 12;   // 12 bytes are 16 Base64 characters, no padding

std::string Verificador(const std::string& senha, const uint8_t (&sal)[kTamanhoSalVerificador], int iteracoes) {
    const std::string maiusculas = ParaMaiusculas(senha);
    unsigned char chave[kBytesVerificador];
    if (PKCS5_PBKDF2_HMAC(maiusculas.data(), static_cast<int>(maiusculas.size()), sal, kTamanhoSalVerificador,
                          iteracoes, EVP_sha256(), kBytesVerificador, chave) != 1)
        return {};
    // 4 * 12 / 3 + 1 = 17: 16 characters and the terminator that EVP_EncodeBlock adds.
    unsigned char texto[4 * kBytesVerificador / 3 + 1];
    const int n = EVP_EncodeBlock(texto, chave, kBytesVerificador);
    OPENSSL_cleanse(chave, sizeof chave);
    return std::string(reinterpret_cast<const char*>(texto), static_cast<size_t>(n));
}

}  // namespace

bool VerificadorAntigo(const std::string& verificador) {
    // '$' is not a Base64 character, so the first character tells the two forms apart.
    return !verificador.empty() && verificador.front() != kMarcaVerificador;
}

std::string CalculaVerificadorSenha(const std::string& senha, const uint8_t (&sal)[kTamanhoSalVerificador]) {
    const std::string texto = Verificador(senha, sal, kIteracoesVerificador);
    // A failed derivation stays empty; with the mark added it would look like a verifier.
    return texto.empty() ? texto : kMarcaVerificador + texto;
}

bool SorteiaSalVerificador(uint8_t (&sal)[kTamanhoSalVerificador]) {
    return RAND_bytes(sal, kTamanhoSalVerificador) == 1;
}

void GravaVerificadorUsuario(REG_DPL_USUARIOS& usuario, const std::string& verificador,
                             const uint8_t (&sal)[kTamanhoSalVerificador]) {
    std::memset(usuario.cSenha, 0, sizeof usuario.cSenha);
    // At most size - 1 bytes are copied over the zeroed field, so a terminator remains.
    std::memcpy(usuario.cSenha, verificador.data(), std::min(verificador.size(), sizeof usuario.cSenha - 1));
    std::memcpy(usuario.cReservado, sal, kTamanhoSalVerificador);
}

bool ConfereSenhaUsuario(const REG_DPL_USUARIOS& usuario, const std::string& senha) {
    uint8_t sal[kTamanhoSalVerificador];
    std::memcpy(sal, usuario.cReservado, kTamanhoSalVerificador);
    // strnlen stops at the field's end even when no terminator is there.
    const std::string esperado(usuario.cSenha, strnlen(usuario.cSenha, sizeof usuario.cSenha));
    const std::string calculado = VerificadorAntigo(esperado)
                                      ? Verificador(senha, sal, kIteracoesVerificadorAntigo)
                                      : CalculaVerificadorSenha(senha, sal);
    // CRYPTO_memcmp takes one length for both sides, so the sizes must agree first. An empty
    // result means a failed derivation and must not match an empty field.
    if (calculado.empty() || calculado.size() != esperado.size()) return false;
    return CRYPTO_memcmp(calculado.data(), esperado.data(), calculado.size()) == 0;
}
