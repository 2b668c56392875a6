// The refresh entries: each rewrites one group of local master-data files
// from the central database. Rows go out in pointer order (children in their
// own order, right after one another), so the same data always gives the same
// bytes; a parent names its children by first record and count.
#include <soci/soci.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "suite/centraldb/LinhaBase.h"
#include "contracts/bridge/Rostal.h"
#include "suite/rostal/RostalComum.h"

namespace {

using Linhas = soci::rowset<soci::row>;

// Binds the company to :e and nothing else, so each query passed here must name :e once and take
// no other parameter. Queries that also filter by tipo prepare their own statement. The rows are
// fetched while the caller iterates, not all beforehand.
Linhas Consulta(CConexaoRostal& c, const std::string& sql) {
    const std::string& empresa = c.EmpresaBase();
    return (c.Sessao().prepare << sql, soci::use(empresa, "e"));
}

// Record numbers in file 19 of the messages, by pointer: the till names its
// coupon message by record number.
std::map<long long, uint16_t> RegistrosMensagens(CConexaoRostal& c) {
    std::map<long long, uint16_t> registros;
    // Record numbers start at 1, which leaves 0 free to mean "no message". Messages with pointers
    // 3, 8 and 12 get records 1, 2 and 3.
    uint16_t n = 0;
    // The filter and the order must stay the same as in the query of Mensagens, which writes the
    // file these numbers point into; a difference between the two would make the numbers name
    // other messages.
    for (const soci::row& r : Consulta(c, "SELECT ponteiro FROM mensagem WHERE empresa = :e ORDER BY ponteiro"))
        registros[ZtInteiro(r, 0)] = ++n;
    return registros;
}

// A pointer that names no message of the company, 0 included when no message has it, gives 0, so
// the record written never points past the message file.
uint16_t RegistroMensagem(const std::map<long long, uint16_t>& registros, long long ponteiro) {
    const auto it = registros.find(ponteiro);
    return it == registros.end() ? 0 : it->second;
}

// Children by their parent's key: every child in one list ordered by key,
// each parent's in their row order.
template <typename R>
class CFilhos {
public:
    // The two lists grow together: the key at one index belongs to the record at the same index.
    // Every other method relies on that pairing, so neither list may be changed alone.
    void Adiciona(long long chave, const R& registro) {
        m_chaves.push_back(chave);
        m_registros.push_back(registro);
    }
    // After the last Adiciona. The queries ask for their rows by key; rows
    // that came otherwise are put in key order, each key's in row order.
    void Ordena() {
        // Rows that came in key order, equal neighbours included, need no work and no second copy
        // of the records.
        if (std::is_sorted(m_chaves.begin(), m_chaves.end())) return;
        // Sorts positions instead of the records, so that one order can be applied to both lists.
        // Keys 5, 2, 5 give positions 1, 0, 2 and then keys 2, 5, 5. The sort has to be stable: it
        // keeps the two children of key 5 in the order in which their rows came.
        std::vector<size_t> ordem(m_chaves.size());
        for (size_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
        std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) { return m_chaves[a] < m_chaves[b]; });
        std::vector<long long> chaves;
        std::vector<R> registros;
        chaves.reserve(ordem.size());
        registros.reserve(ordem.size());
        // Both lists are rebuilt from the same positions, which keeps each key beside its record.
        for (size_t i : ordem) {
            chaves.push_back(m_chaves[i]);
            registros.push_back(m_registros[i]);
        }
        m_chaves = std::move(chaves);
        m_registros = std::move(registros);
    }
    size_t Total() const { return m_registros.size(); }
    // The first of `chave`'s children and their count (0 when none).
    const R* De(long long chave, size_t* quantidade) const {
        // A binary search, valid only on ordered keys, which is why Ordena must run first. With
        // keys 2, 5, 5 a search for 5 finds positions 1 to 3, so the count is 2 and the first
        // child is at index 1.
        const auto [inicio, fim] = std::equal_range(m_chaves.begin(), m_chaves.end(), chave);
        *quantidade = static_cast<size_t>(fim - inicio);
        // For a key without children this is only the place where one would go, possibly past the
        // last record, so callers must look at the count before reading through it. The pointer is
        // good until the list is changed or destroyed.
        return m_registros.data() + (inicio - m_chaves.begin());
    }

private:
    std::vector<long long> m_chaves;
    std::vector<R> m_registros;
};

// Loads a whole child table in one query, so that the parent loops look children up in memory
// instead of querying once per parent. Column 0 of the query must be the parent's key; monta fills
// the record from the columns after it.
template <typename R, typename Monta>
CFilhos<R> Filhos(CConexaoRostal& c, const std::string& sql, Monta monta) {
    CFilhos<R> filhos;
    for (const soci::row& r : Consulta(c, sql)) {
        // Starts from zeros, so a field that monta does not set is 0 in the file and not leftover
        // memory.
        R registro{};
        monta(r, registro);
        filhos.Adiciona(ZtInteiro(r, 0), registro);
    }
    // Must come before the list is handed out, since the search by key depends on it.
    filhos.Ordena();
    return filhos;
}

// Appends a parent's children to the child file; the first record number
// (0 when there is none) and the count for the parent.
template <typename R>
int32_t Acrescenta(CArquivoRegistros<R>& arquivo, const CFilhos<R>& filhos, long long chave, int* quantidade) {
    size_t n = 0;
    const R* primeiroFilho = filhos.De(chave, &n);
    *quantidade = static_cast<int>(n);
    // The parent of no children gets first record 0, which cannot be mistaken for a record because
    // numbering starts at 1.
    if (n == 0) return 0;
    // Taken before the append, while the file still ends at the previous parent's last child. With
    // 4 records already there and 3 children to add, the parent gets first record 5 and count 3,
    // the children become records 5 to 7, and the next parent with children starts at 8.
    const int32_t primeiro = static_cast<int32_t>(arquivo.Quantidade()) + 1;
    arquivo.Acrescenta(primeiroFilho, n);
    return primeiro;
}

