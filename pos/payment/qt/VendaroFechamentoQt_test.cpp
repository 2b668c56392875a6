// The closing windows offscreen: the summary closing typed with keys, the
// control panel's pages and keys, and a picture of each window.
#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/win/CodePage.h"
#include "pos/payment/TabCancelamentos.h"
#include "pos/payment/qt/VendaroFechamento.h"
#include "pos/payment/testing/TesteResumido.h"

using namespace resumido_teste;

class FechamentoQt : public TesteResumido {
protected:
    template <class T>
    static T* Widget(QWidget& d, int numero) {
        return d.findChild<T*>(QString::number(numero));
    }
    static std::string TextoDe(QWidget& d, int numero) {
        return Utf8ToCp1252(Widget<QLineEdit>(d, numero)->text().toStdString());
    }
    // The window as a picture in the test's folder, and in ZT_TELAS when set
    // (how docs/screens is refreshed).
    void Foto(QWidget& janela, const std::string& nome) {
        janela.show();
        QApplication::processEvents();
        const QPixmap foto = janela.grab();
        EXPECT_FALSE(foto.isNull());
        EXPECT_TRUE(foto.save(QString::fromStdString(m_raiz.path() + nome + ".png")));
        if (const char* pasta = std::getenv("ZT_TELAS"))
            foto.save(QString::fromStdString(std::string(pasta) + "/" + nome + ".png"));
        EXPECT_TRUE(std::filesystem::exists(m_raiz.path() + nome + ".png"));
    }
    // The instalments page shown with F9, Alt+C (the cursor first moved to
    // the condition's end when asked), "C2" typed and the field left.
    void EscolheC2ComAltC(bool cursorNoFim) {
        AbreVenda({100000});
        // Condition 20, one instalment at sight; condition 21, code "C2",
        // half at 30 days and half at 60.
        std::vector<REG_DPL_CONDPGTO> condicoes(2);
        condicoes[0].iPonteiroCondPgto = 20;
        condicoes[0].iPonteiroItens = 1;
        condicoes[0].cQtdItens = 1;
        std::strcpy(condicoes[0].cTexto20, "A VISTA");
        condicoes[1].iPonteiroCondPgto = 21;
        condicoes[1].iPonteiroItens = 2;
        condicoes[1].cQtdItens = 2;
        std::strcpy(condicoes[1].cTexto8, "C2");
        std::strcpy(condicoes[1].cTexto20, "30/60");
        Escreve(ARQ_DPL_CONDPGTO, condicoes);
        Escreve(ARQ_DPL_CONDPGTO_ITENS, std::vector<REG_DPL_CONDPGTO_ITENS>{{10000, 0, {}}, {5000, 30, {}},
                                                                            {5000, 60, {}}});
        m_telaPerfil.GetVenda().cupom.iPonteiroCondicoesPgto = 0;
        m_telaPerfil.GetVenda().condicaoPagamento = 20;
        m_telaPerfil.GetVenda().formaPagamento = kCarne;
        CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
        painel.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&painel));
        QTabWidget* abas = Widget<QTabWidget>(painel, kCtrlTabPainel);
        ASSERT_NE(abas, nullptr);
        QTest::keyClick(&painel, Qt::Key_F7);
        ASSERT_NE(abas->currentIndex(), kPagParcelas);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &painel, Qt::Key_F9);
        QApplication::processEvents();
        ASSERT_EQ(abas->currentIndex(), kPagParcelas);
        QWidget& pagina = *abas->widget(kPagParcelas);
        auto* condicao = Widget<QLineEdit>(pagina, kParCondicao);
        ASSERT_NE(condicao, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), condicao);
        const QString antes = condicao->text();
        ASSERT_FALSE(antes.isEmpty());
        EXPECT_EQ(condicao->selectedText(), antes);
        auto* lista = Widget<QTreeWidget>(pagina, kParLista);
        ASSERT_NE(lista, nullptr);
        ASSERT_EQ(lista->topLevelItemCount(), 1);
        if (cursorNoFim) {
            QTest::keyClick(condicao, Qt::Key_End);
            ASSERT_FALSE(condicao->hasSelectedText());
        }
        QTest::keyClick(condicao, Qt::Key_C, Qt::AltModifier);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), condicao);
        QTest::keyClicks(condicao, "C2");
        EXPECT_EQ(condicao->text(), QStringLiteral("C2"));
        QTest::keyClick(condicao, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(Utf8ToCp1252(Widget<QLabel>(pagina, kParNomeCondicao)->text().toStdString()), "30/60");
        ASSERT_EQ(lista->topLevelItemCount(), 2);
        EXPECT_EQ(Utf8ToCp1252(lista->topLevelItem(0)->text(2).toStdString()), "5,00");
        EXPECT_EQ(Utf8ToCp1252(lista->topLevelItem(1)->text(2).toStdString()), "5,00");
    }
    // The local file's only condition, code 20, with its items (share, days).
    void EscreveCondicao(const char* nome, const std::vector<REG_DPL_CONDPGTO_ITENS>& itens) {
        std::vector<REG_DPL_CONDPGTO> condicoes(1);
        condicoes[0].iPonteiroCondPgto = 20;
        condicoes[0].iPonteiroItens = 1;
        condicoes[0].cQtdItens = static_cast<uint8_t>(itens.size());
        std::strcpy(condicoes[0].cTexto20, nome);
        Escreve(ARQ_DPL_CONDPGTO, condicoes);
        Escreve(ARQ_DPL_CONDPGTO_ITENS, itens);
    }
};

