/*
 * Drives the real configuration dialog with simulated clicks and keys and checks what reaches the
 * registry and the makers' ini files. Controls are looked up by numeric id, filled by Preenche,
 * and the dialog is closed through button 1 (OK) or button 2 (Cancelar). FotoDaConfiguracao takes
 * a picture of the stored state for comparing before and after; since opening the dialog can
 * itself store TEF folders, that picture is taken after Abre when a single dialog is under test.
 * The later tests also run the fiscal printer calls on what was saved and show the dialog modally
 * through the export.
 */
#include "printer/config/qt/ConfigImpTEFQt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "foundation/registry/ZTRegistry.h"
#include "foundation/ui/qt/AjudaContexto.h"
#include "foundation/ui/qt/IdControle.h"
#include "platform/win/CodePage.h"
#include "printer/config/ModelosImpressora.h"
#include "printer/config/testing/ConfigTeste.h"
#include "printer/core/Impressora.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"

namespace {

using Valores = std::vector<std::pair<std::string, std::string>>;

// Configuration texts are handled in CP1252, while QString is built from UTF-8; plain ASCII passes
// unchanged. Names such as Qt::LeftButton still reach the Qt namespace in spite of this function,
// because the lookup of a name before :: ignores functions.
QString Qt(const std::string& texto) { return QString::fromStdString(Cp1252ToUtf8(texto)); }

// Selecting by index fires the combo's change signal, so the dialog reacts as it does to a choice.
// A failed ASSERT here leaves only this helper: the test is marked failed but goes on with its
// next line.
void Escolhe(QComboBox* lista, const std::string& texto) {
    ASSERT_NE(lista, nullptr);
    // findText compares the whole text, case included, and gives -1 when the list lacks it. A
    // shortened model name therefore fails here rather than picking a neighbour.
    const int i = lista->findText(Qt(texto));
    ASSERT_GE(i, 0) << texto;
    lista->setCurrentIndex(i);
}

// Converts back to CP1252 so that the result compares directly with registry values; with nothing
// selected (index -1) it is an empty string.
std::string Escolhido(const QComboBox* lista) { return Utf8ToCp1252(lista->currentText().toStdString()); }

int32_t IdDoFoco() { return IdControle(QApplication::focusWidget()); }

class ConfigJanela : public ConfigTeste {
protected:
    void TearDown() override {
        // The test's dialog is already gone at this point, so a help window found here has
        // outlived it. It is deleted so that a later test asking for JanelaAjuda() does not get
        // this one.
        if (QTextBrowser* ajuda = JanelaAjuda()) delete ajuda;
    }
    // Uses show() and not exec(), so the test keeps control while the dialog is open. The window
    // has to be active because QApplication::focusWidget() is null otherwise, and the keyboard
    // tests rely on it. EXPECT is used since ASSERT needs a function returning void.
    std::unique_ptr<CConfigImpTEF> Abre() {
        auto dialogo = std::make_unique<CConfigImpTEF>();
        dialogo->show();
        QApplication::setActiveWindow(dialogo.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialogo.get()));
        return dialogo;
    }
    static QPushButton* Botao(CConfigImpTEF& d, int32_t id) { return Controle<QPushButton>(&d, id); }
    // The control's tab page must be the current one before this is called: a widget on a hidden
    // page does not become the focus widget, and the second ASSERT then fails.
    static void Foca(QWidget* controle) {
        ASSERT_NE(controle, nullptr);
        controle->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), controle);
    }
    // Fills every page as an operator would.
    void Preenche(CConfigImpTEF& d) {
        CTabConfigImp* imp = d.TabImpressora();
        // The model is chosen first, which leaves only the Bematech page enabled. The Daruma and
        // Elgin pages are filled all the same, since setCurrentIndex works on disabled controls
        // and their values are saved whatever the model is.
        Escolhe(Controle<QComboBox>(imp, 3024), "Bematech MP-4000 TH FI");
        Escolhe(Controle<QComboBox>(imp->Bematech(), 3032), Porta());
        Escolhe(Controle<QComboBox>(imp->Bematech(), 3033), "Desligado");
        Escolhe(Controle<QComboBox>(imp->Bematech(), 3034), "Ligado");
        Escolhe(Controle<QComboBox>(imp->Bematech(), 3035), "Desligado");
        Escolhe(Controle<QComboBox>(imp->Daruma(), 3028), Porta());
        Escolhe(Controle<QComboBox>(imp->Daruma(), 3029), "Ligado");
        Escolhe(Controle<QComboBox>(imp->Daruma(), 3030), "Desligado");
        Escolhe(Controle<QComboBox>(imp->Elgin(), 3052), Porta());
        Escolhe(Controle<QComboBox>(imp->Elgin(), 3057), "Desligado");
        // Listed in field order, not id order: 3058 and 3059 (PayGo) stand between 3038 and 3039.
        // The stored folders follow the same order, so index 4 is 3039, the TecBan request folder.
        const std::pair<int32_t, const char*> tef[] = {
            {3037, "c:\\tef_dial\\req"}, {3038, "c:\\tef_dial\\resp"}, {3058, "c:\\paygo\\req"},
            {3059, "c:\\paygo\\resp"},   {3039, "d:\\tecban\\req"},    {3040, "d:\\tecban\\resp"},
            {3041, "c:\\hipertef\\req"}, {3042, "c:\\hipertef\\resp"}};
        for (const auto& [id, pasta] : tef) Controle<QLineEdit>(d.TabTEF(), id)->setText(Qt(pasta));
        // The capacity field, 3056, is left alone, so a save after Preenche on an empty base
        // stores two scale values, port and model.
        Escolhe(Controle<QComboBox>(d.TabBalanca(), 3054), kNenhumaPorta);
        Escolhe(Controle<QComboBox>(d.TabBalanca(), 3055), "Filizola MF");
    }
};

