/*
 * Builds the sales screen from Qt widgets and joins it to CVendaroFormViewLogica, which decides
 * what the screen does. Monta creates the controls and files them by number in m_controles;
 * clicks, edits and function keys go from them to the logic, and the logic writes back through
 * setters that look each control up by the same number. Amounts are held beside the widgets, in
 * m_valores with eight decimals, so rounding the displayed text loses nothing. Text crosses
 * between CP1252 on the logic's side and Qt's Unicode. After construction the screen stays
 * disabled until HabilitaControles runs.
 */
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <sys/stat.h>

#include "foundation/money/ZTCurrencyEx.h"
#include "foundation/text/MoedaTexto.h"
#include "platform/win/CodePage.h"
#include "pos/front/DibWnd.h"
#include "pos/front/VendaroApp.h"
#include "pos/front/VendaroFormView.h"
#include "pos/front/VendaroVizinhosPadrao.h"

namespace {

QString Q(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }
QString Q(const char* cp1252) { return Q(std::string(cp1252)); }
std::string Cp(const QString& texto) { return Utf8ToCp1252(texto.toStdString()); }

}  // namespace

// The number is the object name from the start, so Registra, which names only unnamed widgets,
// leaves it alone.
QLineEdit* CriaControleBusca(int controle, QWidget* pai) {
    auto* edit = new QLineEdit(pai);
    edit->setObjectName(QString::number(controle));
    return edit;
}

