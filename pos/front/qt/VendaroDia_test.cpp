// The fiscal day against the simulated Bematech printer on COM1 and the
// bridge over an embedded central database: day opening, supply and
// withdrawal, printer information, the day closing with its Mapa Resumo, the
// recovery mark and the input lock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/errors/PontoMorte.h"
#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/BlockInput.h"
#include "platform/win/FileShare.h"
#include "platform/win/IniFile.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/qt/VendaroDiaQt.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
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
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr const char* kSerieSimulada = "BESIM000001";

// A dialog's window as maps by control number.
class CTelaDialogoDiaFalsa : public ITelaDialogoDia {
public:
    std::map<int, std::string> textos;
    std::map<int, bool> habilitados;
    std::vector<std::vector<std::string>> linhas;
    int selecionada = -1;
    bool fechado = false;
    int resultado = 0;

    void SetTexto(int c, const std::string& t) override { textos[c] = t; }
    std::string GetTexto(int c) override { return textos[c]; }
    void Habilita(int c, bool h) override { habilitados[c] = h; }
    void LimpaLista(int) override { linhas.clear(); }
    void AdicionaLinha(int, const std::vector<std::string>& l) override { linhas.push_back(l); }
    std::vector<std::vector<std::string>> Linhas(int) override { return linhas; }
    int LinhaSelecionada(int) override { return selecionada; }
    void SetLinha(int, int i, const std::vector<std::string>& l) override { linhas[static_cast<size_t>(i)] = l; }
    void Fecha(int r) override {
        fechado = true;
        resultado = r;
    }
    void Foca(int c) override { focos.push_back(c); }
    std::vector<int> focos;
};

// Runs each dialog on a fake window: OnInitDialog, then the scripted
// actions in order until one closes it.
struct CExecutorFalso {
    using Acao = std::function<void(CDialogoDia&, CTelaDialogoDiaFalsa&)>;
    std::vector<Acao> acoes;
    std::vector<int> ids;
    CTelaDialogoDiaFalsa tela;

    int Executa(CDialogoDia& d) {
        ids.push_back(d.Id());
        tela = CTelaDialogoDiaFalsa{};
        d.SetTela(&tela);
        d.OnInitDialog();
        for (const Acao& a : acoes) {
            if (tela.fechado) break;
            a(d, tela);
        }
        d.SetTela(nullptr);
        return tela.fechado ? tela.resultado : IDCANCEL;
    }
};

CExecutorFalso::Acao OK(const std::string& valor) {
    return [valor](CDialogoDia& d, CTelaDialogoDiaFalsa& t) {
        t.textos[ctlDia::Valor] = valor;
        d.OnOK();
    };
}

// Timed windows with whether input was locked while each showed.
class CJanelasComTrava : public CJanelasGravadas {
public:
    int ExecutaModal(const std::string& texto, DWORD ms) override {
        travadas.push_back({texto, InputBlocked()});
        if (aoMostrar) aoMostrar(texto);
        return CJanelasGravadas::ExecutaModal(texto, ms);
    }
    // A progress step's text, as a modeless window shows it.
    void TextoMostrado(const std::string& texto) override {
        if (aoMostrar) aoMostrar(texto);
    }
    std::vector<std::pair<std::string, bool>> travadas;
    std::function<void(const std::string&)> aoMostrar;
};

// The printer as the screen calls it; the control lines given are handed
// to the simulated printer once, right after the screen reads the printer's
// clock (the identification does, after its own check that the printer
// answers).
class CImpressoraRelogioLido : public CImpressoraTela {
public:
    std::string controleAposRelogio;
    bool DataHoraImpressora(WORD& data, DWORD& hora) override {
        const bool ok = CImpressoraTela::DataHoraImpressora(data, hora);
        if (!controleAposRelogio.empty()) {
            std::ofstream(ZtPath("ecfsim/control")) << controleAposRelogio;
            controleAposRelogio.clear();
        }
        return ok;
    }
};

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

