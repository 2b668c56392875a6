/*
 * Drives the TEF client through its file exchange with a simulated manager and checks the bytes it
 * writes, the files it leaves, the registry state, the operator's messages and the manager's
 * ledger. A test usually scripts the manager with Controle, calls the client and lets the client's
 * own waits run the manager, so request, answer and confirmation advance without threads. Pending
 * state lives in the registry and in files, not in the client object, so closing one block and
 * building a new CVendaroTEF stands for a till that stopped and started again. Tests that switch
 * m_gpLigado off write the answers themselves or watch a request stay untaken.
 */
#include "pos/payment/tef/VendaroTEF.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/errors/ZTMensagem.h"

#include "pos/payment/tef/testing/TesteTEF.h"

using tef_teste::Existe;
using tef_teste::Grava;
using tef_teste::Le;

namespace {

// The closing lines of a transaction request. No line break follows 999-999, and the comparisons
// are byte for byte, so adding one here would fail them. Confirmations and the activity check end
// differently and do not use this constant.
const std::string kCauda = "701-000 = Tovra ECF v5.2\r\n706-000 = 2\r\n716-000 = ZT Rezoruvi\r\n999-999 = 0";

// An answer as the manager writes it, with the given extra lines before 999-999.
std::string Resposta(const std::string& id, const std::string& extras) {
    // The extras go in unchanged right before 999-999, so a non-empty value must end in its own
    // CRLF or the last two fields would run together. The identification is not padded or trimmed,
    // which lets a case supply blanks around it.
    return "000-000 = CRT\r\n001-000 = " + id + "\r\n" + extras + "999-999 = 0\r\n";
}

// A receipt in two copies, each a line count followed by one quoted line. LeituraDaResposta
// expects the quotes to be gone once the copies are in the receipt file.
const std::string kRecibo = "028-000 = 1\r\n029-001 = \"VIA UM\"\r\n712-000 = 1\r\n713-001 = \"VIA DOIS\"\r\n";

}  // namespace

TEST(CVendaroTEFMonta, LinhasDosCampos) {
    EXPECT_EQ(CVendaroTEF::MontaCabecalho(1), "000-000 = ATV\r\n");
    EXPECT_EQ(CVendaroTEF::MontaCabecalho(7), "000-000 = NCN\r\n");
    // An operation number with no header gives an empty string, not an error, so a request built
    // from it would simply lack its 000-000 line.
    EXPECT_EQ(CVendaroTEF::MontaCabecalho(5), "");
    // Field 8 is padded with zeros to ten digits: "124" becomes 0000000124. Field 10 ignores its
    // argument and always writes 0, field 23 keeps the blanks around its value, and field 12
    // yields nothing.
    EXPECT_EQ(CVendaroTEF::MontaCampo(8, "124"), "001-000 = 0000000124\r\n");
    EXPECT_EQ(CVendaroTEF::MontaCampo(10, "x"), "004-000 = 0\r\n");
    EXPECT_EQ(CVendaroTEF::MontaCampo(23, " 9 "), "038-000 =  9 \r\n");
    EXPECT_EQ(CVendaroTEF::MontaCampo(12, "x"), "");
    EXPECT_EQ(CVendaroTEF::MontaFim(), "999-999 = 0");
}

TEST(CVendaroTEFMonta, IdentificacaoDeDezDigitosQueNaoSeRepete) {
    const std::string a = CVendaroTEF::GeraNumeroAleatorio(), b = CVendaroTEF::GeraNumeroAleatorio();
    EXPECT_EQ(a.size(), 10u);
    EXPECT_EQ(a.find_first_not_of("0123456789"), std::string::npos);
    // The identification is what ties an answer to its request, so two calls in a row must not
    // give the same one.
    EXPECT_NE(a, b);
}

