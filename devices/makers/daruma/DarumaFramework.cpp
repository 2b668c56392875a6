// libdarumaframework.so ("DarumaFrameWork.dll"): Daruma's framework over the
// simulated printer. Answers 1 for success. The framework keeps its settings in
// the registry under HKLM "Software\Daruma\<product>\", the same key that the
// configuration dialog writes; the printer is chosen by ("ECF", "PortaSerial"),
// else the dialog's "Porta", else COM1. Lists are cut by the first character of
// ("ECF", "CaracterSeparador"). Layouts: devices/README.md.
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/registry/ZTRegistry.h"
#include "devices/ecf/EcfExport.h"
#include "devices/ecf/EcfFiles.h"
#include "devices/ecf/EcfSim.h"

using namespace ecfsim;
using P = char*;

namespace {

// The results an export can answer. Code() maps the simulator's errors onto the values down to
// kForma, while kSemChave comes only from the setting query.
constexpr int kOk = 1;
constexpr int kSemResposta = 0;   // the printer does not answer
constexpr int kRecusado = -1;     // the printer refused the command (its status tells why)
constexpr int kParametro = -2;    // a text that is not a number, a date or a known code
constexpr int kAliquota = -3;     // tax rate not programmed
constexpr int kForma = -4;        // payment form not programmed
constexpr int kSemChave = -5;     // setting neither stored nor known

// Ends in a backslash because SplitName appends the product folder to it directly.
const char* const kRaiz = "Software\\Daruma\\";

// Turns a null pointer from the caller into an empty text, since building a std::string from null
// is undefined. The helpers below can then treat "not given" and "empty" alike.
std::string Arg(const char* text) { return text ? std::string(text) : std::string(); }

// Writes at most `width` characters and the zero: the driver's buffers are exact.
void Put(char* out, const std::string& text, size_t width) {
    // A null buffer is skipped silently, so a query with a null output can still answer kOk unless
    // it checks the pointer itself.
    if (!out) return;
    // The cut to `width` comes before ShapeAnswer, and the copy length is taken from the shaped
    // text.
    std::string t = ShapeAnswer(text.substr(0, width));
    // The extra byte is the closing zero, so a caller's buffer needs one byte more than the text.
    std::memcpy(out, t.c_str(), t.size() + 1);
}

// Errors without a code of their own fall into kRecusado. That includes WrongState, which the file
// exports return when a file cannot be written, so a failed write reaches the application as -1.
int Code(EcfErr e) {
    switch (e) {
    case EcfErr::Ok: return kOk;
    case EcfErr::InvalidParam: return kParametro;
    case EcfErr::RateNotProgrammed: return kAliquota;
    case EcfErr::FormNotProgrammed: return kForma;
    case EcfErr::NotAnswering: return kSemResposta;
    default: return kRecusado;
    }
}

// --- settings store -------------------------------------------------------

// "ECF\CF\TamanhoMinimoDescricao" -> key "Software\Daruma\ECF\CF", value "TamanhoMinimoDescricao".
bool SplitName(const std::string& full, std::string& key, std::string& value) {
    std::string t = Trim(full);
    // The last backslash separates folder and value, so the folder part may hold further
    // backslashes. Refused are a name without one, one with nothing before it ("\Porta") and one
    // with nothing after it ("ECF\").
    size_t cut = t.find_last_of('\\');
    if (cut == std::string::npos || cut == 0 || cut + 1 == t.size()) return false;
    key = kRaiz + t.substr(0, cut);
    value = t.substr(cut + 1);
    return true;
}

// An empty optional means that the name is malformed or nothing could be read. A value stored as
// empty text comes back as an empty string instead, and Setting relies on that difference.
std::optional<std::string> Stored(const std::string& full) {
    std::string key, value;
    if (!SplitName(full, key, value)) return std::nullopt;
    std::vector<char> buf(1024, '\0');
    // The size offered is one byte less than the zeroed buffer, so even a value that fills it is
    // still followed by a zero and can be read as a C string below.
    DWORD type = 0, size = static_cast<DWORD>(buf.size() - 1);
    if (!LeRegistro(HKEY_LOCAL_MACHINE, key, value, &type, reinterpret_cast<BYTE*>(buf.data()), &size))
        return std::nullopt;
    return std::string(buf.data());
}

// False stands both for a name that cannot be split and for a failed registry write; the exports
// answer kParametro in either case.
bool Store(const std::string& full, const std::string& text) {
    std::string key, value;
    if (!SplitName(full, key, value)) return false;
    return GravaStringRegistry(HKEY_LOCAL_MACHINE, key, value, text) == ERROR_SUCCESS;
}

// Must read through Stored and not through Setting: Setting falls back to Default, and Default
// calls Port, which would recurse without end. A blank value counts as missing and passes the
// choice to the next name. It is read again for each command, so a changed port applies from the
// next call.
std::string Port() {
    for (const char* name : {"ECF\\PortaSerial", "ECF\\Porta"})
        if (auto v = Stored(name); v && !Trim(*v).empty()) return Upper(Trim(*v));
    return "COM1";
}

// What the framework answers for a setting that was never stored.
std::optional<std::string> Default(const std::string& full) {
    // Names are compared in upper case, so the application may write a setting's name in any mix
    // of cases.
    std::string f = Upper(Trim(full));
    // The folder names are appended without a separator, so this path has to end in one.
    std::string folder = PrinterFolder(Brand::Daruma, Port());
    if (f == "START\\LOCALARQUIVOS") return folder + "arquivos/";
    if (f == "START\\LOCALARQUIVOSRELATORIOS") return folder + "relatorios/";
    // Answers the port really in use, so a port set only under "Porta" is also reported when
    // "PortaSerial" is asked for.
    if (f == "ECF\\PORTASERIAL") return Port();
    if (f == "ECF\\VELOCIDADE") return std::string("115200");
    if (f == "ECF\\CARACTERSEPARADOR") return std::string(";");
    if (f == "ECF\\ARQUIVOLEITURAX") return std::string("LEITURAX.TXT");
    if (f == "ECF\\ARREDONDARTRUNCAR") return std::string("A");
    if (f == "ECF\\LMFCOMPLETA") return std::string("1");
    // An empty text, not an empty optional: the setting is known but has no content, so the query
    // answers kOk rather than kSemChave.
    if (f == "ECF\\MENSAGEMAPL1" || f == "ECF\\MENSAGEMAPL2") return std::string();
    return std::nullopt;
}

// A stored value wins even when it is empty, so callers that need some text must handle an empty
// result themselves, as Separator and Folder do.
std::optional<std::string> Setting(const std::string& full) {
    if (auto v = Stored(full)) return v;
    return Default(full);
}

char Separator() {
    auto v = Setting("ECF\\CaracterSeparador");
    // Only the first character counts: a stored "|;" separates by '|'. An empty stored value gives
    // ';'.
    return v && !v->empty() ? (*v)[0] : ';';
}

// A folder setting as a path ending in '/', created when missing.
std::string Folder(const char* full) {
    // Values may be written with Windows separators; they are turned into '/' before the path is
    // used.
    std::string folder = Setting(full).value_or("");
    for (auto& c : folder)
        if (c == '\\') c = '/';
    folder = Trim(folder);
    // The dereference requires a name that Default knows. The callers pass only the two START
    // folders, for which it returns a path; a new folder setting needs an entry there first.
    if (folder.empty()) folder = *Default(full);
    // The closing '/' is needed twice: the loop below creates a directory only on reaching a '/',
    // and callers append the file name directly.
    if (folder.back() != '/') folder += '/';
    std::string cur;
    // Creates each level in turn, since mkdir makes only one: "/a/b/" tries "/", "/a/" and
    // "/a/b/". The result is ignored because levels that already exist fail as a matter of course.
    for (char c : folder) {
        cur += c;
        if (c == '/') ::mkdir(cur.c_str(), 0755);
    }
    return folder;
}

// --- running commands -----------------------------------------------------

template <class Body>
int Run(Body&& body) {
    // Opens the session for the chosen port and holds it until the body has run and its changes
    // are committed. Command goes through here too, so the port, the silent switch and the saving
    // are handled in one place.
    CEcfSession s(Brand::Daruma, Port());
    if (!s.Ok() || s.Ctl().silent) return kSemResposta;
    // A copy of the state before the body, compared afterwards so that a pure query commits
    // nothing.
    std::string before = SerializeState(s.State());
    int r = body(s);
    // Paper or journal output forces a commit even if the state ended up the same as before.
    bool printed = !s.Sim().TapeOut().empty() || !s.Sim().JournalOut().empty();
    // The body's result plays no part in this decision: a refused command that changed the state
    // is committed as well. A failed commit replaces the body's result with "no answer", although
    // output buffers may already have been filled.
    if ((printed || SerializeState(s.State()) != before) && !s.Commit()) return kSemResposta;
    return r;
}

template <class Body>
int Command(Body&& body) {
    // For calls that count as printer commands: the body returns an EcfErr, which becomes the
    // printer's status and then the framework's code. Queries use Run directly and leave the
    // status of the last command as it was.
    return Run([&](CEcfSession& s) {
        EcfErr e = body(s.Sim());
        // Set inside the body, before Run compares the states, so that what it changes in the
        // state is saved together with the command, also when the command was refused.
        s.Sim().SetStatus(e);
        return Code(e);
    });
}

// Amount texts: with a comma they carry their own decimals, else two implied.
std::optional<int64_t> Cents(const char* text) { return ParseAmount(Arg(text), 2, 2); }
// Quantities and prices of a sale: a text without a comma is a whole number.
std::optional<int64_t> Thousandths(const char* text) { return ParseAmount(Arg(text), 0, 3); }

// True from opening through totalising to payment. Information uses it for indexes 56 and 58, and
// StatusText for its document flag.
bool CouponInProgress(const EcfState& s) {
    return s.coupon == CouponState::Open || s.coupon == CouponState::Totalising || s.coupon == CouponState::Paying;
}

// Null before the first reduction. The pointer leads into the fiscal memory vector, so it must not
// be kept across a command that adds a record.
const ZRecord* LastZ(const EcfState& s) { return s.fiscalMemory.empty() ? nullptr : &s.fiscalMemory.back(); }

// Date 0 means "no date" and gives eight zeros, which keeps the field's width in fixed layouts.
std::string Date8(int32_t date) { return date ? DateText(date, true, false) : "00000000"; }

// The closing message of the application (footer) comes from the framework's setting.
void ApplyAppMessage(CEcfSim& sim) {
    // Uses Stored and not Setting: the default for this message is an empty text, and applying it
    // would overwrite the simulator's name when the application never stored one.
    if (auto m = Stored("ECF\\MensagemApl1")) sim.SetAppName(*m);
}

// --- information by index --------------------------------------------------

std::optional<std::string> Information(int index, CEcfSim& sim) {
    // Answers are fixed-width texts without separators, so a changed width shifts what the
    // application reads. An index not listed gives an empty optional, which the export turns into
    // kParametro.
    const EcfState& s = sim.State();
    const ZRecord* z = LastZ(s);
    switch (index) {
    case 1: return MoneyDigits(s.grandTotal, 18);
    case 26: return Digits(s.coo, 6);
    // While the day has no first document yet, the first COO of the last reduced day is given, and
    // zeros if there was no reduction.
    case 27: return Digits(s.day.firstCoo ? s.day.firstCoo : (z ? z->totals.firstCoo : 0), 6);
    case 28: return Digits(s.gnf, 6);
    case 30: return Digits(s.ccf, 6);
    case 33: return Digits(s.crg, 6);
    case 45: return Digits(s.cdc, 4);
    case 56: return std::string(CouponInProgress(s) ? "1" : "0");
    // Outside a coupon the answer is 000 rather than the number of an item from an earlier sale.
    case 58: return Digits(CouponInProgress(s) ? sim.LastItem() : 0, 3);
    case 70: return s.dayOpen ? Date8(s.movementDate) : std::string("00000000");
    case 78: return PadRight(s.serial, 21);
    case 79: return Cut(s.model, 7);
    case 83: {
        // Keeps the digits only: a firmware text "01.00.01" gives "010001".
        std::string digits;
        for (char c : s.firmware)
            if (c >= '0' && c <= '9') digits += c;
        return Cut(digits, 6);
    }
    case 90: return PadRight(s.cnpj, 20);
    case 94: return Digits(s.ownerSubstitutions, 2);
    // A number text that does not parse is reported as zeros, so the answer keeps its three
    // digits.
    case 107: return Digits(ParseInt(s.ecfNumber).value_or(0), 3);
    case 108: return std::string(s.daylightSaving ? "1" : "0");
    case 129: return Digits(ParseInt(s.shopNumber).value_or(0), 4);
    // Eight date digits and six time digits; without a reduction, 14 zeros fill the same width.
    case 154: return z ? Date8(z->date) + Digits(z->time, 6) : std::string(14, '0');
    case 169: {
        // All names come first, then all amounts, and the change last: 20 x 15 + 20 x 13 + 13 =
        // 573 characters. Places without a payment form are filled with blanks and zeros so that
        // later positions do not move.
        std::string names, amounts;
        for (int i = 0; i < 20; ++i) {
            bool has = i < static_cast<int>(s.forms.size());
            names += PadRight(has ? Cut(s.forms[i].name, 15) : "", 15);
            amounts += MoneyDigits(has ? s.forms[i].dayTotal : 0, 13);
        }
        return names + amounts + MoneyDigits(s.day.change, 13);
    }
    case 170: {
        // The same arrangement as index 169 but without the change: 20 x 15 + 20 x 13 = 560
        // characters. The day's amounts are read for all 20 places, whether or not a name is
        // programmed.
        std::string names, amounts;
        for (int i = 0; i < 20; ++i) {
            bool has = i < static_cast<int>(s.nonFiscalNames.size());
            names += PadRight(has ? Cut(s.nonFiscalNames[i], 15) : "", 15);
            amounts += MoneyDigits(s.day.nonFiscal[i], 13);
        }
        return names + amounts;
    }
    default: return std::nullopt;
    }
}

// --- last reduction ----------------------------------------------------------

std::string ReductionData(const EcfState& s, char sep) {
    // Stands in while there is no reduction, so the list still has its 46 fields.
    ZRecord empty;
    const ZRecord& z = LastZ(s) ? *LastZ(s) : empty;
    const DayTotals& d = z.totals;
    auto m = [](int64_t v) { return MoneyDigits(v, 14); };
    // A field's meaning is its position in the list, so the order of the push_back calls is the
    // layout. A field added or left out in the middle moves all those after it.
    std::vector<std::string> f;
    f.push_back(Date8(z.movementDate));                         // 0
    f.push_back(MoneyDigits(z.grandTotal, 18));                 // 1
    // The grand total at the reduction less that day's gross sales: 150000 less 30000 gives
    // 120000.
    f.push_back(MoneyDigits(z.grandTotal - d.GrossSales(), 18));  // 2 GT when the day began
    f.push_back(m(d.discountIcms));                             // 3
    f.push_back(m(d.discountIss));                              // 4
    f.push_back(m(d.cancelIcms));                               // 5
    f.push_back(m(d.cancelIss));                                // 6
    f.push_back(m(d.surchargeIcms));                            // 7
    f.push_back(m(d.surchargeIss));                             // 8
    std::string rates, codes;
    // The layout has 26 places but a record holds 16 rates; the other ten are zeros. Totals and
    // codes are built in the same loop, so place n of field 9 belongs to place n of field 26.
    for (int i = 0; i < 26; ++i) {
        rates += m(i < 16 ? d.rate[i] : 0);
        int32_t code = i < 16 ? z.rateCodes[i] : 0;
        // Five characters for each rate: "0" for an ISS rate or "1" for another, then the
        // four-digit code. Code 1800 without ISS gives "11800", code 500 with ISS gives "00500",
        // and an unused place "00000".
        codes += code ? std::string(z.rateIss[i] ? "0" : "1") + Digits(code, 4) : std::string("00000");
    }
    f.push_back(rates);                                         // 9
    // Each total is followed by a zero field, which is why the real values fall on the even
    // positions from 10 to 20.
    for (int64_t v : {d.substIcms, d.exemptIcms, d.nonIncIcms, d.substIss, d.exemptIss, d.nonIncIss}) {
        f.push_back(m(v));                                      // 10, 12, 14, 16, 18, 20
        f.push_back(m(0));                                      // 11, 13, 15, 17, 19, 21
    }
    int64_t nonFiscal = 0;
    // The sum takes in the withdrawals and supplies, which are then repeated on their own in the
    // next two fields.
    for (int64_t v : d.nonFiscal) nonFiscal += v;
    f.push_back(m(nonFiscal));                                  // 22
    f.push_back(m(d.nonFiscal[0]));                             // 23 withdrawals
    f.push_back(m(d.nonFiscal[1]));                             // 24 supplies
    f.push_back(m(d.change));                                   // 25
    f.push_back(codes);                                         // 26
    f.push_back(Digits(z.cro, 4));                              // 27
    f.push_back(Digits(z.crz, 4));                              // 28
    f.push_back(Digits(0, 4));                                  // 29 non-fiscal documents cancelled
    f.push_back(Digits(z.coo, 6));                              // 30
    f.push_back(Digits(z.gnf, 6));                              // 31
    f.push_back(Digits(z.ccf, 6));                              // 32
    f.push_back(Digits(d.firstCoo, 6));                         // 33
    f.push_back(Digits(z.crg, 6));                              // 34
    f.push_back(Digits(0, 6));                                  // 35 reserved
    f.push_back(Digits(0, 6));                                  // 36 reserved
    f.push_back(Digits(z.cdc, 4));                              // 37
    f.push_back(Digits(0, 4));                                  // 38 reserved
    f.push_back(Digits(d.cancelledCoupons, 4));                 // 39
    for (int i = 40; i <= 42; ++i) f.push_back(Digits(0, 4));   // 40-42 reserved
    // After reduction 12 this is 9987. With no reduction yet the field is 0, not 9999.
    f.push_back(Digits(z.crz ? 9999 - z.crz : 0, 4));           // 43 reductions left
    f.push_back(Date8(z.date));                                 // 44
    f.push_back(Digits(z.time, 6));                             // 45
    std::string text;
    // The separator goes between fields only, so there is none at the end: 46 fields have 45
    // separators.
    for (size_t i = 0; i < f.size(); ++i) text += (i ? std::string(1, sep) : "") + f[i];
    return text;
}

// --- readings and files --------------------------------------------------------

// ddmmyy or ddmmyyyy is a date; anything else a Z number.
bool ReadingRange(const std::string& a, const std::string& b, bool& byDate, int32_t& first, int32_t& last) {
    std::string x = Trim(a), y = Trim(b);
    // Both ends must have a date's length, else both are read as Z numbers: "1" with "150324" is a
    // number range, while two six-digit texts are taken as dates and refused if they do not parse.
    byDate = (x.size() == 6 || x.size() == 8) && (y.size() == 6 || y.size() == 8);
    if (byDate) {
        auto p = ParseDate(x), q = ParseDate(y);
        if (!p || !q) return false;
        first = *p;
        last = *q;
    } else {
        auto p = ParseInt(x), q = ParseInt(y);
        if (!p || !q) return false;
        first = static_cast<int32_t>(*p);
        last = static_cast<int32_t>(*q);
    }
    // Equal ends are accepted and select a single day or reduction; a range in reverse order is
    // refused.
    return first <= last;
}

// "DATAM"/"3" dates, "COO"/"2" COO numbers.
bool FileRange(const std::string& kind, const std::string& a, const std::string& b, bool& byCoo, int32_t& first,
               int32_t& last) {
    // Unlike ReadingRange, the kind is stated by the caller and not guessed from the length. Any
    // other kind is refused, and the outputs may be used only after a true answer.
    std::string k = Upper(Trim(kind));
    if (k == "DATAM" || k == "3") {
        byCoo = false;
        auto p = ParseDate(a), q = ParseDate(b);
        if (!p || !q) return false;
        first = *p;
        last = *q;
    } else if (k == "COO" || k == "2") {
        byCoo = true;
        auto p = ParseInt(a), q = ParseInt(b);
        if (!p || !q) return false;
        first = static_cast<int32_t>(*p);
        last = static_cast<int32_t>(*q);
    } else {
        return false;
    }
    return first <= last;
}

int AtoFile(AtoKind kind, const char* tipo, const char* inicio, const char* fim, const char* dataName,
            const char* cooName) {
    // The folder is settled before the command starts, so it is created even if the printer then
    // turns out to be silent.
    std::string folder = Folder("START\\LocalArquivosRelatorios");
    return Command([&](CEcfSim& sim) {
        // Left unset here: FileRange fills all three whenever it answers true, and nothing reads
        // them before that.
        bool byCoo;
        int32_t first, last;
        if (!FileRange(Arg(tipo), Arg(inicio), Arg(fim), byCoo, first, last)) return EcfErr::InvalidParam;
        // A fiscal memory file can be asked for by date only, which is why rGerarMF passes an
        // empty name for the COO file.
        if (kind == AtoKind::FiscalMemory && byCoo) return EcfErr::InvalidParam;
        std::string pub, priv;
        GenerateKeys(pub, priv);
        auto lines = AtoCotepeLines(sim.State(), ReadJournal(PrinterFolder(Brand::Daruma, Port())), kind, byCoo, first,
                                    last, "01", priv);
        // The file name tells which kind of range was used. A second call with the same kind of
        // range uses the same name.
        return WriteLines(folder + (byCoo ? cooName : dataName), lines) ? EcfErr::Ok : EcfErr::WrongState;
    });
}

int MirrorFile(const char* tipo, const char* inicio, const char* fim) {
    std::string folder = Folder("START\\LocalArquivosRelatorios");
    return Command([&](CEcfSim&) {
        bool byCoo;
        int32_t first, last;
        if (!FileRange(Arg(tipo), Arg(inicio), Arg(fim), byCoo, first, last)) return EcfErr::InvalidParam;
        // 'C' selects documents by COO and 'D' by date. The journal is read from the printer's
        // folder, not from the session.
        auto docs = SelectDocs(ReadJournal(PrinterFolder(Brand::Daruma, Port())), byCoo ? 'C' : 'D', first, last);
        return WriteLines(folder + "Espelho_MFD.txt", MirrorLines(docs)) ? EcfErr::Ok : EcfErr::WrongState;
    });
}

int SintegraFile(const char* tipo, const char* inicio, const char* fim) {
    std::string folder = Folder("START\\LocalArquivosRelatorios");
    // Reads stored values only; these fields have no defaults, so one that was never set becomes
    // an empty text.
    auto value = [](const char* name) { return Trim(Stored(std::string("ECF\\SINTEGRA\\") + name).value_or("")); };
    SintegraCompany c;
    c.street = value("Logradouro");
    c.number = value("Numero");
    c.complement = value("Complemento");
    c.district = value("Bairro");
    c.city = value("Municipio");
    c.postalCode = value("CEP");
    c.phone = value("Contato_Telefone");
    c.fax = value("Fax");
    c.contact = value("Contato_Nome");
    // Assigned only when a value exists, so that otherwise the state keeps what SintegraCompany
    // starts with.
    if (!value("UF").empty()) c.state = value("UF");
    return Command([&](CEcfSim& sim) {
        bool byCoo;
        int32_t first, last;
        // The file covers a month, so a COO range is refused although FileRange accepts it.
        if (!FileRange(Arg(tipo), Arg(inicio), Arg(fim), byCoo, first, last) || byCoo) return EcfErr::InvalidParam;
        // The company's name belongs to the printer's state, so it can be filled in only here,
        // once the session is open.
        c.name = sim.State().companyName;
        // Dates are numbers of the form yyyymmdd: 20240315 / 100 % 100 is month 3 and 20240315 /
        // 10000 is year 2024. Only the start date chooses the month; the end date is just checked.
        auto lines = SintegraLines(sim.State(), ReadJournal(PrinterFolder(Brand::Daruma, Port())), 63,
                                   first / 100 % 100, first / 10000, c);
        return WriteLines(folder + "SINTEGRA.TXT", lines) ? EcfErr::Ok : EcfErr::WrongState;
    });
}

int FiscalMemoryReading(const char* inicio, const char* fim, bool serial) {
    // Only the serial reading writes a file, so a printed one does not touch or create the folder.
    std::string folder = serial ? Folder("START\\LocalArquivos") : std::string();
    // Only "0" asks for the simplified reading; any other value, a blank one included, means
    // complete.
    bool complete = Trim(Setting("ECF\\LMFCompleta").value_or("1")) != "0";
    return Command([&](CEcfSim& sim) {
        bool byDate;
        int32_t first, last;
        if (!ReadingRange(Arg(inicio), Arg(fim), byDate, first, last)) return EcfErr::InvalidParam;
        std::vector<std::string> lines;
        // An error from the reading is returned before the file is written, so a refused reading
        // does not replace an earlier retorno.txt.
        EcfErr e = sim.FiscalMemoryReading(byDate, first, last, complete, !serial, &lines);
        if (e != EcfErr::Ok) return e;
        if (serial && !WriteLines(folder + "retorno.txt", lines)) return EcfErr::WrongState;
        return EcfErr::Ok;
    });
}

// --- sale ----------------------------------------------------------------

// ("ECF", "ArredondarTruncar"): "T" truncates an item's total to the cent;
// "A", or any other value, rounds it half up (away from zero: totals are positive).
bool Truncates() {
    const std::string modo = Upper(Trim(Setting("ECF\\ArredondarTruncar").value_or("A")));
    return modo == "T";
}

int Vender(const char* aliquota, const char* qtd, const char* preco, const char* tipoDesc, const char* valorDesc,
           const char* codigo, const char* unidade, const char* descricao) {
    const bool trunca = Truncates();
    return Command([&](CEcfSim& sim) {
        // Both are in thousandths: quantity "2" becomes 2000 and "1,5" becomes 1500; price "2,50"
        // becomes 2500.
        auto q = Thousandths(qtd), p = Thousandths(preco);
        // A quantity of zero or less stops here, whereas a price of zero is left for SellItem to
        // judge.
        if (!q || !p || *q <= 0) return EcfErr::InvalidParam;
        std::string kind = Upper(Trim(Arg(tipoDesc)));
        int64_t discount = 0, surcharge = 0;
        int32_t percent = 0;
        // With no value there is no adjustment, and the kind is then not checked at all.
        if (!Trim(Arg(valorDesc)).empty()) {
            // Amounts and percentages share this scale of two decimals: "10,00" is 1000, meaning
            // 10.00 in money or 10 per cent.
            auto v = Cents(valorDesc);
            if (!v) return EcfErr::InvalidParam;
            // A percentage discount is handed to SellItem as it is, but a percentage surcharge has
            // to be worked out here, because the surcharge is passed on as an amount.
            if (kind == "D$") discount = *v;
            else if (kind == "D%") percent = static_cast<int32_t>(*v);
            else if (kind == "A$") surcharge = *v;
            else if (kind == "A%") {
                // The gross as the switch cuts it, then the percentage rounded half up.
                int64_t gross = CEcfSim::ItemGross(*q, *p, trunca);
                // The percentage is in hundredths, hence the division by 10000, and 5000 is the
                // half that rounds up. A gross of 1999 with 10% (1000) gives (1999000 + 5000) /
                // 10000 = 200.
                surcharge = (gross * *v + 5000) / 10000;
            } else if (*v != 0) {
                // An unknown kind is an error only if it comes with a value other than zero;
                // applications may send a blank kind with "0,00".
                return EcfErr::InvalidParam;
            }
        }
        return sim.SellItem(Arg(codigo), Arg(descricao), Arg(aliquota), *q, *p, discount, percent, surcharge,
                            Trim(Arg(unidade)), nullptr, trunca);
    });
}

int TotalizarCupom(const char* tipo, const char* valor) {
    return Command([&](CEcfSim& sim) {
        std::string k = Upper(Trim(Arg(tipo)));
        // Exactly two characters are accepted, giving A$, A%, D$ and D%. The check on the size
        // comes first, so the indexing is within the text.
        if (k.size() != 2 || (k[0] != 'A' && k[0] != 'D') || (k[1] != '$' && k[1] != '%'))
            return EcfErr::InvalidParam;
        int64_t v = 0;
        // An empty value means totalising with an adjustment of zero, but the kind must still be
        // valid.
        if (!Trim(Arg(valor)).empty()) {
            auto c = Cents(valor);
            if (!c) return EcfErr::InvalidParam;
            v = *c;
        }
        // "D%" with "5,00" becomes StartClosing(false, true, 500): a discount, as a percentage, of
        // 5.00.
        return sim.StartClosing(k[0] == 'A', k[1] == '%', v);
    });
}

int CadastrarPadrao(const char* tipo, const char* valor) {
    return Command([&](CEcfSim& sim) {
        // The kind is compared in upper case, while the value keeps its case because it may be a
        // name to be programmed.
        std::string k = Upper(Trim(Arg(tipo))), v = Trim(Arg(valor));
        if (v.empty()) return EcfErr::InvalidParam;
        if (k == "ALIQUOTA") {
            bool iss = false;
            // An optional letter gives the tax: "S0500" is an ISS rate of 500, and "T1800" or
            // plain "1800" a rate of 1800 without ISS.
            if (v[0] == 'S' || v[0] == 's' || v[0] == 'T' || v[0] == 't') {
                iss = v[0] == 'S' || v[0] == 's';
                v.erase(0, 1);
            }
            auto r = ParseInt(v);
            // The length is checked after the letter is removed, so four characters are required:
            // "18" is refused and has to be sent as "1800".
            if (!r || v.size() != 4) return EcfErr::InvalidParam;
            return sim.ProgramRate(static_cast<int32_t>(*r), iss);
        }
        if (k == "FPGTO") return sim.ProgramForm(v, false);
        if (k == "RG") {
            const auto& names = sim.State().reports;
            // Takes the first free place but starts from the second, leaving the first report
            // alone. NameReport counts from 1, so a free names[1] becomes report 2.
            for (size_t i = 1; i < names.size(); ++i)
                if (names[i].empty()) return sim.NameReport(static_cast<int>(i + 1), v);
            return EcfErr::WrongState;  // every place taken
        }
        return EcfErr::InvalidParam;
    });
}

// 14 status characters, each '0' plus four bits, so the low bits of each byte are the flags.
std::string StatusText(CEcfSession& s) {
    // Each entry holds four bits at most, which keeps every status character between '0' and '?'.
    int bits[14] = {};
    const Control& c = s.Ctl();
    CEcfSim& sim = s.Sim();
    // Position 3 gathers paper out (1), paper low (2), reduction pending (4) and day blocked (8).
    // Paper low and a pending reduction together give 6.
    if (c.paperOut) bits[3] |= 1;
    if (c.paperLow) bits[3] |= 2;
    if (sim.ZPending()) bits[3] |= 4;
    if (sim.DayBlocked()) bits[3] |= 8;
    // Set for a coupon in progress and also for any other open document.
    if (CouponInProgress(s.State()) || s.State().doc != OpenDoc::None) bits[6] |= 2;
    // The control file's "status <byte> <bits>" adds bits to one byte.
    if (c.forceSt2 && c.forceSt1 >= 0 && c.forceSt1 < 14) bits[c.forceSt1] |= c.forceSt2 & 15;
    std::string text;
    // The low four bits of '0' are zero, so adding the value leaves it readable there: 6 gives '6'
    // and 10 gives ':'.
    for (int b : bits) text += static_cast<char>('0' + b);
    return text;
}

// Puts the separator between pieces only; an empty list gives an empty text.
std::string JoinList(const std::vector<std::string>& pieces, char sep) {
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i) text += (i ? std::string(1, sep) : "") + pieces[i];
    return text;
}

}  // namespace

