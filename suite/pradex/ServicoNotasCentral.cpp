/*
 * Issues sequence numbers from one counter row per company and branch in nsu_filial. Inicializa
 * opens a connection and keeps it; SolicitaNSU uses that connection's base and company to create,
 * raise and read the counter inside a single transaction.
 */
#include "suite/pradex/ServicoNotasCentral.h"

#include <soci/soci.h>

#include <cstring>
#include <exception>

#include "platform/com/ComAtivacao.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/pradex/ConexaoPradex.h"

namespace {

// The connection with its database reachable by the service.
class CConexaoNotas : public CConexaoPradex {
public:
    CUsoBase Usa() const { return UsaBase(); }
    const std::string& Empresa() const { return m_empresa; }
};

}  // namespace

// The constructor and destructor are defined here because the header only forward-declares
// CConexaoPradex, and unique_ptr needs the complete type to delete it.
CServicoNotasCentral::CServicoNotasCentral() = default;
CServicoNotasCentral::~CServicoNotasCentral() = default;

HRESULT CServicoNotasCentral::Inicializa(const REG_NOTAS_INICIALIZACAO& r) {
    // Dropped first, so a refused second Inicializa leaves the service unopened instead of on its
    // former company.
    m_conexao.reset();
    const std::string empresa(r.cEmpresa, strnlen(r.cEmpresa, sizeof r.cEmpresa));
    auto conexao = std::make_unique<CConexaoNotas>();
    const HRESULT hr = conexao->Inicializa(empresa, r.iUsuario, r.lSessao);
    if (FAILED(hr)) return hr;
    m_conexao = std::move(conexao);
    return S_OK;
}

HRESULT CServicoNotasCentral::SolicitaNSU(const REG_NOTAS_PEDIDO_NSU& pedido, REG_NOTAS_RESPOSTA_NSU* resposta) {
    if (!resposta) return static_cast<HRESULT>(0x80040858u);
    std::memset(resposta, 0, sizeof *resposta);
    // The cast holds because Inicializa is the only place that fills m_conexao, and it stores a
    // CConexaoNotas.
    auto* conexao = static_cast<CConexaoNotas*>(m_conexao.get());
    if (!conexao) return kPradexNaoAberta;
    const CUsoBase uso = conexao->Usa();
    if (!uso) return uso.Falha();
    CBaseCentral& base = uso.Base();
    soci::session& s = base.Sessao();
    const std::string e = ParaBase(conexao->Empresa());
    const long long filial = pedido.iPonteiroFilial;
    try {
        // SQLite: the write lock from the start, so two programs never read
        // the same last number; PostgreSQL: the row lock of the update.
        s << (base.EhPostgres() ? "BEGIN" : "BEGIN IMMEDIATE");
        try {
            // The first request of a branch inserts 0, which the update raises to 1; later ones
            // keep the existing row.
            s << "INSERT INTO nsu_filial (empresa, filial, ultimo) VALUES (:e, :f, 0)"
                 " ON CONFLICT (empresa, filial) DO NOTHING",
                soci::use(e, "e"), soci::use(filial, "f");
            s << "UPDATE nsu_filial SET ultimo = ultimo + 1 WHERE empresa = :e AND filial = :f", soci::use(e, "e"),
                soci::use(filial, "f");
            long long ultimo = 0;
            // Read in the same transaction as the update, so it sees this request's own increment.
            s << "SELECT ultimo FROM nsu_filial WHERE empresa = :e AND filial = :f", soci::use(e, "e"),
                soci::use(filial, "f"), soci::into(ultimo);
            s << "COMMIT";
            // Set only after the commit, so a number that was not stored is never handed out.
            resposta->lNSU = static_cast<uint32_t>(ultimo);
            return S_OK;
        } catch (...) {
            // A failing rollback is swallowed so that the first error is the one rethrown.
            try {
                s << "ROLLBACK";
            } catch (...) {
            }
            throw;
        }
    } catch (const std::exception&) {
        return kPradexBaseIndisponivel;
    }
}

void RegistraServicoNotas() { ZtComRegistraClasse<IZTServicoNotas, CServicoNotasCentral>(CLSID_ZTServicoNotas); }
