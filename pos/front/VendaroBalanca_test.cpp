// The scale dialog's logic, the form's scale opening and the sale with
// scales, with a fake window and the simulated scale on a pseudo-terminal.
#include "pos/front/VendaroBalanca.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "devices/scale/testing/BalancaTeste.h"
#include "foundation/errors/ZTMensagem.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/System.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/testing/TelaBalancaFalsa.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "suite/kesban/Kesban.h"
#include "pos/store/Legendas.h"

namespace {

// Amounts on the dialog's fields are whole numbers with eight decimals, so 12,34 is 1234 * kUm8 /
// 100 = 1234000000. Multiplying before dividing keeps these constants exact.
constexpr int64_t kUm8 = 100000000;

// Both values are written on each call, so a test that changes only the port also puts the model
// back to its default. It has to run before LePesoBalanca, because the port name decides whether
// an opening is tried at all.
void Porta(const std::string& porta, const std::string& modelo = "Filizola BP") {
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Porta", porta);
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Modelo", modelo);
}

// The scale's reading wait, short for the tests.
void EsperaLeitura(DWORD ms) { GravaDWordRegistry(HKEY_LOCAL_MACHINE, kKesbanChave, kKesbanValorEspera, ms); }

// Fixture for the dialog and for the sales screen's scale. It shortens the reading wait for tests
// where no scale replies; the tests that use the simulated scale raise it again in their first
// line.
class BalancaTeste : public LogicaTelaFalsaTeste {
protected:
    void SetUp() override {
        LogicaTelaFalsaTeste::SetUp();
        EsperaLeitura(60);
    }
    void TearDown() override {
        // The logic is closed before the base fixture goes, so a port opened by a test does not
        // outlive it. One test has already called OnClose by then, so a second call must do no
        // harm.
        m_logica.OnClose();
        LogicaTelaFalsaTeste::TearDown();
    }
    // Counts the retry questions among all boxes shown since the test began. Other messages are
    // left out, so a test can check the number of rounds even when something else was reported
    // too.
    size_t Perguntas() const {
        size_t n = 0;
        for (const auto& c : m_caixas->shown()) n += c.text.find("Tentar novamente?") != std::string::npos;
        return n;
    }
};

// Counts the openings of one file (inotify IN_OPEN; the closes in between keep
// consecutive openings from being merged into one event).
class ContaAberturas {
public:
    // The watch sees only what happens after it is added, so the object must be built just before
    // the action under test. The descriptor is non-blocking; otherwise Le would hang once the
    // queue is empty.
    explicit ContaAberturas(const std::string& caminho) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) inotify_add_watch(m_fd, caminho.c_str(), IN_OPEN | IN_CLOSE);
    }
    ~ContaAberturas() {
        if (m_fd >= 0) close(m_fd);
    }
    // Empties the event queue into m_total and returns the running total since construction, not
    // the openings since the previous call.
    int Le() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            // An empty queue makes the non-blocking read fail, which is the normal way out of the
            // loop. A descriptor that could not be created ends here too, with a count of 0.
            if (n <= 0) break;
            for (ssize_t i = 0; i < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + i);
                m_total += (e->mask & IN_OPEN) != 0;
                // Events have variable length: a fixed header followed by len bytes of name.
                // Stepping by the header alone would land inside a name whenever one is present.
                i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return m_total;
    }

private:
    int m_fd;
    int m_total = 0;
};

}  // namespace

// ---------------------------------------------------------------- texts and numbers

