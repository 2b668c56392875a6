// The fiscal menu's shared rules: the period checks, the names, the
// records against the README's table, and the file written under a
// temporary name, signed and renamed (nothing left otherwise).
#include "suite/nuvrel/NuvrelArquivoFiscal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "foundation/dates/DMA.h"
#include "platform/testing/DescritoresAbertos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/nuvrel/NuvrelMenuFiscal.h"
#include "suite/nuvrel/NuvrelRegistrosFiscais.h"
#include "suite/nuvrel/testing/ArquivoFiscalTeste.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace fs = std::filesystem;

namespace {

// The CNPJ is written with punctuation, while the records below expect its fourteen digits alone.
// The empty third field is what the P1 and I1 headers must show as fourteen spaces.
const SEmpresaFiscal kEmpresa{"11.222.333/0001-81", "110042490114", "", "Tovra Demonstração Comércio Ltda"};

// Gives a test a signing key inside its temporary root, and scripted dialogs and message boxes in
// place of the Qt ones. The key comes first because signing returns false without a usable one,
// and then no file would reach its final name.
class ArquivoFiscal : public ZtRootTest {
protected:
    // JQLGaranteChaveAssinatura creates the key with mode 0600 and records its path in the
    // registry, where the signing code looks for it. The path is kept in m_chave so that a test
    // can check a signature against the same key.
    void SetUp() override {
        m_chave = m_root.path() + "chave.pem";
        ASSERT_TRUE(JQLGaranteChaveAssinatura(m_chave));
        // The dialogs are installed for the whole process, so the previous ones are kept here and
        // TearDown puts them back; otherwise a later test would meet this script.
        m_anteriores = JQLDefineDialogos(m_dialogos);
    }
    void TearDown() override { JQLDefineDialogos(m_anteriores); }
    std::string m_chave;
    std::shared_ptr<CDialogosFiscaisRoteiro> m_dialogos = std::make_shared<CDialogosFiscaisRoteiro>();
    std::shared_ptr<IJQLDialogos> m_anteriores;
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    // Declared after m_caixas because members are initialized in order of declaration: the backend
    // needs the box already made, and is destroyed before this reference to it is released.
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
};

}  // namespace

TEST(PeriodoFiscal, RecusasComOCampoFocado) {
    // Type 0 may be asked by COO and type 1 by dates only, so the index that opens each period
    // below decides whether a COO range is allowed.
    const SPedidoPeriodo pedido{"t", "e", true, {{"Espelho", true}, {"MF", false}}, ""};
    const uint32_t d1 = MontaDMA(1, 6, 2026), d2 = MontaDMA(3, 6, 2026);
    // A folder that exists, so that the refusals about dates and COOs cannot come from the folder
    // check.
    const std::string pasta = ZtSourceDir();
    struct Caso {
        const char* nome;
        SPeriodoFiscal periodo;
        int campo;   // 0: accepted
    };
    // Both ends are inclusive: one day alone and the COOs 1 to 999999 pass, while 0 and 1000000
    // fall just outside. A reversed range gives the focus to the end field, but a COO range for a
    // type without COO gives it to the start. 0xFFFFFFFF is a day that does not fit the 16 bits
    // DiaParaNome takes, so it has to be refused before any narrowing.
    const Caso casos[] = {
        {"datas ok", {0, EFaixaFiscal::Datas, d1, d2, pasta}, 0},
        {"um dia", {0, EFaixaFiscal::Datas, d1, d1, pasta}, 0},
        {"inicio vazio", {0, EFaixaFiscal::Datas, 0, d2, pasta}, CampoInicio},
        {"fim vazio", {0, EFaixaFiscal::Datas, d1, 0, pasta}, CampoFim},
        {"invertido", {0, EFaixaFiscal::Datas, d2, d1, pasta}, CampoFim},
        {"dia fora da janela", {0, EFaixaFiscal::Datas, 0xFFFFFFFFu, d2, pasta}, CampoInicio},
        {"coo ok", {0, EFaixaFiscal::COO, 1, 999999, pasta}, 0},
        {"coo zero", {0, EFaixaFiscal::COO, 0, 5, pasta}, CampoInicio},
        {"coo fim acima", {0, EFaixaFiscal::COO, 1, 1000000, pasta}, CampoFim},
        {"coo invertido", {0, EFaixaFiscal::COO, 9, 5, pasta}, CampoFim},
        {"coo num tipo so por datas", {1, EFaixaFiscal::COO, 1, 5, pasta}, CampoInicio},
        {"sem pasta", {0, EFaixaFiscal::Datas, d1, d2, ""}, CampoPasta},
        {"pasta inexistente", {0, EFaixaFiscal::Datas, d1, d2, pasta + "nao-existe/"}, CampoPasta},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto recusa = ConferePeriodo(pedido, c.periodo);
        // No refusal is folded into 0, which is free for this because the field numbers start at
        // 1.
        EXPECT_EQ(recusa ? recusa->campo : 0, c.campo);
        if (recusa) {
            EXPECT_FALSE(recusa->mensagem.empty());
        }
    }
    // A day before 1927 is outside the window.
    uint16_t d = 0, m = 0, a = 0;
    // Ties the smallest day number to 1 January 1927, the same year as kPrimeiroAnoFiscal; if one
    // moves, the other must follow.
    DesmontaDMA(kDMAMinimo, &d, &m, &a);
    EXPECT_EQ(a, 1927);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(m, 1);
}

