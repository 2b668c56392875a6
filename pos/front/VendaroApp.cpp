#include "pos/front/VendaroApp.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "contracts/local/ArquivosDPL.h"
#include "foundation/errors/ZTException.h"
#include "foundation/files/GrupoArquivos.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/text/Modulos.h"
#include "platform/win/Brancos.h"
#include "platform/win/CodePage.h"
#include "platform/win/Diagnostico.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/SuiteFront.h"
#include "pos/front/VendaroIdentificacao.h"
#include "pos/store/IndiceProdutos.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfoEmpresa.h"
#include "pos/store/ZTParametros.h"
#include "printer/core/Lumeta.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"

namespace {

CVendaroApp*& Atual() {
    static CVendaroApp* atual = nullptr;
    return atual;
}


void CopiaCampo(char* campo, size_t largura, const std::string& texto) {
    std::memset(campo, 0, largura);
    std::memcpy(campo, texto.data(), std::min(texto.size(), largura - 1));
}


}  // namespace

// ---- the environment's defaults

bool CAmbienteVendaro::InicializaImpressora() { return InicializaImpressoraFiscal(); }
bool CAmbienteVendaro::FinalizaImpressora() { return FinalizaImpressoraFiscal(); }
bool CAmbienteVendaro::DataHoraImpressora(char* data, char* hora) { return ::DataHoraImpressora(data, hora); }
void CAmbienteVendaro::ExibeMensagem(const std::string& texto, WORD milissegundos) {
    ::ExibeMensagem(texto, milissegundos);
}
bool CAmbienteVendaro::PegaModeloPorta(std::string* modelo, std::string* porta, std::string* cheque) {
    return PegaModeloPortaRegistry(modelo, porta, cheque);
}
bool CAmbienteVendaro::ConfiguraImpressora(bool tef) { return ConfiguraImpressoraFiscal(tef); }
bool CAmbienteVendaro::GerenciadorTEFAtivo(char rede) { return OnVerificaGP_TEF_Ativo(rede); }
void CAmbienteVendaro::Encerra(int codigo) { std::exit(codigo); }

// ---- texts

std::string MontaTituloJanela(const REG_DPL_CONTROLE& controle) {
    return std::string(kTituloTovra) + " - " + kEdicaoDuplano + " - " +
           TextoDoCampo(controle.cRazaoSocial, sizeof controle.cRazaoSocial);
}

std::string MontaPainelUsuario(const REG_DPL_CONTROLE& controle) {
    return "Usuário: " + TextoDoCampo(controle.cNomeUsuario, sizeof controle.cNomeUsuario) +
           " Empresa: " + TextoDoCampo(controle.cCodigoEmpresa, sizeof controle.cCodigoEmpresa);
}

std::string MontaTextoDataHora(const char* data, const char* hora) {
    std::string texto = "Data e Hora da Impressora Fiscal: ";
    std::string d = data ? std::string(data, strnlen(data, 10)) : std::string();
    std::string h = hora ? std::string(hora, strnlen(hora, 10)) : std::string();
    if (!d.empty()) {
        if (d.size() > 2) d.insert(2, "/");
        if (d.size() > 5) d.insert(5, "/");
        texto += d + " ";
    }
    if (!h.empty()) {
        if (h.size() > 2) h.insert(2, ":");
        if (h.size() > 5) h.insert(5, ":");
        texto += h;
    }
    return texto;
}

std::string CaminhoLogotipo(const std::string& pastaBase, const std::string& empresa) {
    if (empresa.empty() || !ValidaCodigoEmpresa(empresa)) return {};
    return ConcatenaCaminho(pastaBase, "__ECFDPL-" + empresa + "-LOGOTIPO.BMP");
}

// ---- the application

CVendaroApp::CVendaroApp(std::shared_ptr<CAmbienteVendaro> ambiente)
    : m_ambiente(ambiente ? std::move(ambiente) : std::make_shared<CAmbienteVendaro>()) {
    m_anterior = Atual();
    Atual() = this;
}

CVendaroApp::~CVendaroApp() {
    if (m_travaInstalacao >= 0) ::close(m_travaInstalacao);
    if (m_travaPastaInstalacao >= 0) ::close(m_travaPastaInstalacao);
    ZtDefineEncerraPrograma(nullptr);
    ZtDefineAtualizaTitulo(nullptr);
    Atual() = m_anterior;
}

CVendaroApp* CVendaroApp::GetAtual() { return Atual(); }

