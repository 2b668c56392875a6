// The cash server shared by several client processes, and killed in the
// middle of a coupon: what the day files hold afterwards.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "platform/testing/ZtTestRoot.h"
#include "servers/master/testing/TabrinTeste.h"
#include "servers/movement/cash/CaixaBase.h"
#include "servers/movement/cash/ZTJQ_Caixa.h"
#include "servers/movement/cash/testing/CaixaLeituraTeste.h"
#include "servers/movement/cash/testing/CupomTeste.h"
#include "servers/shell/ServidorLocal.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/pradex/testing/PradexTeste.h"

extern char** environ;

namespace {

// Reads the header at `posicao` of the day and every record it points to
// through the file objects, and compares them with the test coupon the
// header names. Empty when all agree, else what differs.
std::string ConfereCupom(CCaixaBase& base, uint16_t dia, int posicao, uint32_t* nsu = nullptr) {
    CBolvarControleArquivo& a = base.Arquivos();
    const std::string onde = "header " + std::to_string(posicao) + ": ";
    REG_CX_CC_DISCO dc;
    if (a.Cabecalho()->Reabre('L', 0, dia) != 0 || a.Cabecalho()->Le(posicao, &dc) != 0) return onde + "unread";
    tagREG_JQ_CX_CCPS h;
    base.ConverteCabecalhoLeitura(&dc, &h);
    int programa = 0, indice = 0;
    DonoDoCupom(h, &programa, &indice);
    const tagREG_JQ_CX_CCPS e = CupomDeTeste(programa, indice, dia, false);
    if (h.lNumeroCCF != e.lNumeroCCF || h.vValorTotal != e.vValorTotal || h.cChaveMD5EhValida != 1)
        return onde + "fields";
    if (h.iQtdItens != e.iQtdItens || h.iQtdParcelas != e.iQtdParcelas) return onde + "counts";
    if ((h.iQtdItens == 0) != (h.lPonteiroItens == 0) || (h.iQtdParcelas == 0) != (h.lPonteiroParcelas == 0))
        return onde + "pointers";
    if (nsu) *nsu = h.lNrSeqUnico;
    for (int k = 0; k < h.iQtdItens; ++k) {
        REG_CX_CI_DISCO di;
        if (a.Item()->Reabre('L', 0, dia) != 0 || a.Item()->Le(static_cast<int>(h.lPonteiroItens) + k, &di) != 0)
            return onde + "item unread";
        tagREG_JQ_CX_CIPS i;
        base.ConverteItemLeitura(&di, &i);
        const tagREG_JQ_CX_CIPS& ei = e.pRegItensCXps[static_cast<size_t>(k)];
        if (std::strcmp(i.cComplemento, ei.cComplemento) != 0 || i.vValorFinalVenda != ei.vValorFinalVenda ||
            i.regPosProduto.lPonteiroProduto != ei.regPosProduto.lPonteiroProduto || i.cChaveMD5EhValida != 1)
            return onde + "item " + std::to_string(k) + " is " + i.cComplemento;
        REG_CX_PC_DISCO dp[2];
        if (a.PisCofins()->Reabre('L', 0, dia) != 0 || a.PisCofins()->Le(i.lPonteiroPisCofins, &dp[0]) != 0 ||
            a.PisCofins()->Le(i.lPonteiroPisCofins + 1, &dp[1]) != 0)
            return onde + "pair unread";
        REG_JQ_PIS_COFINS_PS pis, cofins;
        CCaixaBase::ConvertePisCofinsLeitura(&dp[0], &pis);
        CCaixaBase::ConvertePisCofinsLeitura(&dp[1], &cofins);
        if (pis.bPisOuCofins != 0 || cofins.bPisOuCofins != 1 || pis.vBaseCalculo != ei.vValorFinalVenda ||
            cofins.vBaseCalculo != ei.vValorFinalVenda)
            return onde + "pair of item " + std::to_string(k);
    }
    for (int k = 0; k < h.iQtdParcelas; ++k) {
        REG_CX_CP_DISCO dp;
        if (a.Parcela()->Reabre('L', 0, dia) != 0 ||
            a.Parcela()->Le(static_cast<int>(h.lPonteiroParcelas) + k, &dp) != 0)
            return onde + "instalment unread";
        tagREG_JQ_CX_CPPS p;
        CCaixaBase::ConverteParcelaLeitura(&dp, &p);
        const tagREG_JQ_CX_CPPS& ep = e.pRegParcelasCXps[static_cast<size_t>(k)];
        if (p.vValorParcela != ep.vValorParcela || p.iQtdCHQ != ep.iQtdCHQ)
            return onde + "instalment " + std::to_string(k);
        for (int q = 0; q < p.iQtdCHQ; ++q) {
            REG_CX_CQ_DISCO dq;
            if (a.Cheque()->Reabre('L', 0, dia) != 0 ||
                a.Cheque()->Le(static_cast<int>(p.lPonteiroCHQ) + q, &dq) != 0)
                return onde + "cheque unread";
            tagREG_JQ_CX_CP_CHQPS ch;
            CCaixaBase::ConverteChequeLeitura(&dq, &ch);
            if (std::strcmp(ch.cMensagem, ep.pRegChequesParcelasCXps[static_cast<size_t>(q)].cMensagem) != 0)
                return onde + "cheque " + std::to_string(q) + " is " + ch.cMensagem;
        }
    }
    return "";
}

int Cabecalhos(CCaixaBase& base, uint16_t dia) {
    CJQArqCupomCabecalho& cc = *base.Arquivos().Cabecalho();
    // The whole records (a torn tail is the interrupted coupon's).
    std::string caminho;
    cc.Reabre('L', 0, dia);
    cc.CaminhoCompleto(&caminho);
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_size / cc.TamanhoRegistro()) - 1;
}

