/*
 * Exercises the CVendaroDados readers of the catalogue files: products, services, their rates,
 * kits, price tables and grids. Each test writes records with EscreveArquivo under kEmpresa's
 * paths, calls the readers on m_dados and checks both the result and what the output records hold
 * afterwards. Record numbers start at 1, and a parent record links to a run of consecutive records
 * in a second file by its first record number and a count. Many cases turn on the difference
 * between false and true with a zeroed record, so both are checked. The price tests also check
 * m_caixa, which holds the message boxes shown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/ScriptedMessageBox.h"
#include "pos/store/IndiceProdutos.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"

namespace fs = std::filesystem;

namespace {

// Builds a product record whose description follows from its pointer, so pointer 7 gives "PRODUTO
// 7". The default link 0 with count 0 stands for a product without rates. The code is copied with
// strcpy, so it must fit cCodigo with its terminator.
REG_DPL_PRODUTOS Produto(uint32_t ponteiro, const char* codigo, int32_t primeiraAliq = 0, uint16_t qtdAliq = 0) {
    REG_DPL_PRODUTOS p{};
    p.lPonteiroProduto = ponteiro;
    std::strcpy(p.cCodigo, codigo);
    std::snprintf(p.cDescricao, sizeof p.cDescricao, "PRODUTO %u", ponteiro);
    p.lPonteiroAliquotas = primeiraAliq;
    p.iQtdAliquotas = qtdAliq;
    return p;
}

// Builds a rate record for the selection tests; branch, state and applicability are what the cases
// vary. The state text must fit cUF with its terminator, as strcpy checks no length.
REG_DPL_PRODUTOS_ALIQUOTAS Aliq(uint16_t aliquota, uint16_t filial, const char* uf, uint8_t aplic = 0) {
    REG_DPL_PRODUTOS_ALIQUOTAS a{};
    a.iAliquota = aliquota;
    a.iFilial = filial;
    std::strcpy(a.cUF, uf);
    a.cSitTributaria = 'T';
    a.cAplicabilidade = aplic;
    return a;
}

// Fixture of the tests below; m_dados, m_caixa and the path helpers come from the base class.
class Produtos : public LeitoresLojaTeste {
protected:
    // Product 5 with its rate records 1..n of file 23.
    void ProdutoComAliquotas(const std::vector<REG_DPL_PRODUTOS_ALIQUOTAS>& aliquotas) {
        // The link starts at record 1 and the count is the list's size, so product 5 owns the
        // whole of file 23. A test can call this once per case, since each call sets the product
        // and its rates anew.
        EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS),
                       std::vector<REG_DPL_PRODUTOS>{Produto(5, "P5", 1, static_cast<uint16_t>(aliquotas.size()))});
        EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS_ALIQUOTAS), aliquotas);
    }
};

}  // namespace

TEST_F(Produtos, LeProdutoPorPonteiroEPorTexto) {
    // These become records 1 to 4. Pointer 7 stands twice, in records 2 and 3, so the test can
    // tell which of the two a reader returns.
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS), std::vector<REG_DPL_PRODUTOS>{Produto(3, "ABC"), Produto(7, "XYZ"),
                                                                           Produto(7, "SEGUNDO"), Produto(9, "")});
    REG_DPL_PRODUTOS p{};
    ASSERT_TRUE(m_dados.LeProduto(kEmpresa, 7, &p));
    EXPECT_STREQ(p.cCodigo, "XYZ");
    // p still holds product 7 here. The misses must zero it, which the check on lPonteiroProduto
    // below proves.
    EXPECT_FALSE(m_dados.LeProduto(kEmpresa, 0, &p));
    EXPECT_FALSE(m_dados.LeProduto(kEmpresa, 8, &p));
    EXPECT_EQ(p.lPonteiroProduto, 0u);
    int32_t registro = 0;
    // The text search ignores case and the blanks around the text: " xyz " finds "XYZ", in record
    // 2, the first of the two with pointer 7.
    ASSERT_TRUE(m_dados.LocalizaProdutoPorTexto(kEmpresa, " xyz ", &registro, &p));
    EXPECT_EQ(registro, 2);
    ASSERT_TRUE(m_dados.LocalizaProdutoPorTexto(kEmpresa, "", &registro, &p));   // the first without a code
    EXPECT_EQ(registro, 4);
    _REG_POSICAO_PRODUTOPS pos{9, 0, 0, 0};
    // The list starts with two entries and product 9 has no rates, so a size of 2 afterwards shows
    // that this reader leaves earlier entries in place. A caller that reuses a list has to empty
    // it first.
    std::vector<REG_DPL_PRODUTOS_ALIQUOTAS> lista(2);
    ASSERT_TRUE(m_dados.LeProdutoAliquotas(kEmpresa, pos, &registro, &p, &lista));
    EXPECT_EQ(registro, 4);
    EXPECT_EQ(lista.size(), 2u);   // appended to, never emptied
}

// Pointer 0 is no product: false without reading, even where a record holds 0.
TEST_F(Produtos, LeProdutoAliquotasComPonteiroZeroNaoAcha) {
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS), std::vector<REG_DPL_PRODUTOS>{Produto(0, "SEM"), Produto(3, "ABC")});
    REG_DPL_PRODUTOS p{};
    // Starts at 7 so that the 0 expected below can only come from the reader resetting it.
    int32_t registro = 7;
    _REG_POSICAO_PRODUTOPS pos{0, 0, 0, 0};
    // The list may be null when the caller wants the product alone.
    EXPECT_FALSE(m_dados.LeProdutoAliquotas(kEmpresa, pos, &registro, &p, nullptr));
    EXPECT_EQ(registro, 0);
    EXPECT_EQ(p.lPonteiroProduto, 0u);
    // Record 1 has pointer 0 and code "SEM"; an 'S' here would mean that record had been returned.
    EXPECT_EQ(p.cCodigo[0], 0);
}

TEST_F(Produtos, LeProdutoCompletoComAliquotas) {
    // product 1: rates 2..3; product 2: no rates; product 3: rates, file 23 missing later
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS),
                   std::vector<REG_DPL_PRODUTOS>{Produto(1, "A", 2, 2), Produto(2, "B", 0, 0)});
    // Product 1 links to record 2 with a count of 2, so it owns 200 and 300, while the 100 in
    // record 1 belongs to no product. An offset error of one would bring the 100 into the list.
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS_ALIQUOTAS),
                   std::vector<REG_DPL_PRODUTOS_ALIQUOTAS>{Aliq(100, 0, ""), Aliq(200, 0, ""), Aliq(300, 0, "")});
    REG_DPL_PRODUTOS p{};
    // Filled with five entries to show that LeProdutoCompleto replaces the list, unlike
    // LeProdutoAliquotas, which appends.
    std::vector<REG_DPL_PRODUTOS_ALIQUOTAS> lista(5);
    ASSERT_TRUE(m_dados.LeProdutoCompleto(kEmpresa, 1, &p, &lista));
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].iAliquota, 200);
    EXPECT_EQ(lista[1].iAliquota, 300);
    // A count of 0 is a complete answer: true, and the two rates of the previous call are gone
    // from the list.
    ASSERT_TRUE(m_dados.LeProdutoCompleto(kEmpresa, 2, &p, &lista));
    EXPECT_TRUE(lista.empty());
    fs::remove(Caminho(ARQ_DPL_PRODUTOS_ALIQUOTAS));
    EXPECT_FALSE(m_dados.LeProdutoCompleto(kEmpresa, 2, &p, &lista));   // still opens file 23
    EXPECT_EQ(p.lPonteiroProduto, 2u);                                  // the product stays
    // Without a list argument the rates are not asked for, so the missing file 23 no longer
    // matters and the same product reads as true.
    EXPECT_TRUE(m_dados.LeProdutoCompleto(kEmpresa, 2, &p));
}

TEST_F(Produtos, AliquotaQueSeAplica) {
    // One selection: the rates of product 5, the branch, state and selector asked for, and the
    // expected answer.
    struct Caso {
        std::vector<REG_DPL_PRODUTOS_ALIQUOTAS> registros;
        uint16_t filial;
        const char* uf;
        uint8_t seletor;
        bool resultado;
        uint16_t aliquota;   // 0 = zeroed
    };
    // A matching branch or state record replaces a general one and then stays. In the first case
    // 100 gives way to the branch's 200, and the state's 300 comes too late; in the second the
    // state's 300 comes first and keeps its place against the branch. Among general records the
    // last one wins, so 100 then 150 gives 150. Applicability 2 is passed over with selector 0 but
    // taken with selector 1, where the later record of applicability 1 is not. The state is
    // compared without regard to case. When no rate fits, the answer is still true, with a zeroed
    // record.
    const Caso casos[] = {
        {{Aliq(100, 0, ""), Aliq(200, 2, ""), Aliq(300, 0, "SC")}, 2, "SC", 0, true, 200},
        {{Aliq(300, 0, "SC"), Aliq(200, 2, "")}, 2, "SC", 0, true, 300},
        {{Aliq(100, 0, "", 2), Aliq(200, 0, "", 2)}, 1, "SC", 0, true, 0},
        {{Aliq(100, 0, "", 2), Aliq(200, 0, "", 1)}, 1, "SC", 1, true, 100},
        {{Aliq(100, 0, "RJ")}, 0, "SC", 0, true, 0},               // only (b0, RJ) asked with SC
        {{Aliq(100, 0, "rj")}, 0, "RJ", 0, true, 100},
        {{Aliq(100, 0, ""), Aliq(150, 0, "")}, 3, "SP", 0, true, 150},   // general replaced by general
        {{Aliq(100, 4, "")}, 3, "SP", 0, true, 0},                  // another branch
    };
    for (const Caso& c : casos) {
        ProdutoComAliquotas(c.registros);
        REG_DPL_PRODUTOS_ALIQUOTAS r;
        // The record is filled with a non-zero pattern, so an expected rate of 0 proves that the
        // reader cleared it and did not just leave it alone.
        std::memset(&r, 0x5A, sizeof r);
        EXPECT_EQ(m_dados.LeAliquotaProduto(kEmpresa, 5, c.filial, c.uf, c.seletor, &r), c.resultado);
        EXPECT_EQ(r.iAliquota, c.aliquota) << c.uf << " " << c.filial;
    }
    REG_DPL_PRODUTOS_ALIQUOTAS r{};
    EXPECT_FALSE(m_dados.LeAliquotaProduto(kEmpresa, 6, 0, "SC", 0, &r));   // no such product
    // Product 5 still has one rate linked from the last case. With file 23 gone the answer is
    // false, which keeps "could not read" apart from "no rate applies", the true with zeros above.
    fs::remove(Caminho(ARQ_DPL_PRODUTOS_ALIQUOTAS));
    EXPECT_FALSE(m_dados.LeAliquotaProduto(kEmpresa, 5, 0, "SC", 0, &r));
}

// A key below 1 (a pointer of -1 among them) is no product: false, even where
// a record holds that pointer.
TEST_F(Produtos, ChavesAbaixoDeUmRespondemFalso) {
    // The record fields are unsigned and the readers' keys signed: 0xFFFFFFFF in the file has the
    // same bits as -1 in the call. A plain comparison would therefore match, and only a check of
    // the key before the search gives false.
    const uint32_t menosUm = 0xFFFFFFFF;
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS), std::vector<REG_DPL_PRODUTOS>{Produto(menosUm, "NEG")});
    REG_DPL_PRODUTOS_IPI ipi{};
    ipi.lPonteiroProduto = menosUm;
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS_IPI), std::vector<REG_DPL_PRODUTOS_IPI>{ipi});
    REG_DPL_PIS_COFINS pis{};
    pis.lPonteiro = menosUm;
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS_PIS_COFINS), std::vector<REG_DPL_PIS_COFINS>{pis});

    REG_DPL_PRODUTOS p{};
    int32_t registro = 0;
    EXPECT_FALSE(m_dados.LeProdutoAliquotas(kEmpresa, _REG_POSICAO_PRODUTOPS{menosUm, 0, 0, 0}, &registro, &p, nullptr));
    EXPECT_EQ(p.lPonteiroProduto, 0u);
    REG_DPL_PRODUTOS_IPI r{};
    EXPECT_FALSE(m_dados.LeProdutoIPI(kEmpresa, -1, 0, &r));
    EXPECT_EQ(r.lPonteiroProduto, 0u);
    // Both 0 and -1 are refused, and the output stays zeroed. The trailing output of chave names
    // the key when a check fails.
    for (const int32_t chave : {0, -1}) {
        REG_DPL_PIS_COFINS r1{}, r2{};
        EXPECT_FALSE(m_dados.LePISCOFINS(kEmpresa, chave, 0, 0, 30000, &r1, &r2)) << chave;
        EXPECT_EQ(r1.lPonteiro, 0u) << chave;
    }
}

TEST_F(Produtos, IPIDoProduto) {
    // Three records: product 5 for branch 3 with 300, product 5 for branch 0 with 100, and product
    // 6 with 999, which must never be returned for product 5.
    REG_DPL_PRODUTOS_IPI b3{}, geral{}, outro{};
    b3.lPonteiroProduto = 5, b3.iFilial = 3, b3.iAliquota = 300;
    geral.lPonteiroProduto = 5, geral.iFilial = 0, geral.iAliquota = 100;
    outro.lPonteiroProduto = 6, outro.iAliquota = 999;
    REG_DPL_PRODUTOS_IPI r{};
    EXPECT_TRUE(m_dados.LeProdutoIPI(kEmpresa, 5, 0, &r));   // no file: no IPI
    EXPECT_EQ(r.lPonteiroProduto, 0u);
    // The record of branch 3 stands before the general one. Asked for branch 0 or for branch 3,
    // the reader returns 300 both times, so a branch record met first is also the answer for
    // branch 0.
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS_IPI), std::vector<REG_DPL_PRODUTOS_IPI>{outro, b3, geral});
    for (uint16_t filial : {0, 3}) {
        ASSERT_TRUE(m_dados.LeProdutoIPI(kEmpresa, 5, filial, &r));
        EXPECT_EQ(r.iAliquota, 300) << filial;
    }
    // Now the general record comes first. Branch 3 still gets its own 300 from the later record,
    // and branch 2, which has none, falls back to the general 100.
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS_IPI), std::vector<REG_DPL_PRODUTOS_IPI>{geral, b3});
    ASSERT_TRUE(m_dados.LeProdutoIPI(kEmpresa, 5, 3, &r));
    EXPECT_EQ(r.iAliquota, 300);
    ASSERT_TRUE(m_dados.LeProdutoIPI(kEmpresa, 5, 2, &r));
    EXPECT_EQ(r.iAliquota, 100);
    // Pointer 0 answers true here, while ChavesAbaixoDeUmRespondemFalso expects false for -1;
    // callers cannot treat the two alike.
    EXPECT_TRUE(m_dados.LeProdutoIPI(kEmpresa, 0, 2, &r));
    EXPECT_FALSE(m_dados.LeProdutoIPI("", 5, 2, &r));
}

TEST_F(Produtos, PISCOFINSPorEspecieFilialEValidade) {
    // The last argument is the kind of contribution: 0 is returned in the first output record of
    // LePISCOFINS and 1 in the second. An end date of 0 sets no end, as the records with 0 are
    // valid on day 30000.
    auto Reg = [](uint32_t ponteiro, uint16_t filial, uint16_t de, uint16_t ate, uint16_t aliquota, uint8_t tipo) {
        REG_DPL_PIS_COFINS r{};
        r.lPonteiro = ponteiro, r.iFilial = filial, r.iDataInicio = de, r.iDataFim = ate, r.iAliquota = aliquota;
        r.cTipoContribuicao = tipo;
        return r;
    };
    // For branch 2 on day 30000 the first kind goes from 65 to 70 and ignores the 80 at the end;
    // the second kind takes 300 and ignores the general 760 that follows.
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS_PIS_COFINS),
                   std::vector<REG_DPL_PIS_COFINS>{
                       Reg(5, 0, 30001, 0, 1, 0),   // not yet valid on day 30000
                       Reg(5, 0, 0, 0, 65, 0),      // general, first kind
                       Reg(5, 2, 0, 0, 70, 0),      // branch replaces general
                       Reg(5, 2, 0, 0, 300, 1),     // branch, second kind
                       Reg(5, 0, 0, 0, 760, 1),     // general after branch: kept the branch
                       Reg(5, 0, 0, 0, 80, 0),      // nothing replaces a branch record
                   });
    REG_DPL_PIS_COFINS r1{}, r2{};
    ASSERT_TRUE(m_dados.LePISCOFINS(kEmpresa, 5, 0, 2, 30000, &r1, &r2));
    EXPECT_EQ(r1.iAliquota, 70);
    EXPECT_EQ(r2.iAliquota, 300);
    // Branch 9 has no records of its own and gets the general ones. Of the two valid general
    // records of the first kind, 65 and 80, the first stays; this differs from LeAliquotaProduto,
    // where the last general record wins.
    ASSERT_TRUE(m_dados.LePISCOFINS(kEmpresa, 5, 0, 9, 30000, &r1, &r2));
    EXPECT_EQ(r1.iAliquota, 65);
    EXPECT_EQ(r2.iAliquota, 760);
    // One day later the record starting on 30001 is valid, so the start day itself counts. It
    // comes first in the file and so wins with rate 1. The second output may be null.
    ASSERT_TRUE(m_dados.LePISCOFINS(kEmpresa, 5, 0, 9, 30001, &r1, nullptr));
    EXPECT_EQ(r1.iAliquota, 1);
    // A service reads file 30, which does not exist: true and zeros.
    ASSERT_TRUE(m_dados.LePISCOFINS(kEmpresa, 5, 1, 2, 30000, &r1, &r2));
    EXPECT_EQ(r1.iAliquota, 0);
    // The only service record is of the second kind, so the first output is zeroed and the second
    // gets 123. The records of product 5 in the other file play no part, though the pointer is the
    // same.
    EscreveArquivo(Caminho(ARQ_DPL_SERVICOS_PIS_COFINS), std::vector<REG_DPL_PIS_COFINS>{Reg(5, 0, 0, 0, 123, 1)});
    ASSERT_TRUE(m_dados.LePISCOFINS(kEmpresa, 5, 1, 2, 30000, &r1, &r2));
    EXPECT_EQ(r1.iAliquota, 0);
    EXPECT_EQ(r2.iAliquota, 123);
    // With both outputs null there is nothing to fill, and the answer is still true.
    EXPECT_TRUE(m_dados.LePISCOFINS(kEmpresa, 5, 1, 2, 30000, nullptr, nullptr));
}

TEST_F(Produtos, ComposicaoDoKit) {
    REG_DPL_PRODUTOS kit = Produto(1, "KIT"), vazio = Produto(2, "V"), torto = Produto(3, "T");
    // The kit links to component records 2 and 3. The third product has a count of 2 but a link of
    // 0, a combination that names no valid first record.
    kit.lPonteiroKit = 2, kit.iQtdKit = 2;
    torto.lPonteiroKit = 0, torto.iQtdKit = 2;
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS), std::vector<REG_DPL_PRODUTOS>{kit, vazio, torto});
    std::vector<REG_DPL_COMP_KIT_PRODUTOS> comps(3);
    // Records 1 to 3 hold products 10, 11 and 12, so the kit's list must start at 11.
    for (uint32_t i = 0; i < 3; ++i) comps[i].lPonteiroProduto = 10 + i;
    EscreveArquivo(Caminho(ARQ_DPL_COMP_KIT_PRODUTOS), comps);
    std::vector<REG_DPL_COMP_KIT_PRODUTOS> lista;
    ASSERT_TRUE(m_dados.ListaComposicaoKit(kEmpresa, 1, &lista));
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].lPonteiroProduto, 11u);
    // A product without components is a valid answer, true with an empty list; the two entries of
    // the previous call must be gone.
    EXPECT_TRUE(m_dados.ListaComposicaoKit(kEmpresa, 2, &lista));
    EXPECT_TRUE(lista.empty());
    EXPECT_FALSE(m_dados.ListaComposicaoKit(kEmpresa, 3, &lista));   // would list the zero record
    EXPECT_TRUE(lista.empty());
    EXPECT_FALSE(m_dados.ListaComposicaoKit(kEmpresa, 0, &lista));
}

TEST_F(Produtos, ServicosESuasAliquotas) {
    REG_DPL_SERVICOS s1{}, s2{};
    // Service 4 owns rate records 1 to 3, service 8 owns none.
    s1.lPonteiroServico = 4, std::strcpy(s1.cCodigo, "INST"), s1.lPonteiroAliquotas = 1, s1.iQtdAliquotas = 3;
    s2.lPonteiroServico = 8, std::strcpy(s2.cCodigo, "SEM"), s2.lPonteiroAliquotas = 0, s2.iQtdAliquotas = 0;
    auto A = [](uint16_t aliquota, uint16_t chave) {
        REG_DPL_SERVICOS_ALIQUOTAS a{};
        a.iAliquota = aliquota, a.iChave = chave;
        return a;
    };
    REG_DPL_SERVICOS s{};
    EXPECT_FALSE(m_dados.LeServico(kEmpresa, 4, &s));   // no file
    EscreveArquivo(Caminho(ARQ_DPL_SERVICOS), std::vector<REG_DPL_SERVICOS>{s1, s2});
    // The record with key 5 stands between two of key 0, so the cases below can show both an exact
    // match that is kept and which of the general records is used.
    EscreveArquivo(Caminho(ARQ_DPL_SERVICOS_ALIQUOTAS),
                   std::vector<REG_DPL_SERVICOS_ALIQUOTAS>{A(200, 0), A(500, 5), A(300, 0)});
    ASSERT_TRUE(m_dados.LeServico(kEmpresa, 8, &s));
    EXPECT_STREQ(s.cCodigo, "SEM");
    // Reads by record number, not by pointer: record 1 holds service 4. There are two records, so
    // number 3 fails.
    ASSERT_TRUE(m_dados.LeServicoRegistro(kEmpresa, 1, &s));
    EXPECT_EQ(s.lPonteiroServico, 4u);
    EXPECT_FALSE(m_dados.LeServicoRegistro(kEmpresa, 3, &s));
    int32_t registro = 0;
    std::vector<REG_DPL_SERVICOS_ALIQUOTAS> lista;
    ASSERT_TRUE(m_dados.LeServicoAliquotas(kEmpresa, " inst ", &registro, &s, &lista));
    EXPECT_EQ(registro, 1);
    EXPECT_EQ(lista.size(), 3u);
    EXPECT_FALSE(m_dados.LeServicoAliquotas(kEmpresa, "", &registro, &s, &lista));

    struct Caso { uint32_t servico; uint16_t chave; bool resultado; uint16_t aliquota; };
    // Key 5 finds 500 and the later record of key 0 does not replace it. Key 7 has no record and
    // falls back to key 0, where the last one, 300, wins over 200. Service 8 without rates and
    // service 0 both answer true with zeros, but service 9, which is not in the file, answers
    // false.
    for (const Caso& c : {Caso{4, 5, true, 500}, Caso{4, 0, true, 300}, Caso{4, 7, true, 300}, Caso{8, 5, true, 0},
                          Caso{0, 5, true, 0}, Caso{9, 5, false, 0}}) {
        REG_DPL_SERVICOS_ALIQUOTAS r{};
        EXPECT_EQ(m_dados.LeAliquotaServico(kEmpresa, static_cast<int32_t>(c.servico), c.chave, &r), c.resultado);
        EXPECT_EQ(r.iAliquota, c.aliquota) << c.servico << "/" << c.chave;
    }
    REG_DPL_ALIQ_PADRAO_FILIAL pf{};
    EXPECT_FALSE(m_dados.LeAliquotaPadraoFilial(kEmpresa, 2, &pf));
    REG_DPL_ALIQ_PADRAO_FILIAL f2{};
    f2.iFilial = 2, f2.iAliquota = 1700;
    EscreveArquivo(Caminho(ARQ_DPL_ALIQ_PADRAO_FILIAL), std::vector<REG_DPL_ALIQ_PADRAO_FILIAL>{f2});
    ASSERT_TRUE(m_dados.LeAliquotaPadraoFilial(kEmpresa, 2, &pf));
    EXPECT_EQ(pf.iAliquota, 1700);
    // There is no fallback between branches: only branch 2 has a record, so branch 0 is not found.
    EXPECT_FALSE(m_dados.LeAliquotaPadraoFilial(kEmpresa, 0, &pf));
}

namespace {
// Builds a price table header, for products or services alike: primeiro is the record number of
// its first item and qtd the number of items that follow on from there.
REG_DPL_TAB_PRECO Tabela(uint16_t ponteiro, uint32_t primeiro, uint32_t qtd, const char* descricao) {
    REG_DPL_TAB_PRECO t{};
    t.iPonteiroTabela = ponteiro, t.lPonteiroItens = primeiro, t.lQtdItens = qtd;
    std::strcpy(t.cDescricao, descricao);
    return t;
}
// Builds one price item; a grid value of 0 marks an item that is not tied to that grid.
REG_DPL_TAB_PRECO_PRO_ITENS ItemPro(int64_t preco, uint32_t produto, uint16_t g1, uint16_t g2, uint16_t g3 = 0) {
    REG_DPL_TAB_PRECO_PRO_ITENS i{};
    i.vPreco8 = preco, i.lPonteiroProduto = produto, i.iGrade1 = g1, i.iGrade2 = g2, i.iGrade3 = g3;
    return i;
}
}  // namespace

TEST_F(Produtos, PrecoDoProdutoPelaGrade) {
    struct Caso {
        std::vector<REG_DPL_TAB_PRECO_PRO_ITENS> itens;
        // The position asked for: the product first, then its grid values.
        _REG_POSICAO_PRODUTOPS posicao;
        bool resultado;
        int64_t preco;
    };
    // A matching item with a grid replaces one without and then stays: in the first case price 1
    // gives way to 2, and the item with 7 in the second grid does not displace it. The second case
    // has the grid item first, and the general item after it changes nothing. Among items without
    // a grid the last wins, so the third case gives 2. An item of another product, or one with
    // grid 5 when 4 is asked, does not fit, and the answer is false with price 0.
    const Caso casos[] = {
        {{ItemPro(1, 9, 0, 0), ItemPro(2, 9, 4, 0), ItemPro(3, 9, 0, 7)}, {9, 4, 7, 0}, true, 2},
        {{ItemPro(1, 9, 4, 0), ItemPro(2, 9, 0, 0)}, {9, 4, 0, 0}, true, 1},
        {{ItemPro(1, 9, 0, 0), ItemPro(2, 9, 0, 0)}, {9, 0, 0, 0}, true, 2},
        {{ItemPro(1, 8, 0, 0)}, {9, 0, 0, 0}, false, 0},
        {{ItemPro(1, 9, 5, 0)}, {9, 4, 0, 0}, false, 0},
        {{ItemPro(1, 9, 0, 0)}, {0, 0, 0, 0}, true, 0},   // no product: true, table unread
    };
    for (const Caso& c : casos) {
        EscreveArquivo(Caminho(ARQ_DPL_TAB_PRECO_PRO), std::vector<REG_DPL_TAB_PRECO>{
                                                           Tabela(1, 1, static_cast<uint32_t>(c.itens.size()), "VAREJO")});
        EscreveArquivo(Caminho(ARQ_DPL_TAB_PRECO_PRO_ITENS), c.itens);
        REG_DPL_TAB_PRECO_PRO_ITENS r;
        // Filled with a non-zero pattern so that an expected price of 0 shows the record was
        // cleared, on failure too.
        std::memset(&r, 0x33, sizeof r);
        EXPECT_EQ(m_dados.BuscaPrecoProduto(kEmpresa, 1, c.posicao, &r), c.resultado);
        EXPECT_EQ(r.vPreco8, c.preco);
    }
    // A price that is not found is reported by the result alone; the boxes are for tables or files
    // that cannot be read.
    EXPECT_EQ(m_caixa->count(), 0u);
    fs::remove(Caminho(ARQ_DPL_TAB_PRECO_PRO));
    REG_DPL_TAB_PRECO_PRO_ITENS r{};
    EXPECT_TRUE(m_dados.BuscaPrecoProduto(kEmpresa, 1, {0, 0, 0, 0}, &r));   // the table is not read
    EXPECT_EQ(m_caixa->count(), 0u);
}

TEST_F(Produtos, TabelasDePrecoPorPonteiroETexto) {
    EscreveArquivo(Caminho(ARQ_DPL_TAB_PRECO_PRO),
                   std::vector<REG_DPL_TAB_PRECO>{Tabela(0, 1, 0, "ZERO"), Tabela(3, 1, 0, "ATACADO")});
    REG_DPL_TAB_PRECO t{};
    // Pointer 0 is refused even though record 1 holds it, while LeTabelaPrecoProdutoRegistro with
    // 0 does return that table.
    EXPECT_FALSE(m_dados.LeTabelaPrecoProduto(kEmpresa, 0, &t));
    ASSERT_TRUE(m_dados.LeTabelaPrecoProdutoRegistro(kEmpresa, 0, &t));
    EXPECT_STREQ(t.cDescricao, "ZERO");
    ASSERT_TRUE(m_dados.LeTabelaPrecoProduto(kEmpresa, 3, &t));
    ASSERT_TRUE(m_dados.LocalizaTabelaPrecoProdutoPorTexto(kEmpresa, " atacado ", &t));
    EXPECT_EQ(t.iPonteiroTabela, 3);
    // The service tables have a file of their own, not yet written at this point, so a product
    // table's name is not found there.
    EXPECT_FALSE(m_dados.LocalizaTabelaPrecoServicoPorTexto(kEmpresa, "ATACADO", &t));

    REG_DPL_SERVICOS s{};
    s.lPonteiroServico = 4;
    REG_DPL_TAB_PRECO_SER_ITENS a{}, b{}, outro{};
    a.lPonteiroServico = 4, a.vPreco8 = 10;
    b.lPonteiroServico = 4, b.vPreco8 = 20;
    outro.lPonteiroServico = 5;
    EscreveArquivo(Caminho(ARQ_DPL_TAB_PRECO_SER), std::vector<REG_DPL_TAB_PRECO>{Tabela(2, 1, 3, "SERV")});
    // Table 2 covers all three items. The first is of service 5 and is skipped; the next two are
    // both of service 4, with prices 10 and 20.
    EscreveArquivo(Caminho(ARQ_DPL_TAB_PRECO_SER_ITENS), std::vector<REG_DPL_TAB_PRECO_SER_ITENS>{outro, a, b});
    REG_DPL_TAB_PRECO_SER_ITENS r{};
    ASSERT_TRUE(m_dados.BuscaPrecoServico(kEmpresa, 2, s, &r));
    EXPECT_EQ(r.vPreco8, 10);   // the first item wins
    ASSERT_TRUE(m_dados.LeTabelaPrecoServico(kEmpresa, 2, &t));
    ASSERT_TRUE(m_dados.LocalizaTabelaPrecoServicoPorTexto(kEmpresa, "serv", &t));
    // The table exists but has no item for service 6: false, and no box.
    s.lPonteiroServico = 6;
    EXPECT_FALSE(m_dados.BuscaPrecoServico(kEmpresa, 2, s, &r));
    EXPECT_EQ(m_caixa->count(), 0u);
}

TEST_F(Produtos, GradesPorSeusDoisIdentificadores) {
    REG_DPL_GRADES_PRO g1{}, g2{};
    // Each grid has two identifiers with different values, so a reader that compares the wrong one
    // fails here. The first grid owns item records 2 and 3, the second has none.
    g1.iIdentificador1 = 11, g1.iIdentificador2 = 21, g1.lPonteiroItens = 2, g1.iQtdItens = 2;
    g2.iIdentificador1 = 12, g2.iIdentificador2 = 22, g2.lPonteiroItens = 1, g2.iQtdItens = 0;
    EscreveArquivo(Caminho(ARQ_DPL_GRADES_PRO), std::vector<REG_DPL_GRADES_PRO>{g1, g2});
    std::vector<REG_DPL_GRADES_PRO_ITENS> itens(3);
    for (uint16_t i = 0; i < 3; ++i) {
        // Records 1 to 3 get pointers 100 to 102. Item 100 in record 1 lies outside the run of
        // every grid.
        itens[i].iPonteiroItem = static_cast<uint16_t>(100 + i);
        std::snprintf(itens[i].cDescricao, sizeof itens[i].cDescricao, "ITEM %d", i);
    }
    EscreveArquivo(Caminho(ARQ_DPL_GRADES_PRO_ITENS), itens);
    REG_DPL_GRADES_PRO g{};
    EXPECT_TRUE(m_dados.LocalizaGrade(kEmpresa, 21, &g));
    EXPECT_FALSE(m_dados.LocalizaGrade(kEmpresa, 11, &g));   // the second identifier only
    EXPECT_TRUE(m_dados.LeGradeSemAviso(kEmpresa, 11, &g));
    EXPECT_FALSE(m_dados.LeGradeSemAviso(kEmpresa, 21, &g));
    std::vector<REG_DPL_GRADES_PRO_ITENS> lista;
    // Listing goes by the second identifier, like LocalizaGrade; LeItemGrade below goes by the
    // first, like LeGradeSemAviso. The list for 21 starts at record 2, hence item 101.
    ASSERT_TRUE(m_dados.ListaItensGrade(kEmpresa, 21, &lista));
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].iPonteiroItem, 101);
    EXPECT_FALSE(m_dados.ListaItensGrade(kEmpresa, 11, &lista));
    EXPECT_TRUE(m_dados.ListaItensGrade(kEmpresa, 22, &lista));
    EXPECT_TRUE(lista.empty());
    REG_DPL_GRADES_PRO_ITENS item{};
    ASSERT_TRUE(m_dados.LeItemGrade(kEmpresa, 11, 102, &item));
    EXPECT_STREQ(item.cDescricao, "ITEM 2");
    EXPECT_FALSE(m_dados.LeItemGrade(kEmpresa, 11, 100, &item));   // not in that grade
    EXPECT_FALSE(m_dados.LeItemGrade(kEmpresa, 21, 102, &item));
}

// Each operation with its file missing (result, no box) and with a folder at
// its path (the box, or none).
TEST_F(Produtos, CaixasDosPrecosComArquivoAusenteOuIlegivel) {
    REG_DPL_SERVICOS s{};
    s.lPonteiroServico = 4;
    REG_DPL_TAB_PRECO_PRO_ITENS rp{};
    REG_DPL_TAB_PRECO_SER_ITENS rs{};
    const _REG_POSICAO_PRODUTOPS pos{9, 0, 0, 0};
    // No file exists yet, so the search stops at the table and shows one box. The texts are
    // compared in full, so a change of wording in the reader has to be made here too.
    EXPECT_FALSE(m_dados.BuscaPrecoProduto(kEmpresa, 1, pos, &rp));
    ASSERT_EQ(m_caixa->count(), 1u);
    EXPECT_EQ(m_caixa->last().text, "Não foi possivel localizar a tabela de preços do produto.");
    EXPECT_EQ(m_caixa->last().caption, "Tovra ECF");
    EXPECT_EQ(m_caixa->last().type, static_cast<UINT>(MB_OK | MB_ICONERROR | MB_SYSTEMMODAL));
    EXPECT_FALSE(m_dados.BuscaPrecoServico(kEmpresa, 2, s, &rs));
    EXPECT_EQ(m_caixa->last().text, "Não foi possivel localizar a tabela de preços do serviço.");
    // The service search uses a caption of its own, different from the product one.
    EXPECT_EQ(m_caixa->last().caption, "Tovra ECF - Duplano");

    // With readable tables that each link to one item, both searches now get as far as the items'
    // file. A folder at that path exists but cannot be opened as a file, which leads to the second
    // message.
    EscreveArquivo(Caminho(ARQ_DPL_TAB_PRECO_PRO), std::vector<REG_DPL_TAB_PRECO>{Tabela(1, 1, 1, "P")});
    EscreveArquivo(Caminho(ARQ_DPL_TAB_PRECO_SER), std::vector<REG_DPL_TAB_PRECO>{Tabela(2, 1, 1, "S")});
    fs::create_directories(Caminho(ARQ_DPL_TAB_PRECO_PRO_ITENS));
    fs::create_directories(Caminho(ARQ_DPL_TAB_PRECO_SER_ITENS));
    // Emptied so that the count of 2 below covers just the two searches that follow.
    m_caixa->Clear();
    const char* texto =
        "Não foi possivel abrir localmente o Cadastro de Itens da Tabela de Preços para buscar o valor de venda.";
    EXPECT_FALSE(m_dados.BuscaPrecoProduto(kEmpresa, 1, pos, &rp));
    EXPECT_EQ(m_caixa->last().text, texto);
    EXPECT_EQ(m_caixa->last().caption, "Tovra ECF");
    EXPECT_FALSE(m_dados.BuscaPrecoServico(kEmpresa, 2, s, &rs));
    EXPECT_EQ(m_caixa->last().text, texto);
    EXPECT_EQ(m_caixa->last().caption, "Tovra ECF - Duplano");
    EXPECT_EQ(m_caixa->count(), 2u);
    // The other readers stay silent.
    REG_DPL_PRODUTOS p{};
    fs::create_directories(Caminho(ARQ_DPL_PRODUTOS));
    EXPECT_FALSE(m_dados.LeProduto(kEmpresa, 1, &p));
    EXPECT_EQ(m_caixa->count(), 2u);
}

// A coupon's items read together answer, item by item, what each read alone
// answers (rates written here, chosen by hand): products and services,
// repeated and missing pointers, a pointer below 1, no services' file.
TEST_F(Produtos, PISCOFINSDosItensDeUmCupom) {
    auto Reg = [](uint32_t ponteiro, uint16_t filial, uint16_t aliquota, uint8_t tipo) {
        REG_DPL_PIS_COFINS r{};
        r.lPonteiro = ponteiro, r.iFilial = filial, r.iAliquota = aliquota, r.cTipoContribuicao = tipo;
        return r;
    };
    // Seen from branch 2, product 5 starts with 165, moves to its branch's 200 and takes 760 as
    // second kind. Product 7 has 300, and its 900 belongs to branch 3 and is left out.
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS_PIS_COFINS),
                   std::vector<REG_DPL_PIS_COFINS>{Reg(5, 0, 165, 0), Reg(7, 0, 300, 0), Reg(5, 2, 200, 0),
                                                   Reg(5, 0, 760, 1), Reg(7, 3, 900, 1)});
    struct Caso {
        int32_t ponteiro;
        uint8_t servico;
        bool lido;
        uint16_t pis, cofins;
    };
    // Product 9 has no record and still counts as read, with zeros. Pointer 0 is the one item not
    // read. Products 5 and 7 come twice, and each occurrence must be filled.
    const std::vector<Caso> casos = {
        {5, 0, true, 200, 760}, {7, 0, true, 300, 0}, {9, 0, true, 0, 0}, {5, 0, true, 200, 760},
        {0, 0, false, 0, 0},    {5, 1, true, 0, 0},   {7, 0, true, 300, 0},
    };
    std::vector<CVendaroDados::SPISCOFINSItem> itens;
    for (const Caso& c : casos) {
        CVendaroDados::SPISCOFINSItem i;
        i.ponteiro = c.ponteiro;
        i.servico = c.servico;
        i.primeira.iAliquota = 999;   // cleared by the read
        itens.push_back(i);
    }
    // Results are written into the items themselves, which keep their number and order; the checks
    // below compare by index.
    m_dados.LePISCOFINSItens(kEmpresa, 2, 30000, itens);
    ASSERT_EQ(itens.size(), casos.size());
    for (size_t i = 0; i < casos.size(); ++i) {
        EXPECT_EQ(itens[i].lido, casos[i].lido) << i;
        EXPECT_EQ(itens[i].primeira.iAliquota, casos[i].pis) << i;
        EXPECT_EQ(itens[i].segunda.iAliquota, casos[i].cofins) << i;
        // The same expected values are checked against the single read, so the two ways of reading
        // cannot drift apart unnoticed.
        REG_DPL_PIS_COFINS r1{}, r2{};
        EXPECT_EQ(m_dados.LePISCOFINS(kEmpresa, casos[i].ponteiro, casos[i].servico, 2, 30000, &r1, &r2),
                  casos[i].lido)
            << i;
        EXPECT_EQ(r1.iAliquota, casos[i].pis) << i;
        EXPECT_EQ(r2.iAliquota, casos[i].cofins) << i;
    }
}

// Several products read with file 20 opened once: each found pointer under
// its own key, a repeated one once, missing ones and pointers below 1 left out.
TEST_F(Produtos, ProdutosDeVariosPonteiros) {
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS), std::vector<REG_DPL_PRODUTOS>{Produto(3, "ABC"), Produto(7, "XYZ"),
                                                                           Produto(7, "SEGUNDO"), Produto(9, "")});
    std::map<int32_t, REG_DPL_PRODUTOS> produtos;
    // Seven pointers asked, three entries returned: 7, 3 and 9. The map alone tells what was
    // found, so a caller has to look a key up before using it.
    m_dados.LeProdutos(kEmpresa, {7, 3, 8, 0, -1, 7, 9}, &produtos);
    ASSERT_EQ(produtos.size(), 3u);
    EXPECT_STREQ(produtos.at(7).cCodigo, "XYZ");   // the first of pointer 7, as LeProduto
    EXPECT_STREQ(produtos.at(3).cCodigo, "ABC");
    EXPECT_STREQ(produtos.at(9).cDescricao, "PRODUTO 9");
    EXPECT_EQ(produtos.count(8), 0u);
}
