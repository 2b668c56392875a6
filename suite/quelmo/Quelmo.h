#pragma once
// libquelmo.so ("quelmo.dll"): the suite's trace library. Its one entry (the
// Windows library's ordinal 1) takes one text and appends it to the trace
// file $ZT_ROOT/log/quelmo.log. Shared objects have no ordinals, so the entry
// is looked up by the name below.
inline constexpr const char* kEntradaRastroQuelmo = "Quelmo_Rastro";

using FuncaoRastroQuelmo = void (*)(const char* texto);

extern "C" __attribute__((visibility("default"))) void Quelmo_Rastro(const char* texto);
