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
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/ui/qt/AjudaContexto.h"
#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/app/testing/PassosReadme.h"
#include "pos/app/testing/PrecosDoSeed.h"
#include "pos/front/VendaroBalanca.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/payment/FinalizaResumido.h"
#include "pos/payment/PainelControle.h"
#include "pos/payment/TabCancelamentos.h"
#include "pos/payment/tef/Aguarda.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "printer/core/StatusDlg.h"
#include "suite/rostal/RostalLogin.h"

namespace {

using Estado = CDiaRoteiro::Estado;

// The scripted day's steps up to the one named, inclusive.
size_t AtePasso(const std::string& passo) {
    return CDiaRoteiro::IndicePasso(passo) + 1;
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
    const size_t antes = tela->Logica().Venda().itens.size();
    e.DigitaNoFoco("1004");
    e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tela->Controle(ctl::Quantidade));
    e.DigitaNoFoco("10");
    auto* quantidade = qobject_cast<QLineEdit*>(tela->Controle(ctl::Quantidade));
    ASSERT_NE(quantidade, nullptr);
    EXPECT_EQ(quantidade->text().toStdString(), "10");
    e.Tecla(QApplication::focusWidget(), Qt::Key_F9);
    QApplication::processEvents();
    ASSERT_EQ(tela->Logica().Venda().itens.size(), antes + 1);
    EXPECT_EQ(tela->Logica().Venda().itens.back().vQuantidade, 10 * 10000);   // 4 implied decimals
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
        return e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    EXPECT_TRUE(m_dia.ExecutaCom(0, [](Estado& e) {
        e.caixas->AnswerPart("", IDOK);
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
        e.caixas->AnswerPart("Deseja sair", IDYES);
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

// Withdrawals by the cashier after coupon 1 (available cash 107,06, as
// above), in this order: 50,00 within it goes through with no question;
// 200,00 above what is left (57,06) warns with both amounts and asks a
// supervisor: refused at the warning, or confirmed by the cashier himself,
// nothing is withdrawn; confirmed by SUPERVISOR it is.
TEST_F(PrimeiroDiaTeste, WithdrawalAboveTheAvailableCashAsksTheSupervisorToConfirm) {
    struct Caso {
        const char* valor;
        int resposta;            // to the warning; 0: no warning expected
        const char* confirma;    // the user who confirms in dialog 124 (null: not asked)
        const char* senha;
        const char* disponivel;  // the available cash the dialog shows
        bool retirado;
    };
    const Caso casos[] = {
        {"50,00", 0, nullptr, nullptr, "107,06", true},
        {"200,00", IDNO, nullptr, nullptr, "57,06", false},
        {"200,00", IDYES, dia_roteiro::kCaixa, dia_roteiro::kSenhaCaixa, "57,06", false},
        {"200,00", IDYES, dia_roteiro::kSupervisor, dia_roteiro::kSenhaSupervisor, "57,06", true},
    };
    auto sangrias = [] {
        std::vector<std::string> valores;
        for (const auto& d : JornalImpressora("bematech-COM1"))
            if (d.tipo == "CN" && d.texto.find("SANGRIA") != std::string::npos) valores.push_back(d.texto);
        return valores;
    };
    std::vector<std::string> avisos;
    size_t retiradas = 0;
    EXPECT_TRUE(m_dia.ExecutaCom(kAteCupomPago, [&](Estado& e) {
        const size_t antesDoDia = sangrias().size();
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.valor) + " " + (c.confirma ? c.confirma : "-"));
            e.caixas->ClearRows();
            if (c.resposta) e.caixas->AnswerPart("O valor a retirar", c.resposta);
            const size_t caixasAntes = e.caixasMostradas.size();
            const size_t antes = sangrias().size();
            std::string disponivel;
            e.Espera("Sangria", [&](QDialog* d) {
                if (auto* campo = e.Controle<QLabel>(d, ctlDia::Disponivel)) disponivel = campo->text().toStdString();
                e.Digita(e.Controle(d, ctlDia::Valor), c.valor);
                e.Clica(e.Controle(d, 1));
                // Not withdrawn: the dialog stays, and the operator cancels it.
                if (d->isVisible()) e.Clica(e.Controle(d, 2));
            });
            if (c.confirma)
                e.Espera("124", [&e, &c](QDialog* d) {
                    e.Digita(e.Controle(d, 1264), c.confirma);
                    e.Digita(e.Controle(d, 1265), c.senha);
                    e.Clica(e.Controle(d, 1));
                });
            if (!e.Menu(cmd::Sangrias)) return false;
            EXPECT_TRUE(e.janelas.empty()) << e.janelas.front().chave;
            e.janelas.clear();
            EXPECT_EQ(disponivel, c.disponivel);
            EXPECT_EQ(sangrias().size(), antes + (c.retirado ? 1 : 0));
            const std::vector<std::string> caixas(e.caixasMostradas.begin() + static_cast<std::ptrdiff_t>(caixasAntes),
                                                  e.caixasMostradas.end());
            bool avisou = false;
            for (const std::string& cx : caixas)
                if (cx.find("O valor a retirar") != std::string::npos) {
                    avisou = true;
                    avisos.push_back(cx);
                }
            EXPECT_EQ(avisou, c.resposta != 0) << ::testing::PrintToString(caixas);
        }
        retiradas = sangrias().size() - antesDoDia;
        e.caixas->ClearRows();
        return true;
    })) << Falhas();
    EXPECT_EQ(retiradas, 2u);
    // The warning names the value typed and the available cash, 107,06 less
    // the 50,00 withdrawn first = 57,06.
    ASSERT_EQ(avisos.size(), 3u);
    for (const std::string& aviso : avisos) {
        EXPECT_NE(aviso.find("(200,00)"), std::string::npos) << aviso;
        EXPECT_NE(aviso.find("(57,06)"), std::string::npos) << aviso;
    }
    const std::vector<std::string> caixas = m_dia.CaixasMostradas();
    // The cashier cannot confirm his own withdrawal.
    EXPECT_NE(std::find_if(caixas.begin(), caixas.end(),
                           [](const std::string& c) {
                               return c.find(Cp1252ToUtf8("outro usuário, um supervisor")) != std::string::npos;
                           }),
              caixas.end())
        << ::testing::PrintToString(caixas);
}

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
            if (!e.Tela()->Logica().Venda().itens.empty()) {
                EXPECT_EQ(e.Tela()->Logica().Venda().itens.back().vValorFinalVenda, c.total4);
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
        e.caixas->AnswerPart("Deseja emitir uma Leitura X", IDNO);
        e.caixas->AnswerPart("Deseja utilizar essa impressora", IDYES);
        if (!e.Menu(cmd::ConfigurarImpressoraFiscal)) return false;
        e.Ativa();
        if (!e.Menu(cmd::AbrirGaveta)) return false;
        for (const std::string& caixa : e.caixasMostradas)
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
        const size_t antes = e.caixasMostradas.size();
        e.VendeItem("1004", "", "");
        EXPECT_FALSE(e.Tela()->Logica().Venda().cupomAberto);
        const std::string recusa = Cp1252ToUtf8(CarregaMensagem(206, "JQ"));
        bool encerrado = false, codigos = false;
        for (size_t i = antes; i < e.caixasMostradas.size(); ++i) {
            const std::string& linha = e.caixasMostradas[i];
            if (linha.find(Cp1252ToUtf8("O movimento fiscal de hoje já foi encerrado pela Redução Z")) !=
                std::string::npos)
                encerrado = true;
            if (linha.find(recusa) != std::string::npos) codigos = true;
        }
        EXPECT_TRUE(encerrado) << ::testing::PrintToString(e.caixasMostradas);
        EXPECT_FALSE(codigos) << ::testing::PrintToString(e.caixasMostradas);
        return true;
    })) << Falhas();
}

