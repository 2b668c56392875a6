#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "platform/win/CodePage.h"
#include "platform/win/MessageBox.h"
#include "foundation/ui/qt/FontesTela.h"
#include "foundation/ui/qt/ZTEnter.h"
#include "pos/front/qt/VendaroDiaQt.h"
#include "pos/front/qt/ControlesItemQt.h"
#include "pos/front/qt/DibWnd.h"
#include "pos/front/VendaroApp.h"
#include "pos/front/qt/VendaroBalancaQt.h"
#include "pos/front/qt/VendaroDialogosQt.h"
#include "pos/front/qt/VendaroFormView.h"
#include "suite/corvel/qt/CorvelEdit.h"
#include "suite/rubesk/RubeskQt.h"

namespace {

// The form's margins and the strip left of the tape: the tape is the form's
// width less 234 pixels, the width OnSize gives its column.
constexpr int kMargemForm = 6;
constexpr int kLarguraFaixa = 234 - 3 * kMargemForm;

QString Q(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }
QString Q(const char* cp1252) { return Q(std::string(cp1252)); }
std::string Cp(const QString& texto) { return Utf8ToCp1252(texto.toStdString()); }

}  // namespace

QPixmap CriaBitmap156() {
    // The suite's product picture: a parcel on the window colour.
    QPixmap figura(78, 78);
    figura.fill(Qt::transparent);
    QPainter pintor(&figura);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(QColor(0, 0, 128), 2));
    pintor.setBrush(QColor(222, 184, 135));
    pintor.drawRect(14, 26, 50, 40);
    pintor.drawPolygon(QPolygon({QPoint(14, 26), QPoint(26, 12), QPoint(76 - 12, 12), QPoint(64, 26)}));
    pintor.drawLine(39, 26, 39, 66);
    return figura;
}

QLineEdit* CriaControleBusca(int controle, QWidget* pai) {
    QLineEdit* edit = nullptr;
    switch (controle) {
    case ctl::Cliente: edit = new CEditClienteDpl(pai); break;
    case ctl::Vendedor: edit = new CEditVendedorDpl(pai); break;
    case ctl::PreVenda: edit = new CEditAPLDpl(pai); break;
    case ctl::TabPrecoProduto: edit = new CEditTabPrecoProDpl(pai); break;
    case ctl::TabPrecoServico: edit = new CEditTabPrecoSerDpl(pai); break;
    case ctl::Produto: edit = new CEditProdutoDpl(pai); break;
    case ctl::Servico: edit = new CEditServicoDpl(pai); break;
    case ctl::Grade1:
    case ctl::Grade2:
    case ctl::Grade3: edit = new CEditGradeProItensDpl(pai); break;
    default: edit = new QLineEdit(pai); break;
    }
    edit->setObjectName(QString::number(controle));
    return edit;
}

