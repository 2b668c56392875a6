// The bill payment reached as a user of the demo reaches it: the running
// program (the scripted day's), the manager's day opened, "Funções
// Administrativas TEF..." from the menu, the TECBAN network the demo's ECF
// offers, Yes to the administrative call and to "Pagamento de Contas pelo
// BanriCompras": the simulated manager approves, the receipt is printed in
// a managerial report and the transaction confirmed.
#include <gtest/gtest.h>

#include <QDialog>
#include <QRadioButton>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/front/VendaroDoc.h"
#include "pos/payment/TEFAdministrativo.h"

namespace {

class ContasTEFDemo : public ZtRootTest {};

TEST_F(ContasTEFDemo, BillPaymentFromTheAdministrativeMenuOfTheRunningProgram) {
    CDiaRoteiro dia{SOpcoesDia{}};
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    const auto& passos = CDiaRoteiro::Passos();
    const size_t aberturaDia = static_cast<size_t>(
        std::find(passos.begin(), passos.end(), std::string("abertura-dia")) - passos.begin());
    std::vector<std::string> razao;
    std::string fita;
    const bool ok = dia.ExecutaCom(aberturaDia + 1, [&](CDiaRoteiro::Estado& e) {
        const size_t razaoAntes = CGerenciadorTEFSimulado::LeRazao().size();
        e.caixas->AnswerPart("Deseja proceder com a chamada Administrativa TEF?", IDYES);
        e.caixas->AnswerPart("Pagamento de Contas pelo BanriCompras", IDYES);
        e.Espera("107", [&e](QDialog* d) {
            auto* tecban = e.Controle<QRadioButton>(d, kRadioTecban);
            if (!tecban || !tecban->isEnabled()) {
                e.Falha("a rede TECBAN não é oferecida");
                return;
            }
            e.Clica(tecban);
            e.Clica(e.Controle(d, 1));
        });
        if (!e.Menu(cmd::FuncoesAdministrativasTEF)) return false;
        const auto linhas = CGerenciadorTEFSimulado::LeRazao();
        for (size_t i = razaoAntes; i < linhas.size(); ++i) razao.push_back(linhas[i].tipo);
        std::ifstream f(ZtPath("ecfsim/" + std::string(e.marca->pastaEstado) + "/tape.txt"), std::ios::binary);
        fita.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        return true;
    });
    std::string caixas;
    for (const std::string& c : dia.CaixasMostradas()) caixas += c + "\n";
    ASSERT_TRUE(ok) << ::testing::PrintToString(dia.Falhas()) << "\n" << caixas;
    EXPECT_EQ(razao, (std::vector<std::string>{"APROVADA", "CONFIRMADA"})) << caixas;
    EXPECT_NE(fita.find("COMPROVANTE TEF SIMULADO"), std::string::npos);
}

}  // namespace
