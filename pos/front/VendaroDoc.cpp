/*
 * Holds the menu's table of commands with the rules that enable and start them, and the sending of
 * the till's local movements to the central database. EstadoMenu gathers the state that
 * ComandoHabilitado tests against a row's rule, and IniciaComando makes the checks due when the
 * command is run. RelatorioSincronizacao drives SincronizaMovimentos, tells the operator the
 * outcome and closes the document. The company's control record and the optional screen `m_tela`
 * are shared by these steps, so the paths that use the screen test it for null first.
 */
#include "pos/front/VendaroDoc.h"

#include "pos/front/ContadoresCupons.h"

#include <cstdio>

#include "foundation/dates/Relogio.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WaitCursor.h"
#include "pos/front/ContadoresCupons.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/ConferenciaBaseCentral.h"
#include "pos/store/ConferenciaLogCOO.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"

namespace {

constexpr const char* kArquivo = "&Arquivo";
constexpr const char* kExibir = "&Exibir";
constexpr const char* kMovimentos = "&Movimentos";
constexpr const char* kFiscal = "Menu &Fiscal";
constexpr const char* kRelatorios = "&Relatórios";
constexpr const char* kAjuda = "A&juda";

// Short forms for the table's rule column, where the conditions are joined with | and must all
// hold.
constexpr uint32_t S = SemCupom, B = NaoBloqueado;

// After the captions, a row holds the rule for enabling, the blocked-printer check, the printer
// identification (-1 for none) and the need of the central database. A rule of 0 still asks for an
// open company. The blocked check is true exactly in the rows whose rule has B, so a new row
// should keep the two in step.
const std::vector<SComandoMenu> kMenu = {
    {cmd::AbrirEmpresa, kArquivo, "&Abrir Empresa...", SemEmpresa, false, 0, false},
    {cmd::FecharEmpresa, kArquivo, "&Fechar Empresa", S, false, -1, false},
    {cmd::AbrirGaveta, kArquivo, "Abrir &Gaveta", S, false, 0, false},
    {cmd::ConfigurarImpressoraFiscal, kArquivo, "&Configurar Impressora Fiscal...", DireitoConfiguracao | S, false, 0,
     false},
    {cmd::FuncoesAdministrativasTEF, kArquivo, "Funções Administrativas &TEF...", ModuloTEF | TodosDireitos | B | S,
     true, -1, false},
    {cmd::Sair, kArquivo, "&Sair", Sempre, false, -1, false},
    {cmd::BarraFerramentas, kExibir, "Barra de &Ferramentas", Sempre, false, -1, false},
    {cmd::BarraStatus, kExibir, "Barra de &Status", Sempre, false, -1, false},
    {cmd::VendaBalanca, kExibir, "Venda com &Balança...", RegraDaTela, false, -1, false},
    {cmd::InformacoesImpressora, kExibir, "Informações Impressora...", S, false, 0, false},
    {cmd::CuponsFiscaisEmitidos, kExibir, "&Cupons Fiscais Emitidos...", S, false, 0, false},
    {cmd::MapaResumo, kExibir, "&Mapa Resumo...", S, false, 0, false},
    {cmd::LogCOO, kExibir, "&Log COO...", S, false, 0, false},
    {cmd::AberturaDia, kMovimentos, "&Abertura do Dia...", DireitoDia | B | S, true, 0, false},
    {cmd::FechamentoDia, kMovimentos, "&Fechamento do Dia...", DireitoDia | B | S, true, 2, false},
    {cmd::Sangrias, kMovimentos, "Sa&ngrias...", DireitoCaixa | B | S, true, -1, false},
    {cmd::Suprimentos, kMovimentos, "&Suprimentos...", DireitoCaixa | B | S, true, -1, false},
    {cmd::TrocaOperador, kMovimentos, "&Troca de Operador...", B | S, true, 1, false},
    {cmd::Sincronizar, kMovimentos, "Sincronizar &Bases de Dados...", S, false, -1, false},
    {cmd::IntegracaoComercial, kMovimentos, "Integração &Comercial...", B | S, true, -1, false},
    {cmd::LeituraX, kFiscal, "&LX - Leitura X", B, true, 0, false},
    {cmd::LMFC, kFiscal, "L&MFC - Leitura Memória Fiscal Completa...", B, true, 0, false},
    {cmd::LMFS, kFiscal, "LM&FS - Leitura Memória Fiscal Simplificada...", B, true, 0, false},
    {cmd::EspelhoMFD, kFiscal, "&Espelho MFD...", 0, false, 0, false},
    {cmd::ArqMFD, kFiscal, "&Arq. MFD...", 0, false, 0, false},
    {cmd::TabelaProdutos, kFiscal, "&Tabela Produtos...", 0, false, 0, true},
    {cmd::Estoque, kFiscal, "&Estoque...", 0, false, 0, true},
    {cmd::DAVEmitidos, kFiscal, "DAV Emitidos...", B, true, 0, true},
    {cmd::MovimentosECF, kFiscal, "&Movimentos por ECF...", 0, false, 0, true},
    {cmd::MeiosPagamento, kFiscal, "&Meios de &Pagamento...", B, true, 0, true},
    {cmd::IdentificacaoPAFECF, kFiscal, "&Identificação do PAF-ECF", B, true, 0, true},
    {cmd::VendasPeriodo, kFiscal, "&Vendas do Período...", 0, false, 0, true},
    {cmd::IndiceTecnicoProducao, kFiscal, "Tab. &Índice Técnico Produção...", 0, false, 0, true},
    {cmd::ParametrosConfiguracao, kFiscal, "Parâmetros de Configuração", B | S, true, -1, false},
    {cmd::RelatorioInformacoesImpressora, kRelatorios, "&Informações Impressora", DireitoConfiguracao | B | S, true, 0,
     false},
    {cmd::NotaPromissoria, kRelatorios, "Nota &Promissória...", B | S, true, 0, false},
    {cmd::Sintegra, kRelatorios, "&Arquivos Magnéticos - SINTEGRA", ImpressoraMFD, false, 0, false},
    {cmd::DownloadMemoriaFiscal, kRelatorios, "Download &Memória Fiscal...", ImpressoraMFD | TodosDireitos | S, false,
     -1, false},
    {cmd::Ajuda, kAjuda, "&Ajuda do Tovra", Sempre, false, -1, false},
    {cmd::ConteudoIndice, kAjuda, "&Conteúdo e Índice", Sempre, false, -1, false},
    {cmd::Sobre, kAjuda, "&Sobre Tovra ECF Duplano", Sempre, false, -1, false},
};

constexpr const char* kTextoAguardeSaida = "Aguarde... Processando dados da Leitura X (Saída)";

}  // namespace

