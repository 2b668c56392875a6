// Items sold by the code the operator types, through the real program on the
// demo as ./run.sh installs it (Bematech): what the printer prints is the
// seed's record of that code, whatever key sells it. The expectations come
// from the seed as the central database holds it (pos/app/testing/CupomEsperado.h),
// never from the till's own records.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "pos/app/testing/CadastroDemoTeste.h"
#include "pos/app/testing/CupomEsperado.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "suite/centraldb/SementeDemo.h"

namespace {

using Estado = CDiaRoteiro::Estado;
using namespace cupom_esperado;

// The company, the fiscal day and the till handed to the cashier.
constexpr size_t kAberturas = 3;

std::string Fita() {
    std::ifstream f(ZtPath("ecfsim/" + std::string(MarcaDia("Bematech")->pastaEstado) + "/tape.txt"),
                    std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The item lines ("001 1004 ...") printed on the tape after `desde` bytes.
std::vector<std::string> LinhasDeItem(const std::string& fita, size_t desde) {
    std::vector<std::string> linhas;
    size_t p = desde;
    while (p < fita.size()) {
        const size_t fim = fita.find('\n', p);
        const std::string linha = fita.substr(p, fim == std::string::npos ? std::string::npos : fim - p);
        if (linha.size() > 4 && std::isdigit(static_cast<unsigned char>(linha[0])) &&
            std::isdigit(static_cast<unsigned char>(linha[1])) && std::isdigit(static_cast<unsigned char>(linha[2])) &&
            linha[3] == ' ')
            linhas.push_back(linha);
        if (fim == std::string::npos) break;
        p = fim + 1;
    }
    return linhas;
}

// The tape's item line for a seed record: its number, code and description.
std::string LinhaDeItem(int numero, const SCadastro& c) {
    char n[16];
    std::snprintf(n, sizeof n, "%03d", numero);
    return std::string(n) + " " + c.codigo + " " + c.descricao;
}

// The item's kind chosen as the operator chooses it (a click on its radio
// when the screen is on the other kind), which leaves the focus in the item's
// field.
void EscolheTipo(Estado& e, bool servico) {
    CVendaroFormView* tela = e.Tela();
    e.Ativa();
    auto* radio = e.Controle<QRadioButton>(tela, servico ? ctl::RadioServico : ctl::RadioProduto);
    if (radio && !radio->isChecked()) e.Clica(radio);
    QApplication::processEvents();
}

// The operator at the product field with nothing in it, 1004 typed, Tab.
void Digita1004NoProdutoVazio(Estado& e, QLineEdit* produto) {
    EscolheTipo(e, false);
    if (QApplication::focusWidget() != produto) e.Clica(produto);
    e.Tecla(produto, Qt::Key_End);
    for (int n = produto->text().size(); n > 0; --n) e.Tecla(produto, Qt::Key_Backspace);
    e.DigitaNoFoco("1004");
    e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
}

// Typed where the focus stands (the item's field), Tab, then F9.
void VendePorCodigo(Estado& e, const std::string& codigo) {
    e.DigitaNoFoco(codigo);
    e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
    e.Tecla(QApplication::focusWidget(), Qt::Key_F9);
    QApplication::processEvents();
}

// The coupon paid in cash by the summary closing (F6, the total typed, F9).
void PagaEmDinheiro(Estado& e) {
    FechaResumido(e, {{"", 'd'}});
    e.Ativa();
    e.Tecla(QApplication::focusWidget(), Qt::Key_F6);
    QApplication::processEvents();
}

class VendaPorCodigoTeste : public CDiaRoteiroTeste {};

}  // namespace

// Every service of the demo typed by its code in the service field, left with
// Tab and sold with F9, in one coupon: the printed coupon holds each one with
// the seed's code, description, price and rate (the service's record is the
// one the code names, the first and the last included).
TEST_F(VendaPorCodigoTeste, EveryDemoServiceTypedByItsCodePrintsTheSeedsRecord) {
    const SCadastroDemo cadastro = CadastroDemoLido();
    std::vector<SItemDigitado> digitados;
    for (const auto& [chave, c] : cadastro.porPonteiro)
        if (c.servico) digitados.push_back({c.codigo});
    ASSERT_EQ(digitados.size(), 24u);
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        for (const SItemDigitado& d : digitados) {
            SCOPED_TRACE(d.digitado);
            EscolheTipo(e, true);
            EXPECT_EQ(QApplication::focusWidget(), e.Tela()->Controle(ctl::Servico));
            VendePorCodigo(e, d.digitado);
        }
        PagaEmDinheiro(e);
        return true;
    })) << Falhas();
    const std::vector<SDocumentoJornal> docs = JornalImpressora(MarcaDia("Bematech")->pastaEstado);
    ASSERT_FALSE(docs.empty());
    std::string erro;
    const auto esperados = ItensEsperados(cadastro, digitados, ImpressaoMarca("Bematech"), &erro);
    EXPECT_EQ(erro, "");
    std::string impresso;
    for (const SDocumentoJornal& d : docs)
        if (d.tipo == "CF") impresso = d.texto;
    EXPECT_EQ(Diferencas(esperados, ItensDoJornal(impresso)), "");
}

