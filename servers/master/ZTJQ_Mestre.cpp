/*
 * Stands between the client's calls and the store object m_base: each interface method wraps the
 * m_base call of the same name in a lambda and hands it to Protege or ProtegeNaVersao. Protege
 * turns exceptions into an HRESULT, and ProtegeNaVersao first tests the version of the data
 * folder, then goes on through Protege. Inicializa adds a build check of its own before m_base
 * sees the call. InfoTabrin, at the end, gathers the ids and the class registration that the
 * program's main hands to ZtServidorMain.
 */
#include "servers/master/ZTJQ_Mestre.h"

#include <new>

#include "foundation/errors/ZTException.h"
#include "platform/com/ComAtivacao.h"

// Runs the call at once and returns its HRESULT unchanged, failures included; only exceptions are
// translated. The handlers go from specific to general: std::bad_alloc derives from std::exception
// and would be answered with E_UNEXPECTED if the general handler stood first. The lambda has
// finished when Protege returns, which is why the callers may capture their parameters by
// reference; keeping it for later would leave those references dangling.
HRESULT CZTJQ_Mestre::Protege(const std::function<HRESULT()>& metodo) {
    try {
        return metodo();
    } catch (const CZTException& e) {
        // The log gets the whole number, while the HRESULT below has room for its low 16 bits
        // only.
        m_base.GravaLog("Excecao %d no servidor mestre", static_cast<int>(e.GetNumero()));
        // Puts the number in the low word of a failure code of the interface facility: 2081 is
        // 0x0821 and gives 0x80040821. The mask keeps a negative number, or one above 65535, from
        // changing the facility bits; 65537 comes out as 1.
        return static_cast<HRESULT>(0x80040000u | (static_cast<uint32_t>(e.GetNumero()) & 0xFFFFu));
    } catch (const std::bad_alloc&) {
        // The one handler without a log line: writing it could itself need memory, which has just
        // run out.
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        // The text goes in as an argument and not as the format, so a percent sign in it does no
        // harm.
        m_base.GravaLog("Excecao no servidor mestre: %s", e.what());
        return E_UNEXPECTED;
    } catch (...) {
        // Catches thrown values that do not derive from std::exception. They carry no text that
        // could be read here, so the log records only that it happened.
        m_base.GravaLog("Excecao desconhecida no servidor mestre");
        return E_UNEXPECTED;
    }
}

// The calls that read or write a file whose layout the data-version upgrade
// changes (the master record, the summaries and their control, the COO log,
// the integration keys): refused with 2081 on a folder not at this build's
// data version (the reason in the log). The upgrade's own calls are not.
HRESULT CZTJQ_Mestre::ProtegeNaVersao(const std::function<HRESULT()>& metodo) {
    std::string pasta;
    // When the folder cannot be found the version test is skipped and the m_base call gives its
    // own answer, so the client does not get 2081 for a missing folder. When the folder is found
    // at another version the lambda never runs, and the output parameters stay as the caller left
    // them.
    if (SUCCEEDED(m_base.PastaDados(&pasta)) && !m_base.PastaNaVersaoAtual(pasta))
        return CMestreBase::GeraHResultErro(ERRO_ESTADO);
    return Protege(metodo);
}

// The builds must be equal: a newer client is refused just like an older one, and
// m_base.Inicializa is not called.
HRESULT CZTJQ_Mestre::Inicializa(const std::string& bsNomeEmpresa, uint16_t iUsuario, int32_t lNumeroSessao, uint16_t iCompilacao) {
    // A client of another build is refused before anything is kept.
    if (iCompilacao != kCompilacaoMestre) return CMestreBase::GeraHResultErro(ERRO_COMPILACAO_MESTRE);
    // The build number goes on to m_base too, although at this point it can only be
    // kCompilacaoMestre.
    return Protege([&] { return m_base.Inicializa(bsNomeEmpresa, iUsuario, lNumeroSessao, iCompilacao); });
}

// Uses Protege alone, so a client can end its session whatever the version of the folder.
HRESULT CZTJQ_Mestre::Finaliza() {
    return Protege([&] { return m_base.Finaliza(); });
}