TEST(PeriodoFiscal, NomesDosArquivos) {
    // The two days differ on purpose: the name carries just the first, 14122026. A COO range
    // carries both ends padded to six digits, so 12 and 345 become 000012-000345.
    SPeriodoFiscal datas{0, EFaixaFiscal::Datas, MontaDMA(14, 12, 2026), MontaDMA(15, 12, 2026), ""};
    SPeriodoFiscal coos{0, EFaixaFiscal::COO, 12, 345, ""};
    // The space and the slash of the serial are dropped, so "BE SIM/01" becomes BESIM01 and cannot
    // add a folder to the path.
    EXPECT_EQ(NomeArquivoFiscal("EspelhoMFD", "BE SIM/01", SufixoPeriodo(datas)), "EspelhoMFD_BESIM01_14122026.txt");
    EXPECT_EQ(NomeArquivoFiscal("MFD", "BESIM000001", SufixoPeriodo(coos)), "MFD_BESIM000001_000012-000345.txt");
}

TEST(RegistrosFiscais, ConferemComATabelaDoReadme) {
    const SProdutoFiscal produto{"1002", "Feijão integral", "kg", 'T', 'P', 'T', 1800, 1234567};
    const std::string p2 = RegistroP2(kEmpresa, produto);
    // The whole line, to pin widths as well as values: type 2, CNPJ 14, code 14, description 50,
    // unit 6, three letters, rate 4 and price 12, which makes 105 characters. Description and unit
    // come out in upper case, text is padded with spaces on the right and numbers with zeros on
    // the left.
    EXPECT_EQ(p2, "P211222333000181" "1002          " "FEIJÃO INTEGRAL" + std::string(35, ' ') + "KG    " "TPT"
                  "1800" "000001234567");
    auto c = CamposFiscais("P2", p2);
    EXPECT_EQ(c["cnpj"], "11222333000181");
    EXPECT_EQ(c["iat"], "T");
    EXPECT_EQ(c["preco"], "000001234567");

    // The sign has its own field and the quantity is the absolute value in nine digits: -3500
    // gives "-" and 000003500. A positive quantity gets an explicit "+".
    const std::string e2 = RegistroE2(kEmpresa, {"1002", "Feijão", "KG", -3500});
    c = CamposFiscais("E2", e2);
    EXPECT_EQ(c["sinal"], "-");
    EXPECT_EQ(c["quantidade"], "000003500");
    EXPECT_EQ(CamposFiscais("E2", RegistroE2(kEmpresa, {"1", "x", "UN", 12250}))["sinal"], "+");

    const std::string i2 = RegistroI2(kEmpresa, {"1001", "Arroz", "1002", "Feijão", "KG", 1250});
    c = CamposFiscais("I2", i2);
    EXPECT_EQ(c["insumo"], "1002          ");
    EXPECT_EQ(c["quantidade"], "000001250");
    EXPECT_EQ(c["unidade"], "KG    ");

    for (const char* t : {"P1", "I1"}) {
        c = CamposFiscais(t, RegistroCabecalhoFiscal(t, kEmpresa));
        EXPECT_EQ(c["razao"], "TOVRA DEMONSTRAÇÃO COMÉRCIO LTDA" + std::string(18, ' '));
        EXPECT_EQ(c["im"], std::string(14, ' '));
    }
    // Each part of date and time is padded separately, so 9, 5 and 7 give 090507.
    c = CamposFiscais("E1", RegistroE1(kEmpresa, 2026, 12, 14, 9, 5, 7));
    EXPECT_EQ(c["data"], "20261214");
    EXPECT_EQ(c["hora"], "090507");
    for (const char* t : {"P9", "E9", "I9"}) EXPECT_EQ(CamposFiscais(t, RegistroTotalFiscal(t, kEmpresa, 42))["total"], "000042");
}

