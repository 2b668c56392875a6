// A maker's answer that says success but carries no whole figure (nothing
// written, an empty text, half of it, letters for digits) is a failure of the
// export on every brand, never a figure of zero; one such answer followed by a
// whole one gives the whole figure.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/text/Texto.h"
#include "printer/core/testing/TesteDriver.h"

// A namespace of its own: the core's other tests, batched with this one,
// have helpers of the same names.
namespace respostas_incompletas {

using lumeta_teste::GravaArquivo;

struct Marca {
    const char* nome;
    const char* modelo;
    const char* classe;
    const char* ini;            // the maker's settings file, or null
    const char* conteudoIni;    // %s: the maker's files folder
    int sucesso;                // the maker's success answer
};

const Marca kMarcas[] = {
    {"Bematech", "Bematech MP-4000 TH FI", "CBematechMP40FI", "BemaFI32.ini",
     "[Sistema]\r\nPorta=COM2\r\nPath=%s\r\n", 1},
    {"Elgin", "Elgin IF MFD FIT 1E", "CElgin", "Elgin.ini", "[Sistema]\r\nPorta=COM2\r\nPath=%s\r\n", 1},
    {"Sweda", "Sweda IF ST200", "CSweda", "SWC.ini", "[SWEDA]\r\nPORTA=COM2\r\nDIRETORIO=%s\r\n", 1},
    {"Daruma", "Daruma FS700 Mach 2", "CDaruma", nullptr, nullptr, 1},
    {"Epson", "Epson TM-T81FBII", "CEpson", nullptr, nullptr, 0},
};

// One query export, the maker function behind it on each brand (in the order
// of kMarcas) and the call; the call answers the export's result and the
// figure as text.
struct Consulta {
    const char* exportacao;
    const char* funcoes[5];
    std::function<bool(std::string*)> chama;
};

bool Texto(bool (*f)(char*), std::string* figura) {
    char buffer[64] = {};
    const bool ok = f(buffer);
    *figura = buffer;
    return ok;
}

const std::vector<Consulta>& Consultas() {
    static const std::vector<Consulta> consultas = {
        {"SubTotal",
         {"Bematech_FI_SubTotal", "Elgin_SubTotal", "ECF_SubTotal", "rCFSubTotal_ECF_Daruma",
          "EPSON_Fiscal_Obter_SubTotal"},
         [](std::string* figura) {
             CY s{};
             const bool ok = SubTotal(s);
             *figura = std::to_string(s.int64);
             return ok;
         }},
        {"NumeroCupom",
         {"Bematech_FI_NumeroCupom", "Elgin_NumeroCupom", "ECF_NumeroCupom", "rRetornarInformacao_ECF_Daruma",
          "EPSON_Obter_Contadores"},
         [](std::string* figura) { return Texto(NumeroCupom, figura); }},
        {"ContadorCupomFiscal",
         {"Bematech_FI_ContadorCupomFiscalMFD", "Elgin_ContadorCupomFiscalMFD", "ECF_ContadorCupomFiscalMFD",
          "rRetornarInformacao_ECF_Daruma", "EPSON_Obter_Contadores"},
         [](std::string* figura) { return Texto(ContadorCupomFiscal, figura); }},
        {"NumeroSubstituicoesProprietario",
         {"Bematech_FI_NumeroSubstituicoesProprietario", "Elgin_NumeroSubstituicoesProprietario",
          "ECF_NumeroSubstituicoesProprietario", "rRetornarInformacao_ECF_Daruma", "EPSON_Obter_Contadores"},
         [](std::string* figura) { return Texto(NumeroSubstituicoesProprietario, figura); }},
        {"GrandeTotal",
         {"Bematech_FI_GrandeTotal", "Elgin_GrandeTotal", "ECF_GrandeTotal", "rRetornarInformacao_ECF_Daruma",
          "EPSON_Obter_GT"},
         [](std::string* figura) { return Texto(GrandeTotal, figura); }},
        {"VendaBruta",
         {"Bematech_FI_VendaBruta", "Elgin_VendaBruta", "ECF_VendaBruta", "rRetornarVendaBruta_ECF_Daruma",
          "EPSON_Obter_Venda_Bruta"},
         [](std::string* figura) { return Texto(VendaBruta, figura); }},
        {"UltimoItemVendido",
         {"Bematech_FI_UltimoItemVendido", "Elgin_UltimoItemVendido", "ECF_UltimoItemVendido",
          "rRetornarInformacao_ECF_Daruma", "EPSON_Obter_Numero_Ultimo_Item"},
         [](std::string* figura) {
             WORD item = 0;
             const bool ok = UltimoItemVendido(item);
             *figura = std::to_string(item);
             return ok;
         }},
        {"InicioFimCOOsMFD",
         {"Bematech_FI_InicioFimCOOsMFD", "Elgin_InicioFimCOOsMFD", "ECF_InicioFimCOOsMFD",
          "rRetornarInformacao_ECF_Daruma", "EPSON_Obter_Dados_Jornada"},
         [](std::string* figura) {
             char primeiro[64] = {}, ultimo[64] = {};
             const bool ok = InicioFimCOOsMFD(primeiro, ultimo);
             *figura = std::string(primeiro) + "/" + ultimo;
             return ok;
         }},
        {"NumeroCaixa",
         {"Bematech_FI_NumeroCaixa", "Elgin_NumeroCaixa", "ECF_NumeroCaixa", "rRetornarInformacao_ECF_Daruma",
          "EPSON_Obter_Numero_ECF_Loja"},
         [](std::string* figura) { return Texto(NumeroCaixa, figura); }},
        {"NumeroLoja",
         {"Bematech_FI_NumeroLoja", "Elgin_NumeroLoja", "ECF_NumeroLoja", "rRetornarInformacao_ECF_Daruma",
          "EPSON_Obter_Numero_ECF_Loja"},
         [](std::string* figura) { return Texto(NumeroLoja, figura); }},
        // The dates and times: a whole answer is a real day (the setup's
        // clock, 11/03/2026 09:00:00, the day opened then, the Z of the day
        // before), never a day of zeros.
        {"DataHoraImpressora (textos)",
         {"Bematech_FI_DataHoraImpressora", "Elgin_DataHoraImpressora", "ECF_DataHoraImpressora",
          "rDataHoraImpressora_ECF_Daruma", "EPSON_Obter_Hora_Relogio"},
         [](std::string* figura) {
             char data[64] = {}, hora[64] = {};
             const bool ok = DataHoraImpressora(data, hora);
             *figura = std::string(data) + " " + hora;
             return ok;
         }},
        {"DataHoraImpressora (números)",
         {"Bematech_FI_DataHoraImpressora", "Elgin_DataHoraImpressora", "ECF_DataHoraImpressora",
          "rDataHoraImpressora_ECF_Daruma", "EPSON_Obter_Hora_Relogio"},
         [](std::string* figura) {
             WORD data = 0;
             DWORD hora = 0;
             const bool ok = DataHoraImpressora(data, hora);
             *figura = std::to_string(data) + " " + std::to_string(hora);
             return ok;
         }},
        {"DataMovimento",
         {"Bematech_FI_DataMovimento", "Elgin_DataMovimento", "ECF_DataMovimento", "rRetornarInformacao_ECF_Daruma",
          "EPSON_Obter_Data_Hora_Jornada"},
         [](std::string* figura) {
             WORD data = 0;
             const bool ok = DataMovimento(data);
             *figura = std::to_string(data);
             return ok;
         }},
        {"DataHoraReducao",
         {"Bematech_FI_DataHoraReducao", "Elgin_DataHoraReducao", "ECF_DataHoraReducao",
          "rRetornarInformacao_ECF_Daruma", "EPSON_Obter_Dados_Ultima_RZ"},
         [](std::string* figura) {
             WORD data = 0;
             int32_t hora = 0;
             const bool ok = DataHoraReducao(data, hora);
             *figura = std::to_string(data) + " " + std::to_string(hora);
             return ok;
         }},
        {"DataUltimaReducaoZ",
         {"Bematech_FI_DataMovimentoUltimaReducaoMFD", "Elgin_DataMovimentoUltimaReducaoMFD",
          "ECF_DataMovimentoUltimaReducaoMFD", "rRetornarDadosReducaoZ_ECF_Daruma", "EPSON_Obter_Dados_Ultima_RZ"},
         [](std::string* figura) {
             char data[64] = {};
             const bool ok = DataUltimaReducaoZ(data);
             *figura = data;
             return ok;
         }},
        // The counters a brand keeps (null: the brand keeps none, nothing is asked).
        {"NumeroOperacoesNaoFiscais",
         {"Bematech_FI_NumeroOperacoesNaoFiscais", nullptr, nullptr, "rRetornarInformacao_ECF_Daruma", nullptr},
         [](std::string* figura) { return Texto(NumeroOperacoesNaoFiscais, figura); }},
        {"ContadorRelatoriosGerenciais",
         {"Bematech_FI_ContadorRelatoriosGerenciaisMFD", nullptr, nullptr, "rRetornarInformacao_ECF_Daruma", nullptr},
         [](std::string* figura) { return Texto(ContadorRelatoriosGerenciais, figura); }},
        {"DadosUltimaReducaoZ",
         {"Bematech_FI_DadosUltimaReducaoMFD", "Elgin_DadosUltimaReducaoMFD", "ECF_DadosUltimaReducaoMFD",
          "rRetornarDadosReducaoZ_ECF_Daruma", "EPSON_Obter_Dados_Ultima_RZ"},
         [](std::string* figura) {
             _REG_JQIMP_DADOS_REDUCAO_Z z{};
             const bool ok = DadosUltimaReducaoZ(z);
             *figura = std::to_string(z.vGrandeTotal.int64) + "/" + std::to_string(z.lContador1) + "/" +
                       std::to_string(z.iContador2) + "/" + std::to_string(z.vDescontoICMS.int64);
             return ok;
         }},
    };
    return consultas;
}

// How the answer arrives: the control file's line for the maker function.
struct Resposta {
    const char* nome;
    std::function<std::string(const std::string& funcao, int sucesso)> linha;
};

const Resposta kRespostas[] = {
    // Success answered without reaching the printer: nothing written.
    {"sem figura", [](const std::string& f, int ok) { return "fail " + f + " " + std::to_string(ok); }},
    {"vazia", [](const std::string& f, int) { return "answer " + f + " empty"; }},
    {"cortada", [](const std::string& f, int) { return "answer " + f + " cut"; }},
    {"não é número", [](const std::string& f, int) { return "answer " + f + " letters"; }},
};

class RespostasIncompletas : public CTesteDriverBase, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override {
        const Marca& m = kMarcas[GetParam()];
        CriaInstalacao();
        if (m.ini) {
            const std::string pasta = ZtPath("c/ecf/");
            ::mkdir(pasta.c_str(), 0755);
            std::string ini = m.conteudoIni;
            ini.replace(ini.find("%s"), 2, pasta);
            GravaArquivo(m_instalacao + m.ini, ini);
        }
        PreparaSimulador();
        if (std::string(m.nome) == "Daruma") {
            ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, "Software\\Daruma\\ECF", "PortaSerial", "COM3"));
        }
        SelecionaImpressora(m.modelo, m.classe);
        if (HasFatalFailure()) return;
        // A day with a coupon of two items and a Z behind it, so every figure
        // asked has digits that are not all zeros.
        CupomDeDoisItens();
        ASSERT_TRUE(ReducaoZ(false));
        Controle("", "2026-03-11 09:00:00");
        ASSERT_TRUE(AbreCupom("", "", ""));
        VendeUm("7", 123);
    }

    // The simulated printer's folder of this brand, ending with '/'.
    std::string PastaDaMarca() {
        for (const std::string& nome : lumeta_teste::ArquivosDaPasta(ZtPath("ecfsim/")))
            if (nome.rfind(ParaMinusculas(kMarcas[GetParam()].nome) + "-", 0) == 0)
                return ZtPath("ecfsim/" + nome + "/");
        return "";
    }

    void VendeUm(const char* codigo, int64_t centavos) {
        _REG_JQIMP_ITEM_CUPOM item = lumeta_teste::Item(codigo, "ITEM", "01", centavos * 100, 10000, 0);
        ASSERT_TRUE(VendeItem(item));
    }

    void CupomDeDoisItens() {
        ASSERT_TRUE(AbreCupom("", "", ""));
        VendeUm("1", 1234);
        VendeUm("2", 566);
        ASSERT_TRUE(IniciaFechamentoCupom(false, true, CY{.int64 = 100 * 100}));
        std::string forma = "Dinheiro";
        char valor[] = "2000", descricao[] = "";
        ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma.data(), valor, descricao));
        char mensagem[] = "";
        ASSERT_TRUE(TerminaFechamentoCupom(mensagem));
    }
};

