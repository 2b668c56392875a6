// The upgrade killed (-9) at every file operation of its own kind: after
// each kill the folder is wholly at one version (or, with a committed
// journal, each file at the stored version or the next), the next start
// finishes the step, a new call the chain, and the end is the folder of an
// uninterrupted run. A stand-in cash writer started mid-upgrade waits for it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "contracts/servers/AtualizacaoVersao.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/Aplicativo.h"
#include "foundation/registry/ZTRegistry.h"
#include "servers/master/MestreBase.h"
#include "servers/master/testing/TabrinTeste.h"
#include "servers/master/upgrade/testing/FixturaVersoes.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

// The upgrade in a forked child: the kill shim is linked into this test
// program and does nothing until the child names its operation.
// User 1's session of the test's central database, opened by the fixture
// before any child is forked (the children's own writes count for the shim).
int32_t g_sessao = 0;

bool AtualizaMorrendo(int origem, const std::string& operacao, int n) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("ZT_SHIM_MORTE_OPERACAO", operacao.c_str(), 1);
        setenv("ZT_SHIM_MORTE_N", std::to_string(n).c_str(), 1);
        CMestreBase base;
        base.Inicializa("LOJA", 1, g_sessao, kCompilacaoMestre);
        const HRESULT hr = base.AtualizaVersoes(10, static_cast<uint16_t>(origem), 0);
        _exit(hr == S_OK ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return false;
}

// The fixture's files, built once per version pair.
const std::map<std::string, std::string>& Fixtura(int v, int s) {
    static std::map<std::pair<int, int>, std::map<std::string, std::string>> feitas;
    auto it = feitas.find({v, s});
    if (it == feitas.end()) it = feitas.emplace(std::make_pair(v, s), ArquivosFixtura(v, s)).first;
    return it->second;
}

class AtualizaMorte : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        g_sessao = PreparaEmpresaComSessao("LOJA", {1});
        ASSERT_NE(g_sessao, 0);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "CNPJ", kFixturaCNPJ);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "Versao", "2.7");
        // A killed process loses nothing the kernel holds: the sweep need
        // not wait for the disk.
        setenv("ZT_SHIM_MORTE_FSYNC_VAZIO", "1", 1);
    }
    void TearDown() override { unsetenv("ZT_SHIM_MORTE_FSYNC_VAZIO"); }
    void Limpa() {
        for (const auto& [nome, bytes] : ArquivosPasta(m_pasta)) ::unlink((m_pasta + nome).c_str());
        ::unlink((m_pasta + "JQMESTRE.DAT-V1_V2").c_str());
        ::unlink((m_pasta + "JQLOGCOO.DAT-V1_V2").c_str());
        ::unlink((m_pasta + "JQMESLOG.DAT").c_str());
    }
    int Versao() { return LeCampo<uint16_t>(ConteudoArquivo(m_pasta + "JQMESTRE.DAT"), 0); }
    // The folder's data files: no work file, journal, log, mark or backup.
    std::map<std::string, std::string> Dados() {
        std::map<std::string, std::string> a;
        for (auto& [nome, bytes] : ArquivosPasta(m_pasta))
            if (nome.find("-ECF") == std::string::npos && nome != kNomeJornalAtualizacao) a[nome] = bytes;
        return a;
    }
    bool SemTrabalho() {
        for (const auto& [nome, bytes] : ArquivosPasta(m_pasta))
            if (nome.find("-ECF") != std::string::npos || nome == kNomeJornalAtualizacao) return false;
        return true;
    }
    void Varre(int origem, const std::string& operacao);

    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    std::string m_pasta;
};

