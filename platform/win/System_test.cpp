/*
 * Tests the system services mostly against the machine they run on: its clock, host name, user,
 * /proc and serial ports. Expected values are therefore taken from the system or kept independent
 * of what it has installed. Process tests fork children of their own and reap them, and the serial
 * tests write the registry setting first, refresh or query the map, then compare the result with
 * what the registry holds.
 */
#include "platform/win/System.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Registry.h"

// Several errno values lead to the same Win32 number, so each pair is listed on its own; EIO
// stands for the errors that have no case and reach the default.
TEST(Win32ErrorFromErrno, MapsTheErrorsTheCallersTest) {
    struct Caso {
        int err;
        DWORD win32;
    };
    const Caso casos[] = {
        {0, ERROR_SUCCESS},
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},
        {EPERM, ERROR_ACCESS_DENIED},
        {EISDIR, ERROR_ACCESS_DENIED},
        {EROFS, ERROR_ACCESS_DENIED},
        {EEXIST, ERROR_FILE_EXISTS},
        {ENOSPC, ERROR_DISK_FULL},
        {EDQUOT, ERROR_DISK_FULL},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
        {EBADF, ERROR_INVALID_HANDLE},
        {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
        {EINVAL, ERROR_INVALID_PARAMETER},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
        {EBUSY, ERROR_BUSY},
        {EAGAIN, ERROR_LOCK_VIOLATION},
        {ETIMEDOUT, ERROR_TIMEOUT},
        {EPIPE, ERROR_BROKEN_PIPE},
        {ENXIO, ERROR_NOT_READY},
        {ENOTSUP, ERROR_NOT_SUPPORTED},
        {EIO, 31},   // general failure
    };
    for (const auto& c : casos) {
        // Adds the errno's text to a failure message, which would otherwise show only two numbers.
        SCOPED_TRACE(std::strerror(c.err));
        EXPECT_EQ(Win32ErrorFromErrno(c.err), c.win32);
    }
}

