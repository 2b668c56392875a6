/*
 * Keeps the TEF settings in two stores, folder paths under an HKLM key and masked values in a
 * profile section, and uses them to ask the TEF manager, through files, whether it is active. A
 * check reads the eight stored folders, picks a request and answer pair by network number, turns
 * both into local paths, writes a request and polls for a status file. The file check and the
 * stored-value lookup share that choice, so both follow a running PayGo client. The object holds
 * no state between calls; all eight folders must be stored before an exchange can start.
 */
#include "printer/core/AcessaRegistry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "foundation/files/ApagaArquivo.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/Texto.h"
#include "platform/win/ArquivoTemporario.h"
#include "platform/win/Descritor.h"
#include "platform/win/Profile.h"
#include "platform/win/System.h"
#include "platform/win/ZtRoot.h"
#include "printer/core/Diagnostico.h"
#include "printer/core/Espera.h"
#include "printer/core/ProcessManager.h"

namespace {

// Byte combined with every character of a masked profile value. A character
// equal to it would become a zero and cut the value, so such a value is refused.
constexpr unsigned char kMascara = 0x1F;
// The longest string value read (the 260-byte buffer with its terminator).
constexpr DWORD kTamanhoValor = 260;

// Pairs: an even index holds a request folder and the next odd one its answer folder, so TecBan is
// 4 and 5. EscolheRede returns indices in this order, and the defaults table and the
// eight-argument methods follow it; reordering one alone would send requests to another network's
// folder.
constexpr std::array<const char*, 8> kNomesDiretorios = {
    "DirReq_V_A_R",  "DirRes_V_A_R",  "DirReq_PAYGO",     "DirRes_PAYGO",
    "DirReq_TECBAN", "DirRes_TECBAN", "DirReq_HIPERCARD", "DirRes_HIPERCARD",
};
// Entries 6 and 7 are also used directly for a network number outside 0 to 3, whatever folders are
// stored.
constexpr std::array<const char*, 8> kDiretoriosPadrao = {
    "c:\\tef_dial\\req", "c:\\tef_dial\\resp", "c:\\paygo\\req",    "c:\\paygo\\resp",
    "c:\\tef_disc\\req", "c:\\tef_disc\\resp", "c:\\hipertef\\req", "c:\\hipertef\\resp",
};
constexpr const char* kProcessoPayGo = "PGCliW32";
// Used in both folders of a pair: written as the request in one, and looked for in the other,
// where its presence turns a recovered value into "1".
constexpr const char* kArquivoPedido = "IntPos.001";
constexpr const char* kArquivoStatus = "IntPos.sts";
// As long as an unanswered exchange of 7 waits of 1000 ms, so a check without folders takes about
// the same time to fail.
constexpr DWORD kEsperaSemPastas = 7000;
constexpr DWORD kEsperaResposta = 1000;
constexpr int kEsperasResposta = 7;
// Waits after which a status file still counts as the manager's answer.
constexpr int kEsperasValidas = 6;

std::string ChaveTEF(const std::string& subchave) {
    return std::string(kChaveTEF) + subchave + "\\";
}

// A string value of an open key; false when missing, not a string, or longer than 259 characters.
bool LeTexto(HKEY chave, const char* nome, std::string& valor) {
    // Zero-filled because GravaTexto stores no terminator: "abc" arrives as 3 bytes, and the zeros
    // after them end the text.
    char buffer[kTamanhoValor] = {};
    DWORD tipo = 0;
    DWORD tamanho = kTamanhoValor;
    if (RegQueryValueExA(chave, nome, nullptr, &tipo, reinterpret_cast<BYTE*>(buffer), &tamanho) != ERROR_SUCCESS)
        return false;
    if (tipo != REG_SZ && tipo != REG_EXPAND_SZ) return false;
    // A value stored without its terminator fills the buffer exactly: too long too.
    const size_t comprimento = strnlen(buffer, std::min<DWORD>(tamanho, kTamanhoValor));
    if (comprimento >= kTamanhoValor) return false;
    valor.assign(buffer, comprimento);
    return true;
}

void GravaTexto(HKEY chave, const char* nome, const std::string& valor) {
    RegSetValueExA(chave, nome, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                   static_cast<DWORD>(valor.size()));
}

bool ProcessoRodando(const char* nome) {
    return CAcessaRegistry().OnVerificaProcessoRodando(nome) > 0;
}

// The eight folders of "DiretoriosTEF", or false when they cannot all be read.
bool LeDiretoriosTEF(std::array<std::string, 8>& d) {
    // One missing or empty value fails the whole read, so callers never index a partly filled
    // table.
    return CAcessaRegistry().GetDirTEFRegistry(kSubchaveDiretoriosTEF, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                                               &d[6], &d[7]);
}

// Index in the table of the folder pair a network uses (request; answer = +1),
// and the network recorded as "ModuloTEF". -1: the fixed HiperCard folders.
struct EscolhaRede {
    int indice;
    const char* modulo;
};
EscolhaRede EscolheRede(char rede) {
    // The result is an index into the folder tables: 2 gives 4, so the request goes to folder 4
    // and the answer comes from folder 5.
    if (rede == 2) return {4, "2"};
    if (rede == 3) return {6, "3"};
    if (rede > 3 || rede < 0) return {-1, "3"};
    // What is left is 0 and 1, which share the module "1". The process list is read at each call,
    // so the folder pair can change between two calls when a PayGo client starts or stops.
    return {ProcessoRodando(kProcessoPayGo) ? 2 : 0, "1"};
}


// Written under another name and renamed, so the manager never reads half a request.
bool GravaPedido(const std::string& caminho, const std::string& conteudo) {
    return GravaPorTemporario(caminho, conteudo);
}

}  // namespace

