// The after-day checker on a small sound day (a printer journal, the local
// movement files, the TEF ledger and the central database agreeing), then on
// copies of it with one invariant broken on purpose: each copy is reported
// under that invariant's rule, and only under it.
#include "pos/app/testing/VerificaDia.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/ZtRoot.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/centraldb/BaseCentral.h"

namespace {

constexpr const char* kEmpresa = "LOJA1";
// Used as the printer's number in the local coupons, as the ecf column of the central rows and as
// the record position in the ECF file, so all three must agree.
constexpr uint16_t kEcf = 1;

// The separator goes between fields and never at the end, so {"T", "500", "0"} becomes T, 0x1f,
// 500, 0x1f, 0. An empty list gives an empty string. Fields may hold spaces or commas, but not
// 0x1f itself.
std::string Junta(const std::vector<std::string>& campos) {
    std::string r;
    for (size_t i = 0; i < campos.size(); ++i) r += (i ? "\x1f" : "") + campos[i];
    return r;
}

// One document of the printer's journal. The coo counts every document, the ccf counts coupons:
// the LX and the Z carry ccf 0, and a cancellation (CC) repeats the ccf of the coupon it cancels.
struct SDoc {
    std::string tipo;
    int32_t coo = 0, ccf = 0;
    std::vector<std::string> dados;   // structured lines, fields joined by 0x1f
};

// A day of the simulated printer and the till, written under ZT_ROOT.
struct SDiaTeste {
    // Printer: LX, coupon 2 (two items, one cancelled), coupon 3 cancelled
    // while open, coupon 4 closed and then cancelled (CC 5), the Z (6).
    std::vector<SDoc> docs = {
        {"LX", 1, 0, {}},
        {"CF", 2, 1, {Junta({"I", "1", "P1", "1000", "5000", "500", "0", "0", "0", "01", "0"}),
                      Junta({"I", "2", "P2", "1000", "3000", "300", "0", "0", "0", "01", "1"}),
                      Junta({"P", "Dinheiro", "500"}), Junta({"T", "500", "0"})}},
        {"CF", 3, 2, {Junta({"I", "1", "P1", "1000", "2000", "200", "0", "0", "0", "01", "0"}), Junta({"X", "cancelado"})}},
        {"CF", 4, 3, {Junta({"I", "1", "P1", "1000", "4000", "400", "0", "0", "0", "01", "0"}),
                      Junta({"P", "Cheque", "400"})}},
        {"CC", 5, 3, {Junta({"C", "4", "400"})}},
        {"RZ", 6, 0, {"Z 0001 20261214"}},
    };
    // The last numbers used: six documents, three coupons, one Z. A case that adds, removes or
    // renumbers a document has to move these too, or a second rule would be reported.
    int32_t coo = 6, ccf = 3, crz = 1;
    // In cents, and it includes cancelled values: 500 + 300 for coupon 2, 200 for coupon 3 and 400
    // for coupon 4 make 1400.
    int64_t gt = 1400;
    // The state of the last coupon, its COO and its CCF. It names COO 4 and not 5, since the
    // cancellation is a document of its own.
    std::string cupom = Junta({"cancelled", "4", "3"});
    // Zero means that no document is left open; the RelatorioAberto case puts 2 here.
    std::string doc = "0";
    // Gross of the Z: 500 net, 300 + 200 + 400 cancelled.
    int64_t zGt = 1400, zLiquido = 500, zCancelado = 900;
    // The COO of the Z itself, which has to match the RZ in docs and the coo_final of the central
    // Mapa Resumo.
    int32_t zCoo = 6;
    // False leaves the Z out of the printer's memory while its RZ document stays in the journal.
    bool comZ = true;

