// The Bematech-style commands over the simulated printer. Every command opens
// one session (lock, load), runs, and commits what changed.
#include "devices/makers/bemaprotocolo/BemaFamily.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "devices/ecf/EcfFiles.h"

using namespace ecfsim;

namespace bemafamily {

// The two numbers are the maker's number for its first managerial report and how many reports it
// has. The flag makes SerialText pad the serial, and the last text names the file
// LeituraMemoriaFiscal writes in serial mode.
const Flavor kBematech{Brand::Bematech, "BemaFI32.ini", "Sistema", "Path", "Porta", 1, 30, true, "Retorno.txt"};
const Flavor kElgin{Brand::Elgin, "Elgin.ini", "Sistema", "Path", "Porta", 0, 20, false, "Impressão.txt"};
const Flavor kSweda{Brand::Sweda, "SWC.ini", "SWEDA", "DIRETORIO", "PORTA", 1, 30, true, "Retorno.txt"};

namespace {

// An empty result means there is no settings folder. FilesFolder and Port test for it and use
// their defaults instead of reading an ini.
std::string IniPath(const Flavor& f) {
    std::string folder = SettingsFolder();
    return folder.empty() ? std::string() : folder + f.iniFile;
}

// Several refusals collapse into kStatusNot600 here. Command hands the exact EcfErr to SetStatus
// first, so the finer cause is not carried by the return code alone.
int Code(EcfErr e) {
    switch (e) {
    case EcfErr::Ok: return kOk;
    case EcfErr::InvalidParam: return kBadParam;
    case EcfErr::RateNotProgrammed: return kRateNotProgrammed;
    case EcfErr::NotAnswering: return kCommError;
    default: return kStatusNot600;
    }
}

// Used directly by the queries: the body returns the final code itself and SetStatus is not called
// from here, so asking for a counter does not replace the result of the command before it.
// kCommError is the code handed over for a session that fails.
template <class Body>
int Run(const Flavor& f, Body&& body) {
    return RunOnPrinter(f.brand, Port(f), kCommError, std::forward<Body>(body));
}

// A command proper: its result sets the status bytes.
template <class Body>
int Command(const Flavor& f, Body&& body) {
    // SetStatus runs for success as well as for refusal, inside the session, so the new status
    // belongs to the same state the body worked on. A check made before this call returns without
    // setting any status.
    return Run(f, [&](CEcfSim& sim) {
        EcfErr e = body(sim);
        sim.SetStatus(e);
        return Code(e);
    });
}

// Cents, with two implied decimals: "1050" and "10,50" both give 1050. Empty text gives nullopt,
// which makes the value mandatory for callers that use this directly.
std::optional<int64_t> Amount2(const char* text) { return ParseAmount(Arg(text), 2, 2); }

// For optional amounts. Both empty and unreadable text return 0, so the caller has to look at ok
// to tell them apart.
int64_t Amount2OrZero(const char* text, bool& ok) {
    ok = true;
    if (Trim(Arg(text)).empty()) return 0;
    auto v = Amount2(text);
    if (!v) ok = false;
    return v.value_or(0);
}

// Turns the maker's report number into the 1-based place the simulator uses. With reportBase 1,
// "1" stays 1; with reportBase 0, "0" becomes 1 and "19" becomes 20. Unreadable text returns 0
// with ok false, so ok is tested before the index is used.
int CoreReport(const Flavor& f, const std::string& indexText, bool& ok) {
    auto n = ParseInt(indexText);
    ok = n.has_value();
    return n ? static_cast<int>(*n) - f.reportBase + 1 : 0;
}

// The pointer leads into the state's own fiscalMemory. Use it within the session that supplied the
// state, and not after a record has been added.
const ZRecord* LastZ(const EcfState& s) { return s.fiscalMemory.empty() ? nullptr : &s.fiscalMemory.back(); }

std::string SerialText(const Flavor& f, const EcfState& s) {
    return f.paddedSerial ? PadRight(s.serial, 20) : s.serial;
}

}  // namespace

// Turns a null argument into empty text, so the commands need a single test, for empty, to cover
// both.
std::string Arg(const char* text) { return text ? std::string(text) : std::string(); }

// A null out is skipped, which lets callers leave out answers they do not want. No buffer size is
// passed: the caller must provide room for the whole shaped answer and its terminator.
void Put(char* out, const std::string& answer) {
    if (!out) return;
    const std::string text = ShapeAnswer(answer);
    // The extra byte copies the terminating NUL that c_str() guarantees.
    std::memcpy(out, text.c_str(), text.size() + 1);
}

// Returns the folder for generated files, always ending in a slash so that a file name can be
// appended directly. The ini path wins; without one, a "files/" folder under the printer's own
// folder is used. Calling it also creates the folder.
std::string FilesFolder(const Flavor& f) {
    std::string ini = IniPath(f);
    std::string folder = ini.empty() ? std::string() : ReadIni(ini, f.iniSection, f.pathKey);
    if (folder.empty()) folder = PrinterFolder(f.brand, Port(f)) + "files/";
    // Ini paths may be written with backslashes; they must be turned before the loop below, which
    // splits on forward slashes.
    for (auto& c : folder)
        if (c == '\\') c = '/';
    // back() needs a non-empty string, which the default above ensures.
    if (folder.back() != '/') folder += '/';
    // Creates each level in turn, because mkdir makes just one: for "/a/b/" it tries "/", "/a/"
    // and "/a/b/". Levels that exist already simply fail, and the result is not looked at; a
    // folder that could not be made shows up when the file is written.
    std::string cur;
    for (char c : folder) {
        cur += c;
        if (c == '/') ::mkdir(cur.c_str(), 0755);
    }
    return folder;
}

// The port is part of the printer's identity: with the brand it selects the session in Run and the
// folder in PrinterFolder. A missing setting therefore addresses the same simulated printer as an
// explicit COM1.
std::string Port(const Flavor& f) {
    std::string ini = IniPath(f);
    std::string port = ini.empty() ? std::string() : ReadIni(ini, f.iniSection, f.portKey);
    return port.empty() ? "COM1" : port;
}

// ---------------------------------------------------------------------------
// Fiscal day

int AberturaDoDia(const Flavor& f, const char* valor, const char* forma) {
    // The opening amount is optional: empty or null opens with 0. Text that is present but
    // unreadable is refused before the simulator is asked to do anything.
    return Command(f, [&](CEcfSim& sim) {
        bool ok;
        int64_t v = Amount2OrZero(valor, ok);
        if (!ok) return EcfErr::InvalidParam;
        return sim.OpenDay(v, Arg(forma));
    });
}

int Sangria(const Flavor& f, const char* valor) {
    // Unlike the day opening, a value is mandatory here: empty text makes Amount2 fail and gives
    // InvalidParam.
    return Command(f, [&](CEcfSim& sim) {
        auto v = Amount2(valor);
        return v ? sim.Withdrawal(*v) : EcfErr::InvalidParam;
    });
}

int Suprimento(const Flavor& f, const char* valor, const char* forma) {
    return Command(f, [&](CEcfSim& sim) {
        auto v = Amount2(valor);
        return v ? sim.Supply(*v, Arg(forma)) : EcfErr::InvalidParam;
    });
}

int ReducaoZ(const Flavor& f, const char* data, const char* hora) {
    // Starts from the simulator's clock and replaces date and time independently, so a caller may
    // give either one alone. With "31/12/24" and no time, the stamp is 20241231 at the simulator's
    // current time. A bad text is refused before ZReduction runs.
    return Command(f, [&](CEcfSim& sim) {
        Clock stamp = sim.Now();
        if (!Trim(Arg(data)).empty()) {
            auto d = ParseDate(Arg(data));
            if (!d) return EcfErr::InvalidParam;
            stamp.date = *d;
        }
        if (!Trim(Arg(hora)).empty()) {
            auto t = ParseTime(Arg(hora));
            if (!t) return EcfErr::InvalidParam;
            stamp.time = *t;
        }
        return sim.ZReduction(stamp);
    });
}

int LeituraX(const Flavor& f) {
    return Command(f, [&](CEcfSim& sim) { return sim.XReading(); });
}

int LeituraXSerial(const Flavor& f) {
    // Worked out before the session starts; the lambda captures the finished path.
    std::string folder = FilesFolder(f);
    return Command(f, [&](CEcfSim& sim) {
        auto lines = sim.XReadingLines();
        lines.insert(lines.begin(), "LEITURA X");
        // A file that cannot be written is reported as WrongState, which Code turns into
        // kStatusNot600.
        return WriteLines(folder + "Retorno.txt", lines) ? EcfErr::Ok : EcfErr::WrongState;
    });
}

int MapaResumo(const Flavor& f) {
    // Builds the summary of the latest Z reduction and prints it as a managerial report, using the
    // open, text, close sequence of the simulator. The first step that fails ends the command with
    // its error.
    return Command(f, [&](CEcfSim& sim) {
        // Null when no reduction has been made yet; the text then says so instead of listing
        // totals.
        const ZRecord* z = LastZ(sim.State());
        if (auto e = sim.OpenReport(1); e != EcfErr::Ok) return e;
        std::string text = "MAPA RESUMO\n";
        if (z) {
            text += "CRZ " + Digits(z->crz, 4) + "  Movimento " + DateText(z->movementDate, true, true) + "\n";
            text += "COO inicial " + Digits(z->totals.firstCoo, 6) + "  final " + Digits(z->coo, 6) + "\n";
            text += "Venda bruta " + Money(z->totals.GrossSales()) + "\n";
            text += "Grande total " + Money(z->grandTotal) + "\n";
        } else {
            text += "Sem redução Z\n";
        }
        if (auto e = sim.ReportText(text); e != EcfErr::Ok) return e;
        return sim.CloseReport();
    });
}

// ---------------------------------------------------------------------------
// Coupon

int AbreCupom(const Flavor& f, const char* doc, const char* nome, const char* endereco) {
    return Command(f, [&](CEcfSim& sim) { return sim.OpenCoupon(Arg(doc), Arg(nome), Arg(endereco)); });
}

int UsaUnidadeMedida(const Flavor& f, const char* unidade) {
    return Command(f, [&](CEcfSim& sim) { return sim.SetUnit(Arg(unidade)); });
}

int AumentaDescricaoItem(const Flavor& f, const char* descricao) {
    return Command(f, [&](CEcfSim& sim) { return sim.ExtendDescription(Arg(descricao)); });
}

int VendeItem(const Flavor& f, const char* codigo, const char* descricao, const char* aliquota, const char* tipoQtd,
              const char* qtd, int casas, const char* preco, const char* tipoDesc, const char* desconto) {
    // Quantity and price both reach SellItem in thousandths, whatever form the caller used. At
    // most one of the discount and the percentage is non-zero. The surcharge and the unit are
    // passed as 0 and empty, since this command has no arguments for them.
    return Command(f, [&](CEcfSim& sim) {
        std::string kind = Upper(Trim(Arg(tipoQtd)));
        if (kind != "I" && kind != "F") return EcfErr::InvalidParam;
        if (casas != 2 && casas != 3) return EcfErr::InvalidParam;
        // "I" is a whole quantity, so "2" gives 2000. "F" has three implied decimals, so "1500"
        // also means 1.5 and gives 1500.
        auto q = ParseAmount(Arg(qtd), kind == "F" ? 3 : 0, 3);
        // casas is how many decimals the price text implies: "150" with 2 and "1500" with 3 both
        // give 1500, that is 1.50.
        auto p = ParseAmount(Arg(preco), casas, 3);
        if (!q || !p) return EcfErr::InvalidParam;
        std::string dk = Trim(Arg(tipoDesc));
        int64_t discount = 0;
        int32_t percent = 0;
        // The discount type is checked just when there is a discount text, so a caller with no
        // discount may leave the type empty.
        if (!Trim(Arg(desconto)).empty()) {
            auto d = ParseAmount(Arg(desconto), 2, 2);
            if (!d || (dk != "$" && dk != "%")) return EcfErr::InvalidParam;
            // The same parsed number is cents for "$" and hundredths of a percent for "%": "1000"
            // is 10,00 in money or 10.00%.
            if (dk == "$") discount = *d;
            else percent = static_cast<int32_t>(*d);
        }
        return sim.SellItem(Arg(codigo), Arg(descricao), Arg(aliquota), *q, *p, discount, percent, 0, "");
    });
}

int VendeItemDepartamento(const Flavor& f, const char* codigo, const char* descricao, const char* aliquota,
                          const char* preco, const char* qtd, const char* acrescimo, const char* desconto,
                          const char* depto, const char* unidade) {
    // Quantity and price always have three implied decimals here, so no type or decimal count is
    // needed. Discount and surcharge are both money amounts in cents, and either may be empty.
    // Note that price comes before quantity in the arguments but after it in SellItem.
    return Command(f, [&](CEcfSim& sim) {
        auto p = ParseAmount(Arg(preco), 3, 3);
        auto q = ParseAmount(Arg(qtd), 3, 3);
        bool okA, okD;
        int64_t acr = Amount2OrZero(acrescimo, okA), des = Amount2OrZero(desconto, okD);
        if (!p || !q || !okA || !okD) return EcfErr::InvalidParam;
        auto dep = ParseInt(Arg(depto));
        // An empty department is accepted; any other text must be a whole number from 1 to 20.
        if (!Trim(Arg(depto)).empty() && (!dep || *dep < 1 || *dep > 20)) return EcfErr::InvalidParam;
        return sim.SellItem(Arg(codigo), Arg(descricao), Arg(aliquota), *q, *p, des, 0, acr, Arg(unidade));
    });
}

int CancelaItemGenerico(const Flavor& f, const char* numero) {
    return Command(f, [&](CEcfSim& sim) {
        auto n = ParseInt(Arg(numero));
        // Zero is refused because CancelItem(0) is how CancelaItemAnterior asks for the previous
        // item; letting it through would cancel an item the caller did not name.
        if (!n || *n < 1) return EcfErr::InvalidParam;
        return sim.CancelItem(static_cast<int>(*n));
    });
}

int CancelaItemAnterior(const Flavor& f) {
    return Command(f, [&](CEcfSim& sim) { return sim.CancelItem(0); });
}

int CancelaCupom(const Flavor& f) {
    return Command(f, [&](CEcfSim& sim) { return sim.CancelCoupon(); });
}

int IniciaFechamentoCupom(const Flavor& f, const char* acrDesc, const char* tipo, const char* valor) {
    // Starts the totalising step with a surcharge ("A") or a discount ("D"), as money or as a
    // percentage. Both selectors are required even when the value is empty and so counts as 0.
    // With "%", "1000" means 10.00%.
    return Command(f, [&](CEcfSim& sim) {
        std::string ad = Upper(Trim(Arg(acrDesc))), t = Trim(Arg(tipo));
        if ((ad != "A" && ad != "D") || (t != "$" && t != "%")) return EcfErr::InvalidParam;
        bool ok;
        int64_t v = Amount2OrZero(valor, ok);
        if (!ok) return EcfErr::InvalidParam;
        return sim.StartClosing(ad == "A", t == "%", v);
    });
}

int EfetuaFormaPagamento(const Flavor& f, const char* forma, const char* valor, const char* descricao) {
    return Command(f, [&](CEcfSim& sim) {
        // The amount paid must be given: empty text is refused, not taken as zero or as the amount
        // still owed.
        auto v = Amount2(valor);
        return v ? sim.Pay(Arg(forma), *v, Arg(descricao)) : EcfErr::InvalidParam;
    });
}

int TerminaFechamentoCupom(const Flavor& f, const char* mensagem) {
    return Command(f, [&](CEcfSim& sim) { return sim.EndClosing(Arg(mensagem)); });
}

int FechaCupomResumido(const Flavor& f, const char* forma, const char* mensagem) {
    return Command(f, [&](CEcfSim& sim) { return sim.CloseSummary(Arg(forma), Arg(mensagem)); });
}

// ---------------------------------------------------------------------------
// Linked receipts, managerial reports, TEF mode

int AbreVinculado(const Flavor& f, const char* forma, const char* valor, const char* coo) {
    // Value and coupon number are both optional and reach OpenLinked as 0 when empty; what 0
    // selects is decided there. Text that is present but unreadable is refused here.
    return Command(f, [&](CEcfSim& sim) {
        bool ok;
        int64_t v = Amount2OrZero(valor, ok);
        if (!ok) return EcfErr::InvalidParam;
        int32_t c = 0;
        if (!Trim(Arg(coo)).empty()) {
            auto n = ParseInt(Arg(coo));
            if (!n) return EcfErr::InvalidParam;
            c = static_cast<int32_t>(*n);
        }
        return sim.OpenLinked(Arg(forma), v, c);
    });
}

int UsaVinculado(const Flavor& f, const char* texto) {
    return Command(f, [&](CEcfSim& sim) { return sim.LinkedText(Arg(texto)); });
}

int FechaVinculado(const Flavor& f) {
    return Command(f, [&](CEcfSim& sim) { return sim.CloseLinked(); });
}

int NomeiaRelatorio(const Flavor& f, const char* indice, const char* nome, size_t nameWidth) {
    return Command(f, [&](CEcfSim& sim) {
        bool ok;
        int index = CoreReport(f, Arg(indice), ok);
        if (!ok || index > f.reportPlaces) return EcfErr::InvalidParam;
        // Trimming comes before cutting, so leading blanks do not use up the nameWidth characters
        // that the maker allows.
        return sim.NameReport(index, Cut(Trim(Arg(nome)), nameWidth));
    });
}

int VerificaRelatorios(const Flavor& f, char* buffer) {
    // Lists the reports as a four-digit use count and a 16-character name, 20 characters per entry
    // with commas between them. The list stops at the maker's number of places or at the end of
    // the stored names, whichever comes first, so its length can vary.
    return Run(f, [&](CEcfSim& sim) {
        const EcfState& s = sim.State();
        std::string out;
        for (int i = 0; i < f.reportPlaces && i < static_cast<int>(s.reports.size()); ++i) {
            if (i) out += ",";
            out += Digits(s.reportUses[i], 4) + PadRight(s.reports[i], 16);
        }
        Put(buffer, out);
        return kOk;
    });
}

// Uses the maker's own numbering, as NomeiaRelatorio does, so a number that was used to name a
// report also opens it.
int AbreRelatorio(const Flavor& f, const char* indice) {
    return Command(f, [&](CEcfSim& sim) {
        bool ok;
        int index = CoreReport(f, Arg(indice), ok);
        if (!ok || index > f.reportPlaces) return EcfErr::InvalidParam;
        return sim.OpenReport(index);
    });
}

int RelatorioGerencial(const Flavor& f, const char* texto) {
    return Command(f, [&](CEcfSim& sim) { return sim.ReportText(Arg(texto)); });
}

int FechaRelatorioGerencial(const Flavor& f) {
    return Command(f, [&](CEcfSim& sim) { return sim.CloseReport(); });
}

int ModoTEF(const Flavor& f, bool on) {
    return Command(f, [&](CEcfSim& sim) {
        // State() gives access to the live state, so this assignment is kept by the session's
        // commit; no simulator method is involved.
        sim.State().tefMode = on;
        return EcfErr::Ok;
    });
}

// ---------------------------------------------------------------------------
// Queries

int NumeroCupom(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        // Six digits at most: a counter beyond 999999 answers with its last six, so 1234567 reads
        // "234567".
        Put(out, Digits(sim.State().coo, 6));
        return kOk;
    });
}

