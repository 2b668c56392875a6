#pragma once
// Coupons of the cash server's multi-process tests: each made from the
// number of its program and its own index alone, so the test can rebuild
// what a client sent and compare it with what the day files hold. Every
// record carries its owner's tag: "p:i:j" in an item's complement, "p:i:j:q"
// in a cheque's message, (p * 100000 + i) * 10 + j as an instalment's value.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "contracts/servers/IZTJQ_Caixa.h"

inline tagREG_JQ_CX_CCPS CupomDeTeste(int programa, int indice, uint16_t dia, bool pedeNSU) {
    uint32_t estado = static_cast<uint32_t>(programa * 100003 + indice * 7919 + 17);
    auto sorteia = [&estado](uint32_t n) {
        estado = estado * 1664525u + 1013904223u;
        return (estado >> 8) % n;
    };
    tagREG_JQ_CX_CCPS c;
    std::memset(static_cast<tagREG_JQ_CX_CCPS_FIXO*>(&c), 0, sizeof(tagREG_JQ_CX_CCPS_FIXO));
    c.lNumeroCupom = static_cast<uint32_t>(programa * 100000 + indice + 1);
    c.lNumeroCCF = static_cast<uint32_t>(indice + 1);
    c.iPonteiroECF = static_cast<uint16_t>(programa + 1);
    c.iPonteiroFilial = 1;
    c.iDataMovimento = c.iDataEmissao = dia;
    c.cGerarNSU = pedeNSU ? 1 : 0;
    const int itens = static_cast<int>(sorteia(6));
    for (int j = 0; j < itens; ++j) {
        tagREG_JQ_CX_CIPS i;
        std::memset(&i, 0, sizeof i);
        i.regPosProduto.lPonteiroProduto = 1 + sorteia(50);
        i.vQuantidade = 10000;
        i.vValorUnitario = i.vValorFinalVenda = static_cast<int64_t>(1 + sorteia(100000)) * 1000000;
        std::snprintf(i.cComplemento, sizeof i.cComplemento, "%d:%d:%d", programa, indice, j);
        c.vValorTotal += i.vValorFinalVenda / 10000;
        c.pRegItensCXps.push_back(i);
    }
    c.iQtdItens = static_cast<uint16_t>(itens);
    const int parcelas = static_cast<int>(sorteia(4));
    for (int j = 0; j < parcelas; ++j) {
        tagREG_JQ_CX_CPPS p;
        std::memset(static_cast<tagREG_JQ_CX_CPPS_FIXO*>(&p), 0, sizeof(tagREG_JQ_CX_CPPS_FIXO));
        p.vValorParcela = (static_cast<int64_t>(programa) * 100000 + indice) * 10 + j;
        p.iPonteiroFormaPgto = static_cast<uint16_t>(j + 1);
        const int cheques = static_cast<int>(sorteia(3));
        for (int q = 0; q < cheques; ++q) {
            tagREG_JQ_CX_CP_CHQPS ch;
            std::memset(&ch, 0, sizeof ch);
            ch.vValorCheque = 10000 * (q + 1);
            std::snprintf(ch.cMensagem, sizeof ch.cMensagem, "%d:%d:%d:%d", programa, indice, j, q);
            p.pRegChequesParcelasCXps.push_back(ch);
        }
        p.iQtdCHQ = static_cast<uint16_t>(cheques);
        c.pRegParcelasCXps.push_back(p);
    }
    c.iQtdParcelas = static_cast<uint16_t>(parcelas);
    return c;
}

// The program and index of a test coupon's header (COO and ECF as made above).
inline void DonoDoCupom(const tagREG_JQ_CX_CCPS& c, int* programa, int* indice) {
    *programa = c.iPonteiroECF - 1;
    *indice = static_cast<int>(c.lNumeroCupom) - *programa * 100000 - 1;
}