int Espera(pid_t pid) {
    int estado = 0;
    if (waitpid(pid, &estado, 0) != pid) return -1;
    return estado;
}

class CaixaProcessos : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        ASSERT_TRUE(m_central.Prepara(ZtBackendTeste::sqlite));
        m_sessao = PreparaEmpresaComSessao("LOJA", {3});
        ASSERT_NE(m_sessao, 0);
        setenv("ZT_COM_IDLE_MS", "300", 1);
        setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
        ASSERT_EQ(RegistraServidor(InfoBolvar(), ZtBinDir() + "Bolvar"), S_OK);
        ASSERT_EQ(m_base.Inicializa("LOJA", 3, m_sessao), S_OK);
    }
    void TearDown() override {
        unsetenv("ZT_COM_IDLE_MS");
        unsetenv("ZT_COM_EXIT_PAUSE_MS");
    }

    std::vector<std::string> Cliente(const char* modo, int programa, int cupons, uint16_t dia, bool nsu) const {
        return {ZtBinDir() + "zt_bolvar_cliente", modo, std::to_string(programa), std::to_string(cupons), "LOJA",
                "3", std::to_string(m_sessao), std::to_string(dia), nsu ? "1" : "0"};
    }

    ZtBaseTeste m_central;
    int32_t m_sessao = 0;
    std::string m_pasta;
    CCaixaBase m_base;
};

