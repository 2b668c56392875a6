// The whole-record rule of the record files: a writer's own append that did
// not finish (killed, or failed on a full disk) is left out by readers and cut
// back, never below its noted position; any other file that is no whole
// number of records is an error to every read, count and write, and nothing
// is written into it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "foundation/files/ZTArqEx.h"
#include "foundation/files/testing/FalhaDeGravacao.h"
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

void Escreve(const std::string& caminho, const std::string& conteudo) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << conteudo;
}

std::string Registros(int quantidade, int tamanho) {
    std::string s(static_cast<size_t>(tamanho), '\0');
    for (int r = 1; r <= quantidade; ++r) s += std::string(static_cast<size_t>(tamanho), static_cast<char>(r));
    return s;
}

TEST_F(ZTArqExRasgado, AnexoAposQuedaNoMeioDoRegistroVoltaAGrade) {
    const std::string arquivo = m_root.path() + "RASGADO.DAT";
    // Write 1 makes record 0; each record then takes two writes (its note,
    // then itself): write 13 dies 100 bytes into record 6.
    const int status = AnexaComMorte(arquivo, 200, 10, 13, 100);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    const std::string antes = Conteudo(arquivo);
    ASSERT_EQ(antes.size(), 6u * 200 + 100);

    // The unfinished append was never acknowledged: readers leave it out.
    CZTArqEx leitor;
    leitor.SetUsaCatalogo(0);
    ASSERT_EQ(leitor.Abre(arquivo.c_str(), 'L', 200, 0, 1), 0);
    int32_t quantidade = -1;
    ASSERT_EQ(leitor.ContaRegistros(&quantidade), 0);
    EXPECT_EQ(quantidade, 5);
    EXPECT_EQ(leitor.GetQuantidadeRegistros(), 5);
    std::string registro(200, '?');
    ASSERT_EQ(leitor.LeRegistro(5, registro.data()), 0);
    EXPECT_EQ(registro, std::string(200, char(5)));
    EXPECT_EQ(leitor.LeRegistro(6, registro.data()), ZTARQ_FIM_ARQUIVO);
    leitor.Fecha();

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
    EXPECT_FALSE(std::ifstream(arquivo + "-GRAVANDO").good());
}

