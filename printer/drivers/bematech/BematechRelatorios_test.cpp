// Managerial reports, TEF receipts, the cutter, the paper sensor and cheques,
// through the library's exports against the simulated Bematech printer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "printer/core/AcessaRegistry.h"
#include "printer/core/testing/TesteTEF.h"
#include "printer/drivers/bematech/Bematech.h"
#include "printer/drivers/bematech/testing/BematechTeste.h"

using namespace bematech_teste;

namespace {

const char* const kTitulo = "Tovra ECF - Status Impressora Fiscal";
const char* const kNaoResponde = "A impressora fiscal não está respondendo, tentar imprimir novamente?";
const char* const kGerenciador = "Gerenciador Padrão não está ativo!";
constexpr char kRedeTecBan = 2;

using lumeta_teste::CaixasComGancho;
using lumeta_teste::Ocorrencias;

class BematechRelatorio : public CTesteComprovanteTEF<BematechTeste> {
protected:
    bool Imprime(bool gerencial = false) {
        char forma[] = "Cartão Crédito", valor[] = "";
        std::vector<char> arquivo(m_comprovante.begin(), m_comprovante.end());
        arquivo.push_back('\0');
        return ImprimeTEF(nullptr, kRedeTecBan, arquivo.data(), forma, gerencial, valor);
    }

    // Line 1 sees no status (both status reads are answered without one),
    // line 2 sees the paper out.
    void PapelAcabaNaSegundaLinha() {
        Controle("status 128 0\nfail Bematech_FI_RetornoImpressora 0 once\nfail Bematech_FI_RetornoImpressoraMFD 0 once\n");
    }
};

// The paper runs out under line 2 (the status read before it answered
// without one, the line refused): the operator is told to change the paper,
// not that the printer does not answer, and the receipt prints again.
TEST_F(BematechRelatorio, PapelAcabaDuranteALinhaPedeATrocaDaBobina) {
    CupomPagoComCartao();
    // The paper sensor's reading fails before lines 1 and 2; line 2 is refused.
    Controle("status 128 0\nfail Bematech_FI_RetornoImpressoraMFD 0 2\n"
             "fail Bematech_FI_UsaComprovanteNaoFiscalVinculadoTEF -27 once after 1\n");
    m_caixas->QueueAnswer(IDYES);
    m_aoEsperar = [this](DWORD ms) {
        if (ms == 8000) Controle("");   // the operator changed the roll
    };
    ASSERT_TRUE(Imprime());
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_NE(m_caixas->last().text.find("Troque a bobina de papel"), std::string::npos) << m_caixas->last().text;
    EXPECT_FALSE(InputBlocked());
}

TEST_F(BematechRelatorio, ComprovanteDeTresLinhasNoVinculado) {
    CupomPagoComCartao();
    const size_t antes = Fita().size();
    ASSERT_TRUE(Imprime());
    const std::string impresso = Fita().substr(antes);
    const size_t um = impresso.find("LINHA UM"), dois = impresso.find("LINHA DOIS"), tres = impresso.find("LINHA TRES");
    ASSERT_NE(um, std::string::npos);
    EXPECT_LT(um, dois);
    EXPECT_LT(dois, tres);
    EXPECT_NE(tres, std::string::npos);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA UM"), 1u);
    EXPECT_EQ(m_caixas->count(), 0u);
    EXPECT_FALSE(InputBlocked());
    // The linked receipt was closed with the receipt: nothing is left open.
    EXPECT_FALSE(FechaComprovanteNaoFiscalVinculado());
    EXPECT_EQ(Texto(ContadorComprovantesCredito), "0001");
    EXPECT_EQ(Texto(ContadorRelatoriosGerenciais), "000000");
}

// A receipt whose linked receipt the printer will not close is no printed
// receipt: the driver answers false, with the keyboard free and the receipt
// still open on the printer for the caller's cleanup.
TEST_F(BematechRelatorio, VinculadoQueNaoFechaNaoEComprovanteImpresso) {
    CupomPagoComCartao();
    Controle("fail Bematech_FI_FechaComprovanteNaoFiscalVinculado 0 once\n");
    EXPECT_FALSE(Imprime());
    EXPECT_FALSE(InputBlocked());
    EXPECT_EQ(m_caixas->count(), 0u);
    EXPECT_TRUE(FechaComprovanteNaoFiscalVinculado());
}

TEST_F(BematechRelatorio, ComprovanteNoRelatorioGerencial) {
    const size_t antes = Fita().size();
    ASSERT_TRUE(Imprime(true));
    EXPECT_NE(Fita().substr(antes).find("LINHA TRES"), std::string::npos);
    EXPECT_EQ(Texto(ContadorRelatoriosGerenciais), "000001");
    EXPECT_EQ(Texto(ContadorComprovantesCredito), "0000");
}

TEST_F(BematechRelatorio, PapelAcabaNaSegundaLinhaEOOperadorTentaDeNovo) {
    CupomPagoComCartao();
    PapelAcabaNaSegundaLinha();
    m_caixas->QueueAnswer(IDYES);
    m_aoEsperar = [this](DWORD ms) {
        if (ms == 8000) Controle("");   // the operator changed the roll
    };
    const size_t antes = Fita().size();
    ASSERT_TRUE(Imprime());

    ASSERT_EQ(m_caixas->count(), 1u);
    const auto caixa = m_caixas->last();
    EXPECT_EQ(caixa.caption, kTitulo);
    EXPECT_EQ(caixa.type, MB_YESNO | MB_ICONWARNING | MB_SYSTEMMODAL);
    EXPECT_EQ(caixa.text.substr(0, 9), "ACK = 6\r\n");
    EXPECT_NE(caixa.text.find("Status 1 = 128"), std::string::npos);
    EXPECT_NE(caixa.text.find("Fim de Papel\r\n\n\r\n\rOrientação: Troque a bobina de papel para concluir o "
                              "processo..\n\r\n\rTentar novamente? "),
              std::string::npos);
    EXPECT_EQ(Esperas(), (std::vector<DWORD>{8000}));
    // Line 1 in the linked receipt, then the whole receipt again in a managerial report.
    const std::string impresso = Fita().substr(antes);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA UM"), 2u);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA DOIS"), 1u);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA TRES"), 1u);
    EXPECT_GT(impresso.find("LINHA DOIS"), impresso.rfind("LINHA UM"));
    EXPECT_EQ(Texto(ContadorRelatoriosGerenciais), "000001");
    EXPECT_FALSE(InputBlocked());
}