// One letter picks the counter, and the width varies with it: four digits for 'D' and for the
// default, six for the others. An unlisted letter is not refused; it answers the number of owner
// substitutions.
int Contador(const Flavor& f, char* out, char which) {
    return Run(f, [&](CEcfSim& sim) {
        const EcfState& s = sim.State();
        switch (which) {
        case 'D': Put(out, Digits(s.cdc, 4)); break;
        case 'N': Put(out, Digits(s.gnf, 6)); break;
        case 'F': Put(out, Digits(s.ccf, 6)); break;
        case 'G': Put(out, Digits(s.crg, 6)); break;
        default: Put(out, Digits(s.ownerSubstitutions, 4)); break;
        }
        return kOk;
    });
}

int NumeroCaixa(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        Put(out, sim.State().ecfNumber);
        return kOk;
    });
}

int NumeroLoja(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        Put(out, sim.State().shopNumber);
        return kOk;
    });
}

int FlagsFiscais(const Flavor& f, int* flags) {
    // Checked before the session, so a null pointer returns at once without reaching the printer.
    if (!flags) return kBadParam;
    return Run(f, [&](CEcfSim& sim) {
        const EcfState& s = sim.State();
        int v = 0;
        // Open, Totalising and Paying all count as being in a coupon, while bit 2 is set just for
        // the last two. A coupon being paid therefore gives 1 + 2 = 3, and 7 if daylight saving is
        // on too. Bit 16 is left clear.
        bool inCoupon = s.coupon == CouponState::Open || s.coupon == CouponState::Totalising ||
                        s.coupon == CouponState::Paying;
        if (inCoupon) v |= 1;
        if (s.coupon == CouponState::Totalising || s.coupon == CouponState::Paying) v |= 2;
        if (s.daylightSaving) v |= 4;
        if (sim.DayBlocked()) v |= 8;
        if (sim.ZPending()) v |= 32;
        *flags = v;
        return kOk;
    });
}

