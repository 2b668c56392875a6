/*
 * Joins Qt line edits to the suite's edit logic. Typed text goes through textChanged into
 * SetTexto, while changes made by code come back through Atualizado and Reescreve; m_lendo and
 * m_escrevendo keep the two directions from triggering each other.
 */
#include <QKeyEvent>

#include "platform/win/CodePage.h"
#include "suite/corvel/CorvelEdit.h"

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
    setText(QString::fromStdString(GetTexto()));
    // Typed or set with setText: either way the value follows the text.
    QObject::connect(this, &QLineEdit::textChanged, this, [this](const QString& texto) {
        if (m_escrevendo) return;
        m_lendo = true;
        SetTexto(Utf8ToCp1252(texto.toStdString()));
        m_lendo = false;
    });
    QObject::connect(this, &QLineEdit::editingFinished, this, [this] { Reescreve(); });
}

void CZTEditValor::Atualizado() {
    // While the operator types, the text stays as typed; reformatting "1" to "1,00" at each key
    // would disturb the entry.
    if (!m_lendo) Reescreve();
}

void CZTEditValor::Reescreve() {
    const QString texto = QString::fromStdString(Cp1252ToUtf8(GetTexto()));
    if (text() == texto) return;
    // Reading the shown text back would lose hidden decimals: at scale 4, 19999 shows as "1,99"
    // and would return as 19900.
    m_escrevendo = true;
    setText(texto);
    m_escrevendo = false;
}

void CZTEditValor::focusOutEvent(QFocusEvent* evento) {
    Reescreve();
    CBaseEditExHV::focusOutEvent(evento);
}