TEST_F(TesteTEF, ArquivosSemPastaFicamNaRaizDaUnidade) {
    CVendaroTEF tef(&m_tela, 2);
    EXPECT_EQ(tef.GetArqEmOperTEF(), m_raiz.path() + "c/EMOPERTEF.TXT");
    EXPECT_EQ(tef.GetArqTemporario(), m_raiz.path() + "c/TEFTEMP.TXT");
    EXPECT_EQ(tef.GetArqBackup(), m_raiz.path() + "c/IntPos.BKP");
    EXPECT_EQ(tef.GetArqRequisicao(), m_req + "IntPos.001");
    EXPECT_EQ(tef.GetArqResposta(), m_res + "IntPos.001");
    // Building a client is enough to store its module in the registry, and a later client replaces
    // the value.
    EXPECT_EQ(RecuperaTEFRegistry("ModuloTEF", 0), "2");

    // Module bytes above 127 are negative once sign-extended: the hipertef row.
    CVendaroTEF hiper(&m_tela, static_cast<char>(200));
    EXPECT_EQ(hiper.GetArqRequisicao(), m_raiz.path() + "c/hipertef/req/IntPos.001");
    // The row chosen is stored, not the raw byte: a module of 200 is kept as 3.
    EXPECT_EQ(RecuperaTEFRegistry("ModuloTEF", 0), "3");

    // With the folder values emptied, paths fall back to the root of the unit. The two TECBAN
    // values are emptied separately, and a new client is built afterwards so the result does not
    // depend on when a client reads its folders.
    CAcessaRegistry().SetDirTEFRegistry(kSubchaveDiretoriosTEF, "", "", "", "", "", "", "", "", false);
    SetInfRegHKey(HKEY_LOCAL_MACHINE, std::string(kChaveTEF) + kSubchaveDiretoriosTEF, "DirReq_TECBAN", "");
    SetInfRegHKey(HKEY_LOCAL_MACHINE, std::string(kChaveTEF) + kSubchaveDiretoriosTEF, "DirRes_TECBAN", "");
    CVendaroTEF semPastas(&m_tela, 2);
    EXPECT_EQ(semPastas.GetArqRequisicao(), m_raiz.path() + "c/IntPos.001");
}

TEST_F(TesteTEF, RequisicoesByteAByte) {
    Controle("aprova\naprova\naprova\naprova\n");
    {
        CVendaroTEF tef(&m_tela, 2);
        bool comprovante = false;
        EXPECT_TRUE(tef.EnviaRequisicaoCartao("1000", "123", comprovante));
        // The till has already had its answer by now, so the request comes from the copy the
        // fixture kept during the waits. Its identification is random, and the expected text
        // therefore takes it from the request itself.
        const std::string crt = Pedido("CRT");
        EXPECT_EQ(crt, "000-000 = CRT\r\n001-000 = " + Id(crt) + "\r\n002-000 = 123\r\n003-000 = 1000\r\n004-000 = 0\r\n" +
                           kCauda);
    }
    {
        CVendaroTEF tef(&m_tela, 2);
        REG_DPL_CX_CP_CHQ cheque{};
        // The record holds four decimals and the request carries cents with at least three digits:
        // 5000 is 0,50, or 50 cents, written as 050.
        cheque.vValorCheque = 5000;   // 0,50
        // Bank, branch and account are tidied and split on the way out: "001 " loses its blank, "
        // 12345-6" becomes 12345 in 034 and 6 in 035, and "1234567-890" becomes 036 and 037.
        // memcpy adds no terminator, so the record must start zeroed.
        std::memcpy(cheque.cCodBanco, "001 ", 4);
        std::memcpy(cheque.cAgencia, " 12345-6", 8);
        std::memcpy(cheque.cConta, "1234567-890", 11);
        std::memcpy(cheque.cNrCheque, "000042", 6);
        bool comprovante = false;
        EXPECT_TRUE(tef.EnviaRequisicaoCheque(cheque, "77", comprovante));
        const std::string chq = Pedido("CHQ");
        EXPECT_EQ(chq, "000-000 = CHQ\r\n001-000 = " + Id(chq) +
                           "\r\n002-000 = 77\r\n003-000 = 050\r\n004-000 = 0\r\n033-000 = 001\r\n034-000 = 12345\r\n"
                           "035-000 = 6\r\n036-000 = 1234567\r\n037-000 = 890\r\n038-000 = 000042\r\n" +
                           kCauda);
    }
    {
        CVendaroTEF tef(&m_tela, 2);
        bool comprovante = false;
        EXPECT_TRUE(tef.EnviaRequisicaoContas("5000", "124", comprovante));
        // A bill payment has no 000-000 line and uses the document number, padded to ten digits,
        // as its identification. An empty operation makes Pedido accept any request, with or
        // without a header, so this is the last one recorded.
        EXPECT_EQ(Pedido(""), "001-000 = 0000000124\r\n002-000 = 124\r\n003-000 = 5000\r\n004-000 = 0\r\n" + kCauda);
        // The manager echoes both numbers.
        EXPECT_NE(Le(tef.GetArqResposta()).find("001-000 = 0000000124\r\n002-000 = 124\r\n"), std::string::npos);
    }
    {
        CVendaroTEF tef(&m_tela, 2);
        std::string id;
        ASSERT_TRUE(tef.EnviaRequisicaoSimples(2, 2, id));
        EXPECT_EQ(Le(tef.GetArqRequisicao()), "000-000 = ADM\r\n001-000 = " + id + "\r\n" + kCauda);
        // The request just written is still in the folder. Removing it gives the activity check an
        // empty place, so the second call need not wait for the manager to take the first.
        std::filesystem::remove(tef.GetArqRequisicao());
        ASSERT_TRUE(tef.EnviaRequisicaoSimples(1, 2, id));
        // The activity check carries only header, identification and end line, without the 701,
        // 706 and 716 lines that the administrative request has.
        EXPECT_EQ(Le(tef.GetArqRequisicao()), "000-000 = ATV\r\n001-000 = " + id + "\r\n999-999 = 0");
    }
}

