#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <utility>

#include <soci/soci.h>

#include "devices/scale/testing/BalancaTeste.h"
#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "platform/win/IniFile.h"
#include "platform/win/Registry.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/AmbienteApp.h"
#include "pos/app/testing/InstalacaoModelo.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/front/Instalador.h"
#include "pos/front/qt/MainFrame.h"
#include "pos/front/VendaroBalanca.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/qt/VendaroFormView.h"
#include "pos/payment/FinalizaResumido.h"
#include "pos/payment/PainelControle.h"
#include "pos/payment/TabCancelamentos.h"
#include "pos/payment/TabCheques.h"
#include "pos/payment/TabParcelas.h"
#include "pos/payment/TEFAdministrativo.h"
#include "pos/payment/tef/Aguarda.h"
#include "pos/store/ArquivoLocal.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/PreVendaCentral.h"
#include "suite/centraldb/PreVendaDemo.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/rostal/RostalLogin.h"
#include "foundation/errors/PontosMorteCaixa.h"

pid_t IniciaPrograma(const std::string& caminho, const std::vector<std::string>& argumentos,
                     const std::map<std::string, std::string>& ambiente, const std::string& saida) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(caminho.c_str()));
    for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t filho = ::fork();
    if (filho != 0) return filho;
    for (const auto& [nome, valor] : ambiente) ::setenv(nome.c_str(), valor.c_str(), 1);
    if (!saida.empty()) {
        const int fd = ::open(saida.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
        }
    }
    ::execv(caminho.c_str(), argv.data());
    ::_exit(127);
}

int EsperaPrograma(pid_t pid) {
    int estado = 0;
    if (pid <= 0 || ::waitpid(pid, &estado, 0) != pid) return -1000;
    if (WIFSIGNALED(estado)) return -WTERMSIG(estado);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1000;
}

namespace {

constexpr const char* kChaveImpressora = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Impressora Fiscal\\";
constexpr const char* kChaveTEFDia = "Software\\ZT Rezoruvi\\Tovra ECF\\TEF";
// The day's pinned moment: the computer's clock and the printer's.
// Mid-year, so the instalments' due dates stay inside the system's dates.
constexpr WORD kDia = 15, kMes = 6, kAno = 2026, kHora = 10, kMinuto = 20, kSegundo = 30;
constexpr const char* kRelogioImpressora = "clock 2026-06-15 10:20:30\n";
// A central database that does not answer (nothing listens on port 1).
constexpr const char* kBaseFechada = "host=127.0.0.1 port=1 dbname=nada connect_timeout=2";

using dia_roteiro::kSenhaSupervisor;

std::string Le(const std::string& caminho) {
    std::ifstream e(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
}

// Written under a temporary name, synced and renamed: a kill leaves the old
// text or the new one.
bool GravaAtomico(const std::string& caminho, const std::string& texto) {
    const std::string tmp = caminho + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size()) && ::fsync(fd) == 0;
    ::close(fd);
    return ok && ::rename(tmp.c_str(), caminho.c_str()) == 0;
}

using dia_roteiro::CAmbienteDia;
using dia_roteiro::U;


// The login of the bridge, as the manager types it.
class CLoginDia : public IRostalPedeLogin {
public:
    bool Pede(RostalDadosLogin* dados, const std::string& aviso) override {
        if (!aviso.empty() || ++m_vezes > 1) return false;
        // The company the launcher named stays as the window shows it.
        if (dados->empresa.empty()) dados->empresa = kEmpresaDemo;
        dados->usuario = dia_roteiro::kGerente;
        dados->senha = dia_roteiro::kSenhaGerente;
        return true;
    }

private:
    int m_vezes = 0;
};


}  // namespace

// ---------------------------------------------------------------- brands

const std::vector<SMarcaDia>& MarcasDia() {
    static const std::vector<SMarcaDia> marcas = {
        {"Bematech", "Bematech MP-4000 TH FI", "bematech-COM1", "BESIM000001",
         "fail Bematech_FI_AbreComprovanteNaoFiscalVinculado -2 always"},
        {"Daruma", "Daruma FS 700", "daruma-COM1", "DRSIM000001"},
        {"Elgin", "Elgin IF MFD FIT 1E", "elgin-COM1", "ELSIM000001"},
        {"Epson", "Epson TM-T81 FBII", "epson-COM1", "EPSIM000001"},
        {"Sweda", "Sweda IF ST200", "sweda-COM1", "SWSIM000001"},
    };
    return marcas;
}

const SMarcaDia* MarcaDia(const std::string& nome) {
    for (const SMarcaDia& m : MarcasDia())
        if (nome == m.nome) return &m;
    return nullptr;
}


// ---------------------------------------------------------------- the day

namespace {

using Passo = std::function<bool(CDiaRoteiro::Estado&)>;

bool PassoAberturaEmpresa(CDiaRoteiro::Estado& e);
bool PassoAberturaDia(CDiaRoteiro::Estado& e);
bool PassoTrocaCaixa(CDiaRoteiro::Estado& e);
bool PassoTrocaGerente(CDiaRoteiro::Estado& e);
bool PassoCupom1(CDiaRoteiro::Estado& e);
bool PassoCupom2(CDiaRoteiro::Estado& e);
bool PassoCupom3(CDiaRoteiro::Estado& e);
bool PassoCupom4(CDiaRoteiro::Estado& e);
bool PassoCancelaUltimo(CDiaRoteiro::Estado& e);
bool PassoCartaoRecusado(CDiaRoteiro::Estado& e);
bool PassoGravacaoRecusada(CDiaRoteiro::Estado& e);
bool PassoSuprimento(CDiaRoteiro::Estado& e);
bool PassoSangria(CDiaRoteiro::Estado& e);
bool PassoLeituraX(CDiaRoteiro::Estado& e);
bool PassoSincronizacao(CDiaRoteiro::Estado& e);
bool PassoParcelasTroco(CDiaRoteiro::Estado& e);
bool PassoChequeResumido(CDiaRoteiro::Estado& e);
bool PassoMeiaNoite(CDiaRoteiro::Estado& e);
bool PassoContasTEF(CDiaRoteiro::Estado& e);
bool PassoFechamentoDia(CDiaRoteiro::Estado& e);

const std::vector<std::pair<std::string, Passo>>& TabelaPassos() {
    static const std::vector<std::pair<std::string, Passo>> passos = {
        {"abertura-empresa", PassoAberturaEmpresa}, {"abertura-dia", PassoAberturaDia},
        {"troca-caixa", PassoTrocaCaixa},           {"cupom-1", PassoCupom1},
        {"cupom-2", PassoCupom2},                   {"cupom-3", PassoCupom3},
        {"cancela-ultimo", PassoCancelaUltimo},     {"cartao-recusado", PassoCartaoRecusado},
        {"gravacao-recusada", PassoGravacaoRecusada},
        {"cupom-4", PassoCupom4},                   {"troca-gerente", PassoTrocaGerente},
        {"suprimento", PassoSuprimento},            {"sangria", PassoSangria},
        {"leitura-x", PassoLeituraX},               {"sincronizacao", PassoSincronizacao},
        {"parcelas-troco", PassoParcelasTroco},     {"cheque-resumido", PassoChequeResumido},
        {"meia-noite", PassoMeiaNoite},
        {"contas-tef", PassoContasTEF},
        {"fechamento-dia", PassoFechamentoDia},
    };
    return passos;
}

}  // namespace

CDiaRoteiro::CDiaRoteiro(SOpcoesDia opcoes) : m(std::make_unique<Estado>()) {
    m->opcoes = std::move(opcoes);
    m->marca = MarcaDia(m->opcoes.marca);
    if (!m->marca) {
        m->marca = &MarcasDia().front();
        m->falhas.push_back("marca desconhecida: " + m->opcoes.marca);
    }
}

CDiaRoteiro::~CDiaRoteiro() = default;

const std::vector<std::string>& CDiaRoteiro::Passos() {
    static const std::vector<std::string> nomes = [] {
        std::vector<std::string> n;
        for (const auto& p : TabelaPassos()) n.push_back(p.first);
        return n;
    }();
    return nomes;
}

size_t CDiaRoteiro::IndicePasso(const std::string& nome) {
    const auto& passos = Passos();
    return static_cast<size_t>(std::find(passos.begin(), passos.end(), nome) - passos.begin());
}

size_t CDiaRoteiro::PassosFeitos() {
    const std::string texto = Le(ZtPath("dia/progresso"));
    return texto.empty() ? 0 : static_cast<size_t>(std::strtoul(texto.c_str(), nullptr, 10));
}

const std::vector<std::string>& CDiaRoteiro::Falhas() const { return m->falhas; }

std::vector<std::string> CDiaRoteiro::CaixasMostradas() const { return m->caixasMostradas; }

// ---------------------------------------------------------------- scale and pre-sale

namespace {

// The simulated scale for the program's run, set up as scripts/balanca-demo
// leaves it: "Porta" its COM name, "Modelo" a "BP" model, 1,250 kg while no
// weight was set. The program opens it when its sales screen starts.
void IniciaBalancaDia(CDiaRoteiro::Estado& e, CBalancaTeste& balanca) {
    const std::string erro = balanca.IniciaTeste();
    if (!erro.empty()) {
        e.Falha("balança simulada: " + Cp1252ToUtf8(erro));
        return;
    }
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Porta", balanca.Porta());
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Modelo", "Filizola BP");
    if (::access(CBalancaSimulada::CaminhoControle().c_str(), F_OK) != 0) CBalancaSimulada::Controle("weight 01250");
}

}  // namespace

