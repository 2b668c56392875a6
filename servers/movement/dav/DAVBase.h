#pragma once
// The store object of one client of the DAV server Horlan: the company, user
// and session it was started with, the master-data connection, the digest
// routine of nuvrel.dll, and the operations on the month files (converters,
// readers, writers, searches, item cancellation and the report).
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contracts/servers/IZTJQ_DAV.h"
#include "servers/movement/dav/DAVArquivos.h"
#include "servers/movement/presale/SequenciaJQ.h"
#include "suite/dunmar/ConexaoMestre.h"
#include "suite/felvor/MontaRelatorio.h"
#include "suite/nuvrel/BibliotecaNuvrel.h"
#include "servers/shell/LogServidor.h"

class CZTArqEx;
class CZTArqMarca;

// The build number that a client of this server must hand to Inicializa.
constexpr uint16_t kCompilacaoDAV = 1307;
// Error numbers of this server beyond the file layer's.
enum : int {
    ERRO_DAV_COMPILACAO = 1887,   // 0x8004075F
    ERRO_DAV_ARGUMENTO = 2074,
    ERRO_DAV_SEM_EMPRESA = 2075,  // 0x8004081B: a call before Inicializa
    ERRO_DAV_ESTADO = 2081,       // bad state or date; the data-version upgrade under way
    ERRO_DAV_PONTEIRO = 2136,
};
// The longest seller's message kept (the field holds 512 bytes with its zero).
constexpr size_t kMaximoMensagemDAV = 511;

// The texts of one item line that come from the central database.
struct TextosItemDAV {
    std::string codigo, descricao, unidade;
    std::string grade[3];    // products with a grid only
    std::string extras[3];   // products only
};

// The central-database reads of the report. The program reads through the
// Pradex connections; tests give their doubles.
struct LeitoresDAV {
    // Opens the connections (sellers, customers, payment forms and conditions,
    // products, grids, services); a failure leaves none open.
    std::function<HRESULT(const std::string& empresa, uint16_t usuario, int32_t sessao)> abre;
    std::function<void()> fecha;
    // Names: a failed read leaves the name empty.
    std::function<HRESULT(uint32_t ponteiro, std::string* nome)> nomeCliente;
    std::function<HRESULT(uint16_t ponteiro, std::string* nome)> nomeVendedor;
    std::function<HRESULT(uint16_t ponteiro, std::string* nome)> nomeCondicao;
    std::function<HRESULT(uint16_t ponteiro, std::string* nome)> nomeFormaPgto;
    // A service's code, description and unit; a product's also its grid and
    // extra texts. A failure ends the report.
    std::function<HRESULT(const tagREG_JQ_ITENS_DAVPS& item, TextosItemDAV* textos)> leServico;
    std::function<HRESULT(const tagREG_JQ_ITENS_DAVPS& item, TextosItemDAV* textos)> leProduto;
};
LeitoresDAV LeitoresDAVPadrao();

// The check of the client's company, user and session at Inicializa; only
// success matters. The program opens Pradex's branch connection, which checks
// them against the central database; tests give their doubles.
using VerificaSessaoDAV = std::function<HRESULT(const std::string& empresa, uint16_t usuario, int32_t sessao)>;
VerificaSessaoDAV VerificaSessaoDAVPadrao();

// The item line record of the report: offset, length and field number of each
// text (the listing's field numbers are the same plus 400).
inline constexpr size_t kLinhaItemDAV = 622;
struct CampoLinhaDAV {
    int32_t campo;
    size_t offset, tamanho;
};
inline constexpr CampoLinhaDAV kCamposLinhaDAV[] = {
    {101, 0, 12},   {102, 12, 122},  {109, 134, 62}, {110, 196, 62}, {111, 258, 62},
    {112, 320, 62}, {113, 382, 62},  {114, 444, 62}, {115, 506, 16}, {103, 534, 10},
    {104, 544, 20}, {105, 564, 20},  {107, 584, 20}, {106, 604, 10}, {108, 614, 8},
};

// Horlan's log is JQDAVLog.dat in the data folder (none before Inicializa).
class CDAVBase : public CLogServidor {
public:
    CDAVBase();
    virtual ~CDAVBase();
    CDAVBase(const CDAVBase&) = delete;
    CDAVBase& operator=(const CDAVBase&) = delete;

    bool Inicializado() const { return m_inicializado; }
    const std::string& Pasta() const { return m_pasta; }
    bool TemRotinaDigest() const { return m_digesto && m_digesto->Disponivel(); }
    void DefineLeitores(LeitoresDAV l) { m_leitores = std::move(l); }
    void DefineVerificacao(VerificaSessaoDAV v) { m_verificaSessao = std::move(v); }
    // Tests: runs each time a writer has taken the folder mark, before it reads anything.
    void DefineAoMarcar(std::function<void()> f) { m_aoMarcar = std::move(f); }

