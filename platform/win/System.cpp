#include "platform/win/System.h"

#include <dirent.h>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/win/CodePage.h"

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

constexpr DWORD kErrorNotSameDevice = 17;
constexpr DWORD kErrorGenFailure = 31;
constexpr DWORD kErrorBufferOverflow = 111;
constexpr DWORD kErrorFileTooLarge = 223;
constexpr DWORD kErrorOperationAborted = 995;
constexpr DWORD kErrorConnectionRefused = 1225;
constexpr DWORD kErrorCantResolveFilename = 1921;

// Copies text into a caller's buffer the way the Windows name queries do.
// countsTerminator: the size reported on success includes the terminator
// (GetUserName) or not (GetComputerName).
BOOL CopyName(const std::string& name, LPSTR buffer, DWORD* size, bool countsTerminator, DWORD tooSmall) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(tooSmall);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), needed);
    *size = countsTerminator ? needed : needed - 1;
    return TRUE;
}

std::string ReadFirstLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

std::string BaseName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The kernel keeps only 15 characters of a process name; a longer name is
// taken from the program's path (or its first argument, for processes of
// other users whose executable link cannot be read) when it starts the same.
std::string ProcessName(const std::string& procDir) {
    std::string comm = ReadFirstLine(procDir + "/comm");
    if (comm.size() < 15) return comm;
    char buf[4096];
    const ssize_t n = readlink((procDir + "/exe").c_str(), buf, sizeof buf - 1);
    if (n > 0) {
        std::string exe = BaseName(std::string_view(buf, static_cast<size_t>(n)));
        if (exe.ends_with(" (deleted)")) exe.resize(exe.size() - 10);
        if (exe.starts_with(comm)) return exe;
    }
    std::ifstream in(procDir + "/cmdline", std::ios::binary);
    std::string arg0;
    if (in) std::getline(in, arg0, '\0');
    std::string fromArg = BaseName(arg0);
    if (fromArg.starts_with(comm)) return fromArg;
    return comm;
}

}  // namespace

void Sleep(DWORD milliseconds) {
    timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    if (milliseconds == 0) {
        // A zero sleep gives up the rest of the time slice, as on Windows.
        sched_yield();
        return;
    }
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

ULONGLONG GetTickCount64() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000u + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000u;
}

DWORD GetTickCount() {
    return static_cast<DWORD>(GetTickCount64());
}

DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD error) {
    t_lastError = error;
}

DWORD Win32ErrorFromErrno(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY: return ERROR_BUSY;
    case EAGAIN: return ERROR_LOCK_VIOLATION;   // a byte-range lock held by another
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENXIO:
    case ENODEV: return ERROR_NOT_READY;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case ENOSYS: return ERROR_INVALID_FUNCTION;
    case EXDEV: return kErrorNotSameDevice;
    case EFBIG: return kErrorFileTooLarge;
    case ELOOP: return kErrorCantResolveFilename;
    case EINTR: return kErrorOperationAborted;
    case ECONNREFUSED: return kErrorConnectionRefused;
    case EHOSTUNREACH:
    case ENETUNREACH: return ERROR_BAD_NETPATH;
    default: return kErrorGenFailure;   // EIO and the rest: the device failed
    }
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

std::string ComputerName() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || !*host) return "LOCALHOST";
    // The whole host name, upper-cased as Windows shows computer names; it is
    // not cut to the 15 characters of a NetBIOS name, so two hosts that differ
    // only after the fifteenth character stay apart.
    std::string name = host;
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

std::string UserName() {
    std::string name;
    passwd pw{};
    passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    if (name.empty())
        if (const char* env = std::getenv("USER"); env) name = env;
    if (name.empty())
        if (const char* env = std::getenv("LOGNAME"); env) name = env;
    return Utf8ToCp1252(name);
}

BOOL GetComputerNameA(LPSTR buffer, DWORD* size) {
    return CopyName(ComputerName(), buffer, size, false, kErrorBufferOverflow);
}

BOOL GetUserNameA(LPSTR buffer, DWORD* size) {
    return CopyName(UserName(), buffer, size, true, ERROR_INSUFFICIENT_BUFFER);
}

std::vector<std::string> RunningProcessNames() {
    std::vector<std::string> names;
    DIR* proc = opendir("/proc");
    if (!proc) return names;
    while (const dirent* e = readdir(proc)) {
        const std::string_view pid = e->d_name;
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::string name = ProcessName("/proc/" + std::string(pid));
        if (!name.empty()) names.push_back(Utf8ToCp1252(name));   // a process gone meanwhile has none
    }
    closedir(proc);
    return names;
}
