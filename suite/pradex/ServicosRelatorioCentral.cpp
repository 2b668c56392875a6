/*
 * Answers two report services from the central database: the text of a grid item, and the document
 * number of an order, read for one key or for many at once. Inicializa opens a connection and
 * keeps it only when that succeeds, so it has to come before any read; without it a read answers
 * kPradexNaoAberta. The reads clear the caller's output first, so a failure never leaves an
 * earlier answer there. RegistraServicosRelatorio makes both classes available under their class
 * ids.
 */
#include "suite/pradex/ServicosRelatorioCentral.h"

#include <algorithm>
#include <cstring>

#include "platform/com/ComAtivacao.h"
#include "suite/pradex/ConexaoCadastros.h"
#include "suite/pradex/ConexaoPradex.h"

#include <soci/soci.h>

#include "suite/centraldb/BaseCentral.h"

namespace {

// A cash report asks for the order document of every pre-sale coupon: the
// read is prepared once per connection.
struct ConsultaDocumentoPedido {
    std::string e;
    long long c = 0;
    std::string numero;
    // The statement holds references to e, c and numero: a caller sets the first two, runs it and
    // finds the answer in the third. It is declared last so that the bound variables exist before
    // it and outlive it.
    soci::statement st;

    explicit ConsultaDocumentoPedido(CBaseCentral& base)
        : st((base.Sessao().prepare << "SELECT documento FROM pedido_documento WHERE empresa = :e AND chave = :c",
              soci::use(e), soci::use(c), soci::into(numero))) {}
};

class CConexaoDocumentos : public CConexaoPradex {
public:
    // The number of the order document `chave`, in the tills' code page.
    HRESULT LeNumero(int32_t chave, std::string* numero) {
        const CUsoBase uso = UsaBase();
        if (!uso) return uso.Falha();
        try {
            ConsultaDocumentoPedido& q = Consulta<ConsultaDocumentoPedido>();
            // The query is kept between calls and still holds the last company and key, so both
            // are set again before each run.
            q.e = ParaBase(m_empresa);
            q.c = chave;
            const bool achou = m_base->LePrimeiraLinha(q.st);
            ContaLeituraPradex("documento_pedido");
            if (!achou) return kPradexNaoEncontrado;
            *numero = DaBase(q.numero);
            return S_OK;
        } catch (const std::exception&) {
            EsqueceConsultas();
            return kPradexBaseIndisponivel;
        }
    }

    // The numbers of many orders' documents, each key read as LeNumero
    // reads it, all inside one read transaction: the base is locked and
    // checked once for them all rather than once a key.
    HRESULT LeNumeros(const std::vector<int32_t>& chaves, std::vector<REG_NUMERO_DOCUMENTO_PEDIDO>* numeros) {
        const CUsoBase uso = UsaBase();
        if (!uso) return uso.Falha();
        // Answers gather in a local list that replaces *numeros only after the commit, so an error
        // halfway through hands out no partial list.
        std::vector<REG_NUMERO_DOCUMENTO_PEDIDO> lidos(chaves.size());
        try {
            ConsultaDocumentoPedido& q = Consulta<ConsultaDocumentoPedido>();
            q.e = ParaBase(m_empresa);
            // An exception before the commit destroys this object, which rolls the transaction
            // back.
            soci::transaction leitura(m_base->Sessao());
            for (size_t k = 0; k < chaves.size(); ++k) {
                REG_NUMERO_DOCUMENTO_PEDIDO& n = lidos[k];
                std::memset(&n, 0, sizeof n);
                n.lChavePedido = chaves[k];
                q.c = chaves[k];
                const bool achou = m_base->LePrimeiraLinha(q.st);
                ContaLeituraPradex("documento_pedido");
                if (!achou) {
                    // A key without a row is marked in its own entry and the loop goes on: one
                    // missing document does not fail the others, and entry k still answers
                    // chaves[k].
                    n.lResultado = kPradexNaoEncontrado;
                    continue;
                }
                const std::string numero = DaBase(q.numero);
                // Copies at most the field size less one; the record was zeroed above, so the last
                // byte stays as terminator even when a long number is cut.
                std::memcpy(n.cNumero, numero.data(), std::min(numero.size(), kDocumentoPedidoTamanhoNumero - 1));
                n.lResultado = S_OK;
            }
            leitura.commit();
        } catch (const std::exception&) {
            EsqueceConsultas();
            return kPradexBaseIndisponivel;
        }
        *numeros = std::move(lidos);
        return S_OK;
    }
};

}  // namespace