    HRESULT Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao);
    HRESULT Finaliza();
    HRESULT LeDAV(int32_t lPonteiroDAV, uint16_t iMA, tagREG_JQ_DAVPS* registro);
    HRESULT GravaDAV(int32_t lPosicaoIn, const tagREG_JQ_DAVPS& registro, int32_t* lPosicaoOut);
    HRESULT CancelarItensDAV(int32_t lPosicao, uint16_t usMesAno);
    HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_DAVPS& filtro, tagREG_PTRS_JQ_DAVPS* ponteiros);
    HRESULT BuscaRegistros(uint16_t iMA, const tagREG_PTRS_JQ_DAVPS& ponteiros, tagREG_TAB_JQ_DAVPS* tabela);
    HRESULT BuscaRegistrosPeriodo(const tagREG_FITLRO_JQ_DAVPS& filtro, tagREG_TAB_JQ_DAVPS* tabela);
    HRESULT GeraRelatorioDocAuxiliarVendas(uint16_t usDataIni, uint16_t usDataFin, uint16_t usPonteiroECF,
                                           const std::string& arquivoTmp, const std::string& relatorio,
                                           const std::string& razaoSocial, uint32_t lFlags);

    // The status rule of the searches: whether a header with these fields
    // passes the filter's status.
    static bool PassaStatus(uint8_t filtroStatus, uint8_t cStatus, uint8_t cECFNF, uint32_t lNumeroCupom);
    // The digest's key text of a header.
    static std::string ChaveDigest(const REG_DV_DISCO& d);

    // Converters between interface and disk records.
    void ConverteCabecalhoLeitura(const REG_DV_DISCO& in, tagREG_JQ_DAVPS* out) const;
    static void ConverteCabecalhoGravacao(const tagREG_JQ_DAVPS_FIXO& in, REG_DV_DISCO* out);
    static void ConverteItemLeitura(const REG_ID_DISCO& in, tagREG_JQ_ITENS_DAVPS* out);
    static void ConverteItemGravacao(const tagREG_JQ_ITENS_DAVPS& in, REG_ID_DISCO* out);
    static void CopiaParcela(const void* in, void* out);
    // Stores the digest of the header's fields at offset 90 (zero bytes when
    // the routine is missing).
    void GravaDigest(REG_DV_DISCO* d) const;

    HRESULT GravaItens(uint32_t posicao, uint16_t ma, const tagREG_JQ_DAVPS* registro, REG_DV_DISCO* disco);
    HRESULT GravaParcelas(uint32_t posicao, uint16_t ma, const tagREG_JQ_DAVPS* registro, REG_DV_DISCO* disco);
    HRESULT LeItens(uint32_t posicao, uint16_t ma, const REG_DV_DISCO& disco, tagREG_JQ_DAVPS* registro);
    HRESULT LeParcelas(uint32_t posicao, uint16_t ma, const REG_DV_DISCO& disco, tagREG_JQ_DAVPS* registro);
    HRESULT GravaMensagemVendedor(const std::string& caminho, const char* texto, uint32_t* offset);
    HRESULT LeMensagemVendedor(const std::string& caminho, uint32_t offset, char* destino512);
    HRESULT ObtemNumeroSequencia(uint16_t filial, uint16_t ecf, uint32_t* numero);

    // The month file of an MA, e.g. "<pasta>JQDV1407.DAT"; empty for a bad MA.
    std::string CaminhoMes(const char* prefixo, uint16_t ma) const;
    static HRESULT HR(int n);

    // The item line record: one text of the line by its field number (101-115).
    void PoeTextoLinha(int32_t campo, const std::string& texto);
    std::string TextoLinha(int32_t campo) const;
    // One line of the chosen columns from the item line record; with the
    // heading flag set the columns are also declared, then the flag is cleared.
    void EmiteCamposItem();

private:
    std::string CaminhoLog() const override;

    HRESULT ProduzRelatorioDAV(uint16_t usDataIni, uint16_t usDataFin, uint16_t usPonteiroECF, uint32_t lFlags);
    HRESULT EmiteDAV(const tagREG_JQ_DAVPS& dav, uint16_t ma);

    // Assume the folder mark of kind 3 is held.
    HRESULT GravaDAVMarcado(int32_t lPosicaoIn, const tagREG_JQ_DAVPS& registro, int32_t* lPosicaoOut);
    HRESULT LeDAVAberto(CZTArqEx& arquivo, int32_t posicao, uint16_t ma, tagREG_JQ_DAVPS* registro);
    HRESULT Marca(CZTArqMarca& marca, const std::string& caminho);

    std::string m_empresa;
    std::string m_pasta;
    int32_t m_sessao = 0;
    uint16_t m_usuario = 0;
    bool m_inicializado = false;
    CConexaoMestre m_mestre;
    std::unique_ptr<const CDigestoNuvrel> m_digesto;
    CZTSequenciaJQ m_sequencia{"JQSEQDAV.DAT"};
    LeitoresDAV m_leitores;
    VerificaSessaoDAV m_verificaSessao;
    std::function<void()> m_aoMarcar;
    CMontaRelatorio m_relatorio;
    uint8_t m_linhaItem[kLinhaItemDAV] = {};
    bool m_cabecalhoColunas = false;
};
