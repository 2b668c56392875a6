/*
 * Provides Windows-style process and machine services over POSIX calls and /proc: sleeping, tick
 * counts, a last error, host and user names, the process list and a map from COM names to serial
 * devices. The buffer-filling name queries report failure through SetLastError, to be read on the
 * same thread. For the serial map, devices found in /dev are sorted, extra paths from a registry
 * setting are appended, positions become COM numbers, and the result is written to the registry,
 * where later look-ups read it.
 */
#include "platform/win/System.h"

#include <dirent.h>
#include <fcntl.h>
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
#include <utility>

#include "platform/win/Brancos.h"
#include "platform/win/CodePage.h"
#include "platform/win/Registry.h"

namespace {

// Each thread has its own value, starting at ERROR_SUCCESS, so a failure on one thread cannot
// replace the error another is about to read. A successful name query leaves the old value
// standing: read it only after a failure.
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
    // Counts the terminator: a name of 3 characters needs a buffer of 4.
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    // A null buffer serves as a size query: it fails like a short one, but *size then tells how
    // much to allocate.
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(tooSmall);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), needed);
    *size = countsTerminator ? needed : needed - 1;
    return TRUE;
}

// A file that cannot be opened gives an empty string, the same as an empty first line.
std::string ReadFirstLine(const std::string& path) {
    std::string text = ReadProcessFile(path);
    const size_t end = text.find('\n');
    if (end != std::string::npos) text.resize(end);
    return text;
}

// A path without a slash comes back whole; one ending in a slash gives an empty name.
std::string BaseName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The kernel keeps only 15 characters of a process name; a longer name is
// taken from the program's path (or its first argument, for processes of
// other users whose executable link cannot be read) when it starts the same.
std::string ProcessName(const std::string& procDir) {
    std::string comm = ReadFirstLine(procDir + "/comm");
    // Below 15 characters nothing was cut. At exactly 15 the name may be complete or shortened, so
    // the longer sources are tried.
    if (comm.size() < 15) return comm;
    char buf[4096];
    // readlink adds no terminator, so the view below is bounded by the returned length.
    const ssize_t n = readlink((procDir + "/exe").c_str(), buf, sizeof buf - 1);
    if (n > 0) {
        std::string exe = BaseName(std::string_view(buf, static_cast<size_t>(n)));
        // The kernel adds this 10-character suffix to the link when the program's file was removed
        // while it ran.
        if (exe.ends_with(" (deleted)")) exe.resize(exe.size() - 10);
        // For a script the link leads to the interpreter, whose name normally does not start like
        // the process name, and the search goes on.
        if (exe.starts_with(comm)) return exe;
    }
    std::string arg0 = ReadProcessFile(procDir + "/cmdline");
    // The arguments in cmdline are separated by null characters; the first one ends the program's
    // own argument.
    if (const size_t end = arg0.find('\0'); end != std::string::npos) arg0.resize(end);
    std::string fromArg = BaseName(arg0);
    if (fromArg.starts_with(comm)) return fromArg;
    return comm;
}


constexpr const char* kSerialMapKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
constexpr const char* kSerialSettingKey = "SOFTWARE\\ZT Rezoruvi\\Serial";
constexpr const char* kSerialExtraValue = "Extra";

// The kinds of serial device the machine map takes, in the order they get COM numbers.
constexpr std::string_view kSerialKinds[] = {"ttyS", "ttyUSB", "ttyACM"};

// For "/dev/ttyUSB3": kind 1, number 3. Other paths: kind -1.
std::pair<int, long> SerialKindAndNumber(std::string_view path) {
    const std::string name = BaseName(path);
    if (!path.starts_with("/dev/")) return {-1, 0};
    for (int kind = 0; kind < static_cast<int>(std::size(kSerialKinds)); ++kind) {
        const std::string_view prefix = kSerialKinds[kind];
        // A bare prefix without a number, such as "/dev/ttyS", is no port.
        if (!std::string_view(name).starts_with(prefix) || name.size() == prefix.size()) continue;
        // At most 6 digits are taken, which keeps the number at or below 999999 and the sum below
        // clear of overflow.
        if (name.size() - prefix.size() > 6) continue;
        long number = 0;
        bool digits = true;
        for (size_t i = prefix.size(); i < name.size() && digits; ++i) {
            // A character that is no digit ends the loop after spoiling number, but then digits is
            // false and the number is not used: "ttyS1a" falls through to kind -1.
            digits = name[i] >= '0' && name[i] <= '9';
            number = number * 10 + (name[i] - '0');
        }
        if (digits) return {kind, number};
    }
    return {-1, 0};
}

