/*
 * Provides the Qt windows for the fiscal entries: the dialog that asks for a period and the
 * progress window. JQLDialogosQt hands out one shared CDialogosQt, whose PedePeriodo runs a
 * CJQLPeriodoDlg and copies the result back only when it was accepted. The dialog's constructor
 * builds just the widgets the request calls for, so the other methods test the pointers before
 * using them. AtualizaFaixa keeps the enabled fields in step with the radio buttons, and accept
 * reads the form through Le, checks it and only then stores it for PedePeriodo to fetch.
 */
#include "suite/nuvrel/NuvrelDialogosQt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <charconv>
#include <limits>

#include "platform/win/CodePage.h"
#include "platform/win/MessageBox.h"
#include "suite/corvel/qt/Corvel.h"
#include "suite/corvel/qt/CorvelArquivo.h"
#include "suite/corvel/qt/CorvelData.h"

namespace {

// The library's texts are in code page 1252, while fromStdString expects UTF-8; without the
// conversion accented letters would come out wrong.
QString Q(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

// A typed day that is no day of the calendar window: the checks refuse it as
// outside the window, apart from an empty field.
constexpr uint32_t kDiaForaDaJanela = std::numeric_limits<uint32_t>::max();

// Gives 0 for an empty field, the day number for a valid day and kDiaForaDaJanela for anything
// else, so the checks can tell a missing date from a wrong one.
uint32_t LeDia(const CZTEditData* edit) {
    QString digitos = edit->text();
    // Slashes and blanks are dropped so that a field holding only its separators still counts as
    // empty.
    digitos.remove(QLatin1Char('/')).remove(QLatin1Char(' '));
    if (digitos.isEmpty()) return 0;
    // The year is read from the text: the date edit's number keeps to the
    // days it can hold.
    const QStringList partes = edit->text().split(QLatin1Char('/'));
    // Text that does not split into three parts, or whose last part is no number, leaves ok false
    // and is refused like a year outside the window.
    bool ok = false;
    const int ano = partes.size() == 3 ? partes[2].trimmed().toInt(&ok) : 0;
    if (!ok || ano < kPrimeiroAnoFiscal || ano > kUltimoAnoFiscal) return kDiaForaDaJanela;
    const uint16_t dia = edit->GetDataComoNumero();
    // A 0 from the edit must not be passed on, since the caller would take it for an empty field.
    return dia ? dia : kDiaForaDaJanela;
}

// The whole text must be one number that fits 32 bits. "12a" stops before the end, "-5" does not
// parse and 4294967296 overflows; each gives 0, the same as an empty field.
uint32_t LeCOO(const QLineEdit* edit) {
    const std::string texto = edit->text().trimmed().toStdString();
    uint32_t valor = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size()) return 0;
    return valor;
}

class CProgressoQt : public IJQLProgresso {
public:
    CProgressoQt(const std::string& titulo, size_t total)
        : m_dialogo(Q(titulo), QStringLiteral("Cancelar"), 0, static_cast<int>(total)) {
        m_dialogo.setObjectName(QStringLiteral("Progresso"));
        m_dialogo.setWindowModality(Qt::ApplicationModal);
        // Zero makes the window appear at once instead of after QProgressDialog's default delay.
        m_dialogo.setMinimumDuration(0);
        m_dialogo.setValue(0);
    }
    bool Avanca(size_t feitos) override {
        m_dialogo.setValue(static_cast<int>(feitos));
        // The caller's work keeps the event loop from running, so pending events are handled here;
        // a click on Cancelar can then arrive before wasCanceled is read.
        QCoreApplication::processEvents();
        return !m_dialogo.wasCanceled();
    }

private:
    QProgressDialog m_dialogo;
};

class CDialogosQt : public IJQLDialogos {
public:
    // periodo carries the starting values in and the answer out; on cancel it is left as it was.
    bool PedePeriodo(const SPedidoPeriodo& pedido, SPeriodoFiscal& periodo) override {
        CJQLPeriodoDlg dialogo(pedido, periodo, QApplication::activeWindow());
        if (ZTExecutaDialogo(dialogo) != QDialog::Accepted) return false;
        periodo = dialogo.Periodo();
        return true;
    }
    std::unique_ptr<IJQLProgresso> AbreProgresso(const std::string& titulo, size_t total) override {
        return std::make_unique<CProgressoQt>(titulo, total);
    }
};

}  // namespace