// Settings (they never reach the printer, so they work while it is silent).
ZT_MAKER_EXPORT(regAlterarValor_Daruma, (P chave, P valor), Store(Arg(chave), Arg(valor)) ? kOk : kParametro)
ZT_MAKER_EXPORT(regRetornaValorChave_DarumaFramework, (P produto, P chave, P valor), [&] {
    // Checked before the lookup, because Put would skip a null buffer and the call would still
    // report success.
    if (!valor) return kParametro;
    // Product and key are joined into the full name that regAlterarValor also takes: "ECF" and
    // "PortaSerial" ask for "ECF\PortaSerial".
    auto v = Setting(Trim(Arg(produto)) + "\\" + Trim(Arg(chave)));
    if (!v) return kSemChave;
    // Up to 1023 characters and the zero, so the caller's buffer should have 1024 bytes.
    Put(valor, *v, 1023);
    return kOk;
}())
ZT_MAKER_EXPORT(regSintegra_ECF_Daruma, (P nome, P valor),
                Trim(Arg(nome)).empty() ? kParametro
                                        : (Store("ECF\\SINTEGRA\\" + Trim(Arg(nome)), Arg(valor)) ? kOk : kParametro))
ZT_MAKER_EXPORT(eTEF_TravarTeclado_ECF_Daruma, (int travar), travar == 0 || travar == 1 ? kOk : kParametro)

