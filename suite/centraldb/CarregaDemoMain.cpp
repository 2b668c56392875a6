// zt-centraldb-demo [users-file]: loads the demo seed into the configured
// central database (the embedded SQLite file by default). The users file
// defaults to data/demo/usuarios.txt beside the program's data folder.
#include <cstdio>
#include <string>

#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"
#include "platform/win/CodePage.h"

int main(int argc, char** argv) {
    OpcoesDemo opcoes;
    // The ECF of each simulated printer on COM1 (the first the Bematech), so
    // the till runs on whichever brand its printer configuration names.
    opcoes.outrasSeriesECF = {"DRSIM000001", "ELSIM000001", "EPSIM000001", "SWSIM000001"};
    const std::string arquivo = argc > 1 ? argv[1] : "data/demo/usuarios.txt";
    std::string erro;
    if (!LeUsuariosDemo(arquivo, &opcoes.usuarios, &erro)) {
        std::fprintf(stderr, "%s\n", Cp1252ToUtf8(erro).c_str());
        return 1;
    }
    CBaseCentral base;
    if (!base.Abre(&erro) || !CarregaDemo(base, opcoes, &erro)) {
        std::fprintf(stderr, "%s\n", Cp1252ToUtf8(erro).c_str());
        return 1;
    }
    const std::string aviso = "Demonstração carregada: empresa " + std::string(kEmpresaDemo) + ", " +
                              std::to_string(opcoes.produtos) + " produtos, " +
                              std::to_string(opcoes.usuarios.size()) + " usuários.";
    std::printf("%s\n", Cp1252ToUtf8(aviso).c_str());
    return 0;
}
