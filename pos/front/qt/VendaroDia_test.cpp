// The fiscal day against the simulated Bematech printer on COM1 and the
// bridge over an embedded central database: day opening, supply and
// withdrawal, printer information, the Mapa Resumo dialog (on a fake window
// and typed into the real one), the killed closings, the document's day
// commands and their progress. The closing's own tests, which need no
// window, are in pos/front/FechamentoDia_test.cpp.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/errors/PontoMorte.h"
#include "foundation/errors/PontosMorteCaixa.h"
#include "foundation/errors/ZTMensagem.h"
#include "platform/win/BlockInput.h"
#include "platform/win/FileShare.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/FechamentoDia.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/qt/VendaroDiaQt.h"
#include "pos/front/testing/DiaFiscalTeste.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"

namespace {

// ---------------------------------------------------------------- rules without a printer

TEST(HorarioVeraoTeste, TheDaylightSavingQuestionOfEachDate) {
    // The limits are plain day counts, so any two numbers will do. The answers are 1 to leave, 2
    // to enter and 0 for no question; the neighbours 299 and 199 ask nothing, which shows the
    // comparison is with the exact date.
    const WORD inicio = 200, fim = 300;
    EXPECT_EQ(PerguntaHorarioVerao(true, fim, inicio, fim), 1);        // in it, on the end date: leave
    EXPECT_EQ(PerguntaHorarioVerao(false, inicio, inicio, fim), 2);    // out of it, on the start date: enter
    EXPECT_EQ(PerguntaHorarioVerao(false, fim, inicio, fim), 0);       // out of it, on the end date: none
    EXPECT_EQ(PerguntaHorarioVerao(true, fim - 1, inicio, fim), 0);
    EXPECT_EQ(PerguntaHorarioVerao(false, inicio - 1, inicio, fim), 0);
}

// ---------------------------------------------------------------- day opening

TEST_F(DiaFiscalTeste, OpeningADayAlreadyOpenShowsItsDateAndPrintsNothing) {
    Prepara();
    // A fatal assertion inside Prepara returns only from Prepara, so the test has to look for it
    // and leave by itself.
    if (HasFatalFailure()) return;
    // Opens the day straight on the printer, without the dialog, so that the dialog below meets a
    // day already open.
    ASSERT_TRUE(AberturaDoDia());
    char antes[8] = {}, depois[8] = {};
    // The coupon number is taken before and after: equal numbers show that the refused opening
    // used up no document on the printer.
    ASSERT_TRUE(NumeroCupom(antes));
    CVendaroAberturaDia dialogo(*m_logica, m_logica->ExecutaDialogoDia());
    EXPECT_EQ(dialogo.Executa(), 1);
    // No dialog number was recorded, so the opening is refused before its window is run at all.
    EXPECT_TRUE(m_executor.ids.empty());
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text,
              "Data do Movimento: 14/12/2026\n\nNão é possivel efetuar abertura do dia, pois já existem movimentos "
              "nesse ECF para esse dia.");
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF - Duplano - Abertura do Dia.");
    ASSERT_TRUE(NumeroCupom(depois));
    EXPECT_STREQ(antes, depois);
}

TEST_F(DiaFiscalTeste, OpeningWithCashPrintsTheReadingThenTheSupply) {
    Prepara();
    if (HasFatalFailure()) return;
    // Stands for the operator: types 50,00 and presses OK in the fake window.
    m_executor.acoes = {OK("50,00")};
    CVendaroAberturaDia dialogo(*m_logica, m_logica->ExecutaDialogoDia());
    EXPECT_EQ(dialogo.Executa(), IDOK);
    const std::string fita = Fita();
    const size_t x = fita.find("LEITURA X"), s = fita.find("SUPRIMENTO");
    ASSERT_NE(x, std::string::npos);
    ASSERT_NE(s, std::string::npos);
    // Both texts must be on the tape and in this order, as the supply belongs to a day that the
    // reading has opened.
    EXPECT_LT(x, s);
    // Kinds of the COO log as these tests show them: the opening leaves 2 and 1, a supply adds 3
    // and a withdrawal 4.
    EXPECT_EQ(TiposLog(), (std::vector<int>{2, 1, 3}));
    CaixasDestravadas();
}

TEST_F(DiaFiscalTeste, OpeningWithoutCashHasNoSupply) {
    Prepara();
    if (HasFatalFailure()) return;
    m_executor.acoes = {OK("0,00")};
    CVendaroAberturaDia dialogo(*m_logica, m_logica->ExecutaDialogoDia());
    EXPECT_EQ(dialogo.Executa(), IDOK);
    // Zero is accepted here and means no opening cash, unlike in the supply dialog, which refuses
    // it.
    EXPECT_EQ(Conta(Fita(), "SUPRIMENTO"), 0u);
    EXPECT_EQ(TiposLog(), (std::vector<int>{2, 1}));
}

TEST_F(DiaFiscalTeste, AFailedOpeningSupplyIsRetriedAloneByTheSecondOK) {
    Prepara();
    if (HasFatalFailure()) return;
    // The simulated printer fails the next supply command and, because of once, accepts the one
    // after it.
    Controle("fail Bematech_FI_Suprimento 0 once\n");
    // Two actions for one dialog: the first OK opens the day but loses the supply, and the second
    // is pressed in the same window, which stayed open.
    m_executor.acoes = {OK("50,00"), OK("50,00")};
    CVendaroAberturaDia dialogo(*m_logica, m_logica->ExecutaDialogoDia());
    EXPECT_EQ(dialogo.Executa(), IDOK);
    const std::string fita = Fita();
    // One reading on the tape shows the second OK did not open the day again; repeating the whole
    // operation would print two.
    EXPECT_EQ(Conta(fita, "LEITURA X"), 1u);
    EXPECT_EQ(Conta(fita, "SUPRIMENTO"), 1u);
    EXPECT_EQ(TiposLog(), (std::vector<int>{2, 1, 3}));
    ASSERT_GE(m_caixas->count(), 1u);
    // The failure's box is the first one shown, from the first OK.
    EXPECT_EQ(m_caixas->shown()[0].text, CarregaMensagem(222, "JQ"));
}

