// Coupon opening, item sale and item cancellation of the sales screen against
// the simulated Bematech printer on COM1, over the demo company's local files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors/PontoMorte.h"
#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/IniFile.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/CupomPerfil.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/VendaroItem.h"
#include "pos/front/testing/CaixasGravadasTeste.h"
#include "pos/front/testing/ImpressoraSimuladaTeste.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/VendaroDados.h"
#include "pos/front/testing/ControlesItemFalsos.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

// A fake sales screen with a scripted supervisor dialog. The number in supervisor is the answer,
// and 0 means the authorisation was refused, so a test that expects an approval must set it first.
class TelaVenda : public CTelaFormularioFalsa {
public:
    // Writing the user into the record it receives makes a caller's mistake visible: if the screen
    // logic passed the live control record instead of a copy, iUsuario there would change, and the
    // memcmp at the end of the discount approval test would fail.
    bool ExecutaAutorizacao(REG_DPL_CONTROLE& registro, uint16_t& codigo) override {
        ++autorizacoes;
        registro.iUsuario = supervisor;   // as the dialog does, on what it was given
        codigo = supervisor;
        return supervisor != 0;
    }
    uint16_t supervisor = 0;
    int autorizacoes = 0;
};

// Splits a state value at the unit separator 0x1F and keeps empty fields, so positions stay fixed:
// "a", an empty field and "b" give three parts. An empty text gives one empty part, not an empty
// vector.
std::vector<std::string> Separa(const std::string& texto) {
    std::vector<std::string> partes;
    std::string parte;
    for (char c : texto) {
        if (c == '\x1f') {
            partes.push_back(parte);
            parte.clear();
        } else {
            parte += c;
        }
    }
    partes.push_back(parte);
    return partes;
}

// The simulated printer's state lines by key.
std::multimap<std::string, std::vector<std::string>> Estado() {
    // A multimap, because keys such as "item" come once per line. Equal keys keep their insertion
    // order, which is the order of the lines in the file.
    std::multimap<std::string, std::vector<std::string>> r;
    // The file is read afresh on each call, so a result is a snapshot and must be fetched again
    // after a printer command. A file that cannot be opened gives an empty map.
    std::ifstream e(ZtPath("ecfsim/bematech-COM1/state"));
    std::string linha;
    while (std::getline(e, linha)) {
        const auto tab = linha.find('\t');
        // A line without a tab has no key to file it under and is skipped.
        if (tab == std::string::npos) continue;
        r.emplace(linha.substr(0, tab), Separa(linha.substr(tab + 1)));
    }
    return r;
}

// For keys with a single line. A missing key gives an empty vector, so the tests index with at()
// or check empty() first, and an absent line shows up as a failure. For repeated keys find does
// not promise which line comes back; use equal_range, as ItensImpressora does.
std::vector<std::string> Campo(const std::string& chave) {
    const auto e = Estado();
    const auto it = e.find(chave);
    return it == e.end() ? std::vector<std::string>{} : it->second;
}

// One entry per printed item in the order of the state file, so index 1 is the second item.
// Cancelled items stay in the list.
std::vector<std::vector<std::string>> ItensImpressora() {
    std::vector<std::vector<std::string>> r;
    // The map needs a name: the iterators of the loop point into it, and two separate calls of
    // Estado would give iterators of two different maps.
    const auto e = Estado();
    for (auto [i, f] = e.equal_range("item"); i != f; ++i) r.push_back(i->second);
    return r;
}

// The COO is the first field of the counters line. Without that line, at() throws and the test
// fails instead of comparing with a made-up number.
int32_t CooImpressora() { return std::stoi(Campo("counters").at(0)); }

// The fixture of all the sales tests. SetUp only prepares the surroundings; each test calls
// Prepara itself, because the SQL that bends the demo data differs from test to test and has to be
// known when the company is loaded.
class VendaTeste : public ImpressoraSimuladaTeste, protected CCaixasGravadasTeste {
protected:
    void SetUp() override {
        AfxSetProfileName("Vendaro");
        ImpressoraSimuladaTeste::SetUp();
    }

    // Opening the stream truncates the file, so each call replaces all earlier printer
    // instructions; that is why the tests repeat the clock line with every fault. The temporary
    // stream is closed at the end of the statement, so the text is on disk before the next printer
    // call.
    void Controle(const std::string& linhas) { std::ofstream(ZtPath("ecfsim/control")) << linhas; }

    // Brings a test to an opened day with no coupon. It returns void because the ASSERT macros
    // need that, and a failed one leaves only this function, so callers must check HasFatalFailure
    // before they use m_logica.
    void Prepara(const std::vector<std::string>& sql = {}) {
        const OpcoesDemo opcoes = OpcoesDemoTeste(3, {SupervisorTeste(), CaixaTeste()});
        int32_t sessao = 0;
        // The test's SQL goes in with the load, ahead of opening the company and refreshing the
        // sale's registers, so that both work on the changed rows.
        ASSERT_NO_FATAL_FAILURE(CarregaEmpresaDemo(m_baseTeste, opcoes, sessao, sql));
        ASSERT_NO_FATAL_FAILURE(AbreEmpresaDemo(m_app, sessao));
        ASSERT_NO_FATAL_FAILURE(AtualizaCadastrosVenda(*m_app));
        REG_DPL_CONTROLE& c = m_app->GetControle();
        // These fields are set after the refresh and before the screen logic is built. "SP" keeps
        // the Santa Catarina rule out of tests that do not ask for it, and cTodosDireitos at 0
        // leaves the user's rights to be checked.
        c.iFilial = 1;
        c.iChaveAliqServico = 5;
        std::strcpy(c.cUF, "SP");
        c.cTodosDireitos = 0;
        ASSERT_NO_FATAL_FAILURE(GravaVinculo(c, "BESIM000001"));
        m_logica = std::make_unique<CVendaroFormViewLogica>(m_tela, m_vizinhos, m_impressora, *m_app);
        m_logica->SetControlesItem(&m_controles);
        // Stands in for the consumer dialog. Each call takes the next answer from the front of
        // m_respostas; with none left it returns false, as if the operator had left the dialog
        // without confirming. The count and the compulsory flag are noted in either case.
        m_logica->SetExecutaConsumidor([this](bool obrigatorio, CVendaroFormViewLogica::DadosConsumidor& d) {
            ++m_dialogos;
            m_obrigatorio = obrigatorio;
            if (m_respostas.empty()) return false;
            d = m_respostas.front();
            m_respostas.erase(m_respostas.begin());
            return true;
        });
        ASSERT_TRUE(AberturaDoDia());
    }

    // Byte `deslocamento` of the control record in memory.
    BYTE& Byte(size_t deslocamento) { return reinterpret_cast<BYTE*>(&m_app->GetControle())[deslocamento]; }

