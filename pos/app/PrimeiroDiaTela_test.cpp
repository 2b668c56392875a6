// README's first day on the VNC display ./run.sh starts when there is no
// display: the till started by ./run.sh's own start (scripts/inicia-caixa) on
// a fresh installation, and README's ten steps typed with xdotool into
// whatever window has the keyboard, as a person at the VNC viewer types
// them: no window activated, no field selected or focused by the test. The
// keys and the controls come out of README.md (a control by the letter the
// program's caption gives it); what each step promises is checked on the
// simulated printer's tape and journal, the amounts worked by hand from the
// demo seed's prices. Each wait is for a condition (a window taking the
// keyboard, a line on the tape, the till idle), with a generous bound.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/dates/ZTClockOverride.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/app/testing/PassosReadme.h"
#include "pos/app/testing/PrecosDoSeed.h"

namespace {

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A program on the PATH, as the shell finds it.
bool NoPath(const std::string& programa) {
    return std::system(("command -v " + programa + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Aspas(const std::string& texto) {
    std::string r = "'";
    for (char c : texto) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

// The figure at the end of the document's line that starts with `rotulo`
// ("TOTAL R$"; the journal's "|" before each printed line left aside); empty
// when there is no such line.
std::string Linha(const std::string& documento, const std::string& rotulo) {
    std::istringstream linhas(documento);
    for (std::string l; std::getline(linhas, l);) {
        if (!l.empty() && l[0] == '|') l.erase(0, 1);
        if (l.rfind(rotulo, 0) != 0) continue;
        while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
        return l.substr(l.find_last_of(' ') + 1);
    }
    return {};
}


class PrimeiroDiaTelaTeste : public ZtRootTest {
protected:
    void TearDown() override { Encerra(); }

    // ./run.sh's start on this installation, with no display of its own, in a
    // process group of its own; its output in inicia-caixa.log.
    void Inicia() {
        m_saida = m_root.path() + "inicia-caixa.log";
        const std::string script = ZtSourceDir() + "scripts/inicia-caixa";
        // Everything the child needs is made before the fork (this process
        // runs threads): no display of the test's, the build's programs.
        std::vector<std::string> ambiente;
        for (char** v = environ; *v; ++v) {
            const std::string a = *v;
            const std::string nome = a.substr(0, a.find('='));
            if (nome != "DISPLAY" && nome != "WAYLAND_DISPLAY" && nome != "QT_QPA_PLATFORM" && nome != "XAUTHORITY" &&
                nome != "ZT_BUILD_DIR")
                ambiente.push_back(a);
        }
        ambiente.push_back("ZT_BUILD_DIR=" + ZtBinDir() + "..");
        std::vector<char*> envp;
        for (std::string& a : ambiente) envp.push_back(a.data());
        envp.push_back(nullptr);
        std::string bash = "/bin/bash";
        std::vector<char*> argv = {bash.data(), const_cast<char*>(script.c_str()), nullptr};
        const int saida = ::open(m_saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (saida < 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setpgid(0, 0);
            ::dup2(saida, STDOUT_FILENO);
            ::dup2(saida, STDERR_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        // Both sides set the group, so it stands whichever runs first.
        if (m_pid > 0) ::setpgid(m_pid, m_pid);
        ::close(saida);
    }
    // Everything the start started (the till, Xvnc, the simulators) ends with it.
    void Encerra() {
        if (m_pid <= 0) return;
        ::kill(-m_pid, SIGTERM);
        for (int i = 0; i < 100 && !Terminou(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!Terminou()) {
            ::kill(-m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = 0;
    }
    // Whether the start has ended (its status kept).
    bool Terminou() {
        if (m_terminou) return true;
        int estado = 0;
        if (::waitpid(m_pid, &estado, WNOHANG) != m_pid) return false;
        m_terminou = true;
        m_estado = estado;
        return true;
    }

    std::string Xdo(const std::string& argumentos) {
        const std::string comando = "DISPLAY=" + m_tela + " XAUTHORITY=" + Aspas(m_root.path() + "vnc/Xauthority") +
                                    " xdotool " + argumentos + " 2>/dev/null";
        std::string r;
        if (std::FILE* p = ::popen(comando.c_str(), "r")) {
            char b[512];
            while (std::fgets(b, sizeof b, p)) r += b;
            ::pclose(p);
        }
        while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
        return r;
    }
    void Digita(const std::string& texto) { Xdo("type --delay 30 -- " + Aspas(texto)); }
    void Tecla(const std::string& tecla) { Xdo("key --delay 30 " + tecla); }
    // A menu entry as README names it ("Movimentos > Abertura do Dia..."):
    // Alt and the menu's letter, then the entry's letter; each of the menus
    // and entries README names has its first letter underlined.
    void Menu(const std::string& caminho) {
        const size_t seta = caminho.find(" > ");
        ASSERT_NE(seta, std::string::npos) << caminho;
        const auto letra = [](char c) { return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))); };
        Tecla("alt+" + letra(caminho[0]));
        Tecla(letra(caminho[seta + 3]));
    }

    struct SJanela {
        std::string id, nome;
    };
    SJanela Foco() {
        SJanela j;
        j.id = Xdo("getwindowfocus");
        if (!j.id.empty()) j.nome = Xdo("getwindowname " + j.id);
        return j;
    }
    // Whether the condition comes within `segundos` (checked every 100 ms;
    // given up early when the start has ended, unless `paraNoFim` is false).
    bool Aguarda(const std::function<bool()>& condicao, int segundos, bool paraNoFim = true) {
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
        while (std::chrono::steady_clock::now() < fim) {
            if (condicao()) return true;
            if (paraNoFim && Terminou()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return condicao();
    }
    // Aguarda, with a failure naming what was awaited, the window that had
    // the keyboard and the start's output, if it never came.
    bool Espera(const std::function<bool()>& condicao, const std::string& oque, int segundos = 60,
                bool paraNoFim = true) {
        if (Aguarda(condicao, segundos, paraNoFim)) return true;
        const SJanela f = Foco();
        ADD_FAILURE() << "waited " << segundos << " s for " << oque << "; the keyboard is at [" << f.nome << "] ("
                      << f.id << ")" << (Terminou() ? "; the till's start has ended" : "") << "\n--- its output:\n"
                      << Le(m_saida);
        return false;
    }
    // Whether window `f` is named `titulo` or ends with it (`titulo` in the
    // system's code page, as this file's literals).
    static bool Nomeada(const SJanela& f, const std::string& titulo) {
        const std::string nome = Cp1252ToUtf8(titulo);
        return f.nome == nome ||
               (f.nome.size() > nome.size() && f.nome.compare(f.nome.size() - nome.size(), nome.size(), nome) == 0);
    }
    // A window the keyboard has not been at before, named `titulo` (or
    // ending with it; in the system's code page, as this file's literals),
    // takes the keyboard.
    bool EsperaJanela(const std::string& titulo) {
        std::string id;
        const bool ok = Espera(
            [&] {
                const SJanela f = Foco();
                const bool nova = !f.id.empty() && m_janelas.count(f.id) == 0;
                const bool nomeada = Nomeada(f, titulo);
                if (nova && nomeada) id = f.id;
                return nova && nomeada;
            },
            "the window [" + Cp1252ToUtf8(titulo) + "]");
        if (ok) m_janelas.insert(id);
        m_ultima = id;
        return ok;
    }
    // The keyboard back at a window it was at (the main window, a dialog).
    bool EsperaFocoEm(const std::string& id, const std::string& oque) {
        return Espera([&] { return Foco().id == id; }, oque);
    }

    // The simulated printer's folder under ecfsim/ (the installation's one printer).
    // The till's printer, the Bematech on COM1 the start installs (the
    // installation programs every brand's simulated printer, so the folder
    // holds others beside it).
    std::string PastaImpressora() {
        const std::string pasta = "bematech-COM1";
        return std::filesystem::is_directory(m_root.path() + "ecfsim/" + pasta) ? pasta : std::string();
    }
    std::string Fita() { return Le(m_root.path() + "ecfsim/" + PastaImpressora() + "/tape.txt"); }
    // The till idle, ready for the next key: the keyboard at its main window,
    // no other window on the display (a progress window, a box; named, or
    // the till's own even without a name), and every approval the TEF
    // manager gave settled in the manager's ledger (a card sale's last step
    // confirms it, in a progress window of its own).
    bool Ociosa() {
        if (Foco().id != m_principal) return false;
        if (m_pidPrincipal.empty()) m_pidPrincipal = Xdo("getwindowpid " + m_principal);
        std::string janelas = Xdo("search --onlyvisible --name .");
        if (!m_pidPrincipal.empty()) janelas += "\n" + Xdo("search --onlyvisible --pid " + m_pidPrincipal);
        std::istringstream visiveis(janelas);
        for (std::string id; std::getline(visiveis, id);)
            if (!id.empty() && id != m_principal) return false;
        std::istringstream razao(Le(m_root.path() + "tefsim/ledger"));
        std::set<std::string> abertas;
        for (std::string linha; std::getline(razao, linha);) {
            const size_t p = linha.find(" nsu=");
            if (p == std::string::npos) continue;
            const std::string nsu = linha.substr(p + 5, linha.find(' ', p + 5) - p - 5);
            if (linha.rfind("APROVADA ", 0) == 0)
                abertas.insert(nsu);
            else if (linha.rfind("CONFIRMADA ", 0) == 0 || linha.rfind("DESFEITA ", 0) == 0)
                abertas.erase(nsu);
        }
        return abertas.empty();
    }
    std::vector<SDocumentoJornal> Documentos(const std::string& tipo) {
        std::vector<SDocumentoJornal> r;
        const std::string pasta = PastaImpressora();
        if (pasta.empty()) return r;
        for (const SDocumentoJornal& d : JornalImpressora(pasta))
            if (d.tipo == tipo) r.push_back(d);
        return r;
    }
    // The tape printed since `desde` holds `texto` (both in the system's code page).
    bool NaFita(size_t desde, const std::string& texto) {
        const std::string fita = Fita();
        return fita.size() > desde && fita.find(texto, desde) != std::string::npos;
    }

    std::string m_saida, m_tela, m_principal, m_ultima, m_pidPrincipal;
    std::set<std::string> m_janelas;
    pid_t m_pid = 0;
    bool m_terminou = false;
    int m_estado = 0;
};

}  // namespace

// README's "A first day on the demo", its keys typed on the VNC display of
// ./run.sh's start, on the installation that start makes (clock pinned at
// 15 June 2026 10:20:30, running on from there).
TEST_F(PrimeiroDiaTelaTeste, TheReadmesTenStepsTypedOnTheVncDisplay) {
    for (const char* programa : {"Xvnc", "vncpasswd", "xauth", "xdotool"})
        if (!NoPath(programa))
            GTEST_SKIP() << programa << " is not installed (scripts/bootstrap installs it): no VNC display to type on";
    const std::vector<SPassoReadme> passos = PassosDoReadme();
    ASSERT_EQ(passos.size(), 10u);
    ZTClockOverrideRegistro relogio(15, 6, 2026, 10, 20, 30);

    // The till runs once per installation: this test's installation is its
    // own, so the start is never refused because of another till of this
    // computer, and no other process is looked at. The start prints the
    // display it made before the till starts on it; the display is this
    // test's alone, so the window that takes its keyboard is this till's.
    const std::string semEmpresa = "Tovra ECF - Duplano - ";
    Inicia();
    ASSERT_GT(m_pid, 0);
    std::string exibicao;
    const bool comTela = Aguarda(
        [&] {
            const std::string saida = Le(m_saida);
            const size_t p = saida.find("(display :");
            if (p == std::string::npos) return false;
            exibicao = saida.substr(p + 9, saida.find(')', p) - p - 9);
            return true;
        },
        180);
    if (!comTela && Le(m_saida).find("vnc-display: Xvnc did not start") != std::string::npos)
        GTEST_SKIP() << "the VNC display could not start here:\n" << Le(m_saida);
    ASSERT_TRUE(comTela) << "the start printed no VNC display:\n" << Le(m_saida);
    m_tela = exibicao;
    // The till's main window takes the keyboard (no company open yet).
    ASSERT_TRUE(Espera(
        [&] {
            const SJanela f = Foco();
            if (f.nome == semEmpresa) m_principal = f.id;
            return !m_principal.empty();
        },
        "the till's main window", 120));
    m_janelas.insert(m_principal);
    const auto principal = [&](const std::string& oque) { return EsperaFocoEm(m_principal, "the main window " + oque); };

    // 1. The company: the menu, the login window (company, user, password,
    // Return), Yes ("Sim") to the two questions README quotes, OK to the
    // MD-5 box.
    {
        SCOPED_TRACE("passo 1");
        ASSERT_FALSE(passos[0].citacoes.empty());
        Menu(passos[0].citacoes[0]);
        ASSERT_TRUE(EsperaJanela("Tovra ECF - Duplano"));
        Digita(Codigo(passos, 1, 0));
        Tecla("Tab");
        Digita(Codigo(passos, 1, 1));
        Tecla("Tab");
        Digita(Codigo(passos, 1, 2));
        Tecla("Return");
        int perguntas = 0;
        for (const std::string& c : passos[0].citacoes)
            if (c.find("Deseja") != std::string::npos) {
                ASSERT_TRUE(EsperaJanela("Tovra ECF - Duplano")) << c;
                Tecla("s");
                ++perguntas;
            }
        EXPECT_EQ(perguntas, 2);
        ASSERT_TRUE(EsperaJanela("Tovra ECF - Duplano")) << "Arquivo MD-5 gerado em ...";
        Tecla("Return");
        ASSERT_TRUE(principal("after the company's opening"));
        EXPECT_NE(Foco().nome, semEmpresa) << "the main window names the company";
    }

    // 2. The fiscal day: the menu, the opening cash typed, OK (Return): the
    // printer prints the opening's X reading and the cash supplied.
    {
        SCOPED_TRACE("passo 2");
        Menu(passos[1].citacoes.at(0));
        ASSERT_TRUE(EsperaJanela("Abertura do Dia"));
        const std::string abertura = Codigo(passos, 2, 0);
        Digita(abertura);
        Tecla("Return");
        ASSERT_TRUE(Espera([&] { return !Documentos("CN").empty(); }, "the opening cash on the printer"));
        ASSERT_TRUE(principal("after the day's opening"));
        EXPECT_NE(Documentos("CN")[0].texto.find(abertura), std::string::npos) << Documentos("CN")[0].texto;
        EXPECT_EQ(Documentos("LX").size(), 1u);
    }

    // 3. The till to the cashier: the menu, user and password in the
    // authorisation window, Return; an intermediate X reading prints.
    const auto trocaOperador = [&](const std::string& usuario, const std::string& senha, size_t leituras) {
        // A key typed while the till is still busy (the card's last step
        // ends in a progress window of its own) is lost: as a person waits
        // for the screen to settle, the menu is chosen once the till is idle.
        if (!Espera([&] { return Ociosa(); }, "the till idle", 120)) return false;
        Menu(passos[2].citacoes.at(0));
        if (!EsperaJanela("Autorização")) return false;
        Digita(usuario);
        Tecla("Tab");
        Digita(senha);
        Tecla("Return");
        return Espera([&] { return Documentos("LX").size() == leituras; }, "the X reading of the operator's change") &&
               principal("after the operator's change");
    };
    {
        SCOPED_TRACE("passo 3");
        ASSERT_TRUE(trocaOperador(Codigo(passos, 3, 0), Codigo(passos, 3, 1), 2));
    }

    // The controls README's steps name, reached as a person at the keyboard
    // reaches them: Alt and the letter the program's caption gives them (a
    // field by its caption, "Cliente:"; a choice by its own, "Item").
    const auto letra = [](const char* fonte, const std::string& legenda) {
        const char l = LetraDaLegenda(fonte, legenda);
        return l ? "alt+" + std::string(1, l) : std::string();
    };
    const char* const tela = "pos/front/qt/VendaroFormViewQt.cpp";
    const std::string campoCliente = letra(tela, CitacaoApos(passos, 4, "click") + ":");
    const std::string campoProduto = letra(tela, CitacaoApos(passos, 5, "click") + ":");
    const std::string campoBarras = letra(tela, CitacaoApos(passos, 6, "typed in") + ":");
    const std::string escolhaCancelamento =
        letra("pos/payment/qt/VendaroFechamentoQt.cpp", CitacaoApos(passos, 8, "choose"));
    ASSERT_FALSE(campoCliente.empty() || campoProduto.empty() || campoBarras.empty() || escolhaCancelamento.empty());

    // 4-7. The first coupon: the customer in the field README clicks, the
    // product by its code in the next, the quantity, F9; the bar code left
    // with Tab; the weighed product in "Venda com Balança".
    const size_t inicioCupom = Fita().size();
    {
        SCOPED_TRACE("passos 4 e 5");
        Tecla(campoCliente);
        Digita(Codigo(passos, 4, 0));
        Tecla(TeclaDoPasso(passos, 4, 0));
        Tecla(campoProduto);
        Digita(Codigo(passos, 5, 0));
        Tecla(TeclaDoPasso(passos, 5, 0));
        Digita(Codigo(passos, 5, 1));
        Tecla(TeclaDoPasso(passos, 5, 1));
        ASSERT_TRUE(Espera([&] { return NaFita(inicioCupom, "001 " + Codigo(passos, 5, 0) + " "); },
                           "item 1 on the tape"));
        EXPECT_NE(Fita().find("\n" + Codigo(passos, 5, 1) + ",000 UN X ", inicioCupom), std::string::npos)
            << Fita().substr(inicioCupom);
        ASSERT_TRUE(principal("after item 1"));
    }
    {
        SCOPED_TRACE("passo 6");
        Tecla(campoBarras);
        Digita(Codigo(passos, 6, 0));
        Tecla(TeclaDoPasso(passos, 6, 0));
        ASSERT_TRUE(Espera([&] { return NaFita(inicioCupom, "\n002 "); }, "item 2 (the bar code) on the tape"));
    }
    {
        SCOPED_TRACE("passo 7");
        ASSERT_TRUE(principal("before F12"));
        Tecla(TeclaDoPasso(passos, 7, 0));
        ASSERT_TRUE(EsperaJanela("Venda com Balança"));
        Tecla(TeclaDoPasso(passos, 7, 1));
        Digita(Codigo(passos, 7, 0));
        Tecla(TeclaDoPasso(passos, 7, 2));
        Tecla(TeclaDoPasso(passos, 7, 3));
        ASSERT_TRUE(Espera([&] { return NaFita(inicioCupom, "\n003 " + Codigo(passos, 7, 0) + " "); },
                           "item 3 (weighed) on the tape"));
        ASSERT_TRUE(principal("after the weighed item"));
        // The simulated scale's 1,250 kg at 1,87 the kg: 2,3375, charged 2,34.
        const std::string fita = Fita();
        const size_t pesado = fita.find("\n1,250 KG X 1,87 ", inicioCupom);
        ASSERT_NE(pesado, std::string::npos) << fita.substr(inicioCupom);
        const std::string linha = fita.substr(pesado + 1, fita.find('\n', pesado + 1) - pesado - 1);
        EXPECT_EQ(linha.substr(linha.find_last_of(' ') + 1), "2,34") << linha;
    }

    // 8. F8, F8 to the cancellations, the choice README names ("Item") by its
    // letter, the number typed as it stands, OK (Return); the supervisor's
    // name and password; the item is cancelled on the tape.
    {
        SCOPED_TRACE("passo 8");
        Tecla(TeclaDoPasso(passos, 8, 0));
        ASSERT_TRUE(EsperaJanela("Painel de Controle"));
        Tecla(TeclaDoPasso(passos, 8, 1));
        Tecla(escolhaCancelamento);
        const std::string numero = Codigo(passos, 8, 0);
        Digita(numero);
        Tecla("Return");
        ASSERT_TRUE(EsperaJanela("Autorização")) << "the supervisor is asked";
        Digita(Codigo(passos, 8, 1));
        Tecla("Tab");
        Digita(Codigo(passos, 8, 2));
        Tecla("Return");
        char linha[32];
        std::snprintf(linha, sizeof linha, "CANCELAMENTO ITEM %03d", std::atoi(numero.c_str()));
        ASSERT_TRUE(Espera([&] { return NaFita(inicioCupom, linha); }, linha));
        ASSERT_TRUE(principal("after the cancellation"));
    }

    // 9. F6, the amount and "d", F9: the coupon closes in cash. The amount
    // worked from the seed's prices: step 5's 3 x 2,98 = 8,94, step 6's 3,35,
    // step 7's 2,34, less the item step 8 cancels (item 1): 5,69.
    {
        SCOPED_TRACE("passo 9");
        const long itens[] = {std::atol(Codigo(passos, 5, 1).c_str()) * PrecoDoSeed(Codigo(passos, 5, 0)),
                              PrecoDoSeed(Codigo(passos, 6, 0)), kPesado1001};
        const size_t cancelado = static_cast<size_t>(std::atoi(Codigo(passos, 8, 0).c_str()));
        ASSERT_TRUE(cancelado >= 1 && cancelado <= 3) << "README, passo 8: item " << cancelado;
        const std::string total = Figura(itens[0] + itens[1] + itens[2] - itens[cancelado - 1]);
        EXPECT_EQ(total, "5,69");
        Tecla(TeclaDoPasso(passos, 9, 0));
        ASSERT_TRUE(EsperaJanela("Finalização da Venda - Resumido"));
        Digita(total + Codigo(passos, 9, 0));
        Tecla(TeclaDoPasso(passos, 9, 1));
        ASSERT_TRUE(Espera([&] { return Documentos("CF").size() == 1; }, "the coupon's end"));
        ASSERT_TRUE(principal("after the cash payment"));
        const std::string cupom = Documentos("CF")[0].texto;
        EXPECT_NE(cupom.find("TOTAL R$"), std::string::npos) << cupom;
        EXPECT_NE(cupom.find("Dinheiro"), std::string::npos) << cupom;
        EXPECT_EQ(Linha(cupom, "TOTAL R$"), total) << cupom;
        EXPECT_EQ(cupom.find("TROCO"), std::string::npos) << cupom;
        EXPECT_NE(cupom.find(Codigo(passos, 4, 0)), std::string::npos) << "the customer typed in step 4\n" << cupom;
        EXPECT_NE(cupom.find("CANCELAMENTO ITEM 001"), std::string::npos) << cupom;
    }

    // 9, by card: step 5's product sold again, F6, the amount and "r", F8 in
    // the card list, F9 in the closing, the administrator's code in dialog
    // 130 and OK (Return): the coupon paid by card, the TEF receipt after it.
    {
        SCOPED_TRACE("passo 9, cartão");
        const std::vector<std::string>& codigos = passos[8].codigos;
        const auto cartao = std::find(codigos.begin(), codigos.end(), "r");
        const auto administradora =
            std::find_if(codigos.begin(), codigos.end(), [](const std::string& c) { return c.rfind("CLI", 0) == 0; });
        ASSERT_TRUE(cartao != codigos.end() && administradora != codigos.end())
            << "README, passo 9: sem a letra do cartão ou o código da administradora";
        const size_t inicio = Fita().size();
        Tecla(campoProduto);
        Digita(Codigo(passos, 5, 0));
        Tecla(TeclaDoPasso(passos, 5, 0));
        Tecla(TeclaDoPasso(passos, 5, 1));
        ASSERT_TRUE(Espera([&] { return NaFita(inicio, "\n001 " + Codigo(passos, 5, 0) + " "); }, "the card coupon's item"));
        ASSERT_TRUE(principal("after the card coupon's item"));
        const std::string total = Figura(PrecoDoSeed(Codigo(passos, 5, 0)));   // one unit: 2,98
        Tecla(TeclaDoPasso(passos, 9, 0));
        ASSERT_TRUE(EsperaJanela("Finalização da Venda - Resumido"));
        const std::string fechamento = m_ultima;
        Digita(total + *cartao);
        ASSERT_TRUE(EsperaJanela("Cartão de Crédito")) << "the card list";
        Tecla(TeclaDoPasso(passos, 9, 2));
        ASSERT_TRUE(EsperaFocoEm(fechamento, "the closing again, after the card list"));
        Tecla(TeclaDoPasso(passos, 9, 3));
        ASSERT_TRUE(EsperaJanela("Administradora Cartão")) << "dialog 130";
        Digita(*administradora);
        Tecla("Return");
        ASSERT_TRUE(Espera([&] { return Documentos("CF").size() == 2 && Documentos("CD").size() == 1; },
                           "the card coupon and the TEF receipt"));
        ASSERT_TRUE(principal("after the card payment"));
        const std::string cupom = Documentos("CF")[1].texto;
        EXPECT_NE(cupom.find("Cartão Crédito"), std::string::npos) << cupom;
        EXPECT_EQ(Linha(cupom, "TOTAL R$"), total) << cupom;
        EXPECT_GT(Documentos("CD")[0].coo, Documentos("CF")[1].coo) << "the receipt prints after the coupon";
    }

    // 10. The manager takes the till back as in step 3, then the Z: Yes to
    // the closing, the Mapa Resumo closed ("Fechar"), Yes to sending the
    // day's movements; the till ends and the VNC server with it.
    {
        SCOPED_TRACE("passo 10");
        ASSERT_TRUE(trocaOperador(Codigo(passos, 1, 1), Codigo(passos, 1, 2), 3));
        Menu(passos[9].citacoes.at(0));
        ASSERT_TRUE(EsperaJanela("Fechamento do Dia (Redução Z)"));
        Tecla("s");
        ASSERT_TRUE(Espera([&] { return Documentos("RZ").size() == 1; }, "the Z on the printer", 120));
        ASSERT_TRUE(EsperaJanela("Tovra ECF - Duplano")) << "the check of the Z's figures";
        Tecla("Return");
        ASSERT_TRUE(EsperaJanela("Mapa Resumo"));
        Tecla("alt+f");
        ASSERT_TRUE(EsperaJanela("Tovra ECF - Duplano")) << "the question to send the movements";
        Tecla("s");
        ASSERT_TRUE(EsperaJanela("Tovra ECF Duplano")) << "the movements sent";
        Tecla("Return");
        ASSERT_TRUE(Espera([&] { return Terminou(); }, "the till's end", 120, false));
        EXPECT_TRUE(WIFEXITED(m_estado) && WEXITSTATUS(m_estado) == 0) << Le(m_saida);
        EXPECT_TRUE(Espera([&] { return Foco().id.empty(); }, "the VNC display's end", 30, false));
    }
}
