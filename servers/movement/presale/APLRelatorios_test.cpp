// The pre-sale server's reports through the report builder, with names from
// the central database.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/files/testing/FalhaDeGravacao.h"
#include "foundation/registry/ZTRegistry.h"
#include "servers/master/testing/TabrinTeste.h"
#include "servers/movement/presale/APLBase.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/pradex/ConexaoPradex.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

namespace fs = std::filesystem;

// The CSV rows of a report, each split at ';' (the texts here hold no ';' or quotes).
std::vector<std::vector<std::string>> LeLinhas(const std::string& arquivo) {
    // Binary mode keeps the "\r\n" pairs intact for the search below. A file that cannot be opened
    // reads as empty text, so the result is an empty list and not an error.
    std::ifstream f(arquivo, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string t = ss.str();
    std::vector<std::vector<std::string>> linhas;
    size_t inicio = 0;
    while (inicio < t.size()) {
        size_t fim = t.find("\r\n", inicio);
        if (fim == std::string::npos) fim = t.size();
        // Starting with one field means n separators give n + 1 fields: "P;a;" becomes "P", "a"
        // and an empty text, so blank trailing columns still count in the comparisons.
        std::vector<std::string> campos(1);
        for (size_t i = inicio; i < fim; ++i) {
            if (t[i] == ';')
                campos.emplace_back();
            else
                campos.back() += t[i];
        }
        linhas.push_back(campos);
        // Steps over the two line-end bytes. For a last line without them, fim is the text's size,
        // so this lands past the end and stops the loop.
        inicio = fim + 2;
    }
    return linhas;
}

// The free text rows of a report: exactly two fields with the mark "T" first. A text holding a ';'
// would split into more fields and be left out.
std::vector<std::string> Textos(const std::vector<std::vector<std::string>>& linhas) {
    std::vector<std::string> t;
    for (const auto& l : linhas)
        if (l.size() == 2 && l[0] == "T") t.push_back(l[1]);
    return t;
}

// The table rows, marked "P", with the mark removed, so that index 0 is the first chosen column
// and the row's size is the number of columns.
std::vector<std::vector<std::string>> Principais(const std::vector<std::vector<std::string>>& linhas) {
    std::vector<std::vector<std::string>> p;
    for (const auto& l : linhas)
        if (!l.empty() && l[0] == "P") p.emplace_back(l.begin() + 1, l.end());
    return p;
}

// Counts the records of a data file opened with the given record size. The -1 for a failed open
// keeps it apart from an empty file's 0.
int32_t Registros(const std::string& caminho, int tamanho) {
    CZTArqEx a;
    if (a.Abre(caminho.c_str(), 'L', tamanho, 0, 1) != 0) return -1;
    return a.GetQuantidadeRegistros();
}

// The same day as the fixture's clock; the issue dates, the 0714 file names and the dates expected
// in the reports all hang on the two agreeing.
const DMA kHoje = MontaDMA(31, 7, 2014);

// Gives each test a company "LOJA" with a session, the central database rows that PreVenda points
// at, and an initialized m_base whose master read can be made to fail.
class APLRelatorios : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        // Called on the class and not on an object, before the first write. The first test counts
        // on its third pre-sale getting position 3.
        CZTSequenciaJQ::EsqueceTudo();
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios",
                            ZtSourceDir() + "data/Relatorios/");
        // Ends in a slash because the tests append the file name directly. The folder is created
        // here, before any report is written to it.
        m_saida = m_root.path() + "relatorios/LOJA/";
        fs::create_directories(m_saida);
        m_sessao = PreparaEmpresaComSessao("LOJA", {1});
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without a session.
        ASSERT_NE(m_sessao, 0);
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        auto& s = base.Sessao();
        // The pointers must match PreVenda: seller 3, condition 2, payment form 1, product 40,
        // service 50, customer 8. Two values are reached by a further step: the product's grade1 =
        // 1 with grade item 2 gives "M", and service 50 leads through unit 2 to "HORA". Accented
        // texts go through ParaBase before they are stored.
        const std::string comandos[] = {
            "INSERT INTO vendedor (empresa, ponteiro, codigo, nome) VALUES ('LOJA', 3, 'V3', '" +
                ParaBase("João Vendedor") + "')",
            "INSERT INTO cond_pgto (empresa, ponteiro, codigo, descricao) VALUES ('LOJA', 2, 'C2', '2 vezes')",
            "INSERT INTO forma_pgto (empresa, ponteiro, nome) VALUES ('LOJA', 1, 'Dinheiro')",
            "INSERT INTO produto (empresa, ponteiro, codigo, descricao, unidade, grade1) VALUES"
            " ('LOJA', 40, '1040', 'Camiseta', 'UN', 1)",
            "INSERT INTO produto_texto (empresa, produto, texto1, texto2, texto3) VALUES ('LOJA', 40, '" +
                ParaBase("100% algodão") + "', 'Lavar', 'Brasil')",
            "INSERT INTO grade_item (empresa, identificador1, identificador2, ordem, ponteiro, descricao)"
            " VALUES ('LOJA', 1, 1, 2, 2, 'M')",
            "INSERT INTO servico (empresa, ponteiro, codigo, descricao) VALUES ('LOJA', 50, 'S150', '" +
                ParaBase("Instalação") + "')",
            "INSERT INTO servico_unidade (empresa, servico, unidade) VALUES ('LOJA', 50, 2)",
            "INSERT INTO unidade_medida (empresa, ponteiro, sigla) VALUES ('LOJA', 2, 'HORA')",
            "INSERT INTO cliente (empresa, ponteiro, codigo, nome, cpf_cnpj, endereco) VALUES ('LOJA', 8, 'C8', '" +
                ParaBase("Íris Araújo") + "', '12345678901', 'Rua das Flores')",
            "INSERT INTO cliente_ficha (empresa, cliente, cadastro, numero, bairro, cidade, chave_informacao)"
            " VALUES ('LOJA', 8, 8, 120, 'Centro', '" + ParaBase("São Paulo") + "', 8)",
            "INSERT INTO cliente_uf (empresa, cliente, uf) VALUES ('LOJA', 8, 'SP')",
        };
        // Each statement runs at once, and a rejected one throws, so a wrong insert shows here and
        // not later as a blank report field.
        for (const std::string& c : comandos) s << c;
        ServicosAPL servicos;
        // Captures the fixture, so m_falhaMestre is read at each call: a test can change the
        // answer after Inicializa. The fields are filled in even when the answer is a failure.
        servicos.leMestre = [this](const std::string&, uint16_t, int32_t, _REG_JQ_MESTREPS* m) {
            m->iPonteiroFormaPgtoPadrao = 1;
            m->iDataInicialSistema = MontaDMA(1, 1, 2014);
            return m_falhaMestre;
        };
        // Accepts any branch and user, so the tests on m_base do not depend on rows for them in
        // the central database.
        servicos.verificaFilialUsuario = [](const std::string&, uint16_t, int32_t) { return S_OK; };
        m_base.DefineServicos(servicos);
        ASSERT_EQ(m_base.Inicializa("LOJA", 1, m_sessao), S_OK);
    }

    // Stores the chosen column numbers for one report. The columns come out in the order of this
    // list, so the expected rows below follow the string passed here. The choice stays until the
    // next call for the same report.
    static void Escolhe(const char* relatorio, const char* campos) {
        GravaStringRegistry(HKEY_CURRENT_USER, std::string("Software\\ZT Rezoruvi\\Relatorios\\JQ\\") + relatorio,
                            "Campos", campos);
    }

    // A product item with a 10 % discount per unit and a service item; a
    // customer, a seller, a condition with two parcels and a message.
    static tagREG_JQ_APLPS PreVenda() {
        // The braces zero all fields, so status, sequence number, coupon number and discount sums
        // are 0 unless a test sets them.
        tagREG_JQ_APLPS r{};
        r.iDataEmissao = kHoje;
        r.iPonteiroFilial = 1;
        r.iPonteiroECF = 3;
        tagREG_JQ_ITENS_APLPS produto{};
        // Quantities and final values carry four decimals, unit values eight: 20000 is 2,0000 and
        // 1000000000 is 10,00. With the percentage flag set, the discount's 1000000000 reads as 10
        // %, so the final value is 2 x (10,00 - 1,00) = 18,00, or 180000.
        produto.vQuantidade = 20000;
        produto.vValorUnitario = 1000000000;
        produto.vValorDescUnit = 1000000000;
        produto.cDescontoEmPercentual = 1;
        produto.vValorFinalVenda = 180000;
        produto.regPosProduto.lPonteiroProduto = 40;
        produto.regPosProduto.iPonteiroItemGrade1 = 2;
        // Copies six characters without a terminator; the zeroed record supplies what follows
        // them.
        std::memcpy(produto.cComplemento, "LOTE 7", 6);
        tagREG_JQ_ITENS_APLPS servico{};
        // Type 1 marks a service, and the same pointer field then refers to the service table. The
        // product above keeps type 0.
        servico.cTipo = 1;
        servico.vQuantidade = 10000;
        servico.vValorUnitario = 5000000000;
        servico.vValorFinalVenda = 500000;
        servico.regPosProduto.lPonteiroProduto = 50;
        r.pRegItensAPLps = {produto, servico};
        // The count is kept beside the vector, so a test that adds an item has to raise both.
        r.iQtdItens = 2;
        for (int k = 0; k < 2; ++k) {
            tagREG_JQ_PARCELAS_APLPS p{};
            p.vValorParcela = 340000;
            p.iPonteiroFormaPgto = 1;
            // The second turn asks for 31 September; the report test expects 30/09/14, the last
            // day of that month.
            p.iDataVencimento = MontaDMA(31, 8 + k, 2014);
            r.pRegParcelasAPLps.push_back(p);
        }
        r.iQtdParcelas = 2;
        // The items' 18,00 + 50,00 = 68,00, which the two parcels of 34,00 also add up to.
        r.vValorTotal = 680000;
        r.lPonteiroCliente = 8;
        r.iPonteiroVendedor = 3;
        r.iPonteiroCondPgto = 2;
        std::strcpy(r.cMensagemVendedor, "Entregar de manhã");
        return r;
    }

    // Saves a pre-sale and returns the position it got. The record is taken by value, so a caller
    // can go on changing its own copy and save it again. The check is EXPECT because ASSERT cannot
    // be used in a function that returns a value; after a failed save the test goes on.
    int32_t Grava(tagREG_JQ_APLPS r) {
        int32_t pos = 0;
        EXPECT_EQ(m_base.GravaAPL(0, r, &pos), S_OK);
        return pos;
    }

    // Declared before m_base, so the fixed clock is in place when m_base is built and is still
    // there when it is destroyed.
    ZTClockOverride m_relogio{31, 7, 2014, 10, 0};
    std::string m_pasta, m_saida;
    int32_t m_sessao = 0;
    HRESULT m_falhaMestre = S_OK;
    CAPLBase m_base;
};

