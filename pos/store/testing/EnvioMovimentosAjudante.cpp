// Test helper: runs the upload of the movements once for the company of the
// control file, with the control record's U and L, and prints
// "resultado <0|1>", and the coupons it could not send, one a line, to
// $ZT_ROOT/envio-avisos.txt. The bridge it finds is whatever lies in its own folder
// (or none). Arguments: the till's installation folder, semLogCOO (0 or 1).
#include <cstdio>
#include <fstream>

#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/win/ZtRoot.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(kModuloCaixa), "Path",
                            argv[1]) != ERROR_SUCCESS)
        return 2;
    CZTAppInfo app;
    CVendaroDados dados;
    if (!dados.LeControle(&app.GetControle())) return 2;
    const REG_DPL_CONTROLE& sessao = app.GetControle();
    const bool ok =
        dados.AtualizaMovimentosECF(app.GetCodigoEmpresa(), sessao.iUsuario, sessao.lSessao, argv[2][0] == '1');
    std::ofstream avisos(ZtPath("envio-avisos.txt"), std::ios::binary | std::ios::trunc);
    for (const std::string& aviso : dados.AvisosEnvio()) avisos << aviso << "\n";
    std::printf("resultado %d\n", ok ? 1 : 0);
    return ok ? 0 : 1;
}
