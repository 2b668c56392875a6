#pragma once
// The store object of one client of the cash server Bolvar: the company it is
// bound to, its six file objects, the digest routine, and the writers of
// coupons, manual-sale records and PIS/COFINS pairs.
#include <array>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "contracts/servers/IZTJQ_Caixa.h"
#include "servers/movement/cash/CaixaArquivos.h"
#include "suite/pradex/ConexaoPradex.h"
#include "suite/dunmar/ConexaoMestre.h"
#include "suite/pradex/ConexaoProduto.h"
#include "suite/pradex/ConexaoCadastros.h"
#include "suite/felvor/MontaRelatorio.h"
#include "suite/nuvrel/BibliotecaNuvrel.h"
#include "servers/shell/LogServidor.h"
#include <memory>

// The build number that a client of this server must hand to Inicializa.
constexpr uint16_t kCompilacaoCaixa = 1307;
// Error numbers of this server beyond the file layer's.
enum : int {
    ERRO_CX_COMPILACAO = 1885,   // 0x8004075D
    ERRO_CX_ATUALIZANDO = 2081,  // the data-version upgrade is under way
    ERRO_CX_ESTADO = 2081,       // today lies outside the system's days
};

// The PIS/COFINS query of the product service: product flag, the 18-byte
// request, the 100-byte answer (zeroed by the caller).
using ConsultaPisCofinsFn = std::function<HRESULT(bool produto, const uint8_t* pedido18, uint8_t* resposta100)>;
// The master-data server's integration key at (day, position).
using ConsultaChaveIntegracaoFn = std::function<HRESULT(uint16_t dia, int32_t posicao, _REG_JQ_CHAVES_INTEGRACAOPS*)>;

class IFontesRelatorioCaixa;      // cash report
struct CEstadoRelatorioCaixa;     // cash report

// Bolvar's log is JQCXLog.dat in the data folder (none before Inicializa).
class CCaixaBase : public CLogServidor {
public:
    CCaixaBase();
    virtual ~CCaixaBase();
    CCaixaBase(const CCaixaBase&) = delete;
    CCaixaBase& operator=(const CCaixaBase&) = delete;

