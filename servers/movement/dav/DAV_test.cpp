/*
 * Checks the DAV store through real month files in a temporary company folder: what is written is
 * compared byte by byte with the disk layout and then read back. The fixture starts a base with a
 * session check that accepts everyone and a fixed clock, and its helpers build a DAV, store it and
 * load a file's bytes. On top of that the tests cover the digest, refused arguments, the copy made
 * when a DAV has already become a coupon, item cancellation and the searches by month and by
 * period. A DAV's position counts from 1 within its month, and its number comes from a sequence
 * that runs across months, so tests that store several DAVs depend on the order of the calls.
 */
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "servers/master/testing/TabrinTeste.h"
#include "servers/movement/dav/DAVBase.h"
#include "servers/movement/dav/ZTJQ_DAV.h"
#include "suite/nuvrel/Nuvrel.h"

namespace {

// The program's codes are a decimal number in the low bits of 0x80040000: E(2074) is 0x8004081A
// and E(2081) is 0x80040821.
HRESULT E(int n) { return static_cast<HRESULT>(0x80040000u | unsigned(n)); }

// MD5 of "0001230000000000045600001500000", computed with md5sum.
constexpr const char* kMD5Exemplo = "65bb1821f4b72e73f4ac7a3e9f05f2bf";

// A new root per test means that the first DAV stored gets position 1 and number 1, which the
// expected values rely on.
class DAV : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        CZTSequenciaJQ::EsqueceTudo();
        m_base.DefineVerificacao([](const std::string&, uint16_t, int32_t) { return S_OK; });
        ASSERT_EQ(m_base.Inicializa("LOJA", 1, 1), S_OK);
    }
    // A DAV of 31/07/2014 with items and parcels.
    static tagREG_JQ_DAVPS Dav(int itens = 2, int parcelas = 1, uint16_t dia = 31, uint16_t mes = 7) {
        tagREG_JQ_DAVPS r{};
        std::memset(&r.Fixo(), 0, sizeof(tagREG_JQ_DAVPS_FIXO));
        r.iDataEmissao = MontaDMA(dia, mes, 2014);
        r.iPonteiroFilial = 1;
        r.iPonteiroECF = 3;
        r.iPonteiroCondPgto = 4;
        r.vValorTotal = 1500000;
        r.vValorAcrescimos = 20000;
        for (int k = 0; k < itens; ++k) {
            tagREG_JQ_ITENS_DAVPS i{};
            // Items differ by quantity (1, 2, ...) and by product (40, 41, ...), so a swapped
            // order would show.
            i.vQuantidade = 10000 * (k + 1);
            i.vValorUnitario = 250000000;
            i.regPosProduto.lPonteiroProduto = 40 + k;
            r.pRegItensDAVps.push_back(i);
        }
        for (int k = 0; k < parcelas; ++k) {
            tagREG_JQ_PARCELAS_DAVPS p{};
            p.vValorParcela = 50000;
            p.iPonteiroFormaPgto = 2;
            r.pRegParcelasDAVps.push_back(p);
        }
        // The counts follow the lists; a test that wants a mismatch changes them afterwards.
        r.iQtdItens = static_cast<uint16_t>(itens);
        r.iQtdParcelas = static_cast<uint16_t>(parcelas);
        return r;
    }
    // Position 0 stores a new DAV, another position rewrites that one. The position returned may
    // differ from the one asked for, when the stored DAV has become a coupon and the edit lands as
    // a copy.
    int32_t Grava(const tagREG_JQ_DAVPS& r, int32_t posicao = 0) {
        int32_t saida = 0;
        EXPECT_EQ(m_base.GravaDAV(posicao, r, &saida), S_OK);
        return saida;
    }
    std::string Arquivo(const std::string& nome) { return ConteudoArquivo(m_pasta + nome); }
    REG_DV_DISCO Cabecalho(const std::string& nome, int posicao) {
        REG_DV_DISCO d{};
        const std::string b = Arquivo(nome);
        std::memcpy(&d, b.data() + size_t(posicao) * sizeof d, sizeof d);
        return d;
    }

    // Comes before m_base so that the base is built under the fixed time; the date of the last
    // change is checked against it.
    ZTClockOverride m_relogio{14, 8, 2014, 10, 0};
    std::string m_pasta;
    CDAVBase m_base;
    const uint16_t m_ma = MontaMA(7, 2014);
};

