// The installed-files list: its bytes, digests, signature and failures.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroArquivoPAF.h"
#include "pos/front/VendaroDoc.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/nuvrel/Nuvrel.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace fs = std::filesystem;

namespace {

std::string Le(const std::string& caminho) {
    // Binary, so that the CR CR LF ends and the signature arrive byte for byte. A file that cannot
    // be opened reads as an empty string.
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string Md5Maiusculo(const std::string& dados) {
    unsigned char d[MD5_DIGEST_LENGTH];
    // Computes the digest with OpenSSL, apart from the library the list builder calls, so the two
    // check each other.
    EVP_Digest(dados.data(), dados.size(), d, nullptr, EVP_md5(), nullptr);
    static const char* const kHex = "0123456789ABCDEF";
    std::string texto;
    for (unsigned char c : d) {
        // High half first: the byte 0xA7 becomes "A7".
        texto += kHex[c >> 4];
        texto += kHex[c & 15];
    }
    return texto;
}

std::string Minusculo(std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// The N3 lines are expected in this order, the order in which SetUp writes the names to the list.
const std::vector<std::string> kNomes = {"Vendaro", "liblumeta.so", "libnuvrel.so"};

class ArquivoPAFTest : public ZtRootTest {
public:
    // Installs the program, replaces the installed list with three small files and opens a
    // company. FailuresKeepNoDigest calls it again for each case, so it truncates what it writes
    // and sets the control fields anew. The members are public because that test's lambdas reach
    // them through a reference to the fixture.
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        const ResultadoInstalacao r = InstalaTovra(ZtSourceDir() + "data");
        ASSERT_TRUE(r.ok) << r.erro;
        m_pasta = r.pastaInstalacao;
        m_chave = r.chaveAssinatura;
        // The test's own list and files (the program folder's may not be built).
        std::ofstream lista(m_pasta + kListaArquivosPAF, std::ios::trunc);
        for (const std::string& nome : kNomes) {
            lista << nome << "\n";
            std::ofstream(m_pasta + nome, std::ios::binary | std::ios::trunc) << "conteudo de " << nome;
        }
        // Closed here so that the names are on disk before a document reads them.
        lista.close();
        REG_DPL_CONTROLE& c = m_app.GetControle();
        // Company code, state and ECF pointer are the three fields GeraArquivoPAF demands; with
        // one of them missing it returns false before reading the list.
        std::strcpy(c.cCodigoEmpresa, "LOJA1");
        std::strcpy(c.cUF, "SP");
        c.iPonteiroECF = 1;
    }
    void TearDown() override { AfxSetRegistryKey(nullptr); }

    // Splits the written list at CR CR LF. Text after the last such end is dropped, so neither a
    // line cut short nor a signature without that ending counts as a line.
    std::vector<std::string> Linhas() {
        const std::string texto = Le(m_pasta + kArquivoListaPAF);
        std::vector<std::string> linhas;
        size_t inicio = 0;
        for (size_t fim; (fim = texto.find("\r\r\n", inicio)) != std::string::npos; inicio = fim + 3)
            linhas.push_back(texto.substr(inicio, fim - inicio));
        return linhas;
    }

    // Declared before m_escopo, whose initializer uses it; members are built in order of
    // declaration.
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    std::string m_pasta, m_chave;
    CZTAppInfo m_app;
};

TEST(ArquivoPAFRegrasTest, VersionAndNames) {
    EXPECT_EQ(VersaoPAF("SP"), "5.2 ERP 5.27");
    EXPECT_EQ(VersaoPAF("al"), "5.2.527");
    EXPECT_EQ(VersaoPAF("AL"), "5.2.527");
    for (const char* nome : {"Vendaro", "libnuvrel.so", "a.b"}) EXPECT_TRUE(NomeArquivoPAFValido(nome)) << nome;
    // A single separator of either kind is enough to refuse a name, on this platform as well.
    for (const char* nome : {"", "../Vendaro", "bin/Vendaro", "bin\\Vendaro", "a..b"})
        EXPECT_FALSE(NomeArquivoPAFValido(nome)) << nome;
}

TEST_F(ArquivoPAFTest, ListBytesDigestsAndSignature) {
    CVendaroDoc doc(m_app);   // the constructor builds the list of the open company
    ASSERT_FALSE(doc.DigestoLista().empty());
    const std::vector<std::string> linhas = Linhas();
    // Three lines besides the names: N1, N2 and N9. Asserted, since the indexes below rely on it.
    ASSERT_GE(linhas.size(), 3 + kNomes.size());
    EXPECT_EQ(linhas[0].size(), 2u + 14 + 14 + 14 + 50);
    EXPECT_EQ(linhas[0].substr(0, 2), "N1");
    EXPECT_EQ(linhas[1].size(), 2u + 10 + 50 + 12);
    // Offset 12 is the 2 of the record type plus the 10 of the report number; the version follows
    // at 12 + 50 = 62.
    EXPECT_EQ(linhas[1].substr(12, 50), CJQLGenerica::FormataCampo("TOVRA ECF", 50, false, false));
    EXPECT_EQ(linhas[1].substr(62), CJQLGenerica::FormataCampo("5.2 ERP 5.27", 12, false, false));
    for (size_t i = 0; i < kNomes.size(); ++i) {
        const std::string& n3 = linhas[2 + i];
        ASSERT_EQ(n3.size(), 2u + 50 + 32);
        EXPECT_EQ(n3.substr(0, 2), "N3");
        EXPECT_EQ(n3.substr(2, 50), CJQLGenerica::FormataCampo(kNomes[i], 50, false, false));
        // Offset 52 is 2 + 50, past the type and the name.
        EXPECT_EQ(n3.substr(52), Md5Maiusculo(Le(m_pasta + kNomes[i])));
    }
    const std::string& n9 = linhas[2 + kNomes.size()];
    EXPECT_EQ(n9.size(), 2u + 14 + 14 + 6);
    // The first 16 characters are the type and the CNPJ, which must be the one in N1; the count
    // starts at 2 + 14 + 14 = 30.
    EXPECT_EQ(n9.substr(0, 16), "N9" + linhas[0].substr(2, 14));
    EXPECT_EQ(n9.substr(30), "000003");
    // The signature follows the lines and verifies with the key's public half.
    EXPECT_TRUE(JQLVerificaAssinaturaArquivo(m_pasta + kArquivoListaPAF));
    // The file is read after signing, so this also proves that the kept digest includes the
    // signature.
    EXPECT_EQ(doc.DigestoLista(), Minusculo(Md5Maiusculo(Le(m_pasta + kArquivoListaPAF))));
    EXPECT_EQ(m_caixas->last().text, "Arquivo MD-5 gerado em '" + m_pasta + kArquivoListaPAF + "'.");
    // The key: a file of mode 0600 named by the registry, no key text there.
    struct stat st {};
    ASSERT_EQ(::stat(m_chave.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string valor = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveTovra, "ChaveAssinatura", "");
    EXPECT_EQ(valor, m_chave);
    EXPECT_EQ(valor.find("PRIVATE"), std::string::npos);
}

TEST_F(ArquivoPAFTest, StateALGetsTheShortVersion) {
    // Set before the document is built, because the constructor already writes the list. The lower
    // case checks that the state is compared without regard to case.
    std::strcpy(m_app.GetControle().cUF, "al");
    CVendaroDoc doc(m_app);
    ASSERT_FALSE(doc.DigestoLista().empty());
    EXPECT_EQ(Linhas()[1].substr(62), CJQLGenerica::FormataCampo("5.2.527", 12, false, false));
}

// Each case spoils one precondition and expects the same outcome: false, no digest and no message
// box.
TEST_F(ArquivoPAFTest, FailuresKeepNoDigest) {
    struct Caso {
        const char* nome;
        std::function<void(ArquivoPAFTest&)> prepara;
    };
    const Caso casos[] = {
        {"listed file removed", [](ArquivoPAFTest& t) { fs::remove(t.m_pasta + "liblumeta.so"); }},
        {"folder in the list's place",
         [](ArquivoPAFTest& t) {
             fs::remove(t.m_pasta + kArquivoListaPAF);
             fs::create_directory(t.m_pasta + kArquivoListaPAF);
         }},
        {"name with a path", [](ArquivoPAFTest& t) { std::ofstream(t.m_pasta + kListaArquivosPAF, std::ios::app) << "../x\n"; }},
        {"no ECF pointer", [](ArquivoPAFTest& t) { t.m_app.GetControle().iPonteiroECF = 0; }},
        {"no state", [](ArquivoPAFTest& t) { t.m_app.GetControle().cUF[0] = 0; }},
    };
    for (const Caso& caso : casos) {
        // Undoes the case before: the files, the state and the ECF pointer are all put back.
        SetUp();
        // An old list stays where the new one cannot be made.
        fs::remove_all(m_pasta + kArquivoListaPAF);
        std::ofstream(m_pasta + kArquivoListaPAF) << "antiga\r\n";
        caso.prepara(*this);
        // Cleared before the constructor, so the count covers both attempts, the constructor's and
        // the explicit call.
        m_caixas->Clear();
        CVendaroDoc doc(m_app);
        EXPECT_FALSE(doc.GeraArquivoPAF()) << caso.nome;
        EXPECT_TRUE(doc.DigestoLista().empty()) << caso.nome;
        EXPECT_EQ(m_caixas->count(), 0u) << caso.nome;
        TearDown();
    }
}

// Runs `corpo` in a child process bound by the files' modes (root gives up
// its override of them) and whose writes past `limite` bytes of a file fail;
// the child's exit code.
int EmProcessoFilho(const std::function<int()>& corpo, rlim_t limite = RLIM_INFINITY) {
    // The limits and the dropped rights apply to the child only; the test process keeps its own.
    // What the child changes in memory is lost as well, so the verdict has to travel in the exit
    // code.
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit returns an error to the writer instead of
        // killing the child.
        const rlimit tamanho{limite, limite};
        ::setrlimit(RLIMIT_FSIZE, &tamanho);
        if (::geteuid() == 0) {
            __user_cap_header_struct cabecalho{_LINUX_CAPABILITY_VERSION_3, 0};
            // Version 3 of the capability interface splits the set into two 32-bit words, hence
            // two entries; c / 32 picks the word and c % 32 the bit.
            __user_cap_data_struct dados[2] = {};
            // The current sets are read first, so that only the three file overrides are taken
            // away. Exit codes 90 and 91 tell a failed setup from a failed check, which gives 1.
            if (::syscall(SYS_capget, &cabecalho, dados) != 0) ::_exit(90);
            for (int c : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                dados[c / 32].effective &= ~(1u << (c % 32));
            if (::syscall(SYS_capset, &cabecalho, dados) != 0) ::_exit(91);
        }
        ::_exit(corpo());
    }
    int estado = 0;
    // A child ended by a signal gives -1, which no caller takes for success.
    if (::waitpid(filho, &estado, 0) != filho || !WIFEXITED(estado)) return -1;
    return WEXITSTATUS(estado);
}

// The list writer's own failures: an old list that exists and cannot be
// rewritten stays as it was, a write refused midway leaves no signed list;
// neither gives a digest or a box.
TEST_F(ArquivoPAFTest, WriterFailuresGiveNoDigestAndNoSignedList) {
    const std::string lista = m_pasta + kArquivoListaPAF;
    // Runs inside the child: 0 when both attempts left no digest and no box, 1 otherwise.
    const auto semDigesto = [this] {
        m_caixas->Clear();
        CVendaroDoc doc(m_app);
        const bool gerada = doc.GeraArquivoPAF();
        return gerada || !doc.DigestoLista().empty() || m_caixas->count() != 0 ? 1 : 0;
    };

    std::ofstream(lista, std::ios::trunc) << "antiga\r\n";
    // Read-only for everyone, so opening it for writing fails before it is emptied; hence the old
    // text is expected to survive.
    ASSERT_EQ(::chmod(lista.c_str(), 0444), 0);
    EXPECT_EQ(EmProcessoFilho(semDigesto), 0) << "old list that cannot be rewritten";
    EXPECT_EQ(Le(lista), "antiga\r\n");

    ASSERT_EQ(::chmod(lista.c_str(), 0644), 0);
    fs::remove(lista);
    // The N1 line takes 94 + 3 = 97 bytes, so the limit falls in the second line. The whole list
    // is 474 bytes, little enough for stdio to hold it back until the flush, where the refusal
    // then shows.
    EXPECT_EQ(EmProcessoFilho(semDigesto, 100), 0) << "write refused after 100 bytes";
    EXPECT_LE(fs::file_size(lista), 100u);
    EXPECT_FALSE(JQLVerificaAssinaturaArquivo(lista));

    // Unbound again, the next run writes, signs and digests the whole list.
    CVendaroDoc doc(m_app);
    EXPECT_FALSE(doc.DigestoLista().empty());
    EXPECT_TRUE(JQLVerificaAssinaturaArquivo(lista));
}

// The till killed with half the list written: the list left is not signed;
// the next start writes, signs and digests it whole.
TEST_F(ArquivoPAFTest, KilledHalfWayTheNextStartWritesTheWholeList) {
    const std::string lista = m_pasta + kArquivoListaPAF;
    fs::remove(lista);
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        ::setenv("ZT_PONTO_MORTE", morte::ListaPAFMeio, 1);
        // The constructor should die at the crash point. Reaching the _exit below means that it
        // never fired, and WIFSIGNALED then fails.
        CVendaroDoc doc(m_app);
        ::_exit(0);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFSIGNALED(estado));
    EXPECT_EQ(WTERMSIG(estado), SIGKILL);
    ASSERT_TRUE(fs::exists(lista));
    EXPECT_FALSE(JQLVerificaAssinaturaArquivo(lista));
    // Fewer than the six lines of a whole list; lines still in the stdio buffer when the process
    // is killed never reach the file.
    EXPECT_LT(Linhas().size(), 3 + kNomes.size());

    CVendaroDoc doc(m_app);
    EXPECT_FALSE(doc.DigestoLista().empty());
    EXPECT_TRUE(JQLVerificaAssinaturaArquivo(lista));
    // Exactly six: the new run replaced the partial list and did not append to it.
    EXPECT_EQ(Linhas().size(), 3 + kNomes.size());
    EXPECT_EQ(doc.DigestoLista(), Minusculo(Md5Maiusculo(Le(lista))));
}

}  // namespace
