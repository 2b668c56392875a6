#include "platform/com/ComRemoto.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/com/ComCertificados.h"
#include "platform/com/ComTls.h"
#include "platform/win/CodePage.h"
#include "platform/win/Registry.h"

namespace {

// A line to this program's stderr, in the terminal's encoding: UTF-8 unless
// the locale names another character set (then Windows-1252, the system's own).
void EscreveErro(const std::string& cp1252) {
    std::string local;
    for (const char* nome : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* v = std::getenv(nome); v && *v) {
            local = v;
            break;
        }
    std::string conjunto;
    if (const size_t p = local.find('.'); p != std::string::npos) conjunto = local.substr(p + 1, local.find('@') - p - 1);
    for (char& c : conjunto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool utf8 = conjunto.empty() || conjunto == "utf-8" || conjunto == "utf8";
    const std::string texto = (utf8 ? Cp1252ToUtf8(cp1252) : cp1252) + "\n";
    std::fwrite(texto.data(), 1, texto.size(), stderr);
}

class CCanalTls final : public CZtComCanal {
public:
    CCanalTls(std::unique_ptr<CZtComTls> tls, uint32_t esperaChamadaMs)
        : m_tls(std::move(tls)), m_esperaMs(esperaChamadaMs) {}

    HRESULT Transacao(const std::vector<uint8_t>& pedido, std::vector<uint8_t>& resposta) override {
        std::lock_guard trava(m_mutex);
        if (!m_tls) return RPC_E_DISCONNECTED;
        const ZtComPrazo prazo = ZtComPrazoEm(m_esperaMs);
        if (m_tls->EnviaQuadro(pedido.data(), pedido.size(), prazo) &&
            m_tls->RecebeQuadro(resposta, prazo) == ZtComRecepcao::Ok)
            return S_OK;
        // Whatever arrives later on this connection would answer the wrong call.
        m_tls.reset();
        return RPC_E_DISCONNECTED;
    }

private:
    std::mutex m_mutex;
    std::unique_ptr<CZtComTls> m_tls;
    uint32_t m_esperaMs;
};

// The client context of a bundle, made again when the file changes.
// The context of this computer's bundle; without one, `erro` says why (the
// file missing, or what is wrong with it and what belongs there).
std::shared_ptr<SSL_CTX> ContextoCliente(const std::string& pacote, std::string* erro) {
    static std::mutex mutex;
    static std::map<std::string, std::pair<std::pair<int64_t, int64_t>, std::shared_ptr<SSL_CTX>>> cache;
    struct stat st {};
    if (stat(pacote.c_str(), &st) != 0) {
        *erro = pacote + " ausente ou ilegível";
        return nullptr;
    }
    const std::pair<int64_t, int64_t> versao{st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                                             static_cast<int64_t>(st.st_ino) ^ st.st_size};
    std::lock_guard trava(mutex);
    auto& entrada = cache[pacote];
    if (!entrada.second || entrada.first != versao) {
        entrada.second = ZtComContextoTls(false, pacote, "", erro);
        entrada.first = versao;
    }
    if (!entrada.second && erro->empty()) *erro = pacote + " ausente ou ilegível";
    return entrada.second;
}

HRESULT Falha(const CZtComTls& tls) {
    // A refused certificate (ours or theirs) is a refusal, said in the
    // client's log with its reason; anything else is a service that is not
    // there for us.
    if (tls.UltimaFalha() != ZtComTlsFalha::Protocolo) return HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);
    EscreveErro("zt-com: ativação remota recusada por " + ZtComEnderecoPar(tls.Fd()) + ": " + tls.Motivo());
    return E_ACCESSDENIED;
}

// The service's certificate this computer has seen most recently (HKLM COM
// "CertificadoDoServico": its start of validity and serial). A certificate
// issued before it is one the back office has replaced, and revoked: a
// server that shows it is refused before anything is sent to it. A newer
// one (the service's renewal) takes its place. Which is newer is the
// authority's order number in the serial, not the start of validity: a
// renewal made after the back office's clock was put back starts before the
// certificate it replaces. A certificate made before the order (none in its
// serial; also the one an older pin names) is older than any that has one,
// and two such are still told apart by their start.
bool ServicoEmVigor(const CZtComTls& tls) {
    int64_t emissao = 0;
    std::string serie;
    if (!tls.EmissaoPar(&emissao, &serie)) return false;
    HKEY k = nullptr;
    char buf[128] = {};
    DWORD tipo = 0, n = sizeof buf - 1;
    long long visto = -1;
    std::string serieVista;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kZtComChaveRemota, 0, KEY_READ, &k) == ERROR_SUCCESS) {
        if (RegQueryValueExA(k, kZtComCertificadoDoServico, nullptr, &tipo, reinterpret_cast<BYTE*>(buf), &n) ==
                ERROR_SUCCESS &&
            tipo == REG_SZ) {
            char* fim = nullptr;
            visto = std::strtoll(buf, &fim, 10);
            while (fim && *fim == ' ') ++fim;
            if (fim) serieVista = fim;
        }
        RegCloseKey(k);
    }
    const uint64_t ordem = ZtComOrdemDoServico(serie);
    const uint64_t ordemVista = ZtComOrdemDoServico(serieVista);
    const bool semOrdem = ordem == 0 && ordemVista == 0;
    const bool anterior = semOrdem ? emissao < visto : ordem < ordemVista;
    const bool posterior = visto < 0 || (semOrdem ? emissao > visto : ordem > ordemVista);
    if (anterior) {
        EscreveErro("zt-com: ativação remota recusada por " + ZtComEnderecoPar(tls.Fd()) +
                    ": o certificado do serviço (série " + serie +
                    ") é anterior ao que este computador já viu - foi substituído e revogado na retaguarda; quem o "
                    "mostra não é o serviço");
        return false;
    }
    if (posterior) {
        const std::string valor = std::to_string(emissao) + " " + serie;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kZtComChaveRemota, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                            nullptr, &k, nullptr) == ERROR_SUCCESS) {
            RegSetValueExA(k, kZtComCertificadoDoServico, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                           static_cast<DWORD>(valor.size() + 1));
            RegCloseKey(k);
        }
    }
    return true;
}

