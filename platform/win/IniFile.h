#pragma once
// Settings files in the Windows INI form ("[section]" lines, "key=value"
// lines, ';' comments), read and written with the Windows calls' rules on a
// plain path (a relative name is relative to the current folder).
//
// Reading: section and key names match without regard to case; a value is
// trimmed and loses one pair of surrounding quotes (" or '); the first of
// duplicate sections or keys wins. Lists (all sections, all keys of a section)
// are zero-separated names ending with two zeros.
//
// Writing keeps every other line, comments and order as they are, replaces a
// value in its own line, adds a new key after the last line of its section and
// a new section at the end of the file, and keeps the file's line ending (CR LF
// for a new file). The new file replaces the old one by rename, so a crash
// never leaves half a file.
#include "platform/win/WinTypes.h"

// Copies the value (or the default, trailing blanks removed; "" when null)
// into out. A null section lists the sections, a null key lists the keys of
// the section. Returns the characters copied without the final zero; a value
// cut to fit returns size - 1, a list cut to fit returns size - 2.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                               LPCSTR fileName);
// The value's leading decimal number (optional sign; 0 when it has no digits),
// or the default when the key is missing.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
// The section names as a list; the return value follows GetPrivateProfileStringA.
DWORD GetPrivateProfileSectionNamesA(LPSTR out, DWORD size, LPCSTR fileName);
// Sets key=value in section. A null value deletes the key, a null key deletes
// the section with all its lines. FALSE when the file cannot be written.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