TEST_F(FechamentoQt, ResumidoDigitadoComTeclas) {
    AbreVenda({125000});
    CVendaroFinalizaResumido dialogo(m_telaPerfil, m_controle);
    dialogo.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    auto* valor = Widget<QLineEdit>(dialogo, kResValor);
    ASSERT_NE(valor, nullptr);
    EXPECT_EQ(TextoDe(dialogo, kResTotalPagar), "12,50");
    // The window opens with the focus in the value field, "0,00" in it: the
    // operator types the amount over it.
    ASSERT_EQ(QApplication::focusWidget(), valor);
    EXPECT_EQ(TextoDe(dialogo, kResValor), "0,00");
    QTest::keyClicks(valor, "1250");
    EXPECT_EQ(TextoDe(dialogo, kResValor), "12,50");
    QTest::keyClicks(valor, "d");
    EXPECT_EQ(TextoDe(dialogo, kResValor), "0,00");
    EXPECT_EQ(TextoDe(dialogo, kResDinheiro), "12,50");
    EXPECT_EQ(TextoDe(dialogo, kResFalta), "0,00");
    QTest::keyClick(&dialogo, Qt::Key_F9);
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(m_telaPerfil.GetVenda().parcelas.size(), 1u);
}

// An amount of ten characters once formatted (100.000,10) still takes its
// kind letter, so such a sale can be paid in one kind.
TEST_F(FechamentoQt, ValorDeDezCaracteresRecebeALetraDoTipo) {
    AbreVenda(std::vector<int64_t>(101, 9901000));   // 101 x 990,10 = 100.000,10
    CVendaroFinalizaResumido dialogo(m_telaPerfil, m_controle);
    dialogo.show();
    QApplication::processEvents();
    auto* valor = Widget<QLineEdit>(dialogo, kResValor);
    ASSERT_NE(valor, nullptr);
    EXPECT_EQ(TextoDe(dialogo, kResTotalPagar), "100.000,10");
    valor->setFocus();
    QTest::keyClicks(valor, "10000010");
    EXPECT_EQ(TextoDe(dialogo, kResValor), "100.000,10");
    QTest::keyClicks(valor, "d");
    EXPECT_EQ(TextoDe(dialogo, kResValor), "0,00");
    EXPECT_EQ(TextoDe(dialogo, kResDinheiro), "100.000,10");
    EXPECT_EQ(TextoDe(dialogo, kResFalta), "0,00");
}