TEST(BalancaTextos, ValorDaEtiqueta) {
    struct Caso {
        const char* valor;
        const char* texto;
    };
    // The last two digits are the cents and leading zeros go, but one digit always stays before
    // the comma: 00005 gives 0,05 and 10000 gives 100,00.
    const Caso casos[] = {{"01234", "12,34"}, {"00005", "0,05"}, {"00000", "0,00"},
                          {"00050", "0,50"},  {"99999", "999,99"}, {"10000", "100,00"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(TextoValorEtiqueta(c.valor), c.texto);
    }
}

// The quantity is total divided by price, rounded to the nearest thousandth while still held with
// eight decimals: 2,00 at 3,00 is 0,6666.., kept as 66700000. A zero price must give 0 instead of
// a division by zero.
TEST(BalancaTextos, QuantidadePeloValorArredondadaATresCasas) {
    struct Caso {
        int64_t total8, preco8, quantidade8;
    };
    const Caso casos[] = {
        {1234 * kUm8 / 100, 10 * kUm8, 1234 * kUm8 / 1000},     // 12,34 at 10,00: 1,234
        {5 * kUm8 / 100, 10 * kUm8, 5 * kUm8 / 1000},           // 0,05 at 10,00: 0,005
        {1 * kUm8, 3 * kUm8, 333 * kUm8 / 1000},                // 0,3333.. -> 0,333
        {2 * kUm8, 3 * kUm8, 667 * kUm8 / 1000},                // 0,6666.. -> 0,667
        {1 * kUm8, 0, 0},                                        // no price: 0
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.total8);
        EXPECT_EQ(QuantidadePorValor(c.total8, c.preco8), c.quantidade8);
    }
}

// The comma goes before the last three digits. Shorter texts are filled with zeros up to three
// digits only, so 5 becomes ,005 with nothing in front of the comma.
TEST(BalancaTextos, PesoDoModeloBP) {
    EXPECT_EQ(PesoComVirgula("01250"), "01,250");
    EXPECT_EQ(PesoComVirgula("00735"), "00,735");
    EXPECT_EQ(PesoComVirgula("735"), ",735");
    EXPECT_EQ(PesoComVirgula("5"), ",005");
}

// ---------------------------------------------------------------- dialog

TEST_F(BalancaTeste, InicioMontaAsDuasPaginasEEscolheAPaginaPeloControle) {
    // Each pass builds a new screen and dialog, so the second start page cannot be a leftover of
    // the first. The control byte is used directly as the page index.
    for (BYTE frente : {0, 1}) {
        SCOPED_TRACE(frente);
        m_app.GetControle().cBalancaFrenteCaixa = frente;
        CTelaBalancaFalsa tela;
        // A value other than zero is planted here so that the later check for 0 proves that
        // OnInitDialog resets the position.
        tela.posicaoProduto = 7;
        CVendaroBalanca dialogo(m_logica.VendaBalanca());
        dialogo.SetTela(&tela);
        dialogo.OnInitDialog();
        EXPECT_EQ(tela.abas, (std::vector<std::string>{"Retaguarda", "Frente de Caixa"}));
        EXPECT_EQ(tela.selecionada, frente);
        EXPECT_EQ(tela.focos.back(), frente ? ctlbal::FcxCodigo : ctlbal::RtgCodigo);
        EXPECT_EQ(tela.posicaoProduto, 0u);
        EXPECT_EQ(tela.casas[ctlbal::RtgQuantidade], 3);
        EXPECT_EQ(tela.casas[ctlbal::FcxValorUnitario], 2);
        EXPECT_EQ(tela.fontes[ctlbal::FcxCodigo], 1);
        EXPECT_EQ(tela.fontes[ctlbal::FcxQuantidade], 2);
        // ASSERT rather than EXPECT, because the next lines index elements 0 and 6 and would read
        // outside a shorter list.
        ASSERT_EQ(tela.produto.arquivos.size(), 7u);
        EXPECT_EQ(tela.produto.arquivos[0], m_app.GetNomeArquivo(20, "LOJA1"));
        EXPECT_EQ(tela.produto.arquivos[6], m_app.GetNomeArquivoControle());
        EXPECT_EQ(tela.produto.rotulo, ctlbal::FcxDescricao);
        EXPECT_FALSE(tela.produto.utilizarF6);
    }
}

