/*
 * Drives the sale screen's logic with a fake screen, printer, neighbours and message boxes, and
 * reads the outcome back from those fakes. A test first sets the fakes, the control record or the
 * open sale, then calls one method or key, then looks at texts, focus, boxes and stored values.
 * The coupon under way is also kept as a mirror in the profile section kSaecaoCupomVenda, which
 * the item and tape methods write and a restart reads. The restart tests therefore store a mirror
 * and set the printer's answers before calling ReiniciaCupom or OnInitialUpdate.
 */
#include "pos/front/VendaroFormViewLogica.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/dates/DMA.h"
#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/win/ZtRoot.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/ContadoresCupons.h"
#include "pos/front/CupomPerfil.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/ConferenciaCupons.h"
#include "pos/store/Legendas.h"
#include "pos/store/VendaroDados.h"

namespace {

// One unit in the eight-decimal fixed point of the screen's fields: 5 * kUm8 reads as 5 and kUm8 /
// 1000 as 0.001. The coupon records use four decimals instead, so a value moves from record to
// screen by a factor of 10000.
constexpr int64_t kUm8 = 100000000;

class FormViewLogicaTeste : public LogicaTelaFalsaTeste {
protected:
    void SetUp() override {
        // The base set-up runs first, so nothing it does to the control record can replace the
        // session number set after it.
        LogicaTelaFalsaTeste::SetUp();
        m_app.GetControle().lSessao = 5;
    }

    // Gives a reference into the live control record, for settings the tests address by byte
    // offset, so assigning to it changes what the logic reads next. The offset must lie inside the
    // record.
    BYTE& Byte(size_t deslocamento) { return reinterpret_cast<BYTE*>(&m_app.GetControle())[deslocamento]; }
};

// Quantity 10000 is one unit at four decimals, which is why unit value and final value can be the
// same number: Item(50000) is one piece at 5.00. The other members stay zero, so the item counts
// as not cancelled.
REG_DPL_CX_CI Item(int64_t final4) {
    REG_DPL_CX_CI item{};
    item.vQuantidade = 10000;
    item.vValorUnitario = final4;
    item.vValorFinalVenda = final4;
    return item;
}

}  // namespace

// A true result means the key was taken, and the unknown key must give false. The neighbours' list
// also fixes the order of the calls, F6 before F8. The two boxes counted at the end belong to F9
// and Insert, so F6 and F8 show none.
TEST_F(FormViewLogicaTeste, KeyMap) {
    EXPECT_TRUE(m_logica.Tecla(ETeclaTela::F9));
    EXPECT_TRUE(m_logica.Tecla(ETeclaTela::Insert));
    EXPECT_TRUE(m_logica.Tecla(ETeclaTela::F6));
    EXPECT_TRUE(m_logica.Tecla(ETeclaTela::F8));
    EXPECT_FALSE(m_logica.Tecla(ETeclaTela::Outra));
    EXPECT_EQ(m_vizinhos.chamadas, (std::vector<std::string>{"OnFinalizaResumido", "OnPainelControle"}));
    // F9 and Insert sell the item of the screen: without a price table, message 169 each.
    ASSERT_EQ(m_caixas->count(), 2u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(169, "JQ"));
}

// F12 counts as handled even while the sale is blocked; the block shows up only as the message.
// After the block is lifted the count stays at 1, which proves that the second press adds no box
// of its own.
TEST_F(FormViewLogicaTeste, ScalesWhileBlockedShowMessage161Only) {
    m_logica.Venda().bloqueado = true;
    EXPECT_TRUE(m_logica.Tecla(ETeclaTela::F12));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(161, "JQ"));
    m_logica.Venda().bloqueado = false;
    m_logica.Tecla(ETeclaTela::F12);
    EXPECT_EQ(m_caixas->count(), 1u);
}

TEST_F(FormViewLogicaTeste, ClearScreenWithCouponOpenChangesNothing) {
    m_logica.AdicionaItemCupom(Item(50000));
    m_logica.AdicionaLinhaFitaDetalhe("linha");
    // The flag is set by hand after the item and the line are in, so it alone stands between F7
    // and a full clearing. Losing the list here would lose what has already been sold on the open
    // coupon.
    m_logica.Venda().cupomAberto = true;
    m_tela.textos[ctl::Mensagem] = "ARROZ";
    EXPECT_TRUE(m_logica.Tecla(ETeclaTela::F7));
    EXPECT_EQ(m_logica.Venda().itens.size(), 1u);
    EXPECT_EQ(m_logica.Fita().size(), 1u);
    EXPECT_EQ(m_tela.lista.size(), 1u);
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], "ARROZ");

    // Same sale with the flag down: now everything must go. Instalments and cheques are given
    // entries first, because their being empty afterwards would otherwise prove nothing.
    m_logica.Venda().cupomAberto = false;
    m_logica.Venda().parcelas.resize(2);
    m_logica.Venda().cheques.resize(1);
    // This line is still waiting and is not on the tape yet. If clearing left it behind, the next
    // flush would put it on the tape of the following coupon.
    m_logica.AcumulaLinhaFita("pendente");
    m_logica.Tecla(ETeclaTela::F7);
    EXPECT_TRUE(m_logica.Venda().itens.empty());
    EXPECT_TRUE(m_logica.Fita().empty());
    EXPECT_TRUE(m_logica.Venda().parcelas.empty());
    EXPECT_TRUE(m_logica.Venda().cheques.empty());
    EXPECT_TRUE(m_logica.Venda().linhasPendentes.empty());
    EXPECT_TRUE(m_tela.lista.empty());
    EXPECT_EQ(m_logica.Venda().cupom.iQtdItens, 0);
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], kTextoCaixaLivre);
    EXPECT_FALSE(m_tela.visiveis[ctl::LimparTela]);
    EXPECT_EQ(m_tela.focos.back(), ctl::Produto);
}

