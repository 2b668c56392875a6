// Managerial reports, TEF receipts, the cutter and the paper sensor, through
// the library's exports against the simulated Daruma printer, with a test
// thread standing in for the TEF manager.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "printer/core/AcessaRegistry.h"
#include "printer/core/testing/TesteTEF.h"
#include "printer/drivers/daruma/testing/DarumaTeste.h"

using namespace daruma_teste;

namespace {

const char* const kNaoResponde = "A impressora fiscal não está respondendo, tentar imprimir novamente?";
const char* const kGerenciador = "Gerenciador Padrão não está ativo!";
const char* const kTituloStatus = "Tovra ECF - Status Impressora Fiscal";
constexpr char kRedeTEF = 2;

using lumeta_teste::CaixasComGancho;
using lumeta_teste::Ocorrencias;

// Prints through the exports, which answer true where the driver returns 0. The message boxes go
// to a backend of its own, with a hook that runs when a box is shown, so a test can change the
// printer or the manager while the operator is being asked.
class DarumaRelatorio : public CTesteComprovanteTEF<DarumaTeste> {
protected:
    // The export takes writable char pointers, so the path is copied with its terminator. The flag
    // becomes jaAberto: false prints in the linked receipt, true in a managerial report.
    bool Imprime(bool gerencial = false) {
        char forma[] = "Cartão Crédito", valor[] = "1000";
        std::vector<char> arquivo(m_comprovante.begin(), m_comprovante.end());
        arquivo.push_back('\0');
        return ImprimeTEF(nullptr, kRedeTEF, arquivo.data(), forma, gerencial, valor);
    }

    // Counts the boxes whose whole text is equal; a box that merely contains the text is not
    // counted.
    size_t Caixas(const std::string& texto) {
        size_t n = 0;
        for (const auto& c : m_caixasGancho->shown()) n += c.text == texto;
        return n;
    }

    // Must stay above m_usoGancho, whose initializer uses it. Both are built after the base
    // fixture's own backend, so this one receives the boxes.
    std::shared_ptr<CaixasComGancho> m_caixasGancho = std::make_shared<CaixasComGancho>();
    ScopedMessageBoxBackend m_usoGancho{m_caixasGancho};
};

TEST_F(DarumaRelatorio, ListaCadastroEBuscaDeRelatoriosGerenciais) {
    std::vector<std::string> nomes;
    ASSERT_TRUE(RetornaRelatoriosGerenciais(nomes));
    ASSERT_GE(nomes.size(), 2u);
    EXPECT_EQ(nomes[0], "RELATORIO GERAL");
    EXPECT_EQ(nomes[1], "");
    // The list includes the unnamed places, so its size is the printer's capacity and not the
    // number of reports registered.
    const size_t lugares = nomes.size();

    BYTE indice = 0;
    ASSERT_TRUE(CadastraRelatorioGerencial(std::string("relatorio geral"), indice));
    EXPECT_EQ(indice, 1);
    ASSERT_TRUE(CadastraRelatorioGerencial(std::string("TEF"), indice));
    EXPECT_EQ(indice, 2);
    // Names are compared without regard to case: "Tef" finds the "TEF" at index 2, takes no new
    // place and leaves the first spelling in the list.
    ASSERT_TRUE(CadastraRelatorioGerencial(std::string("Tef"), indice));
    EXPECT_EQ(indice, 2);
    ASSERT_TRUE(RetornaRelatoriosGerenciais(nomes));
    EXPECT_EQ(nomes.size(), lugares);
    EXPECT_EQ(nomes[1], "TEF");

    ASSERT_TRUE(BuscaIndiceRelatorioGerencial("tef", indice));
    EXPECT_EQ(indice, 2);
    // A name that is not found is still a successful search, told apart by index 255. An empty
    // name fails, and it too sets the index to 255.
    ASSERT_TRUE(BuscaIndiceRelatorioGerencial("NAO EXISTE", indice));
    EXPECT_EQ(indice, 255);
    indice = 0;
    EXPECT_FALSE(BuscaIndiceRelatorioGerencial("", indice));
    EXPECT_EQ(indice, 255);

    // Every place taken: a new name has nowhere to go.
    for (size_t i = 3; i <= lugares; ++i)
        ASSERT_TRUE(CadastraRelatorioGerencial(std::string("REL ") + std::to_string(i), indice)) << i;
    // Places 1 and 2 were taken above, so the loop fills 3 onwards and its last index equals the
    // number of places.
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
    // With the report already closed there is nothing left to close, and the call fails.
    EXPECT_FALSE(FechaRelatorioGerencial());
}

TEST_F(DarumaRelatorio, GuilhotinaESensorDePapel) {
    EXPECT_TRUE(AcionaGuilhotina(true));
    EXPECT_TRUE(AcionaGuilhotina(false));
    // Removes the export from the framework, so the driver's lookup finds no entry and the call
    // returns failure instead of calling through null.
    Controle("missing eAcionarGuilhotina_ECF_Daruma\n");
    EXPECT_FALSE(AcionaGuilhotina(true));
}

TEST_F(DarumaRelatorio, ComprovanteTEFNoVinculado) {
    CupomPagoComCartao();
    ASSERT_TRUE(Imprime());
    // One occurrence of each line, together with no managerial report, no box and no wait, shows
    // that no restart took place.
    const std::string fita = Fita();
    for (const char* linha : {"LINHA UM", "LINHA DOIS", "LINHA TRES"}) EXPECT_EQ(Ocorrencias(fita, linha), 1u) << linha;
    EXPECT_EQ(Texto(ContadorComprovantesCredito), "0001");
    EXPECT_EQ(Texto(ContadorRelatoriosGerenciais), "000000");
    EXPECT_EQ(m_caixasGancho->count(), 0u);
    EXPECT_FALSE(InputBlocked());
    EXPECT_TRUE(Esperas().empty());
}

TEST_F(DarumaRelatorio, ComprovanteTEFEmRelatorioGerencial) {
    // Needs no coupon paid by card, because the linked receipt is not opened when the flag is
    // true.
    ASSERT_TRUE(Imprime(true));
    EXPECT_EQ(Ocorrencias(Fita(), "LINHA DOIS"), 1u);
    EXPECT_EQ(Texto(ContadorRelatoriosGerenciais), "000001");
    EXPECT_EQ(Texto(ContadorComprovantesCredito), "0000");
    EXPECT_FALSE(InputBlocked());
}

TEST_F(DarumaRelatorio, LinhaRecusadaPerguntaERecomecaNoRelatorio) {
    CupomPagoComCartao();
    // Only the first line's print call is refused. That line never reached the tape, so after the
    // restart it still counts once.
    Controle("fail iCCDImprimirTexto_ECF_Daruma -1 once\n");
    m_caixasGancho->QueueAnswer(IDYES);
    ASSERT_TRUE(Imprime());
    const auto caixas = m_caixasGancho->shown();
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].text, kNaoResponde);
    EXPECT_EQ(caixas[0].caption, kTituloStatus);
    EXPECT_EQ(caixas[0].type, MB_YESNO | MB_ICONWARNING | MB_SYSTEMMODAL);
    // The printing that needs no restart waits for nothing, so this single wait of 8000 ms belongs
    // to the restart.
    EXPECT_EQ(Esperas(), (std::vector<DWORD>{8000}));
    // Every line once, in the managerial report that the restart opened.
    const std::string fita = Fita();
    for (const char* linha : {"LINHA UM", "LINHA DOIS", "LINHA TRES"}) EXPECT_EQ(Ocorrencias(fita, linha), 1u) << linha;
    EXPECT_EQ(Texto(ContadorRelatoriosGerenciais), "000001");
    EXPECT_FALSE(InputBlocked());
}