TEST(RegistrosFiscais, NumeroMaiorQueOCampoNaoViraLinha) {
    // Ten digits for a quantity field of nine. Throwing is what keeps a cut or shifted number out
    // of a fiscal record.
    EXPECT_THROW(RegistroE2(kEmpresa, {"1", "x", "UN", 1000000000}), std::range_error);
    // Both numbers here are zero and fit their fields, so this refusal does not come from a number
    // being too wide.
    EXPECT_THROW(RegistroP2(kEmpresa, {"1", "x", "UN", 'A', 'T', 'X', 0, 0}), std::range_error);
    // The total has six digits, so 1000000 is the first value that does not fit.
    EXPECT_THROW(RegistroTotalFiscal("P9", kEmpresa, 1000000), std::range_error);
}

// A local file whose records find no memory (the caller's allocation throws)
// is not left open.
TEST(ArquivoLocal, EspacoQueFalhaNaoDeixaOArquivoAberto) {
    ZtTempRoot raiz;
    const std::string caminho = raiz.path() + "registros.dat";
    std::ofstream(caminho, std::ios::binary) << std::string(64, 'x');
    // The file exists and has content, so the reader gets as far as asking for space. The
    // exception must reach the caller unchanged, with the descriptor closed on the way out.
    EXPECT_THROW(LeArquivoLocal(caminho, 8, [](size_t) -> void* { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_EQ(DescritoresAbertos(raiz.path()), 0u);
}

TEST_F(ArquivoFiscal, GravaAssinaERenomeiaSemDeixarTemporario) {
    const std::string caminho = m_root.path() + "Estoque_X_01012026.txt";
    ArquivosGerados gerados;
    ASSERT_TRUE(GravaArquivoFiscalLinhas(caminho, {"E1abc", "E2def"}, "Estoque", gerados));
    ASSERT_EQ(gerados.size(), 1u);
    const auto linhas = LinhasFiscais(LeArquivoFiscalTeste(caminho));
    // Two lines given and one added: the last is the Base64 signature.
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0], "E1abc");
    EXPECT_TRUE(AssinaturaConfereComOpenssl(caminho, m_chave, m_root.path()));
    EXPECT_EQ(gerados[0].second.size(), 32u);
    // The temporary name is the final one with a dot before it and ".tmp" after it, in the same
    // folder, which keeps the rename within one file system.
    EXPECT_FALSE(fs::exists(m_root.path() + ".Estoque_X_01012026.txt.tmp"));
    EXPECT_EQ(TextoArquivosGerados(gerados), "Arquivo gerado: " + caminho + "\nMD5: " + gerados[0].second);
}

TEST_F(ArquivoFiscal, ArquivoExistenteSoESubstituidoComSim) {
    const std::string caminho = m_root.path() + "MF_X_01012026.txt";
    std::ofstream(caminho) << "antigo";
    ArquivosGerados gerados;
    // The answer is queued before the call because the question is asked, and answered, inside it.
    m_caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(GravaArquivoFiscalLinhas(caminho, {"novo"}, "t", gerados));
    EXPECT_EQ(LeArquivoFiscalTeste(caminho), "antigo");
    EXPECT_EQ(m_caixas->last().text, "Substituir MF_X_01012026.txt?");
    m_caixas->QueueAnswer(IDYES);
    EXPECT_TRUE(GravaArquivoFiscalLinhas(caminho, {"novo"}, "t", gerados));
    EXPECT_EQ(LinhasFiscais(LeArquivoFiscalTeste(caminho)).front(), "novo");
}

TEST_F(ArquivoFiscal, MaisDeMilLinhasMostraProgressoECancelarNaoDeixaArquivo) {
    const std::string caminho = m_root.path() + "TabProdutos_X_01012026.txt";
    ArquivosGerados gerados;
    // Exactly 1000 lines is still below the bar, which needs more than kLinhasSemProgresso; 1001
    // below is the first count that opens it.
    EXPECT_TRUE(GravaArquivoFiscalLinhas(caminho, std::vector<std::string>(1000, "P2"), "t", gerados));
    EXPECT_EQ(m_dialogos->progressos, 0u);
    // Without this the second run would find the file and ask about replacing it, and the final
    // check for no file would prove nothing about the cancel.
    fs::remove(caminho);
    // The bar moves every 100 lines, so 500 is a step it really reaches, with part of the lines
    // already made.
    m_dialogos->cancelaEm = 500;
    EXPECT_FALSE(GravaArquivoFiscalLinhas(caminho, std::vector<std::string>(1001, "P2"), "t", gerados));
    EXPECT_EQ(m_dialogos->progressos, 1u);
    EXPECT_FALSE(fs::exists(caminho));
    EXPECT_FALSE(fs::exists(m_root.path() + ".TabProdutos_X_01012026.txt.tmp"));
}

// Lines made while written: the bar over the announced count, a step every
// 100 lines and one at the end (not twice), the file the same as from a vector.
TEST_F(ArquivoFiscal, LinhasFeitasAoGravarComOProgressoDoVetor) {
    struct Caso {
        size_t linhas;
        std::vector<size_t> ultimosPassos;
    };
    // 1050 ends between two steps and needs a closing one of its own. 1100 ends on a step, so that
    // one must not be repeated by Conclui.
    for (const Caso& c : {Caso{1050, {900, 1000, 1050}}, Caso{1100, {1000, 1100}}}) {
        SCOPED_TRACE(c.linhas);
        const std::string gerado = m_root.path() + "Sintegra_X_01012026.txt";
        const std::string vetor = m_root.path() + "Estoque_X_01012026.txt";
        fs::remove(gerado);
        fs::remove(vetor);
        std::vector<std::string> linhas;
        for (size_t n = 0; n < c.linhas; ++n) linhas.push_back("L" + std::to_string(n));
        ArquivosGerados gerados;
        m_dialogos->passos->clear();
        ASSERT_TRUE(GravaArquivoFiscalLinhas(
            gerado, "t",
            [&](CSaidaLinhas& saida) {
                // The count goes in before the first line, since the writer decides from it
                // whether to open a bar.
                saida.Previstas(c.linhas);
                for (size_t n = 0; n < c.linhas; ++n)
                    if (!saida.Linha("L" + std::to_string(n))) return false;
                return true;
            },
            gerados));
        const std::vector<size_t> passosGerados = *m_dialogos->passos;
        m_dialogos->passos->clear();
        ASSERT_TRUE(GravaArquivoFiscalLinhas(vetor, linhas, "t", gerados));
        EXPECT_EQ(*m_dialogos->passos, passosGerados);
        ASSERT_GE(passosGerados.size(), c.ultimosPassos.size());
        EXPECT_EQ(std::vector<size_t>(passosGerados.end() - static_cast<long>(c.ultimosPassos.size()),
                                      passosGerados.end()),
                  c.ultimosPassos);
        EXPECT_EQ(passosGerados.front(), 100u);
        const std::string conteudo = LeArquivoFiscalTeste(gerado);
        EXPECT_EQ(conteudo.rfind("L0\r\nL1\r\n", 0), 0u);
        auto lidas = LinhasFiscais(conteudo);
        auto doVetor = LinhasFiscais(LeArquivoFiscalTeste(vetor));
        ASSERT_EQ(lidas.size(), c.linhas + 1);   // and the signature
        // The signature line is dropped from both sides, leaving the lines themselves to compare.
        lidas.pop_back();
        doVetor.pop_back();
        EXPECT_EQ(lidas, doVetor);
        EXPECT_EQ(lidas.back(), "L" + std::to_string(c.linhas - 1));
    }
}

// A generator that fails midway (an exception past the first 64 KiB block,
// or its false) leaves no file and no temporary; the exception goes on.
TEST_F(ArquivoFiscal, GeradorQueFalhaNaoDeixaArquivo) {
    const std::string caminho = m_root.path() + "Sintegra_X_01012026.txt";
    const std::string temporario = m_root.path() + ".Sintegra_X_01012026.txt.tmp";
    const auto gerador = [](bool lanca) {
        return [lanca](CSaidaLinhas& saida) {
            saida.Previstas(5000);
            // Each line takes 102 bytes with its CR LF, so 3000 make 306000 bytes, over four
            // blocks of 64 KiB. Part of the file has therefore been written when the generator
            // fails, and there is something to remove.
            for (int n = 0; n < 3000; ++n)
                if (!saida.Linha(std::string(100, 'x'))) return false;
            if (lanca) throw std::range_error("valor negativo");
            return false;
        };
    };
    ArquivosGerados gerados;
    EXPECT_THROW(GravaArquivoFiscalLinhas(caminho, "t", gerador(true), gerados), std::range_error);
    EXPECT_FALSE(fs::exists(caminho));
    EXPECT_FALSE(fs::exists(temporario));
    EXPECT_FALSE(GravaArquivoFiscalLinhas(caminho, "t", gerador(false), gerados));
    EXPECT_FALSE(fs::exists(caminho));
    EXPECT_FALSE(fs::exists(temporario));
    EXPECT_TRUE(gerados.empty());
}

TEST_F(ArquivoFiscal, ComandoQueFalhaNaoDeixaArquivo) {
    const std::string caminho = m_root.path() + "EspelhoMFD_X_01012026.txt";
    ArquivosGerados gerados;
    const bool ok = GravaArquivoFiscalImpressora(
        caminho,
        [](const std::string& temporario) {
            // Leaves a partial temporary file behind, as a command that stops halfway would; the
            // caller has to remove it when it gets false.
            std::ofstream(temporario) << "parcial";
            return false;
        },
        gerados);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(fs::exists(caminho));
    EXPECT_FALSE(fs::exists(m_root.path() + ".EspelhoMFD_X_01012026.txt.tmp"));
    EXPECT_EQ(m_caixas->last().text.rfind("A impressora fiscal não gerou o arquivo.", 0), 0u);
}

TEST_F(ArquivoFiscal, EscCancelaAEntrada) {
    m_dialogos->aceita = false;
    bool gerou = false;
    // The request has no period and no types, just the folder. A cancelled dialog must return
    // false without calling the generator and without showing a message box.
    EXPECT_FALSE(ExecutaEntradaFiscal({"t", "e", false, {}, ""}, {}, [&](const SPeriodoFiscal&, ArquivosGerados&) {
        gerou = true;
        return true;
    }));
    EXPECT_FALSE(gerou);
    EXPECT_EQ(m_caixas->count(), 0u);
}

// Killed after the signature and before the rename: no file under its name;
// the next run (in another process) writes it whole and leaves no temporary.
TEST_F(ArquivoFiscal, MortoAntesDeRenomearNaoDeixaArquivoEAProximaVezGrava) {
    const std::string caminho = m_root.path() + "Estoque_X_14122026.txt";
    const std::string temporario = m_root.path() + ".Estoque_X_14122026.txt.tmp";
    // The death point kills the process that reaches it, so the first run happens in a child. The
    // variable that arms it is set there and does not reach the parent, whose own run goes to the
    // end.
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        ::setenv("ZT_PONTO_MORTE", morte::ArquivoFiscalAssinado, 1);
        // If the death point is not reached, the child leaves by _exit, which skips the
        // destructors and the clean-up of the test root it shares with the parent. The parent then
        // sees a normal exit and fails at WIFSIGNALED.
        ArquivosGerados gerados;
        GravaArquivoFiscalLinhas(caminho, {"E1", "E2"}, "Estoque", gerados);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(filho, &status, 0), filho);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_FALSE(fs::exists(caminho));
    // SIGKILL lets no destructor run, so the signed temporary stays behind. This also shows that
    // the child got past writing it.
    EXPECT_TRUE(fs::exists(temporario));
    ArquivosGerados gerados;
    // One line more than the killed run had, so old and new content can be told apart: three lines
    // and one signature make four, and anything kept from the leftover temporary would change that
    // count.
    ASSERT_TRUE(GravaArquivoFiscalLinhas(caminho, {"E1", "E2", "E9"}, "Estoque", gerados));
    EXPECT_FALSE(fs::exists(temporario));
    const auto linhas = LinhasFiscais(LeArquivoFiscalTeste(caminho));
    ASSERT_EQ(linhas.size(), 4u);
    EXPECT_EQ(linhas[2], "E9");
    EXPECT_TRUE(AssinaturaConfereComOpenssl(caminho, m_chave, m_root.path()));
}
