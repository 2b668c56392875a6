// The control panel, its cancellations page and its cheques page, over the
// fake screen, the simulated printer and the local store.
#include "pos/payment/PainelControle.h"

#include <regex>

#include "foundation/errors/PontoMorte.h"
#include "foundation/errors/PontosMorteCaixa.h"
#include "pos/payment/TabCancelamentos.h"
#include "pos/payment/TabCheques.h"
#include "pos/payment/testing/JanelaPainelFalsa.h"
#include "pos/payment/testing/TesteResumido.h"
#include "suite/nuvrel/Nuvrel.h"

using namespace resumido_teste;
using fechamento_teste::kECF;

// Base of the page fixtures below: one fake window and one panel over the screen of TesteResumido.
// The fake's resultado reads -1 while nothing has ended the panel, 0 after an end as cancelled and
// 1 after a confirmed one.
class PainelControleTeste : public TesteResumido {
protected:
    // Built on first use, so a test can prepare the sale before the panel exists; after
    // m_painel.reset() the next call gives a fresh panel on the same fake window.
    CPainelControle& Painel() {
        if (!m_painel) m_painel = std::make_unique<CPainelControle>(m_janelaPainel, m_telaPerfil);
        return *m_painel;
    }
    // Declared before m_painel and so destroyed after it: the panel keeps a reference to this
    // window.
    CJanelaPainelFalsa m_janelaPainel;
    std::unique_ptr<CPainelControle> m_painel;
};

// An ordinary sale opens without a question. F12 must leave the page where it was, while F7 and F8
// also move the focus to the control that belongs to their page.
TEST_F(PainelControleTeste, AbreNasParcelasComChequesDesabilitado) {
    AbreVenda({100000});
    int recalculos = 0;
    Painel().OnInitDialog([&] { ++recalculos; });
    EXPECT_EQ(m_janelaPainel.pagina, kPagParcelas);
    EXPECT_FALSE(m_janelaPainel.PaginaHabilitada(kPagCheques));
    EXPECT_EQ(recalculos, 0);
    EXPECT_TRUE(m_perguntas->asked.empty());
    Painel().TeclaPainel(ETeclaPainel::F12);   // disabled: stays
    EXPECT_EQ(m_janelaPainel.pagina, kPagParcelas);
    Painel().TeclaPainel(ETeclaPainel::F7);
    EXPECT_EQ(m_janelaPainel.pagina, kPagPrincipal);
    EXPECT_EQ(m_janelaPainel.foco, 1194);
    Painel().TeclaPainel(ETeclaPainel::F8);
    EXPECT_EQ(m_janelaPainel.foco, 1064);
    // preVenda is not 1 here, so the close box goes through to Conclui(false) and the result is 0.
    Painel().OnClose();
    EXPECT_EQ(m_janelaPainel.resultado, 0);
}

