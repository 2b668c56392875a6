// The simulated printer's own rules, without a maker library in between.
#include "devices/ecf/EcfSim.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "foundation/dates/ZTClockOverride.h"
#include "platform/testing/ZtTestRoot.h"
#include "devices/ecf/EcfFiles.h"
#include "platform/win/ZtRoot.h"

using namespace ecfsim;

namespace {

// Dates are yyyymmdd numbers and times hhmmss, so 90000 is 09:00:00. The leading zero has to be
// left off, since a C++ literal that starts with 0 is read as octal.
constexpr Clock kMorning{20260310, 90000};

// A manufactured printer held in memory, with no session, lock or disk. The simulator keeps a
// reference to the state, so the state must be declared first and both must live together; a copy
// of this struct would still drive the original's state. Manufacture runs after the simulator is
// built and fills the same object through that reference.
struct Printer {
    EcfState state;
    CEcfSim sim;
    explicit Printer(Clock now = kMorning) : sim(Brand::Bematech, state, now) { Manufacture(Brand::Bematech, "COM1", state); }
};

// Quantity and price are thousandths. An ASSERT here leaves only this helper, so a refused sale is
// reported but the calling test runs on.
void SellOne(CEcfSim& sim, const std::string& tax, int64_t qty, int64_t price) {
    ASSERT_EQ(sim.SellItem("1", "ITEM", tax, qty, price, 0, 0, 0, ""), EcfErr::Ok);
}

// The closing must go in this order: start, pay, end. The amount, in cents, has to cover the
// subtotal or EndClosing answers WrongState; anything above it becomes change.
void CloseWithCash(CEcfSim& sim, int64_t amount) {
    ASSERT_EQ(sim.StartClosing(false, false, 0), EcfErr::Ok);
    ASSERT_EQ(sim.Pay("Dinheiro", amount, ""), EcfErr::Ok);
    ASSERT_EQ(sim.EndClosing(""), EcfErr::Ok);
}

TEST(EcfSimText, AmountsReadWithImpliedDecimalsOrTheirOwnComma) {
    struct Case { const char* text; int implied; int scale; int64_t expected; };
    // A comma overrides the implied decimals and a dot only groups thousands: "1.234,5" is
    // 1234,50, so 123450 at scale 2. Surplus decimals are cut, not rounded: "10,999" gives 1099,
    // not 1100. With no implied decimals and scale 3, "2" becomes 2000. The last case has more
    // digits than an int64 can hold, so leading zeros must not count as overflow.
    const Case cases[] = {{"1234", 2, 2, 1234}, {"12,34", 2, 2, 1234}, {"1.234,5", 2, 2, 123450},
                          {"0001500", 3, 3, 1500}, {"2", 0, 3, 2000}, {"10,999", 2, 2, 1099},
                          {"000000000000000000001234", 2, 2, 1234}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No expected value is negative, so -1 makes a refused text show up as a plain mismatch.
        EXPECT_EQ(ParseAmount(c.text, c.implied, c.scale).value_or(-1), c.expected);
    }
    EXPECT_FALSE(ParseAmount("12a", 2, 2));
    EXPECT_FALSE(ParseAmount("", 2, 2));
}

TEST(EcfSimText, DatesInTheMakersForms) {
    // A two-digit year counts from 2000, and the text's length tells this form from ddmmyyyy.
    EXPECT_EQ(ParseDate("100326").value_or(0), 20260310);
    EXPECT_EQ(ParseDate("10/03/2026").value_or(0), 20260310);
    EXPECT_EQ(ParseDate("10032026").value_or(0), 20260310);
    EXPECT_FALSE(ParseDate("310426"));  // 31 April
    EXPECT_EQ(ParseTime("09:05:07").value_or(-1), 90507);
    EXPECT_EQ(AddDays(20261231, 1), 20270101);
    // 2024 is a leap year, so the day before 1 March is the 29th.
    EXPECT_EQ(AddDays(20240301, -1), 20240229);
}

TEST(EcfSimCoupon, ItemTotalsRoundOrTruncateAsProgrammed) {
    struct Case { bool truncates; int64_t qty; int64_t price; int64_t total; };
    // Thousandths times thousandths are millionths, and 10000 of those make a cent: 1500 x 7990 =
    // 11985000, or 1198.5 cents, which rounds to 1199 and truncates to 1198. 1000 x 1995 gives
    // 199.5 and so 200 or 199, while 333 x 1000 gives 33.3, below the half, and stays 33.
    const Case cases[] = {{false, 1500, 7990, 1199}, {true, 1500, 7990, 1198}, {false, 333, 1000, 33},
                          {false, 1000, 1995, 200}, {true, 1000, 1995, 199}};
    for (const auto& c : cases) {
        Printer p;
        // SellOne passes no truncation of its own, so the sale falls back on this setting of the
        // printer.
        p.state.truncates = c.truncates;
        ASSERT_EQ(p.sim.OpenCoupon("", "", ""), EcfErr::Ok);
        SellOne(p.sim, "01", c.qty, c.price);
        EXPECT_EQ(p.sim.Subtotal(), c.total) << c.qty << " x " << c.price;
    }
}

TEST(EcfSimCoupon, TaxCodesNameRatesByIndexOrValueAndTheUntaxedTotalizers) {
    Printer p;
    struct Case { const char* code; char kind; bool iss; int index; };
    // Short numbers are rate indexes and four digits are a value in hundredths of a per cent, so
    // "5" and "S0500" reach the same ISS rate by two ways. The untaxed totalizers belong to no
    // programmed rate and keep index 0.
    const Case cases[] = {{"01", 'T', false, 1}, {"5", 'T', true, 5},   {"1800", 'T', false, 1},
                          {"T0700", 'T', false, 3}, {"S0500", 'T', true, 5}, {"II", 'I', false, 0},
                          {"FS1", 'F', true, 0},  {"NN", 'N', false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto t = p.sim.ParseTaxCode(c.code);
        // Stops before the optional is dereferenced when the code was refused.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->kind, c.kind);
        EXPECT_EQ(t->iss, c.iss);
        EXPECT_EQ(t->rateIndex, c.index);
    }
    // Index 17 is past the 16 rates a printer can hold.
    EXPECT_FALSE(p.sim.ParseTaxCode("17"));
    // The 18 % rate exists, but as ICMS; the S prefix asks for an ISS rate of that value.
    EXPECT_FALSE(p.sim.ParseTaxCode("S1800"));
    EXPECT_FALSE(p.sim.ParseTaxCode("0900"));
}

TEST(EcfSimCoupon, StatesFollowTheSale) {
    Printer p;
    EXPECT_EQ(p.state.coupon, CouponState::Free);
    EXPECT_EQ(p.sim.SellItem("1", "X", "01", 1000, 1000, 0, 0, 0, ""), EcfErr::NoCoupon);
    ASSERT_EQ(p.sim.OpenCoupon("", "", ""), EcfErr::Ok);
    EXPECT_EQ(p.sim.OpenCoupon("", "", ""), EcfErr::CouponOpen);
    EXPECT_EQ(p.sim.StartClosing(false, false, 0), EcfErr::WrongState);  // nothing sold
    SellOne(p.sim, "01", 1000, 10000);
    ASSERT_EQ(p.sim.StartClosing(false, false, 0), EcfErr::Ok);
    EXPECT_EQ(p.state.coupon, CouponState::Totalising);
    // Items are frozen once the closing has started, and the answer is NoCoupon although the
    // coupon has not ended yet.
    EXPECT_EQ(p.sim.CancelItem(1), EcfErr::NoCoupon);
    // The refused form leaves the coupon in Totalising, so the next payment can still go through.
    EXPECT_EQ(p.sim.Pay("Vale", 100, ""), EcfErr::FormNotProgrammed);
    // Form names match without regard to case. The first accepted payment moves the coupon from
    // Totalising to Paying.
    ASSERT_EQ(p.sim.Pay("dinheiro", 400, ""), EcfErr::Ok);
    EXPECT_EQ(p.state.coupon, CouponState::Paying);
    EXPECT_EQ(p.sim.EndClosing(""), EcfErr::WrongState);  // 6,00 still to pay
    ASSERT_EQ(p.sim.Pay("02", 1000, ""), EcfErr::Ok);     // a form by its index
    ASSERT_EQ(p.sim.EndClosing("fim"), EcfErr::Ok);
    EXPECT_EQ(p.state.coupon, CouponState::Closed);
    // 4,00 + 10,00 paid on a coupon of 10,00 leaves 4,00 of change.
    EXPECT_EQ(p.state.day.change, 400);
    // Form index 2 sits at position 1. Its total keeps the whole 10,00 because change is never
    // taken off a form.
    EXPECT_EQ(p.state.forms[1].dayTotal, 1000);
}

TEST(EcfSimCoupon, CancellingTheClosedCouponMovesItsSalesToCancellations) {
    Printer p;
    ASSERT_EQ(p.sim.OpenCoupon("", "", ""), EcfErr::Ok);
    SellOne(p.sim, "01", 2000, 25000);     // 50,00 at 18 %
    SellOne(p.sim, "S0500", 1000, 10000);  // 10,00 ISS
    CloseWithCash(p.sim, 6000);
    EXPECT_EQ(p.state.grandTotal, 6000);
    ASSERT_EQ(p.sim.CancelCoupon(), EcfErr::Ok);
    // The net totalizer is emptied and the amount reappears under cancellations, split by tax:
    // 50,00 ICMS and 10,00 ISS. Gross sales add cancellations back to the net, so they stay at
    // 6000.
    EXPECT_EQ(p.state.day.rate[0], 0);
    EXPECT_EQ(p.state.day.cancelIcms, 5000);
    EXPECT_EQ(p.state.day.cancelIss, 1000);
    EXPECT_EQ(p.state.day.GrossSales(), 6000);
    EXPECT_EQ(p.state.grandTotal, 6000);  // GT never goes down
    EXPECT_EQ(p.state.forms[0].dayTotal, 0);
    // The cancellation is a document of its own and takes the next COO after the coupon's.
    EXPECT_EQ(p.state.coo, 2);
    EXPECT_EQ(p.sim.CancelCoupon(), EcfErr::CancelNotAllowed);
}

TEST(EcfSimCoupon, ALinkedReceiptNeedsAFormThatPaidTheLastCoupon) {
    Printer p;
    ASSERT_EQ(p.sim.OpenCoupon("", "", ""), EcfErr::Ok);
    SellOne(p.sim, "01", 1000, 10000);
    CloseWithCash(p.sim, 1000);
    // This form paid nothing in the last coupon, so there is nothing to link a receipt to.
    EXPECT_EQ(p.sim.OpenLinked("Cartão Crédito", 0, 0), EcfErr::WrongState);
    // 20,00 is more than the 10,00 this form paid.
    EXPECT_EQ(p.sim.OpenLinked("Dinheiro", 2000, 0), EcfErr::InvalidParam);
    // Amount 0 takes what the form paid, and COO 1 is the coupon just closed, the first document
    // of a new printer.
    ASSERT_EQ(p.sim.OpenLinked("Dinheiro", 0, 1), EcfErr::Ok);
    // An open linked receipt blocks a coupon with WrongState; CouponOpen is kept for an open
    // fiscal coupon.
    EXPECT_EQ(p.sim.OpenCoupon("", "", ""), EcfErr::WrongState);
    ASSERT_EQ(p.sim.CloseLinked(), EcfErr::Ok);
    // One linked receipt advances both its own counter and the general non-fiscal one.
    EXPECT_EQ(p.state.cdc, 1);
    EXPECT_EQ(p.state.gnf, 1);
}

// A simulator's clock is fixed when it is built, so the passing of time is played by new
// simulators over one shared state.
TEST(EcfSimDay, ANewDayNeedsTheZAndAZBlocksTheRestOfItsDay) {
    EcfState state;
    Manufacture(Brand::Bematech, "COM1", state);
    {
        CEcfSim sim(Brand::Bematech, state, kMorning);
        // The supply opens the fiscal day by itself; no OpenDay call is needed first.
        ASSERT_EQ(sim.Supply(1000, ""), EcfErr::Ok);
        EXPECT_TRUE(state.dayOpen);
    }
    CEcfSim tomorrow(Brand::Bematech, state, Clock{20260311, 80000});
    EXPECT_TRUE(tomorrow.ZPending());
    EXPECT_EQ(tomorrow.OpenCoupon("", "", ""), EcfErr::ZPending);
    EXPECT_EQ(tomorrow.XReading(), EcfErr::Ok);  // readings still work
    // The stamp is 11 March but the day being closed is the 10th, the movement date recorded
    // below.
    ASSERT_EQ(tomorrow.ZReduction(Clock{20260311, 80100}), EcfErr::Ok);
    EXPECT_EQ(state.fiscalMemory.back().movementDate, 20260310);
    // Position 1 is totalizer 2, Suprimento.
    EXPECT_EQ(state.fiscalMemory.back().totals.nonFiscal[1], 1000);
    EXPECT_FALSE(tomorrow.DayBlocked());  // that Z closed yesterday
    ASSERT_EQ(tomorrow.OpenCoupon("", "", ""), EcfErr::Ok);
    SellOne(tomorrow, "01", 1000, 5000);
    CloseWithCash(tomorrow, 500);
    // This time the day closed is also the day of the stamp, which blocks the printer for the rest
    // of 11 March, even for another Z.
    ASSERT_EQ(tomorrow.ZReduction(Clock{20260311, 220000}), EcfErr::Ok);
    EXPECT_TRUE(tomorrow.DayBlocked());
    EXPECT_EQ(tomorrow.OpenCoupon("", "", ""), EcfErr::DayBlocked);
    EXPECT_EQ(tomorrow.ZReduction(Clock{20260311, 220100}), EcfErr::DayBlocked);
    // The block ends with the date alone; no command has to lift it.
    CEcfSim nextDay(Brand::Bematech, state, Clock{20260312, 80000});
    EXPECT_EQ(nextDay.OpenCoupon("", "", ""), EcfErr::Ok);
    EXPECT_EQ(state.crz, 2);
}

TEST(EcfSimDay, PaperOutRefusesDocumentsButNotQueries) {
    Printer p;
    p.sim.SetPaper(false, true);
    EXPECT_EQ(p.sim.OpenCoupon("", "", ""), EcfErr::PaperOut);
    // SetStatus writes the last command's result into the state, while StateSt1 works the bits out
    // from the current paper flags, so the two are checked separately. Paper out is bit 128 in
    // both.
    p.sim.SetStatus(EcfErr::PaperOut);
    EXPECT_EQ(p.state.st1 & 128, 128);
    EXPECT_EQ(p.sim.StateSt1() & 128, 128);
    // A refused opening must not use up a document number.
    EXPECT_EQ(p.state.coo, 0);
}

TEST(EcfSimState, TextRoundTripKeepsEverything) {
    Printer p;
    // The state text separates fields with tabs and records with line breaks, so a tab or
    // backslash inside a value has to be escaped to come back intact.
    ASSERT_EQ(p.sim.OpenCoupon("123", "Nome, com vírgula", "Rua\tA"), EcfErr::Ok);
    SellOne(p.sim, "01", 1500, 7990);
    ASSERT_EQ(p.sim.SellItem("7", "SEGUNDO\\ITEM", "II", 1000, 300, 10, 0, 5, "KG"), EcfErr::Ok);
    ASSERT_EQ(p.sim.CancelItem(2), EcfErr::Ok);
    // Added by hand to reach the nested arrays of a fiscal memory record without running a Z
    // reduction.
    p.state.fiscalMemory.push_back(ZRecord{});
    p.state.fiscalMemory.back().totals.rate[3] = 4242;
    p.state.fiscalMemory.back().rateIss[4] = true;
    EcfState back;
    ASSERT_TRUE(ParseState(SerializeState(p.state), back));
    // Comparing texts covers only what SerializeState writes; a field it left out would not show
    // here, so some values are also read from the struct.
    EXPECT_EQ(SerializeState(back), SerializeState(p.state));
    EXPECT_EQ(back.consumerName, "Nome, com vírgula");
    EXPECT_EQ(back.items[1].description, "SEGUNDO\\ITEM");
    EXPECT_TRUE(back.items[1].cancelled);
    EXPECT_EQ(back.fiscalMemory[0].totals.rate[3], 4242);
    EXPECT_FALSE(ParseState("format\tecfsim 1\nserial\tX\n", back));  // cut short
}

TEST(EcfSimFiles, SintegraRecordsHave126Characters) {
    Printer p;
    ASSERT_EQ(p.sim.OpenCoupon("", "", ""), EcfErr::Ok);
    SellOne(p.sim, "01", 1000, 1000);
    CloseWithCash(p.sim, 1000);
    ASSERT_EQ(p.sim.ZReduction(kMorning), EcfErr::Ok);
    // No session has written these documents to disk, so the journal comes straight from the
    // simulator.
    auto lines = SintegraLines(p.state, p.sim.JournalOut(), 63, 3, 2026, SintegraCompany{"EMPRESA"});
    // Must hold before front() and back() are used.
    ASSERT_GE(lines.size(), 8u);
    for (const auto& l : lines) EXPECT_EQ(l.size(), 126u) << l;
    EXPECT_EQ(lines.front().substr(0, 2), "10");
    EXPECT_EQ(lines.back().substr(0, 2), "90");
}

// A coupon cancelled after it closed (its cancellation document in the
// journal) is cancelled in the printer's own files: E14 and its E21 say "S",
// and the Sintegra item records leave it out. The items sold carry their unit
// price, their ICMS base and ICMS, and a service its "ISS" situation.
TEST(EcfSimFiles, CouponCancelledAfterClosingIsNoSaleInTheFiles) {
    Printer p;
    ASSERT_EQ(p.sim.OpenCoupon("", "", ""), EcfErr::Ok);
    SellOne(p.sim, "01", 2000, 3500);   // 2 x 3,500 = 7,00 at 18 %
    ASSERT_EQ(p.sim.SellItem("2", "SERVICO", "05", 1000, 2000, 0, 0, 0, ""), EcfErr::Ok);   // 2,00 at ISS 5 %
    CloseWithCash(p.sim, 900);
    // Kept now because the next OpenCoupon overwrites couponCoo.
    const int32_t sold = p.state.couponCoo;
    ASSERT_EQ(p.sim.OpenCoupon("", "", ""), EcfErr::Ok);
    SellOne(p.sim, "01", 1000, 5000);
    CloseWithCash(p.sim, 1000);
    const int32_t cancelled = p.state.couponCoo;
    ASSERT_EQ(p.sim.CancelCoupon(), EcfErr::Ok);
    // A copy, since JournalOut returns a reference to a list that the later Z reduction extends.
    const auto journal = p.sim.JournalOut();
    auto ato = AtoCotepeLines(p.state, journal, AtoKind::Mfd, false, 20260310, 20260310, "01", "chave");
    std::map<int32_t, char> e14;   // COO -> cancelled flag
    std::map<int32_t, std::string> e21;
    // E14 carries the COO at column 52 and the cancelled flag as its last character. E21 has the
    // COO at 46 and the flag 14 characters from the end. Appending the E21 flags also checks the
    // count: "N" means exactly one payment line.
    for (const auto& l : ato) {
        if (l.rfind("E14", 0) == 0) e14[static_cast<int32_t>(std::stol(l.substr(52, 6)))] = l.back();
        if (l.rfind("E21", 0) == 0) e21[static_cast<int32_t>(std::stol(l.substr(46, 6)))] += l.substr(l.size() - 14, 1);
    }
    EXPECT_EQ(e14[sold], 'N');
    EXPECT_EQ(e14[cancelled], 'S');
    EXPECT_EQ(e21[sold], "N");
    EXPECT_EQ(e21[cancelled], "S");

    ASSERT_EQ(p.sim.ZReduction(kMorning), EcfErr::Ok);
    auto lines = SintegraLines(p.state, p.sim.JournalOut(), 63, 3, 2026, SintegraCompany{"EMPRESA"});
    std::vector<std::string> i60, d60;
    for (const auto& l : lines) {
        // COO, item, unit price, base, situation, ICMS
        if (l.rfind("60I", 0) == 0)
            i60.push_back(l.substr(33, 6) + " " + l.substr(39, 3) + " " + l.substr(69, 13) + " " + l.substr(82, 12) +
                          " " + l.substr(94, 4) + " " + l.substr(98, 12));
        // quantity, value, base, situation, ICMS
        if (l.rfind("60D", 0) == 0)
            d60.push_back(l.substr(45, 13) + " " + l.substr(58, 16) + " " + l.substr(74, 16) + " " +
                          l.substr(90, 4) + " " + l.substr(94, 13));
    }
    // The records hold the COO as six digits with leading zeros.
    const std::string coo = std::string(6 - std::to_string(sold).size(), '0') + std::to_string(sold);
    // 7,00 x 18 % = 1,26; the service has no ICMS base.
    EXPECT_EQ(i60, (std::vector<std::string>{coo + " 001 0000000000350 000000000700 1800 000000000126",
                                             coo + " 002 0000000000200 000000000000 ISS  000000000000"}));
    // Quantities are thousandths and values cents: 2000 and 700 for the two units sold. The 5,00
    // of the cancelled coupon is in neither line.
    EXPECT_EQ(d60, (std::vector<std::string>{"0000000002000 0000000000000700 0000000000000700 1800 0000000000126",
                                             "0000000001000 0000000000000200 0000000000000000 ISS  0000000000000"}));
}

// A coupon opened at 23:58 and paid at 00:01 is the document its head
// began: the journal, the MFD file and the mirror date it at its opening, in
// the fiscal day it was sold in, as its tape printed it.
TEST(EcfSimFiles, CouponPaidAfterMidnightIsDatedAtItsOpening) {
    EcfState state;
    Manufacture(Brand::Bematech, "COM1", state);
    int32_t coo = 0;
    {
        CEcfSim before(Brand::Bematech, state, Clock{20260310, 235800});
        ASSERT_EQ(before.OpenCoupon("", "", ""), EcfErr::Ok);
        SellOne(before, "01", 1000, 1000);
        coo = state.couponCoo;
    }
    // 100 is 00:01:00. The open coupon lives in the state, so a simulator with a later clock can
    // finish it, and the change of date does not stop its closing.
    CEcfSim after(Brand::Bematech, state, Clock{20260311, 100});
    CloseWithCash(after, 1000);
    // The closing puts the coupon in the journal as a single document.
    ASSERT_EQ(after.JournalOut().size(), 1u);
    const JournalDoc& doc = after.JournalOut().front();
    EXPECT_EQ(doc.coo, coo);
    EXPECT_EQ(doc.date, 20260310);
    EXPECT_EQ(doc.time, 235800);
    const auto mirror = MirrorLines(after.JournalOut());
    bool stamped = false;
    for (const auto& l : mirror) stamped = stamped || l.find("10/03/2026 23:58:00") != std::string::npos;
    EXPECT_TRUE(stamped) << ::testing::PrintToString(mirror);
    // The closing's date must not appear anywhere in the mirror.
    for (const auto& l : mirror) EXPECT_EQ(l.find("11/03/2026"), std::string::npos) << l;
    // The MFD file of the opening's day holds it; the next day's does not.
    const auto e14 = [&](int32_t day) {
        int n = 0;
        // The same day as first and last limits the file to that day; only the E14 record with
        // this coupon's COO is counted.
        for (const auto& l : AtoCotepeLines(state, after.JournalOut(), AtoKind::Mfd, false, day, day, "01", "chave"))
            if (l.rfind("E14", 0) == 0 && std::stol(l.substr(52, 6)) == coo) ++n;
        return n;
    };
    EXPECT_EQ(e14(20260310), 1);
    EXPECT_EQ(e14(20260311), 0);
    // The sale is the day's that was open when it began.
    EXPECT_EQ(state.movementDate, 20260310);
}

class EcfSessionTest : public ZtRootTest {
protected:
    // The folder may not exist before the first session, and mkdir's result is ignored because it
    // may already be there. Each call replaces the whole control file.
    void WriteControlFile(const std::string& text) {
        ::mkdir(ZtPath("ecfsim").c_str(), 0755);
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the next command reads it.
        std::ofstream(ControlFilePath()) << text;
    }
};

TEST_F(EcfSessionTest, CommittedCommandsSurviveAndTheTapeGrows) {
    WriteControlFile("clock 2026-03-10 09:00:00\n");
    {
        // The inner scope matters: the session holds the printer's lock until it is destroyed, and
        // the next one needs it. The port is given in lower case here and in capitals below, and
        // both must reach the same folder.
        CEcfSession s(Brand::Sweda, "com7");
        ASSERT_TRUE(s.Ok());
        ASSERT_EQ(s.Sim().OpenCoupon("", "", ""), EcfErr::Ok);
        ASSERT_TRUE(s.Commit());
    }
    {
        CEcfSession s(Brand::Sweda, "COM7");
        EXPECT_EQ(s.State().coupon, CouponState::Open);
        // The serial number carries the port's number, 7.
        EXPECT_EQ(s.State().serial, "SWSIM000007");
        EXPECT_GT(s.State().tapeLength, 0);
    }
    struct stat st {};
    ASSERT_EQ(::stat((PrinterFolder(Brand::Sweda, "COM7") + "tape.txt").c_str(), &st), 0);
}

TEST_F(EcfSessionTest, TwoProcessesSellingAtOnceLoseNoItem) {
    WriteControlFile("clock 2026-03-10 09:00:00\n");
    {
        // This session must end before the fork, so that the children can take the lock.
        CEcfSession s(Brand::Daruma, "COM1");
        ASSERT_EQ(s.Sim().OpenCoupon("", "", ""), EcfErr::Ok);
        ASSERT_TRUE(s.Commit());
    }
    pid_t children[2];
    for (auto& child : children) {
        child = fork();
        if (child == 0) {
            for (int i = 0; i < 15; ++i) {
                // A new session for each item makes the processes compete for the lock 15 times
                // each and reload what the other committed.
                CEcfSession s(Brand::Daruma, "COM1");
                // Commit runs only after an accepted sale. A child's failure travels in its exit
                // code, because a test assertion there would not reach the parent.
                if (s.Sim().SellItem("1", "ITEM", "01", 1000, 1000, 0, 0, 0, "") != EcfErr::Ok || !s.Commit())
                    _exit(1);
            }
            // _exit ends the child without running the test program's own exit handlers or going
            // on with the remaining tests.
            _exit(0);
        }
    }
    for (auto child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // WIFEXITED comes first because the exit code means nothing if a signal ended the child.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CEcfSession s(Brand::Daruma, "COM1");
    // Two children times 15 items. Had one overwritten the other's state, fewer would remain; at
    // 1,00 each they add up to 3000 cents.
    EXPECT_EQ(s.State().items.size(), 30u);
    EXPECT_EQ(s.Sim().Subtotal(), 3000);
}

TEST_F(EcfSessionTest, ThePrinterClockFollowsTheFoundationClockWhenNotPinned) {
    ZTClockOverrideRegistro relogio(25, 12, 2026, 18, 45, 0);
    Clock now = PrinterNow();
    EXPECT_EQ(now.date, 20261225);
    // Dividing by 100 drops the seconds, so the test holds even if the clock moves on a little:
    // 184500 becomes 1845.
    EXPECT_EQ(now.time / 100, 1845);
}

TEST_F(EcfSessionTest, InjectedFailuresCountDownInTheControlFile) {
    // A fail line gives the function, the code to answer and how many calls it lasts.
    WriteControlFile("fail X_Y -3 2\nmissing X_Z\n");
    EXPECT_EQ(TakeInjectedFailure("X_Y").value_or(0), -3);
    EXPECT_EQ(TakeInjectedFailure("X_Y").value_or(0), -3);
    // The third call finds the count used up and runs normally.
    EXPECT_FALSE(TakeInjectedFailure("X_Y"));
    EXPECT_FALSE(FunctionPresent("X_Z"));
    // A function with injected failures still counts as present; only a missing line hides it.
    EXPECT_TRUE(FunctionPresent("X_Y"));
}

}  // namespace
