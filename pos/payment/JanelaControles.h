#pragma once
// A closing dialog as its logic sees it: controls reached by their numbers.
// The Qt windows implement it (a setter never raises the control's change
// handler); tests use CJanelaControlesFalsa. Nothing here includes Qt.
#include <string>

#include "platform/win/WinTypes.h"

class IJanelaControles {
public:
    virtual ~IJanelaControles() = default;
    // The window that owns the message boxes the logic opens.
    virtual HWND GetJanela() = 0;
    virtual std::string GetTexto(int controle) = 0;
    virtual void SetTexto(int controle, const std::string& texto) = 0;
    virtual void Habilita(int controle, bool habilita) = 0;
    virtual bool Habilitado(int controle) = 0;
    virtual void Foca(int controle) = 0;
    // Ends the dialog (or the page) with OK or Cancel.
    virtual void Encerra(bool confirmado) = 0;
};