// Walks the coupon's day and the pre-sale's day around today, to show that the computer's date
// takes no part in the decision. The strict comparison matters too: equal days never ask,
// whichever day they are.
TEST_F(PainelControleTeste, PreVendaDeOntemPerguntaDeHojeNao) {
    AbreVenda({100000});
    auto& venda = m_telaPerfil.GetVenda();
    venda.preVenda = 1;
    const WORD hoje = PegaDMAHoje();
    // The coupon's day is the printer's; the computer's clock may be a day
    // ahead of it (the coupon of yesterday) or behind it (of tomorrow). The
    // question comes only for a pre-sale issued before the printer's day.
    struct Caso {
        WORD diaCupom, diaPreVenda;
        // Also the number of recalculations expected: the fake's answer counts as Yes here, so
        // each question leads to one call of the callback.
        int perguntas;
    };
    // The casts are needed because hoje - 1 is an int, and an int that is not a constant may not
    // narrow to WORD inside braces. The case (hoje - 1, hoje - 1) would ask if today's date were
    // used, and (hoje + 1, hoje + 1) has both days ahead of the clock; neither may ask.
    for (const Caso c : {Caso{hoje, hoje, 0}, Caso{hoje, WORD(hoje - 1), 1}, Caso{WORD(hoje - 1), WORD(hoje - 1), 0},
                         Caso{WORD(hoje - 1), WORD(hoje - 2), 1}, Caso{WORD(hoje + 1), hoje, 1},
                         Caso{WORD(hoje + 1), WORD(hoje + 1), 0}}) {
        // WORD operands are promoted to int before the subtraction, so yesterday is traced as -1
        // and not as 65535.
        SCOPED_TRACE(std::to_string(c.diaCupom - hoje) + " " + std::to_string(c.diaPreVenda - hoje));
        venda.cupom.iDataEmissao = c.diaCupom;
        venda.diaEmissaoPreVenda = c.diaPreVenda;
        // Emptied in each round, so that the size checked below counts this case's questions
        // alone.
        m_perguntas->asked.clear();
        int recalculos = 0;
        m_painel.reset();
        Painel().OnInitDialog([&] { ++recalculos; });
        EXPECT_EQ(m_perguntas->asked.size(), static_cast<size_t>(c.perguntas));
        EXPECT_EQ(recalculos, c.perguntas);
    }
    // The close box is refused with its text; Esc ends.
    Painel().OnClose();
    // preVenda is still 1 from the cases above, so PodeFechar refuses and the window has not been
    // told to end.
    EXPECT_EQ(m_janelaPainel.resultado, -1);
    EXPECT_EQ(UltimaCaixa(),
              "O Cupom Fiscal impresso teve origem a partir de uma Pré-Venda,\npor isso não é possível incluir ou "
              "cancelar itens.\n\nSomente é permitido concluir ou cancelar o cupom fiscal.");
    EXPECT_EQ(m_caixas->shown().back().caption, "Tovra ECF - Cupom Fiscal - Pré-Venda");
    // Esc calls Conclui directly without asking PodeFechar, which is why it succeeds right after
    // the close box was refused.
    Painel().TeclaPainel(ETeclaPainel::Esc);
    EXPECT_EQ(m_janelaPainel.resultado, 0);
}

// ---------------------------------------------------------------- cancellations

class TabCancelamentosTeste : public PainelControleTeste {
protected:
    // Calls Painel() while building the page, so the panel always exists first. The page works on
    // m_janela, its own controls, whereas page changes and the end arrive at m_janelaPainel.
    CTabCancelamentos& Pagina() {
        if (!m_pagina) m_pagina = std::make_unique<CTabCancelamentos>(m_janela, Painel(), m_controle);
        return *m_pagina;
    }
    // Sets both choices by hand before calling the handler, as the test calls OnCupom directly and
    // no click has changed them.
    void ModoCupom() {
        m_janela.SetTexto(kCanItem, "0");
        m_janela.SetTexto(kCanCupom, "1");
        Pagina().OnCupom();
    }
    // Hands over a log of a single record for printer kECF, so this COO and operation type are
    // what the page finds as the printer's last document.
    void UltimoDocumento(uint32_t coo, uint8_t tipo) {
        REG_DPL_LOGCOO log{};
        log.lCOO = coo;
        log.iPonteiroECF = kECF;
        log.cTipoOperacao = tipo;
        Escreve(ARQ_DPL_LOGCOO, std::vector<REG_DPL_LOGCOO>{log});
    }
    // Belongs to the derived fixture, so it is destroyed before the panel it refers to.
    std::unique_ptr<CTabCancelamentos> m_pagina;
};

// Items are numbered from 1 while rows and the sale's vector count from 0. The amounts carry four
// decimals: 10000 is shown as 1,00.
TEST_F(TabCancelamentosTeste, DozeItensENumeroDoUltimo) {
    AbreVenda(std::vector<int64_t>(12, 10000));
    // The fourth item, cancelled: it keeps its row with icon 1 and still counts, so the number
    // offered stays 12.
    m_telaPerfil.GetVenda().itens[3].cCancelado = 1;
    const auto linhas = Pagina().OnInitDialog();
    ASSERT_EQ(linhas.size(), 12u);
    EXPECT_EQ(m_janela.GetTexto(kCanNumero), "12");
    EXPECT_EQ(linhas[0].item, "001");
    EXPECT_EQ(linhas[11].item, "012");
    EXPECT_EQ(linhas[3].icone, 1);
    EXPECT_EQ(linhas[0].descricao, "<Item não identificado>");
    EXPECT_EQ(linhas[0].quantidade, "1,000");
    EXPECT_EQ(linhas[0].valor, "1,00");
    EXPECT_EQ(m_janela.GetTexto(kCanItem), "1");
    EXPECT_TRUE(m_janela.Habilitado(kCanOK));
    // A row chosen in the list: item mode, its number; OK sets action 1.
    Pagina().OnItemChanged(4, true);
    // Row 4 is item 5, and the same 5 reaches itemCancelar when OK is accepted.
    EXPECT_EQ(m_janela.GetTexto(kCanNumero), "5");
    EXPECT_TRUE(Pagina().OnOK());
    EXPECT_EQ(m_telaPerfil.GetVenda().acaoPainel, 1);
    EXPECT_EQ(m_telaPerfil.GetVenda().itemCancelar, 5);
    EXPECT_EQ(m_janelaPainel.resultado, 1);
}