const char* const* PastasTEFPadrao() {
    return kDiretoriosPadrao.data();
}

const char* const* NomesPastasTEF() {
    return kNomesDiretorios.data();
}

std::string PastaTEFLocal(const std::string& pastaGravada) {
    std::string pasta = TextoAparado(pastaGravada);
    // Returned before the accesses to the first and last character below, which need a text that
    // is not empty.
    if (pasta.empty()) return pasta;
    for (char& c : pasta)
        if (c == '\\') c = '/';
    // "C:\TEF_DIAL\req" becomes root + "c/TEF_DIAL/req/": the drive letter is lowered, the rest
    // keeps its case. A path without a drive only gains its final '/', so applying the function
    // again to an absolute local path changes nothing; the stored defaults do pass through it
    // twice.
    const unsigned char letra = static_cast<unsigned char>(pasta[0]);
    if (pasta.size() >= 2 && pasta[1] == ':' && ((letra >= 'a' && letra <= 'z') || (letra >= 'A' && letra <= 'Z'))) {
        std::string resto = pasta.substr(2);
        while (!resto.empty() && resto.front() == '/') resto.erase(resto.begin());
        // Setting bit 0x20 lowers an ASCII letter, which the test above has ensured. The slashes
        // after the colon were dropped because one is added here.
        pasta = ZtRoot() + static_cast<char>(letra | 0x20) + "/" + resto;
    }
    if (pasta.back() != '/') pasta += '/';
    return pasta;
}

std::string MascaraValorTEF(const std::string& valor) {
    std::string resultado = valor;
    // XOR with the same byte undoes itself: '2' (0x32) becomes 0x2D, and 0x2D becomes 0x32 again.
    // The length does not change.
    for (char& c : resultado) c = static_cast<char>(static_cast<unsigned char>(c) ^ kMascara);
    return resultado;
}

bool CAcessaRegistry::GetInfRegHKey(HKEY raiz, std::string chave, std::string nome, std::string* valor) {
    if (!valor) return false;
    valor->clear();
    HKEY aberta = nullptr;
    if (RegOpenKeyExA(raiz, chave.c_str(), 0, KEY_READ, &aberta) != ERROR_SUCCESS) return false;
    const bool lido = LeTexto(aberta, nome.c_str(), *valor);
    RegCloseKey(aberta);
    // A failed read leaves the output empty, so a caller that ignores the result does not see an
    // old value.
    if (!lido) valor->clear();
    return lido;
}

