#pragma once
// The store object of one client of the pre-sale server Gavrin: the company,
// user and session it was started with, the master record read then, the
// search filter, and the operations on the month files (converters, readers,
// writers, searches, cancellation, deletion and printing).
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contracts/servers/IZTJQ_APL.h"
#include "contracts/servers/IZTJQ_Mestre.h"
#include "foundation/files/ZTArqEx.h"
#include "servers/movement/presale/APLArquivos.h"
#include "servers/movement/presale/SequenciaJQ.h"
#include "suite/felvor/MontaRelatorio.h"
#include "servers/shell/LogServidor.h"

class CZTArqMarca;

#pragma pack(push, 1)
// One item line of the single pre-sale print (622 bytes): the texts of the
// columns 101 to 115, each zero-padded to its width.
struct REG_LINHA_ITEM_APL {
    char cCodigo[12];          // 0    101
    char cDescricao[122];      // 12   102
    char cGrade1[62];          // 134  109
    char cGrade2[62];          // 196  110
    char cGrade3[62];          // 258  111
    char cTexto1[62];          // 320  112
    char cTexto2[62];          // 382  113
    char cTexto3[62];          // 444  114
    char cComplemento[16];     // 506  115
    char cFiller[12];          // 522
    char cQuantidade[10];      // 534  103
    char cValorUnitario[20];   // 544  104
    char cValorFinal[20];      // 564  105
    char cDescontoUnitario[20];// 584  107
    char cUnidade[10];         // 604  106
    char cTipo[8];             // 614  108
};
static_assert(sizeof(REG_LINHA_ITEM_APL) == 622);
static_assert(offsetof(REG_LINHA_ITEM_APL, cQuantidade) == 534);
static_assert(offsetof(REG_LINHA_ITEM_APL, cTipo) == 614);
#pragma pack(pop)

// The build number that a client of this server must hand to Inicializa.
constexpr uint16_t kCompilacaoAPL = 1307;
// Error numbers of this server beyond the file layer's.
enum : int {
    ERRO_APL_COMPILACAO = 1886,   // 0x8004075E
    ERRO_APL_ARGUMENTO = 2074,
    ERRO_APL_SEM_EMPRESA = 2075,  // 0x8004081B: a call before Inicializa
    ERRO_APL_ESTADO = 2081,       // bad key or state; the data-version upgrade under way
    ERRO_APL_EXCLUIDA = 2082,
    ERRO_APL_PONTEIRO = 2136,
};
// The longest seller's message kept (the field holds 512 bytes with its zero).
constexpr size_t kMaximoMensagem = 511;

// The price-table record (102 bytes) and the IPI query of the product service.
inline constexpr size_t kTabelaPrecoTamanho = 102;
inline constexpr size_t kTabelaPrecoIPI = 93;     // u8: the item carries IPI
inline constexpr size_t kIPIPedidoTamanho = 22;   // u32 0, u32 product, u16 branch, 12 zeros
inline constexpr size_t kIPIRespostaTamanho = 32;
inline constexpr size_t kIPIValor = 0;            // i64 IPI per unit, 4 decimals
inline constexpr size_t kIPIAliquota = 10;        // u16 rate in hundredths of a percent

// What the store asks of the servers around it. The program fills them with
// the master-data server and the central database; tests with their doubles.
struct ServicosAPL {
    // The module's master record of the company.
    std::function<HRESULT(const std::string& empresa, uint16_t usuario, int32_t sessao, _REG_JQ_MESTREPS* mestre)>
        leMestre;
    // The branch and user checks of the central database; only success matters.
    std::function<HRESULT(const std::string& empresa, uint16_t usuario, int32_t sessao)> verificaFilialUsuario;
    // The product service, open for one order recomputation.
    std::function<HRESULT(const std::string& empresa, uint16_t usuario, int32_t sessao)> abreProdutos;
    std::function<HRESULT(uint16_t tabela, uint8_t* registro102)> leTabelaPreco;
    std::function<HRESULT(const uint8_t* pedido22, uint8_t* resposta32)> consultaIPI;
    std::function<void()> fechaProdutos;
};
// The services of a program: Tabrin through Dunmar and the central database through Pradex.
ServicosAPL ServicosAPLPadrao();

