#pragma once
// A test of the real program on the demo as ./run.sh installs it: a temporary
// ZT_ROOT, the machine prepared once per test (CDiaRoteiro::PreparaMaquina),
// the day's driver for the brand asked (Bematech by default), and its
// failures as one text for the test's messages.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/testing/ZtTestRoot.h"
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