    // The item of the screen: product `produto`, quantity and unit value in
    // 4 decimals, unit discount in 4 decimals.
    void Item(uint32_t produto, int64_t quantidade4, int64_t unitario4, int64_t desconto4 = 0,
              bool percentual = false) {
        // The product record is cleared first, so that nothing of the previous item is carried
        // into this one.
        m_controles.produto = {};
        m_controles.produto.lPonteiroProduto = produto;
        // The screen holds values in 8 decimals, hence the factor 10000: a quantity of 1 is 10000
        // in 4 decimals and 100000000 here; a price of 2,98 goes from 29800 to 298000000.
        m_tela.valores[ctl::Quantidade] = quantidade4 * 10000;
        m_tela.casas[ctl::Quantidade] = 3;
        m_tela.valores[ctl::ValorUnitario] = unitario4 * 10000;
        m_tela.casas[ctl::ValorUnitario] = 2;
        // With percentual set, the same field carries a percentage: 100000 is then 10 %, while
        // without it 1000 is 0,10 per unit.
        m_tela.valores[ctl::DescontoUnitario] = desconto4 * 10000;
        m_tela.casas[ctl::DescontoUnitario] = 2;
        m_tela.percentual = percentual;
    }

    TelaVenda m_tela;
    CVizinhosFalsos m_vizinhos;
    CImpressoraTela m_impressora;
    CControlesItemFalsos m_controles;
    // Answers still to be given, used up from the front, one for each dialog shown.
    std::vector<CVendaroFormViewLogica::DadosConsumidor> m_respostas;
    int m_dialogos = 0;
    bool m_obrigatorio = false;
};

// ---------------------------------------------------------------- opening

TEST_F(VendaTeste, OpeningReadsTheCountersAndWritesTheTapeHeader) {
    Prepara();
    // A failed ASSERT inside Prepara returns only from Prepara. Without this check the test would
    // go on with a half-built fixture and possibly a null m_logica.
    if (HasFatalFailure()) return;
    // Read before the opening, because opening moves the counter; the coupon must carry exactly
    // the next number.
    const int32_t cooAntes = CooImpressora();
    ASSERT_TRUE(m_logica->AbreCupomFiscal(0, 0));
    EXPECT_TRUE(m_logica->Venda().cupomAberto);
    const auto cupom = Campo("coupon");
    ASSERT_FALSE(cupom.empty());
    EXPECT_EQ(cupom[0], "open");
    const REG_DPL_CX_CC espelho = LeCupomCabecalho();
    EXPECT_EQ(espelho.lNumeroCupom, cooAntes + 1);
    // Three places must agree on the number: the printer's counter, the printer's open coupon and
    // the stored header.
    EXPECT_EQ(espelho.lNumeroCupom, std::stoi(cupom[1]));
    EXPECT_EQ(espelho.lNumeroCCF, std::stoi(cupom[2]));
    EXPECT_NE(espelho.iDataEmissao, 0);
    // Without a consumer the header has six lines, and both the screen's tape and the stored tape
    // must hold them.
    ASSERT_EQ(m_tela.lista.size(), 6u);
    char coo[16];
    std::snprintf(coo, sizeof coo, "COO: %.6d", espelho.lNumeroCupom);
    EXPECT_NE(m_tela.lista[0].find(coo), std::string::npos) << m_tela.lista[0];
    EXPECT_EQ(m_tela.lista[1], std::string(67, '-'));
    EXPECT_EQ(m_tela.lista[4].size(), 67u);
    EXPECT_EQ(LeCupomFitaDetalhe().size(), 6u);
    // With the coupon open, a second call only sets the flag.
    m_logica->Venda().cupomAberto = false;
    ASSERT_TRUE(m_logica->AbreCupomFiscal(0, 0));
    // Still 6: a second header would have made it 12.
    EXPECT_EQ(m_tela.lista.size(), 6u);
}

TEST_F(VendaTeste, ConsumerDocumentGoesToThePrinterAndTheTapeHasNineLines) {
    Prepara();
    if (HasFatalFailure()) return;
    // With this byte at 1 the opening shows the consumer dialog once, as an optional one; with 0
    // the text test below opens without it.
    Byte(1469) = 1;
    m_respostas.push_back({false, "123.456.789-09", "Maria da Silva", "Rua A, 1"});
    ASSERT_TRUE(m_logica->AbreCupomFiscal(0, 0));
    EXPECT_EQ(m_dialogos, 1);
    EXPECT_FALSE(m_obrigatorio);
    EXPECT_EQ(Campo("coupon").at(3), "123.456.789-09");
    // Identification adds three lines to the six of a plain header, and the document comes right
    // after the COO line.
    EXPECT_EQ(m_tela.lista.size(), 9u);
    EXPECT_EQ(m_tela.lista[1], "CPF/CNPJ: 123.456.789-09");
    EXPECT_STREQ(LeCupomCabecalho().cCPF_CNPJ, "123.456.789-09");
}

// The coupon's text, which the closing and the cancellation store, is the
// consumer's name: typed in dialog 112, or the customer's of the sale; none
// without identification. The same for the scale's opening.
TEST_F(VendaTeste, TheCouponTextIsTheConsumersName) {
    Prepara();
    if (HasFatalFailure()) return;
    REG_DPL_CLIENTES cliente{};
    // The expected name is read from the demo data, so the cases do not depend on how that
    // customer is called.
    ASSERT_TRUE(CVendaroDados().LeCliente(kEmpresaDemo, 2, &cliente));
    const struct {
        const char* nome;
        bool balanca;
        bool dialogo;
        bool comCliente;
        std::string esperado;
    } casos[] = {
        {"dialogo", false, true, false, "Maria da Silva"},
        {"cliente", false, false, true, cliente.cNome},
        {"nenhum", false, false, false, ""},
        {"balanca dialogo", true, true, false, "Maria da Silva"},
        {"balanca cliente", true, false, true, cliente.cNome},
    };
    // All cases run on one fixture, so each starts from an emptied sale and ends by cancelling its
    // coupon. A coupon left open would turn the next opening into the second-call path, which
    // writes no header.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        m_logica->EsvaziaVenda();
        // The cancellation at the end of the loop goes straight to the printer function and
        // bypasses the screen logic, so the sale's own flag is put back here.
        m_logica->Venda().cupomAberto = false;
        Byte(1469) = c.dialogo ? 1 : 0;
        // Assigned, not appended: a case without the dialog leaves its answer unused, and it must
        // not pile up for the next case.
        m_respostas = {{false, "123.456.789-09", "Maria da Silva", "Rua A, 1"}};
        // The customer is given both ways, as the code in the field and as the pointer in the
        // sale, so the same row serves the normal opening and the scale's.
        m_tela.textos[ctl::Cliente] = c.comCliente ? cliente.cCodigo : "";
        if (c.comCliente) m_logica->Venda().cupom.lPonteiroCliente = 2;
        ASSERT_TRUE(c.balanca ? m_logica->IniciaVenda() : m_logica->AbreCupomFiscal(0, 0));
        EXPECT_EQ(m_logica->Venda().textoCupom, c.esperado);
        ASSERT_TRUE(::CancelaCupom());
    }
}

// One row of the identification table. valor4 is the pre-sale's value in 4 decimals, and dialogo
// tells whether the compulsory dialog must come.
struct CasoSC {
    const char* nome;
    int64_t valor4;
    const char* uf;
    bool comCliente;
    bool dialogo;
};

class TabelaSC : public VendaTeste, public ::testing::WithParamInterface<CasoSC> {};