int UltimoItemVendido(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        Put(out, Digits(sim.LastItem(), 4));
        return kOk;
    });
}

int SubTotal(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        // Fourteen digits in cents with no separator: 12,34 is answered as "00000000001234".
        Put(out, MoneyDigits(sim.Subtotal(), 14));
        return kOk;
    });
}

// Builds one long answer of 37 comma-separated fields from the latest Z record. Callers pick
// fields by position and width, so the order of the push_back calls is the format: adding,
// dropping or moving one shifts all the later fields.
int DadosUltimaReducao(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        const EcfState& s = sim.State();
        ZRecord empty;
        // With no reduction yet, a default record stands in, so the answer keeps its full set of
        // fields. The reference avoids copying the record and is valid for the length of this
        // body.
        const ZRecord& z = LastZ(s) ? *LastZ(s) : empty;
        const DayTotals& d = z.totals;
        auto m14 = [](int64_t v) { return MoneyDigits(v, 14); };
        std::vector<std::string> fld;
        fld.push_back("00");                          // 1 mode
        fld.push_back(Digits(z.cro, 4));              // 2 CRO
        fld.push_back(Digits(z.crz, 4));              // 3 CRZ
        fld.push_back(Digits(z.coo, 6));              // 4 COO
        fld.push_back(Digits(z.gnf, 6));              // 5 GNF
        fld.push_back(Digits(z.ccf, 6));              // 6 CCF
        fld.push_back(Digits(z.crg, 6));              // 7 CRG
        fld.push_back(Digits(d.firstCoo, 6));         // 8 first COO of the day
        fld.push_back(Digits(z.cdc, 4));              // 9 CDC
        fld.push_back(Digits(d.cancelledCoupons, 4)); // 10 fiscal coupons cancelled
        fld.push_back(Digits(0, 4));                  // 11 non-fiscal documents cancelled
        fld.push_back(Digits(0, 4));                  // 12 reserved
        // Counts down from 9999: after reduction 12 the field reads "9987".
        fld.push_back(Digits(9999 - z.crz, 4));       // 13 reductions left in the fiscal memory
        fld.push_back(Digits(0, 4));                  // 14 reserved
        fld.push_back(Digits(0, 4));                  // 15 reserved
        fld.push_back(MoneyDigits(z.grandTotal, 18)); // 16 GT
        std::string rates;
        // The sixteen totals run together without commas, 224 characters in one field. A comma
        // between them would break the field numbering. The non-fiscal totals and the rate codes
        // below are packed the same way.
        for (int i = 0; i < 16; ++i) rates += m14(d.rate[i]);
        fld.push_back(rates);                         // 17 per-rate totals
        fld.push_back(m14(d.exemptIcms));             // 18
        fld.push_back(m14(d.nonIncIcms));             // 19
        fld.push_back(m14(d.substIcms));              // 20
        fld.push_back(m14(d.exemptIss));              // 21
        fld.push_back(m14(d.nonIncIss));              // 22
        fld.push_back(m14(d.substIss));               // 23
        fld.push_back(m14(d.discountIcms));           // 24
        fld.push_back(m14(d.discountIss));            // 25
        fld.push_back(m14(d.surchargeIcms));          // 26
        fld.push_back(m14(d.surchargeIss));           // 27
        fld.push_back(m14(d.cancelIcms));             // 28
        fld.push_back(m14(d.cancelIss));              // 29
        std::string nf;
        for (int i = 0; i < 30; ++i) nf += m14(d.nonFiscal[i]);
        fld.push_back(nf);                            // 30 non-fiscal totalizers
        fld.push_back(m14(0));                        // 31 non-fiscal discounts
        fld.push_back(m14(d.cancelNonFiscal));        // 32 non-fiscal cancellations
        fld.push_back(m14(0));                        // 33 non-fiscal surcharges
        fld.push_back(m14(d.change));                 // 34 change
        fld.push_back(m14(d.GrossSales()));           // 35 gross sales
        std::string codes;
        for (int i = 0; i < 16; ++i) codes += Digits(z.rateCodes[i], 4);
        fld.push_back(codes);                         // 36 rate codes
        // Without a movement date, six zeros keep the width of the ddmmyy form.
        fld.push_back(z.movementDate ? DateText(z.movementDate, false, false) : "000000");  // 37
        std::string text;
        for (size_t i = 0; i < fld.size(); ++i) text += (i ? "," : "") + fld[i];
        Put(out, text);
        return kOk;
    });
}

