#pragma once
// Item lookup controls for tests and benchmarks: the product with its grade
// items, the service and the price table are plain fields the caller sets.
#include <cstdint>

#include "pos/front/VendaroItem.h"

class CControlesItemFalsos : public IControlesItem {
public:
    uint16_t GetCodigoTabPrecoProduto() override { return tabela; }
    uint16_t GetCodigoTabPrecoServico() override { return tabela; }
    bool GetConsiderarIPIPrecoVenda() override { return false; }
    uint16_t GetTabPreco() override { return tabela; }
    void SetTabPreco(uint16_t) override {}
    void SetPosicaoPro(uint32_t registro) override { registroProduto = registro; }
    void GetGradesPro(_REG_POSICAO_PRODUTOPS& p) override { p = produto; }
    bool IsModoCodigoBarras() override { return false; }
    void GetPosicaoGrades(_REG_POSICAO_PRODUTOPS& p) override { p = produto; }
    bool GetTeclouF4() override { return false; }
    void SetTeclouF4(bool) override {}
    void SetGradePro(int, uint16_t) override {}
    void SetPosicaoGradeProItem(int, uint16_t) override {}
    uint16_t GetPosicaoGradeProItem(int n) override { return n >= 1 && n <= 3 ? itens[n - 1] : 0; }
    uint16_t GetTabPrecoSer() override { return tabelaControleServico; }
    void SetTabPrecoSer(uint16_t t) override { tabelaControleServico = t; }
    uint32_t GetPosicaoSer() override { return servico; }
    void SetPosicaoSer(uint32_t registro) override { servico = registro; }

    uint16_t tabela = 1;
    _REG_POSICAO_PRODUTOPS produto{};
    uint16_t itens[3] = {};
    uint32_t servico = 0;
    uint16_t tabelaControleServico = 0;   // the table the service lookup holds
    uint32_t registroProduto = 0;   // the last record the sale handed back
};
