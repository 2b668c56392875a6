// A header file cut 50 bytes short (an append interrupted, a copy cut short)
// in each movement server, reached through the programs over the COM
// stand-in: every search and report that reads that day's or month's file
// answers 16022 rather than success without its last record, and no write
// appends after it (the folder's data files stay byte for byte).
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "servers/master/upgrade/testing/FixturaVersoes.h"
#include "servers/movement/dav/testing/QuatroServidores.h"

namespace {

namespace fs = std::filesystem;

// Saves whole records through the four servers, shortens the files on disk, and then makes every
// listed call expect the same incomplete-file code. A snapshot of the data folder taken after the
// cut is compared after the calls, so a write that slips through shows up even if its answer was
// right. The first test cuts one file each of the cash, pre-sale and DAV servers once; the second
// cuts three files of the master server at several points, rebuilding each from its whole
// contents.
constexpr HRESULT kIncompleto = static_cast<HRESULT>(0x80043E96u);   // 16022

// Takes bytes off the end of the file. A cut larger than the file gives a negative length, which
// truncate refuses, so the assertion fails. Call it under ASSERT_NO_FATAL_FAILURE, as the
// assertion leaves only this function.
void Corta(const std::string& caminho, off_t bytes) {
    ASSERT_EQ(::truncate(caminho.c_str(), static_cast<off_t>(fs::file_size(caminho)) - bytes), 0);
}

// One coupon with a single item whose product pointer repeats the coupon number. Both dates are
// the given day, which decides the day's file it goes to, and iQtdItens matches the size of the
// vector.
tagREG_JQ_CX_CCPS Cupom(uint32_t numero, uint16_t dia) {
    tagREG_JQ_CX_CCPS c{};
    c.lNumeroCupom = numero;
    c.iPonteiroECF = 1;
    c.iDataEmissao = c.iDataMovimento = dia;
    c.pRegItensCXps.resize(1);
    c.pRegItensCXps[0].regPosProduto.lPonteiroProduto = numero;
    c.pRegItensCXps[0].vQuantidade = 10000;
    c.iQtdItens = 1;
    return c;
}

// One call to try, with the name printed when it fails. The lambdas capture the test's locals by
// reference, so they may run only while that test is running.
struct Chamada {
    const char* nome;
    std::function<HRESULT()> chama;
};

// Covers searches, reports, look-ups by number and writes of three servers over files that each
// lost the end of their third record.
TEST_F(QuatroServidores, ArquivoCortadoEhErroEmBuscasERelatoriosENadaSeGravaDepois) {
    ASSERT_NO_FATAL_FAILURE(Abre());
    // Plain pointers for the lambdas; the fixture keeps ownership and must not release the objects
    // before the calls are made.
    IZTJQ_Caixa* caixa = m_caixa.get();
    IZTJQ_APL* apl = m_apl.get();
    IZTJQ_DAV* dav = m_dav.get();
    const uint16_t ontem = MontaDMA(30, 7, 2014), dia = MontaDMA(31, 7, 2014);
    const uint16_t ma = static_cast<uint16_t>(DMAParaMA(dia));
    const std::string relatorios = m_root.path() + "relatorios/LOJA/";
    // Created beforehand because fs::is_empty raises an error on a missing folder, and the end of
    // the test asks whether any report was left in it.
    fs::create_directories(relatorios);

    // Two days of coupons, three months' worth of nothing else: three of each
    // in the day and month cut.
    int32_t posicao = 0;
    for (uint32_t n = 1; n <= 2; ++n) ASSERT_EQ(caixa->GravaCX(0, Cupom(n, ontem), m_sessao, &posicao), S_OK);
    // Positions restart with each day's file: coupons 11 to 13 take 1 to 3 although two were
    // already saved for the day before.
    for (uint32_t n = 11; n <= 13; ++n) ASSERT_EQ(caixa->GravaCX(0, Cupom(n, dia), m_sessao, &posicao), S_OK);
    ASSERT_EQ(posicao, 3);
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(apl->GravaAPL(0, PreVendaDoDia(dia), m_sessao, &posicao), S_OK);
    ASSERT_EQ(posicao, 3);
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(dav->GravaDAV(0, DAVDoDia(dia), &posicao), S_OK);
    ASSERT_EQ(posicao, 3);
    // The last record of each file loses its end while the ones before it stay whole; that is the
    // case where a reader could quietly answer two instead of three.
    ASSERT_NO_FATAL_FAILURE(Corta(m_pasta + "140731CC.DAT", 50));
    ASSERT_NO_FATAL_FAILURE(Corta(m_pasta + "JQAP0714.DAT", 50));
    ASSERT_NO_FATAL_FAILURE(Corta(m_pasta + "JQDV1407.DAT", 50));
    // Taken after the cuts, so any later difference comes from the calls themselves.
    const auto antes = DadosDaPasta(m_pasta);

    tagREG_FITLRO_JQ_CX_CCPS filtro{};
    filtro.iDMA = filtro.iDataFinal = dia;
    // The range starts on the whole day and ends on the cut one, so a search must fail even though
    // part of its range can be read.
    filtro.iDataInicial = ontem;
    // The reports over the cut day alone: the day before is whole.
    tagREG_FITLRO_JQ_CX_CCPS soDia = filtro;
    soDia.iDataInicial = dia;
    tagREG_FITLRO_JQ_APLPS filtroAPL{};
    filtroAPL.iMA = ma;
    filtroAPL.cStatus = 99;
    filtroAPL.usDataInicial = MontaDMA(1, 7, 2014);
    filtroAPL.usDataFinal = dia;
    // BuscarChaves takes no filter argument; it depends on the one stored in the object here.
    ASSERT_EQ(apl->SetFiltro(filtroAPL), S_OK);
    tagREG_FITLRO_JQ_DAVPS filtroDAV{};
    filtroDAV.iMA = ma;
    filtroDAV.cStatus = 99;
    filtroDAV.iDMAInicial = MontaDMA(1, 7, 2014);
    filtroDAV.iDMAFinal = dia;
    // Each lambda makes its own output, so no call sees what another left behind. Coupon 13 is the
    // one in the cut record and 99 was never saved: both must report the incomplete file, since a
    // plain not-found answer would hide the damage.
    const Chamada chamadas[] = {
        {"BuscaPonteiros(caixa)", [&] { tagREG_PTRS_JQ_CXCCPS p; return caixa->BuscaPonteiros(filtro, &p); }},
        {"BuscaPonteirosFisco", [&] { tagREG_PTRS_JQ_CXCCPS p; return caixa->BuscaPonteirosFisco(filtro, &p); }},
        {"BuscaCuponsPeriodo", [&] { tagREG_TAB_JQ_CX_CCPS t; return caixa->BuscaCuponsPeriodo(filtro, &t); }},
        {"GeraRelatorioCaixa", [&] { return caixa->GeraRelatorioCaixa(relatorios + "cx.txt", "Caixa", "Loja", soDia); }},
        {"GeraRelatorioVendas", [&] { return caixa->GeraRelatorioVendas(relatorios + "v.txt", "Vendas", "Loja", soDia); }},
        {"GravaCX", [&] { int32_t p = 0; return caixa->GravaCX(0, Cupom(14, dia), m_sessao, &p); }},
        {"LeCXNrCupom(13)", [&] { tagREG_JQ_CX_CCPS c; return caixa->LeCXNrCupom(13, 1, dia, &c); }},
        {"LeCXNrCupom(99)", [&] { tagREG_JQ_CX_CCPS c; return caixa->LeCXNrCupom(99, 1, dia, &c); }},
        {"BuscaPonteiros(APL)", [&] { tagREG_PTRS_JQ_APLPS p; return apl->BuscaPonteiros(filtroAPL, &p); }},
        {"BuscarChaves", [&] { tagREG_JQ_CHAVESPS c; return apl->BuscarChaves(&c); }},
        {"GeraRelatorioPreVendas",
         [&] { return apl->GeraRelatorioPreVendas(ontem, dia, 0, relatorios + "pv.txt", "Canceladas", "Loja"); }},
        {"GravaAPL", [&] { int32_t p = 0; return apl->GravaAPL(0, PreVendaDoDia(dia), m_sessao, &p); }},
        {"GravarPreVenda", [&] { uint32_t k = 0; return apl->GravarPreVenda(0, PreVendaDoDia(dia), &k); }},
        {"BuscaPonteiros(DAV)", [&] { tagREG_PTRS_JQ_DAVPS p; return dav->BuscaPonteiros(filtroDAV, &p); }},
        {"BuscaRegistrosPeriodo", [&] { tagREG_TAB_JQ_DAVPS t; return dav->BuscaRegistrosPeriodo(filtroDAV, &t); }},
        {"GeraRelatorioDocAuxiliarVendas",
         [&] { return dav->GeraRelatorioDocAuxiliarVendas(ontem, dia, 0, relatorios + "dav.txt", "DAVs", "Loja", 1); }},
        {"GravaDAV", [&] { int32_t p = 0; return dav->GravaDAV(0, DAVDoDia(dia), &p); }},
    };
    // EXPECT lets the remaining calls run after a failure, and the name tells which one answered
    // differently.
    for (const Chamada& c : chamadas) EXPECT_EQ(c.chama(), kIncompleto) << c.nome;
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not the contents
    // of the whole folder.
    EXPECT_TRUE(DadosDaPasta(m_pasta) == antes) << "a pasta mudou";
    EXPECT_TRUE(fs::is_empty(relatorios));

    // The day before, whole, still reads.
    tagREG_PTRS_JQ_CXCCPS ontemPosicoes;
    // Shows that the error belongs to the damaged file and not to the server: the same search
    // limited to the day before finds its two coupons.
    tagREG_FITLRO_JQ_CX_CCPS soOntem = filtro;
    soOntem.iDMA = soOntem.iDataInicial = soOntem.iDataFinal = ontem;
    ASSERT_EQ(caixa->BuscaPonteiros(soOntem, &ontemPosicoes), S_OK);
    EXPECT_EQ(ontemPosicoes.iQtd, 2);
}

}  // namespace