// Amounts typed key by key in the summary closing's value field, each
// followed by its kind letter: an amount of a million or more is read as
// typed (1.234.567,89, not 0,00), up to 9.999.999,99, the largest amount
// every printer brand takes in one payment; a tenth digit is refused at the
// field with the invalid-value box and leaves nothing to pay.
TEST_F(FechamentoQt, ValorDoResumidoAteOMaiorQueAsImpressorasAceitam) {
    const struct {
        const char* digitado;
        const char* dinheiro;   // the cash amount after it ("0,00": nothing taken)
        bool recusado;          // the invalid-value box shown
    } casos[] = {
        {"1250d", "12,50", false},
        {"123456789d", "1.234.567,89", false},
        {"999999999d", "9.999.999,99", false},
        {"1000000000d", "0,00", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        AbreVenda({125000});
        m_caixas->Clear();
        CVendaroFinalizaResumido dialogo(m_telaPerfil, m_controle);
        dialogo.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
        auto* valor = Widget<QLineEdit>(dialogo, kResValor);
        ASSERT_NE(valor, nullptr);
        // The window opens with the focus in the value field, "0,00" in it:
        // the operator types the amount and its letter over it.
        ASSERT_EQ(QApplication::focusWidget(), valor);
        EXPECT_EQ(TextoDe(dialogo, kResValor), "0,00");
        QTest::keyClicks(valor, c.digitado);
        EXPECT_EQ(TextoDe(dialogo, kResDinheiro), c.dinheiro);
        EXPECT_EQ(TextoDe(dialogo, kResValor), "0,00");
        const auto caixas = m_caixas->shown();
        const bool recusado = std::any_of(caixas.begin(), caixas.end(), [](const auto& cx) {
            return cx.text.rfind("Valor inválido: \"10.000.000,00\"", 0) == 0;
        });
        EXPECT_EQ(recusado, c.recusado) << m_caixas->Texts();
        dialogo.reject();
        ASSERT_TRUE(CancelaCupom());
    }
}

// The cash received typed key by key in the instalments page and left with
// Tab: a text that is no amount of at most two decimals, a negative one and
// one above what every printer takes are refused at the field with the
// invalid-value box (never "less than the instalment", never taken), and the
// field goes back to the instalment's value; an amount below the instalment
// keeps its own message; an amount up to the largest one is taken with its change.
TEST_F(FechamentoQt, RecebidoDigitadoRecusadoNoCampoQuandoNaoEValor) {
    const struct {
        const char* digitado;
        const char* caixa;     // the start of the box shown ("" none)
        const char* recebido;  // the field after Tab
        const char* troco;
    } casos[] = {
        {"0,005", "Valor inválido: \"0,005\"", "12,50", "0,00"},
        {"-1", "Valor inválido: \"-1\"", "12,50", "0,00"},
        {"99999999999999", "Valor inválido: \"99999999999999\"", "12,50", "0,00"},
        {"10.000.000,00", "Valor inválido: \"10.000.000,00\"", "12,50", "0,00"},
        {"10", "Valor recebido inferior", "12,50", "0,00"},
        {"20", "", "20", "7,50"},
        {"9.999.999,99", "", "9.999.999,99", "9.999.987,49"},
    };
    EscreveCondicao("A VISTA", {{10000, 0, {}}});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        AbreVenda({125000});
        auto& venda = m_telaPerfil.GetVenda();
        venda.cupom.iPonteiroCondicoesPgto = 0;
        venda.condicaoPagamento = 20;
        venda.formaPagamento = kDinheiro;
        m_caixas->Clear();
        CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
        painel.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&painel));
        QWidget& pagina = *painel.Parcelas();
        auto* recebido = Widget<QLineEdit>(pagina, kParRecebido);
        ASSERT_NE(recebido, nullptr);
        ASSERT_TRUE(recebido->isEnabled()) << "a cash instalment";
        EXPECT_EQ(TextoDe(pagina, kParRecebido), "12,50");
        // The operator shows the instalments page (F9), clicks the received
        // field and erases the instalment's value it keeps, key by key.
        QTest::keyClick(&painel, Qt::Key_F9);
        ASSERT_TRUE(pagina.isVisible());
        QTest::mouseClick(recebido, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), recebido);
        QTest::keyClick(recebido, Qt::Key_End);
        for (qsizetype n = recebido->text().size(); n > 0; --n) QTest::keyClick(recebido, Qt::Key_Backspace);
        ASSERT_EQ(recebido->text(), QString());
        QTest::keyClicks(recebido, c.digitado);
        QTest::keyClick(recebido, Qt::Key_Tab);
        QApplication::processEvents();
        if (*c.caixa) {
            ASSERT_EQ(m_caixas->count(), 1u) << m_caixas->Texts();
            EXPECT_EQ(m_caixas->last().text.rfind(c.caixa, 0), 0u) << m_caixas->last().text;
        } else {
            EXPECT_EQ(m_caixas->count(), 0u) << m_caixas->Texts();
        }
        EXPECT_EQ(TextoDe(pagina, kParRecebido), c.recebido);
        EXPECT_EQ(TextoDe(pagina, kParTroco), c.troco);
        painel.hide();
        ASSERT_TRUE(CancelaCupom());
    }
}

TEST_F(FechamentoQt, CartaoEscolhidoNaLista) {
    CVendaroFinalizaResumidoCartoes cartoes(m_telaPerfil, m_controle);
    auto* lista = Widget<QListWidget>(cartoes, kCarListaCartoes);
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->count(), 1);
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("CARTAO"));
    cartoes.show();
    QApplication::processEvents();
    lista->setCurrentRow(0);
    QTest::keyClick(&cartoes, Qt::Key_F8);
    EXPECT_EQ(cartoes.result(), QDialog::Accepted);
    EXPECT_EQ(cartoes.GetFormaSelecionada(), kCartao);
}

// Esc pressed where the focus stands in each closing window leaves it
// cancelled and prints nothing: the summary closing (125) with an amount
// typed, the card list (171), and the control panel on each of its pages
// (the panel ends by Esc, cancelled, whatever page is in front).
TEST_F(FechamentoQt, EscFechaCadaJanelaEPaginaSemImprimir) {
    AbreVenda({100000});
    m_telaPerfil.GetVenda().condicaoPagamento = 1;
    const std::string fita = Fita();
    const auto esc = [](QDialog& janela) {
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        QApplication::processEvents();
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : &janela, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(janela.isVisible());
        EXPECT_EQ(janela.result(), QDialog::Rejected);
    };
    {
        SCOPED_TRACE("125");
        CVendaroFinalizaResumido resumido(m_telaPerfil, m_controle);
        if (auto* valor = Widget<QLineEdit>(resumido, kResValor)) {
            resumido.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&resumido));
            QTest::keyClicks(valor, "500");
        }
        esc(resumido);
        EXPECT_TRUE(m_telaPerfil.GetVenda().parcelas.empty());
    }
    {
        SCOPED_TRACE("171");
        CVendaroFinalizaResumidoCartoes cartoes(m_telaPerfil, m_controle);
        esc(cartoes);
    }
    const std::pair<int, int> paginas[] = {{kPagPrincipal, kPriNome},
                                           {kPagCancelamentos, kCanNumero},
                                           {kPagParcelas, kParRecebido},
                                           {kPagCheques, kChqValor}};
    for (const auto& [pagina, campo] : paginas) {
        SCOPED_TRACE(pagina);
        CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
        painel.SelecionaPagina(pagina);
        painel.FocaControlePagina(pagina, campo);
        esc(painel);
    }
    EXPECT_EQ(Fita(), fita);
}

