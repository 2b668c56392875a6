// Every way a coupon ends leaves the sales screen as a sale's start shows it,
// through the real program on the demo as ./run.sh installs it (Bematech):
// the coupon is sold on price table 2 ("ATACADO"), ended, and the next one
// sells product 1004 typed by its code at table 1's price, with no customer.
// Prices from the demo seed (suite/centraldb/SementeDemo.cpp, product 4:
// 1,50 + 4 x 0,37 = 2,98 in table 1; table 2 is nine tenths of it, 2,682,
// printed 2,68).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <soci/soci.h>

#include "contracts/bridge/Rostal.h"
#include "contracts/servers/RegistrosAPL.h"
#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ProcessoFilho.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "platform/win/Library.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/CadastroDemoTeste.h"
#include "pos/app/testing/CupomEsperado.h"
#include "foundation/errors/PontoMorte.h"
#include "foundation/errors/PontosMorteCaixa.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/front/CupomPerfil.h"
#include "pos/payment/EtapaFechamento.h"
#include "pos/front/VendaroBalanca.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/payment/PainelControle.h"
#include "pos/payment/TabCancelamentos.h"
#include "pos/payment/TabCheques.h"
#include "pos/payment/TabParcelas.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Lumeta.h"
#include "pos/app/testing/RegistrosLocaisTeste.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/PreVendaCentral.h"
#include "suite/centraldb/PreVendaDemo.h"
#include "suite/centraldb/SementeDemo.h"

namespace {

using Estado = CDiaRoteiro::Estado;
using namespace cupom_esperado;

// The company, the fiscal day and the till handed to the cashier.
constexpr size_t kAberturas = 3;
// Product 1004's price (thousandths, as the journal reads it) in table 1
// (2,98) and in table 2 (2,98 x 9 / 10 = 2,682, printed with two decimals).
constexpr int64_t kPrecoTabela1 = 2980, kPrecoTabela2 = 2680;
// A sale's start offers one of the item, with the quantity field's three decimals.
constexpr const char* kQuantidadeInicial = "1,000";
// The settings store's commits of a card closing through the summary
// closing: the sale's mirror before the manager is asked; the manager's
// answer kept (count, receipt and answer); the closed sale with its closing
// record; the export's control letter and number; the confirmation decided;
// the record confirmed; the confirmed transaction's receipts and counters
// cleared; the emptied sale. A closing after another card's also records
// the module again (the confirmation cleared it) as the manager's activity
// is checked: one more.
constexpr uint64_t kCommitsFechamentoCartao = 8;

std::string Texto(Estado& e, int controle) {
    auto* campo = qobject_cast<QLineEdit*>(e.Tela()->Controle(controle));
    return campo ? Estado::U(campo->text()) : std::string("?");
}

// 1004 typed where the focus stands (the product field), Tab, F9.
void Vende1004(Estado& e) {
    e.Ativa();
    if (QApplication::focusWidget() != e.Tela()->Controle(ctl::Produto)) e.Falha("o foco não está no produto");
    e.DigitaNoFoco("1004");
    e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
    e.Tecla(QApplication::focusWidget(), Qt::Key_F9);
    QApplication::processEvents();
}

// Product `codigo` typed on the screen with quantity `quantidade` and sold
// with F9; the boxes shown meanwhile.
std::vector<std::string> VendeDigitado(Estado& e, const char* codigo, const char* quantidade) {
    const size_t antes = e.caixasMostradas.size();
    if (QApplication::focusWidget() != e.Tela()->Controle(ctl::Produto)) e.Clica(e.Tela()->Controle(ctl::Produto));
    e.DigitaNoFoco(codigo);
    e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
    e.DigitaNoFoco(quantidade);
    e.Tecla(QApplication::focusWidget(), Qt::Key_F9);
    QApplication::processEvents();
    return {e.caixasMostradas.begin() + static_cast<std::ptrdiff_t>(antes), e.caixasMostradas.end()};
}

// The summary closing (F6) paid whole with the letter's kind.
void PagaResumido(Estado& e, char tipo) {
    FechaResumido(e, {{"", tipo}});
    e.Ativa();
    Pressiona(e, Qt::Key_F6);
}

// The control panel (F8), on its cancellations page, cancelling the coupon
// (the supervisor's).
void CancelaNoPainel(Estado& e) {
    e.caixas->AnswerPart("cancel", IDYES);
    dia_roteiro::CancelaNoPainel(e, -1, true);
}

// The control panel (F8), on its instalments page, closing on the sale's
// condition and form as they are.
void PagaEmParcelas(Estado& e) {
    e.caixas->AnswerPart("mesma forma de pagamento para as próximas parcelas", IDYES);
    e.caixas->AnswerPart("promiss", IDNO);
    e.Espera("102", [&e](QDialog* d) {
        auto* abas = e.Controle<QTabWidget>(d, kCtrlTabPainel);
        if (!abas) return;
        QTest::keyClick(d, Qt::Key_F9);
        e.Clica(e.Controle(abas->widget(kPagParcelas), kParOK));
    });
    e.Ativa();
    Pressiona(e, Qt::Key_F8);
}

// The control panel (F8), its instalments page: the one instalment's form
// changed to the cheque (form 2 of the demo), OK hands over to the cheques
// page, which is left with Esc (the panel ends); the coupon is then paid in
// cash in the summary closing. With leitura, the cheque reader's window is
// opened from the page first and left with Esc: the page stays, its fields
// as they were.
void EscNosCheques(Estado& e, bool leitura = false) {
    e.caixas->AnswerPart("mesma forma de pagamento para as próximas parcelas", IDNO);
    e.caixas->AnswerPart("promiss", IDNO);
    e.Espera("102", [&e, leitura](QDialog* d) {
        auto* abas = e.Controle<QTabWidget>(d, kCtrlTabPainel);
        if (!abas) return;
        QTest::keyClick(d, Qt::Key_F9);
        QWidget* parcelas = abas->widget(kPagParcelas);
        if (auto* lista = e.Controle<QTreeWidget>(parcelas, kParLista); lista && lista->topLevelItem(0))
            lista->setCurrentItem(lista->topLevelItem(0));
        QWidget* forma = e.Controle(parcelas, kParForma);
        e.Digita(forma, "2");
        e.Tecla(forma, Qt::Key_Tab);
        e.Clica(e.Controle(parcelas, kParAlterar));
        e.Clica(e.Controle(parcelas, kParOK));
        if (abas->currentIndex() != kPagCheques) {
            e.Falha("OK das parcelas não pediu o cheque");
            return;
        }
        if (leitura) {
            QWidget* cheques = abas->widget(kPagCheques);
            auto texto = [&e, cheques](int controle) {
                QWidget* campo = e.Controle(cheques, controle);
                if (auto* banco = qobject_cast<QComboBox*>(campo)) return banco->currentText();
                if (auto* linha = qobject_cast<QLineEdit*>(campo)) return linha->text();
                return QStringLiteral("?");
            };
            const QString banco = texto(kChqBanco), agencia = texto(kChqAgencia), conta = texto(kChqConta),
                          numero = texto(kChqNumero);
            e.Espera("110", [](QDialog* leitora) {
                QWidget* foco = QApplication::focusWidget();
                QTest::keyClick(foco && leitora->isAncestorOf(foco) ? foco : leitora, Qt::Key_Escape);
            });
            e.Clica(e.Controle(cheques, kChqLeitura));
            QApplication::processEvents();
            if (!d->isVisible() || abas->currentIndex() != kPagCheques)
                e.Falha("Esc na leitora deixou a página de cheques");
            if (texto(kChqBanco) != banco || texto(kChqAgencia) != agencia || texto(kChqConta) != conta ||
                texto(kChqNumero) != numero)
                e.Falha("Esc na leitora mudou o cheque");
        }
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && d->isAncestorOf(foco) ? foco : abas->widget(kPagCheques), Qt::Key_Escape);
    });
    e.Ativa();
    Pressiona(e, Qt::Key_F8);
    PagaResumido(e, 'd');
}

