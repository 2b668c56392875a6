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
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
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
// --- Sales and cash reports: the branch as the reports read it
inline constexpr size_t kFilialNumero = 4;          // u16 branch number
inline constexpr size_t kFilialNomeRelatorio = 372; // 41 characters
inline constexpr size_t kFilialTamanhoNomeRelatorio = 41;
// --- end of the branch as the reports read it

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
// --- Sales and cash reports: the ECF's nature pointers and register text
inline constexpr size_t kEmissoraNaturezaProduto = 96;      // u16 products
inline constexpr size_t kEmissoraNaturezaEspecial = 98;     // u16 products with the flag at 390 set
inline constexpr size_t kEmissoraNaturezaSubstituicao = 100; // u16 products of tax situation 'F'
inline constexpr size_t kEmissoraNaturezaServico = 102;     // u16 services
inline constexpr size_t kEmissoraTexto = 144;               // 11 characters
inline constexpr size_t kEmissoraTamanhoTexto = 11;

// The kinds of system the company uses (64 bytes): byte i is 1 when kind i is in use.
struct TIPOS_SISTEMAS {
    uint8_t cTipos[64];
};
static_assert(sizeof(TIPOS_SISTEMAS) == 64);
// Byte of the order document service.
inline constexpr size_t kTipoSistemaDocumentoPedido = 25;
// --- end of the ECF's nature pointers and register text
#pragma pack(pop)

// The integration period record (10 bytes): first and last day numbers at 4 and 6.
inline constexpr size_t kPeriodoTamanho = 10;
inline constexpr size_t kPeriodoInicial = 4;
inline constexpr size_t kPeriodoFinal = 6;

// --- Reads counted per record kind: the reports' tests and benchmarks compare
// them with the distinct records a report needs.
void ContaLeituraPradex(const char* tipo);
uint64_t LeiturasPradex(const std::string& tipo);
// Every kind's count, summed.
uint64_t TotalLeiturasPradex();
void ZeraLeiturasPradex();
// --- end of reads counted per record kind

// The central database as this process's objects share it: a small pool of
// connections (kMaxConexoesBaseCentral at most, whatever the number of
// objects), each lent to one thread for one read or write of a connection
// (CUsoBase) and given back at its end. An object holds none between its
// calls, so the connections the back office spends do not grow with the
// objects its clients keep.
inline constexpr int kMaxConexoesBaseCentral = 4;
// How long a read waits for one of the pool's connections before it answers
// kPradexBaseIndisponivel.
inline constexpr int kEsperaConexaoBaseCentralMs = 10000;
// How many connections of the pool are open now (for tests and benchmarks).
int ConexoesAbertasBaseCentral();

struct SConexaoDoPool;

// What a connection opened: the database it reads, by the setting's text
// (or the embedded file's path), with no connection of its own.
class CBaseDoPool {
public:
    CBaseDoPool() = default;
    ~CBaseDoPool();
    CBaseDoPool(const CBaseDoPool&) = delete;
    CBaseDoPool& operator=(const CBaseDoPool&) = delete;

    void Abre(const std::string& chave);
    void Fecha();
    explicit operator bool() const { return !m_chave.empty(); }
    const std::string& Chave() const { return m_chave; }
    // The connection this thread holds for its read (a CUsoBase); a read
    // with none throws, and answers as a database that failed.
    CBaseCentral* operator->() const;
    CBaseCentral& operator*() const;
    CBaseCentral* get() const;
    // The reads prepared on the connection this thread holds.
    std::shared_ptr<void>& Preparada(std::type_index tipo) const;
    void EsquecePreparadas() const;

private:
    std::string m_chave;
};

// A connection of the pool held for one read or write: taken when made, when
// the thread holds none for the same database already (a read inside another
// uses that one), and given back when it ends. False when the connection is
// not open (Falha: kPradexNaoAberta) or no connection of the pool could be
// had (kPradexBaseIndisponivel).
class CUsoBase {
public:
    explicit CUsoBase(const CBaseDoPool& base, std::string* erro = nullptr);
    CUsoBase(const std::string& chave, std::string* erro);
    ~CUsoBase();
    CUsoBase(const CUsoBase&) = delete;
    CUsoBase& operator=(const CUsoBase&) = delete;

    explicit operator bool() const { return m_conexao != nullptr; }
    HRESULT Falha() const { return m_aberta ? kPradexBaseIndisponivel : kPradexNaoAberta; }
    CBaseCentral& Base() const;

private:
    void Toma(const std::string& chave, std::string* erro);

    SConexaoDoPool* m_conexao = nullptr;
    SConexaoDoPool* m_anterior = nullptr;
    bool m_propria = false;
    bool m_aberta = false;
};

class CConexaoPradex {
public:
    CConexaoPradex();
    virtual ~CConexaoPradex();
    CConexaoPradex(const CConexaoPradex&) = delete;
    CConexaoPradex& operator=(const CConexaoPradex&) = delete;

    // Checks the session over a connection of the pool; S_OK or a failure above.
    HRESULT Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao);
    void Finaliza();
    bool EstaAberta() const { return static_cast<bool>(m_base); }

protected:
    // A connection of the pool for the read that makes it (every method that
    // reads begins with one).
    CUsoBase UsaBase() const { return CUsoBase(m_base); }

    // A read the connection sends again and again, prepared once on a
    // connection of the pool while it stays open: Q holds its statement,
    // built on the session, with the values bound to it and the results
    // read into it. A failed read drops every one prepared on that
    // connection (EsqueceConsultas), so the next read prepares anew.
    template <class Q>
    Q& Consulta() {
        std::shared_ptr<void>& q = m_base.Preparada(std::type_index(typeid(Q)));
        if (!q) q = std::make_shared<Q>(*m_base);
        return *static_cast<Q*>(q.get());
    }
    void EsqueceConsultas() { m_base.EsquecePreparadas(); }

    // Customers' chart: read over the connection that holds it.
    friend class CPlanoClientes;
    CBaseDoPool m_base;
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
    // --- Sales and cash reports
    // Error handling and message display of the suite's connections: this
    // connection never shows anything; the settings are only kept.
    void SetTrataErros(bool trata) { m_trataErros = trata; }
    void SetTratarMensagens(bool trata) { m_trataMensagens = trata; }
    // The company's system kinds (empresa.tipos_sistemas: '1' at i sets byte i).
    HRESULT GetTiposSistemas(TIPOS_SISTEMAS* tipos);

private:
    bool m_trataErros = true;
    bool m_trataMensagens = true;
    // --- end of sales and cash reports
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
    // --- Sales and cash reports: one ECF by its position, with its nature
    // pointers and register text (ecf_natureza; none: zeros).
    HRESULT Le(int32_t ponteiro, tagREG_EMISSORPS* emissora);
};
