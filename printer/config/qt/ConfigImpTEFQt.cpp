/*
 * Builds and runs the configuration dialog: a printer page with one sub-page for each brand, a
 * page of TEF folders and a scale page. The dialog creates its pages, binds their Enter handling
 * and then fills them from CarregaConfiguracao. On OK it checks the TEF folders, gathers the
 * fields of the pages into one ConfiguracaoImpTEF and hands it to SalvaConfiguracao; Cancel stores
 * nothing. Settings are CP1252 text and Qt's are Unicode, so texts are converted on the way in and
 * out.
 */
#include "printer/config/qt/ConfigImpTEFQt.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/ui/qt/AjudaContexto.h"
#include "foundation/ui/qt/IdControle.h"
#include "platform/win/CodePage.h"
#include "platform/win/ExcecaoCapturada.h"
#include "platform/win/MessageBox.h"
#include "printer/config/ModelosImpressora.h"
#include "printer/core/Lumeta.h"

namespace {

constexpr const char* kModuloAjuda = "JQ";

// QString::fromStdString expects UTF-8. A CP1252 letter such as ç is a single byte that would not
// decode, hence the conversion first.
QString ParaQt(const std::string& texto) { return QString::fromStdString(Cp1252ToUtf8(texto)); }
std::string DoQt(const QString& texto) { return Utf8ToCp1252(texto.toStdString()); }

// A list box without selection until the settings name an entry.
QComboBox* CriaLista(QWidget* pai, int32_t id, std::vector<std::string> itens, bool ordenada = true) {
    auto* lista = new QComboBox(pai);
    DefineIdControle(lista, id);
    // The list was taken by value, so sorting leaves the caller's copy alone.
    if (ordenada) OrdenaLista(itens);
    for (const auto& item : itens) lista->addItem(ParaQt(item));
    // QComboBox selects its first entry by itself when items are added to an empty list. Without
    // this line a setting that was never stored would look chosen and would be saved on OK.
    lista->setCurrentIndex(-1);
    return lista;
}

// Selects the first entry that begins with the text; an empty text or no match leaves the list as it is.
void SelecionaPorPrefixo(QComboBox* lista, const std::string& texto) {
    // The texts are read back from the control, so the index found is the index shown. In a sorted
    // list a shorter name comes before longer ones that begin with it, so an exact match wins over
    // them.
    std::vector<std::string> itens;
    for (int i = 0; i < lista->count(); ++i) itens.push_back(DoQt(lista->itemText(i)));
    const size_t achado = ProcuraPorPrefixo(itens, texto);
    if (achado != std::string::npos) lista->setCurrentIndex(static_cast<int>(achado));
}

// No selection gives an empty text, which the saving functions take as no model or no port.
std::string Texto(const QComboBox* lista) { return lista->currentIndex() < 0 ? std::string() : DoQt(lista->currentText()); }

// A page's group box with its label and control rows.
QFormLayout* CriaGrupo(QWidget* pagina, const QString& titulo) {
    auto* externo = new QVBoxLayout(pagina);
    auto* grupo = new QGroupBox(titulo, pagina);
    externo->addWidget(grupo);
    // The stretch takes the spare height, so the group stays at the top of the page.
    externo->addStretch(1);
    return new QFormLayout(grupo);
}

QLabel* CriaNota(QWidget* pai) {
    auto* nota = new QLabel(QStringLiteral("Importante:\nPara este modelo de Impressora Fiscal, todas as configurações "
                                           "estão sendo atribuídas automaticamente."),
                            pai);
    nota->setAlignment(Qt::AlignCenter);
    nota->setWordWrap(true);
    return nota;
}

// Pages keep every Enter to themselves, so that Enter never closes the dialog from a page.
class CZTEnterPagina : public CZTEnter {
public:
    // Returning true stops the event here. That happens when PreTranslateMessage returns false
    // and, for Return and the keypad's Enter, in the other case too. Without the last line such an
    // Enter could go on to the dialog and press its default button, OK.
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (!EhTeclaDoDialogo(alvo, evento)) return false;
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (!PreTranslateMessage(tecla)) return true;
        return tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    }
};

}  // namespace

CPaginaConfig::CPaginaConfig(int32_t id) { DefineIdControle(this, id); }

CPaginaConfig::~CPaginaConfig() = default;