std::string LeTextoClasses(const std::string& chave, const char* nome) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, chave.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return {};
    char buf[1024];
    DWORD tipo = 0, n = sizeof buf - 1;
    LONG r = RegQueryValueExA(k, nome, nullptr, &tipo, reinterpret_cast<BYTE*>(buf), &n);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS || (tipo != REG_SZ && tipo != REG_EXPAND_SZ)) return {};
    buf[n < sizeof buf ? n : sizeof buf - 1] = 0;
    return buf;
}

LONG GravaTextoClasses(const std::string& chave, const char* nome, const std::string& valor) {
    HKEY k = nullptr;
    LONG r = RegCreateKeyExA(HKEY_CLASSES_ROOT, chave.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                             &k, nullptr);
    if (r != ERROR_SUCCESS) return r;
    r = valor.empty() ? RegDeleteValueA(k, nome)
                      : RegSetValueExA(k, nome, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                                       static_cast<DWORD>(valor.size() + 1));
    RegCloseKey(k);
    return r == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : r;
}

}  // namespace

std::string ZtComServidorRemoto(const CLSID& clsid) {
    const std::string appid = LeTextoClasses("CLSID\\" + GuidParaTexto(clsid), "AppID");
    if (appid.empty()) return {};
    return LeTextoClasses("AppID\\" + appid, "RemoteServerName");
}

LONG ZtComRegistraServidorRemoto(const CLSID& clsid, const GUID& appid, const std::string& host) {
    const std::string id = GuidParaTexto(appid);
    LONG r = GravaTextoClasses("CLSID\\" + GuidParaTexto(clsid), "AppID", id);
    if (r == ERROR_SUCCESS) r = GravaTextoClasses("AppID\\" + id, "RemoteServerName", host);
    return r;
}

HRESULT ZtComAtivaRemoto(const CLSID& clsid, const IID& iid, const std::string& host,
                         std::unique_ptr<CZtComCanal>* canal) {
    const ZtComConfiguracaoRemota cfg = ZtComLeConfiguracaoRemota();
    std::string semPacote;
    std::shared_ptr<SSL_CTX> contexto = ContextoCliente(cfg.certificado, &semPacote);
    if (!contexto) {
        EscreveErro("zt-com: ativação remota em " + host + " sem o certificado deste computador: " + semPacote +
                    " (zt-instala --servidor-remoto HOST ARQUIVO)");
        return E_ACCESSDENIED;
    }
    const int fd = ZtComConectaTcp(host, cfg.porta, ZtComPrazoEm(cfg.esperaConexaoMs));
    if (fd < 0) return HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);
    auto tls = std::make_unique<CZtComTls>(contexto, fd);
    if (!tls->Valida() || !tls->DefineHost(host)) return E_ACCESSDENIED;
    if (!tls->Handshake(false, ZtComPrazoEm(cfg.esperaHandshakeMs))) return Falha(*tls);
    if (!ServicoEmVigor(*tls)) return E_ACCESSDENIED;
    const std::vector<uint8_t> pedido = ZtComMontaAtivacao({clsid, iid, false, {}});
    // The service may start the program first: the answer has a call's time.
    const ZtComPrazo prazo = ZtComPrazoEm(cfg.esperaChamadaMs);
    std::vector<uint8_t> resposta;
    if (!tls->EnviaQuadro(pedido.data(), pedido.size(), prazo)) return Falha(*tls);
    // The service checks our certificate after the handshake: its refusal
    // arrives here.
    if (tls->RecebeQuadro(resposta, prazo, 64) != ZtComRecepcao::Ok) return Falha(*tls);
    CZtComLeitura r(resposta);
    HRESULT hr = E_FAIL;
    r.Pod(hr);
    if (!r.Fim()) return RPC_E_DISCONNECTED;
    if (FAILED(hr)) return hr;
    // The object is made: the service ends its TLS session and hands the
    // connection to the server, which makes a new one with us on it, proving
    // itself with the same certificate.
    const ZtComPrazo prazoHandshake = ZtComPrazoEm(cfg.esperaHandshakeMs);
    if (!tls->TerminaSessao(prazoHandshake)) return Falha(*tls);
    auto direto = std::make_unique<CZtComTls>(contexto, tls->SoltaFd());
    tls.reset();
    if (!direto->Valida() || !direto->DefineHost(host)) return E_ACCESSDENIED;
    if (!direto->Handshake(false, prazoHandshake)) return Falha(*direto);
    if (!ServicoEmVigor(*direto)) return E_ACCESSDENIED;
    *canal = std::make_unique<CCanalTls>(std::move(direto), cfg.esperaChamadaMs);
    return S_OK;
}
