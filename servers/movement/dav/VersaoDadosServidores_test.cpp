// A company folder at each older data version (the upgrade's fixture: the
// files of all four servers laid out at that version), reached through the
// four server programs over the COM stand-in: every reader and writer of a
// layout the upgrade changes answers 2081, the server's log says why, and no byte of the
// folder changes; the installation's upgrade command then brings the folder
// to the current version, keeping a copy of the old one, and the same calls
// succeed, a new record answered at the position it landed at.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "contracts/servers/AtualizacaoVersao.h"
#include "foundation/dates/DMA.h"
#include "servers/master/upgrade/testing/FixturaVersoes.h"
#include "servers/movement/dav/testing/QuatroServidores.h"

namespace {

namespace fs = std::filesystem;

constexpr HRESULT kForaDaVersao = static_cast<HRESULT>(0x80040821u);   // 2081

std::string Conteudo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void EsvaziaPasta(const std::string& pasta) {
    for (const auto& e : fs::directory_iterator(pasta)) fs::remove_all(e.path());
}

tagREG_JQ_CX_CCPS Cupom(uint32_t numero, uint16_t dia) {
    tagREG_JQ_CX_CCPS c{};
    c.lNumeroCupom = numero;
    c.iPonteiroECF = 1;
    c.iDataEmissao = c.iDataMovimento = dia;
    return c;
}

TEST_F(QuatroServidores, PastaDeVersaoAntigaRecusadaAteAAtualizacaoDaInstalacao) {
    ASSERT_NO_FATAL_FAILURE(Abre());
    IZTJQ_Mestre* mestre = m_mestre.get();
    IZTJQ_Caixa* caixa = m_caixa.get();
    IZTJQ_APL* apl = m_apl.get();
    IZTJQ_DAV* dav = m_dav.get();
    // The fixture's day and month: coupons of 13/12/2026, pre-sales and DAVs of 12/2026.
    const uint16_t dia = MontaDMA(13, 12, 2026);
    const uint16_t ma = static_cast<uint16_t>(DMAParaMA(dia));
    const std::string relatorios = m_root.path() + "relatorios/LOJA/";
    fs::create_directories(relatorios);
    tagREG_FITLRO_JQ_CX_CCPS filtro{};
    filtro.iDMA = filtro.iDataInicial = filtro.iDataFinal = dia;
    tagREG_FITLRO_JQ_APLPS filtroAPL{};
    filtroAPL.iMA = ma;
    filtroAPL.cStatus = 99;
    tagREG_FITLRO_JQ_DAVPS filtroDAV{};
    filtroDAV.iMA = ma;
    filtroDAV.cStatus = 99;
    filtroDAV.iDMAInicial = MontaDMA(1, 12, 2026);
    filtroDAV.iDMAFinal = MontaDMA(31, 12, 2026);
    tagREG_PTRS_JQ_CXCCPS umCupom;
    umCupom.iQtd = 1;
    umCupom.pPonteiros = {1};
    tagREG_PTRS_JQ_APLPS umaPreVenda;
    umaPreVenda.iQtd = 1;
    umaPreVenda.pPonteiros = {1};
    tagREG_PTRS_JQ_DAVPS umDAV;
    umDAV.iQtd = 1;
    umDAV.pPonteiros = {1};

    // A credit movement of customer 1, as a till sends it.
    tagREG_POS_FIN_DPL_CX movimentoCliente{};
    movimentoCliente.lPtrCFRT = 1;

    struct Chamada {
        const char* nome;
        std::function<HRESULT()> chama;
    };
    const Chamada chamadas[] = {
        {"Grava", [&] { return mestre->Grava(_REG_JQ_MESTREPS{}); }},
        {"Le", [&] { _REG_JQ_MESTREPS m; return mestre->Le(&m); }},
        {"GravaMapaResumo", [&] {
             _REG_JQ_MAPA_RESUMOPS m{};
             m.iDataMovimento = dia;
             m.iPonteiroECF = 1;
             int32_t p = 0;
             return mestre->GravaMapaResumo(0, m, m_sessao, &p);
         }},
        {"LeMapaResumo", [&] { _REG_JQ_MAPA_RESUMOPS m; int32_t p = 0; return mestre->LeMapaResumo(1, dia, &m, &p); }},
        {"GravaLogCOO", [&] { _REG_JQ_LOGCOO l{}; int32_t p = 0; return mestre->GravaLogCOO(0, l, &p); }},
        {"LeListaLogCOO", [&] { tagREG_TAB_JQ_LOGCOOPS t; return mestre->LeListaLogCOO(dia, dia, &t); }},
        {"GravaCHVIntegracao", [&] {
             _REG_JQ_CHAVES_INTEGRACAOPS c{};
             int32_t p = 0;
             return mestre->GravaCHVIntegracao(0, c, m_sessao, &p);
         }},
        {"LeCHVIntegracao", [&] { tagREG_TAB_JQ_CHAVES_INTEGRACAOPS t; return mestre->LeCHVIntegracao(dia, 1, &t); }},
        {"GetModoOperacao", [&] { uint8_t modo = 0; return mestre->GetModoOperacao(1, &modo); }},
        // The customers' financial position: the upgrade deletes its files.
        {"BuscaPosFinCliente", [&] {
             tagREG_POS_FIN_DPL_CLI p;
             tagREG_LISTA_POS_FIN_DPL_CX l;
             return mestre->BuscaPosFinCliente(1, &p, &l);
         }},
        {"IncluiCXPosFinCliente", [&] { return mestre->IncluiCXPosFinCliente(1, movimentoCliente); }},
        {"ExcluiCXPosFinCliente", [&] { return mestre->ExcluiCXPosFinCliente(1, movimentoCliente); }},
        {"GravaCX", [&] { int32_t p = 0; return caixa->GravaCX(0, Cupom(900, dia), m_sessao, &p); }},
        {"LeCX", [&] { tagREG_JQ_CX_CCPS c; return caixa->LeCX(1, dia, &c); }},
        {"LeCXFisco", [&] { tagREG_JQ_CX_CCPS c; return caixa->LeCXFisco(1, dia, &c); }},
        {"LeCXNrCupom", [&] { tagREG_JQ_CX_CCPS c; return caixa->LeCXNrCupom(1, 1, dia, &c); }},
        {"BuscaPonteiros(caixa)", [&] { tagREG_PTRS_JQ_CXCCPS p; return caixa->BuscaPonteiros(filtro, &p); }},
        {"BuscaCuponsPeriodo", [&] { tagREG_TAB_JQ_CX_CCPS t; return caixa->BuscaCuponsPeriodo(filtro, &t); }},
        {"BuscaRegistros(caixa)", [&] { tagREG_TAB_JQ_CX_CCPS t; return caixa->BuscaRegistros(dia, umCupom, &t); }},
        {"CancelarCX", [&] { int32_t p = 0; return caixa->CancelarCX(dia, 1, 1, m_sessao, &p); }},
        {"MarcarCupomIntegradoFN", [&] { return caixa->MarcarCupomIntegradoFN(dia, 1, 1, m_sessao); }},
        {"GeraRelatorioCaixa", [&] { return caixa->GeraRelatorioCaixa(relatorios + "cx.txt", "Caixa", "Loja", filtro); }},
        {"GeraRelatorioVendas", [&] { return caixa->GeraRelatorioVendas(relatorios + "v.txt", "Vendas", "Loja", filtro); }},
        {"GravaInfoRVM", [&] { uint32_t p = 0; return caixa->GravaInfoRVM(0, REG_JQ_CX_INFO_RVM_PS{}, &p); }},
        {"GravaAPL", [&] { int32_t p = 0; return apl->GravaAPL(0, PreVendaDoDia(dia), m_sessao, &p); }},
        {"GravarPreVenda", [&] { uint32_t k = 0; return apl->GravarPreVenda(0, PreVendaDoDia(dia), &k); }},
        {"LeAPL", [&] { tagREG_JQ_APLPS a; return apl->LeAPL(1, ma, &a); }},
        {"BuscaPonteiros(APL)", [&] { tagREG_PTRS_JQ_APLPS p; return apl->BuscaPonteiros(filtroAPL, &p); }},
        {"BuscarChaves", [&] { tagREG_JQ_CHAVESPS c; return apl->BuscarChaves(&c); }},
        {"BuscaRegistros(APL)", [&] { tagREG_TAB_JQ_APLPS t; return apl->BuscaRegistros(ma, umaPreVenda, &t); }},
        {"CancelarPreVenda", [&] { return apl->CancelarPreVenda(MontaChaveMA(ma, 1)); }},
        {"ExcluiAPL", [&] { return apl->ExcluiAPL(1, ma); }},
        {"GravaDAV", [&] { int32_t p = 0; return dav->GravaDAV(0, DAVDoDia(dia), &p); }},
        {"LeDAV", [&] { tagREG_JQ_DAVPS d; return dav->LeDAV(1, ma, &d); }},
        {"BuscaPonteiros(DAV)", [&] { tagREG_PTRS_JQ_DAVPS p; return dav->BuscaPonteiros(filtroDAV, &p); }},
        {"BuscaRegistros(DAV)", [&] { tagREG_TAB_JQ_DAVPS t; return dav->BuscaRegistros(ma, umDAV, &t); }},
        {"BuscaRegistrosPeriodo", [&] { tagREG_TAB_JQ_DAVPS t; return dav->BuscaRegistrosPeriodo(filtroDAV, &t); }},
        {"CancelarItensDAV", [&] { return dav->CancelarItensDAV(1, ma); }},
    };

    const std::string atualiza = ZtSourceDir() + "scripts/atualiza-dados LOJA " + ZtBinDir();
    for (int versao = 1; versao < kVersaoDadosAtual; ++versao) {
        SCOPED_TRACE("versão " + std::to_string(versao));
        EsvaziaPasta(m_pasta);
        EsvaziaPasta(relatorios);
        EscreveFixtura(m_pasta, versao, versao);
        const auto antes = DadosDaPasta(m_pasta);
        for (const Chamada& c : chamadas) EXPECT_EQ(c.chama(), kForaDaVersao) << c.nome;
        EXPECT_TRUE(DadosDaPasta(m_pasta) == antes) << "a pasta mudou";
        EXPECT_TRUE(fs::is_empty(relatorios));
        const std::string porque = "na versão de dados " + std::to_string(versao);
        for (const char* log : {"JQMESLOG.DAT", "JQCXLog.dat", "JQAPLLog.dat", "JQDAVLog.dat"})
            EXPECT_NE(Conteudo(m_pasta + log).find(porque), std::string::npos) << log;

        // The installation's command: a copy of the old folder beside it, then the upgrade.
        ASSERT_EQ(std::system(atualiza.c_str()), 0);
        std::string pastaSemBarra = m_pasta.substr(0, m_pasta.size() - 1);
        int copias = 0;
        for (const auto& e : fs::directory_iterator(fs::path(pastaSemBarra).parent_path())) {
            const std::string nome = e.path().filename().string();
            if (nome.rfind("LOJA-versao-" + std::to_string(versao) + "-", 0) != 0) continue;
            ++copias;
            EXPECT_TRUE(DadosDaPasta(e.path().string() + "/") == antes) << nome;
            fs::remove_all(e.path());
        }
        EXPECT_EQ(copias, 1);
        EXPECT_EQ(LeCampo<uint16_t>(Conteudo(m_pasta + "JQMESTRE.DAT"), 0), kVersaoDadosAtual);

        // The same calls succeed; a new record is answered where it landed.
        _REG_JQ_MESTREPS registroMestre;
        ASSERT_EQ(mestre->Le(&registroMestre), S_OK);
        EXPECT_EQ(registroMestre.iVersaoSistema, kVersaoDadosAtual);
        // Every stored coupon of the day, whatever its fields.
        tagREG_FITLRO_JQ_CX_CCPS todos{};
        todos.iDMA = dia;
        todos.cMostrarCancelados = 1;
        tagREG_PTRS_JQ_CXCCPS cupons;
        ASSERT_EQ(caixa->BuscaPonteiros(todos, &cupons), S_OK);
        EXPECT_EQ(cupons.iQtd, 2);
        int32_t posicao = 0;
        ASSERT_EQ(caixa->GravaCX(0, Cupom(900, dia), m_sessao, &posicao), S_OK);
        EXPECT_EQ(posicao, 3);
        tagREG_JQ_CX_CCPS cupom;
        ASSERT_EQ(caixa->LeCX(3, dia, &cupom), S_OK);
        EXPECT_EQ(cupom.lNumeroCupom, 900u);
        tagREG_FITLRO_JQ_CX_CCPS novo = filtro;
        novo.lCupomInicial = novo.lCupomFinal = 900;
        tagREG_TAB_JQ_CX_CCPS periodo;
        ASSERT_EQ(caixa->BuscaCuponsPeriodo(novo, &periodo), S_OK);
        ASSERT_EQ(periodo.iQtd, 1);
        EXPECT_EQ(periodo.RegCXCCPs[0].lPosFisica, 3u);

        tagREG_PTRS_JQ_APLPS preVendas;
        ASSERT_EQ(apl->BuscaPonteiros(filtroAPL, &preVendas), S_OK);
        EXPECT_EQ(preVendas.iQtd, 2);
        ASSERT_EQ(apl->GravaAPL(0, PreVendaDoDia(dia), m_sessao, &posicao), S_OK);
        EXPECT_EQ(posicao, 3);
        tagREG_JQ_APLPS preVenda;
        ASSERT_EQ(apl->LeAPL(3, ma, &preVenda), S_OK);
        EXPECT_EQ(preVenda.iDataEmissao, dia);

        // Only a folder of version 8 on holds DAVs.
        const int32_t davs = versao >= 8 ? 2 : 0;
        tagREG_PTRS_JQ_DAVPS ponteirosDAV;
        ASSERT_EQ(dav->BuscaPonteiros(filtroDAV, &ponteirosDAV), S_OK);
        EXPECT_EQ(ponteirosDAV.iQtd, davs);
        ASSERT_EQ(dav->GravaDAV(0, DAVDoDia(dia), &posicao), S_OK);
        EXPECT_EQ(posicao, davs + 1);
        tagREG_JQ_DAVPS lido;
        ASSERT_EQ(dav->LeDAV(davs + 1, ma, &lido), S_OK);
        EXPECT_EQ(lido.iDataEmissao, dia);
        tagREG_FITLRO_JQ_DAVPS meu = filtroDAV;
        meu.lChaveDAV = MontaChaveMA(ma, static_cast<uint32_t>(davs + 1));
        tagREG_TAB_JQ_DAVPS periodoDAV;
        ASSERT_EQ(dav->BuscaRegistrosPeriodo(meu, &periodoDAV), S_OK);
        EXPECT_EQ(periodoDAV.iQtd, 1);

        // A second run finds nothing to do and copies nothing.
        ASSERT_EQ(std::system(atualiza.c_str()), 0);
        for (const auto& e : fs::directory_iterator(fs::path(pastaSemBarra).parent_path()))
            EXPECT_EQ(e.path().filename().string().find("-versao-"), std::string::npos);
    }
}

// A copy that stops part way (here a file the copy cannot take; a kill
// leaves the same) leaves no folder named as a whole copy of the old data;
// the next run, the obstacle gone, copies the folder whole and upgrades it.
TEST_F(QuatroServidores, CopiaInterrompidaNaoFicaComNomeDeCopiaInteira) {
    ASSERT_NO_FATAL_FAILURE(Abre());
    const std::string atualiza = ZtSourceDir() + "scripts/atualiza-dados LOJA " + ZtBinDir() + " >/dev/null";
    const std::string pastaSemBarra = m_pasta.substr(0, m_pasta.size() - 1);
    const fs::path acima = fs::path(pastaSemBarra).parent_path();
    auto copias = [&] {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(acima)) {
            const std::string nome = e.path().filename().string();
            if (nome.rfind("LOJA-versao-9-", 0) == 0 && nome.find(".copiando") == std::string::npos)
                nomes.push_back(nome);
        }
        return nomes;
    };
    EsvaziaPasta(m_pasta);
    EscreveFixtura(m_pasta, 9, 9);
    const auto antes = DadosDaPasta(m_pasta);
    ASSERT_EQ(::mkfifo((m_pasta + "ZZ-FILA").c_str(), 0600), 0);
    EXPECT_NE(std::system(atualiza.c_str()), 0);
    EXPECT_TRUE(copias().empty());
    EXPECT_EQ(LeCampo<uint16_t>(Conteudo(m_pasta + "JQMESTRE.DAT"), 0), 9);