// A payment window opened and left with Esc, then the coupon paid in cash.
void EscNaJanela(Estado& e, Qt::Key tecla, const char* janela) {
    e.Espera(janela, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    e.Ativa();
    Pressiona(e, tecla);
    PagaResumido(e, 'd');
}

// The simulated printer's control file with a line added, or taken out.
void ControleImpressora(const std::string& linha, bool acrescenta) {
    const std::string caminho = ZtPath("ecfsim/control");
    std::string texto;
    {
        std::ifstream entrada(caminho, std::ios::binary);
        texto.assign(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
    }
    const std::string comFim = linha + "\n";
    for (size_t p = texto.find(comFim); p != std::string::npos; p = texto.find(comFim)) texto.erase(p, comFim.size());
    if (acrescenta) texto += comFim;
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << texto;
}

// The coupon paid by card in the summary closing (F6) while the printer
// refuses the linked receipt the card's receipt is printed in; the operator
// does not try it again.
void CartaoSemComprovante(Estado& e) {
    const std::string recusa = MarcaDia("Bematech")->recusaVinculado;
    ControleImpressora(recusa, true);
    e.caixas->AnswerPart("tentar imprimir novamente", IDNO);
    FechaResumido(e, {{"", 'r'}});
    EsperaCartao(e);
    EsperaAdministradora(e);
    e.Ativa();
    Pressiona(e, Qt::Key_F6);
    ControleImpressora(recusa, false);
}

// The fiscal coupons of the journal.
std::vector<std::string> Cupons() {
    std::vector<std::string> cupons;
    for (const SDocumentoJornal& d : JornalImpressora(MarcaDia("Bematech")->pastaEstado))
        if (d.tipo == "CF") cupons.push_back(d.texto);
    return cupons;
}

// Customer 6 (CLI1006) as the back office leaves him: 1.000,00 of credit in
// the central database, the financial system present, and an instalment of
// 1.030,00 owed (available 1.000,00 - 1.030,00 = -30,00: sales to him are
// blocked and need the supervisor).
const std::vector<std::string> kClienteSemCredito = {
    "UPDATE cliente SET bloqueado = 0 WHERE empresa = 'DEMO' AND ponteiro = 6",
    "INSERT INTO credito_cliente (empresa, cliente, credito, informacao) VALUES ('DEMO', 6, 10000000, '')",
    "UPDATE empresa SET tipos_sistemas = '11000000' WHERE codigo = 'DEMO'",
};

// The customer typed in his field and left with Tab; the block is shown and
// the supervisor lets the sale go on.
void ClienteAutorizado(Estado& e, const std::string& codigo) {
    e.caixas->AnswerPart("bloqueada pelo sistema financeiro", IDOK);
    AutorizaSupervisor(e);
    e.Ativa();
    QWidget* cliente = e.Controle(e.Tela(), ctl::Cliente);
    e.Digita(cliente, codigo);
    e.Tecla(cliente, Qt::Key_Tab);
    QApplication::processEvents();
}

class FimDeCupomTeste : public CDiaRoteiroTeste {};

}  // namespace

// Each kind of end of a coupon sold on table 2: the screen is back at a
// sale's start (field 1014 as the start showed it, no customer, nothing in
// the product and quantity fields, the focus on the product), and 1004 sold
// by its code in the next coupon is printed at table 1's 2,98.
TEST_F(FimDeCupomTeste, AfterEveryKindOfEndTheNextCouponSellsAtTheDefaultTable) {
    struct Caso {
        const char* nome;
        std::function<void(Estado&)> termina;
        bool impresso;   // the coupon on table 2 was printed whole (not cancelled)
    };
    const Caso casos[] = {
        {"dinheiro", [](Estado& e) { PagaResumido(e, 'd'); }, true},
        {"cartao",
         [](Estado& e) {
             FechaResumido(e, {{"", 'r'}});
             EsperaCartao(e);
             EsperaAdministradora(e);
             e.Ativa();
             Pressiona(e, Qt::Key_F6);
         },
         true},
        {"cheque", [](Estado& e) { PagaResumido(e, 'c'); }, true},
        {"parcelas", [](Estado& e) { PagaEmParcelas(e); }, true},
        {"cancelado no painel", [](Estado& e) { CancelaNoPainel(e); }, false},
        {"Esc na janela 125", [](Estado& e) { EscNaJanela(e, Qt::Key_F6, "125"); }, true},
        {"Esc no painel 102", [](Estado& e) { EscNaJanela(e, Qt::Key_F8, "102"); }, true},
        // The card list left with Esc takes the card's amount back: the
        // coupon is paid in cash in the same window.
        {"Esc na lista de cartões 171",
         [](Estado& e) {
             FechaResumido(e, {{"", 'r'}, {"", 'd'}});
             e.Espera("171", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
             e.Ativa();
             Pressiona(e, Qt::Key_F6);
         },
         true},
        {"Esc na página de cheques", [](Estado& e) { EscNosCheques(e); }, true},
        {"Esc na leitora de cheques 110", [](Estado& e) { EscNosCheques(e, true); }, true},
        // The card's administrator cannot be left with Esc: the window stays
        // until one is typed, and the coupon is paid by card.
        {"Esc na administradora 130",
         [](Estado& e) {
             FechaResumido(e, {{"", 'r'}});
             EsperaCartao(e);
             e.Espera("130", [&e](QDialog* d) {
                 QWidget* foco = QApplication::focusWidget();
                 QTest::keyClick(foco && d->isAncestorOf(foco) ? foco : d, Qt::Key_Escape);
                 QApplication::processEvents();
                 if (!d->isVisible()) {
                     e.Falha("Esc fechou a janela 130");
                     return;
                 }
                 e.Digita(e.Controle(d, 1294), dia_roteiro::kAdministradoraCartao);
                 e.Clica(e.Controle(d, 1));
             });
             e.Ativa();
             Pressiona(e, Qt::Key_F6);
         },
         true},
        // Paid by card, its receipt refused by the printer and not tried
        // again: the coupon is cancelled on the printer and the card undone.
        {"cancelado na impressora", [](Estado& e) { CartaoSemComprovante(e); }, true},
        // One gram of 1001 refused (worth 0,00), then the coupon paid in cash.
        {"item pesado recusado",
         [](Estado& e) {
             dia_roteiro::VendeItemPesado(e, "1001", "00001", {}, false);
             PagaResumido(e, 'd');
         },
         true},
    };
    const SCadastroDemo cadastro = CadastroDemoLido();
    ASSERT_EQ(cadastro.porDigitado.at("1004").preco, kPrecoTabela1);
    std::vector<size_t> cuponsTabela2, cuponsSeguintes;
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        e.Ativa();
        if (auto* radio = e.Controle<QRadioButton>(e.Tela(), ctl::RadioProduto)) e.Clica(radio);
        e.Clica(e.Tela()->Controle(ctl::Produto));
        // The start of a sale as the screen shows it.
        const std::string tabelaInicial = Texto(e, ctl::TabPrecoProduto);
        const std::string quantidadeInicial = Texto(e, ctl::Quantidade);
        EXPECT_EQ(quantidadeInicial, kQuantidadeInicial);
        const std::string subtotalInicial = Texto(e, ctl::SubTotal);
        EXPECT_EQ(Texto(e, ctl::Cliente), "");
        EXPECT_EQ(e.Tela()->GetTexto(ctl::Mensagem), kTextoCaixaLivre);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            dia_roteiro::EscolheTabela(e, "2");
            Vende1004(e);
            if (c.impresso) cuponsTabela2.push_back(Cupons().size());
            c.termina(e);
            QApplication::processEvents();
            EXPECT_FALSE(e.Tela()->Logica().Venda().cupomAberto);
            EXPECT_EQ(Texto(e, ctl::TabPrecoProduto), tabelaInicial);
            EXPECT_EQ(Texto(e, ctl::Cliente), "");
            EXPECT_EQ(Texto(e, ctl::Produto), "");
            EXPECT_EQ(Texto(e, ctl::Quantidade), quantidadeInicial);
            EXPECT_EQ(Texto(e, ctl::SubTotal), subtotalInicial);
            EXPECT_EQ(e.Tela()->GetTexto(ctl::Mensagem), kTextoCaixaLivre);

            EXPECT_EQ(QApplication::focusWidget(), e.Tela()->Controle(ctl::Produto));
            EXPECT_EQ(e.Tela()->Logica().Venda().cupom.lPonteiroCliente, 0);
            // The next coupon.
            Vende1004(e);
            cuponsSeguintes.push_back(Cupons().size());
            PagaResumido(e, 'd');
        }
        return true;
    })) << Falhas();
    const std::vector<std::string> cupons = Cupons();
    std::string erro;
    const auto esperado = ItensEsperados(cadastro, {{"1004"}}, ImpressaoMarca("Bematech"), &erro);
    EXPECT_EQ(erro, "");
    ASSERT_EQ(cuponsSeguintes.size(), std::size(casos));
    for (size_t n = 0; n < cuponsSeguintes.size(); ++n) {
        SCOPED_TRACE(casos[n].nome);
        ASSERT_LT(cuponsSeguintes[n], cupons.size());
        EXPECT_EQ(Diferencas(esperado, ItensDoJornal(cupons[cuponsSeguintes[n]])), "");
    }
    // The coupons of table 2 were printed at its price.
    for (size_t indice : cuponsTabela2) {
        ASSERT_LT(indice, cupons.size());
        const auto itens = ItensDoJornal(cupons[indice]);
        ASSERT_EQ(itens.size(), 1u);
        EXPECT_EQ(itens[0].codigo, "1004");
        EXPECT_EQ(itens[0].preco, kPrecoTabela2);
    }
}

// The credit warning is shown once a coupon, on the first weighed item sold
// to a customer past his credit; each kind of end of the coupon (closed in
// cash, cancelled at F8) leaves it to be shown again on his next coupon,
// whose first item (1004 typed) opens it before the weighed one (1001,
// 0,750 kg) is sold.
TEST_F(FimDeCupomTeste, TheCreditWarningComesBackOnTheCustomersNextCouponAfterEveryKindOfEnd) {
    ASSERT_TRUE(m_dia.AlteraBaseCentral(kClienteSemCredito)) << Falhas();
    struct Caso {
        const char* nome;
        std::function<void(Estado&)> termina;
    };
    const Caso casos[] = {
        {"dinheiro", [](Estado& e) { PagaResumido(e, 'd'); }},
        {"cancelado no painel", [](Estado& e) { CancelaNoPainel(e); }},
        // Paid by card, its receipt refused: the coupon cancelled on the printer.
        {"cancelado na impressora", [](Estado& e) { CartaoSemComprovante(e); }},
        {"dinheiro, o último", [](Estado& e) { PagaResumido(e, 'd'); }},
    };
    const std::string aviso = Cp1252ToUtf8("Limite de crédito atingido.");
    auto avisos = [&aviso](const Estado& e) {
        size_t n = 0;
        for (const std::string& c : e.caixasMostradas) n += c.find(aviso) != std::string::npos ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        ParcelaAlemDoCredito(e);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            ClienteAutorizado(e, "CLI1006");
            EXPECT_EQ(e.Tela()->Logica().Venda().cupom.lPonteiroCliente, 6);
            e.VendeItem("1004", "", "");
            EXPECT_TRUE(e.Tela()->Logica().Venda().cupomAberto);
            const size_t antes = avisos(e);
            dia_roteiro::VendeItemPesado(e, "1001", "00750");
            EXPECT_EQ(avisos(e), antes + 1);
            c.termina(e);
            QApplication::processEvents();
            EXPECT_FALSE(e.Tela()->Logica().Venda().cupomAberto);
            EXPECT_EQ(Texto(e, ctl::Cliente), "");
        }
        return true;
    })) << Falhas();
}

