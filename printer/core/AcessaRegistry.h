#pragma once
// Registry strings, the TEF manager's request and answer folders per card
// network, the masked values of the profile section "Cupom", and the checks
// that the TEF manager is active. Every member reads its sources afresh.
//
// The masked values are an obfuscation kept for the format that the till and
// its TEF recovery read, not a protection: anyone who can read the profile
// can unmask them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/Registry.h"
#include "platform/win/WinTypes.h"
#include "printer/core/LumetaApi.h"

// HKLM key of the TEF settings; the folders live in its subkey "DiretoriosTEF".
inline constexpr const char* kChaveTEF = "Software\\ZT Rezoruvi\\Tovra ECF\\TEF\\";
inline constexpr const char* kSubchaveDiretoriosTEF = "DiretoriosTEF";
inline constexpr const char* kSecaoCupom = "Cupom";

class LUMETA_API CAcessaRegistry {
public:
    CAcessaRegistry() = default;
    ~CAcessaRegistry() = default;
    CAcessaRegistry(const CAcessaRegistry&) = default;
    CAcessaRegistry& operator=(const CAcessaRegistry&) = default;

    // Empties `valor`, then reads the string value (at most 259 characters).
    bool GetInfRegHKey(HKEY raiz, std::string chave, std::string nome, std::string* valor);
    // Creates the key when missing; false only when it can be neither opened nor created.
    bool SetInfRegHKey(HKEY raiz, std::string chave, std::string nome, std::string dados);

    // The eight folders in the order: request and answer of Visa/American
    // Express/RedeCard, of PayGo, of TecBan, of HiperCard. All outputs are
    // emptied first; reading stops at the first missing or empty value.
    bool GetDirTEFRegistry(std::string subchave, std::string* reqVAR, std::string* resVAR, std::string* reqPayGo,
                           std::string* resPayGo, std::string* reqTecBan, std::string* resTecBan,
                           std::string* reqHiperCard, std::string* resHiperCard);
    // With all eight empty, or with `padroes`, writes the defaults (under
    // "DiretoriosTEF"; eight empty values under another subkey).
    void SetDirTEFRegistry(std::string subchave, std::string reqVAR, std::string resVAR, std::string reqPayGo,
                           std::string resPayGo, std::string reqTecBan, std::string resTecBan,
                           std::string reqHiperCard, std::string resHiperCard, bool padroes);

    bool SalvaTEFRegistry(std::string nome, std::string valor);
    std::string RecuperaTEFRegistry(std::string nome, char rede);

    // How many running processes' names contain the trimmed, lower-cased name.
    WORD OnVerificaProcessoRodando(std::string nome);
    int GeraNumeroAleatorio();
    // The generator's answer (0 to 32767) for a seed.
    static int NumeroAleatorioDaSemente(uint32_t semente);
    bool OnVerificaGP_TEF_Ativo_ViaATV(char rede);
    bool OnVerificaGP_TEF_Ativo_ViaEXE(char rede);
    // Appends the serial port names of the machine's serial device map ("COM1" ...).
    bool OnVerificaPortasCOM(std::vector<std::string>* portas);
};

// The default folders of the TEF networks, as stored ("c:\tef_dial\req" ...),
// in the order of GetDirTEFRegistry.
LUMETA_API const char* const* PastasTEFPadrao();
// The names of the eight TEF folder values, in the same order.
LUMETA_API const char* const* NomesPastasTEF();
// A folder as stored in the settings, made a path of this machine: a Windows
// drive path ("c:\tef_dial\req") lives under $ZT_ROOT/c/...; the result ends with '/'.
LUMETA_API std::string PastaTEFLocal(const std::string& pastaGravada);
// The one-byte mask of the profile values, applied both ways.
LUMETA_API std::string MascaraValorTEF(const std::string& valor);
