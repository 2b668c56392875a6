// Managerial reports, TEF receipts, the cutter and the paper sensor, through
// the library's exports against the simulated Daruma printer, with a test
// thread standing in for the TEF manager.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "printer/core/AcessaRegistry.h"
#include "printer/drivers/daruma/DarumaTeste.h"

using namespace daruma_teste;

namespace {

const char* const kNaoResponde = "A impressora fiscal não está respondendo, tentar imprimir novamente?";
const char* const kGerenciador = "Gerenciador Padrão não está ativo!";
const char* const kTituloStatus = "Tovra ECF - Status Impressora Fiscal";
constexpr char kRedeTEF = 2;

size_t Ocorrencias(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

// Message boxes answered from the queue; a hook sees each text first.
class CaixasComGancho : public ScriptedMessageBox {
public:
    std::function<void(const std::string&)> m_gancho;
    int Show(const std::string& text, const std::string& caption, UINT type) override {
        if (m_gancho) m_gancho(text);
        return ScriptedMessageBox::Show(text, caption, type);
    }
};

class DarumaRelatorio : public DarumaTeste {
protected:
    void SetUp() override {
        DarumaTeste::SetUp();
        CAcessaRegistry registro;
        registro.SetDirTEFRegistry(kSubchaveDiretoriosTEF, "", "", "", "", "", "", "", "", true);
        m_pedidoGP = PastaTEFLocal(PastasTEFPadrao()[4]);
        m_respostaGP = PastaTEFLocal(PastasTEFPadrao()[5]);
        std::filesystem::create_directories(m_pedidoGP);
        std::filesystem::create_directories(m_respostaGP);
        m_comprovante = ZtPath("comprovante.txt");
        GravaArquivo(m_comprovante, "LINHA UM\r\nLINHA DOIS\r\nLINHA TRES\r\n");
    }
    void TearDown() override {
        m_fim = true;
        if (m_gp.joinable()) m_gp.join();
        DarumaTeste::TearDown();
    }

    // A closed coupon paid with a card, as before a TEF receipt.
    void CupomPagoComCartao() {
        ASSERT_TRUE(AbreCupom("", "", ""));
        auto item = Item("1", "ARROZ", "01", 100000, 10000, 0);
        ASSERT_TRUE(VendeItem(item));
        ASSERT_TRUE(IniciaFechamentoCupom(false, true, Reais(0)));
        char forma[] = "Cartao Credito", valor[] = "1000", vazio[] = "";
        ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma, valor, vazio));
        ASSERT_TRUE(TerminaFechamentoCupom(vazio));
    }

    bool Imprime(bool gerencial = false) {
        char forma[] = "Cartao Credito", valor[] = "1000";
        std::vector<char> arquivo(m_comprovante.begin(), m_comprovante.end());
        arquivo.push_back('\0');
        return ImprimeTEF(nullptr, kRedeTEF, arquivo.data(), forma, gerencial, valor);
    }

