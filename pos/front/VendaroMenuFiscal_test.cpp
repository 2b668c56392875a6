// The fiscal menu's files run from the till's document (its command
// handlers, which find the utility library's entries by name) on the demo
// company and the simulated printer: the master-data tables from the local
// replica and the central database, the printer's MFD mirror, MFD and
// fiscal-memory files, and a failing printer command that leaves no file.
#include <gtest/gtest.h>
#include <soci/soci.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "contracts/servers/IZTJQ_DAV.h"
#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComAtivacao.h"
#include "platform/com/ComSocket.h"
#include "platform/com/Guid.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/VendaroArquivoPAF.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/testing/DocumentoDemoTeste.h"
#include "pos/front/testing/ImpressoraSimuladaTeste.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/nuvrel/NuvrelArquivoFiscal.h"
#include "suite/nuvrel/NuvrelMenuFiscal.h"
#include "suite/nuvrel/NuvrelRegistrosFiscais.h"
#include "suite/nuvrel/testing/ArquivoFiscalTeste.h"

namespace fs = std::filesystem;

namespace {

// The serial number the demo document is opened with. It is part of the generated file names and
// of the records checked below.
constexpr const char* kSerie = "BESIM000001";
const std::string kCnpj = "11222333000181";

// Pads with spaces on the right to a fixed record width, counted in bytes. The text must not be
// longer than the width, or the unsigned subtraction wraps round.
std::string Cp(const std::string& texto, size_t largura) { return texto + std::string(largura - texto.size(), ' '); }

// Gives each test a demo company, a document wired to a fake sales screen, a scripted fiscal
// dialog and recorded message boxes. A test sets m_dialogos->resposta, runs a command through
// m_doc and then examines m_saida and m_caixas.
class MenuFiscalTest : public ImpressoraSimuladaTeste {
protected:
    void SetUp() override {
        // A fatal assertion inside a called function only leaves that function. The wrapper also
        // stops SetUp here, so later steps don't run on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(ImpressoraSimuladaTeste::SetUp());
        InstalaListaArquivosPAFTeste(m_pasta);
        m_saida = m_root.path() + "saida/";
        fs::create_directories(m_saida);
        m_dialogos->resposta.pasta = m_saida;
        // The previous dialogs are kept so that TearDown can put them back before the base class
        // is torn down.
        m_dialogosAnteriores = JQLDefineDialogos(m_dialogos);
        const OpcoesDemo opcoes = OpcoesDemoTeste(3, {SupervisorTeste(), CaixaTeste()});
        ASSERT_NO_FATAL_FAILURE(CarregaEmpresaDemo(m_baseTeste, opcoes, m_sessao));
        m_app = AppEmpresaDemo(1, m_sessao);
        REG_DPL_CONTROLE& c = m_app->GetControle();
        CriaDocumentoDemo(*m_app, m_tela, m_vizinhos, m_impressora, m_logica, m_doc);
        ASSERT_NO_FATAL_FAILURE(AbreDocumentoDemo(*m_app, *m_logica, *m_doc, kSerie));
        _JQL_Inicializa(kEmpresaDemo, c.iUsuario, c.lSessao);
        // Drops boxes shown during preparation, so tests that check count() see only those of
        // their own commands.
        m_caixas->Clear();
    }
    void TearDown() override {
        JQLDefineDialogos(m_dialogosAnteriores);
        ImpressoraSimuladaTeste::TearDown();
    }
    // Each call replaces the whole control file, so earlier directives vanish and Controle("")
    // leaves just the printer clock line. The temporary stream closes at the end of the statement,
    // before the next printer command can read the file.
    void Controle(const std::string& linhas) { std::ofstream(ZtPath("ecfsim/control")) << kRelogioImpressoraTeste << linhas; }
    std::string Arquivo(const std::string& nome) const { return m_saida + nome; }
    std::string Chave() const {
        return LeStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Tovra ECF", "ChaveAssinatura", "");
    }
    // The file was written whole: signed (checked by openssl with the
    // installation's public key) and named with its MD5 in the closing box.
    std::vector<std::string> ConfereGerado(const std::string& caminho) {
        // Compares against the last message box, so it has to be called before another command
        // shows one.
        auto linhas = LinhasFiscais(ConfereArquivoFiscalGerado(caminho, Chave(), m_root.path(), m_caixas->last().text));
        // With the signature gone, back() is the total record, and the size is the header plus the
        // detail records plus the total.
        if (!linhas.empty()) linhas.pop_back();   // the signature
        return linhas;
    }

