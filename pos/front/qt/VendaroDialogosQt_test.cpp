// The prompt dialogs offscreen: controls by number, what OK keeps and refuses.
#include "pos/front/qt/VendaroDialogosQt.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/errors/ZTMensagem.h"
#include "foundation/ui/PedidoAutorizacao.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "suite/corvel/qt/CorvelMascara.h"
#include "suite/rubesk/RubeskQt.h"

namespace {

// Looks a control up by its number, which the dialogs carry as objectName. The search goes down
// through nested widgets and also matches the type, so asking for 1133 as a QLabel when it is a
// QLineEdit gives nullptr; tests that use several controls assert the pointers first.
template <typename W>
W* Controle(QWidget& dialogo, int id) {
    return dialogo.findChild<W*>(QString::number(id));
}

// The scope takes the scripted box as its constructor argument, so m_caixas has to stay declared
// above m_escopo. Every test gets a new box object, and its count starts at zero.
class DialogosQtTeste : public ZtRootTest {
protected:
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        InstalaMensagensTeste(m_root.path());
    }
    // The registry key belongs to the whole process, so it is taken back here and the next test
    // does not inherit it.
    void TearDown() override { AfxSetRegistryKey(nullptr); }
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
};

// Sends real key events, so masks, upper-casing and length limits act as they do for an operator.
// The cursor goes to the start without selecting: a masked edit then fills from its first
// position, while text already in a plain edit would stay behind the typed characters.
void Digita(QLineEdit* edit, const char* texto) {
    edit->setFocus();
    edit->home(false);
    QTest::keyClicks(edit, texto);
}

TEST_F(DialogosQtTeste, ConsumerDocumentAndNameChecks) {
    CVendaroConsumidor dialogo;
    dialogo.SetNomeObrigatorio(1);
    auto* tipo = Controle<QComboBox>(dialogo, 1140);
    auto* documento = Controle<CZTEditMascara>(dialogo, 1141);
    auto* nome = Controle<QLineEdit>(dialogo, 1300);
    ASSERT_TRUE(tipo && documento && nome && Controle<QLineEdit>(dialogo, 1303));
    EXPECT_EQ(documento->GetMascara(), "111.111.111-11");
    // The mask edit keeps its own message off, so the refusal below comes from accept() and the
    // count is exactly one box.
    EXPECT_FALSE(documento->GetMostrarMensagem());
    EXPECT_EQ(nome->maxLength(), 30);
    EXPECT_EQ(Controle<QLineEdit>(dialogo, 1303)->maxLength(), 80);
    EXPECT_EQ(Controle<QLabel>(dialogo, 1142)->text(), "CPF:");

    // The check digits of 529982247 are 25: the weighted sums 295 and 347, times ten, leave 2 and
    // 5 modulo 11. Ending in 26, the number is complete but wrong in its last digit.
    Digita(documento, "52998224726");
    dialogo.accept();
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "CPF inválido.");
    EXPECT_NE(dialogo.result(), QDialog::Accepted);

    // Changing the type takes effect at once, before OK: the half-done CPF is dropped, the labels
    // change and GetJuridica() already answers 1.
    tipo->setCurrentIndex(1);
    // The mask keeps its separators in text() even when no digit is typed, so they are stripped
    // before testing for empty.
    EXPECT_TRUE(documento->text().remove('.').remove('/').remove('-').isEmpty());
    // Qt holds the label in Unicode, while the expected literal is in the program's code page;
    // without the conversion the accented letter would not compare equal.
    EXPECT_EQ(Utf8ToCp1252(Controle<QLabel>(dialogo, 1301)->text().toStdString()), "Razão Social:");
    EXPECT_EQ(dialogo.GetJuridica(), 1);
    Digita(documento, "11222333000181");
    // The CNPJ is valid this time, so the check gets as far as the compulsory name, and the box
    // names the field as the company type labels it.
    dialogo.accept();
    EXPECT_EQ(m_caixas->last().text, "Razão Social deve ser informada");
    nome->setText("Loja Exemplo");
    dialogo.accept();
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    // The document is kept with its punctuation: the 14 digits typed come back as 18 characters.
    EXPECT_EQ(dialogo.GetCPF_CNPJ(), "11.222.333/0001-81");
    EXPECT_EQ(dialogo.GetNome(), "Loja Exemplo");
}

