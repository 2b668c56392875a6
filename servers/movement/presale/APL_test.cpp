/*
 * Exercises the pre-sale store against real files in a temporary company folder, with the services
 * replaced by lambdas and the clock held at 31/07/2014. The fixture opens one store per test. The
 * tests save through it, then check both what it reads back and the raw bytes on disk, so the
 * record layouts are pinned as well as the behaviour. Sequence numbers come from a journal whose
 * state is shared by the whole process, so setup clears it before the store is opened. One test
 * forks two processes to check that concurrent changes to the same pre-sales both survive.
 */
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "servers/master/testing/TabrinTeste.h"
#include "servers/movement/presale/APLBase.h"
#include "servers/movement/presale/ZTJQ_APL.h"

namespace {

// Builds the failure code of a message number: the number fills the low bits under 0x8004. E(2074)
// is 0x8004081A, since 2074 is 0x81A.
HRESULT E(int n) { return static_cast<HRESULT>(0x80040000u | unsigned(n)); }

// What the fake product services answer. valor is an amount per unit with four decimals (10000 is
// 1.0000) and aliquota a percentage with two (1000 is 10.00 %). A test may change them after the
// store is open, because the lambdas read them at each call.
struct Produtos {
    uint8_t ipi = 0;
    int64_t valor = 0;
    uint16_t aliquota = 0;
};

class APL : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        // The journal's knowledge is static and would outlive the previous test's folder. Without
        // this, numbers could go on from another test instead of starting at 1.
        CZTSequenciaJQ::EsqueceTudo();
        Liga(m_base);
    }
    void Liga(CAPLBase& base) {
        // The services must be in place before Inicializa, so that the store works with the fakes
        // from its opening.
        base.DefineServicos(Servicos());
        ASSERT_EQ(base.Inicializa("LOJA", 1, 1), S_OK);
    }
    ServicosAPL Servicos() {
        ServicosAPL s;
        s.leMestre = [](const std::string&, uint16_t, int32_t, _REG_JQ_MESTREPS* m) {
            // Payment form 5 differs from the 2 that PreVenda puts in its instalments, so a test
            // can tell an instalment created from the master record from one the caller gave.
            m->iPonteiroFormaPgtoPadrao = 5;
            m->iDataInicialSistema = MontaDMA(1, 1, 2014);
            return S_OK;
        };
        s.verificaFilialUsuario = [](const std::string&, uint16_t, int32_t) { return S_OK; };
        s.abreProdutos = [](const std::string&, uint16_t, int32_t) { return S_OK; };
        s.leTabelaPreco = [this](uint16_t, uint8_t* r) {
            r[kTabelaPrecoIPI] = m_produtos.ipi;
            return S_OK;
        };
        s.consultaIPI = [this](const uint8_t*, uint8_t* r) {
            // The answer is a plain byte buffer, so the fields are copied to their offsets instead
            // of being written through typed pointers, which could be misaligned.
            std::memcpy(r + kIPIValor, &m_produtos.valor, 8);
            std::memcpy(r + kIPIAliquota, &m_produtos.aliquota, 2);
            return S_OK;
        };
        s.fechaProdutos = [] {};
        return s;
    }
    // Emitted today (31/07/2014), as a client that read it writes it back.
    static tagREG_JQ_APLPS PreVenda(int itens = 2, int parcelas = 1) {
        tagREG_JQ_APLPS r{};
        r.iDataEmissao = MontaDMA(31, 7, 2014);
        r.iPonteiroFilial = 1;
        r.iPonteiroECF = 3;
        for (int k = 0; k < itens; ++k) {
            tagREG_JQ_ITENS_APLPS i{};
            // Quantities have four decimals and unit prices eight: the first item is 1.0000 at
            // 2.50, the second 2.0000 at 2.50.
            i.vQuantidade = 10000 * (k + 1);
            i.vValorUnitario = 250000000;
            i.regPosProduto.lPonteiroProduto = 40 + k;
            r.pRegItensAPLps.push_back(i);
        }
        for (int k = 0; k < parcelas; ++k) {
            tagREG_JQ_PARCELAS_APLPS p{};
            p.vValorParcela = 50000;
            p.iPonteiroFormaPgto = 2;
            r.pRegParcelasAPLps.push_back(p);
        }
        // The counts must match the vectors, or the save is refused with 2074. A test that adds or
        // removes items has to update them too.
        r.iQtdItens = static_cast<uint16_t>(itens);
        r.iQtdParcelas = static_cast<uint16_t>(parcelas);
        return r;
    }
    // Key 0 creates a pre-sale, any other key rewrites that one. A failed save is reported but
    // does not stop the test, and the returned key is then not usable.
    uint32_t Grava(const tagREG_JQ_APLPS& r, uint32_t chave = 0) {
        uint32_t saida = 0;
        EXPECT_EQ(m_base.GravarPreVenda(chave, &r, &saida), S_OK);
        return saida;
    }
    std::string Arquivo(const std::string& nome) { return ConteudoArquivo(m_pasta + nome); }
    // Record 0 of each file is a header, hence the minus one: 336 bytes of 168-byte records are
    // one pre-sale. An absent or empty file would give -1.
    int Registros(const std::string& nome, size_t tamanho) { return int(Arquivo(nome).size() / tamanho) - 1; }

    // Sets the month of new pre-sales, the day written in the journal and the print day, so the
    // file names and dates expected by the tests hold whatever the real date is.
    ZTClockOverride m_relogio{31, 7, 2014, 10, 0};
    std::string m_pasta;
    CAPLBase m_base;
    Produtos m_produtos;
};

