// The TEF administrative call without Qt: the radio table, the questions of
// OK, and the worker on the simulated manager and printer, its calls into the
// screen carried to the test's own thread, which stands for the user interface.
#include "pos/payment/TEFAdministrativo.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "pos/payment/testing/TesteImpressoraTEF.h"
#include "printer/core/testing/JanelasGravadas.h"

using tef_teste::Existe;

namespace {

// The dialog: its queue is run by the test's thread (Processa).
class JanelaFalsa : public IJanelaTEFAdministrativo, public IFilaInterface {
public:
    // Set by Dialogo. Posted messages are delivered through this pointer, so it must name a living
    // dialog whenever Processa runs.
    CTEFAdministrativo* logica = nullptr;
    std::map<int, std::pair<bool, bool>> radios;   // marked, enabled
    bool botoes = true;
    // -1 means still open, which is what keeps Processa looping.
    int encerrado = -1;                            // 1 confirmed, 0 cancelled
    int tarefasDoTrabalhador = 0;

    HWND GetJanela() override { return reinterpret_cast<HWND>(0x107); }
    IFilaInterface& Fila() override { return *this; }
    // Indexing the map creates a missing radio as unmarked and disabled, so an unset control reads
    // as false.
    bool RadioMarcado(int c) override { return radios[c].first; }
    void DefineRadio(int c, bool marcado, bool habilitado) override { radios[c] = {marcado, habilitado}; }
    void HabilitaBotoes(bool h) override { botoes = h; }
    void Encerra(bool confirmado) override { encerrado = confirmado ? 1 : 0; }
    void PostaMensagemTEF(int wParam, const std::string& texto, DWORD ms) override {
        // The values are copied into the item, because the caller's string may be gone by the time
        // the test's thread runs it.
        Poe([this, wParam, texto, ms] { logica->OnMensagemTEF(wParam, texto, ms); });
    }
    bool NaInterface() const override { return std::this_thread::get_id() == m_interface; }
    void Executa(const std::function<void()>& tarefa) override {
        // Queueing from the interface thread would make it wait for an item that only it can run.
        if (NaInterface()) return tarefa();
        bool feito = false;
        // Capturing by reference works because this frame stays in place until feito is set.
        Poe([&] {
            // The task runs before the lock is taken: it may post a message, and Poe locks the
            // same non-recursive mutex.
            tarefa();
            std::scoped_lock trava(m_mutex);
            // Written under the mutex, so the waiting worker cannot miss the change between
            // testing it and going to sleep.
            feito = true;
            ++tarefasDoTrabalhador;
            m_cv.notify_all();
        });
        std::unique_lock trava(m_mutex);
        m_cv.wait(trava, [&] { return feito; });
    }
    // Runs what arrives until the dialog ends; `aCada` runs after each item
    // and whenever nothing arrived for a moment.
    void Processa(const std::function<void()>& aCada = {}) {
        // A worker that hangs does not hang the test: after 60 seconds the loop gives up,
        // encerrado is still -1 and the checks that follow fail.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (encerrado < 0 && std::chrono::steady_clock::now() < limite) {
            std::function<void()> item;
            {
                // The lock covers only the removal of the item. Holding it while the item runs
                // would block an item that posts, and the worker too.
                std::unique_lock trava(m_mutex);
                // The 20 ms timeout lets the loop call aCada and look at the time limit even when
                // the queue stays empty.
                m_cv.wait_for(trava, std::chrono::milliseconds(20), [&] { return !m_fila.empty(); });
                if (!m_fila.empty()) {
                    item = std::move(m_fila.front());
                    m_fila.pop_front();
                }
            }
            if (item) item();
            if (aCada) aCada();
        }
    }

private:
    void Poe(std::function<void()> item) {
        std::scoped_lock trava(m_mutex);
        m_fila.push_back(std::move(item));
        m_cv.notify_all();
    }
    // Whichever thread builds the window counts as the user interface; the fixture holds it as a
    // member, so that is the test's thread.
    std::thread::id m_interface = std::this_thread::get_id();
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_fila;
};

// The sales screen, noting on which thread the COO log was written.
class TelaComThread : public CTelaVendaFalsa {
public:
    std::thread::id interface = std::this_thread::get_id();
    int logForaDaInterface = 0;
    void RegistraLogCOO(WORD tipo) override {
        // Counts calls from another thread and then lets the base record the call, so a test can
        // check both the thread and the arguments.
        if (std::this_thread::get_id() != interface) ++logForaDaInterface;
        CTelaVendaFalsa::RegistraLogCOO(tipo);
    }
};

// Records the modal windows as its base does and counts those opened away from the thread that
// built it.
class JanelasComThread : public CJanelasGravadas {
public:
    std::thread::id interface = std::this_thread::get_id();
    int foraDaInterface = 0;
    int ExecutaModal(const std::string& texto, DWORD ms) override {
        if (std::this_thread::get_id() != interface) ++foraDaInterface;
        return CJanelasGravadas::ExecutaModal(texto, ms);
    }
};

}  // namespace