// Port and printer.
ZT_MAKER_EXPORT(eAbrirSerial_Daruma, (P porta, P velocidade), Run([](CEcfSession&) { return kOk; }))
ZT_MAKER_EXPORT(eFecharSerial_Daruma, (), Run([](CEcfSession&) { return kOk; }))
ZT_MAKER_EXPORT(rVerificarImpressoraLigada_ECF_Daruma, (), Run([](CEcfSession&) { return kOk; }))
ZT_MAKER_EXPORT(rStatusImpressora_ECF_Daruma, (P out), Run([&](CEcfSession& s) {
                    // Goes through Run and not Command, so asking for the status does not replace
                    // the one the last command left.
                    Put(out, StatusText(s), 14);
                    return kOk;
                }))
ZT_MAKER_EXPORT(rRetornarInformacao_ECF_Daruma, (P indice, P out), Run([&](CEcfSession& s) {
                    auto n = ParseInt(Arg(indice));
                    auto text = n ? Information(static_cast<int>(*n), s.Sim()) : std::nullopt;
                    // An index that is not a number, one that Information does not know and a null
                    // buffer all give the same answer.
                    if (!text || !out) return kParametro;
                    // Nothing is cut here: the text has the full width of its index, up to 573
                    // characters for index 169, and the caller must provide room for it and the
                    // zero.
                    Put(out, *text, text->size());
                    return kOk;
                }))