TEST_F(APL, PreVendaNosQuatroArquivosDoMes) {
    tagREG_JQ_APLPS r = PreVenda();
    std::memset(r.cMensagemVendedor, 'M', sizeof r.cMensagemVendedor);  // 512 bytes, no zero
    std::memcpy(r.pRegItensAPLps[0].cComplemento, "ABCDEFGHIJKLMNOP", 16);
    // A wrong owner on purpose: the save replaces it with the position of the pre-sale, and both
    // items read back as 1.
    r.pRegItensAPLps[0].lPonteiroAPL = 99;
    std::memset(r.pRegParcelasAPLps[0].cFiller, 0x5A, 16);
    r.cECFNF = 4;
    r.cMesclado = 1;
    // The message is written by GravaAPL; GravarPreVenda keeps the pointer given.
    int32_t posicao = 0;
    r.iDataEmissao = MontaDMA(31, 7, 2014);
    ASSERT_EQ(m_base.GravaAPL(0, r, &posicao), S_OK);
    ASSERT_EQ(posicao, 1);
    const MA ma = MontaMA(7, 2014);
    for (const char* nome : {"JQAP0714.DAT", "JQIA0714.DAT", "JQPA0714.DAT", "JQMA0714.DAT"})
        EXPECT_FALSE(Arquivo(nome).empty()) << nome;
    const std::string ap = Arquivo("JQAP0714.DAT");
    ASSERT_EQ(ap.size(), 2u * 168);
    EXPECT_EQ(LeCampo<uint32_t>(ap, 168 + 40), 512u);  // the first text starts at its length + 1
    const std::string ma_ = Arquivo("JQMA0714.DAT");
    // A 512-byte header block and one 512-byte text. The 512 letters given are cut to 511, so the
    // last byte, 1023, is the terminator.
    ASSERT_EQ(ma_.size(), 1024u);
    EXPECT_EQ(ma_.substr(512, 511), std::string(511, 'M'));
    EXPECT_EQ(ma_[1023], '\0');
    const std::string pa = Arquivo("JQPA0714.DAT");
    // The filler of the first instalment, at offset 16 of its 32-byte record, went in as 0x5A and
    // must reach the disk as zeros.
    EXPECT_EQ(pa.substr(32 + 16, 16), std::string(16, '\0'));
    const std::string ia = Arquivo("JQIA0714.DAT");
    EXPECT_EQ(ia.substr(128 + 63, 16), std::string("ABCDEFGHIJKLMNO") + '\0');

    uint32_t chave = MontaChaveMA(ma, 1);
    // The month takes the low 12 bits of the key and the record number lies above them.
    EXPECT_EQ(chave & 0xFFF, ma);
    tagREG_JQ_APLPS lido{};
    ASSERT_EQ(m_base.LerChaves(1, &chave, 1, &lido), S_OK);
    EXPECT_EQ(lido.lPosFisica, 1u);
    EXPECT_EQ(std::string(lido.cMensagemVendedor), std::string(511, 'M'));
    EXPECT_EQ(lido.cECFNF, 4);
    EXPECT_EQ(lido.cStatus, 0);
    EXPECT_EQ(lido.cMesclado, 1);
    ASSERT_EQ(lido.pRegItensAPLps.size(), 2u);
    for (const auto& i : lido.pRegItensAPLps) EXPECT_EQ(i.lPonteiroAPL, 1);
    EXPECT_STREQ(lido.pRegItensAPLps[0].cComplemento, "ABCDEFGHIJKLMNO");
    ASSERT_EQ(lido.pRegParcelasAPLps.size(), 1u);
    EXPECT_EQ(lido.pRegParcelasAPLps[0].lPonteiroAPL, 1);
    EXPECT_EQ(lido.pRegParcelasAPLps[0].cFiller[0], 0);
    EXPECT_EQ(lido.lNumeroSeqAPL, 1u);

    // GravarPreVenda of a new pre-sale: today's month, key with the MA.
    const uint32_t nova = Grava(PreVenda());
    EXPECT_EQ(nova, MontaChaveMA(ma, 2));
    tagREG_JQ_APLPS segunda{};
    ASSERT_EQ(m_base.LeAPL(2, ma, &segunda), S_OK);
    EXPECT_EQ(segunda.iDataEmissao, MontaDMA(31, 7, 2014));
    EXPECT_EQ(segunda.lNumeroSeqAPL, 2u);

    // A month without files reads as a zero record.
    tagREG_JQ_APLPS vazio{};
    EXPECT_EQ(m_base.LeAPL(1, MontaMA(8, 2014), &vazio), S_OK);
    EXPECT_EQ(vazio.iDataEmissao, 0);
}