TEST(RadiosTEFAdministrativo, PelaConfiguracao) {
    // The control numbers are written out instead of using the header's constants, so a changed
    // constant fails here. Settings 0 and 8 test both sides of the valid range.
    const std::map<int, SRadiosTEF> tabela = {
        {0, {0, {}}},
        {1, {1106, {1106}}},
        {2, {1107, {1107}}},
        {3, {1124, {1124}}},
        {4, {1106, {1106, 1107, 1124}}},
        {5, {1106, {1106, 1107}}},
        {6, {1106, {1106, 1124}}},
        {7, {1107, {1107, 1124}}},
        {8, {0, {}}},
    };
    for (const auto& [modulo, esperado] : tabela) {
        const SRadiosTEF r = RadiosTEFAdministrativo(static_cast<BYTE>(modulo));
        EXPECT_EQ(r.selecionado, esperado.selecionado) << modulo;
        EXPECT_EQ(r.habilitados, esperado.habilitados) << modulo;
    }
}

// Puts the fake window, the thread-noting screen and the recorded modal windows on top of the base
// fixture. The dialog keeps references to these members, so each test holds it in a local that
// dies before them.
class TEFAdministrativoTeste : public TesteImpressoraTEF {
protected:
    void SetUp() override {
        TesteImpressoraTEF::SetUp();
        // Installed after the base set-up and removed before the base tear-down, so the two nest.
        m_janelasLumeta = std::make_unique<CJanelasSubstitutas>(m_janelas);
    }
    void TearDown() override {
        m_janelasLumeta.reset();
        TesteImpressoraTEF::TearDown();
    }
    // Builds a dialog, makes it the target of posted messages and opens it. A second call in one
    // test takes over the same window and its messages.
    std::unique_ptr<CTEFAdministrativo> Dialogo(BYTE modulo, std::function<bool()> contas = {}) {
        auto d = std::make_unique<CTEFAdministrativo>(m_janela, m_telaThread, modulo, std::move(contas));
        m_janela.logica = d.get();
        d->OnInitDialog();
        return d;
    }

    JanelaFalsa m_janela;
    TelaComThread m_telaThread;
    std::shared_ptr<JanelasComThread> m_janelas = std::make_shared<JanelasComThread>();
    std::unique_ptr<CJanelasSubstitutas> m_janelasLumeta;
};

TEST_F(TEFAdministrativoTeste, AberturaMarcaEHabilitaPelaConfiguracao) {
    auto d = Dialogo(4);
    EXPECT_EQ(m_janela.radios[1106], std::make_pair(true, true));
    EXPECT_EQ(m_janela.radios[1107], std::make_pair(false, true));
    EXPECT_EQ(m_janela.radios[1124], std::make_pair(false, true));
    // Opening with 0 on a window already marked by setting 4 shows that OnInitDialog clears what
    // was there.
    auto z = Dialogo(0);
    for (int r : {1106, 1107, 1124}) EXPECT_EQ(m_janela.radios[r], std::make_pair(false, false)) << r;
}

TEST_F(TEFAdministrativoTeste, NaoAPerguntaDeixaODialogoAberto) {
    auto d = Dialogo(1);
    // One answer is enough: a no to the first question returns before the buttons are disabled or
    // a network is chosen.
    m_perguntas->answers = {IDNO};
    d->OnOK();
    EXPECT_TRUE(m_janela.botoes);
    EXPECT_EQ(m_janela.encerrado, -1);
    EXPECT_FALSE(d->Executando());
    EXPECT_TRUE(m_pedidos.empty());
}

TEST_F(TEFAdministrativoTeste, TecbanSemPagamentoDeContasChamaOAdministrativoDoModulo2) {
    Controle("recusa\n");
    bool contas = false;
    auto d = Dialogo(2, [&] { return contas = true; });
    // The first answer accepts the administrative call, the second declines the bill payment, so
    // the worker starts with network 2.
    m_perguntas->answers = {IDYES, IDNO};
    d->OnOK();
    // These two hold however fast the worker is, because its end message stays queued until
    // Processa runs it.
    EXPECT_FALSE(m_janela.botoes);
    EXPECT_TRUE(d->Executando());
    m_janela.Processa();
    // The end message carries no outcome, so the dialog closes confirmed although nothing was
    // entered in the ledger.
    EXPECT_EQ(m_janela.encerrado, 1);
    EXPECT_FALSE(contas);
    const std::string adm = Pedido("ADM");
    EXPECT_NE(adm.find("000-000 = ADM\r\n"), std::string::npos);
    EXPECT_EQ(m_perguntas->asked[1], "Pagamento de Contas pelo BanriCompras");
    EXPECT_TRUE(Razao().empty());
}

