// The customer's financial position: the credit the back office grants and
// the instalments of coupons posted against it. A posting is keyed by the
// coupon (ECF, day, COO) and the instalment number, so posting it again
// changes nothing; another posting under a stored key is refused (logged with
// both). A removal names the instalment counted from 0.
#include <soci/soci.h>

#include <string>
#include <vector>

#include "suite/centraldb/LinhaBase.h"
#include "contracts/bridge/Rostal.h"
#include "suite/rostal/RostalComum.h"

namespace {

// Joins ECF, day, coupon and instalment with dashes: ECF 1, day 65000, coupon 77, instalment 2
// gives "1-65000-77-2". The instalment number is a separate argument because inclusion passes
// iNrParcela as it is and removal passes it plus one. Customer and company are not in the text;
// the queries filter on them beside it.
std::string Chave(const REG_DPL_POS_FIN_CX& p, int numero) {
    return std::to_string(p.iPtrECF) + "-" + std::to_string(p.iDataCupom) + "-" + std::to_string(p.lNrCupom) + "-" +
           std::to_string(numero);
}

}  // namespace

ROSTAL_ENTRADA(BuscaPosFinCli)(std::string empresa, uint16_t usuario, int32_t sessao, int32_t cliente,
                               REG_DPL_POS_FIN_CLI* posicao, std::vector<REG_DPL_POS_FIN_CX>* movimentos) {
    return RostalProtegido("BuscaPosFinCli", [&] {
        if (!posicao) return false;
        *posicao = REG_DPL_POS_FIN_CLI{};
        // Both outputs are emptied before connecting, so a refused session leaves no figures of an
        // earlier customer in them.
        if (movimentos) movimentos->clear();
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        const std::string& e = c.EmpresaBase();
        const long long k = cliente;
        // Set before the query, so a customer with no credit row still comes back numbered, with
        // zero credit and a true answer.
        posicao->lPtrCFRT = static_cast<uint32_t>(cliente);
        soci::rowset<soci::row> credito =
            (c.Sessao().prepare << "SELECT credito, data_cliente, data_limite, venda_bloqueada, informacao"
                                   " FROM credito_cliente WHERE empresa = :e AND cliente = :c",
             soci::use(e), soci::use(k));
        for (const soci::row& r : credito) {
            posicao->vVlrCredito = ZtInteiro(r, 0);
            posicao->vVlrDisponivel = posicao->vVlrCredito;   // the till subtracts the open instalments
            posicao->iDataCliente = static_cast<uint16_t>(ZtInteiro(r, 1));
            posicao->iDataLimite = static_cast<uint16_t>(ZtInteiro(r, 2));
            posicao->cVendaBloqueada = static_cast<uint8_t>(ZtInteiro(r, 3));
            RostalCopiaTexto(posicao->cInfExtra, sizeof posicao->cInfExtra, ZtTexto(r, 4));
        }
        // A caller that needs only the credit passes null, and the instalments are not queried.
        if (!movimentos) return true;
        // chave is text, so the order is by characters: within one coupon, instalment 10 comes
        // before instalment 2.
        soci::rowset<soci::row> linhas =
            (c.Sessao().prepare << "SELECT registro FROM posicao_financeira WHERE empresa = :e AND cliente = :c"
                                   " ORDER BY chave",
             soci::use(e), soci::use(k));
        for (const soci::row& r : linhas) {
            REG_DPL_POS_FIN_CX p{};
            // A row that DeHex rejects is left out of the list, and the call still answers true.
            if (DeHex(ZtTextoBruto(r, 0), &p, sizeof p)) movimentos->push_back(p);
        }
        return true;
    });
}

ROSTAL_ENTRADA(IncluiCXPosFinCliente)(std::string empresa, uint16_t usuario, int32_t sessao, REG_DPL_POS_FIN_CX* parcela) {
    return RostalProtegido("IncluiCXPosFinCliente", [&] {
        if (!parcela) return false;
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        const std::string& e = c.EmpresaBase();
        const long long cliente = parcela->lPtrCliente;
        // The whole struct goes in as hex, so the comparison further down is byte for byte: a
        // difference in any field, even one outside the key, counts as other content.
        const std::string chave = Chave(*parcela, parcela->iNrParcela), registro = ParaHex(parcela, sizeof *parcela);
        // ON CONFLICT DO NOTHING makes a key clash end in zero affected rows instead of an
        // exception, which lets the code below tell a repeat from a refusal.
        soci::statement st = (c.Sessao().prepare << "INSERT INTO posicao_financeira (empresa, cliente, chave, registro)"
                                                    " VALUES (:e, :c, :k, :r) ON CONFLICT DO NOTHING",
                              soci::use(e), soci::use(cliente), soci::use(chave), soci::use(registro));
        st.execute(true);
        if (st.get_affected_rows() == 1) return true;
        // Posted before: the same instalment, or a refusal naming both.
        std::string guardado;
        c.Sessao() << "SELECT registro FROM posicao_financeira WHERE empresa = :e AND cliente = :c AND chave = :k",
            soci::use(e), soci::use(cliente), soci::use(chave), soci::into(guardado);
        if (guardado == registro) return true;
        const std::string motivo = "parcela " + chave + " do cliente " + std::to_string(cliente) + " da empresa " + e +
                                   " já lançada com outro conteúdo; lançada: " + guardado + "; recebida: " + registro;
        RostalRegistraRecusa("IncluiCXPosFinCliente", motivo.c_str());
        return false;
    });
}

ROSTAL_ENTRADA(ExcluiCXPosFinCliente)(std::string empresa, uint16_t usuario, int32_t sessao, REG_DPL_POS_FIN_CX* parcela) {
    return RostalProtegido("ExcluiCXPosFinCliente", [&] {
        if (!parcela) return false;
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        const std::string& e = c.EmpresaBase();
        const long long cliente = parcela->lPtrCliente;
        // Stored numbers count from 1 and the removal's from 0: iNrParcela 0 deletes the key
        // ending in -1.
        const std::string chave = Chave(*parcela, parcela->iNrParcela + 1);
        c.Sessao() << "DELETE FROM posicao_financeira WHERE empresa = :e AND cliente = :c AND chave = :k",
            soci::use(e), soci::use(cliente), soci::use(chave);
        // The affected rows are not checked, so removing an instalment that is not there, or
        // removing it twice, also answers true.
        return true;
    });
}