TEST_F(APL, ContagensArgumentosECompilacao) {
    tagREG_JQ_APLPS r = PreVenda();
    // Five declared against two present. The save is refused before the files are created, and the
    // output key, 7 on entry, is cleared.
    r.iQtdItens = 5;
    uint32_t chave = 7;
    EXPECT_EQ(m_base.GravarPreVenda(0, &r, &chave), E(2074));
    EXPECT_EQ(chave, 0u);
    int32_t pos = 0;
    r.iDataEmissao = MontaDMA(31, 7, 2014);
    EXPECT_EQ(m_base.GravaAPL(0, r, &pos), E(2074));
    EXPECT_TRUE(Arquivo("JQAP0714.DAT").empty());
    // The counts are still wrong here, yet the answer is 2136: the output pointer is checked
    // before them.
    EXPECT_EQ(m_base.GravarPreVenda(0, &r, nullptr), E(2136));
    EXPECT_EQ(m_base.BuscarChaves(nullptr), E(2074));
    EXPECT_EQ(m_base.GravarPreVenda(MontaChaveMA(0, 3), &r, &chave), E(2074));  // counts first

    CZTJQ_APL objeto;
    tagREG_JQ_APLPS lido{};
    EXPECT_EQ(objeto.LerPreVenda(1, &lido), static_cast<HRESULT>(0x8004081Bu));
    EXPECT_EQ(objeto.Inicializa("LOJA", 1, 1, 1306), static_cast<HRESULT>(0x8004075Eu));
    EXPECT_FALSE(objeto.Base().Inicializado());

    // The upgrade's step journal under the mark: writers stop.
    std::ofstream(m_pasta + "JQATUVER.DAT") << "x";
    // The assignment restores correct counts first, so 2081 can only come from the journal file
    // and not from the earlier mismatch.
    EXPECT_EQ(m_base.GravarPreVenda(0, &(r = PreVenda()), &chave), E(2081));
}