// Four clients append PIS/COFINS pairs through GravaPisCofins at once, two
// through Bolvar and two with objects of their own: every pair reads back
// whole at the position its client was given, and none was overwritten.
TEST_F(CaixaProcessos, QuatroClientesGravamParesPisCofins) {
    constexpr int kPares = 300;
    const uint16_t dia = MontaDMA(5, 3, 2014);
    const char* modos[] = {"pis-socket", "pis-local", "pis-socket", "pis-local"};
    std::vector<pid_t> clientes;
    std::vector<int> largadas;
    for (int p = 0; p < 4; ++p) {
        const std::string fifo = m_root.path() + "largada" + std::to_string(p);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::vector<std::string> args = Cliente(modos[p], p, kPares, dia, false);
        args.back() = m_root.path() + "pares" + std::to_string(p);
        const pid_t pid = IniciaPrograma(args, {"ZT_CAIXA_LARGADA=" + fifo});
        ASSERT_GT(pid, 0);
        clientes.push_back(pid);
        largadas.push_back(::open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
        ASSERT_GE(largadas.back(), 0);
    }
    for (int fd : largadas) ::close(fd);
    for (pid_t pid : clientes) {
        const int estado = Espera(pid);
        ASSERT_TRUE(WIFEXITED(estado)) << estado;
        EXPECT_EQ(WEXITSTATUS(estado), 0);
    }
    CJQArqCupomPisCofins& pc = *m_base.Arquivos().PisCofins();
    ASSERT_EQ(pc.Reabre('L', 0, dia), 0);
    int pares = -1;
    EXPECT_EQ(pc.QtdRegistros(&pares), 0);
    EXPECT_EQ(pares, 4 * 2 * kPares);
    std::set<int64_t> posicoes;
    for (int p = 0; p < 4; ++p) {
        std::ifstream resultados(m_root.path() + "pares" + std::to_string(p));
        int64_t imposto = 0, posicao = 0;
        int lidos = 0;
        while (resultados >> imposto >> posicao) {
            ++lidos;
            SCOPED_TRACE(std::to_string(imposto) + " at " + std::to_string(posicao));
            EXPECT_TRUE(posicoes.insert(posicao).second);
            REG_CX_PC_DISCO d[2];
            ASSERT_EQ(pc.Le(static_cast<int>(posicao), &d[0]), 0);
            ASSERT_EQ(pc.Le(static_cast<int>(posicao) + 1, &d[1]), 0);
            REG_JQ_PIS_COFINS_PS pis, cofins;
            CCaixaBase::ConvertePisCofinsLeitura(&d[0], &pis);
            CCaixaBase::ConvertePisCofinsLeitura(&d[1], &cofins);
            EXPECT_EQ(pis.vImposto, imposto);
            EXPECT_EQ(cofins.vImposto, -imposto);
            EXPECT_EQ(cofins.bPisOuCofins, 1);
        }
        EXPECT_EQ(lidos, kPares) << p;
    }
    // Pairs lie on odd positions 1, 3, 5, ...: none straddles another.
    for (int64_t posicao : posicoes) EXPECT_EQ(posicao % 2, 1) << posicao;
}

// Four clients at once, two through Bolvar and two with objects of their own:
// every coupon reads back whole, each header's ranges hold only its records,
// and the branch's NSUs are exactly 1..2000.
TEST_F(CaixaProcessos, QuatroClientesAoMesmoTempo) {
    constexpr int kCupons = 500;
    const uint16_t dia = MontaDMA(5, 3, 2014);
    const char* modos[] = {"socket", "local", "socket", "local"};
    std::vector<pid_t> clientes;
    for (int p = 0; p < 4; ++p) {
        const pid_t pid = IniciaPrograma(Cliente(modos[p], p, kCupons, dia, true));
        ASSERT_GT(pid, 0);
        clientes.push_back(pid);
    }
    for (pid_t pid : clientes) {
        const int estado = Espera(pid);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    }
    ASSERT_EQ(Cabecalhos(m_base, dia), 4 * kCupons);
    std::set<uint32_t> nsus;
    std::set<std::pair<uint16_t, uint32_t>> cupons;
    for (int pos = 1; pos <= 4 * kCupons; ++pos) {
        uint32_t nsu = 0;
        ASSERT_EQ(ConfereCupom(m_base, dia, pos, &nsu), "");
        nsus.insert(nsu);
        REG_CX_CC_DISCO d;
        ASSERT_EQ(m_base.Arquivos().Cabecalho()->Le(pos, &d), 0);
        cupons.insert({d.iPonteiroECF, d.lNumeroCupom});
    }
    m_base.Arquivos().FechaTodos();
    EXPECT_EQ(cupons.size(), size_t(4 * kCupons));
    ASSERT_EQ(nsus.size(), size_t(4 * kCupons));
    EXPECT_EQ(*nsus.begin(), 1u);
    EXPECT_EQ(*nsus.rbegin(), uint32_t(4 * kCupons));
}

// A program killed at its n-th data write inside a coupon, for every n the
// coupon has: the acknowledged coupons stay whole, the interrupted one is
// whole or has no header, and the next coupon lands on whole records.
TEST_F(CaixaProcessos, MortoNoMeioDeUmCupom) {
    // A coupon with items, instalments and cheques.
    int programa = 0;
    for (;; ++programa) {
        const tagREG_JQ_CX_CCPS c = CupomDeTeste(programa, 2, 1, false);
        if (c.iQtdItens >= 2 && c.iQtdParcelas >= 1 && !c.pRegParcelasCXps[0].pRegChequesParcelasCXps.empty()) break;
    }
    CZTJQ_Caixa depois;
    ASSERT_EQ(depois.Inicializa("LOJA", 3, m_sessao, kCompilacaoCaixa), S_OK);
    int mortes = 0;
    bool terminou = false;
    // Each append takes two writes (its note, then the record).
    for (int n = 1; n <= 80 && !terminou; ++n) {
        for (const char* bytes : {"0", "100"}) {
            const uint16_t dia = static_cast<uint16_t>(MontaDMA(1, 4, 2014) + 2 * n + (bytes[0] == '0' ? 0 : 1));
            std::vector<std::string> args = Cliente("local", programa, 2, dia, false);
            args.push_back("write");
            const pid_t pid = IniciaPrograma(args, {"LD_PRELOAD=" + ZtBinDir() + "libzt_shim_morte.so",
                                            "ZT_SHIM_MORTE_N=" + std::to_string(n),
                                            "ZT_SHIM_MORTE_BYTES=" + std::string(bytes)});
            ASSERT_GT(pid, 0);
            const int estado = Espera(pid);
            if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0) {
                terminou = true;   // n is past the coupon's last write
            } else {
                ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << n << " " << estado;
                ++mortes;
            }
            const int inteiros = Cabecalhos(m_base, dia);
            ASSERT_TRUE(inteiros == 2 || inteiros == 3) << n << " " << inteiros;
            for (int pos = 1; pos <= inteiros; ++pos) ASSERT_EQ(ConfereCupom(m_base, dia, pos), "") << n;
            m_base.Arquivos().FechaTodos();

            int32_t posicao = 0;
            ASSERT_EQ(depois.GravaCX(0, CupomDeTeste(programa, 3, dia, false), 1, &posicao), S_OK) << n;
            EXPECT_EQ(posicao, inteiros + 1);
            for (int pos = 1; pos <= posicao; ++pos) ASSERT_EQ(ConfereCupom(m_base, dia, pos), "") << n;
            m_base.Arquivos().FechaTodos();
        }
    }
    EXPECT_TRUE(terminou);
    EXPECT_GE(mortes, 8);   // two items with their pairs, an instalment with its cheques, the header

    // 100 bytes planted on the item file or the header file, which no writer
    // of this server left, are an error that takes no write; once the file is
    // whole again the next coupon lands after the first (a day past those of
    // the kills above).
    const uint16_t dia = MontaDMA(1, 11, 2014);
    int32_t posicao = 0;
    ASSERT_EQ(depois.GravaCX(0, CupomDeTeste(programa, 2, dia, false), 1, &posicao), S_OK);
    for (const char* tipo : {"CI", "CC"}) {
        SCOPED_TRACE(tipo);
        const std::string caminho = m_pasta + NomeArquivoDiaCaixa(dia, tipo);
        const std::string inteiro = ConteudoArquivo(caminho);
        std::ofstream(caminho, std::ios::app | std::ios::binary) << std::string(100, 'x');
        const std::string cabecalhos = ConteudoArquivo(m_pasta + NomeArquivoDiaCaixa(dia, "CC"));
        const std::string itens = ConteudoArquivo(m_pasta + NomeArquivoDiaCaixa(dia, "CI"));
        EXPECT_EQ(depois.GravaCX(0, CupomDeTeste(programa, 4, dia, false), 1, &posicao),
                  static_cast<HRESULT>(0x80043E96u));
        EXPECT_EQ(ConteudoArquivo(m_pasta + NomeArquivoDiaCaixa(dia, "CC")), cabecalhos);
        EXPECT_EQ(ConteudoArquivo(m_pasta + NomeArquivoDiaCaixa(dia, "CI")), itens);
        std::ofstream(caminho, std::ios::binary | std::ios::trunc) << inteiro;
    }
    ASSERT_EQ(depois.GravaCX(0, CupomDeTeste(programa, 3, dia, false), 1, &posicao), S_OK);
    EXPECT_EQ(posicao, 2);
    for (int pos = 1; pos <= 2; ++pos) EXPECT_EQ(ConfereCupom(m_base, dia, pos), "");
    m_base.Arquivos().FechaTodos();
}