// Every button letter of the control panel's pages pressed three times in
// a row (Alt and the letter, where the page puts the focus) clicks the same
// button on every press, and no other button of the page: no two buttons of
// a page share a letter.
TEST_F(FechamentoQt, LetraDeCadaBotaoDasPaginasClicaSempreOMesmo) {
    AbreVenda({100000});
    m_telaPerfil.GetVenda().condicaoPagamento = 1;
    struct Caso {
        int pagina;
        Qt::Key tecla;
        int botao;
    };
    const Caso casos[] = {{kPagPrincipal, Qt::Key_A, kPriAtualizar}, {kPagCancelamentos, Qt::Key_I, kCanItem},
                          {kPagCancelamentos, Qt::Key_C, kCanCupom},  {kPagParcelas, Qt::Key_L, kParAlterar},
                          {kPagCheques, Qt::Key_I, kChqImprimir},     {kPagCheques, Qt::Key_A, kChqAdicionar},
                          {kPagCheques, Qt::Key_L, kChqAlterar},      {kPagCheques, Qt::Key_R, kChqRemover}};
    CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
    painel.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&painel));
    QTabWidget* abas = Widget<QTabWidget>(painel, kCtrlTabPainel);
    ASSERT_NE(abas, nullptr);
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.pagina) + " " + QKeySequence(c.tecla).toString().toStdString());
        painel.HabilitaPagina(c.pagina, true);
        painel.SelecionaPagina(c.pagina);
        QWidget* pagina = abas->widget(c.pagina);
        ASSERT_NE(pagina, nullptr);
        pagina->setEnabled(true);
        auto* alvo = pagina->findChild<QAbstractButton*>(QString::number(c.botao));
        ASSERT_NE(alvo, nullptr);
        std::map<QAbstractButton*, int> cliques;
        std::vector<QMetaObject::Connection> ligacoes;
        for (QAbstractButton* b : pagina->findChildren<QAbstractButton*>())
            ligacoes.push_back(QObject::connect(b, &QAbstractButton::clicked, [&cliques, b] { ++cliques[b]; }));
        for (int vez = 1; vez <= 3; ++vez) {
            SCOPED_TRACE("vez " + std::to_string(vez));
            if (!painel.isVisible()) painel.show();
            painel.activateWindow();
            (void)QTest::qWaitForWindowActive(&painel);
            QWidget* foco = QApplication::focusWidget();
            QTest::keyClick(foco && painel.isAncestorOf(foco) ? foco : static_cast<QWidget*>(&painel), c.tecla,
                            Qt::AltModifier);
            (void)QTest::qWaitFor([&] { return cliques[alvo] >= vez; }, 1000);
            EXPECT_EQ(cliques[alvo], vez);
            int outros = 0;
            for (const auto& [b, n] : cliques)
                if (b != alvo) outros += n;
            EXPECT_EQ(outros, 0);
        }
        for (const auto& l : ligacoes) QObject::disconnect(l);
    }
}

// Every field label of the instalments page keeps its letter: Alt and the
// letter, pressed three times where the focus stands, put the focus in the
// label's field each time and click no button ("V&alor:" and "A&lterar"
// share no letter).
TEST_F(FechamentoQt, LetraDeCadaRotuloDasParcelasLevaAoSeuCampo) {
    AbreVenda({100000});
    m_telaPerfil.GetVenda().condicaoPagamento = 1;
    const std::pair<Qt::Key, int> casos[] = {{Qt::Key_D, kParDescontoEspecial}, {Qt::Key_C, kParCondicao},
                                             {Qt::Key_V, kParVencimento},       {Qt::Key_A, kParValor},
                                             {Qt::Key_F, kParForma},            {Qt::Key_R, kParRecebido}};
    CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
    painel.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&painel));
    QTabWidget* abas = Widget<QTabWidget>(painel, kCtrlTabPainel);
    ASSERT_NE(abas, nullptr);
    painel.SelecionaPagina(kPagParcelas);
    QWidget* pagina = abas->widget(kPagParcelas);
    ASSERT_NE(pagina, nullptr);
    int cliques = 0;
    for (QAbstractButton* b : pagina->findChildren<QAbstractButton*>())
        QObject::connect(b, &QAbstractButton::clicked, [&cliques] { ++cliques; });
    for (const auto& [tecla, campo] : casos) {
        SCOPED_TRACE(QKeySequence(tecla).toString().toStdString());
        QWidget* alvo = Widget<QWidget>(*pagina, campo);
        ASSERT_NE(alvo, nullptr);
        // The special discount and the received amount are enabled by the sale.
        alvo->setEnabled(true);
        for (int vez = 1; vez <= 3; ++vez) {
            SCOPED_TRACE("vez " + std::to_string(vez));
            QWidget* foco = QApplication::focusWidget();
            QTest::keyClick(foco && painel.isAncestorOf(foco) ? foco : static_cast<QWidget*>(&painel), tecla,
                            Qt::AltModifier);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), alvo);
        }
    }
    EXPECT_EQ(cliques, 0);
}

// The instalments page reached with F9 (the key its tab shows) puts the
// focus in the condition field with its text selected, as Alt and its letter
// would: Alt+C there, then what the operator types, replaces the condition
// shown instead of joining it. Alt+C selects it too when the focus is in the
// field already with nothing selected (the cursor moved to its end). The
// code typed ("C2", the second condition's) is the condition chosen when the
// field is left: its name shown and its two instalments listed.
TEST_F(FechamentoQt, F9NasParcelasSelecionaACondicaoQueODigitadoSubstitui) { EscolheC2ComAltC(false); }