// The number comes from the open coupon while there is one, and otherwise from the printer's last
// document, accepted or refused by its operation type.
TEST_F(TabCancelamentosTeste, ModoCupomComCupomAbertoEUltimoDocumento) {
    AbreVenda({10000});
    Pagina().OnInitDialog();
    ModoCupom();
    EXPECT_EQ(m_janela.GetTexto(kCanNumero), "000124");
    // In coupon mode the number is not the operator's to choose, so the field is disabled.
    EXPECT_FALSE(m_janela.Habilitado(kCanNumero));

    // From here on the page has to look at the log instead of the open coupon.
    m_telaPerfil.GetVenda().cupomAberto = false;
    // The COO stays 777 in all three rounds and only the type changes, so the type alone is what
    // makes the document cancellable.
    for (uint8_t tipo : {5, 18, 19}) {
        UltimoDocumento(777, tipo);
        ModoCupom();
        EXPECT_EQ(m_janela.GetTexto(kCanNumero), "000777");
        EXPECT_TRUE(Pagina().CupomCancelavel());
    }
    UltimoDocumento(778, 1);
    // Counted before the switch to coupon mode, so that exactly one new box can be required.
    const size_t caixas = m_caixas->shown().size();
    ModoCupom();
    EXPECT_EQ(m_janela.GetTexto(kCanNumero), "0");
    ASSERT_EQ(m_caixas->shown().size(), caixas + 1);
    const char* descricao = nullptr;
    // The expected text takes its description from this lookup, so the test holds whatever wording
    // type 1 has there.
    _JQL_DescricaoUltimoCOO(1, &descricao);
    ASSERT_NE(descricao, nullptr);
    EXPECT_EQ(UltimaCaixa(), std::string("O último documento emitido nessa impressora é o Nº000778 e é um ") +
                                 descricao +
                                 ".\n\nPara cancelar um cupom, esse deve ser o último documento impresso pela "
                                 "impressora ou o cupom ainda deve estar aberto.");
    // OK without a cancellable coupon ends the panel and sets nothing.
    EXPECT_TRUE(Pagina().OnOK());
    // The panel ends as confirmed with action 0, so a confirmed end does not by itself mean that
    // something is to be cancelled; acaoPainel has to be read.
    EXPECT_EQ(m_telaPerfil.GetVenda().acaoPainel, 0);
    EXPECT_EQ(m_janelaPainel.resultado, 1);
}

// Without the permission OnOK returns false before it touches the sale: no action, no item number,
// and the panel stays open with result -1.
TEST_F(TabCancelamentosTeste, DireitoNoveRecusado) {
    AbreVenda({10000});
    Pagina().OnInitDialog();
    m_telaPerfil.permissao = false;
    EXPECT_FALSE(Pagina().OnOK());
    EXPECT_NE(UltimaCaixa().find("sem permissão para efetuar cancelamentos"), std::string::npos) << UltimaCaixa();
    EXPECT_EQ(m_telaPerfil.GetVenda().acaoPainel, 0);
    EXPECT_EQ(m_telaPerfil.GetVenda().itemCancelar, 0);
    EXPECT_EQ(m_janelaPainel.resultado, -1);
}

TEST_F(TabCancelamentosTeste, ItemDePreVendaOuSemNumero) {
    AbreVenda({10000});
    Pagina().OnInitDialog();
    // Row -1 stands for no selection, so item mode has no number to offer. OK then shows its
    // message, returns false and leaves the action at 0.
    Pagina().OnItem(-1);
    EXPECT_FALSE(Pagina().OnOK());
    EXPECT_EQ(UltimaCaixa(), "Selecione um Item na lista ou informe o número do item correspondente no cupom.");
    EXPECT_EQ(m_telaPerfil.GetVenda().acaoPainel, 0);
}

