#pragma once
// Pradex: the customers of the central database as the master-data server
// reads them.
//
//   CConexaoPlano    the chart of the customers' accounts IZTHV_Plano: the
//                    index "X" (every customer in code order) and the account
//                    at a position
//   CConexaoCliente  the customer register IZTHV_CFRT: the registration
//                    record by its pointer, the address of the one read last,
//                    the extra information by key; and the chart, as above
//
// Only the bytes named below are filled; the rest of each record is zero.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "suite/pradex/ConexaoPradex.h"

#pragma pack(push, 1)
// An entry of an index of the chart (18 bytes): the low 24 bits of the first
// word are the account's position, then its 14-character key.
struct _REGCON_INDEXPS {
    uint32_t ulPosicao;
    char cChave[14];
};
static_assert(sizeof(_REGCON_INDEXPS) == 18);

// An account of the customers' chart (208 bytes).
struct tagREG_PLANOPS {
    uint8_t cDados[208];
};
static_assert(sizeof(tagREG_PLANOPS) == 208);
inline constexpr size_t kPlanoCadastro = 8;     // i32 pointer to the registration record
inline constexpr size_t kPlanoCodigo = 46;      // 12 characters, the customer's code
inline constexpr size_t kPlanoNome = 58;        // 52 characters
inline constexpr size_t kPlanoTipo = 110;       // 'A' an account that sells, 'S' a summary account
inline constexpr size_t kPlanoCgcCpf = 112;     // 20 characters
inline constexpr size_t kPlanoHabilitada = 166; // 'S' enabled for the point of sale
inline constexpr size_t kPlanoMarca1 = 177;     // u8, not 0: withdrawn
inline constexpr size_t kPlanoMarca2 = 178;     // u8, not 0: under review

// A customer's registration record (1348 bytes).
struct tagREG_CFRTPS {
    uint8_t cDados[1348];
};
static_assert(sizeof(tagREG_CFRTPS) == 1348);
inline constexpr size_t kCadastroCredito = 16;         // money, credit limit
inline constexpr size_t kCadastroChaveInformacao = 116; // i32 key of the extra information
inline constexpr size_t kCadastroDataLimite = 148;     // u16 day number
inline constexpr size_t kCadastroDataCliente = 152;    // u16 day number
inline constexpr size_t kCadastroCondPagto = 204;      // u16
inline constexpr size_t kCadastroFormaPagto = 206;     // u16
inline constexpr size_t kCadastroTabProduto = 208;     // u16
inline constexpr size_t kCadastroTabServico = 210;     // u16
inline constexpr size_t kCadastroSituacao = 1282;      // u8 flags, bit 2 (0x04) sale blocked
inline constexpr uint8_t kCadastroVendaBloqueada = 0x04;

// A customer's address (488 bytes).
struct tagREG_CFRT_ENDERECOPS {
    uint8_t cDados[488];
};
static_assert(sizeof(tagREG_CFRT_ENDERECOPS) == 488);
inline constexpr size_t kEnderecoNumero = 4;       // u32 street number
inline constexpr size_t kEnderecoCaixaPostal = 8;  // u32 post-office box
inline constexpr size_t kEnderecoCEP = 12;         // u32 postcode
inline constexpr size_t kEnderecoRua = 56;         // 42 characters
inline constexpr size_t kEnderecoBairro1 = 98;     // 44 characters
inline constexpr size_t kEnderecoBairro2 = 142;    // 44 characters
inline constexpr size_t kEnderecoCidade = 278;     // 60 characters
inline constexpr size_t kEnderecoEstado = 398;     // 2 characters
inline constexpr size_t kEnderecoTamanhoTexto = 42;
inline constexpr size_t kEnderecoTamanhoBairro = 44;
inline constexpr size_t kEnderecoTamanhoCidade = 60;

// A customer's extra information (252 bytes): a text at 0.
struct tagREG_CFRT_INFOPS {
    uint8_t cDados[252];
};
static_assert(sizeof(tagREG_CFRT_INFOPS) == 252);

