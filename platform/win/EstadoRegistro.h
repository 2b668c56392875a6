#pragma once
// What the registry store is before a program opens it (opening it makes an
// empty one where none is): a program that finds it gone or unreadable says
// so instead of taking it for a new computer's.
#include <string>

enum class EEstadoRegistro {
    Ausente,    // no store at $ZT_ROOT/registry.db
    Ilegivel,   // a file there that is no readable store (zero-filled, cut, another file)
    Integro,    // a store whose keys and values can be read
};

// The store's path ($ZT_ROOT/registry.db).
std::string CaminhoArmazenamentoRegistro();
// The store's state, without creating or changing it; for an unreadable one
// the reason (SQLite's) in `motivo` when given. Its keys and values are read
// through, so a store cut short whose pages are gone is unreadable too.
EEstadoRegistro EstadoArmazenamentoRegistro(std::string* motivo = nullptr);
