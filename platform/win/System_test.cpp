#include "platform/win/System.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "platform/testing/ZtTestRoot.h"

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
        SCOPED_TRACE(std::strerror(c.err));
        EXPECT_EQ(Win32ErrorFromErrno(c.err), c.win32);
    }
}

TEST(LastError, BelongsToEachThread) {
    SetLastError(ERROR_SHARING_VIOLATION);
    DWORD seenByOther = 99;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
    });
    other.join();
    EXPECT_EQ(seenByOther, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST(TickCount, NeverGoesBackAndAdvancesWithSleep) {
    const ULONGLONG a = GetTickCount64();
    const DWORD a32 = GetTickCount();
    Sleep(20);
    const ULONGLONG b = GetTickCount64();
    EXPECT_GE(b, a + 20);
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
    std::transform(expected.begin(), expected.end(), expected.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    EXPECT_EQ(ComputerName(), expected);

    char buf[300];
    DWORD size = sizeof buf;
    ASSERT_TRUE(GetComputerNameA(buf, &size));
    EXPECT_EQ(std::string(buf), expected);
    EXPECT_EQ(size, expected.size());   // without the terminator

    DWORD small = static_cast<DWORD>(expected.size());   // one short
    EXPECT_FALSE(GetComputerNameA(buf, &small));
    EXPECT_EQ(GetLastError(), 111u);   // buffer overflow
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
    DWORD none = 0;
    EXPECT_FALSE(GetUserNameA(nullptr, &none));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(none, name.size() + 1);
}

TEST(CurrentProcess, IdIsThePid) {
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

TEST(RunningProcessNames, ListsThisProgramAndLongNamesWhole) {
    const std::string probe = ZtBinDir() + "sys_process_name_probe";
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        execl(probe.c_str(), probe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    // The child is listed once it has replaced itself with the probe.
    std::vector<std::string> names;
    bool seen = false;
    for (int i = 0; i < 200 && !seen; ++i) {
        names = RunningProcessNames();
        seen = std::find(names.begin(), names.end(), "sys_process_name_probe") != names.end();
        if (!seen) Sleep(5);
    }
    close(in[1]);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(seen);
    EXPECT_NE(std::find(names.begin(), names.end(), "zt_win_test"), names.end());
}
