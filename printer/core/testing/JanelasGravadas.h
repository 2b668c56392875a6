#pragma once
// A window backend for tests: nothing is drawn and nothing waits; every call
// is written down, so a test can check which windows a driver showed with
// which texts.
//
//     auto janelas = std::make_shared<CJanelasGravadas>();
//     CJanelasSubstitutas uso(janelas);
//     ... ExibeMensagem("Erro de comunicação.", 3000) ...
//     EXPECT_EQ(janelas->Eventos(), (std::vector<std::string>{"modal 3000: Erro de comunicação."}));
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "printer/core/StatusDlg.h"

class CJanelasGravadas : public IJanelasLumeta, public std::enable_shared_from_this<CJanelasGravadas> {
public:
    // "modal <ms>: <text>", "cria <3002|3006>", "mostra <n>", "texto <n>: <text>", "fecha <n>".
    std::vector<std::string> Eventos() const;
    void Limpa();
    void Grava(std::string evento);
    // Modeless windows open now.
    int JanelasAbertas() const;

    int ExecutaModal(const std::string& texto, DWORD milissegundos) override;
    // Called with each text a modeless window is given (a progress step).
    virtual void TextoMostrado(const std::string& /*texto*/) {}
    std::unique_ptr<IJanelaStatus> CriaJanela(TipoJanelaStatus tipo, HWND pai) override;

private:
    friend class CJanelaGravada;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_eventos;
    int m_abertas = 0;
};

// Installs a backend for its lifetime, then the default one again.
class CJanelasSubstitutas {
public:
    explicit CJanelasSubstitutas(std::shared_ptr<IJanelasLumeta> janelas) { DefineJanelasLumeta(std::move(janelas)); }
    ~CJanelasSubstitutas() { DefineJanelasLumeta(nullptr); }
    CJanelasSubstitutas(const CJanelasSubstitutas&) = delete;
    CJanelasSubstitutas& operator=(const CJanelasSubstitutas&) = delete;
};
