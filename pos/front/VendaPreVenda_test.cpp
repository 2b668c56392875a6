// The pre-sale sale by number against the simulated Bematech printer on COM1
// and a pre-sale stored in the embedded central database: the coupon's items,
// the pre-sale marked issued right after the opening, the refusals before
// any coupon, the failed item with a failed cancellation and the restart
// that cancels it and gives the pre-sale back.
#include <gtest/gtest.h>

#include <soci/soci.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/WaitCursor.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/CupomPerfil.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/VendaroItem.h"
#include "pos/front/testing/CaixasGravadasTeste.h"
#include "pos/front/testing/ImpressoraSimuladaTeste.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/PreVendaCentral.h"
#include "suite/centraldb/SementeDemo.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr uint32_t kPosicaoPreVenda = 7;

std::vector<std::string> SeparaCampos(const std::string& texto) {
    std::vector<std::string> partes(1);
    for (char c : texto) {
        if (c == '\x1f')
            partes.emplace_back();
        else
            partes.back() += c;
    }
    return partes;
}

std::multimap<std::string, std::vector<std::string>> EstadoImpressora() {
    std::multimap<std::string, std::vector<std::string>> r;
    std::ifstream e(ZtPath("ecfsim/bematech-COM1/state"));
    std::string linha;
    while (std::getline(e, linha)) {
        const auto tab = linha.find('\t');
        if (tab != std::string::npos) r.emplace(linha.substr(0, tab), SeparaCampos(linha.substr(tab + 1)));
    }
    return r;
}

std::vector<std::vector<std::string>> ItensImpressora() {
    std::vector<std::vector<std::string>> r;
    const auto e = EstadoImpressora();
    for (auto [i, f] = e.equal_range("item"); i != f; ++i) r.push_back(i->second);
    return r;
}

std::vector<std::string> CupomImpressora() {
    const auto e = EstadoImpressora();
    const auto it = e.find("coupon");
    return it == e.end() ? std::vector<std::string>{} : it->second;
}

int32_t CooImpressora() {
    const auto e = EstadoImpressora();
    return std::stoi(e.find("counters")->second.at(0));
}

// Neighbours whose coupon cancellation is the printer's and whose control
// panel runs what the test asks.
class VizinhosPreVenda : public CVizinhosFalsos {
public:
    bool CancelaCupomFiscal(CVendaroFormViewLogica& tela) override {
        chamadas.push_back("CancelaCupomFiscal");
        if (!::CancelaCupom()) return false;
        tela.Venda().ultimoCupomCancelado = true;
        return true;
    }
    void OnPainelControle(CVendaroFormViewLogica& tela) override {
        chamadas.push_back("OnPainelControle");
        if (painel) painel(tela);
    }
    std::function<void(CVendaroFormViewLogica&)> painel;
};

class PreVendaTeste : public ImpressoraSimuladaTeste, protected CCaixasGravadasTeste {
protected:
    void SetUp() override {
        AfxSetProfileName("Vendaro");
        ImpressoraSimuladaTeste::SetUp();
    }

    void Controle(const std::string& linhas) { std::ofstream(ZtPath("ecfsim/control")) << kRelogioImpressoraTeste << linhas; }

    // A pre-sale of December 2026: products 1 and 4 and service 1, two
    // instalments of forms 1 and 5 (as codes).
    tagREG_JQ_APLPS PreVenda() const {
        tagREG_JQ_APLPS p{};
        p.iDataEmissao = MontaDMA(10, 12, 2026);
        p.iDataUltimaAlteracao = p.iDataEmissao;
        p.iPonteiroVendedor = 2;
        p.iPonteiroECF = 1;
        p.iPonteiroCondPgto = 2;
        p.iPonteiroFilial = 1;
        p.lPosFisica = kPosicaoPreVenda;
        p.lNumeroSeqAPL = 918;
        p.lChavePedido = 4321;
        const uint32_t produtos[3] = {1, 4, 1};
        int64_t total = 0;
        for (int i = 0; i < 3; ++i) {
            tagREG_JQ_ITENS_APLPS item{};
            item.vQuantidade = (i + 1) * 10000;
            item.vValorUnitario = 1000000000LL + i * 100000000LL;   // 10,00 11,00 12,00
            item.regPosProduto.lPonteiroProduto = produtos[i];
            item.iPonteiroTabelaPrecos = 1;
            item.cTipo = i == 2 ? 1 : 0;
            item.lPonteiroAPL = static_cast<int32_t>(kPosicaoPreVenda);
            total += item.vQuantidade * (item.vValorUnitario / 10000) / 10000;
            p.pRegItensAPLps.push_back(item);
        }
        p.vValorTotal = total;
        const uint16_t formas[2] = {1, 5};
        for (int i = 0; i < 2; ++i) {
            tagREG_JQ_PARCELAS_APLPS parcela{};
            parcela.vValorParcela = total / 2;
            parcela.lPonteiroAPL = static_cast<int32_t>(kPosicaoPreVenda);
            parcela.iPonteiroFormaPgto = formas[i];
            parcela.iDataVencimento = static_cast<uint16_t>(p.iDataEmissao + 30 * i);
            p.pRegParcelasAPLps.push_back(parcela);
        }
        p.iQtdItens = 3;
        p.iQtdParcelas = 2;
        return p;
    }

