// The pre-sale exchange with the central database through the bridge library,
// loaded for each call and freed on every way out. No messages: the callers
// show them.
#include <cstring>

#include "foundation/dates/DMA.h"
#include "platform/win/Library.h"
#include "pos/payment/EmpresaControle.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/store/BibliotecaRostal.h"

// The three methods share one path: open the bridge for this call, look up the entry by name, then
// pass company, user and session from m_controle along with the pre-sale. A library or entry that
// cannot be found gives false; otherwise the result is the entry's own.
bool CVendaroPagamento::LePreVendaECF(int32_t chave, tagREG_JQ_APLPS* registro) {
    CBibliotecaRostal biblioteca(m_bibliotecaRostal);
    const auto entrada = biblioteca.Entrada<RostalLePreVendaFn>("LePreVendaECF");
    if (entrada == nullptr || registro == nullptr) return false;
    MA ma = 0;
    uint32_t posicao = 0;
    // The key packs month and position into 32 bits; the entry takes them as two arguments,
    // position first.
    DesmontaChaveMA(static_cast<ChaveMA>(chave), ma, posicao);
    return entrada(Empresa(m_controle), m_controle.iUsuario, m_controle.lSessao, posicao, ma, registro);
}

bool CVendaroPagamento::GravaPreVendaECF(tagREG_JQ_APLPS registro) {
    CBibliotecaRostal biblioteca(m_bibliotecaRostal);
    // biblioteca must outlive the call below, because the entry's code belongs to the library it
    // holds.
    const auto entrada = biblioteca.Entrada<RostalPreVendaFn>("GravaPreVendaECF");
    if (entrada == nullptr) return false;
    return entrada(Empresa(m_controle), m_controle.iUsuario, m_controle.lSessao, std::move(registro));
}

bool CVendaroPagamento::AtualizaPedidoCancelado(tagREG_JQ_APLPS registro) {
    CBibliotecaRostal biblioteca(m_bibliotecaRostal);
    const auto entrada = biblioteca.Entrada<RostalPreVendaFn>("AtualizaPedidoCancelado");
    if (entrada == nullptr) return false;
    return entrada(Empresa(m_controle), m_controle.iUsuario, m_controle.lSessao, std::move(registro));
}