// Gavrin's log is JQAPLLog.dat in the data folder (none before Inicializa).
class CAPLBase : public CLogServidor {
public:
    CAPLBase();
    virtual ~CAPLBase();
    CAPLBase(const CAPLBase&) = delete;
    CAPLBase& operator=(const CAPLBase&) = delete;

    void DefineServicos(ServicosAPL s) { m_servicos = std::move(s); }
    bool Inicializado() const { return m_inicializado; }
    const std::string& Pasta() const { return m_pasta; }
    const _REG_JQ_MESTREPS& Mestre() const { return m_mestre; }
    const tagREG_FITLRO_JQ_APLPS& Filtro() const { return m_filtro; }

    HRESULT Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao);
    HRESULT SetFiltro(const tagREG_FITLRO_JQ_APLPS& filtro);
    HRESULT LimparFiltro();
    HRESULT LerChaves(uint32_t ulQtd, const uint32_t* chaves, size_t qtdChaves, tagREG_JQ_APLPS* registros);
    HRESULT LeAPL(int32_t lPonteiroAPL, uint16_t iMA, tagREG_JQ_APLPS* registro, CZTArqEx* aberto = nullptr);
    HRESULT GravarPreVenda(uint32_t ulChaveIn, const tagREG_JQ_APLPS* registro, uint32_t* pulChaveOut);
    HRESULT GravaAPL(int32_t lPosicaoIn, const tagREG_JQ_APLPS& registro, int32_t* lPosicaoOut);
    HRESULT BuscarChaves(tagREG_JQ_CHAVESPS* chaves);
    HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_APLPS& filtro, tagREG_PTRS_JQ_APLPS* ponteiros);
    HRESULT BuscaRegistros(uint16_t iMA, const tagREG_PTRS_JQ_APLPS& ponteiros, tagREG_TAB_JQ_APLPS* tabela);
    HRESULT CancelarPreVenda(uint32_t ulChave);
    HRESULT ExcluiAPL(int32_t lPonteiroAPL, uint16_t iMA);
    // The first print of a pre-sale stamps today's print day in place; a
    // later print changes nothing.
    HRESULT MarcaImpressao(int32_t lPonteiroAPL, uint16_t iMA);
    // The same, while the caller holds the folder mark (MarcaPasta).
    HRESULT MarcaImpressaoMarcada(int32_t lPonteiroAPL, uint16_t iMA);
    HRESULT MarcaPasta(CZTArqMarca& marca);

    // The reports: one pre-sale for the customer ("APL") and the listing of
    // the period's cancelled pre-sales ("PreVen").
    HRESULT GeraRelatorioAPL(const std::string& bArquivoTmp, const std::string& bRelatorio,
                             const std::string& bRazaoSocial, uint16_t iMesAno, int32_t lChave);
    HRESULT GeraRelatorioPreVendas(uint16_t usDataIni, uint16_t usDataFin, uint16_t usPonteiroECF,
                                   const std::string& bsArquivoTmp, const std::string& bsRelatorio,
                                   const std::string& bsRazaoSocial);
    // One line of the single print's columns (SetColunasAPL) from the item
    // line record; the first line after the heading flag was set also
    // defines them.
    void EmiteCamposItem();
    // The single print's columns: field (101 to 115) and width, in order.
    void SetColunasAPL(std::vector<std::pair<int32_t, int32_t>> colunas) { m_colunasAPL = std::move(colunas); }

    // Converters between interface and disk records.
    static void ConverteCabecalhoLeitura(const REG_AP_DISCO& in, tagREG_JQ_APLPS* out);
    static void ConverteCabecalhoGravacao(const tagREG_JQ_APLPS_FIXO& in, REG_AP_DISCO* out);
    static void ConverteItemLeitura(const REG_IA_DISCO& in, tagREG_JQ_ITENS_APLPS* out);
    static void ConverteItemGravacao(const tagREG_JQ_ITENS_APLPS& in, REG_IA_DISCO* out);
    static void CopiaParcela(const void* in, void* out);

    // The forms of the item, parcel and message writers and readers.
    enum class Forma { GravarPreVenda, GravaAPL };
    HRESULT GravaItens(const tagREG_JQ_APLPS* registro, REG_AP_DISCO* disco, Forma forma);
    HRESULT GravaParcelas(const tagREG_JQ_APLPS* registro, REG_AP_DISCO* disco, Forma forma);
    HRESULT GravaMensagemVendedor(const tagREG_JQ_APLPS* registro, REG_AP_DISCO* disco);
    HRESULT LeItens(const REG_AP_DISCO& disco, tagREG_JQ_APLPS* registro, bool comLog);
    HRESULT LeParcelas(const REG_AP_DISCO& disco, tagREG_JQ_APLPS* registro, bool comLog);
    HRESULT LeMensagemVendedor(const REG_AP_DISCO& disco, tagREG_JQ_APLPS* registro);
    HRESULT ObtemNumeroSequencia(uint16_t filial, uint16_t ecf, uint32_t* numero);
    HRESULT ObtemNumeroSequenciaGravaAPL(uint16_t filial, uint16_t ecf, uint32_t* numero);
    // Today's day number, or 0 with 2081 in *hr (and the reason in the log)
    // when today lies outside the system's days: a write that dates a record
    // today must not store day 0.
    DMA HojeDaJanela(HRESULT* hr);

    // The month file of an MA, e.g. "<pasta>JQAP0714.DAT".
    std::string CaminhoMes(const char* prefixo, uint16_t ma) const;
    static HRESULT HR(int n);
    // Every item and instalment the month's stored headers name lies inside
    // its file (servers/movement/FilhosDoCabecalho.h); else 16022, logged.
    int ConfereFilhos(CZTArqEx& cabecalhos, int32_t registros, uint16_t ma) const;

