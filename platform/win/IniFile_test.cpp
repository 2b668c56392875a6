/*
 * Exercises the INI reading and writing calls against real files in the test root's folder. A
 * typical test puts exact bytes on disk with Put, makes one or more calls, then compares the value
 * returned or the whole file byte for byte, so a change to an untouched line shows up too. The
 * fixture's helpers supply the path, the raw contents and a plain string read. Two tests go
 * further: one forks two writers onto the same file, the other relies on a process-wide counter
 * fed by a replacement umask.
 */
#include "platform/win/IniFile.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing/ZtTestRoot.h"

// Every umask call of the process, the libraries' included (this program's
// definition comes first), counted before going on to the C library's.
std::atomic<int> g_umasks{0};
extern "C" mode_t umask(mode_t mascara) {
    ++g_umasks;
    // RTLD_NEXT finds the definition after this program's own; calling umask by name here would
    // recurse. The static keeps the address, so the lookup happens once.
    static const auto real = reinterpret_cast<mode_t (*)(mode_t)>(dlsym(RTLD_NEXT, "umask"));
    return real(mascara);
}

namespace {

// Path joins folder and name with no separator, so the root's path has to end in a slash.
class IniFileTest : public ZtRootTest {
protected:
    std::string Path(const char* name = "Elgin.ini") const { return m_root.path() + name; }
    void Put(const std::string& text, const char* name = "Elgin.ini") const {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the call under test opens the file.
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Contents(const char* name = "Elgin.ini") const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Drops the returned length and stops at the first zero, so it suits single values of up to
    // 259 characters; lists need the raw buffer.
    std::string Read(const char* section, const char* key, const char* def, const char* name = "Elgin.ini") const {
        char buf[260];
        GetPrivateProfileStringA(section, key, def, buf, sizeof buf, Path(name).c_str());
        return buf;
    }
};

// Sistema appears twice, differing in case, and so does Dup inside it, to pin down which one wins.
// The blank line before [SISTEMA] matters to the write test, where a new key has to land above it.
const char* const kSample =
    "; configuração do ECF\r\n"
    "[Sistema]\r\n"
    "Porta = COM1  \r\n"
    "Path=\"/opt/elgin/\"\r\n"
    "Aspas='x y'\r\n"
    "Meia=\"abc\r\n"
    "Vazio=\r\n"
    "Dup=1\r\n"
    "dup=2\r\n"
    "  Recuado  =  sim\r\n"
    "\r\n"
    "[SISTEMA]\r\n"
    "Outra=9\r\n"
    "\r\n"
    "[Balança]\r\n"
    "Modelo=Toledo\r\n";

TEST_F(IniFileTest, ReadsValuesAsWindowsDoes) {
    Put(kSample);
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    };
    const Case cases[] = {
        {"Sistema", "Porta", "d", "COM1"},           // value trimmed
        {"sistema", "PORTA", "d", "COM1"},           // names without regard to case
        {"Sistema", "Path", "d", "/opt/elgin/"},     // surrounding double quotes go
        {"Sistema", "Aspas", "d", "x y"},            // and single quotes
        {"Sistema", "Meia", "d", "\"abc"},           // an unmatched quote stays
        {"Sistema", "Vazio", "d", ""},               // present but empty: no default
        {"Sistema", "Dup", "d", "1"},                // the first of two keys wins
        {"Sistema", "Recuado", "d", "sim"},          // blanks around the key
        {"Sistema", "Outra", "d", "d"},              // the first of two sections wins
        {"Sistema", "Falta", "padrão  ", "padrão"},  // default loses trailing blanks
        {"Sistema", "Falta", nullptr, ""},
        {"Nada", "Porta", "d", "d"},
        {"BALANÇA", "modelo", "d", "Toledo"},        // accented letters fold too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(Read(c.section, c.key, c.def), c.expected);
    }
    // A missing file loads as one with no sections, so the default comes back as it does for an
    // unknown key.
    EXPECT_EQ(Read("Sistema", "Porta", "def", "Missing.ini"), "def");
}

TEST_F(IniFileTest, ShortBufferCutsValueAndReturnsSizeMinusOne) {
    Put(kSample);
    char buf[3];
    // With size 3 there is room for min(4, 2) = 2 characters of COM1 plus the final zero.
    EXPECT_EQ(GetPrivateProfileStringA("Sistema", "Porta", "", buf, sizeof buf, Path().c_str()), 2u);
    EXPECT_STREQ(buf, "CO");
    char big[16];
    EXPECT_EQ(GetPrivateProfileStringA("Sistema", "Porta", "", big, sizeof big, Path().c_str()), 4u);
    // The default passes through the same cut as a stored value.
    EXPECT_EQ(GetPrivateProfileStringA("Sistema", "Falta", "longo demais", buf, sizeof buf, Path().c_str()), 2u);
    EXPECT_STREQ(buf, "lo");
}

TEST_F(IniFileTest, NullKeyListsKeysAndNullSectionListsSections) {
    Put(kSample);
    char buf[256];
    DWORD n = GetPrivateProfileStringA("Sistema", nullptr, "", buf, sizeof buf, Path().c_str());
    // The literal spells out the zero after each name; sizeof also counts the implicit last one,
    // hence the - 1. That gives 44 bytes, with both Dup and dup listed and Outra left out because
    // it belongs to the second section.
    static const char kKeys[] = "Porta\0Path\0Aspas\0Meia\0Vazio\0Dup\0dup\0Recuado\0";
    const std::string keys(kKeys, sizeof kKeys - 1);
    EXPECT_EQ(n, keys.size());
    // The returned length leaves out the zero that closes the list, so n + 1 bytes are compared to
    // see it.
    EXPECT_EQ(std::string(buf, n + 1), keys + '\0');

    n = GetPrivateProfileSectionNamesA(buf, sizeof buf, Path().c_str());
    static const char kSections[] = "Sistema\0SISTEMA\0Balança\0";
    const std::string sections(kSections, sizeof kSections - 1);
    EXPECT_EQ(n, sections.size());
    EXPECT_EQ(std::string(buf, n + 1), sections + '\0');
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, nullptr, buf, sizeof buf, Path().c_str()), n);

    // A list cut to fit ends with two zeros and returns size - 2.
    char small[10];
    // Porta and its zero take 6 of 10 bytes. Path would need 5 more, past the limit of 9, so the
    // 10 - 2 - 6 = 2 bytes left take "Pa" and two zeros follow.
    EXPECT_EQ(GetPrivateProfileStringA("Sistema", nullptr, "", small, sizeof small, Path().c_str()), 8u);
    EXPECT_EQ(std::string(small, 10), std::string("Porta\0Pa\0\0", 10));

    EXPECT_EQ(GetPrivateProfileStringA("Nada", nullptr, "", buf, sizeof buf, Path().c_str()), 0u);
    EXPECT_EQ(buf[0], '\0');
}

