/*
 * Builds the closing windows in code and ties them to their logic classes. Each widget gets its
 * control number as objectName, and CControlesQt finds it by that name to read, write, enable or
 * focus it, turning text between Cp1252 and Qt's strings on the way. The constructors keep one
 * order: widgets, logic object, OnInitDialog, which may need the widgets. User events then go to
 * the logic, and lists are refilled from the rows it returns. Signals are blocked while code
 * writes to a widget or refills a list that reports its selection, so the logic does not hear its
 * own changes as the user's.
 */
#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <map>

#include "foundation/ui/qt/ColunasInteiras.h"
#include "foundation/dates/DMA.h"
#include "foundation/ui/qt/FontesTela.h"
#include "platform/win/CodePage.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/qt/VendaroFechamento.h"
#include "suite/corvel/qt/CorvelData.h"
#include "suite/corvel/qt/CorvelMascara.h"
#include "suite/corvel/qt/CorvelTab.h"
#include "suite/rubesk/RubeskPagamentoQt.h"
#include "pos/payment/EmpresaControle.h"
#include "pos/store/ZTAppInfo.h"

namespace {

// The largest amount the till takes in a payment, as the fields show it.
constexpr const char* kMaiorValorTexto = "9.999.999,99";

// Text from the logic is Cp1252 and Qt's is Unicode: Texto is used on the way to a widget and Cp
// on the way back. A string that skips them would show or store its accented letters wrongly.
QString Texto(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }
std::string Cp(const QString& texto) { return Utf8ToCp1252(texto.toStdString()); }

// The number set as objectName is what CControlesQt searches for, so a field made without it
// cannot be reached by the logic. A `maximo` of 0 keeps Qt's own length limit.
QLineEdit* Campo(int controle, QWidget* pai, bool somenteLeitura = false, int maximo = 0) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::number(controle));
    e->setReadOnly(somenteLeitura);
    if (maximo > 0) e->setMaxLength(maximo);
    return e;
}

QPushButton* Botao(int controle, const char* texto, QWidget* pai) {
    auto* b = new QPushButton(Texto(texto), pai);
    b->setObjectName(QString::number(controle));
    // In a QDialog a push button is an auto-default one unless told otherwise, and Enter would
    // press the button that has the focus. With this off, Enter goes to the button marked with
    // setDefault, where there is one.
    b->setAutoDefault(false);
    return b;
}

// Alt and a label's letter select its field's text even when the focus is in
// that field already (no focus event selects it then), so that what is typed
// next replaces it, as when the letter brings the focus there.
class SelecionaParceiro : public QObject {
public:
    // The label is the parent, so this object is deleted with it and nobody else has to keep it.
    // The field is held by a QPointer, which turns null if the field goes first.
    SelecionaParceiro(QLabel* rotulo, QLineEdit* campo) : QObject(rotulo), m_campo(campo) {
        rotulo->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* evento) override {
        // The event is only watched: false lets the label handle its shortcut as usual and move
        // the focus to the field.
        if (evento->type() == QEvent::Shortcut && m_campo && m_campo->hasFocus()) m_campo->selectAll();
        return false;
    }

private:
    QPointer<QLineEdit> m_campo;
};

// A label with a buddy keeps its letter: Alt and the letter take the focus
// to the buddy. Without one an "&" would show as it stands, so it goes.
QLabel* Rotulo(int controle, const char* texto, QWidget* pai, QWidget* parceiro = nullptr) {
    auto* l = new QLabel(parceiro ? Texto(texto) : Texto(texto).remove(QLatin1Char('&')), pai);
    // 0 means that the label has no number, for captions that nothing looks up. Labels the logic
    // writes to, or whose font is set by number, need one.
    if (controle) l->setObjectName(QString::number(controle));
    if (parceiro) l->setBuddy(parceiro);
    if (auto* campo = qobject_cast<QLineEdit*>(parceiro)) new SelecionaParceiro(l, campo);
    return l;
}

// Sorting stays off because the row position is passed to the logic as an index on several pages;
// a sorted list would point at another record. Each column is given as its title and its width in
// pixels.
QTreeWidget* Lista(int controle, const std::vector<std::pair<const char*, int>>& colunas, QWidget* pai) {
    auto* t = new QTreeWidget(pai);
    t->setObjectName(QString::number(controle));
    t->setRootIsDecorated(false);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSortingEnabled(false);
    QStringList rotulos;
    for (const auto& [nome, largura] : colunas) rotulos << Texto(nome);
    t->setHeaderLabels(rotulos);
    for (int i = 0; i < static_cast<int>(colunas.size()); ++i) t->setColumnWidth(i, colunas[i].second);
    MantemColunasInteiras(t);
    return t;
}

// The sales screen's large font, lent to the closing dialogs.
QFont FonteGrande() {
    QFont fonte(QString::fromLatin1(kFamiliaFonteTela));
    fonte.setPixelSize(kAlturaFonteGrande);
    return fonte;
}

// Numbers that name no widget below `raiz` are skipped without a word, so a wrong number shows up
// only as a field left in the small font.
void FonteGrande(QWidget* raiz, std::initializer_list<int> controles) {
    for (int c : controles)
        if (auto* w = raiz->findChild<QWidget*>(QString::number(c))) w->setFont(FonteGrande());
}

// The money fields never narrower than the largest amount the till takes in
// their own font, whatever the layout would give them: "1.877,48" in the
// large font is never shown as "877,48". Called once the fonts are set.
void CabeMaiorValor(QWidget* raiz, std::initializer_list<int> controles) {
    for (int c : controles) {
        auto* e = raiz->findChild<QLineEdit*>(QString::number(c));
        if (!e) continue;
        QStyleOptionFrame opcao;
        opcao.initFrom(e);
        opcao.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, e);
        // The style tells how much of the field is left for text. With a field 100 pixels wide,
        // contents of 94 and no text margins, `bordas` is 100 - 94 + 4 = 10, and the minimum width
        // becomes the text's width plus 12.
        const QRect dentro = e->style()->subElementRect(QStyle::SE_LineEditContents, &opcao, e);
        // What the frame and the edit's own margins (2 pixels a side) take.
        const int bordas = e->rect().width() - dentro.width() + 4 + e->textMargins().left() + e->textMargins().right();
        e->setMinimumWidth(QFontMetrics(e->font()).horizontalAdvance(QString::fromLatin1(kMaiorValorTexto)) + bordas + 2);
    }
}

void Cor(QWidget* w, int32_t rgb) {
    // A negative colour means "leave it": the widget keeps the colour it has. Null is accepted
    // too, so callers can pass the result of a findChild directly.
    if (!w || rgb < 0) return;
    QPalette p = w->palette();
    // Red is in the high byte: 0xFF0000 gives red and 0x0000FF gives blue. A value stored in the
    // Windows COLORREF order would come out with the two exchanged.
    p.setColor(QPalette::Text, QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    // A line edit draws with Text but a label draws with WindowText, so both are set and the
    // function serves either.
    p.setColor(QPalette::WindowText, p.color(QPalette::Text));
    w->setPalette(p);
}

}  // namespace