TEST_F(FechamentoQt, AltCComOFocoJaNaCondicaoSelecionaOQueODigitadoSubstitui) { EscolheC2ComAltC(true); }

// The instalment's value (10,00, the coupon's) left with a text that is no
// amount ("abc") is refused there with the invalid-value box, and the field
// shows the instalment's value again; the focus stays in it.
TEST_F(FechamentoQt, ValorDaParcelaQueNaoEDinheiroERecusadoAoSair) {
    AbreVenda({100000});
    EscreveCondicao("A VISTA", {{10000, 0, {}}});
    m_telaPerfil.GetVenda().cupom.iPonteiroCondicoesPgto = 0;
    m_telaPerfil.GetVenda().condicaoPagamento = 20;
    m_telaPerfil.GetVenda().formaPagamento = kCarne;
    CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
    painel.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&painel));
    QWidget& pagina = *painel.Parcelas();
    auto* valor = Widget<QLineEdit>(pagina, kParValor);
    ASSERT_NE(valor, nullptr);
    QTest::keyClick(&painel, Qt::Key_F9);
    // The operator picks the instalment in the list.
    auto* lista = Widget<QTreeWidget>(pagina, kParLista);
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->topLevelItemCount(), 1);
    lista->setCurrentItem(nullptr);
    lista->setCurrentItem(lista->topLevelItem(0));
    ASSERT_EQ(TextoDe(pagina, kParValor), "10,00");
    QTest::mouseClick(valor, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), valor);
    valor->selectAll();
    QTest::keyClicks(valor, "abc");
    const size_t antes = m_caixas->shown().size();
    QTest::keyClick(valor, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(m_caixas->shown().size(), antes + 1);
    EXPECT_EQ(UltimaCaixa().rfind("Valor inválido: \"abc\"", 0), 0u) << UltimaCaixa();
    EXPECT_EQ(TextoDe(pagina, kParValor), "10,00");
    EXPECT_EQ(QApplication::focusWidget(), valor);
}

TEST_F(FechamentoQt, PainelAbreNasParcelasETeclasMudamDePagina) {
    AbreVenda({100000});
    m_telaPerfil.GetVenda().condicaoPagamento = 1;
    CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
    painel.show();
    QApplication::processEvents();
    QTabWidget* abas = Widget<QTabWidget>(painel, kCtrlTabPainel);
    ASSERT_NE(abas, nullptr);
    EXPECT_EQ(abas->currentIndex(), kPagParcelas);
    EXPECT_FALSE(abas->isTabEnabled(kPagCheques));
    QTest::keyClick(&painel, Qt::Key_F8);
    EXPECT_EQ(abas->currentIndex(), kPagCancelamentos);
    QTest::keyClick(&painel, Qt::Key_F7);
    EXPECT_EQ(abas->currentIndex(), kPagPrincipal);
    QTest::keyClick(&painel, Qt::Key_Escape);
    EXPECT_FALSE(painel.isVisible());
    EXPECT_EQ(painel.result(), QDialog::Rejected);
}

TEST_F(FechamentoQt, EnterNoNumeroDoItemConfirmaOCancelamento) {
    AbreVenda({100000, 50000});
    CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
    painel.show();
    QApplication::processEvents();
    QTest::keyClick(&painel, Qt::Key_F8);
    QTabWidget* abas = Widget<QTabWidget>(painel, kCtrlTabPainel);
    ASSERT_NE(abas, nullptr);
    ASSERT_EQ(abas->currentIndex(), kPagCancelamentos);
    QWidget* pagina = abas->widget(kPagCancelamentos);
    QTest::mouseClick(Widget<QWidget>(*pagina, kCanItem), Qt::LeftButton);
    auto* numero = Widget<QLineEdit>(*pagina, kCanNumero);
    ASSERT_NE(numero, nullptr);
    numero->setFocus();
    QTest::keyClicks(numero, "2");
    QTest::keyClick(numero, Qt::Key_Return);
    EXPECT_EQ(painel.result(), QDialog::Accepted);
    EXPECT_FALSE(painel.isVisible());
}

// The item number is typed over whenever the page puts the focus there: on
// the page opened by F8 (holding the last item's number, 4) and after "Item"
// is chosen (holding 0), the digit typed is the whole number.
TEST_F(FechamentoQt, NumeroDoItemDigitadoSobreOQueOCampoMostra) {
    AbreVenda({100000, 50000, 20000, 10000});
    CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
    painel.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&painel));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    QTabWidget* abas = Widget<QTabWidget>(painel, kCtrlTabPainel);
    ASSERT_NE(abas, nullptr);
    ASSERT_EQ(abas->currentIndex(), kPagCancelamentos);
    QWidget* pagina = abas->widget(kPagCancelamentos);
    auto* numero = Widget<QLineEdit>(*pagina, kCanNumero);
    ASSERT_NE(numero, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), numero);
    EXPECT_EQ(numero->text().toStdString(), "4");
    QTest::keyClicks(QApplication::focusWidget(), "1");
    EXPECT_EQ(numero->text().toStdString(), "1");
    QTest::mouseClick(Widget<QWidget>(*pagina, kCanItem), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), numero);
    EXPECT_EQ(numero->text().toStdString(), "0");
    QTest::keyClicks(QApplication::focusWidget(), "3");
    EXPECT_EQ(numero->text().toStdString(), "3");
}