// ---------------------------------------------------------------- the README's first day

namespace {

// A question as the README quotes it ("Inicio ... Deseja sincronizar ..."):
// its last piece, in the system's code page, to answer the box that holds it.
std::string TrechoDaPergunta(const std::string& citada) {
    std::string trecho = citada;
    const size_t fim = trecho.rfind(" ...");
    if (fim != std::string::npos) trecho.erase(fim);
    const size_t inicio = trecho.rfind("... ");
    if (inicio != std::string::npos) trecho.erase(0, inicio + 4);
    return Utf8ToCp1252(trecho);
}

// A caption's text without its letter's "&".
std::string SemLetra(const QString& texto) {
    QString t = texto;
    t.remove(QLatin1Char('&'));
    return t.toStdString();
}
// The field README names ("Cliente"), as a person finds it: the one whose
// caption reads the name, then ":", under `raiz`; null, with a failure, when
// none or more than one does.
QWidget* CampoDaLegenda(QWidget* raiz, const std::string& nome) {
    std::vector<QWidget*> campos;
    if (raiz)
        for (QLabel* l : raiz->findChildren<QLabel*>())
            if (l->buddy() && SemLetra(l->text()) == nome + ":") campos.push_back(l->buddy());
    if (campos.size() == 1) return campos[0];
    ADD_FAILURE() << campos.size() << " campos com a legenda \"" << nome << ":\"";
    return nullptr;
}
// The choice README names ("Item"): the one option under `raiz` that reads it.
QWidget* EscolhaDaLegenda(QWidget* raiz, const std::string& nome) {
    std::vector<QWidget*> opcoes;
    if (raiz)
        for (QRadioButton* b : raiz->findChildren<QRadioButton*>())
            if (SemLetra(b->text()) == nome) opcoes.push_back(b);
    if (opcoes.size() == 1) return opcoes[0];
    ADD_FAILURE() << opcoes.size() << " opções \"" << nome << "\"";
    return nullptr;
}

// The operator's gestures on the running window: a click into a field,
// then keys typed where the focus stands.
void ClicaEDigita(Estado& e, QWidget* campo, const std::string& texto) {
    if (!campo) return;
    e.Clica(campo);
    if (QApplication::focusWidget() != campo) ADD_FAILURE() << "o clique não deu o foco a " << campo->objectName().toStdString();
    e.DigitaNoFoco(texto);
}
void TeclaNoFoco(Estado& e, Qt::Key tecla) {
    QApplication::processEvents();
    if (QWidget* foco = QApplication::focusWidget()) QTest::keyClick(foco, tecla);
    else ADD_FAILURE() << "nenhum campo com o foco";
    QApplication::processEvents();
}

// A key as README names it ("F9", "Tab").
Qt::Key TeclaQt(const std::string& nome) {
    if (nome == "Tab") return Qt::Key_Tab;
    if (nome.size() >= 2 && nome[0] == 'F') {
        const int n = std::atoi(nome.c_str() + 1);
        if (n >= 1 && n <= 12) return static_cast<Qt::Key>(Qt::Key_F1 + n - 1);
    }
    ADD_FAILURE() << "tecla desconhecida: " << nome;
    return Qt::Key_unknown;
}

}  // namespace

