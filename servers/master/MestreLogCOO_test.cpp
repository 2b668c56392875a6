/*
 * Runs the master store's COO log against month files in a test company's folder. The tests build
 * raw records at fixed offsets, write them through the store or straight into a file, then check
 * the bytes on disk and what the store reads back. A range of days and the search for a newest
 * record both have to cross month files. The filter set on the store stays in force for later
 * reads until it is replaced or cleared, so the order of calls within a test matters.
 */
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/Aplicativo.h"
#include "servers/master/MestreBase.h"
#include "servers/master/MestreCampos.h"
#include "servers/master/TabrinNomesArquivos.h"
#include "servers/master/testing/TabrinTeste.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

// Error 2074 as an HRESULT: the low word 0x081A is 2074 in decimal.
const HRESULT kArgumento = static_cast<HRESULT>(0x8004081Au);

// A company whose master record starts on 1 December 2025; the store is
// bound to it (its Inicializa stops at the missing cash server).
class LogCOO : public ZtRootTest {
protected:
    // The result of Inicializa is not checked, as it stops early here, but Grava must succeed. The
    // start date lies before the oldest record any test writes, 20 December 2025.
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        m_base.Inicializa("LOJA", 1, PreparaEmpresaComSessao("LOJA", {1}), kCompilacaoMestre);
        _REG_JQ_MESTREPS r{};
        r.iDataInicialSistema = MontaDMA(1, 12, 2025);
        ASSERT_EQ(m_base.Grava(r), S_OK);
    }
    // The name is joined to m_pasta as is, with no separator added. The tests take an empty string
    // to mean that the file is not there.
    std::string Arquivo(const std::string& nome) { return ConteudoArquivo(m_pasta + nome); }

    // Declared before m_base, so the clock is already fixed when the store is built and is
    // released only after the store is gone. Its day, 14 February 2026, is the one expected in a
    // made-up last record.
    ZTClockOverride m_relogio{14, 2, 2026, 9, 5};
    std::string m_pasta;
    CMestreBase m_base;
};

// The text fields sit back to back: 54 + 32 = 86, 86 + 32 = 118 and 118 + 40 = 158, where the flag
// checked after a read lies. strncpy fills the rest of a field with zeros, but a text of the full
// width would leave no terminator for Texto.
_REG_JQ_LOGCOO Registro(uint32_t coo, uint16_t dia, uint16_t ecf, uint8_t tipo, const char* computador = "",
                        const char* serial = "SERIE1") {
    _REG_JQ_LOGCOO r{};
    PoeCampoRegistro(r.cDados, 24, coo);
    PoeCampoRegistro(r.cDados, 44, dia);
    PoeCampoRegistro(r.cDados, 46, ecf);
    r.cDados[52] = tipo;
    std::strncpy(reinterpret_cast<char*>(r.cDados + 54), computador, 32);
    std::strncpy(reinterpret_cast<char*>(r.cDados + 86), serial, 32);
    std::strncpy(reinterpret_cast<char*>(r.cDados + 118), "OPERADOR", 40);
    return r;
}

std::string Texto(const _REG_JQ_LOGCOO& r, size_t offset) { return reinterpret_cast<const char*>(r.cDados + offset); }

