// The document's company operations and the synchronisation against the
// simulated Bematech printer on COM1 and the bridge over an embedded central
// database in the test's root.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dates/Relogio.h"
#include "foundation/errors/ZTMensagem.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/IniFile.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroArquivoPAF.h"
#include "pos/front/VendaroDialogos.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/VendaroIdentificacao.h"
#include "pos/front/VendaroSincroniza.h"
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
#include "suite/centraldb/UsuariosCentral.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSerie = "BESIM000001";

class TelaAutoriza : public CTelaFormularioFalsa {
public:
    bool ExecutaAutorizacao(REG_DPL_CONTROLE& registro, uint16_t& codigo) override {
        return ConfirmaAutorizacao(usuario, senha, registro, codigo);
    }
    std::string usuario, senha;
};

std::string Bytes(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Every file under `pasta` with its bytes.
std::map<std::string, std::string> Arvore(const std::string& pasta) {
    std::map<std::string, std::string> arquivos;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(pasta, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) arquivos[it->path().string()] = Bytes(it->path().string());
    return arquivos;
}

class SincronizaTest : public ImpressoraSimuladaTeste {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ImpressoraSimuladaTeste::SetUp());
        // The installed files the list names: the test's own.
        InstalaListaArquivosPAFTeste(m_pasta);
    }

    void Controle(const std::string& linhas) { std::ofstream(ZtPath("ecfsim/control")) << linhas; }

    // The demo company in the central database and a till whose launcher
    // gave company, user `usuario` and session; `abre` opens it and
    // refreshes what the sales screen reads, bound to the simulated printer.
    void Prepara(uint16_t usuario, bool abre) {
        const OpcoesDemo opcoes = OpcoesDemoTeste(3, {SupervisorTeste(), CaixaTeste()});
        ASSERT_NO_FATAL_FAILURE(CarregaEmpresaDemo(m_baseTeste, opcoes, m_sessao));
        m_app = AppEmpresaDemo(usuario, m_sessao);
        CriaDocumentoDemo(*m_app, m_tela, m_vizinhos, m_impressora, m_logica, m_doc);
        if (!abre) return;
        ASSERT_NO_FATAL_FAILURE(AbreDocumentoDemo(*m_app, *m_logica, *m_doc, kSerie));
        m_tela.lista.clear();
        m_caixas->Clear();
    }
    // A pending coupon of one product paid in the form at record 3 of file 16.
    void GravaCupomPendente(uint32_t coo, const std::string& texto = "") {
        REG_DPL_CX_CC cupom{};
        cupom.iDataEmissao = PegaDMAHoje();
        cupom.iPonteiroECF = m_app->GetControle().iPonteiroECF;
        cupom.lNumeroCupom = coo;
        cupom.vValorTotal = 25000;
        REG_DPL_CX_CI item{};
        item.lPonteiroProduto = 1;
        item.vQuantidade = 10000;
        item.vValorUnitario = 25000;
        REG_DPL_CX_CP parcela{};
        parcela.iPonteiroFormaPgto = 3;
        parcela.vValorParcela = 25000;
        parcela.iDataVencimento = cupom.iDataEmissao;
        const std::vector<REG_DPL_CX_CI> itens = {item};
        const std::vector<REG_DPL_CX_CP> parcelas = {parcela};
        const std::vector<REG_DPL_CX_CP_CHQ> cheques;
        ASSERT_TRUE(CVendaroDados().GravaCupomFiscal(kEmpresaDemo, cupom, &itens, &parcelas, &cheques, texto));
    }
    void BaseCentralInalcancavel() {
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                      "host=127.0.0.1 port=1 dbname=nada connect_timeout=2"),
                  ERROR_SUCCESS);
    }
    std::vector<REG_DPL_LOGCOO> Logs() {
        std::vector<REG_DPL_LOGCOO> logs;
        CVendaroDados().ListaLogCOO(kEmpresaDemo, &logs);
        return logs;
    }

    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    int32_t m_sessao = 0;
    TelaAutoriza m_tela;
    CVizinhosFalsos m_vizinhos;
    CImpressoraTela m_impressora;
};

