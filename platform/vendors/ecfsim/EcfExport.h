#pragma once
// How a maker library exports its functions over the simulated printer.
// A maker library is built with hidden visibility; each of its functions is
// declared once with ZT_MAKER_EXPORT(name, (parameters), expression), where the
// expression computes the maker's answer (an int) from the parameters.
#include "platform/vendors/ecfsim/EcfSim.h"

// Declares one exported maker function. Its symbol is an indirect function: the
// loader asks ZtResolve_<name> for the address each time the function is looked
// up by name, and a function that the control file lists as missing resolves to
// null, so GetProcAddress fails for it exactly as for an older library.
#define ZT_MAKER_EXPORT(name, params, call)                                                      \
    namespace {                                                                                 \
    int Impl_##name params noexcept {                                                           \
        try {                                                                                   \
            if (auto injected = ecfsim::TakeInjectedFailure(#name)) return *injected;           \
            return call;                                                                        \
        } catch (...) {                                                                         \
            return 0;                                                                           \
        }                                                                                       \
    }                                                                                           \
    }                                                                                           \
    using ZtFn_##name = int params;                                                             \
    extern "C" ZtFn_##name* ZtResolve_##name() {                                                \
        return ecfsim::FunctionPresent(#name) ? &Impl_##name : nullptr;                         \
    }                                                                                           \
    extern "C" __attribute__((visibility("default"))) int name params                           \
        __attribute__((ifunc("ZtResolve_" #name)));
