/*
 * Sends sales records through the functions a Rostal library exports and checks the rows they
 * leave in the central tables, with each parameterized test run on SQLite and on PostgreSQL. Such
 * a test starts with Prepara(), since the session and the base it uses belong to the fixture, then
 * fetches functions by name through Entrada and reads the outcome back with SQL on m_base. Several
 * tests send a record again, unchanged or altered, because a repeat must succeed without adding
 * rows while a different record under the same key must be refused. Coupons are kept twice, as
 * plain columns and as a hex copy of the whole record, so some checks compare the two. One plain
 * test at the end loads the library by itself to see the connection probe fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "contracts/bridge/RostalVinculoECF.h"
#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "suite/centraldb/LinhaBase.h"
#include "suite/rostal/testing/RostalTeste.h"

namespace {

using RostalMovimentosTest = RostalTeste;

// Builds the coupon the tests vary. Day 65000 and ECF 1 are fixed, so two calls with different
// COOs give two keys and two calls with the same COO give the same coupon. Fields not set here
// stay zero: status 0 (normal), no upload mark and no customer.
REG_DPL_CX_CC Cupom(int32_t coo) {
    REG_DPL_CX_CC c{};
    c.lNumeroCupom = coo;
    c.iPonteiroECF = 1;
    c.iDataEmissao = 65000;
    c.lHoraEmissao = 101500;
    c.vValorTotal = 300000;
    c.iQtdItens = 2;
    c.iQtdParcelas = 1;
    return c;
}

// Counts the whole table with no filter by company, so the exact numbers expected below hold only
// if the table starts empty. The table name is joined into the SQL text because a name cannot be a
// bound parameter; pass literals.
long long Conta(CBaseCentral& base, const std::string& tabela) {
    long long n = 0;
    base.Sessao() << "SELECT COUNT(*) FROM " + tabela, soci::into(n);
    return n;
}

TEST_P(RostalMovimentosTest, CupomEnviadoDuasVezesFicaGuardadoUmaVez) {
    ZT_PREPARA(Prepara());
    auto envia = Entrada<RostalCuponsFiscaisFn>("OnAtuMovECF_CuponsFiscais");
    ASSERT_NE(envia, nullptr);
    REG_DPL_CX_CC cupom = Cupom(123);
    std::vector<REG_DPL_CX_CI> itens(2);
    itens[0].lPonteiroProduto = 1;
    itens[0].vQuantidade = 20000;
    itens[1].lPonteiroProduto = 2;
    std::vector<REG_DPL_CX_CP> parcelas(1);
    parcelas[0].iPonteiroFormaPgto = 2;
    parcelas[0].vValorParcela = 300000;
    std::vector<REG_DPL_CX_CP_CHQ> cheques(1);
    cheques[0].vValorCheque = 300000;
    // The second pass is the case under test: a till that repeats an upload must get true again,
    // while the counts below stay at 1, 2, 1 and 1 instead of doubling.
    for (int vez = 0; vez < 2; ++vez)
        ASSERT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &cupom, &itens, &parcelas, &cheques, "Texto ç"));
    EXPECT_EQ(Conta(m_base, "cupom"), 1);
    EXPECT_EQ(Conta(m_base, "cupom_item"), 2);
    EXPECT_EQ(Conta(m_base, "cupom_parcela"), 1);
    EXPECT_EQ(Conta(m_base, "cupom_cheque"), 1);

    // Another COO, or the same COO of another day or ECF, is another coupon.
    REG_DPL_CX_CC outro = Cupom(124);
    // Null lists are accepted and add no rows. This coupon brings two items and the next one none,
    // so cupom_item goes from 2 to 4 while cupom goes from 1 to 3.
    ASSERT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &outro, &itens, nullptr, nullptr, ""));
    REG_DPL_CX_CC outroDia = Cupom(123);
    outroDia.iDataEmissao = 65001;
    ASSERT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &outroDia, nullptr, nullptr, nullptr, ""));
    EXPECT_EQ(Conta(m_base, "cupom"), 3);
    EXPECT_EQ(Conta(m_base, "cupom_item"), 4);

    std::string texto, registro;
    // The date belongs in the condition because COO 123 is now stored for two days, 65000 and
    // 65001.
    m_base.Sessao() << "SELECT texto, registro FROM cupom WHERE coo = 123 AND data = 65000", soci::into(texto),
        soci::into(registro);
    // The ç is there on purpose: a plain ASCII text would pass even if the conversion to and from
    // the database encoding were lost.
    EXPECT_EQ(DaBase(texto), "Texto ç");
    REG_DPL_CX_CC lido{};
    ASSERT_TRUE(DeHex(registro, &lido, sizeof lido));
    // Comparing all the bytes also covers the fields that the column checks do not look at.
    EXPECT_EQ(std::memcmp(&lido, &cupom, sizeof lido), 0);
}

// A coupon sent with null lists is accepted under the right session, as the previous test shows,
// so the altered session number is the only cause left for the refusal. The count proves that
// nothing was written before the call gave up.
TEST_P(RostalMovimentosTest, SessaoForjadaNaoGuardaMovimento) {
    ZT_PREPARA(Prepara());
    REG_DPL_CX_CC cupom = Cupom(5);
    EXPECT_FALSE(Entrada<RostalCuponsFiscaisFn>("OnAtuMovECF_CuponsFiscais")(1, kEmpresaDemo, kGerente, m_sessao + 1,
                                                                            &cupom, nullptr, nullptr, nullptr, ""));
    EXPECT_EQ(Conta(m_base, "cupom"), 0);
}

TEST_P(RostalMovimentosTest, MapaResumoTrocaDeOperadorELogCOOUmaVezCada) {
    ZT_PREPARA(Prepara());
    REG_DPL_MAPA_RESUMO mapa{};
    mapa.iPonteiroECF = 1;
    mapa.iDataMovimento = 65000;
    mapa.iContReducaoZ = 7;
    // The three rate records are identical blanks and must still give three rows, so rows of a
    // list are not merged for having equal content. The two payment forms below check the same.
    std::vector<REG_DPL_MR_ALIQ> aliquotas(3);
    REG_DPL_TROCA_OPERADOR troca{};
    troca.iPonteiroECF = 1;
    troca.lCOO = 99;
    troca.cTipo = 1;
    std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO> formas(2);
    REG_DPL_LOGCOO log{};
    log.iPonteiroECF = 1;
    log.lCOO = 99;
    log.cTipoOperacao = 16;
    for (int vez = 0; vez < 2; ++vez) {
        EXPECT_TRUE(Entrada<RostalMapaResumoFn>("OnAtuMovECF_MapaResumo")(kEmpresaDemo, kGerente, m_sessao, &mapa,
                                                                           &aliquotas));
        EXPECT_TRUE(Entrada<RostalTrocaOperadorFn>("OnAtuMovECF_TrocaOperador")(kEmpresaDemo, kGerente, m_sessao,
                                                                                 &troca, &formas));
        // Reset on each pass, so a call that leaves the result untouched shows up as -1. The call
        // returns true both times and this value alone tells them apart: 1 for an entry just
        // stored, 0 for one already there.
        int32_t resultado = -1;
        EXPECT_TRUE(Entrada<RostalMovLogCOOFn>("OnAtuMovECF_LogCOO")(kEmpresaDemo, kGerente, m_sessao, &log,
                                                                      &resultado));
        EXPECT_EQ(resultado, vez == 0 ? 1 : 0);
    }
    EXPECT_EQ(Conta(m_base, "mapa_resumo"), 1);
    EXPECT_EQ(Conta(m_base, "mapa_resumo_aliquota"), 3);
    EXPECT_EQ(Conta(m_base, "troca_operador"), 1);
    EXPECT_EQ(Conta(m_base, "troca_operador_forma"), 2);
    EXPECT_EQ(Conta(m_base, "log_coo"), 1);
}

// The last COO log entry of an ECF is the last one written that names its
// printer (a serial); an ECF with none answers a cleared record of kind 15,
// the ECF and today's date, as the master server answers it. An entry with no
// serial written after one with a serial never hides it.
TEST_P(RostalMovimentosTest, UltimoLogCOODoECFEOUltimoComSerieOuOPadrao) {
    ZT_PREPARA(Prepara());
    // The default answer carries the current day, so the clock is pinned to the same date that
    // hoje is built from. With the real clock the iData checks would fail on any other day.
    const ZTClockOverrideRegistro relogio(15, 6, 2026, 10, 0);
    const uint16_t hoje = MontaDMA(15, 6, 2026);
    // One entry to write before the read. An empty serie stands for an entry that names no
    // printer.
    struct Gravado {
        const char* serie;
        uint32_t coo;
        uint8_t tipo;
    };
    // The entries to write and the answer expected from the read that follows them.
    struct Caso {
        const char* nome;
        std::vector<Gravado> gravados;   // in order, on ECF 1
        const char* serie;               // the answer's serial ("": the default)
        uint32_t coo;
        uint8_t tipo;
    };
    // In semSerieDepois, COO 11 of kind 18 is written with a serial and then COO 0 of kind 16
    // without one; the answer must still be 11 and 18. No case writes an entry of kind 15, which
    // lets the loop take an expected kind 15 as the sign of the default answer.
    const Caso casos[] = {
        {"nenhum", {}, "", 0, 15},
        {"doisComSerie", {{"BESIM000001", 10, 5}, {"BESIM000001", 11, 18}}, "BESIM000001", 11, 18},
        {"semSerieDepois", {{"BESIM000001", 11, 18}, {"", 0, 16}}, "BESIM000001", 11, 18},
        {"soSemSerie", {{"", 0, 16}}, "", 0, 15},
        {"comSerieDepois", {{"", 0, 16}, {"BESIM000002", 3, 16}}, "BESIM000002", 3, 16},
    };
    // Both functions share one signature, but the record pointer is input for the write and output
    // for the read.
    auto grava = Entrada<RostalLogCOOEcfFn>("GravaLogCOO");
    auto le = Entrada<RostalLogCOOEcfFn>("LeUltimoLogCOO");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Entries left by the case before would answer for this one: soSemSerie would find the
        // serial written by semSerieDepois instead of the default.
        m_base.Sessao() << "DELETE FROM log_coo_ultimo";
        for (const Gravado& g : c.gravados) {
            REG_DPL_LOGCOO log{};
            // The record starts zeroed and the copy stops one byte short of the field, so the
            // serial always ends in a null.
            std::strncpy(log.cNumeroSerie, g.serie, sizeof log.cNumeroSerie - 1);
            log.lCOO = g.coo;
            log.cTipoOperacao = g.tipo;
            log.iPonteiroECF = 1;
            log.iData = hoje;
            ASSERT_TRUE(grava(kEmpresaDemo, kGerente, m_sessao, 1, &log));
        }
        REG_DPL_LOGCOO lido{};
        // Filled with a non-zero pattern so that a byte the read fails to write is caught. On a
        // zeroed record, a default answer that forgot to clear a field would still pass the memcmp
        // below.
        std::memset(&lido, 0x5a, sizeof lido);
        ASSERT_TRUE(le(kEmpresaDemo, kGerente, m_sessao, 1, &lido));
        EXPECT_STREQ(lido.cNumeroSerie, c.serie);
        EXPECT_EQ(lido.lCOO, c.coo);
        EXPECT_EQ(lido.cTipoOperacao, c.tipo);
        EXPECT_EQ(lido.iPonteiroECF, 1);
        EXPECT_EQ(lido.iData, hoje);
        if (c.tipo == 15) {
            // The default is cleared but for the ECF, the day and the kind.
            REG_DPL_LOGCOO padrao{};
            padrao.iPonteiroECF = 1;
            padrao.iData = hoje;
            padrao.cTipoOperacao = 15;
            EXPECT_EQ(std::memcmp(&lido, &padrao, sizeof lido), 0);
        }
        // Another ECF of the company has none.
        REG_DPL_LOGCOO outro{};
        // Read after the entries of ECF 1 were written, so a lookup that ignored the ECF number
        // would return one of them here.
        ASSERT_TRUE(le(kEmpresaDemo, kGerente, m_sessao, 2, &outro));
        EXPECT_EQ(outro.cTipoOperacao, 15);
        EXPECT_EQ(outro.iPonteiroECF, 2);
    }
    // ECF 0 is none.
    REG_DPL_LOGCOO nenhum{};
    EXPECT_FALSE(le(kEmpresaDemo, kGerente, m_sessao, 0, &nenhum));
}

// The coupon is found by day, ECF and COO, the same three values that set coupons apart when they
// are uploaded.
TEST_P(RostalMovimentosTest, CancelarCXMarcaOCupomGuardado) {
    ZT_PREPARA(Prepara());
    REG_DPL_CX_CC cupom = Cupom(40);
    ASSERT_TRUE(Entrada<RostalCuponsFiscaisFn>("OnAtuMovECF_CuponsFiscais")(1, kEmpresaDemo, kGerente, m_sessao,
                                                                           &cupom, nullptr, nullptr, nullptr, ""));
    auto cancela = Entrada<RostalCancelarCXFn>("CancelarCX");
    // Starts at -1 so that an answer never written cannot pass for 0 or 1.
    int32_t achou = -1;
    ASSERT_TRUE(cancela(kEmpresaDemo, kGerente, m_sessao, 65000, 1, 40, &achou));
    EXPECT_EQ(achou, 1);
    // COO 41 was not stored. The call still returns true and reports 0, so a coupon that is not
    // there is an answer and not a failure; callers have to look at both values.
    ASSERT_TRUE(cancela(kEmpresaDemo, kGerente, m_sessao, 65000, 1, 41, &achou));
    EXPECT_EQ(achou, 0);
    long long status = 0;
    m_base.Sessao() << "SELECT status FROM cupom WHERE coo = 40", soci::into(status);
    EXPECT_EQ(status, 1);
}

// A repeated upload may move a stored coupon from normal to cancelled, but not back, and it does
// not touch one that became a note. In each case the call returns true, so the till does not see
// that an older state was ignored.
TEST_P(RostalMovimentosTest, CupomCanceladoDepoisDeEnviadoChegaNoReenvio) {
    ZT_PREPARA(Prepara());
    auto envia = Entrada<RostalCuponsFiscaisFn>("OnAtuMovECF_CuponsFiscais");
    REG_DPL_CX_CC cupom = Cupom(70);
    std::vector<REG_DPL_CX_CI> itens(2);
    itens[0].lPonteiroProduto = 1;
    itens[1].lPonteiroProduto = 2;
    itens[1].cCancelado = 1;   // cancelled during the sale
    ASSERT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &cupom, &itens, nullptr, nullptr, ""));
    REG_DPL_CX_CC notaEmitida = Cupom(71);
    // Status 2 marks a coupon turned into a note, beside 0 for normal and 1 for cancelled.
    notaEmitida.cStatus = 2;
    ASSERT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &notaEmitida, &itens, nullptr, nullptr, ""));

    // Reads the status from the column and from the hex record and requires them to agree, since
    // an update that changed just one would leave the two copies telling different stories.
    // Starting at -1 keeps a missing row from passing for status 0.
    const auto status = [&](int coo) {
        long long st = -1;
        std::string registro;
        m_base.Sessao() << "SELECT status, registro FROM cupom WHERE coo = :c", soci::use(coo), soci::into(st),
            soci::into(registro);
        REG_DPL_CX_CC r{};
        EXPECT_TRUE(DeHex(registro, &r, sizeof r));
        EXPECT_EQ(r.cStatus, st) << coo;
        return st;
    };
    // Returns the cancelled flags in item order, so they can be compared with a list, after
    // checking each flag against the item's own hex record.
    const auto cancelados = [&](int coo) {
        std::vector<long long> v;
        soci::rowset<soci::row> linhas = (m_base.Sessao().prepare << "SELECT cancelado, registro FROM cupom_item"
                                                                    " WHERE coo = :c ORDER BY ordem",
                                          soci::use(coo));
        for (const soci::row& l : linhas) {
            REG_DPL_CX_CI r{};
            EXPECT_TRUE(DeHex(ZtTextoBruto(l, 1), &r, sizeof r));
            EXPECT_EQ(r.cCancelado, ZtInteiro(l, 0));
            v.push_back(ZtInteiro(l, 0));
        }
        return v;
    };

    // Cancelled at the till afterwards: the next upload carries it.
    cupom.cStatus = 1;
    cupom.cEnviado = 0;
    // The second item was already cancelled when first sent, so the stored flags go from {0, 1} to
    // {1, 1}. Status and flags are all that changes: an altered amount or product would make it
    // another coupon and have it refused.
    for (auto& i : itens) i.cCancelado = 1;
    ASSERT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &cupom, &itens, nullptr, nullptr, ""));
    EXPECT_EQ(status(70), 1);
    EXPECT_EQ(cancelados(70), (std::vector<long long>{1, 1}));
    // Never the reverse, and a coupon turned into a note stays one.
    cupom.cStatus = 0;
    for (auto& i : itens) i.cCancelado = 0;
    ASSERT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &cupom, &itens, nullptr, nullptr, ""));
    EXPECT_EQ(status(70), 1);
    EXPECT_EQ(cancelados(70), (std::vector<long long>{1, 1}));
    notaEmitida.cStatus = 1;
    for (auto& i : itens) i.cCancelado = 1;
    ASSERT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &notaEmitida, &itens, nullptr, nullptr, ""));
    EXPECT_EQ(status(71), 2);
    // The items follow their coupon: as coupon 71 keeps status 2, its items keep the {0, 1} of the
    // first upload although {1, 1} was sent.
    EXPECT_EQ(cancelados(71), (std::vector<long long>{0, 1}));
    EXPECT_EQ(Conta(m_base, "cupom"), 2);
    EXPECT_EQ(Conta(m_base, "cupom_item"), 4);
}

// The request has two effects, a row in pedido_nota_fiscal and the mark on the stored coupon, and
// repeating it must not double the first or alter the second.
TEST_P(RostalMovimentosTest, NotaFiscalPedidaUmaVezPorCupomEMarcaOCupom) {
    ZT_PREPARA(Prepara());
    REG_DPL_CX_CC cupom = Cupom(60);
    ASSERT_TRUE(Entrada<RostalCuponsFiscaisFn>("OnAtuMovECF_CuponsFiscais")(1, kEmpresaDemo, kGerente, m_sessao,
                                                                           &cupom, nullptr, nullptr, nullptr, ""));
    auto gera = Entrada<RostalGeraNotaFiscalFn>("OnGeraNotaFiscal");
    ASSERT_NE(gera, nullptr);
    std::vector<REG_DPL_CX_CI> itens(2);
    std::vector<REG_DPL_CX_CP> parcelas(1);
    // The coupon still has customer 0 here and is refused. The count of 1 after the two accepted
    // calls shows that this attempt left no request behind.
    EXPECT_FALSE(gera(kEmpresaDemo, kGerente, m_sessao, 1, 5102, 1, 0, 0, "BESIM000001", &cupom, &itens, &parcelas));
    cupom.lPonteiroCliente = 4;   // an invoice needs its customer
    for (int vez = 0; vez < 2; ++vez)
        ASSERT_TRUE(gera(kEmpresaDemo, kGerente, m_sessao, 1, 5102, 1, 0, 0, "BESIM000001", &cupom, &itens,
                         &parcelas));
    EXPECT_EQ(Conta(m_base, "pedido_nota_fiscal"), 1);
    long long status = 0, cliente = 0;
    m_base.Sessao() << "SELECT status, cliente FROM cupom WHERE coo = 60", soci::into(status), soci::into(cliente);
    // The coupon was uploaded with status 0 and no customer; both values come from the request.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(cliente, 4);

    // Asked again for customer 4 it answers customer 4; for customer 7 it
    // refuses and answers the customer invoiced, and nothing changes.
    REG_DPL_CX_CC repetido = cupom;
    ASSERT_TRUE(gera(kEmpresaDemo, kGerente, m_sessao, 1, 5102, 1, 0, 0, "BESIM000001", &repetido, &itens, &parcelas));
    EXPECT_EQ(repetido.lPonteiroCliente, 4);
    REG_DPL_CX_CC outro = cupom;
    outro.lPonteiroCliente = 7;
    EXPECT_FALSE(gera(kEmpresaDemo, kGerente, m_sessao, 1, 5102, 1, 0, 0, "BESIM000001", &outro, &itens, &parcelas));
    // Sent as 7 and returned as 4: on refusal the caller learns from its own record which customer
    // has the invoice.
    EXPECT_EQ(outro.lPonteiroCliente, 4);
    EXPECT_EQ(Conta(m_base, "pedido_nota_fiscal"), 1);
    m_base.Sessao() << "SELECT status, cliente FROM cupom WHERE coo = 60", soci::into(status), soci::into(cliente);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(cliente, 4);
    // The request row must keep the first customer as well, not just the coupon.
    long long pedido = 0;
    m_base.Sessao() << "SELECT cliente FROM pedido_nota_fiscal", soci::into(pedido);
    EXPECT_EQ(pedido, 4);
}

// A coupon of another ECF's till, or any other record, under a stored key
// is refused and the stored one stays; the same coupon as the till changed
// it since (upload mark, cancellation) is the stored one.
TEST_P(RostalMovimentosTest, OutroCupomComAMesmaChaveERecusadoENaoSubstituiOGuardado) {
    ZT_PREPARA(Prepara());
    auto envia = Entrada<RostalCuponsFiscaisFn>("OnAtuMovECF_CuponsFiscais");
    REG_DPL_CX_CC cupom = Cupom(7);
    std::vector<REG_DPL_CX_CI> itens(2);
    itens[0].lPonteiroProduto = 1;
    itens[1].lPonteiroProduto = 2;
    std::vector<REG_DPL_CX_CP> parcelas(1);
    parcelas[0].vValorParcela = 300000;
    ASSERT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &cupom, &itens, &parcelas, nullptr, "A"));

    // One way to turn the stored coupon into a different one. The function changes copies of the
    // record, items, parcels or text and leaves COO, day and ECF alone, so that the key still
    // matches.
    struct Caso {
        const char* nome;
        std::function<void(REG_DPL_CX_CC&, std::vector<REG_DPL_CX_CI>&, std::vector<REG_DPL_CX_CP>&, std::string&)> muda;
    };
    const std::vector<Caso> casos = {
        {"hora", [](auto& c, auto&, auto&, auto&) { c.lHoraEmissao = 111111; }},
        {"total", [](auto& c, auto&, auto&, auto&) { c.vValorTotal = 80240; }},
        {"item", [](auto&, auto& i, auto&, auto&) { i[1].lPonteiroProduto = 9; }},
        {"itens", [](auto&, auto& i, auto&, auto&) { i.pop_back(); }},
        {"parcela", [](auto&, auto&, auto& p, auto&) { p[0].vValorParcela = 1; }},
        {"texto", [](auto&, auto&, auto&, auto& t) { t = "B"; }},
        {"cliente", [](auto& c, auto&, auto&, auto&) { c.lPonteiroCliente = 9; }},
    };
    for (const Caso& caso : casos) {
        // Fresh copies for each case, so a refusal can come only from that case's change and not
        // from one made earlier.
        REG_DPL_CX_CC outro = cupom;
        auto outrosItens = itens;
        auto outrasParcelas = parcelas;
        std::string texto = "A";
        caso.muda(outro, outrosItens, outrasParcelas, texto);
        if (std::string(caso.nome) == "cliente") {
            // a customer over none is the invoice's (with its request); a
            // customer over another is another coupon
            REG_DPL_CX_CC comCliente = Cupom(8);
            comCliente.lPonteiroCliente = 4;
            ASSERT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &comCliente, &itens, &parcelas, nullptr, "A"));
            outro = comCliente;
            outro.lPonteiroCliente = 9;
        }
        EXPECT_FALSE(envia(1, kEmpresaDemo, kGerente, m_sessao, &outro, &outrosItens, &outrasParcelas, nullptr,
                           texto))
            << caso.nome;
    }
    std::string registro;
    m_base.Sessao() << "SELECT registro FROM cupom WHERE coo = 7", soci::into(registro);
    // After seven refusals the stored record must still be the very bytes first sent.
    EXPECT_EQ(registro, ParaHex(&cupom, sizeof cupom));
    // Two items of coupon 7 plus the two of coupon 8; the refused uploads added none.
    EXPECT_EQ(Conta(m_base, "cupom_item"), 4);

    // The accepted side of the rule: the upload mark, the status and an item's cancelled flag may
    // differ from what is stored without making it another coupon.
    REG_DPL_CX_CC mesmo = cupom;
    mesmo.cEnviado = 1;
    EXPECT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &mesmo, &itens, &parcelas, nullptr, "A"));
    mesmo.cStatus = 1;
    itens[0].cCancelado = 1;
    EXPECT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &mesmo, &itens, &parcelas, nullptr, "A"));
    long long status = 0;
    m_base.Sessao() << "SELECT status FROM cupom WHERE coo = 7", soci::into(status);
    EXPECT_EQ(status, 1);

    // The day's Mapa Resumo too.
    REG_DPL_MAPA_RESUMO mapa{};
    mapa.iPonteiroECF = 1;
    mapa.iDataMovimento = 65000;
    ASSERT_TRUE(Entrada<RostalMapaResumoFn>("OnAtuMovECF_MapaResumo")(kEmpresaDemo, kGerente, m_sessao, &mapa, nullptr));
    // Same ECF and same day with another gross value. The key matches but the content does not, so
    // it is refused like a coupon would be.
    mapa.vValorVendaBruta = 1;
    EXPECT_FALSE(Entrada<RostalMapaResumoFn>("OnAtuMovECF_MapaResumo")(kEmpresaDemo, kGerente, m_sessao, &mapa, nullptr));
}

// The invoice and the coupon's upload reach the central coupon in either
// order: asked before the coupon was stored, the upload that follows (the
// till's mark having failed) stores it invoiced; asked again for the same
// customer after such an upload, it marks the stored coupon.
TEST_P(RostalMovimentosTest, NotaFiscalChegaAoCupomPorQualquerCaminho) {
    ZT_PREPARA(Prepara());
    auto envia = Entrada<RostalCuponsFiscaisFn>("OnAtuMovECF_CuponsFiscais");
    auto gera = Entrada<RostalGeraNotaFiscalFn>("OnGeraNotaFiscal");
    std::vector<REG_DPL_CX_CI> itens(1);
    std::vector<REG_DPL_CX_CP> parcelas(1);
    // Returns status and customer from the columns after checking that the hex record holds the
    // same two values, so each comparison below covers both copies.
    const auto statusCliente = [&](int coo) {
        long long st = -1, cl = -1;
        std::string registro;
        m_base.Sessao() << "SELECT status, cliente, registro FROM cupom WHERE coo = :c", soci::use(coo),
            soci::into(st), soci::into(cl), soci::into(registro);
        REG_DPL_CX_CC r{};
        EXPECT_TRUE(DeHex(registro, &r, sizeof r));
        EXPECT_EQ(r.cStatus, st);
        EXPECT_EQ(r.lPonteiroCliente, cl);
        return std::pair<long long, long long>(st, cl);
    };
    // Invoice first, then the coupon as the till holds it (mark failed).
    REG_DPL_CX_CC primeiro = Cupom(80);
    // The request works on a copy that has the customer; primeiro stays without one, as in a till
    // that never got to mark its own coupon.
    REG_DPL_CX_CC pedido = primeiro;
    pedido.lPonteiroCliente = 4;
    ASSERT_TRUE(gera(kEmpresaDemo, kGerente, m_sessao, 1, 5102, 1, 0, 0, "BESIM000001", &pedido, &itens, &parcelas));
    // Sent with status 0 and customer 0, yet stored as 2 and 4: the upload has to look for a
    // request already made for this coupon.
    ASSERT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &primeiro, &itens, &parcelas, nullptr, ""));
    EXPECT_EQ(statusCliente(80), std::make_pair(2LL, 4LL));

    // Stored normal while its request exists (its upload went before this
    // rule): the retry for the same customer marks it.
    REG_DPL_CX_CC segundo = Cupom(81);
    REG_DPL_CX_CC pedido2 = segundo;
    pedido2.lPonteiroCliente = 4;
    ASSERT_TRUE(gera(kEmpresaDemo, kGerente, m_sessao, 1, 5102, 1, 0, 0, "BESIM000001", &pedido2, &itens, &parcelas));
    ASSERT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &segundo, &itens, &parcelas, nullptr, ""));
    // Puts the two columns back by hand, since uploading after the request now marks the coupon at
    // once. The hex record is left as it was.
    m_base.Sessao() << "UPDATE cupom SET status = 0, cliente = 0 WHERE coo = 81";
    REG_DPL_CX_CC repetido = pedido2;
    ASSERT_TRUE(gera(kEmpresaDemo, kGerente, m_sessao, 1, 5102, 1, 0, 0, "BESIM000001", &repetido, &itens, &parcelas));
    EXPECT_EQ(statusCliente(81), std::make_pair(2LL, 4LL));

    // The till's invoiced copy sent over a stored normal one carries it too.
    m_base.Sessao() << "UPDATE cupom SET status = 0, cliente = 0 WHERE coo = 81";
    // Here the upload itself brings status 2 and customer 4. A customer over none is accepted,
    // unlike a customer over a different one.
    REG_DPL_CX_CC marcado = segundo;
    marcado.cStatus = 2;
    marcado.lPonteiroCliente = 4;
    ASSERT_TRUE(envia(1, kEmpresaDemo, kGerente, m_sessao, &marcado, &itens, &parcelas, nullptr, ""));
    EXPECT_EQ(statusCliente(81), std::make_pair(2LL, 4LL));
}

TEST_P(RostalMovimentosTest, TesteDeConexao) {
    ZT_PREPARA(Prepara());
    // The probes take no company, user or session, so their answer depends on the connection
    // alone.
    EXPECT_TRUE(Entrada<RostalTesteConexaoFn>("OnTesteConexaoBaseCentral")());
    EXPECT_TRUE(Entrada<RostalTesteConexaoFn>("OnTesteConexaoBaseCentralFinalizaCupom")());
}

// Stands outside the parameterized fixture because it needs a base that cannot be reached,
// whichever backend is in use.
TEST(RostalConexao, BaseInalcancavelFalhaOTeste) {
    ZtTempRoot raiz;
    // The connection text is written before the library is loaded, so the probe finds this one. It
    // names a local port where no server is expected, and connect_timeout limits the wait to 2
    // seconds.
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                  "host=127.0.0.1 port=1 dbname=nada connect_timeout=2"),
              ERROR_SUCCESS);
    HMODULE biblioteca = LoadLibraryA(kBibliotecaRostal);
    ASSERT_NE(biblioteca, nullptr);
    // The exported name is the one given to Entrada in the other tests with _ROSTAL_DPL_ in front.
    // The pointer leads into the library and must not be called after FreeLibrary.
    auto testa = reinterpret_cast<RostalTesteConexaoFn>(GetProcAddress(biblioteca, "_ROSTAL_DPL_OnTesteConexaoBaseCentral"));
    ASSERT_NE(testa, nullptr);
    EXPECT_FALSE(testa());
    FreeLibrary(biblioteca);
}

// Who holds ECF 1 after a till binds it, for the holder the table had: a
// till is known by its installation's identifier (its computer's name and
// folder may change); a holder written before tills had one is the till of
// that computer and folder. The holder is renamed to the asking till's text
// when it is that till; a release lets go only of the holder named.
TEST_P(RostalMovimentosTest, OCaixaEConhecidoPeloIdentificadorDaInstalacao) {
    ZT_PREPARA(Prepara());
    auto vincula = Entrada<RostalVinculaECFCaixaFn>("VinculaECFCaixa");
    auto libera = Entrada<RostalLiberaECFCaixaFn>("LiberaECFCaixa");
    ASSERT_NE(vincula, nullptr);
    ASSERT_NE(libera, nullptr);
    // The asking till's text has three parts: computer, folder and identifier. The cases below
    // vary one part or leave the identifier out.
    const std::string eu = "computador novo, instalação /caixa/, identificador 00112233445566778899aabbccddeeff";
    // The holder in the table before the call, with an empty text for no row at all, and whether
    // the asking till may bind.
    const struct {
        const char* nome;
        std::string dono;
        bool vincula;
    } casos[] = {
        {"livre", "", true},
        {"o mesmo", eu, true},
        {"renomeado", "computador antigo, instalação /caixa/, identificador 00112233445566778899aabbccddeeff", true},
        {"pasta movida", "computador novo, instalação /outra/, identificador 00112233445566778899aabbccddeeff", true},
        {"anterior ao identificador", "computador novo, instalação /caixa/", true},
        {"outro identificador", "computador novo, instalação /caixa/, identificador ffeeddccbbaa99887766554433221100", false},
        {"outra pasta sem identificador", "computador novo, instalação /outra/", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        m_base.Sessao() << "DELETE FROM ecf_vinculo";
        if (!c.dono.empty()) {
            // The table keeps text in the database encoding and these names have accents, so the
            // holder is converted on the way in and back again when read.
            const std::string dono = ParaBase(c.dono);
            m_base.Sessao() << "INSERT INTO ecf_vinculo (empresa, ecf, caixa) VALUES ('DEMO', 1, :c)", soci::use(dono);
        }
        std::string outro;
        EXPECT_EQ(vincula(kEmpresaDemo, kGerente, m_sessao, 1, eu, &outro), c.vincula);
        std::string dono;
        m_base.Sessao() << "SELECT caixa FROM ecf_vinculo WHERE empresa = 'DEMO' AND ecf = 1", soci::into(dono);
        // In renomeado the computer differs but the identifier is the same, so the row is
        // rewritten to the new text. In outro identificador computer and folder match but the
        // identifier does not, so the till is refused and the row stays as it was.
        EXPECT_EQ(DaBase(dono), c.vincula ? eu : c.dono);
        // On refusal the out text names the holder, which the release further down needs; on
        // success it is empty.
        EXPECT_EQ(outro, c.vincula ? "" : c.dono);
        if (c.vincula) continue;
        // Released while another holds it: nothing; while the refused holder
        // holds it: gone, and the till binds.
        EXPECT_TRUE(libera(kEmpresaDemo, kGerente, m_sessao, 1, "computador qualquer"));
        // The release returned true although it removed nothing, so its result does not say
        // whether a holder was let go; the row count does.
        EXPECT_EQ(Conta(m_base, "ecf_vinculo"), 1);
        EXPECT_TRUE(libera(kEmpresaDemo, kGerente, m_sessao, 1, outro));
        EXPECT_EQ(Conta(m_base, "ecf_vinculo"), 0);
        EXPECT_TRUE(vincula(kEmpresaDemo, kGerente, m_sessao, 1, eu, &outro));
    }
    // Binding ECF 2 lets go of ECF 1, held under the till's former name.
    const std::string antigo =
        ParaBase("computador antigo, instalação /caixa/, identificador 00112233445566778899aabbccddeeff");
    // There is no condition because one row is left at this point: the last case was refused,
    // released the holder and then bound ECF 1.
    m_base.Sessao() << "UPDATE ecf_vinculo SET caixa = :c", soci::use(antigo);
    std::string outro;
    // The row for ECF 1 has another computer name but this till's identifier, so it counts as the
    // till's own and is dropped. One row for ECF 2 remains, which shows that a till holds one ECF
    // at a time.
    EXPECT_TRUE(vincula(kEmpresaDemo, kGerente, m_sessao, 2, eu, &outro));
    long long ecf = 0;
    m_base.Sessao() << "SELECT ecf FROM ecf_vinculo", soci::into(ecf);
    EXPECT_EQ(Conta(m_base, "ecf_vinculo"), 1);
    EXPECT_EQ(ecf, 2);
}

// Runs each TEST_P above once per backend, so their SQL has to be valid on both. RostalConexao is
// a plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Backends, RostalMovimentosTest,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
