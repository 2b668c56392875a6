/*
 * Checks that printer, TEF and scale settings end up in the registry and in the makers' ini files
 * exactly as expected, and that they read back the same. A test usually saves a whole
 * configuration or one page, then compares the stored values directly instead of going through the
 * loading functions. Others plant values first and check how loading reads them. The fixture
 * supplies the installation folder, the test port and the record of message boxes, so errors shown
 * to the user are checked as well.
 */
#include "printer/config/ConfigImpTEFDados.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/registry/ZTRegistry.h"
#include "platform/win/IniFile.h"
#include "printer/config/testing/ConfigTeste.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Impressora.h"
#include "printer/core/Lumeta.h"

namespace {

using Valores = std::vector<std::pair<std::string, std::string>>;

// The default text tells a missing value from one stored empty: DirRes_V_A_R is later expected to
// be "", while PortaSerial without a port is expected to be "<ausente>".
std::string Registro(const std::string& chave, const char* nome) {
    return LeStringRegistry(HKEY_LOCAL_MACHINE, chave, nome, "<ausente>");
}

// Gives the three brands the same port, so a test that must tell them apart has to change the
// stored ports afterwards. The scale's capacity is left empty, which is why the scale key is
// expected to hold only Porta and Modelo.
ConfiguracaoImpTEF Completa(const std::string& porta) {
    ConfiguracaoImpTEF c;
    c.modelo = "Bematech MP-4000 TH FI";
    // The folders come in request and response pairs, in the order of the registry names: V_A_R,
    // PAYGO, TECBAN, HIPERCARD.
    c.tef = {"c:\\tef_dial\\req", "c:\\tef_dial\\resp", "c:\\paygo\\req", "c:\\paygo\\resp",
             "d:\\tecban\\req",  "d:\\tecban\\resp",  "c:\\hipertef\\req", "c:\\hipertef\\resp"};
    c.portaBalanca = kNenhumaPorta;
    c.modeloBalanca = "Filizola MF";
    c.bematech = {porta, "Desligado", "Ligado", "Desligado"};
    c.daruma = {porta, "Ligado", "Desligado"};
    c.elgin = {porta, "Desligado"};
    return c;
}

class ConfigDados : public ConfigTeste {};

TEST_F(ConfigDados, OkGravaOsArquivosDosFabricantesByteAByte) {
    // Whole files are compared, so a changed line end, section order or extra key fails the test
    // just as a wrong value does.
    SalvaConfiguracao(Completa(Porta()));
    EXPECT_EQ(LeArquivo("BemaFI32.ini"), Esperado("BemaFI32.ini"));
    EXPECT_EQ(LeArquivo("Elgin.ini"), Esperado("Elgin.ini"));
    // Sweda's page stores only the folder of the library's files.
    EXPECT_EQ(LeArquivo("SWC.ini"), Esperado("SWC.ini"));
    // No message box means that no write reported a failure.
    EXPECT_EQ(m_mensagens->count(), 0u);
}

// A files folder the maker's settings already name is kept.
TEST_F(ConfigDados, PastaDeArquivosJaGravadaFica) {
    // Planted before saving, and with ASSERT, because without this value the test would prove
    // nothing. The full path matters: the profile functions look for a bare file name in the
    // Windows folder.
    ASSERT_TRUE(WritePrivateProfileStringA("Sistema", "Path", "/outra/", (Instalacao() + "Elgin.ini").c_str()));
    SalvaConfiguracao(Completa(Porta()));
    char pasta[64] = {};
    GetPrivateProfileStringA("Sistema", "Path", "", pasta, sizeof pasta, (Instalacao() + "Elgin.ini").c_str());
    EXPECT_STREQ(pasta, "/outra/");
}

// Each key is compared as an ordered list of pairs, so a value too many, one missing or a
// different writing order fails.
TEST_F(ConfigDados, OkGravaExatamenteOsValoresDoRegistro) {
    SalvaConfiguracao(Completa(Porta()));
    // Cheque is "0" because MP-4000 is not among the models that print cheques.
    EXPECT_EQ(ValoresDaChave(kChaveImpressoraFiscal),
              (Valores{{"Modelo", "Bematech MP-4000 TH FI"}, {"Cheque", "0"}}));
    EXPECT_EQ(ValoresDaChave(kChaveBalanca), (Valores{{"Porta", "<Nenhuma>"}, {"Modelo", "Filizola MF"}}));
    EXPECT_EQ(ValoresDaChave(std::string(kChaveTEF) + "DiretoriosTEF"),
              (Valores{{"DirReq_V_A_R", "c:\\tef_dial\\req"}, {"DirRes_V_A_R", "c:\\tef_dial\\resp"},
                       {"DirReq_PAYGO", "c:\\paygo\\req"}, {"DirRes_PAYGO", "c:\\paygo\\resp"},
                       {"DirReq_TECBAN", "d:\\tecban\\req"}, {"DirRes_TECBAN", "d:\\tecban\\resp"},
                       {"DirReq_HIPERCARD", "c:\\hipertef\\req"}, {"DirRes_HIPERCARD", "c:\\hipertef\\resp"}}));
    // The port under the name the maker's framework reads it by.
    Valores daruma = {{"PortaSerial", Porta()}, {"ModoGaveta", "1"}, {"Log", "0"}, {"ZAutomatica", "0"},
                      {"XAutomatica", "0"}, {"AplMensagem1", "Tovra ECF 2.5 - ERP 7.1"}, {"AplMensagem2", " "}};
    // Thirteen switches that the page does not offer are stored as "0". With the seven values
    // above they make twenty.
    for (const char* nome : {"BeepNoStartUp", "BuscarPorta", "BuzzerCF", "BuzzerCNF", "BuzzerCNFV", "BuzzerRG", "NFP",
                             "DataEntradaHorarioVerao", "DataSaidaHorarioVerao", "MFDArredondamentoAutomatico",
                             "MFDArredondaVendaItemQuantidade", "MFDArredondaVendaItemValor", "ControlaHorarioVerao"})
        daruma.emplace_back(nome, "0");
    EXPECT_EQ(ValoresDaChave(kChaveDaruma), daruma);
}

// The flag follows the table of cheque models, not the words in the name: the Daruma model says
// C/Cheque and still gets "0". S-7000IE does not contain S-7000II, so it gets "0" too.
TEST_F(ConfigDados, ChequeConformeOModelo) {
    const std::pair<const char*, const char*> casos[] = {
        {"Sweda IF S-7000IE", "0"}, {"Sweda IF S-7000II C/Cheque", "1"}, {"Daruma FS 2000 C/Cheque", "0"},
        {"Bematech MP-7000 TH FI C/Cheque", "1"}};
    // Each pass overwrites the values of the one before. The third case would therefore expose a
    // "1" left behind by the second.
    for (const auto& [modelo, cheque] : casos) {
        SCOPED_TRACE(modelo);
        EXPECT_TRUE(SalvaImpressora(modelo));
        EXPECT_EQ(Registro(kChaveImpressoraFiscal, "Modelo"), modelo);
        EXPECT_EQ(Registro(kChaveImpressoraFiscal, "Cheque"), cheque);
    }
}

// Sweda goes first, while the file does not exist yet; after the Bematech save its absence could
// no longer be checked. The exact content also shows that saving the model alone writes no port or
// log settings.
TEST_F(ConfigDados, SoBematechMarcaAImpressoraMFD) {
    EXPECT_TRUE(SalvaImpressora("Sweda IF ST100"));
    EXPECT_FALSE(ExisteArquivo("BemaFI32.ini"));
    EXPECT_TRUE(SalvaImpressora("Bematech MP-4000 TH FI"));
    EXPECT_EQ(LeArquivo("BemaFI32.ini"), "[MFD]\r\nImpressora=1\r\n");
}

// An empty model is what a list without selection gives. It is refused as a whole, so neither
// Modelo nor Cheque appears.
TEST_F(ConfigDados, SemModeloNadaEGravado) {
    EXPECT_FALSE(SalvaImpressora(""));
    EXPECT_TRUE(ValoresDaChave(kChaveImpressoraFiscal).empty());
}

TEST_F(ConfigDados, PaginasSemPortaNaoGravamOsArquivos) {
    // The port decides for the whole page: the other fields are filled in, yet no file is created.
    EXPECT_FALSE(SalvaBematech({"", "Ligado", "Ligado", "Ligado"}));
    EXPECT_FALSE(SalvaElgin({"", "Ligado"}));
    EXPECT_FALSE(ExisteArquivo("BemaFI32.ini"));
    EXPECT_FALSE(ExisteArquivo("Elgin.ini"));
    // Daruma writes everything but the port.
    EXPECT_TRUE(SalvaDaruma({"", "Desligado", "Ligado"}));
    const auto valores = ValoresDaChave(kChaveDaruma);
    // The twenty values of a full save less PortaSerial, which leaves ModoGaveta as the first one.
    EXPECT_EQ(valores.size(), 19u);
    EXPECT_EQ(valores.front(), (std::pair<std::string, std::string>{"ModoGaveta", "0"}));
    EXPECT_EQ(Registro(kChaveDaruma, "PortaSerial"), "<ausente>");
    EXPECT_EQ(Registro(kChaveDaruma, "Porta"), "<ausente>");
}

// Reading and writing treat an empty text differently. A missing switch reads as Ligado, while an
// unselected list is stored as "0". Reading takes "0" as off and the other texts tried here as on.
TEST_F(ConfigDados, LeituraDosInterruptores) {
    EXPECT_EQ(TextoInterruptor("0"), "Desligado");
    EXPECT_EQ(TextoInterruptor("1"), "Ligado");
    EXPECT_EQ(TextoInterruptor(""), "Ligado");
    EXPECT_EQ(ValorInterruptor("LIGADO"), "1");
    EXPECT_EQ(ValorInterruptor("Desligado"), "0");
    EXPECT_EQ(ValorInterruptor(""), "0");

    // Only the port and Log are planted, so the drawer mode and the daily log show what a missing
    // entry gives.
    const std::string bema = Instalacao() + "BemaFI32.ini";
    WritePrivateProfileStringA("Sistema", "Porta", "COM7", bema.c_str());
    WritePrivateProfileStringA("Sistema", "Log", "0", bema.c_str());
    const CamposBematech c = CarregaBematech();
    EXPECT_EQ(c.porta, "COM7");
    EXPECT_EQ(c.modoGaveta, "Ligado");   // missing
    EXPECT_EQ(c.log, "Desligado");
    EXPECT_EQ(c.logDiario, "Ligado");

    // Must run before ModoGaveta is stored below. Unlike Bematech, a missing Daruma drawer mode
    // stays empty instead of becoming Ligado.
    EXPECT_EQ(CarregaDaruma().modoGaveta, "");   // not read: left unselected
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveDaruma, "ModoGaveta", "0");
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveDaruma, "Log", "x");
    EXPECT_EQ(CarregaDaruma().modoGaveta, "Desligado");
    EXPECT_EQ(CarregaDaruma().log, "Ligado");
}