TEST_F(APLRelatorios, PreVendaComColunasTotaisERodape) {
    Escolhe("APL", "101,102,109,112,103,104,107,105,106,108,115");
    // Two earlier pre-sales push the one under test to position 3, so its key "0714-000003" cannot
    // be mistaken for a first record's.
    Grava(PreVenda());
    Grava(PreVenda());
    tagREG_JQ_APLPS r = PreVenda();
    r.lNumeroSeqAPL = 12;
    const int32_t pos = Grava(r);
    ASSERT_EQ(pos, 3);
    const std::string arquivo = m_saida + "apl.csv";
    ASSERT_EQ(m_base.GeraRelatorioAPL(arquivo, "Pre-venda", "Loja Ltda", MontaMA(7, 2014), pos), S_OK);
    const auto linhas = LeLinhas(arquivo);
    const auto p = Principais(linhas);
    using L = std::vector<std::string>;
    // Two items, one blank line and the total.
    ASSERT_EQ(p.size(), 4u);
    // The values follow the chosen order: 109 gives the grade item, 112 the first extra text, 107
    // the discount, 105 the final value and 115 the complement. Column 107 shows "10,00 %" here
    // because the item's flag is set; the service shows a plain "0,00".
    EXPECT_EQ(p[0], (L{"1040", "Camiseta", "M", "100% algodão", "2,00", "10,00", "10,00 %", "18,00", "UN", "Produto",
                       "LOTE 7"}));
    EXPECT_EQ(p[1], (L{"S150", "Instalação", "", "", "1,00", "50,00", "0,00", "50,00", "HORA", "Serviço", ""}));
    // No discounts: an empty line and the total only.
    EXPECT_EQ(p[2], L(11, ""));
    // The label goes under the description (102) and the amount under the final value (105),
    // wherever the choice has put those columns.
    EXPECT_EQ(p[3], (L{"", "Total", "", "", "", "", "", "68,00", "", "", ""}));
    // The whole list is compared, so order matters too. The key is month and year plus the
    // position in six digits, and the number 12 is padded to thirteen.
    EXPECT_EQ(Textos(linhas),
              (L{"Chave: 0714-000003 Número: 0000000000012",
                 "Cliente: Íris Araújo - Endereço: Rua das Flores, - 120 - Bairro: Centro - São Paulo / SP - "
                 "CNPJ/CPF: 12345678901",
                 "Vendedor: João Vendedor", "Condições de pagamento: 2 vezes",
                 "Parcelamentos:     31/08/14     34,00     Dinheiro     -     30/09/14     34,00     Dinheiro",
                 "Mensagem: Entregar de manhã", "  *** É vedada a autenticação deste documento. ***"}));
}

