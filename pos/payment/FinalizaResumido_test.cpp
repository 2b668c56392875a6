// The summary closing: typing, totals, the instalments it builds, the
// discount's right and limit, and F6's refusals.
#include "pos/payment/FinalizaResumido.h"

#include <filesystem>

#include "pos/payment/testing/TesteResumido.h"

using namespace resumido_teste;
using fechamento_teste::kEmpresa;

// Needs no window or sale, because the interpretation depends on the text alone.
TEST(ValorDigitado, RegrasDeDigitacao) {
    struct Caso {
        const char* digitado;
        const char* texto;
        int tipo;
    };
    // The rows cover digits read as cents, a comma already present ("12,50d"), spaces and unknown
    // letters (" 5X t "), capital marks, and a mark without digits, which gives "0,00". In "12cd"
    // and "sd" two marks compete and cash wins both times, whatever the order of typing.
    const Caso casos[] = {
        {"1", "0,01", -1},        {"12", "0,12", -1},          {"125", "1,25", -1},
        {"1250", "12,50", -1},    {"12,50d", "12,50", 0},      {"12cd", "0,12", 0},
        {"1234567", "12.345,67", -1}, {"0001", "0,01", -1},    {"r", "0,00", 2},
        {" 5X t ", "0,05", 3},    {"7V", "0,07", 4},           {"9s", "0,09", 5},
        {"8C", "0,08", 1},        {"sd", "0,00", 0},
        // A thousands point between every three digits: 1.234.567,89 reads as typed.
        {"123456789", "1.234.567,89", -1}, {"123456789d", "1.234.567,89", 0}, {"1000000000", "10.000.000,00", -1},
    };
    for (const auto& c : casos) {
        const auto r = InterpretaValorDigitado(c.digitado);
        // The typed text is added to a failure so that the row can be told apart, as the loop goes
        // on after a mismatch.
        EXPECT_EQ(r.texto, c.texto) << c.digitado;
        EXPECT_EQ(r.tipo, c.tipo) << c.digitado;
    }
}

// Drives the dialog through a fake window and replaces the card choice with a lambda, so no test
// here opens the real card list from the closing.
class FinalizaResumidoTeste : public TesteResumido {
protected:
    // Builds the dialog on first use and returns the same one afterwards, so amounts typed in
    // successive calls add up to one closing. A test that needs a fresh dialog resets m_dialogo.
    CFinalizaResumido& Dialogo() {
        if (!m_dialogo)
            m_dialogo = std::make_unique<CFinalizaResumido>(m_janela, m_telaPerfil, m_controle, [this](int32_t& c) {
                // The lambda reads the fixture's members when it is called, so a test can change
                // the answer after the dialog exists. It sets the code even when it returns false,
                // which shows that OnChangeValor must obey the result and not just the code.
                ++m_escolhas;
                c = m_cartaoEscolhido;
                return m_cartaoConfirmado;
            });
        return *m_dialogo;
    }
    // Replaces the whole field, as a paste would, and then runs the change handler. The text must
    // be set first because OnChangeValor reads it from the window.
    void Digita(const std::string& texto) {
        m_janela.SetTexto(kResValor, texto);
        Dialogo().OnChangeValor();
    }
    std::unique_ptr<CFinalizaResumido> m_dialogo;
    int m_escolhas = 0;
    int32_t m_cartaoEscolhido = kCartao;
    bool m_cartaoConfirmado = true;
};

// Follows the field as an operator sees it, with each key appended to the text the previous change
// left there.
TEST_F(FinalizaResumidoTeste, DigitaTeclaATeclaEAtribuiAoDinheiro) {
    AbreVenda({125000});
    Dialogo().OnInitDialog();
    EXPECT_EQ(m_janela.GetTexto(kResTotalPagar), "12,50");
    EXPECT_EQ(m_janela.GetTexto(kResFalta), "-12,50");
    std::string texto;
    const char* esperados[] = {"0,01", "0,12", "1,25", "12,50"};
    int i = 0;
    for (char c : std::string("1250")) {
        // The shown text goes back in with its comma and zeros: "0,00" and 1 give "0,001", read as
        // "0,01"; adding 2 gives "0,012", read as "0,12". The test fails if leading zeros stop
        // being removed.
        Digita(m_janela.GetTexto(kResValor) + c);
        EXPECT_EQ(m_janela.GetTexto(kResValor), esperados[i++]);
    }
    // The mark turns the amount on show into cash and empties the field for the next one, so
    // "12,50d" stores 125000 and shows "0,00".
    Digita(m_janela.GetTexto(kResValor) + "d");
    EXPECT_EQ(m_janela.GetTexto(kResValor), "0,00");
    EXPECT_EQ(Dialogo().Valor(ETipoResumido::Dinheiro), 125000);
    EXPECT_EQ(m_janela.GetTexto(kResDinheiro), "12,50");
    EXPECT_EQ(Dialogo().Falta(), 0);
    EXPECT_EQ(m_janela.GetTexto(kResTotalPago), "12,50");
}