// A code retyped in the item's field after it was left (Shift+Tab back into
// it, the new code typed over the old one) sells the code on screen, with F9
// or Insert; a code that names nothing sells nothing and the operator is told.
TEST_F(VendaPorCodigoTeste, ACodeRetypedInTheItemFieldIsWhatSells) {
    const SCadastroDemo cadastro = CadastroDemoLido();
    struct Caso {
        bool servico;
        const char* primeiro;
        const char* redigitado;
        Qt::Key tecla;
        const char* vendido;   // null: nothing sold
    };
    const Caso casos[] = {
        {false, "1005", "1004", Qt::Key_F9, "1004"},   {false, "1004", "9999", Qt::Key_Insert, nullptr},
        {false, "1007", "1003", Qt::Key_Insert, "1003"}, {false, "1003", "ZZZ", Qt::Key_F9, nullptr},
        {true, "S101", "S103", Qt::Key_F9, "S103"},    {true, "S103", "S999", Qt::Key_Insert, nullptr},
        {true, "S105", "S102", Qt::Key_Insert, "S102"},
    };
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        int vendidos = 0;
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.primeiro) + " -> " + c.redigitado);
            EscolheTipo(e, c.servico);
            QWidget* campo = e.Tela()->Controle(c.servico ? ctl::Servico : ctl::Produto);
            EXPECT_EQ(QApplication::focusWidget(), campo);
            const size_t fitaAntes = Fita().size();
            const size_t caixasAntes = e.caixasMostradas.size();
            e.DigitaNoFoco(c.primeiro);
            e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), campo);
            e.DigitaNoFoco(c.redigitado);
            EXPECT_EQ(dia_roteiro::U(qobject_cast<QLineEdit*>(campo)->text()), c.redigitado);
            e.Tecla(QApplication::focusWidget(), c.tecla);
            QApplication::processEvents();
            const std::vector<std::string> linhas = LinhasDeItem(Fita(), fitaAntes);
            if (c.vendido) {
                ++vendidos;
                const auto registro = cadastro.porDigitado.find(c.vendido);
                EXPECT_NE(registro, cadastro.porDigitado.end());
                if (registro == cadastro.porDigitado.end()) continue;
                EXPECT_EQ(linhas, std::vector<std::string>{LinhaDeItem(vendidos, registro->second)});
            } else {
                EXPECT_EQ(linhas, std::vector<std::string>{});
                EXPECT_GT(e.caixasMostradas.size(), caixasAntes);
                if (e.caixasMostradas.size() <= caixasAntes) return false;
                EXPECT_NE(e.caixasMostradas.back().find(Cp1252ToUtf8(std::string("\"") + c.redigitado +
                                                                         "\" não encontrado")),
                          std::string::npos)
                    << e.caixasMostradas.back();
                // What was typed is still there for the operator to mend: he
                // rubs it out.
                EXPECT_EQ(QApplication::focusWidget(), campo);
                EXPECT_EQ(dia_roteiro::U(qobject_cast<QLineEdit*>(campo)->text()), c.redigitado);
                for (size_t n = std::string(c.redigitado).size(); n > 0; --n)
                    e.Tecla(QApplication::focusWidget(), Qt::Key_Backspace);
            }
        }
        PagaEmDinheiro(e);
        return true;
    })) << Falhas();
}