// Answers 52 entries of 58 characters: a 16-character name, two 20-digit amounts, the linked flag
// and a comma. The last entry has its comma too, so the text is 3016 characters long before Put
// shapes it.
int VerificaFormasPagamento(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        const EcfState& s = sim.State();
        std::string text;
        // Fifty programmed forms, then the amount received and the change.
        for (int i = 0; i < 52; ++i) {
            // The limit of 50 keeps a longer list of forms from taking the two closing entries.
            if (i < static_cast<int>(s.forms.size()) && i < 50) {
                const PaymentForm& p = s.forms[i];
                text += PadRight(p.name, 16) + MoneyDigits(p.dayTotal, 20) + MoneyDigits(p.lastCoupon, 20) +
                        (p.linked ? "1" : "0") + ",";
            } else if (i == 50) {
                // Adds up the day totals of all stored forms, including those past the fiftieth
                // that get no entry of their own.
                int64_t recebido = 0;
                for (const PaymentForm& p : s.forms) recebido += p.dayTotal;
                text += PadRight("Valor Recebido", 16) + MoneyDigits(recebido, 20) + std::string(20, '0') + "0,";
            } else if (i == 51) {
                text += PadRight("Troco", 16) + MoneyDigits(s.day.change, 20) + std::string(20, '0') + "0,";
            } else {
                // Unused places are filled with blanks and zeros of the same width, so an entry
                // can be found by multiplying its index by 58.
                text += std::string(16, ' ') + std::string(40, '0') + "0,";
            }
        }
        Put(out, text);
        return kOk;
    });
}