const std::vector<SComandoMenu>& TabelaMenu() { return kMenu; }

// The pointer leads into the constant table, so the caller must not free it; an id without a row
// gives nullptr, which both callers below test.
const SComandoMenu* ComandoMenu(int id) {
    for (const SComandoMenu& c : kMenu)
        if (c.id == id) return &c;
    return nullptr;
}

// Sempre and SemEmpresa decide alone; the other conditions need an open company and each can
// refuse. The day opening (DireitoDia | B | S), for example, is enabled with a company open, no
// coupon open, the till not blocked and the day right granted.
bool ComandoHabilitado(int id, const SEstadoMenu& e) {
    // The two commands of the sale with scales share one update rule.
    const SComandoMenu* c = ComandoMenu(id == cmd::VendaBalancaAtalho ? cmd::VendaBalanca : id);
    // An id without a row is disabled here, while IniciaComando lets it go on.
    if (!c) return false;
    const uint32_t r = c->regra;
    if (r & Sempre) return true;
    // Must come before the test for an open company, which would otherwise disable the one command
    // meant for when none is open.
    if (r & SemEmpresa) return !e.empresaAberta;
    if (!e.empresaAberta) return false;
    if ((r & SemCupom) && e.cupomAberto) return false;
    if ((r & NaoBloqueado) && e.bloqueado) return false;
    if ((r & DireitoConfiguracao) && !e.direitoConfiguracao) return false;
    if ((r & DireitoCaixa) && !e.direitoCaixa) return false;
    if ((r & DireitoDia) && !e.direitoDia) return false;
    if ((r & TodosDireitos) && !e.todosDireitos) return false;
    if ((r & ModuloTEF) && !e.moduloTEF) return false;
    if ((r & ImpressoraMFD) && !e.impressoraMFD) return false;
    if ((r & RegraDaTela) && !e.vendaBalanca) return false;
    return true;
}

