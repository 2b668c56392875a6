#pragma once
// The suite's window controls used by the till's frame: the about box, the
// frame's toolbar and the grid initialisation.
#include <QIcon>
#include <QString>
#include <QToolBar>
#include <functional>
#include <string>
#include <vector>

class QDialog;
class QMainWindow;
class QWidget;

// Shows the suite's about box of a product: the product title (CP1252), the
// module's two-letter code and the number of the program's icon resource.
// Modal; returns the dialog's result (1 when closed with OK).
int ZTAboutBox(const std::string& titulo, const std::string& siglaModulo, unsigned recurso,
               QWidget* pai = nullptr);
// The about box, built and not shown: the caller owns it.
QDialog* ZTCriaAboutBox(const std::string& titulo, const std::string& siglaModulo, unsigned recurso,
                        QWidget* pai = nullptr);
// How ZTAboutBox and ZTExecutaDialogo run their dialog: by default QDialog::exec. Tests install
// their own runner so no modal loop starts. Returns the previous runner.
using ZTExecutorDialogo = std::function<int(QDialog&)>;
ZTExecutorDialogo ZTDefineExecutorDialogo(ZTExecutorDialogo executor);
// Runs a suite dialog modally through the installed runner (the about box and
// the utility library's dialogs use it); returns the dialog's result.
int ZTExecutaDialogo(QDialog& dialogo);

// Prepares the suite's grid controls; true once prepared (a second call does
// nothing more).
bool InicializaGrid();
bool ZTGridInicializado();

// The frame's toolbar: flat, docked at the top, neither movable nor floating,
// tooltips on. Its buttons come from a toolbar resource: a numbered list of
// commands that the program registers before loading it.
class CZTToolBar : public QToolBar {
public:
    struct Botao {
        int comando = 0;     // 0 is a separator
        QString texto;       // tooltip and status text
        QIcon icone;
    };

    explicit CZTToolBar(QWidget* pai = nullptr);

    // Docks the toolbar at the top of the frame under window id `id`
    // (objectName). False for no frame.
    bool CreateEx(QMainWindow* frame, unsigned id = 59392);
    // Replaces the buttons by those of resource `recurso`; false when the
    // resource is not registered.
    bool LoadToolBar(unsigned recurso);
    // The button of a command; null when the toolbar has none.
    QAction* Acao(int comando) const;

    static void RegistraRecurso(unsigned recurso, std::vector<Botao> botoes);
};
