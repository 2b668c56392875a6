// The sales report, the quantity report and the commission payment day.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/registry/ZTRegistry.h"
#include "servers/movement/cash/testing/CaixaLeituraTeste.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/felvor/testing/LeCsv.h"
#include "suite/pradex/ConexaoPradex.h"

namespace {

using Linhas = std::vector<std::vector<std::string>>;
using L = std::vector<std::string>;

// Fixture for both reports. SetUp seeds the central database, a test picks its columns with
// Escolhe, stores coupons with Grava and reads the result back through Gera. The expected rows
// quote the seeded names, rates and days, so changing a seed row changes assertions in several
// tests.
class RelatorioVendas : public CaixaLeituraBase {
protected:
    void SetUp() override {
        CaixaLeituraBase::SetUp();
        // Points the reports at the layouts in the source tree.
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios",
                            ZtSourceDir() + "data/Relatorios/");
        // The trailing slash matters, because Gera and the failure test append the file name
        // directly to this string.
        m_saida = m_root.path() + "relatorios/LOJA/";
        std::filesystem::create_directories(m_saida);
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        // Pointers link these rows: ECF 1 belongs to branch 1 and ECF 2 to branch 2, and both use
        // nature 11 for plain sales, 13 for substitution and 14 for services. Seller 2 has
        // commission 250, which the expected rows show as 2,50 %, and payment days 10 and 31.
        const std::string comandos[] = {
            "INSERT INTO filial (empresa, codigo, nome) VALUES ('LOJA', 1, 'Matriz')",
            "INSERT INTO filial (empresa, codigo, nome) VALUES ('LOJA', 2, 'Centro')",
            "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('LOJA', 1, 1, 'S1')",
            "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('LOJA', 2, 2, 'S2')",
            "INSERT INTO ecf_natureza (empresa, ecf, natureza_produto, natureza_especial, natureza_substituicao,"
            " natureza_servico) VALUES ('LOJA', 1, 11, 12, 13, 14)",
            "INSERT INTO ecf_natureza (empresa, ecf, natureza_produto, natureza_especial, natureza_substituicao,"
            " natureza_servico) VALUES ('LOJA', 2, 11, 12, 13, 14)",
            "INSERT INTO natureza (empresa, ponteiro, codigo, descricao, texto) VALUES ('LOJA', 11, '5.102', 'Venda',"
            " 'V')",
            "INSERT INTO natureza (empresa, ponteiro, codigo, descricao, texto) VALUES ('LOJA', 13, '5.405', 'Venda ST',"
            " 'ST')",
            "INSERT INTO natureza (empresa, ponteiro, codigo, descricao, texto) VALUES ('LOJA', 14, '5.933',"
            " 'Servico', 'S')",
            "INSERT INTO vendedor (empresa, ponteiro, codigo, nome) VALUES ('LOJA', 2, 'V2', 'Rui')",
            "INSERT INTO vendedor_comissao (empresa, vendedor, comissao1, comissao2, dia1, dia2) VALUES"
            " ('LOJA', 2, 250, 100, 10, 31)",
            "INSERT INTO cliente (empresa, ponteiro, codigo, nome, cpf_cnpj) VALUES ('LOJA', 7, 'CLI7', 'Ana', '1')",
            "INSERT INTO cond_pgto (empresa, ponteiro, valor4, codigo, descricao) VALUES ('LOJA', 3, 5, 'C3',"
            " 'Duas vezes')",
            "INSERT INTO cond_pgto_valor (empresa, cond_pgto, usa_valor) VALUES ('LOJA', 3, 1)",
            "INSERT INTO produto (empresa, ponteiro, codigo, descricao, unidade, grade1) VALUES ('LOJA', 40, 'P40',"
            " 'Camiseta', 'UN', 1)",
            "INSERT INTO produto_classificacao (empresa, produto, classificacao) VALUES ('LOJA', 40, 'VESTUARIO')",
            "INSERT INTO produto (empresa, ponteiro, codigo, descricao, unidade) VALUES ('LOJA', 41, 'P41', 'Cafe',"
            " 'KG')",
            "INSERT INTO grade_item (empresa, identificador1, identificador2, ordem, ponteiro, descricao)"
            " VALUES ('LOJA', 1, 1, 1, 2, 'M')",
            "INSERT INTO servico (empresa, ponteiro, codigo, descricao) VALUES ('LOJA', 50, 'S150', 'Entrega')",
            "INSERT INTO servico_unidade (empresa, servico, unidade) VALUES ('LOJA', 50, 2)",
            "INSERT INTO unidade_medida (empresa, ponteiro, sigla) VALUES ('LOJA', 2, 'HORA')",
            "INSERT INTO forma_pgto (empresa, ponteiro, nome) VALUES ('LOJA', 1, 'Dinheiro')",
            "INSERT INTO forma_pgto (empresa, ponteiro, nome) VALUES ('LOJA', 2, 'Cheque')",
            "INSERT INTO tabela_preco (empresa, tipo, ponteiro, descricao) VALUES ('LOJA', 'P', 1, 'VAREJO')",
        };
        // SOCI runs each statement at once and throws on a database error, so a bad seed row stops
        // the test here instead of surfacing later as a blank column.
        for (const std::string& c : comandos) base.Sessao() << c;
    }