// One sale of 100,00 goes through change, an excess without cash, and the two ways a card stays at
// zero.
TEST_F(FinalizaResumidoTeste, TrocoInconsistenciaECartaoZero) {
    AbreVenda({1000000});
    Dialogo().OnInitDialog();
    // 150,00 in cash against 100,00 leaves 50,00 of change, which cash can cover.
    Digita("15000d");
    EXPECT_EQ(Dialogo().Troco(), 500000);
    EXPECT_EQ(m_janela.GetTexto(kResTroco), "50,00");
    // Cash is set to zero first, so the excess of the next line comes from the cheque alone and
    // there is nothing to give change from.
    Digita("0d");
    Digita("15000c");
    EXPECT_NE(UltimaCaixa().find("Houve uma inconsistência nos valores informados."), std::string::npos);
    EXPECT_EQ(m_caixas->shown().back().caption, "Tovra ECF Duplano");
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Dialogo().Valor(static_cast<ETipoResumido>(k)), 0);
    EXPECT_EQ(Dialogo().Falta(), -1000000);
    // A mark without digits is an amount of zero, for which the card choice must not open;
    // m_escolhas proves that it did not.
    Digita("r");
    EXPECT_EQ(Dialogo().Valor(ETipoResumido::Cartao), 0);
    EXPECT_EQ(m_escolhas, 0);
    // A card choice cancelled leaves the card at 0.
    m_cartaoConfirmado = false;
    Digita("1000r");
    EXPECT_EQ(m_escolhas, 1);
    EXPECT_EQ(Dialogo().Valor(ETipoResumido::Cartao), 0);
    EXPECT_EQ(m_janela.GetTexto(kResNomeCartao), "");
}

// Follows one sale from typing to the stored record, with three kinds that make up exactly 100,00:
// 50,00 in cash, 30,00 by cheque and 20,00 by card.
TEST_F(FinalizaResumidoTeste, DinheiroChequeCartaoFechamAVendaComOChequeNaSuaParcela) {
    Controle("aprova\n");
    AbreVenda({1000000});
    Dialogo().OnInitDialog();
    Digita("5000d");
    Digita("3000c");
    Digita("2000r");
    EXPECT_EQ(m_janela.GetTexto(kResNomeCartao), "CARTAO");
    ASSERT_TRUE(Dialogo().OnFinaliza()) << m_caixas->Texts();
    EXPECT_EQ(m_janela.resultado, 1);
    auto& venda = m_telaPerfil.GetVenda();
    ASSERT_EQ(venda.parcelas.size(), 3u);
    EXPECT_EQ(venda.parcelas[0].iPonteiroFormaPgto, kDinheiro);
    EXPECT_EQ(venda.parcelas[0].cTipoFormaPgto, 1);
    EXPECT_EQ(venda.parcelas[1].iPonteiroFormaPgto, kCheque);
    EXPECT_EQ(venda.parcelas[1].cTipoFormaPgto, 2);
    EXPECT_EQ(venda.parcelas[2].iPonteiroFormaPgto, kCartao);
    // This 2 comes from the card form's own cTipo, whereas the cheque's 2 above is fixed in
    // OnFinaliza; equal numbers here do not mean the same source.
    EXPECT_EQ(venda.parcelas[2].cTipoFormaPgto, 2);
    EXPECT_EQ(venda.parcelas[2].cFormaPgtoTEF, 1);
    ASSERT_EQ(venda.cheques.size(), 1u);
    EXPECT_EQ(venda.cheques[0].iNrParcela, 1);   // the index of the cheque instalment
    EXPECT_EQ(venda.cheques[0].vValorCheque, 300000);
    // Three instalments pick the third condition, at index 2.
    EXPECT_EQ(venda.cupom.iPonteiroCondicoesPgto, kCondicoes[2]);
    EXPECT_EQ(venda.cupom.lPonteiroCliente, 1498);
    EXPECT_EQ(venda.cupom.vValorTotal, 1000000);
    EXPECT_EQ(venda.cupom.vValorRecebido, 1000000);

    // The coupon number is kept before the sale is closed, because the stored record is looked up
    // with it afterwards.
    const int32_t coo = venda.cupom.lNumeroCupom;
    Pagamento().FinalizaVenda();
    EXPECT_FALSE(CupomAberto());
    int32_t registro = 0;
    ASSERT_TRUE(CVendaroDados().LocalizaCupomFiscal(kEmpresa, coo, &registro));
    REG_DPL_CX_CC cab{};
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    ASSERT_TRUE(CVendaroDados().LeCupomFiscalCompleto(kEmpresa, registro, &cab, &itens, &parcelas, &cheques));
    ASSERT_EQ(parcelas.size(), 3u);
    ASSERT_EQ(cheques.size(), 1u);
    EXPECT_EQ(cheques[0].iNrParcela, 2);   // counted from 1 in the file
    EXPECT_EQ(parcelas[1].iPonteiroFormaPgto, kCheque);
    // The whole list is compared, so a missing, repeated or reordered entry fails as well.
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "CONFIRMADA"}));
}

