// The document's printer and fiscal-menu commands: drawer, printer
// configuration with its rates report, printer information report, X
// reading, help, and the fiscal menu's entries of the utility library.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WaitCursor.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"
#include "pos/store/Legendas.h"

namespace {

constexpr const char* kTovra = "Tovra ECF";

// "1800" -> "18,00": the rate in hundredths, four digits, a comma before the last two.
std::string TextoTaxa(uint16_t centesimos) {
    char digitos[16];
    std::snprintf(digitos, sizeof digitos, "%.4i", static_cast<int>(centesimos));
    std::string texto = digitos;
    texto.insert(texto.size() - 2, ",");
    return texto;
}

}  // namespace

std::string CVendaroDoc::TextoAliquotas(const std::vector<_REG_JQIMP_ALIQUOTA>& aliquotas) {
    std::string texto = "\n--- Posições/Códigos Alíquotas ICMS ---\n";
    char linha[64];
    for (const auto& a : aliquotas) {
        if (a.cEhICMS != 1) continue;
        std::snprintf(linha, sizeof linha, "%.2i T%s%%\n", static_cast<int>(a.cIndice), TextoTaxa(a.iAliquota).c_str());
        texto += linha;
    }
    texto += "\n--- Posições/Códigos Alíquotas ISS ---\n";
    for (const auto& a : aliquotas) {
        if (a.cEhICMS == 1) continue;
        std::snprintf(linha, sizeof linha, "%.2i S%s%%\n", static_cast<int>(a.cIndice), TextoTaxa(a.iAliquota).c_str());
        texto += linha;
    }
    return texto;
}

std::string CVendaroDoc::TextoFormasPagamento(const std::vector<_REG_JQIMP_MEIO_PAGAMENTO>& formas) {
    std::string texto = "\n--- Descrição das Formas de Pagamento ---\n";
    char linha[80];
    for (const auto& f : formas) {
        std::snprintf(linha, sizeof linha, "%.2i %.38s\n", static_cast<int>(f.cIndice), f.cDescricao);
        texto += linha;
    }
    return texto;
}

namespace {

// The rates report's text; empty when the printer cannot list its rates.
std::string RelatorioAliquotas() {
    std::vector<_REG_JQIMP_ALIQUOTA> aliquotas;
    if (!RetornoAliquotas(aliquotas)) return {};
    return CVendaroDoc::TextoAliquotas(aliquotas);
}

std::string RelatorioFormasPagamento() {
    std::vector<_REG_JQIMP_MEIO_PAGAMENTO> formas;
    if (!VerificaDescricaoFormasPagamento(formas)) return {};
    return CVendaroDoc::TextoFormasPagamento(formas);
}

void Imprime(std::string texto) {
    if (texto.empty()) return;
    RelatorioGerencial(texto.data());
}

}  // namespace

void CVendaroDoc::OnMenuAbrirGaveta() {
    if (!IniciaComando(cmd::AbrirGaveta)) return;
    bool aberta = true;
    if (VerificaEstadoGaveta(aberta) && !aberta) AcionaGaveta();
}