// Keys typed ahead, as they reach the till on a display where the operator
// types faster than the program answers: Alt+I, then the number's digits
// with the program catching up between two of them, give that number.
// "Item"'s letter acts at once (no button animation holding the click back
// while the digits go elsewhere), and the number is selected when the page
// puts the focus there, never again under the digits being typed.
TEST_F(FechamentoQt, ItemENumeroDigitadosAdianteDaoONumero) {
    AbreVenda({100000, 50000, 20000, 10000});
    CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
    painel.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&painel));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    QApplication::processEvents();
    QTabWidget* abas = Widget<QTabWidget>(painel, kCtrlTabPainel);
    ASSERT_NE(abas, nullptr);
    ASSERT_EQ(abas->currentIndex(), kPagCancelamentos);
    auto* numero = Widget<QLineEdit>(*abas->widget(kPagCancelamentos), kCanNumero);
    ASSERT_NE(numero, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
    QTest::keyClicks(QApplication::focusWidget(), "1");
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), "2");
    EXPECT_EQ(numero->text().toStdString(), "12");
    EXPECT_EQ(QApplication::focusWidget(), numero);
    // A row picked with the mouse puts its number in the field, selected at
    // once: the digit typed right after it is the whole number.
    auto* lista = Widget<QTreeWidget>(*abas->widget(kPagCancelamentos), kCanLista);
    ASSERT_NE(lista, nullptr);
    QTreeWidgetItem* terceiro = lista->topLevelItem(2);
    ASSERT_NE(terceiro, nullptr);
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(terceiro).center());
    EXPECT_EQ(numero->text().toStdString(), "3");
    QTest::keyClicks(QApplication::focusWidget(), "2");
    EXPECT_EQ(numero->text().toStdString(), "2");
}

// The width a line edit gives its text: its contents as the style draws
// them, less the text margins and the edit's own 2 pixels a side.
static int LarguraDoTexto(QLineEdit* e) {
    QStyleOptionFrame opcao;
    opcao.initFrom(e);
    opcao.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, e);
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opcao, e);
    return r.width() - e->textMargins().left() - e->textMargins().right() - 4;
}

// Every money field of the summary closing and of the control panel's pages
// shows the largest amount the till takes in a payment (9.999.999,99) whole
// in its own font (the large one for the received amount and its change),
// and each window still fits a 1024x768 screen.
TEST_F(FechamentoQt, CamposDeValorMostramOMaiorValorInteiro) {
    AbreVenda({100000});
    m_telaPerfil.GetVenda().condicaoPagamento = 1;
    const QString maior = QStringLiteral("9.999.999,99");
    const auto confere = [&](QWidget& janela, const std::vector<int>& campos) {
        for (int c : campos) {
            auto* e = Widget<QLineEdit>(janela, c);
            ASSERT_NE(e, nullptr) << c;
            {
                QSignalBlocker bloqueio(e);
                e->setText(maior);
            }
            QApplication::processEvents();
            EXPECT_GE(LarguraDoTexto(e), QFontMetrics(e->font()).horizontalAdvance(maior))
                << "campo " << c << " com " << e->width() << " pixels";
        }
        EXPECT_LE(janela.window()->width(), 1024);
        EXPECT_LE(janela.window()->height(), 768);
    };
    {
        CVendaroFinalizaResumido resumido(m_telaPerfil, m_controle);
        resumido.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&resumido));
        confere(resumido, {kResTotalPagar, kResTotalPago, kResFalta, kResTroco, kResDinheiro, kResCheque, kResCartao,
                           kResTicket, kResVale, kResDesconto, kResValor});
    }
    CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
    painel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&painel));
    const std::pair<int, std::vector<int>> paginas[] = {
        {kPagPrincipal, {kPriLimite, kPriDisponivel, kPriParcial}},
        {kPagParcelas, {kParDescontoItens, kParSubtotal, kParDescontoEspecial, kParTotalDescontos, kParValor,
                        kParRecebido, kParTroco, kParAcrescimos, kParDescontos, kParTotalPagar}},
        {kPagCheques, {kChqValor, kChqResidual}}};
    for (const auto& [pagina, campos] : paginas) {
        SCOPED_TRACE(pagina);
        painel.SelecionaPagina(pagina);
        QApplication::processEvents();
        confere(painel, campos);
    }
}

