/*
 * Builds the paths and names of the master-data files. Every full path starts from CaminhoDados,
 * and a company without a folder gives an empty path instead of a bare file name. The dated names
 * take a packed month or day apart and join its two-digit pieces.
 */
#include "servers/master/TabrinNomesArquivos.h"

#include <cstdio>

#include "foundation/dates/DMA.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"

namespace {

constexpr int32_t kModuloTovra = 12;

// The remainder cuts a year to its last two digits and the precision pads with zero: 2009 gives
// "09", 2000 gives "00".
std::string DoisDigitos(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%.2u", v % 100);
    return b;
}

}  // namespace

std::string CTabrinNomesArquivos::CaminhoDados(const std::string& empresa) {
    if (empresa.empty()) return "";
    return PegaDiretorioDadosEmpresa(kModuloTovra, empresa);
}

std::string CTabrinNomesArquivos::CaminhoArquivo(const std::string& empresa, const std::string& nome) {
    const std::string pasta = CaminhoDados(empresa);
    // Callers tell a missing folder by the empty result, so this test must come before the join.
    if (pasta.empty()) return "";
    return ConcatenaCaminho(pasta, nome);
}

std::string CTabrinNomesArquivos::NomeArquivoMes(uint16_t ma, const std::string& tipo) {
    uint16_t mes = 0, ano = 0;
    DesmontaMA(ma, &mes, &ano);
    return DoisDigitos(ano) + DoisDigitos(mes) + tipo + ".DAT";
}

std::string CTabrinNomesArquivos::NomeArquivoDia(uint16_t dma, const std::string& tipo) {
    uint16_t dia = 0, mes = 0, ano = 0;
    DesmontaDMA(dma, &dia, &mes, &ano);
    return DoisDigitos(ano) + DoisDigitos(mes) + DoisDigitos(dia) + tipo + ".DAT";
}

// Month before year, the reverse of NomeArquivoMes: January 2026 with "CVIN" gives CVIN0126.DAT.
std::string CTabrinNomesArquivos::NomeArquivoPrefixoMes(uint16_t ma, const std::string& prefixo) {
    uint16_t mes = 0, ano = 0;
    DesmontaMA(ma, &mes, &ano);
    return prefixo + DoisDigitos(mes) + DoisDigitos(ano) + ".DAT";
}