    HRESULT Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao);
    HRESULT Finaliza();
    HRESULT SetLerFilial(int32_t flag);
    bool Inicializado() const { return m_inicializado; }

    HRESULT GravaCX(int32_t lPosicaoIn, const tagREG_JQ_CX_CCPS& reg, int32_t lNumeroSessao, int32_t* lPosicaoOut);
    HRESULT LeInfoRVM(uint32_t lPos, REG_JQ_CX_INFO_RVM_PS* saida);
    HRESULT GravaInfoRVM(uint32_t lPosIn, const REG_JQ_CX_INFO_RVM_PS& reg, uint32_t* lPosOut);
    HRESULT LePisCofins(const KEY_PIS_COFINS& chave, REG_JQ_PIS_COFINS_ITEM_PS* saida);
    // Through the interface: takes the folder mark of kind 4 itself.
    HRESULT GravaPisCofins(const KEY_PIS_COFINS& chave, const REG_JQ_PIS_COFINS_ITEM_PS& reg, KEY_PIS_COFINS* chaveOut);

    CBolvarControleArquivo& Arquivos() { return m_arquivos; }
    void GeraDigestMD5(const char* texto, char* saida33) const;
    bool TemRotinaDigest() const { return m_digesto && m_digesto->Disponivel(); }

    // Converters between interface and disk records.
    void ConverteCabecalhoGravacao(const tagREG_JQ_CX_CCPS* in, REG_CX_CC_DISCO* out) const;
    void ConverteCabecalhoLeitura(const REG_CX_CC_DISCO* in, tagREG_JQ_CX_CCPS* out) const;
    void ConverteItemGravacao(const tagREG_JQ_CX_CIPS* in, REG_CX_CI_DISCO* out) const;
    void ConverteItemLeitura(const REG_CX_CI_DISCO* in, tagREG_JQ_CX_CIPS* out) const;
    static void ConverteParcelaGravacao(const tagREG_JQ_CX_CPPS* in, REG_CX_CP_DISCO* out);
    static void ConverteParcelaLeitura(const REG_CX_CP_DISCO* in, tagREG_JQ_CX_CPPS* out);
    static void ConverteChequeGravacao(const tagREG_JQ_CX_CP_CHQPS* in, REG_CX_CQ_DISCO* out);
    static void ConverteChequeLeitura(const REG_CX_CQ_DISCO* in, tagREG_JQ_CX_CP_CHQPS* out);
    static void ConvertePisCofinsGravacao(const REG_JQ_PIS_COFINS_PS* in, REG_CX_PC_DISCO* out);
    static void ConvertePisCofinsLeitura(const REG_CX_PC_DISCO* in, REG_JQ_PIS_COFINS_PS* out);
    static void CopiaInfoRVM(const REG_JQ_CX_INFO_RVM_PS* in, REG_JQ_CX_INFO_RVM_PS* out);

    // Key texts of the digests, exactly as formatted.
    static std::string ChaveCabecalho(const REG_CX_CC_DISCO& d);
    static std::string ChaveItem(const REG_CX_CI_DISCO& d);
    // The same into a buffer of kTamanhoChave characters, ended by a zero;
    // the text's length.
    static constexpr size_t kTamanhoChave = 96;
    static size_t FormataChaveCabecalho(const REG_CX_CC_DISCO& d, char* texto);
    static size_t FormataChaveItem(const REG_CX_CI_DISCO& d, char* texto);
    // The same records' key texts of the data-version upgrade (ending at a zero character).
    static std::string ChaveCabecalhoAtualizacao(const REG_CX_CC_DISCO& d);
    static std::string ChaveItemAtualizacao(const REG_CX_CI_DISCO& d);
    // Whether a stored digest is genuine: whole, and equal (case ignored) to
    // the digest of the key text or of the upgrade's; without the routine
    // only an empty stored digest is.
    bool DigestValido(const char* guardado, size_t largura, size_t minimo, const char* chave,
                      const std::function<std::string()>& chaveAtualizacao) const;

    // The tax of a base (8 decimals) at a rate in hundredths of a percent:
    // the base kept at 4 decimals, the tax at 4 decimals, both half to even.
    static int64_t CalculaImposto(int64_t valor8, uint16_t aliquota);
    static uint16_t AliquotaCentesimos(int64_t taxaCY);

    // In place of the product connection's PIS/COFINS query (tests); an
    // empty function goes back to the connection.
    void DefineConsultaPisCofins(ConsultaPisCofinsFn f) { m_consultaPisCofins = std::move(f); }

    // --- Coupon reading, searches, cancellation, marks and cheque withdrawal
    // Readers report as movement day the day of the file they read. The
    // fiscal flag of the Fisco variants changes nothing.
    HRESULT LeCX(int32_t posicao, uint16_t dia, tagREG_JQ_CX_CCPS* saida, int fisco = 0);
    HRESULT LeCXNrCupom(int32_t numero, uint16_t ecf, uint16_t dia, tagREG_JQ_CX_CCPS* saida);
    HRESULT LeCXCHVQuemGerou(int32_t chave, tagREG_JQ_CX_CCPS* saida);
    HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_CX_CCPS& filtro, tagREG_PTRS_JQ_CXCCPS* saida, int fisco = 0);
    HRESULT BuscaRegistros(uint16_t dia, const tagREG_PTRS_JQ_CXCCPS& lista, tagREG_TAB_JQ_CX_CCPS* saida,
                           int fisco = 0);
    HRESULT BuscaCuponsPeriodo(const tagREG_FITLRO_JQ_CX_CCPS& filtro, tagREG_TAB_JQ_CX_CCPS* saida);
    // Each day of the filter's period, first to last, handed with its coupons
    // that pass the filter (a day without any reads none); the first failure,
    // of the search or of `dia`, ends the walk (the reports' period walk).
    // The next day is read on a second thread while `dia` handles one, so
    // `dia` must not use this object's cash files or searches (a report's
    // own lines and its central database connections are its own).
    using DiaDoPeriodoFn = std::function<HRESULT(uint16_t dia, const tagREG_TAB_JQ_CX_CCPS& cupons)>;
    HRESULT PercorrePeriodo(const tagREG_FITLRO_JQ_CX_CCPS& filtro, const DiaDoPeriodoFn& dia);
    bool AtendeFiltro(const tagREG_FITLRO_JQ_CX_CCPS& filtro, const REG_CX_CC_DISCO& cabecalho, uint16_t dia);
    HRESULT CancelarCX(uint16_t dia, int32_t ecf, int32_t numero, int32_t sessao, int32_t* posicaoChave);
    HRESULT MarcarCupomIntegradoFN(uint16_t dia, int32_t ecf, int32_t numero, int32_t sessao);
    HRESULT RetirarChequeCX(uint16_t dia, const tagREG_JQ_CX_CP_CHQPS& cheque);
    HRESULT VerificaIntegracoesES(const tagREG_FITLRO_JQ_CX_CCPS& filtro, tagREG_FITLRO_JQ_CX_CCPS* saida);
    // In place of the master-data server (tests); empty goes back to the connection.
    void DefineConsultaChaveIntegracao(ConsultaChaveIntegracaoFn f) { m_consultaChave = std::move(f); }
    // --- end of coupon reading, searches, cancellation, marks and cheque withdrawal

    // --- Sales history and sales reports
    HRESULT LeHistoricoVendas(const tagREG_HV_HISTORICO_VENDAS_FILTRO_ECFPS& filtro,
                              tagREG_HV_HISTORICO_VENDAS_ECFPS* saida);
    HRESULT BuscaPonteirosRelatorioNF(const tagREG_REL_NOTA_FISCALPS& registro,
                                      tagREG_HV_REL_NOTA_FISCAL_TAB_CHAVES_PS* saida);
    HRESULT GeraRelatorioVendas(const std::string& arquivoTmp, const std::string& relatorio,
                                const std::string& razaoSocial, const tagREG_FITLRO_JQ_CX_CCPS& filtro);
    HRESULT GeraRelatorioVendasQuantidade(const std::string& arquivoTmp, const std::string& relatorio,
                                          const std::string& razaoSocial, const tagREG_FITLRO_JQ_CX_CCPS& filtro);
    // The day of a seller's commission payment for a coupon of that emission day.
    static uint16_t DataPagamentoComissao(const ZT_VENDEDOR& vendedor, uint16_t emissao);
    // The sales report's line: one text per field number, zero-filled (empty) before each coupon.
    class LinhaVendas {
    public:
        static constexpr int32_t kPrimeiro = 400, kUltimo = 899;
        // A column of the report: the chosen field and its widths and kind.
        struct Coluna {
            int32_t campo;
            int32_t largura;
            int32_t tipo;
            int32_t larguraDetalhe;
            int32_t larguraSubordinada;
        };
        // The report's columns, in the order chosen: only their fields are
        // ever shown, so only they are worth making (Quer).
        void Escolhe(std::vector<Coluna> colunas) {
            m_quer.fill(false);
            for (const Coluna& c : colunas) m_quer[static_cast<size_t>(c.campo - kPrimeiro)] = true;
            m_colunas = std::move(colunas);
        }
        const std::vector<Coluna>& Colunas() const { return m_colunas; }
        // Whether the field is one of the report's columns.
        bool Quer(int32_t campo) const { return m_quer[static_cast<size_t>(campo - kPrimeiro)]; }
        // The text of a field (401..899); marks it filled.
        std::string& operator[](int32_t campo) {
            const auto i = static_cast<size_t>(campo - kPrimeiro);
            if (!m_preenchido[i]) {
                m_preenchido[i] = true;
                m_usados.push_back(campo);
            }
            return m_textos[i];
        }
        // The text of a field; empty when not filled or outside the line.
        const std::string& Texto(int32_t campo) const {
            static const std::string vazio;
            if (campo < kPrimeiro || campo > kUltimo) return vazio;
            return m_textos[static_cast<size_t>(campo - kPrimeiro)];
        }
        void Zera() {
            for (int32_t c : m_usados) {
                m_textos[static_cast<size_t>(c - kPrimeiro)].clear();
                m_preenchido[static_cast<size_t>(c - kPrimeiro)] = false;
            }
            m_usados.clear();
        }
        // The filled fields, to put back with Restaura.
        std::vector<std::pair<int32_t, std::string>> Copia() const {
            std::vector<std::pair<int32_t, std::string>> v;
            for (int32_t c : m_usados) v.emplace_back(c, m_textos[static_cast<size_t>(c - kPrimeiro)]);
            return v;
        }
        void Restaura(const std::vector<std::pair<int32_t, std::string>>& v) {
            Zera();
            for (const auto& [c, t] : v) (*this)[c] = t;
        }

    private:
        static constexpr size_t kCampos = kUltimo - kPrimeiro + 1;
        std::vector<std::string> m_textos = std::vector<std::string>(kCampos);
        std::array<bool, kCampos> m_preenchido{};
        std::array<bool, kCampos> m_quer{};
        std::vector<int32_t> m_usados;
        std::vector<Coluna> m_colunas;
    };
    // The quantity report's line (one per product position).
    struct CAMPOS_REL_VENDAS_QUANT {
        int64_t vQuantidade = 0;
        std::string filialNumero, filialNome, codigo, descricao, unidade;
        std::string codigoGrade[3], descricaoGrade[3];
    };
    void MontaLinhaVendas(bool detalhes);
    void MontaLinhaSubordinadaVendas(bool detalhes);
    void MontaLinhaVendasQuantidade(const CAMPOS_REL_VENDAS_QUANT& linha);
    CMontaRelatorio& Relatorio() { return m_relatorio; }
    // --- end of sales history and sales reports

    // --- Cash report
    HRESULT GeraRelatorioCaixa(const std::string& arquivoTmp, const std::string& relatorio,
                               const std::string& razaoSocial, const tagREG_FITLRO_JQ_CX_CCPS& filtro);
    void MontaLinhaCaixa();
    void MontaLinhaSubordinadaCaixa();
    // In place of the central database and the outside services (tests,
    // benchmark); null goes back to them.
    void DefineFontesRelatorioCaixa(std::shared_ptr<IFontesRelatorioCaixa> fontes) {
        m_fontesRelatorioCaixa = std::move(fontes);
    }