// The port the configured model's maker library is set to, from where the
// configuration stored it; none for the libraries that find their own.
TEST_F(ConfigDados, PortaDaImpressoraConfiguradaConformeAMarca) {
    // Stores COM5 for all three brands. The next two lines then change Elgin and Daruma, so each
    // brand has its own answer and a port read from the wrong place shows.
    SalvaConfiguracao(Completa("COM5"));
    WritePrivateProfileStringA("Sistema", "Porta", "COM6", (Instalacao() + "Elgin.ini").c_str());
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveDaruma, "PortaSerial", "COM7");
    const std::pair<const char*, const char*> casos[] = {
        {"Bematech MP-4000 TH FI", "COM5"}, {"Elgin IF MFD FIT 1E", "COM6"}, {"Daruma FS 2000 C/Cheque", "COM7"},
        {"Sweda IF ST100", ""},             {"Epson TM-T81 FBII", ""}};
    for (const auto& [modelo, porta] : casos) {
        SCOPED_TRACE(modelo);
        ASSERT_TRUE(SalvaImpressora(modelo));
        EXPECT_EQ(PortaImpressoraConfigurada(), porta);
    }
    // With no model stored the answer must be empty, although the Bematech file still holds COM5
    // and PaginaDaMarca gives the Bematech page for an empty text.
    ASSERT_EQ(ApagaValorRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo"), ERROR_SUCCESS);
    EXPECT_EQ(PortaImpressoraConfigurada(), "");
}