// Sets the options before Inicializa attaches the filter to the page. The page keeps the filter in
// m_enter; a second call would replace it.
void CPaginaConfig::VinculaEnter() {
    m_enter = std::make_unique<CZTEnterPagina>();
    m_enter->SetEnterComoTab(true);
    m_enter->SetTabComoEnter(true);
    m_enter->SetFocoPrimeiroControle(true);
    m_enter->Inicializa(this);
}

CTabConfigImpBematech::CTabConfigImpBematech() : CPaginaConfig(3012) {
    auto* f = CriaGrupo(this, QStringLiteral("Bematech"));
    // The assignment inside the call keeps the pointer for Carrega and Campos. The page is the
    // parent and deletes the list.
    f->addRow(QStringLiteral("Porta COM:"), m_porta = CriaLista(this, 3032, PortasSeriais()));
    f->addRow(QStringLiteral("Modo Gaveta:"), m_modoGaveta = CriaLista(this, 3033, OpcoesInterruptor()));
    f->addRow(QStringLiteral("Log:"), m_log = CriaLista(this, 3034, OpcoesInterruptor()));
    f->addRow(QStringLiteral("Log Diário:"), m_logDiario = CriaLista(this, 3035, OpcoesInterruptor()));
}

void CTabConfigImpBematech::Carrega(const CamposBematech& c) {
    SelecionaPorPrefixo(m_porta, c.porta);
    SelecionaPorPrefixo(m_modoGaveta, c.modoGaveta);
    SelecionaPorPrefixo(m_log, c.log);
    SelecionaPorPrefixo(m_logDiario, c.logDiario);
}

CamposBematech CTabConfigImpBematech::Campos() const {
    // The values are matched to the fields of CamposBematech by position. All are strings, so a
    // swapped pair would still compile and be stored under the wrong setting.
    return {Texto(m_porta), Texto(m_modoGaveta), Texto(m_log), Texto(m_logDiario)};
}

CTabConfigImpDaruma::CTabConfigImpDaruma() : CPaginaConfig(3013) {
    auto* f = CriaGrupo(this, QStringLiteral("Daruma"));
    f->addRow(QStringLiteral("Porta COM:"), m_porta = CriaLista(this, 3028, PortasSeriais()));
    f->addRow(QStringLiteral("Modo Gaveta:"), m_modoGaveta = CriaLista(this, 3029, OpcoesInterruptor()));
    f->addRow(QStringLiteral("Log:"), m_log = CriaLista(this, 3030, OpcoesInterruptor()));
}

// The drawer mode can arrive empty when it was never stored. The list then stays unselected.
void CTabConfigImpDaruma::Carrega(const CamposDaruma& c) {
    SelecionaPorPrefixo(m_porta, c.porta);
    SelecionaPorPrefixo(m_modoGaveta, c.modoGaveta);
    SelecionaPorPrefixo(m_log, c.log);
}

CamposDaruma CTabConfigImpDaruma::Campos() const { return {Texto(m_porta), Texto(m_modoGaveta), Texto(m_log)}; }

CTabConfigImpElgin::CTabConfigImpElgin() : CPaginaConfig(3017) {
    auto* f = CriaGrupo(this, QStringLiteral("Elgin"));
    f->addRow(QStringLiteral("Porta COM:"), m_porta = CriaLista(this, 3052, PortasSeriais()));
    f->addRow(QStringLiteral("Modo Gaveta:"), m_modoGaveta = CriaLista(this, 3057, OpcoesInterruptor()));
}

void CTabConfigImpElgin::Carrega(const CamposElgin& c) {
    SelecionaPorPrefixo(m_porta, c.porta);
    SelecionaPorPrefixo(m_modoGaveta, c.modoGaveta);
}

CamposElgin CTabConfigImpElgin::Campos() const { return {Texto(m_porta), Texto(m_modoGaveta)}; }

// The lists are only shown, disabled and without selection. No pointers are kept, because this
// page neither loads nor saves anything. The ids 3055 and 3056 are used again on the scale page,
// so an id alone does not identify a control in the whole dialog.
CTabConfigImpEpson::CTabConfigImpEpson() : CPaginaConfig(3023) {
    auto* f = CriaGrupo(this, QStringLiteral("Epson"));
    f->addRow(CriaNota(this));
    QComboBox* porta = CriaLista(this, 3056, PortasSeriais());
    QComboBox* gaveta = CriaLista(this, 3055, {});
    porta->setEnabled(false);
    gaveta->setEnabled(false);
    f->addRow(QStringLiteral("Porta COM:"), porta);
    f->addRow(QStringLiteral("Modo Gaveta:"), gaveta);
}

