// The fiscal day's windows: one dialog class builds the controls of each
// dialog by number and hands the buttons to the logic.
#include "foundation/ui/qt/ColunasInteiras.h"
#include "pos/front/qt/VendaroDiaQt.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <vector>

#include "platform/win/BlockInput.h"
#include "platform/win/CodePage.h"
#include "pos/front/qt/SuiteFrontQt.h"
#include "suite/corvel/qt/CorvelData.h"
#include "suite/corvel/qt/CorvelEdit.h"

namespace {

// Puts the day dialogs' logic objects on screen as Qt windows. The constructor picks the controls
// from the dialog's number and keeps the ones the logic addresses in a map under their control
// numbers; the logic then reads and writes them through the ITelaDialogoDia calls, while buttons,
// row changes and focus events call back into it. Text crosses that border as code page 1252 on
// the logic's side and as QString on the window's. The runner attaches the window before the logic
// fills it and detaches it after the modal loop. A separate filter on the application swallows
// input while it is locked.
QString Q(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }
std::string S(const QString& texto) { return Utf8ToCp1252(texto.toStdString()); }

class CJanelaDialogoDia : public QDialog, public ITelaDialogoDia {
public:
    explicit CJanelaDialogoDia(CDialogoDia& logica) : m_logica(logica) {
        setObjectName(QString::number(logica.Id()));   // the dialog's number, as the till's other dialogs
        setWindowTitle(Q(logica.Legenda()));
        auto* raiz = new QVBoxLayout(this);
        switch (logica.Id()) {
        case 105: Valor(raiz, "Suprimento", {{ctlDia::Valor, "Valor em Dinheiro:"}}, false); break;
        case 106: Valor(raiz, "Sangria", {{ctlDia::Disponivel, "Valor Disponível:"}, {ctlDia::Valor, "Valor a Retirar:"}}, false); break;
        case 108: Valor(raiz, "Abertura do Dia", {{ctlDia::Valor, "Valor em Dinheiro"}}, false); break;
        case 117:
            Informacoes(raiz);
            PreparaAjudaTovra(this);
            break;
        case 123: MapaResumo(raiz); break;
        // A number outside the list gives a titled window with an empty layout and no buttons;
        // Escape or the title bar still closes it.
        default: break;
        }
    }

