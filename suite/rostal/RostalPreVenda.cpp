// Pre-sales for the till: read with their items and parcels, rewritten after
// a coupon was issued or cancelled from them, and their order cancelled.
#include <string>

#include "suite/centraldb/PreVendaCentral.h"
#include "contracts/bridge/Rostal.h"
#include "suite/rostal/RostalComum.h"

// Clears the record before opening the connection, so after a refused session the caller holds an
// empty pre-sale and not the previous one. A null record is answered false first.
ROSTAL_ENTRADA(LePreVendaECF)(std::string empresa, uint16_t usuario, int32_t sessao, uint32_t posicao, uint16_t ma,
                              tagREG_JQ_APLPS* registro) {
    return RostalProtegido("LePreVendaECF", [&] {
        if (!registro) return false;
        *registro = tagREG_JQ_APLPS{};
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        return LePreVendaCentral(c.Base(), empresa, posicao, ma, registro);
    });
}

// Takes the record by value: what the rewrite merges or refuses shows only in the answer and in a
// later LePreVendaECF.
ROSTAL_ENTRADA(GravaPreVendaECF)(std::string empresa, uint16_t usuario, int32_t sessao, tagREG_JQ_APLPS registro) {
    return RostalProtegido("GravaPreVendaECF", [&] {
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        return RegravaPreVendaCentral(c.Base(), empresa, registro);
    });
}

// A true answer may also mean there was nothing to cancel, as for a pre-sale stored without an
// order.
ROSTAL_ENTRADA(AtualizaPedidoCancelado)(std::string empresa, uint16_t usuario, int32_t sessao, tagREG_JQ_APLPS registro) {
    return RostalProtegido("AtualizaPedidoCancelado", [&] {
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        return CancelaPedidoPreVendaCentral(c.Base(), empresa, registro);
    });
}