ZT_MAKER_EXPORT(rLerDecimaisInt_ECF_Daruma, (int* qtd, int* preco), Run([&](CEcfSession&) {
                    // The decimals are fixed, and either pointer may be null if the caller wants
                    // only the other number.
                    if (qtd) *qtd = 3;
                    if (preco) *preco = 2;
                    return kOk;
                }))
ZT_MAKER_EXPORT(rDataHoraImpressora_ECF_Daruma, (P data, P hora), Run([&](CEcfSession& s) {
                    Put(data, Date8(s.Sim().Now().date), 8);
                    Put(hora, Digits(s.Sim().Now().time, 6), 6);
                    return kOk;
                }))
ZT_MAKER_EXPORT(eAbrirGaveta_ECF_Daruma, (), Command([](CEcfSim& sim) { return sim.OpenDrawer(); }))
ZT_MAKER_EXPORT(rStatusGaveta_ECF_Daruma, (int* estado), Run([&](CEcfSession& s) {
                    if (estado) *estado = s.State().drawerOpen ? 1 : 0;
                    return kOk;
                }))
ZT_MAKER_EXPORT(eAcionarGuilhotina_ECF_Daruma, (P tipo), Command([&](CEcfSim& sim) {
                    std::string t = Trim(Arg(tipo));
                    // Both codes lead to the same cut; the kind is only checked.
                    return t == "0" || t == "1" ? sim.FireCutter() : EcfErr::InvalidParam;
                }))