size_t Conta(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

class DiaFiscalTeste : public ImpressoraSimuladaTeste {
protected:
    void TearDown() override {
        ImpressoraSimuladaTeste::TearDown();
        BlockInput(FALSE);
    }

    // The printer's clock and any further control lines.
    void Controle(const std::string& linhas) {
        std::ofstream(ZtPath("ecfsim/control")) << "clock 2026-12-14 10:20:30\n" << linhas;
    }

    // The demo company open for the till, bound to the simulated printer.
    void Prepara() {
        OpcoesDemo opcoes = OpcoesDemoTeste(3, {SupervisorTeste()});
        opcoes.numeroSerieECF = kSerieSimulada;
        int32_t sessao = 0;
        ASSERT_NO_FATAL_FAILURE(CarregaEmpresaDemo(m_baseTeste, opcoes, sessao));
        ASSERT_NO_FATAL_FAILURE(AbreEmpresaDemo(m_app, sessao));
        ASSERT_NO_FATAL_FAILURE(AtualizaCadastros(
            *m_app, {&CVendaroDados::AtualizaMestreECF, &CVendaroDados::AtualizaCadEmissores,
                     &CVendaroDados::AtualizaCadUsuarios, &CVendaroDados::AtualizaCadFormaPgto}));
        REG_DPL_CONTROLE& c = m_app->GetControle();
        std::strcpy(c.cModeloImpressora, "Bematech");
        c.cColetaLeituraX = 0;
        ASSERT_NO_FATAL_FAILURE(GravaVinculo(c, kSerieSimulada));
        NovaLogica();
    }
    void NovaLogica() {
        m_logica = std::make_unique<CVendaroFormViewLogica>(m_tela, m_vizinhos, m_impressora, *m_app);
        m_logica->executaDialogoDia = [this](CDialogoDia& d) { return m_executor.Executa(d); };
    }

    std::string Arquivo(uint16_t numero) const { return m_app->GetNomeArquivo(numero, kEmpresaDemo); }
    std::string Fita() const { return Le(ZtPath("ecfsim/bematech-COM1/tape.txt")); }
    std::vector<int> TiposLog() { return TiposLogCOODemo(); }
    std::vector<REG_DPL_MAPA_RESUMO> Mapas() {
        uint16_t n = 0;
        std::vector<REG_DPL_MAPA_RESUMO> mapas;
        std::vector<REG_DPL_MR_ALIQ> aliquotas;
        CVendaroDados().ListaMapasResumoECF(kEmpresaDemo, 1, &n, &mapas, &aliquotas);
        return mapas;
    }
    void BaseCentralInalcancavel() {
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                      "host=127.0.0.1 port=1 dbname=nada connect_timeout=2"),
                  ERROR_SUCCESS);
    }
    // Every box shown so far came up with input free.
    void CaixasDestravadas() {
        for (const auto& c : m_caixas->shown()) EXPECT_FALSE(c.inputBlocked) << c.text;
    }

    // One coupon: 10,00 at 18 % ICMS, 3,33 at 12 % ICMS and 7,77 at 5 % ISS, paid in cash.
    void VendaTresAliquotas() {
        ASSERT_TRUE(AbreCupom("", "", ""));
        const std::pair<const char*, int64_t> itens[] = {{"01", 100000}, {"02", 33300}, {"05", 77700}};
        int codigo = 1;
        for (const auto& [aliquota, preco] : itens) {
            _REG_JQIMP_ITEM_CUPOM item{};
            item.vPrecoUnitario.int64 = preco;
            item.vQuantidade.int64 = 10000;
            std::snprintf(item.cCodigo, sizeof item.cCodigo, "%d", codigo++);
            std::strcpy(item.cDescricao, "ITEM");
            std::strcpy(item.cUnidade, "UN");
            std::strcpy(item.cAliquota, aliquota);
            ASSERT_TRUE(VendeItem(item));
        }
        ASSERT_TRUE(IniciaFechamentoCupom(false, true, CY{.int64 = 0}));
        char forma[] = "Dinheiro", valor[] = "3000", descricao[] = "", mensagem[] = "";
        ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma, valor, descricao));
        ASSERT_TRUE(TerminaFechamentoCupom(mensagem));
    }

    // The retry questions answered No always (so no test loops), the others
    // from the queue.
    std::shared_ptr<ScriptedMessageBox> m_caixas = [] {
        auto c = std::make_shared<ScriptedMessageBox>();
        c->AnswerText(kTextoImpressoraNaoResponde, IDNO);
        c->AnswerText("Não foi possível gravar o Mapa Resumo na base de dados Local.\n\nTentar novamente?", IDNO);
        return c;
    }();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    std::shared_ptr<CJanelasComTrava> m_janelas = std::make_shared<CJanelasComTrava>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    CTelaFormularioFalsa m_tela;
    CVizinhosFalsos m_vizinhos;
    CImpressoraRelogioLido m_impressora;
    CExecutorFalso m_executor;
    ZTClockOverride m_relogio{14, 12, 2026, 10, 20, 30};
};

// ---------------------------------------------------------------- rules without a printer

TEST(RegraRelogioTeste, QuestionAndWaitFollowDateAndMinutes) {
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

TEST(HorarioVeraoTeste, TheDaylightSavingQuestionOfEachDate) {
    const WORD inicio = 200, fim = 300;
    EXPECT_EQ(PerguntaHorarioVerao(true, fim, inicio, fim), 1);        // in it, on the end date: leave
    EXPECT_EQ(PerguntaHorarioVerao(false, inicio, inicio, fim), 2);    // out of it, on the start date: enter
    EXPECT_EQ(PerguntaHorarioVerao(false, fim, inicio, fim), 0);       // out of it, on the end date: none
    EXPECT_EQ(PerguntaHorarioVerao(true, fim - 1, inicio, fim), 0);
    EXPECT_EQ(PerguntaHorarioVerao(false, inicio - 1, inicio, fim), 0);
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
    EXPECT_EQ(aliquotas[0].vValorAliq, 100099);
    EXPECT_EQ(aliquotas[0].cEhAliquotaDeICMS, 1);
    EXPECT_EQ(aliquotas[1].vValorAliq, 33300);
    EXPECT_EQ(aliquotas[2].vValorAliq, 44400);
    EXPECT_EQ(aliquotas[2].cEhAliquotaDeICMS, 0);
    EXPECT_EQ(aliquotas[3].vValorAliq, 0);   // no Z rate: stays 0
    EXPECT_EQ(mapa.vValorISSQN, 60000 + 44400);
    // 10,00 (cut from 10,0099) x 18 % = 1,80; 3,33 x 12 % = 0,3996 cut to 0,39.
    EXPECT_EQ(mapa.vValorImpostoDebitado, 21900);
    EXPECT_EQ(mapa.iQtdAliq, 4);
    EXPECT_EQ(mapa.lCOOInicial, 11);
    EXPECT_EQ(mapa.lCOOFinal, 22);
    EXPECT_EQ(mapa.cTruncamento, 1);
    EXPECT_EQ(mapa.iDataMovimento, 345);
    EXPECT_EQ(mapa.iContReducaoZ, 7);
    EXPECT_EQ(mapa.iContador112, 9);
    EXPECT_EQ(mapa.iContador114, 1);
}

// ---------------------------------------------------------------- day opening

TEST_F(DiaFiscalTeste, OpeningADayAlreadyOpenShowsItsDateAndPrintsNothing) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AberturaDoDia());
    char antes[8] = {}, depois[8] = {};
    ASSERT_TRUE(NumeroCupom(antes));
    CVendaroAberturaDia dialogo(*m_logica, m_logica->executaDialogoDia);
    EXPECT_EQ(dialogo.Executa(), 1);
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
    m_executor.acoes = {OK("50,00")};
    CVendaroAberturaDia dialogo(*m_logica, m_logica->executaDialogoDia);
    EXPECT_EQ(dialogo.Executa(), IDOK);
    const std::string fita = Fita();
    const size_t x = fita.find("LEITURA X"), s = fita.find("SUPRIMENTO");
    ASSERT_NE(x, std::string::npos);
    ASSERT_NE(s, std::string::npos);
    EXPECT_LT(x, s);
    EXPECT_EQ(TiposLog(), (std::vector<int>{2, 1, 3}));
    CaixasDestravadas();
}

