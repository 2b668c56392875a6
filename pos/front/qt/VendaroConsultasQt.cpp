/*
 * Builds the window for a dialog logic and stands between the two. The constructor picks a layout
 * by resource number, registers the controls under their numbers and only then lets the logic fill
 * them through OnInitDialog. From there the logic reaches the controls by number through the
 * ITelaDialogo methods, while Qt signals go back to it through a dynamic_cast to the concrete
 * logic class. OK, Cancel and Esc merely ask the logic; the window closes when the logic calls
 * Fecha. For a list, CriaColunas has to come before AdicionaLinha, which reuses its alignments and
 * cut columns.
 */
#include "pos/front/qt/VendaroConsultasQt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "foundation/dates/DMA.h"
#include "foundation/ui/qt/AjudaContexto.h"
#include "foundation/ui/qt/ColunasInteiras.h"
#include "pos/front/qt/SuiteFrontQt.h"
#include "platform/win/CodePage.h"
#include "suite/corvel/qt/CorvelArquivo.h"
#include "suite/corvel/qt/CorvelData.h"
#include "suite/corvel/qt/CorvelEdit.h"
#include "suite/rubesk/RubeskQt.h"

namespace {

// The logic's texts are in code page 1252 and Qt's are Unicode, so texts cross through Q on the
// way in and T on the way out. The literals in this file go through Q as well, so an accented
// letter has to arrive here as its 1252 byte.
QString Q(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }
std::string T(const QString& texto) { return Utf8ToCp1252(texto.toStdString()); }

// Dialog units to pixels, roughly as the resource font gives them.
int Largura(int unidades) { return unidades * 3 / 2; }

QLabel* Rotulo(const char* texto, QWidget* pai) { return new QLabel(Q(texto), pai); }

}  // namespace

// Records the number twice: as objectName, for findChild, and in m_controles, for Controle. The
// map doesn't own the widget; its Qt parent does. Registering a number again in the same window
// would make Controle return the newer widget only.
template <class W>
W* CDialogoConsultaQt::Cria(int id, QWidget* pai) {
    auto* w = new W(pai);
    w->setObjectName(QString::number(id));
    m_controles[id] = w;
    return w;
}

// Keeps a reference to `logica`, which therefore has to outlive the window.
CDialogoConsultaQt::CDialogoConsultaQt(CVendaroDialogoLogica& logica, QWidget* pai) : QDialog(pai), m_logica(logica) {
    setWindowTitle(Q(logica.Legenda()));
    setModal(true);
    switch (logica.Recurso()) {
        case 122: MontaConsMov(); break;
        case 127: MontaConsultaLog(); break;
        case 120: MontaCNFVinculado(); break;
        case 114: MontaSintegra(); break;
        case 111: MontaIntegraFT(); break;
        // A resource without a layout here still gets a window with an OK button, so it can be
        // answered.
        default:
            new QVBoxLayout(this);
            Botoes("OK", nullptr);
            break;
    }
    // Runs last because the logic fills controls by number, and a call for a number not yet
    // registered would be silently ignored.
    m_logica.OnInitDialog(*this);
}

// Goes at the end of a layout method: it appends the row to the dialog's own layout, which must
// already exist and be a QVBoxLayout, as the cast is unchecked. A null `cancelar` leaves the
// button out; Esc still reaches reject().
void CDialogoConsultaQt::Botoes(const char* ok, const char* cancelar) {
    auto* linha = new QHBoxLayout;
    linha->addStretch();
    auto* botaoOk = Cria<QPushButton>(IDOK, this);
    botaoOk->setText(Q(ok));
    connect(botaoOk, &QPushButton::clicked, this, [this] { accept(); });
    linha->addWidget(botaoOk);
    if (cancelar) {
        auto* botaoCancelar = Cria<QPushButton>(IDCANCEL, this);
        botaoCancelar->setText(Q(cancelar));
        connect(botaoCancelar, &QPushButton::clicked, this, [this] { reject(); });
        linha->addWidget(botaoCancelar);
    }
    static_cast<QVBoxLayout*>(layout())->addLayout(linha);
}

