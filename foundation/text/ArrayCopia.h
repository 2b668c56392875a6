#pragma once
// An array of plain records that is copied as a whole: copying or assigning
// empties the target and appends every element of the source in order.
#include <vector>

template <typename T>
class CArrayCopia : public std::vector<T> {
public:
    CArrayCopia() = default;
    CArrayCopia(const std::vector<T>& origem) : std::vector<T>(origem) {}   // NOLINT: copies like the array it extends
    CArrayCopia(const CArrayCopia& origem) = default;
    CArrayCopia& operator=(const std::vector<T>& origem) {
        if (this != &origem) std::vector<T>::assign(origem.begin(), origem.end());
        return *this;
    }
    CArrayCopia& operator=(const CArrayCopia& origem) {
        return operator=(static_cast<const std::vector<T>&>(origem));
    }
    virtual ~CArrayCopia() = default;
};
