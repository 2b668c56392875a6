// Promissory notes of a closed coupon on a recording printer.
#include <cstring>

#include "foundation/dates/DMA.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/testing/DadosPromissoria.h"
#include "pos/payment/testing/TelaVendaFalsa.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/testing/ImpressoraFalsaInstalada.h"

// Checks promissory notes text by text against a fake printer that records each report's name and
// contents. The fixture installs the fake, starts the printer layer on it and writes payment
// forms, one customer, the till's record and one message. Each test saves a coupon, queues answers
// for the message boxes and calls ImprimeNotaPromissoria. It then compares the return value, the
// boxes shown and the recorded texts.
class NotaPromissoriaTeste : public LojaLocalTeste {
protected:
    static constexpr WORD kECF = 2;

    void SetUp() override {
        LojaLocalTeste::SetUp();
        m_caixas = std::make_shared<ScriptedMessageBox>();
        m_backend = std::make_unique<ScopedMessageBoxBackend>(m_caixas);
        // The fake has to be installed before the printer layer is initialised on the next line,
        // so that the layer starts on it.
        m_impressora = std::make_unique<ImpressoraFalsaInstalada>();
        ASSERT_TRUE(InicializaImpressoraFiscal());
        std::strcpy(m_controle.cCodigoEmpresa, kEmpresa);
        m_controle.iPonteiroECF = kECF;

        EscreveArquivo(Caminho(ARQ_DPL_FORMAPGTO), FormasPromissoria());
        EscreveArquivo(Caminho(ARQ_DPL_CLIENTES), std::vector<REG_DPL_CLIENTES>{ClientePromissoria()});
        REG_DPL_ECF ecf{};
        ecf.lPonteiroECF = kECF;
        // Two settings are placed by byte position: 125 asks for the amount in words, and the
        // 16-bit value at 140 selects the message. With both set a note has four texts; with both
        // zero it has two.
        reinterpret_cast<uint8_t*>(&ecf)[125] = 1;
        const WORD codigo = 1;
        std::memcpy(reinterpret_cast<char*>(&ecf) + 140, &codigo, 2);
        EscreveArquivo(Caminho(ARQ_DPL_ECF), std::vector<REG_DPL_ECF>{ecf});
        REG_DPL_MENSAGENS mensagem{};
        std::strcpy(mensagem.cTexto, "PAGAVEL EM BELO HORIZONTE");
        EscreveArquivo(Caminho(ARQ_DPL_MENSAGENS), std::vector<REG_DPL_MENSAGENS>{mensagem});
    }
    void TearDown() override {
        // The fake printer goes before the message-box backend, the reverse of the order in SetUp,
        // and the base fixture goes last.
        m_impressora.reset();
        m_backend.reset();
        LojaLocalTeste::TearDown();
    }

    // A coupon of COO 123 of `ecf` with one instalment per form record given.
    void GravaCupom(WORD ecf, int32_t cliente, std::vector<WORD> formas, int32_t coo = 123) {
        REG_DPL_CX_CC cab{};
        cab.lNumeroCupom = coo;
        cab.iPonteiroECF = ecf;
        cab.lPonteiroCliente = cliente;
        cab.iDataEmissao = MontaDMA(14, 6, 2026);
        std::vector<REG_DPL_CX_CP> parcelas;
        for (size_t i = 0; i < formas.size(); ++i) {
            REG_DPL_CX_CP p{};
            p.vValorParcela = 1234500;   // 123,45
            p.iPonteiroFormaPgto = formas[i];
            // The due month is 7 plus the position, so the third instalment falls on 14/09/2026.
            // The list can hold six forms before the month passes 12.
            p.iDataVencimento = MontaDMA(14, static_cast<uint16_t>(7 + i), 2026);
            parcelas.push_back(p);
        }
        // The header's count is taken from the list itself, so the two cannot disagree.
        cab.iQtdParcelas = static_cast<uint16_t>(parcelas.size());
        std::vector<REG_DPL_CX_CI> itens;
        std::vector<REG_DPL_CX_CP_CHQ> cheques;
        // An assertion failing here ends only the helper, not the test that called it.
        ASSERT_TRUE(CVendaroDados().GravaCupomFiscal(kEmpresa, cab, &itens, &parcelas, &cheques, ""));
    }