// Bolvar itself killed at its n-th write since it started, for every n of
// its first coupon (one with items, instalments and cheques): the coupon is
// whole or has no header, and the next lands on whole records.
TEST_F(CaixaProcessos, BolvarMortoNoMeioDeUmCupom) {
    int outro = 0;
    for (;; ++outro) {
        const tagREG_JQ_CX_CCPS c = CupomDeTeste(outro, 0, 1, false);
        if (c.iQtdItens >= 2 && c.iQtdParcelas >= 1 && !c.pRegParcelasCXps[0].pRegChequesParcelasCXps.empty()) break;
    }
    CZTJQ_Caixa depois;
    ASSERT_EQ(depois.Inicializa("LOJA", 3, m_sessao, kCompilacaoCaixa), S_OK);
    bool terminou = false;
    int mortes = 0;
    // Each append takes two writes (its note, then the record).
    for (int n = 1; n <= 80 && !terminou; ++n) {
        const uint16_t dia = static_cast<uint16_t>(MontaDMA(1, 8, 2014) + n);
        std::vector<std::string> args = Cliente("socket", outro, 0, dia, false);
        args.push_back("write");
        const pid_t pid = IniciaPrograma(args, {"ZT_SHIM_BOLVAR=" + ZtBinDir() + "libzt_shim_morte.so",
                                        "ZT_SHIM_MORTE_N=" + std::to_string(n), "ZT_SHIM_MORTE_BYTES=100"});
        ASSERT_GT(pid, 0);
        const int estado = Espera(pid);
        ASSERT_TRUE(WIFEXITED(estado)) << n << " " << estado;
        // 3 and 4: the server died before it served (activation, Inicializa).
        const int saida = WEXITSTATUS(estado);
        int confirmados = 1;
        if (saida == 0)
            terminou = true;
        else
            confirmados = saida == 3 || saida == 4 ? 0 : saida - 20;
        mortes += saida == 0 ? 0 : 1;
        ASSERT_TRUE(confirmados == 0 || confirmados == 1) << n << " " << saida;
        const int inteiros = std::max(Cabecalhos(m_base, dia), 0);
        ASSERT_TRUE(inteiros == confirmados || inteiros == confirmados + 1) << n << " " << inteiros;
        for (int pos = 1; pos <= inteiros; ++pos) ASSERT_EQ(ConfereCupom(m_base, dia, pos), "") << n;
        m_base.Arquivos().FechaTodos();
        int32_t posicao = 0;
        ASSERT_EQ(depois.GravaCX(0, CupomDeTeste(outro, 3, dia, false), 1, &posicao), S_OK)
            << n << ConteudoArquivo(m_pasta + "JQCXLog.dat");
        EXPECT_EQ(posicao, inteiros + 1);
        for (int pos = 1; pos <= posicao; ++pos) ASSERT_EQ(ConfereCupom(m_base, dia, pos), "") << n;
        m_base.Arquivos().FechaTodos();
    }
    EXPECT_TRUE(terminou);
    EXPECT_GE(mortes, 8);
}

