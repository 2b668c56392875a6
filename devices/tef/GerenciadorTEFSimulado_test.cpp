/*
 * Drives the simulated payment manager the way a till does, through files alone. The fixture
 * writes one pair of folders into the registry before a manager is built, since the pairs are
 * already known right after construction. A test then writes the control file when it wants a
 * scripted answer, drops a request, calls Varre for a single pass and looks at the answer folder
 * and the ledger. The ledger is read through static calls, so it can be checked across several
 * managers within one test.
 */
#include "devices/tef/GerenciadorTEFSimulado.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Registry.h"

namespace {

std::string Le(const std::string& caminho) {
    // A file that cannot be opened reads as an empty text, so a missing answer fails the
    // comparison instead of stopping the test.
    std::ifstream entrada(caminho, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
}

void Grava(const std::string& caminho, const std::string& conteudo) {
    // An output stream does not create folders, so they are made first; the control file may be
    // written before anything else has made its folder.
    std::filesystem::create_directories(std::filesystem::path(caminho).parent_path());
    // The stream is a temporary, closed at the end of the statement, so the next pass finds the
    // content complete.
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << conteudo;
}

class GerenciadorTeste : public ZtRootTest {
protected:
    void SetUp() override {
        HKEY chave = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\ZT Rezoruvi\\Tovra ECF\\TEF\\DiretoriosTEF", 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &chave, nullptr),
                  ERROR_SUCCESS);
        // The size given to the registry includes the text's terminating zero. Both folders are
        // set because a pair counts only with both values present.
        for (auto [nome, valor] : {std::pair{"DirReq_V_A_R", "c:\\tef_dial\\req"}, {"DirRes_V_A_R", "c:\\tef_dial\\resp"}})
            RegSetValueExA(chave, nome, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor), std::strlen(valor) + 1);
        RegCloseKey(chave);
        m_req = m_root.path() + "c/tef_dial/req/IntPos.001";
        m_res = m_root.path() + "c/tef_dial/resp/IntPos.001";
    }
    std::string m_req, m_res;
};

}  // namespace

TEST_F(GerenciadorTeste, ParesDasPastasConfiguradasEHipertef) {
    CGerenciadorTEFSimulado gp;
    ASSERT_EQ(gp.Pares().size(), 2u);
    EXPECT_EQ(gp.Pares()[0].requisicao, m_root.path() + "c/tef_dial/req/");
    EXPECT_EQ(gp.Pares()[1].resposta, m_root.path() + "c/hipertef/resp/");
}

TEST_F(GerenciadorTeste, AtvRespondeComStatus) {
    CGerenciadorTEFSimulado gp;
    Grava(m_req, "000-000 = ATV\r\n001-000 = 1\r\n999-999 = 0");
    EXPECT_EQ(gp.Varre(), 1);
    EXPECT_FALSE(std::filesystem::exists(m_req));
    EXPECT_TRUE(std::filesystem::exists(m_root.path() + "c/tef_dial/resp/IntPos.sts"));
    Grava(CGerenciadorTEFSimulado::CaminhoControle(), "inativo\n");
    Grava(m_req, "000-000 = ATV\r\n001-000 = 2\r\n999-999 = 0");
    // An inactive manager handles nothing and leaves the request where it is, which is how a till
    // notices that nobody answers.
    EXPECT_EQ(gp.Varre(), 0);
    EXPECT_TRUE(std::filesystem::exists(m_req));
}

TEST_F(GerenciadorTeste, AprovaLiquidaUmaVezERecusaOOposto) {
    CGerenciadorTEFSimulado gp;
    Grava(CGerenciadorTEFSimulado::CaminhoControle(), "aprova desconto=250 texto=BOA COMPRA\n");
    Grava(m_req, "000-000 = CRT\r\n001-000 = 0000000042\r\n002-000 = 9\r\n003-000 = 1000\r\n999-999 = 0");
    gp.Varre();
    const std::string r = Le(m_res);
    // Field 003 carries the net amount, 1000 - 250 = 750; the gross amount and the discount follow
    // in 707 and 709.
    EXPECT_EQ(r.rfind("000-000 = CRT\r\n001-000 = 0000000042\r\n002-000 = 9\r\n003-000 = 750\r\n", 0), 0u) << r;
    EXPECT_NE(r.find("030-000 = BOA COMPRA\r\n707-000 = 1000\r\n709-000 = 250\r\n"), std::string::npos);
    EXPECT_TRUE(r.ends_with("999-999 = 0\r\n"));
    // The script line was used up by that answer, so later requests do not repeat it.
    EXPECT_EQ(Le(CGerenciadorTEFSimulado::CaminhoControle()), "");
    const std::string cnf = "000-000 = CNF\r\n001-000 = 5\r\n010-000 = REDESIM\r\n012-000 = 000001\r\n999-999 = 0\r\n";
    // The same confirmation is sent twice on purpose: the second must add no ledger entry, which
    // the count of three below depends on.
    for (const char* pedido : {cnf.c_str(), cnf.c_str()}) {
        Grava(m_req, pedido);
        gp.Varre();
    }
    // An undo of an approval already confirmed is entered as refused and leaves the confirmation
    // standing.
    Grava(m_req, "000-000 = NCN\r\n001-000 = 6\r\n010-000 = REDESIM\r\n012-000 = 000001\r\n999-999 = 0\r\n");
    gp.Varre();
    const auto razao = CGerenciadorTEFSimulado::LeRazao();
    ASSERT_EQ(razao.size(), 3u);
    EXPECT_EQ(razao[0].tipo, "APROVADA");
    EXPECT_EQ(razao[0].campos.at("valor"), "750");
    EXPECT_EQ(razao[0].campos.at("id"), "0000000042");
    EXPECT_EQ(razao[1].tipo, "CONFIRMADA");
    EXPECT_EQ(razao[2].tipo, "RECUSADA");
}

