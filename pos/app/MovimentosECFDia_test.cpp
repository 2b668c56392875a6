// The movements file and the sales of the period after the whole scripted
// day, through the real main window on each printer brand: the day's sales
// (four coupons, one cancelled, paid in cash, card, cheque and promissory
// note), supply, withdrawal, X reading, the synchronisation and the day
// closing with its Z reduction, Mapa Resumo and upload, which leave the local
// movement files empty; then "Movimentos por ECF" and "Vendas do Período"
// from the fiscal menu, their dialogs driven to OK. The files hold the day as
// the central database received it: its Z, its coupons with the cancelled
// one marked, their items and payments.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QLabel>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/registry/Aplicativo.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Texto.h"
#include "platform/testing/ZtTestRoot.h"
#include "pos/app/testing/CupomEsperado.h"
#include "pos/app/testing/CupomGuardadoEsperado.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/front/VendaroConsultas.h"
#include "pos/front/VendaroDoc.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/LinhaBase.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/nuvrel/NuvrelSintegra.h"
#include "suite/nuvrel/NuvrelArquivoFiscal.h"
#include "suite/nuvrel/testing/ArquivoFiscalTeste.h"
#include "suite/nuvrel/testing/FigurasFiscaisTeste.h"
#include "pos/app/testing/RegistrosLocaisTeste.h"

