// A card sale closed through the simulated TEF manager on each brand of
// simulated printer: the receipt is printed in a linked receipt that ends
// closed, the printer takes the next coupon, the transaction is confirmed.
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "pos/payment/testing/TesteFechamento.h"

using namespace fechamento_teste;

namespace {

struct SMarcaTeste {
    const char* nome;
    const char* modelo;
    const char* pasta;   // the printer's state folder under ecfsim/
    const char* fechaVinculado;   // the maker's close of the linked receipt and an answer that refuses it
};

const SMarcaTeste kMarcas[] = {
    {"Bematech", "Bematech MP-4000 TH FI", "bematech-COM1", "Bematech_FI_FechaComprovanteNaoFiscalVinculado 0"},
    {"Daruma", "Daruma FS 700", "daruma-COM1", "iCCDFechar_ECF_Daruma -1"},
    {"Elgin", "Elgin IF MFD FIT 1E", "elgin-COM1", "Elgin_FechaComprovanteNaoFiscalVinculado 0"},
    {"Epson", "Epson TM-T81 FBII", "epson-COM1", "EPSON_NaoFiscal_Fechar_CCD 1"},
    {"Sweda", "Sweda IF ST200", "sweda-COM1", "ECF_FechaComprovanteNaoFiscalVinculado 0"},
};

void PrintTo(const SMarcaTeste& m, std::ostream* o) { *o << m.nome; }

// The value of one key of the printer's state, as it is written there.
std::string ValorEstado(const std::string& estado, const std::string& chave) {
    const size_t p = estado.find("\n" + chave + "\t");
    if (p == std::string::npos) return "";
    const size_t inicio = p + chave.size() + 2;
    return estado.substr(inicio, estado.find('\n', inicio) - inicio);
}

}  // namespace

class FechamentoTEFMarcas : public TesteFechamento, public ::testing::WithParamInterface<SMarcaTeste> {
protected:
    void InstalaImpressora(const std::string& instalacao) override {
        const SMarcaTeste& m = GetParam();
        const std::string arquivos = ZtPath("c/ecf/");
        ::mkdir(arquivos.c_str(), 0755);
        const std::string nome = m.nome;
        if (nome == "Bematech")
            tef_teste::Grava(instalacao + "BemaFI32.ini", "[Sistema]\r\nPorta=COM1\r\nPath=" + arquivos + "\r\n");
        else if (nome == "Elgin")
            tef_teste::Grava(instalacao + "Elgin.ini", "[Sistema]\r\nPorta=COM1\r\nPath=" + arquivos + "\r\n");
        else if (nome == "Sweda")
            tef_teste::Grava(instalacao + "SWC.ini", "[SWEDA]\r\nPORTA=COM1\r\nDIRETORIO=" + arquivos + "\r\n");
        else if (nome == "Daruma") {
            ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, "Software\\Daruma\\ECF", "PortaSerial", "COM1"));
        }
        const char* chave = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Impressora Fiscal\\";
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, chave, "Modelo", m.modelo));
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, chave, "Porta", "COM1"));
    }
    std::string PastaImpressora() const override { return GetParam().pasta; }

    std::string Estado() { return tef_teste::Le(ZtPath("ecfsim/" + PastaImpressora() + "/state")); }
    std::string Jornal() { return tef_teste::Le(ZtPath("ecfsim/" + PastaImpressora() + "/mfd.txt")); }
};

TEST_P(FechamentoTEFMarcas, ReciboNoComprovanteVinculadoFechadoEProximoCupomAbre) {
    Controle("aprova\n");
    AbreVenda({300000, 123000});
    Parcela(kCartao, 423000);
    const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
    const size_t fitaAntes = Fita().size();

    ASSERT_TRUE(Pagamento().FechaCupomFiscal()) << m_caixas->Texts();

    // The tape: the coupon paid by card, then the linked receipt holding the
    // manager's receipt, then that receipt's foot.
    const std::string fita = Fita().substr(fitaAntes);
    const size_t cartao = fita.find("CARTAO");
    const size_t vinculado = fita.find("COMPROVANTE CRÉDITO OU DÉBITO", cartao);
    const size_t recibo = fita.find("COMPROVANTE TEF SIMULADO", vinculado);
    ASSERT_NE(cartao, std::string::npos) << fita;
    ASSERT_NE(vinculado, std::string::npos) << fita;
    ASSERT_NE(recibo, std::string::npos) << fita;
    // The printer holds no document open, and its journal has the linked
    // receipt closed (a CD block right after the coupon).
    const std::string doc = ValorEstado(Estado(), "doc");
    EXPECT_EQ(doc.substr(0, doc.find('\x1f')), "0") << doc;
    const std::string jornal = Jornal();
    EXPECT_NE(jornal.find("@DOC CD " + std::to_string(coo + 1) + " "), std::string::npos) << jornal;
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "CONFIRMADA"}));
    EXPECT_EQ(RecuperaTEFRegistry("QtdTEF", 0), "0");
    ASSERT_EQ(Gravados(coo).size(), 1u);

    // The next sale opens and closes on the printer.
    AbreVenda({50000});
    const int32_t seguinte = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
    EXPECT_EQ(seguinte, coo + 2);
    Parcela(kDinheiro, 50000);
    ASSERT_TRUE(Pagamento().FechaCupomFiscal()) << m_caixas->Texts();
    EXPECT_FALSE(CupomAberto());
    EXPECT_EQ(Gravados(seguinte).size(), 1u);
}