namespace {

// Tabrin's COO-log month, Mapa Resumo and integration-key month files, each
// with three records, cut at several bytes inside the last one: every read,
// search, report and write of that file answers 16022 and no byte of the
// folder changes (the count used to round down: two of three answered as
// success, and the next write landed over the cut record).
TEST_F(QuatroServidores, ArquivosDoMestreCortadosSaoErroEmTodaChamada) {
    ASSERT_NO_FATAL_FAILURE(Abre());
    IZTJQ_Mestre* mestre = m_mestre.get();
    const uint16_t dia = MontaDMA(31, 7, 2014);
    const std::string relatorios = m_root.path() + "relatorios/LOJA/";
    fs::create_directories(relatorios);

    int32_t posicao = 0;
    // Each round adds one record to each of the three files, and the position checks confirm that
    // they sit in slots 1 to 3, so the cut below falls in the third.
    for (uint32_t k = 1; k <= 3; ++k) {
        _REG_JQ_LOGCOO l{};
        l.lNumeroCOO = 100 + k;
        l.iData = dia;
        l.iPonteiroECF = 1;
        l.cTipoOperacao = 1;
        std::memcpy(l.cNumeroSerial, "SERIE1", 6);
        ASSERT_EQ(mestre->GravaLogCOO(0, l, &posicao), S_OK);
        ASSERT_EQ(posicao, static_cast<int32_t>(k));
        _REG_JQ_MAPA_RESUMOPS m{};
        m.iDataMovimento = dia;
        // A different ECF pointer per record, 1 to 3; the write tried later uses 4, so it is a new
        // record and not a repeat.
        m.iPonteiroECF = static_cast<uint16_t>(k);
        ASSERT_EQ(mestre->GravaMapaResumo(0, m, m_sessao, &posicao), S_OK);
        ASSERT_EQ(posicao, static_cast<int32_t>(k));
        _REG_JQ_CHAVES_INTEGRACAOPS c{};
        c.lNrCupomFiscal = static_cast<int32_t>(500 + k);
        c.iDataMovimento = dia;
        c.iPonteiroECF = 1;
        ASSERT_EQ(mestre->GravaCHVIntegracao(0, c, m_sessao, &posicao), S_OK);
        ASSERT_EQ(posicao, static_cast<int32_t>(k));
    }
    // Whole, they read.
    _REG_JQ_LOGCOO ultimo{};
    // Answers 103, that is 100 + 3: the newest entry is the third record, the very one the cuts
    // will damage.
    ASSERT_EQ(mestre->LeUltimoLogCOO(1, &ultimo), S_OK);
    EXPECT_EQ(ultimo.lNumeroCOO, 103u);
    tagREG_TAB_JQ_CHAVES_INTEGRACAOPS chaves;
    ASSERT_EQ(mestre->LeCHVIntegracao(dia, 1, &chaves), S_OK);
    EXPECT_EQ(chaves.iQtd, 3);

    // A file together with the calls that depend on it; only these are tried while that file is
    // cut.
    struct Arquivo {
        const char* nome;
        std::vector<Chamada> chamadas;
    };
    // Built by hand because the search that would supply the pointers fails on a cut file. It
    // names record 1, which is still whole, so the case demands an error even when the record
    // asked for is undamaged.
    tagREG_PTRS_JQ_LOGCOOPS umLog;
    umLog.lQtd = 1;
    umLog.pData = {dia};
    umLog.pPonteiros = {1};
    const Arquivo arquivos[] = {
        {"1407LCOO.DAT",
         {{"LeListaLogCOO", [&] { tagREG_TAB_JQ_LOGCOOPS t; return mestre->LeListaLogCOO(dia, dia, &t); }},
          {"BuscaPonteirosLogCOO", [&] { tagREG_PTRS_JQ_LOGCOOPS p; return mestre->BuscaPonteirosLogCOO(dia, dia, &p); }},
          {"BuscaRegistrosLogCOO", [&] { tagREG_TAB_JQ_LOGCOOPS t; return mestre->BuscaRegistrosLogCOO(umLog, &t); }},
          {"GeraRelatorioLogCOO",
           [&] { return mestre->GeraRelatorioLogCOO(dia, dia, 1, 0, relatorios + "log.csv", "Log", "Loja"); }},
          {"LeUltimoLogCOO", [&] { _REG_JQ_LOGCOO l; return mestre->LeUltimoLogCOO(1, &l); }},
          {"RepeteUltimoLogCOO", [&] { return mestre->RepeteUltimoLogCOO(1, 2); }},
          {"GetModoOperacao", [&] { uint8_t modo = 0; return mestre->GetModoOperacao(1, &modo); }},
          {"GravaLogCOO", [&] {
               // A complete new entry with the next number, so the refusal can come only from the
               // state of the file.
               _REG_JQ_LOGCOO l{};
               l.lNumeroCOO = 104;
               l.iData = dia;
               l.iPonteiroECF = 1;
               int32_t p = 0;
               return mestre->GravaLogCOO(0, l, &p);
           }}}},
        {"JQMAPRES.DAT",
         {{"LeMapaResumo", [&] { _REG_JQ_MAPA_RESUMOPS m; int32_t p = 0; return mestre->LeMapaResumo(3, dia, &m, &p); }},
          {"LeUltimoMapaResumo",
           [&] { _REG_JQ_MAPA_RESUMOPS m; int32_t p = 0; return mestre->LeUltimoMapaResumo(1, &m, &p); }},
          {"GeraRelMapaResumo",
           [&] { return mestre->GeraRelMapaResumo(0, 0, dia, dia, "Loja", relatorios + "mapa.csv", "Mapa"); }},
          {"GravaMapaResumo", [&] {
               _REG_JQ_MAPA_RESUMOPS m{};
               m.iDataMovimento = dia;
               m.iPonteiroECF = 4;
               int32_t p = 0;
               return mestre->GravaMapaResumo(0, m, m_sessao, &p);
           }}}},
        {"CVIN0714.DAT",
         {{"LeCHVIntegracao", [&] { tagREG_TAB_JQ_CHAVES_INTEGRACAOPS t; return mestre->LeCHVIntegracao(dia, 1, &t); }},
          {"LeCHVIntegracaoQuemGerou",
           [&] { _REG_JQ_CHAVES_INTEGRACAOPS c; return mestre->LeCHVIntegracaoQuemGerou(dia, 1, &c); }},
          {"GravaCHVIntegracao", [&] {
               // Number 599 is not among the saved 501 to 503, so this too would be an added
               // record.
               _REG_JQ_CHAVES_INTEGRACAOPS c{};
               c.lNrCupomFiscal = 599;
               c.iDataMovimento = dia;
               c.iPonteiroECF = 1;
               int32_t p = 0;
               return mestre->GravaCHVIntegracao(0, c, m_sessao, &p);
           }}}},
    };
    // One file is damaged at a time, while the other two stay whole.
    for (const Arquivo& a : arquivos) {
        const std::string caminho = m_pasta + a.nome;
        const std::string inteiro = ConteudoArquivo(caminho);
        // Record 0 and three records.
        ASSERT_EQ(inteiro.size() % 4, 0u) << a.nome;
        // Four equal parts, counting record 0. The check above catches a size that does not divide
        // evenly, which would put the cuts in the wrong place.
        const size_t tamanho = inteiro.size() / 4;
        // Takes one byte, half a record, and all but one byte of the last record; with records of
        // 100 bytes that is 1, 50 and 99. Taking the full record would leave a shorter but
        // well-formed file, which no size check could tell from a whole one.
        for (const size_t corte : {size_t{1}, tamanho / 2, tamanho - 1}) {
            SCOPED_TRACE(std::string(a.nome) + " cortado em " + std::to_string(corte));
            // Starts again from the whole contents, so the cuts do not add up. The temporary
            // stream is closed at the end of the statement, which puts the bytes in the file
            // before any call reads it.
            std::ofstream(caminho, std::ios::binary | std::ios::trunc) << inteiro.substr(0, inteiro.size() - corte);
            // A new snapshot for each cut, since the shortened file differs every time.
            const auto antes = DadosDaPasta(m_pasta);
            for (const Chamada& c : a.chamadas) EXPECT_EQ(c.chama(), kIncompleto) << c.nome;
            EXPECT_TRUE(DadosDaPasta(m_pasta) == antes) << "a pasta mudou";
            EXPECT_TRUE(fs::is_empty(relatorios));
        }
        // Puts the whole file back, so the next one is tested in a folder with no other damage.
        std::ofstream(caminho, std::ios::binary | std::ios::trunc) << inteiro;
    }
}

}  // namespace