TEST_F(FormViewLogicaTeste, TapeFontFollowsTheClientArea) {
    m_logica.OnSize(1000, 500);
    EXPECT_EQ(m_tela.fonteAltura, 20);
    EXPECT_EQ(m_tela.fonteLargura, 11);
    EXPECT_EQ(m_tela.larguraColuna, 766);
}

// Separates what depends on the argument alone (logo, tape, subtotal) from what also needs the
// sale not to be blocked. The third row is blocked yet enabled, so the first group is on and the
// second off. The last row already has customer 7 and seller 3, so those two fields are off, and
// its byte 1465 of 0 turns off both price tables.
TEST_F(FormViewLogicaTeste, EnablingTable) {
    struct Caso {
        bool habilita, bloqueado, servico;
        BYTE b1465, b71;
        int32_t cliente;
        uint16_t vendedor;
    } casos[] = {
        {true, false, false, 1, 1, 0, 0}, {true, false, true, 1, 0, 0, 0}, {true, true, false, 1, 1, 0, 0},
        {false, false, false, 1, 1, 0, 0}, {true, false, false, 0, 1, 7, 3},
    };
    for (const Caso& c : casos) {
        // A fresh fake for each row makes the focus count belong to this call alone. Assigning
        // over the member keeps the same object, so whoever holds a reference to the screen still
        // sees the right one.
        m_tela = CTelaFormularioFalsa{};
        m_logica.Venda().bloqueado = c.bloqueado;
        m_logica.SetTipoItem(c.servico ? 1 : 0);
        Byte(1465) = c.b1465;
        Byte(71) = c.b71;
        m_logica.Venda().cupomAberto = c.cliente > 0;
        m_logica.Venda().cupom.lPonteiroCliente = c.cliente;
        m_logica.Venda().cupom.iPonteiroVendedor = c.vendedor;
        m_logica.HabilitaControles(c.habilita, ctl::Quantidade);
        // The condition shared by the controls that take input: asked to enable, and not blocked.
        // The customer, seller, price table and short closing controls each add one more condition
        // to it.
        const bool e = c.habilita && !c.bloqueado;
        for (int id : {ctl::Logotipo, ctl::Fita, ctl::LegendaSubTotal, ctl::SubTotal})
            EXPECT_EQ(m_tela.habilitados[id], c.habilita) << id;
        EXPECT_TRUE(m_tela.habilitados[ctl::Mensagem]);
        for (int id : {ctl::PreVenda, ctl::Produto, ctl::Grade1, ctl::Grade2, ctl::Grade3, ctl::Quantidade,
                       ctl::ValorUnitario, ctl::DescontoUnitario, ctl::TotalItem, ctl::LimparTela,
                       ctl::PainelControle, ctl::VenderItem, ctl::RadioProduto, ctl::RadioServico})
            EXPECT_EQ(m_tela.habilitados[id], e) << id;
        EXPECT_EQ(m_tela.habilitados[ctl::Cliente], e && c.cliente == 0);
        EXPECT_EQ(m_tela.habilitados[ctl::Vendedor], e && c.vendedor == 0);
        // Byte 1465 decides whether a price table can be chosen at all, and the item type then
        // picks which one. At most one of the two fields is enabled: the second row, a service,
        // gets the service table and not the product table.
        const bool tabelas = e && (c.b1465 != 0 || !c.habilita);
        EXPECT_EQ(m_tela.habilitados[ctl::TabPrecoProduto], tabelas && !c.servico);
        EXPECT_EQ(m_tela.habilitados[ctl::TabPrecoServico], tabelas && c.servico);
        EXPECT_EQ(m_tela.habilitados[ctl::FinalizaResumido], e && c.b71 == 1);
        // Enabling moves the focus twice, first to the control passed in and then to the product
        // field, where it ends. This happens for the blocked row too, while disabling leaves the
        // focus alone.
        if (c.habilita) {
            ASSERT_EQ(m_tela.focos.size(), 2u);
            EXPECT_EQ(m_tela.focos.front(), ctl::Quantidade);
            EXPECT_EQ(m_tela.focos.back(), ctl::Produto);
        } else {
            EXPECT_TRUE(m_tela.focos.empty());
        }
    }
}

// What the field shows must read as a quantity above nothing: letters and a
// sign leave the field's last value behind them, which is not what was typed.
TEST_F(FormViewLogicaTeste, QuantityCheckRefusesUnreadableTextNothingAndLessAndFocusesTheField) {
    // The row with letters carries a valid 1 as its value, so only the unreadable mark can cause
    // the refusal. The last row is 100000, or 0.001 at eight decimals, and shows that a fraction
    // of a unit is enough to pass.
    struct Caso {
        const char* nome;
        int64_t quantidade8;
        bool legivel;
        bool aceita;
    } casos[] = {
        {"letras", kUm8, false, false},
        {"zero", 0, true, false},
        {"negativa", -5 * kUm8, true, false},
        {"um", kUm8, true, true},
        {"milesimo", kUm8 / 1000, true, true},
    };
    std::strcpy(m_app.GetControle().cModeloImpressora, "Daruma FS600");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m_tela.valores[ctl::Quantidade] = c.quantidade8;
        m_tela.ilegiveis.clear();
        if (!c.legivel) m_tela.ilegiveis.insert(ctl::Quantidade);
        // Focus and boxes are emptied for each row, so the single box and single focus move
        // expected of a refusal cannot come from the row before.
        m_tela.focos.clear();
        m_caixas->Clear();
        EXPECT_EQ(m_logica.ValidaQuantidade(), c.aceita);
        EXPECT_EQ(m_caixas->count(), c.aceita ? 0u : 1u);
        if (c.aceita) continue;
        EXPECT_EQ(m_caixas->last().text,
                  "Quantidade inválida, informe uma quantidade de \"1,000\" até \"999,999\".");
        EXPECT_EQ(m_tela.focos, std::vector<int>{ctl::Quantidade});
    }
}