TEST_F(BalancaTeste, TeclasDoDialogoEDasPaginas) {
    CTelaBalancaFalsa tela;
    CVendaroBalanca dialogo(m_logica.VendaBalanca());
    dialogo.SetTela(&tela);
    dialogo.OnInitDialog();
    // F12 goes round the pages, from the dialog and from a page.
    EXPECT_TRUE(dialogo.Tecla(ETeclaBalanca::F12));
    EXPECT_EQ(tela.selecionada, 1);
    // The second argument is the page the key came from; without it the key comes from the dialog
    // itself. With two pages, two presses lead back to page 0.
    EXPECT_TRUE(dialogo.Tecla(ETeclaBalanca::F12, 1));
    EXPECT_EQ(tela.selecionada, 0);
    // Enter on a page does nothing; other keys are not the dialog's.
    EXPECT_TRUE(dialogo.Tecla(ETeclaBalanca::Enter, 0));
    // The result tells whether the key was consumed. Enter is swallowed on a page but passed on
    // when the dialog itself receives it.
    EXPECT_FALSE(dialogo.Tecla(ETeclaBalanca::Enter));
    EXPECT_FALSE(dialogo.Tecla(ETeclaBalanca::Outra, 0));
    // F7 on a page clears only that page; on the dialog both.
    tela.textos[ctlbal::RtgCodigo] = "abc";
    tela.textos[ctlbal::FcxDescricao] = "def";
    EXPECT_TRUE(dialogo.Tecla(ETeclaBalanca::F7, 0));
    EXPECT_EQ(tela.textos[ctlbal::RtgCodigo], "");
    EXPECT_EQ(tela.textos[ctlbal::FcxDescricao], "def");
    EXPECT_TRUE(dialogo.Tecla(ETeclaBalanca::F7));
    EXPECT_EQ(tela.textos[ctlbal::FcxDescricao], "");
    // Esc cancels; F9 and Insert close with OK.
    EXPECT_TRUE(dialogo.Tecla(ETeclaBalanca::Esc, 0));
    EXPECT_EQ(tela.fechado, IDCANCEL);
    for (ETeclaBalanca tecla : {ETeclaBalanca::F9, ETeclaBalanca::Insert}) {
        // Cleared before each key; otherwise the IDOK left by F9 would let the Insert pass succeed
        // without closing anything.
        tela.fechado = 0;
        EXPECT_TRUE(dialogo.Tecla(tecla, 1));
        EXPECT_EQ(tela.fechado, IDOK);
        EXPECT_EQ(dialogo.Resultado(), IDOK);
    }
}

TEST_F(BalancaTeste, VenderItemTomaOsCamposDaPaginaEscolhida) {
    CTelaBalancaFalsa tela;
    CVendaroBalanca dialogo(m_logica.VendaBalanca());
    dialogo.SetTela(&tela);
    dialogo.OnInitDialog();
    // The page is switched on the screen only, without telling the dialog, so OnVenderItem has to
    // ask the screen which page is current.
    tela.selecionada = 1;
    dialogo.Item(1).lPonteiroProduto = 3;
    tela.valores[ctlbal::FcxQuantidade] = 735 * kUm8 / 1000;
    tela.valores[ctlbal::FcxValorUnitario] = 1290 * kUm8 / 100;
    // 0,735 at 12,90 is 9,4815, which is 948150000 with eight decimals.
    tela.valores[ctlbal::FcxTotal] = 948150000;
    dialogo.OnVenderItem();
    REG_DPL_CX_CI item;
    // Filling the record with 0xff shows that GetItem writes every byte of it. The memcmp below
    // would catch any field left untouched, not just the four set here.
    std::memset(&item, 0xff, sizeof item);
    ASSERT_TRUE(dialogo.GetItem(&item));
    REG_DPL_CX_CI esperado{};
    // The quantity is stored with four decimals while the price and total keep eight: 0,735 is
    // 73500000 on the field and 7350 in the record.
    esperado.vQuantidade = 7350;
    esperado.vValorUnitario = 1290 * kUm8 / 100;
    esperado.vValorFinalVenda = 948150000;
    esperado.lPonteiroProduto = 3;
    EXPECT_EQ(std::memcmp(&item, &esperado, sizeof item), 0);
    EXPECT_EQ(tela.fechado, IDOK);
}