// The answer is placed by hand, since the confirmation is built from the answer file alone. Fields
// 010, 012 and 027 are copied, while 003, 009 and 030 are left out, and a new identification
// replaces the answer's. Unlike the sale requests, this one ends with a CRLF after 999-999.
TEST_F(TesteTEF, ConfirmacaoENaoConfirmacaoCopiamCamposDaResposta) {
    const std::string resposta = "000-000 = CRT\r\n001-000 = 1234567890\r\n003-000 = 1050\r\n009-000 = 0\r\n"
                                 "010-000 = REDEX\r\n012-000 = 000777\r\n027-000 = CTRL1\r\n030-000 = OK\r\n"
                                 "999-999 = 0\r\n";
    for (bool confirma : {true, false}) {
        SCOPED_TRACE(confirma);
        CVendaroTEF tef(&m_tela, 2);
        Grava(tef.GetArqResposta(), resposta);
        EXPECT_EQ(tef.ConfirmaTransacao(confirma, false, false), EResultadoConfirmacao::Enviada);
        const std::string enviado = Pedido(confirma ? "CNF" : "NCN");
        const std::string novoId = Id(enviado);
        EXPECT_NE(novoId, "1234567890");
        EXPECT_EQ(enviado, std::string("000-000 = ") + (confirma ? "CNF" : "NCN") + "\r\n001-000 = " + novoId +
                               "\r\n010-000 = REDEX\r\n012-000 = 000777\r\n027-000 = CTRL1\r\n999-999 = 0\r\n");
        // A non-confirmation removes the answer once sent, which is why tests that repeat one must
        // write the answer again.
        EXPECT_EQ(Existe(tef.GetArqResposta()), confirma);   // a CNF leaves the answer in place
    }
    // The non-confirmation told the operator network, NSU and amount.
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Cancelada a transação\n\nRede: \tREDEX\nNSU: \t000777\nValor: \t10,50");
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF - Retorno TEF");
}

