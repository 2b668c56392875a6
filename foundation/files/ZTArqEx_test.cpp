/*
 * Runs the record-file class against real files and checks both its answers and the bytes left on
 * disk. Small helpers read and write files directly, going around the class, so that its cache,
 * catalogue and error trail can be told apart from the disk itself. Record zero is a header block,
 * so data starts at record 1 and counts leave the header out. The later tests fork child
 * processes, because exclusion between writers has to hold across processes as well as between
 * objects of one process. The last ones cover the folder mark, whose waiting time comes from the
 * registry.
 */
#include "foundation/files/ZTArqEx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Registry.h"

namespace {

// Reads in binary so that zero bytes and lengths come back exact. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string Conteudo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Replaces the whole content without the class knowing: nothing enters the catalogue, and no
// record zero is added unless the caller includes it in the data.
void Escreve(const std::string& caminho, const std::string& dados) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << dados;
}

// Reads one value of the error trail that failed file operations leave in the registry. The two
// marker texts keep a missing key and a missing value apart from a real entry in a failed
// comparison.
std::string Rastro(const char* valor) {
    HKEY chave = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Erros", 0, KEY_READ, &chave) != ERROR_SUCCESS)
        return "<sem chave>";
    char buffer[256] = {};
    DWORD tamanho = sizeof(buffer) - 1;
    DWORD tipo = 0;
    const LONG r = RegQueryValueExA(chave, valor, nullptr, &tipo, reinterpret_cast<BYTE*>(buffer), &tamanho);
    RegCloseKey(chave);
    if (r != ERROR_SUCCESS) return "<sem valor>";
    // The length is the one the registry reports, so a stored terminating zero would count and
    // make the comparisons with plain names fail.
    return std::string(buffer, tamanho);
}

// Twelve text bytes and a four-byte number make 16, the record length most tests pass to Abre.
struct Registro {
    char texto[12];
    int32_t numero;
};
// Padding would make GravaRegistro, which takes its length from Abre, cut the structure short and
// upset the byte offsets used below.
static_assert(sizeof(Registro) == 16);

Registro Reg(const char* texto, int32_t numero) {
    Registro r{};
    // strncpy adds no zero when the text has 12 characters or more, so the texts used with
    // EXPECT_STREQ must stay shorter.
    std::strncpy(r.texto, texto, sizeof(r.texto));
    r.numero = numero;
    return r;
}

// The clock the cache test moves by hand, so that a minute passes without waiting.
DWORD g_ticks = 0;
DWORD TicksFixos() { return g_ticks; }

class CZTArqExTest : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = m_root.path() + "dados/";
        std::filesystem::create_directories(m_pasta);
    }
    // The tick source is static and shared by the objects of the process; left in place, the fixed
    // clock would carry over into the next test.
    void TearDown() override { CZTArqEx::SetFonteTicks(nullptr); }
    std::string Caminho(const char* nome) const { return m_pasta + nome; }
    std::string m_pasta;
};

// The fourth argument of Abre allows creation. A new file gets one zero record, so its count is 16
// / 16 - 1 = 0, and the catalogue lists the name in capitals whatever the case of the path.
TEST_F(CZTArqExTest, CriaArquivoAusenteComRegistroZeroEListaNoCatalogo) {
    CZTArqEx arq;
    ASSERT_EQ(arq.Abre(Caminho("jqteste.dat").c_str(), 'G', 16, 1, 1), 0);
    EXPECT_TRUE(arq.EstaAberto());
    EXPECT_EQ(Conteudo(Caminho("jqteste.dat")), std::string(16, '\0'));
    EXPECT_EQ(arq.GetQuantidadeRegistros(), 0);

    // The catalogue has a zero entry too: 32 zero bytes, then the name padded to 32 bytes, 64 in
    // total.
    std::string esperado(32, '\0');
    std::string entrada = "JQTESTE.DAT";
    entrada.resize(32, '\0');
    EXPECT_EQ(Conteudo(Caminho("ZTCTLARQ.DAT")), esperado + entrada);
}