QLineEdit* CriaControleValor(int controle, QWidget* pai) {
    auto* edit = new QLineEdit(pai);
    edit->setObjectName(QString::number(controle));
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

CVendaroFormView::CVendaroFormView(QWidget* pai, CZTAppInfo* appInfo, IVendaroVizinhos* vizinhos,
                                   CImpressoraTela* impressora)
    : QWidget(pai) {
    // Objects passed in stay the caller's; one made here is owned by the matching unique_ptr
    // member. The app info is settled first because the default neighbours are built from it: the
    // argument, then the running application's, then a default one of the form's own.
    if (!appInfo) {
        CVendaroApp* app = CVendaroApp::GetAtual();
        if (app) {
            appInfo = app->GetAppInfo();
        } else {
            m_appInfoProprio = std::make_unique<CZTAppInfo>();
            appInfo = m_appInfoProprio.get();
        }
    }
    if (!vizinhos) {
        m_vizinhosProprios = std::make_unique<CVendaroVizinhosPadrao>(appInfo);
        vizinhos = m_vizinhosProprios.get();
    }
    if (!impressora) {
        m_impressoraPropria = std::make_unique<CImpressoraTela>();
        impressora = m_impressoraPropria.get();
    }
    // The logic must exist before Monta, whose event filter and click handlers call it without a
    // null test.
    m_logica = std::make_unique<CVendaroFormViewLogica>(*this, *vizinhos, *impressora, *appInfo);
    Monta();
    setEnabled(false);
}

CVendaroFormView::~CVendaroFormView() = default;

void CVendaroFormView::Registra(int id, QWidget* w) {
    if (w->objectName().isEmpty()) w->setObjectName(QString::number(id));
    m_controles[id] = w;
    // Filtering each registered control lets the function keys work whichever of them has the
    // focus.
    w->installEventFilter(this);
}

// An unknown number gives nullptr. The setters rely on it: they test it or hand it to
// qobject_cast, which turns null into null, so such a call does nothing.
QWidget* CVendaroFormView::Controle(int id) const {
    const auto it = m_controles.find(id);
    return it == m_controles.end() ? nullptr : it->second;
}

void CVendaroFormView::Monta() {
    auto* grade = new QGridLayout(this);
    // The form takes the size its frame gives it, as a form view does.
    grade->setSizeConstraint(QLayout::SetNoConstraint);
    QFont fonteGrande(QStringLiteral("Arial"));
    fonteGrande.setPixelSize(40);

    // Left: logo, picture, tape, subtotal, message line.
    m_controle1031 = new QWidget(this);
    m_controle1031->setMinimumSize(143, 78);
    Registra(ctl::Logotipo, m_controle1031);
    auto* figura = new QLabel(this);
    figura->setMinimumSize(78, 78);
    Registra(ctl::Figura, figura);
    m_fita = new QTreeWidget(this);
    m_fita->setColumnCount(1);
    m_fita->setHeaderLabels({QStringLiteral("Fita Detalhes")});
    m_fita->setHeaderHidden(true);
    m_fita->setRootIsDecorated(false);
    m_fita->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fita->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fita->setColumnWidth(0, 554);
    Registra(ctl::Fita, m_fita);
    for (int id : {ctl::LegendaSubTotal, ctl::SubTotal, ctl::Mensagem}) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setFont(fonteGrande);
        Registra(id, edit);
    }
    static_cast<QLineEdit*>(Controle(ctl::SubTotal))->setAlignment(Qt::AlignRight);

    auto* esquerda = new QVBoxLayout;
    auto* topo = new QHBoxLayout;
    topo->addWidget(m_controle1031);
    topo->addWidget(figura);
    esquerda->addLayout(topo);
    esquerda->addWidget(m_fita, 1);
    auto* linhaSub = new QHBoxLayout;
    linhaSub->addWidget(Controle(ctl::LegendaSubTotal));
    linhaSub->addWidget(Controle(ctl::SubTotal));
    esquerda->addLayout(linhaSub);
    esquerda->addWidget(Controle(ctl::Mensagem));
    grade->addLayout(esquerda, 0, 0);

    // Right: the entry fields.
    auto* direita = new QGridLayout;
    // Shared by the lambdas below, which capture it by reference and advance it, so the order of
    // their calls is the order of the rows on the screen.
    int linha = 0;
    const auto rotulo = [&](int id, const char* texto) {
        auto* l = new QLabel(Q(texto), this);
        Registra(id, l);
        return l;
    };
    const auto busca = [&](int idRotulo, const char* texto, int id, int idNome, const char* nome) {
        direita->addWidget(rotulo(idRotulo, texto), linha, 0);
        QLineEdit* edit = CriaControleBusca(id, this);
        Registra(id, edit);
        direita->addWidget(edit, linha, 1);
        if (idNome) direita->addWidget(rotulo(idNome, nome), linha, 2);
        ++linha;
    };
    busca(1043, "C&liente:", ctl::Cliente, 1005, "Nome do cliente");
    busca(1044, "&Vendedor:", ctl::Vendedor, 1007, "Nome do Vendedor");
    busca(ctl::RotuloPreVenda, "Pré-Ve&nda :", ctl::PreVenda, 0, nullptr);
    auto* radioProduto = new QRadioButton(QStringLiteral("&Produto"), this);
    auto* radioServico = new QRadioButton(QStringLiteral("&Servico"), this);
    // Both radio buttons share the form as parent, so Qt keeps them exclusive: checking one
    // unchecks the other.
    radioProduto->setChecked(true);
    Registra(ctl::RadioProduto, radioProduto);
    Registra(ctl::RadioServico, radioServico);
    direita->addWidget(radioProduto, linha, 0);
    direita->addWidget(radioServico, linha++, 1);
    busca(1051, "&Tab Preços:", ctl::TabPrecoProduto, 1016, "Tabela de Preços");
    busca(1052, "P&roduto:", ctl::Produto, ctl::NomeProduto, "Nome do Produto");
    busca(1053, "Grade 1:", ctl::Grade1, 1021, "Grade 1");
    busca(1054, "Grade 2:", ctl::Grade2, 1025, "Grade 2");
    busca(1055, "Grade 3:", ctl::Grade3, 1024, "Grade 3");
    busca(1105, "Ta&b. Preços:", ctl::TabPrecoServico, 1101, "Tabela Serviços");
    busca(1102, "S&erviço:", ctl::Servico, 1099, "Nome do Serviço");
    const auto valor = [&](int idRotulo, const char* texto, int id, bool leitura) {
        direita->addWidget(rotulo(idRotulo, texto), linha, 0);
        QLineEdit* edit = CriaControleValor(id, this);
        edit->setReadOnly(leitura);
        Registra(id, edit);
        direita->addWidget(edit, linha++, 1);
    };
    valor(1047, "&Quantidade:", ctl::Quantidade, false);
    valor(1048, "Valor Unitário:", ctl::ValorUnitario, true);
    valor(1049, "&Desconto Unitário:", ctl::DescontoUnitario, false);
    valor(1050, "Valor Total do Item:", ctl::TotalItem, true);
    valor(1210, "Limite Crédito:", ctl::LimiteCredito, true);
    valor(1211, "Saldo:", ctl::Saldo, true);
    const auto botao = [&](int id, const char* texto) {
        auto* b = new QPushButton(Q(texto), this);
        Registra(id, b);
        direita->addWidget(b, linha++, 0, 1, 3);
        return b;
    };
    QPushButton* limpar = botao(ctl::LimparTela, "Limpar Tela (F7)");
    QPushButton* resumido = botao(ctl::FinalizaResumido, "Finaliza Resumido(F6)");
    QPushButton* painel = botao(ctl::PainelControle, "Painel &Controle(F8)");
    QPushButton* vender = botao(ctl::VenderItem, "Vender &Item(F9)");
    grade->addLayout(direita, 0, 1);
    grade->setColumnStretch(0, 1);

    connect(limpar, &QPushButton::clicked, this, [this] { m_logica->OnLimparTela(); });
    connect(resumido, &QPushButton::clicked, this, [this] { m_logica->OnFinalizaResumido(); });
    connect(painel, &QPushButton::clicked, this, [this] { m_logica->OnPainelControle(); });
    connect(vender, &QPushButton::clicked, this, [this] { m_logica->OnVenderItem(); });
    // clicked comes from the operator and not from setChecked, so Marca can move the choice
    // without running OnProdutoServico.
    connect(radioProduto, &QRadioButton::clicked, this, [this] { m_logica->OnProdutoServico(); });
    connect(radioServico, &QRadioButton::clicked, this, [this] { m_logica->OnProdutoServico(); });
    for (int id : {ctl::Quantidade, ctl::ValorUnitario, ctl::DescontoUnitario}) {
        auto* edit = static_cast<QLineEdit*>(Controle(id));
        // textEdited fires for typing only; the setText in SetValor does not come back here, so
        // recomputing the total starts no loop.
        connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& texto) {
            CZTCurrencyEx valor4;
            valor4.SetValor(ConverteTextoParaCY(Cp(texto)));
            // CY has four decimals and m_valores eight: a typed 3 is 30000, then 300000000. The
            // map is written directly, since SetValor would also reformat the text under the
            // operator's cursor.
            m_valores[id] = valor4.GetValor() * 10000;
            m_logica->CalculaTotalItem();
        });
    }
}

