// The query and document windows offscreen: controls by number, the
// notifications reaching the logic, the closing results.
#include "pos/front/qt/VendaroConsultasQt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/corvel/qt/CorvelArquivo.h"

namespace {

template <typename W>
W* Controle(QWidget& dialogo, int id) {
    return dialogo.findChild<W*>(QString::number(id));
}

class ConsultasQtTest : public ZtRootTest {
protected:
    void SetUp() override { AfxSetRegistryKey("ZT Rezoruvi"); }
    void TearDown() override { AfxSetRegistryKey(nullptr); }
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    ZTClockOverride m_relogio{14, 12, 2026, 10, 20, 30};
};

TEST_F(ConsultasQtTest, PromissoryNoteWindowEnablesOkByTheTypedNumberAndRefusesAFutureDate) {
    CVendaroCNFVinculado logica;
    CDialogoConsultaQt janela(logica);
    janela.show();
    auto* ok = Controle<QPushButton>(janela, IDOK);
    auto* numero = Controle<QLineEdit>(janela, ctlcnf::Numero);
    auto* data = Controle<QLineEdit>(janela, ctlcnf::Data);
    ASSERT_TRUE(ok && numero && data && Controle<QPushButton>(janela, IDCANCEL));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Tovra ECF Duplano - Nota Promissória"));
    EXPECT_EQ(data->text(), QStringLiteral("14/12/2026"));
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(numero, "-1");
    EXPECT_FALSE(ok->isEnabled());
    numero->clear();
    QTest::keyClicks(numero, "42");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(logica.Numero(), 42);

    data->setText("15/12/2026");
    QFocusEvent saida(QEvent::FocusOut);
    QApplication::sendEvent(data, &saida);
    EXPECT_EQ(data->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(m_janelas->Eventos(), (std::vector<std::string>{std::string("modal 2000: ") + kTextoDataMaior}));

    QTest::mouseClick(Controle<QPushButton>(janela, IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(janela.result(), IDCANCEL);
}

TEST_F(ConsultasQtTest, CooLogWindowShowsThePrinterAndItsColumns) {
    CZTAppInfo app;
    std::strcpy(app.GetControle().cModeloImpressora, "BEMATECH");
    std::strcpy(app.GetControle().cNumeroSerie, "BESIM000001");
    CVendaroConsultaLog logica(app);
    CDialogoConsultaQt janela(logica);
    EXPECT_EQ(Controle<QLabel>(janela, ctlcons::Impressora)->text(), QStringLiteral("BEMATECH - BESIM000001"));
    auto* lista = Controle<QTreeWidget>(janela, ctlcons::Cupons);
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->columnCount(), 9);
    EXPECT_EQ(lista->headerItem()->text(5), QStringLiteral("Usuário"));
    EXPECT_EQ(lista->headerItem()->textAlignment(6) & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(lista->topLevelItemCount(), 0);
    QTest::mouseClick(Controle<QPushButton>(janela, IDOK), Qt::LeftButton);
    EXPECT_EQ(janela.result(), IDOK);
}

// "Exibir > Cupons Fiscais Emitidos...": each list of the movement query
// shows every column whole at the dialog's own size, its rows as long as a
// coupon gives them (the largest amount, a name and a description of forty
// letters): each column ends inside its list's viewport and no list scrolls
// sideways, and the dialog still fits a 1024-pixel screen.
TEST_F(ConsultasQtTest, MovementQueryListsShowEveryColumnUnscrolled) {
    CZTAppInfo app;
    CVendaroConsMov logica(app);
    CDialogoConsultaQt janela(logica);
    const std::string nome(40, 'M');
    const std::pair<int, std::vector<std::string>> linhas[] = {
        {ctlcons::Cupons, {"13/12/26", "000104", "9.999.999,99", nome, "Base Duplano"}},
        {ctlcons::Itens, {"999", "9.999,999", "7891000000005", nome, "9.999.999,99"}},
        {ctlcons::Parcelas, {"99", "13/12/26", "9.999.999,99", "Forma de pagamento de trinta le"}},
        {ctlcons::Cheques, {"99", "20/12/26", "9.999.999,99", "341", "1234-5", "99887-0", "000123"}}};
    for (const auto& [lista, celulas] : linhas) janela.AdicionaLinha(lista, celulas);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    QApplication::processEvents();
    for (const auto& [lista, celulas] : linhas) {
        auto* l = Controle<QTreeWidget>(janela, lista);
        ASSERT_NE(l, nullptr) << lista;
        for (int c = 0; c < l->columnCount(); ++c)
            EXPECT_LE(l->header()->sectionViewportPosition(c) + l->header()->sectionSize(c), l->viewport()->width())
                << "lista " << lista << ", coluna " << l->headerItem()->text(c).toStdString();
        EXPECT_FALSE(l->horizontalScrollBar()->isVisible()) << lista;
    }
    EXPECT_LE(janela.width(), 1024);
}

// "Exibir > Log de COO": the list's figures (date, time, COO and the three
// totals) and the kind end whole inside its viewport with the longest texts
// a record holds (the kinds' longest description, a computer of 31 letters,
// a user of 39), no sideways scroll bar, and the dialog fits a 1024-pixel
// screen. A name cut to leave the figures in view is whole in its cell's tip.
TEST_F(ConsultasQtTest, CooLogListShowsItsFiguresUnscrolled) {
    CZTAppInfo app;
    CVendaroConsultaLog logica(app);
    CDialogoConsultaQt janela(logica);
    const std::string tipo = "Fechamento Dia - ERRO Existe Impressoras", computador(31, 'M'), usuario(39, 'M');
    // The grand total of a printer's life runs past the largest sale.
    janela.AdicionaLinha(ctlcons::Cupons, {"13/12/26", "23:59:59", "999999", tipo, computador, usuario,
                                           "9.999.999,99", "99.999.999.999,99", "99.999.999.999,99"});
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    QApplication::processEvents();
    auto* l = Controle<QTreeWidget>(janela, ctlcons::Cupons);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->columnCount(), 9);
    for (int c : {0, 1, 2, 3, 6, 7, 8}) {
        EXPECT_LE(l->header()->sectionViewportPosition(c) + l->header()->sectionSize(c), l->viewport()->width())
            << "coluna " << l->headerItem()->text(c).toStdString();
        EXPECT_GE(l->header()->sectionSize(c), l->fontMetrics().horizontalAdvance(l->topLevelItem(0)->text(c)))
            << "coluna " << l->headerItem()->text(c).toStdString();
    }
    EXPECT_FALSE(l->horizontalScrollBar()->isVisible());
    EXPECT_LE(janela.width(), 1024);
    EXPECT_EQ(l->topLevelItem(0)->toolTip(5), QString::fromStdString(usuario));
}

// "Exibir > Log COO...": the list filled as the program fills it (the
// company's COO log read back, newest first, the kind's text from the utility
// library), each figure's cell as wide as the list's own delegate needs to
// draw it whole. Two logs: a first day's (2.457,96 of sales, the grand total
// alike, the figure the list once cut to "2.457,..."), and one whose entries
// hold the largest figures their fields hold (922.337.203.685.477,58, the
// largest amount of ten-thousandths with two decimals).
TEST_F(ConsultasQtTest, CooLogListFilledByTheProgramShowsItsFiguresWhole) {
    struct Entrada {
        int64_t vendaBruta, grandeTotal, ultimaZ;   // ten-thousandths
        uint32_t coo;
        const char* textos[3];                      // as the list shows them, newest first
    };
    const int64_t maior = std::numeric_limits<int64_t>::max() / 100 * 100;
    const char* const maiorTexto = "922.337.203.685.477,58";
    const std::vector<std::vector<Entrada>> logs = {
        {{0, 0, 0, 1, {"0,00", "0,00", "0,00"}}, {24579600, 24579600, 0, 9, {"2.457,96", "2.457,96", "0,00"}}},
        {{245700, 24579600, 1200, 10, {"24,57", "2.457,96", "0,12"}},
         {maior, maior, maior, 999999, {maiorTexto, maiorTexto, maiorTexto}}}};
    for (size_t n = 0; n < logs.size(); ++n) {
        SCOPED_TRACE("log " + std::to_string(n));
        CZTAppInfo app;
        std::strcpy(app.GetControle().cCodigoEmpresa, "DEMO");
        // The company's local files in the test's own folder.
        const std::string base = m_root.path() + "base" + std::to_string(n) + "/";
        ASSERT_LT(base.size(), sizeof app.GetControle().cDiretorioBase);
        std::strcpy(app.GetControle().cDiretorioBase, base.c_str());
        const std::string empresa = app.GetCodigoEmpresa();
        std::filesystem::create_directories(
            std::filesystem::path(app.GetNomeArquivo(ARQ_DPL_LOGCOO, empresa)).parent_path());
        for (const Entrada& e : logs[n]) {
            REG_DPL_LOGCOO log{};
            log.vVendaBrutaDia = e.vendaBruta;
            log.vGrandeTotal = e.grandeTotal;
            log.vVendaBrutaUltimaZ = e.ultimaZ;
            log.lCOO = e.coo;
            log.lHora = 235959;
            log.iData = MontaDMAAnoCompleto(13, 12, 2026);
            log.iPonteiroECF = 1;
            log.cTipoOperacao = 1;
            std::strcpy(log.cComputador, "CAIXA01");
            std::strcpy(log.cUsuario, "GERENTE");
            int32_t registro = 0;
            ASSERT_TRUE(CVendaroDados().GravaLogCOO(empresa, log, &registro, TRUE));
        }
        CVendaroConsultaLog logica(app);
        CDialogoConsultaQt janela(logica);
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
        QApplication::processEvents();
        auto* l = Controle<QTreeWidget>(janela, ctlcons::Cupons);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->topLevelItemCount(), static_cast<int>(logs[n].size()));
        for (int linha = 0; linha < l->topLevelItemCount(); ++linha) {
            const Entrada& e = logs[n][logs[n].size() - 1 - static_cast<size_t>(linha)];
            for (int i = 0; i < 3; ++i) {
                const int coluna = 6 + i;
                SCOPED_TRACE(l->headerItem()->text(coluna).toStdString() + ", linha " + std::to_string(linha));
                const QModelIndex indice = l->model()->index(linha, coluna);
                EXPECT_EQ(indice.data().toString().toStdString(), e.textos[i]);
                QStyleOptionViewItem opcao;
                opcao.initFrom(l->viewport());
                opcao.widget = l;
                opcao.font = l->font();
                opcao.fontMetrics = l->fontMetrics();
                const int necessaria = l->itemDelegate()->sizeHint(opcao, indice).width();
                EXPECT_GE(l->header()->sectionSize(coluna), necessaria);
                EXPECT_LE(l->header()->sectionViewportPosition(coluna) + l->header()->sectionSize(coluna),
                          l->viewport()->width());
            }
        }
        EXPECT_FALSE(l->horizontalScrollBar()->isVisible());
        EXPECT_LE(janela.width(), 1024);
    }
}

// Esc in each query and document window of the menus, with the focus where
// the window puts it, closes it without its OK: the movement query, the COO
// log, the promissory note, the Sintegra files and the invoice integration.
TEST_F(ConsultasQtTest, EscClosesEachMenuWindowWithoutItsOk) {
    CZTAppInfo app;
    CVendaroConsMov movimentos(app);
    CVendaroConsultaLog log(app);
    CVendaroCNFVinculado promissoria;
    CVendaroSintegraMFD sintegra(app);
    CVendaroIntegraFT nota(app);
    const std::pair<const char*, CVendaroDialogoLogica*> janelas[] = {
        {"movimentos", &movimentos}, {"log COO", &log}, {"promissória", &promissoria},
        {"Sintegra", &sintegra},     {"nota fiscal", &nota}};
    for (const auto& [nome, logica] : janelas) {
        SCOPED_TRACE(nome);
        CDialogoConsultaQt janela(*logica);
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : &janela, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(janela.isVisible());
        EXPECT_NE(janela.result(), IDOK);
    }
}

TEST_F(ConsultasQtTest, InvoiceWindowCarriesItsControls) {
    CZTAppInfo app;
    CVendaroIntegraFT nf(app);
    CDialogoConsultaQt janelaNF(nf);
    auto* localizar = Controle<QPushButton>(janelaNF, ctlnf::Localizar);
    ASSERT_NE(localizar, nullptr);
    EXPECT_TRUE(localizar->isDefault());
    EXPECT_FALSE(Controle<QLineEdit>(janelaNF, ctlnf::Cliente)->isEnabled());
    EXPECT_FALSE(Controle<QLineEdit>(janelaNF, ctlnf::Valor)->isEnabled());
    // No company open: the search says so.
    Controle<QLineEdit>(janelaNF, ctlnf::Numero)->setText("12");
    QTest::mouseClick(localizar, Qt::LeftButton);
    EXPECT_EQ(m_caixas->last().text, "Empresa não está aberta.");
}

}  // namespace