    ChaveMA Chave() const { return MontaChaveMA(MontaMA(12, 2026), kPosicaoPreVenda); }

    void Prepara(const tagREG_JQ_APLPS& preVenda, const std::vector<std::string>& sql = {}) {
        const OpcoesDemo opcoes = OpcoesDemoTeste(3, {SupervisorTeste(), CaixaTeste()});
        int32_t sessao = 0;
        ASSERT_NO_FATAL_FAILURE(CarregaEmpresaDemo(m_baseTeste, opcoes, sessao, sql));
        {
            CBaseCentral base;
            ASSERT_TRUE(base.Abre());
            ASSERT_TRUE(IncluiPreVendaCentral(base, kEmpresaDemo, preVenda));
        }
        ASSERT_NO_FATAL_FAILURE(AbreEmpresaDemo(m_app, sessao));
        ASSERT_NO_FATAL_FAILURE(AtualizaCadastros(
            *m_app, {&CVendaroDados::AtualizaMestreECF, &CVendaroDados::AtualizaCadEmissores,
                     &CVendaroDados::AtualizaCadUsuarios, &CVendaroDados::AtualizaCadClientes,
                     &CVendaroDados::AtualizaCadVendedores, &CVendaroDados::AtualizaCadProdutos,
                     &CVendaroDados::AtualizaCadTabPrePro, &CVendaroDados::AtualizaCadServicos,
                     &CVendaroDados::AtualizaCadTabPreSer, &CVendaroDados::AtualizaCadAliqFil,
                     &CVendaroDados::AtualizaCadFormaPgto, &CVendaroDados::AtualizaCadCondPgto}));
        REG_DPL_CONTROLE& c = m_app->GetControle();
        c.iFilial = 1;
        c.iChaveAliqServico = 5;
        std::strcpy(c.cUF, "SP");
        ASSERT_NO_FATAL_FAILURE(GravaVinculo(c, "BESIM000001"));
        NovaLogica();
        ASSERT_TRUE(AberturaDoDia());
    }

    void NovaLogica() {
        m_logica = std::make_unique<CVendaroFormViewLogica>(m_tela, m_vizinhos, m_impressora, *m_app);
    }

    tagREG_JQ_APLPS Central() {
        tagREG_JQ_APLPS p{};
        CBaseCentral base;
        EXPECT_TRUE(base.Abre());
        EXPECT_TRUE(LePreVendaCentral(base, kEmpresaDemo, kPosicaoPreVenda, MontaMA(12, 2026), &p));
        return p;
    }

    void Digita(ChaveMA chave) {
        m_tela.textos[ctl::PreVenda] = FormataChaveMA(chave);
        m_logica->OnKillFocusPreVenda();
    }

    CTelaFormularioFalsa m_tela;
    VizinhosPreVenda m_vizinhos;
    CImpressoraTela m_impressora;
};

TEST_F(PreVendaTeste, SellsItsItemsAndInstalmentsAndMarksItIssuedBeforeThePanel) {
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda()));
    const int32_t cooAntes = CooImpressora();
    tagREG_JQ_APLPS noPainel{};
    m_vizinhos.painel = [&](CVendaroFormViewLogica& tela) {
        noPainel = Central();
        EXPECT_EQ(tela.Venda().preVenda, 1);
    };
    Digita(Chave());
    ASSERT_EQ(m_vizinhos.chamadas, std::vector<std::string>{"OnPainelControle"}) << ::testing::PrintToString(Caixas());
    EXPECT_EQ(Caixas(), std::vector<std::string>{"Deseja emitir o cupom fiscal referente à pré-venda " +
                                                 FormataChaveMA(Chave()) + "?"});
    // The printer's items are the pre-sale's.
    const auto itens = ItensImpressora();
    ASSERT_EQ(itens.size(), 3u);
    const std::string quantidades[3] = {"1000", "2000", "3000"};
    const std::string precos[3] = {"10000", "11000", "12000"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(itens[i][8], quantidades[i]) << i;
        EXPECT_EQ(itens[i][9], precos[i]) << i;
    }
    EXPECT_EQ(itens[2][6], "1") << itens[2][4];   // the service's ISS rate
    // Before the panel the central copy was already issued, with COO and day.
    EXPECT_EQ(noPainel.cECFNF, 1);
    EXPECT_EQ(noPainel.cStatus, 0);
    EXPECT_EQ(static_cast<int32_t>(noPainel.lNumeroCupom), cooAntes + 1);
    EXPECT_EQ(noPainel.lNumeroCupom, static_cast<uint32_t>(m_logica->Venda().cupom.lNumeroCupom));
    EXPECT_EQ(noPainel.iDataEmissaoCupom, m_logica->Venda().cupom.iDataEmissao);
    EXPECT_NE(noPainel.iDataEmissaoCupom, 0);
    // The header names the pre-sale; the instalments carry local record numbers.
    const REG_DPL_CX_CC espelho = LeCupomCabecalho();
    EXPECT_EQ(espelho.iMAPreVenda, MontaMA(12, 2026));
    EXPECT_EQ(espelho.lSeqPreVenda, static_cast<int32_t>(kPosicaoPreVenda));
    EXPECT_EQ(espelho.iQtdItens, 3);
    EXPECT_EQ(espelho.iQtdParcelas, 2);
    EXPECT_EQ(espelho.lChavePedido, 4321);
    ASSERT_EQ(m_logica->Venda().parcelas.size(), 2u);
    for (const REG_DPL_CX_CP& parcela : m_logica->Venda().parcelas) EXPECT_GT(parcela.iPonteiroFormaPgto, 0);
    EXPECT_EQ(LeCupomParcelas().size(), 2u);
    EXPECT_EQ(m_logica->Venda().preVenda, 0);
    EXPECT_EQ(Central().cECFNF, 1);
}