TEST_F(BematechRelatorio, DesistenciaEsperaOGerenciadorEFalhaComTecladoLiberado) {
    CupomPagoComCartao();
    IniciaGerenciador();
    auto caixas = std::make_shared<CaixasComGancho>();
    ScopedMessageBoxBackend uso(caixas);
    int avisos = 0;
    caixas->aoMostrar = [&](const std::string& texto, const std::string&, UINT) {
        if (texto == kGerenciador && ++avisos == 2) m_gpAtivo = true;   // the manager comes back
    };
    PapelAcabaNaSegundaLinha();
    caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(Imprime());
    const auto mostradas = caixas->shown();
    ASSERT_EQ(mostradas.size(), 3u);
    EXPECT_NE(mostradas[0].text.find("Tentar novamente? "), std::string::npos);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(mostradas[i].text, kGerenciador);
        EXPECT_EQ(mostradas[i].caption, "Tovra ECF");
        EXPECT_NE(mostradas[i].type & MB_ICONWARNING, 0u);
    }
    EXPECT_FALSE(InputBlocked());
}

TEST_F(BematechRelatorio, EsperaPeloGerenciadorTemSaida) {
    CupomPagoComCartao();
    // The operator stops waiting.
    PapelAcabaNaSegundaLinha();
    m_caixas->QueueAnswer(IDNO);
    m_caixas->QueueAnswer(IDCANCEL);
    EXPECT_FALSE(Imprime());
    EXPECT_EQ(m_caixas->count(), 2u);
    EXPECT_FALSE(InputBlocked());

    // Nobody answers: the wait ends by itself after its rounds.
    m_caixas->Clear();
    ASSERT_TRUE(FechaComprovanteNaoFiscalVinculado());
    PapelAcabaNaSegundaLinha();
    m_caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(Imprime());
    EXPECT_EQ(m_caixas->count(), 1u + 30u);
    EXPECT_FALSE(InputBlocked());
}

TEST_F(BematechRelatorio, ComprovanteVazioOuAusenteFalhaSemTravar) {
    CupomPagoComCartao();
    const std::string antes = Fita();
    GravaArquivo(m_comprovante, "");
    EXPECT_FALSE(Imprime());
    EXPECT_FALSE(InputBlocked());
    std::remove(m_comprovante.c_str());
    EXPECT_FALSE(Imprime());
    EXPECT_FALSE(InputBlocked());
    EXPECT_EQ(Fita(), antes);
    EXPECT_EQ(m_caixas->count(), 0u);
    // The linked receipt cannot be opened (the coupon was not paid with that
    // form): failure, with the keyboard free.
    GravaArquivo(m_comprovante, "LINHA\r\n");
    char forma[] = "Ticket", valor[] = "";
    std::vector<char> arquivo(m_comprovante.begin(), m_comprovante.end());
    arquivo.push_back('\0');
    EXPECT_FALSE(ImprimeTEF(nullptr, kRedeTecBan, arquivo.data(), forma, false, valor));
    EXPECT_FALSE(InputBlocked());
}