TEST_F(DiaFiscalTeste, OpeningWithoutCashHasNoSupply) {
    Prepara();
    if (HasFatalFailure()) return;
    m_executor.acoes = {OK("0,00")};
    CVendaroAberturaDia dialogo(*m_logica, m_logica->executaDialogoDia);
    EXPECT_EQ(dialogo.Executa(), IDOK);
    EXPECT_EQ(Conta(Fita(), "SUPRIMENTO"), 0u);
    EXPECT_EQ(TiposLog(), (std::vector<int>{2, 1}));
}

TEST_F(DiaFiscalTeste, AFailedOpeningSupplyIsRetriedAloneByTheSecondOK) {
    Prepara();
    if (HasFatalFailure()) return;
    Controle("fail Bematech_FI_Suprimento 0 once\n");
    m_executor.acoes = {OK("50,00"), OK("50,00")};
    CVendaroAberturaDia dialogo(*m_logica, m_logica->executaDialogoDia);
    EXPECT_EQ(dialogo.Executa(), IDOK);
    const std::string fita = Fita();
    EXPECT_EQ(Conta(fita, "LEITURA X"), 1u);
    EXPECT_EQ(Conta(fita, "SUPRIMENTO"), 1u);
    EXPECT_EQ(TiposLog(), (std::vector<int>{2, 1, 3}));
    ASSERT_GE(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->shown()[0].text, CarregaMensagem(222, "JQ"));
}

TEST_F(DiaFiscalTeste, OpeningOnTheDaylightSavingStartOffersTheChangeAndYesProgramsIt) {
    Prepara();
    if (HasFatalFailure()) return;
    REG_DPL_CONTROLE& c = m_app->GetControle();
    c.iInicioHorarioVerao = TextoParaDMA("14/12/2026");
    c.iFimHorarioVerao = TextoParaDMA("20/12/2026");
    m_executor.acoes = {OK("0,00")};
    CVendaroAberturaDia dialogo(*m_logica, m_logica->executaDialogoDia);
    EXPECT_EQ(dialogo.Executa(), IDOK);
    ASSERT_GE(m_caixas->count(), 1u);
    const auto caixa = m_caixas->shown()[0];
    EXPECT_EQ(caixa.text,
              "Prezado usuário.\n\nO sistema está programado para entrar no horário de verão a partir desta data."
              "Data e Hora atual da Impressora: 14/12/2026 - 10:20:30\n\nDeseja proceder com a mudança agora?");
    EXPECT_EQ(caixa.caption, "Tovra ECF - Horário de Verão");
    bool verao = false;
    ASSERT_TRUE(VerificaImpHorVerao(&verao));
    EXPECT_TRUE(verao);
    EXPECT_EQ(TiposLog(), (std::vector<int>{2, 1}));
}

// ---------------------------------------------------------------- supply and withdrawal

