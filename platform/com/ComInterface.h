#pragma once
// Generic marshalling of an interface's calls. An interface names its
// identifier, its methods in slot order and its proxy class once:
//
//   template <> struct ZtComInterface<ITeste> {
//       static constexpr IID iid = {...};
//       static constexpr auto metodos = std::make_tuple(&ITeste::Inicializa, &ITeste::Soma);
//       using Proxy = CTesteProxy;
//   };
//   class CTesteProxy final : public CZtComProxy<ITeste> {
//   public:
//       HRESULT Soma(int32_t a, int32_t b, int32_t* r) override { return Chama<1>(a, b, r); }
//       ...
//   };
//
// Parameters by value or const reference go in; `T*` and `T&` go in and come
// back (a null pointer stays null on the other side); `const T*` goes in.
// Out parameters come back whatever the result, failures included.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/com/ComWire.h"
#include "platform/win/ExcecaoCapturada.h"

template <class I>
struct ZtComInterface;

// Message kinds of the protocol.
// A remote activation is an activation that also names the client computer
// (a text after the identifiers); only the activation service sends it.
enum : uint8_t { kZtComAtivacao = 1, kZtComChamada = 2, kZtComAtivacaoRemota = 3 };

// An activation request: the class, the interface and, in a remote one, the
// client computer's name.
struct ZtComPedidoAtivacao {
    CLSID clsid{};
    IID iid{};
    bool remoto = false;
    std::string cliente;
};

inline std::vector<uint8_t> ZtComMontaAtivacao(const ZtComPedidoAtivacao& p) {
    CZtComEscrita w;
    w.Pod<uint8_t>(p.remoto ? kZtComAtivacaoRemota : kZtComAtivacao);
    w.Pod(p.clsid);
    w.Pod(p.iid);
    if (p.remoto) ZtComEscreve(w, p.cliente);
    return std::move(w.Dados());
}

// False for anything but one whole activation request.
inline bool ZtComLeAtivacao(const std::vector<uint8_t>& quadro, ZtComPedidoAtivacao* p) {
    CZtComLeitura r(quadro);
    uint8_t tipo = 0;
    r.Pod(tipo);
    r.Pod(p->clsid);
    r.Pod(p->iid);
    p->remoto = tipo == kZtComAtivacaoRemota;
    if (p->remoto) ZtComLe(r, p->cliente);
    return r.Fim() && (tipo == kZtComAtivacao || p->remoto);
}

namespace zt_com_detalhe {

template <class M>
struct Metodo;
template <class C, class... P>
struct Metodo<HRESULT (C::*)(P...)> {
    using Classe = C;
    using Params = std::tuple<P...>;
};

template <class I, size_t N>
using ParamsDe = typename Metodo<std::remove_cvref_t<decltype(std::get<N>(ZtComInterface<I>::metodos))>>::Params;

// How each parameter kind travels.
template <class P>
struct Param {  // by value or const reference: in
    using Valor = std::remove_cvref_t<P>;
    static constexpr bool ida = true, volta = false, opcional = false;
};
template <class T>
struct Param<T&> {  // non-const reference: in and out
    using Valor = T;
    static constexpr bool ida = true, volta = true, opcional = false;
};
template <class T>
struct Param<const T&> {
    using Valor = T;
    static constexpr bool ida = true, volta = false, opcional = false;
};
template <class T>
struct Param<T*> {  // pointer: in and out, may be null
    using Valor = T;
    static constexpr bool ida = true, volta = true, opcional = true;
};
template <class T>
struct Param<const T*> {
    using Valor = T;
    static constexpr bool ida = true, volta = false, opcional = true;
};

// The server side keeps each received argument here for the call.
template <class P>
struct Guarda {
    typename Param<P>::Valor valor{};
    bool presente = true;
};

template <class P, class A>
void EscreveIda(CZtComEscrita& w, A& arg) {
    if constexpr (Param<P>::opcional) {
        w.Pod<uint8_t>(arg ? 1 : 0);
        if (arg) ZtComEscreve(w, *arg);
    } else {
        ZtComEscreve(w, arg);
    }
}

template <class P, class A>
void LeVolta(CZtComLeitura& r, A& arg) {
    if constexpr (Param<P>::volta) {
        if constexpr (Param<P>::opcional) {
            if (arg) ZtComLe(r, *arg);
        } else {
            ZtComLe(r, arg);
        }
    }
}

template <class P>
void LeIda(CZtComLeitura& r, Guarda<P>& g) {
    if constexpr (Param<P>::opcional) {
        uint8_t presente = 0;
        r.Pod(presente);
        if (presente > 1) r.Falha();
        g.presente = presente == 1;
        if (g.presente) ZtComLe(r, g.valor);
    } else {
        ZtComLe(r, g.valor);
    }
}

template <class P>
void EscreveVolta(CZtComEscrita& w, const Guarda<P>& g) {
    if constexpr (Param<P>::volta) {
        if (g.presente) ZtComEscreve(w, g.valor);
    }
}

template <class P>
decltype(auto) Argumento(Guarda<P>& g) {
    if constexpr (std::is_pointer_v<P>)
        return g.presente ? &g.valor : static_cast<typename Param<P>::Valor*>(nullptr);
    else
        return (g.valor);
}

template <class I, size_t N, class... P, size_t... Is>
HRESULT InvocaCom(I& obj, CZtComLeitura& r, CZtComEscrita& w, bool& ok, std::index_sequence<Is...>) {
    std::tuple<Guarda<std::tuple_element_t<Is, std::tuple<P...>>>...> args;
    (LeIda<std::tuple_element_t<Is, std::tuple<P...>>>(r, std::get<Is>(args)), ...);
    if (!r.Fim()) {
        ok = false;
        return E_FAIL;
    }
    constexpr auto metodo = std::get<N>(ZtComInterface<I>::metodos);
    HRESULT hr;
    // No exception crosses back to the caller: a server that died would end
    // every client's work.
    try {
        hr = (obj.*metodo)(Argumento<std::tuple_element_t<Is, std::tuple<P...>>>(std::get<Is>(args))...);
    } catch (...) {
        RegistraExcecaoCapturada("zt-com: método do servidor");
        hr = RPC_E_SERVERFAULT;
    }
    w.Pod(hr);
    (EscreveVolta<std::tuple_element_t<Is, std::tuple<P...>>>(w, std::get<Is>(args)), ...);
    ok = true;
    return hr;
}

template <class I, size_t N, class Tupla>
struct Invocador;
template <class I, size_t N, class... P>
struct Invocador<I, N, std::tuple<P...>> {
    static bool Invoca(I& obj, CZtComLeitura& r, CZtComEscrita& w) {
        bool ok = false;
        InvocaCom<I, N, P...>(obj, r, w, ok, std::index_sequence_for<P...>{});
        return ok;
    }
};

template <class I, size_t... Ns>
bool DespachaEm(I& obj, uint16_t slot, CZtComLeitura& r, CZtComEscrita& w, std::index_sequence<Ns...>) {
    bool ok = false;
    ((slot == Ns ? (ok = Invocador<I, Ns, ParamsDe<I, Ns>>::Invoca(obj, r, w), true) : false) || ...);
    return ok;
}

}  // namespace zt_com_detalhe

