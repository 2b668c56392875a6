// An item file that lost the last bytes of its last record (a copy cut short,
// a damaged disk), read and written through the cash and pre-sale server
// programs over the COM stand-in: the document whose item was cut answers an
// error instead of the item with zeros, and the next document is refused with
// no byte written (its items would otherwise land in or after the cut one), so
// the first never shows another's item as its own; once the file is restored,
// both read.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "servers/movement/dav/testing/QuatroServidores.h"

namespace {

constexpr HRESULT kIncompleto = static_cast<HRESULT>(0x80043E96u);   // 16022

void Encurta(const std::string& caminho, off_t bytes) {
    ASSERT_EQ(::truncate(caminho.c_str(), static_cast<off_t>(std::filesystem::file_size(caminho)) - bytes), 0);
}

tagREG_JQ_CX_CCPS Cupom(uint32_t numero, uint16_t dia) {
    tagREG_JQ_CX_CCPS c{};
    c.lNumeroCupom = numero;
    c.iPonteiroECF = 1;
    c.iDataEmissao = c.iDataMovimento = dia;
    c.pRegItensCXps.resize(2);
    for (int i = 0; i < 2; ++i) {
        c.pRegItensCXps[i].regPosProduto.lPonteiroProduto = numero * 10 + i;
        c.pRegItensCXps[i].vQuantidade = 10000;
    }
    c.iQtdItens = 2;
    return c;
}

tagREG_JQ_APLPS PreVenda(int64_t quantidade, uint16_t dia) {
    tagREG_JQ_APLPS a{};
    a.iPonteiroFilial = 1;
    a.iPonteiroECF = 1;
    a.iDataEmissao = dia;
    a.pRegItensAPLps.resize(2);
    for (auto& item : a.pRegItensAPLps) item.vQuantidade = quantidade;
    a.iQtdItens = 2;
    return a;
}

TEST_F(QuatroServidores, RegistroRasgadoEhErroENaoCedeOLugar) {
    const uint16_t dia = MontaDMA(31, 7, 2014);
    ASSERT_NO_FATAL_FAILURE(Abre());

    int32_t cupomA = 0, cupomB = 0;
    ASSERT_EQ(m_caixa->GravaCX(0, Cupom(1, dia), m_sessao, &cupomA), S_OK);
    const std::string itensCX = ConteudoArquivo(m_pasta + "140731CI.DAT");
    ASSERT_NO_FATAL_FAILURE(Encurta(m_pasta + "140731CI.DAT", 100));
    auto antes = DadosDaPasta(m_pasta);
    tagREG_JQ_CX_CCPS lido;
    EXPECT_EQ(m_caixa->LeCX(cupomA, dia, &lido), kIncompleto);
    EXPECT_EQ(m_caixa->GravaCX(0, Cupom(2, dia), m_sessao, &cupomB), kIncompleto);
    EXPECT_EQ(m_caixa->LeCX(cupomA, dia, &lido), kIncompleto);
    EXPECT_TRUE(DadosDaPasta(m_pasta) == antes) << "a pasta mudou";
    std::ofstream(m_pasta + "140731CI.DAT", std::ios::binary | std::ios::trunc) << itensCX;
    ASSERT_EQ(m_caixa->GravaCX(0, Cupom(2, dia), m_sessao, &cupomB), S_OK);
    ASSERT_EQ(m_caixa->LeCX(cupomB, dia, &lido), S_OK);
    ASSERT_EQ(lido.pRegItensCXps.size(), 2u);
    EXPECT_EQ(lido.pRegItensCXps[0].regPosProduto.lPonteiroProduto, 20u);
    EXPECT_EQ(lido.pRegItensCXps[1].regPosProduto.lPonteiroProduto, 21u);
    ASSERT_EQ(m_caixa->LeCX(cupomA, dia, &lido), S_OK);
    EXPECT_EQ(lido.pRegItensCXps[1].regPosProduto.lPonteiroProduto, 11u);

    const uint16_t mes = static_cast<uint16_t>(DMAParaMA(dia));
    int32_t preA = 0, preB = 0;
    ASSERT_EQ(m_apl->GravaAPL(0, PreVenda(10000, dia), m_sessao, &preA), S_OK);
    const std::string itensAPL = ConteudoArquivo(m_pasta + "JQIA0714.DAT");
    ASSERT_NO_FATAL_FAILURE(Encurta(m_pasta + "JQIA0714.DAT", 100));
    antes = DadosDaPasta(m_pasta);
    tagREG_JQ_APLPS pre;
    EXPECT_EQ(m_apl->LeAPL(preA, mes, &pre), kIncompleto);
    EXPECT_EQ(m_apl->GravaAPL(0, PreVenda(30000, dia), m_sessao, &preB), kIncompleto);
    EXPECT_EQ(m_apl->LeAPL(preA, mes, &pre), kIncompleto);
    EXPECT_TRUE(DadosDaPasta(m_pasta) == antes) << "a pasta mudou";
    std::ofstream(m_pasta + "JQIA0714.DAT", std::ios::binary | std::ios::trunc) << itensAPL;
    ASSERT_EQ(m_apl->GravaAPL(0, PreVenda(30000, dia), m_sessao, &preB), S_OK);
    ASSERT_EQ(m_apl->LeAPL(preB, mes, &pre), S_OK);
    ASSERT_EQ(pre.pRegItensAPLps.size(), 2u);
    EXPECT_EQ(pre.pRegItensAPLps[0].vQuantidade, 30000);
    EXPECT_EQ(pre.pRegItensAPLps[1].vQuantidade, 30000);
    ASSERT_EQ(m_apl->LeAPL(preA, mes, &pre), S_OK);
    EXPECT_EQ(pre.pRegItensAPLps[1].vQuantidade, 10000);
}

}  // namespace