void dia_roteiro::EscolheTabela(CDiaRoteiro::Estado& e, const std::string& tabela) {
    e.Ativa();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == e.Tela()->Controle(ctl::TabPrecoProduto); });
    if (QApplication::focusWidget() != e.Tela()->Controle(ctl::TabPrecoProduto)) {
        e.Falha("Alt+T não levou ao campo da tabela");
        return;
    }
    auto* campo = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    campo->end(false);
    for (int n = campo->text().size(); n > 0; --n) e.Tecla(campo, Qt::Key_Backspace);
    e.DigitaNoFoco(tabela);
    e.Tecla(campo, Qt::Key_Tab);
    QApplication::processEvents();
}

void dia_roteiro::AbreBalanca(CDiaRoteiro::Estado& e) {
    CVendaroFormView* tela = e.Tela();
    e.Ativa();
    if (auto* radio = e.Controle<QRadioButton>(tela, ctl::RadioProduto)) e.Clica(radio);
    QWidget* foco = QApplication::focusWidget();
    e.Tecla(foco && tela->isAncestorOf(foco) ? foco : tela->Controle(ctl::Produto), Qt::Key_F12);
    QApplication::processEvents();
}

void dia_roteiro::VendeItemPesado(CDiaRoteiro::Estado& e, const std::string& codigo, const std::string& peso,
                                  const std::function<void(QDialog*)>& antesDeVender, bool deveVender) {
    CVendaroFormView* tela = e.Tela();
    const size_t itensAntes = tela->Logica().Venda().itens.size();
    CBalancaSimulada::Controle("weight " + peso);
    e.Espera("163", [&e, codigo, antesDeVender, deveVender](QDialog* d) {
        auto* abas = e.Controle<QTabWidget>(d, ctlbal::Abas);
        if (!abas) return;
        // Its fields lose the focus (and so read the scale) only in the active window.
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d)) e.Falha("janela 163 inativa");
        if (abas->currentIndex() != 1) {
            QWidget* foco = QApplication::focusWidget();
            QTest::keyClick(foco && d->isAncestorOf(foco) ? foco : d, Qt::Key_F12);
        }
        if (abas->currentIndex() != 1) e.Falha("F12 não mostrou a página Frente de Caixa");
        QWidget* campo = e.Controle(d, ctlbal::FcxCodigo);
        e.Digita(campo, codigo);
        e.Tecla(campo, Qt::Key_Tab);
        QApplication::processEvents();
        if (auto* quantidade = e.Controle<QLineEdit>(d, ctlbal::FcxQuantidade);
            deveVender && quantidade && quantidade->text() == "0,000")
            e.Falha("a balança não deu o peso");
        e.Foto(d, "163-balanca");
        if (antesDeVender) antesDeVender(d);
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && d->isAncestorOf(foco) ? foco : d, Qt::Key_F9);
    });
    dia_roteiro::AbreBalanca(e);
    // A kit sold by weight adds its components.
    if (deveVender && tela->Logica().Venda().itens.size() <= itensAntes) e.Falha("o item pesado não foi vendido");
}

namespace {

// Coupon 3's pre-sale, the demo's (GravaPreVendaDia: seller 1, three of
// product 1009 and one of 1011 at their retail prices, condition 2 in two
// instalments, the first on the cheque, the second on the ticket), stored in
// the central database as the back office stores one at `posicao` of the
// day's month, for the ECF of the till's printer.
bool GravaPreVendaDia(CDiaRoteiro::Estado& e, CBaseCentral& base, uint32_t posicao) {
    long long ecf = 0;
    const std::string serie = e.marca->serie;
    base.Sessao() << "SELECT ponteiro FROM ecf WHERE empresa = 'DEMO' AND numero_serie = :s", soci::use(serie),
        soci::into(ecf);
    if (ecf <= 0) {
        e.Falha("pré-venda: ECF " + serie + " fora da empresa de demonstração");
        return false;
    }
    std::string erro;
    if (!GravaPreVendaDemo(base, MontaDMA(kDia, dia_roteiro::kMesPreVenda, dia_roteiro::kAnoPreVenda), posicao,
                           static_cast<uint16_t>(ecf), nullptr, &erro)) {
        e.Falha(erro);
        return false;
    }
    return true;
}

// Coupon 3's pre-sale.
bool PreparaPreVendaDia(CDiaRoteiro::Estado& e) {
    CBaseCentral base;
    std::string erro;
    if (!base.Abre(&erro)) {
        e.Falha("pré-venda: " + erro);
        return false;
    }
    return GravaPreVendaDia(e, base, dia_roteiro::kPosicaoPreVenda);
}

// The number of an open pre-sale for coupon 3: the prepared one or, when a
// run killed in the middle of the step issued it or gave it up, a new one
// stored after it. 0 with the failure recorded.
uint32_t PreVendaAbertaDia(CDiaRoteiro::Estado& e) {
    CBaseCentral base;
    std::string erro;
    if (!base.Abre(&erro)) {
        e.Falha("pré-venda: " + erro);
        return 0;
    }
    const MA ma = MontaMA(dia_roteiro::kMesPreVenda, dia_roteiro::kAnoPreVenda);
    for (uint32_t n = dia_roteiro::kPosicaoPreVenda;; ++n) {
        tagREG_JQ_APLPS p{};
        if (!LePreVendaCentral(base, kEmpresaDemo, n, ma, &p)) return GravaPreVendaDia(e, base, n) ? n : 0;
        if (p.cECFNF == 0 && p.cStatus == 0) return n;
    }
}

}  // namespace

// The installation as ./run.sh makes it, by the programs alone (each in a
// process of its own, on the ZT_ROOT `ambiente` names, or the test's): the
// installer (it copies the installed-files list's programs beside the
// data), the demo company (its users from the demo's file, an ECF for each
// simulated printer) and the back-office servers, registered so the till
// starts them on demand. Each failure recorded.
bool CDiaRoteiro::InstalaProgramas(const std::map<std::string, std::string>& ambiente) {
    Estado& e = *m;
    const std::string bin = ZtBinDir();
    const auto executa = [&](const std::string& programa, const std::vector<std::string>& argumentos) {
        return EsperaPrograma(IniciaPrograma(bin + programa, argumentos, ambiente)) == 0;
    };
    std::vector<std::string> instala = {ZtSourceDir() + "data", "--relogio-simulado"};
    // Installed already by the operator: run again as ./run.sh runs it (the
    // connection text and the printer chosen then are kept).
    if (!e.opcoes.baseCentral.empty() && !e.opcoes.instalado)
        instala.insert(instala.end(), {"--base-central", e.opcoes.baseCentral});
    if (!executa("zt-instala", instala)) {
        e.Falha("instalação");
        return false;
    }
    std::vector<std::string> demo = {ZtSourceDir() + "data/demo/usuarios.txt"};
    if (!e.opcoes.baseCentral.empty()) demo.insert(demo.begin(), "--se-vazia");
    if (!executa("zt-centraldb-demo", demo)) {
        e.Falha("empresa de demonstração");
        return false;
    }
    bool ok = true;
    for (const char* servidor : {"Tabrin", "Bolvar", "Gavrin", "Horlan"})
        if (::access((bin + servidor).c_str(), X_OK) == 0 && !executa(servidor, {"-RegServer"})) {
            e.Falha(std::string("registro de ") + servidor);
            ok = false;
        }
    if (::access((bin + "zt-tabrin-pasta-demo").c_str(), X_OK) == 0 && !executa("zt-tabrin-pasta-demo", {})) {
        e.Falha("pasta do Tabrin");
        ok = false;
    }
    return ok;
}

bool CDiaRoteiro::PreparaMaquina() {
    Estado& e = *m;
    e.passo = "preparacao";
    // Made by the programs once per build and copied (see InstalacaoModelo.h)
    // where nothing of the test's own goes into it: the embedded central
    // database, not installed already by the test.
    const bool copiada = e.opcoes.baseCentral.empty() && !e.opcoes.instalado &&
                         CopiaInstalacaoModelo([this](const std::string& raiz) {
                             return InstalaProgramas({{"ZT_ROOT", raiz}});
                         });
    if (!copiada && !InstalaProgramas({})) return false;
    ::mkdir(ZtPath("dia").c_str(), 0755);
    const std::string pasta = PegaDiretorioInstalacao(kModuloCaixa, "");
    // The printer as the configuration dialog leaves it: the model and the
    // port of the brand's page (the installation wrote the Bematech port and
    // the folder of every maker's files).
    if (!e.opcoes.instalado) {
        SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressora, "Modelo", e.marca->modelo);
        SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressora, "Porta", "COM1");
        const std::string nome = e.marca->nome;
        if (nome == "Elgin") {
            WritePrivateProfileStringA("Sistema", "Porta", "COM1", (pasta + "Elgin.ini").c_str());
        } else if (nome == "Daruma") {
            SetInfRegHKey(HKEY_LOCAL_MACHINE, "Software\\Daruma\\ECF", "PortaSerial", "COM1");
        }
    } else if (LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressora, "Modelo", "") != e.marca->modelo) {
        e.Falha(std::string("a impressora instalada não é a ") + e.marca->modelo);
        return false;
    }
    ::mkdir(ZtPath("ecfsim").c_str(), 0755);
    std::ofstream(ZtPath("ecfsim/control")) << kRelogioImpressora;
    if (!PreparaPreVendaDia(e)) return false;

    // The TEF manager's folders (as tefsim --demo writes them).
    const char* pastas[][3] = {{"DirReq_V_A_R", "c:\\tef_dial\\req", "c/tef_dial/req"},
                               {"DirRes_V_A_R", "c:\\tef_dial\\resp", "c/tef_dial/resp"},
                               {"DirReq_PAYGO", "c:\\paygo\\req", "c/paygo/req"},
                               {"DirRes_PAYGO", "c:\\paygo\\resp", "c/paygo/resp"},
                               {"DirReq_TECBAN", "c:\\tef_disc\\req", "c/tef_disc/req"},
                               {"DirRes_TECBAN", "c:\\tef_disc\\resp", "c/tef_disc/resp"},
                               {"DirReq_HIPERCARD", "c:\\hipertef\\req", "c/hipertef/req"},
                               {"DirRes_HIPERCARD", "c:\\hipertef\\resp", "c/hipertef/resp"}};
    for (const auto& p : pastas) {
        GravaStringRegistry(HKEY_LOCAL_MACHINE, std::string(kChaveTEFDia) + "\\DiretoriosTEF", p[0], p[1], "");
        const std::string local = ZtPath(p[2]);
        ::mkdir(local.substr(0, local.rfind('/')).c_str(), 0755);
        ::mkdir(local.c_str(), 0755);
    }
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveTEFDia, "Empresa", "ZT Rezoruvi", "");
    ::mkdir(ZtPath("tefsim").c_str(), 0755);
    ::mkdir(ZtPath("exporta").c_str(), 0755);
    GravaAtomico(ZtPath("dia/progresso"), "0\n");
    return e.falhas.empty();
}