QLineEdit* CriaControleValor(int controle, QWidget* pai) {
    // Unit value and unit discount carry 8 decimals; the others are money.
    QLineEdit* edit = nullptr;
    if (controle == ctl::ValorUnitario || controle == ctl::DescontoUnitario) edit = new CZTEditValorEx(pai);
    else edit = new CZTEditValor(pai);
    // The credit limit and balance show how far a sale goes beyond the
    // customer's credit: below zero is their point.
    if (controle == ctl::LimiteCredito || controle == ctl::Saldo) static_cast<CZTEditValor*>(edit)->SetOpcao(0, 1, 0);
    edit->setObjectName(QString::number(controle));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

CVendaroFormView::CVendaroFormView(QWidget* pai, CZTAppInfo* appInfo, IVendaroVizinhos* vizinhos,
                                   CImpressoraTela* impressora)
    : QWidget(pai) {
    if (!appInfo) {
        CVendaroApp* app = CVendaroApp::GetAtual();
        if (app) {
            appInfo = app->GetAppInfo();
        } else {
            m_appInfoProprio = std::make_unique<CZTAppInfo>();
            appInfo = m_appInfoProprio.get();
        }
    }
    // The neighbours are the program's (or a test's): the screen has none of its own.
    if (!vizinhos) throw std::invalid_argument("CVendaroFormView: sem vizinhos");
    if (!impressora) {
        m_impressoraPropria = std::make_unique<CImpressoraTela>();
        impressora = m_impressoraPropria.get();
    }
    m_logica = std::make_unique<CVendaroFormViewLogica>(*this, *vizinhos, *impressora, *appInfo);
    m_logica->SetExecutaDialogoDia(ExecutaDialogoDiaQt);   // fiscal day's dialogs
    m_logica->VendaBalanca().executaBalanca = [this](CVendaroBalanca& dialogo) {
        return ExecutaBalancaQt(dialogo, this);
    };
    Monta();
    AplicaCores();
    // The product and service entry works on the form's lookup controls.
    CControlesItemQt::Controles controles;
    controles.tabPrecoProduto = dynamic_cast<CEditTabPrecoProDpl*>(Controle(ctl::TabPrecoProduto));
    controles.tabPrecoServico = dynamic_cast<CEditTabPrecoSerDpl*>(Controle(ctl::TabPrecoServico));
    controles.produto = dynamic_cast<CEditProdutoDpl*>(Controle(ctl::Produto));
    const int grades[] = {ctl::Grade1, ctl::Grade2, ctl::Grade3};
    for (int n = 0; n < 3; ++n) controles.grades[n] = dynamic_cast<CEditGradeProItensDpl*>(Controle(grades[n]));
    controles.servico = dynamic_cast<CEditServicoDpl*>(Controle(ctl::Servico));
    m_controlesItem = std::make_unique<CControlesItemQt>(controles);
    m_logica->SetControlesItem(m_controlesItem.get());
    // Coupon opening: the consumer's identification.
    m_logica->SetExecutaConsumidor([](bool nomeObrigatorio, CVendaroFormViewLogica::DadosConsumidor& dados) {
        CVendaroConsumidor dialogo(nullptr);
        dialogo.SetNomeObrigatorio(nomeObrigatorio ? 1 : 0);
        if (dialogo.exec() != QDialog::Accepted) return false;
        dados.juridica = dialogo.GetJuridica() != 0;
        dados.documento = dialogo.GetCPF_CNPJ();
        dados.nome = dialogo.GetNome();
        dados.endereco = dialogo.GetEndereco();
        return true;
    });
    setEnabled(false);
}

CVendaroFormView::~CVendaroFormView() {
    m_saindoDoCampo = true;   // the controls going away leave no field
    if (m_logica) m_logica->SetControlesItem(nullptr);
}

void CVendaroFormView::Registra(int id, QWidget* w) {
    if (w->objectName().isEmpty()) w->setObjectName(QString::number(id));
    m_controles[id] = w;
    w->installEventFilter(this);
}

QWidget* CVendaroFormView::Controle(int id) const {
    const auto it = m_controles.find(id);
    return it == m_controles.end() ? nullptr : it->second;
}

void CVendaroFormView::Monta() {
    auto* grade = new QGridLayout(this);
    // The form takes the size its frame gives it, as a form view does.
    grade->setSizeConstraint(QLayout::SetNoConstraint);
    QLabel* figura = MontaFitaESubTotal();
    QHBoxLayout* campos = DispoeForm(grade, figura);
    MontaCampos(campos);
    MontaBotoes(grade);
    LigaCampos();
}

// Logo, picture, tape, subtotal, message line; the picture's label returned.
QLabel* CVendaroFormView::MontaFitaESubTotal() {
    QFont fonteGrande(QString::fromLatin1(kFamiliaFonteTela));
    fonteGrande.setPixelSize(kAlturaFonteGrande);

    // Logo, picture, tape, subtotal, message line.
    m_controle1031 = new QWidget(this);
    m_controle1031->setMinimumSize(143, 78);
    Registra(ctl::Logotipo, m_controle1031);
    auto* figura = new QLabel(this);
    figura->setMinimumSize(78, 78);
    figura->setPixmap(CriaBitmap156());
    Registra(ctl::Figura, figura);
    m_fita = new QTreeWidget(this);
    m_fita->setColumnCount(1);
    m_fita->setHeaderLabels({QStringLiteral("Fita Detalhes")});
    m_fita->setHeaderHidden(true);
    m_fita->setRootIsDecorated(false);
    m_fita->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fita->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fita->setColumnWidth(0, 554);
    // The column is as wide as the tape itself; the font fits a whole line in it.
    m_fita->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Registra(ctl::Fita, m_fita);
    for (int id : {ctl::LegendaSubTotal, ctl::SubTotal, ctl::Mensagem}) {
        QLineEdit* edit = id == ctl::SubTotal ? CriaControleValor(id, this) : new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setFont(fonteGrande);
        Registra(id, edit);
    }
    return figura;
}

// The form's layout around the controls just made; the row the entry
// fields' blocks go into returned.
QHBoxLayout* CVendaroFormView::DispoeForm(QGridLayout* grade, QLabel* figura) {
    // The form's geometry: the logo and the picture in a strip on the left
    // with the subtotal under them, the tape beside them taking what the
    // window grows by, the message line across under both, and the entry
    // fields below in three blocks with the buttons in a row. The tape is as
    // wide as the form less the strip, as OnSize sizes its column.
    grade->setContentsMargins(kMargemForm, kMargemForm, kMargemForm, kMargemForm);
    grade->setHorizontalSpacing(kMargemForm);
    auto* faixa = new QVBoxLayout;
    faixa->addWidget(m_controle1031, 0, Qt::AlignHCenter);
    faixa->addWidget(figura, 0, Qt::AlignHCenter);
    faixa->addStretch(1);
    for (int id : {ctl::LegendaSubTotal, ctl::SubTotal}) {
        Controle(id)->setFixedWidth(kLarguraFaixa);
        faixa->addWidget(Controle(id));
    }
    grade->setColumnMinimumWidth(0, kLarguraFaixa);
    grade->addLayout(faixa, 0, 0);
    grade->addWidget(m_fita, 0, 1);
    grade->addWidget(Controle(ctl::Mensagem), 1, 0, 1, 2);
    auto* campos = new QHBoxLayout;
    grade->addLayout(campos, 2, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(0, 1);
    return campos;
}

void CVendaroFormView::MontaCampos(QHBoxLayout* campos) {
    // The entry blocks: customer, seller, pre-sale, item type and service |
    // product and grades | values.
    QGridLayout* bloco = nullptr;
    int linha = 0;
    const auto novoBloco = [&] {
        bloco = new QGridLayout;
        bloco->setColumnStretch(2, 1);
        campos->addLayout(bloco, 1);
        linha = 0;
    };
    const auto rotulo = [&](int id, const char* texto) {
        auto* l = new QLabel(Q(texto), this);
        Registra(id, l);
        return l;
    };
    const auto busca = [&](int idRotulo, const char* texto, int id, int idNome, const char* nome) {
        QLabel* legenda = rotulo(idRotulo, texto);
        bloco->addWidget(legenda, linha, 0);
        QLineEdit* edit = CriaControleBusca(id, this);
        legenda->setBuddy(edit);   // the caption's "&" letter reaches the field
        Registra(id, edit);
        bloco->addWidget(edit, linha, 1);
        if (idNome) bloco->addWidget(rotulo(idNome, nome), linha, 2);
        ++linha;
    };
    novoBloco();
    QGridLayout* blocoCliente = bloco;
    busca(1043, "C&liente:", ctl::Cliente, 1005, "Nome do cliente");
    busca(1044, "&Vendedor:", ctl::Vendedor, 1007, "Nome do Vendedor");
    busca(ctl::RotuloPreVenda, "Pré-Ve&nda :", ctl::PreVenda, 0, nullptr);
    auto* radioProduto = new QRadioButton(QStringLiteral("&Produto"), this);
    auto* radioServico = new QRadioButton(QStringLiteral("&Servico"), this);
    radioProduto->setChecked(true);
    Registra(ctl::RadioProduto, radioProduto);
    Registra(ctl::RadioServico, radioServico);
    bloco->addWidget(radioProduto, linha, 0);
    bloco->addWidget(radioServico, linha++, 1);
    const int linhaServico = linha;
    novoBloco();
    busca(1051, "&Tab Preços:", ctl::TabPrecoProduto, 1016, "Tabela de Preços");
    busca(1052, "P&roduto:", ctl::Produto, ctl::NomeProduto, "Nome do Produto");
    busca(1053, "Grade 1:", ctl::Grade1, 1021, "Grade 1");
    busca(1054, "Grade 2:", ctl::Grade2, 1025, "Grade 2");
    busca(1055, "Grade 3:", ctl::Grade3, 1024, "Grade 3");
    QGridLayout* blocoProduto = bloco;
    bloco = blocoCliente;
    linha = linhaServico;
    busca(1105, "Ta&b. Preços:", ctl::TabPrecoServico, 1101, "Tabela Serviços");
    busca(1102, "S&erviço:", ctl::Servico, 1099, "Nome do Serviço");
    for (QGridLayout* b : {blocoCliente, blocoProduto}) b->setRowStretch(b->rowCount(), 1);
    novoBloco();
    bloco->setColumnStretch(2, 0);
    const auto valor = [&](int idRotulo, const char* texto, int id, bool leitura) {
        QLabel* legenda = rotulo(idRotulo, texto);
        bloco->addWidget(legenda, linha, 0);
        QLineEdit* edit = CriaControleValor(id, this);
        legenda->setBuddy(edit);
        edit->setReadOnly(leitura);
        Registra(id, edit);
        bloco->addWidget(edit, linha++, 1);
    };
    valor(1047, "&Quantidade:", ctl::Quantidade, false);
    valor(1048, "Valor Unitário:", ctl::ValorUnitario, true);
    valor(1049, "&Desconto Unitário:", ctl::DescontoUnitario, false);
    valor(1050, "Valor Total do Item:", ctl::TotalItem, true);
    valor(1210, "Limite Crédito:", ctl::LimiteCredito, true);
    valor(1211, "Saldo:", ctl::Saldo, true);
    bloco->setRowStretch(linha, 1);
}

// The buttons in a row under the entry fields, each running its command.
void CVendaroFormView::MontaBotoes(QGridLayout* grade) {
    auto* botoes = new QHBoxLayout;
    grade->addLayout(botoes, 3, 0, 1, 2);
    const auto botao = [&](int id, const char* texto) {
        auto* b = new QPushButton(Q(texto), this);
        Registra(id, b);
        botoes->addWidget(b);
        return b;
    };
    QPushButton* limpar = botao(ctl::LimparTela, "Limpar Tela (F7)");
    QPushButton* resumido = botao(ctl::FinalizaResumido, "Finaliza Resumido(F6)");
    QPushButton* painel = botao(ctl::PainelControle, "Painel &Controle(F8)");
    QPushButton* vender = botao(ctl::VenderItem, "Vender &Item(F9)");

    connect(limpar, &QPushButton::clicked, this, [this] { m_logica->OnLimparTela(); });
    connect(resumido, &QPushButton::clicked, this, [this] { m_logica->OnFinalizaResumido(); });
    connect(painel, &QPushButton::clicked, this, [this] { m_logica->OnPainelControle(); });
    connect(vender, &QPushButton::clicked, this, [this] { m_logica->OnVenderItem(); });
}

// The product/service radios, the value edits and the lookups wired to the
// screen's logic and to their name labels.
void CVendaroFormView::LigaCampos() {
    auto* radioProduto = qobject_cast<QRadioButton*>(Controle(ctl::RadioProduto));
    auto* radioServico = qobject_cast<QRadioButton*>(Controle(ctl::RadioServico));
    connect(radioProduto, &QRadioButton::clicked, this, [this] { m_logica->OnProdutoServico(); });
    connect(radioServico, &QRadioButton::clicked, this, [this] { m_logica->OnProdutoServico(); });
    // The value edits read what is typed themselves; any change of their
    // text recomputes the item total.
    for (int id : {ctl::Quantidade, ctl::ValorUnitario, ctl::DescontoUnitario}) {
        auto* edit = static_cast<QLineEdit*>(Controle(id));
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_gravandoValor) m_logica->CalculaTotalItem();
        });
    }

    // Each lookup shows its record's name in its label; the product lookup
    // drives the three grade fields and their captions.
    const auto rotuloDe = [this](int id) { return qobject_cast<QLabel*>(Controle(id)); };
    const std::pair<int, int> nomes[] = {{ctl::Cliente, 1005},         {ctl::Vendedor, 1007},
                                         {ctl::TabPrecoProduto, 1016}, {ctl::TabPrecoServico, 1101},
                                         {ctl::Servico, 1099},         {ctl::Grade1, 1021},
                                         {ctl::Grade2, 1025},          {ctl::Grade3, 1024}};
    for (const auto& [id, rotuloNome] : nomes)
        if (auto* edit = dynamic_cast<CZTJQBaseEdit*>(Controle(id))) edit->SetStatic(rotuloDe(rotuloNome));
    if (auto* produto = dynamic_cast<CEditProdutoDpl*>(Controle(ctl::Produto)))
        produto->SetaGrade(dynamic_cast<CEditGradeProItensDpl*>(Controle(ctl::Grade1)),
                           dynamic_cast<CEditGradeProItensDpl*>(Controle(ctl::Grade2)),
                           dynamic_cast<CEditGradeProItensDpl*>(Controle(ctl::Grade3)), rotuloDe(ctl::NomeProduto),
                           rotuloDe(1053), rotuloDe(1054), rotuloDe(1055));
}