// The name is not compulsory here and no document is typed, yet an address alone is refused: it
// needs a name to go with it. The expected text is loaded by number, so rewording message 117 does
// not break the test.
TEST_F(DialogosQtTeste, ConsumerAddressWithoutNameShowsMessage117) {
    CVendaroConsumidor dialogo;
    Controle<QLineEdit>(dialogo, 1303)->setText("Rua A, 1");
    dialogo.accept();
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(117, "JQ"));
}

TEST_F(DialogosQtTeste, AuthorisationEditsTakeFifteenCharactersInUpperCase) {
    REG_DPL_CONTROLE registro{};
    CVendaroAutorizacao dialogo(nullptr, registro);
    auto* usuario = Controle<QLineEdit>(dialogo, 1264);
    auto* senha = Controle<QLineEdit>(dialogo, 1265);
    ASSERT_TRUE(usuario && senha);
    // Sixteen characters are typed into an edit of fifteen: the final 6 is lost and the letters
    // come out in capitals.
    Digita(usuario, "supervisor123456");
    EXPECT_EQ(usuario->text(), "SUPERVISOR12345");
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(senha->maxLength(), 15);
}

// The box names the action of the request open when it is made, and only
// while it is open: a request that ended leaves nothing on the next box.
TEST_F(DialogosQtTeste, AuthorisationBoxNamesOnlyTheOpenRequest) {
    REG_DPL_CONTROLE registro{};
    // Builds a new dialog on every call, because the title is settled at construction. Joining the
    // titles of all group boxes makes an empty result mean that none of them has one.
    const auto titulo = [&registro] {
        CVendaroAutorizacao dialogo(nullptr, registro);
        std::string texto;
        for (QGroupBox* g : dialogo.findChildren<QGroupBox*>()) texto += g->title().toStdString();
        return texto;
    };
    EXPECT_EQ(titulo(), "");
    {
        const CPedidoAutorizacao fora(NomeDireito(9));
        EXPECT_EQ(titulo(), "Autorizar: Cancelamento");
        {
            // Requests nest: the inner one hides the outer while it lives, and its destructor
            // brings the outer name back rather than clearing it.
            const CPedidoAutorizacao dentro("Troca de operador");
            EXPECT_EQ(titulo(), "Autorizar: Troca de operador");
        }
        EXPECT_EQ(titulo(), "Autorizar: Cancelamento");
    }
    EXPECT_EQ(titulo(), "");
    EXPECT_EQ(CPedidoAutorizacao::Atual(), "");
}

// The first group gives the bank, the second the agency with its fifth digit set off by a dash
// (12345 becomes 1234-5), and the two after the second mark give the clearing code and the cheque
// number. Leading zeros stay, since the parts are strings.
TEST_F(DialogosQtTeste, ChequeLineSplitOnConfirm) {
    CVendaroLeCheques dialogo;
    Controle<QLineEdit>(dialogo, 1133)->setText("<237 12345< 018 000567 8012> 34567890 1:");
    dialogo.accept();
    std::string banco, agencia, conta, compensacao, numero;
    ASSERT_TRUE(dialogo.GetDadosCheque(banco, agencia, conta, compensacao, numero));
    EXPECT_EQ(banco, "237");
    EXPECT_EQ(agencia, "1234-5");
    EXPECT_EQ(conta, "3456789-000");
    EXPECT_EQ(compensacao, "018");
    EXPECT_EQ(numero, "000567");
}

// The cheque reader's line (or the operator's value) goes where the cursor
// is when the dialog opens, and its Enter confirms it.
TEST_F(DialogosQtTeste, ChequeLineAndAuxiliaryValueOpenOnTheirEdit) {
    CVendaroLeCheques cheque;
    CVendaroControleAuxiliar auxiliar;
    auxiliar.SetRotuloValor("Letra de Controle:", "");
    const struct {
        QDialog* dialogo;
        int edit;
        const char* digitado;
    } casos[] = {{&cheque, 1133, "<237 12345< 018 000567 8012> 34567890 1:"}, {&auxiliar, 1288, "B"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.dialogo->objectName().toStdString());
        caso.dialogo->show();
        caso.dialogo->activateWindow();
        // Focus is given only in an active window, so focusWidget() means nothing before this
        // wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(caso.dialogo));
        QWidget* foco = QApplication::focusWidget();
        EXPECT_EQ(foco, Controle<QLineEdit>(*caso.dialogo, caso.edit));
        // Typed into whatever holds the focus, not into the edit found by number, as a reader's
        // keystrokes would arrive.
        QTest::keyClicks(foco, caso.digitado);
        QTest::keyClick(foco, Qt::Key_Return);
        EXPECT_EQ(caso.dialogo->result(), QDialog::Accepted);
    }
    std::string banco, agencia, conta, compensacao, numero;
    ASSERT_TRUE(cheque.GetDadosCheque(banco, agencia, conta, compensacao, numero));
    EXPECT_EQ(numero, "000567");
    EXPECT_EQ(auxiliar.GetValor(), "B");
}

