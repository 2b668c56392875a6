#pragma once
// The day closing: the Z reduction under the clock rule, its data read back
// into the day's Mapa Resumo, stored locally, and the recovery of a Mapa
// Resumo that a closing cut short left unstored. It reaches the sales screen
// only through ITelaFechamentoDia: the till's settings and printer, the COO
// log, the operator-change figures, the progress window and the Mapa Resumo
// dialog.
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "platform/win/WinTypes.h"
#include "printer/core/Registros.h"

class CImpressoraTela;
class CZTAppInfo;

// What the day closing needs of the sales screen.
class ITelaFechamentoDia {
public:
    virtual ~ITelaFechamentoDia() = default;
    virtual CZTAppInfo& AppInfo() = 0;
    virtual CImpressoraTela& Impressora() = 0;
    // The printer truncates (true) or rounds item totals.
    virtual bool ImpressoraTrunca() = 0;
    // One COO log record of kind `tipo` (file 8).
    virtual void RegistraLogCOO(BYTE tipo) = 0;
    // The X reading's totals stored as an operator change (2: exit).
    virtual void ColetaDadosImpressora(BYTE tipo) = 0;
    // The progress window: opened or its text changed; closed.
    virtual void Progresso(const std::string& passo) = 0;
    virtual void FimProgresso() = 0;
    // The Mapa Resumo dialog from day `dia` (none shown without the window's runner).
    virtual void MostraMapaResumo(WORD dia) = 0;
};

class CFechamentoDia {
public:
    explicit CFechamentoDia(ITelaFechamentoDia& tela) : m_tela(tela) {}

    // Closes the fiscal day (Z reduction, Mapa Resumo stored, dialog 123):
    // true once the Mapa Resumo is stored and its dialog was shown.
    bool EfetuaFechamentoDia();
    // A closing left a movement day in the recovery mark: read the printer's
    // last Z and store its Mapa Resumo when none is stored for that day.
    void RecuperaMapaResumo();

private:
    // Phases of the day closing (EfetuaFechamentoDia).
    struct SFechamentoDia;
    bool LeMovimentoParaFechamento(WORD& movimento);
    bool ConfirmaFechamentoDia(WORD movimento);
    bool LeEmissorDoFechamento(std::vector<REG_DPL_ECF_ALIQ>& aliquotasECF);
    bool ConfereRelogioFechamento(SFechamentoDia& dia);
    bool LeMapaResumoDoDia(SFechamentoDia& dia, REG_DPL_MAPA_RESUMO& mapa, std::vector<REG_DPL_MR_ALIQ>& aliquotas);
    bool GravaMapaResumoDoDia(SFechamentoDia& dia, const REG_DPL_MAPA_RESUMO& mapa,
                              const std::vector<REG_DPL_MR_ALIQ>& aliquotas);
    void ConcluiFechamentoDia(SFechamentoDia& dia);

    ITelaFechamentoDia& m_tela;
};

// The closing's rules and its recovery mark.

// The clock rule before the reduction: whether the operator must be asked
// (other date or more than 5 minutes apart) and whether Yes makes the till
// wait (the printer's clock ahead of the computer's).
struct SRegraRelogio {
    bool pergunta = false;
    bool aguarda = false;
};
SRegraRelogio RegraRelogio(WORD dataImpressora, uint32_t minutosImpressora, WORD dataComputador,
                           uint32_t minutosComputador);

// Steps 16 to 19 of the closing: the Mapa Resumo of the Z data for the ECF's
// rates (in their order), the day's first and last COO and the truncation flag.
void MontaMapaResumo(const _REG_JQIMP_DADOS_REDUCAO_Z& z, const std::vector<REG_DPL_ECF_ALIQ>& aliquotasECF,
                     uint32_t cooInicial, uint32_t cooFinal, bool trunca, uint16_t ponteiroECF,
                     REG_DPL_MAPA_RESUMO& mapa, std::vector<REG_DPL_MR_ALIQ>& aliquotas);

// The recovery mark of a closing in progress (profile section
// "FechamentoDia", value "DataMovimento"): the movement day, 0 for none.
WORD MarcaFechamentoDia();
void GravaMarcaFechamentoDia(WORD dia);

inline constexpr const char* kLegendaFechamento = "Tovra ECF - Fechamento do Dia (Redução Z)";
inline constexpr const char* kTextoSemMovimento =
    "Não há movimentação em aberto ou já foi efetuado o fechamento do dia.";
