#include "platform/com/ServicoAtivacao.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/com/ComAtivacao.h"
#include "platform/com/ComInterface.h"

namespace {

void Responde(CZtComTls& tls, HRESULT hr, ZtComPrazo prazo) {
    CZtComEscrita w;
    w.Pod(hr);
    tls.EnviaQuadro(w.Dados().data(), w.Dados().size(), prazo);
}

// Ends a refused connection without a reset: our last words (a TLS alert,
// an answer) reach the peer before the peer's unread bytes could discard them.
void Despede(int fd) {
    shutdown(fd, SHUT_WR);
    const ZtComPrazo prazo = ZtComPrazoEm(250);
    char lixo[4096];
    while (ZtComEsperaFd(fd, POLLIN, prazo)) {
        ssize_t k = recv(fd, lixo, sizeof lixo, MSG_DONTWAIT);
        if (k == 0 || (k < 0 && errno != EAGAIN && errno != EINTR)) return;
    }
}

// The peer's address without its port ("127.0.0.3:40312" -> "127.0.0.3").
std::string EnderecoDe(const std::string& par) {
    const size_t p = par.rfind(':');
    return p == std::string::npos ? par : par.substr(0, p);
}

constexpr auto kMinuto = std::chrono::seconds(60);
// A pending connection that has sent something but not ended its handshake
// in this time may be closed to make room for a new one.
constexpr auto kIdadeDespejo = std::chrono::milliseconds(500);

// Addresses and reasons whose refusals are counted each minute; past this,
// refusals are counted together.
constexpr size_t kMaxRegistrosRecusas = 4096;

}  // namespace

std::string ZtComRedeDe(const std::string& enderecoDado) {
    std::string endereco = enderecoDado;
    if (endereco.size() > 2 && endereco.front() == '[' && endereco.back() == ']')
        endereco = endereco.substr(1, endereco.size() - 2);
    in_addr a4{};
    in6_addr a6{};
    if (inet_pton(AF_INET6, endereco.c_str(), &a6) == 1 && IN6_IS_ADDR_V4MAPPED(&a6))
        std::memcpy(&a4, a6.s6_addr + 12, sizeof a4);
    else if (inet_pton(AF_INET6, endereco.c_str(), &a6) == 1) {
        std::memset(a6.s6_addr + 8, 0, 8);
        char texto[INET6_ADDRSTRLEN] = {};
        inet_ntop(AF_INET6, &a6, texto, sizeof texto);
        return "[" + std::string(texto) + "]/64";
    } else if (inet_pton(AF_INET, endereco.c_str(), &a4) != 1) {
        return enderecoDado;
    }
    a4.s_addr &= htonl(0xFFFFFF00u);
    char texto[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a4, texto, sizeof texto);
    return std::string(texto) + "/24";
}

CZtComServicoAtivacao::CZtComServicoAtivacao(ZtComConfiguracaoRemota cfg, uint32_t maxConexoes)
    : m_cfg(std::move(cfg)),
      m_maxConexoes(std::max(4u, maxConexoes)),
      m_maxPendentes(m_maxConexoes - m_maxConexoes / 4),
      m_maxPorEndereco(std::max(1u, m_maxConexoes / 8)),
      m_maxPorRede(std::max(1u, m_maxConexoes / 4)),
      m_maxPorCertificado(std::max(1u, m_maxConexoes / 16)) {}

CZtComServicoAtivacao::~CZtComServicoAtivacao() {
}

void CZtComServicoAtivacao::Log(const std::string& linha) {
    if (m_log) {
        m_log(linha);
        return;
    }
    std::fprintf(stderr, "zt-com-ativacao: %s\n", linha.c_str());
}

void CZtComServicoAtivacao::LogRecusa(const std::string& par, const std::string& antes, const std::string& depois) {
    const std::string endereco = EnderecoDe(par);
    const Relogio::time_point agora = Relogio::now();
    std::string resumo;
    {
        std::lock_guard trava(m_mutexPares);
        const std::string chave = endereco + '\x1f' + antes + '\x1f' + depois;
        auto it = m_recusas.find(chave);
        if (it != m_recusas.end() && agora - it->second.inicio < kMinuto) {
            ++it->second.outras;
            return;
        }
        if (it == m_recusas.end()) {
            if (m_recusas.size() >= kMaxRegistrosRecusas) {
                if (m_recusasSemRegistro++ == 0) m_inicioSemRegistro = agora;
                return;
            }
            it = m_recusas.emplace(chave, Recusas{}).first;
            it->second.linha = antes + endereco + depois;
        } else if (it->second.outras > 0) {
            resumo = "mais " + std::to_string(it->second.outras) + " no último minuto: " + it->second.linha;
        }
        it->second.inicio = agora;
        it->second.outras = 0;
    }
    if (!resumo.empty()) Log(resumo);
    Log(antes + par + depois);
}