    // Fixes the date and time that the tests expect in file names and header records, such as
    // 14122026 and hour 10.
    ZTClockOverride m_relogio{14, 12, 2026, 10, 20, 30};
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    // Has to be declared after m_caixas: members are initialised in declaration order, and this
    // one takes the pointer. The same holds for m_usoJanelas and m_janelas below.
    ScopedMessageBoxBackend m_escopo{m_caixas};
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    std::shared_ptr<CDialogosFiscaisRoteiro> m_dialogos = std::make_shared<CDialogosFiscaisRoteiro>();
    std::shared_ptr<IJQLDialogos> m_dialogosAnteriores;
    std::string m_saida;
    int32_t m_sessao = 0;
    CTelaFormularioFalsa m_tela;
    CVizinhosFalsos m_vizinhos;
    CImpressoraTela m_impressora;
};

}  // namespace

TEST_F(MenuFiscalTest, TabelaDeProdutosDaReplicaLocal) {
    m_doc->Executa(cmd::TabelaProdutos);
    ASSERT_EQ(m_dialogos->pedidos.size(), 1u);
    // The product table has no period, so the dialog must be asked for without a range.
    EXPECT_FALSE(m_dialogos->pedidos[0].faixa);
    const auto linhas = ConfereGerado(Arquivo("TabProdutos_BESIM000001_14122026.txt"));
    // The first slot of the replica file is not a product, so one is subtracted: a file of five
    // slots holds four products.
    const size_t produtos = fs::file_size(m_app->GetNomeArquivo(ARQ_DPL_PRODUTOS, kEmpresaDemo)) / sizeof(REG_DPL_PRODUTOS) - 1;
    ASSERT_EQ(produtos, 4u);
    ASSERT_EQ(linhas.size(), produtos + 2);
    EXPECT_EQ(CamposFiscais("P1", linhas[0])["razao"], Cp("TOVRA DEMONSTRAÇÃO COMÉRCIO LTDA", 50));
    // Asks the simulated printer for its truncation setting, so the expected "T" or "A" follows
    // the printer instead of being fixed here.
    bool trunca = false;
    ASSERT_TRUE(VerificaTruncamento(trunca));
    // Product 1001: rate 12 % in SP, price 1,87 in table 1; it is the produced item.
    EXPECT_EQ(linhas[1], "P2" + kCnpj + Cp("1001", 14) + Cp("ARROZ TIPO 1", 50) + Cp("KG", 6) + (trunca ? "T" : "A") +
                             "PT1200000000000187");
    // Product 1001 is the produced item, so 1002 must carry the other letter.
    EXPECT_EQ(CamposFiscais("P2", linhas[2])["ippt"], "T");
    EXPECT_EQ(CamposFiscais("P9", linhas.back())["total"], "000004");
}

TEST_F(MenuFiscalTest, EstoqueDaBaseCentralComQuantidadeNegativa) {
    m_doc->Executa(cmd::Estoque);
    const auto linhas = ConfereGerado(Arquivo("Estoque_BESIM000001_14122026.txt"));
    long long produtos = 0;
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        // The expected count comes from the central database itself. SOCI runs the statement and
        // fills the variable when the temporary ends with this line.
        base.Sessao() << "SELECT COUNT(*) FROM produto WHERE empresa = 'DEMO'", soci::into(produtos);
    }
    ASSERT_EQ(linhas.size(), static_cast<size_t>(produtos) + 2);
    auto e1 = CamposFiscais("E1", linhas[0]);
    // Only the hour is taken from the time, so the check doesn't depend on minutes or seconds.
    EXPECT_EQ(e1["data"] + e1["hora"].substr(0, 2), "2026121410");
    // Index 2 is the second product, after the header and 1001. A negative quantity puts the minus
    // sign in the first position, followed by nine digits.
    EXPECT_EQ(linhas[2], "E2" + kCnpj + Cp("1002", 14) + Cp("FEIJÃO TIPO 1", 50) + Cp("KG", 6) + "-000003500");
    // The fixed five zeros give a six-digit total only while the demo company has fewer than ten
    // products.
    EXPECT_EQ(CamposFiscais("E9", linhas.back())["total"], "00000" + std::to_string(produtos));
}

TEST_F(MenuFiscalTest, IndiceTecnicoDeProducao) {
    m_doc->Executa(cmd::IndiceTecnicoProducao);
    const auto linhas = ConfereGerado(Arquivo("IndiceTecnico_BESIM000001_14122026.txt"));
    ASSERT_EQ(linhas.size(), 4u);
    // The record puts the produced item first and then the item it uses, each as code and
    // description, followed by the quantity and unit of the latter.
    EXPECT_EQ(linhas[1], "I2" + kCnpj + Cp("1001", 14) + Cp("ARROZ TIPO 1", 50) + Cp("1002", 14) +
                             Cp("FEIJÃO TIPO 1", 50) + "000001250" + Cp("KG", 6));
    EXPECT_EQ(CamposFiscais("I9", linhas.back())["total"], "000002");
}

