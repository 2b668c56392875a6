/*
 * Finds the folders of the suite by reading text values from the registry and giving each
 * non-empty result a final '/'. Installation folders come from a module's own key, shared folders
 * from values in the suite's key, and company folders from the company's key, where the module's
 * short code names the value. An empty text means not found all along the chain, and the integer
 * forms turn it into message 16217 at the end. Nothing is cached, so each call reads the registry
 * again.
 */
#include "foundation/registry/Diretorios.h"

#include <algorithm>
#include <cstring>

#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "foundation/text/Texto.h"

namespace {

constexpr const char* kChaveSuite = "SOFTWARE\\ZT Rezoruvi";

// An empty text stays empty on purpose: adding the slash would turn "not found" into "/", the root
// of the file system.
std::string ComBarra(std::string pasta) {
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    return pasta;
}

// A module without a name gives an empty key, not the suite's key with a loose backslash, so
// callers can recognise it.
std::string ChaveModulo(int32_t modulo) {
    const std::string titulo = PegaNomeModulo(modulo);
    return titulo.empty() ? std::string() : std::string(kChaveSuite) + '\\' + titulo;
}

// The result tells only whether a folder was found, not whether it fitted: "/opt/zt/ajuda/" into 5
// bytes gives "/opt" and still 0. When nothing is found the buffer receives an empty text. A null
// or zero-sized buffer is left alone.
int32_t CopiaParaBuffer(const std::string& pasta, char* buffer, size_t tamanho) {
    if (buffer && tamanho > 0) {
        // One byte is kept for the terminator. The size test above stops `tamanho - 1` from
        // wrapping around at 0.
        const size_t n = std::min(pasta.size(), tamanho - 1);
        std::memcpy(buffer, pasta.data(), n);
        buffer[n] = '\0';
    }
    return pasta.empty() ? kMsgDiretorioNaoEncontrado : 0;
}

// The company's folder of a module from an open "Empresas\<company>" key.
std::string LePastaEmpresa(const CZTRegistry& reg, int32_t modulo) {
    if (modulo == kModuloNFe) {
        // NF-e data live in the folder "NFe" inside the central module's folder;
        // without that folder there is nothing to place it in.
        const std::string central = reg.LeTexto(PegaSiglaModulo(kModuloCentral));
        if (central.empty()) return "";
        // For example "/dados/loja-centro" becomes "/dados/loja-centro/" and then
        // "/dados/loja-centro/NFe/".
        return ComBarra(ComBarra(central) + "NFe");
    }
    const std::string sigla = PegaSiglaModulo(modulo);
    // An empty value name would read the key's unnamed default value instead of failing.
    if (sigla.empty()) return "";
    return ComBarra(reg.LeTexto(sigla));
}

}  // namespace

std::string PegaDiretorioInstalacao(int32_t modulo, const std::string& maquina) {
    const std::string chave = ChaveModulo(modulo == kModuloNFe ? kModuloCentral : modulo);
    // An empty subkey would open HKEY_LOCAL_MACHINE itself and look for "Path" there.
    if (chave.empty()) return "";
    return ComBarra(LeStringRegistry(HKEY_LOCAL_MACHINE, chave, "Path", nullptr, false, maquina));
}

// The code is put in capitals first, so "jq" finds the same module as "JQ". A known module that is
// not installed gives the same 16217 as an unknown code, and `pasta` is then empty.
int32_t PegaDiretorioInstalacaoPorSigla(const std::string& sigla, std::string& pasta) {
    pasta.clear();
    const int32_t modulo = PegaModuloPorSigla(ParaMaiusculas(sigla));
    if (modulo < 0) return kMsgDiretorioNaoEncontrado;
    pasta = PegaDiretorioInstalacao(modulo);
    return pasta.empty() ? kMsgDiretorioNaoEncontrado : 0;
}

std::string PegaDiretorioDadosEmpresa(int32_t modulo, const std::string& empresa, const std::string& maquina) {
    CZTRegistry reg(maquina);
    // AbreMaquina puts the suite's own key in front, so only the part below it is given here.
    if (reg.AbreMaquina("Empresas\\" + empresa) != ERROR_SUCCESS) return "";
    return LePastaEmpresa(reg, modulo);
}