// Fills fields to their limits and plants values that the store must replace, then checks the four
// files at fixed offsets and the same DAV read back.
TEST_F(DAV, QuatroArquivosDoMesEPosicaoDoCabecalho) {
    tagREG_JQ_DAVPS r = Dav();
    std::memset(r.cMensagemVendedor, 'M', sizeof r.cMensagemVendedor);  // 512 bytes, no zero
    // The 24 letters take up the whole field, so the last one, X, must give way to the closing
    // zero.
    std::memcpy(r.pRegItensDAVps[0].cComplemento, "ABCDEFGHIJKLMNOPQRSTUVWX", 24);
    // A wrong owner for the item; the store must put the header's position in its place.
    r.pRegItensDAVps[0].lPonteiroDAV = 99;
    r.pRegItensDAVps[1].vPIUnitaria = 0x0102030405060708;
    std::memset(r.pRegParcelasDAVps[0].cFiller, 0x5A, 16);
    r.lCOORelatorio = 77;
    ASSERT_EQ(Grava(r), 1);
    for (const char* nome : {"JQDV1407.DAT", "JQID1407.DAT", "JQPD1407.DAT", "JQMD1407.DAT"})
        EXPECT_FALSE(Arquivo(nome).empty()) << nome;
    const std::string dv = Arquivo("JQDV1407.DAT");
    // Record 0 of the file is not a DAV, so position 1 starts at byte 208 and one DAV makes two
    // records.
    ASSERT_EQ(dv.size(), 2u * 208);
    EXPECT_EQ(LeCampo<int64_t>(dv, 208 + 16), 20000);    // surcharges at 16
    EXPECT_EQ(LeCampo<int64_t>(dv, 208 + 24), 1500000);  // total at 24
    // The message is cut to 511 bytes, and its pointer is that length plus one, 512. It is also
    // the place where the text begins in JQMD, which is then 512 + 511 + 1 = 1024 bytes long.
    EXPECT_EQ(LeCampo<uint32_t>(dv, 208 + 40), 512u);    // the first text starts at its length + 1
    EXPECT_EQ(LeCampo<uint32_t>(dv, 208 + 52), 1u);      // number from the journal
    EXPECT_EQ(LeCampo<uint32_t>(dv, 208 + 56), 77u);
    EXPECT_EQ(LeCampo<uint16_t>(dv, 208 + 78), MontaDMA(14, 8, 2014));  // last change: today
    // The digest ends at byte 122; the remaining 86 bytes of the 208 must be zero.
    EXPECT_EQ(dv.substr(208 + 122), std::string(86, '\0'));
    const std::string md = Arquivo("JQMD1407.DAT");
    ASSERT_EQ(md.size(), 1024u);
    EXPECT_EQ(md.substr(512, 511), std::string(511, 'M'));
    const std::string id = Arquivo("JQID1407.DAT");
    // Record 0 and two items of 152 bytes. The second item therefore starts at 2 * 152.
    ASSERT_EQ(id.size(), 3u * 152);
    EXPECT_EQ(LeCampo<uint32_t>(id, 152 + 52), 1u);  // the header's position, not the client's
    EXPECT_EQ(id.substr(152 + 77, 24), std::string("ABCDEFGHIJKLMNOPQRSTUVW") + '\0');
    EXPECT_EQ(LeCampo<int64_t>(id, 2 * 152 + 102), 0x0102030405060708);
    const std::string pd = Arquivo("JQPD1407.DAT");
    EXPECT_EQ(LeCampo<int32_t>(pd, 32 + 8), 1);
    // The filler was set to 0x5A before storing, and must reach the disk as zeros.
    EXPECT_EQ(pd.substr(32 + 16, 16), std::string(16, '\0'));

    // A second DAV: its items and parcels carry position 2.
    ASSERT_EQ(Grava(Dav(1, 2)), 2);
    tagREG_JQ_DAVPS lido;
    ASSERT_EQ(m_base.LeDAV(2, m_ma, &lido), S_OK);
    EXPECT_EQ(lido.lPosFisica, 2u);
    EXPECT_EQ(lido.lNumeroSeqDAV, 2u);
    ASSERT_EQ(lido.pRegItensDAVps.size(), 1u);
    EXPECT_EQ(lido.pRegItensDAVps[0].lPonteiroDAV, 2);
    // The reader must pick the parcels of DAV 2 out of a file that also holds the one of DAV 1.
    ASSERT_EQ(lido.pRegParcelasDAVps.size(), 2u);
    for (const auto& p : lido.pRegParcelasDAVps) EXPECT_EQ(p.lPonteiroDAV, 2);
    EXPECT_EQ(lido.iQtdParcelas, 2);
    EXPECT_EQ(lido.cChaveMD5EhValida, 1);

    ASSERT_EQ(m_base.LeDAV(1, m_ma, &lido), S_OK);
    EXPECT_EQ(std::string(lido.cMensagemVendedor), std::string(511, 'M'));
    EXPECT_EQ(lido.vValorTotal, 1500000);
    EXPECT_EQ(lido.vValorAcrescimos, 20000);
    EXPECT_EQ(lido.lCOORelatorio, 77u);
    EXPECT_STREQ(lido.pRegItensDAVps[0].cComplemento, "ABCDEFGHIJKLMNOPQRSTUVW");
    EXPECT_EQ(lido.pRegItensDAVps[1].vPIUnitaria, 0x0102030405060708);
    for (const auto& i : lido.pRegItensDAVps) EXPECT_EQ(i.lPonteiroDAV, 1);
    EXPECT_EQ(lido.pRegParcelasDAVps[0].cFiller[0], 0);

    // A message of blanks: no text, no pointer.
    tagREG_JQ_DAVPS brancos = Dav();
    std::strcpy(brancos.cMensagemVendedor, "    ");
    ASSERT_EQ(Grava(brancos), 3);
    // The size is unchanged from the first DAV's message, so nothing was appended for the blanks,
    // and the header's text pointer stays 0.
    EXPECT_EQ(Arquivo("JQMD1407.DAT").size(), 1024u);
    EXPECT_EQ(LeCampo<uint32_t>(Arquivo("JQDV1407.DAT"), 3 * 208 + 40), 0u);

    // The month of a missing file answers the file layer's "not found".
    EXPECT_EQ(m_base.LeDAV(1, MontaMA(8, 2014), &lido), static_cast<HRESULT>(0x80043EB7u));
    // Position 0, month 0 and a missing output each have a fixed code, unlike a position beyond
    // the file, which just has to fail.
    EXPECT_EQ(m_base.LeDAV(0, m_ma, &lido), E(2074));
    EXPECT_EQ(m_base.LeDAV(1, 0, &lido), E(2074));
    EXPECT_EQ(m_base.LeDAV(1, m_ma, nullptr), E(2136));
    // A position past the end: the failed read is logged in the data folder.
    EXPECT_TRUE(FAILED(m_base.LeDAV(50, m_ma, &lido)));
    const std::string log = Arquivo("JQDAVLog.dat");
    EXPECT_NE(log.find("Tentativa de ler: " + m_pasta + "JQDV1407.DAT, Posicao 50, Erro: "), std::string::npos) << log;
}

