// A full disk under a server program (a file-size limit given to that program
// alone, as the test starts it): the append that does not fit answers the
// full-disk error and leaves its file byte for byte as before it, and once
// space is freed a fresh program of that server writes the next record after
// every acknowledged one and every search of the month counts them all.
// Before, the failed append left its written part at the end of the file and
// every later search, report and write of that month answered 16022.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/files/testing/FalhaDeGravacao.h"
#include "platform/com/testing/ComRemotoTeste.h"
#include "servers/movement/dav/testing/QuatroServidores.h"

namespace {

namespace fs = std::filesystem;

constexpr HRESULT kDiscoCheio = static_cast<HRESULT>(0x80043F08u);   // 16136

bool ProcessoAcabou(pid_t pid) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string linha;
    if (!std::getline(stat, linha)) return true;
    const auto fecha = linha.rfind(')');
    return fecha != std::string::npos && fecha + 2 < linha.size() && linha[fecha + 2] == 'Z';
}

class DiscoCheioServidores : public QuatroServidores {
protected:
    // The server's program, once its client is gone, ends; the next client
    // starts a fresh one, which alone keeps the file-size limit given here (0:
    // none). Call under ASSERT_NO_FATAL_FAILURE.
    void Reinicia(const CLSID& clsid, const std::function<void()>& solta, rlim_t limite,
                  const std::function<HRESULT()>& inicia) {
        solta();
        const pid_t antigo = PidDoServidor(m_root.path(), clsid);
        if (antigo > 0) {
            ASSERT_TRUE(EsperaCondicao([&] { return ProcessoAcabou(antigo); }, 30000));
        }
        HRESULT hr;
        if (limite > 0) {
            CFalhaDeGravacao limitado(limite);
            ASSERT_TRUE(limitado.Ativa());
            hr = inicia();
        } else {
            hr = inicia();
        }
        ASSERT_EQ(hr, S_OK);
        const pid_t novo = PidDoServidor(m_root.path(), clsid);
        ASSERT_GT(novo, 0);
        ASSERT_NE(novo, antigo);
    }
};

struct Servidor {
    const char* nome;
    const char* arquivo;
    CLSID clsid;
    std::function<void()> solta;
    std::function<HRESULT()> inicia;
    std::function<HRESULT(int32_t*)> grava;
    std::function<HRESULT(int32_t*)> conta;   // the month's records as a search finds them
};

