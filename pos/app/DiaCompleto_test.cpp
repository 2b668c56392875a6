// A whole day at the till on each printer brand, through the real main
// window: company opening, day opening, four coupons (cash with change and an
// item cancelled; a service, a product weighed on the simulated scale, one at
// the second price table, one with a percentage off, two weighed products
// with typed quantities and the closing's discount, paid by card; a pre-sale from the central database typed by its number,
// in instalments with a cheque and a promissory note; one cancelled), supply, withdrawal, X reading, synchronisation and the day
// closing with its Z reduction, Mapa Resumo and upload. Then the day is
// checked from the outside: the printer's journal and counters, the local
// movement files, the central database, the TEF manager's ledger, the
// per-sale export files, the promissory note on the tape and the pre-sale
// issued. The screens' pictures go to the build folder (telas/).
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "foundation/dates/DMA.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/CupomEsperado.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/LinhaBase.h"
#include "suite/centraldb/PreVendaCentral.h"
#include "suite/centraldb/SementeDemo.h"

namespace {

std::string Le(const std::string& caminho) {
    std::ifstream e(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
}

// A local file of the demo company, whole.
std::string ArquivoLocal(uint16_t arquivo) {
    CZTAppInfo app;
    CVendaroDados().LeControle(&app.GetControle());
    return Le(app.GetNomeArquivo(arquivo, kEmpresaDemo));
}

template <class R>
std::vector<R> Registros(uint16_t arquivo) {
    const std::string bruto = ArquivoLocal(arquivo);
    std::vector<R> r(bruto.size() / sizeof(R));
    if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bruto.data(), r.size() * sizeof(R));
    return r;
}


// A value of the simulated printer's state file, split into its fields.
std::vector<std::string> Estado(const std::string& pasta, const std::string& chave) {
    std::istringstream e(Le(ZtPath("ecfsim/" + pasta + "/state")));
    for (std::string linha; std::getline(e, linha);) {
        std::vector<std::string> partes;
        std::istringstream l(linha);
        std::string chaveLida, resto;
        std::getline(l, chaveLida, '\t');
        std::getline(l, resto);
        partes.push_back(chaveLida);
        std::istringstream r(resto);
        for (std::string p; std::getline(r, p, '\x1f');) partes.push_back(p);
        if (!partes.empty() && partes[0] == chave) return {partes.begin() + 1, partes.end()};
    }
    return {};
}

long long Conta(soci::session& s, const std::string& sql) {
    long long n = -1;
    s << sql, soci::into(n);
    return n;
}

class DiaCompletoTeste : public ZtRootTest, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

// Each coupon step's coupon, as soon as the step ends (passed or not),
// against what its operator typed, worked out from the demo seed apart from
// the till: a wrong figure is told by this check even where a figure of the
// step itself failed first.
std::function<std::string(const std::string&)> ConfereCupomAoFimDoPasso(const SMarcaDia* marca) {
    auto cadastro = std::make_shared<cupom_esperado::SCadastroDemo>();
    return [cadastro, marca](const std::string& passo) -> std::string {
        if (cadastro->porDigitado.empty()) {
            CBaseCentral base;
            std::string erro;
            if (!base.Abre(&erro) || !cupom_esperado::LeCadastroDemo(base, kEmpresaDemo, 1, cadastro.get(), &erro))
                return "conferência independente: " + erro;
        }
        std::vector<std::string> impressos;
        for (const SDocumentoJornal& d : JornalImpressora(marca->pastaEstado))
            if (d.tipo == "CF") impressos.push_back(d.texto);
        return cupom_esperado::ConfereCupomDoPasso(*cadastro, marca->nome, passo, impressos);
    };
}

TEST_P(DiaCompletoTeste, TheScriptedDayPassesAndLeavesEveryRecordOnce) {
    const SMarcaDia* marca = MarcaDia(GetParam());
    ASSERT_NE(marca, nullptr);
    SOpcoesDia opcoes;
    opcoes.marca = marca->nome;
    opcoes.pastaFotos = ZtBinDir() + "../telas";
    ::mkdir(opcoes.pastaFotos.c_str(), 0755);
    opcoes.depoisDoPasso = ConfereCupomAoFimDoPasso(marca);
    // The day up to the synchronisation, which uploads (and so empties) the
    // local movement files; then, in a program started again, the rest.
    const auto& passos = CDiaRoteiro::Passos();
    const size_t sincronizacao = CDiaRoteiro::IndicePasso("sincronizacao");
    ASSERT_LT(sincronizacao, passos.size());
    std::map<int, REG_DPL_CX_CC> locais;
    std::map<int, std::string> textosLocais;   // file 2, by COO
    REG_DPL_CLIENTES cliente{};                 // coupon 3's customer
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    std::map<int, std::vector<cupom_esperado::SItemGuardado>> itensLocais;   // by COO
    {
        CDiaRoteiro dia(opcoes);
        ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
        const bool passou = dia.Executa(0, sincronizacao);
        std::string caixas;
        for (const std::string& c : dia.CaixasMostradas()) caixas += c + "\n";
        ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << "\n" << caixas;
        EXPECT_EQ(CDiaRoteiro::PassosFeitos(), sincronizacao);
        // File 2: a text record is a 16-bit length and its bytes, at the header's lPosTexto.
        const std::string textos = ArquivoLocal(ARQ_DPL_CX_TEXTO);
        for (const REG_DPL_CX_CC& c : Registros<REG_DPL_CX_CC>(ARQ_DPL_CX_CC)) {
            if (c.lNumeroCupom == 0) continue;
            EXPECT_EQ(locais.count(c.lNumeroCupom), 0u) << "COO " << c.lNumeroCupom << " stored twice";
            locais[c.lNumeroCupom] = c;
            const auto p = static_cast<size_t>(c.lPosTexto);
            if (p == 0 || p + 2 > textos.size()) continue;
            const size_t n = static_cast<unsigned char>(textos[p]) | static_cast<size_t>(static_cast<unsigned char>(textos[p + 1])) << 8;
            textosLocais[c.lNumeroCupom] = textos.substr(p + 2, n);
        }
        for (const REG_DPL_CLIENTES& c : Registros<REG_DPL_CLIENTES>(ARQ_DPL_CLIENTES))
            if (c.lPonteiroCliente == 1) cliente = c;
        for (const auto& c : Registros<REG_DPL_CX_CP_CHQ>(ARQ_DPL_CX_CHQ))
            if (c.vValorCheque != 0) cheques.push_back(c);
        itensLocais = cupom_esperado::ItensGuardadosLocais(ArquivoLocal(ARQ_DPL_CX_CC), ArquivoLocal(ARQ_DPL_CX_CI));
    }
    {
        CDiaRoteiro dia(opcoes);
        const bool passou = dia.Continua();
        std::string caixas;
        for (const std::string& c : dia.CaixasMostradas()) caixas += c + "\n";
        ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << "\n" << caixas;
        EXPECT_EQ(CDiaRoteiro::PassosFeitos(), passos.size());
    }

    // The printer: every document numbered once, with no gap; four fiscal
    // coupons with their own sequence; the day ends with its Z reduction.
    const std::vector<SDocumentoJornal> docs = JornalImpressora(marca->pastaEstado);
    ASSERT_FALSE(docs.empty());
    std::vector<int> cupons;
    std::map<int, int> ccfImpresso;   // COO -> the CCF the printer gave the coupon
    int ccfEsperado = 1;
    for (size_t i = 0; i < docs.size(); ++i) {
        EXPECT_EQ(docs[i].coo, static_cast<int>(i + 1)) << docs[i].tipo;
        if (docs[i].tipo != "CF") continue;
        cupons.push_back(docs[i].coo);
        ccfImpresso[docs[i].coo] = docs[i].ccf;
        EXPECT_EQ(docs[i].ccf, ccfEsperado++);
    }
    ASSERT_EQ(cupons.size(), static_cast<size_t>(dia_roteiro::kCupons));
    EXPECT_EQ(docs.back().tipo, "RZ");
    const std::vector<std::string> contadores = Estado(marca->pastaEstado, "counters");
    ASSERT_GE(contadores.size(), 2u);
    EXPECT_EQ(std::atoi(contadores[0].c_str()), docs.back().coo);
    EXPECT_EQ(std::atoi(contadores[1].c_str()), dia_roteiro::kCupons);
    const std::vector<std::string> gt = Estado(marca->pastaEstado, "grandTotal");
    ASSERT_EQ(gt.size(), 1u);
    EXPECT_GT(std::atoll(gt[0].c_str()), 0);
    EXPECT_NE(docs[docs.size() - 1].texto.find("=Z "), std::string::npos);
    // Coupon 4 ended cancelled on the tape.
    const std::string fita = Le(ZtPath("ecfsim/" + std::string(marca->pastaEstado) + "/tape.txt"));
    EXPECT_NE(fita.find("CANCELADO"), std::string::npos);
    // Coupon 3's foot names its pre-sale's number, after coupon 3's COO (on
    // the brands whose simulated tape carries the foot's text).
    char coo3[16], pv[32];
    std::snprintf(coo3, sizeof coo3, "COO:%06d", cupons[2]);
    std::snprintf(pv, sizeof pv, "PV:%013u", dia_roteiro::kPosicaoPreVenda);
    if (fita.find("MD-5", fita.find(coo3)) != std::string::npos) {
        EXPECT_NE(fita.find(pv, fita.find(coo3)), std::string::npos) << fita;
    }

    // Cancelled: the fourth (the last coupon, from the control panel), the
    // fifth on a brand whose linked receipt the day refuses (the card sale
    // whose receipt was not printed) and the last (open, from the panel).
    const bool recusa = marca->recusaVinculado != nullptr;
    const auto cancelado = [&](size_t i) { return i == 3 || (recusa && i == 4) || i + 1 == cupons.size(); };

    // The local movement files (before the upload): each coupon once, the cancelled ones cancelled, the
    // second with its service and weighed product, the third (the pre-sale's) with its two
    // instalments (cheque and ticket) and its cheque.
    ASSERT_EQ(locais.size(), cupons.size());
    for (size_t i = 0; i < cupons.size(); ++i) {
        ASSERT_EQ(locais.count(cupons[i]), 1u) << cupons[i];
        EXPECT_EQ(locais[cupons[i]].cStatus, cancelado(i) ? 1 : 0) << cupons[i];
        EXPECT_EQ(locais[cupons[i]].lNumeroCCF, ccfImpresso[cupons[i]]) << "the printer's CCF, COO " << cupons[i];
        EXPECT_GT(locais[cupons[i]].iQtdItens, 0) << cupons[i];
    }
    EXPECT_EQ(locais[cupons[0]].iQtdItens, 3);
    EXPECT_EQ(locais[cupons[1]].iQtdItens, 6);   // S101, 1001 weighed, 1010 at table 2, 1004 with 3 %, 1043, 1021
    EXPECT_EQ(locais[cupons[2]].iQtdItens, 2);
    EXPECT_EQ(locais[cupons[2]].iQtdParcelas, 2);
    EXPECT_EQ(locais[cupons[2]].lPonteiroCliente, 1);   // typed by the operator in the customer field
    const MA mesPreVenda = MontaMA(dia_roteiro::kMesPreVenda, dia_roteiro::kAnoPreVenda);
    EXPECT_EQ(locais[cupons[2]].iMAPreVenda, mesPreVenda);
    EXPECT_EQ(locais[cupons[2]].lSeqPreVenda, static_cast<int32_t>(dia_roteiro::kPosicaoPreVenda));
    EXPECT_EQ(cheques.size(), 1u);
    // The coupon's text (file 2) is the consumer's name: coupon 3's customer, none on the others.
    for (size_t i = 0; i < cupons.size(); ++i)
        EXPECT_EQ(textosLocais[cupons[i]], i == 2 ? std::string(cliente.cNome) : "") << cupons[i];

    // The central database: each coupon once, the cancelled one cancelled,
    // instalments with their forms, the cheque, the Mapa Resumo of the day
    // with the printer's grand total, a COO log entry for each coupon.
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    soci::session& s = base.Sessao();
    EXPECT_EQ(Conta(s, "SELECT COUNT(*) FROM cupom WHERE empresa = 'DEMO'"), dia_roteiro::kCupons);
    for (size_t i = 0; i < cupons.size(); ++i) {
        const std::string coo = std::to_string(cupons[i]);
        EXPECT_EQ(Conta(s, "SELECT COUNT(*) FROM cupom WHERE empresa = 'DEMO' AND coo = " + coo), 1) << coo;
        EXPECT_EQ(Conta(s, "SELECT status FROM cupom WHERE empresa = 'DEMO' AND coo = " + coo), cancelado(i) ? 1 : 0)
            << coo;
        EXPECT_GE(Conta(s, "SELECT COUNT(*) FROM log_coo WHERE empresa = 'DEMO' AND coo = " + coo), 1) << coo;
    }
    EXPECT_EQ(Conta(s, "SELECT COUNT(*) FROM cupom_parcela WHERE empresa = 'DEMO' AND coo = " +
                           std::to_string(cupons[2])),
              2);
    // The central coupon's text, as the local one.
    for (size_t i = 0; i < cupons.size(); ++i) {
        soci::rowset<soci::row> texto =
            s.prepare << "SELECT texto FROM cupom WHERE empresa = 'DEMO' AND coo = " + std::to_string(cupons[i]);
        for (const soci::row& l : texto) EXPECT_EQ(ZtTexto(l, 0), i == 2 ? std::string(cliente.cNome) : "") << cupons[i];
    }
    EXPECT_EQ(Conta(s, "SELECT COUNT(*) FROM cupom_parcela WHERE empresa = 'DEMO' AND forma_pgto = 0"), 0);
    // Coupon 2: the service, and product 1001 at the scale's 0,750 kg, printed
    // in its own unit as the sales screen prints it.
    const std::string coo2 = std::to_string(cupons[1]);
    // (Elgin's library takes no unit at all: every item of that brand prints "UN".)
    const std::string pesado = std::string("0,750 ") + (std::string(marca->nome) == "Elgin" ? "UN" : "KG") + " X ";
    for (const SDocumentoJornal& d : docs) {
        if (d.coo == cupons[1]) {
            EXPECT_NE(d.texto.find(pesado), std::string::npos) << d.texto;
        }
    }
    EXPECT_EQ(Conta(s, "SELECT COUNT(*) FROM cupom_item WHERE empresa = 'DEMO' AND tipo = 1 AND coo = " + coo2), 1);
    EXPECT_EQ(Conta(s, "SELECT COUNT(*) FROM cupom_item WHERE empresa = 'DEMO' AND tipo = 0 AND produto = 1"
                       " AND quantidade = 7500 AND coo = " + coo2),
              1);
    // The pre-sale is issued (not cancelled) with coupon 3's COO.
    tagREG_JQ_APLPS preVenda{};
    ASSERT_TRUE(LePreVendaCentral(base, kEmpresaDemo, dia_roteiro::kPosicaoPreVenda, mesPreVenda, &preVenda));
    EXPECT_EQ(preVenda.cECFNF, 1);
    EXPECT_EQ(preVenda.cStatus, 0);
    EXPECT_EQ(static_cast<int>(preVenda.lNumeroCupom), cupons[2]);
    EXPECT_EQ(Conta(s, "SELECT COUNT(*) FROM cupom_cheque WHERE empresa = 'DEMO'"), 1);
    EXPECT_EQ(Conta(s, "SELECT COUNT(*) FROM mapa_resumo WHERE empresa = 'DEMO'"), 1);
    EXPECT_EQ(Conta(s, "SELECT coo_inicial FROM mapa_resumo WHERE empresa = 'DEMO'"), docs.front().coo);
    EXPECT_EQ(Conta(s, "SELECT coo_final FROM mapa_resumo WHERE empresa = 'DEMO'"), docs.back().coo);
    EXPECT_EQ(Conta(s, "SELECT grande_total FROM mapa_resumo WHERE empresa = 'DEMO'"),
              std::atoll(gt[0].c_str()) * 100);
    EXPECT_EQ(Conta(s, "SELECT COUNT(*) FROM troca_operador WHERE empresa = 'DEMO'"), 0);

    // The TEF manager: every approved transaction confirmed, but the one
    // whose receipt the printer refused, undone.
    std::set<std::string> aprovadas, confirmadas, desfeitas;
    for (const auto& l : CGerenciadorTEFTeste::LeRazao()) {
        if (l.tipo == "APROVADA") aprovadas.insert(l.campos.at("nsu"));
        if (l.tipo == "CONFIRMADA") confirmadas.insert(l.campos.at("nsu"));
        if (l.tipo == "DESFEITA") desfeitas.insert(l.campos.at("nsu"));
    }
    EXPECT_EQ(aprovadas.size(), 2u);
    EXPECT_EQ(confirmadas.size(), recusa ? 1u : 2u);
    EXPECT_EQ(desfeitas.size(), recusa ? 1u : 0u);
    for (const std::string& nsu : aprovadas) EXPECT_NE(confirmadas.count(nsu), desfeitas.count(nsu)) << nsu;
    // Coupon 2's card: its receipt in a linked receipt on the tape.
    EXPECT_NE(fita.find("COMPROVANTE TEF SIMULADO"), std::string::npos);
    EXPECT_NE(docs.end(), std::find_if(docs.begin(), docs.end(), [](const SDocumentoJornal& d) { return d.tipo == "CD"; }));

    // The per-sale export files: one per coupon, and one more ("-C") for
    // each coupon cancelled after its closing.
    for (size_t i = 0; i < cupons.size(); ++i) {
        const std::string nome = ZtPath("exporta/" + std::string(marca->serie) + "-" + std::to_string(cupons[i]));
        EXPECT_EQ(::access((nome + ".txt").c_str(), F_OK), 0) << cupons[i];
        EXPECT_EQ(::access((nome + "-C.txt").c_str(), F_OK) == 0, cancelado(i) && i + 1 != cupons.size())
            << cupons[i];
    }

    // Each coupon's items as the operator asked for them, worked out from
    // the demo seed apart from the till, against the printed ones; then the
    // local store (before the upload) and the central database against the
    // printed coupons.
    cupom_esperado::SCadastroDemo cadastro;
    std::string erroCadastro;
    ASSERT_TRUE(cupom_esperado::LeCadastroDemo(base, kEmpresaDemo, 1, &cadastro, &erroCadastro)) << erroCadastro;
    std::vector<std::string> impressos;
    for (const SDocumentoJornal& d : docs)
        if (d.tipo == "CF") impressos.push_back(d.texto);
    EXPECT_EQ(cupom_esperado::ConfereCuponsDoDia(cadastro, marca->nome, impressos), "");
    EXPECT_EQ(cupom_esperado::ConfereGuardados(cadastro, docs, itensLocais, "local"), "");
    EXPECT_EQ(cupom_esperado::ConfereGuardados(cadastro, docs,
                                               cupom_esperado::ItensGuardadosCentrais(base, kEmpresaDemo), "central"),
              "");

    // The promissory note of coupon 3's ticket instalment (the Epson brand
    // prints no managerial report).
    if (std::string(marca->nome) != "Epson") { EXPECT_NE(fita.find("PROMISS"), std::string::npos); }
}

// The maker functions behind the subtotal, the COO and the CCF, and the
// maker's success answer, by brand. Daruma gives COO and CCF through the
// function that also answers its other information, so only its subtotal
// comes without a figure here.
struct SFuncoesFiguras {
    const char* marca;
    const char* subtotal;
    const char* coo;
    const char* ccf;
    int sucesso;
};
constexpr SFuncoesFiguras kFuncoesFiguras[] = {
    {"Bematech", "Bematech_FI_SubTotal", "Bematech_FI_NumeroCupom", "Bematech_FI_ContadorCupomFiscalMFD", 1},
    {"Daruma", "rCFSubTotal_ECF_Daruma", nullptr, nullptr, 1},
    {"Elgin", "Elgin_SubTotal", "Elgin_NumeroCupom", "Elgin_ContadorCupomFiscalMFD", 1},
    {"Epson", "EPSON_Fiscal_Obter_SubTotal", "EPSON_Obter_Contadores", "EPSON_Obter_Contadores", 0},
    {"Sweda", "ECF_SubTotal", "ECF_NumeroCupom", "ECF_ContadorCupomFiscalMFD", 1},
};

// The coupons of the day with the printer's library answering "success" and
// no whole figure now and then: the first two subtotal reads of coupon 1
// write nothing, coupon 2's subtotal comes in letters and its COO cut, coupon
// 3's CCF cut. Every coupon is still printed as its operator typed it (no
// closing adjustment nobody typed), and the till keeps each with the COO and
// CCF the printer gave it.
TEST_P(DiaCompletoTeste, AnswersWithoutAWholeFigureChangeNoCoupon) {
    const SMarcaDia* marca = MarcaDia(GetParam());
    ASSERT_NE(marca, nullptr);
    const SFuncoesFiguras* f = nullptr;
    for (const auto& c : kFuncoesFiguras)
        if (std::string(c.marca) == marca->nome) f = &c;
    ASSERT_NE(f, nullptr);
    SOpcoesDia opcoes;
    opcoes.marca = marca->nome;
    opcoes.depoisDoPasso = ConfereCupomAoFimDoPasso(marca);
    const std::string ok = std::to_string(f->sucesso);
    opcoes.aoComecarPasso = [f, ok](const std::string& passo) {
        std::ofstream controle(ZtPath("ecfsim/control"), std::ios::app);
        if (passo == "cupom-1") controle << "fail " << f->subtotal << " " << ok << " 2\n";
        if (passo == "cupom-2") {
            controle << "answer " << f->subtotal << " letters once\n";
            if (f->coo) controle << "answer " << f->coo << " cut once\n";
        }
        if (passo == "cupom-3" && f->ccf) controle << "answer " << f->ccf << " cut 2\n";
    };
    const size_t sincronizacao = CDiaRoteiro::IndicePasso("sincronizacao");
    CDiaRoteiro dia(opcoes);
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    const bool passou = dia.Executa(0, sincronizacao);
    std::string caixas;
    for (const std::string& c : dia.CaixasMostradas()) caixas += c + "\n";
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << "\n" << caixas;

    // Every armed answer was taken.
    const std::string controle = Le(ZtPath("ecfsim/control"));
    EXPECT_EQ(controle.find("fail "), std::string::npos) << controle;
    EXPECT_EQ(controle.find("answer "), std::string::npos) << controle;
    // The coupons as typed (their closing adjustments among them), and each
    // kept with the printer's COO and CCF.
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    cupom_esperado::SCadastroDemo cadastro;
    std::string erro;
    ASSERT_TRUE(cupom_esperado::LeCadastroDemo(base, kEmpresaDemo, 1, &cadastro, &erro)) << erro;
    std::vector<std::string> impressos;
    std::map<int, int> ccfImpresso;
    for (const SDocumentoJornal& d : JornalImpressora(marca->pastaEstado))
        if (d.tipo == "CF") {
            impressos.push_back(d.texto);
            ccfImpresso[d.coo] = d.ccf;
        }
    EXPECT_EQ(cupom_esperado::ConfereCuponsDoDia(cadastro, marca->nome, impressos), "");
    std::map<int, int> ccfGuardado;
    for (const REG_DPL_CX_CC& c : Registros<REG_DPL_CX_CC>(ARQ_DPL_CX_CC))
        if (c.lNumeroCupom != 0) ccfGuardado[c.lNumeroCupom] = c.lNumeroCCF;
    EXPECT_EQ(ccfGuardado, ccfImpresso);
}

INSTANTIATE_TEST_SUITE_P(Marcas, DiaCompletoTeste,
                         ::testing::Values("Bematech", "Daruma", "Elgin", "Epson", "Sweda"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