CTabConfigImpSweda::CTabConfigImpSweda() : CPaginaConfig(3014) {
    auto* f = CriaGrupo(this, QStringLiteral("Sweda"));
    f->addRow(CriaNota(this));
    // Three empty, disabled lists that keep the look of the other brand pages; like Epson's, they
    // take no part in loading or saving.
    for (const auto& [id, rotulo] : {std::pair{3048, QStringLiteral("Porta COM:")},
                                     std::pair{3049, QStringLiteral("Modo Gaveta:")},
                                     std::pair{3050, QStringLiteral("Log:")}}) {
        QComboBox* lista = CriaLista(this, id, {}, false);
        lista->setEnabled(false);
        f->addRow(rotulo, lista);
    }
}

CTabConfigImp::CTabConfigImp() : CPaginaConfig(3010) {
    auto* layout = new QVBoxLayout(this);
    m_modelo = CriaLista(this, 3024, ModelosImpressoraFiscal());
    auto* linha = new QFormLayout;
    linha->addRow(QStringLiteral("Modelo:"), m_modelo);
    layout->addLayout(linha);
    m_marcas = new QTabWidget(this);
    DefineIdControle(m_marcas, 3025);
    layout->addWidget(m_marcas, 1);
    // The tabs must be added in the order of PaginaMarca, because MostraPaginaMarca uses that
    // value as the tab index.
    m_marcas->addTab(m_bematech = new CTabConfigImpBematech, QStringLiteral("Bematech"));
    m_marcas->addTab(m_daruma = new CTabConfigImpDaruma, QStringLiteral("Daruma"));
    m_marcas->addTab(m_elgin = new CTabConfigImpElgin, QStringLiteral("Elgin"));
    m_marcas->addTab(m_epson = new CTabConfigImpEpson, QStringLiteral("Epson"));
    m_marcas->addTab(m_sweda = new CTabConfigImpSweda, QStringLiteral("Sweda"));
    // Connected once the tabs exist, since the handler works on them.
    connect(m_modelo, &QComboBox::currentIndexChanged, this, [this](int) { MostraPaginaMarca(); });
}

// Each brand page gets a filter of its own, besides the one of this page.
void CTabConfigImp::VinculaPaginas() {
    VinculaEnter();
    for (CPaginaConfig* p : std::initializer_list<CPaginaConfig*>{m_bematech, m_daruma, m_elgin, m_epson, m_sweda})
        p->VinculaEnter();
}

void CTabConfigImp::Carrega(const std::string& modelo) {
    SelecionaPorPrefixo(m_modelo, modelo);
    // Needed even after the selection above. When the stored model matches no entry the index does
    // not change, no signal comes, and every brand tab would stay enabled.
    MostraPaginaMarca();
}

std::string CTabConfigImp::Modelo() const { return Texto(m_modelo); }

// Leaves only the selected model's brand open. "Elgin IF MFD FIT 1E" gives page 2, so tabs 0, 1, 3
// and 4 are disabled. With no model selected the Bematech page is shown.
void CTabConfigImp::MostraPaginaMarca() {
    const int pagina = PaginaDaMarca(Modelo());
    // Enabled before the others are disabled. Qt leaves a current tab that becomes disabled and
    // looks for an enabled one, so there must be one to go to.
    m_marcas->setTabEnabled(pagina, true);
    for (int i = 0; i < kTotalPaginasMarca; ++i)
        if (i != pagina) m_marcas->setTabEnabled(i, false);
    m_marcas->setCurrentIndex(pagina);
}

