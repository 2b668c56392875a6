#include "suite/felvor/SaidaRelatorio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/files/testing/FalhaDeGravacao.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Descritor.h"

namespace {

namespace fs = std::filesystem;

constexpr long kTmpfs = 0x01021994;   // statfs f_type of tmpfs

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Whether the file system of `pasta` reports an alignment for direct writes
// to a file (asked of a file of its own: folders report none).
bool TomaEscritaDireta(const std::string& pasta) {
#ifdef STATX_DIOALIGN
    const std::string sonda = pasta + "sonda";
    const CDescritor fd(::open(sonda.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    struct statx sx {};
    const bool toma = fd.Aberto() && ::statx(fd.Fd(), "", AT_EMPTY_PATH, STATX_DIOALIGN, &sx) == 0 &&
                      (sx.stx_mask & STATX_DIOALIGN) != 0 && sx.stx_dio_offset_align != 0;
    ::unlink(sonda.c_str());
    return toma;
#else
    (void)pasta;
    return false;
#endif
}

// Documents as the builder hands them over: appends of these sizes, each
// followed by Talvez, then Esvazia. Around a file system block, around the
// buffer's block, many small lines past several blocks, and single appends
// longer than the buffer's room (it moves).
struct Documento {
    const char* nome;
    std::vector<size_t> pedacos;
};

std::vector<Documento> Documentos() {
    std::vector<Documento> d = {
        {"vazio", {}},
        {"um byte", {1}},
        {"um bloco menos um", {4095}},
        {"um bloco", {4096}},
        {"um bloco mais um", {4097}},
        {"um mega menos um", {(size_t(1) << 20) - 1}},
        {"um mega mais um", {(size_t(1) << 20) + 1}},
        {"maior que o buffer", {7, (size_t(5) << 20) + 3, 11}},
    };
    Documento linhas{"linhas", {}};
    for (int i = 0; i < 100000; ++i) linhas.pedacos.push_back(37 + static_cast<size_t>(i % 7) * 13);
    linhas.pedacos.push_back(size_t(3) << 20);
    for (int i = 0; i < 1000; ++i) linhas.pedacos.push_back(101);
    d.push_back(linhas);
    return d;
}

// Writes the document through a CSaidaRelatorio on a new file in `pasta`;
// the bytes handed over (each piece its own pattern). *direta: whether the
// file was still written around the page cache before its last bytes;
// *erro, when given, the failure kept (else none is expected).
std::string Grava(const std::string& arquivo, const Documento& d, bool* direta, off_t desvio = 0,
                  int* erro = nullptr) {
    CDescritor fd(::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    EXPECT_TRUE(fd.Aberto());
    std::string esperado;
    CSaidaRelatorio saida(fd.Fd());
    if (desvio != 0) ::lseek(fd.Fd(), desvio, SEEK_SET);   // the file off a block's start
    unsigned n = 0;
    for (const size_t tamanho : d.pedacos) {
        std::string pedaco(tamanho, '\0');
        for (char& c : pedaco) c = static_cast<char>('a' + n++ % 26);
        saida.Buffer() += pedaco;
        esperado += pedaco;
        saida.Talvez();
    }
    *direta = saida.Direta();
    saida.Esvazia();
    if (erro)
        *erro = saida.Erro();
    else
        EXPECT_EQ(saida.Erro(), 0);
    return esperado;
}

class SaidaRelatorioTeste : public ZtRootTest {};

// On a file system that takes direct writes (the test's folder, on ext4 or
// xfs) the file gets every byte handed over, once and in order, whatever
// the lengths, written around the page cache to its last bytes (the tail,
// less than a block, the ordinary way).
TEST_F(SaidaRelatorioTeste, EscritaDiretaGravaCadaByteUmaVez) {
    if (!TomaEscritaDireta(m_root.path())) GTEST_SKIP() << m_root.path() << " takes no direct writes";
    for (const Documento& d : Documentos()) {
        SCOPED_TRACE(d.nome);
        const std::string arquivo = m_root.path() + "doc";
        bool direta = false;
        const std::string esperado = Grava(arquivo, d, &direta);
        EXPECT_TRUE(direta);
        EXPECT_EQ(Le(arquivo), esperado);
    }
}

// A file system that reports no alignment for direct writes (tmpfs) gets
// ordinary writes, the same bytes.
TEST_F(SaidaRelatorioTeste, SemEscritaDiretaGravaOsMesmosBytes) {
    struct statfs sf {};
    if (::statfs("/dev/shm", &sf) != 0 || sf.f_type != kTmpfs) GTEST_SKIP() << "no tmpfs at /dev/shm";
    const std::string pasta = "/dev/shm/zt-saida-" + std::to_string(::getpid()) + "/";
    fs::create_directories(pasta);
    for (const Documento& d : Documentos()) {
        SCOPED_TRACE(d.nome);
        bool direta = true;
        const std::string esperado = Grava(pasta + "doc", d, &direta);
        EXPECT_FALSE(direta);
        EXPECT_EQ(Le(pasta + "doc"), esperado);
    }
    fs::remove_all(pasta);
}

// A direct write refused (EINVAL: the file no longer at a block's start)
// goes on as an ordinary write: nothing lost, nothing written twice.
TEST_F(SaidaRelatorioTeste, EscritaDiretaRecusadaSegueComum) {
    if (!TomaEscritaDireta(m_root.path())) GTEST_SKIP() << m_root.path() << " takes no direct writes";
    for (const Documento& d : Documentos()) {
        SCOPED_TRACE(d.nome);
        const std::string arquivo = m_root.path() + "doc";
        bool direta = false;
        const std::string esperado = Grava(arquivo, d, &direta, 1);
        EXPECT_EQ(Le(arquivo), esperado.empty() ? "" : std::string(1, '\0') + esperado);
    }
}

// A write that fails in the middle of the document (the file may grow no
// further: EFBIG, as a full disk gives ENOSPC) is kept and ends the
// writing, whether it is a direct write, one cut short at the limit, or the
// ordinary write of the last bytes: the file holds the document's first
// bytes up to the limit, in order, and nothing after them. On the test's
// folder (direct writes where its file system takes them) and on tmpfs.
TEST_F(SaidaRelatorioTeste, FalhaNoMeioDoDocumentoFicaGuardada) {
    constexpr size_t M = size_t(1) << 20;
    std::vector<std::string> pastas = {m_root.path()};
    struct statfs sf {};
    const std::string shm = "/dev/shm/zt-saida-" + std::to_string(::getpid()) + "/";
    if (::statfs("/dev/shm", &sf) == 0 && sf.f_type == kTmpfs) {
        fs::create_directories(shm);
        pastas.push_back(shm);
    }
    const std::vector<Documento> todos = Documentos();
    for (const std::string& pasta : pastas) {
        for (const Documento& d : {todos[7], todos[8]}) {   // larger than the buffer; many lines
            for (const size_t limite : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(4097), M - 1, M,
                                        M + 100, M + 4096, 3 * M + 1}) {
                SCOPED_TRACE(pasta + " " + d.nome + " " + std::to_string(limite));
                const std::string arquivo = pasta + "doc";
                bool direta = false;
                int erro = 0;
                std::string esperado;
                {
                    CFalhaDeGravacao falha(limite);
                    ASSERT_TRUE(falha.Ativa());
                    esperado = Grava(arquivo, d, &direta, 0, &erro);
                }
                ASSERT_GT(esperado.size(), limite);
                EXPECT_EQ(erro, EFBIG);
                const std::string visto = Le(arquivo);
                EXPECT_EQ(visto.size(), limite);
                EXPECT_TRUE(visto == esperado.substr(0, visto.size()));
            }
        }
    }
    fs::remove_all(shm);
}

}  // namespace
