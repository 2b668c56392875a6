/*
 * Exercises the export layout methods of CMestreBase against real files: headers with their items,
 * search by name, position limits, lines by model, and a header's trip through the process
 * boundary's serializer. The fixture prepares a company folder and initializes m_base before each
 * test, so a test starts without layout files. Results are checked through the read methods and,
 * for headers and items, also through the raw size or bytes of the data files, which shows whether
 * a write appended, rewrote or did nothing.
 */
#include <cstring>
#include <string>
#include <vector>

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/dates/ZTClockOverride.h"
#include "platform/com/ComWire.h"
#include "servers/master/MestreBase.h"
#include "servers/master/testing/TabrinTeste.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

class MestreLayout : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        m_base.Inicializa("LOJA", 1, PreparaEmpresaComSessao("LOJA", {1}), kCompilacaoMestre);
    }
    // Builds a header whose count agrees with its items, which are numbered 100, 101 and so on.
    // The item pointer is left for the writer to fill in. Tests that need a mismatch change byte
    // 22 or the items afterwards.
    static tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS Cabecalho(uint16_t filial, uint16_t ecf, uint16_t modelo,
                                                              const std::string& nome, int itens) {
        tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS c;
        std::memcpy(c.cDados + 12, &modelo, 2);
        std::memcpy(c.cDados + 14, &filial, 2);
        std::memcpy(c.cDados + 16, &ecf, 2);
        std::memcpy(c.cDados + 62, nome.data(), std::min<size_t>(nome.size(), 50));
        for (int i = 0; i < itens; ++i) {
            tagREG_JQ_LAYOUT_EXPORTACAO_ITENSPS item{};
            const uint16_t codigo = static_cast<uint16_t>(100 + i);
            std::memcpy(item.cDados, &codigo, 2);
            // All 32 bytes are filled, so the text arrives without an ending zero and the writer
            // must cut it.
            std::memset(item.cDados + 24, 'd', 32);   // 31 kept
            c.itens.push_back(item);
        }
        const uint16_t qtd = static_cast<uint16_t>(itens);
        std::memcpy(c.cDados + 22, &qtd, 2);
        return c;
    }
    static uint16_t U16(const uint8_t* d, size_t o) {
        uint16_t v = 0;
        std::memcpy(&v, d + o, 2);
        return v;
    }

    // Members are built before SetUp runs, so the clock is already fixed when m_base is
    // initialized.
    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    std::string m_pasta;
    CMestreBase m_base;
};

TEST_F(MestreLayout, CabecalhoRegravadoComMenosItensAnexaCopiaNova) {
    int32_t pos = 0;
    ASSERT_EQ(m_base.GravaLayoutExportacaoCabecalho(0, Cabecalho(1, 2, 3, "Vendas", 3), &pos), S_OK);
    EXPECT_EQ(pos, 1);
    // Position 1 rewrites the header in place, while its two items are appended as 4 and 5 after
    // the first three.
    ASSERT_EQ(m_base.GravaLayoutExportacaoCabecalho(1, Cabecalho(1, 2, 3, "Vendas", 2), &pos), S_OK);
    EXPECT_EQ(pos, 1);
    tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS lido;
    int32_t posLida = 0;
    ASSERT_EQ(m_base.LeLayoutExportacaoCabecalho(1, &lido, &posLida), S_OK);
    EXPECT_EQ(posLida, 1);
    EXPECT_EQ(U16(lido.cDados, 22), 2);
    ASSERT_EQ(lido.itens.size(), 2u);
    EXPECT_EQ(U16(lido.itens[1].cDados, 0), 101);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lido.itens[0].cDados + 24)), std::string(31, 'd'));
    EXPECT_EQ(ConteudoArquivo(m_pasta + "JQLEXPIT.DAT").size(), 6u * 128);   // record 0 and 5 items
    // Still one header after record 0: the second save did not append.
    EXPECT_EQ(ConteudoArquivo(m_pasta + "JQLEXPCB.DAT").size(), 2u * 280);
    // By branch, ECF and model.
    ASSERT_EQ(m_base.LeLayoutExportacaoCabecalhoECF(1, 2, 3, &lido, &posLida), S_OK);
    EXPECT_EQ(posLida, 1);
    EXPECT_EQ(lido.itens.size(), 2u);
    // Nothing stored has model 4, which is a success with position 0, while branch 0 below is a
    // bad argument.
    ASSERT_EQ(m_base.LeLayoutExportacaoCabecalhoECF(1, 2, 4, &lido, &posLida), S_OK);
    EXPECT_EQ(posLida, 0);
    EXPECT_EQ(m_base.LeLayoutExportacaoCabecalhoECF(0, 2, 3, &lido, &posLida), static_cast<HRESULT>(0x8004081Au));
    // A header without items.
    ASSERT_EQ(m_base.GravaLayoutExportacaoCabecalho(0, Cabecalho(1, 2, 1, "Vazio", 0), &pos), S_OK);
    ASSERT_EQ(m_base.LeLayoutExportacaoCabecalho(static_cast<uint16_t>(pos), &lido, &posLida), S_OK);
    EXPECT_TRUE(lido.itens.empty());
    EXPECT_EQ(U16(lido.cDados, 8), 0);
    int32_t qtd = 0;
    ASSERT_EQ(m_base.PegaQtdRegCabecalho(&qtd), S_OK);
    EXPECT_EQ(qtd, 2);
}