// A shorter layout than VerificaFormasPagamento: 20 entries of 37 characters with no last-coupon
// amount, and commas just between entries, which makes 759 characters before shaping. Forms past
// the twentieth are not shown.
int VerificaFormasPagamentoMFD(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        const EcfState& s = sim.State();
        std::string text;
        for (int i = 0; i < 20; ++i) {
            if (i) text += ",";
            if (i < static_cast<int>(s.forms.size()))
                text += PadRight(s.forms[i].name, 16) + MoneyDigits(s.forms[i].dayTotal, 20) +
                        (s.forms[i].linked ? "1" : "0");
            else
                text += std::string(16, ' ') + std::string(20, '0') + "0";
        }
        Put(out, text);
        return kOk;
    });
}

int ValorFormaPagamento(const Flavor& f, const char* forma, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        // The change given is answered under "Troco", as the printer keeps it.
        int index = sim.FindForm(Arg(forma));
        // A programmed form that FindForm matches comes first; the change is used just when no
        // form is found and the trimmed text is exactly "Troco", capital included.
        const bool troco = index == 0 && Trim(Arg(forma)) == "Troco";
        // An unknown form returns before Put, leaving the caller's buffer as it was.
        if (index == 0 && !troco) return kStatusNot600;
        std::string digits = MoneyDigits(troco ? sim.State().day.change : sim.State().forms[index - 1].dayTotal, 20);
        // Puts the decimal comma in front of the last two of the twenty digits: 1234 cents gives
        // "000000000000000012,34".
        Put(out, digits.substr(0, 18) + "," + digits.substr(18));
        return kOk;
    });
}

int VerificaRecebimentoNaoFiscal(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        const EcfState& s = sim.State();
        std::string text;
        // Always thirty entries of a 19-character name and 14 digits, with commas between them,
        // 1019 characters in all before shaping. A place with no name stored still shows its
        // total, after blanks.
        for (int i = 0; i < 30; ++i) {
            if (i) text += ",";
            text += PadRight(i < static_cast<int>(s.nonFiscalNames.size()) ? s.nonFiscalNames[i] : "", 19) +
                    MoneyDigits(s.day.nonFiscal[i], 14);
        }
        Put(out, text);
        return kOk;
    });
}

int VerificaImpressoraLigada(const Flavor& f) {
    // The body does nothing: what matters is whether the session can be run at all, so a printer
    // that does not answer shows up through Run's failure code.
    return Run(f, [&](CEcfSim&) { return kOk; });
}

int RetornoImpressora(const Flavor& f, int* ack, int* st1, int* st2, int* st3) {
    // Reports the status stored by the last command, brought up to date with the paper bits. Each
    // pointer may be null and is then skipped.
    return Run(f, [&](CEcfSim& sim) {
        const EcfState& s = sim.State();
        Control c = ReadControl();
        if (ack) *ack = s.ack;
        // The mask 192 is 128 + 64, the two paper bits that RetornoImpressoraTexto spells out.
        // They are taken from the present state because paper can change after the last command.
        // Bits from the control settings are OR-ed in, so they can set a bit but not clear one.
        if (st1) *st1 = s.st1 | (sim.StateSt1() & 192) | c.forceSt1;
        if (st2) *st2 = s.st2 | c.forceSt2;
        if (st3) *st3 = s.st3;
        return kOk;
    });
}

int RetornoImpressoraTexto(const Flavor& f, int* ack, char* texto) {
    int a = 0, s1 = 0, s2 = 0, s3 = 0;
    // Goes through RetornoImpressora so that the text and the numbers follow the same rules. If it
    // fails, neither ack nor texto is written.
    int r = RetornoImpressora(f, &a, &s1, &s2, &s3);
    if (r != kOk) return r;
    if (ack) *ack = a;
    std::string text = "ST1 = " + std::to_string(s1) + ", ST2 = " + std::to_string(s2) + ", ST3 = " + std::to_string(s3);
    // Paper out takes precedence over paper low, so when both bits are set just the first message
    // appears.
    if (s1 & 128) text += " - Fim de papel";
    else if (s1 & 64) text += " - Pouco papel";
    if (s2 & 1) text += " - Comando não executado";
    // Limits the text to 259 characters before it is shaped, which with the terminator makes 260
    // bytes.
    Put(texto, Cut(text, 259));
    return kOk;
}