namespace {

// The cash server's item and instalment files that lost whole records (one,
// several, all but record 0, or every byte) while the day's header file stays
// whole: the next coupon is refused with no byte written, since its children
// would land in places the stored coupons read as their own; the coupon whose
// children were lost reads as an error. Restored, each coupon reads its own.
TEST_F(QuatroServidores, FilhosPerdidosNaoCedemOLugar) {
    const uint16_t dia = MontaDMA(31, 7, 2014);
    ASSERT_NO_FATAL_FAILURE(Abre());
    const auto comParcela = [&](uint32_t numero) {
        tagREG_JQ_CX_CCPS c = Cupom(numero, dia);
        c.pRegParcelasCXps.resize(1);
        c.pRegParcelasCXps[0].vValorParcela = static_cast<int64_t>(numero) * 100;
        c.iQtdParcelas = 1;
        return c;
    };
    int32_t posicao = 0;
    for (uint32_t n = 1; n <= 3; ++n) ASSERT_EQ(m_caixa->GravaCX(0, comParcela(n), m_sessao, &posicao), S_OK);
    ASSERT_EQ(posicao, 3);
    struct Arquivo {
        const char* nome;
        size_t registro;   // two items or one instalment a coupon
        size_t porCupom;
    } arquivos[] = {{"140731CI.DAT", 208, 2}, {"140731CP.DAT", 64, 1}};
    for (const Arquivo& a : arquivos) {
        const std::string caminho = m_pasta + a.nome;
        const std::string inteiro = ConteudoArquivo(caminho);
        ASSERT_EQ(inteiro.size(), a.registro * (1 + 3 * a.porCupom)) << a.nome;
        for (const size_t resta : {inteiro.size() - a.registro, inteiro.size() - 2 * a.registro, a.registro, size_t{0}}) {
            SCOPED_TRACE(std::string(a.nome) + " com " + std::to_string(resta) + " bytes");
            std::ofstream(caminho, std::ios::binary | std::ios::trunc) << inteiro.substr(0, resta);
            const auto antes = DadosDaPasta(m_pasta);
            tagREG_JQ_CX_CCPS lido;
            EXPECT_NE(m_caixa->LeCX(3, dia, &lido), S_OK);
            EXPECT_TRUE(FAILED(m_caixa->GravaCX(0, comParcela(9), m_sessao, &posicao)));
            EXPECT_TRUE(DadosDaPasta(m_pasta) == antes) << "a pasta mudou";
        }
        std::ofstream(caminho, std::ios::binary | std::ios::trunc) << inteiro;
    }
    ASSERT_EQ(m_caixa->GravaCX(0, comParcela(9), m_sessao, &posicao), S_OK);
    EXPECT_EQ(posicao, 4);
    for (uint32_t pos = 1; pos <= 4; ++pos) {
        const uint32_t numero = pos == 4 ? 9 : pos;
        tagREG_JQ_CX_CCPS lido;
        ASSERT_EQ(m_caixa->LeCX(static_cast<int32_t>(pos), dia, &lido), S_OK) << pos;
        ASSERT_EQ(lido.pRegItensCXps.size(), 2u);
        EXPECT_EQ(lido.pRegItensCXps[0].regPosProduto.lPonteiroProduto, numero * 10);
        ASSERT_EQ(lido.pRegParcelasCXps.size(), 1u);
        EXPECT_EQ(lido.pRegParcelasCXps[0].vValorParcela, static_cast<int64_t>(numero) * 100);
    }
}

}  // namespace

