#pragma once
// The bridge between the till and the central database (librostal.so, loaded
// by name as "rostal.dll"). Every entry is exported as "_ROSTAL_DPL_" + name
// and answers true on success. Callers look an entry up by name and call it
// through the matching pointer type below; strings go by value.
//
// Entries that start with (company, U, L) act only for a session that exists
// in the central database for that company and user.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "contracts/servers/RegistrosAPL.h"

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

// A customer's financial position as the bridge answers it.
struct REG_DPL_POS_FIN_CLI {
    uint32_t lPtrCFRT;                  // 0  customer
    int64_t vVlrCredito;                // 4
    int64_t vVlrDisponivel;             // 12
    uint16_t iDataCliente;              // 20
    uint16_t iDataLimite;               // 22
    uint8_t cVendaBloqueada;            // 24
    char cInfExtra[62];                 // 25
    uint8_t cFiller[9];                 // 87
};
static_assert(sizeof(REG_DPL_POS_FIN_CLI) == 96);

// One instalment of a coupon on a customer's financial position.
struct REG_DPL_POS_FIN_CX {
    int64_t vVlrParcela;                // 0
    uint32_t lPtrCliente;               // 8
    int32_t lNrCupom;                   // 12 COO
    uint16_t iPtrFormaPgto;             // 16
    uint16_t iPtrECF;                   // 18
    uint16_t iDataCupom;                // 20
    uint16_t iDataParcela;              // 22
    uint16_t iNrParcela;                // 24 from 1 when posted, from 0 when removed
    uint8_t cReservado[6];              // 26
};
static_assert(sizeof(REG_DPL_POS_FIN_CX) == 32);
static_assert(offsetof(REG_DPL_POS_FIN_CX, iNrParcela) == 24);
#pragma pack(pop)

using RostalEmpresaFn = bool (*)(REG_DPL_CONTROLE* controle);
// OnFecharEmpresa: ends the company's session in the central database.
using RostalFechaEmpresaFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao);
using RostalAtu1Fn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, std::string a1);
using RostalAtu2Fn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, std::string a1, std::string a2);
using RostalAtu3Fn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, std::string a1, std::string a2,
                              std::string a3);
using RostalAtu5Fn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, std::string a1, std::string a2,
                              std::string a3, std::string a4, std::string a5);
using RostalAtu7Fn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, std::string a1, std::string a2,
                              std::string a3, std::string a4, std::string a5, std::string a6, std::string a7);

using RostalCuponsFiscaisFn = bool (*)(uint16_t filial, std::string empresa, uint16_t usuario, int32_t sessao,
                                       REG_DPL_CX_CC* cupom, const std::vector<REG_DPL_CX_CI>* itens,
                                       const std::vector<REG_DPL_CX_CP>* parcelas,
                                       const std::vector<REG_DPL_CX_CP_CHQ>* cheques, std::string texto);
using RostalMovLogCOOFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, REG_DPL_LOGCOO* log,
                                   int32_t* resultado);
using RostalMapaResumoFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, REG_DPL_MAPA_RESUMO* mapa,
                                    const std::vector<REG_DPL_MR_ALIQ>* aliquotas);
using RostalTrocaOperadorFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, REG_DPL_TROCA_OPERADOR* troca,
                                       const std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>* formas);
using RostalLogCOOEcfFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t ecf, REG_DPL_LOGCOO* log);
// CuponsCentraisECF: the coupons of ECF `ecf` the central database holds
// with a fiscal coupon counter in (acimaDe, ate], in CCF order, each with
// its COO and stored status (0 sold, 1 cancelled, 2 invoiced); false when
// the database cannot be asked (not reachable, the session).
struct SCupomCentralECF {
    int32_t ccf = 0;
    int32_t coo = 0;
    int32_t status = 0;
};
using RostalCuponsCentraisECFFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t ecf,
                                           int32_t acimaDe, int32_t ate, std::vector<SCupomCentralECF>* cupons);
using RostalBuscaDadosEmpFilFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t filial,
                                          REG_DPL_CONTROLE* controle);
using RostalTesteConexaoFn = bool (*)();
// Why the central database cannot be reached (the connection's own text):
// false with the cause, true (nothing written) when it answers.
using RostalMotivoFalhaBaseFn = bool (*)(std::string* motivo);
// UltimaRecusa: whether the bridge's last entry called on this thread answered
// false because the central database holds another record under that key (a
// coupon, a Mapa Resumo, a posting): true with the text naming both records;
// false when that entry failed otherwise (the database not answering, the
// session) or did not fail.
using RostalUltimaRecusaFn = bool (*)(std::string* motivo);
using RostalCancelarCXFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t dia, uint16_t ecf,
                                    int32_t coo, int32_t* resultado);
using RostalBuscaPosFinCliFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, int32_t cliente,
                                        REG_DPL_POS_FIN_CLI* posicao, std::vector<REG_DPL_POS_FIN_CX>* movimentos);
using RostalPosFinCXFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, REG_DPL_POS_FIN_CX* parcela);
// The invoice of a coupon; the header's lPonteiroCliente comes back as the
// customer the coupon is invoiced to (a repeated request answers the first
// one, and false when it names another customer).
using RostalGeraNotaFiscalFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t filial, uint16_t operacao,
                                        uint16_t valor62, uint16_t valorECF126, uint16_t valorECF146,
                                        std::string numeroSerie, REG_DPL_CX_CC* cabecalho,
                                        const std::vector<REG_DPL_CX_CI>* itens,
                                        const std::vector<REG_DPL_CX_CP>* parcelas);

// Pre-sales. The reader fills the record and its two lists; a record read can
// be handed back with its cECFNF (only upwards), cStatus (never back to open),
// lNumeroCupom and iDataEmissaoCupom changed; every other byte and both lists
// are kept as stored. An order cancellation marks the stored pre-sale's order
// (see PreVendaCentral.h for how the central database applies both).
using RostalLePreVendaFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, uint32_t posicao, uint16_t ma,
                                    tagREG_JQ_APLPS* registro);
using RostalPreVendaFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, tagREG_JQ_APLPS registro);
