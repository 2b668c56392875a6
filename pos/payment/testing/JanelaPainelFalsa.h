/*
 * Stands in for the panel's window without creating one: page selection, enabling, focus and the
 * dialog's end are written to public fields, which a test then reads back.
 */
#pragma once
// The control panel's window for the logic's tests.
#include <set>

#include "pos/payment/PainelControle.h"

class CJanelaPainelFalsa : public IJanelaPainel {
public:
    HWND GetJanela() override { return nullptr; }
    void SelecionaPagina(int p) override { pagina = p; }
    void HabilitaPagina(int p, bool habilita) override {
        if (habilita)
            desabilitadas.erase(p);
        else
            desabilitadas.insert(p);
    }
    bool PaginaHabilitada(int p) override { return !desabilitadas.count(p); }
    void FocaControlePagina(int p, int controle) override {
        focoPagina = p;
        foco = controle;
    }
    void Encerra(bool confirmado) override { resultado = confirmado ? 1 : 0; }

    // The -1 values mean no page selected, no page focused and no ending yet.
    int pagina = -1, focoPagina = -1, foco = 0, resultado = -1;
    std::set<int> desabilitadas;
};