TEST_F(FechamentoQt, FonteGrandeNosCamposDasJanelas) {
    AbreVenda({100000});
    CVendaroFinalizaResumido resumido(m_telaPerfil, m_controle);
    for (int c : {kResTotalPagar, kResTotalPago, kResFalta, kResTroco, kResDinheiro, kResCheque, kResCartao,
                  kResNomeCartao, kResTicket, kResVale, kResDesconto, kResValor}) {
        QWidget* w = Widget<QWidget>(resumido, c);
        ASSERT_NE(w, nullptr) << c;
        EXPECT_EQ(w->font().pixelSize(), 40) << c;
        EXPECT_EQ(w->font().family(), QStringLiteral("Arial")) << c;
    }
    EXPECT_NE(Widget<QWidget>(resumido, kResFinaliza)->font().pixelSize(), 40);
    CVendaroFinalizaResumidoCartoes cartoes(m_telaPerfil, m_controle);
    EXPECT_EQ(Widget<QWidget>(cartoes, kCarListaCartoes)->font().pixelSize(), 40);
    CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
    for (int c : {1076, kParRecebido, 1077, kParTroco}) {
        QWidget* w = Widget<QWidget>(painel, c);
        ASSERT_NE(w, nullptr) << c;
        EXPECT_EQ(w->font().pixelSize(), 40) << c;
    }
    EXPECT_NE(Widget<QWidget>(painel, kParValor)->font().pixelSize(), 40);
}

// The received field takes the focus the first time it is drawn, only with
// the control record's byte 1472 set.
TEST_F(FechamentoQt, RecebidoTomaOFocoNaPrimeiraPinturaComOByte1472) {
    AbreVenda({100000});
    m_telaPerfil.GetVenda().condicaoPagamento = 1;
    for (BYTE flag : {BYTE{0}, BYTE{1}}) {
        SCOPED_TRACE(static_cast<int>(flag));
        m_controle.cFlag1472 = flag;
        CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
        painel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&painel));
        QApplication::processEvents();
        QWidget* recebido = Widget<QWidget>(painel, kParRecebido);
        EXPECT_EQ(painel.focusWidget() == recebido, flag == 1);
        painel.hide();
    }
}

TEST_F(FechamentoQt, TabNaPaginaPrincipalPercorreAsParadas) {
    AbreVenda({100000});
    CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
    painel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&painel));
    painel.SelecionaPagina(kPagPrincipal);
    QApplication::processEvents();
    QWidget* nome = Widget<QWidget>(painel, kPriNome);
    QWidget* endereco = Widget<QWidget>(painel, kPriEndereco);
    nome->setFocus();
    QTest::keyClick(nome, Qt::Key_Tab);
    EXPECT_EQ(painel.focusWidget(), endereco);
    QTest::keyClick(endereco, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(painel.focusWidget(), nome);
    QTest::keyClick(nome, Qt::Key_Backtab);
    EXPECT_NE(painel.focusWidget(), nome);
    EXPECT_TRUE(painel.isVisible());   // Tab never closes or leaves the panel
}

TEST_F(FechamentoQt, FotosDasJanelas) {
    AbreVenda({1000000, 250000});
    auto& venda = m_telaPerfil.GetVenda();
    // A 30/60 condition, so the instalments page shows its rows.
    EscreveCondicao("30/60", {{5000, 30, {}}, {5000, 60, {}}});
    venda.cupom.iPonteiroCondicoesPgto = 0;
    venda.condicaoPagamento = 20;
    venda.formaPagamento = kCheque;
    {
        CVendaroFinalizaResumido resumido(m_telaPerfil, m_controle);
        Foto(resumido, "FinalizaResumido");
    }
    {
        CVendaroFinalizaResumidoCartoes cartoes(m_telaPerfil, m_controle);
        Foto(cartoes, "FinalizaResumidoCartoes");
    }
    CVendaroPainelControle painel(m_telaPerfil, m_controle, [] {});
    const char* nomes[] = {"TabPrincipal", "TabCancelamentos", "TabParcelas", "TabCheques"};
    painel.HabilitaPagina(kPagCheques, true);
    auto* parcelas = Widget<QTreeWidget>(*painel.Parcelas(), kParLista);   // (the cheques page has a 1061 too)
    ASSERT_NE(parcelas, nullptr);
    EXPECT_EQ(parcelas->topLevelItemCount(), 2);
    for (int p = 0; p < 4; ++p) {
        painel.SelecionaPagina(p);
        Foto(painel, nomes[p]);
    }
}

// The only instalment lowered by hand (typed, "&Alterar"), the special
// discount field left last, then OK: without right 8 and no supervisor the
// discount beyond the condition's own is refused and nothing is closed.
TEST_F(FechamentoQt, ParcelaBaixadaComDescontoEspecialDeixadoPorUltimoPedeDireito) {
    AbreVenda({1000000});
    EscreveCondicao("A VISTA", {{10000, 0, {}}});
    auto& venda = m_telaPerfil.GetVenda();
    venda.cupom.iPonteiroCondicoesPgto = 0;
    venda.condicaoPagamento = 20;
    venda.formaPagamento = kCarne;
    venda.descontoEspecial1 = true;
    venda.descontoEspecialValor = true;
    m_telaPerfil.respostaDialogo = false;   // no supervisor comes
    int fechamentos = 0;
    CVendaroPainelControle painel(m_telaPerfil, m_controle, [&] { ++fechamentos; });
    painel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&painel));
    QWidget& pagina = *painel.Parcelas();
    auto* valor = Widget<QLineEdit>(pagina, kParValor);
    auto* desconto = Widget<QLineEdit>(pagina, kParDescontoEspecial);
    ASSERT_NE(valor, nullptr);
    ASSERT_NE(desconto, nullptr);
    EXPECT_EQ(TextoDe(pagina, kParValor), "100,00");
    // The operator shows the instalments page (F9), clicks the value field
    // and erases the value it holds, key by key, before typing the new one.
    QTest::keyClick(&painel, Qt::Key_F9);
    ASSERT_TRUE(pagina.isVisible());
    QTest::mouseClick(valor, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), valor);
    QTest::keyClick(valor, Qt::Key_End);
    for (qsizetype n = valor->text().size(); n > 0; --n) QTest::keyClick(valor, Qt::Key_Backspace);
    ASSERT_EQ(valor->text(), QString());
    QTest::keyClicks(valor, "50,00");
    EXPECT_EQ(TextoDe(pagina, kParValor), "50,00");
    QTest::mouseClick(Widget<QPushButton>(pagina, kParAlterar), Qt::LeftButton);
    EXPECT_EQ(TextoDe(pagina, kParTotalPagar), "50,00");
    desconto->setFocus();
    QApplication::processEvents();
    QTest::keyClick(desconto, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_NE(painel.focusWidget(), desconto);
    QTest::mouseClick(Widget<QPushButton>(pagina, kParOK), Qt::LeftButton);
    EXPECT_EQ(fechamentos, 0) << m_caixas->Texts();
    EXPECT_EQ(m_telaPerfil.Chamadas("Autorizacao").size(), 1u);
    EXPECT_TRUE(venda.parcelas.empty());
    EXPECT_EQ(venda.cupom.vValorTotal, 1000000);
}