// --- A customer's whole record as the reports read it
// A customer with its address (3578 bytes).
struct ZTCFRT {
    uint8_t cDados[3578];
};
static_assert(sizeof(ZTCFRT) == 3578);
inline constexpr size_t kCfrtNome = 984;           // 51 characters
inline constexpr size_t kCfrtTamanhoNome = 51;
inline constexpr size_t kCfrtCodigo = 1068;        // 31 characters
inline constexpr size_t kCfrtTamanhoCodigo = 31;
inline constexpr size_t kCfrtCnpjCpf = 1184;       // 19 characters
inline constexpr size_t kCfrtTamanhoCnpjCpf = 19;
inline constexpr size_t kCfrtNumero = 2584;        // i32 house number (0: none)
inline constexpr size_t kCfrtEndereco = 2610;      // 41 characters
inline constexpr size_t kCfrtTamanhoEndereco = 41;
inline constexpr size_t kCfrtCidade = 2652;        // 39 characters
inline constexpr size_t kCfrtTamanhoCidade = 39;
inline constexpr size_t kCfrtBairro = 2938;        // 21 characters
inline constexpr size_t kCfrtTamanhoBairro = 21;
inline constexpr size_t kCfrtEstado = 3058;        // 2 characters, the state (UF)
// Sales and cash reports: further texts and the representative.
inline constexpr size_t kCfrtInscricao = 1132;     // 24 characters, state registration
inline constexpr size_t kCfrtContato = 2862;       // 31 characters
inline constexpr size_t kCfrtComplemento = 2894;   // 22 characters
inline constexpr size_t kCfrtCep = 2960;           // 9 characters
inline constexpr size_t kCfrtTelefone1 = 2978;     // three phone numbers, 12 bytes apart (11 characters)
inline constexpr size_t kCfrtDdd1 = 3034;          // their three area codes, 8 bytes apart (7 characters)
inline constexpr size_t kCfrtRepresentante = 3344; // i32 the representative's customer pointer (0: none)
// --- end of a customer's whole record
#pragma pack(pop)

class IZTHV_Plano {
public:
    virtual ~IZTHV_Plano() = default;
    // Number of entries of an index; only "X" exists (every account in code order).
    virtual HRESULT QuantidadeIndice(const std::string& indice, int32_t reservado, int32_t* quantidade) = 0;
    // The entries of an index, at most `quantidade` of them.
    virtual HRESULT LeIndice(const std::string& indice, int32_t quantidade, std::vector<_REGCON_INDEXPS>* entradas) = 0;
    // The account at a position (the customer's position in the central database).
    virtual HRESULT LeConta(int32_t posicao, tagREG_PLANOPS* conta) = 0;
};

class IZTHV_CFRT {
public:
    virtual ~IZTHV_CFRT() = default;
    // The registration record by its pointer; `reservado` must be 0.
    virtual HRESULT LeCadastro(int32_t ponteiro, tagREG_CFRTPS* cadastro, int32_t reservado) = 0;
    // The address of the registration record read last; `reservado` must be 0.
    virtual HRESULT LeEndereco(int32_t reservado, tagREG_CFRT_ENDERECOPS* endereco) = 0;
    // The extra information by its key.
    virtual HRESULT LeInformacaoExtra(int32_t chave, tagREG_CFRT_INFOPS* informacao) = 0;
};

// The chart of the customers' accounts over an open connection.
class CPlanoClientes : public IZTHV_Plano {
public:
    explicit CPlanoClientes(const CConexaoPradex& conexao) : m_conexao(conexao) {}
    HRESULT QuantidadeIndice(const std::string& indice, int32_t reservado, int32_t* quantidade) override;
    HRESULT LeIndice(const std::string& indice, int32_t quantidade, std::vector<_REGCON_INDEXPS>* entradas) override;
    HRESULT LeConta(int32_t posicao, tagREG_PLANOPS* conta) override;

private:
    const CConexaoPradex& m_conexao;
};

class CConexaoPlano : public CConexaoPradex {
public:
    // `tipo` "C" is the chart of the customers, the only one served; the
    // other two arguments are the chart's level and branch ("0").
    HRESULT Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao, const std::string& tipo,
                       const std::string& nivel, const std::string& filial);
    IZTHV_Plano* GetInterface() { return EstaAberta() ? &m_plano : nullptr; }

private:
    CPlanoClientes m_plano{*this};
};

class CConexaoCliente : public CConexaoPradex, public IZTHV_CFRT {
public:
    using CConexaoPradex::Inicializa;
    IZTHV_CFRT* GetInterface() { return EstaAberta() ? this : nullptr; }
    IZTHV_Plano* GetInterfacePlano() { return EstaAberta() ? &m_plano : nullptr; }

    HRESULT LeCadastro(int32_t ponteiro, tagREG_CFRTPS* cadastro, int32_t reservado) override;
    HRESULT LeEndereco(int32_t reservado, tagREG_CFRT_ENDERECOPS* endereco) override;
    HRESULT LeInformacaoExtra(int32_t chave, tagREG_CFRT_INFOPS* informacao) override;
    // --- A customer's whole record as the reports read it: by the customer's pointer; `reservado` must be 0.
    HRESULT Le(int32_t ponteiro, ZTCFRT* cliente, int32_t reservado);

private:
    CPlanoClientes m_plano{*this};
    // The customer whose registration record was read last (0: none).
    long long m_ultimoCliente = 0;
};

// --- Sales and cash reports: a representative is a customer record of its own.
class CConexaoRepresentante : public CConexaoCliente {};
// The customers, suppliers, representatives and carriers group: the same records.
class CConexaoCFRTGrupo : public CConexaoCliente {};
// --- end of representatives
