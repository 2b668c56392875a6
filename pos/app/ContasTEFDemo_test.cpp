// The bill payment reached as a user of the demo reaches it: the running
// program (the scripted day's, on the demo as installed), the manager's day
// opened, "Funções Administrativas TEF..." from the menu, the TECBAN network
// the demo's ECF offers, Yes to the administrative call and to "Pagamento de
// Contas pelo BanriCompras". The simulated manager approves, refuses or
// reports the operation cancelled; what each leaves is read outside the
// till: the manager's ledger, the printer's journal, the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/centraldb/SementeDemo.h"

namespace {

class ContasTEFDemo : public ZtRootTest {};

// The till's movement files (coupons, items, instalments, cheques) as they
// stand: a bill payment writes none of them.
std::string MovimentosLocais(const CZTAppInfo& app) {
    std::string todos;
    for (int arquivo : {ARQ_DPL_CX_CC, ARQ_DPL_CX_CI, ARQ_DPL_CX_CP, ARQ_DPL_CX_CHQ}) {
        std::ifstream f(app.GetNomeArquivo(arquivo, kEmpresaDemo), std::ios::binary);
        todos += std::to_string(arquivo) + ":" +
                 std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    return todos;
}

TEST_F(ContasTEFDemo, BillPaymentFromTheAdministrativeMenuRefusedCancelledThenApproved) {
    CDiaRoteiro dia{SOpcoesDia{}};
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    const size_t aberturaDia = CDiaRoteiro::IndicePasso("abertura-dia");
    struct Caso {
        const char* nome;
        const char* controle;   // the simulated manager's next answer
        bool aprovada;
        const char* textoGerenciador;   // what the operator is shown of the manager's answer
    };
    const Caso casos[] = {
        {"recusada", "recusa texto=CONTA NAO ACEITA\n", false, "CONTA NAO ACEITA"},
        {"cancelada", "recusa cancelada\n", false, "A operação foi cancelada"},
        {"aprovada", "aprova\n", true, ""},
    };
    std::vector<std::string> falhas;
    const bool ok = dia.ExecutaCom(aberturaDia + 1, [&](CDiaRoteiro::Estado& e) {
        for (const Caso& c : casos) {
            std::ofstream(CGerenciadorTEFSimulado::CaminhoControle(), std::ios::trunc) << c.controle;
            const size_t razaoAntes = CGerenciadorTEFSimulado::LeRazao().size();
            const size_t documentosAntes = JornalImpressora(e.marca->pastaEstado).size();
            const size_t caixasAntes = e.caixasMostradas.size();
            const std::string movimentos = MovimentosLocais(*e.app->GetAppInfo());
            if (!dia_roteiro::PagaContaTEF(e)) return false;
            QApplication::processEvents();
            const std::string falha =
                dia_roteiro::ConfereContaTEF(e.marca->pastaEstado, razaoAntes, documentosAntes, c.aprovada);
            if (!falha.empty()) falhas.push_back(std::string(c.nome) + ": " + falha);
            if (MovimentosLocais(*e.app->GetAppInfo()) != movimentos) falhas.push_back(std::string(c.nome) + ": movimentos locais alterados");
            if (*c.textoGerenciador) {
                bool visto = false;
                for (size_t i = caixasAntes; i < e.caixasMostradas.size(); ++i)
                    visto = visto || e.caixasMostradas[i].find(Cp1252ToUtf8(c.textoGerenciador)) != std::string::npos;
                if (!visto) falhas.push_back(std::string(c.nome) + ": o operador não viu " + c.textoGerenciador);
            }
            e.Ativa();
        }
        return true;
    });
    std::string caixas;
    for (const std::string& c : dia.CaixasMostradas()) caixas += c + "\n";
    ASSERT_TRUE(ok) << ::testing::PrintToString(dia.Falhas()) << "\n" << caixas;
    EXPECT_TRUE(falhas.empty()) << ::testing::PrintToString(falhas) << "\n" << caixas;
}

}  // namespace