std::string PegaDiretorioDadosEmpresa(std::string& pasta, int32_t modulo, const std::string& empresa,
                                      const std::string& maquina) {
    pasta = PegaDiretorioDadosEmpresa(modulo, empresa, maquina);
    return pasta;
}

// Unlike PegaDiretorioInstalacaoPorSigla, this passes the code on without changing its case.
bool PegaDiretorioEmpresaModulo(const std::string& sigla, const std::string& empresa, std::string& pasta) {
    pasta.clear();
    const int32_t modulo = PegaModuloPorSigla(sigla);
    if (modulo < 0) return false;
    pasta = PegaDiretorioDadosEmpresa(modulo, empresa);
    return !pasta.empty();
}

std::string PegaDiretorioRaiz(const std::string& nomeValor, const std::string& maquina) {
    return ComBarra(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveSuite, nomeValor, nullptr, false, maquina));
}

std::string PegaDiretorioMensagens(const std::string& maquina) { return PegaDiretorioRaiz("Mensagens", maquina); }
std::string PegaDiretorioRelatorios(const std::string& maquina) { return PegaDiretorioRaiz("Relatorios", maquina); }
std::string PegaDiretorioAjuda(const std::string& maquina) { return PegaDiretorioRaiz("Ajuda", maquina); }
std::string PegaDiretorioCadastros(const std::string& maquina) { return PegaDiretorioRaiz("Cadastros", maquina); }
// Reads the suite-wide value "NFe", which is separate from the "NFe" folder that LePastaEmpresa
// builds for one company.
std::string PegaDiretorioNFe(const std::string& maquina) { return PegaDiretorioRaiz("NFe", maquina); }
std::string PegaDiretorioImagens(const std::string& maquina) { return PegaDiretorioRaiz("Imagens", maquina); }
std::string PegaDiretorioLocal(const std::string& maquina) { return PegaDiretorioRaiz("LocalTovra", maquina); }

int32_t LeDiretorioMensagens(char* buffer, size_t tamanho) {
    return CopiaParaBuffer(PegaDiretorioMensagens(), buffer, tamanho);
}

int32_t LeDiretorioRelatorios(char* buffer, size_t tamanho) {
    return CopiaParaBuffer(PegaDiretorioRelatorios(), buffer, tamanho);
}

int32_t LeDiretorioAjuda(char* buffer, size_t tamanho) { return CopiaParaBuffer(PegaDiretorioAjuda(), buffer, tamanho); }

int32_t LeDiretorioCadastros(std::string& pasta) {
    pasta = PegaDiretorioCadastros();
    return pasta.empty() ? kMsgDiretorioNaoEncontrado : 0;
}

int32_t PegaDiretorioIndice(std::string& pasta) {
    // This value lives in the central module's key, not in the suite's key like the shared folders
    // above.
    pasta = ComBarra(LeStringRegistry(HKEY_LOCAL_MACHINE, ChaveModulo(kModuloCentral), "ZTIndice"));
    return pasta.empty() ? kMsgDiretorioNaoEncontrado : 0;
}

// 5 * 100 + 27 = 527. The minor number must stay below 100, or it would run into the major one.
int32_t VersaoBiblioteca() { return kVersaoSuiteMaior * 100 + kVersaoSuiteMenor; }

std::string VersaoBibliotecaTexto() {
    return std::to_string(kVersaoSuiteMaior) + "." + std::to_string(kVersaoSuiteMenor);
}

namespace {

bool DotNetInstalado(const char* versao) {
    const std::string chave = std::string("Software\\Microsoft\\NET Framework Setup\\NDP\\") + versao;
    // The default 0 makes a missing key or value count as not installed; only a stored 1 gives
    // true.
    return LeDWordRegistry(HKEY_LOCAL_MACHINE, chave, "Install", 0) == 1;
}

}  // namespace

bool DotNet20Instalado() { return DotNetInstalado("v2.0.50727"); }
bool DotNet35Instalado() { return DotNetInstalado("v3.5"); }
bool DotNet40Instalado() { return DotNetInstalado("v4\\Client"); }