// One gram of product 1001 on the scale (1,87 a kilo: 0,00) is refused, and
// the screen is a sale's start again: the operator's next keys, 1004, Tab,
// 10, F9, sell ten of 1004 at 2,98 (29,80), not 1004 kg of the weighed
// product the scale's reading had put on the screen.
TEST_F(FimDeCupomTeste, AfterAWeighedItemWorthNothingIsRefusedTheNextCodeTypedSellsThatCode) {
    const SCadastroDemo cadastro = CadastroDemoLido();
    std::vector<std::string> caixas;
    size_t cuponsAntes = 0;
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        e.Ativa();
        const std::string quantidadeInicial = Texto(e, ctl::Quantidade);
        cuponsAntes = Cupons().size();
        const size_t antes = e.caixasMostradas.size();
        dia_roteiro::VendeItemPesado(e, "1001", "00001", {}, false);
        caixas.assign(e.caixasMostradas.begin() + static_cast<std::ptrdiff_t>(antes), e.caixasMostradas.end());
        e.Ativa();
        EXPECT_FALSE(e.Tela()->Logica().Venda().cupomAberto);
        EXPECT_EQ(Texto(e, ctl::Produto), "");
        EXPECT_EQ(Texto(e, ctl::Quantidade), quantidadeInicial);
        EXPECT_EQ(QApplication::focusWidget(), e.Tela()->Controle(ctl::Produto));
        // Typed key by key where the focus stands.
        e.DigitaNoFoco("1004");
        e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
        e.DigitaNoFoco("10");
        e.Tecla(QApplication::focusWidget(), Qt::Key_F9);
        QApplication::processEvents();
        PagaResumido(e, 'd');
        return true;
    })) << Falhas();
    ASSERT_EQ(caixas.size(), 1u) << ::testing::PrintToString(caixas);
    EXPECT_NE(caixas[0].find("O valor total do item deve ser maior que zero."), std::string::npos) << caixas[0];
    const std::vector<std::string> cupons = Cupons();
    ASSERT_EQ(cupons.size(), cuponsAntes + 1);
    std::string erro;
    SItemDigitado dez{"1004"};
    dez.quantidade = 10000;
    const auto esperado = ItensEsperados(cadastro, {dez}, ImpressaoMarca("Bematech"), &erro);
    EXPECT_EQ(erro, "");
    EXPECT_EQ(Diferencas(esperado, ItensDoJornal(cupons.back())), "");
    // 10 x 2,98 = 29,80.
    ASSERT_EQ(ItensDoJornal(cupons.back()).size(), 1u);
    EXPECT_EQ(ItensDoJornal(cupons.back())[0].bruto, 2980);
}

// A weighed item refused once the coupon is open (the till's state not
// known, so 1001 has no ICMS rate to print with) leaves nothing of it on the
// screen: the operator's next keys, 1004, Tab, F9, add one 1004 at 2,98 to
// the open coupon, which then holds 1004 twice and nothing of 1001.
TEST_F(FimDeCupomTeste, AWeighedItemRefusedInAnOpenCouponLeavesNothingOfItToSell) {
    std::vector<std::string> caixas;
    size_t cuponsAntes = 0;
    bool abertoAposRecusa = false;
    std::string produto;
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        e.Ativa();
        cuponsAntes = Cupons().size();
        e.VendeItem("1004", "", "");
        EXPECT_TRUE(e.Tela()->Logica().Venda().cupomAberto);
        REG_DPL_CONTROLE& controle = e.Tela()->Logica().AppInfo().GetControle();
        const REG_DPL_CONTROLE guardado = controle;
        std::fill(std::begin(controle.cUF), std::end(controle.cUF), '\0');
        const size_t antes = e.caixasMostradas.size();
        dia_roteiro::VendeItemPesado(e, "1001", "00750", {}, false);
        caixas.assign(e.caixasMostradas.begin() + static_cast<std::ptrdiff_t>(antes), e.caixasMostradas.end());
        controle = guardado;
        e.Ativa();
        abertoAposRecusa = e.Tela()->Logica().Venda().cupomAberto;
        produto = Texto(e, ctl::Produto);
        // Typed key by key where the focus stands.
        e.DigitaNoFoco("1004");
        e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
        e.Tecla(QApplication::focusWidget(), Qt::Key_F9);
        QApplication::processEvents();
        PagaResumido(e, 'd');
        return true;
    })) << Falhas();
    ASSERT_EQ(caixas.size(), 1u) << ::testing::PrintToString(caixas);
    EXPECT_NE(caixas[0].find(Cp1252ToUtf8("Não foi possível identificar a UF")), std::string::npos) << caixas[0];
    EXPECT_TRUE(abertoAposRecusa);
    EXPECT_EQ(produto, "");
    const std::vector<std::string> cupons = Cupons();
    ASSERT_EQ(cupons.size(), cuponsAntes + 1);
    const auto itens = ItensDoJornal(cupons.back());
    ASSERT_EQ(itens.size(), 2u);
    EXPECT_EQ(itens[0].bruto, 298);
    EXPECT_EQ(itens[1].bruto, 298);
}

// 1010 carries an IPI of 5 % (0,26 on its 5,20); 1001 none. 0,750 kg of 1001
// weighed after 1010 was sold in the same coupon carries no IPI of its own.
TEST_F(FimDeCupomTeste, AWeighedItemCarriesItsOwnIpiNotTheLastProductTyped) {
    int64_t ipi1010 = -1, ipi1001 = -1;
    size_t itens = 0;
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        e.Ativa();
        e.VendeItem("1010", "", "");
        dia_roteiro::VendeItemPesado(e, "1001", "00750");
        const std::vector<REG_DPL_CX_CI>& vendidos = e.Tela()->Logica().Venda().itens;
        itens = vendidos.size();
        if (itens == 2) {
            ipi1010 = vendidos[0].vValorTotalIPI;
            ipi1001 = vendidos[1].vValorTotalIPI;
        }
        PagaResumido(e, 'd');
        return true;
    })) << Falhas();
    ASSERT_EQ(itens, 2u);
    EXPECT_EQ(ipi1010, 2600);   // 5 % of 5,20, 4 decimals
    EXPECT_EQ(ipi1001, 0);
}

// A weighed product's quantity typed on the main screen is bounded as the
// scale's reading is: 16 kg of 1001 is past the 15 kg a "BP" scale holds
// (the installation names no capacity), refused with the scale's own text
// and nothing printed; 15 kg sells (15 x 1,87 = 28,05).
TEST_F(FimDeCupomTeste, AWeighedProductTypedOnTheScreenIsBoundedByTheScalesCapacity) {
    std::vector<std::string> caixas;
    size_t cuponsAntes = 0, linhasAposRecusa = 99;
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        e.Ativa();
        cuponsAntes = Cupons().size();
        caixas = VendeDigitado(e, "1001", "16");
        linhasAposRecusa = e.Tela()->Logica().Venda().itens.size();
        EXPECT_FALSE(e.Tela()->Logica().Venda().cupomAberto);
        EXPECT_EQ(QApplication::focusWidget(), e.Tela()->Controle(ctl::Quantidade));
        // The operator rubs the quantity out and types 15.
        auto* quantidade = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        quantidade->end(false);
        for (int n = quantidade->text().size(); n > 0; --n) e.Tecla(quantidade, Qt::Key_Backspace);
        e.DigitaNoFoco("15");
        e.Tecla(QApplication::focusWidget(), Qt::Key_F9);
        QApplication::processEvents();
        PagaResumido(e, 'd');
        return true;
    })) << Falhas();
    EXPECT_EQ(linhasAposRecusa, 0u);
    ASSERT_FALSE(caixas.empty());
    EXPECT_NE(caixas[0].find(Cp1252ToUtf8("Peso de 16,000 kg acima da capacidade da balança (15,000 kg)")),
              std::string::npos)
        << caixas[0];
    const std::vector<std::string> cupons = Cupons();
    ASSERT_EQ(cupons.size(), cuponsAntes + 1);
    const auto itens = ItensDoJornal(cupons.back());
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0].codigo, "1001");
    EXPECT_EQ(itens[0].quantidade, 15000);
    EXPECT_EQ(itens[0].bruto, 2805);
}

// A capacity the till cannot read ("5.", as the scale tab used to store it)
// bounds a typed weight as it bounds the scale's reading: nothing is sold,
// rather than the model's 15 kg letting 1 kg through.
TEST_F(FimDeCupomTeste, AWeighedProductTypedOnTheScreenIsRefusedWhileTheCapacityCannotBeRead) {
    std::vector<std::string> caixas;
    size_t cuponsAntes = 0, itens = 99;
    bool cupomAberto = true;
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        e.Ativa();
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Capacidade", "5.");
        cuponsAntes = Cupons().size();
        caixas = VendeDigitado(e, "1001", "1");
        itens = e.Tela()->Logica().Venda().itens.size();
        cupomAberto = e.Tela()->Logica().Venda().cupomAberto;
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Capacidade", "");
        return true;
    })) << Falhas();
    EXPECT_EQ(itens, 0u);
    EXPECT_FALSE(cupomAberto);
    EXPECT_EQ(Cupons().size(), cuponsAntes);
    ASSERT_FALSE(caixas.empty());
    EXPECT_NE(caixas[0].find(Cp1252ToUtf8("A Capacidade da Balança gravada (\"5.\")")), std::string::npos) << caixas[0];
}

