#pragma once
// The window of dialog 163 ("Venda com Balança") over CVendaroBalanca: the
// tab control 1223 with the pages 118 and 119, the buttons 1121, 1123, 1224
// and 1122, every control named by its number.
#include <QDialog>
#include <QFont>
#include <map>

#include "pos/front/VendaroBalanca.h"

class CZTTabCtrl;
class CEditProdutoDpl;

class CVendaroBalancaJanela : public QDialog, public ITelaBalanca {
public:
    CVendaroBalancaJanela(CVendaroBalanca& logica, QWidget* pai = nullptr);
    ~CVendaroBalancaJanela() override;

    QWidget* Controle(int id) const;
    CZTTabCtrl* Abas() const { return m_abas; }

    // ITelaBalanca
    void SetTexto(int controle, const std::string& texto) override;
    std::string GetTexto(int controle) override;
    void SetValor(int controle, int64_t valor8, int casas) override;
    int64_t GetValor(int controle) override;
    void Foca(int controle) override;
    void SetFonte(int controle, int fonte) override;
    void LimpaAbas() override;
    void AdicionaAba(int indice, const std::string& rotulo) override;
    void SelecionaAba(int indice) override;
    int AbaSelecionada() override;
    int QuantidadeAbas() override;
    void ConfiguraProduto(const ConfigProduto& config) override;
    uint32_t GetPosicaoProduto() override;
    void SetPosicaoProduto(uint32_t ponteiro) override;
    void Fecha(int resultado) override;

    bool eventFilter(QObject* alvo, QEvent* evento) override;

protected:
    void reject() override;
    // Keys that reach the dialog itself (no control of ours had the focus).
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void Registra(int id, QWidget* w);
    // Which page holds `w`: 0, 1, or -1 for the dialog itself.
    int PaginaDe(QObject* w) const;

    CVendaroBalanca& m_logica;
    CZTTabCtrl* m_abas = nullptr;
    QWidget* m_paginas[2] = {nullptr, nullptr};
    CEditProdutoDpl* m_produto = nullptr;
    std::map<int, QWidget*> m_controles;
    QFont m_fontes[2];
    bool m_tratando = false;   // a handler (and its message boxes) is running
    bool m_fechando = false;
};

// Runs dialog 163 modally over `dialogo`: true when it closed with OK.
bool ExecutaBalancaQt(CVendaroBalanca& dialogo, QWidget* pai);