namespace {

using Estado = CDiaRoteiro::Estado;

// The day of the machine as ./run.sh leaves it, on printer brand `marca`.
SOpcoesDia OpcoesDaMarca(const std::string& marca) {
    SOpcoesDia opcoes;
    opcoes.marca = marca;
    return opcoes;
}

// The simulated printer's failures armed by "fail" lines taken off its
// control file (the other control lines kept).
void TiraFalhasDaImpressora() {
    std::ifstream entrada(ZtPath("ecfsim/control"), std::ios::binary);
    std::string linhas;
    for (std::string l; std::getline(entrada, l);)
        if (l.rfind("fail ", 0) != 0) linhas += l + "\n";
    entrada.close();
    std::ofstream(ZtPath("ecfsim/control"), std::ios::binary | std::ios::trunc) << linhas;
}

// "Movimentos por ECF" from the fiscal menu in the running day, its dialog
// answered OK.
bool GeraMovimentosECF(CDiaRoteiro& dia) {
    return dia.ContinuaCom([&](Estado& e) {
        e.Espera("Movimentos por ECF",
                 [&](QDialog* d) { e.Clica(d->findChild<QAbstractButton*>(QString::fromLatin1("OK"))); });
        return e.Menu(cmd::MovimentosECF) && e.falhas.empty();
    });
}

// A day on one brand: the printer's library is let go at the end.
class MovimentosECFDiaMarca : public ZtRootTest {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

// Every record a central table keeps whole, in the statement's order.
template <class R>
std::vector<R> Centrais(const char* sql) {
    CBaseCentral base;
    std::string erro;
    EXPECT_TRUE(base.Abre(&erro)) << erro;
    std::vector<R> r;
    if (!base.Aberta()) return r;
    soci::rowset<soci::row> linhas = base.Sessao().prepare << sql;
    for (const soci::row& l : linhas) {
        r.emplace_back();
        EXPECT_TRUE(DeHex(ZtTextoBruto(l, 0), &r.back(), sizeof(R)));
    }
    return r;
}

// A price-decimals indicator above 3 gives a product's prices three decimals at the till.
constexpr const char* kTresCasasNoPreco1003 = "UPDATE produto SET indicador_decimais = 4 WHERE empresa = 'DEMO' AND ponteiro = 3";

// A customer of 48 accented characters: the printers print 30 of them at
// the coupon's opening (Epson 29).
// The name in the system's code page; the central database keeps UTF-8.
constexpr const char* kNomeLongo = "Aurélio Conceição Araújo Gonçalves Ângelo Simões";
constexpr const char8_t* kNomeLongoUtf8 = u8"Aurélio Conceição Araújo Gonçalves Ângelo Simões";
const std::string kClienteNomeLongo = std::string("UPDATE cliente SET nome = '") +
                                      reinterpret_cast<const char*>(kNomeLongoUtf8) +
                                      "' WHERE empresa = 'DEMO' AND codigo = 'CLI1002'";

// The printer's clock line moved to 10:20:30 plus `segundos` (its other
// control lines kept), so each step's documents have a time of their own.
void RelogioImpressoraEm(int segundos) {
    const std::string caminho = ZtPath("ecfsim/control");
    std::ifstream entrada(caminho, std::ios::binary);
    std::string linhas;
    for (std::string l; std::getline(entrada, l);)
        if (l.rfind("clock ", 0) != 0) linhas += l + "\n";
    entrada.close();
    const int total = 10 * 3600 + 20 * 60 + 30 + segundos;
    char relogio[64];
    std::snprintf(relogio, sizeof relogio, "clock 2026-06-15 %02d:%02d:%02d\n", total / 3600, total / 60 % 60,
                  total % 60);
    const std::string temporario = caminho + ".tmp";
    std::ofstream(temporario, std::ios::binary | std::ios::trunc) << relogio << linhas;
    std::filesystem::rename(temporario, caminho);
}

// The service S102 (Entrega 1, 15,00) at rate 0 under the till's service
// key: the till sells it exempt of ISS, the printer's IS1.
constexpr const char* kServicoIsento =
    "UPDATE servico_aliquota SET aliquota = 0 WHERE empresa = 'DEMO' AND servico = 2";

// Condition C3 (three instalments, 30, 60 and 90 days) charges 2 % a month of simple interest.
constexpr const char* kJurosC3 =
    "UPDATE cond_pgto SET valor4 = 200, config135 = 1, config136 = 1 WHERE empresa = 'DEMO' AND codigo = 'C3'";

long long Numero(const std::map<std::string, std::string>& campos, const char* nome) {
    return std::stoll(campos.at(nome));
}

class MovimentosECFDia : public MovimentosECFDiaMarca, public ::testing::WithParamInterface<const char*> {};

TEST_P(MovimentosECFDia, ArquivosDoDiaEnviadoTemAReducaoOsCuponsItensEPagamentos) {
    SOpcoesDia opcoes;
    opcoes.marca = GetParam();
    // The printer's clock moves a second at each step: a time the files
    // copied from another document differs from the journal's.
    int passosComecados = 0;
    opcoes.aoComecarPasso = [&passosComecados](const std::string&) { RelogioImpressoraEm(++passosComecados); };
    CDiaRoteiro dia(opcoes);
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    // The back office gives product 1003 (weighed) prices of three decimals:
    // its wholesale price 2,61 x 9/10 = 2,349 is then sold as it stands; and
    // customer CLI1002 a name of 48 accented characters; condition C3
    // interest; service S102 rate 0.
    ASSERT_TRUE(dia.AlteraBaseCentral({kTresCasasNoPreco1003, kClienteNomeLongo, kJurosC3, kServicoIsento}))
        << ::testing::PrintToString(dia.Falhas());
    const std::string serie = MarcaDia(GetParam())->serie;
    const auto noPAF = [&](const char* tipo) { return PastaPAFPadrao() + NomeArquivoFiscal(tipo, serie, "15062026"); };
    const std::string arquivo = noPAF("Movimentos"), sintegra = noPAF("Sintegra");
    const std::string pastaSintegraMFD = ZtPath("sintegra");
    std::filesystem::create_directories(pastaSintegraMFD);
    // The menu's dialogs start on today, in the installation's "PAF"; the
    // check box (DAV file, TDM file) ticked where there is one.
    const auto clica = [](Estado& e, QDialog* d, const char* nome) {
        e.Clica(d->findChild<QAbstractButton*>(QString::fromLatin1(nome)));
    };
    // Before the Z (the printer prints no document after it): a coupon whose
    // figures the file must carry as printed (1,234 kg of a weighed product
    // at the wholesale table's price of three decimals, which a brand that
    // prints two cuts, a product at the retail price with 3 % off, the
    // closing's discount typed in window 125 as "45s" (the demo allows 10 %
    // of the sale in all: 0,09 + 0,45 under 0,58), the rest in cash), a complete fiscal-memory reading and
    // the DAVs' report of the day.
    const size_t fechamento = CDiaRoteiro::IndicePasso("fechamento-dia");
    int cooRelatorioDAV = 0;
    ASSERT_TRUE(dia.ExecutaCom(fechamento, [&](Estado& e) {
        e.Ativa();
        // The manager cancels with his own right: every cancellation's box answered Yes.
        e.caixas->AnswerPart("cancel", IDYES);
        // A coupon holding a cancelled item, paid in cash, then cancelled
        // whole as the last coupon: 1004 (2,98) taken off, 1008 (4,46) sold.
        e.VendeItem("1004", "", "");
        e.VendeItem("1008", "", "");
        dia_roteiro::CancelaNoPainel(e, 0, false);
        FechaResumido(e, {{"", 'd'}});
        e.Tecla(e.Controle(e.Tela(), ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("cupom com item cancelado ficou aberto");
        dia_roteiro::CancelaNoPainel(e, -1, false);
        // One cancelled while open, for customer CLI1002 (its long name at
        // the opening): the service S101 (12,50) and 1004, 1004 taken off.
        e.Ativa();
        QWidget* cliente = e.Controle(e.Tela(), ctl::Cliente);
        e.Digita(cliente, "CLI1002");
        e.Tecla(cliente, Qt::Key_Tab);
        QApplication::processEvents();
        e.VendeItem("S101", "", "", true);
        e.VendeItem("1004", "", "");
        if (e.Tela()->Logica().Venda().itens.size() != 2) e.Falha("itens do cupom cancelado aberto");
        dia_roteiro::CancelaNoPainel(e, 1, false);
        dia_roteiro::CancelaNoPainel(e, -1, false);
        QApplication::processEvents();
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("cupom cancelado ficou aberto");
        // The service S102 (15,00) at rate 0, exempt of ISS, and the
        // fitting S106 (25,00), sold by the hour, 1,333 h: 33,325, which the
        // printer rounds (or cuts, when it truncates) to cents; paid in cash.
        e.Ativa();
        e.VendeItem("S102", "", "", true);
        e.VendeItem("S106", "1,333", "", true);
        if (e.Tela()->Logica().Venda().itens.size() != 2) e.Falha("itens do cupom dos serviços");
        FechaResumido(e, {{"", 'd'}});
        e.Tecla(e.Controle(e.Tela(), ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("cupom do serviço isento ficou aberto");
        // The service S101 (12,50) and 1004 (2,98) on condition C3, which the
        // back office gave 2 % a month of interest: a closing surcharge.
        e.Ativa();
        e.VendeItem("S101", "", "", true);
        e.VendeItem("1004", "", "");
        dia_roteiro::FechaEmParcelas(e, "C3");
        QApplication::processEvents();
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("cupom com juros ficou aberto");
        e.Ativa();
        e.Digita(e.Controle(e.Tela(), ctl::TabPrecoProduto), "2");
        e.VendeItem("1003", "1,234", "");
        e.Digita(e.Controle(e.Tela(), ctl::TabPrecoProduto), "1");
        e.VendeItem("1004", "", "3");
        if (e.Tela()->Logica().Venda().itens.size() != 2) e.Falha("itens do cupom com desconto");
        FechaResumido(e, {{"45", 's'}, {"", 'd'}});
        e.Tecla(e.Controle(e.Tela(), ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("cupom com desconto ficou aberto");
        if (!e.Menu(cmd::LMFC)) return false;
        e.Espera("DAV Emitidos", [&](QDialog* d) {
            clica(e, d, "Marca");
            clica(e, d, "OK");
        });
        if (!e.Menu(cmd::DAVEmitidos)) return false;
        const auto docs = JornalImpressora(e.marca->pastaEstado);
        if (!docs.empty() && docs.back().tipo == "RG") cooRelatorioDAV = docs.back().coo;
        return e.falhas.empty();
    })) << ::testing::PrintToString(dia.Falhas()) << "\n" << ::testing::PrintToString(dia.CaixasMostradas());
    // The Epson brand prints no managerial report: no DAV report, so no file.
    const bool imprimeRelatorios = std::string(GetParam()) != "Epson";
    EXPECT_EQ(cooRelatorioDAV > 0, imprimeRelatorios);
    bool locaisVazios = false;
    const bool passou = dia.ContinuaCom([&](Estado& e) {
        locaisVazios = RegistrosLocaisDemo<REG_DPL_CX_CC>(1).empty() && RegistrosLocaisDemo<REG_DPL_MAPA_RESUMO>(6).empty();
        // Every other file of the fiscal menu.
        const auto ok = [&](QDialog* d) { clica(e, d, "OK"); };
        const auto marcaEOk = [&](QDialog* d) {
            clica(e, d, "Marca");
            clica(e, d, "OK");
        };
        const auto memoria = [&](QDialog* d) {
            clica(e, d, "Tipo1");
            clica(e, d, "OK");
        };
        const struct {
            int comando;
            const char* titulo;   // part of the title as the window shows it (UTF-8)
            std::function<void(QDialog*)> acao;
        } entradas[] = {
            {cmd::MovimentosECF, "Movimentos por ECF", ok},
            {cmd::VendasPeriodo, "Vendas do Per", ok},
            {cmd::TabelaProdutos, "Tabela de Produtos", ok},
            {cmd::Estoque, "Estoque", ok},
            {cmd::IndiceTecnicoProducao, "cnico de Produ", ok},
            {cmd::EspelhoMFD, "Espelho MFD", ok},
            {cmd::DownloadMemoriaFiscal, "Espelho MFD", memoria},
            {cmd::ArqMFD, "Arquivo MFD", marcaEOk},
        };
        for (const auto& entrada : entradas) {
            e.Espera(entrada.titulo, entrada.acao);
            if (!e.Menu(entrada.comando)) return false;
        }
        // The printer's Sintegra file of the month (dialog 114).
        e.Espera("Sintegra - Impressoras", [&](QDialog* d) {
            if (auto* pasta = e.Controle(d, ctlsin::Pasta)) e.Digita(pasta->findChild<QLineEdit*>(), pastaSintegraMFD);
            e.Clica(e.Controle<QAbstractButton>(d, IDOK));
        });
        if (!e.Menu(cmd::Sintegra)) return false;
        return e.falhas.empty();
    });
    std::string caixas;
    for (const std::string& c : dia.CaixasMostradas()) caixas += c + "\n";
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << "\n" << caixas;
    EXPECT_TRUE(locaisVazios);

    // Each file signed and named in its closing box; the till's own files
    // line by line against the layout table.
    const std::string chave = LeStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Tovra ECF",
                                               "ChaveAssinatura", "");
    for (const char* tipo : {"Movimentos", "Sintegra", "TabProdutos", "Estoque", "IndiceTecnico", "DAV", "EspelhoMFD",
                             "MF", "MFD", "TDM"}) {
        SCOPED_TRACE(tipo);
        if (std::string(tipo) == "DAV" && !imprimeRelatorios) {
            EXPECT_FALSE(std::filesystem::exists(noPAF(tipo)));
            // The box names the brand (the boxes' texts are UTF-8 here: the ASCII parts).
            EXPECT_NE(caixas.find("de DAVs emitidos.\n\nEle n"), std::string::npos) << caixas;
            EXPECT_NE(caixas.find("impresso: as impressoras fiscais Epson n"), std::string::npos) << caixas;
            continue;
        }
        ConfereArquivoFiscalGerado(noPAF(tipo), chave, m_root.path(), caixas);
    }
    EXPECT_TRUE(std::filesystem::exists(pastaSintegraMFD + "/Sintegra0626" + serie + ".txt")) << caixas;

    // The records the central database received, to compare with.
    const auto cupons = Centrais<REG_DPL_CX_CC>("SELECT registro FROM cupom ORDER BY data, coo");
    const auto mapas = Centrais<REG_DPL_MAPA_RESUMO>("SELECT registro FROM mapa_resumo");
    // The day's coupons, the two cancelled ones with a cancelled item, the
    // exempt service's, the one on C3 and the one with the closing's discount.
    ASSERT_EQ(cupons.size(), static_cast<size_t>(dia_roteiro::kCupons) + 5);
    ASSERT_EQ(mapas.size(), 1u);
    size_t itens = 0, parcelas = 0;
    for (const auto& c : cupons) {
        itens += c.iQtdItens;
        parcelas += c.iQtdParcelas;
    }

    std::map<std::string, std::vector<std::string>> linhas;
    std::vector<std::string> todas = ConfereLayoutFiscal(arquivo);
    ASSERT_GT(todas.size(), 2u);
    todas.pop_back();   // the signature
    for (const auto& l : todas) linhas[l.substr(0, 3)].push_back(l);

    // R01: this ECF and the day.
    ASSERT_EQ(linhas["R01"].size(), 1u);
    const auto r01 = CamposFiscais("R01", linhas["R01"][0]);
    EXPECT_EQ(TextoAparado(r01.at("serie")), MarcaDia(GetParam())->serie);
    EXPECT_EQ(r01.at("data_inicial"), "20260615");
    EXPECT_EQ(r01.at("data_final"), "20260615");
    {
        // The program's version, as the file list's N2 and the identification report give it.
        CZTAppInfo app;
        CVendaroDados().LeControle(&app.GetControle());
        const REG_DPL_CONTROLE& c = app.GetControle();
        EXPECT_EQ(TextoAparado(r01.at("versao_paf")), VersaoPAF(std::string(c.cUF, strnlen(c.cUF, sizeof c.cUF))));
        EXPECT_FALSE(TextoAparado(r01.at("versao_paf")).empty());
    }
    // R02: the day's Z, as the Mapa Resumo holds it; R03 its totalisers.
    ASSERT_EQ(linhas["R02"].size(), 1u);
    const auto r02 = CamposFiscais("R02", linhas["R02"][0]);
    EXPECT_EQ(Numero(r02, "crz"), mapas[0].iContReducaoZ);
    EXPECT_EQ(Numero(r02, "coo"), mapas[0].lCOOFinal);
    EXPECT_EQ(Numero(r02, "venda_bruta") * 100, mapas[0].vValorVendaBruta);
    EXPECT_EQ(r02.at("data_movimento"), "20260615");
    EXPECT_EQ(r02.at("data_emissao"), "20260615");
    // Its rates, then its ICMS partial totalisers not zero (substitution, exempt,
    // non-incidence, discounts, surcharges, cancellations) and its ISS
    // discounts, surcharges and cancellations not zero, as the Z printed them.
    const auto jornalZ = LeJornalFiscal(ZtPath("ecfsim/" + std::string(MarcaDia(GetParam())->pastaEstado) + "/mfd.txt"));
    const auto rzDia = std::find_if(jornalZ.rbegin(), jornalZ.rend(), [](const auto& d) { return d.tipo == "RZ"; });
    ASSERT_NE(rzDia, jornalZ.rend());
    size_t parciais = 0;
    for (const int64_t v : {int64_t{mapas[0].vValorSubTribut}, int64_t{mapas[0].vValorIsenta},
                            int64_t{mapas[0].vValorNaoIncidencia}, int64_t{mapas[0].vValorDescontos},
                            int64_t{mapas[0].vValorAcrescimos}, int64_t{mapas[0].vValorCancel},
                            ValorImpressoJornalFiscal(*rzDia, "Substituição Tributária ISS") * 100,
                            ValorImpressoJornalFiscal(*rzDia, "Isento ISS") * 100,
                            ValorImpressoJornalFiscal(*rzDia, "Não Incidência ISS") * 100,
                            ValorImpressoJornalFiscal(*rzDia, "Descontos ISS") * 100,
                            ValorImpressoJornalFiscal(*rzDia, "Acréscimos ISS") * 100,
                            ValorImpressoJornalFiscal(*rzDia, "Cancelamentos ISS") * 100})
        if ((v + 50) / 100 != 0) ++parciais;
    EXPECT_GE(parciais, 4u) << "the day's discounts and cancellations, of ICMS and of ISS";
    EXPECT_EQ(linhas["R03"].size(), mapas[0].iQtdAliq + parciais);
    // The ISS ones worked by hand: coupon 2's service took 0,16 of the
    // closing's 0,45 (0,45 x 12,50 / 34,82 = 0,1615.., cut); the coupon
    // cancelled while open cancelled its service S101 (12,50); on C3 the
    // service took 0,50 of the surcharge (2 % a month over the mean term of
    // 60 days: 15,48 x 4 % = 0,6192, 0,62; 0,62 x 12,50 / 15,48 = 0,5006.., cut);
    // S102 (15,00) sold exempt of ISS on a coupon of its own (with S106 by the hour).
    std::map<std::string, long long> r03;
    for (const auto& l : linhas["R03"]) {
        const auto c = CamposFiscais("R03", l);
        r03[TextoAparado(c.at("totalizador"))] = Numero(c, "valor");
    }
    EXPECT_EQ(r03["DS"], 16);
    EXPECT_EQ(r03["CAN-S"], 1250);
    EXPECT_EQ(r03["AS"], 50);
    EXPECT_EQ(r03["IS1"], 1500);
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
    EXPECT_EQ(linhas["R04"][dia_roteiro::kCupons - 1].substr(99, 1), "S");
    // The two cancelled coupons with a cancelled item, as the printer
    // totalled them before the cancellation, worked by hand: 1004 (2,98)
    // taken off and 1008 (4,46) sold, closed, then cancelled: subtotal 4,46,
    // no discount, total 4,46 (not 7,44 with 2,98 off); S101 (12,50) sold and
    // 1004 taken off, cancelled while open: 12,50, no discount, 12,50.
    {
        struct Caso {
            size_t indice;
            long long subtotal, desconto, acrescimo, total;
        };
        for (const Caso& c : {Caso{dia_roteiro::kCupons, 446, 0, 0, 446}, Caso{dia_roteiro::kCupons + 1u, 1250, 0, 0, 1250}}) {
            SCOPED_TRACE(c.indice);
            const auto r04 = CamposFiscais("R04", linhas["R04"].at(c.indice));
            EXPECT_EQ(Numero(r04, "subtotal"), c.subtotal);
            EXPECT_EQ(Numero(r04, "desconto"), c.desconto);
            EXPECT_EQ(Numero(r04, "acrescimo"), c.acrescimo);
            EXPECT_EQ(Numero(r04, "total"), c.total);
            EXPECT_EQ(r04.at("cancelado"), "S");
        }
    }
    // The consumer: coupon 3's customer (typed in the customer field), whose
    // whole name the closing's message printed; the coupon cancelled while
    // open, CLI1002's name as the printer printed it at the opening, cut at
    // 30 characters (Epson at 29); none on the others.
    REG_DPL_CLIENTES cliente{};
    {
        CZTAppInfo app;
        CVendaroDados().LeControle(&app.GetControle());
        int32_t registro = 0;
        ASSERT_TRUE(CVendaroDados().LeClientePosicao(kEmpresaDemo, 1, &cliente, &registro));
    }
    const size_t larguraNome = std::string(GetParam()) == "Epson" ? 29 : 30;
    const std::string nomeImpresso = ParaMaiusculas(std::string(kNomeLongo).substr(0, larguraNome));
    for (size_t i = 0; i < cupons.size(); ++i)
        EXPECT_EQ(TextoAparado(CamposFiscais("R04", linhas["R04"][i]).at("cliente")),
                  i == 2                            ? ParaMaiusculas(cliente.cNome)
                  : i == dia_roteiro::kCupons + 1u ? TextoAparado(nomeImpresso)
                                                    : "")
            << i;
    // Their totals are the Z's gross sales less its cancellations and
    // discounts, plus its surcharges. The Mapa Resumo keeps those of ICMS;
    // those of ISS (coupon 2's service took 0,16 of the closing's 0,45:
    // 0,45 x 12,50 / 34,82 = 0,1615.., cut) are read from the Z the printer
    // printed.
    {
        const auto z = LeJornalFiscal(ZtPath("ecfsim/" + std::string(MarcaDia(GetParam())->pastaEstado) + "/mfd.txt"));
        const auto rz = std::find_if(z.rbegin(), z.rend(), [](const auto& d) { return d.tipo == "RZ"; });
        ASSERT_NE(rz, z.rend());
        const int64_t cancelamentosISS = ValorImpressoJornalFiscal(*rz, "Cancelamentos ISS");
        const int64_t descontosISS = ValorImpressoJornalFiscal(*rz, "Descontos ISS");
        const int64_t acrescimosISS = ValorImpressoJornalFiscal(*rz, "Acréscimos ISS");
        ASSERT_GE(cancelamentosISS, 0);
        ASSERT_GE(descontosISS, 0);
        ASSERT_GE(acrescimosISS, 0);
        // The surcharges are inside the net sales (the printer's gross is net
        // + discounts + cancellations), so they are not added again.
        EXPECT_EQ(total * 100, mapas[0].vValorVendaBruta - mapas[0].vValorCancel - mapas[0].vValorDescontos -
                                   (cancelamentosISS + descontosISS) * 100);
        EXPECT_GT(mapas[0].vValorAcrescimos + acrescimosISS * 100, 0) << "the coupon on C3's surcharge";
    }
    // R05 their items, R07 their payments, R06 supply and withdrawal.
    EXPECT_EQ(linhas["R05"].size(), itens);
    for (const auto& l : linhas["R05"]) CamposFiscais("R05", l);
    ASSERT_EQ(linhas["R07"].size(), parcelas);
    std::vector<std::string> formas;
    for (const auto& l : linhas["R07"]) formas.push_back(TextoAparado(CamposFiscais("R07", l).at("forma")));
    // R06: every non-fiscal document of the printer's journal (supply, withdrawal,
    // X readings, the card's linked receipt, the promissory note's report, the
    // fiscal-memory reading, the DAVs' report), with the printer's own code and COO.
    std::vector<std::string> naoFiscais, r06;
    for (const SDocumentoJornal& d : JornalImpressora(MarcaDia(GetParam())->pastaEstado))
        if (d.tipo != "CF" && d.tipo != "CC" && d.tipo != "RZ")
            naoFiscais.push_back(CodigoNaoFiscalJornal(d.tipo) + " " + std::to_string(d.coo));
    for (const auto& l : linhas["R06"]) {
        const auto r = CamposFiscais("R06", l);
        r06.push_back(r.at("denominacao") + " " + std::to_string(Numero(r, "coo")));
        EXPECT_EQ(r.at("data"), "20260615");
    }
    EXPECT_EQ(r06, naoFiscais);

    for (const char* tipo : {"CN", "CD", "LX", imprimeRelatorios ? "RG" : "CN"})
        EXPECT_TRUE(std::any_of(r06.begin(), r06.end(), [&](const std::string& d) { return d.rfind(tipo, 0) == 0; }))
            << tipo;
    // The trailer counts them.
    const auto r99 = CamposFiscais("R99", linhas["R99"].at(0));
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(static_cast<size_t>(Numero(r99, ("r0" + std::to_string(k)).c_str())),
                  linhas["R0" + std::to_string(k)].size())
            << k;
    EXPECT_EQ(Numero(r99, "total"), total);
    // Cash (coupon 1), card (coupon 2), cheque and ticket with its promissory note (coupon 3),
    // cash (the last coupon cancelled), card (the refused receipt), cash (the refused storing),
    // cash (the coupon cancelled with its cancelled item; the one cancelled while open paid
    // nothing), cash (the exempt service), cash and two tickets (the coupon on condition C3), cash
    // (the coupon with the closing's discount).
    EXPECT_EQ(formas, (std::vector<std::string>{"DINHEIRO", "CARTÃO CRÉDITO", "CHEQUE", "TICKET", "DINHEIRO",
                                                "CARTÃO CRÉDITO", "DINHEIRO", "DINHEIRO", "DINHEIRO", "DINHEIRO",
                                                "TICKET", "TICKET", "DINHEIRO"}));
    // Every figure as the printer printed it: coupons, items, non-fiscal
    // documents and the Z, against the printer's journal. The day's last
    // coupon took the closing's 0,45 off and the weighed item's 1,234 kg; the
    // journal holds the fiscal-memory reading and the DAVs' report.
    const auto jornal =
        LeJornalFiscal(ZtPath("ecfsim/" + std::string(MarcaDia(GetParam())->pastaEstado) + "/mfd.txt"));
    ConfereFigurasMovimentos(todas, jornal, 20260615);
    const auto ultimo = std::find_if(jornal.rbegin(), jornal.rend(), [](const auto& d) { return d.tipo == "CF"; });
    ASSERT_NE(ultimo, jornal.rend());
    EXPECT_EQ(ultimo->ajuste, -45);
    ASSERT_EQ(ultimo->itens.size(), 2u);
    EXPECT_EQ(ultimo->itens[0].quantidade, 1234);
    // Its price as the brand prints it: 2,349, or 2,34 on the printer that prints two decimals (Daruma's),
    // and its total as the printer rounds or truncates it: on Daruma, told by its driver to truncate,
    // 1,234 x 2,34 = 2,88756 -> 2,88 (rounding would give 2,89), which the file's items and coupon carry;
    // on the others, which round, 1,234 x 2,349 = 2,898666 -> 2,90 (truncation would give 2,89).
    const bool daruma = std::string(GetParam()) == "Daruma";
    EXPECT_EQ(ultimo->itens[0].preco, daruma ? 2340 : 2349);
    EXPECT_EQ(ultimo->itens[0].bruto, daruma ? 288 : 290);
    EXPECT_TRUE(std::any_of(jornal.begin(), jornal.end(), [](const auto& d) { return d.tipo == "LMF"; }));
    // The same coupon worked out apart from the till, from the demo seed and
    // what was typed: 1,234 of 1003 at table 2, one 1004 at table 1 with 3 %
    // off (2,98 x 3 % = 0,0894: 0,09, where a percentage of the gross cut would
    // give 0,08), the closing's 0,45 spread as the printer spreads it
    // (0,45 x 2,90 / (2,90 + 2,89) = 0,22538..: 0,22, where rounding would
    // give 0,23; the rest 0,23 on the last item).
    {
        cupom_esperado::SCadastroDemo cadastro;
        std::string erro;
        CBaseCentral base;
        ASSERT_TRUE(base.Abre(&erro)) << erro;
        ASSERT_TRUE(cupom_esperado::LeCadastroDemo(base, kEmpresaDemo, 1, &cadastro, &erro)) << erro;
        cupom_esperado::SItemDigitado pesado;
        pesado.digitado = "1003";
        pesado.quantidade = 1234;
        pesado.tabela = 2;
        cupom_esperado::SItemDigitado comDesconto;
        comDesconto.digitado = "1004";
        comDesconto.descontoPercentual = 300;
        auto esperados = cupom_esperado::ItensEsperados(cadastro, {pesado, comDesconto},
                                                        cupom_esperado::ImpressaoMarca(GetParam()), &erro);
        cupom_esperado::RateiaDescontoFechamento(esperados, 45);
        const auto docs = JornalImpressora(MarcaDia(GetParam())->pastaEstado);
        const auto cf = std::find_if(docs.rbegin(), docs.rend(), [](const auto& d) { return d.tipo == "CF"; });
        ASSERT_NE(cf, docs.rend());
        EXPECT_EQ(erro + cupom_esperado::Diferencas(esperados, cupom_esperado::ItensDoJornal(cf->texto)), "");
    }
    // The five coupons sold here, worked out apart from the till from the
    // demo seed and what was typed, against what the till stored (the
    // central database's items: quantity, unit price, final value with the
    // share of the closing's discount or surcharge, cancelled) and the item
    // records of the movements file (unit, quantity, price, discount,
    // surcharge, net, cancellation), without the printer's journal. Closing
    // adjustments worked by hand: on C3 at 2 % a month over the mean term of
    // 60 days, 15,48 x 4 % = 0,6192: 0,62 of surcharge, S101 0,62 x 12,50 /
    // 15,48 = 0,5006..: 0,50, 1004 the rest 0,12; the last coupon's 0,45 off,
    // 1003 0,22 (0,45 x 2,90 / 5,79 = 0,2253.., cut; rounding gives 0,23) and
    // 1004 the rest 0,23 (Daruma 0,45 x 2,88 / 5,77 = 0,2246..: 0,22, 0,23).
    {
        cupom_esperado::SCadastroDemo cadastro;
        std::string erro;
        CBaseCentral base;
        ASSERT_TRUE(base.Abre(&erro)) << erro;
        ASSERT_TRUE(cupom_esperado::LeCadastroDemo(base, kEmpresaDemo, 1, &cadastro, &erro)) << erro;
        // Code typed, quantity, unit discount (hundredths of a percent), taken off, grade item, price table.
        using Digitado = cupom_esperado::SItemDigitado;
        const struct {
            size_t indice;   // among the central coupons, by day and COO
            std::vector<cupom_esperado::SItemDigitado> itens;
            int64_t descontoFechamento;   // cents; a surcharge negative
            bool cancelado;
        } casos[] = {
            {dia_roteiro::kCupons, {Digitado{"1004", 1000, 0, true}, Digitado{"1008"}}, 0, true},
            {dia_roteiro::kCupons + 1u, {Digitado{"S101"}, Digitado{"1004", 1000, 0, true}}, 0, true},
            {dia_roteiro::kCupons + 2u, {Digitado{"S102"}, Digitado{"S106", 1333}}, 0, false},
            {dia_roteiro::kCupons + 3u, {Digitado{"S101"}, Digitado{"1004"}}, -62, false},
            {dia_roteiro::kCupons + 4u, {Digitado{"1003", 1234, 0, false, 1, 2}, Digitado{"1004", 1000, 300}}, 45, false},
        };
        std::vector<std::map<std::string, std::string>> r05;
        for (const auto& l : linhas["R05"]) r05.push_back(CamposFiscais("R05", l));
        for (const auto& c : casos) {
            ASSERT_LT(c.indice, cupons.size());
            const int coo = cupons[c.indice].lNumeroCupom;
            SCOPED_TRACE("COO " + std::to_string(coo));
            auto esperados =
                cupom_esperado::ItensEsperados(cadastro, c.itens, cupom_esperado::ImpressaoMarca(GetParam()), &erro);
            cupom_esperado::RateiaDescontoFechamento(esperados, c.descontoFechamento);
            const std::string sql = "SELECT registro FROM cupom_item WHERE empresa = 'DEMO' AND coo = " +
                                    std::to_string(coo) + " ORDER BY ordem";
            EXPECT_EQ(erro + cupom_esperado::DiferencasValoresGuardados(
                                 esperados, Centrais<REG_DPL_CX_CI>(sql.c_str()), c.cancelado),
                      "");
            std::vector<std::map<std::string, std::string>> doCupom;
            for (const auto& r : r05)
                if (Numero(r, "coo") == coo) doCupom.push_back(r);
            EXPECT_EQ(cupom_esperado::DiferencasItensArquivo(esperados, doCupom, c.cancelado), "");
        }
    }

    // The sales of the period: the same Z and items, every line 126 wide, the
    // 90 counting the lines.
    std::vector<std::string> vendas = ConfereLayoutFiscal(sintegra);
    ASSERT_GT(vendas.size(), 3u);
    vendas.pop_back();   // the signature
    for (const auto& l : vendas) EXPECT_EQ(l.size(), kLarguraSintegra) << l;
    const auto m60 = LinhasDoTipo(vendas, "60M");
    ASSERT_EQ(m60.size(), 1u);
    auto z = CamposFiscais("60M", m60[0]);
    EXPECT_EQ(std::stoll(z["crz"]), mapas[0].iContReducaoZ);
    EXPECT_EQ(std::stoll(z["coo_final"]), mapas[0].lCOOFinal);
    EXPECT_EQ(std::stoll(z["venda_bruta"]) * 100, mapas[0].vValorVendaBruta);
    EXPECT_EQ(LinhasDoTipo(vendas, "60I").size(), itens);
    const auto totais = CamposFiscais("90", vendas.back())["totais"];
    std::map<std::string, size_t> contagens;
    for (size_t i = 0; i + 10 <= totais.size() && totais[i] != ' '; i += 10)
        contagens[totais.substr(i, 2)] = std::stoul(totais.substr(i + 2, 8));
    EXPECT_EQ(contagens["60"], LinhasDoTipo(vendas, "60").size());
    EXPECT_EQ(contagens["75"], LinhasDoTipo(vendas, "75").size());
    EXPECT_EQ(contagens["99"], vendas.size());
    // Every item figure of the sales of the period, and of the printer's own
    // Sintegra file of the month (dialog 114), against the journal: the
    // closing's discount spread as the printer spread it, the coupon
    // cancelled after it closed left out of the sums.
    {
        SCOPED_TRACE("Vendas do Período");
        ConfereFigurasSintegra(vendas, jornal, 20260615, true);
        // 60M, 60A (adding up to the gross sales, the services' share of the
        // discounts and their cancellations included) and 75 against the Z
        // and the items the printer printed.
        ConfereFigurasReducoesSintegra(vendas, jornal, 20260615);
    }
    {
        SCOPED_TRACE("Sintegra da impressora");
        std::ifstream e(pastaSintegraMFD + "/Sintegra0626" + serie + ".txt", std::ios::binary);
        const std::string conteudo((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
        ConfereFigurasSintegra(LinhasFiscais(conteudo), jornal, 20260615, false);
    }
    // The printer's MFD and TDM files the menu wrote: its coupons, items and payments as its journal holds them.
    for (const char* tipo : {"MFD", "TDM"}) {
        SCOPED_TRACE(tipo);
        std::ifstream e(noPAF(tipo), std::ios::binary);
        const std::string conteudo((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
        const auto linhasArquivo = LinhasFiscais(conteudo);
        EXPECT_TRUE(std::any_of(linhasArquivo.begin(), linhasArquivo.end(),
                                [](const std::string& l) { return l.rfind("E14", 0) == 0; }));
        ConfereFigurasArquivoMFD(linhasArquivo, jornal, 20260615);
    }
}

// "Arquivos Magnéticos - SINTEGRA" from the main window once the day is open:
// dialog 114 shows the company, and Aplicar writes the month's file from the
// printer into the folder typed (Epson pads its serial with blanks).
TEST_P(MovimentosECFDia, SintegraDaImpressoraGravaOArquivoDoMes) {
    CDiaRoteiro dia(OpcoesDaMarca(GetParam()));
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    const std::string pasta = ZtPath("sintegra");
    std::filesystem::create_directories(pasta);
    ASSERT_TRUE(std::filesystem::is_directory(pasta)) << pasta;
    const size_t abertura = CDiaRoteiro::IndicePasso("abertura-dia") + 1;
    std::string razao;
    bool aplicar = false;
    const bool passou = dia.ExecutaCom(abertura, [&](Estado& e) {
        e.Espera("Sintegra - Impressoras", [&](QDialog* d) {
            if (auto* r = e.Controle<QLabel>(d, ctlsin::RazaoSocial)) razao = r->text().toStdString();
            auto* ok = e.Controle<QAbstractButton>(d, IDOK);
            aplicar = ok && ok->isEnabled();
            if (auto* arquivo = e.Controle(d, ctlsin::Pasta)) e.Digita(arquivo->findChild<QLineEdit*>(), pasta);
            if (aplicar) e.Clica(ok);
            if (d->isVisible()) d->reject();
        });
        return e.Menu(cmd::Sintegra) && e.falhas.empty();
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas());
    EXPECT_TRUE(aplicar);
    EXPECT_NE(razao, "??");
    EXPECT_FALSE(razao.empty());
    const std::string arquivo = pasta + "/Sintegra0626" + MarcaDia(GetParam())->serie + ".txt";
    EXPECT_TRUE(std::filesystem::exists(arquivo)) << arquivo;
    std::string caixas;
    for (const std::string& c : dia.CaixasMostradas()) caixas += c + "\n";
    EXPECT_NE(caixas.find("Arquivo gerado em:\n" + arquivo), std::string::npos) << caixas;
}

// Epson takes an item's discount after the item: when it refuses the
// discount, the item printed at the full price is taken off again. The
// movements file and the sales of the period hold it as the printer printed
// it, cancelled, and the coupon goes on: a second item, then the closing.
class MovimentosECFDiaEpson : public MovimentosECFDiaMarca {};

TEST_F(MovimentosECFDiaEpson, ItemCujoDescontoAImpressoraRecusaFicaCanceladoNosArquivos) {
    CDiaRoteiro dia(OpcoesDaMarca("Epson"));
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    const std::string serie = MarcaDia("Epson")->serie;
    const auto noPAF = [&](const char* tipo) { return PastaPAFPadrao() + NomeArquivoFiscal(tipo, serie, "15062026"); };
    const size_t fechamento = CDiaRoteiro::IndicePasso("fechamento-dia");
    bool continuou = false;
    ASSERT_TRUE(dia.ExecutaCom(fechamento, [&](Estado& e) {
        e.Ativa();
        // The printer refuses the next item discount once.
        std::ofstream(ZtPath("ecfsim/control"), std::ios::app) << "fail EPSON_Fiscal_Desconto_Acrescimo_Item 1 once\n";
        e.VendeItem("1004", "", "3");
        e.VendeItem("1004", "", "");
        const auto& itens = e.Tela()->Logica().Venda().itens;
        if (itens.size() != 2) e.Falha("itens do cupom: " + std::to_string(itens.size()));
        continuou = !e.Tela()->Logica().ImpressoraAdiantada();
        FechaResumido(e, {{"", 'd'}});
        e.Tecla(e.Controle(e.Tela(), ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("cupom ficou aberto");
        return e.falhas.empty();
    })) << ::testing::PrintToString(dia.Falhas()) << "\n" << ::testing::PrintToString(dia.CaixasMostradas());
    EXPECT_TRUE(continuou);
    const bool passou = dia.ContinuaCom([&](Estado& e) {
        const auto ok = [&](QDialog* d) { e.Clica(d->findChild<QAbstractButton*>(QString::fromLatin1("OK"))); };
        e.Espera("Movimentos por ECF", ok);
        if (!e.Menu(cmd::MovimentosECF)) return false;
        e.Espera("Vendas do Per", ok);
        if (!e.Menu(cmd::VendasPeriodo)) return false;
        return e.falhas.empty();
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << "\n"
                        << ::testing::PrintToString(dia.CaixasMostradas());

    // The printer's journal: the day's last coupon printed the first 1004 at
    // its full price, no discount, and cancelled it; the second sold.
    const auto jornal = LeJornalFiscal(ZtPath("ecfsim/" + std::string(MarcaDia("Epson")->pastaEstado) + "/mfd.txt"));
    const auto ultimo = std::find_if(jornal.rbegin(), jornal.rend(), [](const auto& d) { return d.tipo == "CF"; });
    ASSERT_NE(ultimo, jornal.rend());
    ASSERT_EQ(ultimo->itens.size(), 2u);
    EXPECT_TRUE(ultimo->itens[0].cancelado);
    EXPECT_EQ(ultimo->itens[0].desconto, 0);
    EXPECT_FALSE(ultimo->itens[1].cancelado);
    EXPECT_FALSE(ultimo->cancelado);

    std::vector<std::string> movimentos = ConfereLayoutFiscal(noPAF("Movimentos"));
    ASSERT_GT(movimentos.size(), 2u);
    movimentos.pop_back();   // the signature
    {
        SCOPED_TRACE("Movimentos por ECF");
        ConfereFigurasMovimentos(movimentos, jornal, 20260615);
    }
    // The coupon's first item written cancelled, in full.
    std::vector<std::string> r05;
    for (const auto& l : movimentos)
        if (l.rfind("R05", 0) == 0) {
            const auto c = CamposFiscais("R05", l);
            if (Numero(c, "coo") == ultimo->coo) r05.push_back(c.at("cancelado") + " " + c.at("item"));
        }
    ASSERT_EQ(r05.size(), 2u);
    EXPECT_EQ(r05[0].substr(0, 1), "S");
    EXPECT_EQ(r05[1].substr(0, 1), "N");
    std::vector<std::string> vendas = ConfereLayoutFiscal(noPAF("Sintegra"));
    ASSERT_GT(vendas.size(), 3u);
    vendas.pop_back();   // the signature
    {
        SCOPED_TRACE("Vendas do Período");
        ConfereFigurasSintegra(vendas, jornal, 20260615, true);
    }
}

// A customer's coupon whose end the printer refuses: the operator gives up
// after its payment reached the printer, and the coupon is cancelled while
// still open. The closing's message, which names the customer in full, was
// never printed: the movements file holds the name the printer printed at
// the opening (30 of CLI1002's 48 characters) and the payment it took,
// reversed.
class MovimentosECFDiaAbandonado : public MovimentosECFDiaMarca {};

TEST_F(MovimentosECFDiaAbandonado, CupomDeClienteAbandonadoNoFimTemONomeImpressoNaAbertura) {
    CDiaRoteiro dia(OpcoesDaMarca("Bematech"));
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    ASSERT_TRUE(dia.AlteraBaseCentral({kClienteNomeLongo})) << ::testing::PrintToString(dia.Falhas());
    const std::string serie = MarcaDia("Bematech")->serie;
    const size_t fechamento = CDiaRoteiro::IndicePasso("fechamento-dia");
    ASSERT_TRUE(dia.ExecutaCom(fechamento, [&](Estado& e) {
        e.Ativa();
        e.caixas->AnswerPart("concluir o fechamento", IDNO);
        QWidget* cliente = e.Controle(e.Tela(), ctl::Cliente);
        e.Digita(cliente, "CLI1002");
        e.Tecla(cliente, Qt::Key_Tab);
        QApplication::processEvents();
        e.VendeItem("1004", "", "");
        std::ofstream(ZtPath("ecfsim/control"), std::ios::app) << "fail Bematech_FI_TerminaFechamentoCupom -2 always\n";
        FechaResumido(e, {{"", 'd'}});
        e.Tecla(e.Controle(e.Tela(), ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        // The printer ends coupons again.
        TiraFalhasDaImpressora();
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("cupom abandonado ficou aberto");
        return e.falhas.empty();
    })) << ::testing::PrintToString(dia.Falhas()) << "\n" << ::testing::PrintToString(dia.CaixasMostradas());
    const bool passou = GeraMovimentosECF(dia);
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << "\n"
                        << ::testing::PrintToString(dia.CaixasMostradas());

    const auto jornal = LeJornalFiscal(ZtPath("ecfsim/" + std::string(MarcaDia("Bematech")->pastaEstado) + "/mfd.txt"));
    const auto ultimo = std::find_if(jornal.rbegin(), jornal.rend(), [](const auto& d) { return d.tipo == "CF"; });
    ASSERT_NE(ultimo, jornal.rend());
    EXPECT_TRUE(ultimo->cancelado);
    EXPECT_EQ(ultimo->pagamentos.size(), 1u) << "the cash payment reached the printer";
    std::vector<std::string> movimentos =
        ConfereLayoutFiscal(PastaPAFPadrao() + NomeArquivoFiscal("Movimentos", serie, "15062026"));
    ASSERT_GT(movimentos.size(), 2u);
    movimentos.pop_back();   // the signature
    ConfereFigurasMovimentos(movimentos, jornal, 20260615);
    // Worked by hand: the name's first 30 characters, upper case.
    bool achado = false;
    for (const auto& l : movimentos) {
        if (l.rfind("R04", 0) != 0) continue;
        const auto c = CamposFiscais("R04", l);
        if (Numero(c, "coo") != ultimo->coo) continue;
        achado = true;
        EXPECT_EQ(c.at("cancelado"), "S");
        EXPECT_EQ(TextoAparado(c.at("cliente")), TextoAparado(ParaMaiusculas(std::string(kNomeLongo).substr(0, 30))));
    }
    EXPECT_TRUE(achado);
}

// A coupon paid in two forms whose second the printer refuses (the back
// office's "Vale", which this printer was not programmed with): the operator gives up
// and the coupon is cancelled while open, the cash payment registered on the
// printer, the other never. On every brand the movements file lists the
// payments as the printer's journal holds them: the cash one only.
class MovimentosECFDiaPagamentoRecusado : public MovimentosECFDiaMarca,
                                          public ::testing::WithParamInterface<const char*> {
protected:
    // The day on `marca`, up to its closing: 1004 (2,98) paid as
    // `pagamentos` says (1,00 in cash and the rest on the voucher, which the
    // printer refuses); No to retry a payment or the coupon's end.
    // While it sells, the printer fails the maker's `falha` (none when
    // empty). Then "Movimentos por ECF" from the fiscal menu. The journal's
    // last coupon (`ultimo`) and the file's R07 lines of its COO (`r07`),
    // after the whole file checked against the journal when `confere`.
    void VendeComValeRecusado(const char* marca, const std::string& falha, bool confere,
                              const std::vector<std::pair<std::string, char>>& pagamentos = {{"100", 'd'}, {"", 'v'}}) {
        CDiaRoteiro dia(OpcoesDaMarca(marca));
        ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
        // A printer nobody programmed with the back office's "Vale" (the
        // installation programs it on the printers it installs): its state
        // without that form.
        {
            const std::string estado = ZtPath("ecfsim/" + std::string(MarcaDia(marca)->pastaEstado) + "/state");
            std::ifstream entrada(estado, std::ios::binary);
            ASSERT_TRUE(entrada) << estado;
            std::string linhas, linha;
            bool tirada = false;
            while (std::getline(entrada, linha)) {
                if (linha.rfind("form\tVale", 0) == 0) {
                    tirada = true;
                    continue;
                }
                linhas += linha + "\n";
            }
            entrada.close();
            ASSERT_TRUE(tirada) << "the installed printer holds no Vale to take off";
            std::ofstream(estado, std::ios::binary | std::ios::trunc) << linhas;
        }
        const size_t fechamento = CDiaRoteiro::IndicePasso("fechamento-dia");
        ASSERT_TRUE(dia.ExecutaCom(fechamento, [&](Estado& e) {
            e.Ativa();
            e.caixas->AnswerPart("efetuar a forma de pagamento", IDNO);
            e.caixas->AnswerPart("concluir o fechamento", IDNO);
            const size_t antes = e.caixas->count();
            e.VendeItem("1004", "", "");
            if (!falha.empty()) std::ofstream(ZtPath("ecfsim/control"), std::ios::app) << "fail " << falha << " -2 always\n";
            FechaResumido(e, pagamentos);
            e.Tecla(e.Controle(e.Tela(), ctl::Produto), Qt::Key_F6);
            QApplication::processEvents();
            // The printer works again.
            if (!falha.empty()) TiraFalhasDaImpressora();
            if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("cupom com pagamento recusado ficou aberto");
            const auto mostradas = e.caixas->shown();
            for (size_t k = antes; k < mostradas.size(); ++k) caixas.push_back(mostradas[k].text);
            return e.falhas.empty();
        })) << ::testing::PrintToString(dia.Falhas()) << "\n" << ::testing::PrintToString(dia.CaixasMostradas());
        const bool passou = GeraMovimentosECF(dia);
        ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << "\n"
                            << ::testing::PrintToString(dia.CaixasMostradas());

        const auto jornal = LeJornalFiscal(ZtPath("ecfsim/" + std::string(MarcaDia(marca)->pastaEstado) + "/mfd.txt"));
        const auto achado = std::find_if(jornal.rbegin(), jornal.rend(), [](const auto& d) { return d.tipo == "CF"; });
        ASSERT_NE(achado, jornal.rend());
        ultimo = *achado;
        std::vector<std::string> movimentos = ConfereLayoutFiscal(
            PastaPAFPadrao() + NomeArquivoFiscal("Movimentos", MarcaDia(marca)->serie, "15062026"));
        ASSERT_GT(movimentos.size(), 2u);
        movimentos.pop_back();   // the signature
        if (confere) ConfereFigurasMovimentos(movimentos, jornal, 20260615);
        for (const auto& l : movimentos)
            if (l.rfind("R07", 0) == 0 && Numero(CamposFiscais("R07", l), "coo") == ultimo.coo) r07.push_back(l);
    }

    std::vector<std::string> caixas;   // the boxes shown while it sold the coupon
    SDocumentoJornalFiscal ultimo;
    std::vector<std::string> r07;
};

// A coupon paid in two forms whose second the printer refuses (the back
// office's "Vale", which this printer was not programmed with): the operator gives up
// and the coupon is cancelled while open, the cash payment registered on the
// printer, the other never. On every brand the movements file lists the
// payments as the printer's journal holds them: the cash one only.
TEST_P(MovimentosECFDiaPagamentoRecusado, CupomCanceladoAbertoTemSoOPagamentoQueAImpressoraRegistrou) {
    ASSERT_NO_FATAL_FAILURE(VendeComValeRecusado(GetParam(), "", true));
    EXPECT_TRUE(ultimo.cancelado);
    ASSERT_EQ(ultimo.pagamentos.size(), 1u) << "only the cash payment reached the printer";
    // Worked by hand: this coupon's one R07, 1,00 in cash.
    ASSERT_EQ(r07.size(), 1u) << ::testing::PrintToString(r07);
    EXPECT_EQ(Numero(CamposFiscais("R07", r07[0]), "valor"), 100) << r07[0];
}

// The same, the printer unable to give its text of the coupon: the coupon is
// still cancelled and stored, no box more than without that failure, and
// its instalments stay as typed (both in R07, the limit of a printer that
// cannot say which payments it took).
TEST_F(MovimentosECFDiaPagamentoRecusado, SemOTextoDaImpressoraAsParcelasFicamComoDigitadas) {
    ASSERT_NO_FATAL_FAILURE(VendeComValeRecusado("Bematech", "Bematech_FI_FormatoDadosMFD", false));
    EXPECT_TRUE(ultimo.cancelado);
    ASSERT_EQ(ultimo.pagamentos.size(), 1u);
    EXPECT_EQ(r07.size(), 2u) << ::testing::PrintToString(r07);
    // The refused payment's question and the closing given up, as without the
    // mirror failing; nothing about the printer's text.
    for (const auto& c : caixas)
        EXPECT_TRUE(c.find("efetuar a forma de pagamento") != std::string::npos ||
                    c.find("finalizar a venda corretamente") != std::string::npos)
            << "unexpected box: " << c;
}

// 5,00 in cash for 2,98, the printer refusing the coupon's end: the payment
// reached the printer with its change, so nothing is marked and R07 holds
// the amount handed in, 5,00, as the journal does.
TEST_F(MovimentosECFDiaPagamentoRecusado, FimRecusadoDepoisDoPagamentoComTrocoOMantemNoR07) {
    ASSERT_NO_FATAL_FAILURE(
        VendeComValeRecusado("Bematech", "Bematech_FI_TerminaFechamentoCupom", true, {{"500", 'd'}}));
    EXPECT_TRUE(ultimo.cancelado);
    ASSERT_EQ(ultimo.pagamentos.size(), 1u);
    ASSERT_EQ(r07.size(), 1u) << ::testing::PrintToString(r07);
    EXPECT_EQ(Numero(CamposFiscais("R07", r07[0]), "valor"), 500) << r07[0];
}

INSTANTIATE_TEST_SUITE_P(Marcas, MovimentosECFDiaPagamentoRecusado,
                         ::testing::Values("Bematech", "Daruma", "Elgin", "Epson", "Sweda"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// A customer's coupon closed in cash through the sales screen, the customer
// (CLI1002) of 48 accented characters: R04's name is the one the printer
// printed, read off its journal (the figure check): the whole name (to the
// field's 40) where the closing's message named it, the opening's 29 on
// Epson, whose closing prints no message.
TEST_P(MovimentosECFDia, CupomFechadoDeClienteDeNomeLongoTemNoR04ONomeImpresso) {
    SOpcoesDia opcoes;
    opcoes.marca = GetParam();
    CDiaRoteiro dia(opcoes);
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    ASSERT_TRUE(dia.AlteraBaseCentral({kClienteNomeLongo})) << ::testing::PrintToString(dia.Falhas());
    constexpr size_t kAberturas = 2;   // the company and the fiscal day, opened by the manager
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        CRelogiosDia agora(15, 6, 2026, 11, 0);
        e.Ativa();
        QWidget* cliente = e.Controle(e.Tela(), ctl::Cliente);
        e.Digita(cliente, "CLI1002");
        e.Tecla(cliente, Qt::Key_Tab);
        QApplication::processEvents();
        e.VendeItem("1004", "", "");
        FechaResumido(e, {{"", 'd'}});
        e.Tecla(e.Controle(e.Tela(), ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("o cupom ficou aberto");
        e.Espera("Movimentos por ECF", [&](QDialog* d) {
            e.Digita(d->findChild<QLineEdit*>(QString::fromLatin1("DataInicial")), "15062026");
            e.Digita(d->findChild<QLineEdit*>(QString::fromLatin1("DataFinal")), "15062026");
            e.Clica(d->findChild<QAbstractButton*>(QString::fromLatin1("OK")));
        });
        return e.Menu(cmd::MovimentosECF) && e.falhas.empty();
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << ::testing::PrintToString(dia.CaixasMostradas());

    const auto jornal = LeJornalFiscal(ZtPath("ecfsim/" + std::string(MarcaDia(GetParam())->pastaEstado) + "/mfd.txt"));
    const auto cf = std::find_if(jornal.rbegin(), jornal.rend(), [](const auto& d) { return d.tipo == "CF"; });
    ASSERT_NE(cf, jornal.rend());
    std::vector<std::string> linhas = ConfereLayoutFiscal(
        PastaPAFPadrao() + NomeArquivoFiscal("Movimentos", MarcaDia(GetParam())->serie, "15062026"));
    ASSERT_GT(linhas.size(), 2u);
    linhas.pop_back();   // the signature
    ConfereFigurasMovimentos(linhas, jornal, 20260615);
    // Worked by hand from the name typed in the back office.
    const bool epson = std::string(GetParam()) == "Epson";
    const std::string esperado = TextoAparado(ParaMaiusculas(std::string(kNomeLongo)).substr(0, epson ? 29 : 40));
    std::string noArquivo;
    for (const auto& l : linhas)
        if (l.rfind("R04", 0) == 0 && std::stoll(CamposFiscais("R04", l).at("coo")) == cf->coo)
            noArquivo = TextoAparado(CamposFiscais("R04", l).at("cliente"));
    EXPECT_EQ(noArquivo, esperado);
}

INSTANTIATE_TEST_SUITE_P(Marcas, MovimentosECFDia, ::testing::Values("Bematech", "Daruma", "Elgin", "Epson", "Sweda"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
