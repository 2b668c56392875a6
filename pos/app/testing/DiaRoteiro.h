#pragma once
// A whole day at the till, scripted: the real program (CVendaroApp with its
// main window, sales screen and dialogs) driven offscreen by QTest key and
// mouse events, message boxes answered by rules, the printer's and the TEF
// manager's waits turned into passes of the simulated TEF manager, the
// simulated scale answering on a pseudo-terminal for each run, the clock
// pinned inside 2026.
//
// The day is an ordered list of named steps. Each run starts the program on
// the prepared root (its start recovers whatever a killed run left), runs
// the steps asked and writes the number of steps done to
// $ZT_ROOT/dia/progresso after each, so a program killed anywhere can be
// started again and go on from the step after the last one recorded.
//
//     CDiaRoteiro dia({"Daruma"});
//     dia.PreparaMaquina();              // once per ZT_ROOT
//     dia.Executa(0, CDiaRoteiro::Passos().size());
//
// A QApplication must exist. Failures are collected (Falhas()), never thrown.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One printer brand as the printer configuration dialog chooses it.
struct SMarcaDia {
    const char* nome;          // "Bematech"
    const char* modelo;        // the registry's "Modelo"
    const char* pastaEstado;   // the simulated printer's folder under ecfsim/
    const char* serie;         // the simulated printer's serial number
    // The simulated printer's control line that makes it refuse the linked
    // receipt the TEF receipt is printed in (null: the day's refused-receipt
    // sale is paid by card as any other).
    const char* recusaVinculado = nullptr;
};
const std::vector<SMarcaDia>& MarcasDia();
// The brand of that name; null for an unknown one.
const SMarcaDia* MarcaDia(const std::string& nome);

struct SOpcoesDia {
    std::string marca = "Bematech";
    // Folder where the screens' pictures are written (empty: none).
    std::string pastaFotos;
    // The day's date: the pinned one (15 June 2026) this many days later,
    // for a day that follows other days' closings on the same machine. The
    // printer's clock is the caller's (RelogioImpressoraDia).
    int diasDepois = 0;
    // A step a killed run may have left done without recording it (the
    // program's start finished its work): when this answers true for the
    // step about to run, the step is recorded as done instead of run again.
    std::function<bool(const std::string& passo)> passoFeito;
    // A shop's central database (zt-instala --base-central): the installation
    // names it and the demo is loaded only while it holds no company, as
    // ./run.sh does. Empty: the embedded database.
    std::string baseCentral;
    // The installation is made already (zt-instala run as the operator runs
    // it, its printer chosen there): the preparation runs the installer again
    // as ./run.sh does (no connection, no printer: both kept) and sets no
    // printer; `marca` must be the installed printer's brand.
    bool instalado = false;
    // Coupon 3 types the prepared pre-sale's number even when it is no longer
    // open (another till may be selling it); refused, it sells the next open one.
    bool preVendaDisputada = false;
    // With it, a folder the tills of the shop share: coupon 3's first read of
    // the pre-sale waits (20 s at most) until every till named in
    // `caixasBarreira` has read it too, so they all take it after reading it
    // open.
    std::string barreiraPreVenda;
    int caixasBarreira = 2;
    // Coupon 3 is closed while the central database does not answer (this
    // till's connection points at a closed port from the payment to the end
    // of the step).
    bool semBaseNoFechamentoCupom3 = false;
    // The last coupon's cancellation (step cancela-ultimo) is a customer's:
    // CLI1001 typed, paid by cheque (posted to his financial position), then
    // cancelled while the central database does not answer (this till's
    // connection points at a closed port during the cancellation).
    bool clienteCanceladoSemBase = false;
    // Switches the program is started with besides the export folder ("/EDEMO").
    std::vector<std::string> linhaComando;
    // The bridge's login, whenever the program asks for one (a start with the
    // company on the command line and no session opens it with a login), is
    // the manager's, as he types it.
    bool loginGerente = false;
    // Called once the program has started (its start's recovery done),
    // before the first step: e.g. a printer silent at the start answers again.
    std::function<void()> depoisDoInicio;
    // Called as each step begins (its name), before its first gesture.
    std::function<void(const std::string& passo)> aoComecarPasso;
    // Called after each step run (its name), whether it passed or failed: a
    // check of what the step left (e.g. its coupon on the printer's journal),
    // its failure's text (empty: none). A failure fails the step.
    std::function<std::string(const std::string& passo)> depoisDoPasso;
    // The soak's own sales, before the day's closing (without it those
    // steps do nothing): an instalment plan whose first instalment is paid
    // in cash with change and the others by ticket ("parcelas-troco"), a
    // coupon paid by cheque and cash in the summary window
    // ("cheque-resumido"), and
    // two coupons opened at 23:58 and paid at 00:01 the next day, one by
    // card and one in cash ("meia-noite"); the clocks go back to the day's
    // hour after it. Then a bill paid by TEF from the administrative menu
    // ("contas-tef", dia_roteiro::PagaContaTEF).
    bool vendasDoSoak = false;
};

// A program started with these environment values (stdout and stderr
// appended to `saida` when given); its process id, or -1.
pid_t IniciaPrograma(const std::string& caminho, const std::vector<std::string>& argumentos,
                     const std::map<std::string, std::string>& ambiente = {}, const std::string& saida = "");
// Its exit code once it ended; -SIGNAL when a signal ended it.
int EsperaPrograma(pid_t pid);

// The simulated printer's clock line ("clock yyyy-mm-dd hh:mm:ss\n") of the
// day that many days after the pinned one, at the hour the day starts.
std::string RelogioImpressoraDia(int diasDepois);