TEST_F(ConfigJanela, TitulosDaJanelaEDasPastas) {
    auto d = Abre();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Tovra ECF - Configuração  Impressora Fiscal"));
    ASSERT_EQ(d->Pastas()->count(), 3);
    EXPECT_EQ(d->Pastas()->tabText(0), QStringLiteral("Impressora"));
    EXPECT_EQ(d->Pastas()->tabText(1), QStringLiteral("TEF (Transf. Eletrônica Fundos)"));
    EXPECT_EQ(d->Pastas()->tabText(2), QStringLiteral("Balança"));
    QTabWidget* marcas = d->TabImpressora()->Marcas();
    ASSERT_EQ(marcas->count(), kTotalPaginasMarca);
    EXPECT_EQ(marcas->tabText(4), QStringLiteral("Sweda"));
    auto* modelos = Controle<QComboBox>(d->TabImpressora(), 3024);
    ASSERT_EQ(modelos->count(), 29);
    // With no model stored the list shows no selection, instead of falling on its first entry.
    EXPECT_EQ(modelos->currentIndex(), -1);
    auto* portas = Controle<QComboBox>(d->TabBalanca(), 3054);
    EXPECT_EQ(portas->itemText(0), QStringLiteral("<Nenhuma>"));   // sorted: '<' before letters
    EXPECT_EQ(Botao(*d, 1)->text(), QStringLiteral("&OK"));
    EXPECT_EQ(Botao(*d, 2)->text(), QStringLiteral("&Cancelar"));
}

