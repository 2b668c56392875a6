/*
 * Runs the till's real start-up against a fake environment, a temporary root folder and scripted
 * message boxes, and checks what was asked, shown, stored and left on disk. The fixture builds the
 * application but does not start it, so a test first prepares files, locks or a killed child
 * process and then calls Inicia. The fake's Encerra only records its code, so the start-up's
 * return value and that code are checked side by side. The last tests call the text and path
 * functions directly, with no application.
 */
#include "pos/front/VendaroApp.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "contracts/local/ArquivosDPL.h"
#include "foundation/files/GrupoArquivos.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/store/VendaroDados.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

// Records what the start-up asks of the printer layer and the windows.
class AmbienteFalso : public CAmbienteVendaro {
public:
    // Number of date reads still to fail; a read that fails takes one off, so 3 makes the fourth
    // read answer.
    int falhasDataHora = 0;
    bool modeloConfigurado = true;
    // What ConfiguraImpressora answers: true makes the start-up show its notice and end, false
    // lets it go on.
    bool configuracaoConfirmada = false;
    std::vector<std::string> mensagens;
    std::vector<std::string> eventos;
    // -1 means Encerra was not called, since 0 is itself an exit code the start-up uses.
    int encerrado = -1;

    bool InicializaImpressora() override { return true; }
    bool FinalizaImpressora() override { return true; }
    bool DataHoraImpressora(char* data, char* hora) override {
        if (falhasDataHora > 0) {
            --falhasDataHora;
            return false;
        }
        std::strcpy(data, "141226");
        std::strcpy(hora, "102030");
        return true;
    }
    void ExibeMensagem(const std::string& texto, WORD ms) override {
        mensagens.push_back(texto + " | " + std::to_string(ms));
    }
    bool PegaModeloPorta(std::string* modelo, std::string*, std::string* cheque) override {
        if (!modeloConfigurado) return false;
        *modelo = "Bematech MP-4000 TH FI";
        *cheque = "0";
        return true;
    }
    bool ConfiguraImpressora(bool) override {
        eventos.push_back("configura");
        return configuracaoConfirmada;
    }
    // True keeps the inactive-manager box away, which would otherwise add to the box counts the
    // tests check.
    bool GerenciadorTEFAtivo(char) override { return true; }
    bool CriaJanelaPrincipal() override {
        eventos.push_back("cria");
        // The main window's start may finish an interrupted closing, which exports.
        const CZTAppInfo* app = CZTAppInfo::GetAtual();
        // Taken at this moment and not after the start: read later, the folder would look right
        // even if it had been set too late.
        pastaExportacaoNaCriacao = app ? app->GetPastaExportacao() : "";
        return true;
    }
    std::string pastaExportacaoNaCriacao;
    void HabilitaControles(bool h) override { eventos.push_back(h ? "habilita" : "desabilita"); }
    // Does not end the process, so InitInstance runs on to its own return false and the test can
    // look at the result.
    void Encerra(int codigo) override { encerrado = codigo; }
};

class VendaroAppTeste : public ZtRootTest {
protected:
    void SetUp() override {
        // TravaInstalacao cuts the folder after its last slash, so the path must end in one; the
        // folder must also exist, because opening the lock file creates the file but not its
        // folder.
        m_instalacao = m_root.path() + "tovra/";
        std::filesystem::create_directories(m_instalacao);
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(kModuloCaixa),
                                      "Path", m_instalacao),
                  ERROR_SUCCESS);
        m_caixas = std::make_shared<ScriptedMessageBox>();
        m_usoCaixas = std::make_unique<ScopedMessageBoxBackend>(m_caixas);
        m_ambiente = std::make_shared<AmbienteFalso>();
        m_app = std::make_unique<CVendaroApp>(m_ambiente);
    }
    void TearDown() override {
        m_app.reset();
        m_usoCaixas.reset();
    }

    bool Inicia(std::vector<const char*> args = {}) {
        args.insert(args.begin(), "Vendaro");
        return m_app->InitInstance(static_cast<int>(args.size()), args.data());
    }

    // Writes the control file of an open company and every master-data file
    // 11-41 but those whose suffix is listed.
    void AbreEmpresaLocal(const std::vector<std::string>& faltando) {
        // Works on a copy: the application's own record stays without a company, and only
        // LeControleNaPartida can bring LOJA1 in from the file.
        REG_DPL_CONTROLE controle = m_app->GetAppInfo()->GetControle();
        std::strcpy(controle.cCodigoEmpresa, "LOJA1");
        controle.lSessao = 7;
        ASSERT_TRUE(CVendaroDados().GravaControle(controle));
        for (uint16_t n = 11; n <= 41; ++n) {
            const std::string sufixo = CZTAppInfo::GetSufixoArquivo(n);
            bool falta = false;
            for (const auto& f : faltando) falta = falta || sufixo == f;
            // One byte is enough where only existence is checked; the killed-refresh test also
            // uses this x to recognise an old file.
            if (!falta) std::ofstream(Caminho(n)) << "x";
        }
        // A coupon file holding no coupon yet: its zero record.
        std::ofstream(Caminho(1), std::ios::binary) << std::string(sizeof(REG_DPL_CX_CC), '\0');
    }
    std::string Caminho(uint16_t n) const { return m_app->GetAppInfo()->GetNomeArquivo(n, "LOJA1"); }

    std::string m_instalacao;
    std::shared_ptr<ScriptedMessageBox> m_caixas;
    std::unique_ptr<ScopedMessageBoxBackend> m_usoCaixas;
    std::shared_ptr<AmbienteFalso> m_ambiente;
    std::unique_ptr<CVendaroApp> m_app;
};