TEST_F(APLRelatorios, LinhasDeDescontoEColunaUnica) {
    // Amounts have four decimals: 5000 is 0,50 and 12500 is 1,25. The item discount stands under
    // column 107 and the special one under 105. A blank line comes before the item discount, but a
    // special discount alone follows the items directly. The total stays 68,00 because the test
    // leaves vValorTotal as it was.
    struct Caso {
        int64_t itens, especiais;
        std::vector<std::vector<std::string>> depois;   // the lines after the items, columns 102, 107, 105
    } casos[] = {
        {5000, 0, {{"", "", ""}, {"Descontos Itens", "0,50", ""}, {"", "", ""}, {"Total", "", "68,00"}}},
        {0, 12500, {{"Descontos Especiais", "", "1,25"}, {"", "", ""}, {"Total", "", "68,00"}}},
        {5000, 12500,
         {{"", "", ""}, {"Descontos Itens", "0,50", ""}, {"Descontos Especiais", "", "1,25"}, {"", "", ""},
          {"Total", "", "68,00"}}},
    };
    // There is no column 999: it is passed over, and the rows keep three fields.
    Escolhe("APL", "102,107,105,999");
    for (const Caso& c : casos) {
        tagREG_JQ_APLPS r = PreVenda();
        r.vValorDescItens = c.itens;
        r.vValorDescEspeciais = c.especiais;
        const int32_t pos = Grava(r);
        const std::string arquivo = m_saida + "d" + std::to_string(pos) + ".csv";
        ASSERT_EQ(m_base.GeraRelatorioAPL(arquivo, "Pre-venda", "Loja", MontaMA(7, 2014), pos), S_OK);
        const auto p = Principais(LeLinhas(arquivo));
        // Fatal on purpose: the loop below indexes p up to this size.
        ASSERT_EQ(p.size(), 2 + c.depois.size()) << c.itens << "/" << c.especiais;
        for (size_t k = 0; k < c.depois.size(); ++k) EXPECT_EQ(p[2 + k], c.depois[k]) << c.itens << " line " << k;
    }
    // A chosen column 112 alone adds one column with the first extra text.
    Escolhe("APL", "112");
    const int32_t pos = Grava(PreVenda());
    ASSERT_EQ(m_base.GeraRelatorioAPL(m_saida + "u.csv", "Pre-venda", "Loja", MontaMA(7, 2014), pos), S_OK);
    const auto linhas = LeLinhas(m_saida + "u.csv");
    // The first row of the file is the heading, with "Linha" above the row marks.
    EXPECT_EQ(linhas[0], (std::vector<std::string>{"Linha", "Texto 1"}));
    const auto p = Principais(linhas);
    // The blank and total rows are still written although neither the label column nor the value
    // column was chosen.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], std::vector<std::string>{"100% algodão"});
    EXPECT_EQ(p[1], std::vector<std::string>{""});
}