// A listed name whose file is gone means lost data, so Abre refuses to put an empty file in its
// place even when creation is allowed. Without the catalogue there is nothing to tell lost from
// new, and the file is created.
TEST_F(CZTArqExTest, CatalogoRecusaRecriarArquivoListadoQueSumiu) {
    {
        CZTArqEx arq;
        ASSERT_EQ(arq.Abre(Caminho("PERDIDO.DAT").c_str(), 'G', 16, 1, 1), 0);
    }
    std::filesystem::remove(Caminho("PERDIDO.DAT"));
    CZTArqEx arq;
    EXPECT_EQ(arq.Abre(Caminho("PERDIDO.DAT").c_str(), 'G', 16, 1, 1), ZTARQ_NAO_ENCONTRADO);
    EXPECT_FALSE(std::filesystem::exists(Caminho("PERDIDO.DAT")));
    EXPECT_EQ(Rastro("Arquivo"), "PERDIDO.DAT");

    CZTArqEx semCatalogo;
    semCatalogo.SetUsaCatalogo(0);
    EXPECT_EQ(semCatalogo.Abre(Caminho("PERDIDO.DAT").c_str(), 'G', 16, 1, 1), 0);
    EXPECT_EQ(Conteudo(Caminho("PERDIDO.DAT")), std::string(16, '\0'));
}

TEST_F(CZTArqExTest, ArquivoAusenteSemCriacaoDa16055NaHoraEORastroONomeia) {
    CZTArqEx arq;
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(arq.Abre(Caminho("FALTA.DAT").c_str(), 'L', 16, 0, 1), ZTARQ_NAO_ENCONTRADO);
    // A missing file is reported without the retries spent on a busy one, which take at least 590
    // ms in the sharing test below.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(300));
    EXPECT_FALSE(arq.EstaAberto());
    EXPECT_EQ(Rastro("Arquivo"), "FALTA.DAT");
    EXPECT_EQ(Rastro("Usuario"), "0");

    // Another file's creation leaves the trail alone; this file's creation clears it.
    CZTArqEx outro;
    ASSERT_EQ(outro.Abre(Caminho("OUTRO.DAT").c_str(), 'C', 16, 0, 1), 0);
    EXPECT_EQ(Rastro("Arquivo"), "FALTA.DAT");
    ASSERT_EQ(arq.Abre(Caminho("FALTA.DAT").c_str(), 'C', 16, 0, 1), 0);
    // A cleared trail holds a single space, not an empty text.
    EXPECT_EQ(Rastro("Arquivo"), " ");
}

// The first call may not create, so it fails and names the file in the trail. The second creates
// it through the catalogue, and that must clear the trail just as mode 'C' does in the test above.
TEST_F(CZTArqExTest, CriacaoPeloCatalogoLimpaORastroDoArquivo) {
    CZTArqEx arq;
    EXPECT_EQ(arq.Abre(Caminho("NOVO.DAT").c_str(), 'G', 16, 0, 1), ZTARQ_NAO_ENCONTRADO);
    EXPECT_EQ(Rastro("Arquivo"), "NOVO.DAT");
    EXPECT_EQ(arq.Abre(Caminho("NOVO.DAT").c_str(), 'G', 16, 1, 1), 0);
    EXPECT_EQ(Rastro("Arquivo"), " ");
}

TEST_F(CZTArqExTest, AcrescentaLeENumeraRegistros) {
    CZTArqEx arq;
    ASSERT_EQ(arq.Abre(Caminho("REGS.DAT").c_str(), 'G', 16, 1, 1), 0);
    for (int i = 1; i <= 3; ++i) {
        Registro r = Reg("item", i * 10);
        // Position 0 asks for an append and comes back as the new record's number. It is set anew
        // in each round, because a number left from the round before would overwrite that record.
        int pos = 0;
        ASSERT_EQ(arq.GravaRegistro(&r, &pos), 0);
        EXPECT_EQ(pos, i);
    }
    EXPECT_EQ(arq.GetQuantidadeRegistros(), 3);
    // Three records and record zero: 4 x 16 = 64.
    EXPECT_EQ(arq.GetTamanhoArquivo(), 64);

    Registro novo = Reg("troca", 99);
    int pos = 2;
    ASSERT_EQ(arq.GravaRegistro(&novo, &pos), 0);
    EXPECT_EQ(pos, 2);

    Registro lido{};
    ASSERT_EQ(arq.LeRegistro(2, &lido), 0);
    EXPECT_STREQ(lido.texto, "troca");
    EXPECT_EQ(lido.numero, 99);
    ASSERT_EQ(arq.LeRegistro(3, &lido), 0);
    EXPECT_EQ(lido.numero, 30);
    // Record 4 would start at byte 64, which is the end of the file.
    EXPECT_EQ(arq.LeRegistro(4, &lido), ZTARQ_FIM_ARQUIVO);
    EXPECT_EQ(arq.LeRegistro(-1, &lido), ZTARQ_FIM_ARQUIVO);
}