TEST_F(ConfigDados, PastasTEFVaziasDaoLugarAsPadroes) {
    const std::string chave = std::string(kChaveTEF) + "DiretoriosTEF";
    PastasTEF pastas;
    // Nothing is stored yet, so this load has to supply the folders and also write them to the
    // registry, which the loop compares field by field.
    EXPECT_TRUE(CarregaTEF(pastas));
    const char* const nomes[] = {"DirReq_V_A_R", "DirRes_V_A_R", "DirReq_PAYGO", "DirRes_PAYGO",
                                 "DirReq_TECBAN", "DirRes_TECBAN", "DirReq_HIPERCARD", "DirRes_HIPERCARD"};
    for (size_t i = 0; i < pastas.size(); ++i) {
        SCOPED_TRACE(nomes[i]);
        EXPECT_FALSE(pastas[i].empty());
        EXPECT_EQ(pastas[i], Registro(chave, nomes[i]));   // the defaults were stored and read back
    }
    EXPECT_NE(pastas[0].find("tef_dial"), std::string::npos);
    // One field given stores it and seven empty values; eight empty fields store the defaults.
    SalvaTEF(PastasTEF{"x:\\req"});
    EXPECT_EQ(Registro(chave, "DirReq_V_A_R"), "x:\\req");
    EXPECT_EQ(Registro(chave, "DirRes_V_A_R"), "");
    SalvaTEF(PastasTEF{});
    // pastas still holds the defaults from the first load, so the comparison needs no fixed path.
    EXPECT_EQ(Registro(chave, "DirReq_V_A_R"), pastas[0]);
}

