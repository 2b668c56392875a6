/*
 * Wraps a single open registry key, local or on another machine, and offers reading, writing,
 * listing and deleting on it. Abre or Cria must succeed, or Assume must hand over a key, before
 * the other calls have an effect: until then reads give their default and writes normally return
 * ERROR_INVALID_HANDLE. Opening another key closes the one held, and the destructor closes the
 * last. Most of the free functions at the end do one complete job with a short-lived object, so
 * the key is closed on every return.
 */
#include "foundation/registry/ZTRegistry.h"

#include <algorithm>
#include <cstring>

namespace {

// Registry key paths keep the backslash: only file paths use '/'.
std::string JuntaChave(const std::string& chave, const std::string& sub) {
    // Without a key the subkey is returned unchanged, so no leading backslash appears.
    if (chave.empty()) return sub;
    const bool barraChave = chave.back() == '\\';
    const bool barraSub = !sub.empty() && sub.front() == '\\';
    // Both sides bring a backslash, so one is dropped: "A\" and "\B" give "A\B".
    if (barraChave && barraSub) return chave + sub.substr(1);
    if (!barraChave && !barraSub) return chave + '\\' + sub;
    return chave + sub;
}

constexpr const char* kSoftwareZT = "Software\\ZT Rezoruvi\\";

}  // namespace

CZTRegistry::CZTRegistry() = default;

// The object takes over the handle and closes it in the end, unless it is a predefined root.
CZTRegistry::CZTRegistry(HKEY chave) : m_chave(chave) {}

// Only the name is kept here; the connection is made by each Abre or Cria, so an unreachable
// machine shows up there.
CZTRegistry::CZTRegistry(const std::string& maquina) : m_maquina(maquina) {}

CZTRegistry::~CZTRegistry() { Fecha(); }

// For this computer the root itself is handed back and must not be closed. For another machine the
// caller receives a new handle and has to close it.
LONG CZTRegistry::Conecta(HKEY raiz, HKEY& raizConectada) const {
    if (m_maquina.empty()) {
        raizConectada = raiz;
        return ERROR_SUCCESS;
    }
    raizConectada = nullptr;
    return RegConnectRegistryA(m_maquina.c_str(), raiz, &raizConectada);
}

// The connection comes before Fecha, so a machine that cannot be reached leaves the former key
// open. Once connected the former key is gone, and a failed open leaves the object without a key.
LONG CZTRegistry::Abre(HKEY raiz, const std::string& subchave, bool gravavel) {
    HKEY conectada = nullptr;
    LONG erro = Conecta(raiz, conectada);
    if (erro != ERROR_SUCCESS) return erro;
    Fecha();
    const REGSAM acesso = gravavel ? (KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE) : KEY_READ;
    HKEY chave = nullptr;
    erro = RegOpenKeyExA(conectada, subchave.c_str(), 0, acesso, &chave);
    // The connected root served only to open the subkey. The comparison keeps a local predefined
    // root from being closed.
    if (conectada != raiz) RegCloseKey(conectada);
    m_chave = erro == ERROR_SUCCESS ? chave : nullptr;
    return erro;
}

LONG CZTRegistry::AbreUsuario(const std::string& subchave, bool gravavel) {
    return Abre(HKEY_CURRENT_USER, JuntaChave(kSoftwareZT, subchave), gravavel);
}

LONG CZTRegistry::AbreMaquina(const std::string& subchave, bool gravavel) {
    return Abre(HKEY_LOCAL_MACHINE, JuntaChave(kSoftwareZT, subchave), gravavel);
}

// Opens the key when it exists and creates it, with missing parent keys, when it does not. It asks
// for full access, so it can fail where a read-only Abre works. The former key is handled as in
// Abre.
LONG CZTRegistry::Cria(HKEY raiz, const std::string& subchave) {
    HKEY conectada = nullptr;
    LONG erro = Conecta(raiz, conectada);
    if (erro != ERROR_SUCCESS) return erro;
    Fecha();
    HKEY chave = nullptr;
    DWORD disposicao = 0;
    erro = RegCreateKeyExA(conectada, subchave.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &chave, &disposicao);
    if (conectada != raiz) RegCloseKey(conectada);
    m_chave = erro == ERROR_SUCCESS ? chave : nullptr;
    return erro;
}