TEST_F(DiaFiscalTeste, OpeningOnTheDaylightSavingStartOffersTheChangeAndYesProgramsIt) {
    Prepara();
    if (HasFatalFailure()) return;
    REG_DPL_CONTROLE& c = m_app->GetControle();
    // The start is set to the printer's own date, 14/12/2026, with the printer still out of
    // daylight saving: the case that PerguntaHorarioVerao answers with 2.
    c.iInicioHorarioVerao = TextoParaDMA("14/12/2026");
    c.iFimHorarioVerao = TextoParaDMA("20/12/2026");
    m_executor.acoes = {OK("0,00")};
    CVendaroAberturaDia dialogo(*m_logica, m_logica->ExecutaDialogoDia());
    EXPECT_EQ(dialogo.Executa(), IDOK);
    ASSERT_GE(m_caixas->count(), 1u);
    const auto caixa = m_caixas->shown()[0];
    EXPECT_EQ(caixa.text,
              "Prezado usuário.\n\nO sistema está programado para entrar no horário de verão a partir desta data."
              "Data e Hora atual da Impressora: 14/12/2026 - 10:20:30\n\nDeseja proceder com a mudança agora?");
    EXPECT_EQ(caixa.caption, "Tovra ECF - Horário de Verão");
    bool verao = false;
    // Asked of the printer itself, so it proves the change was programmed there and not merely
    // accepted on screen.
    ASSERT_TRUE(VerificaImpHorVerao(&verao));
    EXPECT_TRUE(verao);
    // Changing the clock leaves no entry of its own in the log.
    EXPECT_EQ(TiposLog(), (std::vector<int>{2, 1}));
}

// ---------------------------------------------------------------- supply and withdrawal

TEST_F(DiaFiscalTeste, SupplyReadsBrazilianGroupingAndRefusesAnyOtherText) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AberturaDoDia());
    // Three ways to fail: dots that do not group by three, letters, and a comma followed by three
    // decimals where money has two.
    for (const char* texto : {"1.0.0", "abc", "1,234"}) {
        SCOPED_TRACE(texto);
        // Emptied in each round so that the count of one box below belongs to this text alone.
        m_caixas->Clear();
        const std::string antes = Fita();
        m_executor.acoes = {OK(texto)};
        CVendaroSuprimento dialogo(*m_logica);
        // The refused OK leaves the dialog open; with no further action it ends as cancelled, so
        // IDCANCEL here means that OK did not close it.
        EXPECT_EQ(m_executor.Executa(dialogo), IDCANCEL);
        ASSERT_EQ(m_caixas->count(), 1u);
        EXPECT_NE(m_caixas->last().text.find(std::string("Valor inválido: \"") + texto), std::string::npos);
        // The focus goes back to the value field, once, so the operator can correct the text at
        // once.
        EXPECT_EQ(m_executor.tela.focos, std::vector<int>{ctlDia::Valor});
        EXPECT_EQ(Fita(), antes);
    }
    EXPECT_TRUE(TiposLog().empty());
    // The dot groups thousands, so this must be read as one thousand and not as 1,00 with extra
    // zeros.
    m_executor.acoes = {OK("1.000")};
    CVendaroSuprimento dialogo(*m_logica);
    EXPECT_EQ(m_executor.Executa(dialogo), IDOK);
    const std::string fita = Fita();
    const size_t suprimento = fita.find("SUPRIMENTO");
    ASSERT_NE(suprimento, std::string::npos) << fita;
    // Cuts the tape from the word SUPRIMENTO to the end of its line, so an equal amount printed
    // elsewhere cannot satisfy the check.
    const std::string linha = fita.substr(suprimento, fita.find('\n', suprimento) - suprimento);
    // One thousand, as the printer writes it (no grouping on its tape).
    EXPECT_NE(linha.find(" 1000,00"), std::string::npos) << linha;
    EXPECT_EQ(TiposLog(), (std::vector<int>{3}));
}

TEST_F(DiaFiscalTeste, SupplyOfOneCentIsAcceptedAndZeroRefusedUntouched) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AberturaDoDia());
    const std::string antes = Fita();
    {
        // Zero reads well as a value, so it gets message 223 and not the box for invalid text.
        m_executor.acoes = {OK("0,00")};
        CVendaroSuprimento dialogo(*m_logica);
        EXPECT_EQ(m_executor.Executa(dialogo), IDCANCEL);
        ASSERT_EQ(m_caixas->count(), 1u);
        EXPECT_EQ(m_caixas->last().text, CarregaMensagem(223, "JQ"));
        EXPECT_EQ(Fita(), antes);
    }
    // The smallest amount above zero must pass: the limit is greater than zero, with no minimum of
    // its own.
    m_executor.acoes = {OK("0,01")};
    CVendaroSuprimento dialogo(*m_logica);
    EXPECT_EQ(m_executor.Executa(dialogo), IDOK);
    EXPECT_EQ(Conta(Fita(), "SUPRIMENTO"), 1u);
    EXPECT_EQ(TiposLog(), (std::vector<int>{3}));
}