TEST_F(ConfigJanela, NumaBaseVaziaAbrirGravaAsPastasTEFPadraoECancelarMaisNada) {
    auto d = Abre();
    // Taken after opening and not before: on an empty base the opening itself stores the eight
    // folders, so an earlier picture would make the cancel look as if it had written them.
    const auto depoisDeAbrir = FotoDaConfiguracao(Instalacao());
    ASSERT_EQ(depoisDeAbrir.size(), 8u);   // the eight default TEF folders, nothing else
    EXPECT_EQ(Controle<QLineEdit>(d->TabTEF(), 3037)->text().toStdString(),
              depoisDeAbrir.begin()->second.empty() ? "" : Cp1252ToUtf8(LeStringRegistry(
                  HKEY_LOCAL_MACHINE, std::string(kChaveTEF) + kSubchaveDiretoriosTEF, "DirReq_V_A_R")));
    Preenche(*d);
    QTest::mouseClick(Botao(*d, 2), Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    // Comparing the whole picture catches a value added, changed or removed, as well as an ini
    // file created by the cancelled dialog.
    EXPECT_EQ(FotoDaConfiguracao(Instalacao()), depoisDeAbrir);
}

TEST_F(ConfigJanela, NumaBaseCompletaCancelarNaoGravaNada) {
    {
        // The first dialog only completes the base. Its block ends before the picture is taken, so
        // the second dialog opens on stored data alone, with no default left to write.
        auto d = Abre();
        Preenche(*d);
        QTest::mouseClick(Botao(*d, 1), Qt::LeftButton);
        ASSERT_EQ(d->result(), QDialog::Accepted);
    }
    const auto antes = FotoDaConfiguracao(Instalacao());
    // Model and cheque, eight TEF folders, scale port and model, twenty Daruma values and two ini
    // files: 34 entries. Storing a new value or file on OK means changing this sum.
    ASSERT_EQ(antes.size(), 2u + 8u + 2u + 20u + 2u);
    auto d = Abre();
    // The three edits aim at different stores: the printer's key, the TEF folders' key and the
    // Elgin ini file.
    Escolhe(Controle<QComboBox>(d->TabImpressora(), 3024), "Sweda IF ST2000 C/Cheque");
    Controle<QLineEdit>(d->TabTEF(), 3041)->setText(QStringLiteral("x:\\outra"));
    Escolhe(Controle<QComboBox>(d->TabImpressora()->Elgin(), 3057), "Ligado");
    QTest::mouseClick(Botao(*d, 2), Qt::LeftButton);
    EXPECT_EQ(FotoDaConfiguracao(Instalacao()), antes);
    EXPECT_EQ(m_mensagens->count(), 0u);
}

// A TEF folder that could not be read back is refused at OK, naming its
// field: the dialog stays open on it and nothing is stored.
TEST_F(ConfigJanela, OkRecusaPastaTEFQueNaoSeLeriaDeVolta) {
    // With a plain file standing there, "arquivo/resp" can neither exist nor be created as a
    // folder, which is what the 3040 case needs.
    std::ofstream(Instalacao() + "arquivo") << "x";   // a file where a folder would have to be
    const struct {
        int32_t id;
        std::string digitado;
        const char* mensagem;
    } casos[] = {
        {3041, std::string(300, 'a'), "A pasta TEF \"HiperCard: Requisição\" tem mais de 259 caracteres."},
        {3040, Instalacao() + "arquivo/resp",
         "A pasta TEF \"TecBan (Tecnologia Bancária) - BanriCompras: Resposta\" não existe e não pode ser criada."},
        {3058, "", "A pasta TEF \"PayGo: Requisição\" está vazia: preencha-a, ou esvazie todas para usar as pastas "
                   "padrão."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        m_mensagens->Clear();
        auto d = Abre();
        // Taken anew in each round, after opening. Every round ends in Cancelar, so a refused
        // folder does not reach the next one.
        const auto antes = FotoDaConfiguracao(Instalacao());
        auto* campo = Controle<QLineEdit>(d->TabTEF(), c.id);
        d->Pastas()->setCurrentWidget(d->TabTEF());
        Foca(campo);
        // The field opens holding the default folder, so everything is selected first and the
        // typing replaces it. The empty case needs the Delete key, because typing an empty string
        // sends no key and would leave the default in place.
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        if (c.digitado.empty())
            QTest::keyClick(campo, Qt::Key_Delete);
        else
            QTest::keyClicks(campo, Qt(c.digitado));
        QTest::mouseClick(Botao(*d, 1), Qt::LeftButton);
        // result() is already Rejected on a dialog that was never closed, so this shows only that
        // OK was not accepted; the visibility check below shows that the dialog stayed open.
        EXPECT_NE(d->result(), QDialog::Accepted);
        EXPECT_TRUE(d->isVisible());
        ASSERT_EQ(m_mensagens->count(), 1u);
        EXPECT_EQ(m_mensagens->last().text, c.mensagem);
        // The focus has to return to the refused field: the click on OK alone would not leave it
        // there as proof, so the id is compared with the field of this case.
        EXPECT_EQ(IdDoFoco(), c.id);
        EXPECT_EQ(FotoDaConfiguracao(Instalacao()), antes);
        QTest::mouseClick(Botao(*d, 2), Qt::LeftButton);
    }
}

// Folders stored with one of them unreadable (too long): opening the dialog,
// even to cancel it, gives only that one its default; the others stay as the
// operator stored them, in the fields and in the registry.
TEST_F(ConfigJanela, PastaTEFIlegivelNaoApagaAsOutras) {
    const std::string chave = std::string(kChaveTEF) + kSubchaveDiretoriosTEF + "\\";
    // Runs parallel to NomesPastasTEF(): position i is the field showing the i-th stored name.
    // Position 6, field 3041, is the one given the unreadable 300 characters; position 0 gets
    // "x:\rede0".
    const int32_t ids[] = {3037, 3038, 3058, 3059, 3039, 3040, 3041, 3042};
    for (size_t i = 0; i < 8; ++i)
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, chave, NomesPastasTEF()[i],
                                  i == 6 ? std::string(300, 'a') : "x:\\rede" + std::to_string(i)));
    auto d = Abre();
    // Closed by Cancelar, so the default found in the registry below can only have been written
    // while the dialog was opening.
    QTest::mouseClick(Botao(*d, 2), Qt::LeftButton);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(NomesPastasTEF()[i]);
        const std::string esperado = i == 6 ? PastaTEFLocal(PastasTEFPadrao()[6]) : "x:\\rede" + std::to_string(i);
        EXPECT_EQ(Utf8ToCp1252(Controle<QLineEdit>(d->TabTEF(), ids[i])->text().toStdString()), esperado);
        EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, chave, NomesPastasTEF()[i], ""), esperado);
    }
}

