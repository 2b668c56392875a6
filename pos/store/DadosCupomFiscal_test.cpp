/*
 * Builds small coupons in memory and checks the promises callers depend on: a new or cleared
 * object is all zero, copies share nothing, text setters respect the field's last byte, and record
 * fields and accessors agree. The later tests exercise the list, its iterator and the record
 * clearing that the coupon classes are built on. Nothing is read from or written to disk.
 */
#include "pos/store/DadosCupomFiscal.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

CJQDPLDadosCupomFiscalParcelaCheque Cheque(int64_t valor) {
    CJQDPLDadosCupomFiscalParcelaCheque c;
    c.SetValorCheque(CURRENCY{.int64 = valor});
    c.SetTitular("Maria");
    return c;
}

// Gives one child at every level: three items with product pointers 101 to 103, an instalment
// without cheques and one with a single cheque. The copy tests rely on these numbers.
CJQDPLDadosCupomFiscal CupomDeExemplo() {
    CJQDPLDadosCupomFiscal cupom;
    cupom.SetNumeroCupom(1234);
    cupom.SetTexto("José da Silva");
    for (int i = 1; i <= 3; ++i) {
        CJQDPLDadosCupomFiscalItem item;
        item.SetPonteiroProduto(100 + i);
        cupom.AdicionaItem(item);
    }
    CJQDPLDadosCupomFiscalParcela p1, p2;
    p1.SetValorParcela(CURRENCY{.int64 = 100000});
    p2.SetValorParcela(CURRENCY{.int64 = 200000});
    // The cheque is added before p2 goes into the coupon, because the coupon stores a copy of p2.
    p2.AdicionaCheque(Cheque(200000));
    cupom.AdicionaParcela(p1);
    cupom.AdicionaParcela(p2);
    return cupom;
}

bool RegistroZerado(const CJQDPLDadosCupomFiscal& c) {
    REG_DPL_CX_CC r;
    c.GetRegistro(r);
    const REG_DPL_CX_CC zero{};
    // Comparing the bytes covers the whole header, including fields that have no accessor.
    return std::memcmp(&r, &zero, sizeof r) == 0;
}

}  // namespace

TEST(DadosCupomFiscal, CupomNovoTemCabecalhoZeradoTextoEListasVazios) {
    CJQDPLDadosCupomFiscal cupom;
    EXPECT_TRUE(RegistroZerado(cupom));
    EXPECT_EQ(cupom.GetTexto(), "");
    EXPECT_EQ(cupom.GetQuantidadeItens(), 0);
    EXPECT_EQ(cupom.GetQuantidadeParcelas(), 0);
    // The coupon class does not override GetRuntimeClass, so the base's name is the expected
    // answer.
    EXPECT_STREQ(cupom.GetRuntimeClass(), "TZTBaseParaDados");
}

TEST(DadosCupomFiscal, CopiaEProfundaENadaECompartilhado) {
    CJQDPLDadosCupomFiscal original = CupomDeExemplo();
    CJQDPLDadosCupomFiscal copia(original);
    CJQDPLDadosCupomFiscal atribuida;
    atribuida.AdicionaItem(CJQDPLDadosCupomFiscalItem());   // cleared by the assignment
    atribuida = original;

    // The changes are made to the original after both copies exist, at the deepest level, in an
    // item and in the text; a shared child would show them below.
    original.GetParcela(1).GetCheque(0).SetTitular("Outro");
    original.GetItem(0).SetPonteiroProduto(999);
    original.SetTexto("mudou");

    for (CJQDPLDadosCupomFiscal* c : {&copia, &atribuida}) {
        EXPECT_EQ(c->GetNumeroCupom(), 1234);
        EXPECT_EQ(c->GetTexto(), "José da Silva");
        // Three, not four: the item added before the assignment must be gone.
        ASSERT_EQ(c->GetQuantidadeItens(), 3);
        EXPECT_EQ(c->GetItem(0).GetPonteiroProduto(), 101);
        ASSERT_EQ(c->GetQuantidadeParcelas(), 2);
        EXPECT_EQ(c->GetParcela(0).GetQuantidadeCheques(), 0);
        ASSERT_EQ(c->GetParcela(1).GetQuantidadeCheques(), 1);
        EXPECT_EQ(c->GetParcela(1).GetCheque(0).GetTitular(), "Maria");
        EXPECT_EQ(c->GetParcela(1).GetCheque(0).GetValorCheque().int64, 200000);
    }
}

TEST(DadosCupomFiscal, LimparEsvaziaTudo) {
    CJQDPLDadosCupomFiscal cupom = CupomDeExemplo();
    cupom.Limpar();
    EXPECT_TRUE(RegistroZerado(cupom));
    EXPECT_EQ(cupom.GetTexto(), "");
    EXPECT_EQ(cupom.GetQuantidadeItens(), 0);
    EXPECT_EQ(cupom.GetQuantidadeParcelas(), 0);
}

TEST(DadosCupomFiscal, CopiarDeSiMesmoNaoApaga) {
    CJQDPLDadosCupomFiscal cupom = CupomDeExemplo();
    // OnCopiar clears its target first, so a self-copy that reached it would leave the coupon
    // empty.
    cupom.Copiar(cupom);
    EXPECT_EQ(cupom.GetQuantidadeItens(), 3);
    EXPECT_EQ(cupom.GetTexto(), "José da Silva");
}

