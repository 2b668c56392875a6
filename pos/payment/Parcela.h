#pragma once
// One instalment of a payment condition: number (0 for the entry), term in
// days, value in cents, share of the condition's amount, due day, payment
// form and a free text. Copies carry every field but the error.
#include <cstdint>
#include <string>

#include "foundation/dates/DMA.h"
#include "foundation/money/ZTCurrencyEx.h"
#include "pos/payment/ErroCondicaoPagto.h"

class CParcela {
public:
    CParcela();
    CParcela(const CParcela& outra);
    CParcela& operator=(const CParcela& outra);
    virtual ~CParcela();

    int16_t GetNumero() const { return m_numero; }
    void SetNumero(int16_t numero) { m_numero = numero; }
    int16_t GetDias() const { return m_dias; }

    CZTCurrencyEx GetValor() const { return m_valor; }
    // Rounded to cents (half away from zero); clears the error.
    void SetValor(const CZTCurrencyEx& valor);
    // Adds and rounds to cents.
    void SomaValor(const CZTCurrencyEx& valor);

    // Percent with 8 implied decimals: 100 % is 10,000,000,000.
    int64_t GetPercentual() const { return m_percentual; }
    void SetPercentual(int64_t percentual) { m_percentual = percentual; }

    DMA GetVencimento() const { return m_vencimento; }
    // A day that is no date of the calendar (0, or past 31/12/2026, or before
    // 1927) is refused with code 10 and the date stays.
    bool SetVencimento(DMA dia);

    // Record position in the local payment-forms file; 0 = not chosen.
    uint16_t GetFormaPagamento() const { return m_formaPagamento; }
    bool SetFormaPagamento(uint16_t forma) {
        m_formaPagamento = forma;
        return true;
    }

    const std::string& GetTexto() const { return m_texto; }
    void SetTexto(const std::string& texto) { m_texto = texto; }

    CErroCondicaoPagto GetErro() const { return m_erro; }

private:
    friend class CCondicaoPagamento;   // sets terms, clears charges, empties an invalid date
    void Copia(const CParcela& outra);

    int16_t m_numero = 0;
    int16_t m_dias = 0;
    CZTCurrencyEx m_valor{true, true, CZTCurrencyEx()};   // cents, half away from zero
    int64_t m_percentual = 0;
    DMA m_vencimento = 0;
    uint16_t m_formaPagamento = 0;
    std::string m_texto;
    // Charges tied to the instalment: the till never sets them; they stay 0
    // and take part in no computation.
    CZTCurrencyEx m_valorEncargos;
    uint8_t m_flagsEncargos = 0;
    CErroCondicaoPagto m_erro;
};
