#pragma once
// The DAVs issued in a period (_JQL_DAVs): read from the DAV server Horlan
// with the library's session, printed as a managerial report on the bound
// printer and, when the operator ticks "Gerar arquivo", written as the
// records D1, D2 and D9 (suite/nuvrel/README.md tables every field).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contracts/servers/RegistrosDAV.h"
#include "platform/win/WinTypes.h"
#include "suite/nuvrel/NuvrelRegistrosFiscais.h"

// One DAV as the report and the file show it.
struct SDAVEmitido {
    uint32_t numero = 0;         // number within its branch
    uint16_t dia = 0;            // issue day (day number)
    std::string titulo;
    int64_t valor = 0;           // cents
    uint32_t coo = 0;            // the coupon that took it; 0 none
    std::string cliente, documentoCliente;
};

// The DAVs of every ECF issued on days `inicio`..`fim`, from Horlan for the
// company, user and session given; the server's or the transport's failure.
HRESULT LeDAVsEmitidos(const std::string& empresa, uint16_t usuario, int32_t sessao, uint16_t inicio, uint16_t fim,
                       std::vector<tagREG_JQ_DAVPS>* davs);

// The managerial report's lines (48 columns at most).
std::vector<std::string> LinhasRelatorioDAVs(const std::vector<SDAVEmitido>& davs, uint16_t inicio, uint16_t fim);
std::string RegistroD2(const SEmpresaFiscal& empresa, const SDAVEmitido& dav);

// Prints a managerial report by name; true when every line was printed.
using ImprimeRelatorioFiscal = std::function<bool(const std::string& nome, const std::vector<std::string>& linhas)>;
// The menu entry: the period dialog (with "Gerar arquivo"), Horlan, the
// report and the file "DAV_<serial>_<first day>.txt". A server that does not
// answer shows its error; nothing is printed and no file is written.
bool JQLDAVsEmitidos(const ImprimeRelatorioFiscal& imprime);
