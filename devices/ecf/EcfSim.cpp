// The simulated printer's commands: fiscal day, coupon, non-fiscal documents,
// managerial reports, settings and devices. Every command either refuses and
// changes nothing but the status, or completes and leaves what it printed in
// TapeOut() and the finished documents in JournalOut().
#include "devices/ecf/EcfSim.h"

#include <algorithm>

namespace ecfsim {

namespace {
// Runs the printer as a state machine over the EcfState it is given. A command passes its guards
// first, then takes its counters, builds its lines from Header, a body and Footer, and hands them
// to Emit for tape and journal. A coupon instead prints on the tape step by step, from OpenCoupon
// through SellItem, StartClosing and Pay to EndClosing, and FinishCoupon writes its journal entry
// at the end. Day totals take in a coupon only when it closes or is cancelled, and ZReduction
// freezes them in the fiscal memory and clears them. Amounts are in cents, quantities and unit
// prices in thousandths.
constexpr size_t kWidth = 48;
const std::string kRule(kWidth, '-');
const std::string kDouble(kWidth, '=');

std::string Center(const std::string& text) {
    // Text as wide as the line or wider is returned uncut; this also keeps the unsigned
    // subtraction below from wrapping round.
    if (text.size() >= kWidth) return text;
    return std::string((kWidth - text.size()) / 2, ' ') + text;
}

std::string LeftRight(const std::string& left, const std::string& right) {
    // At least one blank must separate the two parts. Sizes 40 and 7 just fit in 48; anything
    // longer is joined by one blank and runs past the width rather than losing text.
    if (left.size() + right.size() + 1 > kWidth) return left + " " + right;
    return left + std::string(kWidth - left.size() - right.size(), ' ') + right;
}

std::string Qty(int64_t thousandths) {
    return std::to_string(thousandths / 1000) + "," + Digits(thousandths % 1000, 3);
}

std::string Price(int64_t thousandths) {
    // Three decimals only when the third is used, as the printer prints prices.
    if (thousandths % 10 != 0) return std::to_string(thousandths / 1000) + "," + Digits(thousandths % 1000, 3);
    // 12340 thousandths has no third decimal in use and prints as 1234 cents, while 12345 prints
    // as "12,345".
    return Money(thousandths / 10);
}

// Form and report names are matched without regard to case or outer blanks, so "dinheiro " finds
// "Dinheiro".
bool SameText(const std::string& a, const std::string& b) { return Upper(Trim(a)) == Upper(Trim(b)); }

// The lines a closing's message prints: one per line break, a trailing
// carriage return dropped.
std::vector<std::string> MessageLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A line break at the very end adds no empty line, but blank lines inside are kept: "a\n\nb"
    // gives three lines and "a\n" gives one. Empty text gives none.
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}
}  // namespace

int64_t DayTotals::NetSales() const {
    int64_t sum = exemptIcms + substIcms + nonIncIcms + exemptIss + substIss + nonIncIss;
    for (auto v : rate) sum += v;
    return sum;
}

// Adds back what discounts and cancellations took away. Surcharges are not added, since a closing
// surcharge already sits inside the net totals. Moving a sale from its totalizer to the
// cancellations therefore leaves this figure unchanged, which CancelCoupon depends on.
int64_t DayTotals::GrossSales() const {
    return NetSales() + discountIcms + discountIss + cancelIcms + cancelIss;
}

CEcfSim::CEcfSim(Brand brand, EcfState& state, Clock now) : m_brand(brand), m_st(state), m_now(now) {}

// The day is still open but belongs to an earlier date, so it must be reduced before it can take
// new sales.
bool CEcfSim::ZPending() const { return m_st.dayOpen && m_st.movementDate < m_now.date; }

// Today's movement was already reduced. A late reduction of an earlier day stores 0 in lastZDate
// and so does not block today.
bool CEcfSim::DayBlocked() const { return !m_st.dayOpen && m_st.lastZDate == m_now.date; }

// Computed from the live state, so the coupon bit is set for as long as a coupon is in progress,
// whereas SetStatus reports the result of one command.
int32_t CEcfSim::StateSt1() const {
    int32_t st1 = 0;
    if (m_st.coupon == CouponState::Open || m_st.coupon == CouponState::Totalising ||
        m_st.coupon == CouponState::Paying)
        st1 |= 2;
    if (m_paperLow) st1 |= 64;
    if (m_paperOut) st1 |= 128;
    return st1;
}

// Rebuilds all the status bytes from the result, so nothing of the command before remains. Every
// refusal sets bit 1 of st2 and a code in st3; the exception is NotAnswering, which only clears
// ack.
void CEcfSim::SetStatus(EcfErr err) {
    m_st.ack = 6;
    m_st.st1 = (m_paperLow ? 64 : 0) | (m_paperOut ? 128 : 0);
    m_st.st2 = 0;
    m_st.st3 = 0;
    switch (err) {
    case EcfErr::Ok: break;
    case EcfErr::InvalidParam: m_st.st2 |= 128 | 1; m_st.st3 = 2; break;
    case EcfErr::CouponOpen: m_st.st1 |= 2; m_st.st2 |= 1; m_st.st3 = 10; break;
    case EcfErr::WrongState:
    case EcfErr::NoCoupon: m_st.st2 |= 1; m_st.st3 = 11; break;
    case EcfErr::DayBlocked: m_st.st2 |= 1; m_st.st3 = 63; break;
    case EcfErr::ZPending: m_st.st1 |= 32; m_st.st2 |= 1; m_st.st3 = 64; break;
    case EcfErr::RateNotProgrammed: m_st.st2 |= 16 | 1; m_st.st3 = 20; break;
    case EcfErr::RatesFull: m_st.st2 |= 8 | 1; m_st.st3 = 21; break;
    case EcfErr::FormNotProgrammed: m_st.st2 |= 1; m_st.st3 = 22; break;
    case EcfErr::CancelNotAllowed: m_st.st2 |= 4 | 1; m_st.st3 = 30; break;
    case EcfErr::PaperOut: m_st.st1 |= 128; m_st.st2 |= 1; m_st.st3 = 40; break;
    case EcfErr::NotAnswering: m_st.ack = 0; break;
    case EcfErr::Injected: m_st.st2 |= 1; m_st.st3 = 99; break;
    }
}

EcfErr CEcfSim::NeedPaper() const { return m_paperOut ? EcfErr::PaperOut : EcfErr::Ok; }

// This check has a side effect: it opens the day when none is open. Commands therefore call it
// after their other checks, or a refused command would leave an open day behind.
EcfErr CEcfSim::NeedDay() {
    if (auto e = NeedPaper(); e != EcfErr::Ok) return e;
    if (DayBlocked()) return EcfErr::DayBlocked;
    if (ZPending()) return EcfErr::ZPending;
    if (!m_st.dayOpen) {
        m_st.dayOpen = true;
        // The movement keeps this date until its reduction, even past midnight; the comparison in
        // ZPending rests on that.
        m_st.movementDate = m_now.date;
    }
    return EcfErr::Ok;
}

// A coupon that is closed or cancelled does not stand in the way; only the three states of a
// coupon in progress do. The coupon is tested before an open receipt or report, so its error comes
// first.
EcfErr CEcfSim::NeedNoDocument() {
    if (auto e = NeedPaper(); e != EcfErr::Ok) return e;
    if (m_st.coupon == CouponState::Open || m_st.coupon == CouponState::Totalising ||
        m_st.coupon == CouponState::Paying)
        return EcfErr::CouponOpen;
    if (m_st.doc != OpenDoc::None) return EcfErr::WrongState;
    return EcfErr::Ok;
}