TEST_F(APL, JornalDeNumerosPorFilialComCaudaRasgada) {
    CZTSequenciaJQ jornal("JQSEQAPL.DAT");
    uint32_t n = 0;
    ASSERT_EQ(jornal.Obtem(m_pasta, 1, 3, CZTSequenciaJQ::Forma::CopiaUltimo, &n), 0);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(jornal.Obtem(m_pasta, 2, 4, CZTSequenciaJQ::Forma::CopiaUltimo, &n), 0);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(jornal.Obtem(m_pasta, 2, 9, CZTSequenciaJQ::Forma::CopiaUltimo, &n), 0);
    EXPECT_EQ(n, 2u);
    std::string j = Arquivo("JQSEQAPL.DAT");
    // The zero record plus three numbers, 16 bytes each. Branch 2 counts apart from branch 1, and
    // its second record still carries ECF 4 although 9 was asked for.
    ASSERT_EQ(j.size(), 4u * 16);
    EXPECT_EQ(LeCampo<uint16_t>(j, 3 * 16 + 10), 4);  // the branch's previous ECF is kept
    EXPECT_EQ(LeCampo<uint16_t>(j, 3 * 16 + 8), MontaDMA(31, 7, 2014));
    // Novo continues the same count but writes the ECF given, so record 4 holds 9 where
    // CopiaUltimo left 4.
    ASSERT_EQ(jornal.Obtem(m_pasta, 2, 9, CZTSequenciaJQ::Forma::Novo, &n), 0);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(LeCampo<uint16_t>(Arquivo("JQSEQAPL.DAT"), 4 * 16 + 10), 9);
    ASSERT_EQ(jornal.Obtem(m_pasta, 3, 1, CZTSequenciaJQ::Forma::Novo, &n), 0);
    EXPECT_EQ(n, 1u);

    // A crash left 7 bytes of a record; another process (nothing known) goes on.
    {
        // Six whole records make 96 bytes and the fragment brings them to 103. The next number
        // must leave 112, seven whole records, so the fragment takes no room of its own. The inner
        // block closes the stream, which puts the bytes on disk before the journal is read.
        std::ofstream f(m_pasta + "JQSEQAPL.DAT", std::ios::binary | std::ios::app);
        f.write("\x63\x00\x00\x00\x00\x00\x00", 7);
    }
    CZTSequenciaJQ::EsqueceTudo();
    ASSERT_EQ(jornal.Obtem(m_pasta, 2, 9, CZTSequenciaJQ::Forma::CopiaUltimo, &n), 0);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(Arquivo("JQSEQAPL.DAT").size(), 7u * 16);
    // The process that knew the journal before the tail agrees.
    ASSERT_EQ(jornal.Obtem(m_pasta, 2, 9, CZTSequenciaJQ::Forma::CopiaUltimo, &n), 0);
    EXPECT_EQ(n, 5u);
    // A journal cut back to its zero record is read again.
    std::ofstream(m_pasta + "JQSEQAPL.DAT", std::ios::binary | std::ios::trunc).write(std::string(16, '\0').data(), 16);
    // The process remembers 5 for this branch, but the shortened file prevails and the count
    // restarts at 1.
    ASSERT_EQ(jornal.Obtem(m_pasta, 2, 9, CZTSequenciaJQ::Forma::CopiaUltimo, &n), 0);
    EXPECT_EQ(n, 1u);
}