// Describes the printer as it is now, where RetornoImpressora describes the last command. The
// stored status bytes are left out: ack is a fixed 6, st2 holds just the forced bits and st3 is 0.
int VerificaEstadoImpressora(const Flavor& f, int* ack, int* st1, int* st2, int* st3) {
    return Run(f, [&](CEcfSim& sim) {
        Control c = ReadControl();
        if (ack) *ack = 6;
        if (st1) *st1 = sim.StateSt1() | c.forceSt1;
        if (st2) *st2 = c.forceSt2;
        if (st3) *st3 = 0;
        return kOk;
    });
}

int NumeroSerie(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        // Depending on the maker, the serial is padded or cut to 20 characters or given as stored,
        // so callers cannot assume one length for all.
        Put(out, SerialText(f, sim.State()));
        return kOk;
    });
}

int VerificaTipoImpressora(const Flavor& f, int* tipo) {
    return Run(f, [&](CEcfSim&) {
        if (tipo) *tipo = 2;
        return kOk;
    });
}

int ProgramaIdAplicativo(const Flavor& f, const char* nome) {
    return Command(f, [&](CEcfSim& sim) { return sim.SetAppName(Arg(nome)); });
}

int VersaoFirmware(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        Put(out, sim.State().firmware);
        return kOk;
    });
}

int CGC_IE(const Flavor& f, char* cgc, char* ie) {
    return Run(f, [&](CEcfSim& sim) {
        // Put skips a null pointer, so either number can be asked for alone.
        Put(cgc, sim.State().cnpj);
        Put(ie, sim.State().ie);
        return kOk;
    });
}

int AcionaGaveta(const Flavor& f) {
    return Command(f, [&](CEcfSim& sim) { return sim.OpenDrawer(); });
}

int VerificaEstadoGaveta(const Flavor& f, int* estado) {
    return Run(f, [&](CEcfSim& sim) {
        if (estado) *estado = sim.State().drawerOpen ? 0 : 1;  // 0: open
        return kOk;
    });
}

int DataHoraImpressora(const Flavor& f, char* data, char* hora) {
    return Run(f, [&](CEcfSim& sim) {
        // Dates leave here as ddmmyy and times as hhmmss, six digits with no separators, as in the
        // other date queries below.
        Put(data, DateText(sim.Now().date, false, false));
        Put(hora, TimeText(sim.Now().time, false));
        return kOk;
    });
}

int DataMovimento(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        const EcfState& s = sim.State();
        // With the day closed the stored movement date is not answered; six zeros tell the caller
        // that there is no current movement.
        Put(out, s.dayOpen ? DateText(s.movementDate, false, false) : "000000");
        return kOk;
    });
}

int DataHoraReducao(const Flavor& f, char* data, char* hora) {
    return Run(f, [&](CEcfSim& sim) {
        // Gives the date and time held for the last reduction itself. The day it belongs to is a
        // separate value, answered by DataMovimentoUltimaReducao. Both answer zeros when there has
        // been no reduction.
        const ZRecord* z = LastZ(sim.State());
        Put(data, z ? DateText(z->date, false, false) : "000000");
        Put(hora, z ? TimeText(z->time, false) : "000000");
        return kOk;
    });
}

int DataMovimentoUltimaReducao(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        const ZRecord* z = LastZ(sim.State());
        Put(out, z ? DateText(z->movementDate, false, false) : "000000");
        return kOk;
    });
}

int RetornoAliquotas(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        const EcfState& s = sim.State();
        std::string text;
        // Always sixteen four-digit places, 79 characters with the commas. A rate of 18.00% reads
        // "1800", and a place not programmed reads "0000".
        for (int i = 0; i < 16; ++i) {
            if (i) text += ",";
            text += Digits(i < static_cast<int>(s.rates.size()) ? s.rates[i].hundredths : 0, 4);
        }
        Put(out, text);
        return kOk;
    });
}

int VerificaIndiceAliquotasIss(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        const EcfState& s = sim.State();
        std::string text;
        // Lists 1-based positions in the rate table, not the rates: if the second and fifth are
        // ISS the answer is "02,05". With none, the answer is empty text.
        for (size_t i = 0; i < s.rates.size(); ++i)
            if (s.rates[i].iss) text += (text.empty() ? "" : ",") + Digits(static_cast<int64_t>(i + 1), 2);
        Put(out, text);
        return kOk;
    });
}

int ProgramaAliquota(const Flavor& f, const char* aliquota, int iss) {
    return Command(f, [&](CEcfSim& sim) {
        // Accepts "1800" and "18,00" alike and stores 1800 hundredths of a percent. Just the value
        // 1 for iss marks an ISS rate; any other number makes it a non-ISS one.
        auto v = ParseAmount(Arg(aliquota), 2, 2);
        if (!v) return EcfErr::InvalidParam;
        return sim.ProgramRate(static_cast<int32_t>(*v), iss == 1);
    });
}

int ProgramaFormaPagamento(const Flavor& f, const char* forma, const char* vinculado) {
    // Just "1", after trimming, lets the form take a linked receipt; empty or any other text
    // counts as no and is not refused.
    return Command(f, [&](CEcfSim& sim) { return sim.ProgramForm(Arg(forma), Trim(Arg(vinculado)) == "1"); });
}

int ProgramaHorarioVerao(const Flavor& f) {
    return Command(f, [&](CEcfSim& sim) { return sim.ToggleDaylightSaving(); });
}

int VerificaTruncamento(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        Put(out, sim.State().truncates ? "1" : "0");
        return kOk;
    });
}

int ProgramaTruncamento(const Flavor& f) {
    return Command(f, [&](CEcfSim& sim) { return sim.SetTruncation(true); });
}

int ImprimeConfiguracoes(const Flavor& f) {
    return Command(f, [&](CEcfSim& sim) { return sim.PrintConfiguration(); });
}

int InicioFimCOOs(const Flavor& f, char* inicio, char* fim) {
    // Gives the first and last document numbers of the current day or, when it has none yet, those
    // of the last reduction.
    return Run(f, [&](CEcfSim& sim) {
        const EcfState& s = sim.State();
        int32_t first = s.day.firstCoo, last = s.coo;
        // A firstCoo of 0 means that no document was issued today. Both ends are then taken from
        // the same Z record so that they describe one day; with no record either, the answer is 0
        // and the present counter.
        if (first == 0) {
            const ZRecord* z = LastZ(s);
            first = z ? z->totals.firstCoo : 0;
            last = z ? z->coo : s.coo;
        }
        Put(inicio, Digits(first, 6));
        Put(fim, Digits(last, 6));
        return kOk;
    });
}

int GrandeTotal(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        // Eighteen digits in cents. A negative total would read as zeros, as MoneyDigits has no
        // sign.
        Put(out, MoneyDigits(sim.State().grandTotal, 18));
        return kOk;
    });
}

