// libinterfaceepson.so ("InterfaceEpson.DLL"): Epson's library over the
// simulated printer. Answers 0 for success. It configures itself (nothing to
// read from the installation): one printer, on COM1. Answers are fixed-position
// texts; their layouts are in devices/README.md.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "devices/ecf/EcfExport.h"
#include "devices/ecf/EcfFiles.h"
#include "devices/ecf/EcfSim.h"
#include "platform/win/ExcecaoCapturada.h"

using namespace ecfsim;
using P = char*;

namespace {

// Answers the EPSON_ exports by opening a session on the simulated printer for each call, so that
// what lasts between calls lives in the printer's stored state and not in this code. Run loads the
// session, calls the body and commits if something changed. Command wraps Run for bodies that give
// an EcfErr, records it as the printer's status and turns it into one of the codes below. Queries
// use Run directly and build fixed-width texts that Put copies to the caller. File exports pick
// documents with Range and write through ResolvePath.
constexpr int kOk = 0;
constexpr int kSemResposta = 1;   // the printer does not answer
constexpr int kParametro = -2;    // a text that is not a number or a date, a code out of range
constexpr int kAliquota = -3;     // tax rate not programmed
constexpr int kRecusado = -27;    // the printer refused the command (its state tells why)

// Names both the session's printer and the folder where the journal and the Sintegra settings are
// found. The two uses must agree, or files would be built from another printer's journal.
const char* const kPorta = "COM1";

// A null pointer becomes an empty text, so the exports below test for empty and need no null check
// of their own.
std::string Arg(const char* text) { return text ? std::string(text) : std::string(); }

// Cuts to width before shaping and copies the terminator as well, so the caller's buffer needs a
// byte more than the text: 18 digits take 19 bytes. A null pointer is skipped, which lets a caller
// leave out an answer it does not want.
void Put(char* out, const std::string& text, size_t width) {
    if (!out) return;
    std::string t = ShapeAnswer(text.substr(0, width));
    std::memcpy(out, t.c_str(), t.size() + 1);
}

// Errors without a code of their own, such as WrongState, NoCoupon and FormNotProgrammed, all fall
// to kRecusado. A new EcfErr value lands there too unless it gets a case.
int Code(EcfErr e) {
    switch (e) {
    case EcfErr::Ok: return kOk;
    case EcfErr::InvalidParam: return kParametro;
    case EcfErr::RateNotProgrammed: return kAliquota;
    case EcfErr::NotAnswering: return kSemResposta;
    default: return kRecusado;
    }
}

// An exception must not come out as 0, which is success on this maker: it is
// answered as a printer that did not answer, and nothing is committed.
template <class Body>
int Run(Body&& body) {
    try {
        // The session is opened inside the try, so a failure to load the printer's state is
        // answered like one in the body.
        CEcfSession s(Brand::Epson, kPorta);
        // A printer set to silent is answered before the body runs, so nothing is sold, printed or
        // written to the caller's buffers.
        if (!s.Ok() || s.Ctl().silent) return kSemResposta;
        // A text snapshot taken before the body. Comparing it afterwards finds any change that is
        // part of the serialized state, without each export having to say whether it changed
        // something.
        std::string before = SerializeState(s.State());
        int r = body(s);
        bool printed = !s.Sim().TapeOut().empty() || !s.Sim().JournalOut().empty();
        // Output on the tape or in the journal calls for a commit even if the state reads the
        // same, and a pure query skips it. The body's result plays no part: a refused command is
        // committed too if it left a change. When the commit fails, the body's own answer is
        // replaced, since the work was not stored.
        if ((printed || SerializeState(s.State()) != before) && !s.Commit()) return kSemResposta;
        return r;
    } catch (...) {
        RegistraExcecaoCapturada("epson");
        return kSemResposta;
    }
}

template <class Body>
int Command(Body&& body) {
    // The status is recorded inside the body, before Run compares and commits, so a change it
    // makes to the state is stored with the command. Queries that call Run directly do not set it
    // and leave the status of the last command in place.
    return Run([&](CEcfSession& s) {
        EcfErr e = body(s.Sim());
        s.Sim().SetStatus(e);
        return Code(e);
    });
}

std::optional<int64_t> Scaled(const char* text, int decimals, int scale) {
    // The caller states the number of decimals, and a count outside 0 to 4 is refused like a bad
    // number. The exports below ask for scale 2 for money and percentages, and 3 for quantities
    // and unit prices.
    if (decimals < 0 || decimals > 4) return std::nullopt;
    return ParseAmount(Arg(text), decimals, scale);
}

// Covers the stretch from opening to the last payment; any other coupon state counts as no coupon.
bool CouponInProgress(const EcfState& s) {
    return s.coupon == CouponState::Open || s.coupon == CouponState::Totalising || s.coupon == CouponState::Paying;
}

// Points into the fiscal memory, so it holds just as long as that list is not changed. It is null
// until the first Z reduction, and callers have to test it.
const ZRecord* LastZ(const EcfState& s) { return s.fiscalMemory.empty() ? nullptr : &s.fiscalMemory.back(); }

// Zero stands for no date and keeps the column eight characters wide.
std::string Date8(int32_t date) { return date ? DateText(date, true, false) : "00000000"; }

// A form by its name (case ignored), its index "01", or the start of its name
// when the caller cut it to its own width.
std::string FormName(const EcfState& s, CEcfSim& sim, const std::string& text) {
    std::string t = Trim(text);
    // FindForm counts from 1 and gives 0 for no match, hence the i - 1. It is asked first so that
    // a full match wins over a shared beginning.
    if (int i = sim.FindForm(t)) return s.forms[i - 1].name;
    // Must come before the loop: comparing zero characters succeeds, and an empty text would pick
    // the first form.
    if (t.empty()) return t;
    // Names of equal length are left to FindForm, so just longer ones are tried. If two forms
    // begin alike, the one programmed first is taken.
    for (const auto& f : s.forms)
        if (f.name.size() > t.size() && strncasecmp(f.name.c_str(), t.c_str(), t.size()) == 0) return f.name;
    // An unknown name goes on as typed, and the simulator decides whether to refuse it.
    return t;
}

// --- state texts -----------------------------------------------------------

std::string PrinterState(CEcfSession& s) {
    std::string t(16, '0');
    // Real conditions are set first and the forced bits can just add to them, never clear one. A
    // forced st1 of 8, for instance, has bit 3 set and shows the drawer as open.
    if (s.State().drawerOpen) t[3] = '1';
    if (s.Ctl().paperLow) t[13] = '1';
    if (s.Ctl().paperOut) t[14] = '1';
    // The control file's "status <st1> <st2>": bit n of st1 sets character n.
    for (int i = 0; i < 16; ++i)
        if (s.Ctl().forceSt1 & (1 << i)) t[i] = '1';
    return t;
}

std::string FiscalState(CEcfSim& sim) {
    const EcfState& s = sim.State();
    // The order is a ranking: a blocked day hides a pending Z, and a pending Z hides an open day.
    std::string day = sim.DayBlocked() ? "0003" : sim.ZPending() ? "0002" : s.dayOpen ? "0001" : "0000";
    std::string doc = s.doc == OpenDoc::Linked ? "0001" : s.doc == OpenDoc::Report ? "0002" : "0000";
    // Four groups of four characters make the 16 that the export copies. With the day open and a
    // coupon in progress the text is "0000" "0001" "0000" "0001".
    return "0000" + day + doc + (CouponInProgress(s) ? "0001" : "0000");
}

// --- tables ------------------------------------------------------------------

// The programmed forms, then the change given in the day ("Troco"), which
// the printer keeps in the same table.
std::string PaymentTable(const EcfState& s) {
    std::string t;
    const int formas = static_cast<int>(s.forms.size());
    // The table has 20 rows whatever is programmed. A row is 2 + 15 + 12 + 13 + 2 = 44 characters,
    // and 20 rows give the 880 that the export copies, so a column changed here must be changed
    // there.
    for (int i = 0; i < 20; ++i) {
        bool has = i < formas;
        const PaymentForm* f = has ? &s.forms[i] : nullptr;
        // With three forms, rows 0 to 2 hold them and row 3 holds the change. The last row is kept
        // from this use, so a table with 19 forms or more shows no change row.
        if (i == formas && i < 19) {
            t += "  " + PadRight("Troco", 15) + MoneyDigits(s.day.change, 12) + MoneyDigits(0, 13) + " N";
            continue;
        }
        // Rows past the forms keep their width with a blank name, zeros and "N", so that a reader
        // can find a row by its position.
        t += "  " + PadRight(has ? Cut(f->name, 15) : "", 15) + MoneyDigits(has ? f->dayTotal : 0, 12) +
             MoneyDigits(has ? f->lastCoupon : 0, 13) + " " + (has && f->linked ? "S" : "N");
    }
    return t;
}

std::string NonFiscalTable(const EcfState& s) {
    std::string t;
    for (int i = 0; i < 20; ++i) {
        std::string name = i < static_cast<int>(s.nonFiscalNames.size()) ? s.nonFiscalNames[i] : "";
        // A row is 2 + 15 + 13 + 4 = 34 characters, and 20 rows make the 680 of the export.
        // Numbers run from 01 to 20 even where no name is programmed, and the day's amount is
        // taken by the same index.
        t += Digits(i + 1, 2) + PadRight(Cut(name, 15), 15) + MoneyDigits(s.day.nonFiscal[i], 13) + "0000";
    }
    return t;
}

std::string RateTable(const EcfState& s) {
    std::string t;
    // Each rate takes 1 + 2 + 4 + 16 = 23 characters, and there is no padding for rates not
    // programmed: three rates give 69 characters, and 16 give at most 368. The reader gets the
    // count from the length.
    for (size_t i = 0; i < s.rates.size() && i < 16; ++i)
        t += std::string(s.rates[i].iss ? "S" : "T") + Digits(static_cast<int64_t>(i + 1), 2) +
             Digits(s.rates[i].hundredths, 4) + MoneyDigits(s.day.rate[i], 16);
    return t;
}

std::string LastReduction(const EcfState& s) {
    ZRecord empty;
    // Before the first reduction the default record stands in, so the answer has its full length
    // and a reader can still cut it by position. empty is a local of this function because z may
    // refer to it to the end.
    const ZRecord& z = LastZ(s) ? *LastZ(s) : empty;
    const DayTotals& d = z.totals;
    auto c6 = [](int64_t v) { return Digits(v, 6); };
    auto m17 = [](int64_t v) { return MoneyDigits(v, 17); };
    // The column widths must add up to 1167, the width the export copies. The numbers at the right
    // are the fields in order, and widening one moves every field after it.
    std::string t = Date8(z.date) + Digits(z.time, 6);                       // 1, 2
    t += c6(d.firstCoo) + c6(z.coo) + c6(z.crz) + c6(z.cro) + c6(z.gnf);    // 3-7
    // Reductions still left out of 9999: after Z number 3 this is 9996. Without a record the
    // column is 0, not 9999.
    t += c6(z.crz ? 9999 - z.crz : 0) + c6(z.cdc) + c6(z.crg) + c6(z.ccf);  // 8-11
    t += c6(d.cancelledCoupons) + c6(0) + c6(0);                             // 12-14
    t += MoneyDigits(z.grandTotal, 18);                                      // 15
    t += m17(d.cancelIcms) + m17(d.cancelIss) + m17(d.cancelNonFiscal);      // 16-18
    t += m17(d.discountIcms) + m17(d.discountIss) + m17(0);                  // 19-21
    t += m17(d.surchargeIcms) + m17(d.surchargeIss) + m17(0);                // 22-24
    std::string codes, amounts;
    int taxed = 0;
    for (int i = 0; i < 16; ++i) {
        // A zero code marks an unused slot. Code and amount are skipped together, so the nth code
        // keeps belonging to the nth amount.
        if (!z.rateCodes[i]) continue;
        codes += std::string(z.rateIss[i] ? "S" : "T") + Digits(z.rateCodes[i], 4);
        amounts += m17(d.rate[i]);
        ++taxed;
    }
    // The codes are padded to five characters, the width of "T1200", so that they line up with the
    // taxed ones. These six follow the rates even when their amounts are zero.
    const std::pair<const char*, int64_t> untaxed[] = {{"F1   ", d.substIcms}, {"I1   ", d.exemptIcms},
                                                       {"N1   ", d.nonIncIcms}, {"FS1  ", d.substIss},
                                                       {"IS1  ", d.exemptIss},  {"NS1  ", d.nonIncIss}};
    for (const auto& [code, amount] : untaxed) {
        codes += code;
        amounts += m17(amount);
    }
    // Both columns hold 24 entries: 24 x 5 = 120 and 24 x 17 = 408. With two rates there are eight
    // entries, so 40 characters gain 80 blanks and 136 digits gain 272 zeros.
    codes = PadRight(codes, 120);
    // The subtraction is unsigned and must not go below zero. At most 16 rates and six untaxed
    // codes give 22 x 17 = 374, which leaves room; more than two further codes would not fit.
    amounts.append(408 - amounts.size(), '0');
    t += codes + std::string(6, ' ') + amounts;                              // 25-27
    t += m17(d.change) + std::string(9, '0');                                // 28
    for (int i = 0; i < 20; ++i) t += m17(d.nonFiscal[i]);                   // 29
    // The count tells the reader how many of the leading codes are rates, before the six fixed
    // ones begin.
    t += Digits(taxed, 2) + Date8(z.movementDate);                           // 30, 31
    return t;
}

std::string JourneyData(CEcfSim& sim) {
    const EcfState& s = sim.State();
    const ZRecord* z = LastZ(s);
    // A day without documents yet has no first COO, so that of the last reduction is given, or 0
    // when there is none.
    int32_t first = s.day.firstCoo ? s.day.firstCoo : (z ? z->totals.firstCoo : 0);
    std::string day = sim.DayBlocked() ? "03" : sim.ZPending() ? "02" : s.dayOpen ? "01" : "00";
    // The reduction number is the one the next Z will get: with 4 done it reads 000005. The parts
    // add up to 8 + 6 + 6 + 6 + 2 + 6 + 6 + 18 + 9 = 67 characters, the width of the export.
    return (s.dayOpen ? Date8(s.movementDate) : std::string("00000000")) + Digits(s.crz + 1, 6) + Digits(s.ccf, 6) +
           Digits(s.gnf, 6) + day + Digits(first, 6) + Digits(s.coo, 6) + MoneyDigits(s.day.GrossSales(), 18) +
           std::string(9, '0');
}

// --- files -----------------------------------------------------------------

// The folders of a path looked up without regard to case, as on the original
// file system: a caller may hand over an upper-cased path.
std::string ResolvePath(const std::string& path) {
    // A relative path is returned untouched; the lookup needs a root to start from.
    if (path.empty() || path[0] != '/') return path;
    std::string done;
    size_t pos = 1;
    while (true) {
        // Walks one part at a time. done holds the folders already matched, so each search runs in
        // a folder spelled as it is on the disk.
        size_t next = path.find('/', pos);
        std::string part = path.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        std::string candidate = done + "/" + part;
        struct stat st {};
        // The exact spelling is tried first and wins over another entry that differs in case. An
        // empty part, as from a doubled slash, is not searched for.
        if (!part.empty() && ::stat(candidate.c_str(), &st) != 0) {
            if (DIR* dir = ::opendir(done.empty() ? "/" : done.c_str())) {
                while (dirent* e = ::readdir(dir))
                    if (strcasecmp(e->d_name, part.c_str()) == 0) {
                        // The first entry that matches is taken. When none does, the part stays as
                        // written, so a new file can still be created: "/TILL/OUT.TXT" with a
                        // folder "/till" becomes "/till/OUT.TXT".
                        candidate = done + "/" + e->d_name;
                        break;
                    }
                ::closedir(dir);
            }
        }
        done = candidate;
        // The last part has been looked up too, so an existing "out.txt" is written over under its
        // own name and no second file appears beside it.
        if (next == std::string::npos) return done;
        pos = next + 1;
    }
}

// Kept in the printer's own folder, so what one call saves is found by a later call in another
// session.
std::string SintegraSettings() { return PrinterFolder(Brand::Epson, kPorta) + "sintegra"; }

bool SaveSintegra(const std::vector<std::string>& values) {
    // Earlier settings are dropped as a whole. A line's position is what tells the values apart,
    // so empty ones are written as empty lines.
    std::ofstream out(SintegraSettings(), std::ios::trunc);
    for (const auto& v : values) out << v << '\n';
    return static_cast<bool>(out);
}

SintegraCompany LoadSintegra() {
    std::ifstream in(SintegraSettings());
    std::vector<std::string> v;
    std::string line;
    while (std::getline(in, line)) v.push_back(Trim(line));
    // A missing or short file gives empty values, and the indexes up to v[10] stay in range.
    v.resize(11);
    // The saved order has the fax at 8 and the telephone at 9, while this list takes them the
    // other way round, hence v[9] before v[8].
    SintegraCompany c{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[9], v[8], v[10]};
    // The state is set on its own so that an empty one leaves the structure's default in place.
    if (!v[7].empty()) c.state = v[7];
    return c;
}

// Range code 0 dates (ddmmyyyy), 2 COO numbers, 3 the whole memory.
bool Range(int code, const char* a, const char* b, char& kind, int32_t& first, int32_t& last) {
    // The two texts are not read for the whole memory; the bounds are wide enough for dates and
    // for COO numbers alike.
    if (code == 3) {
        kind = 'A';
        first = 0;
        last = 99999999;
        return true;
    }
    if (code == 0) {
        // Dates come back as yyyymmdd numbers, so 15042026 becomes 20260415 and comparing two of
        // them as numbers follows the calendar.
        auto p = ParseDate(Arg(a)), q = ParseDate(Arg(b));
        if (!p || !q) return false;
        kind = 'D';
        first = *p;
        last = *q;
    } else if (code == 2) {
        auto p = ParseInt(Arg(a)), q = ParseInt(Arg(b));
        if (!p || !q) return false;
        kind = 'C';
        first = static_cast<int32_t>(*p);
        last = static_cast<int32_t>(*q);
    } else {
        return false;
    }
    // A range with its ends swapped is refused, while equal ends select a single day or document.
    // On false, kind and the bounds may be unset or half set, so callers must not use them.
    return first <= last;
}

EcfErr Sintegra(CEcfSim& sim, const std::string& path, int32_t first, int selection) {
    SintegraCompany c = LoadSintegra();
    // Until the till has sent its company data, the name held by the printer is used.
    if (c.name.empty()) c.name = sim.State().companyName;
    // The month and year come from the first date: 20260415 / 100 % 100 is 4 and 20260415 / 10000
    // is 2026. first must therefore be a date, and callers check for kind 'D' before they come
    // here.
    auto lines = SintegraLines(sim.State(), ReadJournal(PrinterFolder(Brand::Epson, kPorta)), selection,
                               first / 100 % 100, first / 10000, c);
    // A file that cannot be written is reported as WrongState, which the caller sees as kRecusado.
    return WriteLines(ResolvePath(path), lines) ? EcfErr::Ok : EcfErr::WrongState;
}

int DadosMfMfd(const char* inicio, const char* fim, int faixa, int a, int b, int c, const char* base) {
    return Command([&](CEcfSim& sim) {
        std::string out = Arg(base);
        char kind;
        int32_t first, last;
        // The short circuit matters less for speed than for order: kind, first and last have
        // values just when Range has answered true, and the lines below rely on that.
        if (Trim(out).empty() || !Range(faixa, inicio, fim, kind, first, last)) return EcfErr::InvalidParam;
        auto journal = ReadJournal(PrinterFolder(Brand::Epson, kPorta));
        // a chooses the product and base gets the matching ending: 255 gives the mirror in
        // _ESP.txt, 65535 the Sintegra file in _SIN.txt, and 0 the file in _CTP.txt, where b
        // chooses among three kinds.
        if (a == 255)
            return WriteLines(ResolvePath(out + "_ESP.txt"), MirrorLines(SelectDocs(journal, kind, first, last)))
                       ? EcfErr::Ok
                       : EcfErr::WrongState;
        if (a == 65535) {
            if (kind != 'D') return EcfErr::InvalidParam;
            // 63 sets the six selection bits together; the later export lets its caller choose
            // among the same six.
            return Sintegra(sim, out + "_SIN.txt", first, 63);
        }
        if (a != 0 || b < 1 || b > 3) return EcfErr::InvalidParam;
        AtoKind k = b == 1 ? AtoKind::FiscalMemory : b == 2 ? AtoKind::Mfd : AtoKind::Tdm;
        bool byCoo = kind != 'D';
        // The whole memory is handed on as a COO range, since byCoo is true for 'A' as well. The
        // bounds from Range are replaced by the six-digit COO span.
        if (kind == 'A') {
            first = 1;
            last = 999999;
        }
        std::string pub, priv;
        GenerateKeys(pub, priv);
        auto lines = AtoCotepeLines(sim.State(), journal, k, byCoo, first, last, "01", priv);
        return WriteLines(ResolvePath(out + "_CTP.txt"), lines) ? EcfErr::Ok : EcfErr::WrongState;
    });
}

int LeituraMF(const char* inicio, const char* fim, int tipo, const char* arquivo) {
    return Command([&](CEcfSim& sim) {
        // 16 + c writes the reading to the file, 4 + c prints it; c: 0 by Z numbers
        // complete, 1 by dates complete, 2 and 3 the same simplified.
        bool toFile = tipo >= 16;
        // Type 17 gives c = 1: to the file, by dates, complete. Type 6 gives c = 2: printed, by Z
        // numbers, simplified. Types below 4 come out negative, and 8 to 15 come out above 3, so
        // both groups are refused below.
        int c = toFile ? tipo - 16 : tipo - 4;
        if (c < 0 || c > 3) return EcfErr::InvalidParam;
        bool byDate = (c & 1) != 0, complete = c < 2;
        int32_t first, last;
        if (byDate) {
            auto p = ParseDate(Arg(inicio)), q = ParseDate(Arg(fim));
            if (!p || !q) return EcfErr::InvalidParam;
            first = *p;
            last = *q;
        } else {
            auto p = ParseInt(Arg(inicio)), q = ParseInt(Arg(fim));
            if (!p || !q) return EcfErr::InvalidParam;
            first = static_cast<int32_t>(*p);
            last = static_cast<int32_t>(*q);
        }
        std::string path = Trim(Arg(arquivo));
        // The path matters just for the file forms; a printed reading ignores it. Testing it here
        // refuses the call before the reading is made.
        if (toFile && path.empty()) return EcfErr::InvalidParam;
        std::vector<std::string> lines;
        // !toFile tells the simulator whether to print, while the lines are collected in both
        // cases. They are written after the error check, so a refused reading leaves an existing
        // file alone.
        EcfErr e = sim.FiscalMemoryReading(byDate, first, last, complete, !toFile, &lines);
        if (e != EcfErr::Ok) return e;
        if (toFile && !WriteLines(ResolvePath(path), lines)) return EcfErr::WrongState;
        return EcfErr::Ok;
    });
}

int VenderItem(const char* codigo, const char* descricao, const char* qtd, int qdec, const char* unidade,
               const char* preco, int pdec, const char* aliquota) {
    return Command([&](CEcfSim& sim) {
        auto q = Scaled(qtd, qdec, 3), p = Scaled(preco, pdec, 3);
        // A quantity of zero or less is refused here, whereas a price of zero goes on to SellItem.
        if (!q || !p || *q <= 0) return EcfErr::InvalidParam;
        return sim.SellItem(Trim(Arg(codigo)), Arg(descricao), Trim(Arg(aliquota)), *q, *p, 0, 0, 0,
                            Trim(Arg(unidade)));
    });
}

int AjusteItem(const char* valor, int casas, int desconto, int percentual) {
    return Command([&](CEcfSim& sim) {
        auto v = Scaled(valor, casas, 2);
        // The two flags take 0 or 1 and nothing else, so a wrong number is refused and not read as
        // "yes".
        if (!v || (desconto != 0 && desconto != 1) || (percentual != 0 && percentual != 1))
            return EcfErr::InvalidParam;
        int64_t amount = *v;
        // Answered as success before the coupon is looked at, so a zero adjustment passes even
        // with no item sold.
        if (amount == 0) return EcfErr::Ok;  // nothing to give or take
        // A percentage arrives in hundredths, 12,50 as 1250. On a gross of 1004 that is 1004 x
        // 1250 + 5000 = 1260000, and divided by 10000 it gives 126, where the exact share is
        // 125,5.
        if (percentual) {
            // LastItem counts from 1, so it must be tested before n - 1 is used as an index.
            int n = sim.LastItem();
            if (n < 1) return EcfErr::NoCoupon;
            // The share of the item's gross, rounded half up.
            amount = (sim.State().items[n - 1].gross * *v + 5000) / 10000;
        }
        // The caller's flag arrives inverted: desconto 1 is passed on as false and 0 as true. The
        // closing of the subtotal does the same.
        return sim.AdjustItem(0, desconto == 0, amount);
    });
}

}  // namespace

