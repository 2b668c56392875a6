#pragma once
// The bridge's entry that keeps one till on each ECF (librostal.so, exported
// as "_ROSTAL_DPL_VinculaECFCaixa"): the central database records which till
// holds each ECF of a company. A till binds the ECF of its printer only while
// no other till holds it; bound, it holds that ECF alone (one it held before
// is let go).
//   caixa  the till asking: its computer and installation folder
//   outro  on a refusal, the till that holds the ECF
// True when the ECF is now this till's; false with `outro` filled when another
// till holds it, false with `outro` empty when the central database could not
// say (not reachable, the session unknown).
#include <cstdint>
#include <string>

using RostalVinculaECFCaixaFn = bool (*)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t ecf,
                                         std::string caixa, std::string* outro);
