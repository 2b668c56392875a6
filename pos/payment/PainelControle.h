#pragma once
// The control panel (dialog 102 "Tovra ECF - Duplano - Painel de Controle")
// apart from any window: four pages in a tab control, the function keys that
// select them, the close box refused for a coupon of a pre-sale, and the end
// that a page asks for. The pages' logic classes hold a reference to it.
#include <functional>

#include "platform/win/WinTypes.h"

class IVendaroTelaVenda;

// Pages of the tab control.
inline constexpr int kPagPrincipal = 0, kPagCancelamentos = 1, kPagParcelas = 2, kPagCheques = 3;
inline constexpr int kCtrlTabPainel = 1028;

class IJanelaPainel {
public:
    virtual ~IJanelaPainel() = default;
    virtual HWND GetJanela() = 0;
    virtual void SelecionaPagina(int pagina) = 0;
    virtual void HabilitaPagina(int pagina, bool habilita) = 0;
    virtual bool PaginaHabilitada(int pagina) = 0;
    // Focus to a control of a page.
    virtual void FocaControlePagina(int pagina, int controle) = 0;
    virtual void Encerra(bool confirmado) = 0;
};

enum class ETeclaPainel { Esc, F7, F8, F9, F12 };

class CPainelControle {
public:
    CPainelControle(IJanelaPainel& janela, IVendaroTelaVenda& tela) : m_janela(janela), m_tela(tela) {}

    // `recalculaParcelas`: the instalments page recomputes its instalments
    // from the condition (the operator's Yes to an old pre-sale).
    void OnInitDialog(const std::function<void()>& recalculaParcelas);
    // Esc ends as cancelled; F7, F8, F9, F12 select pages 0 to 3 (a disabled
    // page stays unselected). True when the key was taken.
    bool TeclaPainel(ETeclaPainel tecla);
    // False, after its message, when the coupon comes from a pre-sale.
    bool PodeFechar();
    // The close box: closes when PodeFechar allows it.
    void OnClose();
    void Conclui(bool confirmado);

    IJanelaPainel& Janela() { return m_janela; }
    IVendaroTelaVenda& Tela() { return m_tela; }

private:
    IJanelaPainel& m_janela;
    IVendaroTelaVenda& m_tela;
    int m_pagina = kPagParcelas;
    bool m_concluido = false;
};