TEST_F(DiaFiscalTeste, WithdrawalShowsCashLessChangeLessWithdrawalsAndAFailureKeepsItOpen) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AberturaDoDia());
    // CY counts ten-thousandths, so 50,00 is 500000 and the 10,00 withdrawn below is 100000.
    ASSERT_TRUE(Suprimento(CY{.int64 = 500000}, "Dinheiro"));   // 50,00
    VendaTresAliquotas();                                        // 30,00 paid, 8,90 change
    ASSERT_TRUE(Sangria(CY{.int64 = 100000}));                   // 10,00
    char dinheiro[64] = {}, troco[64] = {};
    ASSERT_TRUE(ValorFormaPagamento("Dinheiro", dinheiro));
    // The simulated printer has no form "Troco": unreadable, it counts 0.
    const int64_t trocado = ValorFormaPagamento("Troco", troco) ? ValorTextoImpressora(troco) : 0;
    // The expected figure is built from the printer's own totals: cash received, less change, less
    // the 10,00 already withdrawn, all in ten-thousandths.
    const int64_t esperado = ValorTextoImpressora(dinheiro) - trocado - 100000;
    // Guards the test itself: without cash left, the dialog would have nothing to offer and the
    // checks after it would prove little.
    EXPECT_GT(esperado, 0);

    Controle("fail Bematech_FI_Sangria 0\n");
    m_executor.acoes = {OK("5,00")};
    CVendaroSangria dialogo(*m_logica);
    EXPECT_EQ(m_executor.Executa(dialogo), IDCANCEL);
    // The amount is compared as the text the window shows, so its formatting is checked along with
    // the sum.
    EXPECT_EQ(m_executor.tela.textos[ctlDia::Disponivel], TextoDoValor(esperado));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(221, "JQ"));
    // The supply and withdrawal made directly on the printer above left no entry, and neither does
    // the failed one: an entry comes only once the dialog's operation has succeeded.
    EXPECT_EQ(TiposLog(), std::vector<int>{});

    m_executor.acoes = {OK("5,00")};
    CVendaroSangria outra(*m_logica);
    EXPECT_EQ(m_executor.Executa(outra), IDOK);
    EXPECT_EQ(TiposLog(), (std::vector<int>{4}));
}

// The day's dialogs wait for the printer once it is identified: when it then
// misses a check, "Impressora não responde. Tentar novamente?" is asked in the
// suite's box. No, or the box closed without an answer (the question reads it
// as No), leaves the dialog open with nothing printed; Yes asks the printer
// again and the operation prints.
TEST_F(DiaFiscalTeste, PrinterMissingACheckAfterIdentificationAsksAndOnlyYesGoesOn) {
    Prepara();
    if (HasFatalFailure()) return;
    // The test gives its own answer to this question, one queued for each case below.
    m_caixas->RemoveText(kTextoImpressoraNaoResponde);
    enum class Dialogo { Abertura, Suprimento, Sangria };
    struct Caso {
        const char* nome;
        Dialogo dialogo;
        int resposta;
        // Tells both outcomes of a case: true means the dialog ends with IDOK and the tape grows,
        // false that it is cancelled and the tape keeps its size.
        bool imprime;
    };
    // The day is opened by the first Yes, before the supply and withdrawal.
    const Caso casos[] = {
        {"abertura, não", Dialogo::Abertura, IDNO, false},
        {"abertura, fechada", Dialogo::Abertura, IDCANCEL, false},
        {"abertura, sim", Dialogo::Abertura, IDYES, true},
        {"suprimento, não", Dialogo::Suprimento, IDNO, false},
        {"suprimento, fechada", Dialogo::Suprimento, IDCANCEL, false},
        {"suprimento, sim", Dialogo::Suprimento, IDYES, true},
        {"sangria, não", Dialogo::Sangria, IDNO, false},
        {"sangria, fechada", Dialogo::Sangria, IDCANCEL, false},
        {"sangria, sim", Dialogo::Sangria, IDYES, true},
    };
    // The cases share one printer and must run in this order: the third opens the day that the
    // supply and withdrawal cases then work on.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m_caixas->Clear();
        const std::string antes = Fita();
        // Applied only after the clock has been read, so the printer passes its identification and
        // misses the check that follows. The failure happens once, which lets the retry after a
        // Yes succeed.
        m_impressora.controleAposRelogio =
            "clock 2026-12-14 10:20:30\nfail Bematech_FI_VerificaImpressoraLigada 0 once\n";
        m_caixas->QueueAnswer(c.resposta);
        m_executor.acoes = {OK("50,00")};
        int resultado = 0;
        if (c.dialogo == Dialogo::Abertura) {
            CVendaroAberturaDia dialogo(*m_logica, m_logica->ExecutaDialogoDia());
            resultado = dialogo.Executa();
        } else if (c.dialogo == Dialogo::Suprimento) {
            CVendaroSuprimento dialogo(*m_logica);
            resultado = m_executor.Executa(dialogo);
        } else {
            CVendaroSangria dialogo(*m_logica);
            resultado = m_executor.Executa(dialogo);
        }
        // Empty means the script was really put to use; otherwise the case would have passed
        // through without the printer missing any check.
        EXPECT_TRUE(m_impressora.controleAposRelogio.empty());
        // Takes the script away so that a failure left unused cannot strike the next case.
        Controle("");
        EXPECT_EQ(resultado, c.imprime ? IDOK : IDCANCEL);
        ASSERT_GE(m_caixas->count(), 1u);
        // The question has to be the first box; more may follow it, so the count above is only a
        // lower bound.
        const auto pergunta = m_caixas->shown()[0];
        EXPECT_EQ(pergunta.text, "Impressora não responde. Tentar novamente?");
        EXPECT_EQ(pergunta.caption, "Tovra ECF - Duplano");
        EXPECT_EQ(pergunta.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        // Checks both directions at once: a Yes must print something and a No or a closed box must
        // print nothing.
        EXPECT_EQ(Fita().size() > antes.size(), c.imprime);
    }
    // The three Yes cases in order: the opening gives 2 and 1 and its cash of 50,00 gives 3, the
    // supply gives the second 3 and the withdrawal the 4. The six refused cases add nothing.
    EXPECT_EQ(TiposLog(), (std::vector<int>{2, 1, 3, 3, 4}));
}

// ---------------------------------------------------------------- printer information

TEST_F(DiaFiscalTeste, InformationOfASilentPrinterIsEmptyWithErrorForTruncation) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AberturaDoDia());
    // Silenced only after the day is open, so the dialog starts with a configured printer that no
    // longer answers.
    Controle("silent\n");
    CVendaroInfImpres dialogo(*m_logica, nullptr);
    m_executor.Executa(dialogo);
    auto& t = m_executor.tela.textos;
    // The model is shown even though the printer says nothing, so it does not depend on an answer
    // from it.
    EXPECT_FALSE(t[ctlDia::Impressora].empty());
    EXPECT_EQ(t[ctlDia::Truncamento], "<erro>");
    for (int c : {ctlDia::Serie, ctlDia::Firmware, ctlDia::Caixa, ctlDia::Loja, ctlDia::HorarioVerao,
                  ctlDia::DataHoraAtual, ctlDia::DataUltimaZ})
        EXPECT_EQ(t[c], "") << c;
    // The information dialog reports a silent printer by its empty fields and asks the operator
    // nothing.
    EXPECT_EQ(m_caixas->count(), 0u);
}

