#include "foundation/files/GrupoArquivos.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/ZtTestRoot.h"

namespace {

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void Grava(const std::string& caminho, const std::string& texto) {
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << texto;
}

// The number of a process that has ended.
pid_t ProcessoTerminado() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return pid;
}

}  // namespace

// A journal is obeyed only within its own folder: one that names a file
// elsewhere, or a temporary that is not that file's, renames nothing and goes.
TEST(GrupoArquivos, JournalNamingAnotherFolderOrAnotherFileRenamesNothing) {
    ZtTempRoot root;
    const std::string pasta = root.path() + "cadastros/";
    const std::string fora = root.path() + "fora.dat";
    std::filesystem::create_directories(pasta);
    Grava(fora, "antigo");
    Grava(pasta + "a.dat", "antigo");
    const std::string dono = std::to_string(ProcessoTerminado());
    const std::string temporario = pasta + "a.dat.tmp-" + dono;
    Grava(temporario, "novo");
    const std::string diarios[] = {
        temporario + "\n" + fora + "\nfim\n",                         // a file outside the folder
        temporario + "\n" + pasta + "b.dat\nfim\n",                   // a temporary that is another file's
        temporario + "\n" + pasta + "a.dat\n",                        // not whole
    };
    for (const std::string& conteudo : diarios) {
        SCOPED_TRACE(conteudo);
        Grava(temporario, "novo");
        const std::string diario = pasta + "a.dat.tmp-" + dono + ".diario";
        Grava(diario, conteudo);
        ZtConcluiGruposInterrompidos(pasta, ".tmp-");
        EXPECT_EQ(Le(fora), "antigo");
        EXPECT_EQ(Le(pasta + "a.dat"), "antigo");
        EXPECT_FALSE(std::filesystem::exists(pasta + "b.dat"));
        EXPECT_FALSE(std::filesystem::exists(diario));
        EXPECT_FALSE(std::filesystem::exists(temporario));   // a dead process's temporary goes
    }
}

// The temporaries and journal of a process still running are its own: left.
TEST(GrupoArquivos, PiecesOfARunningProcessAreLeft) {
    ZtTempRoot root;
    const std::string pasta = root.path();
    const std::string temporario = pasta + "a.dat.tmp-" + std::to_string(::getpid());
    Grava(pasta + "a.dat", "antigo");
    Grava(temporario, "novo");
    ZtConcluiGruposInterrompidos(pasta, ".tmp-");
    EXPECT_EQ(Le(pasta + "a.dat"), "antigo");
    EXPECT_EQ(Le(temporario), "novo");
    // Renamed through the journal, which then goes.
    ASSERT_TRUE(ZtRenomeiaGrupo({{temporario, pasta + "a.dat"}}, ZtDiarioDoGrupo(pasta + "a.dat", ".tmp-")));
    EXPECT_EQ(Le(pasta + "a.dat"), "novo");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()), 1);
}