// The number of rows a query counts (a size to reserve; 0 when none).
size_t Contagem(CConexaoRostal& c, const std::string& sql) {
    long long n = 0;
    // COUNT gives a single row; should there be none, n keeps its 0. The value only sizes a
    // reservation and does not limit how many records are written.
    for (const soci::row& r : Consulta(c, sql)) n = ZtInteiro(r, 0);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// Takes the field's size from its type, so campo must be an array member itself; through a
// pointer, sizeof would give the size of the pointer and not of the text field.
#define ROSTAL_TEXTO(campo, linha, i) RostalCopiaTexto(campo, sizeof campo, ZtTexto(linha, i))

bool MestreECF(CConexaoRostal& c, const std::string& arqMestreECF) {
    // Loaded once before the main query, because the record has to carry the message's place in
    // the message file and not its database pointer.
    const auto mensagens = RegistrosMensagens(c);
    // Declared outside the loop because the file always has exactly one record: a company without
    // a row in mestre_ecf gets one with every field 0.
    REG_DPL_MESTRE_ECF m{};
    // The LEFT JOIN keeps the main row when the company has nothing in mestre_ecf_caixa, and
    // COALESCE then gives 0 for its three columns. A plain JOIN would lose the whole configuration
    // in that case.
    for (const soci::row& r :
         Consulta(c, "SELECT m.codigo_cliente, m.desconto_maximo, m.tipo_desconto, m.forma_pgto, m.cond_pgto,"
                     " m.tab_preco_produto, m.tab_preco_servico, m.mensagem_cupom, m.pergunta_cliente,"
                     " m.pergunta_abrir_cupom, m.pergunta_vendedor, m.pergunta_consumidor, m.fechamento_resumido,"
                     " m.mostra_pre_venda, m.altera_tabela_preco, m.inicio_horario_verao, m.fim_horario_verao,"
                     " m.texto16, COALESCE(x.pede_administradora, 0), COALESCE(x.desconto_unitario_percentual, 0),"
                     " COALESCE(x.pre_venda_sem_confirmacao, 0)"
                     " FROM mestre_ecf m LEFT JOIN mestre_ecf_caixa x ON x.empresa = m.empresa"
                     " WHERE m.empresa = :e")) {
        // Columns are read by position, here and in the functions below. A column added to a
        // SELECT belongs at its end, or all the indexes after it have to move too.
        m.iCodigoCliente = static_cast<uint16_t>(ZtInteiro(r, 0));
        m.vDescontoMaximo = ZtInteiro(r, 1);
        m.cTipoDescontoMaximo = static_cast<uint8_t>(ZtInteiro(r, 2));
        m.iFormaPgto = static_cast<uint16_t>(ZtInteiro(r, 3));
        m.iCondicaoPgto = static_cast<uint16_t>(ZtInteiro(r, 4));
        m.iTabPrecoProduto = static_cast<uint16_t>(ZtInteiro(r, 5));
        m.iTabPrecoServico = static_cast<uint16_t>(ZtInteiro(r, 6));
        m.iMensagemCupom = RegistroMensagem(mensagens, ZtInteiro(r, 7));
        m.cPerguntaCliente = static_cast<uint8_t>(ZtInteiro(r, 8));
        m.cPerguntaAbrirCupom = static_cast<uint8_t>(ZtInteiro(r, 9));
        m.cPerguntaVendedor = static_cast<uint8_t>(ZtInteiro(r, 10));
        m.cPerguntaConsumidor = static_cast<uint8_t>(ZtInteiro(r, 11));
        m.cFechamentoResumido = static_cast<uint8_t>(ZtInteiro(r, 12));
        // This field is a letter where its neighbours are numbers: any value but 0 becomes 'S',
        // and 0 becomes 'N'.
        m.cMostraPreVenda = ZtInteiro(r, 13) ? 'S' : 'N';
        m.cPodeAlterarTabelaPreco = static_cast<uint8_t>(ZtInteiro(r, 14));
        m.iInicioHorarioVerao = static_cast<uint16_t>(ZtInteiro(r, 15));
        m.iFimHorarioVerao = static_cast<uint16_t>(ZtInteiro(r, 16));
        ROSTAL_TEXTO(m.cTexto16, r, 17);
        // Only an exact 1 sets these three flags; a 2, for example, is written as 0 instead of
        // being passed on as it is.
        m.cFlag32 = ZtInteiro(r, 18) == 1 ? 1 : 0;
        m.cFlag33 = ZtInteiro(r, 19) == 1 ? 1 : 0;
        m.cFlag34 = ZtInteiro(r, 20) == 1 ? 1 : 0;
    }
    // The queries are finished by now, so an exception while reading leaves before any file has
    // been handed over. Conclui comes last and its answer is the result of the refresh.
    CArquivosNovos novos;
    novos.Registros(arqMestreECF, std::vector<REG_DPL_MESTRE_ECF>{m});
    return novos.Conclui();
}

// Writes the printers and their tax rates as a pair of files. Each printer names its rates by
// record number in the second file, so the two only make sense when they come from the same run.
bool Emissores(CConexaoRostal& c, const std::string& arqECF, const std::string& arqECFAliq) {
    const auto mensagens = RegistrosMensagens(c);
    // The second sort column, ordem, fixes the order of the rates within a printer; the stable
    // order of the child list carries it through to the file.
    const auto aliquotas = Filhos<REG_DPL_ECF_ALIQ>(
        c, "SELECT ecf, aliquota, codigo, iss FROM ecf_aliquota WHERE empresa = :e ORDER BY ecf, ordem",
        [](const soci::row& r, REG_DPL_ECF_ALIQ& a) {
            a.vAliquota = ZtInteiro(r, 1);
            ROSTAL_TEXTO(a.cCodigo, r, 2);
            a.cISS = static_cast<uint8_t>(ZtInteiro(r, 3));
        });
    std::vector<REG_DPL_ECF> ecfs;
    // The total of all rates is the most this file can need: a rate is copied only when its
    // printer turns up in the loop below, and one whose printer has no row in ecf is left out.
    CArquivoRegistros<REG_DPL_ECF_ALIQ> arquivoAliquotas(aliquotas.Total());
    for (const soci::row& r :
         Consulta(c, "SELECT ponteiro, filial, numero_serie, desconto_maximo, modulo_tef, mfd, verifica_gaveta,"
                     " tab_preco_produto, mensagem_cupom, testa_conexao, coleta_leitura_x, bloqueado, codigo_nf,"
                     " texto16 FROM ecf WHERE empresa = :e ORDER BY ponteiro")) {
        REG_DPL_ECF e{};
        // Kept at full width because the child list is keyed by the full pointer, while the record
        // takes only 16 bits of it.
        const long long ponteiro = ZtInteiro(r, 0);
        e.lPonteiroECF = static_cast<uint16_t>(ponteiro);
        e.iFilial = static_cast<uint16_t>(ZtInteiro(r, 1));
        ROSTAL_TEXTO(e.cNumeroSerie, r, 2);
        e.vDescontoMaximo = ZtInteiro(r, 3);
        e.cModuloTEF = static_cast<uint8_t>(ZtInteiro(r, 4));
        e.cMFD = static_cast<uint8_t>(ZtInteiro(r, 5));
        e.cVerificaGaveta = static_cast<uint8_t>(ZtInteiro(r, 6));
        e.iTabPrecoProduto = static_cast<uint16_t>(ZtInteiro(r, 7));
        // As in MestreECF, the database pointer is turned into a record number of the message
        // file.
        e.iMensagemCupom = RegistroMensagem(mensagens, ZtInteiro(r, 8));
        e.cTestaConexao = static_cast<uint8_t>(ZtInteiro(r, 9));
        e.cColetaLeituraX = static_cast<uint8_t>(ZtInteiro(r, 10));
        e.cBloqueado = static_cast<uint8_t>(ZtInteiro(r, 11));
        e.iCodigoNF = static_cast<uint16_t>(ZtInteiro(r, 12));
        ROSTAL_TEXTO(e.cTexto16, r, 13);
        int n = 0;
        // Appending inside the printer loop is what puts the rates in printer order and next to
        // one another, as a first record and a count require.
        e.lPonteiroAliquotas = Acrescenta(arquivoAliquotas, aliquotas, ponteiro, &n);
        e.iQtdAliquotas = static_cast<uint16_t>(n);
        ecfs.push_back(e);
    }
    CArquivosNovos novos;
    novos.Registros(arqECF, ecfs);
    // The file's contents are moved out here, so arquivoAliquotas must not be used afterwards.
    novos.Registros(arqECFAliq, std::move(arquivoAliquotas));
    return novos.Conclui();
}

bool Clientes(CConexaoRostal& c, const std::string& arqClientes) {
    std::vector<REG_DPL_CLIENTES> clientes;
    // The state is kept in a table of its own, and a client may have no row there. The LEFT JOIN
    // keeps such a client, and COALESCE turns the missing state into an empty text instead of a
    // null.
    for (const soci::row& r :
         Consulta(c, "SELECT c.ponteiro, c.codigo, c.nome, c.cpf_cnpj, c.endereco, c.bloqueado, c.tab_preco_produto,"
                     " c.tab_preco_servico, c.forma_pgto, c.cond_pgto, COALESCE(u.uf, '') FROM cliente c"
                     " LEFT JOIN cliente_uf u ON u.empresa = c.empresa AND u.cliente = c.ponteiro"
                     " WHERE c.empresa = :e ORDER BY c.ponteiro")) {
        REG_DPL_CLIENTES k{};
        k.lPonteiroCliente = static_cast<uint32_t>(ZtInteiro(r, 0));
        ROSTAL_TEXTO(k.cCodigo, r, 1);
        ROSTAL_TEXTO(k.cNome, r, 2);
        ROSTAL_TEXTO(k.cCPF_CNPJ, r, 3);
        ROSTAL_TEXTO(k.cEndereco, r, 4);
        k.cBloqueado = static_cast<uint8_t>(ZtInteiro(r, 5));
        k.lTabPrecoProduto = static_cast<uint32_t>(ZtInteiro(r, 6));
        k.lTabPrecoServico = static_cast<uint32_t>(ZtInteiro(r, 7));
        k.iFormaPgto = static_cast<uint16_t>(ZtInteiro(r, 8));
        k.iCondicaoPgto = static_cast<uint16_t>(ZtInteiro(r, 9));
        ROSTAL_TEXTO(k.cUF, r, 10);
        clientes.push_back(k);
    }
    CArquivosNovos novos;
    novos.Registros(arqClientes, clientes);
    return novos.Conclui();
}

// Sellers have no children, so their records are collected in a plain list and written as one
// file. A company without sellers still hands its file over, with an empty list.
bool Vendedores(CConexaoRostal& c, const std::string& arqVendedores) {
    std::vector<REG_DPL_VENDEDORES> vendedores;
    for (const soci::row& r :
         Consulta(c, "SELECT ponteiro, codigo, nome FROM vendedor WHERE empresa = :e ORDER BY ponteiro")) {
        REG_DPL_VENDEDORES v{};
        v.iPonteiroVendedor = static_cast<uint16_t>(ZtInteiro(r, 0));
        ROSTAL_TEXTO(v.cCodigo, r, 1);
        ROSTAL_TEXTO(v.cNome, r, 2);
        vendedores.push_back(v);
    }
    CArquivosNovos novos;
    novos.Registros(arqVendedores, vendedores);
    return novos.Conclui();
}

bool FormasPgto(CConexaoRostal& c, const std::string& arqFormaPgto) {
    std::vector<REG_DPL_FORMAPGTO> formas;
    for (const soci::row& r :
         Consulta(c, "SELECT ponteiro, nome, texto, config68, tipo, coleta_total, tef, config74, valor94"
                     " FROM forma_pgto WHERE empresa = :e ORDER BY ponteiro")) {
        // A new zeroed record for each row: nothing carries over from the previous form of
        // payment, and bytes that no column fills are the same in every run.
        REG_DPL_FORMAPGTO f{};
        f.iPonteiroFormaPgto = static_cast<uint16_t>(ZtInteiro(r, 0));
        ROSTAL_TEXTO(f.cNome, r, 1);
        ROSTAL_TEXTO(f.cTexto2, r, 2);
        f.cConfig68 = static_cast<uint8_t>(ZtInteiro(r, 3));
        f.cTipo = static_cast<uint8_t>(ZtInteiro(r, 4));
        f.cColetaTotal = static_cast<uint8_t>(ZtInteiro(r, 5));
        f.cTEF = static_cast<uint8_t>(ZtInteiro(r, 6));
        f.cConfig74 = static_cast<uint8_t>(ZtInteiro(r, 7));
        f.iValor94 = static_cast<uint16_t>(ZtInteiro(r, 8));
        formas.push_back(f);
    }
    CArquivosNovos novos;
    novos.Registros(arqFormaPgto, formas);
    return novos.Conclui();
}

// Writes five files in one go: the conditions, their items, and three for the short closing, which
// are its forms of payment (f37), its cards (f38) and its conditions (f39).
bool CondicoesPgto(CConexaoRostal& c, const std::string& arqCondPgto, const std::string& arqCondPgtoItens, const std::string& f37,
                   const std::string& f38, const std::string& f39) {
    const auto itens = Filhos<REG_DPL_CONDPGTO_ITENS>(
        c, "SELECT cond_pgto, valor0, valor2 FROM cond_pgto_item WHERE empresa = :e ORDER BY cond_pgto, ordem",
        [](const soci::row& r, REG_DPL_CONDPGTO_ITENS& i) {
            i.iValor0 = static_cast<uint16_t>(ZtInteiro(r, 1));
            i.iValor2 = static_cast<uint16_t>(ZtInteiro(r, 2));
        });
    std::vector<REG_DPL_CONDPGTO> condicoes;
    CArquivoRegistros<REG_DPL_CONDPGTO_ITENS> arquivoItens(itens.Total());
    for (const soci::row& r :
         Consulta(c, "SELECT ponteiro, valor4, codigo, descricao, texto, config135, config136, config137,"
                     " config138 FROM cond_pgto WHERE empresa = :e ORDER BY ponteiro")) {
        REG_DPL_CONDPGTO k{};
        const long long ponteiro = ZtInteiro(r, 0);
        k.iPonteiroCondPgto = static_cast<uint16_t>(ponteiro);
        k.iValor4 = static_cast<uint16_t>(ZtInteiro(r, 1));
        ROSTAL_TEXTO(k.cTexto8, r, 2);
        ROSTAL_TEXTO(k.cTexto20, r, 3);
        ROSTAL_TEXTO(k.cTexto102, r, 4);
        k.cConfig135 = static_cast<uint8_t>(ZtInteiro(r, 5));
        k.cConfig136 = static_cast<uint8_t>(ZtInteiro(r, 6));
        k.cConfig137 = static_cast<uint8_t>(ZtInteiro(r, 7));
        k.cConfig138 = static_cast<uint8_t>(ZtInteiro(r, 8));
        int n = 0;
        // The item file is numbered across all conditions. Three conditions with 2, 0 and 3 items
        // get first record and count 1 and 2, then 0 and 0, then 3 and 3. Here the first record is
        // stored in 16 bits and the count in 8, narrower than in the other parent records.
        k.iPonteiroItens = static_cast<uint16_t>(Acrescenta(arquivoItens, itens, ponteiro, &n));
        k.cQtdItens = static_cast<uint8_t>(n);
        condicoes.push_back(k);
    }
    // One row of fechamento_resumido fills both records, columns 0 to 3 the first and 4 to 8 the
    // second. They are declared outside the loop so that a company without that row still gets
    // both files, with one zeroed record in each.
    REG_DPL_FECHA_RESUMIDO_FPGTO formas{};
    REG_DPL_FECHA_RESUMIDO_CNDPGTO resumidas{};
    for (const soci::row& r :
         Consulta(c, "SELECT fpgto_dinheiro, fpgto_cheque, fpgto_ticket, fpgto_vale, cond_uma, cond_duas, cond_tres,"
                     " cond_quatro, cond_cinco FROM fechamento_resumido WHERE empresa = :e")) {
        formas.iPtrFPgtoDinheiro = static_cast<uint16_t>(ZtInteiro(r, 0));
        formas.iPtrFPgtoCheque = static_cast<uint16_t>(ZtInteiro(r, 1));
        formas.iPtrFPgtoTicket = static_cast<uint16_t>(ZtInteiro(r, 2));
        formas.iPtrFPgtoVale = static_cast<uint16_t>(ZtInteiro(r, 3));
        resumidas.iPtrCndPgtoUma = static_cast<uint16_t>(ZtInteiro(r, 4));
        resumidas.iPtrCndPgtoDuas = static_cast<uint16_t>(ZtInteiro(r, 5));
        resumidas.iPtrCndPgtoTreis = static_cast<uint16_t>(ZtInteiro(r, 6));
        resumidas.iPtrCndPgtoQuatro = static_cast<uint16_t>(ZtInteiro(r, 7));
        resumidas.iPtrCndPgtoCinco = static_cast<uint16_t>(ZtInteiro(r, 8));
    }
    std::vector<REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO> cartoes;
    // Cards are a list of any length, unlike the fixed fields above, and the records carry no
    // position of their own: the order of the file is the order given by ordem.
    for (const soci::row& r : Consulta(c, "SELECT forma_pgto FROM fechamento_resumido_cartao WHERE empresa = :e"
                                          " ORDER BY ordem")) {
        REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO k{};
        k.iPtrFPgtoCartao = static_cast<uint16_t>(ZtInteiro(r, 0));
        cartoes.push_back(k);
    }
    CArquivosNovos novos;
    novos.Registros(arqCondPgto, condicoes);
    novos.Registros(arqCondPgtoItens, std::move(arquivoItens));
    novos.Registros(f37, std::vector<REG_DPL_FECHA_RESUMIDO_FPGTO>{formas});
    novos.Registros(f38, cartoes);
    novos.Registros(f39, std::vector<REG_DPL_FECHA_RESUMIDO_CNDPGTO>{resumidas});
    return novos.Conclui();
}

// The place of a message in this file is its number for the tills. RegistrosMensagens works those
// numbers out from the same table in the same order, so a filter or sort added here has to be
// added there as well.
bool Mensagens(CConexaoRostal& c, const std::string& arqMensagens) {
    std::vector<REG_DPL_MENSAGENS> mensagens;
    for (const soci::row& r :
         Consulta(c, "SELECT ponteiro, texto FROM mensagem WHERE empresa = :e ORDER BY ponteiro")) {
        REG_DPL_MENSAGENS m{};
        // Narrowed to 32 bits before the copy, so that exactly four bytes go into the reserved
        // field, in the machine's byte order.
        const uint32_t ponteiro = static_cast<uint32_t>(ZtInteiro(r, 0));
        std::memcpy(m.cReservado, &ponteiro, sizeof ponteiro);   // the pointer, for whoever reads the file by hand
        ROSTAL_TEXTO(m.cTexto, r, 1);
        mensagens.push_back(m);
    }
    CArquivosNovos novos;
    novos.Registros(arqMensagens, mensagens);
    return novos.Conclui();
}

// Shared by the product and the service refresh, which pass "P" and "S". It returns the records
// instead of writing them, so that the caller can hand this file over together with its own.
CArquivoRegistros<REG_DPL_PIS_COFINS> PisCofins(CConexaoRostal& c, const char* tipo) {
    CArquivoRegistros<REG_DPL_PIS_COFINS> registros;
    // The statement refers to this string and to the company while the rows are being fetched, so
    // both are named variables that live longer than linhas.
    const std::string t = tipo;
    const std::string& empresa = c.EmpresaBase();
    Linhas linhas = (c.Sessao().prepare << "SELECT ponteiro, filial, data_inicio, data_fim, aliquota,"
                                           " tipo_contribuicao FROM pis_cofins WHERE empresa = :e AND tipo = :t"
                                           " ORDER BY ponteiro, filial, data_inicio",
                     soci::use(empresa, "e"), soci::use(t, "t"));
    for (const soci::row& r : linhas) {
        REG_DPL_PIS_COFINS p{};
        p.lPonteiro = static_cast<uint32_t>(ZtInteiro(r, 0));
        p.iFilial = static_cast<uint16_t>(ZtInteiro(r, 1));
        p.iDataInicio = static_cast<uint16_t>(ZtInteiro(r, 2));
        p.iDataFim = static_cast<uint16_t>(ZtInteiro(r, 3));
        p.iAliquota = static_cast<uint16_t>(ZtInteiro(r, 4));
        p.cTipoContribuicao = static_cast<uint8_t>(ZtInteiro(r, 5));
        registros.Acrescenta(p);
    }
    return registros;
}

// Writes seven files from one reading. Rates (f23) and kit components (f36) are children, which a
// product names by first record and count; references (f21, f22) and IPI (f24) carry the product's
// pointer in each record instead; f25 holds the contributions of type "P".
bool Produtos(CConexaoRostal& c, const std::string& arqProdutos, const std::string& f21, const std::string& f22,
              const std::string& f23, const std::string& f24, const std::string& f25, const std::string& f36) {
    const auto aliquotas = Filhos<REG_DPL_PRODUTOS_ALIQUOTAS>(
        c, "SELECT produto, aliquota, percentual, filial, uf, sit_tributaria, aumenta, aplicabilidade"
           " FROM produto_aliquota WHERE empresa = :e ORDER BY produto, ordem",
        [](const soci::row& r, REG_DPL_PRODUTOS_ALIQUOTAS& a) {
            a.iAliquota = static_cast<uint16_t>(ZtInteiro(r, 1));
            a.iPercentual = static_cast<uint16_t>(ZtInteiro(r, 2));
            a.iFilial = static_cast<uint16_t>(ZtInteiro(r, 3));
            ROSTAL_TEXTO(a.cUF, r, 4);
            const std::string sit = ZtTexto(r, 5);
            // The record has room for one character, so only the first of the text is kept, and an
            // empty text becomes 0.
            a.cSitTributaria = sit.empty() ? 0 : sit[0];
            a.cAumenta = static_cast<uint8_t>(ZtInteiro(r, 6));
            a.cAplicabilidade = static_cast<uint8_t>(ZtInteiro(r, 7));
        });
    // The key here is the kit, which is itself a product, so the components can be looked up with
    // the pointer of the product being written. The component's own product is column 1.
    const auto kits = Filhos<REG_DPL_COMP_KIT_PRODUTOS>(
        c, "SELECT kit, produto, quantidade, grade1, grade2, grade3 FROM kit_componente WHERE empresa = :e"
           " ORDER BY kit, ordem",
        [](const soci::row& r, REG_DPL_COMP_KIT_PRODUTOS& k) {
            k.lPonteiroProduto = static_cast<uint32_t>(ZtInteiro(r, 1));
            k.vQuantidade = ZtInteiro(r, 2);
            k.iGrade1 = static_cast<uint16_t>(ZtInteiro(r, 3));
            k.iGrade2 = static_cast<uint16_t>(ZtInteiro(r, 4));
            k.iGrade3 = static_cast<uint16_t>(ZtInteiro(r, 5));
        });
    // Each file's records go straight into its bytes, the product file's
    // room taken from the count of products.
    CArquivoRegistros<REG_DPL_PRODUTOS> produtos(
        Contagem(c, "SELECT COUNT(*) FROM produto WHERE empresa = :e"));
    // Both child files can be sized from the lists already in memory, so only the products need a
    // counting query.
    CArquivoRegistros<REG_DPL_PRODUTOS_ALIQUOTAS> arquivoAliquotas(aliquotas.Total());
    CArquivoRegistros<REG_DPL_COMP_KIT_PRODUTOS> arquivoKits(kits.Total());
    for (const soci::row& r :
         Consulta(c, "SELECT ponteiro, codigo, descricao, unidade, grade1, grade2, grade3, indicador_decimais,"
                     " decimais_quantidade, kit FROM produto WHERE empresa = :e ORDER BY ponteiro")) {
        REG_DPL_PRODUTOS p{};
        const long long ponteiro = ZtInteiro(r, 0);
        p.lPonteiroProduto = static_cast<uint32_t>(ponteiro);
        ROSTAL_TEXTO(p.cCodigo, r, 1);
        ROSTAL_TEXTO(p.cDescricao, r, 2);
        ROSTAL_TEXTO(p.cUnidade, r, 3);
        p.iGrade1 = static_cast<uint16_t>(ZtInteiro(r, 4));
        p.iGrade2 = static_cast<uint16_t>(ZtInteiro(r, 5));
        p.iGrade3 = static_cast<uint16_t>(ZtInteiro(r, 6));
        p.iIndicadorDecimais = static_cast<uint16_t>(ZtInteiro(r, 7));
        p.cDecimaisQuantidade = static_cast<uint8_t>(ZtInteiro(r, 8));
        p.cKit = static_cast<uint8_t>(ZtInteiro(r, 9));
        // One counter serves both child files. Each call to Acrescenta overwrites it, so the rate
        // count has to be stored before the components are appended. A product with 2 rates and no
        // components ends with iQtdAliquotas 2, lPonteiroKit 0 and iQtdKit 0.
        int n = 0;
        p.lPonteiroAliquotas = Acrescenta(arquivoAliquotas, aliquotas, ponteiro, &n);
        p.iQtdAliquotas = static_cast<uint16_t>(n);
        p.lPonteiroKit = Acrescenta(arquivoKits, kits, ponteiro, &n);
        p.iQtdKit = static_cast<uint16_t>(n);
        produtos.Acrescenta(p);
    }
    // A product may have many references. They are found by the pointer in each record, so rows
    // are copied just as the query orders them, without being matched against the products written
    // above.
    CArquivoRegistros<REG_ROSTAL_PRODUTO_REFERENCIA> referencias;
    for (const soci::row& r : Consulta(c, "SELECT produto, referencia FROM produto_referencia WHERE empresa = :e"
                                          " ORDER BY produto, referencia")) {
        REG_ROSTAL_PRODUTO_REFERENCIA k{};
        k.lPonteiroProduto = static_cast<uint32_t>(ZtInteiro(r, 0));
        ROSTAL_TEXTO(k.cReferencia, r, 1);
        referencias.Acrescenta(k);
    }
    CArquivoRegistros<REG_ROSTAL_PRODUTO_REFERENCIA_GRADE> referenciasGrade;
    // Sorting by the three grades and then by reference leaves no order open between rows of the
    // same product that differ in any of them, which keeps the file the same from run to run.
    for (const soci::row& r :
         Consulta(c, "SELECT produto, grade1, grade2, grade3, referencia FROM produto_referencia_grade"
                     " WHERE empresa = :e ORDER BY produto, grade1, grade2, grade3, referencia")) {
        REG_ROSTAL_PRODUTO_REFERENCIA_GRADE k{};
        k.lPonteiroProduto = static_cast<uint32_t>(ZtInteiro(r, 0));
        k.iGrade1 = static_cast<uint16_t>(ZtInteiro(r, 1));
        k.iGrade2 = static_cast<uint16_t>(ZtInteiro(r, 2));
        k.iGrade3 = static_cast<uint16_t>(ZtInteiro(r, 3));
        ROSTAL_TEXTO(k.cReferencia, r, 4);
        referenciasGrade.Acrescenta(k);
    }
    CArquivoRegistros<REG_DPL_PRODUTOS_IPI> ipis;
    for (const soci::row& r : Consulta(c, "SELECT produto, filial, aliquota, valor_fixo, usa_aliquota"
                                          " FROM produto_ipi WHERE empresa = :e ORDER BY produto, filial")) {
        REG_DPL_PRODUTOS_IPI k{};
        k.lPonteiroProduto = static_cast<uint32_t>(ZtInteiro(r, 0));
        k.iFilial = static_cast<uint16_t>(ZtInteiro(r, 1));
        k.iAliquota = static_cast<uint16_t>(ZtInteiro(r, 2));
        // The fixed value and the rate are both copied whatever cUsaAliquota says; the choice
        // between them is left to the reader of the file.
        k.vValorFixo = ZtInteiro(r, 3);
        k.cUsaAliquota = static_cast<uint8_t>(ZtInteiro(r, 4));
        ipis.Acrescenta(k);
    }
    CArquivosNovos novos;
    novos.Registros(arqProdutos, std::move(produtos));
    novos.Registros(f21, std::move(referencias));
    novos.Registros(f22, std::move(referenciasGrade));
    novos.Registros(f23, std::move(arquivoAliquotas));
    novos.Registros(f24, std::move(ipis));
    // This query runs while the files are being handed over, but still before Conclui; if it
    // throws, Conclui is not reached.
    novos.Registros(f25, PisCofins(c, "P"));
    novos.Registros(f36, std::move(arquivoKits));
    return novos.Conclui();
}

// Price tables of products ("P", item records of 32 bytes) or services ("S", 16 bytes).
template <typename Item, typename Monta>
bool TabelasPreco(CConexaoRostal& c, const char* tipo, const std::string& fTabelas, const std::string& fItens,
                  Monta monta) {
    // The item type and monta are what differ between the two kinds of table; the queries and the
    // linking of tables to items are the same. As in PisCofins, the bound strings are named
    // variables because the statements refer to them while rows are fetched.
    const std::string t = tipo;
    const std::string& empresa = c.EmpresaBase();
    CFilhos<Item> itens;
    {
        // Filhos cannot be used because its queries bind only the company, and this one also needs
        // the kind. The inner block ends this statement before the one for the tables is prepared.
        Linhas linhas = (c.Sessao().prepare << "SELECT tabela, item, grade1, grade2, grade3, preco8"
                                               " FROM tabela_preco_item WHERE empresa = :e AND tipo = :t"
                                               " ORDER BY tabela, item, grade1, grade2, grade3",
                         soci::use(empresa, "e"), soci::use(t, "t"));
        for (const soci::row& r : linhas) {
            Item i{};
            monta(r, i);
            itens.Adiciona(ZtInteiro(r, 0), i);
        }
    }
    // Done by hand because the list was not built by Filhos; without it the search by table would
    // rest on the order of the rows alone.
    itens.Ordena();
    std::vector<REG_DPL_TAB_PRECO> tabelas;
    CArquivoRegistros<Item> arquivoItens(itens.Total());
    Linhas linhas = (c.Sessao().prepare << "SELECT ponteiro, descricao, ipi_no_preco FROM tabela_preco"
                                           " WHERE empresa = :e AND tipo = :t ORDER BY ponteiro",
                     soci::use(empresa, "e"), soci::use(t, "t"));
    for (const soci::row& r : linhas) {
        REG_DPL_TAB_PRECO k{};
        const long long ponteiro = ZtInteiro(r, 0);
        k.iPonteiroTabela = static_cast<uint16_t>(ponteiro);
        ROSTAL_TEXTO(k.cDescricao, r, 1);
        k.cIPINoPreco = static_cast<uint8_t>(ZtInteiro(r, 2));
        int n = 0;
        // Products and services are numbered separately, since each kind has its own item file:
        // the first table with items starts at record 1 in both. Items of a table that has no row
        // in tabela_preco are not written.
        k.lPonteiroItens = static_cast<uint32_t>(Acrescenta(arquivoItens, itens, ponteiro, &n));
        k.lQtdItens = static_cast<uint32_t>(n);
        tabelas.push_back(k);
    }
    CArquivosNovos novos;
    novos.Registros(fTabelas, tabelas);
    novos.Registros(fItens, std::move(arquivoItens));
    return novos.Conclui();
}

// The same parent and child layout as the products, with one child file (f29), plus the
// contributions of type "S" in f30.
bool Servicos(CConexaoRostal& c, const std::string& f28, const std::string& f29, const std::string& f30) {
    const auto aliquotas = Filhos<REG_DPL_SERVICOS_ALIQUOTAS>(
        c, "SELECT servico, aliquota, chave FROM servico_aliquota WHERE empresa = :e ORDER BY servico, ordem",
        [](const soci::row& r, REG_DPL_SERVICOS_ALIQUOTAS& a) {
            a.iAliquota = static_cast<uint16_t>(ZtInteiro(r, 1));
            a.iChave = static_cast<uint16_t>(ZtInteiro(r, 2));
        });
    std::vector<REG_DPL_SERVICOS> servicos;
    CArquivoRegistros<REG_DPL_SERVICOS_ALIQUOTAS> arquivoAliquotas(aliquotas.Total());
    for (const soci::row& r :
         Consulta(c, "SELECT ponteiro, codigo, descricao, unidade, preco8, indicador_decimais, decimais_quantidade"
                     " FROM servico WHERE empresa = :e ORDER BY ponteiro")) {
        REG_DPL_SERVICOS s{};
        const long long ponteiro = ZtInteiro(r, 0);
        s.lPonteiroServico = static_cast<uint32_t>(ponteiro);
        ROSTAL_TEXTO(s.cCodigo, r, 1);
        ROSTAL_TEXTO(s.cDescricao, r, 2);
        ROSTAL_TEXTO(s.cUnidade, r, 3);
        s.vPreco8 = ZtInteiro(r, 4);
        s.iIndicadorDecimais = static_cast<uint16_t>(ZtInteiro(r, 5));
        s.cDecimaisQuantidade = static_cast<uint8_t>(ZtInteiro(r, 6));
        int n = 0;
        // Services without rates get 0 and 0; the next one that has rates continues from the last
        // record written.
        s.lPonteiroAliquotas = Acrescenta(arquivoAliquotas, aliquotas, ponteiro, &n);
        s.iQtdAliquotas = static_cast<uint16_t>(n);
        servicos.push_back(s);
    }
    CArquivosNovos novos;
    novos.Registros(f28, servicos);
    novos.Registros(f29, std::move(arquivoAliquotas));
    novos.Registros(f30, PisCofins(c, "S"));
    return novos.Conclui();
}

// Writes the grids and their items. A grid has no single pointer, so the two identifiers are
// folded into one number to fit the child list: grid 2, 7 becomes 2 * 65536 + 7 = 131079. Two
// grids cannot share a number as long as the second identifier stays between 0 and 65535.
bool Grades(CConexaoRostal& c, const std::string& f33, const std::string& f34) {
    // A grade is keyed by its two identifiers; its children by one key.
    auto chave = [](long long a, long long b) { return a * 65536 + b; };
    CFilhos<REG_DPL_GRADES_PRO_ITENS> itens;
    // Sorting by the two identifiers is the same as sorting by the folded key while the second
    // stays below 65536, so the list normally arrives in order and needs no sorting.
    for (const soci::row& r :
         Consulta(c, "SELECT identificador1, identificador2, ponteiro, descricao FROM grade_item WHERE empresa = :e"
                     " ORDER BY identificador1, identificador2, ordem")) {
        REG_DPL_GRADES_PRO_ITENS i{};
        i.iPonteiroItem = static_cast<uint16_t>(ZtInteiro(r, 2));
        ROSTAL_TEXTO(i.cDescricao, r, 3);
        itens.Adiciona(chave(ZtInteiro(r, 0), ZtInteiro(r, 1)), i);
    }
    itens.Ordena();
    std::vector<REG_DPL_GRADES_PRO> grades;
    CArquivoRegistros<REG_DPL_GRADES_PRO_ITENS> arquivoItens(itens.Total());
    for (const soci::row& r : Consulta(c, "SELECT identificador1, identificador2 FROM grade WHERE empresa = :e"
                                          " ORDER BY identificador1, identificador2")) {
        REG_DPL_GRADES_PRO g{};
        g.iIdentificador1 = static_cast<uint16_t>(ZtInteiro(r, 0));
        g.iIdentificador2 = static_cast<uint16_t>(ZtInteiro(r, 1));
        int n = 0;
        // This key is made from the 16-bit fields of the record, while the items' keys come from
        // the full columns. The two meet only when both identifiers fit in 16 bits, which the file
        // format requires anyway.
        g.lPonteiroItens = Acrescenta(arquivoItens, itens, chave(g.iIdentificador1, g.iIdentificador2), &n);
        g.iQtdItens = static_cast<uint16_t>(n);
        grades.push_back(g);
    }
    CArquivosNovos novos;
    novos.Registros(f33, grades);
    novos.Registros(f34, std::move(arquivoItens));
    return novos.Conclui();
}

// Each record names its branch, so there is no parent file. The rates of a branch stand together,
// in the order given by ordem.
bool AliquotasFilial(CConexaoRostal& c, const std::string& f35) {
    std::vector<REG_DPL_ALIQ_PADRAO_FILIAL> registros;
    for (const soci::row& r : Consulta(c, "SELECT valor0, aliquota, filial, valor6 FROM aliquota_filial"
                                          " WHERE empresa = :e ORDER BY filial, ordem")) {
        REG_DPL_ALIQ_PADRAO_FILIAL a{};
        a.iValor0 = static_cast<uint16_t>(ZtInteiro(r, 0));
        a.iAliquota = static_cast<uint16_t>(ZtInteiro(r, 1));
        a.iFilial = static_cast<uint16_t>(ZtInteiro(r, 2));
        a.iValor6 = static_cast<uint16_t>(ZtInteiro(r, 3));
        registros.push_back(a);
    }
    CArquivosNovos novos;
    novos.Registros(f35, registros);
    return novos.Conclui();
}

// The password field gets the till's verifier, never a password; bytes 75-79
// its salt.
bool Usuarios(CConexaoRostal& c, const std::string& arqUsuarios) {
    std::vector<REG_DPL_USUARIOS> usuarios;
    // The JOIN limits the file to users who have a row for this company in usuario_empresa. The
    // users themselves are shared between companies, so the company is tested on that table and
    // not on usuario.
    for (const soci::row& r :
         Consulta(c, "SELECT u.codigo, u.nome, u.verificador_caixa, u.sal_caixa, u.permissoes, u.enter_como_tab,"
                     " u.todos_direitos FROM usuario u JOIN usuario_empresa ue ON ue.usuario = u.codigo"
                     " WHERE ue.empresa = :e ORDER BY u.codigo")) {
        REG_DPL_USUARIOS u{};
        u.lCodigo = static_cast<uint32_t>(ZtInteiro(r, 0));
        ROSTAL_TEXTO(u.cNome, r, 1);
        const std::string verificador = ZtTextoBruto(r, 2);
        uint8_t sal[5] = {};
        // A user without a password set gets an empty field: no password opens it.
        if (!verificador.empty() && DeHex(ZtTextoBruto(r, 3), sal, sizeof sal)) {
            // Verifier and salt go in together or not at all: when the salt cannot be decoded, the
            // password field stays empty as well, because a verifier is of no use without the salt
            // it was made with.
            RostalCopiaTexto(u.cSenha, sizeof u.cSenha, verificador);
            std::memcpy(u.cReservado, sal, sizeof sal);
        }
        const std::string permissoes = ZtTextoBruto(r, 4);
        // One character of the text for each byte of the field, '1' for granted. A text of "101"
        // gives 1, 0, 1 and leaves the rest at 0 from the zeroed record, so a permission missing
        // from a short text is a denied one. Characters beyond the field are ignored.
        for (size_t i = 0; i < sizeof u.cPermissoes && i < permissoes.size(); ++i)
            u.cPermissoes[i] = permissoes[i] == '1' ? 1 : 0;
        u.cEnterComoTab = static_cast<uint8_t>(ZtInteiro(r, 5));
        u.cTodosDireitos = static_cast<uint8_t>(ZtInteiro(r, 6));
        usuarios.push_back(u);
    }
    CArquivosNovos novos;
    novos.Registros(arqUsuarios, usuarios);
    return novos.Conclui();
}
#undef ROSTAL_TEXTO

// The flags are a column of the company's own row, so the filter is on codigo where the other
// queries use empresa. Without that row the single record is written with all flags 0.
bool TiposSistemas(CConexaoRostal& c, const std::string& arqTiposSistemas) {
    REG_DPL_TIPOS_SISTEMAS t{};
    for (const soci::row& r : Consulta(c, "SELECT tipos_sistemas FROM empresa WHERE codigo = :e")) {
        const std::string tipos = ZtTextoBruto(r, 0);
        // The same conversion as for user permissions: it stops at the shorter of text and field,
        // and any character but '1' counts as 0.
        for (size_t i = 0; i < sizeof t.cTipos && i < tipos.size(); ++i)
            t.cTipos[i] = tipos[i] == '1' ? 1 : 0;
    }
    CArquivosNovos novos;
    novos.Registros(arqTiposSistemas, std::vector<REG_DPL_TIPOS_SISTEMAS>{t}, /*dadosNoZero=*/true);
    return novos.Conclui();
}

}  // namespace