// 65536 is the first number that does not fit in 16 bits, where it would become 0. The test
// follows it from the opened coupon through the page's text to the cancellation.
TEST_F(TabCancelamentosTeste, COO065536CancelaOCupom) {
    // The printer's counter just below 65536: the coupon opened takes it.
    const std::string estado = ZtPath("ecfsim/bematech-COM2/state");
    // The state is changed before AbreVenda because the coupon takes its number when it is opened:
    // a counter of 65535 gives coupon 65536.
    tef_teste::Grava(estado, std::regex_replace(tef_teste::Le(estado), std::regex("\ncounters\t[0-9]+"),
                                                "\ncounters\t65535"));
    AbreVenda({10000});
    // An assertion that stops the test, since nothing below would prove anything with a smaller
    // number.
    ASSERT_EQ(m_telaPerfil.GetVenda().cupom.lNumeroCupom, 65536);
    m_perguntas->answers = {IDYES};
    // The lambda plays the dialog: it opens the page, chooses coupon mode and returns what OK
    // answers. The payment then acts on the action the page left in the sale, here 2 for the whole
    // coupon.
    Pagamento().OnPainelControle([this] {
        Pagina().OnInitDialog();
        ModoCupom();
        EXPECT_EQ(m_janela.GetTexto(kCanNumero), "065536");
        return Pagina().OnOK();
    });
    EXPECT_EQ(m_telaPerfil.GetVenda().acaoPainel, 2);
    EXPECT_FALSE(CupomAberto());
    // The action alone would not show that the printer was reached; the closed coupon and the text
    // on its tape do.
    EXPECT_NE(Fita().find("CUPOM CANCELADO"), std::string::npos) << Fita();
}

// ---------------------------------------------------------------- the printer that does not answer