namespace {

// The same for the pre-sale and DAV servers' item and instalment month files.
TEST_F(QuatroServidores, FilhosPerdidosDePreVendaEDAVNaoCedemOLugar) {
    const uint16_t dia = MontaDMA(31, 7, 2014);
    const uint16_t mes = static_cast<uint16_t>(DMAParaMA(dia));
    ASSERT_NO_FATAL_FAILURE(Abre());
    const auto preVenda = [&](int64_t n) {
        tagREG_JQ_APLPS a = PreVenda(n * 10000, dia);
        a.pRegParcelasAPLps.resize(1);
        a.pRegParcelasAPLps[0].vValorParcela = n * 100;
        a.iQtdParcelas = 1;
        return a;
    };
    const auto dav = [&](int64_t n) {
        tagREG_JQ_DAVPS d = DAVDoDia(dia);
        d.pRegItensDAVps.resize(2);
        for (auto& item : d.pRegItensDAVps) item.vQuantidade = n * 10000;
        d.iQtdItens = 2;
        d.pRegParcelasDAVps.resize(1);
        d.pRegParcelasDAVps[0].vValorParcela = n * 100;
        d.iQtdParcelas = 1;
        return d;
    };
    struct Servidor {
        const char* nome;
        std::function<HRESULT(int64_t, int32_t*)> grava;
        // The document's first item quantity and instalment value.
        std::function<HRESULT(int32_t, int64_t*, int64_t*)> le;
        const char* itens;
        const char* parcelas;
    } servidores[] = {
        {"Gavrin", [&](int64_t n, int32_t* p) { return m_apl->GravaAPL(0, preVenda(n), m_sessao, p); },
         [&](int32_t pos, int64_t* q, int64_t* v) {
             tagREG_JQ_APLPS a;
             const HRESULT hr = m_apl->LeAPL(pos, mes, &a);
             *q = a.pRegItensAPLps.empty() ? 0 : a.pRegItensAPLps[0].vQuantidade;
             *v = a.pRegParcelasAPLps.empty() ? 0 : a.pRegParcelasAPLps[0].vValorParcela;
             return hr;
         },
         "JQIA0714.DAT", "JQPA0714.DAT"},
        {"Horlan", [&](int64_t n, int32_t* p) { return m_dav->GravaDAV(0, dav(n), p); },
         [&](int32_t pos, int64_t* q, int64_t* v) {
             tagREG_JQ_DAVPS d;
             const HRESULT hr = m_dav->LeDAV(pos, mes, &d);
             *q = d.pRegItensDAVps.empty() ? 0 : d.pRegItensDAVps[0].vQuantidade;
             *v = d.pRegParcelasDAVps.empty() ? 0 : d.pRegParcelasDAVps[0].vValorParcela;
             return hr;
         },
         "JQID1407.DAT", "JQPD1407.DAT"},
    };
    for (const Servidor& s : servidores) {
        SCOPED_TRACE(s.nome);
        int32_t posicao = 0;
        for (int64_t n = 1; n <= 3; ++n) ASSERT_EQ(s.grava(n, &posicao), S_OK);
        ASSERT_EQ(posicao, 3);
        for (const char* nome : {s.itens, s.parcelas}) {
            const std::string caminho = m_pasta + nome;
            const std::string inteiro = ConteudoArquivo(caminho);
            // Record 0 and two items, or one instalment, a document.
            const size_t porDocumento = nome == s.itens ? 2 : 1;
            ASSERT_EQ(inteiro.size() % (1 + 3 * porDocumento), 0u) << nome;
            const size_t registro = inteiro.size() / (1 + 3 * porDocumento);
            for (const size_t resta : {inteiro.size() - registro, inteiro.size() - 2 * registro, registro, size_t{0}}) {
                SCOPED_TRACE(std::string(nome) + " com " + std::to_string(resta) + " bytes");
                std::ofstream(caminho, std::ios::binary | std::ios::trunc) << inteiro.substr(0, resta);
                const auto antes = DadosDaPasta(m_pasta);
                int64_t q = 0, v = 0;
                EXPECT_NE(s.le(3, &q, &v), S_OK);
                EXPECT_TRUE(FAILED(s.grava(9, &posicao)));
                EXPECT_TRUE(DadosDaPasta(m_pasta) == antes) << "a pasta mudou";
            }
            std::ofstream(caminho, std::ios::binary | std::ios::trunc) << inteiro;
        }
        ASSERT_EQ(s.grava(9, &posicao), S_OK);
        EXPECT_EQ(posicao, 4);
        for (int32_t pos = 1; pos <= 4; ++pos) {
            const int64_t n = pos == 4 ? 9 : pos;
            int64_t q = 0, v = 0;
            ASSERT_EQ(s.le(pos, &q, &v), S_OK) << pos;
            EXPECT_EQ(q, n * 10000) << pos;
            EXPECT_EQ(v, n * 100) << pos;
        }
    }
}

}  // namespace

