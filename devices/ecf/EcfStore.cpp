// Where a simulated printer keeps its state, and how one command gets
// exclusive, crash-safe access to it.
//
// $ZT_ROOT/ecfsim/<brand>-<port>/
//   lock      flock()ed for the whole of one command
//   state     the EcfState, replaced by rename() after fsync()
//   tape.txt  every printed line, appended
//   mfd.txt   the journal of finished documents, appended
// The state records how long the tape and the journal were when it was
// written, and loading cuts both back to those lengths: a process killed
// after appending but before the rename leaves the printer exactly as before
// the command.
#include "devices/ecf/EcfSim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/win/Descritor.h"
#include "platform/win/ZtRoot.h"

namespace ecfsim {

namespace {

// Separates the fields inside one state value. Escape leaves it untouched, so ParseState can
// unescape the whole value first and still find the separators when it splits.
constexpr char kSep = '\x1f';

// Keeps a value on one line, which getline in ParseState and ReadJournal depends on. The backslash
// is doubled as well: without that, a text holding a backslash followed by n would come back from
// Unescape as a line break.
std::string Escape(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\\') r += "\\\\";
        else if (c == '\n') r += "\\n";
        else if (c == '\r') r += "\\r";
        else if (c == '\t') r += "\\t";
        else r += c;
    }
    return r;
}

std::string Unescape(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        // A lone backslash at the very end has nothing to combine with and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            r += s[i];
            continue;
        }
        char n = s[++i];
        // A character other than n, r or t after a backslash stands for itself, which is how a
        // doubled backslash becomes one again.
        r += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
    }
    return r;
}

// Keeps empty fields, so positions stay fixed: "a", nothing, "b" gives three entries. An empty
// string gives one empty entry, hence the result has at least one element.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

// Falls back to 0 where ParseInt gives no value, so a damaged number in a state, journal or
// control line does not stop the rest from being read.
int64_t Num(const std::string& s) { return ParseInt(s).value_or(0); }

std::string Join(const std::vector<std::string>& parts) {
    std::string r;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) r += kSep;
        r += parts[i];
    }
    return r;
}

// The order here is the file format. ParseDay reads the same sequence by position, so a change in
// one must be made in the other, and files already on disk still have the old order.
std::vector<std::string> DayFields(const DayTotals& d) {
    std::vector<std::string> f;
    for (auto v : d.rate) f.push_back(std::to_string(v));
    for (auto v : {d.exemptIcms, d.substIcms, d.nonIncIcms, d.exemptIss, d.substIss, d.nonIncIss, d.discountIcms,
                   d.discountIss, d.surchargeIcms, d.surchargeIss, d.cancelIcms, d.cancelIss})
        f.push_back(std::to_string(v));
    for (auto v : d.nonFiscal) f.push_back(std::to_string(v));
    f.push_back(std::to_string(d.change));
    f.push_back(std::to_string(d.cancelNonFiscal));
    f.push_back(std::to_string(d.firstCoo));
    f.push_back(std::to_string(d.cancelledCoupons));
    return f;
}

// Reads 62 fields from position at: 16 rates, 12 simple totals, 30 non-fiscal totals and 4 closing
// values. The "day" record starts at 0, a "z" record at 43. Fields past the end of the list count
// as 0.
DayTotals ParseDay(const std::vector<std::string>& f, size_t at) {
    DayTotals d;
    auto get = [&](size_t i) { return i < f.size() ? Num(f[i]) : 0; };
    for (int i = 0; i < 16; ++i) d.rate[i] = get(at++);
    // Must list the members in the same order as the loop in DayFields, because nothing in the
    // file names the individual totals.
    int64_t* simple[] = {&d.exemptIcms, &d.substIcms, &d.nonIncIcms, &d.exemptIss, &d.substIss, &d.nonIncIss,
                         &d.discountIcms, &d.discountIss, &d.surchargeIcms, &d.surchargeIss, &d.cancelIcms, &d.cancelIss};
    for (auto* p : simple) *p = get(at++);
    for (int i = 0; i < 30; ++i) d.nonFiscal[i] = get(at++);
    d.change = get(at++);
    d.cancelNonFiscal = get(at++);
    d.firstCoo = static_cast<int32_t>(get(at++));
    d.cancelledCoupons = static_cast<int32_t>(get(at++));
    return d;
}

