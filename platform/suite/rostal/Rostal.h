#pragma once
// The bridge between the till and the central database (librostal.so, loaded
// by name as "rostal.dll"). Every entry is exported as "_ROSTAL_DPL_" + name
// and answers true on success. Callers look an entry up by name and call it
// through the matching pointer type below; strings go by value.
//
// Entries that start with (company, U, L) act only for a session that exists
// in the central database for that company and user.
#include <cstdint>
#include <string>
#include <vector>

#include "pos/store/RegistrosDPL.h"

inline constexpr const char* kBibliotecaRostal = "rostal.dll";
inline constexpr const char* kPrefixoRostal = "_ROSTAL_DPL_";

// Layout of local file 21, the bridge's own: the references (bar codes and
// other codes) under which a product is also known.
#pragma pack(push, 1)
struct REG_ROSTAL_PRODUTO_REFERENCIA {
    uint32_t lPonteiroProduto;          // 0
    char cReferencia[28];               // 4
};
static_assert(sizeof(REG_ROSTAL_PRODUTO_REFERENCIA) == 32);

// Layout of local file 22: a reference that names a product in one grade.
struct REG_ROSTAL_PRODUTO_REFERENCIA_GRADE {
    uint32_t lPonteiroProduto;          // 0
    uint16_t iGrade1;                   // 4
    uint16_t iGrade2;                   // 6
    uint16_t iGrade3;                   // 8
    char cReferencia[22];               // 10
};
static_assert(sizeof(REG_ROSTAL_PRODUTO_REFERENCIA_GRADE) == 32);
#pragma pack(pop)

using RostalEmpresaFn = bool (*)(REG_DPL_CONTROLE* controle);
using RostalAtu1Fn = bool (*)(std::string empresa, uint16_t u, int32_t l, std::string a1);
using RostalAtu2Fn = bool (*)(std::string empresa, uint16_t u, int32_t l, std::string a1, std::string a2);
using RostalAtu3Fn = bool (*)(std::string empresa, uint16_t u, int32_t l, std::string a1, std::string a2,
                              std::string a3);
using RostalAtu5Fn = bool (*)(std::string empresa, uint16_t u, int32_t l, std::string a1, std::string a2,
                              std::string a3, std::string a4, std::string a5);
using RostalAtu7Fn = bool (*)(std::string empresa, uint16_t u, int32_t l, std::string a1, std::string a2,
                              std::string a3, std::string a4, std::string a5, std::string a6, std::string a7);

using RostalCuponsFiscaisFn = bool (*)(uint16_t filial, std::string empresa, uint16_t u, int32_t l,
                                       REG_DPL_CX_CC* cupom, const std::vector<REG_DPL_CX_CI>* itens,
                                       const std::vector<REG_DPL_CX_CP>* parcelas,
                                       const std::vector<REG_DPL_CX_CP_CHQ>* cheques, std::string texto);
using RostalMovLogCOOFn = bool (*)(std::string empresa, uint16_t u, int32_t l, REG_DPL_LOGCOO* log,
                                   int32_t* resultado);
using RostalMapaResumoFn = bool (*)(std::string empresa, uint16_t u, int32_t l, REG_DPL_MAPA_RESUMO* mapa,
                                    const std::vector<REG_DPL_MR_ALIQ>* aliquotas);
using RostalTrocaOperadorFn = bool (*)(std::string empresa, uint16_t u, int32_t l, REG_DPL_TROCA_OPERADOR* troca,
                                       const std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>* formas);
using RostalLogCOOEcfFn = bool (*)(std::string empresa, uint16_t u, int32_t l, uint16_t ecf, REG_DPL_LOGCOO* log);
using RostalBuscaDadosEmpFilFn = bool (*)(std::string empresa, uint16_t u, int32_t l, uint16_t filial,
                                          REG_DPL_CONTROLE* controle);
using RostalTesteConexaoFn = bool (*)();
using RostalCancelarCXFn = bool (*)(std::string empresa, uint16_t u, int32_t l, uint16_t dia, uint16_t ecf,
                                    int32_t coo, int32_t* resultado);
