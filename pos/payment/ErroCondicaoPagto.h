#pragma once
// The error of the last operation on a payment condition or an instalment:
// a code (0 when none) and the index of the instalment it concerns.
#include <cstdint>

// Codes the till produces; the instalments page turns them into messages.
enum : int16_t {
    kErroCondValorVendaNegativo = 1,   // SetValorVenda with a negative value
    kErroCondParcelaMaiorTotal = 6,    // AlteraParcela: above the amount to pay
    kErroCondRateio = 7,               // AlteraParcela: the rest cannot be spread
    kErroCondParcelaNaoPositiva = 9,   // AlteraParcela: 0 or negative
    kErroCondVencimento = 10,          // SetVencimento: no valid date
};

class CErroCondicaoPagto {
public:
    CErroCondicaoPagto() = default;
    CErroCondicaoPagto(const CErroCondicaoPagto&) = default;
    CErroCondicaoPagto& operator=(const CErroCondicaoPagto&) = default;
    virtual ~CErroCondicaoPagto() = default;

    void Limpa() {
        m_parcela = 0;
        m_codigo = 0;
    }
    void SetParcela(int16_t parcela) { m_parcela = parcela; }
    int16_t GetParcela() const { return m_parcela; }
    void SetCodigo(int16_t codigo) { m_codigo = codigo; }
    int16_t GetCodigo() const { return m_codigo; }

private:
    int16_t m_parcela = 0;
    int16_t m_codigo = 0;
};
