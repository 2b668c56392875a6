// The widening of the daily summaries' 16-bit COO numbers, by ConverterCOO
// and by the upgrade's sixth step, called over the COM stand-in on a summary
// file whose wraps carry a COO past the 32-bit field: each call answers 2081
// within its time and leaves the file as it was, and the folder marks it took
// are free again for the servers' writers.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "platform/com/testing/ComRemotoTeste.h"
#include "servers/movement/cash/CaixaBase.h"
#include "servers/movement/dav/testing/QuatroServidores.h"

namespace {

constexpr size_t kMapaAntigo = 144;

void Escreve(const std::string& caminho, const std::string& conteudo) {
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << conteudo;
}

// A summary file of 144-byte records of ECF 1 whose first COO turns past
// 65,535 at every record (65535, 65534, ...): record 65,537 would sit past
// 2^32, record 32,769 is already past the field's signed range.
std::string MapasQueDaoVolta() {
    constexpr uint32_t kRegistros = 65540;
    std::string d((kRegistros + 1) * kMapaAntigo, '\0');
    for (uint32_t i = 1; i <= kRegistros; ++i) {
        char* r = d.data() + i * kMapaAntigo;
        const uint16_t ecf = 1, coo = static_cast<uint16_t>(65535 - (i - 1) % 65535);
        std::memcpy(r + 96, &ecf, 2);
        std::memcpy(r + 100, &coo, 2);
    }
    return d;
}

// Runs the call and waits for it at most 30 s; past that the server
// program is killed so the call ends (and the test fails).
HRESULT Limitado(const std::string& raiz, const std::function<HRESULT()>& chamada) {
    auto f = std::async(std::launch::async, chamada);
    if (f.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
        ADD_FAILURE() << "the call did not end";
        kill(PidDoServidor(raiz, CLSID_ZTJQ_Mestre), SIGKILL);
    }
    return f.get();
}

TEST_F(QuatroServidores, COOQueNaoCabeNoCampoEhErroQueSoltaAsMarcas) {
    const HRESULT kEstado = static_cast<HRESULT>(0x80040821u);
    const uint16_t dia = MontaDMA(31, 7, 2014);
    ASSERT_NO_FATAL_FAILURE(Abre());
    const std::string mestre = m_pasta + "JQMESTRE.DAT", mapas = m_pasta + "JQMAPRES.DAT";
    std::string registro = ConteudoArquivo(mestre);
    ASSERT_EQ(registro.size(), 512u);
    const std::string atual = registro;
    registro[0] = 6;   // data version 6: the summaries still carry 16-bit COO numbers
    registro[1] = 0;
    const std::string antigos = MapasQueDaoVolta();
    Escreve(mapas, antigos);

    struct Caso {
        const char* nome;
        std::function<HRESULT()> chama;
    } casos[] = {
        {"ConverterCOO", [&] { return m_mestre->ConverterCOO(); }},
        {"AtualizaVersoes 6", [&] { return m_mestre->AtualizaVersoes(10, 6, 0); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Escreve(mestre, registro);
        Escreve(mapas, antigos);
        EXPECT_EQ(Limitado(m_root.path(), c.chama), kEstado);
        EXPECT_TRUE(ConteudoArquivo(mapas) == antigos);
        EXPECT_EQ(LeCampo<uint16_t>(ConteudoArquivo(mestre), 0), 6);
        // The master-data and cash marks are free: their writers go on at
        // once (on the folder put back at the current version, as the cash
        // server refuses any other).
        Escreve(mestre, atual);
        _REG_JQ_MAPA_RESUMO_CTRL ctrl{};
        ctrl.lNrMapa = 1;
        ctrl.iFilial = 1;
        ctrl.iData = dia;
        int32_t posicao = 0;
        EXPECT_EQ(m_mestre->GravaMapaResumoCtrl(0, ctrl, m_sessao, &posicao), S_OK);
        tagREG_JQ_CX_CCPS cupom{};
        cupom.lNumeroCupom = 1;
        cupom.iPonteiroECF = 1;
        cupom.iDataEmissao = cupom.iDataMovimento = dia;
        EXPECT_EQ(m_caixa->GravaCX(0, cupom, m_sessao, &posicao), S_OK);
    }
}

}  // namespace