TEST_F(VendaroAppTeste, PrinterAnsweringAtTheFourthTryCountsDownThreeTimes) {
    // Tries 15, 14 and 13 fail and the fourth succeeds, so three messages of 1000 come before the
    // date, shown for 2000. The fake records them instead of waiting.
    m_ambiente->falhasDataHora = 3;
    ASSERT_TRUE(Inicia());
    EXPECT_EQ(m_ambiente->mensagens,
              (std::vector<std::string>{"Aguarde, estabelecendo comunicação com Impressora Fiscal. 15 | 1000",
                                        "Aguarde, estabelecendo comunicação com Impressora Fiscal. 14 | 1000",
                                        "Aguarde, estabelecendo comunicação com Impressora Fiscal. 13 | 1000",
                                        "Data e Hora da Impressora Fiscal: 14/12/26 10:20:30 | 2000"}));
}

// The sales screen's start (inside the main window's creation) finishes a
// closing or a cancellation that a crash cut short, and exports it: the
// command line's export folder is set before.
TEST_F(VendaroAppTeste, ExportFolderIsSetBeforeTheMainWindowStarts) {
    const std::string pasta = m_root.path() + "exporta/";
    const std::string argumento = "/T" + pasta;
    ASSERT_TRUE(Inicia({argumento.c_str()}));
    EXPECT_EQ(m_ambiente->pastaExportacaoNaCriacao, pasta);
    EXPECT_EQ(m_app->GetAppInfo()->GetPastaExportacao(), pasta);
}

TEST_F(VendaroAppTeste, SilentPrinterCountsDownFifteenTimesAndGoesOn) {
    // More failures than the 15 tries, so the printer never answers and the countdown reaches 1;
    // the start still returns true.
    m_ambiente->falhasDataHora = 100;
    ASSERT_TRUE(Inicia());
    ASSERT_EQ(m_ambiente->mensagens.size(), 15u);
    EXPECT_EQ(m_ambiente->mensagens.back(), "Aguarde, estabelecendo comunicação com Impressora Fiscal. 1 | 1000");
}