TEST_F(TesteTEF, LeituraDaResposta) {
    struct Caso {
        const char* nome;
        std::string id;          // the identification the till waits for
        std::string resposta;
        bool lida;
        bool comprovante;
        // In ten-thousandths of the currency unit, while the answer gives cents.
        int64_t desconto;
        std::string texto;       // the operator text at the screen ("" none)
        size_t caixas;
    };
    // Identifications match regardless of case and outer blanks. Discounts are cents: 000250 is
    // 2,50 and is held as 25000; 5 is 0,05, held as 500 and shown as ",05" without a leading zero.
    // Without field 030 the discount is still read but no text is shown. An approved-looking
    // answer without a receipt sends its text to a message box instead of the screen, and one
    // without 999-999 counts as unreadable.
    const Caso casos[] = {
        {"caixa e brancos", "abc", Resposta("  ABC ", kRecibo), true, true, 0, "", 0},
        {"desconto 000250", "1", Resposta("1", "003-000 = 750\r\n030-000 = OK\r\n707-000 = 1000\r\n709-000 = 000250\r\n" +
                                                   kRecibo),
         true, true, 25000, "OK\r\nDESCONTO IMEDIATO:\r\n2,50\r\nVALOR ORIGINAL:\r\n10,00\r\nVALOR COM DESCONTO:\r\n7,50\r\n",
         0},
        {"desconto 5", "1", Resposta("1", "030-000 = OK\r\n709-000 = 5\r\n" + kRecibo), true, true, 500,
         "OK\r\nDESCONTO IMEDIATO:\r\n,05\r\n", 0},
        {"sem 030", "1", Resposta("1", "709-000 = 5\r\n" + kRecibo), true, true, 500, "", 0},
        {"sem comprovante", "1", Resposta("1", "030-000 = NEGADA\r\n"), true, false, 0, "", 1},
        {"meio escrita", "1", "000-000 = CRT\r\n001-000 = 1\r\n003-0", false, false, 0, "", 1},
    };
    // With the manager off, nothing but the client touches the answer written for each case.
    m_gpLigado = false;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        m_caixas->Clear();
        // A screen of its own for each case, because the shared one would still hold the calls of
        // earlier cases.
        CTelaVendaFalsa tela;
        CVendaroTEF tef(&tela, 2);
        Grava(tef.GetArqResposta(), c.resposta);
        bool comprovante = false;
        EXPECT_EQ(tef.LeResposta(c.id, comprovante), c.lida);
        EXPECT_EQ(comprovante, c.comprovante);
        EXPECT_EQ(tef.GetDescontoImediato(), c.desconto);
        const auto textos = tela.Chamadas("ExibeTextoOperadorTEF");
        if (c.texto.empty())
            EXPECT_TRUE(textos.empty());
        else
            EXPECT_EQ(textos, std::vector<std::string>{"ExibeTextoOperadorTEF 7000 " + c.texto});
        EXPECT_EQ(m_caixas->count(), c.caixas) << m_caixas->Texts();
        if (c.comprovante) {
            EXPECT_EQ(Le(tef.GetArqEmOperTEF()), "VIA UM\r\n\r\n\r\n\r\n\r\n\r\nVIA DOIS\r\n");
            // A receipt makes the transaction pending: the count goes up and the whole answer is
            // kept under that number, available to recovery even if the answer file is gone.
            EXPECT_EQ(RecuperaTEFRegistry("QtdTEF", 0), "1");
            EXPECT_EQ(RecuperaTEFRegistry("TEF-Resposta-1", 0), c.resposta);
        }
        if (!c.lida) {
            EXPECT_TRUE(Existe(tef.GetArqResposta()));   // an unreadable answer is kept
            EXPECT_EQ(m_caixas->last().text, CarregaMensagem(261, "JQ"));
        }
        // The count outlives the client, so it goes back to zero for the next case to be stored as
        // number 1 again.
        SalvaTEFRegistry("QtdTEF", "0");
    }
}

TEST_F(TesteTEF, RespostaDeOutroPedidoEApagadaEAEsperaContinua) {
    Controle("outroid\n");
    CVendaroTEF tef(&m_tela, 2);
    bool comprovante = false;
    int esperasSemResposta = 0;
    // The fixture calls this hook before the manager's pass, so it sees the folder as the till
    // left it. A ledger of one entry means the approval was already made, which excludes the waits
    // before the first answer.
    m_aoEsperar = [&] {
        // Between the wrong answer's removal and the right one: neither answer nor backup.
        if (!Existe(tef.GetArqResposta()) && Razao().size() == 1) {
            ++esperasSemResposta;
            EXPECT_FALSE(Existe(tef.GetArqBackup()));
        }
    };
    EXPECT_TRUE(tef.EnviaRequisicaoCartao("1000", "1", comprovante));
    EXPECT_TRUE(comprovante);
    // Without at least one such wait, the check inside the hook would never have run and the test
    // would prove nothing.
    EXPECT_GE(esperasSemResposta, 1);
    EXPECT_NE(Le(tef.GetArqResposta()).find("001-000 = " + Id(Pedido("CRT"))), std::string::npos);
    EXPECT_NE(Le(tef.GetArqBackup()).find("001-000 = " + Id(Pedido("CRT"))), std::string::npos);
}