TEST_F(DiaFiscalTeste, SupplyReadsBrazilianGroupingAndRefusesAnyOtherText) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AberturaDoDia());
    for (const char* texto : {"1.0.0", "abc", "1,234"}) {
        SCOPED_TRACE(texto);
        m_caixas->Clear();
        const std::string antes = Fita();
        m_executor.acoes = {OK(texto)};
        CVendaroSuprimento dialogo(*m_logica);
        EXPECT_EQ(m_executor.Executa(dialogo), IDCANCEL);
        ASSERT_EQ(m_caixas->count(), 1u);
        EXPECT_NE(m_caixas->last().text.find(std::string("Valor inválido: \"") + texto), std::string::npos);
        EXPECT_EQ(m_executor.tela.focos, std::vector<int>{ctlDia::Valor});
        EXPECT_EQ(Fita(), antes);
    }
    EXPECT_TRUE(TiposLog().empty());
    m_executor.acoes = {OK("1.000")};
    CVendaroSuprimento dialogo(*m_logica);
    EXPECT_EQ(m_executor.Executa(dialogo), IDOK);
    const std::string fita = Fita();
    const size_t suprimento = fita.find("SUPRIMENTO");
    ASSERT_NE(suprimento, std::string::npos) << fita;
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
        m_executor.acoes = {OK("0,00")};
        CVendaroSuprimento dialogo(*m_logica);
        EXPECT_EQ(m_executor.Executa(dialogo), IDCANCEL);
        ASSERT_EQ(m_caixas->count(), 1u);
        EXPECT_EQ(m_caixas->last().text, CarregaMensagem(223, "JQ"));
        EXPECT_EQ(Fita(), antes);
    }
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
    ASSERT_TRUE(Suprimento(CY{.int64 = 500000}, "Dinheiro"));   // 50,00
    VendaTresAliquotas();                                        // 30,00 paid, 8,90 change
    ASSERT_TRUE(Sangria(CY{.int64 = 100000}));                   // 10,00
    char dinheiro[64] = {}, troco[64] = {};
    ASSERT_TRUE(ValorFormaPagamento("Dinheiro", dinheiro));
    // The simulated printer has no form "Troco": unreadable, it counts 0.
    const int64_t trocado = ValorFormaPagamento("Troco", troco) ? ValorTextoImpressora(troco) : 0;
    const int64_t esperado = ValorTextoImpressora(dinheiro) - trocado - 100000;
    EXPECT_GT(esperado, 0);

    Controle("fail Bematech_FI_Sangria 0\n");
    m_executor.acoes = {OK("5,00")};
    CVendaroSangria dialogo(*m_logica);
    EXPECT_EQ(m_executor.Executa(dialogo), IDCANCEL);
    EXPECT_EQ(m_executor.tela.textos[ctlDia::Disponivel], TextoDoValor(esperado));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(221, "JQ"));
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
    m_caixas->RemoveText(kTextoImpressoraNaoResponde);
    enum class Dialogo { Abertura, Suprimento, Sangria };
    struct Caso {
        const char* nome;
        Dialogo dialogo;
        int resposta;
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
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m_caixas->Clear();
        const std::string antes = Fita();
        m_impressora.controleAposRelogio =
            "clock 2026-12-14 10:20:30\nfail Bematech_FI_VerificaImpressoraLigada 0 once\n";
        m_caixas->QueueAnswer(c.resposta);
        m_executor.acoes = {OK("50,00")};
        int resultado = 0;
        if (c.dialogo == Dialogo::Abertura) {
            CVendaroAberturaDia dialogo(*m_logica, m_logica->executaDialogoDia);
            resultado = dialogo.Executa();
        } else if (c.dialogo == Dialogo::Suprimento) {
            CVendaroSuprimento dialogo(*m_logica);
            resultado = m_executor.Executa(dialogo);
        } else {
            CVendaroSangria dialogo(*m_logica);
            resultado = m_executor.Executa(dialogo);
        }
        EXPECT_TRUE(m_impressora.controleAposRelogio.empty());
        Controle("");
        EXPECT_EQ(resultado, c.imprime ? IDOK : IDCANCEL);
        ASSERT_GE(m_caixas->count(), 1u);
        const auto pergunta = m_caixas->shown()[0];
        EXPECT_EQ(pergunta.text, "Impressora não responde. Tentar novamente?");
        EXPECT_EQ(pergunta.caption, "Tovra ECF - Duplano");
        EXPECT_EQ(pergunta.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(Fita().size() > antes.size(), c.imprime);
    }
    EXPECT_EQ(TiposLog(), (std::vector<int>{2, 1, 3, 3, 4}));
}

// ---------------------------------------------------------------- printer information

TEST_F(DiaFiscalTeste, InformationOfASilentPrinterIsEmptyWithErrorForTruncation) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AberturaDoDia());
    Controle("silent\n");
    CVendaroInfImpres dialogo(*m_logica, nullptr);
    m_executor.Executa(dialogo);
    auto& t = m_executor.tela.textos;
    EXPECT_FALSE(t[ctlDia::Impressora].empty());
    EXPECT_EQ(t[ctlDia::Truncamento], "<erro>");
    for (int c : {ctlDia::Serie, ctlDia::Firmware, ctlDia::Caixa, ctlDia::Loja, ctlDia::HorarioVerao,
                  ctlDia::DataHoraAtual, ctlDia::DataUltimaZ})
        EXPECT_EQ(t[c], "") << c;
    EXPECT_EQ(m_caixas->count(), 0u);
}

TEST_F(DiaFiscalTeste, InformationWithPrinterAnsweringShowsItsIdentityAndLastCooEntry) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AberturaDoDia());
    m_logica->RegistraLogCOO(2);
    CVendaroInfImpres dialogo(*m_logica, nullptr);
    m_executor.Executa(dialogo);
    auto& t = m_executor.tela.textos;
    EXPECT_EQ(t[ctlDia::Serie], kSerieSimulada);
    EXPECT_EQ(t[ctlDia::Firmware], "01.00.02");
    EXPECT_EQ(t[ctlDia::DataHoraAtual], "14/12/2026 10:20:30");
    EXPECT_EQ(t[ctlDia::DataUltimaZ], "");   // never reduced: no date, no time
    EXPECT_EQ(t[ctlDia::UltimoCOO].substr(0, 19), "14/12/2026 10:20:30");
    EXPECT_EQ(t[ctlDia::DescricaoUltimoCOO], "");   // no utility library given
}

TEST_F(DiaFiscalTeste, InformationWithoutAConfiguredModelSaysSoForThreeSeconds) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraInstalacao, "Modelo", ""), ERROR_SUCCESS);
    CVendaroInfImpres dialogo(*m_logica, nullptr);
    m_executor.Executa(dialogo);
    EXPECT_TRUE(m_executor.tela.textos.empty());
    const auto eventos = m_janelas->Eventos();
    EXPECT_EQ(eventos.back(), "modal 3000: Impressora ainda não configurada!");
}

// ---------------------------------------------------------------- day closing