    // Stores the report's column choice; the columns come out in the order listed, not in numeric
    // order. A null subordinadas writes nothing and does not remove a value stored earlier in the
    // same test, so the missing-setting case has to run before one that sets it.
    static void Escolhe(const char* relatorio, const char* campos, const char* subordinadas = nullptr) {
        const std::string chave = std::string("Software\\ZT Rezoruvi\\Relatorios\\JQ\\") + relatorio;
        GravaStringRegistry(HKEY_CURRENT_USER, chave, "Campos", campos);
        if (subordinadas) GravaStringRegistry(HKEY_CURRENT_USER, chave, "LinhaSubordinada", subordinadas);
    }
    // Quantities and rates carry 4 decimal places and prices 8: 20000 is 2 units, 180000 is 18 %
    // and 1000000000 is 10,00.
    static tagREG_JQ_CX_CIPS ItemDe(uint32_t ponteiro, uint8_t tipo, int64_t quantidade, int64_t preco8,
                                    int64_t desconto8, int64_t aliquota) {
        tagREG_JQ_CX_CIPS i = Item(ponteiro, tipo);
        i.vQuantidade = quantidade;
        i.vValorUnitario = preco8;
        i.vValorDescUnit = desconto8;
        // Multiplying before dividing keeps the fraction, and the division by 10000 removes the
        // quantity's scale. For the shirt, (1000000000 - 100000000) * 20000 / 10000 = 1800000000,
        // which is 18,00. It takes desconto8 as money, so an item with a percentage discount must
        // overwrite this field.
        i.vValorFinalVenda = (preco8 - desconto8) * quantidade / 10000;
        i.vAliquota = aliquota;
        i.iPonteiroTabelaPrecos = 1;
        return i;
    }
    static tagREG_JQ_CX_CPPS Parcela(uint16_t forma, int64_t valor, uint16_t vencimento) {
        tagREG_JQ_CX_CPPS p;
        // The clearing is confined to the fixed base part, so whatever the derived type adds keeps
        // its constructed state.
        std::memset(static_cast<tagREG_JQ_CX_CPPS_FIXO*>(&p), 0, sizeof(tagREG_JQ_CX_CPPS_FIXO));
        p.iPonteiroFormaPgto = forma;
        p.vValorParcela = valor;
        p.iDataVencimento = vencimento;
        return p;
    }
    // Three items (a product with a grid item and a discount, a product, a
    // service) and two instalments, seller 2, customer 7, condition 3.
    tagREG_JQ_CX_CCPS CupomCompleto(uint32_t coo) {
        tagREG_JQ_CX_CCPS c = Cupom(coo, 1, m_dia);
        c.iPonteiroVendedor = 2;
        c.lPonteiroCliente = 7;
        c.iPonteiroCondicoesPgto = 3;
        // 2 units at 10,00 less 1,00 each, 18,00 net, taxed at 18 %.
        tagREG_JQ_CX_CIPS camiseta = ItemDe(40, 0, 20000, 1000000000, 100000000, 180000);
        // Grid item 2 is the seeded size 'M'.
        camiseta.regPosProduto.iPonteiroItemGrade1 = 2;
        PoeItens(c, {camiseta, ItemDe(41, 0, 10000, 500000000, 0, 70000), ItemDe(50, 1, 10000, 2000000000, 0, 50000)});
        // Must agree with the items and the instalments: 18,00 + 5,00 + 20,00 = 43,00, held with 4
        // decimal places, and 250000 + 180000 gives the same 430000.
        c.vValorTotal = 430000;
        c.pRegParcelasCXps = {Parcela(1, 250000, m_dia), Parcela(2, 180000, static_cast<uint16_t>(m_dia + 30))};
        // The count is set by hand and has to follow the size of the vector above.
        c.iQtdParcelas = 2;
        return c;
    }
    // Selects the single day m_dia; both ends of the range are inclusive. Fields left at zero,
    // such as the branch and the classification, do not restrict the report. With
    // cMostrarCancelados at 1, the tests still expect a cancelled coupon to be left out.
    tagREG_FITLRO_JQ_CX_CCPS Filtro() const {
        tagREG_FITLRO_JQ_CX_CCPS f;
        std::memset(&f, 0, sizeof f);
        f.iDataInicial = f.iDataFinal = m_dia;
        f.cMostrarCancelados = 1;
        return f;
    }
    // The report's main (P) and subordinate (S) rows, the row kind first.
    Linhas Gera(const tagREG_FITLRO_JQ_CX_CCPS& f, const std::string& nome, bool quantidade = false) {
        // No format is passed to the report, so the file name's extension decides it; the names
        // given here end in .csv.
        const std::string arquivo = m_saida + nome;
        const HRESULT hr = quantidade ? m_cx.GeraRelatorioVendasQuantidade(arquivo, "Quantidades", "Loja", f)
                                      : m_cx.GeraRelatorioVendas(arquivo, "Vendas", "Loja", f);
        // An ASSERT cannot be used in a function that returns a value, so after a failure the code
        // goes on to read the file and the caller's size check stops the test.
        EXPECT_EQ(hr, S_OK);
        Linhas linhas;
        // The first field tells the row kind; rows of other kinds are dropped. Column n of the
        // list given to Escolhe is therefore at index n of a returned row.
        for (auto& l : LeCsv(ConteudoArquivo(arquivo)))
            if (l[0] == "P" || l[0] == "S") linhas.push_back(l);
        return linhas;
    }

