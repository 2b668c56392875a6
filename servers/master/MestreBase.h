#pragma once
// The store object of one client of the master-data server: the company it
// is bound to, its connections, and the methods of IZTJQ_Mestre. The
// conventions every store of this server shares live here: the HRESULT of
// an error number, the server log, the digest of a record's key, and the
// guarded write and read of a record file.
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contracts/servers/AtualizacaoVersao.h"
#include "contracts/servers/IZTJQ_Mestre.h"
#include "suite/dunmar/ConexaoBolvar.h"
#include "suite/pradex/ConexaoPradex.h"
#include "suite/felvor/MontaRelatorio.h"
#include "suite/nuvrel/BibliotecaNuvrel.h"
#include "suite/pradex/ConexaoFormaPagamento.h"
#include "suite/pradex/ConexaoUsuario.h"
#include "servers/shell/LogServidor.h"

class CZTArqEx;
class CZTArqMarca;

// Error numbers of the servers (the HRESULT is the number | 0x80040000).
enum : int {
    ERRO_COMPILACAO_MESTRE = 1732,
    ERRO_ARGUMENTO = 2074,
    ERRO_CAMINHO_VAZIO = 2075,
    ERRO_OPERACAO_NAO_PERMITIDA = 2080,
    ERRO_ESTADO = 2081,
    ERRO_PONTEIRO = 2136,
    ERRO_NAO_EXISTE = 2137,
};

// The data version that this build writes (the one owner: AtualizacaoVersao.h).
constexpr uint16_t kVersaoDadosMestre = kVersaoDadosAtual;
// The master record on disk.
constexpr int kTamanhoMestreDisco = 512;

// Tabrin's log is JQMESLOG.DAT in the data folder (none before Inicializa).
class CMestreBase : public CLogServidor {
public:
    CMestreBase();
    virtual ~CMestreBase();
    CMestreBase(const CMestreBase&) = delete;
    CMestreBase& operator=(const CMestreBase&) = delete;

    HRESULT Inicializa(const std::string& bsNomeEmpresa, uint16_t iUsuario, int32_t lNumeroSessao, uint16_t iCompilacao);
    HRESULT Finaliza();
    HRESULT GetVersoes(uint16_t* pusVSistema, uint16_t* pusVDados, uint16_t* pusDataInicialSistema);
    // Binds the company for the installation's upgrade command
    // (zt-atualiza-dados), which the administrator runs on the computer that
    // holds the data folder: no client session, no connection opened. Only
    // GetVersoes and AtualizaVersoes are meant after it.
    HRESULT VinculaParaAtualizacao(const std::string& empresa);
    HRESULT Grava(const _REG_JQ_MESTREPS& pregMestrePS);
    HRESULT Le(_REG_JQ_MESTREPS* pregMestrePS);

