/*
 * Draws the scale dialog in Qt and serves as the screen its logic object works on. Keys, focus
 * losses, clicks and tab changes go to m_logica, which answers by calling the setters here;
 * controls are found by number in m_controles, and values cross with eight decimals. m_tratando is
 * set while the logic or a setter is at work, so the signals and focus changes this causes do not
 * call the logic again. m_fechando switches the event filter off once closing begins. The controls
 * must be registered before the constructor attaches the screen and runs OnInitDialog.
 */
#include "pos/front/qt/VendaroBalancaQt.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/win/CodePage.h"
#include "platform/win/WinTypes.h"
#include "suite/corvel/qt/CorvelEdit.h"
#include "suite/corvel/qt/CorvelTab.h"
#include "suite/rubesk/RubeskQt.h"

namespace {

// The logic holds its text in code page 1252. Q and S convert it through UTF-8 at the border with
// Qt, so accented letters survive both ways.
QString Q(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }
std::string S(const QString& texto) { return Utf8ToCp1252(texto.toStdString()); }

// Line edits draw with the Text role and labels with WindowText; setting both lets one helper
// serve either kind of description control.
void Pinta(QWidget* w, const QColor& cor) {
    QPalette paleta = w->palette();
    paleta.setColor(QPalette::Text, cor);
    paleta.setColor(QPalette::WindowText, cor);
    w->setPalette(paleta);
}

// Both Enter keys count as one. Outra marks a key the dialog has no use for, which callers leave
// to Qt's normal handling.
ETeclaBalanca TeclaDe(int tecla) {
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return ETeclaBalanca::Enter;
    case Qt::Key_F7: return ETeclaBalanca::F7;
    case Qt::Key_F9: return ETeclaBalanca::F9;
    case Qt::Key_Insert: return ETeclaBalanca::Insert;
    case Qt::Key_F12: return ETeclaBalanca::F12;
    case Qt::Key_Escape: return ETeclaBalanca::Esc;
    default: return ETeclaBalanca::Outra;
    }
}

}  // namespace