TEST_F(CZTArqExTest, ArquivoSoComRegistroZeroEArquivoVazio) {
    Escreve(Caminho("ZERO.DAT"), std::string(16, '\0'));
    Escreve(Caminho("VAZIO.DAT"), "");
    CZTArqEx arq;
    ASSERT_EQ(arq.Abre(Caminho("ZERO.DAT").c_str(), 'L', 16, 0, 1), 0);
    Registro r{};
    EXPECT_EQ(arq.LeRegistro(1, &r), ZTARQ_FIM_ARQUIVO);
    EXPECT_EQ(arq.GetQuantidadeRegistros(), 0);
    ASSERT_EQ(arq.Abre(Caminho("VAZIO.DAT").c_str(), 'L', 16, 0, 1), 0);
    // The count is length / record length - 1, so a file without even record zero gives 0 / 16 - 1
    // = -1. Callers can tell it from a file that has only the header, which gives 0.
    EXPECT_EQ(arq.GetQuantidadeRegistros(), -1);
}

TEST_F(CZTArqExTest, GravaRegistroTamanhoEmBytesEDevolvePosicaoPeloRegistro) {
    CZTArqEx arq;
    ASSERT_EQ(arq.Abre(Caminho("TEXTOS.DAT").c_str(), 'G', 8, 1, 1), 0);
    int pos = 0;
    // The length is in bytes and may exceed the record length: 15 letters and their zero fill 16
    // bytes, from byte 8 to byte 24, which is two records of 8. The position returned is that of
    // the first, 8 / 8 = 1.
    ASSERT_EQ(arq.GravaRegistroTamanho("abcdefghijklmno", &pos, 16), 0);
    EXPECT_EQ(pos, 1);   // written at byte 8, record length 8
    EXPECT_EQ(arq.GetTamanhoArquivo(), 24);
    ASSERT_EQ(arq.GravaRegistroZero("ZT", 2), 0);
    // The third byte shows that a short write to record zero leaves the rest of it as it was. The
    // explicit length keeps the zero in the expected text.
    EXPECT_EQ(Conteudo(Caminho("TEXTOS.DAT")).substr(0, 3), std::string("ZT\0", 3));
}

TEST_F(CZTArqExTest, PosicionaELeDados) {
    Escreve(Caminho("POS.DAT"), "0123456789");
    CZTArqEx arq;
    int resultado = -1;
    EXPECT_EQ(arq.Posiciona('X', 0, &resultado), ZTARQ_ARGUMENTO_INVALIDO);
    EXPECT_FALSE(arq.EstaAberto());
    ASSERT_EQ(arq.Abre(Caminho("POS.DAT").c_str(), 'L', 5, 0, 1), 0);
    EXPECT_EQ(arq.Posiciona('F', 0, &resultado), 0);
    // 'F' returns the offset of the end, while a successful 'P' returns 0 and not the offset it
    // moved to.
    EXPECT_EQ(resultado, 10);
    // Offset 10 is the end of the ten bytes, and 'P' needs a byte to stand on.
    EXPECT_EQ(arq.Posiciona('P', 10, &resultado), ZTARQ_FIM_ARQUIVO);
    ASSERT_EQ(arq.Posiciona('P', 4, &resultado), 0);
    EXPECT_EQ(resultado, 0);
    char dados[8] = {};
    EXPECT_EQ(arq.LeDados(3, dados), 0);
    EXPECT_STREQ(dados, "456");
    // The read before moved the position from 4 to 7. Five more bytes would need 12 and the file
    // has 10, so the result is end of file and not a short read.
    EXPECT_EQ(arq.LeDados(5, dados), ZTARQ_FIM_ARQUIVO);
    ASSERT_EQ(arq.Posiciona('I', 0, &resultado), 0);
    EXPECT_EQ(arq.LeDados(1, dados), 0);
    EXPECT_EQ(dados[0], '0');
}