    // A Wednesday. Dates are consecutive day numbers, so adding 30 or k % 3 moves by whole days.
    const uint16_t m_dia = MontaDMA(15, 4, 2026);
    std::string m_saida;
};

TEST_F(RelatorioVendas, ItensEParcelasEmLinhaPrincipalESubordinadas) {
    Escolhe("Vendas", "505,401,404,407,408,701,703,705,603,803,805,418");
    Grava(CupomCompleto(100));
    tagREG_JQ_CX_CCPS cancelado = CupomCompleto(101);
    const int32_t pos = Grava(cancelado);
    int32_t chave = 0;
    // Were the cancelled coupon reported, its three items would double the row count checked
    // below.
    ASSERT_EQ(m_cx.CancelarCX(m_dia, 1, 101, m_sessao, &chave), S_OK);
    (void)pos;
    const Linhas l = Gera(Filtro(), "v.csv");
    ASSERT_EQ(l.size(), 3u);
    // Items and instalments run side by side, the first of each on the main row. Tax is 18 % of
    // 18,00 = 3,24 and commission 2,50 % of 18,00 = 0,45. Payment day 10 has passed by the 15th,
    // and day 31 becomes the 30th in April.
    EXPECT_EQ(l[0], (L{"P", "100", "P40", "2,00", "Produto", "M", "1", "Dinheiro", "25,00", "3,24", "0,45",
                       "30/04/2026", "Venda"}));
    // The coupon number is blank on subordinate rows. Tax is 7 % of 5,00 = 0,35; the commission of
    // 0,125 is shown as 0,12.
    EXPECT_EQ(l[1], (L{"S", "", "P41", "1,00", "Produto", "", "2", "Cheque", "18,00", "0,35", "0,12", "30/04/2026",
                       "Venda"}));
    // With two instalments for three items, the instalment columns are empty here, while the
    // commission and its date still appear.
    EXPECT_EQ(l[2], (L{"S", "", "S150", "1,00", "Serviço", "", "", "", "", "1,00", "0,50", "30/04/2026",
                       "Servico"}));
}