TEST_F(BematechRelatorio, LinhaRecusadaNaoSePerdeEmSilencio) {
    CupomPagoComCartao();
    Controle("fail Bematech_FI_UsaComprovanteNaoFiscalVinculadoTEF -27 once\n");
    m_caixas->QueueAnswer(IDYES);
    const size_t antes = Fita().size();
    ASSERT_TRUE(Imprime());
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, kNaoResponde);
    EXPECT_EQ(m_caixas->last().caption, kTitulo);
    // Reprinted whole in a managerial report.
    const std::string impresso = Fita().substr(antes);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA UM"), 1u);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA TRES"), 1u);
    EXPECT_EQ(Texto(ContadorRelatoriosGerenciais), "000001");

    // Refused again and given up: the print fails.
    IniciaGerenciador();
    m_gpAtivo = true;
    ASSERT_TRUE(AbreCupom("", "", ""));
    ASSERT_TRUE(CancelaCupom());
    m_caixas->Clear();
    Controle("fail Bematech_FI_RelatorioGerencialTEF -27 once\n");
    m_caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(Imprime(true));
    EXPECT_EQ(m_caixas->count(), 1u);
    EXPECT_FALSE(InputBlocked());
}

TEST_F(BematechRelatorio, ImpressoraQueNaoResponde) {
    CupomPagoComCartao();
    // Answers at the second ask: the line is printed, not skipped.
    Controle("fail Bematech_FI_VerificaImpressoraLigada 0 once\n");
    size_t antes = Fita().size();
    ASSERT_TRUE(Imprime());
    std::string impresso = Fita().substr(antes);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA UM"), 1u);
    EXPECT_EQ(m_caixas->count(), 0u);
    EXPECT_FALSE(FechaComprovanteNaoFiscalVinculado());   // closed with the receipt

    // Silent twice: the operator is asked and retries in a managerial report.
    Controle("fail Bematech_FI_VerificaImpressoraLigada 0 2\n");
    m_caixas->QueueAnswer(IDYES);
    antes = Fita().size();
    ASSERT_TRUE(Imprime(true));
    EXPECT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, kNaoResponde);
    impresso = Fita().substr(antes);
    EXPECT_EQ(Ocorrencias(impresso, "LINHA UM"), 1u);
    EXPECT_EQ(Esperas(), (std::vector<DWORD>{8000}));
}

TEST_F(BematechRelatorio, RelatoriosGerenciaisPorNome) {
    std::vector<std::string> nomes;
    ASSERT_TRUE(RetornaRelatoriosGerenciais(nomes));
    ASSERT_EQ(nomes.size(), 30u);
    EXPECT_EQ(nomes[0], "RELATORIO GERAL");
    EXPECT_EQ(nomes[1], "");

    BYTE indice = 0;
    ASSERT_TRUE(CadastraRelatorioGerencial(std::string("DAV EMITIDOS"), indice));
    EXPECT_EQ(indice, 2);
    ASSERT_TRUE(CadastraRelatorioGerencial(std::string("dav emitidos"), indice));
    EXPECT_EQ(indice, 2);
    ASSERT_TRUE(RetornaRelatoriosGerenciais(nomes));
    EXPECT_EQ(std::count(nomes.begin(), nomes.end(), "DAV EMITIDOS"), 1);

    // A name present at place 4 answers 4; a new one takes place 7, the first empty.
    for (BYTE i : {3, 4, 5, 6, 8})
        ASSERT_TRUE(CadastraRelatorioGerencial(i, "REL " + std::to_string(i)));
    ASSERT_TRUE(CadastraRelatorioGerencial(std::string("rel 4"), indice));
    EXPECT_EQ(indice, 4);
    ASSERT_TRUE(CadastraRelatorioGerencial(std::string("NOVO"), indice));
    EXPECT_EQ(indice, 7);

    ASSERT_TRUE(BuscaIndiceRelatorioGerencial("relatorio geral", indice));
    EXPECT_EQ(indice, 1);
    ASSERT_TRUE(BuscaIndiceRelatorioGerencial("NAO HA", indice));
    EXPECT_EQ(indice, 255);
    EXPECT_FALSE(BuscaIndiceRelatorioGerencial("", indice));
    EXPECT_FALSE(CadastraRelatorioGerencial(std::string(""), indice));
    EXPECT_EQ(indice, 255);

    EXPECT_FALSE(CadastraRelatorioGerencial(BYTE{1}, "X"));
    EXPECT_FALSE(CadastraRelatorioGerencial(BYTE{31}, "X"));
    EXPECT_FALSE(CadastraRelatorioGerencial(BYTE{9}, ""));
    EXPECT_FALSE(AbreRelatorioGerencial(0));
    EXPECT_FALSE(AbreRelatorioGerencial(31));

    ASSERT_TRUE(AbreRelatorioGerencial(2));
    char texto[] = "TEXTO DO RELATORIO";
    ASSERT_TRUE(RelatorioGerencial(texto));
    ASSERT_TRUE(FechaRelatorioGerencial());
    EXPECT_NE(Fita().find("TEXTO DO RELATORIO"), std::string::npos);
    EXPECT_EQ(Texto(ContadorRelatoriosGerenciais), "000001");

    // Every place taken by other names: a new name has nowhere to go.
    for (BYTE i = 9; i <= 30; ++i) ASSERT_TRUE(CadastraRelatorioGerencial(i, "R" + std::to_string(i)));
    EXPECT_FALSE(CadastraRelatorioGerencial(std::string("SEM LUGAR"), indice));
    EXPECT_EQ(indice, 255);
}