// A coupon left open by a till killed in its own process (customer 1,
// CLI1001, typed in his field; 1004 sold on table 2 at 2,68) is cancelled by
// the next start, in a fresh process: the screen is then a sale's start (the
// demo's default table 1, no customer, nothing in the product and quantity
// fields, the focus on the product) and 1004 typed sells at table 1's 2,98.
TEST_F(FimDeCupomTeste, ACouponLeftOpenByAKilledTillIsCancelledByTheNextStartWhichSellsAtTheDefaultTable) {
    SAmbienteFilho morte;
    morte.remover = {"ZT_PONTO_MORTE",   "ZT_TEF_PONTO_MORTE", "ZT_SOAK_MORRE_EM", "ZT_SOAK_MORRE_PONTO",
                     "ZT_SOAK_PAUSA_ARQ", "ZT_SOAK_DIA",        "ZT_SOAK_ATE",      "ZT_SOAK_SILENCIO_INICIO"};
    morte.definir = {{"ZT_DIA_CUPOM_ABERTO", dia_roteiro::kClientePreVenda}};
    const std::string programa =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zt-dia-soak").string();
    const int status = ExecutaFilho(programa, "dia", morte);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::string estado = [] {
        std::ifstream e(ZtPath(std::string("ecfsim/") + MarcaDia("Bematech")->pastaEstado + "/state"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    }();
    ASSERT_NE(estado.find("\ncoupon\topen"), std::string::npos) << "the killed till left no coupon open";
    const size_t cuponsAntes = Cupons().size();

    bool aberto = true;
    std::string tabela, cliente, produto, quantidade, mensagem;
    int32_t ponteiroCliente = -1;
    bool focoNoProduto = false;
    REG_DPL_CX_CC seguinte{};
    seguinte.lPonteiroCliente = -1;
    EXPECT_TRUE(m_dia.ExecutaCom(0, [&](Estado& e) {
        e.Ativa();
        aberto = e.Tela()->Logica().Venda().cupomAberto;
        tabela = Texto(e, ctl::TabPrecoProduto);
        cliente = Texto(e, ctl::Cliente);
        produto = Texto(e, ctl::Produto);
        quantidade = Texto(e, ctl::Quantidade);
        mensagem = e.Tela()->GetTexto(ctl::Mensagem);
        ponteiroCliente = e.Tela()->Logica().Venda().cupom.lPonteiroCliente;
        focoNoProduto = QApplication::focusWidget() == e.Tela()->Controle(ctl::Produto);
        Vende1004(e);
        // The next coupon's own header: nothing of the killed one's.
        seguinte = e.Tela()->Logica().Venda().cupom;
        PagaResumido(e, 'd');
        return true;
    })) << Falhas() << ::testing::PrintToString(m_dia.CaixasMostradas());
    EXPECT_FALSE(aberto);
    EXPECT_EQ(seguinte.lPonteiroCliente, 0);
    EXPECT_EQ(seguinte.iPonteiroVendedor, 0);
    EXPECT_EQ(seguinte.lSeqPreVenda, 0);
    EXPECT_EQ(seguinte.iMAPreVenda, 0);
    EXPECT_EQ(tabela, "1");
    EXPECT_EQ(cliente, "");
    EXPECT_EQ(ponteiroCliente, 0);
    EXPECT_EQ(produto, "");
    EXPECT_EQ(quantidade, kQuantidadeInicial);
    EXPECT_TRUE(focoNoProduto);

    std::vector<SDocumentoJornal> cupons;
    for (const SDocumentoJornal& d : JornalImpressora(MarcaDia("Bematech")->pastaEstado))
        if (d.tipo == "CF") cupons.push_back(d);
    ASSERT_GE(cupons.size(), 2u);
    ASSERT_GT(cupons.size(), cuponsAntes);
    // The killed coupon, 1004 at table 2's price, cancelled; the message
    // line names it.
    const SDocumentoJornal& morto = cupons[cupons.size() - 2];
    const auto itensMorto = ItensDoJornal(morto.texto);
    ASSERT_EQ(itensMorto.size(), 1u) << morto.texto;
    EXPECT_EQ(itensMorto[0].preco, kPrecoTabela2);
    EXPECT_NE(morto.texto.find("CANCELADO"), std::string::npos) << morto.texto;
    char aviso[64];
    std::snprintf(aviso, sizeof aviso, "Cupom %06d cancelado na reinicialização", morto.coo);
    EXPECT_EQ(mensagem, aviso);
    // The next one: 1004 at 2,98.
    const auto itens = ItensDoJornal(cupons.back().texto);
    ASSERT_EQ(itens.size(), 1u) << cupons.back().texto;
    EXPECT_EQ(itens[0].codigo, "1004");
    EXPECT_EQ(itens[0].preco, kPrecoTabela1);
}

// A cash closing through the summary closing commits the settings store
// twice: the closed sale with its closing record before the printer's
// closing, and the export's control letter and number the operator typed
// (one commit for both); the first after the start also clears the TEF
// counters a fresh installation never wrote (one more). The clearing of
// the record and the mirror joins the next coupon's opening, which commits
// once with its text, header and tape lines, so the next coupon's first
// item commits three times: the opening, the item pending before the
// printer sells it, the item sold. Every coupon is on the printer's
// journal whole.
TEST_F(FimDeCupomTeste, ACashClosingCommitsTwiceAndTheNextOpeningTakesItsClearing) {
    std::vector<uint64_t> fechamentos;
    uint64_t primeiroItem = 0;
    bool aberto = true;
    std::optional<REG_ETAPA_FECHAMENTO> entreCupons, depoisDaAbertura;
    int32_t cooFechado = 0, cooAberto = 0, cooEspelho = 0;
    size_t parcelasEspelho = 99;
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        for (int venda = 0; venda < 2; ++venda) {
            Vende1004(e);
            cooFechado = e.Tela()->Logica().Venda().cupom.lNumeroCupom;
            FechaResumido(e, {{"", 'd'}});
            e.Ativa();
            const uint64_t antes = ZtEscritasRegistro();
            Pressiona(e, Qt::Key_F6);
            fechamentos.push_back(ZtEscritasRegistro() - antes);
        }
        aberto = e.Tela()->Logica().Venda().cupomAberto;
        entreCupons = LeEtapaFechamento();
        const uint64_t antes = ZtEscritasRegistro();
        Vende1004(e);
        primeiroItem = ZtEscritasRegistro() - antes;
        depoisDaAbertura = LeEtapaFechamento();
        cooAberto = e.Tela()->Logica().Venda().cupom.lNumeroCupom;
        cooEspelho = LeCupomCabecalho().lNumeroCupom;
        parcelasEspelho = LeCupomParcelas().size();
        return true;
    })) << Falhas() << ::testing::PrintToString(m_dia.CaixasMostradas());
    EXPECT_FALSE(aberto);
    // Between the coupons the last one's record is still "ending"; the next
    // opening's commit cleared it and the instalments the mirror held.
    ASSERT_TRUE(entreCupons.has_value());
    EXPECT_EQ(entreCupons->lNumeroCupom, cooFechado);
    EXPECT_EQ(entreCupons->cEtapa, static_cast<uint8_t>(EEtapaFechamento::Encerrando));
    EXPECT_FALSE(depoisDaAbertura.has_value());
    EXPECT_NE(cooAberto, cooFechado);
    EXPECT_EQ(cooEspelho, cooAberto);
    EXPECT_EQ(parcelasEspelho, 0u);
    EXPECT_EQ(fechamentos, (std::vector<uint64_t>{3, 2}));
    EXPECT_EQ(primeiroItem, 3u);
    std::vector<SDocumentoJornal> cupons;
    for (const SDocumentoJornal& d : JornalImpressora(MarcaDia("Bematech")->pastaEstado))
        if (d.tipo == "CF") cupons.push_back(d);
    ASSERT_GE(cupons.size(), 2u);
    for (size_t i = cupons.size() - 2; i < cupons.size(); ++i) {
        const auto itens = ItensDoJornal(cupons[i].texto);
        ASSERT_EQ(itens.size(), 1u) << cupons[i].texto;
        EXPECT_EQ(itens[0].preco, kPrecoTabela1);
        EXPECT_EQ(cupons[i].texto.find("CANCELADO"), std::string::npos) << cupons[i].texto;
    }
}