    fs::remove(m_pasta + "ZZ-FILA");
    ASSERT_EQ(std::system(atualiza.c_str()), 0);
    const auto feitas = copias();
    ASSERT_EQ(feitas.size(), 1u);
    EXPECT_TRUE(DadosDaPasta((acima / feitas[0]).string() + "/") == antes);
    EXPECT_EQ(LeCampo<uint16_t>(Conteudo(m_pasta + "JQMESTRE.DAT"), 0), kVersaoDadosAtual);
}

// A second run while one runs (here: one holding the folder's run lock, as
// a run does from start to end) changes nothing and copies nothing: it
// would otherwise copy a folder the first is converting and upgrade it too.
TEST_F(QuatroServidores, SegundaAtualizacaoSimultaneaRecusada) {
    ASSERT_NO_FATAL_FAILURE(Abre());
    const std::string atualiza = ZtSourceDir() + "scripts/atualiza-dados LOJA " + ZtBinDir() + " >/dev/null";
    const std::string pastaSemBarra = m_pasta.substr(0, m_pasta.size() - 1);
    EsvaziaPasta(m_pasta);
    EscreveFixtura(m_pasta, 9, 9);
    const auto antes = DadosDaPasta(m_pasta);
    {
        const int fd = ::open(m_pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        EXPECT_NE(std::system(atualiza.c_str()), 0);
        ::close(fd);
    }
    EXPECT_TRUE(DadosDaPasta(m_pasta) == antes);
    for (const auto& e : fs::directory_iterator(fs::path(pastaSemBarra).parent_path()))
        EXPECT_EQ(e.path().filename().string().find("-versao-"), std::string::npos);
    ASSERT_EQ(std::system(atualiza.c_str()), 0);
    EXPECT_EQ(LeCampo<uint16_t>(Conteudo(m_pasta + "JQMESTRE.DAT"), 0), kVersaoDadosAtual);
}

// A folder at version 9 whose day file of coupons is cut 50 bytes short: the
// upgrade stops, and the command says which file and what the administrator
// does; with the file moved out of the folder, the next run ends the upgrade.
TEST_F(QuatroServidores, ArquivoDanificadoNaAtualizacaoENomeadoComOQueFazer) {
    ASSERT_NO_FATAL_FAILURE(Abre());
    const std::string saida = m_root.path() + "atualiza.txt";
    const std::string atualiza = ZtSourceDir() + "scripts/atualiza-dados LOJA " + ZtBinDir() + " >" + saida + " 2>&1";
    EsvaziaPasta(m_pasta);
    EscreveFixtura(m_pasta, 9, 9);
    const std::string cortado = m_pasta + "261213CC.DAT";
    ASSERT_EQ(::truncate(cortado.c_str(), static_cast<off_t>(fs::file_size(cortado)) - 50), 0);
    EXPECT_NE(std::system(atualiza.c_str()), 0);
    const std::string dito = Conteudo(saida);
    // The terminal's text is UTF-8: only its plain letters are compared.
    EXPECT_NE(dito.find("O arquivo " + cortado + " est"), std::string::npos) << dito;
    EXPECT_NE(dito.find("mova-o para fora da pasta"), std::string::npos) << dito;
    EXPECT_EQ(LeCampo<uint16_t>(Conteudo(m_pasta + "JQMESTRE.DAT"), 0), 9);

    fs::rename(cortado, m_root.path() + "261213CC.DAT");
    ASSERT_EQ(std::system(atualiza.c_str()), 0) << Conteudo(saida);
    EXPECT_EQ(LeCampo<uint16_t>(Conteudo(m_pasta + "JQMESTRE.DAT"), 0), kVersaoDadosAtual);
}

}  // namespace