TEST_F(DiaFiscalTeste, InformationWithPrinterAnsweringShowsItsIdentityAndLastCooEntry) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AberturaDoDia());
    // Makes the last log entry that the dialog is then expected to show.
    m_logica->RegistraLogCOO(2);
    CVendaroInfImpres dialogo(*m_logica, nullptr);
    m_executor.Executa(dialogo);
    auto& t = m_executor.tela.textos;
    EXPECT_EQ(t[ctlDia::Serie], kSerieSimulada);
    EXPECT_EQ(t[ctlDia::Firmware], "01.00.02");
    EXPECT_EQ(t[ctlDia::DataHoraAtual], "14/12/2026 10:20:30");
    EXPECT_EQ(t[ctlDia::DataUltimaZ], "");   // never reduced: no date, no time
    // The first 19 characters are the date (10), a space and the time (8); the COO that follows
    // depends on what was printed and is not compared.
    EXPECT_EQ(t[ctlDia::UltimoCOO].substr(0, 19), "14/12/2026 10:20:30");
    EXPECT_EQ(t[ctlDia::DescricaoUltimoCOO], "");   // no utility library given
}

TEST_F(DiaFiscalTeste, InformationWithoutAConfiguredModelSaysSoForThreeSeconds) {
    Prepara();
    if (HasFatalFailure()) return;
    // An empty model in the registry is what counts as a printer not yet configured.
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraInstalacao, "Modelo", ""), ERROR_SUCCESS);
    CVendaroInfImpres dialogo(*m_logica, nullptr);
    m_executor.Executa(dialogo);
    // Not a single control was written, so the dialog stopped before it filled anything.
    EXPECT_TRUE(m_executor.tela.textos.empty());
    const auto eventos = m_janelas->Eventos();
    // The notice is recorded as a modal window with its time in milliseconds, 3000, and has to be
    // the last window event.
    EXPECT_EQ(eventos.back(), "modal 3000: Impressora ainda não configurada!");
}

// ---------------------------------------------------------------- Mapa Resumo dialog

TEST_F(FechamentoTeste, MapaResumoDialogStoredReadOnlyOpenDayAndEmptyDayReadOnly) {
    Abre();
    if (HasFatalFailure()) return;
    {
        // The open day: empty and read-only.
        CVendaroMapaResumo dialogo(*m_logica);
        // The date is given before the dialog runs, because the day is loaded when the window
        // starts.
        dialogo.SetDataInicial(TextoParaDMA("14/12/2026"));
        m_executor.Executa(dialogo);
        EXPECT_FALSE(dialogo.Editavel());
        EXPECT_TRUE(m_executor.tela.linhas.empty());
    }
    // The closing stores the record of 14/12, which turns the same date from an empty day into a
    // stored one for the next dialog.
    ASSERT_TRUE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    {
        CVendaroMapaResumo dialogo(*m_logica);
        dialogo.SetDataInicial(TextoParaDMA("14/12/2026"));
        m_executor.Executa(dialogo);
        EXPECT_FALSE(dialogo.Editavel());
        // A number other than zero shows that the figures come from a stored record.
        EXPECT_NE(dialogo.Registro(), 0);
        ASSERT_EQ(m_executor.tela.linhas.size(), 5u);
        EXPECT_EQ(m_executor.tela.linhas[0], (std::vector<std::string>{"18,00", "10,00", "ICMS"}));
        // The ISS rate comes after the ICMS ones in the same list, told apart by the third column.
        EXPECT_EQ(m_executor.tela.linhas[4], (std::vector<std::string>{"5,00", "7,77", "ISS"}));
        EXPECT_EQ(m_executor.tela.textos[ctlDia::ImpostoICMS], "2,19");
        // A stored day can be looked at but not stored again, so OK is disabled along with the
        // typing.
        EXPECT_FALSE(m_executor.tela.habilitados[ctlDia::OK]);
    }
    {
        // A past day without coupons.
        CVendaroMapaResumo dialogo(*m_logica);
        // This day has no stored record either; what keeps it read-only is the lack of coupons, as
        // the day of 12/12 in the next test shows.
        dialogo.SetDataInicial(TextoParaDMA("10/12/2026"));
        m_executor.Executa(dialogo);
        EXPECT_FALSE(dialogo.Editavel());
    }
}