class FechamentoTeste : public DiaFiscalTeste {
protected:
    void Abre() {
        Prepara();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(AberturaDoDia());
        VendaTresAliquotas();
    }
    // The Mapa Resumo the printer's last Z gives for the demo ECF.
    REG_DPL_MAPA_RESUMO MapaDaImpressora(std::vector<REG_DPL_MR_ALIQ>& aliquotas) {
        _REG_JQIMP_DADOS_REDUCAO_Z z{};
        EXPECT_TRUE(DadosUltimaReducaoZ(z));
        REG_DPL_ECF ecf{};
        std::vector<REG_DPL_ECF_ALIQ> aliquotasECF;
        EXPECT_TRUE(CVendaroDados().LeEmissor(kEmpresaDemo, 1, &ecf, &aliquotasECF));
        char primeiro[8] = {}, ultimo[8] = {};
        EXPECT_TRUE(InicioFimCOOsMFD(primeiro, ultimo));
        REG_DPL_MAPA_RESUMO mapa{};
        MontaMapaResumo(z, aliquotasECF, std::atoi(primeiro), std::atoi(ultimo), false, 1, mapa, aliquotas);
        return mapa;
    }
    // A coupon of 12/12 stored locally, no Mapa Resumo for that day.
    void GravaCupomDoDia12() { GravaCupomDoDia("12/12/2026"); }
    void GravaCupomDoDia(const char* dia) {
        REG_DPL_CX_CC cupom{};
        cupom.iDataEmissao = TextoParaDMA(dia);
        cupom.iPonteiroECF = 1;
        const std::vector<REG_DPL_CX_CI> itens;
        const std::vector<REG_DPL_CX_CP> parcelas;
        const std::vector<REG_DPL_CX_CP_CHQ> cheques;
        ASSERT_TRUE(CVendaroDados().GravaCupomFiscal(kEmpresaDemo, cupom, &itens, &parcelas, &cheques, ""));
    }
    void ComparaComImpressora(const REG_DPL_MAPA_RESUMO& lido) {
        std::vector<REG_DPL_MR_ALIQ> esperadas;
        const REG_DPL_MAPA_RESUMO esperado = MapaDaImpressora(esperadas);
        EXPECT_EQ(lido.vValorContabil, esperado.vValorContabil);
        EXPECT_EQ(lido.vValorVendaBruta, esperado.vValorVendaBruta);
        EXPECT_EQ(lido.vValorGrandeTotal, esperado.vValorGrandeTotal);
        EXPECT_EQ(lido.vValorISSQN, esperado.vValorISSQN);
        EXPECT_EQ(lido.vValorImpostoDebitado, esperado.vValorImpostoDebitado);
        EXPECT_EQ(lido.lCOOInicial, esperado.lCOOInicial);
        EXPECT_EQ(lido.lCOOFinal, esperado.lCOOFinal);
        EXPECT_EQ(lido.iContReducaoZ, esperado.iContReducaoZ);
        EXPECT_EQ(lido.iDataMovimento, TextoParaDMA("14/12/2026"));
        std::vector<REG_DPL_MR_ALIQ> aliquotas;
        ASSERT_TRUE(CVendaroDados().LeAliquotasMapaResumo(kEmpresaDemo, lido, &aliquotas));
        ASSERT_EQ(aliquotas.size(), esperadas.size());
        for (size_t i = 0; i < aliquotas.size(); ++i) {
            EXPECT_EQ(aliquotas[i].vValorAliq, esperadas[i].vValorAliq) << i;
            EXPECT_EQ(aliquotas[i].iAliq, esperadas[i].iAliq) << i;
            EXPECT_EQ(aliquotas[i].cEhAliquotaDeICMS, esperadas[i].cEhAliquotaDeICMS) << i;
        }
    }
};

TEST_F(FechamentoTeste, ClosingStoresTheZDataAndTheDocumentUploadsAndEnds) {
    Abre();
    if (HasFatalFailure()) return;
    // What the local files hold while the Mapa Resumo dialog shows (the
    // upload that follows empties them).
    std::vector<REG_DPL_MAPA_RESUMO> mapas;
    std::vector<int> tipos;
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
    EXPECT_EQ(tipos, (std::vector<int>{21, 23, 8}));
    EXPECT_EQ(m_executor.ids, std::vector<int>{123});
    EXPECT_EQ(MarcaFechamentoDia(), 0);
    EXPECT_TRUE(doc.Fechado());
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    int n = 0;
    base.Sessao() << "SELECT COUNT(*) FROM mapa_resumo", soci::into(n);
    EXPECT_EQ(n, 1);
}

TEST_F(FechamentoTeste, WithTheBridgeDownTheFourRowReportShowsAndTheProgramEnds) {
    Abre();
    if (HasFatalFailure()) return;
    BaseCentralInalcancavel();
    CVendaroDoc doc(*m_app);
    doc.SetFormView(m_logica.get());
    doc.OnMenuFechamentoDia();
    EXPECT_TRUE(doc.Fechado());
    REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
    ASSERT_TRUE(CVendaroDados().ContaMovimentos(kEmpresaDemo, &contagem));
    EXPECT_EQ(contagem.iMapaResumo[0], 1);
    EXPECT_EQ(m_caixas->last().text, TextoMovimentosPendentes(contagem, true));
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF Duplano");
}