    void SetTexto(int c, const std::string& t) override {
        // A control this dialog does not have is found as null (the lookup adds an empty entry)
        // and both casts then fail, so setting Disponivel on dialog 105, for example, has no
        // effect.
        if (auto* e = qobject_cast<QLineEdit*>(m_controles[c])) e->setText(Q(t));
        else if (auto* l = qobject_cast<QLabel*>(m_controles[c])) l->setText(Q(t));
    }
    // An absent control, and one that is neither an edit nor a label, reads as an empty string,
    // which the logic cannot tell from an edit left empty.
    std::string GetTexto(int c) override {
        if (auto* e = qobject_cast<QLineEdit*>(m_controles[c])) return S(e->text());
        if (auto* l = qobject_cast<QLabel*>(m_controles[c])) return S(l->text());
        return {};
    }
    void Habilita(int c, bool h) override {
        if (m_controles[c]) m_controles[c]->setEnabled(h);
    }
    // The list's number is ignored here and in the calls below because a window has at most one
    // list; in the dialogs without one m_lista stays null and these calls do nothing or answer
    // empty.
    void LimpaLista(int) override {
        if (m_lista) m_lista->clear();
    }
    void AdicionaLinha(int, const std::vector<std::string>& colunas) override {
        if (!m_lista) return;
        // Constructing the item on the tree appends it and hands it to the tree, so row numbers
        // follow the order of the calls.
        auto* item = new QTreeWidgetItem(m_lista);
        for (size_t i = 0; i < colunas.size(); ++i) item->setText(static_cast<int>(i), Q(colunas[i]));
    }
    std::vector<std::vector<std::string>> Linhas(int) override {
        std::vector<std::vector<std::string>> linhas;
        if (!m_lista) return linhas;
        for (int i = 0; i < m_lista->topLevelItemCount(); ++i) {
            std::vector<std::string> l;
            // Reads the three columns set up in MapaResumo; a cell never filled comes back as an
            // empty string, so a row has three entries whatever AdicionaLinha was given.
            for (int c = 0; c < 3; ++c) l.push_back(S(m_lista->topLevelItem(i)->text(c)));
            linhas.push_back(l);
        }
        return linhas;
    }
    int LinhaSelecionada(int) override {
        // This is the current row, the one currentItemChanged reports; -1 stands for no list or no
        // current row.
        return m_lista && m_lista->currentItem() ? m_lista->indexOfTopLevelItem(m_lista->currentItem()) : -1;
    }
    void SetLinha(int, int linha, const std::vector<std::string>& colunas) override {
        // topLevelItem gives null for a row outside the list, -1 included, so the result of
        // LinhaSelecionada can be passed on unchecked.
        if (!m_lista || !m_lista->topLevelItem(linha)) return;
        // Columns past the end of the vector keep the text they had.
        for (size_t i = 0; i < colunas.size(); ++i) m_lista->topLevelItem(linha)->setText(static_cast<int>(i), Q(colunas[i]));
    }
    // Ends the modal loop; the number given here comes back from exec() and so from
    // ExecutaDialogoDiaQt.
    void Fecha(int resultado) override { done(resultado); }
    void Foca(int c) override {
        if (m_controles[c]) m_controles[c]->setFocus(Qt::OtherFocusReason);
    }

protected:
    void keyPressEvent(QKeyEvent* evento) override {
        // The printer information answers F1 with its topic.
        if (m_logica.Id() == 117 && TeclaAjudaTovra(this, evento)) return;
        // The base class turns Enter into a click on the default button and Escape into reject(),
        // so Enter in a field that does not take the key itself ends in OnOK.
        QDialog::keyPressEvent(evento);
    }
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // Leaving the date edit loads that day.
        if (evento->type() == QEvent::FocusOut && objeto == m_controles[ctlDia::DataMovimento] && !m_saindo) {
            // Loading a day may show a box or move the focus, and the date edit could then lose
            // the focus again inside this call; the flag keeps that second event from starting
            // another load.
            m_saindo = true;
            static_cast<CVendaroMapaResumo&>(m_logica).OnKillFocusData();
            m_saindo = false;
        }
        // The event goes on to the edit, which still needs its own FocusOut for its cursor and for
        // whatever it does on leaving.
        return QDialog::eventFilter(objeto, evento);
    }

private:
    // The money fields are the suite's value edits (2 decimals), which read
    // what the operator types as every value edit of the till does.
    static bool CampoValor(int c) {
        // The two ranges depend on the numeric order of the control numbers: a new number placed
        // inside one of them becomes a value edit without any change here.
        return c == ctlDia::Valor || c == ctlDia::Aliquota || (c >= ctlDia::Acrescimos && c <= ctlDia::Isentas) ||
               (c >= ctlDia::SubstTributaria && c <= ctlDia::NaoIncidencia);
    }
    // Makes an edit, names it by its control number and registers it. The window owns it as its
    // parent; the map and m_valores only point to it.
    QLineEdit* Edit(int c, bool leitura = false) {
        QLineEdit* e = nullptr;
        // A read-only money field would stay a plain edit: it takes any text the logic puts in it
        // and ValoresLidos does not ask it.
        if (CampoValor(c) && !leitura) {
            auto* valor = new CZTEditValor(this);
            valor->SetCasasDecimais(2);
            valor->SetOpcao(0, 0, 1);   // empty until a value is put or typed
            m_valores.push_back(valor);
            e = valor;
        } else {
            e = new QLineEdit(this);
        }
        e->setObjectName(QString::number(c));
        e->setReadOnly(leitura);
        m_controles[c] = e;
        return e;
    }
    // A value edit whose text does not read stops the OK: the edit that just
    // refused it when the click took its focus (and holds the focus again)
    // is not asked twice; any other shows its refusal now. The edits are the
    // ones this window made: the value edit has no meta-object of its own, so
    // a search by type would take the date and counter edits for value edits
    // too (the typed date never reads as a value, and OK would never pass).
    bool ValoresLidos() {
        for (CZTEditValor* valor : m_valores) {
            // The edits are asked in the order they were made and the first bad one ends the
            // check, so one click on OK brings up one refusal at most.
            if (valor->TextoValido()) continue;
            if (focusWidget() != valor) valor->ConfereTexto();
            return false;
        }
        return true;
    }
    // A null ok leaves out the OK button, as the printer information does. The object names 1 and
    // 2 are the values of IDOK and IDCANCEL, by which a button is found.
    void Botoes(QVBoxLayout* raiz, const char* ok, const char* cancela) {
        auto* linha = new QHBoxLayout;
        if (ok) {
            auto* b = new QPushButton(Q(ok), this);
            b->setObjectName("1");
            b->setDefault(true);
            m_controles[ctlDia::OK] = b;
            connect(b, &QPushButton::clicked, this, [this] {
                // OnOK does not close anything by itself here: the window stays until the logic
                // calls Fecha, which lets a refused or failed operation be tried again.
                if (ValoresLidos()) m_logica.OnOK();
            });
            linha->addWidget(b);
        }
        auto* c = new QPushButton(Q(cancela), this);
        c->setObjectName("2");
        // Cancel goes straight to reject() without asking the logic or checking the values, so an
        // unreadable amount cannot hold the operator in the window.
        connect(c, &QPushButton::clicked, this, [this] { reject(); });
        linha->addWidget(c);
        raiz->addLayout(linha);
    }
    void Valor(QVBoxLayout* raiz, const char* grupo, std::vector<std::pair<int, const char*>> campos, bool) {
        auto* caixa = new QGroupBox(Q(grupo), this);
        auto* form = new QFormLayout(caixa);
        for (const auto& [c, rotulo] : campos) {
            // The available cash is a label, so it can be shown but not typed; SetTexto and
            // GetTexto handle labels as well as edits.
            if (c == ctlDia::Disponivel) {
                auto* l = new QLabel(this);
                l->setObjectName(QString::number(c));
                m_controles[c] = l;
                form->addRow(Q(rotulo), l);
            } else {
                form->addRow(Q(rotulo), Edit(c));
            }
        }
        raiz->addWidget(caixa);
        Botoes(raiz, "OK", "Cancelar");
    }
    void Informacoes(QVBoxLayout* raiz) {
        auto* caixa = new QGroupBox(Q("Informações"), this);
        auto* form = new QFormLayout(caixa);
        const std::pair<int, const char*> campos[] = {
            {ctlDia::Impressora, "Impressora:"}, {ctlDia::EmiteCheque, "Emite Cheque:"},
            {ctlDia::Serie, "Nº de Série:"}, {ctlDia::Firmware, "Versão Firmware:"}, {ctlDia::Tipo, "Tipo:"},
            {ctlDia::Caixa, "Nº Caixa:"}, {ctlDia::Loja, "Nº Loja:"}, {ctlDia::Truncamento, "Modo operação Valor:"},
            {ctlDia::HorarioVerao, "Horário de Verão:"}, {ctlDia::DataHoraAtual, "Data/Hora Atual:"},
            {ctlDia::DataUltimaZ, "Data Última Red. Z:"}, {ctlDia::UltimoCOO, "Data/Nr: Último COO:"},
            {ctlDia::DescricaoUltimoCOO, "Descriçao Último COO:"}};
        // Wide enough for what the printer tells: a model, its kind, a date with a COO.
        for (const auto& [c, rotulo] : campos) {
            QLineEdit* e = Edit(c, true);
            e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 44);
            form->addRow(Q(rotulo), e);
        }
        raiz->addWidget(caixa);
        Botoes(raiz, nullptr, "Fechar");
    }
    void MapaResumo(QVBoxLayout* raiz) {
        auto* form = new QFormLayout;
        auto* modelo = new QLabel(this);
        modelo->setObjectName(QString::number(ctlDia::Modelo));
        m_controles[ctlDia::Modelo] = modelo;
        form->addRow(Q("Modelo Impressora:"), modelo);
        // Made by hand and not by Edit(): it is a date edit and must stay out of m_valores, whose
        // members have to read as money.
        auto* data = new CZTEditData(this);   // plain date (kind 0)
        data->setObjectName(QString::number(ctlDia::DataMovimento));
        m_controles[ctlDia::DataMovimento] = data;
        data->installEventFilter(this);
        form->addRow(Q("Data Movimento:"), data);
        const std::pair<int, const char*> campos[] = {
            {ctlDia::ReducaoZ, "Redução Z:"}, {ctlDia::COOInicial, "COO Inicial:"}, {ctlDia::COOFinal, "COO Final:"},
            {ctlDia::VendaBruta, "Venda Bruta Diária:"}, {ctlDia::GrandeTotal, "Grande Total:"},
            {ctlDia::VendaLiquida, "Venda Líquida:"}, {ctlDia::Cancelamento, "Cancelamento ICMS:"},
            {ctlDia::Desconto, "Desconto ICMS:"}, {ctlDia::Acrescimos, "Acréscimos ICMS:"},
            {ctlDia::Isentas, "Isentas:"}, {ctlDia::NaoIncidencia, "Não Incidência:"},
            {ctlDia::SubstTributaria, "Substituição Tributária:"}, {ctlDia::ImpostoICMS, "Imposto ICMS Total:"},
            {ctlDia::ImpostoISS, "Imposto ISS Total:"}};
        // Edit() decides the kind of each field through CampoValor: the numbers it names become
        // value edits, the rest plain ones.
        for (const auto& [c, rotulo] : campos) form->addRow(Q(rotulo), Edit(c));
        raiz->addLayout(form);
        m_lista = new QTreeWidget(this);
        m_lista->setObjectName(QString::number(ctlDia::Lista));
        m_lista->setRootIsDecorated(false);
        m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_lista->setHeaderLabels({Q("Alíquota"), Q("Base Cálculo"), Q("Tipo")});
        m_lista->setColumnWidth(0, 80);
        m_lista->setColumnWidth(1, 100);
        m_lista->setColumnWidth(2, 80);
        MantemColunasInteiras(m_lista);
        m_controles[ctlDia::Lista] = m_lista;
        // Follows the current row, so moving with the arrow keys reaches the logic just as a click
        // does.
        connect(m_lista, &QTreeWidget::currentItemChanged, this,
                [this] { static_cast<CVendaroMapaResumo&>(m_logica).OnSelecionaLinha(); });
        raiz->addWidget(m_lista);
        auto* linha = new QFormLayout;
        linha->addRow(Q("Alíquota:"), Edit(ctlDia::Aliquota));
        // The same control number that holds the cash amount in dialogs 105, 106 and 108 holds the
        // base of the selected rate here.
        linha->addRow(Q("Base Cálculo:"), Edit(ctlDia::Valor));
        raiz->addLayout(linha);
        auto* alterar = new QPushButton(Q("&Alterar"), this);
        alterar->setObjectName(QString::number(ctlDia::Alterar));
        m_controles[ctlDia::Alterar] = alterar;
        connect(alterar, &QPushButton::clicked, this, [this] { static_cast<CVendaroMapaResumo&>(m_logica).OnAlterar(); });
        raiz->addWidget(alterar);
        Botoes(raiz, "&OK", "&Fechar");
    }

    // Only a reference: the logic has to outlive the window, as it does in ExecutaDialogoDiaQt,
    // where the caller owns it.
    CDialogoDia& m_logica;
    std::map<int, QWidget*> m_controles;
    std::vector<CZTEditValor*> m_valores;
    QTreeWidget* m_lista = nullptr;
    bool m_saindo = false;
};