void CVendaroFormView::OnInitialUpdate(const CVendaroFormViewLogica::Espera& espera) {
    // Every key goes first to the Enter-as-Tab object.
    if (!m_enter) {
        m_enter = std::make_unique<CZTEnter>();
        m_enter->Inicializa(this);
    }
    const REG_DPL_CONTROLE& controle = m_logica->AppInfo().GetControle();
    m_enter->SetEnterComoTab(controle.cEnterComoTab == 1);
    m_logica->OnInitialUpdate(espera);
}

void CVendaroFormView::HabilitaControles(bool habilita) {
    setEnabled(true);
    m_logica->HabilitaControles(habilita);
}

void CVendaroFormView::SetEnterComoTab(bool ligado) {
    if (!m_enter) {
        m_enter = std::make_unique<CZTEnter>();
        m_enter->Inicializa(this);
    }
    m_enter->SetEnterComoTab(ligado);
}

void CVendaroFormView::SaiuDoCampo(int controle) {
    // A handler that moves the focus itself does not run the next one.
    if (m_saindoDoCampo) return;
    m_saindoDoCampo = true;
    switch (controle) {
    case ctl::TabPrecoProduto: m_logica->OnKillFocusTabPrecoProduto(); break;
    case ctl::Produto: m_logica->OnKillFocusProduto(); break;
    case ctl::Grade1: m_logica->OnKillFocusGrade1(); break;
    case ctl::Grade2: m_logica->OnKillFocusGrade2(); break;
    case ctl::Grade3: m_logica->OnKillFocusGrade3(); break;
    case ctl::TabPrecoServico: m_logica->OnKillFocusTabPrecoServico(); break;
    case ctl::Servico: m_logica->OnKillFocusServico(); break;
    case ctl::Cliente: m_logica->OnKillFocusCliente(); break;
    case ctl::PreVenda: m_logica->OnKillFocusPreVenda(); break;
    case ctl::Quantidade:
        // A text that does not read was already refused by the value edit
        // itself (its box, the field focused): one refusal, not two.
        if (const auto* edit = dynamic_cast<const CZTEditValor*>(Controle(ctl::Quantidade));
            !edit || edit->TextoValido())
            m_logica->ValidaQuantidade();
        break;
    default: break;
    }
    m_saindoDoCampo = false;
    // A handler that rewrote the quantity (its decimals) while the focus
    // stood there already took its selection away.
    SelecionaQuantidadeComFoco();
}