// Status rules when an existing pre-sale is saved again: from 0 each status is accepted, 1 is
// refused with 2082 whatever the new status tried here, and 2 and 3 accept only themselves,
// refusing others with 2081. A refusal also clears the output key.
TEST_F(APL, RegrasDeEstadoDoGravarPreVenda) {
    struct Caso {
        uint8_t guardado;
        uint8_t novo;
        HRESULT esperado;
    };
    const Caso casos[] = {
        {0, 0, S_OK}, {0, 2, S_OK}, {0, 3, S_OK}, {0, 1, S_OK},
        {1, 0, E(2082)}, {1, 1, E(2082)}, {1, 2, E(2082)},
        {2, 2, S_OK}, {2, 0, E(2081)}, {2, 3, E(2081)},
        {3, 3, S_OK}, {3, 0, E(2081)}, {3, 2, E(2081)},
    };
    for (const Caso& c : casos) {
        tagREG_JQ_APLPS r = PreVenda();
        r.cStatus = c.guardado;
        // A new pre-sale is stored with the status given, which is how each starting state is set
        // up without cancelling or deleting.
        const uint32_t chave = Grava(r);
        r.cStatus = c.novo;
        uint32_t saida = 0;
        EXPECT_EQ(m_base.GravarPreVenda(chave, &r, &saida), c.esperado) << int(c.guardado) << "->" << int(c.novo);
        EXPECT_EQ(saida, c.esperado == S_OK ? chave : 0u);
    }
    // cECFNF may only grow; a print day may not be cleared.
    tagREG_JQ_APLPS r = PreVenda();
    r.cECFNF = 2;
    r.iDataImpressao = MontaDMA(30, 7, 2014);
    const uint32_t chave = Grava(r);
    uint32_t saida = 0;
    r.cECFNF = 1;
    EXPECT_EQ(m_base.GravarPreVenda(chave, &r, &saida), E(2081));
    r.cECFNF = 2;
    r.iDataImpressao = 0;
    EXPECT_EQ(m_base.GravarPreVenda(chave, &r, &saida), E(2081));
    // With both fields back at their stored values the save passes, which shows that each refusal
    // above came from the one field changed.
    r.iDataImpressao = MontaDMA(30, 7, 2014);
    EXPECT_EQ(m_base.GravarPreVenda(chave, &r, &saida), S_OK);
    // Bad keys.
    EXPECT_EQ(m_base.GravarPreVenda(MontaChaveMA(MontaMA(7, 2014), 0), &r, &saida), E(2081));
    EXPECT_EQ(m_base.GravarPreVenda(MontaChaveMA(0, 1), &r, &saida), E(2081));

    // GravaAPL never brings back a deleted pre-sale.
    tagREG_JQ_APLPS excluida = PreVenda();
    const uint32_t k = Grava(excluida);
    const int32_t pos = int32_t(NumeroDaChaveMA(k));
    // This one was not printed, so deletion blanks the record and leaves status 1. Saving over it
    // with status 0 must fail rather than reuse the position.
    ASSERT_EQ(m_base.ExcluiAPL(pos, MontaMA(7, 2014)), S_OK);
    excluida.iDataEmissao = MontaDMA(31, 7, 2014);
    int32_t out = 0;
    EXPECT_EQ(m_base.GravaAPL(pos, excluida, &out), E(2082));
}

// A pre-sale with a coupon number is not rewritten by GravaAPL: the save appends record 2 with the
// next sequence number, and the 168 bytes of record 1 stay as they were.
TEST_F(APL, GravaAPLDePreVendaComCupomCriaOutra) {
    tagREG_JQ_APLPS r = PreVenda();
    r.lNumeroCupom = 123;
    const uint32_t chave = Grava(r);
    const int antes = Registros("JQAP0714.DAT", 168);
    tagREG_JQ_APLPS lido{};
    ASSERT_EQ(m_base.LeAPL(int32_t(NumeroDaChaveMA(chave)), MontaMA(7, 2014), &lido), S_OK);
    const std::string velho = Arquivo("JQAP0714.DAT").substr(168 * NumeroDaChaveMA(chave), 168);
    int32_t pos = 0;
    ASSERT_EQ(m_base.GravaAPL(int32_t(NumeroDaChaveMA(chave)), lido, &pos), S_OK);
    EXPECT_EQ(pos, antes + 1);
    EXPECT_EQ(Arquivo("JQAP0714.DAT").substr(168 * NumeroDaChaveMA(chave), 168), velho);
    tagREG_JQ_APLPS copia{};
    ASSERT_EQ(m_base.LeAPL(pos, MontaMA(7, 2014), &copia), S_OK);
    EXPECT_EQ(copia.lNumeroSeqAPL, lido.lNumeroSeqAPL + 1);
    EXPECT_EQ(copia.iQtdItens, 2);
}

