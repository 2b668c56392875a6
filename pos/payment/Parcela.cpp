/*
 * Keeps an instalment's value in whole cents, since setting, adding and copying all pass the raw
 * amount through EmCentavos. Copy construction and assignment share Copia, and a refused due day
 * leaves its code in the error for the caller to read.
 */
#include "pos/payment/Parcela.h"

#include "pos/payment/Centavos.h"

namespace {

CURRENCY EmCentavos(int64_t bruto) {
    CURRENCY cy;
    cy.int64 = zt_centavos::Centavos(bruto);
    return cy;
}

}  // namespace

CParcela::CParcela() = default;

CParcela::CParcela(const CParcela& outra) { Copia(outra); }

CParcela& CParcela::operator=(const CParcela& outra) {
    if (this != &outra) Copia(outra);
    return *this;
}

CParcela::~CParcela() = default;

// The error is left out: an assigned instalment keeps its own.
void CParcela::Copia(const CParcela& outra) {
    m_numero = outra.m_numero;
    m_dias = outra.m_dias;
    m_valor = EmCentavos(outra.m_valor.GetValor());
    m_percentual = outra.m_percentual;
    m_vencimento = outra.m_vencimento;
    m_formaPagamento = outra.m_formaPagamento;
    m_texto = outra.m_texto;
    m_valorEncargos = outra.m_valorEncargos;
    m_flagsEncargos = outra.m_flagsEncargos;
}

void CParcela::SetValor(const CZTCurrencyEx& valor) {
    m_erro.Limpa();
    m_valor = EmCentavos(valor.GetValor());
}

// The sum is rounded, not the addend: 1.00 plus 0.004 stays 1.00.
void CParcela::SomaValor(const CZTCurrencyEx& valor) {
    m_valor = EmCentavos(m_valor.GetValor() + valor.GetValor());
}

bool CParcela::SetVencimento(DMA dia) {
    if (!DMAValido(dia)) {
        m_erro.SetCodigo(kErroCondVencimento);
        return false;
    }
    m_vencimento = dia;
    return true;
}