std::string REG_DOCUMENTO_PEDIDOPS::Numero() const {
    const char* t = reinterpret_cast<const char*>(fixo.cDados + kDocumentoPedidoNumero);
    // The number may fill its field without a terminator, so the search for one stops at the
    // field's size.
    return std::string(t, strnlen(t, kDocumentoPedidoTamanhoNumero));
}

CServicoGradeCentral::CServicoGradeCentral() = default;
CServicoGradeCentral::~CServicoGradeCentral() = default;

HRESULT CServicoGradeCentral::Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    // The old connection goes first: when the new one fails, the service is left closed rather
    // than open for the earlier company.
    m_conexao.reset();
    auto conexao = std::make_unique<CConexaoGradesProduto>();
    const HRESULT hr = conexao->Inicializa(empresa, usuario, sessao);
    if (FAILED(hr)) return hr;
    m_conexao = std::move(conexao);
    return S_OK;
}

HRESULT CServicoGradeCentral::LeTextoGrade(uint16_t grade, uint16_t item, REG_TEXTO_GRADEPS* texto) {
    if (!texto) return static_cast<HRESULT>(0x80040858u);
    std::memset(texto, 0, sizeof *texto);
    if (!m_conexao) return kPradexNaoAberta;
    _REG_ITENS_GRADE_PRODUTOPS r;
    // The cast holds because Inicializa stores only a CConexaoGradesProduto in m_conexao.
    const HRESULT hr = static_cast<CConexaoGradesProduto&>(*m_conexao).LeItemGrade(grade, item, &r);
    if (FAILED(hr)) return hr;
    std::memcpy(texto->cDados + kTextoGrade, r.cDados + kItemGradeDescricao, kTextoGradeTamanho - 1);
    return S_OK;
}

CDocumentoPedidoCentral::CDocumentoPedidoCentral() = default;
CDocumentoPedidoCentral::~CDocumentoPedidoCentral() = default;

HRESULT CDocumentoPedidoCentral::Inicializa(const REG_DOCUMENTO_INICIALIZACAO& r) {
    m_conexao.reset();
    // A company code that fills cEmpresa completely has no terminator, hence the bounded length.
    const std::string empresa(r.cEmpresa, strnlen(r.cEmpresa, sizeof r.cEmpresa));
    auto conexao = std::make_unique<CConexaoDocumentos>();
    const HRESULT hr = conexao->Inicializa(empresa, r.iUsuario, r.lSessao);
    if (FAILED(hr)) return hr;
    m_conexao = std::move(conexao);
    return S_OK;
}

HRESULT CDocumentoPedidoCentral::LeDocumento(int32_t chave, int32_t, REG_DOCUMENTO_PEDIDOPS* documento) {
    if (!documento) return static_cast<HRESULT>(0x80040858u);
    *documento = REG_DOCUMENTO_PEDIDOPS{};
    auto* conexao = static_cast<CConexaoDocumentos*>(m_conexao.get());
    if (!conexao) return kPradexNaoAberta;
    std::string numero;
    const HRESULT hr = conexao->LeNumero(chave, &numero);
    // Any result other than S_OK ends the read here, with the record still blank.
    if (hr != S_OK) return hr;
    std::memcpy(documento->fixo.cDados + kDocumentoPedidoNumero, numero.data(),
                std::min(numero.size(), kDocumentoPedidoTamanhoNumero - 1));
    return S_OK;
}

HRESULT CDocumentoPedidoCentral::LeNumerosDocumentos(const std::vector<int32_t>& chaves,
                                                     std::vector<REG_NUMERO_DOCUMENTO_PEDIDO>* numeros) {
    if (!numeros) return static_cast<HRESULT>(0x80040858u);
    numeros->clear();
    // The limit is tested before the connection, so a list that is too long gets E_INVALIDARG even
    // when the service is closed.
    if (chaves.size() > kMaxChavesDocumentos) return E_INVALIDARG;
    auto* conexao = static_cast<CConexaoDocumentos*>(m_conexao.get());
    if (!conexao) return kPradexNaoAberta;
    // An empty list succeeds without a transaction, but only on an open service, since the
    // connection was checked first.
    if (chaves.empty()) return S_OK;
    return conexao->LeNumeros(chaves, numeros);
}

void RegistraServicosRelatorio() {
    ZtComRegistraClasse<IZTServicoGrade, CServicoGradeCentral>(CLSID_ZTServicoGrade);
    ZtComRegistraClasse<IZTDocumentoPedido, CDocumentoPedidoCentral>(CLSID_ZTDocumentoPedido);
}