TEST_F(FechamentoTeste, PrinterAheadWaitsSixMinutesLockedThenReducesAdjusted) {
    Abre();
    if (HasFatalFailure()) return;
    Controle("");
    m_relogio.Avanca(-10 * 60 * 1000);   // computer 10 minutes behind the printer
    EXPECT_TRUE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    std::vector<std::pair<std::string, bool>> avisos;
    for (const auto& j : m_janelas->travadas)
        if (j.first.rfind("Aguarde! Ajustando", 0) == 0) avisos.push_back(j);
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
    m_relogio.Avanca(static_cast<int64_t>(GetParam().minutosComputador) * 60 * 1000);
    EXPECT_TRUE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    bool perguntou = false;
    for (const auto& c : m_caixas->shown())
        if (c.text.rfind("Há uma diferença", 0) == 0) perguntou = true;
    EXPECT_EQ(perguntou, GetParam().pergunta);
    for (const auto& j : m_janelas->travadas) EXPECT_EQ(j.first.rfind("Aguarde! Ajustando", 0), std::string::npos);
    EXPECT_EQ(Mapas().size(), 1u);
}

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
    if (caso.aoTravar)
        m_janelas->aoMostrar = [this, caso](const std::string& texto) {
            if (texto.rfind("Teclado e Mouse", 0) == 0) Controle(caso.controle);
        };
    else
        Controle(caso.controle);
    EXPECT_FALSE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    EXPECT_FALSE(InputBlocked());
    EXPECT_GE(m_caixas->count(), 2u);
    CaixasDestravadas();
    EXPECT_TRUE(Mapas().empty());
    WORD movimento = 1;
    Controle("");
    ASSERT_TRUE(DataMovimento(movimento));
    EXPECT_EQ(movimento == 0, caso.reduz);
}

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
    caixas->ThrowOn(CarregaMensagem(123, "JQ"));
    caixas->AnswerType(MB_YESNO | MB_ICONWARNING, IDYES);
    caixas->AnswerAll(IDOK);
    ScopedMessageBoxBackend uso(caixas);
    m_janelas->aoMostrar = [this](const std::string& texto) {
        if (texto.rfind("Teclado e Mouse", 0) == 0) Controle("fail Bematech_FI_DataHoraImpressora 0 once\n");
    };
    EXPECT_THROW(m_logica->FechamentoDia().EfetuaFechamentoDia(), std::runtime_error);
    EXPECT_FALSE(InputBlocked());
    ASSERT_GE(caixas->count(), 1u);
    for (const auto& c : caixas->shown()) EXPECT_FALSE(c.inputBlocked) << c.text;
}

TEST_F(FechamentoTeste, NoEcfRecordLogsKind32AndEndsUnlocked) {
    Abre();
    if (HasFatalFailure()) return;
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
    NovaLogica();
    m_logica->FechamentoDia().RecuperaMapaResumo();
    auto mapas = Mapas();
    ASSERT_EQ(mapas.size(), 1u);
    ComparaComImpressora(mapas[0]);
    EXPECT_EQ(TiposLog().back(), 8);
    EXPECT_EQ(MarcaFechamentoDia(), 0);

    m_logica->FechamentoDia().RecuperaMapaResumo();
    EXPECT_EQ(Mapas().size(), 1u);
}

TEST_F(FechamentoTeste, AStoreFailureAsksAgainAndNoKeepsTheMark) {
    Abre();
    if (HasFatalFailure()) return;
    // Another process holds the Mapa Resumo file write-denied.
    SharedFile trava = SharedFile::Open(Arquivo(ARQ_DPL_MAPA_RESUMO), GENERIC_READ, 0, OPEN_ALWAYS);
    ASSERT_TRUE(trava.valid());
    EXPECT_FALSE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    EXPECT_FALSE(InputBlocked());
    CaixasDestravadas();
    EXPECT_EQ(m_caixas->last().text, "Não foi possível gravar o Mapa Resumo na base de dados Local.\n\nTentar novamente?");
    EXPECT_NE(MarcaFechamentoDia(), 0);
    EXPECT_TRUE(m_executor.ids.empty());
}

TEST_F(FechamentoTeste, AClosedDayAnswersThatThereIsNoOpenMovement) {
    Prepara();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, kTextoSemMovimento);
}

// ---------------------------------------------------------------- Mapa Resumo dialog

TEST_F(FechamentoTeste, MapaResumoDialogStoredReadOnlyOpenDayAndEmptyDayReadOnly) {
    Abre();
    if (HasFatalFailure()) return;
    {
        // The open day: empty and read-only.
        CVendaroMapaResumo dialogo(*m_logica);
        dialogo.SetDataInicial(TextoParaDMA("14/12/2026"));
        m_executor.Executa(dialogo);
        EXPECT_FALSE(dialogo.Editavel());
        EXPECT_TRUE(m_executor.tela.linhas.empty());
    }
    ASSERT_TRUE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    {
        CVendaroMapaResumo dialogo(*m_logica);
        dialogo.SetDataInicial(TextoParaDMA("14/12/2026"));
        m_executor.Executa(dialogo);
        EXPECT_FALSE(dialogo.Editavel());
        EXPECT_NE(dialogo.Registro(), 0);
        ASSERT_EQ(m_executor.tela.linhas.size(), 5u);
        EXPECT_EQ(m_executor.tela.linhas[0], (std::vector<std::string>{"18,00", "10,00", "ICMS"}));
        EXPECT_EQ(m_executor.tela.linhas[4], (std::vector<std::string>{"5,00", "7,77", "ISS"}));
        EXPECT_EQ(m_executor.tela.textos[ctlDia::ImpostoICMS], "2,19");
        EXPECT_FALSE(m_executor.tela.habilitados[ctlDia::OK]);
    }
    {
        // A past day without coupons.
        CVendaroMapaResumo dialogo(*m_logica);
        dialogo.SetDataInicial(TextoParaDMA("10/12/2026"));
        m_executor.Executa(dialogo);
        EXPECT_FALSE(dialogo.Editavel());
    }
}