bool CAcessaRegistry::SetInfRegHKey(HKEY raiz, std::string chave, std::string nome, std::string dados) {
    HKEY aberta = nullptr;
    if (RegCreateKeyExA(raiz, chave.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &aberta,
                        nullptr) != ERROR_SUCCESS)
        return false;
    GravaTexto(aberta, nome.c_str(), dados);
    RegCloseKey(aberta);
    return true;
}

bool CAcessaRegistry::GetDirTEFRegistry(std::string subchave, std::string* reqVAR, std::string* resVAR,
                                        std::string* reqPayGo, std::string* resPayGo, std::string* reqTecBan,
                                        std::string* resTecBan, std::string* reqHiperCard,
                                        std::string* resHiperCard) {
    // Same order as kNomesDiretorios, since the loop pairs the two by index. A null output is
    // allowed.
    std::string* saidas[8] = {reqVAR, resVAR, reqPayGo, resPayGo, reqTecBan, resTecBan, reqHiperCard, resHiperCard};
    for (auto* s : saidas)
        if (s) s->clear();
    HKEY aberta = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, ChaveTEF(subchave).c_str(), 0, KEY_READ, &aberta) != ERROR_SUCCESS)
        return false;
    bool todos = true;
    for (size_t i = 0; i < kNomesDiretorios.size() && todos; ++i) {
        std::string valor;
        todos = LeTexto(aberta, kNomesDiretorios[i], valor) && !valor.empty();
        // A value with a null output must still exist and be non-empty for the read to succeed.
        // Outputs filled before a failure keep their text, so on false the caller may hold some of
        // the folders.
        if (todos && saidas[i]) *saidas[i] = valor;
    }
    RegCloseKey(aberta);
    return todos;
}

void CAcessaRegistry::SetDirTEFRegistry(std::string subchave, std::string reqVAR, std::string resVAR,
                                        std::string reqPayGo, std::string resPayGo, std::string reqTecBan,
                                        std::string resTecBan, std::string reqHiperCard, std::string resHiperCard,
                                        bool padroes) {
    HKEY aberta = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, ChaveTEF(subchave).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &aberta, nullptr) != ERROR_SUCCESS)
        return;
    const std::array<std::string, 8> dados = {reqVAR,    resVAR,    reqPayGo,     resPayGo,
                                              reqTecBan, resTecBan, reqHiperCard, resHiperCard};
    // Defaults replace the input when nothing at all was given. With a single folder given, the
    // other seven are stored empty, and GetDirTEFRegistry then refuses the set.
    bool vazios = true;
    for (const auto& d : dados) vazios = vazios && d.empty();
    for (size_t i = 0; i < dados.size(); ++i) {
        std::string valor = dados[i];
        // The defaults are stored already converted to local paths, not in their "c:\" form.
        if (vazios || padroes)
            valor = subchave == kSubchaveDiretoriosTEF ? PastaTEFLocal(kDiretoriosPadrao[i]) : std::string();
        GravaTexto(aberta, kNomesDiretorios[i], valor);
    }
    RegCloseKey(aberta);
}

bool CAcessaRegistry::SalvaTEFRegistry(std::string nome, std::string valor) {
    // 0x1F masked with itself is zero, and the text is written through c_str(), which would end
    // there: "a", 0x1F, "b" would keep one character.
    if (valor.find(static_cast<char>(kMascara)) != std::string::npos) {
        RegistraLogLumeta("Valor de \"" + nome + "\" com caractere que a máscara não guarda: não gravado");
        return false;
    }
    const std::string mascarado = MascaraValorTEF(valor);
    // A value that stands as it is asked is not written again: a commit of
    // the store (a sync of its log) that changes nothing, as each check of
    // the manager's activity rewrote the module it uses. Read with two
    // defaults, a missing value never counts as standing.
    if (GetProfileStringA(kSecaoCupom, nome.c_str(), "") == mascarado &&
        GetProfileStringA(kSecaoCupom, nome.c_str(), "\x01") == mascarado)
        return true;
    return WriteProfileStringA(kSecaoCupom, nome.c_str(), mascarado.c_str()) != FALSE;
}