TEST_F(TEFAdministrativoTeste, TecbanComPagamentoDeContasEncerraDepoisDele) {
    bool contas = false;
    auto d = Dialogo(2, [&] { return contas = true; });
    m_perguntas->answers = {IDYES, IDYES};
    // No Processa is needed: the bill payment and the closing both happen inside OnOK.
    d->OnOK();
    EXPECT_TRUE(contas);
    EXPECT_EQ(m_janela.encerrado, 1);
    EXPECT_FALSE(d->Executando());
    EXPECT_TRUE(Pedido("ADM").empty());
}

TEST_F(TEFAdministrativoTeste, GerenciadorInativoEncerraCanceladoSemCliente) {
    Controle("inativo\n");
    auto d = Dialogo(1);
    // Network 1 brings no bill payment question, so a single answer takes OnOK to the manager
    // check.
    m_perguntas->answers = {IDYES};
    d->OnOK();
    EXPECT_EQ(m_janela.encerrado, 0);
    EXPECT_FALSE(d->Executando());
    EXPECT_EQ(m_caixas->last().text, "Gerenciador padrão não está ativo!");
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF - Duplano");
    // Neither working file exists, since the refusal comes before a client is created.
    EXPECT_FALSE(Existe(m_raiz.path() + "c/EMOPERTEF.TXT"));
    EXPECT_FALSE(Existe(m_raiz.path() + "c/TEFTEMP.TXT"));
}

TEST_F(TEFAdministrativoTeste, AdministrativoComReciboETextoNaInterface) {
    Controle("aprova texto=SENHA ACEITA\n");
    auto d = Dialogo(2);
    m_perguntas->answers = {IDYES, IDNO};
    // The tape's length before the call, so that only what this transaction prints is searched
    // below.
    const size_t antes = Fita().size();
    d->OnOK();
    // The flag falls and the dialog closes within one queued item, so no state between the two can
    // be seen from here.
    m_janela.Processa([&] { EXPECT_TRUE(d->Executando() || m_janela.encerrado == 1); });
    EXPECT_EQ(m_janela.encerrado, 1);
    EXPECT_FALSE(d->Executando());

    const auto eventos = m_janelas->Eventos();
    ASSERT_FALSE(eventos.empty());
    // rfind from position 0 gives 0 only when the event begins with this text, so the duration and
    // the message are both checked.
    EXPECT_EQ(eventos.front().rfind("modal 7000: SENHA ACEITA", 0), 0u) << eventos.front();
    EXPECT_EQ(m_janelas->foraDaInterface, 0);
    EXPECT_GT(m_janela.tarefasDoTrabalhador, 0);   // the printing (at least) ran here

    const std::string impresso = Fita().substr(antes);
    EXPECT_NE(impresso.find("COMPROVANTE TEF SIMULADO"), std::string::npos);
    char relatorios[16] = {};
    ASSERT_TRUE(ContadorRelatoriosGerenciais(relatorios));
    EXPECT_STREQ(relatorios, "000001");
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "CONFIRMADA"}));
    // Comparing the whole list also proves that the log was written exactly once.
    EXPECT_EQ(m_telaThread.Chamadas("RegistraLogCOO"), std::vector<std::string>{"RegistraLogCOO 7"});
    EXPECT_EQ(m_telaThread.logForaDaInterface, 0);
    EXPECT_FALSE(Existe(m_raiz.path() + "c/EMOPERTEF.TXT"));
    EXPECT_FALSE(Existe(m_raiz.path() + "c/TEFTEMP.TXT"));
    EXPECT_FALSE(Existe(m_res + "IntPos.001"));
    EXPECT_EQ(RecuperaTEFRegistry("QtdTEF", 0), "0");
    // The message boxes are the window's own again.
    EXPECT_EQ(GetMessageBoxBackend(), m_caixas);
}

TEST_F(TEFAdministrativoTeste, ComOTrabalhadorRodandoSoOFimEncerra) {
    // The manager takes the request and never answers: after a minute of
    // waits the worker asks (on this thread) whether to go on waiting.
    Controle("ausente\n");
    auto d = Dialogo(1);
    // The yes starts the call; the no is for the worker's question about waiting on, which lets it
    // finish.
    m_perguntas->answers = {IDYES, IDNO};
    d->OnOK();
    m_janela.Processa([&] {
        // This callback also runs after the item that closes the dialog. Without the return, that
        // last pass would press OK on an idle dialog and start a second call.
        if (!d->Executando()) return;
        m_perguntas->answers.push_back(IDYES);   // a second OK would be asked: it is not
        d->OnOK();
        // OnOK returned without asking, so the spare answer is still at the end and is taken back
        // before the worker's question can use it.
        m_perguntas->answers.pop_back();
        EXPECT_EQ(m_janela.encerrado, -1);
    });
    EXPECT_EQ(m_janela.encerrado, 1);
    EXPECT_FALSE(d->Executando());
    EXPECT_EQ(m_perguntas->asked.back(), "O Gerenciador Padrão não respondeu. Continuar aguardando?");
}
