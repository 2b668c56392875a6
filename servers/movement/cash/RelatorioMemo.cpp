/*
 * Serves the lookups of one report from in-memory tables, going outside only for a key not yet
 * held. A reader method passes its key and a small read function to Memo; on a miss that function
 * opens the connection or service it needs and fills the new entry, and the outcome is stored
 * whether it succeeded or not. AntecipaDocumentosPedido is the exception: it writes entries
 * straight into the documents table, ahead of the lookups that will want them. Connections and
 * tables have separate lives, since Finaliza drops the first and leaves the second.
 * CProducaoRelatorio, apart from all this, pairs the opening and closing of the report builder.
 */
#include "servers/movement/cash/RelatorioMemo.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/com/ComAtivacao.h"
#include "suite/felvor/MontaRelatorio.h"
#include "suite/dunmar/ConexaoGavrin.h"

// Only stores the identity that later openings use; nothing is connected until Abre or the first
// lookup that misses.
CRelatorioMemo::CRelatorioMemo(std::string empresa, uint16_t usuario, int32_t sessao)
    : m_empresa(std::move(empresa)), m_usuario(usuario), m_sessao(sessao) {}

// Finaliza may have run already; a second pass finds the pointers empty and changes nothing.
CRelatorioMemo::~CRelatorioMemo() { Finaliza(); }

// The read function runs at most once per key, on the miss. Whatever it returns, including a
// failed opening, becomes that key's lasting answer, so reopening a connection later does not
// revive a key that has already failed.
template <class K, class R, class F>
HRESULT CRelatorioMemo::Memo(Tabela<K, R>& t, const K& chave, const R** r, F&& le) {
    auto it = t.indice.find(chave);
    if (it == t.indice.end()) {
        // A deque keeps its elements in place when it grows at the end, so the address put in the
        // index, and the record pointers given to callers, survive later insertions.
        typename Tabela<K, R>::Entrada& nova = t.entradas.emplace_back();
        it = t.indice.emplace(chave, &nova).first;
        nova.hr = le(&nova.registro);
        // A failed read may have filled part of the record; resetting it means callers see an
        // empty one, never leftovers.
        if (FAILED(nova.hr)) nova.registro = R{};
    }
    // A caller that wants only the HRESULT may pass null.
    if (r) *r = &it->second->registro;
    return it->second->hr;
}

namespace {

// Hands the connection over only after Inicializa succeeds, so a non-null member means an
// initialised connection. A failed one is destroyed here and the member stays as it was.
template <class C>
HRESULT AbreUma(std::unique_ptr<C>& c, const std::string& e, uint16_t u, int32_t s) {
    auto nova = std::make_unique<C>();
    const HRESULT hr = nova->Inicializa(e, u, s);
    if (SUCCEEDED(hr)) c = std::move(nova);
    return hr;
}

}  // namespace

HRESULT CRelatorioMemo::AbreConexao(ConexaoRelatorio tipo) {
    // Answers from the first attempt, good or bad, until Finaliza clears the map.
    const auto ja = m_aberturas.find(tipo);
    if (ja != m_aberturas.end()) return ja->second;
    // Remains only if the kind matches no case below; it is then kept like any other failure.
    HRESULT hr = E_UNEXPECTED;
    const std::string& e = m_empresa;
    switch (tipo) {
        case ConexaoRelatorio::produto:
            hr = AbreUma(m_produto, e, m_usuario, m_sessao);
            // Non-null only if the opening just above succeeded, because an earlier success would
            // have returned from the map.
            if (m_produto) {
                m_produto->SetTrataErros(false);
                m_produto->SetTratarMensagens(false);
            }
            break;
        case ConexaoRelatorio::servico: hr = AbreUma(m_servico, e, m_usuario, m_sessao); break;
        case ConexaoRelatorio::filial: {
            // Does not go through AbreUma: both switches are set before Inicializa here, and this
            // Inicializa takes a fourth argument.
            auto nova = std::make_unique<CConexaoFilial>();
            nova->SetTrataErros(false);
            nova->SetTratarMensagens(false);
            hr = nova->Inicializa(e, m_usuario, m_sessao, false);
            if (SUCCEEDED(hr)) m_filial = std::move(nova);
            break;
        }
        case ConexaoRelatorio::vendedor: hr = AbreUma(m_vendedor, e, m_usuario, m_sessao); break;
        case ConexaoRelatorio::cliente: hr = AbreUma(m_cliente, e, m_usuario, m_sessao); break;
        case ConexaoRelatorio::condicao: hr = AbreUma(m_condicao, e, m_usuario, m_sessao); break;
        case ConexaoRelatorio::grade: hr = AbreUma(m_grade, e, m_usuario, m_sessao); break;
        case ConexaoRelatorio::natureza: hr = AbreUma(m_natureza, e, m_usuario, m_sessao); break;
        case ConexaoRelatorio::emissora: hr = AbreUma(m_emissora, e, m_usuario, m_sessao); break;
        case ConexaoRelatorio::quorvo: hr = AbreUma(m_quorvo, e, m_usuario, m_sessao); break;
        case ConexaoRelatorio::unidadeServico: hr = AbreUma(m_unidadeServico, e, m_usuario, m_sessao); break;
        case ConexaoRelatorio::representante: hr = AbreUma(m_representante, e, m_usuario, m_sessao); break;
        case ConexaoRelatorio::gavrin: hr = AbreUma(m_gavrin, e, m_usuario, m_sessao); break;
    }
    m_aberturas[tipo] = hr;
    return hr;
}