void CZtComServicoAtivacao::ContaRecusas(bool todas) {
    const Relogio::time_point agora = Relogio::now();
    std::vector<std::string> linhas;
    {
        std::lock_guard trava(m_mutexPares);
        for (auto it = m_recusas.begin(); it != m_recusas.end();) {
            if (!todas && agora - it->second.inicio < kMinuto) {
                ++it;
                continue;
            }
            if (it->second.outras > 0)
                linhas.push_back("mais " + std::to_string(it->second.outras) + " no último minuto: " + it->second.linha);
            it = m_recusas.erase(it);
        }
        if (m_recusasSemRegistro > 0 && (todas || agora - m_inicioSemRegistro >= kMinuto)) {
            linhas.push_back("mais " + std::to_string(m_recusasSemRegistro) + " recusas de outros endereços");
            m_recusasSemRegistro = 0;
        }
    }
    for (const std::string& l : linhas) Log(l);
}

void CZtComServicoAtivacao::Desconta(Vaga& v) {
    if (v.autenticada || v.despejada) return;
    auto menos = [](std::map<std::string, uint32_t>& contas, const std::string& chave) {
        auto it = contas.find(chave);
        if (it != contas.end() && --it->second == 0) contas.erase(it);
    };
    menos(m_porEndereco, v.endereco);
    menos(m_porRede, v.rede);
    --m_pendentes;
}

const char* CZtComServicoAtivacao::Admite(uint64_t id, Vaga nova) {
    std::vector<std::string> despejadas;
    const char* recusa = nullptr;
    {
        std::lock_guard trava(m_mutexPares);
        const Relogio::time_point agora = Relogio::now();
        for (int tentativa = 0; tentativa < 4; ++tentativa) {
            const char* excesso = nullptr;
            std::function<bool(const Vaga&)> doMesmo;
            if (m_porEndereco[nova.endereco] >= m_maxPorEndereco) {
                excesso = ": conexões demais deste endereço";
                doMesmo = [&](const Vaga& v) { return v.endereco == nova.endereco; };
            } else if (m_porRede[nova.rede] >= m_maxPorRede) {
                excesso = ": conexões demais desta rede";
                doMesmo = [&](const Vaga& v) { return v.rede == nova.rede; };
            } else if (m_pendentes >= m_maxPendentes || m_conexoes >= m_maxConexoes) {
                excesso = ": conexões demais";
                doMesmo = [](const Vaga&) { return true; };
            }
            if (!excesso) break;
            // Of the same kind, the pending one whose network holds the most
            // of them, and within it whose address does: a flood makes room
            // from its own connections, never from those of a neighbour with
            // one, which is no older than the flood's newest for long. Among
            // those, the oldest that has sent nothing, else the oldest that
            // is slow to end its handshake.
            std::map<std::string, uint32_t> daRede, doEndereco;
            for (const auto& [outra, v] : m_vagas)
                if (!v.autenticada && !v.despejada && doMesmo(v)) ++daRede[v.rede], ++doEndereco[v.endereco];
            auto alvo = m_vagas.end();
            std::pair<uint32_t, uint32_t> peso{}, pesoCalada{};
            bool calada = false;
            for (auto it = m_vagas.begin(); it != m_vagas.end(); ++it) {
                const Vaga& v = it->second;
                if (v.autenticada || v.despejada || !doMesmo(v)) continue;
                const std::pair<uint32_t, uint32_t> deste{daRede[v.rede], doEndereco[v.endereco]};
                if (v.espera.Aberto()) {
                    if (!calada || deste > pesoCalada) alvo = it, pesoCalada = deste, calada = true;
                } else if (!calada && agora - v.inicio >= kIdadeDespejo && (alvo == m_vagas.end() || deste > peso)) {
                    alvo = it, peso = deste;
                }
            }
            if (alvo == m_vagas.end()) {
                recusa = excesso;
                break;
            }
            despejadas.push_back(alvo->second.par + "\x1f" + excesso);
            Desconta(alvo->second);
            if (alvo->second.espera.Aberto()) {
                // Still ours: closed here and gone.
                m_vagas.erase(alvo);
                --m_conexoes;
            } else {
                // Its thread ends as its socket closes under it.
                alvo->second.despejada = true;
                shutdown(alvo->second.copia.Fd(), SHUT_RDWR);
            }
        }
        if (!recusa) {
            ++m_porEndereco[nova.endereco];
            ++m_porRede[nova.rede];
            ++m_pendentes;
            ++m_conexoes;
            m_vagas.emplace(id, std::move(nova));
        } else {
            for (auto* contas : {&m_porEndereco, &m_porRede})
                for (const std::string& chave : {nova.endereco, nova.rede})
                    if (auto it = contas->find(chave); it != contas->end() && it->second == 0) contas->erase(it);
        }
    }
    for (const std::string& d : despejadas) {
        const size_t p = d.find('\x1f');
        LogRecusa(d.substr(0, p), "recusada ", d.substr(p + 1) + " (a mais antiga sem handshake fechada, para dar lugar)");
    }
    return recusa;
}

