#pragma once
// What one report call of the cash server reads from outside: every
// central-database record, grid text, pre-sale and order document is read
// once per distinct key and kept for the rest of the call (of a pre-sale and
// an order document only what the report shows); a failed read is
// kept with its HRESULT, so every later use of that key fails the same way
// (and ends the report where the report says) without asking again.
//
// One connection of each kind per report: Abre opens the report's
// connections in the report's order; a kind the report did not open (the
// representative's, the pre-sale server's, the quantity report's service
// units) is opened on its first use and stays open until Finaliza. A failed
// opening is kept too.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "contracts/servers/IZTJQ_APL.h"
#include "platform/win/WinTypes.h"
#include "suite/pradex/ConexaoCadastros.h"
#include "suite/pradex/ConexaoCliente.h"
#include "suite/pradex/ConexaoFormaPagamento.h"
#include "suite/pradex/ConexaoPradex.h"
#include "suite/pradex/ConexaoProduto.h"
#include "suite/pradex/ConexaoRelatorios.h"
#include "suite/pradex/ServicosRelatorio.h"

class CConexaoGavrin;

enum class ConexaoRelatorio {
    produto,
    servico,
    filial,
    vendedor,
    cliente,
    condicao,
    grade,
    natureza,
    emissora,
    quorvo,
    unidadeServico,
    representante,
    gavrin,
};

class CRelatorioMemo {
public:
    CRelatorioMemo(std::string empresa, uint16_t usuario, int32_t sessao);
    ~CRelatorioMemo();
    CRelatorioMemo(const CRelatorioMemo&) = delete;
    CRelatorioMemo& operator=(const CRelatorioMemo&) = delete;

    // Opens the connections in this order; the first failure closes every
    // connection and is returned.
    HRESULT Abre(const std::vector<ConexaoRelatorio>& ordem);
    // Opens one kind now (S_OK when open already; a failure is kept).
    HRESULT AbreConexao(ConexaoRelatorio tipo);
    // Closes every connection and releases the outside services; the reads
    // kept stay.
    void Finaliza();

    // Central-database records. The record pointer stays valid until the
    // memo goes; on failure it points at the zeroed record.
    HRESULT Vendedor(int32_t ponteiro, const ZT_VENDEDOR** r);
    HRESULT Cliente(int32_t ponteiro, const ZTCFRT** r);
    HRESULT Representante(int32_t ponteiro, const ZTCFRT** r);
    HRESULT Condicao(int32_t ponteiro, const _REG_COND_PAGTOPS** r);
    HRESULT FormaPagamento(int32_t ponteiro, const _REG_DOCUMENTOPS** r);
    HRESULT Emissora(int32_t ponteiro, const tagREG_EMISSORPS** r);
    HRESULT Filial(uint16_t numero, const tagREG_FILIALPS** r);
    HRESULT ProdutoLight(int32_t ponteiro, uint16_t tabela, const _REG_PRODUTOLITEPS** r);
    HRESULT Produto(int32_t ponteiro, uint16_t tabela, const _REG_PRODUTOPS** r);
    HRESULT Servico(int32_t ponteiro, uint16_t tabela, const _REG_SERVICOSPS** r);
    HRESULT TabelaPreco(bool produto, uint16_t tabela, const REG_HV_TABELA_PRECOPS** r);
    // Units: through the product connection's query (72 bytes, sales report;
    // 76 bytes, cash report) or the service-unit connection (quantity report).
    HRESULT UnidadeRelatorio(uint16_t unidade, const REG_HV_UNIDADE_RELATORIOPS** r);
    HRESULT Unidade(uint16_t unidade, const REG_HV_UNIDADEPS** r);
    HRESULT UnidadeServico(uint16_t unidade, const REG_HV_UNIDADEPS** r);
    HRESULT ItemGrade(uint16_t grade, uint16_t item, const _REG_ITENS_GRADE_PRODUTOPS** r);
    HRESULT Natureza(uint16_t ponteiro, uint16_t dia, const tagREG_NATUREZAPS** r);
    HRESULT TiposSistemas(const TIPOS_SISTEMAS** r);

    // Outside services: created and initialised once (a failure is kept).
    HRESULT AbreServicoGrade();
    HRESULT TextoGrade(uint16_t tipoGrade, uint16_t item, const REG_TEXTO_GRADEPS** r);
    // Pre-sales and order documents are one per coupon: of them only what
    // the reports show is kept (an order document's record alone is over
    // 2 KB, a year's of them tens of MB).
    HRESULT AbreServicoDocumento();
    // The number of an order's document ("" when the read failed).
    HRESULT NumeroDocumentoPedido(int32_t chavePedido, const std::string** numero);
    // The documents of these orders not read yet, read together (in calls of
    // at most kMaxChavesDocumentos keys) and kept as NumeroDocumentoPedido
    // keeps each; nothing is kept of a call that fails or whose answer is
    // not one entry per key asked, in order: those keys are read alone
    // when asked.
    void AntecipaDocumentosPedido(const std::vector<uint32_t>& chavesPedido);
    // The order key of a coupon's pre-sale (position, month code) from the
    // pre-sale server (0 when the read failed).
    HRESULT ChavePedidoPreVenda(int32_t posicao, uint16_t mesAno, const uint32_t** chave);

