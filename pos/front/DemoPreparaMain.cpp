// zt-demo-prepara: opens the demo company for the till as the back office's
// launcher does: a central session for the demo manager, the company opened
// with it through the bridge, every master-data refresh and the logo, and the
// control file written. The till then starts on the open company.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win/Profile.h"
#include "pos/front/VendaroApp.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"

namespace {

constexpr const char* kEmpresaDemo = "DEMO";
constexpr uint16_t kGerenteDemo = 1;

}  // namespace

int main(int argc, char** argv) {
    const std::string empresa = argc > 1 ? argv[1] : kEmpresaDemo;
    AfxSetRegistryKey("ZT Rezoruvi");
    AfxSetProfileName(kTituloTovra);

    {
        // Only while no company is open: a till already on a company keeps it.
        CZTAppInfo atual;
        CVendaroDados dados;
        REG_DPL_CONTROLE lido{};
        if (dados.LeControle(&lido) && lido.cCodigoEmpresa[0] != 0) {
            std::printf("A company is already open for the till.\n");
            return 0;
        }
    }

    int32_t sessao = 0;
    {
        CBaseCentral base;
        std::string erro;
        if (!base.Abre(&erro)) {
            std::fprintf(stderr, "zt-demo-prepara: central database: %s\n", erro.c_str());
            return 1;
        }
        sessao = CriaSessao(base, empresa, kGerenteDemo);
    }
    if (sessao == 0) {
        std::fprintf(stderr, "zt-demo-prepara: no session for the demo manager of %s\n", empresa.c_str());
        return 1;
    }

    CZTAppInfo app;
    REG_DPL_CONTROLE& controle = app.GetControle();
    std::strncpy(controle.cCodigoEmpresa, empresa.c_str(), sizeof controle.cCodigoEmpresa - 1);
    controle.iUsuario = kGerenteDemo;
    controle.lSessao = sessao;
    controle.cEmpresaLinhaComando = 1;
    if (!app.AbreEmpresa()) {
        std::fprintf(stderr, "zt-demo-prepara: the bridge did not open %s\n", empresa.c_str());
        return 1;
    }

    CVendaroDados dados;
    using Atualiza = bool (CVendaroDados::*)(const std::string&, uint16_t, int32_t);
    const Atualiza atualizacoes[] = {
        &CVendaroDados::AtualizaMestreECF,    &CVendaroDados::AtualizaCadEmissores,
        &CVendaroDados::AtualizaCadClientes,  &CVendaroDados::AtualizaCadVendedores,
        &CVendaroDados::AtualizaCadFormaPgto, &CVendaroDados::AtualizaCadCondPgto,
        &CVendaroDados::AtualizaCadMensagens, &CVendaroDados::AtualizaCadProdutos,
        &CVendaroDados::AtualizaCadTabPrePro, &CVendaroDados::AtualizaCadServicos,
        &CVendaroDados::AtualizaCadTabPreSer, &CVendaroDados::AtualizaCadGradesPro,
        &CVendaroDados::AtualizaCadAliqFil,   &CVendaroDados::AtualizaCadUsuarios,
        &CVendaroDados::AtualizaLogoEmpresa,
    };
    const std::string codigo = app.GetCodigoEmpresa();
    bool ok = true;
    for (Atualiza atualiza : atualizacoes) ok = (dados.*atualiza)(codigo, controle.iUsuario, controle.lSessao) && ok;
    // The ECF record of this till: the first one of the company.
    if (controle.iPonteiroECF == 0) controle.iPonteiroECF = 1;
    if (!dados.GravaControle(controle)) {
        std::fprintf(stderr, "zt-demo-prepara: cannot write the control file\n");
        return 1;
    }
    if (!ok) std::fprintf(stderr, "zt-demo-prepara: some master data of %s were not refreshed\n", codigo.c_str());
    std::printf("Company %s open for the till (session %d).\n", codigo.c_str(), sessao);
    return ok ? 0 : 1;
}
