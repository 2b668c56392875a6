/*
 * Totals a customer's instalments in the central database and offers the result as a COM class.
 * RegistraServicoFinanceiro enters the class in the table; a client then calls Inicializa, which
 * opens the inner connection, and after it ConsultaPosicao, which checks the query and takes its
 * amount from SomaParcelas.
 */
#include "suite/pradex/ServicoFinanceiro.h"

#include <soci/soci.h>

#include <cstring>
#include <exception>

#include "platform/com/ComAtivacao.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/pradex/ConexaoPradex.h"

namespace {

// The instalments posted against a customer in the central database (kept
// whole, as 32-byte records whose amount is the money at 0).
class CConexaoParcelas : public CConexaoPradex {
public:
    // The total grows in *soma while rows are read, so after a database error it may be partial;
    // the caller copies it only on success.
    HRESULT SomaParcelas(int32_t cliente, int64_t* soma) {
        *soma = 0;
        const CUsoBase uso = UsaBase();
        if (!uso) return uso.Falha();
        try {
            const std::string e = ParaBase(m_empresa);
            // soci binds e and c by reference, so both must outlive the reading of the rowset.
            const long long c = cliente;
            soci::rowset<std::string> linhas =
                (m_base->Sessao().prepare
                     << "SELECT registro FROM posicao_financeira WHERE empresa = :e AND cliente = :c",
                 soci::use(e), soci::use(c));
            for (const std::string& registro : linhas) {
                uint8_t parcela[32] = {};
                // A record that DeHex rejects adds nothing to the total, and the query goes on.
                if (!DeHex(registro, parcela, sizeof parcela)) continue;
                int64_t valor = 0;
                std::memcpy(&valor, parcela, sizeof valor);
                *soma += valor;
            }
            return S_OK;
        } catch (const std::exception&) {
            return kPradexBaseIndisponivel;
        }
    }
};

class CZTServicoFinanceiro final : public IZTServicoFinanceiro {
public:
    HRESULT Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao) override {
        return m_conexao.Inicializa(empresa, usuario, sessao);
    }
    HRESULT ConsultaPosicao(const REG_FIN_CONSULTA_POSICAO& consulta, REG_FIN_POSICAO* resposta) override {
        if (!resposta) return E_POINTER;
        std::memset(resposta, 0, sizeof *resposta);
        if (!m_conexao.EstaAberta()) return kPradexNaoAberta;
        // Tested after the connection, so an unopened service answers kPradexNaoAberta even to a
        // query of the wrong type.
        if (consulta.cDados[kConsultaTipo] != 'S') return E_INVALIDARG;
        int32_t cliente = 0;
        std::memcpy(&cliente, consulta.cDados + kConsultaCliente, sizeof cliente);
        int64_t abertas = 0;
        const HRESULT hr = m_conexao.SomaParcelas(cliente, &abertas);
        if (FAILED(hr)) return hr;
        std::memcpy(resposta->cDados + kPosicaoParcelasAbertas, &abertas, sizeof abertas);
        return S_OK;
    }

private:
    CConexaoParcelas m_conexao;
};

}  // namespace

void RegistraServicoFinanceiro() {
    ZtComRegistraClasse<IZTServicoFinanceiro, CZTServicoFinanceiro>(CLSID_ZTServicoFinanceiro);
}
