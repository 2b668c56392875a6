#pragma once
// A test of the real program on the demo as ./run.sh installs it: a temporary
// ZT_ROOT, the machine prepared once per test (CDiaRoteiro::PreparaMaquina),
// the day's driver for the brand asked (Bematech by default), and its
// failures as one text for the test's messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <string>
#include <utility>

#include "foundation/dates/ZTClockOverride.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/DiaRoteiro.h"

class CDiaRoteiroTeste : public ZtRootTest {
protected:
    explicit CDiaRoteiroTeste(SOpcoesDia opcoes = {}) : m_dia(std::move(opcoes)) {}
    void SetUp() override { ASSERT_TRUE(m_dia.PreparaMaquina()) << Falhas(); }
    std::string Falhas() const {
        std::string texto;
        for (const auto& f : m_dia.Falhas()) texto += f + "\n";
        return texto;
    }
    CDiaRoteiro m_dia;
};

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