TEST_F(FechamentoTeste, MapaResumoOfAPastDayWithCouponsIsTypedAndAWriteDeniedFileKeepsItOpen) {
    Prepara();
    if (HasFatalFailure()) return;
    // Coupons on a past day without a record are what make that day open for typing.
    ASSERT_NO_FATAL_FAILURE(GravaCupomDoDia12());
    CVendaroMapaResumo dialogo(*m_logica);
    dialogo.SetDataInicial(TextoParaDMA("12/12/2026"));
    {
        // Share mode 0 keeps the file to this handle, so the store fails to open it. The lock ends
        // with this block, which lets the second run below succeed.
        SharedFile trava = SharedFile::Open(Arquivo(ARQ_DPL_MAPA_RESUMO), GENERIC_READ, 0, OPEN_ALWAYS);
        ASSERT_TRUE(trava.valid());
        m_executor.acoes = {[](CDialogoDia& d, CTelaDialogoDiaFalsa& t) {
            t.textos[ctlDia::VendaLiquida] = "21,10";
            // The row is chosen before the base is typed, since OnAlterar writes the typed base
            // into the selected row.
            t.selecionada = 0;
            static_cast<CVendaroMapaResumo&>(d).OnSelecionaLinha();
            t.textos[ctlDia::Valor] = "10,00";
            static_cast<CVendaroMapaResumo&>(d).OnAlterar();
            d.OnOK();
        }};
        EXPECT_EQ(m_executor.Executa(dialogo), IDCANCEL);
        EXPECT_TRUE(dialogo.Editavel());
        // The changed row is still in the list after the failed store, so the operator does not
        // lose what was typed.
        EXPECT_EQ(m_executor.tela.linhas[0], (std::vector<std::string>{"18,00", "10,00", "ICMS"}));
        EXPECT_EQ(m_caixas->last().text, "Não foi possível gravar o Mapa Resumo na base de dados Local.");
        EXPECT_TRUE(Mapas().empty());
    }
    // The same dialog object runs again, now with the file free; this time only the net sale is
    // typed.
    m_executor.acoes = {[](CDialogoDia& d, CTelaDialogoDiaFalsa& t) {
        t.textos[ctlDia::VendaLiquida] = "21,10";
        d.OnOK();
    }};
    EXPECT_EQ(m_executor.Executa(dialogo), IDOK);
    const auto mapas = Mapas();
    ASSERT_EQ(mapas.size(), 1u);
    // 21,10 in ten-thousandths.
    EXPECT_EQ(mapas[0].vValorContabil, 211000);
    EXPECT_EQ(mapas[0].iDataMovimento, TextoParaDMA("12/12/2026"));
    // The five rates of the day are counted although no base was typed in this run.
    EXPECT_EQ(mapas[0].iQtdAliq, 5);
}

// The window as the operator drives it: a date typed over the date edit and
// confirmed with Enter, values typed into the value edits.
class MapaResumoJanelaTeste : public FechamentoTeste {
protected:
    // Runs the dialog loaded on `dia`; `passos` gets the window once it shows.
    int Executa(const char* dia, std::function<void(QWidget&)> passos) {
        CVendaroMapaResumo dialogo(*m_logica);
        dialogo.SetDataInicial(TextoParaDMA(dia));
        // Fires inside the dialog's modal loop. Capturing by reference is sound because Executa
        // does not return before that loop has ended.
        QTimer::singleShot(0, [&] {
            QWidget* janela = QApplication::activeModalWidget();
            if (!janela) {
                ADD_FAILURE() << "no dialog";
                return;
            }
            passos(*janela);
            // Closes a window the steps left open, since the modal loop would otherwise never
            // return. An IDCANCEL from here therefore tells that no step closed the dialog.
            if (janela->isVisible()) QTest::mouseClick(janela->findChild<QPushButton*>("2"), Qt::LeftButton);
        });
        return ExecutaDialogoDiaQt(dialogo);
    }
    static QLineEdit* Campo(QWidget& janela, int controle) {
        // The object name is the control number, so this finds plain, value and date edits alike.
        auto* e = janela.findChild<QLineEdit*>(QString::number(controle));
        EXPECT_NE(e, nullptr) << controle;
        return e;
    }
    static void Digita(QWidget& janela, int controle, const char* texto) {
        QLineEdit* e = Campo(janela, controle);
        if (!e) return;
        // Moving the focus is part of the step: leaving the date edit this way makes the window
        // load the date in it.
        e->setFocus();
        // Selecting the old text makes the typed keys replace it. They go in as real key events,
        // so the edit applies its own rules to them, which setText would bypass.
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(texto));
    }
    static void Enter(QWidget& janela, int controle) {
        // Sends the key to the edit itself; whether it goes on to the OK button depends on the
        // edit and on the day it shows.
        if (QLineEdit* e = Campo(janela, controle)) QTest::keyClick(e, Qt::Key_Return);
    }
    // What the window shows of the loaded day.
    struct Estado {
        // Read from the net sale edit, which stands for the whole form: it is disabled when the
        // day is read-only.
        bool editavel = false;
        std::string liquida;
        // Stays -1 when the window has no list, which an empty list with its 0 rows could not
        // tell.
        int linhas = -1;
        bool visivel = false;
    };
    // Copies the values out, because the controls are gone once the dialog has returned.
    static Estado Le(QWidget& janela) {
        Estado e;
        QLineEdit* liquida = Campo(janela, ctlDia::VendaLiquida);
        if (liquida) {
            e.editavel = liquida->isEnabled();
            e.liquida = liquida->text().toStdString();
        }
        if (auto* lista = janela.findChild<QTreeWidget*>(QString::number(ctlDia::Lista)))
            e.linhas = lista->topLevelItemCount();
        e.visivel = janela.isVisible();
        return e;
    }
};

// A past day typed in (12/12, with coupons and no Mapa Resumo), then the open
// day typed over its date and Enter. Enter loads that day (read-only) and
// stores nothing; the day's own closing then stores the one record of 14/12.
TEST_F(MapaResumoJanelaTeste, EnterInTheDateLoadsTheTypedDayAndStoresNothing) {
    Abre();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(GravaCupomDoDia12());
    Estado antes, depois;
    const int resultado = Executa("12/12/2026", [&](QWidget& janela) {
        antes = Le(janela);
        Digita(janela, ctlDia::VendaLiquida, "21,10");
        // Only the digits are typed; the date edit has to make 14/12/2026 of them.
        Digita(janela, ctlDia::DataMovimento, "14122026");
        Enter(janela, ctlDia::DataMovimento);
        // Taken before Executa clicks Cancel, so depois.visivel tells whether Enter itself closed
        // the window.
        depois = Le(janela);
    });
    EXPECT_EQ(resultado, IDCANCEL);
    EXPECT_TRUE(antes.editavel);
    EXPECT_FALSE(depois.editavel);
    // The 21,10 typed for 12/12 must not be carried over to the day loaded in its place.
    EXPECT_EQ(depois.liquida, "0,00");
    EXPECT_TRUE(depois.visivel);
    EXPECT_TRUE(Mapas().empty());
    EXPECT_EQ(m_caixas->count(), 0u);
    // OK itself with the open day typed over the loaded one: that day is
    // loaded (read-only, its fields cleared) and nothing is stored.
    CVendaroMapaResumo logica(*m_logica);
    logica.SetDataInicial(TextoParaDMA("12/12/2026"));
    m_executor.acoes = {[](CDialogoDia& d, CTelaDialogoDiaFalsa& t) {
        t.textos[ctlDia::VendaLiquida] = "21,10";
        // The fake window sends no focus event, so here nothing loads the new date before OnOK,
        // which has to notice the change by itself.
        t.textos[ctlDia::DataMovimento] = "14/12/2026";
        d.OnOK();
    }};
    EXPECT_EQ(m_executor.Executa(logica), IDCANCEL);
    EXPECT_FALSE(logica.Editavel());
    EXPECT_EQ(m_executor.tela.textos[ctlDia::VendaLiquida], "0,00");
    EXPECT_TRUE(Mapas().empty());

    ASSERT_TRUE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    const auto mapas = Mapas();
    // One record only, and it is that of the closing: the two attempts above left nothing behind
    // that would add to it or block it.
    ASSERT_EQ(mapas.size(), 1u);
    ComparaComImpressora(mapas[0]);
}