const std::vector<std::string> kInicio = {
    "*** Atualização/Sincronismo de Dados ***",
    "Cadastros Obrigatórios (ECF, Mestre, Empresa, Usuários)",
    "Sincronizando Cadastro Mestre do ECF - OK",
    "Sincronizando Logotipo da Empresa - OK",
    "Sincronizando Cadastro de Usuários - OK",
    "Cadastros Opcionais ...",
};
const std::vector<std::string> kOpcionais = {
    "Sincronizando Cadastro de Produtos - OK",
    "Sincronizando Cadastro de Grades de Produtos - OK",
    "Sincronizando Cadastro de Tabelas de Preços de Produtos - OK",
    "Sincronizando Cadastro de Aliquotas padrões por filial - OK",
    "Sincronizando Cadastro de Serviços - OK",
    "Sincronizando Cadastro de Tabelas de Preços de Serviços - OK",
    "Sincronizando Cadastro de Clientes - OK",
    "Sincronizando Cadastro de Condições de Pagamento - OK",
    "Sincronizando Cadastro de Formas de Pagamento - OK",
    "Sincronizando Cadastro de Vendedores - OK",
    "Sincronizando Cadastro de Mensagens - OK",
    "Sincronizando Cadastro de Emissores - OK",
};
const std::vector<std::string> kFim = {"Sincronizando Movimentos ECF - OK", "Fim do Processo..."};

std::vector<std::string> Junta(std::vector<std::vector<std::string>> partes) {
    std::vector<std::string> todas;
    for (auto& p : partes) todas.insert(todas.end(), p.begin(), p.end());
    return todas;
}

// Dialog 109's logic over a window of check boxes kept in a map.
class TelaSincronizaFalsa : public ITelaSincroniza {
public:
    bool Marcado(int c) override { return marcados[c]; }
    void Marca(int c, bool m) override { marcados[c] = m; }
    std::map<int, bool> marcados;
};