namespace {
// The pinned day moved by that many days.
std::chrono::year_month_day DataDia(int diasDepois) {
    using namespace std::chrono;
    return year_month_day(sys_days(year_month_day(year(kAno), month(kMes), day(kDia))) + days(diasDepois));
}
}  // namespace

std::string RelogioImpressoraDia(int diasDepois) {
    const std::chrono::year_month_day data = DataDia(diasDepois);
    char linha[64];
    std::snprintf(linha, sizeof linha, "clock %04d-%02u-%02u %02u:%02u:%02u\n", static_cast<int>(data.year()),
                  static_cast<unsigned>(data.month()), static_cast<unsigned>(data.day()), unsigned{kHora},
                  unsigned{kMinuto}, unsigned{kSegundo});
    return linha;
}

long ReducoesZImpressora(const std::string& pasta) {
    std::ifstream estado(ZtPath("ecfsim/" + pasta + "/state"), std::ios::binary);
    for (std::string linha; std::getline(estado, linha);) {
        if (linha.rfind("counters\t", 0) != 0) continue;
        std::istringstream campos(linha.substr(linha.find('\t') + 1));
        std::string campo;
        for (int i = 0; i <= 5 && std::getline(campos, campo, '\x1f'); ++i)
            if (i == 5) return std::atol(campo.c_str());
    }
    return 0;
}

namespace {
std::string g_passoEmCurso = "inicio";
}  // namespace

std::string CDiaRoteiro::PassoEmCurso() { return g_passoEmCurso; }

bool CDiaRoteiro::AlteraBaseCentral(const std::vector<std::string>& comandos) {
    CBaseCentral base;
    std::string erro;
    if (!base.Abre(&erro)) {
        m->Falha("base central: " + erro);
        return false;
    }
    try {
        for (const std::string& c : comandos) base.Sessao() << c;
    } catch (const std::exception& ex) {
        m->Falha(std::string("base central: ") + ex.what());
        return false;
    }
    return true;
}

bool CDiaRoteiro::Executa(size_t de, size_t ate) { return Roda(de, ate, {}); }

bool CDiaRoteiro::ExecutaCom(size_t ate, const std::function<bool(Estado&)>& passo) { return Roda(0, ate, passo); }

bool CDiaRoteiro::Roda(size_t de, size_t ate, const std::function<bool(Estado&)>& extra) {
    Estado& e = *m;
    e.passo = "inicio";
    g_passoEmCurso = e.passo;
    ::mkdir(ZtPath("dia").c_str(), 0755);
    const std::chrono::year_month_day data = DataDia(e.opcoes.diasDepois);
    ZTClockOverrideRegistro relogio(static_cast<WORD>(static_cast<unsigned>(data.day())),
                                    static_cast<WORD>(static_cast<unsigned>(data.month())),
                                    static_cast<WORD>(static_cast<int>(data.year())), kHora, kMinuto, kSegundo);
    CGerenciadorTEFSimulado gerenciador;
    CEsperaSubstituta esperaLumeta([&](DWORD) { gerenciador.Varre(); });
    CAguardaSubstituta aguardaTEF([&](WORD) { gerenciador.Varre(); });
    auto janelasLumeta = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas usoJanelas(janelasLumeta);
    ScopedMessageBoxBackend usoCaixas(e.caixas);
    qApp->installEventFilter(&e);

    CBalancaTeste balanca;
    IniciaBalancaDia(e, balanca);
    auto ambiente = std::make_shared<CAmbienteDia>(gerenciador);
    e.ambiente = ambiente.get();
    CLoginDia loginGerente;
    IRostalPedeLogin* loginAnterior = e.opcoes.loginGerente ? RostalDefinePedeLogin(&loginGerente) : nullptr;
    bool ok = true;
    {
        CVendaroApp app(ambiente);
        e.app = &app;
        // The per-sale export files go to exporta/ (switch T).
        const std::string exporta = "/T" + ZtPath("exporta/");
        std::vector<const char*> args = {"Vendaro", exporta.c_str()};
        for (const std::string& a : e.opcoes.linhaComando) args.push_back(a.c_str());
        if (!app.InitInstance(static_cast<int>(args.size()), args.data()) || ambiente->encerrado != -1 || !ambiente->Frame() || !ambiente->Tela()) {
            e.Falha("o programa não iniciou");
            ok = false;
        } else {
            CMainFrame* frame = ambiente->Frame();
            frame->resize(1024, 700);
            frame->show();
            frame->activateWindow();
            if (!QTest::qWaitForWindowActive(frame)) e.Falha("janela principal inativa");
            QApplication::processEvents();
            if (e.opcoes.depoisDoInicio) e.opcoes.depoisDoInicio();
            // One step: its windows and box rules of its own, the main window
            // active first, every expected window seen after.
            const auto roda = [&](const std::function<bool(Estado&)>& corpo) {
                e.janelas.clear();
                e.caixas->ClearRows();
                const size_t falhasAntes = e.falhas.size();
                e.Ativa();
                const bool passou = corpo(e);
                QApplication::processEvents();
                for (const auto& j : e.janelas) e.Falha("janela esperada não apareceu: " + j.chave);
                e.janelas.clear();
                if (!passou || e.falhas.size() != falhasAntes) {
                    if (e.falhas.size() == falhasAntes) e.Falha("falhou");
                    return false;
                }
                if (ambiente->Frame() && ambiente->Frame()->isVisible()) e.Foto(ambiente->Frame(), "tela");
                return true;
            };
            for (size_t n = de; n < ate && n < TabelaPassos().size() && ok; ++n) {
                e.passo = TabelaPassos()[n].first;
                g_passoEmCurso = e.passo;
                if (e.opcoes.passoFeito && e.opcoes.passoFeito(e.passo)) {
                    GravaAtomico(ZtPath("dia/progresso"), std::to_string(n + 1) + "\n");
                    continue;
                }
                if (e.opcoes.aoComecarPasso) e.opcoes.aoComecarPasso(e.passo);
                bool passou = roda(TabelaPassos()[n].second);
                // The step's own check runs even when a figure of the step
                // failed first: it says what the step left, by itself.
                if (e.opcoes.depoisDoPasso) {
                    const std::string falha = e.opcoes.depoisDoPasso(e.passo);
                    if (!falha.empty()) {
                        e.Falha(falha);
                        passou = false;
                    }
                }
                if (!passou) {
                    ok = false;
                    break;
                }
                GravaAtomico(ZtPath("dia/progresso"), std::to_string(n + 1) + "\n");
            }
            if (ok && extra) {
                e.passo = "roteiro";
                g_passoEmCurso = e.passo;
                ok = roda(extra);
            }
        }
        e.passo = "fim";
        g_passoEmCurso = e.passo;
        app.ExitInstance();
        e.app = nullptr;
    }
    qApp->removeEventFilter(&e);
    if (e.opcoes.loginGerente) RostalDefinePedeLogin(loginAnterior);
    e.ambiente = nullptr;
    return ok;
}

// ---------------------------------------------------------------- steps

void FechaResumido(CDiaRoteiro::Estado& e, const std::vector<std::pair<std::string, char>>& pagamentos) {
    e.Espera("125", [&e, pagamentos](QDialog* d) {
        QWidget* valor = e.Controle(d, kResValor);
        for (const auto& [quanto, tipo] : pagamentos) {
            const std::string total = U(e.Controle<QLineEdit>(d, kResFalta)->text().isEmpty()
                                            ? e.Controle<QLineEdit>(d, kResTotalPagar)->text()
                                            : e.Controle<QLineEdit>(d, kResFalta)->text());
            e.Digita(valor, (quanto.empty() ? CDiaRoteiro::Estado::Digitos(total) : quanto) + tipo);
        }
        e.Foto(d, "125-preenchido");
        // F9 reaches the window's shortcut once it is active again (a card's
        // list may have just closed over it).
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d)) e.Falha("janela 125 inativa");
        QTest::keyClick(d, Qt::Key_F9);
    });
}

