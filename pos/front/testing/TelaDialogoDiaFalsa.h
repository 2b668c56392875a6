#pragma once
// A fiscal day dialog's window for tests: controls as maps by number, the
// list as rows of cells, every focus and the closing result written down.
#include <map>
#include <string>
#include <vector>

#include "pos/front/VendaroDia.h"

// A dialog's window as maps by control number.
class CTelaDialogoDiaFalsa : public ITelaDialogoDia {
public:
    std::map<int, std::string> textos;
    std::map<int, bool> habilitados;
    std::vector<std::vector<std::string>> linhas;
    int selecionada = -1;
    bool fechado = false;
    int resultado = 0;

    void SetTexto(int c, const std::string& t) override { textos[c] = t; }
    std::string GetTexto(int c) override { return textos[c]; }
    void Habilita(int c, bool h) override { habilitados[c] = h; }
    void LimpaLista(int) override { linhas.clear(); }
    void AdicionaLinha(int, const std::vector<std::string>& l) override { linhas.push_back(l); }
    std::vector<std::vector<std::string>> Linhas(int) override { return linhas; }
    int LinhaSelecionada(int) override { return selecionada; }
    void SetLinha(int, int i, const std::vector<std::string>& l) override { linhas[static_cast<size_t>(i)] = l; }
    void Fecha(int r) override {
        fechado = true;
        resultado = r;
    }
    void Foca(int c) override { focos.push_back(c); }
    std::vector<int> focos;
};
