/*
 * Loads a maker library for the length of a test and prepares the files and registry value around
 * it, with small readers to look at the results. Folders are made before the files in them, since
 * ofstream creates no folder.
 */
#include "devices/makers/testing/MakerTest.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "devices/ecf/EcfSim.h"
#include "platform/win/ZtRoot.h"

MakerLibrary::MakerLibrary(const char* windowsName) : m_module(LoadLibraryA(windowsName)) {}

MakerLibrary::~MakerLibrary() {
    if (m_module) FreeLibrary(m_module);
}

void WriteControl(const std::string& text) {
    ZtPath("ecfsim/");
    ::mkdir(ZtPath("ecfsim").c_str(), 0755);
    std::ofstream(ecfsim::ControlFilePath(), std::ios::trunc) << text;
}

std::string InstallSettings(const std::string& iniName, const std::string& iniText) {
    std::string folder = ZtPath("c/Tovra/");
    ::mkdir(ZtPath("c").c_str(), 0755);
    ::mkdir(folder.c_str(), 0755);
    // The registry gets the same folder string that is returned, so both name the place of the
    // settings file.
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(12), "Path", folder, "");
    std::ofstream(folder + iniName, std::ios::trunc) << iniText;
    return folder;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps CR LF as it is in the file.
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

long long Cents(const std::string& text) {
    // Text that doesn't parse gives -1, which ValueOfLine passes on.
    auto v = ecfsim::ParseAmount(text, 2, 2);
    return v ? *v : -1;
}
