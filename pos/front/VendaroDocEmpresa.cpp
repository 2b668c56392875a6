// The document's company operations: the command dispatch of menu 128, the
// exit prompt, the company opening and closing, the open company's data
// reload and the operator change.
#include <cstring>

#include "contracts/local/RegistrosDPL.h"
#include "foundation/ui/PedidoAutorizacao.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WaitCursor.h"
#include "pos/front/VendaroApp.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"

namespace {
constexpr const char* kTextoNaoAtualizou = "Não foi possível atualizar internamente as informações da base de dados.";
}  // namespace

namespace {

// The commands that print on the fiscal printer (or reach the TEF manager
// through it): none runs while a closing or a cancellation is unfinished,
// or a document it prints would sit between the record and the printer.
bool ComandoImprime(int id) {
    switch (id) {
        case cmd::FuncoesAdministrativasTEF:
        case cmd::TrocaOperador:
        case cmd::LeituraX:
        case cmd::LMFC:
        case cmd::LMFS:
        case cmd::TabelaProdutos:
        case cmd::Estoque:
        case cmd::DAVEmitidos:
        case cmd::MovimentosECF:
        case cmd::MeiosPagamento:
        case cmd::IdentificacaoPAFECF:
        case cmd::VendasPeriodo:
        case cmd::IndiceTecnicoProducao:
        case cmd::ParametrosConfiguracao:
        case cmd::RelatorioInformacoesImpressora:
        case cmd::AberturaDia:
        case cmd::FechamentoDia:
        case cmd::Sangrias:
        case cmd::Suprimentos:
        case cmd::NotaPromissoria:
            return true;
        default:
            return false;
    }
}

}  // namespace

void CVendaroDoc::Executa(int id) {
    // This gate comes before the handler's own prelude. With a closing that cannot be concluded,
    // command 32778 returns here and no withdrawal dialog is built, while 32805, which is not in
    // the list above, still runs. Without a sales screen the gate is skipped.
    if (ComandoImprime(id) && m_tela && !m_tela->ConcluiFechamentoPendente()) return;
    switch (id) {
        case cmd::AbrirEmpresa: OnMenuAbrirEmpresa(); break;
        case cmd::FecharEmpresa: OnMenuFecharEmpresa(); break;
        case cmd::AbrirGaveta: OnMenuAbrirGaveta(); break;
        case cmd::ConfigurarImpressoraFiscal: OnMenuConfigurarImpressoraFiscal(); break;
        case cmd::FuncoesAdministrativasTEF:
            // Their receipts print on the fiscal printer: outside the system's
            // days the command is refused with the dates' box, as the fiscal
            // commands are (a blocked ECF answers its message first).
            if (m_tela && (m_tela->Venda().bloqueado || m_tela->ConfereJanelaDatas(false)))
                m_tela->OnMenuFuncoesAdministrativasTEF();
            break;
        case cmd::TrocaOperador: OnMenuTrocaOperador(); break;
        case cmd::Sincronizar:
            if (m_tela) m_tela->OnSincronizar();
            break;
        case cmd::LeituraX: OnMenuLeituraX(); break;
        case cmd::LMFC: OnMenuLMFC(); break;
        case cmd::LMFS: OnMenuLMFS(); break;
        case cmd::EspelhoMFD: OnMenuEspelhoMFD(); break;
        case cmd::ArqMFD: OnMenuArqMFD(); break;
        case cmd::TabelaProdutos: OnMenuTabelaProdutos(); break;
        case cmd::Estoque: OnMenuEstoque(); break;
        case cmd::DAVEmitidos: OnMenuDAVEmitidos(); break;
        case cmd::MovimentosECF: OnMenuMovimentosECF(); break;
        case cmd::MeiosPagamento: OnMenuMeiosPagamento(); break;
        case cmd::IdentificacaoPAFECF: OnMenuIdentificacaoPAFECF(); break;
        case cmd::VendasPeriodo: OnMenuVendasPeriodo(); break;
        case cmd::IndiceTecnicoProducao: OnMenuIndiceTecnicoProducao(); break;
        case cmd::ParametrosConfiguracao: OnMenuParametrosConfiguracao(); break;
        case cmd::RelatorioInformacoesImpressora: OnMenuRelatorioInformacoesImpressora(); break;
        case cmd::DownloadMemoriaFiscal: OnMenuDownloadMemoriaFiscal(); break;
        case cmd::InformacoesImpressora: OnMenuInformacoesImpressora(); break;
        case cmd::MapaResumo: OnMenuMapaResumo(); break;
        case cmd::AberturaDia: OnMenuAberturaDia(); break;
        case cmd::FechamentoDia: OnMenuFechamentoDia(); break;
        case cmd::Sangrias: OnMenuSangrias(); break;
        case cmd::Suprimentos: OnMenuSuprimentos(); break;
        case cmd::CuponsFiscaisEmitidos: OnMenuCuponsFiscaisEmitidos(); break;
        case cmd::LogCOO: OnMenuLogCOO(); break;
        case cmd::NotaPromissoria: OnMenuNotaPromissoria(); break;
        case cmd::Sintegra: OnMenuSintegra(); break;
        case cmd::IntegracaoComercial: OnMenuIntegracaoComercial(); break;
        case cmd::Ajuda: OnMenuAjuda(); break;
        case cmd::ConteudoIndice: OnMenuConteudoIndice(); break;
        // Two command numbers lead to the same scale sale.
        case cmd::VendaBalanca:
        case cmd::VendaBalancaAtalho:
            if (m_tela) m_tela->OnVendaBalanca();
            break;
        case cmd::Sobre:
            if (CVendaroApp* app = CVendaroApp::GetAtual()) app->OnAppAbout();
            break;
        default: break;
    }
}

