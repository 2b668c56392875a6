// The master-data server's three reports, through the report builder.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComAtivacao.h"
#include "servers/master/MestreBase.h"
#include "servers/master/MestreCampos.h"
#include "servers/master/testing/CaixaFalso.h"
#include "servers/master/testing/TabrinTeste.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "suite/felvor/testing/LeCsv.h"

namespace {

namespace fs = std::filesystem;

// The day of every record in these tests, kept apart from the clock's 14/12, so a date in a report
// is seen to come from the record.
const DMA kDia = MontaDMA(10, 12, 2026);

// Company LOJA with ECF 1 (branch 3, cash 5), ECF 2 (branch 1, cash 2),
// users 1 and 7, three payment forms; the installed field catalogue.
class MestreRelatorios : public ZtRootTest {
protected:
    // Builds the company in the central database, opens a session for user 1 and leaves m_base
    // ready to write records. The reports read their ECF, user and payment form names from what is
    // inserted here, so the expected texts in the tests depend on these rows.
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios",
                            ZtSourceDir() + "data/Relatorios/");
        // The folder the reports are written to; it is created here because a path inside a folder
        // that does not exist is refused.
        m_saida = m_root.path() + "relatorios/LOJA/";
        fs::create_directories(m_saida);
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        auto& s = base.Sessao();
        s << "INSERT INTO empresa (codigo) VALUES ('LOJA')";
        s << "INSERT INTO filial (empresa, codigo, nome, uf) VALUES ('LOJA', 1, 'Matriz', 'SP')";
        s << "INSERT INTO filial (empresa, codigo, nome, uf) VALUES ('LOJA', 3, 'Norte', 'AM')";
        s << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('LOJA', 1, 3, 'BE0001')";
        s << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('LOJA', 2, 1, 'BE0002')";
        s << "INSERT INTO ecf_caixa (empresa, ecf, numero_caixa) VALUES ('LOJA', 1, 5)";
        s << "INSERT INTO ecf_caixa (empresa, ecf, numero_caixa) VALUES ('LOJA', 2, 2)";
        s << "INSERT INTO forma_pgto (empresa, ponteiro, nome) VALUES ('LOJA', 1, 'Dinheiro')";
        // Names go in as the database's text; bound by reference until each statement runs.
        const std::string cartao = ParaBase("Cartão"), cheque = ParaBase("Cheque; \"pré\"");
        s << "INSERT INTO forma_pgto (empresa, ponteiro, nome) VALUES ('LOJA', 2, :n)", soci::use(cartao);
        s << "INSERT INTO forma_pgto (empresa, ponteiro, nome) VALUES ('LOJA', 3, :n)", soci::use(cheque);
        for (uint32_t codigo : {1u, 7u}) {
            UsuarioCentral u;
            u.codigo = codigo;
            u.nome = codigo == 1 ? "GERENTE" : "MARIA";
            // User 7 is the operator of every change written by GravaTroca, hence the name MARIA
            // in those reports.
            ASSERT_TRUE(GravaUsuarioCentral(base, u));
            ASSERT_TRUE(LiberaEmpresaUsuario(base, codigo, "LOJA"));
        }
        m_sessao = CriaSessao(base, "LOJA", 1);
        RegistraCaixaFalso();
        // The first opening comes before the company has its master record, and its answer is not
        // checked. The record is then written, and the second opening must succeed.
        m_base.Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre);
        _REG_JQ_MESTREPS r{};
        ASSERT_EQ(m_base.Grava(r), S_OK);
        ASSERT_EQ(m_base.Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre), S_OK);
    }
    // Takes back the class that SetUp registered through RegistraCaixaFalso, so the substitute
    // does not outlive its test.
    void TearDown() override { ZtComRemoveClasse(CLSID_ZTJQ_Caixa); }

    // Writes a summary of kDia with the fields placed by byte offset: a change in the record's
    // layout has to be repeated here. The counters are fixed at 12 and 3, the values the "Red. Z"
    // and "Reinício" columns show. Amounts are in ten-thousandths.
    void GravaMapa(uint16_t ecf, int64_t bruta, int64_t descontos) {
        _REG_JQ_MAPA_RESUMOPS m{};
        PoeCampoRegistro<int64_t>(m.cDados, 0, descontos);
        PoeCampoRegistro<int64_t>(m.cDados, 56, bruta);
        PoeCampoRegistro<uint16_t>(m.cDados, 110, kDia);
        PoeCampoRegistro<uint16_t>(m.cDados, 112, kDia);
        PoeCampoRegistro<uint16_t>(m.cDados, 114, ecf);
        PoeCampoRegistro<uint16_t>(m.cDados, 116, 12);
        PoeCampoRegistro<uint16_t>(m.cDados, 120, 3);
        int32_t pos = 0;
        ASSERT_EQ(m_base.GravaMapaResumo(0, m, 0, &pos), S_OK);
    }
    // Gives a branch its summary number for one day, which the report finds by branch and day
    // rather than through the ECF.
    void GravaNumeracao(uint16_t filial, DMA dia, int32_t numero) {
        _REG_JQ_MAPA_RESUMO_CTRL c{};
        PoeCampoRegistro<int32_t>(c.cDados, 0, numero);
        PoeCampoRegistro<uint16_t>(c.cDados, 4, filial);
        PoeCampoRegistro<uint16_t>(c.cDados, 6, dia);
        int32_t pos = 0;
        ASSERT_EQ(m_base.GravaMapaResumoCtrl(0, c, 0, &pos), S_OK);
    }
    // hora is HHMMSS as a number, and tipo is the operation code counted from 1. The texts are
    // copied without a terminating zero because the record starts out zeroed; serie has 32 bytes
    // before the user name begins at offset 118.
    void GravaLog(uint16_t ecf, uint32_t hora, int8_t tipo, const char* serie) {
        _REG_JQ_LOGCOO l{};
        PoeCampoRegistro<uint32_t>(l.cDados, 24, 1234);
        PoeCampoRegistro<uint32_t>(l.cDados, 40, hora);
        PoeCampoRegistro<uint16_t>(l.cDados, 44, kDia);
        PoeCampoRegistro<uint16_t>(l.cDados, 46, ecf);
        l.cDados[52] = static_cast<uint8_t>(tipo);
        std::memcpy(l.cDados + 54, "CAIXA01", 7);
        std::memcpy(l.cDados + 86, serie, std::strlen(serie));
        std::memcpy(l.cDados + 118, "MARIA", 5);
        int32_t pos = 0;
        ASSERT_EQ(m_base.GravaLogCOO(0, l, &pos), S_OK);
    }
    // Writes one operator change on ECF 1 by user 7 at 08:05:03, with operation 1 (operator
    // entering). Each pair is a payment form and its amount, and their order matters: the first
    // goes on the report's main line, the others below it.
    void GravaTroca(std::vector<std::pair<uint16_t, int64_t>> formas) {
        tagREG_JQ_TROCA_OPERADORPS t{};
        PoeCampoRegistro<int64_t>(t.cDados, 0, 98765432);
        PoeCampoRegistro<int32_t>(t.cDados, 64, 345);
        PoeCampoRegistro<int32_t>(t.cDados, 68, 80503);
        // The count stored in the record has to agree with the number of forms pushed below.
        PoeCampoRegistro<uint16_t>(t.cDados, 80, static_cast<uint16_t>(formas.size()));
        PoeCampoRegistro<uint16_t>(t.cDados, 82, kDia);
        PoeCampoRegistro<uint16_t>(t.cDados, 84, 1);
        PoeCampoRegistro<uint16_t>(t.cDados, 86, 7);
        t.cDados[88] = 1;
        for (auto [forma, valor] : formas) {
            tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS f{};
            PoeCampoRegistro<int64_t>(f.cDados, 0, valor);
            PoeCampoRegistro<uint16_t>(f.cDados, 16, forma);
            t.RegItensTrocaOperadorFPgtoPs.push_back(f);
        }
        ASSERT_EQ(m_base.GravaTrocaOperador(t), S_OK);
    }
    // An operator of 0 selects all operators, as the tests use it.
    tagREG_JQ_FILTRO_TROCA_OPERADOR Filtro(uint16_t ecf, uint16_t operador, DMA dia) {
        tagREG_JQ_FILTRO_TROCA_OPERADOR f{};
        PoeCampoRegistro<uint16_t>(f.cDados, 0, ecf);
        PoeCampoRegistro<uint16_t>(f.cDados, 2, operador);
        PoeCampoRegistro<uint16_t>(f.cDados, 4, dia);
        return f;
    }
    // Parses a finished report into rows of cells; row 0 holds the titles, so a report without
    // data has size 1.
    std::vector<std::vector<std::string>> Csv(const std::string& nome) {
        return LeCsv(ConteudoArquivo(m_saida + nome));
    }

    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    std::string m_pasta, m_saida;
    int32_t m_sessao = 0;
    CMestreBase m_base;
};