TEST_F(ConfigJanela, OkGravaExatamenteOQueAsPaginasPedem) {
    auto d = Abre();
    Preenche(*d);
    QTest::mouseClick(Botao(*d, 1), Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The ini files are compared whole, as text, with fixtures whose port and installation folder
    // are filled in by Esperado. An extra line or another order of keys fails the test.
    EXPECT_EQ(LeArquivo("BemaFI32.ini"), Esperado("BemaFI32.ini"));
    EXPECT_EQ(LeArquivo("Elgin.ini"), Esperado("Elgin.ini"));
    // The list is compared in the order the registry enumerates it, so names, values and their
    // sequence all count.
    EXPECT_EQ(ValoresDaChave(kChaveImpressoraFiscal),
              (Valores{{"Modelo", "Bematech MP-4000 TH FI"}, {"Cheque", "0"}}));
    EXPECT_EQ(ValoresDaChave(kChaveBalanca), (Valores{{"Porta", "<Nenhuma>"}, {"Modelo", "Filizola MF"}}));
    const auto tef = ValoresDaChave(std::string(kChaveTEF) + kSubchaveDiretoriosTEF);
    ASSERT_EQ(tef.size(), 8u);
    EXPECT_EQ(tef[4], (std::pair<std::string, std::string>{"DirReq_TECBAN", "d:\\tecban\\req"}));
    // The Daruma values are stored although the chosen model is a Bematech. "Ligado" in 3029
    // becomes ModoGaveta "1" and "Desligado" in 3030 becomes Log "0".
    const auto daruma = ValoresDaChave(kChaveDaruma);
    ASSERT_EQ(daruma.size(), 20u);
    EXPECT_EQ(daruma[0], (std::pair<std::string, std::string>{"PortaSerial", Porta()}));
    EXPECT_EQ(daruma[1], (std::pair<std::string, std::string>{"ModoGaveta", "1"}));
    EXPECT_EQ(daruma[2], (std::pair<std::string, std::string>{"Log", "0"}));
}

// The scale tab's capacity: empty, it shows the chosen model's default and
// stores nothing (that default applies); a weight typed is stored; a text
// that is no weight above zero, as the till reads it, is refused with a box
// and not stored.
TEST_F(ConfigJanela, CapacidadeDaBalancaComOPadraoDoModelo) {
    struct Caso {
        const char* modelo;
        const char* digitado;
        const char* padrao;
        const char* gravado;   // nullptr: none
        size_t caixas;
    };
    const Caso casos[] = {{"Filizola BP", "", "15", nullptr, 0},
                          {"Filizola MF", "", "30", nullptr, 0},
                          {"Filizola BP", "20,5", "15", "20,5", 0},
                          {"Filizola BP", "1,2,5", "15", nullptr, 1},
                          {"Filizola BP", "0", "15", nullptr, 1},
                          // A separator with no decimals after it is no weight the till reads.
                          {"Filizola MF", "5.", "30", nullptr, 1},
                          {"Filizola MF", "7.5", "30", "7.5", 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modelo) + " / " + c.digitado);
        // The third case stores "20,5". Without this removal the next case, which expects nothing
        // stored, would still find it.
        ApagaValorRegistry(HKEY_LOCAL_MACHINE, kChaveBalanca, "Capacidade");
        m_mensagens->Clear();
        auto d = Abre();
        Preenche(*d);
        // Replaces the "Filizola MF" picked by Preenche. The placeholder must follow the change:
        // 15 for "Filizola BP", 30 for "Filizola MF".
        Escolhe(Controle<QComboBox>(d->TabBalanca(), 3055), c.modelo);
        auto* capacidade = Controle<QLineEdit>(d->TabBalanca(), 3056);
        ASSERT_NE(capacidade, nullptr);
        EXPECT_EQ(capacidade->placeholderText().toStdString(), c.padrao);
        // The scale page must be in front before its field can take the focus and the typed keys.
        d->Pastas()->setCurrentIndex(2);
        Foca(capacidade);
        QTest::keyClicks(capacidade, Qt(c.digitado));
        QTest::mouseClick(Botao(*d, 1), Qt::LeftButton);
        EXPECT_EQ(m_mensagens->count(), c.caixas);
        // The default "<ausente>" tells a value that does not exist from one stored empty: a blank
        // field must leave no value at all.
        EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalanca, "Capacidade", "<ausente>"),
                  c.gravado ? c.gravado : "<ausente>");
    }
}