// Every product of the demo typed by its code in the product field, left with
// Tab (a product with grades takes its first item of each, typed in the
// grade fields the Tab reaches) and sold with F9, in coupons of 50 paid in
// cash: each printed coupon holds each product with the seed's code,
// description, price and rate.
TEST_F(VendaPorCodigoTeste, EveryDemoProductTypedByItsCodePrintsTheSeedsRecord) {
    const SCadastroDemo cadastro = CadastroDemoLido();
    std::vector<std::vector<SItemDigitado>> cupons;
    for (const auto& [chave, c] : cadastro.porPonteiro) {
        if (c.servico) continue;
        if (cupons.empty() || cupons.back().size() == 50) cupons.emplace_back();
        cupons.back().push_back({c.codigo});
    }
    ASSERT_EQ(cupons.size(), 6u);
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        for (const auto& cupom : cupons) {
            for (const SItemDigitado& d : cupom) {
                SCOPED_TRACE(d.digitado);
                EscolheTipo(e, false);
                EXPECT_EQ(QApplication::focusWidget(), e.Tela()->Controle(ctl::Produto));
                e.DigitaNoFoco(d.digitado);
                e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
                for (int grade : {ctl::Grade1, ctl::Grade2, ctl::Grade3})
                    if (QApplication::focusWidget() == e.Tela()->Controle(grade)) {
                        e.DigitaNoFoco("1");
                        e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
                    }
                e.Tecla(QApplication::focusWidget(), Qt::Key_F9);
                QApplication::processEvents();
            }
            PagaEmDinheiro(e);
        }
        return true;
    })) << Falhas();
    std::vector<std::string> impressos;
    for (const SDocumentoJornal& d : JornalImpressora(MarcaDia("Bematech")->pastaEstado))
        if (d.tipo == "CF") impressos.push_back(d.texto);
    ASSERT_EQ(impressos.size(), cupons.size());
    for (size_t n = 0; n < cupons.size(); ++n) {
        std::string erro;
        const auto esperados = ItensEsperados(cadastro, cupons[n], ImpressaoMarca("Bematech"), &erro);
        EXPECT_EQ(erro, "");
        EXPECT_EQ(Diferencas(esperados, ItensDoJornal(impressos[n])), "") << "cupom " << n + 1;
    }
}

