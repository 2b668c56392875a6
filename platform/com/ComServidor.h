#pragma once
// The serving side of a server program: the class object of one class on its
// socket, a thread per connection, one object per connection. The calls of a
// connection run one after another on its thread; connections run side by
// side, so a call from A to B that calls back into A finds a free thread.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/com/ComBase.h"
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

private:
    void Aceita();
    void Atende(int fd);
    // The activation and the calls of one connection.
    void Conversa(int fd, std::unique_ptr<IUnknown>& obj);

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