CVendaroBalancaJanela::CVendaroBalancaJanela(CVendaroBalanca& logica, QWidget* pai)
    : QDialog(pai), m_logica(logica) {
    setObjectName(QStringLiteral("163"));
    setWindowTitle(Q(kTituloBalanca));
    m_fontes[0] = QFont(QStringLiteral("Arial"));
    m_fontes[0].setPixelSize(40);
    m_fontes[1] = QFont(QStringLiteral("Arial"));
    m_fontes[1].setPixelSize(25);

    auto* raiz = new QVBoxLayout(this);
    m_abas = new CZTTabCtrl(this);
    Registra(ctlbal::Abas, m_abas);
    raiz->addWidget(m_abas);

    // The two pages: code, description, unit value, quantity, total.
    struct Pagina {
        int numero, codigo, descricao, unitario, quantidade, total;
    };
    const Pagina paginas[2] = {
        {ctlbal::PaginaRetaguarda, ctlbal::RtgCodigo, ctlbal::RtgDescricao, ctlbal::RtgValorUnitario,
         ctlbal::RtgQuantidade, ctlbal::RtgTotal},
        {ctlbal::PaginaFrenteCaixa, ctlbal::FcxCodigo, ctlbal::FcxDescricao, ctlbal::FcxValorUnitario,
         ctlbal::FcxQuantidade, ctlbal::FcxTotal},
    };
    for (int i = 0; i < 2; ++i) {
        const Pagina& p = paginas[i];
        auto* pagina = new QWidget(this);
        pagina->setObjectName(QString::number(p.numero));
        pagina->setAutoFillBackground(true);
        m_paginas[i] = pagina;
        auto* grade = new QGridLayout(pagina);
        // Captions get an object name but are not registered: both pages use the same caption
        // numbers, and m_controles holds one widget per number.
        const auto rotulo = [&](int numero, const QString& texto, int linha) {
            auto* r = new QLabel(texto, pagina);
            r->setObjectName(QString::number(numero));
            r->setFont(m_fontes[1]);
            grade->addWidget(r, linha, 0);
        };
        rotulo(ctlbal::RotuloCodigo, QStringLiteral("Código:"), 0);
        QWidget* codigo = nullptr;
        QWidget* descricao = nullptr;
        // The label page takes plain text from a scanner or the keyboard, while the other needs
        // the product field, which looks products up and is kept in m_produto for the calls
        // further down.
        if (i == 0) {
            codigo = new QLineEdit(pagina);
            auto* d = new QLineEdit(pagina);
            d->setReadOnly(true);
            d->setFocusPolicy(Qt::NoFocus);
            descricao = d;
        } else {
            m_produto = new CEditProdutoDpl(pagina);
            codigo = m_produto;
            descricao = new QLabel(pagina);
        }
        auto* unitario = new CZTEditValorEx(pagina);
        // Only the label page lets the price be edited, where a change recalculates the quantity.
        unitario->setReadOnly(i == 1);
        auto* quantidade = new CZTEditValor(pagina);
        quantidade->setReadOnly(true);
        auto* total = new CZTEditValorEx(pagina);
        total->setReadOnly(true);
        // Fields that cannot be edited take no focus, so Tab passes over them.
        for (QWidget* w : {static_cast<QWidget*>(quantidade), static_cast<QWidget*>(total)})
            w->setFocusPolicy(Qt::NoFocus);
        if (i == 1) unitario->setFocusPolicy(Qt::NoFocus);
        Registra(p.codigo, codigo);
        Registra(p.descricao, descricao);
        Registra(p.unitario, unitario);
        Registra(p.quantidade, quantidade);
        Registra(p.total, total);
        grade->addWidget(codigo, 0, 1);
        grade->addWidget(descricao, 1, 0, 1, 2);
        rotulo(ctlbal::RotuloValorUnitario, QStringLiteral("Valor Unitário:"), 2);
        grade->addWidget(unitario, 2, 1);
        rotulo(ctlbal::RotuloQuantidade, QStringLiteral("Quantidade:"), 3);
        grade->addWidget(quantidade, 3, 1);
        rotulo(ctlbal::RotuloTotal, QStringLiteral("Valor Total:"), 4);
        grade->addWidget(total, 4, 1);
        const QColor vermelho(255, 0, 0), vermelhoEscuro(135, 0, 0), azul(0, 0, 255);
        Pinta(codigo, vermelho);
        Pinta(total, vermelho);
        Pinta(descricao, vermelhoEscuro);
        Pinta(unitario, azul);
        Pinta(quantidade, azul);
        // The page itself is watched too, for keys that reach it rather than one of its controls.
        pagina->installEventFilter(this);
    }
    if (auto* unitario = dynamic_cast<QLineEdit*>(Controle(ctlbal::RtgValorUnitario)))
        connect(unitario, &QLineEdit::textChanged, this, [this] {
            // textChanged also fires when the logic writes the price. Without the test, that write
            // would start a recalculation in the middle of the logic's own update.
            if (!m_tratando) m_logica.Retaguarda().OnChangeValorUnitario();
        });
    connect(m_abas, &QTabWidget::currentChanged, this, [this](int indice) {
        // Tabs inserted or selected by the logic emit this signal as well; only a change made
        // outside its calls is reported back.
        if (!m_tratando) m_logica.OnPaginaMostrada(indice);
    });

    auto* botoes = new QHBoxLayout;
    const auto botao = [&](int numero, const QString& texto, auto acao) {
        auto* b = new QPushButton(texto, this);
        // In a QDialog, Enter would otherwise press an auto-default button, while here Enter
        // belongs to the logic's key handling.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        Registra(numero, b);
        connect(b, &QPushButton::clicked, this, acao);
        botoes->addWidget(b);
    };
    botao(ctlbal::VenderItem, QStringLiteral("&Vender Item (F9)"), [this] { m_logica.OnVenderItem(); });
    botao(ctlbal::LimpaTela, QStringLiteral("&Limpa Tela (F7)"), [this] { m_logica.LimpaTelaComFoco(); });
    botao(ctlbal::TrocaBalanca, QStringLiteral("&Troca Balança (F12)"), [this] { m_logica.OnTrocaBalanca(); });
    botao(ctlbal::Cancelar, QStringLiteral("&Cancelar (ESC)"), [this] { m_logica.OnCancelar(); });
    raiz->addLayout(botoes);

    // OnInitDialog writes to the screen, so every control must exist and the screen be attached by
    // now. The flag keeps those first writes from coming back as operator input.
    m_logica.SetTela(this);
    m_tratando = true;
    m_logica.OnInitDialog();
    m_tratando = false;
}

CVendaroBalancaJanela::~CVendaroBalancaJanela() {
    m_fechando = true;
    // The logic is held by reference and outlives the window, so it must not keep a pointer to it.
    m_logica.SetTela(nullptr);
}