// A header whose item count disagrees with the items it carries (0 included)
// is refused and writes nothing; a count without items stores none.
TEST_F(MestreLayout, ContagemDeItensConfereComOsItens) {
    int32_t pos = 0;
    // The header carries two items, so 0, 1 and 3 cover no count, one too few and one too many.
    // The files must not even exist afterwards, as the count is checked before either is opened.
    for (const uint16_t qtd : {0, 1, 3}) {
        tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS c = Cabecalho(1, 2, 3, "Vendas", 2);
        std::memcpy(c.cDados + 22, &qtd, 2);
        EXPECT_EQ(m_base.GravaLayoutExportacaoCabecalho(0, c, &pos), static_cast<HRESULT>(0x8004081Au)) << qtd;
        EXPECT_FALSE(std::filesystem::exists(m_pasta + "JQLEXPCB.DAT")) << qtd;
        EXPECT_FALSE(std::filesystem::exists(m_pasta + "JQLEXPIT.DAT")) << qtd;
    }
    // The opposite case: a count of 3 with an empty list is accepted and stored as 0, so reading
    // back does not touch the item file.
    tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS semItens = Cabecalho(1, 2, 3, "Vendas", 0);
    const uint16_t tres = 3;
    std::memcpy(semItens.cDados + 22, &tres, 2);
    ASSERT_EQ(m_base.GravaLayoutExportacaoCabecalho(0, semItens, &pos), S_OK);
    tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS lido;
    ASSERT_EQ(m_base.LeLayoutExportacaoCabecalho(static_cast<uint16_t>(pos), &lido, &pos), S_OK);
    EXPECT_EQ(U16(lido.cDados, 22), 0);
    EXPECT_TRUE(lido.itens.empty());
}

TEST_F(MestreLayout, ExisteLayoutPeloNomeAparadoSemCaixa) {
    int32_t pos = 0;
    ASSERT_EQ(m_base.GravaLayoutExportacaoCabecalho(0, Cabecalho(1, 1, 1, "Outro", 0), &pos), S_OK);
    ASSERT_EQ(m_base.GravaLayoutExportacaoCabecalho(0, Cabecalho(1, 1, 1, "Nome", 0), &pos), S_OK);
    ASSERT_EQ(m_base.GravaLayoutExportacaoCabecalho(0, Cabecalho(1, 1, 2, "NOME", 0), &pos), S_OK);
    int32_t achado = -1;
    ASSERT_EQ(m_base.ExisteLayout("  nome  ", &achado), S_OK);
    // Records 2 and 3 both match when case is ignored; the walk stops at the lower position.
    EXPECT_EQ(achado, 2);
    ASSERT_EQ(m_base.ExisteLayout("nenhum", &achado), S_OK);
    EXPECT_EQ(achado, 0);
    EXPECT_EQ(m_base.ExisteLayout("x", nullptr), static_cast<HRESULT>(0x80040858u));
}

