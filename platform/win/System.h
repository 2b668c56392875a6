#pragma once
// Process and machine services the system's code takes from Windows.
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

void Sleep(DWORD milliseconds);
DWORD GetTickCount();          // monotonic milliseconds, wraps like Windows
ULONGLONG GetTickCount64();
DWORD GetLastError();
void SetLastError(DWORD error);
// errno -> the Win32 error number the system's code tests (ENOENT -> 2, ...).
DWORD Win32ErrorFromErrno(int err);
DWORD GetCurrentProcessId();

BOOL GetComputerNameA(LPSTR buffer, DWORD* size);
BOOL GetUserNameA(LPSTR buffer, DWORD* size);
std::string ComputerName();
std::string UserName();

// Names of the running processes (from /proc), as Windows' process list gives them.
std::vector<std::string> RunningProcessNames();
// The running processes with their ids; names as RunningProcessNames gives them.
struct RunningProcess {
    DWORD id = 0;
    std::string name;
};
std::vector<RunningProcess> RunningProcesses();

// A file of /proc (or any file) read whole with plain reads. A process that
// ends while its files are read is simply gone: an error of the kernel's
// (ESRCH, ENOENT, EACCES...) ends the read with what came before it, never an
// exception. Every reader of another process's files uses it; a stream's
// buffer iterator throws on such a read.
std::string ReadProcessFile(const std::string& path);
// The same over a descriptor already open (closed by the caller).
std::string ReadWholeDescriptor(int fd);
// The names in a folder of /proc ("/proc", "/proc/<pid>/fd"...), "." and ".."
// left out; a folder whose process ended meanwhile gives what was listed
// before, or nothing, never an exception.
std::vector<std::string> ProcessFolderEntries(const std::string& path);

// The serial device map: COM names and the devices they stand for. Filled from
// /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM* and the extra devices of the setting
// HKLM "SOFTWARE\ZT Rezoruvi\Serial" value "Extra" (';'-separated paths), and
// written to HKLM "HARDWARE\DEVICEMAP\SERIALCOMM" on each refresh.
struct SerialPort {
    std::string comName;   // "COM1"
    std::string device;    // "/dev/ttyS0"
};
std::vector<SerialPort> RefreshSerialDeviceMap();
// The device behind "COMn" ("com3", "COM3:" and "\\.\COM3" too), or empty when
// the map does not name it. A map never written is refreshed first.
std::string SerialDeviceForCom(const std::string& comName);
// The order of COM numbers: ttyS before ttyUSB before ttyACM, by number within
// a kind (ttyS2 before ttyS10); other paths after them.
bool SerialDeviceComesBefore(const std::string& a, const std::string& b);
