#pragma once
// What liblumeta.so exports for its callers. The library is built with default
// visibility (the foundation inside it must stay one copy per process, shared
// with the program that loads it), so the mark documents the interface rather
// than hiding the rest.
#define LUMETA_API __attribute__((visibility("default")))
