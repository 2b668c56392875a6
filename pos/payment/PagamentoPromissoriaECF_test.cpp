// Promissory notes printed on the simulated Bematech printer (through the
// maker's library and the printer layer), with "PROMISSÓRIA" programmed
// among its managerial reports.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/dates/DMA.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/testing/DadosPromissoria.h"
#include "pos/payment/testing/TelaVendaFalsa.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"

namespace {

// Runs the printing of promissory notes end to end and judges it by the tape file that the
// simulated printer writes. The fixture first lays down the printer's settings, control file and
// model, then starts the printer and fills the store's files. Each test saves a coupon, queues the
// answers to the questions and calls ImprimeNotaPromissoria. What counts as printed is the part of
// the tape added after a mark taken just before that call.
constexpr WORD kECF = 2;

// A file that cannot be opened gives an empty string. Binary mode keeps every byte, so a size
// taken earlier is a valid offset into a later reading.
std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the whole text is on disk before the
// caller's next step. The folder must already exist.
void Grava(const std::string& caminho, const std::string& texto) {
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << texto;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Ocorrencias(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

}  // namespace

class NotaPromissoriaECFTeste : public LojaLocalTeste {
protected:
    void SetUp() override {
        LojaLocalTeste::SetUp();
        m_caixas = std::make_shared<ScriptedMessageBox>();
        m_backend = std::make_unique<ScopedMessageBoxBackend>(m_caixas);
        // The substitute ignores the requested time, so waits that go through it cost the test
        // nothing.
        m_espera = std::make_unique<CEsperaSubstituta>([](DWORD) {});

        // The simulated Bematech on COM2, its settings file in the till's folder.
        const std::string bema = m_root.path() + "bema/";
        std::filesystem::create_directories(bema);
        Grava(m_instalacao + "BemaFI32.ini", "[Sistema]\r\nPorta=COM2\r\nPath=" + bema + "\r\n");
        std::filesystem::create_directories(m_root.path() + "ecfsim");
        // The simulated clock stands on 14/06/2026, the same day GravaCupom gives the coupons as
        // issue date.
        Grava(m_root.path() + "ecfsim/control", "clock 2026-06-14 09:00:00\n");
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Impressora Fiscal\\",
                                  "Modelo", "Bematech MP-4000 TH FI"));
        // The settings file, the control file and the model must all be written by now. If an
        // assertion fails here, the test body is skipped but TearDown still runs.
        ASSERT_TRUE(InicializaImpressoraFiscal());
        ASSERT_TRUE(CadastrarTodosRelatorioGerenciais());

        std::strcpy(m_controle.cCodigoEmpresa, kEmpresa);
        m_controle.iPonteiroECF = kECF;
        std::vector<REG_DPL_FORMAPGTO> formas = FormasPromissoria();
        // This index needs FormasPromissoria to return at least three records.
        std::strcpy(formas[2].cNome, "CARTAO");
        EscreveArquivo(Caminho(ARQ_DPL_FORMAPGTO), formas);
        EscreveArquivo(Caminho(ARQ_DPL_CLIENTES), std::vector<REG_DPL_CLIENTES>{ClientePromissoria()});
        EscreveECF(true);
    }
    void TearDown() override {
        // The printer is shut down while the substitutes for waits and message boxes are still in
        // place; the base fixture goes last.
        FinalizaImpressoraFiscal();
        m_espera.reset();
        m_backend.reset();
        LojaLocalTeste::TearDown();
    }

    // This till's ECF record (record 1, pointer 2), asking for the amount in
    // words or not.
    void EscreveECF(bool extenso) {
        REG_DPL_ECF ecf{};
        ecf.lPonteiroECF = kECF;
        // The flag is set by its byte position in the record. Both records written below carry the
        // same pointer and flag, so it makes no difference which one is read.
        reinterpret_cast<uint8_t*>(&ecf)[125] = extenso ? 1 : 0;
        EscreveArquivo(Caminho(ARQ_DPL_ECF), std::vector<REG_DPL_ECF>{ecf, ecf});
    }

    // A coupon of COO 123 of `ecf` with one instalment of 123,45 per form record given.
    void GravaCupom(WORD ecf, int32_t cliente, std::vector<WORD> formas) {
        REG_DPL_CX_CC cab{};
        cab.lNumeroCupom = 123;
        cab.iPonteiroECF = ecf;
        cab.lPonteiroCliente = cliente;
        cab.iDataEmissao = MontaDMA(14, 6, 2026);
        std::vector<REG_DPL_CX_CP> parcelas;
        for (size_t i = 0; i < formas.size(); ++i) {
            REG_DPL_CX_CP p{};
            // Money is in ten-thousandths: 1234500 is 123,45.
            p.vValorParcela = 1234500;
            p.iPonteiroFormaPgto = formas[i];
            // Due months start at July and rise by one, so three forms give 14/07, 14/08 and
            // 14/09/2026. More than six forms would pass month 12.
            p.iDataVencimento = MontaDMA(14, static_cast<uint16_t>(7 + i), 2026);
            parcelas.push_back(p);
        }
        std::vector<REG_DPL_CX_CI> itens;
        std::vector<REG_DPL_CX_CP_CHQ> cheques;
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_TRUE(CVendaroDados().GravaCupomFiscal(kEmpresa, cab, &itens, &parcelas, &cheques, ""));
    }