// Every key of the sales screen's key map pressed where the operator stands
// (the quantity, after product 1004 typed and left with Tab) with a coupon
// open, and what only that key does seen from the outside: the window it
// opens (125 the summary closing, 102 the control panel, 163 the scale), the
// item line it prints, the field its Alt letter reaches; the keys the map
// leaves alone do none of these. F7 clears the screen once no coupon is open.
TEST_F(VendaPorCodigoTeste, EachKeyOfTheSalesScreenDoesWhatItsHandlerDoes) {
    struct Caso {
        const char* nome;
        Qt::Key tecla;
        Qt::KeyboardModifiers modificador;
        const char* janela;   // the window it opens; "" none
        size_t linhas;        // item lines printed
        int foco;             // the control holding the focus after it; 0: the quantity, where it was
    };
    const Caso casos[] = {
        {"F2", Qt::Key_F2, Qt::NoModifier, "", 0, 0},
        {"F3", Qt::Key_F3, Qt::NoModifier, "", 0, 0},
        {"F4", Qt::Key_F4, Qt::NoModifier, "", 0, 0},
        {"F5", Qt::Key_F5, Qt::NoModifier, "", 0, 0},
        {"F6", Qt::Key_F6, Qt::NoModifier, "125", 0, -1},
        {"F7", Qt::Key_F7, Qt::NoModifier, "", 0, 0},   // a coupon is open: nothing
        {"F8", Qt::Key_F8, Qt::NoModifier, "102", 0, -1},
        {"F9", Qt::Key_F9, Qt::NoModifier, "", 1, -1},
        {"F10", Qt::Key_F10, Qt::NoModifier, "", 0, 0},
        {"F11", Qt::Key_F11, Qt::NoModifier, "", 0, 0},
        {"F12", Qt::Key_F12, Qt::NoModifier, "163", 0, -1},
        {"Insert", Qt::Key_Insert, Qt::NoModifier, "", 1, -1},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, "", 0, 0},
        {"Alt+R", Qt::Key_R, Qt::AltModifier, "", 0, ctl::Produto},
        {"Alt+Q", Qt::Key_Q, Qt::AltModifier, "", 0, ctl::Quantidade},
        {"Alt+D", Qt::Key_D, Qt::AltModifier, "", 0, ctl::DescontoUnitario},
        {"Alt+T", Qt::Key_T, Qt::AltModifier, "", 0, ctl::TabPrecoProduto},
        {"Alt+C", Qt::Key_C, Qt::AltModifier, "102", 0, -1},
        {"Alt+I", Qt::Key_I, Qt::AltModifier, "", 1, -1},
        {"Alt+S", Qt::Key_S, Qt::AltModifier, "", 0, ctl::Servico},
    };
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        e.fechaInesperadas = true;
        CVendaroFormView* tela = e.Tela();
        auto* produto = qobject_cast<QLineEdit*>(tela->Controle(ctl::Produto));
        const auto prepara = [&] { Digita1004NoProdutoVazio(e, produto); };
        prepara();
        e.Tecla(QApplication::focusWidget(), Qt::Key_F9);   // the coupon opened
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            prepara();
            EXPECT_EQ(QApplication::focusWidget(), tela->Controle(ctl::Quantidade));
            const size_t fita = Fita().size(), janelas = e.janelasVistas.size();
            QTest::keyClick(QApplication::focusWidget(), c.tecla, c.modificador);
            QApplication::processEvents();
            // A button's or radio's letter clicks it a moment later, as a key
            // press shown on screen: its effect is waited for.
            if (c.modificador == Qt::AltModifier)
                (void)QTest::qWaitFor([&] {
                    return e.janelasVistas.size() > janelas || LinhasDeItem(Fita(), fita).size() > 0 ||
                           (c.foco > 0 && QApplication::focusWidget() == tela->Controle(c.foco));
                });
            const std::vector<std::string> abertas(e.janelasVistas.begin() + static_cast<long>(janelas),
                                                   e.janelasVistas.end());
            EXPECT_EQ(abertas, *c.janela ? std::vector<std::string>{c.janela} : std::vector<std::string>{});
            EXPECT_EQ(LinhasDeItem(Fita(), fita).size(), c.linhas);
            if (c.foco >= 0) {
                EXPECT_EQ(QApplication::focusWidget(), tela->Controle(c.foco ? c.foco : ctl::Quantidade));
            }
        }
        EscolheTipo(e, false);
        PagaEmDinheiro(e);
        // No coupon open: F7 clears the typed item.
        prepara();
        EXPECT_EQ(dia_roteiro::U(produto->text()), "1004");
        const size_t janelas = e.janelasVistas.size();
        e.Tecla(QApplication::focusWidget(), Qt::Key_F7);
        QApplication::processEvents();
        EXPECT_EQ(dia_roteiro::U(produto->text()), "");
        EXPECT_EQ(e.janelasVistas.size(), janelas);
        // The customer's letter reaches his field (closed while a coupon is open).
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), tela->Controle(ctl::Cliente));
        return true;
    })) << Falhas();
}

// A product's or service's code typed and left with Tab: "Valor Total do
// Item" shows its price times the quantity's 1 before anything else is typed
// (the seed's prices: S101 12,50, 1004 2,98).
TEST_F(VendaPorCodigoTeste, TheItemTotalShowsThePriceOfTheCodeTyped) {
    const SCadastroDemo cadastro = CadastroDemoLido();
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        for (const char* codigo : {"S101", "1004"}) {
            SCOPED_TRACE(codigo);
            const SCadastro& c = cadastro.porDigitado.at(codigo);
            EscolheTipo(e, c.servico);
            e.DigitaNoFoco(codigo);
            e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
            char esperado[32];
            std::snprintf(esperado, sizeof esperado, "%lld,%02lld", static_cast<long long>(c.preco / 1000),
                          static_cast<long long>(c.preco % 1000 / 10));
            EXPECT_EQ(dia_roteiro::U(qobject_cast<QLineEdit*>(e.Tela()->Controle(ctl::TotalItem))->text()), esperado);
            e.Tecla(QApplication::focusWidget(), Qt::Key_F9);
            QApplication::processEvents();
        }
        PagaEmDinheiro(e);
        return true;
    })) << Falhas();
}

