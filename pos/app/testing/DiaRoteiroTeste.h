#pragma once
// A test of the real program on the demo as ./run.sh installs it: a temporary
// ZT_ROOT, the machine prepared once per test (CDiaRoteiro::PreparaMaquina),
// the day's driver for the brand asked (Bematech by default), and its
// failures and boxes as texts for the test's messages; the demo's customers
// as the credit tests leave them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <string>
#include <utility>
#include <vector>

#include "contracts/bridge/Rostal.h"
#include "foundation/dates/ZTClockOverride.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Library.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "suite/centraldb/SementeDemo.h"

// The texts from `desde` on, each on a line of its own (failures, boxes shown).
inline std::string UmPorLinha(const std::vector<std::string>& textos, size_t desde = 0) {
    std::string texto;
    for (size_t i = desde; i < textos.size(); ++i) texto += textos[i] + "\n";
    return texto;
}

class CDiaRoteiroTeste : public ZtRootTest {
protected:
    explicit CDiaRoteiroTeste(SOpcoesDia opcoes = {}) : m_dia(std::move(opcoes)) {}
    void SetUp() override { ASSERT_TRUE(m_dia.PreparaMaquina()) << Falhas(); }
    std::string Falhas() const { return UmPorLinha(m_dia.Falhas()); }
    // The boxes the program showed, from the `desde`-th on.
    std::string Caixas(size_t desde = 0) const { return UmPorLinha(m_dia.CaixasMostradas(), desde); }
    CDiaRoteiro m_dia;
};

// The sale the operator makes: product `codigo`, two units, paid in cash
// with what the closing shows, the coupon ended with F6.
inline void VendeDuasUnidades(CDiaRoteiro::Estado& e, const std::string& codigo) {
    e.VendeItem(codigo, "2", "");
    if (!e.Tela()->Logica().Venda().cupomAberto) return;   // refused: nothing to pay
    FechaResumido(e, {{"", 'd'}});
    QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
    QApplication::processEvents();
}

// Customer 6 (CLI1006) owes an instalment of 1.030,00 (stored through the
// bridge) against his 1.000,00 of credit.
inline void ParcelaAlemDoCredito(CDiaRoteiro::Estado& e) {
    HMODULE rostal = LoadLibraryA(kBibliotecaRostal);
    const auto inclui = reinterpret_cast<RostalPosFinCXFn>(
        GetProcAddress(rostal, (std::string(kPrefixoRostal) + "IncluiCXPosFinCliente").c_str()));
    EXPECT_NE(inclui, nullptr);
    if (inclui) {
        const REG_DPL_CONTROLE& c = e.app->GetAppInfo()->GetControle();
        REG_DPL_POS_FIN_CX parcela{};
        parcela.vVlrParcela = 10300000;
        parcela.lPtrCliente = 6;
        parcela.lNrCupom = 10;
        parcela.iPtrECF = 1;
        parcela.iNrParcela = 1;
        EXPECT_TRUE(inclui(kEmpresaDemo, c.iUsuario, c.lSessao, &parcela));
    }
    FreeLibrary(rostal);
}

// The printer's clock and the computer's, both at that moment, while it lives
// (the printer's control file holds only its clock line).
class CRelogiosDia {
public:
    CRelogiosDia(WORD dia, WORD mes, WORD ano, WORD hora, WORD minuto) : m_computador(dia, mes, ano, hora, minuto) {
        char linha[64];
        std::snprintf(linha, sizeof linha, "clock %04u-%02u-%02u %02u:%02u:00\n", unsigned{ano}, unsigned{mes},
                      unsigned{dia}, unsigned{hora}, unsigned{minuto});
        std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << linha;
    }

private:
    ZTClockOverrideRegistro m_computador;
};