// The README's ten steps, as written, on the installation ./run.sh leaves:
// what the operator types is taken out of the README, keys typed where the
// focus stands, fields reached by a click or by Tab, menus clicked; each step
// does what the README says it does.
TEST_F(PrimeiroDiaTeste, TheReadmesTenStepsDoWhatTheySay) {
    const std::vector<SPassoReadme> passos = PassosDoReadme();
    ASSERT_EQ(passos.size(), 10u);
    EXPECT_TRUE(m_dia.ExecutaCom(0, [&](Estado& e) {
        CVendaroFormView* tela = e.Tela();
        auto& logica = tela->Logica();
        e.caixas->ClearRows();

        // 1. The company: the bridge's own login window, company, user and
        // password typed field after field; Yes to the two questions quoted.
        {
            SCOPED_TRACE("passo 1");
            IRostalPedeLogin* anterior = RostalDefinePedeLogin(nullptr);
            e.Espera("Tovra ECF - Duplano", [&](QDialog*) {
                e.DigitaNoFoco(Codigo(passos, 1, 0));
                TeclaNoFoco(e, Qt::Key_Tab);
                e.DigitaNoFoco(Codigo(passos, 1, 1));
                TeclaNoFoco(e, Qt::Key_Tab);
                e.DigitaNoFoco(Codigo(passos, 1, 2));
                TeclaNoFoco(e, Qt::Key_Return);
            });
            std::vector<std::string> perguntas;
            for (const std::string& c : passos[0].citacoes)
                if (c.find("Deseja") != std::string::npos) perguntas.push_back(TrechoDaPergunta(c));
            EXPECT_EQ(perguntas.size(), 2u);
            for (const std::string& p : perguntas) e.caixas->AnswerPart(p, IDYES);
            const bool menu = e.Menu(cmd::AbrirEmpresa);
            RostalDefinePedeLogin(anterior);
            if (!menu) return false;
            EXPECT_TRUE(e.app->GetAppInfo()->EmpresaAberta());
            for (const std::string& p : perguntas)
                EXPECT_TRUE(std::any_of(e.caixasMostradas.begin(), e.caixasMostradas.end(),
                                        [&](const std::string& c) { return c.find(Cp1252ToUtf8(p)) != std::string::npos; }))
                    << Cp1252ToUtf8(p);
            EXPECT_NE(tela->GetTexto(ctl::Mensagem).find("Caixa Livre"), std::string::npos);
            e.caixas->ClearRows();
        }

        // 2. The fiscal day opened with the opening cash typed, OK.
        {
            SCOPED_TRACE("passo 2");
            e.Espera("Abertura do Dia", [&](QDialog* d) {
                ClicaEDigita(e, e.Controle(d, ctlDia::Valor), Codigo(passos, 2, 0));
                e.Clica(e.Controle(d, 1));
            });
            if (!e.Menu(cmd::AberturaDia)) return false;
            char coo[32] = {};
            EXPECT_TRUE(::NumeroCupom(coo));
            WORD movimento = 0;
            EXPECT_TRUE(e.Tela()->Logica().Impressora().DataMovimento(movimento));
            EXPECT_NE(movimento, 0);
        }

        // 3. The till handed to the cashier: user and password typed in the
        // authorisation window.
        const auto trocaOperador = [&](const std::string& usuario, const std::string& senha) {
            e.Espera("124", [&e, usuario, senha](QDialog* d) {
                ClicaEDigita(e, e.Controle(d, 1264), usuario);
                TeclaNoFoco(e, Qt::Key_Tab);
                e.DigitaNoFoco(senha);
                e.Clica(e.Controle(d, 1));
            });
            return e.Menu(cmd::TrocaOperador);
        };
        {
            SCOPED_TRACE("passo 3");
            if (!trocaOperador(Codigo(passos, 3, 0), Codigo(passos, 3, 1))) return false;
            EXPECT_EQ(e.app->GetAppInfo()->GetControle().iUsuario, dia_roteiro::kCodigoCaixa);
        }

        // 4. The customer, before the first item: his name beside the field.
        {
            SCOPED_TRACE("passo 4");
            e.Ativa();
            ClicaEDigita(e, CampoDaLegenda(tela, CitacaoApos(passos, 4, "click")), Codigo(passos, 4, 0));
            TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 4, 0)));
            EXPECT_NE(logica.Venda().clienteAceito, 0u);
            if (auto* nome = e.Controle<QLabel>(tela, 1005)) {
                EXPECT_FALSE(nome->text().trimmed().isEmpty());
            }
        }

        // 5. A product by its code, the quantity typed over the selected "1", F9.
        {
            SCOPED_TRACE("passo 5");
            const size_t antes = logica.Venda().itens.size();
            ClicaEDigita(e, CampoDaLegenda(tela, CitacaoApos(passos, 5, "click")), Codigo(passos, 5, 0));
            TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 5, 0)));
            EXPECT_EQ(QApplication::focusWidget(), tela->Controle(ctl::Quantidade));
            e.DigitaNoFoco(Codigo(passos, 5, 1));
            TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 5, 1)));
            if (logica.Venda().itens.size() != antes + 1) {
                ADD_FAILURE() << "o produto não foi vendido";
                return false;
            }
            EXPECT_EQ(logica.Venda().itens.back().vQuantidade, std::atoll(Codigo(passos, 5, 1).c_str()) * 10000);
        }

        // 6. A bar code sold when the field is left with Tab.
        {
            SCOPED_TRACE("passo 6");
            const size_t antes = logica.Venda().itens.size();
            ClicaEDigita(e, CampoDaLegenda(tela, CitacaoApos(passos, 6, "typed in")), Codigo(passos, 6, 0));
            TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 6, 0)));
            EXPECT_EQ(logica.Venda().itens.size(), antes + 1);
        }

        // 7. A weighed product: F12, F12 to the page "Frente de Caixa", the
        // code and Tab read the scale; the total shown is the one charged.
        {
            SCOPED_TRACE("passo 7");
            const size_t antes = logica.Venda().itens.size();
            std::string mostrado;
            e.Espera("163", [&](QDialog* d) {
                auto* abas = e.Controle<QTabWidget>(d, ctlbal::Abas);
                if (!abas) return;
                if (abas->currentIndex() != 1) TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 7, 1)));
                EXPECT_EQ(abas->currentIndex(), 1);
                QWidget* codigo = e.Controle(d, ctlbal::FcxCodigo);
                if (QApplication::focusWidget() != codigo) ClicaEDigita(e, codigo, Codigo(passos, 7, 0));
                else e.DigitaNoFoco(Codigo(passos, 7, 0));
                TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 7, 2)));
                if (auto* total = e.Controle<QLineEdit>(d, ctlbal::FcxTotal)) mostrado = total->text().toStdString();
                TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 7, 3)));
            });
            e.Ativa();
            TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 7, 0)));
            if (logica.Venda().itens.size() != antes + 1) {
                ADD_FAILURE() << "o item pesado não foi vendido";
                return false;
            }
            // The simulated scale's 1,250 kg of product 1001 at 1,87: 2,3375, shown and charged 2,34.
            EXPECT_EQ(mostrado, "2,34");
            EXPECT_EQ(logica.Venda().itens.back().vValorFinalVenda, 23400);
        }

        // 8. An item cancelled from the control panel: F8, F8, "Item", its
        // number, OK; the supervisor's name and password; no other question.
        {
            SCOPED_TRACE("passo 8");
            const size_t caixasAntes = e.caixasMostradas.size();
            const std::string numero = Codigo(passos, 8, 0);
            e.Espera("102", [&](QDialog* d) {
                auto* abas = e.Controle<QTabWidget>(d, kCtrlTabPainel);
                if (!abas) return;
                TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 8, 1)));
                EXPECT_EQ(abas->currentIndex(), kPagCancelamentos);
                QWidget* pagina = abas->widget(kPagCancelamentos);
                e.Clica(EscolhaDaLegenda(pagina, CitacaoApos(passos, 8, "choose")));
                // "Item" chosen leaves the focus in the number, which the
                // number typed replaces.
                QApplication::processEvents();
                EXPECT_EQ(QApplication::focusWidget(), e.Controle(pagina, kCanNumero));
                e.DigitaNoFoco(numero);
                e.Clica(e.Controle(pagina, kCanOK));
            });
            e.Espera("124", [&](QDialog* d) {
                ClicaEDigita(e, e.Controle(d, 1264), Codigo(passos, 8, 1));
                TeclaNoFoco(e, Qt::Key_Tab);
                e.DigitaNoFoco(Codigo(passos, 8, 2));
                e.Clica(e.Controle(d, 1));
            });
            e.Ativa();
            TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 8, 0)));
            const size_t item = static_cast<size_t>(std::atoi(numero.c_str()));
            if (item == 0 || item > logica.Venda().itens.size()) {
                ADD_FAILURE() << "item " << numero;
                return false;
            }
            EXPECT_EQ(logica.Venda().itens[item - 1].cCancelado, 1);
            EXPECT_EQ(e.caixasMostradas.size(), caixasAntes)
                << ::testing::PrintToString(std::vector<std::string>(
                       e.caixasMostradas.begin() + static_cast<std::ptrdiff_t>(caixasAntes), e.caixasMostradas.end()));
        }

        // 9. Paid in cash: F6, the amount to pay and "d", F9.
        {
            SCOPED_TRACE("passo 9");
            const std::string dinheiro = Codigo(passos, 9, 0);
            e.Espera("125", [&](QDialog* d) {
                auto* total = e.Controle<QLineEdit>(d, kResTotalPagar);
                if (!total) return;
                // The total to pay worked from the seed's prices: step 5's
                // items, step 6's, step 7's weighed one, less the one step 8 cancels.
                const long itens[] = {std::atol(Codigo(passos, 5, 1).c_str()) * PrecoDoSeed(Codigo(passos, 5, 0)),
                                      PrecoDoSeed(Codigo(passos, 6, 0)), kPesado1001};
                const size_t cancelado = static_cast<size_t>(std::atoi(Codigo(passos, 8, 0).c_str()));
                if (cancelado >= 1 && cancelado <= 3)
                    EXPECT_EQ(total->text().toStdString(), Figura(itens[0] + itens[1] + itens[2] - itens[cancelado - 1]));
                else
                    ADD_FAILURE() << "README, passo 8: item " << cancelado;
                e.DigitaNoFoco(Estado::Digitos(total->text().toStdString()) + dinheiro);
                TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 9, 1)));
            });
            e.Ativa();
            TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 9, 0)));
            EXPECT_FALSE(logica.Venda().cupomAberto);
            EXPECT_NE(tela->GetTexto(ctl::Mensagem).find("Caixa Livre"), std::string::npos);
        }

        // 9, by card: another coupon (step 5's product), F6, the amount and
        // the card's letter; the card list taken with F8; F9 in the closing;
        // then the administrator's code in dialog 130 and OK. The keys come
        // in the order README gives them.
        {
            SCOPED_TRACE("passo 9, cartão");
            const std::vector<std::string>& codigos = passos.size() >= 9 ? passos[8].codigos : std::vector<std::string>{};
            const auto cartao = std::find(codigos.begin(), codigos.end(), "r");
            const auto administradora = std::find_if(codigos.begin(), codigos.end(),
                                                     [](const std::string& c) { return c.rfind("CLI", 0) == 0; });
            if (cartao == codigos.end() || administradora == codigos.end()) {
                ADD_FAILURE() << "README, passo 9: sem a letra do cartão ou o código da administradora";
                return false;
            }
            e.Ativa();
            ClicaEDigita(e, tela->Controle(ctl::Produto), Codigo(passos, 5, 0));
            TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 5, 0)));
            TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 5, 1)));
            EXPECT_TRUE(logica.Venda().cupomAberto);
            bool listaVista = false, administradoraVista = false;
            e.Espera("125", [&](QDialog* d) {
                auto* total = e.Controle<QLineEdit>(d, kResTotalPagar);
                if (!total) return;
                EXPECT_EQ(total->text().toStdString(), Figura(PrecoDoSeed(Codigo(passos, 5, 0))));
                e.DigitaNoFoco(Estado::Digitos(total->text().toStdString()) + *cartao);
                EXPECT_TRUE(listaVista) << "the card's letter opened no card list";
                TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 9, 3)));
            });
            e.Espera("171", [&](QDialog*) {
                listaVista = true;
                TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 9, 2)));
            });
            e.Espera("130", [&](QDialog* d) {
                administradoraVista = true;
                e.DigitaNoFoco(*administradora);
                e.Clica(e.Controle(d, 1));
            });
            e.Ativa();
            TeclaNoFoco(e, TeclaQt(TeclaDoPasso(passos, 9, 0)));
            EXPECT_TRUE(administradoraVista);
            EXPECT_FALSE(logica.Venda().cupomAberto);
            EXPECT_NE(tela->GetTexto(ctl::Mensagem).find("Caixa Livre"), std::string::npos);
        }

        // 10. The manager takes the till back (step 3) and closes the day:
        // the Z, the Mapa Resumo shown, and the till ends.
        {
            SCOPED_TRACE("passo 10");
            e.Ativa();
            if (!trocaOperador(dia_roteiro::kGerente, dia_roteiro::kSenhaGerente)) return false;
            e.caixas->AnswerPart("Confirma fechamento do dia?", IDYES);
            e.Espera("Mapa Resumo", [&](QDialog* d) { e.Clica(e.Controle(d, 2)); });
            e.Ativa();
            if (!e.Menu(cmd::FechamentoDia)) return false;
            QApplication::processEvents();
            EXPECT_TRUE(e.ambiente->encerrado != -1 || !e.Frame()->isVisible());
            const auto docs = JornalImpressora(e.marca->pastaEstado);
            EXPECT_TRUE(std::any_of(docs.begin(), docs.end(), [](const SDocumentoJornal& d) { return d.tipo == "RZ"; }));
        }
        return true;
    })) << Falhas() << ::testing::PrintToString(m_dia.CaixasMostradas());
}