int32_t CEcfSim::NextCoo() {
    // After 999999 the counter returns to 1, never 0, because 0 in firstCoo means that the day has
    // no document yet.
    m_st.coo = m_st.coo >= 999999 ? 1 : m_st.coo + 1;
    if (m_st.day.firstCoo == 0) m_st.day.firstCoo = m_st.coo;
    return m_st.coo;
}

void CEcfSim::StartDocument() { m_st.drawerOpen = false; }

// Prints the counters as they stand at the call, so NextCoo, and the CCF for a coupon, must
// already have moved. `at` replaces the printer's clock in the stamp, as FinishCoupon needs for a
// coupon opened earlier.
std::vector<std::string> CEcfSim::Header(const std::string& title, bool withCcf, const Clock* at) {
    std::vector<std::string> l;
    l.push_back(kDouble);
    l.push_back(Center(m_st.companyName));
    l.push_back(Center("CNPJ " + m_st.cnpj + "  IE " + m_st.ie));
    l.push_back(kRule);
    const Clock& when = at ? *at : m_now;
    std::string stamp = DateText(when.date, true, true) + " " + TimeText(when.time, true);
    std::string counters = (withCcf ? "CCF:" + Digits(m_st.ccf, 6) + " " : std::string()) + "COO:" +
                           Digits(m_st.coo, 6);
    l.push_back(LeftRight(stamp, counters));
    l.push_back(Center(title));
    return l;
}

std::vector<std::string> CEcfSim::Footer() {
    std::vector<std::string> l;
    l.push_back(kRule);
    l.push_back(LeftRight("ECF:" + m_st.ecfNumber + " LOJA:" + m_st.shopNumber, m_st.appName));
    l.push_back(LeftRight("FAB:" + m_st.serial, m_st.model));
    l.push_back(kDouble);
    l.push_back("");
    return l;
}

// Stamps the document with the current clock, overwriting any date the caller set. It suits
// documents printed in one go; coupons, linked receipts and reports have printed their lines
// already, so they go straight to the journal, or the tape would show them twice.
void CEcfSim::Emit(JournalDoc doc) {
    doc.date = m_now.date;
    doc.time = m_now.time;
    m_tape.insert(m_tape.end(), doc.lines.begin(), doc.lines.end());
    m_journal.push_back(std::move(doc));
}

// ---------------------------------------------------------------------------
// Fiscal day

EcfErr CEcfSim::OpenDay(int64_t supply, const std::string& form) {
    if (auto e = NeedNoDocument(); e != EcfErr::Ok) return e;
    // Checked before NeedDay, so a negative supply does not open the day.
    if (supply < 0) return EcfErr::InvalidParam;
    if (auto e = NeedDay(); e != EcfErr::Ok) return e;
    // XReading does not open the day itself, so NeedDay has to come first for the reading to show
    // today's movement date. On a new day the reading also takes the day's first COO.
    if (auto e = XReading(); e != EcfErr::Ok) return e;
    if (supply > 0) return Supply(supply, form);
    return EcfErr::Ok;
}

std::vector<std::string> CEcfSim::XReadingLines() {
    const DayTotals& d = m_st.day;
    std::vector<std::string> l;
    l.push_back(LeftRight("Movimento", m_st.dayOpen ? DateText(m_st.movementDate, true, true) : "sem movimento"));
    l.push_back(LeftRight("Contador de Reinício de Operação", Digits(m_st.cro, 4)));
    l.push_back(LeftRight("Contador de Redução Z", Digits(m_st.crz, 4)));
    l.push_back(LeftRight("Contador de Ordem de Operação", Digits(m_st.coo, 6)));
    l.push_back(LeftRight("Contador de Cupom Fiscal", Digits(m_st.ccf, 6)));
    l.push_back(LeftRight("Contador Geral Não Fiscal", Digits(m_st.gnf, 6)));
    l.push_back(LeftRight("Contador de Relatório Gerencial", Digits(m_st.crg, 6)));
    l.push_back(LeftRight("Contador de Comprovante de Crédito", Digits(m_st.cdc, 4)));
    l.push_back(LeftRight("Totalizador Geral", Money(m_st.grandTotal)));
    l.push_back(LeftRight("Venda Bruta", Money(d.GrossSales())));
    l.push_back(LeftRight("Cancelamentos ICMS", Money(d.cancelIcms)));
    l.push_back(LeftRight("Descontos ICMS", Money(d.discountIcms)));
    l.push_back(LeftRight("Acréscimos ICMS", Money(d.surchargeIcms)));
    l.push_back(LeftRight("Cancelamentos ISS", Money(d.cancelIss)));
    l.push_back(LeftRight("Descontos ISS", Money(d.discountIss)));
    l.push_back(LeftRight("Acréscimos ISS", Money(d.surchargeIss)));
    l.push_back(LeftRight("Venda Líquida", Money(d.NetSales())));
    // The day totals hold sixteen rate slots, hence the bound. Slot i belongs to rate i + 1, and a
    // programmed rate prints even when its total is zero.
    for (size_t i = 0; i < m_st.rates.size() && i < 16; ++i) {
        const Rate& r = m_st.rates[i];
        l.push_back(LeftRight(Digits(static_cast<int64_t>(i + 1), 2) + (r.iss ? " S" : " T") + Digits(r.hundredths, 4),
                              Money(d.rate[i])));
    }
    l.push_back(LeftRight("Isento ICMS", Money(d.exemptIcms)));
    l.push_back(LeftRight("Não Incidência ICMS", Money(d.nonIncIcms)));
    l.push_back(LeftRight("Substituição Tributária ICMS", Money(d.substIcms)));
    l.push_back(LeftRight("Isento ISS", Money(d.exemptIss)));
    l.push_back(LeftRight("Não Incidência ISS", Money(d.nonIncIss)));
    l.push_back(LeftRight("Substituição Tributária ISS", Money(d.substIss)));
    l.push_back("Totalizadores não fiscais:");
    // Names and totals share one index: Withdrawal adds to slot 0 and Supply to slot 1, so the
    // order of the names must match. Slots without a name are skipped.
    for (size_t i = 0; i < m_st.nonFiscalNames.size(); ++i)
        if (!m_st.nonFiscalNames[i].empty())
            l.push_back(LeftRight(m_st.nonFiscalNames[i], Money(d.nonFiscal[i])));
    l.push_back("Meios de pagamento:");
    for (const auto& f : m_st.forms) l.push_back(LeftRight(f.name, Money(f.dayTotal)));
    l.push_back(LeftRight("Troco", Money(d.change)));
    return l;
}

// Needs paper and no open document, but no open day, so it also works before the first sale and
// after the reduction. It uses up a COO and a GNF and leaves the totals alone.
EcfErr CEcfSim::XReading() {
    if (auto e = NeedNoDocument(); e != EcfErr::Ok) return e;
    StartDocument();
    NextCoo();
    ++m_st.gnf;
    JournalDoc doc;
    doc.kind = "LX";
    doc.coo = m_st.coo;
    doc.gnf = m_st.gnf;
    doc.lines = Header("LEITURA X", false);
    auto body = XReadingLines();
    doc.lines.insert(doc.lines.end(), body.begin(), body.end());
    auto foot = Footer();
    doc.lines.insert(doc.lines.end(), foot.begin(), foot.end());
    Emit(std::move(doc));
    return EcfErr::Ok;
}