// The upper limit follows the printer model. In general 999.999 passes and 1000 does not; with a
// Bematech MP-4000 the limit is 9999.999 and 10000 fails. Blanks around the model name do not
// matter but letter case does: "bematech" gets the lower limit, so 1000 is refused.
TEST_F(FormViewLogicaTeste, QuantityCheck) {
    struct Caso {
        const char* modelo;
        int64_t quantidade8;
        bool aceita;
    } casos[] = {
        {"Daruma FS600", 999999 * (kUm8 / 1000), true}, {"Daruma FS600", 1000 * kUm8, false},
        {" Bematech MP-4000 ", 1000 * kUm8, true},      {"Bematech MP-4000", 9999999 * (kUm8 / 1000), true},
        {"Bematech MP-4000", 10000 * kUm8, false},      {"bematech", 1000 * kUm8, false},
    };
    for (const Caso& c : casos) {
        // strcpy writes only up to the terminator, so without this the end of a longer model name
        // from an earlier row would stay in the field.
        std::memset(m_app.GetControle().cModeloImpressora, 0, sizeof m_app.GetControle().cModeloImpressora);
        std::strcpy(m_app.GetControle().cModeloImpressora, c.modelo);
        m_tela.valores[ctl::Quantidade] = c.quantidade8;
        m_caixas->Clear();
        EXPECT_EQ(m_logica.ValidaQuantidade(), c.aceita) << c.modelo << " " << c.quantidade8;
        if (!c.aceita) {
            // The expected text has to quote the limit that was applied. This search is
            // case-sensitive like the check itself, so the lower-case row expects "999,999".
            const bool bematech = std::string(c.modelo).find("Bematech") != std::string::npos;
            EXPECT_EQ(m_caixas->last().text, std::string("Quantidade inválida, informe uma quantidade de \"1,000\" "
                                                         "até \"") + (bematech ? "9999" : "999") + ",999\".");
        }
    }
}

// A refused unit value also puts the quantity back to 1 (it was 5) and returns to the product
// field, so the item is started over. A refused discount only zeroes and focuses the discount
// field.
TEST_F(FormViewLogicaTeste, UnitValueAndDiscountChecks) {
    m_tela.valores[ctl::ValorUnitario] = 0;
    m_tela.valores[ctl::Quantidade] = 5 * kUm8;
    EXPECT_FALSE(m_logica.ValidaValorUnitario(true));
    EXPECT_EQ(m_caixas->last().text, kTextoValorUnitarioInvalido);
    EXPECT_EQ(m_caixas->last().caption, kLegendaDuplano);
    EXPECT_EQ(m_tela.valores[ctl::Quantidade], kUm8);
    EXPECT_EQ(m_tela.focos.back(), ctl::Produto);

    m_app.GetControle().vDescontoMaximo = 1000000;   // 100 %
    Byte(70) = 1;
    // With a price of 10.00 and a permitted maximum of 100 %, the discount must still leave
    // something to pay: 99.99 % and 9.00 pass, while 100 % and 10.00 fail. A negative discount
    // fails even at the smallest step, -1.
    struct Caso {
        bool percentual;
        int64_t desconto8;
        bool aceita;
    } casos[] = {
        {true, 100 * kUm8, false}, {true, 9999000000LL, true}, {false, 10 * kUm8, false},
        {false, 9 * kUm8, true},   {false, -1, false},
    };
    for (const Caso& c : casos) {
        m_tela.valores[ctl::ValorUnitario] = 10 * kUm8;
        m_tela.valores[ctl::DescontoUnitario] = c.desconto8;
        m_tela.percentual = c.percentual;
        m_caixas->Clear();
        EXPECT_EQ(m_logica.ValidaDescontoUnitario(true), c.aceita) << c.desconto8;
        if (!c.aceita) {
            EXPECT_EQ(m_caixas->last().text, kTextoDescontoInvalido);
            EXPECT_EQ(m_tela.valores[ctl::DescontoUnitario], 0);
            EXPECT_EQ(m_tela.focos.back(), ctl::DescontoUnitario);
        }
    }
}