// ---------------------------------------------------------------- controls by number

QWidget* CControlesQt::Controle(int controle) const {
    // The search goes through all descendants and takes the first match, so a number must be
    // unique below its root. Each page has a root of its own, which is why every page can have a
    // button numbered 2.
    return m_raiz->findChild<QWidget*>(QString::number(controle));
}

// The special fields are tried before the general kinds: the condition field, for one, is also
// found as a QLineEdit, and the plain branch would return what it shows instead of its position.
// What comes back is a decimal number for dates and payment fields, "1" or "0" for radios, and
// otherwise the text. An unknown control gives an empty text.
std::string CControlesQt::GetTexto(int controle) {
    QWidget* w = Controle(controle);
    std::string texto;
    if (auto* d = dynamic_cast<CZTEditData*>(w)) return std::to_string(d->GetDataComoNumero());
    if (auto* c = dynamic_cast<CEditCondPgtoDpl*>(w)) {
        // The order counts: what was typed is resolved first, then the position is read. The
        // payment form below does the same.
        c->ResolveDigitado();
        return std::to_string(c->GetPosicaoCondPgto());
    }
    if (auto* f = dynamic_cast<CEditFormaPgtoDpl*>(w)) {
        f->ResolveDigitado();
        return std::to_string(f->GetPosicaoFormaPgto());
    }
    if (auto* e = qobject_cast<QLineEdit*>(w))
        texto = Cp(e->text());
    else if (auto* r = qobject_cast<QRadioButton*>(w))
        texto = r->isChecked() ? "1" : "0";
    else if (auto* c = qobject_cast<QComboBox*>(w))
        texto = Cp(c->currentText());
    else if (auto* l = qobject_cast<QLabel*>(w))
        texto = Cp(l->text());
    // The due date and the cheque date are CZTEditData and have returned above; this serves a
    // listed number that is held by another kind of widget.
    if (m_datas.count(controle)) return std::to_string(TextoParaDMA(texto));
    return texto;
}

void CControlesQt::SetTexto(int controle, const std::string& texto) {
    QWidget* w = Controle(controle);
    if (!w) return;
    // Lasts until the function returns, whichever branch is taken. Without it a write to the
    // summary's value field would emit textChanged and call OnChangeValor from inside the logic's
    // own work.
    QSignalBlocker bloqueio(w);
    // Text that does not start with a number gives 0. The result is cut to 16 bits, so day numbers
    // and positions have to be at most 65535.
    const auto numero = static_cast<uint16_t>(std::strtoul(texto.c_str(), nullptr, 10));
    if (auto* d = dynamic_cast<CZTEditData*>(w)) {
        d->SetDataComoNumero(numero);
        return;
    }
    if (auto* c = dynamic_cast<CEditCondPgtoDpl*>(w)) {
        c->SetPosicaoCondPgto(numero);
        return;
    }
    if (auto* f = dynamic_cast<CEditFormaPgtoDpl*>(w)) {
        f->SetPosicaoFormaPgto(numero);
        return;
    }
    std::string t = texto;
    if (m_datas.count(controle)) {
        char data[16] = {};
        DMAParaTexto(static_cast<DMA>(std::strtoul(texto.c_str(), nullptr, 10)), data, true);
        t = data;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(Texto(t));
        // The cursor ends after the last character, so typing goes on from the end of the new
        // text.
        e->setCursorPosition(static_cast<int>(e->text().size()));
    } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
        // Qt does not let the checked button of an exclusive group be unchecked by itself, so
        // writing "0" would have no effect. While the flag is off, checking one button does not
        // uncheck its neighbours either: the logic has to write "0" to those as well. It goes on
        // again for the user's clicks.
        r->setAutoExclusive(false);
        r->setChecked(t == "1");
        r->setAutoExclusive(true);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A text that is in the list selects its entry; any other goes into the edit line, which
        // works only for an editable box such as the bank's. The comparison is exact, capitals
        // included.
        const int i = c->findText(Texto(t));
        if (i >= 0) c->setCurrentIndex(i); else c->setEditText(Texto(t));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(Texto(t));
    }
}

void CControlesQt::Habilita(int controle, bool habilita) {
    if (QWidget* w = Controle(controle)) w->setEnabled(habilita);
}

// A missing control counts as disabled. isEnabled also looks at the parents, so a field on a
// disabled page answers false even if it was never disabled itself.
bool CControlesQt::Habilitado(int controle) {
    QWidget* w = Controle(controle);
    return w && w->isEnabled();
}

namespace {

// A field the closing's logic gives the focus to is reached as Tab or its Alt
// letter reaches it: its text selected, so that what is typed next replaces
// it (a field focused already gets no focus event to select it).
void FocaSelecionando(QWidget* w) {
    w->setFocus(Qt::TabFocusReason);
    if (auto* campo = qobject_cast<QLineEdit*>(w)) campo->selectAll();
}

}  // namespace

void CControlesQt::Foca(int controle) {
    if (QWidget* w = Controle(controle)) FocaSelecionando(w);
}

// The card choice and the summary turn this into accept or reject. The panel's pages set no
// handler, and their closing goes through the panel instead.
void CControlesQt::Encerra(bool confirmado) {
    if (aoEncerrar) aoEncerrar(confirmado);
}

// ---------------------------------------------------------------- card choice (171)

