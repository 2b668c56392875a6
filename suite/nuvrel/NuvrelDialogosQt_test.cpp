// The period dialog offscreen, typed into as the operator does: what OK
// refuses (message, focused field, dialog still open), what it accepts and
// remembers, and Cancelar.
#include "suite/nuvrel/NuvrelDialogosQt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "suite/corvel/qt/Corvel.h"
#include "suite/corvel/qt/CorvelArquivo.h"

namespace {

// Drives the period dialog offscreen through clicks and keys on controls found by objectName, and
// checks what OK, Cancelar and Esc leave behind. Before each test the fixture prepares an output
// folder that exists, fixes the clock at 14/12/2026 10:00 and routes message boxes to a scripted
// one whose last text can be read. Some tests build the dialog with Dialogo() and keep control of
// it; others go through JQLDialogosQt(), with the dialog runner replaced where a modal loop would
// block.
class PeriodoDlg : public ZtRootTest {
protected:
    void SetUp() override {
        // The profile key must be set before a dialog runs, because the accepted folder is read
        // back with GetProfileStringA.
        AfxSetRegistryKey("ZT Rezoruvi");
        m_pasta = m_root.path() + "saida/";
        // OK refuses a folder that does not exist, so the tests that expect acceptance need this
        // one on disk.
        std::filesystem::create_directories(m_pasta);
    }
    // A dialog of the MFD mirror (dates or COO, two kinds) started on 14/12/2026.
    std::unique_ptr<CJQLPeriodoDlg> Dialogo() {
        SPeriodoFiscal inicial{0, EFaixaFiscal::Datas, MontaDMA(14, 12, 2026), MontaDMA(14, 12, 2026), m_pasta};
        auto d = std::make_unique<CJQLPeriodoDlg>(m_pedido, inicial);
        // Shown without exec(), so the test goes on at once; isVisible() after OK then tells a
        // refusal from an acceptance.
        d->show();
        return d;
    }
    template <class W>
    static W* Filho(QWidget& d, const char* nome) {
        return d.findChild<W*>(QString::fromLatin1(nome));
    }
    // Types by key events instead of setText, so whatever the edit does with input runs too. An
    // empty text just leaves the field cleared. The ASSERT ends this helper only, not the calling
    // test.
    static void Digita(QWidget& d, const char* nome, const QString& texto) {
        auto* edit = Filho<QLineEdit>(d, nome);
        ASSERT_NE(edit, nullptr) << nome;
        edit->selectAll();
        edit->setCursorPosition(0);
        edit->clear();
        if (!texto.isEmpty()) QTest::keyClicks(edit, texto);
    }
    void TearDown() override { AfxSetRegistryKey(nullptr); }
    // The flag of each kind says whether it can be asked for by COO: the mirror can, the fiscal
    // memory cannot. The last text labels the check box.
    const SPedidoPeriodo m_pedido{"Espelho MFD", "EspelhoMFD", true,
                                  {{"Espelho MFD", true}, {"Memória Fiscal", false}}, "Gerar TDM"};
    std::string m_pasta;
    ZTClockOverride m_relogio{14, 12, 2026, 10, 0};
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    // Declared after m_caixas because members are built in order: the scripted box must exist
    // before it is installed.
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
};

}  // namespace