// The coupon state is stored by name, so reordering the enum does not change the meaning of saved
// files, but altering what CouponStateName returns does. An unknown name is taken as Free.
CouponState CouponFromName(const std::string& s) {
    for (auto c : {CouponState::Free, CouponState::Open, CouponState::Totalising, CouponState::Paying,
                   CouponState::Closed, CouponState::Cancelled})
        if (s == CouponStateName(c)) return c;
    return CouponState::Free;
}

// write() may accept fewer bytes than asked, so the loop goes on from where it stopped. An
// interrupted call is repeated, other errors end it with false, and empty data succeeds without a
// write.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// False means the file could not be opened, and out is then left as it was. An empty file opens
// and gives an empty text, which ParseState goes on to refuse.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Writes a whole file under a temporary name, syncs it and renames it over the target.
bool ReplaceFile(const std::string& path, const std::string& data, const std::string& pauseMarker = {}) {
    // The temporary file lies in the same folder as the target, since rename() cannot move a file
    // across file systems. One left over from an earlier failure is truncated and reused.
    std::string tmp = path + ".tmp";
    CDescritor fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.Aberto()) return false;
    // The data must be on disk before the rename; otherwise a power cut could leave the target's
    // name pointing at a file whose contents never arrived.
    bool ok = WriteAll(fd.Fd(), data) && ::fsync(fd.Fd()) == 0;
    fd.Fecha();
    if (!ok) return false;
    if (!pauseMarker.empty()) {
        // Test hook: the command is half done (tape written, state not yet replaced).
        CDescritor(::open(pauseMarker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)).Fecha();
        // 300 waits of 100 ms give a test about 30 seconds, counted from the marker's appearance,
        // to kill the process before the rename.
        for (int i = 0; i < 300; ++i) ::usleep(100000);
    }
    // This is the moment the change takes effect: until here a reader finds the complete old file,
    // afterwards the complete new one.
    if (::rename(tmp.c_str(), path.c_str()) != 0) return false;
    // The rename is an entry in the folder, not in the file, so the folder is synced too to make
    // it survive a power cut.
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    CDescritor dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dfd.Aberto()) {
        ::fsync(dfd.Fd());
        dfd.Fecha();
    }
    return true;
}

// Creates each level when it reaches a slash, so "/a/b/" makes "/a/" and then "/a/b/". Errors from
// mkdir are ignored because existing folders are the normal case; the stat at the end decides the
// answer.
bool MakeFolders(const std::string& path) {
    std::string cur;
    for (size_t i = 0; i < path.size(); ++i) {
        cur += path[i];
        if (path[i] == '/' && cur.size() > 1) ::mkdir(cur.c_str(), 0755);
    }
    ::mkdir(path.c_str(), 0755);
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Lines appended to a file whose length the state accounts for; answers the new length.
bool AppendSynced(const std::string& path, const std::string& data, int64_t& length) {
    // Opened without O_TRUNC, as the existing contents must stay; the write position is set
    // explicitly below.
    CDescritor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    if (!fd.Aberto()) return false;
    // Anything beyond the recorded length is dropped before writing, so new lines start exactly
    // where the state says the file ends.
    bool ok = ::ftruncate(fd.Fd(), length) == 0 && ::lseek(fd.Fd(), length, SEEK_SET) == length &&
              WriteAll(fd.Fd(), data) && ::fsync(fd.Fd()) == 0;
    fd.Fecha();
    // The length moves forward only after the sync has succeeded. It belongs to the caller's state
    // in memory and counts on disk once that state is saved.
    if (ok) length += static_cast<int64_t>(data.size());
    return ok;
}

// Shortens a file but does not lengthen it: one that is missing or already short enough is left
// alone.
void CutBack(const std::string& path, int64_t length) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && st.st_size > length) ::truncate(path.c_str(), length);
}

// Makes one folder name out of a port name: "com1" and "COM1" share a folder, and "/dev/ttyS0"
// becomes "_DEV_TTYS0". Slashes and dots turn into underscores, so a port cannot lead outside the
// ecfsim folder.
std::string SafePort(const std::string& port) {
    std::string r;
    for (char c : Trim(port)) {
        // The character functions need a non-negative value, and a plain char above 127 may be
        // negative.
        auto u = static_cast<unsigned char>(c);
        r += (std::isalnum(u) || c == '-' || c == '_') ? static_cast<char>(std::toupper(u)) : '_';
    }
    return r.empty() ? "COM1" : r;
}

}  // namespace

// ---------------------------------------------------------------------------
// State text