    // Methods of the later stores: not served yet.
    // Data-version upgrade (servers/master/upgrade/): the chain from the stored
    // version to this build's, one step per version, and the finishing of a
    // step that a crash interrupted after its journal was committed.
    HRESULT AtualizaVersoes(uint16_t usVSistema, uint16_t usVDados, uint16_t usDataInicialsistema);
    // The data file the last failed upgrade step could not read whole (cut,
    // unreadable), or empty.
    const std::string& DanificadoNaAtualizacao() const { return m_danificadoNaAtualizacao; }
    void AnotaDanificadoNaAtualizacao(const std::string& caminho) { m_danificadoNaAtualizacao = caminho; }
    HRESULT AtualizaV1ParaV2();
    HRESULT AtualizaV2ParaV3();
    HRESULT AtualizaV3ParaV4();
    HRESULT AtualizaV4ParaV5();
    HRESULT AtualizaV5ParaV6();
    HRESULT AtualizaV6ParaV7();
    HRESULT AtualizaV7ParaV8();
    HRESULT AtualizaV8ParaV9();
    HRESULT AtualizaV9ParaV10();
    HRESULT TerminaAtualizacaoInterrompida();
    HRESULT GravaMapaResumo(int32_t lPosicaoIn, const _REG_JQ_MAPA_RESUMOPS& pregMapaResumoPS, int32_t lNumeroSessao, int32_t* lPosicaoOut);
    HRESULT LeMapaResumo(int32_t lPonteiroECF, uint16_t iDMA, _REG_JQ_MAPA_RESUMOPS* pregMapaResumoPS, int32_t* lPosicaoOut);
    HRESULT LeUltimoMapaResumo(int32_t lPonteiroECF, _REG_JQ_MAPA_RESUMOPS* pregMapaResumoPS, int32_t* lPosicaoOut);
    HRESULT LeMapaResumoCtrl(uint16_t iFilial, uint16_t iDMA, _REG_JQ_MAPA_RESUMO_CTRL* pregMapaResumoCtrlPS, int32_t* lPosicaoOut);
    HRESULT GravaMapaResumoCtrl(int32_t lPosicaoIn, const _REG_JQ_MAPA_RESUMO_CTRL& pregMapaResumoCtrlPS, int32_t lNumeroSessao, int32_t* lPosicaoOut);
    HRESULT GeraRelMapaResumo(int32_t lFilial, uint16_t iPonteiroECF, uint16_t iDataInicial, uint16_t iDataFinal, const std::string& bsRazaoSocial, const std::string& bsArquivoTmp, const std::string& bsRelatorio);
    HRESULT LeDataProxMapaResumo(uint16_t iDMAUltimoMapaResumo, uint16_t* iDMAProxMapaResumo);
    HRESULT GravaVlrsFPagto(uint16_t iDMA, const _REG_JQ_VLRS_FPGTO& pregVlrsFPagtoPS, int32_t lPosicaoIn);
    HRESULT LeVlrsFPagto(uint16_t iDMA, uint16_t iPonteiroECF, uint16_t iPonteiroFormaPgto, _REG_JQ_VLRS_FPGTO* pregVlrsFPagtoPS, int32_t* lPosicaoOut);
    HRESULT BuscaListaVlrsFPagto(uint16_t iDMA, int32_t lPonteiroECF, _REG_JQ_LISTA_VLRS_FPGTOPS* pregListaps);
    HRESULT GravaLogCOO(int32_t lPosicao, const _REG_JQ_LOGCOO& regLogCOOPS, int32_t* lPosicaoOut);
    HRESULT LeListaLogCOO(uint16_t iDMAInicial, uint16_t iDMAFinal, tagREG_TAB_JQ_LOGCOOPS* pListaRegLogCOO);
    HRESULT BuscaPonteirosLogCOO(uint16_t iDataIni, uint16_t iDataFin, tagREG_PTRS_JQ_LOGCOOPS* regPonteirosLogCOOPS);
    HRESULT BuscaRegistrosLogCOO(const tagREG_PTRS_JQ_LOGCOOPS& RegPtrsPs, tagREG_TAB_JQ_LOGCOOPS* RegTabLogCOOps);
    HRESULT GeraRelatorioLogCOO(uint16_t iDataIni, uint16_t iDataFin, uint16_t iPonteiroECF, uint8_t cCriptografado, const std::string& bArquivoTmp, const std::string& bRelatorio, const std::string& bRazaoSocial);
    HRESULT LeUltimoLogCOO(int32_t iPonteiroECF, _REG_JQ_LOGCOO* RegJQ_LOGCOOPs);
    HRESULT RepeteUltimoLogCOO(int32_t iPonteiroECF, uint8_t cTipoOperacao);
    HRESULT LimparFiltroLogCOO();
    HRESULT SetFiltroLogCOO(const _REG_JQ_FILTRO_LOG_COOPS& regFiltroLogCOOPS);
    HRESULT GetModoOperacao(uint16_t usPonteiroECF, uint8_t* pucModoOperacao);
    HRESULT LeCHVIntegracaoQuemGerou(uint16_t iData, int32_t lCHQuemGerou, _REG_JQ_CHAVES_INTEGRACAOPS* RegChvIntegracaoPS);
    HRESULT LeCHVIntegracao(uint16_t iDataEmissao, uint16_t iPonteiroECF, tagREG_TAB_JQ_CHAVES_INTEGRACAOPS* RegTabChvIntegracaoPS);
    HRESULT GravaCHVIntegracao(int32_t lPosicaoIn, const _REG_JQ_CHAVES_INTEGRACAOPS& pregChvIntegracaoPS, int32_t lNumeroSessao, int32_t* lPosicaoOut);
    HRESULT DataHoraServidor(uint16_t* iDMA, int32_t* lHora);
    HRESULT ConverterCOO();
    HRESULT ConverteLogCOO();
    HRESULT LeTodosClientesECFDuplano(tagREG_LISTA_ECF_CLIENTES* pRegListaClientes);
    HRESULT BuscaPosFinCliente(int32_t lPtrCFRT, tagREG_POS_FIN_DPL_CLI* RegPosFinDplCliPS, tagREG_LISTA_POS_FIN_DPL_CX* ListaRegPosFinDplCXPS);
    HRESULT GetPeriodoIntegracao(uint16_t* pusDataInicial, uint16_t* pusDataFinal);
    HRESULT GravaTrocaOperador(const tagREG_JQ_TROCA_OPERADORPS& RegTrocaOperadorPs);
    HRESULT LeTrocaOperador(uint16_t iPtrECF, uint16_t iPtrOperador, uint16_t iDataIni, uint16_t iDataFin, tagREG_TAB_JQ_TROCA_OPERADORPS* RegTabTrocaOperadorPs);
    HRESULT GravaMDV(const tagREG_JQ_TROCA_OPERADORPS& RegTrocaOperadorPs);
    HRESULT GeraRelatorioTrocaOperador(const tagREG_JQ_FILTRO_TROCA_OPERADOR& RegFiltroTrocaOperador, const std::string& bArquivoTmp, const std::string& bRelatorio, const std::string& bRazaoSocial);
    HRESULT LeTrocaOperadorPosicao(uint32_t lPosicao, tagREG_JQ_TROCA_OPERADORPS* RegTrocaOperadorPs);
    HRESULT LeRelacaoFilialEstado(uint16_t iFilial, REG_JQ_FILIAL_ESTADO_PS* regFilialEstado);

