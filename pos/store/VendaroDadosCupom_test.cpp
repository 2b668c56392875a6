/*
 * Stores coupons, Mapa Resumo records and COO log entries through CVendaroDados, then checks them
 * both through its readers and as raw records or bytes of the local files. A test usually builds a
 * CupomEmMemoria with CupomDeExemplo, changes what it needs, stores it with Grava and compares the
 * result, often through ConfereExemplo. Record 0 of a file holds no data, so the first stored
 * record is number 1 and a raw listing has one element more than was stored. Later tests make
 * chosen writes fail through an injector, which has to be cleared before normal writes go on, or
 * damage the files directly between storing and reading.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/ZTArqDyn.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/ConferenciaLogCOO.h"
#include "pos/store/VendaroDados.h"

namespace fs = std::filesystem;

namespace {

// Holds the parts that GravaCupomFiscal takes and LeCupomFiscalCompleto gives back. The two
// directions differ in one field: a cheque's iNrParcela is a zero-based index before storing and a
// one-based number after reading, so a coupon read into this struct needs that field set back
// before it is stored again.
struct CupomEmMemoria {
    REG_DPL_CX_CC cabecalho{};
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    std::string texto;
};

// Three items, two instalments and one cheque paying the second instalment
// (index 1 while the sale is in memory).
CupomEmMemoria CupomDeExemplo(int32_t coo = 501, uint16_t ecf = 3) {
    CupomEmMemoria c;
    c.cabecalho.lNumeroCupom = coo;
    c.cabecalho.iDataEmissao = 64000;
    c.cabecalho.iPonteiroECF = ecf;
    // Equals the two instalments below, 100000 + 200000.
    c.cabecalho.vValorTotal = 300000;
    c.cabecalho.lHoraEmissao = 101500;
    std::strcpy(c.cabecalho.cCPF_CNPJ, "12345678909");
    for (int i = 1; i <= 3; ++i) {
        REG_DPL_CX_CI item{};
        item.vQuantidade = 10000 * i;
        item.vValorUnitario = 100000;
        // Products 71, 72 and 73 differ so that a lost, repeated or swapped item shows up when the
        // coupon is read back.
        item.lPonteiroProduto = 70 + i;
        item.cSitTributariaECF = 'T';
        c.itens.push_back(item);
    }
    REG_DPL_CX_CP p1{}, p2{};
    p1.vValorParcela = 100000;
    p1.iPonteiroFormaPgto = 1;
    p2.vValorParcela = 200000;
    p2.iPonteiroFormaPgto = 2;
    c.parcelas = {p1, p2};
    REG_DPL_CX_CP_CHQ cheque{};
    cheque.vValorCheque = 200000;
    cheque.iNrParcela = 1;
    std::strcpy(cheque.cTitular, "João Pereira");
    c.cheques = {cheque};
    // The accented letter makes the round trip cover bytes outside ASCII; ConfereExemplo compares
    // the same literal, so both must change together.
    c.texto = "Consumidor Ávila";
    return c;
}

// Tests here count on starting without coupon files: the first coupon stored is expected at record
// 1 and its first item at item record 1.
class MovimentoCupons : public LojaLocalTeste {
protected:
    // Passes the vectors by address even when they are empty, so a null list has to be tested by
    // calling GravaCupomFiscal directly. A fresh header has lPosFisica 0 and is appended; a header
    // read back carries its record number, and the coupon is then rewritten in place.
    bool Grava(const CupomEmMemoria& c, const std::string& empresa = kEmpresa) {
        return m_dados.GravaCupomFiscal(empresa, c.cabecalho, &c.itens, &c.parcelas, &c.cheques, c.texto);
    }

    // Reads the coupon back through every reader and checks that it is the
    // example coupon whole, at header record `registro`.
    void ConfereExemplo(int32_t registro, int32_t coo, const std::string& empresa = kEmpresa) {
        REG_DPL_CX_CC cab{};
        std::vector<REG_DPL_CX_CI> itens;
        std::vector<REG_DPL_CX_CP> parcelas;
        std::vector<REG_DPL_CX_CP_CHQ> cheques;
        std::string texto;
        // A failed ASSERT leaves this helper, not the test that called it: the test is marked as
        // failed but goes on with its next statement.
        ASSERT_TRUE(m_dados.LeCupomFiscalCompleto(empresa, registro, &cab, &itens, &parcelas, &cheques, &texto));
        EXPECT_EQ(cab.lNumeroCupom, coo);
        EXPECT_EQ(cab.lPosFisica, registro);
        EXPECT_EQ(cab.iQtdItens, 3);
        EXPECT_EQ(cab.iQtdParcelas, 2);
        EXPECT_EQ(texto, "Consumidor Ávila");
        ASSERT_EQ(itens.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // Index 0 expects product 71, index 2 expects 73, matching the 70 + i of the one-based
            // loop in CupomDeExemplo.
            EXPECT_EQ(itens[i].lPonteiroProduto, static_cast<int32_t>(71 + i));
            EXPECT_EQ(itens[i].lPonteiroCupom, registro);
        }
        ASSERT_EQ(parcelas.size(), 2u);
        EXPECT_EQ(parcelas[0].iQtdCHQ, 0);
        EXPECT_EQ(parcelas[1].iQtdCHQ, 1);
        ASSERT_EQ(cheques.size(), 1u);
        // The cheque was built with index 1 and comes back as instalment number 2, because storing
        // turns the index into a one-based number.
        EXPECT_EQ(cheques[0].iNrParcela, 2);
        // Ties the cheque to the physical record of its instalment, which depends on what was
        // stored earlier: record 2 for the first coupon of a file, record 4 for the second.
        EXPECT_EQ(cheques[0].lPonteiroParcela, parcelas[1].lPosFisica);
        EXPECT_STREQ(cheques[0].cTitular, "João Pereira");
    }

    CVendaroDados m_dados;
};

}  // namespace

TEST_F(MovimentoCupons, CupomDeExemploFicaNosArquivosNaOrdemEVoltaInteiro) {
    ASSERT_TRUE(Grava(CupomDeExemplo()));

    // The listings include record 0, so an index in these vectors is the physical record number,
    // and one coupon with 3 items, 2 instalments and 1 cheque gives sizes 2, 4, 3 and 2.
    const auto cabs = LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC));
    const auto itens = LeTodos<REG_DPL_CX_CI>(Caminho(ARQ_DPL_CX_CI));
    const auto parcelas = LeTodos<REG_DPL_CX_CP>(Caminho(ARQ_DPL_CX_CP));
    const auto cheques = LeTodos<REG_DPL_CX_CP_CHQ>(Caminho(ARQ_DPL_CX_CHQ));
    ASSERT_EQ(cabs.size(), 2u);
    ASSERT_EQ(itens.size(), 4u);
    ASSERT_EQ(parcelas.size(), 3u);
    ASSERT_EQ(cheques.size(), 2u);

    const REG_DPL_CX_CC& cab = cabs[1];
    EXPECT_EQ(cab.lPosFisica, 1);
    EXPECT_EQ(cab.lPonteiroItens, 1);
    EXPECT_EQ(cab.iQtdItens, 3);
    EXPECT_EQ(cab.lPonteiroParcelas, 1);
    EXPECT_EQ(cab.iQtdParcelas, 2);
    EXPECT_EQ(cab.cEnviado, 0);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(itens[i].lPonteiroCupom, 1);
        EXPECT_EQ(itens[i].lPosFisica, i);
        EXPECT_EQ(itens[i].lPonteiroProduto, 70 + i);
    }
    EXPECT_EQ(parcelas[1].lPosFisica, 1);
    // An instalment without cheques has both pointer and count at 0; the second instalment, which
    // the cheque pays, points to cheque record 1 with a count of 1.
    EXPECT_EQ(parcelas[1].lPonteiroCHQ, 0);
    EXPECT_EQ(parcelas[1].iQtdCHQ, 0);
    EXPECT_EQ(parcelas[2].lPosFisica, 2);
    EXPECT_EQ(parcelas[2].lPonteiroCupom, 1);
    EXPECT_EQ(parcelas[2].lPonteiroCHQ, 1);
    EXPECT_EQ(parcelas[2].iQtdCHQ, 1);
    EXPECT_EQ(cheques[1].iNrParcela, 2);
    EXPECT_EQ(cheques[1].lPonteiroParcela, 2);
    EXPECT_EQ(cheques[1].lPonteiroCupom, 1);
    EXPECT_EQ(cheques[1].lPosFisica, 1);

    // The text is one record of the variable-record file, right after its magic.
    EXPECT_EQ(cab.lPosTexto, 2);
    std::string texto;
    // The position kept in the header is handed to the reader as it is; 0 is the reader's success
    // result.
    ASSERT_EQ(LeArqDynArquivo(Caminho(ARQ_DPL_CX_TEXTO), 2, &texto), 0);
    EXPECT_EQ(texto, "Consumidor Ávila");

    ConfereExemplo(1, 501);
    REG_DPL_CX_CC soCabecalho{};
    std::string soTexto;
    ASSERT_TRUE(m_dados.LeCupomFiscal(kEmpresa, 1, &soCabecalho, &soTexto));
    EXPECT_EQ(soTexto, "Consumidor Ávila");
    // Record 2 lies past the single stored coupon and record 0 is never a coupon, so both are
    // refused. The last call also shows that the text argument may be left out.
    EXPECT_FALSE(m_dados.LeCupomFiscal(kEmpresa, 2, &soCabecalho, &soTexto));
    EXPECT_FALSE(m_dados.LeCupomFiscal(kEmpresa, 0, &soCabecalho));
}

TEST_F(MovimentoCupons, ListaCuponsMontaObjetosComFilhosFiltrandoDiaEECF) {
    ASSERT_TRUE(Grava(CupomDeExemplo(501, 3)));
    CupomEmMemoria outro = CupomDeExemplo(502, 4);
    outro.texto.clear();
    outro.cabecalho.iDataEmissao = 64001;
    ASSERT_TRUE(Grava(outro));

    T_Lista<CJQDPLDadosCupomFiscal> lista;
    // Zero as date or as ECF switches that filter off, so both coupons are listed in file order.
    ASSERT_TRUE(m_dados.ListaCuponsFiscais(kEmpresa, 0, 0, &lista));
    ASSERT_EQ(lista.GetQuantidade(), 2);
    CJQDPLDadosCupomFiscal& primeiro = lista.GetItem(0);
    EXPECT_EQ(primeiro.GetNumeroCupom(), 501);
    EXPECT_EQ(primeiro.GetTexto(), "Consumidor Ávila");
    EXPECT_EQ(primeiro.GetQuantidadeItens(), 3);
    ASSERT_EQ(primeiro.GetQuantidadeParcelas(), 2);
    ASSERT_EQ(primeiro.GetParcela(1).GetQuantidadeCheques(), 1);
    // GetParcela and GetCheque take zero-based indexes while GetNrParcela gives the stored
    // one-based number, hence 1 in the call and 2 in the result.
    EXPECT_EQ(primeiro.GetParcela(1).GetCheque(0).GetNrParcela(), 2);
    EXPECT_EQ(lista.GetItem(1).GetTexto(), "");
    // The items of the second coupon must name header record 2, which shows that children are
    // attached by their own header and not mixed between coupons.
    EXPECT_EQ(lista.GetItem(1).GetItem(0).GetPonteiroCupom(), 2);

    // The same list is passed again and ends with one coupon, not three: each call replaces what
    // the list held.
    ASSERT_TRUE(m_dados.ListaCuponsFiscais(kEmpresa, 64001, 0, &lista));
    ASSERT_EQ(lista.GetQuantidade(), 1);
    EXPECT_EQ(lista.GetItem(0).GetNumeroCupom(), 502);
    ASSERT_TRUE(m_dados.ListaCuponsFiscais(kEmpresa, 0, 3, &lista));
    ASSERT_EQ(lista.GetQuantidade(), 1);
    EXPECT_EQ(lista.GetItem(0).GetNumeroCupom(), 501);

    // A company with nothing stored is a success with an empty list, not a failure, and the
    // coupons left from the call before are cleared.
    ASSERT_TRUE(m_dados.ListaCuponsFiscais("OUTRA", 0, 0, &lista));
    EXPECT_EQ(lista.GetQuantidade(), 0);
}

TEST_F(MovimentoCupons, TextoVazioNaoGravaNadaNoArquivoDeTextos) {
    CupomEmMemoria c = CupomDeExemplo();
    c.texto.clear();
    ASSERT_TRUE(Grava(c));
    EXPECT_FALSE(fs::exists(Caminho(ARQ_DPL_CX_TEXTO)));
    // Position 0 means that the coupon has no text. It can't be mistaken for a stored text, since
    // the first one lies at position 2.
    EXPECT_EQ(LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC))[1].lPosTexto, 0);
}

TEST_F(MovimentoCupons, ChequeSemParcelaRecusaOCupomSemGravarNada) {
    CupomEmMemoria c = CupomDeExemplo();
    c.cheques[0].iNrParcela = 2;   // only indexes 0 and 1 exist
    EXPECT_FALSE(Grava(c));
    // Zero records, not one: the cheque is checked before the files get even their record 0, so a
    // refused coupon leaves nothing behind.
    EXPECT_EQ(LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC)).size(), 0u);
    EXPECT_EQ(LeTodos<REG_DPL_CX_CP_CHQ>(Caminho(ARQ_DPL_CX_CHQ)).size(), 0u);
    // A cheque with no instalment list at all is refused as well, as there is nothing its index
    // could name.
    EXPECT_FALSE(m_dados.GravaCupomFiscal(kEmpresa, c.cabecalho, &c.itens, nullptr, &c.cheques, ""));
}

TEST_F(MovimentoCupons, CupomSemParcelasVoltaComArquivoDeParcelasVazio) {
    CupomEmMemoria c = CupomDeExemplo();
    c.parcelas.clear();
    c.cheques.clear();
    ASSERT_TRUE(Grava(c));
    EXPECT_EQ(LeTodos<REG_DPL_CX_CP>(Caminho(ARQ_DPL_CX_CP)).size(), 1u);   // the zero record only

    REG_DPL_CX_CC cab{};
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    // The instalment file holds no data record at this point, and the reader must take the zero
    // counts in the header as empty lists rather than as missing children.
    ASSERT_TRUE(m_dados.LeCupomFiscalCompleto(kEmpresa, 1, &cab, &itens, &parcelas, &cheques));
    EXPECT_EQ(itens.size(), 3u);
    EXPECT_TRUE(parcelas.empty());
    EXPECT_TRUE(cheques.empty());
}

TEST_F(MovimentoCupons, CupomExistenteEReescritoNoLugar) {
    ASSERT_TRUE(Grava(CupomDeExemplo(501)));
    ASSERT_TRUE(Grava(CupomDeExemplo(502)));
    // The header read here brings lPosFisica 1 with it, and that is what makes the later Grava
    // replace record 1 instead of adding a third coupon.
    CupomEmMemoria lido;
    ASSERT_TRUE(m_dados.LeCupomFiscalCompleto(kEmpresa, 1, &lido.cabecalho, &lido.itens, &lido.parcelas,
                                              &lido.cheques, &lido.texto));
    lido.cabecalho.cStatus = 1;
    for (auto& item : lido.itens) item.cCancelado = 1;
    // Without this step the cheque would keep the number 2, which taken as an index names a third
    // instalment that doesn't exist, and the coupon would be refused.
    for (auto& cheque : lido.cheques) cheque.iNrParcela = 1;   // back to the in-memory index
    ASSERT_TRUE(Grava(lido));

    // The sizes are those of two coupons plus record 0: 1 + 2 headers, 1 + 6 items and 1 + 2
    // cheques. Any child appended by the rewrite would raise them.
    EXPECT_EQ(LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC)).size(), 3u);
    EXPECT_EQ(LeTodos<REG_DPL_CX_CI>(Caminho(ARQ_DPL_CX_CI)).size(), 7u);
    EXPECT_EQ(LeTodos<REG_DPL_CX_CP_CHQ>(Caminho(ARQ_DPL_CX_CHQ)).size(), 3u);
    REG_DPL_CX_CC cab{};
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    ASSERT_TRUE(m_dados.LeCupomFiscalCompleto(kEmpresa, 1, &cab, &itens, &parcelas, &cheques));
    EXPECT_EQ(cab.cStatus, 1);
    EXPECT_EQ(cab.lPonteiroItens, 1);
    for (const auto& item : itens) EXPECT_EQ(item.cCancelado, 1);
    // The neighbour must be untouched, as its items 4 to 6 follow directly after the rewritten
    // ones.
    ConfereExemplo(2, 502);
}

TEST_F(MovimentoCupons, LocalizaPorCOOEDataDevolveOPrimeiro) {
    ASSERT_TRUE(Grava(CupomDeExemplo(700)));
    ASSERT_TRUE(Grava(CupomDeExemplo(701)));
    ASSERT_TRUE(Grava(CupomDeExemplo(700)));
    // Starts at -1 so that the 0 expected after a search without a match proves that the method
    // writes the output even when it returns false.
    int32_t registro = -1;
    ASSERT_TRUE(m_dados.LocalizaCupomFiscal(kEmpresa, 700, &registro));
    // COO 700 is stored at records 1 and 3; the lower record number wins.
    EXPECT_EQ(registro, 1);
    ASSERT_TRUE(m_dados.LocalizaCupomFiscal(kEmpresa, 701, &registro));
    EXPECT_EQ(registro, 2);
    EXPECT_FALSE(m_dados.LocalizaCupomFiscal(kEmpresa, 999, &registro));
    EXPECT_EQ(registro, 0);
    EXPECT_TRUE(m_dados.ExisteCupomNaData(kEmpresa, 64000));
    EXPECT_FALSE(m_dados.ExisteCupomNaData(kEmpresa, 64002));
    // Date 0 marks a coupon without a date, as the counting test uses it, and is not found as a
    // day.
    EXPECT_FALSE(m_dados.ExisteCupomNaData(kEmpresa, 0));
}

TEST_F(MovimentoCupons, CancelaUltimoCupomDoProprioECFComDoisECFsNoArquivo) {
    int32_t registro = -1;
    EXPECT_FALSE(m_dados.CancelaUltimoCupom(kEmpresa, 3, &registro));   // empty file
    ASSERT_TRUE(Grava(CupomDeExemplo(801, 3)));
    ASSERT_TRUE(Grava(CupomDeExemplo(802, 3)));
    ASSERT_TRUE(Grava(CupomDeExemplo(901, 4)));   // the file's last record is the other ECF's

    EXPECT_TRUE(m_dados.UltimoCupomPodeCancelar(kEmpresa, 3));
    // Both coupons of ECF 3 are marked as sent before the cancellation; otherwise the checks below
    // couldn't tell a cleared cEnviado from one that was never set.
    ASSERT_TRUE(m_dados.MarcaCupomEnviado(kEmpresa, 1));
    ASSERT_TRUE(m_dados.MarcaCupomEnviado(kEmpresa, 2));
    ASSERT_TRUE(m_dados.CancelaUltimoCupom(kEmpresa, 3, &registro));
    // Record 3 is the last of the file but belongs to ECF 4, so the last coupon of ECF 3 is record
    // 2.
    EXPECT_EQ(registro, 2);
    const auto cabs = LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC));
    EXPECT_EQ(cabs[1].cStatus, 0);
    EXPECT_EQ(cabs[2].cStatus, 1);
    // The cancelled coupon is pending again; the one before stays sent.
    EXPECT_EQ(cabs[1].cEnviado, 1);
    EXPECT_EQ(cabs[2].cEnviado, 0);
    EXPECT_EQ(cabs[3].cStatus, 0);
    const auto itens = LeTodos<REG_DPL_CX_CI>(Caminho(ARQ_DPL_CX_CI));
    // With three items a coupon, coupon k owns items 3k - 2 to 3k: the cancelled coupon 2 owns 4
    // to 6, and items 1 to 3 and 7 to 9 must stay as they were.
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(itens[i].cCancelado, (i >= 4 && i <= 6) ? 1 : 0) << i;
    EXPECT_FALSE(m_dados.UltimoCupomPodeCancelar(kEmpresa, 3));
    EXPECT_TRUE(m_dados.UltimoCupomPodeCancelar(kEmpresa, 4));

    // Already cancelled: true, nothing written.
    const auto antes = LeBytes(Caminho(ARQ_DPL_CX_CC));
    ASSERT_TRUE(m_dados.CancelaUltimoCupom(kEmpresa, 3, &registro));
    EXPECT_EQ(registro, 2);
    EXPECT_EQ(LeBytes(Caminho(ARQ_DPL_CX_CC)), antes);

    // An ECF without coupons: true and record 0.
    ASSERT_TRUE(m_dados.CancelaUltimoCupom(kEmpresa, 9, &registro));
    // Unlike the call on the empty file at the top, which fails, an ECF without coupons in a file
    // that has some is a success; callers must look at the record number to know whether anything
    // was cancelled.
    EXPECT_EQ(registro, 0);
    EXPECT_FALSE(m_dados.UltimoCupomPodeCancelar(kEmpresa, 9));
    EXPECT_FALSE(m_dados.CancelaUltimoCupom(kEmpresa, 0, &registro));
    EXPECT_FALSE(m_dados.CancelaUltimoCupom(kEmpresa, 3, nullptr));
}

TEST_F(MovimentoCupons, MarcasDeEnvioENotaEmitida) {
    ASSERT_TRUE(Grava(CupomDeExemplo()));
    EXPECT_FALSE(m_dados.MarcaCupomEnviado(kEmpresa, 2));
    EXPECT_FALSE(m_dados.MarcaCupomEnviado(kEmpresa, 0));
    ASSERT_TRUE(m_dados.MarcaCupomEnviado(kEmpresa, 1));
    // Marking a coupon that is already marked succeeds again, so a repeated upload confirmation
    // needs no special handling.
    ASSERT_TRUE(m_dados.MarcaCupomEnviado(kEmpresa, 1));
    ASSERT_TRUE(m_dados.MarcaCXEmitiuNF(kEmpresa, 1, 55));
    auto cab = LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC))[1];
    EXPECT_EQ(cab.cEnviado, 1);
    EXPECT_EQ(cab.cStatus, 2);
    EXPECT_EQ(cab.lPonteiroCliente, 55);
    ASSERT_TRUE(m_dados.MarcaCXEmitiuNF(kEmpresa, 1, 66));
    // The second call returns true but changes nothing: the client of the first note, 55, stays in
    // the header and 66 is dropped.
    EXPECT_EQ(LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC))[1].lPonteiroCliente, 55);
}

TEST_F(MovimentoCupons, ContaMovimentosSemArquivosDaZeros) {
    REG_DPL_CONTAGEM_MOVIMENTOS contagem;
    // Fills the counters with non-zero bytes first, so one that ContaMovimentos leaves unwritten
    // fails the comparison with the zeroed struct.
    std::memset(&contagem, 0xFF, sizeof contagem);
    ASSERT_TRUE(m_dados.ContaMovimentos(kEmpresa, &contagem));
    const REG_DPL_CONTAGEM_MOVIMENTOS zero{};
    EXPECT_EQ(std::memcmp(&contagem, &zero, sizeof zero), 0);
    EXPECT_FALSE(m_dados.ContaMovimentos(kEmpresa, nullptr));
}

TEST_F(MovimentoCupons, ContaMovimentosClassificaCadaRegistroUmaVez) {
    // Coupons: pending, uploaded, COO 0, no date.
    ASSERT_TRUE(Grava(CupomDeExemplo(1)));
    ASSERT_TRUE(Grava(CupomDeExemplo(2)));
    ASSERT_TRUE(m_dados.MarcaCupomEnviado(kEmpresa, 2));
    ASSERT_TRUE(Grava(CupomDeExemplo(0)));
    CupomEmMemoria semData = CupomDeExemplo(4);
    semData.cabecalho.iDataEmissao = 0;
    ASSERT_TRUE(Grava(semData));

    // COO log: pending, uploaded, without a date, without a COO.
    REG_DPL_LOGCOO log{};
    log.lCOO = 10;
    log.iData = 64000;
    log.iPonteiroECF = 3;
    std::vector<REG_DPL_LOGCOO> logs = {log, log, log, log};
    logs[1].cEnviado = 1;
    logs[2].iData = 0;
    logs[3].lCOO = 0;
    // The entries are written straight to the file because the counting needs states, such as COO
    // 0 or date 0, set exactly as given.
    EscreveArquivo(Caminho(ARQ_DPL_LOGCOO), logs);

    // Mapa Resumo: pending, uploaded, without a reduction counter.
    REG_DPL_MAPA_RESUMO mapa{};
    mapa.iDataMovimento = 64000;
    mapa.iContReducaoZ = 12;
    std::vector<REG_DPL_MAPA_RESUMO> mapas = {mapa, mapa, mapa};
    mapas[1].cEnviado = 1;
    mapas[2].iContReducaoZ = 0;
    EscreveArquivo(Caminho(ARQ_DPL_MAPA_RESUMO), mapas);

    // Operator changes: an uploaded one counts once, as uploaded; none is invalid.
    REG_DPL_TROCA_OPERADOR troca{};
    std::vector<REG_DPL_TROCA_OPERADOR> trocas = {troca, troca};
    trocas[0].cEnviado = 1;
    EscreveArquivo(Caminho(ARQ_DPL_TROCA_OPERADOR), trocas);

    REG_DPL_CONTAGEM_MOVIMENTOS c{};
    ASSERT_TRUE(m_dados.ContaMovimentos(kEmpresa, &c));
    // Four counters for each kind, in the order coupons, COO log, Mapa Resumo, operator changes.
    // Each group starts with the total and ends with the invalid ones, with pending and uploaded
    // between them; since no record counts twice, the last three add up to the first, as in 1 + 1
    // + 2 = 4.
    const uint16_t esperado[16] = {4, 1, 1, 2, 4, 1, 1, 2, 3, 1, 1, 1, 2, 1, 1, 0};
    // Walks through all 16 counters from the first one, which needs the four arrays to lie one
    // after the other in the struct in this same order. Moving a field there means reordering the
    // expected values.
    const uint16_t* obtido = &c.iCupons[0];
    for (int i = 0; i < 16; ++i) EXPECT_EQ(obtido[i], esperado[i]) << "contador " << i;
}

TEST_F(MovimentoCupons, MapaResumoGravadoLocalizadoEReescrito) {
    REG_DPL_MAPA_RESUMO mapa{};
    mapa.iPonteiroECF = 3;
    mapa.iDataMovimento = 64000;
    mapa.iContReducaoZ = 40;
    mapa.vValorVendaBruta = 1234500;
    std::vector<REG_DPL_MR_ALIQ> aliquotas(2);
    aliquotas[0].iAliq = 1700;
    aliquotas[0].cEhAliquotaDeICMS = 1;
    aliquotas[1].iAliq = 500;
    // Record number 0 asks for a new record; a number above 0 rewrites that record, as done
    // further down.
    ASSERT_TRUE(m_dados.GravaMapaResumo(kEmpresa, 0, mapa, &aliquotas));
    REG_DPL_MAPA_RESUMO outro = mapa;
    outro.iPonteiroECF = 4;
    // The same day for another ECF is a separate record, so this one becomes record 2 with rates 3
    // and 4.
    ASSERT_TRUE(m_dados.GravaMapaResumo(kEmpresa, 0, outro, &aliquotas));

    REG_DPL_MAPA_RESUMO achado{};
    std::vector<REG_DPL_MR_ALIQ> lidas;
    ASSERT_TRUE(m_dados.LocalizaMapaResumo(kEmpresa, 3, 64000, &achado, &lidas));
    EXPECT_EQ(achado.iPosFisica, 1);
    EXPECT_EQ(achado.lPonteiroAliq, 1);
    EXPECT_EQ(achado.iQtdAliq, 2);
    ASSERT_EQ(lidas.size(), 2u);
    EXPECT_EQ(lidas[0].iAliq, 1700);
    REG_DPL_MAPA_RESUMO nenhum{};
    EXPECT_FALSE(m_dados.LocalizaMapaResumo(kEmpresa, 3, 64001, &nenhum));

    // Rewritten under its record number: a new set of rates, the old ones stay unreferenced.
    achado.vValorVendaBruta = 999;
    std::vector<REG_DPL_MR_ALIQ> novas(1);
    novas[0].iAliq = 1200;
    ASSERT_TRUE(m_dados.GravaMapaResumo(kEmpresa, achado.iPosFisica, achado, &novas));
    EXPECT_EQ(LeTodos<REG_DPL_MAPA_RESUMO>(Caminho(ARQ_DPL_MAPA_RESUMO)).size(), 3u);
    // Record 0, two rates of each map and the one new rate make 6. The new set goes to the end, at
    // record 5, even though it is smaller than the old one and would have fitted in its place.
    EXPECT_EQ(LeTodos<REG_DPL_MR_ALIQ>(Caminho(ARQ_DPL_MR_ALIQ)).size(), 6u);
    ASSERT_TRUE(m_dados.LeMapaResumo(kEmpresa, 1, &achado, &lidas));
    EXPECT_EQ(achado.vValorVendaBruta, 999);
    EXPECT_EQ(achado.lPonteiroAliq, 5);
    // The vector held two rates from the search above; one now shows that it is refilled, not
    // extended.
    ASSERT_EQ(lidas.size(), 1u);
    EXPECT_EQ(lidas[0].iAliq, 1200);

    uint16_t quantidade = 0;
    std::vector<REG_DPL_MAPA_RESUMO> mapas;
    ASSERT_TRUE(m_dados.ListaMapasResumoECF(kEmpresa, 4, &quantidade, &mapas, &lidas));
    EXPECT_EQ(quantidade, 1);
    ASSERT_EQ(mapas.size(), 1u);
    EXPECT_EQ(mapas[0].iPosFisica, 2);
    // The rates come from the map of ECF 4 alone; those of ECF 3 must not be mixed in.
    EXPECT_EQ(lidas.size(), 2u);
    EXPECT_FALSE(m_dados.ListaMapasResumoECF(kEmpresa, 0, &quantidade, &mapas, &lidas));

    EXPECT_FALSE(m_dados.MarcaMapaResumoEnviado(kEmpresa, 0));
    ASSERT_TRUE(m_dados.MarcaMapaResumoEnviado(kEmpresa, 2));
    const auto marcado = LeBytes(Caminho(ARQ_DPL_MAPA_RESUMO));
    ASSERT_TRUE(m_dados.MarcaMapaResumoEnviado(kEmpresa, 2));   // rewritten unchanged
    EXPECT_EQ(LeBytes(Caminho(ARQ_DPL_MAPA_RESUMO)), marcado);
    EXPECT_EQ(LeTodos<REG_DPL_MAPA_RESUMO>(Caminho(ARQ_DPL_MAPA_RESUMO))[2].cEnviado, 1);
}

// A day the file already holds for an ECF takes no second record: a new one
// for it is refused and leaves both files as they were; another ECF's record
// of that day, and the day's own record rewritten in place, are stored.
TEST_F(MovimentoCupons, MapaResumoNovoDeUmDiaJaGuardadoERecusado) {
    REG_DPL_MAPA_RESUMO mapa{};
    mapa.iPonteiroECF = 3;
    mapa.iDataMovimento = 64000;
    mapa.iContReducaoZ = 40;
    std::vector<REG_DPL_MR_ALIQ> aliquotas(1);
    aliquotas[0].iAliq = 1700;
    ASSERT_TRUE(m_dados.GravaMapaResumo(kEmpresa, 0, mapa, &aliquotas));
    const auto mapas = LeBytes(Caminho(ARQ_DPL_MAPA_RESUMO));
    const auto taxas = LeBytes(Caminho(ARQ_DPL_MR_ALIQ));
    REG_DPL_MAPA_RESUMO outro = mapa;
    // A different value makes the refusal rest on ECF and day, not on the two records being equal.
    outro.vValorContabil = 211000;
    EXPECT_FALSE(m_dados.GravaMapaResumo(kEmpresa, 0, outro, &aliquotas));
    EXPECT_EQ(LeBytes(Caminho(ARQ_DPL_MAPA_RESUMO)), mapas);
    EXPECT_EQ(LeBytes(Caminho(ARQ_DPL_MR_ALIQ)), taxas);

    outro.iPonteiroECF = 4;
    ASSERT_TRUE(m_dados.GravaMapaResumo(kEmpresa, 0, outro, &aliquotas));
    mapa.vValorContabil = 5;
    // Here mapa holds the day already stored in record 1. The check for a repeated day must leave
    // out the record being rewritten, or no map could ever be corrected.
    ASSERT_TRUE(m_dados.GravaMapaResumo(kEmpresa, 1, mapa, &aliquotas));
    const auto guardados = LeTodos<REG_DPL_MAPA_RESUMO>(Caminho(ARQ_DPL_MAPA_RESUMO));
    ASSERT_EQ(guardados.size(), 3u);
    EXPECT_EQ(guardados[1].vValorContabil, 5);
    EXPECT_EQ(guardados[2].iPonteiroECF, 4);
}

TEST_F(MovimentoCupons, MarcaDeArquivoAusenteFalhaSemCriarArquivo) {
    // The scripted box takes the place of the real message box while escopo lives, so the test can
    // count the messages and needs nobody to close them.
    auto caixa = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend escopo(caixa);
    EXPECT_FALSE(m_dados.MarcaMapaResumoEnviado(kEmpresa, 1));
    EXPECT_FALSE(m_dados.MarcaLogCOOEnviado(kEmpresa, 1));
    EXPECT_EQ(caixa->count(), 0u);   // these two test for the file first
    // This mark does show a message when it can't open its file, but must still leave no file
    // behind, as checked below.
    EXPECT_FALSE(m_dados.MarcaTrocaOperadorEnviada(kEmpresa, 1));
    ASSERT_EQ(caixa->count(), 1u);
    EXPECT_EQ(caixa->last().text, "Não foi possivel criar localmente o Arquivo de Troca de Operador.");
    EXPECT_FALSE(fs::exists(Caminho(ARQ_DPL_MAPA_RESUMO)));
    EXPECT_FALSE(fs::exists(Caminho(ARQ_DPL_LOGCOO)));
    EXPECT_FALSE(fs::exists(Caminho(ARQ_DPL_TROCA_OPERADOR)));
}

// A crash at any write of a coupon must leave the coupon either whole or not
// there at all. Each write is failed in turn, both cleanly and torn in half;
// the earlier coupon must stay whole, the failed one must not show, and the
// next coupon must go in whole after it.
TEST_F(MovimentoCupons, FalhaEmQualquerGravacaoDeixaCupomInteiroOuNenhum) {
    int gravacoes = 0;
    // The injector is asked at each write and its answer decides how that write ends; here it lets
    // them all through and only counts them.
    ZtSetInjetorGravacaoLocal([&] {
        ++gravacoes;
        return ZtFalhaGravacaoLocal::nenhuma;
    });
    ASSERT_TRUE(Grava(CupomDeExemplo(1), "CONTA"));
    ZtSetInjetorGravacaoLocal({});
    // The header is the last of the eight: children written before a failure are then named by no
    // header and stay invisible. The files were new for this company, so creating them with their
    // record 0 doesn't pass through the injector. A change in the number of writes must be made
    // here too, or the loop below would miss some.
    ASSERT_EQ(gravacoes, 8);   // 3 items, 1 cheque, 2 instalments, the text, the header

    for (auto modo : {ZtFalhaGravacaoLocal::falha, ZtFalhaGravacaoLocal::parcial}) {
        for (int k = 1; k <= gravacoes; ++k) {
            // Names such as F3 or P8 give each combination its own files, so what one failure
            // leaves behind can't affect the next.
            const std::string empresa = std::string(modo == ZtFalhaGravacaoLocal::falha ? "F" : "P") + std::to_string(k);
            SCOPED_TRACE(empresa);
            ASSERT_TRUE(Grava(CupomDeExemplo(1), empresa));

            int n = 0;
            // With k = 3 the first two writes succeed and the third fails or is torn. The lambda
            // refers to n, k and modo by reference, so it must be removed before they go out of
            // scope.
            ZtSetInjetorGravacaoLocal([&] { return ++n == k ? modo : ZtFalhaGravacaoLocal::nenhuma; });
            EXPECT_FALSE(Grava(CupomDeExemplo(2), empresa));
            ZtSetInjetorGravacaoLocal({});

            REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
            ASSERT_TRUE(m_dados.ContaMovimentos(empresa, &contagem));
            // The total must be 1 as well, not just the pending count: a torn header may not even
            // be counted as an invalid coupon.
            EXPECT_EQ(contagem.iCupons[kContagemTotal], 1);
            EXPECT_EQ(contagem.iCupons[kContagemPendente], 1);
            T_Lista<CJQDPLDadosCupomFiscal> lista;
            ASSERT_TRUE(m_dados.ListaCuponsFiscais(empresa, 0, 0, &lista));
            ASSERT_EQ(lista.GetQuantidade(), 1);
            ConfereExemplo(1, 1, empresa);

            ASSERT_TRUE(Grava(CupomDeExemplo(3), empresa));
            ASSERT_TRUE(m_dados.ListaCuponsFiscais(empresa, 0, 0, &lista));
            ASSERT_EQ(lista.GetQuantidade(), 2);
            ConfereExemplo(1, 1, empresa);
            // Coupon 3 takes record 2, the number the failed coupon would have had, so a torn
            // header there is replaced and children left over from the failure don't get in the
            // way.
            ConfereExemplo(2, 3, empresa);
        }
    }
}

TEST_F(MovimentoCupons, FalhaAoGravarMapaResumoNaoDeixaMapaVisivel) {
    REG_DPL_MAPA_RESUMO mapa{};
    mapa.iPonteiroECF = 3;
    mapa.iDataMovimento = 64000;
    mapa.iContReducaoZ = 40;
    const std::vector<REG_DPL_MR_ALIQ> aliquotas(2);
    // Two rates and the map itself make three writes, each torn in turn.
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const std::string empresa = "M" + std::to_string(k);
        int n = 0;
        ZtSetInjetorGravacaoLocal([&] { return ++n == k ? ZtFalhaGravacaoLocal::parcial : ZtFalhaGravacaoLocal::nenhuma; });
        EXPECT_FALSE(m_dados.GravaMapaResumo(empresa, 0, mapa, &aliquotas));
        ZtSetInjetorGravacaoLocal({});
        REG_DPL_MAPA_RESUMO lido{};
        EXPECT_FALSE(m_dados.LocalizaMapaResumo(empresa, 3, 64000, &lido));

        // Storing the same day again as new must work: the torn attempt may not count as a day
        // already held, and the map still gets record 1.
        ASSERT_TRUE(m_dados.GravaMapaResumo(empresa, 0, mapa, &aliquotas));
        std::vector<REG_DPL_MR_ALIQ> lidas;
        ASSERT_TRUE(m_dados.LocalizaMapaResumo(empresa, 3, 64000, &lido, &lidas));
        EXPECT_EQ(lido.iPosFisica, 1);
        EXPECT_EQ(lidas.size(), 2u);
    }
}

namespace {

// Bytes of a file, to damage and to compare.
std::string Bytes(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
void Escreve(const std::string& caminho, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the next reader opens it.
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << bytes;
}
void Corta(const std::string& caminho, size_t tamanho) {
    std::string b = Bytes(caminho);
    // Meant for a size below the current one; a larger size would lengthen the file with zero
    // bytes instead of cutting it.
    b.resize(tamanho);
    Escreve(caminho, b);
}
void Zera(const std::string& caminho, size_t registro, size_t tamanho) {
    std::string b = Bytes(caminho);
    // Records count from 0, so registro 5 clears the bytes from 5 * tamanho up to 6 * tamanho. The
    // file must be at least that long, as the write goes directly into the string's buffer.
    std::memset(b.data() + registro * tamanho, 0, tamanho);
    Escreve(caminho, b);
}

}  // namespace

// Two example coupons stored (COO 501: items 1-3, instalments 1-2, cheque 1;
// COO 502: items 4-6, instalments 3-4, cheque 2), then one file damaged as a
// cut, a zero-fill or a careless copy leaves it. The damage is named with the
// file and the coupons at stake; a coupon whose children are missing or name
// another header does not read back; and no new coupon is written into the
// files (an append would take record numbers a stored header names).
TEST_F(MovimentoCupons, ArquivoDanificadoEhNomeadoENaoRecebeOutroCupom) {
    struct Caso {
        const char* empresa;
        std::function<void(const std::string& empresa)> danifica;
        // Zero means that no damage is expected, and the loop then checks that storing goes on
        // normally.
        uint16_t arquivo;              // the file named
        const char* coos;              // the coupons at stake, as said
        bool segundoLegivel;           // COO 502 still reads back whole
    };
    const auto caminho = [this](uint16_t n, const std::string& e) { return Caminho(n, e); };
    // Record numbers choose which coupon is hit. Cutting the items at 5 records and 40 bytes keeps
    // items 1 to 4 and tears item 5, so COO 501 is whole and COO 502 is not; instalment 3 and
    // cheque 2 also belong to 502. Damage to the header file is reported as reaching from a COO
    // onwards, not as a single coupon.
    const Caso casos[] = {
        {"ITEMCORTADO", [&](const std::string& e) { Corta(caminho(ARQ_DPL_CX_CI, e), 5 * sizeof(REG_DPL_CX_CI) + 40); },
         ARQ_DPL_CX_CI, "COO 000502", false},
        {"ITEMZERADO", [&](const std::string& e) { Zera(caminho(ARQ_DPL_CX_CI, e), 5, sizeof(REG_DPL_CX_CI)); },
         ARQ_DPL_CX_CI, "COO 000502", false},
        {"PARCELAZERADA", [&](const std::string& e) { Zera(caminho(ARQ_DPL_CX_CP, e), 3, sizeof(REG_DPL_CX_CP)); },
         ARQ_DPL_CX_CP, "COO 000502", false},
        {"CHEQUECORTADO", [&](const std::string& e) { Corta(caminho(ARQ_DPL_CX_CHQ, e), 2 * sizeof(REG_DPL_CX_CP_CHQ) + 100); },
         ARQ_DPL_CX_CHQ, "COO 000502", false},
        {"CABECALHOCORTADO", [&](const std::string& e) { Corta(caminho(ARQ_DPL_CX_CC, e), 300); },
         ARQ_DPL_CX_CC, "a partir do COO 000502", false},
        {"CABECALHOZERADO", [&](const std::string& e) { Zera(caminho(ARQ_DPL_CX_CC, e), 2, sizeof(REG_DPL_CX_CC)); },
         ARQ_DPL_CX_CC, "a partir do COO 000502", false},
        {"TROCADOS",
         [&](const std::string& e) {
             // Both files are read before either is written; otherwise the second write would copy
             // back what the first had just put there.
             const std::string cupons = Bytes(caminho(ARQ_DPL_CX_CC, e)), itens = Bytes(caminho(ARQ_DPL_CX_CI, e));
             Escreve(caminho(ARQ_DPL_CX_CC, e), itens);
             Escreve(caminho(ARQ_DPL_CX_CI, e), cupons);
         },
         ARQ_DPL_CX_CC, "COO desconhecido", false},
        // A torn last item no header names (a failed write's leftover) is no damage.
        {"SOBRADEITEM",
         [&](const std::string& e) {
             Escreve(caminho(ARQ_DPL_CX_CI, e), Bytes(caminho(ARQ_DPL_CX_CI, e)) + std::string(30, 'x'));
         },
         0, "", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empresa);
        ASSERT_TRUE(Grava(CupomDeExemplo(501), c.empresa));
        ASSERT_TRUE(Grava(CupomDeExemplo(502), c.empresa));
        // Checking the files before the damage makes sure that what is found afterwards comes from
        // danifica.
        ASSERT_TRUE(m_dados.DanosArquivosCupons(c.empresa).empty());
        c.danifica(c.empresa);

        const std::vector<std::string> danos = m_dados.DanosArquivosCupons(c.empresa);
        if (c.arquivo == 0) {
            // The streamed message is evaluated only if the expectation fails, that is when the
            // vector has an element, so front() is never called on an empty one.
            EXPECT_TRUE(danos.empty()) << danos.front();
            ASSERT_TRUE(Grava(CupomDeExemplo(503), c.empresa));
            ConfereExemplo(3, 503, c.empresa);
            ConfereExemplo(2, 502, c.empresa);
            continue;
        }
        // Exactly one line, even for the swapped files, where two are wrong but only the header
        // file is named.
        ASSERT_EQ(danos.size(), 1u);
        EXPECT_NE(danos[0].find(Caminho(c.arquivo, c.empresa)), std::string::npos) << danos[0];
        EXPECT_NE(danos[0].find(c.coos), std::string::npos) << danos[0];

        REG_DPL_CX_CC cab{};
        std::vector<REG_DPL_CX_CI> itens;
        std::vector<REG_DPL_CX_CP> parcelas;
        std::vector<REG_DPL_CX_CP_CHQ> cheques;
        EXPECT_EQ(m_dados.LeCupomFiscalCompleto(c.empresa, 2, &cab, &itens, &parcelas, &cheques), c.segundoLegivel);

        std::vector<std::string> antes;
        // The four files are copied in a fixed order, and the loop after the refused coupon goes
        // through the same list so that i matches each file with its own copy.
        for (uint16_t n : {ARQ_DPL_CX_CC, ARQ_DPL_CX_CI, ARQ_DPL_CX_CP, ARQ_DPL_CX_CHQ}) antes.push_back(Bytes(Caminho(n, c.empresa)));
        EXPECT_FALSE(Grava(CupomDeExemplo(503), c.empresa));
        size_t i = 0;
        for (uint16_t n : {ARQ_DPL_CX_CC, ARQ_DPL_CX_CI, ARQ_DPL_CX_CP, ARQ_DPL_CX_CHQ})
            EXPECT_EQ(Bytes(Caminho(n, c.empresa)), antes[i++]) << n;
    }
}

// The COO log with two entries, then zero-filled whole (its zero record
// too), cut inside its zero record, or cut to nothing: each is named as
// damaged, never taken for an empty log. (A log cut back to its zero record
// is a whole file: what it lost is weighed against the coupons below.)
TEST_F(MovimentoCupons, LogCOOZeradoOuCortadoNaoEhUmLogVazio) {
    struct Caso {
        const char* empresa;
        std::function<void(const std::string& caminho)> danifica;
        const char* oque;   // in the line naming the file; empty: no damage
    };
    const size_t registro = sizeof(REG_DPL_LOGCOO);
    // The first case keeps the file's length and clears its content, while the other two leave
    // less than one record; the word looked for in the message tells the two kinds apart.
    const Caso casos[] = {
        {"LOGZERADO", [&](const std::string& c) { Escreve(c, std::string(Bytes(c).size(), '\0')); }, "zerados"},
        {"LOGCORTADO", [&](const std::string& c) { Corta(c, registro / 2); }, "cortado"},
        {"LOGVAZIO", [&](const std::string& c) { Corta(c, 0); }, "cortado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empresa);
        for (int32_t coo : {501, 502}) {
            REG_DPL_LOGCOO log{};
            log.iPonteiroECF = 3;
            log.lCOO = static_cast<uint32_t>(coo);
            log.iData = 64000;
            log.cTipoOperacao = 5;
            int32_t posicao = 0;
            ASSERT_TRUE(m_dados.GravaLogCOO(c.empresa, log, &posicao, TRUE));
        }
        // Two ordinary entries must pass as undamaged first, or the single message expected below
        // would prove nothing.
        ASSERT_TRUE(m_dados.DanosArquivosCupons(c.empresa).empty());
        c.danifica(Caminho(ARQ_DPL_LOGCOO, c.empresa));
        const std::vector<std::string> danos = m_dados.DanosArquivosCupons(c.empresa);
        ASSERT_EQ(danos.size(), 1u);
        EXPECT_NE(danos[0].find(Caminho(ARQ_DPL_LOGCOO, c.empresa)), std::string::npos) << danos[0];
        EXPECT_NE(danos[0].find(c.oque), std::string::npos) << danos[0];
    }
}

// Coupons 501 and 502 (CCF 11 and 12) stored with their opening and closing
// entries in the COO log; then the log cut or deleted. Every entry a stored
// coupon owes and the log lost is found, by coupon; what the log never owed
// (entries before its first one, an upload's copy; a log of openings with no
// stored coupon; with no log, coupons already sent) is not.
TEST_F(MovimentoCupons, OLogDeCOOCortadoOuApagadoPerdeAsEntradasDosCuponsGravados) {
    const size_t registro = sizeof(REG_DPL_LOGCOO);
    // One coupon with the entries missing from the log: abertura for the opening entry,
    // finalizacao for the closing one.
    struct SFalta {
        int32_t coo;
        bool abertura, finalizacao;
    };
    struct Caso {
        const char* empresa;
        bool cupons;   // the coupons stored (else only their log entries)
        std::function<void(const std::string& empresa)> muda;
        std::vector<SFalta> faltam;
        // Expected value for a log file that doesn't exist. It is separate from faltam because the
        // log can be gone without any entry being owed, as when both coupons were already sent.
        bool ausente = false;
    };
    const auto log = [this](const std::string& e) { return Caminho(ARQ_DPL_LOGCOO, e); };
    // Adds one log entry for ECF 3, the ECF that CupomDeExemplo uses by default and that
    // LogCOOIncompleto is asked about. It returns nothing because ASSERT needs a void function;
    // its callers in the loop detect a failure with ASSERT_NO_FATAL_FAILURE.
    const auto entrada = [this](const std::string& e, int32_t coo, int32_t ccf, uint8_t tipo) {
        REG_DPL_LOGCOO l{};
        l.iPonteiroECF = 3;
        l.lCOO = static_cast<uint32_t>(coo);
        l.lCCF = ccf;
        l.iData = 64000;
        l.cTipoOperacao = tipo;
        int32_t posicao = 0;
        ASSERT_TRUE(m_dados.GravaLogCOO(e, l, &posicao, TRUE));
    };
    const auto marcaEnviados = [this](const std::string& e) {
        ASSERT_TRUE(m_dados.MarcaCupomEnviado(e, 1));
        ASSERT_TRUE(m_dados.MarcaCupomEnviado(e, 2));
    };
    // Before the change the log holds record 0, then the opening and closing of 501 at records 1
    // and 2 and those of 502 at 3 and 4. A cut at 5 records less 50 bytes tears record 4 and loses
    // just the closing of 502; a cut at 3 records loses both entries of 502; a cut at 1 record
    // loses all four.
    const Caso casos[] = {
        {"INTEIRO", true, [](const std::string&) {}, {}},
        {"CORTADONOULTIMO", true, [&](const std::string& e) { Corta(log(e), 5 * registro - 50); },
         {{502, false, true}}},
        {"DOISREGISTROS", true, [&](const std::string& e) { Corta(log(e), 3 * registro); }, {{502, true, true}}},
        {"SOREGISTROZERO", true, [&](const std::string& e) { Corta(log(e), registro); },
         {{501, true, true}, {502, true, true}}},
        {"APAGADO", true, [&](const std::string& e) { std::remove(log(e).c_str()); },
         {{501, true, true}, {502, true, true}}, true},
        {"APAGADOENVIADOS", true,
         [&](const std::string& e) {
             // The marks alone make the difference from the case before: with the same deleted
             // log, coupons still to be sent are reported and sent ones are not.
             marcaEnviados(e);
             std::remove(log(e).c_str());
         },
         {}, true},
        // Begun again by an upload: its first entry names CCF 12, the last
        // coupon the old log saw.
        {"RECOMECADO", true,
         [&](const std::string& e) {
             // The old log has to go first so that the new entry becomes the first of a new file.
             // Coupon 501, with CCF 11, comes before that entry's CCF 12 and is no longer owed.
             std::remove(log(e).c_str());
             entrada(e, 502, 12, 16);
         },
         {}},
        {"SEMCUPONS", false, [&](const std::string& e) { Corta(log(e), registro); }, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empresa);
        for (int32_t coo : {501, 502}) {
            // COO 501 gives CCF 11 and 502 gives 12. The same value goes into the log entries and
            // the coupon header, which lets a coupon be matched with its entries.
            const int32_t ccf = coo - 490;
            // Type 5 is the opening entry and type 18 the closing one; this order fixes the record
            // numbers on which the cuts above depend.
            ASSERT_NO_FATAL_FAILURE(entrada(c.empresa, coo, ccf, 5));
            ASSERT_NO_FATAL_FAILURE(entrada(c.empresa, coo, ccf, 18));
            CupomEmMemoria cupom = CupomDeExemplo(coo);
            cupom.cabecalho.lNumeroCCF = ccf;
            if (c.cupons) {
                ASSERT_TRUE(Grava(cupom, c.empresa));
            }
        }
        // The log is complete before the change in every case, also when no coupon is stored, so
        // the gaps found below come from muda.
        ASSERT_TRUE(m_dados.LogCOOIncompleto(c.empresa, 3).Vazio());
        ASSERT_NO_FATAL_FAILURE(c.muda(c.empresa));

        const SLogCOOIncompleto incompleto = m_dados.LogCOOIncompleto(c.empresa, 3);
        EXPECT_EQ(incompleto.ausente, c.ausente);
        // Has to stop the test on a difference, because the loop below indexes both lists with the
        // same i and expects the coupons in the order they were stored.
        ASSERT_EQ(incompleto.cupons.size(), c.faltam.size());
        for (size_t i = 0; i < c.faltam.size(); ++i) {
            EXPECT_EQ(incompleto.cupons[i].coo, c.faltam[i].coo);
            EXPECT_EQ(incompleto.cupons[i].ccf, c.faltam[i].coo - 490);
            EXPECT_EQ(incompleto.cupons[i].abertura, c.faltam[i].abertura);
            EXPECT_EQ(incompleto.cupons[i].finalizacao, c.faltam[i].finalizacao);
        }
        // No file damage either way: the gap is the coupons' loss, not the file's.
        EXPECT_TRUE(m_dados.DanosArquivosCupons(c.empresa).empty());
    }
}