void CVendaroFormView::OnInitialUpdate(const CVendaroFormViewLogica::Espera& espera) {
    m_logica->OnInitialUpdate(espera);
}

void CVendaroFormView::HabilitaControles(bool habilita) {
    // The form itself is enabled even for false: Qt keeps the children of a disabled parent
    // disabled, so the logic could not switch single controls otherwise.
    setEnabled(true);
    m_logica->HabilitaControles(habilita);
}

// Sees a key before the control that has the focus. Only the six keys listed reach the logic; when
// it reports one handled, true stops the event there, and in the other cases the control gets it
// as usual.
bool CVendaroFormView::eventFilter(QObject* alvo, QEvent* evento) {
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
        if (tecla != ETeclaTela::Outra && m_logica->Tecla(tecla)) return true;
    }
    return QWidget::eventFilter(alvo, evento);
}

void CVendaroFormView::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    // A resize that comes before Monta has made the tape is skipped, since SetFonteFita and
    // SetLarguraColunaFita use m_fita without a test.
    if (m_fita) m_logica->OnSize(width(), height());
}

void CVendaroFormView::closeEvent(QCloseEvent* evento) {
    m_logica->OnClose();
    QWidget::closeEvent(evento);
}

// ---------------------------------------------------------------- screen interface

void CVendaroFormView::SetTexto(int controle, const std::string& texto) {
    // Only line edits and labels take text; a button or radio button is left as it is. The stored
    // amount does not follow: GetValor keeps returning what SetValor or typing last put there.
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
    // Qt does not let the checked button of an exclusive pair be unchecked, so false has no effect
    // on it; mark the other one instead.
    if (auto* radio = qobject_cast<QRadioButton*>(Controle(controle))) radio->setChecked(marcado);
}

void CVendaroFormView::SetValor(int controle, int64_t valor8, int casas) {
    // valor8 has eight decimals and is kept whole; only the display drops to the four of CY and
    // then to casas. With 100500000 and 3, the stored value stays 1.00500000, cy.int64 becomes
    // 10050 and the field shows 1,005.
    m_valores[controle] = valor8;
    m_casas[controle] = casas;
    if (auto* edit = qobject_cast<QLineEdit*>(Controle(controle))) {
        CURRENCY cy{};
        cy.int64 = valor8 / 10000;
        edit->setText(Q(FormataCYCasas(cy, casas)));
    }
}

int64_t CVendaroFormView::GetValor(int controle) {
    const auto it = m_valores.find(controle);
    // A control never set counts as 0, so totals can be computed before the fields are filled.
    return it == m_valores.end() ? 0 : it->second;
}