namespace {

// A coupon header written whole by a cash server program killed before it
// answered (its note still beside the file): the header was never
// acknowledged, so a search by COO must not know it, and once the next coupon
// takes its place that coupon is found by its own COO.
TEST_F(QuatroServidores, CabecalhoNaoRespondidoNaoEntraNoIndiceDeCOO) {
    const uint16_t dia = MontaDMA(31, 7, 2014);
    ASSERT_NO_FATAL_FAILURE(Abre());
    int32_t posicao = 0;
    ASSERT_EQ(m_caixa->GravaCX(0, Cupom(11, dia), m_sessao, &posicao), S_OK);
    ASSERT_EQ(posicao, 1);
    ASSERT_EQ(m_caixa->GravaCX(0, Cupom(12, dia), m_sessao, &posicao), S_OK);
    ASSERT_EQ(posicao, 2);
    // What a kill between the header's write and its note's removal leaves.
    const std::string cc = m_pasta + "140731CC.DAT";
    std::ofstream(cc + "-GRAVANDO", std::ios::binary) << std::string("\x02\0\0\0\x01\0\0\0", 8);

    tagREG_JQ_CX_CCPS lido;
    ASSERT_EQ(m_caixa->LeCXNrCupom(11, 1, dia, &lido), S_OK);
    EXPECT_EQ(lido.lNumeroCupom, 11u);

    ASSERT_EQ(m_caixa->GravaCX(0, Cupom(13, dia), m_sessao, &posicao), S_OK);
    EXPECT_EQ(posicao, 2);
    EXPECT_FALSE(std::filesystem::exists(cc + "-GRAVANDO"));
    ASSERT_EQ(m_caixa->LeCXNrCupom(13, 1, dia, &lido), S_OK);
    EXPECT_EQ(lido.lNumeroCupom, 13u) << "o cupom gravado não é achado pelo seu COO";
    ASSERT_EQ(lido.pRegItensCXps.size(), 2u);
    EXPECT_EQ(lido.pRegItensCXps[0].regPosProduto.lPonteiroProduto, 130u);
    ASSERT_EQ(m_caixa->LeCXNrCupom(12, 1, dia, &lido), S_OK);
    EXPECT_EQ(lido.lNumeroCupom, 0u);
}

}  // namespace
