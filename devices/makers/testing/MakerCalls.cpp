/*
 * Looks up a function of a loaded maker library by prefix plus name and calls it with writable
 * text buffers. Call passes up to seven texts in and Text reads one buffer back; both go through
 * Raw, which gives null for a name that isn't there. SplitText and ValueOfLine then take the
 * returned text apart.
 */
#include "devices/makers/testing/MakerCalls.h"

void* MakerCalls::Raw(const std::string& name) const { return m_lib.Get<void>(Name(name).c_str()); }

int MakerCalls::Call(const std::string& name, std::vector<std::string> args) const {
    void* f = Raw(name);
    EXPECT_NE(f, nullptr) << Name(name);
    // EXPECT_NE only records the failure and goes on, so this return keeps a null pointer from
    // being called.
    if (!f) return -9999;
    std::vector<char*> p;
    // The texts were taken by value, so the function may write into these buffers without touching
    // the caller's strings.
    for (auto& a : args) p.push_back(a.data());
    switch (p.size()) {
    case 0: return reinterpret_cast<int (*)()>(f)();
    case 1: return reinterpret_cast<int (*)(char*)>(f)(p[0]);
    case 2: return reinterpret_cast<int (*)(char*, char*)>(f)(p[0], p[1]);
    case 3: return reinterpret_cast<int (*)(char*, char*, char*)>(f)(p[0], p[1], p[2]);
    case 4: return reinterpret_cast<int (*)(char*, char*, char*, char*)>(f)(p[0], p[1], p[2], p[3]);
    case 5: return reinterpret_cast<int (*)(char*, char*, char*, char*, char*)>(f)(p[0], p[1], p[2], p[3], p[4]);
    case 6:
        return reinterpret_cast<int (*)(char*, char*, char*, char*, char*, char*)>(f)(p[0], p[1], p[2], p[3], p[4],
                                                                                      p[5]);
    case 7:
        return reinterpret_cast<int (*)(char*, char*, char*, char*, char*, char*, char*)>(f)(p[0], p[1], p[2], p[3],
                                                                                             p[4], p[5], p[6]);
    default: ADD_FAILURE() << "too many arguments"; return -9999;
    }
}

std::string MakerCalls::Text(const std::string& name, size_t size) const {
    // The extra zero byte keeps the text terminated even when the function fills all `size`
    // characters.
    std::string buf(size + 1, '\0');
    void* f = Raw(name);
    EXPECT_NE(f, nullptr) << Name(name);
    if (!f) return {};
    EXPECT_EQ(reinterpret_cast<int (*)(char*)>(f)(buf.data()), 1) << Name(name);
    return buf.c_str();
}

std::vector<std::string> SplitText(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t p = s.find(sep, start);
        // Empty pieces are kept: "a;;b" gives "a", "", "b", and an empty text gives one empty
        // piece.
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

long long ValueOfLine(const std::string& text, const std::string& label) {
    for (auto line : SplitText(text, '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find(label) == std::string::npos) continue;
        // "TOTAL  12,34" passes on "12,34"; without a blank, npos + 1 wraps to 0 and the whole
        // line is taken.
        return Cents(line.substr(line.find_last_of(' ') + 1));
    }
    return -1;
}