TEST(SincronizaDialogoTest, MarkAllTicksTheEighthThenClearsAll) {
    TelaSincronizaFalsa tela;
    CVendaroSincroniza dialogo;
    tela.marcados[1125] = true;
    dialogo.OnInitDialog(tela);
    for (int c : kCaixasSincroniza) EXPECT_FALSE(tela.marcados[c]);
    for (int i = 0; i < 7; ++i) tela.marcados[kCaixasSincroniza[i]] = true;
    dialogo.OnMarcarTodos(tela);
    for (int c : kCaixasSincroniza) EXPECT_TRUE(tela.marcados[c]) << c;
    dialogo.OnMarcarTodos(tela);
    for (int c : kCaixasSincroniza) EXPECT_FALSE(tela.marcados[c]) << c;
    // OK stores the boxes in the flags' order: 1130 is flag 4, 1129 flag 5.
    tela.marcados[1130] = true;
    dialogo.OnOK(tela);
    EXPECT_EQ(std::vector<BYTE>(dialogo.grupos, dialogo.grupos + 8), (std::vector<BYTE>{0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(SincronizaTest, CompanyOpeningRefreshesEveryGroupAndBuildsTheList) {
    Prepara(1, false);
    if (HasFatalFailure()) return;
    std::strcpy(m_app->GetControle().cNumeroSerie, kSerie);
    EXPECT_TRUE(m_doc->AbreEmpresa());
    EXPECT_EQ(m_tela.lista, Junta({kInicio, kOpcionais, kFim}));
    EXPECT_TRUE(m_app->EmpresaAberta());
    EXPECT_FALSE(m_doc->DigestoLista().empty());
    EXPECT_TRUE(fs::is_regular_file(m_pasta + kArquivoListaPAF));
    EXPECT_TRUE(m_tela.habilitados[ctl::Produto]);
}

// The sales screen's restart could not ask the printer (silent) whether a
// coupon was open; the company opened from the menu runs it again, and the
// coupon left open is cancelled.
TEST_F(SincronizaTest, CompanyOpenedFromTheMenuRunsThePutOffRestart) {
    Prepara(1, false);
    if (HasFatalFailure()) return;
    std::strcpy(m_app->GetControle().cNumeroSerie, kSerie);
    ASSERT_TRUE(InicializaImpressoraFiscal());
    ASSERT_TRUE(AberturaDoDia());
    ASSERT_TRUE(AbreCupom("", "", ""));
    Controle(std::string(kRelogioImpressoraTeste) + "silent\n");
    ASSERT_EQ(m_logica->ReiniciaCupom(), EReinicioCupom::PerguntaFalhou);
    Controle(kRelogioImpressoraTeste);
    ASSERT_TRUE(m_doc->AbreEmpresa()) << ::testing::PrintToString(m_caixas->count());
    EXPECT_EQ(std::count(m_vizinhos.chamadas.begin(), m_vizinhos.chamadas.end(), "CancelaCupomFiscal"), 1);
    EXPECT_EQ(m_logica->UltimoReinicio(), EReinicioCupom::Feito);
}

TEST_F(SincronizaTest, CompanyOpeningAnsweredNoGives136AndClosesTheCompany) {
    Prepara(1, false);
    if (HasFatalFailure()) return;
    m_caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(m_doc->AbreEmpresa());
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(136, "JQ"));
    EXPECT_FALSE(m_app->EmpresaAberta());
    EXPECT_FALSE(m_tela.habilitados[ctl::Produto]);
    EXPECT_TRUE(m_tela.lista.empty());
}

// The printer's identification refuses the opening with a box naming its
// reason (here: the printer's ECF is held by another till of the shop): that
// box is the last one; no message 136 about the installed-files list follows
// it. Answering No to binding the printer shows no box of its own: 136 then
// says the company was not opened.
TEST_F(SincronizaTest, OpeningRefusedByTheIdentificationShowsOnlyItsReason) {
    Prepara(1, false);
    if (HasFatalFailure()) return;
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        long long ecf = 0;
        const std::string serie = kSerie;
        base.Sessao() << "SELECT ponteiro FROM ecf WHERE empresa = 'DEMO' AND numero_serie = :s", soci::use(serie),
            soci::into(ecf);
        ASSERT_GT(ecf, 0);
        base.Sessao() << "INSERT INTO ecf_vinculo (empresa, ecf, caixa) VALUES ('DEMO', :e, 'computador outro')",
            soci::use(ecf);
    }
    m_caixas->QueueAnswer(IDYES);   // synchronise
    m_caixas->QueueAnswer(IDYES);   // use this printer
    EXPECT_FALSE(m_doc->AbreEmpresa());
    const std::string recusa = "Identificação de impressora.\n\nA impressora fiscal com número serial Nº >";
    EXPECT_EQ(m_caixas->last().text.rfind(recusa, 0), 0u) << m_caixas->Texts();
    EXPECT_NE(m_caixas->last().text.find("já é usada por outro caixa da loja: computador outro."), std::string::npos)
        << m_caixas->Texts();
    for (const auto& c : m_caixas->shown()) EXPECT_NE(c.text, CarregaMensagem(136, "JQ"));
    EXPECT_FALSE(m_app->EmpresaAberta());
    EXPECT_FALSE(m_tela.habilitados[ctl::Produto]);

}

// The till is known by its installation's identifier, not by its computer's
// name: the computer renamed, the company opens again on its printer and the
// binding names the new computer. A printer a replaced till (another
// installation) still holds is refused with a box that offers to release it;
// No leaves it so; Yes, by a user with the right to configure the printer,
// releases it and binds it to this till.
TEST_F(SincronizaTest, ARenamedComputerKeepsItsPrinterAndAReplacedTillsBindingIsReleased) {
    Prepara(1, false);
    if (HasFatalFailure()) return;
    const std::function<std::string()> nomeOriginal = NomeComputadorCaixa();
    struct Restaura {
        std::function<std::string()> nome;
        ~Restaura() { NomeComputadorCaixa() = nome; }
    } restaura{nomeOriginal};
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    long long ecf = 0;
    const std::string serie = kSerie;
    base.Sessao() << "SELECT ponteiro FROM ecf WHERE empresa = 'DEMO' AND numero_serie = :s", soci::use(serie),
        soci::into(ecf);
    ASSERT_GT(ecf, 0);
    const auto dono = [&] {
        std::string texto;
        base.Sessao() << "SELECT caixa FROM ecf_vinculo WHERE empresa = 'DEMO' AND ecf = :e", soci::use(ecf),
            soci::into(texto);
        return texto;
    };
    // The till started again (as its launcher starts it) and the company
    // opened with the printer's binding asked anew.
    const auto abre = [&](std::vector<int> respostas) {
        m_doc.reset();
        m_logica.reset();
        m_app = AppEmpresaDemo(1, m_sessao);
        CriaDocumentoDemo(*m_app, m_tela, m_vizinhos, m_impressora, m_logica, m_doc);
        std::memset(m_app->GetControle().cNumeroSerie, 0, sizeof m_app->GetControle().cNumeroSerie);
        m_caixas->Clear();
        for (int r : respostas) m_caixas->QueueAnswer(r);
        return m_doc->AbreEmpresa();
    };

    NomeComputadorCaixa() = [] { return std::string("caixa-antigo"); };
    ASSERT_TRUE(abre({IDYES, IDYES})) << m_caixas->Texts();
    EXPECT_NE(dono().find("computador caixa-antigo"), std::string::npos) << dono();

    NomeComputadorCaixa() = [] { return std::string("caixa-novo"); };
    EXPECT_TRUE(abre({IDYES, IDYES})) << m_caixas->Texts();
    EXPECT_TRUE(m_app->EmpresaAberta());
    EXPECT_NE(dono().find("computador caixa-novo"), std::string::npos) << dono();
    EXPECT_EQ(dono().find("caixa-antigo"), std::string::npos) << dono();

    // A replaced till's binding.
    const std::string substituido = "computador velho, instalação /outra/, identificador 0123456789abcdef0123456789abcdef";
    const std::string naBase = ParaBase(substituido);
    base.Sessao() << "UPDATE ecf_vinculo SET caixa = :c WHERE empresa = 'DEMO' AND ecf = :e", soci::use(naBase),
        soci::use(ecf);
    EXPECT_FALSE(abre({IDYES, IDYES, IDNO}));
    EXPECT_NE(m_caixas->Texts().find("já é usada por outro caixa da loja: computador velho"), std::string::npos)
        << m_caixas->Texts();
    EXPECT_NE(m_caixas->Texts().find("Liberar a impressora desse outro caixa agora?"), std::string::npos)
        << m_caixas->Texts();
    EXPECT_EQ(dono(), naBase);
    EXPECT_FALSE(m_app->EmpresaAberta());

    // The refused opening ended its session: the launcher starts the till
    // with a new one.
    m_sessao = CriaSessao(base, kEmpresaDemo, 1);
    ASSERT_NE(m_sessao, 0);
    EXPECT_TRUE(abre({IDYES, IDYES, IDYES})) << m_caixas->Texts();
    EXPECT_TRUE(m_app->EmpresaAberta());
    EXPECT_NE(dono().find("computador caixa-novo"), std::string::npos) << dono();
}

// The replaced till's binding offered for release to a cashier without the
// right to configure the printer: Yes asks for a supervisor, and a name and
// password that are wrong, or whose user lacks that right too, leave the
// other till's binding in the central database as it was, say why, and open
// no company.
TEST_F(SincronizaTest, AReplacedTillsBindingStaysWithoutTheRightToConfigureThePrinter) {
    const auto caixa = static_cast<uint16_t>(CaixaTeste().codigo);
    Prepara(caixa, false);
    if (HasFatalFailure()) return;
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    long long ecf = 0;
    const std::string serie = kSerie;
    base.Sessao() << "SELECT ponteiro FROM ecf WHERE empresa = 'DEMO' AND numero_serie = :s", soci::use(serie),
        soci::into(ecf);
    ASSERT_GT(ecf, 0);
    const std::string naBase =
        ParaBase("computador velho, instalação /outra/, identificador 0123456789abcdef0123456789abcdef");
    base.Sessao() << "INSERT INTO ecf_vinculo (empresa, ecf, caixa) VALUES ('DEMO', :e, :c)", soci::use(ecf),
        soci::use(naBase);
    const auto dono = [&] {
        std::string texto;
        base.Sessao() << "SELECT caixa FROM ecf_vinculo WHERE empresa = 'DEMO' AND ecf = :e", soci::use(ecf),
            soci::into(texto);
        return texto;
    };
    struct SAutorizacao {
        std::string usuario, senha;
    };
    // The supervisor's name with a wrong password; the cashier's own name and
    // password (he holds no right).
    const SAutorizacao autorizacoes[] = {{SupervisorTeste().nome, "errada"}, {CaixaTeste().nome, CaixaTeste().senha}};
    for (const SAutorizacao& a : autorizacoes) {
        SCOPED_TRACE(a.usuario);
        m_doc.reset();
        m_logica.reset();
        m_app = AppEmpresaDemo(caixa, m_sessao);
        CriaDocumentoDemo(*m_app, m_tela, m_vizinhos, m_impressora, m_logica, m_doc);
        std::memset(m_app->GetControle().cNumeroSerie, 0, sizeof m_app->GetControle().cNumeroSerie);
        m_tela.usuario = a.usuario;
        m_tela.senha = a.senha;
        m_caixas->Clear();
        for (int r : {IDYES, IDYES, IDYES}) m_caixas->QueueAnswer(r);
        EXPECT_FALSE(m_doc->AbreEmpresa());
        EXPECT_NE(m_caixas->Texts().find("Liberar a impressora desse outro caixa agora?"), std::string::npos)
            << m_caixas->Texts();
        EXPECT_NE(m_caixas->Texts().find("A impressora fiscal não foi liberada: é preciso um usuário com o direito "
                                         "de configurar a impressora fiscal."),
                  std::string::npos)
            << m_caixas->Texts();
        EXPECT_EQ(dono(), naBase);
        EXPECT_FALSE(m_app->EmpresaAberta());
        // The refused opening ended its session: the launcher starts the
        // till with a new one.
        m_sessao = CriaSessao(base, kEmpresaDemo, caixa);
        ASSERT_NE(m_sessao, 0);
    }
}

TEST_F(SincronizaTest, OpeningWhosePrinterTheOperatorDoesNotBindGives136) {
    Prepara(1, false);
    if (HasFatalFailure()) return;
    m_caixas->QueueAnswer(IDYES);   // synchronise
    m_caixas->QueueAnswer(IDNO);    // do not use this printer
    EXPECT_FALSE(m_doc->AbreEmpresa());
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(136, "JQ")) << m_caixas->Texts();
    EXPECT_FALSE(m_app->EmpresaAberta());
}

TEST_F(SincronizaTest, OpeningFailsWhenAListedFileIsMissing) {
    Prepara(1, false);
    if (HasFatalFailure()) return;
    std::strcpy(m_app->GetControle().cNumeroSerie, kSerie);
    fs::remove(m_pasta + "libnuvrel.so");
    EXPECT_FALSE(m_doc->AbreEmpresa());
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(136, "JQ"));
    EXPECT_FALSE(m_app->EmpresaAberta());
    EXPECT_TRUE(m_doc->DigestoLista().empty());
}