// Rates, forms, reports programming and lists.
ZT_MAKER_EXPORT(confCadastrarPadrao_ECF_Daruma, (P tipo, P valor), CadastrarPadrao(tipo, valor))
ZT_MAKER_EXPORT(confHabilitarHorarioVerao_ECF_Daruma, (), Command([](CEcfSim& sim) {
                    // The simulator offers a toggle only, so the present state is tested first;
                    // otherwise a second call to enable would switch daylight saving off.
                    return sim.State().daylightSaving ? EcfErr::Ok : sim.ToggleDaylightSaving();
                }))
ZT_MAKER_EXPORT(confDesabilitarHorarioVerao_ECF_Daruma, (), Command([](CEcfSim& sim) {
                    // The reverse test: when it is already off, the call succeeds without a
                    // change.
                    return sim.State().daylightSaving ? sim.ToggleDaylightSaving() : EcfErr::Ok;
                }))
ZT_MAKER_EXPORT(rLerAliquotas_ECF_Daruma, (P out), Run([&](CEcfSession& s) {
                    std::vector<std::string> pieces;
                    for (const Rate& r : s.State().rates)
                        pieces.push_back((r.iss ? "S" : "T") + Digits(r.hundredths, 4));
                    // Room for 25 entries of five characters and 24 separators: 125 + 24 = 149.
                    Put(out, JoinList(pieces, Separator()), 149);
                    return kOk;
                }))