HRESULT CRelatorioMemo::Abre(const std::vector<ConexaoRelatorio>& ordem) {
    for (ConexaoRelatorio tipo : ordem) {
        const HRESULT hr = AbreConexao(tipo);
        if (FAILED(hr)) {
            // Closes connections opened before this call too, and clears the kept outcomes, so a
            // later Abre tries again instead of returning this failure. The code to return was
            // copied into hr beforehand.
            Finaliza();
            return hr;
        }
    }
    return S_OK;
}

// Works in two passes: the open connections are all finalised before the first one is destroyed.
// The two outside services are simply released. A new connection kind needs a line in both passes.
void CRelatorioMemo::Finaliza() {
    if (m_produto) m_produto->Finaliza();
    if (m_servico) m_servico->Finaliza();
    if (m_filial) m_filial->Finaliza();
    if (m_vendedor) m_vendedor->Finaliza();
    if (m_cliente) m_cliente->Finaliza();
    if (m_condicao) m_condicao->Finaliza();
    if (m_grade) m_grade->Finaliza();
    if (m_natureza) m_natureza->Finaliza();
    if (m_emissora) m_emissora->Finaliza();
    if (m_quorvo) m_quorvo->Finaliza();
    if (m_unidadeServico) m_unidadeServico->Finaliza();
    if (m_representante) m_representante->Finaliza();
    if (m_gavrin) m_gavrin->Finaliza();
    m_produto.reset();
    m_servico.reset();
    m_filial.reset();
    m_vendedor.reset();
    m_cliente.reset();
    m_condicao.reset();
    m_grade.reset();
    m_natureza.reset();
    m_emissora.reset();
    m_quorvo.reset();
    m_unidadeServico.reset();
    m_representante.reset();
    m_gavrin.reset();
    m_servicoGrade.reset();
    m_servicoDocumento.reset();
    // Must go together with the resets: a kept S_OK beside an empty pointer would make AbreConexao
    // report an open connection that no longer exists. The two flags below play the same part for
    // the services.
    m_aberturas.clear();
    m_servicoGradeTentado = m_servicoDocumentoTentado = false;
}

// The returns leave the enclosing lambda, not the reader method, so Memo receives the code and
// keeps it as the key's result. The membro test covers a kept success whose pointer is empty.
#define ZT_CONEXAO(tipo, membro)                      \
    do {                                              \
        const HRESULT aberta = AbreConexao(tipo);     \
        if (FAILED(aberta)) return aberta;            \
        if (!membro) return kPradexNaoAberta;         \
    } while (0)

HRESULT CRelatorioMemo::Vendedor(int32_t p, const ZT_VENDEDOR** r) {
    return Memo(m_vendedores, p, r, [&](ZT_VENDEDOR* s) {
        ZT_CONEXAO(ConexaoRelatorio::vendedor, m_vendedor);
        return m_vendedor->Le(p, s);
    });
}

HRESULT CRelatorioMemo::Cliente(int32_t p, const ZTCFRT** r) {
    return Memo(m_clientes, p, r, [&](ZTCFRT* s) {
        ZT_CONEXAO(ConexaoRelatorio::cliente, m_cliente);
        return m_cliente->Le(p, s, 0);
    });
}

// Same record type as Cliente but its own connection and table: number 9 asked for both ways is
// read twice and kept twice.
HRESULT CRelatorioMemo::Representante(int32_t p, const ZTCFRT** r) {
    return Memo(m_representantes, p, r, [&](ZTCFRT* s) {
        ZT_CONEXAO(ConexaoRelatorio::representante, m_representante);
        return m_representante->Le(p, s, 0);
    });
}

