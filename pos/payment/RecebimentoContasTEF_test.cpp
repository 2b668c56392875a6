// Bill payment by TEF against the simulated Bematech printer and the
// simulated TEF manager, both driven from the test's own waits.
#include <filesystem>

#include "foundation/errors/ZTMensagem.h"

#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/testing/TesteImpressoraTEF.h"

using tef_teste::Existe;
using tef_teste::Grava;
using tef_teste::Le;

namespace {

// Has to match the line break the fake screen returns, LF before CR, because the receipt file is
// compared byte for byte.
const std::string kQ = "\n\r";

// A sales screen whose line break is asked for just before the receipt file
// is written: it can spoil the file at that moment.
class TelaQueEstragaRecibo : public CTelaVendaFalsa {
public:
    std::string arquivo;
    // The payment asks for the line break as an argument of the call that writes the receipt, so
    // the file is replaced by a directory after the approval and before the write. An empty
    // `arquivo` leaves the disk alone.
    const std::string& GetQuebraLinha() const override {
        if (!arquivo.empty()) {
            std::filesystem::remove(arquivo);
            std::filesystem::create_directories(arquivo);   // cannot be opened as a file any more
        }
        return CTelaVendaFalsa::GetQuebraLinha();
    }
};

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Ocorrencias(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

}  // namespace

using RecebimentoContasTeste = TesteImpressoraTEF;

TEST_F(RecebimentoContasTeste, ImpressoEConfirmado) {
    Controle("aprova\n");
    // The tape may already hold text from the set-up; only what comes after this mark belongs to
    // the payment.
    const size_t antes = Fita().size();
    CVendaroPagamento pagamento(m_tela, m_controle);
    ASSERT_TRUE(pagamento.RecebimentoContasTEF(CZTCurrencyEx(), true));

    // Requests with an operation line do not begin with 001-000, so the prefix picks out the
    // bill's own. If none matches, the string stays empty and the searches below fail.
    std::string pedido;   // the one request without an operation line
    for (const auto& p : m_pedidos)
        if (p.rfind("001-000", 0) == 0) pedido = p;
    // The same document number goes out twice, padded to ten digits here and plain in 002-000.
    EXPECT_NE(pedido.find("001-000 = 0000000124\r\n"), std::string::npos) << pedido;
    EXPECT_NE(pedido.find("002-000 = 124\r\n"), std::string::npos);
    // A zero amount is formatted as 0,00 and loses its comma, which leaves three digits.
    EXPECT_NE(pedido.find("003-000 = 000\r\n"), std::string::npos);
    EXPECT_EQ(pedido.find("000-000"), std::string::npos);   // no operation line
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "CONFIRMADA"}));

    const std::string impresso = Fita().substr(antes);
    // Two copies of both ways, in a managerial report.
    EXPECT_EQ(Ocorrencias(impresso, "COMPROVANTE TEF SIMULADO - VIA DO ESTABELECIMENTO"), 2u) << impresso;
    EXPECT_EQ(Ocorrencias(impresso, "COMPROVANTE TEF SIMULADO - VIA DO CLIENTE"), 2u);
    char relatorios[16] = {};
    ASSERT_TRUE(ContadorRelatoriosGerenciais(relatorios));
    EXPECT_STREQ(relatorios, "000001");
    // The count, module, receipt and reply are all back to their empty state, so the next start
    // finds no transaction to recover.
    EXPECT_EQ(RecuperaTEFRegistry("QtdTEF", 0), "0");
    EXPECT_EQ(RecuperaTEFRegistry("ModuloTEF", 0), "0");
    EXPECT_EQ(RecuperaTEFRegistry("TEF-Impressao-1", 0), "");
    EXPECT_EQ(RecuperaTEFRegistry("TEF-Resposta-1", 0), "");
    EXPECT_EQ(m_caixas->count(), 0u) << m_caixas->Texts();
}

TEST_F(RecebimentoContasTeste, ArquivoDoReciboComDuasVias) {
    Controle("aprova\n");
    std::string recibo, gravado;
    // The file and the registry entry are gone once the payment ends, so both are caught from
    // inside a wait, while one transaction is pending. A line break in the file shows that the two
    // copies were written, and the first capture is kept.
    m_aoEsperar = [this, &recibo, &gravado] {
        if (gravado.empty() && RecuperaTEFRegistry("QtdTEF", 0) == "1") {
            const std::string r = Recibo();
            if (r.find(kQ) != std::string::npos) {
                gravado = r;
                recibo = RecuperaTEFRegistry("TEF-Impressao-1", 0);
            }
        }
    };
    CVendaroPagamento pagamento(m_tela, m_controle);
    ASSERT_TRUE(pagamento.RecebimentoContasTEF(CZTCurrencyEx(), true));
    // An empty receipt would mean that the hook never caught the file, and the comparison below
    // would prove nothing.
    ASSERT_FALSE(recibo.empty());
    EXPECT_EQ(gravado, recibo + kQ + kQ + kQ + kQ + kQ + recibo + kQ + kQ + kQ);
}