std::string TextoMovimentosPendentes(const REG_DPL_CONTAGEM_MOVIMENTOS& c, bool quatroLinhas) {
    // `n` points into the caller's record at four counters, read as the unlabelled first figure,
    // local, central and invalid. Nothing is copied, so the lines are valid just while `c` is.
    struct SLinha {
        const char* rotulo;
        const uint16_t* n;
    };
    std::vector<SLinha> linhas = {{"Cupons Fiscais Emitidos : ", c.iCupons},
                                  {"Fechamento do dia(Red.Z): ", c.iMapaResumo},
                                  {"Contador Ordem Operação : ", c.iLogCOO}};
    if (quatroLinhas) linhas.push_back({"Troca de Operadores     : ", c.iTrocaOperador});
    std::string texto = std::string("Existem movimentações na Base de Dados Local (Filial) que ainda") + "\n" +
                        "não foram atualizadas na Base de Dados Central (Matriz)." + "\n\n" +
                        "A emissão de Cupom Fiscal na Base de Dados Local (Filial)," + "\n" +
                        "permanecerá em aberto até que seja realizado o fechamento" + "\n" +
                        "da empresa do ECF Duplano." + "\n\n" +
                        "Selecione a opção de sincronizar a movimentação Local (Filial) com" + "\n" +
                        "a base de dados Central (Matriz) ao fechar a empresa ou sair do" + "\n" + "ECF Duplano." +
                        "\n\n" + "Situação atual das movimentações: " + "\n\n";
    for (const SLinha& l : linhas) {
        char linha[160];
        // Counters 5, 2, 3, 0 give the label, then 5, " Local: 2", " Central: 3" and " Inválidos:
        // 0", parted by tabs. A 16-bit counter has at most five digits, so the line fits the
        // buffer.
        std::snprintf(linha, sizeof linha, "%s\t%d\t%s%d\t%s%d\t%s%d\n", l.rotulo, l.n[0], " Local: ", l.n[1],
                      " Central: ", l.n[2], " Inválidos: ", l.n[3]);
        texto += linha;
    }
    return texto;
}

// A PAF library that did not load gives a message but does not stop the document from being built.
// The PAF file is asked for at once when a company is already open.
CVendaroDoc::CVendaroDoc(CZTAppInfo& appInfo) : m_appInfo(appInfo) {
    if (!m_nuvrel.Carregada()) ZTMensagem(kMsgBibliotecaPAFNaoCarregada);
    if (m_appInfo.EmpresaAberta()) GeraArquivoPAF();
}

CVendaroDoc::~CVendaroDoc() = default;

// Built afresh from the screen and the control record on each call, so it shows the state at that
// moment. Without a screen, the three sale fields keep the defaults of SEstadoMenu.
SEstadoMenu CVendaroDoc::EstadoMenu() const {
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    SEstadoMenu e;
    e.empresaAberta = m_appInfo.EmpresaAberta();
    if (m_tela) {
        e.cupomAberto = m_tela->Venda().cupomAberto;
        e.bloqueado = m_tela->Venda().bloqueado;
        e.vendaBalanca = !m_tela->Venda().bloqueado;   // the sale with scales' update handler
    }
    e.impressoraMFD = controle.cMFD;
    e.todosDireitos = controle.cTodosDireitos;
    e.moduloTEF = controle.cModuloTEF;
    e.direitoConfiguracao = controle.cPodeConfigurarImpressora;
    e.direitoCaixa = controle.cPodeSangriaSuprimento;
    e.direitoDia = controle.cPodeAbrirFecharDia;
    return e;
}

// The checks run in order and the first refusal ends the start: blocked till, central database,
// then printer. A blocked till is thus refused without trying the connection. The caller should
// run the command only on true.
bool CVendaroDoc::IniciaComando(int id) {
    const SComandoMenu* c = ComandoMenu(id);
    if (!c) return true;
    if (c->bloqueio161 && m_tela && m_tela->Venda().bloqueado) {
        ZTMensagem(kMsgECFBloqueado);
        return false;
    }
    if (c->central && !TesteConexaoBaseCentral()) return false;
    // The column becomes two flags: 0 passes false, false; 1 (change of operator) passes true,
    // false; 2 (day closing) passes true, true. A value of -1, or no screen, skips the
    // identification.
    if (c->identificacao >= 0 && m_tela &&
        !m_tela->IdentificaImpressora(c->identificacao != 0, c->identificacao == 2))
        return false;
    return true;
}

