#pragma once
// How a maker library exports its functions over the simulated printer.
// A maker library is built with hidden visibility; each of its functions is
// declared once with ZT_MAKER_EXPORT(name, (parameters), expression), where the
// expression computes the maker's answer (an int) from the parameters.
#include <string>

#include "devices/ecf/EcfSim.h"
#include "platform/win/ExcecaoCapturada.h"

namespace ecfsim {

// Runs one maker function on the printer of that brand and port: takes the
// printer (lock and load), answers `noAnswer` when the disk refuses or the
// control file makes the printer silent, else runs body(CEcfSim&) for the
// maker's answer and commits when the command printed or changed the state.
template <class Body>
int RunOnPrinter(Brand brand, const std::string& port, int noAnswer, Body&& body) {
    CEcfSession s(brand, port);
    if (!s.Ok() || s.Ctl().silent) return noAnswer;
    std::string before = SerializeState(s.State());
    int answer = body(s.Sim());
    bool printed = !s.Sim().TapeOut().empty() || !s.Sim().JournalOut().empty();
    if ((printed || SerializeState(s.State()) != before) && !s.Commit()) return noAnswer;
    return answer;
}

}  // namespace ecfsim

// Declares one exported maker function. Its symbol is an indirect function: the
// loader asks ZtResolve_<name> for the address each time the function is looked
// up by name, and a function that the control file lists as missing resolves to
// null, so GetProcAddress fails for it exactly as for an older library.
#define ZT_MAKER_EXPORT(name, params, call)                                                      \
    namespace {                                                                                 \
    int Impl_##name params noexcept {                                                           \
        try {                                                                                   \
            if (auto injected = ecfsim::TakeInjectedFailure(#name)) return *injected;           \
            ecfsim::CAnswerShapeScope shape(ecfsim::TakeAnswerShape(#name));                    \
            return call;                                                                        \
        } catch (...) {                                                                         \
            RegistraExcecaoCapturada("ecfsim: " #name);                                         \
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
