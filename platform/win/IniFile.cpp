#include "platform/win/IniFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/ArquivoTemporario.h"
#include "platform/win/Brancos.h"
#include "platform/win/Descritor.h"
#include "platform/win/Registry.h"
#include "platform/win/System.h"

namespace {


enum class Kind { Other, Section, Key };

struct Line {
    std::string text;   // without its line ending
    Kind kind = Kind::Other;
    std::string name;   // section or key name as written, trimmed
    std::string value;  // a key's value, trimmed, quotes kept
};

struct Section {
    std::string name;
    size_t header;   // index of the "[name]" line
    size_t end;      // one past its last line
};

struct IniText {
    bool exists = false;
    bool crlf = true;
    bool bom = false;   // an editor's UTF-8 mark ahead of the first line, kept on writing
    std::vector<Line> lines;
    std::vector<Section> sections;

    void Index() {
        sections.clear();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind != Kind::Section) continue;
            if (!sections.empty()) sections.back().end = i;
            sections.push_back({lines[i].name, i, lines.size()});
        }
    }
    const Section* Find(const std::string& name) const {
        const std::string want = RegFoldName(name);
        for (const auto& s : sections)
            if (RegFoldName(s.name) == want) return &s;
        return nullptr;
    }
    // Index of the key's line in the section, or 0 when absent (0 is never a
    // key line of a section: it is at best the header).
    size_t FindKey(const Section& s, const std::string& key) const {
        const std::string want = RegFoldName(key);
        for (size_t i = s.header + 1; i < s.end; ++i)
            if (lines[i].kind == Kind::Key && RegFoldName(lines[i].name) == want) return i;
        return 0;
    }
};