// Marking the print day works in place even with a coupon number, where GravaAPL would append a
// copy. The sequence number stays too.
TEST_F(APL, ImpressaoMarcaODiaNoLugar) {
    tagREG_JQ_APLPS r = PreVenda();
    r.lNumeroCupom = 55;
    r.cECFNF = 1;
    const uint32_t chave = Grava(r);
    const int32_t pos = int32_t(NumeroDaChaveMA(chave));
    const int antes = Registros("JQAP0714.DAT", 168);
    ASSERT_EQ(m_base.MarcaImpressao(pos, MontaMA(7, 2014)), S_OK);
    EXPECT_EQ(Registros("JQAP0714.DAT", 168), antes);
    tagREG_JQ_APLPS lido{};
    ASSERT_EQ(m_base.LeAPL(pos, MontaMA(7, 2014), &lido), S_OK);
    EXPECT_EQ(lido.iDataImpressao, MontaDMA(31, 7, 2014));
    EXPECT_EQ(lido.lNumeroSeqAPL, 1u);
    // Two days later a second print leaves the first day, 31/07, in the record. The key month
    // remains July although the clock is now in August.
    ZTClockOverride depois(2, 8, 2014, 9, 0);
    ASSERT_EQ(m_base.MarcaImpressao(pos, MontaMA(7, 2014)), S_OK);
    ASSERT_EQ(m_base.LeAPL(pos, MontaMA(7, 2014), &lido), S_OK);
    EXPECT_EQ(lido.iDataImpressao, MontaDMA(31, 7, 2014));
    EXPECT_EQ(Registros("JQAP0714.DAT", 168), antes);
}

// Traces the order recomputation. Without tax: 2 x 10.00 less 2 x 0.5050 is 18.99, stored as
// 189900. With 1.00 of tax per unit the price becomes 11.00, so 22.00 less 1.01 is 20.99, and the
// tax total is 2.00. The 10.00 % rate gives the same 1.00 because it applies to the price before
// discount.
TEST_F(APL, CaminhoDoPedidoRecalculaItens) {
    struct Caso {
        uint8_t ipi;
        int64_t valor;
        uint16_t aliquota;
        int64_t unitario8, final4, totalIPI4;
    };
    // Unit 10.00, discount 0.50501234 per unit kept as 0.5050, quantity 2.
    const Caso casos[] = {
        {0, 0, 0, 1000000000, 189900, 0},
        {1, 10000, 0, 1100000000, 209900, 20000},      // V = 1.0000 per unit
        {1, 0, 1000, 1100000000, 209900, 20000},       // R = 10.00 %
        {1, 0, 0, 1000000000, 189900, 0},
    };
    for (const Caso& c : casos) {
        m_produtos = {c.ipi, c.valor, c.aliquota};
        // No instalments are given, so the single one read back was made by the recomputation: the
        // whole total, the master's payment form, due on the emission day.
        tagREG_JQ_APLPS r = PreVenda(1, 0);
        r.iDataEmissao = MontaDMA(31, 7, 2014);
        // The order key is what sends GravaAPL through the recomputation; the other tests leave it
        // at zero and their values are kept.
        r.lChavePedido = 77;
        r.pRegItensAPLps[0].vQuantidade = 20000;
        r.pRegItensAPLps[0].vValorUnitario = 1000000000;
        r.pRegItensAPLps[0].vValorDescUnit = 50501234;
        int32_t pos = 0;
        ASSERT_EQ(m_base.GravaAPL(0, r, &pos), S_OK);
        tagREG_JQ_APLPS lido{};
        ASSERT_EQ(m_base.LeAPL(pos, MontaMA(7, 2014), &lido), S_OK);
        ASSERT_EQ(lido.pRegItensAPLps.size(), 1u);
        const auto& i = lido.pRegItensAPLps[0];
        EXPECT_EQ(i.vValorDescUnit, 50500000) << int(c.ipi);
        EXPECT_EQ(i.vValorUnitario, c.unitario8) << c.valor << "/" << c.aliquota;
        EXPECT_EQ(i.vValorFinalVenda, c.final4) << c.valor << "/" << c.aliquota;
        EXPECT_EQ(i.vValorTotalIPI, c.totalIPI4) << c.valor << "/" << c.aliquota;
        EXPECT_EQ(lido.vValorDescItens, 10100);
        EXPECT_EQ(lido.vValorTotal, i.vValorFinalVenda);
        ASSERT_EQ(lido.pRegParcelasAPLps.size(), 1u);
        EXPECT_EQ(lido.pRegParcelasAPLps[0].vValorParcela, lido.vValorTotal);
        EXPECT_EQ(lido.pRegParcelasAPLps[0].iPonteiroFormaPgto, 5);
        EXPECT_EQ(lido.pRegParcelasAPLps[0].iDataVencimento, MontaDMA(31, 7, 2014));
        EXPECT_NE(lido.lNumeroSeqAPL, 0u);
    }
}

