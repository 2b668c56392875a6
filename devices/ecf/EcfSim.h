#pragma once
// The simulated fiscal printer (ECF). One printer per brand and port, its state
// kept under $ZT_ROOT/ecfsim/<brand>-<port>/. A maker library opens a
// CEcfSession for each of its functions: the session takes the printer's lock,
// loads the state, lets the library run one command on CEcfSim and commits the
// result atomically (state file written to a temporary name, synced, renamed).
// Amounts are cents (int64), quantities and unit prices thousandths, dates the
// numbers yyyymmdd and times hhmmss. Texts are CP1252.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/Descritor.h"

namespace ecfsim {

enum class Brand { Bematech, Daruma, Elgin, Epson, Sweda };
// "bematech", "daruma", "elgin", "epson", "sweda": the folder prefix of a printer.
const char* BrandName(Brand brand);

// Why a command was refused. Each maps to status bits (StatusBits below) and a
// maker library turns it into its own answer code.
enum class EcfErr {
    Ok = 0,
    InvalidParam,       // a text that is not a number, a range outside its limits
    WrongState,         // the command does not fit the document state
    CouponOpen,         // refused because a fiscal coupon is open
    NoCoupon,           // needs an open coupon
    DayBlocked,         // Z reduction already taken today: blocked until tomorrow
    ZPending,           // the fiscal day began on an earlier date: Z reduction first
    RateNotProgrammed,
    RatesFull,
    FormNotProgrammed,
    CancelNotAllowed,
    PaperOut,
    NotAnswering,       // the printer is silent (fault injection)
    Injected,           // a failure injected through the control file
};

struct Rate {
    int32_t hundredths = 0;  // 1800 = 18 %
    bool iss = false;
};

struct PaymentForm {
    std::string name;        // at most 16 characters
    bool linked = false;     // accepts a linked non-fiscal receipt
    int64_t dayTotal = 0;    // paid on this form since the last Z (change not subtracted)
    int64_t lastCoupon = 0;  // paid on this form in the last coupon
};

// Tax class of an item: a programmed rate, or one of the six untaxed totalizers.
struct TaxClass {
    char kind = 'T';         // 'T' programmed rate, 'I' exempt, 'F' substitution, 'N' non-incidence
    bool iss = false;
    int rateIndex = 0;       // 1..16 when kind is 'T'
};

struct Item {
    int number = 0;
    std::string code, description, unit;
    std::string taxCode;     // as the printer prints it: T1800, S0500, I1, F1, N1, IS1, FS1, NS1
    TaxClass tax;
    int64_t quantity = 0;    // thousandths
    int64_t unitPrice = 0;   // thousandths of a real
    int64_t gross = 0;       // quantity x price, rounded or truncated to cents
    int64_t discount = 0;    // cents
    int64_t surcharge = 0;   // cents
    int64_t adjustment = 0;  // share of the coupon's closing discount (-) or surcharge (+)
    bool cancelled = false;
    int64_t Net() const { return gross - discount + surcharge; }
};

struct Payment {
    std::string form, description;
    int64_t amount = 0;
};

enum class CouponState { Free, Open, Totalising, Paying, Closed, Cancelled };
const char* CouponStateName(CouponState state);

// Which document other than a fiscal coupon the printer has open.
enum class OpenDoc { None, Linked, Report };

// Day accumulators, cleared by the Z reduction.
struct DayTotals {
    int64_t rate[16] = {};   // net sales per programmed rate index
    int64_t exemptIcms = 0, substIcms = 0, nonIncIcms = 0;
    int64_t exemptIss = 0, substIss = 0, nonIncIss = 0;
    int64_t discountIcms = 0, discountIss = 0;
    int64_t surchargeIcms = 0, surchargeIss = 0;
    int64_t cancelIcms = 0, cancelIss = 0;
    int64_t nonFiscal[30] = {};  // per non-fiscal totalizer (1 Sangria, 2 Suprimento)
    int64_t change = 0;          // change given
    int64_t cancelNonFiscal = 0;
    int32_t firstCoo = 0;        // first COO of the day (0 before any document)
    int32_t cancelledCoupons = 0;
    int64_t NetSales() const;    // all net totalizers
    int64_t GrossSales() const;  // net + discounts + cancellations
};

// One Z reduction in the fiscal memory.
struct ZRecord {
    int32_t crz = 0, cro = 0, coo = 0, gnf = 0, ccf = 0, crg = 0, cdc = 0;
    int32_t date = 0, time = 0;  // when it was taken (the stamp given to the command)
    int32_t movementDate = 0;    // the fiscal day it closed
    int64_t grandTotal = 0;      // GT after the reduction
    int32_t rateCodes[16] = {};  // hundredths of each rate index at the time (0 = none)
    bool rateIss[16] = {};
    DayTotals totals;
};

// Everything the printer keeps between commands.
struct EcfState {
    // Identity, fixed at manufacture (the first use of a printer folder).
    std::string serial, model, firmware, cnpj, ie, shopNumber, ecfNumber, appName;
    std::string companyName = "EMPRESA SIMULADA LTDA";
    int32_t ownerSubstitutions = 1;
    // Settings.
    std::vector<Rate> rates;              // index = position + 1
    std::vector<PaymentForm> forms;       // index = position + 1
    std::vector<std::string> reports;     // managerial report names, index = position + 1
    std::vector<int32_t> reportUses;
    std::vector<std::string> nonFiscalNames;  // 30 entries
    bool truncates = false;
    bool daylightSaving = false;
    std::string currencySingular = "real", currencyPlural = "reais";
    // Counters.
    int32_t coo = 0, ccf = 0, gnf = 0, crg = 0, cdc = 0, crz = 0, cro = 1;
    int64_t grandTotal = 0;
    // Fiscal day.
    bool dayOpen = false;
    int32_t movementDate = 0;  // date of the open fiscal day
    int32_t lastZDate = 0;     // stamp date of the last Z (the calendar day it was taken)
    DayTotals day;
    // Current coupon (or the last one, when Closed or Cancelled).
    CouponState coupon = CouponState::Free;
    int32_t couponCoo = 0, couponCcf = 0;
    // When the coupon opened: the date and time its head printed, which its
    // journal entry and files keep however late it closes.
    int32_t couponDate = 0, couponTime = 0;
    std::string consumerDoc, consumerName, consumerAddress;
    std::vector<Item> items;
    bool closingIsSurcharge = false;
    int64_t closingAdjustment = 0;  // cents, signed: + surcharge, - discount
    std::vector<Payment> payments;
    std::string pendingUnit, pendingDescription;
    // Other open document.
    OpenDoc doc = OpenDoc::None;
    int32_t docCoo = 0;
    std::string linkedForm;
    std::vector<std::string> docLines;  // what the open receipt or report printed so far
    bool tefMode = false;
    // Devices.
    bool drawerOpen = false;
    bool chequeLoaded = false;
    int32_t chequesPrinted = 0;
    // Last command's status (ACK, ST1, ST2, ST3).
    int32_t ack = 6, st1 = 0, st2 = 0, st3 = 0;
    // Fiscal memory.
    std::vector<ZRecord> fiscalMemory;
    // Lengths of the tape and journal files that this state accounts for.
    int64_t tapeLength = 0, journalLength = 0;
};

// One printed document as the MFD journal keeps it.
struct JournalDoc {
    std::string kind;  // CF coupon, CC cancel, CN non-fiscal, CD linked, RG report, LX, RZ, LMF
    int32_t coo = 0, ccf = 0, gnf = 0, crg = 0, cdc = 0;
    int32_t date = 0, time = 0;
    std::vector<std::string> data;   // structured lines ("I ..." items, "P ..." payments, ...)
    std::vector<std::string> lines;  // the printed text
};

struct Clock {
    int32_t date = 0, time = 0;
};

// The printer's operations on a loaded state. Each returns Ok or why it was
// refused; a refused command changes nothing but the status bytes.
class CEcfSim {
public:
    CEcfSim(Brand brand, EcfState& state, Clock now);