TEST_F(MestreRelatorios, MapaResumoPorFilialEComECFDesconhecido) {
    // The amounts are 1234.5678 and -0.5, expected as "1.234,56" and "-0,50": the digits past the
    // cents are cut, not rounded.
    GravaMapa(1, 12345678, -5000);
    GravaMapa(2, 0, 0);
    GravaMapa(9, 10000, 0);   // an ECF the register does not know
    GravaNumeracao(3, kDia, 42);
    // Number 77 belongs to the day before. It must not appear on branch 1's row, which is how a
    // reader's answer for another day would show itself.
    GravaNumeracao(1, kDia - 1, 77);   // branch 1 has no numbering of the day
    const std::vector<std::string> titulos = {"Linha", "Data Mov.", "Impressora", "Red. Z", "Grande Total",
                                              "Venda Bruta", "Cancelamentos", "Descontos", "Acréscimos",
                                              "Valor Contábil", "Imposto Debitado", "Nº Mapa", "Reinício"};
    // Branch 3 owns only ECF 1, so one of the three summaries remains. ECF 9 is left out as well,
    // its branch being unknown.
    ASSERT_EQ(m_base.GeraRelMapaResumo(3, 0, kDia, kDia, "Loja Ltda", m_saida + "f3.csv", "Mapa"), S_OK);
    auto f3 = Csv("f3.csv");
    ASSERT_EQ(f3.size(), 2u);
    EXPECT_EQ(f3[0], titulos);
    EXPECT_EQ(f3[1], (std::vector<std::string>{"P", "10/12/2026", "Nº Série: BE0001 - Caixa: 5", "    12", "0,00",
                                               "1.234,56", "0,00", "-0,50", "0,00", "0,00", "0,00", "    42",
                                               "     3"}));
    ASSERT_EQ(m_base.GeraRelMapaResumo(0, 0, kDia, kDia, "Loja Ltda", m_saida + "todas.csv", "Mapa"), S_OK);
    auto todas = Csv("todas.csv");
    // Titles plus all three summaries: without a branch filter the unknown ECF is listed too.
    ASSERT_EQ(todas.size(), 4u);
    EXPECT_EQ(todas[2][2], "Nº Série: BE0002 - Caixa: 2");
    EXPECT_EQ(todas[2][11], "     0");   // a day without numbering
    EXPECT_EQ(todas[3][2], "<Não Identificada>");
    EXPECT_EQ(todas[3][11], "     0");
    // One ECF, outside the period.
    ASSERT_EQ(m_base.GeraRelMapaResumo(0, 2, kDia, kDia, "Loja Ltda", m_saida + "e2.csv", "Mapa"), S_OK);
    // ECF 2 has no sales, yet its row is there; a summary is not skipped for having zero amounts.
    EXPECT_EQ(Csv("e2.csv").size(), 2u);
    // A period without summaries is no error: the report is written with its titles alone.
    ASSERT_EQ(m_base.GeraRelMapaResumo(0, 0, kDia + 1, kDia + 5, "Loja Ltda", m_saida + "nada.csv", "Mapa"), S_OK);
    EXPECT_EQ(Csv("nada.csv").size(), 1u);
    // In text, the money columns sit right-aligned at their 24 characters.
    GravaStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\JQ\\MapRes", "Campos", "605,601");
    ASSERT_EQ(m_base.GeraRelMapaResumo(3, 0, kDia, kDia, "Loja Ltda", m_saida + "f3.txt", "Mapa"), S_OK);
    const std::string texto = ConteudoArquivo(m_saida + "f3.txt");
    // "Venda Bruta" has 11 characters and gets 13 spaces, while "1.234,56" has 8 and gets 16: both
    // fill 24. One more space separates the columns.
    EXPECT_NE(texto.find("\r\n             Venda Bruta Data Mov.\r\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("\r\n                1.234,56 10/12/2026\r\n"), std::string::npos) << texto;
}

TEST_F(MestreRelatorios, LogCOOCriptografadoHoraTipoEFiltroDoCliente) {
    // 93005 has lost its leading zero and has to come out as 09:30:05. Type 39 is one past the
    // last named operation and must give the "not identified" text.
    GravaLog(1, 93005, 39, "SERIE-1");
    GravaLog(1, 120000, 8, "SERIE-1");
    GravaLog(2, 130000, 1, "SERIE-2");
    // ECF 1 with the masking flag on: two of the three entries are listed, and neither shows its
    // serial number.
    ASSERT_EQ(m_base.GeraRelatorioLogCOO(kDia, kDia, 1, 1, m_saida + "log.csv", "Log", "Loja"), S_OK);
    auto log = Csv("log.csv");
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], (std::vector<std::string>{"Linha", "Data", "Hora", "Usuário", "COO", "ECF", "Computador",
                                                "Nº Série", "Operação"}));
    EXPECT_EQ(log[1], (std::vector<std::string>{"P", "10/12/2026", "09:30:05", "MARIA", "  1234", "     1", "CAIXA01",
                                                "<Criptografado>", "COO - Não identificado"}));
    EXPECT_EQ(log[2][2], "12:00:00");
    EXPECT_EQ(log[2][7], "<Criptografado>");
    EXPECT_EQ(log[2][8], "Redução Z");
    // The client's next list is filtered by the report's ECF.
    tagREG_TAB_JQ_LOGCOOPS lista;
    // Called directly on the same m_base with no ECF given, to show that the report's filter is
    // still in force.
    ASSERT_EQ(m_base.LeListaLogCOO(kDia, kDia, &lista), S_OK);
    ASSERT_EQ(lista.registros.size(), 2u);
    for (const auto& r : lista.registros) EXPECT_EQ(LeCampoRegistro<uint16_t>(r.cDados, 46), 1);
    // The next report replaces the filter instead of adding to it, and with the flag at 0 the
    // serial number is shown.
    ASSERT_EQ(m_base.GeraRelatorioLogCOO(kDia, kDia, 2, 0, m_saida + "log2.csv", "Log", "Loja"), S_OK);
    auto log2 = Csv("log2.csv");
    ASSERT_EQ(log2.size(), 2u);
    EXPECT_EQ(log2[1][7], "SERIE-2");
    EXPECT_EQ(log2[1][8], "Abertura do Dia");
}