TEST_F(BematechRelatorio, CadastroDeTodosOsRelatoriosDoCaixa) {
    ASSERT_TRUE(CadastrarTodosRelatorioGerenciais());
    std::vector<std::string> nomes;
    ASSERT_TRUE(RetornaRelatoriosGerenciais(nomes));
    EXPECT_EQ(nomes[1], "IDENT. PAF-ECF");
    EXPECT_EQ(nomes[2], "DAV EMITIDOS");
    EXPECT_EQ(nomes[3], "MEIOS DE PAGTO");
    EXPECT_EQ(nomes[4], "PROMISSÓRIA");
    EXPECT_EQ(nomes[5], "PARAM. CONFIG.");
    // Twice gives the same places.
    ASSERT_TRUE(CadastrarTodosRelatorioGerenciais());
    std::vector<std::string> denovo;
    ASSERT_TRUE(RetornaRelatoriosGerenciais(denovo));
    EXPECT_EQ(denovo, nomes);
}

TEST_F(BematechRelatorio, Cheques) {
    char banco[] = "0011", valor[] = "12345", cidade[] = "SAO PAULO", data[] = "10/03/2026", mensagem[] = "";
    char favorecido[61];
    std::memset(favorecido, 'F', 60);
    favorecido[60] = '\0';
    ASSERT_TRUE(ImprimeCheque(false, banco, valor, favorecido, cidade, data, mensagem));
    EXPECT_STREQ(banco, "001");
    EXPECT_EQ(std::strlen(favorecido), 45u);
    ASSERT_TRUE(ImprimeCheque(true, banco, valor, favorecido, cidade, data, mensagem));
    EXPECT_EQ(m_caixas->count(), 0u);

    Controle("fail Bematech_FI_ImprimeCheque -27\n");
    EXPECT_FALSE(ImprimeCheque(false, banco, valor, favorecido, cidade, data, mensagem));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Deu erro na Impressão do Cheque - Código do Erro: - -27");
    EXPECT_NE(m_caixas->last().type & MB_SYSTEMMODAL, 0u);
    EXPECT_NE(m_caixas->last().type & MB_ICONWARNING, 0u);

    // An amount of 15 digits would be cut to a tenth: refused before printing.
    m_caixas->Clear();
    char longo[] = "123456789012345";
    EXPECT_FALSE(ImprimeCheque(false, banco, longo, favorecido, cidade, data, mensagem));
    EXPECT_STREQ(longo, "123456789012345");
    EXPECT_EQ(m_caixas->count(), 0u);

    EXPECT_TRUE(CancelaImpressaoCheque());
    EXPECT_TRUE(VerificaStatusCheque(1));
}

TEST_F(BematechRelatorio, GuilhotinaESensorDePapel) {
    EXPECT_TRUE(AcionaGuilhotina(true));
    EXPECT_TRUE(AcionaGuilhotina(false));
    bool semPapel = true;
    ASSERT_TRUE(EstaSemPapel(semPapel));
    EXPECT_FALSE(semPapel);
    Controle("paper out\n");
    ASSERT_TRUE(EstaSemPapel(semPapel));
    EXPECT_TRUE(semPapel);
    Controle("fail Bematech_FI_RetornoImpressoraMFD 0\n");
    EXPECT_FALSE(EstaSemPapel(semPapel));
    EXPECT_FALSE(semPapel);

    CBematechMP40FI impressora;
    Controle("paper low\n");
    EXPECT_EQ(impressora.VerificaSensorPoucoPapel(), 0);
    Controle("fail Bematech_FI_VerificaSensorPoucoPapelMFD 0\n");
    EXPECT_EQ(impressora.VerificaSensorPoucoPapel(), 1);
    Controle("model MP20FI II\nfail Bematech_FI_VerificaSensorPoucoPapelMFD 0\n");
    EXPECT_EQ(impressora.VerificaSensorPoucoPapel(), 0);
}

}  // namespace
