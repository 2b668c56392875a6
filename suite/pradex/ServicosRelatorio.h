#pragma once
// Two services of the back office that the cash server's reports call, COM
// classes created by class id:
//
//   IZTServicoGrade      the text of a grid item (grid kind, item) at byte 11
//                        of a 64-byte record
//   IZTDocumentoPedido   an order's document; its number is the text at byte
//                        872. The document crosses as a value holding its
//                        lists, so nothing is freed by hand. The numbers of
//                        many orders' documents are read in one call
//                        (LeNumerosDocumentos), one read of the base for all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/com/ComInterface.h"
#include "platform/com/Guid.h"

constexpr CLSID CLSID_ZTServicoGrade = {0x6A2F8B10, 0x3D41, 0x4C2E, {0x8B, 0x19, 0x5E, 0x07, 0x91, 0x3A, 0xC4, 0x21}};
constexpr IID IID_IZTServicoGrade = {0x6A2F8B11, 0x3D41, 0x4C2E, {0x8B, 0x19, 0x5E, 0x07, 0x91, 0x3A, 0xC4, 0x21}};
constexpr CLSID CLSID_ZTDocumentoPedido = {0x6A2F8B20, 0x3D41, 0x4C2E, {0x8B, 0x19, 0x5E, 0x07, 0x91, 0x3A, 0xC4, 0x22}};
constexpr IID IID_IZTDocumentoPedido = {0x6A2F8B21, 0x3D41, 0x4C2E, {0x8B, 0x19, 0x5E, 0x07, 0x91, 0x3A, 0xC4, 0x22}};

#pragma pack(push, 1)
// A grid item's text (64 bytes).
struct REG_TEXTO_GRADEPS {
    uint8_t cDados[64];
};
static_assert(sizeof(REG_TEXTO_GRADEPS) == 64);
inline constexpr size_t kTextoGrade = 11;            // 51 characters
inline constexpr size_t kTextoGradeTamanho = 51;

// Initialisation of the order document service (40 bytes).
struct REG_DOCUMENTO_INICIALIZACAO {
    char cEmpresa[28];      // 0 at most 27 characters, zero-filled
    uint16_t iUsuario;      // 28
    int32_t lSessao;        // 30
    uint8_t cZeros[6];      // 34
};
static_assert(sizeof(REG_DOCUMENTO_INICIALIZACAO) == 40);
static_assert(offsetof(REG_DOCUMENTO_INICIALIZACAO, lSessao) == 30);

// The fixed part of an order document (2188 bytes); its lists follow it.
struct REG_DOCUMENTO_PEDIDO_FIXO {
    uint8_t cDados[2188];
};
static_assert(sizeof(REG_DOCUMENTO_PEDIDO_FIXO) == 2188);
inline constexpr size_t kDocumentoPedidoQtdItens = 838;    // u16 the number of items
inline constexpr size_t kDocumentoPedidoQtdParcelas = 840; // u16
inline constexpr size_t kDocumentoPedidoQtdEntradas = 842; // u16
inline constexpr size_t kDocumentoPedidoNumero = 872;      // 21 characters, the document number
inline constexpr size_t kDocumentoPedidoTamanhoNumero = 21;
// An entry of 32 bytes of a document's or an item's lists.
struct REG_DOCUMENTO_ENTRADAPS {
    uint8_t cDados[32];
};
static_assert(sizeof(REG_DOCUMENTO_ENTRADAPS) == 32);
// The fixed part of a document item (1508 bytes).
struct REG_DOCUMENTO_ITEM_FIXO {
    uint8_t cDados[1508];
};
static_assert(sizeof(REG_DOCUMENTO_ITEM_FIXO) == 1508);

// The number of one order's document, as a call for many answers it (32 bytes).
struct REG_NUMERO_DOCUMENTO_PEDIDO {
    int32_t lChavePedido;   // 0 the order key asked for
    int32_t lResultado;     // 4 the HRESULT LeDocumento gives for it (S_OK, kPradexNaoEncontrado)
    char cNumero[24];       // 8 the document number (at most 20 characters), zero-filled; empty unless S_OK
};
static_assert(sizeof(REG_NUMERO_DOCUMENTO_PEDIDO) == 32);
#pragma pack(pop)

// The most order keys one LeNumerosDocumentos call takes.
inline constexpr size_t kMaxChavesDocumentos = 4096;