// The summary closing (F6): the amount typed with its kind's letter, one
// pair per payment ("1000d"); the card's list answered with its first row.
void EsperaCartao(CDiaRoteiro::Estado& e) {
    e.Espera("171", [&e](QDialog* d) {
        if (auto* lista = e.Controle<QListWidget>(d, kCarListaCartoes)) lista->setCurrentRow(0);
        QTest::keyClick(d, Qt::Key_F8);
    });
}

// The card's administrator, asked before the TEF payment (dialog 130): its
// customer code typed, credit kept, OK.
void EsperaAdministradora(CDiaRoteiro::Estado& e) {
    e.Espera("130", [&e](QDialog* d) {
        e.Digita(e.Controle(d, 1294), dia_roteiro::kAdministradoraCartao);
        e.Clica(e.Controle(d, 1));
    });
}

// The supervisor's name and password in the authorisation dialog (124), for
// what the cashier may not do alone.
void AutorizaSupervisor(CDiaRoteiro::Estado& e) {
    e.Espera("124", [&e](QDialog* d) {
        e.Digita(e.Controle(d, 1264), dia_roteiro::kSupervisor);
        e.Digita(e.Controle(d, 1265), kSenhaSupervisor);
        e.Clica(e.Controle(d, 1));
    });
}

void Pressiona(CDiaRoteiro::Estado& e, Qt::Key tecla) {
    QWidget* foco = QApplication::focusWidget();
    e.Tecla(foco && e.Tela()->isAncestorOf(foco) ? foco : e.Tela()->Controle(ctl::Produto), tecla);
    QApplication::processEvents();
}