TEST(DadosCupomFiscal, SetterDeTextoGuardaLarguraMenosUmEPreservaUltimoByte) {
    CJQDPLDadosCupomFiscalParcelaCheque cheque;
    REG_DPL_CX_CP_CHQ r{};
    // cCidade has 32 bytes; a marker in the last one shows whether the setter touches it.
    r.cCidade[31] = 'Z';
    cheque.SetRegistro(r);
    cheque.SetCidade(std::string(40, 'a'));
    cheque.GetRegistro(r);
    EXPECT_EQ(std::string(r.cCidade, 31), std::string(31, 'a'));
    EXPECT_EQ(r.cCidade[31], 'Z');

    cheque.SetCidade("Lages");
    cheque.GetRegistro(r);
    // The explicit length 6 keeps the terminating zero in the comparison, which would otherwise
    // stop at the s.
    EXPECT_EQ(std::string(r.cCidade, 6), std::string("Lages\0", 6));
    EXPECT_EQ(r.cCidade[30], 0);
    EXPECT_EQ(r.cCidade[31], 'Z');

    CJQDPLDadosCupomFiscalParcelaCheque limpo;
    limpo.SetCidade(std::string(40, 'b'));
    limpo.GetRegistro(r);
    // r still held the Z from the first cheque, but GetRegistro overwrites it all; the zero is the
    // last byte of an object never given a record.
    EXPECT_EQ(r.cCidade[31], 0);
    EXPECT_EQ(limpo.GetCidade(), std::string(31, 'b'));
}

TEST(DadosCupomFiscal, AcessoresLeemEGravamOsCamposDoRegistro) {
    CJQDPLDadosCupomFiscalItem item;
    item.SetQuantidade(CURRENCY{.int64 = 25000});
    item.SetCancelado(1);
    item.SetCampo84(0x1234);
    item.SetSitTributariaECF('S');
    REG_DPL_CX_CI r;
    item.GetRegistro(r);
    EXPECT_EQ(r.vQuantidade, 25000);
    EXPECT_EQ(r.cCancelado, 1);
    EXPECT_EQ(r.iCampo84, 0x1234);
    EXPECT_EQ(r.cSitTributariaECF, 'S');

    CJQDPLDadosCupomFiscalParcela parcela;
    // The opposite direction: values put in the raw record must come out of the getters. The list
    // stays empty although iQtdCHQ is 2.
    REG_DPL_CX_CP p{};
    p.lPonteiroCHQ = 7;
    p.iQtdCHQ = 2;
    p.iPonteiroFormaPgto = 4;
    parcela.SetRegistro(p);
    EXPECT_EQ(parcela.GetPonteiroCHQ(), 7);
    EXPECT_EQ(parcela.GetQtdCHQ(), 2);
    EXPECT_EQ(parcela.GetPonteiroFormaPgto(), 4);
}

TEST(T_Lista, AtribuicaoASiMesmaETrocaComSiMesmoNaoMudamNada) {
    T_Lista<CJQDPLDadosCupomFiscalParcelaCheque> lista;
    lista.Adiciona(Cheque(1));
    lista.Adiciona(Cheque(2));
    // Going through a reference still assigns the list to itself; an assignment that cleared first
    // would lose both cheques.
    auto& mesma = lista;
    lista = mesma;
    ASSERT_EQ(lista.GetQuantidade(), 2);
    lista.Troca(1, 1);
    EXPECT_EQ(lista.GetItem(1).GetValorCheque().int64, 2);
    lista.Troca(0, 1);
    EXPECT_EQ(lista.GetItem(0).GetValorCheque().int64, 2);
    EXPECT_EQ(lista.GetItem(1).GetValorCheque().int64, 1);
}

TEST(T_Lista, IndiceForaDaListaLancaArgumentoInvalidoSemMudarALista) {
    T_Lista<CJQDPLDadosCupomFiscalItem> lista;
    lista.Adiciona(CJQDPLDadosCupomFiscalItem());
    // With one element the only valid index is 0, so 1 is the nearest bad index above it and -1
    // the nearest below.
    EXPECT_THROW(lista.GetItem(1), std::invalid_argument);
    EXPECT_THROW(lista.GetItem(-1), std::invalid_argument);
    EXPECT_THROW(lista.Remove(1), std::invalid_argument);
    EXPECT_THROW(lista.SetItem(5, CJQDPLDadosCupomFiscalItem()), std::invalid_argument);
    EXPECT_EQ(lista.GetQuantidade(), 1);
}

TEST(CZTIterador, ListaVaziaNaoTemProximoEIteradorNaoVeCrescimento) {
    T_Lista<CJQDPLDadosCupomFiscal> lista;
    CZTIterador<CJQDPLDadosCupomFiscal> vazio(lista);
    EXPECT_FALSE(vazio.TemProximo());

    lista.Adiciona(CupomDeExemplo());
    CZTIterador<CJQDPLDadosCupomFiscal> it(lista);
    // Added after the iterator was made, so the loop must stop at one although the list now holds
    // two.
    lista.Adiciona(CupomDeExemplo());
    int vistos = 0;
    while (it.TemProximo()) {
        EXPECT_EQ(it.Proximo().GetNumeroCupom(), 1234);
        ++vistos;
    }
    EXPECT_EQ(vistos, 1);
}

TEST(LimpaRegistros, ZeraNRegistrosSeguidos) {
    REG_DPL_CX_CI itens[3];
    // A non-zero fill tells cleared records from untouched ones: the first two must become zero
    // and the third must keep 0xAB.
    std::memset(itens, 0xAB, sizeof itens);
    LimpaRegistros(itens, 2);
    EXPECT_EQ(itens[0].vQuantidade, 0);
    EXPECT_EQ(itens[1].cReservado, 0);
    EXPECT_EQ(itens[2].cReservado, 0xAB);
}
