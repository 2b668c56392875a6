// The utility library's session and its reports on the fiscal printer.
//
// Managerial reports go through the printer layer: find (or register) the
// report by name, open it, print the lines, close it. A report counts as
// printed only when every step succeeded. No exception leaves an entry.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dates/ZTDia.h"
#include "foundation/errors/PontoMorte.h"
#include "foundation/registry/Aplicativo.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Texto.h"
#include "platform/win/ExcecaoCapturada.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/nuvrel/NuvrelDAVs.h"
#include "suite/nuvrel/NuvrelMenuFiscal.h"
#include "suite/nuvrel/NuvrelSintegra.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr BYTE kSemRelatorioGerencial = 255;

// The session is created on the first call and lives until the program ends. _JQL_Inicializa, the
// reports and JQLSessao all reach this same object.
SSessaoNuvrel& SessaoAtual() {
    static SSessaoNuvrel s;
    return s;
}

// The returns before the opening leave nothing to close. Once the report is open, a failed line
// does not end the function: the remaining lines and the closing still run, and the failure only
// shows in the result.
bool ImprimeRelatorioGerencial(const std::string& nome, const std::vector<std::string>& linhas) {
    if (!VerificaImpressoraLigada()) return false;
    // The search succeeds with no number (255) for a name the printer does
    // not hold yet: that report is programmed first.
    BYTE indice = kSemRelatorioGerencial;
    // A failed search and a successful one that leaves 255 both lead to registration.
    // CadastraRelatorioGerencial gets the same variable, whose number is then opened.
    const bool achado = BuscaIndiceRelatorioGerencial(nome, indice) && indice != kSemRelatorioGerencial;
    if (!achado && !CadastraRelatorioGerencial(nome, indice)) return false;
    if (!AbreRelatorioGerencial(indice)) return false;
    bool ok = true;
    for (const auto& linha : linhas) {
        // A copy of the line, because the printer call takes a writable buffer, with the line
        // break added.
        std::string texto = linha + "\n";
        // The call stands to the left of && so that it runs even when ok is already false. Written
        // the other way round, the first failure would skip the rest of the lines.
        ok = RelatorioGerencial(texto.data()) && ok;
    }
    PontoMorte(morte::RelatorioGerencialAntesFechar);
    // Same order of operands: the closing must run after a failed line too, or the report would
    // stay open on the printer.
    ok = FechaRelatorioGerencial() && ok;
    return ok;
}

// The barrier the entries put around their bodies: any exception is recorded and becomes false,
// the same answer as an ordinary failure. Being noexcept, it would end the program if the
// recording itself threw.
template <class Corpo>
bool Protege(Corpo&& corpo) noexcept {
    try {
        return corpo();
    } catch (...) {
        RegistraExcecaoCapturada("nuvrel: relatório gerencial");
        return false;
    }
}

}  // namespace

// The result of Protege is dropped, so a failure here shows only in the record of the exception. A
// null company name is stored as an empty text.
void _JQL_Inicializa(const char* empresa, uint16_t usuario, int32_t sessao) {
    Protege([&] {
        SessaoAtual() = SSessaoNuvrel{empresa ? empresa : "", usuario, sessao};
        return true;
    });
}

bool _JQL_LMF(int32_t completa) {
    return Protege([&] {
        // The fiscal memory of the current month, printed.
        const CZTDia hoje = CZTDia::Hoje();
        const WORD fim = hoje.ParaDMA();
        const WORD inicio = hoje.PrimeiroDiaDoMes().ParaDMA();
        // A zero day number counts as no date and stops the reading before the printer is touched.
        // On the 17th of a month the range goes from the 1st to the 17th.
        if (!fim || !inicio) return false;
        return VerificaImpressoraLigada() && LeituraMemoriaFiscal(1, inicio, fim, completa != 0, false, "");
    });
}