void CDialogoConsultaQt::MontaConsMov() {
    PreparaAjudaTovra(this);
    auto* principal = new QVBoxLayout(this);
    struct SGrupo {
        int lista;
        const char* titulo;
    };
    auto* dados = new QGridLayout;
    const std::pair<int, const char*> estaticos[] = {{ctlcons::Cliente, "Cliente:"},
                                                     {ctlcons::Data, "Data:"},
                                                     {ctlcons::Numero, "Nº Cupom:"},
                                                     {ctlcons::Base, "Duplano/Central:"},
                                                     {ctlcons::Condicao, "Condição de Pagamento:"}};
    int linha = 0;
    for (const auto& [id, rotulo] : estaticos) {
        dados->addWidget(Rotulo(rotulo, this), linha, 0);
        dados->addWidget(Cria<QLabel>(id, this), linha, 1);
        ++linha;
    }
    for (const SGrupo& g : {SGrupo{ctlcons::Cupons, "Cupons Emitidos"}, SGrupo{ctlcons::Itens, "Itens do Cupom"},
                            SGrupo{ctlcons::Parcelas, "Parcelas"}, SGrupo{ctlcons::Cheques, "Cheques"}}) {
        auto* grupo = new QGroupBox(Q(g.titulo), this);
        auto* l = new QVBoxLayout(grupo);
        auto* lista = Cria<QTreeWidget>(g.lista, grupo);
        lista->setRootIsDecorated(false);
        lista->setSelectionMode(QAbstractItemView::SingleSelection);
        lista->setSortingEnabled(false);
        lista->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Each list shows its columns whole, never behind a sideways scroll
        // bar: the dialog is as wide as its widest list (about 700 pixels
        // with the given widths, more only for a longer name or description).
        MostraTodasAsColunas(lista);
        l->addWidget(lista);
        principal->addWidget(grupo);
        // Puts the coupon's labels between the coupon list and the item list; the other three
        // groups follow in order.
        if (g.lista == ctlcons::Cupons) principal->addLayout(dados);
    }
    auto* cupons = static_cast<QTreeWidget*>(m_controles[ctlcons::Cupons]);
    // `atual` is null when the list loses its current item, as when it is cleared, and the logic
    // is not told then. Otherwise it gets the row's index, so the rows have to stay in the order
    // the logic added them, which is why sorting is off.
    connect(cupons, &QTreeWidget::currentItemChanged, this, [this, cupons](QTreeWidgetItem* atual, QTreeWidgetItem*) {
        if (atual)
            if (auto* consulta = dynamic_cast<CVendaroConsMov*>(&m_logica))
                consulta->OnSelecionaCupom(cupons->indexOfTopLevelItem(atual));
    });
    Botoes("OK", nullptr);
}

void CDialogoConsultaQt::MontaConsultaLog() {
    auto* principal = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(Q("Identificação da Impressora"), this);
    auto* l = new QHBoxLayout(grupo);
    l->addWidget(Rotulo("Impressora:", grupo));
    l->addWidget(Cria<QLabel>(ctlcons::Impressora, grupo), 1);
    principal->addWidget(grupo);
    // Uses the same control number as the coupon list of resource 122. They can't clash, since a
    // window builds just one layout.
    auto* lista = Cria<QTreeWidget>(ctlcons::Cupons, this);
    lista->setRootIsDecorated(false);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The figures (date, time, COO and the three totals) whole without a
    // sideways scroll bar on a 1024-pixel screen: the list is as wide as its
    // columns, whose texts (the kind, the computer, the user) keep their
    // widths and are cut when longer.
    MostraTodasAsColunas(lista);
    principal->addWidget(lista);
    Botoes("OK", nullptr);
}

