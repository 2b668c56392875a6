/*
 * Records what a dialog's code does to its window and hands back what the test put there, with no
 * real controls behind it. Tests fill the public maps before the call and read them after it. Most
 * getters index their map directly, so an untouched control reads as an empty text or a zero date
 * and gains an entry.
 */
#pragma once
// A query or document dialog's window for tests: controls as maps by number,
// lists as rows of cells, every focus and the closing result written down.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pos/front/VendaroConsultas.h"

class CTelaDialogoFalsa : public ITelaDialogo {
public:
    std::map<int, std::string> textos;
    std::map<int, bool> habilitados;
    std::vector<int> focos;
    std::map<int, std::vector<SColunaLista>> colunas;
    std::map<int, std::vector<std::vector<std::string>>> listas;
    std::map<int, int> selecionadas;
    std::map<int, int> tiposData;
    std::map<int, WORD> datas;
    std::map<int, SConfigArquivo> arquivos;
    std::map<int, std::string> clientes;      // "empresa/U/L/file/static"
    std::map<int, int32_t> posicoesCliente;
    int fechado = 0;                          // IDOK or IDCANCEL once closed

    void SetTexto(int c, const std::string& t) override { textos[c] = t; }
    std::string GetTexto(int c) override { return textos[c]; }
    void Habilita(int c, bool h) override { habilitados[c] = h; }
    // A control nobody enabled or disabled counts as enabled, as a new window's would; looking it
    // up first avoids inserting a false entry.
    bool Habilitado(int c) { return habilitados.count(c) ? habilitados[c] : true; }
    void Foca(int c) override { focos.push_back(c); }
    void CriaColunas(int l, const std::vector<SColunaLista>& cs) override { colunas[l] = cs; }
    // Only the rows go; the list's columns and recorded selection stay.
    void LimpaLista(int l) override { listas[l].clear(); }
    void AdicionaLinha(int l, const std::vector<std::string>& cs) override { listas[l].push_back(cs); }
    void SelecionaLinha(int l, int n) override { selecionadas[l] = n; }
    void SetTipoData(int c, int t) override { tiposData[c] = t; }
    void SetData(int c, WORD d) override { datas[c] = d; }
    WORD GetData(int c) override { return datas[c]; }
    void ConfiguraArquivo(int c, const SConfigArquivo& config) override { arquivos[c] = config; }
    // The file edit's own check: an existing folder.
    bool ConsisteArquivo(int c) override { return std::filesystem::is_directory(textos[c]); }
    // Joins the arguments into one text that a test compares in a single check: company LOJA1,
    // user 1, session 5, file X and 0 give "LOJA1/1/5/X/0".
    void ConfiguraCliente(int c, const std::string& e, uint16_t u, int32_t l, const std::string& a, int s) override {
        clientes[c] = e + "/" + std::to_string(u) + "/" + std::to_string(l) + "/" + a + "/" + std::to_string(s);
    }
    void SetPosicaoCliente(int c, int32_t p) override { posicoesCliente[c] = p; }
    void Fecha(int r) override { fechado = r; }
};