TEST_F(SincronizaTest, MenuPassWithNoBoxTickedRefreshesTheMandatoryFilesAndUploads) {
    Prepara(1, true);
    if (HasFatalFailure()) return;
    int dialogos = 0;
    m_logica->SetExecutaSincroniza([&](CVendaroSincroniza&) { return ++dialogos, true; });
    const REG_DPL_CONTROLE& c = m_app->GetControle();
    EXPECT_TRUE(m_logica->SincronizaBases(kEmpresaDemo, c.iUsuario, c.lSessao, true));
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(m_tela.lista, Junta({kInicio, kFim}));
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], kTextoCaixaLivre);
    EXPECT_FALSE(m_tela.visiveis[ctl::LimparTela]);
}

// A pending coupon the till cannot put together (its ECF 0 names no ECF
// record) is named on the synchronisation's tape with its COO; the coupon
// after it goes up.
TEST_F(SincronizaTest, CouponThatCannotBeSentIsNamedOnTheTape) {
    Prepara(1, true);
    if (HasFatalFailure()) return;
    GravaCupomPendente(101);
    {
        REG_DPL_CX_CC semECF{};
        semECF.iDataEmissao = PegaDMAHoje();
        semECF.lNumeroCupom = 100;
        const std::vector<REG_DPL_CX_CI> itens(1);
        const std::vector<REG_DPL_CX_CP> parcelas;
        const std::vector<REG_DPL_CX_CP_CHQ> cheques;
        ASSERT_TRUE(CVendaroDados().GravaCupomFiscal(kEmpresaDemo, semECF, &itens, &parcelas, &cheques, ""));
    }
    m_logica->SetExecutaSincroniza([](CVendaroSincroniza&) { return true; });
    const REG_DPL_CONTROLE& c = m_app->GetControle();
    EXPECT_TRUE(m_logica->SincronizaBases(kEmpresaDemo, c.iUsuario, c.lSessao, true));
    const std::string linha = "Cupom COO 000100 (ECF 0) não enviado: ECF desconhecido";
    EXPECT_NE(std::find(m_tela.lista.begin(), m_tela.lista.end(), linha), m_tela.lista.end())
        << ::testing::PrintToString(m_tela.lista);
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    long long enviados = -1;
    base.Sessao() << "SELECT COUNT(*) FROM cupom WHERE coo = 101", soci::into(enviados);
    EXPECT_EQ(enviados, 1);
}