TEST_F(DiscoCheioServidores, GravacaoQueNaoCabeNaoDeixaBytesEOMesSegue) {
    ASSERT_NO_FATAL_FAILURE(Abre());
    const uint16_t dia = MontaDMA(31, 7, 2014);
    const uint16_t ma = static_cast<uint16_t>(DMAParaMA(dia));
    tagREG_FITLRO_JQ_APLPS filtroAPL{};
    filtroAPL.iMA = ma;
    filtroAPL.cStatus = 99;
    filtroAPL.usDataInicial = MontaDMA(1, 7, 2014);
    filtroAPL.usDataFinal = dia;
    tagREG_FITLRO_JQ_DAVPS filtroDAV{};
    filtroDAV.iMA = ma;
    filtroDAV.cStatus = 99;
    filtroDAV.iDMAInicial = MontaDMA(1, 7, 2014);
    filtroDAV.iDMAFinal = dia;
    uint32_t coo = 1000;
    const Servidor servidores[] = {
        {"Gavrin", "JQAP0714.DAT", CLSID_ZTJQ_APL, [&] { m_apl.reset(); },
         [&] {
             HRESULT hr = CoCreateInstance<IZTJQ_APL>(CLSID_ZTJQ_APL, nullptr, CLSCTX_LOCAL_SERVER, &m_apl);
             if (SUCCEEDED(hr)) hr = m_apl->Inicializa("LOJA", 1, m_sessao, kCompilacaoAPL);
             if (SUCCEEDED(hr)) hr = m_apl->SetFiltro(filtroAPL);
             return hr;
         },
         [&](int32_t* p) { return m_apl->GravaAPL(0, PreVendaDoDia(dia), m_sessao, p); },
         [&](int32_t* n) {
             tagREG_PTRS_JQ_APLPS p;
             const HRESULT hr = m_apl->BuscaPonteiros(filtroAPL, &p);
             *n = p.iQtd;
             return hr;
         }},
        {"Horlan", "JQDV1407.DAT", CLSID_ZTJQ_DAV, [&] { m_dav.reset(); },
         [&] {
             HRESULT hr = CoCreateInstance<IZTJQ_DAV>(CLSID_ZTJQ_DAV, nullptr, CLSCTX_LOCAL_SERVER, &m_dav);
             if (SUCCEEDED(hr)) hr = m_dav->Inicializa("LOJA", 1, m_sessao, kCompilacaoDAV);
             return hr;
         },
         [&](int32_t* p) { return m_dav->GravaDAV(0, DAVDoDia(dia), p); },
         [&](int32_t* n) {
             tagREG_PTRS_JQ_DAVPS p;
             const HRESULT hr = m_dav->BuscaPonteiros(filtroDAV, &p);
             *n = p.iQtd;
             return hr;
         }},
        // The pre-sale and DAV servers' objects hold Tabrin's program too.
        {"Tabrin", "1407LCOO.DAT", CLSID_ZTJQ_Mestre,
         [&] {
             m_mestre.reset();
             m_apl.reset();
             m_dav.reset();
         },
         [&] {
             HRESULT hr = CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &m_mestre);
             if (SUCCEEDED(hr)) hr = m_mestre->Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre);
             return hr;
         },
         [&](int32_t* p) {
             _REG_JQ_LOGCOO l{};
             l.lNumeroCOO = ++coo;
             l.iData = dia;
             l.iPonteiroECF = 1;
             l.cTipoOperacao = 1;
             return m_mestre->GravaLogCOO(0, l, p);
         },
         [&](int32_t* n) {
             tagREG_TAB_JQ_LOGCOOPS t;
             const HRESULT hr = m_mestre->LeListaLogCOO(dia, dia, &t);
             *n = t.iQtd;
             return hr;
         }},
    };
    constexpr int32_t kAntes = 20;
    for (const Servidor& s : servidores) {
        SCOPED_TRACE(s.nome);
        ASSERT_NO_FATAL_FAILURE(Reinicia(s.clsid, s.solta, 0, s.inicia));
        int32_t posicao = 0, quantidade = 0;
        for (int32_t k = 1; k <= kAntes; ++k) {
            ASSERT_EQ(s.grava(&posicao), S_OK);
            ASSERT_EQ(posicao, k);
        }
        const std::string caminho = m_pasta + s.arquivo;
        const uintmax_t tamanho = fs::file_size(caminho);
        // Record 0 and the records written.
        ASSERT_EQ(tamanho % (kAntes + 1), 0u);
        const uintmax_t registro = tamanho / (kAntes + 1);
        // Room for one more record and half of the next.
        ASSERT_NO_FATAL_FAILURE(Reinicia(s.clsid, s.solta, tamanho + registro + registro / 2, s.inicia));
        ASSERT_EQ(s.grava(&posicao), S_OK);
        EXPECT_EQ(posicao, kAntes + 1);
        const std::string cheio = ConteudoArquivo(caminho);
        for (int tentativa = 0; tentativa < 2; ++tentativa) {
            EXPECT_EQ(s.grava(&posicao), kDiscoCheio);
            EXPECT_EQ(ConteudoArquivo(caminho), cheio);
            EXPECT_FALSE(fs::exists(caminho + "-GRAVANDO"));
        }
        // Space freed: a fresh program goes on after every acknowledged record.
        ASSERT_NO_FATAL_FAILURE(Reinicia(s.clsid, s.solta, 0, s.inicia));
        ASSERT_EQ(s.conta(&quantidade), S_OK);
        EXPECT_EQ(quantidade, kAntes + 1);
        ASSERT_EQ(s.grava(&posicao), S_OK);
        EXPECT_EQ(posicao, kAntes + 2);
        ASSERT_EQ(s.conta(&quantidade), S_OK);
        EXPECT_EQ(quantidade, kAntes + 2);
        EXPECT_EQ(ConteudoArquivo(caminho).substr(0, cheio.size()), cheio);
    }
}