    // Mapa Resumo: interface <-> disk (200 and 48 bytes) with the digest put in
    // or compared; the rate lines of a summary appended or read back.
    void ConverteMapaResumoGravacao(const _REG_JQ_MAPA_RESUMOPS& in, uint8_t* disco200) const;
    void ConverteMapaResumoLeitura(const uint8_t* disco200, _REG_JQ_MAPA_RESUMOPS* out) const;
    void ConverteAliquotaGravacao(const _REG_JQ_MAPA_RESUMO_ALIQPS& in, uint8_t* disco48) const;
    void ConverteAliquotaLeitura(const uint8_t* disco48, _REG_JQ_MAPA_RESUMO_ALIQPS* out) const;
    HRESULT GravaAliquotasMapaResumo(const _REG_JQ_MAPA_RESUMOPS& in, uint8_t* disco200);
    HRESULT LeAliquotasMapaResumo(_REG_JQ_MAPA_RESUMOPS* reg);
    // Integration keys and payment-form totals, interface <-> disk.
    static void ConverteChaveIntegracaoGravacao(const _REG_JQ_CHAVES_INTEGRACAOPS& in, uint8_t* disco32);
    static void ConverteChaveIntegracaoLeitura(const uint8_t* disco32, _REG_JQ_CHAVES_INTEGRACAOPS* out);
    static void ConverteVlrsFPagtoGravacao(const _REG_JQ_VLRS_FPGTO& in, uint8_t* disco64);
    static void ConverteVlrsFPagtoLeitura(const uint8_t* disco64, _REG_JQ_VLRS_FPGTO* out);
    // Operator changes: the change (112 bytes on disk) and its forms (32).
    static void ConverteTrocaOperadorGravacao(const tagREG_JQ_TROCA_OPERADORPS& in, uint8_t* disco112);
    static void ConverteTrocaOperadorLeitura(const uint8_t* disco112, tagREG_JQ_TROCA_OPERADORPS* out);
    HRESULT LeFormasTrocaOperador(tagREG_JQ_TROCA_OPERADORPS* reg, const uint8_t* disco112);
    // COO log: interface (160) <-> disk (208) with the texts masked and the
    // digest put in or compared; whether a record passes the client's filter.
    void ConverteLogCOOGravacao(const _REG_JQ_LOGCOO& in, uint8_t* disco208) const;
    void ConverteLogCOOLeitura(const uint8_t* disco208, _REG_JQ_LOGCOO* out) const;
    bool FiltroLogCOOAceita(const _REG_JQ_LOGCOO& reg) const;
    // The selected records of a day range, with their day and position.
    HRESULT SelecionaLogCOO(uint16_t dia1, uint16_t dia2, bool registraFalhas,
                            const std::function<bool(uint16_t, int32_t, const _REG_JQ_LOGCOO&)>& visita);
    // The data version stored in the master record.
    HRESULT LeVersaoDados(uint16_t* versao);

