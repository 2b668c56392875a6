// A shop's first day on the demo, as a new user meets it: the real program,
// offscreen, on the demo as ./run.sh installs it, driven as a person drives
// it (keys typed where the focus stands, fields left with Tab, menu actions).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/ui/qt/AjudaContexto.h"
#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/front/VendaroBalanca.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "printer/core/Lumeta.h"

namespace {

using Estado = CDiaRoteiro::Estado;

// The scripted day's steps up to the one named, inclusive.
size_t AtePasso(const std::string& passo) {
    const auto& passos = CDiaRoteiro::Passos();
    return static_cast<size_t>(std::find(passos.begin(), passos.end(), passo) - passos.begin()) + 1;
}
// After "cupom-1" (paid) and "cupom-4" (cancelled whole).
const size_t kAteCupomPago = AtePasso("cupom-1");
const size_t kAteCupomCancelado = AtePasso("cupom-4");
// The company, the fiscal day and the till handed to the cashier.
constexpr size_t kAberturas = 3;

class PrimeiroDiaTeste : public CDiaRoteiroTeste {};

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

// The demo's users may what the README's table says: the manager and the
// supervisor everything, the cashier the day and the cash but not the
// printer's configuration (greyed). Each user takes the till through
// "Troca de Operador" and the menus are read as they open.
TEST_F(PrimeiroDiaTeste, EachDemoUserHasTheMenusTheReadmeGivesHim) {
    struct Usuario {
        const char* nome;
        const char* senha;
        uint16_t codigo;
        bool dia, caixa, configuracao;
    };
    const Usuario usuarios[] = {
        {dia_roteiro::kCaixa, dia_roteiro::kSenhaCaixa, dia_roteiro::kCodigoCaixa, true, true, false},
        {dia_roteiro::kSupervisor, dia_roteiro::kSenhaSupervisor, 3, true, true, true},
        {dia_roteiro::kGerente, dia_roteiro::kSenhaGerente, dia_roteiro::kCodigoGerente, true, true, true},
    };
    EXPECT_TRUE(m_dia.ExecutaCom(2, [&](Estado& e) {
        for (const Usuario& u : usuarios) {
            SCOPED_TRACE(u.nome);
            e.Espera("124", [&e, &u](QDialog* d) {
                e.Digita(e.Controle(d, 1264), u.nome);
                e.Digita(e.Controle(d, 1265), u.senha);
                e.Clica(e.Controle(d, 1));
            });
            if (!e.Menu(cmd::TrocaOperador)) return false;
            EXPECT_EQ(e.app->GetAppInfo()->GetControle().iUsuario, u.codigo);
            e.Ativa();
            const auto habilitado = [&e](int id) {
                auto* acao = e.Frame()->findChild<QAction*>(QString::number(id));
                for (QMenu* menu : e.Frame()->findChildren<QMenu*>())
                    if (acao && menu->actions().contains(acao)) e.Frame()->AtualizaMenu(menu);
                return acao && acao->isEnabled();
            };
            EXPECT_EQ(habilitado(cmd::AberturaDia), u.dia);
            EXPECT_EQ(habilitado(cmd::FechamentoDia), u.dia);
            EXPECT_EQ(habilitado(cmd::Suprimentos), u.caixa);
            EXPECT_EQ(habilitado(cmd::Sangrias), u.caixa);
            EXPECT_EQ(habilitado(cmd::ConfigurarImpressoraFiscal), u.configuracao);
        }
        return true;
    })) << Falhas();
}

// "Ajuda > Ajuda do Tovra" opens the help over the main window, which owns
// it, with the keyboard in the help: Esc, Ctrl+W and Alt+F4 close it, and
// "Arquivo > Sair > Sim" with the help up ends the program (its last window
// closed).
TEST_F(PrimeiroDiaTeste, HelpBelongsToTheMainWindowClosesWithEscAndNeverKeepsTheTillAlive) {
    EXPECT_TRUE(m_dia.ExecutaCom(1, [](Estado& e) {
        // The help index names the program's topics under the till's name,
        // which this test's program does not carry.
        e.Frame()->setProperty(kPropriedadeProgramaAjuda, QStringLiteral("Vendaro"));
        const std::pair<Qt::Key, Qt::KeyboardModifiers> teclas[] = {
            {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_W, Qt::ControlModifier}, {Qt::Key_F4, Qt::AltModifier}};
        for (const auto& [tecla, modificador] : teclas) {
            if (!e.Menu(cmd::Ajuda)) return false;
            QTextBrowser* ajuda = JanelaAjuda();
            if (!ajuda) {
                ADD_FAILURE() << "a ajuda não abriu";
                return false;
            }
            EXPECT_TRUE(ajuda->isVisible());
            EXPECT_EQ(ajuda->parentWidget(), e.Frame());
            // The help takes the keyboard itself when it opens: nobody clicks
            // it, and the key goes where the keyboard is.
            const bool ativa = QTest::qWaitFor([ajuda] { return QApplication::activeWindow() == ajuda; });
            QWidget* foco = QApplication::focusWidget();
            EXPECT_TRUE(ativa && foco && foco->window() == ajuda) << "a ajuda abriu sem o teclado";
            if (!ativa || !foco || foco->window() != ajuda) {
                ajuda->close();
                continue;
            }
            QTest::keyClick(foco, tecla, modificador);
            QApplication::processEvents();
            EXPECT_TRUE(JanelaAjuda() == nullptr || !JanelaAjuda()->isVisible()) << tecla;
        }

        if (!e.Menu(cmd::Ajuda) || !JanelaAjuda()) return false;
        e.caixas->Responde("Deseja sair", IDYES);
        e.Ativa();
        if (!e.Menu(cmd::Sair)) return false;
        QApplication::processEvents();
        EXPECT_FALSE(e.Frame()->isVisible());
        // The program's loop ends when no window of its own stands visible
        // (a window that belongs to another one does not count).
        for (QWindow* janela : QGuiApplication::topLevelWindows())
            EXPECT_FALSE(janela->isVisible() && !janela->transientParent()) << janela->title().toStdString();
        return true;
    })) << Falhas();
}

// Coupon 4 of the day, cancelled whole from the control panel: its tape line
// names it by its number, the printer's COO of the cancelled coupon.
TEST_F(PrimeiroDiaTeste, CancelledCouponsTapeLineCarriesItsNumber) {
    EXPECT_TRUE(m_dia.ExecutaCom(kAteCupomCancelado, [](Estado& e) {
        char coo[32] = {};
        EXPECT_TRUE(::NumeroCupom(coo));
        char esperada[96];
        std::snprintf(esperada, sizeof esperada, "***** Cupom Fiscal Nº %.6d Cancelado *****", std::atoi(coo));
        auto* fita = e.Controle<QTreeWidget>(e.Tela(), 1032);
        if (!fita) return false;
        std::vector<std::string> linhas;
        for (int i = 0; i < fita->topLevelItemCount(); ++i)
            linhas.push_back(Utf8ToCp1252(fita->topLevelItem(i)->text(0).toStdString()));
        EXPECT_NE(std::find(linhas.begin(), linhas.end(), std::string(esperada)), linhas.end())
            << Cp1252ToUtf8(esperada) << " | " << (linhas.empty() ? "" : Cp1252ToUtf8(linhas.back()));
        return true;
    })) << Falhas();
}

// The withdrawal's available cash on each brand, after the opening of
// 100,00 and coupon 1 paid with 50,00 in cash: the cash form's total (the
// supply comes in on it) less the change less the withdrawals, as the
// printer's totals give them.
class DisponivelSangriaTeste : public CDiaRoteiroTeste, public ::testing::WithParamInterface<std::string> {
protected:
    DisponivelSangriaTeste() : CDiaRoteiroTeste(SOpcoesDia{GetParam()}) {}
};

TEST_P(DisponivelSangriaTeste, AvailableCashIsTheCashLessTheChangeLessTheWithdrawals) {
    std::string disponivel;
    EXPECT_TRUE(m_dia.ExecutaCom(kAteCupomPago, [&disponivel](Estado& e) {
        e.Espera("Sangria", [&](QDialog* d) {
            if (auto* campo = e.Controle<QLabel>(d, ctlDia::Disponivel)) disponivel = campo->text().toStdString();
            e.Clica(e.Controle(d, 2));
        });
        return e.Menu(cmd::Sangrias);
    })) << Falhas();
    // Dinheiro 150,00 (the opening's 100,00 and the 50,00 received) less the
    // change of 42,94 (coupon 1 came to 7,06, its unit discount a percentage
    // as the demo takes it) less no withdrawal.
    EXPECT_EQ(disponivel, "107,06");
}

INSTANTIATE_TEST_SUITE_P(Marcas, DisponivelSangriaTeste,
                         ::testing::Values("Bematech", "Daruma", "Elgin", "Epson", "Sweda"),
                         [](const auto& caso) { return caso.param; });

// Coupon 3's customer, typed in the customer field, goes with the coupon:
// the emptied field leaves no name beside it for the next coupons.
TEST_F(PrimeiroDiaTeste, TheCustomersNameGoesWithTheEmptiedCustomerField) {
    const size_t kAteCupomDoCliente = AtePasso("cupom-3");
    EXPECT_TRUE(m_dia.ExecutaCom(kAteCupomDoCliente, [](Estado& e) {
        CVendaroFormView* tela = e.Tela();
        auto* cliente = e.Controle<QLineEdit>(tela, ctl::Cliente);
        auto* nome = e.Controle<QLabel>(tela, 1005);
        if (!cliente || !nome) return false;
        EXPECT_EQ(cliente->text().toStdString(), "");
        EXPECT_EQ(nome->text().toStdString(), "");
        return true;
    })) << Falhas();
}

// The scale dialog shows the total the coupon charges: both round the unit
// value times the weight to cents the same way (half away from zero, the
// demo's printers do not truncate), on weights and prices where the
// dialog's own product differed from the sale's.
TEST_F(PrimeiroDiaTeste, TheScaleDialogShowsTheTotalTheCouponCharges) {
    struct Caso {
        const char* codigo;
        const char* peso;
        const char* total;   // 1,250 kg x 1,87 = 2,3375; 0,333 kg x 2,24 = 0,74592
        int64_t total4;
    };
    const Caso casos[] = {{"1001", "01250", "2,34", 23400}, {"1002", "00333", "0,75", 7500}};
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.codigo);
            std::string mostrado;
            dia_roteiro::VendeItemPesado(e, c.codigo, c.peso, [&](QDialog* d) {
                if (auto* total = e.Controle<QLineEdit>(d, ctlbal::FcxTotal)) mostrado = total->text().toStdString();
            });
            EXPECT_EQ(mostrado, c.total);
            if (!e.Tela()->Logica().Itens().empty()) {
                EXPECT_EQ(e.Tela()->Logica().Itens().back().vValorFinalVenda, c.total4);
            }
        }
        return true;
    })) << Falhas();
}