    EcfState& State() { return m_st; }
    const EcfState& State() const { return m_st; }
    Clock Now() const { return m_now; }

    // Fiscal day.
    EcfErr OpenDay(int64_t supply, const std::string& form);
    EcfErr ZReduction(Clock stamp);
    EcfErr XReading();
    bool ZPending() const;
    bool DayBlocked() const;

    // Fiscal coupon.
    EcfErr OpenCoupon(const std::string& doc, const std::string& name, const std::string& address);
    EcfErr SetUnit(const std::string& unit);
    EcfErr ExtendDescription(const std::string& text);
    // discountPercent: hundredths of a per cent; applied when discount is 0.
    // truncates: how this item's total is cut to cents when the maker's
    // library sends it with the item; else as the printer is programmed.
    EcfErr SellItem(const std::string& code, const std::string& description, const std::string& taxCode,
                    int64_t quantity, int64_t unitPrice, int64_t discount, int32_t discountPercent,
                    int64_t surcharge, const std::string& unit, int* itemNumber = nullptr,
                    std::optional<bool> truncates = std::nullopt);
    // Quantity x unit price (thousandths each) in cents, truncated or rounded half up.
    static int64_t ItemGross(int64_t quantity, int64_t unitPrice, bool truncates);
    EcfErr CancelItem(int number);  // 0 = the last item sold
    // A discount or surcharge given to an item already sold (0 = the last one), in cents.
    EcfErr AdjustItem(int number, bool surcharge, int64_t amount);
    EcfErr CancelCoupon();
    // value: cents, or hundredths of a per cent when percent is set.
    EcfErr StartClosing(bool surcharge, bool percent, int64_t value);
    EcfErr Pay(const std::string& form, int64_t amount, const std::string& description);
    EcfErr EndClosing(const std::string& message);
    EcfErr CloseSummary(const std::string& form, const std::string& message);
    int64_t Subtotal() const;  // items net + closing adjustment
    int64_t Paid() const;
    int LastItem() const;