// The closing stores the coupon as it stands (here stored directly, as the
// payment's closing does); its upload gives the central instalments the
// payment forms' codes.
TEST_F(PreVendaTeste, UploadedInstalmentsCarryTheFormCodes) {
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda()));
    Digita(Chave());
    ASSERT_EQ(m_logica->Venda().parcelas.size(), 2u);
    CVendaroDados dados;
    const REG_DPL_CONTROLE& c = m_app->GetControle();
    ASSERT_TRUE(dados.GravaCupomFiscal(kEmpresaDemo, m_logica->Venda().cupom, &m_logica->Venda().itens, &m_logica->Venda().parcelas,
                                       &m_logica->Venda().cheques, ""));
    ASSERT_TRUE(dados.AtualizaMovimentosECF(kEmpresaDemo, c.iUsuario, c.lSessao, false));
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    std::vector<int> formas(2);
    const int coo = m_logica->Venda().cupom.lNumeroCupom;
    base.Sessao() << "SELECT forma_pgto FROM cupom_parcela WHERE coo = :c ORDER BY ordem", soci::use(coo),
        soci::into(formas);
    EXPECT_EQ(formas, (std::vector<int>{1, 5}));
}

// A pre-sale made for another ECF is printed here: the coupon is this
// till's, locally and once uploaded.
TEST_F(PreVendaTeste, TheCouponBelongsToTheECFThatPrintedIt) {
    tagREG_JQ_APLPS p = PreVenda();
    p.iPonteiroECF = 2;
    ASSERT_NO_FATAL_FAILURE(Prepara(p));
    const REG_DPL_CONTROLE& c = m_app->GetControle();
    ASSERT_EQ(c.iPonteiroECF, 1);
    Digita(Chave());
    ASSERT_EQ(m_logica->Venda().parcelas.size(), 2u);
    EXPECT_EQ(m_logica->Venda().cupom.iPonteiroECF, 1);
    EXPECT_EQ(LeCupomCabecalho().iPonteiroECF, 1);
    CVendaroDados dados;
    ASSERT_TRUE(dados.GravaCupomFiscal(kEmpresaDemo, m_logica->Venda().cupom, &m_logica->Venda().itens, &m_logica->Venda().parcelas,
                                       &m_logica->Venda().cheques, ""));
    ASSERT_TRUE(dados.AtualizaMovimentosECF(kEmpresaDemo, c.iUsuario, c.lSessao, false));
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    std::vector<int> ecfs(5);
    const int coo = m_logica->Venda().cupom.lNumeroCupom;
    base.Sessao() << "SELECT ecf FROM cupom WHERE coo = :c", soci::use(coo), soci::into(ecfs);
    EXPECT_EQ(ecfs, std::vector<int>{1});
}

// With the skip-confirmation flag no question is asked; a pre-sale without
// customer takes the one typed in the customer field, and one whose payment
// condition is 0 takes the screen's.
TEST_F(PreVendaTeste, SkipFlagTypedCustomerAndTheScreensCondition) {
    tagREG_JQ_APLPS p = PreVenda();
    p.lPonteiroCliente = 0;
    p.iPonteiroCondPgto = 0;
    ASSERT_NO_FATAL_FAILURE(Prepara(p));
    m_logica->SetPularConfirmacao(true);
    m_logica->Venda().condicaoPagamento = 3;
    m_tela.textos[ctl::Cliente] = "CLI1002";
    REG_DPL_CX_CC noPainel{};
    m_vizinhos.painel = [&](CVendaroFormViewLogica& tela) { noPainel = tela.Venda().cupom; };
    Digita(Chave());
    ASSERT_EQ(m_vizinhos.chamadas, std::vector<std::string>{"OnPainelControle"}) << ::testing::PrintToString(Caixas());
    EXPECT_TRUE(Caixas().empty());
    EXPECT_EQ(noPainel.lPonteiroCliente, 2);
    EXPECT_EQ(noPainel.iPonteiroCondicoesPgto, 3);
    EXPECT_EQ(ItensImpressora().size(), 3u);
}