std::string SerializeState(const EcfState& s) {
    // Writes one line per record: key, tab, escaped value. Lists repeat their key once per
    // element, in order. Inside a value the fields are known by position alone, so a new field
    // belongs at the end of its record, where older files simply lack it.
    std::ostringstream o;
    auto put = [&](const std::string& key, const std::string& value) { o << key << '\t' << Escape(value) << '\n'; };
    auto num = [&](const std::string& key, int64_t v) { put(key, std::to_string(v)); };
    put("format", "ecfsim 1");
    put("serial", s.serial);
    put("model", s.model);
    put("firmware", s.firmware);
    put("cnpj", s.cnpj);
    put("ie", s.ie);
    put("shop", s.shopNumber);
    put("ecf", s.ecfNumber);
    put("app", s.appName);
    put("company", s.companyName);
    num("ownerSubstitutions", s.ownerSubstitutions);
    for (const auto& r : s.rates) put("rate", Join({std::to_string(r.hundredths), r.iss ? "1" : "0"}));
    for (const auto& f : s.forms)
        put("form", Join({f.name, f.linked ? "1" : "0", std::to_string(f.dayTotal), std::to_string(f.lastCoupon)}));
    // The list of uses may be shorter than the list of reports; missing entries are written as 0.
    for (size_t i = 0; i < s.reports.size(); ++i)
        put("report", Join({s.reports[i], std::to_string(i < s.reportUses.size() ? s.reportUses[i] : 0)}));
    for (const auto& n : s.nonFiscalNames) put("nonFiscal", n);
    num("truncates", s.truncates);
    num("daylightSaving", s.daylightSaving);
    put("currency", Join({s.currencySingular, s.currencyPlural}));
    put("counters", Join({std::to_string(s.coo), std::to_string(s.ccf), std::to_string(s.gnf), std::to_string(s.crg),
                          std::to_string(s.cdc), std::to_string(s.crz), std::to_string(s.cro)}));
    num("grandTotal", s.grandTotal);
    put("dayState", Join({s.dayOpen ? "1" : "0", std::to_string(s.movementDate), std::to_string(s.lastZDate)}));
    put("day", Join(DayFields(s.day)));
    put("coupon", Join({CouponStateName(s.coupon), std::to_string(s.couponCoo), std::to_string(s.couponCcf),
                        s.consumerDoc, s.consumerName, s.consumerAddress, s.closingIsSurcharge ? "1" : "0",
                        std::to_string(s.closingAdjustment), std::to_string(s.couponDate),
                        std::to_string(s.couponTime)}));
    for (const auto& it : s.items)
        put("item", Join({std::to_string(it.number), it.code, it.description, it.unit, it.taxCode,
                          std::string(1, it.tax.kind), it.tax.iss ? "1" : "0", std::to_string(it.tax.rateIndex),
                          std::to_string(it.quantity), std::to_string(it.unitPrice), std::to_string(it.gross),
                          std::to_string(it.discount), std::to_string(it.surcharge), std::to_string(it.adjustment),
                          it.cancelled ? "1" : "0"}));
    for (const auto& p : s.payments) put("payment", Join({p.form, p.description, std::to_string(p.amount)}));
    put("pending", Join({s.pendingUnit, s.pendingDescription}));
    // Unlike the coupon state, the open document is stored as the number of its enum value, so
    // renumbering OpenDoc would change the meaning of states already saved.
    put("doc", Join({std::to_string(static_cast<int>(s.doc)), std::to_string(s.docCoo), s.linkedForm,
                     s.tefMode ? "1" : "0"}));
    for (const auto& l : s.docLines) put("docLine", l);
    put("devices", Join({s.drawerOpen ? "1" : "0", s.chequeLoaded ? "1" : "0", std::to_string(s.chequesPrinted)}));
    put("status", Join({std::to_string(s.ack), std::to_string(s.st1), std::to_string(s.st2), std::to_string(s.st3)}));
    for (const auto& z : s.fiscalMemory) {
        // Layout of a "z" record: 11 counters and dates at 0 to 10, rate codes at 11 to 26, ISS
        // flags at 27 to 42, and the day's totals from 43 on. ParseState uses these same offsets.
        std::vector<std::string> f = {std::to_string(z.crz),  std::to_string(z.cro),  std::to_string(z.coo),
                                      std::to_string(z.gnf),  std::to_string(z.ccf),  std::to_string(z.crg),
                                      std::to_string(z.cdc),  std::to_string(z.date), std::to_string(z.time),
                                      std::to_string(z.movementDate), std::to_string(z.grandTotal)};
        for (int i = 0; i < 16; ++i) f.push_back(std::to_string(z.rateCodes[i]));
        for (int i = 0; i < 16; ++i) f.push_back(z.rateIss[i] ? "1" : "0");
        auto d = DayFields(z.totals);
        f.insert(f.end(), d.begin(), d.end());
        put("z", Join(f));
    }
    // These lengths must already include what the current command appended, which is why Commit
    // writes both files before it calls this method.
    put("lengths", Join({std::to_string(s.tapeLength), std::to_string(s.journalLength)}));
    // Has to stay the last record: its presence tells ParseState that the text was not cut short.
    put("end", "");
    return o.str();
}