std::string CAcessaRegistry::RecuperaTEFRegistry(std::string nome, char rede) {
    std::string valor = MascaraValorTEF(GetProfileStringA(kSecaoCupom, nome.c_str(), ""));
    // Network 0 asks for the plain stored value: no folder is looked at, and a missing value stays
    // empty instead of becoming "0".
    if (rede == 0) return valor;
    std::array<std::string, 8> pastas;
    if (LeDiretoriosTEF(pastas)) {
        const EscolhaRede escolha = EscolheRede(rede);
        // The fixed folder is in its "c:\" form, which is why both cases go through PastaTEFLocal
        // below. Even this case needs the eight stored folders to be readable first.
        const std::string resposta = escolha.indice < 0 ? kDiretoriosPadrao[7] : pastas[escolha.indice + 1];
        const std::string arquivo = ConcatenaCaminho(PastaTEFLocal(resposta), kArquivoPedido);
        // Opening tests that the file can be read, not just that it exists; its content plays no
        // part. When it opens, "1" replaces even a stored "7".
        CDescritor fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.Aberto()) {
            fd.Fecha();
            valor = "1";
        }
    }
    if (valor.empty()) valor = "0";
    return valor;
}

WORD CAcessaRegistry::OnVerificaProcessoRodando(std::string nome) {
    // Both sides are trimmed and lowered, so " PGCliW32 " also matches "pgcliw32.exe". A blank
    // name is found in every process name and therefore counts the whole list.
    const std::string procurado = ParaMinusculas(TextoAparado(nome));
    CProcessManager processos;
    const int32_t total = processos.Atualiza();
    WORD quantos = 0;
    for (int32_t i = 0; i < total; ++i) {
        REG_PROCESSO p{};
        if (!processos.PegaProcesso(i, &p)) break;
        if (ParaMinusculas(TextoAparado(p.cNome)).find(procurado) != std::string::npos) ++quantos;
    }
    return quantos;
}

int CAcessaRegistry::GeraNumeroAleatorio() {
    // The runtime generator of the platform the exchange was made for: seeded
    // with the milliseconds since start, answering 0 to 32767.
    return NumeroAleatorioDaSemente(GetTickCount());
}

int CAcessaRegistry::NumeroAleatorioDaSemente(uint32_t semente) {
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. Seed 1 gives 2745024,
    // whose upper half is 41; the mask then keeps 15 bits.
    semente = semente * 214013u + 2531011u;
    return static_cast<int>((semente >> 16) & 0x7FFFu);
}

bool CAcessaRegistry::OnVerificaGP_TEF_Ativo_ViaATV(char rede) {
    const int numero = GeraNumeroAleatorio();

    std::array<std::string, 8> pastas;
    if (!LeDiretoriosTEF(pastas)) {
        EsperaLumeta(kEsperaSemPastas);
        return false;
    }
    const EscolhaRede escolha = EscolheRede(rede);
    const std::string pastaPedido = escolha.indice < 0 ? kDiretoriosPadrao[6] : pastas[escolha.indice];
    const std::string pastaResposta = escolha.indice < 0 ? kDiretoriosPadrao[7] : pastas[escolha.indice + 1];
    // Recorded before the outcome is known, so the module stays stored even when the manager does
    // not answer.
    SalvaTEFRegistry("ModuloTEF", escolha.modulo);

    const std::string pedido = ConcatenaCaminho(PastaTEFLocal(pastaPedido), kArquivoPedido);
    const std::string status = ConcatenaCaminho(PastaTEFLocal(pastaResposta), kArquivoStatus);
    // A status file left from an earlier exchange would end the polling at once and count as an
    // answer, so both files go before the new request is written.
    ApagaArquivo(pedido);
    ApagaArquivo(status);

    const std::string conteudo = "000-000 = ATV\r\n001-000 = " + std::to_string(numero) + "\r\n999-999 = 0\r\n";
    // Fails at once, with no wait, when the request cannot be written, for instance because its
    // folder is not on disk.
    if (!GravaPedido(pedido, conteudo)) return false;

    int esperas = 0;
    // Looked for once before the first wait, so an immediate answer costs no delay. After that
    // there are at most 7 waits, each followed by another look.
    bool existe = ArquivoExiste(status);
    while (!existe && esperas < kEsperasResposta) {
        EsperaLumeta(kEsperaResposta);
        ++esperas;
        existe = ArquivoExiste(status);
    }
    // Removed on success and on timeout alike, so an unanswered request does not stay in the
    // folder for the manager to pick up later.
    ApagaArquivo(pedido);
    ApagaArquivo(status);
    // A file first seen after the 7th wait ends the loop but is too late; after the 6th it still
    // counts.
    return existe && esperas <= kEsperasValidas;
}

