#pragma once
// The serving side of a server program: the class object of one class on its
// socket, a thread per connection, one object per connection. The calls of a
// connection run one after another on its thread; connections run side by
// side, so a call from A to B that calls back into A finds a free thread.
// Objects of clients on other computers (handed over by the activation
// service) are bounded, per client computer, per address and in all, by the
// program's open-files limit, so that no client computer can take the
// descriptors and threads the others need.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/com/ComAtivacao.h"
#include "platform/com/ComBase.h"
#include "platform/com/ComSocket.h"
#include "platform/win/Descritor.h"

class CZtComServidor {
public:
    // `trava` runs when a connection arrives (it keeps the program alive like
    // a living object), `destrava` after its object is gone.
    CZtComServidor(std::function<void()> trava, std::function<void()> destrava);
    ~CZtComServidor();
    CZtComServidor(const CZtComServidor&) = delete;
    CZtComServidor& operator=(const CZtComServidor&) = delete;

    // Takes the class's serving lock and binds its socket, suspended: nothing
    // is accepted before Retoma. CO_E_SERVER_EXEC_FAILURE when another program
    // keeps serving the class for longer than the start wait.
    HRESULT RegistraObjetoClasse(const CLSID& clsid);
    void Retoma();
    // No new connections: the socket goes, so the next activation starts a new
    // program, while the connections already made keep their objects.
    void Suspende();
    // Suspende, then waits for every connection to end.
    void Revoga();
    // True while a client holds the class's start lock: it is starting a
    // program and may not have reached this one yet (it holds the lock until
    // it is served), so an idle program does not end under it.
    bool ClienteIniciando() const;

    // How many objects clients on other computers may hold in this program:
    // in all, the open-files limit above a reserve divided by what an
    // initialised object holds open (6: the service's local socket, the
    // client's TCP socket and what the object opens), at most 2048; one
    // client computer (its certificate's name) an eighth of that, at most
    // 32; one address twice that, shared by the client computers behind it.
    struct LimitesRemotos {
        uint32_t total = 0, porCliente = 0, porEndereco = 0;
    };
    static LimitesRemotos LimitesPara(uint64_t limiteDescritores);

    // Memory held for requests of remote clients not yet whole (a request's
    // memory grows as its bytes arrive, a step at a time): one client
    // computer may hold at most kBytesIncompletosPorCliente over all its
    // objects, all clients together kBytesIncompletosTotal. A request that
    // would pass either ends its connection. A till's requests are small and
    // whole at once; four of the largest fit its share.
    static constexpr uint64_t kBytesIncompletosPorCliente = 4ull * kZtComPedidoMax;
    static constexpr uint64_t kBytesIncompletosTotal = 256ull << 20;

private:
    // An object held by a client on another computer.
    struct Remota {
        std::string cliente;           // the client computer, as the service named it
        std::string endereco;          // its address, once its connection is here
        int fd = -1;                   // that connection, shut down to make room
        bool ocupada = false;          // in a call (its frame arrived whole): never closed to make room
        bool despejada = false;        // closed to make room: no longer counted
        std::chrono::steady_clock::time_point desde;
    };

    void Aceita();
    void Atende(int fd);
    // The activation and the calls of one connection.
    void Conversa(int fd, std::unique_ptr<IUnknown>& obj);
    void ConversaRemota(int fdLocal, uint64_t remota, const ZtComClasse& classe, IUnknown& obj);
    // A new object for client computer `cliente`: 0, with the reason, when
    // it holds its share already; when all the room is taken, the oldest
    // object not in a call of the client computer that holds the most is
    // closed for it, if that one holds more than `cliente` would.
    uint64_t AdmiteRemota(const std::string& cliente, std::string* motivo);
    // The client's connection arrived from `endereco`: false, with the
    // reason, when that address holds its share already and no client
    // computer there holds more than this one would, or the object was
    // closed to make room meanwhile.
    bool ChegouRemota(uint64_t id, int fd, const std::string& endereco, std::string* motivo);
    // With m_mutexRemotas held: closes, for `cliente`, the oldest object not
    // in a call of the client computer that holds the most from `endereco`,
    // if that one holds more than `cliente` would; its name in `despejada`.
    bool DespejaDoEndereco(const std::string& endereco, const std::string& cliente, std::string* despejada);
    // A call begins (true; false when the object was closed to make room) or ends.
    bool OcupaRemota(uint64_t id, bool ocupada);
    void TerminaRemota(uint64_t id);
    // Takes `n` bytes of the budgets of requests not yet whole for client
    // computer `cliente`; false, taking nothing, when they would pass a bound.
    bool ReservaIncompletos(const std::string& cliente, uint64_t n);
    void DevolveIncompletos(const std::string& cliente, uint64_t n);
    void DescontaRemota(Remota& r);
    // A refusal's line in the program's log, in bounded form: the first of a
    // client and reason in a minute whole, the rest of that minute counted
    // and written with the next one.
    void LogRecusaRemota(const std::string& chave, const std::string& linha);

    LimitesRemotos m_limites;
    std::mutex m_mutexRemotas;
    std::map<uint64_t, Remota> m_remotas;  // by order of arrival
    uint64_t m_proximaRemota = 1;
    uint32_t m_totalRemotas = 0;
    std::map<std::string, uint32_t> m_porCliente, m_porEndereco;
    std::map<std::string, uint64_t> m_incompletosPorCliente;
    uint64_t m_incompletosTotal = 0;
    struct Recusas {
        std::chrono::steady_clock::time_point inicio;
        uint64_t outras = 0;
    };
    std::map<std::string, Recusas> m_recusas;

    std::function<void()> m_trava, m_destrava;
    CLSID m_clsid{};
    CDescritor m_fdEscuta;
    CDescritor m_fdServe;
    CDescritor m_fdAcorda;
    std::string m_caminho;
    std::thread m_aceitacao;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::atomic<int> m_conexoes{0};
};

// The name of the client computer (its certificate's name) whose object this
// thread serves, when the activation came through the activation service;
// empty for a client of this computer. For the server objects' logs.
std::string ZtComClienteRemoto();
// A helper thread that works for the object's call names the same client in
// its logs: it takes the serving thread's name while this lives.
class CZtComClienteDaThread {
public:
    explicit CZtComClienteDaThread(std::string cliente);
    ~CZtComClienteDaThread();
    CZtComClienteDaThread(const CZtComClienteDaThread&) = delete;
    CZtComClienteDaThread& operator=(const CZtComClienteDaThread&) = delete;

private:
    std::string m_anterior;
};
