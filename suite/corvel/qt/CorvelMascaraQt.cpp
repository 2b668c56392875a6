/*
 * Translates a suite mask into Qt's input mask and pulls the cursor back after a click past the
 * typed text. SetMascara keeps the suite mask as well, because FimDigitado compares it with the
 * displayed text position by position.
 */
#include "suite/corvel/qt/CorvelMascara.h"

#include <QMouseEvent>

CZTEditMascara::CZTEditMascara(QWidget* pai) : QLineEdit(pai) {}

QString CZTEditMascara::MascaraQt(const std::string& mascara) {
    static const QString especiais = QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\");
    QString qt;
    for (char c : mascara) {
        switch (c) {
        case '1': qt += QLatin1Char('0'); break;   // a digit, not required while typing
        case 'A': qt += QLatin1Char('a'); break;
        case 'X': qt += QLatin1Char('x'); break;
        default:
            // A fixed character that Qt would read as a mask code needs a backslash to stand as
            // itself.
            if (especiais.contains(QLatin1Char(c))) qt += QLatin1Char('\\');
            qt += QLatin1Char(c);
        }
    }
    return qt;
}

void CZTEditMascara::SetMascara(const std::string& mascara) {
    m_mascara = mascara;
    setInputMask(mascara.empty() ? QString() : MascaraQt(mascara));
}

int CZTEditMascara::FimDigitado() const {
    const QString mostrado = displayText();
    int fim = 0;
    for (int i = 0; i < mostrado.size() && i < static_cast<int>(m_mascara.size()); ++i) {
        const char m = m_mascara[static_cast<size_t>(i)];
        const bool entrada = m == '1' || m == 'A' || m == 'X';
        // Fixed characters do not count as typed: with mask "11111-1" and "12" typed, the "-" is
        // skipped and the result is 2.
        if (entrada && mostrado[i] != QLatin1Char(' ')) fim = i + 1;
    }
    return fim;
}

void CZTEditMascara::mousePressEvent(QMouseEvent* evento) {
    QLineEdit::mousePressEvent(evento);
    // Moving the cursor would drop a selection, so one is left as it is.
    if (m_mascara.empty() || hasSelectedText()) return;
    const int fim = FimDigitado();
    if (cursorPosition() > fim) setCursorPosition(fim);
}
