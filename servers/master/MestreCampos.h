#pragma once
// Field copies between the fixed bytes of an interface record and its disk
// record, shared by the master-data server's stores.
#include <cstddef>
#include <cstdint>
#include <cstring>

template <class T>
inline T LeCampoRegistro(const uint8_t* d, size_t offset) {
    T v{};
    std::memcpy(&v, d + offset, sizeof v);
    return v;
}
template <class T>
inline void PoeCampoRegistro(uint8_t* d, size_t offset, const T& v) {
    std::memcpy(d + offset, &v, sizeof v);
}
// One field: its offset in the interface record, on disk, and its width.
struct CampoRegistro {
    size_t interface;
    size_t disco;
    size_t largura;
};
template <size_t N>
inline void CopiaParaDisco(const CampoRegistro (&campos)[N], const uint8_t* interface, uint8_t* disco) {
    for (const CampoRegistro& c : campos) std::memcpy(disco + c.disco, interface + c.interface, c.largura);
}
template <size_t N>
inline void CopiaDoDisco(const CampoRegistro (&campos)[N], const uint8_t* disco, uint8_t* interface) {
    for (const CampoRegistro& c : campos) std::memcpy(interface + c.interface, disco + c.disco, c.largura);
}