TEST_F(RelatorioVendas, UmaLinhaPorCupomEmVigorSemItensNemParcelas) {
    Escolhe("Vendas", "505,506,508,522,523,524,525,526,530,504", "0");
    Grava(CupomCompleto(100));
    tagREG_JQ_CX_CCPS simples = Cupom(102, 1, m_dia);
    PoeItens(simples, {ItemDe(41, 0, 10000, 500000000, 0, 0)});
    Grava(simples);
    Grava(CupomCompleto(101));
    int32_t chave = 0;
    ASSERT_EQ(m_cx.CancelarCX(m_dia, 1, 101, m_sessao, &chave), S_OK);
    const Linhas l = Gera(Filtro(), "u.csv");
    ASSERT_EQ(l.size(), 2u);
    // Gross products are 2 x 10,00 + 5,00 = 25,00 and their discounts 2 x 1,00 = 2,00, which is
    // 8,00 % of the gross. The service counts in the total of 43,00 but not in the product
    // columns.
    EXPECT_EQ(l[0], (L{"P", "100", "15/04/26", "Ana", "Duas vezes", "5,00", "25,00", "2,00", "8,00", "43,00", "Rui"}));
    // A coupon without customer, condition or seller leaves those columns empty. The total is the
    // one stored in the coupon, 2,50, and is not recomputed from its 5,00 item.
    EXPECT_EQ(l[1], (L{"P", "102", "15/04/26", "", "", "", "5,00", "0,00", "", "2,50", ""}));
}

// Only coupon fields, with the layout's subordinate lines on and with the
// setting missing (its default is on): still one line per coupon in force.
TEST_F(RelatorioVendas, UmaLinhaPorCupomTambemComLinhasSubordinadas) {
    Grava(CupomCompleto(100));
    tagREG_JQ_CX_CCPS simples = Cupom(102, 1, m_dia);
    PoeItens(simples, {ItemDe(41, 0, 10000, 500000000, 0, 0)});
    Grava(simples);
    // The null case goes first, while no LinhaSubordinada value has been written by this test.
    for (const char* subordinadas : {static_cast<const char*>(nullptr), "1"}) {
        SCOPED_TRACE(subordinadas ? subordinadas : "sem valor");
        Escolhe("Vendas", "505,524,530", subordinadas);
        const Linhas l = Gera(Filtro(), "c.csv");
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[0], (L{"P", "100", "25,00", "43,00"}));
        EXPECT_EQ(l[1], (L{"P", "102", "5,00", "2,50"}));
    }
}

// A discount given as a percentage is turned into money before it is
// multiplied: 3 x 1,25 at 10 % is 0,375 off, 10 % of the unit price.
TEST_F(RelatorioVendas, DescontoEmPercentualViraDinheiro) {
    Escolhe("Vendas", "505,405,424,425,525", "0");
    tagREG_JQ_CX_CCPS c = Cupom(103, 1, m_dia);
    // Here 1000000000 means 10 % with 8 decimal places, not 10,00 in money.
    tagREG_JQ_CX_CIPS item = ItemDe(41, 0, 30000, 125000000, 1000000000, 0);
    item.cDescontoEmPercentual = 1;
    // ItemDe subtracted the percentage as if it were money and got a negative value; the right one
    // is 3 x 1,25 less 10 %, or 3,375.
    item.vValorFinalVenda = 337500000;
    PoeItens(c, {item, ItemDe(41, 0, 20000, 125000000, 12500000, 0)});
    Grava(c);
    const Linhas l = Gera(Filtro(), "d.csv");
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0][2], "0,3750");
    EXPECT_EQ(l[0][4], "10,00");
    EXPECT_EQ(l[1][2], "0,2500");   // the same discount in money: unchanged
    EXPECT_EQ(l[1][4], "10,00");
    EXPECT_EQ(l[0][5], "0,62");     // the coupon's product discounts, 0,375 + 0,25, as the field rounds
}

TEST_F(RelatorioVendas, SemLinhasSubordinadasCadaItemLevaOCupom) {
    // With subordinate lines off but item columns chosen, each item becomes a main row that
    // repeats the coupon number.
    Escolhe("Vendas", "505,401,406,426", "0");
    Grava(CupomCompleto(100));
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro();
    // Must match the seeded 'VESTUARIO', so the surrounding blanks, the case and the missing end
    // of the word may not count. Product 41 has no classification and drops out.
    std::strcpy(f.cClassificacao, " vest ");   // only the product of that classification
    const Linhas l = Gera(f, "s.csv");
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], (L{"P", "100", "P40", "18,00", "0,00"}));
    // The service passes the product selection; its IPI field stays empty.
    EXPECT_EQ(l[1], (L{"P", "100", "S150", "20,00", ""}));
}