// The rule needs all its conditions at once: a pre-sale value above 200,00, the state SC and no
// customer in the sale. The rows break one condition at a time.
TEST_P(TabelaSC, CompulsoryIdentificationOfAPreSaleAbove200) {
    const CasoSC& caso = GetParam();
    Prepara();
    if (HasFatalFailure()) return;
    std::strcpy(m_app->GetControle().cUF, caso.uf);
    // Set for all rows, including those without a dialog, so this byte alone does not trigger the
    // identification.
    Byte(1503) = 1;
    m_logica->VendaPreVenda().valorPreVenda = caso.valor4;
    if (caso.comCliente) m_logica->Venda().cupom.lPonteiroCliente = 1;
    // The first answer lacks the name: message 143 and the dialog come again.
    m_respostas.push_back({false, "123.456.789-09", "", ""});
    m_respostas.push_back({false, "123.456.789-09", "Maria", ""});
    ASSERT_TRUE(m_logica->AbreCupomFiscal(0x070C, 15));
    if (caso.dialogo) {
        EXPECT_EQ(m_dialogos, 2);
        EXPECT_TRUE(m_obrigatorio);
        // Two messages for two dialogs: 143 belongs to each round, the first one included, and is
        // not just the reaction to the missing name.
        EXPECT_EQ(Caixas(), (std::vector<std::string>{CarregaMensagem(143, "JQ"), CarregaMensagem(143, "JQ")}));
        EXPECT_EQ(m_logica->Venda().nomeConsumidor, "Maria");
    } else {
        EXPECT_EQ(m_dialogos, 0);
    }
}

// The limit is exclusive: 2000000 is exactly 200,00 and passes, 2000100 is 200,01 and asks. The
// lower-case "sc" shows that the state is compared without regard to case.
INSTANTIATE_TEST_SUITE_P(Casos, TabelaSC,
                         ::testing::Values(CasoSC{"Exatos200", 2000000, "SC", false, false},
                                           CasoSC{"Acima200", 2000100, "sc", false, true},
                                           CasoSC{"Acima200ComCliente", 2000100, "SC", true, false},
                                           CasoSC{"OutroEstado", 2000100, "SP", false, false}),
                         [](const ::testing::TestParamInfo<CasoSC>& i) { return std::string(i.param.nome); });

TEST_F(VendaTeste, RefusedOpeningShows206AndLeavesEverythingAsItWas) {
    Prepara();
    if (HasFatalFailure()) return;
    const int32_t cooAntes = CooImpressora();
    // A fault line names the library function and the value it returns instead of doing its work;
    // here the printer refuses to open the coupon.
    Controle("clock 2026-12-14 10:20:30\nfail Bematech_FI_AbreCupomMFD 0\n");
    EXPECT_FALSE(m_logica->AbreCupomFiscal(0, 0));
    EXPECT_EQ(Caixas(), std::vector<std::string>{CarregaMensagem(206, "JQ")});
    EXPECT_FALSE(m_logica->Venda().cupomAberto);
    // Neither the printer's counter nor the stored header may move: a header left behind would
    // describe a coupon that does not exist.
    EXPECT_EQ(CooImpressora(), cooAntes);
    EXPECT_EQ(LeCupomCabecalho().lNumeroCupom, 0);
}

TEST_F(VendaTeste, UnreadableClockOnceAsksAndYesCompletesTheHeader) {
    Prepara();
    if (HasFatalFailure()) return;
    // The clock fails once right after the opening and its COO log entry.
    const auto anterior = DefineObservadorPontoMorte([this](const char* nome) {
        // The fault is armed from inside the opening, once the printer has opened the coupon.
        // Armed before the call, a single failure would be spent on whichever clock read came
        // first.
        if (std::string(nome) == morte::VendaAposLogCOO)
            Controle("clock 2026-12-14 10:20:30\nfail Bematech_FI_DataHoraImpressora 0 once\n");
    });
    // The answer is queued beforehand because the box is shown and answered within the call.
    m_caixas->QueueAnswer(IDYES);
    // The result is kept and the observer restored before anything is asserted. A failing ASSERT
    // leaves the test at once, and an observer still holding this would then be called on a
    // destroyed fixture by a later test.
    const bool aberto = m_logica->AbreCupomFiscal(0, 0);
    DefineObservadorPontoMorte(anterior);
    ASSERT_TRUE(aberto);
    EXPECT_EQ(Caixas(), std::vector<std::string>{"Impressora não responde. Tentar novamente?"});
    const REG_DPL_CX_CC espelho = LeCupomCabecalho();
    // The number is that of the coupon already open on the printer: the Yes repeats the clock
    // read, not the opening.
    EXPECT_EQ(espelho.lNumeroCupom, CooImpressora());
    EXPECT_NE(espelho.iDataEmissao, 0);
    EXPECT_EQ(m_tela.lista.size(), 6u);
}

TEST_F(VendaTeste, UnreadableClockAndNoCancelsTheCouponAndStoresNothing) {
    Prepara();
    if (HasFatalFailure()) return;
    const auto anterior = DefineObservadorPontoMorte([this](const char* nome) {
        // With "always" a retry could not succeed, so the No is the only way out of the question.
        if (std::string(nome) == morte::VendaAposLogCOO)
            Controle("clock 2026-12-14 10:20:30\nfail Bematech_FI_DataHoraImpressora 0 always\n");
    });
    m_caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(m_logica->AbreCupomFiscal(0, 0));
    DefineObservadorPontoMorte(anterior);
    EXPECT_EQ(Caixas(), std::vector<std::string>{"Impressora não responde. Tentar novamente?"});
    EXPECT_FALSE(m_logica->Venda().cupomAberto);
    // The printer had already opened the coupon, so giving up has to cancel it there as well as
    // clear the sale and the stored files.
    EXPECT_NE(Campo("coupon").at(0), "open");
    EXPECT_EQ(LeCupomCabecalho().lNumeroCupom, 0);
    EXPECT_TRUE(LeCupomItens().empty());
    EXPECT_EQ(m_logica->Venda().cupom.lNumeroCupom, 0);
    // Starts as true so that a call which succeeded without writing the result would fail the
    // check below.
    bool aberto = true;
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_FALSE(aberto);
}

TEST_F(VendaTeste, BlockedCustomerOnlyWhenAcceptedAtTheCustomerField) {
    Prepara({"UPDATE cliente SET bloqueado = 1 WHERE ponteiro = 2"});
    if (HasFatalFailure()) return;
    const int32_t cooAntes = CooImpressora();
    // The customer is put straight into the sale, without passing through the customer field, so
    // nothing has been accepted yet and the block applies.
    m_logica->Venda().cupom.lPonteiroCliente = 2;
    EXPECT_FALSE(m_logica->AbreCupomFiscal(0x070C, 3));
    EXPECT_EQ(Caixas(), std::vector<std::string>{
                            "A venda para o cliente informado está bloqueada pelo Tovra Financeiro."});
    EXPECT_EQ(CooImpressora(), cooAntes);
    // Acceptance is kept as the customer's number, not as a yes or no: it matches the 2 in the
    // sale, and the same blocked customer now gets a coupon.
    m_logica->Venda().clienteAceito = 2;
    EXPECT_TRUE(m_logica->AbreCupomFiscal(0, 0));
}

