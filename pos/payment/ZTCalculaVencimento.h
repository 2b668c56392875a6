#pragma once
// Due dates of instalments: a rule moves a due day to a weekday, to one of up
// to four fixed days of the month, or by a number of days, and then, when
// asked, to a business day of the company's holiday calendar. Days are
// counted on day numbers, never through a local midnight (some local
// midnights did not exist while Brazil had daylight saving).
#include <cstdint>

#include "foundation/dates/DMA.h"
#include "suite/orvesk/Feriado.h"
#include "suite/sintel/ZTHV_Profiler.h"
#include "suite/sintel/ZTInicializador.h"

// The rule. Emptying it clears mode, the first fixed day, weekday, days to
// add and skip one; an empty rule returns every valid day unchanged.
class CZTCalculaVencimentoDados {
public:
    CZTCalculaVencimentoDados() { Limpa(); }
    CZTCalculaVencimentoDados(const CZTCalculaVencimentoDados&) = default;
    CZTCalculaVencimentoDados& operator=(const CZTCalculaVencimentoDados&) = default;
    virtual ~CZTCalculaVencimentoDados() = default;

    void Limpa() {
        cModo = 0;
        cDiasFixos[0] = 0;
        cDiaSemana = 0;
        cDiasAdicionar = 0;
        bPulaUm = false;
    }

    // 'A' or 'P': move to a business day ('A' brings it forward); else no such step.
    char cModo = 0;
    // Days of the month (1 to 31); used when the first is 1 or more.
    int8_t cDiasFixos[4] = {0, 0, 0, 0};
    uint8_t cReservado[2] = {0, 0};   // copied with the rule, not used
    int8_t cDiaSemana = 0;            // 1 Sunday .. 7 Saturday; 0 = none
    int8_t cDiasAdicionar = 0;        // when neither weekday nor fixed days are set
    // With a weekday: one week more; with fixed days: the next fixed day after the first found.
    bool bPulaUm = false;
};

class CZTCalculaVencimento : public CZTInicializador, public IZTHV_Profiler {
public:
    CZTCalculaVencimento();
    ~CZTCalculaVencimento() override;

    std::string GetEmpresa() const override { return CZTInicializador::GetEmpresa(); }
    int16_t GetUsuario() const override { return CZTInicializador::GetUsuario(); }
    int32_t GetNumeroSessao() const override { return CZTInicializador::GetNumeroSessao(); }

    // Whether the business-day step may run, and the calendar's flag and
    // value arguments of that step.
    void DefineAjuste(bool ajusta, bool flagCalendario, int16_t valor);
    // Loads the company's holidays once, when adjusting; a failure is silent
    // and the next call tries again.
    void InicializaFeriados();
    // The due day of `dia` under the rule; 0 when `dia` is no date of the
    // calendar or the result would leave it (after 31/12/2026).
    DMA CalculaVencimento(const CZTCalculaVencimentoDados& regra, DMA dia);

    bool FeriadosCarregados() const { return m_feriadosCarregados; }

protected:
    int32_t OnInicializa() override;   // forgets the loaded holidays
    int32_t OnFinaliza() override;

private:
    int32_t BuscaDiaFixo(const CZTCalculaVencimentoDados& regra, DMA dia) const;

    uint16_t m_codigoCalendario = 0;
    CFeriado m_feriado;
    bool m_feriadosCarregados = false;
    bool m_ajusta = true;
    bool m_flagCalendario = false;
    int32_t m_valorCalendario = 0;
};