    const std::string& Empresa() const { return m_empresa; }

private:
    // A key's hash: a number as it is, a pair as both halves side by side.
    struct Espalha {
        template <class A>
        size_t operator()(const A& a) const {
            return std::hash<A>{}(a);
        }
        template <class A, class B>
        size_t operator()(const std::pair<A, B>& p) const {
            return (static_cast<size_t>(static_cast<uint32_t>(p.first)) << 16) ^ static_cast<size_t>(p.second);
        }
    };
    // Looked up for every coupon and item of the period: hashed, not
    // ordered. The index holds only the key and where its entry lies, so a
    // lookup walks small nodes, not nodes spread over a record's cache
    // lines (a record beside its key is up to a kilobyte). An entry's place
    // never moves, so the record pointers handed out stay valid as the
    // table grows.
    template <class K, class R>
    struct Tabela {
        struct Entrada {
            HRESULT hr = S_OK;
            R registro{};
        };
        std::unordered_map<K, Entrada*, Espalha> indice;
        std::deque<Entrada> entradas;
    };
    template <class K, class R, class F>
    static HRESULT Memo(Tabela<K, R>& t, const K& chave, const R** r, F&& le);

    std::string m_empresa;
    uint16_t m_usuario;
    int32_t m_sessao;

    std::map<ConexaoRelatorio, HRESULT> m_aberturas;
    std::unique_ptr<CConexaoProduto> m_produto;
    std::unique_ptr<CConexaoServico> m_servico;
    std::unique_ptr<CConexaoFilial> m_filial;
    std::unique_ptr<CConexaoVendedor> m_vendedor;
    std::unique_ptr<CConexaoCliente> m_cliente;
    std::unique_ptr<CConexaoCondicaoPagamento> m_condicao;
    std::unique_ptr<CConexaoGradesProduto> m_grade;
    std::unique_ptr<CConexaoNatureza> m_natureza;
    std::unique_ptr<CConexaoEmissora> m_emissora;
    std::unique_ptr<CConexaoQuorvo> m_quorvo;
    std::unique_ptr<CConexaoUnidadeMedidaServico> m_unidadeServico;
    std::unique_ptr<CConexaoRepresentante> m_representante;
    std::unique_ptr<CConexaoGavrin> m_gavrin;
    std::unique_ptr<IZTServicoGrade> m_servicoGrade;
    std::unique_ptr<IZTDocumentoPedido> m_servicoDocumento;
    bool m_servicoGradeTentado = false;
    HRESULT m_hrServicoGrade = S_OK;
    bool m_servicoDocumentoTentado = false;
    HRESULT m_hrServicoDocumento = S_OK;

    Tabela<int32_t, ZT_VENDEDOR> m_vendedores;
    Tabela<int32_t, ZTCFRT> m_clientes;
    Tabela<int32_t, ZTCFRT> m_representantes;
    Tabela<int32_t, _REG_COND_PAGTOPS> m_condicoes;
    Tabela<int32_t, _REG_DOCUMENTOPS> m_formas;
    Tabela<int32_t, tagREG_EMISSORPS> m_emissoras;
    Tabela<uint16_t, tagREG_FILIALPS> m_filiais;
    Tabela<std::pair<int32_t, uint16_t>, _REG_PRODUTOLITEPS> m_produtosLight;
    Tabela<std::pair<int32_t, uint16_t>, _REG_PRODUTOPS> m_produtos;
    Tabela<std::pair<int32_t, uint16_t>, _REG_SERVICOSPS> m_servicos;
    Tabela<std::pair<bool, uint16_t>, REG_HV_TABELA_PRECOPS> m_tabelas;
    Tabela<uint16_t, REG_HV_UNIDADE_RELATORIOPS> m_unidadesRelatorio;
    Tabela<uint16_t, REG_HV_UNIDADEPS> m_unidades;
    Tabela<uint16_t, REG_HV_UNIDADEPS> m_unidadesServico;
    Tabela<std::pair<uint16_t, uint16_t>, _REG_ITENS_GRADE_PRODUTOPS> m_itensGrade;
    Tabela<std::pair<uint16_t, uint16_t>, tagREG_NATUREZAPS> m_naturezas;
    Tabela<int, TIPOS_SISTEMAS> m_tiposSistemas;
    Tabela<std::pair<uint16_t, uint16_t>, REG_TEXTO_GRADEPS> m_textosGrade;
    Tabela<int32_t, std::string> m_documentos;
    Tabela<std::pair<int32_t, uint16_t>, uint32_t> m_preVendas;
};

class CMontaRelatorio;

// The report builder during one report: opened with the cash server's module
// "JQ", closed on every path (the destructor closes it when the report ends
// early), and a report file only from a production that succeeded (the
// builder writes beside the file and renames; a failure leaves none).
class CProducaoRelatorio {
public:
    explicit CProducaoRelatorio(CMontaRelatorio& montador) : m_montador(montador) {}
    ~CProducaoRelatorio();
    CProducaoRelatorio(const CProducaoRelatorio&) = delete;
    CProducaoRelatorio& operator=(const CProducaoRelatorio&) = delete;

    // The builder's initialisation; its failure closes it again.
    HRESULT Abre(const std::string& empresa, uint16_t usuario, int32_t sessao, const std::string& razaoSocial,
                 const std::string& idRelatorio, const std::string& arquivoTmp, const std::string& relatorio);
    // Produces the report and closes the builder; the production's HRESULT.
    HRESULT Gera();

private:
    CMontaRelatorio& m_montador;
    bool m_aberto = false;
};