ZT_MAKER_EXPORT(rLerMeiosPagto_ECF_Daruma, (P out), Run([&](CEcfSession& s) {
                    std::vector<std::string> pieces;
                    for (const PaymentForm& f : s.State().forms) pieces.push_back(f.name);
                    // The limit applies to the joined text, so a longer list may end in the middle
                    // of a name.
                    Put(out, JoinList(pieces, Separator()), 330);
                    return kOk;
                }))
ZT_MAKER_EXPORT(rLerRG_ECF_Daruma, (P out), Run([&](CEcfSession& s) {
                    // Every place, empty ones included, so a position in the list is the
                    // report's index; an empty last place is a blank, or it would not count.
                    char sep = Separator();
                    std::string text;
                    const auto& names = s.State().reports;
                    for (size_t i = 0; i < names.size(); ++i) {
                        std::string piece = names[i].empty() && i + 1 == names.size() ? " " : names[i];
                        std::string next = (i ? std::string(1, sep) : "") + piece;
                        // Stops before an entry that would not fit whole, so a name is not cut and
                        // the positions of those already listed stay right.
                        if (text.size() + next.size() > 360) break;
                        text += next;
                    }
                    Put(out, text, 360);
                    return kOk;
                }))

// Fiscal day.
ZT_MAKER_EXPORT(iSangria_ECF_Daruma, (P valor, P mensagem), Command([&](CEcfSim& sim) {
                    // Without a comma the last two digits are cents: "1000" and "10,00" both mean
                    // 1000 cents.
                    auto v = Cents(valor);
                    return v ? sim.Withdrawal(*v) : EcfErr::InvalidParam;
                }))