// Each place of the payment that waits for the printer asks "Impressora não
// responde. Tentar novamente?" while it is silent; here the printer misses
// one check. Yes asks again and goes on, No gives up. A box closed without an
// answer gives up where the question is ZTConfirmacao's (it reads as No), and
// asks again in the closing's check after the card's request, a plain box
// where only No gives up (No there undoes the card).
TEST_F(TabCancelamentosTeste, ImpressoraQueNaoRespondePerguntaEmCadaLugar) {
    enum class Lugar { Cancelamentos, RecebimentoContas, InicioFechamento, FechamentoAposCartao };
    struct Caso {
        const char* nome;
        Lugar lugar;
        int resposta;
        // Whether the operation is expected to go on. It differs from a plain "answer was Yes" in
        // one row, the box closed after the card.
        bool segue;
    };
    const Caso casos[] = {
        {"cancelamentos, sim", Lugar::Cancelamentos, IDYES, true},
        {"cancelamentos, não", Lugar::Cancelamentos, IDNO, false},
        {"cancelamentos, fechada", Lugar::Cancelamentos, IDCANCEL, false},
        {"recebimento de contas, sim", Lugar::RecebimentoContas, IDYES, true},
        {"recebimento de contas, não", Lugar::RecebimentoContas, IDNO, false},
        {"recebimento de contas, fechada", Lugar::RecebimentoContas, IDCANCEL, false},
        {"início do fechamento, sim", Lugar::InicioFechamento, IDYES, true},
        {"início do fechamento, não", Lugar::InicioFechamento, IDNO, false},
        {"início do fechamento, fechada", Lugar::InicioFechamento, IDCANCEL, false},
        {"fechamento após o cartão, sim", Lugar::FechamentoAposCartao, IDYES, true},
        {"fechamento após o cartão, não", Lugar::FechamentoAposCartao, IDNO, false},
        {"fechamento após o cartão, fechada", Lugar::FechamentoAposCartao, IDCANCEL, true},
    };
    // The check fails a single time, so a retry meets a printer that answers. That is why one
    // question is expected in each case, even after Yes.
    const std::string falha = "fail Bematech_FI_VerificaImpressoraLigada 0 once\n";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The page goes before the panel, since it holds a reference to it; both are rebuilt on
        // first use for this case's sale.
        m_pagina.reset();
        m_painel.reset();
        AbreVenda({10000});
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        // The ledger keeps the entries of earlier cases, so its size now marks where this case's
        // entries will begin.
        const size_t razaoAntes = Razao().size();
        if (c.lugar == Lugar::FechamentoAposCartao) {
            Controle("aprova\n");
            Parcela(kCartao, 10000);
        } else {
            Parcela(kDinheiro, 10000);
        }
        // The closing after the card misses the check made once the card's
        // request is answered; every other place the first one.
        const auto anterior = DefineObservadorPontoMorte([&](const char* nome) {
            if (c.lugar == Lugar::FechamentoAposCartao && std::string(nome) == morte::FechamentoPedidoTEFRespondido) ImpressoraControle(falha);
        });
        // Set up before the operation starts, so the very first check is the one that fails. For
        // the card the failure must wait for the observer, or it would be spent on an earlier
        // check.
        if (c.lugar != Lugar::FechamentoAposCartao) ImpressoraControle(falha);
        m_perguntas->asked.clear();
        m_perguntas->answers = {c.resposta};
        bool seguiu = false;
        switch (c.lugar) {
            case Lugar::Cancelamentos:
                Pagina().OnInitDialog();
                seguiu = Pagina().OnOK();
                // The page opens in item mode, so a Yes leaves action 1 for the single item; a
                // given-up check must leave the sale untouched.
                EXPECT_EQ(m_telaPerfil.GetVenda().acaoPainel, seguiu ? 1 : 0);
                break;
            case Lugar::RecebimentoContas: seguiu = Pagamento().RecebimentoContasTEF(CZTCurrencyEx(), false); break;
            case Lugar::InicioFechamento:
            case Lugar::FechamentoAposCartao: seguiu = Pagamento().FechaCupomFiscal(); break;
        }
        // The former observer comes back and the printer's control is emptied before any check
        // that can leave the test, so neither reaches the cancellation below or a later test.
        DefineObservadorPontoMorte(anterior);
        ImpressoraControle("");
        EXPECT_EQ(seguiu, c.segue);
        ASSERT_FALSE(m_perguntas->asked.empty());
        EXPECT_EQ(m_perguntas->asked[0], "Impressora não responde. Tentar novamente?");
        EXPECT_EQ(m_perguntas->asked.size(), 1u) << m_caixas->Texts();
        if (c.lugar == Lugar::InicioFechamento || c.lugar == Lugar::FechamentoAposCartao) {
            // A closing that goes on records the coupon once and closes it; one given up records
            // nothing and leaves it open. The two are checked together, so a recorded coupon that
            // is still open fails.
            EXPECT_EQ(Gravados(coo).size(), c.segue ? 1u : 0u);
            EXPECT_EQ(CupomAberto(), !c.segue);
        }
        if (c.lugar == Lugar::FechamentoAposCartao) {
            const auto razao = Razao();
            // Only the entries added since razaoAntes are compared. Yes or a closed box gives
            // APROVADA then CONFIRMADA; No gives APROVADA then DESFEITA, so an approved card never
            // stays undecided.
            EXPECT_EQ(std::vector<std::string>(razao.begin() + static_cast<long>(razaoAntes), razao.end()),
                      (c.segue ? std::vector<std::string>{"APROVADA", "CONFIRMADA"}
                               : std::vector<std::string>{"APROVADA", "DESFEITA"}));
        }
        // The cancellations page only marks the sale, and a closing given up leaves its coupon
        // open, so the coupon is cancelled here before the next case opens another. The screen's
        // flag is first made to agree with the printer.
        if (CupomAberto()) {
            m_telaPerfil.GetVenda().cupomAberto = true;
            m_perguntas->answers = {IDYES};
            ASSERT_TRUE(Pagamento().CancelaCupomFiscal(false));
        }
    }
}

// ---------------------------------------------------------------- cheques

class TabChequesTeste : public PainelControleTeste {
protected:
    // The store's town and company name are set before the page is built, as the tests expect them
    // as the form's city and payee. The sale is of R$ 100,00.
    void SetUp() override {
        PainelControleTeste::SetUp();
        std::strcpy(m_controle.cMunicipio, "JOINVILLE");
        std::strcpy(m_controle.cRazaoSocial, "LOJA UM");
        AbreVenda({1000000});
    }
    // The two callbacks only count, so a test can tell whether OK went as far as confirming the
    // cheques.
    CTabCheques& Pagina() {
        if (!m_pagina)
            m_pagina = std::make_unique<CTabCheques>(m_janela, Painel(), m_controle, [this] { ++m_confirmacoes; },
                                                     [this] { ++m_cancelamentos; });
        return *m_pagina;
    }
    // Adds an instalment straight to the sale, due today and with the received value equal to its
    // own. The tests use tef/tipo 0/2 for a cheque that must be covered, 1/3 for one listed but
    // not required, and 1/1 for a card.
    void ParcelaTipo(int64_t valor, uint8_t tef, uint8_t tipo) {
        REG_DPL_CX_CP p{};
        p.vValorParcela = p.vValorRecebido = valor;
        p.iDataVencimento = PegaDMAHoje();
        p.cFormaPgtoTEF = tef;
        p.cTipoFormaPgto = tipo;
        m_telaPerfil.GetVenda().parcelas.push_back(p);
    }
    // Fills the form as the operator would. The date travels as the day number in text, and dia 0
    // stands for today.
    void Formulario(const std::string& valor, uint16_t dia = 0) {
        m_janela.SetTexto(kChqValor, valor);
        m_janela.SetTexto(kChqData, std::to_string(dia ? dia : PegaDMAHoje()));
        m_janela.SetTexto(kChqBanco, "341");
        m_janela.SetTexto(kChqNumero, "123456");
    }
    std::unique_ptr<CTabCheques> m_pagina;
    int m_confirmacoes = 0, m_cancelamentos = 0;
};

