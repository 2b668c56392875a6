#pragma once
// What a supervisor's name and password are asked for: the code that asks
// names the action for as long as the scope lives, and the authorisation
// window shows it in its frame. Scopes nest; the innermost one is shown.
#include <cstdint>
#include <string>

class CPedidoAutorizacao {
public:
    // `acao` in Windows-1252 ("Cancelamento").
    explicit CPedidoAutorizacao(std::string acao);
    ~CPedidoAutorizacao();
    CPedidoAutorizacao(const CPedidoAutorizacao&) = delete;
    CPedidoAutorizacao& operator=(const CPedidoAutorizacao&) = delete;

    // The action of the innermost live scope; empty outside every scope.
    static const std::string& Atual();

private:
    std::string m_anterior;
};

// A user right's name as the authorisation window shows it ("Desconto
// unitário" for 16); "Direito N" for a right without one.
std::string NomeDireito(uint16_t direito);