HRESULT CRelatorioMemo::Condicao(int32_t p, const _REG_COND_PAGTOPS** r) {
    return Memo(m_condicoes, p, r, [&](_REG_COND_PAGTOPS* s) {
        ZT_CONEXAO(ConexaoRelatorio::condicao, m_condicao);
        return m_condicao->Le(p, s);
    });
}

HRESULT CRelatorioMemo::FormaPagamento(int32_t p, const _REG_DOCUMENTOPS** r) {
    return Memo(m_formas, p, r, [&](_REG_DOCUMENTOPS* s) {
        ZT_CONEXAO(ConexaoRelatorio::quorvo, m_quorvo);
        return m_quorvo->Le(p, s);
    });
}

HRESULT CRelatorioMemo::Emissora(int32_t p, const tagREG_EMISSORPS** r) {
    return Memo(m_emissoras, p, r, [&](tagREG_EMISSORPS* s) {
        ZT_CONEXAO(ConexaoRelatorio::emissora, m_emissora);
        return m_emissora->Le(p, s);
    });
}

HRESULT CRelatorioMemo::Filial(uint16_t n, const tagREG_FILIALPS** r) {
    return Memo(m_filiais, n, r, [&](tagREG_FILIALPS* s) {
        ZT_CONEXAO(ConexaoRelatorio::filial, m_filial);
        return m_filial->LeFilial(n, s);
    });
}

// The table number is part of the key, so one product under two tables gives two entries. The pair
// (5, 2) hashes to 5 * 65536 XOR 2 = 327682.
HRESULT CRelatorioMemo::ProdutoLight(int32_t p, uint16_t t, const _REG_PRODUTOLITEPS** r) {
    return Memo(m_produtosLight, std::make_pair(p, t), r, [&](_REG_PRODUTOLITEPS* s) {
        ZT_CONEXAO(ConexaoRelatorio::produto, m_produto);
        return m_produto->LeLight(p, t, s);
    });
}

// Kept apart from the light records: having read one form of a product does not spare the read of
// the other. Note that Le takes the table last, while LeLight takes it before the record.
HRESULT CRelatorioMemo::Produto(int32_t p, uint16_t t, const _REG_PRODUTOPS** r) {
    return Memo(m_produtos, std::make_pair(p, t), r, [&](_REG_PRODUTOPS* s) {
        ZT_CONEXAO(ConexaoRelatorio::produto, m_produto);
        return m_produto->Le(p, s, t);
    });
}

HRESULT CRelatorioMemo::Servico(int32_t p, uint16_t t, const _REG_SERVICOSPS** r) {
    return Memo(m_servicos, std::make_pair(p, t), r, [&](_REG_SERVICOSPS* s) {
        ZT_CONEXAO(ConexaoRelatorio::servico, m_servico);
        return m_servico->Le(p, s, t);
    });
}

// The flag belongs to the key, so table 3 asked with true and with false are two entries, though
// both are read through the product connection.
HRESULT CRelatorioMemo::TabelaPreco(bool produto, uint16_t t, const REG_HV_TABELA_PRECOPS** r) {
    return Memo(m_tabelas, std::make_pair(produto, t), r, [&](REG_HV_TABELA_PRECOPS* s) {
        ZT_CONEXAO(ConexaoRelatorio::produto, m_produto);
        return m_produto->LeTabelaPreco(produto, t, s);
    });
}

HRESULT CRelatorioMemo::UnidadeRelatorio(uint16_t u, const REG_HV_UNIDADE_RELATORIOPS** r) {
    return Memo(m_unidadesRelatorio, u, r, [&](REG_HV_UNIDADE_RELATORIOPS* s) {
        ZT_CONEXAO(ConexaoRelatorio::produto, m_produto);
        return m_produto->LeUnidadeRelatorio(u, s);
    });
}

HRESULT CRelatorioMemo::Unidade(uint16_t u, const REG_HV_UNIDADEPS** r) {
    return Memo(m_unidades, u, r, [&](REG_HV_UNIDADEPS* s) {
        ZT_CONEXAO(ConexaoRelatorio::produto, m_produto);
        return m_produto->LeUnidade(u, s);
    });
}

// Returns the same record type as Unidade but from another connection; the separate table keeps
// equal unit numbers of the two sources from mixing.
HRESULT CRelatorioMemo::UnidadeServico(uint16_t u, const REG_HV_UNIDADEPS** r) {
    return Memo(m_unidadesServico, u, r, [&](REG_HV_UNIDADEPS* s) {
        ZT_CONEXAO(ConexaoRelatorio::unidadeServico, m_unidadeServico);
        return m_unidadeServico->Le(u, s);
    });
}