// Year and month take two digits each, so July 2014 gives 1407 and December 2009 gives 0912. A
// month number that is refused gives an empty path.
TEST_F(DAV, NomesDosArquivosAnoAntesDoMes) {
    EXPECT_EQ(m_base.CaminhoMes("JQDV", MontaMA(7, 2014)), m_pasta + "JQDV1407.DAT");
    EXPECT_EQ(m_base.CaminhoMes("JQMD", MontaMA(12, 2009)), m_pasta + "JQMD0912.DAT");
    EXPECT_EQ(m_base.CaminhoMes("JQID", 948), "");
}

// Compares the digest with one computed by another program, then changes one field at a time to
// see what counts. Later it checks the digest on disk and the behaviour of a base that has no
// digest routine.
TEST_F(DAV, DigestContraMD5sDeFora) {
    REG_DV_DISCO d{};
    d.lNumeroCupom = 123;
    d.lNumeroSeqDAV = 45;
    d.iDataEmissao = 60000;
    d.vValorTotal = 1500000;
    // The text joins coupon 000123, DAV number 0000000000045, date 60000 and raw total 1500000,
    // with no separators.
    EXPECT_EQ(CDAVBase::ChaveDigest(d), "0001230000000000045600001500000");
    ASSERT_TRUE(m_base.TemRotinaDigest());
    m_base.GravaDigest(&d);
    // The field holds 32 characters and no closing zero, so the length is given. Case is folded
    // because the comparison does not depend on it.
    std::string guardado(d.cChaveMD5, 32);
    for (char& c : guardado) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(guardado, kMD5Exemplo);

    // Runs a header through the same conversion that LeDAV uses and gives back its verdict,
    // without touching a file.
    auto veredito = [&](const REG_DV_DISCO& x) {
        tagREG_JQ_DAVPS r;
        m_base.ConverteCabecalhoLeitura(x, &r);
        return int(r.cChaveMD5EhValida);
    };
    REG_DV_DISCO minusculo = d, maiusculo = d;
    for (int k = 0; k < 32; ++k) {
        minusculo.cChaveMD5[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(kMD5Exemplo[k])));
        maiusculo.cChaveMD5[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(kMD5Exemplo[k])));
    }
    EXPECT_EQ(veredito(minusculo), 1);
    EXPECT_EQ(veredito(maiusculo), 1);
    // Only the low 32 bits of the raw total count.
    REG_DV_DISCO alto = minusculo;
    // Adding 2^32 changes the high half alone, so the text and the digest stay the same.
    alto.vValorTotal += int64_t(1) << 32;
    EXPECT_EQ(veredito(alto), 1);
    REG_DV_DISCO numero = minusculo;
    // Turns DAV number 45 into 44 while the stored digest remains that of 45.
    reinterpret_cast<uint8_t*>(&numero.lNumeroSeqDAV)[0] ^= 0x01;
    EXPECT_EQ(veredito(numero), 0);
    REG_DV_DISCO total = minusculo;
    // One raw unit, a ten-thousandth, is enough to break the match.
    total.vValorTotal += 1;
    EXPECT_EQ(veredito(total), 0);
    REG_DV_DISCO vazio = minusculo;
    // With the routine at hand an empty digest counts as invalid; further down a base without the
    // routine takes the same empty field as valid.
    std::memset(vazio.cChaveMD5, 0, 32);
    EXPECT_EQ(veredito(vazio), 0);

    // Written and read through the store: the digest is genuine.
    tagREG_JQ_DAVPS r = Dav();
    r.lNumeroCupom = 123;
    r.lNumeroSeqDAV = 45;
    r.iDataEmissao = 60000;
    // No items or parcels, to keep the DAV to its header; the counts must then be 0 as well. The
    // number 45 is not zero, so the store keeps it instead of drawing a new one.
    r.pRegItensDAVps.clear();
    r.pRegParcelasDAVps.clear();
    r.iQtdItens = r.iQtdParcelas = 0;
    const int32_t p = Grava(r);
    // Date 60000 does not fall in July 2014, so the file name is worked out from the date; an
    // empty folder gives the bare name.
    const std::string nome = CDAVArquivoMes("", "JQDV").CaminhoMes(DMAParaMA(60000));
    // The digest occupies bytes 90 to 121 of the header.
    std::string noDisco = Arquivo(nome).substr(size_t(p) * 208 + 90, 32);
    for (char& c : noDisco) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(noDisco, kMD5Exemplo);
    tagREG_JQ_DAVPS lido;
    ASSERT_EQ(m_base.LeDAV(p, DMAParaMA(60000), &lido), S_OK);
    EXPECT_EQ(lido.cChaveMD5EhValida, 1);

    // With the routine hidden: new headers get an empty digest and read valid,
    // digested ones read invalid.
    { std::ofstream(m_root.path() + kNuvrelOcultaMD5String); }
    // A second base is needed because the routine is looked up when a base starts: m_base, started
    // earlier, still has it.
    CDAVBase sem;
    sem.DefineVerificacao([](const std::string&, uint16_t, int32_t) { return S_OK; });
    ASSERT_EQ(sem.Inicializa("LOJA", 1, 1), S_OK);
    ASSERT_FALSE(sem.TemRotinaDigest());
    int32_t q = 0;
    ASSERT_EQ(sem.GravaDAV(0, Dav(), &q), S_OK);
    EXPECT_EQ(Arquivo("JQDV1407.DAT").substr(size_t(q) * 208 + 90, 32), std::string(32, '\0'));
    ASSERT_EQ(sem.LeDAV(q, m_ma, &lido), S_OK);
    EXPECT_EQ(lido.cChaveMD5EhValida, 1);
    // This header carries a genuine digest, but a base that cannot compute one has no way to
    // confirm it and reports it as invalid.
    ASSERT_EQ(sem.LeDAV(p, DMAParaMA(60000), &lido), S_OK);
    EXPECT_EQ(lido.cChaveMD5EhValida, 0);
    // Finaliza lets the library go: the next header carries no digest either.
    std::remove((m_root.path() + kNuvrelOcultaMD5String).c_str());
    // The marker file is gone by now, so the missing routine is due to Finaliza and not to the
    // hiding.
    ASSERT_EQ(m_base.Finaliza(), S_OK);
    EXPECT_FALSE(m_base.TemRotinaDigest());
}

