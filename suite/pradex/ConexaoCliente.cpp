/*
 * Reads one company's customers from the central database with SQL and lays each row out in
 * fixed-size byte records at the offsets the header names. The chart and the customer register
 * take the same path: check the arguments, empty the output, take a CUsoBase, query the session,
 * convert the texts and copy them into place. A std::exception thrown while querying or filling
 * becomes kPradexBaseIndisponivel. The address read depends on an earlier registration read on the
 * same connection, which leaves its customer in m_ultimoCliente.
 */
#include "suite/pradex/ConexaoCliente.h"

#include <soci/soci.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "suite/centraldb/BaseCentral.h"

namespace {

// Returned for a null output pointer, a negative quantity, a nonzero `reservado` or a chart type
// other than "C". The whole-record read in ConexaoClienteRegistro.cpp returns the same value as a
// literal, so the two must change together.
const HRESULT kArgumentoInvalido = static_cast<HRESULT>(0x80040858u);

// Callers name T explicitly because it fixes how many bytes are written: Poe<uint16_t> fills two
// even when the column was read as long long. There is no bounds check, so offset plus sizeof(T)
// must fit in the record.
template <class T>
void Poe(uint8_t* destino, size_t offset, T valor) {
    std::memcpy(destino + offset, &valor, sizeof valor);
}

// Cuts at `largura` bytes and adds no terminator: a 60-byte name in the 52-byte field keeps its
// first 52 bytes with no zero after them. A shorter text relies on the caller having zeroed the
// record.
void PoeTexto(uint8_t* destino, size_t offset, const std::string& texto, size_t largura) {
    std::memcpy(destino + offset, texto.data(), std::min(texto.size(), largura));
}

// A customer's own row joined with its chart row (the defaults when it has none).
const char* const kFichaJuncao =
    " FROM cliente c LEFT JOIN cliente_ficha f ON f.empresa = c.empresa AND f.cliente = c.ponteiro";

}  // namespace

// Counts with the same company filter that LeIndice reads with, so the result can serve as its
// `quantidade`. The second argument is ignored, and the count is already 0 on a failure past the
// null check.
HRESULT CPlanoClientes::QuantidadeIndice(const std::string& indice, int32_t, int32_t* quantidade) {
    if (!quantidade) return kArgumentoInvalido;
    *quantidade = 0;
    // Kept in a named local so that it lasts until the method returns; it must test true before
    // m_base is used.
    const CUsoBase uso = m_conexao.UsaBase();
    if (!uso) return uso.Falha();
    // Tested after the connection, so an unusable base is reported first even when the index name
    // is unknown.
    if (indice != "X") return kPradexNaoEncontrado;
    try {
        const std::string e = ParaBase(m_conexao.m_empresa);
        long long n = 0;
        m_conexao.m_base->Sessao() << "SELECT COUNT(*) FROM cliente WHERE empresa = :e", soci::use(e), soci::into(n);
        *quantidade = static_cast<int32_t>(n);
        return S_OK;
    } catch (const std::exception&) {
        return kPradexBaseIndisponivel;
    }
}

HRESULT CPlanoClientes::LeIndice(const std::string& indice, int32_t quantidade,
                                 std::vector<_REGCON_INDEXPS>* entradas) {
    // A quantity of 0 is accepted and gives an empty list with S_OK.
    if (!entradas || quantidade < 0) return kArgumentoInvalido;
    entradas->clear();
    const CUsoBase uso = m_conexao.UsaBase();
    if (!uso) return uso.Falha();
    if (indice != "X") return kPradexNaoEncontrado;
    try {
        const std::string e = ParaBase(m_conexao.m_empresa);
        // The pointer breaks ties between customers with equal codes, so their order is the same
        // on each read.
        soci::rowset<soci::row> linhas =
            (m_conexao.m_base->Sessao().prepare
                 << "SELECT ponteiro, codigo FROM cliente WHERE empresa = :e ORDER BY codigo, ponteiro",
             soci::use(e));
        for (const soci::row& r : linhas) {
            // Tested before adding: with a quantity of 2 and five rows, the third pass stops with
            // two entries.
            if (static_cast<int32_t>(entradas->size()) >= quantidade) break;
            _REGCON_INDEXPS entrada{};
            // Only the low 24 bits carry the position, so 70000 (0x011170) is stored whole and the
            // top byte stays zero.
            entrada.ulPosicao = static_cast<uint32_t>(r.get<long long>(0)) & 0xFFFFFFu;
            const std::string chave = DaBase(r.get<std::string>(1));
            std::memcpy(entrada.cChave, chave.data(), std::min(chave.size(), sizeof entrada.cChave));
            entradas->push_back(entrada);
        }
        return S_OK;
    } catch (const std::exception&) {
        // Rows added before the failure are dropped, so the caller gets no partial list.
        entradas->clear();
        return kPradexBaseIndisponivel;
    }
}