namespace {

// The printer layer's real windows for a while: the progress windows are the
// program's own (offscreen), each text they are given written down in turn;
// the timed modal ones are only written down, so that nothing waits on a clock.
class CJanelasReaisSemEspera : public IJanelasLumeta {
public:
    CJanelasReaisSemEspera(std::shared_ptr<IJanelasLumeta> gravadas, std::shared_ptr<IJanelasLumeta> reais)
        : m_gravadas(std::move(gravadas)), m_reais(std::move(reais)) {}
    int ExecutaModal(const std::string& texto, DWORD milissegundos) override {
        return m_gravadas->ExecutaModal(texto, milissegundos);
    }
    std::unique_ptr<IJanelaStatus> CriaJanela(TipoJanelaStatus tipo, HWND pai) override {
        return std::make_unique<CJanela>(m_reais->CriaJanela(tipo, pai), textos);
    }
    std::vector<std::string> textos;

private:
    class CJanela : public IJanelaStatus {
    public:
        CJanela(std::unique_ptr<IJanelaStatus> real, std::vector<std::string>& textos)
            : m_real(std::move(real)), m_textos(textos) {}
        void Mostra() override { m_real->Mostra(); }
        void DefineTexto(const std::string& texto) override {
            m_real->DefineTexto(texto);
            m_textos.push_back(texto);
        }