// `stamp` is the date and time recorded as the reduction's own, in the record and on its printed
// line; the header and the journal entry still use the printer's clock. A pending day is not
// refused here, since this command is what clears it.
EcfErr CEcfSim::ZReduction(Clock stamp) {
    if (auto e = NeedNoDocument(); e != EcfErr::Ok) return e;
    if (DayBlocked()) return EcfErr::DayBlocked;
    // The CRZ stops at its four digits instead of wrapping, so no two reductions share a number.
    if (m_st.crz >= 9999) return EcfErr::WrongState;
    StartDocument();
    if (!m_st.dayOpen) m_st.movementDate = m_now.date;  // a reduction without movement
    // Taken before the totals are copied, so on a day without documents the reduction's own COO
    // becomes the day's first.
    NextCoo();
    ++m_st.crz;
    ZRecord z;
    z.crz = m_st.crz;
    z.cro = m_st.cro;
    z.coo = m_st.coo;
    z.gnf = m_st.gnf;
    z.ccf = m_st.ccf;
    z.crg = m_st.crg;
    z.cdc = m_st.cdc;
    z.date = stamp.date;
    z.time = stamp.time;
    z.movementDate = m_st.movementDate;
    z.grandTotal = m_st.grandTotal;
    // The rates are copied into the record, so rates programmed later do not alter what past
    // reductions report.
    for (size_t i = 0; i < m_st.rates.size() && i < 16; ++i) {
        z.rateCodes[i] = m_st.rates[i].hundredths;
        z.rateIss[i] = m_st.rates[i].iss;
    }
    z.totals = m_st.day;
    if (z.totals.firstCoo == 0) z.totals.firstCoo = m_st.coo;

    JournalDoc doc;
    doc.kind = "RZ";
    doc.coo = m_st.coo;
    doc.gnf = m_st.gnf;
    doc.lines = Header("REDUÇÃO Z", false);
    doc.lines.push_back(LeftRight("Data do movimento", DateText(z.movementDate, true, true)));
    doc.lines.push_back(LeftRight("Data e hora da redução", DateText(z.date, true, true) + " " + TimeText(z.time, true)));
    // Must run before the totals are cleared below. Its first line, the movement date, is skipped
    // because the reduction has just printed its own.
    auto body = XReadingLines();
    doc.lines.insert(doc.lines.end(), body.begin() + 1, body.end());
    auto foot = Footer();
    doc.lines.insert(doc.lines.end(), foot.begin(), foot.end());
    doc.data.push_back("Z " + Digits(z.crz, 4) + " " + std::to_string(z.movementDate));
    Emit(std::move(doc));

    m_st.fiscalMemory.push_back(z);
    // Only the day's figures are cleared. The grand total and the counters live outside `day` and
    // carry on into the next movement.
    m_st.day = DayTotals{};
    for (auto& f : m_st.forms) f.dayTotal = 0;
    m_st.dayOpen = false;
    // Blocked until the next day only when the reduction closed today's movement.
    m_st.lastZDate = z.movementDate == m_now.date ? m_now.date : 0;
    return EcfErr::Ok;
}

// ---------------------------------------------------------------------------
// Fiscal coupon

EcfErr CEcfSim::OpenCoupon(const std::string& doc, const std::string& name, const std::string& address) {
    if (auto e = NeedNoDocument(); e != EcfErr::Ok) return e;
    // Last of the checks, since it may open the day. It also refuses when an earlier day still
    // awaits its reduction or today's is already done.
    if (auto e = NeedDay(); e != EcfErr::Ok) return e;
    StartDocument();
    NextCoo();
    m_st.ccf = m_st.ccf >= 999999 ? 1 : m_st.ccf + 1;
    m_st.coupon = CouponState::Open;
    // The coupon's own numbers and opening time are kept apart from the running counters, because
    // later documents move those while a cancellation or linked receipt still has to name this
    // coupon.
    m_st.couponCoo = m_st.coo;
    m_st.couponCcf = m_st.ccf;
    m_st.couponDate = m_now.date;
    m_st.couponTime = m_now.time;
    m_st.consumerDoc = Trim(doc);
    m_st.consumerName = Trim(name);
    m_st.consumerAddress = Trim(address);
    // The items and payments of the last coupon stay in the state until here, which is what lets
    // CancelCoupon undo a coupon that has already closed.
    m_st.items.clear();
    m_st.payments.clear();
    m_st.closingAdjustment = 0;
    m_st.closingIsSurcharge = false;
    // Per-form amounts of the previous coupon; left in place, they would let OpenLinked issue a
    // receipt for a form this coupon never used.
    for (auto& f : m_st.forms) f.lastCoupon = 0;
    auto l = Header("CUPOM FISCAL", true);
    const auto consumer = ConsumerLines();
    l.insert(l.end(), consumer.begin(), consumer.end());
    l.push_back(kRule);
    l.push_back("ITEM CÓDIGO DESCRIÇÃO");
    l.push_back(LeftRight("QTD.UN.VL UNIT(R$)", "ST VL ITEM(R$)"));
    l.push_back(kRule);
    m_tape.insert(m_tape.end(), l.begin(), l.end());
    return EcfErr::Ok;
}

EcfErr CEcfSim::SetUnit(const std::string& unit) {
    if (auto e = NeedPaper(); e != EcfErr::Ok) return e;
    // Held for the next item sold, where it wins over the unit passed to SellItem, and cleared
    // once that sale succeeds.
    m_st.pendingUnit = Cut(Trim(unit), 2);
    return EcfErr::Ok;
}

EcfErr CEcfSim::ExtendDescription(const std::string& text) {
    if (auto e = NeedPaper(); e != EcfErr::Ok) return e;
    if (Trim(text).empty()) return EcfErr::InvalidParam;
    // Replaces the description of the next item and is used once. It is stored untrimmed, so
    // leading blanks survive.
    m_st.pendingDescription = Cut(text, 200);
    return EcfErr::Ok;
}