// The binding is done twice with different companies, because the danger is a control that keeps
// files of the first. The calls are cleared in between, so the list compared below is that of the
// second binding only.
TEST_F(FormViewLogicaTeste, BindingFollowsTheLastCompany) {
    std::strcpy(m_app.GetControle().cCodigoEmpresa, "EMPA");
    m_app.GetControle().lCodigoCliente = 77;
    m_logica.InicializaControlesEmpresa();
    std::strcpy(m_app.GetControle().cCodigoEmpresa, "EMPB");
    m_app.GetControle().lCodigoCliente = 88;
    m_tela.chamadas.clear();
    m_logica.InicializaControlesEmpresa();
    // Ten controls get their company first, and then the same ten get their files, in another
    // order. The comparison is exact, so adding a control or moving a call means changing this
    // list.
    const std::vector<std::string> ordem = {
        "empresa 1004", "empresa 1006", "empresa 1290", "empresa 1014", "empresa 1012", "empresa 1020",
        "empresa 1022", "empresa 1023", "empresa 1100", "empresa 1098", "arquivos 1290", "arquivos 1004",
        "arquivos 1006", "arquivos 1014", "arquivos 1100", "arquivos 1012", "arquivos 1098", "arquivos 1020",
        "arquivos 1022", "arquivos 1023"};
    EXPECT_EQ(m_tela.chamadas, ordem);
    for (const auto& [controle, nomes] : m_tela.arquivos) {
        for (const std::string& nome : nomes) {
            EXPECT_EQ(nome.find("EMPA"), std::string::npos) << nome;
            // The control file is the one name that does not depend on the company, so it is let
            // off carrying the company code.
            if (nome != m_app.GetNomeArquivoControle()) {
                EXPECT_NE(nome.find("EMPB"), std::string::npos) << nome;
            }
        }
    }
    // The position of a file in a control's list matters as well: the product field has file 20
    // first and the control file last, and the first grid has 34 before 33.
    ASSERT_EQ(m_tela.arquivos[ctl::Produto].size(), 7u);
    EXPECT_EQ(m_tela.arquivos[ctl::Produto].back(), m_app.GetNomeArquivoControle());
    EXPECT_EQ(m_tela.arquivos[ctl::Produto][0], m_app.GetNomeArquivo(20, "EMPB"));
    EXPECT_EQ((m_tela.arquivos[ctl::Grade1]),
              (std::vector<std::string>{m_app.GetNomeArquivo(34, "EMPB"), m_app.GetNomeArquivo(33, "EMPB")}));
    EXPECT_EQ((m_tela.valoresBusca[{ctl::Produto, "CodigoCliente"}]), 88);
    EXPECT_EQ(m_tela.empresas[ctl::Servico].substr(0, 5), "EMPB/");
}

TEST_F(FormViewLogicaTeste, PreSaleFilterDates) {
    m_app.GetControle().iPonteiroECF = 4;
    struct Caso {
        const char* ultimaZ;
        bool falhaZ;
        WORD movimento;
        WORD inicialEsperada, finalEsperada;
    } casos[] = {
        {"10/12/26", false, 0, TextoParaDMA("10/12/26"), 900},    // no open day: the printer's date
        {"10/12/26", false, 850, TextoParaDMA("10/12/26"), 850},
        {"xx", false, 850, 700, 850},                              // unreadable: DataHoraReducao
        {"10/12/26", true, 850, 0, 850},                           // failing: 0
    };
    // The reduction date 700 and the printer date 900 are the same in every row and differ from
    // the other dates, so the number found in the filter tells which source was used. In the last
    // row the reading of the Z fails, and the start is 0 although 700 was available: only
    // unreadable text falls back to the reduction date.
    for (const Caso& c : casos) {
        m_impressora.ultimaZ = c.ultimaZ;
        m_impressora.ultimaZFalha = c.falhaZ;
        m_impressora.movimento = c.movimento;
        m_impressora.dataReducao = 700;
        m_impressora.dataImpressora = 900;
        m_logica.DefineArquivosControles();
        EXPECT_EQ(m_tela.filtro.iPonteiroECF, 4);
        EXPECT_EQ(m_tela.filtro.usDataInicial, c.inicialEsperada) << c.ultimaZ;
        EXPECT_EQ(m_tela.filtro.usDataFinal, c.finalEsperada);
        EXPECT_EQ(m_tela.filtro.lChavePedido, 0u);
        EXPECT_FALSE(m_tela.f6[ctl::PreVenda]);
    }
}

// Only the capital letter shows the field. That row comes first and the screen is not renewed
// between rows, so the later ones prove that the field and its label are actively hidden again.
TEST_F(FormViewLogicaTeste, PreSaleFieldOnlyWithOptionS) {
    for (const auto& [opcao, mostra] : std::vector<std::pair<BYTE, bool>>{{'S', true}, {'s', false}, {'N', false},
                                                                          {0, false}}) {
        Byte(1494) = opcao;
        m_logica.DefineArquivosControles();
        EXPECT_EQ(m_tela.visiveis[ctl::PreVenda], mostra) << int(opcao);
        EXPECT_EQ(m_tela.visiveis[ctl::RotuloPreVenda], mostra) << int(opcao);
    }
}

// An empty line must not even create the stored value, hence the check that the lookup fails. The
// long line shows where screen and mirror differ: of 300 characters the stored record keeps 255,
// so a tape read back from the mirror has the shortened line.
TEST_F(FormViewLogicaTeste, EmptyTapeLineChangesNothing) {
    m_logica.AdicionaLinhaFitaDetalhe("");
    EXPECT_TRUE(m_tela.lista.empty());
    std::vector<BYTE> dados;
    EXPECT_FALSE(GetProfileBinary(kSecaoCupomVenda, "FitaDetalhe", dados));
    m_logica.AdicionaLinhaFitaDetalhe(std::string(300, 'z'));
    ASSERT_EQ(m_tela.lista.size(), 1u);
    EXPECT_EQ(m_tela.lista[0].size(), 300u);   // the list shows it whole
    ASSERT_EQ(LeCupomFitaDetalhe().size(), 1u);
    EXPECT_EQ(std::strlen(LeCupomFitaDetalhe()[0].cLinha), 255u);
}

// A line set aside stays off the list until the flush, which adds the lines in the order they came
// and empties the queue. A queue left full would repeat them at the next flush.
TEST_F(FormViewLogicaTeste, PendingLinesReachTheTapeInOrder) {
    m_logica.AcumulaLinhaFita("um");
    m_logica.AcumulaLinhaFita("dois");
    EXPECT_TRUE(m_tela.lista.empty());
    m_logica.DescarregaLinhasFita();
    EXPECT_EQ(m_tela.lista, (std::vector<std::string>{"um", "dois"}));
    EXPECT_TRUE(m_logica.Venda().linhasPendentes.empty());
}