TEST_F(ConfigJanela, AbrirMostraOQueEstaGravado) {
    // Stored names need not equal the list's texts: the shorter "Bematech MP-4000" must select
    // "Bematech MP-4000 TH FI", and "filizola mf" must match whatever its case.
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo", "Bematech MP-4000");
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalanca, "Modelo", "filizola mf");
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveDaruma, "Log", "0");
    auto d = Abre();
    EXPECT_EQ(Escolhido(Controle<QComboBox>(d->TabImpressora(), 3024)), "Bematech MP-4000 TH FI");
    // Loading a model has to bring its brand page forward too, just as choosing one by hand does.
    EXPECT_EQ(d->TabImpressora()->Marcas()->currentIndex(), kPaginaBematech);
    EXPECT_EQ(Escolhido(Controle<QComboBox>(d->TabBalanca(), 3055)), "Filizola MF");
    EXPECT_EQ(Controle<QComboBox>(d->TabBalanca(), 3054)->currentIndex(), -1);
    // A missing switch of the Bematech file shows "Ligado"; Daruma values not stored stay unselected.
    EXPECT_EQ(Escolhido(Controle<QComboBox>(d->TabImpressora()->Bematech(), 3033)), "Ligado");
    EXPECT_EQ(Controle<QComboBox>(d->TabImpressora()->Daruma(), 3029)->currentIndex(), -1);
    EXPECT_EQ(Escolhido(Controle<QComboBox>(d->TabImpressora()->Daruma(), 3030)), "Desligado");
}

TEST_F(ConfigJanela, CadaModeloHabilitaSoAPaginaDaSuaMarca) {
    auto d = Abre();
    auto* modelos = Controle<QComboBox>(d->TabImpressora(), 3024);
    QTabWidget* marcas = d->TabImpressora()->Marcas();
    for (const auto& modelo : ModelosImpressoraFiscal()) {
        SCOPED_TRACE(modelo);
        Escolhe(modelos, modelo);
        const int pagina = PaginaDaMarca(modelo);
        EXPECT_EQ(marcas->currentIndex(), pagina);
        // Both the tab and the page widget are checked on every brand. For a Daruma model, for
        // instance, the Daruma page is enabled and the other four are not.
        for (int i = 0; i < kTotalPaginasMarca; ++i) {
            EXPECT_EQ(marcas->isTabEnabled(i), i == pagina) << i;
            EXPECT_EQ(marcas->widget(i)->isEnabled(), i == pagina) << i;
        }
    }
}

