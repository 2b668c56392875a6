/*
 * Keeps, per thread, the text of the action an authorisation is asked for, and names user rights.
 * Each scope object saves the previous text and puts it back when destroyed, so scopes must end in
 * reverse order on the thread that opened them.
 */
#include "foundation/ui/PedidoAutorizacao.h"

#include <utility>

namespace {

std::string& Pedido() {
    static thread_local std::string pedido;
    return pedido;
}

}  // namespace

CPedidoAutorizacao::CPedidoAutorizacao(std::string acao) : m_anterior(std::exchange(Pedido(), std::move(acao))) {}

CPedidoAutorizacao::~CPedidoAutorizacao() { Pedido() = std::move(m_anterior); }

// The reference follows the thread's current text; copy it to keep the value beyond the next scope
// change.
const std::string& CPedidoAutorizacao::Atual() { return Pedido(); }

std::string NomeDireito(uint16_t direito) {
    switch (direito) {
        case 4: return "Abertura e fechamento do dia";
        case 5: return "Configuração da impressora fiscal";
        case 6: return "Suprimento e sangria";
        case 8: return "Desconto especial";
        case 9: return "Cancelamento";
        case 12: return "Venda a cliente bloqueado";
        case 16: return "Desconto unitário";
        default: return "Direito " + std::to_string(direito);
    }
}