TEST_F(VendaroAppTeste, SecondCopyWarnsAndLeavesTheControlFileAlone) {
    AbreEmpresaLocal({});
    // The time and the bytes are both kept: the time shows a rewrite with the same contents, the
    // bytes a change that the clock's resolution hides.
    const auto antes = std::filesystem::last_write_time(m_app->GetAppInfo()->GetNomeArquivoControle());
    std::ifstream f1(m_app->GetAppInfo()->GetNomeArquivoControle(), std::ios::binary);
    const std::string bytesAntes((std::istreambuf_iterator<char>(f1)), std::istreambuf_iterator<char>());
    // Another till of this installation holds its lock.
    const int outro = ::open(ZtPath("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(outro, 0);
    // flock belongs to the open file description, so this separate open of the folder conflicts
    // with the till's own even inside one process. It is held until Inicia has returned.
    ASSERT_EQ(::flock(outro, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(Inicia());
    ::close(outro);
    EXPECT_EQ(m_ambiente->eventos, std::vector<std::string>{});   // nothing asked of the printer or the windows
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_NE(m_caixas->last().text.find("já está sendo executado nesta instalação: " + ZtPath("")), std::string::npos)
        << m_caixas->last().text;
    EXPECT_TRUE(m_caixas->last().type & MB_ICONWARNING);
    EXPECT_EQ(m_ambiente->encerrado, 1);   // the program ends with a failure
    std::ifstream f2(m_app->GetAppInfo()->GetNomeArquivoControle(), std::ios::binary);
    const std::string bytesDepois((std::istreambuf_iterator<char>(f2)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytesAntes, bytesDepois);
    EXPECT_EQ(antes, std::filesystem::last_write_time(m_app->GetAppInfo()->GetNomeArquivoControle()));
}

TEST_F(VendaroAppTeste, CommandLineCompanyWithoutControlFile) {
    // The code keeps its letter case. No master files are needed, because the check of them runs
    // only when the control file had already opened a company.
    ASSERT_TRUE(Inicia({"/Eloja1"}));
    const REG_DPL_CONTROLE& c = m_app->GetAppInfo()->GetControle();
    EXPECT_STREQ(c.cCodigoEmpresa, "loja1");
    EXPECT_EQ(c.cEmpresaLinhaComando, 1);
    EXPECT_EQ(c.lSessao, 0);
    EXPECT_TRUE(m_app->GetAppInfo()->EmpresaAberta());
}

TEST_F(VendaroAppTeste, CommandLineUserAndSession) {
    ASSERT_TRUE(Inicia({"/U70000", "/L42"}));
    const REG_DPL_CONTROLE& c = m_app->GetAppInfo()->GetControle();
    // The user field holds 16 bits: 70000 - 65536 leaves 4464.
    EXPECT_EQ(c.iUsuario, 70000 & 0xFFFF);
    EXPECT_EQ(c.lSessao, 42);
}

TEST_F(VendaroAppTeste, CompanyCodeLeavingItsFolderOpensNoCompany) {
    for (const char* arg : {"/E../x", "/Ea/b", "/E.."}) {
        SCOPED_TRACE(arg);
        // The old application must go before the new one is built. Otherwise the new one would
        // note the old as its predecessor, and the old one's destructor would then reset the
        // current application to null while the new one runs.
        m_app.reset();
        m_app = std::make_unique<CVendaroApp>(m_ambiente);
        ASSERT_TRUE(Inicia({arg}));
        EXPECT_FALSE(m_app->GetAppInfo()->EmpresaAberta());
        EXPECT_EQ(m_app->GetAppInfo()->GetControle().cEmpresaLinhaComando, 0);
    }
}

TEST_F(VendaroAppTeste, ModelOfferTable) {
    struct Caso {
        const char* nome;
        std::vector<int> respostas;
        bool confirma;
        bool resultado;
        int encerrado;
        size_t caixas;
    };
    // A No ends at once with code 0; a confirmed configuration ends with the same code after a
    // second box; a cancelled one leaves encerrado at -1 and the start goes on with no model set.
    const Caso casos[] = {
        {"No ends", {IDNO}, false, false, 0, 1},
        {"Yes and OK ends after the notice", {IDYES, IDOK}, true, false, 0, 2},
        {"Yes and Cancel goes on", {IDYES}, false, true, -1, 1},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_app.reset();
        // The box recorder is shared by the rows, so it is emptied for the count to be this row's
        // alone; the fresh fake brings encerrado back to -1.
        m_caixas->Clear();
        m_ambiente = std::make_shared<AmbienteFalso>();
        m_ambiente->modeloConfigurado = false;
        m_ambiente->configuracaoConfirmada = caso.confirma;
        m_app = std::make_unique<CVendaroApp>(m_ambiente);
        for (int r : caso.respostas) m_caixas->QueueAnswer(r);
        EXPECT_EQ(Inicia(), caso.resultado);
        EXPECT_EQ(m_ambiente->encerrado, caso.encerrado);
        ASSERT_EQ(m_caixas->count(), caso.caixas);
        const auto caixas = m_caixas->shown();
        EXPECT_EQ(caixas[0].text,
                  "Modelo e Porta de Comunicação com a Impressora Fiscal a \nser utiliizada nesse computador ainda não "
                  "foi configurado! \n\nDeseja configurar agora?");
        EXPECT_EQ(caixas[0].caption, "Tovra ECF - Duplano");
        if (caso.caixas == 2) {
            EXPECT_EQ(caixas[1].text, "Para validar as configurações, o Tovra ECF - Duplano será finalizado");
            EXPECT_EQ(caixas[1].caption, "Tovra ECF");
        }
    }
}

TEST_F(VendaroAppTeste, ConfiguredModelIsStoredInTheControlRecord) {
    ASSERT_TRUE(Inicia());
    EXPECT_STREQ(m_app->GetAppInfo()->GetControle().cModeloImpressora, "Bematech MP-4000 TH FI");
    EXPECT_EQ(m_caixas->count(), 0u);
}

TEST_F(VendaroAppTeste, OnlyTheGradeFileMissingGoesOn) {
    // ConfereArquivosCadastro looks for this suffix and does not count its absence, so the company
    // stays open.
    AbreEmpresaLocal({"-CADGRAP.DAT"});
    ASSERT_TRUE(Inicia());
    EXPECT_EQ(m_caixas->count(), 0u);
    // Enabling the controls comes after the file check and is the last call the fake records on
    // this path.
    EXPECT_EQ(m_ambiente->eventos.back(), "habilita");
    EXPECT_EQ(m_ambiente->encerrado, -1);
}

TEST_F(VendaroAppTeste, MissingMasterFileClosesTheCompany) {
    AbreEmpresaLocal({"-CADPROA.DAT"});
    // The product file's index goes with it: left alone it would outlive
    // the refresh that replaces the file.
    const std::string indice = Caminho(ARQ_DPL_PRODUTOS) + ".IDX";
    std::ofstream(indice) << "indice";
    std::string faltante;
    for (uint16_t n = 11; n <= 41; ++n)
        if (std::string(CZTAppInfo::GetSufixoArquivo(n)) == "-CADPROA.DAT") faltante = Caminho(n);
    ASSERT_FALSE(faltante.empty());
    EXPECT_FALSE(Inicia());
    EXPECT_EQ(m_ambiente->encerrado, 0);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text,
              "A Empresa (LOJA1) já está aberta mas faltam os seguintes arquivos de cadastro: \n\n" + faltante +
                  "\n\nA empresa será fechada e, ao abrir o sistema, será realizada uma atualização completa dos "
                  "cadastros!");
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF - Duplano");
    // The files that were present go too, since a whole refresh is to replace them; the control
    // file goes so that the next start finds no company.
    for (uint16_t n = 11; n <= 41; ++n) EXPECT_FALSE(std::filesystem::exists(Caminho(n))) << n;
    EXPECT_FALSE(std::filesystem::exists(indice));
    EXPECT_FALSE(std::filesystem::exists(m_app->GetAppInfo()->GetNomeArquivoControle()));
    // File 1 holds coupons, not master data, and must survive the closing.
    EXPECT_TRUE(std::filesystem::exists(Caminho(1)));
}

// A control file cut inside its record (a crash while it was written, a
// damaged disk) cannot be read, as a missing one: no company opens with the
// record's tail zeroed.
TEST_F(VendaroAppTeste, TornControlFileOpensNoCompany) {
    AbreEmpresaLocal({});
    const std::string controle = m_app->GetAppInfo()->GetNomeArquivoControle();
    ASSERT_EQ(std::filesystem::file_size(controle), 2 * sizeof(REG_DPL_CONTROLE));
    std::filesystem::resize_file(controle, 2000);
    ASSERT_TRUE(Inicia());
    EXPECT_FALSE(m_app->GetAppInfo()->EmpresaAberta());
    // The file was written with session 7; 0 shows that nothing of it was loaded.
    EXPECT_EQ(m_app->GetAppInfo()->GetControle().lSessao, 0);
    // And the operator is told which file and what to do.
    ASSERT_GE(m_caixas->count(), 1u);
    const std::string texto = m_caixas->shown().front().text;
    EXPECT_NE(texto.find(controle), std::string::npos) << texto;
    EXPECT_NE(texto.find("danificado"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Abrir Empresa"), std::string::npos) << texto;
}

// A data-version conversion killed (in a child process) after writing its
// new files and before renaming them: the next start removes what it left.
TEST_F(VendaroAppTeste, StartRemovesWhatAKilledConversionLeft) {
    AbreEmpresaLocal({});
    const std::string pasta = std::filesystem::path(Caminho(1)).parent_path().string();
    const auto temporarios = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(pasta))
            if (e.path().filename().string().find(".conversao-") != std::string::npos) ++n;
        return n;
    };
    // The fork comes before Inicia, so the child inherits no installation lock. ZT_PONTO_MORTE is
    // set in the child alone and names the point where it is to be killed.
    const pid_t filho = ::fork();
    if (filho == 0) {
        // An old-layout coupon file (records of 120 bytes): one coupon of day 65000.
        std::string antigo(2 * 120, '\0');
        const uint16_t dia = 65000;
        // Byte 200 is offset 80 of the second 120-byte record; the first record stays zero.
        std::memcpy(antigo.data() + 120 + 80, &dia, sizeof dia);
        std::ofstream(Caminho(1), std::ios::binary | std::ios::trunc) << antigo;
        ::setenv("ZT_PONTO_MORTE", morte::ConversaoAntesRenomear, 1);
        CVendaroDados().ConverteCuponsV72("LOJA1");
        ::_exit(0);
    }
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    // A child that passed its point would leave by _exit(0) and fail here, so the start is not
    // tested against a finished conversion.
    ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL);
    ASSERT_EQ(temporarios(), 2);   // the new coupon and item files
    ASSERT_TRUE(Inicia());
    EXPECT_EQ(temporarios(), 0);
}

// A refresh killed (in a child process) after the first rename of its group:
// the next start makes the whole group new before anything reads it, and
// removes what is left of the killed process.
TEST_F(VendaroAppTeste, StartFinishesAGroupAKilledRefreshLeftHalfRenamed) {
    AbreEmpresaLocal({});
    // Three files make the break visible: the child dies after renaming 20, with 21 and 22 still
    // old.
    const uint16_t grupo[] = {20, 21, 22};
    const pid_t filho = ::fork();
    if (filho == 0) {
        std::vector<ZtArquivoDoGrupo> arquivos;
        for (uint16_t n : grupo) {
            const std::string temporario = Caminho(n) + kMarcadorTemporarioCadastro + std::to_string(::getpid());
            std::ofstream(temporario) << "novo";
            arquivos.push_back({temporario, Caminho(n)});
        }
        // A temporary outside the list given to ZtRenomeiaGrupo: the start cannot complete it as
        // part of the group and has to remove it.
        std::ofstream(Caminho(23) + kMarcadorTemporarioCadastro + std::to_string(::getpid())) << "esquecido";
        ::setenv("ZT_PONTO_MORTE", "grupo-antes-renomear-1", 1);
        ZtRenomeiaGrupo(arquivos, ZtDiarioDoGrupo(Caminho(20), kMarcadorTemporarioCadastro));
        ::_exit(0);
    }
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL);
    std::ifstream meio(Caminho(21));
    std::string antes;
    meio >> antes;
    ASSERT_EQ(antes, "x");   // the group is mixed before the start
    ASSERT_TRUE(Inicia());
    // File 20 was already new; 21 and 22 show that the start went forward with the group instead
    // of undoing it.
    for (uint16_t n : grupo) {
        std::ifstream f(Caminho(n));
        std::string conteudo;
        f >> conteudo;
        EXPECT_EQ(conteudo, "novo") << n;
    }
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(Caminho(20)).parent_path()))
        EXPECT_EQ(e.path().string().find(kMarcadorTemporarioCadastro), std::string::npos) << e.path();
}