    // Customers' financial position: the financial service's A, B and C of a customer.
    HRESULT ConsultaServicoFinanceiro(int32_t cliente, int64_t* a, int64_t* b, int64_t* c);
    HRESULT IncluiCXPosFinCliente(int32_t lPtrCFRT, const tagREG_POS_FIN_DPL_CX& RegPosFinDPLCXps);
    HRESULT ExcluiCXPosFinCliente(int32_t lPtrCFRT, const tagREG_POS_FIN_DPL_CX& RegPosFinDPLCXps);
    // Sintegra month files, export layouts and the short closing's settings:
    // their own source files.
    HRESULT LeLayoutExportacao(uint16_t iNumeroModelo, tagREG_LISTA_LAYOUT_EXPORTACAO* pListaLayoutExportacao);
    HRESULT GravaLayoutExportacao(const tagREG_LISTA_LAYOUT_EXPORTACAO* pListaLayoutExportacao);
    HRESULT GravaLayoutExportacaoCabecalho(int32_t lPosicaoIn, const tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS& pregLayoutExportacaoPs, int32_t* lPosicaoOut);
    HRESULT LeLayoutExportacaoCabecalhoECF(uint16_t iPtrFilial, uint16_t iPtrECF, uint16_t iNrModelo, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* pregLayoutExportacaoPs, int32_t* lPosicaoOut);
    HRESULT LeLayoutExportacaoCabecalho(uint16_t iPosicao, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* pregLayoutExportacaoPs, int32_t* lPosicaoOut);
    HRESULT ExisteLayout(const std::string& bsNomeLayout, int32_t* lPosicaoOut);
    HRESULT PegaQtdRegCabecalho(int32_t* lQtdLayouts);
    HRESULT LeFormaPagtoFechaResumido(tagREG_JQ_FECHA_RESUMIDO_FPGTOPS* RegJQFechaResumido);
    HRESULT GravaFormaPagtoFechaResumido(const tagREG_JQ_FECHA_RESUMIDO_FPGTOPS& RegJQFechaResumido);
    HRESULT LeFormaPagtoFechaResumidoItensCartao(tagREG_TAB_JQ_ITENS_CARTAOPS* pRegTabFPgtoCartao);
    HRESULT GravaFormaPagtoFechaResumidoItensCartao(const tagREG_TAB_JQ_ITENS_CARTAOPS& RegTabFPgtoCartao);
    HRESULT LeFormaPagtoFechaResumidoCondPagto(tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS* RegJQFechaResumidoCondPagto);
    HRESULT GravaFormaPagtoFechaResumidoCondPagto(const tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS& RegJQFechaResumidoCondPagto);
    HRESULT SintegraLeTodos(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno);
    HRESULT SintegraLeDatas(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_DIAS_SINTEGRAPS* ppRegTABDiasSintegraPs, int16_t* iCodRetorno);
    HRESULT SintegraLeReg60M(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno);
    HRESULT SintegraLeReg60A(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno);
    HRESULT SintegraLeReg60D(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno);
    HRESULT SintegraLeReg60I(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno);
    HRESULT SintegraLeReg60R(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno);
    HRESULT SintegraLeReg75(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno);

    // n | 0x80040000; an operating-system HRESULT (0x8007xxxx) stays as it is.
    static HRESULT GeraHResultErro(int n);
    // 32 hexadecimal characters and a zero; all zero when the digest routine
    // of nuvrel.dll is missing.
    void GeraDigestMD5(const char* texto, char* saida33) const;
    HRESULT PegaQuantidadeECFs(uint16_t* quantidade);
    // Writes the data version into record 0 of JQMESTRE.DAT.
    HRESULT GravaVersaoDados(uint16_t versao);

    static void ConverteMestreGravacao(const _REG_JQ_MESTREPS& interface, uint8_t* disco512);
    static void ConverteMestreLeitura(const uint8_t* disco512, _REG_JQ_MESTREPS* interface);