// The closing's tail flushes its lines (totals, payments, change: a dozen on
// a coupon) with the coupon's tape, header and items saved once for all of
// them: four values (the tape, the header, the coupon's text, the items)
// in one commit of the settings store, not four per line.
TEST_F(FormViewLogicaTeste, PendingLinesAreSavedOnceForAll) {
    m_logica.AdicionaItemCupom(Item(50000));
    m_logica.AdicionaLinhaFitaDetalhe("item");
    // Five lines are queued and the empty one is dropped, so four join the "item" line already on
    // the tape, giving the five expected below.
    const std::vector<std::string> linhas = {"Subtotal: 5,00", "", "Dinheiro 10,00", "--->Troco 5,00", "fim"};
    for (const std::string& l : linhas) m_logica.AcumulaLinhaFita(l);
    // The item and the line added above have already written to the store, so the flush is
    // measured by the difference and not by the counter itself.
    const uint64_t antes = ZtEscritasRegistro();
    m_logica.DescarregaLinhasFita();
    EXPECT_EQ(ZtEscritasRegistro() - antes, 1u);
    const std::vector<std::string> esperadas = {"item", "Subtotal: 5,00", "Dinheiro 10,00", "--->Troco 5,00", "fim"};
    EXPECT_EQ(m_tela.lista, esperadas);   // the empty line is skipped, as one added alone is
    const auto fita = LeCupomFitaDetalhe();
    ASSERT_EQ(fita.size(), esperadas.size());
    for (size_t i = 0; i < fita.size(); ++i) EXPECT_EQ(std::string(fita[i].cLinha), esperadas[i]) << i;
    ASSERT_EQ(LeCupomItens().size(), 1u);
    EXPECT_EQ(LeCupomItens()[0].vValorFinalVenda, 50000);

    // Nothing pending: nothing written.
    const uint64_t depois = ZtEscritasRegistro();
    m_logica.DescarregaLinhasFita();
    EXPECT_EQ(ZtEscritasRegistro(), depois);
}

// The cancelled item keeps its place in the count, giving 2 items, but its 3.00 stays out of the
// total, which remains 5.00 and not 8.00.
TEST_F(FormViewLogicaTeste, CancelledItemCountsButAddsNothing) {
    m_logica.AdicionaItemCupom(Item(50000));
    REG_DPL_CX_CI cancelado = Item(30000);
    cancelado.cCancelado = 1;
    m_logica.AdicionaItemCupom(cancelado);
    EXPECT_EQ(m_logica.Venda().cupom.iQtdItens, 2);
    EXPECT_EQ(m_logica.Venda().cupom.vValorTotal, 50000);
    // The total 50000 has four decimals and the field has eight, so the field holds 500000000,
    // still 5.00.
    EXPECT_EQ(m_tela.valores[ctl::SubTotal], 50000 * 10000LL);
}

// 1.005 times 3 is 3.015, which lies exactly between two cents. The expected 3.02 shows that the
// total is rounded up to the cent; cutting it off would show 3.01.
TEST_F(FormViewLogicaTeste, ItemTotalIsShown) {
    m_tela.valores[ctl::ValorUnitario] = 100500000;
    m_tela.casas[ctl::ValorUnitario] = 3;
    m_tela.valores[ctl::Quantidade] = 3 * kUm8;
    m_tela.casas[ctl::Quantidade] = 3;
    m_logica.CalculaTotalItem();
    EXPECT_EQ(m_tela.valores[ctl::TotalItem], 302 * 1000000LL);
}

// ---------------------------------------------------------------- restart