// Tries three readings in turn: an exact special code, then after an optional T or S prefix one or
// two digits as a rate's index, then three or four digits as its value in hundredths. So "01" is
// the first rate and "T1800" the first ICMS rate of 18%. Anything else gives no class, which
// SellItem reports as RateNotProgrammed.
std::optional<TaxClass> CEcfSim::ParseTaxCode(const std::string& raw) const {
    std::string code = Upper(Trim(raw));
    TaxClass t;
    struct Special { const char* code; char kind; bool iss; };
    static const Special specials[] = {
        {"I", 'I', false},  {"II", 'I', false},  {"I1", 'I', false}, {"F", 'F', false},  {"FF", 'F', false},
        {"F1", 'F', false}, {"N", 'N', false},   {"NN", 'N', false}, {"N1", 'N', false}, {"IS", 'I', true},
        {"SI", 'I', true},  {"IS1", 'I', true},  {"FS", 'F', true},  {"SF", 'F', true},  {"FS1", 'F', true},
        {"NS", 'N', true},  {"SN", 'N', true},   {"NS1", 'N', true},
    };
    // Must come before the prefix is stripped: "SI", "SF" and "SN" begin with S and would
    // otherwise be taken for service rates.
    for (const auto& s : specials)
        if (code == s.code) {
            t.kind = s.kind;
            t.iss = s.iss;
            return t;
        }
    char prefix = 0;
    if (!code.empty() && (code[0] == 'T' || code[0] == 'S')) {
        prefix = code[0];
        code = code.substr(1);
    }
    auto n = ParseInt(code);
    if (!n || code.size() > 4 || code.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    t.kind = 'T';
    if (code.size() <= 2) {  // a rate's index in the printer
        if (*n < 1 || *n > static_cast<int64_t>(m_st.rates.size())) return std::nullopt;
        t.rateIndex = static_cast<int>(*n);
        t.iss = m_st.rates[*n - 1].iss;
        // A prefix that contradicts the programmed kind is refused: "S1" fails when rate 1 is an
        // ICMS rate.
        if (prefix && (prefix == 'S') != t.iss) return std::nullopt;
        return t;
    }
    // A rate's value in hundredths: the first programmed rate of that value and kind.
    for (size_t i = 0; i < m_st.rates.size(); ++i) {
        const Rate& r = m_st.rates[i];
        if (r.hundredths != *n) continue;
        // Goes on searching, because the same value may be programmed once for ICMS and once for
        // ISS.
        if (prefix && (prefix == 'S') != r.iss) continue;
        t.rateIndex = static_cast<int>(i + 1);
        t.iss = r.iss;
        return t;
    }
    return std::nullopt;
}

// SintegraLines picks the kind and the digits out of this label by position and length, so its
// format is fixed: rate 1 at 1800 gives "01T18,00%". The other classes give "I1" or "IS1", codes
// that ParseTaxCode also accepts.
std::string CEcfSim::TaxLabel(const TaxClass& tax) const {
    if (tax.kind == 'T') {
        const Rate& r = m_st.rates[tax.rateIndex - 1];
        return Digits(tax.rateIndex, 2) + (r.iss ? "S" : "T") + Digits(r.hundredths / 100, 2) + "," +
               Digits(r.hundredths % 100, 2) + "%";
    }
    return std::string(1, tax.kind) + (tax.iss ? "S1" : "1");
}

int64_t CEcfSim::ItemGross(int64_t quantity, int64_t unitPrice, bool truncates) {
    // quantity (3 decimals) x price (3 decimals) has 6 decimals; cents keep 2.
    const __int128 raw = static_cast<__int128>(quantity) * unitPrice;
    int64_t gross = static_cast<int64_t>(raw / 10000);
    // The remainder decides the rounding: 1500 x 3330 = 4995000 gives 499 with 5000 left over, so
    // 500 when rounding and 499 when truncating.
    if (!truncates && raw % 10000 >= 5000) ++gross;
    return gross;
}

// Nothing is stored until every check has passed, so a refused sale leaves the item list and the
// pending unit and description for another try. The day totals are not touched either; they move
// when the coupon ends.
EcfErr CEcfSim::SellItem(const std::string& code, const std::string& description, const std::string& taxCode,
                         int64_t quantity, int64_t unitPrice, int64_t discount, int32_t discountPercent,
                         int64_t surcharge, const std::string& unit, int* itemNumber,
                         std::optional<bool> truncates) {
    if (auto e = NeedPaper(); e != EcfErr::Ok) return e;
    if (m_st.coupon != CouponState::Open) return EcfErr::NoCoupon;
    if (quantity <= 0 || unitPrice <= 0 || discount < 0 || surcharge < 0 || discountPercent < 0 ||
        discountPercent >= 10000)
        return EcfErr::InvalidParam;
    // A text set by ExtendDescription wins over the argument, so the sale can succeed with an
    // empty description if one is pending.
    std::string desc = m_st.pendingDescription.empty() ? Trim(description) : m_st.pendingDescription;
    if (desc.empty()) return EcfErr::InvalidParam;
    auto tax = ParseTaxCode(taxCode);
    if (!tax) return EcfErr::RateNotProgrammed;
    // Item numbers are printed and filed with three digits.
    if (m_st.items.size() >= 999) return EcfErr::WrongState;

    Item it;
    it.number = static_cast<int>(m_st.items.size()) + 1;
    it.code = Trim(code);
    it.description = desc;
    it.unit = !m_st.pendingUnit.empty() ? m_st.pendingUnit : (Trim(unit).empty() ? "UN" : Cut(Trim(unit), 2));
    it.tax = *tax;
    it.taxCode = TaxLabel(*tax);
    it.quantity = quantity;
    it.unitPrice = unitPrice;
    const int64_t gross = ItemGross(quantity, unitPrice, truncates.value_or(m_st.truncates));
    // A small quantity at a small price can come to less than a cent, such as 1 x 1, and an item
    // worth nothing is refused.
    if (gross <= 0) return EcfErr::InvalidParam;
    it.gross = gross;
    // The percentage is in hundredths and counts only when no amount was given: 1000, meaning 10%,
    // on 1999 is 199.9 and rounds to 200.
    if (discount == 0 && discountPercent > 0) discount = (gross * discountPercent + 5000) / 10000;
    // Equality is refused too, so the discount cannot bring an item down to zero.
    if (discount >= gross) return EcfErr::InvalidParam;
    it.discount = discount;
    it.surcharge = surcharge;
    m_st.items.push_back(it);
    m_st.pendingDescription.clear();
    m_st.pendingUnit.clear();
    if (itemNumber) *itemNumber = it.number;

    m_tape.push_back(Digits(it.number, 3) + " " + it.code + " " + it.description);
    m_tape.push_back(LeftRight(Qty(it.quantity) + " " + it.unit + " X " + Price(it.unitPrice),
                               it.taxCode + " " + Money(it.gross)));
    if (it.discount) m_tape.push_back(LeftRight("   desconto item " + Digits(it.number, 3), "-" + Money(it.discount)));
    if (it.surcharge) m_tape.push_back(LeftRight("   acréscimo item " + Digits(it.number, 3), "+" + Money(it.surcharge)));
    return EcfErr::Ok;
}

int CEcfSim::LastItem() const { return static_cast<int>(m_st.items.size()); }

EcfErr CEcfSim::CancelItem(int number) {
    if (auto e = NeedPaper(); e != EcfErr::Ok) return e;
    if (m_st.coupon != CouponState::Open) return EcfErr::NoCoupon;
    // 0 stands for the last item sold, even if that one is already cancelled, in which case the
    // check below refuses it.
    if (number == 0) number = LastItem();
    if (number < 1 || number > LastItem()) return EcfErr::InvalidParam;
    Item& it = m_st.items[number - 1];
    if (it.cancelled) return EcfErr::CancelNotAllowed;
    // The item is only marked, never removed, so numbers stay equal to list positions and the
    // cancelled item still reaches the journal and the cancellation totals.
    it.cancelled = true;
    m_tape.push_back(LeftRight("CANCELAMENTO ITEM " + Digits(number, 3), "-" + Money(it.Net())));
    return EcfErr::Ok;
}

EcfErr CEcfSim::AdjustItem(int number, bool surcharge, int64_t amount) {
    if (auto e = NeedPaper(); e != EcfErr::Ok) return e;
    if (m_st.coupon != CouponState::Open) return EcfErr::NoCoupon;
    if (number == 0) number = LastItem();
    if (number < 1 || number > LastItem() || amount <= 0) return EcfErr::InvalidParam;
    Item& it = m_st.items[number - 1];
    if (it.cancelled) return EcfErr::WrongState;
    // Compared with the current net, so repeated discounts cannot add up to the whole value of the
    // item.
    if (!surcharge && amount >= it.Net()) return EcfErr::InvalidParam;
    (surcharge ? it.surcharge : it.discount) += amount;
    m_tape.push_back(LeftRight(std::string(surcharge ? "   acréscimo item " : "   desconto item ") + Digits(number, 3),
                               (surcharge ? "+" : "-") + Money(amount)));
    return EcfErr::Ok;
}

int64_t CEcfSim::Subtotal() const {
    int64_t sum = 0;
    for (const auto& it : m_st.items)
        if (!it.cancelled) sum += it.Net();
    // While the coupon is open the adjustment is still zero and this is the plain sum of the
    // items; after StartClosing it is the amount to pay.
    return sum + m_st.closingAdjustment;
}

int64_t CEcfSim::Paid() const {
    int64_t sum = 0;
    for (const auto& p : m_st.payments) sum += p.amount;
    return sum;
}

// Spreads the closing discount or surcharge over the items not cancelled, in proportion to their
// net. Each share is cut to whole cents and the last item takes what is left, so the shares add up
// exactly. For -100 over 333, 333 and 334 the shares are -33, -33 and -34.
void CEcfSim::ApportionClosing() {
    int64_t base = 0;
    Item* last = nullptr;
    for (auto& it : m_st.items) {
        it.adjustment = 0;
        if (it.cancelled) continue;
        base += it.Net();
        last = &it;
    }
    if (!last || base == 0) return;
    int64_t left = m_st.closingAdjustment;
    for (auto& it : m_st.items) {
        if (it.cancelled) continue;
        if (&it == last) {
            it.adjustment = left;
            break;
        }
        // The product is formed in 128 bits, since amount times net could exceed 64 before the
        // division brings it down.
        int64_t share = static_cast<int64_t>(static_cast<__int128>(m_st.closingAdjustment) * it.Net() / base);
        it.adjustment = share;
        left -= share;
    }
}

EcfErr CEcfSim::StartClosing(bool surcharge, bool percent, int64_t value) {
    if (auto e = NeedPaper(); e != EcfErr::Ok) return e;
    if (m_st.coupon != CouponState::Open) return EcfErr::NoCoupon;
    if (value < 0 || (percent && value >= 10000)) return EcfErr::InvalidParam;
    // Read before the adjustment is set, so this is the sum of the items alone and the base for a
    // percentage.
    int64_t items = Subtotal();
    if (items <= 0) return EcfErr::WrongState;  // nothing sold, or everything cancelled
    // The percentage is in hundredths, rounded half up: 500, meaning 5%, on 1995 is 99.75 and
    // gives 100.
    int64_t amount = percent ? (items * value + 5000) / 10000 : value;
    if (!surcharge && amount >= items) return EcfErr::InvalidParam;
    m_st.closingIsSurcharge = surcharge;
    // The sign carries the meaning from here on: negative for a discount, positive for a
    // surcharge. It must be set before ApportionClosing, which divides it.
    m_st.closingAdjustment = surcharge ? amount : -amount;
    ApportionClosing();
    // Leaving the Open state bars further sales, item cancellations and item adjustments, so the
    // shares just worked out stay valid.
    m_st.coupon = CouponState::Totalising;
    m_tape.push_back(kRule);
    if (amount) {
        m_tape.push_back(LeftRight("Subtotal R$", Money(items)));
        m_tape.push_back(LeftRight(surcharge ? "Acréscimo R$" : "Desconto R$", (surcharge ? "+" : "-") + Money(amount)));
    }
    m_tape.push_back(LeftRight("TOTAL R$", Money(Subtotal())));
    return EcfErr::Ok;
}

// Returns a position counted from 1, or 0 when nothing matches. Names are tried first, so a form
// whose name is a number wins over the form at that index.
int CEcfSim::FindForm(const std::string& name) const {
    for (size_t i = 0; i < m_st.forms.size(); ++i)
        if (SameText(m_st.forms[i].name, name)) return static_cast<int>(i + 1);
    // A form may also be named by its index in the printer ("01").
    auto n = ParseInt(name);
    if (n && *n >= 1 && *n <= static_cast<int64_t>(m_st.forms.size()) && Trim(name).size() <= 2)
        return static_cast<int>(*n);
    return 0;
}

EcfErr CEcfSim::Pay(const std::string& form, int64_t amount, const std::string& description) {
    if (auto e = NeedPaper(); e != EcfErr::Ok) return e;
    if (m_st.coupon != CouponState::Totalising && m_st.coupon != CouponState::Paying) return EcfErr::NoCoupon;
    // The payment that reaches the total may exceed it, but none may follow. For a total of 1000,
    // payments of 600 and 500 are taken, leaving 100 of change, and a third is refused.
    if (Paid() >= Subtotal()) return EcfErr::WrongState;  // already paid: end the closing
    if (amount <= 0) return EcfErr::InvalidParam;
    int index = FindForm(form);
    if (index == 0) return EcfErr::FormNotProgrammed;
    PaymentForm& f = m_st.forms[index - 1];
    // Keeps the programmed name, not the text passed in, so that a form given by index is still
    // found by name at the closing or a later cancellation.
    m_st.payments.push_back({f.name, Trim(description), amount});
    f.lastCoupon += amount;
    m_st.coupon = CouponState::Paying;
    m_tape.push_back(LeftRight(f.name, Money(amount)));
    if (!Trim(description).empty()) m_tape.push_back("   " + Trim(description));
    return EcfErr::Ok;
}

// With `cancel` the amount goes to the cancellations alone; otherwise it goes to the totalizer of
// the item's tax class. A negative amount without `cancel` takes a past sale back out.
void CEcfSim::AddItemTotals(const Item& it, int64_t amount, bool cancel) {
    DayTotals& d = m_st.day;
    if (cancel) {
        (it.tax.iss ? d.cancelIss : d.cancelIcms) += amount;
        return;
    }
    int64_t* slot = nullptr;
    switch (it.tax.kind) {
    case 'T': slot = &d.rate[it.tax.rateIndex - 1]; break;
    case 'I': slot = it.tax.iss ? &d.exemptIss : &d.exemptIcms; break;
    case 'F': slot = it.tax.iss ? &d.substIss : &d.substIcms; break;
    default: slot = it.tax.iss ? &d.nonIncIss : &d.nonIncIcms; break;
    }
    *slot += amount;
}

// Brings the finished coupon into the day. Items cancelled one by one go to the cancellations, the
// rest to their totalizers, or all to the cancellations when the coupon itself is cancelled.
// Discounts are recorded in each case, because the gross figure adds them back.
void CEcfSim::AccumulateCoupon(bool cancelled) {
    DayTotals& d = m_st.day;
    int64_t grossBefore = d.GrossSales();
    for (const auto& it : m_st.items) {
        (it.tax.iss ? d.discountIss : d.discountIcms) += it.discount;
        (it.tax.iss ? d.surchargeIss : d.surchargeIcms) += it.surcharge;
        if (it.cancelled) {
            AddItemTotals(it, it.Net(), true);
            continue;
        }
        if (it.adjustment < 0) (it.tax.iss ? d.discountIss : d.discountIcms) += -it.adjustment;
        if (it.adjustment > 0) (it.tax.iss ? d.surchargeIss : d.surchargeIcms) += it.adjustment;
        AddItemTotals(it, it.Net() + it.adjustment, cancelled);
    }
    // The grand total grows by gross, not net, and so includes discounts and cancelled sales. An
    // item with Net() of 900 and a discount of 100 raises it by 1000.
    m_st.grandTotal += d.GrossSales() - grossBefore;
}

std::vector<std::string> CEcfSim::ConsumerLines() const {
    std::vector<std::string> l;
    if (!m_st.consumerDoc.empty()) l.push_back("CPF/CNPJ consumidor: " + m_st.consumerDoc);
    if (!m_st.consumerName.empty()) l.push_back("Nome: " + m_st.consumerName);
    if (!m_st.consumerAddress.empty()) l.push_back("Endereço: " + m_st.consumerAddress);
    return l;
}

// Rebuilds the coupon from its items and payments rather than from the tape, so each item's
// adjustments stand beside it whatever the order of the commands. Each figure is also stored in a
// tagged data line for the fiscal files. The caller must set the final coupon state first, since
// that decides the cancelled mark.
void CEcfSim::FinishCoupon(const std::string& message) {
    JournalDoc doc;
    doc.kind = "CF";
    doc.coo = m_st.couponCoo;
    doc.ccf = m_st.couponCcf;
    // The coupon is the document its head began: dated at its opening, as
    // its tape shows, however late it is paid (after midnight too).
    const Clock opened = m_st.couponDate ? Clock{m_st.couponDate, m_st.couponTime} : m_now;
    doc.lines = Header("CUPOM FISCAL", true, &opened);
    const auto consumer = ConsumerLines();
    doc.lines.insert(doc.lines.end(), consumer.begin(), consumer.end());
    doc.lines.push_back(kRule);
    for (const auto& it : m_st.items) {
        doc.lines.push_back(Digits(it.number, 3) + " " + it.code + " " + it.description);
        doc.lines.push_back(LeftRight(Qty(it.quantity) + " " + it.unit + " X " + Price(it.unitPrice),
                                      it.taxCode + " " + Money(it.gross)));
        if (it.discount) doc.lines.push_back(LeftRight("   desconto item", "-" + Money(it.discount)));
        if (it.surcharge) doc.lines.push_back(LeftRight("   acréscimo item", "+" + Money(it.surcharge)));
        if (it.cancelled) doc.lines.push_back(LeftRight("CANCELAMENTO ITEM " + Digits(it.number, 3), "-" + Money(it.Net())));
        // Structured line: number, code, quantity, price, gross, discount, surcharge, adjustment, tax, cancelled, unit, description
        doc.data.push_back("I\x1f" + std::to_string(it.number) + "\x1f" + it.code + "\x1f" + std::to_string(it.quantity) +
                           "\x1f" + std::to_string(it.unitPrice) + "\x1f" + std::to_string(it.gross) + "\x1f" +
                           std::to_string(it.discount) + "\x1f" + std::to_string(it.surcharge) + "\x1f" +
                           std::to_string(it.adjustment) + "\x1f" + it.taxCode + "\x1f" + (it.cancelled ? "1" : "0") +
                           "\x1f" + it.unit + "\x1f" + it.description);
    }
    doc.lines.push_back(kRule);
    doc.lines.push_back(LeftRight("TOTAL R$", Money(Subtotal())));
    for (const auto& p : m_st.payments) {
        doc.lines.push_back(LeftRight(p.form, Money(p.amount)));
        doc.data.push_back("P\x1f" + p.form + "\x1f" + std::to_string(p.amount));
    }
    // Written after the adjustment is in force, so the first figure is the amount due and the
    // second, signed, is the part of it that came from the closing.
    doc.data.push_back("T\x1f" + std::to_string(Subtotal()) + "\x1f" + std::to_string(m_st.closingAdjustment));
    if (Paid() > Subtotal()) doc.lines.push_back(LeftRight("TROCO R$", Money(Paid() - Subtotal())));
    if (!Trim(message).empty()) {
        doc.lines.push_back(kRule);
        const auto lines = MessageLines(message);
        doc.lines.insert(doc.lines.end(), lines.begin(), lines.end());
    }
    // CancelCoupon sets this state before calling. The "X" line is how the file builders recognise
    // a coupon cancelled before it closed.
    if (m_st.coupon == CouponState::Cancelled) {
        doc.kind = "CF";
        doc.data.push_back("X\x1f" "cancelado");
        doc.lines.push_back(Center("*** CUPOM CANCELADO ***"));
    }
    auto foot = Footer();
    doc.lines.insert(doc.lines.end(), foot.begin(), foot.end());
    // Set by hand because Emit would put the current clock here, and a coupon paid after midnight
    // would move to the next day in a selection by date.
    doc.date = opened.date;
    doc.time = opened.time;
    m_journal.push_back(std::move(doc));  // its lines went to the tape as it was printed
}

EcfErr CEcfSim::EndClosing(const std::string& message) {
    if (auto e = NeedPaper(); e != EcfErr::Ok) return e;
    // The Paying state requires at least one accepted payment, and the payments together must
    // cover the total.
    if (m_st.coupon != CouponState::Paying || Paid() < Subtotal()) return EcfErr::WrongState;
    int64_t change = Paid() - Subtotal();
    if (change > 0) {
        // Change comes out of cash: only a coupon paid in part with money may give it.
        m_tape.push_back(LeftRight("TROCO R$", Money(change)));
        m_st.day.change += change;
    }
    // Forms are credited with what was handed over, change included; the change is kept apart in
    // its own day total.
    for (const auto& p : m_st.payments) {
        int index = FindForm(p.form);
        if (index) m_st.forms[index - 1].dayTotal += p.amount;
    }
    if (!Trim(message).empty()) {
        m_tape.push_back(kRule);
        const auto lines = MessageLines(message);
        m_tape.insert(m_tape.end(), lines.begin(), lines.end());
    }
    auto foot = Footer();
    m_tape.insert(m_tape.end(), foot.begin(), foot.end());
    AccumulateCoupon(false);
    m_st.coupon = CouponState::Closed;
    FinishCoupon(message);
    return EcfErr::Ok;
}

EcfErr CEcfSim::CloseSummary(const std::string& form, const std::string& message) {
    if (m_st.coupon != CouponState::Open) return EcfErr::NoCoupon;
    // Checked before StartClosing, because that step takes the coupon out of the Open state, and
    // an unknown form found later would leave it half closed.
    if (FindForm(form) == 0) return EcfErr::FormNotProgrammed;
    if (auto e = StartClosing(false, false, 0); e != EcfErr::Ok) return e;
    // Pays exactly the total, so this way of closing never gives change.
    if (auto e = Pay(form, Subtotal(), ""); e != EcfErr::Ok) return e;
    return EndClosing(message);
}

// Works in two ways. A coupon in progress ends under its own COO, with the mark in its own journal
// entry. A closed coupon keeps its entry and gets a separate "CC" document with a new COO that
// points back to it, after its effect on the day has been reversed.
EcfErr CEcfSim::CancelCoupon() {
    if (auto e = NeedPaper(); e != EcfErr::Ok) return e;
    if (m_st.doc != OpenDoc::None) return EcfErr::WrongState;
    bool inProgress = m_st.coupon == CouponState::Open || m_st.coupon == CouponState::Totalising ||
                      m_st.coupon == CouponState::Paying;
    if (inProgress) {
        m_tape.push_back(Center("*** CUPOM CANCELADO ***"));
        auto foot = Footer();
        m_tape.insert(m_tape.end(), foot.begin(), foot.end());
        m_st.coupon = CouponState::Cancelled;
        // Nothing of this coupon has reached the day totals yet, so its items are entered now,
        // directly as cancellations, and still raise the grand total.
        AccumulateCoupon(true);
        ++m_st.day.cancelledCoupons;
        FinishCoupon();
        return EcfErr::Ok;
    }
    // The last coupon, already closed: only while it is the day's last fiscal coupon.
    if (m_st.coupon != CouponState::Closed || !m_st.dayOpen || ZPending()) return EcfErr::CancelNotAllowed;
    StartDocument();
    DayTotals& d = m_st.day;
    for (const auto& it : m_st.items) {
        // Items cancelled within the coupon were counted as cancellations when it closed; counting
        // them here would do so twice.
        if (it.cancelled) continue;
        // The same amount AccumulateCoupon added, closing share included, so the totalizer returns
        // to what it was without this coupon.
        int64_t amount = it.Net() + it.adjustment;
        // Move the item from its totalizer to the cancellations.
        AddItemTotals(it, -amount, false);
        // The net falls and the cancellations rise by the same amount, so gross sales do not
        // change and the grand total needs no correction.
        AddItemTotals(it, amount, true);
    }
    for (const auto& p : m_st.payments) {
        int index = FindForm(p.form);
        if (index) m_st.forms[index - 1].dayTotal -= p.amount;
    }
    // Undoes the change counted by EndClosing, as the loop above undoes the payments on their
    // forms.
    int64_t change = Paid() - Subtotal();
    if (change > 0) d.change -= change;
    ++d.cancelledCoupons;
    NextCoo();
    // Also prevents a second cancellation, and a linked receipt, since both need the Closed state.
    m_st.coupon = CouponState::Cancelled;
    JournalDoc doc;
    doc.kind = "CC";
    doc.coo = m_st.coo;
    doc.ccf = m_st.couponCcf;
    doc.lines = Header("CUPOM FISCAL CANCELAMENTO", true);
    doc.lines.push_back(LeftRight("COO do cupom cancelado", Digits(m_st.couponCoo, 6)));
    doc.lines.push_back(LeftRight("Valor cancelado R$", Money(Subtotal())));
    // CancelledAfterClosing reads the first figure, the COO of the cancelled coupon, to keep that
    // coupon out of the sales in the fiscal files.
    doc.data.push_back("C\x1f" + std::to_string(m_st.couponCoo) + "\x1f" + std::to_string(Subtotal()));
    auto foot = Footer();
    doc.lines.insert(doc.lines.end(), foot.begin(), foot.end());
    Emit(std::move(doc));
    return EcfErr::Ok;
}

// ---------------------------------------------------------------------------
// Non-fiscal documents

EcfErr CEcfSim::Supply(int64_t amount, const std::string& form) {
    if (auto e = NeedNoDocument(); e != EcfErr::Ok) return e;
    if (amount <= 0) return EcfErr::InvalidParam;
    // A name that is not a programmed form is not refused: it is printed as given, and only the
    // form total below stays unmoved.
    std::string formName = Trim(form).empty() ? "Dinheiro" : Trim(form);
    if (auto e = NeedDay(); e != EcfErr::Ok) return e;
    StartDocument();
    NextCoo();
    ++m_st.gnf;
    m_st.day.nonFiscal[1] += amount;
    // The supply comes in on its payment form, as a printer's form totals show it.
    if (int index = FindForm(formName)) m_st.forms[index - 1].dayTotal += amount;
    JournalDoc doc;
    doc.kind = "CN";
    doc.coo = m_st.coo;
    doc.gnf = m_st.gnf;
    doc.lines = Header("COMPROVANTE NÃO FISCAL", false);
    doc.lines.push_back(LeftRight("SUPRIMENTO", Money(amount)));
    doc.lines.push_back(LeftRight(formName, Money(amount)));
    doc.data.push_back("N\x1fSuprimento\x1f" + std::to_string(amount) + "\x1f" + formName);
    auto foot = Footer();
    doc.lines.insert(doc.lines.end(), foot.begin(), foot.end());
    Emit(std::move(doc));
    return EcfErr::Ok;
}

EcfErr CEcfSim::Withdrawal(int64_t amount) {
    if (auto e = NeedNoDocument(); e != EcfErr::Ok) return e;
    if (amount <= 0) return EcfErr::InvalidParam;
    if (auto e = NeedDay(); e != EcfErr::Ok) return e;
    StartDocument();
    NextCoo();
    ++m_st.gnf;
    // Slot 0 of the non-fiscal totals; the reading prints it under the first non-fiscal name.
    m_st.day.nonFiscal[0] += amount;
    JournalDoc doc;
    doc.kind = "CN";
    doc.coo = m_st.coo;
    doc.gnf = m_st.gnf;
    doc.lines = Header("COMPROVANTE NÃO FISCAL", false);
    doc.lines.push_back(LeftRight("SANGRIA", Money(amount)));
    doc.data.push_back("N\x1fSangria\x1f" + std::to_string(amount) + "\x1f" "Dinheiro");
    auto foot = Footer();
    doc.lines.insert(doc.lines.end(), foot.begin(), foot.end());
    Emit(std::move(doc));
    return EcfErr::Ok;
}

// Opens a receipt tied to the last coupon, which must be closed and paid at least in part with
// this form. A COO of 0 means that coupon, and any other COO must match it. With 5000 paid on the
// form, an amount of 0 becomes 5000, 3000 is accepted and 6000 is refused.
EcfErr CEcfSim::OpenLinked(const std::string& form, int64_t amount, int32_t coo) {
    if (auto e = NeedNoDocument(); e != EcfErr::Ok) return e;
    if (m_st.coupon != CouponState::Closed) return EcfErr::WrongState;
    if (coo != 0 && coo != m_st.couponCoo) return EcfErr::InvalidParam;
    int index = FindForm(form);
    if (index == 0) return EcfErr::FormNotProgrammed;
    const PaymentForm& f = m_st.forms[index - 1];
    if (f.lastCoupon <= 0) return EcfErr::WrongState;  // the coupon was not paid with this form
    if (amount == 0) amount = f.lastCoupon;
    if (amount < 0 || amount > f.lastCoupon) return EcfErr::InvalidParam;
    if (auto e = NeedDay(); e != EcfErr::Ok) return e;
    StartDocument();
    NextCoo();
    ++m_st.gnf;
    ++m_st.cdc;
    m_st.doc = OpenDoc::Linked;
    m_st.docCoo = m_st.coo;
    m_st.linkedForm = f.name;
    auto l = Header("COMPROVANTE CRÉDITO OU DÉBITO", false);
    l.push_back(LeftRight("COO do cupom vinculado", Digits(m_st.couponCoo, 6)));
    l.push_back(LeftRight("CDC:" + Digits(m_st.cdc, 4) + " " + f.name, Money(amount)));
    l.push_back(kRule);
    m_tape.insert(m_tape.end(), l.begin(), l.end());
    // The lines are on the tape already; this copy waits in the state for CloseLinked, which needs
    // the whole receipt for the journal.
    m_st.docLines = l;
    return EcfErr::Ok;
}

EcfErr CEcfSim::LinkedText(const std::string& text) {
    if (auto e = NeedPaper(); e != EcfErr::Ok) return e;
    if (m_st.doc != OpenDoc::Linked) return EcfErr::WrongState;
    std::string t = text;
    size_t start = 0;
    // A start equal to the size is allowed: it happens after a closing line break, finds an empty
    // rest and ends the loop without adding a line. Blank lines in the middle are kept.
    while (start <= t.size()) {
        size_t nl = t.find_first_of("\r\n", start);
        std::string line = t.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (nl == std::string::npos) {
            if (!line.empty()) {
                m_tape.push_back(line);
                m_st.docLines.push_back(line);
            }
            break;
        }
        // A CR LF or LF CR pair ends one line.
        if (nl + 1 < t.size() && (t[nl + 1] == '\r' || t[nl + 1] == '\n') && t[nl + 1] != t[nl]) ++nl;
        m_tape.push_back(line);
        m_st.docLines.push_back(line);
        start = nl + 1;
    }
    return EcfErr::Ok;
}

EcfErr CEcfSim::CloseLinked() {
    if (m_st.doc != OpenDoc::Linked) return EcfErr::WrongState;
    JournalDoc doc;
    doc.kind = "CD";
    doc.coo = m_st.docCoo;
    doc.gnf = m_st.gnf;
    doc.cdc = m_st.cdc;
    doc.data.push_back("D\x1f" + std::to_string(m_st.couponCoo) + "\x1f" + m_st.linkedForm);
    doc.date = m_now.date;
    doc.time = m_now.time;
    auto foot = Footer();
    m_tape.insert(m_tape.end(), foot.begin(), foot.end());
    // Moved out, then cleared below, because a moved-from list has no guaranteed content and the
    // next document must start empty.
    doc.lines = std::move(m_st.docLines);
    doc.lines.insert(doc.lines.end(), foot.begin(), foot.end());
    m_st.docLines.clear();
    m_journal.push_back(std::move(doc));
    m_st.doc = OpenDoc::None;
    return EcfErr::Ok;
}

// ---------------------------------------------------------------------------
// Managerial reports

EcfErr CEcfSim::NameReport(int index, const std::string& name) {
    // Report 1 cannot be renamed here; ReportText opens it when no other report is open.
    if (index < 2 || index > static_cast<int>(m_st.reports.size())) return EcfErr::InvalidParam;
    std::string n = Trim(name);
    if (n.empty()) return EcfErr::InvalidParam;
    for (size_t i = 0; i < m_st.reports.size(); ++i)
        if (static_cast<int>(i + 1) != index && SameText(m_st.reports[i], n)) return EcfErr::InvalidParam;
    // A name stays fixed once its report has been printed, so earlier reports cannot end up under
    // a different title.
    if (!m_st.reports[index - 1].empty() && m_st.reportUses[index - 1] > 0) return EcfErr::WrongState;
    m_st.reports[index - 1] = Cut(n, 16);
    return EcfErr::Ok;
}

EcfErr CEcfSim::OpenReport(int index) {
    if (auto e = NeedNoDocument(); e != EcfErr::Ok) return e;
    if (index < 1 || index > static_cast<int>(m_st.reports.size()) || m_st.reports[index - 1].empty())
        return EcfErr::InvalidParam;
    if (auto e = NeedDay(); e != EcfErr::Ok) return e;
    StartDocument();
    NextCoo();
    ++m_st.gnf;
    ++m_st.crg;
    // This count is what locks the report's name in NameReport.
    ++m_st.reportUses[index - 1];
    m_st.doc = OpenDoc::Report;
    m_st.docCoo = m_st.coo;
    auto l = Header("RELATÓRIO GERENCIAL", false);
    l.push_back(LeftRight(m_st.reports[index - 1], "CRG:" + Digits(m_st.crg, 6)));
    l.push_back(kRule);
    m_tape.insert(m_tape.end(), l.begin(), l.end());
    m_st.docLines = l;
    return EcfErr::Ok;
}

EcfErr CEcfSim::ReportText(const std::string& text) {
    if (auto e = NeedPaper(); e != EcfErr::Ok) return e;
    // Refused while a linked receipt is open; otherwise the state changes below would turn that
    // receipt into a report.
    if (m_st.doc == OpenDoc::Linked) return EcfErr::WrongState;
    if (m_st.doc != OpenDoc::Report)
        if (auto e = OpenReport(1); e != EcfErr::Ok) return e;
    // LinkedText accepts only this state, so it is set just for the call and put back whatever the
    // result, or CloseReport would refuse.
    m_st.doc = OpenDoc::Linked;  // same line splitting as the linked receipt
    EcfErr e = LinkedText(text);
    m_st.doc = OpenDoc::Report;
    return e;
}

EcfErr CEcfSim::CloseReport() {
    if (m_st.doc != OpenDoc::Report) return EcfErr::WrongState;
    JournalDoc doc;
    doc.kind = "RG";
    doc.coo = m_st.docCoo;
    doc.gnf = m_st.gnf;
    doc.crg = m_st.crg;
    doc.date = m_now.date;
    doc.time = m_now.time;
    auto foot = Footer();
    m_tape.insert(m_tape.end(), foot.begin(), foot.end());
    doc.lines = std::move(m_st.docLines);
    doc.lines.insert(doc.lines.end(), foot.begin(), foot.end());
    m_st.docLines.clear();
    m_journal.push_back(std::move(doc));
    m_st.doc = OpenDoc::None;
    return EcfErr::Ok;
}

// ---------------------------------------------------------------------------
// Settings

EcfErr CEcfSim::ProgramRate(int32_t hundredths, bool iss) {
    if (hundredths < 1 || hundredths > 9999) return EcfErr::InvalidParam;
    // Sixteen matches the rate slots in the day totals and the Z record. New rates go to the end,
    // so the indexes of existing ones do not change.
    if (m_st.rates.size() >= 16) return EcfErr::RatesFull;
    // Rates are programmed only with the day closed, as the fiscal memory records them.
    if (m_st.dayOpen) return EcfErr::WrongState;
    m_st.rates.push_back({hundredths, iss});
    return EcfErr::Ok;
}

EcfErr CEcfSim::ProgramForm(const std::string& name, bool linked) {
    // Cut before comparing, so that a long name matches the shortened one stored earlier.
    // Programming an existing form again changes only its linked flag and keeps its totals.
    std::string n = Cut(Trim(name), 16);
    if (n.empty()) return EcfErr::InvalidParam;
    for (auto& f : m_st.forms)
        if (SameText(f.name, n)) {
            f.linked = linked;
            return EcfErr::Ok;
        }
    if (m_st.forms.size() >= 20) return EcfErr::WrongState;
    m_st.forms.push_back({n, linked, 0, 0});
    return EcfErr::Ok;
}

EcfErr CEcfSim::ToggleDaylightSaving() {
    if (m_st.dayOpen) return EcfErr::WrongState;
    m_st.daylightSaving = !m_st.daylightSaving;
    return EcfErr::Ok;
}

EcfErr CEcfSim::SetTruncation(bool truncates) {
    // Allowed only with the day closed, so the default rounding rule cannot change between two
    // sales of one movement. SellItem can still override it for a single item.
    if (m_st.dayOpen) return EcfErr::WrongState;
    m_st.truncates = truncates;
    return EcfErr::Ok;
}

EcfErr CEcfSim::SetAppName(const std::string& name) {
    m_st.appName = Cut(Trim(name), 40);
    return EcfErr::Ok;
}

EcfErr CEcfSim::PrintConfiguration() {
    // No check of the day follows, so the settings can be printed with the day closed, blocked or
    // pending, at the cost of one COO and one GNF.
    if (auto e = NeedNoDocument(); e != EcfErr::Ok) return e;
    StartDocument();
    NextCoo();
    ++m_st.gnf;
    JournalDoc doc;
    doc.kind = "CN";
    doc.coo = m_st.coo;
    doc.gnf = m_st.gnf;
    doc.lines = Header("CONFIGURAÇÕES DO ECF", false);
    doc.lines.push_back(LeftRight("Modelo", m_st.model));
    doc.lines.push_back(LeftRight("Número de série", m_st.serial));
    doc.lines.push_back(LeftRight("Versão do software básico", m_st.firmware));
    doc.lines.push_back(LeftRight("Truncamento", m_st.truncates ? "sim" : "não"));
    doc.lines.push_back(LeftRight("Horário de verão", m_st.daylightSaving ? "sim" : "não"));
    for (size_t i = 0; i < m_st.rates.size(); ++i)
        doc.lines.push_back(LeftRight("Alíquota " + Digits(static_cast<int64_t>(i + 1), 2),
                                      std::string(m_st.rates[i].iss ? "ISS " : "ICMS ") +
                                          Digits(m_st.rates[i].hundredths, 4)));
    auto foot = Footer();
    doc.lines.insert(doc.lines.end(), foot.begin(), foot.end());
    Emit(std::move(doc));
    return EcfErr::Ok;
}

// ---------------------------------------------------------------------------
// Devices

EcfErr CEcfSim::OpenDrawer() {
    // The flag stays set until the next document, when StartDocument clears it.
    m_st.drawerOpen = true;
    return EcfErr::Ok;
}

EcfErr CEcfSim::FireCutter() {
    if (auto e = NeedPaper(); e != EcfErr::Ok) return e;
    // Goes only to the tape; the journal has no entry for a cut.
    m_tape.push_back("------------------------- corte -------------------------");
    return EcfErr::Ok;
}

EcfErr CEcfSim::ProgramCurrency(const std::string& name, bool plural) {
    if (Trim(name).empty()) return EcfErr::InvalidParam;
    (plural ? m_st.currencyPlural : m_st.currencySingular) = Cut(Trim(name), 22);
    return EcfErr::Ok;
}

EcfErr CEcfSim::PrintCheque(const std::string& bank, int64_t amount, const std::string& payee,
                            const std::string& city, const std::string& date, const std::string& message) {
    if (amount <= 0 || Trim(bank).empty()) return EcfErr::InvalidParam;
    // A cheque takes no COO and leaves no journal entry; this counter and the tape line are its
    // only record.
    ++m_st.chequesPrinted;
    m_tape.push_back("[cheque] banco " + Trim(bank) + " valor " + Money(amount) + " (" + m_st.currencyPlural +
                     ") a " + Trim(payee) + ", " + Trim(city) + " " + Trim(date) +
                     (Trim(message).empty() ? "" : " - " + Trim(message)));
    return EcfErr::Ok;
}

EcfErr CEcfSim::CancelCheque() { return EcfErr::Ok; }

}  // namespace ecfsim
