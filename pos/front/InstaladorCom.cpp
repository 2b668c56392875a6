/*
 * Carries out the zt-instala steps that let a back office serve client computers: certificates and
 * their revocation, the activation port, the remote server's registration and the reports folder.
 * Each step checks its input, lets a ZtCom or registry function do the work, and returns a
 * ResultadoInstalacao with either lines of what was done or one error text. The steps share no
 * state in memory; what one leaves for another is a file under pki/ or a value in HKLM. The
 * authority comes first, since the certificates hang on it, and a bundle issued on the server is
 * the input of InstalaServidorRemotoCom on the client computer.
 */
#include "pos/front/InstaladorCom.h"

#include <arpa/inet.h>
#include <pwd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <cstring>

#include <fstream>
#include <iterator>

#include "contracts/servers/IZTJQ_Caixa.h"
#include "contracts/servers/IZTJQ_Mestre.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComAtivacao.h"
#include "platform/com/ComCertificados.h"
#include "platform/com/ComRemoto.h"
#include "platform/com/ComTls.h"
#include "platform/com/Guid.h"
#include "platform/win/Descritor.h"
#include "platform/win/Registry.h"
#include "platform/win/ContaInstalacao.h"
#include "platform/win/ZtRoot.h"

namespace {

// InstalaPastaRelatorios writes under this key and PastaRelatoriosServidores reads it back, so the
// two must go on sharing it.
constexpr const char* kChaveRelatoriosServidores = "SOFTWARE\\ZT Rezoruvi\\Relatorios";

// Ends in a slash, because callers append file names directly. The path is asked for on each call
// and not kept, so a change of root takes effect at once.
std::string PastaPki() { return ZtPath("pki/"); }

// On failure the text names the key and value that could not be written; on success *erro stays
// untouched. The pointer is written without a check, so callers must pass a real string.
bool GravaCom(const char* nome, const std::string& valor, std::string* erro) {
    if (GravaStringRegistry(HKEY_LOCAL_MACHINE, kZtComChaveRemota, nome, valor) == ERROR_SUCCESS) return true;
    *erro = std::string("não foi possível gravar ") + kZtComChaveRemota + "\\" + nome;
    return false;
}

std::string NomeDoComputador() {
    char nome[256] = {};
    // The zeroed array and the size less one keep a final zero even when a long name is cut short.
    // A failed call or an empty name falls back to "servidor", so the authority's name has a
    // second part either way.
    if (gethostname(nome, sizeof nome - 1) != 0 || !nome[0]) return "servidor";
    return nome;
}

// The service listens on the first address given: it must be an address of
// this computer (one a socket can be bound to), not just any text.
bool EnderecoDesteComputador(const std::string& endereco, std::string* erro) {
    // Zeroed so that the port stays 0: the bind below then takes some free port and does not
    // collide with a service already listening on this address.
    sockaddr_storage end{};
    socklen_t tamanho = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&end);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&end);
    // inet_pton takes only numeric addresses, so a host name such as "retaguarda.loja" fails both
    // attempts and is refused. IPv4 is tried first, and the length passed to bind must match the
    // family that was recognised.
    if (inet_pton(AF_INET, endereco.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        tamanho = sizeof *v4;
    } else if (inet_pton(AF_INET6, endereco.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        tamanho = sizeof *v6;
    } else {
        *erro = "endereço inválido para o serviço de ativação: " + endereco + " (um endereço IP deste computador)";
        return false;
    }
    CDescritor fd(socket(end.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const bool ok = fd.Aberto() && bind(fd.Fd(), reinterpret_cast<sockaddr*>(&end), tamanho) == 0;
    // Saved before Fecha, since closing the descriptor may change errno and the message would then
    // give the wrong cause. It covers a failed socket call as well as a failed bind.
    const int causa = errno;
    fd.Fecha();
    if (!ok)
        *erro = "o endereço " + endereco + " não é deste computador: " + std::strerror(causa);
    return ok;
}

// Only one of the two texts is kept, so callers can build the success line without first testing
// ok: on failure it is dropped, and on success erro is.
ResultadoInstalacao Resultado(bool ok, const std::string& linha, const std::string& erro) {
    ResultadoInstalacao r;
    r.ok = ok;
    if (ok)
        r.feito.push_back(linha);
    else
        r.erro = erro;
    return r;
}

}  // namespace

std::string InstalacaoDeOutraConta() { return ZtInstalacaoDeOutraConta("zt-instala ..."); }

ResultadoInstalacao InstalaAutoridadeCom() {
    std::string erro;
    bool criada = false;
    // Kept as a statement of its own because criada is filled in by the call. Inside the argument
    // list of Resultado, the order of evaluation would be unspecified and the text could be chosen
    // too early.
    const bool ok = ZtComCriaAutoridade(PastaPki(), "Autoridade ZT Rezoruvi " + NomeDoComputador(), &criada, &erro);
    return Resultado(ok,
                     (criada ? "Autoridade de certificados criada: " : "Autoridade de certificados já existente: ") +
                         PastaPki() + kZtComAutoridadeCertificado,
                     erro);
}

ResultadoInstalacao InstalaCertificadoServicoCom(const std::vector<std::string>& nomes) {
    std::string erro;
    // Must come before any use of nomes.front(), which is undefined on an empty vector. Both
    // refusals here happen before a file or setting is touched.
    if (nomes.empty()) return Resultado(false, "", "falta o endereço do serviço de ativação");
    if (!EnderecoDesteComputador(nomes.front(), &erro)) return Resultado(false, "", erro);
    ZtComPedidoCertificado pedido;
    pedido.nome = nomes.front();
    pedido.servico = true;
    pedido.nomesHost = nomes;
    const std::string pacote = PastaPki() + "servico.pem";
    // Read before GravaCom replaces Endereco; read later it would equal the new address and the
    // notice about restarting the service would never appear. It is empty on a first installation,
    // which also gives no notice.
    const std::string antes = LeStringRegistry(HKEY_LOCAL_MACHINE, kZtComChaveRemota, "Endereco", "");
    int anteriores = 0;
    // The chain stops at the first failure and leaves that step's text in erro. The certificate is
    // issued before the registry is told its path, so CertificadoServico is not set to a bundle
    // that failed to be made.
    const bool ok = ZtComEmiteCertificado(PastaPki(), pedido, pacote, &erro, &anteriores) &&
                    GravaCom("CertificadoServico", pacote, &erro) &&
                    GravaCom("Revogados", PastaPki() + "revogados.pem", &erro) &&
                    GravaCom("Endereco", nomes.front(), &erro);
    ResultadoInstalacao r = Resultado(ok, "Certificado do serviço de ativação (" + nomes.front() + "): " + pacote, erro);
    // The running service and servers present the new certificate at once,
    // but listen on the old address until restarted.
    if (ok && !antes.empty() && antes != nomes.front())
        r.feito.push_back("O endereço do serviço mudou de " + antes + " para " + nomes.front() +
                          ": reinicie o serviço de ativação (até lá os caixas são recusados) e aponte cada caixa "
                          "para o novo endereço (zt-instala --servidor-remoto " + nomes.front() + " ARQUIVO)");
    // A renewal: a till whose bundle predates it and that has not met the
    // renewed service yet would still trust the old certificate. Its new
    // bundle carries the list that retires it.
    std::vector<std::string> caixas;
    // The tills are listed only when this run replaced an earlier service certificate. A failure
    // here adds a line but leaves r.ok true, because the certificate and settings are already in
    // place.
    if (ok && anteriores > 0 && !ZtComClientesEmVigor(PastaPki(), &caixas, &erro))
        r.feito.push_back("Não foi possível listar os caixas com pacotes anteriores a este certificado: " + erro);
    if (ok && !caixas.empty()) {
        std::string lista;
        // The separator goes before each name except the first: caixa1 and caixa2 give "caixa1,
        // caixa2".
        for (const std::string& c : caixas) lista += (lista.empty() ? "" : ", ") + c;
        r.feito.push_back("Dê um pacote novo a cada caixa: os pacotes de " + lista +
                          " são anteriores a este certificado, e um caixa que ainda não se ligou ao serviço renovado "
                          "aceitaria quem mostrasse o certificado antigo do serviço. Para cada um, aqui zt-instala "
                          "--certificado-cliente NOME, e no caixa zt-instala --servidor-remoto " +
                          nomes.front() + " NOME.pem");
    }
    return r;
}

ResultadoInstalacao InstalaCertificadoClienteCom(const std::string& nome, const std::string& destinoDado) {
    std::string erro;
    const std::string destino = destinoDado.empty() ? PastaPki() + "clientes/" + nome + ".pem" : destinoDado;
    // Made only for the default destination; a folder chosen by the caller must already exist. The
    // result is not looked at because the folder is normally there from the second client on. Mode
    // 0700 keeps other accounts away from bundles that hold private keys.
    if (destinoDado.empty()) mkdir((PastaPki() + "clientes").c_str(), 0700);
    ZtComPedidoCertificado pedido;
    pedido.nome = nome;
    // Counts the certificates this name held before. Above 0, the computer's old bundle has
    // stopped working, so the extra line tells the user to deliver the new one.
    int anteriores = 0;
    const bool ok = ZtComEmiteCertificado(PastaPki(), pedido, destino, &erro, &anteriores);
    ResultadoInstalacao r = Resultado(ok, "Certificado do computador " + nome + " (copiar para ele): " + destino, erro);
    if (ok && anteriores > 0)
        r.feito.push_back("Certificados anteriores de " + nome + " revogados: " + std::to_string(anteriores) +
                          " (o computador é recusado até receber o novo)");
    return r;
}

ResultadoInstalacao RevogaCertificadoClienteCom(const std::string& nome) {
    std::string erro;
    // The same path that InstalaCertificadoServicoCom records as Revogados, so the revocation
    // lands in the list the settings point to.
    const std::string lista = PastaPki() + "revogados.pem";
    const bool ok = ZtComRevogaCertificado(PastaPki(), nome, lista, &erro);
    return Resultado(ok, "Certificado do computador " + nome + " revogado: " + lista, erro);
}

ResultadoInstalacao RevogaSerieCom(const std::string& serie) {
    std::string erro;
    const std::string lista = PastaPki() + kZtComListaRevogados;
    const bool ok = ZtComRevogaSerie(PastaPki(), serie, lista, &erro);
    return Resultado(ok, "Certificado de número de série " + serie + " revogado: " + lista, erro);
}

ResultadoInstalacao RevogaArquivoCertificadoCom(const std::string& arquivo) {
    // nome and serie are results, not inputs: the call fills them for the certificate in the file,
    // and the success line shows the user which one was revoked.
    std::string erro, nome, serie;
    const std::string lista = PastaPki() + kZtComListaRevogados;
    const bool ok = ZtComRevogaArquivo(PastaPki(), arquivo, lista, &nome, &serie, &erro);
    return Resultado(ok, "Certificado do computador " + nome + " (série " + serie + ") revogado: " + lista, erro);
}

ResultadoInstalacao RefazRevogadosCom() {
    std::string erro;
    int revogados = 0;
    const std::string lista = PastaPki() + kZtComListaRevogados;
    const bool ok = ZtComRefazRevogados(PastaPki(), lista, &revogados, &erro);
    return Resultado(ok,
                     "Lista de revogados refeita a partir do registro de revogações: " + lista + " (" +
                         std::to_string(revogados) + " certificados revogados)",
                     erro);
}

// The order matters: check the given bundle, merge it with the one in use, save it, drop local
// registrations, and only then register the host. Every refusal up to the save returns before the
// registry is changed.
ResultadoInstalacao InstalaServidorRemotoCom(const std::string& host, const std::string& pacote) {
    std::string erro;
    std::ifstream f(pacote, std::ios::binary);
    // These iterators read the buffer directly and leave the stream's state alone, so !f below
    // means the file did not open. An empty file needs its own test.
    const std::string conteudo{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    if (!f || conteudo.empty()) return Resultado(false, "", "não foi possível ler " + pacote);
    // The file given is checked as it stands, before the working bundle is
    // touched: a wrong file leaves this computer as it was.
    if (!ZtComContextoTls(false, pacote, "", &erro) || !ZtComConferePacoteCliente(pacote, &erro))
        return Resultado(false, "", erro);
    const std::string destino = PastaPki() + "cliente.pem";
    // The newer revocation list of the two bundles, when of one authority.
    std::string guardar;
    bool mesmaAutoridade = false;
    if (!ZtComPacoteDoCaixa(pacote, destino, &guardar, &mesmaAutoridade, &erro)) return Resultado(false, "", erro);
    // A client computer does not run the authority step, so pki/ may not exist yet. An existing
    // folder makes mkdir fail harmlessly.
    mkdir(PastaPki().c_str(), 0700);
    if (!ZtComGravaArquivoSeguro(destino, guardar, 0600, &erro)) return Resultado(false, "", erro);
    // A server registered here before would be preferred to the back office's.
    for (const CLSID* clsid : {&CLSID_ZTJQ_Mestre, &CLSID_ZTJQ_Caixa})
        RegDeleteKeyA(HKEY_CLASSES_ROOT, ("CLSID\\" + GuidParaTexto(*clsid) + "\\LocalServer32").c_str());
    // A bundle of another authority is of another back office: its service
    // is learnt anew. A renewal of this one never forgets the service met.
    if (HKEY k = nullptr;
        !mesmaAutoridade && RegOpenKeyExA(HKEY_LOCAL_MACHINE, kZtComChaveRemota, 0, KEY_WRITE, &k) == ERROR_SUCCESS) {
        // The value may well be absent, as on a first installation, so the result is not checked.
        RegDeleteValueA(k, kZtComCertificadoDoServico);
        RegCloseKey(k);
    }
    const bool ok = GravaCom("Certificado", destino, &erro) &&
                    ZtComRegistraServidorRemoto(CLSID_ZTJQ_Mestre, APPID_TABRIN, host) == ERROR_SUCCESS &&
                    ZtComRegistraServidorRemoto(CLSID_ZTJQ_Caixa, APPID_BOLVAR, host) == ERROR_SUCCESS;
    // ZtComRegistraServidorRemoto returns only a code, so a failure there leaves erro empty and
    // gets its text here. A failure in GravaCom has already written its own.
    if (!ok && erro.empty()) erro = "não foi possível registrar o servidor remoto " + host;
    ResultadoInstalacao r =
        Resultado(ok, "Servidores Tabrin e Bolvar em " + host + "; certificado deste computador: " + destino, erro);
    // The reports this computer asks for are written by the servers there.
    if (ok) r.feito.push_back(LinhaRelatoriosServidores());
    return r;
}

ResultadoInstalacao InstalaPortaCom(const std::string& texto) {
    char* fim = nullptr;
    // strtoul reports overflow only through errno and does not clear it, so an old ERANGE would
    // reject a good port.
    errno = 0;
    const unsigned long porta = std::strtoul(texto.c_str(), &fim, 10);
    // The first character must be a digit because strtoul itself skips leading spaces and accepts
    // a sign, wrapping negative numbers round. *fim catches trailing text: "47 90" stops at the
    // space and is refused.
    if (texto.empty() || !std::isdigit(static_cast<unsigned char>(texto[0])) || *fim || errno || porta < 1 ||
        porta > 65535)
        return Resultado(false, "", "porta inválida: " + texto + " (1 a 65535)");
    if (GravaDWordRegistry(HKEY_LOCAL_MACHINE, kZtComChaveRemota, "Porta", static_cast<DWORD>(porta)) != ERROR_SUCCESS)
        return Resultado(false, "", std::string("não foi possível gravar ") + kZtComChaveRemota + "\\Porta");
    return Resultado(true, "Porta da ativação remota: " + std::to_string(porta), "");
}

ResultadoInstalacao InstalaPastaRelatorios(const std::string& dada) {
    std::string pasta = dada;
    if (pasta.empty() || pasta.front() != '/')
        return Resultado(false, "", "a pasta dos relatórios deve ser um caminho absoluto: " + dada);
    // Stored with a final slash so that company folder names can be appended: "/srv/relatorios"
    // becomes "/srv/relatorios/".
    if (pasta.back() != '/') pasta += '/';
    std::error_code ec;
    std::filesystem::create_directories(pasta, ec);
    if (ec || !std::filesystem::is_directory(pasta))
        return Resultado(false, "", "não foi possível criar " + pasta);
    if (GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveRelatoriosServidores, "Pasta", pasta) != ERROR_SUCCESS)
        return Resultado(false, "", std::string("não foi possível gravar ") + kChaveRelatoriosServidores + "\\Pasta");
    return Resultado(true, "Relatórios dos servidores: " + pasta + "<empresa>/", "");
}

std::string PastaRelatoriosServidores() {
    std::string pasta = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveRelatoriosServidores, "Pasta", "");
    // The default also makes pasta non-empty, which back() on the next line requires.
    if (pasta.empty()) pasta = ZtPath("relatorios/");
    if (pasta.back() != '/') pasta += '/';
    return pasta;
}

std::string LinhaRelatoriosServidores() {
    const std::string retaguarda = ZtComServidorRemoto(CLSID_ZTJQ_Mestre);
    // A local registration wins over a remote one, so the back office's folder is named only when
    // no local server is registered. InstalaServidorRemotoCom removes the local one before asking
    // for this line.
    if (!retaguarda.empty() && ZtComServidorLocal(CLSID_ZTJQ_Mestre).empty())
        return "Relatórios dos servidores: na pasta de relatórios da retaguarda " + retaguarda;
    return "Relatórios dos servidores: " + PastaRelatoriosServidores() + "<empresa>/";
}
