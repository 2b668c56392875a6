#pragma once
// The profiler interface of the suite's objects: who they work for. Objects
// that rest on CZTInicializador answer it from what Inicializa gave them.
#include <cstdint>
#include <string>

class IZTHV_Profiler {
public:
    virtual ~IZTHV_Profiler() = default;
    virtual std::string GetEmpresa() const = 0;
    virtual int16_t GetUsuario() const = 0;
    virtual int32_t GetNumeroSessao() const = 0;
};