// A legacy port that the kernel reserves but no chip answers reports type 0
// (unknown); Windows does not list such a port, so neither do we.
bool SerialPortPresent(const std::string& name) {
    // Only an explicit "0" rules a port out. When the type file is missing the text is empty and
    // the port counts as present.
    const std::string type = ReadFirstLine("/sys/class/tty/" + name + "/type");
    return type != "0";
}

std::vector<std::string> MachineSerialDevices() {
    std::vector<std::string> devices;
    DIR* dev = opendir("/dev");
    if (!dev) return devices;
    while (const dirent* e = readdir(dev)) {
        const std::string path = std::string("/dev/") + e->d_name;
        const auto [kind, number] = SerialKindAndNumber(path);
        if (kind < 0) continue;
        // Only ttyS names get the presence check, since those are the reserved legacy ports.
        if (kind == 0 && !SerialPortPresent(e->d_name)) continue;
        devices.push_back(path);
    }
    closedir(dev);
    // readdir gives no useful order, and COM numbers come from positions, so the list must be
    // sorted here.
    std::sort(devices.begin(), devices.end(), SerialDeviceComesBefore);
    return devices;
}

// Asks for the size first and the data second. A missing key, a missing value, another type or a
// failed read all give an empty string, so callers cannot tell them apart.
std::string RegistryText(HKEY root, const char* subKey, const char* valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    std::string text;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
        std::string buf(size, '\0');
        if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) ==
            ERROR_SUCCESS) {
            // Keeps no more than the second query reported, nor more than the buffer holds; the
            // text then ends at the first null character, or at the end if there is none.
            buf.resize(std::min<size_t>(size, buf.size()));
            text = buf.substr(0, buf.find('\0'));
        }
    }
    RegCloseKey(key);
    return text;
}

std::vector<std::string> ExtraSerialDevices() {
    std::vector<std::string> devices;
    const std::string all = RegistryText(HKEY_LOCAL_MACHINE, kSerialSettingKey, kSerialExtraValue);
    size_t start = 0;
    // The <= lets the last piece through when it is empty. For "a;b" the pieces start at 0 and 2,
    // then start becomes 4, past the size of 3, and the loop ends. An empty setting makes one pass
    // that adds nothing.
    while (start <= all.size()) {
        size_t end = all.find(';', start);
        if (end == std::string::npos) end = all.size();
        std::string path = TextoAparado(std::string_view(all).substr(start, end - start));
        struct stat st {};
        // The path only has to exist; its kind is not checked, and a listed device that is
        // unplugged drops out of this refresh.
        if (!path.empty() && stat(path.c_str(), &st) == 0) devices.push_back(path);
        start = end + 1;
    }
    return devices;
}

// Changes a to z only, whatever the locale, and leaves bytes above 127 as they are.
std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// "\\.\COM3", "com3:" and "COM3" all name the same port.
std::string NormalComName(const std::string& name) {
    std::string n = TextoAparado(name);
    // The device prefix goes before the colons and the upper-casing: "\\.\com3:" becomes "com3:",
    // then "com3", then "COM3".
    if (n.starts_with("\\\\.\\")) n.erase(0, 4);
    while (!n.empty() && n.back() == ':') n.pop_back();
    return UpperAscii(n);
}

