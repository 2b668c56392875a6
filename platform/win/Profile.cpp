/*
 * Keeps a program's settings as typed registry values, with the company and profile names held in
 * two environment variables. Reads pass through ReadTyped and stored values through WriteValue;
 * both have OpenSection build the path afresh from those variables, so a changed name takes effect
 * at the next call and no handle outlives a call. AfxSetRegistryKey must run before
 * AfxSetProfileName, because it replaces the profile name.
 */
#include "platform/win/Profile.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/win/Registry.h"

namespace {

constexpr const char* kKeyVar = "ZT_PROFILE_REGISTRY_KEY";
constexpr const char* kNameVar = "ZT_PROFILE_NAME";

// "<pid>:<text>", so that a child process does not take its parent's setting.
void SetTagged(const char* var, LPCSTR text) {
    if (!text) {
        unsetenv(var);
        return;
    }
    const std::string value = std::to_string(getpid()) + ":" + text;
    setenv(var, value.c_str(), 1);
}

// Leaves out untouched on failure. The split is at the first colon, so the text may hold more of
// them: "4711:A:B" gives "A:B".
bool GetTagged(const char* var, std::string* out) {
    const char* v = std::getenv(var);
    if (!v) return false;
    const char* colon = std::strchr(v, ':');
    if (!colon) return false;
    long pid = 0;
    const auto [end, ec] = std::from_chars(v, colon, pid);
    // The digits must reach right up to the colon, so "47x:A" fails; a pid other than ours marks a
    // value inherited from a parent.
    if (ec != std::errc() || end != colon || pid != static_cast<long>(getpid())) return false;
    *out = colon + 1;
    return true;
}

std::string ProgramName() { return program_invocation_short_name ? program_invocation_short_name : ""; }

// Closes a key handle when the scope ends.
class Key {
public:
    Key() = default;
    ~Key() {
        if (m_key) RegCloseKey(m_key);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// "Software\<registry key>\<profile name>", empty when no registry key is set.
std::string AppKeyPath() {
    std::string company;
    // The registry skips empty path parts, so an empty company would put the profile directly
    // below Software.
    if (!GetTagged(kKeyVar, &company) || company.empty()) return {};
    const std::string profile = AfxGetProfileName();
    if (profile.empty()) return {};
    return "Software\\" + company + "\\" + profile;
}

// Writing creates the missing keys of the path; reading does not, so looking up an absent section
// leaves the store unchanged. A backslash in section leads to nested keys.
LONG OpenSection(LPCSTR section, bool write, Key* key) {
    const std::string app = AppKeyPath();
    if (app.empty() || !section) return ERROR_INVALID_PARAMETER;
    const std::string path = app + "\\" + section;
    if (!write) return RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key->out());
    return RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_READ | KEY_WRITE, nullptr, key->out(), nullptr);
}

// The entry's raw value when it has the expected type.
bool ReadTyped(LPCSTR section, LPCSTR entry, DWORD wantType, std::string* bytes) {
    if (!entry) return false;
    Key key;
    if (OpenSection(section, false, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != wantType)
        return false;
    // Another process may rewrite the value between the two reads: ask again
    // with the new size until the buffer holds it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The spare byte leaves room for the zero that the registry adds to a string stored
        // without one; got still returns the stored size.
        bytes->assign(size + 1, '\0');
        DWORD got = size + 1;
        const LONG rc =
            RegQueryValueExA(key.get(), entry, nullptr, &type, reinterpret_cast<BYTE*>(bytes->data()), &got);
        if (rc == ERROR_MORE_DATA) {
            size = got;
            continue;
        }
        // The type is checked again because a rewrite between the reads may have changed it.
        if (rc != ERROR_SUCCESS || type != wantType) return false;
        bytes->resize(got);
        return true;
    }
    return false;
}

BOOL WriteValue(LPCSTR section, LPCSTR entry, DWORD type, const BYTE* data, DWORD size) {
    if (!entry) return FALSE;
    Key key;
    if (OpenSection(section, true, &key) != ERROR_SUCCESS) return FALSE;
    return RegSetValueExA(key.get(), entry, 0, type, data, size) == ERROR_SUCCESS;
}

}  // namespace

// An empty company is stored, yet AppKeyPath rejects it, so profile calls then fail as they do
// after null.
void AfxSetRegistryKey(LPCSTR company) {
    SetTagged(kKeyVar, company);
    // The framework points the profile at the application's name anew.
    SetTagged(kNameVar, company ? ProgramName().c_str() : nullptr);
}

// Null brings back the program's name. An empty string does not: it is stored, and leaves
// AppKeyPath without a path.
void AfxSetProfileName(LPCSTR profileName) { SetTagged(kNameVar, profileName); }

std::string AfxGetRegistryKey() {
    std::string v;
    return GetTagged(kKeyVar, &v) ? v : std::string();
}

std::string AfxGetProfileName() {
    std::string v;
    return GetTagged(kNameVar, &v) ? v : ProgramName();
}

// A value stored as "2" plus its zero comes back with length 1. Text stored without a zero also
// works, since std::string ends its buffer with one.
std::string GetProfileStringA(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) {
    std::string bytes;
    if (!ReadTyped(section, entry, REG_SZ, &bytes)) return defaultValue ? defaultValue : "";
    // The stored size counts the terminator; the text ends at the first zero.
    bytes.resize(std::strlen(bytes.c_str()));
    return bytes;
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR entry, LPCSTR value) {
    if (!section) return FALSE;
    if (!entry) {
        const std::string app = AppKeyPath();
        if (app.empty()) return FALSE;
        Key appKey;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, app.c_str(), 0, KEY_ALL_ACCESS, appKey.out()) != ERROR_SUCCESS)
            return FALSE;
        // RegDeleteKeyA refuses a key that has subkeys, so a section with nested sections stays
        // and the result is FALSE.
        return RegDeleteKeyA(appKey.get(), section) == ERROR_SUCCESS;
    }
    if (!value) {
        Key key;
        if (OpenSection(section, true, &key) != ERROR_SUCCESS) return FALSE;
        return RegDeleteValueA(key.get(), entry) == ERROR_SUCCESS;
    }
    return WriteValue(section, entry, REG_SZ, reinterpret_cast<const BYTE*>(value),
                      static_cast<DWORD>(std::strlen(value) + 1));
}

UINT GetProfileIntA(LPCSTR section, LPCSTR entry, int defaultValue) {
    std::string bytes;
    // The registry accepts data of any length under REG_DWORD, so the size is checked before four
    // bytes are copied.
    if (!ReadTyped(section, entry, REG_DWORD, &bytes) || bytes.size() != sizeof(DWORD))
        return static_cast<UINT>(defaultValue);
    DWORD v = 0;
    std::memcpy(&v, bytes.data(), sizeof v);
    return v;
}

// A negative number wraps: -3 is stored as 4294967293, and casting the UINT read back to int gives
// -3 again.
BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
    const auto v = static_cast<DWORD>(value);
    return WriteValue(section, entry, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, std::vector<BYTE>& data) {
    data.clear();
    std::string bytes;
    if (!ReadTyped(section, entry, REG_BINARY, &bytes)) return FALSE;
    data.assign(bytes.begin(), bytes.end());
    return TRUE;
}

BOOL WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT bytes) {
    if (!data && bytes) return FALSE;
    return WriteValue(section, entry, REG_BINARY, data, bytes);
}
