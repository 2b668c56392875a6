// Crash matrix: a till process killed at each named point of a card sale, the
// simulated manager in its own process, then the start-up check in a fresh
// process. Every approval must end exactly once in the manager's ledger.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "devices/tef/testing/TefsimProcesso.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "pos/payment/tef/VendaroTEF.h"
#include "printer/core/Lumeta.h"
#include "foundation/errors/PontosMorteCaixa.h"

// Each row of a table of kill points drives one full scenario in a fresh temporary root. The
// simulated manager starts first, then a helper process runs the sale with its kill point passed
// in the environment, and further helper runs do the start-up recovery and a second sale. Nothing
// is shared in memory between these runs, so what one leaves for the next lies in files and the
// profile. Once the manager has ended, the ledger, both exchange folders, the backup file and the
// pending count are checked.
extern char** environ;

namespace {

// The argv pointers borrow the strings of argumentos, which outlive the spawn call. posix_spawn
// does not search PATH, so the first argument must be a full or relative path to the program.
pid_t Inicia(const std::vector<std::string>& argumentos) {
    std::vector<char*> argv;
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// The exit code, or 128 + the signal that ended it.
int Espera(pid_t pid) {
    int estado = 0;
    if (waitpid(pid, &estado, 0) != pid) return -1;
    return WIFSIGNALED(estado) ? 128 + WTERMSIG(estado) : WEXITSTATUS(estado);
}

// The child inherits the kill point through the environment, so it is set before the spawn and
// removed after the wait; otherwise a later run would die at it too.
int Roda(const std::string& passo, int modulo, const std::string& ponto) {
    if (ponto.empty())
        unsetenv("ZT_TEF_PONTO_MORTE");
    else
        setenv("ZT_TEF_PONTO_MORTE", ponto.c_str(), 1);
    const int r = Espera(Inicia({ZtBinDir() + "zt_tef_caixa_ajudante", passo, std::to_string(modulo)}));
    unsetenv("ZT_TEF_PONTO_MORTE");
    return r;
}

// A folder that does not exist counts as empty, and files whose names do not begin with "IntPos"
// are ignored.
bool VaziaDeArquivosTEF(const std::string& pasta) {
    if (!std::filesystem::exists(pasta)) return true;
    for (const auto& e : std::filesystem::directory_iterator(pasta))
        if (e.path().filename().string().rfind("IntPos", 0) == 0) return false;
    return true;
}

struct Caso {
    const char* ponto;
    const char* passo;
    const char* fim;   // how the approval ends; "" none was made
    const char* pontoInicio = nullptr;   // a second kill, inside the start-up's own recovery
};

// The expected ending changes with the kill point: no approval before the request is placed, an
// undone one up to the confirmation, and a confirmed one from TEFConfirmando on.
const Caso kCasos[] = {
    {morte::TEFRequisicaoTemporaria, "venda", ""},
    {morte::TEFRequisicaoCopiada, "venda", "DESFEITA"},
    {morte::TEFResposta, "venda", "DESFEITA"},
    {morte::TEFRespostaGuardada, "venda", "DESFEITA"},
    {morte::TEFComprovanteGuardado, "venda", "DESFEITA"},
    {morte::TEFQuantidadeGuardada, "venda", "DESFEITA"},
    {morte::TEFRespostaRegistrada, "venda", "DESFEITA"},
    {morte::TEFDesfazendo, "venda-ncn", "DESFEITA"},
    {morte::TEFResposta, "venda", "DESFEITA", morte::TEFDesfazendo},
    {morte::TEFRespostaGuardada, "venda", "DESFEITA", morte::TEFDesfazendo},
    {morte::TEFConfirmando, "venda", "CONFIRMADA"},
    {morte::TEFConfirmacaoColocada, "venda", "CONFIRMADA"},
    {morte::TEFAntesLimpar, "venda", "CONFIRMADA"},
};

void RodaMatriz(bool umaRede) {
    using ::testing::Test;
    const int modulo = umaRede ? 1 : 2;
    for (const auto& c : kCasos) {
        SCOPED_TRACE(std::string(c.ponto) + (c.pontoInicio ? std::string(" + ") + c.pontoInicio : ""));
        ZtTempRoot raiz;
        AfxSetRegistryKey("ZT Rezoruvi");
        AfxSetProfileName("Vendaro");
        if (umaRede) {
            const std::string chave = std::string(kChaveTEF) + kSubchaveDiretoriosTEF;
            SetInfRegHKey(HKEY_LOCAL_MACHINE, chave, "DirReq_V_A_R", "c:\\tef_dial\\req");
            SetInfRegHKey(HKEY_LOCAL_MACHINE, chave, "DirRes_V_A_R", "c:\\tef_dial\\resp");
        } else {
            CAcessaRegistry().SetDirTEFRegistry(kSubchaveDiretoriosTEF, "", "", "", "", "", "", "", "", true);
        }
        const std::string req = raiz.path() + (umaRede ? "c/tef_dial/req/" : "c/tef_disc/req/");
        const std::string res = raiz.path() + (umaRede ? "c/tef_dial/resp/" : "c/tef_disc/resp/");

        // The till is started once the manager has made its folders: before
        // that, the sale finds no request folder to place its request in.
        auto gerenciador = std::make_unique<CTefsimProcesso>(std::vector<std::string>{"--intervalo", "2"});
        ASSERT_TRUE(gerenciador->Pronto()) << gerenciador->Linha();
        // SIGKILL is 9, so 137 is expected; an exit code of 0 would mean the helper finished
        // without dying at the point.
        EXPECT_EQ(Roda(c.passo, modulo, c.ponto), 128 + SIGKILL);
        if (c.pontoInicio) { EXPECT_EQ(Roda("inicio", modulo, c.pontoInicio), 128 + SIGKILL); }
        EXPECT_EQ(Roda("inicio", modulo, ""), 0);
        // A new sale afterwards takes only its own answer.
        EXPECT_EQ(Roda("venda", modulo, ""), 0);
        gerenciador.reset();

        // HasFailure covers the whole test, so after one failed case the later ones print their
        // ledgers too.
        if (Test::HasFailure()) ADD_FAILURE() << "razao:\n" << CGerenciadorTEFTeste::TextoRazao();
        std::map<std::string, std::vector<std::string>> fins;   // by NSU
        int aprovadas = 0;
        for (const auto& l : CGerenciadorTEFTeste::LeRazao()) {
            // Indexing alone creates an empty list, so an approval that never ended still shows up
            // and fails the comparison below.
            if (l.tipo == "APROVADA") ++aprovadas, fins[l.campos.at("nsu")];
            else fins[l.campos.at("nsu")].push_back(l.tipo);
        }
        ASSERT_EQ(aprovadas, *c.fim ? 2 : 1);
        int n = 0;
        for (const auto& [nsu, lista] : fins) {
            SCOPED_TRACE(nsu);
            // The map goes by NSU text, and the first is taken as the killed sale. With "DESFEITA"
            // the first must be undone and the second confirmed; with "" the only approval must be
            // confirmed.
            const std::string esperado = ++n == 1 && *c.fim ? c.fim : "CONFIRMADA";
            // Comparing the whole list catches a missing ending as well as a repeated one.
            EXPECT_EQ(lista, std::vector<std::string>{esperado});
        }
        EXPECT_TRUE(VaziaDeArquivosTEF(req));
        EXPECT_TRUE(VaziaDeArquivosTEF(res));
        EXPECT_FALSE(std::filesystem::exists(raiz.path() + "c/IntPos.BKP"));
        EXPECT_EQ(RecuperaTEFRegistry("QtdTEF", 0), "0");
    }
}

}  // namespace

TEST(VendaroTEFQueda, CadaAprovacaoTerminaUmaVez) { RodaMatriz(false); }

TEST(VendaroTEFQueda, CadaAprovacaoTerminaUmaVezComUmaRedeSo) { RodaMatriz(true); }