// A weekday other than 0 rules the payment date; otherwise the days of the month do. With neither,
// the issue date itself is returned.
TEST_F(RelatorioVendas, DataPagamentoComissao) {
    struct Caso {
        uint8_t semana;
        uint8_t dias[4];
        uint16_t emissao;
        uint16_t esperado;
    };
    const uint16_t segunda = MontaDMA(13, 4, 2026);
    // Pins the numbering the cases rely on: Monday is 2.
    ASSERT_EQ(PegaDiaSemana(segunda), 2);
    // A sale on the payment weekday waits a full week, so Monday gives +7, while Sunday is paid
    // the next day. A day the month lacks falls back to its last day: 31 becomes 30 April, and 30
    // becomes 29 February in 2012. Once the month's days have passed, the first day of the next
    // month would apply; 1 May simply finds the 10th ahead.
    const Caso casos[] = {
        {2, {0, 0, 0, 0}, segunda, static_cast<uint16_t>(segunda + 7)},
        {2, {0, 0, 0, 0}, static_cast<uint16_t>(segunda + 1), static_cast<uint16_t>(segunda + 7)},
        {2, {0, 0, 0, 0}, static_cast<uint16_t>(segunda - 1), static_cast<uint16_t>(segunda)},
        {0, {10, 31, 0, 0}, MontaDMA(15, 4, 2026), MontaDMA(30, 4, 2026)},
        {0, {10, 31, 0, 0}, MontaDMA(1, 5, 2026), MontaDMA(10, 5, 2026)},
        {0, {30, 0, 0, 0}, MontaDMA(20, 2, 2012), MontaDMA(29, 2, 2012)},
        {0, {0, 0, 0, 0}, MontaDMA(20, 2, 2012), MontaDMA(20, 2, 2012)},
    };
    for (const Caso& k : casos) {
        ZT_VENDEDOR v;
        std::memset(&v, 0, sizeof v);
        // The seller record is a raw byte array, so the weekday and the four payment days are
        // placed at their offsets.
        v.cDados[kVendedorDiaSemana] = k.semana;
        std::memcpy(v.cDados + kVendedorDiasPagamento, k.dias, 4);
        EXPECT_EQ(CCaixaBase::DataPagamentoComissao(v, k.emissao), k.esperado) << k.emissao;
    }
}

TEST_F(RelatorioVendas, QuantidadesDaFilialSemECFNaOrdemDeAparicao) {
    Escolhe("Quant", "1101,1102,1103,1106,1109,1112");
    tagREG_JQ_CX_CCPS a = Cupom(100, 2, m_dia);
    tagREG_JQ_CX_CIPS camiseta = ItemDe(40, 0, 20000, 1000000000, 0, 0);
    camiseta.regPosProduto.iPonteiroItemGrade1 = 2;
    PoeItens(a, {ItemDe(50, 1, 15000, 100000000, 0, 0), camiseta});
    Grava(a);
    tagREG_JQ_CX_CCPS outraFilial = Cupom(101, 1, m_dia);
    PoeItens(outraFilial, {ItemDe(41, 0, 10000, 100000000, 0, 0)});
    Grava(outraFilial);
    tagREG_JQ_CX_CCPS b = Cupom(102, 2, m_dia);
    tagREG_JQ_CX_CIPS cancelado = ItemDe(50, 1, 90000, 100000000, 0, 0);
    // A cancelled item: its 9 units must not enter the service's sum.
    cancelado.cStatus = 1;
    PoeItens(b, {ItemDe(50, 1, 5000, 100000000, 0, 0), cancelado});
    Grava(b);
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro();
    // No ECF is named, so the branch alone has to select the coupons. Branch 2 owns ECF 2, which
    // leaves out coupon 101 from ECF 1.
    f.iPonteiroFilial = 2;
    const Linhas l = Gera(f, "q.csv", true);
    ASSERT_EQ(l.size(), 2u);
    // 1,5 from the first coupon and 0,5 from the third add up to 2,000. The service comes before
    // the shirt because it appeared first, although its pointer is higher.
    EXPECT_EQ(l[0], (L{"P", "2", "Centro", "S150", "", "", "2,000"}));
    EXPECT_EQ(l[1], (L{"P", "2", "Centro", "P40", "2", "M", "2,000"}));
}

