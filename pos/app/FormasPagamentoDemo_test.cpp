// Every payment form of the demo's seed pays a coupon of its own through the
// running program's main window, on the demo as ./run.sh installs it, on
// every brand: product 1004 sold, F6, the summary closing (window 125) paid
// whole by the form's letter (a card chosen by its row of the card list),
// F9. Each coupon must stand printed, stored and exported as paid with that
// form: the expectation is worked out from the seed's forms (the central
// database as the seed loaded it) and what was typed, apart from the till.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTest>

#include <soci/soci.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "pos/app/testing/CadastroDemoTeste.h"
#include "pos/app/testing/CupomEsperado.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/app/testing/LinhasCSV.h"
#include "pos/app/testing/PagamentoEsperado.h"
#include "pos/app/testing/VerificaDia.h"
#include "pos/payment/FinalizaResumido.h"
#include "pos/store/Legendas.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "platform/testing/ZtTestRoot.h"
#include "printer/core/Lumeta.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"

namespace {

using Estado = CDiaRoteiro::Estado;
using namespace pagamento_esperado;

// The company and the fiscal day, opened by the manager, who then sells.
constexpr size_t kAberturas = 2;

// How the summary closing reaches one form of the seed: its letter and, for
// a card, its row in the card list.
struct SFormaDigitada {
    int ponteiro = 0;
    char letra = '?';
    int linhaCartao = -1;
};

// Every form of the seed with its way in; a form the window cannot reach is
// named in `erro`.
std::vector<SFormaDigitada> FormasDigitadas(const SFormasSeed& formas, std::string* erro) {
    std::vector<SFormaDigitada> r;
    for (const auto& [ponteiro, forma] : formas.porPonteiro) {
        SFormaDigitada d{ponteiro};
        if (ponteiro == formas.dinheiro) d.letra = 'd';
        else if (ponteiro == formas.cheque) d.letra = 'c';
        else if (ponteiro == formas.ticket) d.letra = 't';
        else if (ponteiro == formas.vale) d.letra = 'v';
        for (size_t i = 0; i < formas.cartoes.size(); ++i)
            if (formas.cartoes[i] == ponteiro) {
                d.letra = 'r';
                d.linhaCartao = static_cast<int>(i);
            }
        if (d.letra == '?') *erro += "forma " + forma.nome + " sem letra no fechamento resumido; ";
        r.push_back(d);
    }
    return r;
}

// The machine of `dia` prepared; the demo's products as the seed gives them;
// the central database the installation made, opened, and the seed's payment
// forms as it holds them.
void PreparaDiaEFormas(CDiaRoteiro& dia, cupom_esperado::SCadastroDemo& cadastro, CBaseCentral& base,
                       SFormasSeed& formas) {
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    cadastro = CadastroDemoLido();
    std::string erro;
    ASSERT_TRUE(base.Abre(&erro)) << erro;
    ASSERT_TRUE(LeFormasSeed(base, kEmpresaDemo, &formas, &erro)) << erro;
}

class FormasPagamentoDemo : public ZtRootTest, public ::testing::WithParamInterface<SMarcaDia> {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

TEST_P(FormasPagamentoDemo, EachFormOfTheSeedPaysACouponPrintedStoredAndExported) {
    SOpcoesDia opcoes;
    opcoes.marca = GetParam().nome;
    CDiaRoteiro dia(opcoes);
    cupom_esperado::SCadastroDemo cadastro;
    CBaseCentral base;
    SFormasSeed formas;
    ASSERT_NO_FATAL_FAILURE(PreparaDiaEFormas(dia, cadastro, base, formas));
    std::string erro;
    const std::vector<SFormaDigitada> digitadas = FormasDigitadas(formas, &erro);
    ASSERT_EQ(erro, "");
    // The voucher and both cards are among them (the seed's six forms).
    ASSERT_EQ(digitadas.size(), 6u);

    const std::string pasta = GetParam().pastaEstado;
    size_t documentosAntes = 0;
    std::vector<std::string> abertos;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        documentosAntes = JornalImpressora(pasta).size();
        e.caixas->AnswerPart("nota promiss", IDNO);
        for (const SFormaDigitada& d : digitadas) {
            e.VendeItem("1004", "", "");
            FechaResumido(e, {{"", d.letra}});
            if (d.letra == 'r') {
                e.Espera("171", [&e, d](QDialog* janela) {
                    if (auto* lista = e.Controle<QListWidget>(janela, kCarListaCartoes)) lista->setCurrentRow(d.linhaCartao);
                    QTest::keyClick(janela, Qt::Key_F8);
                });
                EsperaAdministradora(e);
            }
            Pressiona(e, Qt::Key_F6);
            if (e.Tela()->Logica().Venda().cupomAberto || e.Tela()->GetTexto(ctl::Mensagem) != kTextoCaixaLivre)
                abertos.push_back(formas.porPonteiro[d.ponteiro].nome);
        }
        // The movements sent up, so the central database holds the coupons.
        dia_roteiro::Sincroniza(e);
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << ::testing::PrintToString(dia.CaixasMostradas());
    EXPECT_TRUE(abertos.empty()) << ::testing::PrintToString(abertos)
                                 << ::testing::PrintToString(dia.CaixasMostradas());

    // What one 1004 comes to on this brand, from the seed.
    const auto itens = cupom_esperado::ItensEsperados(cadastro, {{"1004"}}, cupom_esperado::ImpressaoMarca(GetParam().nome),
                                                      &erro);
    ASSERT_EQ(erro, "");
    ASSERT_EQ(itens.size(), 1u);
    const int64_t aPagar = itens[0].bruto - itens[0].desconto + itens[0].acrescimo;

    // The fiscal coupons printed since, one per form in the order paid.
    const std::vector<SDocumentoJornal> documentos = JornalImpressora(pasta);
    std::vector<const SDocumentoJornal*> cupons;
    for (size_t i = documentosAntes; i < documentos.size(); ++i)
        if (documentos[i].tipo == "CF") cupons.push_back(&documentos[i]);
    ASSERT_EQ(cupons.size(), digitadas.size());
    std::string violacoes;
    for (size_t i = 0; i < digitadas.size(); ++i) {
        const SFormaDigitada& d = digitadas[i];
        const SDocumentoJornal& cupom = *cupons[i];
        // The day printed on the coupon's head ("@DOC CF coo ccf gnf crg cdc yyyymmdd hhmmss").
        const std::vector<std::string> cabeca = Divide(cupom.texto.substr(0, cupom.texto.find('\n')), ' ');
        ASSERT_GT(cabeca.size(), 7u);
        SPagamentoEsperado esperado;
        ASSERT_TRUE(EsperadoResumido(formas, {{d.letra, -1}}, aPagar, cupom_esperado::DiaMais(cabeca[7], 0), &esperado,
                                     &erro))
            << erro;
        // The card chosen by its row: that form, of that form's kind.
        ASSERT_EQ(esperado.parcelas.size(), 1u);
        if (d.letra == 'r') {
            esperado.parcelas[0].forma = d.ponteiro;
            esperado.parcelas[0].tipo = formas.porPonteiro[d.ponteiro].tipo;
            esperado.parcelas[0].tef = formas.porPonteiro[d.ponteiro].tef;
        }
        violacoes += ConferePagamento(base, kEmpresaDemo, formas, documentos, cupom, esperado);
    }
    EXPECT_EQ(violacoes, "");

    // Journal, local files, central database, exports and the TEF ledger agree.
    CZTAppInfo app;
    ASSERT_TRUE(CVendaroDados().LeControle(&app.GetControle()));
    const auto dia_ = VerificaDia(OpcoesVerificaDia(app, kEmpresaDemo,
                                                    static_cast<uint16_t>(app.GetControle().iPonteiroECF), pasta));
    EXPECT_TRUE(dia_.empty()) << TextoViolacoes(dia_);
}

// A card sale whose manager grants a discount at once: 1004 paid by the first
// card, the manager approving it with 0,46 off. The coupon comes to 0,46 less
// and is paid exactly that by the card, no change: printer, stored coupon
// (local and central), its instalment and its export agree on the total, what
// was received and the discount.
class DescontoCartaoDemo : public ZtRootTest {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

TEST_F(DescontoCartaoDemo, ACardDiscountLowersTotalAndReceivedAlike) {
    constexpr int64_t kDesconto = 46;
    CDiaRoteiro dia(SOpcoesDia{});
    cupom_esperado::SCadastroDemo cadastro;
    CBaseCentral base;
    SFormasSeed formas;
    ASSERT_NO_FATAL_FAILURE(PreparaDiaEFormas(dia, cadastro, base, formas));
    std::string erro;
    const std::string pasta = MarcaDia("Bematech")->pastaEstado;
    size_t documentosAntes = 0;
    REG_DPL_CX_CC local{};
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        documentosAntes = JornalImpressora(pasta).size();
        e.VendeItem("1004", "", "");
        CGerenciadorTEFTeste::Controle("aprova desconto=" + std::to_string(kDesconto) + "\n");
        FechaResumido(e, {{"", 'r'}});
        EsperaCartao(e);
        EsperaAdministradora(e);
        Pressiona(e, Qt::Key_F6);
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("o cupom ficou aberto");
        // The till's own stored coupon, before the upload takes it.
        int coo = 0;
        for (const SDocumentoJornal& d : JornalImpressora(pasta))
            if (d.tipo == "CF") coo = d.coo;
        CVendaroDados dados;
        for (int32_t r = 1; dados.LeCupomFiscal(kEmpresaDemo, r, &local) && local.lNumeroCupom != coo; ++r) {
        }
        dia_roteiro::Sincroniza(e);
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << ::testing::PrintToString(dia.CaixasMostradas());

    const auto itens = cupom_esperado::ItensEsperados(cadastro, {{"1004"}}, cupom_esperado::ImpressaoMarca("Bematech"),
                                                      &erro);
    ASSERT_EQ(erro, "");
    ASSERT_EQ(itens.size(), 1u);
    const int64_t pago = itens[0].bruto - kDesconto;
    const std::vector<SDocumentoJornal> documentos = JornalImpressora(pasta);
    const SDocumentoJornal* cupom = nullptr;
    for (size_t i = documentosAntes; i < documentos.size(); ++i)
        if (documentos[i].tipo == "CF") cupom = &documentos[i];
    ASSERT_NE(cupom, nullptr);
    const std::vector<std::string> cabeca = Divide(cupom->texto.substr(0, cupom->texto.find('\n')), ' ');
    ASSERT_GT(cabeca.size(), 7u);
    // Paid and received what the card paid, on the first card's form and kind.
    SPagamentoEsperado esperado;
    esperado.total = esperado.recebido = pago;
    const SFormaSeed& cartao = formas.porPonteiro[formas.primeiroCartao];
    // Its administrator asked (dialog 130), credit kept.
    esperado.parcelas = {{formas.primeiroCartao, cartao.tipo, pago, pago, cupom_esperado::DiaMais(cabeca[7], 0),
                          cartao.tef, 1}};
    ASSERT_FALSE(formas.condicoesResumido.empty());
    esperado.condicao = formas.condicoesResumido[0];
    EXPECT_EQ(ConferePagamento(base, kEmpresaDemo, formas, documentos, *cupom, esperado), "");

    // The discount: the printer's closing adjustment, the stored coupon's
    // (local and central, four decimals) and the export's header (field 12).
    std::string ajuste = "?";
    for (size_t p = cupom->texto.find("\n=T\x1f"); p != std::string::npos; p = std::string::npos) {
        const auto f = Divide(cupom->texto.substr(p + 2, cupom->texto.find('\n', p + 1) - p - 2), '\x1f');
        if (f.size() > 2) ajuste = f[2];
    }
    EXPECT_EQ(ajuste, std::to_string(-kDesconto));
    ASSERT_EQ(local.lNumeroCupom, cupom->coo);
    EXPECT_EQ(local.vValorDescEspeciais, kDesconto * 100);
    EXPECT_EQ(local.vValorTotal, pago * 100);
    EXPECT_EQ(local.vValorRecebido, pago * 100);
    std::string registro;
    const long long coo = cupom->coo;
    base.Sessao() << "SELECT registro FROM cupom WHERE empresa = 'DEMO' AND coo = :c", soci::use(coo),
        soci::into(registro);
    REG_DPL_CX_CC central{};
    ASSERT_TRUE(DeHex(registro, &central, sizeof central));
    EXPECT_EQ(central.vValorDescEspeciais, kDesconto * 100);
    const auto exportadas = LinhasCSV(cupom_esperado::TextoExportacao(cupom->coo));
    ASSERT_FALSE(exportadas.empty());
    ASSERT_GT(exportadas.front().size(), 13u);
    EXPECT_EQ(exportadas.front()[12], "0,46");
}

// The same discount on every brand, on a card paying all, and on a card
// paying 2,00 with 10,00 in cash for the rest: the card's instalment is 0,46
// less, the cash keeps its change, so the coupon received 0,46 less than what
// was handed over and the change printed is what the cash gave beyond the
// discounted total.
struct SDescontoMisto {
    const char* nome;
    std::vector<std::pair<std::string, char>> digitados;   // as typed in window 125
    std::vector<SDigitadoResumido> esperados;               // the same, for the expectation
};
class DescontoCartaoMarcas : public ZtRootTest,
                             public ::testing::WithParamInterface<std::tuple<SMarcaDia, SDescontoMisto>> {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

TEST_P(DescontoCartaoMarcas, PrintedStoredAndExportedAgreeOnTotalReceivedAndChange) {
    constexpr int64_t kDesconto = 46;
    const SMarcaDia& marca = std::get<0>(GetParam());
    const SDescontoMisto& caso = std::get<1>(GetParam());
    SOpcoesDia opcoes;
    opcoes.marca = marca.nome;
    CDiaRoteiro dia(opcoes);
    cupom_esperado::SCadastroDemo cadastro;
    CBaseCentral base;
    SFormasSeed formas;
    ASSERT_NO_FATAL_FAILURE(PreparaDiaEFormas(dia, cadastro, base, formas));
    std::string erro;
    const auto itens = cupom_esperado::ItensEsperados(cadastro, {{"1004"}}, cupom_esperado::ImpressaoMarca(marca.nome),
                                                      &erro);
    ASSERT_EQ(erro, "");
    ASSERT_EQ(itens.size(), 1u);
    const int64_t aPagar = itens[0].bruto - itens[0].desconto + itens[0].acrescimo;
    const std::string pasta = marca.pastaEstado;
    // The coupon printed since `antes` and what it must have been paid with:
    // what the window makes of the typing, then the card's instalment, the
    // total and what was received lowered by the discount.
    const auto esperadoDe = [&](const std::vector<SDocumentoJornal>& documentos, size_t antes,
                                const SDocumentoJornal** cupom, SPagamentoEsperado* esperado) {
        *cupom = nullptr;
        for (size_t i = antes; i < documentos.size(); ++i)
            if (documentos[i].tipo == "CF") *cupom = &documentos[i];
        if (!*cupom) return std::string("nenhum cupom impresso");
        const std::vector<std::string> cabeca = Divide((*cupom)->texto.substr(0, (*cupom)->texto.find('\n')), ' ');
        if (cabeca.size() <= 7) return std::string("cabeçalho do cupom ilegível");
        std::string e;
        if (!EsperadoResumido(formas, caso.esperados, aPagar, cupom_esperado::DiaMais(cabeca[7], 0), esperado, &e))
            return e;
        bool cartao = false;
        for (SParcelaEsperada& p : esperado->parcelas)
            if (p.forma == formas.primeiroCartao) {
                p.valor -= kDesconto;
                p.recebido -= kDesconto;
                cartao = true;
            }
        if (!cartao) return std::string("sem parcela de cartão");
        esperado->total -= kDesconto;
        esperado->recebido -= kDesconto;
        return std::string();
    };
    size_t documentosAntes = 0;
    std::string local;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        documentosAntes = JornalImpressora(pasta).size();
        e.caixas->AnswerPart("nota promiss", IDNO);
        e.VendeItem("1004", "", "");
        CGerenciadorTEFTeste::Controle("aprova desconto=" + std::to_string(kDesconto) + "\n");
        FechaResumido(e, caso.digitados);
        EsperaCartao(e);
        EsperaAdministradora(e);
        Pressiona(e, Qt::Key_F6);
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("o cupom ficou aberto");
        // The till's own files, before the upload takes them.
        const std::vector<SDocumentoJornal> documentos = JornalImpressora(pasta);
        const SDocumentoJornal* cupom = nullptr;
        SPagamentoEsperado esperado;
        local = esperadoDe(documentos, documentosAntes, &cupom, &esperado);
        if (local.empty()) local = ConferePagamentoLocal(kEmpresaDemo, cupom->coo, esperado);
        dia_roteiro::Sincroniza(e);
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << ::testing::PrintToString(dia.CaixasMostradas());
    EXPECT_EQ(local, "");

    const std::vector<SDocumentoJornal> documentos = JornalImpressora(pasta);
    const SDocumentoJornal* cupom = nullptr;
    SPagamentoEsperado esperado;
    ASSERT_EQ(esperadoDe(documentos, documentosAntes, &cupom, &esperado), "");
    EXPECT_EQ(ConferePagamento(base, kEmpresaDemo, formas, documentos, *cupom, esperado), "")
        << ::testing::PrintToString(dia.CaixasMostradas()) << cupom->texto;
    const auto exportadas = LinhasCSV(cupom_esperado::TextoExportacao(cupom->coo));
    ASSERT_FALSE(exportadas.empty());
    ASSERT_GT(exportadas.front().size(), 13u);
    EXPECT_EQ(exportadas.front()[12], "0,46");
}

const SDescontoMisto kDescontosMistos[] = {
    {"CartaoTodo", {{"", 'r'}}, {{'r', -1}}},
    {"CartaoEDinheiroComTroco", {{"200", 'r'}, {"1000", 'd'}}, {{'r', 200}, {'d', 1000}}},
};
INSTANTIATE_TEST_SUITE_P(Marcas, DescontoCartaoMarcas,
                         ::testing::Combine(::testing::ValuesIn(MarcasDia()), ::testing::ValuesIn(kDescontosMistos)),
                         [](const ::testing::TestParamInfo<std::tuple<SMarcaDia, SDescontoMisto>>& i) {
                             return std::string(std::get<0>(i.param).nome) + "_" + std::get<1>(i.param).nome;
                         });

INSTANTIATE_TEST_SUITE_P(Marcas, FormasPagamentoDemo, ::testing::ValuesIn(MarcasDia()),
                         [](const ::testing::TestParamInfo<SMarcaDia>& i) { return std::string(i.param.nome); });

}  // namespace