TEST_P(RespostasIncompletas, CadaConsultaFalhaSemFiguraInteiraENaoDaZero) {
    const Marca& marca = kMarcas[GetParam()];
    for (const Consulta& consulta : Consultas()) {
        if (!consulta.funcoes[GetParam()]) continue;
        const std::string funcao = consulta.funcoes[GetParam()];
        std::string inteira;
        ASSERT_TRUE(consulta.chama(&inteira)) << marca.nome << " " << consulta.exportacao;
        for (const Resposta& resposta : kRespostas) {
            SCOPED_TRACE(std::string(marca.nome) + " " + consulta.exportacao + " " + resposta.nome);
            // Every answer so: the export fails.
            Controle(resposta.linha(funcao, marca.sucesso) + " always\n", "2026-03-11 09:00:00");
            std::string figura;
            EXPECT_FALSE(consulta.chama(&figura)) << "read as " << figura;
            // One answer so, then a whole one: the whole figure.
            Controle(resposta.linha(funcao, marca.sucesso) + " once\n", "2026-03-11 09:00:00");
            EXPECT_TRUE(consulta.chama(&figura));
            EXPECT_EQ(figura, inteira);
            // Asked three times: two answers so and the third whole give the
            // figure; three so fail the export, and the next call reads whole.
            Controle(resposta.linha(funcao, marca.sucesso) + " 2\n", "2026-03-11 09:00:00");
            EXPECT_TRUE(consulta.chama(&figura)) << "after two damaged answers";
            EXPECT_EQ(figura, inteira);
            Controle(resposta.linha(funcao, marca.sucesso) + " 3\n", "2026-03-11 09:00:00");
            EXPECT_FALSE(consulta.chama(&figura)) << "after three damaged answers, read as " << figura;
            EXPECT_TRUE(consulta.chama(&figura)) << "the call after three damaged answers";
            EXPECT_EQ(figura, inteira);
            Controle("", "2026-03-11 09:00:00");
        }
    }
}

