#include "servers/shell/ServidorLocal.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/com/ComAtivacao.h"
#include "platform/com/ComServidor.h"
#include "platform/com/ZTComSistema.h"
#include "platform/win/Registry.h"
#include "platform/win/CodePage.h"
#include "platform/win/System.h"
#include "platform/win/ContaInstalacao.h"
#include "servers/shell/ExeModule.h"

namespace {

// Creates the key (with its parents) and sets its default value when given.
LONG EscreveChave(const std::string& caminho, const char* padrao) {
    HKEY k = nullptr;
    LONG r = RegCreateKeyExA(HKEY_CLASSES_ROOT, caminho.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                             nullptr, &k, nullptr);
    if (r != ERROR_SUCCESS) return r;
    if (padrao)
        r = RegSetValueExA(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(padrao),
                           static_cast<DWORD>(std::strlen(padrao) + 1));
    RegCloseKey(k);
    return r;
}

LONG EscreveValor(const std::string& caminho, const char* nome, const std::string& valor) {
    HKEY k = nullptr;
    LONG r = RegCreateKeyExA(HKEY_CLASSES_ROOT, caminho.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                             nullptr, &k, nullptr);
    if (r != ERROR_SUCCESS) return r;
    r = RegSetValueExA(k, nome, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                       static_cast<DWORD>(valor.size() + 1));
    RegCloseKey(k);
    return r;
}

// Removing a key that is not there is no failure.
LONG ApagaArvore(const std::string& caminho) {
    LONG r = RegDeleteTreeA(HKEY_CLASSES_ROOT, caminho.c_str());
    return r == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : r;
}

// The first failure wins.
void Acumula(LONG& total, LONG r) {
    if (total == ERROR_SUCCESS) total = r;
}

std::string NomePrograma(const ZtServidorInfo& info) { return info.projeto + ".EXE"; }
std::string ProgId(const ZtServidorInfo& info) { return info.projeto + "." + info.classe; }

HRESULT RegistraAppId(const ZtServidorInfo& info) {
    const std::string appid = GuidParaTexto(info.appid);
    LONG r = EscreveChave("AppID\\" + appid, info.projeto.c_str());
    Acumula(r, EscreveValor("AppID\\" + NomePrograma(info), "AppID", appid));
    return HRESULT_FROM_WIN32(static_cast<uint32_t>(r));
}

HRESULT DesregistraAppId(const ZtServidorInfo& info) {
    LONG r = ApagaArvore("AppID\\" + GuidParaTexto(info.appid));
    Acumula(r, ApagaArvore("AppID\\" + NomePrograma(info)));
    return HRESULT_FROM_WIN32(static_cast<uint32_t>(r));
}

}  // namespace

HRESULT RegistraServidor(const ZtServidorInfo& info, const std::string& programa) {
    RegistraAppId(info);  // its result is not the program's
    const std::string descricao = info.classe + " Class";
    const std::string progId = ProgId(info);
    const std::string progId1 = progId + ".1";
    const std::string clsid = GuidParaTexto(info.clsid);
    const std::string libid = GuidParaTexto(info.libid);
    const std::string chaveClasse = "CLSID\\" + clsid;
    LONG r = ERROR_SUCCESS;
    Acumula(r, EscreveChave(progId1, descricao.c_str()));
    Acumula(r, EscreveChave(progId1 + "\\CLSID", clsid.c_str()));
    Acumula(r, EscreveChave(progId, descricao.c_str()));
    Acumula(r, EscreveChave(progId + "\\CLSID", clsid.c_str()));
    if (info.chavesClasseCompletas) Acumula(r, EscreveChave(progId + "\\CurVer", progId1.c_str()));
    Acumula(r, EscreveChave(chaveClasse, descricao.c_str()));
    Acumula(r, EscreveChave(chaveClasse + "\\ProgID", progId1.c_str()));
    Acumula(r, EscreveChave(chaveClasse + "\\VersionIndependentProgID", progId.c_str()));
    if (info.chavesClasseCompletas) Acumula(r, EscreveChave(chaveClasse + "\\Programmable", nullptr));
    Acumula(r, EscreveChave(chaveClasse + "\\LocalServer32", programa.c_str()));
    Acumula(r, EscreveValor(chaveClasse, "AppID", GuidParaTexto(info.appid)));
    // What the activation service asks before serving the class to another computer.
    if (info.ativacaoRemota) Acumula(r, EscreveValor(chaveClasse, kZtComValorAtivacaoRemota, "1"));
    if (info.chavesClasseCompletas) Acumula(r, EscreveChave(chaveClasse + "\\TypeLib", libid.c_str()));
    // The type library and the interface it describes.
    const std::string chaveLib = "TypeLib\\" + libid + "\\1.0";
    Acumula(r, EscreveChave(chaveLib, (info.projeto + " 1.0 Type Library").c_str()));
    Acumula(r, EscreveChave(chaveLib + "\\0\\win32", programa.c_str()));
    Acumula(r, EscreveChave(chaveLib + "\\FLAGS", "0"));
    const std::string pasta = std::filesystem::path(programa).parent_path().string() + "/";
    Acumula(r, EscreveChave(chaveLib + "\\HELPDIR", pasta.c_str()));
    const std::string chaveInterface = "Interface\\" + GuidParaTexto(info.iid);
    Acumula(r, EscreveChave(chaveInterface, info.interfaceNome.c_str()));
    Acumula(r, EscreveChave(chaveInterface + "\\TypeLib", libid.c_str()));
    Acumula(r, EscreveValor(chaveInterface + "\\TypeLib", "Version", "1.0"));
    return HRESULT_FROM_WIN32(static_cast<uint32_t>(r));
}