// Has to answer on a folder of any version: ProtegeNaVersao would refuse the very folders whose
// version a client needs to learn.
HRESULT CZTJQ_Mestre::GetVersoes(uint16_t* pusVSistema, uint16_t* pusVDados, uint16_t* pusDataInicialSistema) {
    return Protege([&] { return m_base.GetVersoes(pusVSistema, pusVDados, pusDataInicialSistema); });
}

// Left out of the version check so that new numbers can be written while the folder is still at
// the old ones.
HRESULT CZTJQ_Mestre::AtualizaVersoes(uint16_t usVSistema, uint16_t usVDados, uint16_t usDataInicialsistema) {
    return Protege([&] { return m_base.AtualizaVersoes(usVSistema, usVDados, usDataInicialsistema); });
}

// Writing this build's record into a folder of another version would mix two layouts in one file,
// so the check comes before the write. Le has the same guard because old bytes would be read as
// the new layout.
HRESULT CZTJQ_Mestre::Grava(const _REG_JQ_MESTREPS& pregMestrePS) {
    return ProtegeNaVersao([&] { return m_base.Grava(pregMestrePS); });
}

HRESULT CZTJQ_Mestre::Le(_REG_JQ_MESTREPS* pregMestrePS) {
    return ProtegeNaVersao([&] { return m_base.Le(pregMestrePS); });
}

// The position and the session number come with each call and go on as they are; nothing here
// compares the session with the one given to Inicializa.
HRESULT CZTJQ_Mestre::GravaMapaResumo(int32_t lPosicaoIn, const _REG_JQ_MAPA_RESUMOPS& pregMapaResumoPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) {
    return ProtegeNaVersao([&] { return m_base.GravaMapaResumo(lPosicaoIn, pregMapaResumoPS, lNumeroSessao, lPosicaoOut); });
}

HRESULT CZTJQ_Mestre::LeMapaResumo(int32_t lPonteiroECF, uint16_t iDMA, _REG_JQ_MAPA_RESUMOPS* pregMapaResumoPS, int32_t* lPosicaoOut) {
    return ProtegeNaVersao([&] { return m_base.LeMapaResumo(lPonteiroECF, iDMA, pregMapaResumoPS, lPosicaoOut); });
}

// Takes no day, unlike LeMapaResumo; finding the last one for the ECF is left to m_base.
HRESULT CZTJQ_Mestre::LeUltimoMapaResumo(int32_t lPonteiroECF, _REG_JQ_MAPA_RESUMOPS* pregMapaResumoPS, int32_t* lPosicaoOut) {
    return ProtegeNaVersao([&] { return m_base.LeUltimoMapaResumo(lPonteiroECF, pregMapaResumoPS, lPosicaoOut); });
}

// The control record is asked for by branch and day, where the summary is asked for by ECF and
// day.
HRESULT CZTJQ_Mestre::LeMapaResumoCtrl(uint16_t iFilial, uint16_t iDMA, _REG_JQ_MAPA_RESUMO_CTRL* pregMapaResumoCtrlPS, int32_t* lPosicaoOut) {
    return ProtegeNaVersao([&] { return m_base.LeMapaResumoCtrl(iFilial, iDMA, pregMapaResumoCtrlPS, lPosicaoOut); });
}

HRESULT CZTJQ_Mestre::GravaMapaResumoCtrl(int32_t lPosicaoIn, const _REG_JQ_MAPA_RESUMO_CTRL& pregMapaResumoCtrlPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) {
    return ProtegeNaVersao([&] { return m_base.GravaMapaResumoCtrl(lPosicaoIn, pregMapaResumoCtrlPS, lNumeroSessao, lPosicaoOut); });
}

