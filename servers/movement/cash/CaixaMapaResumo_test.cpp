// The master-data server's Mapa Resumo completes its COO range from the
// coupons this server keeps (instead of a scripted fake).
#include <soci/soci.h>

#include "platform/com/ComAtivacao.h"
#include "servers/master/MestreBase.h"
#include "servers/master/MestreCampos.h"
#include "servers/movement/cash/testing/CaixaLeituraTeste.h"
#include "suite/centraldb/BaseCentral.h"

namespace {

const uint16_t kDia = MontaDMA(5, 3, 2014);

class CaixaMapaResumo : public CaixaLeituraBase {
protected:
    void SetUp() override {
        CaixaLeituraBase::SetUp();
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO filial (empresa, codigo, nome, uf) VALUES ('LOJA', 1, 'Matriz', 'SP')";
        ZtComRegistraClasse<IZTJQ_Caixa, CZTJQ_Caixa>(CLSID_ZTJQ_Caixa);
        m_mestre.Inicializa("LOJA", 3, m_sessao, kCompilacaoMestre);
        _REG_JQ_MESTREPS r{};
        ASSERT_EQ(m_mestre.Grava(r), S_OK);
        ASSERT_EQ(m_mestre.Inicializa("LOJA", 3, m_sessao, kCompilacaoMestre), S_OK);
    }
    void TearDown() override { ZtComRemoveClasse(CLSID_ZTJQ_Caixa); }

    CMestreBase m_mestre;
};

TEST_F(CaixaMapaResumo, FaixaDeCOODosCuponsGuardados) {
    _REG_JQ_MAPA_RESUMOPS m{};
    PoeCampoRegistro<int64_t>(m.cDados, 56, 1000);      // gross sales
    PoeCampoRegistro<int32_t>(m.cDados, 104, 345);      // Z reduction COO
    PoeCampoRegistro<uint16_t>(m.cDados, 110, kDia);    // emission day
    PoeCampoRegistro<uint16_t>(m.cDados, 112, kDia);    // movement day
    PoeCampoRegistro<uint16_t>(m.cDados, 114, 1);       // ECF
    int32_t pos = 0;
    ASSERT_EQ(m_mestre.GravaMapaResumo(0, m, 0, &pos), S_OK);

    struct {
        uint32_t coo;
        uint16_t ecf;
        uint8_t origem, status;
    } cupons[] = {{15, 1, 0, 0}, {12, 1, 1, 0}, {3, 1, 4, 0}, {20, 1, 0, 1}, {1, 2, 0, 0}, {30, 1, 3, 0}};
    for (const auto& k : cupons) {
        tagREG_JQ_CX_CCPS c = Cupom(k.coo, k.ecf, kDia);
        c.cOrigem = k.origem;
        c.cStatus = k.status;
        PoeItens(c, {Item(42)});
        Grava(c);
    }
    // A coupon of the same ECF on the next day stays out.
    Grava(Cupom(2, 1, kDia + 1));
    _REG_JQ_MAPA_RESUMOPS lido;
    ASSERT_EQ(m_mestre.LeMapaResumo(1, kDia, &lido, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(LeCampoRegistro<uint32_t>(lido.cDados, 92), 12u);   // origin 4 (COO 3) skipped
    EXPECT_EQ(LeCampoRegistro<uint32_t>(lido.cDados, 96), 30u);
}

}  // namespace