// A card closing through the summary closing commits the settings store
// once per step of the card exchange, as a cash closing does
// (kCommitsFechamentoCartao). Three card coupons in a row, each paid by
// card on the printer's journal and confirmed once by the manager.
TEST_F(FimDeCupomTeste, ACardClosingCommitsOncePerStepOfTheCardExchange) {
    std::vector<uint64_t> fechamentos;
    std::vector<std::string> pendentes;
    std::vector<bool> abertos;
    const size_t razaoAntes = CGerenciadorTEFSimulado::LeRazao().size();
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        for (int venda = 0; venda < 3; ++venda) {
            Vende1004(e);
            FechaResumido(e, {{"", 'r'}});
            EsperaCartao(e);
            EsperaAdministradora(e);
            e.Ativa();
            const uint64_t antes = ZtEscritasRegistro();
            Pressiona(e, Qt::Key_F6);
            fechamentos.push_back(ZtEscritasRegistro() - antes);
            abertos.push_back(e.Tela()->Logica().Venda().cupomAberto);
            // The confirmed transaction's count, receipt, answer and
            // confirmation cleared from the TEF settings.
            CAcessaRegistry tefRegistro;
            std::string pendente;
            for (const char* nome : {"QtdTEF", "TEF-Confirmando", "TEF-Impressao-1", "TEF-Resposta-1"})
                pendente += tefRegistro.RecuperaTEFRegistry(nome, 0) + ";";
            pendentes.push_back(pendente);
        }
        return true;
    })) << Falhas() << ::testing::PrintToString(m_dia.CaixasMostradas());
    EXPECT_EQ(abertos, std::vector<bool>(3, false));
    EXPECT_EQ(pendentes, std::vector<std::string>(3, "0;0;;;"));
    EXPECT_EQ(fechamentos, (std::vector<uint64_t>{kCommitsFechamentoCartao, kCommitsFechamentoCartao + 1,
                                                  kCommitsFechamentoCartao + 1}));
    // Each coupon paid 2,98 by the first card on the journal, each approval confirmed once.
    std::vector<std::string> cupons = Cupons();
    ASSERT_GE(cupons.size(), 3u);
    for (size_t i = cupons.size() - 3; i < cupons.size(); ++i)
        EXPECT_NE(cupons[i].find(std::string("\n=P\x1f") + "Cart\xe3o Cr\xe9" "dito\x1f" "298"), std::string::npos)
            << cupons[i];
    std::vector<std::string> tipos;
    const auto razao = CGerenciadorTEFSimulado::LeRazao();
    for (size_t i = razaoAntes; i < razao.size(); ++i)
        if (razao[i].campos.count("nsu")) tipos.push_back(razao[i].tipo);
    EXPECT_EQ(tipos, (std::vector<std::string>{"APROVADA", "CONFIRMADA", "APROVADA", "CONFIRMADA", "APROVADA",
                                               "CONFIRMADA"}));
}

namespace {

// The pre-sale the back office stores for the day at the next free position
// of its month (the demo's: seller 1, products 1009 and 1011), for this
// till's ECF, naming customer `cliente` (0: none); the number the operator
// types for it ("0626-000002"), or empty with the failure recorded.
std::string PreVendaParaCliente(Estado& e, uint32_t cliente) {
    CBaseCentral base;
    std::string erro;
    if (!base.Abre(&erro)) {
        e.Falha("pré-venda: " + erro);
        return {};
    }
    long long ecf = 0;
    const std::string serie = e.marca->serie;
    base.Sessao() << "SELECT ponteiro FROM ecf WHERE empresa = 'DEMO' AND numero_serie = :s", soci::use(serie),
        soci::into(ecf);
    uint32_t posicao = 0;
    const MA ma = MontaMA(dia_roteiro::kMesPreVenda, dia_roteiro::kAnoPreVenda);
    if (ecf <= 0 ||
        !GravaPreVendaDemo(base, MontaDMA(15, dia_roteiro::kMesPreVenda, dia_roteiro::kAnoPreVenda), 0,
                           static_cast<uint16_t>(ecf), &posicao, &erro)) {
        e.Falha("pré-venda: " + erro);
        return {};
    }
    if (cliente != 0) {
        tagREG_JQ_APLPS p{};
        if (!LePreVendaCentral(base, kEmpresaDemo, posicao, ma, &p)) {
            e.Falha("pré-venda gravada não lida");
            return {};
        }
        p.lPonteiroCliente = cliente;
        if (!IncluiPreVendaCentral(base, kEmpresaDemo, p)) {
            e.Falha("pré-venda não regravada");
            return {};
        }
    }
    return FormataChaveMA(MontaChaveMA(ma, posicao));
}

// The pre-sale's number typed in its field and left with Tab; its coupon
// asked for with Yes.
void DigitaPreVenda(Estado& e, const std::string& numero) {
    e.caixas->AnswerPart("Deseja emitir o cupom fiscal", IDYES);
    e.Ativa();
    QWidget* campo = e.Controle(e.Tela(), ctl::PreVenda);
    e.Digita(campo, numero);
    e.Tecla(campo, Qt::Key_Tab);
    QApplication::processEvents();
}

// The boxes shown since `antes` holding `parte` (UTF-8).
size_t CaixasCom(const Estado& e, size_t antes, const std::string& parte) {
    size_t n = 0;
    for (size_t i = antes; i < e.caixasMostradas.size(); ++i)
        n += e.caixasMostradas[i].find(parte) != std::string::npos ? 1 : 0;
    return n;
}

// Customer 1 (CLI1001) blocked by the financial system (1.000,00 of credit,
// the financial system present); customer 2 (CLI1002) blocked too, with
// price table 2 for products and services, condition 2 and form 2 of his own.
const std::vector<std::string> kClientesBloqueados = {
    "UPDATE cliente SET bloqueado = 1 WHERE empresa = 'DEMO' AND ponteiro IN (1, 2)",
    "UPDATE cliente SET tab_preco_produto = 2, tab_preco_servico = 2, cond_pgto = 2, forma_pgto = 2"
    " WHERE empresa = 'DEMO' AND ponteiro = 2",
    "INSERT INTO credito_cliente (empresa, cliente, credito, informacao) VALUES ('DEMO', 1, 10000000, ''),"
    " ('DEMO', 2, 10000000, '')",
    "UPDATE empresa SET tipos_sistemas = '11000000' WHERE codigo = 'DEMO'",
};

// The simulated printer's control file line while `acao` runs.
void ComImpressora(const std::string& linha, const std::function<void()>& acao) {
    ControleImpressora(linha, true);
    acao();
    ControleImpressora(linha, false);
}

// The service price table as the service mode shows it: the service radio
// chosen, field 1100 read, the product radio chosen again.
std::string TabelaServico(Estado& e) {
    e.Ativa();
    if (auto* radio = e.Controle<QRadioButton>(e.Tela(), ctl::RadioServico)) e.Clica(radio);
    const std::string tabela = Texto(e, ctl::TabPrecoServico);
    if (auto* radio = e.Controle<QRadioButton>(e.Tela(), ctl::RadioProduto)) e.Clica(radio);
    return tabela;
}

// The weighed item of the next coupon: 0,750 kg of 1001 (1,87 a kilo: 1,40).
SItemDigitado Pesado1001() {
    SItemDigitado item{"1001"};
    item.quantidade = 750;
    return item;
}

// The header of the stored coupon `coo` (file 1), zeroed when none.
REG_DPL_CX_CC CupomGuardado(int32_t coo, bool* achou) {
    *achou = false;
    for (const REG_DPL_CX_CC& c : RegistrosLocaisDemo<REG_DPL_CX_CC>(1))
        if (c.lNumeroCupom == coo) {
            *achou = true;
            return c;
        }
    return REG_DPL_CX_CC{};
}

}  // namespace

