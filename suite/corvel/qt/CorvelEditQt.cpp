/*
 * Keeps a line edit's text and the value in CZTEditValorLogica in step, and decides what F6 and
 * Enter do. Typed text goes through textChanged to SetTexto; changes made through the logic come
 * back through Atualizado to Reescreve. The flags m_lendo and m_escrevendo stop one direction from
 * setting off the other. Enter and loss of focus both end in ConfereTexto.
 */
#include <QKeyEvent>

#include "platform/win/CodePage.h"
#include "suite/corvel/qt/CorvelEdit.h"

CBaseEditExHV::CBaseEditExHV(QWidget* pai) : QLineEdit(pai) {}

void CBaseEditExHV::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_F6) {
        if (!m_utilizarF6) {
            evento->ignore();  // the window's own key
            return;
        }
        if (m_acaoF6) m_acaoF6();
        evento->accept();
        return;
    }
    QLineEdit::keyPressEvent(evento);
}

CZTEditValor::CZTEditValor(int escala, QWidget* pai) : CBaseEditExHV(pai), CZTEditValorLogica(escala) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Set before the connect below, so this first text is not read back as input.
    setText(QString::fromStdString(GetTexto()));
    // Typed or set with setText: either way the value follows the text.
    QObject::connect(this, &QLineEdit::textChanged, this, [this](const QString& texto) {
        if (m_escrevendo) return;
        // While this is set Atualizado leaves the text alone, so "2,5" is not reformatted under
        // the operator's cursor.
        m_lendo = true;
        SetTexto(Utf8ToCp1252(texto.toStdString()));
        m_lendo = false;
    });
}

bool CZTEditValor::TextoValido() const {
    int64_t valor = 0;
    return LeTexto(Utf8ToCp1252(text().toStdString()), GetEscala(), GetCasasDecimais(), valor);
}

bool CZTEditValor::ConfereTexto() {
    if (TextoValido()) {
        Reescreve();
        return true;
    }
    // The box can take the focus from the field and lead back here through focusOutEvent; the
    // nested call refuses without a second box.
    if (m_conferindo) return false;
    m_conferindo = true;
    MostraValorInvalido(Utf8ToCp1252(text().toStdString()), GetCasasDecimais());
    setFocus(Qt::OtherFocusReason);
    selectAll();
    m_conferindo = false;
    return false;
}

void CZTEditValor::keyPressEvent(QKeyEvent* evento) {
    // Enter never passes a text that does not read (a dialog's default
    // button would take it).
    if ((evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) && !ConfereTexto()) {
        evento->accept();
        return;
    }
    CBaseEditExHV::keyPressEvent(evento);
}

void CZTEditValor::Atualizado() {
    if (!m_lendo) Reescreve();
}

void CZTEditValor::Reescreve() {
    const QString texto = QString::fromStdString(Cp1252ToUtf8(GetTexto()));
    // setText moves the cursor to the end and clears the undo history, so an equal text is left
    // untouched.
    if (text() == texto) return;
    m_escrevendo = true;
    setText(texto);
    m_escrevendo = false;
}

void CZTEditValor::focusOutEvent(QFocusEvent* evento) {
    CBaseEditExHV::focusOutEvent(evento);
    // Another window taking the focus (the message box itself) leaves nothing.
    const Qt::FocusReason motivo = evento->reason();
    if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason) return;
    ConfereTexto();
}