TEST_F(ConfigDados, FalhasDeGravacaoSaoAvisadasSemPararAsOutras) {
    // Without the installation folder no maker's file can be written.
    std::filesystem::remove_all(Instalacao());
    // Saving must go on after a failure, so one call gathers the messages of all the writes that
    // fail.
    SalvaConfiguracao(Completa(Porta()));
    std::vector<std::string> textos;
    for (const auto& m : m_mensagens->shown()) {
        EXPECT_EQ(m.caption, "Erro");
        EXPECT_EQ(m.type, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        textos.push_back(m.text);
    }
    // The texts name the item but not the brand, so the port and the drawer mode appear twice.
    // Order and repeats are both part of what is checked.
    EXPECT_EQ(textos, (std::vector<std::string>{
                          "Não foi possível gravar as alterações do item Porta da Impressora",
                          "Não foi possível gravar as alterações do item Modo Gaveta",
                          "Não foi possível gravar as alterações do item Log",
                          "Não foi possível gravar as alterações do item Log Diário",
                          "Não foi possível gravar as alterações do item Porta da Impressora",
                          "Não foi possível gravar as alterações do Modelo da Impressora",
                          "Não foi possível gravar as alterações do item Modo Gaveta",
                      }));
    // The registry settings were still written, the Daruma page's included.
    EXPECT_EQ(Registro(kChaveImpressoraFiscal, "Modelo"), "Bematech MP-4000 TH FI");
    EXPECT_EQ(Registro(kChaveBalanca, "Modelo"), "Filizola MF");
    EXPECT_EQ(Registro(kChaveDaruma, "PortaSerial"), Porta());
}

// A version stored with a major number alone gets ".0" added, so "7" reads as "7.0".
TEST_F(ConfigDados, VersaoDoAplicativoComMaiorEMenor) {
    EXPECT_EQ(LeDadosAplicativo().versao, "2.5");
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "Versao", "7");
    EXPECT_EQ(LeDadosAplicativo().versao, "7.0");
}

}  // namespace