// A coupon left open on the printer (with one item) is cancelled before the
// pre-sale's own coupon is opened.
TEST_F(PreVendaTeste, AStrayPrinterCouponIsCancelledFirst) {
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda()));
    ASSERT_TRUE(::AbreCupom("", "", ""));
    _REG_JQIMP_ITEM_CUPOM avulso{};
    std::strcpy(avulso.cCodigo, "X");
    std::strcpy(avulso.cDescricao, "AVULSO");
    std::strcpy(avulso.cUnidade, "UN");
    std::strcpy(avulso.cAliquota, "FF");
    avulso.vPrecoUnitario.int64 = 10000;
    avulso.vQuantidade.int64 = 10000;
    ASSERT_TRUE(::VendeItem(avulso));
    const int32_t cooAvulso = CooImpressora();
    Digita(Chave());
    ASSERT_EQ(m_vizinhos.chamadas, std::vector<std::string>{"OnPainelControle"}) << ::testing::PrintToString(Caixas());
    const auto itens = ItensImpressora();
    ASSERT_EQ(itens.size(), 3u);
    for (const auto& item : itens) EXPECT_NE(item[1], "X");
    EXPECT_GT(m_logica->Venda().cupom.lNumeroCupom, cooAvulso);
    EXPECT_EQ(Central().cECFNF, 1);
}

// A killed sale the restart kept (the printer would not cancel it then)
// still stands in memory when a pre-sale is typed: its coupon is cancelled
// on the printer and the pre-sale's coupon starts a coupon of its own, with
// the pre-sale's items, instalments, seller and order only.
TEST_F(PreVendaTeste, ThePreSalesCouponStartsACouponOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda()));
    ASSERT_TRUE(::AbreCupom("", "", ""));
    CVendaEmCurso& venda = m_logica->Venda();
    venda.cupom.lPonteiroCliente = 3;
    venda.cupom.iPonteiroVendedor = 1;
    venda.cupom.lChavePedido = 99;
    venda.itens.push_back(REG_DPL_CX_CI{});
    venda.parcelas.push_back(REG_DPL_CX_CP{});
    venda.cheques.push_back(REG_DPL_CX_CP_CHQ{});
    venda.nomeConsumidor = "OUTRO";
    venda.textoCupom = "OUTRO";
    Digita(Chave());
    ASSERT_EQ(m_vizinhos.chamadas, std::vector<std::string>{"OnPainelControle"}) << ::testing::PrintToString(Caixas());
    EXPECT_EQ(ItensImpressora().size(), 3u);
    EXPECT_EQ(venda.itens.size(), 3u);
    EXPECT_EQ(venda.parcelas.size(), 2u);
    EXPECT_TRUE(venda.cheques.empty());
    EXPECT_EQ(venda.nomeConsumidor, "");
    EXPECT_EQ(venda.textoCupom, "");
    const REG_DPL_CX_CC espelho = LeCupomCabecalho();
    for (const REG_DPL_CX_CC* c : std::initializer_list<const REG_DPL_CX_CC*>{&venda.cupom, &espelho}) {
        EXPECT_EQ(c->lPonteiroCliente, 0);
        EXPECT_EQ(c->iPonteiroVendedor, 2);
        EXPECT_EQ(c->lChavePedido, 4321);
        EXPECT_EQ(c->iQtdItens, 3);
    }
    EXPECT_EQ(LeCupomItens().size(), 3u);
    EXPECT_EQ(LeCupomParcelas().size(), 2u);
}

// The printer cannot say whether a coupon is open (134), or cannot cancel the
// one it holds (135): nothing of the pre-sale is sold or marked.
TEST_F(PreVendaTeste, PrinterQuestionOrCancellationFailingStopsWith134Or135) {
    struct Caso {
        const char* nome;
        bool avulso;
        const char* controle;
        int mensagem;
    };
    const Caso casos[] = {
        {"silent printer", false, "silent\n", 134},
        {"cancellation refused", true, "fail Bematech_FI_CancelaCupom 0\n", 135},
    };
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda()));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.avulso) { ASSERT_TRUE(::AbreCupom("", "", "")); }
        m_caixas->Clear();
        m_vizinhos.chamadas.clear();
        Controle(c.controle);
        Digita(Chave());
        Controle("");
        ASSERT_FALSE(Caixas().empty());
        EXPECT_EQ(Caixas().back(), CarregaMensagem(c.mensagem, "JQ"));
        EXPECT_TRUE(m_vizinhos.chamadas.empty());
        EXPECT_EQ(m_logica->Venda().preVenda, 0);
        EXPECT_EQ(Central().cECFNF, 0);
        EXPECT_TRUE(ItensImpressora().empty());
    }
}