void CVendaroDoc::FechaDocumento() {
    // Set before the callback, so code run by it already finds the document marked as closed.
    m_fechado = true;
    if (m_fechaDocumento) m_fechaDocumento();
}

bool CVendaroDoc::TesteConexaoBaseCentral() {
    CBibliotecaRostal rostal;
    const auto testa = rostal.Entrada<RostalTesteConexaoFn>("OnTesteConexaoBaseCentral");
    // A library entry that cannot be found counts as no connection, with the same message as a
    // failed test.
    if (testa && testa()) return true;
    ExibeMensagem("Não foi possivel estabelcer conexão com servidores da base central", 5000);
    return false;
}

std::string CVendaroDoc::MotivoFalhaBaseCentral() {
    CBibliotecaRostal rostal;
    const auto motivo = rostal.Entrada<RostalMotivoFalhaBaseFn>("MotivoFalhaBaseCentral");
    std::string texto;
    // The text counts just when the entry answers false. An empty result therefore means either
    // that it answered true or that the entry was not found, and the caller cannot tell which.
    if (motivo && !motivo(&texto)) return texto;
    return {};
}

// Sends first and removes local files afterwards, so a failed upload leaves them in place for
// another try. A false from a later step does not bring back what earlier steps removed. True also
// covers the case with nothing to do because no company is open.
bool CVendaroDoc::SincronizaMovimentos(bool semPergunta, bool fechamentoDia) {
    if (m_tela) m_tela->IdentificaImpressora(false);
    if (!m_appInfo.EmpresaAberta()) return true;
    // Any answer but Yes returns false before data is collected or sent; RelatorioSincronizacao
    // then treats it like a failed run and shows the pending counts.
    if (!semPergunta &&
        MessageBoxA(nullptr,
                    "Deseja atualizar as movimentações da base de dados local (Filial) com a base de dados central "
                    "(Matriz)?",
                    kLegendaDuplano, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    CWaitCursor espera;
    REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    const uint16_t u = controle.iUsuario;
    const int32_t l = controle.lSessao;
    // The progress names each step while it runs; nothing waits a fixed time.
    struct SFimProgresso {
        CVendaroFormViewLogica* tela;
        // Runs on every return after this point, so no early exit below has to end the progress
        // itself.
        ~SFimProgresso() {
            if (tela) tela->FimProgresso();
        }
    } fimProgresso{m_tela};
    if (m_tela) {
        WORD data = 0;
        // The collection needs a movement date that was read and is not 0, as well as the control
        // record's setting; otherwise the upload goes on without it.
        if (m_tela->Impressora().DataMovimento(data) && data != 0 && controle.cColetaLeituraX) {
            m_tela->Progresso(kTextoAguardeSaida);
            m_tela->ColetaDadosImpressora(2);
            m_tela->RegistraLogCOO(31);
        }
        m_tela->Progresso("Atualizando movimentação do Tovra ECF: enviando os movimentos à base central...");
    }
    // Nothing goes up, and no file is removed, while the printer has printed
    // a coupon the files lack: the removal would leave no trace of it.
    if (m_tela) {
        // An empty text means that no coupon is missing. This stands ahead of the first upload and
        // removal, so returning false here leaves the local files as they are.
        const std::string faltando = TextoDanosArquivosCupons(CuponsFaltandoNaImpressora(m_tela->Impressora(), m_appInfo));
        if (!faltando.empty()) {
            MessageBoxA(nullptr, faltando.c_str(), kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
            return false;
        }
    }
    CVendaroDados dados;
    // The central database as it stands, not the installation's mark: a
    // coupon the files hold marked sent that it lacks (a copy of it put back
    // from before the upload) goes up again before the files are removed.
    if (m_tela) {
        const SForaDaBaseCentral fora = ForaDaBaseCentralNaImpressora(m_tela->Impressora(), m_appInfo);
        // Has to precede AtualizaMovimentosECF, which is the call that sends the unmarked coupons
        // again. If one mark cannot be cleared the run stops, since the files would otherwise be
        // removed with that coupon still lacking centrally.
        for (int32_t registro : fora.reenviar)
            if (!dados.DesmarcaCupomEnviado(empresa, registro)) return false;
        if (const std::string texto = TextoForaDaBaseCentral(LinhasForaDaBaseCentral(fora, controle.iPonteiroECF));
            !texto.empty())
            MessageBoxA(nullptr, texto.c_str(), kLegendaDuplano, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    }
    // The COO log's entries a cut or a deletion took: said once more before
    // the closing removes the log.
    if (const std::vector<std::string> linhas =
            LinhasLogCOOIncompleto(dados.LogCOOIncompleto(empresa, controle.iPonteiroECF), controle.iPonteiroECF);
        !linhas.empty()) {
        // A warning alone: the run continues after the box, because the lost entries cannot be
        // sent from here.
        std::string texto = "O log de COO não tem os registros destes cupons:\n";
        for (const std::string& linha : linhas) texto += "\n" + linha;
        MessageBoxA(nullptr, texto.c_str(), kLegendaDuplano, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    }
    // The upload must succeed before the first removal. Each removal from here on assumes that the
    // central database already holds the movements.
    if (!dados.AtualizaMovimentosECF(empresa, u, l, false)) return false;
    if (!dados.RemoveArquivosCupons(empresa, u, l)) return false;
    // A day closing keeps these files and the company stays open. In other runs the result of this
    // removal does not decide the outcome, unlike the removals around it.
    if (!fechamentoDia) dados.RemoveArquivosCadastros(empresa, u, l);
    if (!dados.RemoveArquivosMapaResumo(empresa, u, l)) return false;
    if (!dados.RemoveArquivosTrocaOperador(empresa, u, l)) return false;
    // The day closing ends here and leaves the COO log in place; the log is sent and removed in
    // the other runs.
    if (fechamentoDia) return true;

    REG_DPL_LOGCOO log{};
    // No log record for this ECF means nothing is left to send, which counts as success.
    if (!dados.LeLogCOO(empresa, controle.iPonteiroECF, &log)) return true;
    CBibliotecaRostal rostal;
    const auto grava = rostal.Entrada<RostalLogCOOEcfFn>("GravaLogCOO");
    // Without the entry the log cannot reach the central database, so its file is kept and the run
    // reports failure.
    if (!grava) return false;
    CVendaroDados::CarimbaLogCOOAgora(log);
    // A day outside the system's days is never stored as day 0.
    if (log.iData == 0) return false;
    // The log's file goes just after the central database has accepted the record; a refusal
    // leaves it on the till.
    if (!grava(empresa, u, l, log.iPonteiroECF, &log)) return false;
    return dados.RemoveArquivoLogCOO(empresa, u, l);
}

void CVendaroDoc::MostraMovimentosPendentes(bool quatroLinhas, const std::string& legenda, UINT estilo) {
    // Zeroed first, so the box shows zeros rather than stray values for counters that
    // ContaMovimentos leaves alone.
    REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
    CVendaroDados().ContaMovimentos(m_appInfo.GetCodigoEmpresa(), &contagem);
    MessageBoxA(nullptr, TextoMovimentosPendentes(contagem, quatroLinhas).c_str(), legenda.c_str(), estilo);
}

// Runs the synchronisation and reports it, success or not. After a day closing the company remains
// open, otherwise success closes it; in both cases the screen then drops the company's records it
// remembers.
void CVendaroDoc::RelatorioSincronizacao(bool semPergunta, bool fechamentoDia) {
    if (SincronizaMovimentos(semPergunta, fechamentoDia)) {
        if (!fechamentoDia) m_appInfo.FechaEmpresa();
        if (m_tela) m_tela->EsqueceRegistrosEmpresa();
        MessageBoxA(nullptr,
                    "As movimentações realizadas na base de dados local (Filial), foram atualizadas para a base de "
                    "dados central (Matriz) com sucesso!\n\nA emissão de cupom fiscal na base de dados local "
                    "(Filial), também foi finalizada pelo ECF Duplano.",
                    "Tovra ECF Duplano", MB_OK | MB_ICONINFORMATION);
    } else {
        // The company has not been closed on this path, so its code is still there for counting
        // the movements.
        MostraMovimentosPendentes(true, "Tovra ECF Duplano", MB_OK | MB_ICONINFORMATION);
    }
    // Reached after both outcomes: a refused or failed synchronisation closes the document too.
    FechaDocumento();
}