// Runs one call on the object: `r` holds the arguments after the slot number,
// `w` receives the result and the out parameters. False for a slot outside
// the table or arguments that do not parse: the caller drops the connection.
template <class I>
bool ZtComDespacha(I& obj, uint16_t slot, CZtComLeitura& r, CZtComEscrita& w) {
    constexpr size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(ZtComInterface<I>::metodos)>>;
    return zt_com_detalhe::DespachaEm(obj, slot, r, w, std::make_index_sequence<n>{});
}

// One request and its answer. Implementations: the socket to a server process,
// and the in-process loop that calls an object of this process.
class CZtComCanal {
public:
    virtual ~CZtComCanal() = default;
    // S_OK with the answer, or RPC_E_DISCONNECTED once the peer is gone.
    virtual HRESULT Transacao(const std::vector<uint8_t>& pedido, std::vector<uint8_t>& resposta) = 0;
};

class CZtComProxyBase {
public:
    void DefineCanal(std::unique_ptr<CZtComCanal> canal) { m_canal = std::move(canal); }
    // A call to make once before the first call through this proxy (until it succeeds).
    void DefineAntesDaPrimeiraChamada(std::function<HRESULT()> f) { m_antes = std::move(f); }

protected:
    HRESULT Envia(const CZtComEscrita& w, std::vector<uint8_t>& resposta);
    // Runs the pending first call; false with its failure in `hr`.
    bool Prepara(HRESULT& hr);

    std::recursive_mutex m_mutex;

private:
    std::unique_ptr<CZtComCanal> m_canal;
    std::function<HRESULT()> m_antes;
    bool m_emAntes = false;
};

template <class I>
class CZtComProxy : public I, public CZtComProxyBase {
protected:
    template <size_t N, class... A>
    HRESULT Chama(A&&... a) {
        using Params = zt_com_detalhe::ParamsDe<I, N>;
        static_assert(std::tuple_size_v<Params> == sizeof...(A), "argument count differs from the method");
        std::lock_guard trava(m_mutex);
        HRESULT hr = S_OK;
        if (!Prepara(hr)) return hr;
        return ChamaCom<N>(static_cast<Params*>(nullptr), std::forward<A>(a)...);
    }

private:
    template <size_t N, class... P, class... A>
    HRESULT ChamaCom(std::tuple<P...>*, A&&... a) {
        std::tuple<P...> args(std::forward<A>(a)...);
        CZtComEscrita w;
        w.Pod<uint8_t>(kZtComChamada);
        w.Pod<uint16_t>(static_cast<uint16_t>(N));
        std::apply([&](auto&... arg) { (zt_com_detalhe::EscreveIda<P>(w, arg), ...); }, args);
        std::vector<uint8_t> resposta;
        HRESULT hr = Envia(w, resposta);
        if (FAILED(hr)) return hr;
        CZtComLeitura r(resposta);
        r.Pod(hr);
        std::apply([&](auto&... arg) { (zt_com_detalhe::LeVolta<P>(r, arg), ...); }, args);
        if (!r.Fim()) return RPC_E_DISCONNECTED;
        return hr;
    }
};
