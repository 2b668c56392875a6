// Every method of the four server programs that takes a count with a list,
// called over the COM stand-in: the servers' one check of a count against its
// list (servers/shell/ContagemLista.h) in each of them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "servers/master/MestreCampos.h"
#include "servers/movement/dav/testing/QuatroServidores.h"

namespace {

namespace fs = std::filesystem;

// The data folder's files and their bytes, the servers' logs left out.
std::map<std::string, std::string> Dados(const std::string& pasta) {
    // Takes a snapshot of the folder by file name and full content. Comparing two of them shows a
    // file that was created, removed or changed, and the map's ordering makes the result
    // independent of the order in which the directory is listed.
    std::map<std::string, std::string> d;
    for (const auto& e : fs::directory_iterator(pasta)) {
        const std::string nome = e.path().filename().string();
        // Matches names such as JQDAVLog.dat. A log line added by a refused call would otherwise
        // look like a change to the data.
        if (nome.find("Log") != std::string::npos || nome.find("LOG") != std::string::npos) continue;
        d[nome] = ConteudoArquivo(e.path().string());
    }
    return d;
}

// The invoice report's search with one of its five counts and lists set
// (0 products, 1 natures, 2 customers, 3 invoices, 4 orders).
HRESULT RelatorioNF(IZTJQ_Caixa* caixa, uint16_t dia, int64_t q, size_t n, int qual) {
    // The count q and the list size n are set independently, which is what lets the caller make
    // them disagree. Only the result code matters here; the keys found are dropped.
    tagREG_REL_NOTA_FISCALPS r;
    r.iDataInicial = r.iDataFinal = dia;
    // These counts are 16-bit unsigned, so a -1 would arrive as 65535. That is why the report's
    // entries in the table have comSinal false.
    const auto quantidade = static_cast<uint16_t>(q);
    switch (qual) {
    case 0: r.iQuantidadeProdutosServicos = quantidade; r.pRegRelProdutoServicos.resize(n); break;
    case 1: r.iQuantidadeNaturezas = quantidade; r.pRegRelNaturezas.resize(n); break;
    case 2: r.iQuantidadeClientes = quantidade; r.pRegRelClientes.resize(n); break;
    case 3: r.iQuantidadeNotasFiscais = quantidade; r.pRegRelNotasFiscais.resize(n); break;
    default: r.iQuantidadePedidos = quantidade; r.pRegRelPedidos.resize(n); break;
    }
    tagREG_HV_REL_NOTA_FISCAL_TAB_CHAVES_PS t;
    return caixa->BuscaPonteirosRelatorioNF(r, &t);
}

// Every method of the four programs that takes a count with a list: a count
// that is negative, or 0, larger or smaller than a non-empty list, answers
// 2074 and writes nothing; a count of 0 with no list stays "none", and so does
// any count without a list where the method takes a missing array as none.
TEST_F(QuatroServidores, ContagemContraListaEmTodosOsMetodos) {
    // The same day is used by all the calls that need a date, so the month files they touch are
    // those of July 2014.
    const uint16_t dia = MontaDMA(31, 7, 2014);
    ASSERT_NO_FATAL_FAILURE(Abre());
    IZTJQ_Mestre* mestre = m_mestre.get();
    IZTJQ_Caixa* caixa = m_caixa.get();
    IZTJQ_APL* apl = m_apl.get();
    IZTJQ_DAV* dav = m_dav.get();
    // A card list in place, which a refused call must not cut.
    const tagREG_TAB_JQ_ITENS_CARTAOPS cartoes = Cartoes({7, 8});
    // Puts the two cards in place before any case runs; the read at the end of the test relies on
    // them.
    ASSERT_EQ(mestre->GravaFormaPagtoFechaResumidoItensCartao(cartoes), S_OK);

    // Each method, called with a count and a list of that many entries.
    struct Metodo {
        // The three flags choose which calls the loop below makes and what it expects of them, so
        // a new entry needs flags that match how the method treats an empty list.
        const char* nome;
        bool comSinal;          // the count can be negative
        bool semListaEhNenhuma; // a count without a list is taken as none
        bool grava;             // 0 without a list succeeds (it writes)
        std::function<HRESULT(int64_t, size_t)> chama;
    };
    // Each entry fills the other fields its method needs, such as date, ECF or branch, because the
    // entries marked grava must also succeed with a count of 0. A refusal then comes from the
    // count and not from a missing field.
    const Metodo metodos[] = {
        {"GravaMapaResumo", false, true, true,
         [&](int64_t q, size_t n) {
             _REG_JQ_MAPA_RESUMOPS r{};
             r.iQtdAliq = static_cast<uint16_t>(q);
             r.iDataMovimento = dia;
             r.iPonteiroECF = 1;
             r.pRegAliquotasps.resize(n);
             int32_t p = 0;
             return mestre->GravaMapaResumo(0, r, m_sessao, &p);
         }},
        {"BuscaRegistrosLogCOO", true, false, false,
         [&](int64_t q, size_t n) {
             tagREG_PTRS_JQ_LOGCOOPS p;
             p.lQtd = static_cast<int32_t>(q);
             // Both parallel arrays get n entries, so they agree with each other and only the
             // count can be out of step.
             p.pData.assign(n, dia);
             p.pPonteiros.assign(n, 1);
             tagREG_TAB_JQ_LOGCOOPS t;
             return mestre->BuscaRegistrosLogCOO(p, &t);
         }},
        {"GravaLayoutExportacao", true, false, true,
         [&](int64_t q, size_t n) {
             tagREG_LISTA_LAYOUT_EXPORTACAO l;
             l.iQtd = static_cast<int32_t>(q);
             l.registros.resize(n);
             for (auto& r : l.registros) r.iNumModelo = 1;
             return mestre->GravaLayoutExportacao(&l);
         }},
        {"GravaLayoutExportacaoCabecalho", false, true, true,
         [&](int64_t q, size_t n) {
             tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS c;
             PoeCampoRegistro<uint16_t>(c.cDados, 12, 1);
             // The count has no named field in this record: it goes in as 16 bits at byte 22 of
             // the raw data.
             PoeCampoRegistro<uint16_t>(c.cDados, 22, static_cast<uint16_t>(q));
             c.itens.resize(n);
             int32_t p = 0;
             return mestre->GravaLayoutExportacaoCabecalho(0, c, &p);
         }},
        {"GravaFormaPagtoFechaResumidoItensCartao", true, true, true,
         [&](int64_t q, size_t n) {
             tagREG_TAB_JQ_ITENS_CARTAOPS t;
             t.iQtd = static_cast<int32_t>(q);
             t.registros.resize(n);
             const HRESULT hr = mestre->GravaFormaPagtoFechaResumidoItensCartao(t);
             // A call that succeeds has just replaced the stored cards with an empty list, as with
             // (0, 0) and (3, 0). The two cards are written back so that the final read still
             // finds them; after a refusal nothing is restored, so damage done by a refused call
             // would show.
             if (SUCCEEDED(hr)) mestre->GravaFormaPagtoFechaResumidoItensCartao(cartoes);
             return hr;
         }},
        {"GravaTrocaOperador", false, true, true,
         [&](int64_t q, size_t n) {
             tagREG_JQ_TROCA_OPERADORPS t{};
             t.iQtdFPgto = static_cast<uint16_t>(q);
             t.iData = dia;
             t.iPtrECF = 1;
             t.RegItensTrocaOperadorFPgtoPs.resize(n);
             return mestre->GravaTrocaOperador(t);
         }},
        {"GravaCX itens", false, false, true,
         [&](int64_t q, size_t n) {
             tagREG_JQ_CX_CCPS c{};
             c.lNumeroCupom = 1;
             c.iPonteiroECF = 1;
             c.iDataEmissao = c.iDataMovimento = dia;
             c.iQtdItens = static_cast<uint16_t>(q);
             c.pRegItensCXps.resize(n);
             int32_t p = 0;
             return caixa->GravaCX(0, c, m_sessao, &p);
         }},
        {"GravaCX parcelas", false, false, true,
         [&](int64_t q, size_t n) {
             tagREG_JQ_CX_CCPS c{};
             c.lNumeroCupom = 1;
             c.iPonteiroECF = 1;
             c.iDataEmissao = c.iDataMovimento = dia;
             c.iQtdParcelas = static_cast<uint16_t>(q);
             c.pRegParcelasCXps.resize(n);
             int32_t p = 0;
             return caixa->GravaCX(0, c, m_sessao, &p);
         }},
        {"GravaCX cheques", false, false, true,
         [&](int64_t q, size_t n) {
             tagREG_JQ_CX_CCPS c{};
             c.lNumeroCupom = 1;
             c.iPonteiroECF = 1;
             c.iDataEmissao = c.iDataMovimento = dia;
             // One parcel with a count of 1 is consistent in itself, so the cheque count inside it
             // is the only one that can be refused.
             c.iQtdParcelas = 1;
             c.pRegParcelasCXps.resize(1);
             c.pRegParcelasCXps[0].iQtdCHQ = static_cast<uint16_t>(q);
             c.pRegParcelasCXps[0].pRegChequesParcelasCXps.resize(n);
             int32_t p = 0;
             return caixa->GravaCX(0, c, m_sessao, &p);
         }},
        {"BuscaPonteirosRelatorioNF produtos", false, false, false,
         [&](int64_t q, size_t n) { return RelatorioNF(caixa, dia, q, n, 0); }},
        {"BuscaPonteirosRelatorioNF naturezas", false, false, false,
         [&](int64_t q, size_t n) { return RelatorioNF(caixa, dia, q, n, 1); }},
        {"BuscaPonteirosRelatorioNF clientes", false, false, false,
         [&](int64_t q, size_t n) { return RelatorioNF(caixa, dia, q, n, 2); }},
        {"BuscaPonteirosRelatorioNF notas", false, false, false,
         [&](int64_t q, size_t n) { return RelatorioNF(caixa, dia, q, n, 3); }},
        {"BuscaPonteirosRelatorioNF pedidos", false, false, false,
         [&](int64_t q, size_t n) { return RelatorioNF(caixa, dia, q, n, 4); }},
        {"Caixa BuscaRegistros", true, false, false,
         [&](int64_t q, size_t n) {
             tagREG_PTRS_JQ_CXCCPS p;
             p.iQtd = static_cast<int16_t>(q);
             p.pPonteiros.assign(n, 1);
             tagREG_TAB_JQ_CX_CCPS t;
             return caixa->BuscaRegistros(dia, p, &t);
         }},
        {"GravarPreVenda itens", false, false, true,
         [&](int64_t q, size_t n) {
             tagREG_JQ_APLPS r{};
             r.iPonteiroFilial = 1;
             r.iPonteiroECF = 1;
             r.iQtdItens = static_cast<uint16_t>(q);
             r.pRegItensAPLps.resize(n);
             uint32_t chave = 0;
             return apl->GravarPreVenda(0, r, &chave);
         }},
        {"GravaAPL parcelas", false, false, true,
         [&](int64_t q, size_t n) {
             tagREG_JQ_APLPS r{};
             r.iPonteiroFilial = 1;
             r.iPonteiroECF = 1;
             r.iDataEmissao = dia;
             r.iQtdParcelas = static_cast<uint16_t>(q);
             r.pRegParcelasAPLps.resize(n);
             int32_t p = 0;
             return apl->GravaAPL(0, r, m_sessao, &p);
         }},
        {"LerChaves", false, false, false,
         [&](int64_t q, size_t n) {
             std::vector<tagREG_JQ_APLPS> r;
             // The shift binds before the OR: the key is number 1 moved up 12 bits, combined with
             // the code of July 2014. All n keys are the same, since only their number matters
             // here.
             return apl->LerChaves(static_cast<uint32_t>(q), std::vector<uint32_t>(n, 1u << 12 | MontaMA(7, 2014)), &r);
         }},
        {"APL BuscaRegistros", true, false, false,
         [&](int64_t q, size_t n) {
             tagREG_PTRS_JQ_APLPS p;
             p.iQtd = static_cast<int16_t>(q);
             p.pPonteiros.assign(n, 1);
             tagREG_TAB_JQ_APLPS t;
             return apl->BuscaRegistros(MontaMA(7, 2014), p, &t);
         }},
        {"GravaDAV itens", false, false, true,
         [&](int64_t q, size_t n) {
             tagREG_JQ_DAVPS r{};
             r.iDataEmissao = dia;
             r.iQtdItens = static_cast<uint16_t>(q);
             r.pRegItensDAVps.resize(n);
             int32_t p = 0;
             return dav->GravaDAV(0, r, &p);
         }},
        {"GravaDAV parcelas", false, false, true,
         [&](int64_t q, size_t n) {
             tagREG_JQ_DAVPS r{};
             r.iDataEmissao = dia;
             r.iQtdParcelas = static_cast<uint16_t>(q);
             r.pRegParcelasDAVps.resize(n);
             int32_t p = 0;
             return dav->GravaDAV(0, r, &p);
         }},
        {"DAV BuscaRegistros", true, false, false,
         [&](int64_t q, size_t n) {
             tagREG_PTRS_JQ_DAVPS p;
             p.iQtd = static_cast<int16_t>(q);
             p.pPonteiros.assign(n, 1);
             tagREG_TAB_JQ_DAVPS t;
             return dav->BuscaRegistros(MontaMA(7, 2014), p, &t);
         }},
    };
    // The low word 0x81A is 2074 in decimal, the error the servers give for a count that does not
    // fit its list.
    const HRESULT kArgumento = static_cast<HRESULT>(0x8004081Au);
    struct Caso {
        const char* nome;
        int64_t quantidade;
        size_t lista;
    };
    // The last case has no list at all: a negative count is refused even by a method that takes a
    // missing list as none.
    const Caso recusados[] = {{"zero com dois", 0, 2}, {"negativa com dois", -1, 2}, {"maior", 3, 2},
                              {"menor", 1, 2}, {"negativa sem lista", -1, 0}};
    for (const Metodo& metodo : metodos) {
        for (const Caso& c : recusados) {
            // For an unsigned count -1 would turn into 65535. With two entries that only repeats
            // the "maior" case, and without a list a method such as GravaMapaResumo would take it
            // as none and answer S_OK instead of 2074.
            if (c.quantidade < 0 && !metodo.comSinal) continue;
            SCOPED_TRACE(std::string(metodo.nome) + ": " + c.nome);
            // The snapshot is taken again for each case, because the successful writes of the
            // methods before it have changed the folder.
            const auto antes = Dados(m_pasta);
            EXPECT_EQ(metodo.chama(c.quantidade, c.lista), kArgumento);
            EXPECT_EQ(Dados(m_pasta), antes);
        }
        SCOPED_TRACE(metodo.nome);
        // Only the writing methods are held to S_OK for a count of 0 without a list; what the
        // reading ones answer to an empty request is not checked.
        if (metodo.grava) {
            EXPECT_EQ(metodo.chama(0, 0), S_OK);
        }
        // With three announced and no list, the table's flag decides: a method that takes a
        // missing array as none succeeds, while the others checked here must refuse and leave the
        // files alone.
        if (metodo.semListaEhNenhuma) {
            EXPECT_EQ(metodo.chama(3, 0), S_OK);
        } else if (metodo.comSinal || metodo.grava) {
            // Methods with an unsigned count that only read, BuscaPonteirosRelatorioNF and
            // LerChaves, do not come here, so their answer to a count without a list stays
            // unchecked.
            const auto antes = Dados(m_pasta);
            EXPECT_EQ(metodo.chama(3, 0), kArgumento);
            EXPECT_EQ(Dados(m_pasta), antes);
        }
    }
    // Reads the cards back after all the calls. Two entries mean that no refused call cut the list
    // and that each successful one was followed by the restore.
    tagREG_TAB_JQ_ITENS_CARTAOPS lidos;
    ASSERT_EQ(mestre->LeFormaPagtoFechaResumidoItensCartao(&lidos), S_OK);
    EXPECT_EQ(lidos.iQtd, 2);
}

}  // namespace