namespace {

bool PassoAberturaEmpresa(CDiaRoteiro::Estado& e) {
    if (e.app->GetAppInfo()->EmpresaAberta()) return true;   // a restart: the control file reopened it
    CLoginDia login;
    IRostalPedeLogin* anterior = RostalDefinePedeLogin(&login);
    // The day's operator never releases the printer another till holds.
    e.caixas->AnswerPart("Liberar a impressora desse outro caixa", IDNO);
    e.caixas->AnswerPart("", IDYES);
    const bool ok = e.Menu(cmd::AbrirEmpresa);
    RostalDefinePedeLogin(anterior);
    if (!ok) return false;
    if (!e.app->GetAppInfo()->EmpresaAberta()) {
        e.Falha("empresa não abriu");
        return false;
    }
    return true;
}

bool PassoAberturaDia(CDiaRoteiro::Estado& e) {
    e.Espera("Abertura do Dia", [&](QDialog* d) {
        e.Digita(e.Controle(d, ctlDia::Valor), "100,00");
        e.Clica(e.Controle(d, 1));
    });
    return e.Menu(cmd::AberturaDia);
}

// The till handed to another user as the README says: "Movimentos > Troca
// de Operador...", the incoming user's name and password in the
// authorisation dialog (124), the intermediate X reading printed. A run
// killed after the change was stored finds that user in place.
bool TrocaOperadorDia(CDiaRoteiro::Estado& e, const char* usuario, const char* senha, uint16_t codigo) {
    if (e.app->GetAppInfo()->GetControle().iUsuario == codigo) return true;
    e.Espera("124", [&e, usuario, senha](QDialog* d) {
        e.Digita(e.Controle(d, 1264), usuario);
        e.Digita(e.Controle(d, 1265), senha);
        e.Clica(e.Controle(d, 1));
    });
    if (!e.Menu(cmd::TrocaOperador)) return false;
    if (e.app->GetAppInfo()->GetControle().iUsuario != codigo) {
        e.Falha(std::string("o caixa não passou a ") + usuario);
        return false;
    }
    return true;
}

bool PassoTrocaCaixa(CDiaRoteiro::Estado& e) {
    return TrocaOperadorDia(e, dia_roteiro::kCaixa, dia_roteiro::kSenhaCaixa, dia_roteiro::kCodigoCaixa);
}

bool PassoTrocaGerente(CDiaRoteiro::Estado& e) {
    return TrocaOperadorDia(e, dia_roteiro::kGerente, dia_roteiro::kSenhaGerente, dia_roteiro::kCodigoGerente);
}

// The sale ended: the screen back at "Caixa Livre" with no coupon open.
bool CaixaLivre(CDiaRoteiro::Estado& e) {
    QApplication::processEvents();
    if (e.Tela()->Logica().Venda().cupomAberto) {
        e.Falha("cupom ficou aberto");
        return false;
    }
    if (e.Tela()->GetTexto(ctl::Mensagem) != kTextoCaixaLivre) {
        e.Falha("tela não voltou a Caixa Livre: " + Cp1252ToUtf8(e.Tela()->GetTexto(ctl::Mensagem)));
        return false;
    }
    return true;
}

// The control panel (F8) on its cancellations page: an item (by its row) or
// the whole coupon.
void EsperaCancelamento(CDiaRoteiro::Estado& e, int linhaItem, bool supervisor = true) {
    e.Espera("102", [&e, linhaItem](QDialog* d) {
        auto* abas = e.Controle<QTabWidget>(d, kCtrlTabPainel);
        if (!abas) return;
        QTest::keyClick(d, Qt::Key_F8);
        QWidget* pagina = abas->widget(kPagCancelamentos);
        if (abas->currentIndex() != kPagCancelamentos) e.Falha("F8 não mostrou os cancelamentos");
        if (linhaItem >= 0) {
            e.Clica(e.Controle(pagina, kCanItem));
            e.Digita(e.Controle(pagina, kCanNumero), std::to_string(linhaItem + 1));
        } else {
            e.Clica(e.Controle(pagina, kCanCupom));
        }
        e.Foto(d, "102-cancelamento");
        e.Clica(e.Controle(pagina, kCanOK));
    });
    // A cancellation is the supervisor's (right 9).
    if (supervisor) AutorizaSupervisor(e);
}

// The control panel (window 102) on its instalments page (F9), for the
// step's `acao`; the boxes of the closing answered: the same payment for
// the next instalments (`mesmaForma`, IDYES or IDNO), the promissory notes
// printed.
struct SPaginaParcelas {
    QTabWidget* abas = nullptr;
    QWidget* pagina = nullptr;
    QLineEdit* condicao = nullptr;
    QTreeWidget* lista = nullptr;
};
void EsperaParcelas(CDiaRoteiro::Estado& e, int mesmaForma, std::function<void(QDialog*, const SPaginaParcelas&)> acao) {
    e.caixas->AnswerPart("mesma forma de pagamento para as próximas parcelas", mesmaForma);
    e.caixas->AnswerPart("Nota Promiss", IDYES);
    e.caixas->AnswerPart("promiss", IDYES);
    e.Espera("102", [&e, acao = std::move(acao)](QDialog* d) {
        SPaginaParcelas p;
        p.abas = e.Controle<QTabWidget>(d, kCtrlTabPainel);
        if (!p.abas) return;
        QTest::keyClick(d, Qt::Key_F9);
        p.pagina = p.abas->widget(kPagParcelas);
        if (p.abas->currentIndex() != kPagParcelas) e.Falha("F9 não mostrou as parcelas");
        p.condicao = e.Controle<QLineEdit>(p.pagina, kParCondicao);
        p.lista = e.Controle<QTreeWidget>(p.pagina, kParLista);
        acao(d, p);
    });
}

// Coupon 1: a product by its code (two units), one by its bar code, one
// with a unit discount (a percentage on the demo) a supervisor authorises;
// the first item cancelled;
// paid in cash with change.
bool PassoCupom1(CDiaRoteiro::Estado& e) {
    // The cashier sells: the discount and the cancellation ask for the supervisor.
    if (e.app->GetAppInfo()->GetControle().iUsuario != dia_roteiro::kCodigoCaixa) {
        e.Falha("o caixa não é do CAIXA");
        return false;
    }
    e.VendeItem("1004", "2", "");
    e.VendeItem("7891000000005", "", "");
    AutorizaSupervisor(e);
    e.VendeItem("1006", "", "0,30");
    if (e.Tela()->Logica().Venda().itens.size() != 3) {
        e.Falha("itens vendidos: " + std::to_string(e.Tela()->Logica().Venda().itens.size()));
        return false;
    }
    // The demo takes the unit discount as a percentage: 0,30 % of 3,72.
    const REG_DPL_CX_CI& comDesconto = e.Tela()->Logica().Venda().itens[2];
    if (comDesconto.cDescontoEmPercentual != 1 || comDesconto.vValorFinalVenda != 37100)
        e.Falha("desconto percentual: " + std::to_string(comDesconto.cDescontoEmPercentual) + " " +
                std::to_string(comDesconto.vValorFinalVenda));
    e.Foto(e.Frame(), "venda");
    e.caixas->AnswerPart("Confirma o cancelamento", IDYES);
    EsperaCancelamento(e, 0);
    Pressiona(e, Qt::Key_F8);
    FechaResumido(e, {{"5000", 'd'}});
    Pressiona(e, Qt::Key_F6);
    return CaixaLivre(e);
}

// The card payment went through the TEF manager: since the marks, one
// transaction approved and confirmed, none undone, and the manager's receipt
// printed on the tape.
bool ConfereCartaoTEF(CDiaRoteiro::Estado& e, size_t razaoAntes, size_t fitaAntes) {
    const auto razao = CGerenciadorTEFSimulado::LeRazao();
    std::vector<std::string> aprovadas, confirmadas;
    for (size_t i = razaoAntes; i < razao.size(); ++i) {
        const auto nsu = razao[i].campos.find("nsu");
        if (nsu == razao[i].campos.end()) continue;
        if (razao[i].tipo == "APROVADA") aprovadas.push_back(nsu->second);
        else if (razao[i].tipo == "CONFIRMADA") confirmadas.push_back(nsu->second);
        else e.Falha("TEF: " + razao[i].tipo + " nsu=" + nsu->second);
    }
    if (aprovadas.size() != 1 || confirmadas != aprovadas) {
        e.Falha("TEF: " + std::to_string(aprovadas.size()) + " aprovada(s), " + std::to_string(confirmadas.size()) +
                " confirmada(s)");
        return false;
    }
    std::ifstream f(ZtPath("ecfsim/" + std::string(e.marca->pastaEstado) + "/tape.txt"), std::ios::binary);
    const std::string fita((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (fita.size() < fitaAntes || fita.find("COMPROVANTE TEF SIMULADO", fitaAntes) == std::string::npos) {
        e.Falha("comprovante TEF fora da bobina");
        return false;
    }
    return true;
}

size_t TamanhoFita(CDiaRoteiro::Estado& e) {
    struct stat st {};
    return ::stat(ZtPath("ecfsim/" + std::string(e.marca->pastaEstado) + "/tape.txt").c_str(), &st) == 0
               ? static_cast<size_t>(st.st_size)
               : 0;
}

// Coupon 2: a service typed by its code and a product weighed on the
// simulated scale (0,750 kg); a product at the wholesale table (2 typed in
// the table field, then 1 again), one with 3 % off (the supervisor
// authorises it), two weighed products with their quantities typed (0,500
// kg each); the closing's discount of 0,45 typed in window 125 ("45s"), the
// rest paid by credit card through the TEF manager after the card's
// administrator is asked (dialog 130), its receipt printed in a linked
// receipt.
bool PassoCupom2(CDiaRoteiro::Estado& e) {
    e.VendeItem("S101", "", "", true);
    dia_roteiro::VendeItemPesado(e, "1001", "00750");
    if (e.Tela()->Logica().Venda().itens.size() != 2) {
        e.Falha("itens vendidos: " + std::to_string(e.Tela()->Logica().Venda().itens.size()));
        return false;
    }
    e.Ativa();
    e.Digita(e.Controle(e.Tela(), ctl::TabPrecoProduto), "2");
    e.VendeItem("1010", "", "");
    e.Digita(e.Controle(e.Tela(), ctl::TabPrecoProduto), "1");
    AutorizaSupervisor(e);
    e.VendeItem("1004", "", "3");
    e.VendeItem("1043", "0,500", "");
    e.VendeItem("1021", "0,500", "");
    if (e.Tela()->Logica().Venda().itens.size() != 6) {
        e.Falha("itens vendidos: " + std::to_string(e.Tela()->Logica().Venda().itens.size()));
        return false;
    }
    const size_t razaoAntes = CGerenciadorTEFSimulado::LeRazao().size(), fitaAntes = TamanhoFita(e);
    FechaResumido(e, {{"45", 's'}, {"", 'r'}});
    EsperaCartao(e);
    EsperaAdministradora(e);
    Pressiona(e, Qt::Key_F6);
    return CaixaLivre(e) && ConfereCartaoTEF(e, razaoAntes, fitaAntes);
}

// Coupon 3: a customer's pre-sale from the central database, typed by its
// number in the pre-sale field and sold whole; the control panel pays it
// from its payment condition in two instalments, the first by cheque (its
// cheque entered on the panel's cheques page, then the condition changed and
// changed back), the second on a form that prints a promissory note.
bool PassoCupom3(CDiaRoteiro::Estado& e) {
    CVendaroFormView* tela = e.Tela();
    e.caixas->AnswerPart("Deseja emitir o cupom fiscal referente", IDYES);
    e.caixas->AnswerPart("certifique-se que esses cheques", IDOK);
    EsperaParcelas(e, IDNO, [&e](QDialog* d, const SPaginaParcelas& p) {
        QTabWidget* abas = p.abas;
        QWidget* parcelas = p.pagina;
        QLineEdit* condicao = p.condicao;
        QTreeWidget* lista = p.lista;
        // The condition and the instalments (with their forms) are the pre-sale's.
        if (condicao && condicao->text() != "C2") e.Falha("condição da pré-venda: " + U(condicao->text()));
        if (!lista || lista->topLevelItemCount() != 2) {
            e.Falha("parcelas da pré-venda: " + std::to_string(lista ? lista->topLevelItemCount() : -1));
            return;
        }
        e.Foto(d, "103-parcelas");
        e.Clica(e.Controle(parcelas, kParOK));
        if (abas->currentIndex() != kPagCheques) {
            e.Falha("OK das parcelas não pediu o cheque");
            return;
        }
        QWidget* cheques = abas->widget(kPagCheques);
        auto* listaParcelas = e.Controle<QTreeWidget>(cheques, kChqParcelas);
        if (listaParcelas && listaParcelas->topLevelItem(0)) listaParcelas->setCurrentItem(listaParcelas->topLevelItem(0));
        // The cheque pays the first instalment whole.
        const std::string residual =
            listaParcelas && listaParcelas->topLevelItem(0) ? U(listaParcelas->topLevelItem(0)->text(2)) : "";
        namespace dr = dia_roteiro;
        if (auto* banco = e.Controle<QComboBox>(cheques, kChqBanco); banco && banco->lineEdit())
            e.Digita(banco->lineEdit(), dr::kChequeBanco);
        else
            e.Falha("banco do cheque sem campo");
        e.Digita(e.Controle(cheques, kChqAgencia), dr::kChequeAgencia);
        e.Digita(e.Controle(cheques, kChqConta), dr::kChequeConta);
        e.Digita(e.Controle(cheques, kChqSerie), dr::kChequeSerie);
        e.Digita(e.Controle(cheques, kChqNumero), dr::kChequeNumero);
        e.Digita(e.Controle(cheques, kChqValor), residual);
        e.Digita(e.Controle(cheques, kChqFone), dr::kChequeTelefone);
        e.Digita(e.Controle(cheques, kChqCidade), dr::kChequeCidade);
        e.Digita(e.Controle(cheques, kChqTitular), dr::kChequeTitular);
        e.Digita(e.Controle(cheques, kChqCPF), dr::kChequeCPF);
        e.Clica(e.Controle(cheques, kChqAdicionar));
        e.Foto(d, "104-cheques");
        // The condition changed after the cheque, and back: the instalments
        // are recomputed (their forms kept), OK hands over to the cheques
        // page again, where the cheque still pays the first one.
        QTest::keyClick(d, Qt::Key_F9);
        if (abas->currentIndex() != kPagParcelas) e.Falha("F9 não voltou às parcelas");
        for (const auto& [codigo, linhas] : {std::pair{"C3", 3}, std::pair{"C2", 2}}) {
            e.Digita(condicao, codigo);
            e.Tecla(condicao, Qt::Key_Tab);
            if (!condicao || lista->topLevelItemCount() != linhas)
                e.Falha(std::string("parcelas da condição ") + codigo + ": " +
                        std::to_string(lista->topLevelItemCount()));
        }
        e.Clica(e.Controle(parcelas, kParOK));
        if (abas->currentIndex() != kPagCheques) {
            e.Falha("OK das parcelas não voltou ao cheque");
            return;
        }
        if (e.opcoes.semBaseNoFechamentoCupom3)
            GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, kBaseFechada);
        e.Clica(e.Controle(cheques, kChqOK));
    });
    const std::string conexao = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, "");
    struct Restaura {
        bool ativo;
        std::string conexao;
        ~Restaura() {
            if (ativo) GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao);
        }
    } restaura{e.opcoes.semBaseNoFechamentoCupom3, conexao};
    const uint32_t numero = e.opcoes.preVendaDisputada ? dia_roteiro::kPosicaoPreVenda : PreVendaAbertaDia(e);
    if (numero == 0) return false;
    // The first read of the pre-sale meets the other tills' reads: every
    // till then takes a pre-sale it read open.
    CVendaroFormViewLogica& logica = tela->Logica();
    bool leu = false;
    if (e.opcoes.preVendaDisputada && !e.opcoes.barreiraPreVenda.empty()) {
        logica.VendaPreVenda().lePreVenda = [&e, &leu](ChaveMA chave, tagREG_JQ_APLPS& r) {
            MA ma = 0;
            uint32_t posicao = 0;
            DesmontaChaveMA(chave, ma, posicao);
            CBaseCentral base;
            if (!base.Abre() || !LePreVendaCentral(base, kEmpresaDemo, posicao, ma, &r)) return false;
            if (leu) return true;
            leu = true;
            const std::string pasta = e.opcoes.barreiraPreVenda + "/";
            std::ofstream(pasta + e.marca->nome) << "leu\n";
            for (int i = 0; i < 2000; ++i) {
                int n = 0;
                for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(pasta)) ++n;
                if (n >= e.opcoes.caixasBarreira) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return true;
        };
    }
    struct DesfazLeitura {
        CVendaroFormViewLogica& logica;
        ~DesfazLeitura() { logica.VendaPreVenda().lePreVenda = nullptr; }
    } desfazLeitura{logica};
    e.Ativa();
    // The customer first: typed in 1004 and left with Tab, which applies his
    // tables, payment form and condition to the sale.
    QWidget* cliente = e.Controle(tela, ctl::Cliente);
    e.Digita(cliente, dia_roteiro::kClientePreVenda);
    e.Tecla(cliente, Qt::Key_Tab);
    QApplication::processEvents();
    if (tela->Logica().Venda().clienteAceito != 1) e.Falha("cliente " + std::string(dia_roteiro::kClientePreVenda) + " não aceito");
    QWidget* preVenda = e.Controle(tela, ctl::PreVenda);
    const auto digita = [&](uint32_t n) {
        e.Digita(preVenda,
                 FormataChaveMA(MontaChaveMA(MontaMA(dia_roteiro::kMesPreVenda, dia_roteiro::kAnoPreVenda), n)));
        e.Tecla(preVenda, Qt::Key_Tab);
        QApplication::processEvents();
    };
    const size_t caixasAntes = e.caixasMostradas.size();
    digita(numero);
    // Sold by another till meanwhile: this one was told and printed nothing;
    // it sells the next open pre-sale.
    bool recusada = false;
    for (size_t i = caixasAntes; i < e.caixasMostradas.size(); ++i)
        recusada = recusada || e.caixasMostradas[i].find("foi emitida ou cancelada") != std::string::npos;
    if (recusada && e.opcoes.preVendaDisputada) {
        std::ofstream(ZtPath("dia/prevenda-recusada"), std::ios::app) << numero << "\n";
        const uint32_t outra = PreVendaAbertaDia(e);
        if (outra == 0) return false;
        // The refusal ended the sale, its customer with it: the cashier
        // types him again, then the other pre-sale.
        if (tela->Logica().Venda().clienteAceito != 0) e.Falha("a recusa da pré-venda deixou o cliente na venda");
        e.Ativa();
        e.Digita(cliente, dia_roteiro::kClientePreVenda);
        e.Tecla(cliente, Qt::Key_Tab);
        QApplication::processEvents();
        digita(outra);
    }
    if (tela->Logica().Venda().preVenda != 0) e.Falha("a venda da pré-venda não terminou");
    return CaixaLivre(e);
}

