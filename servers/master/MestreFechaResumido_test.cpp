/*
 * Checks that the short closing's settings come back as saved, that a list with a wrong count is
 * refused, and that a writer killed midway leaves a whole card list. Cartoes builds the input and
 * LeCartoes reads it back through m_base, checking the unused bytes on the way. For the kills,
 * GravaComMorte starts a separate writer program in a child process with a preloaded library, and
 * the test then reads the files that program left behind.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dates/ZTClockOverride.h"
#include "servers/master/MestreBase.h"
#include "servers/master/testing/TabrinTeste.h"

namespace {

class MestreFechaResumido : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        m_base.Inicializa("LOJA", 1, 1, kCompilacaoMestre);
    }
    static tagREG_TAB_JQ_ITENS_CARTAOPS Cartoes(const std::vector<uint16_t>& formas) {
        tagREG_TAB_JQ_ITENS_CARTAOPS t;
        for (uint16_t f : formas) {
            tagREG_JQ_ITENS_CARTAOPS item{};
            // Fills the six bytes after the form with something other than zero, so that the zero
            // check in LeCartoes proves they were dropped.
            std::memset(item.cDados, 0x7F, sizeof item.cDados);   // only the form is kept
            std::memcpy(item.cDados, &f, 2);
            t.registros.push_back(item);
        }
        t.iQtd = static_cast<int32_t>(t.registros.size());
        return t;
    }
    std::vector<uint16_t> LeCartoes() {
        tagREG_TAB_JQ_ITENS_CARTAOPS t;
        EXPECT_EQ(m_base.LeFormaPagtoFechaResumidoItensCartao(&t), S_OK);
        EXPECT_EQ(t.iQtd, static_cast<int32_t>(t.registros.size()));
        std::vector<uint16_t> v;
        for (const auto& r : t.registros) {
            uint16_t f = 0;
            std::memcpy(&f, r.cDados, 2);
            for (int i = 2; i < 8; ++i) EXPECT_EQ(r.cDados[i], 0);
            v.push_back(f);
        }
        return v;
    }
    // Runs the card writer under the kill shim, its n-th operation counted
    // from the writer's call; the wait status.
    int GravaComMorte(const char* operacao, int n, const std::vector<std::string>& formas) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Set after the fork, so the test process keeps its own environment. LD_PRELOAD is
            // honoured when a program is loaded, which is why the writer has to be a program
            // started with execv and not a call made in the child.
            setenv("LD_PRELOAD", (ZtBinDir() + "libzt_shim_morte.so").c_str(), 1);
            setenv("ZT_MORTE_NO_GRAVADOR", operacao, 1);
            setenv("ZT_SHIM_MORTE_N", std::to_string(n).c_str(), 1);
            setenv("ZT_SHIM_MORTE_BYTES", "3", 1);
            const std::string programa = ZtBinDir() + "zt_tabrin_grava_cartoes";
            std::vector<char*> args{const_cast<char*>(programa.c_str())};
            for (const std::string& f : formas) args.push_back(const_cast<char*>(f.c_str()));
            args.push_back(nullptr);
            execv(programa.c_str(), args.data());
            // Reached only when execv fails. The child then ends with a normal exit code and no
            // signal, so a missing program cannot pass for a kill.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    std::string m_pasta;
    CMestreBase m_base;
};

TEST_F(MestreFechaResumido, LeiturasAntesDeGravarDaoZeros) {
    tagREG_JQ_FECHA_RESUMIDO_FPGTOPS f;
    // Without this fill, zeros in the answer could be what the memory already held.
    std::memset(&f, 0xEE, sizeof f);
    EXPECT_EQ(m_base.LeFormaPagtoFechaResumido(&f), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f.cDados), 8), std::string(8, '\0'));
    tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS c;
    std::memset(&c, 0xEE, sizeof c);
    EXPECT_EQ(m_base.LeFormaPagtoFechaResumidoCondPagto(&c), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(c.cDados), 16), std::string(16, '\0'));
    EXPECT_TRUE(LeCartoes().empty());
    EXPECT_EQ(m_base.LeFormaPagtoFechaResumido(nullptr), static_cast<HRESULT>(0x80040858u));
    EXPECT_EQ(m_base.LeFormaPagtoFechaResumidoCondPagto(nullptr), static_cast<HRESULT>(0x80040858u));
    EXPECT_EQ(m_base.LeFormaPagtoFechaResumidoItensCartao(nullptr), static_cast<HRESULT>(0x80040858u));
}

TEST_F(MestreFechaResumido, FormasECondicoesVoltamComoGravadas) {
    tagREG_JQ_FECHA_RESUMIDO_FPGTOPS f{};
    const uint16_t formas[4] = {1, 2, 3, 4};
    std::memcpy(f.cDados, formas, 8);
    ASSERT_EQ(m_base.GravaFormaPagtoFechaResumido(f), S_OK);
    // Two records of 8 bytes: the reserved record 0 and the forms in record 1. The conditions file
    // below has a single record of 16, because its data is record 0.
    EXPECT_EQ(ConteudoArquivo(m_pasta + "JQFECRES.DAT").size(), 16u);
    tagREG_JQ_FECHA_RESUMIDO_FPGTOPS lido{};
    ASSERT_EQ(m_base.LeFormaPagtoFechaResumido(&lido), S_OK);
    EXPECT_EQ(std::memcmp(lido.cDados, formas, 8), 0);

    tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS c;
    std::memset(c.cDados, 0x55, 16);   // the reserved tail is not stored
    const uint16_t condicoes[5] = {11, 12, 13, 14, 15};
    std::memcpy(c.cDados, condicoes, 10);
    ASSERT_EQ(m_base.GravaFormaPagtoFechaResumidoCondPagto(c), S_OK);
    const std::string disco = ConteudoArquivo(m_pasta + "JQFRCPGT.DAT");
    ASSERT_EQ(disco.size(), 16u);
    EXPECT_EQ(std::memcmp(disco.data(), condicoes, 10), 0);
    EXPECT_EQ(disco.substr(10), std::string(6, '\0'));
    tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS lida{};
    ASSERT_EQ(m_base.LeFormaPagtoFechaResumidoCondPagto(&lida), S_OK);
    EXPECT_EQ(std::memcmp(lida.cDados, condicoes, 10), 0);
    EXPECT_EQ(std::memcmp(lida.cDados + 10, std::string(6, '\0').data(), 6), 0);
}

TEST_F(MestreFechaResumido, ListaDeCartoesGravadaDuasVezesGuardaASegunda) {
    ASSERT_EQ(m_base.GravaFormaPagtoFechaResumidoItensCartao(Cartoes({5, 6, 7})), S_OK);
    EXPECT_EQ(LeCartoes(), (std::vector<uint16_t>{5, 6, 7}));
    ASSERT_EQ(m_base.GravaFormaPagtoFechaResumidoItensCartao(Cartoes({9})), S_OK);
    EXPECT_EQ(LeCartoes(), std::vector<uint16_t>{9});
    // One card after three leaves 8 + 8 = 16 bytes, so the file shrank from 32 and no old card
    // follows the new one. An empty list still keeps the 8 bytes of record 0.
    EXPECT_EQ(ConteudoArquivo(m_pasta + "JQFRICRT.DAT").size(), 16u);
    ASSERT_EQ(m_base.GravaFormaPagtoFechaResumidoItensCartao(Cartoes({})), S_OK);
    EXPECT_TRUE(LeCartoes().empty());
    EXPECT_EQ(ConteudoArquivo(m_pasta + "JQFRICRT.DAT").size(), 8u);
    // A count that differs from the entries given is refused, nothing written.
    tagREG_TAB_JQ_ITENS_CARTAOPS errada = Cartoes({1, 2});
    errada.iQtd = 3;
    EXPECT_EQ(m_base.GravaFormaPagtoFechaResumidoItensCartao(errada), static_cast<HRESULT>(0x8004081Au));
    EXPECT_TRUE(LeCartoes().empty());
}

// A card count that disagrees with the cards sent (0 and negative included)
// answers 2074 and leaves the list as it was; no cards at all clear it.
TEST_F(MestreFechaResumido, ContagemDeCartoesConfereComOsCartoes) {
    ASSERT_EQ(m_base.GravaFormaPagtoFechaResumidoItensCartao(Cartoes({5, 6})), S_OK);
    const std::string antes = ConteudoArquivo(m_pasta + "JQFRICRT.DAT");
    // Three cards are sent with each of these counts, so both too few and too many are refused.
    // Without cards, -1 is refused too and 0 clears the list.
    for (const int32_t qtd : {0, -1, 2, 4}) {
        tagREG_TAB_JQ_ITENS_CARTAOPS t = Cartoes({7, 8, 9});
        t.iQtd = qtd;
        EXPECT_EQ(m_base.GravaFormaPagtoFechaResumidoItensCartao(t), static_cast<HRESULT>(0x8004081Au)) << qtd;
        EXPECT_EQ(ConteudoArquivo(m_pasta + "JQFRICRT.DAT"), antes) << qtd;
    }
    tagREG_TAB_JQ_ITENS_CARTAOPS nenhum;
    nenhum.iQtd = -1;
    EXPECT_EQ(m_base.GravaFormaPagtoFechaResumidoItensCartao(nenhum), static_cast<HRESULT>(0x8004081Au));
    nenhum.iQtd = 0;
    ASSERT_EQ(m_base.GravaFormaPagtoFechaResumidoItensCartao(nenhum), S_OK);
    EXPECT_TRUE(LeCartoes().empty());
}

TEST_F(MestreFechaResumido, QuedaDoGravadorDeixaAListaVelhaOuANovaInteira) {
    ASSERT_EQ(m_base.GravaFormaPagtoFechaResumidoItensCartao(Cartoes({5, 6, 7})), S_OK);
    const std::vector<uint16_t> velha{5, 6, 7};
    const std::vector<uint16_t> nova{21, 22, 23, 24};
    const std::vector<std::string> args{"21", "22", "23", "24"};
    // The cases follow the writer's steps. A kill at the work file's write, at its fsync or at the
    // rename leaves the old list, because the new one has not taken its name yet. At the second
    // fsync the rename is already done, so the new list is read.
    struct Caso {
        const char* operacao;
        int n;
        bool novaEsperada;
    } casos[] = {{"write", 1, false}, {"fsync", 1, false}, {"rename", 1, false}, {"fsync", 2, true}};
    for (const Caso& c : casos) {
        const int status = GravaComMorte(c.operacao, c.n, args);
        // Each kill lands inside the writer.
        ASSERT_TRUE(WIFSIGNALED(status)) << c.operacao << c.n << " " << status;
        const std::vector<uint16_t> lida = LeCartoes();
        EXPECT_EQ(lida, c.novaEsperada ? nova : velha) << c.operacao << c.n;
        if (std::string(c.operacao) == "write") {   // died in the work file's write
            // The 3 bytes match ZT_SHIM_MORTE_BYTES: the cut lies in the work file, not in the
            // list.
            EXPECT_EQ(ConteudoArquivo(m_pasta + "JQFRICRT.DAT.novo").size(), 3u);
        }
        // Back to the old list for the next case.
        ASSERT_EQ(m_base.GravaFormaPagtoFechaResumidoItensCartao(Cartoes(velha)), S_OK);
    }
    // Untouched by the shim, the writer puts the new list whole.
    ASSERT_EQ(GravaComMorte("nenhuma", 1, args), 0);
    EXPECT_EQ(LeCartoes(), nova);
}

}  // namespace
