#pragma once
// IControlesItem over the sales form's lookup controls: price tables 1014 and
// 1100, product 1012 with its grade fields 1020, 1022, 1023, and service
// 1098. A control the form lacks reads as zero and ignores what it is told.
#include "pos/front/VendaroItem.h"

class CEditTabPrecoProDplLogica;
class CEditTabPrecoSerDplLogica;
class CEditProdutoDplLogica;
class CEditGradeProItensDplLogica;
class CEditServicoDplLogica;

class CControlesItemQt : public IControlesItem {
public:
    struct Controles {
        CEditTabPrecoProDplLogica* tabPrecoProduto = nullptr;
        CEditTabPrecoSerDplLogica* tabPrecoServico = nullptr;
        CEditProdutoDplLogica* produto = nullptr;
        CEditGradeProItensDplLogica* grades[3] = {nullptr, nullptr, nullptr};
        CEditServicoDplLogica* servico = nullptr;
    };
    explicit CControlesItemQt(const Controles& controles) : m_c(controles) {}

    uint16_t GetCodigoTabPrecoProduto() override;
    uint16_t GetCodigoTabPrecoServico() override;
    bool GetConsiderarIPIPrecoVenda() override;
    uint16_t GetTabPreco() override;
    void SetTabPreco(uint16_t tabela) override;
    void SetPosicaoPro(uint32_t ponteiro) override;
    void GetGradesPro(_REG_POSICAO_PRODUTOPS& produto) override;
    bool IsModoCodigoBarras() override;
    void GetPosicaoGrades(_REG_POSICAO_PRODUTOPS& produto) override;
    bool GetTeclouF4() override;
    void SetTeclouF4(bool teclou) override;
    void SetGradePro(int grade, uint16_t codigo) override;
    void SetPosicaoGradeProItem(int grade, uint16_t ponteiro) override;
    uint16_t GetPosicaoGradeProItem(int grade) override;
    uint16_t GetTabPrecoSer() override;
    void SetTabPrecoSer(uint16_t tabela) override;
    uint32_t GetPosicaoSer() override;
    void SetPosicaoSer(uint32_t registro) override;

private:
    // Grade field 1 to 3; null outside that range.
    CEditGradeProItensDplLogica* Grade(int grade) const {
        return grade >= 1 && grade <= 3 ? m_c.grades[grade - 1] : nullptr;
    }

    Controles m_c;
};
