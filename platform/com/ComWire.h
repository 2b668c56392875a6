#pragma once
// The byte form of call parameters. Trivially copyable values travel as their
// bytes; texts and lists as a 32-bit count and their contents; a record that
// holds texts or lists names its fields once through ZtComCampos:
//
//   template <> struct ZtComCampos<tagREG_X> {
//       static constexpr auto campos = std::make_tuple(&tagREG_X::lCodigo, &tagREG_X::bsNome);
//   };
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

class CZtComEscrita {
public:
    void Bytes(const void* p, size_t n) {
        if (n == 0) return;
        const auto* b = static_cast<const uint8_t*>(p);
        m_dados.insert(m_dados.end(), b, b + n);
    }
    template <class T>
    void Pod(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    std::vector<uint8_t>& Dados() { return m_dados; }
    const std::vector<uint8_t>& Dados() const { return m_dados; }

private:
    std::vector<uint8_t> m_dados;
};

// Reads what CZtComEscrita wrote. Any read past the end marks the whole
// reading as failed; the caller then drops the message.
class CZtComLeitura {
public:
    CZtComLeitura(const uint8_t* p, size_t n) : m_pos(p), m_fim(p + n) {}
    explicit CZtComLeitura(const std::vector<uint8_t>& v) : CZtComLeitura(v.data(), v.size()) {}

