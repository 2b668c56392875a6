#pragma once
// The field catalogue of a module's reports: the installation file
// "<module>Campos.txt" in the reports folder (HKLM "SOFTWARE\ZT Rezoruvi",
// value "Relatorios"), one line per field, "report id;field number;title",
// Windows-1252; lines starting with '#' and empty lines are skipped.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

struct CampoCatalogo {
    int32_t campo = 0;
    std::string titulo;
};

class CCatalogoCampos {
public:
    // Reads the fields of one report in file order. The file's missing:
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); the report has no field there:
    // E_INVALIDARG.
    HRESULT Le(const std::string& modulo, const std::string& idRelatorio);
    // The same from the given file.
    HRESULT LeArquivo(const std::string& caminho, const std::string& idRelatorio);

    const std::vector<CampoCatalogo>& Campos() const { return m_campos; }
    // The field's title; nullptr when the report has no such field.
    const std::string* Titulo(int32_t campo) const;

    // The path of a module's catalogue.
    static std::string Caminho(const std::string& modulo);

private:
    std::vector<CampoCatalogo> m_campos;
};