LONG CZTRegistry::CriaUsuario(const std::string& subchave) {
    return Cria(HKEY_CURRENT_USER, JuntaChave(kSoftwareZT, subchave));
}

LONG CZTRegistry::CriaMaquina(const std::string& subchave) {
    return Cria(HKEY_LOCAL_MACHINE, JuntaChave(kSoftwareZT, subchave));
}

void CZTRegistry::Fecha() {
    // Predefined roots such as HKEY_LOCAL_MACHINE are not owned by the object. Clearing the handle
    // afterwards makes a second call do nothing.
    if (m_chave && !IsPredefinedKey(m_chave)) RegCloseKey(m_chave);
    m_chave = nullptr;
}

// The result 0 can mean no subkeys, no open key or a failed query.
DWORD CZTRegistry::QuantidadeChaves() const {
    DWORD chaves = 0;
    if (!m_chave || RegQueryInfoKeyA(m_chave, nullptr, nullptr, nullptr, &chaves, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return chaves;
}

DWORD CZTRegistry::QuantidadeValores() const {
    DWORD valores = 0;
    if (!m_chave || RegQueryInfoKeyA(m_chave, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valores,
                                     nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return valores;
}

// The count is taken once, before the loop. An entry that cannot be read is kept as an empty text,
// so positions in the list match the registry's indexes.
void CZTRegistry::ListaChaves(std::vector<std::string>& nomes) const {
    nomes.clear();
    DWORD quantidade = 0, maior = 0;
    if (!m_chave || RegQueryInfoKeyA(m_chave, nullptr, nullptr, nullptr, &quantidade, &maior, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0; i < quantidade; ++i) {
        // The longest length reported by the registry leaves out the terminator, hence the extra
        // byte.
        std::string nome(maior + 1, '\0');
        // Goes in as the buffer size with the terminator and comes back as the name's length
        // without it, so it must be set again for each entry.
        DWORD tamanho = maior + 1;
        if (RegEnumKeyExA(m_chave, i, nome.data(), &tamanho, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            nome.resize(tamanho);
        else
            nome.clear();
        nomes.push_back(nome);
    }
}

// Works like ListaChaves, but an empty entry may also be the key's unnamed default value.
void CZTRegistry::ListaValores(std::vector<std::string>& nomes) const {
    nomes.clear();
    DWORD quantidade = 0, maior = 0;
    if (!m_chave || RegQueryInfoKeyA(m_chave, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &quantidade,
                                     &maior, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0; i < quantidade; ++i) {
        std::string nome(maior + 1, '\0');
        DWORD tamanho = maior + 1;
        if (RegEnumValueA(m_chave, i, nome.data(), &tamanho, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            nome.resize(tamanho);
        else
            nome.clear();
        nomes.push_back(nome);
    }
}

LONG CZTRegistry::ApagaChave(const std::string& nome) {
    if (!m_chave) return ERROR_INVALID_HANDLE;
    // The name is relative to the open key, and Windows refuses to delete a key that still has
    // subkeys.
    return RegDeleteKeyA(m_chave, nome.c_str());
}

LONG CZTRegistry::ApagaValor(const std::string& nome) {
    if (!m_chave) return ERROR_INVALID_HANDLE;
    return RegDeleteValueA(m_chave, nome.c_str());
}

void CZTRegistry::ApagaValores() {
    std::vector<std::string> nomes;
    // All names are gathered before the first deletion, because deleting while walking by index
    // would shift the remaining values and skip some.
    ListaValores(nomes);
    for (const auto& nome : nomes) ApagaValor(nome);
}

// The value is judged by its size, not its type: anything of exactly four bytes is returned. A
// longer value makes the query fail and a shorter one fails the size test, so both give the
// default.
DWORD CZTRegistry::LeNumero(const std::string& nome, DWORD padrao) const {
    if (!m_chave) return padrao;
    DWORD valor = 0, tipo = 0, tamanho = sizeof(valor);
    if (RegQueryValueExA(m_chave, nome.c_str(), nullptr, &tipo, reinterpret_cast<BYTE*>(&valor), &tamanho) !=
            ERROR_SUCCESS ||
        tamanho != sizeof(valor))
        return padrao;
    return valor;
}

// Asks for the size first and then for the data. The default covers a missing key, a missing value
// and a failed read; a value that exists but is empty gives an empty text.
std::string CZTRegistry::LeTexto(const std::string& nome, const char* padrao, bool expande) const {
    const std::string falha = padrao ? padrao : "";
    if (!m_chave) return falha;
    DWORD tipo = 0, tamanho = 0;
    if (RegQueryValueExA(m_chave, nome.c_str(), nullptr, &tipo, nullptr, &tamanho) != ERROR_SUCCESS) return falha;
    // The extra zero byte ends the text even when the stored data have no terminator.
    std::string dados(tamanho + 1, '\0');
    if (RegQueryValueExA(m_chave, nome.c_str(), nullptr, &tipo, reinterpret_cast<BYTE*>(dados.data()), &tamanho) !=
        ERROR_SUCCESS)
        return falha;
    // Cuts at the first zero byte: "abc" stored with its terminator has size 4 and length 3, so 3
    // characters stay.
    dados.resize(std::min<size_t>(tamanho, std::strlen(dados.c_str())));
    if (expande && tipo == REG_EXPAND_SZ) {
        // The first call only asks for the needed size, terminator included. If it fails, the text
        // is returned with its variables unexpanded.
        const DWORD precisa = ExpandEnvironmentStringsA(dados.c_str(), nullptr, 0);
        if (precisa == 0) return dados;
        std::string expandido(precisa, '\0');
        ExpandEnvironmentStringsA(dados.c_str(), expandido.data(), precisa);
        expandido.resize(std::strlen(expandido.c_str()));
        return expandido;
    }
    return dados;
}

// 0 is also the number of REG_NONE, so it does not prove that the value is missing.
DWORD CZTRegistry::TipoValor(const std::string& nome) const {
    DWORD tipo = 0;
    if (!m_chave || RegQueryValueExA(m_chave, nome.c_str(), nullptr, &tipo, nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return tipo;
}

// `tamanho` holds the buffer's size on entry and the data's size on return. A null buffer asks
// only for the size.
LONG CZTRegistry::LeBinario(const std::string& nome, BYTE* buffer, DWORD* tamanho) const {
    if (!m_chave) return ERROR_INVALID_HANDLE;
    DWORD tipo = 0;
    return RegQueryValueExA(m_chave, nome.c_str(), nullptr, &tipo, buffer, tamanho);
}

LONG CZTRegistry::GravaNumero(const std::string& nome, DWORD valor) {
    // With m_gravaVazio off, a zero is skipped and reported as success, even with no key open. A
    // value stored earlier keeps its old number.
    if (!m_gravaVazio && valor == 0) return ERROR_SUCCESS;
    if (!m_chave) return ERROR_INVALID_HANDLE;
    return RegSetValueExA(m_chave, nome.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&valor), sizeof(valor));
}

// A null text is treated as empty, and an empty text is skipped when m_gravaVazio is off.
LONG CZTRegistry::GravaTexto(const std::string& nome, const char* texto) {
    const char* t = texto ? texto : "";
    if (!m_gravaVazio && *t == '\0') return ERROR_SUCCESS;
    if (!m_chave) return ERROR_INVALID_HANDLE;
    // The length includes the terminator, as REG_SZ data require: "abc" is written as 4 bytes.
    return RegSetValueExA(m_chave, nome.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(t),
                          static_cast<DWORD>(std::strlen(t) + 1));
}

LONG CZTRegistry::GravaBinario(const std::string& nome, const BYTE* dados, DWORD tamanho) {
    if (!m_gravaVazio && (!dados || tamanho == 0)) return ERROR_SUCCESS;
    if (!m_chave) return ERROR_INVALID_HANDLE;
    return RegSetValueExA(m_chave, nome.c_str(), 0, REG_BINARY, dados, tamanho);
}

void CZTRegistry::Assume(HKEY chave) {
    // Without this test, Fecha would close the very handle that is about to be kept.
    if (chave == m_chave) return;
    Fecha();
    m_chave = chave;
}

// Gives the handle away without closing it; from here on the caller must close it.
HKEY CZTRegistry::Libera() {
    HKEY chave = m_chave;
    m_chave = nullptr;
    return chave;
}

LONG GravaStringRegistry(HKEY raiz, const std::string& subchave, const std::string& nome, const std::string& texto,
                         const std::string& maquina) {
    CZTRegistry reg(maquina);
    // Cria, not Abre, so the first write to a key also makes the key.
    const LONG erro = reg.Cria(raiz, subchave);
    if (erro != ERROR_SUCCESS) return erro;
    return reg.GravaTexto(nome, texto);
}

LONG GravaDWordRegistry(HKEY raiz, const std::string& subchave, const std::string& nome, DWORD valor,
                        const std::string& maquina) {
    CZTRegistry reg(maquina);
    const LONG erro = reg.Cria(raiz, subchave);
    if (erro != ERROR_SUCCESS) return erro;
    return reg.GravaNumero(nome, valor);
}

std::string LeStringRegistry(HKEY raiz, const std::string& subchave, const std::string& nome, const char* padrao,
                             bool expande, const std::string& maquina) {
    CZTRegistry reg(maquina);
    // A key that cannot be opened gives the same default as a missing value, so callers cannot
    // tell the two apart.
    if (reg.Abre(raiz, subchave) != ERROR_SUCCESS) return padrao ? padrao : "";
    return reg.LeTexto(nome, padrao, expande);
}

std::string LeStringRegistry(HKEY raiz, const std::string& subchave, const std::string& nome,
                             const std::string& padrao, bool expande, const std::string& maquina) {
    return LeStringRegistry(raiz, subchave, nome, padrao.c_str(), expande, maquina);
}

DWORD LeDWordRegistry(HKEY raiz, const std::string& subchave, const std::string& nome, DWORD padrao,
                      const std::string& maquina) {
    CZTRegistry reg(maquina);
    if (reg.Abre(raiz, subchave) != ERROR_SUCCESS) return padrao;
    return reg.LeNumero(nome, padrao);
}

LONG ApagaValorRegistry(HKEY raiz, const std::string& subchave, const std::string& nome, const std::string& maquina) {
    CZTRegistry reg(maquina);
    // Deleting a value needs write access, hence true. Abre does not create a missing key just to
    // delete from it.
    const LONG erro = reg.Abre(raiz, subchave, true);
    if (erro != ERROR_SUCCESS) return erro;
    return reg.ApagaValor(nome);
}

LONG TestaRegistroRemoto(const std::string& maquina) {
    HKEY raiz = nullptr;
    LONG erro = RegConnectRegistryA(maquina.c_str(), HKEY_LOCAL_MACHINE, &raiz);
    if (erro != ERROR_SUCCESS) return erro;
    HKEY chave = nullptr;
    // Asks for writing as well as reading, so a machine that allows only reading is reported as an
    // error.
    erro = RegOpenKeyExA(raiz, "SYSTEM", 0, KEY_READ | KEY_WRITE, &chave);
    if (erro == ERROR_SUCCESS) RegCloseKey(chave);
    // The root is closed only when the connection returned a real handle and not a predefined one.
    if (raiz && !IsPredefinedKey(raiz)) RegCloseKey(raiz);
    return erro;
}

// Passes the raw bytes and type through and folds every error into false. `tamanho` must hold the
// buffer's size on entry, and a buffer that is too small also gives false.
bool LeRegistro(HKEY raiz, const std::string& subchave, const std::string& nome, DWORD* tipo, BYTE* dados,
                DWORD* tamanho) {
    HKEY chave = nullptr;
    if (RegOpenKeyExA(raiz, subchave.c_str(), 0, KEY_READ, &chave) != ERROR_SUCCESS) return false;
    const LONG erro = RegQueryValueExA(chave, nome.c_str(), nullptr, tipo, dados, tamanho);
    RegCloseKey(chave);
    return erro == ERROR_SUCCESS;
}

// In this key Windows stores a device name as the value's name and the port, such as "COM3", as
// its text. The list is therefore built from the texts; without the key it stays empty.
void ListaPortasSeriais(std::vector<std::string>& portas) {
    portas.clear();
    CZTRegistry reg;
    if (reg.Abre(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM") != ERROR_SUCCESS) return;
    std::vector<std::string> nomes;
    reg.ListaValores(nomes);
    for (const auto& nome : nomes) {
        const std::string porta = reg.LeTexto(nome);
        // An unreadable or empty value gives an empty text and is left out.
        if (!porta.empty()) portas.push_back(porta);
    }
}