TEST_F(APLRelatorios, ImpressaoMarcaODiaSemCopiar) {
    tagREG_JQ_APLPS r = PreVenda();
    r.lNumeroCupom = 77;
    r.cECFNF = 1;
    const int32_t pos = Grava(r);
    // Counted after saving and before printing, so that a print which appended a new version of
    // the record would show as a difference.
    const int32_t antes = Registros(m_pasta + "JQAP0714.DAT", 168);
    tagREG_JQ_APLPS gravado;
    ASSERT_EQ(m_base.LeAPL(pos, MontaMA(7, 2014), &gravado), S_OK);
    // The first print happens in August, yet the stamp must go into the July file where the
    // pre-sale lives.
    ZTClockOverride depois(2, 8, 2014, 9, 0);
    // The call is the same as for the CSV reports; the ending of the file name is what differs for
    // a text document.
    ASSERT_EQ(m_base.GeraRelatorioAPL(m_saida + "a.txt", "Pre-venda", "Loja", MontaMA(7, 2014), pos), S_OK);
    tagREG_JQ_APLPS lido;
    ASSERT_EQ(m_base.LeAPL(pos, MontaMA(7, 2014), &lido), S_OK);
    EXPECT_EQ(lido.iDataImpressao, MontaDMA(2, 8, 2014));
    EXPECT_EQ(lido.lNumeroSeqAPL, gravado.lNumeroSeqAPL);
    EXPECT_EQ(lido.lNumeroCupom, 77u);
    EXPECT_EQ(Registros(m_pasta + "JQAP0714.DAT", 168), antes);
    // A second print three days later must leave the first print's day, 2 August, in place.
    ZTClockOverride maisTarde(5, 8, 2014, 9, 0);
    ASSERT_EQ(m_base.GeraRelatorioAPL(m_saida + "b.txt", "Pre-venda", "Loja", MontaMA(7, 2014), pos), S_OK);
    ASSERT_EQ(m_base.LeAPL(pos, MontaMA(7, 2014), &lido), S_OK);
    EXPECT_EQ(lido.iDataImpressao, MontaDMA(2, 8, 2014));
    EXPECT_EQ(Registros(m_pasta + "JQAP0714.DAT", 168), antes);
    // The additional heading of the text document, without its control byte.
    std::ifstream f(m_saida + "b.txt", std::ios::binary);
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration.
    const std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(texto.find("NÃO É DOCUMENTO FISCAL"), std::string::npos);
    // Byte 0xFD does not occur in valid UTF-8, so the accented letters of the document cannot set
    // this off.
    EXPECT_EQ(texto.find('\xFD'), std::string::npos);
}

