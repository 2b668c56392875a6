#pragma once
// A queue between one thread that makes items and one that uses them, holding
// at most a fixed number of items: the maker waits while it is full.
//
// Ending it: the maker closes it (Fecha) when it has nothing more: the user
// takes what is left, then Toma answers nothing. Either side abandons it
// (Abandona) when the other's work is no longer wanted: what waits is dropped,
// every waiter wakes, Poe refuses from then on and Toma answers nothing. So
// a maker never waits on a user that stopped, nor a user on a maker that
// stopped, as long as the one that stops closes or abandons the queue.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

template <class T>
class CFilaLimitada {
public:
    // limite: how many items may wait (at least one).
    explicit CFilaLimitada(size_t limite) : m_limite(limite > 0 ? limite : 1) {}
    CFilaLimitada(const CFilaLimitada&) = delete;
    CFilaLimitada& operator=(const CFilaLimitada&) = delete;

    // Waits while the queue is full. False (the item dropped) once it was
    // closed or abandoned.
    bool Poe(T item) {
        {
            std::unique_lock trava(m_trava);
            m_cabe.wait(trava, [&] { return m_itens.size() < m_limite || m_fechada || m_abandonada; });
            if (m_fechada || m_abandonada) return false;
            m_itens.push_back(std::move(item));
        }
        m_temItem.notify_one();
        return true;
    }

    // Without waiting: false (the item dropped) when the queue is full,
    // closed or abandoned.
    bool TentaPor(T item) {
        {
            const std::lock_guard trava(m_trava);
            if (m_itens.size() >= m_limite || m_fechada || m_abandonada) return false;
            m_itens.push_back(std::move(item));
        }
        m_temItem.notify_one();
        return true;
    }

    // Waits for the next item; nothing once the queue is closed and empty, or
    // abandoned.
    std::optional<T> Toma() {
        std::optional<T> item;
        {
            std::unique_lock trava(m_trava);
            m_temItem.wait(trava, [&] { return !m_itens.empty() || m_fechada || m_abandonada; });
            if (m_abandonada || m_itens.empty()) return item;
            item.emplace(std::move(m_itens.front()));
            m_itens.pop_front();
        }
        m_cabe.notify_one();
        return item;
    }

    // The next item if one waits, without waiting.
    std::optional<T> TentaTomar() {
        std::optional<T> item;
        {
            const std::lock_guard trava(m_trava);
            if (m_abandonada || m_itens.empty()) return item;
            item.emplace(std::move(m_itens.front()));
            m_itens.pop_front();
        }
        m_cabe.notify_one();
        return item;
    }

    // The maker has nothing more: the user still takes what waits.
    void Fecha() {
        {
            const std::lock_guard trava(m_trava);
            m_fechada = true;
        }
        m_cabe.notify_all();
        m_temItem.notify_all();
    }

    // Nothing more is wanted: what waits is dropped and every waiter wakes.
    void Abandona() {
        std::deque<T> largados;
        {
            const std::lock_guard trava(m_trava);
            m_abandonada = true;
            largados.swap(m_itens);
        }
        m_cabe.notify_all();
        m_temItem.notify_all();
    }

    bool Abandonada() const {
        const std::lock_guard trava(m_trava);
        return m_abandonada;
    }

private:
    const size_t m_limite;
    mutable std::mutex m_trava;
    std::condition_variable m_cabe, m_temItem;
    std::deque<T> m_itens;
    bool m_fechada = false, m_abandonada = false;
};
