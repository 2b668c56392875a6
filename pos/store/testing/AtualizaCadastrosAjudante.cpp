// Test helper: runs every refresh operation of the local store for company
// "DEMO" and prints one line "<operation> <0|1>" each. The bridge it finds is
// whatever lies in its own folder (or none).
#include <cstdio>
#include <filesystem>

#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    // The installation folder of the till, from the caller.
    if (GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(kModuloCaixa), "Path",
                            argv[1]) != ERROR_SUCCESS)
        return 2;
    CZTAppInfo app;
    CVendaroDados d;
    const std::string e = "DEMO";
    struct Op {
        const char* nome;
        bool (CVendaroDados::*f)(const std::string&, uint16_t, int32_t);
    };
    const Op ops[] = {{"AtualizaMestreECF", &CVendaroDados::AtualizaMestreECF},
                      {"AtualizaCadEmissores", &CVendaroDados::AtualizaCadEmissores},
                      {"AtualizaCadClientes", &CVendaroDados::AtualizaCadClientes},
                      {"AtualizaCadVendedores", &CVendaroDados::AtualizaCadVendedores},
                      {"AtualizaCadFormaPgto", &CVendaroDados::AtualizaCadFormaPgto},
                      {"AtualizaCadCondPgto", &CVendaroDados::AtualizaCadCondPgto},
                      {"AtualizaCadMensagens", &CVendaroDados::AtualizaCadMensagens},
                      {"AtualizaCadProdutos", &CVendaroDados::AtualizaCadProdutos},
                      {"AtualizaCadTabPrePro", &CVendaroDados::AtualizaCadTabPrePro},
                      {"AtualizaCadServicos", &CVendaroDados::AtualizaCadServicos},
                      {"AtualizaCadTabPreSer", &CVendaroDados::AtualizaCadTabPreSer},
                      {"AtualizaCadGradesPro", &CVendaroDados::AtualizaCadGradesPro},
                      {"AtualizaCadAliqFil", &CVendaroDados::AtualizaCadAliqFil},
                      {"AtualizaCadUsuarios", &CVendaroDados::AtualizaCadUsuarios},
                      {"AtualizaLogoEmpresa", &CVendaroDados::AtualizaLogoEmpresa}};
    for (const Op& op : ops) std::printf("%s %d\n", op.nome, (d.*op.f)(e, 1, 1) ? 1 : 0);
    return 0;
}