bool CVendaroFormView::ResolveCampoAntesDeVender(QObject* alvo, bool recusaSemRegistro) {
    auto* busca = dynamic_cast<CZTJQBaseEdit*>(alvo);
    if (!busca) return true;
    int id = 0;
    for (const auto& [controle, w] : m_controles)
        if (w == busca) id = controle;
    if (id == 0) return true;
    const bool pendente = busca->ResolvePendente();
    if (recusaSemRegistro && busca->TextoSemRegistro() && !busca->text().trimmed().isEmpty()) {
        AfxMessageBox("Código \"" + Cp(busca->text().trimmed()) + "\" não encontrado.", MB_OK | MB_ICONWARNING);
        return false;
    }
    if (pendente || id == ctl::Cliente) SaiuDoCampo(id);
    return true;
}

void CVendaroFormView::SelecionaQuantidadeComFoco() {
    auto* quantidade = qobject_cast<QLineEdit*>(Controle(ctl::Quantidade));
    if (quantidade && QApplication::focusWidget() == quantidade) quantidade->selectAll();
}

QWidget* CVendaroFormView::DonoDaLetra(const QKeyEvent& tecla) const {
    if ((tecla.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return nullptr;
    const QKeySequence procurada(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(tecla.key())));
    for (const auto& [id, w] : m_controles) {
        QString texto;
        if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) texto = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) texto = b->text();
        if (!texto.isEmpty() && w->isVisible() && w->isEnabled() && QKeySequence::mnemonic(texto) == procurada)
            return w;
    }
    return nullptr;
}

