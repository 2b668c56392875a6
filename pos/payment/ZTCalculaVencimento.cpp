#include "pos/payment/ZTCalculaVencimento.h"

namespace {

uint16_t DiaDoMes(int32_t dma) {
    uint16_t dia = 0, mes = 0, ano = 0;
    DesmontaDMA(static_cast<DMA>(dma), dia, mes, ano);
    return dia;
}

uint16_t Mes(int32_t dma) {
    uint16_t dia = 0, mes = 0, ano = 0;
    DesmontaDMA(static_cast<DMA>(dma), dia, mes, ano);
    return mes;
}

// The last day of the month that holds the day.
int UltimoDiaDoMes(DMA dma) {
    uint16_t dia = 0, mes = 0, ano = 0;
    DesmontaDMA(dma, dia, mes, ano);
    return DiaDoMes(MontaDMA(31, mes, ano));   // MontaDMA cuts day 31 to the month's last
}

bool DentroDoCalendario(int32_t dma) { return dma >= DMAMinimo() && dma <= DMAMaximo(); }

}  // namespace

CZTCalculaVencimento::CZTCalculaVencimento() = default;

CZTCalculaVencimento::~CZTCalculaVencimento() { Finaliza(); }

int32_t CZTCalculaVencimento::OnInicializa() {
    m_feriadosCarregados = false;
    return 0;
}

int32_t CZTCalculaVencimento::OnFinaliza() { return 0; }

void CZTCalculaVencimento::DefineAjuste(bool ajusta, bool flagCalendario, int16_t valor) {
    m_ajusta = ajusta;
    m_flagCalendario = flagCalendario;
    m_valorCalendario = valor;
}

void CZTCalculaVencimento::InicializaFeriados() {
    if (!m_ajusta || m_feriadosCarregados) return;
    int32_t naoUsado = 0;
    if (m_feriado.InicializaFinanc(CZTInicializador::GetEmpresa(), &naoUsado) >= 0) m_feriadosCarregados = true;
}

// Steps day by day to a fixed day of the month. Fixed days past the last day
// of the given day's month are lowered to it, so the search always ends; a
// fixed day of 30 from 31 January crosses February without a match and ends
// on 30 March. The step is taken before the day is compared, and a step into
// another month starts the search over, where only the first fixed day is
// compared before stepping again. 0 when the search leaves the calendar.
int32_t CZTCalculaVencimento::BuscaDiaFixo(const CZTCalculaVencimentoDados& regra, DMA dia) const {
    int fixos[4];
    const int ultimo = UltimoDiaDoMes(dia);
    for (int k = 0; k < 4; ++k) fixos[k] = regra.cDiasFixos[k] > ultimo ? ultimo : regra.cDiasFixos[k];
    const auto ehFixo = [&](int d) { return d == fixos[0] || d == fixos[1] || d == fixos[2] || d == fixos[3]; };

    int32_t atual = dia;
    for (int n = regra.bPulaUm ? 1 : 0; n >= 0; --n) {
        for (bool reinicia = true; reinicia;) {
            reinicia = false;
            const uint16_t mesAtual = Mes(atual);
            if (DiaDoMes(atual) == fixos[0]) break;
            do {
                if (++atual > DMAMaximo()) return 0;
                if (Mes(atual) != mesAtual) {
                    reinicia = true;
                    break;
                }
            } while (!ehFixo(DiaDoMes(atual)));
        }
        if (n > 0) ++atual;
    }
    return atual;
}

DMA CZTCalculaVencimento::CalculaVencimento(const CZTCalculaVencimentoDados& regra, DMA dia) {
    if (!DMAValido(dia)) return 0;
    int32_t atual = dia;
    if (regra.cDiaSemana != 0) {
        const int w = regra.cDiaSemana;
        const int d = PegaDiaSemana(dia);
        atual += d <= w ? w - d : w - d + 7;
        if (regra.bPulaUm) atual += 7;
    } else if (regra.cDiasFixos[0] >= 1) {
        // A first fixed day below 1 could never be reached: it counts as none.
        atual = BuscaDiaFixo(regra, dia);
    } else {
        atual += regra.cDiasAdicionar;
    }
    if (!DentroDoCalendario(atual)) return 0;

    if (m_ajusta && (regra.cModo == 'A' || regra.cModo == 'P')) {
        InicializaFeriados();
        atual = m_feriado.GetDiaUtilFinanc(m_codigoCalendario, static_cast<DMA>(atual), m_flagCalendario,
                                           regra.cModo == 'A', m_valorCalendario);
    }
    return static_cast<DMA>(atual);
}