// Drops the keyboard and mouse events while input is locked.
class CFiltroBloqueio : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        switch (evento->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        // Shortcuts travel as their own event types, so dropping the key presses alone would still
        // let a menu or button shortcut through.
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            // Returning true ends the event here and it is lost, not queued for later. Paint,
            // timer and other events are not listed, so windows keep drawing while locked.
            if (InputBlocked()) return true;
            break;
        default: break;
        }
        return QObject::eventFilter(objeto, evento);
    }
};

}  // namespace

int ExecutaDialogoDiaQt(CDialogoDia& dialogo) {
    CJanelaDialogoDia janela(dialogo);
    // OnInitDialog writes through the attached window, so this comes first; the window is complete
    // before exec() shows it.
    dialogo.SetTela(&janela);
    dialogo.OnInitDialog();
    const int resultado = janela.exec();
    // The window is a local and is destroyed on return, so the logic must not keep its address.
    dialogo.SetTela(nullptr);
    // Cancel, Escape and closing the window give Rejected, which is 0, and become IDCANCEL (2);
    // other results pass unchanged, so Fecha(IDOK) returns 1.
    return resultado == QDialog::Rejected ? IDCANCEL : resultado;
}

void InstalaBloqueioEntrada() {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    // Owned by the application and captured as a bare pointer by the hook, so the hook must not be
    // called after the application is gone.
    auto* filtro = new CFiltroBloqueio(app);
    SetBlockInputHook([filtro](bool bloqueado) {
        // The filter is on the application only while locked, so in normal use events do not pass
        // through it.
        if (bloqueado)
            QCoreApplication::instance()->installEventFilter(filtro);
        else
            QCoreApplication::instance()->removeEventFilter(filtro);
    });
}
