#pragma once
// Windows sharing modes on open files, built on OFD locks (F_OFD_SETLK): they
// conflict between processes and between two opens in one process, and vanish
// when the holder dies.
#include <string>

#include "platform/win/Descritor.h"
#include "platform/win/WinTypes.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

// One open file with its sharing mode. Movable, closed on destruction.
class SharedFile {
public:
    SharedFile() = default;
    ~SharedFile();
    SharedFile(SharedFile&& other) noexcept;
    SharedFile& operator=(SharedFile&& other) noexcept;
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // access: GENERIC_READ and/or GENERIC_WRITE; share: FILE_SHARE_* the others
    // may still have; creation: CREATE_NEW .. TRUNCATE_EXISTING. On failure the
    // result is not valid and *error (when given) holds the Win32 number:
    // ERROR_SHARING_VIOLATION (32) on a conflict, 2, 3, 5, 80 ...
    // On success *error is 0 and GetLastError() gives ERROR_ALREADY_EXISTS when
    // CREATE_ALWAYS or OPEN_ALWAYS met an existing file, as CreateFile does.
    static SharedFile Open(const std::string& path, DWORD access, DWORD share, DWORD creation,
                           DWORD* error = nullptr);

    bool valid() const { return m_fd.Aberto(); }
    int fd() const { return m_fd.Fd(); }
    void Close();

private:
    CDescritor m_fd;
};