TEST_F(TesteTEF, RespostaMeioEscritaCompletadaDepoisELida) {
    Controle("meio\n");
    CVendaroTEF tef(&m_tela, 2);
    bool comprovante = false;
    EXPECT_TRUE(tef.EnviaRequisicaoCartao("1000", "1", comprovante));
    // One approval only: the till went on waiting for the rest of the answer instead of sending
    // the request again.
    EXPECT_EQ(Razao(), std::vector<std::string>{"APROVADA"});
}

TEST_F(TesteTEF, PedidoAnteriorPendenteCopiadoSoDepoisDeTomado) {
    m_gpLigado = false;
    CVendaroTEF tef(&m_tela, 2);
    Grava(tef.GetArqRequisicao(), "ANTERIOR");
    int passos = 0;
    // The old request must survive unchanged while the new one waits in the temporary file. The
    // third step takes the old one away as the manager would, and the contents are checked before
    // that, so they hold at each wait. Exactly three steps also shows that no further wait follows
    // once the place is free.
    m_aoEsperar = [&] {
        EXPECT_TRUE(Existe(tef.GetArqTemporario()));
        EXPECT_EQ(Le(tef.GetArqRequisicao()), "ANTERIOR");
        if (++passos == 3) std::filesystem::remove(tef.GetArqRequisicao());
    };
    EXPECT_TRUE(tef.GravaRequisicao("NOVO"));
    EXPECT_EQ(passos, 3);
    EXPECT_EQ(Le(tef.GetArqRequisicao()), "NOVO");
    EXPECT_FALSE(Existe(tef.GetArqTemporario()));
}

TEST_F(TesteTEF, EsperaPerguntaACadaMinutoENaoDesiste) {
    m_gpLigado = false;
    CVendaroTEF tef(&m_tela, 2);
    // Yes buys another minute of waiting and No ends it, so two questions are asked and the read
    // returns false.
    m_perguntas->answers = {IDYES, IDNO};
    bool comprovante = false;
    EXPECT_FALSE(tef.LeResposta("1", comprovante));
    ASSERT_EQ(m_perguntas->asked.size(), 2u);
    EXPECT_EQ(m_perguntas->asked[0], "O Gerenciador Padrão não respondeu. Continuar aguardando?");
    EXPECT_EQ(m_esperas.size(), 400u);   // 2 x 60 s in steps of 300 ms
}

