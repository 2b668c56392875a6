// The foot text of a closed coupon as a function of the sale and the settings.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/dates/DMA.h"
#include "pos/payment/PagamentoTextos.h"

namespace {

// Checks the foot text as plain input and output, with no store, screen or printer. Item and
// Entrada build the sale and the settings, and each test changes only the fields it is about. A
// table of cases covers the text that depends on the state, and the remaining tests cover the tax
// totals, the complete text, its length limit and the taxes line. Amounts are in ten-thousandths,
// so 500 is 0,05.
void Copia(char* destino, const char* texto) { std::strcpy(destino, texto); }

// The defaults describe a product that is not cancelled; tipo 1 turns it into a service, and any
// cancelado above zero leaves it out of the totals.
REG_DPL_CX_CI Item(int64_t valor, char situacao, uint8_t tipo = 0, uint8_t cancelado = 0) {
    REG_DPL_CX_CI i{};
    i.vValorFinalVenda = valor;
    i.vAliquota = 180000;   // 18 %
    i.cSitTributariaECF = situacao;
    i.cTipo = tipo;
    i.cCancelado = cancelado;
    return i;
}

EntradaTextoFechamento Entrada(const char* uf, int64_t total) {
    EntradaTextoFechamento e;
    Copia(e.controle.cUF, uf);
    Copia(e.controle.cIdentificacao14, "12.345.678/0001-99");
    // This has nine digits while the RJ line takes eight, so the expected "12345678" also proves
    // the cut.
    Copia(e.controle.cIdentificacao8, "123.456.789");
    e.cupom.vValorTotal = total;
    e.cupom.iDataEmissao = MontaDMA(14, 12, 2026);
    e.cupom.lNumeroCupom = 123;
    e.md5 = "abc123";
    e.linhaTributos = "Total aprox. de impostos: R$ 1,00\n";
    return e;
}

}  // namespace

struct CasoEstado {
    const char* uf;
    int64_t total;
    const char* documento;
    // Only the start of the text is compared with this, so a case need not spell out the rest of
    // the coupon.
    std::string esperado;   // the lead text up to the taxes line
};

class TextoFechamentoEstado : public testing::TestWithParam<CasoEstado> {};

TEST_P(TextoFechamentoEstado, LinhaDoPrograma) {
    const auto& caso = GetParam();
    auto e = Entrada(caso.uf, caso.total);
    Copia(e.cupom.cCPF_CNPJ, caso.documento);
    // Only the first two items count: 10,00 plus 5,00 at 18 % gives the 2,70 of the DF cases. The
    // third is cancelled and the fourth has letter F.
    e.itens = {Item(100000, 'T'), Item(50000, 'T'), Item(70000, 'T', 0, 1), Item(20000, 'F')};
    e.campoECF126 = 7;
    e.cnpjImpressora = "12.345.678";
    const std::string t = MontaTextoFechamento(e);
    EXPECT_EQ(t.substr(0, caso.esperado.size()), caso.esperado);
    // The taxes line must follow at once, 26 characters being the length of its fixed start.
    // Otherwise an unexpected state block after a short prefix, as in the SP case, would go
    // unnoticed.
    EXPECT_EQ(t.substr(caso.esperado.size(), 26), "Total aprox. de impostos: ");
}

// The three MG totals cover a value under one real, one with two digits before the comma and one
// with a thousands separator. The lower-case entries fix which states are matched exactly: "mg"
// and "rj" give no block, "df" and "pb" do.
INSTANTIATE_TEST_SUITE_P(
    Estados, TextoFechamentoEstado,
    testing::Values(
        CasoEstado{"MG", 500, "", "MD-5: ABC123\nMINAS LEGAL: 12345678000199 14122026 05\n\r"},
        CasoEstado{"MG", 125000, "", "MD-5: ABC123\nMINAS LEGAL: 12345678000199 14122026 1250\n\r"},
        CasoEstado{"MG", 12345600, "", "MD-5: ABC123\nMINAS LEGAL: 12345678000199 14122026 123456\n\r"},
        CasoEstado{"mg", 500, "", "MD-5: ABC123\n"},
        CasoEstado{"rj", 500, "", "MD-5: ABC123\n"},
        CasoEstado{"RJ", 500, "",
                   "MD-5: ABC123\nCUPOM MANIA, CONCORRA A PRÊMIOS\n\rENVIE SMS P/ 6789: 12345678141226000123007\n\r"},
        CasoEstado{"df", 500, "123.456.789-01",
                   "MD-5: ABC123\"NL\"\n\x1b" "ENOTA LEGAL\x1b" "F: ICMS: 2,70 ISS: 0,00\n\r"},
        CasoEstado{"DF", 500, "", "MD-5: ABC123\n\x1b" "ENOTA LEGAL\x1b" "F: ICMS: 2,70 ISS: 0,00\n\r"},
        CasoEstado{"pb", 125000, "123",
                   "MD-5: ABC123\nPARAÍBA LEGAL - RECEITA CIDADÃ\n\rTORPEDO PREMIADO: 12345678000000 14122026 1250 "
                   "12300000000\n"},
        CasoEstado{"SP", 500, "123", "MD-5: ABC123\n"}));

