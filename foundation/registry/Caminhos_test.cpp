/*
 * Checks the path and file helpers by comparing their results with fixed expectations. Functions
 * that only work on text run as plain tests over tables of cases, while those that touch the disk
 * run in the fixture and build every path below its root folder. Most disk tests first put the
 * files in place, call the helper, and then look at the disk through std::filesystem or a stream,
 * so the helper is not judged by its own answer alone.
 */
#include "foundation/registry/Caminhos.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/FileShare.h"

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so it is flushed and closed when the statement ends and the next
// check sees the full content. An existing file is cut and rewritten.
void CriaArquivo(const std::string& caminho, const std::string& conteudo = "x") {
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

class Caminhos : public ZtRootTest {
protected:
    // The tests append names directly to this text, which relies on the root ending with '/'.
    std::string Pasta() const { return m_root.path(); }
};

}  // namespace

TEST(ConcatenaCaminho, UmaBarraEntreAsPartes) {
    struct Caso {
        const char* pasta;
        const char* nome;
        const char* caminho;
    };
    // A null name and an empty name differ: "/a" with null stays "/a", but "/a" with "" becomes
    // "/a/".
    const Caso casos[] = {
        {"/a/", "/b", "/a/b"}, {"/a", "b", "/a/b"},    {"/a/", "b", "/a/b"}, {"/a", "/b", "/a/b"},
        {"/a", "", "/a/"},     {"", "b", "b"},         {"", "", ""},         {nullptr, "b", "b"},
        {"/a", nullptr, "/a"}, {nullptr, nullptr, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.pasta ? c.pasta : "(null)") + " + " + (c.nome ? c.nome : "(null)"));
        EXPECT_EQ(ConcatenaCaminho(c.pasta, c.nome), c.caminho);
        // A std::string cannot be built from a null pointer, so the second form is compared only
        // for rows where both sides are given.
        if (c.pasta && c.nome) { EXPECT_EQ(ConcatenaCaminho(std::string(c.pasta), std::string(c.nome)), c.caminho); }
    }
}

TEST(TrocaExtensao, SoNoNomeDoArquivo) {
    struct Caso {
        const char* caminho;
        const char* extensao;
        const char* resultado;
    };
    // Only a dot after the last '/' counts: "/x.y/file" gets ".dat" appended instead of being cut
    // at "/x". In "a.b.c" just the last part changes, and a path ending in '/' has no file name to
    // change, so it comes back as it was.
    const Caso casos[] = {
        {"/x/file.txt", "dat", "/x/file.dat"}, {"/x/file.txt", ".dat", "/x/file.dat"},
        {"/x.y/file", "dat", "/x.y/file.dat"}, {"/x.y/", "dat", "/x.y/"},
        {"file", "dat", "file.dat"},           {"a.b.c", "d", "a.b.d"},
        {"", "dat", ""},                       {nullptr, "dat", ""},
        {"/x/f.txt", nullptr, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caminho ? c.caminho : "(null)");
        EXPECT_EQ(TrocaExtensao(c.caminho, c.extensao), c.resultado);
    }
}

