/*
 * Records what a driver does with its windows as lines of text, in the order the calls reach the
 * log. Each modeless window holds a shared_ptr to the log, so the log outlives its windows. One
 * mutex guards both the event list and the count of open windows.
 */
#include "printer/core/testing/JanelasGravadas.h"

#include <utility>

class CJanelaGravada : public IJanelaStatus {
public:
    CJanelaGravada(std::shared_ptr<CJanelasGravadas> dono, int tipo) : m_dono(std::move(dono)), m_tipo(tipo) {
        // Grava locks m_mutex itself and std::mutex is not recursive, so it must run before the
        // lock below is taken.
        m_dono->Grava("cria " + std::to_string(m_tipo));
        std::scoped_lock trava(m_dono->m_mutex);
        ++m_dono->m_abertas;
    }
    ~CJanelaGravada() override {
        m_dono->Grava("fecha " + std::to_string(m_tipo));
        std::scoped_lock trava(m_dono->m_mutex);
        --m_dono->m_abertas;
    }
    void Mostra() override { m_dono->Grava("mostra " + std::to_string(m_tipo)); }
    void DefineTexto(const std::string& texto) override {
        m_dono->Grava("texto " + std::to_string(m_tipo) + ": " + texto);
        // Called with no lock held, so an override may read Eventos() without a deadlock.
        m_dono->TextoMostrado(texto);
    }

private:
    std::shared_ptr<CJanelasGravadas> m_dono;
    int m_tipo;
};

std::vector<std::string> CJanelasGravadas::Eventos() const {
    std::scoped_lock trava(m_mutex);
    return m_eventos;
}

void CJanelasGravadas::Limpa() {
    std::scoped_lock trava(m_mutex);
    m_eventos.clear();
}

void CJanelasGravadas::Grava(std::string evento) {
    std::scoped_lock trava(m_mutex);
    m_eventos.push_back(std::move(evento));
}

int CJanelasGravadas::JanelasAbertas() const {
    std::scoped_lock trava(m_mutex);
    return m_abertas;
}

int CJanelasGravadas::ExecutaModal(const std::string& texto, DWORD milissegundos) {
    Grava("modal " + std::to_string(milissegundos) + ": " + texto);
    return IDOK;
}

std::unique_ptr<IJanelaStatus> CJanelasGravadas::CriaJanela(TipoJanelaStatus tipo, HWND) {
    // shared_from_this needs the log to be owned by a shared_ptr already; otherwise it throws
    // std::bad_weak_ptr.
    return std::make_unique<CJanelaGravada>(shared_from_this(), static_cast<int>(tipo));
}