void CVendaroFormView::AcionaLetra(QWidget* dono) {
    if (auto* l = qobject_cast<QLabel*>(dono)) {
        // A greyed field is not reached: the letter does nothing.
        if (QWidget* campo = l->buddy(); campo && campo->isEnabled()) campo->setFocus(Qt::ShortcutFocusReason);
    } else if (auto* b = qobject_cast<QAbstractButton*>(dono)) {
        if (b->focusPolicy() != Qt::NoFocus) b->setFocus(Qt::ShortcutFocusReason);
        b->animateClick();
    }
}

bool CVendaroFormView::eventFilter(QObject* alvo, QEvent* evento) {
    // The screen's own letters win over the main window's menus that share
    // them ("P&roduto:" and "&Relatórios", "S&erviço:" and "&Exibir"): Qt
    // would take turns between the two on each press. The key is kept from
    // the menu bar (its shortcut overridden) and does what the letter does
    // on the screen, press after press; a letter the screen does not show
    // still opens its menu.
    if (evento->type() == QEvent::ShortcutOverride || evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (QWidget* dono = DonoDaLetra(*tecla)) {
            if (evento->type() == QEvent::ShortcutOverride) tecla->accept();
            else AcionaLetra(dono);
            return true;
        }
    }
    // The quantity is typed over, whatever put the focus there (Tab, a
    // handler, a closed dialog): its text is wholly selected, so "10" typed
    // after the default "1" is ten. A click places the cursor as usual.
    if (evento->type() == QEvent::FocusIn && alvo == Controle(ctl::Quantidade) &&
        static_cast<QFocusEvent*>(evento)->reason() != Qt::MouseFocusReason)
        SelecionaQuantidadeComFoco();
    // The pre-sale field holding the empty number ("0000-000000") is typed
    // over however it is reached, a click included: the digits typed are the
    // number, never written in front of the empty one.
    if (evento->type() == QEvent::FocusIn && alvo == Controle(ctl::PreVenda) &&
        static_cast<QFocusEvent*>(evento)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(evento)->reason() != Qt::PopupFocusReason)
        QTimer::singleShot(0, this, [this] {
            auto* campo = qobject_cast<QLineEdit*>(Controle(ctl::PreVenda));
            if (campo && campo->hasFocus() && Cp(campo->text()) == FormataChaveMA(0)) campo->selectAll();
        });
    if (evento->type() == QEvent::FocusOut) {
        // Another window taking the focus (a message box, a dialog) does not
        // leave the field.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            for (const auto& [id, w] : m_controles)
                if (w == alvo) {
                    SaiuDoCampo(id);
                    break;
                }
        }
    }
    if (evento->type() == QEvent::KeyPress) {
        ETeclaTela tecla = ETeclaTela::Outra;
        switch (static_cast<QKeyEvent*>(evento)->key()) {
        case Qt::Key_F6: tecla = ETeclaTela::F6; break;
        case Qt::Key_F7: tecla = ETeclaTela::F7; break;
        case Qt::Key_F8: tecla = ETeclaTela::F8; break;
        case Qt::Key_F9: tecla = ETeclaTela::F9; break;
        case Qt::Key_F12: tecla = ETeclaTela::F12; break;
        case Qt::Key_Insert: tecla = ETeclaTela::Insert; break;
        default: break;
        }
        // A key that sells first resolves what was typed in the lookup field
        // it is pressed in and runs that field's leaving, as Tab would: the
        // item sold is the code on screen, never the one resolved before.
        // The customer field is always left (the customer's check decides
        // before any coupon is opened for him). A typed code that names no
        // record sells nothing, and the operator is told.
        const bool vende = tecla == ETeclaTela::F9 || tecla == ETeclaTela::Insert || tecla == ETeclaTela::F12;
        if (vende && !ResolveCampoAntesDeVender(alvo, tecla != ETeclaTela::F12)) return true;
        if (tecla != ETeclaTela::Outra && m_logica->Tecla(tecla)) {
            // What the key ran (a sale's closing with its dialogs, the TEF's
            // windows and messages) has closed its windows. On a display with
            // no window manager (the till's own) the keyboard then goes to the
            // screen itself, not back here, and the operator's next key would
            // be lost: it is taken back.
            if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget() && window()->isVisible())
                window()->activateWindow();
            return true;
        }
    }
    return QWidget::eventFilter(alvo, evento);
}