// The arguments are checked before the disk is touched: mode 'Q' comes with creation allowed, yet
// no file may appear.
TEST_F(CZTArqExTest, ArgumentosInvalidos) {
    CZTArqEx arq;
    EXPECT_EQ(arq.Abre("", 'L', 16, 0, 1), ZTARQ_ARGUMENTO_INVALIDO);
    EXPECT_EQ(arq.Abre(Caminho("X.DAT").c_str(), 'Q', 16, 1, 1), ZTARQ_ARGUMENTO_INVALIDO);
    EXPECT_EQ(arq.GravaErroRegistry('B'), ZTARQ_ARGUMENTO_INVALIDO);
    EXPECT_FALSE(std::filesystem::exists(Caminho("X.DAT")));
}

// The record length is the divisor for counts and positions. Abre refuses 0, and on the object
// left closed the count is 0 and a write is refused, with the file's bytes unchanged.
TEST_F(CZTArqExTest, ComprimentoDeRegistroZeroNaoAbreNemDivide) {
    Escreve(Caminho("L0.DAT"), std::string(32, 'x'));
    CZTArqEx arq;
    EXPECT_EQ(arq.Abre(Caminho("L0.DAT").c_str(), 'G', 0, 1, 1), ZTARQ_ARGUMENTO_INVALIDO);
    EXPECT_FALSE(arq.EstaAberto());
    EXPECT_EQ(arq.GetQuantidadeRegistros(), 0);
    int pos = 0;
    EXPECT_EQ(arq.GravaRegistro("abc", &pos), ZTARQ_ARGUMENTO_INVALIDO);
    EXPECT_EQ(Conteudo(Caminho("L0.DAT")), std::string(32, 'x'));
}

// Opening a second path on an open object must move it to the new file. If the first stayed in
// use, the record would land in A.DAT: it keeps its 16 bytes, and B.DAT grows to 32.
TEST_F(CZTArqExTest, AbreOutroArquivoComObjetoAbertoPassaAGravarNoNovo) {
    CZTArqEx arq;
    ASSERT_EQ(arq.Abre(Caminho("A.DAT").c_str(), 'G', 16, 1, 1), 0);
    ASSERT_EQ(arq.Abre(Caminho("B.DAT").c_str(), 'G', 16, 1, 1), 0);
    Registro r = Reg("b", 2);
    int pos = 0;
    ASSERT_EQ(arq.GravaRegistro(&r, &pos), 0);
    EXPECT_EQ(std::filesystem::file_size(Caminho("A.DAT")), 16u);
    EXPECT_EQ(std::filesystem::file_size(Caminho("B.DAT")), 32u);

    // The same file again keeps the open one, as callers that hand an open object on expect.
    EXPECT_EQ(arq.Abre(Caminho("B.DAT").c_str(), 'G', 16, 0, 1), 0);
    EXPECT_TRUE(arq.EstaAberto());
}

TEST_F(CZTArqExTest, CriacaoQueEncontraOArquivoJaCriadoNaoOEsvazia) {
    // Another program created and filled the file between this one's failed
    // open and its creation: the records stay.
    for (const int catalogo : {0, 1}) {
        SCOPED_TRACE(catalogo);
        const std::string caminho = Caminho(catalogo ? "CORRIDA1.DAT" : "CORRIDA0.DAT");
        CZTArqEx arq;
        arq.SetUsaCatalogo(catalogo);
        ASSERT_EQ(arq.Abre(caminho.c_str(), 'G', 16, 1, 1), 0);
        Registro r = Reg("dado", 7);
        int pos = 0;
        ASSERT_EQ(arq.GravaRegistro(&r, &pos), 0);
        arq.Fecha();
        // Calling the creation step directly stands for the moment after a failed open. Fecha
        // comes first, since a file still held in 'G' would shut this open out.
        EXPECT_EQ(arq.CatalogaCriaArquivo(caminho.c_str(), 'G', 16), 0);
        EXPECT_TRUE(arq.EstaAberto());
        EXPECT_EQ(arq.GetQuantidadeRegistros(), 1);
    }
}

