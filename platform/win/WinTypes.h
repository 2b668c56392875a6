/*
 * Gives code written for Windows the same type widths, memory layouts and numeric codes on this
 * platform. Results come in two families, HRESULTs (negative means failure) and plain Win32 error
 * numbers, and HRESULT_FROM_WIN32 leads from the second to the first. The values are fixed by the
 * Windows interface, so changing one breaks code that stores, compares or exchanges it.
 */
#pragma once
// The Windows base types, result codes and error numbers that the system's
// code is written against. Widths are exact: DWORD and LONG are 32-bit here.
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using BOOL = int32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using HRESULT = int32_t;
using LPSTR = char*;
using LPCSTR = const char*;

#ifndef TRUE
// BOOL is a 32-bit integer and any non-zero value counts as true, so compare with FALSE rather
// than with TRUE.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// An opaque window handle; the GUI layer maps it to its own windows.
struct HWND__;
using HWND = HWND__*;

// The OLE Automation currency: a 64-bit count of ten-thousandths, reachable
// also as two 32-bit halves as the Windows layout allows.
union CURRENCY {
    // Lo comes first to match a little-endian int64: 1.50 is int64 15000, so Lo 15000 and Hi 0;
    // -0.0001 is int64 -1, so Lo 0xFFFFFFFF and Hi -1.
    struct {
        uint32_t Lo;
        int32_t Hi;
    };
    int64_t int64;
};
using CY = CURRENCY;
static_assert(sizeof(CURRENCY) == 8);

// The OLE Automation 96-bit decimal (16 bytes, Windows layout).
struct DECIMAL {
    uint16_t wReserved;
    // On a little-endian machine scale is the low byte of signscale and sign the high one: a
    // negative value with two decimals reads 0x8002.
    union {
        struct {
            uint8_t scale;
            uint8_t sign;
        };
        uint16_t signscale;
    };
    // The top 32 bits of the 96-bit integer lie before the lower 64, so the three parts can't be
    // read as one run of bytes. The value is that integer divided by ten to the power of scale:
    // 12.34 is Lo32 1234 with scale 2.
    uint32_t Hi32;
    union {
        struct {
            uint32_t Lo32;
            uint32_t Mid32;
        };
        uint64_t Lo64;
    };
};
static_assert(sizeof(DECIMAL) == 16);
#define DECIMAL_NEG ((uint8_t)0x80)

// S_FALSE (1) succeeds too, so this is wider than a comparison with S_OK.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Failure codes have the top bit set and don't fit a positive int32_t; the cast makes them
// negative, as FAILED expects: 0x80004005 becomes -2147467259.
constexpr HRESULT MakeHResult(uint32_t v) { return static_cast<HRESULT>(v); }
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_UNEXPECTED MakeHResult(0x8000FFFFu)
#define E_NOTIMPL MakeHResult(0x80004001u)
#define E_OUTOFMEMORY MakeHResult(0x8007000Eu)
#define E_INVALIDARG MakeHResult(0x80070057u)
#define E_NOINTERFACE MakeHResult(0x80004002u)
#define E_POINTER MakeHResult(0x80004003u)
#define E_HANDLE MakeHResult(0x80070006u)
#define E_ABORT MakeHResult(0x80004004u)
#define E_FAIL MakeHResult(0x80004005u)
#define E_ACCESSDENIED MakeHResult(0x80070005u)
#define DISP_E_OVERFLOW MakeHResult(0x8002000Au)
#define DISP_E_TYPEMISMATCH MakeHResult(0x80020005u)
#define DISP_E_DIVBYZERO MakeHResult(0x80020012u)
#define REGDB_E_CLASSNOTREG MakeHResult(0x80040154u)
#define CO_E_SERVER_EXEC_FAILURE MakeHResult(0x80080005u)
#define RPC_E_DISCONNECTED MakeHResult(0x80010108u)
#define RPC_E_CHANGED_MODE MakeHResult(0x80010106u)
#define CLASS_E_NOAGGREGATION MakeHResult(0x80040110u)

// Win32 error numbers that the system's code tests.
#define ERROR_SUCCESS 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_DATA 13L
// This is the number that maps to E_OUTOFMEMORY (14 is 0x0E); ERROR_NOT_ENOUGH_MEMORY, 8, gives
// 0x80070008 instead.
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NOT_READY 21L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_BAD_NETPATH 53L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BUSY 170L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_NOT_OWNER 288L
#define ERROR_TIMEOUT 1460L
#define ERROR_CANCELLED 1223L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_KEY_DELETED 1018L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_NOACCESS 998L
#define RPC_S_SERVER_UNAVAILABLE 1722L
#define ERROR_BAD_NET_NAME 67L

// The HRESULT that carries a Win32 error number.
constexpr HRESULT HRESULT_FROM_WIN32(uint32_t e) {
    // Zero is kept apart because 0x80070000 would read as a failure. Otherwise the low 16 bits go
    // under the Win32 prefix: 5 gives 0x80070005, equal to E_ACCESSDENIED, and 87 (0x57) gives
    // E_INVALIDARG.
    return e == 0 ? S_OK : static_cast<HRESULT>((e & 0xFFFFu) | 0x80070000u);
}

// Message-box answers and styles.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
// The button sets are numbers in the lowest hex digit, not separate flags: combining MB_OKCANCEL
// with MB_YESNO would give 5, MB_RETRYCANCEL. Take one value from each group: MB_YESNO |
// MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
// The icon is likewise a number, in the second digit: 0x30 is the exclamation mark, not hand plus
// question, so mask with 0xF0 before comparing.
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_TOPMOST 0x00040000u
#define MB_SETFOREGROUND 0x00010000u