TEST(LastError, BelongsToEachThread) {
    SetLastError(ERROR_SHARING_VIOLATION);
    // Starts at a value that is not the expected one, so the check fails if the thread never
    // stores what it read.
    DWORD seenByOther = 99;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
    });
    other.join();
    EXPECT_EQ(seenByOther, static_cast<DWORD>(ERROR_SUCCESS));
    // The other thread has set its own error by now; this thread must still see the one it set at
    // the start.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST(TickCount, NeverGoesBackAndAdvancesWithSleep) {
    const ULONGLONG a = GetTickCount64();
    const DWORD a32 = GetTickCount();
    Sleep(20);
    const ULONGLONG b = GetTickCount64();
    // Rounding down cannot break this: with at least 20 ms between the two readings, the rounded
    // counts also differ by at least 20.
    EXPECT_GE(b, a + 20);
    // A loose upper bound that allows for a busy machine but catches a wrong unit in the sleep or
    // in the count.
    EXPECT_LT(b, a + 5000);
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - a32), 20u);   // wrap-safe difference
    EXPECT_EQ(static_cast<DWORD>(GetTickCount64()) - GetTickCount(), 0u);
    ULONGLONG last = GetTickCount64();
    for (int i = 0; i < 1000; ++i) {
        const ULONGLONG now = GetTickCount64();
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(ComputerName, IsTheUpperCaseHostNameAndFollowsTheBufferRules) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    std::string expected = host;
    // Works out the upper-case name separately from ComputerName, changing only a to z as it does.
    std::transform(expected.begin(), expected.end(), expected.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    EXPECT_EQ(ComputerName(), expected);

    char buf[300];
    DWORD size = sizeof buf;
    ASSERT_TRUE(GetComputerNameA(buf, &size));
    EXPECT_EQ(std::string(buf), expected);
    EXPECT_EQ(size, expected.size());   // without the terminator

    // Room for the characters but not for the terminator, the largest size that must still be
    // refused.
    DWORD small = static_cast<DWORD>(expected.size());   // one short
    EXPECT_FALSE(GetComputerNameA(buf, &small));
    EXPECT_EQ(GetLastError(), 111u);   // buffer overflow
    // The failed call has replaced the size with the one needed, terminator included.
    EXPECT_EQ(small, expected.size() + 1);
}

TEST(UserName, FollowsTheBufferRules) {
    const std::string name = UserName();
    ASSERT_FALSE(name.empty());
    char buf[300];
    DWORD size = sizeof buf;
    ASSERT_TRUE(GetUserNameA(buf, &size));
    EXPECT_EQ(std::string(buf), name);
    EXPECT_EQ(size, name.size() + 1);   // with the terminator
    // A null buffer with size 0 is the usual way to ask for the size; it must fail, yet report the
    // length to allocate.
    DWORD none = 0;
    EXPECT_FALSE(GetUserNameA(nullptr, &none));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(none, name.size() + 1);
}

TEST(CurrentProcess, IdIsThePid) {
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

// Starts a probe whose name has 22 characters. The kernel's short name holds only
// "sys_process_nam", so finding the full name shows that ProcessName completed it.
TEST(RunningProcessNames, ListsThisProgramAndLongNamesWhole) {
    const std::string probe = ZtBinDir() + "sys_process_name_probe";
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        close(in[0]);
        // The child gives up its copy of the write end. Otherwise its standard input would not
        // reach the end when the parent closes its own copy.
        close(in[1]);
        execl(probe.c_str(), probe.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit leaves without running the exit handlers copied from
        // the test program.
        _exit(127);
    }
    close(in[0]);
    // The child is listed once it has replaced itself with the probe.
    std::vector<std::string> names;
    bool seen = false;
    // Up to 200 tries with 5 ms between them, so about a second or more for the child to get
    // through execl; until then it still carries the test program's name.
    for (int i = 0; i < 200 && !seen; ++i) {
        names = RunningProcessNames();
        seen = std::find(names.begin(), names.end(), "sys_process_name_probe") != names.end();
        if (!seen) Sleep(5);
    }
    // Closing comes before waiting: this ends the probe's standard input, and a probe that reads
    // until then would otherwise keep waitpid blocked.
    close(in[1]);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(seen);
    // The test program's own name is shorter than 15 characters, so this covers names taken
    // directly from comm.
    EXPECT_NE(std::find(names.begin(), names.end(), "zt_win_test"), names.end());
}

// A process that ends between the open of one of its /proc files and the
// read: the read gives what it could (nothing), never an exception. The files
// are opened while the child lives; it is then killed and reaped, so every
// read meets the kernel's "no such process".
TEST(ReadProcessFile, AProcessThatEndsMidReadIsGoneNotAnError) {
    const pid_t filho = fork();
    if (filho == 0) {
        // Keeps the child alive, doing nothing, until the signal below ends it.
        pause();
        _exit(0);
    }
    ASSERT_GT(filho, 0);
    const std::string pasta = "/proc/" + std::to_string(filho) + "/";
    std::vector<int> abertos;
    for (const char* arquivo : {"stat", "comm", "cmdline", "environ", "status"}) {
        const int fd = ::open((pasta + arquivo).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << arquivo;
        abertos.push_back(fd);
    }
    // Shows that the file has content while the child lives, so the empty results further down
    // come from its end.
    EXPECT_NE(ReadProcessFile(pasta + "stat").find(std::to_string(filho)), std::string::npos);
    kill(filho, SIGKILL);
    // Reaping matters: a killed child that was not waited for remains as a zombie and keeps its
    // /proc folder.
    waitpid(filho, nullptr, 0);
    // These descriptors outlived the process, so this meets the failure in the read; the two
    // checks after the loop meet it in the open.
    for (const int fd : abertos) {
        std::string lido;
        EXPECT_NO_THROW(lido = ReadWholeDescriptor(fd));
        EXPECT_EQ(lido, "");
        ::close(fd);
    }
    EXPECT_EQ(ReadProcessFile(pasta + "stat"), "");
    EXPECT_EQ(ReadProcessFile(pasta + "comm"), "");
}

// The process list read again and again while processes start and end beside
// it (a bounded number of short children): it never throws, and a child that
// lives through the whole read is listed.
TEST(RunningProcessNames, ProcessesEndingWhileTheListIsReadAreLeftOut) {
    std::atomic<bool> fim{false};
    std::thread rotacao([&] {
        // The count limits the children even if fim is not set, and fim ends the loop early once
        // the readings are done.
        for (int i = 0; i < 3000 && !fim; ++i) {
            const pid_t p = fork();
            // The child has a copy of the calling thread only, and locks held by other threads may
            // stay locked in it, so it does nothing but leave.
            if (p == 0) _exit(0);
            // Each child is reaped before the next is started, so zombies do not pile up.
            if (p > 0) waitpid(p, nullptr, 0);
        }
    });
    for (int i = 0; i < 40; ++i) {
        std::vector<RunningProcess> lista;
        ASSERT_NO_THROW(lista = RunningProcesses());
        // The test's own process lives through every reading and so must be in each list, whatever
        // happens to the children.
        EXPECT_TRUE(std::any_of(lista.begin(), lista.end(),
                                [](const RunningProcess& p) { return p.id == static_cast<DWORD>(getpid()); }));
    }
    // Must come before join, which would otherwise wait for all the remaining children.
    fim = true;
    rotacao.join();
}

TEST(SerialDeviceOrder, KindsFirstThenNumbers) {
    // ttyS10 stands before ttyS2 to catch a plain text order, and /dev/pts/3 is of no known kind
    // and must end up last.
    std::vector<std::string> devices = {"/dev/ttyACM0", "/dev/pts/3", "/dev/ttyS10", "/dev/ttyUSB1",
                                        "/dev/ttyS2",   "/dev/ttyUSB0", "/dev/ttyS0"};
    std::sort(devices.begin(), devices.end(), SerialDeviceComesBefore);
    const std::vector<std::string> expected = {"/dev/ttyS0",   "/dev/ttyS2",   "/dev/ttyS10", "/dev/ttyUSB0",
                                               "/dev/ttyUSB1", "/dev/ttyACM0", "/dev/pts/3"};
    EXPECT_EQ(devices, expected);
}

namespace {

// The ASSERT macros return from this helper only, so after a failure here the calling test goes
// on.
void SetRegistryText(const char* subKey, const char* name, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The map's values in enumeration order: (device, COM name).
std::vector<std::pair<std::string, std::string>> MapInRegistry() {
    // A missing key gives an empty list, just as a key without values does.
    std::vector<std::pair<std::string, std::string>> values;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD nameSize = sizeof name;
        char data[64];
        // Set again on each pass, as is nameSize, because the call replaces the capacity with the
        // length it wrote.
        DWORD dataSize = sizeof data;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &dataSize) !=
            ERROR_SUCCESS)
            break;
        values.emplace_back(name, data);
    }
    RegCloseKey(key);
    return values;
}

}  // namespace

// Adds nothing of its own; m_root, under which the tests create their files, comes from
// ZtRootTest.
class SerialMapTest : public ZtRootTest {};

TEST_F(SerialMapTest, ExtraDevicesFollowTheMachinesPortsAndLandInTheRegistry) {
    const std::string a = m_root.path() + "portaA";
    const std::string b = m_root.path() + "portaB";
    // Plain files can serve as ports because an extra path only has to exist.
    std::ofstream(a).put('x');
    std::ofstream(b).put('x');
    // Of the four entries two must remain: the first with its spaces removed and portaB. The
    // missing file and the repeated portaA are dropped.
    SetRegistryText("SOFTWARE\\ZT Rezoruvi\\Serial", "Extra",
                    " " + a + " ;" + m_root.path() + "sumiu;" + b + ";" + a);   // spaces, a missing one, a repeat
    SetRegistryText("HARDWARE\\DEVICEMAP\\SERIALCOMM", "/dev/velho", "COM9");   // left from an older refresh

    const auto ports = RefreshSerialDeviceMap();
    ASSERT_GE(ports.size(), 2u);
    const size_t n = ports.size();
    // Counted from the end, because the extras come after however many serial ports the machine
    // has, even none.
    EXPECT_EQ(ports[n - 2].device, a);
    EXPECT_EQ(ports[n - 1].device, b);
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(ports[i].device);
        EXPECT_EQ(ports[i].comName, "COM" + std::to_string(i + 1));
        // Everything before the last two entries was found in /dev.
        if (i + 2 < n) {
            EXPECT_TRUE(ports[i].device.starts_with("/dev/tty"));
        }
    }

    const auto map = MapInRegistry();
    ASSERT_EQ(map.size(), n);   // the old entry is gone
    // Compares by position, which checks that the values were written in COM order as well as
    // their content.
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(map[i].first, ports[i].device);
        EXPECT_EQ(map[i].second, ports[i].comName);
    }

    const std::string comA = ports[n - 2].comName;
    EXPECT_EQ(SerialDeviceForCom(comA), a);
    std::string lower = comA;
    lower[0] = 'c', lower[1] = 'o', lower[2] = 'm';
    // Checks lower case and the trailing colon together.
    EXPECT_EQ(SerialDeviceForCom(lower + ":"), a);
    EXPECT_EQ(SerialDeviceForCom("\\\\.\\" + ports[n - 1].comName), b);
    // One past the last number given out, so no device can have it.
    EXPECT_EQ(SerialDeviceForCom("COM" + std::to_string(n + 1)), "");
    EXPECT_EQ(SerialDeviceForCom(""), "");
}

TEST_F(SerialMapTest, AMapNeverWrittenIsBuiltOnTheFirstQuestion) {
    const std::string a = m_root.path() + "porta";
    std::ofstream(a).put('x');
    SetRegistryText("SOFTWARE\\ZT Rezoruvi\\Serial", "Extra", a);
    // Makes sure the queries below start without a map; otherwise they would not trigger the
    // refresh.
    ASSERT_TRUE(MapInRegistry().empty());
    std::string com;
    // The extra's number depends on how many ports the machine has, so the names are tried in
    // turn. The first query builds the map and the later ones read it.
    for (DWORD i = 1; i < 300 && com.empty(); ++i)
        if (SerialDeviceForCom("COM" + std::to_string(i)) == a) com = "COM" + std::to_string(i);
    EXPECT_FALSE(com.empty());
    EXPECT_FALSE(MapInRegistry().empty());
}
