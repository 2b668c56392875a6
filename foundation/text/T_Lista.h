/*
 * Keeps elements by value in a vector and hands them out by reference or pointer, with the index
 * checked in GetItem, SetItem, Remove and Troca. Copying a list goes through its assignment, which
 * empties the target and adds the elements one by one. The iterator keeps no elements of its own:
 * it refers to the list, which must outlive it.
 */
#pragma once
// The suite's list of objects stored by value, and its forward iterator.
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

template <typename T>
class T_Lista {
public:
    T_Lista() = default;
    T_Lista(const T_Lista& outra) : T_Lista() { *this = outra; }
    virtual ~T_Lista() { Limpa(); }

    T_Lista& operator=(const T_Lista& outra) {
        // Without this test, Limpa would empty the source before it is copied.
        if (this == &outra) return *this;
        Limpa();
        for (const T& item : outra.m_itens) Adiciona(item);
        return *this;
    }

    void Adiciona(const T& item) {
        m_itens.emplace_back();
        m_itens.back() = item;   // elements copy through T's assignment
    }
    void Limpa() { m_itens.clear(); }
    int32_t GetQuantidade() const { return static_cast<int32_t>(m_itens.size()); }

    T& GetItem(int32_t i) {
        Verifica(i);
        return m_itens[static_cast<size_t>(i)];
    }
    const T& GetItem(int32_t i) const {
        Verifica(i);
        return m_itens[static_cast<size_t>(i)];
    }
    // The element's address, or null for an index outside the list.
    T* GetPtrItem(int32_t i) {
        // The address holds until the list changes size: growing may move the elements to other
        // memory.
        return i >= 0 && i < GetQuantidade() ? &m_itens[static_cast<size_t>(i)] : nullptr;
    }
    void SetItem(int32_t i, const T& item) { GetItem(i) = item; }
    void Remove(int32_t i) {
        Verifica(i);
        m_itens.erase(m_itens.begin() + i);
    }
    // Both indexes are checked before an element is written, so a wrong one throws and leaves the
    // list as it was. T needs a default constructor here.
    void Troca(int32_t i, int32_t j) {
        T temporario;
        temporario = GetItem(i);
        GetItem(i) = GetItem(j);
        GetItem(j) = temporario;
    }

    std::vector<T>& GetLista() { return m_itens; }
    const std::vector<T>& GetLista() const { return m_itens; }

private:
    void Verifica(int32_t i) const {
        if (i < 0 || i >= GetQuantidade()) throw std::invalid_argument("T_Lista: índice fora da lista");
    }

    std::vector<T> m_itens;
};

// Walks the elements a list held when the iterator was built.
template <typename T>
class CZTIterador {
public:
    // The count is taken once: elements added during the walk are not visited, and if the list
    // shrinks Proximo throws from GetItem.
    explicit CZTIterador(T_Lista<T>& lista) : m_lista(lista), m_quantidade(lista.GetQuantidade()) {}
    virtual ~CZTIterador() = default;

    bool TemProximo() const { return m_posicao != m_quantidade; }
    T& Proximo() {
        T& item = m_lista.GetItem(m_posicao);
        ++m_posicao;
        return item;
    }

private:
    T_Lista<T>& m_lista;
    int32_t m_posicao = 0;
    int32_t m_quantidade;
};
