/*
 * Turns argv into typed fields: ParseCommandLine strips one leading "/" or "-" and calls the
 * virtual ParseParam, whose override picks a field by the first letter, case-sensitively, then
 * passes every argument on to the base parser.
 */
#include "pos/store/ZTParametros.h"

#include <cstdlib>
#include <cstring>

#include "foundation/text/Texto.h"

void CCommandLineInfo::ParseParam(const char* parametro, BOOL flag, BOOL) {
    if (!flag && parametro && m_strFileName.empty()) m_strFileName = parametro;
}

void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfo& info) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i] ? argv[i] : "";
        const bool flag = a[0] == '/' || a[0] == '-';
        info.ParseParam(flag ? a + 1 : a, flag ? TRUE : FALSE, i == argc - 1 ? TRUE : FALSE);
    }
}

CZTParametros::CZTParametros() { std::memset(m_codigoEmpresa, 0, sizeof m_codigoEmpresa); }

void CZTParametros::ParseParam(const char* parametro, BOOL flag, BOOL ultimo) {
    if (flag && parametro) {
        char trabalho[100] = {};
        // Copies at most 99 bytes into the zeroed buffer, so the text stays terminated; for a bare
        // "/" resto is empty.
        std::memcpy(trabalho, parametro, strnlen(parametro, sizeof trabalho - 1));
        const char* resto = trabalho + 1;
        switch (trabalho[0]) {
        case 'E':
            // Clearing first keeps a short second code from ending in the tail of a longer earlier
            // one.
            std::memset(m_codigoEmpresa, 0, sizeof m_codigoEmpresa);
            std::memcpy(m_codigoEmpresa, resto, strnlen(resto, sizeof m_codigoEmpresa - 1));
            break;
        case 'L': m_numeroSessao = static_cast<int32_t>(std::atol(resto)); break;
        case 'T': m_textoT = resto; break;
        case 'U': m_numeroU = std::atoi(resto); break;
        case 'X':
            if (IguaisSemCaixa(resto, "Emulador")) m_emulador = 1;
            break;
        default: break;
        }
    }
    CCommandLineInfo::ParseParam(parametro, flag, ultimo);
}