// A product item's nature of operation: substitution when the item or the
// product is taxed 'F', else the plain sale's; a service's the services'.
TEST_F(RelatorioVendas, NaturezaDoItemPelaTributacao) {
    Escolhe("Vendas", "505,401,417,418");
    tagREG_JQ_CX_CCPS c = Cupom(100, 1, m_dia);
    tagREG_JQ_CX_CIPS substituicao = ItemDe(41, 0, 10000, 100000000, 0, 0);
    // Only the item is marked here; product 41 itself is seeded without a tax situation.
    substituicao.cSitTributariaECF = 'F';
    PoeItens(c, {ItemDe(40, 0, 10000, 100000000, 0, 0), substituicao, ItemDe(50, 1, 10000, 100000000, 0, 0)});
    Grava(c);
    const Linhas l = Gera(Filtro(), "n.csv");
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], (L{"P", "100", "P40", "5.102", "Venda"}));
    EXPECT_EQ(l[1], (L{"S", "", "P41", "5.405", "Venda ST"}));
    EXPECT_EQ(l[2], (L{"S", "", "S150", "5.933", "Servico"}));
}

// The unit column of the quantities: a product's own unit, a service's the
// unit of measure it is sold by.
TEST_F(RelatorioVendas, QuantidadesComAUnidadeDoProdutoEADoServico) {
    Escolhe("Quant", "1103,1105,1112");
    tagREG_JQ_CX_CCPS a = Cupom(100, 1, m_dia);
    // Product 41 holds 'KG' as text, while service 50 reaches 'HORA' through unit pointer 2 in
    // servico_unidade.
    PoeItens(a, {ItemDe(41, 0, 10000, 100000000, 0, 0), ItemDe(50, 1, 15000, 100000000, 0, 0)});
    Grava(a);
    const Linhas l = Gera(Filtro(), "q.csv", true);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], (L{"P", "P41", "KG", "1,000"}));
    EXPECT_EQ(l[1], (L{"P", "S150", "HORA", "1,500"}));
}