// The body shared by the entries. It relies on the names empresa, usuario and sessao in the
// entry's parameters and provides the connection as c, so corpo can only be written in those
// terms. The connection is opened inside the protected call and closed when the call ends; if it
// is not Ok, corpo is not evaluated and the refresh answers false.
#define ROSTAL_ATU(nome, corpo)                                                       \
    return RostalProtegido(#nome, [&] {                                               \
        CConexaoRostal c(empresa, usuario, sessao);                                              \
        return c.Ok() && (corpo);                                                     \
    })

ROSTAL_ENTRADA(OnAtuTiposSistemas)(std::string empresa, uint16_t usuario, int32_t sessao, std::string arqTiposSistemas) {
    ROSTAL_ATU(OnAtuTiposSistemas, TiposSistemas(c, arqTiposSistemas));
}
// The record holds a number into the message file, so this refresh belongs after any change to the
// messages, even when mestre_ecf itself did not change.
ROSTAL_ENTRADA(OnAtuMestreECF)(std::string empresa, uint16_t usuario, int32_t sessao, std::string arqMestreECF) {
    ROSTAL_ATU(OnAtuMestreECF, MestreECF(c, arqMestreECF));
}
ROSTAL_ENTRADA(OnAtuCadEmissores)(std::string empresa, uint16_t usuario, int32_t sessao, std::string arqECF, std::string arqECFAliq) {
    ROSTAL_ATU(OnAtuCadEmissores, Emissores(c, arqECF, arqECFAliq));
}
ROSTAL_ENTRADA(OnAtuCadClientes)(std::string empresa, uint16_t usuario, int32_t sessao, std::string arqClientes) {
    ROSTAL_ATU(OnAtuCadClientes, Clientes(c, arqClientes));
}
ROSTAL_ENTRADA(OnAtuCadVendedores)(std::string empresa, uint16_t usuario, int32_t sessao, std::string arqVendedores) {
    ROSTAL_ATU(OnAtuCadVendedores, Vendedores(c, arqVendedores));
}
ROSTAL_ENTRADA(OnAtuCadFormaPgto)(std::string empresa, uint16_t usuario, int32_t sessao, std::string arqFormaPgto) {
    ROSTAL_ATU(OnAtuCadFormaPgto, FormasPgto(c, arqFormaPgto));
}
ROSTAL_ENTRADA(OnAtuCadCondPgto)(std::string empresa, uint16_t usuario, int32_t sessao, std::string arqCondPgto, std::string arqCondPgtoItens,
                                 std::string f37, std::string f38, std::string f39) {
    ROSTAL_ATU(OnAtuCadCondPgto, CondicoesPgto(c, arqCondPgto, arqCondPgtoItens, f37, f38, f39));
}
// A message added or removed moves the numbers of those after it. With pointers 3, 8 and 12, a new
// message 5 takes record 2 and moves 8 from record 2 to record 3, so the files from OnAtuMestreECF
// and OnAtuCadEmissores have to be refreshed too.
ROSTAL_ENTRADA(OnAtuCadMensagens)(std::string empresa, uint16_t usuario, int32_t sessao, std::string arqMensagens) {
    ROSTAL_ATU(OnAtuCadMensagens, Mensagens(c, arqMensagens));
}
// The file names are all plain strings, so a swapped pair would compile and put records in the
// wrong file; the order here must match the parameters of Produtos.
ROSTAL_ENTRADA(OnAtuCadProdutos)(std::string empresa, uint16_t usuario, int32_t sessao, std::string arqProdutos, std::string f21,
                                 std::string f22, std::string f23, std::string f24, std::string f25,
                                 std::string f36) {
    ROSTAL_ATU(OnAtuCadProdutos, Produtos(c, arqProdutos, f21, f22, f23, f24, f25, f36));
}
ROSTAL_ENTRADA(OnAtuCadTabPrePro)(std::string empresa, uint16_t usuario, int32_t sessao, std::string f26, std::string f27) {
    ROSTAL_ATU(OnAtuCadTabPrePro,
               (TabelasPreco<REG_DPL_TAB_PRECO_PRO_ITENS>(c, "P", f26, f27, [](const soci::row& r, auto& i) {
                   // The indexes follow the item query in TabelasPreco: column 0 is the table,
                   // used there as the key, and the item, its three grades and the price come
                   // after it.
                   i.lPonteiroProduto = static_cast<uint32_t>(ZtInteiro(r, 1));
                   i.iGrade1 = static_cast<uint16_t>(ZtInteiro(r, 2));
                   i.iGrade2 = static_cast<uint16_t>(ZtInteiro(r, 3));
                   i.iGrade3 = static_cast<uint16_t>(ZtInteiro(r, 4));
                   i.vPreco8 = ZtInteiro(r, 5);
               })));
}
ROSTAL_ENTRADA(OnAtuCadServicos)(std::string empresa, uint16_t usuario, int32_t sessao, std::string f28, std::string f29,
                                 std::string f30) {
    ROSTAL_ATU(OnAtuCadServicos, Servicos(c, f28, f29, f30));
}
ROSTAL_ENTRADA(OnAtuCadTabPreSer)(std::string empresa, uint16_t usuario, int32_t sessao, std::string f31, std::string f32) {
    ROSTAL_ATU(OnAtuCadTabPreSer,
               (TabelasPreco<REG_DPL_TAB_PRECO_SER_ITENS>(c, "S", f31, f32, [](const soci::row& r, auto& i) {
                   // For a service only the item and the price are taken; columns 2 to 4, the
                   // grades, are in the shared query but are not copied.
                   i.lPonteiroServico = static_cast<uint32_t>(ZtInteiro(r, 1));
                   i.vPreco8 = ZtInteiro(r, 5);
               })));
}
// f33 points into f34 by record number, so the two names have to be those of files the till reads
// as a pair.
ROSTAL_ENTRADA(OnAtuCadGradesPro)(std::string empresa, uint16_t usuario, int32_t sessao, std::string f33, std::string f34) {
    ROSTAL_ATU(OnAtuCadGradesPro, Grades(c, f33, f34));
}
ROSTAL_ENTRADA(OnAtuCadAliqFil)(std::string empresa, uint16_t usuario, int32_t sessao, std::string f35) {
    ROSTAL_ATU(OnAtuCadAliqFil, AliquotasFilial(c, f35));
}
ROSTAL_ENTRADA(OnAtuCadUsuarios)(std::string empresa, uint16_t usuario, int32_t sessao, std::string arqUsuarios) {
    ROSTAL_ATU(OnAtuCadUsuarios, Usuarios(c, arqUsuarios));
}
#undef ROSTAL_ATU