TEST_F(MenuFiscalTest, SemIndiceTecnicoGravaCabecalhoETotalEAvisa) {
    {
        // The inner block destroys the connection before the command opens its own view of the
        // emptied table.
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "DELETE FROM indice_tecnico";
    }
    m_doc->Executa(cmd::IndiceTecnicoProducao);
    const std::string caminho = Arquivo("IndiceTecnico_BESIM000001_14122026.txt");
    ASSERT_TRUE(fs::exists(caminho));
    // This check keeps the signature line, so the three lines are header, total and signature. The
    // signature is verified separately below.
    const auto todas = ConfereLayoutFiscal(caminho);
    ASSERT_EQ(todas.size(), 3u);
    EXPECT_EQ(todas[1].substr(0, 2), "I9");
    EXPECT_TRUE(AssinaturaConfereComOpenssl(caminho, Chave(), m_root.path()));
    // The warning is not the last box, because the one announcing the file comes after it. All
    // texts are gathered and searched.
    std::vector<std::string> textos;
    for (const auto& caixa : m_caixas->shown()) textos.push_back(caixa.text);
    EXPECT_NE(std::find(textos.begin(), textos.end(), "Nenhum índice técnico de produção cadastrado."), textos.end());
    // rfind from position 0 is a prefix test: the rest of the box, which carries the MD5, is not
    // compared here.
    EXPECT_EQ(m_caixas->last().text.rfind("Arquivo gerado: " + caminho, 0), 0u);
}

TEST_F(MenuFiscalTest, ArquivoExistenteRespondidoNaoFicaComoEstava) {
    const std::string caminho = Arquivo("Estoque_BESIM000001_14122026.txt");
    std::ofstream(caminho) << "antigo";
    // The answer has to be queued before the command, which asks while it runs.
    m_caixas->QueueAnswer(IDNO);
    m_doc->Executa(cmd::Estoque);
    EXPECT_EQ(LeArquivoFiscalTeste(caminho), "antigo");
    // As the question is still the last box, no success or error message followed the refusal.
    EXPECT_EQ(m_caixas->last().text, "Substituir Estoque_BESIM000001_14122026.txt?");
}

TEST_F(MenuFiscalTest, EscNaoGravaNada) {
    m_dialogos->aceita = false;
    for (int id : {cmd::EspelhoMFD, cmd::ArqMFD, cmd::TabelaProdutos, cmd::Estoque, cmd::IndiceTecnicoProducao,
                   cmd::DownloadMemoriaFiscal})
        m_doc->Executa(id);
    // One request for each of the six commands proves that they all reached their dialog, so the
    // empty folder comes from the refusal and not from a command that did nothing.
    EXPECT_EQ(m_dialogos->pedidos.size(), 6u);
    EXPECT_TRUE(fs::is_empty(m_saida));
    EXPECT_EQ(m_caixas->count(), 0u);
}

TEST_F(MenuFiscalTest, EspelhoMFDPorDatasEPorCOO) {
    const auto coos = DiaComTresCuponsEZ();
    ASSERT_EQ(coos.size(), 3u);
    const uint16_t dia = MontaDMA(14, 12, 2026);
    // The answer is filled by position: the third and fourth values are the two ends of the range,
    // dates or COOs according to the second, and the fifth is the folder.
    m_dialogos->resposta = {0, EFaixaFiscal::Datas, dia, dia, m_saida};
    m_doc->Executa(cmd::EspelhoMFD);
    std::string texto;
    for (const auto& l : ConfereGerado(Arquivo("EspelhoMFD_BESIM000001_14122026.txt"))) texto += l + "\n";
    // The mirror must mention all three coupons. The COO is searched without padding, so leading
    // zeros in the printed text don't matter.
    for (uint32_t coo : coos) EXPECT_NE(texto.find(std::to_string(coo)), std::string::npos) << coo;

    m_dialogos->resposta = {0, EFaixaFiscal::COO, coos.front(), coos.back(), m_saida};
    m_doc->Executa(cmd::EspelhoMFD);
    char nome[64];
    // A COO range replaces the date in the name, with both ends padded to six digits: 12 to 14
    // would give "000012-000014".
    std::snprintf(nome, sizeof nome, "EspelhoMFD_BESIM000001_%06u-%06u.txt", coos.front(), coos.back());
    texto.clear();
    for (const auto& l : ConfereGerado(Arquivo(nome))) texto += l + "\n";
    for (uint32_t coo : coos) EXPECT_NE(texto.find(std::to_string(coo)), std::string::npos) << coo;
}

TEST_F(MenuFiscalTest, ArquivoMFDComTDMEMemoriaFiscal) {
    DiaComTresCuponsEZ();
    const uint16_t dia = MontaDMA(14, 12, 2026);
    // The final true ticks the dialog's extra option, and the command must then write the TDM file
    // beside the MFD.
    m_dialogos->resposta = {0, EFaixaFiscal::Datas, dia, dia, m_saida, true};
    m_doc->Executa(cmd::ArqMFD);
    ConfereGerado(Arquivo("MFD_BESIM000001_14122026.txt"));
    // Still the same command, so its closing box has to satisfy the check for both files.
    ConfereGerado(Arquivo("TDM_BESIM000001_14122026.txt"));
    m_dialogos->resposta = {1, EFaixaFiscal::Datas, dia, dia, m_saida};
    m_doc->Executa(cmd::DownloadMemoriaFiscal);
    ConfereGerado(Arquivo("MF_BESIM000001_14122026.txt"));
}

