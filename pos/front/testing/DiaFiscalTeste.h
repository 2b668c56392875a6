#pragma once
// The fiscal day's fixtures over the simulated Bematech printer on COM1 and
// the bridge over an embedded central database: the demo company bound to
// the printer, the day's dialogs run on a fake window by a script, timed
// windows recorded with whether input was locked while each showed, and
// (FechamentoTeste) an open day with one coupon over three rates. The day
// closing's tests (zt_front_test) and the day's window, kill and progress
// tests (zt_front_qt_test) share them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/BlockInput.h"
#include "platform/win/Registry.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/FechamentoDia.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/testing/ImpressoraSimuladaTeste.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/front/testing/TelaDialogoDiaFalsa.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"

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

class DiaFiscalTeste : public ImpressoraSimuladaTeste {
protected:
    static constexpr const char* kSerieSimulada = "BESIM000001";

    // The value typed in the dialog's value field, then OK.
    static CExecutorFalso::Acao OK(const std::string& valor) {
        return [valor](CDialogoDia& d, CTelaDialogoDiaFalsa& t) {
            t.textos[ctlDia::Valor] = valor;
            d.OnOK();
        };
    }

    static std::string Le(const std::string& caminho) {
        std::ifstream f(caminho, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }

    static size_t Conta(const std::string& texto, const std::string& parte) {
        size_t n = 0;
        for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
        return n;
    }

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
        m_logica->SetExecutaDialogoDia([this](CDialogoDia& d) { return m_executor.Executa(d); });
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

// The day closing over an open day with one coupon.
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
