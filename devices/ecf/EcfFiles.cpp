// Readings and files that a simulated printer writes. The amounts come from the
// same fiscal memory and journal that the tape was printed from, so every file
// agrees with the tape and the counters.
#include "devices/ecf/EcfFiles.h"

#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace ecfsim {

namespace {

// Turns the printer's state and journal into lists of text lines; nothing here writes to disk
// except WriteLines, which ends each line with CR LF. Coupon figures come from the tagged data
// lines that CEcfSim stores, split at the 0x1F byte by SplitSep and read back by ItemsOf, while
// CancelledAfterClosing and CancelledCoupon settle which sales still count. Z figures come from
// the fiscal memory records. A signed file is built completely first, because its last line is a
// digest of all the lines before it. FiscalMemoryReading is the one function here that can move
// the printer's counters.
std::vector<std::string> SplitSep(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t p = s.find('\x1f', start);
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

// A field that does not parse counts as 0, so a damaged or blank number in a journal line or
// setting gives a zero field instead of stopping the whole file.
int64_t N(const std::string& s) { return ParseInt(s).value_or(0); }

// Writes the high half of each byte first, in capitals, so n bytes give 2n characters: byte 0x1F
// becomes "1F".
std::string Hex(const unsigned char* data, size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string r;
    for (size_t i = 0; i < n; ++i) {
        r += digits[data[i] >> 4];
        r += digits[data[i] & 15];
    }
    return r;
}

// The digest is 32 bytes, so the result has 64 characters; the key and signature loops below rely
// on growing by that step.
std::string Sha256Hex(const std::string& text) {
    unsigned char md[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), md);
    return Hex(md, sizeof md);
}

// Fixed-width fields of the fiscal files: texts left-aligned and blank-padded,
// numbers right-aligned and zero-padded.
std::string A(const std::string& s, size_t n) { return PadRight(s, n); }
// Negative values are written as zero, so no minus sign can enter a numeric field. A caller with a
// signed amount must split it by sign first, as record E14 does with the closing adjustment.
std::string Z(int64_t v, int n) { return Digits(v < 0 ? 0 : v, n); }

// Strips punctuation before a number is parsed: "12.345-678" becomes "12345678". Text without
// digits gives an empty string.
std::string OnlyDigits(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

std::string Ymd(int32_t date) { return Digits(date, 8); }

}  // namespace

bool FileExists(const std::string& path) {
    // An empty path answers false without a system call. A folder also counts as existing, because
    // only the success of stat is tested, not the type of the entry.
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    if (path.empty()) return false;
    // Binary mode keeps the CR LF pairs exactly as written on every platform; text mode on Windows
    // would turn each one into CR CR LF.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const auto& l : lines) out << l << "\r\n";
    // The stream buffers its output, so a full disk may show only at the flush. Testing the stream
    // after it makes the result cover every line.
    return static_cast<bool>(out.flush());
}

// Both ends of the range are included and journal order is kept: kind 'C' with 10 and 12 returns
// COOs 10, 11 and 12. Any kind other than 'D' or 'C' skips both tests and copies everything.
std::vector<JournalDoc> SelectDocs(const std::vector<JournalDoc>& docs, char kind, int32_t first, int32_t last) {
    std::vector<JournalDoc> r;
    for (const auto& d : docs) {
        if (kind == 'D' && (d.date < first || d.date > last)) continue;
        if (kind == 'C' && (d.coo < first || d.coo > last)) continue;
        r.push_back(d);
    }
    return r;
}

std::vector<JournalItem> ItemsOf(const JournalDoc& doc) {
    std::vector<JournalItem> items;
    for (const auto& line : doc.data) {
        // Only lines tagged "I" are items; payments, totals and cancellation marks share the same
        // data list under other tags.
        if (line.rfind("I\x1f", 0) != 0) continue;
        auto f = SplitSep(line);
        // The tag plus twelve fields makes thirteen. The positions read below must stay in step
        // with the line FinishCoupon writes; a shorter line is skipped so that no index runs past
        // the end.
        if (f.size() < 13) continue;
        JournalItem it;
        it.number = static_cast<int>(N(f[1]));
        it.code = f[2];
        it.quantity = N(f[3]);
        it.unitPrice = N(f[4]);
        it.gross = N(f[5]);
        it.discount = N(f[6]);
        it.surcharge = N(f[7]);
        it.adjustment = N(f[8]);
        it.taxCode = f[9];
        it.cancelled = f[10] == "1";
        it.unit = f[11];
        it.description = f[12];
        // The description is the last field, so a separator inside it only makes extra pieces, and
        // these are joined back. With 14 pieces the text is f[12], the separator, then f[13].
        for (size_t i = 13; i < f.size(); ++i) it.description += "\x1f" + f[i];
        items.push_back(it);
    }
    return items;
}

// The COOs of the coupons cancelled after they closed: each cancellation
// document ("CC") names the coupon it cancelled.
std::set<int32_t> CancelledAfterClosing(const std::vector<JournalDoc>& journal) {
    std::set<int32_t> coos;
    for (const auto& d : journal) {
        if (d.kind != "CC") continue;
        for (const auto& line : d.data)
            if (line.rfind("C\x1f", 0) == 0) {
                // Field 1 is the COO of the coupon that was cancelled. The cancellation document's
                // own COO is d.coo, a different number, and must not be used here.
                auto f = SplitSep(line);
                if (f.size() > 1) coos.insert(static_cast<int32_t>(N(f[1])));
            }
    }
    return coos;
}

// A coupon cancelled while open (its own "X" line) or after it closed (a
// later cancellation document in `afterClosing`).
bool CancelledCoupon(const JournalDoc& doc, const std::set<int32_t>& afterClosing) {
    // The set has to be built from the whole journal, not from the selected range, so that a
    // coupon is still recognised when its cancellation document lies outside that range.
    if (afterClosing.count(doc.coo)) return true;
    for (const auto& line : doc.data)
        if (line.rfind("X\x1f", 0) == 0) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Fiscal-memory reading

std::vector<std::string> FiscalMemoryLines(const EcfState& s, bool byDate, int32_t first, int32_t last,
                                           bool complete) {
    std::vector<std::string> l;
    l.push_back(std::string("LEITURA DA MEMÓRIA FISCAL ") + (complete ? "COMPLETA" : "SIMPLIFICADA"));
    if (byDate)
        l.push_back("Período: " + DateText(first, true, true) + " a " + DateText(last, true, true));
    else
        l.push_back("Reduções: " + Digits(first, 4) + " a " + Digits(last, 4));
    l.push_back("Número de série: " + s.serial);
    l.push_back("CNPJ: " + s.cnpj + "  IE: " + s.ie);
    l.push_back("Software Básico:");
    l.push_back(s.firmware + " 01/01/2026 08:00:00");
    l.push_back("Alíquotas programadas:");
    // These are the rates programmed now, numbered from 1. The lines of each reduction below use
    // the codes saved in its own record instead, which may be fewer.
    for (size_t i = 0; i < s.rates.size(); ++i)
        l.push_back("  " + Digits(static_cast<int64_t>(i + 1), 2) + (s.rates[i].iss ? " S " : " T ") +
                    Digits(s.rates[i].hundredths, 4));
    int64_t total = 0;
    int count = 0;
    for (const auto& z : s.fiscalMemory) {
        // The same inclusive range test serves both readings: the key is a yyyymmdd date or a CRZ,
        // and first and last must be of the same kind.
        int32_t key = byDate ? z.movementDate : z.crz;
        if (key < first || key > last) continue;
        ++count;
        // Counted before the simplified reading leaves the loop, so both forms of the reading end
        // with the same number of reductions and the same gross sales.
        total += z.totals.GrossSales();
        l.push_back("CRZ " + Digits(z.crz, 4) + " COO " + Digits(z.coo, 6) + " CRO " + Digits(z.cro, 4) + " Mov " +
                    DateText(z.movementDate, true, true) + " VB " + Money(z.totals.GrossSales()) + " GT " +
                    Money(z.grandTotal));
        if (!complete) continue;
        // A rate code of 0 marks a slot that had no rate at the time of the reduction, and it is
        // left out even from the complete reading.
        for (int i = 0; i < 16; ++i)
            if (z.rateCodes[i])
                l.push_back("    " + Digits(i + 1, 2) + (z.rateIss[i] ? " S" : " T") + Digits(z.rateCodes[i], 4) +
                            " " + Money(z.totals.rate[i]));
        l.push_back("    Isento " + Money(z.totals.exemptIcms + z.totals.exemptIss) + " Subst " +
                    Money(z.totals.substIcms + z.totals.substIss) + " NaoInc " +
                    Money(z.totals.nonIncIcms + z.totals.nonIncIss));
        l.push_back("    Descontos " + Money(z.totals.discountIcms + z.totals.discountIss) + " Cancelamentos " +
                    Money(z.totals.cancelIcms + z.totals.cancelIss));
    }
    l.push_back("Reduções no período: " + Digits(count, 4));
    l.push_back("Venda bruta no período: " + Money(total));
    return l;
}

// The range is checked first, then `out` is filled, and only then is printing considered. With
// print false no counter moves and an open coupon does not matter. With print true the caller may
// hold the lines even though paper or an open document refused the printed copy.
EcfErr CEcfSim::FiscalMemoryReading(bool byDate, int32_t first, int32_t last, bool complete, bool print,
                                    std::vector<std::string>* out) {
    if (first > last) return EcfErr::InvalidParam;
    auto lines = FiscalMemoryLines(m_st, byDate, first, last, complete);
    if (out) *out = lines;
    if (!print) return EcfErr::Ok;
    if (auto e = NeedNoDocument(); e != EcfErr::Ok) return e;
    // The COO and GNF must advance before Header runs, since Header prints the current COO. The
    // day is not opened, so this reading also works while the day is closed or blocked.
    NextCoo();
    ++m_st.gnf;
    JournalDoc doc;
    doc.kind = "LMF";
    doc.coo = m_st.coo;
    doc.gnf = m_st.gnf;
    doc.lines = Header("LEITURA DA MEMÓRIA FISCAL", false);
    doc.lines.insert(doc.lines.end(), lines.begin(), lines.end());
    auto foot = Footer();
    doc.lines.insert(doc.lines.end(), foot.begin(), foot.end());
    Emit(std::move(doc));
    return EcfErr::Ok;
}

// ---------------------------------------------------------------------------
// Journal download and mirror

std::vector<std::string> JournalDownloadLines(const std::vector<JournalDoc>& docs) {
    // The number order after "@DOC" is coo, ccf, gnf, crg, cdc, date, time. ParseJournalDownload
    // assigns them by position, so both functions have to change together.
    std::vector<std::string> l;
    for (const auto& d : docs) {
        l.push_back("@DOC " + d.kind + " " + std::to_string(d.coo) + " " + std::to_string(d.ccf) + " " +
                    std::to_string(d.gnf) + " " + std::to_string(d.crg) + " " + std::to_string(d.cdc) + " " +
                    std::to_string(d.date) + " " + std::to_string(d.time));
        for (const auto& x : d.data) {
            std::string e;
            // A data line must stay on one physical line. A line break inside, say, a description
            // would leave a tail without the "=" mark, and the parser would drop it.
            for (char c : x) e += c == '\n' ? ' ' : c;
            l.push_back("=" + e);
        }
        for (const auto& x : d.lines) l.push_back("|" + x);
        l.push_back("@END");
    }
    return l;
}

// Reads the blocks line by line and keeps a document only when its "@END" arrives, so a block cut
// off at the end of the file is dropped. A file that cannot be opened gives an empty list, the
// same as an empty file.
std::vector<JournalDoc> ParseJournalDownload(const std::string& path) {
    std::vector<JournalDoc> docs;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    JournalDoc cur;
    bool inDoc = false;
    while (std::getline(in, line)) {
        // WriteLines ends lines with CR LF and getline removes only the LF; a CR left behind would
        // make "@END" fail to match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("@DOC ", 0) == 0) {
            std::vector<std::string> f;
            std::istringstream ss(line.substr(5));
            for (std::string w; ss >> w;) f.push_back(w);
            // Starts from a blank document so that data and printed lines of the block before do
            // not carry over.
            cur = JournalDoc{};
            cur.kind = f.empty() ? "" : f[0];
            int32_t* nums[] = {&cur.coo, &cur.ccf, &cur.gnf, &cur.crg, &cur.cdc, &cur.date, &cur.time};
            // Word 0 is the kind, so number i is word i + 1. Numbers missing from a short header
            // become 0.
            for (size_t i = 0; i < 7; ++i) *nums[i] = static_cast<int32_t>(i + 1 < f.size() ? N(f[i + 1]) : 0);
            inDoc = true;
        } else if (line == "@END" && inDoc) {
            docs.push_back(cur);
            inDoc = false;
        } else if (inDoc && !line.empty() && line[0] == '=') {
            cur.data.push_back(line.substr(1));
        } else if (inDoc && !line.empty() && line[0] == '|') {
            cur.lines.push_back(line.substr(1));
        }
    }
    return docs;
}

std::vector<std::string> MirrorLines(const std::vector<JournalDoc>& docs) {
    std::vector<std::string> l;
    // No separator is added, because each document's printed lines already end with the blank line
    // of its footer.
    for (const auto& d : docs) l.insert(l.end(), d.lines.begin(), d.lines.end());
    return l;
}

// ---------------------------------------------------------------------------
// Fiscal files

std::string SignatureRecord(const std::vector<std::string>& lines, const std::string& privateKey) {
    std::string text;
    // Each line is hashed with its CR LF, which makes the text the same bytes WriteLines puts in
    // the file ahead of the signature.
    for (const auto& l : lines) text += l + "\r\n";
    // A simulated signature: a digest of the content under the file's key.
    std::string sig = Sha256Hex(privateKey + text);
    while (sig.size() < 256) sig += Sha256Hex(sig + privateKey);
    // The digest chain grows by 64 characters a round, 64, 128, 192, 256, so the record is always
    // "EAD" plus 256 characters, 259 in all.
    return "EAD" + sig.substr(0, 256);
}

bool GenerateKeys(std::string& publicKey, std::string& privateKey) {
    unsigned char raw[128];
    // RAND_bytes returns 1 on success. On failure both output strings are left as the caller
    // passed them.
    if (RAND_bytes(raw, sizeof raw) != 1) return false;
    privateKey = Hex(raw, sizeof raw);
    // The 128 random bytes already give the private key its 256 digits. The public key is derived
    // from it by chained digests of 64 digits each, so the same private key always leads to the
    // same public key.
    std::string pub = Sha256Hex(privateKey);
    while (pub.size() < 256) pub += Sha256Hex(pub);
    publicKey = pub.substr(0, 256);
    return true;
}

std::vector<std::string> AtoCotepeLines(const EcfState& s, const std::vector<JournalDoc>& journal, AtoKind kind,
                                        bool byCoo, int32_t first, int32_t last, const std::string& user,
                                        const std::string& privateKey) {
    std::vector<std::string> l;
    const std::string serial = A(s.serial, 20);
    // The number loses its leading zeros when parsed and Z puts them back, so a CNPJ that begins
    // with 0 still fills 14 digits.
    const std::string cnpj = Z(N(OnlyDigits(s.cnpj)), 14);
    const std::string userNo = Z(N(user), 2);
    const char* brand = "SIMULADA";
    // Mfd and Tdm differ only in this text; both take the document branch below.
    const char* kindText = kind == AtoKind::FiscalMemory ? "MF" : kind == AtoKind::Mfd ? "MFD" : "TDM";
    // E00: the file and who made it.
    l.push_back("E00" + serial + " " + A("ECF-IF", 7) + A(brand, 20) + A(s.model, 20) + Z(s.cro, 6) +
                A(kindText, 3) + A(byCoo ? "C" : "D", 1) + Z(first, 8) + Z(last, 8));
    // E01: the printer.
    l.push_back("E01" + serial + " " + A("ECF-IF", 7) + A(brand, 20) + A(s.model, 20) + A(s.firmware, 10) +
                "20260101" + "080000" + Z(N(s.ecfNumber), 3) + cnpj + "BEM" + Z(s.crz, 6) + Z(s.cro, 6));
    // E02: the owner.
    l.push_back("E02" + serial + " " + A(s.model, 20) + cnpj + A(s.ie, 14) + A(s.companyName, 40) + userNo +
                Z(s.cro, 6) + Z(s.grandTotal, 18));
    if (kind == AtoKind::FiscalMemory) {
        for (const auto& z : s.fiscalMemory) {
            // By COO, a reduction is chosen by its own COO, not by the COOs of the coupons it
            // closed.
            int32_t key = byCoo ? z.coo : z.movementDate;
            if (key < first || key > last) continue;
            // E12: one Z reduction.
            l.push_back("E12" + serial + " " + A(s.model, 20) + userNo + Z(z.crz, 6) + Z(z.coo, 6) + Z(z.cro, 6) +
                        Ymd(z.movementDate) + Ymd(z.date) + Digits(z.time, 6) + Z(z.totals.GrossSales(), 14) + "N");
            // E13: its partial totalizers.
            auto e13 = [&](const std::string& name, int64_t value) {
                l.push_back("E13" + serial + " " + A(s.model, 20) + userNo + Z(z.crz, 6) + A(name, 7) + Z(value, 13));
            };
            // Rate names fill the seven characters exactly: slot 1 with an ICMS rate of 18% is
            // "01T1800". Unused slots give no record, while the fixed totalizers after the loop
            // are written even at zero.
            for (int i = 0; i < 16; ++i)
                if (z.rateCodes[i])
                    e13(Digits(i + 1, 2) + (z.rateIss[i] ? "S" : "T") + Digits(z.rateCodes[i], 4), z.totals.rate[i]);
            e13("I1", z.totals.exemptIcms);
            e13("F1", z.totals.substIcms);
            e13("N1", z.totals.nonIncIcms);
            e13("IS1", z.totals.exemptIss);
            e13("FS1", z.totals.substIss);
            e13("NS1", z.totals.nonIncIss);
            e13("DT", z.totals.discountIcms);
            e13("DS", z.totals.discountIss);
            e13("AT", z.totals.surchargeIcms);
            e13("AS", z.totals.surchargeIss);
            e13("Can-T", z.totals.cancelIcms);
            e13("Can-S", z.totals.cancelIss);
        }
    } else {
        // Taken from the full journal before the range is applied, so a coupon inside the range is
        // marked cancelled even if it was cancelled later.
        const std::set<int32_t> cancelledAfter = CancelledAfterClosing(journal);
        for (const auto& d : SelectDocs(journal, byCoo ? 'C' : 'D', first, last)) {
            if (d.kind == "CF") {
                int64_t total = 0, adjustment = 0;
                for (const auto& x : d.data)
                    if (x.rfind("T\x1f", 0) == 0) {
                        // The "T" line holds the final total and then the signed closing
                        // adjustment, which that total already includes.
                        auto f = SplitSep(x);
                        total = N(f.size() > 1 ? f[1] : "0");
                        adjustment = N(f.size() > 2 ? f[2] : "0");
                    }
                auto items = ItemsOf(d);
                // E14 wants the sum before the closing adjustment, so it is rebuilt from the items
                // not cancelled. With items of 1000 and an adjustment of -100 the record shows
                // subtotal 1000, discount 100, surcharge 0 and total 900.
                int64_t subtotal = 0;
                for (const auto& it : items)
                    if (!it.cancelled) subtotal += it.gross - it.discount + it.surcharge;
                bool cancelled = CancelledCoupon(d, cancelledAfter);
                // E14: the coupon.
                l.push_back("E14" + serial + " " + A(s.model, 20) + userNo + Z(d.ccf, 6) + Z(d.coo, 6) + Ymd(d.date) +
                            Z(subtotal, 14) + Z(adjustment < 0 ? -adjustment : 0, 13) + "V" +
                            Z(adjustment > 0 ? adjustment : 0, 13) + "V" + Z(total, 14) + (cancelled ? "S" : "N"));
                // Cancelled items are listed too and carry "S" in their own flag, which is
                // separate from the coupon's flag in E14.
                for (const auto& it : items)  // E15: its items.
                    l.push_back("E15" + serial + " " + A(s.model, 20) + userNo + Z(d.coo, 6) + Z(d.ccf, 6) +
                                Z(it.number, 3) + A(it.code, 14) + A(it.description, 100) + Z(it.quantity, 7) +
                                A(it.unit, 3) + Z(it.unitPrice / 10, 8) + Z(it.discount, 8) + Z(it.surcharge, 8) +
                                Z(it.gross - it.discount + it.surcharge, 14) + A(it.taxCode, 7) +
                                (it.cancelled ? "S" : "N") + "3" + "2");
                for (const auto& x : d.data)  // E21: its payments.
                    if (x.rfind("P\x1f", 0) == 0) {
                        auto f = SplitSep(x);
                        l.push_back("E21" + serial + " " + A(s.model, 20) + userNo + Z(d.coo, 6) + Z(d.ccf, 6) +
                                    Z(0, 6) + A(f.size() > 1 ? f[1] : "", 15) + Z(N(f.size() > 2 ? f[2] : "0"), 13) +
                                    (cancelled ? "S" : "N") + Z(0, 13));
                    }
            } else {
                // E16: any other document.
                l.push_back("E16" + serial + " " + A(s.model, 20) + userNo + Z(d.coo, 6) + Z(d.gnf, 6) + Z(d.crg, 6) +
                            Z(d.cdc, 4) + A(d.kind, 2) + Ymd(d.date) + Digits(d.time, 6));
            }
        }
    }
    // The record is computed from the finished list before it is appended. A line added or changed
    // after this point would no longer match the signature.
    l.push_back(SignatureRecord(l, privateKey));
    return l;
}

// ---------------------------------------------------------------------------
// Sintegra

std::vector<std::string> SintegraLines(const EcfState& s, const std::vector<JournalDoc>& journal, int selection,
                                       int month, int year, const SintegraCompany& c) {
    std::vector<std::string> l;
    int32_t firstDay = year * 10000 + month * 100 + 1;
    // Steps back one day from the first of the next month, which settles month lengths and leap
    // years: for February 2024, 20240301 gives 20240229. December moves to January 1 of the next
    // year.
    int32_t lastDay = AddDays(month == 12 ? (year + 1) * 10000 + 101 : year * 10000 + (month + 1) * 100 + 1, -1);
    const std::string cnpj = Z(N(OnlyDigits(s.cnpj)), 14);
    const std::string ie = A(OnlyDigits(s.ie), 14);
    l.push_back("10" + cnpj + ie + A(c.name, 35) + A(c.city, 30) + A(c.state, 2) + Z(N(OnlyDigits(c.fax)), 10) +
                Ymd(firstDay) + Ymd(lastDay) + "3" + "3" + "1");
    l.push_back("11" + A(c.street, 34) + Z(N(OnlyDigits(c.number)), 5) + A(c.complement, 22) + A(c.district, 15) +
                Z(N(OnlyDigits(c.postalCode)), 8) + A(c.contact, 28) + Z(N(OnlyDigits(c.phone)), 12));
    std::map<std::string, int> counts;
    // Counts by the first two characters, so 60M, 60A, 60D, 60I and 60R all fall under type "60".
    // Records 10 and 11 bypass it and enter only the grand total of record 90.
    auto add = [&](const std::string& rec) {
        l.push_back(rec);
        ++counts[rec.substr(0, 2)];
    };
    const std::string serial = A(s.serial, 20);
    // Pointers into the state's fiscal memory; they hold because nothing in this function changes
    // that list.
    std::vector<const ZRecord*> zs;
    for (const auto& z : s.fiscalMemory)
        if (z.movementDate >= firstDay && z.movementDate <= lastDay) zs.push_back(&z);
    for (const ZRecord* z : zs) {
        if (selection & 1)
            add("60M" + Ymd(z->movementDate) + serial + Z(1, 3) + "2D" + Z(z->totals.firstCoo, 6) + Z(z->coo, 6) +
                Z(z->crz, 6) + Z(z->cro, 3) + Z(z->totals.GrossSales(), 16) + Z(z->grandTotal, 16) +
                std::string(37, ' '));
        if (selection & 2) {
            auto a60 = [&](const std::string& totalizer, int64_t value) {
                add("60A" + Ymd(z->movementDate) + serial + A(totalizer, 4) + Z(value, 12) + std::string(79, ' '));
            };
            // Only ICMS rates get a line of their own. Service rates are added to the other ISS
            // totals and leave as the single "ISS" line below.
            for (int i = 0; i < 16; ++i)
                if (z->rateCodes[i] && !z->rateIss[i]) a60(Digits(z->rateCodes[i], 4), z->totals.rate[i]);
            a60("F", z->totals.substIcms);
            a60("I", z->totals.exemptIcms);
            a60("N", z->totals.nonIncIcms);
            a60("CANC", z->totals.cancelIcms + z->totals.cancelIss);
            a60("DESC", z->totals.discountIcms + z->totals.discountIss);
            int64_t iss = z->totals.exemptIss + z->totals.substIss + z->totals.nonIncIss;
            for (int i = 0; i < 16; ++i)
                if (z->rateCodes[i] && z->rateIss[i]) iss += z->totals.rate[i];
            a60("ISS", iss);
        }
    }
    // Item records come from the month's coupons in the journal: the items
    // sold, neither they nor their coupon cancelled (while open or after).
    // The situation is the ICMS rate's four digits, "ISS" for a service rate,
    // or the letter (F, I, N); only an ICMS rate has a base and an ICMS
    // (base x rate, half up). The unit price in cents, half up.
    struct Sum { int64_t qty = 0, value = 0, base = 0; std::string tax; std::string desc; std::string unit; };
    // A base of 1003 at "1800" gives (1003 x 1800 + 5000) / 10000 = 181, from 180.54. "ISS" and
    // the single letters fail the test and return 0.
    const auto icms = [](int64_t base, const std::string& tax) -> int64_t {
        if (tax.size() != 4 || tax[0] < '0' || tax[0] > '9') return 0;
        return (base * N(tax) + 5000) / 10000;
    };
    // Ordered maps, so 60D comes out by date and then code, and 60R and 75 by code, whatever the
    // order of the sales.
    std::map<std::pair<int32_t, std::string>, Sum> perDay;
    std::map<std::string, Sum> perMonth;
    const std::set<int32_t> cancelledAfter = CancelledAfterClosing(journal);
    for (const auto& d : SelectDocs(journal, 'D', firstDay, lastDay)) {
        if (d.kind != "CF" || CancelledCoupon(d, cancelledAfter)) continue;
        for (const auto& it : ItemsOf(d)) {
            if (it.cancelled) continue;
            // Includes the item's share of the closing discount or surcharge, so the item values
            // of a coupon add up to what was charged for it.
            int64_t value = it.gross - it.discount + it.surcharge + it.adjustment;
            // Rate labels come from TaxLabel in the form "01T18,00%": nine characters, the kind at
            // position 2, and positions 3-4 and 6-7 joined to "1800". Shorter labels such as "I1"
            // or "IS1" are not rates; an "S" in them marks a service, otherwise the first letter
            // is the situation.
            const bool rate = it.taxCode.size() >= 9;
            const bool service = rate ? it.taxCode[2] == 'S' : it.taxCode.find('S') != std::string::npos;
            std::string tax = service ? "ISS"
                              : rate  ? it.taxCode.substr(3, 2) + it.taxCode.substr(6, 2)
                                      : it.taxCode.substr(0, 1);
            const int64_t base = rate && !service ? value : 0;
            if (selection & 8)
                add("60I" + Ymd(d.date) + serial + "2D" + Z(d.coo, 6) + Z(it.number, 3) + A(it.code, 14) +
                    Z(it.quantity, 13) + Z((it.unitPrice + 5) / 10, 13) + Z(base, 12) + A(tax, 4) +
                    Z(icms(base, tax), 12) + std::string(16, ' '));
            Sum& day = perDay[{d.date, it.code}];
            day.qty += it.quantity;
            day.value += value;
            day.base += base;
            day.tax = tax;
            Sum& mon = perMonth[it.code];
            mon.qty += it.quantity;
            mon.value += value;
            mon.base += base;
            mon.tax = tax;
            mon.desc = it.description;
            mon.unit = it.unit;
        }
    }
    // The ICMS is computed once on the day's summed base, so it can differ by cents from the 60I
    // lines. Two items of base 3 at "1800" give 1 each there, while base 6 gives 1 here.
    if (selection & 4)
        for (const auto& [key, sum] : perDay)
            add("60D" + Ymd(key.first) + serial + A(key.second, 14) + Z(sum.qty, 13) + Z(sum.value, 16) +
                Z(sum.base, 16) + A(sum.tax, 4) + Z(icms(sum.base, sum.tax), 13) + std::string(19, ' '));
    if (selection & 16)
        for (const auto& [code, sum] : perMonth)
            add("60R" + Digits(month, 2) + Digits(year, 4) + A(code, 14) + Z(sum.qty, 13) + Z(sum.value, 16) +
                Z(sum.base, 16) + A(sum.tax, 4) + std::string(54, ' '));
    if (selection & 32)
        for (const auto& [code, sum] : perMonth)
            add("75" + Ymd(firstDay) + Ymd(lastDay) + A(code, 14) + A("", 8) + A(sum.desc, 53) + A(sum.unit, 6) +
                Z(0, 5) + Z(0, 4) + Z(0, 5) + Z(0, 13));
    std::string r90 = "90" + cnpj + ie;
    for (const auto& [type, count] : counts) r90 += type + Z(count, 8);
    // The total counts every line including this one, hence the + 1. Records 10 and 11 with three
    // of type 60 end as "6000000003" followed by "9900000006".
    r90 += "99" + Z(static_cast<int64_t>(l.size()) + 1, 8);
    // Padding to 125 puts the closing "1" in position 126, the length shared by every record.
    r90 = PadRight(r90, 125) + "1";
    l.push_back(r90);
    return l;
}

}  // namespace ecfsim