// Starts from a fresh EcfState, so a key missing from the text keeps its default, and unknown keys
// are skipped. On false, s may be partly filled and must not be used; CEcfSession then has
// Manufacture overwrite it.
bool ParseState(const std::string& text, EcfState& s) {
    s = EcfState{};
    std::istringstream in(text);
    std::string line;
    bool sawEnd = false, sawFormat = false;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        // A line without a tab is not a record. Even "end" is written with a tab and an empty
        // value, so it gets past this test.
        if (tab == std::string::npos) continue;
        std::string key = line.substr(0, tab), value = Unescape(line.substr(tab + 1));
        auto f = Split(value, kSep);
        // Positions beyond the stored fields read as empty text, so records from before a field
        // was added can still be loaded.
        auto at = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
        auto n = [&](size_t i) { return Num(at(i)); };
        if (key == "format") sawFormat = value == "ecfsim 1";
        else if (key == "serial") s.serial = value;
        else if (key == "model") s.model = value;
        else if (key == "firmware") s.firmware = value;
        else if (key == "cnpj") s.cnpj = value;
        else if (key == "ie") s.ie = value;
        else if (key == "shop") s.shopNumber = value;
        else if (key == "ecf") s.ecfNumber = value;
        else if (key == "app") s.appName = value;
        else if (key == "company") s.companyName = value;
        else if (key == "ownerSubstitutions") s.ownerSubstitutions = static_cast<int32_t>(n(0));
        else if (key == "rate") s.rates.push_back({static_cast<int32_t>(n(0)), at(1) == "1"});
        else if (key == "form") s.forms.push_back({at(0), at(1) == "1", n(2), n(3)});
        else if (key == "report") {
            s.reports.push_back(at(0));
            s.reportUses.push_back(static_cast<int32_t>(n(1)));
        } else if (key == "nonFiscal") s.nonFiscalNames.push_back(value);
        else if (key == "truncates") s.truncates = value == "1";
        else if (key == "daylightSaving") s.daylightSaving = value == "1";
        else if (key == "currency") {
            s.currencySingular = at(0);
            s.currencyPlural = at(1);
        } else if (key == "counters") {
            s.coo = static_cast<int32_t>(n(0));
            s.ccf = static_cast<int32_t>(n(1));
            s.gnf = static_cast<int32_t>(n(2));
            s.crg = static_cast<int32_t>(n(3));
            s.cdc = static_cast<int32_t>(n(4));
            s.crz = static_cast<int32_t>(n(5));
            s.cro = static_cast<int32_t>(n(6));
        } else if (key == "grandTotal") s.grandTotal = n(0);
        else if (key == "dayState") {
            s.dayOpen = at(0) == "1";
            s.movementDate = static_cast<int32_t>(n(1));
            s.lastZDate = static_cast<int32_t>(n(2));
        } else if (key == "day") s.day = ParseDay(f, 0);
        else if (key == "coupon") {
            s.coupon = CouponFromName(at(0));
            s.couponCoo = static_cast<int32_t>(n(1));
            s.couponCcf = static_cast<int32_t>(n(2));
            s.consumerDoc = at(3);
            s.consumerName = at(4);
            s.consumerAddress = at(5);
            s.closingIsSurcharge = at(6) == "1";
            s.closingAdjustment = n(7);
            s.couponDate = static_cast<int32_t>(n(8));   // 0 in a state written before it was kept
            s.couponTime = static_cast<int32_t>(n(9));
        } else if (key == "item") {
            Item it;
            it.number = static_cast<int>(n(0));
            it.code = at(1);
            it.description = at(2);
            it.unit = at(3);
            it.taxCode = at(4);
            // An empty field has no first character to take, so the kind falls back to 'T'.
            it.tax.kind = at(5).empty() ? 'T' : at(5)[0];
            it.tax.iss = at(6) == "1";
            it.tax.rateIndex = static_cast<int>(n(7));
            it.quantity = n(8);
            it.unitPrice = n(9);
            it.gross = n(10);
            it.discount = n(11);
            it.surcharge = n(12);
            it.adjustment = n(13);
            it.cancelled = at(14) == "1";
            s.items.push_back(it);
        } else if (key == "payment") s.payments.push_back({at(0), at(1), n(2)});
        else if (key == "pending") {
            s.pendingUnit = at(0);
            s.pendingDescription = at(1);
        } else if (key == "doc") {
            s.doc = static_cast<OpenDoc>(n(0));
            s.docCoo = static_cast<int32_t>(n(1));
            s.linkedForm = at(2);
            s.tefMode = at(3) == "1";
        } else if (key == "docLine") {
            s.docLines.push_back(value);
        } else if (key == "devices") {
            s.drawerOpen = at(0) == "1";
            s.chequeLoaded = at(1) == "1";
            s.chequesPrinted = static_cast<int32_t>(n(2));
        } else if (key == "status") {
            s.ack = static_cast<int32_t>(n(0));
            s.st1 = static_cast<int32_t>(n(1));
            s.st2 = static_cast<int32_t>(n(2));
            s.st3 = static_cast<int32_t>(n(3));
        } else if (key == "z") {
            ZRecord z;
            z.crz = static_cast<int32_t>(n(0));
            z.cro = static_cast<int32_t>(n(1));
            z.coo = static_cast<int32_t>(n(2));
            z.gnf = static_cast<int32_t>(n(3));
            z.ccf = static_cast<int32_t>(n(4));
            z.crg = static_cast<int32_t>(n(5));
            z.cdc = static_cast<int32_t>(n(6));
            z.date = static_cast<int32_t>(n(7));
            z.time = static_cast<int32_t>(n(8));
            z.movementDate = static_cast<int32_t>(n(9));
            z.grandTotal = n(10);
            for (int i = 0; i < 16; ++i) z.rateCodes[i] = static_cast<int32_t>(n(11 + i));
            for (int i = 0; i < 16; ++i) z.rateIss[i] = at(27 + i) == "1";
            // 43 is 11 leading fields plus 16 rate codes plus 16 ISS flags.
            z.totals = ParseDay(f, 43);
            s.fiscalMemory.push_back(z);
        } else if (key == "lengths") {
            s.tapeLength = n(0);
            s.journalLength = n(1);
        } else if (key == "end") sawEnd = true;
    }
    while (s.reportUses.size() < s.reports.size()) s.reportUses.push_back(0);
    // Both marks are required: the format line rejects a different layout, the end line a text
    // that stops early.
    return sawFormat && sawEnd;
}