TEST_F(LogCOO, TextosMascaradosNoDiscoEFiltroPeloComputador) {
    const uint16_t dia = MontaDMA(10, 2, 2026);
    int32_t pos = 0;
    // Position 0 appends, and pos returns where the record went: 1 here, 2 for the next.
    ASSERT_EQ(m_base.GravaLogCOO(0, Registro(5, dia, 1, 2, "CAIXA01"), &pos), S_OK);
    ASSERT_EQ(m_base.GravaLogCOO(0, Registro(6, dia, 1, 2, "CAIXA02"), &pos), S_OK);
    EXPECT_EQ(pos, 2);
    const std::string disco = Arquivo("2602LCOO.DAT");
    // Two records make three slots of 208 bytes, 624 in all, because slot 0 is not a log record;
    // record 1 therefore starts at byte 208.
    ASSERT_EQ(disco.size(), 208u * 3);
    const std::string nome = "CAIXA01";
    // The computer name is at 57 on disk, not 54 as in the interface. Each byte is compared, so a
    // single letter left in plain text fails the test.
    for (size_t i = 0; i < nome.size(); ++i) EXPECT_NE(disco[208 + 57 + i], nome[i]) << i;
    EXPECT_EQ(disco[208 + 161 + 32], '\0');

    _REG_JQ_FILTRO_LOG_COOPS filtro{};
    // Only the computer is set. The fields left at zero must not narrow the search, or CAIXA01's
    // record would be lost too.
    std::strcpy(reinterpret_cast<char*>(filtro.cDados + 43), "CAIXA01");
    ASSERT_EQ(m_base.SetFiltroLogCOO(filtro), S_OK);
    tagREG_TAB_JQ_LOGCOOPS lista;
    ASSERT_EQ(m_base.LeListaLogCOO(dia, dia, &lista), S_OK);
    ASSERT_EQ(lista.iQtd, 1);
    EXPECT_EQ(Texto(lista.registros[0], 54), "CAIXA01");
    EXPECT_EQ(Texto(lista.registros[0], 86), "SERIE1");
    EXPECT_EQ(Texto(lista.registros[0], 118), "OPERADOR");
    EXPECT_EQ(lista.registros[0].cDados[158], 1);
    ASSERT_EQ(m_base.LimparFiltroLogCOO(), S_OK);
    ASSERT_EQ(m_base.LeListaLogCOO(dia, dia, &lista), S_OK);
    EXPECT_EQ(lista.iQtd, 2);
    // Day 0: 2074 and no file.
    EXPECT_EQ(m_base.GravaLogCOO(0, Registro(7, 0, 1, 2), &pos), kArgumento);
    EXPECT_EQ(Arquivo("0000LCOO.DAT"), "");
    // A range that ends before it starts is refused, not answered with an empty list.
    EXPECT_EQ(m_base.LeListaLogCOO(dia, dia - 1, &lista), kArgumento);
}

TEST_F(LogCOO, FaixaDeDiasAtravessaOMes) {
    int32_t pos = 0;
    for (uint16_t d : {uint16_t(29), uint16_t(30), uint16_t(31)})
        ASSERT_EQ(m_base.GravaLogCOO(0, Registro(d, MontaDMA(d, 1, 2026), 1, 2), &pos), S_OK);
    // COO is the day in January and 100 plus the day in February, so the expected 30, 31, 101, 102
    // shows both the month and the order.
    for (uint16_t d : {uint16_t(1), uint16_t(2), uint16_t(3)})
        ASSERT_EQ(m_base.GravaLogCOO(0, Registro(100 + d, MontaDMA(d, 2, 2026), 1, 2), &pos), S_OK);
    tagREG_TAB_JQ_LOGCOOPS lista;
    ASSERT_EQ(m_base.LeListaLogCOO(MontaDMA(30, 1, 2026), MontaDMA(2, 2, 2026), &lista), S_OK);
    ASSERT_EQ(lista.iQtd, 4);
    const uint32_t esperados[] = {30, 31, 101, 102};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(LeCampoRegistro<uint32_t>(lista.registros[i].cDados, 24), esperados[i]);

    tagREG_PTRS_JQ_LOGCOOPS ponteiros;
    ASSERT_EQ(m_base.BuscaPonteirosLogCOO(MontaDMA(30, 1, 2026), MontaDMA(2, 2, 2026), &ponteiros), S_OK);
    ASSERT_EQ(ponteiros.lQtd, 4);
    // A pointer is a position within its own month file: 30 January is the second record of
    // January, while 1 February is the first of February. It means nothing without the matching
    // day in pData.
    EXPECT_EQ(ponteiros.pPonteiros[0], 2);
    EXPECT_EQ(ponteiros.pPonteiros[2], 1);
    // In alternation between the two months.
    tagREG_PTRS_JQ_LOGCOOPS pedido;
    // Asks for February, January, February. The answer must keep the order of the request, 101,
    // 30, 102, and not group records by file.
    pedido.pData = {ponteiros.pData[2], ponteiros.pData[0], ponteiros.pData[3]};
    pedido.pPonteiros = {ponteiros.pPonteiros[2], ponteiros.pPonteiros[0], ponteiros.pPonteiros[3]};
    pedido.lQtd = 3;
    ASSERT_EQ(m_base.BuscaRegistrosLogCOO(pedido, &lista), S_OK);
    ASSERT_EQ(lista.iQtd, 3);
    EXPECT_EQ(LeCampoRegistro<uint32_t>(lista.registros[0].cDados, 24), 101u);
    EXPECT_EQ(LeCampoRegistro<uint32_t>(lista.registros[1].cDados, 24), 30u);
    EXPECT_EQ(LeCampoRegistro<uint32_t>(lista.registros[2].cDados, 24), 102u);
}

