/*
 * Keeps a dialog's state in public members, so a test sets what the dialog's code will read, runs
 * that code and then inspects what it wrote. Writing a control again replaces its last value,
 * while focus moves pile up in order. Nothing is drawn and no event goes back to the dialog's
 * code.
 */
#pragma once
// Dialog 163's window for tests: controls as maps by number, the pages as a
// list of labels, every focus and the closing result written down.
#include <map>
#include <string>
#include <vector>

#include "pos/front/VendaroBalanca.h"

class CTelaBalancaFalsa : public ITelaBalanca {
public:
    std::map<int, std::string> textos;
    std::map<int, int64_t> valores;
    std::map<int, int> casas;
    std::map<int, int> fontes;
    std::vector<int> focos;
    std::vector<std::string> abas;
    int selecionada = -1;
    ConfigProduto produto;
    uint32_t posicaoProduto = 0;
    int fechado = 0;

    void SetTexto(int c, const std::string& t) override { textos[c] = t; }
    std::string GetTexto(int c) override { return textos[c]; }
    void SetValor(int c, int64_t v, int n) override {
        valores[c] = v;
        casas[c] = n;
    }
    // Reading a control that was never written gives 0 and also creates its entry in the map.
    int64_t GetValor(int c) override { return valores[c]; }
    void Foca(int c) override { focos.push_back(c); }
    void SetFonte(int c, int f) override { fontes[c] = f; }
    void LimpaAbas() override {
        abas.clear();
        selecionada = -1;
    }
    // An index past the end appends: with two tabs, index 5 goes in at position 2. The first tab
    // added to an empty list becomes the selected one.
    void AdicionaAba(int i, const std::string& r) override {
        abas.insert(abas.begin() + std::min<size_t>(static_cast<size_t>(i), abas.size()), r);
        if (selecionada < 0) selecionada = 0;
    }
    void SelecionaAba(int i) override { selecionada = i; }
    int AbaSelecionada() override { return selecionada; }
    int QuantidadeAbas() override { return static_cast<int>(abas.size()); }
    void ConfiguraProduto(const ConfigProduto& c) override { produto = c; }
    uint32_t GetPosicaoProduto() override { return posicaoProduto; }
    void SetPosicaoProduto(uint32_t p) override { posicaoProduto = p; }
    void Fecha(int r) override { fechado = r; }
};