// One item sold and paid in cash (the total typed) by the summary closing.
void VendeEmDinheiro(CDiaRoteiro::Estado& e) {
    e.VendeItem("1008", "", "");
    FechaResumido(e, {{"", 'd'}});
    Pressiona(e, Qt::Key_F6);
}

// A coupon sold in cash, then, with no coupon open, cancelled from the
// control panel as the last coupon (the supervisor's): the printer prints
// its cancellation, the store, the central copy and the export follow.
bool PassoCancelaUltimo(CDiaRoteiro::Estado& e) {
    const bool cliente = e.opcoes.clienteCanceladoSemBase;
    if (cliente) {
        // The customer typed and left with Tab, one item paid by cheque.
        QWidget* campo = e.Controle(e.Tela(), ctl::Cliente);
        e.Ativa();
        e.Digita(campo, dia_roteiro::kClientePreVenda);
        e.Tecla(campo, Qt::Key_Tab);
        QApplication::processEvents();
        e.VendeItem("1008", "", "");
        FechaResumido(e, {{"", 'c'}});
        Pressiona(e, Qt::Key_F6);
    } else {
        VendeEmDinheiro(e);
    }
    if (!CaixaLivre(e)) return false;
    e.caixas->AnswerPart("Tem certeza que deseja cancelar o Cupom Fiscal?", IDYES);
    EsperaCancelamento(e, -1);
    const std::string conexao = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, "");
    if (cliente) GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, kBaseFechada);
    Pressiona(e, Qt::Key_F8);
    if (cliente) GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao);
    return CaixaLivre(e);
}

