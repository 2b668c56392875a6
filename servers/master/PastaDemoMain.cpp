// zt-tabrin-pasta-demo: gives the demo company "DEMO" its module-12 data
// folder (HKLM "SOFTWARE\ZT Rezoruvi\Empresas\DEMO", value "JQ") under
// $ZT_ROOT/dados/DEMO/JQ/ when it has none; an existing entry is left alone.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "foundation/registry/ZTRegistry.h"
#include "platform/win/ZtRoot.h"
#include "servers/master/TabrinNomesArquivos.h"

int main() {
    const std::string empresa = "DEMO";
    std::string pasta = CTabrinNomesArquivos::CaminhoDados(empresa);
    if (pasta.empty()) {
        pasta = ZtPath("dados/DEMO/JQ/");
        if (GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Empresas\\" + empresa, "JQ", pasta) !=
            ERROR_SUCCESS) {
            std::fprintf(stderr, "could not register the data folder of %s\n", empresa.c_str());
            return 1;
        }
    }
    std::string parcial;
    for (char c : pasta) {
        parcial += c;
        if (c == '/') mkdir(parcial.c_str(), 0755);
    }
    std::printf("%s: %s\n", empresa.c_str(), pasta.c_str());
    return 0;
}
