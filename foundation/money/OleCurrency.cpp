/*
 * Adds and subtracts currency values exactly on their raw 64-bit counts, passing on a failure
 * through the status of the result.
 */
#include "foundation/money/OleCurrency.h"

COleCurrency COleCurrency::operator+(const COleCurrency& other) const {
    COleCurrency r;
    if (m_status != valid || other.m_status != valid) {
        r.m_status = invalid;
        return r;
    }
    if (__builtin_add_overflow(m_cur.int64, other.m_cur.int64, &r.m_cur.int64)) {
        // The builtin has already stored the wrapped sum here, so it must be cleared.
        r.m_cur.int64 = 0;
        r.m_status = invalid;
    }
    return r;
}

COleCurrency COleCurrency::operator-(const COleCurrency& other) const {
    COleCurrency r;
    if (m_status != valid || other.m_status != valid) {
        r.m_status = invalid;
        return r;
    }
    if (__builtin_sub_overflow(m_cur.int64, other.m_cur.int64, &r.m_cur.int64)) {
        r.m_cur.int64 = 0;
        r.m_status = invalid;
    }
    return r;
}