// `posicao` is the customer's own pointer, the value LeIndice puts in ulPosicao, not the
// registration pointer stored at kPlanoCadastro.
HRESULT CPlanoClientes::LeConta(int32_t posicao, tagREG_PLANOPS* conta) {
    if (!conta) return kArgumentoInvalido;
    std::memset(conta, 0, sizeof *conta);
    const CUsoBase uso = m_conexao.UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_conexao.m_empresa);
        const long long p = posicao;
        std::string codigo, nome, cgc, tipo, habilitada;
        long long cadastro = 0, marca1 = 0, marca2 = 0;
        // The into() targets follow the column order of the SELECT, so a new column needs its
        // target in the same place. Customer 57 with no chart row comes back with registration 57,
        // type 'A', enabled 'S' and both marks 0.
        m_conexao.m_base->Sessao()
            << std::string("SELECT c.codigo, c.nome, c.cpf_cnpj, COALESCE(f.cadastro, c.ponteiro),"
                           " COALESCE(f.tipo_conta, 'A'), COALESCE(f.habilitada, 'S'), COALESCE(f.marca1, 0),"
                           " COALESCE(f.marca2, 0)") +
                   kFichaJuncao + " WHERE c.empresa = :e AND c.ponteiro = :p",
            soci::use(e), soci::use(p), soci::into(codigo), soci::into(nome), soci::into(cgc), soci::into(cadastro),
            soci::into(tipo), soci::into(habilitada), soci::into(marca1), soci::into(marca2);
        // A query without rows does not throw here; got_data is what tells a missing customer from
        // one with empty fields.
        if (!m_conexao.m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        Poe<int32_t>(conta->cDados, kPlanoCadastro, static_cast<int32_t>(cadastro));
        PoeTexto(conta->cDados, kPlanoCodigo, DaBase(codigo), 12);
        PoeTexto(conta->cDados, kPlanoNome, DaBase(nome), 52);
        // Only the first byte of the text is kept, and an empty text gives 0.
        conta->cDados[kPlanoTipo] = tipo.empty() ? 0 : static_cast<uint8_t>(tipo[0]);
        PoeTexto(conta->cDados, kPlanoCgcCpf, DaBase(cgc), 20);
        conta->cDados[kPlanoHabilitada] = habilitada.empty() ? 0 : static_cast<uint8_t>(habilitada[0]);
        conta->cDados[kPlanoMarca1] = static_cast<uint8_t>(marca1);
        conta->cDados[kPlanoMarca2] = static_cast<uint8_t>(marca2);
        return S_OK;
    } catch (const std::exception&) {
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoPlano::Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao,
                                  const std::string& tipo, const std::string&, const std::string&) {
    // A refused type also runs Finaliza, so the call is not a mere argument check. The last two
    // strings are not looked at.
    if (tipo != "C") {
        Finaliza();
        return kArgumentoInvalido;
    }
    return CConexaoPradex::Inicializa(empresa, usuario, sessao);
}