    // Returns a copy, so a list taken by a test does not change with later printing.
    std::vector<std::string> Textos() const { return m_impressora->atual()->m_textosRelatorio; }

    std::shared_ptr<ScriptedMessageBox> m_caixas;
    std::unique_ptr<ScopedMessageBoxBackend> m_backend;
    std::unique_ptr<ImpressoraFalsaInstalada> m_impressora;
    REG_DPL_CONTROLE m_controle{};
    CTelaVendaFalsa m_tela;
};

// With yes, no, yes, two notes of four texts each make the eight expected below.
TEST_F(NotaPromissoriaTeste, TresParcelasNaoNaSegunda) {
    GravaCupom(kECF, 7, {1, 1, 1});
    m_caixas->QueueAnswer(IDYES);
    m_caixas->QueueAnswer(IDNO);
    m_caixas->QueueAnswer(IDYES);
    CVendaroPagamento pagamento(m_tela, m_controle);
    EXPECT_TRUE(pagamento.ImprimeNotaPromissoria(kECF, MontaDMA(14, 6, 2026), 123));
    // This check must stop the test on failure, because the next lines index the list of boxes.
    ASSERT_EQ(m_caixas->count(), 3u);
    // Box 1 is the second question, and the number in its text is the instalment's position
    // counted from one.
    EXPECT_EQ(m_caixas->shown()[1].text, "Deseja imprimir a nota promissória referente à 2ª parcela?");
    EXPECT_EQ(m_caixas->shown()[1].type, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL);
    const auto textos = Textos();
    ASSERT_EQ(textos.size(), 8u);
    // The COO is padded to six digits, and the stored 1234500 appears as 123,45.
    EXPECT_EQ(textos[0],
              "\n\nCOO do Cupom Fiscal:          000123\nData de Emissão....:          14/06/2026\nData de "
              "Vencimento.:          14/07/2026\nValor a Pagar......:          R$ 123,45\n\n");
    EXPECT_EQ(textos[1], "(Cento e vinte e três reais e quarenta e cinco centavos)\n\n");
    // This is the text of the message record, printed because the till's record selects it.
    EXPECT_EQ(textos[2], "PAGAVEL EM BELO HORIZONTE\n\n");
    EXPECT_EQ(textos[3],
              "Assinatura:______________________________\nNome......: MARIA\nCódigo....: C7\nCPF/CNPJ..: "
              "123.456.789-01\nEndereço..: RUA B, 40 - BELO HORIZONTE/MG\n");
    // Text 4 opens the second printed note. It carries the third instalment's own date, so
    // skipping one does not shift the others.
    EXPECT_NE(textos[4].find("Data de Vencimento.:          14/09/2026"), std::string::npos);
    EXPECT_EQ(m_impressora->atual()->m_nomesRelatorio, (std::vector<std::string>{"PROMISSÓRIA", "PROMISSÓRIA"}));
    EXPECT_EQ(m_tela.Chamadas("RegistraLogCOO"), (std::vector<std::string>{"RegistraLogCOO 20", "RegistraLogCOO 20"}));
}

TEST_F(NotaPromissoriaTeste, SemExtensoNemMensagemQuandoOECFNaoPede) {
    REG_DPL_ECF ecf{};
    ecf.lPonteiroECF = kECF;
    // Replaces the till's record with one where only the pointer is set, so both optional texts
    // drop out.
    EscreveArquivo(Caminho(ARQ_DPL_ECF), std::vector<REG_DPL_ECF>{ecf});
    GravaCupom(kECF, 7, {1});
    m_caixas->QueueAnswer(IDYES);
    CVendaroPagamento pagamento(m_tela, m_controle);
    EXPECT_TRUE(pagamento.ImprimeNotaPromissoria(kECF, 0, 123));
    const auto textos = Textos();
    ASSERT_EQ(textos.size(), 2u);
    // A reverse search limited to position 0 returns 0 only when the text starts with the word, so
    // the signature block directly follows the heading data.
    EXPECT_EQ(textos[1].rfind("Assinatura:", 0), 0u);
}

