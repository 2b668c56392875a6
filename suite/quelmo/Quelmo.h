#pragma once
// libquelmo.so ("quelmo.dll"): the suite's trace library.
//
// Its first entry (the Windows library's ordinal 1) takes one text and
// appends it to the trace file $ZT_ROOT/log/quelmo.log. Shared objects have no
// ordinals, so the entry is looked up by the name below.
//
// The two trace entries append to $ZT_ROOT/log/trace.log: one takes a text,
// the other a printf-style format with its arguments. Both write the CP1252
// text as UTF-8 (the log is read outside the system), add nothing (a caller
// that wants a line ends its text with "\n"), create the folder when needed
// and ignore every failure: tracing never stops the caller. Numbers in the
// format follow the C library's formatting; callers trace texts and integers.
// Programs may link the library or look the entries up by name.
inline constexpr const char* kEntradaRastroQuelmo = "Quelmo_Rastro";
inline constexpr const char* kEntradaRastroTextoQuelmo = "Quelmo_RastroTexto";
inline constexpr const char* kEntradaRastroFormatadoQuelmo = "Quelmo_RastroFormatado";

using FuncaoRastroQuelmo = void (*)(const char* texto);
using FuncaoRastroTextoQuelmo = void (*)(const char* texto);
using FuncaoRastroFormatadoQuelmo = void (*)(const char* formato, ...);

extern "C" __attribute__((visibility("default"))) void Quelmo_Rastro(const char* texto);
extern "C" __attribute__((visibility("default"))) void Quelmo_RastroTexto(const char* texto);
extern "C" __attribute__((visibility("default"), format(printf, 1, 2))) void Quelmo_RastroFormatado(
    const char* formato, ...);