// A program killed once a record is whole but before its note is removed
// (the n-th note removal), in the client's process and in Bolvar's: the
// acknowledged coupons are whole and counted, the one never answered is not,
// and the next coupon takes its place on whole records.
TEST_F(CaixaProcessos, MortoAntesDeApagarANota) {
    int outro = 0;
    for (;; ++outro) {
        const tagREG_JQ_CX_CCPS c = CupomDeTeste(outro, 0, 1, false);
        if (c.iQtdItens >= 2 && c.iQtdParcelas >= 1 && !c.pRegParcelasCXps[0].pRegChequesParcelasCXps.empty()) break;
    }
    CZTJQ_Caixa depois;
    ASSERT_EQ(depois.Inicializa("LOJA", 3, m_sessao, kCompilacaoCaixa), S_OK);
    for (const char* modo : {"local", "socket"}) {
        SCOPED_TRACE(modo);
        const bool local = std::string(modo) == "local";
        const int antes = local ? 2 : 0;
        bool terminou = false;
        int mortes = 0;
        for (int n = 1; n <= 40 && !terminou; ++n) {
            const uint16_t dia = static_cast<uint16_t>(MontaDMA(1, local ? 3 : 6, 2015) + n);
            std::vector<std::string> args = Cliente(modo, outro, antes, dia, false);
            args.push_back("unlink");
            const std::string shim = ZtBinDir() + "libzt_shim_morte.so";
            const pid_t pid = IniciaPrograma(args, {local ? "LD_PRELOAD=" + shim : "ZT_SHIM_BOLVAR=" + shim,
                                                    "ZT_SHIM_MORTE_CAMINHO=-GRAVANDO",
                                                    "ZT_SHIM_MORTE_N=" + std::to_string(n)});
            ASSERT_GT(pid, 0);
            const int estado = Espera(pid);
            if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0) {
                terminou = true;
                continue;
            }
            ++mortes;
            if (local)
                ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << n << " " << estado;
            else
                ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 20) << n << " " << estado;
            int contados = -1;
            CJQArqCupomCabecalho& cc = *m_base.Arquivos().Cabecalho();
            ASSERT_EQ(cc.Reabre('L', 0, dia), 0) << n;
            ASSERT_EQ(cc.QtdRegistros(&contados), 0) << n;
            EXPECT_EQ(contados, antes) << n;
            for (int pos = 1; pos <= antes; ++pos) ASSERT_EQ(ConfereCupom(m_base, dia, pos), "") << n;
            m_base.Arquivos().FechaTodos();
            int32_t posicao = 0;
            ASSERT_EQ(depois.GravaCX(0, CupomDeTeste(outro, 3, dia, false), 1, &posicao), S_OK) << n;
            EXPECT_EQ(posicao, antes + 1) << n;
            for (int pos = 1; pos <= posicao; ++pos) ASSERT_EQ(ConfereCupom(m_base, dia, pos), "") << n;
            m_base.Arquivos().FechaTodos();
        }
        EXPECT_TRUE(terminou);
        EXPECT_GE(mortes, 4);
    }
}

}  // namespace