void AtualizaMorte::Varre(int origem, const std::string& operacao) {
    const auto& final = Fixtura(10, origem);
    int mortes = 0;
    for (int n = 1; n < 2000; ++n) {
        SCOPED_TRACE(operacao + " " + std::to_string(n));
        Limpa();
        EscreveFixtura(m_pasta, origem, origem);
        if (!AtualizaMorrendo(origem, operacao, n)) {
            // Past the last operation of the kind: the uninterrupted run.
            EXPECT_TRUE(Dados() == final);
            EXPECT_TRUE(SemTrabalho());
            break;
        }
        ++mortes;
        const int v = Versao();
        ASSERT_GE(v, origem);
        ASSERT_LE(v, 10);
        const bool jornal = AtualizacaoVersaoPendente(m_pasta);
        const auto& antes = Fixtura(v, origem);
        const auto& depois = Fixtura(v < 10 ? v + 1 : v, origem);
        const auto dados = Dados();
        if (!jornal) {
            ASSERT_TRUE(dados == antes) << "versao " << v;
        } else {
            for (const auto& [nome, bytes] : dados) {
                const bool igualAntes = antes.count(nome) && antes.at(nome) == bytes;
                const bool igualDepois = depois.count(nome) && depois.at(nome) == bytes;
                ASSERT_TRUE(igualAntes || igualDepois) << nome << " versao " << v;
            }
        }
        // The next start finishes a committed step, or throws the stray work away.
        CMestreBase base;
        base.Inicializa("LOJA", 1, g_sessao, kCompilacaoMestre);
        uint16_t sistema = 0, dadosVersao = 0, inicial = 0;
        EXPECT_EQ(base.GetVersoes(&sistema, &dadosVersao, &inicial), S_OK);
        if (jornal)
            EXPECT_TRUE(dadosVersao == v || dadosVersao == v + 1) << dadosVersao;
        else
            EXPECT_EQ(dadosVersao, v);
        EXPECT_TRUE(Dados() == Fixtura(dadosVersao, origem)) << "versao " << dadosVersao;
        EXPECT_TRUE(SemTrabalho());
        // A new call ends the chain as if nothing had happened.
        EXPECT_EQ(base.AtualizaVersoes(10, dadosVersao, 0), S_OK);
        EXPECT_TRUE(Dados() == final);
        EXPECT_TRUE(SemTrabalho());
        if (origem == 1) {
            const auto& v1 = Fixtura(1, 1);
            EXPECT_EQ(ConteudoArquivo(m_pasta + "JQMESTRE.DAT-V1_V2"), v1.at("JQMESTRE.DAT"));
            EXPECT_EQ(ConteudoArquivo(m_pasta + "JQLOGCOO.DAT-V1_V2"), v1.at("JQLOGCOO.DAT"));
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(mortes, 0) << operacao;
}

TEST_F(AtualizaMorte, DaVersao1NoLink) { Varre(1, "link"); }
TEST_F(AtualizaMorte, DaVersao1NoRename) { Varre(1, "rename"); }
TEST_F(AtualizaMorte, DaVersao1NoUnlink) { Varre(1, "unlink"); }
TEST_F(AtualizaMorte, DaVersao1NoWrite) { Varre(1, "write"); }
TEST_F(AtualizaMorte, DaVersao1NoFsync) { Varre(1, "fsync"); }
TEST_F(AtualizaMorte, DaVersao8NoRename) { Varre(8, "rename"); }
TEST_F(AtualizaMorte, DaVersao8NoUnlink) { Varre(8, "unlink"); }
TEST_F(AtualizaMorte, DaVersao8NoWrite) { Varre(8, "write"); }
TEST_F(AtualizaMorte, DaVersao8NoFsync) { Varre(8, "fsync"); }

// The upgrade makes no ftruncate: the sweep ends at once with the whole run.
TEST_F(AtualizaMorte, SemFtruncateASequenciaTerminaInteira) {
    EscreveFixtura(m_pasta, 1, 1);
    EXPECT_FALSE(AtualizaMorrendo(1, "ftruncate", 1));
    EXPECT_TRUE(Dados() == Fixtura(10, 1));
}

// ---------------------------------------------------------------- the cash writer

// Starts the stand-in writer; its standard output comes through `saida`.
pid_t IniciaEscritor(const std::string& pasta, const std::string& arquivo, int* saida) {
    int canal[2];
    if (pipe(canal) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(canal[1], 1);
        close(canal[0]);
        close(canal[1]);
        const std::string programa = ZtBinDir() + "zt_atualiza_escritor";
        execl(programa.c_str(), programa.c_str(), pasta.c_str(), arquivo.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(canal[1]);
    *saida = canal[0];
    return pid;
}

std::string LeLinha(int fd) {
    std::string linha;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') linha += c;
    return linha;
}

TEST_F(AtualizaMorte, EscritorDoCaixaIniciadoNoMeioEsperaEGravaNoLayoutNovo) {
    EscreveFixtura(m_pasta, 1, 1);
    // The upgrade stops itself at its first rename, its four marks held.
    const pid_t atualiza = fork();
    if (atualiza == 0) {
        setenv("ZT_SHIM_MORTE_OPERACAO", "rename", 1);
        setenv("ZT_SHIM_MORTE_N", "1", 1);
        setenv("ZT_SHIM_MORTE_PARA", "1", 1);
        CMestreBase base;
        base.Inicializa("LOJA", 1, g_sessao, kCompilacaoMestre);
        _exit(base.AtualizaVersoes(10, 1, 0) == S_OK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(atualiza, &status, WUNTRACED), atualiza);
    ASSERT_TRUE(WIFSTOPPED(status));

    int saida = -1;
    const pid_t escritor = IniciaEscritor(m_pasta, "261213CC.DAT", &saida);
    ASSERT_GT(escritor, 0);
    EXPECT_EQ(LeLinha(saida), "iniciado");
    close(saida);
    // The mark is the upgrade's: the writer cannot have finished.
    EXPECT_EQ(waitpid(escritor, &status, WNOHANG), 0);

    kill(atualiza, SIGCONT);
    ASSERT_EQ(waitpid(atualiza, &status, 0), atualiza);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(waitpid(escritor, &status, 0), escritor);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The day file at version 10 with the writer's header after its records.
    auto esperado = Fixtura(10, 1);
    std::string cabecalho(208, '\0');
    const int32_t coo = 777;
    std::memcpy(&cabecalho[48], &coo, 4);
    esperado["261213CC.DAT"] += cabecalho;
    EXPECT_TRUE(Dados() == esperado);
}

TEST_F(AtualizaMorte, EscritorDoCaixaRecusaComPassoConfirmadoPendente) {
    EscreveFixtura(m_pasta, 10, 10);
    std::ofstream(m_pasta + kNomeJornalAtualizacao) << "ZTATUVER\nFIM\n";
    int saida = -1;
    const pid_t escritor = IniciaEscritor(m_pasta, "261213CC.DAT", &saida);
    EXPECT_EQ(LeLinha(saida), "iniciado");
    close(saida);
    int status = 0;
    ASSERT_EQ(waitpid(escritor, &status, 0), escritor);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 81) << status;
    EXPECT_EQ(ConteudoArquivo(m_pasta + "261213CC.DAT"), Fixtura(10, 10).at("261213CC.DAT"));
}

}  // namespace