// Each refusal must come before the first write, which the missing files show afterwards. The
// second half goes through the COM object, which adds the checks for build number and start.
TEST_F(DAV, ContagensEArgumentos) {
    tagREG_JQ_DAVPS r = Dav();
    // Starts at -1 so that the 0 seen after a refusal proves that the output was cleared.
    int32_t p = -1;
    EXPECT_EQ(m_base.GravaDAV(0, r, nullptr), E(2136));
    // Three items announced and two in the list; the case below does the same with the parcels.
    r.iQtdItens = 3;
    EXPECT_EQ(m_base.GravaDAV(0, r, &p), E(2074));
    EXPECT_EQ(p, 0);
    r = Dav();
    r.iQtdParcelas = 0;
    EXPECT_EQ(m_base.GravaDAV(0, r, &p), E(2074));
    r = Dav();
    // A DAV without an issue date has no month file to go to, and the answer is 2081, not the 2074
    // of a bad count or position.
    r.iDataEmissao = 0;
    EXPECT_EQ(m_base.GravaDAV(0, r, &p), E(2081));
    EXPECT_EQ(m_base.GravaDAV(-1, Dav(), &p), E(2074));
    // Nothing was touched.
    EXPECT_TRUE(Arquivo("JQDV1407.DAT").empty());
    EXPECT_TRUE(Arquivo("JQID1407.DAT").empty());
    // Even the number sequence is untouched, so a refused DAV uses up no number.
    EXPECT_TRUE(Arquivo("JQSEQDAV.DAT").empty());

    // The upgrade's step journal under the mark: 2081, nothing written.
    { std::ofstream(m_pasta + "JQATUVER.DAT"); }
    EXPECT_EQ(m_base.GravaDAV(0, Dav(), &p), E(2081));
    EXPECT_TRUE(Arquivo("JQDV1407.DAT").empty());
    std::remove((m_pasta + "JQATUVER.DAT").c_str());

    // The COM object: build number, calls before Inicializa.
    CZTJQ_DAV objeto;
    objeto.Base().DefineVerificacao([](const std::string&, uint16_t, int32_t) { return S_OK; });
    tagREG_JQ_DAVPS lido;
    // 0x8004081B is the answer of an object that was not started; it differs by one from E(2074),
    // the code for bad arguments.
    EXPECT_EQ(objeto.LeDAV(1, m_ma, &lido), static_cast<HRESULT>(0x8004081Bu));
    EXPECT_EQ(objeto.Inicializa("LOJA", 1, 1, 1306), static_cast<HRESULT>(0x8004075Fu));
    // The refused build number above left the object as it was, so writing is still turned down.
    // The right number then starts the same object.
    EXPECT_EQ(objeto.GravaDAV(0, Dav(), &p), static_cast<HRESULT>(0x8004081Bu));
    ASSERT_EQ(objeto.Inicializa("LOJA", 1, 1, kCompilacaoDAV), S_OK);
    ASSERT_EQ(objeto.GravaDAV(0, Dav(), &p), S_OK);
    EXPECT_EQ(p, 1);
    // A session the central database refuses leaves the object unstarted.
    CZTJQ_DAV recusado;
    recusado.Base().DefineVerificacao([](const std::string&, uint16_t, int32_t) { return E_ACCESSDENIED; });
    // The check's own code is returned, and the next call shows that the object stayed unstarted.
    EXPECT_EQ(recusado.Inicializa("LOJA", 1, 1, kCompilacaoDAV), E_ACCESSDENIED);
    EXPECT_EQ(recusado.LeDAV(1, m_ma, &lido), static_cast<HRESULT>(0x8004081Bu));
    // A company without a data folder likewise.
    CZTJQ_DAV semEmpresa;
    semEmpresa.Base().DefineVerificacao([](const std::string&, uint16_t, int32_t) { return S_OK; });
    EXPECT_EQ(semEmpresa.Inicializa("OUTRA", 1, 1, kCompilacaoDAV), static_cast<HRESULT>(0x8004081Bu));
}

