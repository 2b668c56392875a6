// Number, date and text helpers of the simulated printer. Nothing here goes
// through the C locale.
#include "devices/ecf/EcfSim.h"

#include <charconv>
#include <cstdlib>

namespace ecfsim {

// Returns a static lowercase literal, so the caller must not free it. The switch has no default: a
// value outside the enum drops to the final "ecf".
const char* BrandName(Brand brand) {
    switch (brand) {
    case Brand::Bematech: return "bematech";
    case Brand::Daruma: return "daruma";
    case Brand::Elgin: return "elgin";
    case Brand::Epson: return "epson";
    case Brand::Sweda: return "sweda";
    }
    return "ecf";
}

const char* CouponStateName(CouponState state) {
    switch (state) {
    case CouponState::Free: return "free";
    case CouponState::Open: return "open";
    case CouponState::Totalising: return "totalising";
    case CouponState::Paying: return "paying";
    case CouponState::Closed: return "closed";
    case CouponState::Cancelled: return "cancelled";
    }
    return "free";
}

// Zero-pads on the left to width, or keeps just the low-order digits when the number is longer:
// Digits(1234567, 6) gives "234567". A width of 0 neither pads nor cuts. The sign goes on after
// the width is applied, so Digits(-5, 4) gives "-0005", one character over the width.
std::string Digits(int64_t value, int width) {
    bool negative = value < 0;
    uint64_t v = negative ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
    if (width > 0 && static_cast<int>(s.size()) > width) s = s.substr(s.size() - width);
    if (negative) s.insert(0, "-");
    return s;
}

// Splits by hand to get a decimal comma whatever the locale: 5 cents gives "0,05" and -1234 gives
// "-12,34". No thousands separator is added.
std::string Money(int64_t cents) {
    bool negative = cents < 0;
    uint64_t v = negative ? static_cast<uint64_t>(-cents) : static_cast<uint64_t>(cents);
    std::string s = std::to_string(v / 100) + "," + Digits(static_cast<int64_t>(v % 100), 2);
    return negative ? "-" + s : s;
}

// Negative amounts become zero because these fields are fixed-width digits with no place for a
// sign.
std::string MoneyDigits(int64_t cents, int width) { return Digits(cents < 0 ? 0 : cents, width); }

std::string Trim(const std::string& text) {
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = text.find_last_not_of(" \t\r\n");
    return text.substr(b, e - b + 1);
}

std::string Upper(const std::string& text) {
    std::string s = text;
    for (auto& c : s) {
        // The byte is made unsigned first; where char is signed, accented letters would be
        // negative and miss the second range.
        auto u = static_cast<unsigned char>(c);
        if (u >= 'a' && u <= 'z') c = static_cast<char>(u - 32);
        else if (u >= 0xE0 && u <= 0xFE && u != 0xF7) c = static_cast<char>(u - 32);  // CP1252 accented
    }
    return s;
}

std::string Cut(const std::string& text, size_t n) { return text.size() > n ? text.substr(0, n) : text; }

// Cutting first guarantees s.size() <= n, so the unsigned subtraction below cannot wrap.
std::string PadRight(const std::string& text, size_t n) {
    std::string s = Cut(text, n);
    s.append(n - s.size(), ' ');
    return s;
}

// The whole trimmed text must be a number. Trailing characters, as in "12a", or a value beyond
// int64_t give nullopt, and so does empty text.
std::optional<int64_t> ParseInt(const std::string& text) {
    std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    int64_t v = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

// Reads an amount into an integer with scale decimals. With a comma, dots before it are dropped:
// "1.234,5" at scale 2 gives 123450. Without a comma the last implied digits are the decimals:
// "150" with implied 2 gives 150, and with implied 0 and scale 3, "2" gives 2000. A minus sign or
// other non-digit gives nullopt.
std::optional<int64_t> ParseAmount(const std::string& text, int implied, int scale) {
    std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    std::string intPart, fracPart;
    size_t comma = t.find(',');
    if (comma != std::string::npos) {
        for (char c : t.substr(0, comma))
            if (c != '.') intPart += c;
        fracPart = t.substr(comma + 1);
    } else {
        // Pads so that at least one digit is left for the integer part: "5" with implied 2 becomes
        // "005", that is "0" and "05".
        if (static_cast<int>(t.size()) <= implied) t.insert(0, implied - t.size() + 1, '0');
        intPart = t.substr(0, t.size() - implied);
        fracPart = t.substr(t.size() - implied);
    }
    while (intPart.size() > 1 && intPart[0] == '0') intPart.erase(0, 1);
    if (intPart.empty()) intPart = "0";
    for (char c : intPart + fracPart)
        if (c < '0' || c > '9') return std::nullopt;
    // Leading zeros are already gone, so this limits significant digits and not the length of the
    // typed text.
    if (intPart.size() > 16) return std::nullopt;
    if (static_cast<int>(fracPart.size()) > scale) fracPart = fracPart.substr(0, scale);  // truncated
    fracPart.append(scale - fracPart.size(), '0');
    int64_t v = 0;
    for (char c : intPart + fracPart) v = v * 10 + (c - '0');
    return v;
}

namespace {
bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
// The month must be 1 to 12, since it indexes the table directly.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}
}  // namespace

// Takes day, month, year with or without separators and returns yyyymmdd, whose integer order is
// date order: "31/01/99" gives 19990131.
std::optional<int32_t> ParseDate(const std::string& text) {
    std::string t;
    for (char c : Trim(text))
        if (c != '/' && c != '-' && c != '.') t += c;
    if (!AllDigits(t) || (t.size() != 6 && t.size() != 8)) return std::nullopt;
    int d = std::atoi(t.substr(0, 2).c_str()), m = std::atoi(t.substr(2, 2).c_str());
    int y = std::atoi(t.substr(4).c_str());
    // Two-digit years below 70 fall in the 2000s and the others in the 1900s: 69 is 2069, 70 is
    // 1970.
    if (t.size() == 6) y += y < 70 ? 2000 : 1900;
    // The month test must come before DaysInMonth, which relies on it.
    if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
    return y * 10000 + m * 100 + d;
}

// Returns hhmmss as an integer. Four digits are read as hours and minutes, so "12:30" gives
// 123000.
std::optional<int32_t> ParseTime(const std::string& text) {
    std::string t;
    for (char c : Trim(text))
        if (c != ':') t += c;
    if (t.size() == 4) t += "00";
    if (!AllDigits(t) || t.size() != 6) return std::nullopt;
    int h = std::atoi(t.substr(0, 2).c_str()), m = std::atoi(t.substr(2, 2).c_str()),
        s = std::atoi(t.substr(4, 2).c_str());
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    return h * 10000 + m * 100 + s;
}

std::string DateText(int32_t date, bool fourDigitYear, bool slashes) {
    int y = date / 10000, m = date / 100 % 100, d = date % 100;
    std::string sep = slashes ? "/" : "";
    return Digits(d, 2) + sep + Digits(m, 2) + sep + (fourDigitYear ? Digits(y, 4) : Digits(y % 100, 2));
}

std::string TimeText(int32_t time, bool colons) {
    std::string sep = colons ? ":" : "";
    return Digits(time / 10000, 2) + sep + Digits(time / 100 % 100, 2) + sep + Digits(time % 100, 2);
}

// Steps one day at a time in either direction, carrying over month and year ends: 20240228 plus 2
// gives 20240301, by way of 29 February. The date passed in must be valid.
int32_t AddDays(int32_t date, int days) {
    int y = date / 10000, m = date / 100 % 100, d = date % 100;
    while (days > 0) {
        if (++d > DaysInMonth(y, m)) {
            d = 1;
            if (++m > 12) { m = 1; ++y; }
        }
        --days;
    }
    while (days < 0) {
        if (--d < 1) {
            if (--m < 1) { m = 12; --y; }
            d = DaysInMonth(y, m);
        }
        ++days;
    }
    return y * 10000 + m * 100 + d;
}

}  // namespace ecfsim