TEST_F(PreVendaTeste, TheSameNumberIsRefusedOnceIssued) {
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda()));
    Digita(Chave());
    ASSERT_EQ(ItensImpressora().size(), 3u);
    ASSERT_TRUE(::CancelaCupom());
    const int32_t coo = CooImpressora();
    m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend escopo{m_caixas};
    m_vizinhos.chamadas.clear();
    Digita(Chave());
    EXPECT_EQ(Caixas(), std::vector<std::string>{"A pré-venda " + FormataChaveMA(Chave()) +
                                                 " já foi emitida ou cancelada."});
    EXPECT_EQ(m_tela.textos[ctl::PreVenda], FormataChaveMA(0));
    EXPECT_EQ(CooImpressora(), coo);
    EXPECT_TRUE(m_vizinhos.chamadas.empty());
}

struct CasoRecusa {
    const char* nome;
    int item;             // item whose pointer is changed (-1 none)
    uint32_t ponteiro;
    uint16_t forma;       // code of the second instalment's form (0 kept)
    uint16_t condicao;    // payment condition (0 kept)
};

class RecusaAntesDoCupom : public PreVendaTeste, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(RecusaAntesDoCupom, SynchronisationMessageAndNoCoupon) {
    const CasoRecusa& caso = GetParam();
    tagREG_JQ_APLPS p = PreVenda();
    if (caso.item >= 0) p.pRegItensAPLps[static_cast<size_t>(caso.item)].regPosProduto.lPonteiroProduto = caso.ponteiro;
    if (caso.forma) p.pRegParcelasAPLps[1].iPonteiroFormaPgto = caso.forma;
    if (caso.condicao) p.iPonteiroCondPgto = caso.condicao;
    ASSERT_NO_FATAL_FAILURE(Prepara(p));
    const int32_t coo = CooImpressora();
    Digita(Chave());
    ASSERT_EQ(Caixas().size(), 1u);
    EXPECT_EQ(Caixas()[0].substr(0, 55), "Para emitir esta pré-venda, será necessário sincronizar");
    EXPECT_EQ(m_tela.textos[ctl::PreVenda], FormataChaveMA(0));
    EXPECT_EQ(m_tela.focos.back(), ctl::Produto);
    EXPECT_EQ(CooImpressora(), coo);
    EXPECT_TRUE(ItensImpressora().empty());
    EXPECT_EQ(Central().cECFNF, 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, RecusaAntesDoCupom,
                         ::testing::Values(CasoRecusa{"ServicoAusente", 2, 99, 0, 0},
                                           CasoRecusa{"ProdutoAusente", 1, 999, 0, 0},
                                           CasoRecusa{"FormaAusente", -1, 0, 9, 0},
                                           CasoRecusa{"CondicaoAusente", -1, 0, 0, 9}),
                         [](const ::testing::TestParamInfo<CasoRecusa>& i) { return std::string(i.param.nome); });

TEST_F(PreVendaTeste, TheWholeHandlingRunsUnderTheWaitCursor) {
    tagREG_JQ_APLPS p = PreVenda();
    p.pRegItensAPLps[1].regPosProduto.lPonteiroProduto = 999;   // refused after the central read
    ASSERT_NO_FATAL_FAILURE(Prepara(p));
    std::vector<bool> cursor;
    const WaitCursorBackend anterior = SetWaitCursorBackend([&](bool mostra) { cursor.push_back(mostra); });
    // The boxes note whether the wait cursor was up while each showed.
    std::vector<int> profundidades;
    auto caixas = std::make_shared<ScriptedMessageBox>();
    caixas->aoMostrar = [&](const std::string&, const std::string&, UINT) {
        profundidades.push_back(WaitCursorDepth());
    };
    {
        ScopedMessageBoxBackend escopo{caixas};
        Digita(Chave());
    }
    SetWaitCursorBackend(anterior);
    ASSERT_EQ(profundidades.size(), 1u);
    EXPECT_GE(profundidades[0], 1);
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
    EXPECT_EQ(WaitCursorDepth(), 0);
}

// Another till takes the pre-sale between this till's read and its take:
// this one is told and prints nothing; the pre-sale stays the other's.
TEST_F(PreVendaTeste, TakenByAnotherTillMeanwhilePrintsNothing) {
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda()));
    const int32_t coo = CooImpressora();
    int leituras = 0;
    m_logica->VendaPreVenda().lePreVenda = [&](ChaveMA chave, tagREG_JQ_APLPS& r) {
        MA ma = 0;
        uint32_t posicao = 0;
        DesmontaChaveMA(chave, ma, posicao);
        CBaseCentral base;
        if (!base.Abre() || !LePreVendaCentral(base, kEmpresaDemo, posicao, ma, &r)) return false;
        if (++leituras == 1) {
            tagREG_JQ_APLPS outra = r;
            outra.cECFNF = 1;
            EXPECT_TRUE(RegravaPreVendaCentral(base, kEmpresaDemo, outra));
        }
        return true;
    };
    Digita(Chave());
    EXPECT_EQ(Caixas().back(), "A pré-venda " + FormataChaveMA(Chave()) + " já foi emitida ou cancelada.");
    EXPECT_EQ(CooImpressora(), coo);
    EXPECT_TRUE(ItensImpressora().empty());
    EXPECT_TRUE(m_vizinhos.chamadas.empty());
    EXPECT_FALSE(m_logica->Venda().cupomAberto);
    EXPECT_EQ(m_logica->Venda().cupom.lSeqPreVenda, 0);
    EXPECT_EQ(m_logica->Venda().preVenda, 0);
    EXPECT_EQ(m_tela.textos[ctl::PreVenda], FormataChaveMA(0));
    EXPECT_EQ(Central().cECFNF, 1);
    EXPECT_EQ(Central().lNumeroCupom, 0u);
}