// A DAV that has become a coupon is not overwritten by a later edit: the edit goes to a new
// position under the same number.
TEST_F(DAV, GravaDAVComCupomAcrescentaCopiaComOMesmoNumero) {
    ASSERT_EQ(Grava(Dav()), 1);
    tagREG_JQ_DAVPS lido;
    ASSERT_EQ(m_base.LeDAV(1, m_ma, &lido), S_OK);
    ASSERT_EQ(lido.lNumeroSeqDAV, 1u);
    // Taken before the conversion, this stands for a screen that still shows the open DAV.
    tagREG_JQ_DAVPS copia = lido;
    lido.lNumeroCupom = 555;
    lido.cECFNF = 1;
    // The stored DAV is still open at this moment, so the conversion itself is written in place at
    // position 1.
    ASSERT_EQ(Grava(lido, 1), 1);
    // An edit of the converted DAV lands as a copy that keeps its number.
    copia.iPonteiroVendedor = 8;
    ASSERT_EQ(Grava(copia, 1), 2);
    tagREG_JQ_DAVPS a, b;
    ASSERT_EQ(m_base.LeDAV(1, m_ma, &a), S_OK);
    ASSERT_EQ(m_base.LeDAV(2, m_ma, &b), S_OK);
    EXPECT_EQ(a.lNumeroCupom, 555u);
    EXPECT_EQ(a.iPonteiroVendedor, 0);
    EXPECT_EQ(b.lNumeroCupom, 0u);
    EXPECT_EQ(b.iPonteiroVendedor, 8);
    EXPECT_EQ(b.lNumeroSeqDAV, 1u);
    ASSERT_EQ(b.pRegItensDAVps.size(), 2u);
    // Items of the copy must point to the new header, not to the one they were read from.
    EXPECT_EQ(b.pRegItensDAVps[0].lPonteiroDAV, 2);
    // Without a number the copy gets a new one.
    copia.lNumeroSeqDAV = 0;
    ASSERT_EQ(Grava(copia, 1), 3);
    ASSERT_EQ(m_base.LeDAV(3, m_ma, &b), S_OK);
    // The third DAV has number 2, because the copy at position 2 reused number 1 and drew none.
    EXPECT_EQ(b.lNumeroSeqDAV, 2u);
    // An open DAV is written in place.
    b.iPonteiroVendedor = 6;
    // The decision depends on the stored header: DAV 3 has no coupon, so the same kind of edit
    // stays at its position.
    ASSERT_EQ(Grava(b, 3), 3);
}

// Another writer turns the DAV into a coupon just as this one takes the mark:
// the stored DAV read under the mark decides, so the conversion stays.
TEST_F(DAV, ConversaoFeitaAntesDaMarcaPrevalece) {
    ASSERT_EQ(Grava(Dav()), 1);
    tagREG_JQ_DAVPS copia;
    ASSERT_EQ(m_base.LeDAV(1, m_ma, &copia), S_OK);
    // What the other writer leaves on disk: coupon 777 in header 1, digest renewed.
    auto converte = [this] {
        // Edits the file directly and not through GravaDAV, since it runs while m_base is in the
        // middle of its own write.
        const std::string caminho = m_pasta + "JQDV1407.DAT";
        std::string dv = ConteudoArquivo(caminho);
        REG_DV_DISCO d;
        std::memcpy(&d, dv.data() + 208, sizeof d);
        d.lNumeroCupom = 777;
        d.cECFNF = 1;
        // The coupon number is part of the digest text, so without this the converted header would
        // read back as invalid.
        m_base.GravaDigest(&d);
        std::memcpy(dv.data() + 208, &d, sizeof d);
        std::ofstream(caminho, std::ios::binary | std::ios::trunc) << dv;
    };
    bool primeira = true;
    // The hook runs when the mark is taken. The flag confines the conversion to the first time, so
    // the later Grava calls are not disturbed.
    m_base.DefineAoMarcar([&] {
        if (primeira) converte();
        primeira = false;
    });
    copia.iPonteiroVendedor = 9;
    // The caller's copy shows no coupon and asks for position 1; landing at 2 proves that the
    // header was read again under the mark.
    ASSERT_EQ(Grava(copia, 1), 2);
    tagREG_JQ_DAVPS a, b;
    ASSERT_EQ(m_base.LeDAV(1, m_ma, &a), S_OK);
    ASSERT_EQ(m_base.LeDAV(2, m_ma, &b), S_OK);
    EXPECT_EQ(a.lNumeroCupom, 777u);
    EXPECT_EQ(a.iPonteiroVendedor, 0);
    EXPECT_EQ(a.cChaveMD5EhValida, 1);
    EXPECT_EQ(b.iPonteiroVendedor, 9);
    EXPECT_EQ(b.lNumeroCupom, 0u);
    EXPECT_EQ(b.lNumeroSeqDAV, a.lNumeroSeqDAV);

    // Item cancellation likewise checks the DAV it reads under the mark.
    ASSERT_EQ(Grava(Dav()), 3);
    // Armed again after DAV 3 is stored, so that the change strikes during the cancellation and
    // not during the store.
    primeira = true;
    m_base.DefineAoMarcar([&] {
        if (!primeira) return;
        primeira = false;
        const std::string caminho = m_pasta + "JQDV1407.DAT";
        std::string dv = ConteudoArquivo(caminho);
        // Byte 88 of header 3. The digest need not be renewed, as cECFNF is not part of its text.
        dv[3 * 208 + 88] = 1;  // cECFNF
        std::ofstream(caminho, std::ios::binary | std::ios::trunc) << dv;
    });
    EXPECT_EQ(m_base.CancelarItensDAV(3, m_ma), E(2081));
    m_base.DefineAoMarcar(nullptr);
    tagREG_JQ_DAVPS c;
    ASSERT_EQ(m_base.LeDAV(3, m_ma, &c), S_OK);
    // The refusal must leave both the items and the parcel as they were.
    EXPECT_EQ(c.pRegItensDAVps[0].cCancelado, 0);
    EXPECT_EQ(c.iQtdParcelas, 1);
}