void CVendaroFormView::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    if (m_fita) m_logica->OnSize(width(), height());
}

// ---------------------------------------------------------------- screen interface

void CVendaroFormView::SetTexto(int controle, const std::string& texto) {
    QWidget* w = Controle(controle);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(Q(texto));
    else if (auto* rotulo = qobject_cast<QLabel*>(w)) rotulo->setText(Q(texto));
}

std::string CVendaroFormView::GetTexto(int controle) {
    QWidget* w = Controle(controle);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return Cp(edit->text());
    if (auto* rotulo = qobject_cast<QLabel*>(w)) return Cp(rotulo->text());
    return {};
}

void CVendaroFormView::Habilita(int controle, bool habilita) {
    if (QWidget* w = Controle(controle)) w->setEnabled(habilita);
}

void CVendaroFormView::Mostra(int controle, bool mostra) {
    if (QWidget* w = Controle(controle)) w->setVisible(mostra);
}

void CVendaroFormView::Foca(int controle) {
    if (QWidget* w = Controle(controle)) w->setFocus(Qt::OtherFocusReason);
}

bool CVendaroFormView::Marcado(int controle) {
    auto* radio = qobject_cast<QRadioButton*>(Controle(controle));
    return radio && radio->isChecked();
}

void CVendaroFormView::Marca(int controle, bool marcado) {
    if (auto* radio = qobject_cast<QRadioButton*>(Controle(controle))) radio->setChecked(marcado);
}

void CVendaroFormView::SetValor(int controle, int64_t valor8, int casas) {
    auto* valor = dynamic_cast<CZTEditValorLogica*>(Controle(controle));
    if (!valor) return;
    // The item total follows the fields' texts; one change at a time.
    const bool antes = m_gravandoValor;
    m_gravandoValor = true;
    valor->SetCasasDecimais(casas);
    valor->SetValor(valor->GetEscala() == 8 ? valor8 : valor8 / 10000);
    m_gravandoValor = antes;
    // A value the till puts in (a product's or service's price, the quantity
    // of its decimals) recomputes the item total once, as a typed one does.
    if (!antes && m_logica &&
        (controle == ctl::Quantidade || controle == ctl::ValorUnitario || controle == ctl::DescontoUnitario))
        m_logica->CalculaTotalItem();
    if (controle == ctl::LimiteCredito || controle == ctl::Saldo) AplicaCores();
}