TEST_F(APLRelatorios, FalhaDevolveOHResultENaoDeixaArquivo) {
    const int32_t pos = Grava(PreVenda());
    const std::string arquivo = m_saida + "f.csv";
    // The production fails: the report cannot be written.
    {
        // Lives only in this block, so writing works again for the reports further down.
        CFalhaDeGravacao falha;
        ASSERT_TRUE(falha.Ativa());
        const HRESULT hr = m_base.GeraRelatorioAPL(arquivo, "Pre-venda", "Loja", MontaMA(7, 2014), pos);
        EXPECT_TRUE(FAILED(hr));
    }
    EXPECT_FALSE(fs::exists(arquivo));
    // A missing pre-sale, a failing master read, a missing seller: each
    // answer comes back unchanged, and no file.
    EXPECT_TRUE(FAILED(m_base.GeraRelatorioAPL(arquivo, "Pre-venda", "Loja", MontaMA(7, 2014), 99)));
    EXPECT_FALSE(fs::exists(arquivo));
    // A month without files and a pre-sale deleted before its first print:
    // no pre-sale there, nothing stamped or created.
    EXPECT_EQ(m_base.GeraRelatorioAPL(arquivo, "Pre-venda", "Loja", MontaMA(8, 2014), 1),
              static_cast<HRESULT>(0x8004081Au));
    // Looking for a pre-sale in a month without data must not create that month's file.
    EXPECT_FALSE(fs::exists(m_pasta + "JQAP0814.DAT"));
    const int32_t excluida = Grava(PreVenda());
    ASSERT_EQ(m_base.ExcluiAPL(excluida, MontaMA(7, 2014)), S_OK);
    EXPECT_EQ(m_base.GeraRelatorioAPL(arquivo, "Pre-venda", "Loja", MontaMA(7, 2014), excluida),
              static_cast<HRESULT>(0x8004081Au));
    tagREG_JQ_APLPS zero;
    // LeAPL answers S_OK even for a deleted pre-sale, so its answer alone does not tell that one
    // exists; the report gives its own code for this case.
    ASSERT_EQ(m_base.LeAPL(excluida, MontaMA(7, 2014), &zero), S_OK);
    EXPECT_EQ(zero.iDataImpressao, 0);
    EXPECT_FALSE(fs::exists(arquivo));
    // The service set up in SetUp returns this at its next call, so no new Inicializa is needed.
    // It is put back below, or it would hide the missing seller's answer.
    m_falhaMestre = static_cast<HRESULT>(0x80040999u);
    EXPECT_EQ(m_base.GeraRelatorioAPL(arquivo, "Pre-venda", "Loja", MontaMA(7, 2014), pos), m_falhaMestre);
    EXPECT_FALSE(fs::exists(arquivo));
    m_falhaMestre = S_OK;
    tagREG_JQ_APLPS r = PreVenda();
    // The database has only seller 3.
    r.iPonteiroVendedor = 9;
    const int32_t semVendedor = Grava(r);
    EXPECT_EQ(m_base.GeraRelatorioAPL(arquivo, "Pre-venda", "Loja", MontaMA(7, 2014), semVendedor),
              kPradexNaoEncontrado);
    EXPECT_FALSE(fs::exists(arquivo));
    // No pre-sale here was saved with status 2, so there is none to list, and that still counts as
    // success.
    EXPECT_EQ(m_base.GeraRelatorioPreVendas(kHoje, kHoje, 0, m_saida + "f2.csv", "L", "Loja"), S_OK);
    // A refused session: the connections fail before anything is written.
    CAPLBase outra;
    ServicosAPL s;
    s.leMestre = [](const std::string&, uint16_t, int32_t, _REG_JQ_MESTREPS*) { return S_OK; };
    s.verificaFilialUsuario = [](const std::string&, uint16_t, int32_t) { return S_OK; };
    outra.DefineServicos(s);
    // Inicializa succeeds with a session number that was not handed out, because both services
    // here are stubs; the refusal comes when the reports connect.
    ASSERT_EQ(outra.Inicializa("LOJA", 1, m_sessao + 1000), S_OK);
    EXPECT_EQ(outra.GeraRelatorioAPL(arquivo, "Pre-venda", "Loja", MontaMA(7, 2014), pos), kPradexSessaoRecusada);
    EXPECT_EQ(outra.GeraRelatorioPreVendas(kHoje, kHoje, 0, arquivo, "L", "Loja"), kPradexSessaoRecusada);
    EXPECT_FALSE(fs::exists(arquivo));
}