CTabConfigTEF::CTabConfigTEF() : CPaginaConfig(3011) {
    auto* layout = new QVBoxLayout(this);
    const struct {
        QString titulo;
        int32_t requisicao, resposta;
    } grupos[] = {
        {QStringLiteral("Visa - American Express - RedeCard"), 3037, 3038},
        {QStringLiteral("PayGo"), 3058, 3059},
        {QStringLiteral("TecBan (Tecnologia Bancária) - BanriCompras"), 3039, 3040},
        {QStringLiteral("HiperCard"), 3041, 3042},
    };
    // Runs on through all the groups, giving each request an even index and its response the next
    // odd one. The TecBan response is in group 2, so it is m_pastas[5]. This order must stay that
    // of PastasTEF, which is matched by index alone.
    size_t i = 0;
    for (const auto& g : grupos) {
        auto* grupo = new QGroupBox(g.titulo, this);
        auto* f = new QFormLayout(grupo);
        for (const int32_t id : {g.requisicao, g.resposta}) {
            auto* campo = new QLineEdit(grupo);
            DefineIdControle(campo, id);
            f->addRow(id == g.requisicao ? QStringLiteral("Requisição:") : QStringLiteral("Resposta:"), campo);
            m_pastas[i++] = campo;
        }
        layout->addWidget(grupo);
    }
    layout->addStretch(1);
}

void CTabConfigTEF::Carrega(const PastasTEF& pastas) {
    for (size_t i = 0; i < pastas.size(); ++i) m_pastas[i]->setText(ParaQt(pastas[i]));
}

PastasTEF CTabConfigTEF::Pastas() const {
    PastasTEF pastas;
    // Folders are taken as typed, spaces included.
    for (size_t i = 0; i < pastas.size(); ++i) pastas[i] = DoQt(m_pastas[i]->text());
    return pastas;
}

CTabConfigBal::CTabConfigBal() : CPaginaConfig(3018) {
    auto* f = CriaGrupo(this, QStringLiteral("Frente de Caixa"));
    f->addRow(QStringLiteral("Porta COM:"), m_porta = CriaLista(this, 3054, PortasBalanca()));
    f->addRow(QStringLiteral("Modelo:"), m_modelo = CriaLista(this, 3055, ModelosBalanca()));
    // The heaviest weight the till takes from the scale.
    // Empty, it shows the model's default, which then applies.
    m_capacidade = new QLineEdit(this);
    DefineIdControle(m_capacidade, 3056);
    f->addRow(QStringLiteral("Capacidade (kg):"), m_capacidade);
    // Reads the model from the list on each call, so the hint follows the selection. It is only a
    // placeholder: Capacidade still returns an empty text while nothing is typed.
    auto padrao = [this] { m_capacidade->setPlaceholderText(ParaQt(CapacidadePadraoBalanca(Modelo()))); };
    QObject::connect(m_modelo, &QComboBox::currentIndexChanged, m_capacidade, padrao);
    // No signal has come yet, so the first hint is set by hand, for a list without selection.
    padrao();
}

void CTabConfigBal::Carrega(const std::string& porta, const std::string& modelo, const std::string& capacidade) {
    SelecionaPorPrefixo(m_porta, porta);
    SelecionaPorPrefixo(m_modelo, modelo);
    m_capacidade->setText(ParaQt(capacidade));
}

std::string CTabConfigBal::Porta() const { return Texto(m_porta); }
std::string CTabConfigBal::Modelo() const { return Texto(m_modelo); }
// Trimmed, so a field holding only spaces counts as empty.
std::string CTabConfigBal::Capacidade() const { return DoQt(m_capacidade->text().trimmed()); }