void CZtComServicoAtivacao::Entrega(uint64_t id) {
    int fd = -1;
    std::string par;
    {
        std::lock_guard trava(m_mutexPares);
        auto it = m_vagas.find(id);
        if (it == m_vagas.end() || !it->second.espera.Aberto()) return;
        it->second.copia = CDescritor(fcntl(it->second.espera.Fd(), F_DUPFD_CLOEXEC, 0));
        if (!it->second.copia.Aberto()) {
            Desconta(it->second);
            m_vagas.erase(it);
            --m_conexoes;
            return;
        }
        fd = it->second.espera.Solta();
        par = it->second.par;
    }
    try {
        std::thread([this, fd, id, par] {
            Atende(fd, id, par);
            Termina(id);
        }).detach();
    } catch (...) {
        close(fd);
        Termina(id);
    }
}

bool CZtComServicoAtivacao::Autenticada(uint64_t id, const std::string& certificado, bool* demais) {
    std::lock_guard trava(m_mutexPares);
    *demais = false;
    auto it = m_vagas.find(id);
    if (it == m_vagas.end() || it->second.despejada) return false;
    Desconta(it->second);
    it->second.autenticada = true;
    uint32_t& doCertificado = m_porCertificado[certificado];
    if (doCertificado >= m_maxPorCertificado) {
        *demais = true;
        return false;
    }
    ++doCertificado;
    it->second.certificado = certificado;
    return true;
}

bool CZtComServicoAtivacao::Despejada(uint64_t id) {
    std::lock_guard trava(m_mutexPares);
    auto it = m_vagas.find(id);
    return it == m_vagas.end() || it->second.despejada;
}

void CZtComServicoAtivacao::Termina(uint64_t id) {
    std::lock_guard trava(m_mutexPares);
    auto it = m_vagas.find(id);
    if (it == m_vagas.end()) return;
    Desconta(it->second);
    if (!it->second.certificado.empty()) {
        auto c = m_porCertificado.find(it->second.certificado);
        if (c != m_porCertificado.end() && --c->second == 0) m_porCertificado.erase(c);
    }
    m_vagas.erase(it);
    --m_conexoes;
}