// A coupon that chose more than the default table (a customer blocked and
// accepted with right 12, a seller, a discount, a service table, a pre-sale,
// a customer refused at 1004) or never opened (a pre-sale or a weighed item
// the printer refused for want of paper, a weighed item refused while the
// printer was silent) ends, and the screen is a sale's start: the next
// coupon, a weighed 0,750 kg of 1001 (1,87 a kilo: 1,40) and 1004 typed
// (2,98 at the default table), in the order the row says, is printed at
// those prices and stored, locally and centrally, with no customer, no
// seller and no pre-sale.
TEST_F(FimDeCupomTeste, WhatACouponChoseEndsWithItAndTheNextCouponStartsFromTheSeed) {
    ASSERT_TRUE(m_dia.AlteraBaseCentral(kClientesBloqueados)) << Falhas();
    struct Caso {
        const char* nome;
        std::function<void(Estado&)> termina;
        bool pesadoPrimeiro;   // the next coupon opens with the weighed item (the scale's own opening)
        // A refused customer leaves the operator on the emptied customer
        // field; every other end on the product.
        int foco = ctl::Produto;
    };
    const std::string recusaAbertura = Cp1252ToUtf8("bloqueada pelo Tovra Financeiro");
    // His pre-sale, typed after the end, is refused at the opening and opens nothing.
    const auto PreVendaDoBloqueadoRecusada = [&recusaAbertura](Estado& e) {
        const std::string numero = PreVendaParaCliente(e, 1);
        const size_t antes = e.caixasMostradas.size(), cupons = Cupons().size();
        DigitaPreVenda(e, numero);
        if (CaixasCom(e, antes, recusaAbertura) != 1) e.Falha("a pré-venda do cliente bloqueado não foi recusada");
        if (e.Tela()->Logica().Venda().cupomAberto || Cupons().size() != cupons)
            e.Falha("a pré-venda do cliente bloqueado abriu um cupom");
    };
    // The blocked customer accepted with right 12, then 1004 sold on his coupon.
    const auto BloqueadoAceitoVende1004 = [](Estado& e) {
        ClienteAutorizado(e, "CLI1001");
        if (e.Tela()->Logica().Venda().cupom.lPonteiroCliente != 1) e.Falha("CLI1001 não aceito");
        e.Clica(e.Tela()->Controle(ctl::Produto));
        Vende1004(e);
    };
    // CLI1002 (blocked) accepted with right 12: his tables, condition and
    // form are the sale's and his credit fields show his limit.
    const auto AceitaCLI1002 = [](Estado& e) {
        ClienteAutorizado(e, "CLI1002");
        const CVendaEmCurso& venda = e.Tela()->Logica().Venda();
        if (venda.cupom.lPonteiroCliente != 2 || venda.condicaoPagamento != 2 || venda.formaPagamento != 2 ||
            venda.tabPrecoServico != 2 || venda.tabPrecoProduto != 2)
            e.Falha("CLI1002 não aceito com suas tabelas, condição e forma");
        if (Texto(e, ctl::LimiteCredito) == "0,00") e.Falha("o limite de CLI1002 não foi mostrado");
    };
    const Caso casos[] = {
        // Accepted for one coupon only: his pre-sale is refused at the
        // opening after that coupon, as before it.
        {"cliente bloqueado aceito",
         [&](Estado& e) {
             BloqueadoAceitoVende1004(e);
             PagaResumido(e, 'd');
             PreVendaDoBloqueadoRecusada(e);
         },
         true},
        // The same customer, the summary closing left with Esc once and
        // then paid: accepted for that coupon only.
        {"cliente bloqueado aceito, Esc no resumo",
         [&](Estado& e) {
             BloqueadoAceitoVende1004(e);
             EscNaJanela(e, Qt::Key_F6, "125");
             PreVendaDoBloqueadoRecusada(e);
         },
         true},
        // The same customer, his card refused by the TEF manager, then
        // paid in cash: accepted for that coupon only.
        {"cliente bloqueado aceito, cartão recusado e dinheiro",
         [&](Estado& e) {
             BloqueadoAceitoVende1004(e);
             CGerenciadorTEFTeste::Controle("recusa texto=SALDO INSUFICIENTE\n");
             const size_t antesDoCartao = e.caixasMostradas.size();
             FechaResumido(e, {{"", 'r'}});
             EsperaCartao(e);
             EsperaAdministradora(e);
             e.Ativa();
             Pressiona(e, Qt::Key_F6);
             if (CaixasCom(e, antesDoCartao, "SALDO INSUFICIENTE") == 0) e.Falha("o operador não viu a recusa do cartão");
             if (!e.Tela()->Logica().Venda().cupomAberto) e.Falha("o cartão recusado fechou o cupom");
             PagaResumido(e, 'd');
             PreVendaDoBloqueadoRecusada(e);
         },
         true},
        // A customer of his own tables (2 for products and services),
        // condition 2 and form 2, blocked and accepted with right 12, whose
        // credit fields show his limit: his coupon paid, none of it stays.
        {"cliente com tabelas, condição e forma próprias aceito",
         [&](Estado& e) {
             AceitaCLI1002(e);
             e.Clica(e.Tela()->Controle(ctl::Produto));
             Vende1004(e);
             PagaResumido(e, 'd');
         },
         false},
        // The same customer accepted, the sale given up with F7 before any
        // coupon: the screen's own end, with no reload of the till's data.
        {"cliente com tabelas, condição e forma próprias aceito, F7",
         [&](Estado& e) {
             AceitaCLI1002(e);
             Pressiona(e, Qt::Key_F7);
         },
         false},
        {"vendedor, cancelado no painel",
         [](Estado& e) {
             e.Ativa();
             QWidget* vendedor = e.Controle(e.Tela(), ctl::Vendedor);
             e.Digita(vendedor, "V2");
             e.Tecla(vendedor, Qt::Key_Tab);
             e.Clica(e.Tela()->Controle(ctl::Produto));
             Vende1004(e);
             if (e.Tela()->Logica().Venda().cupom.iPonteiroVendedor != 2) e.Falha("o vendedor V2 não está no cupom");
             CancelaNoPainel(e);
         },
         false},
        // 3% off each unit, the supervisor's.
        {"desconto",
         [](Estado& e) {
             AutorizaSupervisor(e);
             e.VendeItem("1004", "", "3");
             PagaResumido(e, 'd');
         },
         false},
        {"tabela de serviço",
         [](Estado& e) {
             e.Ativa();
             if (auto* radio = e.Controle<QRadioButton>(e.Tela(), ctl::RadioServico)) e.Clica(radio);
             QWidget* tabela = e.Controle(e.Tela(), ctl::TabPrecoServico);
             e.Digita(tabela, "2");
             e.Tecla(tabela, Qt::Key_Tab);
             if (auto* radio = e.Controle<QRadioButton>(e.Tela(), ctl::RadioProduto)) e.Clica(radio);
             e.Clica(e.Tela()->Controle(ctl::Produto));
             Vende1004(e);
             PagaResumido(e, 'd');
         },
         false},
        // The pre-sale taken, its opening refused for want of paper: given
        // back, nothing printed.
        {"pré-venda recusada sem papel",
         [](Estado& e) {
             const std::string numero = PreVendaParaCliente(e, 0);
             const size_t cupons = Cupons().size();
             ComImpressora("paper out", [&] { DigitaPreVenda(e, numero); });
             if (e.Tela()->Logica().Venda().cupomAberto || Cupons().size() != cupons)
                 e.Falha("a pré-venda abriu um cupom");
         },
         true},
        {"item pesado recusado sem papel",
         [](Estado& e) {
             ComImpressora("paper out", [&] { dia_roteiro::VendeItemPesado(e, "1001", "00750", {}, false); });
         },
         false},
        {"item pesado com a impressora calada",
         [](Estado& e) {
             e.caixas->AnswerPart("Impressora n", IDNO);
             ComImpressora("silent", [&] { dia_roteiro::VendeItemPesado(e, "1001", "00750", {}, false); });
         },
         false},
        // The supervisor does not come: the customer is refused, and his
        // tables, condition and form go with him.
        {"cliente recusado em 1004",
         [](Estado& e) {
             e.caixas->AnswerPart("bloqueada pelo sistema financeiro", IDOK);
             e.Espera("124", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
             e.Ativa();
             QWidget* cliente = e.Controle(e.Tela(), ctl::Cliente);
             e.Digita(cliente, "CLI1002");
             e.Tecla(cliente, Qt::Key_Tab);
             QApplication::processEvents();
         },
         false, ctl::Cliente},
    };
    const SCadastroDemo cadastro = CadastroDemoLido();
    ASSERT_EQ(cadastro.porDigitado.at("1004").preco, kPrecoTabela1);
    std::vector<size_t> seguintes;
    std::vector<int32_t> coos;
    WORD condicaoPadrao = 0, formaPadrao = 0;
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        // A printer that does not take the coupon is not asked again.
        e.caixas->AnswerPart("Impressora n", IDNO);
        e.Ativa();
        if (auto* radio = e.Controle<QRadioButton>(e.Tela(), ctl::RadioProduto)) e.Clica(radio);
        e.Clica(e.Tela()->Controle(ctl::Produto));
        const std::string tabelaInicial = Texto(e, ctl::TabPrecoProduto);
        const std::string servicoInicial = TabelaServico(e);
        e.Clica(e.Tela()->Controle(ctl::Produto));
        const std::string quantidadeInicial = Texto(e, ctl::Quantidade);
        const std::string subtotalInicial = Texto(e, ctl::SubTotal);
        const std::string limiteInicial = Texto(e, ctl::LimiteCredito);
        EXPECT_EQ(tabelaInicial, "1");
        // The condition and form the till's control record gives a sale.
        const REG_DPL_CONTROLE& controle = e.Tela()->Logica().AppInfo().GetControle();
        condicaoPadrao = controle.iCondicaoPgto;
        formaPadrao = controle.iFormaPgto;
        EXPECT_NE(condicaoPadrao, 2);
        EXPECT_NE(formaPadrao, 2);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            e.passo = c.nome;
            c.termina(e);
            e.Ativa();
            EXPECT_FALSE(e.Tela()->Logica().Venda().cupomAberto);
            EXPECT_EQ(Texto(e, ctl::TabPrecoProduto), tabelaInicial);
            EXPECT_EQ(Texto(e, ctl::Cliente), "");
            EXPECT_EQ(Texto(e, ctl::Vendedor), "");
            EXPECT_EQ(Texto(e, ctl::Produto), "");
            EXPECT_EQ(Texto(e, ctl::Quantidade), quantidadeInicial);
            EXPECT_EQ(Texto(e, ctl::SubTotal), subtotalInicial);
            EXPECT_EQ(Texto(e, ctl::LimiteCredito), limiteInicial);
            EXPECT_EQ(e.Tela()->Logica().Venda().condicaoPagamento, condicaoPadrao);
            EXPECT_EQ(e.Tela()->Logica().Venda().formaPagamento, formaPadrao);
            EXPECT_EQ(e.Tela()->GetTexto(ctl::Mensagem), kTextoCaixaLivre);
            EXPECT_EQ(QApplication::focusWidget(), e.Tela()->Controle(c.foco));
            EXPECT_EQ(e.Tela()->Logica().Venda().cupom.lPonteiroCliente, 0);
            EXPECT_EQ(e.Tela()->Logica().Venda().cupom.iPonteiroVendedor, 0);
            EXPECT_EQ(e.Tela()->Logica().Venda().cupom.lSeqPreVenda, 0);
            EXPECT_EQ(TabelaServico(e), servicoInicial);
            e.Clica(e.Tela()->Controle(ctl::Produto));
            // The next coupon, as the operator types it.
            if (c.pesadoPrimeiro) {
                dia_roteiro::VendeItemPesado(e, "1001", "00750");
                e.Ativa();
                Vende1004(e);
            } else {
                Vende1004(e);
                dia_roteiro::VendeItemPesado(e, "1001", "00750");
            }
            seguintes.push_back(Cupons().size());
            coos.push_back(e.Tela()->Logica().Venda().cupom.lNumeroCupom);
            PagaResumido(e, 'd');
            e.Ativa();
        }
        // This installation sends its coupons at the synchronisation: the
        // operator's, from the menu, every group left unchecked.
        e.Espera("109", [&](QDialog* d) { e.Clica(e.Controle(d, 1)); });
        if (!e.Menu(cmd::Sincronizar)) e.Falha("sincronização não executada");
        return true;
    })) << Falhas() << ::testing::PrintToString(m_dia.CaixasMostradas());
    const std::vector<std::string> cupons = Cupons();
    ASSERT_EQ(seguintes.size(), std::size(casos));
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(&erro)) << erro;
    for (size_t n = 0; n < seguintes.size(); ++n) {
        SCOPED_TRACE(casos[n].nome);
        std::vector<SItemDigitado> digitados = {{"1004"}, Pesado1001()};
        if (casos[n].pesadoPrimeiro) std::swap(digitados[0], digitados[1]);
        const auto esperado = ItensEsperados(cadastro, digitados, ImpressaoMarca("Bematech"), &erro);
        EXPECT_EQ(erro, "");
        ASSERT_LT(seguintes[n], cupons.size());
        EXPECT_EQ(Diferencas(esperado, ItensDoJornal(cupons[seguintes[n]])), "");
        // 1,40 and 2,98 by hand.
        const auto itens = ItensDoJornal(cupons[seguintes[n]]);
        ASSERT_EQ(itens.size(), 2u);
        EXPECT_EQ(itens[casos[n].pesadoPrimeiro ? 0 : 1].bruto, 140);
        EXPECT_EQ(itens[casos[n].pesadoPrimeiro ? 1 : 0].bruto, 298);
        // Stored with no customer, seller, pre-sale or order.
        bool achou = false;
        const REG_DPL_CX_CC local = CupomGuardado(coos[n], &achou);
        EXPECT_TRUE(achou) << coos[n];
        EXPECT_EQ(local.lPonteiroCliente, 0);
        EXPECT_EQ(local.iPonteiroVendedor, 0);
        EXPECT_EQ(local.iMAPreVenda, 0);
        EXPECT_EQ(local.lSeqPreVenda, 0);
        EXPECT_EQ(local.lChavePedido, 0);
        // The central copy, sent by the synchronisation: once, with no
        // customer, seller or pre-sale.
        const long long coo = coos[n];
        long long quantos = 0;
        base.Sessao() << "SELECT COUNT(*) FROM cupom WHERE empresa = 'DEMO' AND coo = :c", soci::use(coo),
            soci::into(quantos);
        ASSERT_EQ(quantos, 1) << coo;
        long long cliente = -1, vendedor = -1;
        std::string registro;
        base.Sessao() << "SELECT cliente, vendedor, registro FROM cupom WHERE empresa = 'DEMO' AND coo = :c",
            soci::use(coo), soci::into(cliente), soci::into(vendedor), soci::into(registro);
        EXPECT_EQ(cliente, 0);
        EXPECT_EQ(vendedor, 0);
        REG_DPL_CX_CC central{};
        ASSERT_TRUE(DeHex(registro, &central, sizeof central)) << coo;
        EXPECT_EQ(central.lPonteiroCliente, 0);
        EXPECT_EQ(central.iPonteiroVendedor, 0);
        EXPECT_EQ(central.iMAPreVenda, 0);
        EXPECT_EQ(central.lSeqPreVenda, 0);
        EXPECT_EQ(central.lChavePedido, 0);
    }
}