struct REG_DOCUMENTO_ITEMPS {
    REG_DOCUMENTO_ITEM_FIXO fixo{};
    std::vector<REG_DOCUMENTO_ENTRADAPS> entradas;   // the count at 300 of the fixed part
};
template <>
struct ZtComCampos<REG_DOCUMENTO_ITEMPS> {
    static constexpr auto campos = std::make_tuple(&REG_DOCUMENTO_ITEMPS::fixo, &REG_DOCUMENTO_ITEMPS::entradas);
};

// An order document: the fixed part, its items, entries and instalments.
struct REG_DOCUMENTO_PEDIDOPS {
    REG_DOCUMENTO_PEDIDO_FIXO fixo{};
    std::vector<REG_DOCUMENTO_ITEMPS> itens;
    std::vector<REG_DOCUMENTO_ENTRADAPS> entradas;
    std::vector<REG_DOCUMENTO_ENTRADAPS> parcelas;
    // The document number (text at 872).
    std::string Numero() const;
};
template <>
struct ZtComCampos<REG_DOCUMENTO_PEDIDOPS> {
    static constexpr auto campos = std::make_tuple(&REG_DOCUMENTO_PEDIDOPS::fixo, &REG_DOCUMENTO_PEDIDOPS::itens,
                                                   &REG_DOCUMENTO_PEDIDOPS::entradas, &REG_DOCUMENTO_PEDIDOPS::parcelas);
};

class IZTServicoGrade : public IUnknown {
public:
    virtual HRESULT Inicializa(const std::string& bsEmpresa, uint16_t iUsuario, int32_t lSessao) = 0;
    // S_OK with the text at 11; kPradexNaoEncontrado (and zeros) for an item the grid has not.
    virtual HRESULT LeTextoGrade(uint16_t iTipoGrade, uint16_t iItemGrade, REG_TEXTO_GRADEPS* pRegTexto) = 0;
};

class IZTDocumentoPedido : public IUnknown {
public:
    virtual HRESULT Inicializa(const REG_DOCUMENTO_INICIALIZACAO& regInicializacao) = 0;
    // The document of an order key; `lVersao` is -1.
    virtual HRESULT LeDocumento(int32_t lChavePedido, int32_t lVersao, REG_DOCUMENTO_PEDIDOPS* pRegDocumento) = 0;
    // The document numbers of the order keys (at most kMaxChavesDocumentos,
    // else E_INVALIDARG), in their order, one entry a key, each as
    // LeDocumento would answer it; read together, so a report asks once for
    // the orders of many coupons. A failure of the read itself answers its
    // HRESULT with no entry.
    virtual HRESULT LeNumerosDocumentos(const std::vector<int32_t>& chaves,
                                        std::vector<REG_NUMERO_DOCUMENTO_PEDIDO>* numeros) = 0;
};

class CZTServicoGradeProxy;
class CZTDocumentoPedidoProxy;

template <>
struct ZtComInterface<IZTServicoGrade> {
    static constexpr IID iid = IID_IZTServicoGrade;
    static constexpr auto metodos = std::make_tuple(&IZTServicoGrade::Inicializa, &IZTServicoGrade::LeTextoGrade);
    using Proxy = CZTServicoGradeProxy;
};
class CZTServicoGradeProxy final : public CZtComProxy<IZTServicoGrade> {
public:
    HRESULT Inicializa(const std::string& e, uint16_t u, int32_t s) override { return Chama<0>(e, u, s); }
    HRESULT LeTextoGrade(uint16_t g, uint16_t i, REG_TEXTO_GRADEPS* r) override { return Chama<1>(g, i, r); }
};

template <>
struct ZtComInterface<IZTDocumentoPedido> {
    static constexpr IID iid = IID_IZTDocumentoPedido;
    static constexpr auto metodos = std::make_tuple(&IZTDocumentoPedido::Inicializa, &IZTDocumentoPedido::LeDocumento,
                                                    &IZTDocumentoPedido::LeNumerosDocumentos);
    using Proxy = CZTDocumentoPedidoProxy;
};
class CZTDocumentoPedidoProxy final : public CZtComProxy<IZTDocumentoPedido> {
public:
    HRESULT Inicializa(const REG_DOCUMENTO_INICIALIZACAO& r) override { return Chama<0>(r); }
    HRESULT LeDocumento(int32_t c, int32_t v, REG_DOCUMENTO_PEDIDOPS* d) override { return Chama<1>(c, v, d); }
    HRESULT LeNumerosDocumentos(const std::vector<int32_t>& c, std::vector<REG_NUMERO_DOCUMENTO_PEDIDO>* n) override {
        return Chama<2>(c, n);
    }
};