TEST_F(FechamentoTeste, MapaResumoOfAPastDayWithCouponsIsTypedAndAWriteDeniedFileKeepsItOpen) {
    Prepara();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(GravaCupomDoDia12());
    CVendaroMapaResumo dialogo(*m_logica);
    dialogo.SetDataInicial(TextoParaDMA("12/12/2026"));
    {
        SharedFile trava = SharedFile::Open(Arquivo(ARQ_DPL_MAPA_RESUMO), GENERIC_READ, 0, OPEN_ALWAYS);
        ASSERT_TRUE(trava.valid());
        m_executor.acoes = {[](CDialogoDia& d, CTelaDialogoDiaFalsa& t) {
            t.textos[ctlDia::VendaLiquida] = "21,10";
            t.selecionada = 0;
            static_cast<CVendaroMapaResumo&>(d).OnSelecionaLinha();
            t.textos[ctlDia::Valor] = "10,00";
            static_cast<CVendaroMapaResumo&>(d).OnAlterar();
            d.OnOK();
        }};
        EXPECT_EQ(m_executor.Executa(dialogo), IDCANCEL);
        EXPECT_TRUE(dialogo.Editavel());
        EXPECT_EQ(m_executor.tela.linhas[0], (std::vector<std::string>{"18,00", "10,00", "ICMS"}));
        EXPECT_EQ(m_caixas->last().text, "Não foi possível gravar o Mapa Resumo na base de dados Local.");
        EXPECT_TRUE(Mapas().empty());
    }
    m_executor.acoes = {[](CDialogoDia& d, CTelaDialogoDiaFalsa& t) {
        t.textos[ctlDia::VendaLiquida] = "21,10";
        d.OnOK();
    }};
    EXPECT_EQ(m_executor.Executa(dialogo), IDOK);
    const auto mapas = Mapas();
    ASSERT_EQ(mapas.size(), 1u);
    EXPECT_EQ(mapas[0].vValorContabil, 211000);
    EXPECT_EQ(mapas[0].iDataMovimento, TextoParaDMA("12/12/2026"));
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
        QTimer::singleShot(0, [&] {
            QWidget* janela = QApplication::activeModalWidget();
            if (!janela) {
                ADD_FAILURE() << "no dialog";
                return;
            }
            passos(*janela);
            if (janela->isVisible()) QTest::mouseClick(janela->findChild<QPushButton*>("2"), Qt::LeftButton);
        });
        return ExecutaDialogoDiaQt(dialogo);
    }
    static QLineEdit* Campo(QWidget& janela, int controle) {
        auto* e = janela.findChild<QLineEdit*>(QString::number(controle));
        EXPECT_NE(e, nullptr) << controle;
        return e;
    }
    static void Digita(QWidget& janela, int controle, const char* texto) {
        QLineEdit* e = Campo(janela, controle);
        if (!e) return;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(texto));
    }
    static void Enter(QWidget& janela, int controle) {
        if (QLineEdit* e = Campo(janela, controle)) QTest::keyClick(e, Qt::Key_Return);
    }
    // What the window shows of the loaded day.
    struct Estado {
        bool editavel = false;
        std::string liquida;
        int linhas = -1;
        bool visivel = false;
    };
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
        Digita(janela, ctlDia::DataMovimento, "14122026");
        Enter(janela, ctlDia::DataMovimento);
        depois = Le(janela);
    });
    EXPECT_EQ(resultado, IDCANCEL);
    EXPECT_TRUE(antes.editavel);
    EXPECT_FALSE(depois.editavel);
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
        t.textos[ctlDia::DataMovimento] = "14/12/2026";
        d.OnOK();
    }};
    EXPECT_EQ(m_executor.Executa(logica), IDCANCEL);
    EXPECT_FALSE(logica.Editavel());
    EXPECT_EQ(m_executor.tela.textos[ctlDia::VendaLiquida], "0,00");
    EXPECT_TRUE(Mapas().empty());

    ASSERT_TRUE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    const auto mapas = Mapas();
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
    size_t mapasAoCarregar = 99;
    const int resultado = Executa("11/12/2026", [&](QWidget& janela) {
        Digita(janela, ctlDia::VendaLiquida, "33,00");
        aberto = Le(janela);
        Digita(janela, ctlDia::DataMovimento, "12122026");
        Enter(janela, ctlDia::DataMovimento);
        carregado = Le(janela);
        mapasAoCarregar = Mapas().size();
        Digita(janela, ctlDia::VendaLiquida, "21,10");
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
        const std::string marcaPausa = ZtPath("pausa");
        const pid_t filho = fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            AfxSetRegistryKey("ZT Rezoruvi");   // the program's own setting, as a new process makes it
            if (pausa) {
                DefineObservadorPontoMorte([this, marcaPausa](const char* nome) {
                    if (std::string(nome) == morte::DiaAntesZ) Controle("pause-commit " + marcaPausa + "\n");
                });
            } else {
                setenv("ZT_PONTO_MORTE", ponto, 1);
            }
            passo();
            _exit(0);
        }
        if (pausa) {
            for (int i = 0; i < 3000 && !std::filesystem::exists(marcaPausa); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(std::filesystem::exists(marcaPausa));
            kill(filho, SIGKILL);
        }
        int estado = 0;
        ASSERT_EQ(waitpid(filho, &estado, 0), filho);
        ASSERT_TRUE(WIFSIGNALED(estado));
        EXPECT_EQ(WTERMSIG(estado), SIGKILL);
        // The rerun as a new program: the printer layer started again, input free.
        FinalizaImpressoraFiscal();
        Controle("");
        ASSERT_TRUE(InicializaImpressoraFiscal());
        BlockInput(FALSE);
        m_caixas->Clear();
        NovaLogica();
    }
    // Killed once the Z is made, before its Mapa Resumo is stored: the rerun
    // finds no movement, the next start stores the Mapa Resumo once.
    void MorreDepoisDoZ(const char* ponto) {
        Abre();
        if (HasFatalFailure()) return;
        FechaEMorre(ponto);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(m_logica->FechamentoDia().EfetuaFechamentoDia());
        ASSERT_EQ(m_caixas->count(), 1u);
        EXPECT_EQ(m_caixas->last().text, kTextoSemMovimento);
        EXPECT_TRUE(Mapas().empty());
        EXPECT_EQ(MarcaFechamentoDia(), TextoParaDMA("14/12/2026"));
        m_logica->FechamentoDia().RecuperaMapaResumo();
        const auto mapas = Mapas();
        ASSERT_EQ(mapas.size(), 1u);
        ComparaComImpressora(mapas[0]);
        NovaLogica();
        m_logica->FechamentoDia().RecuperaMapaResumo();
        EXPECT_EQ(Mapas().size(), 1u);
        EXPECT_EQ(ReducoesFeitas(), 1);
    }
    uint16_t ReducoesFeitas() {
        _REG_JQIMP_DADOS_REDUCAO_Z z{};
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
    EXPECT_NE(movimento, 0);
    EXPECT_TRUE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    EXPECT_EQ(Mapas().size(), 1u);
    EXPECT_EQ(ReducoesFeitas(), 1);
    EXPECT_EQ(MarcaFechamentoDia(), 0);
}

TEST_F(MorteTeste, KilledInsideTheZCommitTheRerunMakesOneZ) {
    Abre();
    if (HasFatalFailure()) return;
    FechaEMorre("", true);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(m_logica->FechamentoDia().EfetuaFechamentoDia());
    EXPECT_EQ(ReducoesFeitas(), 1);
    EXPECT_EQ(Mapas().size(), 1u);
}

TEST_F(MorteTeste, KilledAfterTheZTheRerunFindsNoMovementAndTheNextStartStoresOnce) {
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
    MorreEm(morte::MapaResumoAntesRegistro, [&] { digita("99,00", "77,00"); });
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Mapas().empty());

    EXPECT_EQ(digita("21,10", "10,00"), IDOK);
    const auto mapas = Mapas();
    ASSERT_EQ(mapas.size(), 1u);
    EXPECT_EQ(mapas[0].iDataMovimento, TextoParaDMA("12/12/2026"));
    EXPECT_EQ(mapas[0].vValorContabil, 211000);
    std::vector<REG_DPL_MR_ALIQ> aliquotas;
    ASSERT_TRUE(CVendaroDados().LeAliquotasMapaResumo(kEmpresaDemo, mapas[0], &aliquotas));
    ASSERT_EQ(aliquotas.size(), 5u);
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
    doc.SetFormView(m_logica.get());
    doc.OnMenuSuprimentos();
    doc.OnMenuSangrias();
    doc.OnMenuInformacoesImpressora();
    doc.OnMenuMapaResumo();
    EXPECT_EQ(m_executor.ids, (std::vector<int>{105, 106, 117, 123}));
    doc.OnMenuAberturaDia();   // the day is open: its box, no dialog
    EXPECT_EQ(m_executor.ids.size(), 4u);
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF - Duplano - Abertura do Dia.");

    m_logica->bloqueado = true;
    m_caixas->Clear();
    doc.OnMenuAberturaDia();
    doc.OnMenuFechamentoDia();
    doc.OnMenuSuprimentos();
    doc.OnMenuSangrias();
    EXPECT_EQ(m_executor.ids.size(), 4u);
    ASSERT_EQ(m_caixas->count(), 4u);
    for (const auto& c : m_caixas->shown()) EXPECT_EQ(c.text, CarregaMensagem(161, "JQ"));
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
    EXPECT_EQ(movimento, TextoParaDMA("14/12/2026"));
}