TEST_F(MenuFiscalTest, ComandoDaImpressoraQueFalhaNaoDeixaArquivo) {
    DiaComTresCuponsEZ();
    const uint16_t dia = MontaDMA(14, 12, 2026);
    // Both commands are set to fail every time, so neither the mirror nor the MFD file can succeed
    // on a later attempt.
    Controle("fail Bematech_FI_FormatoDadosMFD 0 always\nfail Bematech_FI_ArquivoMFD 0 always\n");
    m_dialogos->resposta = {0, EFaixaFiscal::Datas, dia, dia, m_saida, true};
    m_doc->Executa(cmd::EspelhoMFD);
    m_doc->Executa(cmd::ArqMFD);
    // One check after both commands: a leftover or partial file from either would make the folder
    // non-empty.
    EXPECT_TRUE(fs::is_empty(m_saida));
    EXPECT_EQ(m_caixas->last().text.rfind("A impressora fiscal não gerou o arquivo.", 0), 0u) << m_caixas->last().text;
}

namespace {

// The demo replica's record of a product code.
REG_DPL_PRODUTOS ProdutoDaReplica(CZTAppInfo& app, const std::string& codigo) {
    const std::string bytes = LeArquivoFiscalTeste(app.GetNomeArquivo(ARQ_DPL_PRODUTOS, kEmpresaDemo));
    // Starts at 1 to skip the slot that is not a product, and the bound ignores an incomplete
    // record at the end of the file.
    for (size_t n = 1; (n + 1) * sizeof(REG_DPL_PRODUTOS) <= bytes.size(); ++n) {
        REG_DPL_PRODUTOS p{};
        // Copies the bytes into a real record instead of casting, since the string's buffer gives
        // no promise of alignment.
        std::memcpy(&p, bytes.data() + n * sizeof p, sizeof p);
        if (codigo == p.cCodigo) return p;
    }
    // ASSERT_* can't be used in a function that returns a value. This marks the test as failed and
    // lets an empty record go back to the caller.
    ADD_FAILURE() << "no product " << codigo;
    return {};
}

}  // namespace