// The company's title comes before the two file arguments here, but after them in
// GeraRelatorioLogCOO and GeraRelatorioTrocaOperador. All three are strings, so a swapped order
// still compiles.
HRESULT CZTJQ_Mestre::GeraRelMapaResumo(int32_t lFilial, uint16_t iPonteiroECF, uint16_t iDataInicial, uint16_t iDataFinal, const std::string& bsRazaoSocial, const std::string& bsArquivoTmp, const std::string& bsRelatorio) {
    return ProtegeNaVersao([&] { return m_base.GeraRelMapaResumo(lFilial, iPonteiroECF, iDataInicial, iDataFinal, bsRazaoSocial, bsArquivoTmp, bsRelatorio); });
}

// The HRESULT must be tested before the returned day is used, as a refused call does not write it.
HRESULT CZTJQ_Mestre::LeDataProxMapaResumo(uint16_t iDMAUltimoMapaResumo, uint16_t* iDMAProxMapaResumo) {
    return ProtegeNaVersao([&] { return m_base.LeDataProxMapaResumo(iDMAUltimoMapaResumo, iDMAProxMapaResumo); });
}

// The three payment-form calls use Protege alone, as their daily file is not among those whose
// layout the upgrade changes. The position is the last argument here, while GravaMapaResumo and
// GravaLogCOO take it first.
HRESULT CZTJQ_Mestre::GravaVlrsFPagto(uint16_t iDMA, const _REG_JQ_VLRS_FPGTO& pregVlrsFPagtoPS, int32_t lPosicaoIn) {
    return Protege([&] { return m_base.GravaVlrsFPagto(iDMA, pregVlrsFPagtoPS, lPosicaoIn); });
}

HRESULT CZTJQ_Mestre::LeVlrsFPagto(uint16_t iDMA, uint16_t iPonteiroECF, uint16_t iPonteiroFormaPgto, _REG_JQ_VLRS_FPGTO* pregVlrsFPagtoPS, int32_t* lPosicaoOut) {
    return Protege([&] { return m_base.LeVlrsFPagto(iDMA, iPonteiroECF, iPonteiroFormaPgto, pregVlrsFPagtoPS, lPosicaoOut); });
}

// The ECF is 32 bits wide here and 16 in LeVlrsFPagto: a -1 arrives here unchanged, but there it
// would become 65535.
HRESULT CZTJQ_Mestre::BuscaListaVlrsFPagto(uint16_t iDMA, int32_t lPonteiroECF, _REG_JQ_LISTA_VLRS_FPGTOPS* pregListaps) {
    return Protege([&] { return m_base.BuscaListaVlrsFPagto(iDMA, lPonteiroECF, pregListaps); });
}

HRESULT CZTJQ_Mestre::GravaLogCOO(int32_t lPosicao, const _REG_JQ_LOGCOO& regLogCOOPS, int32_t* lPosicaoOut) {
    return ProtegeNaVersao([&] { return m_base.GravaLogCOO(lPosicao, regLogCOOPS, lPosicaoOut); });
}

HRESULT CZTJQ_Mestre::LeListaLogCOO(uint16_t iDMAInicial, uint16_t iDMAFinal, tagREG_TAB_JQ_LOGCOOPS* pListaRegLogCOO) {
    return ProtegeNaVersao([&] { return m_base.LeListaLogCOO(iDMAInicial, iDMAFinal, pListaRegLogCOO); });
}

// First half of a two-step read: the structure filled here is the input of BuscaRegistrosLogCOO,
// which returns the records. Each half is checked against the folder's version separately.
HRESULT CZTJQ_Mestre::BuscaPonteirosLogCOO(uint16_t iDataIni, uint16_t iDataFin, tagREG_PTRS_JQ_LOGCOOPS* regPonteirosLogCOOPS) {
    return ProtegeNaVersao([&] { return m_base.BuscaPonteirosLogCOO(iDataIni, iDataFin, regPonteirosLogCOOPS); });
}

HRESULT CZTJQ_Mestre::BuscaRegistrosLogCOO(const tagREG_PTRS_JQ_LOGCOOPS& RegPtrsPs, tagREG_TAB_JQ_LOGCOOPS* RegTabLogCOOps) {
    return ProtegeNaVersao([&] { return m_base.BuscaRegistrosLogCOO(RegPtrsPs, RegTabLogCOOps); });
}

