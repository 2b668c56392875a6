// zt-centraldb-demo [--se-vazia] [users-file]: loads the demo seed into the
// configured central database (the embedded SQLite file by default, or the
// PostgreSQL database the registry names). The users file defaults to
// data/demo/usuarios.txt beside the program's data folder; the demo's other
// tables are read from the users file's folder. With --se-vazia
// (./run.sh) it loads only into a database that holds no company: one that
// holds the demo already, or another company, is left as it is (exit 0).
//   zt-centraldb-demo --pre-venda
// writes an open pre-sale of the demo company, dated today, into the
// configured database (which must hold the demo) and prints its number as
// the till's "Pré-Venda" field takes it (MMYY-N).
#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/PreVendaDemo.h"
#include "suite/centraldb/SementeDemo.h"
#include "platform/win/CodePage.h"

namespace {

// An open pre-sale of the demo, today, at the month's first free position.
int GravaPreVenda() {
    CBaseCentral base;
    std::string erro;
    const uint16_t hoje = PegaDMAHoje();
    if (hoje == 0) {
        erro = "A data de hoje está fora das datas do sistema (1927-2026).";
    } else if (base.Abre(&erro)) {
        if (EmpresasDaBase(base) != EEmpresasBase::Demonstracao) {
            erro = "A base central não tem a empresa de demonstração.";
        } else {
            uint32_t posicao = 0;
            if (GravaPreVendaDemo(base, hoje, 0, 0, &posicao, &erro)) {
                uint16_t dia = 0, mes = 0, ano = 0;
                DesmontaDMA(hoje, &dia, &mes, &ano);
                const std::string aviso = "Pré-venda " + FormataChaveMA(MontaChaveMA(MontaMA(mes, ano), posicao)) +
                                          " gravada na empresa " + kEmpresaDemo + ".";
                std::printf("%s\n", Cp1252ToUtf8(aviso).c_str());
                return 0;
            }
        }
    }
    std::fprintf(stderr, "%s\n", Cp1252ToUtf8(erro).c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--pre-venda") return GravaPreVenda();
    OpcoesDemo opcoes;
    // The ECF of each simulated printer on COM1 (the first the Bematech), so
    // the till runs on whichever brand its printer configuration names.
    opcoes.outrasSeriesECF = {"DRSIM000001", "ELSIM000001", "EPSIM000001", "SWSIM000001"};
    const bool seVazia = argc > 1 && std::string(argv[1]) == "--se-vazia";
    const int primeiro = seVazia ? 2 : 1;
    const std::string arquivo = argc > primeiro ? argv[primeiro] : "data/demo/usuarios.txt";
    opcoes.pasta = std::filesystem::path(arquivo).parent_path().string();
    if (opcoes.pasta.empty()) opcoes.pasta = ".";
    std::string erro;
    if (!LeUsuariosDemo(arquivo, &opcoes.usuarios, &erro)) {
        std::fprintf(stderr, "%s\n", Cp1252ToUtf8(erro).c_str());
        return 1;
    }
    CBaseCentral base;
    if (seVazia && base.Abre(&erro)) {
        const EEmpresasBase empresas = EmpresasDaBase(base);
        if (empresas != EEmpresasBase::Nenhuma) {
            const std::string aviso = empresas == EEmpresasBase::Demonstracao
                                          ? "A base central já tem a empresa de demonstração."
                                          : "A base central tem outra empresa: a demonstração não é carregada nela.";
            std::printf("%s\n", Cp1252ToUtf8(aviso).c_str());
            return 0;
        }
    }
    if (!base.Aberta() && !base.Abre(&erro)) {
        std::fprintf(stderr, "%s\n", Cp1252ToUtf8(erro).c_str());
        return 1;
    }
    if (!CarregaDemo(base, opcoes, &erro)) {
        std::fprintf(stderr, "%s\n", Cp1252ToUtf8(erro).c_str());
        return 1;
    }
    const std::string aviso = "Demonstração carregada: empresa " + std::string(kEmpresaDemo) + ", " +
                              std::to_string(opcoes.produtos) + " produtos, " +
                              std::to_string(opcoes.usuarios.size()) + " usuários.";
    std::printf("%s\n", Cp1252ToUtf8(aviso).c_str());
    return 0;
}