    private:
        std::unique_ptr<IJanelaStatus> m_real;
        std::vector<std::string>& m_textos;
    };
    std::shared_ptr<IJanelasLumeta> m_gravadas, m_reais;
};

// The text of the progress window on the screen now ("" when none is shown).
std::string ProgressoNaTela() {
    for (QWidget* w : QApplication::allWidgets())
        if (w->isWindow() && w->isVisible() && w->objectName() == QStringLiteral("3002"))
            if (auto* texto = w->findChild<QLabel*>(QStringLiteral("3006"))) return Utf8ToCp1252(texto->text().toStdString());
    return {};
}

}  // namespace

// After OK in the card administrator's dialog (130) the TEF exchange runs
// with a progress window in front that names its step. Every wait of the
// exchange (the TEF manager's polls and the printer layer's waits, injected:
// no clock decides anything) finds the window shown with the step running;
// the receipt and the confirmation are named in turn; at "Caixa Livre" no
// progress window is left.
TEST_F(PrimeiroDiaTeste, TheCardExchangeAfterTheAdministratorShowsItsStep) {
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [](Estado& e) {
        const std::shared_ptr<IJanelasLumeta> gravadas = GetJanelasLumeta();
        DefineJanelasLumeta(nullptr);
        const std::shared_ptr<IJanelasLumeta> reais = GetJanelasLumeta();
        if (reais == gravadas || !reais) {
            ADD_FAILURE() << "the printer layer's Qt windows could not be had";
            DefineJanelasLumeta(gravadas);
            return false;
        }
        const auto janelas = std::make_shared<CJanelasReaisSemEspera>(gravadas, reais);
        DefineJanelasLumeta(janelas);

        bool depoisDoOK = false;
        std::vector<std::string> vistos;   // the progress text at each wait after OK, repeats merged
        int esperasSemJanela = 0;
        const auto olha = [&] {
            if (!depoisDoOK) return;
            const std::string texto = ProgressoNaTela();
            if (texto.empty()) ++esperasSemJanela;
            else if (vistos.empty() || vistos.back() != texto) vistos.push_back(texto);
        };
        FuncaoAguarda aguardaAntes;
        aguardaAntes = DefineAguarda([&](WORD ms) {
            olha();
            if (aguardaAntes) aguardaAntes(ms);
        });
        FuncaoEspera esperaAntes;
        esperaAntes = DefineEsperaLumeta([&](DWORD ms) {
            olha();
            if (esperaAntes) esperaAntes(ms);
        });

        e.VendeItem("1004", "", "");
        FechaResumido(e, {{"", 'r'}});
        EsperaCartao(e);
        e.Espera("130", [&e, &depoisDoOK](QDialog* d) {
            e.Digita(e.Controle(d, 1294), dia_roteiro::kAdministradoraCartao);
            depoisDoOK = true;
            e.Clica(e.Controle(d, 1));
        });
        e.Ativa();
        e.Tecla(QApplication::focusWidget(), Qt::Key_F6);
        QApplication::processEvents();
        const std::string aoFim = ProgressoNaTela();

        DefineEsperaLumeta(esperaAntes);
        DefineAguarda(aguardaAntes);
        DefineJanelasLumeta(gravadas);

        EXPECT_TRUE(depoisDoOK) << "dialog 130 was not shown";
        EXPECT_FALSE(e.Tela()->Logica().Venda().cupomAberto);
        EXPECT_NE(e.Tela()->GetTexto(ctl::Mensagem).find("Caixa Livre"), std::string::npos);
        // The three steps named in the order they run, each on the screen
        // while the exchange waited, no wait without a word, and nothing left
        // at the end.
        const std::vector<std::string> passos = {
            "TEF: enviando a transação ao gerenciador padrão e aguardando a resposta...",
            "TEF: imprimindo o comprovante da transação...",
            "TEF: confirmando a transação no gerenciador padrão..."};
        EXPECT_EQ(janelas->textos, passos);
        EXPECT_EQ(vistos, passos);
        EXPECT_EQ(esperasSemJanela, 0);
        EXPECT_EQ(aoFim, "");
        return true;
    })) << Falhas();
}