// Covers the refused arguments, then the DAVs that may no longer be cancelled, and last a full
// cancellation read back from disk.
TEST_F(DAV, CancelarItens) {
    EXPECT_EQ(m_base.CancelarItensDAV(1, 948), E(2074));
    EXPECT_EQ(m_base.CancelarItensDAV(1, 2149), E(2074));
    EXPECT_EQ(m_base.CancelarItensDAV(0, m_ma), E(2074));
    ASSERT_EQ(Grava(Dav()), 1);
    tagREG_JQ_DAVPS impresso = Dav();
    impresso.iDataImpressao = MontaDMA(31, 7, 2014);
    ASSERT_EQ(Grava(impresso), 2);
    ASSERT_EQ(Grava(Dav(0, 1)), 3);
    // A print date alone is enough to refuse, although DAV 2 is otherwise open.
    EXPECT_EQ(m_base.CancelarItensDAV(2, m_ma), E(2081));
    // Without items: S_OK, nothing changes.
    const std::string antes = Arquivo("JQDV1407.DAT") + Arquivo("JQID1407.DAT") + Arquivo("JQPD1407.DAT");
    EXPECT_EQ(m_base.CancelarItensDAV(3, m_ma), S_OK);
    EXPECT_EQ(Arquivo("JQDV1407.DAT") + Arquivo("JQID1407.DAT") + Arquivo("JQPD1407.DAT"), antes);
    // One field at a time is set on an open DAV, so each of the four blocks the cancellation by
    // itself: cECFNF 1, status 2, coupon date 1, coupon number 9.
    for (auto [campo, valor] : std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 1}, {3, 9}}) {
        tagREG_JQ_DAVPS r = Dav();
        if (campo == 0) r.cECFNF = uint8_t(valor);
        if (campo == 1) r.cStatus = uint8_t(valor);
        if (campo == 2) r.iDataEmissaoCupom = uint16_t(valor);
        if (campo == 3) r.lNumeroCupom = uint32_t(valor);
        const int32_t p = Grava(r);
        EXPECT_EQ(m_base.CancelarItensDAV(p, m_ma), E(2081)) << campo;
    }
    ASSERT_EQ(m_base.CancelarItensDAV(1, m_ma), S_OK);
    tagREG_JQ_DAVPS lido;
    ASSERT_EQ(m_base.LeDAV(1, m_ma, &lido), S_OK);
    ASSERT_EQ(lido.pRegItensDAVps.size(), 2u);
    // Items stay in the file with their flag set, while the parcels are dropped along with their
    // pointer, the condition and the four totals.
    for (const auto& i : lido.pRegItensDAVps) EXPECT_EQ(i.cCancelado, 1);
    EXPECT_TRUE(lido.pRegParcelasDAVps.empty());
    EXPECT_EQ(lido.iQtdParcelas, 0);
    EXPECT_EQ(lido.lPonteiroParcelas, 0u);
    EXPECT_EQ(lido.iPonteiroCondPgto, 0);
    EXPECT_EQ(lido.vValorTotal, 0);
    EXPECT_EQ(lido.vValorAcrescimos, 0);
    EXPECT_EQ(lido.vValorDescItens, 0);
    EXPECT_EQ(lido.vValorDescEspeciais, 0);
    EXPECT_EQ(lido.lNumeroSeqDAV, 1u);
    // The total is part of the digest text, so a valid verdict shows that the digest was renewed
    // after the total went to 0.
    EXPECT_EQ(lido.cChaveMD5EhValida, 1);
}

// filter status x header (status, cECFNF, lNumeroCupom) -> taken
struct CasoStatus {
    uint8_t filtro, status, ecfnf;
    uint32_t cupom;
    bool toma;
};