ZT_MAKER_EXPORT(iSuprimento_ECF_Daruma, (P valor, P mensagem), Command([&](CEcfSim& sim) {
                    auto v = Cents(valor);
                    return v ? sim.Supply(*v, "") : EcfErr::InvalidParam;
                }))
ZT_MAKER_EXPORT(iLeituraX_ECF_Daruma, (), Command([](CEcfSim& sim) { return sim.XReading(); }))
ZT_MAKER_EXPORT(rLeituraX_ECF_Daruma, (), [] {
    // Folder and file name are read before the command, as settings do not need the printer.
    std::string folder = Folder("START\\LocalArquivos");
    std::string name = Trim(Setting("ECF\\ArquivoLeituraX").value_or("LEITURAX.TXT"));
    return Command([&](CEcfSim& sim) {
        auto lines = sim.XReadingLines();
        // The heading has to be the first line, ahead of the lines from the simulator.
        lines.insert(lines.begin(), "LEITURA X");
        return WriteLines(folder + name, lines) ? EcfErr::Ok : EcfErr::WrongState;
    });
}())
ZT_MAKER_EXPORT(iRelatorioConfiguracao_ECF_Daruma, (), Command([](CEcfSim& sim) { return sim.PrintConfiguration(); }))
ZT_MAKER_EXPORT(iReducaoZ_ECF_Daruma, (P data, P hora), Command([&](CEcfSim& sim) {
                    // Starts from the printer's clock, and date and time are replaced separately:
                    // with only a date given, the present time is kept. A text that does not parse
                    // refuses the reduction before anything is changed.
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
                }))
ZT_MAKER_EXPORT(rRetornarDadosReducaoZ_ECF_Daruma, (P out), Run([&](CEcfSession& s) {
                    // At the widths used, the 46 fields take 942 characters and the separators 45,
                    // 987 in all, which is below this limit.
                    Put(out, ReductionData(s.State(), Separator()), 1209);
                    return kOk;
                }))
ZT_MAKER_EXPORT(rRetornarVendaBruta_ECF_Daruma, (P out), Run([&](CEcfSession& s) {
                    Put(out, MoneyDigits(s.State().day.GrossSales(), 18), 18);
                    return kOk;
                }))

// Fiscal coupon.
ZT_MAKER_EXPORT(iCFAbrir_ECF_Daruma, (P cpf, P nome, P endereco),
                Command([&](CEcfSim& sim) { return sim.OpenCoupon(Trim(Arg(cpf)), Trim(Arg(nome)), Trim(Arg(endereco))); }))