// One past day loaded for typing (11/12), another (12/12) typed over its date
// and Enter: 12/12 is loaded for typing and nothing is stored; the figures
// typed then and Enter store 12/12, once.
TEST_F(MapaResumoJanelaTeste, EnterInTheDateLoadsAPastDayThenOKStoresThatDay) {
    Abre();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(GravaCupomDoDia("11/12/2026"));
    ASSERT_NO_FATAL_FAILURE(GravaCupomDoDia12());
    Estado aberto, carregado;
    // A count the store could not give here, so steps that never ran would fail the check for 0
    // instead of passing it.
    size_t mapasAoCarregar = 99;
    const int resultado = Executa("11/12/2026", [&](QWidget& janela) {
        // A figure for 11/12 that has to disappear when the other day is loaded; it differs from
        // the 21,10 typed later so a mix-up would show.
        Digita(janela, ctlDia::VendaLiquida, "33,00");
        aberto = Le(janela);
        Digita(janela, ctlDia::DataMovimento, "12122026");
        Enter(janela, ctlDia::DataMovimento);
        carregado = Le(janela);
        // Counted between the two Enters, as the second one stores the record.
        mapasAoCarregar = Mapas().size();
        Digita(janela, ctlDia::VendaLiquida, "21,10");
        // In a value edit Enter reaches the default OK button and, with the date unchanged since
        // the load, stores and closes.
        Enter(janela, ctlDia::VendaLiquida);
    });
    EXPECT_TRUE(aberto.editavel);
    EXPECT_EQ(aberto.liquida, "33,00");
    EXPECT_TRUE(carregado.editavel);
    EXPECT_TRUE(carregado.visivel);
    EXPECT_EQ(carregado.liquida, "0,00");
    EXPECT_EQ(carregado.linhas, 5);
    EXPECT_EQ(mapasAoCarregar, 0u);
    EXPECT_EQ(resultado, IDOK);
    const auto mapas = Mapas();
    ASSERT_EQ(mapas.size(), 1u);
    EXPECT_EQ(mapas[0].iDataMovimento, TextoParaDMA("12/12/2026"));
    // 21,10 as typed for 12/12, and not the 330000 that the 33,00 typed for 11/12 would give.
    EXPECT_EQ(mapas[0].vValorContabil, 211000);
    EXPECT_EQ(mapas[0].iQtdAliq, 5);
    EXPECT_EQ(m_caixas->count(), 0u);
}

// ---------------------------------------------------------------- killed closings

class MorteTeste : public FechamentoTeste {
protected:
    // Runs the closing in a child killed at kill point `ponto`; with
    // `pausa`, the child is killed inside the printer's next commit once the
    // point is passed.
    void FechaEMorre(const char* ponto, bool pausa = false) {
        MorreEm(ponto, [this] { m_logica->FechamentoDia().EfetuaFechamentoDia(); }, pausa);
    }
    // Runs `passo` in a child killed at kill point `ponto` (with `pausa`, as
    // above), then starts again as a new program would.
    void MorreEm(const char* ponto, const std::function<void()>& passo, bool pausa = false) {
        // Worked out before the fork, so that parent and child wait on and write the same marker
        // file.
        const std::string marcaPausa = ZtPath("pausa");
        // The child has its own copy of the memory, but the files are shared: what it wrote before
        // its death is what the parent finds, as after a crash of the real program.
        const pid_t filho = fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            AfxSetRegistryKey("ZT Rezoruvi");   // the program's own setting, as a new process makes it
            if (pausa) {
                // Set in the child alone. On reaching the point before the Z it tells the
                // simulated printer to stop inside its next commit and to create the marker there.
                DefineObservadorPontoMorte([this, marcaPausa](const char* nome) {
                    if (std::string(nome) == morte::DiaAntesZ) Controle("pause-commit " + marcaPausa + "\n");
                });
            } else {
                // Also set only in the child, so the parent's own rerun of the closing does not
                // die at the same point.
                setenv("ZT_PONTO_MORTE", ponto, 1);
            }
            passo();
            // Leaves without destructors or the test framework's exit work, which belong to the
            // parent. It is reached only if the kill point was not, and the WIFSIGNALED check then
            // fails the test.
            _exit(0);
        }
        if (pausa) {
            // Waits up to 3000 times 10 ms, 30 seconds, for the marker that shows the child has
            // halted inside the commit.
            for (int i = 0; i < 3000 && !std::filesystem::exists(marcaPausa); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(std::filesystem::exists(marcaPausa));
            // SIGKILL cannot be caught, so the child gets no chance to finish or undo the commit.
            kill(filho, SIGKILL);
        }
        int estado = 0;
        ASSERT_EQ(waitpid(filho, &estado, 0), filho);
        ASSERT_TRUE(WIFSIGNALED(estado));
        EXPECT_EQ(WTERMSIG(estado), SIGKILL);
        // The rerun as a new program: the printer layer started again, input free.
        FinalizaImpressoraFiscal();
        // Clears the pause before the printer starts again; otherwise its next commit would halt
        // the parent too.
        Controle("");
        ASSERT_TRUE(InicializaImpressoraFiscal());
        BlockInput(FALSE);
        m_caixas->Clear();
        // A new logic object knows nothing of the interrupted closing and must rely on the files
        // and the printer.
        NovaLogica();
    }
    // Killed once the Z is made, before its Mapa Resumo is stored: the rerun
    // finds no movement, the next start stores the Mapa Resumo once.
    void MorreDepoisDoZ(const char* ponto) {
        Abre();
        if (HasFatalFailure()) return;
        FechaEMorre(ponto);
        if (HasFatalFailure()) return;
        // The Z has already ended the day's movement, so closing again is refused and makes no
        // second one.
        EXPECT_FALSE(m_logica->FechamentoDia().EfetuaFechamentoDia());
        ASSERT_EQ(m_caixas->count(), 1u);
        EXPECT_EQ(m_caixas->last().text, kTextoSemMovimento);
        EXPECT_TRUE(Mapas().empty());
        // The mark still carries the date of the unfinished closing; a completed one leaves it at
        // 0.
        EXPECT_EQ(MarcaFechamentoDia(), TextoParaDMA("14/12/2026"));
        m_logica->FechamentoDia().RecuperaMapaResumo();
        const auto mapas = Mapas();
        ASSERT_EQ(mapas.size(), 1u);
        ComparaComImpressora(mapas[0]);
        // A further start, to show that recovering twice does not store the record twice.
        NovaLogica();
        m_logica->FechamentoDia().RecuperaMapaResumo();
        EXPECT_EQ(Mapas().size(), 1u);
        EXPECT_EQ(ReducoesFeitas(), 1);
    }
    uint16_t ReducoesFeitas() {
        _REG_JQIMP_DADOS_REDUCAO_Z z{};
        // Taken from the data of the printer's last Z; a read that fails gives 0, so it cannot
        // pass for the one reduction expected.
        return DadosUltimaReducaoZ(z) ? z.iContador2 : 0;
    }
};