TEST_F(VendaTeste, ScaleOpeningRefusesABlockedCustomerTypedAtTheField) {
    Prepara({"UPDATE cliente SET bloqueado = 1 WHERE ponteiro = 2"});
    if (HasFatalFailure()) return;
    REG_DPL_CLIENTES cliente{};
    ASSERT_TRUE(CVendaroDados().LeCliente(kEmpresaDemo, 2, &cliente));
    const int32_t cooAntes = CooImpressora();
    // Here only the code typed in the field is given. IniciaVenda has to find the customer from
    // it, which the pointer check after the second attempt confirms.
    m_tela.textos[ctl::Cliente] = cliente.cCodigo;
    EXPECT_FALSE(m_logica->IniciaVenda());
    EXPECT_EQ(Caixas(), std::vector<std::string>{
                            "A venda para o cliente informado está bloqueada pelo Tovra Financeiro."});
    EXPECT_EQ(CooImpressora(), cooAntes);
    m_logica->Venda().clienteAceito = 2;
    ASSERT_TRUE(m_logica->IniciaVenda());
    EXPECT_EQ(m_logica->Venda().cupom.lPonteiroCliente, 2);
    EXPECT_EQ(m_logica->Venda().cupom.lNumeroCupom, CooImpressora());
    EXPECT_EQ(Campo("coupon").at(3), std::string(cliente.cCPF_CNPJ));
    // Scale header: date/COO, separator, title, CPF, separator, columns, separator.
    EXPECT_EQ(m_tela.lista.size(), cliente.cCPF_CNPJ[0] ? 7u : 6u);
}

// The scale sale's opening stops before the printer when the operator
// answers Yes to naming a customer, or when the seller typed cannot be
// read: that field takes the focus and no coupon opens; with neither, the
// coupon opens.
TEST_F(VendaTeste, ScaleOpeningStopsAtTheCustomerQuestionAndAtAnUnreadableSeller) {
    Prepara();
    if (HasFatalFailure()) return;
    const int32_t cooAntes = CooImpressora();
    m_app->GetControle().cPerguntaCliente = 1;
    m_caixas->QueueAnswer(IDYES);
    EXPECT_FALSE(m_logica->IniciaVenda());
    EXPECT_EQ(Caixas(), std::vector<std::string>{"Deseja informar o cliente para esta venda?"});
    // Must be an ASSERT: back() on an empty vector is undefined behaviour.
    ASSERT_FALSE(m_tela.focos.empty());
    EXPECT_EQ(m_tela.focos.back(), ctl::Cliente);
    EXPECT_FALSE(m_logica->Venda().cupomAberto);
    EXPECT_EQ(CooImpressora(), cooAntes);

    // The question is switched off so that the second attempt gets as far as the seller. Boxes and
    // focus moves accumulate, so both are cleared to leave only what this attempt causes.
    m_app->GetControle().cPerguntaCliente = 0;
    m_caixas->Clear();
    m_tela.focos.clear();
    m_tela.textos[ctl::Vendedor] = "VENDEDOR INEXISTENTE";
    EXPECT_FALSE(m_logica->IniciaVenda());
    EXPECT_EQ(Caixas(), std::vector<std::string>{"Não foi possivel acessar os dados cadastrais do vendedor!"});
    ASSERT_FALSE(m_tela.focos.empty());
    EXPECT_EQ(m_tela.focos.back(), ctl::Vendedor);
    EXPECT_FALSE(m_logica->Venda().cupomAberto);
    EXPECT_EQ(CooImpressora(), cooAntes);

    m_caixas->Clear();
    m_tela.textos[ctl::Vendedor] = "";
    ASSERT_TRUE(m_logica->IniciaVenda()) << ::testing::PrintToString(Caixas());
    EXPECT_TRUE(m_logica->Venda().cupomAberto);
    // Just one more than at the start: the two refused attempts used no coupon number.
    EXPECT_EQ(CooImpressora(), cooAntes + 1);
    EXPECT_EQ(m_logica->Venda().cupom.lNumeroCupom, CooImpressora());
}

// ---------------------------------------------------------------- items

TEST_F(VendaTeste, SellCancelSecondOfThreeAndSellAgain) {
    Prepara();
    if (HasFatalFailure()) return;
    // No opening beforehand: the first sale opens the coupon by itself.
    for (int i = 0; i < 3; ++i) {
        Item(4, 10000, 29800);
        m_logica->OnVenderItem();
    }
    ASSERT_EQ(m_logica->Venda().itens.size(), 3u) << ::testing::PrintToString(Caixas());
    // Item numbers run from 1 to the number sold, so with three items 4 is the first one out of
    // range.
    EXPECT_FALSE(m_logica->CancelaItemCupom(4));
    EXPECT_EQ(Caixas().back(), "Nº do Item a ser cancelado, fora da quantidade de itens emitidos nesse cupom.");
    ASSERT_TRUE(m_logica->CancelaItemCupom(2));
    EXPECT_EQ(m_tela.lista.back(), "*** Item 002 cancelado ***");
    Item(4, 10000, 29800);
    m_logica->OnVenderItem();
    // A cancelled item keeps its place. The next sale therefore becomes item 4 and does not take
    // over number 2, in the sale and on the printer alike.
    ASSERT_EQ(m_logica->Venda().itens.size(), 4u);
    const auto itens = ItensImpressora();
    ASSERT_EQ(itens.size(), 4u);
    // The last field of a printer item is its cancelled mark; the first is its number.
    EXPECT_EQ(itens[1].back(), "1");
    EXPECT_EQ(itens[3][0], "4");
    EXPECT_EQ(m_tela.lista.back().substr(0, 4), "004 ");
    CY subtotal{};
    ASSERT_TRUE(SubTotal(subtotal));
    // Both amounts are in 4 decimals, so the printer's subtotal can be compared directly with the
    // sale's total.
    EXPECT_EQ(subtotal.int64, m_logica->Venda().cupom.vValorTotal);
    // Four sold and one cancelled leave three: 3 x 29800 = 89400, that is 8,94.
    EXPECT_EQ(LeCupomCabecalho().vValorTotal, 3 * 29800);
    EXPECT_EQ(LeCupomItens().at(1).cCancelado, 1);
}

TEST_F(VendaTeste, ItemArrivingCancelledWhenThePrinterRefusesStaysCounted) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_logica->AbreCupomFiscal(0, 0));
    // Without a word after the value the fault hits a single call: the second sale below cancels
    // normally although the control file is not rewritten.
    Controle("clock 2026-12-14 10:20:30\nfail Bematech_FI_CancelaItemGenerico 0\n");
    REG_DPL_CX_CI item{};
    item.lPonteiroProduto = 4;
    item.iPonteiroTabelaPrecos = 1;
    item.vQuantidade = 10000;
    item.vValorUnitario = 29800;
    item.cCancelado = 1;
    // The call still returns true, because the item was sold; only its cancellation was refused.
    EXPECT_TRUE(m_logica->VendeItemCupom(item));
    ASSERT_EQ(m_logica->Venda().itens.size(), 1u);
    // The mark has to follow the printer, not the request. Left at 1, the item would be missing
    // from the sale's total while the printer still charges 2,98 for it.
    EXPECT_EQ(m_logica->Venda().itens[0].cCancelado, 0);
    CY subtotal{};
    ASSERT_TRUE(SubTotal(subtotal));
    EXPECT_EQ(subtotal.int64, m_logica->Venda().cupom.vValorTotal);
    // Without the failure the printer cancels it and the mark follows.
    item.cCancelado = 1;
    EXPECT_TRUE(m_logica->VendeItemCupom(item));
    // The cancelled second item adds nothing, so sale and printer must again agree, now on the
    // first item alone.
    EXPECT_EQ(m_logica->Venda().itens[1].cCancelado, 1);
    ASSERT_TRUE(SubTotal(subtotal));
    EXPECT_EQ(subtotal.int64, m_logica->Venda().cupom.vValorTotal);
}