void CDialogoConsultaQt::MontaCNFVinculado() {
    auto* principal = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* data = Cria<CZTEditData>(ctlcnf::Data, this);   // plain date (kind 0)
    // Leaving a field has no signal that fits here, so eventFilter watches this one for FocusOut
    // and passes it on as OnSaiData.
    data->installEventFilter(this);
    auto* numero = Cria<QLineEdit>(ctlcnf::Numero, this);
    form->addRow(Rotulo("Data:", this), data);
    form->addRow(Rotulo("Nr. Cupom Fiscal:", this), numero);
    principal->addLayout(form);
    // textChanged also fires when the program changes the text, so a SetTexto on this field by the
    // logic calls back into OnAlteraNumero.
    connect(numero, &QLineEdit::textChanged, this, [this] {
        if (auto* d = dynamic_cast<CVendaroCNFVinculado*>(&m_logica)) d->OnAlteraNumero();
    });
    Botoes("OK", "Cancelar");
}

void CDialogoConsultaQt::MontaSintegra() {
    auto* principal = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* mesAno = Cria<CZTEditData>(ctlsin::MesAno, this);
    // This sets the widget's own kind. SetData and GetData go by m_tiposData instead, which only
    // SetTipoData of this class fills, so the two have to agree.
    mesAno->SetTipoData(3);   // month and year
    form->addRow(Rotulo("Mês e Ano:", this), mesAno);
    form->addRow(Rotulo("Diretório Saída:", this), Cria<CZTArquivoEdit>(ctlsin::Pasta, this));
    const std::pair<int, const char*> textos[] = {
        {ctlsin::RazaoSocial, "Razão Social:"}, {ctlsin::Rua, "Rua:"},         {ctlsin::Numero, "Número"},
        {ctlsin::Complemento, "Complemento"},   {ctlsin::Bairro, "Bairro:"},   {ctlsin::Municipio, "Município:"},
        {ctlsin::CEP, "CEP:"},                  {ctlsin::Fax, "Fax:"},         {ctlsin::Telefone, "Telefone:"},
        {ctlsin::Contato, "Contato:"}};
    for (const auto& [id, rotulo] : textos) {
        auto* texto = Cria<QLabel>(id, this);
        // Stays visible until the logic writes the real text through SetTexto.
        texto->setText("??");
        form->addRow(Rotulo(rotulo, this), texto);
    }
    principal->addLayout(form);
    auto* tipos = new QGroupBox(Q("Tipos de Registros"), this);
    auto* l = new QVBoxLayout(tipos);
    const std::pair<int, const char*> marcas[] = {{1125, "Tipo 60M (Mestre)"},        {1159, "Tipo 60A (Analítico)"},
                                                  {1160, "Tipo 60D (Diário)"},        {1161, "Tipo 60R (Resumo Mensal)"},
                                                  {1162, "Tipo 60I (Item)"},          {1163, "Tipo 75"}};
    for (const auto& [id, rotulo] : marcas) {
        auto* marca = Cria<QCheckBox>(id, tipos);
        marca->setText(Q(rotulo));
        l->addWidget(marca);
    }
    principal->addWidget(tipos);
    Botoes("&Aplicar", "&Cancelar");
}

void CDialogoConsultaQt::MontaIntegraFT() {
    auto* principal = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(Q("Tovra ECF Duplano - Informações Cupom"), this);
    auto* grade = new QGridLayout(grupo);
    grade->addWidget(Rotulo("Nº Cupom Fiscal:", grupo), 0, 0);
    grade->addWidget(Cria<QLineEdit>(ctlnf::Numero, grupo), 0, 1);
    auto* localizar = Cria<QPushButton>(ctlnf::Localizar, grupo);
    localizar->setText(Q("&Localizar Cupom"));
    grade->addWidget(localizar, 0, 2);
    grade->addWidget(Rotulo("Nome do Cliente:", grupo), 1, 0);
    auto* cliente = Cria<CEditClienteDpl>(ctlnf::Cliente, grupo);
    grade->addWidget(cliente, 1, 1);
    grade->addWidget(Cria<QLabel>(ctlnf::NomeCliente, grupo), 1, 2);
    grade->addWidget(Rotulo("Valor:", grupo), 2, 0);
    grade->addWidget(Cria<CZTEditValor>(ctlnf::Valor, grupo), 2, 1);
    principal->addWidget(grupo);
    connect(localizar, &QPushButton::clicked, this, [this] {
        if (auto* d = dynamic_cast<CVendaroIntegraFT*>(&m_logica)) d->OnLocalizarCupom();
    });
    Botoes("OK", "Cancelar");
    // Enter in the coupon number field runs the search instead of confirming the dialog with OK.
    localizar->setDefault(true);
    localizar->setAutoDefault(true);
}

