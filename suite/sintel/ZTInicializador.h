#pragma once
// The suite's initialiser base: an object is started with the company, user
// and session it works for and ended with Finaliza. Each step calls a hook
// that the derived class may answer; the other three virtual operations are
// notices from the suite that a derived class may take up.
#include <cstdint>
#include <string>

class CZTInicializador {
public:
    CZTInicializador();
    virtual ~CZTInicializador();
    CZTInicializador(const CZTInicializador&) = delete;
    CZTInicializador& operator=(const CZTInicializador&) = delete;

    // Keeps company, user and session (a second call replaces them), then
    // answers what the first hook answers.
    int32_t Inicializa(const std::string& empresa, int16_t usuario, int32_t sessao);
    // Runs the second hook when the object was started and forgets company,
    // user and session; 0 when it was not started.
    int32_t Finaliza();

    bool EstaInicializado() const { return m_inicializado; }
    const std::string& GetEmpresa() const { return m_empresa; }
    int16_t GetUsuario() const { return m_usuario; }
    int32_t GetNumeroSessao() const { return m_sessao; }
    bool GetMostrarMensagens() const { return m_mostrarMensagens; }

protected:
    // Slot order matters to the suite: the two hooks come first.
    virtual int32_t OnInicializa();
    virtual int32_t OnFinaliza();

public:
    // Whether the object may show messages itself (on by default).
    virtual void OnSetMostrarMensagens(bool mostrar);
    // Notices that buffered data must be read again, or dropped; the base
    // keeps no buffer and does nothing.
    virtual void OnReloadBuffer();
    virtual void OnResetBuffer();

private:
    std::string m_empresa;
    int16_t m_usuario = 0;
    int32_t m_sessao = 0;
    bool m_inicializado = false;
    bool m_mostrarMensagens = true;
};