    // The local files count records from 1: position 0 is a blank record, and pointers between
    // files are positions, not COOs. Coupon COO 2 is therefore record 1.
    std::vector<REG_DPL_CX_CC> cupons;
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    std::vector<REG_DPL_FORMAPGTO> formas;
    // An approval and its end are paired by the nsu. Here 000001 is approved and then confirmed,
    // so nothing is pending.
    std::string razao = "APROVADA rede=SIM nsu=000001 valor=400 id=1 op=CRT\nCONFIRMADA rede=SIM nsu=000001\n";
    std::vector<std::string> sql;   // after the sound central day
    // The per-sale exports: every coupon, and coupon 4's cancellation, as
    // the printer printed them (coupon 2: 5,00 paid in cash, its second
    // item cancelled; 3 cancelled while open; 4 by cheque, then cancelled).
    std::vector<std::pair<std::string, std::string>> exportados = {
        {"SER1-2.txt",
         "\"A-1\",\"14/12/26\",\"10:15:00\",\"2\",\"\",\"\",\"\",\"\",\"\",\"5,00\",\"0,00\",\"0,00\",\"0,00\",\"5,00\",\"2\","
         "\"Normal\",\"SER1\",\"C1\",\"C1\",\"1\"\r\n" +
             Item(1, "P1", "5,00", "5,00", false) + Item(2, "P2", "3,00", "3,00", true) +
             "\"1\",\"14/12/26\",\"5,00\",\"5,00\",\"DIN\",\"Dinheiro\"\r\n"},
        {"SER1-3.txt",
         "\"A-2\",\"14/12/26\",\"10:15:00\",\"3\",\"\",\"\",\"\",\"\",\"\",\"2,00\",\"0,00\",\"0,00\",\"0,00\",\"0,00\",\"1\","
         "\"Cancelado\",\"SER1\",\"C1\",\"C1\",\"0\"\r\n" +
             Item(1, "P1", "2,00", "2,00", true)},
        {"SER1-4.txt",
         "\"A-3\",\"14/12/26\",\"10:15:00\",\"4\",\"\",\"\",\"\",\"\",\"\",\"4,00\",\"0,00\",\"0,00\",\"0,00\",\"4,00\",\"1\","
         "\"Normal\",\"SER1\",\"C1\",\"C1\",\"1\"\r\n" +
             Item(1, "P1", "4,00", "4,00", false) + "\"1\",\"14/12/26\",\"4,00\",\"4,00\",\"CHQ\",\"Cheque\"\r\n"},
        {"SER1-4-C.txt",
         "\"14/12/26\",\"10:15:00\",\"4\",\"\",\"\",\"\",\"\",\"\",\"4,00\",\"0,00\",\"0,00\",\"0,00\",\"4,00\",\"1\","
         "\"Cancelado\",\"SER1\",\"C1\",\"C1\",\"1\"\r\n" +
             Item(1, "P1", "4,00", "4,00", true) + "\"1\",\"14/12/26\",\"4,00\",\"4,00\",\"CHQ\",\"Cheque\"\r\n"},
    };

    // An item line of an export: one unit of `codigo` at `preco`, worth `valor`.
    static std::string Item(int n, const std::string& codigo, const std::string& preco, const std::string& valor,
                            bool cancelado) {
        // Numbers use the decimal comma, which is why every field is quoted, and the line ends in
        // CR LF. Item(2, "P2", "3,00", "3,00", true) starts with "2" and ends with "Cancelado".
        // The price and the value are passed already formatted and are not checked against each
        // other here.
        return "\"" + std::to_string(n) + "\",\"Produto\",\"" + codigo + "\",\"Item\",\"0\",\"\",\"0\",\"\",\"0\",\"\",\"VAREJO\",\"\",\"" +
               preco + "\",\"0,00\",\"1,000\",\"" + valor + "\",\"1.800,00\",\"Tributada\",\"" +
               (cancelado ? "Cancelado" : "Normal") + "\"\r\n";
    }

    // Fills the local movement files with the same three coupons as the journal. Each count in a
    // coupon must equal the number of records that point at it, because the checker compares both.
    SDiaTeste() {
        cupons.resize(4);
        // Writes the coupon at record i with COO c. Status 0 is an issued coupon and 1 a cancelled
        // one.
        const auto cupom = [&](size_t i, int32_t c, uint8_t status, uint16_t nItens, uint16_t nParcelas) {
            cupons[i].lNumeroCupom = c;
            cupons[i].iPonteiroECF = kEcf;
            cupons[i].cStatus = status;
            cupons[i].iQtdItens = nItens;
            cupons[i].iQtdParcelas = nParcelas;
            cupons[i].lPosFisica = static_cast<int32_t>(i);
        };
        // Coupon 2 counts both items, the cancelled one included.
        cupom(1, 2, 0, 2, 1);
        // Coupon 3 was cancelled while still open, so it has an item but no instalment.
        cupom(2, 3, 1, 1, 0);
        // Coupon 4 was paid before it was cancelled, so its instalment stays.
        cupom(3, 4, 1, 1, 1);
        itens.resize(5);
        // The owner of each item by coupon record: items 1 and 2 belong to record 1 (COO 2), item
        // 3 to record 2 (COO 3) and item 4 to record 3 (COO 4). The first entry stands for the
        // blank record and is skipped by the loop.
        const int32_t donos[] = {0, 1, 1, 2, 3};
        for (size_t i = 1; i < itens.size(); ++i) itens[i].lPonteiroCupom = donos[i];
        // Item 2 is the P2 of 3,00 that the journal shows as cancelled on coupon 2.
        itens[2].cCancelado = 1;
        parcelas.resize(3);
        parcelas[1].lPonteiroCupom = 1;
        parcelas[1].iPonteiroFormaPgto = 1;
        parcelas[1].vValorParcela = 50000;   // 5,00 with four decimals: coupon 2's total
        parcelas[2].lPonteiroCupom = 3;
        parcelas[2].iPonteiroFormaPgto = 2;
        // One cheque is announced, and the single cheque record below points back at this
        // instalment.
        parcelas[2].iQtdCHQ = 1;
        cheques.resize(2);
        cheques[1].lPonteiroCupom = 3;
        // A cheque names both its coupon record and its instalment record; the ChequePerdido case
        // breaks the second link.
        cheques[1].lPonteiroParcela = 2;
        // Payment forms 1 and 2 exist; 0 means none and 3 lies past the end. The two cases for
        // local-parcela-forma use those two values.
        formas.resize(3);
    }