TEST_F(LogCOO, PosicaoAlemDe16BitsResponde2080) {
    // A month file of 65,540 records written directly.
    const uint16_t dia = MontaDMA(5, 2, 2026);
    // Slot 0 stays zeroed, so record i starts at i * 208 and its COO equals its position.
    std::string arquivo(208, '\0');
    arquivo.reserve(208u * 65541);
    uint8_t d[208];
    for (uint32_t i = 1; i <= 65540; ++i) {
        m_base.ConverteLogCOOGravacao(Registro(i, dia, 1, 2), d);
        arquivo.append(reinterpret_cast<char*>(d), 208);
    }
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the store opens it.
    std::ofstream(m_pasta + "2602LCOO.DAT", std::ios::binary) << arquivo;
    _REG_JQ_FILTRO_LOG_COOPS filtro{};
    // A COO range of one number picks the record at position 65537, which would wrap to 1 in 16
    // bits. The search must fail and leave the list empty instead of returning that wrong
    // position.
    PoeCampoRegistro<uint32_t>(filtro.cDados, 0, 65537);
    PoeCampoRegistro<uint32_t>(filtro.cDados, 4, 65537);
    m_base.SetFiltroLogCOO(filtro);
    tagREG_PTRS_JQ_LOGCOOPS ponteiros;
    EXPECT_EQ(m_base.BuscaPonteirosLogCOO(dia, dia, &ponteiros), static_cast<HRESULT>(0x80040820u));
    EXPECT_EQ(ponteiros.lQtd, 0);
    EXPECT_TRUE(ponteiros.pPonteiros.empty());
    // 65535 is the highest position that 16 bits hold, so it must still be returned.
    PoeCampoRegistro<uint32_t>(filtro.cDados, 0, 65535);
    PoeCampoRegistro<uint32_t>(filtro.cDados, 4, 65535);
    m_base.SetFiltroLogCOO(filtro);
    ASSERT_EQ(m_base.BuscaPonteirosLogCOO(dia, dia, &ponteiros), S_OK);
    ASSERT_EQ(ponteiros.lQtd, 1);
    EXPECT_EQ(ponteiros.pPonteiros[0], 65535);
}

