// A maker's answer that says success but carries no whole figure (nothing
// written, an empty text, half of it, letters for digits) is a failure of the
// export on every brand, never a figure of zero; one such answer followed by a
// whole one gives the whole figure.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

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
