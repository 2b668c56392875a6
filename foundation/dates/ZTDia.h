#pragma once
// Date values wider than the packed DMA: CZTDia is a Gregorian day count
// (2 = 01/01/1848 .. 1048247 = 31/12/4717; 0 or 1 = no date) that agrees with
// the DMA from 01/03/1900 on; CZTMes a month count (1 = 01/1848 .. 34440 =
// 12/4717). CZTDMA and CZTMA hold a DMA or an MA only when it is valid.
// Years below 100 go through the window of the DMA (below 27: 20yy, else 19yy).
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/dates/DMA.h"

class CZTDia {
public:
    // The order of day, month and year in texts.
    enum Ordem { DiaMesAno = 0, MesDiaAno = 1, AnoMesDia = 2 };

    CZTDia() = default;
    explicit CZTDia(uint32_t valor) : m_valor(valor) {}
    // Month 1-12, day >= 1 and year 1848..4717 or the result is no date; a day
    // past the month's end becomes its last day.
    CZTDia(uint16_t dia, uint16_t mes, uint16_t ano) : m_valor(Monta(dia, mes, ano)) {}

    static uint32_t Monta(uint16_t dia, uint16_t mes, uint16_t ano);
    static CZTDia DeDMA(DMA dma);
    static CZTDia DeTime32(int32_t tempo);              // local calendar
    static CZTDia Hoje();                               // from the foundation clock
    static CZTDia DeDiaAlternativo(uint32_t contagem);

    uint32_t GetValor() const { return m_valor; }
    bool Valido() const { return m_valor >= kMinimo && m_valor <= kMaximo; }
    // 0/0/0 for no date.
    void Desmonta(uint16_t* dia, uint16_t* mes, uint16_t* ano) const;
    // 0 outside the DMA's window.
    DMA ParaDMA() const;
    uint32_t ParaDiaAlternativo() const;
    CZTDia PrimeiroDiaDoMes() const;
    CZTDia UltimoDiaDoMes() const;
    // 1 Sunday .. 7 Saturday; 0 for no date.
    uint16_t DiaSemana() const;
    // "Domingo" .. "Sábado" (3 characters abbreviated), cut to tamanho - 1.
    void NomeDiaSemana(char* buffer, size_t tamanho, bool abrevia) const;

    // Day, month and year in the given order with a one-character separator;
    // a two-digit year only inside 1927-2026 and only when asked (never for
    // AnoMesDia). A buffer too small for the text gets an empty text.
    void Formata(char* buffer, size_t tamanho, Ordem ordem, char separador, bool anoDoisDigitos) const;
    std::string Formata(Ordem ordem, char separador, bool anoDoisDigitos) const;

    // Up to three groups of digits separated by '/', blanks or tabs.
    bool LeTexto(const char* texto, Ordem ordem, bool aceitaMes13 = false);
    // The text split at `separador`, each part trimmed of blanks.
    bool LeTexto(const char* texto, char separador, Ordem ordem, bool aceitaMes13 = false);

    friend bool operator==(const CZTDia& a, const CZTDia& b) = default;
    friend auto operator<=>(const CZTDia& a, const CZTDia& b) = default;

    static constexpr uint32_t kMinimo = 2;
    static constexpr uint32_t kMaximo = 1048247;

private:
    bool Aplica(const uint32_t (&partes)[3], Ordem ordem, bool aceitaMes13);

    uint32_t m_valor = 0;
};

class CZTMes {
public:
    enum Ordem { MesAno = 0, AnoMes = 1 };

    CZTMes() = default;
    explicit CZTMes(uint16_t valor) : m_valor(valor) {}
    CZTMes(uint16_t mes, uint16_t ano) : m_valor(Monta(mes, ano)) {}
    explicit CZTMes(const CZTDia& dia);

    static uint16_t Monta(uint16_t mes, uint16_t ano);
    static CZTMes Atual();                              // from the foundation clock
    static CZTMes DeMesAlternativo(uint32_t contagem);  // + 24
    static CZTMes DeMA(MA ma);

    uint16_t GetValor() const { return m_valor; }
    bool Valido() const { return m_valor >= 1 && m_valor <= kMaximo; }
    void Desmonta(uint16_t* mes, uint16_t* ano) const;
    MA ParaMA() const;
    CZTDia PrimeiroDia() const;
    CZTDia UltimoDia() const;

    void Formata(char* buffer, size_t tamanho, Ordem ordem, char separador, bool anoDoisDigitos) const;
    std::string Formata(Ordem ordem, char separador, bool anoDoisDigitos) const;

    friend bool operator==(const CZTMes& a, const CZTMes& b) = default;
    friend auto operator<=>(const CZTMes& a, const CZTMes& b) = default;

    static constexpr uint16_t kMaximo = 34440;

private:
    uint16_t m_valor = 0;
};

// A DMA that is either valid or 0.
class CZTDMA {
public:
    CZTDMA() = default;
    explicit CZTDMA(DMA valor) { Set(valor); }
    // A two-digit year is read through the window; a four-digit one outside
    // 1927-2026 gives no date.
    CZTDMA(uint16_t dia, uint16_t mes, uint16_t ano) {
        Set(ano < 100 ? MontaDMA(dia, mes, ano) : MontaDMAAnoCompleto(dia, mes, ano));
    }
    void Set(DMA valor) { m_valor = DMAValido(valor) ? valor : 0; }
    DMA GetValor() const { return m_valor; }
    bool Valido() const { return m_valor != 0; }
    CZTDia ParaDia() const { return CZTDia::DeDMA(m_valor); }
    friend bool operator==(const CZTDMA& a, const CZTDMA& b) = default;
    friend auto operator<=>(const CZTDMA& a, const CZTDMA& b) = default;

private:
    DMA m_valor = 0;
};

// An MA that is either valid or 0.
class CZTMA {
public:
    CZTMA() = default;
    explicit CZTMA(MA valor) { Set(valor); }
    CZTMA(uint16_t mes, uint16_t ano) { Set(mes >= 1 && mes <= 12 ? MontaMA(mes, ano) : 0); }
    void Set(MA valor) { m_valor = MAValido(valor) ? valor : 0; }
    MA GetValor() const { return m_valor; }
    bool Valido() const { return m_valor != 0; }
    friend bool operator==(const CZTMA& a, const CZTMA& b) = default;
    friend auto operator<=>(const CZTMA& a, const CZTMA& b) = default;

private:
    MA m_valor = 0;
};