// The change of 50,00 stays below kTrocoAConfirmar, so OnFinaliza goes through without asking. The
// instalment must hold 100,00 while the received value holds the 150,00 handed over.
TEST_F(FinalizaResumidoTeste, TrocoGravadoComoDinheiroMenosTroco) {
    AbreVenda({1000000});
    Dialogo().OnInitDialog();
    Digita("15000d");
    ASSERT_TRUE(Dialogo().OnFinaliza());
    const auto& p = m_telaPerfil.GetVenda().parcelas;
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].vValorParcela, 1000000);
    EXPECT_EQ(p[0].vValorRecebido, 1500000);
    EXPECT_EQ(m_telaPerfil.GetVenda().cupom.iPonteiroCondicoesPgto, kCondicoes[0]);
    EXPECT_TRUE(m_telaPerfil.GetVenda().cheques.empty());
}

// Half of the sale is still missing, so the closing must refuse, return the focus to the amount
// field and leave the dialog open; resultado keeps its initial -1.
TEST_F(FinalizaResumidoTeste, FaltaImpedeFinalizar) {
    AbreVenda({1000000});
    Dialogo().OnInitDialog();
    Digita("5000d");
    EXPECT_FALSE(Dialogo().OnFinaliza());
    EXPECT_EQ(UltimaCaixa(), "Não é possivel Finalizar a venda!\n\nValores do Fechamento Inconsistentes.\n\n");
    EXPECT_EQ(m_janela.foco, kResValor);
    EXPECT_EQ(m_janela.resultado, -1);
}