CConfigImpTEF::CConfigImpTEF(QWidget* pai) : QDialog(pai) {
    DefineIdControle(this, 3009);
    setWindowTitle(QStringLiteral("Tovra ECF - Configuração  Impressora Fiscal"));
    // The help shown is that of the printer layer's library, whose export opens
    // the dialog (an address inside liblumeta.so names its file).
    setProperty(kPropriedadeProgramaAjuda,
                QString::fromStdString(NomeModuloDoEndereco(reinterpret_cast<const void*>(&ConfiguraImpressoraFiscal))));
    auto* layout = new QVBoxLayout(this);
    m_pastas = new QTabWidget(this);
    DefineIdControle(m_pastas, 3053);
    layout->addWidget(m_pastas, 1);
    auto* botoes = new QDialogButtonBox(this);
    QPushButton* ok = botoes->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancela = botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    DefineIdControle(ok, 1);
    DefineIdControle(cancela, 2);
    // Enter on a button or on the tabs can press OK; within the pages their own filter holds it
    // back.
    ok->setDefault(true);
    // accept is virtual, so this reaches CConfigImpTEF::accept with its folder check, not the
    // plain QDialog one.
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(botoes);

    m_pastas->clear();
    m_pastas->addTab(m_impressora = new CTabConfigImp, QStringLiteral("Impressora"));
    m_pastas->addTab(m_tef = new CTabConfigTEF, QStringLiteral("TEF (Transf. Eletrônica Fundos)"));
    m_pastas->addTab(m_balanca = new CTabConfigBal, QStringLiteral("Balança"));
    // The pages are complete by now, with their controls created, when the Enter filters are
    // bound.
    m_impressora->VinculaPaginas();
    m_tef->VinculaEnter();
    m_balanca->VinculaEnter();
    // Tab goes from the pages to OK and then to Cancelar.
    setTabOrder(m_pastas, ok);
    setTabOrder(ok, cancela);

    // Loaded after the whole dialog is built, so that selecting the model can already switch the
    // brand tabs. Epson and Sweda have no fields to fill.
    const ConfiguracaoImpTEF c = CarregaConfiguracao();
    m_impressora->Carrega(c.modelo);
    m_tef->Carrega(c.tef);
    m_balanca->Carrega(c.portaBalanca, c.modeloBalanca, c.capacidadeBalanca);
    m_impressora->Daruma()->Carrega(c.daruma);
    m_impressora->Bematech()->Carrega(c.bematech);
    m_impressora->Elgin()->Carrega(c.elgin);
    resize(440, 520);
}

CConfigImpTEF::~CConfigImpTEF() = default;

// Takes the fields of Bematech, Daruma and Elgin whatever model is selected. The disabled pages
// were filled on opening, so their settings are written back and not lost when another brand is
// chosen.
ConfiguracaoImpTEF CConfigImpTEF::Configuracao() const {
    ConfiguracaoImpTEF c;
    c.modelo = m_impressora->Modelo();
    c.tef = m_tef->Pastas();
    c.portaBalanca = m_balanca->Porta();
    c.modeloBalanca = m_balanca->Modelo();
    c.capacidadeBalanca = m_balanca->Capacidade();
    c.bematech = m_impressora->Bematech()->Campos();
    c.daruma = m_impressora->Daruma()->Campos();
    c.elgin = m_impressora->Elgin()->Campos();
    return c;
}

void CConfigImpTEF::accept() {
    // A TEF folder that could not be read back would make every folder read
    // as missing: it is refused before anything is stored.
    std::string motivo;
    // The result is the index of the refused folder, in the same order as the page's fields, or
    // negative when all are accepted.
    const int campo = VerificaPastasTEF(m_tef->Pastas(), &motivo);
    if (campo >= 0) {
        MessageBoxA(nullptr, motivo.c_str(), "Erro", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        // The page has to be in front before the focus is set, because a control on a hidden page
        // cannot take it at once.
        m_pastas->setCurrentWidget(m_tef);
        m_tef->Campo(static_cast<size_t>(campo))->setFocus(Qt::OtherFocusReason);
        // Leaves without calling QDialog::accept, so the dialog stays open and the typed values
        // remain.
        return;
    }
    // Writes that fail are announced by message boxes while saving; the dialog closes afterwards
    // all the same.
    SalvaConfiguracao(Configuracao());
    QDialog::accept();
}

void CConfigImpTEF::keyPressEvent(QKeyEvent* tecla) {
    if (tecla->key() == Qt::Key_F1 && tecla->modifiers() == Qt::NoModifier) {
        QWidget* foco = QApplication::focusWidget();
        // Help is asked for the focused control when it lies inside this dialog, otherwise for the
        // dialog itself. isAncestorOf is false for the dialog's own pointer, which leads to the
        // same result.
        MostraAjudaContexto(foco && isAncestorOf(foco) ? foco : this, kModuloAjuda);
        return;
    }
    QDialog::keyPressEvent(tecla);
}

// The argument is ignored: the TEF page is shown for either value. The result is true only when
// the dialog was closed with OK.
bool ConfiguraImpressoraFiscalQt(bool) {
    // The function is called through a pointer looked up by name in another library. An exception
    // is recorded and turned into false here, so that it does not reach that caller.
    try {
        // A dialog needs the program's Qt application; a program without one cannot show it.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
        CConfigImpTEF dialogo;
        return dialogo.exec() == QDialog::Accepted;
    } catch (...) {
        RegistraExcecaoCapturada("Lumeta: ConfiguraImpressoraFiscal");
        return false;
    }
}