// Two dates and the ECF are neighbouring 16-bit values, so the compiler does not notice if they
// change places.
HRESULT CZTJQ_Mestre::GeraRelatorioLogCOO(uint16_t iDataIni, uint16_t iDataFin, uint16_t iPonteiroECF, uint8_t cCriptografado, const std::string& bArquivoTmp, const std::string& bRelatorio, const std::string& bRazaoSocial) {
    return ProtegeNaVersao([&] { return m_base.GeraRelatorioLogCOO(iDataIni, iDataFin, iPonteiroECF, cCriptografado, bArquivoTmp, bRelatorio, bRazaoSocial); });
}

HRESULT CZTJQ_Mestre::LeUltimoLogCOO(int32_t iPonteiroECF, _REG_JQ_LOGCOO* RegJQ_LOGCOOPs) {
    return ProtegeNaVersao([&] { return m_base.LeUltimoLogCOO(iPonteiroECF, RegJQ_LOGCOOPs); });
}

// Hands back neither the record nor its position; the HRESULT is the whole answer.
HRESULT CZTJQ_Mestre::RepeteUltimoLogCOO(int32_t iPonteiroECF, uint8_t cTipoOperacao) {
    return ProtegeNaVersao([&] { return m_base.RepeteUltimoLogCOO(iPonteiroECF, cTipoOperacao); });
}

// Clearing and setting the filter skip the version check, so both work on an older folder even
// though the log reads there are refused.
HRESULT CZTJQ_Mestre::LimparFiltroLogCOO() {
    return Protege([&] { return m_base.LimparFiltroLogCOO(); });
}

HRESULT CZTJQ_Mestre::SetFiltroLogCOO(const _REG_JQ_FILTRO_LOG_COOPS& regFiltroLogCOOPS) {
    return Protege([&] { return m_base.SetFiltroLogCOO(regFiltroLogCOOPS); });
}

// A refused call leaves the mode byte untouched, so it means nothing until the HRESULT has been
// seen to succeed.
HRESULT CZTJQ_Mestre::GetModoOperacao(uint16_t usPonteiroECF, uint8_t* pucModoOperacao) {
    return ProtegeNaVersao([&] { return m_base.GetModoOperacao(usPonteiroECF, pucModoOperacao); });
}

// Fills a single record from a day and a 32-bit key, while LeCHVIntegracao fills a table from a
// day and an ECF.
HRESULT CZTJQ_Mestre::LeCHVIntegracaoQuemGerou(uint16_t iData, int32_t lCHQuemGerou, _REG_JQ_CHAVES_INTEGRACAOPS* RegChvIntegracaoPS) {
    return ProtegeNaVersao([&] { return m_base.LeCHVIntegracaoQuemGerou(iData, lCHQuemGerou, RegChvIntegracaoPS); });
}

HRESULT CZTJQ_Mestre::LeCHVIntegracao(uint16_t iDataEmissao, uint16_t iPonteiroECF, tagREG_TAB_JQ_CHAVES_INTEGRACAOPS* RegTabChvIntegracaoPS) {
    return ProtegeNaVersao([&] { return m_base.LeCHVIntegracao(iDataEmissao, iPonteiroECF, RegTabChvIntegracaoPS); });
}

HRESULT CZTJQ_Mestre::GravaCHVIntegracao(int32_t lPosicaoIn, const _REG_JQ_CHAVES_INTEGRACAOPS& pregChvIntegracaoPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) {
    return ProtegeNaVersao([&] { return m_base.GravaCHVIntegracao(lPosicaoIn, pregChvIntegracaoPS, lNumeroSessao, lPosicaoOut); });
}

HRESULT CZTJQ_Mestre::DataHoraServidor(uint16_t* iDMA, int32_t* lHora) {
    return Protege([&] { return m_base.DataHoraServidor(iDMA, lHora); });
}

// The conversions have to run on the folders that ProtegeNaVersao turns away. Moving this call or
// ConverteLogCOO under that check would shut an old folder out of its own upgrade.
HRESULT CZTJQ_Mestre::ConverterCOO() {
    return Protege([&] { return m_base.ConverterCOO(); });
}