    std::string Fita() const { return Le(m_root.path() + "ecfsim/bematech-COM2/tape.txt"); }

    std::shared_ptr<ScriptedMessageBox> m_caixas;
    std::unique_ptr<ScopedMessageBoxBackend> m_backend;
    std::unique_ptr<CEsperaSubstituta> m_espera;
    REG_DPL_CONTROLE m_controle{};
    CTelaVendaFalsa m_tela;
};

// Answers are used in the order queued, one per instalment, so the refusal falls on the second and
// two notes are expected.
TEST_F(NotaPromissoriaECFTeste, TresParcelasNaoNaSegundaImprimeDoisRelatorios) {
    GravaCupom(kECF, 7, {1, 1, 1});
    m_caixas->QueueAnswer(IDYES);
    m_caixas->QueueAnswer(IDNO);
    m_caixas->QueueAnswer(IDYES);
    // Anything SetUp left on the tape lies before this mark and stays out of the counts.
    const size_t antes = Fita().size();
    CVendaroPagamento pagamento(m_tela, m_controle);
    EXPECT_TRUE(pagamento.ImprimeNotaPromissoria(kECF, MontaDMA(14, 6, 2026), 123));
    EXPECT_EQ(m_caixas->count(), 3u);
    const std::string impresso = Fita().substr(antes);
    SCOPED_TRACE(impresso);
    // The searched word stops before its accented letter, so the count does not depend on how the
    // tape encodes it. The amount in words is cut before "três" for the same reason.
    EXPECT_EQ(Ocorrencias(impresso, "PROMISS"), 2u);
    EXPECT_EQ(Ocorrencias(impresso, "COO do Cupom Fiscal:          000123"), 2u);
    EXPECT_EQ(Ocorrencias(impresso, "R$ 123,45"), 2u);
    EXPECT_NE(impresso.find("14/07/2026"), std::string::npos);
    EXPECT_EQ(impresso.find("14/08/2026"), std::string::npos);   // the second instalment: declined
    EXPECT_NE(impresso.find("14/09/2026"), std::string::npos);
    EXPECT_EQ(Ocorrencias(impresso, "Cento e vinte e tr"), 2u);
    EXPECT_EQ(Ocorrencias(impresso, "Nome......: MARIA"), 2u);
    // One log entry is expected for each printed note and none for the declined one.
    EXPECT_EQ(m_tela.Chamadas("RegistraLogCOO"), (std::vector<std::string>{"RegistraLogCOO 20", "RegistraLogCOO 20"}));
}

TEST_F(NotaPromissoriaECFTeste, SemExtensoQuandoOECFNaoPede) {
    EscreveECF(false);
    GravaCupom(kECF, 7, {1});
    m_caixas->QueueAnswer(IDYES);
    const size_t antes = Fita().size();
    CVendaroPagamento pagamento(m_tela, m_controle);
    // Date 0 still finds the coupon issued on 14/06/2026, so the search here rests on the till and
    // the COO alone.
    EXPECT_TRUE(pagamento.ImprimeNotaPromissoria(kECF, 0, 123));
    const std::string impresso = Fita().substr(antes);
    EXPECT_EQ(Ocorrencias(impresso, "PROMISS"), 1u) << impresso;
    EXPECT_EQ(impresso.find("Cento e vinte"), std::string::npos) << impresso;
    EXPECT_NE(impresso.find("R$ 123,45"), std::string::npos) << impresso;
}

TEST_F(NotaPromissoriaECFTeste, NadaOferecidoNemImpresso) {
    struct Caso {
        const char* nome;
        WORD ecfCupom;
        int32_t cliente;
        std::vector<WORD> formas;
    };
    // The three cases have no customer, only forms 2 and 3, and a coupon of till 5 while till 2 is
    // asked for. Each must still return true.
    for (const Caso& c : {Caso{"sem cliente", kECF, 0, {1, 1}}, Caso{"so TEF e dinheiro", kECF, 7, {3, 2, 3}},
                          Caso{"cupom de outro ECF com o mesmo COO", 5, 7, {1}}}) {
        SCOPED_TRACE(c.nome);
        // All cases use COO 123, so the previous case's header must go or it could be found
        // instead. Removing a file that is absent is not an error.
        std::filesystem::remove(Caminho(ARQ_DPL_CX_CC));
        GravaCupom(c.ecfCupom, c.cliente, c.formas);
        m_caixas->Clear();
        const std::string antes = Fita();
        CVendaroPagamento pagamento(m_tela, m_controle);
        EXPECT_TRUE(pagamento.ImprimeNotaPromissoria(kECF, 0, 123));
        EXPECT_EQ(m_caixas->count(), 0u);
        EXPECT_EQ(Ocorrencias(Fita().substr(antes.size()), "PROMISS"), 0u);
    }
    // The screen object is shared by the loop, so this one check covers all three cases.
    EXPECT_TRUE(m_tela.Chamadas("RegistraLogCOO").empty());
}