TEST_F(SincronizaTest, CancelledChoiceRefreshesNothingAndFreesTheTill) {
    Prepara(1, true);
    if (HasFatalFailure()) return;
    m_logica->SetExecutaSincroniza([](CVendaroSincroniza&) { return false; });
    const std::string produtos = Bytes(m_app->GetNomeArquivo(20, kEmpresaDemo));
    EXPECT_TRUE(m_logica->SincronizaComRepeticao(true));
    EXPECT_TRUE(m_tela.lista.empty());
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], kTextoCaixaLivre);
    EXPECT_EQ(Bytes(m_app->GetNomeArquivo(20, kEmpresaDemo)), produtos);
}

TEST_F(SincronizaTest, CentralDownAndNoEndsFalseWithTheLocalFilesUntouched) {
    Prepara(1, true);
    if (HasFatalFailure()) return;
    BaseCentralInalcancavel();
    const auto antes = Arvore(m_app->GetDiretorioBase());
    m_caixas->QueueAnswer(IDYES);   // one more pass
    m_caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(m_logica->SincronizaComRepeticao(false));
    ASSERT_EQ(m_caixas->count(), 2u);
    // The question, and under it why the central database cannot be reached.
    const std::string pergunta = "Não foi possivel atualizar os cadastros locais, tentar novamente?";
    EXPECT_EQ(m_caixas->last().text.substr(0, pergunta.size()), pergunta);
    EXPECT_NE(m_caixas->last().text.find("\n\nNão foi possível conectar à base central: "), std::string::npos)
        << m_caixas->last().text;
    EXPECT_NE(m_caixas->last().text.find("port 1"), std::string::npos) << m_caixas->last().text;
    EXPECT_TRUE(m_tela.lista.empty());
    EXPECT_EQ(Arvore(m_app->GetDiretorioBase()), antes);
}