    // Writes the records as raw bytes one after another, so record n starts at n * sizeof(R). This
    // holds only for plain structures without pointers or owned memory. An empty vector leaves an
    // empty file.
    template <typename R>
    static void Grava(const std::string& caminho, const std::vector<R>& registros) {
        // The folder may not exist yet in a new test root, and the stream would not create it.
        std::filesystem::create_directories(std::filesystem::path(caminho).parent_path());
        std::ofstream(caminho, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(registros.data()), static_cast<std::streamsize>(registros.size() * sizeof(R)));
    }

    // Writes the journal (mfd.txt) and the state that describes it. The journal is built in memory
    // first because the state records its length in bytes.
    void GravaImpressora(const std::string& pasta) const {
        std::filesystem::create_directories(pasta);
        std::string jornal;
        for (const SDoc& d : docs) {
            // For coupon 2 this gives "@DOC CF 2 1 0 0 0 20261214 101500".
            jornal += "@DOC " + d.tipo + " " + std::to_string(d.coo) + " " + std::to_string(d.ccf) +
                      " 0 0 0 20261214 101500\n";
            // Structured lines start with "=" and printed ones with "|", so a reader can tell data
            // from paper.
            for (const std::string& l : d.dados) jornal += "=" + l + "\n";
            jornal += "|linha impressa\n@END\n";
        }
        // Binary mode keeps each line end as one byte, so the file's length equals jornal.size()
        // on every platform.
        std::ofstream(pasta + "mfd.txt", std::ios::binary) << jornal;
        // 62 fields, all zero: the totals of the day now open, with nothing sold since the Z.
        std::vector<std::string> dia(16 + 12 + 30 + 4, "0");
        // The first 11 fields of the Z. The COO is the third and the grand total the last; both
        // come from members so that a case can change them.
        std::vector<std::string> z = {"1", "1", std::to_string(zCoo), "1", "3", "0", "0", "20261214", "220000",
                                      "20261214", std::to_string(zGt)};
        // Zeros fill the 32 fields after the first 11, so the totals added below start at position
        // 43.
        z.resize(11 + 32, "0");
        z[11] = "1800";   // the one rate loaded, 18 %: coupon 2's 5,00
        // The Z's totals have the same 62 fields as the open day's, with two of them changed.
        std::vector<std::string> totais = dia;
        // Once appended to z, the net sale is at position 43 and the cancelled value at 43 + 26 =
        // 69.
        totais[0] = std::to_string(zLiquido);
        totais[26] = std::to_string(zCancelado);
        z.insert(z.end(), totais.begin(), totais.end());
        // Each line of the state is a key, a tab and a value; values with several fields are
        // joined by 0x1f.
        std::string estado = "format\tecfsim 1\nserial\tBESIM000001\n";
        estado += "counters\t" + Junta({std::to_string(coo), std::to_string(ccf), "1", "0", "0", std::to_string(crz), "1"}) + "\n";
        estado += "grandTotal\t" + std::to_string(gt) + "\n";
        // The untouched zeros go here, not the Z's totals: the day in progress starts again after
        // the Z.
        estado += "day\t" + Junta(dia) + "\n";
        estado += "coupon\t" + cupom + "\n";
        estado += "doc\t" + Junta({doc, "0", "", "0"}) + "\n";
        if (comZ) estado += "z\t" + Junta(z) + "\n";
        // The length is taken before the stray document below is added. The sound day expects no
        // report, so the checker must stop at this length: a coupon with COO 99 after COO 6 would
        // otherwise count as part of the day.
        estado += "lengths\t" + Junta({"0", std::to_string(jornal.size())}) + "\n";
        // A command killed in its commit leaves bytes the state does not account for.
        std::ofstream(pasta + "mfd.txt", std::ios::binary | std::ios::app) << "@DOC CF 99 9 0 0 0 20261214 101500\n@END\n";
        std::ofstream(pasta + "state", std::ios::binary) << estado;
    }

