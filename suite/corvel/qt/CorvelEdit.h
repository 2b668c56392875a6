#pragma once
// The suite's edit controls on Qt 6 Widgets:
//
//   CBaseEditExHV   the edit base: SetUtilizarF6 / GetUtilizarF6. A control
//                   that does not use F6 ignores the key, so it reaches the
//                   window (the sales screen's summary closing); one that uses
//                   it calls the F6 action (SetAcaoF6) and consumes the key.
//   CZTEditValor    money value edit (4 implied decimals), right-aligned.
//   CZTEditValorEx  the same with 8 implied decimals.
//
// The value edits carry their Qt-free logic (CZTEditValorLogica, ValorEdit.h)
// as a base: SetCasasDecimais, SetValor/GetValor, SetOpcao, SetModo,
// EmModoPercentual, GetTexto/SetTexto. The window shows GetTexto() after every
// change made through these calls (so textChanged fires, as the sales screen's
// "on change" handlers need); what the operator types, or a caller puts with
// setText, is read on every change (CZTEditValorLogica::LeTexto, the one reading
// of the till's values) and the text is rewritten in the field's format when
// the field loses the focus or Enter is pressed. A typed text that does not
// read is never replaced by another amount: leaving the field or Enter shows
// the refusal, keeps the text as typed and puts the focus back; Enter is
// consumed, so a dialog's default button does not run.
#include <QLineEdit>
#include <functional>

#include "suite/corvel/ValorEdit.h"

class CBaseEditExHV : public QLineEdit {
public:
    explicit CBaseEditExHV(QWidget* pai = nullptr);

    // Whether the control uses the F6 key (default true).
    void SetUtilizarF6(bool utilizar) { m_utilizarF6 = utilizar; }
    bool GetUtilizarF6() const { return m_utilizarF6; }
    // What F6 does while the control uses it (a lookup opens its search).
    void SetAcaoF6(std::function<void()> acao) { m_acaoF6 = std::move(acao); }

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    bool m_utilizarF6 = true;
    std::function<void()> m_acaoF6;
};

class CZTEditValor : public CBaseEditExHV, public CZTEditValorLogica {
public:
    explicit CZTEditValor(QWidget* pai = nullptr) : CZTEditValor(4, pai) {}

    // Whether the text as it stands reads as a value of this field.
    bool TextoValido() const;
    // The refusal: true when the text reads (then rewritten in the field's
    // format); else the error box, the focus back on the field, false.
    bool ConfereTexto();

protected:
    CZTEditValor(int escala, QWidget* pai);
    void Atualizado() override;
    void keyPressEvent(QKeyEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;

private:
    void Reescreve();
    bool m_lendo = false;
    bool m_escrevendo = false;
    bool m_conferindo = false;
};

class CZTEditValorEx : public CZTEditValor {
public:
    explicit CZTEditValorEx(QWidget* pai = nullptr) : CZTEditValor(8, pai) {}
};