// Port, day, readings.
ZT_MAKER_EXPORT(EPSON_Serial_Abrir_PortaEx, (), Run([](CEcfSession&) { return kOk; }))
ZT_MAKER_EXPORT(EPSON_Serial_Fechar_Porta, (), Run([](CEcfSession&) { return kOk; }))
ZT_MAKER_EXPORT(EPSON_RelatorioFiscal_Abrir_Jornada, (), Command([](CEcfSim& sim) { return sim.OpenDay(0, ""); }))
ZT_MAKER_EXPORT(EPSON_RelatorioFiscal_LeituraX, (), Command([](CEcfSim& sim) { return sim.XReading(); }))
ZT_MAKER_EXPORT(EPSON_RelatorioFiscal_Salvar_LeituraX, (P arquivo), Command([&](CEcfSim& sim) {
                    std::string path = Trim(Arg(arquivo));
                    if (path.empty()) return EcfErr::InvalidParam;
                    auto lines = sim.XReadingLines();
                    // The lines come without a title, so it is put on top before the file is
                    // written.
                    lines.insert(lines.begin(), "LEITURA X");
                    return WriteLines(ResolvePath(path), lines) ? EcfErr::Ok : EcfErr::WrongState;
                }))
ZT_MAKER_EXPORT(EPSON_RelatorioFiscal_RZ, (P data, P hora, int modo, P saida), Command([&](CEcfSim& sim) {
                    // Starts from the printer's clock and replaces just the parts the caller
                    // filled in, so a date alone keeps the clock's time. A text that cannot be
                    // read refuses the call before the day is closed.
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
                    // The caller's buffer is emptied before the reduction is tried, so after a
                    // refused one it holds no old text.
                    Put(saida, "", 0);
                    return sim.ZReduction(stamp);
                }))