    // Fills the central database with the same day the local files hold: three coupons, their four
    // items, two instalments, one log_coo row for each coupon and one operator change.
    void GravaCentral() const {
        CBaseCentral base;
        // A failed ASSERT only leaves this function, so the caller wraps the call in
        // ASSERT_NO_FATAL_FAILURE to end the test as well.
        ASSERT_TRUE(base.Abre());
        soci::session& s = base.Sessao();
        const char* iniciais[] = {
            "INSERT INTO cupom (empresa, ecf, data, coo, status) VALUES ('LOJA1', 1, 1, 2, 0)",
            "INSERT INTO cupom (empresa, ecf, data, coo, status) VALUES ('LOJA1', 1, 1, 3, 1)",
            "INSERT INTO cupom (empresa, ecf, data, coo, status) VALUES ('LOJA1', 1, 1, 4, 1)",
            "INSERT INTO cupom_item (empresa, ecf, data, coo, ordem, cancelado) VALUES ('LOJA1', 1, 1, 2, 1, 0)",
            "INSERT INTO cupom_item (empresa, ecf, data, coo, ordem, cancelado) VALUES ('LOJA1', 1, 1, 2, 2, 1)",
            "INSERT INTO cupom_item (empresa, ecf, data, coo, ordem, cancelado) VALUES ('LOJA1', 1, 1, 3, 1, 0)",
            "INSERT INTO cupom_item (empresa, ecf, data, coo, ordem, cancelado) VALUES ('LOJA1', 1, 1, 4, 1, 0)",
            "INSERT INTO cupom_parcela (empresa, ecf, data, coo, ordem, forma_pgto, valor) VALUES ('LOJA1', 1, 1, 2, 1, 1, 50000)",
            "INSERT INTO cupom_parcela (empresa, ecf, data, coo, ordem, forma_pgto) VALUES ('LOJA1', 1, 1, 4, 1, 2)",
            "INSERT INTO log_coo (empresa, ecf, data, hora, coo, tipo) VALUES ('LOJA1', 1, 1, 100, 2, 1)",
            "INSERT INTO log_coo (empresa, ecf, data, hora, coo, tipo) VALUES ('LOJA1', 1, 1, 200, 3, 1)",
            "INSERT INTO log_coo (empresa, ecf, data, hora, coo, tipo) VALUES ('LOJA1', 1, 1, 300, 4, 1)",
            "INSERT INTO troca_operador (empresa, ecf, data, hora, coo, tipo, usuario) VALUES ('LOJA1', 1, 1, 90, 1, 1, 7)",
        };
        // Coupon rows carry the plain date 1; the Mapa Resumo below needs the real date, since it
        // is compared with a Z dated 20261214.
        for (const char* c : iniciais) s << c;
        // The Z's Mapa Resumo (14/12/2026): COOs 1 to 6, gross 14,00 (5,00
        // sold + 9,00 cancelled) and grand total 14,00, at 4 decimals; 5,00 at 18 %.
        const long long dia = MontaDMAAnoCompleto(14, 12, 2026);
        // The printer counts in cents and the database in ten-thousandths, so the Z's 1400 is
        // 140000 here.
        s << "INSERT INTO mapa_resumo (empresa, ecf, data, crz, coo_inicial, coo_final, venda_bruta, grande_total)"
             " VALUES ('LOJA1', 1, :d, 1, 1, 6, 140000, 140000)",
            soci::use(dia);
        // The rate 1800 is the one put in z[11], and 50000 is the 5,00 sold at it.
        s << "INSERT INTO mapa_resumo_aliquota (empresa, ecf, data, ordem, aliquota, valor, icms)"
             " VALUES ('LOJA1', 1, :d, 1, 1800, 50000, 1)",
            soci::use(dia);
        // A case's own statements run last, so they can change or delete any of the rows above.
        for (const std::string& c : sql) s << c;
    }
};

// The first `de` in `texto` made `para` (a break of one field).
void Troca(std::string& texto, const std::string& de, const std::string& para) {
    // Only the first match is replaced, so the text searched for has to be long enough to reach
    // the intended field. In coupon 2's export, "5,00","0,00","1,000" skips the header, where
    // "0,00" follows instead, and lands on item 1.
    const size_t p = texto.find(de);
    // A text that is not found would leave the day sound and the case would then fail for a
    // misleading reason; this names the missing text.
    ASSERT_NE(p, std::string::npos) << de;
    texto.replace(p, de.size(), para);
}
// An approved bill payment, marked by op=CONTAS. It has its own nsu, 000002, so that its end is
// not taken for that of the sale's 000001. Each case appends the line that ends it.
const std::string kContaAprovada = "APROVADA rede=SIM nsu=000002 valor=0 id=0000000007 op=CONTAS\n";

// One row of the table: quebra changes the day in memory before anything is written, and regras is
// the exact set of rules to be reported. An empty set means the change must be accepted.
struct CasoVerifica {
    const char* nome;
    std::function<void(SDiaTeste&)> quebra;
    std::set<std::string> regras;
};

// Test names and failures show the case's name, not its bytes.
void PrintTo(const CasoVerifica& caso, std::ostream* saida) { *saida << caso.nome; }

// With no installation recorded the local files are named relative to the
// current folder: each test works in its own root so that parallel tests never
// share them.
class PastaDoTeste : public ZtRootTest {
protected:
    // The old folder is saved before the move because TearDown has to return to it.
    void SetUp() override {
        m_anterior = std::filesystem::current_path();
        std::filesystem::current_path(m_root.path());
    }
    // The current folder belongs to the whole process, so without this the next test would start
    // inside this one's root.
    void TearDown() override { std::filesystem::current_path(m_anterior); }

private:
    std::filesystem::path m_anterior;
};

class VerificaDiaTeste : public PastaDoTeste, public ::testing::WithParamInterface<CasoVerifica> {};

// Writes the day to every place the checker reads, then compares the rules it reports with the
// case's. The options are asked for twice: first for the names of the local files, then again once
// the printer, ledger and export folders exist.
TEST_P(VerificaDiaTeste, ReportsTheBrokenInvariantOnly) {
    const CasoVerifica& caso = GetParam();
    SDiaTeste dia;
    // The break is made before any file is written, so each file is written once and already holds
    // it.
    caso.quebra(dia);
    CZTAppInfo app;
    SOpcoesVerificaDia opcoes = OpcoesVerificaDia(app, kEmpresa, kEcf);
    // Nothing is on disk yet, so no printer folder and no ledger can be found.
    EXPECT_TRUE(opcoes.pastaImpressora.empty());
    EXPECT_TRUE(opcoes.razaoTEF.empty());

    // The folder name is the one the second call of OpcoesVerificaDia is expected to find.
    dia.GravaImpressora(ZtPath("ecfsim/bematech-COM1/"));
    // The local files go where the options say, so the test does not repeat the till's naming
    // rules.
    SDiaTeste::Grava(opcoes.arquivoCupons, dia.cupons);
    SDiaTeste::Grava(opcoes.arquivoItens, dia.itens);
    SDiaTeste::Grava(opcoes.arquivoParcelas, dia.parcelas);
    SDiaTeste::Grava(opcoes.arquivoCheques, dia.cheques);
    SDiaTeste::Grava(opcoes.arquivoFormas, dia.formas);
    std::filesystem::create_directories(ZtPath("tefsim"));
    std::ofstream(ZtPath("tefsim/ledger"), std::ios::binary) << dia.razao;
    ASSERT_NO_FATAL_FAILURE(dia.GravaCentral());
    // Two records, so that position kEcf is the printer in use and position 0 stays blank.
    std::vector<REG_DPL_ECF> ecfs(kEcf + 1);
    // This series starts the export file names, as in SER1-2.txt, and is how the exports are tied
    // to this printer. It is not the serial kept in the printer's own state.
    std::strcpy(ecfs[kEcf].cNumeroSerie, "SER1");
    SDiaTeste::Grava(app.GetNomeArquivo(ARQ_DPL_ECF, kEmpresa), ecfs);
    std::filesystem::create_directories(ZtPath("exporta"));
    // Binary mode keeps the CR LF already in the texts from being translated again.
    for (const auto& [nome, texto] : dia.exportados) std::ofstream(ZtPath("exporta/" + nome), std::ios::binary) << texto;

    // Replaces the whole structure, so anything set by hand has to come after this line, as
    // baseCentral does.
    opcoes = OpcoesVerificaDia(app, kEmpresa, kEcf);
    EXPECT_EQ(opcoes.pastaExportacao, ZtPath("exporta/"));
    EXPECT_EQ(opcoes.serieECF, "SER1");
    EXPECT_EQ(opcoes.pastaImpressora, ZtPath("ecfsim/bematech-COM1/"));
    EXPECT_EQ(opcoes.razaoTEF, ZtPath("tefsim/ledger"));
    // The test switches the database check on itself; the central cases depend on it.
    opcoes.baseCentral = true;
    const auto violacoes = VerificaDia(opcoes);
    // A set, so a rule broken by several records counts once.
    std::set<std::string> regras;
    for (const SViolacao& v : violacoes) regras.insert(v.regra);
    // Equality works both ways: a rule that is missing and a rule too many both fail, and the
    // violations' texts are shown.
    EXPECT_EQ(regras, caso.regras) << TextoViolacoes(violacoes);
    for (const SViolacao& v : violacoes) EXPECT_FALSE(v.texto.empty());
}

// Each case breaks one thing and adjusts whatever depends on it, so that a single rule remains.
// ItemDaImpressoraPerdido, for example, moves an item to owner 99 and also lowers the coupon's
// count to 1; the local file then agrees with itself and only the printer disagrees. Cases with an
// empty set are changes that must be accepted, such as 10,00 in cash for a total of 5,00. To add a
// case, look for the other places that hold the same number.
INSTANTIATE_TEST_SUITE_P(
    Invariantes, VerificaDiaTeste,
    ::testing::Values(
        CasoVerifica{"DiaSao", [](SDiaTeste&) {}, {}},
        // Printer
        CasoVerifica{"CooComSalto", [](SDiaTeste& d) { d.docs[5].coo = d.zCoo = d.coo = 7;
                                                     // The RZ moves from COO 6 to 7, and the counter, the
                                                     // Z and this row move with it, so the gap after 5 is
                                                     // all that is left to report.
                                                     d.sql = {"UPDATE mapa_resumo SET coo_final = 7"}; }, {"coo-sequencia"}},
        CasoVerifica{"ContadorCooAlem", [](SDiaTeste& d) { d.coo = 8; }, {"coo-contador"}},
        CasoVerifica{"CcfComSalto", [](SDiaTeste& d) { d.docs[3].ccf = d.docs[4].ccf = d.ccf = 4; }, {"ccf-sequencia"}},
        CasoVerifica{"GtDiferente", [](SDiaTeste& d) { d.gt = 1500; }, {"gt"}},
        CasoVerifica{"ZSemDocumento", [](SDiaTeste& d) { d.docs.pop_back(); d.coo = 5; }, {"z-jornal"}},
        CasoVerifica{"ZSemMemoria", [](SDiaTeste& d) { d.comZ = false; d.crz = 0; d.gt = 0;
                                                       // The Z counter and the grand total go to zero with
                                                       // the memory, and the central row goes too, leaving
                                                       // the RZ in the journal as the one thing without a
                                                       // match.
                                                       d.sql = {"DELETE FROM mapa_resumo"}; }, {"z-jornal"}},
        CasoVerifica{"CupomAberto", [](SDiaTeste& d) { d.cupom = Junta({"open", "7", "4"}); d.coo = 7; d.ccf = 4; },
                     {"cupom-aberto"}},
        // Coupon 2 (total 5,00): 10,00 in cash leaves 5,00 of change; a
        // payment below the total, or change with no cash, is reported.
        CasoVerifica{"TrocoDoDinheiro", [](SDiaTeste& d) { d.docs[1].dados[2] = Junta({"P", "Dinheiro", "1000"}); }, {}},
        CasoVerifica{"PagoAbaixoDoTotal", [](SDiaTeste& d) { d.docs[1].dados[2] = Junta({"P", "Dinheiro", "400"}); },
                     {"pagamentos-troco"}},
        CasoVerifica{"TrocoSemDinheiro", [](SDiaTeste& d) { d.docs[1].dados[2] = Junta({"P", "Cheque", "1000"}); },
                     {"pagamentos-troco"}},
        CasoVerifica{"RelatorioAberto", [](SDiaTeste& d) { d.doc = "2"; }, {"documento-aberto"}},
        // Local movement files
        CasoVerifica{"CupomFaltaNoLocal", [](SDiaTeste& d) { d.cupons[1].iPonteiroECF = 9; }, {"local-ausente"}},
        CasoVerifica{"CupomGravadoDuasVezes", [](SDiaTeste& d) { d.cupons.push_back(d.cupons[3]); }, {"local-duplicado"}},
        CasoVerifica{"StatusDiferente", [](SDiaTeste& d) { d.cupons[3].cStatus = 0; }, {"local-status"}},
        CasoVerifica{"ItemDaImpressoraPerdido", [](SDiaTeste& d) { d.cupons[1].iQtdItens = 1; d.itens[2].lPonteiroCupom = 99; },
                     {"local-itens-impressora"}},
        CasoVerifica{"CanceladoSemOItemDaImpressora", [](SDiaTeste& d) { d.cupons[3].iQtdItens = 0; d.itens[4].lPonteiroCupom = 99; },
                     {"cancelado-itens-perdidos"}},
        CasoVerifica{"QuantidadeDeItens", [](SDiaTeste& d) { d.cupons[1].iQtdItens = 3; }, {"local-itens"}},
        CasoVerifica{"EmitidoSemParcelas", [](SDiaTeste& d) { d.cupons[1].iQtdParcelas = 0; d.parcelas[1].lPonteiroCupom = 99; },
                     {"local-parcelas"}},
        CasoVerifica{"ParcelaSemForma", [](SDiaTeste& d) { d.parcelas[1].iPonteiroFormaPgto = 0; }, {"local-parcela-forma"}},
        CasoVerifica{"ParcelaComFormaInexistente", [](SDiaTeste& d) { d.parcelas[2].iPonteiroFormaPgto = 3; },
                     {"local-parcela-forma"}},
        CasoVerifica{"ParcelasAlemDoTotal", [](SDiaTeste& d) { d.parcelas[1].vValorParcela = 100000; },
                     {"local-parcelas-valor"}},
        CasoVerifica{"ChequePerdido", [](SDiaTeste& d) { d.cheques[1].lPonteiroParcela = 99; }, {"local-cheques"}},
        CasoVerifica{"CupomNuncaImpresso", [](SDiaTeste& d) { d.cupons.push_back(d.cupons[2]); d.cupons.back().lNumeroCupom = 42; },
                     {"local-sem-impressora"}},
        // TEF ledger
        CasoVerifica{"TEFAprovadoPendente", [](SDiaTeste& d) { d.razao += "APROVADA rede=SIM nsu=000002 valor=9 id=2 op=CRT\n"; },
                     {"tef-pendente"}},
        CasoVerifica{"TEFConfirmadoEDesfeito", [](SDiaTeste& d) { d.razao += "DESFEITA rede=SIM nsu=000001\n"; }, {"tef-duplo"}},
        CasoVerifica{"TEFConfirmadoDuasVezes", [](SDiaTeste& d) { d.razao += "CONFIRMADA rede=SIM nsu=000001\n"; },
                     {"tef-fim-repetido"}},
        // A bill paid by TEF: confirmed, its receipt (its NSU's line) is in a managerial report.
        CasoVerifica{"TEFContaConfirmadaSemRecibo", [](SDiaTeste& d) { d.razao += kContaAprovada + "CONFIRMADA rede=SIM nsu=000002\n"; },
                     {"tef-conta-sem-recibo"}},
        CasoVerifica{"TEFContaDesfeitaSemRecibo", [](SDiaTeste& d) { d.razao += kContaAprovada + "DESFEITA rede=SIM nsu=000002\n"; },
                     {}},
        CasoVerifica{"TEFContaConfirmadaComRecibo", [](SDiaTeste& d) {
                         // The receipt's report takes the place of the LX at COO 1, so the
                         // sequence and the counters stay right. Its line carries the nsu 000002
                         // of the bill payment.
                         d.docs[0] = {"RG", 1, 0, {"REDE: SIM  NSU: 000002"}};
                         d.razao += kContaAprovada + "CONFIRMADA rede=SIM nsu=000002\n"; },
                     {}},
        CasoVerifica{"TEFRecusadoNaoConta", [](SDiaTeste& d) { d.razao += "RECUSADA pedido=CNF rede=SIM nsu=000009 motivo=desconhecida\n"; },
                     {}},
        // Central database
        CasoVerifica{"CentralSemCupom", [](SDiaTeste& d) { d.sql = {"DELETE FROM cupom WHERE coo = 3"}; }, {"central-ausente"}},
        CasoVerifica{"CentralStatus", [](SDiaTeste& d) { d.sql = {"UPDATE cupom SET status = 0 WHERE coo = 4"}; },
                     {"central-status"}},
        CasoVerifica{"CentralCupomNuncaImpresso", [](SDiaTeste& d) {
                         // COO 77 is in no journal document. The row has no items, instalments or
                         // log either, yet only its absence from the printer is reported.
                         d.sql = {"INSERT INTO cupom (empresa, ecf, data, coo, status) VALUES ('LOJA1', 1, 1, 77, 0)"}; },
                     {"central-sem-impressora"}},
        CasoVerifica{"CentralItemPerdido", [](SDiaTeste& d) { d.sql = {"DELETE FROM cupom_item WHERE coo = 2 AND ordem = 2"}; },
                     {"central-itens"}},
        CasoVerifica{"CentralEmitidoSemParcelas", [](SDiaTeste& d) { d.sql = {"DELETE FROM cupom_parcela WHERE coo = 2"}; },
                     {"central-parcelas"}},
        CasoVerifica{"CentralParcelasAlemDoTotal", [](SDiaTeste& d) { d.sql = {"UPDATE cupom_parcela SET valor = 100000 WHERE coo = 2"}; },
                     {"central-parcelas-valor"}},
        CasoVerifica{"LocaisEnviadosERemovidos", [](SDiaTeste& d) { d.cupons.resize(1); d.itens.resize(1);
                                                                  // Only the blank record is left in each file. The
                                                                  // coupons are still in the central database, so
                                                                  // their absence here is the normal state after
                                                                  // sending and not a loss.
                                                                  d.parcelas.resize(1); d.cheques.resize(1); },
                     {}},
        CasoVerifica{"CentralCanceladoSemOItemDaImpressora", [](SDiaTeste& d) { d.sql = {"DELETE FROM cupom_item WHERE coo = 4"}; },
                     {"central-cancelado-itens-perdidos"}},
        CasoVerifica{"CentralParcelaSemForma", [](SDiaTeste& d) { d.sql = {"UPDATE cupom_parcela SET forma_pgto = 0 WHERE coo = 2"}; },
                     {"central-parcela-forma"}},
        CasoVerifica{"CentralSemLogCoo", [](SDiaTeste& d) { d.sql = {"DELETE FROM log_coo WHERE coo = 2"}; }, {"central-logcoo"}},
        CasoVerifica{"CentralLogCooDuasVezes", [](SDiaTeste& d) {
                         // The same COO and type as coupon 2's log row, one unit later in hora: a
                         // different time does not make it a different event.
                         d.sql = {"INSERT INTO log_coo (empresa, ecf, data, hora, coo, tipo) VALUES ('LOJA1', 1, 1, 101, 2, 1)"}; },
                     {"central-logcoo-duplo"}},
        // A day's closing begun again after a kill, at the same COO.
        CasoVerifica{"CentralFechamentoIniciadoDuasVezes", [](SDiaTeste& d) {
                         // Type 21 may appear twice at one COO, here at 400 and 410, while type 1
                         // in the case above may not.
                         d.sql = {"INSERT INTO log_coo (empresa, ecf, data, hora, coo, tipo) VALUES ('LOJA1', 1, 1, 400, 5, 21)",
                                  "INSERT INTO log_coo (empresa, ecf, data, hora, coo, tipo) VALUES ('LOJA1', 1, 1, 410, 5, 21)"}; },
                     {}},
        CasoVerifica{"CentralTrocaDeOperadorDuasVezes", [](SDiaTeste& d) {
                         // Repeats the operator change at COO 1 with the same type and user, at 91
                         // instead of 90.
                         d.sql = {"INSERT INTO troca_operador (empresa, ecf, data, hora, coo, tipo, usuario)"
                                  " VALUES ('LOJA1', 1, 1, 91, 1, 1, 7)"}; },
                     {"central-troca-dupla"}},
        CasoVerifica{"CentralSemMapaResumo", [](SDiaTeste& d) { d.sql = {"DELETE FROM mapa_resumo"}; }, {"central-mapa"}},
        // The Mapa Resumo's figures against the Z in the fiscal memory.
        CasoVerifica{"MapaComOutraVendaBruta", [](SDiaTeste& d) { d.sql = {"UPDATE mapa_resumo SET venda_bruta = 150000"}; },
                     {"mapa-z"}},
        CasoVerifica{"MapaComOutroCooFinal", [](SDiaTeste& d) { d.sql = {"UPDATE mapa_resumo SET coo_final = 5"}; },
                     {"mapa-z"}},
        CasoVerifica{"MapaComOutroTotalDaAliquota",
                     [](SDiaTeste& d) { d.sql = {"UPDATE mapa_resumo_aliquota SET valor = 40000"}; }, {"mapa-z"}},
        // Per-sale exports
        CasoVerifica{"CupomSemExportacao", [](SDiaTeste& d) { d.exportados.erase(d.exportados.begin()); },
                     {"exportacao-ausente"}},
        CasoVerifica{"CanceladoSemExportacaoDoCancelamento", [](SDiaTeste& d) { d.exportados.pop_back(); },
                     {"exportacao-cancelamento-ausente"}},
        // The exports' contents against the journal.
        CasoVerifica{"ExportacaoComOutroPreco",
                     [](SDiaTeste& d) { Troca(d.exportados[0].second, "\"5,00\",\"0,00\",\"1,000\"", "\"5,10\",\"0,00\",\"1,000\""); },
                     {"exportacao-conteudo"}},
        CasoVerifica{"ExportacaoSemUmItem",
                     [](SDiaTeste& d) { Troca(d.exportados[2].second, "\"1\",\"Normal\"", "\"0\",\"Normal\""); },
                     {"exportacao-conteudo"}},
        CasoVerifica{"ExportacaoDoCanceladoComoNormal",
                     [](SDiaTeste& d) { Troca(d.exportados[3].second, "\"Cancelado\",\"SER1\"", "\"Normal\",\"SER1\""); },
                     {"exportacao-conteudo"}},
        CasoVerifica{"ExportacaoComParcelaMenor",
                     [](SDiaTeste& d) { Troca(d.exportados[0].second, "\"5,00\",\"5,00\",\"DIN\"", "\"4,99\",\"5,00\",\"DIN\""); },
                     {"exportacao-conteudo"}}),
    [](const ::testing::TestParamInfo<CasoVerifica>& i) { return std::string(i.param.nome); });

// A plain fixture without parameters, which still gives its test a root and a current folder of
// its own.
class VerificaDiaSemImpressora : public PastaDoTeste {};

// A printer folder that does not exist has to be reported, since an empty answer would look like a
// sound day.
TEST_F(VerificaDiaSemImpressora, SaysSo) {
    // Default options: apart from the printer folder, no file is named and no central database is
    // asked for.
    SOpcoesVerificaDia opcoes;
    opcoes.pastaImpressora = ZtPath("ecfsim/nenhuma/");
    const auto violacoes = VerificaDia(opcoes);
    // Exactly one violation, so the missing state does not bring a series of others with it. The
    // check also has to stop the test here, because the next line reads the first element.
    ASSERT_EQ(violacoes.size(), 1u);
    EXPECT_EQ(violacoes[0].regra, "impressora-estado");
}

}  // namespace