private:
    std::string CaminhoLog() const override;

    std::shared_ptr<CEstadoRelatorioCaixa> m_relatorioCaixa;
    std::shared_ptr<IFontesRelatorioCaixa> m_fontesRelatorioCaixa;
    // --- end of cash report

private:
    HRESULT GravaCXMarcado(int32_t lPosicaoIn, const tagREG_JQ_CX_CCPS& reg, int32_t* lPosicaoOut);
    HRESULT GravaItensCX(const tagREG_JQ_CX_CCPS* reg, REG_CX_CC_DISCO* disco, uint16_t dma,
                         const std::set<int32_t>& paresDoCupom);
    HRESULT GravaParcelasCX(const tagREG_JQ_CX_CCPS* reg, REG_CX_CC_DISCO* disco, uint16_t dma);
    HRESULT GravaChequesCX(const tagREG_JQ_CX_CPPS* parcela, REG_CX_CP_DISCO* disco, uint16_t dma);
    // Assumes the folder mark of kind 4 is held.
    HRESULT GravaPisCofinsMarcado(const KEY_PIS_COFINS& chave, const REG_JQ_PIS_COFINS_ITEM_PS& reg,
                                  KEY_PIS_COFINS* chaveOut);
    HRESULT SolicitaNSU(int32_t posicaoPrevista, const REG_CX_CC_DISCO& disco, uint16_t filial, uint32_t* nsu);
    // The folder is not at this build's data version, or an upgrade step is
    // pending (the reason logged): writers answer 2081 under their mark.
    bool AtualizacaoPendente() const;
    int ConfereFilhosDoDia(CJQArqCupomCabecalho& cc, int quantidade, uint16_t dma);
    HRESULT ConsultaPisCofins(bool produto, const uint8_t* pedido18, uint8_t* resposta100);
    std::string Caminho(CJQArquivo& a) const;
    // --- Coupon reading, searches, cancellation, marks and cheque withdrawal
    // `arquivoVisto`: the day's header file was found earlier in the same
    // call (a list of one day's coupons looks for the file once).
    HRESULT LeCXLido(int32_t posicao, uint16_t dia, tagREG_JQ_CX_CCPS* saida, bool arquivoVisto = false);
    // Whether a stored digest of `n` characters equals the digest of `chave`, case ignored.
    bool DigestConfere(const char* guardado, size_t n, const char* chave) const;
    HRESULT LeCupomDoDisco(const REG_CX_CC_DISCO& disco, int32_t posicao, uint16_t dia, tagREG_JQ_CX_CCPS* saida);
    HRESULT LeItensCX(const REG_CX_CC_DISCO* disco, tagREG_JQ_CX_CCPS* saida, uint16_t dia);
    HRESULT LeParcelasCX(const REG_CX_CC_DISCO* disco, tagREG_JQ_CX_CCPS* saida, uint16_t dia);
    HRESULT LeChequesCX(const REG_CX_CP_DISCO* disco, tagREG_JQ_CX_CPPS* saida, uint16_t dia);
    HRESULT LeFilial(uint16_t ecf, uint16_t* filial);
    HRESULT ConsultaChaveIntegracao(uint16_t dia, int32_t posicao, _REG_JQ_CHAVES_INTEGRACAOPS* chave);
    // Rewrites a coupon read under the mark: its PIS/COFINS pairs and cheques stay in place.
    HRESULT RegravaMarcado(const tagREG_JQ_CX_CCPS& cupom);
    std::map<uint16_t, uint16_t> m_filiaisDaChamada;   // ECF -> branch, within one call
    bool m_regravacaoNoLugar = false;
    CConexaoMestre m_mestre;
    ConsultaChaveIntegracaoFn m_consultaChave;
    // --- end of coupon reading, searches, cancellation, marks and cheque withdrawal

    std::string m_empresa;
    int32_t m_sessao = 0;
    uint16_t m_usuario = 0;
    std::unique_ptr<const CDigestoNuvrel> m_digesto;
    int32_t m_lerFilial = 0;
    bool m_inicializado = false;
    CBolvarControleArquivo m_arquivos;
    CConexaoEmissora m_emissora;
    CConexaoProduto m_produto;
    ConsultaPisCofinsFn m_consultaPisCofins;
    // --- Sales history and sales reports: the report builder, the line records and their flags.
    friend class CRelatorioVendasPeriodo;   // the sales report's walk over its period
    HRESULT CamposVendasItem(class CRelatorioMemo& memo, const tagREG_JQ_CX_CCPS& cupom, const tagREG_JQ_CX_CIPS& item,
                             const tagREG_EMISSORPS& emissora, const ZT_VENDEDOR* vendedor, uint16_t hoje,
                             const std::string& pagamentoComissao);
    CMontaRelatorio m_relatorio;
    LinhaVendas m_linhaVendas;
    uint8_t m_linhaAberta = 0;
    int32_t m_detalhesColunas = 0;
    // --- end of sales history and sales reports
};

// SEV, FAC and COD of an HRESULT, as the log lines give them.
inline int SevHR(HRESULT hr) { return static_cast<int>((static_cast<uint32_t>(hr) >> 31) & 1u); }
inline int FacHR(HRESULT hr) { return static_cast<int>((static_cast<uint32_t>(hr) >> 16) & 0x1FFFu); }
inline int CodHR(HRESULT hr) { return static_cast<int>(static_cast<uint32_t>(hr) & 0xFFFFu); }