// Two processes work through the same 100 pre-sales, one cancelling and one replacing the items.
// In either order each must end cancelled and with the three new items: a cancel that wrote back
// an old copy would restore the single original item.
TEST_F(APL, CancelamentoNaoDesfazEdicaoConcorrente) {
    constexpr int kN = 100;
    std::vector<uint32_t> chaves;
    for (int k = 0; k < kN; ++k) chaves.push_back(Grava(PreVenda(1, 0)));
    // Process A cancels, process B saves edited items, each with its own store object.
    auto processo = [this](auto corpo) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The store is created after the fork, so each process opens its own. _exit skips
            // destructors and the test framework's teardown, which belong to the parent; the exit
            // code is the child's only report.
            CAPLBase base;
            base.DefineServicos(Servicos());
            _exit(base.Inicializa("LOJA", 1, 1) == S_OK && corpo(base) ? 0 : 1);
        }
        return pid;
    };
    const pid_t editor = processo([&](CAPLBase& b) {
        for (uint32_t chave : chaves) {
            tagREG_JQ_APLPS r = PreVenda(3, 0);
            for (auto& i : r.pRegItensAPLps) i.vValorUnitario = 777;
            uint32_t saida = 0;
            // A cancel that came first makes the edit a status change the rules refuse.
            if (FAILED(b.GravarPreVenda(chave, &r, &saida))) {
                // Status 0 over a stored 2 is refused, so the edit is repeated as cancelled, which
                // the rules accept. If the edit came first, the cancel finds the new items and
                // changes the status.
                r.cStatus = 2;
                if (b.GravarPreVenda(chave, &r, &saida) != S_OK) return false;
            }
        }
        return true;
    });
    const pid_t cancelador = processo([&](CAPLBase& a) {
        for (uint32_t chave : chaves)
            if (a.CancelarPreVenda(chave) != S_OK) return false;
        return true;
    });
    for (pid_t pid : {editor, cancelador}) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    for (uint32_t chave : chaves) {
        tagREG_JQ_APLPS lido{};
        ASSERT_EQ(m_base.LerChaves(1, &chave, 1, &lido), S_OK);
        ASSERT_EQ(lido.pRegItensAPLps.size(), 3u);
        EXPECT_EQ(lido.pRegItensAPLps[2].vValorUnitario, 777);
        EXPECT_EQ(lido.cStatus, 2);
    }
    // Deleted and Z-cancelled pre-sales are not cancelled.
    tagREG_JQ_APLPS z = PreVenda();
    z.cStatus = 3;
    EXPECT_EQ(m_base.CancelarPreVenda(Grava(z)), E(2081));
    EXPECT_EQ(m_base.CancelarPreVenda(0), E(2074));
}