// Abre in 'L' succeeds, so the refusal appears only at the write, and the trail must name the file
// then.
TEST_F(CZTArqExTest, GravarEmArquivoAbertoParaLeituraDa16080) {
    Escreve(Caminho("LEITURA.DAT"), std::string(16, '\0'));
    CZTArqEx arq;
    ASSERT_EQ(arq.Abre(Caminho("LEITURA.DAT").c_str(), 'L', 16, 0, 1), 0);
    Registro r = Reg("x", 1);
    int pos = 0;
    EXPECT_EQ(arq.GravaRegistro(&r, &pos), ZTARQ_ACESSO_NEGADO);
    EXPECT_EQ(Rastro("Arquivo"), "LEITURA.DAT");
}

// Mode 'C' creates files but not folders, and a missing folder has its own number, apart from the
// one for a missing file.
TEST_F(CZTArqExTest, PastaInexistenteDa16063) {
    CZTArqEx arq;
    EXPECT_EQ(arq.Abre((m_root.path() + "nao/existe/A.DAT").c_str(), 'C', 16, 0, 1), ZTARQ_CAMINHO_INVALIDO);
}

// The clock stands still except where the test moves it, so each fresh read has one possible
// cause: first the age of the cached block, then a write made elsewhere in the process.
TEST_F(CZTArqExTest, CacheLeDoDiscoUmaVezAteUmaGravacaoOuSessentaSegundos) {
    CZTArqEx::SetFonteTicks(&TicksFixos);
    g_ticks = 1000;
    const std::string caminho = Caminho("CACHE.DAT");
    {
        CZTArqEx arq;
        ASSERT_EQ(arq.Abre(caminho.c_str(), 'G', 16, 1, 1), 0);
        Registro r = Reg("original", 1);
        int pos = 0;
        ASSERT_EQ(arq.GravaRegistro(&r, &pos), 0);
    }
    CZTArqEx leitor;
    ASSERT_EQ(leitor.Abre(caminho.c_str(), 'L', 16, 0, 1), 0);
    Registro lido{};
    ASSERT_EQ(leitor.LeRegistro(1, &lido), 0);
    EXPECT_STREQ(lido.texto, "original");

    // Changed behind the process's back: the cached block still answers.
    {
        const int fd = ::open(caminho.c_str(), O_WRONLY);
        const Registro outro = Reg("por fora", 2);
        // Byte 16 is the start of record 1. Writing through a plain descriptor does not tell the
        // class, so its caches stay filled.
        ASSERT_EQ(::pwrite(fd, &outro, sizeof(outro), 16), 16);
        ::close(fd);
    }
    ASSERT_EQ(leitor.LeRegistro(1, &lido), 0);
    EXPECT_STREQ(lido.texto, "original");

    // One millisecond beyond the sixty seconds for which a cached block answers.
    g_ticks += 60001;
    ASSERT_EQ(leitor.LeRegistro(1, &lido), 0);
    EXPECT_STREQ(lido.texto, "por fora");

    // A write through any object of the process empties every cache.
    {
        const int fd = ::open(caminho.c_str(), O_WRONLY);
        const Registro terceiro = Reg("terceiro", 3);
        ASSERT_EQ(::pwrite(fd, &terceiro, sizeof(terceiro), 16), 16);
        ::close(fd);
    }
    {
        CZTArqEx escritor;
        // The writer works on another file, and the clock has not moved since the last read. The
        // new text can therefore only come from the write emptying the reader's cache.
        ASSERT_EQ(escritor.Abre(Caminho("OUTRO.DAT").c_str(), 'G', 16, 1, 1), 0);
        Registro r = Reg("y", 9);
        int pos = 0;
        ASSERT_EQ(escritor.GravaRegistro(&r, &pos), 0);
    }
    ASSERT_EQ(leitor.LeRegistro(1, &lido), 0);
    EXPECT_STREQ(lido.texto, "terceiro");
}