// The printer's number of an item it printed is read whole or asked for
// again: Yes reads it, No numbers the item by its place in the sale; the tape
// never shows item 0.
TEST_F(VendaTeste, ItemNumberNotReadIsAskedAgainNeverZero) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_logica->AbreCupomFiscal(0, 0));
    struct Caso {
        const char* falha;
        int resposta;
        const char* numero;
    };
    // The cases build on each other in one coupon: a single failure answered Yes reads number 1,
    // and a lasting failure answered No gives the second item number 2 from its place in the sale.
    const Caso casos[] = {{"once", IDYES, "001 "}, {"always", IDNO, "002 "}};
    // Boxes are counted from here, and the increment in the loop requires exactly one new question
    // per item.
    size_t perguntas = Caixas().size();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.falha);
        Controle(std::string("clock 2026-12-14 10:20:30\nfail Bematech_FI_UltimoItemVendido 0 ") + c.falha + "\n");
        m_caixas->QueueAnswer(c.resposta);
        REG_DPL_CX_CI item{};
        item.lPonteiroProduto = 4;
        item.iPonteiroTabelaPrecos = 1;
        item.vQuantidade = 10000;
        item.vValorUnitario = 29800;
        EXPECT_TRUE(m_logica->VendeItemCupom(item));
        const auto caixas = Caixas();
        ASSERT_EQ(caixas.size(), ++perguntas);
        EXPECT_EQ(caixas.back(), "Impressora não responde. Tentar novamente?");
        EXPECT_EQ(m_tela.lista.back().substr(0, 4), c.numero) << m_tela.lista.back();
    }
    // Rewriting the file without the fault lifts the "always", so the number can now be read
    // directly and compared with the one given by place.
    Controle("clock 2026-12-14 10:20:30\n");
    WORD ultimo = 0;
    ASSERT_TRUE(UltimoItemVendido(ultimo));
    EXPECT_EQ(ultimo, 2);
}

// One row of the tax table: the SQL that changes the product's or the service's rate, and what
// must come of selling it. codigo is compared as a prefix, and aliquota4 is in 4 decimals, 180000
// being 18 %.
struct CasoTributo {
    const char* nome;
    const char* sql;
    bool vende;
    const char* codigo;      // tax code on the printer's item
    int64_t aliquota4;       // vAliquota of the item
    int mensagem;            // numbered message shown, 0 none
};

class TabelaTributos : public VendaTeste, public ::testing::WithParamInterface<CasoTributo> {};

TEST_P(TabelaTributos, TaxCodeSentToThePrinter) {
    const CasoTributo& caso = GetParam();
    std::vector<std::string> sql = {caso.sql};
    // Rate 0 under "T" takes the branch's default, here removed.
    if (std::string(caso.nome) == "T0SemPadrao") sql.push_back("DELETE FROM aliquota_filial");
    Prepara(sql);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_logica->AbreCupomFiscal(0, 0));
    // Only boxes shown after this point count, so one shown during the opening would not be blamed
    // on the item.
    const size_t caixasAntes = m_caixas->count();
    REG_DPL_CX_CI item{};
    item.lPonteiroProduto = 4;
    item.iPonteiroTabelaPrecos = 1;
    item.vQuantidade = 10000;
    item.vValorUnitario = 29800;
    EXPECT_EQ(m_logica->VendeItemCupom(item), caso.vende);
    const auto itens = ItensImpressora();
    if (caso.vende) {
        ASSERT_EQ(itens.size(), 1u);
        // The simulator keeps the code as the maker's library took it ("01T18,00%", "F1").
        EXPECT_EQ(itens[0][4].substr(0, std::strlen(caso.codigo)), caso.codigo) << itens[0][4];
        EXPECT_EQ(m_logica->Venda().itens.at(0).vAliquota, caso.aliquota4);
    } else {
        EXPECT_TRUE(itens.empty());
    }
    const auto caixas = Caixas();
    // A row with 0 demands silence, also when the item is refused: T0SemPadrao sells nothing and
    // shows no new box.
    if (caso.mensagem) {
        ASSERT_EQ(caixas.size(), caixasAntes + 1);
        EXPECT_EQ(caixas.back(), CarregaMensagem(caso.mensagem, "JQ"));
    } else {
        EXPECT_EQ(caixas.size(), caixasAntes);
    }
}

// The table stores rates in 2 decimals, so 1800 is 18 % and 10000 is 100 %, which is refused with
// message 253. For the reduced case, taking 33,33 % off the 18 % of its name gives 12,0006, which
// is sent as 12,00 and kept as 120000.
INSTANTIATE_TEST_SUITE_P(
    Casos, TabelaTributos,
    ::testing::Values(
        CasoTributo{"T1800", "UPDATE produto_aliquota SET aliquota = 1800 WHERE produto = 4", true, "01T18,00", 180000,
                    0},
        CasoTributo{"R1800Reduzida",
                    "UPDATE produto_aliquota SET sit_tributaria = 'R', percentual = 3333 WHERE produto = 4", true,
                    "02T12,00", 120000, 0},
        // "FF" without a rate check; the rate of a letter other than T without a percentage stays 0.
        CasoTributo{"Substituicao", "UPDATE produto_aliquota SET sit_tributaria = 'F' WHERE produto = 4", true,
                    "F", 0, 0},
        CasoTributo{"Aliquota10000", "UPDATE produto_aliquota SET aliquota = 10000 WHERE produto = 4", false, "", 0,
                    253},
        CasoTributo{"T0SemPadrao", "UPDATE produto_aliquota SET aliquota = 0 WHERE produto = 4", false, "", 0, 0}),
    [](const ::testing::TestParamInfo<CasoTributo>& i) { return std::string(i.param.nome); });