HRESULT DesregistraServidor(const ZtServidorInfo& info) {
    DesregistraAppId(info);
    const std::string progId = ProgId(info);
    LONG r = ApagaArvore(progId + ".1");
    Acumula(r, ApagaArvore(progId));
    Acumula(r, ApagaArvore("CLSID\\" + GuidParaTexto(info.clsid)));
    Acumula(r, ApagaArvore("TypeLib\\" + GuidParaTexto(info.libid)));
    Acumula(r, ApagaArvore("Interface\\" + GuidParaTexto(info.iid)));
    return HRESULT_FROM_WIN32(static_cast<uint32_t>(r));
}

HRESULT WinMain(const ZtServidorInfo& info, const std::string& linhaComando, const std::string& programa,
                CExeModule* modulo) {
    // Neither registered nor started in another account's installation:
    // what it wrote there would be this account's, unreadable to that one's.
    if (const std::string outra = ZtInstalacaoDeOutraConta(linhaComando); !outra.empty()) {
        std::fprintf(stderr, "%s\n", Cp1252ToUtf8(outra).c_str());
        return E_ACCESSDENIED;
    }
    CExeModule proprio;
    CExeModule& m = modulo ? *modulo : proprio;
    InicializaSegurancaCOM();
    m.DefineThreadPrincipal(static_cast<DWORD>(gettid()));

    const char* const opcoes = "-/";
    for (const char* p = BuscaUmDosCaracteres(linhaComando.c_str(), opcoes); p;
         p = BuscaUmDosCaracteres(p, opcoes)) {
        // The whole rest of the line is compared, so a switch followed by more
        // text is no switch.
        if (strcasecmp(p, "UnregServer") == 0) return DesregistraServidor(info);
        if (strcasecmp(p, "RegServer") == 0) return RegistraServidor(info, programa);
    }

    m.IniciaMonitor();  // without it the program serves until stopped
    if (info.registraClasses) info.registraClasses();
    CZtComServidor servidor([&m] { m.Lock(); }, [&m] { m.Unlock(); });
    m.DefineSuspensao([&servidor, &m] {
        // A client that started this program and has not reached it yet holds
        // the start lock: ending now, after serving other clients, would leave
        // it a program that ended before serving it, taken for one that could
        // not start. The check counts as activity, so the idle time runs again.
        if (servidor.ClienteIniciando()) {
            m.Lock();
            m.Unlock();
            return;
        }
        servidor.Suspende();
    });
    HRESULT hr = servidor.RegistraObjetoClasse(info.clsid);
    if (FAILED(hr)) {
        m.DefineSuspensao(nullptr);
        return hr;
    }
    servidor.Retoma();
    m.LacoMensagens();
    servidor.Revoga();
    m.DefineSuspensao(nullptr);
    Sleep(m.GetPausaFim());
    return S_OK;
}

namespace {

DWORD MsDoAmbiente(const char* nome, DWORD padrao) {
    const char* e = std::getenv(nome);
    if (!e || !*e) return padrao;
    DWORD v = 0;
    auto [p, ec] = std::from_chars(e, e + std::strlen(e), v);
    return ec == std::errc() && *p == 0 ? v : padrao;
}

// The command line as Windows gives it: the program path and the arguments
// joined by blanks.
std::string LinhaComando(int argc, char** argv) {
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    std::string bruto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::string linha;
    if (!bruto.empty()) {
        if (bruto.back() == '\0') bruto.pop_back();
        for (char c : bruto) linha += c == '\0' ? ' ' : c;
        return linha;
    }
    for (int i = 0; i < argc; ++i) {
        if (i) linha += ' ';
        linha += argv[i];
    }
    return linha;
}

std::string CaminhoPrograma(char** argv) {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return p.string();
    return std::filesystem::absolute(argv[0], ec).string();
}

}  // namespace

int ZtServidorMain(const ZtServidorInfo& info, int argc, char** argv) {
    CExeModule modulo;
    modulo.DefineTempos(MsDoAmbiente("ZT_COM_IDLE_MS", CExeModule::kTempoOciosoMs),
                        MsDoAmbiente("ZT_COM_EXIT_PAUSE_MS", CExeModule::kPausaFimMs));
    HRESULT hr = WinMain(info, LinhaComando(argc, argv), CaminhoPrograma(argv), &modulo);
    if (hr == S_OK) return 0;
    std::fprintf(stderr, "%s: 0x%08X\n", info.projeto.c_str(), static_cast<unsigned>(hr));
    int baixo = static_cast<int>(static_cast<uint32_t>(hr) & 0xFFu);
    return baixo ? baixo : 1;
}