namespace {

// The printer's serial is the reference the COO log's serials are compared
// with: a printer that answers an empty (or blank) serial names no printer,
// so the check takes it as a serial not read, as counters not read, and
// never as "nothing to compare". The log holds an entry of this ECF read
// from another printer, within the counter.
TEST_F(FormViewLogicaTeste, AnEmptySerialIsASerialThatCouldNotBeRead) {
    m_app.GetControle().iPonteiroECF = 1;
    REG_DPL_LOGCOO log{};
    // The entry carries the same ECF pointer as the control record and a serial unlike any the
    // printer gives below, so the serial is what marks it as foreign.
    log.iPonteiroECF = 1;
    log.iData = 9000;
    log.lCOO = 3;
    log.lCCF = 1;
    log.cTipoOperacao = 18;
    std::strcpy(log.cNumeroSerie, "OUTRA0000000001");
    int32_t registro = 0;
    // The company's files under the test's root.
    std::snprintf(m_app.GetControle().cDiretorioBase, sizeof m_app.GetControle().cDiretorioBase, "%s",
                  ZtPath("base/").c_str());
    const std::string caminhoLog = m_app.GetNomeArquivo(ARQ_DPL_LOGCOO, "LOJA1");
    // The path must begin with the test's root before any folder is made, so a wrong base folder
    // ends the test here and not with files written elsewhere.
    ASSERT_EQ(caminhoLog.rfind(ZtPath(""), 0), 0u) << caminhoLog;
    std::filesystem::create_directories(std::filesystem::path(caminhoLog).parent_path());
    ASSERT_TRUE(CVendaroDados().GravaLogCOO("LOJA1", log, &registro, TRUE)) << caminhoLog;
    m_impressora.ccf = "000001";
    const struct {
        const char* serie;
        bool lida;
    } casos[] = {{"", false}, {"   ", false}, {"BESIM000001", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("serie \"") + c.serie + "\"");
        m_impressora.serie = c.serie;
        // Both flags start at the value that would be wrong for some row: the unread serials must
        // turn the first to false, and the good serial must turn the second to true. A call that
        // left them untouched would fail.
        bool lidos = true, alheios = false;
        SConferenciaCupons achados;
        CuponsFaltandoNaImpressora(m_impressora, m_app, &lidos, nullptr, &alheios, nullptr, nullptr, &achados);
        EXPECT_EQ(lidos, c.lida);
        // A serial read is compared: the other printer's log is named.
        EXPECT_EQ(alheios, c.lida);
        EXPECT_EQ(achados.alheios, c.lida);
        EXPECT_EQ(achados.motivoAlheios.outraSerie, c.lida ? "OUTRA0000000001" : "");
        EXPECT_EQ(achados.motivoAlheios.serieImpressora, c.lida ? "BESIM000001" : "");
        // The short form of the same check returns the lines for the operator. An unread serial
        // gives one line and nothing about the foreign log, since no comparison took place.
        const std::vector<std::string> linhas = CuponsFaltandoNaImpressora(m_impressora, m_app);
        if (!c.lida) {
            EXPECT_EQ(linhas, std::vector<std::string>{kTextoContadoresIlegiveis});
        } else {
            ASSERT_FALSE(linhas.empty());
            EXPECT_NE(linhas[0].find("OUTRA0000000001"), std::string::npos) << linhas[0];
        }
    }
}

class ReinicioTeste : public FormViewLogicaTeste {
protected:
    // A mirror of coupon 123 with three items, two instalments, one cheque and three lines.
    void GravaEspelho() {
        REG_DPL_CX_CC cabecalho{};
        cabecalho.lNumeroCupom = 123;
        cabecalho.iQtdItens = 3;
        // A failed ASSERT leaves only this helper and the calling test runs on, so the first
        // failure reported is the one to look at.
        ASSERT_TRUE(GravaCupomCabecalho(cabecalho));
        ASSERT_TRUE(GravaCupomItens(std::vector<REG_DPL_CX_CI>(3)));
        ASSERT_TRUE(GravaCupomParcelas(std::vector<REG_DPL_CX_CP>(2)));
        ASSERT_TRUE(GravaCupomCheques(std::vector<REG_DPL_CX_CP_CHQ>(1)));
        ASSERT_TRUE(GravaCupomFitaDetalhe({MontaRegistroLinhaFita("a"), MontaRegistroLinhaFita("b"),
                                           MontaRegistroLinhaFita("c")}));
    }
    // The lookup's result is not examined, so callers compare bytes only: an empty vector does not
    // tell a value that is missing from one stored with no bytes.
    std::vector<BYTE> Valor(const char* nome) {
        std::vector<BYTE> dados;
        GetProfileBinary(kSecaoCupomVenda, nome, dados);
        return dados;
    }

    // The master ECF record's bytes 33 and 34, and the screen's two flags they give.
    struct CasoMestre {
        char byte33, byte34;
        bool modoDesconto, pularConfirmacao;
    };
    // The company's files in the test's root (the screen's app has no base
    // folder of its own): the master ECF file's name, its folder made.
    void ArquivoMestreECF(std::string& caminho) {
        // strncpy adds no terminator when the source fills the field. Requiring the path to be
        // shorter than the field guarantees one. ASSERT works only in a function returning void,
        // which is why the file name comes back through the parameter.
        ASSERT_LT(m_root.path().size(), sizeof m_app.GetControle().cDiretorioBase);
        std::strncpy(m_app.GetControle().cDiretorioBase, m_root.path().c_str(),
                     sizeof m_app.GetControle().cDiretorioBase);
        caminho = m_app.GetNomeArquivo(ARQ_DPL_MESTRE_ECF, "LOJA1");
        // The master file is the test's own, under its root, never beside the program.
        ASSERT_EQ(caminho.rfind(m_root.path(), 0), 0u) << caminho;
        std::filesystem::create_directories(std::filesystem::path(caminho).parent_path());
    }
    // The zero record, then record 1 (512 bytes each) with the case's two bytes.
    static void EscreveMestreECF(const std::string& caminho, const CasoMestre& c) {
        // Record 0 takes bytes 0 to 511, so byte 33 of record 1 is at 545 and byte 34 at 546. The
        // stream is a temporary that closes at the end of its statement, so the file is complete
        // before the logic opens it, and truncation removes the previous case.
        std::string bytes(2 * 512, '\0');
        bytes[512 + 33] = c.byte33;
        bytes[512 + 34] = c.byte34;
        std::ofstream(caminho, std::ios::binary | std::ios::trunc) << bytes;
    }
};

}  // namespace

// With no coupon open at the printer the mirror is out of date and is emptied without any
// cancellation. The header is not removed but written as 124 zero bytes, while the other four
// values end up with no bytes.
TEST_F(ReinicioTeste, NoCouponWritesFiveEmptyValues) {
    GravaEspelho();
    EXPECT_EQ(m_logica.ReiniciaCupom(), EReinicioCupom::Feito);
    EXPECT_FALSE(m_logica.Venda().cupomAberto);
    EXPECT_EQ(Valor("Cabecalho"), std::vector<BYTE>(124, 0));
    for (const char* nome : {"ItensCupom", "Parcelas", "Cheques", "FitaDetalhe"}) EXPECT_TRUE(Valor(nome).empty());
    EXPECT_TRUE(m_vizinhos.chamadas.empty());
}