int VendaBruta(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        Put(out, MoneyDigits(sim.State().day.GrossSales(), 18));
        return kOk;
    });
}

int ModeloImpressora(const Flavor& f, char* out) {
    return Run(f, [&](CEcfSim& sim) {
        Put(out, sim.State().model);
        return kOk;
    });
}

int VerificaSensorPoucoPapel(const Flavor& f, int* estado) {
    return Run(f, [&](CEcfSim& sim) {
        if (estado) *estado = sim.PaperLow() ? 1 : 0;
        return kOk;
    });
}

int AcionaGuilhotina(const Flavor& f, int tipo) {
    return Command(f, [&](CEcfSim& sim) {
        // Both cut types are accepted and lead to the same FireCutter call; the value is checked
        // but makes no difference to the cut.
        if (tipo != 0 && tipo != 1) return EcfErr::InvalidParam;
        return sim.FireCutter();
    });
}

// ---------------------------------------------------------------------------
// Cheques

int ImprimeCheque(const Flavor& f, const char* banco, const char* valor, const char* favorecido, const char* cidade,
                  const char* data, const char* mensagem) {
    return Command(f, [&](CEcfSim& sim) {
        auto v = Amount2(valor);
        if (!v) return EcfErr::InvalidParam;
        // Just the value is parsed here. The date goes on as text, so its form is for PrintCheque
        // to judge.
        return sim.PrintCheque(Arg(banco), *v, Arg(favorecido), Arg(cidade), Arg(data), Arg(mensagem));
    });
}

int ProgramaMoeda(const Flavor& f, const char* nome, bool plural) {
    return Command(f, [&](CEcfSim& sim) { return sim.ProgramCurrency(Arg(nome), plural); });
}

int CancelaImpressaoCheque(const Flavor& f) {
    return Command(f, [&](CEcfSim& sim) { return sim.CancelCheque(); });
}

int VerificaStatusCheque(const Flavor& f) {
    // Asks the simulator nothing about the cheque: kOk means that the session could be run.
    return Run(f, [&](CEcfSim&) { return kOk; });
}

// ---------------------------------------------------------------------------
// Fiscal memory and files

int LeituraMemoriaFiscal(const Flavor& f, bool porData, const char* inicio, const char* fim, const char* tipo,
                         bool serial) {
    // Looked up, and thereby created, just when a file will be written.
    std::string folder = serial ? FilesFolder(f) : std::string();
    return Command(f, [&](CEcfSim& sim) {
        std::string t = Trim(Arg(tipo));
        // The letter has no default, so empty text is refused. Both cases of "c" and "s" are
        // accepted, and "c" becomes the true flag passed to FiscalMemoryReading.
        if (t != "c" && t != "s" && t != "C" && t != "S") return EcfErr::InvalidParam;
        int32_t first, last;
        // The same two texts are read as dates or as reduction numbers. Both ends are required,
        // and their order is not compared here.
        if (porData) {
            auto a = ParseDate(Arg(inicio)), b = ParseDate(Arg(fim));
            if (!a || !b) return EcfErr::InvalidParam;
            first = *a;
            last = *b;
        } else {
            auto a = ParseInt(Arg(inicio)), b = ParseInt(Arg(fim));
            if (!a || !b) return EcfErr::InvalidParam;
            first = static_cast<int32_t>(*a);
            last = static_cast<int32_t>(*b);
        }
        std::vector<std::string> lines;
        // The lines are collected in both modes. Just serial mode writes them to the maker's
        // reading file, and not before the reading itself has succeeded, so a refused reading
        // leaves an earlier file as it was.
        EcfErr e = sim.FiscalMemoryReading(porData, first, last, t == "c" || t == "C", !serial, &lines);
        if (e != EcfErr::Ok) return e;
        if (serial && !WriteLines(folder + f.readingFile, lines)) return EcfErr::WrongState;
        return EcfErr::Ok;
    });
}

namespace {
// Range of a journal selection from the maker's type and texts: "0" or empty all,
// "1"/"D" dates, "2"/"C" COO numbers.
bool JournalRange(const std::string& type, const std::string& a, const std::string& b, char& kind, int32_t& first,
                  int32_t& last) {
    // Sets kind to 'A', 'D' or 'C' for SelectDocs. The outputs may be used just when the result is
    // true: on an unknown type or unreadable end they are not set.
    std::string t = Upper(Trim(type));
    if (t == "0" || t.empty()) {
        kind = 'A';
        first = last = 0;
        return true;
    }
    if (t == "1" || t == "D") {
        auto x = ParseDate(a), y = ParseDate(b);
        if (!x || !y) return false;
        kind = 'D';
        first = *x;
        last = *y;
        // Equal ends are valid and select a single day; a reversed range fails. The yyyymmdd form
        // makes this plain integer comparison right for dates.
        return first <= last;
    }
    if (t == "2" || t == "C") {
        auto x = ParseInt(a), y = ParseInt(b);
        if (!x || !y) return false;
        kind = 'C';
        first = static_cast<int32_t>(*x);
        last = static_cast<int32_t>(*y);
        return first <= last;
    }
    return false;
}
}  // namespace

int DownloadMFD(const Flavor& f, const char* arquivo, const char* tipo, const char* inicio, const char* fim,
                const char* usuario) {
    return Command(f, [&](CEcfSim& sim) {
        std::string path = Trim(Arg(arquivo));
        char kind;
        int32_t first, last;
        // JournalRange fills kind, first and last, so it must have returned true before SelectDocs
        // reads them.
        if (path.empty() || !JournalRange(Arg(tipo), Arg(inicio), Arg(fim), kind, first, last))
            return EcfErr::InvalidParam;
        auto docs = SelectDocs(ReadJournal(PrinterFolder(f.brand, Port(f))), kind, first, last);
        (void)sim;
        // The path is used just as the caller gave it, without the folder from FilesFolder.
        return WriteLines(path, JournalDownloadLines(docs)) ? EcfErr::Ok : EcfErr::WrongState;
    });
}