// One instalment of 100,00 paid with two cheques: after 60,00 the residual is 40,00 and OK is
// refused; after the second, 60,00 + 40,00 = 100,00 and OK confirms once.
TEST_F(TabChequesTeste, SessentaEQuarentaCobremCem) {
    ParcelaTipo(1000000, 0, 2);
    Pagina().OnInitDialog();
    const auto linhas = Pagina().OnShowWindow();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].parcela, "1ª");
    EXPECT_EQ(linhas[0].valor, "100,00");
    Formulario("60,00");
    Pagina().OnAdicionar(linhas[0].indice);
    ASSERT_EQ(m_telaPerfil.GetVenda().cheques.size(), 1u);
    EXPECT_EQ(m_janela.GetTexto(kChqResidual), "40,00");
    EXPECT_EQ(m_janela.GetTexto(kChqCidade), "JOINVILLE");
    EXPECT_EQ(m_janela.GetTexto(kChqFavorecido), "LOJA UM");
    // Adding puts the form back to its defaults. The bank typed, 341, must already be in the
    // cheque by then, as the last checks of this test show.
    EXPECT_EQ(m_janela.GetTexto(kChqBanco), "001");
    EXPECT_FALSE(Pagina().OnOK());
    EXPECT_EQ(m_confirmacoes, 0);
    Formulario("40,00");
    Pagina().OnAdicionar(linhas[0].indice);
    EXPECT_TRUE(Pagina().OnOK());
    EXPECT_EQ(m_confirmacoes, 1);
    EXPECT_EQ(m_janelaPainel.pagina, kPagCancelamentos);
    EXPECT_EQ(m_telaPerfil.GetVenda().parcelas[0].iQtdCHQ, 2);
    const auto& c = m_telaPerfil.GetVenda().cheques[0];
    // The instalment is stored counting from 0, although its row reads "1ª".
    EXPECT_EQ(c.iNrParcela, 0);
    EXPECT_STREQ(c.cCodBanco, "341");
    EXPECT_STREQ(c.cNrCheque, "123456");
}

// A cheque of 70,00 against a residual of 50,00 is not added; the form's value is replaced by the
// residual, ready for another try.
TEST_F(TabChequesTeste, AcimaDoResidualOfereceOResidual) {
    ParcelaTipo(500000, 0, 2);
    Pagina().OnInitDialog();
    const auto linhas = Pagina().OnShowWindow();
    Formulario("70,00");
    Pagina().OnAdicionar(linhas[0].indice);
    EXPECT_EQ(UltimaCaixa(), "O Valor do Cheque é superior ao Valor Residual");
    EXPECT_EQ(m_janela.GetTexto(kChqValor), "50,00");
    EXPECT_TRUE(m_telaPerfil.GetVenda().cheques.empty());
}

TEST_F(TabChequesTeste, DataDeOntemEValorZeroRecusados) {
    ParcelaTipo(500000, 0, 2);
    Pagina().OnInitDialog();
    const auto linhas = Pagina().OnShowWindow();
    // Yesterday by the computer's date. The refusal also puts today back into the field, while the
    // cheque list stays empty.
    Formulario("10,00", static_cast<uint16_t>(PegaDMAHoje() - 1));
    Pagina().OnAdicionar(linhas[0].indice);
    EXPECT_EQ(UltimaCaixa(), "Data de disponibilidade inferior à data atual.");
    EXPECT_EQ(m_janela.GetTexto(kChqData), std::to_string(PegaDMAHoje()));
    // The form is filled again in full, so the value is the only field that can be refused this
    // time.
    Formulario("0,00");
    Pagina().OnAdicionar(linhas[0].indice);
    EXPECT_EQ(UltimaCaixa(), "O Valor inválido");
    EXPECT_TRUE(m_telaPerfil.GetVenda().cheques.empty());
}

