#pragma once
// The interface that the COM stand-in's own tests and benchmarks call, with
// two classes (servers A and B) that call each other.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/com/ComInterface.h"

struct tagREG_ITEM_TESTE {
    int32_t lCodigo;
    int64_t vValor;
    char cDescricao[20];
};

struct tagREG_PARTE_TESTE {
    std::string bsNome;
    std::vector<tagREG_ITEM_TESTE> itens;
};

struct tagREG_TESTE {
    int32_t lCodigo;
    std::string bsNome;
    uint16_t iQtdPartes;
    std::vector<tagREG_PARTE_TESTE> partes;
    CURRENCY vTotal;
};

#pragma pack(push, 1)
struct tagREG_BLOCO_TESTE {
    int32_t lNumero;
    char cDados[596];
};
#pragma pack(pop)
static_assert(sizeof(tagREG_BLOCO_TESTE) == 600);

template <>
struct ZtComCampos<tagREG_PARTE_TESTE> {
    static constexpr auto campos = std::make_tuple(&tagREG_PARTE_TESTE::bsNome, &tagREG_PARTE_TESTE::itens);
};
template <>
struct ZtComCampos<tagREG_TESTE> {
    static constexpr auto campos = std::make_tuple(&tagREG_TESTE::lCodigo, &tagREG_TESTE::bsNome,
                                                   &tagREG_TESTE::iQtdPartes, &tagREG_TESTE::partes,
                                                   &tagREG_TESTE::vTotal);
};

class ITesteCom : public IUnknown {
public:
    virtual HRESULT Inicializa(const std::string& bsNomeEmpresa, uint16_t iUsuario, int32_t lNumeroSessao,
                               uint16_t iCompilacao) = 0;
    virtual HRESULT Soma(int32_t a, int32_t b, int32_t* resultado) = 0;
    // Fills the answer from the question; a negative code fails with 2137
    // after filling it, so out parameters are seen on failure too.
    virtual HRESULT Processa(const tagREG_TESTE& entrada, tagREG_TESTE* saida, int32_t* lPosicao) = 0;
    virtual HRESULT Eco(const tagREG_BLOCO_TESTE& bloco, const std::vector<tagREG_ITEM_TESTE>& lista,
                        tagREG_BLOCO_TESTE* blocoSaida, int32_t* lQtd) = 0;
    // Appends the server's name to the trail and, while depth is left, asks the other server.
    virtual HRESULT Aninhada(int32_t profundidade, std::string* trilha) = 0;
    virtual HRESULT Identifica(int32_t* pid, int32_t* objetos, std::string* nome) = 0;
    virtual HRESULT GuardaTexto(const std::string& texto) = 0;
    virtual HRESULT LeTexto(std::string* texto) = 0;
    // How many times Inicializa ran on this object, and whether the connection
    // to the other server that Inicializa opened is there.
    virtual HRESULT Contadores(int32_t* inicializacoes, int32_t* conexaoPar) = 0;
    // The other parameter kinds: an optional input, a reference that goes
    // both ways and a list of texts that the server extends.
    virtual HRESULT Variados(const tagREG_ITEM_TESTE* opcional, int32_t& contador, std::vector<std::string>* textos) = 0;
    // Fills its out parameter and then throws, as a faulty method would.
    virtual HRESULT Lanca(int32_t* antes) = 0;
};

class CTesteComProxy;

template <>
struct ZtComInterface<ITesteCom> {
    static constexpr IID iid = {0x6A1F2C40, 0x1B7E, 0x4C1D, {0x9E, 0x21, 0x3C, 0x55, 0x0A, 0x7B, 0x12, 0x01}};
    static constexpr auto metodos =
        std::make_tuple(&ITesteCom::Inicializa, &ITesteCom::Soma, &ITesteCom::Processa, &ITesteCom::Eco,
                        &ITesteCom::Aninhada, &ITesteCom::Identifica, &ITesteCom::GuardaTexto, &ITesteCom::LeTexto,
                        &ITesteCom::Contadores, &ITesteCom::Variados, &ITesteCom::Lanca);
    using Proxy = CTesteComProxy;
};

class CTesteComProxy final : public CZtComProxy<ITesteCom> {
public:
    HRESULT Inicializa(const std::string& e, uint16_t u, int32_t s, uint16_t c) override { return Chama<0>(e, u, s, c); }
    HRESULT Soma(int32_t a, int32_t b, int32_t* r) override { return Chama<1>(a, b, r); }
    HRESULT Processa(const tagREG_TESTE& e, tagREG_TESTE* s, int32_t* p) override { return Chama<2>(e, s, p); }
    HRESULT Eco(const tagREG_BLOCO_TESTE& b, const std::vector<tagREG_ITEM_TESTE>& l, tagREG_BLOCO_TESTE* bs,
                int32_t* q) override {
        return Chama<3>(b, l, bs, q);
    }
    HRESULT Aninhada(int32_t p, std::string* t) override { return Chama<4>(p, t); }
    HRESULT Identifica(int32_t* pid, int32_t* o, std::string* n) override { return Chama<5>(pid, o, n); }
    HRESULT GuardaTexto(const std::string& t) override { return Chama<6>(t); }
    HRESULT LeTexto(std::string* t) override { return Chama<7>(t); }
    HRESULT Contadores(int32_t* i, int32_t* c) override { return Chama<8>(i, c); }
    HRESULT Variados(const tagREG_ITEM_TESTE* o, int32_t& c, std::vector<std::string>* t) override {
        return Chama<9>(o, c, t);
    }
    HRESULT Lanca(int32_t* a) override { return Chama<10>(a); }
};

// Server A and server B: the same class under two ids, each knowing the other.
constexpr CLSID CLSID_TesteComA = {0x6A1F2C41, 0x1B7E, 0x4C1D, {0x9E, 0x21, 0x3C, 0x55, 0x0A, 0x7B, 0x12, 0x0A}};
constexpr CLSID CLSID_TesteComB = {0x6A1F2C42, 0x1B7E, 0x4C1D, {0x9E, 0x21, 0x3C, 0x55, 0x0A, 0x7B, 0x12, 0x0B}};

// Registers the class of server A or B in this process's class table.
void RegistraClasseTeste(bool servidorB);

// With ZT_TESTE_CRIACOES_JUNTAS=N in its environment (a server inherits its
// client's), each new object of a test class waits, up to this long, until N
// are being made in that program at once: clients served side by side pass
// at once, clients served one after another wait this long each.
constexpr int kEsperaCriacoesJuntasMs = 4000;
// Objects of the test class alive in this process.
int32_t ObjetosTesteVivos();
// Calls of Inicializa on objects of this process.
int32_t InicializacoesTeste();