// Cases in which a confirmation sends nothing. A status of ff or a cancelled operation discards
// the answer silently, the latter even when forced. A non-confirmation without an amount in 003
// and without force keeps the answer and shows a message; with an amount, as in the test above, it
// would be sent.
TEST_F(TesteTEF, TabelaDeConfirmacao) {
    struct Caso {
        const char* nome;
        std::string resposta;
        bool confirma, forca;
        EResultadoConfirmacao resultado;
        bool respostaFica;
        size_t caixas;
    };
    const Caso casos[] = {
        {"status ff", Resposta("1", "003-000 = 100\r\n009-000 = ff\r\n010-000 = R\r\n012-000 = 1\r\n"), true, false,
         EResultadoConfirmacao::Desnecessaria, false, 0},
        {"cancelada", Resposta("1", "010-000 = R\r\n030-000 = A operação foi cancelada\r\n"), false, true,
         EResultadoConfirmacao::Desnecessaria, false, 0},
        {"ncn sem 003 sem forca", Resposta("1", "010-000 = R\r\n012-000 = 5\r\n"), false, false,
         EResultadoConfirmacao::Desnecessaria, true, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        m_caixas->Clear();
        // Requests recorded in an earlier case would otherwise be found by Pedido and hide whether
        // this one sent anything.
        m_pedidos.clear();
        SalvaTEFRegistry("QtdTEF", "1");
        CVendaroTEF tef(&m_tela, 2);
        Grava(tef.GetArqResposta(), c.resposta);
        EXPECT_EQ(tef.ConfirmaTransacao(c.confirma, c.forca, false), c.resultado);
        EXPECT_EQ(Pedido("CNF") + Pedido("NCN"), "");   // nothing sent
        EXPECT_EQ(Existe(tef.GetArqResposta()), c.respostaFica);
        EXPECT_EQ(m_caixas->count(), c.caixas);
        // The count was set to 1 beforehand to show that the confirmation leaves it alone, even
        // when there was nothing to confirm.
        EXPECT_EQ(RecuperaTEFRegistry("QtdTEF", 0), "1");
    }
}

// Both non-confirmations are sent, but the same client shows the operator a repeated message only
// once.
TEST_F(TesteTEF, DuasNaoConfirmacoesIguaisUmaMensagem) {
    CVendaroTEF tef(&m_tela, 2);
    for (int i = 0; i < 2; ++i) {
        Grava(tef.GetArqResposta(), Resposta("1", "003-000 = 100\r\n010-000 = R\r\n012-000 = 5\r\n"));
        EXPECT_EQ(tef.ConfirmaTransacao(false, false, false), EResultadoConfirmacao::Enviada);
    }
    EXPECT_EQ(m_caixas->count(), 1u);
}

// The manager is slow to take the confirmation, and the activity check that follows uses the same
// request file. The check must wait its turn: if it replaced the confirmation, the ledger would
// stop at APROVADA.
TEST_F(TesteTEF, CartaoAprovadoEConfirmadoDevagarSobreviveAVerificacao) {
    Controle("aprova texto=BOA COMPRA\nlento n=3\n");
    CVendaroTEF tef(&m_tela, 2);
    bool comprovante = false;
    ASSERT_TRUE(tef.EnviaRequisicaoCartao("1000", "1", comprovante));
    EXPECT_EQ(m_tela.Chamadas("ExibeTextoOperadorTEF"), std::vector<std::string>{"ExibeTextoOperadorTEF 7000 BOA COMPRA\r\n"});
    EXPECT_EQ(tef.ConfirmaTransacao(true, false, true), EResultadoConfirmacao::Enviada);
    EXPECT_TRUE(tef.VerificaGerenciadorAtivo(true));
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "CONFIRMADA"}));
    // Neither the confirmation nor the check clears this mark. It stays until the caller has
    // finished, so a till that stops in between confirms again at recovery instead of undoing.
    EXPECT_EQ(RecuperaTEFRegistry("TEF-Confirmando", 0), "1");
}

TEST_F(TesteTEF, RecusaNaoFicaPendente) {
    Controle("recusa texto=SALDO INSUFICIENTE\n");
    CVendaroTEF tef(&m_tela, 2);
    // Starts as true so that the false below can only come from the call.
    bool comprovante = true;
    EXPECT_FALSE(tef.EnviaRequisicaoCartao("1000", "1", comprovante));
    EXPECT_FALSE(comprovante);
    EXPECT_EQ(m_caixas->last().text, "SALDO INSUFICIENTE\r\n");
    // Compared against 1 and not 0, because a refusal need not have written the value at all.
    EXPECT_NE(RecuperaTEFRegistry("QtdTEF", 0), "1");
    EXPECT_TRUE(Razao().empty());
}

// Two interrupted sales that differ only in the TEF-Confirmando mark. Without it the approval is
// undone; with it set to 1 the decision was already taken and recovery confirms. Either way the
// pending state must end cleared, or the next start would settle the same sale again.
TEST_F(TesteTEF, RecuperacaoDesfazOuConfirmaOQueFicou) {
    Controle("aprova\naprova\n");
    {
        CVendaroTEF tef(&m_tela, 2);
        bool comprovante = false;
        ASSERT_TRUE(tef.EnviaRequisicaoCartao("1000", "1", comprovante));
    }
    {
        CVendaroTEF tef(&m_tela, 2);
        EXPECT_TRUE(tef.RecuperaPendentes(true));
    }
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "DESFEITA"}));
    EXPECT_EQ(RecuperaTEFRegistry("QtdTEF", 0), "0");
    EXPECT_FALSE(Existe(m_raiz.path() + "c/IntPos.BKP"));
    {
        CVendaroTEF tef(&m_tela, 2);
        bool comprovante = false;
        ASSERT_TRUE(tef.EnviaRequisicaoCartao("1000", "1", comprovante));
        SalvaTEFRegistry("TEF-Confirmando", "1");   // decided, then stopped before the CNF
    }
    {
        CVendaroTEF tef(&m_tela, 2);
        EXPECT_TRUE(tef.RecuperaPendentes(true));
    }
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "DESFEITA", "APROVADA", "CONFIRMADA"}));
    EXPECT_EQ(RecuperaTEFRegistry("TEF-Confirmando", 0), "0");
}