ZT_MAKER_EXPORT(iCFVender_ECF_Daruma,
                (P aliquota, P qtd, P preco, P tipoDesc, P valorDesc, P codigo, P unidade, P descricao),
                Vender(aliquota, qtd, preco, tipoDesc, valorDesc, codigo, unidade, descricao))
ZT_MAKER_EXPORT(iCFCancelarUltimoItem_ECF_Daruma, (), Command([](CEcfSim& sim) { return sim.CancelItem(0); }))
ZT_MAKER_EXPORT(iCFCancelarItem_ECF_Daruma, (P item), Command([&](CEcfSim& sim) {
                    auto n = ParseInt(Arg(item));
                    // Numbers below 1 are refused because CancelItem(0) means the last item: "0"
                    // would otherwise cancel it.
                    return n && *n >= 1 ? sim.CancelItem(static_cast<int>(*n)) : EcfErr::InvalidParam;
                }))
ZT_MAKER_EXPORT(iCFCancelar_ECF_Daruma, (), Command([](CEcfSim& sim) { return sim.CancelCoupon(); }))
ZT_MAKER_EXPORT(rCFSubTotal_ECF_Daruma, (P out), Run([&](CEcfSession& s) {
                    Put(out, MoneyDigits(s.Sim().Subtotal(), 12), 12);
                    return kOk;
                }))
ZT_MAKER_EXPORT(iCFTotalizarCupom_ECF_Daruma, (P tipo, P valor), TotalizarCupom(tipo, valor))
ZT_MAKER_EXPORT(iCFEfetuarPagamento_ECF_Daruma, (P forma, P valor, P descricao), Command([&](CEcfSim& sim) {
                    auto v = Cents(valor);
                    return v ? sim.Pay(Trim(Arg(forma)), *v, Arg(descricao)) : EcfErr::InvalidParam;
                }))
ZT_MAKER_EXPORT(iCFEncerrarConfigMsg_ECF_Daruma, (P mensagem), Command([&](CEcfSim& sim) {
                    // Set before EndClosing, so that the application's message is already in place
                    // when the coupon is closed.
                    ApplyAppMessage(sim);
                    return sim.EndClosing(Arg(mensagem));
                }))
// Totalises without adjustment, pays everything with the first form and ends.
ZT_MAKER_EXPORT(iCFEncerrarResumido_ECF_Daruma, (), Command([](CEcfSim& sim) {
                    // The first form is read below, so an empty list must be refused beforehand;
                    // the application receives kForma.
                    if (sim.State().forms.empty()) return EcfErr::FormNotProgrammed;
                    ApplyAppMessage(sim);
                    return sim.CloseSummary(sim.State().forms[0].name, "");
                }))

// Linked receipts and managerial reports.
ZT_MAKER_EXPORT(iCCDAbrirSimplificado_ECF_Daruma, (P forma, P parcelas, P coo, P valor), Command([&](CEcfSim& sim) {
                    // An empty value or COO is passed on as 0, while a text that is present but
                    // does not parse is an error.
                    int64_t v = 0;
                    if (!Trim(Arg(valor)).empty()) {
                        auto c = Cents(valor);
                        if (!c) return EcfErr::InvalidParam;
                        v = *c;
                    }
                    int32_t n = 0;
                    if (!Trim(Arg(coo)).empty()) {
                        auto c = ParseInt(Arg(coo));
                        if (!c) return EcfErr::InvalidParam;
                        n = static_cast<int32_t>(*c);
                    }
                    return sim.OpenLinked(Trim(Arg(forma)), v, n);
                }))
ZT_MAKER_EXPORT(iCCDImprimirTexto_ECF_Daruma, (P texto), Command([&](CEcfSim& sim) { return sim.LinkedText(Arg(texto)); }))
ZT_MAKER_EXPORT(iCCDFechar_ECF_Daruma, (), Command([](CEcfSim& sim) { return sim.CloseLinked(); }))
ZT_MAKER_EXPORT(iRGAbrirIndice_ECF_Daruma, (int indice), Command([&](CEcfSim& sim) { return sim.OpenReport(indice); }))
ZT_MAKER_EXPORT(iRGImprimirTexto_ECF_Daruma, (P texto), Command([&](CEcfSim& sim) { return sim.ReportText(Arg(texto)); }))
ZT_MAKER_EXPORT(iRGFechar_ECF_Daruma, (), Command([](CEcfSim& sim) { return sim.CloseReport(); }))

// Fiscal memory, MFD and fiscal files.
ZT_MAKER_EXPORT(iMFLer_ECF_Daruma, (P inicio, P fim), FiscalMemoryReading(inicio, fim, false))
ZT_MAKER_EXPORT(iMFLerSerial_ECF_Daruma, (P inicio, P fim), FiscalMemoryReading(inicio, fim, true))
ZT_MAKER_EXPORT(rGerarMF_ECF_Daruma, (P tipo, P inicio, P fim),
                AtoFile(AtoKind::FiscalMemory, tipo, inicio, fim, "ATO_MF_DATA.txt", ""))
ZT_MAKER_EXPORT(rGerarMFD_ECF_Daruma, (P tipo, P inicio, P fim),
                AtoFile(AtoKind::Mfd, tipo, inicio, fim, "ATO_MFD_DATA.txt", "ATO_MFD_COO.txt"))
ZT_MAKER_EXPORT(rGerarTDM_ECF_Daruma, (P tipo, P inicio, P fim),
                AtoFile(AtoKind::Tdm, tipo, inicio, fim, "ATO_TDM_DATA.txt", "ATO_TDM_COO.txt"))
ZT_MAKER_EXPORT(rGerarEspelhoMFD_ECF_Daruma, (P tipo, P inicio, P fim), MirrorFile(tipo, inicio, fim))
ZT_MAKER_EXPORT(rGerarSINTEGRA_ECF_Daruma, (P tipo, P inicio, P fim), SintegraFile(tipo, inicio, fim))