int CVendaroFormView::GetCasas(int controle) {
    const auto it = m_casas.find(controle);
    return it == m_casas.end() ? 2 : it->second;
}

void CVendaroFormView::SetModoDesconto(bool percentual) { m_percentual = percentual; }
bool CVendaroFormView::EmModoPercentual() { return m_percentual; }

void CVendaroFormView::AdicionaLinhaLista(const std::string& texto) {
    // The tree given as parent appends the item and owns it, so LimpaLista frees the items with
    // clear.
    auto* item = new QTreeWidgetItem(m_fita, QStringList{Q(texto)});
    m_fita->scrollToItem(item);
}

void CVendaroFormView::LimpaLista() { m_fita->clear(); }

void CVendaroFormView::SetFonteFita(int altura, int largura) {
    QFont fonte(QStringLiteral("Fita Detalhe"));
    // If the named font is missing, the hint asks Qt for a fixed-pitch one, which keeps the tape's
    // columns aligned. A height of 0 or less leaves the default size, since Qt accepts only
    // positive pixel sizes. The width is recorded as a property and does not shape the font.
    fonte.setStyleHint(QFont::TypeWriter);
    if (altura > 0) fonte.setPixelSize(altura);
    m_fita->setFont(fonte);
    m_fita->setProperty("alturaFonte", altura);
    m_fita->setProperty("larguraFonte", largura);
}

void CVendaroFormView::SetLarguraColunaFita(int largura) { m_fita->setColumnWidth(0, largura); }

void CVendaroFormView::SetEmpresaBusca(int controle, const std::string& empresa, int32_t usuario, int32_t sessao) {
    if (QWidget* w = Controle(controle)) {
        w->setProperty("empresa", Q(empresa));
        w->setProperty("usuario", usuario);
        w->setProperty("sessao", sessao);
    }
}

void CVendaroFormView::SetArquivosBusca(int controle, const std::vector<std::string>& arquivos) {
    if (QWidget* w = Controle(controle)) {
        QStringList nomes;
        for (const std::string& a : arquivos) nomes << QString::fromStdString(a);
        w->setProperty("arquivos", nomes);
    }
}

void CVendaroFormView::SetValorBusca(int controle, const std::string& nome, int32_t valor) {
    if (QWidget* w = Controle(controle)) w->setProperty(nome.c_str(), valor);
}

void CVendaroFormView::SetPosicaoBusca(int controle, int32_t posicao) {
    if (QWidget* w = Controle(controle)) {
        w->setProperty("posicao", posicao);
        // Position 0 also empties the typed text, so the field shows no leftover of an earlier
        // search; another position leaves the text alone.
        if (posicao == 0)
            if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->clear();
    }
}

void CVendaroFormView::SetFiltroPreVenda(const tagREG_FITLRO_JQ_APLPS& filtro) {
    if (QWidget* w = Controle(ctl::PreVenda)) {
        w->setProperty("dataInicial", filtro.usDataInicial);
        w->setProperty("dataFinal", filtro.usDataFinal);
        w->setProperty("ponteiroECF", filtro.iPonteiroECF);
    }
}

void CVendaroFormView::SetUtilizarF6(int controle, bool utilizar) {
    if (QWidget* w = Controle(controle)) w->setProperty("utilizarF6", utilizar);
}

// ---------------------------------------------------------------- logo

void CVendaroFormView::CarregaLogotipo(const std::string& empresa) {
    CVendaroApp* app = CVendaroApp::GetAtual();
    if (!app) return;
    const std::string caminho = CaminhoLogotipo(app->GetAppInfo()->GetDiretorioBase(), empresa);
    if (caminho.empty()) return;
    struct stat info {};
    // A missing, empty or non-regular file leaves whatever logo is showing, and no CDibWnd is made
    // for it.
    if (stat(caminho.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return;
    if (!m_logotipo) {
        // The control takes the logo window's place, keeping its number.
        m_logotipo = new CDibWnd(m_controle1031);
        m_logotipo->setObjectName(QStringLiteral("1031"));
        // Only one widget may answer to 1031. m_controles still maps ctl::Logotipo to the
        // container, so hiding or disabling it takes the logo inside along.
        m_controle1031->setObjectName(QString());
        auto* leiaute = new QVBoxLayout(m_controle1031);
        leiaute->setContentsMargins(0, 0, 0, 0);
        leiaute->addWidget(m_logotipo);
        // A child added to a parent already on screen stays hidden until shown.
        m_logotipo->show();
    }
    m_logotipo->CarregaArquivo(caminho);
}
