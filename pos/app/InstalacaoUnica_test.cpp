// One till per installation: while the till runs on the demo as ./run.sh
// installs it, the program started again on the same installation folder
// (written with or without its trailing slash, under a name the count of
// running programs by name misses) says so, naming the folder,
// and touches nothing; ./run.sh's own check (scripts/caixa-rodando) finds
// the installation busy too. The running till sells on as before.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/win/System.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/front/VendaroDoc.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/centraldb/SementeDemo.h"

namespace {

using Estado = CDiaRoteiro::Estado;

// The company and the fiscal day, opened by the manager.
constexpr size_t kAberturas = 2;

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// One unit of 1004 sold and closed in cash on the running till; `fiscais`
// the fiscal coupons its printer's journal holds after it. Whether the
// coupon closed.
bool VendeUmaUnidade(Estado& e, int& fiscais) {
    e.VendeItem("1004", "1", "");
    if (!e.Tela()->Logica().Venda().cupomAberto) return false;
    FechaResumido(e, {{"", 'd'}});
    QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
    QApplication::processEvents();
    for (const SDocumentoJornal& d : JornalImpressora(e.marca->pastaEstado)) fiscais += d.tipo == "CF";
    return !e.Tela()->Logica().Venda().cupomAberto;
}

// What the program writes on stderr (UTF-8), in ASCII.
constexpr const char* kRecusa = "sendo executado nesta instala";

class InstalacaoUnica : public CDiaRoteiroTeste, public ::testing::WithParamInterface<bool> {};

TEST_P(InstalacaoUnica, ASecondTillOnTheSameFolderIsRefusedNamingIt) {
    const bool barraFinal = GetParam();
    std::string raiz = ZtPath("");
    const std::string pasta = raiz;   // as the running till names it
    if (!barraFinal) raiz.pop_back();
    const std::string saida = m_root.path() + "segundo.txt";
    std::string textoSaida, controleAntes, controleDepois;
    int fiscaisAntes = 0, fiscaisDepois = 0;
    bool vivo = true, scriptOcupada = false;
    ASSERT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        CZTAppInfo app;
        CVendaroDados().LeControle(&app.GetControle());
        controleAntes = Le(app.GetNomeArquivoControle());
        for (const SDocumentoJornal& d : JornalImpressora(e.marca->pastaEstado)) fiscaisAntes += d.tipo == "CF";
        // The real program on this folder, under a name the count of
        // running programs by name does not see (a link to it).
        const std::string programa = m_root.path() + "segundo-caixa";
        if (::symlink((ZtBinDir() + "Vendaro").c_str(), programa.c_str()) != 0) return false;
        const pid_t segundo =
            IniciaPrograma(programa, {}, {{"ZT_ROOT", raiz}, {"QT_QPA_PLATFORM", "offscreen"}}, saida);
        if (segundo <= 0) return false;
        // It says why where it was started, then shows its box (which no
        // one answers here): it is read once written, and the program ended.
        for (int i = 0; i < 3000 && Le(saida).find(kRecusa) == std::string::npos; ++i) {
            int estado = 0;
            if (::waitpid(segundo, &estado, WNOHANG) == segundo) {
                vivo = false;
                break;
            }
            ::usleep(10000);
        }
        textoSaida = Le(saida);
        if (vivo) {
            ::kill(segundo, SIGKILL);
            EsperaPrograma(segundo);
        }
        scriptOcupada =
            EsperaPrograma(IniciaPrograma(ZtSourceDir() + "scripts/caixa-rodando", {raiz}, {}, m_root.path() + "script.txt")) == 0;
        controleDepois = Le(app.GetNomeArquivoControle());
        // The running till sells on.
        return VendeUmaUnidade(e, fiscaisDepois);
    })) << Falhas();
    EXPECT_NE(textoSaida.find(kRecusa), std::string::npos) << textoSaida;
    EXPECT_NE(textoSaida.find(pasta), std::string::npos) << textoSaida;
    EXPECT_TRUE(scriptOcupada) << Le(m_root.path() + "script.txt");
    EXPECT_EQ(controleDepois, controleAntes);
    EXPECT_EQ(fiscaisDepois, fiscaisAntes + 1);
}