TEST_F(GerenciadorTeste, PagamentoDeContasEcoaNumeros) {
    CGerenciadorTEFSimulado gp;
    // This request has no 000-000 field, and the ledger still files it under an operation of its
    // own.
    Grava(m_req, "001-000 = 0000000124\r\n002-000 = 124\r\n003-000 = 5000\r\n004-000 = 0\r\n999-999 = 0");
    gp.Varre();
    EXPECT_EQ(Le(m_res).rfind("001-000 = 0000000124\r\n002-000 = 124\r\n", 0), 0u);
    EXPECT_EQ(CGerenciadorTEFSimulado::LeRazao().at(0).campos.at("op"), "CONTAS");
}

TEST_F(GerenciadorTeste, CrashDeixaMeiaRespostaNoTemporarioENadaAprovado) {
    CGerenciadorTEFSimulado gp;
    Grava(CGerenciadorTEFSimulado::CaminhoControle(), "crash\n");
    Grava(m_req, "000-000 = CRT\r\n001-000 = 1\r\n003-000 = 100\r\n999-999 = 0");
    gp.Varre();
    // Built without the process flag, the manager only stops answering, so the test can go on and
    // inspect what was left.
    EXPECT_TRUE(gp.Morto());
    EXPECT_FALSE(std::filesystem::exists(m_req));
    EXPECT_FALSE(std::filesystem::exists(m_res));
    EXPECT_TRUE(std::filesystem::exists(m_root.path() + "c/tef_dial/resp/IntPos.tefsim.tmp"));
    EXPECT_TRUE(CGerenciadorTEFSimulado::LeRazao().empty());
    CGerenciadorTEFSimulado novo;   // a new start removes the half answer
    EXPECT_FALSE(std::filesystem::exists(m_root.path() + "c/tef_dial/resp/IntPos.tefsim.tmp"));
}

// The manager stopped after its ledger took an approval and before it removed
// the request, with its answer not yet published or already published: a new
// start takes the request again and answers that same approval (its NSU and
// amount), never a second one; once it is settled, the same identification
// is a new transaction.
TEST_F(GerenciadorTeste, PedidoRetomadoDepoisDaAprovacaoRespondeAMesmaAprovacao) {
    const std::string pedido = "000-000 = CRT\r\n001-000 = 0000000077\r\n003-000 = 1000\r\n999-999 = 0";
    // Counts the approvals expected so far: each round may add just one, though two managers take
    // the same request in it.
    int rodada = 0;
    for (const bool publicada : {false, true}) {
        SCOPED_TRACE(publicada ? "resposta publicada" : "resposta por publicar");
        ++rodada;
        std::string primeira;
        {
            // The inner scope ends the first manager, so the second has only the files to go by.
            CGerenciadorTEFSimulado gp;
            Grava(m_req, pedido);
            gp.Varre();
            primeira = Le(m_res);
        }
        // What the stopped manager left: the request still there, the answer only when published.
        Grava(m_req, pedido);
        if (!publicada) std::filesystem::remove(m_res);
        CGerenciadorTEFSimulado novo;
        novo.Varre();
        EXPECT_FALSE(std::filesystem::exists(m_req));
        EXPECT_EQ(Le(m_res), primeira);
        int aprovadas = 0;
        for (const auto& l : CGerenciadorTEFSimulado::LeRazao()) aprovadas += l.tipo == "APROVADA";
        EXPECT_EQ(aprovadas, rodada);
        // Settled (the till's undo), the next request of that identification is approved anew.
        const std::string nsu = primeira.substr(primeira.find("012-000 = ") + 10, 6);
        // Without this undo the approval would stay unsettled, and the next round would get the
        // old answer again instead of a second approval.
        Grava(m_req, "000-000 = NCN\r\n001-000 = 9\r\n010-000 = REDESIM\r\n012-000 = " + nsu + "\r\n999-999 = 0\r\n");
        novo.Varre();
        std::filesystem::remove(m_res);
    }
}