// One table drives three checks: the rule itself, the search by month and the search by period.
// The searches are compared with PassaStatus, so they must agree with it also for pairs of filter
// and header that have no row.
TEST_F(DAV, TabelaDeStatusNasDuasBuscas) {
    // The rows mark the borders of the rule. Filter 1 takes a header of status 0 when it has
    // coupon 9 but not when it has none, and filter 0 takes coupon 9 as long as cECFNF is 0.
    const std::vector<CasoStatus> casos = {
        {99, 7, 3, 5, true},  {99, 0, 0, 0, true},
        {98, 0, 0, 0, true},  {98, 5, 0, 0, true},  {98, 2, 1, 9, true},  {98, 0, 1, 0, false}, {98, 3, 1, 9, false},
        {97, 0, 1, 9, true},  {97, 2, 1, 0, true},  {97, 0, 1, 0, false}, {97, 97, 0, 0, true}, {97, 4, 0, 0, false},
        {96, 0, 0, 0, true},  {96, 0, 1, 9, true},  {96, 0, 1, 0, false}, {96, 2, 0, 0, false}, {96, 96, 0, 0, true},
        {1, 1, 0, 0, true},   {1, 0, 0, 9, true},   {1, 0, 0, 0, false},  {1, 1, 2, 0, false},  {1, 2, 1, 7, true},
        {5, 5, 0, 0, true},   {5, 5, 1, 0, false},  {5, 0, 0, 9, false},  {0, 0, 0, 0, true},   {0, 0, 1, 0, false},
        {0, 0, 0, 9, true},
    };
    for (size_t k = 0; k < casos.size(); ++k) {
        const CasoStatus& c = casos[k];
        EXPECT_EQ(CDAVBase::PassaStatus(c.filtro, c.status, c.ecfnf, c.cupom), c.toma) << k;
    }
    // The same table through both searches, over one month file of every header.
    for (const CasoStatus& c : casos) {
        // Each header is appended, so row k lands at position k + 1, which the expected lists use
        // below.
        tagREG_JQ_DAVPS r = Dav(1, 0);
        r.cStatus = c.status;
        r.cECFNF = c.ecfnf;
        r.lNumeroCupom = c.cupom;
        Grava(r);
    }
    Grava(Dav(1, 0));  // another ECF, never taken when the filter names ECF 3
    tagREG_JQ_DAVPS outro = Dav(1, 0);
    outro.iPonteiroECF = 4;
    // The 28 rows and the plain DAV fill positions 1 to 29, so this one, with ECF 4, is at 30.
    const int32_t posOutro = Grava(outro);
    for (uint8_t filtro : {99, 98, 97, 96, 1, 5, 0}) {
        std::vector<uint16_t> esperado;
        for (size_t k = 0; k < casos.size(); ++k)
            if (CDAVBase::PassaStatus(filtro, casos[k].status, casos[k].ecfnf, casos[k].cupom))
                esperado.push_back(uint16_t(k + 1));
        // The plain DAV after the table has status, cECFNF and coupon at 0 and the same ECF 3, so
        // it is expected wherever an open header passes.
        if (CDAVBase::PassaStatus(filtro, 0, 0, 0)) esperado.push_back(uint16_t(casos.size() + 1));
        tagREG_FITLRO_JQ_DAVPS f{};
        f.iMA = m_ma;
        f.iPonteiroECF = 3;
        f.cStatus = filtro;
        tagREG_PTRS_JQ_DAVPS ptrs;
        ASSERT_EQ(m_base.BuscaPonteiros(f, &ptrs), S_OK);
        EXPECT_EQ(ptrs.pPonteiros, esperado) << int(filtro);
        EXPECT_EQ(ptrs.iQtd, int16_t(esperado.size()));
        tagREG_FITLRO_JQ_DAVPS fp{};
        fp.iDMAInicial = MontaDMA(1, 7, 2014);
        fp.iDMAFinal = MontaDMA(31, 7, 2014);
        fp.iPonteiroECF = 3;
        fp.cStatus = filtro;
        // Set to values that would empty the result if the period search looked at them.
        fp.iMA = 1;      // plays no part
        fp.cECFNF = 9;   // plays no part
        tagREG_TAB_JQ_DAVPS tab;
        ASSERT_EQ(m_base.BuscaRegistrosPeriodo(fp, &tab), S_OK);
        std::vector<uint16_t> lidos;
        for (const auto& d : tab.RegDAVps) lidos.push_back(uint16_t(d.lPosFisica));
        // Positions identify the DAVs here because the period stays within one month.
        EXPECT_EQ(lidos, esperado) << int(filtro);
        EXPECT_EQ(tab.iQtd, int32_t(esperado.size()));
    }
    // Without an ECF the other one comes too; BuscaRegistros reads the positions.
    tagREG_FITLRO_JQ_DAVPS f{};
    f.iMA = m_ma;
    f.cStatus = 99;
    tagREG_PTRS_JQ_DAVPS ptrs;
    ASSERT_EQ(m_base.BuscaPonteiros(f, &ptrs), S_OK);
    // The filter names no ECF, so the last header, with ECF 4, is among the positions.
    ASSERT_EQ(ptrs.pPonteiros.back(), posOutro);
    tagREG_TAB_JQ_DAVPS tab;
    ASSERT_EQ(m_base.BuscaRegistros(m_ma, ptrs, &tab), S_OK);
    ASSERT_EQ(tab.RegDAVps.size(), ptrs.pPonteiros.size());
    EXPECT_EQ(tab.RegDAVps.back().iPonteiroECF, 4);
    EXPECT_EQ(tab.RegDAVps.back().pRegItensDAVps.size(), 1u);
    EXPECT_EQ(m_base.BuscaRegistros(0, ptrs, &tab), E(2074));
    ptrs.iQtd = 1;  // the count no longer matches the list
    EXPECT_EQ(m_base.BuscaRegistros(m_ma, ptrs, &tab), E(2074));
    tagREG_PTRS_JQ_DAVPS fora;
    fora.iQtd = 1;
    fora.pPonteiros = {900};
    // Position 900 lies beyond the file. The table still holds the DAVs of the search before, and
    // the failure must leave it empty.
    EXPECT_TRUE(FAILED(m_base.BuscaRegistros(m_ma, fora, &tab)));
    EXPECT_TRUE(tab.RegDAVps.empty());
    // A month without a file: the empty list.
    f.iMA = MontaMA(8, 2014);
    ASSERT_EQ(m_base.BuscaPonteiros(f, &ptrs), S_OK);
    EXPECT_EQ(ptrs.iQtd, 0);
    EXPECT_EQ(m_base.BuscaPonteiros(f, nullptr), E(2136));
}

