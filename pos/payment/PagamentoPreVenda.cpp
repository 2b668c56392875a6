// The pre-sale exchange with the central database through the bridge library,
// loaded for each call and freed on every way out. No messages: the callers
// show them.
#include <cstring>

#include "foundation/dates/DMA.h"
#include "platform/win/Library.h"
#include "pos/payment/VendaroPagamento.h"

namespace {

// The bridge library for one call.
class Biblioteca {
public:
    explicit Biblioteca(const std::string& nome) : m_modulo(LoadLibraryA(nome.c_str())) {}
    ~Biblioteca() {
        if (m_modulo) FreeLibrary(m_modulo);
    }
    Biblioteca(const Biblioteca&) = delete;
    Biblioteca& operator=(const Biblioteca&) = delete;
    template <typename F>
    F Entrada(const char* nome) const {
        if (!m_modulo) return nullptr;
        return reinterpret_cast<F>(GetProcAddress(m_modulo, (std::string(kPrefixoRostal) + nome).c_str()));
    }

private:
    HMODULE m_modulo;
};

std::string Empresa(const REG_DPL_CONTROLE& c) {
    return std::string(c.cCodigoEmpresa, ::strnlen(c.cCodigoEmpresa, sizeof c.cCodigoEmpresa));
}

}  // namespace

bool CVendaroPagamento::LePreVendaECF(int32_t chave, tagREG_JQ_APLPS* registro) {
    Biblioteca biblioteca(m_bibliotecaRostal);
    const auto entrada = biblioteca.Entrada<RostalLePreVendaFn>("LePreVendaECF");
    if (entrada == nullptr || registro == nullptr) return false;
    MA ma = 0;
    uint32_t posicao = 0;
    DesmontaChaveMA(static_cast<ChaveMA>(chave), ma, posicao);
    return entrada(Empresa(m_controle), m_controle.iUsuario, m_controle.lSessao, posicao, ma, registro);
}

bool CVendaroPagamento::GravaPreVendaECF(tagREG_JQ_APLPS registro) {
    Biblioteca biblioteca(m_bibliotecaRostal);
    const auto entrada = biblioteca.Entrada<RostalPreVendaFn>("GravaPreVendaECF");
    if (entrada == nullptr) return false;
    return entrada(Empresa(m_controle), m_controle.iUsuario, m_controle.lSessao, std::move(registro));
}

bool CVendaroPagamento::AtualizaPedidoCancelado(tagREG_JQ_APLPS registro) {
    Biblioteca biblioteca(m_bibliotecaRostal);
    const auto entrada = biblioteca.Entrada<RostalPreVendaFn>("AtualizaPedidoCancelado");
    if (entrada == nullptr) return false;
    return entrada(Empresa(m_controle), m_controle.iUsuario, m_controle.lSessao, std::move(registro));
}