TEST_F(SincronizaTest, ClosingWithTheBridgeDownKeepsTheCompanyAndShowsThreeRows) {
    Prepara(1, true);
    GravaCupomPendente(101);
    if (HasFatalFailure()) return;
    BaseCentralInalcancavel();
    m_doc->Executa(cmd::FecharEmpresa);
    EXPECT_TRUE(m_app->EmpresaAberta());
    REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
    CVendaroDados().ContaMovimentos(kEmpresaDemo, &contagem);
    EXPECT_EQ(m_caixas->last().text, TextoMovimentosPendentes(contagem, false));
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF - Duplano");
    EXPECT_NE(m_caixas->last().type & MB_ICONSTOP, 0u);
}

namespace {
long long ContaCentral(const std::string& sql) {
    CBaseCentral base;
    long long n = -1;
    if (base.Abre()) base.Sessao() << sql, soci::into(n);
    return n;
}
}  // namespace

// A successful closing: the pending coupon reaches the central database, the
// coupon files are removed, the ECF's latest COO log entry is sent as its
// latest central entry and the log file goes; the company is closed.
TEST_F(SincronizaTest, CompanyClosingUploadsRemovesTheFilesAndSendsTheCooLog) {
    Prepara(1, true);
    if (HasFatalFailure()) return;
    GravaCupomPendente(101);
    const uint16_t ecf = m_app->GetControle().iPonteiroECF;
    ASSERT_NE(ecf, 0);
    m_logica->RegistraLogCOO(5);
    ASSERT_FALSE(Logs().empty());
    m_caixas->QueueAnswer(IDYES);
    m_doc->Executa(cmd::FecharEmpresa);
    EXPECT_FALSE(m_app->EmpresaAberta());
    EXPECT_EQ(ContaCentral("SELECT COUNT(*) FROM cupom WHERE coo = 101"), 1);
    for (uint16_t n : {ARQ_DPL_CX_CC, ARQ_DPL_CX_CI, ARQ_DPL_CX_CP, ARQ_DPL_LOGCOO})
        EXPECT_FALSE(std::filesystem::exists(m_app->GetNomeArquivo(n, kEmpresaDemo))) << n;
    EXPECT_EQ(ContaCentral("SELECT COUNT(*) FROM log_coo_ultimo WHERE ecf = " + std::to_string(ecf)), 1);
    EXPECT_EQ(ContaCentral("SELECT COUNT(*) FROM log_coo_ultimo WHERE ecf = 0"), 0);
}

// A coupon whose text in file 2 cannot be read (the file cut short): the
// synchronisation's tape names the file and the coupon under its error line.
TEST_F(SincronizaTest, UnreadableCouponTextIsNamedOnTheTape) {
    Prepara(1, true);
    if (HasFatalFailure()) return;
    GravaCupomPendente(101, "CONSUMIDOR JOAO DA SILVA");
    m_logica->RegistraLogCOO(5);
    const std::string textos = m_app->GetNomeArquivo(ARQ_DPL_CX_TEXTO, kEmpresaDemo);
    std::filesystem::resize_file(textos, std::filesystem::file_size(textos) - 6);
    const REG_DPL_CONTROLE& c = m_app->GetControle();
    EXPECT_TRUE(m_logica->SincronizaBases(kEmpresaDemo, c.iUsuario, c.lSessao, false));
    const auto erro = std::find(m_tela.lista.begin(), m_tela.lista.end(), "Sincronizando Movimentos ECF - Erro");
    ASSERT_NE(erro, m_tela.lista.end()) << ::testing::PrintToString(m_tela.lista);
    ASSERT_NE(erro + 1, m_tela.lista.end());
    EXPECT_EQ(*(erro + 1), "Cupom COO 000101 (ECF 1) não enviado: ilegível em " + textos)
        << ::testing::PrintToString(m_tela.lista);
}

// Closing the company ends its session in the central database: a refresh
// under the old session (a launcher's /L, for instance) is refused from then on.
TEST_F(SincronizaTest, ClosingTheCompanyEndsItsCentralSession) {
    Prepara(1, true);
    if (HasFatalFailure()) return;
    const uint16_t usuario = m_app->GetControle().iUsuario;
    ASSERT_EQ(ContaCentral("SELECT COUNT(*) FROM sessao WHERE numero = " + std::to_string(m_sessao)), 1);
    m_caixas->QueueAnswer(IDYES);
    m_doc->Executa(cmd::FecharEmpresa);
    ASSERT_FALSE(m_app->EmpresaAberta());
    EXPECT_EQ(ContaCentral("SELECT COUNT(*) FROM sessao WHERE numero = " + std::to_string(m_sessao)), 0);
    const std::string clientes = Bytes(m_app->GetNomeArquivo(ARQ_DPL_CLIENTES, kEmpresaDemo));
    EXPECT_FALSE(CVendaroDados().AtualizaCadClientes(kEmpresaDemo, usuario, m_sessao));
    EXPECT_EQ(Bytes(m_app->GetNomeArquivo(ARQ_DPL_CLIENTES, kEmpresaDemo)), clientes);
}

