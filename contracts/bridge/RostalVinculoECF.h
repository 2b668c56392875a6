#pragma once
// The bridge's entry that keeps one till on each ECF (librostal.so, exported
// as "_ROSTAL_DPL_VinculaECFCaixa"): the central database records which till
// holds each ECF of a company. A till binds the ECF of its printer only while
// no other till holds it; bound, it holds that ECF alone (one it held before
// is let go).
//   caixa  the till asking: its computer, its installation folder and, after
//          kMarcaIdentificadorCaixa, its installation's identifier, which
//          alone tells one till from another (a binding written before tills
//          had one names computer and folder only)
//   outro  on a refusal, the till that holds the ECF
// True when the ECF is now this till's; false with `outro` filled when another
// till holds it, false with `outro` empty when the central database could not
// say (not reachable, the session unknown).
#include <cstdint>
#include <string>

using RostalVinculaECFCaixaFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t ecf,
                                         std::string caixa, std::string* outro);

// Between a till's computer and folder and its installation's identifier.
inline constexpr const char* kMarcaIdentificadorCaixa = ", identificador ";

// "_ROSTAL_DPL_LiberaECFCaixa": lets go of the ECF's binding while the till
// `dono` (as VinculaECFCaixa named it) holds it: a till replaced that will
// never bind again. The caller checks the user's right first. True when the
// binding is gone (or was).
using RostalLiberaECFCaixaFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t ecf,
                                        std::string dono);