namespace {

class PesadoImpressoraCalada : public ZtRootTest, public ::testing::WithParamInterface<SMarcaDia> {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

}  // namespace

// On every brand: 0,750 kg of 1001 weighed while the printer does not answer,
// "Impressora não responde. Tentar novamente?" answered No. Nothing is
// printed and the screen is a sale's start; once the printer answers, the
// operator's next keys where the focus stands, 1004, Tab, F9, sell one 1004
// at 2,98 in a coupon of its own, and nothing of the weighed product.
TEST_P(PesadoImpressoraCalada, TheNextCodeTypedSellsThatCodeAlone) {
    SOpcoesDia opcoes;
    opcoes.marca = GetParam().nome;
    CDiaRoteiro dia(opcoes);
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    const SCadastroDemo cadastro = CadastroDemoLido();
    const auto cupons = [] {
        std::vector<std::string> c;
        for (const SDocumentoJornal& d : JornalImpressora(MarcaDia(GetParam().nome)->pastaEstado))
            if (d.tipo == "CF") c.push_back(d.texto);
        return c;
    };
    size_t antes = 0, depoisDaRecusa = 99;
    bool abertoAposRecusa = true;
    std::string produto, mensagem;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        e.Ativa();
        antes = cupons().size();
        e.caixas->AnswerPart("Impressora n", IDNO);
        ComImpressora("silent", [&] { dia_roteiro::VendeItemPesado(e, "1001", "00750", {}, false); });
        e.Ativa();
        depoisDaRecusa = cupons().size();
        abertoAposRecusa = e.Tela()->Logica().Venda().cupomAberto;
        produto = Texto(e, ctl::Produto);
        mensagem = e.Tela()->GetTexto(ctl::Mensagem);
        // Typed key by key where the focus stands.
        e.DigitaNoFoco("1004");
        e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
        e.Tecla(QApplication::focusWidget(), Qt::Key_F9);
        QApplication::processEvents();
        PagaResumido(e, 'd');
        return true;
    });
    EXPECT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << ::testing::PrintToString(dia.CaixasMostradas());
    EXPECT_EQ(depoisDaRecusa, antes);
    EXPECT_FALSE(abertoAposRecusa);
    EXPECT_EQ(produto, "");
    EXPECT_EQ(mensagem, kTextoCaixaLivre);
    const std::vector<std::string> impressos = cupons();
    ASSERT_EQ(impressos.size(), antes + 1);
    std::string erro;
    const auto esperado = ItensEsperados(cadastro, {{"1004"}}, ImpressaoMarca(GetParam().nome), &erro);
    EXPECT_EQ(erro, "");
    EXPECT_EQ(Diferencas(esperado, ItensDoJornal(impressos.back())), "");
    ASSERT_EQ(ItensDoJornal(impressos.back()).size(), 1u);
    EXPECT_EQ(ItensDoJornal(impressos.back())[0].bruto, 298);
}

INSTANTIATE_TEST_SUITE_P(Marcas, PesadoImpressoraCalada, ::testing::ValuesIn(MarcasDia()),
                         [](const ::testing::TestParamInfo<SMarcaDia>& i) { return std::string(i.param.nome); });

