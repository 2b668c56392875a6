#pragma once
// A closing dialog for the logic's tests: texts, enabled state and focus kept
// per control number; the end of the dialog is recorded.
#include <map>
#include <set>
#include <string>

#include "pos/payment/JanelaControles.h"

class CJanelaControlesFalsa : public IJanelaControles {
public:
    HWND GetJanela() override { return nullptr; }
    std::string GetTexto(int controle) override { return textos[controle]; }
    void SetTexto(int controle, const std::string& texto) override { textos[controle] = texto; }
    void Habilita(int controle, bool habilita) override {
        if (habilita)
            desabilitados.erase(controle);
        else
            desabilitados.insert(controle);
    }
    bool Habilitado(int controle) override { return !desabilitados.count(controle); }
    void Foca(int controle) override { foco = controle; }
    void Encerra(bool confirmado) override { resultado = confirmado ? 1 : 0; }

    std::map<int, std::string> textos;
    std::set<int> desabilitados;
    int foco = 0;
    int resultado = -1;   // -1: still open
};
