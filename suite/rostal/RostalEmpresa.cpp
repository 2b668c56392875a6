// Company entries of the bridge: opening (login), closing, company data, the logo and
// the connection tests.
#include <soci/soci.h>

#include <filesystem>
#include <string>
#include <vector>

#include "suite/centraldb/LinhaBase.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "contracts/bridge/Rostal.h"
#include "contracts/bridge/RostalVinculoECF.h"
#include "suite/rostal/RostalComum.h"
#include "suite/rostal/RostalLogin.h"

ROSTAL_ENTRADA(OnAbrirEmpresa)(REG_DPL_CONTROLE* controle) {
    return RostalProtegido("OnAbrirEmpresa", [&] {
        if (!controle) return false;
        CConexaoRostal c;
        return c.Ok() && RostalAutentica(c.Base(), controle);
    });
}

// The company's closing: its session ends, and is refused from then on.
ROSTAL_ENTRADA(OnFecharEmpresa)(std::string empresa, uint16_t usuario, int32_t sessao) {
    return RostalProtegido("OnFecharEmpresa", [&] {
        CConexaoRostal c(empresa, usuario, sessao);
        return c.Ok() && EncerraSessao(c.Base(), sessao, empresa);
    });
}

ROSTAL_ENTRADA(BuscaDadosEmpFil)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t filial,
                                 REG_DPL_CONTROLE* controle) {
    return RostalProtegido("BuscaDadosEmpFil", [&] {
        if (!controle) return false;
        CConexaoRostal c(empresa, usuario, sessao);
        return c.Ok() && RostalPreencheEmpresa(c.Base(), empresa, filial, controle);
    });
}

// The company's bitmap; a company without one leaves no stale file behind.
ROSTAL_ENTRADA(OnAtuLogoEmpresa)(std::string empresa, uint16_t usuario, int32_t sessao, std::string caminho) {
    return RostalProtegido("OnAtuLogoEmpresa", [&] {
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        std::string hex;
        const std::string& e = c.EmpresaBase();
        c.Sessao() << "SELECT logotipo FROM empresa WHERE codigo = :e", soci::use(e), soci::into(hex);
        if (hex.empty()) {
            std::error_code ec;
            std::filesystem::remove(caminho, ec);
            return !ec;
        }
        std::string bytes(hex.size() / 2, '\0');
        if (!DeHex(hex, bytes.data(), bytes.size())) return false;
        CArquivosNovos novos;
        novos.Bytes(caminho, std::move(bytes));
        return novos.Conclui();
    });
}

ROSTAL_ENTRADA(OnTesteConexaoBaseCentral)() {
    return RostalProtegido("OnTesteConexaoBaseCentral", [] {
        CConexaoRostal c;
        if (!c.Ok()) return false;
        long long um = 0;
        c.Sessao() << "SELECT 1", soci::into(um);
        return um == 1;
    });
}

ROSTAL_ENTRADA(MotivoFalhaBaseCentral)(std::string* motivo) {
    return RostalProtegido("MotivoFalhaBaseCentral", [&] {
        CBaseCentral base;
        std::string erro;
        if (base.Abre(&erro)) return true;
        if (motivo) *motivo = erro;
        return false;
    });
}

ROSTAL_ENTRADA(OnTesteConexaoBaseCentralFinalizaCupom)() {
    return _ROSTAL_DPL_OnTesteConexaoBaseCentral();
}

namespace {

// Whether the binding's till `dono` is the till `eu` (both as the tills name
// themselves): the same installation identifier, whatever the computer's
// name or folder now; a binding written before tills had an identifier is
// the till whose name, less its identifier, is that text.
bool MesmoCaixa(const std::string& dono, const std::string& eu) {
    const std::string marca = kMarcaIdentificadorCaixa;
    const size_t emDono = dono.rfind(marca), emEu = eu.rfind(marca);
    if (emEu == std::string::npos) return dono == eu;
    if (emDono == std::string::npos) return eu.compare(0, emEu, dono) == 0 && emEu == dono.size();
    return dono.compare(emDono + marca.size(), std::string::npos, eu, emEu + marca.size(), std::string::npos) == 0;
}

}  // namespace

// One till on each ECF: the first till to bind it holds it; another is told
// which till that is. Binding one ECF lets go of the one the till held before.
// A till is known by its installation's identifier: renamed, or its folder
// moved, it still holds its ECF, and the binding takes its new name.
ROSTAL_ENTRADA(VinculaECFCaixa)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t ecf,
                                std::string caixa, std::string* outro) {
    if (outro) outro->clear();
    return RostalProtegido("VinculaECFCaixa", [&] {
        if (ecf == 0 || caixa.empty()) return false;
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        auto& s = c.Sessao();
        const std::string& e = c.EmpresaBase();
        const long long numero = ecf;
        const std::string eu = ParaBase(caixa);
        CTransacaoEscrita tr(s);
        s << "INSERT INTO ecf_vinculo (empresa, ecf, caixa) VALUES (:e, :n, :c) ON CONFLICT DO NOTHING", soci::use(e),
            soci::use(numero), soci::use(eu);
        std::string dono;
        s << "SELECT caixa FROM ecf_vinculo WHERE empresa = :e AND ecf = :n", soci::use(e), soci::use(numero),
            soci::into(dono);
        if (dono != eu) {
            if (!MesmoCaixa(DaBase(dono), caixa)) {
                if (outro) *outro = DaBase(dono);
                RostalRegistraFalha("VinculaECFCaixa", ("ECF " + std::to_string(ecf) + " do caixa " + dono).c_str());
                return false;
            }
            s << "UPDATE ecf_vinculo SET caixa = :c WHERE empresa = :e AND ecf = :n AND caixa = :d", soci::use(eu),
                soci::use(e), soci::use(numero), soci::use(dono);
        }
        // The other ECFs this till held, under any of its names.
        std::vector<long long> soltos;
        {
            soci::rowset<soci::row> linhas =
                (s.prepare << "SELECT ecf, caixa FROM ecf_vinculo WHERE empresa = :e AND ecf <> :n", soci::use(e),
                 soci::use(numero));
            for (const soci::row& linha : linhas)
                if (MesmoCaixa(ZtTexto(linha, 1), caixa)) soltos.push_back(ZtInteiro(linha, 0));
        }
        for (long long solto : soltos)
            s << "DELETE FROM ecf_vinculo WHERE empresa = :e AND ecf = :n", soci::use(e), soci::use(solto);
        tr.Confirma();
        return true;
    });
}

// A replaced till's binding let go, only while that till still holds the ECF.
ROSTAL_ENTRADA(LiberaECFCaixa)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t ecf, std::string dono) {
    return RostalProtegido("LiberaECFCaixa", [&] {
        if (ecf == 0 || dono.empty()) return false;
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        auto& s = c.Sessao();
        const std::string& e = c.EmpresaBase();
        const long long numero = ecf;
        const std::string antigo = ParaBase(dono);
        CTransacaoEscrita tr(s);
        s << "DELETE FROM ecf_vinculo WHERE empresa = :e AND ecf = :n AND caixa = :c", soci::use(e), soci::use(numero),
            soci::use(antigo);
        tr.Confirma();
        return true;
    });
}
