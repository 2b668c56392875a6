#pragma once
// The company's financial holiday calendar: which days are business days and
// the nearest business day before or after a day. Non-business days are
// Saturdays, Sundays, the national bank holidays of each year and the
// company's own holidays, read from the text file "<company>.txt" in the
// folder named by HKLM "SOFTWARE\ZT Rezoruvi" value "Feriados" (see
// data/Feriados/README.md for its lines).
#include <cstdint>
#include <set>
#include <string>

class CFeriado {
public:
    // InicializaFinanc's failures (all negative).
    static constexpr int32_t kErroCodigoEmpresa = -1;   // empty, or names a path
    static constexpr int32_t kErroLeitura = -2;         // the file exists but cannot be read
    static constexpr int32_t kErroLinha = -3;           // a malformed line

    CFeriado();
    virtual ~CFeriado();

    // Loads the company's own holidays and answers 0, or a negative code; a
    // failed load leaves no company holidays. A missing file (or no folder
    // setting) means the company has none: 0. `quantidade`, when given,
    // receives the number of holidays read (0 on failure).
    int32_t InicializaFinanc(const std::string& empresa, int32_t* quantidade);

    // The day itself when it is a business day; else the nearest business day
    // before it (antecipa) or after it. A day that is no valid date comes back
    // as it is; 0 when the search would leave the calendar (1927-2026).
    // `codigo`, `flag` and `valor` select nothing in this calendar.
    uint16_t GetDiaUtilFinanc(int32_t codigo, uint16_t dia, bool flag, bool antecipa, int32_t valor) const;

    bool Carregado() const { return m_carregado; }
    // Whether a valid day is a business day; false for a day that is no date.
    bool EhDiaUtil(uint16_t dia) const;
    // National bank holidays only (no weekends, no company holidays).
    static bool EhFeriadoNacional(uint16_t dia, uint16_t mes, uint16_t ano);
    // Easter Sunday of a Gregorian year (anonymous Gregorian computus).
    static void Pascoa(uint16_t ano, uint16_t& dia, uint16_t& mes);

private:
    std::set<uint16_t> m_anuais;   // month * 100 + day, every year
    std::set<uint16_t> m_unicos;   // day numbers, once
    bool m_carregado = false;
};