namespace {

// Who listens on TCP port `porta` of this computer, for the refusal to start:
// the account (from the kernel's socket tables) and, when it is this
// account's, the process.
std::string QuemOcupa(uint16_t porta) {
    std::string inode, uid;
    for (const char* tabela : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        FILE* f = std::fopen(tabela, "r");
        if (!f) continue;
        char linha[512];
        for (int n = 0; n < 100000 && std::fgets(linha, sizeof linha, f); ++n) {
            char local[128] = {}, estado[8] = {};
            unsigned long u = 0, i = 0;
            // sl local remote st tx:rx tr:when retrnsmt uid timeout inode
            if (std::sscanf(linha, " %*s %127s %*s %7s %*s %*s %*s %lu %*s %lu", local, estado, &u, &i) != 4) continue;
            const char* p = std::strrchr(local, ':');
            if (!p || std::strtoul(p + 1, nullptr, 16) != porta || std::strcmp(estado, "0A") != 0) continue;
            inode = std::to_string(i);
            uid = std::to_string(u);
            break;
        }
        std::fclose(f);
        if (!inode.empty()) break;
    }
    if (inode.empty()) return {};
    std::string quem = "usuário ";
    passwd pw{}, *r = nullptr;
    char buf[1024];
    const uid_t id = static_cast<uid_t>(std::strtoul(uid.c_str(), nullptr, 10));
    quem += getpwuid_r(id, &pw, buf, sizeof buf, &r) == 0 && r ? std::string(pw.pw_name) + " (uid " + uid + ")"
                                                                : "de uid " + uid;
    // A process of another account is not visible to this one.
    const std::string alvo = "socket:[" + inode + "]";
    if (DIR* d = opendir("/proc")) {
        std::string achado;
        int vistos = 0;
        while (dirent* e = readdir(d)) {
            if (!std::isdigit(static_cast<unsigned char>(e->d_name[0])) || ++vistos > 100000) continue;
            const std::string pasta = std::string("/proc/") + e->d_name + "/fd/";
            DIR* fds = opendir(pasta.c_str());
            if (!fds) continue;
            int n = 0;
            while (dirent* fd = readdir(fds)) {
                if (++n > 65536) break;
                char destino[64] = {};
                const ssize_t k = readlink((pasta + fd->d_name).c_str(), destino, sizeof destino - 1);
                if (k > 0 && alvo == std::string(destino, static_cast<size_t>(k))) {
                    std::string nome;
                    if (FILE* c = std::fopen((std::string("/proc/") + e->d_name + "/comm").c_str(), "r")) {
                        char comm[64] = {};
                        if (std::fgets(comm, sizeof comm, c)) nome = comm;
                        std::fclose(c);
                        if (!nome.empty() && nome.back() == '\n') nome.pop_back();
                    }
                    achado = std::string(", processo ") + e->d_name + (nome.empty() ? "" : " (" + nome + ")");
                    break;
                }
            }
            closedir(fds);
            if (!achado.empty()) break;
        }
        closedir(d);
        quem += achado;
    }
    return quem;
}

// The listening socket handed by the system's service manager (systemd's
// socket activation: LISTEN_PID and LISTEN_FDS, the socket at descriptor 3),
// which keeps it across the service's restarts; -1 when none was handed.
int SocketHerdado() {
    const char* pid = std::getenv("LISTEN_PID");
    const char* fds = std::getenv("LISTEN_FDS");
    if (!pid || !fds || std::strtol(pid, nullptr, 10) != getpid() || std::strtol(fds, nullptr, 10) < 1) return -1;
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    int ouvindo = 0;
    socklen_t n = sizeof ouvindo;
    if (getsockopt(3, SOL_SOCKET, SO_ACCEPTCONN, &ouvindo, &n) != 0 || !ouvindo) return -1;
    fcntl(3, F_SETFD, FD_CLOEXEC);
    fcntl(3, F_SETFL, fcntl(3, F_GETFL) | O_NONBLOCK);
    return 3;
}

}  // namespace

