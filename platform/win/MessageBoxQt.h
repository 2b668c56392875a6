#pragma once
// The message-box backend of the GUI programs: a QMessageBox with the buttons,
// icon and default button of the Windows style. Never installed by itself: a
// GUI program calls InstallQtMessageBoxBackend() once its QApplication exists.
#include <memory>
#include <string>

#include "platform/win/MessageBox.h"

class QMessageBox;

class QtMessageBoxBackend : public IMessageBoxBackend {
public:
    // Shows the box on the GUI thread (waiting for it from any other thread).
    // Without a QApplication the box's default button answers.
    int Show(const std::string& text, const std::string& caption, UINT type) override;

    // Builds the box without showing it, for Show and for tests.
    static std::unique_ptr<QMessageBox> Build(const std::string& text, const std::string& caption, UINT type);
    // The Windows answer for the button pressed (null: the box was closed).
    static int AnswerFor(const QMessageBox& box, UINT type);
};

void InstallQtMessageBoxBackend();

// Qt's own texts (the standard buttons of message boxes and dialogs: "Sim",
// "Não", "Cancelar") in Portuguese, from Qt's translation catalogue
// (qtbase_pt_BR). False when the catalogue is not installed.
bool InstallQtPortugueseTranslation();