// The whole answers of the dates and times, worked out from the setup's day:
// the clock at 11/03/2026 09:00:00, the day opened then, the Z made on
// 10/03/2026 at 09:00:00 closing that day.
TEST_P(RespostasIncompletas, DatasEHorasInteirasSaoOsDoDia) {
    const Marca& marca = kMarcas[GetParam()];
    const std::map<std::string, std::string> esperadas = {
        {"DataHoraImpressora (textos)", "110326 090000"},
        {"DataHoraImpressora (números)", std::to_string(MontaDMA(11, 3, 2026)) + " 90000"},
        {"DataMovimento", std::to_string(MontaDMA(11, 3, 2026))},
        {"DataHoraReducao", std::to_string(MontaDMA(10, 3, 2026)) + " 90000"},
        {"DataUltimaReducaoZ", "100326"},
    };
    for (const Consulta& consulta : Consultas()) {
        const auto esperada = esperadas.find(consulta.exportacao);
        if (esperada == esperadas.end()) continue;
        std::string figura;
        EXPECT_TRUE(consulta.chama(&figura)) << marca.nome << " " << consulta.exportacao;
        EXPECT_EQ(figura, esperada->second) << marca.nome << " " << consulta.exportacao;
    }
}

// The Bematech family's libraries answer the ECF and shop numbers with as
// many digits as the printer keeps: each count of digits is the number as it
// stands; blanks around it are no part of it; no ECF is numbered 0.
TEST_P(RespostasIncompletas, NumerosDeCaixaELojaComOsDigitosDaImpressora) {
    const Marca& marca = kMarcas[GetParam()];
    if (GetParam() >= 3) GTEST_SKIP() << marca.nome << "'s library answers these numbers at a fixed width";
    const std::string pasta = PastaDaMarca();
    ASSERT_FALSE(pasta.empty()) << marca.nome;
    const std::string original = lumeta_teste::LeArquivo(pasta + "state");
    ASSERT_NE(original.find("\necf\t001\n"), std::string::npos);
    ASSERT_NE(original.find("\nshop\t0001\n"), std::string::npos);
    const struct {
        const char* guardado;   // as the printer keeps it
        const char* lido;       // as the till reads it
    } numeros[] = {{"7", "7"}, {"01", "01"}, {"001", "001"}, {"0042", "0042"}, {"123456", "123456"}, {" 12 ", "12"}};
    for (const auto& n : numeros) {
        SCOPED_TRACE(std::string(marca.nome) + " '" + n.guardado + "'");
        std::string estado = original;
        estado.replace(estado.find("\necf\t001\n"), 9, std::string("\necf\t") + n.guardado + "\n");
        estado.replace(estado.find("\nshop\t0001\n"), 11, std::string("\nshop\t") + n.guardado + "\n");
        GravaArquivo(pasta + "state", estado);
        char caixa[64] = {}, loja[64] = {};
        EXPECT_TRUE(NumeroCaixa(caixa));
        EXPECT_TRUE(NumeroLoja(loja));
        EXPECT_STREQ(caixa, n.lido);
        EXPECT_STREQ(loja, n.lido);
    }
    // Digits with something else among them are no number.
    for (const char* errado : {"1A", "1 2", "-3", "", "0", "000"}) {
        SCOPED_TRACE(std::string(marca.nome) + " '" + errado + "'");
        std::string estado = original;
        estado.replace(estado.find("\necf\t001\n"), 9, std::string("\necf\t") + errado + "\n");
        GravaArquivo(pasta + "state", estado);
        char caixa[64] = {};
        EXPECT_FALSE(NumeroCaixa(caixa)) << "read as " << caixa;
    }
    GravaArquivo(pasta + "state", original);
}