TEST_F(MestreRelatorios, TrocaDeOperadorComFormasSubordinadas) {
    // Amounts of 150,00, 25,00 and -1,00. Three forms make one main row and two subordinate ones.
    GravaTroca({{1, 1500000}, {2, 250000}, {3, -10000}});
    GravaTroca({{2, 10000}});
    ASSERT_EQ(m_base.GeraRelatorioTrocaOperador(Filtro(1, 0, kDia), m_saida + "t.csv", "Trocas", "Loja"), S_OK);
    auto t = Csv("t.csv");
    // Titles, then P, S, S for the first change and P for the second, whose only form is already
    // on its main row.
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0], (std::vector<std::string>{"Linha", "Data", "Hora", "COO", "Nº Série", "Operador", "Operação",
                                              "Grande Total", "Venda Bruta", "Venda Líquida", "Suprimento", "Sangria",
                                              "Forma Pagto.", "Valor Forma"}));
    EXPECT_EQ(t[1], (std::vector<std::string>{"P", "10/12/26", "08:05:03", "345", "BE0001", "MARIA",
                                              "Entrada Operador", "9.876,54", "0,00", "0,00", "0,00", "0,00",
                                              "Dinheiro", "150,00"}));
    // A subordinate row is as wide as the main one, 14 cells, with everything blank except its
    // mark and the last two.
    std::vector<std::string> sub2(14, "");
    sub2[0] = "S";
    sub2[12] = "Cartão";
    sub2[13] = "25,00";
    EXPECT_EQ(t[2], sub2);
    // A semicolon and quotes inside a name must come back from the CSV as they went in, without
    // splitting the cell.
    EXPECT_EQ(t[3][12], "Cheque; \"pré\"");
    EXPECT_EQ(t[3][13], "-1,00");
    EXPECT_EQ(t[4][0], "P");
    EXPECT_EQ(t[4][12], "Cartão");

    // The user's choice: those two columns in that order, under their titles.
    GravaStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\JQ\\TrOper", "Campos", "905,901");
    ASSERT_EQ(m_base.GeraRelatorioTrocaOperador(Filtro(1, 7, kDia), m_saida + "t.txt", "Trocas", "Loja"), S_OK);
    const std::string texto = ConteudoArquivo(m_saida + "t.txt");
    // The text column is aligned to the left: "Operador" fills up to 20 characters, then comes the
    // separating space.
    EXPECT_NE(texto.find("\r\nOperador             Data\r\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("\r\nMARIA                10/12/26\r\n"), std::string::npos) << texto;
    ASSERT_EQ(m_base.GeraRelatorioTrocaOperador(Filtro(1, 7, kDia), m_saida + "t2.csv", "Trocas", "Loja"), S_OK);
    auto t2 = Csv("t2.csv");
    ASSERT_EQ(t2.size(), 5u);
    EXPECT_EQ(t2[0], (std::vector<std::string>{"Linha", "Operador", "Data"}));
    EXPECT_EQ(t2[1], (std::vector<std::string>{"P", "MARIA", "10/12/26"}));
    // Subordinate rows are written even when the user chose neither payment form column; their
    // cells are then blank, and the row count stays at five.
    EXPECT_EQ(t2[2], (std::vector<std::string>{"S", "", ""}));
    // Another operator has no change.
    ASSERT_EQ(m_base.GeraRelatorioTrocaOperador(Filtro(1, 1, kDia), m_saida + "t3.csv", "Trocas", "Loja"), S_OK);
    EXPECT_EQ(Csv("t3.csv").size(), 1u);
}

TEST_F(MestreRelatorios, CaminhoRecusadoNaoDeixaArquivoEmLugarNenhum) {
    // Each report gets data first. The summary report in particular looks for its file before it
    // opens the output, so without this record it would fail for another reason than the path.
    GravaMapa(1, 10000, 0);
    GravaLog(1, 93005, 1, "S");
    GravaTroca({{1, 10000}});
    fs::create_directories(m_root.path() + "trabalho");
    // In order: outside the reports folder, in the company's data folder, over an existing data
    // file, in a folder that does not exist, and leaving the reports folder through "..".
    const std::string caminhos[] = {m_root.path() + "relatorio.txt", m_pasta + "relatorio.txt", m_pasta + "JQMESTRE.DAT",
                                    m_saida + "nao/existe.txt", m_saida + "../dados/LOJA/r.csv"};
    // Kept because the file lists compare names only, and an overwritten JQMESTRE.DAT would still
    // have the same name.
    const std::string mestre = ConteudoArquivo(m_pasta + "JQMESTRE.DAT");
    std::set<std::string> antes;
    ListaArquivos(m_root.path(), antes);
    for (const std::string& c : caminhos) {
        SCOPED_TRACE(c);
        EXPECT_EQ(m_base.GeraRelMapaResumo(0, 0, kDia, kDia, "Loja", c, "Mapa"), E_INVALIDARG);
        EXPECT_EQ(m_base.GeraRelatorioLogCOO(kDia, kDia, 1, 0, c, "Log", "Loja"), E_INVALIDARG);
        EXPECT_EQ(m_base.GeraRelatorioTrocaOperador(Filtro(1, 0, kDia), c, "Trocas", "Loja"), E_INVALIDARG);
    }
    std::set<std::string> depois;
    ListaArquivos(m_root.path(), depois);
    // The summary report logs its refused opening; nothing else appears.
    depois.erase(m_pasta + "JQMESLOG.DAT");
    antes.erase(m_pasta + "JQMESLOG.DAT");
    EXPECT_EQ(depois, antes);
    EXPECT_EQ(ConteudoArquivo(m_pasta + "JQMESTRE.DAT"), mestre);
    // -2147024809 is E_INVALIDARG (0x80070057) printed as a signed number, the same code the calls
    // above return.
    EXPECT_NE(ConteudoArquivo(m_pasta + "JQMESLOG.DAT").find("Erro ao inicializar o relatório do Mapa Resumo - Totais. Erro: -2147024809"),
              std::string::npos);
}

}  // namespace