// A product whose rate (17 %) the printer does not have: the operator is
// told, nothing reaches the printer or the sale, and the coupon sells on.
TEST_F(VendaTeste, RateMissingOnThePrinterSellsNothingAndTheCouponSellsOn) {
    Prepara({"UPDATE produto_aliquota SET aliquota = 1700 WHERE produto = 4"});
    if (HasFatalFailure()) return;
    Item(4, 10000, 29800);
    m_logica->OnVenderItem();
    // The coupon was opened before the rate was found missing and it stays open, so the operator
    // can go on with another product.
    ASSERT_TRUE(m_logica->Venda().cupomAberto);
    EXPECT_EQ(Campo("coupon").at(0), "open");
    const auto aviso = m_caixas->last();
    EXPECT_EQ(aviso.text, "Alíquota não cadastrada na impressora fiscal.");
    EXPECT_EQ(aviso.type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_TRUE(ItensImpressora().empty());
    EXPECT_TRUE(m_logica->Venda().itens.empty());
    EXPECT_TRUE(LeCupomItens().empty());
    REG_DPL_CX_CI pendente{};
    // No item may be left pending either: nothing was sent to the printer, so there is nothing
    // whose outcome would still have to be settled.
    EXPECT_FALSE(LeCupomItemPendente(pendente));
    EXPECT_EQ(m_logica->Venda().cupom.vValorTotal, 0);

    m_caixas->Clear();
    Item(2, 10000, 29800);
    m_logica->OnVenderItem();
    EXPECT_TRUE(Caixas().empty()) << ::testing::PrintToString(Caixas());
    ASSERT_EQ(m_logica->Venda().itens.size(), 1u);
    EXPECT_EQ(m_logica->Venda().itens[0].lPonteiroProduto, 2);
    const auto itens = ItensImpressora();
    ASSERT_EQ(itens.size(), 1u);
    // The next product gets number 1, so the refused one used up no item number.
    EXPECT_EQ(itens[0][0], "1");
    EXPECT_EQ(LeCupomItens().size(), 1u);
    CY subtotal{};
    ASSERT_TRUE(SubTotal(subtotal));
    EXPECT_EQ(subtotal.int64, 29800);
    EXPECT_EQ(m_logica->Venda().cupom.vValorTotal, 29800);
}

// One row of the drawer table. The expected message also decides the count: with 0 both items are
// sold, otherwise only the first.
struct CasoGaveta {
    const char* nome;
    int verifica;             // the ECF's drawer check, as the back office registers it
    const char* controle;     // printer faults for the second item
    int mensagem;             // numbered message shown instead of the sale, 0 sold
};

class TabelaGaveta : public VendaTeste, public ::testing::WithParamInterface<CasoGaveta> {};

// The drawer opened from the menu during a coupon: with the ECF's drawer
// check the next item waits for the drawer (or for the printer to tell its
// state) and reaches neither the printer nor the sale.
TEST_P(TabelaGaveta, DrawerOpenedDuringTheCoupon) {
    const CasoGaveta& caso = GetParam();
    Prepara({"UPDATE ecf SET verifica_gaveta = " + std::to_string(caso.verifica)});
    if (HasFatalFailure()) return;
    Item(4, 10000, 29800);
    m_logica->OnVenderItem();
    ASSERT_EQ(m_logica->Venda().itens.size(), 1u) << ::testing::PrintToString(Caixas());
    // Confirms that the value registered in the ecf table has arrived in the control record;
    // otherwise the rows with and without the check would not differ.
    EXPECT_EQ(m_app->GetControle().cVerificaGaveta, caso.verifica);
    CVendaroDoc doc(*m_app);
    doc.SetFormView(m_logica.get());
    doc.OnMenuAbrirGaveta();
    // Makes sure that the menu really opened the simulated drawer, since a closed one would let
    // the second item through for the wrong reason.
    ASSERT_EQ(Campo("devices").at(0), "1");
    // Written only now, so the fault cannot touch the first item or the opening of the drawer.
    Controle(std::string("clock 2026-12-14 10:20:30\n") + caso.controle);
    m_caixas->Clear();
    Item(4, 10000, 29800);
    m_logica->OnVenderItem();
    // The first item was sold before the drawer opened and always counts; the second is added only
    // when no message is expected. The total follows: 29800 or 59600.
    const size_t vendidos = caso.mensagem ? 1u : 2u;
    EXPECT_EQ(ItensImpressora().size(), vendidos);
    EXPECT_EQ(m_logica->Venda().itens.size(), vendidos);
    EXPECT_EQ(LeCupomItens().size(), vendidos);
    EXPECT_EQ(m_logica->Venda().cupom.vValorTotal, static_cast<int64_t>(vendidos) * 29800);
    if (caso.mensagem)
        EXPECT_EQ(Caixas(), std::vector<std::string>{CarregaMensagem(caso.mensagem, "JQ")});
    else
        EXPECT_TRUE(Caixas().empty()) << ::testing::PrintToString(Caixas());
    // In all rows the coupon stays open: the check holds back the item, not the sale.
    EXPECT_EQ(Campo("coupon").at(0), "open");
}

// With the check on, an open drawer gives 265 and an unreadable state 181. An unknown state thus
// blocks the item as an open drawer does; with the check off the drawer plays no part.
INSTANTIATE_TEST_SUITE_P(
    Casos, TabelaGaveta,
    ::testing::Values(CasoGaveta{"Aberta", 1, "", 265},
                      CasoGaveta{"EstadoIlegivel", 1, "fail Bematech_FI_VerificaEstadoGaveta 0 once\n", 181},
                      CasoGaveta{"SemVerificacao", 0, "", 0}),
    [](const ::testing::TestParamInfo<CasoGaveta>& i) { return std::string(i.param.nome); });

TEST_F(VendaTeste, ServiceWithRateZeroIsSentAsIS) {
    Prepara({"UPDATE servico_aliquota SET aliquota = 0 WHERE servico = 1"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_logica->AbreCupomFiscal(0, 0));
    REG_DPL_CX_CI item{};
    // Type 1 makes lPonteiroProduto point to a service, so the rate comes from the service's row
    // changed above and not from product 1.
    item.cTipo = 1;
    item.lPonteiroProduto = 1;
    item.iPonteiroTabelaPrecos = 1;
    item.vQuantidade = 10000;
    item.vValorUnitario = 12500;
    ASSERT_TRUE(m_logica->VendeItemCupom(item)) << ::testing::PrintToString(Caixas());
    EXPECT_EQ(ItensImpressora().at(0)[4].substr(0, 2), "IS");
    EXPECT_TRUE(m_logica->Venda().servicoVendido);
}

TEST_F(VendaTeste, PercentDiscountOnThreeAt333SendsNinetyNineCents) {
    Prepara();
    if (HasFatalFailure()) return;
    // With type 1 the limit is a percentage in 4 decimals, and with type 0 an amount per unit. It
    // is set well above the 10 % used here so that the limit does not interfere.
    m_app->GetControle().vDescontoMaximo = 500000;   // 50 %
    m_app->GetControle().cTipoDescontoMaximo = 1;
    m_app->GetControle().cTodosDireitos = 1;
    Item(4, 30000, 33300, 100000, true);
    m_logica->OnVenderItem();
    ASSERT_EQ(m_logica->Venda().itens.size(), 1u) << ::testing::PrintToString(Caixas());
    // 10 % of 3,33 is 0,333, cut to 0,33 a unit, and three units give 0,99. Taken on the whole
    // 9,99 it would be 0,999 and round to 1,00. The item ends at 9,99 - 0,99 = 9,00.
    EXPECT_EQ(m_logica->Venda().itens[0].vValorFinalVenda, 99900 - 9900);
    // Field 11 of the printer's item is the discount in cents.
    EXPECT_EQ(std::stoll(ItensImpressora().at(0)[11]), 99);
}

// The service entry: leaving the service field reads the service and its
// price in the service table of field 1100 (12,34 in table 1), or its own
// price where that table lacks it (15,00), and shows its name; leaving the
// table field with another table resets the chosen service; the same table
// again changes nothing.
TEST_F(VendaTeste, ServiceEntryReadsThePriceOfTheTableOrItsOwn) {
    Prepara({"UPDATE tabela_preco_item SET preco8 = 1234000000 WHERE empresa = 'DEMO' AND tipo = 'S' AND tabela = 1 "
             "AND item = 2"});
    if (HasFatalFailure()) return;
    // The name shown in the message area comes from the text of this field.
    m_tela.textos[1099] = "SERVICO DOIS";
    m_controles.tabela = 1;
    m_controles.servico = 2;
    m_logica->OnKillFocusServico();
    EXPECT_EQ(m_tela.valores[ctl::ValorUnitario], 1234000000);
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], "SERVICO DOIS");

    // Table 2 has no price for this service, so its own 15,00 is used, 1500000000 in 8 decimals.
    m_controles.tabela = 2;
    m_logica->OnKillFocusServico();
    EXPECT_EQ(m_tela.valores[ctl::ValorUnitario], 1500000000);

    // The control still remembers table 1 while the field says 2. That difference is what makes
    // the handler reset the service and the price and then remember table 2.
    m_controles.tabelaControleServico = 1;
    m_logica->OnKillFocusTabPrecoServico();
    EXPECT_EQ(m_controles.tabelaControleServico, 2);
    EXPECT_EQ(m_controles.servico, 0u);
    EXPECT_EQ(m_tela.valores[ctl::ValorUnitario], 0);

    m_controles.servico = 2;
    // An odd value that no table holds: if the handler reset or reread the price for an unchanged
    // table, 777 would be gone.
    m_tela.valores[ctl::ValorUnitario] = 777;
    m_logica->OnKillFocusTabPrecoServico();
    EXPECT_EQ(m_controles.servico, 2u);
    EXPECT_EQ(m_tela.valores[ctl::ValorUnitario], 777);
}

