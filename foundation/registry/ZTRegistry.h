/*
 * Wraps one registry key handle in an owning object and adds free functions that take root, subkey
 * and value name in a single call. An object starts empty, or with a handle or machine name, and
 * gains its key through the open and create methods or Assume; the reads, writes, listings and
 * deletions then work on that key. Write and open results come back as error numbers, while the
 * number and text reads hand back the caller's default instead.
 */
#pragma once
// Registry access: the key class of the suite and its one-call wrappers.
// Results are Win32 error numbers (0 = success); nothing here throws.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/Registry.h"
#include "platform/win/WinTypes.h"

// Copying is deleted because two objects holding the same handle would each take it as theirs to
// close.
class CZTRegistry {
public:
    CZTRegistry();
    explicit CZTRegistry(HKEY chave);
    explicit CZTRegistry(const std::string& maquina);
    ~CZTRegistry();
    CZTRegistry(const CZTRegistry&) = delete;
    CZTRegistry& operator=(const CZTRegistry&) = delete;

    LONG Conecta(HKEY raiz, HKEY& raizConectada) const;
    // A failed open leaves the object with no key, even if one was open before. Ask for gravavel
    // before writing or deleting through the opened key.
    LONG Abre(HKEY raiz, const std::string& subchave, bool gravavel = false);
    LONG AbreUsuario(const std::string& subchave, bool gravavel = false);
    LONG AbreMaquina(const std::string& subchave, bool gravavel = false);
    LONG Cria(HKEY raiz, const std::string& subchave);
    LONG CriaUsuario(const std::string& subchave);
    LONG CriaMaquina(const std::string& subchave);
    void Fecha();

    DWORD QuantidadeChaves() const;
    DWORD QuantidadeValores() const;
    void ListaChaves(std::vector<std::string>& nomes) const;
    void ListaValores(std::vector<std::string>& nomes) const;
    LONG ApagaChave(const std::string& nome);
    LONG ApagaValor(const std::string& nome);
    void ApagaValores();

    DWORD LeNumero(const std::string& nome, DWORD padrao) const;
    std::string LeTexto(const std::string& nome, const char* padrao = nullptr, bool expande = false) const;
    DWORD TipoValor(const std::string& nome) const;
    // tamanho goes in as the buffer's capacity and comes out as the bytes read: 8 in, 3 out for a
    // three-byte value.
    LONG LeBinario(const std::string& nome, BYTE* buffer, DWORD* tamanho) const;

    LONG GravaNumero(const std::string& nome, DWORD valor);
    LONG GravaTexto(const std::string& nome, const char* texto);
    // The text passes as a C string, so it ends at its first zero character.
    LONG GravaTexto(const std::string& nome, const std::string& texto) { return GravaTexto(nome, texto.c_str()); }
    LONG GravaBinario(const std::string& nome, const BYTE* dados, DWORD tamanho);

    HKEY GetChave() const { return m_chave; }
    bool EstaAberta() const { return m_chave != nullptr; }
    void Assume(HKEY chave);      // takes over a handle, closing the current key
    HKEY Libera();                // forgets the handle without closing it
    void SetGravaVazio(int32_t gravaVazio) { m_gravaVazio = gravaVazio; }
    int32_t GetGravaVazio() const { return m_gravaVazio; }

private:
    HKEY m_chave = nullptr;
    // At 0, writing an empty or null text, a zero number or an empty binary stores nothing and
    // still reports success.
    int32_t m_gravaVazio = 1;
    std::string m_maquina;
};

LONG GravaStringRegistry(HKEY raiz, const std::string& subchave, const std::string& nome, const std::string& texto,
                         const std::string& maquina = "");
LONG GravaDWordRegistry(HKEY raiz, const std::string& subchave, const std::string& nome, DWORD valor,
                        const std::string& maquina = "");
// The default (or an empty text when it is null) when the key or value cannot be read.
std::string LeStringRegistry(HKEY raiz, const std::string& subchave, const std::string& nome,
                             const char* padrao = nullptr, bool expande = false, const std::string& maquina = "");
// A literal or nullptr picks the const char* overload above; this one serves callers that hold a
// std::string.
std::string LeStringRegistry(HKEY raiz, const std::string& subchave, const std::string& nome,
                             const std::string& padrao, bool expande = false, const std::string& maquina = "");
DWORD LeDWordRegistry(HKEY raiz, const std::string& subchave, const std::string& nome, DWORD padrao,
                      const std::string& maquina = "");
LONG ApagaValorRegistry(HKEY raiz, const std::string& subchave, const std::string& nome,
                        const std::string& maquina = "");
LONG TestaRegistroRemoto(const std::string& maquina);
bool LeRegistro(HKEY raiz, const std::string& subchave, const std::string& nome, DWORD* tipo, BYTE* dados,
                DWORD* tamanho);

// The names of the serial ports in the machine's serial device map.
void ListaPortasSeriais(std::vector<std::string>& portas);