HRESULT CZTJQ_Mestre::ConverteLogCOO() {
    return Protege([&] { return m_base.ConverteLogCOO(); });
}

// Goes without the version check, unlike the three financial-position calls that follow it.
HRESULT CZTJQ_Mestre::LeTodosClientesECFDuplano(tagREG_LISTA_ECF_CLIENTES* pRegListaClientes) {
    return Protege([&] { return m_base.LeTodosClientesECFDuplano(pRegListaClientes); });
}

HRESULT CZTJQ_Mestre::BuscaPosFinCliente(int32_t lPtrCFRT, tagREG_POS_FIN_DPL_CLI* RegPosFinDplCliPS, tagREG_LISTA_POS_FIN_DPL_CX* ListaRegPosFinDplCXPS) {
    return ProtegeNaVersao([&] { return m_base.BuscaPosFinCliente(lPtrCFRT, RegPosFinDplCliPS, ListaRegPosFinDplCXPS); });
}

HRESULT CZTJQ_Mestre::IncluiCXPosFinCliente(int32_t lPtrCFRT, const tagREG_POS_FIN_DPL_CX& RegPosFinDPLCXps) {
    return ProtegeNaVersao([&] { return m_base.IncluiCXPosFinCliente(lPtrCFRT, RegPosFinDPLCXps); });
}

// Receives the whole entry and not a position, so deciding which stored entry it matches is up to
// m_base.
HRESULT CZTJQ_Mestre::ExcluiCXPosFinCliente(int32_t lPtrCFRT, const tagREG_POS_FIN_DPL_CX& RegPosFinDPLCXps) {
    return ProtegeNaVersao([&] { return m_base.ExcluiCXPosFinCliente(lPtrCFRT, RegPosFinDPLCXps); });
}

HRESULT CZTJQ_Mestre::GetPeriodoIntegracao(uint16_t* pusDataInicial, uint16_t* pusDataFinal) {
    return Protege([&] { return m_base.GetPeriodoIntegracao(pusDataInicial, pusDataFinal); });
}

// From the layouts through the reduced closing to the operator changes, the calls use Protege
// alone and so also run on a folder of another version.
HRESULT CZTJQ_Mestre::LeLayoutExportacao(uint16_t iNumeroModelo, tagREG_LISTA_LAYOUT_EXPORTACAO* pListaLayoutExportacao) {
    return Protege([&] { return m_base.LeLayoutExportacao(iNumeroModelo, pListaLayoutExportacao); });
}

// The list comes by pointer, unlike the records of the other writing calls, and goes to m_base
// without a look at it.
HRESULT CZTJQ_Mestre::GravaLayoutExportacao(const tagREG_LISTA_LAYOUT_EXPORTACAO* pListaLayoutExportacao) {
    return Protege([&] { return m_base.GravaLayoutExportacao(pListaLayoutExportacao); });
}

HRESULT CZTJQ_Mestre::GravaLayoutExportacaoCabecalho(int32_t lPosicaoIn, const tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS& pregLayoutExportacaoPs, int32_t* lPosicaoOut) {
    return Protege([&] { return m_base.GravaLayoutExportacaoCabecalho(lPosicaoIn, pregLayoutExportacaoPs, lPosicaoOut); });
}

HRESULT CZTJQ_Mestre::LeLayoutExportacaoCabecalhoECF(uint16_t iPtrFilial, uint16_t iPtrECF, uint16_t iNrModelo, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* pregLayoutExportacaoPs, int32_t* lPosicaoOut) {
    return Protege([&] { return m_base.LeLayoutExportacaoCabecalhoECF(iPtrFilial, iPtrECF, iNrModelo, pregLayoutExportacaoPs, lPosicaoOut); });
}

