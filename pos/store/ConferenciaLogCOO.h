#pragma once
// The COO log weighed against the coupons the files hold: each coupon the
// printer printed since the log began (its first entry, the copy a binding or
// an upload writes, names the last coupon before it) left an opening entry
// and, unless it was cancelled while open, a closing entry. A log cut (by
// bytes inside its last record or by whole records) or deleted loses them.
#include <cstdint>
#include <string>
#include <vector>

struct SEntradaAusenteLogCOO {
    int32_t coo = 0;
    int32_t ccf = 0;
    bool abertura = false;      // its opening entry (kind 5 or 19) is missing
    bool finalizacao = false;   // its closing entry (kind 18) is missing
};

struct SLogCOOIncompleto {
    std::string caminhoLog;
    bool ausente = false;   // no log file at all
    std::vector<SEntradaAusenteLogCOO> cupons;
    bool Vazio() const { return cupons.empty(); }
};

// One line per coupon whose entries the log lacks (empty when none).
std::vector<std::string> LinhasLogCOOIncompleto(const SLogCOOIncompleto& incompleto, int32_t ecf);