// Callers count on null for an unknown number: the casts pass it through and the call then does
// nothing or returns an empty result.
QWidget* CDialogoConsultaQt::Controle(int id) const {
    const auto it = m_controles.find(id);
    return it == m_controles.end() ? nullptr : it->second;
}

// Tries the widget types in turn. Date, client and value fields are found as QLineEdit; the file
// field takes the 1252 text unconverted. Other widget types ignore the call.
void CDialogoConsultaQt::SetTexto(int controle, const std::string& texto) {
    QWidget* w = Controle(controle);
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(Q(texto));
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(Q(texto));
    else if (auto* a = dynamic_cast<CZTArquivoEdit*>(w)) a->SetTexto(texto);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(Q(texto));
}

// Reads labels, line edits and file fields. A button's text can be set but not read back: it gives
// an empty string, like an unknown control.
std::string CDialogoConsultaQt::GetTexto(int controle) {
    QWidget* w = Controle(controle);
    if (auto* l = qobject_cast<QLabel*>(w)) return T(l->text());
    if (auto* e = qobject_cast<QLineEdit*>(w)) return T(e->text());
    if (auto* a = dynamic_cast<CZTArquivoEdit*>(w)) return a->Texto();
    return {};
}

void CDialogoConsultaQt::Habilita(int controle, bool habilita) {
    if (QWidget* w = Controle(controle)) w->setEnabled(habilita);
}

void CDialogoConsultaQt::Foca(int controle) {
    if (QWidget* w = Controle(controle)) w->setFocus();
}

// Works in one of two modes. Without cut columns, titles stay on one line and the given widths
// apply. If at least one column has textoRecortado, only those columns keep their given widths,
// and the others get broken titles and shrink to fit.
void CDialogoConsultaQt::CriaColunas(int lista, const std::vector<SColunaLista>& colunas) {
    auto* l = qobject_cast<QTreeWidget*>(Controle(lista));
    if (!l) return;
    std::vector<int> recortadas;
    for (const SColunaLista& c : colunas)
        if (c.textoRecortado) recortadas.push_back(static_cast<int>(&c - colunas.data()));
    QStringList titulos;
    for (const SColunaLista& c : colunas) {
        QString titulo = Q(c.titulo);
        // A list that cuts its long names to keep its figures in view gives
        // its other titles two lines, broken at the space nearest the middle.
        if (!recortadas.empty() && !c.textoRecortado) {
            // "Venda Bruta Dia" has 15 letters, so the middle is 7. The space at 5 is 2 away and
            // the one at 11 is 4 away, giving "Venda" over "Bruta Dia". On a tie the left space
            // wins.
            int melhor = -1;
            for (int i = 0; i < titulo.size(); ++i)
                if (titulo[i] == ' ' && (melhor < 0 || std::abs(i - titulo.size() / 2) < std::abs(melhor - titulo.size() / 2)))
                    melhor = i;
            // -1 means no space was found; 0 would leave an empty first line. Both keep the title
            // as it is.
            if (melhor > 0) titulo[melhor] = '\n';
        }
        titulos << titulo;
    }
    l->setColumnCount(static_cast<int>(colunas.size()));
    l->setHeaderLabels(titulos);
    l->header()->setSectionsClickable(false);
    for (int i = 0; i < static_cast<int>(colunas.size()); ++i) {
        // A list that cuts its long texts to keep its figures in view keeps
        // its other columns as narrow as their titles and cells.
        const bool justa = !recortadas.empty() && !colunas[i].textoRecortado;
        // A given width of 100 units becomes 150 pixels. The 0 is just a starting point, to be
        // widened to the contents by MantemColunasInteiras.
        l->setColumnWidth(i, justa ? 0 : Largura(colunas[i].largura));
        const Qt::Alignment a = colunas[i].alinhamento == EAlinhamento::Centro    ? Qt::AlignHCenter
                                : colunas[i].alinhamento == EAlinhamento::Direita ? Qt::AlignRight
                                                                                  : Qt::AlignLeft;
        // The header item also serves as the store of the column's alignment: AdicionaLinha copies
        // it to each cell.
        l->headerItem()->setTextAlignment(i, a | Qt::AlignVCenter);
    }
    // Copied before the move below empties the local vector; AdicionaLinha needs the indexes to
    // decide which cells get a tip.
    m_recortadas[lista] = recortadas;
    MantemColunasInteiras(l, std::move(recortadas));
}