TEST(PartesDoCaminho, DiretorioNomeEExtensao) {
    EXPECT_EQ(ExtraiDiretorio("/a/b/c.txt"), "/a/b/");
    EXPECT_EQ(ExtraiDiretorio("c.txt"), "");
    EXPECT_EQ(ExtraiNomeArquivo("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(ExtraiNomeArquivo("c.txt"), "c.txt");
    EXPECT_EQ(ExtraiNomeArquivo(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(ExtraiNomeSemExtensao("/a/b/c.tar.gz"), "c.tar");
    // The cut falls at the last dot even when that dot opens the name, so nothing is left in front
    // of it.
    EXPECT_EQ(ExtraiNomeSemExtensao("/a/.perfil"), "");
    EXPECT_EQ(ExtraiNomeSemExtensao("/a.b/c"), "c");
    EXPECT_EQ(ExtraiExtensao("/a/b/c.txt"), "txt");
    EXPECT_EQ(ExtraiExtensao("/a.b/c"), "");
    EXPECT_TRUE(TemExtensao("/a/c.txt"));
    EXPECT_FALSE(TemExtensao("/a.b/c"));
}

TEST(PartesDoCaminho, UnidadeECaminhoRemoto) {
    EXPECT_EQ(ExtraiUnidade("/dados/x.dat"), "/");
    EXPECT_EQ(ExtraiUnidade("//servidor/dados/x.dat"), "//servidor/");
    EXPECT_EQ(ExtraiUnidade("dados/x.dat"), "");
    EXPECT_EQ(CaminhoRemoto("", "/dados/x"), "/dados/x");
    EXPECT_EQ(CaminhoRemoto("caixa2", "/dados/x"), "//caixa2/dados/x");
    // Leading backslashes of the machine name are dropped, and a path that already names a machine
    // has it replaced: "//outro/dados/x" keeps only "/dados/x" behind the new name.
    EXPECT_EQ(CaminhoRemoto("\\\\caixa2", "//outro/dados/x"), "//caixa2/dados/x");
}

TEST_F(Caminhos, ArquivoExisteSoFalhaParaArquivoAusente) {
    const std::string arquivo = Pasta() + "a.dat";
    EXPECT_FALSE(ArquivoExiste(arquivo));
    EXPECT_FALSE(ArquivoExiste(""));
    CriaArquivo(arquivo);
    EXPECT_TRUE(ArquivoExiste(arquivo));
    EXPECT_TRUE(ArquivoExiste(Pasta()));                    // a folder
    EXPECT_TRUE(ArquivoExiste(Pasta() + "nao/existe.dat"));   // path not found counts as existing

    const std::string somenteLeitura = Pasta() + "ro.dat";
    CriaArquivo(somenteLeitura);
    ::chmod(somenteLeitura.c_str(), 0444);
    EXPECT_TRUE(ArquivoExiste(somenteLeitura));
}

TEST_F(Caminhos, ArquivoPresoPorOutroProcessoExiste) {
    const std::string arquivo = Pasta() + "preso.dat";
    CriaArquivo(arquivo);
    // The child reports on the first pipe that it holds the file, and the parent releases it
    // through the second. Without this order the checks could run before the file is held or after
    // it is let go.
    int pronto[2], fim[2];
    ASSERT_EQ(::pipe(pronto), 0);
    ASSERT_EQ(::pipe(fim), 0);
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        // Share mode 0 refuses every other open while this handle lives.
        SharedFile f = SharedFile::Open(arquivo, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
        const char ok = f.valid() ? '1' : '0';
        (void)!::write(pronto[1], &ok, 1);
        // Waiting here keeps the file held until the parent has finished its checks. The child
        // then leaves by _exit, so it does not run the test program's exit handlers or flush its
        // copied buffers.
        char c;
        (void)!::read(fim[0], &c, 1);
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(pronto[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    DWORD erro = 0;
    // This open asks only to read and shares both reading and writing, so its refusal can come
    // only from the child's share mode.
    SharedFile tentativa = SharedFile::Open(arquivo, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                                            &erro);
    EXPECT_FALSE(tentativa.valid());
    EXPECT_EQ(erro, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(ArquivoExiste(arquivo));
    (void)!::write(fim[1], "x", 1);
    // Waiting for the child collects its exit status and leaves no zombie process behind.
    int status = 0;
    ::waitpid(filho, &status, 0);
    for (int fd : {pronto[0], pronto[1], fim[0], fim[1]}) ::close(fd);
}

TEST_F(Caminhos, TemporariosFicamNaPastaTemporariaDaInstalacao) {
    const std::string pasta = PegaDiretorioTemporario();
    EXPECT_EQ(pasta, Pasta() + "tmp/");
    EXPECT_TRUE(fs::is_directory(pasta));

    const std::string a = GeraArquivoTemporario();
    const std::string b = GeraArquivoTemporario("abcdef");
    EXPECT_EQ(ExtraiDiretorio(a), pasta);
    EXPECT_EQ(ExtraiNomeArquivo(a).rfind("ZT", 0), 0u);
    // Only the first three characters of the prefix are demanded, so a name that starts with "abc"
    // and drops "def" passes.
    EXPECT_EQ(ExtraiNomeArquivo(b).rfind("abc", 0), 0u);
    EXPECT_EQ(ExtraiExtensao(a), "tmp");
    EXPECT_TRUE(fs::is_regular_file(a));
    EXPECT_EQ(fs::file_size(a), 0u);
    // The file behind the first name exists by now, so a further call has to find another name.
    EXPECT_NE(a, GeraArquivoTemporario());

    const std::string nome = GeraNomeTemporario("ZT");
    EXPECT_TRUE(std::regex_match(nome, std::regex("ZT[0-9A-Z]{3}[0-9]+\\.tmp"))) << nome;
    EXPECT_NE(nome, GeraNomeTemporario("ZT"));
    // GeraNomeTemporario returns a bare name without a folder, hence the join before checking that
    // nothing was created.
    EXPECT_FALSE(fs::exists(pasta + nome));
    // Six bytes hold five characters and the terminator: "XY" plus the three random characters.
    // The counter and ".tmp" are cut off.
    char curto[6];
    GeraNomeTemporario("XY", curto, sizeof curto);
    EXPECT_EQ(std::strlen(curto), 5u);
    EXPECT_EQ(std::string(curto).rfind("XY", 0), 0u);
}

TEST_F(Caminhos, PastasEPermissaoDeGravar) {
    const std::string funda = Pasta() + "a/b/c/";
    EXPECT_FALSE(DiretorioExiste(funda));
    EXPECT_TRUE(CriaDiretorios(funda));
    EXPECT_TRUE(DiretorioExiste(funda));
    EXPECT_TRUE(PodeGravar(funda));
    EXPECT_FALSE(fs::exists(funda + "HV0001.tmp"));   // the probe is removed
    // A file with the probe's own name is planted, to show that PodeGravar removes only a probe it
    // created itself.
    CriaArquivo(funda + "HV0001.tmp", "dados");
    EXPECT_TRUE(PodeGravar(funda));
    EXPECT_TRUE(fs::exists(funda + "HV0001.tmp"));   // a probe that was there stays

    // A file that does not exist counts as not writable, even though its folder would accept a new
    // one.
    EXPECT_FALSE(PodeGravar(Pasta() + "nao-existe.dat"));
    CriaArquivo(Pasta() + "existe.dat");
    EXPECT_TRUE(PodeGravar(Pasta() + "existe.dat"));
    // A plain file also gives true, so this answer cannot be used to tell a folder from a file.
    EXPECT_TRUE(DiretorioExiste(Pasta() + "existe.dat"));
}

TEST_F(Caminhos, MoveEApagaPastas) {
    const std::string origem = Pasta() + "origem.dat";
    const std::string destino = Pasta() + "destino.dat";
    CriaArquivo(origem, "um");
    EXPECT_TRUE(MoveArquivo(origem, destino, true));
    EXPECT_FALSE(fs::exists(origem));
    CriaArquivo(origem, "dois");
    // The target exists from the first move, so with the last argument true the move is refused
    // and the source must survive.
    EXPECT_FALSE(MoveArquivo(origem, destino, true));
    EXPECT_TRUE(fs::exists(origem));
    // With the last argument false the old target is replaced; reading "dois" back proves that the
    // second file took its place.
    EXPECT_TRUE(MoveArquivo(origem, destino, false));
    std::ifstream lido(destino);
    std::string conteudo;
    lido >> conteudo;
    EXPECT_EQ(conteudo, "dois");
    EXPECT_FALSE(MoveArquivo(Pasta() + "falta.dat", destino, false));

    const std::string arvore = Pasta() + "arvore";
    // A file on each of three levels makes the removal go down the tree before any folder is
    // empty. The path is given without a final '/'.
    fs::create_directories(arvore + "/x/y");
    CriaArquivo(arvore + "/1.dat");
    CriaArquivo(arvore + "/x/2.dat");
    CriaArquivo(arvore + "/x/y/3.dat");
    EXPECT_EQ(ApagaDiretorio(arvore), 0);
    EXPECT_FALSE(fs::exists(arvore));
    // ERROR_FILE_NOT_FOUND is 2, and 2 OR'ed with 0x80070000 gives 0x80070002.
    EXPECT_EQ(ApagaDiretorio(Pasta() + "falta/"), static_cast<HRESULT>(0x80070002u));
}

TEST(CalculaCRC32, TabelaRefletidaSemInversaoFinal) {
    // The array also holds a terminator, so the length 9 is passed explicitly to keep that byte
    // out of the sum.
    const char dados[] = "123456789";
    EXPECT_EQ(CalculaCRC32(dados, 9), 0x2DFD2D88u);
    // Started from all ones and inverted at the end it is the common CRC-32.
    uint32_t inicio = 0xFFFFFFFFu;
    const uint32_t crc = CalculaCRC32(dados, 9, &inicio);
    EXPECT_EQ(crc ^ 0xFFFFFFFFu, 0xCBF43926u);
    EXPECT_EQ(inicio, crc);
    // The start value carries a running CRC across pieces.
    uint32_t corrente = 0;
    // Four bytes and then five, with the state carried in `corrente`, must equal the single pass
    // over all nine.
    CalculaCRC32(dados, 4, &corrente);
    CalculaCRC32(dados + 4, 5, &corrente);
    EXPECT_EQ(corrente, 0x2DFD2D88u);
    // With length 0 the start value 0 comes back, and a null pointer is accepted.
    EXPECT_EQ(CalculaCRC32(nullptr, 0), 0u);
}

// The whole text lands in the target, over an old file or over a link at the
// target's name (the link replaced, its target untouched); nothing else is
// left in the folder; a folder that cannot take the file fails cleanly.
TEST_F(Caminhos, GravaArquivoAtomicoNuncaSegueLigacaoNemDeixaSobras) {
    const std::string pasta = m_root.path() + "saida/";
    fs::create_directories(pasta);
    const std::string alvo = m_root.path() + "alvo.txt";
    std::ofstream(alvo) << "intocado";
    ASSERT_TRUE(GravaArquivoAtomico(pasta + "a.txt", "primeiro"));
    ASSERT_TRUE(GravaArquivoAtomico(pasta + "a.txt", "segundo"));
    fs::create_symlink(alvo, pasta + "b.txt");
    ASSERT_TRUE(GravaArquivoAtomico(pasta + "b.txt", "terceiro"));
    // Stream buffer iterators copy the bytes unchanged, including white space that the >> operator
    // would skip.
    const auto le = [](const std::string& caminho) {
        std::ifstream f(caminho, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(le(pasta + "a.txt"), "segundo");
    EXPECT_EQ(le(pasta + "b.txt"), "terceiro");
    EXPECT_FALSE(fs::is_symlink(pasta + "b.txt"));
    EXPECT_EQ(le(alvo), "intocado");
    // Exactly "a.txt" and "b.txt" may remain; a forgotten temporary file would make the count 3.
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()), 2);
    // The missing folder is not created on the way; the write just reports failure.
    EXPECT_FALSE(GravaArquivoAtomico(m_root.path() + "nao-existe/c.txt", "x"));
}