// Two days written by the till's own store (coupons and Mapa Resumo), the
// file of the two days through the document's command.
TEST_F(MenuFiscalTest, VendasDoPeriodoDeDoisDiasDosMovimentosLocais) {
    const uint16_t dia1 = MontaDMA(14, 12, 2026), dia2 = MontaDMA(15, 12, 2026);
    const uint16_t ecf = m_app->GetControle().iPonteiroECF;
    const REG_DPL_PRODUTOS arroz = ProdutoDaReplica(*m_app, "1001"), feijao = ProdutoDaReplica(*m_app, "1002");
    CVendaroDados dados;
    // Amounts and quantities are in ten-thousandths: 20000 is 2 units and 18700 is 1,87. An ASSERT
    // in the lambda leaves just the lambda, so the test goes on after a failed store.
    const auto cupom = [&](uint16_t dia, int32_t coo, uint8_t status, std::vector<REG_DPL_CX_CI> itens) {
        REG_DPL_CX_CC c{};
        c.iDataEmissao = dia;
        c.lNumeroCupom = coo;
        c.lNumeroCCF = coo;
        c.iPonteiroECF = ecf;
        c.cStatus = status;
        // Adds up all the items passed in, including one marked as cancelled.
        for (const auto& i : itens) c.vValorTotal += i.vValorFinalVenda;
        const std::vector<REG_DPL_CX_CP> parcelas;
        const std::vector<REG_DPL_CX_CP_CHQ> cheques;
        ASSERT_TRUE(dados.GravaCupomFiscal(kEmpresaDemo, c, &itens, &parcelas, &cheques, ""));
    };
    const auto a = static_cast<int32_t>(arroz.lPonteiroProduto), f = static_cast<int32_t>(feijao.lPonteiroProduto);
    cupom(dia1, 11, 0, {ItemCupomTeste(a, 20000, 18700, 'T', 1200), ItemCupomTeste(f, 10000, 80000, 'F', 0)});
    cupom(dia1, 12, 1, {ItemCupomTeste(a, 10000, 18700, 'T', 1200)});   // cancelled after its day
    // Half a unit at 1,87 is 9350, or 93,5 cents, chosen so that the file has to round. The second
    // item is the cancelled one.
    cupom(dia2, 21, 0, {ItemCupomTeste(a, 5000, 18700, 'T', 1200), ItemCupomTeste(f, 10000, 80000, 'F', 0, 0, 1)});
    const auto mapa = [&](uint16_t dia, int32_t cooInicial, int32_t cooFinal, uint16_t crz, int64_t icms12,
                          int64_t st, int64_t cancelado) {
        REG_DPL_MAPA_RESUMO m{};
        m.iDataMovimento = dia;
        m.iPonteiroECF = ecf;
        m.lCOOInicial = cooInicial;
        m.lCOOFinal = cooFinal;
        m.iContReducaoZ = crz;
        m.iContador114 = 1;
        m.vValorSubTribut = st;
        m.vValorCancel = cancelado;
        // Keeps the map consistent with its parts. For the first day 37400 + 80000 + 18700 =
        // 136100, which is 13,61.
        m.vValorVendaBruta = icms12 + st + cancelado;
        m.vValorGrandeTotal = 50000000 + m.vValorVendaBruta;
        // Filled by position: the base, the rate in hundredths and the flag that marks it as ICMS.
        const std::vector<REG_DPL_MR_ALIQ> aliquotas{{icms12, 1200, 1, {}}};
        ASSERT_TRUE(dados.GravaMapaResumo(kEmpresaDemo, 0, m, &aliquotas));
    };
    mapa(dia1, 11, 12, 31, 37400, 80000, 18700);
    mapa(dia2, 21, 21, 32, 9350, 0, 80000);

    m_dialogos->resposta = {0, EFaixaFiscal::Datas, dia1, dia2, m_saida};
    m_doc->Executa(cmd::VendasPeriodo);
    ASSERT_EQ(m_dialogos->pedidos.size(), 1u);
    EXPECT_EQ(m_dialogos->pedidos[0].titulo, "Vendas do Período");
    // Sales can be chosen by date only, so the dialog must not offer a COO range.
    EXPECT_FALSE(m_dialogos->pedidos[0].tipos[0].coo);
    const auto linhas = ConfereGerado(Arquivo("Sintegra_BESIM000001_14122026.txt"));
    // Every record of this file has the same fixed length, whatever its type.
    for (const auto& l : linhas) EXPECT_EQ(l.size(), 126u) << l;

    // 60M and 60A as the Mapa Resumo records hold them.
    const auto m60 = LinhasDoTipo(linhas, "60M");
    ASSERT_EQ(m60.size(), 2u);
    auto c = CamposFiscais("60M", m60[0]);
    EXPECT_EQ(c["data"], "20261214");
    EXPECT_EQ(c["serie"], Cp(kSerie, 20));
    EXPECT_EQ(c["coo_inicial"] + c["coo_final"] + c["crz"], "000011000012000031");
    // The file is in cents, so 136100 ten-thousandths become 1361. The grand total follows in the
    // same way: 50000000 + 136100 gives 501361.
    EXPECT_EQ(c["venda_bruta"], "0000000000001361");
    EXPECT_EQ(c["grande_total"], "0000000000501361");
    c = CamposFiscais("60M", m60[1]);
    // 9350 + 80000 = 89350 is 893,5 cents, and the expected 894 shows the half rounded up.
    EXPECT_EQ(c["venda_bruta"], "0000000000000894");
    std::vector<std::string> totalizadores;
    for (const auto& l : LinhasDoTipo(linhas, "60A")) {
        c = CamposFiscais("60A", l);
        totalizadores.push_back(c["totalizador"] + c["valor"]);
    }
    // Per day the order is rate, substitution and cancellations. The second day has no "F" entry
    // because its substitution total is zero.
    EXPECT_EQ(totalizadores, (std::vector<std::string>{"1200000000000374", "F   000000000800", "CANC000000000187",
                                                        "1200000000000094", "CANC000000000800"}));

    // The cancelled coupon and the cancelled item stay out of the day's totals.
    std::vector<std::string> resumos;
    for (const auto& l : LinhasDoTipo(linhas, "60D")) {
        // Builds a short key from day, code, quantity, value, situation and tax, cutting leading
        // zeros to keep the expected texts readable.
        c = CamposFiscais("60D", l);
        resumos.push_back(c["data"].substr(6) + c["codigo"].substr(0, 4) + c["quantidade"].substr(7) +
                          c["valor"].substr(10) + c["situacao"] + c["icms"].substr(7));
    }
    // The first entry reads as day 14, product 1001, quantity 2,000, value 3,74, rate 12,00 and
    // tax 0,45, since 12 % of 3,74 is 0,4488.
    EXPECT_EQ(resumos, (std::vector<std::string>{"141001002000000374120000004" "5", "141002001000000800F   000000",
                                                 "151001000500000094120000001" "1"}));
    const auto i60 = LinhasDoTipo(linhas, "60I");
    // Two items of coupon 11, one of coupon 12 and two of coupon 21. Unlike the daily totals, the
    // item records keep cancelled sales and mark them CANC, at indexes 2 and 4.
    ASSERT_EQ(i60.size(), 5u);
    EXPECT_EQ(i60[0], "60I" "20261214" + Cp(kSerie, 20) + "2D" "000011" "001" + Cp("1001", 14) + "0000000002000" +
                          "0000000000187" "000000000374" "1200" "000000000045" + std::string(16, ' '));
    EXPECT_EQ(CamposFiscais("60I", i60[2])["situacao"], "CANC");
    EXPECT_EQ(CamposFiscais("60I", i60[4])["situacao"], "CANC");
    const auto r75 = LinhasDoTipo(linhas, "75");
    // One record per product for the whole period: 1001 was sold on both days and still appears
    // once.
    ASSERT_EQ(r75.size(), 2u);
    EXPECT_EQ(r75[0], "75" "20261214" "20261215" + Cp("1001", 14) + std::string(8, ' ') + Cp("ARROZ TIPO 1", 53) +
                          Cp("KG", 6) + "00000" "1200" "00000" "0000000000000");
    // The 90 counts are the file's own.
    c = CamposFiscais("90", linhas.back());
    char totais[64];
    // The count under 99 covers all the lines, the closing 90 record included. linhas.size()
    // matches it because ConfereGerado has already removed the signature.
    std::snprintf(totais, sizeof totais, "60%08zu75%08zu99%08zu", LinhasDoTipo(linhas, "60").size(), r75.size(),
                  linhas.size());
    EXPECT_EQ(c["totais"], Cp(totais, 95));
    EXPECT_EQ(c["quantidade90"], "1");
}

