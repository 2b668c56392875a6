#pragma once
// The till's command line: company (E), user (U), session (L), export folder
// (T) and the printer emulator mark (X) over the framework's own parser.
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

// Stand-in of the framework's command-line information: what it keeps of the
// arguments it knows (the first plain argument is the file to open).
class CCommandLineInfo {
public:
    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;
    // Called once per argument; a flag argument comes without its "/" or "-".
    virtual void ParseParam(const char* parametro, BOOL flag, BOOL ultimo);

    std::string m_strFileName;
};

// Splits the arguments as the framework does and hands each to ParseParam.
void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfo& info);

class CZTParametros : public CCommandLineInfo {
public:
    CZTParametros();
    ~CZTParametros() override = default;
    void ParseParam(const char* parametro, BOOL flag, BOOL ultimo) override;

    char m_codigoEmpresa[64];
    int32_t m_numeroU = 0;
    int32_t m_numeroSessao = 0;
    BYTE m_emulador = 0;
    std::string m_textoT;
};