// A till stopped right after placing its card request, with the manager
// stopped too: the request waits in the folder, with no answer and no count.
// The check before the next sale finds it, awaits its approval and undoes it;
// the next sale takes only its own answer.
TEST_F(TesteTEF, PedidoDeixadoSemRespostaEDesfeitoAntesDaProximaVenda) {
    Controle("aprova\naprova\n");
    m_gpLigado = false;
    {
        CVendaroTEF tef(&m_tela, 2);
        // Writing the request directly skips what a card sale does after it, so no answer is
        // awaited and nothing is counted, just as if the till had stopped there.
        ASSERT_TRUE(tef.GravaRequisicao(CVendaroTEF::MontaCabecalho(4) + CVendaroTEF::MontaCampo(8, "1234567890") +
                                        CVendaroTEF::MontaCampo(11, "1000") + CVendaroTEF::MontaFim()));
    }
    m_gpLigado = true;
    {
        CVendaroTEF tef(&m_tela, 2);
        ASSERT_TRUE(tef.HaPendente());
        EXPECT_TRUE(tef.RecuperaPendentes(true));
        EXPECT_FALSE(tef.HaPendente());
    }
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "DESFEITA"}));
    {
        CVendaroTEF tef(&m_tela, 2);
        // A new client sees no trace of the old request, so the sale below starts from a clean
        // state and its confirmation concerns its own approval.
        EXPECT_FALSE(tef.HaPendente());
        bool comprovante = false;
        ASSERT_TRUE(tef.EnviaRequisicaoCartao("1000", "1", comprovante));
        EXPECT_EQ(tef.ConfirmaTransacao(true, false, true), EResultadoConfirmacao::Enviada);
    }
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "DESFEITA", "APROVADA", "CONFIRMADA"}));

    // An activity check or a settlement left in the folder is no transaction.
    CVendaroTEF tef(&m_tela, 2);
    // These operations need no undoing, so finding one must not make the till await an approval.
    // Each write replaces the previous request, so they are judged one at a time.
    for (int operacao : {1, 6, 7}) {
        tef_teste::Grava(tef.GetArqRequisicao(), CVendaroTEF::MontaCabecalho(operacao) + CVendaroTEF::MontaFim());
        EXPECT_FALSE(tef.TransacaoNaoTomada()) << operacao;
    }
    std::filesystem::remove(tef.GetArqRequisicao());
}

TEST_F(TesteTEF, RecuperacaoQueNaoEnviaGuardaOEstado) {
    Controle("aprova\n");
    {
        CVendaroTEF tef(&m_tela, 2);
        bool comprovante = false;
        ASSERT_TRUE(tef.EnviaRequisicaoCartao("1000", "1", comprovante));
    }
    Controle("inativo\n");
    CVendaroTEF tef(&m_tela, 2);
    // The manager no longer answers, and No ends the wait. Recovery then reports failure and keeps
    // the count at 1, leaving the approval to be undone by a later attempt.
    m_perguntas->answers = {IDNO};
    EXPECT_FALSE(tef.RecuperaPendentes(true));
    EXPECT_EQ(RecuperaTEFRegistry("QtdTEF", 0), "1");
    EXPECT_EQ(Razao(), std::vector<std::string>{"APROVADA"});
}

// The log must hold exactly these lines in this order. They appear with the manager off and the
// request still in the folder, so the last one does not prove that the manager took the request.
TEST_F(TesteTEF, GravacaoDoPedidoDeixaRastro) {
    m_gpLigado = false;
    CVendaroTEF tef(&m_tela, 2);
    ASSERT_TRUE(tef.GravaRequisicao("X"));
    EXPECT_EQ(Le(m_raiz.path() + "log/quelmo.log"),
              "Começa processo de criação do arquivo de requisição...\nArquivo de requisição criado.\n"
              "Aguardando o processamento do arquivo de requisição...\nArquivo processado.\n");
}