void CVendaroApp::Encerra(int codigo) {
    m_ambiente->Encerra(codigo);
}

bool CVendaroApp::InitInstance(int argc, const char* const* argv) {
    // The company session ends the program and refreshes the title through us.
    ZtDefineEncerraPrograma([this](int codigo) { Encerra(codigo); });
    ZtDefineAtualizaTitulo([this] { m_ambiente->AtualizaTitulo(); });

    // COM of this port needs no per-thread start, process security or
    // message filter: a server's socket is owner-only and checks its peer.
    m_ambiente->IniciaJanelas();
    RegistraClasseDibWnd();
    RegistraClassesJanelaSuite();

    // The profile lies under HKCU Software\ZT Rezoruvi\Tovra ECF; it must be
    // set before the printer layer reads its values.
    AfxSetRegistryKey("ZT Rezoruvi");
    AfxSetProfileName(kTituloTovra);
    SetAfxAppTitle(kTituloTovra);

    // A second copy of this till is told by the installation's lock alone:
    // another account's program of that name, or another installation's
    // till, is no copy of this one.
    if (!TravaInstalacao()) {
        Encerra(1);
        return false;
    }

    LeControleNaPartida();
    REG_DPL_CONTROLE& controle = m_appInfo.GetControle();

    CZTParametros parametros;
    ParseCommandLine(argc, argv, parametros);
    // Before the main window: its sales screen's start may finish a closing
    // or a cancellation that a crash cut short, and that exports the sale.
    m_appInfo.SetEmulador(parametros.m_emulador);
    m_appInfo.SetPastaExportacao(parametros.m_textoT);

    m_ambiente->InicializaImpressora();

    if (!m_ambiente->CriaJanelaPrincipal()) return false;

    m_ambiente->MostraJanelaPrincipal();
    m_ambiente->AtualizaTitulo();

    if (m_appInfo.EmpresaAberta()) {
        AguardaImpressora();
        m_ambiente->RepeteReinicioCupom();
        m_ambiente->MaximizaJanelaPrincipal();
        if (!ConfereArquivosCadastro()) return false;
        AvisaArquivosCuponsDanificados();
        m_ambiente->HabilitaControles(true);
        if (m_ambiente->CupomAberto()) m_ambiente->CalculaTotalCupom();
        return true;
    }

    if (!AplicaLinhaDeComando(parametros)) return false;

    AguardaImpressora();
    // The command line's company is opened as "Abrir Empresa" opens one: the
    // bridge takes the launcher's session or asks for the login, then the
    // synchronisation, the ECF's data, the printer's identification and the
    // installed-files list. A company that stays closed was never written to
    // the control file: dropping it from memory closes it.
    if (m_appInfo.EmpresaAberta() && !m_ambiente->AbreEmpresaLinhaComando()) {
        std::memset(controle.cCodigoEmpresa, 0, sizeof controle.cCodigoEmpresa);
        controle.cEmpresaLinhaComando = 0;
        m_ambiente->HabilitaControles(false);
        m_ambiente->AtualizaTitulo();
    }
    // The command line's company is open now: the restart the printer's
    // silence put off at the screen's start runs with the printer answering.
    if (m_appInfo.EmpresaAberta()) {
        AvisaArquivosCuponsDanificados();
        m_ambiente->RepeteReinicioCupom();
    }
    if (!m_ambiente->GerenciadorTEFAtivo(static_cast<char>(controle.cModuloTEF)))
        MessageBoxA(nullptr, "O Gerenciador Padrão não está ativo!", kTituloTovra,
                    MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    m_ambiente->MaximizaJanelaPrincipal();
    return true;
}

// The control file read at the start into the application's record (a
// damaged one said so); interrupted refreshes and conversions finished; the
// company's system kinds when a company is open.
void CVendaroApp::LeControleNaPartida() {
    CVendaroDados dados;
    REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    {
        const std::string pastaBase = TextoDoCampo(controle.cDiretorioBase, sizeof controle.cDiretorioBase);
        REG_DPL_CONTROLE lido{};
        // A control file cut or zeroed opens no company, and says so: the
        // operator would otherwise meet a till with no company and no word.
        if (dados.ControleDanificado()) {
            const std::string texto = "O arquivo de controle " + m_appInfo.GetNomeArquivoControle() +
                                      " está danificado e nenhuma empresa foi aberta.\n\nAbra a empresa novamente em "
                                      "Arquivo > Abrir Empresa...; os movimentos ainda não enviados continuam "
                                      "guardados nos seus arquivos.";
            MessageBoxA(nullptr, texto.c_str(), kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        } else if (dados.LeControle(&lido)) {
            controle = lido;
            // The base folder is this computer's, whatever the file says.
            if (!pastaBase.empty()) CopiaCampo(controle.cDiretorioBase, sizeof controle.cDiretorioBase, pastaBase);
        }
    }
    // A master-data refresh killed between its renames is finished before
    // anything reads the replica; its forgotten temporaries go, and so do
    // those of a killed data-version conversion.
    if (!m_appInfo.GetDiretorioBase().empty()) {
        ZtConcluiGruposInterrompidos(PastaCadastrosLocal(m_appInfo.GetDiretorioBase()), kMarcadorTemporarioCadastro);
        ZtConcluiGruposInterrompidos(PastaMovimentosLocal(m_appInfo.GetDiretorioBase()), kMarcadorTemporarioConversao);
    }
    // A company code that could leave the company's folder opens no company.
    if (!ValidaCodigoEmpresa(TextoDoCampo(controle.cCodigoEmpresa, sizeof controle.cCodigoEmpresa)))
        std::memset(controle.cCodigoEmpresa, 0, sizeof controle.cCodigoEmpresa);
    if (controle.cCodigoEmpresa[0] != 0) {
        REG_DPL_TIPOS_SISTEMAS tipos{};
        dados.LeTiposSistemas(m_appInfo.GetCodigoEmpresa(), &tipos);
        m_appInfo.SetTiposSistemas(tipos);
    }
}

// No company open: the command line's company, user and session, and the
// printer's model and port (asked for when not yet configured); false ends
// the program.
bool CVendaroApp::AplicaLinhaDeComando(const CZTParametros& parametros) {
    REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string empresa(parametros.m_codigoEmpresa, strnlen(parametros.m_codigoEmpresa, 64));
    if (!empresa.empty() && ValidaCodigoEmpresa(empresa)) {
        CopiaCampo(controle.cCodigoEmpresa, sizeof controle.cCodigoEmpresa, empresa);
        controle.cEmpresaLinhaComando = 1;
    }
    if (parametros.m_numeroU > 0) controle.iUsuario = static_cast<uint16_t>(parametros.m_numeroU & 0xFFFF);
    if (parametros.m_numeroSessao != 0) controle.lSessao = parametros.m_numeroSessao;

    std::string modelo, porta, cheque;
    if (m_ambiente->PegaModeloPorta(&modelo, &porta, &cheque)) {
        CopiaCampo(controle.cModeloImpressora, sizeof controle.cModeloImpressora, modelo);
        CopiaCampo(controle.cPortaImpressora, sizeof controle.cPortaImpressora, porta);
        controle.cImprimeCheque = cheque == "1" ? 1 : 0;
    } else {
        const int resposta = MessageBoxA(
            nullptr,
            "Modelo e Porta de Comunicação com a Impressora Fiscal a \nser utiliizada nesse computador ainda não foi "
            "configurado! \n\nDeseja configurar agora?",
            kLegendaDuplano, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL);
        if (resposta != IDYES) {
            Encerra(0);
            return false;
        }
        if (m_ambiente->ConfiguraImpressora(controle.cModuloTEF > 0)) {
            MessageBoxA(nullptr, "Para validar as configurações, o Tovra ECF - Duplano será finalizado", kTituloTovra,
                        MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
            Encerra(0);
            return false;
        }
    }
    return true;
}

namespace {

// Opens and locks `pasta` for this process: its descriptor, or -1 after the
// box and the diagnostic line that say why. With `arquivo` the lock is on
// that file of the folder (made when missing), not on the folder itself:
// the settings files kept in a folder are written under a lock on the
// folder, which this process would otherwise wait for forever.
int TravaPasta(const std::string& pasta, const char* arquivo = nullptr) {
    const int fd = arquivo ? ::open((pasta + arquivo).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)
                           : ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    const int erro = errno;
    if (fd >= 0) ::close(fd);
    const std::string texto =
        erro == EWOULDBLOCK ? "O Tovra ECF Duplano já está sendo executado nesta instalação: " + pasta +
                                  "\n\nFeche-o antes de abrir outro."
                            : "Não foi possível travar a pasta da instalação " + pasta + ": " + std::strerror(erro);
    // Said where it was started (./run.sh's terminal) before the box waits.
    ZtDiagnostico("Vendaro", texto);
    AfxMessageBox(texto.c_str(), MB_OK | MB_ICONWARNING);
    return -1;
}

}  // namespace

bool CVendaroApp::TravaInstalacao() {
    // The lock is on the folder itself: however its path is written (a
    // trailing slash, a link to it), a second till of this installation
    // finds it held. It goes with the process, also when it is killed.
    if (m_travaInstalacao < 0) {
        m_travaInstalacao = TravaPasta(ZtPath(""));
        if (m_travaInstalacao < 0) return false;
    }
    // And on the installation folder the settings store names, where the
    // till writes its files: two tills whose stores name the same folder
    // never write it together.
    if (m_travaPastaInstalacao < 0) {
        std::string pasta = PegaDiretorioInstalacao(kModuloCaixa);
        if (pasta.empty() || pasta.front() != '/') return true;   // no folder of its own: the names are relative
        pasta.erase(pasta.rfind('/') + 1);
        m_travaPastaInstalacao = TravaPasta(pasta, "Tovra ECF Duplano.trava");
        if (m_travaPastaInstalacao < 0) return false;
    }
    return true;
}

void CVendaroApp::AguardaImpressora() {
    for (int contagem = 15; contagem >= 1; --contagem) {
        char data[11] = {};
        char hora[11] = {};
        if (m_ambiente->DataHoraImpressora(data, hora)) {
            m_ambiente->ExibeMensagem(MontaTextoDataHora(data, hora), 2000);
            AvisaDatasForaDaJanela(data);
            return;
        }
        char texto[96];
        std::snprintf(texto, sizeof texto, "Aguarde, estabelecendo comunicação com Impressora Fiscal. %d", contagem);
        m_ambiente->ExibeMensagem(texto, 1000);
    }
    AvisaDatasForaDaJanela("");
}

void CVendaroApp::AvisaDatasForaDaJanela(const char* dataImpressora) {
    const std::string texto = TextoDatasForaDaJanela(TextoAparado(std::string(dataImpressora).substr(0, 10)));
    if (!texto.empty())
        MessageBoxA(nullptr, texto.c_str(), kLegendaDatasForaDaJanela, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
}

bool CVendaroApp::ConfereArquivosCadastro() {
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    char inicio[256];
    std::snprintf(inicio, sizeof inicio,
                  "A Empresa (%s) já está aberta mas faltam os seguintes arquivos de cadastro: \n\n", empresa.c_str());
    std::string mensagem = inicio;
    bool falta = false;
    std::vector<std::string> caminhos;
    try {
        for (uint16_t n = kPrimeiroArquivoCadastro; n <= 41; ++n) {
            const std::string caminho = m_appInfo.GetNomeArquivo(n, empresa);
            caminhos.push_back(caminho);
            if (!ArquivoExiste(caminho) && caminho.find("-CADGRAP.DAT") == std::string::npos) {
                mensagem += caminho + "\n";
                falta = true;
            }
        }
    } catch (const CZTException&) {
        // The code was checked when read; a name that cannot be built is a
        // missing file all the same.
        falta = true;
    }
    if (!falta) return true;
    mensagem += "\nA empresa será fechada e, ao abrir o sistema, será realizada uma atualização completa dos "
                "cadastros!";
    MessageBoxA(nullptr, mensagem.c_str(), kLegendaDuplano, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    for (const auto& caminho : caminhos) {
        if (ArquivoExiste(caminho)) std::remove(caminho.c_str());
        // The product file's index would outlive the refresh that replaces it.
        const std::string indice = ZtCaminhoIndiceProdutos(caminho);
        if (ArquivoExiste(indice)) std::remove(indice.c_str());
    }
    const std::string controle = m_appInfo.GetNomeArquivoControle();
    if (ArquivoExiste(controle)) CVendaroDados().ApagaControle();
    Encerra(0);
    return false;
}

bool CAmbienteVendaro::ConfereArquivosCupons(const std::string& empresa) {
    const std::string texto = TextoDanosArquivosCupons(CVendaroDados().DanosArquivosCupons(empresa));
    if (texto.empty()) return true;
    MessageBoxA(nullptr, texto.c_str(), kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return false;
}

void CVendaroApp::AvisaArquivosCuponsDanificados() { m_ambiente->ConfereArquivosCupons(m_appInfo.GetCodigoEmpresa()); }

int CVendaroApp::ExitInstance() {
    m_ambiente->ConcluiVenda();
    m_ambiente->FinalizaImpressora();
    return 0;
}

void CVendaroApp::OnAppAbout() { m_ambiente->MostraSobre(); }
