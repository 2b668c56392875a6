#pragma once
// The item area's lookup controls as the sales screen's product and service
// entry uses them: the product control 1012 with its three grade fields and
// price table 1014, the service control 1098 with its table 1100. The form
// hands the logic its implementation over the suite's lookup controls
// (CVendaroFormViewLogica::ControlesItem); tests hand it a fake.
#include <cstdint>

#include "contracts/servers/RegistrosAPL.h"

struct REG_DPL_PRODUTOS_IPI;

class IControlesItem {
public:
    virtual ~IControlesItem() = default;
    // Price-table fields: the code chosen in 1014 / 1100 and whether the
    // product table includes the IPI in its sale price.
    virtual uint16_t GetCodigoTabPrecoProduto() = 0;
    virtual uint16_t GetCodigoTabPrecoServico() = 0;
    virtual bool GetConsiderarIPIPrecoVenda() = 0;
    // Product control.
    virtual uint16_t GetTabPreco() = 0;
    virtual void SetTabPreco(uint16_t tabela) = 0;
    virtual void SetPosicaoPro(uint32_t ponteiro) = 0;
    virtual void GetGradesPro(_REG_POSICAO_PRODUTOPS& produto) = 0;
    virtual bool IsModoCodigoBarras() = 0;
    virtual void GetPosicaoGrades(_REG_POSICAO_PRODUTOPS& produto) = 0;
    virtual bool GetTeclouF4() = 0;
    virtual void SetTeclouF4(bool teclou) = 0;
    // Grade fields 1 to 3 (1020, 1022, 1023).
    virtual void SetGradePro(int grade, uint16_t codigo) = 0;
    virtual void SetPosicaoGradeProItem(int grade, uint16_t ponteiro) = 0;
    virtual uint16_t GetPosicaoGradeProItem(int grade) = 0;
    // Service control.
    virtual uint16_t GetTabPrecoSer() = 0;
    virtual void SetTabPrecoSer(uint16_t tabela) = 0;
    virtual uint32_t GetPosicaoSer() = 0;
    virtual void SetPosicaoSer(uint32_t registro) = 0;
};

// Money of 8 implied decimals kept at `casas` decimals: truncated, or
// rounded half to even.
int64_t TruncaCasas8(int64_t valor8, int casas);
int64_t ArredondaParCasas8(__int128 numerador, __int128 divisor, int casas);
// The IPI of one unit of a product sold at `preco8` (8 decimals), kept at
// `casas` decimals half to even: its rate of the price, or its fixed value.
int64_t IpiDeUmaUnidade8(const REG_DPL_PRODUTOS_IPI& ipi, int64_t preco8, int casas);
