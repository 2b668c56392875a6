// The movements file of the scripted day, through the real main window on
// two printer brands: the day's sales (four coupons, one cancelled, paid in
// cash, card, cheque and promissory note), supply, withdrawal and X reading,
// then the day closing with its Z reduction and Mapa Resumo, the upload
// declined (an upload empties the local movement files); then "Movimentos
// por ECF" from the fiscal menu, its dialog driven to OK. The file holds the
// day's Z, its coupons with the cancelled one marked, their items and
// payments, each record as the README's table lays it out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/text/Texto.h"
#include "platform/testing/ZtTestRoot.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/front/VendaroDoc.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/nuvrel/NuvrelArquivoFiscal.h"
#include "suite/nuvrel/testing/ArquivoFiscalTeste.h"

namespace {

using Estado = CDiaRoteiro::Estado;

template <class R>
std::vector<R> Registros(uint16_t arquivo) {
    CZTAppInfo app;
    CVendaroDados().LeControle(&app.GetControle());
    const std::string bruto = LeArquivoFiscalTeste(app.GetNomeArquivo(arquivo, kEmpresaDemo));
    std::vector<R> r(bruto.size() / sizeof(R));
    if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bruto.data(), r.size() * sizeof(R));
    if (!r.empty()) r.erase(r.begin());   // the zero record
    return r;
}

long long Numero(const std::map<std::string, std::string>& campos, const char* nome) {
    return std::stoll(campos.at(nome));
}

class MovimentosECFDia : public ZtRootTest, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