bool CZtComServicoAtivacao::Inicia(std::string* erro) {
    if (!ZtComContextoServico(m_cfg, erro)) return false;
    const std::string porta = std::to_string(m_cfg.porta);
    CDescritor fd(SocketHerdado());
    if (!fd.Aberto()) {
        addrinfo dicas{};
        dicas.ai_family = AF_UNSPEC;
        dicas.ai_socktype = SOCK_STREAM;
        dicas.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* lista = nullptr;
        if (getaddrinfo(m_cfg.endereco.c_str(), porta.c_str(), &dicas, &lista) != 0 || !lista) {
            *erro = "endereço inválido: " + m_cfg.endereco;
            return false;
        }
        fd = CDescritor(socket(lista->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        int um = 1;
        if (fd.Aberto()) setsockopt(fd.Fd(), SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        // The longest queue the system allows: a peer that opens connections as
        // fast as it can must not fill it (the kernel then drops everyone's
        // connection attempts) before the refusals empty it.
        if (!fd.Aberto() || bind(fd.Fd(), lista->ai_addr, lista->ai_addrlen) != 0 || listen(fd.Fd(), SOMAXCONN) != 0) {
            const int causa = errno;
            *erro = "não foi possível ouvir em " + m_cfg.endereco + ":" + porta + ": " + std::strerror(causa);
            // Another program took the port (perhaps while this service
            // restarted): named, with what the administrator does.
            if (causa == EADDRINUSE) {
                const std::string quem = QuemOcupa(m_cfg.porta);
                *erro += "; a porta " + porta + " está ocupada por " +
                         (quem.empty() ? std::string("outro programa") : quem) +
                         ": encerre-o, ou dê ao serviço outra porta (zt-instala --porta, nos caixas também); com o "
                         "serviço do systemd, a unidade de socket guarda a porta entre os reinícios";
            }
            fd.Fecha();
            freeaddrinfo(lista);
            return false;
        }
        freeaddrinfo(lista);
    }
    sockaddr_storage end{};
    socklen_t n = sizeof end;
    getsockname(fd.Fd(), reinterpret_cast<sockaddr*>(&end), &n);
    m_porta = ntohs(end.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&end)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&end)->sin_port);
    m_fdEscuta = std::move(fd);
    m_fdAcorda = CDescritor(eventfd(0, EFD_CLOEXEC));
    return true;
}

void CZtComServicoAtivacao::Para() {
    uint64_t um = 1;
    if (m_fdAcorda.Aberto()) (void)!write(m_fdAcorda.Fd(), &um, sizeof um);
}

void CZtComServicoAtivacao::Serve() {
    const auto esperaSaudacao = std::chrono::milliseconds(std::min(m_cfg.esperaSaudacaoMs, m_cfg.esperaHandshakeMs));
    std::vector<pollfd> pf;
    std::vector<uint64_t> ids;
    for (;;) {
        // The listening socket, the stop, and the connections waiting for
        // their peer's first bytes.
        pf.assign({{m_fdEscuta.Fd(), POLLIN, 0}, {m_fdAcorda.Fd(), POLLIN, 0}});
        ids.clear();
        Relogio::time_point proximo = Relogio::now() + std::chrono::seconds(1);
        {
            std::lock_guard trava(m_mutexPares);
            for (const auto& [id, v] : m_vagas) {
                if (!v.espera.Aberto()) continue;
                pf.push_back({v.espera.Fd(), POLLIN, 0});
                ids.push_back(id);
                proximo = std::min(proximo, v.inicio + esperaSaudacao);
            }
        }
        // Wakes at least once a second to write the counts of the minutes that ended.
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(proximo - Relogio::now()).count();
        int r = poll(pf.data(), pf.size(), static_cast<int>(std::max<int64_t>(0, resta + 1)));
        ContaRecusas(false);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || pf[1].revents) break;
        const Relogio::time_point agora = Relogio::now();
        for (size_t i = 0; i < ids.size(); ++i) {
            if (pf[i + 2].revents) {
                Entrega(ids[i]);
                continue;
            }
            std::string calada;
            {
                std::lock_guard trava(m_mutexPares);
                auto it = m_vagas.find(ids[i]);
                if (it == m_vagas.end() || !it->second.espera.Aberto() || agora - it->second.inicio < esperaSaudacao)
                    continue;
                calada = it->second.par;
                Desconta(it->second);
                m_vagas.erase(it);
                --m_conexoes;
            }
            LogRecusa(calada, "recusada ", ": nada recebido");
        }
        if (!(pf[0].revents & POLLIN)) continue;
        // A batch of new connections at a time.
        for (int n = 0; n < 64; ++n) {
            CDescritor fd(accept4(m_fdEscuta.Fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!fd.Aberto()) {
                // Out of descriptors: give the connections a moment to end.
                if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                break;
            }
            const std::string par = ZtComEnderecoPar(fd.Fd());
            Vaga vaga;
            vaga.par = par;
            vaga.endereco = EnderecoDe(par);
            vaga.rede = ZtComRedeDe(vaga.endereco);
            vaga.inicio = Relogio::now();
            vaga.espera = std::move(fd);
            if (const char* excesso = Admite(m_proximaVaga++, std::move(vaga))) LogRecusa(par, "recusada ", excesso);
        }
    }
    {
        std::lock_guard trava(m_mutexPares);
        for (auto it = m_vagas.begin(); it != m_vagas.end();) {
            if (!it->second.espera.Aberto()) {
                ++it;
                continue;
            }
            Desconta(it->second);
            it = m_vagas.erase(it);
            --m_conexoes;
        }
    }
    ContaRecusas(true);
}

void CZtComServicoAtivacao::Atende(int fd, uint64_t vaga, const std::string& par) {
    CDescritor dono(fd);
    ZtComAjustaTcp(fd);
    std::string erro;
    std::shared_ptr<SSL_CTX> contexto = ZtComContextoServico(m_cfg, &erro);
    if (!contexto) {
        LogRecusa(par, "recusada ", ": " + erro);
        // The client is told by a TLS alert that it was refused, when the
        // service's own bundle allows a handshake at all.
        if (std::shared_ptr<SSL_CTX> recusa = ZtComContextoRecusaTodos(m_cfg.certificadoServico)) {
            CZtComTls tls(recusa, dono.Solta());
            tls.Handshake(true, ZtComPrazoEm(m_cfg.esperaHandshakeMs));
            Despede(fd);
        }
        return;
    }
    CZtComTls tls(contexto, dono.Solta());
    const bool apertou = tls.Handshake(true, ZtComPrazoEm(m_cfg.esperaHandshakeMs));
    int64_t emissao = 0;
    std::string serie;
    bool demais = false;
    if (!apertou || !tls.EmissaoPar(&emissao, &serie) || !Autenticada(vaga, serie, &demais)) {
        // One closed to make room was logged then.
        if (demais)
            LogRecusa(par, "recusada ", " (" + tls.NomePar() + "): conexões demais deste certificado");
        else if (!Despejada(vaga))
            LogRecusa(par, "recusada ", ": " + tls.Motivo());
        Despede(fd);
        return;
    }
    const std::string cliente = tls.NomePar();
    const std::string quem = par + " (" + cliente + ")";
    // The request follows the handshake at once and is small: a connection
    // that has proved itself and asks for nothing is closed after a short
    // wait, not kept for the handshake's.
    std::vector<uint8_t> pedido;
    if (tls.RecebeQuadro(pedido, ZtComPrazoEm(std::min(m_cfg.esperaPedidoMs, m_cfg.esperaHandshakeMs)), 64) !=
        ZtComRecepcao::Ok) {
        LogRecusa(par, "pedido de ativação inválido de ", " (" + cliente + "): " + tls.Motivo());
        Despede(fd);
        return;
    }
    // Only the plain request: the client computer's name is the certificate's.
    ZtComPedidoAtivacao ativacao;
    if (!ZtComLeAtivacao(pedido, &ativacao) || ativacao.remoto) {
        LogRecusa(par, "pedido de ativação inválido de ", " (" + cliente + ")");
        Despede(fd);
        return;
    }
    const CLSID& clsid = ativacao.clsid;
    const IID& iid = ativacao.iid;
    const ZtComPrazo prazo = ZtComPrazoEm(m_cfg.esperaChamadaMs);
    const std::string classe = GuidParaTexto(clsid);
    if (ZtComServidorLocal(clsid).empty()) {
        LogRecusa(par, "recusada ", " (" + cliente + "): classe " + classe + " não registrada aqui");
        Responde(tls, REGDB_E_CLASSNOTREG, prazo);
        tls.Encerra();
        Despede(fd);
        return;
    }
    if (!ZtComAtivacaoRemotaPermitida(clsid)) {
        LogRecusa(par, "recusada ", " (" + cliente + "): classe " + classe + " só para ativação local");
        Responde(tls, E_ACCESSDENIED, prazo);
        tls.Encerra();
        Despede(fd);
        return;
    }
    int fdLocal = -1;
    HRESULT hr = ZtComConectaServidorLocal(clsid, iid, &cliente, &fdLocal);
    CDescritor local(fdLocal);
    // Logged before the answer, so the line is there once the client has it.
    if (FAILED(hr)) {
        char codigo[16];
        std::snprintf(codigo, sizeof codigo, "%08X", static_cast<unsigned>(hr));
        // Bounded: a client refused by a server that holds its share of objects may try again and again.
        LogRecusa(par, "ativação de " + classe + " para ", " (" + cliente + ") falhou: 0x" + codigo);
        Responde(tls, hr, prazo);
        tls.Encerra();
        Despede(fd);
        return;
    }
    // Bounded as refusals are: a bundle that activates again and again
    // writes two lines a minute for each class, not one for each.
    LogRecusa(par, "ativada " + classe + " para ", " (" + cliente + ")");
    Responde(tls, hr, prazo);
    // The service steps out of the way: both ends close this TLS session,
    // and the server, handed the connection, makes its own with the client
    // (same certificate, authority and revocation list), so that calls go
    // straight from the client to the server.
    if (!tls.TerminaSessao(ZtComPrazoEm(m_cfg.esperaHandshakeMs))) {
        Log("ativação de " + classe + " para " + quem + " desfeita: a sessão não terminou (" + tls.Motivo() + ")");
        local.Fecha();
        return;
    }
    CDescritor tcp(tls.SoltaFd());
    if (!ZtComEnviaFd(local.Fd(), tcp.Fd())) Log("ativação de " + classe + " para " + quem + " desfeita: o servidor saiu");
    tcp.Fecha();
    local.Fecha();
}