// The printer's "000123" and the mirror's 123 are the same coupon, since the number is compared
// and not the text. The three items must be back in the sale before the cancellation is asked for,
// which is what the neighbour's count shows; sale and mirror are emptied after it succeeds.
TEST_F(ReinicioTeste, MatchingCouponIsRestoredAndCancelled) {
    GravaEspelho();
    m_impressora.aberto = true;
    m_impressora.numero = "000123";
    EXPECT_EQ(m_logica.ReiniciaCupom(), EReinicioCupom::Feito);
    EXPECT_EQ(m_vizinhos.itensNoCancelamento, 3u);
    EXPECT_FALSE(m_logica.Venda().cupomAberto);
    EXPECT_TRUE(m_logica.Venda().itens.empty());
    // The message line says which coupon the restart cancelled.
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], "Cupom 000123 cancelado na reinicialização");
    EXPECT_EQ(Valor("Cabecalho"), std::vector<BYTE>(124, 0));
    EXPECT_TRUE(Valor("ItensCupom").empty());
}

// The printer has 124 open and the mirror describes 123, so the three stored items belong to
// another coupon and must not be attached to this one. Number, CCF, total and date come from the
// printer, the ECF pointer from the control record, and the cancellation runs with no items.
TEST_F(ReinicioTeste, OtherCouponIsRebuiltFromThePrinter) {
    GravaEspelho();
    m_app.GetControle().iPonteiroECF = 6;
    m_impressora.aberto = true;
    m_impressora.numero = "000124";
    m_impressora.ccf = "000077";
    m_impressora.subtotal = 123400;
    m_impressora.movimento = 9000;
    // The cancellation is made to fail so that the rebuilt sale stays open and can be examined; a
    // successful one would empty it.
    m_vizinhos.cancelamentoOk = false;
    m_logica.ReiniciaCupom();
    EXPECT_TRUE(m_logica.Venda().cupomAberto);
    EXPECT_EQ(m_logica.Venda().cupom.lNumeroCupom, 124);
    EXPECT_EQ(m_logica.Venda().cupom.lNumeroCCF, 77);
    EXPECT_EQ(m_logica.Venda().cupom.vValorTotal, 123400);
    EXPECT_EQ(m_logica.Venda().cupom.iDataEmissao, 9000);
    EXPECT_EQ(m_logica.Venda().cupom.iPonteiroECF, 6);
    EXPECT_TRUE(m_logica.Venda().itens.empty());
    EXPECT_EQ(m_vizinhos.itensNoCancelamento, 0u);
}

// When the printer's coupon could not be cancelled it is still open, so the sale stays open with
// all its parts and the mirror keeps its items for another try. The tape is restored in memory
// only: the list on the screen stays empty.
TEST_F(ReinicioTeste, FailedCancellationKeepsTheSale) {
    GravaEspelho();
    m_impressora.aberto = true;
    m_impressora.numero = "123";
    m_vizinhos.cancelamentoOk = false;
    m_logica.ReiniciaCupom();
    EXPECT_TRUE(m_logica.Venda().cupomAberto);
    EXPECT_EQ(m_logica.Venda().itens.size(), 3u);
    EXPECT_EQ(m_logica.Venda().parcelas.size(), 2u);
    EXPECT_EQ(m_logica.Venda().cheques.size(), 1u);
    EXPECT_EQ(m_logica.Fita().size(), 3u);
    EXPECT_TRUE(m_tela.lista.empty());
    EXPECT_EQ(LeCupomItens().size(), 3u);
}

// No answer is not the same as no coupon. The first call must leave the stored bytes as they were
// and show no box, because the second call, once the printer answers, still needs the three items
// for the cancellation.
TEST_F(ReinicioTeste, SilentPrinterKeepsTheMirrorUntilItAnswers) {
    GravaEspelho();
    const auto antes = Valor("ItensCupom");
    const auto cabecalhoAntes = Valor("Cabecalho");
    m_impressora.falhasPergunta = 1;
    m_impressora.aberto = true;
    m_impressora.numero = "123";
    EXPECT_EQ(m_logica.ReiniciaCupom(), EReinicioCupom::PerguntaFalhou);
    EXPECT_EQ(Valor("ItensCupom"), antes);
    EXPECT_EQ(Valor("Cabecalho"), cabecalhoAntes);
    EXPECT_EQ(m_caixas->count(), 0u);
    EXPECT_EQ(m_logica.ReiniciaCupom(), EReinicioCupom::Feito);
    EXPECT_EQ(m_vizinhos.itensNoCancelamento, 3u);
}

// One failure passes in silence and the second in a row brings message 134. Even then the mirror
// is not touched, so the coupon can still be recovered.
TEST_F(ReinicioTeste, SecondFailureShowsMessage134AndKeepsTheMirror) {
    GravaEspelho();
    const auto antes = Valor("ItensCupom");
    m_impressora.falhasPergunta = 2;
    m_logica.ReiniciaCupom();
    EXPECT_EQ(m_logica.ReiniciaCupom(), EReinicioCupom::PerguntaFalhou);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(134, "JQ"));
    EXPECT_EQ(Valor("ItensCupom"), antes);
}

TEST_F(ReinicioTeste, StartWaitsForTheTEFManagerAndAsks) {
    // Two failures use up two IDYES answers, and the waits add up to 2000 ms. The callback only
    // sums the time, so the test does not really wait. The -1 stays in place as long as the
    // closing callback has not been called.
    m_vizinhos.falhasTEF = 2;
    m_caixas->QueueAnswer(IDYES);
    m_caixas->QueueAnswer(IDYES);
    int esperas = 0;
    int encerrado = -1;
    m_logica.OnInitialUpdate({[&](int ms) { esperas += ms; }, [&](int c) { encerrado = c; }});
    EXPECT_EQ(esperas, 2000);
    EXPECT_EQ(encerrado, -1);
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], kTextoCaixaLivre);
    EXPECT_EQ(m_tela.focos.back(), ctl::Produto);

    // Answering IDNO ends the waiting at once, and the program is asked to close with code 0.
    m_vizinhos.falhasTEF = 1;
    m_caixas->QueueAnswer(IDNO);
    m_logica.OnInitialUpdate({[&](int ms) { esperas += ms; }, [&](int c) { encerrado = c; }});
    EXPECT_EQ(encerrado, 0);
    EXPECT_EQ(m_caixas->last().text, "O Gerenciador Padrão de TEF não responde. Continuar aguardando?");
    EXPECT_EQ(m_caixas->last().caption, kLegendaDuplano);
}