// The map as the registry holds it: value names are devices, data the COM names.
std::vector<SerialPort> ReadSerialMap(bool& exists) {
    std::vector<SerialPort> ports;
    HKEY key = nullptr;
    // Tells a map never written from one that is present but empty; SerialDeviceForCom rebuilds
    // only in the first case.
    exists = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSerialMapKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (!exists) return ports;
    for (DWORD i = 0;; ++i) {
        char name[1024];
        DWORD nameSize = sizeof name;
        BYTE data[256];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        const LONG rc = RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize);
        if (rc == ERROR_MORE_DATA) continue;   // not one of ours
        if (rc != ERROR_SUCCESS) break;
        if (type != REG_SZ) continue;
        std::string com(reinterpret_cast<const char*>(data), dataSize);
        // Swaps the registry's order: the data becomes comName and the value's name becomes
        // device.
        ports.push_back({com.substr(0, com.find('\0')), std::string(name, nameSize)});
    }
    RegCloseKey(key);
    return ports;
}

}  // namespace

void Sleep(DWORD milliseconds) {
    // 1500 milliseconds become 1 second and 500000000 nanoseconds, keeping the nanosecond part
    // below one second as nanosleep requires.
    timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    if (milliseconds == 0) {
        // A zero sleep gives up the rest of the time slice, as on Windows.
        sched_yield();
        return;
    }
    // When a signal interrupts it, nanosleep writes the remaining time back into left, so the next
    // pass sleeps only the rest and not the full time again.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

ULONGLONG GetTickCount64() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole milliseconds, rounded down: 2 seconds and 345678901 nanoseconds give 2345. The
    // monotonic clock does not jump when the system time is set.
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000u + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000u;
}

DWORD GetTickCount() {
    // Keeps the low 32 bits, so the count returns to zero about every 49.7 days. Measure spans by
    // unsigned subtraction, which stays right across one wrap, not by comparing two counts.
    return static_cast<DWORD>(GetTickCount64());
}

DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD error) {
    t_lastError = error;
}

// Only translates: it neither reads errno nor sets the last error. Several errno values share one
// result, so the mapping cannot be turned round. On Linux EWOULDBLOCK is the same number as
// EAGAIN, and EOPNOTSUPP the same as ENOTSUP; adding either as a case would not compile.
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
    // The array starts zeroed and its last byte is not offered to gethostname, so a cut name is
    // still terminated. A failure or an empty host name gives the fixed name.
    if (gethostname(host, sizeof host - 1) != 0 || !*host) return "LOCALHOST";
    // The whole host name, upper-cased as Windows shows computer names; it is
    // not cut to the 15 characters of a NetBIOS name, so two hosts that differ
    // only after the fifteenth character stay apart.
    std::string name = host;
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// Tries the account of the effective user, then USER, then LOGNAME, moving on only while the name
// is empty. If none of them has one, the result is empty.
std::string UserName() {
    std::string name;
    passwd pw{};
    passwd* found = nullptr;
    char buf[4096];
    // The strings in pw point into buf, so the name is copied while buf is still alive.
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

// Differs from GetComputerNameA in two ways: a name of 3 characters reports 4 here and 3 there,
// and a short buffer sets another error number.
BOOL GetUserNameA(LPSTR buffer, DWORD* size) {
    return CopyName(UserName(), buffer, size, true, ERROR_INSUFFICIENT_BUFFER);
}

std::string ReadWholeDescriptor(int fd) {
    std::string text;
    char buf[4096];
    for (;;) {
        // Reads until the end without asking for the size, because files under /proc usually
        // report a size of 0.
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<size_t>(n));
            continue;
        }
        // An interrupted read has lost nothing and is repeated; other errors end the text as the
        // end of the file does.
        if (n < 0 && errno == EINTR) continue;
        return text;   // the end, or the process gone
    }
}

std::string ReadProcessFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened looks the same to the caller as an empty one.
    if (fd < 0) return {};
    std::string text = ReadWholeDescriptor(fd);
    ::close(fd);
    return text;
}