TEST_F(MorteTeste, KilledBeforeTheZTheDayStaysOpenAndARerunClosesIt) {
    Abre();
    if (HasFatalFailure()) return;
    FechaEMorre(morte::DiaAntesZ);
    if (HasFatalFailure()) return;
    WORD movimento = 0;
    ASSERT_TRUE(DataMovimento(movimento));
    // A movement date other than 0 means the day is still open on the printer.
    EXPECT_NE(movimento, 0);
    EXPECT_TRUE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    EXPECT_EQ(Mapas().size(), 1u);
    EXPECT_EQ(ReducoesFeitas(), 1);
    // The completed rerun leaves no closing marked as pending.
    EXPECT_EQ(MarcaFechamentoDia(), 0);
}

TEST_F(MorteTeste, KilledInsideTheZCommitTheRerunMakesOneZ) {
    Abre();
    if (HasFatalFailure()) return;
    // With the pause the point's name is not used: the observer waits for DiaAntesZ and the parent
    // does the killing.
    FechaEMorre("", true);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    EXPECT_EQ(ReducoesFeitas(), 1);
    EXPECT_EQ(Mapas().size(), 1u);
}

TEST_F(MorteTeste, KilledAfterTheZTheRerunFindsNoMovementAndTheNextStartStoresOnce) {
    // This point and the one in the next test look the same from outside, a Z made and no record
    // stored, so both share one set of checks.
    MorreDepoisDoZ(morte::DiaDepoisZ);
}

TEST_F(MorteTeste, KilledWithTheZReadBackBeforeItsMapaResumoIsStoredTheNextStartStoresOnce) {
    MorreDepoisDoZ(morte::DiaAntesGravacao);
}

// A Mapa Resumo typed for a past day, killed between its rates and its
// record: the day has none stored; typed again it is stored once, with the
// rates of that store.
TEST_F(MorteTeste, TypedMapaResumoKilledBeforeItsRecordIsTypedAgainAndStoredOnce) {
    Abre();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(GravaCupomDoDia12());
    const auto digita = [this](std::string liquida, std::string base) {
        CVendaroMapaResumo dialogo(*m_logica);
        dialogo.SetDataInicial(TextoParaDMA("12/12/2026"));
        // The texts are copied into the action because it is kept by the executor and runs later.
        m_executor.acoes = {[liquida, base](CDialogoDia& d, CTelaDialogoDiaFalsa& t) {
            t.textos[ctlDia::VendaLiquida] = liquida;
            t.selecionada = 0;
            static_cast<CVendaroMapaResumo&>(d).OnSelecionaLinha();
            t.textos[ctlDia::Valor] = base;
            static_cast<CVendaroMapaResumo&>(d).OnAlterar();
            d.OnOK();
        }};
        return m_executor.Executa(dialogo);
    };
    // The killed store uses other figures than the retry, so anything it left behind would be seen
    // in the values read back.
    MorreEm(morte::MapaResumoAntesRegistro, [&] { digita("99,00", "77,00"); });
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Mapas().empty());

    EXPECT_EQ(digita("21,10", "10,00"), IDOK);
    const auto mapas = Mapas();
    ASSERT_EQ(mapas.size(), 1u);
    EXPECT_EQ(mapas[0].iDataMovimento, TextoParaDMA("12/12/2026"));
    EXPECT_EQ(mapas[0].vValorContabil, 211000);
    std::vector<REG_DPL_MR_ALIQ> aliquotas;
    // Reads the rates through the stored record, so this also checks that the record leads to its
    // own rates.
    ASSERT_TRUE(CVendaroDados().LeAliquotasMapaResumo(kEmpresaDemo, mapas[0], &aliquotas));
    ASSERT_EQ(aliquotas.size(), 5u);
    // 10,00 from the second typing; the killed store would have left 770000 here.
    EXPECT_EQ(aliquotas[0].vValorAliq, 100000);
    for (size_t i = 1; i < aliquotas.size(); ++i) EXPECT_EQ(aliquotas[i].vValorAliq, 0) << i;
    // The killed store's five rates are gone: the file holds its header and the five of the Mapa Resumo.
    EXPECT_EQ(std::filesystem::file_size(Arquivo(ARQ_DPL_MR_ALIQ)),
              6 * sizeof(REG_DPL_MR_ALIQ));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the document's commands