TEST_F(CZTArqExTest, RegistroMaiorQueOCacheELidoInteiro) {
    const std::string caminho = Caminho("GRANDE.DAT");
    std::string dados(3 * 40000, '\0');
    // 40000 is no multiple of 26, so each record starts at a different letter ('a', 'm' and 'y').
    // A read from the wrong record, or one pieced together wrongly, would not match.
    for (size_t i = 0; i < dados.size(); ++i) dados[i] = static_cast<char>('a' + i % 26);
    Escreve(caminho, dados);
    CZTArqEx arq;
    ASSERT_EQ(arq.Abre(caminho.c_str(), 'L', 40000, 0, 1), 0);
    std::string lido(40000, '\0');
    ASSERT_EQ(arq.LeRegistro(2, lido.data()), 0);
    EXPECT_EQ(lido, dados.substr(80000));
}

// The one-call forms open the file, transfer one record and close it again. Here the file does not
// exist before the write, so record zero is created first and the record lands at 1.
TEST_F(CZTArqExTest, ChamadasDeUmaVez) {
    const std::string caminho = Caminho("UMAVEZ.DAT");
    CZTArqEx arq;
    Registro r = Reg("um", 1);
    int pos = 0;
    ASSERT_EQ(arq.GravaRegistroArquivo(caminho.c_str(), &r, 16, &pos, 1), 0);
    EXPECT_EQ(pos, 1);
    EXPECT_FALSE(arq.EstaAberto());
    CZTArqEx leitor;
    Registro lido{};
    ASSERT_EQ(leitor.LeRegistroArquivo(caminho.c_str(), 1, &lido, 16), 0);
    EXPECT_STREQ(lido.texto, "um");
    EXPECT_FALSE(leitor.EstaAberto());
    EXPECT_EQ(leitor.LeRegistroArquivo(caminho.c_str(), 2, &lido, 16), ZTARQ_FIM_ARQUIVO);
}

// Both kinds of slash separate folders. An empty path gives a null pointer and not an empty text,
// so callers must check before using the result.
TEST(CZTArqExNome, GetNomeArquivo) {
    char caminho[] = "/dados/empresa/JQMESTRE.DAT";
    EXPECT_STREQ(CZTArqEx::GetNomeArquivo(caminho), "JQMESTRE.DAT");
    char janelas[] = "c:\\dados\\X.DAT";
    EXPECT_STREQ(CZTArqEx::GetNomeArquivo(janelas), "X.DAT");
    char vazio[] = "";
    EXPECT_EQ(CZTArqEx::GetNomeArquivo(vazio), nullptr);
}

// The cases sit at the edges of the mapped kinds. Kinds without a number of their own, such as 24,
// 32, 49, 54 and 214, share 17396, while 55 and 56 give the kind less one.
TEST(PegaMensagemMarcaOcupada, Tabela) {
    struct Caso {
        unsigned tipo;
        int numero;
    };
    const Caso casos[] = {{1, 16225}, {2, 16233}, {3, 16241}, {4, 16250}, {9, 16357}, {23, 80233},
                          {24, 17396}, {25, 996},  {31, 31},    {32, 17396}, {49, 17396}, {50, 243612},
                          {54, 17396}, {55, 54},   {56, 55},    {200, 32000}, {213, 32131}, {214, 17396}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(PegaMensagemMarcaOcupada(c.tipo), c.numero);
    }
}

// ---------------------------------------------------------------- between processes

