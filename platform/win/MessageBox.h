#pragma once
// Plain message boxes. The answer codes are the Windows ones (IDOK, IDYES ...).
// A backend shows them: the Qt one in a GUI program, a scripted one in tests.
// With no backend installed nothing blocks: the text goes to the log and the
// box's default button is the answer.
#include <memory>
#include <string>

#include "platform/win/WinTypes.h"

class IMessageBoxBackend {
public:
    virtual ~IMessageBoxBackend() = default;
    // text and caption are CP1252; type is the MB_* style; returns an ID* answer.
    virtual int Show(const std::string& text, const std::string& caption, UINT type) = 0;
};

// Installs a backend for the whole process (null: the headless default).
void SetMessageBoxBackend(std::shared_ptr<IMessageBoxBackend> backend);
std::shared_ptr<IMessageBoxBackend> GetMessageBoxBackend();

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The framework's box: the application's title as caption.
int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0);
void SetAfxAppTitle(const std::string& title);
// The answer a box of this style gives when nobody presses anything.
int DefaultMessageBoxAnswer(UINT type);