HRESULT CRelatorioMemo::ItemGrade(uint16_t g, uint16_t i, const _REG_ITENS_GRADE_PRODUTOPS** r) {
    return Memo(m_itensGrade, std::make_pair(g, i), r, [&](_REG_ITENS_GRADE_PRODUTOPS* s) {
        ZT_CONEXAO(ConexaoRelatorio::grade, m_grade);
        return m_grade->LeItemGrade(g, i, s);
    });
}

// Keyed by day as well, so the same number on another day is a new read.
HRESULT CRelatorioMemo::Natureza(uint16_t p, uint16_t dia, const tagREG_NATUREZAPS** r) {
    return Memo(m_naturezas, std::make_pair(p, dia), r, [&](tagREG_NATUREZAPS* s) {
        ZT_CONEXAO(ConexaoRelatorio::natureza, m_natureza);
        return m_natureza->Le(p, dia, s);
    });
}

// There is no key to look up; the constant 0 limits the table to a single entry.
HRESULT CRelatorioMemo::TiposSistemas(const TIPOS_SISTEMAS** r) {
    return Memo(m_tiposSistemas, 0, r, [&](TIPOS_SISTEMAS* s) {
        ZT_CONEXAO(ConexaoRelatorio::filial, m_filial);
        return m_filial->GetTiposSistemas(s);
    });
}

HRESULT CRelatorioMemo::AbreServicoGrade() {
    if (m_servicoGradeTentado) return m_hrServicoGrade;
    // Set before the attempt, so a failure at either step below is also remembered and not retried
    // until Finaliza.
    m_servicoGradeTentado = true;
    std::unique_ptr<IZTServicoGrade> s;
    HRESULT hr = CoCreateInstance<IZTServicoGrade>(CLSID_ZTServicoGrade, nullptr, CLSCTX_ALL, &s);
    if (SUCCEEDED(hr)) hr = s->Inicializa(m_empresa, m_usuario, m_sessao);
    // The member is filled only after both creation and initialisation succeed, which lets
    // TextoGrade use it unchecked after a success code.
    if (SUCCEEDED(hr)) m_servicoGrade = std::move(s);
    m_hrServicoGrade = hr;
    return hr;
}

HRESULT CRelatorioMemo::TextoGrade(uint16_t g, uint16_t i, const REG_TEXTO_GRADEPS** r) {
    return Memo(m_textosGrade, std::make_pair(g, i), r, [&](REG_TEXTO_GRADEPS* s) {
        const HRESULT aberto = AbreServicoGrade();
        if (FAILED(aberto)) return aberto;
        return m_servicoGrade->LeTextoGrade(g, i, s);
    });
}

HRESULT CRelatorioMemo::AbreServicoDocumento() {
    if (m_servicoDocumentoTentado) return m_hrServicoDocumento;
    m_servicoDocumentoTentado = true;
    std::unique_ptr<IZTDocumentoPedido> s;
    HRESULT hr = CoCreateInstance<IZTDocumentoPedido>(CLSID_ZTDocumentoPedido, nullptr, CLSCTX_ALL, &s);
    if (SUCCEEDED(hr)) {
        REG_DOCUMENTO_INICIALIZACAO ini;
        std::memset(&ini, 0, sizeof ini);
        // Copies at most 27 bytes; the zeroing above supplies what follows a shorter name. LOJA
        // copies 4 bytes and the others stay zero, while a name of 30 characters loses its last 3.
        std::memcpy(ini.cEmpresa, m_empresa.data(), std::min<size_t>(m_empresa.size(), 27));
        ini.iUsuario = m_usuario;
        ini.lSessao = m_sessao;
        hr = s->Inicializa(ini);
    }
    if (SUCCEEDED(hr)) m_servicoDocumento = std::move(s);
    m_hrServicoDocumento = hr;
    return hr;
}

// Shares its table with AntecipaDocumentosPedido, so a key already stored there is answered
// without calling LeDocumento.
HRESULT CRelatorioMemo::NumeroDocumentoPedido(int32_t chave, const std::string** numero) {
    return Memo(m_documentos, chave, numero, [&](std::string* s) {
        const HRESULT aberto = AbreServicoDocumento();
        if (FAILED(aberto)) return aberto;
        REG_DOCUMENTO_PEDIDOPS documento;
        const HRESULT hr = m_servicoDocumento->LeDocumento(chave, -1, &documento);
        *s = documento.Numero();
        return hr;
    });
}

