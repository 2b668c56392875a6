// What the simulated printers take from the installation: the till's
// installation folder (where the makers' settings files live) and the clock.
#include "devices/ecf/EcfSim.h"

#include "foundation/dates/Relogio.h"
#include "foundation/registry/Diretorios.h"
#include "platform/win/IniFile.h"

namespace ecfsim {

namespace {
// The point-of-sale module's number in the suite's module table.
constexpr int32_t kModuloPontoDeVenda = 12;
}  // namespace

std::string SettingsFolder() {
    Control c = ReadControl();
    std::string folder = !c.settingsFolder.empty() ? c.settingsFolder : PegaDiretorioInstalacao(kModuloPontoDeVenda);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string ReadIni(const std::string& file, const std::string& section, const std::string& key) {
    char buf[512] = {};
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buf, sizeof buf, file.c_str());
    return Trim(buf);
}

Clock PrinterNow() {
    SYSTEMTIME st = GetCurrentTime_LocalTime();
    return Clock{st.wYear * 10000 + st.wMonth * 100 + st.wDay, st.wHour * 10000 + st.wMinute * 100 + st.wSecond};
}

}  // namespace ecfsim