// Every Alt letter of the sales screen pressed three times in a row, with no
// coupon open and with one: each press does the same. A caption's letter
// reaches its field (or, while that field is greyed, leaves the focus where
// it stood), a radio's letter its kind's field, a button's letter does its
// button's work; never does a press open the main window's menu that shares
// the letter ("P&roduto:" and "&Relatórios", "S&erviço:" and "&Exibir").
// A letter the screen does not show still opens its menu ("&Arquivo").
TEST_F(VendaPorCodigoTeste, EachAltLetterOfTheSalesScreenDoesTheSameOnEveryPress) {
    struct Caso {
        const char* nome;
        Qt::Key tecla;
        int campo;            // the field it reaches, when enabled; 0 a button's letter
        const char* janela;   // a button's: the window each press opens; "" none
        size_t linhas;        // a button's: item lines each press prints
    };
    const Caso campos[] = {
        {"Alt+L", Qt::Key_L, ctl::Cliente, "", 0},         {"Alt+V", Qt::Key_V, ctl::Vendedor, "", 0},
        {"Alt+N", Qt::Key_N, ctl::PreVenda, "", 0},        {"Alt+T", Qt::Key_T, ctl::TabPrecoProduto, "", 0},
        {"Alt+R", Qt::Key_R, ctl::Produto, "", 0},         {"Alt+B", Qt::Key_B, ctl::TabPrecoServico, "", 0},
        {"Alt+E", Qt::Key_E, ctl::Servico, "", 0},         {"Alt+Q", Qt::Key_Q, ctl::Quantidade, "", 0},
        {"Alt+D", Qt::Key_D, ctl::DescontoUnitario, "", 0}, {"Alt+P", Qt::Key_P, ctl::Produto, "", 0},
        {"Alt+S", Qt::Key_S, ctl::Servico, "", 0},
    };
    const Caso botoes[] = {{"Alt+C", Qt::Key_C, 0, "102", 0}, {"Alt+I", Qt::Key_I, 0, "", 1}};
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        e.fechaInesperadas = true;
        CVendaroFormView* tela = e.Tela();
        auto* produto = qobject_cast<QLineEdit*>(tela->Controle(ctl::Produto));
        const auto prepara = [&] { Digita1004NoProdutoVazio(e, produto); };
        const auto percorre = [&](const Caso* casos, size_t n) {
            for (size_t i = 0; i < n; ++i) {
                const Caso& c = casos[i];
                SCOPED_TRACE(c.nome);
                prepara();
                for (int vez = 1; vez <= 3; ++vez) {
                    SCOPED_TRACE("vez " + std::to_string(vez));
                    // A button works on the item entered: entered again
                    // before each press (the sale empties the fields).
                    if (!c.campo && vez > 1) prepara();
                    e.Ativa();
                    QWidget* antes = QApplication::focusWidget();
                    QWidget* campo = c.campo ? tela->Controle(c.campo) : nullptr;
                    // A radio's letter makes its field enabled; a caption's
                    // reaches its field only when it is.
                    const bool radio = c.tecla == Qt::Key_P || c.tecla == Qt::Key_S;
                    QWidget* esperado = campo && (radio || (campo->isEnabled() && campo->isVisible())) ? campo : antes;
                    const size_t fita = Fita().size(), janelas = e.janelasVistas.size();
                    QTest::keyClick(antes, c.tecla, Qt::AltModifier);
                    QApplication::processEvents();
                    if (!c.campo) {
                        // A button's letter clicks it a moment later, as a
                        // press shown on screen: its effect is waited for.
                        (void)QTest::qWaitFor([&] {
                            return e.janelasVistas.size() > janelas || LinhasDeItem(Fita(), fita).size() > 0;
                        });
                    } else {
                        (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == esperado; }, 300);
                        EXPECT_EQ(QApplication::focusWidget(), esperado)
                            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                            : std::string("nenhum"));
                    }
                    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "um menu abriu";
                    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
                    const std::vector<std::string> abertas(e.janelasVistas.begin() + static_cast<long>(janelas),
                                                           e.janelasVistas.end());
                    EXPECT_EQ(abertas, *c.janela ? std::vector<std::string>{c.janela} : std::vector<std::string>{});
                    EXPECT_EQ(LinhasDeItem(Fita(), fita).size(), c.linhas);
                }
            }
        };
        {
            SCOPED_TRACE("sem cupom");
            percorre(campos, std::size(campos));
        }
        prepara();
        e.Tecla(QApplication::focusWidget(), Qt::Key_F9);   // the coupon opened
        {
            SCOPED_TRACE("com cupom");
            percorre(campos, std::size(campos));
            percorre(botoes, std::size(botoes));
        }
        EscolheTipo(e, false);
        PagaEmDinheiro(e);
        // A menu's letter the screen does not show opens that menu.
        prepara();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; });
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_NE(menu, nullptr);
        if (menu) {
            EXPECT_EQ(dia_roteiro::U(menu->title()), "&Arquivo");
            menu->close();
        }
        return true;
    })) << Falhas();
}

