#pragma once
// The COM object of the cash server: checks the client's build number,
// serves one call at a time, forwards every method to its own store object
// and closes every day file after each call.
#include <functional>
#include <mutex>

#include "contracts/servers/IZTJQ_Caixa.h"
#include "servers/movement/cash/CaixaBase.h"
#include "servers/shell/ServidorLocal.h"

class CZTJQ_Caixa final : public IZTJQ_Caixa {
public:
    CZTJQ_Caixa() = default;

    HRESULT Inicializa(const std::string& bsNomeEmpresa, uint16_t iUsuario, int32_t lNumeroSessao,
                       uint16_t iCompilacao) override;
    HRESULT Finaliza() override;
    HRESULT GravaCX(int32_t lPosicaoIn, const tagREG_JQ_CX_CCPS& RegCCps, int32_t lNumeroSessao,
                    int32_t* lPosicaoOut) override;
    HRESULT LeCXNrCupom(int32_t, uint16_t, uint16_t, tagREG_JQ_CX_CCPS*) override;
    HRESULT LeCXCHVQuemGerou(int32_t, tagREG_JQ_CX_CCPS*) override;
    HRESULT LeCX(int32_t, uint16_t, tagREG_JQ_CX_CCPS*) override;
    HRESULT LeCXFisco(int32_t, uint16_t, tagREG_JQ_CX_CCPS*) override;
    HRESULT BuscaCuponsPeriodo(const tagREG_FITLRO_JQ_CX_CCPS&, tagREG_TAB_JQ_CX_CCPS*) override;
    HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_CX_CCPS&, tagREG_PTRS_JQ_CXCCPS*) override;
    HRESULT BuscaPonteirosFisco(const tagREG_FITLRO_JQ_CX_CCPS&, tagREG_PTRS_JQ_CXCCPS*) override;
    HRESULT BuscaRegistros(uint16_t, const tagREG_PTRS_JQ_CXCCPS&, tagREG_TAB_JQ_CX_CCPS*) override;
    HRESULT BuscaRegistrosFisco(uint16_t, const tagREG_PTRS_JQ_CXCCPS&, tagREG_TAB_JQ_CX_CCPS*) override;
    HRESULT GeraRelatorioCaixa(const std::string&, const std::string&, const std::string&,
                               const tagREG_FITLRO_JQ_CX_CCPS&) override;
    HRESULT GeraRelatorioVendas(const std::string&, const std::string&, const std::string&,
                                const tagREG_FITLRO_JQ_CX_CCPS&) override;
    HRESULT GeraRelatorioVendasQuantidade(const std::string&, const std::string&, const std::string&,
                                          const tagREG_FITLRO_JQ_CX_CCPS&) override;
    HRESULT MarcarCupomIntegradoFN(uint16_t, int32_t, int32_t, int32_t) override;
    HRESULT CancelarCX(uint16_t, int32_t, int32_t, int32_t, int32_t*) override;
    HRESULT RetirarChequeCX(uint16_t, const tagREG_JQ_CX_CP_CHQPS&) override;
    HRESULT VerificaIntegracoesES(const tagREG_FITLRO_JQ_CX_CCPS&, tagREG_FITLRO_JQ_CX_CCPS*) override;
    HRESULT LeHistoricoVendas(const tagREG_HV_HISTORICO_VENDAS_FILTRO_ECFPS&,
                              tagREG_HV_HISTORICO_VENDAS_ECFPS*) override;
    HRESULT BuscaPonteirosRelatorioNF(const tagREG_REL_NOTA_FISCALPS&,
                                      tagREG_HV_REL_NOTA_FISCAL_TAB_CHAVES_PS*) override;
    HRESULT SetLerFilial(int32_t bLerFilial) override;
    HRESULT LeInfoRVM(uint32_t lPos, REG_JQ_CX_INFO_RVM_PS* regInfoRVMps) override;
    HRESULT GravaInfoRVM(uint32_t lPosIn, const REG_JQ_CX_INFO_RVM_PS& regInfoRVMps, uint32_t* lPosOut) override;
    HRESULT LePisCofins(const KEY_PIS_COFINS& key, REG_JQ_PIS_COFINS_ITEM_PS* regPisCofins) override;
    HRESULT GravaPisCofins(const KEY_PIS_COFINS& key, const REG_JQ_PIS_COFINS_ITEM_PS& regPisCofins,
                           KEY_PIS_COFINS* keyOut) override;

    CCaixaBase& Base() { return m_base; }

private:
    // One call at a time; a failure before Inicializa; the day files closed after.
    // `arquivos`: the call touches the folder's files (not a flag alone).
    HRESULT Chama(const std::function<HRESULT()>& metodo, bool arquivos = true);

    std::recursive_mutex m_mutex;
    CCaixaBase m_base;
};

// The literals of the program Bolvar.
ZtServidorInfo InfoBolvar();