// No fiscal printer is started here, so the receipt cannot be printed and the approved transaction
// is undone. The call still returns true: it reports that the exchange was carried through, not
// that the transaction stands. The count and the module both return to 0.
TEST_F(TesteTEF, AdministrativoSemImpressoraNaoConfirma) {
    Controle("aprova\n");
    SalvaTEFRegistry("ModuloTEF", "2");
    CVendaroTEF tef(&m_tela, 2);
    EXPECT_TRUE(tef.ExecutaAdministrativo());
    EXPECT_NE(Pedido("ADM"), "");
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "DESFEITA"}));
    EXPECT_EQ(RecuperaTEFRegistry("QtdTEF", 0), "0");
    EXPECT_EQ(RecuperaTEFRegistry("ModuloTEF", 0), "0");
    EXPECT_TRUE(m_tela.Chamadas("RegistraLogCOO").empty());
}

// A link planted at the name a temporary request file could have had: its
// target stays as it was, and the request reaches the manager.
TEST_F(TesteTEF, LigacaoPlantadaNoNomeTemporarioDoPedidoNaoEhSeguida) {
    Controle("aprova\n");
    const std::string alvo = m_raiz.path() + "alvo.txt";
    std::ofstream(alvo) << "intocado";
    CVendaroTEF tef(&m_tela, 2);
    // The link needs its folder to exist, and nothing has been written there yet.
    std::filesystem::create_directories(std::filesystem::path(tef.GetArqRequisicao()).parent_path());
    std::filesystem::create_symlink(alvo, tef.GetArqRequisicao() + ".tmp");
    bool comprovante = false;
    EXPECT_TRUE(tef.EnviaRequisicaoCartao("1000", "1", comprovante));
    EXPECT_EQ(Le(alvo), "intocado");
    EXPECT_NE(Pedido("CRT"), "");
    // Undoes the approval so the test does not end with it open; the result is not checked.
    tef.ConfirmaTransacao(false, true, true);
}

// The manager approves a card request and never answers; the operator gives
// up waiting. The till keeps the request's identification: the next
// exchange (a new sale's request) or the next start's recovery undoes that
// approval by it before anything else, so no approval stays open.
TEST_F(TesteTEF, AprovacaoNuncaRespondidaEDesfeitaNaProximaTroca) {
    for (const bool peloInicio : {false, true}) {
        SCOPED_TRACE(peloInicio ? "no inicio" : "na proxima venda");
        // The first line covers the unanswered request and the second the new sale. The start-up
        // round never uses the second, so the script is emptied at its end.
        Controle("ausente\naprova\n");
        // The ledger runs on through both rounds, so only entries after this point belong to the
        // current one.
        const size_t antes = Razao().size();
        {
            CVendaroTEF tef(&m_tela, 2);
            m_perguntas->answers = {IDNO};
            bool comprovante = false;
            EXPECT_FALSE(tef.EnviaRequisicaoCartao("1000", "1", comprovante));
        }
        {
            CVendaroTEF tef(&m_tela, 2);
            EXPECT_TRUE(tef.HaPendente());
            if (peloInicio) {
                EXPECT_TRUE(tef.RecuperaPendentes(true));
            } else {
                bool comprovante = false;
                ASSERT_TRUE(tef.EnviaRequisicaoCartao("1000", "2", comprovante));
                EXPECT_EQ(tef.ConfirmaTransacao(true, false, true), EResultadoConfirmacao::Enviada);
            }
        }
        const auto razao = Razao();
        const std::vector<std::string> depois(razao.begin() + static_cast<long>(antes), razao.end());
        const std::vector<std::string> esperada =
            peloInicio ? std::vector<std::string>{"APROVADA", "DESFEITA"}
                       : std::vector<std::string>{"APROVADA", "DESFEITA", "APROVADA", "CONFIRMADA"};
        // The order matters as much as the entries: DESFEITA must come before the second APROVADA,
        // showing that the old approval was closed before the new request went out.
        EXPECT_EQ(depois, esperada);
        // Emptied once the approval is undone, so a later exchange does not try to undo it again.
        EXPECT_EQ(RecuperaTEFRegistry("TEF-Abandonada", 0), "");
        if (peloInicio) {
            CVendaroTEF tef(&m_tela, 2);
            EXPECT_FALSE(tef.HaPendente());
            Controle("");
        }
    }
}
