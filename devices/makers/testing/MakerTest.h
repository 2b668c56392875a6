#pragma once
// Test helpers for the makers' libraries: loading one by its Windows name as a
// driver does, an installation folder with the maker's settings file, and the
// simulator's control file.
#include <string>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Library.h"
#include "platform/win/ZtRoot.h"

class MakerLibrary {
public:
    explicit MakerLibrary(const char* windowsName);
    ~MakerLibrary();
    MakerLibrary(const MakerLibrary&) = delete;
    MakerLibrary& operator=(const MakerLibrary&) = delete;
    bool Loaded() const { return m_module != nullptr; }
    template <class Fn>
    Fn* Get(const char* name) const {
        return reinterpret_cast<Fn*>(GetProcAddress(m_module, name));
    }

private:
    HMODULE m_module = nullptr;
};

// Writes the control file (replacing it).
void WriteControl(const std::string& text);
// Creates the till's installation folder under ZT_ROOT, records it in the
// registry as the point-of-sale module's "Path" and writes the settings file
// there. Answers the folder, ending with '/'.
std::string InstallSettings(const std::string& iniName, const std::string& iniText);
std::string ReadText(const std::string& path);
bool Exists(const std::string& path);
// Money text with a comma (1234,56) or digits with two implied decimals -> cents.
long long Cents(const std::string& text);