TEST(TextoFechamento, TotaisPorAliquota) {
    // The service (type 1, any letter) goes to ISS; "F" products count nowhere.
    std::vector<REG_DPL_CX_CI> itens{Item(100000, 'T'), Item(50000, 'T'), Item(70000, 'T', 0, 1),
                                     Item(20000, 'F'), Item(20000, 'S', 1), Item(33300, 'R')};
    // Giving the last item its own rate makes a second ICMS group, so the sum over rates is tested
    // as well as the sum within one.
    itens.back().vAliquota = 70000;   // 7 %: 3,33 -> 0,2331
    CURRENCY icms, iss;
    TotalizaAliquotasItens(itens, icms, iss);
    // The 18 % group is 150000 * 1800 / 10000 = 27000, and the 7 % group adds 33300 * 700 / 10000
    // = 2331.
    EXPECT_EQ(icms.int64, 27000 + 2331);
    EXPECT_EQ(iss.int64, 3600);
    // The variables still hold the earlier totals, so zeros here prove that the function resets
    // them.
    TotalizaAliquotasItens({}, icms, iss);
    EXPECT_EQ(icms.int64, 0);
    EXPECT_EQ(iss.int64, 0);
}

TEST(TextoFechamento, DistritoFederalSemItensECreditos) {
    auto e = Entrada("DF", 500);
    e.controle.cProgramaCreditoEstadual = 1;
    // The credit notice must come directly before the tax line, and a sale without items still
    // prints that line with zeros.
    EXPECT_NE(MontaTextoFechamento(e).find("ESTABELECIMENTO INCLUÍDO NO PROGRAMA DE\n\rCONCESSÃO DE CRÉDITOS - LEI nº "
                                           "4.159/08\n\r\x1b" "ENOTA LEGAL\x1b" "F: ICMS: 0,00 ISS: 0,00\n\r"),
              std::string::npos);
}

TEST(TextoFechamento, TextoCompletoComVendedorClienteEParcelas) {
    auto e = Entrada("SP", 150000);
    e.cupom.lSeqPreVenda = 4;
    e.cupom.iMAPreVenda = 1300;
    e.numeroPreVenda = 42;
    REG_DPL_VENDEDORES v{};
    v.iPonteiroVendedor = 9;
    Copia(v.cNome, "ANA");
    e.vendedor = v;
    e.cupom.lPonteiroCliente = 5;
    REG_DPL_CLIENTES k{};
    Copia(k.cCodigo, "C01");
    Copia(k.cNome, "JOSE");
    // The street is written through this field and comes out through partesEndereco.cRua, so both
    // must name the same bytes of the record.
    Copia(k.cEndereco, "RUA A");
    const int32_t numero = 15, cep = 1234567;
    // The number, postal code, district and city are placed by byte offset and read back through
    // named fields. A change in the record's layout would break the expected address.
    std::memcpy(reinterpret_cast<char*>(&k) + 8, &numero, 4);
    std::memcpy(reinterpret_cast<char*>(&k) + 16, &cep, 4);
    Copia(reinterpret_cast<char*>(&k) + 152, "CENTRO");
    Copia(reinterpret_cast<char*>(&k) + 172, "CAMPINAS");
    Copia(k.cUF, "SP");
    e.cliente = k;
    REG_DPL_FORMAPGTO dinheiro{}, prazo{};
    Copia(dinheiro.cNome, "DINHEIRO");
    // This name is longer than the 30 characters allowed, so the expected line ends in "NOME M".
    Copia(prazo.cNome, "CARTEIRA A PRAZO COM UM NOME MUITO LONGO");
    ParcelaTextoFechamento p1, p2, p3;
    p1.parcela.vValorRecebido = 1000000;
    p1.parcela.iDataVencimento = MontaDMA(14, 12, 2026);
    p1.forma = dinheiro;
    p2.parcela.vValorRecebido = 500000;
    p2.parcela.iDataVencimento = MontaDMA(14, 1, 2027);
    p2.forma = prazo;
    p3.parcela.vValorRecebido = 1;   // its form could not be read
    e.parcelas = {p1, p2, p3};
    e.mensagem = "VOLTE SEMPRE";
    EXPECT_EQ(MontaTextoFechamento(e),
              "MD-5: ABC123\nPV:0000000000042\nTotal aprox. de impostos: R$ 1,00\nVendedor: ANA\n"
              "Consumidor: C01 - JOSE\nEndereço: RUA A, 15 - CENTRO - 01234-567\nCidade: CAMPINAS - SP\n"
              "Parcelamentos: \n14/12/26 100,00 DINHEIRO\n14/01/27 50,00 CARTEIRA A PRAZO COM UM NOME M\n"
              "VOLTE SEMPRE");
    // The seller's pointer must have reached the header inside the entry, where the caller picks
    // it up.
    EXPECT_EQ(e.cupom.iPonteiroVendedor, 9);

    // The same entry is reused with the parcels still in it, so their absence below comes from the
    // flag alone.
    e.formaTEFPaga = true;
    e.vendedor.reset();
    e.cupom.lPonteiroCliente = 0;   // a customer read but not on the header prints nothing
    const std::string t = MontaTextoFechamento(e);
    EXPECT_EQ(t.substr(t.find("Parcelamentos")), "Parcelamentos: \nVOLTE SEMPRE");
    EXPECT_EQ(t.find("Consumidor"), std::string::npos);
}

TEST(TextoFechamento, MensagemLongaCortaEm1048) {
    auto e = Entrada("SP", 100);
    // The message alone exceeds the limit, so the cut falls inside it and the last character must
    // be an x.
    e.mensagem = std::string(1200, 'x');
    const std::string t = MontaTextoFechamento(e);
    EXPECT_EQ(t.size(), 1048u);
    EXPECT_EQ(t.back(), 'x');
}

TEST(TextoFechamento, LinhaDeTributos) {
    // The sum is 24000 + 2200 + 10100 + 5000 = 41300, which is 4,13.
    EXPECT_EQ(LinhaTributosAproximados(24000, 2200, 10100, 5000), "Total aprox. de impostos: R$ 4,13\n");
}