// A coupon that does not open gives the pre-sale back.
TEST_F(PreVendaTeste, ACouponThatDoesNotOpenGivesThePreSaleBack) {
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda()));
    Controle("fail Bematech_FI_AbreCupomMFD 0\n");
    Digita(Chave());
    Controle("");
    EXPECT_FALSE(m_logica->Venda().cupomAberto);
    EXPECT_TRUE(ItensImpressora().empty());
    EXPECT_EQ(Central().cECFNF, 0);
}

TEST_F(PreVendaTeste, CancelledOrDeletedPreSaleIsRefused) {
    tagREG_JQ_APLPS p = PreVenda();
    p.cStatus = 1;
    ASSERT_NO_FATAL_FAILURE(Prepara(p));
    const int32_t coo = CooImpressora();
    Digita(Chave());
    EXPECT_EQ(Caixas(), std::vector<std::string>{"A pré-venda " + FormataChaveMA(Chave()) +
                                                 " já foi emitida ou cancelada."});
    EXPECT_EQ(CooImpressora(), coo);
}

TEST_F(PreVendaTeste, FailedWriteBackCancelsTheCouponAndStops) {
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda()));
    // The take before the coupon goes through; the write-back of its COO fails.
    int gravacoes = 0;
    m_logica->VendaPreVenda().gravaPreVenda = [&](const tagREG_JQ_APLPS& r) {
        if (++gravacoes > 1) return false;
        CBaseCentral base;
        return base.Abre() && RegravaPreVendaCentral(base, kEmpresaDemo, r);
    };
    Digita(Chave());
    EXPECT_EQ(m_vizinhos.chamadas, std::vector<std::string>{"CancelaCupomFiscal"});
    EXPECT_EQ(Caixas().back(), "Erro ao regravar a pré-venda");
    EXPECT_TRUE(ItensImpressora().empty());
    EXPECT_NE(CupomImpressora().at(0), "open");
    EXPECT_FALSE(m_logica->Venda().cupomAberto);
    EXPECT_EQ(LeCupomCabecalho().lNumeroCupom, 0);
    EXPECT_EQ(m_logica->Venda().preVenda, 0);
}

TEST_F(PreVendaTeste, CouponCancelledInThePanelGivesThePreSaleUp) {
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda()));
    m_vizinhos.painel = [this](CVendaroFormViewLogica& tela) { m_vizinhos.CancelaCupomFiscal(tela); };
    Digita(Chave());
    const tagREG_JQ_APLPS central = Central();
    EXPECT_EQ(central.cECFNF, 1);
    EXPECT_EQ(central.cStatus, 2);
    EXPECT_EQ(Caixas().back(),
              "O Cupom Fiscal cancelado teve origem em uma Pré-Venda,\nconseqüentemente a Pré-Venda também foi "
              "cancelada.");
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    EXPECT_TRUE(PedidoCanceladoCentral(base, kEmpresaDemo, 4321));
}