// GetValor() returns what accept() stored, not the live edit, so the typed B replaces the initial
// A only on confirmation.
TEST_F(DialogosQtTeste, AuxiliaryValueShowsLabelAndKeepsValue) {
    CVendaroControleAuxiliar dialogo;
    dialogo.SetRotuloValor("Letra de Controle:", "A");
    EXPECT_EQ(Controle<QLabel>(dialogo, 1289)->text(), "Letra de Controle:");
    Controle<QLineEdit>(dialogo, 1288)->setText("B");
    dialogo.accept();
    EXPECT_EQ(dialogo.GetValor(), "B");
}

TEST_F(DialogosQtTeste, CardAdministratorStaysOpenOnCancelEscapeAndCloseBox) {
    CZTAppInfo app;
    std::strcpy(app.GetControle().cCodigoEmpresa, "LOJA1");
    CVendaroSolicitaOperadora dialogo(nullptr, app);
    dialogo.show();
    dialogo.reject();
    EXPECT_TRUE(dialogo.isVisible());
    // Escape reaches QDialog's key handling, which calls reject(); the override does nothing, so
    // the dialog stays. The close box takes the other route, through closeEvent().
    QTest::keyClick(&dialogo, Qt::Key_Escape);
    EXPECT_TRUE(dialogo.isVisible());
    dialogo.close();
    EXPECT_TRUE(dialogo.isVisible());
    EXPECT_TRUE(Controle<QRadioButton>(dialogo, 1295)->isChecked());
    // No such customer: the box, and the dialog stays.
    Controle<QLineEdit>(dialogo, 1294)->setText("999");
    dialogo.accept();
    EXPECT_TRUE(dialogo.isVisible());
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Informe administradora do Cartão.");
    EXPECT_EQ(m_caixas->last().caption, "Cartão");
    // hide() calls neither reject() nor closeEvent(), so it can take down a dialog that refuses
    // both.
    dialogo.hide();
}

}  // namespace

namespace {

class OperadoraTeste : public LeitoresLojaTeste {};

TEST_F(OperadoraTeste, FoundAdministratorWithDebitReturnsPointerAndChoiceTwo) {
    REG_DPL_CLIENTES cliente{};
    cliente.lPonteiroCliente = 77;
    std::strcpy(cliente.cCodigo, "ADM01");
    std::strcpy(cliente.cNome, "REDE CARTOES");
    EscreveArquivo(Caminho(ARQ_DPL_CLIENTES), std::vector<REG_DPL_CLIENTES>{cliente});
    // The company must be set before the dialog is built: the lookup already points at that
    // company's customers' file straight after construction.
    std::strcpy(m_app->GetControle().cCodigoEmpresa, kEmpresa);
    CVendaroSolicitaOperadora dialogo(nullptr, *m_app);
    auto* administradora = Controle<CEditClienteDpl>(dialogo, 1294);
    ASSERT_NE(administradora, nullptr);
    EXPECT_FALSE(administradora->GetUtilizarF6());
    EXPECT_EQ(administradora->GetArquivos(), std::vector<std::string>{Caminho(ARQ_DPL_CLIENTES)});
    dialogo.show();
    dialogo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    // The dialog opens on its edit: typed where the focus stands and left,
    // the lookup finds it and shows its name in 1297.
    EXPECT_EQ(QApplication::focusWidget(), administradora);
    QTest::keyClicks(QApplication::focusWidget(), "ADM01");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(administradora->GetPosicaoCli(), 77u);
    EXPECT_EQ(Controle<QLabel>(dialogo, 1297)->text(), "REDE CARTOES");
    // The two radio buttons exclude each other, so choosing 1296 clears 1295, and the choice
    // returned becomes 2.
    Controle<QRadioButton>(dialogo, 1296)->click();
    EXPECT_FALSE(Controle<QRadioButton>(dialogo, 1295)->isChecked());
    dialogo.accept();
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    // Both start at zero, so 77 and 2 can only have come from the dialog.
    int32_t ponteiro = 0;
    BYTE escolha = 0;
    ASSERT_TRUE(dialogo.GetAdministradora(ponteiro, escolha));
    EXPECT_EQ(ponteiro, 77);
    EXPECT_EQ(escolha, 2);
}

}  // namespace
