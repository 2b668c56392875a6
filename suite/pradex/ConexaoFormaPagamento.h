#pragma once
// Pradex: the document service IZTHV_Documento of the central database
// (CConexaoQuorvo), and its payment-form connection: the company's payment
// forms by position.
#include <cstddef>
#include <cstdint>

#include "suite/pradex/ConexaoPradex.h"

#pragma pack(push, 1)
// A payment form (280 bytes): named offsets filled, the rest zero.
struct tagREG_FORMA_PAGAMENTOPS {
    uint8_t cDados[280];
};
static_assert(sizeof(tagREG_FORMA_PAGAMENTOPS) == 280);
inline constexpr size_t kFormaPagamentoPosicao = 0;   // i32 the form's position
inline constexpr size_t kFormaPagamentoNome = 8;      // 30 characters, the name
inline constexpr size_t kFormaPagamentoTamanhoNome = 30;

// --- Sales and cash reports: a payment form as the reports read it (278 bytes).
struct _REG_DOCUMENTOPS {
    uint8_t cDados[278];
};
static_assert(sizeof(_REG_DOCUMENTOPS) == 278);
inline constexpr size_t kDocumentoNome = 8;      // 51 characters
inline constexpr size_t kDocumentoTamanhoNome = 51;
inline constexpr size_t kDocumentoCodigo = 60;   // 11 characters: the form's pointer in decimal
inline constexpr size_t kDocumentoTamanhoCodigo = 11;
// --- end of a payment form as the reports read it
#pragma pack(pop)

class IZTHV_Documento {
public:
    virtual ~IZTHV_Documento() = default;
    // The company's payment form at that position; kPradexNaoEncontrado when
    // there is none.
    virtual HRESULT LeFormaPagamento(int32_t posicao, tagREG_FORMA_PAGAMENTOPS* forma) = 0;
};

class CConexaoQuorvo : public CConexaoPradex, public IZTHV_Documento {
public:
    using CConexaoPradex::Inicializa;
    IZTHV_Documento* GetInterface() { return EstaAberta() ? this : nullptr; }

    HRESULT LeFormaPagamento(int32_t posicao, tagREG_FORMA_PAGAMENTOPS* forma) override;
    // --- Sales and cash reports: the payment form of that pointer.
    HRESULT Le(int32_t ponteiro, _REG_DOCUMENTOPS* documento);
};

class CConexaoFormaPagamento : public CConexaoQuorvo {};