    // Non-fiscal operations.
    EcfErr Supply(int64_t amount, const std::string& form);
    EcfErr Withdrawal(int64_t amount);
    // amount 0 = the form's amount in the coupon; coo 0 = the last coupon.
    EcfErr OpenLinked(const std::string& form, int64_t amount, int32_t coo);
    EcfErr LinkedText(const std::string& text);
    EcfErr CloseLinked();

    // Managerial reports (index from 1).
    EcfErr NameReport(int index, const std::string& name);
    EcfErr OpenReport(int index);
    EcfErr ReportText(const std::string& text);  // opens report 1 when none is open
    EcfErr CloseReport();

    // Settings.
    EcfErr ProgramRate(int32_t hundredths, bool iss);
    EcfErr ProgramForm(const std::string& name, bool linked);
    EcfErr ToggleDaylightSaving();
    EcfErr SetTruncation(bool truncates);
    EcfErr SetAppName(const std::string& name);
    EcfErr PrintConfiguration();
    int FindForm(const std::string& name) const;  // index from 1, 0 when absent (case ignored)
    std::optional<TaxClass> ParseTaxCode(const std::string& code) const;

    // Devices.
    EcfErr OpenDrawer();
    EcfErr FireCutter();
    EcfErr PrintCheque(const std::string& bank, int64_t amount, const std::string& payee,
                       const std::string& city, const std::string& date, const std::string& message);
    EcfErr CancelCheque();
    EcfErr ProgramCurrency(const std::string& singular, bool plural);

    // Readings as text (also printed on the tape when print is set).
    std::vector<std::string> XReadingLines();
    EcfErr FiscalMemoryReading(bool byDate, int32_t first, int32_t last, bool complete, bool print,
                               std::vector<std::string>* out);

    // What the command left to print and to journal; the session writes it.
    std::vector<std::string>& TapeOut() { return m_tape; }
    std::vector<JournalDoc>& JournalOut() { return m_journal; }

    // Sets the status bytes of the command's result from an error.
    void SetStatus(EcfErr err);
    // Current state bits (coupon open, paper) as a status query sees them.
    int32_t StateSt1() const;

    bool PaperLow() const { return m_paperLow; }
    void SetPaper(bool low, bool out) { m_paperLow = low; m_paperOut = out; }

private:
    EcfErr NeedDay();
    EcfErr NeedNoDocument();
    EcfErr NeedPaper() const;
    void StartDocument();
    int32_t NextCoo();
    // A document's head, stamped now or at `stamp` (a coupon's opening).
    std::vector<std::string> Header(const std::string& title, bool withCcf, const Clock* stamp = nullptr);
    std::vector<std::string> Footer();
    void Emit(JournalDoc doc);
    // The coupon's journal document: what it printed, its consumer's lines
    // and the closing's message (`message`) included.
    void FinishCoupon(const std::string& message = {});
    std::vector<std::string> ConsumerLines() const;
    void AccumulateCoupon(bool cancelled);
    void AddItemTotals(const Item& item, int64_t amount, bool cancel);
    void ApportionClosing();
    std::string TaxLabel(const TaxClass& tax) const;