int FormatoDadosMFD(const Flavor& f, const char* origem, const char* destino, const char* formato, const char* tipo,
                    const char* inicio, const char* fim, const char* usuario) {
    // Converts a file written by DownloadMFD into the mirror text, with its own selection on top.
    // The documents come from the source file and not from the printer's journal, yet it still
    // runs as a command so that the status is set.
    return Command(f, [&](CEcfSim&) {
        std::string src = Trim(Arg(origem)), dst = Trim(Arg(destino));
        char kind;
        int32_t first, last;
        if (src.empty() || dst.empty() || !FileExists(src) ||
            !JournalRange(Arg(tipo), Arg(inicio), Arg(fim), kind, first, last))
            return EcfErr::InvalidParam;
        auto docs = SelectDocs(ParseJournalDownload(src), kind, first, last);
        return WriteLines(dst, MirrorLines(docs)) ? EcfErr::Ok : EcfErr::WrongState;
    });
}

int ArquivoAtoCotepe(const Flavor& f, int kind, bool byCoo, const std::string& inicio, const std::string& fim,
                     const std::string& usuario, const std::string& chavePrivada, const std::string& destination) {
    // Called even if a destination is given, so the files folder gets created in either case.
    std::string folder = FilesFolder(f);
    return Command(f, [&](CEcfSim& sim) {
        int32_t first, last;
        if (byCoo) {
            auto a = ParseInt(inicio), b = ParseInt(fim);
            if (!a || !b) return EcfErr::InvalidParam;
            first = static_cast<int32_t>(*a);
            last = static_cast<int32_t>(*b);
        } else {
            auto a = ParseDate(inicio), b = ParseDate(fim);
            if (!a || !b) return EcfErr::InvalidParam;
            first = *a;
            last = *b;
        }
        // Checked after both ends are parsed, since the two branches share it. A kind outside 0 to
        // 2 must stop here, because the chain below would treat any other number as Tdm.
        if (first > last || kind < 0 || kind > 2) return EcfErr::InvalidParam;
        const EcfState& s = sim.State();
        auto journal = ReadJournal(PrinterFolder(f.brand, Port(f)));
        AtoKind k = kind == 0 ? AtoKind::FiscalMemory : kind == 1 ? AtoKind::Mfd : AtoKind::Tdm;
        auto lines = AtoCotepeLines(s, journal, k, byCoo, first, last, usuario, chavePrivada);
        std::string path = destination;
        // The default name carries the serial and the range. COO 1 to 50 ends in "_1_50.txt" with
        // the serial padded to 15; January 2024 ends in "_01012024_31012024.txt" with the serial
        // padded to 20. The padding blanks are part of the file name.
        if (path.empty()) {
            std::string serial = Trim(s.serial);
            if (byCoo)
                path = folder + PadRight(serial, 15) + "_" + std::to_string(first) + "_" + std::to_string(last) + ".txt";
            else
                path = folder + PadRight(serial, 20) + "_" + DateText(first, true, false) + "_" +
                       DateText(last, true, false) + ".txt";
        }
        return WriteLines(path, lines) ? EcfErr::Ok : EcfErr::WrongState;
    });
}

int ArquivoMFD(const Flavor& f, const char* origem, const char* inicio, const char* fim, const char* tipo,
               const char* usuario, int tipoGeracao, const char* chavePublica, const char* chavePrivada, int unico) {
    // These checks run before any session, so a refusal returns kBadParam without changing the
    // printer's status bytes. Inside ArquivoAtoCotepe a refusal does set them.
    std::string t = Upper(Trim(Arg(tipo)));
    if (t != "D" && t != "C") return kBadParam;
    // Just the trimmed length of the two keys is tested here, at least 16 characters each.
    if (Trim(Arg(chavePublica)).size() < 16 || Trim(Arg(chavePrivada)).size() < 16) return kBadParam;
    // The source is optional: null or blank passes, but a name that is given must exist.
    if (origem && !Trim(origem).empty() && !FileExists(Trim(origem))) return kBadParam;
    // The empty destination asks for the default file name in the files folder.
    return ArquivoAtoCotepe(f, tipoGeracao, t == "C", Arg(inicio), Arg(fim), Arg(usuario), Arg(chavePrivada), "");
}

int DownloadMemoriaBinaria(const Flavor& f, const char* arquivo) {
    return Command(f, [&](CEcfSim& sim) {
        std::string path = Trim(Arg(arquivo));
        if (path.empty()) return EcfErr::InvalidParam;
        // The image: the fiscal memory and the journal as the printer keeps them.
        std::vector<std::string> lines{"ECFSIM-MEMORIA " + sim.State().serial};
        // Reads by number, not by date; 0 to 9999 spans all four-digit reduction numbers.
        auto fm = FiscalMemoryLines(sim.State(), false, 0, 9999, true);
        lines.insert(lines.end(), fm.begin(), fm.end());
        auto j = JournalDownloadLines(ReadJournal(PrinterFolder(f.brand, Port(f))));
        // The order in the file is the header with the serial, then the fiscal memory, then the
        // journal, all as text lines.
        lines.insert(lines.end(), j.begin(), j.end());
        return WriteLines(path, lines) ? EcfErr::Ok : EcfErr::WrongState;
    });
}

int RelatorioSintegra(const Flavor& f, int relatorios, const char* arquivo, const char* mes, const char* ano,
                      const char* razao, const char* endereco, const char* numero, const char* complemento,
                      const char* bairro, const char* cidade, const char* cep, const char* telefone,
                      const char* fax, const char* contato) {
    return Command(f, [&](CEcfSim& sim) {
        std::string path = Trim(Arg(arquivo));
        auto m = ParseInt(Arg(mes)), y = ParseInt(Arg(ano));
        // The year needs its century: "24" is below 1900 and is refused. The m and y tests come
        // before *m and *y are read, which the short-circuit order guarantees.
        if (path.empty() || !m || !y || *m < 1 || *m > 12 || *y < 1900 || relatorios <= 0 || relatorios > 63)
            return EcfErr::InvalidParam;
        // Filled by position, so the order here must follow the declaration of SintegraCompany;
        // two swapped texts would still compile.
        SintegraCompany c{Trim(Arg(razao)), Trim(Arg(endereco)), Trim(Arg(numero)), Trim(Arg(complemento)),
                          Trim(Arg(bairro)), Trim(Arg(cidade)),   Trim(Arg(cep)),    Trim(Arg(telefone)),
                          Trim(Arg(fax)),   Trim(Arg(contato))};
        auto lines = SintegraLines(sim.State(), ReadJournal(PrinterFolder(f.brand, Port(f))), relatorios,
                                   static_cast<int>(*m), static_cast<int>(*y), c);
        return WriteLines(path, lines) ? EcfErr::Ok : EcfErr::WrongState;
    });
}

}  // namespace bemafamily
