#pragma once
// The list of running processes, as the TEF checks read it: names in lower
// case, without folder and extension.
#include <cstdint>
#include <vector>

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