namespace {

// The maker's functions of each brand that a pre-sale's coupon goes
// through, for the simulated printer's control file: the opening, the COO's
// read, the item's sale and the coupon's cancellation, and the answer each
// gives when refused.
struct SFuncoesCupom {
    const char* abre;
    const char* coo;
    const char* item;
    const char* cancela;
    const char* recusa;
};

SFuncoesCupom FuncoesCupom(const std::string& marca) {
    if (marca == "Bematech")
        return {"Bematech_FI_AbreCupomMFD", "Bematech_FI_NumeroCupom", "Bematech_FI_VendeItemDepartamento",
                "Bematech_FI_CancelaCupom", "0"};
    if (marca == "Elgin") return {"Elgin_AbreCupomMFD", "Elgin_NumeroCupom", "Elgin_VendeItem", "Elgin_CancelaCupom", "0"};
    if (marca == "Sweda") return {"ECF_AbreCupomMFD", "ECF_NumeroCupom", "ECF_VendeItem", "ECF_CancelaCupom", "0"};
    if (marca == "Daruma")
        return {"iCFAbrir_ECF_Daruma", "rRetornarInformacao_ECF_Daruma", "iCFVender_ECF_Daruma", "iCFCancelar_ECF_Daruma",
                "0"};
    return {"EPSON_Fiscal_Abrir_Cupom", "EPSON_Obter_Contadores", "EPSON_Fiscal_Vender_Item",
            "EPSON_Fiscal_Cancelar_Cupom", "-2"};
}

class PreVendaRecusada : public ZtRootTest, public ::testing::WithParamInterface<SMarcaDia> {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

// The central copy of the pre-sale typed as `numero`.
tagREG_JQ_APLPS PreVendaCentral(const std::string& numero) {
    tagREG_JQ_APLPS p{};
    MA ma = 0;
    uint32_t posicao = 0;
    DesmontaChaveMA(TextoParaChaveMA(numero.c_str()), ma, posicao);
    CBaseCentral base;
    if (base.Abre()) LePreVendaCentral(base, kEmpresaDemo, posicao, ma, &p);
    return p;
}

}  // namespace

// On every brand, the printer refuses a pre-sale's coupon at each step: its
// opening, its COO after the opening (the operator does not try again), its
// first item, and with the last two the coupon's cancellation too (the
// coupon stays open on the printer). Each time the sale ends: the screen
// holds nothing of the pre-sale (its key, seller 1, condition 2, customer
// CLI1003), and a coupon left open is said on the message line and the tape.
// Once the printer answers, 1004 typed and F9 sell in a coupon of their own
// (the one left open cancelled first, never sold into), printed, stored and
// sent with no pre-sale, seller or customer; the
// pre-sale, typed again, sells in its own coupon with its own items (three
// of 1009 and one of 1011) and is issued by that coupon.
TEST_P(PreVendaRecusada, TheSaleEndsTheNextCouponIsCleanAndThePreSaleSellsAfterwards) {
    const SMarcaDia& marca = GetParam();
    const SFuncoesCupom f = FuncoesCupom(marca.nome);
    const auto recusa = [&f](const char* funcao) { return std::string("fail ") + funcao + " " + f.recusa + " always"; };
    struct Caso {
        const char* nome;
        std::vector<std::string> antes;      // control lines before the pre-sale is typed
        std::vector<std::string> aposAbrir;  // control lines once the coupon is open (its COO log written)
        bool deixado;                        // the coupon stays open on the printer
    };
    const Caso casos[] = {
        {"abertura recusada", {recusa(f.abre)}, {}, false},
        {"COO recusado, cupom cancelado", {}, {recusa(f.coo)}, false},
        {"COO e cancelamento recusados", {}, {recusa(f.coo), recusa(f.cancela)}, true},
        {"item recusado, cupom cancelado", {recusa(f.item)}, {}, false},
        {"item e cancelamento recusados", {recusa(f.item), recusa(f.cancela)}, {}, true},
    };
    SOpcoesDia opcoes;
    opcoes.marca = marca.nome;
    CDiaRoteiro dia(opcoes);
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    const SCadastroDemo cadastro = CadastroDemoLido();
    const auto cupons = [&marca] {
        std::vector<std::string> c;
        for (const SDocumentoJornal& d : JornalImpressora(marca.pastaEstado))
            if (d.tipo == "CF") c.push_back(d.texto);
        return c;
    };
    struct Resultado {
        std::string numero;
        size_t seguinte = 0, daPreVenda = 0;   // the journal's index of each coupon
        int32_t cooSeguinte = 0, cooPreVenda = 0;
    };
    std::vector<Resultado> resultados;
    WORD condicaoPadrao = 0;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        // A printer that does not give the COO is not asked again.
        e.caixas->AnswerPart("Impressora n", IDNO);
        condicaoPadrao = e.Tela()->Logica().AppInfo().GetControle().iCondicaoPgto;
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            e.passo = c.nome;
            Resultado r;
            r.numero = PreVendaParaCliente(e, 3);
            for (const std::string& l : c.antes) ControleImpressora(l, true);
            const auto anterior = DefineObservadorPontoMorte([&c](const char* ponto) {
                if (std::string(ponto) == morte::VendaAposLogCOO)
                    for (const std::string& l : c.aposAbrir) ControleImpressora(l, true);
            });
            DigitaPreVenda(e, r.numero);
            DefineObservadorPontoMorte(anterior);
            for (const std::string& l : c.antes) ControleImpressora(l, false);
            for (const std::string& l : c.aposAbrir) ControleImpressora(l, false);
            e.Ativa();
            // The sale ended: nothing of the pre-sale is left to the next coupon.
            const CVendaEmCurso& venda = e.Tela()->Logica().Venda();
            EXPECT_FALSE(venda.cupomAberto);
            EXPECT_EQ(venda.preVenda, 0);
            EXPECT_EQ(venda.cupom.lSeqPreVenda, 0);
            EXPECT_EQ(venda.cupom.iMAPreVenda, 0);
            EXPECT_EQ(venda.cupom.iPonteiroVendedor, 0);
            EXPECT_EQ(venda.cupom.lPonteiroCliente, 0);
            EXPECT_EQ(venda.cupom.iPonteiroCondicoesPgto, 0);
            EXPECT_EQ(venda.condicaoPagamento, condicaoPadrao);
            EXPECT_EQ(Texto(e, ctl::Cliente), "");
            EXPECT_EQ(QApplication::focusWidget(), e.Tela()->Controle(ctl::Produto));
            const std::string mensagem = e.Tela()->GetTexto(ctl::Mensagem);
            if (c.deixado) {
                EXPECT_NE(mensagem.find("será cancelado antes da próxima venda"), std::string::npos)
                    << Cp1252ToUtf8(mensagem);
                auto* fita = e.Controle<QTreeWidget>(e.Tela(), ctl::Fita);
                const int linhas = fita ? fita->topLevelItemCount() : 0;
                EXPECT_TRUE(linhas > 0 && Estado::U(fita->topLevelItem(linhas - 1)->text(0)) == Cp1252ToUtf8(mensagem));
            } else {
                EXPECT_EQ(mensagem, kTextoCaixaLivre);
            }
            // Given back: open again in the central database.
            const tagREG_JQ_APLPS central = PreVendaCentral(r.numero);
            EXPECT_EQ(central.cECFNF, 0);
            EXPECT_EQ(central.cStatus, 0);
            // The next coupon, as the operator types it.
            Vende1004(e);
            r.cooSeguinte = e.Tela()->Logica().Venda().cupom.lNumeroCupom;
            EXPECT_TRUE(e.Tela()->Logica().Venda().cupomAberto);
            EXPECT_EQ(e.Tela()->Logica().Venda().itens.size(), 1u);
            PagaResumido(e, 'd');
            r.seguinte = cupons().size() - 1;
            // The pre-sale typed again, closed from its control panel.
            dia_roteiro::EsperaFechaEmParcelas(e, "C2");
            e.caixas->AnswerPart("Deseja emitir o cupom fiscal", IDYES);
            DigitaPreVenda(e, r.numero);
            r.daPreVenda = cupons().size() - 1;
            r.cooPreVenda = PreVendaCentral(r.numero).lNumeroCupom;
            resultados.push_back(r);
            e.Ativa();
        }
        e.Espera("109", [&](QDialog* d) { e.Clica(e.Controle(d, 1)); });
        if (!e.Menu(cmd::Sincronizar)) e.Falha("sincronização não executada");
        return true;
    });
    EXPECT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << ::testing::PrintToString(dia.CaixasMostradas());
    ASSERT_EQ(resultados.size(), std::size(casos));
    const std::vector<std::string> impressos = cupons();
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(&erro)) << erro;
    for (size_t n = 0; n < resultados.size(); ++n) {
        SCOPED_TRACE(casos[n].nome);
        const Resultado& r = resultados[n];
        // The next coupon: 1004 alone at 2,98, no pre-sale on it.
        ASSERT_LT(r.seguinte, impressos.size());
        const auto itens = ItensDoJornal(impressos[r.seguinte]);
        EXPECT_EQ(Diferencas(ItensEsperados(cadastro, {{"1004"}}, ImpressaoMarca(marca.nome), &erro), itens), "");
        ASSERT_EQ(itens.size(), 1u);
        EXPECT_EQ(itens[0].bruto, 298);
        EXPECT_EQ(impressos[r.seguinte].find("PV:"), std::string::npos);
        bool achou = false;
        const REG_DPL_CX_CC local = CupomGuardado(r.cooSeguinte, &achou);
        EXPECT_TRUE(achou) << r.cooSeguinte;
        EXPECT_EQ(local.cStatus, 0);
        EXPECT_EQ(local.iMAPreVenda, 0);
        EXPECT_EQ(local.lSeqPreVenda, 0);
        EXPECT_EQ(local.lChavePedido, 0);
        EXPECT_EQ(local.iPonteiroVendedor, 0);
        EXPECT_EQ(local.lPonteiroCliente, 0);
        const long long coo = r.cooSeguinte;
        std::string registro;
        long long quantos = 0;
        base.Sessao() << "SELECT COUNT(*) FROM cupom WHERE empresa = 'DEMO' AND coo = :c", soci::use(coo),
            soci::into(quantos);
        ASSERT_EQ(quantos, 1) << coo;
        base.Sessao() << "SELECT registro FROM cupom WHERE empresa = 'DEMO' AND coo = :c", soci::use(coo),
            soci::into(registro);
        REG_DPL_CX_CC central{};
        ASSERT_TRUE(DeHex(registro, &central, sizeof central)) << coo;
        EXPECT_EQ(central.iMAPreVenda, 0);
        EXPECT_EQ(central.lSeqPreVenda, 0);
        EXPECT_EQ(central.iPonteiroVendedor, 0);
        EXPECT_EQ(central.lPonteiroCliente, 0);
        // The pre-sale sold afterwards with its own items, issued by that coupon.
        ASSERT_LT(r.daPreVenda, impressos.size());
        EXPECT_GT(r.daPreVenda, r.seguinte);
        SItemDigitado tres{"1009"};
        tres.quantidade = 3000;
        EXPECT_EQ(Diferencas(ItensEsperados(cadastro, {tres, {"1011"}}, ImpressaoMarca(marca.nome), &erro),
                             ItensDoJornal(impressos[r.daPreVenda])),
                  "");
        const tagREG_JQ_APLPS preVenda = PreVendaCentral(r.numero);
        EXPECT_EQ(preVenda.cECFNF, 1);
        EXPECT_EQ(preVenda.cStatus, 0);
        EXPECT_NE(r.cooPreVenda, 0);
        EXPECT_NE(r.cooPreVenda, r.cooSeguinte);
        const REG_DPL_CX_CC daPreVenda = CupomGuardado(r.cooPreVenda, &achou);
        EXPECT_TRUE(achou) << r.cooPreVenda;
        MA ma = 0;
        uint32_t posicao = 0;
        DesmontaChaveMA(TextoParaChaveMA(r.numero.c_str()), ma, posicao);
        EXPECT_EQ(daPreVenda.iMAPreVenda, ma);
        EXPECT_EQ(daPreVenda.lSeqPreVenda, static_cast<int32_t>(posicao));
        EXPECT_EQ(daPreVenda.cStatus, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Marcas, PreVendaRecusada, ::testing::ValuesIn(MarcasDia()),
                         [](const ::testing::TestParamInfo<SMarcaDia>& i) { return std::string(i.param.nome); });