// A period past the system's last day is refused, and nothing is written.
TEST_F(MenuFiscalTest, VendasDoPeriodoAlemDoUltimoDiaRecusado) {
    // The range ends are wide enough for COO numbers, so a day one past the maximum reaches the
    // command without wrapping round to a valid date.
    m_dialogos->resposta = {0, EFaixaFiscal::Datas, MontaDMA(1, 12, 2026), uint32_t{kDMAMaximo} + 1, m_saida};
    m_doc->Executa(cmd::VendasPeriodo);
    EXPECT_TRUE(fs::is_empty(m_saida));
    // Exactly one box, the refusal, and no success message after it.
    EXPECT_EQ(m_caixas->count(), 1u);
}

namespace {

// The DAV server program registered for company DEMO, quick to end when idle.
void RegistraHorlan(const std::string& root) {
    const std::string chaveEmpresa = "SOFTWARE\\ZT Rezoruvi\\Empresas\\DEMO";
    // A folder already registered for the company is kept. One is created only when the value is
    // empty.
    if (LeStringRegistry(HKEY_LOCAL_MACHINE, chaveEmpresa, "JQ", "").empty()) {
        fs::create_directories(root + "dados/DEMO");
        GravaStringRegistry(HKEY_LOCAL_MACHINE, chaveEmpresa, "JQ", root + "dados/DEMO/");
    }
    // Set before the server is started, since a process inherits the environment as it is at
    // launch. The short idle time lets a test wait for the server to end.
    setenv("ZT_COM_IDLE_MS", "300", 1);
    setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
    ASSERT_EQ(std::system((ZtBinDir() + "Horlan -RegServer").c_str()), 0);
}

// A coo of 0 means no coupon took the DAV, and a cliente of 0 means no customer. The total is in
// ten-thousandths, so 99900 is 9,99.
struct SDAVTeste {
    uint16_t dia;
    int64_t total;
    uint32_t coo, cliente;
};

// DAVs stored through the DAV server program, in order.
void GravaDAVs(int32_t sessao, uint16_t ecf, const std::vector<SDAVTeste>& davs) {
    std::unique_ptr<IZTJQ_DAV> horlan;
    ASSERT_EQ(CoCreateInstance<IZTJQ_DAV>(CLSID_ZTJQ_DAV, nullptr, CLSCTX_LOCAL_SERVER, &horlan), S_OK);
    ASSERT_EQ(horlan->Inicializa(kEmpresaDemo, 1, sessao, 1307), S_OK);
    for (const SDAVTeste& d : davs) {
        tagREG_JQ_DAVPS r{};
        r.iDataEmissao = d.dia;
        r.vValorTotal = d.total;
        r.lNumeroCupom = d.coo;
        // The coupon flag and the coupon date both follow from the COO, so a DAV not taken by a
        // coupon carries neither.
        r.cECFNF = d.coo ? 1 : 0;
        r.iDataEmissaoCupom = d.coo ? d.dia : 0;
        r.lPonteiroCliente = d.cliente;
        r.iPonteiroECF = ecf;
        r.iPonteiroFilial = 1;
        int32_t posicao = 0;
        ASSERT_EQ(horlan->GravaDAV(0, r, &posicao), S_OK);
    }
    horlan->Finaliza();
}

}  // namespace

