#pragma once
// What a TEF exchange reaches of the screen it runs for: the window that owns
// its message boxes, the closing of the progress window before a box the
// operator must answer, the manager's text for the operator and the COO log of
// a receipt printed outside the sale. The sales screen's interface extends it.
#include <string>

#include "platform/win/WinTypes.h"

class IDonoTEF {
public:
    virtual ~IDonoTEF() = default;

    // The window that owns message boxes opened on the screen's behalf.
    virtual HWND GetJanela() = 0;

    virtual void RegistraLogCOO(WORD tipoDocumento) = 0;

    // Closes the screen's progress window, as is done before any box the
    // operator must answer.
    virtual void FimProgresso() = 0;

    // The TEF manager's text for the operator, from an answer that carries a
    // receipt: shown without blocking (the timed message window) for that long.
    virtual void ExibeTextoOperadorTEF(const std::string& texto, DWORD milissegundos) = 0;
};
