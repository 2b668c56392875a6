/*
 * Translates the suite's edit masks into Qt input masks and applies them, so "111.111-11" becomes
 * "000.000-00"; an empty mask removes the masking.
 */
#include "suite/corvel/CorvelMascara.h"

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
            // Escaped, the character is shown as itself: a '0' in the suite's mask is a literal,
            // and only '1' asks for a digit.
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