void CDialogoConsultaQt::LimpaLista(int lista) {
    if (auto* l = qobject_cast<QTreeWidget*>(Controle(lista))) l->clear();
}

void CDialogoConsultaQt::AdicionaLinha(int lista, const std::vector<std::string>& celulas) {
    auto* l = qobject_cast<QTreeWidget*>(Controle(lista));
    if (!l) return;
    // Constructing the item with the list as parent appends it and hands over its ownership.
    auto* item = new QTreeWidgetItem(l);
    const std::vector<int>& recortadas = m_recortadas[lista];
    for (int i = 0; i < static_cast<int>(celulas.size()); ++i) {
        item->setText(i, Q(celulas[i]));
        // A cut column may hide the end of a name, so its tip carries the whole text.
        if (std::find(recortadas.begin(), recortadas.end(), i) != recortadas.end()) item->setToolTip(i, Q(celulas[i]));
        item->setTextAlignment(i, Qt::Alignment(l->headerItem()->textAlignment(i)));
    }
}

// A row out of range, -1 included, leaves the selection as it was.
void CDialogoConsultaQt::SelecionaLinha(int lista, int linha) {
    auto* l = qobject_cast<QTreeWidget*>(Controle(lista));
    if (!l || linha < 0 || linha >= l->topLevelItemCount()) return;
    const QSignalBlocker bloqueio(l);   // the logic fills the selection itself
    l->setCurrentItem(l->topLevelItem(linha));
}

// Kind 3 is month and year; other values, or none set, mean a full date. It only affects later
// SetData and GetData calls and doesn't reformat the text already shown.
void CDialogoConsultaQt::SetTipoData(int controle, int tipo) { m_tiposData[controle] = tipo; }

void CDialogoConsultaQt::SetData(int controle, WORD data) {
    char texto[16] = {};
    if (m_tiposData[controle] == 3) MAParaTexto(data, texto, true);
    else DMAParaTexto(data, texto, true);
    SetTexto(controle, texto);
}

// Returns 0 for a month that can't be read. For kind 3 only the digits count: "12/2026" becomes
// "122026", month 12 and year 2026, while "12/26" becomes "1226" and passes the year on as 26.
// "13/2026" gives 0.
WORD CDialogoConsultaQt::GetData(int controle) {
    const std::string texto = GetTexto(controle);
    if (m_tiposData[controle] != 3) return TextoParaDMA(texto);
    std::string d;
    // The cast matters for accented letters, whose char may be negative, a value isdigit must not
    // receive.
    for (char c : texto)
        if (std::isdigit(static_cast<unsigned char>(c))) d += c;
    // Two digits of month plus two or four of year. This also keeps stoi below from meeting an
    // empty or oversized string.
    if (d.size() != 4 && d.size() != 6) return 0;
    const int mes = std::stoi(d.substr(0, 2)), ano = std::stoi(d.substr(2));
    if (mes < 1 || mes > 12) return 0;
    // A four-digit year outside the window has no month code (2027 is not 1927).
    if (d.size() == 6 && (ano < 1927 || ano > 2026)) return 0;
    return MontaMA(static_cast<uint16_t>(mes), static_cast<uint16_t>(ano));
}