void CVendaroBalancaJanela::Registra(int id, QWidget* w) {
    // A name already given is kept. Registering a number twice would replace the earlier widget in
    // the map.
    if (w->objectName().isEmpty()) w->setObjectName(QString::number(id));
    m_controles[id] = w;
    w->installEventFilter(this);
}

// An unknown number gives nullptr. The setters rely on this: casting a null pointer yields null,
// and they then do nothing.
QWidget* CVendaroBalancaJanela::Controle(int id) const {
    const auto it = m_controles.find(id);
    return it == m_controles.end() ? nullptr : it->second;
}

// Climbs the parents from the widget itself, so a page counts as its own. Tabs and buttons lie
// outside both pages and give -1.
int CVendaroBalancaJanela::PaginaDe(QObject* w) const {
    for (QObject* o = w; o; o = o->parent()) {
        if (o == m_paginas[0]) return 0;
        if (o == m_paginas[1]) return 1;
    }
    return -1;
}

bool CVendaroBalancaJanela::eventFilter(QObject* alvo, QEvent* evento) {
    if (m_fechando) return QDialog::eventFilter(alvo, evento);
    if (evento->type() == QEvent::KeyPress) {
        const ETeclaBalanca tecla = TeclaDe(static_cast<QKeyEvent*>(evento)->key());
        if (tecla != ETeclaBalanca::Outra && !m_tratando) {
            // Selling by key from the label field decodes it first, as the
            // focus loss of a click on the button would.
            const bool vende = tecla == ETeclaBalanca::F9 || tecla == ETeclaBalanca::Insert;
            if (vende && alvo == Controle(ctlbal::RtgCodigo)) {
                // Decoding may move the focus; with the flag set, the resulting FocusOut does not
                // decode the label a second time.
                m_tratando = true;
                m_logica.Retaguarda().OnKillFocusCodigo();
                m_tratando = false;
            }
            // A key the logic used stops here. Otherwise it goes on to the widget, so that typing
            // and unused keys behave as usual.
            if (m_logica.Tecla(tecla, PaginaDe(alvo))) return true;
        }
    }
    if (evento->type() == QEvent::FocusOut && !m_tratando && isVisible()) {
        const auto* foco = static_cast<QFocusEvent*>(evento);
        // Opening a popup or switching to another window does not mean the operator left the
        // field; handling it would weigh the product or decode the label again.
        if (foco->reason() != Qt::PopupFocusReason && foco->reason() != Qt::ActiveWindowFocusReason) {
            // The handlers can set the focus or open a message box, so further focus losses are
            // ignored until they return.
            m_tratando = true;
            if (alvo == Controle(ctlbal::RtgCodigo)) m_logica.Retaguarda().OnKillFocusCodigo();
            if (alvo == Controle(ctlbal::FcxCodigo)) m_logica.FrenteCaixa().OnKillFocusCodigo();
            m_tratando = false;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void CVendaroBalancaJanela::keyPressEvent(QKeyEvent* evento) {
    const ETeclaBalanca tecla = TeclaDe(evento->key());
    // Reached by keys that no filtered widget consumed. The dialog has no page to name here, so
    // Tecla is called without one.
    if (!m_tratando && tecla != ETeclaBalanca::Outra && m_logica.Tecla(tecla)) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void CVendaroBalancaJanela::reject() {
    // Qt calls reject for Escape and for the title bar's close button. While no result is set, the
    // logic has to decide first; Fecha then ends through done, not reject, so this cannot loop.
    if (m_logica.Resultado() == 0 && !m_tratando) {
        m_logica.OnCancelar();   // clears and closes through Fecha
        return;
    }
    QDialog::reject();
}

void CVendaroBalancaJanela::SetTexto(int controle, const std::string& texto) {
    QWidget* w = Controle(controle);
    // At most one of the two casts succeeds; a control of another kind is left as it is.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(Q(texto));
    if (auto* r = qobject_cast<QLabel*>(w)) r->setText(Q(texto));
}

std::string CVendaroBalancaJanela::GetTexto(int controle) {
    QWidget* w = Controle(controle);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return S(e->text());
    if (auto* r = qobject_cast<QLabel*>(w)) return S(r->text());
    return {};
}

void CVendaroBalancaJanela::SetValor(int controle, int64_t valor8, int casas) {
    auto* valor = dynamic_cast<CZTEditValorLogica*>(Controle(controle));
    if (!valor) return;
    // The earlier state is restored rather than set to false, because the logic often calls this
    // from a handler that already holds the flag.
    const bool antes = m_tratando;
    m_tratando = true;   // a value the logic writes is no operator's change
    valor->SetCasasDecimais(casas);
    // Controls with another scale are taken to hold four decimals: 1,250 arrives as 125000000 and
    // is stored as 12500. The integer division drops anything beyond the fourth decimal.
    valor->SetValor(valor->GetEscala() == 8 ? valor8 : valor8 / 10000);
    m_tratando = antes;
}

int64_t CVendaroBalancaJanela::GetValor(int controle) {
    const auto* valor = dynamic_cast<const CZTEditValorLogica*>(Controle(controle));
    if (!valor) return 0;
    // The inverse of SetValor: 12500 comes back as 125000000.
    return valor->GetEscala() == 8 ? valor->GetValor() : valor->GetValor() * 10000;
}

void CVendaroBalancaJanela::Foca(int controle) {
    // This reason is not one the event filter skips, so a call made outside m_tratando counts as
    // leaving the code field.
    if (QWidget* w = Controle(controle)) w->setFocus(Qt::OtherFocusReason);
}

void CVendaroBalancaJanela::SetFonte(int controle, int fonte) {
    // Font 1 is the 40-pixel one; any other number gives the 25-pixel one.
    if (QWidget* w = Controle(controle)) w->setFont(m_fontes[fonte == 1 ? 0 : 1]);
}

void CVendaroBalancaJanela::LimpaAbas() {
    const bool antes = m_tratando;
    m_tratando = true;
    m_abas->DeleteAllItems();
    m_tratando = antes;
}

void CVendaroBalancaJanela::AdicionaAba(int indice, const std::string& rotulo) {
    // There are only two pages, and another index would read outside m_paginas.
    if (indice < 0 || indice > 1) return;
    const bool antes = m_tratando;
    // QTabWidget makes the first tab inserted current and emits currentChanged, which must not
    // reach the logic as an operator's choice.
    m_tratando = true;
    m_abas->InsertItem(indice, Q(rotulo), m_paginas[indice]);
    m_tratando = antes;
}

void CVendaroBalancaJanela::SelecionaAba(int indice) {
    const bool antes = m_tratando;
    m_tratando = true;
    m_abas->SetCurSel(indice);
    m_tratando = antes;
}

int CVendaroBalancaJanela::AbaSelecionada() { return m_abas->GetCurSel(); }
int CVendaroBalancaJanela::QuantidadeAbas() { return m_abas->count(); }

void CVendaroBalancaJanela::ConfiguraProduto(const ConfigProduto& c) {
    m_produto->Inicializa(c.empresa, c.usuario, static_cast<uint32_t>(c.sessao));
    // A list shorter than seven names is allowed: the missing ones are passed as empty strings
    // instead of being read past the end.
    const auto arquivo = [&](size_t i) { return i < c.arquivos.size() ? c.arquivos[i] : std::string(); };
    m_produto->SetNomeArqProduto(arquivo(0), arquivo(1), arquivo(2), arquivo(3), arquivo(4), arquivo(5), arquivo(6));
    m_produto->SetTabPreco(c.tabela);
    // Becomes null when the number given is not a registered QLabel.
    m_produto->SetStatic(qobject_cast<QLabel*>(Controle(c.rotulo)));
    m_produto->SetUtilizarF6(c.utilizarF6);
}

uint32_t CVendaroBalancaJanela::GetPosicaoProduto() { return m_produto->GetPosicaoPro(); }

void CVendaroBalancaJanela::SetPosicaoProduto(uint32_t ponteiro) { m_produto->SetPosicaoPro(ponteiro); }

void CVendaroBalancaJanela::Fecha(int resultado) {
    // Set before done, because hiding the window takes the focus from the current field, and that
    // loss must not decode or weigh anything after the result is settled. It is not reset, so a
    // window serves one run.
    m_fechando = true;
    done(resultado == IDOK ? QDialog::Accepted : QDialog::Rejected);
}

bool ExecutaBalancaQt(CVendaroBalanca& dialogo, QWidget* pai) {
    CVendaroBalancaJanela janela(dialogo, pai);
    janela.exec();
    // The answer comes from the logic's own result, not from exec. The caller owns dialogo and can
    // still fetch the item from it after the window is gone.
    return dialogo.Resultado() == IDOK;
}