// Item 2's rate is not programmed on the printer and the coupon's
// cancellation fails: the sale ends all the same (nothing of the pre-sale
// stays in memory), the pre-sale is given back at once, and the mirror still
// holds the open coupon; the next fiscal step of the same window (as a new
// coupon's opening runs it) cancels that coupon first, as a start after a
// kill would.
TEST_F(PreVendaTeste, FailedItemWithFailedCancellationEndsTheSaleAndTheNextStepCancelsTheCoupon) {
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda(), {"UPDATE produto_aliquota SET aliquota = 1500 WHERE produto = 4"}));
    Controle("fail Bematech_FI_CancelaCupom 0 always\n");
    Digita(Chave());
    EXPECT_EQ(ItensImpressora().size(), 1u);
    EXPECT_EQ(CupomImpressora().at(0), "open");
    EXPECT_EQ(m_vizinhos.chamadas, std::vector<std::string>{"CancelaCupomFiscal"});
    const std::string obs = "Obs: Erro na Pré-Venda: " + FormataChaveMA(Chave());
    EXPECT_NE(std::find(m_tela.lista.begin(), m_tela.lista.end(), obs), m_tela.lista.end());
    char deixado[128];
    std::snprintf(deixado, sizeof deixado, "Cupom %06d aberto na impressora: será cancelado antes da próxima venda",
                  static_cast<int>(CooImpressora()));
    EXPECT_EQ(m_tela.lista.back(), deixado);
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], deixado);
    // The mirror still holds the open coupon: its header and first item.
    const REG_DPL_CX_CC espelho = LeCupomCabecalho();
    EXPECT_EQ(espelho.lNumeroCupom, CooImpressora());
    EXPECT_EQ(espelho.iMAPreVenda, MontaMA(12, 2026));
    EXPECT_EQ(espelho.lSeqPreVenda, static_cast<int32_t>(kPosicaoPreVenda));
    EXPECT_EQ(LeCupomItens().size(), 1u);
    // The sale in memory ended.
    EXPECT_FALSE(m_logica->Venda().cupomAberto);
    EXPECT_TRUE(m_logica->CupomDeixadoAberto());
    EXPECT_EQ(m_logica->Venda().cupom.lSeqPreVenda, 0);
    EXPECT_EQ(m_logica->Venda().cupom.iPonteiroVendedor, 0);
    EXPECT_EQ(m_logica->Venda().cupom.iPonteiroCondicoesPgto, 0);
    EXPECT_TRUE(m_logica->Venda().itens.empty());
    EXPECT_EQ(m_logica->Venda().preVenda, 0);
    // Given back: it can be sold again.
    EXPECT_EQ(Central().cECFNF, 0);
    EXPECT_EQ(Central().cStatus, 0);

    // Still refused: the next step stops there, nothing is opened.
    m_vizinhos.chamadas.clear();
    EXPECT_FALSE(m_logica->ConcluiFechamentoPendente());
    EXPECT_EQ(m_vizinhos.chamadas, std::vector<std::string>{"CancelaCupomFiscal"});
    EXPECT_EQ(CupomImpressora().at(0), "open");
    EXPECT_FALSE(m_logica->Venda().cupomAberto);
    EXPECT_EQ(LeCupomCabecalho().lSeqPreVenda, static_cast<int32_t>(kPosicaoPreVenda));

    // The printer cancels again: the next step cancels the coupon first.
    Controle("");
    m_vizinhos.chamadas.clear();
    EXPECT_TRUE(m_logica->ConcluiFechamentoPendente());
    EXPECT_EQ(m_vizinhos.chamadas, std::vector<std::string>{"CancelaCupomFiscal"});
    EXPECT_NE(CupomImpressora().at(0), "open");
    EXPECT_FALSE(m_logica->CupomDeixadoAberto());
    EXPECT_EQ(m_logica->UltimoReinicio(), EReinicioCupom::Feito);
    EXPECT_EQ(Central().cStatus, 0);
    EXPECT_EQ(Central().cECFNF, 0);
    EXPECT_EQ(Central().lNumeroCupom, 0u);
    EXPECT_EQ(LeCupomCabecalho().lNumeroCupom, 0);
}

// The coupon's first item and its cancellation refused: the pre-sale is given
// back at once, and another till takes it (and, in the second case, sells it
// in a coupon of its own printer that happens to carry the same COO) while
// this till's restart is still owed. The restart that then cancels this
// till's coupon leaves the other till's take or sale alone.
class PreVendaDeOutroCaixa : public PreVendaTeste, public ::testing::WithParamInterface<bool> {};

TEST_P(PreVendaDeOutroCaixa, TheOwedRestartLeavesIt) {
    const bool vendida = GetParam();
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda(), {"UPDATE produto_aliquota SET aliquota = 1500 WHERE produto = 4"}));
    Controle("fail Bematech_FI_CancelaCupom 0 always\n");
    Digita(Chave());
    ASSERT_EQ(CupomImpressora().at(0), "open");
    ASSERT_TRUE(m_logica->CupomDeixadoAberto());
    const int32_t coo = CooImpressora();
    ASSERT_EQ(Central().cECFNF, 0);
    tagREG_JQ_APLPS outra = Central();
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        outra.cECFNF = 1;
        outra.cStatus = 0;
        outra.lNumeroCupom = 0;
        ASSERT_TRUE(RegravaPreVendaCentral(base, kEmpresaDemo, outra));
        if (vendida) {
            outra.lNumeroCupom = static_cast<uint32_t>(coo);
            outra.iDataEmissaoCupom = MontaDMA(11, 12, 2026);
            ASSERT_TRUE(RegravaPreVendaCentral(base, kEmpresaDemo, outra));
        }
    }
    Controle("");
    EXPECT_TRUE(m_logica->ConcluiFechamentoPendente());
    EXPECT_NE(CupomImpressora().at(0), "open");
    EXPECT_FALSE(m_logica->CupomDeixadoAberto());
    EXPECT_EQ(Central().cECFNF, 1);
    EXPECT_EQ(Central().cStatus, 0);
    EXPECT_EQ(Central().lNumeroCupom, vendida ? static_cast<uint32_t>(coo) : 0u);
}