// A file cut inside a record that no note covers (a copy cut short, a damaged
// disk): every read, count and write answers 16022 and no byte is written;
// the count a scan goes by reaches the cut record, so the scan meets the error.
TEST_F(ZTArqExRasgado, ArquivoCortadoSemNotaEhErroEmTudo) {
    struct Caso {
        const char* nome;
        std::string conteudo;
    } casos[] = {
        {"último registro cortado", Registros(3, 200).substr(0, 3 * 200 + 150)},
        {"um byte do último", Registros(3, 200).substr(0, 4 * 200 - 1)},
        {"registro 0 cortado", std::string(50, '\0')},
        {"nota que não cobre o fim", Registros(3, 200).substr(0, 3 * 200 + 150)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string arquivo = m_root.path() + "ITENS.DAT";
        Escreve(arquivo, c.conteudo);
        const bool comNota = std::string(c.nome) == "nota que não cobre o fim";
        // A note of an append at position 5 that never reached this file.
        if (comNota) Escreve(arquivo + "-GRAVANDO", std::string("\x05\0\0\0\x01\0\0\0", 8));
        std::string registro(200, '?');
        CZTArqEx leitor;
        leitor.SetUsaCatalogo(0);
        ASSERT_EQ(leitor.Abre(arquivo.c_str(), 'L', 200, 0, 1), 0);
        int32_t quantidade = -1;
        EXPECT_EQ(leitor.ContaRegistros(&quantidade), ZTARQ_REGISTRO_INCOMPLETO);
        EXPECT_EQ(leitor.GetQuantidadeRegistros(), static_cast<int>((c.conteudo.size() + 199) / 200) - 1);
        for (int n = 0; n <= 3; ++n) EXPECT_EQ(leitor.LeRegistro(n, registro.data()), ZTARQ_REGISTRO_INCOMPLETO) << n;
        leitor.Fecha();

        CZTArqEx escritor;
        escritor.SetUsaCatalogo(0);
        ASSERT_EQ(escritor.Abre(arquivo.c_str(), 'G', 200, 0, 1), 0);
        const std::string novo(200, 'N');
        int posicao = 0;
        EXPECT_EQ(escritor.GravaRegistro(novo.data(), &posicao), ZTARQ_REGISTRO_INCOMPLETO);
        posicao = 1;
        EXPECT_EQ(escritor.GravaRegistro(novo.data(), &posicao), ZTARQ_REGISTRO_INCOMPLETO);
        EXPECT_EQ(escritor.GravaRegistroZero(novo.data(), 200), ZTARQ_REGISTRO_INCOMPLETO);
        EXPECT_EQ(escritor.AcrescentaRegistros((novo + novo).data(), 2, &posicao), ZTARQ_REGISTRO_INCOMPLETO);
        escritor.Fecha();
        EXPECT_EQ(Conteudo(arquivo), c.conteudo);
        EXPECT_EQ(std::ifstream(arquivo + "-GRAVANDO").good(), comNota);
        std::remove((arquivo + "-GRAVANDO").c_str());
    }
}

// A note left by a writer killed after its record was whole but before it
// answered: the record was never acknowledged, readers leave it out and the
// next writer writes over it; nothing below the note is ever cut.
TEST_F(ZTArqExRasgado, NotaDeRegistroInteiroNaoRespondido) {
    const std::string arquivo = m_root.path() + "NOTA.DAT";
    Escreve(arquivo, Registros(4, 200));
    Escreve(arquivo + "-GRAVANDO", std::string("\x04\0\0\0", 4));   // an older writer's note: one record
    CZTArqEx leitor;
    leitor.SetUsaCatalogo(0);
    ASSERT_EQ(leitor.Abre(arquivo.c_str(), 'L', 200, 0, 1), 0);
    int32_t quantidade = -1;
    ASSERT_EQ(leitor.ContaRegistros(&quantidade), 0);
    EXPECT_EQ(quantidade, 3);
    std::string registro(200, '?');
    EXPECT_EQ(leitor.LeRegistro(4, registro.data()), ZTARQ_FIM_ARQUIVO);
    leitor.Fecha();

    CZTArqEx escritor;
    escritor.SetUsaCatalogo(0);
    ASSERT_EQ(escritor.Abre(arquivo.c_str(), 'G', 200, 0, 1), 0);
    const std::string novo(200, 'N');
    int posicao = 0;
    ASSERT_EQ(escritor.GravaRegistro(novo.data(), &posicao), 0);
    EXPECT_EQ(posicao, 4);
    escritor.Fecha();
    EXPECT_EQ(Conteudo(arquivo), Registros(3, 200) + novo);
    EXPECT_FALSE(std::ifstream(arquivo + "-GRAVANDO").good());
}

// A full disk in mid-append: the error is answered, the file is as before it
// and no note stays; the next append, with room again, lands after the last
// whole record. Two records in one append behave alike.
TEST_F(ZTArqExRasgado, AnexoQueNaoCabeEhDesfeito) {
    const std::string arquivo = m_root.path() + "CHEIO.DAT";
    const std::string antes = Registros(3, 200);
    for (int quantos : {1, 2}) {
        SCOPED_TRACE(quantos);
        Escreve(arquivo, antes);
        CZTArqEx arq;
        arq.SetUsaCatalogo(0);
        ASSERT_EQ(arq.Abre(arquivo.c_str(), 'G', 200, 0, 1), 0);
        const std::string novo(static_cast<size_t>(200 * quantos), 'N');
        int posicao = 0;
        {
            CFalhaDeGravacao limite(antes.size() + 150);
            ASSERT_TRUE(limite.Ativa());
            EXPECT_EQ(arq.AcrescentaRegistros(novo.data(), quantos, &posicao), ZTARQ_DISCO_CHEIO);
        }
        EXPECT_EQ(Conteudo(arquivo), antes);
        EXPECT_FALSE(std::ifstream(arquivo + "-GRAVANDO").good());
        ASSERT_EQ(arq.AcrescentaRegistros(novo.data(), quantos, &posicao), 0);
        EXPECT_EQ(posicao, 4);
        arq.Fecha();
        EXPECT_EQ(Conteudo(arquivo), antes + novo);
    }
}

// With the rule turned off (the till's own store, which repairs its files
// itself), a torn end is written over on the record grid, never record 0.
TEST_F(ZTArqExRasgado, SemARegraOAnexoCaiNaGrade) {
    const std::string arquivo = m_root.path() + "CURTO.DAT";
    for (const std::string& conteudo : {std::string(50, '\0'), Registros(2, 200) + std::string(100, 'x')}) {
        Escreve(arquivo, conteudo);
        CZTArqEx arq;
        arq.SetUsaCatalogo(0);
        arq.SetRegistrosInteiros(false);
        ASSERT_EQ(arq.Abre(arquivo.c_str(), 'G', 200, 0, 1), 0);
        const std::string novo(200, 'N');
        int posicao = 0;
        ASSERT_EQ(arq.GravaRegistro(novo.data(), &posicao), 0);
        const int esperada = std::max<int>(1, static_cast<int>(conteudo.size() / 200));
        EXPECT_EQ(posicao, esperada);
        arq.Fecha();
        EXPECT_EQ(Conteudo(arquivo).size(), static_cast<size_t>(esperada + 1) * 200);
    }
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