// A child process that holds the file in a mode until the parent writes to the pipe.
class Segurador {
public:
    // Two pipes set the order: the child reports on the first once its Abre has returned, so the
    // constructor ends only when the file is held or has failed. The second keeps the child
    // waiting.
    Segurador(const std::string& caminho, char modo) {
        int pronto[2];
        int fim[2];
        if (::pipe(pronto) != 0 || ::pipe(fim) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(pronto[0]);
            ::close(fim[1]);
            CZTArqEx arq;
            const char r = arq.Abre(caminho.c_str(), modo, 16, 0, 1) == 0 ? 'S' : 'N';
            (void)!::write(pronto[1], &r, 1);
            // The child stops here with the file still open. It goes on when a byte arrives or
            // when the pipe's other end is closed, so it does not outlive a parent that dies.
            char c;
            (void)!::read(fim[0], &c, 1);
            ::_exit(0);
        }
        ::close(pronto[1]);
        ::close(fim[0]);
        m_fim = fim[1];
        // If the fork fails or the child dies early, the read gets no byte and the object counts
        // as not ok.
        char r = 'N';
        m_ok = ::read(pronto[0], &r, 1) == 1 && r == 'S';
        ::close(pronto[0]);
    }
    ~Segurador() { Solta(); }
    // Waiting for the child's end matters: the file is free only once the process is gone.
    // Resetting both fields makes a second call, such as the destructor's, do nothing.
    void Solta() {
        if (m_fim >= 0) {
            (void)!::write(m_fim, "x", 1);
            ::close(m_fim);
            m_fim = -1;
        }
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    bool ok() const { return m_ok; }

private:
    pid_t m_pid = -1;
    int m_fim = -1;
    bool m_ok = false;
};

// A holder in 'G' lets readers in at once but keeps a second 'G' out. That one retries for about
// 600 ms before it gives up, hence the lower limit of 590.
TEST_F(CZTArqExTest, OutroProcessoEmGBloqueiaGAposAsTentativasMasNaoL) {
    const std::string caminho = Caminho("PARTILHA.DAT");
    Escreve(caminho, std::string(32, '\0'));
    Segurador outro(caminho, 'G');
    ASSERT_TRUE(outro.ok());

    auto inicio = std::chrono::steady_clock::now();
    CZTArqEx leitor;
    EXPECT_EQ(leitor.Abre(caminho.c_str(), 'L', 16, 0, 1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(300));

    inicio = std::chrono::steady_clock::now();
    CZTArqEx escritor;
    EXPECT_EQ(escritor.Abre(caminho.c_str(), 'G', 16, 0, 1), ZTARQ_COMPARTILHAMENTO);
    const auto passou = std::chrono::steady_clock::now() - inicio;
    EXPECT_GE(passou, std::chrono::milliseconds(590));
    EXPECT_LT(passou, std::chrono::milliseconds(3000));
    EXPECT_EQ(Rastro("Arquivo"), "PARTILHA.DAT");
}

TEST_F(CZTArqExTest, ArquivoLiberadoDuranteAsTentativasAbre) {
    const std::string caminho = Caminho("LIBERA.DAT");
    Escreve(caminho, std::string(16, '\0'));
    Segurador outro(caminho, 'G');
    ASSERT_TRUE(outro.ok());
    // Read before the releasing thread starts, so a slow start here cannot
    // shorten the wait that is measured.
    const auto inicio = std::chrono::steady_clock::now();
    // The release comes at 150 ms, well inside the retry time, so Abre must succeed on a later
    // attempt. The join below has to come before the holder is destroyed, as both call Solta.
    std::thread soltar([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        outro.Solta();
    });
    CZTArqEx escritor;
    EXPECT_EQ(escritor.Abre(caminho.c_str(), 'G', 16, 0, 1), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(100));
    soltar.join();
}

// The file has to be written to get its record zero, yet the object must end up in the mode asked
// for: the count works and a write is denied.
TEST_F(CZTArqExTest, ArquivoAusenteComCriacaoAbreNoModoPedido) {
    CZTArqEx arq;
    ASSERT_EQ(arq.Abre(Caminho("LEITURA.DAT").c_str(), 'L', 16, 1, 1), 0);
    EXPECT_EQ(arq.GetQuantidadeRegistros(), 0);
    Registro r = Reg("x", 1);
    int pos = 0;
    EXPECT_EQ(arq.GravaRegistro(&r, &pos), ZTARQ_ACESSO_NEGADO);
}

TEST_F(CZTArqExTest, ProcessosQueCriamOMesmoArquivoAoMesmoTempoGuardamTodosOsRegistros) {
    constexpr int kProcessos = 4;
    for (int rodada = 0; rodada < 6; ++rodada) {
        SCOPED_TRACE(rodada);
        const std::string nome = "CORRIDA" + std::to_string(rodada) + ".DAT";
        const std::string caminho = Caminho(nome.c_str());
        // The pipe is the starting signal. The children wait in read until the last writing end is
        // closed, which is the parent's, after the final fork.
        int largada[2];
        ASSERT_EQ(::pipe(largada), 0);
        pid_t filhos[kProcessos];
        for (int i = 0; i < kProcessos; ++i) {
            filhos[i] = ::fork();
            if (filhos[i] == 0) {
                ::close(largada[1]);
                char c;
                (void)!::read(largada[0], &c, 1);
                CZTArqEx arq;
                // Odd rounds use the catalogue and even rounds do not, so both ways of creating a
                // file meet the race.
                arq.SetUsaCatalogo(rodada % 2);
                Registro r = Reg("filho", i);
                int pos = 0;
                const int a = arq.Abre(caminho.c_str(), 'G', 16, 1, 1);
                const int g = a ? a : arq.GravaRegistro(&r, &pos);
                ::_exit(g == 0 ? 0 : 1);
            }
        }
        ::close(largada[0]);
        ::close(largada[1]);   // every child starts at once
        for (const pid_t filho : filhos) {
            int status = 0;
            ::waitpid(filho, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // Record zero and one record from each child: 16 x 5 = 80. A smaller file would mean that
        // one creation emptied the file or two appends took the same place.
        EXPECT_EQ(std::filesystem::file_size(caminho), 16u * (kProcessos + 1));
    }
    // Each name of the rounds with the catalogue is listed once.
    EXPECT_EQ(std::filesystem::file_size(Caminho("ZTCTLARQ.DAT")), 32u * 4);
}

// Exclusion goes by open object, not by process. The second object uses up its retries while the
// first holds the file, and gets in once Fecha has let go.
TEST_F(CZTArqExTest, DoisObjetosDoMesmoProcessoTambemSeExcluem) {
    const std::string caminho = Caminho("MESMO.DAT");
    Escreve(caminho, std::string(16, '\0'));
    CZTArqEx primeiro;
    ASSERT_EQ(primeiro.Abre(caminho.c_str(), 'G', 16, 0, 1), 0);
    CZTArqEx segundo;
    EXPECT_EQ(segundo.Abre(caminho.c_str(), 'G', 16, 0, 1), ZTARQ_COMPARTILHAMENTO);
    primeiro.Fecha();
    EXPECT_EQ(segundo.Abre(caminho.c_str(), 'G', 16, 0, 1), 0);
}

// ---------------------------------------------------------------- the record file's own mark

void DefineTempoMarca(DWORD ms) {
    HKEY chave = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Arquivos", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &chave, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(chave, "TempoMarca", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ms), sizeof(ms));
    RegCloseKey(chave);
}

TEST_F(CZTArqExTest, MarcaDaPasta) {
    // A short limit keeps the busy case below from waiting for the 50-second default.
    DefineTempoMarca(150);
    CZTArqEx a;
    ASSERT_EQ(a.Marca(m_pasta.c_str(), 1), 0);
    EXPECT_TRUE(std::filesystem::exists(m_pasta + "XXMARCA1.DAT"));
    EXPECT_EQ(a.Marca(m_pasta.c_str(), 1), ZTARQ_MARCA_JA_FEITA);

    CZTArqEx b;
    std::string semBarra = m_pasta;
    semBarra.pop_back();
    // The path without its final slash must lead to the same mark file, or both objects would hold
    // the mark at once. 16225 is the busy number of kind 1.
    EXPECT_EQ(b.Marca(semBarra.c_str(), 1), 16225);
    EXPECT_EQ(b.Marca(m_pasta.c_str(), 4), 0);   // another kind is another file
    a.Desmarca();
    // The file was never removed, yet the mark can be taken: what counts is holding the file open,
    // not its presence.
    EXPECT_EQ(CZTArqEx().Marca(m_pasta.c_str(), 1), 0);
    EXPECT_TRUE(std::filesystem::exists(m_pasta + "XXMARCA1.DAT"));
}

}  // namespace