INSTANTIATE_TEST_SUITE_P(Casos, PreVendaDeOutroCaixa, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Vendida" : "Tomada"; });

// The till killed (SIGKILL) right after its coupon was given up (the
// pre-sale's first item and the cancellation refused): the next start, in a
// fresh process, cancels the coupon once, and the pre-sale, given back, then
// sells in a coupon of its own.
TEST_F(PreVendaTeste, KilledAfterTheCouponWasGivenUpTheStartCancelsItAndThePreSaleSells) {
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda()));
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        Controle("fail Bematech_FI_VendeItemDepartamento 0 always\nfail Bematech_FI_CancelaCupom 0 always\n");
        Digita(Chave());
        if (!m_logica->CupomDeixadoAberto()) ::_exit(3);
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ::waitpid(filho, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_EQ(CupomImpressora().at(0), "open");
    const int32_t deixado = CooImpressora();
    EXPECT_EQ(Central().cECFNF, 0);
    Controle("");
    NovaLogica();
    m_vizinhos.chamadas.clear();
    m_logica->OnInitialUpdate({});
    EXPECT_EQ(std::count(m_vizinhos.chamadas.begin(), m_vizinhos.chamadas.end(), "CancelaCupomFiscal"), 1);
    EXPECT_NE(CupomImpressora().at(0), "open");
    EXPECT_EQ(m_logica->UltimoReinicio(), EReinicioCupom::Feito);
    EXPECT_EQ(Central().cECFNF, 0);
    EXPECT_EQ(Central().cStatus, 0);
    // Sold now, in a coupon of its own.
    m_vizinhos.chamadas.clear();
    Digita(Chave());
    EXPECT_EQ(m_vizinhos.chamadas, std::vector<std::string>{"OnPainelControle"});
    EXPECT_GT(CooImpressora(), deixado);
    EXPECT_EQ(ItensImpressora().size(), 3u);
    EXPECT_EQ(Central().cECFNF, 1);
    EXPECT_EQ(Central().lNumeroCupom, static_cast<uint32_t>(CooImpressora()));
}

// The coupon's first item refused and its cancellation accepted: the sale
// ends and the pre-sale is given back, to be sold again.
TEST_F(PreVendaTeste, FailedItemCancelledGivesThePreSaleBack) {
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda(), {"UPDATE produto_aliquota SET aliquota = 1500 WHERE produto = 4"}));
    Digita(Chave());
    EXPECT_NE(CupomImpressora().at(0), "open");
    EXPECT_FALSE(m_logica->Venda().cupomAberto);
    EXPECT_FALSE(m_logica->CupomDeixadoAberto());
    EXPECT_EQ(m_logica->Venda().cupom.lSeqPreVenda, 0);
    EXPECT_EQ(Central().cECFNF, 0);
    EXPECT_EQ(Central().cStatus, 0);
    EXPECT_EQ(Central().lNumeroCupom, 0u);
}

// The till killed (SIGKILL) right after the closing (the coupon paid and
// closed on the printer in the panel), before the pre-sale's final write-back: the central copy is already issued, so the number is
// refused at the next sale.
TEST_F(PreVendaTeste, KilledAfterTheClosingTheNumberIsStillRefused) {
    ASSERT_NO_FATAL_FAILURE(Prepara(PreVenda()));
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        ::setenv("ZT_PONTO_MORTE", morte::PreVendaAposPainel, 1);
        // The panel closes the coupon on the printer, paid in cash.
        m_vizinhos.painel = [](CVendaroFormViewLogica& tela) {
            char forma[] = "Dinheiro", descricao[] = "", mensagem[] = "Obrigado";
            std::string valor = std::to_string(tela.Venda().cupom.vValorTotal / 100);
            if (!::IniciaFechamentoCupom(false, true, CY{}) ||
                !::EfetuaFormaPagamentoDescricaoForma(forma, valor.data(), descricao) ||
                !::TerminaFechamentoCupom(mensagem))
                ::_exit(4);
        };
        Digita(Chave());
        ::_exit(3);   // the point was not reached
    }
    int status = 0;
    ::waitpid(filho, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(Central().cECFNF, 1);
    EXPECT_NE(CupomImpressora().at(0), "open");
    NovaLogica();
    const int32_t coo = CooImpressora();
    Digita(Chave());
    EXPECT_EQ(Caixas().back(), "A pré-venda " + FormataChaveMA(Chave()) + " já foi emitida ou cancelada.");
    EXPECT_EQ(CooImpressora(), coo);
}

}  // namespace
