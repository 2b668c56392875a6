#pragma once
// The fixture of the Epson driver's tests: the shared driver fixture with the
// simulated printer (its library works on COM1).
#include "printer/core/testing/TesteDriver.h"

namespace epson_teste {

using lumeta_teste::Existe;
using lumeta_teste::GravaArquivo;
using lumeta_teste::Item;
using lumeta_teste::LeArquivo;
using lumeta_teste::Reais;

class EpsonTeste : public CTesteDriverBase {
protected:
    void SetUp() override {
        CriaInstalacao();
        PreparaSimulador();
        SelecionaImpressora("Epson TM-T81FBII", "CEpson");
    }

    std::string Fita() { return FitaDe("epson-COM1"); }
    // A coupon of one item of 10,00 at 18 %, paid with the form, closed.
    void CupomPago(const char* forma) {
        ASSERT_TRUE(AbreCupom("", "", ""));
        char cod[] = "001", desc[] = "ITEM", aliq[] = "T1800", qtd[] = "1000", preco[] = "1000", dsc[] = "";
        ASSERT_TRUE(VendeItem(cod, desc, aliq, true, qtd, 2, preco, true, dsc));
        std::string f = forma;
        char valor[] = "1000", descricao[] = "";
        ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(f.data(), valor, descricao));
        char mensagem[] = "";
        ASSERT_TRUE(TerminaFechamentoCupom(mensagem));
    }
};

}  // namespace epson_teste