TEST_F(ConfigJanela, EnterPercorreOsCamposEmOrdemEAcionaOOk) {
    auto d = Abre();
    Preenche(*d);
    d->Pastas()->setCurrentIndex(1);
    Foca(Controle<QLineEdit>(d->TabTEF(), 3037));
    // Starts from 3037, so seven presses of Enter visit the remaining folders. The sequence is the
    // pages' field order, in which 3058 follows 3038 although its number is higher.
    const int32_t ordem[] = {3038, 3058, 3059, 3039, 3040, 3041, 3042};
    for (const int32_t id : ordem) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(IdDoFoco(), id);
    }
    // Past the last field of a page the next page opens on its first field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(d->Pastas()->currentIndex(), 2);
    EXPECT_EQ(IdDoFoco(), 3054);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(IdDoFoco(), 3055);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(IdDoFoco(), 3056);
    // Past the last page the focus leaves the pages for the OK button, and Enter presses it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(IdDoFoco(), 1);
    EXPECT_TRUE(d->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Lets queued events run before the result is read, so that work the key press left pending is
    // finished.
    QApplication::processEvents();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // Modelo and Cheque being stored shows that Enter on the button went through the full save and
    // did not merely close the window.
    EXPECT_EQ(ValoresDaChave(kChaveImpressoraFiscal).size(), 2u);
}

TEST_F(ConfigJanela, EnterNumaPaginaNuncaFechaODialogo) {
    auto d = Abre();
    d->Pastas()->setCurrentIndex(2);
    Foca(Controle<QComboBox>(d->TabBalanca(), 3054));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    // Back past the first field: the previous page, on its last field.
    EXPECT_EQ(d->Pastas()->currentIndex(), 1);
    EXPECT_EQ(IdDoFoco(), 3042);
    // This is the check that matters for the title: Rejected is also the result of a dialog still
    // open, so the line below could not tell the two apart.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
}

