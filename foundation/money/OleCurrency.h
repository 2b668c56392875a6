#pragma once
// The framework's currency value: a CURRENCY with a validity status. Only what
// the money classes built on it need.
#include "platform/win/WinTypes.h"

class COleCurrency {
public:
    enum CurrencyStatus { valid = 0, invalid = 1, null = 2 };

    COleCurrency() { m_cur.int64 = 0; }
    COleCurrency(CURRENCY cy) : m_cur(cy) {}   // NOLINT: converts like the framework's class

    operator CURRENCY() const { return m_cur; }   // NOLINT
    CurrencyStatus GetStatus() const { return m_status; }
    void SetStatus(CurrencyStatus status) { m_status = status; }

    // Exact sums; a result beyond the 64-bit range is 0 and invalid.
    COleCurrency operator+(const COleCurrency& other) const;
    COleCurrency operator-(const COleCurrency& other) const;
    bool operator==(const COleCurrency& other) const { return m_cur.int64 == other.m_cur.int64; }

    CURRENCY m_cur;
    CurrencyStatus m_status = valid;
};