// Cash received typed as the operator types it for a 4,46 coupon, in the
// summary closing ("<digits>d", F9) and in the instalments page (erased key
// by key, typed, OK): change of R$ 200,00 or more asks before the closing
// takes it, No by default; a No keeps the window open with nothing written,
// a Yes closes as before. Change below the largest banknote asks nothing.
TEST_F(FechamentoQt, TrocoGrandeConfirmadoAntesDeFechar) {
    const struct {
        const char* digitado;   // summary closing's keys / the received field's text
        int resposta;           // the answer to the question (0: none expected)
        const char* pergunta;   // its start
        bool fechou;
    } casos[] = {
        // 9.999.999,99 - 4,46 = 9.999.995,53
        {"999999999d", IDNO, "Troco de R$ 9.999.995,53", false},
        {"999999999d", IDYES, "Troco de R$ 9.999.995,53", true},
        // 204,46 - 4,46 = 200,00, the first amount asked
        {"20446d", IDNO, "Troco de R$ 200,00", false},
        // 200,00 - 4,46 = 195,54
        {"20000d", 0, "", true},
    };
    EscreveCondicao("A VISTA", {{10000, 0, {}}});
    for (bool parcelas : {false, true})
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.digitado) + (parcelas ? " parcelas" : " resumido"));
            AbreVenda({44600});
            auto& venda = m_telaPerfil.GetVenda();
            m_caixas->Clear();
            m_caixas->ClearRows();
            if (c.resposta) m_caixas->AnswerPart("Troco de R$", c.resposta);
            bool fechou = false;
            if (!parcelas) {
                CVendaroFinalizaResumido dialogo(m_telaPerfil, m_controle);
                dialogo.show();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
                auto* valor = Widget<QLineEdit>(dialogo, kResValor);
                ASSERT_EQ(QApplication::focusWidget(), valor);
                QTest::keyClicks(valor, c.digitado);
                QTest::keyClick(&dialogo, Qt::Key_F9);
                fechou = dialogo.result() == QDialog::Accepted;
                if (!fechou) dialogo.reject();
            } else {
                venda.cupom.iPonteiroCondicoesPgto = 0;
                venda.condicaoPagamento = 20;
                venda.formaPagamento = kDinheiro;
                int fechamentos = 0;
                CVendaroPainelControle painel(m_telaPerfil, m_controle, [&] { ++fechamentos; });
                painel.show();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&painel));
                QWidget& pagina = *painel.Parcelas();
                auto* recebido = Widget<QLineEdit>(pagina, kParRecebido);
                QTest::keyClick(&painel, Qt::Key_F9);
                QTest::mouseClick(recebido, Qt::LeftButton);
                QTest::keyClick(recebido, Qt::Key_End);
                for (qsizetype n = recebido->text().size(); n > 0; --n) QTest::keyClick(recebido, Qt::Key_Backspace);
                // The summary closing's digits as the money the operator types here.
                std::string texto(c.digitado);
                texto.pop_back();
                texto.insert(texto.size() - 2, ",");
                QTest::keyClicks(recebido, QString::fromStdString(texto));
                QTest::keyClick(recebido, Qt::Key_Tab);
                QApplication::processEvents();
                QTest::mouseClick(Widget<QPushButton>(pagina, kParOK), Qt::LeftButton);
                fechou = fechamentos == 1;
                painel.hide();
            }
            if (c.resposta) {
                ASSERT_EQ(m_caixas->count(), 1u) << m_caixas->Texts();
                EXPECT_EQ(m_caixas->last().text.rfind(c.pergunta, 0), 0u) << m_caixas->last().text;
            } else {
                EXPECT_EQ(m_caixas->count(), 0u) << m_caixas->Texts();
            }
            EXPECT_EQ(fechou, c.fechou) << m_caixas->Texts();
            if (!c.fechou) {
                EXPECT_TRUE(venda.parcelas.empty());
            }
            ASSERT_TRUE(CancelaCupom());
        }
}