void CRelatorioMemo::AntecipaDocumentosPedido(const std::vector<uint32_t>& chavesPedido) {
    std::vector<int32_t> chaves;
    std::unordered_set<int32_t> pedidas;
    for (uint32_t c : chavesPedido) {
        const auto chave = static_cast<int32_t>(c);
        // Skips keys already held, failed ones included, and repeats within the request, keeping
        // first-seen order: 44, 46, 44 asks for 44 and 46.
        if (!m_documentos.indice.contains(chave) && pedidas.insert(chave).second) chaves.push_back(chave);
    }
    // Nothing is reported to the caller. If the service did not open, that failure is remembered,
    // and NumeroDocumentoPedido returns it for each key asked later.
    if (chaves.empty() || FAILED(AbreServicoDocumento())) return;
    std::vector<REG_NUMERO_DOCUMENTO_PEDIDO> numeros;
    // Cuts the keys into consecutive parts; were the limit 100, 250 keys would go as 100, 100 and
    // 50.
    for (size_t de = 0; de < chaves.size(); de += kMaxChavesDocumentos) {
        const std::vector<int32_t> parte(chaves.begin() + static_cast<std::ptrdiff_t>(de),
                                         chaves.begin() + static_cast<std::ptrdiff_t>(
                                                              std::min(chaves.size(), de + kMaxChavesDocumentos)));
        // Stricter than FAILED: a success code other than S_OK also stops the work. Parts stored
        // earlier stay, and the remaining ones are not requested.
        if (m_servicoDocumento->LeNumerosDocumentos(parte, &numeros) != S_OK || numeros.size() != parte.size())
            return;
        // The whole part is compared before anything is stored, so a mismatch at the last key
        // leaves none of that part behind.
        for (size_t k = 0; k < parte.size(); ++k)
            if (numeros[k].lChavePedido != parte[k]) return;
        for (const REG_NUMERO_DOCUMENTO_PEDIDO& n : numeros) {
            auto& nova = m_documentos.entradas.emplace_back();
            // Each key keeps its own result: one missing document becomes a remembered failure
            // with an empty number, without affecting its neighbours.
            nova.hr = n.lResultado;
            // The length is bounded by the field size, so a number that fills the field with no
            // terminator is still read correctly.
            if (SUCCEEDED(nova.hr)) nova.registro.assign(n.cNumero, strnlen(n.cNumero, kDocumentoPedidoTamanhoNumero));
            m_documentos.indice.emplace(n.lChavePedido, &nova);
        }
    }
}

// Position and month code form the key together, so the same position in another month is a
// separate read.
HRESULT CRelatorioMemo::ChavePedidoPreVenda(int32_t posicao, uint16_t mesAno, const uint32_t** chave) {
    return Memo(m_preVendas, std::make_pair(posicao, mesAno), chave, [&](uint32_t* s) {
        const HRESULT aberta = AbreConexao(ConexaoRelatorio::gavrin);
        if (FAILED(aberta)) return aberta;
        tagREG_JQ_APLPS preVenda{};
        const HRESULT hr = m_gavrin->GetInterface()->LeAPL(posicao, mesAno, &preVenda);
        *s = preVenda.lChavePedido;
        return hr;
    });
}
#undef ZT_CONEXAO

// Closes only a builder that Abre opened and Gera has not yet closed.
CProducaoRelatorio::~CProducaoRelatorio() {
    if (m_aberto) m_montador.Finaliza();
}

HRESULT CProducaoRelatorio::Abre(const std::string& empresa, uint16_t usuario, int32_t sessao,
                                 const std::string& razaoSocial, const std::string& idRelatorio,
                                 const std::string& arquivoTmp, const std::string& relatorio) {
    // As every server's report: the document goes to the client's file,
    // under the report's name.
    const HRESULT hr = m_montador.Inicializa(empresa, usuario, sessao, razaoSocial, "JQ", idRelatorio, arquivoTmp,
                                             relatorio, 0);
    // Closed here because m_aberto is still false, so the destructor would not do it.
    if (FAILED(hr)) {
        m_montador.Finaliza();
        return hr;
    }
    m_aberto = true;
    return S_OK;
}

// Call after a successful Abre. The builder is closed whether or not production succeeded, and
// clearing m_aberto keeps the destructor from closing it again; another report needs a new Abre.
HRESULT CProducaoRelatorio::Gera() {
    const HRESULT hr = m_montador.GeraRelatorio();
    m_montador.Finaliza();
    m_aberto = false;
    return hr;
}