// The simulated printer's control file with a line added (or taken out).
void ControleImpressora(const std::string& linha, bool acrescenta) {
    const std::string caminho = ZtPath("ecfsim/control");
    std::ifstream entrada(caminho, std::ios::binary);
    std::string texto((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
    entrada.close();
    const std::string comFim = linha + "\n";
    for (size_t p = texto.find(comFim); p != std::string::npos; p = texto.find(comFim)) texto.erase(p, comFim.size());
    if (acrescenta) texto += comFim;
    GravaAtomico(caminho, texto);
}

// A card sale whose linked receipt the printer refuses: the operator gives
// up reprinting, the closing undoes the approval and cancels the stored
// coupon on the printer and locally. (A brand without the refusal: a card
// sale like coupon 2's.)
bool PassoCartaoRecusado(CDiaRoteiro::Estado& e) {
    const char* recusa = e.marca->recusaVinculado;
    e.VendeItem("1008", "", "");
    const size_t razaoAntes = CGerenciadorTEFSimulado::LeRazao().size(), fitaAntes = TamanhoFita(e);
    if (recusa) {
        ControleImpressora(recusa, true);
        e.caixas->AnswerPart("tentar imprimir novamente", IDNO);
    }
    FechaResumido(e, {{"", 'r'}});
    EsperaCartao(e);
    EsperaAdministradora(e);
    Pressiona(e, Qt::Key_F6);
    if (!recusa) return CaixaLivre(e) && ConfereCartaoTEF(e, razaoAntes, fitaAntes);
    ControleImpressora(recusa, false);
    QApplication::processEvents();
    if (e.Tela()->Logica().Venda().cupomAberto) {
        e.Falha("cupom ficou aberto");
        return false;
    }
    // One approval, undone.
    const auto razao = CGerenciadorTEFSimulado::LeRazao();
    std::vector<std::string> tipos;
    for (size_t i = razaoAntes; i < razao.size(); ++i)
        if (razao[i].campos.count("nsu")) tipos.push_back(razao[i].tipo);
    if (tipos != std::vector<std::string>{"APROVADA", "DESFEITA"}) {
        std::string t;
        for (const auto& x : tipos) t += x + " ";
        e.Falha("TEF do comprovante recusado: " + t);
        return false;
    }
    return true;
}

// A sale whose storing the local store refuses once after the printer ended
// the coupon: the operator answers Yes to the retry and the coupon is stored.
bool PassoGravacaoRecusada(CDiaRoteiro::Estado& e) {
    e.caixas->AnswerPart("Não foi possível gravar o Cupom Fiscal. Tentar novamente?", IDYES);
    auto recusas = std::make_shared<int>(0);
    auto anterior = std::make_shared<FuncaoPontoMorte>();
    *anterior = DefineObservadorPontoMorte([anterior, recusas](const char* nome) {
        if (*anterior) (*anterior)(nome);
        // The printer ended the coupon: the next local write is its storing.
        if (std::strcmp(nome, morte::FechamentoEncerrado) != 0 || *recusas != 0) return;
        *recusas = 1;
        ZtSetInjetorGravacaoLocal([recusas] {
            if (*recusas != 1) return ZtFalhaGravacaoLocal::nenhuma;
            *recusas = 2;
            return ZtFalhaGravacaoLocal::falha;
        });
    });
    VendeEmDinheiro(e);
    DefineObservadorPontoMorte(*anterior);
    ZtSetInjetorGravacaoLocal({});
    if (*recusas != 2) e.Falha("a loja não recusou o cupom");
    return CaixaLivre(e);
}

// Coupon 4: opened with one item and cancelled whole from the panel. The
// operator types 1007 and leaves the field, comes back with Shift+Tab, types
// 1008 over it and sells with F9 from the field: 1008 is sold.
bool PassoCupom4(CDiaRoteiro::Estado& e) {
    e.Ativa();
    e.Digita(e.Controle(e.Tela(), ctl::Produto), "1007");
    e.Tecla(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    e.DigitaNoFoco("1008");
    e.Tecla(QApplication::focusWidget(), Qt::Key_F9);
    QApplication::processEvents();
    e.caixas->AnswerPart("cancel", IDYES);
    EsperaCancelamento(e, -1);
    Pressiona(e, Qt::Key_F8);
    return CaixaLivre(e);
}

// True when the journal, past `antes` bytes, holds a line with `rotulo`
// (in capitals) and `valor`; else the step's failure, with the lines.
bool LinhaNaFita(CDiaRoteiro::Estado& e, size_t antes, const std::string& rotulo, const std::string& valor) {
    std::ifstream f(ZtPath("ecfsim/" + std::string(e.marca->pastaEstado) + "/tape.txt"), std::ios::binary);
    const std::string fita((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::istringstream linhas(fita.size() >= antes ? fita.substr(antes) : std::string());
    for (std::string l; std::getline(linhas, l);)
        if (l.find(rotulo) != std::string::npos && l.find(valor) != std::string::npos) return true;
    e.Falha("bobina sem " + rotulo + " " + valor + ":\n" + (fita.size() >= antes ? fita.substr(antes) : fita));
    return false;
}

// The supply and the withdrawal check the amount typed on the journal
// (the simulated printer writes money without thousands' points).
bool PassoSuprimento(CDiaRoteiro::Estado& e) {
    const size_t antes = TamanhoFita(e);
    e.Espera("Suprimento", [&](QDialog* d) {
        e.Digita(e.Controle(d, ctlDia::Valor), "1.000");   // one thousand, as written in Brazil
        e.Clica(e.Controle(d, 1));
    });
    return e.Menu(cmd::Suprimentos) && LinhaNaFita(e, antes, "SUPRIMENTO", "1000,00");
}

bool PassoSangria(CDiaRoteiro::Estado& e) {
    const size_t antes = TamanhoFita(e);
    e.Espera("Sangria", [&](QDialog* d) {
        e.Digita(e.Controle(d, ctlDia::Valor), "30,00");
        e.Clica(e.Controle(d, 1));
    });
    return e.Menu(cmd::Sangrias) && LinhaNaFita(e, antes, "SANGRIA", "30,00");
}

bool PassoLeituraX(CDiaRoteiro::Estado& e) {
    e.caixas->AnswerPart("Leitura X", IDYES);
    return e.Menu(cmd::LeituraX);
}

bool PassoSincronizacao(CDiaRoteiro::Estado& e) {
    e.Espera("109", [&](QDialog* d) {
        e.Clica(e.Controle(d, 1));
    });
    return e.Menu(cmd::Sincronizar);
}

// An instalment plan with cash change (the soak's): one item on condition
// C3 from the control panel's instalments page, the second instalment by
// ticket and, asked, the same form for the third; then the first in cash
// with 10,00 received (every instalment starts as cash, and only one may be
// cash); the page shows the change. The computer's clock is a day behind
// the printer's meanwhile. OK closes the sale (with no customer, no
// promissory note is offered). The step checks its own effect
// on the printer's journal: the two tickets, the cash received and the change.
bool PassoParcelasTroco(CDiaRoteiro::Estado& e) {
    if (!e.opcoes.vendasDoSoak) return true;
    // The computer's clock a day behind the printer's through the sale: the
    // instalments fall due from the coupon's day, not the computer's.
    const std::chrono::year_month_day ontem = DataDia(e.opcoes.diasDepois - 1);
    ZTClockOverrideRegistro atrasado(static_cast<WORD>(static_cast<unsigned>(ontem.day())),
                                     static_cast<WORD>(static_cast<unsigned>(ontem.month())),
                                     static_cast<WORD>(static_cast<int>(ontem.year())), kHora, kMinuto, kSegundo);
    e.VendeItem("1004", "", "");
    const size_t fitaAntes = TamanhoFita(e);
    std::string valores[3], troco;
    EsperaParcelas(e, IDYES, [&](QDialog* d, const SPaginaParcelas& p) {
        QWidget* parcelas = p.pagina;
        QLineEdit* condicao = p.condicao;
        QTreeWidget* lista = p.lista;
        if (!condicao || !lista) return;
        e.Digita(condicao, "C3");
        e.Tecla(condicao, Qt::Key_Tab);
        if (lista->topLevelItemCount() != 3) {
            e.Falha("parcelas da condição C3: " + std::to_string(lista->topLevelItemCount()));
            return;
        }
        // The second (and, asked, the third) by ticket.
        lista->setCurrentItem(lista->topLevelItem(1));
        e.Digita(e.Controle(parcelas, kParForma), "5");
        e.Tecla(e.Controle(parcelas, kParForma), Qt::Key_Tab);
        e.Clica(e.Controle(parcelas, kParAlterar));
        // The first in cash: 10,00 received.
        lista->setCurrentItem(lista->topLevelItem(0));
        e.Digita(e.Controle(parcelas, kParForma), "1");
        e.Tecla(e.Controle(parcelas, kParForma), Qt::Key_Tab);
        e.Digita(e.Controle(parcelas, kParRecebido), "10,00");
        e.Tecla(e.Controle(parcelas, kParRecebido), Qt::Key_Tab);
        e.Clica(e.Controle(parcelas, kParAlterar));
        std::string formas;
        for (int i = 0; i < lista->topLevelItemCount(); ++i) {
            formas += U(lista->topLevelItem(i)->text(3)) + ";";
            valores[i] = U(lista->topLevelItem(i)->text(2));
        }
        if (formas != "Dinheiro;Ticket;Ticket;") e.Falha("formas das parcelas: " + formas);
        // The change the page keeps for the cash instalment, once "Alterar" took it.
        lista->setCurrentItem(lista->topLevelItem(0));
        troco = U(e.Controle<QLineEdit>(parcelas, kParTroco)->text());
        e.Foto(d, "103-parcelas-troco");
        e.Clica(e.Controle(parcelas, kParOK));
    });
    Pressiona(e, Qt::Key_F8);
    if (!CaixaLivre(e)) return false;
    // 10,00 received for the first instalment's value.
    const long centavos = std::atol(CDiaRoteiro::Estado::Digitos(valores[0]).c_str());
    char esperado[32];
    std::snprintf(esperado, sizeof esperado, "%ld,%02ld", (1000 - centavos) / 100, (1000 - centavos) % 100);
    if (troco != esperado) {
        e.Falha("troco na página: " + troco + ", esperado " + esperado + " (10,00 - " + valores[0] + ")");
        return false;
    }
    // The coupon on the journal: both tickets with their values, then the
    // cash received and the change.
    std::ifstream f(ZtPath("ecfsim/" + std::string(e.marca->pastaEstado) + "/tape.txt"), std::ios::binary);
    std::string fita((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    fita = fita.size() >= fitaAntes ? fita.substr(fitaAntes) : std::string();
    for (char& c : fita) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size_t tickets = 0;
    for (size_t i = fita.find("TICKET"); i != std::string::npos; i = fita.find("TICKET", i + 1)) ++tickets;
    const size_t dinheiro = fita.find("DINHEIRO");
    const size_t recebido = dinheiro == std::string::npos ? dinheiro : fita.find("10,00", dinheiro);
    const size_t trocoNaFita = recebido == std::string::npos ? recebido : fita.find("TROCO", recebido);
    if (tickets < 2 || valores[1].empty() || fita.find(valores[1]) == std::string::npos ||
        fita.find(valores[2]) == std::string::npos || trocoNaFita == std::string::npos ||
        fita.find(esperado, trocoNaFita) == std::string::npos) {
        e.Falha(std::string("plano com troco na bobina: esperados Ticket ") + valores[1] + " e " + valores[2] +
                ", Dinheiro 10,00, TROCO " + esperado + "; bobina:\n" + fita);
        return false;
    }
    return true;
}

// A sale paid by cheque and cash in the summary window (the soak's): five of
// 1004, 10,00 typed by cheque ("1000c") and 5,00 in cash ("500d"), the
// change given from the cash.
bool PassoChequeResumido(CDiaRoteiro::Estado& e) {
    if (!e.opcoes.vendasDoSoak) return true;
    e.VendeItem("1004", "5", "");
    FechaResumido(e, {{"1000", 'c'}, {"500", 'd'}});
    Pressiona(e, Qt::Key_F6);
    return CaixaLivre(e);
}

// Both clocks at a moment of the day that many days after the pinned one
// while it lives: the computer's overridden, the printer's clock line of its
// control file replaced (its other lines kept); then both as they stood (the
// printer's clock line of the run's day, even after a moment of the next day).
class CRelogiosMomento {
public:
    CRelogiosMomento(int diasDepois, WORD hora, WORD minuto)
        : m_linhaAnterior(LinhaRelogio()), m_computador(Momento(diasDepois, hora, minuto)) {
        TrocaLinhaRelogio(Linha(diasDepois, hora, minuto));
    }
    ~CRelogiosMomento() { TrocaLinhaRelogio(m_linhaAnterior); }
    CRelogiosMomento(const CRelogiosMomento&) = delete;
    CRelogiosMomento& operator=(const CRelogiosMomento&) = delete;

private:
    static SYSTEMTIME Momento(int diasDepois, WORD hora, WORD minuto) {
        const std::chrono::year_month_day data = DataDia(diasDepois);
        SYSTEMTIME t{};
        t.wYear = static_cast<WORD>(static_cast<int>(data.year()));
        t.wMonth = static_cast<WORD>(static_cast<unsigned>(data.month()));
        t.wDay = static_cast<WORD>(static_cast<unsigned>(data.day()));
        t.wHour = hora;
        t.wMinute = minuto;
        return t;
    }
    static std::string Linha(int diasDepois, WORD hora, WORD minuto) {
        const SYSTEMTIME t = Momento(diasDepois, hora, minuto);
        char linha[64];
        std::snprintf(linha, sizeof linha, "clock %04u-%02u-%02u %02u:%02u:00\n", unsigned{t.wYear}, unsigned{t.wMonth},
                      unsigned{t.wDay}, unsigned{t.wHour}, unsigned{t.wMinute});
        return linha;
    }
    // The clock line of the printer's control file ("" when it has none).
    static std::string LinhaRelogio() {
        std::ifstream entrada(ZtPath("ecfsim/control"), std::ios::binary);
        for (std::string l; std::getline(entrada, l);)
            if (l.rfind("clock ", 0) == 0) return l + "\n";
        return "";
    }
    static void TrocaLinhaRelogio(const std::string& linha) {
        const std::string caminho = ZtPath("ecfsim/control");
        std::ifstream entrada(caminho, std::ios::binary);
        std::string texto((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
        entrada.close();
        std::string novo;
        std::istringstream linhas(texto);
        for (std::string l; std::getline(linhas, l);)
            if (l.rfind("clock ", 0) != 0) novo += l + "\n";
        GravaAtomico(caminho, linha + novo);
    }
    std::string m_linhaAnterior;
    ZTClockOverrideRegistro m_computador;
};

// Two coupons across midnight (the soak's): each opened with its item at
// 23:58 and paid at 00:01 the next day, the first by credit card through the
// TEF manager (a brand that refuses the linked receipt after its day is not
// asked to try it again), the second in cash. The card stays with its coupon:
// since the marks one approval, confirmed, none undone.
bool PassoMeiaNoite(CDiaRoteiro::Estado& e) {
    if (!e.opcoes.vendasDoSoak) return true;
    const int dia = e.opcoes.diasDepois;
    {
        CRelogiosMomento antes(dia, 23, 58);
        e.VendeItem("1004", "", "");
    }
    {
        CRelogiosMomento depois(dia + 1, 0, 1);
        const size_t razaoAntes = CGerenciadorTEFSimulado::LeRazao().size();
        e.caixas->AnswerPart("tentar imprimir novamente", IDNO);
        FechaResumido(e, {{"", 'r'}});
        EsperaCartao(e);
        EsperaAdministradora(e);
        Pressiona(e, Qt::Key_F6);
        if (!CaixaLivre(e)) return false;
        const auto razao = CGerenciadorTEFSimulado::LeRazao();
        std::vector<std::string> tipos;
        for (size_t i = razaoAntes; i < razao.size(); ++i)
            if (razao[i].campos.count("nsu")) tipos.push_back(razao[i].tipo);
        if (tipos != std::vector<std::string>{"APROVADA", "CONFIRMADA"}) {
            std::string t;
            for (const auto& x : tipos) t += x + " ";
            e.Falha("TEF do cartão depois da meia-noite: " + t);
            return false;
        }
    }
    {
        CRelogiosMomento antes(dia, 23, 58);
        e.VendeItem("1008", "", "");
    }
    CRelogiosMomento depois(dia + 1, 0, 1);
    FechaResumido(e, {{"", 'd'}});
    Pressiona(e, Qt::Key_F6);
    return CaixaLivre(e);
}

// A bill paid by TEF (the soak's), as the manager pays one: the payment
// through the menu (dia_roteiro::PagaContaTEF), the simulated manager
// approving it. The step checks its own effect outside the till: the
// manager's ledger and the printer's journal (dia_roteiro::ConfereContaTEF).
bool PassoContasTEF(CDiaRoteiro::Estado& e) {
    if (!e.opcoes.vendasDoSoak) return true;
    const size_t razaoAntes = CGerenciadorTEFSimulado::LeRazao().size();
    const size_t documentosAntes = JornalImpressora(e.marca->pastaEstado).size();
    if (!dia_roteiro::PagaContaTEF(e)) return false;
    const std::string falha = dia_roteiro::ConfereContaTEF(e.marca->pastaEstado, razaoAntes, documentosAntes, true);
    if (!falha.empty()) {
        e.Falha(falha);
        return false;
    }
    return CaixaLivre(e);
}

bool PassoFechamentoDia(CDiaRoteiro::Estado& e) {
    e.caixas->AnswerPart("Confirma fechamento do dia?", IDYES);
    // The Mapa Resumo the closing stored, shown for checking, then closed.
    e.Espera("Mapa Resumo", [&](QDialog* d) { e.Clica(e.Controle(d, 2)); });
    return e.Menu(cmd::FechamentoDia);
}

}  // namespace

namespace dia_roteiro {

bool PagaContaTEF(CDiaRoteiro::Estado& e) {
    e.caixas->AnswerPart("Deseja proceder com a chamada Administrativa TEF?", IDYES);
    e.caixas->AnswerPart("Pagamento de Contas pelo BanriCompras", IDYES);
    e.Espera("107", [&e](QDialog* d) {
        auto* tecban = e.Controle<QRadioButton>(d, kRadioTecban);
        if (!tecban || !tecban->isEnabled()) {
            e.Falha("a rede TECBAN não é oferecida");
            return;
        }
        e.Clica(tecban);
        e.Clica(e.Controle(d, 1));
    });
    return e.Menu(cmd::FuncoesAdministrativasTEF);
}

std::string ConfereContaTEF(const std::string& pastaImpressora, size_t razaoAntes, size_t documentosAntes,
                            bool aprovada) {
    // The manager's ledger: the bill approvals (op=CONTAS) since the mark
    // and how each ended; other transactions' ends (a card a killed run
    // left) are not this payment's.
    const auto razao = CGerenciadorTEFSimulado::LeRazao();
    std::vector<std::string> aprovadas;
    std::map<std::string, std::string> documentoPedido;   // by NSU: the identification sent (001-000)
    std::map<std::string, std::vector<std::string>> fins;
    for (size_t i = razaoAntes; i < razao.size(); ++i) {
        const auto& l = razao[i];
        const auto nsu = l.campos.find("nsu");
        if (nsu == l.campos.end()) continue;
        const auto op = l.campos.find("op");
        if (l.tipo == "APROVADA" && op != l.campos.end() && op->second == "CONTAS") {
            aprovadas.push_back(nsu->second);
            documentoPedido[nsu->second] = l.campos.count("id") ? l.campos.at("id") : "";
        } else if (l.tipo == "CONFIRMADA" || l.tipo == "DESFEITA") fins[nsu->second].push_back(l.tipo);
    }
    const auto documentos = JornalImpressora(pastaImpressora);
    std::string novos;
    for (size_t i = documentosAntes; i < documentos.size(); ++i) novos += " " + documentos[i].tipo;
    if (!aprovada) {
        if (!aprovadas.empty()) return "conta por TEF: recusada pelo gerenciador e aprovada no razão (NSU " + aprovadas[0] + ")";
        if (!novos.empty()) return "conta por TEF recusada com documentos na impressora:" + novos;
        return "";
    }
    if (aprovadas.size() != 1) return "conta por TEF: " + std::to_string(aprovadas.size()) + " aprovação(ões) no razão";
    const std::string nsu = aprovadas[0];
    if (fins[nsu] != std::vector<std::string>{"CONFIRMADA"}) {
        std::string t;
        for (const std::string& f : fins[nsu]) t += " " + f;
        return "conta por TEF NSU " + nsu + ": fim no razão" + (t.empty() ? std::string(" nenhum") : t) + ", esperado CONFIRMADA";
    }
    // The printer's journal: one managerial report and nothing else, holding
    // the receipt file the till wrote: the manager's receipt (its two copies,
    // each with the NSU's line) and then the same receipt again.
    if (novos != " RG") return "conta por TEF NSU " + nsu + ": documentos na impressora:" + novos + ", esperado RG";
    // The request named the document the receipt became: the printer's COO
    // then plus 1, which is the report's COO.
    char coo[16];
    std::snprintf(coo, sizeof coo, "%010d", documentos.back().coo);
    if (documentoPedido[nsu] != coo)
        return "conta por TEF NSU " + nsu + ": pedida como documento " + documentoPedido[nsu] + ", impressa no COO " + coo;
    const std::string& texto = documentos.back().texto;
    const auto conta = [&texto](const std::string& linha) {
        int n = 0;
        for (size_t p = texto.find(linha); p != std::string::npos; p = texto.find(linha, p + 1)) ++n;
        return n;
    };
    const int estabelecimento = conta("VIA DO ESTABELECIMENTO"), cliente = conta("VIA DO CLIENTE");
    if (conta("NSU: " + nsu) != 4 || estabelecimento != 2 || cliente != 2)
        return "conta por TEF NSU " + nsu + ": o relatório gerencial não traz o comprovante duas vezes (vias " +
               std::to_string(estabelecimento) + " e " + std::to_string(cliente) + "):\n" + texto;
    return "";
}


void FechaEmParcelas(CDiaRoteiro::Estado& e, const std::string& codigoCondicao) {
    EsperaFechaEmParcelas(e, codigoCondicao);
    Pressiona(e, Qt::Key_F8);
}

void EsperaFechaEmParcelas(CDiaRoteiro::Estado& e, const std::string& codigoCondicao) {
    EsperaParcelas(e, IDYES, [&e, codigoCondicao](QDialog*, const SPaginaParcelas& p) {
        if (!p.condicao || !p.lista) return;
        e.Digita(p.condicao, codigoCondicao);
        e.Tecla(p.condicao, Qt::Key_Tab);
        if (p.lista->topLevelItemCount() < 2) {
            e.Falha("parcelas da condição " + codigoCondicao + ": " + std::to_string(p.lista->topLevelItemCount()));
            return;
        }
        // The second (and, asked, the next) by ticket, the first in cash.
        p.lista->setCurrentItem(p.lista->topLevelItem(1));
        e.Digita(e.Controle(p.pagina, kParForma), "5");
        e.Tecla(e.Controle(p.pagina, kParForma), Qt::Key_Tab);
        e.Clica(e.Controle(p.pagina, kParAlterar));
        p.lista->setCurrentItem(p.lista->topLevelItem(0));
        e.Digita(e.Controle(p.pagina, kParForma), "1");
        e.Tecla(e.Controle(p.pagina, kParForma), Qt::Key_Tab);
        e.Clica(e.Controle(p.pagina, kParAlterar));
        e.Clica(e.Controle(p.pagina, kParOK));
    });
}

std::string Sincroniza(CDiaRoteiro::Estado& e, int grupo) {
    e.caixas->AnswerPart("Deseja prosseguir", IDYES);
    e.Espera("109", [&e, grupo](QDialog* d) {
        if (QWidget* caixa = grupo != 0 ? e.Controle(d, grupo) : nullptr) {
            caixa->setFocus(Qt::TabFocusReason);
            QTest::keyClick(caixa, Qt::Key_Space);
        }
        e.Clica(e.Controle(d, 1));
    });
    e.Menu(cmd::Sincronizar);
    auto* fita = e.Controle<QTreeWidget>(e.Tela(), 1032);
    std::string linhas;
    for (int i = 0; fita && i < fita->topLevelItemCount(); ++i)
        linhas += fita->topLevelItem(i)->text(0).toStdString() + "\n";
    return linhas;
}

void CancelaNoPainel(CDiaRoteiro::Estado& e, int linhaItem, bool supervisor) {
    EsperaCancelamento(e, linhaItem, supervisor);
    e.Ativa();
    Pressiona(e, Qt::Key_F8);
}

}  // namespace dia_roteiro