// The two facts of a driver the fiscal files take for a coupon's consumer
// (the name cut to the opening's field, and whether the closing prints the
// till's message that names the customer) are what the printer's tape shows.
TEST_P(RespostasIncompletas, NomeEMensagemDoFechamentoComoODriverDiz) {
    const Marca& marca = kMarcas[GetParam()];
    ASSERT_TRUE(CancelaCupom());
    const std::string nome = "JOSE ANTONIO DA CONCEICAO AVILA FAGUNDES";
    ASSERT_EQ(nome.size(), 40u);
    std::string impresso;
    ASSERT_TRUE(NomeConsumidorImpresso(nome, &impresso));
    ASSERT_LT(impresso.size(), nome.size());
    bool mensagem = false;
    ASSERT_TRUE(MensagemFechamentoImpressa(&mensagem));
    const std::string pasta = PastaDaMarca();
    ASSERT_FALSE(pasta.empty());
    const size_t antes = lumeta_teste::LeArquivo(pasta + "tape.txt").size();
    ASSERT_TRUE(AbreCupom("", nome, ""));
    VendeUm("9", 100);
    ASSERT_TRUE(IniciaFechamentoCupom(false, true, CY{}));
    std::string forma = "Dinheiro";
    char valor[] = "100", descricao[] = "";
    ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma.data(), valor, descricao));
    char texto[] = "VOLTE SEMPRE CLIENTE 77";
    ASSERT_TRUE(TerminaFechamentoCupom(texto));
    const std::string fita = lumeta_teste::LeArquivo(pasta + "tape.txt").substr(antes);
    EXPECT_NE(fita.find(impresso), std::string::npos) << marca.nome << "\n" << fita;
    EXPECT_EQ(fita.find(nome.substr(0, impresso.size() + 1)), std::string::npos) << marca.nome << "\n" << fita;
    EXPECT_EQ(fita.find(texto) != std::string::npos, mensagem) << marca.nome << "\n" << fita;
}

// The item's total is the change of the subtotal the printer charged; a
// subtotal read before the sale that came back without its figure is asked
// again, so the item is never taken as the whole coupon.
TEST_P(RespostasIncompletas, ItemVendidoComSubtotalSemFiguraGuardaOTotalDoItem) {
    const Marca& marca = kMarcas[GetParam()];
    const std::string funcao = Consultas()[0].funcoes[GetParam()];
    for (const Resposta& resposta : kRespostas) {
        SCOPED_TRACE(std::string(marca.nome) + " " + resposta.nome);
        Controle(resposta.linha(funcao, marca.sucesso) + " once\n", "2026-03-11 09:00:00");
        _REG_JQIMP_ITEM_CUPOM item = lumeta_teste::Item("8", "ITEM", "01", 596 * 100, 10000, 0);
        ASSERT_TRUE(VendeItem(item));
        EXPECT_EQ(item.vTotalItem.int64, 596 * 100);
    }
}

INSTANTIATE_TEST_SUITE_P(CincoMarcas, RespostasIncompletas, ::testing::Range<size_t>(0, 5),
                         [](const ::testing::TestParamInfo<size_t>& i) { return std::string(kMarcas[i.param].nome); });

}  // namespace respostas_incompletas
