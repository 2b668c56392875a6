// A record append after a crash that left part of a record at the end of the
// file: the new record lands on the record grid, over the partial tail, or,
// in a file whose records are found by position, after it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "foundation/files/ZTArqEx.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

std::string Conteudo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs the appending program under the kill shim; the wait status.
int AnexaComMorte(const std::string& arquivo, int tamanho, int quantidade, int escritaFatal, int bytes) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string shim = ZtBinDir() + "libzt_shim_morte.so";
        setenv("LD_PRELOAD", shim.c_str(), 1);
        setenv("ZT_SHIM_MORTE_OPERACAO", "write", 1);
        setenv("ZT_SHIM_MORTE_N", std::to_string(escritaFatal).c_str(), 1);
        setenv("ZT_SHIM_MORTE_BYTES", std::to_string(bytes).c_str(), 1);
        const std::string programa = ZtBinDir() + "zt_arq_anexa";
        const std::string t = std::to_string(tamanho), q = std::to_string(quantidade);
        execl(programa.c_str(), programa.c_str(), arquivo.c_str(), t.c_str(), q.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

class ZTArqExRasgado : public ZtRootTest {};

TEST_F(ZTArqExRasgado, AnexoAposQuedaNoMeioDoRegistroVoltaAGrade) {
    const std::string arquivo = m_root.path() + "RASGADO.DAT";
    // Write 1 makes record 0; writes 2-6 records 1-5; write 7 dies 100
    // bytes into record 6.
    const int status = AnexaComMorte(arquivo, 200, 10, 7, 100);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    const std::string antes = Conteudo(arquivo);
    ASSERT_EQ(antes.size(), 6u * 200 + 100);

    CZTArqEx arq;
    arq.SetUsaCatalogo(0);
    ASSERT_EQ(arq.Abre(arquivo.c_str(), 'G', 200, 1, 1), 0);
    const std::string novo(200, 'N');
    int posicao = 0;
    ASSERT_EQ(arq.GravaRegistro(novo.data(), &posicao), 0);
    EXPECT_EQ(posicao, 6);
    arq.Fecha();

    const std::string depois = Conteudo(arquivo);
    ASSERT_EQ(depois.size(), 1400u);
    EXPECT_EQ(depois.substr(0, 1200), antes.substr(0, 1200));
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(depois.substr(r * 200, 200), std::string(200, char(r))) << r;
    EXPECT_EQ(depois.substr(1200), novo);
}

// The same torn tail in a file whose records are found by position (items):
// reading the torn record is an error, not the record with zeros; the append
// goes after it, and the torn position stays an error to every reader.
TEST_F(ZTArqExRasgado, RegistroCortadoEhErroENaoCedeOLugar) {
    const std::string arquivo = m_root.path() + "ITENS.DAT";
    {
        std::ofstream f(arquivo, std::ios::binary);
        f << std::string(200, '\0') << std::string(200, 'a') << std::string(100, 'b');
    }
    std::string registro(200, '?');
    CZTArqEx leitor;
    leitor.SetUsaCatalogo(0);
    ASSERT_EQ(leitor.Abre(arquivo.c_str(), 'L', 200, 0, 1), 0);
    EXPECT_EQ(leitor.LeRegistro(2, registro.data()), ZTARQ_REGISTRO_INCOMPLETO);
    EXPECT_EQ(leitor.LeRegistro(3, registro.data()), ZTARQ_FIM_ARQUIVO);
    ASSERT_EQ(leitor.LeRegistro(1, registro.data()), 0);
    EXPECT_EQ(registro, std::string(200, 'a'));
    leitor.Fecha();

    CZTArqEx escritor;
    escritor.SetUsaCatalogo(0);
    escritor.SetPulaRasgados(true);
    ASSERT_EQ(escritor.Abre(arquivo.c_str(), 'G', 200, 0, 1), 0);
    const std::string novo(200, 'N');
    int posicao = 0;
    ASSERT_EQ(escritor.GravaRegistro(novo.data(), &posicao), 0);
    EXPECT_EQ(posicao, 3);
    escritor.Fecha();
    EXPECT_EQ(Conteudo(arquivo).size(), 800u);

    CZTArqEx outro;
    outro.SetUsaCatalogo(0);
    ASSERT_EQ(outro.Abre(arquivo.c_str(), 'L', 200, 0, 1), 0);
    EXPECT_EQ(outro.LeRegistro(2, registro.data()), ZTARQ_REGISTRO_INCOMPLETO);
    ASSERT_EQ(outro.LeRegistro(3, registro.data()), 0);
    EXPECT_EQ(registro, novo);
}

TEST_F(ZTArqExRasgado, AnexoNuncaCaiSobreORegistroZero) {
    const std::string arquivo = m_root.path() + "CURTO.DAT";
    {
        std::ofstream f(arquivo, std::ios::binary);
        f << std::string(50, '\0');
    }
    CZTArqEx arq;
    arq.SetUsaCatalogo(0);
    ASSERT_EQ(arq.Abre(arquivo.c_str(), 'G', 200, 0, 1), 0);
    const std::string novo(200, 'N');
    int posicao = 0;
    ASSERT_EQ(arq.GravaRegistro(novo.data(), &posicao), 0);
    EXPECT_EQ(posicao, 1);
    arq.Fecha();
    EXPECT_EQ(Conteudo(arquivo).size(), 400u);
}

TEST_F(ZTArqExRasgado, AnexoDeBytesContinuaNoFim) {
    const std::string arquivo = m_root.path() + "BYTES.DAT";
    {
        std::ofstream f(arquivo, std::ios::binary);
        f << std::string(250, 'x');
    }
    CZTArqEx arq;
    arq.SetUsaCatalogo(0);
    ASSERT_EQ(arq.Abre(arquivo.c_str(), 'G', 200, 0, 1), 0);
    int posicao = 0;
    ASSERT_EQ(arq.GravaRegistroTamanho("abc", &posicao, 3), 0);
    arq.Fecha();
    EXPECT_EQ(Conteudo(arquivo).size(), 253u);
}

}  // namespace