// Three DAVs stored through the DAV server program (one taken by a coupon):
// the managerial report on the simulated printer's tape and the D2 records;
// then the server cannot be started: its error, no file, nothing printed.
TEST_F(MenuFiscalTest, DAVsEmitidosDoServidorNaFitaENoArquivo) {
    ZTClockOverrideRegistro relogioServidores{14, 12, 2026, 10, 20, 30};
    ASSERT_NO_FATAL_FAILURE(RegistraHorlan(m_root.path()));
    const std::string clientes = LeArquivoFiscalTeste(m_app->GetNomeArquivo(14, kEmpresaDemo));
    // Makes sure a record exists after the first slot, because the copy below takes the customer
    // found one record into the file.
    ASSERT_GE(clientes.size(), 2 * sizeof(REG_DPL_CLIENTES));
    REG_DPL_CLIENTES cliente{};
    std::memcpy(&cliente, clientes.data() + sizeof cliente, sizeof cliente);
    const uint16_t dia1 = MontaDMA(14, 12, 2026), dia2 = MontaDMA(15, 12, 2026);
    ASSERT_NO_FATAL_FAILURE(GravaDAVs(m_sessao, m_app->GetControle().iPonteiroECF,
                                      {{dia1, 123450000, 0, cliente.lPonteiroCliente}, {dia1, 5000000, 123, 0},
                                       {dia2, 99900, 0, 0}}));
    // The printer's managerial reports, as the day's opening registers them.
    ASSERT_TRUE(CadastrarTodosRelatorioGerenciais());
    const std::string fita = ZtPath("ecfsim/bematech-COM1/tape.txt");
    // The tape already holds earlier printing. Its length is noted so that only what the report
    // adds is searched.
    const size_t antes = LeArquivoFiscalTeste(fita).size();
    m_dialogos->resposta = {0, EFaixaFiscal::Datas, dia1, dia2, m_saida, true};
    m_doc->Executa(cmd::DAVEmitidos);
    ASSERT_EQ(m_dialogos->pedidos.size(), 1u);
    EXPECT_EQ(m_dialogos->pedidos[0].marca, "Gerar arquivo");

    const std::string impresso = LeArquivoFiscalTeste(fita).substr(antes);
    const std::string nome = CampoRegistroLocal(cliente.cNome, sizeof cliente.cNome);
    // The expected total is the sum of the three DAVs: 12.345,00 + 500,00 + 9,99 = 12.854,99. The
    // customer line belongs to the first DAV, and "000123 " is the coupon of the second.
    for (const std::string& l : {std::string("DAV EMITIDOS"), std::string("Período: 14/12/2026 a 15/12/2026"),
                                 std::string("1          14/12/2026 PEDIDO           12.345,00"),
                                 "       " + nome, std::string("2          14/12/2026 PEDIDO              500,00"),
                                 std::string("000123 "), std::string("3          15/12/2026 PEDIDO                9,99"),
                                 std::string("Quantidade: 3  Total: 12.854,99")})
        EXPECT_NE(impresso.find(l), std::string::npos) << l << "\n" << impresso;

    // The report is a document of the COO log (kind 6, at the report's COO), so
    // the movements file lists it.
    std::vector<REG_DPL_LOGCOO> logs;
    CVendaroDados().ListaLogCOO(kEmpresaDemo, &logs);
    char coo[32] = {};
    ASSERT_TRUE(NumeroCupom(coo));
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back().cTipoOperacao, 6);
    // NumeroCupom was read after the report was printed, so it gives the COO that the last log
    // entry must carry.
    EXPECT_EQ(logs.back().lCOO, static_cast<uint32_t>(std::atoi(coo)));

    const auto linhas = ConfereGerado(Arquivo("DAV_BESIM000001_14122026.txt"));
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(CamposFiscais("D1", linhas[0])["razao"], Cp("TOVRA DEMONSTRAÇÃO COMÉRCIO LTDA", 50));
    std::string documento;
    // The record holds digits only, so punctuation is dropped here. The comparison below then pads
    // to 14 with zeros, which puts three in front of an 11-digit CPF.
    for (char ch : CampoRegistroLocal(cliente.cCPF_CNPJ, sizeof cliente.cCPF_CNPJ))
        if (ch >= '0' && ch <= '9') documento += ch;
    // The six spaces stand where the coupon's COO would be, because this DAV was not taken by a
    // coupon. The value is in cents: 12.345,00 becomes 1234500.
    EXPECT_EQ(linhas[1], "D2" + kCnpj + "0000000001" "20261214" + Cp("PEDIDO", 30) + "00000001234500" "      " +
                             CampoTextoFiscal(nome, 40) + std::string(14 - documento.size(), '0') + documento);
    auto c = CamposFiscais("D2", linhas[2]);
    EXPECT_EQ(c["coo"], "000123");
    EXPECT_EQ(c["valor"], "00000000050000");
    // A DAV without a customer leaves the name blank at its full width.
    EXPECT_EQ(c["cliente"], std::string(40, ' '));
    EXPECT_EQ(CamposFiscais("D2", linhas[3])["data"], "20261215");
    EXPECT_EQ(CamposFiscais("D9", linhas[4])["total"], "000003");

    // The server ends once idle, and then cannot be started again.
    const std::string socket = ZtComCaminhoSocket(CLSID_ZTJQ_DAV);
    // Waits up to ten seconds (2000 steps of 5 ms) for the socket file to go. A server still
    // running could answer without being started, and the failure below would not happen.
    for (int i = 0; i < 2000 && fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    GravaStringRegistry(HKEY_CLASSES_ROOT, "CLSID\\" + GuidParaTexto(CLSID_ZTJQ_DAV) + "\\LocalServer32", "",
                        m_root.path() + "nao-existe/Horlan");
    const size_t depois = LeArquivoFiscalTeste(fita).size();
    m_dialogos->resposta = {0, EFaixaFiscal::Datas, dia2, dia2, m_saida, true};
    m_doc->Executa(cmd::DAVEmitidos);
    EXPECT_FALSE(fs::exists(Arquivo("DAV_BESIM000001_15122026.txt")));
    // An unchanged tape length shows that the DAVs are read before the report is opened on the
    // printer.
    EXPECT_EQ(LeArquivoFiscalTeste(fita).size(), depois);
    EXPECT_EQ(m_caixas->last().text.rfind("Não foi possível ler os DAVs no servidor de DAVs (Horlan).", 0), 0u)
        << m_caixas->last().text;
    unsetenv("ZT_COM_IDLE_MS");
    unsetenv("ZT_COM_EXIT_PAUSE_MS");
}