INSTANTIATE_TEST_SUITE_P(Pasta, InstalacaoUnica, ::testing::Bool(),
                         [](const auto& caso) { return caso.param ? "ComBarraFinal" : "SemBarraFinal"; });

}  // namespace

namespace {

// Programs of the same name that are not this installation's till: another
// installation's till ("Vendaro" on another ZT_ROOT) and another program
// whose name holds the till's ("VendaroCopia"), both running. The till of
// this installation starts, opens the company and the day, and sells.
class OutrosProgramas : public CDiaRoteiroTeste {};

TEST_F(OutrosProgramas, ProgramsNamedLikeTheTillOfAnotherInstallationDoNotStopIt) {
    const std::string bin = m_root.path() + "outra-instalacao/bin/";
    std::filesystem::create_directories(bin);
    std::vector<pid_t> outros;
    for (const char* nome : {"Vendaro", "VendaroCopia"}) {
        std::filesystem::copy_file("/bin/sleep", bin + nome);
        const pid_t pid = IniciaPrograma(bin + nome, {"120"}, {{"ZT_ROOT", m_root.path() + "outra-instalacao/"}});
        ASSERT_GT(pid, 0);
        outros.push_back(pid);
    }
    const auto comm = [](pid_t pid) { return ReadProcessFile("/proc/" + std::to_string(pid) + "/comm"); };
    for (int i = 0; i < 500 && comm(outros[0]).rfind("Vendaro", 0) != 0; ++i) ::usleep(10000);
    for (int i = 0; i < 500 && comm(outros[1]).rfind("Vendaro", 0) != 0; ++i) ::usleep(10000);
    int fiscais = 0;
    const bool ok = m_dia.ExecutaCom(kAberturas, [&](Estado& e) { return VendeUmaUnidade(e, fiscais); });
    for (pid_t pid : outros) {
        ::kill(pid, SIGKILL);
        EsperaPrograma(pid);
    }
    EXPECT_TRUE(ok) << Falhas();
    EXPECT_EQ(fiscais, 1);
    std::string caixas;
    for (const std::string& c : m_dia.CaixasMostradas()) caixas += c + "\n";
    EXPECT_EQ(caixas.find("sendo executado nesse computador"), std::string::npos) << caixas;
}

// Another installation's till, the real program, running on this computer
// under the same name (installed by zt-instala in a folder of its own and
// started there, its lock held): this installation's till starts, opens the
// company and the day, and sells; the other one is still running after it.
TEST_F(OutrosProgramas, AnotherInstallationsRealTillRunningDoesNotStopIt) {
    const std::string outra = m_root.path() + "outra-instalacao/";
    std::filesystem::create_directories(outra);
    ASSERT_EQ(EsperaPrograma(IniciaPrograma(ZtBinDir() + "zt-instala", {ZtSourceDir() + "data"}, {{"ZT_ROOT", outra}},
                                            outra + "instala.txt")),
              0)
        << Le(outra + "instala.txt");
    const pid_t outro = IniciaPrograma(ZtBinDir() + "Vendaro", {},
                                       {{"ZT_ROOT", outra}, {"QT_QPA_PLATFORM", "offscreen"}}, outra + "caixa.txt");
    ASSERT_GT(outro, 0);
    // Running once its installation's lock is held.
    const auto travada = [&] {
        const int fd = ::open(outra.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool livre = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return !livre;
    };
    for (int i = 0; i < 3000 && !travada(); ++i) ::usleep(10000);
    const bool outroTravou = travada();
    int fiscais = 0;
    const bool ok =
        outroTravou && m_dia.ExecutaCom(kAberturas, [&](Estado& e) { return VendeUmaUnidade(e, fiscais); });
    int estado = 0;
    const bool outroVivo = ::waitpid(outro, &estado, WNOHANG) == 0;
    ::kill(outro, SIGKILL);
    EsperaPrograma(outro);
    EXPECT_TRUE(outroTravou) << Le(outra + "caixa.txt");
    EXPECT_TRUE(outroVivo) << Le(outra + "caixa.txt");
    EXPECT_TRUE(ok) << Falhas();
    EXPECT_EQ(fiscais, 1);
    std::string caixas;
    for (const std::string& c : m_dia.CaixasMostradas()) caixas += c + "\n";
    EXPECT_EQ(caixas.find("sendo executado"), std::string::npos) << caixas;
}

}  // namespace

namespace {

// A copy of the installation in another folder: the whole ZT_ROOT copied as
// a backup restored elsewhere keeps a settings store that names the
// original's folder. The copy's till refuses to start, naming both folders
// and the command that adopts it, and writes nothing anywhere, whether the
// original is there or gone (a new computer); `zt-instala --adota-copia`
// refuses while the original's till runs, then makes the store the copy's,
// and the copy sells with its records in its own folder.
class CopiaDaInstalacao : public CDiaRoteiroTeste {
protected:
    void TearDown() override {
        std::error_code ec;
        if (!m_outra.empty()) std::filesystem::remove_all(m_outra, ec);
        if (!m_guardada.empty()) std::filesystem::remove_all(m_guardada, ec);
        CDiaRoteiroTeste::TearDown();
    }
    std::string m_outra, m_guardada;
};

// Every regular file below `raiz` with its content.
std::map<std::string, std::string> Fotografia(const std::string& raiz) {
    std::map<std::string, std::string> arquivos;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(raiz, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) arquivos[it->path().string()] = Le(it->path().string());
    return arquivos;
}

// The files that differ between two pictures of a folder, by name.
using Fotos = std::map<std::string, std::string>;
std::string Diferencas(const Fotos& antes, const Fotos& depois) {
    std::string nomes;
    for (const auto& [nome, conteudo] : antes) {
        const auto d = depois.find(nome);
        if (d == depois.end() || d->second != conteudo) nomes += nome + "\n";
    }
    for (const auto& [nome, conteudo] : depois)
        if (!antes.count(nome)) nomes += nome + " (novo)\n";
    return nomes;
}

// The real till started on `raiz`: what it said before it ended (or was
// ended once it said why it refuses).
std::string InicioRecusado(const std::string& raiz, const std::string& saida) {
    const pid_t programa =
        IniciaPrograma(ZtBinDir() + "Vendaro", {}, {{"ZT_ROOT", raiz}, {"QT_QPA_PLATFORM", "offscreen"}}, saida);
    if (programa <= 0) return {};
    bool vivo = true;
    for (int i = 0; i < 3000 && Le(saida).find("zt-instala") == std::string::npos; ++i) {
        int estado = 0;
        if (::waitpid(programa, &estado, WNOHANG) == programa) {
            vivo = false;
            break;
        }
        ::usleep(10000);
    }
    if (vivo) {
        ::kill(programa, SIGKILL);
        EsperaPrograma(programa);
    }
    return Le(saida);
}

int Adota(const std::string& raiz, const std::string& saida) {
    return EsperaPrograma(IniciaPrograma(ZtBinDir() + "zt-instala", {"--adota-copia"}, {{"ZT_ROOT", raiz}}, saida));
}

TEST_F(CopiaDaInstalacao, TheCopyRefusesUntilAdoptedThenSellsInItsOwnFolder) {
    int fiscais = 0;
    ASSERT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) { return VendeUmaUnidade(e, fiscais); })) << Falhas();
    ASSERT_EQ(fiscais, 1);
    const std::string raiz = ZtPath("");   // the copy, where the till runs from here on
    const std::string sufixo = "c/ZT Rezoruvi/Tovra ECF/";
    char modelo[] = "/tmp/zt-original-XXXXXX";
    ASSERT_NE(::mkdtemp(modelo), nullptr);
    m_outra = std::string(modelo) + "/";   // the original installation
    // The original: this installation copied whole to another folder and
    // made that folder's (its till closed); this folder then holds a copy
    // of it, its store naming the original's folder.
    ASSERT_EQ(EsperaPrograma(IniciaPrograma("/bin/cp", {"-a", raiz + ".", m_outra})), 0);
    const std::string saidaOriginal = std::string(modelo) + ".adota.txt";
    ASSERT_EQ(Adota(m_outra, saidaOriginal), 0) << Le(saidaOriginal);
    std::remove((raiz + "registry.db-wal").c_str());
    std::remove((raiz + "registry.db-shm").c_str());
    std::filesystem::copy_file(m_outra + "registry.db", raiz + "registry.db",
                               std::filesystem::copy_options::overwrite_existing);

    // Started with the original there: refused, both named, nothing written.
    const auto originalAntes = Fotografia(m_outra), copiaAntes = Fotografia(raiz);
    const std::string comOriginal = InicioRecusado(raiz, m_root.path() + "com-original.txt");
    EXPECT_NE(comOriginal.find(m_outra + sufixo), std::string::npos) << comOriginal;
    EXPECT_NE(comOriginal.find(raiz + sufixo), std::string::npos) << comOriginal;
    EXPECT_NE(comOriginal.find("zt-instala --adota-copia"), std::string::npos) << comOriginal;
    // In the copy, only what any start leaves: the diagnostic log that says
    // why, and the store's side files from reading it (the store unchanged).
    auto copiaDepois = Fotografia(raiz);
    for (const std::string& lido : {m_root.path() + "com-original.txt", raiz + "log/Vendaro.log",
                                    raiz + "registry.db-wal", raiz + "registry.db-shm"})
        if (!copiaAntes.count(lido)) copiaDepois.erase(lido);
    EXPECT_EQ(Diferencas(originalAntes, Fotografia(m_outra)), "");
    EXPECT_EQ(Diferencas(copiaAntes, copiaDepois), "");

    // The original gone (a new computer): the same, not a folder it cannot lock.
    m_guardada = std::string(modelo) + "-guardada/";
    std::filesystem::rename(m_outra, m_guardada);
    const std::string semOriginal = InicioRecusado(raiz, m_root.path() + "sem-original.txt");
    EXPECT_FALSE(std::filesystem::exists(m_outra));
    std::filesystem::rename(m_guardada, m_outra);
    m_guardada.clear();
    EXPECT_NE(semOriginal.find(m_outra + sufixo), std::string::npos) << semOriginal;
    EXPECT_NE(semOriginal.find(raiz + sufixo), std::string::npos) << semOriginal;
    EXPECT_NE(semOriginal.find("zt-instala --adota-copia"), std::string::npos) << semOriginal;
    EXPECT_EQ(semOriginal.find("travar"), std::string::npos) << semOriginal;

    // The original's till running: the adoption is refused, the store kept.
    const pid_t original = IniciaPrograma(ZtBinDir() + "Vendaro", {},
                                          {{"ZT_ROOT", m_outra}, {"QT_QPA_PLATFORM", "offscreen"}},
                                          std::string(modelo) + ".caixa.txt");
    ASSERT_GT(original, 0);
    const auto travada = [&] {
        const int fd = ::open(m_outra.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool livre = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return !livre;
    };
    for (int i = 0; i < 3000 && !travada(); ++i) ::usleep(10000);
    const bool originalTravou = travada();
    const std::string storeAntes = Le(raiz + "registry.db");
    const std::string saidaRecusa = m_root.path() + "adota-recusada.txt";
    const int recusada = Adota(raiz, saidaRecusa);
    ::kill(original, SIGKILL);
    EsperaPrograma(original);
    EXPECT_TRUE(originalTravou) << Le(std::string(modelo) + ".caixa.txt");
    EXPECT_NE(recusada, 0);
    EXPECT_NE(Le(saidaRecusa).find("sendo executado"), std::string::npos) << Le(saidaRecusa);
    EXPECT_EQ(Le(raiz + "registry.db"), storeAntes);

    // Adopted with the original closed: the copy sells, its records in its
    // own folder, the original's untouched.
    const auto originalParado = Fotografia(m_outra);
    const std::string saidaAdota = m_root.path() + "adota.txt";
    ASSERT_EQ(Adota(raiz, saidaAdota), 0) << Le(saidaAdota);
    const auto copiaAdotada = Fotografia(raiz);
    int fiscaisCopia = 0;
    EXPECT_TRUE(m_dia.ExecutaCom(0, [&](Estado& e) { return VendeUmaUnidade(e, fiscaisCopia); })) << Falhas();
    EXPECT_EQ(fiscaisCopia, 2);
    EXPECT_EQ(Diferencas(originalParado, Fotografia(m_outra)), "");
    std::string movimentos;
    for (const auto& [nome, conteudo] : Fotografia(raiz)) {
        const auto antes = copiaAdotada.find(nome);
        if (nome.find("MOVJQCX") != std::string::npos && (antes == copiaAdotada.end() || antes->second != conteudo))
            movimentos += nome + "\n";
    }
    EXPECT_NE(movimentos.find(raiz + sufixo), std::string::npos) << movimentos;
}

}  // namespace
