/*
 * Checks the sharing rules, creation modes and error numbers of SharedFile::Open against real
 * files. Conflicts are tried both within this process and against forked ones, since the locks
 * must work in both settings. Holder keeps a file open in a second process until told to let go or
 * killed, and the fixture's OpenError makes a short-lived open and gives back its error number.
 * The tests read and write contents through plain streams, which take no part in the sharing.
 */
#include "platform/win/FileShare.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/System.h"

namespace {

constexpr DWORD kRW = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A second process that opens a file and keeps it open until released or killed.
class Holder {
public:
    // Two pipes join parent and child: "ready" carries the child's answer, and the closing of
    // "release" tells it to leave. The constructor waits for the answer, so once it returns the
    // child's open has already succeeded or failed and a test can try its own open at once.
    Holder(const std::string& path, DWORD access, DWORD share, DWORD creation) {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            close(release[1]);
            // Opened after the fork, so the open file description is the child's own and its locks
            // count as another holder's.
            SharedFile f = SharedFile::Open(path, access, share, creation);
            const char status = f.valid() ? '1' : '0';
            (void)!write(ready[1], &status, 1);
            char c;
            (void)!read(release[0], &c, 1);   // returns when the parent lets go or dies
            // Leaves without running destructors or the test program's exit handlers; the kernel
            // closes the file and with it drops the locks.
            _exit(0);
        }
        // The parent must drop its copy of the write end, or its read below would wait forever on
        // a child that died before answering.
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char status = '0';
        m_opened = read(ready[0], &status, 1) == 1 && status == '1';
        close(ready[0]);
    }
    ~Holder() { Release(); }
    bool opened() const { return m_opened; }
    // Closing the pipe ends the child's read. The close has to come before the wait, or parent and
    // child would wait for each other. When this returns the child has gone and its locks too; a
    // second call, such as the destructor's, finds -1 in both members and does nothing.
    void Release() {
        if (m_release >= 0) close(m_release);
        m_release = -1;
        Reap();
    }
    // The signal goes out while the release pipe is still open, so the child dies holding the file
    // instead of leaving by its normal way.
    void Kill() {
        if (m_pid > 0) kill(m_pid, SIGKILL);
        Reap();
        if (m_release >= 0) close(m_release);
        m_release = -1;
    }

private:
    // Waiting matters beyond clearing the zombie: once waitpid returns, the child's descriptors
    // are closed and the next open can count on that.
    void Reap() {
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_opened = false;
};

class SharedFileTest : public ZtRootTest {
protected:
    std::string m_path = m_root.path() + "dados.dat";

    // Opens, notes the error and closes again on return, so a successful try leaves no lock for
    // the next line. The 12345 shows that Open wrote the error: on success it must become 0.
    DWORD OpenError(DWORD access, DWORD share, DWORD creation = OPEN_ALWAYS) {
        DWORD error = 12345;
        SharedFile f = SharedFile::Open(m_path, access, share, creation, &error);
        EXPECT_EQ(f.valid(), error == ERROR_SUCCESS);
        return error;
    }
};

}  // namespace