CVendaroFinalizaResumidoCartoes::CVendaroFinalizaResumidoCartoes(IVendaroTelaVenda& tela,
                                                                 const REG_DPL_CONTROLE& controle, QWidget* pai)
    : QDialog(pai) {
    setObjectName(QStringLiteral("171"));
    setWindowTitle(Texto("Pagamentos com Cartão de Crédito"));
    auto* grupo = new QGroupBox(Texto("Selecione o Cartão"), this);
    m_lista = new QListWidget(grupo);
    m_lista->setObjectName(QString::number(kCarListaCartoes));
    m_lista->setFont(FonteGrande());
    (new QVBoxLayout(grupo))->addWidget(m_lista);
    auto* confirmar = Botao(kCarConfirmar, "&Confirmar (F8)", this);
    confirmar->setDefault(true);
    auto* cancelar = Botao(kCarCancelar, "C&ancelar (ESC)", this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(confirmar);
    botoes->addWidget(cancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(grupo);
    tudo->addLayout(botoes);
    // Set before the logic object is made, so that an ending asked for at any later moment,
    // OnInitDialog included, finds its handler.
    m_controles.aoEncerrar = [this](bool ok) { ok ? accept() : reject(); };
    m_logica = std::make_unique<CFinalizaResumidoCartoes>(m_controles, tela, controle);
    // The names are added in the order the logic gives them, because OnConfirmar receives the row
    // number. Sorting the list or adding a heading row would confirm a different card.
    for (const auto& nome : m_logica->OnInitDialog()) m_lista->addItem(Texto(nome));
    // Every card name whole in the large font: the list as wide as its
    // longest name with the item's margins, the frame and a scroll bar.
    int largura = 0;
    const QFontMetrics medida(m_lista->font());
    for (int i = 0; i < m_lista->count(); ++i)
        largura = std::max(largura, medida.horizontalAdvance(m_lista->item(i)->text()));
    // With a longest name of 200 pixels, a frame of 1 and a scroll bar of 17, the list is at least
    // 200 + 16 + 2 + 17 = 235 pixels wide.
    m_lista->setMinimumWidth(largura + 16 + 2 * m_lista->frameWidth() +
                             m_lista->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_lista));
    // Shared by the button and F8. The row is -1 when nothing is selected, and it is passed on as
    // it is: the logic decides what to do with it.
    auto confirma = [this] { m_logica->OnConfirmar(m_lista->currentRow()); };
    connect(confirmar, &QPushButton::clicked, this, confirma);
    connect(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, this, confirma);
    // The cancel button leaves as Esc does.
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// ---------------------------------------------------------------- summary closing (125)

CVendaroFinalizaResumido::CVendaroFinalizaResumido(IVendaroTelaVenda& tela, const REG_DPL_CONTROLE& controle,
                                                   QWidget* pai)
    : QDialog(pai) {
    setObjectName(QStringLiteral("125"));
    setWindowTitle(Texto("Finalização da Venda - Resumido"));
    auto* grade = new QGridLayout;
    const std::pair<int, const char*> totais[] = {{kResTotalPagar, "Total a Pagar:"}, {kResTotalPago, "Total Pago:"},
                                                  {kResFalta, "Falta:"}, {kResTroco, "Troco:"}};
    int linha = 0;
    for (const auto& [id, rotulo] : totais) {
        grade->addWidget(Rotulo(0, rotulo, this), linha, 0);
        // The totals are read-only and are written by the logic through their numbers; the value
        // field further down is the one place to type in.
        auto* e = Campo(id, this, true);
        e->setAlignment(Qt::AlignRight);
        Cor(e, CFinalizaResumido::CorTexto(id));
        grade->addWidget(e, linha++, 1);
    }
    grade->addWidget(Rotulo(0, "Valor:", this), linha, 0);
    // The largest amount a printer takes in a payment ("9.999.999,99") and
    // room for its kind letter.
    auto* valor = Campo(kResValor, this, false, 13);
    valor->setAlignment(Qt::AlignRight);
    grade->addWidget(valor, linha++, 1);
    const std::tuple<int, const char*, const char*> tipos[] = {
        {kResDinheiro, "D", "Dinheiro:"}, {kResCheque, "C", "Cheque:"}, {kResCartao, "R", "Cartão"},
        {kResTicket, "T", "Ticket:"},     {kResVale, "V", "Vale:"},     {kResDesconto, "S", "Desconto:"}};
    // The payments beside the totals, not under them: the dialog fits a
    // 768-pixel screen with its large font.
    linha = 0;
    for (const auto& [id, letra, rotulo] : tipos) {
        grade->addWidget(Rotulo(0, letra, this), linha, 2);
        // Of the captions in this column only the voucher's has a number, so it alone can be
        // changed through the controls adapter.
        grade->addWidget(Rotulo(id == kResVale ? kResRotuloVale : 0, rotulo, this), linha, 3);
        auto* e = Campo(id, this, true);
        e->setAlignment(Qt::AlignRight);
        grade->addWidget(e, linha++, 4);
        // The card takes two rows, its amount and below it the card's name, so the rows after it
        // move down by one: cash 0, cheque 1, card 2, name 3, ticket 4, voucher 5, discount 6.
        if (id == kResCartao) grade->addWidget(Rotulo(kResNomeCartao, "", this), linha++, 4);
    }
    auto* finaliza = Botao(kResFinaliza, "Finaliza (F9)", this);
    finaliza->setDefault(true);
    auto* cancelar = Botao(2, "Cancelar (ESC)", this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(finaliza);
    botoes->addWidget(cancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(grade);
    tudo->addLayout(botoes);
    FonteGrande(this, {kResTotalPagar, kResTotalPago, kResFalta, kResTroco, kResDinheiro, kResCheque, kResCartao,
                       kResNomeCartao, kResTicket, kResVale, kResDesconto, kResValor});
    CabeMaiorValor(this, {kResTotalPagar, kResTotalPago, kResFalta, kResTroco, kResDinheiro, kResCheque, kResCartao,
                          kResTicket, kResVale, kResDesconto, kResValor});

    m_controles.aoEncerrar = [this](bool ok) { ok ? accept() : reject(); };
    // `tela` and `controle` are captured by reference and used each time a card is chosen, so both
    // must live as long as this dialog. A cancelled choice leaves `codigo` untouched and returns
    // false.
    m_escolhe = [this, &tela, &controle](int32_t& codigo) {
        CVendaroFinalizaResumidoCartoes cartoes(tela, controle, this);
        if (cartoes.exec() != QDialog::Accepted) return false;
        codigo = cartoes.GetFormaSelecionada();
        return true;
    };
    m_logica = std::make_unique<CFinalizaResumido>(m_controles, tela, controle,
                                                   [this](int32_t& codigo) { return m_escolhe && m_escolhe(codigo); });
    // textChanged also fires when code sets the text, unlike textEdited. The logic's own writes do
    // not come back here because SetTexto blocks the field's signals.
    connect(valor, &QLineEdit::textChanged, this, [this] { m_logica->OnChangeValor(); });
    connect(finaliza, &QPushButton::clicked, this, [this] { m_logica->OnFinaliza(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this,
            [this] { m_logica->OnFinaliza(); });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Last but for the focus: the fields, their fonts and the connections are in place when the
    // logic writes its first amounts. The focus then goes to the value, ready for typing.
    m_logica->OnInitDialog();
    valor->setFocus();
}

// ---------------------------------------------------------------- control panel (102)

CVendaroPainelControle::CVendaroPainelControle(IVendaroTelaVenda& tela, const REG_DPL_CONTROLE& controle,
                                               std::function<void()> finalizaVenda, QWidget* pai)
    : QDialog(pai), m_painel(*this, tela) {
    setObjectName(QStringLiteral("102"));
    setWindowTitle(Texto("Tovra ECF - Duplano - Painel de Controle"));
    auto* abas = new CZTTabCtrl(this);
    m_abas = abas;
    m_abas->setObjectName(QString::number(kCtrlTabPainel));
    (new QVBoxLayout(this))->addWidget(m_abas);
    m_principal = new CVendaroTabPrincipal(m_painel, controle, m_abas);
    m_cancelamentos = new CVendaroTabCancelamentos(m_painel, controle, m_abas);
    // The instalments page has to be made before the cheques page, which takes its logic by
    // reference in the next statement.
    m_parcelas = new CVendaroTabParcelas(m_painel, controle, std::move(finalizaVenda), m_abas);
    m_cheques = new CVendaroTabCheques(m_painel, controle, m_parcelas->Logica(), m_abas);
    abas->DeleteAllItems();
    // SelecionaPagina, HabilitaPagina and PaginaHabilitada pass their page number straight to the
    // tab widget as an index. The position given here must therefore stay equal to the page
    // number, and pages cannot be reordered on the screen alone.
    abas->InsertItem(kPagPrincipal, Texto("Principal (F7)"), m_principal);
    abas->InsertItem(kPagCancelamentos, Texto("Cancelamentos (F8)"), m_cancelamentos);
    abas->InsertItem(kPagParcelas, Texto("Parcelas (F9)"), m_parcelas);
    abas->InsertItem(kPagCheques, Texto("Cheques (F12)"), m_cheques);
    const std::pair<Qt::Key, ETeclaPainel> teclas[] = {
        {Qt::Key_F7, ETeclaPainel::F7}, {Qt::Key_F8, ETeclaPainel::F8}, {Qt::Key_F9, ETeclaPainel::F9},
        {Qt::Key_F12, ETeclaPainel::F12}};
    for (const auto& [tecla, t] : teclas) {
        auto* atalho = new QShortcut(QKeySequence(tecla), this);
        // The keys work wherever the focus is inside the panel's window, fields and lists
        // included.
        atalho->setContext(Qt::WindowShortcut);
        // Copied to a plain variable because a structured binding cannot be captured by a lambda
        // before C++20.
        const ETeclaPainel qual = t;
        connect(atalho, &QShortcut::activated, this, [this, qual] { m_painel.TeclaPainel(qual); });
    }
    resize(760, 560);
    // Called at the end, when all four pages exist, since the logic may select a page or focus a
    // control in one. The callback recalculates first and refills afterwards; the other way round
    // the list would show the old instalments.
    m_painel.OnInitDialog([this] { m_parcelas->Logica().RecalculaParcelas(); m_parcelas->Preenche(); });
}

CVendaroPainelControle::~CVendaroPainelControle() = default;

void CVendaroPainelControle::SelecionaPagina(int pagina) { m_abas->setCurrentIndex(pagina); }
void CVendaroPainelControle::HabilitaPagina(int pagina, bool habilita) { m_abas->setTabEnabled(pagina, habilita); }
bool CVendaroPainelControle::PaginaHabilitada(int pagina) { return m_abas->isTabEnabled(pagina); }

// The search starts at the page, not at the panel, because some numbers, such as 2, are used on
// several pages. A page index out of range or an unknown number changes nothing.
void CVendaroPainelControle::FocaControlePagina(int pagina, int controle) {
    if (QWidget* p = m_abas->widget(pagina))
        if (auto* w = p->findChild<QWidget*>(QString::number(controle))) FocaSelecionando(w);
}

// The flag goes up before the dialog is ended, so that a close event caused by the ending is let
// through. The calls name QDialog to pass by this class's own reject(), which would ask the logic
// again.
void CVendaroPainelControle::Encerra(bool confirmado) {
    m_encerrando = true;
    confirmado ? QDialog::accept() : QDialog::reject();
}

// QDialog calls this for Esc. Unless the panel is already ending, the key goes to the logic like
// the function keys, and the window stays open until the logic calls Encerra.
void CVendaroPainelControle::reject() {
    if (m_encerrando) return QDialog::reject();
    m_painel.TeclaPainel(ETeclaPainel::Esc);
}

void CVendaroPainelControle::closeEvent(QCloseEvent* evento) {
    if (m_encerrando) return QDialog::closeEvent(evento);
    // The event is refused before the logic is asked, so the window stays if the logic decides
    // against closing; if it agrees, it ends the dialog through Encerra.
    evento->ignore();
    m_painel.OnClose();
}

bool CVendaroPainelControle::eventFilter(QObject* alvo, QEvent* evento) { return QDialog::eventFilter(alvo, evento); }

// ---------------------------------------------------------------- Principal (116)

CVendaroTabPrincipal::CVendaroTabPrincipal(CPainelControle& painel, const REG_DPL_CONTROLE& controle, QWidget* pai)
    : QWidget(pai) {
    setObjectName(QStringLiteral("116"));
    auto* cliente = new QGroupBox(Texto("Informações adicionais Cliente"), this);
    auto* fc = new QFormLayout(cliente);
    const std::pair<int, const char*> campos[] = {
        {kPriNome, "Nome:"}, {kPriEndereco, "Endereço:"}, {kPriCPF, "CPF:"}, {kPriBairro, "Bairro:"},
        {kPriCEP, "CEP:"}, {kPriCidade, "Cidade:"}, {kPriEstado, "Estado:"}, {kPriClienteDesde, "Cliente desde:"},
        {kPriInfExtra, "Inf. Extra 1:"}};
    // All these fields are read-only: the page shows the customer's data, and the logic fills them
    // by number.
    for (const auto& [c, r] : campos) fc->addRow(Rotulo(0, r, cliente), Campo(c, cliente, true));
    auto* posicao = new QGroupBox(Texto("Posição Financeira"), this);
    auto* fp = new QGridLayout(posicao);
    fp->addWidget(Rotulo(0, "Validade Limite:", posicao), 0, 0);
    fp->addWidget(Campo(kPriValidade, posicao, true), 0, 1);
    fp->addWidget(Rotulo(0, "Limite Crédito:", posicao), 0, 2);
    fp->addWidget(Campo(kPriLimite, posicao, true), 0, 3);
    fp->addWidget(Rotulo(0, "Valor Disponível", posicao), 0, 4);
    fp->addWidget(Campo(kPriDisponivel, posicao, true), 0, 5);
    m_lista = Lista(kPriLista, {{"Filial/Caixa", 80}, {"Data", 60}, {"Nº Cupom", 60}, {"Nº Parcela", 64},
                                {"Valor", 60}, {"Vencimento", 70}, {"Forma Pgto", 120}}, posicao);
    fp->addWidget(m_lista, 1, 0, 1, 6);
    fp->addWidget(Rotulo(0, "Valor Parcial:", posicao), 2, 4);
    fp->addWidget(Campo(kPriParcial, posicao, true), 2, 5);
    auto* atualizar = Botao(kPriAtualizar, "&Atualizar", this);
    auto* cancelar = Botao(2, "Cancelar", this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(atualizar);
    botoes->addWidget(cancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(cliente);
    tudo->addWidget(posicao);
    tudo->addLayout(botoes);
    m_logica = std::make_unique<CTabPrincipal>(m_controles, painel, controle);
    connect(atualizar, &QPushButton::clicked, this, [this] { Atualizar(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { m_logica->OnCancel(); });
    // When the logic returns false the list loses its columns, headings included, and stays an
    // empty box.
    if (!m_logica->OnInitDialog()) m_lista->setColumnCount(0);
    Cores();
    CabeMaiorValor(this, {kPriLimite, kPriDisponivel, kPriParcial});
    // Takes in the widgets that exist at this moment, at any depth. One added to the page later
    // would keep Qt's own Tab handling unless it gets the filter too.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

bool CVendaroTabPrincipal::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool tab = tecla->key() == Qt::Key_Tab || tecla->key() == Qt::Key_Backtab;
        if (tab && alvo->isWidgetType()) {
            // Qt normally reports Shift+Tab as the key Backtab, but a Tab with the Shift modifier
            // is accepted as backwards too.
            const bool volta = tecla->key() == Qt::Key_Backtab || (tecla->modifiers() & Qt::ShiftModifier);
            MoveFoco(static_cast<QWidget*>(alvo), !volta);
            // The key is used up here even when no other stop is found, so the widget's own Tab
            // handling does not run as well.
            return true;
        }
    }
    return QWidget::eventFilter(alvo, evento);
}

// Walks the window's focus chain, which is a ring, from the current widget until a usable stop is
// found or the walk is back at its start. In the second case the focus stays where it is.
void CVendaroTabPrincipal::MoveFoco(QWidget* atual, bool proximo) {
    QWidget* janela = window();
    for (QWidget* w = proximo ? atual->nextInFocusChain() : atual->previousInFocusChain(); w && w != atual;
         w = proximo ? w->nextInFocusChain() : w->previousInFocusChain()) {
        // The chain holds every widget of the window, also those on hidden pages and containers
        // that cannot take the focus, so each candidate is tested before it is used.
        if (!janela->isAncestorOf(w) || !w->isVisible() || !w->isEnabled()) continue;
        // A widget with a focus proxy only passes the focus on to another one, so it is left out
        // as a stop.
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
        w->setFocus(proximo ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
}

void CVendaroTabPrincipal::Atualizar() {
    const auto linhas = m_logica->OnAtualizar();
    // An empty answer leaves the rows already shown in place; the list is cleared only when there
    // is something to put in it. That also makes row 0 certain to exist for the selection below.
    if (!linhas.empty()) {
        m_lista->clear();
        for (const auto& l : linhas) {
            QStringList colunas;
            for (const auto& c : l) colunas << Texto(c);
            auto* item = new QTreeWidgetItem(m_lista, colunas);
            // Columns are counted from 0: 3 is the instalment number and 4 the amount.
            item->setTextAlignment(3, Qt::AlignCenter);
            item->setTextAlignment(4, Qt::AlignRight);
        }
        m_lista->setCurrentItem(m_lista->topLevelItem(0));
    }
    // The colours are asked for again because OnAtualizar may have changed the amounts they depend
    // on. A field for which the logic answers with a negative value keeps its present colour.
    Cores();
}

void CVendaroTabPrincipal::Cores() {
    for (int c : {kPriLimite, kPriDisponivel, kPriParcial})
        Cor(findChild<QWidget*>(QString::number(c)), m_logica->CorTexto(c));
}

// ---------------------------------------------------------------- Cancelamentos (158)

CVendaroTabCancelamentos::CVendaroTabCancelamentos(CPainelControle& painel, const REG_DPL_CONTROLE& controle,
                                                   QWidget* pai)
    : QWidget(pai) {
    setObjectName(QStringLiteral("158"));
    m_lista = Lista(kCanLista, {{"Item", 42}, {"Descrição", 234}, {"Quantidade", 74}, {"Valor Total", 74}}, this);
    auto* item = new QRadioButton(Texto("&Item"), this);
    item->setObjectName(QString::number(kCanItem));
    auto* cupom = new QRadioButton(Texto("&Cupom"), this);
    cupom->setObjectName(QString::number(kCanCupom));
    auto* numero = Campo(kCanNumero, this, false, 6);
    numero->setAlignment(Qt::AlignRight);
    auto* ok = Botao(kCanOK, "OK", this);
    auto* cancelar = Botao(2, "Cancelar", this);
    auto* linha = new QHBoxLayout;
    linha->addWidget(item);
    linha->addWidget(cupom);
    linha->addWidget(Rotulo(0, "Número:", this));
    linha->addWidget(numero);
    linha->addStretch();
    linha->addWidget(ok);
    linha->addWidget(cancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(m_lista);
    tudo->addLayout(linha);
    m_logica = std::make_unique<CTabCancelamentos>(m_controles, painel, controle);
    // The rows are added before the handlers are connected, so filling the list does not call
    // OnItemChanged. Their order has to stay the logic's own, since both handlers below send it
    // the row index.
    for (const auto& l : m_logica->OnInitDialog()) {
        auto* i = new QTreeWidgetItem(m_lista, {Texto(l.item), Texto(l.descricao), Texto(l.quantidade), Texto(l.valor)});
        i->setTextAlignment(2, Qt::AlignRight);
        i->setTextAlignment(3, Qt::AlignRight);
        if (l.icone) i->setIcon(0, style()->standardIcon(QStyle::SP_DialogCancelButton));
        // Scrolls after each row, so the list ends up showing the last item, not the first.
        m_lista->scrollToItem(i);
    }
    // The number stands selected wherever the logic left the focus in it (it
    // may set the number after moving the focus), at once: a digit typed
    // ahead is never caught under a selection made after it.
    const auto selecionaNumero = [this] {
        if (m_numero->hasFocus()) m_numero->selectAll();
    };
    connect(item, &QRadioButton::clicked, this, [this, selecionaNumero] {
        // The index is -1 when no row is current. The number is selected after the logic has run,
        // because the logic may write a new one.
        m_logica->OnItem(m_lista->indexOfTopLevelItem(m_lista->currentItem()));
        selecionaNumero();
    });
    connect(cupom, &QRadioButton::clicked, this, [this] { m_logica->OnCupom(); });
    connect(m_lista, &QTreeWidget::currentItemChanged, this, [this, selecionaNumero](QTreeWidgetItem* atual) {
        // The signal also comes with no current item, for instance when the list is emptied; there
        // is no row to report then.
        if (!atual) return;
        m_logica->OnItemChanged(m_lista->indexOfTopLevelItem(atual), true);
        selecionaNumero();
    });
    // "&Item" and "&Cupom" act on their letter at once, as a click does,
    // instead of Qt's 100 ms pressed animation: the number typed right after
    // Alt+I goes where "Item" puts the focus, not to the button.
    item->installEventFilter(this);
    cupom->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, [this] { m_logica->OnOK(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { m_logica->OnCancelar(); });
    // Enter in the item number confirms as OK does.
    connect(numero, &QLineEdit::returnPressed, ok, &QPushButton::click);
    // Safe from the handlers above, which use m_numero but run on user events only, after the
    // constructor has finished.
    m_numero = numero;
    numero->installEventFilter(this);
}

bool CVendaroTabCancelamentos::eventFilter(QObject* alvo, QEvent* evento) {
    // The number is typed over whenever the page puts the focus there (the
    // page opened by F8, "Item" chosen, a row picked): "1" typed over the
    // last item's "4" is item 1, never 41. A click places the cursor as usual.
    if (alvo == m_numero && evento->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(evento)->reason() != Qt::MouseFocusReason)
        m_numero->selectAll();
    // An ambiguous shortcut, one letter shared by two widgets, is left to Qt, which moves between
    // them instead of clicking.
    if (evento->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(evento)->isAmbiguous())
        if (auto* botao = qobject_cast<QAbstractButton*>(alvo)) {
            // The focus moves before the click. The click runs the logic, which may send the focus
            // on to the number; done the other way round, the button would take it back.
            if (botao->focusPolicy() & Qt::TabFocus) botao->setFocus(Qt::ShortcutFocusReason);
            botao->click();
            // The event ends here, otherwise the button would handle its letter as well and the
            // logic would be called twice.
            return true;
        }
    return QWidget::eventFilter(alvo, evento);
}

// ---------------------------------------------------------------- Parcelas (103)

CVendaroTabParcelas::CVendaroTabParcelas(CPainelControle& painel, const REG_DPL_CONTROLE& controle,
                                         std::function<void()> finaliza, QWidget* pai)
    : QWidget(pai) {
    setObjectName(QStringLiteral("103"));
    auto* topo = new QGridLayout;
    const std::tuple<int, const char*, bool> campos[] = {
        {kParDescontoItens, "Desconto Itens:", true}, {kParSubtotal, "Subtotal:", true},
        {kParDescontoEspecial, "&Desconto Especial:", false}, {kParTotalDescontos, "Total com Descontos:", true}};
    int coluna = 0;
    for (const auto& [c, r, ro] : campos) {
        auto* e = Campo(c, this, ro);
        e->setAlignment(Qt::AlignRight);
        // Every caption gets its field as buddy, but only one with an "&" has a letter: here Alt+D
        // for the special discount.
        topo->addWidget(Rotulo(0, r, this, e), 0, coluna);
        topo->addWidget(e, 1, coluna++);
    }
    const std::string empresa = Empresa(controle);
    CZTAppInfo arquivos;
    auto* condicao = new CEditCondPgtoDpl(this);
    condicao->setObjectName(QString::number(kParCondicao));
    condicao->Inicializa(empresa, controle.iUsuario, static_cast<uint32_t>(controle.lSessao));
    condicao->SetNomeArqCondPgto(arquivos.GetNomeArquivo(ARQ_DPL_CONDPGTO, empresa));
    condicao->SetUtilizarF6(false);
    auto* nomeCondicao = Rotulo(kParNomeCondicao, "", this);
    condicao->SetStatic(nomeCondicao);
    topo->addWidget(Rotulo(0, "&Condições:", this, condicao), 2, 0);
    topo->addWidget(condicao, 2, 1);
    topo->addWidget(nomeCondicao, 2, 2, 1, 2);
    m_lista = Lista(kParLista, {{"Parcela", 60}, {"Vencimento", 70}, {"Valor", 80}, {"Forma de Pagamento", 210}},
                    this);
    auto* edicao = new QGridLayout;
    const std::tuple<int, const char*, bool> linhaCampos[] = {{kParNumero, "Nº Parcela:", true},
                                                             {kParVencimento, "&Vencimento:", false},
                                                             {kParValor, "V&alor:", false},
                                                             {kParForma, "&Forma Pgto:", false}};
    coluna = 0;
    for (const auto& [c, r, ro] : linhaCampos) {
        QWidget* campo = nullptr;
        // The class chosen here decides how CControlesQt reads and writes the field: a date as a
        // day number, the payment form as a position, the others as text. Replacing one by a plain
        // field would change what the logic receives.
        if (c == kParVencimento) {
            auto* d = new CZTEditData(this);
            d->setObjectName(QString::number(c));
            campo = d;
        } else if (c == kParForma) {
            auto* forma = new CEditFormaPgtoDpl(this);
            forma->setObjectName(QString::number(c));
            forma->Inicializa(empresa, controle.iUsuario, static_cast<uint32_t>(controle.lSessao));
            forma->SetNomeArqFormaPgto(arquivos.GetNomeArquivo(ARQ_DPL_FORMAPGTO, empresa));
            forma->SetUtilizarF6(false);
            campo = forma;
        } else {
            campo = Campo(c, this, ro);
        }
        // A read-only field is given no buddy, so no Alt letter can lead to it.
        edicao->addWidget(Rotulo(0, r, this, ro ? nullptr : campo), 0, coluna);
        edicao->addWidget(campo, 1, coluna++);
    }
    auto* nomeForma = Rotulo(kParNomeForma, "", this);
    // Relies on the loop above having created the payment form's field; the result is used without
    // a check.
    findChild<CEditFormaPgtoDpl*>(QString::number(kParForma))->SetStatic(nomeForma);
    edicao->addWidget(nomeForma, 1, coluna++);
    // "V&alor:" keeps its letter; "Alterar" takes its second one, as on the
    // cheques page: one control per letter.
    edicao->addWidget(Botao(kParAlterar, "A&lterar", this), 1, coluna);
    auto* recebido = Campo(kParRecebido, this);
    // The captions 1076 and 1077 are numbered so that the large font can be set on them together
    // with their fields.
    edicao->addWidget(Rotulo(1076, "&Recebido:", this, recebido), 2, 0);
    Cor(recebido, 0x0000FF);
    // The received amount and its change in the large font, each over two
    // columns of the row above: both show the largest amount whole and the
    // page still fits a 1024-pixel screen.
    edicao->addWidget(recebido, 2, 1, 1, 2);
    edicao->addWidget(Rotulo(1077, "Troco:", this), 2, 3);
    auto* troco = Campo(kParTroco, this, true);
    Cor(troco, 0xFF0000);
    edicao->addWidget(troco, 2, 4, 1, 2);
    auto* totais = new QHBoxLayout;
    const std::pair<int, const char*> rodape[] = {
        {kParAcrescimos, "Acréscimos:"}, {kParDescontos, "Descontos:"}, {kParTotalPagar, "Total a Pagar:"}};
    for (const auto& [c, r] : rodape) {
        totais->addWidget(Rotulo(0, r, this));
        auto* e = Campo(c, this, true);
        e->setAlignment(Qt::AlignRight);
        totais->addWidget(e);
    }
    totais->addStretch();
    auto* ok = Botao(kParOK, "OK", this);
    auto* cancelar = Botao(2, "Cancelar", this);
    totais->addWidget(ok);
    totais->addWidget(cancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(topo);
    tudo->addWidget(m_lista);
    tudo->addLayout(edicao);
    tudo->addLayout(totais);

    FonteGrande(this, {1076, kParRecebido, 1077, kParTroco});
    CabeMaiorValor(this, {kParDescontoItens, kParSubtotal, kParDescontoEspecial, kParTotalDescontos, kParValor,
                          kParRecebido, kParTroco, kParAcrescimos, kParDescontos, kParTotalPagar});
    m_recebido = recebido;
    // Only remembered here; the event filter uses it at the field's first paint, when the page is
    // really on the screen.
    m_focoNoRecebido = controle.cFlag1472 != 0;

    m_logica = std::make_unique<CTabParcelas>(m_controles, painel, controle, std::move(finaliza));
    // The logic sets up its instalments first and Preenche then shows them. Both run before the
    // handlers are connected, so nothing done here counts as an edit by the user.
    m_logica->OnInitDialog();
    Preenche();
    auto* desconto = findChild<QLineEdit*>(QString::number(kParDescontoEspecial));
    // textEdited is raised by typing only, so amounts written by code do not look like a new
    // discount. The amount and the received value are connected in the same way.
    connect(desconto, &QLineEdit::textEdited, this, [this] { m_logica->OnChangeDescontoEspecial(); });
    connect(findChild<QLineEdit*>(QString::number(kParValor)), &QLineEdit::textEdited, this,
            [this] { m_logica->OnChangeValor(); });
    connect(recebido, &QLineEdit::textEdited, this, [this] { m_logica->OnChangeRecebido(); });
    // These four fields do work when they lose the focus. The names are looked up as QLineEdit and
    // used unchecked, so each must remain one; a fifth field needs an entry here and a branch in
    // eventFilter.
    for (int c : {kParDescontoEspecial, kParCondicao, kParRecebido, kParValor})
        findChild<QLineEdit*>(QString::number(c))->installEventFilter(this);
    connect(findChild<QPushButton*>(QString::number(kParAlterar)), &QPushButton::clicked, this, [this] {
        m_logica->OnAlterarParcela();
        Preenche();
    });
    connect(m_lista, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* atual) {
        if (atual) m_logica->OnItemChanged(m_lista->indexOfTopLevelItem(atual));
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        m_logica->OnOK();
        // Confirming may close the panel or switch to another page. The rows are then not rebuilt;
        // they are only when this page is still showing.
        if (isVisible()) Preenche();
    });
    connect(cancelar, &QPushButton::clicked, this, [this] { m_logica->OnCancel(); });
}

void CVendaroTabParcelas::Preenche() {
    // Clearing the list and choosing the row would otherwise each raise currentItemChanged and
    // send OnItemChanged to the logic as if the user had picked a row.
    QSignalBlocker bloqueio(m_lista);
    m_lista->clear();
    for (const auto& l : m_logica->Linhas()) {
        auto* i = new QTreeWidgetItem(m_lista, {Texto(l.parcela), Texto(l.vencimento), Texto(l.valor), Texto(l.forma)});
        i->setTextAlignment(0, Qt::AlignRight);
        i->setTextAlignment(1, Qt::AlignCenter);
        i->setTextAlignment(2, Qt::AlignRight);
    }
    // A negative number means that no instalment is selected, and the new list is then left
    // without a current row.
    if (m_logica->ParcelaSelecionada() >= 0)
        m_lista->setCurrentItem(m_lista->topLevelItem(m_logica->ParcelaSelecionada()));
}

bool CVendaroTabParcelas::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == m_recebido && evento->type() == QEvent::Paint && m_primeiraPintura) {
        // Cleared at the first paint whether or not the focus is wanted, so later paints cost
        // nothing and never take the focus from the user.
        m_primeiraPintura = false;
        // The zero timer puts the change off until the paint has ended and control is back in the
        // event loop. The field is the timer's context, so nothing is called if it has been
        // destroyed by then.
        if (m_focoNoRecebido) QTimer::singleShot(0, m_recebido, [r = m_recebido] { r->setFocus(); });
    }
    // The focus is also lost when another window comes to the front, not just by Tab or a click,
    // so the logic's handlers may run several times for one unchanged value.
    if (evento->type() == QEvent::FocusOut && !m_emMensagem) {
        m_emMensagem = true;   // a message box opened below takes the focus again
        const int c = alvo->objectName().toInt();
        if (c == kParDescontoEspecial) {
            m_logica->OnKillFocusDescontoEspecial();
            // The discount and the condition can alter all instalments, so the list is rebuilt
            // after them. The received amount and the edited value do not refill it; an
            // instalment's row is refreshed by "Alterar".
            Preenche();
        } else if (c == kParCondicao) {
            m_logica->OnKillFocusCondicao();
            Preenche();
        } else if (c == kParRecebido) {
            m_logica->OnKillFocusRecebido();
        } else if (c == kParValor) {
            m_logica->OnKillFocusValor();
        }
        m_emMensagem = false;
    }
    // The filter only watches: the event goes on to the field, which still does its own work on
    // losing the focus.
    return QWidget::eventFilter(alvo, evento);
}

// ---------------------------------------------------------------- Cheques (104)

CVendaroTabCheques::CVendaroTabCheques(CPainelControle& painel, const REG_DPL_CONTROLE& controle,
                                       CTabParcelas& parcelas, QWidget* pai)
    : QWidget(pai) {
    setObjectName(QStringLiteral("104"));
    m_parcelas = Lista(kChqParcelas, {{"Parcela", 50}, {"Vencimento", 70}, {"Valor", 70}}, this);
    m_cheques = Lista(kChqCheques, {{"Data", 70}, {"Valor", 65}, {"Banco", 50}, {"Agência", 60}, {"Conta", 60},
                                    {"Série", 60}, {"Nº Cheque", 80}, {"Titular", 150}, {"CNPJ/CPF", 90},
                                    {"Telefone", 90}, {"Cidade", 150}, {"Mensagem", 250}},
                      this);
    // The instalments' list shows its amounts whole, never behind its
    // scroll bar: never narrower than its columns; the cheques' list takes
    // the rest (its many columns scroll sideways, its date and amount first).
    MostraTodasAsColunas(m_parcelas);
    auto* listas = new QHBoxLayout;
    listas->addWidget(m_parcelas, 1);
    listas->addWidget(m_cheques, 3);
    auto* banco = new QComboBox(this);
    banco->setObjectName(QString::number(kChqBanco));
    for (const auto& b : BancosCheque()) banco->addItem(Texto(b));
    banco->setEditable(true);
    auto* form = new QGridLayout;
    form->addWidget(Rotulo(0, "Banco:", this), 0, 0);
    form->addWidget(banco, 0, 1);
    // Makes a masked field from a pattern in which "#" is a digit, written as "1" in the mask the
    // field takes: "#####-#" becomes "11111-1". Other characters, such as the hyphen, pass
    // unchanged.
    auto mascara = [this](int c, std::string m) {
        auto* e = new CZTEditMascara(this);
        e->setObjectName(QString::number(c));
        for (char& ch : m)
            if (ch == '#') ch = '1';   // a digit
        e->SetMascara(m);
        e->SetMostrarMensagem(false);
        return e;
    };
    form->addWidget(Rotulo(0, "Agência", this), 0, 2);
    form->addWidget(mascara(kChqAgencia, "#####-#"), 0, 3);
    form->addWidget(Rotulo(0, "Conta:", this), 0, 4);
    form->addWidget(mascara(kChqConta, "#######-###"), 0, 5);
    form->addWidget(Rotulo(0, "Número", this), 0, 6);
    form->addWidget(mascara(kChqNumero, "######"), 0, 7);
    // Row, first column and the columns its field spans: the names (payee,
    // holder, city, message) wide enough for a company's name.
    struct SCampo {
        int controle;
        const char* rotulo;
        int linha, coluna, largura;
    };
    const SCampo campos[] = {
        {kChqSerie, "Série:", 1, 0, 1},           {kChqData, "Data:", 1, 2, 1},
        {kChqValor, "Valor:", 1, 4, 1},           {kChqResidual, "Valor Residual:", 1, 6, 1},
        {kChqFone, "Fone:", 2, 0, 1},             {kChqCPF, "CPF/CNPJ:", 2, 2, 1},
        {kChqCidade, "Cidade:", 2, 4, 3},         {kChqFavorecido, "Favorecido:", 3, 0, 3},
        {kChqTitular, "Titular:", 3, 4, 3},       {kChqMensagem, "Mensagem:", 4, 0, 7}};
    for (const auto& [c, r, linha, coluna, largura] : campos) {
        form->addWidget(Rotulo(0, r, this), linha, coluna);
        QWidget* campo = nullptr;
        if (c == kChqData) {
            auto* d = new CZTEditData(this);
            d->setObjectName(QString::number(c));
            d->SetTipoData(0);
            d->SetHoje();
            campo = d;
        } else {
            campo = Campo(c, this, c == kChqResidual);
        }
        // The caption stands in `coluna` and the field begins one to its right. The city's caption
        // is in column 4, so its field of width 3 covers 5 to 7; the message, from column 0 with
        // width 7, covers 1 to 7. Column 7 is the last of the grid.
        form->addWidget(campo, linha, coluna + 1, 1, largura);
    }
    CabeMaiorValor(this, {kChqValor, kChqResidual});
    auto* botoes = new QHBoxLayout;
    // "Adicionar" and "Alterar" would share Alt+A, which Qt gives to each in
    // turn without clicking either: "Alterar" takes its second letter.
    const std::pair<int, const char*> nomes[] = {{kChqLeitura, "Leitura de Cheques"}, {kChqImprimir, "&Imprimir"},
                                                 {kChqAdicionar, "&Adicionar"}, {kChqAlterar, "A&lterar"},
                                                 {kChqRemover, "&Remover"}, {kChqOK, "OK"}, {2, "Cancelar"}};
    // Keeps the buttons by number for the connections below. Looking up a number that is not in
    // `nomes` would insert a null button.
    std::map<int, QPushButton*> b;
    for (const auto& [c, r] : nomes) botoes->addWidget(b[c] = Botao(c, r, this));
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(listas);
    tudo->addLayout(form);
    tudo->addLayout(botoes);

    // Both callbacks lead to the instalments page's logic: confirming the cheques and cancelling
    // are finished there, not on this page.
    m_logica = std::make_unique<CTabCheques>(m_controles, painel, controle, [&parcelas] { parcelas.ConfirmaCheques(); },
                                             [&parcelas] { parcelas.OnCancel(); });
    m_logica->OnInitDialog();
    // The index stored in the row, or -1 without a current row. It is read at the moment of the
    // click, so it follows the selection.
    auto atual = [this] {
        QTreeWidgetItem* item = m_parcelas->currentItem();
        return item ? item->data(0, Qt::UserRole).toInt() : -1;
    };
    connect(m_parcelas, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        // The logic is moved to the chosen instalment first, because PreencheCheques shows
        // whatever rows it holds at that time.
        m_logica->MostraCheques(item->data(0, Qt::UserRole).toInt());
        PreencheCheques();
    });
    connect(m_cheques, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) m_logica->OnChequeChanged(m_cheques->indexOfTopLevelItem(item));
    });
    // Each change of the cheques is followed by a refill, since the logic changes only its own
    // records and not the list.
    connect(b[kChqAdicionar], &QPushButton::clicked, this, [this, atual] { m_logica->OnAdicionar(atual()); PreencheCheques(); });
    connect(b[kChqAlterar], &QPushButton::clicked, this, [this] { m_logica->OnAlterar(); PreencheCheques(); });
    connect(b[kChqRemover], &QPushButton::clicked, this, [this] { m_logica->OnRemover(); PreencheCheques(); });
    connect(b[kChqLeitura], &QPushButton::clicked, this, [this] { m_logica->OnLeituraCheques(); });
    connect(b[kChqImprimir], &QPushButton::clicked, this, [this] { m_logica->OnImprimirCheque(); });
    connect(b[kChqOK], &QPushButton::clicked, this, [this] { m_logica->OnOK(); });
    connect(b[2], &QPushButton::clicked, this, [this] { m_logica->OnCancel(); });
}

// Runs whenever the page appears, so instalments changed on their own page are fetched again
// before the cheques are worked on.
void CVendaroTabCheques::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    Mostra();
}

void CVendaroTabCheques::Mostra() {
    // With signals blocked, choosing the first row below does not call MostraCheques; the cheques
    // drawn at the end are those the logic holds after OnShowWindow.
    QSignalBlocker bloqueio(m_parcelas);
    m_parcelas->clear();
    m_linhas = m_logica->OnShowWindow();
    for (const auto& l : m_linhas) {
        auto* i = new QTreeWidgetItem(m_parcelas, {Texto(l.parcela), Texto(l.vencimento), Texto(l.valor)});
        // The instalment's own index travels with the row, so the handlers need not assume that
        // row and index are the same.
        i->setData(0, Qt::UserRole, l.indice);
        i->setTextAlignment(2, Qt::AlignRight);
    }
    if (!m_linhas.empty()) m_parcelas->setCurrentItem(m_parcelas->topLevelItem(0));
    PreencheCheques();
}

void CVendaroTabCheques::PreencheCheques() {
    // Emptying the list must not reach OnChequeChanged. No row is made current afterwards, so a
    // refill drops the selection in the list.
    QSignalBlocker bloqueio(m_cheques);
    m_cheques->clear();
    // The rows keep the logic's order, because OnChequeChanged is given the position of the row.
    for (const auto& l : m_logica->LinhasCheques()) {
        QStringList colunas;
        for (const auto& c : l) colunas << Texto(c);
        auto* i = new QTreeWidgetItem(m_cheques, colunas);
        i->setTextAlignment(1, Qt::AlignRight);
    }
}