// The Z reductions the simulated printer of that folder under ecfsim/ made
// (its CRZ counter; 0 without a state).
long ReducoesZImpressora(const std::string& pasta);

// What the day sells and pays, for the checks that follow it.
namespace dia_roteiro {
// The demo's users (data/demo/usuarios.txt) as the README names them: the
// manager opens the company and the day, supplies, withdraws and closes the
// day; he hands the till to the cashier for the sales (an operator change)
// and takes it back; the supervisor authorises what the cashier may not do
// alone (a unit discount, a cancellation).
inline constexpr const char* kGerente = "GERENTE";
inline constexpr const char* kSenhaGerente = "gerente123";
inline constexpr uint16_t kCodigoGerente = 1;
inline constexpr const char* kCaixa = "CAIXA";
inline constexpr const char* kSenhaCaixa = "caixa123";
inline constexpr uint16_t kCodigoCaixa = 2;
inline constexpr const char* kSupervisor = "SUPERVISOR";
inline constexpr const char* kSenhaSupervisor = "super123";
inline constexpr long long kAberturaCentavos = 10000;   // opening cash 100,00
inline constexpr long long kSuprimentoCentavos = 100000;  // supply 1.000,00, typed "1.000"
inline constexpr long long kSangriaCentavos = 3000;     // withdrawal 30,00
inline constexpr int kCupons = 7;                       // fiscal coupons opened in the day
inline constexpr int kCuponsVendidos = 6;               // of them, closed with a payment
// Of them, cancelled after their closing: the last coupon from the control
// panel, and (on a brand whose linked receipt the day refuses) the card sale
// whose receipt was not printed.
inline constexpr int kCuponsCanceladosDepois = 2;
// Coupon 3's pre-sale in the central database: number 1 of June 2026
// (typed "0626-000001"), condition 2 in two instalments (cheque, ticket).
inline constexpr uint32_t kPosicaoPreVenda = 1;
inline constexpr uint16_t kMesPreVenda = 6, kAnoPreVenda = 2026;
// Coupon 2's card administrator (a customer of the demo), typed in dialog 130.
inline constexpr const char* kAdministradoraCartao = "CLI1012";
// Coupon 3's cheque as its step types it on the cheques page (the bank
// chosen over the page's first, the city over the company's).
inline constexpr const char* kChequeBanco = "237";
inline constexpr const char* kChequeAgencia = "12345-6";
inline constexpr const char* kChequeConta = "1234567-890";
inline constexpr const char* kChequeSerie = "AB";
inline constexpr const char* kChequeNumero = "000123";
inline constexpr const char* kChequeTitular = "Ana Silva";
inline constexpr const char* kChequeCPF = "12345678909";
inline constexpr const char* kChequeCidade = "Campinas";
inline constexpr const char* kChequeTelefone = "1932345678";
// Coupon 3's customer (pointer 1), typed by the operator in the customer field.
inline constexpr const char* kClientePreVenda = "CLI1001";
}  // namespace dia_roteiro

class CDiaRoteiro {
public:
    explicit CDiaRoteiro(SOpcoesDia opcoes);
    ~CDiaRoteiro();
    CDiaRoteiro(const CDiaRoteiro&) = delete;
    CDiaRoteiro& operator=(const CDiaRoteiro&) = delete;

    // The day's steps in order ("abertura-empresa", "abertura-dia", "cupom-1" ...).
    static const std::vector<std::string>& Passos();
    // The position of step `nome` in Passos() (Passos().size() when none has that name).
    static size_t IndicePasso(const std::string& nome);
    // The number of steps done as recorded under ZT_ROOT (0 when none).
    static size_t PassosFeitos();
    // What the running day is doing: "inicio" while the program starts (and
    // recovers what a killed run left), then the step's name, "fim" at its end.
    static std::string PassoEmCurso();

    // The machine as ./run.sh leaves it, on the chosen brand: the till
    // installed (zt-instala), the printer chosen through "Modelo" with its
    // maker's settings, the demo company loaded by zt-centraldb-demo from
    // data/demo/usuarios.txt and changed in nothing, the servers registered,
    // the TEF manager's folders; besides, a customer's pre-sale stored in the
    // central database as the back office stores one. False with the failure
    // recorded.
    bool PreparaMaquina();
    // The central database changed as the back office changes it between
    // runs: each statement run in order. False with the failure recorded.
    bool AlteraBaseCentral(const std::vector<std::string>& comandos);

    // Starts the program and runs the steps [de, ate), then ends it. Stops
    // at the first failing step. True when every step asked passed.
    bool Executa(size_t de, size_t ate);
    // Starts the program, runs the day's first `ate` steps, then `passo` (a
    // test's own step on the same running program: DiaRoteiroEstado.h gives
    // its state and the operator's gestures), then ends it. True when all passed.
    struct Estado;
    bool ExecutaCom(size_t ate, const std::function<bool(Estado&)>& passo);
    // The steps after the last one recorded, to the end of the day.
    bool Continua() { return Executa(PassosFeitos(), Passos().size()); }
    // The same, then `passo` on the same running program.
    bool ContinuaCom(const std::function<bool(Estado&)>& passo) {
        return Roda(PassosFeitos(), Passos().size(), passo);
    }

    const std::vector<std::string>& Falhas() const;
    // Every message box shown, "caption | text" (UTF-8), in order.
    std::vector<std::string> CaixasMostradas() const;

private:
    bool Roda(size_t de, size_t ate, const std::function<bool(Estado&)>& extra);
    bool InstalaProgramas(const std::map<std::string, std::string>& ambiente);
    std::unique_ptr<Estado> m;
};