// The cash server the same way: a coupon that does not fit answers the
// full-disk error and changes no header; with room again a fresh program
// counts every acknowledged coupon of the day, writes the next after them,
// and each coupon reads its own items.
TEST_F(DiscoCheioServidores, CupomQueNaoCabeNaoDeixaBytesEODiaSegue) {
    ASSERT_NO_FATAL_FAILURE(Abre());
    const uint16_t dia = MontaDMA(31, 7, 2014);
    const auto cupom = [&](uint32_t numero) {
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
    };
    // Every object of the fixture may hold the cash server's program.
    const auto solta = [&] {
        m_caixa.reset();
        m_apl.reset();
        m_dav.reset();
        m_mestre.reset();
    };
    const auto inicia = [&] {
        HRESULT hr = CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &m_caixa);
        if (SUCCEEDED(hr)) hr = m_caixa->Inicializa("LOJA", 1, m_sessao, 1307);
        return hr;
    };
    tagREG_FITLRO_JQ_CX_CCPS filtro{};
    filtro.iDMA = filtro.iDataInicial = filtro.iDataFinal = dia;
    const auto confere = [&](uint32_t quantos) {
        tagREG_TAB_JQ_CX_CCPS tabela;
        ASSERT_EQ(m_caixa->BuscaCuponsPeriodo(filtro, &tabela), S_OK);
        EXPECT_EQ(tabela.iQtd, static_cast<int32_t>(quantos));
        for (uint32_t k = 1; k <= quantos; ++k) {
            tagREG_JQ_CX_CCPS lido;
            ASSERT_EQ(m_caixa->LeCX(static_cast<int32_t>(k), dia, &lido), S_OK) << k;
            EXPECT_EQ(lido.lNumeroCupom, 100 + k);
            ASSERT_EQ(lido.pRegItensCXps.size(), 2u) << k;
            EXPECT_EQ(lido.pRegItensCXps[1].regPosProduto.lPonteiroProduto, (100 + k) * 10 + 1);
        }
    };
    constexpr uint32_t kAntes = 150;
    int32_t posicao = 0;
    for (uint32_t k = 1; k <= kAntes; ++k) {
        ASSERT_EQ(m_caixa->GravaCX(0, cupom(100 + k), m_sessao, &posicao), S_OK);
        ASSERT_EQ(posicao, static_cast<int32_t>(k));
    }
    const std::string cabecalhos = m_pasta + "140731CC.DAT";
    const std::string itens = m_pasta + "140731CI.DAT";
    // Room in every file for less than one more record of the largest.
    const uintmax_t maior = std::max(fs::file_size(cabecalhos), fs::file_size(itens));
    ASSERT_NO_FATAL_FAILURE(Reinicia(CLSID_ZTJQ_Caixa, solta, maior + 40, inicia));
    const std::string antes = ConteudoArquivo(cabecalhos);
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        EXPECT_EQ(m_caixa->GravaCX(0, cupom(100 + kAntes + 1), m_sessao, &posicao), kDiscoCheio);
        EXPECT_EQ(ConteudoArquivo(cabecalhos), antes);
        for (const char* f : {"140731CC.DAT", "140731CI.DAT"})
            EXPECT_FALSE(fs::exists(m_pasta + f + "-GRAVANDO")) << f;
    }
    ASSERT_NO_FATAL_FAILURE(Reinicia(CLSID_ZTJQ_Caixa, solta, 0, inicia));
    ASSERT_NO_FATAL_FAILURE(confere(kAntes));
    ASSERT_EQ(m_caixa->GravaCX(0, cupom(100 + kAntes + 1), m_sessao, &posicao), S_OK);
    EXPECT_EQ(posicao, static_cast<int32_t>(kAntes + 1));
    ASSERT_NO_FATAL_FAILURE(confere(kAntes + 1));
    EXPECT_EQ(ConteudoArquivo(cabecalhos).substr(0, antes.size()), antes);
}

}  // namespace