ZT_MAKER_EXPORT(EPSON_RelatorioFiscal_Leitura_MF, (P inicio, P fim, int tipo, int reservado, P arquivo, int r1, int r2),
                LeituraMF(inicio, fim, tipo, arquivo))
ZT_MAKER_EXPORT(EPSON_NaoFiscal_Sangria, (P valor, int casas), Command([&](CEcfSim& sim) {
                    auto v = Scaled(valor, casas, 2);
                    return v ? sim.Withdrawal(*v) : EcfErr::InvalidParam;
                }))
ZT_MAKER_EXPORT(EPSON_NaoFiscal_Fundo_Troco, (P valor, int casas), Command([&](CEcfSim& sim) {
                    auto v = Scaled(valor, casas, 2);
                    return v ? sim.Supply(*v, "") : EcfErr::InvalidParam;
                }))

// Fiscal coupon.
ZT_MAKER_EXPORT(EPSON_Fiscal_Abrir_Cupom, (P doc, P nome, P linha1, P linha2, int modo), Command([&](CEcfSim& sim) {
                    // The two address lines are joined as they come and trimmed as one, so a blank
                    // between them has to be in the texts.
                    return sim.OpenCoupon(Trim(Arg(doc)), Trim(Arg(nome)), Trim(Arg(linha1) + Arg(linha2)));
                }))