TEST_F(DiaFiscalTeste, TheDocumentOpensEachDialogAfterItsPreludeAndABlockedEcfAnswers161) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AberturaDoDia());
    CVendaroDoc doc(*m_app);
    // The document only borrows the logic object, which the fixture goes on owning.
    doc.SetFormView(m_logica.get());
    doc.OnMenuSuprimentos();
    doc.OnMenuSangrias();
    doc.OnMenuInformacoesImpressora();
    doc.OnMenuMapaResumo();
    // The numbers arrive in the order of the four menu calls, one window for each.
    EXPECT_EQ(m_executor.ids, (std::vector<int>{105, 106, 117, 123}));
    doc.OnMenuAberturaDia();   // the day is open: its box, no dialog
    EXPECT_EQ(m_executor.ids.size(), 4u);
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF - Duplano - Abertura do Dia.");

    // From here on each of the four commands must stop at message 161, before any window opens.
    m_logica->Venda().bloqueado = true;
    m_caixas->Clear();
    doc.OnMenuAberturaDia();
    doc.OnMenuFechamentoDia();
    doc.OnMenuSuprimentos();
    doc.OnMenuSangrias();
    EXPECT_EQ(m_executor.ids.size(), 4u);
    // Four commands, four boxes: none is refused silently and none asks twice.
    ASSERT_EQ(m_caixas->count(), 4u);
    for (const auto& c : m_caixas->shown()) EXPECT_EQ(c.text, CarregaMensagem(161, "JQ"));
    // Choosing the closing is not enough to mark the document as closed when the ECF is blocked.
    EXPECT_FALSE(doc.Fechado());
}

TEST_F(DiaFiscalTeste, ADayOpeningFromTheDocumentOnAClosedDayOpensIt) {
    Prepara();
    if (HasFatalFailure()) return;
    m_executor.acoes = {OK("0,00")};
    CVendaroDoc doc(*m_app);
    doc.SetFormView(m_logica.get());
    doc.OnMenuAberturaDia();
    EXPECT_EQ(m_executor.ids, std::vector<int>{108});
    WORD movimento = 0;
    ASSERT_TRUE(DataMovimento(movimento));
    // The opened day carries the printer's date.
    EXPECT_EQ(movimento, TextoParaDMA("14/12/2026"));
}

// The day's opening (with its opening cash) and its closing (with the
// upload) wait for nothing but the printer: no timed window at all; a
// progress window names each step while it runs and is closed when the
// operation ends (the collection of the printer's data: IdentificacaoTeste).
struct CasoProgresso {
    // Also the last part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* nome;
    // Chooses between the closing command and the opening one.
    bool fechamento;
    std::vector<std::string> passos;   // the progress texts, in order
};

// Takes the closing's fixture and adds the case as parameter, so one test body serves both
// operations.
class ProgressoTeste : public FechamentoTeste, public ::testing::WithParamInterface<CasoProgresso> {};

TEST_P(ProgressoTeste, NoTimedWaitAndEachStepNamedWhileItRuns) {
    const CasoProgresso& caso = GetParam();
    if (caso.fechamento) {
        Abre();
        if (HasFatalFailure()) return;
        // Drops the window events recorded while the day was being prepared, so that only the
        // closing's own are judged.
        m_janelas->Limpa();
        CVendaroDoc doc(*m_app);
        doc.SetFormView(m_logica.get());
        doc.OnMenuFechamentoDia();
        EXPECT_TRUE(doc.Fechado());
    } else {
        Prepara();
        if (HasFatalFailure()) return;
        // An amount above zero, so that the opening goes through its last step, the supply.
        m_executor.acoes = {OK("50,00")};
        CVendaroDoc doc(*m_app);
        doc.SetFormView(m_logica.get());
        doc.OnMenuAberturaDia();
        WORD movimento = 0;
        ASSERT_TRUE(DataMovimento(movimento));
        EXPECT_NE(movimento, 0);
    }
    const std::vector<std::string> eventos = m_janelas->Eventos();
    std::vector<std::string> passos;
    for (const std::string& e : eventos) {
        // rfind with position 0 finds the text only at the very start, so this refuses any event
        // that begins with modal, the mark of a timed window.
        EXPECT_NE(e.rfind("modal ", 0), 0u) << e;
        // The prefix is 12 characters long, so what is left is the step's text as listed in the
        // case.
        if (e.rfind("texto 3002: ", 0) == 0) passos.push_back(e.substr(12));
    }
    EXPECT_EQ(passos, caso.passos) << ::testing::PrintToString(eventos);
    // As many closes as creations for window 3002; the check after it covers windows of any other
    // number.
    EXPECT_EQ(std::count(eventos.begin(), eventos.end(), "cria 3002"),
              std::count(eventos.begin(), eventos.end(), "fecha 3002"));
    EXPECT_EQ(m_janelas->JanelasAbertas(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Dia, ProgressoTeste,
    ::testing::Values(
        CasoProgresso{"Abertura",
                      false,
                      {"Abertura do Dia: gravando o nome do aplicativo e os relatórios gerenciais na impressora...",
                       "Abertura do Dia: abrindo o dia na impressora...",
                       "Abertura do Dia: registrando a abertura no log de COO...",
                       "Abertura do Dia: suprimento do valor inicial na impressora..."}},
        CasoProgresso{"Fechamento",
                      true,
                      {"Teclado e Mouse serão bloqueados até o final do processo de Fechamento do Dia...",
                       "Fechamento do Dia: conferindo o relógio da impressora...",
                       "Fechamento do Dia: emitindo a Redução Z na impressora...",
                       "Fechamento do Dia: buscando os dados da Redução Z na impressora...",
                       "Fechamento do Dia: gravando o Mapa Resumo...",
                       "Atualizando movimentação do Tovra ECF: enviando os movimentos à base central..."}}),
    [](const ::testing::TestParamInfo<CasoProgresso>& c) { return std::string(c.param.nome); });

}  // namespace
