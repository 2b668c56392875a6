// A shop's first day on the demo, as a new user meets it: the real program,
// offscreen, on the demo as ./run.sh installs it, driven as a person drives
// it (keys typed where the focus stands, fields left with Tab, menu actions).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <string>
#include <vector>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/front/VendaroFormViewLogica.h"

namespace {

using Estado = CDiaRoteiro::Estado;

// Steps of the scripted day: after "cupom-1" (paid) and "cupom-4" (cancelled whole).
constexpr size_t kAteCupomPago = 4;
constexpr size_t kAteCupomCancelado = 7;
// The company, the fiscal day and the till handed to the cashier.
constexpr size_t kAberturas = 3;

class PrimeiroDiaTeste : public ZtRootTest {
protected:
    void SetUp() override { ASSERT_TRUE(m_dia.PreparaMaquina()) << Falhas(); }
    std::string Falhas() const {
        std::string texto;
        for (const auto& f : m_dia.Falhas()) texto += f + "\n";
        return texto;
    }
    CDiaRoteiro m_dia{SOpcoesDia{}};
};

// Product 1004 typed where the focus stands (the product field at "Caixa
// Livre"), Tab, the quantity typed over what Tab left selected, F9.
void VendeDezUnidades(Estado& e) {
    CVendaroFormView* tela = e.Tela();
    e.Ativa();
    EXPECT_EQ(QApplication::focusWidget(), tela->Controle(ctl::Produto));
    const size_t antes = tela->Logica().Itens().size();
    e.DigitaNoFoco("1004");
    e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tela->Controle(ctl::Quantidade));
    e.DigitaNoFoco("10");
    auto* quantidade = qobject_cast<QLineEdit*>(tela->Controle(ctl::Quantidade));
    ASSERT_NE(quantidade, nullptr);
    EXPECT_EQ(quantidade->text().toStdString(), "10");
    e.Tecla(QApplication::focusWidget(), Qt::Key_F9);
    QApplication::processEvents();
    ASSERT_EQ(tela->Logica().Itens().size(), antes + 1);
    EXPECT_EQ(tela->Logica().Itens().back().vQuantidade, 10 * 10000);   // 4 implied decimals
}

}  // namespace

// Whatever ended the last coupon, the quantity's "1" is wholly selected when
// Tab reaches the field, so "10" typed sells ten, never 110.
TEST_F(PrimeiroDiaTeste, QuantityTypedAfterTabReplacesTheOneAfterAPaidCoupon) {
    EXPECT_TRUE(m_dia.ExecutaCom(kAteCupomPago, [](Estado& e) {
        VendeDezUnidades(e);
        return true;
    })) << Falhas();
}

TEST_F(PrimeiroDiaTeste, QuantityTypedAfterTabReplacesTheOneAfterACancelledCoupon) {
    EXPECT_TRUE(m_dia.ExecutaCom(kAteCupomCancelado, [](Estado& e) {
        VendeDezUnidades(e);
        return true;
    })) << Falhas();
}

TEST_F(PrimeiroDiaTeste, QuantityTypedAfterTabReplacesTheOneAfterARestartedCoupon) {
    // A coupon left open when the program ended; the next start cancels it.
    ASSERT_TRUE(m_dia.ExecutaCom(kAberturas, [](Estado& e) {
        e.VendeItem("1004", "", "");
        return e.Tela()->Logica().cupomAberto;
    })) << Falhas();
    EXPECT_TRUE(m_dia.ExecutaCom(0, [](Estado& e) {
        e.caixas->Responde("", IDOK);
        VendeDezUnidades(e);
        return true;
    })) << Falhas();
}