std::vector<std::string> ProcessFolderEntries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (!dir) return names;
    while (const dirent* e = readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

std::vector<RunningProcess> RunningProcesses() {
    std::vector<RunningProcess> processes;
    DIR* proc = opendir("/proc");
    if (!proc) return processes;
    while (const dirent* e = readdir(proc)) {
        const std::string_view pid = e->d_name;
        // Entries made only of digits are processes; names such as "self" are passed over. The
        // limit of 9 digits keeps the value at or below 999999999, which fits a DWORD and cannot
        // make stoul throw.
        if (pid.empty() || pid.size() > 9 ||
            !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::string name = ProcessName("/proc/" + std::string(pid));
        if (name.empty()) continue;   // a process gone meanwhile has none
        processes.push_back({static_cast<DWORD>(std::stoul(std::string(pid))), Utf8ToCp1252(name)});
    }
    closedir(proc);
    return processes;
}

std::vector<std::string> RunningProcessNames() {
    std::vector<std::string> names;
    for (auto& p : RunningProcesses()) names.push_back(std::move(p.name));
    return names;
}

bool SerialDeviceComesBefore(const std::string& a, const std::string& b) {
    const auto ka = SerialKindAndNumber(a);
    const auto kb = SerialKindAndNumber(b);
    if (ka.first < 0 || kb.first < 0) {
        // With one unknown path the known one wins; two unknown paths are ordered by their text.
        if (ka.first != kb.first) return ka.first >= 0;   // known kinds first
        return a < b;
    }
    // Pairs compare by kind, then by number: ttyS2 is (0, 2) and precedes ttyS10, (0, 10), though
    // plain text would reverse them. Equal pairs, such as ttyS1 and ttyS01, fall back to the text
    // so that different paths never tie.
    if (ka != kb) return ka < kb;
    return a < b;
}

std::vector<SerialPort> RefreshSerialDeviceMap() {
    std::vector<std::string> devices = MachineSerialDevices();
    // Paths are compared as text, against the machine's devices and the extras already added. A
    // link to a listed device therefore gets a COM number of its own.
    for (auto& extra : ExtraSerialDevices())
        if (std::find(devices.begin(), devices.end(), extra) == devices.end()) devices.push_back(extra);

    std::vector<SerialPort> ports;
    // Numbers follow positions and are not remembered between refreshes. With ttyS0 and ttyUSB0 as
    // COM1 and COM2, a ttyS1 appearing later takes COM2 and moves ttyUSB0 to COM3.
    for (size_t i = 0; i < devices.size(); ++i) ports.push_back({"COM" + std::to_string(i + 1), devices[i]});

    HKEY key = nullptr;
    // If the key cannot be opened for writing, the caller still gets the fresh list, but the
    // registry is not updated.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSerialMapKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return ports;
    // The old entries go first, so that the values enumerate in COM order.
    std::vector<std::string> old;
    // The names are gathered before any is deleted, because deleting during the enumeration would
    // shift the indexes and skip values.
    for (DWORD i = 0;; ++i) {
        char name[1024];
        DWORD nameSize = sizeof name;
        const LONG rc = RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) break;
        old.emplace_back(name, nameSize);
    }
    for (const auto& name : old) RegDeleteValueA(key, name.c_str());
    for (const auto& port : ports)
        RegSetValueExA(key, port.device.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(port.comName.c_str()),
                       static_cast<DWORD>(port.comName.size() + 1));
    RegCloseKey(key);
    return ports;
}

std::string SerialDeviceForCom(const std::string& comName) {
    const std::string wanted = NormalComName(comName);
    // An empty name returns before the registry is touched, so it does not cause a map to be
    // built.
    if (wanted.empty()) return {};
    bool exists = false;
    std::vector<SerialPort> ports = ReadSerialMap(exists);
    // A map that exists is used as it stands: a device plugged in later is not found until
    // RefreshSerialDeviceMap runs again.
    if (!exists) ports = RefreshSerialDeviceMap();   // the first question of a fresh installation
    // The stored name is upper-cased as well, so an entry written in lower case still matches.
    for (const auto& port : ports)
        if (UpperAscii(port.comName) == wanted) return port.device;
    return {};
}