TEST_F(ConfigJanela, TeclasDePaginaTrocamAsPastas) {
    auto d = Abre();
    d->Pastas()->setCurrentIndex(1);
    Foca(Controle<QLineEdit>(d->TabTEF(), 3040));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(d->Pastas()->currentIndex(), 2);
    EXPECT_EQ(IdDoFoco(), 3054);
    // The pages form a ring: forward from page 2 comes page 0, and back from page 0 comes page 2.
    // Moving forward puts the focus on the first field of the page reached.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(d->Pastas()->currentIndex(), 0);
    EXPECT_EQ(IdDoFoco(), 3024);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(d->Pastas()->currentIndex(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(d->Pastas()->currentIndex(), 1);
    EXPECT_EQ(IdDoFoco(), 3042);   // going back, the page opens on its last field
}

TEST_F(ConfigJanela, F1MostraOTopicoDoCampo) {
    // Points the help folder at the source tree, so that F1 finds its pages without an installed
    // product.
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Ajuda", ZtSourceDir() + "data/Ajuda/");
    auto d = Abre();
    // The page without a topic is tried first; after the printer page had opened the help window,
    // its absence could no longer be checked.
    d->Pastas()->setCurrentIndex(2);
    Foca(Controle<QComboBox>(d->TabBalanca(), 3054));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(JanelaAjuda(), nullptr);   // the scale page has no topic
    d->Pastas()->setCurrentIndex(0);
    Foca(Controle<QComboBox>(d->TabImpressora(), 3024));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    ASSERT_NE(JanelaAjuda(), nullptr);
    EXPECT_TRUE(JanelaAjuda()->source().toLocalFile().endsWith(QStringLiteral("data/Ajuda/Lumeta/impressora.html")));
    EXPECT_FALSE(JanelaAjuda()->toPlainText().isEmpty());
}

TEST_F(ConfigJanela, CapturasDasPaginas) {
    auto d = Abre();
    Preenche(*d);
    const std::string pasta = ZtBinDir() + "../capturas/";
    std::filesystem::create_directories(pasta);
    const char* const nomes[] = {"config-impressora", "config-tef", "config-balanca"};
    for (int i = 0; i < 3; ++i) {
        d->Pastas()->setCurrentIndex(i);
        // The page switch is laid out and painted through the event loop; grabbing the window
        // after the events have run shows the new page settled.
        QApplication::processEvents();
        EXPECT_TRUE(d->grab().save(QString::fromStdString(pasta + nomes[i] + ".png")));
    }
    d->Pastas()->setCurrentIndex(0);
    // One model for each brand is enough, as choosing it brings that brand's page to the front.
    const std::pair<const char*, const char*> marcas[] = {{"Bematech MP-4000 TH FI", "bematech"},
                                                          {"Daruma FS 700", "daruma"},
                                                          {"Elgin IF MFD FIT 1E", "elgin"},
                                                          {"Epson TM-T88 FBII", "epson"},
                                                          {"Sweda IF ST200", "sweda"}};
    for (const auto& [modelo, nome] : marcas) {
        Escolhe(Controle<QComboBox>(d->TabImpressora(), 3024), modelo);
        QApplication::processEvents();
        const std::string arquivo = pasta + "config-marca-" + nome + ".png";
        EXPECT_TRUE(d->grab().save(QString::fromStdString(arquivo)));
        // A successful save says little about the picture, so a file of 1000 bytes or less is
        // refused as well.
        EXPECT_GT(std::filesystem::file_size(arquivo), 1000u);
    }
}

// The drivers and the makers' libraries, created after the dialog saved, read what it wrote.
TEST_F(ConfigJanela, DriverCriadoDepoisLeOQueODialogoGravou) {
    auto janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas uso(janelas);
    // Epson's and Sweda's libraries find their port themselves (the page
    // chooses none): COM1.
    struct Caso {
        const char* modelo;
        const char* marca;
        bool portaDoDialogo;
    };
    const Caso casos[] = {{"Bematech MP-4000 TH FI", "bematech", true},
                          {"Daruma FS 700", "daruma", true},
                          {"Elgin IF MFD FIT 1E", "elgin", true},
                          {"Epson TM-T88 FBII", "epson", false},
                          {"Sweda IF ST200", "sweda", false}};
    for (const auto& [modelo, marca, portaDoDialogo] : casos) {
        SCOPED_TRACE(modelo);
        {
            // The dialog lives only inside this block. Once it is destroyed the printer calls
            // below can rely on nothing but what was stored.
            auto d = Abre();
            Preenche(*d);
            // Comes after Preenche, which always picks the Bematech model. The Bematech, Daruma
            // and Elgin ports were all set to the same one, so each of those brands finds its
            // port.
            Escolhe(Controle<QComboBox>(d->TabImpressora(), 3024), modelo);
            QTest::mouseClick(Botao(*d, 1), Qt::LeftButton);
            ASSERT_EQ(d->result(), QDialog::Accepted);
        }
        ASSERT_TRUE(InicializaImpressoraFiscal());
        std::string lido, cheque;
        EXPECT_TRUE(PegaModeloPortaRegistry(&lido, nullptr, &cheque));
        EXPECT_EQ(lido, modelo);
        EXPECT_EQ(cheque, "0");
        EXPECT_TRUE(AbrePortaSerial());
        EXPECT_TRUE(VerificaImpressoraLigada());
        // The simulated printer answers on the port the dialog chose.
        const std::string porta = portaDoDialogo ? Porta() : std::string("COM1");
        // The folder's name joins brand and port: "epson-COM1" for Epson, or "daruma-" followed by
        // the chosen port. A driver that opened another port would leave this folder missing.
        EXPECT_TRUE(std::filesystem::is_directory(m_root.path() + "ecfsim/" + marca + "-" + porta));
        // Port and driver are closed in each round, so that the next model starts from its own
        // initialization.
        EXPECT_TRUE(FechaPortaSerial());
        EXPECT_TRUE(FinalizaImpressoraFiscal());
    }
}

}  // namespace

namespace {

TEST_F(ConfigJanela, ExportacaoMostraODialogoModalEDizSeFoiOk) {
    for (const int32_t botao : {1, 2}) {
        // The export does not return until the dialog closes, so the click is queued beforehand;
        // the zero timer fires once the modal dialog's event loop runs. A failed ASSERT leaves
        // only the lambda, not the test.
        QTimer::singleShot(0, [botao] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            QTest::mouseClick(Controle<QPushButton>(modal, botao), Qt::LeftButton);
        });
        // Button 1 must give true and button 2 false.
        EXPECT_EQ(ConfiguraImpressoraFiscal(false), botao == 1);
    }
}

}  // namespace