// Positions start again in July while the numbers run on from 1 to 5. The month without a file
// between them must not stop the search.
TEST_F(DAV, BuscaPorPeriodoAtravessaMeses) {
    // May and July have DAVs, June none; every criterion on a header field.
    for (auto [dia, mes] : std::vector<std::pair<uint16_t, uint16_t>>{{20, 5}, {31, 5}, {1, 7}, {10, 7}, {31, 7}}) {
        tagREG_JQ_DAVPS r = Dav(1, 1, dia, mes);
        // The customer is the day, so customer 31 belongs to both 31/05 and 31/07, and the period
        // has to decide between them.
        r.lPonteiroCliente = dia;
        Grava(r);
    }
    tagREG_FITLRO_JQ_DAVPS f{};
    f.cStatus = 99;
    f.iDMAInicial = MontaDMA(25, 5, 2014);
    f.iDMAFinal = MontaDMA(10, 7, 2014);
    tagREG_TAB_JQ_DAVPS tab;
    ASSERT_EQ(m_base.BuscaRegistrosPeriodo(f, &tab), S_OK);
    std::vector<uint16_t> dias;
    for (const auto& d : tab.RegDAVps) dias.push_back(d.iDataEmissao);
    // Both end days count: 10/07 is in, while 20/05 and 31/07 fall outside.
    EXPECT_EQ(dias, (std::vector<uint16_t>{MontaDMA(31, 5, 2014), MontaDMA(1, 7, 2014), MontaDMA(10, 7, 2014)}));
    EXPECT_EQ(tab.RegDAVps[1].pRegItensDAVps.size(), 1u);
    EXPECT_EQ(tab.RegDAVps[1].lPosFisica, 1u);
    // By key, number and customer.
    f.lChaveDAV = MontaChaveMA(m_ma, 2);
    ASSERT_EQ(m_base.BuscaRegistrosPeriodo(f, &tab), S_OK);
    ASSERT_EQ(tab.iQtd, 1);
    EXPECT_EQ(tab.RegDAVps[0].iDataEmissao, MontaDMA(10, 7, 2014));
    f.lChaveDAV = 0;
    f.lPonteiroCliente = 31;
    ASSERT_EQ(m_base.BuscaRegistrosPeriodo(f, &tab), S_OK);
    ASSERT_EQ(tab.iQtd, 1);
    EXPECT_EQ(tab.RegDAVps[0].iDataEmissao, MontaDMA(31, 5, 2014));
    f.lPonteiroCliente = 0;
    // Number 4 is the fourth DAV stored, which is the second of July.
    f.lNumeroDAV = 4;
    ASSERT_EQ(m_base.BuscaRegistrosPeriodo(f, &tab), S_OK);
    ASSERT_EQ(tab.iQtd, 1);
    EXPECT_EQ(tab.RegDAVps[0].lNumeroSeqDAV, 4u);
    // A first day after the last: nothing.
    f = tagREG_FITLRO_JQ_DAVPS{};
    f.cStatus = 99;
    f.iDMAInicial = MontaDMA(1, 8, 2014);
    f.iDMAFinal = MontaDMA(1, 5, 2014);
    ASSERT_EQ(m_base.BuscaRegistrosPeriodo(f, &tab), S_OK);
    EXPECT_EQ(tab.iQtd, 0);
    EXPECT_EQ(m_base.BuscaRegistrosPeriodo(f, nullptr), E(2136));
}

// The count of positions is a signed 16-bit field, so 32767 is the most it can give; one more must
// be refused and not wrap to a negative count.
TEST_F(DAV, MaisDe32767PosicoesDao2074) {
    // 32 768 open headers written straight to the file.
    REG_DV_DISCO d{};
    d.iDataEmissao = MontaDMA(1, 7, 2014);
    // An empty record 0 goes first, so the headers start at position 1.
    std::string bytes(208, '\0');
    for (int k = 0; k < 32768; ++k) bytes.append(reinterpret_cast<const char*>(&d), sizeof d);
    { std::ofstream(m_pasta + "JQDV1407.DAT", std::ios::binary) << bytes; }
    tagREG_FITLRO_JQ_DAVPS f{};
    f.iMA = m_ma;
    f.cStatus = 99;
    tagREG_PTRS_JQ_DAVPS ptrs;
    EXPECT_EQ(m_base.BuscaPonteiros(f, &ptrs), E(2074));
    // No partial list is handed out with the refusal.
    EXPECT_TRUE(ptrs.pPonteiros.empty());
    // The limit applies to the positions taken, not to the headers in the file: status 5 matches
    // none of the 32768.
    f.cStatus = 5;  // none taken: fine
    EXPECT_EQ(m_base.BuscaPonteiros(f, &ptrs), S_OK);
}

}  // namespace