// The day's opening (with its opening cash) and its closing (with the
// upload) wait for nothing but the printer: no timed window at all; a
// progress window names each step while it runs and is closed when the
// operation ends (the collection of the printer's data: IdentificacaoTeste).
struct CasoProgresso {
    const char* nome;
    bool fechamento;
    std::vector<std::string> passos;   // the progress texts, in order
};

class ProgressoTeste : public FechamentoTeste, public ::testing::WithParamInterface<CasoProgresso> {};

TEST_P(ProgressoTeste, NoTimedWaitAndEachStepNamedWhileItRuns) {
    const CasoProgresso& caso = GetParam();
    if (caso.fechamento) {
        Abre();
        if (HasFatalFailure()) return;
        m_janelas->Limpa();
        CVendaroDoc doc(*m_app);
        doc.SetFormView(m_logica.get());
        doc.OnMenuFechamentoDia();
        EXPECT_TRUE(doc.Fechado());
    } else {
        Prepara();
        if (HasFatalFailure()) return;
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
        EXPECT_NE(e.rfind("modal ", 0), 0u) << e;
        if (e.rfind("texto 3002: ", 0) == 0) passos.push_back(e.substr(12));
    }
    EXPECT_EQ(passos, caso.passos) << ::testing::PrintToString(eventos);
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
