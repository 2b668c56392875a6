// Opening and closing the company session. The bridge chooses the company and
// the user (its own login) and fills the control record; the till then checks
// the printer configuration of this computer, starts the printer layer,
// brings the movement files to the current data version and writes the
// control file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/registry/Diretorios.h"
#include "foundation/text/Texto.h"
#include "contracts/bridge/Rostal.h"
#include "suite/wobrel/Wobrel.h"
#include "platform/win/MessageBox.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "pos/store/ZTAppInfoEmpresa.h"
#include "printer/core/Lumeta.h"
#include "pos/store/Legendas.h"

namespace {

std::function<void(int)>& Encerra() {
    static std::function<void(int)> encerra = [](int codigo) { std::exit(codigo); };
    return encerra;
}

std::function<void()>& AtualizaTitulo() {
    static std::function<void()> atualiza;
    return atualiza;
}

void Titulo() {
    if (AtualizaTitulo()) AtualizaTitulo()();
}

// A refused or failed opening leaves no company open in memory.
void EsqueceSessao(REG_DPL_CONTROLE& c) {
    std::memset(c.cCodigoEmpresa, 0, sizeof c.cCodigoEmpresa);
    std::memset(c.cNomeUsuario, 0, sizeof c.cNomeUsuario);
    c.iUsuario = 0;
    c.lSessao = 0;
}

constexpr const char* kTituloTovra = "Tovra ECF";

// The printer this computer uses, from the registry, into the control
// record (and initialised); none configured, the operator is asked to
// configure it and the program ends. False when the opening stops there.
bool LeImpressoraDoComputador(REG_DPL_CONTROLE& controle) {
    std::string modelo, porta, cheque;
    if (PegaModeloPortaRegistry(&modelo, &porta, &cheque)) {
        CopiaParaCampo(controle.cModeloImpressora, sizeof controle.cModeloImpressora, modelo);
        CopiaParaCampo(controle.cPortaImpressora, sizeof controle.cPortaImpressora, porta);
        controle.cImprimeCheque = cheque == "1" ? 1 : 0;
        if (InicializaImpressoraFiscal())
            CopiaParaCampo(controle.cNomeComputador, sizeof controle.cNomeComputador,
                       TextoAparado(PegaNomeComputador()));
    } else {
        const int resposta = MessageBoxA(
            nullptr,
            "Modelo e Porta de Comunicação com a Impressora Fiscal a \nser utilizada nesse computador ainda não foi "
            "configurado! \n\n Deseja configurar agora?",
            kLegendaDuplano, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL);
        if (resposta != IDYES) {
            Encerra()(0);
            EsqueceSessao(controle);
            return false;
        }
        if (ConfiguraImpressoraFiscal(true)) {
            MessageBoxA(nullptr, "Para validar as configurações, o Tovra ECF - Duplano será finalizado.",
                        kTituloTovra, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
            Encerra()(0);
            EsqueceSessao(controle);
            return false;
        }
    }
    return true;
}

}  // namespace

void ZtDefineEncerraPrograma(std::function<void(int)> encerra) {
    Encerra() = encerra ? std::move(encerra) : [](int codigo) { std::exit(codigo); };
}

void ZtEncerraPrograma(int codigo) { Encerra()(codigo); }

void ZtDefineAtualizaTitulo(std::function<void()> atualiza) { AtualizaTitulo() = std::move(atualiza); }

bool CZTAppInfo::AbreEmpresa() {
    // A company, user and session a launcher gave on the command line (byte
    // 1458) are what the bridge is asked to accept at the start-up's opening:
    // the closing that starts it must not wipe them first. They serve that
    // one opening only: a later one (the menu's) asks for a login, so that the
    // operator can switch company or user.
    const REG_DPL_CONTROLE antes = m_controle;
    FechaEmpresa();
    if (antes.cEmpresaLinhaComando == 1 && !m_identidadeLancadorUsada) {
        m_identidadeLancadorUsada = true;
        std::memcpy(m_controle.cCodigoEmpresa, antes.cCodigoEmpresa, sizeof m_controle.cCodigoEmpresa);
        m_controle.iUsuario = antes.iUsuario;
        m_controle.lSessao = antes.lSessao;
        m_controle.cEmpresaLinhaComando = 1;
    }
    bool resultado = true;
    {
        // The bridge is let go before the printer and the files are looked at.
        const CBibliotecaRostal rostal;
        if (!rostal.Carregada()) {
            MessageBoxA(nullptr, "Não foi possível carregar ROSTAL.", kLegendaDuplano, MB_OK | MB_ICONWARNING);
            return false;
        }
        const auto abre = rostal.Entrada<RostalEmpresaFn>("OnAbrirEmpresa");
        if (!abre) {
            MessageBoxA(nullptr, "Não foi possível carregar rotina de ROSTAL.", kLegendaDuplano, MB_OK | MB_ICONWARNING);
            resultado = false;
        } else if (!abre(&m_controle)) {
            resultado = false;
        }
        const auto tipos = rostal.Entrada<RostalAtu1Fn>("OnAtuTiposSistemas");
        if (!tipos) {
            resultado = false;
            ZTMensagem(kMsgFuncaoTiposSistemaNaoEncontrada);
        } else if (resultado) {
            // After a login refused or given up there is no session to refresh
            // under: the bridge would only refuse (and log) an unknown one.
            try {
                const std::string empresa = GetCodigoEmpresa();
                if (!tipos(empresa, m_controle.iUsuario, m_controle.lSessao,
                           GetNomeArquivo(ARQ_DPL_TIPOS_SISTEMAS, empresa)))
                    resultado = false;
            } catch (const std::exception&) {
                resultado = false;   // a company code that could leave its folder
            }
        }
    }

    const std::string empresa = TextoAparado(GetCodigoEmpresa());
    if (!resultado) {
        EsqueceSessao(m_controle);
        return false;
    }
    if (empresa.empty()) return true;
    Titulo();

    if (!LeImpressoraDoComputador(m_controle)) return false;

    CVendaroDados dados;
    if (!dados.VerificaVersaoDados(empresa)) {
        MessageBoxA(nullptr,
                    "Ocorreu um erro na verificação dos dados contidos nos arquivos do duplano. Contate seu canal "
                    "para corrigir esta situação.",
                    kTituloTovra, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        Encerra()(0);
        EsqueceSessao(m_controle);
        return false;
    }
    // Without the control file the company would not survive a restart: the
    // opening has failed, and says so.
    if (!dados.GravaControle(m_controle)) {
        EsqueceSessao(m_controle);
        return false;
    }
    return true;
}

void CZTAppInfo::FechaEmpresa() {
    if (m_controle.lSessao == 0) return;
    // The session ends in the central database too, so that nobody refreshes
    // or uploads under it later; a launcher's session the opening is about to
    // hand to the bridge is not this program's to end. Without the bridge or
    // the central database the local closing still goes on.
    if (m_controle.cEmpresaLinhaComando != 1 || m_identidadeLancadorUsada) {
        const CBibliotecaRostal rostal;
        if (const auto fecha = rostal.Entrada<RostalFechaEmpresaFn>("OnFecharEmpresa")) {
            try {
                fecha(GetCodigoEmpresa(), m_controle.iUsuario, m_controle.lSessao);
            } catch (const std::exception&) {
            }
        }
    }
    const std::string base = GetDiretorioBase();
    std::memset(&m_controle, 0, sizeof m_controle);
    char banner[512];
    std::snprintf(banner, sizeof banner, "\n** ZT Rezoruvi - Tovra ECF - DPL %i.%i - ERP %s **", 5, 2,
                  VersaoBibliotecaTexto().c_str());
    CopiaParaCampo(m_controle.cVersao, sizeof m_controle.cVersao, banner);
    // The base folder is the one this program found or made at its start,
    // wherever it is: the control file to remove lives there.
    CopiaParaCampo(m_controle.cDiretorioBase, sizeof m_controle.cDiretorioBase, base);
    std::error_code ec;
    if (!base.empty() && std::filesystem::is_directory(base, ec)) {
        CVendaroDados dados;
        dados.GravaControle(m_controle);
        dados.ApagaControle();
    }
    Titulo();
}