// The position asked for is 16 bits wide, so it reaches 65535 at most, although the position
// returned has 32 bits.
HRESULT CZTJQ_Mestre::LeLayoutExportacaoCabecalho(uint16_t iPosicao, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* pregLayoutExportacaoPs, int32_t* lPosicaoOut) {
    return Protege([&] { return m_base.LeLayoutExportacaoCabecalho(iPosicao, pregLayoutExportacaoPs, lPosicaoOut); });
}

HRESULT CZTJQ_Mestre::ExisteLayout(const std::string& bsNomeLayout, int32_t* lPosicaoOut) {
    return Protege([&] { return m_base.ExisteLayout(bsNomeLayout, lPosicaoOut); });
}

HRESULT CZTJQ_Mestre::PegaQtdRegCabecalho(int32_t* lQtdLayouts) {
    return Protege([&] { return m_base.PegaQtdRegCabecalho(lQtdLayouts); });
}

HRESULT CZTJQ_Mestre::LeFormaPagtoFechaResumido(tagREG_JQ_FECHA_RESUMIDO_FPGTOPS* RegJQFechaResumido) {
    return Protege([&] { return m_base.LeFormaPagtoFechaResumido(RegJQFechaResumido); });
}

HRESULT CZTJQ_Mestre::GravaFormaPagtoFechaResumido(const tagREG_JQ_FECHA_RESUMIDO_FPGTOPS& RegJQFechaResumido) {
    return Protege([&] { return m_base.GravaFormaPagtoFechaResumido(RegJQFechaResumido); });
}

HRESULT CZTJQ_Mestre::LeFormaPagtoFechaResumidoItensCartao(tagREG_TAB_JQ_ITENS_CARTAOPS* pRegTabFPgtoCartao) {
    return Protege([&] { return m_base.LeFormaPagtoFechaResumidoItensCartao(pRegTabFPgtoCartao); });
}

HRESULT CZTJQ_Mestre::GravaFormaPagtoFechaResumidoItensCartao(const tagREG_TAB_JQ_ITENS_CARTAOPS& RegTabFPgtoCartao) {
    return Protege([&] { return m_base.GravaFormaPagtoFechaResumidoItensCartao(RegTabFPgtoCartao); });
}

HRESULT CZTJQ_Mestre::LeFormaPagtoFechaResumidoCondPagto(tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS* RegJQFechaResumidoCondPagto) {
    return Protege([&] { return m_base.LeFormaPagtoFechaResumidoCondPagto(RegJQFechaResumidoCondPagto); });
}

HRESULT CZTJQ_Mestre::GravaFormaPagtoFechaResumidoCondPagto(const tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS& RegJQFechaResumidoCondPagto) {
    return Protege([&] { return m_base.GravaFormaPagtoFechaResumidoCondPagto(RegJQFechaResumidoCondPagto); });
}

HRESULT CZTJQ_Mestre::GravaTrocaOperador(const tagREG_JQ_TROCA_OPERADORPS& RegTrocaOperadorPs) {
    return Protege([&] { return m_base.GravaTrocaOperador(RegTrocaOperadorPs); });
}

// Four 16-bit values in a row, ECF, operator, first day and last day: a wrong order compiles
// without a warning.
HRESULT CZTJQ_Mestre::LeTrocaOperador(uint16_t iPtrECF, uint16_t iPtrOperador, uint16_t iDataIni, uint16_t iDataFin, tagREG_TAB_JQ_TROCA_OPERADORPS* RegTabTrocaOperadorPs) {
    return Protege([&] { return m_base.LeTrocaOperador(iPtrECF, iPtrOperador, iDataIni, iDataFin, RegTabTrocaOperadorPs); });
}

// Takes the same record type as GravaTrocaOperador, so the method called, not the type, tells the
// two apart.
HRESULT CZTJQ_Mestre::GravaMDV(const tagREG_JQ_TROCA_OPERADORPS& RegTrocaOperadorPs) {
    return Protege([&] { return m_base.GravaMDV(RegTrocaOperadorPs); });
}

