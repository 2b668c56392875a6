#pragma once
// The application profile as the Windows application framework keeps it once
// a registry key is set: section S, entry E of the program live in
//   HKEY_CURRENT_USER\Software\<registry key>\<profile name>\S, value E.
// Strings are REG_SZ, numbers REG_DWORD, binary data REG_BINARY.
//
// The registry key and profile name are per process. They are held in the
// process environment (tagged with the process id, so a child started by the
// program does not inherit them), because this library is linked statically
// into both a program and the shared libraries it loads: a shared library that
// writes "the calling application's profile" must see what the program set.
// Set them at start-up, before other threads use the profile.
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

// SetRegistryKey of the framework: the company key under Software. Also resets
// the profile name to the program's name, as the framework does. Null clears
// it, after which every profile call fails (reads give their default).
void AfxSetRegistryKey(LPCSTR company);
// The key below the company key (the framework's m_pszProfileName). When never
// set, the program's own file name.
void AfxSetProfileName(LPCSTR profileName);
std::string AfxGetRegistryKey();
std::string AfxGetProfileName();

// The entry's string, or the default (empty when null) when the section, the
// entry or a string of type REG_SZ is missing.
std::string GetProfileStringA(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
// Writes a REG_SZ. A null entry deletes the whole section; a null value
// deletes the entry. TRUE on success.
BOOL WriteProfileStringA(LPCSTR section, LPCSTR entry, LPCSTR value);
// The entry's REG_DWORD, or the default when missing or of another type.
UINT GetProfileIntA(LPCSTR section, LPCSTR entry, int defaultValue);
BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
// The entry's REG_BINARY bytes; FALSE (and empty data) when missing or of
// another type. A stored value of length 0 reads back as TRUE with no bytes.
BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, std::vector<BYTE>& data);
BOOL WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT bytes);