bool _JQL_IdentificacaoPAFECF() {
    return Protege([] {
        // The version text follows the open company's state, as the file list's N2.
        REG_DPL_CONTROLE controle{};
        // strnlen because a state that fills the whole field has no terminator. When the control
        // record cannot be read, the state is empty and the report is still printed.
        const std::string uf =
            LeControleLocal(&controle) ? std::string(controle.cUF, strnlen(controle.cUF, sizeof controle.cUF)) : "";
        const std::string cnpj = DesenvolvedorPAF().cnpj;
        const std::string versao = VersaoPAF(uf);
        return ImprimeRelatorioGerencial("IDENT. PAF-ECF", {
                                                               "IDENTIFICAÇÃO DO PAF-ECF",
                                                               "Nome do aplicativo: Tovra ECF",
                                                               "Versão: " + versao,
                                                               "CNPJ do desenvolvedor: " + cnpj,
                                                               "Empresa: " + SessaoAtual().empresa,
                                                           });
    });
}

bool _JQL_MeiosPagamento() {
    return Protege([] {
        std::vector<_REG_JQIMP_MEIO_PAGAMENTO> formas;
        if (!VerificaImpressoraLigada() || !VerificaDescricaoFormasPagamento(formas)) return false;
        std::vector<std::string> linhas{"MEIOS DE PAGAMENTO"};
        for (const auto& f : formas) {
            std::string descricao(f.cDescricao, strnlen(f.cDescricao, sizeof f.cDescricao));
            char valor[64] = {};
            // A payment form whose amount cannot be read keeps its line with a blank amount. The
            // buffer is cleared because the failed call may have left part of a text in it.
            if (!ValorFormaPagamento(descricao, valor)) valor[0] = '\0';
            linhas.push_back(CJQLGenerica::FormataCampo(descricao, 30, false, false) + " " +
                             CJQLGenerica::FormataCampo(valor, 15, true, false));
        }
        return ImprimeRelatorioGerencial("MEIOS DE PAGTO", linhas);
    });
}

// Gives the maker's name when its printers take no managerial report, and an empty text for other
// makers or when no model is configured.
std::string MarcaSemRelatorioGerencial() {
    std::string modelo;
    if (!PegaModeloPortaRegistry(&modelo, nullptr, nullptr)) return "";
    const auto inicio = modelo.find_first_not_of(' ');
    if (inicio == std::string::npos) return "";
    // The first word of the model: "  epson X1" gives "epson". With a single word, find returns
    // npos, and the oversized count is cut by substr at the end of the text.
    const std::string marca = modelo.substr(inicio, modelo.find(' ', inicio) - inicio);
    return ParaMaiusculas(marca) == "EPSON" ? "Epson" : "";
}

std::string TextoRelatorioNaoImpresso(const std::string& naoImprime, const std::string& generico) {
    const std::string marca = MarcaSemRelatorioGerencial();
    if (marca.empty()) return generico;
    return naoImprime + ": as impressoras fiscais " + marca + " não têm relatório gerencial.";
}

bool JQImprimeParametrizacao(uint16_t filial, uint16_t ponteiroECF) {
    return Protege([&] {
        std::string modelo, cheque;
        // The result is not tested: if the configuration cannot be read, the report still goes out
        // with modelo as the call left it.
        PegaModeloPortaRegistry(&modelo, nullptr, &cheque);
        // The model's reading leaves its port untouched: the port is the one
        // the configuration stored for that maker's library.
        const std::string porta = PortaImpressoraConfigurada();
        return ImprimeRelatorioGerencial("PARAM. CONFIG.", {
                                                               "PARÂMETROS DE CONFIGURAÇÃO",
                                                               "Filial: " + std::to_string(filial),
                                                               "ECF: " + std::to_string(ponteiroECF),
                                                               "Modelo: " + modelo,
                                                               "Porta: " + porta,
                                                           });
    });
}

// The DAV report receives the printing function as an argument, so it goes through the same
// search, opening and closing as the reports above.
bool _JQL_DAVs() { return JQLDAVsEmitidos(ImprimeRelatorioGerencial); }
bool _JQL_VendaPeriodo() { return JQLVendaPeriodo(); }

// A reference to the live object, not a copy: a caller that keeps it sees the values of a later
// _JQL_Inicializa.
const SSessaoNuvrel& JQLSessao() { return SessaoAtual(); }
