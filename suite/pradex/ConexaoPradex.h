#pragma once
// Pradex: the servers' connections to the central database. A connection
// opens with the company, the user and the session of its client and is let
// in only when the session belongs to that company and the user is one of
// the company's users; then it answers from the company's rows.
//
//   CConexaoFilial    branch service IZTCN_Filial: the branch records and the
//                     integration period
//   CConexaoEmissora  ECF register IZTHV_Emissora: the ECF records
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

class CBaseCentral;

// Failures of a connection (negative HRESULTs).
// The central database cannot be opened or read.
inline const HRESULT kPradexBaseIndisponivel = static_cast<HRESULT>(0x80004005u);  // E_FAIL
// The session is unknown, of another company, or the user is not the company's.
inline const HRESULT kPradexSessaoRecusada = static_cast<HRESULT>(0x80070005u);    // E_ACCESSDENIED
// The connection is not open.
inline const HRESULT kPradexNaoAberta = static_cast<HRESULT>(0x8000FFFFu);         // E_UNEXPECTED
// The record asked for does not exist.
inline const HRESULT kPradexNaoEncontrado = static_cast<HRESULT>(0x80040859u);

#pragma pack(push, 1)
// A branch (4818 bytes): named offsets filled, the rest zero.
struct tagREG_FILIALPS {
    uint8_t cDados[4818];
};
static_assert(sizeof(tagREG_FILIALPS) == 4818);
inline constexpr size_t kFilialCodigo = 0;     // u16 branch code
inline constexpr size_t kFilialNome = 2;       // 60 characters
inline constexpr size_t kFilialEstado = 686;   // 2 characters, the state (UF)

// An ECF of the register (512 bytes): named offsets filled, the rest zero.
struct tagREG_EMISSORPS {
    uint8_t cDados[512];
};
static_assert(sizeof(tagREG_EMISSORPS) == 512);
inline constexpr size_t kEmissoraPosicao = 48;        // i32 the ECF's position
inline constexpr size_t kEmissoraFilial = 92;         // u16 branch
inline constexpr size_t kEmissoraNumeroCaixa = 94;    // u16 cash number
inline constexpr size_t kEmissoraNumeroSerie = 206;   // 20 characters, the serial number
inline constexpr size_t kEmissoraTamanhoSerie = 20;
#pragma pack(pop)

// The integration period record (10 bytes): first and last day numbers at 4 and 6.
inline constexpr size_t kPeriodoTamanho = 10;
inline constexpr size_t kPeriodoInicial = 4;
inline constexpr size_t kPeriodoFinal = 6;

class CConexaoPradex {
public:
    CConexaoPradex();
    virtual ~CConexaoPradex();
    CConexaoPradex(const CConexaoPradex&) = delete;
    CConexaoPradex& operator=(const CConexaoPradex&) = delete;

    // Opens the central database and checks the session; S_OK or a failure above.
    HRESULT Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao);
    void Finaliza();
    bool EstaAberta() const { return m_base != nullptr; }

protected:
    // Customers' chart: read over the connection that holds it.
    friend class CPlanoClientes;
    std::unique_ptr<CBaseCentral> m_base;
    std::string m_empresa;
};

class IZTCN_Filial {
public:
    virtual ~IZTCN_Filial() = default;
    // The company's integration period: the first branch's days at 4 and 6.
    virtual HRESULT LePeriodoIntegracao(uint8_t* periodo10) = 0;
    virtual HRESULT LeFilial(uint16_t codigo, tagREG_FILIALPS* filial) = 0;
};

class CConexaoFilial : public CConexaoPradex, public IZTCN_Filial {
public:
    // The fourth argument (whether the branch list is kept) changes nothing here.
    HRESULT Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao, bool manterLista);
    IZTCN_Filial* GetInterface() { return EstaAberta() ? this : nullptr; }

    HRESULT LePeriodoIntegracao(uint8_t* periodo10) override;
    HRESULT LeFilial(uint16_t codigo, tagREG_FILIALPS* filial) override;
};

class IZTHV_Emissora {
public:
    virtual ~IZTHV_Emissora() = default;
    // Every ECF of the company, in position order.
    virtual HRESULT LeTodas(std::vector<tagREG_EMISSORPS>* lista) = 0;
};

class CConexaoEmissora : public CConexaoPradex, public IZTHV_Emissora {
public:
    using CConexaoPradex::Inicializa;
    IZTHV_Emissora* GetInterface() { return EstaAberta() ? this : nullptr; }

    HRESULT LeTodas(std::vector<tagREG_EMISSORPS>* lista) override;
};