TEST_F(PeriodoDlg, OkRecusaComOCampoFocado) {
    struct Caso {
        const char* nome;
        bool coo;
        QString inicio, fim;
        const char* focado;
        const char* mensagem;
    };
    // Each case breaks one rule and keeps the other field valid, so the message and the focus have
    // a single cause. Dates are typed as eight digits: 13122026 is one day before 14122026, and
    // 1000000 is one above the highest COO. An inverted range puts the focus on the final field.
    const Caso casos[] = {
        {"data inicial vazia", false, "", "14122026", "DataInicial", "Informe a data inicial do período."},
        {"datas invertidas", false, "14122026", "13122026", "DataFinal",
         "A data final não pode ser anterior à data inicial."},
        {"dia fora da janela", false, "01011900", "14122026", "DataInicial",
         "O dia deve estar entre 01/01/1927 e 31/12/2026."},
        {"coo zero", true, "0", "5", "COOInicial", "O COO deve estar entre 1 e 999999."},
        {"coo vazio", true, "", "5", "COOInicial", "O COO deve estar entre 1 e 999999."},
        {"coo acima", true, "1", "1000000", "COOFinal", "O COO deve estar entre 1 e 999999."},
        {"coo invertido", true, "9", "5", "COOFinal", "O COO final não pode ser menor que o COO inicial."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new dialog for each case, so no range kind or text is left over from the one before.
        auto d = Dialogo();
        if (c.coo) QTest::mouseClick(Filho<QRadioButton>(*d, "PorCOO"), Qt::LeftButton);
        Digita(*d, c.coo ? "COOInicial" : "DataInicial", c.inicio);
        Digita(*d, c.coo ? "COOFinal" : "DataFinal", c.fim);
        QTest::mouseClick(Filho<QPushButton>(*d, "OK"), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(m_caixas->last().text, c.mensagem);
        // focusWidget() gives the child holding the dialog's focus even if the window is not
        // active, so the check does not depend on offscreen activation.
        ASSERT_NE(d->focusWidget(), nullptr);
        EXPECT_EQ(d->focusWidget()->objectName().toStdString(), c.focado);
    }
}

TEST_F(PeriodoDlg, OkAceitaCOOELembraAPasta) {
    auto d = Dialogo();
    QTest::mouseClick(Filho<QRadioButton>(*d, "PorCOO"), Qt::LeftButton);
    Digita(*d, "COOInicial", "12");
    Digita(*d, "COOFinal", "15");
    Filho<QCheckBox>(*d, "Marca")->setFocus();
    QTest::keyClick(Filho<QCheckBox>(*d, "Marca"), Qt::Key_Space);
    QTest::mouseClick(Filho<QPushButton>(*d, "OK"), Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->Periodo().faixa, EFaixaFiscal::COO);
    EXPECT_EQ(d->Periodo().inicio, 12u);
    EXPECT_EQ(d->Periodo().fim, 15u);
    EXPECT_TRUE(d->Periodo().marcado);
    // The folder is kept under the request's `entrada`, the key PeriodoFiscalInicial reads for the
    // next run.
    EXPECT_EQ(GetProfileStringA("UltimoLocal", "EspelhoMFD", ""), m_pasta);
}

TEST_F(PeriodoDlg, MemoriaFiscalSoPorDatas) {
    auto d = Dialogo();
    // COO is chosen first, so that changing to Tipo1 has to move the choice back to dates and not
    // merely disable the button.
    QTest::mouseClick(Filho<QRadioButton>(*d, "PorCOO"), Qt::LeftButton);
    QTest::mouseClick(Filho<QRadioButton>(*d, "Tipo1"), Qt::LeftButton);
    EXPECT_FALSE(Filho<QRadioButton>(*d, "PorCOO")->isEnabled());
    EXPECT_TRUE(Filho<QRadioButton>(*d, "PorData")->isChecked());
    QTest::mouseClick(Filho<QPushButton>(*d, "OK"), Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->Periodo().tipo, 1u);
    EXPECT_EQ(d->Periodo().faixa, EFaixaFiscal::Datas);
}

TEST_F(PeriodoDlg, PastaInexistenteRecusada) {
    auto d = Dialogo();
    // Only the folder is wrong; the dates stay valid from Dialogo().
    Filho<CZTArquivoEdit>(*d, "Pasta")->Edit()->setText(QString::fromStdString(m_pasta + "nao-existe/"));
    QTest::mouseClick(Filho<QPushButton>(*d, "OK"), Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(m_caixas->last().text, "Diretório inválido ou inexistente.");
}

TEST_F(PeriodoDlg, CancelarEEscTerminamAEntradaComFalso) {
    IJQLDialogos* dialogos = JQLDialogosQt();
    ASSERT_NE(dialogos, nullptr);
    for (const bool esc : {false, true}) {
        // The call returns the runner it replaces, which is put back at the end of each turn so
        // that later tests do not inherit this one.
        const auto anterior = ZTDefineExecutorDialogo([esc](QDialog& d) {
            d.show();
            if (esc)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Cancelar")), Qt::LeftButton);
            return d.result();
        });
        SPeriodoFiscal periodo{0, EFaixaFiscal::Datas, 1, 1, m_pasta};
        EXPECT_FALSE(dialogos->PedePeriodo(m_pedido, periodo));
        ZTDefineExecutorDialogo(anterior);
    }
}

// A long file's progress bar: it advances until Cancelar is pressed.
TEST_F(PeriodoDlg, ProgressoComCancelar) {
    IJQLDialogos* dialogos = JQLDialogosQt();
    ASSERT_NE(dialogos, nullptr);
    auto progresso = dialogos->AbreProgresso("Tabela de Produtos", 2000);
    ASSERT_NE(progresso, nullptr);
    EXPECT_TRUE(progresso->Avanca(100));
    QProgressDialog* barra = nullptr;
    // The progress interface is only asked to advance, so the bar itself is found among the
    // top-level widgets by its name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("Progresso")) barra = qobject_cast<QProgressDialog*>(w);
    ASSERT_NE(barra, nullptr);
    EXPECT_TRUE(barra->isVisible());
    EXPECT_EQ(barra->value(), 100);
    auto* cancelar = barra->findChild<QPushButton*>();
    ASSERT_NE(cancelar, nullptr);
    QTest::mouseClick(cancelar, Qt::LeftButton);
    // Cancelling is reported by the next Avanca, whose false tells the caller to stop.
    EXPECT_FALSE(progresso->Avanca(200));
}
