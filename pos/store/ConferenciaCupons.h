#pragma once
// The printer's counters against the coupons the till stored: what the
// check finds (CVendaroDados::ConfereCuponsImpressos), as data, and the one
// routine that words it for the operator's boxes and the tape.
#include <cstdint>
#include <string>
#include <vector>

// One coupon: its COO and its CCF.
struct SCupomConferido {
    int32_t coo = 0;
    int32_t ccf = 0;
    bool operator==(const SCupomConferido&) const = default;
};

// A run of consecutive CCFs (`de` to `ate`). `coo` the single coupon's COO
// when the run is one coupon the central database holds (else 0); `empresa`
// the company (or "A ou B") of the installation that holds the run.
struct SFaixaCCFs {
    int32_t de = 0;
    int32_t ate = 0;
    int32_t coo = 0;
    std::string empresa;
    bool operator==(const SFaixaCCFs&) const = default;
};

// A coupon the COO log saw only open and nothing here holds, that the check
// cannot settle.
enum class EAberturaNaoConfirmada {
    // Above every other floor: the printer could not say printed or cancelled.
    semResposta,
    // The central database holds it as a sale: the printer could not say
    // whether it was cancelled after.
    vendaSemResposta,
    // The printer cancelled it, and neither the files nor the central
    // database (or, `centralConsultada` false, the files; the central
    // database not answering) hold a record of it.
    canceladoSemRegistro,
};

struct SAberturaNaoConfirmada {
    EAberturaNaoConfirmada tipo = EAberturaNaoConfirmada::semResposta;
    SCupomConferido cupom;
    bool centralConsultada = false;
    bool operator==(const SAberturaNaoConfirmada&) const = default;
};

// Why the files are not this printer's: a coupon past its counter
// (`maiorCCF` over `ccfImpressora`), a COO log entry of another printer's
// serial (`outraSerie`), or one with counters and no serial.
struct SArquivosAlheios {
    bool alemDoContador = false;
    int32_t maiorCCF = 0;
    int32_t ccfImpressora = 0;
    std::string outraSerie;
    std::string serieImpressora;
};

struct SConferenciaCupons {
    enum class EFalha { nenhuma, semNome, ilegivel };
    // The files could not be named (the company's) or read (`arquivoIlegivel`):
    // nothing below is whole.
    EFalha falha = EFalha::nenhuma;
    std::string empresa;
    std::string arquivoIlegivel;
    int32_t ecf = 0;
    std::string caminhoCupons;   // file 1, named by every line
    // The files hold coupons this printer never printed: they count for
    // nothing in the check, and nothing of them is sent as this ECF's.
    bool alheios = false;
    SArquivosAlheios motivoAlheios;
    // Coupons the COO log saw closing that file 1 lacks: nobody holds them
    // (`perdidosDoLog`), or the central database does (`logNaBaseCentral`).
    std::vector<SCupomConferido> perdidosDoLog;
    std::vector<SCupomConferido> logNaBaseCentral;
    // The printer's CCFs past everything that knows them: nobody holds them
    // (`perdidos`; `centralConsultada` whether the central database
    // answered), the central database does (`naBaseCentral`), or another
    // company of the installation does (`deOutras`).
    std::vector<SFaixaCCFs> perdidos;
    bool centralConsultada = false;
    std::vector<SFaixaCCFs> naBaseCentral;
    std::vector<SFaixaCCFs> deOutras;
    // Openings the check could not settle, in the order found.
    std::vector<SAberturaNaoConfirmada> naoConfirmadas;
    // Coupons the printer cancelled that the central database holds as sales
    // while the files lost the cancellation (when weighed).
    std::vector<SCupomConferido> cancelamentosAusentes;

    // Nothing lost: the sale goes on (what is said aside, it may still be).
    bool SemPerdas() const {
        return falha == EFalha::nenhuma && !alheios && perdidosDoLog.empty() && perdidos.empty();
    }
};

// The operator's lines of a check, in the order found: `faltando` the
// coupons lost (or the files' failure), `naBaseCentral` those the central
// database or another company holds, `naoConfirmados` and
// `cancelamentosAusentes` as their findings.
struct SLinhasConferenciaCupons {
    std::vector<std::string> faltando, naBaseCentral, naoConfirmados, cancelamentosAusentes;
};

SLinhasConferenciaCupons LinhasConferenciaCupons(const SConferenciaCupons& c);

// The line of one lost cancellation of ECF `ecf`, file 1 at `caminhoCupons`.
std::string LinhaCancelamentoAusente(const SCupomConferido& cupom, int32_t ecf, const std::string& caminhoCupons);
