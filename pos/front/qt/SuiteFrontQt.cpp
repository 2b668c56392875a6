/*
 * Thin forwards from the till's windows to the suite's grid, timer, about-box and context-help
 * calls; only the F1 handler decides something itself, namely which widget's topic opens.
 */
#include "pos/front/qt/SuiteFrontQt.h"

#include <QKeyEvent>
#include <QWidget>

#include "foundation/ui/qt/AjudaContexto.h"
#include "suite/corvel/qt/Corvel.h"
#include "suite/sintel/qt/SintelTimer.h"

void IniciaGradesSuite() { InicializaGrid(); }

bool IniciaTimerMemoria(QObject* janela) { return ZTSetTimerCheckMemory(janela); }

bool MostraSobreSuite() {
    ZTAboutBox("Tovra ECF", "JQ", 128);
    return true;
}

void PreparaAjudaTovra(QWidget* dialogo) {
    if (dialogo) dialogo->setProperty(kPropriedadeProgramaAjuda, QString::fromLatin1(kProgramaAjudaTovra));
}

bool TeclaAjudaTovra(QWidget* dialogo, QKeyEvent* evento) {
    if (!dialogo || !evento || evento->key() != Qt::Key_F1) return false;
    QWidget* foco = dialogo->focusWidget();
    // With no focused descendant, the dialog itself supplies the topic.
    MostraAjudaContexto(foco && dialogo->isAncestorOf(foco) ? foco : dialogo, "JQ");
    evento->accept();
    return true;
}