ZT_MAKER_EXPORT(EPSON_Fiscal_Vender_Item,
                (P codigo, P descricao, P qtd, int qdec, P unidade, P preco, int pdec, P aliquota, int linhas),
                VenderItem(codigo, descricao, qtd, qdec, unidade, preco, pdec, aliquota))
ZT_MAKER_EXPORT(EPSON_Fiscal_Desconto_Acrescimo_Item, (P valor, int casas, int desconto, int percentual),
                AjusteItem(valor, casas, desconto, percentual))
ZT_MAKER_EXPORT(EPSON_Fiscal_Cancelar_Item, (P item), Command([&](CEcfSim& sim) {
                    auto n = ParseInt(Arg(item));
                    // Zero must be stopped here, because CancelItem(0) means the last item, as the
                    // next export uses it.
                    return n && *n >= 1 ? sim.CancelItem(static_cast<int>(*n)) : EcfErr::InvalidParam;
                }))
ZT_MAKER_EXPORT(EPSON_Fiscal_Cancelar_Ultimo_Item, (), Command([](CEcfSim& sim) { return sim.CancelItem(0); }))
ZT_MAKER_EXPORT(EPSON_Fiscal_Cancelar_Cupom, (), Command([](CEcfSim& sim) { return sim.CancelCoupon(); }))
ZT_MAKER_EXPORT(EPSON_Fiscal_Obter_SubTotal, (P out), Run([&](CEcfSession& s) {
                    Put(out, MoneyDigits(s.Sim().Subtotal(), 12), 12);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Numero_Ultimo_Item, (P out), Run([&](CEcfSession& s) {
                    // Outside a coupon the answer is 000, and LastItem is not asked.
                    Put(out, Digits(CouponInProgress(s.State()) ? s.Sim().LastItem() : 0, 3), 3);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Fiscal_Desconto_Acrescimo_Subtotal, (P valor, int casas, int desconto, int percentual),
                Command([&](CEcfSim& sim) {
                    auto v = Scaled(valor, casas, 2);
                    if (!v || (desconto != 0 && desconto != 1) || (percentual != 0 && percentual != 1))
                        return EcfErr::InvalidParam;
                    // The same value is a percentage or an amount depending on the flag, and both
                    // are read at scale 2.
                    return sim.StartClosing(desconto == 0, percentual == 1, *v);
                }))
ZT_MAKER_EXPORT(EPSON_Fiscal_Pagamento, (P forma, P valor, int casas, P descricao, P descricao2),
                Command([&](CEcfSim& sim) {
                    auto v = Scaled(valor, casas, 2);
                    if (!v) return EcfErr::InvalidParam;
                    // A payment also totalises a coupon that is still open (the driver does not
                    // start a closing without discount or surcharge); a refused payment undoes it.
                    const EcfState before = sim.State();
                    // The lengths are enough to undo the printing, because new output is added at
                    // the end of both.
                    const size_t tape = sim.TapeOut().size(), journal = sim.JournalOut().size();
                    // A refused start returns at once; the restoring below is for a payment that
                    // fails after the coupon has left the open state.
                    if (sim.State().coupon == CouponState::Open)
                        if (auto e = sim.StartClosing(false, false, 0); e != EcfErr::Ok) return e;
                    EcfErr e = sim.Pay(FormName(sim.State(), sim, Arg(forma)), *v, Arg(descricao));
                    // State, tape and journal go back together, or the printer would show a
                    // totalled coupon that the caller was told had failed. Command records the
                    // refusal after this, so the restored state does not wipe it out.
                    if (e != EcfErr::Ok) {
                        sim.State() = before;
                        sim.TapeOut().resize(tape);
                        sim.JournalOut().resize(journal);
                    }
                    return e;
                }))
ZT_MAKER_EXPORT(EPSON_Fiscal_Fechar_Cupom, (int cortar, int adicional),
                Command([](CEcfSim& sim) { return sim.EndClosing(""); }))
// Totalises, pays everything with the first form, ends, and answers the COO.
ZT_MAKER_EXPORT(EPSON_Fiscal_Fechar_CupomEx, (P saida), Command([&](CEcfSim& sim) {
                    // Tested first because forms[0] is read on the next line.
                    if (sim.State().forms.empty()) return EcfErr::FormNotProgrammed;
                    EcfErr e = sim.CloseSummary(sim.State().forms[0].name, "");
                    // The COO is written on success alone; after a refusal the caller's buffer is
                    // as it was.
                    if (e == EcfErr::Ok) Put(saida, Digits(sim.State().coo, 6), 6);
                    return e;
                }))
ZT_MAKER_EXPORT(EPSON_Fiscal_Mensagem_Aplicacao, (P linha1, P linha2),
                Command([&](CEcfSim& sim) { return sim.SetAppName(Arg(linha1)); }))

// Non-fiscal documents.
ZT_MAKER_EXPORT(EPSON_NaoFiscal_Abrir_CCD, (P forma, P valor, int casas, P parcelas), Command([&](CEcfSim& sim) {
                    int64_t v = 0;
                    // A blank value is sent on as 0, and casas is then not checked at all.
                    if (!Trim(Arg(valor)).empty()) {
                        auto c = Scaled(valor, casas, 2);
                        if (!c) return EcfErr::InvalidParam;
                        v = *c;
                    }
                    return sim.OpenLinked(FormName(sim.State(), sim, Arg(forma)), v, 0);
                }))
ZT_MAKER_EXPORT(EPSON_NaoFiscal_Imprimir_LinhaEX, (P texto), Command([&](CEcfSim& sim) {
                    // One export prints for both kinds of document, so the open one decides where
                    // the text goes; with neither open the call is refused.
                    switch (sim.State().doc) {
                    case OpenDoc::Linked: return sim.LinkedText(Arg(texto));
                    case OpenDoc::Report: return sim.ReportText(Arg(texto));
                    default: return EcfErr::WrongState;
                    }
                }))
ZT_MAKER_EXPORT(EPSON_NaoFiscal_Fechar_CCD, (int cortar), Command([](CEcfSim& sim) { return sim.CloseLinked(); }))
ZT_MAKER_EXPORT(EPSON_NaoFiscal_Fechar_Relatorio_Gerencial, (int cortar),
                Command([](CEcfSim& sim) { return sim.CloseReport(); }))

// State, counters and identification.
ZT_MAKER_EXPORT(EPSON_Obter_Estado_ImpressoraEX, (P impressora, P fiscal, P retorno, P mensagem),
                Run([&](CEcfSession& s) {
                    // This query answers kOk even with the paper out or the day blocked: a caller
                    // has to read the texts to learn of trouble.
                    Put(impressora, PrinterState(s), 16);
                    Put(fiscal, FiscalState(s.Sim()), 16);
                    Put(retorno, Digits(s.Ctl().forceSt2, 4), 4);
                    Put(mensagem, s.Ctl().paperOut ? "Sem papel" : "", 100);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Contadores, (P out), Run([&](CEcfSession& s) {
                    const EcfState& st = s.State();
                    // Short: the driver hands some callers' own small buffers to this function.
                    Put(out, Digits(st.coo, 6) + Digits(st.ccf, 6) + Digits(st.ownerSubstitutions, 6), 18);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Numero_ECF_Loja, (P out), Run([&](CEcfSession& s) {
                    // A number stored as a text that is not numeric is answered as zeros, which
                    // keeps the 3 + 4 columns in place: 1 and 1 give 0010001.
                    Put(out,
                        Digits(ParseInt(s.State().ecfNumber).value_or(0), 3) +
                            Digits(ParseInt(s.State().shopNumber).value_or(0), 4),
                        7);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Dados_Impressora, (P out), Run([&](CEcfSession& s) {
                    const EcfState& st = s.State();
                    // Each text is cut and then padded, so a long serial cannot push the next
                    // column along: 5 x 20 + 8 = 108.
                    Put(out,
                        PadRight(Cut(st.serial, 20), 20) + PadRight(Cut(st.model, 20), 20) + PadRight("EPSON", 20) +
                            PadRight("ECF-IF", 20) + std::string(20, ' ') + PadRight(Cut(st.firmware, 8), 8),
                        108);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Hora_Relogio, (P out), Run([&](CEcfSession& s) {
                    Put(out, Date8(s.Sim().Now().date) + Digits(s.Sim().Now().time, 6), 14);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Data_Hora_Jornada, (P out), Run([&](CEcfSession& s) {
                    // A closed day gives 14 zeros, the same length as a date with its time.
                    Put(out, s.State().dayOpen ? Date8(s.State().movementDate) + "000000" : std::string(14, '0'), 14);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Dados_Jornada, (P out), Run([&](CEcfSession& s) {
                    Put(out, JourneyData(s.Sim()), 67);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Dados_Ultima_RZ, (P out), Run([&](CEcfSession& s) {
                    Put(out, LastReduction(s.State()), 1167);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_GT, (P out), Run([&](CEcfSession& s) {
                    Put(out, MoneyDigits(s.State().grandTotal, 18), 18);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Venda_Bruta, (P dia, P ultimaReducao), Run([&](CEcfSession& s) {
                    const ZRecord* z = LastZ(s.State());
                    // Each buffer is tested by Put on its own, so a caller may ask for one of the
                    // two. Before the first reduction the second is all zeros.
                    Put(dia, MoneyDigits(s.State().day.GrossSales(), 18), 18);
                    Put(ultimaReducao, MoneyDigits(z ? z->totals.GrossSales() : 0, 18), 18);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Tabela_Pagamentos, (P out), Run([&](CEcfSession& s) {
                    Put(out, PaymentTable(s.State()), 880);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Tabela_NaoFiscais, (P out), Run([&](CEcfSession& s) {
                    Put(out, NonFiscalTable(s.State()), 680);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Tabela_Aliquotas, (P out), Run([&](CEcfSession& s) {
                    Put(out, RateTable(s.State()), 552);
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Estado_Horario_Verao, (int* estado), Run([&](CEcfSession& s) {
                    if (estado) *estado = s.State().daylightSaving ? 1 : 0;
                    return kOk;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Arredonda_Trunca_Fabricacao, (P arredonda, P fabricacao), Run([&](CEcfSession& s) {
                    // The question is whether the printer rounds, so a printer that truncates
                    // answers "N".
                    Put(arredonda, s.State().truncates ? "N" : "S", 1);
                    Put(fabricacao, "N", 1);
                    return kOk;
                }))

// Settings and devices.
ZT_MAKER_EXPORT(EPSON_Config_Aliquota, (P aliquota, int iss), Command([&](CEcfSim& sim) {
                    auto r = ParseInt(Arg(aliquota));
                    // Four characters are required, as in "1200" for 12,00 %; a "12" would
                    // otherwise be programmed as 0,12 %.
                    if (!r || Trim(Arg(aliquota)).size() != 4) return EcfErr::InvalidParam;
                    return sim.ProgramRate(static_cast<int32_t>(*r), iss != 0);
                }))
ZT_MAKER_EXPORT(EPSON_Config_Forma_PagamentoEx, (int vinculado, P descricao),
                Command([&](CEcfSim& sim) { return sim.ProgramForm(Cut(Trim(Arg(descricao)), 15), vinculado != 0); }))
ZT_MAKER_EXPORT(EPSON_Config_Horario_Verao, (), Command([](CEcfSim& sim) { return sim.ToggleDaylightSaving(); }))
ZT_MAKER_EXPORT(EPSON_Impressora_Abrir_Gaveta, (), Command([](CEcfSim& sim) { return sim.OpenDrawer(); }))

// Fiscal memory, MFD and fiscal files.
ZT_MAKER_EXPORT(EPSON_Obter_Dados_MF_MFD, (P inicio, P fim, int faixa, int a, int b, int c, P base),
                DadosMfMfd(inicio, fim, faixa, a, b, c, base))
ZT_MAKER_EXPORT(EPSON_Obter_Arquivos_Binarios, (P inicio, P fim, int faixa, P usuario, P arquivo),
                Command([&](CEcfSim&) {
                    std::string path = Trim(Arg(arquivo));
                    char kind;
                    int32_t first, last;
                    if (path.empty() || !Range(faixa, inicio, fim, kind, first, last)) return EcfErr::InvalidParam;
                    // Documents are chosen from the journal on the disk, so this covers what
                    // earlier calls have committed.
                    auto docs = SelectDocs(ReadJournal(PrinterFolder(Brand::Epson, kPorta)), kind, first, last);
                    return WriteLines(ResolvePath(path), JournalDownloadLines(docs)) ? EcfErr::Ok : EcfErr::WrongState;
                }))
ZT_MAKER_EXPORT(EPSON_Config_Dados_Sintegra,
                (P razao, P endereco, P numero, P complemento, P bairro, P cidade, P cep, P uf, P fax, P telefone,
                 P contato),
                Run([&](CEcfSession&) {
                    // The order here is the order LoadSintegra reads by index, fax before
                    // telephone included. The printer's state is not touched, so this goes through
                    // Run and gives its own codes, without changing the printer's status.
                    return SaveSintegra({Trim(Arg(razao)), Trim(Arg(endereco)), Trim(Arg(numero)),
                                         Trim(Arg(complemento)), Trim(Arg(bairro)), Trim(Arg(cidade)), Trim(Arg(cep)),
                                         Trim(Arg(uf)), Trim(Arg(fax)), Trim(Arg(telefone)), Trim(Arg(contato))})
                               ? kOk
                               : kRecusado;
                }))
ZT_MAKER_EXPORT(EPSON_Obter_Dados_Arquivos_MF_MFD,
                (P inicio, P fim, int faixa, int a, int b, int registros, P base, P saida1, P saida2),
                Command([&](CEcfSim& sim) {
                    char kind;
                    int32_t first, last;
                    // Date ranges alone are accepted, because Sintegra takes its month and year
                    // from first; the last date is checked but does not lengthen the period.
                    if (Trim(Arg(base)).empty() || !Range(faixa, inicio, fim, kind, first, last) || kind != 'D')
                        return EcfErr::InvalidParam;
                    // Keeps the six low bits: 28 stays 28, while 64 becomes 0 and is refused as an
                    // empty selection.
                    int selection = registros & 63;
                    if (!selection) return EcfErr::InvalidParam;
                    return Sintegra(sim, Arg(base) + "_SIN.txt", first, selection);
                }))