// The printer's "Modelo" changed in "Arquivo > Configurar Impressora
// Fiscal...": the till binds the new printer as the company's opening does
// (asks to use it, takes its ECF), and the next command runs on it instead of
// saying the printer is not synchronised.
TEST_F(PrimeiroDiaTeste, ChangingThePrintersModelBindsTheNewPrinterAsTheOpeningDoes) {
    const SMarcaDia* epson = MarcaDia("Epson");
    ASSERT_NE(epson, nullptr);
    EXPECT_TRUE(m_dia.ExecutaCom(2, [epson](Estado& e) {
        e.Espera("3009", [&e, epson](QDialog* d) {
            auto* modelo = e.Controle<QComboBox>(d, 3024);
            if (!modelo) return;
            // The operator walks the list with the arrow keys to the model.
            modelo->setFocus(Qt::TabFocusReason);
            const QString procurado = QString::fromStdString(Cp1252ToUtf8(epson->modelo));
            QTest::keyClick(modelo, Qt::Key_Home);
            for (int i = 0; i < modelo->count() && modelo->currentText() != procurado; ++i)
                QTest::keyClick(modelo, Qt::Key_Down);
            EXPECT_EQ(modelo->currentText().toStdString(), Cp1252ToUtf8(epson->modelo));
            e.Clica(e.Controle(d, 1));
        });
        e.caixas->Responde("Deseja emitir uma Leitura X", IDNO);
        e.caixas->Responde("Deseja utilizar essa impressora", IDYES);
        if (!e.Menu(cmd::ConfigurarImpressoraFiscal)) return false;
        e.Ativa();
        if (!e.Menu(cmd::AbrirGaveta)) return false;
        for (const std::string& caixa : e.caixas->m_mostradas)
            EXPECT_EQ(caixa.find(Cp1252ToUtf8("não está sincronizada com a base local")), std::string::npos) << caixa;
        const REG_DPL_CONTROLE& controle = e.app->GetAppInfo()->GetControle();
        EXPECT_EQ(std::string(controle.cNumeroSerie, strnlen(controle.cNumeroSerie, sizeof controle.cNumeroSerie)),
                  epson->serie);
        // What names the printer (the Mapa Resumo, the quantity limit) is
        // the new model's, without a restart.
        EXPECT_EQ(std::string(controle.cModeloImpressora,
                              strnlen(controle.cModeloImpressora, sizeof controle.cModeloImpressora)),
                  epson->modelo);
        return true;
    })) << Falhas();
}