CJQLPeriodoDlg::CJQLPeriodoDlg(const SPedidoPeriodo& pedido, const SPeriodoFiscal& inicial, QWidget* pai)
    : QDialog(pai), m_pedido(pedido), m_periodo(inicial) {
    setWindowTitle(Q(pedido.titulo));
    auto* layout = new QVBoxLayout(this);
    if (pedido.faixa) {
        // With a single type no buttons are made and m_tipos stays empty; AtualizaFaixa and Le
        // then work with type 0.
        if (pedido.tipos.size() > 1) {
            auto* grupo = new QButtonGroup(this);
            for (size_t i = 0; i < pedido.tipos.size(); ++i) {
                auto* tipo = new QRadioButton(Q(pedido.tipos[i].texto), this);
                tipo->setObjectName(QStringLiteral("Tipo%1").arg(i));
                grupo->addButton(tipo);
                tipo->setChecked(i == inicial.tipo);
                connect(tipo, &QRadioButton::toggled, this, [this] { AtualizaFaixa(); });
                layout->addWidget(tipo);
                m_tipos.push_back(tipo);
            }
        }
        auto* faixas = new QHBoxLayout;
        m_porData = new QRadioButton(QStringLiteral("Por data"), this);
        m_porData->setObjectName(QStringLiteral("PorData"));
        m_porCOO = new QRadioButton(QStringLiteral("Por COO"), this);
        m_porCOO->setObjectName(QStringLiteral("PorCOO"));
        // A group of its own is needed because these buttons share their parent with the type
        // buttons; ungrouped, Qt would treat them all as one exclusive set.
        auto* grupoFaixa = new QButtonGroup(this);
        grupoFaixa->addButton(m_porData);
        grupoFaixa->addButton(m_porCOO);
        faixas->addWidget(m_porData);
        faixas->addWidget(m_porCOO);
        layout->addLayout(faixas);
        (inicial.faixa == EFaixaFiscal::COO ? m_porCOO : m_porData)->setChecked(true);
        // Watching one button is enough: the two exclude each other, so choosing "Por COO" also
        // toggles this one.
        connect(m_porData, &QRadioButton::toggled, this, [this] { AtualizaFaixa(); });

        auto* campos = new QFormLayout;
        m_dataInicial = new CZTEditData(this);
        m_dataInicial->setObjectName(QStringLiteral("DataInicial"));
        m_dataFinal = new CZTEditData(this);
        m_dataFinal->setObjectName(QStringLiteral("DataFinal"));
        // In a COO period the bounds are coupon numbers, which must not be loaded into the date
        // fields as days.
        if (inicial.faixa == EFaixaFiscal::Datas) {
            m_dataInicial->SetDataComoNumero(static_cast<uint16_t>(inicial.inicio));
            m_dataFinal->SetDataComoNumero(static_cast<uint16_t>(inicial.fim));
        }
        m_cooInicial = new QLineEdit(this);
        m_cooInicial->setObjectName(QStringLiteral("COOInicial"));
        m_cooFinal = new QLineEdit(this);
        m_cooFinal->setObjectName(QStringLiteral("COOFinal"));
        campos->addRow(QStringLiteral("Data inicial:"), m_dataInicial);
        campos->addRow(QStringLiteral("Data final:"), m_dataFinal);
        campos->addRow(QStringLiteral("COO inicial:"), m_cooInicial);
        campos->addRow(QStringLiteral("COO final:"), m_cooFinal);
        layout->addLayout(campos);
    }
    layout->addWidget(new QLabel(QStringLiteral("Pasta de destino:"), this));
    m_pasta = new CZTArquivoEdit(this);
    m_pasta->setObjectName(QStringLiteral("Pasta"));
    m_pasta->SetTipo(1);
    m_pasta->SetSelecionarDiretorio(true);
    m_pasta->SetConsistirSeExiste(true);
    m_pasta->SetDiretorioPadrao(inicial.pasta);
    m_pasta->SetSalvarUltimoLocal(true, pedido.entrada);
    m_pasta->SetTexto(inicial.pasta);
    layout->addWidget(m_pasta);
    if (!pedido.marca.empty()) {
        m_marca = new QCheckBox(Q(pedido.marca), this);
        m_marca->setObjectName(QStringLiteral("Marca"));
        m_marca->setChecked(inicial.marcado);
        layout->addWidget(m_marca);
    }
    auto* botoes = new QDialogButtonBox(this);
    QPushButton* ok = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton* cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(botoes);
    // Every field exists by now, so this call sets the enabled state for the starting choice. In a
    // dialog without a range it returns at once.
    AtualizaFaixa();
}