void CDialogoConsultaQt::ConfiguraArquivo(int controle, const SConfigArquivo& c) {
    auto* a = dynamic_cast<CZTArquivoEdit*>(Controle(controle));
    if (!a) return;
    a->Inicializa(c.empresa, c.usuario, c.sessao);
    a->SetTipo(c.tipo);
    a->SetSelecionarDiretorio(c.selecionarDiretorio);
    a->SetConsistirSeExiste(c.consistirSeExiste);
    a->SetDiretorioPadrao(c.diretorioPadrao);
    a->SetSalvarUltimoLocal(c.salvarUltimoLocal, c.rotulo);
    // Called once all the settings above are in place.
    a->Prepara();
}

// False as well when the number doesn't belong to a file field, so a wrong number reads as a
// failed check.
bool CDialogoConsultaQt::ConsisteArquivo(int controle) {
    auto* a = dynamic_cast<CZTArquivoEdit*>(Controle(controle));
    return a && a->ConsisteTexto();
}

void CDialogoConsultaQt::ConfiguraCliente(int controle, const std::string& empresa, uint16_t usuario, int32_t sessao,
                                          const std::string& arquivo, int estatico) {
    auto* c = dynamic_cast<CEditClienteDpl*>(Controle(controle));
    if (!c) return;
    c->Inicializa(empresa, usuario, static_cast<uint32_t>(sessao));
    c->SetNomeArqClientes(arquivo);
    // `estatico` is the number of a label in this same window; if there is none, the field is
    // given null.
    c->SetStatic(qobject_cast<QLabel*>(Controle(estatico)));
    c->SetUtilizarF6(false);
}

void CDialogoConsultaQt::SetPosicaoCliente(int controle, int32_t ponteiro) {
    if (auto* c = dynamic_cast<CEditClienteDpl*>(Controle(controle))) c->SetPosicaoCli(static_cast<uint32_t>(ponteiro));
}

// The one way the window closes. Results other than IDOK become IDCANCEL, which is 2 and not
// QDialog::Rejected, so callers should compare with IDOK rather than test for nonzero.
void CDialogoConsultaQt::Fecha(int resultado) {
    // Set before done(), because hiding the window takes the focus from the date field, and
    // eventFilter would otherwise run OnSaiData on a dialog already answered.
    m_fechando = true;
    QDialog::done(resultado == IDOK ? IDOK : IDCANCEL);
}

// Doesn't call QDialog::accept(), so the logic can refuse and keep the window open by not calling
// Fecha.
void CDialogoConsultaQt::accept() {
    // accept() can be called without the button, so a disabled OK is checked here too.
    if (QWidget* ok = Controle(IDOK); ok && !ok->isEnabled()) return;
    m_logica.OnOK();
}

// Esc and the title bar's close button arrive here as well as the Cancel button, so the logic
// hears of each of them.
void CDialogoConsultaQt::reject() { m_logica.OnCancel(); }

bool CDialogoConsultaQt::eventFilter(QObject* alvo, QEvent* evento) {
    // In windows without that control Controle gives null, which never equals `alvo`.
    if (evento->type() == QEvent::FocusOut && alvo == Controle(ctlcnf::Data) && !m_fechando)
        if (auto* d = dynamic_cast<CVendaroCNFVinculado*>(&m_logica)) d->OnSaiData();
    // The event goes on in every case, so the field still does its own work on losing the focus.
    return QDialog::eventFilter(alvo, evento);
}

void CDialogoConsultaQt::keyPressEvent(QKeyEvent* evento) {
    // Only the coupon query has this help; other keys, and F1 elsewhere, go to QDialog, which
    // handles Enter and Esc.
    if (m_logica.Recurso() == 122 && TeclaAjudaTovra(this, evento)) return;
    QDialog::keyPressEvent(evento);
}

// The window lives just for this call, while `logica` stays with the caller, who can read the
// answers from it afterwards. Returns what Fecha set, IDOK or IDCANCEL.
int ExecutaDialogoConsulta(CVendaroDialogoLogica& logica, QWidget* pai) {
    CDialogoConsultaQt dialogo(logica, pai);
    return dialogo.exec();
}