// The printer prints the card's receipt but refuses to close its linked
// receipt: the receipt is not printed, so the card is undone, never
// confirmed, and the coupon it paid is cancelled with it (stored cancelled
// once, the printer's journal holding the cancellation); the printer holds no
// document open and takes the next coupon.
TEST_P(FechamentoTEFMarcas, VinculadoQueNaoFechaDesfazOCartao) {
    Controle("aprova\n");
    AbreVenda({300000, 123000});
    Parcela(kCartao, 423000);
    const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
    ImpressoraControle(std::string("fail ") + GetParam().fechaVinculado + " once\n");

    EXPECT_FALSE(Pagamento().FechaCupomFiscal()) << m_caixas->Texts();
    ImpressoraControle("");

    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "DESFEITA"})) << m_caixas->Texts();
    EXPECT_NE(RecuperaTEFRegistry("TEF-Confirmando", 0), "1");
    const auto gravados = Gravados(coo);
    ASSERT_EQ(gravados.size(), 1u);
    EXPECT_EQ(gravados[0].cStatus, 1);
    EXPECT_TRUE(Exportado(coo, true));
    const std::string jornal = Jornal();
    EXPECT_NE(jornal.find("@DOC CC "), std::string::npos) << jornal;
    const std::string doc = ValorEstado(Estado(), "doc");
    EXPECT_EQ(doc.substr(0, doc.find('\x1f')), "0") << doc;
    EXPECT_FALSE(LeEtapaFechamento().has_value());

    AbreVenda({50000});
    const int32_t seguinte = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
    Parcela(kDinheiro, 50000);
    ASSERT_TRUE(Pagamento().FechaCupomFiscal()) << m_caixas->Texts();
    EXPECT_EQ(Gravados(seguinte).size(), 1u);
}

// An instalment plan whose first instalment is paid in cash with change
// (1,49 of 10,00 received) and the others on another form: the printer ends
// the payments once the total is reached, so the cash received goes last.
// The coupon closes, stored once and valid, with the change the operator saw
// (10,00 - 4,46 of payments below it = 8,51 over 1,49).
TEST_P(FechamentoTEFMarcas, TrocoEmDinheiroNoPlanoPagaOsOutrosAntes) {
    Controle("");
    AbreVenda({44600});
    Parcela(kDinheiro, 14900, 100000);
    Parcela(kCarne, 14900);
    Parcela(kCarne, 14800);
    const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;

    ASSERT_TRUE(Pagamento().FechaCupomFiscal()) << m_caixas->Texts();
    EXPECT_FALSE(CupomAberto());
    const auto gravados = Gravados(coo);
    ASSERT_EQ(gravados.size(), 1u);
    EXPECT_EQ(gravados[0].cStatus, 0);
    // The printer's own record of the coupon: its three payments, 10,00 in cash.
    const std::string jornal = Jornal();
    const size_t doc = jornal.rfind("@DOC CF " + std::to_string(coo) + " ");
    ASSERT_NE(doc, std::string::npos);
    const std::string bloco = jornal.substr(doc, jornal.find("@END", doc) - doc);
    EXPECT_NE(bloco.find("=P\x1f" "Dinheiro\x1f" "1000"), std::string::npos) << bloco;
    size_t pagamentos = 0;
    for (size_t p = bloco.find("=P\x1f"); p != std::string::npos; p = bloco.find("=P\x1f", p + 1)) ++pagamentos;
    EXPECT_EQ(pagamentos, 3u) << bloco;
    // Change 10,00 - 1,49 = 8,51.
    EXPECT_NE(bloco.find("8,51"), std::string::npos) << bloco;
}

INSTANTIATE_TEST_SUITE_P(Marcas, FechamentoTEFMarcas, ::testing::ValuesIn(kMarcas),
                         [](const ::testing::TestParamInfo<SMarcaTeste>& i) { return std::string(i.param.nome); });