// After the day's closing (its Z), a sale says that the Z closed the day
// and sales resume the next day, not the printer's refusal codes; no coupon
// opens.
TEST_F(PrimeiroDiaTeste, ASaleAfterTheZSaysTheDayWasClosed) {
    EXPECT_TRUE(m_dia.ExecutaCom(CDiaRoteiro::Passos().size(), [](Estado& e) {
        const size_t antes = e.caixas->m_mostradas.size();
        e.VendeItem("1004", "", "");
        EXPECT_FALSE(e.Tela()->Logica().cupomAberto);
        const std::string recusa = Cp1252ToUtf8(CarregaMensagem(206, "JQ"));
        bool encerrado = false, codigos = false;
        for (size_t i = antes; i < e.caixas->m_mostradas.size(); ++i) {
            const std::string& linha = e.caixas->m_mostradas[i];
            if (linha.find(Cp1252ToUtf8("O movimento fiscal de hoje já foi encerrado pela Redução Z")) !=
                std::string::npos)
                encerrado = true;
            if (linha.find(recusa) != std::string::npos) codigos = true;
        }
        EXPECT_TRUE(encerrado) << ::testing::PrintToString(e.caixas->m_mostradas);
        EXPECT_FALSE(codigos) << ::testing::PrintToString(e.caixas->m_mostradas);
        return true;
    })) << Falhas();
}