TEST_F(NotaPromissoriaTeste, NadaOferecido) {
    // The first till number, the customer and the forms describe the coupon that is saved; the
    // second till number and the COO are what the call asks for.
    struct Caso {
        const char* nome;
        WORD ecfCupom;
        int32_t cliente;
        std::vector<WORD> formas;
        WORD ecf;
        int32_t coo;
        bool resultado;
    };
    // In the first three cases the coupon itself rules out a note; in the last three the request
    // does. Only COO zero is expected to return false, while a COO without a coupon, 124 against
    // the saved 123, still returns true.
    for (const Caso& c : {Caso{"sem cliente", kECF, 0, {1, 1}, kECF, 123, true},
                          Caso{"TEF e dinheiro", kECF, 7, {3, 2}, kECF, 123, true},
                          Caso{"outro ECF", 5, 7, {1}, kECF, 123, true},
                          Caso{"ECF zero", kECF, 7, {1}, 0, 123, true},
                          Caso{"COO sem cupom", kECF, 7, {1}, kECF, 124, true},
                          Caso{"COO zero", kECF, 7, {1}, kECF, 0, false}}) {
        // Every case saves COO 123, so the header from the previous case is removed first.
        std::filesystem::remove(Caminho(ARQ_DPL_CX_CC));
        GravaCupom(c.ecfCupom, c.cliente, c.formas);
        m_caixas->Clear();
        CVendaroPagamento pagamento(m_tela, m_controle);
        EXPECT_EQ(pagamento.ImprimeNotaPromissoria(c.ecf, 0, c.coo), c.resultado) << c.nome;
        EXPECT_EQ(m_caixas->count(), 0u) << c.nome;
        EXPECT_TRUE(Textos().empty()) << c.nome;
    }
}

// The coupon is dated 14/06/2026 and the call asks for 15/06/2026. Finding nothing still counts as
// success, and the queued answer stays unused.
TEST_F(NotaPromissoriaTeste, OutroDiaComOMesmoCOONaoConta) {
    GravaCupom(kECF, 7, {1});
    m_caixas->QueueAnswer(IDYES);
    CVendaroPagamento pagamento(m_tela, m_controle);
    EXPECT_TRUE(pagamento.ImprimeNotaPromissoria(kECF, MontaDMA(15, 6, 2026), 123));
    EXPECT_EQ(m_caixas->count(), 0u);
}

TEST_F(NotaPromissoriaTeste, ClienteIlegivelParaComAMensagem141) {
    // Customer 8 takes the place of the 7 used by the other tests. The first question appears
    // before the failure, so it needs the one queued answer.
    GravaCupom(kECF, 8, {1, 1});
    m_caixas->QueueAnswer(IDYES);
    CVendaroPagamento pagamento(m_tela, m_controle);
    EXPECT_FALSE(pagamento.ImprimeNotaPromissoria(kECF, 0, 123));
    // The first question, then message 141 (no messages file here: its
    // number is shown); the second instalment is not offered.
    const auto caixas = m_caixas->shown();
    // Only a minimum is required, since more than one box may follow the question. The loop below
    // then checks that none of them is a second offer.
    ASSERT_GE(caixas.size(), 2u);
    EXPECT_EQ(caixas[0].text, "Deseja imprimir a nota promissória referente à 1ª parcela?");
    for (size_t i = 1; i < caixas.size(); ++i) EXPECT_EQ(caixas[i].text.find("Deseja"), std::string::npos);
    EXPECT_NE(caixas.back().text.find("141"), std::string::npos);
    EXPECT_TRUE(Textos().empty());
}
