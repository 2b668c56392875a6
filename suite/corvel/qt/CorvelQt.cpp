/*
 * Builds the about box, runs dialogs through a replaceable executor and fills toolbars from
 * registered button lists. ZTAboutBox passes the box from ZTCriaAboutBox to ZTExecutaDialogo,
 * which uses the executor set with ZTDefineExecutorDialogo or, without one, Qt's modal loop.
 * RegistraRecurso has to run before LoadToolBar asks for the same number. The executor, the button
 * lists and the grid flag are shared by the whole process.
 */
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>
#include <map>

#include "platform/win/CodePage.h"
#include "suite/corvel/qt/Corvel.h"

namespace {

ZTExecutorDialogo& Executor() {
    static ZTExecutorDialogo executor;
    return executor;
}

// Built on first use, so a call made while another file's statics are being set up still finds the
// map ready.
std::map<unsigned, std::vector<CZTToolBar::Botao>>& Recursos() {
    static std::map<unsigned, std::vector<CZTToolBar::Botao>> recursos;
    return recursos;
}

bool g_gridInicializado = false;

QString Texto(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

}  // namespace

// Without a parent the caller has to delete the box; the labels and layouts go with it. The object
// names let a caller find the labels through findChild.
QDialog* ZTCriaAboutBox(const std::string& titulo, const std::string& siglaModulo, unsigned recurso, QWidget* pai) {
    auto* caixa = new QDialog(pai);
    caixa->setObjectName(QStringLiteral("ZTAboutBox"));
    caixa->setWindowTitle(QStringLiteral("Sobre ") + Texto(titulo));
    auto* layout = new QVBoxLayout(caixa);
    auto* linha = new QHBoxLayout;
    auto* icone = new QLabel(caixa);
    // The number only names the label; the picture is the application's own icon, and without one
    // the label stays empty.
    icone->setObjectName(QString::number(recurso));
    const QIcon programa = QApplication::windowIcon();
    if (!programa.isNull()) icone->setPixmap(programa.pixmap(32, 32));
    linha->addWidget(icone);
    auto* textos = new QVBoxLayout;
    auto* produto = new QLabel(Texto(titulo), caixa);
    produto->setObjectName(QStringLiteral("produto"));
    QFont fonte = produto->font();
    fonte.setBold(true);
    produto->setFont(fonte);
    textos->addWidget(produto);
    auto* modulo = new QLabel(QStringLiteral("Módulo ") + Texto(siglaModulo), caixa);
    modulo->setObjectName(QStringLiteral("modulo"));
    textos->addWidget(modulo);
    textos->addWidget(new QLabel(QStringLiteral("ZT Rezoruvi"), caixa));
    linha->addLayout(textos);
    layout->addLayout(linha);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok, caixa);
    QObject::connect(botoes, &QDialogButtonBox::accepted, caixa, &QDialog::accept);
    layout->addWidget(botoes);
    return caixa;
}

int ZTAboutBox(const std::string& titulo, const std::string& siglaModulo, unsigned recurso, QWidget* pai) {
    // A parent does not delete the box a second time, since a destroyed QObject leaves its
    // parent's list.
    std::unique_ptr<QDialog> caixa(ZTCriaAboutBox(titulo, siglaModulo, recurso, pai));
    return ZTExecutaDialogo(*caixa);
}

int ZTExecutaDialogo(QDialog& dialogo) {
    // An empty std::function tests false, which selects the modal loop.
    if (Executor()) return Executor()(dialogo);
    return dialogo.exec();
}

ZTExecutorDialogo ZTDefineExecutorDialogo(ZTExecutorDialogo executor) {
    // After the swap the parameter holds the previous executor, which the caller can pass back
    // later to restore it.
    std::swap(Executor(), executor);
    return executor;
}

bool InicializaGrid() {
    g_gridInicializado = true;
    return true;
}

bool ZTGridInicializado() { return g_gridInicializado; }

CZTToolBar::CZTToolBar(QWidget* pai) : QToolBar(pai) {
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

bool CZTToolBar::CreateEx(QMainWindow* frame, unsigned id) {
    if (!frame) return false;
    setParent(frame);
    setObjectName(QString::number(id));
    frame->addToolBar(Qt::TopToolBarArea, this);
    return true;
}

bool CZTToolBar::LoadToolBar(unsigned recurso) {
    const auto it = Recursos().find(recurso);
    if (it == Recursos().end()) return false;
    // Cleared only once the number is found, so an unknown one leaves the present buttons in
    // place.
    clear();
    for (const auto& b : it->second) {
        // Command 0 stands for a separator; it gets no object name, so Acao(0) does not find it.
        if (b.comando == 0) {
            addSeparator();
            continue;
        }
        QAction* acao = addAction(b.icone, b.texto);
        // Acao looks the button up by this name.
        acao->setObjectName(QString::number(b.comando));
        acao->setToolTip(b.texto);
        acao->setStatusTip(b.texto);
    }
    return true;
}

QAction* CZTToolBar::Acao(int comando) const {
    for (QAction* a : actions())
        if (a->objectName() == QString::number(comando)) return a;
    return nullptr;
}

// Registering a number again replaces its list; a bar already loaded keeps its buttons until the
// next LoadToolBar.
void CZTToolBar::RegistraRecurso(unsigned recurso, std::vector<Botao> botoes) { Recursos()[recurso] = std::move(botoes); }
