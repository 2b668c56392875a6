#pragma once
// The arithmetic of a payment condition: the sale value split into an
// optional entry and instalments by their shares, the condition's interest or
// discount, every instalment in whole cents with the residue on the last one,
// the due dates, and the rebalance after an instalment is changed by hand.
// Every amount is integer money; the only step in floating point is the
// foundation's interest formula (CalculaJuros).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/money/ZTCurrencyEx.h"
#include "pos/payment/ErroCondicaoPagto.h"
#include "pos/payment/Parcela.h"
#include "pos/payment/ZTCalculaVencimento.h"
#include "suite/sintel/ZTHV_Profiler.h"
#include "suite/sintel/ZTInicializador.h"

// One item of a condition: share in hundredths of a percent (3333 is
// 33.33 %), term in days, and a flag byte the till passes as 0.
struct _REG_ITENS_COND_PAGTOPS {
    uint16_t iPercentual;
    uint16_t iDias;
    uint8_t cFlag;
};

// What a condition gives DefineCondicao (the instalments page fills it from
// the local payment-condition record).
struct REG_COND_PAGTOPS {
    uint16_t iTaxa = 0;                 // hundredths of a percent (250 is 2.50 %)
    int32_t lModo = 0;                  // 0 none, 1 interest, 2 discount
    uint8_t cTipoJuros = 0;             // 0 price table, 2 monthly, else simple over the average term
    bool bTemEntrada = false;           // the first item is an entry (number 0)
    bool bEntradaForaJuros = false;     // interest computed and spread without the entry
    uint8_t cQtdParcelas = 0;           // number of items
};

class CCondicaoPagamento : public CZTInicializador, public IZTHV_Profiler {
public:
    CCondicaoPagamento();
    ~CCondicaoPagamento() override;

    std::string GetEmpresa() const override { return CZTInicializador::GetEmpresa(); }
    int16_t GetUsuario() const override { return CZTInicializador::GetUsuario(); }
    int32_t GetNumeroSessao() const override { return CZTInicializador::GetNumeroSessao(); }

    // Loads a condition with `condicao.cQtdParcelas` items and computes the
    // instalments; base day 0 means today. Instalments that already existed
    // keep their payment form and text.
    void DefineCondicao(const REG_COND_PAGTOPS& condicao, const _REG_ITENS_COND_PAGTOPS* itens, DMA dataBase);
    // False (code 1) for a negative value; a new value recomputes the instalments.
    bool SetValorVenda(const CZTCurrencyEx& valor);
    // Interest or discount by the mode, then the values from the shares.
    void CalculaParcelas();
    // Replaces one instalment and rebalances the others; false with codes 6,
    // 7 or 9 and nothing changed. An index outside the array throws
    // std::invalid_argument.
    bool AlteraParcela(int16_t indice, const CParcela& parcela);
    // Each instalment with a term above 0 goes through the due-date rule; an
    // answer that is no date of the calendar leaves the instalment without one (0).
    void CalculaVencimentos();

    int16_t GetQuantidadeParcelas() const { return static_cast<int16_t>(m_parcelas.size()); }
    // Throws std::invalid_argument for an index outside the array.
    CParcela GetParcela(int16_t indice) const;
    CZTCurrencyEx GetTotalParcelas() const;
    CZTCurrencyEx GetAcrescimo() const { return m_acrescimo; }
    CZTCurrencyEx GetDesconto() const { return m_desconto; }
    // The discount the condition itself gives a sale value (its rate in the
    // discount mode; none in the others), whatever was changed by hand.
    CZTCurrencyEx GetDescontoProprio(const CZTCurrencyEx& valorVenda) const;
    CZTCurrencyEx GetValorVenda() const { return m_valorVenda; }
    CErroCondicaoPagto GetErro() const { return m_erro; }

protected:
    int32_t OnInicializa() override;
    int32_t OnFinaliza() override;

    // The sale value minus discount plus interest, in ten-thousandths.
    int64_t ValorAPagar() const;
    // After a manual change: interest or discount from what the instalments add up to.
    void AtualizaAcrescimoDesconto();
    void RecalculaPercentuais();

    // The due-date rule; the till never fills it, so it stays empty.
    CZTCalculaVencimentoDados m_regraVencimento;

private:
    void VerificaIndice(int16_t indice) const;
    void GuardaValor(CZTCurrencyEx& destino, int64_t bruto);

    CErroCondicaoPagto m_erro;
    std::vector<CParcela> m_parcelas;
    CZTCurrencyEx m_valorVenda;   // 4 decimals, cut
    CZTCurrencyEx m_desconto;
    CZTCurrencyEx m_acrescimo;
    bool m_redistribui = true;    // a manual change spreads the rest over the others
    uint16_t m_taxa = 0;
    DMA m_dataBase = 0;
    int32_t m_modo = 0;
    uint8_t m_qtdParcelas = 0;
    bool m_tabelaPrice = false;
    bool m_mensal = false;
    bool m_temEntrada = false;
    bool m_entradaForaJuros = false;
};