void CVendaroFormView::AplicaCores() {
    const QColor azul(0, 0, 255), vermelho(255, 0, 0), verdeAzulado(0, 100, 100);
    const auto pinta = [this](int id, const QColor& cor) {
        if (QWidget* w = Controle(id)) {
            QPalette paleta = w->palette();
            paleta.setColor(QPalette::Text, cor);
            paleta.setColor(QPalette::WindowText, cor);
            w->setPalette(paleta);
        }
    };
    pinta(ctl::SubTotal, azul);
    pinta(ctl::TotalItem, azul);
    pinta(ctl::LegendaSubTotal, vermelho);
    pinta(ctl::DescontoUnitario, vermelho);
    pinta(ctl::Mensagem, verdeAzulado);
    for (int id : {ctl::LimiteCredito, ctl::Saldo}) pinta(id, GetValor(id) > 0 ? vermelho : azul);
}

int64_t CVendaroFormView::GetValor(int controle) {
    const auto* valor = dynamic_cast<const CZTEditValorLogica*>(Controle(controle));
    if (!valor) return 0;
    return valor->GetEscala() == 8 ? valor->GetValor() : valor->GetValor() * 10000;
}

bool CVendaroFormView::ValorLegivel(int controle) {
    const auto* valor = dynamic_cast<const CZTEditValorLogica*>(Controle(controle));
    const auto* edit = qobject_cast<const QLineEdit*>(Controle(controle));
    if (!valor || !edit) return true;
    int64_t lido = 0;
    return CZTEditValorLogica::LeTexto(Cp(edit->text()), valor->GetEscala(), valor->GetCasasDecimais(), lido) &&
           (lido >= 0 || valor->GetOpcao()[1] != 0);
}

int CVendaroFormView::GetCasas(int controle) {
    const auto* valor = dynamic_cast<const CZTEditValorLogica*>(Controle(controle));
    return valor ? valor->GetCasasDecimais() : 2;
}

// The unit discount may hold a percentage; its mode shows the sign.
void CVendaroFormView::SetModoDesconto(bool percentual) {
    if (auto* desconto = dynamic_cast<CZTEditValorLogica*>(Controle(ctl::DescontoUnitario))) {
        desconto->SetOpcao(1, 0, 0);
        desconto->SetModo(percentual ? 1 : 0, 1, 0);
    }
}

bool CVendaroFormView::EmModoPercentual() {
    const auto* desconto = dynamic_cast<const CZTEditValorLogica*>(Controle(ctl::DescontoUnitario));
    return desconto && desconto->EmModoPercentual();
}

void CVendaroFormView::AdicionaLinhaLista(const std::string& texto) {
    auto* item = new QTreeWidgetItem(m_fita, QStringList{Q(texto)});
    m_fita->scrollToItem(item);
}

void CVendaroFormView::LimpaLista() { m_fita->clear(); }

void CVendaroFormView::SetFonteFita(int altura, int largura) {
    QFont fonte(QStringLiteral("Fita Detalhe"));
    fonte.setStyleHint(QFont::TypeWriter);
    if (altura > 0) fonte.setPixelSize(altura);
    // The font's characters are as wide as asked: the face found is
    // stretched to that average width (a fixed-pitch face: every character),
    // and what the stretch cannot reach in whole percents goes into the
    // spacing, so 67 characters take 67 times the width.
    if (largura > 0) {
        const auto media = [](const QFont& f) { return QFontMetricsF(f).horizontalAdvance(QLatin1Char('0')); };
        const qreal natural = media(fonte);
        if (natural > 0) {
            fonte.setStretch(std::clamp(qRound(100.0 * largura / natural), 1, 4000));
            fonte.setLetterSpacing(QFont::AbsoluteSpacing, largura - media(fonte));
        }
    }
    m_fita->setFont(fonte);
    m_fita->setProperty("alturaFonte", altura);
    m_fita->setProperty("larguraFonte", largura);
}

void CVendaroFormView::SetLarguraColunaFita(int largura) { m_fita->setColumnWidth(0, largura); }

void CVendaroFormView::SetEmpresaBusca(int controle, const std::string& empresa, int32_t usuario, int32_t sessao) {
    if (auto* busca = dynamic_cast<CZTJQBaseEditLogica*>(Controle(controle)))
        busca->Inicializa(empresa, static_cast<uint16_t>(usuario), static_cast<uint32_t>(sessao));
}