private:
    std::string CaminhoLog() const override;

    // Assume the folder mark of kind 2 is held.
    HRESULT GravarPreVendaMarcado(uint32_t ulChaveIn, const tagREG_JQ_APLPS* registro, uint32_t* pulChaveOut);
    HRESULT GravaAPLMarcado(int32_t lPosicaoIn, tagREG_JQ_APLPS reg, int32_t* lPosicaoOut);
    HRESULT RecalculaItensPedido(tagREG_JQ_APLPS* reg, REG_AP_DISCO* disco);
    HRESULT LeCabecalho(CZTArqEx& arquivo, int32_t posicao, REG_AP_DISCO* disco);
    // Takes the folder mark of kind 2 (held by the caller's marca), refuses
    // while a version upgrade is pending, opens the month's header file for
    // writing and reads the header at posicao.
    HRESULT LeCabecalhoMarcado(CZTArqMarca& marca, const std::string& caminho, int32_t posicao, CZTArqEx& arquivo,
                               REG_AP_DISCO* disco);
    HRESULT LeAPLAberto(CZTArqEx& arquivo, int32_t posicao, tagREG_JQ_APLPS* registro);
    // The folder is not at this build's data version, or an upgrade step is
    // pending (the reason logged): writers answer 2081 under their mark.
    bool AtualizacaoPendente() const;
    bool AtendeFiltro(const REG_AP_DISCO& d) const;

    CMontaRelatorio m_relatorio;
    REG_LINHA_ITEM_APL m_linhaItem{};
    bool m_cabecalhoColunas = false;
    std::vector<std::pair<int32_t, int32_t>> m_colunasAPL;   // the single print's columns
    std::string m_empresa;
    std::string m_pasta;
    int32_t m_sessao = 0;
    uint16_t m_usuario = 0;
    bool m_inicializado = false;
    _REG_JQ_MESTREPS m_mestre{};
    tagREG_FITLRO_JQ_APLPS m_filtro{};
    ServicosAPL m_servicos;
    CZTSequenciaJQ m_sequencia{"JQSEQAPL.DAT"};
};