// Deletion depends on printing. An unprinted pre-sale is zeroed except for status 1 at offset 73,
// and its two 128-byte items are zeroed with it. A printed one gets status 1 and keeps its items.
TEST_F(APL, ExclusaoComESemImpressao) {
    const uint32_t k1 = Grava(PreVenda());
    tagREG_JQ_APLPS impressa = PreVenda();
    impressa.iDataImpressao = MontaDMA(30, 7, 2014);
    const uint32_t k2 = Grava(impressa);
    const MA ma = MontaMA(7, 2014);
    ASSERT_EQ(m_base.ExcluiAPL(int32_t(NumeroDaChaveMA(k1)), ma), S_OK);
    ASSERT_EQ(m_base.ExcluiAPL(int32_t(NumeroDaChaveMA(k2)), ma), S_OK);
    const std::string ap = Arquivo("JQAP0714.DAT");
    std::string esperado(168, '\0');
    esperado[73] = 1;
    EXPECT_EQ(ap.substr(168 * NumeroDaChaveMA(k1), 168), esperado);
    EXPECT_EQ(Arquivo("JQIA0714.DAT").substr(128, 256), std::string(256, '\0'));
    tagREG_JQ_APLPS lido{};
    ASSERT_EQ(m_base.LeAPL(int32_t(NumeroDaChaveMA(k2)), ma, &lido), S_OK);
    EXPECT_EQ(lido.cStatus, 1);
    EXPECT_EQ(lido.pRegItensAPLps.size(), 2u);
    EXPECT_EQ(m_base.ExcluiAPL(0, ma), E(2074));
}

TEST_F(APL, BuscasPorFiltro) {
    tagREG_JQ_APLPS r = PreVenda();
    // Each save uses key 0, so reusing r gives three records: 1 is open, 2 is cancelled, 3 is open
    // and merged with cECFNF 1.
    Grava(r);
    r.cStatus = 2;
    Grava(r);
    r.cStatus = 0;
    r.cECFNF = 1;
    r.cMesclado = 1;
    Grava(r);
    tagREG_FITLRO_JQ_APLPS f{};
    f.iMA = MontaMA(7, 2014);
    tagREG_PTRS_JQ_APLPS p;
    ASSERT_EQ(m_base.BuscaPonteiros(f, &p), S_OK);
    // A filter with only the month set finds the open and the cancelled one but leaves out record
    // 3. Status 99 brings all three.
    EXPECT_EQ(p.pPonteiros, (std::vector<uint16_t>{1, 2}));
    f.cStatus = 99;
    ASSERT_EQ(m_base.BuscaPonteiros(f, &p), S_OK);
    EXPECT_EQ(p.iQtd, 3);
    f.cStatus = 0;
    f.cMesclado = 1;
    f.cECFNF = 5;  // only the merged one, whatever its document
    ASSERT_EQ(m_base.BuscaPonteiros(f, &p), S_OK);
    EXPECT_EQ(p.pPonteiros, (std::vector<uint16_t>{3}));
    tagREG_TAB_JQ_APLPS t;
    ASSERT_EQ(m_base.BuscaRegistros(f.iMA, p, &t), S_OK);
    ASSERT_EQ(t.iQtd, 1);
    EXPECT_EQ(t.RegAPLps[0].cMesclado, 1);

    tagREG_FITLRO_JQ_APLPS filtro{};
    // Status 98 selects just the cancelled record. The filter gives no month, and the key comes
    // back for July 2014, the month of the clock.
    filtro.cStatus = 98;
    m_base.SetFiltro(filtro);
    tagREG_JQ_CHAVESPS c;
    ASSERT_EQ(m_base.BuscarChaves(&c), S_OK);
    EXPECT_EQ(c.pulChaves, (std::vector<uint32_t>{MontaChaveMA(MontaMA(7, 2014), 2)}));
}

}  // namespace