    bool Bytes(void* destino, size_t n) {
        if (!m_ok || n > Restante()) {
            m_ok = false;
            return false;
        }
        if (n) std::memcpy(destino, m_pos, n);
        m_pos += n;
        return true;
    }
    template <class T>
    bool Pod(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        return Bytes(&v, sizeof v);
    }
    size_t Restante() const { return static_cast<size_t>(m_fim - m_pos); }
    bool Ok() const { return m_ok; }
    bool Fim() const { return m_ok && m_pos == m_fim; }
    void Falha() { m_ok = false; }

private:
    const uint8_t* m_pos;
    const uint8_t* m_fim;
    bool m_ok = true;
};

template <class T>
struct ZtComCampos;  // specialised by records that hold texts or lists

template <class T>
concept ZtComDescrito = requires { ZtComCampos<T>::campos; };

namespace zt_com_detalhe {
template <class T>
struct EhVetor : std::false_type {};
template <class T, class A>
struct EhVetor<std::vector<T, A>> : std::true_type {};

// Values copied as raw bytes: trivially copyable, neither described nor a bool
// (a stray byte must not become an invalid bool) nor a pointer (an address
// means nothing in another process).
template <class T>
constexpr bool EmBytes = std::is_trivially_copyable_v<T> && !ZtComDescrito<T> && !std::is_same_v<T, bool> &&
                         !std::is_pointer_v<T>;
}  // namespace zt_com_detalhe

// The fewest bytes a value of T takes on the wire: a count of elements is
// believed only as far as that many elements could fit in what is left, so
// that what a message makes the reader allocate stays within a small multiple
// of the bytes it actually carries.
template <class T>
size_t ZtComTamanhoMinimo();

template <class T>
void ZtComEscreve(CZtComEscrita& w, const T& v);

namespace zt_com_detalhe {
template <class T, class Tupla, size_t... I>
size_t SomaCampos(const Tupla& campos, std::index_sequence<I...>) {
    return (size_t{0} + ... +
            ZtComTamanhoMinimo<std::remove_cvref_t<decltype(std::declval<T&>().*std::get<I>(campos))>>());
}
}  // namespace zt_com_detalhe

template <class T>
size_t ZtComTamanhoMinimo() {
    using namespace zt_com_detalhe;
    if constexpr (ZtComDescrito<T>) {
        constexpr auto campos = ZtComCampos<T>::campos;
        static const size_t n =
            SomaCampos<T>(campos, std::make_index_sequence<std::tuple_size_v<decltype(campos)>>{});
        return n > 0 ? n : 1;
    } else if constexpr (std::is_same_v<T, bool>) {
        return 1;
    } else if constexpr (std::is_same_v<T, std::string> || EhVetor<T>::value) {
        return sizeof(uint32_t);
    } else if constexpr (std::is_array_v<T> && !EmBytes<T>) {
        return std::extent_v<T> * ZtComTamanhoMinimo<std::remove_extent_t<T>>();
    } else if constexpr (EmBytes<T>) {
        return sizeof(T) > 0 ? sizeof(T) : 1;
    } else {
        // A record with a form of its own (ZtComEscreve and ZtComLe
        // specialised): its smallest is what an empty one writes, its fixed
        // part and the counts of its empty lists.
        static const size_t n = [] {
            CZtComEscrita w;
            ZtComEscreve(w, T{});
            return w.Dados().size();
        }();
        return n > 0 ? n : 1;
    }
}

template <class T>
bool ZtComLe(CZtComLeitura& r, T& v);

template <class T>
void ZtComEscreve(CZtComEscrita& w, const T& v) {
    using namespace zt_com_detalhe;
    if constexpr (ZtComDescrito<T>) {
        std::apply([&](auto... campo) { (ZtComEscreve(w, v.*campo), ...); }, ZtComCampos<T>::campos);
    } else if constexpr (std::is_same_v<T, bool>) {
        w.Pod<uint8_t>(v ? 1 : 0);
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.Pod(static_cast<uint32_t>(v.size()));
        w.Bytes(v.data(), v.size());
    } else if constexpr (EhVetor<T>::value) {
        using E = typename T::value_type;
        w.Pod(static_cast<uint32_t>(v.size()));
        if constexpr (EmBytes<E>)
            w.Bytes(v.data(), v.size() * sizeof(E));
        else
            for (const auto& e : v) ZtComEscreve(w, e);
    } else if constexpr (std::is_array_v<T> && !EmBytes<T>) {
        for (const auto& e : v) ZtComEscreve(w, e);
    } else {
        static_assert(EmBytes<T>, "a record holding texts, lists or pointers needs ZtComCampos");
        w.Bytes(&v, sizeof v);
    }
}

template <class T>
bool ZtComLe(CZtComLeitura& r, T& v) {
    using namespace zt_com_detalhe;
    if constexpr (ZtComDescrito<T>) {
        std::apply([&](auto... campo) { (ZtComLe(r, v.*campo), ...); }, ZtComCampos<T>::campos);
    } else if constexpr (std::is_same_v<T, bool>) {
        uint8_t b = 0;
        r.Pod(b);
        v = b != 0;
    } else if constexpr (std::is_same_v<T, std::string>) {
        uint32_t n = 0;
        if (r.Pod(n) && n <= r.Restante()) {
            v.resize(n);
            r.Bytes(v.data(), n);
        } else {
            r.Falha();
        }
    } else if constexpr (EhVetor<T>::value) {
        using E = typename T::value_type;
        uint32_t n = 0;
        // Each element takes at least its smallest form on the wire, so a
        // count beyond what is left is a broken message, not a reason to
        // allocate.
        const size_t minimo = ZtComTamanhoMinimo<E>();
        if (!r.Pod(n) || static_cast<uint64_t>(n) * minimo > r.Restante()) {
            r.Falha();
            return false;
        }
        v.clear();
        v.resize(n);
        if constexpr (EmBytes<E>) {
            r.Bytes(v.data(), n * sizeof(E));
        } else {
            for (auto& e : v)
                if (!ZtComLe(r, e)) break;
        }
    } else if constexpr (std::is_array_v<T> && !EmBytes<T>) {
        for (auto& e : v)
            if (!ZtComLe(r, e)) break;
    } else {
        static_assert(EmBytes<T>, "a record holding texts, lists or pointers needs ZtComCampos");
        r.Bytes(&v, sizeof v);
    }
    return r.Ok();
}