// A COO log holding only another ECF's entries: the closing sends no entry of
// ECF 0 and keeps the file.
TEST_F(SincronizaTest, ClosingWithOnlyAnotherEcfsCooLogSendsNothingAndKeepsTheFile) {
    Prepara(1, true);
    if (HasFatalFailure()) return;
    const std::string arquivoLog = m_app->GetNomeArquivo(ARQ_DPL_LOGCOO, kEmpresaDemo);
    std::filesystem::remove(arquivoLog);
    REG_DPL_LOGCOO outro{};
    outro.iPonteiroECF = 9;
    outro.lCOO = 500;
    outro.iData = PegaDMAHoje();
    outro.cEnviado = 1;
    outro.cTipoOperacao = 5;
    int32_t registro = 0;
    ASSERT_TRUE(CVendaroDados().GravaLogCOO(kEmpresaDemo, outro, &registro, TRUE));
    const long long antes = ContaCentral("SELECT COUNT(*) FROM log_coo_ultimo");
    m_caixas->QueueAnswer(IDYES);
    m_doc->Executa(cmd::FecharEmpresa);
    EXPECT_EQ(ContaCentral("SELECT COUNT(*) FROM log_coo_ultimo WHERE ecf = 0"), 0);
    EXPECT_EQ(ContaCentral("SELECT COUNT(*) FROM log_coo_ultimo"), antes);
    ASSERT_TRUE(std::filesystem::exists(arquivoLog));
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].iPonteiroECF, 9);
}

TEST_F(SincronizaTest, BlockedCommandsAnswer161WhenCalledDirectly) {
    Prepara(1, true);
    if (HasFatalFailure()) return;
    m_logica->Venda().bloqueado = true;
    for (const SComandoMenu& c : TabelaMenu()) {
        if (!c.bloqueio161 || c.id == cmd::FuncoesAdministrativasTEF) continue;
        m_caixas->Clear();
        m_doc->Executa(c.id);
        ASSERT_EQ(m_caixas->count(), 1u) << c.id;
        EXPECT_EQ(m_caixas->last().text, CarregaMensagem(161, "JQ")) << c.id;
    }
    for (int id : {cmd::LeituraX, cmd::TrocaOperador, cmd::LMFC, cmd::MeiosPagamento, cmd::ParametrosConfiguracao,
                   cmd::RelatorioInformacoesImpressora}) {
        m_caixas->Clear();
        m_doc->Executa(id);
        ASSERT_EQ(m_caixas->count(), 1u) << id;
        EXPECT_EQ(m_caixas->last().text, CarregaMensagem(161, "JQ")) << id;
    }
}

TEST_F(SincronizaTest, ExitPromptRefusesWithACouponOpen) {
    Prepara(1, false);
    if (HasFatalFailure()) return;
    m_logica->Venda().cupomAberto = true;
    EXPECT_FALSE(m_doc->CanCloseFrame());
    EXPECT_EQ(m_caixas->last().text, "Cupom Fiscal aberto. \n\n\nFinalize a venda antes de sair.");
    m_logica->Venda().cupomAberto = false;
    m_caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(m_doc->CanCloseFrame());
    m_caixas->QueueAnswer(IDYES);
    EXPECT_TRUE(m_doc->CanCloseFrame());
    EXPECT_EQ(m_caixas->last().text, "Deseja sair da Emissão de Cupom Fiscal?");
}

