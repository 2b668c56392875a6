#include "platform/win/FileShare.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/win/System.h"

// How the sharing modes are kept: four bytes far beyond any real data stand
// for "has read access", "has write access", "denies read" and "denies write".
// Every open holds a shared OFD lock on the bytes that describe it. An opener
// asks whether anyone else holds the bytes it would clash with (F_OFD_GETLK
// sees the locks of every other open file description, in this process or
// another) and then takes its own. OFD locks vanish with the last descriptor
// of their open, so a killed holder leaves nothing behind.
//
// Asking and taking must be one step, or two openers could both pass the
// question before either takes its bytes. The step is guarded by flock() on
// the file: it works whatever the open mode (an exclusive fcntl lock needs a
// descriptor open for writing) and, on local file systems, never meets the
// fcntl locks. The byte range from kLockBase up is therefore reserved: a
// whole-file fcntl write lock taken elsewhere reads as a sharing conflict.
namespace {

constexpr off_t kLockBase = 0x7FFFFFFF00000000LL;

enum LockByte : off_t { kHasRead = 0, kHasWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };

struct flock OneByte(short type, LockByte which) {
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockBase + which;
    fl.l_len = 1;
    fl.l_pid = 0;   // required by the OFD commands
    return fl;
}

// 1: another open holds the byte; 0: nobody; -1: the question failed (errno).
int HeldByOther(int fd, LockByte which) {
    struct flock fl = OneByte(F_WRLCK, which);
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return -1;
    return fl.l_type == F_UNLCK ? 0 : 1;
}

bool Hold(int fd, LockByte which) {
    struct flock fl = OneByte(F_RDLCK, which);
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Each opener holds the gate for a few microseconds. The wait is bounded all
// the same: a program that kept a flock() on the file for long would otherwise
// hang every opener, where a sharing violation lets the caller retry or give up.
class Gate {
public:
    explicit Gate(int fd) : m_fd(fd) {
        constexpr int kAttempts = 2000;   // about two seconds
        for (int i = 0; i < kAttempts; ++i) {
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                m_ok = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                m_error = Win32ErrorFromErrno(errno);
                return;
            }
            timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
        m_error = ERROR_SHARING_VIOLATION;
    }
    ~Gate() {
        if (m_ok) flock(m_fd, LOCK_UN);
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    bool ok() const { return m_ok; }
    DWORD error() const { return m_error; }

private:
    int m_fd;
    bool m_ok = false;
    DWORD m_error = ERROR_SUCCESS;
};

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT is "file not found" when the folder exists and "path not found" when
// it does not, as Windows tells them apart.
DWORD OpenError(const std::string& path, int err) {
    if (err != ENOENT) return Win32ErrorFromErrno(err);
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    return IsFolder(folder) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

int OpenNoIntr(const std::string& path, int flags) {
    int fd;
    do {
        fd = open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// 0 when the open may go on; ERROR_SHARING_VIOLATION, or the failure of the
// lock calls, otherwise. Takes this open's bytes when it may.
DWORD CheckAndHold(int fd, DWORD access, DWORD share) {
    Gate gate(fd);
    if (!gate.ok()) return gate.error();
    struct Rule {
        bool applies;
        LockByte clashesWith;
    };
    const Rule rules[] = {
        {(access & GENERIC_READ) != 0, kDeniesRead},
        {(access & GENERIC_WRITE) != 0, kDeniesWrite},
        {(share & FILE_SHARE_READ) == 0, kHasRead},
        {(share & FILE_SHARE_WRITE) == 0, kHasWrite},
    };
    for (const Rule& r : rules) {
        if (!r.applies) continue;
        const int held = HeldByOther(fd, r.clashesWith);
        if (held < 0) return Win32ErrorFromErrno(errno);
        if (held) return ERROR_SHARING_VIOLATION;
    }
    const std::pair<bool, LockByte> mine[] = {
        {(access & GENERIC_READ) != 0, kHasRead},
        {(access & GENERIC_WRITE) != 0, kHasWrite},
        {(share & FILE_SHARE_READ) == 0, kDeniesRead},
        {(share & FILE_SHARE_WRITE) == 0, kDeniesWrite},
    };
    for (const auto& [applies, which] : mine)
        if (applies && !Hold(fd, which)) return Win32ErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

}  // namespace

SharedFile::~SharedFile() {
    Close();
}

SharedFile::SharedFile(SharedFile&& other) noexcept : m_fd(std::move(other.m_fd)) {}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::move(other.m_fd);
    }
    return *this;
}

void SharedFile::Close() {
    m_fd.Fecha();   // releases this open's sharing bytes
}

SharedFile SharedFile::Open(const std::string& path, DWORD access, DWORD share, DWORD creation, DWORD* error) {
    const auto fail = [&](DWORD e) {
        SetLastError(e);
        if (error) *error = e;
        return SharedFile();
    };
    if (path.empty()) return fail(ERROR_PATH_NOT_FOUND);
    if (creation < CREATE_NEW || creation > TRUNCATE_EXISTING) return fail(ERROR_INVALID_PARAMETER);
    if (creation == TRUNCATE_EXISTING && !(access & GENERIC_WRITE)) return fail(ERROR_INVALID_PARAMETER);

    // Emptying a file writes it: the sharing check must treat it so, or a
    // CREATE_ALWAYS would wipe a file that another holds denying writers.
    const bool truncates = creation == CREATE_ALWAYS || creation == TRUNCATE_EXISTING;
    DWORD effective = access & (GENERIC_READ | GENERIC_WRITE);
    if (truncates) effective |= GENERIC_WRITE;
    // Write access opens read-write too: the sharing locks are read locks,
    // which need a readable descriptor.
    const int base = O_CLOEXEC | ((effective & GENERIC_WRITE) ? O_RDWR : O_RDONLY);

    bool existed = true;
    int fd = -1;
    switch (creation) {
    case CREATE_NEW:
        fd = OpenNoIntr(path, base | O_CREAT | O_EXCL);
        existed = false;
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        fd = OpenNoIntr(path, base | O_CREAT | O_EXCL);
        if (fd >= 0) {
            existed = false;
        } else if (errno == EEXIST) {
            fd = OpenNoIntr(path, base);
        }
        break;
    default:
        fd = OpenNoIntr(path, base);
        break;
    }
    if (fd < 0) return fail(OpenError(path, errno));

    SharedFile file;
    file.m_fd = CDescritor(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0) return fail(Win32ErrorFromErrno(errno));
    if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);   // a folder is no file to open

    // An open without data access takes part in no sharing check, as on Windows.
    if (effective != 0) {
        if (const DWORD e = CheckAndHold(fd, effective, share); e != ERROR_SUCCESS) return fail(e);
    }
    if (truncates && existed && ftruncate(fd, 0) != 0) return fail(Win32ErrorFromErrno(errno));

    if (error) *error = ERROR_SUCCESS;
    const bool reopened = existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS);
    SetLastError(reopened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return file;
}