TEST(VendaroTextos, TitleAndPane) {
    REG_DPL_CONTROLE c{};
    // Zeroed fields read as empty text, so only the labels and separators remain.
    EXPECT_EQ(MontaTituloJanela(c), "Tovra ECF - Duplano - ");
    EXPECT_EQ(MontaPainelUsuario(c), "Usuário:  Empresa: ");
    std::strcpy(c.cRazaoSocial, "Padaria Demo Ltda");
    std::strcpy(c.cNomeUsuario, "ANA");
    std::strcpy(c.cCodigoEmpresa, "DEMO");
    EXPECT_EQ(MontaTituloJanela(c), "Tovra ECF - Duplano - Padaria Demo Ltda");
    EXPECT_EQ(MontaPainelUsuario(c), "Usuário: ANA Empresa: DEMO");
}

TEST(VendaroTextos, PrinterDateAndTime) {
    // The separators go in at positions 2 and 5: 141226 becomes 14/1226, then 14/12/26.
    EXPECT_EQ(MontaTextoDataHora("141226", "102030"), "Data e Hora da Impressora Fiscal: 14/12/26 10:20:30");
    EXPECT_EQ(MontaTextoDataHora("", "102030"), "Data e Hora da Impressora Fiscal: 10:20:30");
    // The space after the date belongs to the date part, so it stays when the time is missing and
    // is absent when the date is.
    EXPECT_EQ(MontaTextoDataHora("141226", ""), "Data e Hora da Impressora Fiscal: 14/12/26 ");
}

TEST(VendaroTextos, LogoPathChecksTheCode) {
    EXPECT_EQ(CaminhoLogotipo("/b/", "DEMO"), "/b/__ECFDPL-DEMO-LOGOTIPO.BMP");
    EXPECT_EQ(CaminhoLogotipo("/b/", "../x"), "");
    EXPECT_EQ(CaminhoLogotipo("/b/", ""), "");
}

}  // namespace