TEST_P(MovimentosECFDia, ArquivoDoDiaTemAReducaoOsCuponsItensEPagamentos) {
    SOpcoesDia opcoes;
    opcoes.marca = GetParam();
    CDiaRoteiro dia(opcoes);
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    const auto& passos = CDiaRoteiro::Passos();
    const size_t sincronizacao = static_cast<size_t>(
        std::find(passos.begin(), passos.end(), std::string("sincronizacao")) - passos.begin());
    ASSERT_LT(sincronizacao, passos.size());
    std::string arquivo;
    const bool passou = dia.ExecutaCom(sincronizacao, [&](Estado& e) {
        // The day closing as the day's own step does it, the upload declined.
        e.caixas->Responde("Confirma fechamento do dia?", IDYES);
        e.caixas->Responde("Deseja atualizar as movimenta", IDNO);
        e.Espera("Mapa Resumo", [&](QDialog* d) { e.Clica(e.Controle(d, 2)); });
        if (!e.Menu(cmd::FechamentoDia)) return false;
        // The fiscal menu's entry: its dialog starts on today, in the installation's "PAF".
        e.Espera("Movimentos por ECF", [&](QDialog* d) {
            e.Clica(d->findChild<QAbstractButton*>(QStringLiteral("OK")));
        });
        if (!e.Menu(cmd::MovimentosECF)) return false;
        arquivo = PastaPAFPadrao() + NomeArquivoFiscal("Movimentos", e.marca->serie, "15062026");
        return e.falhas.empty();
    });
    std::string caixas;
    for (const std::string& c : dia.CaixasMostradas()) caixas += c + "\n";
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << "\n" << caixas;
    ASSERT_NE(caixas.find("Arquivo gerado: " + arquivo), std::string::npos) << caixas;

    std::map<std::string, std::vector<std::string>> linhas;
    std::vector<std::string> todas = LinhasFiscais(LeArquivoFiscalTeste(arquivo));
    ASSERT_GT(todas.size(), 2u);
    todas.pop_back();   // the signature
    for (const auto& l : todas) linhas[l.substr(0, 3)].push_back(l);

    // The local records the day left, to compare with.
    const auto cupons = Registros<REG_DPL_CX_CC>(1);
    const auto mapas = Registros<REG_DPL_MAPA_RESUMO>(6);
    ASSERT_EQ(cupons.size(), static_cast<size_t>(dia_roteiro::kCupons));
    ASSERT_EQ(mapas.size(), 1u);
    size_t itens = 0, parcelas = 0;
    for (const auto& c : cupons) {
        itens += c.iQtdItens;
        parcelas += c.iQtdParcelas;
    }

    // R01: this ECF and the day.
    ASSERT_EQ(linhas["R01"].size(), 1u);
    const auto r01 = CamposFiscais("R01", linhas["R01"][0]);
    EXPECT_EQ(TextoAparado(r01.at("serie")), MarcaDia(GetParam())->serie);
    EXPECT_EQ(r01.at("data_inicial"), "20260615");
    EXPECT_EQ(r01.at("data_final"), "20260615");
    // R02: the day's Z, as the Mapa Resumo holds it; R03 its totalisers.
    ASSERT_EQ(linhas["R02"].size(), 1u);
    const auto r02 = CamposFiscais("R02", linhas["R02"][0]);
    EXPECT_EQ(Numero(r02, "crz"), mapas[0].iContReducaoZ);
    EXPECT_EQ(Numero(r02, "coo"), mapas[0].lCOOFinal);
    EXPECT_EQ(Numero(r02, "venda_bruta") * 100, mapas[0].vValorVendaBruta);
    EXPECT_EQ(r02.at("data_movimento"), "20260615");
    EXPECT_EQ(r02.at("data_emissao"), "20260615");
    EXPECT_EQ(linhas["R03"].size(), mapas[0].iQtdAliq);
    for (const auto& l : linhas["R03"]) CamposFiscais("R03", l);
    // R04: the day's coupons, the cancelled one (the last) marked.
    ASSERT_EQ(linhas["R04"].size(), cupons.size());
    long long total = 0;
    for (size_t i = 0; i < cupons.size(); ++i) {
        SCOPED_TRACE(i);
        const auto r04 = CamposFiscais("R04", linhas["R04"][i]);
        EXPECT_EQ(Numero(r04, "coo"), cupons[i].lNumeroCupom);
        EXPECT_EQ(Numero(r04, "ccf"), cupons[i].lNumeroCCF);
        EXPECT_EQ(Numero(r04, "total") * 100, cupons[i].vValorTotal);
        EXPECT_EQ(r04.at("cancelado"), cupons[i].cStatus == 1 ? "S" : "N");
        if (r04.at("cancelado") == "N") total += Numero(r04, "total");
    }
    EXPECT_EQ(linhas["R04"].back().substr(99, 1), "S");
    // Their totals are the Z's gross sales less its cancellations and discounts.
    EXPECT_EQ(total * 100, mapas[0].vValorVendaBruta - mapas[0].vValorCancel - mapas[0].vValorDescontos +
                               mapas[0].vValorAcrescimos);
    // R05 their items, R07 their payments, R06 supply and withdrawal.
    EXPECT_EQ(linhas["R05"].size(), itens);
    for (const auto& l : linhas["R05"]) CamposFiscais("R05", l);
    ASSERT_EQ(linhas["R07"].size(), parcelas);
    std::vector<std::string> formas;
    for (const auto& l : linhas["R07"]) formas.push_back(TextoAparado(CamposFiscais("R07", l).at("forma")));
    EXPECT_GE(linhas["R06"].size(), 2u);
    for (const auto& l : linhas["R06"]) CamposFiscais("R06", l);
    // The trailer counts them.
    const auto r99 = CamposFiscais("R99", linhas["R99"].at(0));
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(static_cast<size_t>(Numero(r99, ("r0" + std::to_string(k)).c_str())),
                  linhas["R0" + std::to_string(k)].size())
            << k;
    EXPECT_EQ(Numero(r99, "total"), total);
    // Cash (coupon 1), card (coupon 2), cheque and ticket with its promissory note (coupon 3).
    EXPECT_EQ(formas, (std::vector<std::string>{"DINHEIRO", "CARTAO CREDITO", "CHEQUE", "TICKET"}));
}

INSTANTIATE_TEST_SUITE_P(Marcas, MovimentosECFDia, ::testing::Values("Bematech", "Daruma"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