// ---------------------------------------------------------------------------
// Journal

namespace {
// Gives every line inside a document a prefix, "=" for data and "|" for printed lines, so that a
// printed text such as "@END" is not mistaken for the end mark.
std::string JournalText(const JournalDoc& d) {
    std::string t = "@DOC " + d.kind + " " + std::to_string(d.coo) + " " + std::to_string(d.ccf) + " " +
                    std::to_string(d.gnf) + " " + std::to_string(d.crg) + " " + std::to_string(d.cdc) + " " +
                    std::to_string(d.date) + " " + std::to_string(d.time) + "\n";
    for (const auto& l : d.data) t += "=" + Escape(l) + "\n";
    for (const auto& l : d.lines) t += "|" + l + "\n";
    t += "@END\n";
    return t;
}
}  // namespace

// Returns the documents in the order they were appended. A missing journal gives an empty list,
// and a document without its end mark is left out.
std::vector<JournalDoc> ReadJournal(const std::string& folder) {
    std::vector<JournalDoc> docs;
    std::string text;
    if (!ReadFile(folder + "mfd.txt", text)) return docs;
    std::istringstream in(text);
    std::string line;
    JournalDoc cur;
    bool inDoc = false;
    while (std::getline(in, line)) {
        if (line.rfind("@DOC ", 0) == 0) {
            auto f = Split(line.substr(5), ' ');
            // Starting afresh here also discards an earlier document that was never closed.
            cur = JournalDoc{};
            cur.kind = f.size() > 0 ? f[0] : "";
            int32_t* nums[] = {&cur.coo, &cur.ccf, &cur.gnf, &cur.crg, &cur.cdc, &cur.date, &cur.time};
            // The numbers follow the kind, hence i + 1. The order of nums has to match the one
            // JournalText writes; absent numbers become 0.
            for (size_t i = 0; i < 7; ++i) *nums[i] = static_cast<int32_t>(i + 1 < f.size() ? Num(f[i + 1]) : 0);
            inDoc = true;
        } else if (line == "@END" && inDoc) {
            docs.push_back(cur);
            inDoc = false;
        } else if (inDoc && !line.empty() && line[0] == '=') {
            cur.data.push_back(Unescape(line.substr(1)));
        } else if (inDoc && !line.empty() && line[0] == '|') {
            cur.lines.push_back(line.substr(1));
        }
    }
    return docs;
}

