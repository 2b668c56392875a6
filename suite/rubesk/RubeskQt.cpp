#include "suite/rubesk/RubeskQt.h"

#include <QFocusEvent>

namespace {

QString Texto(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

}  // namespace

CZTJQBaseEdit::CZTJQBaseEdit(QWidget* pai) : CBaseEditExHV(pai) {
    // Typed or set with setText by the window: the logic keeps the text.
    // An emptied field shows no name beside it: the name goes with the text
    // at once (the position follows when the field is resolved).
    QObject::connect(this, &QLineEdit::textChanged, this, [this](const QString& texto) {
        if (m_mostrando) return;
        Digitado(Utf8ToCp1252(texto.toStdString()));
        if (texto.isEmpty() && m_static) m_static->clear();
    });
    // Enter resolves too (a window that turns Enter into Tab leaves the field).
    QObject::connect(this, &QLineEdit::returnPressed, this, [this] { Resolve(); });
    installEventFilter(this);
}

void CZTJQBaseEdit::focusInEvent(QFocusEvent* evento) {
    // Filters installed last run first: stay ahead of the window's, so it
    // reads the resolved position when the field is left.
    installEventFilter(this);
    CBaseEditExHV::focusInEvent(evento);
}

bool CZTJQBaseEdit::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == this && evento->type() == QEvent::FocusOut) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) Resolve();
    }
    return CBaseEditExHV::eventFilter(alvo, evento);
}

void CZTJQBaseEdit::Mostra(const std::string& codigo, const std::string& nome, bool mantemTexto) {
    const QString texto = Texto(codigo);
    if (!mantemTexto && text() != texto) {
        m_mostrando = true;
        setText(texto);
        m_mostrando = false;
    }
    if (m_static) m_static->setText(Texto(nome));
}

void CEditProdutoDpl::SetaGrade(CEditGradeProItensDpl* grade1, CEditGradeProItensDpl* grade2,
                                CEditGradeProItensDpl* grade3, QLabel* nome, QLabel* rotulo1, QLabel* rotulo2,
                                QLabel* rotulo3) {
    CEditProdutoDplLogica::SetaGrade(grade1, grade2, grade3);
    m_edits[0] = grade1;
    m_edits[1] = grade2;
    m_edits[2] = grade3;
    m_rotulos[0] = rotulo1;
    m_rotulos[1] = rotulo2;
    m_rotulos[2] = rotulo3;
    SetStatic(nome);
    Atualizado();
}

CEditGradeProItensDpl* CEditProdutoDpl::GetEditGrade(int n) const { return n >= 1 && n <= 3 ? m_edits[n - 1] : nullptr; }

QLabel* CEditProdutoDpl::GetRotuloGrade(int n) const { return n >= 1 && n <= 3 ? m_rotulos[n - 1] : nullptr; }

void CEditProdutoDpl::Atualizado() {
    TZTEditDpl::Atualizado();
    _REG_POSICAO_PRODUTOPS grades{};
    GetGradesPro(grades);
    const uint16_t codigos[3] = {grades.iPonteiroItemGrade1, grades.iPonteiroItemGrade2, grades.iPonteiroItemGrade3};
    for (int i = 0; i < 3; ++i)
        if (m_rotulos[i]) m_rotulos[i]->setEnabled(codigos[i] != 0);
}