// 1,25 x 3 at 10 %: 0,125 a unit is kept at 0,12, so the item's discount is
// 0,36; the coupon's discount total is the same 0,36, not 0,375 kept at 0,38.
TEST_F(VendaTeste, TenPercentOnThreeAt125GivesTheCouponTheItemsDiscount) {
    Prepara();
    if (HasFatalFailure()) return;
    m_app->GetControle().vDescontoMaximo = 500000;   // 50 %
    m_app->GetControle().cTipoDescontoMaximo = 1;
    m_app->GetControle().cTodosDireitos = 1;
    Item(4, 30000, 12500, 100000, true);
    m_logica->OnVenderItem();
    ASSERT_EQ(m_logica->Venda().itens.size(), 1u) << ::testing::PrintToString(Caixas());
    EXPECT_EQ(std::stoll(ItensImpressora().at(0)[11]), 36);
    // Gross 3 x 1,25 = 3,75, less 0,36, leaves 3,39.
    EXPECT_EQ(m_logica->Venda().itens[0].vValorFinalVenda, 33900);
    EXPECT_EQ(m_logica->Venda().cupom.vValorDescItens, 3600);
    EXPECT_EQ(m_logica->Venda().cupom.vValorTotal, 33900);
    const REG_DPL_CX_CC espelho = LeCupomCabecalho();
    EXPECT_EQ(espelho.vValorDescItens, 3600);
    // Total and discount must add up to the gross 3,75. With 0,38 in the discount and 3,39 in the
    // total the sum would be 3,77.
    EXPECT_EQ(espelho.vValorTotal + espelho.vValorDescItens, 37500);
}

// Seeded items sold through the till into the simulated printer: the
// coupon's discount total is what the printer took off, item by item, and
// its total is the printer's subtotal and the sum of the items' totals.
TEST_F(VendaTeste, SeededItemsKeepTheCouponTotalsEqualToThePrintersAndTheItems) {
    Prepara();
    if (HasFatalFailure()) return;
    m_app->GetControle().vDescontoMaximo = 990000;   // 99 %
    m_app->GetControle().cTipoDescontoMaximo = 1;
    m_app->GetControle().cTodosDireitos = 1;
    // A fixed seed repeats the same items on every run with the same library, so a failing index
    // can be reproduced. Adding or reordering draws changes all the items that follow.
    std::mt19937 gerador(20261214);
    const auto sorteia = [&gerador](int64_t de, int64_t ate) {
        return std::uniform_int_distribution<int64_t>(de, ate)(gerador);
    };
    int64_t descontosImpressora = 0;
    for (int i = 0; i < 150; ++i) {
        // Prices from 0,01 to 200,00 in whole cents, with whole quantities from 1 to 9.
        const int64_t preco4 = sorteia(1, 20000) * 100;
        const int64_t qtd4 = sorteia(1, 9) * 10000;
        const bool percentual = sorteia(0, 1) == 1;
        // A percentage runs from 0,01 to 99,00. An amount stops one cent below the price, so an
        // item costing 0,01 can only draw 0 and no unit is sold for nothing or less.
        const int64_t desconto4 = percentual ? sorteia(1, 9900) * 100 : sorteia(0, preco4 / 100 - 1) * 100;
        Item(4, qtd4, preco4, desconto4, percentual);
        m_logica->OnVenderItem();
        ASSERT_EQ(m_logica->Venda().itens.size(), static_cast<size_t>(i + 1)) << ::testing::PrintToString(Caixas());
        const std::vector<std::string> vendido = ItensImpressora().at(static_cast<size_t>(i));
        // The printer's cents become 4 decimals here to match the sale's amounts.
        const int64_t desconto = std::stoll(vendido.at(11)) * 100;
        const REG_DPL_CX_CI& item = m_logica->Venda().itens.back();
        // Price times quantity has 8 decimals. Adding 500000 and dividing by 1000000 rounds half
        // up to cents, and the factor 100 returns to 4 decimals: 12500 x 30000 = 375000000 gives
        // 375 cents, then 37500.
        const int64_t bruto = (static_cast<__int128>(item.vValorUnitario) * item.vQuantidade + 500000) / 1000000 * 100;
        ASSERT_EQ(bruto - item.vValorFinalVenda, desconto) << "item " << i;
        descontosImpressora += desconto;
        int64_t totais = 0;
        for (const REG_DPL_CX_CI& c : m_logica->Venda().itens) totais += c.vValorFinalVenda;
        // Checked after each item, not just at the end, so a difference of one cent is reported at
        // the item that causes it and cannot cancel out against a later one.
        ASSERT_EQ(m_logica->Venda().cupom.vValorDescItens, descontosImpressora) << "item " << i;
        ASSERT_EQ(m_logica->Venda().cupom.vValorTotal, totais) << "item " << i;
    }
    CY subtotal{};
    ASSERT_TRUE(SubTotal(subtotal));
    EXPECT_EQ(subtotal.int64, m_logica->Venda().cupom.vValorTotal);
}