// ---------------------------------------------------------------------------
// Identity of a new printer

void Manufacture(Brand brand, const std::string& port, EcfState& s) {
    s = EcfState{};
    // The serial number takes its number from the port's digits, so the same brand and port
    // produce the same serial again: "COM3" gives 3. Where ParseInt finds no number, 1 is used.
    std::string digits;
    for (char c : port)
        if (c >= '0' && c <= '9') digits += c;
    // Indexed by the enum value, so the order of the prefixes must follow the order of Brand.
    static const char* prefixes[] = {"BE", "DR", "EL", "EP", "SW"};
    s.serial = std::string(prefixes[static_cast<int>(brand)]) + "SIM" + Digits(ParseInt(digits).value_or(1), 6);
    switch (brand) {
    case Brand::Bematech: s.model = "MP4000FI"; break;
    case Brand::Daruma: s.model = "FS700"; break;
    case Brand::Elgin: s.model = "ELGIN FIT"; break;
    case Brand::Epson: s.model = "TM-T81FBII"; break;
    case Brand::Sweda: s.model = "IF ST200"; break;
    }
    s.firmware = "01.00.02";
    s.cnpj = "11.222.333/0001-81";
    s.ie = "123456789012";
    s.shopNumber = "0001";
    s.ecfNumber = "001";
    s.appName = "TOVRA ECF";
    // Rates are in hundredths of a percent, 1800 being 18.00%; the flag marks an ISS rate.
    s.rates = {{1800, false}, {1200, false}, {700, false}, {2500, false}, {500, true}};
    s.forms = {{"Dinheiro", false, 0, 0}, {"Cheque", false, 0, 0}, {"Cartão Crédito", true, 0, 0},
               {"Cartão Débito", true, 0, 0}, {"Ticket", false, 0, 0}};
    s.reports.assign(30, "");
    s.reportUses.assign(30, 0);
    s.reports[0] = "RELATORIO GERAL";
    // Thirty names, as many as the non-fiscal totals that ParseDay reads.
    s.nonFiscalNames.assign(30, "");
    s.nonFiscalNames[0] = "Sangria";
    s.nonFiscalNames[1] = "Suprimento";
}

// The closing slash matters: callers append file names such as "state" directly, without adding
// one.
std::string PrinterFolder(Brand brand, const std::string& port) {
    return ZtPath("ecfsim/" + std::string(BrandName(brand)) + "-" + SafePort(port) + "/");
}

// ---------------------------------------------------------------------------
// Session