void CJQLPeriodoDlg::AtualizaFaixa() {
    // The radio buttons report while the dialog is still being built.
    if (!m_porData || !m_porCOO || !m_dataInicial || !m_cooFinal) return;
    size_t tipo = 0;
    for (size_t i = 0; i < m_tipos.size(); ++i)
        if (m_tipos[i]->isChecked()) tipo = i;
    // The bounds test also covers a request with no types, where COO is simply not offered.
    const bool cooPermitido = tipo < m_pedido.tipos.size() && m_pedido.tipos[tipo].coo;
    m_porCOO->setEnabled(cooPermitido);
    // Must come before datas is read, so a type without COO falls back to dates. Checking the
    // button can fire toggled and re-enter this method; the inner call finds dates already chosen
    // and sets the same state.
    if (!cooPermitido) m_porData->setChecked(true);
    const bool datas = m_porData->isChecked();
    m_dataInicial->setEnabled(datas);
    m_dataFinal->setEnabled(datas);
    m_cooInicial->setEnabled(!datas);
    m_cooFinal->setEnabled(!datas);
}

// Only reads the form; unusable input passes through as 0 or kDiaForaDaJanela for ConferePeriodo
// to judge. Without a range section, faixa, inicio and fim keep their defaults.
SPeriodoFiscal CJQLPeriodoDlg::Le() const {
    SPeriodoFiscal p;
    for (size_t i = 0; i < m_tipos.size(); ++i)
        if (m_tipos[i]->isChecked()) p.tipo = i;
    if (m_porData) {
        if (m_porData->isChecked()) {
            p.faixa = EFaixaFiscal::Datas;
            p.inicio = LeDia(m_dataInicial);
            p.fim = LeDia(m_dataFinal);
        } else {
            p.faixa = EFaixaFiscal::COO;
            p.inicio = LeCOO(m_cooInicial);
            p.fim = LeCOO(m_cooFinal);
        }
    }
    p.pasta = m_pasta->Texto();
    // A request without a checkbox text has no m_marca and reads as unticked.
    p.marcado = m_marca && m_marca->isChecked();
    return p;
}

// Turns the field code of a refusal into the widget in use, the date or the COO edit according to
// the radio button. Without a range section the start and end codes give null, which is why accept
// tests the result.
QWidget* CJQLPeriodoDlg::Campo(int campo) const {
    const bool datas = m_porData && m_porData->isChecked();
    switch (campo) {
    case CampoInicio: return datas ? static_cast<QWidget*>(m_dataInicial) : m_cooInicial;
    case CampoFim: return datas ? static_cast<QWidget*>(m_dataFinal) : m_cooFinal;
    default: return m_pasta->Edit();
    }
}

// Returning without QDialog::accept keeps the dialog open with what was typed. m_periodo changes
// only after both checks pass.
void CJQLPeriodoDlg::accept() {
    const SPeriodoFiscal lido = Le();
    if (const auto recusa = ConferePeriodo(m_pedido, lido)) {
        MessageBoxA(nullptr, recusa->mensagem.c_str(), "Tovra ECF", MB_OK | MB_ICONWARNING);
        if (QWidget* campo = Campo(recusa->campo)) campo->setFocus();
        return;
    }
    // The folder is checked once more by the control, which remembers it for this entry.
    if (!m_pasta->ConsisteTexto()) return;
    m_periodo = lido;
    QDialog::accept();
}

// Widgets need a QApplication, so null is returned when there is no application object or only a
// QCoreApplication. The object is static: callers share it and must not delete it.
IJQLDialogos* JQLDialogosQt() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    static CDialogosQt dialogos;
    return &dialogos;
}