void CVendaroDoc::OnMenuConfigurarImpressoraFiscal() {
    REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    if (!ConfiguraImpressoraFiscal(controle.cModuloTEF != 0)) return;
    // The session carries the model and port chosen now, as a start would:
    // what names the printer (the Mapa Resumo, the quantity limit) follows it.
    std::string modelo, porta, cheque;
    if (PegaModeloPortaRegistry(&modelo, &porta, &cheque)) {
        std::memset(controle.cModeloImpressora, 0, sizeof controle.cModeloImpressora);
        std::memcpy(controle.cModeloImpressora, modelo.data(), std::min(modelo.size(), sizeof controle.cModeloImpressora - 1));
        std::memset(controle.cPortaImpressora, 0, sizeof controle.cPortaImpressora);
        std::memcpy(controle.cPortaImpressora, porta.data(), std::min(porta.size(), sizeof controle.cPortaImpressora - 1));
        controle.cImprimeCheque = cheque == "1" ? 1 : 0;
    }
    FinalizaImpressoraFiscal();
    InicializaImpressoraFiscal();
    if (!VerificaImpressoraLigada()) {
        MessageBoxA(nullptr, "Erro de comunicação.\n\nA impressora fiscal está desligada ou desconectada.", kTovra,
                    MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return;
    }
    if (!VinculaOutraImpressora()) return;
    std::string retorno;
    RetornoImpressora(&retorno);
    char texto[1024];
    std::snprintf(texto, sizeof texto,
                  "A conectividade com a impressora fiscal está OK.\n\n%s\n\nDeseja emitir uma Leitura X para "
                  "conferir os índices das alíquotas e formas de pagamento no Tovra ECF?",
                  retorno.c_str());
    if (MessageBoxA(nullptr, texto, kTovra, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) != IDYES) return;
    if (!m_tela || !m_tela->IdentificaImpressora(false)) return;
    Imprime(RelatorioAliquotas());
    FechaRelatorioGerencial();
    m_tela->RegistraLogCOO(6);
}

// Another model answers with another serial number: the binding to the
// printer configured before is dropped, and the new one is bound as the
// company's opening binds it (the operator asked to use it, its ECF taken).
// Refused, the next command asks again. The drop is the operator's choice
// and is written to the control file at once: a till stopped before the new
// printer is bound reads no old serial at its next start (which would refuse
// the new printer for good) and asks to bind it there. A drop the control
// file does not take is no drop: the old binding stays, in memory as in the
// file, the operator is told, and nothing is bound.
bool CVendaroDoc::VinculaOutraImpressora() {
    REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string vinculada =
        TextoAparado(TextoDoCampo(controle.cNumeroSerie));
    std::string serie;
    REG_DPL_ECF ecf{};
    if (vinculada.empty() || !CVendaroFormViewLogica::LeECFPorNumeroSerie(m_appInfo, serie, ecf) ||
        IguaisSemCaixa(serie, vinculada))
        return true;
    const REG_DPL_CONTROLE anterior = controle;
    std::memset(controle.cNumeroSerie, 0, sizeof controle.cNumeroSerie);
    if (!CVendaroDados().GravaControle(controle)) {
        controle = anterior;
        const std::string texto =
            "Identificação de impressora.\n\nO arquivo de controle " + m_appInfo.GetNomeArquivoControle() +
            " não pôde ser gravado: a impressora fiscal de série " + vinculada + " continua vinculada ao ECF " +
            std::to_string(controle.iPonteiroECF) + " e a impressora conectada (série " + TextoAparado(serie) +
            ") não foi vinculada. O vínculo não foi alterado; a porta escolhida ficou gravada.\n\nVerifique o "
            "disco (espaço livre, permissões) e escolha a "
            "impressora de novo em \"Arquivo > Configurar Impressora Fiscal...\".";
        MessageBoxA(nullptr, texto.c_str(), kTovra, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return false;
    }
    if (m_tela) m_tela->IdentificaImpressora(false);
    return true;
}

void CVendaroDoc::OnMenuRelatorioInformacoesImpressora() {
    bool impresso = false;
    {
        CWaitCursor espera;
        if (!IniciaComando(cmd::RelatorioInformacoesImpressora)) return;
        impresso = ImprimeConfiguracoesImpressora();
    }
    if (!impresso) {
        MessageBoxA(nullptr, "Não foi possivel emitir o relatório de informações da impressora.", kTovra,
                    MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        return;
    }
    if (m_tela) m_tela->RegistraLogCOO(6);
    std::string retorno;
    RetornoImpressora(&retorno);
    char texto[1024];
    std::snprintf(texto, sizeof texto,
                  "Conectividade com a impressora fiscal está OK.\n\n%s\n\nDeseja emitir uma leitura X para "
                  "configurar os índices das alíquotas e formas de pagamento no Tovra ECF?",
                  retorno.c_str());
    if (MessageBoxA(nullptr, texto, kTovra, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) != IDYES) return;
    if (!m_tela || !m_tela->IdentificaImpressora(false)) return;
    Imprime(RelatorioAliquotas() + RelatorioFormasPagamento());
    FechaRelatorioGerencial();
    m_tela->RegistraLogCOO(6);
}

void CVendaroDoc::OnMenuLeituraX() {
    if (!IniciaComando(cmd::LeituraX)) return;
    bool feita = false;
    {
        CWaitCursor espera;
        feita = ::LeituraX();
    }
    if (feita) {
        if (m_tela) m_tela->RegistraLogCOO(2);
        return;
    }
    MessageBoxA(nullptr, "Não foi possivel emitir a leitura X.", kTovra, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
}

void CVendaroDoc::OnMenuAjuda() {
    if (mostraAjuda) mostraAjuda(true);
}

void CVendaroDoc::OnMenuConteudoIndice() {
    if (mostraAjuda) mostraAjuda(false);
}

// ---------------------------------------------------------------- fiscal menu

namespace {

// A managerial report under the report mark: a till killed while the
// printer holds it open closes it at its next start.
template <typename Relatorio>
bool RelatorioGerencialMarcado(Relatorio&& relatorio) {
    GravaMarcaRelatorioGerencial(true);
    const bool impresso = relatorio();
    GravaMarcaRelatorioGerencial(false);
    return impresso;
}

}  // namespace

// The prelude of `id`, then the report entry `nome`; true with its result.
#define ZT_RELATORIO_NUVREL(id, nome)                                        \
    if (!IniciaComando(id)) return;                                          \
    const auto entrada = m_nuvrel.Entrada<PFN_JQL_Relatorio>(nome);          \
    if (!entrada) return;

void CVendaroDoc::OnMenuLMFC() {
    if (!IniciaComando(cmd::LMFC)) return;
    const auto lmf = m_nuvrel.Entrada<PFN_JQL_LMF>("_JQL_LMF");
    if (lmf && lmf(1) && m_tela) m_tela->RegistraLogCOO(12);
}

void CVendaroDoc::OnMenuLMFS() {
    if (!IniciaComando(cmd::LMFS)) return;
    const auto lmf = m_nuvrel.Entrada<PFN_JQL_LMF>("_JQL_LMF");
    if (lmf && lmf(0) && m_tela) m_tela->RegistraLogCOO(12);
}

void CVendaroDoc::OnMenuEspelhoMFD() {
    ZT_RELATORIO_NUVREL(cmd::EspelhoMFD, "_JQL_EspelhoMFD")
    entrada();
}

void CVendaroDoc::OnMenuArqMFD() {
    ZT_RELATORIO_NUVREL(cmd::ArqMFD, "_JQL_ArqMFD")
    entrada();
}

void CVendaroDoc::OnMenuTabelaProdutos() {
    ZT_RELATORIO_NUVREL(cmd::TabelaProdutos, "_JQL_TabProdutos")
    entrada();
}

void CVendaroDoc::OnMenuEstoque() {
    ZT_RELATORIO_NUVREL(cmd::Estoque, "_JQL_Estoque")
    entrada();
}

// The DAVs' report is a managerial report of its own: the COO log gets its
// entry (kind 6) once it printed, so the movements file lists it, also when
// its file could not be written afterwards (the printer's COO moved).
void CVendaroDoc::OnMenuDAVEmitidos() {
    ZT_RELATORIO_NUVREL(cmd::DAVEmitidos, "_JQL_DAVs")
    const auto coo = [] {
        char numero[32] = {};
        return ::NumeroCupom(numero) ? std::strtol(numero, nullptr, 10) : -1L;
    };
    const long antes = coo();
    const bool impresso = entrada();
    if (m_tela && (impresso || (antes >= 0 && coo() != antes))) m_tela->RegistraLogCOO(6);
}

void CVendaroDoc::OnMenuMovimentosECF() {
    if (!IniciaComando(cmd::MovimentosECF)) return;
    const auto movimentos = m_nuvrel.Entrada<PFN_JQL_Movimentos>("_JQL_Movimentos");
    if (movimentos) movimentos(0, 0, 0, 0, 0);
}

// The fiscal menu's reports print as managerial reports: one that did not
// print says so, and on a brand that has none, why.
void CVendaroDoc::OnMenuMeiosPagamento() {
    ZT_RELATORIO_NUVREL(cmd::MeiosPagamento, "_JQL_MeiosPagamento")
    if (RelatorioGerencialMarcado(entrada)) {
        if (m_tela) m_tela->RegistraLogCOO(6);
        return;
    }
    MessageBoxA(nullptr,
                TextoRelatorioNaoImpresso("Os Meios de Pagamento não podem ser impressos",
                                          "Não foi possível emitir o relatório de meios de pagamento.")
                    .c_str(),
                kLegendaDuplano, MB_OK | MB_ICONWARNING);
}

void CVendaroDoc::OnMenuIdentificacaoPAFECF() {
    ZT_RELATORIO_NUVREL(cmd::IdentificacaoPAFECF, "_JQL_IdentificacaoPAFECF")
    if (RelatorioGerencialMarcado(entrada)) {
        if (m_tela) m_tela->RegistraLogCOO(6);
        return;
    }
    MessageBoxA(nullptr,
                TextoRelatorioNaoImpresso("A Identificação do PAF-ECF não pode ser impressa",
                                          "Não foi possível emitir a identificação do PAF-ECF.")
                    .c_str(),
                kLegendaDuplano, MB_OK | MB_ICONWARNING);
}

void CVendaroDoc::OnMenuVendasPeriodo() {
    ZT_RELATORIO_NUVREL(cmd::VendasPeriodo, "_JQL_VendaPeriodo")
    entrada();
}

void CVendaroDoc::OnMenuIndiceTecnicoProducao() {
    ZT_RELATORIO_NUVREL(cmd::IndiceTecnicoProducao, "_JQL_TabIndiceTecnicoProducao")
    entrada();
}

void CVendaroDoc::OnMenuParametrosConfiguracao() {
    if (!IniciaComando(cmd::ParametrosConfiguracao)) return;
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const bool impresso =
        RelatorioGerencialMarcado([&] { return JQImprimeParametrizacao(controle.iFilial, controle.iPonteiroECF); });
    if (m_tela) m_tela->RegistraLogCOO(6);
    if (impresso) return;
    // The report goes through the printer's managerial report, which some
    // brands do not have.
    MessageBoxA(nullptr,
                TextoRelatorioNaoImpresso("Os Parâmetros de Configuração não podem ser impressos",
                                          "Não foi possível emitir os Parâmetros de Configuração.")
                    .c_str(),
                kLegendaDuplano, MB_OK | MB_ICONWARNING);
}

void CVendaroDoc::OnMenuDownloadMemoriaFiscal() {
    // The download runs the MFD mirror's entry; no printer identification.
    ZT_RELATORIO_NUVREL(cmd::DownloadMemoriaFiscal, "_JQL_EspelhoMFD")
    entrada();
}

#undef ZT_RELATORIO_NUVREL