// The filter travels with the call, so nothing has to be set beforehand.
HRESULT CZTJQ_Mestre::GeraRelatorioTrocaOperador(const tagREG_JQ_FILTRO_TROCA_OPERADOR& RegFiltroTrocaOperador, const std::string& bArquivoTmp, const std::string& bRelatorio, const std::string& bRazaoSocial) {
    return Protege([&] { return m_base.GeraRelatorioTrocaOperador(RegFiltroTrocaOperador, bArquivoTmp, bRelatorio, bRazaoSocial); });
}

HRESULT CZTJQ_Mestre::LeTrocaOperadorPosicao(uint32_t lPosicao, tagREG_JQ_TROCA_OPERADORPS* RegTrocaOperadorPs) {
    return Protege([&] { return m_base.LeTrocaOperadorPosicao(lPosicao, RegTrocaOperadorPs); });
}

// The Sintegra reads give two results: the HRESULT, and a code of their own in iCodRetorno. On a
// refusal for version the second is never written, so callers must look at the HRESULT first.
HRESULT CZTJQ_Mestre::SintegraLeTodos(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) {
    return ProtegeNaVersao([&] { return m_base.SintegraLeTodos(iMesAnoRef, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); });
}

HRESULT CZTJQ_Mestre::SintegraLeDatas(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_DIAS_SINTEGRAPS* ppRegTABDiasSintegraPs, int16_t* iCodRetorno) {
    return ProtegeNaVersao([&] { return m_base.SintegraLeDatas(iMesAnoRef, iPtrECF, ppRegTABDiasSintegraPs, iCodRetorno); });
}

HRESULT CZTJQ_Mestre::SintegraLeReg60M(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) {
    return ProtegeNaVersao([&] { return m_base.SintegraLeReg60M(iMesAnoRef, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); });
}

// The 60A, 60D and 60I reads take a day between the month and the ECF; the other Sintegra reads
// take no day.
HRESULT CZTJQ_Mestre::SintegraLeReg60A(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) {
    return ProtegeNaVersao([&] { return m_base.SintegraLeReg60A(iMesAnoRef, iDMA, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); });
}

HRESULT CZTJQ_Mestre::SintegraLeReg60D(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) {
    return ProtegeNaVersao([&] { return m_base.SintegraLeReg60D(iMesAnoRef, iDMA, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); });
}

HRESULT CZTJQ_Mestre::SintegraLeReg60I(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) {
    return ProtegeNaVersao([&] { return m_base.SintegraLeReg60I(iMesAnoRef, iDMA, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); });
}

HRESULT CZTJQ_Mestre::SintegraLeReg60R(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) {
    return ProtegeNaVersao([&] { return m_base.SintegraLeReg60R(iMesAnoRef, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); });
}

HRESULT CZTJQ_Mestre::SintegraLeReg75(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) {
    return ProtegeNaVersao([&] { return m_base.SintegraLeReg75(iMesAnoRef, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); });
}

// The branch-to-state relation is read without the version check.
HRESULT CZTJQ_Mestre::LeRelacaoFilialEstado(uint16_t iFilial, REG_JQ_FILIAL_ESTADO_PS* regFilialEstado) {
    return Protege([&] { return m_base.LeRelacaoFilialEstado(iFilial, regFilialEstado); });
}

// Only fills in a description; nothing is registered while it is being built.
ZtServidorInfo InfoTabrin() {
    ZtServidorInfo info;
    info.projeto = "TABRIN";
    info.classe = "ZTJQ_Mestre";
    info.interfaceNome = "IZTJQ_Mestre";
    // The same class id is used in the registration below, and the two must stay equal for
    // activation to find the class.
    info.clsid = CLSID_ZTJQ_Mestre;
    info.iid = IID_IZTJQ_Mestre;
    info.libid = LIBID_TABRINLib;
    info.appid = APPID_TABRIN;
    info.ativacaoRemota = true;
    // Runs when the holder of the description calls it, and ties the interface to this class under
    // the class id. It captures nothing, so it stays valid after this function returns.
    info.registraClasses = [] { ZtComRegistraClasse<IZTJQ_Mestre, CZTJQ_Mestre>(CLSID_ZTJQ_Mestre); };
    return info;
}