TEST_F(LogCOO, ModoDeOperacaoEUltimoRegistro) {
    int32_t pos = 0;
    // Starts at a value that is neither answer, so a call that leaves it untouched cannot pass.
    uint8_t modo = 9;
    ASSERT_EQ(m_base.GravaLogCOO(0, Registro(1, MontaDMA(3, 2, 2026), 1, 16), &pos), S_OK);
    ASSERT_EQ(m_base.GravaLogCOO(0, Registro(2, MontaDMA(4, 2, 2026), 1, 17), &pos), S_OK);
    ASSERT_EQ(m_base.GetModoOperacao(1, &modo), S_OK);
    // The latest of the ECF's records decides: type 16 on the 3rd gives mode 1, then type 17 on
    // the 4th brings it back to 0.
    EXPECT_EQ(modo, 0);
    // With the clock in February and no January file in this test, the search has to step over the
    // gap to reach December.
    ASSERT_EQ(m_base.GravaLogCOO(0, Registro(3, MontaDMA(20, 12, 2025), 2, 16), &pos), S_OK);
    ASSERT_EQ(m_base.GetModoOperacao(2, &modo), S_OK);
    EXPECT_EQ(modo, 1);
    EXPECT_EQ(m_base.GetModoOperacao(0, &modo), kArgumento);

    // The newest record with a serial number, newest month first.
    ASSERT_EQ(m_base.GravaLogCOO(0, Registro(4, MontaDMA(5, 2, 2026), 2, 3, "", ""), &pos), S_OK);
    _REG_JQ_LOGCOO ultimo;
    ASSERT_EQ(m_base.LeUltimoLogCOO(2, &ultimo), S_OK);
    // COO 4 is newer but has no serial number, so the December record answers.
    EXPECT_EQ(LeCampoRegistro<uint32_t>(ultimo.cDados, 24), 3u);
    ASSERT_EQ(m_base.LeUltimoLogCOO(1, &ultimo), S_OK);
    EXPECT_EQ(LeCampoRegistro<uint32_t>(ultimo.cDados, 24), 2u);
    // ECF 7 has no records, yet the call succeeds with a made-up one: type 15, the clock's day and
    // the ECF asked for.
    ASSERT_EQ(m_base.LeUltimoLogCOO(7, &ultimo), S_OK);
    EXPECT_EQ(ultimo.cDados[52], 15);
    EXPECT_EQ(LeCampoRegistro<uint16_t>(ultimo.cDados, 44), MontaDMA(14, 2, 2026));
    EXPECT_EQ(LeCampoRegistro<uint16_t>(ultimo.cDados, 46), 7);
    // Repeated with another type: appended to its day's month.
    ASSERT_EQ(m_base.RepeteUltimoLogCOO(1, 16), S_OK);
    // ECF 1 was in mode 0; the repeated record of type 16 is now its latest and turns it to 1.
    ASSERT_EQ(m_base.GetModoOperacao(1, &modo), S_OK);
    EXPECT_EQ(modo, 1);
}

// The month that holds the ECF's newest record with a serial number answers
// it, even when a record without one follows it in that month: the walk does
// not fall through to an older month's record.
TEST_F(LogCOO, UltimoComSerieMesmoSeguidoDeUmSemSerie) {
    int32_t pos = 0;
    ASSERT_EQ(m_base.GravaLogCOO(0, Registro(10, MontaDMA(20, 1, 2026), 5, 3, "", "ANTIGA"), &pos), S_OK);
    ASSERT_EQ(m_base.GravaLogCOO(0, Registro(11, MontaDMA(3, 2, 2026), 5, 3, "", "NOVA"), &pos), S_OK);
    ASSERT_EQ(m_base.GravaLogCOO(0, Registro(12, MontaDMA(4, 2, 2026), 5, 3, "", ""), &pos), S_OK);
    _REG_JQ_LOGCOO ultimo;
    ASSERT_EQ(m_base.LeUltimoLogCOO(5, &ultimo), S_OK);
    EXPECT_EQ(LeCampoRegistro<uint32_t>(ultimo.cDados, 24), 11u);
    EXPECT_EQ(Texto(ultimo, 86), "NOVA");
}

TEST_F(LogCOO, ConverteLogCOOSoNaVersao2) {
    std::string antigo(160, '\0');
    // The months alternate, so the split has to look at each record's own day, held at offset 8.
    for (uint16_t dia : {MontaDMA(3, 1, 2026), MontaDMA(4, 2, 2026), MontaDMA(5, 1, 2026)}) {
        std::string r(160, 'x');
        std::memcpy(r.data() + 8, &dia, 2);
        antigo += r;
    }
    std::ofstream(m_pasta + "JQLOGCOO.DAT", std::ios::binary) << antigo;
    ASSERT_EQ(m_base.ConverteLogCOO(), S_OK);   // version 10: nothing touched
    EXPECT_EQ(Arquivo("JQLOGCOO.DAT"), antigo);
    EXPECT_EQ(Arquivo("2601LCOO.DAT"), "");
    ASSERT_EQ(m_base.GravaVersaoDados(2), S_OK);
    ASSERT_EQ(m_base.ConverteLogCOO(), S_OK);
    // The records keep their 160 bytes: slot 0 plus two January records make 480, slot 0 plus one
    // February record make 320.
    EXPECT_EQ(Arquivo("2601LCOO.DAT").size(), 160u * 3);
    EXPECT_EQ(Arquivo("2602LCOO.DAT").size(), 160u * 2);
    EXPECT_EQ(Arquivo("JQLOGCOO.DAT"), "");
}

}  // namespace