    // The TEF manager: answers the activity check while `m_gpAtivo` is set.
    void IniciaGerenciador() {
        m_gp = std::thread([this] {
            const std::string pedido = m_pedidoGP + "IntPos.001";
            const std::string status = m_respostaGP + "IntPos.sts";
            while (!m_fim) {
                if (m_gpAtivo && Existe(pedido) && !Existe(status)) GravaArquivo(status, "000-000 = ATV\r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // The check's one-second waits: while the manager is up, a wait lasts
        // until it has answered (or a generous bound), so no timing luck counts.
        m_aoEsperar = [this](DWORD ms) {
            if (ms != 1000 || !m_gpAtivo) return;
            for (int i = 0; i < 5000 && !Existe(m_respostaGP + "IntPos.sts"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }

    size_t Caixas(const std::string& texto) {
        size_t n = 0;
        for (const auto& c : m_caixasGancho->shown()) n += c.text == texto;
        return n;
    }

    std::shared_ptr<CaixasComGancho> m_caixasGancho = std::make_shared<CaixasComGancho>();
    ScopedMessageBoxBackend m_usoGancho{m_caixasGancho};
    std::string m_comprovante, m_pedidoGP, m_respostaGP;
    std::thread m_gp;
    std::atomic<bool> m_gpAtivo{false}, m_fim{false};
};

TEST_F(DarumaRelatorio, ListaCadastroEBuscaDeRelatoriosGerenciais) {
    std::vector<std::string> nomes;
    ASSERT_TRUE(RetornaRelatoriosGerenciais(nomes));
    ASSERT_GE(nomes.size(), 2u);
    EXPECT_EQ(nomes[0], "RELATORIO GERAL");
    EXPECT_EQ(nomes[1], "");
    const size_t lugares = nomes.size();

    BYTE indice = 0;
    ASSERT_TRUE(CadastraRelatorioGerencial(std::string("relatorio geral"), indice));
    EXPECT_EQ(indice, 1);
    ASSERT_TRUE(CadastraRelatorioGerencial(std::string("TEF"), indice));
    EXPECT_EQ(indice, 2);
    ASSERT_TRUE(CadastraRelatorioGerencial(std::string("Tef"), indice));
    EXPECT_EQ(indice, 2);
    ASSERT_TRUE(RetornaRelatoriosGerenciais(nomes));
    EXPECT_EQ(nomes.size(), lugares);
    EXPECT_EQ(nomes[1], "TEF");

    ASSERT_TRUE(BuscaIndiceRelatorioGerencial("tef", indice));
    EXPECT_EQ(indice, 2);
    ASSERT_TRUE(BuscaIndiceRelatorioGerencial("NAO EXISTE", indice));
    EXPECT_EQ(indice, 255);
    indice = 0;
    EXPECT_FALSE(BuscaIndiceRelatorioGerencial("", indice));
    EXPECT_EQ(indice, 255);

    // Every place taken: a new name has nowhere to go.
    for (size_t i = 3; i <= lugares; ++i)
        ASSERT_TRUE(CadastraRelatorioGerencial(std::string("REL ") + std::to_string(i), indice)) << i;
    EXPECT_EQ(indice, lugares);
    EXPECT_FALSE(CadastraRelatorioGerencial(std::string("SEM LUGAR"), indice));
    EXPECT_EQ(indice, 255);
}

TEST_F(DarumaRelatorio, RelatorioGerencialImpresso) {
    BYTE indice = 0;
    ASSERT_TRUE(CadastraRelatorioGerencial(std::string("CAIXA"), indice));
    ASSERT_TRUE(AbreRelatorioGerencial(indice));
    char texto[] = "LINHA DO RELATORIO";
    ASSERT_TRUE(RelatorioGerencial(texto));
    ASSERT_TRUE(FechaRelatorioGerencial());
    EXPECT_NE(Fita().find("LINHA DO RELATORIO"), std::string::npos);
    EXPECT_EQ(Texto(ContadorRelatoriosGerenciais), "000001");
    EXPECT_FALSE(FechaRelatorioGerencial());
}

TEST_F(DarumaRelatorio, GuilhotinaESensorDePapel) {
    EXPECT_TRUE(AcionaGuilhotina(true));
    EXPECT_TRUE(AcionaGuilhotina(false));
    Controle("missing eAcionarGuilhotina_ECF_Daruma\n");
    EXPECT_FALSE(AcionaGuilhotina(true));
}

TEST_F(DarumaRelatorio, ComprovanteTEFNoVinculado) {
    CupomPagoComCartao();
    ASSERT_TRUE(Imprime());
    const std::string fita = Fita();
    for (const char* linha : {"LINHA UM", "LINHA DOIS", "LINHA TRES"}) EXPECT_EQ(Ocorrencias(fita, linha), 1u) << linha;
    EXPECT_EQ(Texto(ContadorComprovantesCredito), "0001");
    EXPECT_EQ(Texto(ContadorRelatoriosGerenciais), "000000");
    EXPECT_EQ(m_caixasGancho->count(), 0u);
    EXPECT_FALSE(InputBlocked());
    EXPECT_TRUE(Esperas().empty());
}

TEST_F(DarumaRelatorio, ComprovanteTEFEmRelatorioGerencial) {
    ASSERT_TRUE(Imprime(true));
    EXPECT_EQ(Ocorrencias(Fita(), "LINHA DOIS"), 1u);
    EXPECT_EQ(Texto(ContadorRelatoriosGerenciais), "000001");
    EXPECT_EQ(Texto(ContadorComprovantesCredito), "0000");
    EXPECT_FALSE(InputBlocked());
}

TEST_F(DarumaRelatorio, LinhaRecusadaPerguntaERecomecaNoRelatorio) {
    CupomPagoComCartao();
    Controle("fail iCCDImprimirTexto_ECF_Daruma -1 once\n");
    m_caixasGancho->QueueAnswer(IDYES);
    ASSERT_TRUE(Imprime());
    const auto caixas = m_caixasGancho->shown();
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].text, kNaoResponde);
    EXPECT_EQ(caixas[0].caption, kTituloStatus);
    EXPECT_EQ(caixas[0].type, MB_YESNO | MB_ICONWARNING | MB_SYSTEMMODAL);
    EXPECT_EQ(Esperas(), (std::vector<DWORD>{8000}));
    // Every line once, in the managerial report that the restart opened.
    const std::string fita = Fita();
    for (const char* linha : {"LINHA UM", "LINHA DOIS", "LINHA TRES"}) EXPECT_EQ(Ocorrencias(fita, linha), 1u) << linha;
    EXPECT_EQ(Texto(ContadorRelatoriosGerenciais), "000001");
    EXPECT_FALSE(InputBlocked());
}

TEST_F(DarumaRelatorio, DesistenciaEsperaOGerenciadorEDestrava) {
    IniciaGerenciador();
    m_gpAtivo = true;
    CupomPagoComCartao();
    Controle("fail iCCDImprimirTexto_ECF_Daruma -1 always\n");
    m_caixasGancho->QueueAnswer(IDNO);
    EXPECT_FALSE(Imprime());
    EXPECT_EQ(Caixas(kNaoResponde), 1u);
    EXPECT_EQ(Caixas(kGerenciador), 0u);
    EXPECT_FALSE(InputBlocked());
}

TEST_F(DarumaRelatorio, GerenciadorForaDoArAvisaAteVoltar) {
    IniciaGerenciador();
    CupomPagoComCartao();
    Controle("fail iCCDImprimirTexto_ECF_Daruma -1 always\n");
    m_caixasGancho->m_gancho = [this](const std::string& texto) {
        if (texto == kGerenciador) m_gpAtivo = true;   // the operator starts the manager
    };
    m_caixasGancho->QueueAnswer(IDNO);
    m_caixasGancho->QueueAnswer(IDOK);
    EXPECT_FALSE(Imprime());
    EXPECT_EQ(Caixas(kGerenciador), 1u);
    const auto caixas = m_caixasGancho->shown();
    EXPECT_EQ(caixas.back().caption, "Tovra ECF");
    EXPECT_FALSE(InputBlocked());
}

TEST_F(DarumaRelatorio, OperadorDeixaDeEsperarOGerenciador) {
    IniciaGerenciador();
    CupomPagoComCartao();
    Controle("fail iCCDImprimirTexto_ECF_Daruma -1 always\n");
    m_caixasGancho->QueueAnswer(IDNO);
    m_caixasGancho->QueueAnswer(IDCANCEL);
    EXPECT_FALSE(Imprime());
    EXPECT_EQ(Caixas(kGerenciador), 1u);
    EXPECT_FALSE(InputBlocked());
}

TEST_F(DarumaRelatorio, GerenciadorQueNuncaVoltaNaoPrendeOCaixa) {
    IniciaGerenciador();
    CupomPagoComCartao();
    Controle("fail iCCDImprimirTexto_ECF_Daruma -1 always\n");
    m_caixasGancho->QueueAnswer(IDNO);   // then every warning gets its default OK
    EXPECT_FALSE(Imprime());
    EXPECT_GT(Caixas(kGerenciador), 1u);
    EXPECT_FALSE(InputBlocked());
}

TEST_F(DarumaRelatorio, PapelAcabadoPerguntaComOStatus) {
    CupomPagoComCartao();
    // The status cannot be asked, and the paper sensor finds the paper out
    // (byte 3, bit 0).
    Controle("status 3 1\nfail rStatusImpressora_ECF_Daruma 0 once\n");
    m_caixasGancho->m_gancho = [this](const std::string& texto) {
        if (texto.find("Troque a bobina") != std::string::npos) Controle("");   // new paper
    };
    m_caixasGancho->QueueAnswer(IDYES);
    ASSERT_TRUE(Imprime());
    const auto caixas = m_caixasGancho->shown();
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].text,
              "\n\r\n\rOrientação: Troque a bobina de papel para concluir o processo...\n\r\n\rTentar novamente? ");
    EXPECT_EQ(caixas[0].caption, kTituloStatus);
    EXPECT_EQ(Ocorrencias(Fita(), "LINHA UM"), 1u);
    EXPECT_FALSE(InputBlocked());
}

TEST_F(DarumaRelatorio, ComprovanteVazioOuAusenteFalhaSemAbrirNada) {
    CupomPagoComCartao();
    GravaArquivo(m_comprovante, "");
    EXPECT_FALSE(Imprime());
    EXPECT_FALSE(InputBlocked());
    std::filesystem::remove(m_comprovante);
    EXPECT_FALSE(Imprime());
    EXPECT_FALSE(InputBlocked());
    EXPECT_EQ(Texto(ContadorComprovantesCredito), "0000");
    EXPECT_EQ(m_caixasGancho->count(), 0u);
}

TEST_F(DarumaRelatorio, VinculadoQueNaoAbreFalhaDestravado) {
    // No coupon paid with the card: the printer refuses the linked receipt.
    EXPECT_FALSE(Imprime());
    EXPECT_FALSE(InputBlocked());
    EXPECT_EQ(m_caixasGancho->count(), 0u);
}

TEST_F(DarumaRelatorio, VinculadoQueNaoFechaNaoEComprovanteImpresso) {
    CupomPagoComCartao();
    Controle("fail iCCDFechar_ECF_Daruma -1 once\n");
    EXPECT_FALSE(Imprime());
    EXPECT_FALSE(InputBlocked());
}

}  // namespace