TEST_F(VendaTeste, DiscountOverTheLimitReachesNoPrinterAndApprovalKeepsTheControlRecord) {
    Prepara();
    if (HasFatalFailure()) return;
    m_app->GetControle().vDescontoMaximo = 500;   // 0,05 per unit
    m_app->GetControle().cTipoDescontoMaximo = 0;
    // 0,10 a unit against a limit of 0,05.
    Item(4, 10000, 29800, 1000);
    m_logica->OnVenderItem();
    EXPECT_EQ(Caixas(), std::vector<std::string>{
                            "O desconto unitário informado ultrapassa o limite de desconto configurado."});
    // The limit is checked before the coupon is opened: the printer is still free and the refusal
    // leaves no empty coupon behind.
    EXPECT_FALSE(m_logica->Venda().cupomAberto);
    EXPECT_EQ(Campo("coupon").at(0), "free");

    // User 2 lacks right 16; the supervisor (1) approves on a copy.
    Item(4, 10000, 29800);
    m_logica->OnVenderItem();
    ASSERT_EQ(m_logica->Venda().itens.size(), 1u);
    // The limit is raised to 0,50 so that the same 0,10 now passes it, and only the user's missing
    // right is left to be settled.
    m_app->GetControle().vDescontoMaximo = 5000;
    m_app->GetControle().iUsuario = 2;
    // Taken after the last change to the record, so any difference found later comes from the sale
    // itself.
    const REG_DPL_CONTROLE antes = m_app->GetControle();
    m_tela.supervisor = 1;
    Item(4, 10000, 29800, 1000);
    m_logica->OnVenderItem();
    EXPECT_EQ(m_tela.autorizacoes, 1);
    ASSERT_EQ(m_logica->Venda().itens.size(), 2u) << ::testing::PrintToString(Caixas());
    // The fake dialog wrote user 1 into the record it was given. Had that been the live one,
    // iUsuario would now be 1 instead of 2 and the following sales would run under the supervisor.
    EXPECT_EQ(std::memcmp(&antes, &m_app->GetControle(), sizeof antes), 0);
}

TEST_F(VendaTeste, EntryChecksStopBeforeThePrinter) {
    Prepara();
    if (HasFatalFailure()) return;
    // Each attempt has one thing wrong and the rest valid: no price table, no product, no price,
    // no quantity. The four messages must come in that order, one per attempt.
    m_controles.tabela = 0;
    Item(4, 10000, 29800);
    m_logica->OnVenderItem();
    m_controles.tabela = 1;
    Item(0, 10000, 29800);
    m_logica->OnVenderItem();
    Item(4, 10000, 0);
    m_logica->OnVenderItem();
    Item(4, 0, 29800);
    m_logica->OnVenderItem();
    EXPECT_EQ(Caixas(), (std::vector<std::string>{CarregaMensagem(169, "JQ"), CarregaMensagem(101, "JQ"),
                                                   CarregaMensagem(170, "JQ"), CarregaMensagem(102, "JQ")}));
    // Still free: all four checks run before the coupon is opened, although each attempt would
    // have been the first item.
    EXPECT_EQ(Campo("coupon").at(0), "free");
}

TEST_F(VendaTeste, KitStopsAtTheComponentWithoutPrice) {
    // Turns product 4 into a kit of one unit of product 2 and two of product 3, then removes the
    // prices of product 3 so that the second component cannot be sold.
    Prepara({"UPDATE produto SET kit = 1 WHERE ponteiro = 4",
             "INSERT INTO kit_componente (empresa, kit, ordem, produto, quantidade) VALUES ('DEMO', 4, 1, 2, 10000)",
             "INSERT INTO kit_componente (empresa, kit, ordem, produto, quantidade) VALUES ('DEMO', 4, 2, 3, 20000)",
             "DELETE FROM tabela_preco_item WHERE tipo = 'P' AND item = 3"});
    if (HasFatalFailure()) return;
    Item(4, 10000, 29800);
    m_logica->OnVenderItem();
    ASSERT_EQ(m_logica->Venda().itens.size(), 1u) << ::testing::PrintToString(Caixas());
    // The kit itself is not an item: its component is sold under its own number, with the kit
    // noted in lPonteiroProdutoKit. The component already printed stays in the coupon when the
    // next one fails.
    EXPECT_EQ(m_logica->Venda().itens[0].lPonteiroProduto, 2);
    EXPECT_EQ(m_logica->Venda().itens[0].lPonteiroProdutoKit, 4);
    EXPECT_EQ(Caixas().back(), CarregaMensagem(183, "JQ"));
    EXPECT_EQ(ItensImpressora().size(), 1u);
}

TEST_F(VendaTeste, PrinterAheadOfTheSaleAllowsOnlyTheCouponCancellation) {
    Prepara();
    if (HasFatalFailure()) return;
    Item(4, 10000, 29800);
    m_logica->OnVenderItem();
    ASSERT_EQ(m_logica->Venda().itens.size(), 1u);
    // An item the printer registered without the sale knowing, then a refusal.
    _REG_JQIMP_ITEM_CUPOM escondido{};
    std::strcpy(escondido.cCodigo, "X");
    std::strcpy(escondido.cDescricao, "ITEM");
    std::strcpy(escondido.cUnidade, "UN");
    std::strcpy(escondido.cAliquota, "01");
    escondido.vPrecoUnitario.int64 = 10000;
    escondido.vQuantidade.int64 = 10000;
    // Sent straight to the printer function, past the screen logic: the printer now has two items
    // and the sale one.
    ASSERT_TRUE(VendeItem(escondido));
    // The logic learns of the difference only through a refused sale, so the next item is made to
    // fail.
    Controle("clock 2026-12-14 10:20:30\nfail Bematech_FI_VendeItemDepartamento 0\n");
    m_caixas->Clear();
    Item(4, 10000, 29800);
    m_logica->OnVenderItem();
    const std::string texto = "A impressora registrou um item sem confirmar a venda. Cancele o cupom fiscal.";
    ASSERT_GE(m_caixas->count(), 2u);
    // rfind with position 0 tests only the start of the text, as the rest of the message may vary.
    // The error comes first and the instruction to cancel comes last.
    EXPECT_EQ(m_caixas->shown()[0].text.rfind("Erro ao vender item:", 0), 0u);
    EXPECT_EQ(m_caixas->last().text, texto);
    EXPECT_TRUE(m_logica->ImpressoraAdiantada());
    m_caixas->Clear();
    const size_t itensImpressora = ItensImpressora().size();
    Item(4, 10000, 29800);
    m_logica->OnVenderItem();
    EXPECT_FALSE(m_logica->CancelaItemCupom(1));
    m_logica->OnFinalizaResumido();
    // Selling, cancelling an item and closing are each stopped with the same text. Going on would
    // use item numbers and totals that no longer match the printer's.
    EXPECT_EQ(Caixas(), (std::vector<std::string>{texto, texto, texto}));
    EXPECT_EQ(ItensImpressora().size(), itensImpressora);
    // The closing has not called on any of the neighbouring screens, so it stopped before handing
    // the sale over.
    EXPECT_TRUE(m_vizinhos.chamadas.empty());
    EXPECT_EQ(m_logica->Venda().itens.size(), 1u);
}

}  // namespace