    Brand m_brand;
    EcfState& m_st;
    Clock m_now;
    bool m_paperLow = false, m_paperOut = false;
    std::vector<std::string> m_tape;
    std::vector<JournalDoc> m_journal;
};

// The control file $ZT_ROOT/ecfsim/control, read at every command. See README.
struct Control {
    bool silent = false;
    bool paperLow = false, paperOut = false;
    int32_t forceSt1 = 0, forceSt2 = 0;
    std::optional<Clock> clock;
    std::string pauseMarker;    // test hook: pause inside the commit, after writing this file
    std::string settingsFolder; // where the makers' settings files are looked for first
    std::string model;          // model text that the printer reports
};
Control ReadControl();
// An injected failure for this function: the code to answer, once consumed.
std::optional<int> TakeInjectedFailure(const std::string& function);
// How this call's text answers are written (control file `answer <Function>
// empty|cut|letters`): the command runs as usual and reports its own result,
// but what it writes for the caller is empty, its first half, or its digits
// turned into letters, as a maker library's answer that arrived damaged.
enum class AnswerShape { Whole, Empty, Cut, Letters };
// The shape the control file gives this call of the function (used up as a failure is).
AnswerShape TakeAnswerShape(const std::string& function);
// Holds one call's shape for the answers written on this thread.
class CAnswerShapeScope {
public:
    explicit CAnswerShapeScope(AnswerShape shape);
    ~CAnswerShapeScope();
    CAnswerShapeScope(const CAnswerShapeScope&) = delete;
    CAnswerShapeScope& operator=(const CAnswerShapeScope&) = delete;

private:
    AnswerShape m_before;
};
// An answer text as the running call writes it for the caller.
std::string ShapeAnswer(const std::string& text);
// False when the control file lists the function as missing.
bool FunctionPresent(const char* function);
std::string ControlFilePath();

// The folder holding the makers' settings files: the till's installation folder.
std::string SettingsFolder();
// A value of an INI file (sections and keys compared without case); empty when absent.
std::string ReadIni(const std::string& file, const std::string& section, const std::string& key);

// Clock of the printer: the control file's pinned moment, else the system clock.
Clock PrinterNow();

// One command's exclusive access to a printer's state.
class CEcfSession {
public:
    CEcfSession(Brand brand, const std::string& port);
    ~CEcfSession();
    CEcfSession(const CEcfSession&) = delete;
    CEcfSession& operator=(const CEcfSession&) = delete;

    bool Ok() const { return m_ok; }
    CEcfSim& Sim() { return *m_sim; }
    EcfState& State() { return m_state; }
    const Control& Ctl() const { return m_control; }
    // Writes tape, journal and state. False when the disk refused.
    bool Commit();
    std::string Folder() const { return m_folder; }

private:
    bool Load();
    std::string m_folder;
    CDescritor m_lock;
    bool m_ok = false;
    Control m_control;
    EcfState m_state;
    std::unique_ptr<CEcfSim> m_sim;
};

// The folder of one printer's state: $ZT_ROOT/ecfsim/<brand>-<port>/.
std::string PrinterFolder(Brand brand, const std::string& port);
// State (de)serialisation, exposed for tests.
std::string SerializeState(const EcfState& state);
bool ParseState(const std::string& text, EcfState& state);
// Every document of the journal, oldest first.
std::vector<JournalDoc> ReadJournal(const std::string& printerFolder);
// Fresh printer: identity, five rates, the usual payment forms and reports.
void Manufacture(Brand brand, const std::string& port, EcfState& state);

// Text helpers shared with the maker libraries.
std::string Digits(int64_t value, int width);             // zero-padded, cut from the left
std::string Money(int64_t cents);                          // 1234,56
std::string MoneyDigits(int64_t cents, int width);         // 000000123456
std::string Trim(const std::string& text);
std::string Upper(const std::string& text);
std::string Cut(const std::string& text, size_t n);
std::string PadRight(const std::string& text, size_t n);
// Reads a number text: with a comma it has its own decimals; else implied decimals.
// Answers the value scaled to `scale` decimals, or nothing when it is not a number.
std::optional<int64_t> ParseAmount(const std::string& text, int implied, int scale);
std::optional<int64_t> ParseInt(const std::string& text);
// ddmmyy, ddmmyyyy, dd/mm/yy, dd/mm/yyyy -> yyyymmdd.
std::optional<int32_t> ParseDate(const std::string& text);
// hhmmss, hh:mm:ss, hhmm -> hhmmss.
std::optional<int32_t> ParseTime(const std::string& text);
std::string DateText(int32_t date, bool fourDigitYear, bool slashes);  // dd/mm/yyyy ...
std::string TimeText(int32_t time, bool colons);
int32_t AddDays(int32_t date, int days);

}  // namespace ecfsim