// Two pending coupons paid in the form at record 3 of file 16; the central
// payment forms lose their first one, so file 16 is rewritten shifted. The
// upload runs before the payment-forms refresh and stores the form sold.
TEST_F(SincronizaTest, UploadPrecedesThePaymentFormsRefresh) {
    Prepara(1, true);
    if (HasFatalFailure()) return;
    std::vector<long long> formas(16);
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre(nullptr));
        base.Sessao() << "SELECT ponteiro FROM forma_pgto WHERE empresa = 'DEMO' ORDER BY ponteiro",
            soci::into(formas);
        ASSERT_GE(formas.size(), 4u);
    }
    const REG_DPL_CONTROLE& c = m_app->GetControle();
    GravaCupomPendente(101);
    GravaCupomPendente(102);
    if (HasFatalFailure()) return;
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre(nullptr));
        base.Sessao() << "DELETE FROM forma_pgto WHERE empresa = 'DEMO' AND ponteiro = " +
                             std::to_string(formas[0]);
    }
    m_logica->SetExecutaSincroniza([](CVendaroSincroniza& dialogo) {
        dialogo.grupos[4] = 1;   // "Formas de Pagamentos"
        return true;
    });
    EXPECT_TRUE(m_logica->SincronizaBases(kEmpresaDemo, c.iUsuario, c.lSessao, true));
    EXPECT_EQ(m_tela.lista, Junta({kInicio, {"Sincronizando Cadastro de Formas de Pagamento - OK"}, kFim}));
    CBaseCentral base;
    ASSERT_TRUE(base.Abre(nullptr));
    for (int coo : {101, 102}) {
        long long forma = 0;
        base.Sessao() << "SELECT forma_pgto FROM cupom_parcela WHERE coo = " + std::to_string(coo),
            soci::into(forma);
        EXPECT_EQ(forma, formas[2]) << coo;
    }
}

// ---------------------------------------------------------------- operator change

TEST_F(SincronizaTest, OperatorChangeInstallsTheWholeIncomingUser) {
    Prepara(2, true);
    if (HasFatalFailure()) return;
    REG_DPL_CONTROLE& c = m_app->GetControle();
    ASSERT_STREQ(c.cNomeUsuario, "CAIXA");
    EXPECT_FALSE(m_doc->Habilitado(cmd::Suprimentos));
    const size_t logsAntes = Logs().size();
    m_tela.usuario = "SUPERVISOR";
    m_tela.senha = "Senha-Sup1";
    m_doc->Executa(cmd::TrocaOperador);
    REG_DPL_USUARIOS supervisor{};
    ASSERT_TRUE(CVendaroDados().LeUsuario(kEmpresaDemo, 1, &supervisor));
    REG_DPL_CONTROLE arquivo{};
    ASSERT_TRUE(CVendaroDados().LeControle(&arquivo));
    for (const REG_DPL_CONTROLE* r : {&c, &arquivo}) {
        EXPECT_EQ(r->iUsuario, 1);
        EXPECT_STREQ(r->cNomeUsuario, "SUPERVISOR");
        EXPECT_EQ(r->cEnterComoTab, supervisor.cEnterComoTab);
        EXPECT_EQ(r->cTodosDireitos, supervisor.cTodosDireitos);
        EXPECT_EQ(r->cPodeConfigurarImpressora, supervisor.cPermissoes[5]);
        EXPECT_EQ(r->cPodeSangriaSuprimento, supervisor.cPermissoes[6]);
        EXPECT_EQ(r->cPodeAbrirFecharDia, supervisor.cPermissoes[4]);
        EXPECT_EQ(r->lSessao, m_sessao);
    }
    EXPECT_TRUE(m_doc->Habilitado(cmd::Suprimentos));
    EXPECT_EQ(Logs().size(), logsAntes + 3);
    // The opening's session serves the incoming operator at the bridge.
    m_tela.lista.clear();
    EXPECT_TRUE(m_logica->SincronizaBases(kEmpresaDemo, c.iUsuario, c.lSessao, false));
    EXPECT_EQ(m_tela.lista, Junta({kInicio, kOpcionais, kFim}));

    // Back to CAIXA: without right 6 the cash entries grey.
    m_tela.usuario = "CAIXA";
    m_tela.senha = "caixa";
    m_doc->Executa(cmd::TrocaOperador);
    EXPECT_EQ(c.iUsuario, 2);
    EXPECT_FALSE(m_doc->Habilitado(cmd::Suprimentos));
    EXPECT_FALSE(m_doc->Habilitado(cmd::Sangrias));
}

TEST_F(SincronizaTest, FailedXReadingLeavesTheOutgoingOperatorWhole) {
    Prepara(2, true);
    if (HasFatalFailure()) return;
    const REG_DPL_CONTROLE antes = m_app->GetControle();
    const std::string arquivoAntes = Bytes(m_app->GetNomeArquivoControle());
    const size_t logsAntes = Logs().size();
    Controle("clock 2026-12-14 10:20:30\nfail Bematech_FI_LeituraX 0 always\n");
    m_tela.usuario = "SUPERVISOR";
    m_tela.senha = "Senha-Sup1";
    m_doc->TrocaOperador();
    EXPECT_EQ(std::memcmp(&m_app->GetControle(), &antes, sizeof antes), 0);
    EXPECT_EQ(Bytes(m_app->GetNomeArquivoControle()), arquivoAntes);
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), logsAntes + 1);
    EXPECT_EQ(logs.back().cTipoOperacao, 31);
    EXPECT_EQ(m_caixas->last().text.rfind("Não foi possível emitir a Leitura X para Troca de Operador", 0), 0u);
}

}  // namespace
