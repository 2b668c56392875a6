/*
 * Declares the object that clients reach through IZTJQ_Mestre, with the store object it owns and
 * the two guards its methods pass through. Inicializa is the one method that takes the company's
 * name, so a client calls it first and the later calls rely on what m_base holds. Records come in
 * by reference and results go out through pointers, while the HRESULT says whether those results
 * can be used. InfoTabrin describes the class to the program that serves it.
 */
#pragma once
// The COM object of the master-data server: checks the client's build number
// and forwards every method to its own store object. No exception leaves a
// method: each is logged and answered with its failure code.
#include <functional>

#include "contracts/servers/IZTJQ_Mestre.h"
#include "servers/master/MestreBase.h"
#include "servers/shell/ServidorLocal.h"

// Has no state besides m_base, so what one call leaves for the next is kept there. The class does
// no locking of its own.
class CZTJQ_Mestre final : public IZTJQ_Mestre {
public:
    CZTJQ_Mestre() = default;

    // iCompilacao is the client's build number and must equal kCompilacaoMestre.
    HRESULT Inicializa(const std::string& bsNomeEmpresa, uint16_t iUsuario, int32_t lNumeroSessao, uint16_t iCompilacao) override;
    HRESULT Finaliza() override;
    HRESULT GetVersoes(uint16_t* pusVSistema, uint16_t* pusVDados, uint16_t* pusDataInicialSistema) override;
    // Stays callable on a folder of an older version, as GetVersoes does; an upgrade depends on
    // both.
    HRESULT AtualizaVersoes(uint16_t usVSistema, uint16_t usVDados, uint16_t usDataInicialsistema) override;
    HRESULT Grava(const _REG_JQ_MESTREPS& pregMestrePS) override;
    HRESULT Le(_REG_JQ_MESTREPS* pregMestrePS) override;
    // Positions go in by value and come back through lPosicaoOut, both as signed 32-bit numbers.
    // The returned one can be used only after a successful HRESULT.
    HRESULT GravaMapaResumo(int32_t lPosicaoIn, const _REG_JQ_MAPA_RESUMOPS& pregMapaResumoPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) override;
    HRESULT LeMapaResumo(int32_t lPonteiroECF, uint16_t iDMA, _REG_JQ_MAPA_RESUMOPS* pregMapaResumoPS, int32_t* lPosicaoOut) override;
    HRESULT LeUltimoMapaResumo(int32_t lPonteiroECF, _REG_JQ_MAPA_RESUMOPS* pregMapaResumoPS, int32_t* lPosicaoOut) override;
    HRESULT LeMapaResumoCtrl(uint16_t iFilial, uint16_t iDMA, _REG_JQ_MAPA_RESUMO_CTRL* pregMapaResumoCtrlPS, int32_t* lPosicaoOut) override;
    HRESULT GravaMapaResumoCtrl(int32_t lPosicaoIn, const _REG_JQ_MAPA_RESUMO_CTRL& pregMapaResumoCtrlPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) override;
    // Mind the order of the three strings: title, temporary file, report. The other two report
    // methods put the title last.
    HRESULT GeraRelMapaResumo(int32_t lFilial, uint16_t iPonteiroECF, uint16_t iDataInicial, uint16_t iDataFinal, const std::string& bsRazaoSocial, const std::string& bsArquivoTmp, const std::string& bsRelatorio) override;
    HRESULT LeDataProxMapaResumo(uint16_t iDMAUltimoMapaResumo, uint16_t* iDMAProxMapaResumo) override;
    HRESULT GravaVlrsFPagto(uint16_t iDMA, const _REG_JQ_VLRS_FPGTO& pregVlrsFPagtoPS, int32_t lPosicaoIn) override;
    HRESULT LeVlrsFPagto(uint16_t iDMA, uint16_t iPonteiroECF, uint16_t iPonteiroFormaPgto, _REG_JQ_VLRS_FPGTO* pregVlrsFPagtoPS, int32_t* lPosicaoOut) override;
    // Returns a list for a day and an ECF, where LeVlrsFPagto also needs the payment form and
    // returns one record.
    HRESULT BuscaListaVlrsFPagto(uint16_t iDMA, int32_t lPonteiroECF, _REG_JQ_LISTA_VLRS_FPGTOPS* pregListaps) override;
    HRESULT GravaLogCOO(int32_t lPosicao, const _REG_JQ_LOGCOO& regLogCOOPS, int32_t* lPosicaoOut) override;
    HRESULT LeListaLogCOO(uint16_t iDMAInicial, uint16_t iDMAFinal, tagREG_TAB_JQ_LOGCOOPS* pListaRegLogCOO) override;
    // Call this before BuscaRegistrosLogCOO, which takes the filled structure as its input.
    HRESULT BuscaPonteirosLogCOO(uint16_t iDataIni, uint16_t iDataFin, tagREG_PTRS_JQ_LOGCOOPS* regPonteirosLogCOOPS) override;
    HRESULT BuscaRegistrosLogCOO(const tagREG_PTRS_JQ_LOGCOOPS& RegPtrsPs, tagREG_TAB_JQ_LOGCOOPS* RegTabLogCOOps) override;
    HRESULT GeraRelatorioLogCOO(uint16_t iDataIni, uint16_t iDataFin, uint16_t iPonteiroECF, uint8_t cCriptografado, const std::string& bArquivoTmp, const std::string& bRelatorio, const std::string& bRazaoSocial) override;
    HRESULT LeUltimoLogCOO(int32_t iPonteiroECF, _REG_JQ_LOGCOO* RegJQ_LOGCOOPs) override;
    HRESULT RepeteUltimoLogCOO(int32_t iPonteiroECF, uint8_t cTipoOperacao) override;
    HRESULT LimparFiltroLogCOO() override;
    // The filter goes to this object's own m_base, so it has to be set on the same object that
    // will use it.
    HRESULT SetFiltroLogCOO(const _REG_JQ_FILTRO_LOG_COOPS& regFiltroLogCOOPS) override;
    HRESULT GetModoOperacao(uint16_t usPonteiroECF, uint8_t* pucModoOperacao) override;
    HRESULT LeCHVIntegracaoQuemGerou(uint16_t iData, int32_t lCHQuemGerou, _REG_JQ_CHAVES_INTEGRACAOPS* RegChvIntegracaoPS) override;
    HRESULT LeCHVIntegracao(uint16_t iDataEmissao, uint16_t iPonteiroECF, tagREG_TAB_JQ_CHAVES_INTEGRACAOPS* RegTabChvIntegracaoPS) override;
    HRESULT GravaCHVIntegracao(int32_t lPosicaoIn, const _REG_JQ_CHAVES_INTEGRACAOPS& pregChvIntegracaoPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) override;
    HRESULT DataHoraServidor(uint16_t* iDMA, int32_t* lHora) override;
    // Takes no arguments: the folder to convert is the one m_base already knows, so Inicializa has
    // to come first.
    HRESULT ConverterCOO() override;
    HRESULT ConverteLogCOO() override;
    HRESULT LeTodosClientesECFDuplano(tagREG_LISTA_ECF_CLIENTES* pRegListaClientes) override;
    // Has two outputs, the client's record and the list of entries; neither is written when the
    // folder's version is refused.
    HRESULT BuscaPosFinCliente(int32_t lPtrCFRT, tagREG_POS_FIN_DPL_CLI* RegPosFinDplCliPS, tagREG_LISTA_POS_FIN_DPL_CX* ListaRegPosFinDplCXPS) override;
    HRESULT IncluiCXPosFinCliente(int32_t lPtrCFRT, const tagREG_POS_FIN_DPL_CX& RegPosFinDPLCXps) override;
    HRESULT ExcluiCXPosFinCliente(int32_t lPtrCFRT, const tagREG_POS_FIN_DPL_CX& RegPosFinDPLCXps) override;
    HRESULT GetPeriodoIntegracao(uint16_t* pusDataInicial, uint16_t* pusDataFinal) override;
    HRESULT LeLayoutExportacao(uint16_t iNumeroModelo, tagREG_LISTA_LAYOUT_EXPORTACAO* pListaLayoutExportacao) override;
    // The list is const and stays the caller's; this class neither keeps nor frees the pointer.
    HRESULT GravaLayoutExportacao(const tagREG_LISTA_LAYOUT_EXPORTACAO* pListaLayoutExportacao) override;
    HRESULT GravaLayoutExportacaoCabecalho(int32_t lPosicaoIn, const tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS& pregLayoutExportacaoPs, int32_t* lPosicaoOut) override;
    HRESULT LeLayoutExportacaoCabecalhoECF(uint16_t iPtrFilial, uint16_t iPtrECF, uint16_t iNrModelo, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* pregLayoutExportacaoPs, int32_t* lPosicaoOut) override;
    // Looks a header up by its position, where LeLayoutExportacaoCabecalhoECF looks it up by
    // branch, ECF and model.
    HRESULT LeLayoutExportacaoCabecalho(uint16_t iPosicao, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* pregLayoutExportacaoPs, int32_t* lPosicaoOut) override;
    HRESULT ExisteLayout(const std::string& bsNomeLayout, int32_t* lPosicaoOut) override;
    HRESULT PegaQtdRegCabecalho(int32_t* lQtdLayouts) override;
    HRESULT LeFormaPagtoFechaResumido(tagREG_JQ_FECHA_RESUMIDO_FPGTOPS* RegJQFechaResumido) override;
    HRESULT GravaFormaPagtoFechaResumido(const tagREG_JQ_FECHA_RESUMIDO_FPGTOPS& RegJQFechaResumido) override;
    HRESULT LeFormaPagtoFechaResumidoItensCartao(tagREG_TAB_JQ_ITENS_CARTAOPS* pRegTabFPgtoCartao) override;
    HRESULT GravaFormaPagtoFechaResumidoItensCartao(const tagREG_TAB_JQ_ITENS_CARTAOPS& RegTabFPgtoCartao) override;
    HRESULT LeFormaPagtoFechaResumidoCondPagto(tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS* RegJQFechaResumidoCondPagto) override;
    HRESULT GravaFormaPagtoFechaResumidoCondPagto(const tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS& RegJQFechaResumidoCondPagto) override;
    HRESULT GravaTrocaOperador(const tagREG_JQ_TROCA_OPERADORPS& RegTrocaOperadorPs) override;
    HRESULT LeTrocaOperador(uint16_t iPtrECF, uint16_t iPtrOperador, uint16_t iDataIni, uint16_t iDataFin, tagREG_TAB_JQ_TROCA_OPERADORPS* RegTabTrocaOperadorPs) override;
    HRESULT GravaMDV(const tagREG_JQ_TROCA_OPERADORPS& RegTrocaOperadorPs) override;
    HRESULT GeraRelatorioTrocaOperador(const tagREG_JQ_FILTRO_TROCA_OPERADOR& RegFiltroTrocaOperador, const std::string& bArquivoTmp, const std::string& bRelatorio, const std::string& bRazaoSocial) override;
    // The position is unsigned here, but signed in the layout, summary and log calls.
    HRESULT LeTrocaOperadorPosicao(uint32_t lPosicao, tagREG_JQ_TROCA_OPERADORPS* RegTrocaOperadorPs) override;
    // iCodRetorno is a second result beside the HRESULT, as in all the Sintegra methods, and is
    // passed straight to m_base.
    HRESULT SintegraLeTodos(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override;
    HRESULT SintegraLeDatas(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_DIAS_SINTEGRAPS* ppRegTABDiasSintegraPs, int16_t* iCodRetorno) override;
    HRESULT SintegraLeReg60M(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override;
    // iMesAnoRef and iDMA are both 16-bit numbers but different codes, a month and a day, so they
    // cannot stand in for each other.
    HRESULT SintegraLeReg60A(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override;
    HRESULT SintegraLeReg60D(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override;
    HRESULT SintegraLeReg60I(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override;
    HRESULT SintegraLeReg60R(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override;
    HRESULT SintegraLeReg75(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override;
    HRESULT LeRelacaoFilialEstado(uint16_t iFilial, REG_JQ_FILIAL_ESTADO_PS* regFilialEstado) override;

    // Gives direct access to the store object. Calls made through it pass neither guard:
    // exceptions reach the caller and the folder's version is not tested. The reference is good
    // for as long as this object lives.
    CMestreBase& Base() { return m_base; }

private:
    // Every interface call ends up here unless a build or version check has refused it first. A
    // new method must go through this guard or the next one, or its exceptions would reach the
    // client.
    HRESULT Protege(const std::function<HRESULT()>& metodo);
    // For methods that touch a file whose layout depends on the data version. Choose it for a new
    // method of that kind, but not for one that an upgrade has to call.
    HRESULT ProtegeNaVersao(const std::function<HRESULT()>& metodo);

    // Held by value, so each server object has its own store, created and destroyed with it; two
    // clients with separate objects do not share what Inicializa set.
    CMestreBase m_base;
};

// The literals of the program Tabrin.
ZtServidorInfo InfoTabrin();