// Checks that a report reads each distinct central record once, however many coupons refer to it.
TEST_F(RelatorioVendas, UmaLeituraPorRegistroDistinto) {
    Escolhe("Vendas", "501,502,503,504,505,507,508,521,401,403,408,411,414,415,417,701,702,703,705,801,803");
    // 1,500 coupons over 20 products (and 2 services), 3 sellers and 5 customers.
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    // Pointers 101 to 120, with grid 1 so that grid item 2 can be resolved.
    for (int p = 1; p <= 20; ++p) {
        base.Sessao() << "INSERT INTO produto (empresa, ponteiro, codigo, descricao, unidade, grade1) VALUES"
                         " ('LOJA', " + std::to_string(100 + p) + ", 'P', 'D', 'UN', 1)";
    }
    base.Sessao() << "INSERT INTO vendedor (empresa, ponteiro, codigo, nome) VALUES ('LOJA', 3, 'V3', 'X')";
    base.Sessao() << "INSERT INTO vendedor (empresa, ponteiro, codigo, nome) VALUES ('LOJA', 4, 'V4', 'Y')";
    for (int c = 8; c <= 11; ++c)
        base.Sessao() << "INSERT INTO cliente (empresa, ponteiro, codigo, nome) VALUES ('LOJA', " + std::to_string(c) +
                             ", 'C', 'N')";
    // The remainders fix the counts expected below: sellers 2 to 4, customers 7 to 11, payment
    // forms 1 and 2, and three consecutive days.
    for (int k = 0; k < 1500; ++k) {
        tagREG_JQ_CX_CCPS c = Cupom(1000 + k, 1, static_cast<uint16_t>(m_dia + k % 3));
        c.iPonteiroVendedor = static_cast<uint16_t>(2 + k % 3);
        c.lPonteiroCliente = 7 + k % 5;
        c.iPonteiroCondicoesPgto = 3;
        tagREG_JQ_CX_CIPS p = ItemDe(101 + k % 20, 0, 10000, 100000000, 0, 0);
        p.regPosProduto.iPonteiroItemGrade1 = 2;
        // The offset of 7 gives a coupon two different products, yet both items stay within the
        // same 20.
        PoeItens(c, {p, ItemDe(101 + (k + 7) % 20, 0, 10000, 100000000, 0, 0), ItemDe(50, 1, 10000, 100000000, 0, 0)});
        c.pRegParcelasCXps = {Parcela(static_cast<uint16_t>(1 + k % 2), c.vValorTotal, m_dia)};
        c.iQtdParcelas = 1;
        Grava(c);
    }
    // Reset after all coupons are stored, so that the counters cover the report alone.
    ZeraLeiturasPradex();
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro();
    // Covers the three days the coupons were spread over.
    f.iDataFinal = static_cast<uint16_t>(m_dia + 2);
    const Linhas l = Gera(f, "n.csv");
    // Three items and one instalment per coupon make three rows each, 4500 in all.
    EXPECT_EQ(l.size(), 1500u * 3);
    EXPECT_EQ(LeiturasPradex("vendedor"), 3u);
    EXPECT_EQ(LeiturasPradex("cliente"), 5u);
    EXPECT_EQ(LeiturasPradex("condicao"), 1u);
    EXPECT_EQ(LeiturasPradex("filial"), 0u);   // the coupons carry no branch without branch reading
    EXPECT_EQ(LeiturasPradex("produto_light"), 20u);
    EXPECT_EQ(LeiturasPradex("produto"), 20u);
    EXPECT_EQ(LeiturasPradex("servico"), 1u);
    EXPECT_EQ(LeiturasPradex("unidade"), 1u);
    EXPECT_EQ(LeiturasPradex("item_grade"), 1u);
    // The plain sale's and the services'; no item here is taxed by substitution, so nature 13 is
    // not needed.
    EXPECT_EQ(LeiturasPradex("natureza"), 2u);
    EXPECT_EQ(LeiturasPradex("tabela_preco"), 2u);   // the products' table 1 and the service's
    EXPECT_EQ(LeiturasPradex("forma_pagamento"), 2u);
    EXPECT_EQ(LeiturasPradex("emissora"), 1u);   // the filter names no ECF: each coupon's, ECF 1 once
}

TEST_F(RelatorioVendas, FalhaDevolveOHResultSemArquivoERelatorioSeguinteFunciona) {
    Escolhe("Vendas", "505,401,418");
    Grava(CupomCompleto(100));
    // A PDF needs the program's QGuiApplication, which this test has not: the production fails.
    const std::string pdf = m_saida + "v.pdf";
    // Called directly because Gera expects S_OK.
    EXPECT_EQ(m_cx.GeraRelatorioVendas(pdf, "Vendas", "Loja", Filtro()), E_UNEXPECTED);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // Nor its hidden temporary (".v.pdf." and six letters or digits).
    for (const auto& e : std::filesystem::directory_iterator(m_saida))
        EXPECT_NE(e.path().filename().string().rfind(".v.pdf.", 0), 0u) << e.path();
    // A nature the central database has not ends the report with the read's failure.
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        // Nature 11 is the one both products of the stored coupon need.
        base.Sessao() << "DELETE FROM natureza WHERE ponteiro = 11";
    }
    const std::string csv = m_saida + "v.csv";
    EXPECT_EQ(m_cx.GeraRelatorioVendas(csv, "Vendas", "Loja", Filtro()), kPradexNaoEncontrado);
    EXPECT_FALSE(std::filesystem::exists(csv));
    // Also when no column shows the nature: the item's records are read whatever is shown.
    Escolhe("Vendas", "505,401");
    EXPECT_EQ(m_cx.GeraRelatorioVendas(csv, "Vendas", "Loja", Filtro()), kPradexNaoEncontrado);
    EXPECT_FALSE(std::filesystem::exists(csv));
    // The builder was closed: the next report runs.
    Escolhe("Vendas", "505");
    // With just a coupon column the items' records are not needed, so the report succeeds although
    // nature 11 is still deleted.
    EXPECT_EQ(Gera(Filtro(), "v2.csv"), (Linhas{L{"P", "100"}}));
}

}  // namespace