TEST_F(TabChequesTeste, ParcelaChequeTEFListadaMasNaoExigida) {
    ParcelaTipo(300000, 1, 1);   // card: not listed
    ParcelaTipo(300000, 1, 3);
    Pagina().OnInitDialog();
    const auto linhas = Pagina().OnShowWindow();
    ASSERT_EQ(linhas.size(), 1u);
    // The index is the place in the sale's instalments, not the row: the card at 0 is not listed,
    // so the first row carries 1. Passing a row number to OnAdicionar would reach the wrong
    // instalment.
    EXPECT_EQ(linhas[0].indice, 1);
    // No cheque was added, and OK still passes because this kind of instalment does not have to be
    // covered.
    EXPECT_TRUE(Pagina().OnOK());
}

// The sale keeps the cheques of all instalments in one vector, whereas the page's rows count
// within the instalment shown. Row 0 of the second instalment is therefore cheques[1].
TEST_F(TabChequesTeste, RemoverEAlterarSoComSelecao) {
    ParcelaTipo(500000, 0, 2);
    ParcelaTipo(500000, 0, 2);
    Pagina().OnInitDialog();
    auto linhas = Pagina().OnShowWindow();
    Formulario("10,00");
    Pagina().OnAdicionar(linhas[0].indice);
    Formulario("20,00");
    Pagina().OnAdicionar(linhas[1].indice);
    ASSERT_EQ(m_telaPerfil.GetVenda().cheques.size(), 2u);
    // The second instalment's list is shown: nothing selected.
    EXPECT_EQ(Pagina().ChequeAtual(), -1);
    const size_t caixas = m_caixas->shown().size();
    Pagina().OnRemover();
    Formulario("30,00");
    Pagina().OnAlterar();
    // Without a selection both buttons do nothing at all: no question, no message, and the 20,00
    // stays.
    EXPECT_EQ(m_caixas->shown().size(), caixas);
    ASSERT_EQ(m_telaPerfil.GetVenda().cheques.size(), 2u);
    EXPECT_EQ(m_telaPerfil.GetVenda().cheques[1].vValorCheque, 200000);
    // With a row selected they act on that cheque of that instalment.
    Pagina().OnChequeChanged(0);
    // Selecting the row loads its cheque into the form; 20,00 shows that it is the second
    // instalment's and not the 10,00 at the front of the vector.
    EXPECT_EQ(m_janela.GetTexto(kChqValor), "20,00");
    Formulario("30,00");
    Pagina().OnAlterar();
    EXPECT_EQ(m_telaPerfil.GetVenda().cheques[1].vValorCheque, 300000);
    EXPECT_EQ(m_telaPerfil.GetVenda().cheques[0].vValorCheque, 100000);
    // Selected again, as removing acts only on a selected row; afterwards the selection must be
    // back to -1.
    Pagina().OnChequeChanged(0);
    m_perguntas->answers = {IDYES};
    Pagina().OnRemover();
    ASSERT_EQ(m_telaPerfil.GetVenda().cheques.size(), 1u);
    EXPECT_EQ(m_telaPerfil.GetVenda().cheques[0].vValorCheque, 100000);
    EXPECT_EQ(Pagina().ChequeAtual(), -1);
}

// A reading fills the form from the screen's values and moves the focus to the amount. Printing
// then refuses a missing city or a zero value, each with its own message.
TEST_F(TabChequesTeste, LeituraEImpressaoPedemOsCampos) {
    ParcelaTipo(500000, 0, 2);
    Pagina().OnInitDialog();
    Pagina().OnShowWindow();
    m_telaPerfil.banco = "237";
    m_telaPerfil.agencia = "1234-5";
    m_telaPerfil.conta = "99";
    m_telaPerfil.compensacao = "018";
    m_telaPerfil.numeroCheque = "000042";
    Pagina().OnLeituraCheques();
    EXPECT_EQ(m_janela.GetTexto(kChqBanco), "237");
    EXPECT_EQ(m_janela.GetTexto(kChqSerie), "018");
    EXPECT_EQ(m_janela.foco, kChqValor);
    m_janela.SetTexto(kChqCidade, "");
    Pagina().OnImprimirCheque();
    EXPECT_EQ(UltimaCaixa(), "Informe o nome da cidade para a impressão do cheque");
    EXPECT_EQ(m_janela.foco, kChqCidade);
    m_janela.SetTexto(kChqCidade, "JOINVILLE");
    m_janela.SetTexto(kChqValor, "0,00");
    Pagina().OnImprimirCheque();
    EXPECT_EQ(UltimaCaixa(), "Informe o valor do cheque para a impressão do cheque");
}