TEST_F(SharedFileTest, DenyWriteAgainstDenyWriteAcrossProcesses) {
    Holder other(m_path, kRW, FILE_SHARE_READ, OPEN_ALWAYS);
    ASSERT_TRUE(other.opened());
    EXPECT_EQ(OpenError(kRW, FILE_SHARE_READ), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Reading while letting the holder write is what its share mode allows.
    EXPECT_EQ(OpenError(GENERIC_READ, kShareAll), static_cast<DWORD>(ERROR_SUCCESS));
    other.Release();
    EXPECT_EQ(OpenError(kRW, FILE_SHARE_READ), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(SharedFileTest, DenyWriteAgainstDenyWriteWithinOneProcess) {
    DWORD error = 0;
    SharedFile first = SharedFile::Open(m_path, kRW, FILE_SHARE_READ, OPEN_ALWAYS, &error);
    ASSERT_TRUE(first.valid());
    EXPECT_EQ(OpenError(kRW, FILE_SHARE_READ), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // The move carries the descriptor over without closing it, so the lock bytes stay held and
    // `first` is left at -1.
    SharedFile moved = std::move(first);   // the sharing goes with the open
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(OpenError(kRW, FILE_SHARE_READ), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    moved.Close();
    EXPECT_EQ(OpenError(kRW, FILE_SHARE_READ), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(SharedFileTest, ReadersThatShareReadingCoexistAndKeepWritersOut) {
    Holder reader(m_path, GENERIC_READ, FILE_SHARE_READ, OPEN_ALWAYS);
    ASSERT_TRUE(reader.opened());
    SharedFile mine = SharedFile::Open(m_path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_TRUE(mine.valid());
    SharedFile third = SharedFile::Open(m_path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_TRUE(third.valid());
    // The writer is stopped by the "denies write" byte. Both readers here and the one in the other
    // process hold it together, since their locks are shared ones.
    EXPECT_EQ(OpenError(GENERIC_WRITE, kShareAll), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST_F(SharedFileTest, FollowsTheWindowsSharingRulesForTwoOpens) {
    struct Caso {
        const char* name;
        DWORD access1, share1, access2, share2;
        bool conflict;
    };
    // Either side may cause the clash. In "deny read against a reader" the second open shares
    // writing alone, so it asks for the "has read" byte, which the first holds: conflict. In "deny
    // read, writer joins" the second asks just for "denies write", which nobody holds: no
    // conflict. An open with access 0 neither asks nor holds, whatever it shares.
    const Caso casos[] = {
        {"read/read, both share all", GENERIC_READ, kShareAll, GENERIC_READ, kShareAll, false},
        {"exclusive first", kRW, 0, GENERIC_READ, kShareAll, true},
        {"exclusive second over a reader", GENERIC_READ, kShareAll, kRW, 0, true},
        {"deny read against a reader", GENERIC_READ, kShareAll, GENERIC_WRITE, FILE_SHARE_WRITE, true},
        {"deny read, writer joins", GENERIC_WRITE, FILE_SHARE_WRITE, GENERIC_WRITE, kShareAll, false},
        {"deny write, reader joins", GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, kShareAll, false},
        {"deny write, writer refused", GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, kShareAll, true},
        {"writer present, second denies write", GENERIC_WRITE, kShareAll, GENERIC_READ, FILE_SHARE_READ, true},
        {"first shares nothing with no access", 0, 0, kRW, 0, false},
        {"no data access joins an exclusive", kRW, 0, 0, 0, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.name);
        // Closed at the end of each round, so no row's locks reach the next one.
        SharedFile first = SharedFile::Open(m_path, c.access1, c.share1, OPEN_ALWAYS);
        ASSERT_TRUE(first.valid());
        EXPECT_EQ(OpenError(c.access2, c.share2),
                  static_cast<DWORD>(c.conflict ? ERROR_SHARING_VIOLATION : ERROR_SUCCESS));
    }
}

TEST_F(SharedFileTest, AKilledHolderLeavesNoLockBehind) {
    Holder other(m_path, kRW, 0, OPEN_ALWAYS);
    ASSERT_TRUE(other.opened());
    EXPECT_EQ(OpenError(GENERIC_READ, kShareAll), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    other.Kill();
    // Asks for everything and shares nothing, so one byte left behind by the dead process would
    // make it fail.
    EXPECT_EQ(OpenError(kRW, 0), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(SharedFileTest, CreateAlwaysDoesNotEmptyAFileHeldDenyingWriters) {
    WriteAll(m_path, "cupom 1");
    {
        Holder other(m_path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        ASSERT_TRUE(other.opened());
        // Asks for reading alone, yet CREATE_ALWAYS counts as writing because it empties the file,
        // and so meets the holder's denial.
        EXPECT_EQ(OpenError(GENERIC_READ, kShareAll, CREATE_ALWAYS), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(OpenError(kRW, kShareAll, TRUNCATE_EXISTING), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        // The text survives because the sharing check runs before the file is cut.
        EXPECT_EQ(ReadAll(m_path), "cupom 1");
    }
    SharedFile f = SharedFile::Open(m_path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_TRUE(f.valid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Readable although `f` shares nothing: a plain stream does not ask for the sharing bytes.
    EXPECT_EQ(ReadAll(m_path), "");
}

// Races eight processes for one exclusive open. Were asking for the bytes and taking them not one
// guarded step, two racers could both find them free and both win.
TEST_F(SharedFileTest, OnlyOneOfManyRacingExclusiveOpenersWins) {
    constexpr int kRacers = 8;
    int go[2];
    int hold[2];
    int results[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(hold), 0);
    ASSERT_EQ(pipe(results), 0);
    std::vector<pid_t> pids;
    for (int i = 0; i < kRacers; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Each racer drops its copies of the write ends. "go" reaches end of file when the
            // last copy closes, so the race begins once all eight racers have got this far and the
            // parent has let go.
            close(go[1]);
            close(hold[1]);
            close(results[0]);
            char c;
            (void)!read(go[0], &c, 1);   // every racer starts when the parent closes "go"
            SharedFile f = SharedFile::Open(m_path, kRW, 0, OPEN_ALWAYS);
            const char status = f.valid() ? '1' : '0';
            (void)!write(results[1], &status, 1);
            (void)!read(hold[0], &c, 1);   // the winner keeps the file until all have answered
            _exit(0);
        }
        pids.push_back(pid);
    }
    close(go[0]);
    close(hold[0]);
    close(results[1]);
    close(go[1]);
    int wins = 0;
    int answers = 0;
    char status;
    while (answers < kRacers && read(results[0], &status, 1) == 1) {
        ++answers;
        if (status == '1') ++wins;
    }
    close(results[0]);
    // Comes after the answers are counted: a winner that left earlier would free the file for a
    // late racer and make a second win. It comes before the waits, because the racers stay until
    // this pipe closes.
    close(hold[1]);
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
    EXPECT_EQ(answers, kRacers);
    EXPECT_EQ(wins, 1);
}

// The steps build on each other: the file is missing at first, the first CREATE_NEW makes it, and
// the later lines need it there.
TEST_F(SharedFileTest, CreationDispositionsBehaveAsWindows) {
    EXPECT_EQ(OpenError(GENERIC_READ, kShareAll, OPEN_EXISTING), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(OpenError(kRW, kShareAll, TRUNCATE_EXISTING), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(OpenError(kRW, kShareAll, CREATE_NEW), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(OpenError(kRW, kShareAll, CREATE_NEW), static_cast<DWORD>(ERROR_FILE_EXISTS));
    WriteAll(m_path, "abc");
    {
        SharedFile f = SharedFile::Open(m_path, GENERIC_READ, kShareAll, OPEN_ALWAYS);
        ASSERT_TRUE(f.valid());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    }
    // OPEN_ALWAYS reports the existing file but leaves its contents alone.
    EXPECT_EQ(ReadAll(m_path), "abc");
    EXPECT_EQ(OpenError(kRW, kShareAll, TRUNCATE_EXISTING), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(ReadAll(m_path), "");
    // Refused before the file is touched: emptying needs write access.
    EXPECT_EQ(OpenError(GENERIC_READ, kShareAll, TRUNCATE_EXISTING), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // 0 lies below CREATE_NEW (1), the lowest creation value accepted.
    EXPECT_EQ(OpenError(GENERIC_READ, kShareAll, 0), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    const std::string created = m_root.path() + "novo.dat";
    SharedFile f = SharedFile::Open(created, kRW, 0, CREATE_ALWAYS);
    ASSERT_TRUE(f.valid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // The descriptor serves ordinary POSIX calls while the SharedFile keeps owning it.
    ASSERT_EQ(write(f.fd(), "xy", 2), 2);
    EXPECT_EQ(ReadAll(created), "xy");
}

// One ENOENT becomes two numbers: 3 when the folder "falta" is missing, 2 when the folder is there
// and just the file is not.
TEST_F(SharedFileTest, PathErrorsMapToWindowsNumbers) {
    DWORD error = 0;
    EXPECT_FALSE(SharedFile::Open(m_root.path() + "falta/x.dat", GENERIC_READ, kShareAll, OPEN_EXISTING, &error).valid());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // CREATE_ALWAYS makes files, not folders, so the missing folder is still an error.
    EXPECT_FALSE(SharedFile::Open(m_root.path() + "falta/x.dat", kRW, kShareAll, CREATE_ALWAYS, &error).valid());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(SharedFile::Open(m_root.path() + "x.dat", GENERIC_READ, kShareAll, OPEN_EXISTING, &error).valid());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The system lets a folder be opened for reading; Open then sees from fstat that it is one and
    // refuses it.
    EXPECT_FALSE(SharedFile::Open(m_root.path(), GENERIC_READ, kShareAll, OPEN_EXISTING, &error).valid());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));   // a folder
    EXPECT_FALSE(SharedFile::Open("", GENERIC_READ, kShareAll, OPEN_EXISTING, &error).valid());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// The refusal comes from the file's permission bits at the open call, before any sharing check.
// Root is not bound by those bits, hence the skip.
TEST_F(SharedFileTest, AReadOnlyFileRefusesWriters) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    WriteAll(m_path, "x");
    ASSERT_EQ(chmod(m_path.c_str(), 0444), 0);
    EXPECT_EQ(OpenError(GENERIC_WRITE, kShareAll, OPEN_EXISTING), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(OpenError(GENERIC_READ, kShareAll, OPEN_EXISTING), static_cast<DWORD>(ERROR_SUCCESS));
}
