#pragma once
// Pradex: the user service IZTHV_Usuario of the central database, as the
// servers see it: the company's users by code.
#include <cstddef>
#include <cstdint>

#include "suite/pradex/ConexaoPradex.h"

#pragma pack(push, 1)
// A user (256 bytes): named offsets filled, the rest zero.
struct tagREG_USUARIOPS {
    uint8_t cDados[256];
};
static_assert(sizeof(tagREG_USUARIOPS) == 256);
inline constexpr size_t kUsuarioCodigo = 0;     // u16 the user's code
inline constexpr size_t kUsuarioNome = 149;     // 40 characters, the name
inline constexpr size_t kUsuarioTamanhoNome = 40;
#pragma pack(pop)

class IZTHV_Usuario {
public:
    virtual ~IZTHV_Usuario() = default;
    // The company's user of that code; kPradexNaoEncontrado when the company
    // has no such user.
    virtual HRESULT LeUsuario(uint16_t codigo, tagREG_USUARIOPS* usuario) = 0;
};

class CConexaoUsuario : public CConexaoPradex, public IZTHV_Usuario {
public:
    using CConexaoPradex::Inicializa;
    IZTHV_Usuario* GetInterface() { return EstaAberta() ? this : nullptr; }

    HRESULT LeUsuario(uint16_t codigo, tagREG_USUARIOPS* usuario) override;
};
