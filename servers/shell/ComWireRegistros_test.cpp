// The wire reading of the records the servers take, at their real sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "contracts/servers/IZTJQ_APL.h"
#include "contracts/servers/IZTJQ_Caixa.h"
#include "platform/com/ComWire.h"

namespace {

// The records the servers take that travel in a form of their own (a fixed
// part, then their lists) are counted at their real smallest size, not as a
// byte: a call that claims one instalment per byte it carries fails before
// the list is allocated.
template <class R>
void ConfereContagem(size_t minimo) {
    struct Caso {
        uint32_t quantos;
        size_t bytes;  // what follows the count
        bool cabe;
    };
    const Caso casos[] = {{1000, 1000, false}, {10, 10 * minimo, true}, {11, 10 * minimo, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.quantos);
        CZtComEscrita w;
        w.Pod<uint32_t>(c.quantos);
        const std::vector<uint8_t> zeros(c.bytes, 0);
        w.Bytes(zeros.data(), zeros.size());
        std::vector<R> lista;
        CZtComLeitura r(w.Dados());
        EXPECT_EQ(ZtComLe(r, lista), c.cabe);
        EXPECT_EQ(lista.size(), c.cabe ? c.quantos : 0u) << "allocated before the count was checked";
    }
}

TEST(ComWire, RegistrosDosServidoresContadosPeloTamanhoReal) {
    {
        SCOPED_TRACE("tagREG_JQ_CX_CPPS");
        ConfereContagem<tagREG_JQ_CX_CPPS>(40 + 4);  // its 40 fixed bytes and the cheques' count
    }
    {
        SCOPED_TRACE("tagREG_JQ_CX_CCPS");
        ConfereContagem<tagREG_JQ_CX_CCPS>(168 + 4 + 4);  // 168 fixed bytes, the items' and instalments' counts
    }
    {
        SCOPED_TRACE("tagREG_JQ_APLPS");
        ConfereContagem<tagREG_JQ_APLPS>(600 + 4 + 4);  // 600 fixed bytes, the items' and parcels' counts
    }
}

}  // namespace