// A refusal must leave no trace: the tape does not grow, the ledger has no entry, no confirmation
// is requested and no receipt file appears.
TEST_F(RecebimentoContasTeste, RecusadoNadaImpressoNemConfirmado) {
    Controle("recusa\n");
    const size_t antes = Fita().size();
    CVendaroPagamento pagamento(m_tela, m_controle);
    EXPECT_FALSE(pagamento.RecebimentoContasTEF(CZTCurrencyEx(), true));
    EXPECT_EQ(Fita().size(), antes);
    EXPECT_TRUE(Razao().empty());
    EXPECT_TRUE(Pedido("CNF").empty());
    EXPECT_EQ(Recibo(), "");   // never written
}

TEST_F(RecebimentoContasTeste, ReciboQueNaoAbreDesfazAntesDaMensagem) {
    TelaQueEstragaRecibo tela;
    // Must be the very path the payment writes its receipt to, or the write would succeed and the
    // failure would not be exercised.
    tela.arquivo = m_raiz.path() + "c/EMOPERTEF.TXT";
    Controle("aprova\n");
    const size_t antes = Fita().size();
    {
        CVendaroPagamento pagamento(tela, m_controle);
        EXPECT_FALSE(pagamento.RecebimentoContasTEF(CZTCurrencyEx(), true));
        // A directory now stands where the receipt file belongs; it is removed so that the path is
        // free again.
        std::filesystem::remove_all(tela.arquivo);
    }
    // The approval was undone although nothing reached the printer.
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "DESFEITA"}));
    EXPECT_EQ(Fita().size(), antes);
    ASSERT_GE(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(259, "JQ"));
    EXPECT_EQ(RecuperaTEFRegistry("QtdTEF", 0), "0");
}

TEST_F(RecebimentoContasTeste, FalhaDeImpressaoDesfazEFechaORelatorio) {
    Controle("aprova\n");
    // The report command fails on each call, so a retry cannot rescue the print and the payment
    // has to go through the undoing.
    ImpressoraControle("fail Bematech_FI_RelatorioGerencialTEF -27 always\n");
    // No to the questions raised, so that no retry loop keeps the test running.
    m_perguntas->answers = {IDNO, IDNO, IDNO, IDNO};
    CVendaroPagamento pagamento(m_tela, m_controle);
    EXPECT_FALSE(pagamento.RecebimentoContasTEF(CZTCurrencyEx(), true));
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "DESFEITA"}));
    EXPECT_TRUE(Pedido("CNF").empty());
    // Recovered: nothing left for the start-up check.
    EXPECT_EQ(RecuperaTEFRegistry("QtdTEF", 0), "0");
    ImpressoraControle("");
    // A fresh object for the same module sees what the start-up would see, once the printer has
    // been put back to normal.
    CVendaroTEF tef(&m_tela, 2);
    EXPECT_FALSE(tef.HaPendente());
}

// The printer is checked before anything else, so a single No ends the payment before any request
// reaches the manager.
TEST_F(RecebimentoContasTeste, ImpressoraMudaENaoNadaPedido) {
    ImpressoraControle("silent\n");
    m_perguntas->answers = {IDNO};
    CVendaroPagamento pagamento(m_tela, m_controle);
    EXPECT_FALSE(pagamento.RecebimentoContasTEF(CZTCurrencyEx(), true));
    ASSERT_EQ(m_perguntas->asked.size(), 1u);
    EXPECT_EQ(m_perguntas->asked[0], "Impressora não responde. Tentar novamente?");
    EXPECT_TRUE(m_pedidos.empty());
    EXPECT_TRUE(Razao().empty());
}

// With `executa` false the call succeeds on the printer check alone; no approval is set up here
// because none may be asked for.
TEST_F(RecebimentoContasTeste, SemExecutarSoVerificaAImpressora) {
    CVendaroPagamento pagamento(m_tela, m_controle);
    EXPECT_TRUE(pagamento.RecebimentoContasTEF(CZTCurrencyEx(), false));
    EXPECT_TRUE(m_pedidos.empty());
}