// The pre-sale's number typed as a person types it: the field reached by a
// click or by Tab from the seller's field, the digits typed (with or without
// the hyphen) and the field left with Tab. The number typed is the one read:
// 0626-999999 names no pre-sale of the demo, which the till says; a text
// that is no pre-sale's number (month 13) is said too, never dropped without
// a word; the field left as it was says nothing.
TEST_F(VendaPorCodigoTeste, PreSaleNumberTypedAfterAClickOrTabIsTheOneRead) {
    struct Caso {
        const char* nome;
        bool clica;            // reached by a click; else Tab from the seller's field
        const char* digitado;
        const char* caixa;     // part of the box said; "" none
    };
    const Caso casos[] = {
        {"clique, com hífen", true, "0626-999999", "Não foi possível ler a pré-venda."},
        {"clique, só dígitos", true, "0626999999", "Não foi possível ler a pré-venda."},
        {"Tab, com hífen", false, "0626-999999", "Não foi possível ler a pré-venda."},
        {"clique, mês 13", true, "1326-000001", "inválido"},
        {"clique, nada", true, "", ""},
    };
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        CVendaroFormView* tela = e.Tela();
        auto* preVenda = qobject_cast<QLineEdit*>(tela->Controle(ctl::PreVenda));
        if (!preVenda || !preVenda->isVisible()) {
            ADD_FAILURE() << "campo da pré-venda ausente";
            return false;
        }
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            e.Ativa();
            // A number the till could not read stays in the field: the
            // operator erases it key by key.
            if (dia_roteiro::U(preVenda->text()) != "0000-000000") {
                e.Clica(preVenda);
                e.Tecla(preVenda, Qt::Key_End);
                for (int n = preVenda->text().size(); n > 0; --n) e.Tecla(preVenda, Qt::Key_Backspace);
                e.Tecla(preVenda, Qt::Key_Tab);
            }
            if (c.clica) {
                e.Clica(preVenda);
            } else {
                e.Clica(tela->Controle(ctl::Vendedor));
                e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), preVenda);
            e.DigitaNoFoco(c.digitado);
            const size_t caixas = e.caixasMostradas.size();
            e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            std::string ditas;
            for (size_t i = caixas; i < e.caixasMostradas.size(); ++i) ditas += e.caixasMostradas[i] + "\n";
            if (*c.caixa) {
                EXPECT_NE(ditas.find(Cp1252ToUtf8(c.caixa)), std::string::npos) << ditas;
            } else {
                EXPECT_EQ(ditas, "");
            }
        }
        return true;
    })) << Falhas();
}