// ---------------------------------------------------------------- principal

#include "pos/payment/TabPrincipal.h"

// The number cannot keep a leading zero, so it is padded to eight digits first: 1310100 becomes
// 01310100 and then 01.310-100.
TEST(FormataCEP, OitoDigitosComPontoETraco) {
    EXPECT_EQ(FormataCEP(89201100), "89.201-100");
    EXPECT_EQ(FormataCEP(1310100), "01.310-100");
    EXPECT_EQ(FormataCEP(0), "00.000-000");
}

// The page finds the customer by the code on the screen and asks for the financial position by
// pointer: code C1 leads to 7. The query itself is replaced, so the figures are the test's own.
TEST_F(PainelControleTeste, PrincipalPosicaoComMovimentos) {
    REG_DPL_CLIENTES cliente{};
    cliente.lPonteiroCliente = 7;
    std::strcpy(cliente.cCodigo, "C1");
    std::strcpy(cliente.cNome, "MARIA");
    Escreve(ARQ_DPL_CLIENTES, std::vector<REG_DPL_CLIENTES>{cliente});
    AbreVenda({100000});
    CTabPrincipal pagina(m_janela, Painel(), m_controle);
    EXPECT_FALSE(pagina.OnInitDialog());   // no customer on the coupon: nothing shown
    EXPECT_EQ(m_janela.GetTexto(kPriNome), "");

    m_telaPerfil.SetTextoControle(ctl::Cliente, "C1");
    int32_t clientePedido = 0;
    pagina.DefineBuscaPosicao([&](const std::string&, uint16_t, int32_t, int32_t c, REG_DPL_POS_FIN_CLI* posicao,
                                  std::vector<REG_DPL_POS_FIN_CX>* movimentos) {
        clientePedido = c;
        posicao->vVlrCredito = 5000000;
        posicao->vVlrDisponivel = 1000000;
        REG_DPL_POS_FIN_CX m{};
        m.vVlrParcela = 300000;
        m.lNrCupom = 55;
        m.iNrParcela = 1;
        movimentos->push_back(m);
        // push_back copies the record, so m can be changed and used again; the second movement
        // keeps coupon 55 with another value and instalment number.
        m.vVlrParcela = 800000;
        m.iNrParcela = 2;
        movimentos->push_back(m);
        return true;
    });
    const auto linhas = pagina.OnAtualizar();
    EXPECT_EQ(clientePedido, 7);
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0][2], "55");
    EXPECT_EQ(linhas[1][4], "80,00");
    EXPECT_EQ(m_janela.GetTexto(kPriLimite), "500,00");
    EXPECT_EQ(m_janela.GetTexto(kPriDisponivel), "100,00");
    // Available credit less the movements: 100,00 - (30,00 + 80,00) = -10,00. The result may go
    // below zero and is passed on to the sale as -100000.
    EXPECT_EQ(m_janela.GetTexto(kPriParcial), "-10,00");
    EXPECT_EQ(pagina.CorTexto(kPriParcial), 0xFF0000);
    EXPECT_EQ(pagina.CorTexto(kPriDisponivel), 0x0000FF);
    EXPECT_EQ(m_telaPerfil.GetVenda().valorLimiteCredito, -100000);
    EXPECT_EQ(m_telaPerfil.Chamadas("ExibeLimiteCredito").size(), 1u);

    // The entry failing: its message, the page keeps what it showed.
    pagina.DefineBuscaPosicao([](auto&&...) { return false; });
    // A failed query returns no rows, yet the figures of the last good one stay on the page.
    EXPECT_TRUE(pagina.OnAtualizar().empty());
    EXPECT_EQ(UltimaCaixa(), "Erro de execução do método da DLL para consultar Posição Financeira do Cliente!");
    EXPECT_EQ(m_janela.GetTexto(kPriParcial), "-10,00");
}
