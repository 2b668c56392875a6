// The day closing against the simulated Bematech printer on COM1 and the
// bridge over an embedded central database: the clock rule, the Mapa Resumo
// built from the Z, the closing from the menu and from the screen, its
// failures (input left free, nothing stored) and the recovery mark read at
// the next start. Its window and kill tests are in qt/VendaroDia_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/BlockInput.h"
#include "platform/win/FileShare.h"
#include "pos/front/FechamentoDia.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/testing/DiaFiscalTeste.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "suite/centraldb/BaseCentral.h"

namespace {

// ---------------------------------------------------------------- rules without a printer

TEST(RegraRelogioTeste, QuestionAndWaitFollowDateAndMinutes) {
    // Each row gives the printer's date and minutes, the computer's, then the expected question
    // and wait. The fourth row has a printer date one day later yet expects no wait, because its
    // minutes (597) are behind the computer's (600): a later date alone does not count as being
    // ahead.
    struct Caso {
        WORD dataImp;
        uint32_t minImp;
        WORD dataPC;
        uint32_t minPC;
        bool pergunta, aguarda;
    } casos[] = {
        {100, 600, 100, 605, false, false},   // 5 minutes apart
        {100, 606, 100, 600, true, true},     // 6 minutes, printer ahead
        {100, 600, 101, 600, true, false},    // same minutes, other date
        {101, 597, 100, 600, true, false},    // printer 3 minutes behind, other date
        {100, 600, 100, 594, true, true},     // printer ahead
    };
    for (const Caso& c : casos) {
        const SRegraRelogio r = RegraRelogio(c.dataImp, c.minImp, c.dataPC, c.minPC);
        EXPECT_EQ(r.pergunta, c.pergunta) << c.minImp << " " << c.minPC;
        EXPECT_EQ(r.aguarda, c.aguarda) << c.minImp << " " << c.minPC;
    }
}

TEST(MontaMapaResumoTeste, RatesMatchByValueAndKindIssIsSummedIcmsTaxIsCut) {
    _REG_JQIMP_DADOS_REDUCAO_Z z{};
    z.vValorContabil.int64 = 500000;
    z.vSubstituicaoISS.int64 = 10000;
    z.vIsentoISS.int64 = 20000;
    z.vNaoIncidenciaISS.int64 = 30000;
    z.iDataMovimento = 345;
    z.iContador1 = 1;
    z.iContador2 = 7;
    z.iContador4 = 9;
    // The Z gives rates in hundredths of a percent (1800) and the ECF records with 4 decimals
    // (180000), so a match must scale by 100. Two Z entries share 18 % and are told apart by the
    // fourth value, 0 for ISS and 1 for ICMS; the ISS one comes first so that matching by rate
    // alone would pick the wrong amount.
    z.aAliquotas[0] = {CY{.int64 = 44400}, 1800, 1, 0, {}};    // 18 % ISS first
    z.aAliquotas[1] = {CY{.int64 = 100099}, 1800, 2, 1, {}};   // 18 % ICMS
    z.aAliquotas[2] = {CY{.int64 = 33300}, 1200, 3, 1, {}};
    std::vector<REG_DPL_ECF_ALIQ> ecf(4);
    ecf[0].vAliquota = 180000;
    ecf[1].vAliquota = 120000;
    ecf[2].vAliquota = 180000;
    ecf[2].cISS = 1;
    ecf[3].vAliquota = 70000;
    REG_DPL_MAPA_RESUMO mapa{};
    std::vector<REG_DPL_MR_ALIQ> aliquotas;
    MontaMapaResumo(z, ecf, 11, 22, true, 1, mapa, aliquotas);
    ASSERT_EQ(aliquotas.size(), 4u);
    // Results follow the ECF's order, not the Z's: slot 0 wants 18 % ICMS and takes 100099 from
    // the second Z entry, while slot 2, marked cISS, takes 44400 from the first.
    EXPECT_EQ(aliquotas[0].vValorAliq, 100099);
    EXPECT_EQ(aliquotas[0].cEhAliquotaDeICMS, 1);
    EXPECT_EQ(aliquotas[1].vValorAliq, 33300);
    EXPECT_EQ(aliquotas[2].vValorAliq, 44400);
    EXPECT_EQ(aliquotas[2].cEhAliquotaDeICMS, 0);
    EXPECT_EQ(aliquotas[3].vValorAliq, 0);   // no Z rate: stays 0
    // The ISS total joins the three service amounts (1,00, 2,00 and 3,00) with the 4,44 sold at
    // the ISS rate: 10,44.
    EXPECT_EQ(mapa.vValorISSQN, 60000 + 44400);
    // 10,00 (cut from 10,0099) x 18 % = 1,80; 3,33 x 12 % = 0,3996 cut to 0,39.
    EXPECT_EQ(mapa.vValorImpostoDebitado, 21900);
    // The count covers the ECF's rates, including the 7 % one that the Z does not have.
    EXPECT_EQ(mapa.iQtdAliq, 4);
    EXPECT_EQ(mapa.lCOOInicial, 11);
    EXPECT_EQ(mapa.lCOOFinal, 22);
    EXPECT_EQ(mapa.cTruncamento, 1);
    EXPECT_EQ(mapa.iDataMovimento, 345);
    // The counters change places on the way: iContador2, iContador4 and iContador1 of the Z land
    // in these three fields. Their distinct values 7, 9 and 1 expose a swap.
    EXPECT_EQ(mapa.iContReducaoZ, 7);
    EXPECT_EQ(mapa.iContador112, 9);
    EXPECT_EQ(mapa.iContador114, 1);
}

// ---------------------------------------------------------------- day closing

TEST_F(FechamentoTeste, ClosingStoresTheZDataAndTheDocumentUploadsAndEnds) {
    Abre();
    // A failed ASSERT inside Abre returns only from Abre, so the test has to stop itself before it
    // uses what was not set up.
    if (HasFatalFailure()) return;
    // What the local files hold while the Mapa Resumo dialog shows (the
    // upload that follows empties them).
    std::vector<REG_DPL_MAPA_RESUMO> mapas;
    std::vector<int> tipos;
    // Runs while the dialog is up, when the Mapa Resumo is already stored and the upload has not
    // begun. Capturing locals by reference works because the menu command below runs to its end
    // within this test.
    m_executor.acoes = {[&](CDialogoDia&, CTelaDialogoDiaFalsa&) {
        mapas = Mapas();
        tipos = TiposLog();
        if (!mapas.empty()) ComparaComImpressora(mapas[0]);
    }};
    CVendaroDoc doc(*m_app);
    doc.SetFormView(m_logica.get());
    doc.OnMenuFechamentoDia();
    EXPECT_FALSE(InputBlocked());
    CaixasDestravadas();
    ASSERT_EQ(mapas.size(), 1u) << ::testing::PrintToString(m_janelas->Eventos());
    // 18 % on 10,00 and 12 % on 3,33 cut at each step; 7,77 of ISS.
    EXPECT_EQ(mapas[0].vValorImpostoDebitado, 18000 + 3900);
    EXPECT_EQ(mapas[0].vValorISSQN, 77700);
    // Failures cut this sequence short: a refused Z puts 22 in place of 23, and a missing ECF
    // record gives 32 right after 21.
    EXPECT_EQ(tipos, (std::vector<int>{21, 23, 8}));
    EXPECT_EQ(m_executor.ids, std::vector<int>{123});
    EXPECT_EQ(MarcaFechamentoDia(), 0);
    EXPECT_TRUE(doc.Fechado());
    // With the local files emptied by the upload, the row has to be looked for in the central
    // database.
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    int n = 0;
    base.Sessao() << "SELECT COUNT(*) FROM mapa_resumo", soci::into(n);
    EXPECT_EQ(n, 1);
}

TEST_F(FechamentoTeste, WithTheBridgeDownTheFourRowReportShowsAndTheProgramEnds) {
    Abre();
    if (HasFatalFailure()) return;
    // Cut off only after the day is open, so that it is the upload that fails and not the opening.
    BaseCentralInalcancavel();
    CVendaroDoc doc(*m_app);
    doc.SetFormView(m_logica.get());
    doc.OnMenuFechamentoDia();
    EXPECT_TRUE(doc.Fechado());
    REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
    ASSERT_TRUE(CVendaroDados().ContaMovimentos(kEmpresaDemo, &contagem));
    // The Mapa Resumo stayed in the local files and counts as pending. The same count builds the
    // expected text below, so the box is compared with what is really left.
    EXPECT_EQ(contagem.iMapaResumo[0], 1);
    EXPECT_EQ(m_caixas->last().text, TextoMovimentosPendentes(contagem, true));
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF Duplano");
}

TEST_F(FechamentoTeste, PrinterAheadWaitsSixMinutesLockedThenReducesAdjusted) {
    Abre();
    if (HasFatalFailure()) return;
    Controle("");
    // Avanca takes milliseconds. Setting the computer back leaves the printer ahead by more than
    // the 5 minutes allowed, the one combination that leads to the wait.
    m_relogio.Avanca(-10 * 60 * 1000);   // computer 10 minutes behind the printer
    EXPECT_TRUE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    std::vector<std::pair<std::string, bool>> avisos;
    // Searching from position 0 accepts only texts that begin this way. Each entry pairs a
    // progress text with whether input was locked when it showed.
    for (const auto& j : m_janelas->travadas)
        if (j.first.rfind("Aguarde! Ajustando", 0) == 0) avisos.push_back(j);
    // The gap is ten minutes but the countdown starts at 6, with one notice for each minute from 6
    // to 1 and none for 0.
    ASSERT_EQ(avisos.size(), 6u);
    EXPECT_EQ(avisos.front().first, "Aguarde! Ajustando horário na Impressora Fiscal - Restando 6 minutos");
    EXPECT_EQ(avisos.back().first, "Aguarde! Ajustando horário na Impressora Fiscal - Restando 1 minuto");
    for (const auto& a : avisos) EXPECT_TRUE(a.second);
    EXPECT_FALSE(InputBlocked());
    CaixasDestravadas();
    EXPECT_EQ(Mapas().size(), 1u);
}

// The printer's first reduction: no last closing to show, said so.
TEST_F(FechamentoTeste, FirstClosingSaysThereWasNoLastClosing) {
    Abre();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    // Stays empty when the question never shows, so both searches below then fail.
    std::string pergunta;
    for (const auto& c : m_caixas->shown())
        if (c.text.find("Confirma fechamento do dia?") != std::string::npos) pergunta = c.text;
    EXPECT_NE(pergunta.find("Data/Hora do Último Fechamento:\tNenhum\n"), std::string::npos) << pergunta;
    EXPECT_NE(pergunta.find("na data do dia seguinte ao fechamento, ou o Emissor de Cupom Fiscal"), std::string::npos)
        << pergunta;
}

struct CasoRelogio {
    const char* nome;
    int minutosComputador;   // computer's clock moved by this from the printer's
    bool pergunta;
};

class RelogioTeste : public FechamentoTeste, public ::testing::WithParamInterface<CasoRelogio> {};

TEST_P(RelogioTeste, TheAdjustmentQuestionAndNoWait) {
    Abre();
    if (HasFatalFailure()) return;
    // Positive minutes put the computer ahead, so the printer is never the faster clock here and
    // the wait must not start, even where the question is asked.
    m_relogio.Avanca(static_cast<int64_t>(GetParam().minutosComputador) * 60 * 1000);
    EXPECT_TRUE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    bool perguntou = false;
    for (const auto& c : m_caixas->shown())
        if (c.text.rfind("Há uma diferença", 0) == 0) perguntou = true;
    EXPECT_EQ(perguntou, GetParam().pergunta);
    for (const auto& j : m_janelas->travadas) EXPECT_EQ(j.first.rfind("Aguarde! Ajustando", 0), std::string::npos);
    EXPECT_EQ(Mapas().size(), 1u);
}

// Five minutes is the last gap without a question and six the first with one. 24 * 60 keeps the
// same time on the next date, so the date alone asks. The first case holds only while the added
// minutes stay within the printer's date.
INSTANTIATE_TEST_SUITE_P(Casos, RelogioTeste,
                         ::testing::Values(CasoRelogio{"CincoMinutos", 5, false}, CasoRelogio{"SeisMinutos", 6, true},
                                           CasoRelogio{"OutraData", 24 * 60, true},
                                           CasoRelogio{"ImpressoraAtrasada", 24 * 60 + 3, true}),
                         [](const ::testing::TestParamInfo<CasoRelogio>& c) { return std::string(c.param.nome); });

struct CasoFalha {
    const char* nome;
    const char* controle;
    bool aoTravar;   // the fault is set when the lock is announced
    bool reduz;      // the Z is made on the printer
};

class FalhaTeste : public FechamentoTeste, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(FalhaTeste, EveryFailureEndsUnlockedWithBoxesShownUnlocked) {
    Abre();
    if (HasFatalFailure()) return;
    const CasoFalha caso = GetParam();
    // A fault meant for the locked phase cannot be set up front, since it would also hit the clock
    // reading made before the lock. The hook waits for the notice that announces the lock and
    // keeps its own copy of caso.
    if (caso.aoTravar)
        m_janelas->aoMostrar = [this, caso](const std::string& texto) {
            if (texto.rfind("Teclado e Mouse", 0) == 0) Controle(caso.controle);
        };
    else
        Controle(caso.controle);
    EXPECT_FALSE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    EXPECT_FALSE(InputBlocked());
    // At least the confirmation and one box that reports the failure.
    EXPECT_GE(m_caixas->count(), 2u);
    CaixasDestravadas();
    EXPECT_TRUE(Mapas().empty());
    // Starts at 1 so that a reading that writes nothing is not taken for 0, the value of a day
    // already reduced.
    WORD movimento = 1;
    Controle("");
    ASSERT_TRUE(DataMovimento(movimento));
    EXPECT_EQ(movimento == 0, caso.reduz);
}

// ReducaoZ and SegundaDataHora fail before the reduction and leave the day open. COOs and DadosZ
// fail after it: the printer's day is closed with no Mapa Resumo stored, the state the recovery
// mark exists for.
INSTANTIATE_TEST_SUITE_P(
    Casos, FalhaTeste,
    ::testing::Values(CasoFalha{"ReducaoZ", "fail Bematech_FI_ReducaoZ 0 always\n", false, false},
                      CasoFalha{"COOs", "fail Bematech_FI_InicioFimCOOsMFD 0 always\n", false, true},
                      // the COO log entry 21 and the second reading of the clock
                      CasoFalha{"SegundaDataHora", "fail Bematech_FI_DataHoraImpressora 0 2\n", true, false},
                      CasoFalha{"DadosZ", "fail Bematech_FI_DadosUltimaReducaoMFD 0 always\n", false, true}),
    [](const ::testing::TestParamInfo<CasoFalha>& c) { return std::string(c.param.nome); });

// The printer refuses the Z once: the error box, input free, nothing stored,
// and the day still open, so that a second closing reduces and stores it.
TEST_F(FechamentoTeste, ARefusedZSaysSoStoresNothingAndASecondClosingCloses) {
    Abre();
    if (HasFatalFailure()) return;
    Controle("fail Bematech_FI_ReducaoZ 0 once\n");
    EXPECT_FALSE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    EXPECT_FALSE(InputBlocked());
    CaixasDestravadas();
    const auto erro = m_caixas->last();
    EXPECT_EQ(erro.text, "Ocorreu um erro ao realizar o Fechamento do dia.");
    EXPECT_EQ(erro.caption, "Tovra ECF - Duplano");
    EXPECT_EQ(erro.type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_TRUE(Mapas().empty());
    EXPECT_EQ(TiposLog(), (std::vector<int>{21, 22}));
    EXPECT_TRUE(m_executor.ids.empty());
    WORD movimento = 0;
    ASSERT_TRUE(DataMovimento(movimento));
    EXPECT_EQ(movimento, TextoParaDMA("14/12/2026"));

    // The same logic object is used again, so a refused closing must leave nothing behind that
    // stops the next one.
    EXPECT_TRUE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    EXPECT_FALSE(InputBlocked());
    const auto mapas = Mapas();
    ASSERT_EQ(mapas.size(), 1u);
    ComparaComImpressora(mapas[0]);
    EXPECT_EQ(MarcaFechamentoDia(), 0);
    ASSERT_TRUE(DataMovimento(movimento));
    EXPECT_EQ(movimento, 0);
}

TEST_F(FechamentoTeste, AnExceptionFromALogEntryLeavesInputFree) {
    Abre();
    if (HasFatalFailure()) return;
    // A box that throws: the numbered message of a COO log entry raised while locked.
    auto caixas = std::make_shared<ScriptedMessageBox>();
    // The message of the failed log entry throws instead of being answered. The Yes set next is
    // needed to get past the confirmation and reach the lock.
    caixas->ThrowOn(CarregaMensagem(123, "JQ"));
    caixas->AnswerType(MB_YESNO | MB_ICONWARNING, IDYES);
    caixas->AnswerAll(IDOK);
    // Takes the place of the fixture's boxes until the test ends, so the checks below read caixas
    // and not m_caixas.
    ScopedMessageBoxBackend uso(caixas);
    m_janelas->aoMostrar = [this](const std::string& texto) {
        if (texto.rfind("Teclado e Mouse", 0) == 0) Controle("fail Bematech_FI_DataHoraImpressora 0 once\n");
    };
    EXPECT_THROW(m_logica->FechamentoDia().EfetuaFechamentoDia(), std::runtime_error);
    EXPECT_FALSE(InputBlocked());
    // With no box shown, the loop below would pass without checking anything.
    ASSERT_GE(caixas->count(), 1u);
    for (const auto& c : caixas->shown()) EXPECT_FALSE(c.inputBlocked) << c.text;
}

TEST_F(FechamentoTeste, NoEcfRecordLogsKind32AndEndsUnlocked) {
    Abre();
    if (HasFatalFailure()) return;
    // With another serial number in the control record, no ECF record matches the printer.
    std::strcpy(m_app->GetControle().cNumeroSerie, "OUTRA");
    EXPECT_FALSE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    EXPECT_FALSE(InputBlocked());
    CaixasDestravadas();
    EXPECT_EQ(TiposLog(), (std::vector<int>{21, 32}));
}

TEST_F(FechamentoTeste, UnreadableZDataKeepsTheMarkAndTheNextStartStoresItOnce) {
    Abre();
    if (HasFatalFailure()) return;
    Controle("fail Bematech_FI_DadosUltimaReducaoMFD 0 always\n");
    EXPECT_FALSE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    EXPECT_TRUE(Mapas().empty());
    EXPECT_EQ(MarcaFechamentoDia(), TextoParaDMA("14/12/2026"));
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(167, "JQ"));

    Controle("");
    // A new logic object plays the next start: what carries over is the mark in the profile and
    // the Z in the printer.
    NovaLogica();
    m_logica->FechamentoDia().RecuperaMapaResumo();
    auto mapas = Mapas();
    ASSERT_EQ(mapas.size(), 1u);
    ComparaComImpressora(mapas[0]);
    // Only the last entry is compared, because the log also holds those of the failed closing.
    EXPECT_EQ(TiposLog().back(), 8);
    EXPECT_EQ(MarcaFechamentoDia(), 0);

    // The mark is already 0, so a second recovery must not add another Mapa Resumo.
    m_logica->FechamentoDia().RecuperaMapaResumo();
    EXPECT_EQ(Mapas().size(), 1u);
}

TEST_F(FechamentoTeste, AStoreFailureAsksAgainAndNoKeepsTheMark) {
    Abre();
    if (HasFatalFailure()) return;
    // Another process holds the Mapa Resumo file write-denied.
    SharedFile trava = SharedFile::Open(Arquivo(ARQ_DPL_MAPA_RESUMO), GENERIC_READ, 0, OPEN_ALWAYS);
    // If the file were not held, the store would succeed and the retry question would never show.
    ASSERT_TRUE(trava.valid());
    EXPECT_FALSE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    EXPECT_FALSE(InputBlocked());
    CaixasDestravadas();
    EXPECT_EQ(m_caixas->last().text, "Não foi possível gravar o Mapa Resumo na base de dados Local.\n\nTentar novamente?");
    // The Z is done but its Mapa Resumo is not stored, so the day must stay marked for the next
    // start.
    EXPECT_NE(MarcaFechamentoDia(), 0);
    EXPECT_TRUE(m_executor.ids.empty());
}

TEST_F(FechamentoTeste, AClosedDayAnswersThatThereIsNoOpenMovement) {
    // Prepara takes the place of Abre here, so the closing finds no open movement and answers with
    // a single box, before any confirmation.
    Prepara();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, kTextoSemMovimento);
}

}  // namespace
