/*
 * Joins a line edit and a browse button to the path logic, which works on CP1252 text while Qt
 * gets UTF-8. Prepara fills the field from TextoInicial, so the folder mode and the remembered
 * location have to be set before it. ConsisteTexto hands the current text to Consiste and, on
 * refusal, shows the box and puts the focus back.
 */
#include <QFileDialog>
#include <QHBoxLayout>
#include <QToolButton>

#include "platform/win/CodePage.h"
#include "platform/win/MessageBox.h"
#include "suite/corvel/qt/CorvelArquivo.h"

namespace {
QString Q(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }
}  // namespace

CZTArquivoEdit::CZTArquivoEdit(QWidget* pai) : QWidget(pai), m_edit(new QLineEdit(this)), m_botao(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    layout->addWidget(m_botao);
    m_botao->setText("...");
    setFocusProxy(m_edit);
    QObject::connect(m_botao, &QToolButton::clicked, this, [this] { Procura(); });
}

void CZTArquivoEdit::Prepara() { SetTexto(TextoInicial()); }

std::string CZTArquivoEdit::Texto() const { return Utf8ToCp1252(m_edit->text().toStdString()); }

void CZTArquivoEdit::SetTexto(const std::string& texto) { m_edit->setText(Q(texto)); }

bool CZTArquivoEdit::ConsisteTexto() {
    if (Consiste(Texto())) return true;
    MessageBoxA(nullptr, TextoArquivoRecusado(GetSelecionarDiretorio()).c_str(), "Tovra", MB_OK | MB_ICONWARNING);
    m_edit->setFocus();
    return false;
}

void CZTArquivoEdit::Procura() {
    const QString inicio = m_edit->text();
    const QString escolhido = GetSelecionarDiretorio() ? QFileDialog::getExistingDirectory(this, QString(), inicio)
                                                       : QFileDialog::getSaveFileName(this, QString(), inicio);
    // A cancelled dialog gives an empty string, so the path already in the field stays.
    if (!escolhido.isEmpty()) m_edit->setText(escolhido);
}