// Without the digest the start does not go on to a usable screen: the company is closed and the
// product field stays disabled after message 136.
TEST_F(ReinicioTeste, MissingProgramDigestClosesTheCompany) {
    m_vizinhos.md5.clear();
    m_logica.OnInitialUpdate({});
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(136, "JQ"));
    EXPECT_FALSE(m_app.EmpresaAberta());
    EXPECT_FALSE(m_tela.habilitados[ctl::Produto]);
}

// A start with the company open shows its logo from the local file, and the
// message line names the coupon the restart cancelled once the start is over.
TEST_F(ReinicioTeste, StartLoadsTheLogoAndSaysWhichCouponItCancelled) {
    GravaEspelho();
    m_impressora.aberto = true;
    m_impressora.numero = "000123";
    std::vector<std::string> logos;
    // The loader is set before the start because the start is what calls it. The list must hold
    // exactly one entry, so the logo is loaded once, for the open company.
    m_logica.SetCarregaLogotipo([&logos](const std::string& empresa) { logos.push_back(empresa); });
    m_logica.OnInitialUpdate({});
    EXPECT_EQ(logos, std::vector<std::string>{"LOJA1"});
    EXPECT_FALSE(m_logica.Venda().cupomAberto);
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], "Cupom 000123 cancelado na reinicialização");
    // The next item's reset brings "Caixa Livre" back.
    m_logica.LimpaCamposItem(true);
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], kTextoCaixaLivre);
}

// The users taken from the local copy at the start (the central database
// did not deliver them) are named in the message line, after the coupon the
// restart cancelled when there is one; taken from the central database, the
// line says nothing of them.
TEST_F(ReinicioTeste, StartOnTheLocalCopyOfTheUsersSaysSoInTheMessageLine) {
    const std::string aviso = "Base central fora de alcance: usuários e senhas da cópia local";
    m_vizinhos.usuariosDaBaseCentral = false;
    m_logica.OnInitialUpdate({});
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], aviso);
    GravaEspelho();
    m_impressora.aberto = true;
    m_impressora.numero = "000123";
    m_logica.OnInitialUpdate({});
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], "Cupom 000123 cancelado na reinicialização; " + aviso);
    m_vizinhos.usuariosDaBaseCentral = true;
    m_impressora.aberto = false;
    m_logica.OnInitialUpdate({});
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], kTextoCaixaLivre);
}

// At the start the master ECF record's byte 33 sets the unit-discount
// field's mode and byte 34 the pre-sale's skipped confirmation, each only
// when it is 1.
TEST_F(ReinicioTeste, StartTakesTheScreensTwoFlagsFromTheMasterRecord) {
    std::string caminho;
    ASSERT_NO_FATAL_FAILURE(ArquivoMestreECF(caminho));
    // The value 2 in both bytes must leave both flags off, so the test is for 1 and not for
    // anything other than zero. The confirmation flag lives in the logic, which is not renewed
    // between rows, and its expected value changes from row to row, so each start has to write it.
    for (const CasoMestre& c : {CasoMestre{1, 0, true, false}, CasoMestre{0, 1, false, true},
                                CasoMestre{2, 2, false, false}, CasoMestre{1, 1, true, true}}) {
        SCOPED_TRACE(std::to_string(c.byte33) + " " + std::to_string(c.byte34));
        EscreveMestreECF(caminho, c);
        m_tela = CTelaFormularioFalsa{};
        m_logica.OnInitialUpdate({});
        EXPECT_EQ(m_tela.percentual, c.modoDesconto);
        EXPECT_EQ(m_logica.PularConfirmacao(), c.pularConfirmacao);
    }
}

// The document's ECF reload (after a synchronisation, at the company's
// opening) takes the same two flags again from the master record it reads:
// the unit-discount field's mode shows at the next clearing of the item
// fields, the pre-sale's confirmation is skipped or asked from then on.
TEST_F(ReinicioTeste, TheDocumentsReloadTakesTheScreensTwoFlagsAgain) {
    std::string caminho;
    ASSERT_NO_FATAL_FAILURE(ArquivoMestreECF(caminho));
    CVendaroDoc documento(m_app);
    // The document reaches the screen's logic through this pointer, so it has to be set before the
    // reload for the flags to arrive there.
    documento.SetFormView(&m_logica);
    for (const CasoMestre& c : {CasoMestre{1, 0, true, false}, CasoMestre{0, 1, false, true},
                                CasoMestre{2, 2, false, false}, CasoMestre{1, 1, true, true},
                                CasoMestre{0, 0, false, false}}) {
        SCOPED_TRACE(std::to_string(c.byte33) + " " + std::to_string(c.byte34));
        EscreveMestreECF(caminho, c);
        m_tela = CTelaFormularioFalsa{};
        documento.CarregaDadosECF();   // no printer serial here: it stops after the master record
        // The reload alone does not change the field's mode on the screen; this clearing carries
        // it there. The final row of zeros follows one with both flags on, so it proves that a
        // reload can also switch them off.
        m_logica.LimpaCamposItem(true);
        EXPECT_EQ(m_tela.percentual, c.modoDesconto);
        EXPECT_EQ(m_logica.PularConfirmacao(), c.pularConfirmacao);
    }
}