// ---------------------------------------------------------------- the sale with scales

TEST_F(BalancaTeste, ComandoMostraODialogoEEntregaORegistro) {
    int dialogos = 0;
    std::vector<REG_DPL_CX_CI> vendidos;
    // Stands in for running the dialog and plays the operator: it fills page 0, sells the item and
    // returns true as an accepted dialog would. The record then reaches vendeItemBalanca.
    m_logica.VendaBalanca().executaBalanca = [&](CVendaroBalanca& dialogo) {
        ++dialogos;
        CTelaBalancaFalsa tela;
        dialogo.SetTela(&tela);
        dialogo.OnInitDialog();
        dialogo.Item(tela.selecionada).lPonteiroProduto = 9;
        tela.valores[ctlbal::RtgQuantidade] = 1234 * kUm8 / 1000;
        dialogo.OnVenderItem();
        // The fake screen is local to this function while the dialog lives on in the caller, so
        // the pointer is removed before it would dangle.
        dialogo.SetTela(nullptr);
        return true;
    };
    m_logica.VendaBalanca().vendeItemBalanca = [&](const REG_DPL_CX_CI& item) { vendidos.push_back(item); };
    EXPECT_TRUE(m_logica.Tecla(ETeclaTela::F12));
    ASSERT_EQ(vendidos.size(), 1u);
    EXPECT_EQ(vendidos[0].lPonteiroProduto, 9);
    EXPECT_EQ(vendidos[0].vQuantidade, 12340);

    // Cancelled: nothing sold. Blocked: message 161 and no dialog.
    m_logica.VendaBalanca().executaBalanca = [&](CVendaroBalanca&) { return ++dialogos, false; };
    m_logica.OnVendaBalanca();
    m_logica.Venda().bloqueado = true;
    m_logica.OnVendaBalanca();
    // One dialog came from F12 and one from the cancelled call. The blocked call stops before the
    // hook, so it adds neither a dialog nor a sale.
    EXPECT_EQ(dialogos, 2);
    EXPECT_EQ(vendidos.size(), 1u);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(161, "JQ"));
}

// ---------------------------------------------------------------- opening the scale

TEST_F(BalancaTeste, SemPortaCOMNaoTentaNada) {
    // Having no port, or one that is not a COM port, counts as having no scale: the result is
    // false, and the operator gets no retry question.
    for (const char* porta : {"", "<Nenhuma>", "LPT1"}) {
        SCOPED_TRACE(porta);
        Porta(porta);
        EXPECT_FALSE(m_logica.VendaBalanca().LePesoBalanca());
    }
    EXPECT_EQ(m_caixas->count(), 0u);
}

TEST_F(BalancaTeste, DispositivoQueNaoAbrePerguntaAposTresAberturasComNaoPorPadrao) {
    // A device that opens but is not a terminal: every try is seen.
    const std::string arquivo = ZtPath("naoserial");
    std::ofstream(arquivo) << "x";
    // Registering the file as an extra serial device gives it a COM name in the device map. That
    // name is looked up below instead of being assumed, since it depends on the map.
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Serial", "Extra", arquivo);
    std::string com;
    for (const auto& p : RefreshSerialDeviceMap())
        if (p.device == arquivo) com = p.comName;
    ASSERT_FALSE(com.empty());
    Porta(com);
    // Created after the map refresh, so only openings made by LePesoBalanca are counted.
    ContaAberturas aberturas(arquivo);

    m_caixas->QueueAnswer(IDYES);   // the first question: once more; the second: unanswered
    EXPECT_FALSE(m_logica.VendaBalanca().LePesoBalanca());
    EXPECT_FALSE(m_logica.VendaBalanca().portaBalancaAberta);
    // Three openings in each round and two rounds, the second one bought by the Yes answer, make
    // six.
    EXPECT_EQ(aberturas.Le(), 6);
    ASSERT_EQ(Perguntas(), 2u);
    const auto pergunta = m_caixas->last();
    EXPECT_NE(pergunta.text.find("não é uma porta serial \n\nTentar novamente?\n"), std::string::npos)
        << pergunta.text;
    EXPECT_EQ(pergunta.caption, kLegendaDuplano);
    // The second button, No, is the default, so a question nobody answers ends the retries instead
    // of repeating them forever.
    EXPECT_EQ(pergunta.type & MB_DEFBUTTON2, static_cast<UINT>(MB_DEFBUTTON2));
    EXPECT_EQ(pergunta.type & MB_YESNO, static_cast<UINT>(MB_YESNO));
}

