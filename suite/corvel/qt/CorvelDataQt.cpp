/*
 * Converts between the masked text of a date field and a 16-bit number, the kind choosing both the
 * mask and the conversion. SetTipoData has to come before SetDataComoNumero or SetHoje, which
 * write by the kind in force.
 */
#include "suite/corvel/qt/CorvelData.h"

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"

CZTEditData::CZTEditData(QWidget* pai) : QLineEdit(pai) { SetTipoData(0); }

void CZTEditData::SetTipoData(int tipo) {
    // Any kind but 3 is taken as a day.
    m_tipo = tipo == 3 ? 3 : 0;
    setInputMask(m_tipo == 3 ? QStringLiteral("00/0000") : QStringLiteral("00/00/0000"));
}

void CZTEditData::SetHoje() { SetDataComoNumero(m_tipo == 3 ? PegaMAHoje() : PegaDMAHoje()); }

uint16_t CZTEditData::GetDataComoNumero() const {
    const std::string texto = text().toStdString();
    if (m_tipo != 3) return TextoParaDMA(texto);
    const QStringList partes = text().split(QLatin1Char('/'));
    if (partes.size() != 2) return 0;
    bool okMes = false, okAno = false;
    const int mes = partes[0].toInt(&okMes), ano = partes[1].toInt(&okAno);
    // A blank month field reads as "/", whose two empty parts fail toInt and give 0, as month 13
    // does.
    if (!okMes || !okAno || mes < 1 || mes > 12 || ano < 1927 || ano > 2026) return 0;
    return MontaMA(static_cast<uint16_t>(mes), static_cast<uint16_t>(ano));
}

void CZTEditData::SetDataComoNumero(uint16_t numero) {
    if (numero == 0) {
        clear();
        return;
    }
    char texto[32] = {};
    if (m_tipo == 3)
        MAParaTexto(numero, texto, true);
    else
        DMAParaTexto(numero, texto, true);
    setText(QString::fromLatin1(texto));
}