TEST_F(MestreLayout, PosicoesForaDaFaixa) {
    int32_t pos = 0;
    ASSERT_EQ(m_base.GravaLayoutExportacaoCabecalho(0, Cabecalho(1, 1, 1, "A", 1), &pos), S_OK);
    const std::string cab = ConteudoArquivo(m_pasta + "JQLEXPCB.DAT");
    const std::string itens = ConteudoArquivo(m_pasta + "JQLEXPIT.DAT");
    // With one header the highest position allowed is 2, for the next record; 6 would leave a gap
    // and -1 is negative.
    for (int32_t posicao : {1 + 5, -1}) {
        EXPECT_EQ(m_base.GravaLayoutExportacaoCabecalho(posicao, Cabecalho(1, 1, 1, "B", 2), &pos),
                  static_cast<HRESULT>(0x8004081Au))
            << posicao;
        // On the first pass pos still held 1 from the save above, so this shows that the refusal
        // cleared it.
        EXPECT_EQ(pos, 0);
    }
    EXPECT_EQ(ConteudoArquivo(m_pasta + "JQLEXPCB.DAT"), cab);
    // Unchanged item bytes show that the position is checked before any item is appended.
    EXPECT_EQ(ConteudoArquivo(m_pasta + "JQLEXPIT.DAT"), itens);
    // An item count that differs from the items given.
    tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS errado = Cabecalho(1, 1, 1, "C", 2);
    errado.itens.pop_back();
    EXPECT_EQ(m_base.GravaLayoutExportacaoCabecalho(0, errado, &pos), static_cast<HRESULT>(0x8004081Au));
    // Reading past the end keeps the file layer's failure and its log line.
    tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS lido;
    // The result's low 16 bits carry the file layer's code: 0x3E95 is 16021, the number the log
    // line shows.
    EXPECT_EQ(m_base.LeLayoutExportacaoCabecalho(2, &lido, &pos), static_cast<HRESULT>(0x80043E95u));
    EXPECT_NE(ConteudoArquivo(m_pasta + "JQMESLOG.DAT").find("Tentativa de ler: " + m_pasta + "JQLEXPCB.DAT, Erro: 16021"),
              std::string::npos);
    EXPECT_EQ(m_base.LeLayoutExportacaoCabecalho(0, &lido, &pos), static_cast<HRESULT>(0x8004081Au));
}

TEST_F(MestreLayout, LinhasDeExportacaoPorModelo) {
    tagREG_LISTA_LAYOUT_EXPORTACAO lista;
    ASSERT_EQ(m_base.LeLayoutExportacao(1, &lista), S_OK);
    EXPECT_EQ(lista.iQtd, 0);
    EXPECT_EQ(m_base.LeLayoutExportacao(5, &lista), static_cast<HRESULT>(0x8004081Au));
    tagREG_LISTA_LAYOUT_EXPORTACAO nova;
    // Two of the three lines are for model 1, so saving the list twice gives 2 * 2 = 4 of them.
    for (uint16_t modelo : {1, 2, 1}) {
        tagREG_JQ_LAYOUT_EXPORTACAO l{};
        std::memcpy(l.cDados, &modelo, 2);
        std::memset(l.cDados + 8, 'c', 8);    // 7 kept
        std::memset(l.cDados + 60, 'z', 30);  // reserved, not stored
        nova.registros.push_back(l);
    }
    nova.iQtd = 3;
    ASSERT_EQ(m_base.GravaLayoutExportacao(&nova), S_OK);
    ASSERT_EQ(m_base.GravaLayoutExportacao(&nova), S_OK);
    ASSERT_EQ(m_base.LeLayoutExportacao(1, &lista), S_OK);
    ASSERT_EQ(lista.iQtd, 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lista.registros[0].cDados + 8)), "ccccccc");
    // Byte 60 was 'z' in the input; it lies outside the copied fields and so reads back as 0.
    EXPECT_EQ(lista.registros[0].cDados[60], 0);
    // The list still holds three lines.
    nova.iQtd = 2;
    EXPECT_EQ(m_base.GravaLayoutExportacao(&nova), static_cast<HRESULT>(0x8004081Au));
    EXPECT_EQ(m_base.GravaLayoutExportacao(nullptr), static_cast<HRESULT>(0x80040858u));
}

// The header crosses the process boundary with its items.
TEST_F(MestreLayout, CabecalhoComItensAtravessaOFio) {
    const tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS cab = Cabecalho(3, 4, 2, "Fio", 3);
    CZtComEscrita escrita;
    ZtComEscreve(escrita, cab);
    CZtComLeitura leitura(escrita.Dados());
    tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS lido;
    ZtComLe(leitura, lido);
    // Fim shows that the reader consumed all that was written, so both sides agree on the length
    // of the header and its items.
    ASSERT_TRUE(leitura.Fim());
    EXPECT_EQ(std::memcmp(lido.cDados, cab.cDados, sizeof cab.cDados), 0);
    ASSERT_EQ(lido.itens.size(), 3u);
    EXPECT_EQ(std::memcmp(lido.itens[2].cDados, cab.itens[2].cDados, 128), 0);
}

}  // namespace