TEST_F(DarumaRelatorio, DesistenciaEsperaOGerenciadorEDestrava) {
    IniciaGerenciador();
    // Active before the operator gives up, so the wait for the manager ends without a warning.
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
    // The manager comes back while its first warning is on screen, so the answer OK leads to a
    // check that succeeds and no second warning appears.
    m_caixasGancho->aoMostrar = [this](const std::string& texto, const std::string&, UINT) {
        if (texto == kGerenciador) m_gpAtivo = true;   // the operator starts the manager
    };
    // The answers are taken in order: No to printing again, then OK to the warning about the
    // manager.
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
    // Cancel on the first warning ends the wait although the manager is still away.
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
    // The warning repeats, but a bounded number of times: the call returns by itself with the
    // keyboard free even if OK is the answer to each one.
    EXPECT_GT(Caixas(kGerenciador), 1u);
    EXPECT_FALSE(InputBlocked());
}

TEST_F(DarumaRelatorio, PapelAcabadoPerguntaComOStatus) {
    CupomPagoComCartao();
    // The status cannot be asked, and the paper sensor finds the paper out
    // (byte 3, bit 0).
    Controle("status 3 1\nfail rStatusImpressora_ECF_Daruma 0 once\n");
    // Rewriting the control file while the box is open clears the paper bit before the restart.
    // The status failure was for one call only, so it was spent by the status text and the sensor
    // query right after it got through.
    m_caixasGancho->aoMostrar = [this](const std::string& texto, const std::string&, UINT) {
        if (texto.find("Troque a bobina") != std::string::npos) Controle("");   // new paper
    };
    m_caixasGancho->QueueAnswer(IDYES);
    ASSERT_TRUE(Imprime());
    const auto caixas = m_caixasGancho->shown();
    ASSERT_EQ(caixas.size(), 1u);
    // The text starts with the line breaks because the status that should precede them could not
    // be read and is empty.
    EXPECT_EQ(caixas[0].text,
              "\n\r\n\rOrientação: Troque a bobina de papel para concluir o processo...\n\r\n\rTentar novamente? ");
    EXPECT_EQ(caixas[0].caption, kTituloStatus);
    EXPECT_EQ(Ocorrencias(Fita(), "LINHA UM"), 1u);
    EXPECT_FALSE(InputBlocked());
}

// Both cases stop before the linked receipt is opened, which is why its counter stays at zero
// although a coupon paid by card is waiting.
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
    // All the lines are printed, yet the result is failure: the close of the document that holds
    // the receipt decides.
    Controle("fail iCCDFechar_ECF_Daruma -1 once\n");
    EXPECT_FALSE(Imprime());
    EXPECT_FALSE(InputBlocked());
}

}  // namespace