TEST_F(BalancaTeste, InicioDaTelaComCOM9SemDispositivoTerminaComUmaPerguntaPorPadrao) {
    Porta("COM9");
    m_vizinhos.md5 = "abc";
    // Starting the screen opens the scale by itself; the test never calls LePesoBalanca. A failed
    // opening must not stop the start, so the free-register text is still expected.
    m_logica.OnInitialUpdate({});
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], kTextoCaixaLivre);
    EXPECT_FALSE(m_logica.VendaBalanca().portaBalancaAberta);
    ASSERT_EQ(Perguntas(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Porta COM9 não encontrada \n\nTentar novamente?\n");
}

TEST_F(BalancaTeste, AberturaPeloPseudoterminalFazUmaLeituraDeTeste) {
    // The simulated scale answers every request: its answer is waited for as
    // long as the setting allows, so a slow machine does not turn it into a
    // silence (and a late answer into the next request's).
    EsperaLeitura(10000);
    CBalancaTeste balanca;
    ASSERT_EQ(balanca.IniciaTeste(), "");
    Porta(balanca.Porta());
    CBalancaSimulada::Controle("weight 01250");
    EXPECT_TRUE(m_logica.VendaBalanca().LePesoBalanca());
    EXPECT_TRUE(m_logica.VendaBalanca().portaBalancaAberta);
    EXPECT_NE(m_logica.VendaBalanca().balanca, nullptr);
    // The single request is the test reading made while opening.
    EXPECT_EQ(balanca.Pedidos(), 1);
    // Open: nothing more is asked of the scale.
    EXPECT_TRUE(m_logica.VendaBalanca().LePesoBalanca());
    EXPECT_EQ(balanca.Pedidos(), 1);
    // The screen's close ends the access.
    m_logica.OnClose();
    EXPECT_FALSE(m_logica.VendaBalanca().portaBalancaAberta);
    // Closing must clear both the flag and the access object; a flag left true would make the next
    // LePesoBalanca report an open port with nothing behind it.
    EXPECT_EQ(m_logica.VendaBalanca().balanca, nullptr);
    EXPECT_EQ(m_vizinhos.chamadas, (std::vector<std::string>{"Rastro hNUVREL: Nula\n"}));
}

TEST_F(BalancaTeste, LeituraDeTesteFalhaPerguntaLogo) {
    // The simulated scale answers every request: its answer is waited for as
    // long as the setting allows, so a slow machine does not turn it into a
    // silence (and a late answer into the next request's).
    EsperaLeitura(10000);
    CBalancaTeste balanca;
    ASSERT_EQ(balanca.IniciaTeste(), "");
    Porta(balanca.Porta());
    // The port opens normally here and only the test reading fails, unlike the file that is not a
    // terminal.
    CBalancaSimulada::Controle("unstable");
    m_caixas->QueueAnswer(IDYES);
    m_caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(m_logica.VendaBalanca().LePesoBalanca());
    // A failed reading is not repeated within a round: one request, then the question. Yes starts
    // the second round and No ends it, hence two requests and two questions.
    EXPECT_EQ(balanca.Pedidos(), 2);
    ASSERT_EQ(Perguntas(), 2u);
    EXPECT_EQ(m_caixas->last().text, "PESO INSTAVEL \n\nTentar novamente?\n");
    EXPECT_EQ(m_caixas->last().type & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));
}