// A service without a unit (unit 0) prints with a blank unit; the print day
// is stamped only once a report was produced, never by a print that failed.
TEST_F(APLRelatorios, ServicoSemUnidadeECarimboSoDepoisDoRelatorio) {
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    // Service 51 gets no servico_unidade row, which is what leaves it without a unit.
    base.Sessao() << "INSERT INTO servico (empresa, ponteiro, codigo, descricao) VALUES ('LOJA', 51, 'S151', 'Frete')";
    Escolhe("APL", "101,106,108");
    tagREG_JQ_APLPS r = PreVenda();
    // Index 1 is the service item of PreVenda.
    r.pRegItensAPLps[1].regPosProduto.lPonteiroProduto = 51;
    const int32_t pos = Grava(r);
    const std::string arquivo = m_saida + "sem-unidade.csv";
    // Reads the record again at each call, so the stamp is checked as stored on disk.
    auto diaImpressao = [&] {
        tagREG_JQ_APLPS lido;
        EXPECT_EQ(m_base.LeAPL(pos, MontaMA(7, 2014), &lido), S_OK);
        return lido.iDataImpressao;
    };
    // Failures: the seller cannot be read, then the file cannot be written.
    r.iPonteiroVendedor = 9;
    const int32_t semVendedor = Grava(r);
    EXPECT_EQ(m_base.GeraRelatorioAPL(arquivo, "Pre-venda", "Loja", MontaMA(7, 2014), semVendedor),
              kPradexNaoEncontrado);
    tagREG_JQ_APLPS lido;
    ASSERT_EQ(m_base.LeAPL(semVendedor, MontaMA(7, 2014), &lido), S_OK);
    EXPECT_EQ(lido.iDataImpressao, 0);
    {
        CFalhaDeGravacao falha;
        ASSERT_TRUE(falha.Ativa());
        EXPECT_TRUE(FAILED(m_base.GeraRelatorioAPL(arquivo, "Pre-venda", "Loja", MontaMA(7, 2014), pos)));
    }
    EXPECT_EQ(diaImpressao(), 0);
    // The same pre-sale that has just failed to print now succeeds, and only then gets its print
    // day.
    ASSERT_EQ(m_base.GeraRelatorioAPL(arquivo, "Pre-venda", "Loja", MontaMA(7, 2014), pos), S_OK);
    EXPECT_EQ(diaImpressao(), kHoje);
    const auto p = Principais(LeLinhas(arquivo));
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[1], (std::vector<std::string>{"S151", "", "Serviço"}));
}

TEST_F(APLRelatorios, ListagemSoDasCanceladasSemDocumentoFiscal) {
    // Listed are those with status 2, no fiscal document and ECF 3. The first four cases vary the
    // status, the next two break one other condition each, and the last is a second match that
    // shows more than one is listed.
    struct Caso {
        uint8_t status, ecfnf;
        uint16_t ecf;
        bool listada;
    } casos[] = {
        {0, 0, 3, false}, {1, 0, 3, false}, {2, 0, 3, true}, {3, 0, 3, false},
        {2, 1, 3, false}, {2, 0, 4, false}, {2, 0, 3, true},
    };
    // Positions in the order of saving, which is also the order expected in the listing.
    std::vector<int32_t> listadas;
    for (const Caso& c : casos) {
        tagREG_JQ_APLPS r = PreVenda();
        r.cStatus = c.status;
        r.cECFNF = c.ecfnf;
        r.iPonteiroECF = c.ecf;
        const int32_t pos = Grava(r);
        if (c.listada) listadas.push_back(pos);
    }
    // One of the month before, outside the period.
    tagREG_JQ_APLPS antiga = PreVenda();
    // The day before the period begins, with the status that would otherwise list it.
    antiga.iDataEmissao = MontaDMA(30, 6, 2014);
    antiga.cStatus = 2;
    Grava(antiga);
    Escolhe("PreVen", "501,502,503,508,509,512,515");
    const std::string arquivo = m_saida + "l.csv";
    ASSERT_EQ(m_base.GeraRelatorioPreVendas(MontaDMA(1, 7, 2014), kHoje, 3, arquivo, "Canceladas", "Loja"), S_OK);
    const auto linhas = LeLinhas(arquivo);
    std::vector<std::string> cabecalhos;
    // rfind with start 0 tests for a prefix: it can only match at the beginning of the text.
    for (const std::string& t : Textos(linhas))
        if (t.rfind("Pré-Venda: ", 0) == 0) cabecalhos.push_back(t);
    ASSERT_EQ(cabecalhos.size(), listadas.size());
    for (size_t k = 0; k < listadas.size(); ++k) {
        char esperado[80];
        std::snprintf(esperado, sizeof esperado, "Pré-Venda: 0714-%06d Número: ", listadas[k]);
        EXPECT_EQ(cabecalhos[k].rfind(esperado, 0), 0u) << cabecalhos[k];
        EXPECT_NE(cabecalhos[k].find(" Data Emissão: 31/07/14 Data última Alteração: 31/07/14"), std::string::npos);
    }
    const auto t = Textos(linhas);
    EXPECT_NE(std::find(t.begin(), t.end(), "Cupom Fiscal: <ainda não emitiu>"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "Situação: Pré-Venda Cancelada"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(),
                        "Acréscimos: 0,00       Descontos Itens: 0,00       Descontos Especiais: 0,00       "
                        "Valor Total: 68,00"),
              t.end());
    EXPECT_NE(std::find(t.begin(), t.end(),
                        "Condições de Pgto: 2 vezes  31/08/14  34,00  Dinheiro  30/09/14  34,00  Dinheiro"),
              t.end());
    const auto p = Principais(linhas);
    using L = std::vector<std::string>;
    // The heading line, then two item lines per pre-sale.
    ASSERT_EQ(p.size(), 1 + 2 * listadas.size());
    EXPECT_EQ(p[0], L(7, ""));
    EXPECT_EQ(p[1], (L{"1040", "Camiseta", "2,00", "Produto", "M", "100% algodão", "LOTE 7"}));
    EXPECT_EQ(p[2], (L{"S150", "Instalação", "1,00", "Serviço", "", "", ""}));
    // The listing's filter stays set.
    EXPECT_EQ(m_base.Filtro().cStatus, 2);
    EXPECT_EQ(m_base.Filtro().iPonteiroECF, 3);
    EXPECT_EQ(m_base.Filtro().usDataInicial, MontaDMA(1, 7, 2014));
}

}  // namespace