bool CAcessaRegistry::OnVerificaGP_TEF_Ativo_ViaEXE(char rede) {
    if (rede == 0) return true;
    CProcessManager processos;
    const int32_t total = processos.Atualiza();
    bool discado = false, dedicado = false, hiper = false;
    for (int32_t i = 0; i < total; ++i) {
        REG_PROCESSO p{};
        if (!processos.PegaProcesso(i, &p)) break;
        // Lowered because the texts compared below are in lower case.
        const std::string nome = ParaMinusculas(TextoAparado(p.cNome));
        // One name sets one flag at most, the first that matches. The flags add up over the whole
        // list, as the combined cases below need several processes.
        if (nome.find("tef_disc") != std::string::npos)
            dedicado = true;
        else if (nome.find("tef_dial") != std::string::npos || nome.find("pgcliw32") != std::string::npos)
            discado = true;
        else if (nome.find("hipertef") != std::string::npos)
            hiper = true;
    }
    // 1 to 3 ask for a single manager, 4 for all three, and 5 to 7 for a pair; any other number is
    // inactive.
    switch (rede) {
    case 1: return discado;
    case 2: return dedicado;
    case 3: return hiper;
    case 4: return discado && dedicado && hiper;
    case 5: return discado && dedicado;
    case 6: return discado && hiper;
    case 7: return dedicado && hiper;
    default: return false;
    }
}

bool CAcessaRegistry::OnVerificaPortasCOM(std::vector<std::string>* portas) {
    // The map is rebuilt before it is read, so ports come from the devices present now.
    RefreshSerialDeviceMap();
    HKEY aberta = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &aberta) != ERROR_SUCCESS)
        return true;
    // Stays zero if the query fails, and the loop then adds nothing.
    DWORD quantidade = 0;
    RegQueryInfoKeyA(aberta, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &quantidade, nullptr, nullptr,
                     nullptr, nullptr);
    for (DWORD i = 0; i < quantidade; ++i) {
        char nome[kTamanhoValor] = {};
        // Set again on each pass because the enumeration overwrites both sizes with the lengths it
        // found.
        DWORD tamanhoNome = sizeof nome;
        char dados[kTamanhoValor] = {};
        DWORD tamanhoDados = sizeof dados;
        DWORD tipo = 0;
        const LONG r = RegEnumValueA(aberta, i, nome, &tamanhoNome, nullptr, &tipo, reinterpret_cast<BYTE*>(dados),
                                     &tamanhoDados);
        if (!portas) continue;
        // Reached when a value disappears between the count and this read: the port's place is
        // taken by "erro". Other failures add nothing.
        if (r == ERROR_NO_MORE_ITEMS)
            portas->push_back("erro");
        else if (r == ERROR_SUCCESS)
            portas->push_back(std::string(dados, strnlen(dados, sizeof dados)));
    }
    RegCloseKey(aberta);
    return true;
}