namespace {

// Esc where the focus stands in the window that opens under `chave`; a window
// Esc leaves open is a failure, and is then closed so the step goes on.
void EscNaJanela(Estado& e, const std::string& chave, const std::function<void(QDialog*)>& antes = {}) {
    e.Espera(chave, [&e, chave, antes](QDialog* d) {
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d)) e.Falha("janela " + chave + " inativa");
        if (antes) antes(d);
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && d->isAncestorOf(foco) ? foco : d, Qt::Key_Escape);
        QApplication::processEvents();
        if (d->isVisible()) {
            e.Falha("Esc não fechou a janela " + chave);
            d->done(QDialog::Rejected);
        }
    });
}

size_t DocumentosNoJornal(Estado& e) { return JornalImpressora(e.marca->pastaEstado).size(); }

}  // namespace

// Esc pressed where the focus stands in each window of the fiscal day, the
// printer's information and the scale sale (on each of its two pages)
// closes the window and does nothing else: nothing reaches the printer's
// journal, the day opening cancelled leaves the day closed (the next opening
// still asks for its cash), and the scale sells no item.
TEST_F(PrimeiroDiaTeste, EscClosesEachDayScaleAndPrinterWindowPrintingNothing) {
    // The day opening, on a company whose day is not open yet.
    ASSERT_TRUE(m_dia.ExecutaCom(AtePasso("abertura-empresa"), [](Estado& e) {
        const size_t jornal = DocumentosNoJornal(e);
        EscNaJanela(e, "108");
        e.Ativa();
        if (!e.Menu(cmd::AberturaDia)) return false;
        EXPECT_EQ(DocumentosNoJornal(e), jornal);
        // Still closed: the opening asks for its cash again.
        EscNaJanela(e, "108");
        e.Ativa();
        return e.Menu(cmd::AberturaDia) && DocumentosNoJornal(e) == jornal;
    })) << Falhas();
    ASSERT_TRUE(m_dia.Executa(AtePasso("abertura-empresa"), kAberturas)) << Falhas();

    EXPECT_TRUE(m_dia.ExecutaCom(0, [](Estado& e) {
        const size_t jornal = DocumentosNoJornal(e);
        const std::pair<const char*, int> menus[] = {{"105", cmd::Suprimentos},
                                                     {"106", cmd::Sangrias},
                                                     {"117", cmd::InformacoesImpressora},
                                                     {"Mapa Resumo", cmd::MapaResumo}};
        for (const auto& [janela, menu] : menus) {
            SCOPED_TRACE(janela);
            EscNaJanela(e, janela);
            e.Ativa();
            if (!e.Menu(menu)) return false;
            QApplication::processEvents();
            EXPECT_TRUE(e.janelas.empty()) << janela << " did not open";
        }
        // The scale sale on the page it opens on, then on the other one (F12).
        const size_t itens = e.Tela()->Logica().Venda().itens.size();
        for (bool outraPagina : {false, true}) {
            SCOPED_TRACE(outraPagina ? "163, a outra página" : "163");
            int pagina = -1, paginaAntes = -1;
            EscNaJanela(e, "163", [&e, &pagina, &paginaAntes, outraPagina](QDialog* d) {
                auto* abas = e.Controle<QTabWidget>(d, ctlbal::Abas);
                if (!abas) return;
                paginaAntes = abas->currentIndex();
                if (outraPagina) {
                    QWidget* foco = QApplication::focusWidget();
                    QTest::keyClick(foco && d->isAncestorOf(foco) ? foco : d, Qt::Key_F12);
                    QApplication::processEvents();
                }
                pagina = abas->currentIndex();
            });
            dia_roteiro::AbreBalanca(e);
            QApplication::processEvents();
            EXPECT_TRUE(e.janelas.empty()) << "163 did not open";
            if (outraPagina) {
                EXPECT_NE(pagina, paginaAntes) << "F12 did not turn the page";
            }
            EXPECT_EQ(e.Tela()->Logica().Venda().itens.size(), itens);
        }
        EXPECT_FALSE(e.Tela()->Logica().Venda().cupomAberto);
        EXPECT_EQ(DocumentosNoJornal(e), jornal);
        return true;
    })) << Falhas();
}