CEcfSession::CEcfSession(Brand brand, const std::string& port) {
    // Each early return below leaves m_ok false, and Commit then refuses to write anything.
    m_control = ReadControl();
    m_folder = PrinterFolder(brand, port);
    if (!MakeFolders(m_folder)) return;
    m_lock = CDescritor(::open((m_folder + "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!m_lock.Aberto()) return;
    // Waits until another session on the same printer lets go of the lock. A signal merely
    // interrupts the wait, so it is resumed.
    while (::flock(m_lock.Fd(), LOCK_EX) != 0)
        if (errno != EINTR) return;
    // Must come after the lock: Load cuts the tape and journal back, and without the lock it could
    // cut off lines that another running command has just appended.
    if (!Load()) {
        Manufacture(brand, port, m_state);
    }
    // The model from the control file goes into the state itself, so a later Commit saves it and
    // it remains after the directive is removed.
    if (!m_control.model.empty()) m_state.model = m_control.model;
    Clock now = m_control.clock ? *m_control.clock : PrinterNow();
    m_sim = std::make_unique<CEcfSim>(brand, m_state, now);
    m_sim->SetPaper(m_control.paperLow, m_control.paperOut);
    m_ok = true;
}

// Releases the lock without saving. Changes that were not committed are dropped, and the next
// session starts from the last saved state.
CEcfSession::~CEcfSession() {
    if (m_lock.Aberto()) {
        ::flock(m_lock.Fd(), LOCK_UN);
        m_lock.Fecha();
    }
}

// False means there is no usable state, either because the file is missing or because it does not
// parse, and the constructor then makes a new printer.
bool CEcfSession::Load() {
    std::string text;
    if (!ReadFile(m_folder + "state", text)) return false;
    if (!ParseState(text, m_state)) {
        // Never lose a printer silently: keep what could not be read beside the new one.
        ::rename((m_folder + "state").c_str(), (m_folder + "state.unreadable").c_str());
        return false;
    }
    // Removes what a killed command had appended. With a saved length of 100 and a tape of 140
    // bytes, the last 40 are cut.
    CutBack(m_folder + "tape.txt", m_state.tapeLength);
    CutBack(m_folder + "mfd.txt", m_state.journalLength);
    return true;
}

// The order carries the crash safety: append to tape and journal, then replace the state. If the
// tape grows from 100 to 140 bytes and the process dies before the rename, the saved state still
// says 100 and the next Load undoes the append.
bool CEcfSession::Commit() {
    if (!m_ok) return false;
    std::string tape;
    for (const auto& l : m_sim->TapeOut()) tape += l + "\n";
    std::string journal;
    for (const auto& d : m_sim->JournalOut()) journal += JournalText(d);
    // AppendSynced advances the length inside m_state, so the state serialised below already holds
    // the new value. A command that printed nothing skips the file and its sync.
    if (!tape.empty() && !AppendSynced(m_folder + "tape.txt", tape, m_state.tapeLength)) return false;
    if (!journal.empty() && !AppendSynced(m_folder + "mfd.txt", journal, m_state.journalLength)) return false;
    // Emptied so that a second Commit in the same session does not append the same lines again.
    m_sim->TapeOut().clear();
    m_sim->JournalOut().clear();
    return ReplaceFile(m_folder + "state", SerializeState(m_state), m_control.pauseMarker);
}

// ---------------------------------------------------------------------------
// Control file

std::string ControlFilePath() { return ZtPath("ecfsim/control"); }

namespace {
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

// Skips the given number of words and returns the rest with its inner spaces intact, which Words
// would lose: for "model FS 700" and one word it gives "FS 700". Nothing after the skipped words
// gives an empty text.
std::string RestAfter(const std::string& line, size_t words) {
    size_t pos = 0;
    for (size_t i = 0; i < words; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) return {};
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos) return {};
    }
    return Trim(line.substr(pos));
}

// A missing control file gives no lines, so the directives all keep their defaults.
std::vector<std::string> ControlLines() {
    std::vector<std::string> lines;
    std::string text;
    if (!ReadFile(ControlFilePath(), text)) return lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Accepts files with Windows line ends; otherwise the carriage return would stay attached
        // to the line's text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}
}  // namespace

// Later lines override earlier ones. Directives not handled here are passed over; "missing",
// "fail" and "answer" are looked up separately, per function.
Control ReadControl() {
    Control c;
    for (const auto& line : ControlLines()) {
        auto w = Words(line);
        if (w.empty() || w[0][0] == '#') continue;
        // The bare word switches silence on, as does any argument except "off".
        if (w[0] == "silent") c.silent = w.size() < 2 || w[1] != "off";
        else if (w[0] == "paper" && w.size() > 1) {
            // Both flags are set from the same word, so a value other than "low" or "out" clears
            // them both.
            c.paperLow = w[1] == "low";
            c.paperOut = w[1] == "out";
        } else if (w[0] == "status" && w.size() > 2) {
            c.forceSt1 = static_cast<int32_t>(Num(w[1]));
            c.forceSt2 = static_cast<int32_t>(Num(w[2]));
        } else if (w[0] == "clock" && w.size() > 2) {
            std::string d = w[1];
            if (d.size() == 10 && d[4] == '-' && d[7] == '-') {
                // Turns year-month-day into day, month, year without separators for ParseDate:
                // "2024-03-15" becomes "15032024". The clock is set when both date and time parse;
                // otherwise CEcfSession uses PrinterNow.
                auto date = ParseDate(d.substr(8, 2) + d.substr(5, 2) + d.substr(0, 4));
                auto time = ParseTime(w[2]);
                if (date && time) c.clock = Clock{*date, *time};
            }
        } else if (w[0] == "pause-commit" && w.size() > 1) c.pauseMarker = RestAfter(line, 1);
        else if (w[0] == "settings" && w.size() > 1) c.settingsFolder = RestAfter(line, 1);
        else if (w[0] == "model" && w.size() > 1) c.model = RestAfter(line, 1);
    }
    return c;
}

// A function counts as present unless a "missing" line names it exactly. The file is read anew on
// each call, so an edit takes effect at once.
bool FunctionPresent(const char* function) {
    for (const auto& line : ControlLines()) {
        auto w = Words(line);
        if (w.size() >= 2 && w[0] == "missing" && w[1] == function) return false;
    }
    return true;
}

namespace {
// Takes the first `<directive> <function> <value> [once|<n>|always]` line of
// the control file for this function and answers its value; a counted line is
// used up (rewritten atomically under the control file's lock).
std::optional<std::string> TakeCounted(const char* directive, const std::string& function) {
    std::string path = ControlFilePath();
    struct stat st {};
    // Without a control file there is nothing to take, and no lock file gets created either.
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    // The lock is a separate file because ReplaceFile swaps the control file for a new one; a lock
    // on the old file would not hold back a process that opens the new one.
    CDescritor lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!lock.Aberto()) return std::nullopt;
    while (::flock(lock.Fd(), LOCK_EX) != 0 && errno == EINTR) {
    }
    std::optional<std::string> value;
    // Read after locking, so that two processes do not use up the same count.
    auto lines = ControlLines();
    bool changed = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto w = Words(lines[i]);
        if (w.size() < 3 || w[0] != directive || w[1] != function) continue;
        std::string times = w.size() > 3 ? w[3] : "once";
        // "after <k>": the next k calls pass the line by, then it applies.
        if (w.size() > 5 && w[4] == "after" && Num(w[5]) > 0) {
            // With "after 2" the first call rewrites the line to "after 1", the second drops the
            // "after" part, and the third applies it. The search goes on, so a later line for the
            // same function can still answer this call.
            const int64_t wait = Num(w[5]) - 1;
            lines[i] = w[0] + " " + w[1] + " " + w[2] + " " + times + (wait > 0 ? " after " + std::to_string(wait) : "");
            changed = true;
            continue;
        }
        value = w[2];
        if (times == "always") break;
        // A count of 3 is rewritten as 2, then 1, and the line is deleted on the third use.
        // "once", also assumed when no count is given, is deleted on its first use.
        int64_t left = times == "once" ? 1 : Num(times);
        changed = true;
        if (left <= 1) lines.erase(lines.begin() + static_cast<long>(i));
        else lines[i] = w[0] + " " + w[1] + " " + w[2] + " " + std::to_string(left - 1);
        break;
    }
    if (changed) {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        // Written before the lock is released, so the next process to take it sees the reduced
        // count.
        ReplaceFile(path, text);
    }
    ::flock(lock.Fd(), LOCK_UN);
    lock.Fecha();
    return value;
}

// Kept per thread, so a shape set for a call on one thread does not alter answers produced on
// another.
thread_local AnswerShape g_answerShape = AnswerShape::Whole;
}  // namespace