// The till killed inside the DAV report's printing: no file; the entry run
// again from a fresh process prints the whole report and writes the file.
TEST_F(MenuFiscalTest, DAVsEmitidosMortoNoRelatorioEOutroProcessoImprimeEGrava) {
    ZTClockOverrideRegistro relogioServidores{14, 12, 2026, 10, 20, 30};
    ASSERT_NO_FATAL_FAILURE(RegistraHorlan(m_root.path()));
    const uint16_t dia = MontaDMA(14, 12, 2026);
    ASSERT_NO_FATAL_FAILURE(GravaDAVs(m_sessao, m_app->GetControle().iPonteiroECF, {{dia, 7770000, 0, 0}}));
    ASSERT_TRUE(CadastrarTodosRelatorioGerenciais());
    m_dialogos->resposta = {0, EFaixaFiscal::Datas, dia, dia, m_saida, true};
    const std::string arquivo = Arquivo("DAV_BESIM000001_14122026.txt");
    const std::string pausa = m_root.path() + "pausa";
    const std::string fita = ZtPath("ecfsim/bematech-COM1/tape.txt");
    const size_t antes = LeArquivoFiscalTeste(fita).size();
    // The report's opening pauses inside the printer's commit, where the child is killed.
    Controle("pause-commit " + pausa + "\n");
    const pid_t morto = ::fork();
    ASSERT_GE(morto, 0);
    if (morto == 0) {
        m_doc->Executa(cmd::DAVEmitidos);
        ::_exit(0);
    }
    // The file appears once the child is paused inside the commit. Killing it before then would
    // interrupt some other step.
    for (int i = 0; i < 2000 && !fs::exists(pausa); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(pausa));
    ::kill(morto, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(morto, &status, 0), morto);
    // Confirms that the signal ended the child, and that it did not finish the command and leave
    // through _exit.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(fs::exists(arquivo));

    // Removes the pause, otherwise the second run would stop at the same point.
    Controle("");
    // The parent has not run the command itself, so this child starts with no memory of the
    // interrupted report and knows it only from what is on disk and in the printer.
    const pid_t proximo = ::fork();
    ASSERT_GE(proximo, 0);
    if (proximo == 0) {
        // Uses a document of its own, as a restarted till would, on top of the screen logic
        // inherited from the fixture.
        CVendaroDoc doc(*m_app);
        doc.SetFormView(m_logica.get());
        doc.Executa(cmd::DAVEmitidos);
        ::_exit(fs::exists(arquivo) ? 0 : 1);
    }
    ASSERT_EQ(::waitpid(proximo, &status, 0), proximo);
    // A test failure recorded in the child would be lost with it, so the exit code carries the
    // result: 0 means the file exists.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // This stretch also holds whatever the killed run printed, so the searches prove that the full
    // lines are present, not that they occur once.
    const std::string impresso = LeArquivoFiscalTeste(fita).substr(antes);
    EXPECT_NE(impresso.find("1          14/12/2026 PEDIDO              777,00"), std::string::npos) << impresso;
    EXPECT_NE(impresso.find("Quantidade: 1  Total: 777,00"), std::string::npos) << impresso;
    // ConfereGerado can't be used here: the closing box was shown in the child, and the parent's
    // m_caixas never saw it. The four lines include the signature, which is checked at the end.
    const auto linhas = ConfereLayoutFiscal(arquivo);
    ASSERT_EQ(linhas.size(), 4u);
    // 7770000 ten-thousandths are 777,00, written as 77700 cents.
    EXPECT_EQ(CamposFiscais("D2", linhas[1])["valor"], "00000000077700");
    EXPECT_TRUE(AssinaturaConfereComOpenssl(arquivo, Chave(), m_root.path()));
}