// The installed callback replaces the screen's own logic instead of adding to it, so whoever
// installs one must also enable or disable the controls.
void CVendaroDoc::HabilitaTela(bool habilita) {
    if (habilitaControles)
        habilitaControles(habilita);
    else if (m_tela)
        m_tela->HabilitaControles(habilita, 0);
}

// An open coupon refuses the exit without asking; otherwise only an explicit yes lets the frame
// close.
bool CVendaroDoc::CanCloseFrame() {
    if (m_tela && m_tela->Venda().cupomAberto) {
        MessageBoxA(nullptr, "Cupom Fiscal aberto. \n\n\nFinalize a venda antes de sair.", kLegendaDuplano,
                    MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        return false;
    }
    return ZTConfirmacao("Deseja sair da Emissão de Cupom Fiscal?", kLegendaDuplano, 0, 0, 1) == IDYES;
}

void CVendaroDoc::OnMenuAbrirEmpresa() { AbreEmpresa(); }

// Opens in stages and keeps the company open only if the last one succeeds. Any failure after the
// first line falls through to the common exit, which closes the company again and disables the
// screen.
bool CVendaroDoc::AbreEmpresa() {
    // Nothing has been opened yet at this point, so there is nothing to undo.
    if (!m_appInfo.AbreEmpresa()) return false;
    bool aberta = false;
    // A refusal that named its reason in a box of its own (the printer's
    // identification: another till's ECF, a printer that does not answer ...)
    // is not followed by the box about the installed-files list.
    bool motivoMostrado = false;
    // The synchronisation is a condition of opening: answering no, having no sales screen or
    // failing to synchronise all leave aberta false and end in the closing below.
    if (MessageBoxA(nullptr,
                    "Inicio de utilização.\n\nDeseja sincronizar as informações da Base de dados central com a base "
                    "de dados local?",
                    kLegendaDuplano, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) == IDYES &&
        m_tela && m_tela->SincronizaComRepeticao(false)) {
        // The reload must follow the synchronisation, since it reads the local records that step
        // brings up to date, and must precede the identification, which then works with the
        // reloaded control record.
        if (!CarregaDadosECF()) {
            MessageBoxA(nullptr, kTextoNaoAtualizou, kLegendaDuplano, MB_OK | MB_ICONWARNING);
        } else if (m_tela->IdentificaImpressora(false)) {
            HabilitaTela(true);
            m_tela->InicializaControlesEmpresa();
            // The installed-files list has the last word. The screen is already enabled here,
            // which is why the failure path has to disable it again.
            aberta = GeraArquivoPAF();
        } else {
            // A refusal that showed no box of its own leaves this false, so the operator still
            // gets the general message below.
            motivoMostrado = !m_tela->IdentificacaoRecusadaSemCaixa();
        }
    }
    // aberta can be true only through the branch that tested m_tela, so the pointer needs no
    // second test here.
    if (aberta) {
        m_tela->RepeteReinicioAdiado();
        return true;
    }
    if (!motivoMostrado) ZTMensagem(kMsgEmpresaSemListaArquivosPAF);
    m_appInfo.FechaEmpresa();
    HabilitaTela(false);
    return false;
}

// Movements are uploaded before the company is closed. If the upload fails the company stays open,
// nothing is forgotten or disabled, and the operator sees the three-row report of what is still
// pending.
void CVendaroDoc::OnMenuFecharEmpresa() {
    if (SincronizaMovimentos(false, false)) {
        m_appInfo.FechaEmpresa();
        if (m_tela) {
            m_tela->EsqueceRegistrosEmpresa();
        }
        HabilitaTela(false);
        return;
    }
    MostraMovimentosPendentes(false, kLegendaDuplano, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
}

// Fills the live control record step by step, with each later read relying on the earlier ones. A
// false return does not roll back the fields already copied; AbreEmpresa answers it by closing the
// company.
bool CVendaroDoc::CarregaDadosECF() {
    REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    REG_DPL_MESTRE_ECF mestre{};
    if (!dados.LeMestreECF(empresa, &mestre)) return false;
    CopiaMestreECF(controle, mestre);
    if (m_tela) m_tela->AplicaMestreECF(mestre);
    std::string serie;
    REG_DPL_ECF ecf{};
    if (!CVendaroFormViewLogica::LeECFPorNumeroSerie(m_appInfo, serie, ecf)) {
        ZTMensagem(kMsgFalhaLerSerieAoCarregarEmpresa);
        return false;
    }
    // The attached ECF's product price table wins only when it is set: with 3 in the control
    // record, an ECF value of 5 gives 5 and an ECF value of 0 leaves 3.
    if (ecf.iTabPrecoProduto != 0) controle.iTabPrecoProduto = ecf.iTabPrecoProduto;
    // The current sale keeps its own copies of these defaults, so they are taken after the
    // override above; earlier, the sale would miss the ECF's price table.
    if (m_tela) {
        m_tela->Venda().tabPrecoProduto = controle.iTabPrecoProduto;
        m_tela->Venda().tabPrecoServico = controle.iTabPrecoServico;
        m_tela->Venda().condicaoPagamento = controle.iCondicaoPgto;
        m_tela->Venda().formaPagamento = controle.iFormaPgto;
    }
    REG_DPL_USUARIOS usuario{};
    // The user is looked up by the number already in the control record, so the reload keeps the
    // logged-in operator and refreshes only that user's data.
    if (!dados.LeUsuario(empresa, controle.iUsuario, &usuario)) return false;
    CopiaUsuario(controle, usuario);
    REG_DPL_TIPOS_SISTEMAS tipos{};
    const bool lidos = dados.LeTiposSistemas(empresa, &tipos);
    // The types are stored even when the read fails; only the return value tells the caller about
    // it.
    m_appInfo.SetTiposSistemas(tipos);
    return lidos;
}

void CVendaroDoc::OnMenuTrocaOperador() { TrocaOperador(); }

// Swaps the operator around an intermediate X reading. The control record returns to the outgoing
// operator right after the dialog and changes only once the reading is printed. With operator 4
// leaving and 7 entering, a failed reading leaves 4 current, and a successful one stores 7.
void CVendaroDoc::TrocaOperador() {
    if (m_tela && m_tela->Venda().bloqueado) {
        ZTMensagem(kMsgECFBloqueado);
        return;
    }
    if (!m_tela || !m_tela->IdentificaImpressora(true)) return;
    REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    // The whole record is kept: the dialog makes the accepted user current,
    // and the outgoing operator must stay whole unless the X reading is made.
    const REG_DPL_CONTROLE saida = controle;
    uint16_t entrada = 0;
    // The lambda limits the authorisation request to the dialog's lifetime, so its title no longer
    // applies to anything that runs afterwards.
    const bool aceito = [&] {
        const CPedidoAutorizacao pedido("Troca de operador (quem assume o caixa)");
        return m_tela->Tela().ExecutaAutorizacao(controle, entrada);
    }();
    // The dialog's version of the record is saved before it is undone, because the incoming user's
    // name may be needed from it below.
    const REG_DPL_CONTROLE aposDialogo = controle;
    // Restored before the answer is tested, so a cancelled dialog also leaves the record as it
    // was.
    controle = saida;
    if (!aceito) return;
    REG_DPL_USUARIOS usuarioEntrada{};
    // A failed read does not stop the change; it only selects the fallback for the user's data
    // further down.
    const bool lido = CVendaroDados().LeUsuario(m_appInfo.GetCodigoEmpresa(), entrada, &usuarioEntrada);
    // Taken once from the restored record, so the collections before and after the reading follow
    // the same setting even after the user's data is copied in.
    const bool coleta = controle.cColetaLeituraX != 0;
    bool leituraX = false;
    {
        CWaitCursor espera;
        if (coleta) {
            m_tela->ColetaDadosImpressora(2);
            ExibeMensagem("Aguarde... Processando dados da Leitura X (Saída)", 15000);
        }
        // The first two log entries are made while the outgoing operator is current, the third
        // after the switch. When the reading fails, only this first one exists.
        m_tela->RegistraLogCOO(31);
        ExibeMensagem("Aguarde... Emitindo Leitura X Intermediária", 3000);
        leituraX = ::LeituraX();
        if (leituraX) {
            m_tela->RegistraLogCOO(31);
            // From here the incoming operator is current, so the second collection and the last
            // log entry run under the new number.
            controle.iUsuario = entrada;
            if (lido) {
                CopiaUsuario(controle, usuarioEntrada);
            } else {
                // Without the user's record only the name is taken, from the copy the dialog left;
                // the other user fields keep their restored values.
                std::memcpy(controle.cNomeUsuario, aposDialogo.cNomeUsuario, sizeof controle.cNomeUsuario);
            }
            if (coleta) {
                m_tela->ColetaDadosImpressora(1);
                ExibeMensagem("Aguarde... Processando dados da Leitura X (Entrada)", 15000);
            }
            m_tela->RegistraLogCOO(31);
            // The record is written after all its changes and only when the reading succeeded, so
            // a failed change never reaches the stored control record.
            CVendaroDados().GravaControle(controle);
        }
    }
    // Tested outside the block so that the wait cursor is gone before the message box appears.
    if (!leituraX) {
        MessageBoxA(nullptr,
                    "Não foi possível emitir a Leitura X para Troca de Operador, Verifique a conexão fisica com a "
                    "Impressora Fiscal ou configurações da Porta Serial",
                    kLegendaDuplano, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        return;
    }
    // The title is refreshed only after a completed change; each earlier exit leaves the same
    // operator current.
    if (atualizaTitulo) atualizaTitulo();
}