void CVendaroFormView::SetArquivosBusca(int controle, const std::vector<std::string>& arquivos) {
    const auto arquivo = [&](size_t i) { return i < arquivos.size() ? arquivos[i] : std::string(); };
    QWidget* w = Controle(controle);
    if (auto* cliente = dynamic_cast<CEditClienteDpl*>(w)) cliente->SetNomeArqClientes(arquivo(0));
    else if (auto* vendedor = dynamic_cast<CEditVendedorDpl*>(w)) vendedor->SetNomeArqVendedores(arquivo(0));
    else if (auto* tabela = dynamic_cast<CEditTabPrecoDplLogica*>(w)) tabela->SetNomeArqTabPreco(arquivo(0));
    else if (auto* servico = dynamic_cast<CEditServicoDpl*>(w)) servico->SetNomeArqServico(arquivo(0));
    else if (auto* grade = dynamic_cast<CEditGradeProItensDpl*>(w))
        grade->SetNomeArqGradeProItens(arquivo(0), arquivo(1));
    else if (auto* apl = dynamic_cast<CEditAPLDpl*>(w)) apl->SetNomeArqPreVenda(arquivo(0), arquivo(1));
    else if (auto* produto = dynamic_cast<CEditProdutoDpl*>(w))
        produto->SetNomeArqProduto(arquivo(0), arquivo(1), arquivo(2), arquivo(3), arquivo(4), arquivo(5),
                                   arquivo(6));
}

void CVendaroFormView::SetValorBusca(int controle, const std::string& nome, int32_t valor) {
    QWidget* w = Controle(controle);
    const auto v16 = static_cast<uint16_t>(valor);
    if (nome == "CodigoCliente") {
        if (auto* produto = dynamic_cast<CEditProdutoDpl*>(w)) produto->SetCodigoCliente(static_cast<uint32_t>(valor));
    } else if (nome == "Filial") {
        if (auto* vendedor = dynamic_cast<CEditVendedorDpl*>(w)) vendedor->SetFilial(v16);
    } else if (nome == "TabPreco") {
        if (auto* produto = dynamic_cast<CEditProdutoDpl*>(w)) produto->SetTabPreco(v16);
        else if (auto* servico = dynamic_cast<CEditServicoDpl*>(w)) servico->SetTabPreco(v16);
    } else if (nome == "Posicao") {
        SetPosicaoBusca(controle, valor);
    }
}

void CVendaroFormView::SetPosicaoBusca(int controle, int32_t posicao) {
    QWidget* w = Controle(controle);
    const auto p16 = static_cast<uint16_t>(posicao);
    const auto p32 = static_cast<uint32_t>(posicao);
    if (auto* cliente = dynamic_cast<CEditClienteDpl*>(w)) cliente->SetPosicaoCli(p32);
    else if (auto* vendedor = dynamic_cast<CEditVendedorDpl*>(w)) vendedor->SetPosicaoVend(p16);
    else if (auto* tabPro = dynamic_cast<CEditTabPrecoProDpl*>(w)) tabPro->SetPosicaoTabPrePro(p16);
    else if (auto* tabSer = dynamic_cast<CEditTabPrecoSerDpl*>(w)) tabSer->SetPosicaoTabPreSer(p16);
    else if (auto* servico = dynamic_cast<CEditServicoDpl*>(w)) servico->SetPosicaoSer(p32);
    else if (auto* grade = dynamic_cast<CEditGradeProItensDpl*>(w)) grade->SetPosicaoGradeProItem(p16);
    else if (auto* apl = dynamic_cast<CEditAPLDpl*>(w)) apl->SetPosicaoAPL(p32);
    else if (auto* produto = dynamic_cast<CEditProdutoDpl*>(w)) produto->SetPosicaoPro(p32);
}

void CVendaroFormView::SetFiltroPreVenda(const tagREG_FITLRO_JQ_APLPS& filtro) {
    if (auto* apl = dynamic_cast<CEditAPLDpl*>(Controle(ctl::PreVenda))) apl->SetFiltro(filtro);
}

void CVendaroFormView::SetUtilizarF6(int controle, bool utilizar) {
    if (auto* edit = dynamic_cast<CBaseEditExHV*>(Controle(controle))) edit->SetUtilizarF6(utilizar);
}

// ---------------------------------------------------------------- logo

void CVendaroFormView::CarregaLogotipo(const std::string& empresa) {
    CVendaroApp* app = CVendaroApp::GetAtual();
    if (!app) return;
    const std::string caminho = CaminhoLogotipo(app->GetAppInfo()->GetDiretorioBase(), empresa);
    if (caminho.empty()) return;
    struct stat info {};
    if (stat(caminho.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return;
    if (!m_logotipo) {
        // The control takes the logo window's place, keeping its number.
        m_logotipo = new CDibWnd(m_controle1031);
        m_logotipo->setObjectName(QStringLiteral("1031"));
        m_controle1031->setObjectName(QString());
        auto* leiaute = new QVBoxLayout(m_controle1031);
        leiaute->setContentsMargins(0, 0, 0, 0);
        leiaute->addWidget(m_logotipo);
        m_logotipo->show();
    }
    m_logotipo->CarregaArquivo(caminho);
}
