/*
 * Checks the payment readers of m_dados: payment forms, conditions with their items, and the
 * summarised closing. Most tests build records in memory and let EscreveArquivo write them after a
 * zero record, so the first record given is number 1. The readers are then asked by key, by record
 * number or by text. The last test runs them through one table, first with no files and then with
 * folders in their place, to pin which failures show a message box.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/ScriptedMessageBox.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"

namespace fs = std::filesystem;

namespace {

// The record is zeroed first, so fields not set here stay 0. strcpy checks no length: nome and
// texto2 must fit their fields with the terminator.
REG_DPL_FORMAPGTO Forma(uint16_t ponteiro, const char* nome, const char* texto2) {
    REG_DPL_FORMAPGTO f{};
    f.iPonteiroFormaPgto = ponteiro;
    std::strcpy(f.cNome, nome);
    std::strcpy(f.cTexto2, texto2);
    return f;
}

using Pagamento = LeitoresLojaTeste;

}  // namespace

// Tells a missing file (false) apart from one without forms (true and an empty list), then finds
// the same three forms by key, record number and text.
TEST_F(Pagamento, FormasPorPonteiroRegistroETexto) {
    std::vector<REG_DPL_FORMAPGTO> lista;
    EXPECT_FALSE(m_dados.ListaFormasPagamento(kEmpresa, &lista));
    EscreveArquivo(Caminho(ARQ_DPL_FORMAPGTO), std::vector<REG_DPL_FORMAPGTO>{});
    EXPECT_TRUE(m_dados.ListaFormasPagamento(kEmpresa, &lista));   // only the zero record
    EXPECT_TRUE(lista.empty());
    EscreveArquivo(Caminho(ARQ_DPL_FORMAPGTO), std::vector<REG_DPL_FORMAPGTO>{Forma(10, "DINHEIRO", "DIN"),
                                                                             Forma(20, "CHEQUE", "CHQ"),
                                                                             Forma(30, "CARTAO", "CRT")});
    ASSERT_TRUE(m_dados.ListaFormasPagamento(kEmpresa, &lista));
    EXPECT_EQ(lista.size(), 3u);
    REG_DPL_FORMAPGTO f{};
    uint16_t registro16 = 0;
    ASSERT_TRUE(m_dados.LocalizaFormaPagamento(kEmpresa, 30, &f, &registro16));
    // Key and record number differ: form 30 is the third record after the zero record, so the
    // search reports 3, and LeFormaPagamento takes that 3, not the 30.
    EXPECT_EQ(registro16, 3);
    ASSERT_TRUE(m_dados.LeFormaPagamento(kEmpresa, registro16, &f));
    EXPECT_STREQ(f.cNome, "CARTAO");
    EXPECT_FALSE(m_dados.LeFormaPagamento(kEmpresa, 4, &f));
    // f still held CARTAO with key 30, so a 0 here shows that a failed read clears the output.
    EXPECT_EQ(f.iPonteiroFormaPgto, 0);
    EXPECT_FALSE(m_dados.LeFormaPagamento(kEmpresa, 0, &f));   // never the zero record
    int32_t registro = 0;
    ASSERT_TRUE(m_dados.LocalizaFormaPagamentoSemAviso(kEmpresa, 20, &f, &registro));
    EXPECT_EQ(registro, 2);
    // Outer blanks and case are ignored, and the match is on cTexto2: this record's cNome is
    // CHEQUE, which would not equal CHQ.
    ASSERT_TRUE(m_dados.LocalizaFormaPagamentoPorTexto(kEmpresa, " chq ", &f, &registro));
    EXPECT_EQ(registro, 2);
    EXPECT_FALSE(m_dados.LocalizaFormaPagamento(kEmpresa, 99, &f, &registro16));
}

// A key of 0 is no form and no condition: false without opening the file,
// even when a record holds 0 and the file shows a box when it cannot be
// opened (a folder in its place).
TEST_F(Pagamento, ChaveZeroNaoAbreOArquivo) {
    REG_DPL_FORMAPGTO f{};
    REG_DPL_CONDPGTO c{};
    uint16_t r16 = 7;
    int32_t r32 = 7;
    // Both files get a record with key 0, so a search that merely compared keys would return true.
    EscreveArquivo(Caminho(ARQ_DPL_FORMAPGTO), std::vector<REG_DPL_FORMAPGTO>{Forma(0, "SEM PONTEIRO", "X")});
    EscreveArquivo(Caminho(ARQ_DPL_CONDPGTO), std::vector<REG_DPL_CONDPGTO>{REG_DPL_CONDPGTO{}});
    EXPECT_FALSE(m_dados.LocalizaFormaPagamento(kEmpresa, 0, &f, &r16));
    EXPECT_EQ(r16, 0);
    EXPECT_FALSE(m_dados.LocalizaFormaPagamentoSemAviso(kEmpresa, 0, &f, &r32));
    EXPECT_EQ(r32, 0);
    EXPECT_FALSE(m_dados.LocalizaCondicaoPagamento(kEmpresa, 0, &c));
    EXPECT_FALSE(m_dados.LeCondicaoPagamento(kEmpresa, 0, &c));

    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend escopo(caixas);
    for (uint16_t n : {ARQ_DPL_FORMAPGTO, ARQ_DPL_CONDPGTO}) {
        fs::remove(Caminho(n));
        fs::create_directories(Caminho(n));
    }
    // With a folder at the path, these two readers show a box once they try to open it, as the
    // table in the last test records. A count of 0 therefore proves the key was refused earlier.
    EXPECT_FALSE(m_dados.LocalizaFormaPagamento(kEmpresa, 0, &f, &r16));
    EXPECT_FALSE(m_dados.LocalizaCondicaoPagamento(kEmpresa, 0, &c));
    EXPECT_EQ(caixas->count(), 0u);
}

TEST_F(Pagamento, CondicoesEItens) {
    REG_DPL_CONDPGTO c1{};
    c1.iPonteiroCondPgto = 5, c1.iPonteiroItens = 2, c1.cQtdItens = 2;
    EscreveArquivo(Caminho(ARQ_DPL_CONDPGTO), std::vector<REG_DPL_CONDPGTO>{c1});
    std::vector<REG_DPL_CONDPGTO_ITENS> itens(3);
    for (uint16_t i = 0; i < 3; ++i) itens[i].iValor0 = static_cast<uint16_t>(30 * (i + 1));
    EscreveArquivo(Caminho(ARQ_DPL_CONDPGTO_ITENS), itens);
    REG_DPL_CONDPGTO c{};
    ASSERT_TRUE(m_dados.LocalizaCondicaoPagamento(kEmpresa, 5, &c));
    // The file has one data record, so 5 can only be a key here; LeFormaPagamento takes a record
    // number instead.
    ASSERT_TRUE(m_dados.LeCondicaoPagamento(kEmpresa, 5, &c));
    EXPECT_FALSE(m_dados.LeCondicaoPagamento(kEmpresa, 6, &c));
    std::vector<REG_DPL_CONDPGTO_ITENS> lista;
    ASSERT_TRUE(m_dados.ListaItensCondicaoPagamento(kEmpresa, c1.iPonteiroItens, c1.cQtdItens, &lista));
    ASSERT_EQ(lista.size(), 2u);
    // The items hold 30, 60 and 90. Start 2 with count 2 gives records 2 and 3, so 60 comes first;
    // an index from 0 would give 90.
    EXPECT_EQ(lista[0].iValor0, 60);
    // No items is a valid answer: a count of 0 returns true and empties the two entries left by
    // the call before.
    EXPECT_TRUE(m_dados.ListaItensCondicaoPagamento(kEmpresa, 1, 0, &lista));
    EXPECT_TRUE(lista.empty());
    EXPECT_FALSE(m_dados.ListaItensCondicaoPagamento(kEmpresa, 0, 2, &lista));   // would list the zero record
    EXPECT_TRUE(lista.empty());
}

TEST_F(Pagamento, FechamentoResumido) {
    REG_DPL_FECHA_RESUMIDO_FPGTO formas{1, 2, 3, 4};
    REG_DPL_FECHA_RESUMIDO_CNDPGTO condicoes{5, 6, 7, 8, 9, {}};
    EscreveArquivo(Caminho(ARQ_DPL_FECHA_RESUMIDO_FPGTO), std::vector<REG_DPL_FECHA_RESUMIDO_FPGTO>{formas});
    EscreveArquivo(Caminho(ARQ_DPL_FECHA_RESUMIDO_CNDPGTO), std::vector<REG_DPL_FECHA_RESUMIDO_CNDPGTO>{condicoes});
    REG_DPL_FECHA_RESUMIDO_FPGTO f{};
    ASSERT_TRUE(m_dados.LeFormaPagamentoResumido(kEmpresa, &f));
    EXPECT_EQ(f.iPtrFPgtoVale, 4);
    REG_DPL_FECHA_RESUMIDO_CNDPGTO c{};
    ASSERT_TRUE(m_dados.LeCondicaoPagamentoResumido(kEmpresa, &c));
    EXPECT_EQ(c.iPtrCndPgtoCinco, 9);
    // Two entries to begin with, so that an empty list proves it was cleared. The card file does
    // not exist yet, which for this reader means no cards and returns true.
    std::vector<REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO> cartoes(2);
    EXPECT_TRUE(m_dados.ListaFormaPagamentoResumidoCartoes(kEmpresa, &cartoes));
    EXPECT_TRUE(cartoes.empty());
    EscreveArquivo(Caminho(ARQ_DPL_FECHA_RESUMIDO_CARTAO),
                   std::vector<REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO>{{11, {}}, {12, {}}});
    ASSERT_TRUE(m_dados.ListaFormaPagamentoResumidoCartoes(kEmpresa, &cartoes));
    ASSERT_EQ(cartoes.size(), 2u);
    EXPECT_EQ(cartoes[1].iPtrFPgtoCartao, 12);
}

// Every operation with its file missing (its result, never a box), then with
// a folder at its path (its box, or none).
TEST_F(Pagamento, CaixasSoQuandoOArquivoExisteMasNaoAbre) {
    REG_DPL_FORMAPGTO f{};
    REG_DPL_CONDPGTO c{};
    uint16_t r16 = 0;
    int32_t r32 = 0;
    std::vector<REG_DPL_FORMAPGTO> formas;
    std::vector<REG_DPL_CONDPGTO_ITENS> itens;
    std::vector<REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO> cartoes;
    REG_DPL_FECHA_RESUMIDO_FPGTO fr{};
    REG_DPL_FECHA_RESUMIDO_CNDPGTO cr{};
    const std::string formasMsg = "Não foi possivel criar localmente o Arquivo de Formas de Pagamento do ECF Duplano.";
    struct Caso {
        const char* nome;
        uint16_t arquivo;
        std::function<bool()> chamada;
        bool ausente;        // result with the file missing
        std::string caixa;   // box with a folder at the path ("" = none)
    };
    // The keys are not 0, because a 0 key is refused without opening the file and would tell
    // nothing about the box. Localiza and SemAviso search the same file with the same key, but
    // SemAviso stays silent when it cannot be opened.
    const std::vector<Caso> casos = {
        {"Lista", ARQ_DPL_FORMAPGTO, [&] { return m_dados.ListaFormasPagamento(kEmpresa, &formas); }, false, ""},
        {"Localiza", ARQ_DPL_FORMAPGTO, [&] { return m_dados.LocalizaFormaPagamento(kEmpresa, 1, &f, &r16); }, false,
         formasMsg},
        {"SemAviso", ARQ_DPL_FORMAPGTO,
         [&] { return m_dados.LocalizaFormaPagamentoSemAviso(kEmpresa, 1, &f, &r32); }, false, ""},
        {"PorTexto", ARQ_DPL_FORMAPGTO,
         [&] { return m_dados.LocalizaFormaPagamentoPorTexto(kEmpresa, "X", &f, &r32); }, false, formasMsg},
        {"Le", ARQ_DPL_FORMAPGTO, [&] { return m_dados.LeFormaPagamento(kEmpresa, 1, &f); }, false, formasMsg},
        {"Condicao", ARQ_DPL_CONDPGTO, [&] { return m_dados.LocalizaCondicaoPagamento(kEmpresa, 1, &c); }, false,
         "Não foi possivel criar localmente o Arquivo de Condições de Pagamento do ECF Duplano."},
        {"LeCondicao", ARQ_DPL_CONDPGTO, [&] { return m_dados.LeCondicaoPagamento(kEmpresa, 1, &c); }, false, ""},
        {"Itens", ARQ_DPL_CONDPGTO_ITENS,
         [&] { return m_dados.ListaItensCondicaoPagamento(kEmpresa, 1, 1, &itens); }, false,
         "Não foi possivel criar localmente o Arquivo de Itens de Condições de Pagamento do ECF Duplano."},
        {"FormasResumido", ARQ_DPL_FECHA_RESUMIDO_FPGTO, [&] { return m_dados.LeFormaPagamentoResumido(kEmpresa, &fr); },
         false, "Não foi possivel abrir localmente o Arquivo de Formas de Pagamento Resumido do ECF Duplano."},
        {"Cartoes", ARQ_DPL_FECHA_RESUMIDO_CARTAO,
         [&] { return m_dados.ListaFormaPagamentoResumidoCartoes(kEmpresa, &cartoes); }, true,
         "Não foi possivel criar localmente o Arquivo de Formas de Pagamento Resumido - Cartões do ECF Duplano."},
        {"CondResumido", ARQ_DPL_FECHA_RESUMIDO_CNDPGTO,
         [&] { return m_dados.LeCondicaoPagamentoResumido(kEmpresa, &cr); }, false,
         "Não foi possivel abrir localmente o Arquivo de Condições de Pagamento Resumido do ECF Duplano."},
    };
    // This pass must run before the folders are created. Clearing the box on each turn ties the
    // count to one call.
    for (const Caso& k : casos) {
        m_caixa->Clear();
        EXPECT_EQ(k.chamada(), k.ausente) << k.nome;
        EXPECT_EQ(m_caixa->count(), 0u) << k.nome;
    }
    for (uint16_t n : {ARQ_DPL_FORMAPGTO, ARQ_DPL_CONDPGTO, ARQ_DPL_CONDPGTO_ITENS, ARQ_DPL_FECHA_RESUMIDO_FPGTO,
                       ARQ_DPL_FECHA_RESUMIDO_CARTAO, ARQ_DPL_FECHA_RESUMIDO_CNDPGTO})
        fs::create_directories(Caminho(n));
    for (const Caso& k : casos) {
        m_caixa->Clear();
        // False for the whole table, also for Cartoes, which returned true in the first pass: an
        // absent file means no cards, but one that cannot be opened is a failure.
        EXPECT_FALSE(k.chamada()) << k.nome;
        if (k.caixa.empty()) {
            EXPECT_EQ(m_caixa->count(), 0u) << k.nome;
        } else {
            ASSERT_EQ(m_caixa->count(), 1u) << k.nome;
            EXPECT_EQ(m_caixa->last().text, k.caixa);
            EXPECT_EQ(m_caixa->last().caption, "Tovra ECF - Duplano");
            EXPECT_EQ(m_caixa->last().type, static_cast<UINT>(MB_OK | MB_ICONERROR | MB_SYSTEMMODAL));
        }
    }
}