Line ParseLine(std::string text) {
    Line line;
    line.text = std::move(text);
    const std::string t = TextoAparado(line.text);
    if (t.empty() || t.front() == ';') return line;
    if (t.front() == '[') {
        const size_t close = t.find(']');
        line.kind = Kind::Section;
        line.name = TextoAparado(std::string_view(t).substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return line;
    }
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return line;
    line.kind = Kind::Key;
    line.name = TextoAparado(std::string_view(t).substr(0, eq));
    line.value = TextoAparado(std::string_view(t).substr(eq + 1));
    return line;
}

// Reads the file; a missing file reads as empty. False on any other failure.
bool Load(LPCSTR fileName, IniText* ini) {
    CDescritor fd(open(fileName, O_RDONLY | O_CLOEXEC));
    if (!fd.Aberto()) {
        if (errno == ENOENT) return true;
        SetLastError(Win32ErrorFromErrno(errno));
        return false;
    }
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd.Fd(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetLastError(Win32ErrorFromErrno(errno));
            return false;
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    fd.Fecha();
    ini->exists = true;
    if (data.starts_with("\xEF\xBB\xBF")) {
        ini->bom = true;
        data.erase(0, 3);
    }
    ini->crlf = data.find('\n') == std::string::npos || data.find("\r\n") != std::string::npos;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t nl = data.find('\n', pos);
        if (nl == std::string::npos) nl = data.size();
        std::string text = data.substr(pos, nl - pos);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        ini->lines.push_back(ParseLine(std::move(text)));
        pos = nl + 1;
    }
    ini->Index();
    return true;
}

std::string Unquote(const std::string& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Copies text into out, cut to fit: returns what Windows returns for a value.
DWORD CopyValue(const std::string& text, LPSTR out, DWORD size) {
    if (!out || size == 0) return 0;
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return static_cast<DWORD>(n);
}

// Copies names as a zero-separated list ending with two zeros; a list cut to
// fit ends with two zeros too and returns size - 2.
DWORD CopyList(const std::vector<std::string>& names, LPSTR out, DWORD size) {
    if (!out || size == 0) return 0;
    if (size < 2) {
        out[0] = 0;
        return 0;
    }
    size_t pos = 0;
    for (const auto& name : names) {
        if (pos + name.size() + 1 > size - 1) {
            // Fill what still fits of this name, then close the list.
            const size_t room = size - 2 - pos;
            std::memcpy(out + pos, name.data(), std::min(room, name.size()));
            out[size - 2] = 0;
            out[size - 1] = 0;
            return size - 2;
        }
        std::memcpy(out + pos, name.data(), name.size());
        pos += name.size();
        out[pos++] = 0;
    }
    out[pos] = 0;
    if (pos == 0 && size > 1) out[1] = 0;
    return static_cast<DWORD>(pos);
}

std::string Serialise(const IniText& ini) {
    const char* eol = ini.crlf ? "\r\n" : "\n";
    std::string out = ini.bom ? "\xEF\xBB\xBF" : "";
    for (const auto& line : ini.lines) {
        out += line.text;
        out += eol;
    }
    return out;
}

// The path that is really written: a symbolic link keeps pointing at its file.
std::string TargetPath(LPCSTR fileName) {
    char* real = realpath(fileName, nullptr);
    if (!real) return fileName;
    std::string path = real;
    std::free(real);
    return path;
}

bool WriteAtomically(LPCSTR fileName, const std::string& data) {
    const std::string target = TargetPath(fileName);
    // An existing file keeps its mode; a new one is the owner's only. The
    // process's umask is never touched: other threads create files meanwhile.
    struct stat st {};
    mode_t mode = 0600;
    if (stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    int err = 0;
    if (GravaPorTemporario(target, data, mode, &err)) return true;
    SetLastError(Win32ErrorFromErrno(err));
    return false;
}

// Holds the folder of a settings file locked while one writer reads, changes
// and replaces the file, so two writers (processes or threads) never lose each
// other's change. The lock is on the folder itself and leaves no file behind.
class FolderLock {
public:
    explicit FolderLock(const std::string& file) {
        const size_t slash = file.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
        m_fd = CDescritor(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!m_fd.Aberto()) return;
        while (flock(m_fd.Fd(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    // m_fd's close releases the lock.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    CDescritor m_fd;
};

// A name or value that would break out of its own line (or a key holding '=',
// a section holding ']') would write lines nobody asked for: it is refused.
bool SafeName(LPCSTR text, const char* forbidden) {
    for (const char* p = text; *p; ++p)
        if (*p == '\r' || *p == '\n' || std::strchr(forbidden, *p)) return false;
    return true;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                               LPCSTR fileName) {
    IniText ini;
    if (fileName && *fileName) Load(fileName, &ini);
    if (!section) {
        std::vector<std::string> names;
        for (const auto& s : ini.sections) names.push_back(s.name);
        return CopyList(names, out, size);
    }
    const Section* s = ini.Find(section);
    if (!key) {
        std::vector<std::string> names;
        if (s)
            for (size_t i = s->header + 1; i < s->end; ++i)
                if (ini.lines[i].kind == Kind::Key) names.push_back(ini.lines[i].name);
        return CopyList(names, out, size);
    }
    if (s)
        if (const size_t i = ini.FindKey(*s, key)) return CopyValue(Unquote(ini.lines[i].value), out, size);
    std::string def = defaultValue ? defaultValue : "";
    while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.pop_back();
    return CopyValue(def, out, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
    if (!section || !key || !fileName) return static_cast<UINT>(defaultValue);
    IniText ini;
    Load(fileName, &ini);
    const Section* s = ini.Find(section);
    const size_t i = s ? ini.FindKey(*s, key) : 0;
    if (!i) return static_cast<UINT>(defaultValue);
    const std::string v = Unquote(ini.lines[i].value);
    size_t p = 0;
    bool negative = false;
    if (p < v.size() && (v[p] == '-' || v[p] == '+')) negative = v[p++] == '-';
    uint32_t n = 0;
    for (; p < v.size() && v[p] >= '0' && v[p] <= '9'; ++p) n = n * 10u + static_cast<uint32_t>(v[p] - '0');
    return negative ? 0u - n : n;
}

DWORD GetPrivateProfileSectionNamesA(LPSTR out, DWORD size, LPCSTR fileName) {
    return GetPrivateProfileStringA(nullptr, nullptr, nullptr, out, size, fileName);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!section) {
        // All three null asks Windows to flush its cache; nothing is cached here.
        if (!key && !value) return TRUE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!SafeName(section, "]") || (key && !SafeName(key, "=")) || (value && !SafeName(value, ""))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FolderLock lock(TargetPath(fileName));
    IniText ini;
    if (!Load(fileName, &ini)) return FALSE;
    const std::string before = Serialise(ini);

    const Section* s = ini.Find(section);
    if (!key) {
        if (s) ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(s->header),
                               ini.lines.begin() + static_cast<std::ptrdiff_t>(s->end));
    } else if (!value) {
        if (s)
            if (const size_t i = ini.FindKey(*s, key))
                ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (s) {
        if (const size_t i = ini.FindKey(*s, key)) {
            ini.lines[i] = ParseLine(ini.lines[i].name + "=" + value);
        } else {
            // After the section's last non-blank line, so blank lines that part
            // it from the next section stay where they are.
            size_t at = s->end;
            while (at > s->header + 1 && TextoAparado(ini.lines[at - 1].text).empty()) --at;
            ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(at),
                             ParseLine(std::string(key) + "=" + value));
        }
    } else {
        ini.lines.push_back(ParseLine("[" + std::string(section) + "]"));
        ini.lines.push_back(ParseLine(std::string(key) + "=" + value));
    }
    const std::string after = Serialise(ini);
    if (after == before && (ini.exists || after.empty())) return TRUE;
    return WriteAtomically(fileName, after) ? TRUE : FALSE;
}