namespace {

// An order pre-sale through the program's services: the price table and the
// IPI come from the central database's product service.
TEST_F(APLRelatorios, CaminhoDoPedidoPeloServicoDeProdutos) {
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        auto& s = base.Sessao();
        // The two tables differ in ipi_no_preco: with 1 the IPI is added to the unit price, with 0
        // it is left out even for a product that has an IPI row.
        s << "INSERT INTO tabela_preco (empresa, tipo, ponteiro, descricao, ipi_no_preco) VALUES"
             " ('LOJA', 'P', 1, 'VAREJO', 0)";
        s << "INSERT INTO tabela_preco (empresa, tipo, ponteiro, descricao, ipi_no_preco) VALUES"
             " ('LOJA', 'P', 2, 'COM IPI', 1)";
        // Product 40: 1,0000 per unit in branch 1; product 41: 10,00 % in every branch.
        s << "INSERT INTO produto_ipi (empresa, produto, filial, aliquota, valor_fixo, usa_aliquota) VALUES"
             " ('LOJA', 40, 1, 0, 10000, 0)";
        s << "INSERT INTO produto_ipi (empresa, produto, filial, aliquota, valor_fixo, usa_aliquota) VALUES"
             " ('LOJA', 41, 0, 1000, 0, 1)";
    }
    CAPLBase programa;
    ServicosAPL servicos = ServicosAPLPadrao();
    // Replaces only the master read; the other services remain the standard ones. Payment form 5
    // differs from the fixture's 1, so the parcel check below shows which master was used.
    servicos.leMestre = [](const std::string&, uint16_t, int32_t, _REG_JQ_MESTREPS* m) {
        m->iPonteiroFormaPgtoPadrao = 5;
        m->iDataInicialSistema = MontaDMA(1, 1, 2014);
        return S_OK;
    };
    programa.DefineServicos(servicos);
    // The branch and user reads of the central database.
    ASSERT_EQ(programa.Inicializa("LOJA", 1, m_sessao), S_OK);

    struct Caso {
        const char* nome;
        uint16_t tabela;
        uint32_t produto;
        int64_t unitario8, final4, totalIPI4;
    } casos[] = {
        {"table without IPI", 1, 40, 1000000000, 189900, 0},
        {"value 1,0000 per unit", 2, 40, 1100000000, 209900, 20000},
        {"rate 10,00 %", 2, 41, 1100000000, 209900, 20000},
        {"no IPI row", 2, 42, 1000000000, 189900, 0},
    };
    // Unit 10,00, discount 0,50501234 per unit kept as 0,5050, quantity 2.
    for (const Caso& c : casos) {
        tagREG_JQ_APLPS r{};
        r.iDataEmissao = kHoje;
        r.iPonteiroFilial = 1;
        r.iPonteiroECF = 3;
        // The order key is set, while parcels, total and final value are left empty for the save
        // to work out.
        r.lChavePedido = 77;
        tagREG_JQ_ITENS_APLPS i{};
        i.vQuantidade = 20000;
        i.vValorUnitario = 1000000000;
        i.vValorDescUnit = 50501234;
        i.iTabPreco = c.tabela;
        i.regPosProduto.lPonteiroProduto = c.produto;
        r.pRegItensAPLps = {i};
        r.iQtdItens = 1;
        int32_t pos = 0;
        ASSERT_EQ(programa.GravaAPL(0, r, &pos), S_OK) << c.nome;
        tagREG_JQ_APLPS lido;
        ASSERT_EQ(programa.LeAPL(pos, MontaMA(7, 2014), &lido), S_OK) << c.nome;
        ASSERT_EQ(lido.pRegItensAPLps.size(), 1u);
        const auto& item = lido.pRegItensAPLps[0];
        EXPECT_EQ(item.vValorUnitario, c.unitario8) << c.nome;
        EXPECT_EQ(item.vValorFinalVenda, c.final4) << c.nome;
        EXPECT_EQ(item.vValorTotalIPI, c.totalIPI4) << c.nome;
        // The discount per unit, as kept, times the quantity: 2 x 0,5050 = 1,01, or 10100. It is
        // the same with and without IPI.
        EXPECT_EQ(lido.vValorDescItens, 10100) << c.nome;
        EXPECT_EQ(lido.vValorTotal, c.final4) << c.nome;
        // With no parcels given, the save makes one for the whole total, due on the day of issue,
        // in the master's default payment form.
        ASSERT_EQ(lido.pRegParcelasAPLps.size(), 1u) << c.nome;
        EXPECT_EQ(lido.pRegParcelasAPLps[0].vValorParcela, c.final4) << c.nome;
        EXPECT_EQ(lido.pRegParcelasAPLps[0].iPonteiroFormaPgto, 5) << c.nome;
        EXPECT_EQ(lido.pRegParcelasAPLps[0].iDataVencimento, kHoje) << c.nome;
        // The record came with sequence number 0; saving gives it one.
        EXPECT_NE(lido.lNumeroSeqAPL, 0u) << c.nome;
    }
    // A price table the central database does not have: its answer, nothing written.
    tagREG_JQ_APLPS r{};
    r.iDataEmissao = kHoje;
    r.iPonteiroFilial = 1;
    r.lChavePedido = 78;
    tagREG_JQ_ITENS_APLPS i{};
    i.vQuantidade = 10000;
    i.iTabPreco = 9;
    r.pRegItensAPLps = {i};
    r.iQtdItens = 1;
    // Taken after the four successful saves, so the comparison at the end isolates the refused
    // one.
    const int32_t antes = Registros(m_pasta + "JQAP0714.DAT", 168);
    int32_t pos = 0;
    EXPECT_EQ(programa.GravaAPL(0, r, &pos), kPradexNaoEncontrado);
    EXPECT_EQ(Registros(m_pasta + "JQAP0714.DAT", 168), antes);
}

}  // namespace

