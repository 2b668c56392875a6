#pragma once
// The list of running processes, as the TEF checks read it: names in lower
// case, without folder and extension.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win/System.h"
#include "printer/core/LumetaApi.h"

#pragma pack(push, 1)
struct REG_PROCESSO {
    char cNome[252];      // lower case, at most 251 characters
    uint32_t lIdProcesso;
    int32_t lPrioridade;
    uint32_t lQtdThreads;
};
#pragma pack(pop)
static_assert(sizeof(REG_PROCESSO) == 264);

// Where the list is read from: the machine's processes (RunningProcesses), or
// a list installed for the whole process, so a test of the names the TEF
// checks look for starts no process another program on the machine would see.
using FuncaoListaProcessos = std::function<std::vector<RunningProcess>()>;
// Installs a list; an empty function restores the machine's. Returns the one
// installed before.
LUMETA_API FuncaoListaProcessos DefineListaProcessos(FuncaoListaProcessos lista);

// Replaces the list for its lifetime.
class LUMETA_API CListaProcessosSubstituta {
public:
    explicit CListaProcessosSubstituta(FuncaoListaProcessos lista)
        : m_anterior(DefineListaProcessos(std::move(lista))) {}
    ~CListaProcessosSubstituta() { DefineListaProcessos(std::move(m_anterior)); }
    CListaProcessosSubstituta(const CListaProcessosSubstituta&) = delete;
    CListaProcessosSubstituta& operator=(const CListaProcessosSubstituta&) = delete;

private:
    FuncaoListaProcessos m_anterior;
};

class LUMETA_API CProcessManager {
public:
    CProcessManager() = default;
    virtual ~CProcessManager();

    // Reads the list afresh; returns the number of entries.
    int32_t Atualiza();
    // False when the index is past the end.
    bool PegaProcesso(int32_t indice, REG_PROCESSO* processo) const;
    int32_t Quantidade() const { return static_cast<int32_t>(m_processos.size()); }

private:
    std::vector<REG_PROCESSO> m_processos;
};