// Asking uses up one count, so it should be called once per simulated call. No value means no
// failure was requested, which differs from a requested code of 0.
std::optional<int> TakeInjectedFailure(const std::string& function) {
    auto code = TakeCounted("fail", function);
    if (!code) return std::nullopt;
    return static_cast<int>(Num(*code));
}

// An unknown shape word gives the answer unchanged, yet its line is still counted as used.
AnswerShape TakeAnswerShape(const std::string& function) {
    auto shape = TakeCounted("answer", function);
    if (!shape) return AnswerShape::Whole;
    if (*shape == "empty") return AnswerShape::Empty;
    if (*shape == "cut") return AnswerShape::Cut;
    if (*shape == "letters") return AnswerShape::Letters;
    return AnswerShape::Whole;
}

// Sets the shape for the lifetime of the object and remembers the previous one, so nested scopes
// restore each other in reverse order.
CAnswerShapeScope::CAnswerShapeScope(AnswerShape shape) : m_before(g_answerShape) { g_answerShape = shape; }
CAnswerShapeScope::~CAnswerShapeScope() { g_answerShape = m_before; }

std::string ShapeAnswer(const std::string& text) {
    switch (g_answerShape) {
    case AnswerShape::Empty: return {};
    // Half the length, rounded down: "12345" becomes "12", and a single character becomes empty.
    case AnswerShape::Cut: return text.substr(0, text.size() / 2);
    case AnswerShape::Letters: {
        std::string t = text;
        for (auto& c : t)
            if (c >= '0' && c <= '9') c = static_cast<char>('A' + (c - '0'));
        return t;
    }
    case AnswerShape::Whole: break;
    }
    return text;
}

}  // namespace ecfsim