// The customer's print as text: each description whole, and the line values
// shown to the cent adding up to the total shown. 8,9412 + 4,8765 +
// 2.469,1329 = 2.482,9506: cut to the cent the lines would give 8,94 + 4,87 +
// 2.469,13 = 2.482,94 under a total of 2.482,95; the cent the cuts took goes
// to the line that lost the most (4,8765), so 8,94 + 4,88 + 2.469,13 = 2.482,95.
TEST_F(APLRelatorios, TextoMostraADescricaoInteiraEValoresQueSomamOTotal) {
    Escolhe("APL", "101,102,105");
    tagREG_JQ_APLPS r = PreVenda();
    // The third line repeats the product, so "1040" appears on two printed lines around the
    // service's.
    tagREG_JQ_ITENS_APLPS terceiro = r.pRegItensAPLps[0];
    r.pRegItensAPLps.push_back(terceiro);
    // Cutting to the cent drops 0,0012, 0,0065 and 0,0029, together 0,0106: one whole cent is
    // missing, and the service line gets it.
    r.pRegItensAPLps[0].vValorFinalVenda = 89412;
    r.pRegItensAPLps[1].vValorFinalVenda = 48765;
    r.pRegItensAPLps[2].vValorFinalVenda = 24691329;
    r.iQtdItens = 3;
    r.vValorTotal = 24829506;
    const int32_t pos = Grava(r);
    ASSERT_EQ(m_base.GeraRelatorioAPL(m_saida + "t.txt", "Pre-venda", "Loja", MontaMA(7, 2014), pos), S_OK);
    std::ifstream f(m_saida + "t.txt", std::ios::binary);
    std::vector<std::string> linhas;
    // getline removes only the '\n', so a '\r' may remain at the end of each line; termina strips
    // it.
    for (std::string l; std::getline(f, l);) linhas.push_back(l);
    // The first line that contains the text, or an empty text when there is none; the checks on it
    // then fail rather than read past anything.
    const auto linhaCom = [&](const std::string& trecho) {
        for (const std::string& l : linhas)
            if (l.find(trecho) != std::string::npos) return l;
        return std::string();
    };
    // Compares a line's end after dropping padding and '\r'. The size test comes first because the
    // unsigned subtraction would wrap on a shorter line. The expected values begin with a space,
    // so " 4,88" does not match 14,88.
    const auto termina = [](const std::string& l, const std::string& fim) {
        std::string t = l;
        while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
        return t.size() >= fim.size() && t.compare(t.size() - fim.size(), fim.size(), fim) == 0;
    };
    std::string texto;
    for (const std::string& l : linhas) texto += l + "\n";
    const std::string camiseta = linhaCom("1040 ");
    EXPECT_NE(camiseta.find("Camiseta"), std::string::npos) << texto;
    EXPECT_NE(linhaCom("S150").find("Instalação"), std::string::npos) << texto;
    // The total's line (the heading's "Valor Total" is not it).
    EXPECT_TRUE(termina(linhaCom(" Total "), " 2.482,95")) << texto;
    // Collected in printed order, which must be the order of the items: product, service, product.
    std::vector<std::string> valores;
    for (const std::string& l : linhas)
        if (l.find("1040 ") != std::string::npos || l.find("S150 ") != std::string::npos) valores.push_back(l);
    ASSERT_EQ(valores.size(), 3u) << texto;
    EXPECT_TRUE(termina(valores[0], " 8,94")) << texto;
    EXPECT_TRUE(termina(valores[1], " 4,88")) << texto;
    EXPECT_TRUE(termina(valores[2], " 2.469,13")) << texto;
    // The total must not show its four stored decimals anywhere in the document.
    EXPECT_EQ(texto.find("2.482,9506"), std::string::npos) << texto;
}