    // The shared write: under the folder mark of kind 1, opens `caminho`
    // (created when missing) and writes one record at `posicao` (0 appends;
    // 1..count+1 else 2074); the position written comes back.
    HRESULT GravaRegistroGuardado(const std::string& caminho, int tamanho, const void* registro, int32_t posicao,
                                  int32_t* posicaoOut);
    // The step every writer shares: the folder mark of kind 1 on the data
    // folder `pasta`, then `caminho` opened under it (mode, record length,
    // create when missing). A mark failure is logged as "Falha ao marcar
    // arquivo : <caminho>, Erro: n" when `registraMarca`; an open failure goes
    // through `traduz` when given and is logged with `logAbertura` (a format
    // of the path and the error) when given. S_OK with both held by the
    // caller's objects, or the failure's HRESULT.
    HRESULT MarcaEAbre(CZTArqMarca* marca, CZTArqEx* arq, const std::string& pasta, const std::string& caminho,
                       char modo, int tamanho, int cria, bool registraMarca, const char* logAbertura,
                       int (*traduz)(int) = nullptr);
    // The shared read: a missing file is an empty answer; otherwise every
    // record from position 1 goes to `visita` until it answers false.
    HRESULT LeRegistros(const std::string& caminho, int tamanho,
                        const std::function<bool(int32_t posicao, const uint8_t* registro)>& visita);
    // Whether a stored digest matches the one computed now (case ignored).
    static bool DigestConfere(const char* guardado, const char* calculado, size_t largura);

    // The data folder, or 2075 when the client has not initialised or its
    // company has no folder: no file is touched then.
    HRESULT PastaDados(std::string* pasta) const;
    const std::string& GetEmpresa() const { return m_empresa; }
    const uint8_t* GetPeriodoIntegracao() const { return m_periodoIntegracao; }

private:
    std::string CaminhoLog() const override;

    // 2081, logged, for a walk of the months back from today when today lies
    // outside the system's days.
    HRESULT HojeForaDoPeriodo();
    // The first export-layout header record that `aceita` takes, read into
    // `disco` (its position in `posicao`; 0 when none, or no file yet).
    HRESULT ProcuraCabecalhoLayout(const std::function<bool(const uint8_t*)>& aceita, uint8_t* disco,
                                   int32_t* posicao);
    // The serial number of an ECF and the lines of its Sintegra month file;
    // *codigo -2 (no such ECF or no serial) or -3 (no file) with 0x80040001.
    HRESULT LeArquivoSintegra(uint16_t ma, uint16_t ptrECF, std::string* serie, std::vector<std::string>* linhas,
                              int16_t* codigo);
    // The shared body of the readers that pick lines.
    HRESULT SintegraSeleciona(uint16_t ma, uint16_t ptrECF, tagREG_TAB_LINHA_SINTEGRAPS* tabela, int16_t* codigo,
                              const std::function<bool(const std::string& linha, const std::string& serie)>& escolhe);
    HRESULT LeDisco(uint8_t* disco512, std::string* caminho);
    HRESULT GravaDataInicialHoje();

    std::string m_empresa;
    std::string m_danificadoNaAtualizacao;
    int32_t m_sessao = 0;
    uint16_t m_usuario = 0;
    bool m_inicializado = false;
    _REG_JQ_FILTRO_LOG_COOPS m_filtroLogCOO{};
    uint8_t m_periodoIntegracao[kPeriodoTamanho] = {};
    CConexaoFilial m_filial;
    CConexaoEmissora m_emissora;
    CConexaoBolvar m_caixa;
    const CDigestoNuvrel m_digesto;

    // Master reports: the line builders, the report builder with its first-line flag, and the
    // connections that give the names of ECFs, operators and payment forms.
public:
    void MontaLinhaLogCOO(const _REG_JQ_LOGCOO& reg, uint8_t cCriptografado);
    void MontaLinhaTrocaOperador(const tagREG_JQ_TROCA_OPERADORPS& reg, bool primeira);
    void MontaLinhaFormaPgtoTrocaOperador(const tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS& forma, bool primeira);

private:
    HRESULT MontaLinhaMapaResumo(const _REG_JQ_MAPA_RESUMOPS& reg, const tagREG_EMISSORPS* ecf);
    CMontaRelatorio m_relatorio;
    bool m_primeiraLinha = false;
    CConexaoUsuario m_usuarios;
    CConexaoFormaPagamento m_formasPagamento;
    std::vector<tagREG_EMISSORPS> m_ecfsRelatorio;
};
