#pragma once
// An array whose element access can be bounds-checked with an exception.
#include <cstdint>
#include <vector>

// What a checked CZTArray throws (by value) for an index outside the array.
struct CZTArrayException {
    int32_t codigo = 0;    // 0: index outside the array
    int32_t indice = 0;
    int32_t tamanho = 0;   // the array's size at the time
};

template <typename T, typename ARG_T = const T&>
class CZTArray : public std::vector<T> {
public:
    explicit CZTArray(bool verificaLimites = false) : m_verificaLimites(verificaLimites) {}
    virtual ~CZTArray() = default;
    CZTArray(const CZTArray&) = default;
    CZTArray& operator=(const CZTArray&) = default;

    // With the check on, an index outside 0..size-1 throws; answers whether it is on.
    virtual bool VerificaLimite(int32_t indice) const {
        if (m_verificaLimites && (indice < 0 || indice >= GetSize()))
            throw CZTArrayException{0, indice, GetSize()};
        return m_verificaLimites;
    }

    // Without the check an index outside the array still never reads past it:
    // the vector's own check throws std::out_of_range.
    T& operator[](int32_t indice) {
        VerificaLimite(indice);
        return std::vector<T>::at(static_cast<size_t>(indice));
    }
    const T& operator[](int32_t indice) const {
        VerificaLimite(indice);
        return std::vector<T>::at(static_cast<size_t>(indice));
    }

    int32_t GetSize() const { return static_cast<int32_t>(std::vector<T>::size()); }
    int32_t Add(ARG_T elemento) {
        std::vector<T>::push_back(elemento);
        return GetSize() - 1;
    }
    void RemoveAll() { std::vector<T>::clear(); }

private:
    bool m_verificaLimites;
};