// Searches by registration pointer: a customer 57 whose chart row says 900 is found by 900, not by
// 57.
HRESULT CConexaoCliente::LeCadastro(int32_t ponteiro, tagREG_CFRTPS* cadastro, int32_t reservado) {
    if (!cadastro || reservado != 0) return kArgumentoInvalido;
    std::memset(cadastro, 0, sizeof *cadastro);
    // Cleared before the read so that, if it fails, LeEndereco answers not found instead of giving
    // the previous customer's address. A call refused for its arguments leaves the earlier value.
    m_ultimoCliente = 0;
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        const long long p = ponteiro;
        long long cliente = 0, credito = 0, chave = 0, limite = 0, data = 0, cond = 0, forma = 0, tabP = 0,
                  tabS = 0, bloqueado = 0, vendaBloqueada = 0;
        // Several customers may share a registration; the lowest pointer wins, so 57 is taken
        // before 60. The credit row is optional and its columns default to 0.
        m_base->Sessao() << std::string("SELECT c.ponteiro, COALESCE(k.credito, 0),"
                                        " COALESCE(f.chave_informacao, c.ponteiro), COALESCE(k.data_limite, 0),"
                                        " COALESCE(k.data_cliente, 0), c.cond_pgto, c.forma_pgto,"
                                        " c.tab_preco_produto, c.tab_preco_servico, c.bloqueado,"
                                        " COALESCE(k.venda_bloqueada, 0)") +
                                kFichaJuncao +
                                " LEFT JOIN credito_cliente k ON k.empresa = c.empresa AND k.cliente = c.ponteiro"
                                " WHERE c.empresa = :e AND COALESCE(f.cadastro, c.ponteiro) = :p"
                                " ORDER BY c.ponteiro LIMIT 1",
            soci::use(e), soci::use(p), soci::into(cliente), soci::into(credito), soci::into(chave),
            soci::into(limite), soci::into(data), soci::into(cond), soci::into(forma), soci::into(tabP),
            soci::into(tabS), soci::into(bloqueado), soci::into(vendaBloqueada);
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        Poe<int64_t>(cadastro->cDados, kCadastroCredito, credito);
        Poe<int32_t>(cadastro->cDados, kCadastroChaveInformacao, static_cast<int32_t>(chave));
        Poe<uint16_t>(cadastro->cDados, kCadastroDataLimite, static_cast<uint16_t>(limite));
        Poe<uint16_t>(cadastro->cDados, kCadastroDataCliente, static_cast<uint16_t>(data));
        Poe<uint16_t>(cadastro->cDados, kCadastroCondPagto, static_cast<uint16_t>(cond));
        Poe<uint16_t>(cadastro->cDados, kCadastroFormaPagto, static_cast<uint16_t>(forma));
        Poe<uint16_t>(cadastro->cDados, kCadastroTabProduto, static_cast<uint16_t>(tabP));
        Poe<uint16_t>(cadastro->cDados, kCadastroTabServico, static_cast<uint16_t>(tabS));
        // Either the customer's own block or the credit block is enough to set the flag.
        if (bloqueado != 0 || vendaBloqueada != 0) cadastro->cDados[kCadastroSituacao] |= kCadastroVendaBloqueada;
        // Set only once the record is complete; this is the customer's pointer, which may differ
        // from `ponteiro`.
        m_ultimoCliente = cliente;
        return S_OK;
    } catch (const std::exception&) {
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoCliente::LeEndereco(int32_t reservado, tagREG_CFRT_ENDERECOPS* endereco) {
    if (!endereco || reservado != 0) return kArgumentoInvalido;
    std::memset(endereco, 0, sizeof *endereco);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    // Zero means no registration read has succeeded since the last reset, so there is no customer
    // to look up.
    if (m_ultimoCliente == 0) return kPradexNaoEncontrado;
    try {
        const std::string e = ParaBase(m_empresa);
        const long long c = m_ultimoCliente;
        long long numero = 0, caixa = 0, cep = 0;
        std::string rua, bairro1, bairro2, cidade, uf;
        // The street comes from the customer's row, the state from cliente_uf and the rest from
        // the chart row. Missing rows give zeros and empty texts, not a failure.
        m_base->Sessao() << std::string("SELECT COALESCE(f.numero, 0), COALESCE(f.caixa_postal, 0),"
                                        " COALESCE(f.cep, 0), c.endereco, COALESCE(f.bairro, ''),"
                                        " COALESCE(f.bairro2, ''), COALESCE(f.cidade, ''), COALESCE(u.uf, '')") +
                                kFichaJuncao +
                                " LEFT JOIN cliente_uf u ON u.empresa = c.empresa AND u.cliente = c.ponteiro"
                                " WHERE c.empresa = :e AND c.ponteiro = :c",
            soci::use(e), soci::use(c), soci::into(numero), soci::into(caixa), soci::into(cep), soci::into(rua),
            soci::into(bairro1), soci::into(bairro2), soci::into(cidade), soci::into(uf);
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        Poe<uint32_t>(endereco->cDados, kEnderecoNumero, static_cast<uint32_t>(numero));
        Poe<uint32_t>(endereco->cDados, kEnderecoCaixaPostal, static_cast<uint32_t>(caixa));
        Poe<uint32_t>(endereco->cDados, kEnderecoCEP, static_cast<uint32_t>(cep));
        PoeTexto(endereco->cDados, kEnderecoRua, DaBase(rua), kEnderecoTamanhoTexto);
        PoeTexto(endereco->cDados, kEnderecoBairro1, DaBase(bairro1), kEnderecoTamanhoBairro);
        PoeTexto(endereco->cDados, kEnderecoBairro2, DaBase(bairro2), kEnderecoTamanhoBairro);
        PoeTexto(endereco->cDados, kEnderecoCidade, DaBase(cidade), kEnderecoTamanhoCidade);
        PoeTexto(endereco->cDados, kEnderecoEstado, DaBase(uf), 2);
        return S_OK;
    } catch (const std::exception&) {
        return kPradexBaseIndisponivel;
    }
}

// Independent of m_ultimoCliente. The key falls back to the customer's pointer just as in
// LeCadastro, so the value stored at kCadastroChaveInformacao leads back here.
HRESULT CConexaoCliente::LeInformacaoExtra(int32_t chave, tagREG_CFRT_INFOPS* informacao) {
    if (!informacao) return kArgumentoInvalido;
    std::memset(informacao, 0, sizeof *informacao);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        const long long k = chave;
        std::string texto;
        // The credit row is required here, unlike in LeCadastro: a customer without one gives not
        // found.
        m_base->Sessao() << std::string("SELECT i.informacao") + kFichaJuncao +
                                " JOIN credito_cliente i ON i.empresa = c.empresa AND i.cliente = c.ponteiro"
                                " WHERE c.empresa = :e AND COALESCE(f.chave_informacao, c.ponteiro) = :k"
                                " ORDER BY c.ponteiro LIMIT 1",
            soci::use(e), soci::use(k), soci::into(texto);
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        // One byte less than the record, so at most 251 are copied and the last stays zero as a
        // terminator.
        PoeTexto(informacao->cDados, 0, DaBase(texto), sizeof informacao->cDados - 1);
        return S_OK;
    } catch (const std::exception&) {
        return kPradexBaseIndisponivel;
    }
}