TEST_F(IniFileTest, ReadsIntegers) {
    Put("[N]\nA=42\nB= -7 \nC=12abc\nD=abc\nE=+5\nF=\"8\"\n");
    struct Case {
        const char* key;
        int expected;
    };
    // D exists without digits and gives 0, while the absent Falta gives the default 99. F loses
    // its quotes before the digits are read.
    const Case cases[] = {{"A", 42}, {"B", -7}, {"C", 12}, {"D", 0}, {"E", 5}, {"F", 8}, {"Falta", 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The result is unsigned: -7 comes back as 4294967289, and the cast restores the sign.
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("N", c.key, 99, Path().c_str())), c.expected);
    }
}

TEST_F(IniFileTest, WriteReplacesInPlaceAndKeepsCommentsOrderAndCrLf) {
    Put(kSample);
    // The line is rebuilt from the name already in the file, so it stays Porta whatever case the
    // caller used, and the blanks around '=' and after the value go.
    ASSERT_TRUE(WritePrivateProfileStringA("sistema", "PORTA", "COM3", Path().c_str()));
    // The section ends at the [SISTEMA] header; the insertion point steps back over the blank
    // line, so the key follows Recuado.
    ASSERT_TRUE(WritePrivateProfileStringA("Sistema", "ModoGaveta", "1", Path().c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("MFD", "Impressora", "1", Path().c_str()));
    const std::string expected =
        "; configuração do ECF\r\n"
        "[Sistema]\r\n"
        "Porta=COM3\r\n"
        "Path=\"/opt/elgin/\"\r\n"
        "Aspas='x y'\r\n"
        "Meia=\"abc\r\n"
        "Vazio=\r\n"
        "Dup=1\r\n"
        "dup=2\r\n"
        "  Recuado  =  sim\r\n"
        "ModoGaveta=1\r\n"
        "\r\n"
        "[SISTEMA]\r\n"
        "Outra=9\r\n"
        "\r\n"
        "[Balança]\r\n"
        "Modelo=Toledo\r\n"
        "[MFD]\r\n"
        "Impressora=1\r\n";
    EXPECT_EQ(Contents(), expected);
    EXPECT_EQ(Read("Sistema", "Porta", "d"), "COM3");
    EXPECT_EQ(Read("MFD", "Impressora", "d"), "1");
}

TEST_F(IniFileTest, NullValueDeletesKeyAndNullKeyDeletesSection) {
    Put("[A]\nx=1\ny=2\n; nota de A\n[B]\nz=3\n");
    ASSERT_TRUE(WritePrivateProfileStringA("A", "X", nullptr, Path().c_str()));
    EXPECT_EQ(Contents(), "[A]\ny=2\n; nota de A\n[B]\nz=3\n");
    // A section runs from its header to the next one, so the comment line inside A is deleted with
    // it.
    ASSERT_TRUE(WritePrivateProfileStringA("a", nullptr, nullptr, Path().c_str()));
    EXPECT_EQ(Contents(), "[B]\nz=3\n");
    // Deleting what is not there succeeds and leaves the file alone.
    EXPECT_TRUE(WritePrivateProfileStringA("Nada", "k", nullptr, Path().c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("Nada", nullptr, nullptr, Path().c_str()));
    EXPECT_EQ(Contents(), "[B]\nz=3\n");
    // Nothing before and nothing after counts as no change, so the call succeeds without creating
    // the file.
    EXPECT_TRUE(WritePrivateProfileStringA("Nada", nullptr, nullptr, Path("Novo.ini").c_str()));
    EXPECT_FALSE(std::filesystem::exists(Path("Novo.ini")));
}

TEST_F(IniFileTest, LfFileStaysLfAndNewFileGetsCrLf) {
    // Line feeds with no CR LF select plain LF. Writing ends every line, so the last one gains its
    // missing ending.
    Put("[S]\na=1");   // no line ending after the last line
    ASSERT_TRUE(WritePrivateProfileStringA("S", "b", "2", Path().c_str()));
    EXPECT_EQ(Contents(), "[S]\na=1\nb=2\n");

    ASSERT_TRUE(WritePrivateProfileStringA("MFD", "Impressora", "0", Path("BemaFI32.ini").c_str()));
    EXPECT_EQ(Contents("BemaFI32.ini"), "[MFD]\r\nImpressora=0\r\n");
}

TEST_F(IniFileTest, LeadingUtf8MarkIsSkippedAndKept) {
    // If the mark stayed on the first line, that line would not begin with '[' and section S would
    // not be found.
    Put("\xEF\xBB\xBF[S]\r\na=1\r\n");
    EXPECT_EQ(Read("S", "a", "d"), "1");
    ASSERT_TRUE(WritePrivateProfileStringA("S", "a", "2", Path().c_str()));
    EXPECT_EQ(Contents(), "\xEF\xBB\xBF[S]\r\na=2\r\n");
}

TEST_F(IniFileTest, WriteLeavesNoTemporaryFilesAndKeepsMode) {
    Put("[S]\na=1\n");
    // 0640 differs from the 0600 given to new files, so a replacement that lost the old mode would
    // be noticed.
    std::filesystem::permissions(Path(), std::filesystem::perms(0640));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(WritePrivateProfileStringA("S", "a", std::to_string(i).c_str(), Path().c_str()));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_root.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(std::filesystem::status(Path()).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(Read("S", "a", "d"), "4");
}

TEST_F(IniFileTest, WriteFailsWithoutFolderAndRefusesLineBreaks) {
    // The missing path reads as an empty file, so the failure comes from the writing step.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "a", "1", (m_root.path() + "nao/existe.ini").c_str()));
    Put("[S]\na=1\n");
    // Written as it stands, this value would add a second section. Names and values are checked
    // before the file is loaded, which is why the contents stay the same.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "a", "1\n[Outra]\nb=2", Path().c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S", "a=b", "1", Path().c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S]x", "a", "1", Path().c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "a", "1", Path().c_str()));
    EXPECT_EQ(Contents(), "[S]\na=1\n");
}

TEST_F(IniFileTest, RelativeNameIsRelativeToTheCurrentFolder) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_root.path());
    const BOOL ok = WritePrivateProfileStringA("S", "a", "1", "Rel.ini");
    char buf[8];
    GetPrivateProfileStringA("S", "a", "", buf, sizeof buf, "Rel.ini");
    // The current folder belongs to the whole process, so it is put back before the checks, and
    // Contents then reads through the full path.
    std::filesystem::current_path(previous);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(buf, "1");
    EXPECT_EQ(Contents("Rel.ini"), "[S]\r\na=1\r\n");
}

// Each write reads the whole file and replaces it. Without the folder lock held across both steps,
// one process could put back a copy lacking the key the other had just added.
TEST_F(IniFileTest, TwoProcessesWritingOneFileLoseNothing) {
    const std::string file = Path();
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            bool ok = true;
            for (int i = 0; i < 40; ++i) {
                const std::string key = (c == 0 ? "p" : "q") + std::to_string(i);
                // The call stands before && ok so that it still runs after an earlier failure.
                ok = WritePrivateProfileStringA(c == 0 ? "P" : "Q", key.c_str(), "1", file.c_str()) && ok;
            }
            // _exit ends the child here, without unwinding the fixture or going on to the parent's
            // checks and remaining tests.
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const char* section : {"P", "Q"}) {
        char buf[1024];
        const DWORD n = GetPrivateProfileStringA(section, nullptr, "", buf, sizeof buf, file.c_str());
        // Each key name brings one zero and n leaves out the closing one, so 40 zeros mean 40
        // keys. The list takes 150 bytes, well within the buffer.
        EXPECT_EQ(std::count(buf, buf + n, '\0'), 40) << section;
    }
}

}  // namespace

// A new file is the owner's only whatever the umask, and the process's umask
// is left alone (other threads create files meanwhile): the writer does not
// call umask at all.
TEST_F(IniFileTest, NovoArquivoSoDoDono) {
    const mode_t antes = umask(022);
    // Read after the call above, which counts itself, and compared before the next umask call adds
    // another.
    const int chamadas = g_umasks.load();
    ASSERT_TRUE(WritePrivateProfileStringA("Sistema", "Porta", "COM1", Path("Novo.ini").c_str()));
    EXPECT_EQ(g_umasks.load(), chamadas) << "the INI writer changed the process's umask";
    // The mask can be read only by setting it, so this one call both restores the old mask and
    // returns the one the writer left.
    const mode_t depois = umask(antes);
    EXPECT_EQ(depois, 022u);
    struct stat st {};
    ASSERT_EQ(stat(Path("Novo.ini").c_str(), &st), 0);
    // A file created with 0666 under this mask would show 0644, so 0600 has to come from the
    // writer.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