// Each row is a complete sale of 100,00 that is balanced by cash, so a refusal can come from the
// discount alone and not from a missing amount.
TEST_F(FinalizaResumidoTeste, DescontoPedeDireitoOitoEOLimite) {
    struct Caso {
        const char* nome;
        const char* desconto;
        bool autoriza;
        int32_t supervisor;
        bool aceito;
        const char* mensagem;
    };
    // Supervisor 1 is the session user, who lacks right 8, and supervisor 2 has it. The discounts
    // of 5,00 and 15,00 stand on either side of the limit, and the third row shows that holding
    // the right does not lift the limit.
    const Caso casos[] = {
        {"sem direito, supervisor recusa", "500s", false, 0, false, ""},
        {"supervisor sem direito", "500s", true, 1, false,
         "O usuário não tem permissão para aplicar descontos especiais."},
        {"acima do limite com supervisor", "1500s", true, 2, false,
         "Valor total de descontos superior ao limite de descontos."},
        {"supervisor com direito 8", "500s", true, 2, true, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        AbreVenda({1000000});
        // The dialog is dropped along with the window's old content, so amounts from the previous
        // row cannot reach this one.
        m_dialogo.reset();
        m_janela = CJanelaControlesFalsa{};
        m_telaPerfil.respostaDialogo = c.autoriza;
        m_telaPerfil.codigoUsuario = c.supervisor;
        // Counting the boxes beforehand proves that the expected message was shown in this row and
        // is not left from an earlier one.
        const size_t caixas = m_caixas->shown().size();
        Dialogo().OnInitDialog();
        Digita(c.desconto);
        const int64_t desconto = Dialogo().Valor(ETipoResumido::Desconto);
        // Dividing by 100 turns four decimals into the cents the field expects: 1000000 - 50000
        // gives 9500, typed as "9500d" for 95,00.
        Digita(std::to_string((1000000 - desconto) / 100) + "d");
        EXPECT_EQ(Dialogo().OnFinaliza(), c.aceito) << m_caixas->Texts();
        if (*c.mensagem) {
            ASSERT_GT(m_caixas->shown().size(), caixas);
            EXPECT_EQ(UltimaCaixa(), c.mensagem);
        }
        EXPECT_EQ(m_controle.iUsuario, 1);   // the session user stays
        if (c.aceito) {
            EXPECT_EQ(m_telaPerfil.GetVenda().cupom.vValorTotal, 1000000 - desconto);
        } else {
            // Right and limit are checked before the sale is filled, so a refusal must leave no
            // instalment behind.
            EXPECT_TRUE(m_telaPerfil.GetVenda().parcelas.empty());
        }
        // The coupon is cancelled so that the next row can open its own.
        ASSERT_TRUE(CancelaCupom());
    }
}

// The list holds one card, so row 0 is valid, row 1 is past the end and -1 means no selection. The
// code is also asked for before OnInitDialog, when the list is still empty.
TEST_F(FinalizaResumidoTeste, EscolhaDoCartao) {
    CFinalizaResumidoCartoes cartoes(m_janela, m_telaPerfil, m_controle);
    EXPECT_EQ(cartoes.GetFormaSelecionada(), -1);
    EXPECT_EQ(cartoes.OnInitDialog(), std::vector<std::string>{"CARTAO"});
    EXPECT_FALSE(cartoes.OnConfirmar(-1));
    EXPECT_EQ(UltimaCaixa(), "Selecione um Cartão!");
    EXPECT_EQ(m_janela.resultado, -1);
    // OnConfirmar refuses negative rows but not those past the end, so the condition accepts
    // either a refusal or a code of -1.
    EXPECT_FALSE(cartoes.OnConfirmar(1) && cartoes.GetFormaSelecionada() != -1);   // past the end
    EXPECT_EQ(cartoes.GetFormaSelecionada(), -1);
    EXPECT_TRUE(cartoes.OnConfirmar(0));
    EXPECT_EQ(cartoes.GetFormaSelecionada(), kCartao);
    EXPECT_EQ(m_janela.resultado, 1);
}

// ---------------------------------------------------------------- F6 and F8

class TeclasFechamentoTeste : public TesteResumido {
protected:
    // Breaks one precondition for each row of the refusal table; the numbers are the row indexes,
    // so both must be changed together. Case 0 also closes the coupon, to show that the block is
    // reported ahead of it.
    void Prepara(int caso) {
        auto& venda = m_telaPerfil.GetVenda();
        switch (caso) {
        case 0: venda.bloqueado = 1; venda.cupomAberto = false; break;
        case 1: venda.bloqueado = 1; break;
        case 2: m_controle.cFechamentoResumido = 0; break;
        case 3: venda.cupomAberto = false; break;
        case 4: venda.cupom.vValorTotal = 0; break;
        // The form is zeroed in the fixture and then written out. Case 7 writes a condition record
        // whose third pointer is 0, while case 8 removes the file itself, which has a different
        // message.
        case 5: m_formasResumido.iPtrFPgtoVale = 0; EscreveConfiguracao(); break;
        case 6: Escreve(ARQ_DPL_FECHA_RESUMIDO_CARTAO, std::vector<REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO>{}); break;
        case 7:
            Escreve(ARQ_DPL_FECHA_RESUMIDO_CNDPGTO,
                    std::vector<REG_DPL_FECHA_RESUMIDO_CNDPGTO>{REG_DPL_FECHA_RESUMIDO_CNDPGTO{1, 2, 0, 4, 5, {}}});
            break;
        case 8: std::filesystem::remove(m_app->GetNomeArquivo(ARQ_DPL_FECHA_RESUMIDO_CNDPGTO, kEmpresa)); break;
        }
    }
};

// Checks that each broken precondition gives its own message, that the dialog callback does not
// run and that the sale stays as it was.
TEST_F(TeclasFechamentoTeste, RecusasDoF6EmOrdem) {
    const std::string inconsistencia =
        "Prezado usuário.\n\nRecurso de Finalização de Venda Resumido indisponível por \ninconsistência na "
        "parametrização nas propriedades do sistema.\n\n";
    // "161" is a marker for the loop below, not a text on screen: for these rows it looks for
    // "bloqueado" inside the message instead of comparing all of it.
    const std::pair<const char*, std::string> casos[] = {
        {"bloqueado sem cupom", "161"},
        {"bloqueado", "161"},
        {"byte 71", "Finalização da Venda Resumido.\n\nRecurso bloqueado pelas propriedades do sistema!"},
        {"sem cupom", "Cupom Fiscal já está finalizado."},
        {"zerado", "Não é possivel finalizar a venda com valor zerado."},
        {"vale 0", inconsistencia + "Falta configurar as formas de pagamento."},
        {"sem cartao", inconsistencia + "Falta configurar as formas de pagamento em Cartão."},
        {"condicao 0", inconsistencia + "Falta configurar as Condições de Pagamento Resumido."},
        {"sem arquivo 39", "Não foi possivel abrir localmente o Arquivo de Condições de Pagamento Resumido do ECF Duplano."},
    };
    AbreVenda({1000000});
    // A copy, not a reference, because Prepara changes the live sale and each row must start again
    // from this state.
    const CVendaEmCurso original = m_telaPerfil.GetVenda();
    int indice = 0;
    for (const auto& [nome, mensagem] : casos) {
        SCOPED_TRACE(nome);
        m_telaPerfil.GetVenda() = original;
        m_controle.cFechamentoResumido = 1;
        m_formasResumido = {kDinheiro, kCheque, kTicket, kVale};
        // Restores the settings before the next fault is made. Row 7 depends on it: if the card
        // list emptied by row 6 were still empty, the card message would come instead.
        EscreveConfiguracao();
        Prepara(indice++);
        const size_t caixas = m_caixas->shown().size();
        bool executou = false;
        Pagamento().OnFinalizaResumido([&] { return executou = true; });
        EXPECT_FALSE(executou);
        // Exactly one more box is required, so a refusal that went on to report a second problem
        // would fail.
        ASSERT_EQ(m_caixas->shown().size(), caixas + 1);
        if (mensagem == "161")
            EXPECT_NE(m_caixas->shown().back().text.find("bloqueado"), std::string::npos) << UltimaCaixa();
        else
            EXPECT_EQ(UltimaCaixa(), mensagem);
        EXPECT_TRUE(m_telaPerfil.GetVenda().parcelas.empty());
        // The name is a const char*, so it is compared through std::string; a plain == would
        // compare addresses. The zero set by Prepara must survive the refusal.
        EXPECT_EQ(m_telaPerfil.GetVenda().cupom.vValorTotal, nome == std::string("zerado") ? 0 : 1000000);
    }
    EXPECT_TRUE(CupomAberto());
}

// An action of 2 is left in the sale before the panel opens. A cancelled panel must reset it to 0
// and not carry it out, since 2 would cancel the coupon.
TEST_F(TeclasFechamentoTeste, F8CanceladoSoLimpaOsCamposEDaOFoco) {
    AbreVenda({1000000});
    m_telaPerfil.GetVenda().acaoPainel = 2;
    const size_t antes = m_telaPerfil.Chamadas().size();
    const CVendaEmCurso venda = m_telaPerfil.GetVenda();
    Pagamento().OnPainelControle([] { return false; });
    EXPECT_EQ(m_telaPerfil.GetVenda().acaoPainel, 0);
    const auto chamadas = m_telaPerfil.Chamadas();
    // Calls made before the panel are skipped by their count, and the rest must match in full and
    // in order, so an extra call on the screen fails too.
    EXPECT_EQ(std::vector<std::string>(chamadas.begin() + static_cast<long>(antes), chamadas.end()),
              (std::vector<std::string>{"VerificaServico", "LimpaCamposItem 1", "FocaControle 1012"}));
    EXPECT_EQ(m_telaPerfil.GetVenda().itens.size(), venda.itens.size());
    EXPECT_EQ(m_telaPerfil.GetVenda().cupom.vValorTotal, venda.cupom.vValorTotal);
    EXPECT_TRUE(CupomAberto());
}

// The callback plays the operator: it writes the action into the sale and returns true, and
// OnPainelControle then acts on it. Action 1 cancels the item in itemCancelar, here 2, and action
// 2 cancels the coupon.
TEST_F(TeclasFechamentoTeste, F8AcaoItemEAcaoCupom) {
    AbreVenda({1000000, 200000});
    Pagamento().OnPainelControle([this] {
        m_telaPerfil.GetVenda().acaoPainel = 1;
        m_telaPerfil.GetVenda().itemCancelar = 2;
        return true;
    });
    EXPECT_EQ(m_telaPerfil.Chamadas("CancelaItemCupom"), std::vector<std::string>{"CancelaItemCupom 2"});
    // The yes answer is queued before the second panel runs, ready for a question asked while the
    // coupon is being cancelled.
    m_perguntas->answers = {IDYES};
    Pagamento().OnPainelControle([this] {
        m_telaPerfil.GetVenda().acaoPainel = 2;
        return true;
    });
    EXPECT_FALSE(CupomAberto());
    EXPECT_NE(Fita().find("CUPOM CANCELADO"), std::string::npos) << Fita();
}
