/*
 * Checks the validators against numbers whose digits can be worked out by hand, and pins the error
 * code of each refusal. The CPF and CNPJ helpers join the two digit calculations into one yes or
 * no answer for the case tables. The error variable is reused from call to call, so an expected 0
 * also proves that the function cleared the earlier value.
 */
#include "foundation/text/Validacao.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Both check digits of a CPF or CNPJ, as the tills' customer screens test them.
bool CPFValido(const std::string& cpf) {
    if (cpf.size() != 11) return false;
    // The full number is passed both times; the calculation cuts it to 9 or 10 characters, so the
    // digits under test do not enter their own sum.
    return CalculaDigitoCPF(1, cpf) == cpf[9] - '0' && CalculaDigitoCPF(2, cpf) == cpf[10] - '0';
}

bool CNPJValido(const std::string& cnpj) {
    if (cnpj.size() != 14) return false;
    return CalculaDigitoCNPJ(1, cnpj) == cnpj[12] - '0' && CalculaDigitoCNPJ(2, cnpj) == cnpj[13] - '0';
}

}  // namespace

TEST(CalculaDigito, CPFEmDuasEtapas) {
    // The sum is 162, which leaves 8, so 11 - 8 = 3. The next step adds this 3 at weight 2: the
    // sum 204 leaves 6 and gives 5.
    EXPECT_EQ(CalculaDigitoCPF(1, "111444777"), 3);
    EXPECT_EQ(CalculaDigitoCPF(2, "1114447773"), 5);
}

TEST(CalculaDigito, CNPJEmDuasEtapas) {
    EXPECT_EQ(CalculaDigitoCNPJ(1, "112223330001"), 8);
    // The weights start over after 9; the sum 120 leaves 10 and gives 1.
    EXPECT_EQ(CalculaDigitoCNPJ(2, "1122233300018"), 1);
}

TEST(CalculaDigito, TabelaDeCPFValidosEInvalidos) {
    struct Caso {
        const char* cpf;
        bool valido;
    };
    // Eleven zeros pass because a zero sum gives two zero digits: the calculation does not refuse
    // repeated digits. 12345678909 covers remainder 1, where the first digit becomes 0. Among the
    // refused ones, 52998224715 breaks the first digit and 11144477736 the second.
    const Caso casos[] = {
        {"11144477735", true},  {"52998224725", true},  {"12345678909", true},  {"00000000000", true},
        {"11144477736", false}, {"52998224715", false}, {"12345678900", false}, {"98765432100", true},
        {"98765432101", false},
    };
    for (const auto& c : casos) {
        // Names the number in the failure message, which the loop would otherwise hide.
        SCOPED_TRACE(c.cpf);
        EXPECT_EQ(CPFValido(c.cpf), c.valido);
    }
}

TEST(CalculaDigito, TabelaDeCNPJValidosEInvalidos) {
    struct Caso {
        const char* cnpj;
        bool valido;
    };
    const Caso casos[] = {
        {"11222333000181", true},  {"11444777000161", true},  {"33000167000101", true},
        {"11222333000180", false}, {"11444777000171", false}, {"33000167000102", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cnpj);
        EXPECT_EQ(CNPJValido(c.cnpj), c.valido);
    }
}

TEST(CalculaDigito, TextoCurtoNaoLeForaDoTexto) {
    // An empty text is read as nine zeros. Below, the tenth character is cut off, so both calls
    // see the same nine.
    EXPECT_EQ(CalculaDigitoCPF(1, ""), 0);
    EXPECT_EQ(CalculaDigitoCPF(1, "0111444777"), CalculaDigitoCPF(1, "011144477"));
}

TEST(FormataCPFCNPJ, AplicaERetiraAMascara) {
    char b[32];
    std::strcpy(b, "11144477735");
    FormataCPFCNPJ(b, true);
    EXPECT_STREQ(b, "111.444.777-35");
    FormataCPFCNPJ(b, false);
    EXPECT_STREQ(b, "11144477735");
    std::strcpy(b, "11222333000181");
    FormataCPFCNPJ(b, true);
    EXPECT_STREQ(b, "11.222.333/0001-81");
    // A length other than 11 or 14 leaves the buffer untouched.
    std::strcpy(b, "123");
    FormataCPFCNPJ(b, true);
    EXPECT_STREQ(b, "123");
}

TEST(DigitosDeCodigos, Modulo11ECodigo4) {
    char b[32];
    AcrescentaDigitoModulo11(0, b);
    EXPECT_STREQ(b, "00000");
    // 123: weights 6, 5, 4 -> 6 + 10 + 12 = 28, r = 6, digit 5
    AcrescentaDigitoModulo11(123, b);
    EXPECT_STREQ(b, "1235");
    // 0012: 4*0 + 5*0 + 7*1 + 6*2 = 19, 11 - 8 = 3
    AcrescentaDigitoCodigo4(12, b);
    EXPECT_STREQ(b, "00123");
    // 1000: 4 -> 11 - 4 = 7
    AcrescentaDigitoCodigo4(1000, b);
    EXPECT_STREQ(b, "10007");
}

TEST(DigitosDeCodigos, GS1) {
    EXPECT_TRUE(ValidaDigitoGS1Peso1("7891000315507"));
    // Starting with weight 1, the sum is 89, so the digit must be 1.
    EXPECT_TRUE(ValidaDigitoGS1Peso1("4006381333931"));
    EXPECT_FALSE(ValidaDigitoGS1Peso1("4006381333932"));
    EXPECT_TRUE(ValidaDigitoGS1Peso3("96385074"));
    EXPECT_FALSE(ValidaDigitoGS1Peso3("96385075"));
    EXPECT_TRUE(ValidaDigitoGS1Peso3("036000291452"));
    // The letter stands in the check digit's place, and the whole code is refused before any sum.
    EXPECT_FALSE(ValidaDigitoGS1Peso3("03600029145X"));
    EXPECT_TRUE(DigitoModulo10Confere(20, 0, 10));
    EXPECT_TRUE(DigitoModulo10Confere(23, 7, 10));
    // The digit must complete the remainder to 10, not repeat it: 3 needs 7.
    EXPECT_FALSE(DigitoModulo10Confere(23, 3, 10));
}

TEST(CodigosIBGE, UFMunicipioEPais) {
    EXPECT_EQ(ConverteUFCodigoIBGE("SP"), "35");
    EXPECT_EQ(ConverteUFCodigoIBGE("rs"), "43");
    EXPECT_EQ(ConverteUFCodigoIBGE("53"), "DF");
    EXPECT_EQ(ConverteUFCodigoIBGE("XX"), "");
    EXPECT_EQ(ConverteUFCodigoIBGE("99"), "");

    EXPECT_EQ(CalculaDigitoMunicipio(355030), 8);    // São Paulo 3550308
    EXPECT_EQ(CalculaDigitoMunicipio(3304557), 7);   // Rio de Janeiro 3304557, 7 digits divided first
    // One of the fixed exceptions; the general rule would give 1.
    EXPECT_EQ(CalculaDigitoMunicipio(220191), 9);

    // Starts at a value no validator writes, so the 0 below must come from the call.
    int32_t erro = -1;
    EXPECT_TRUE(ValidaCodigoMunicipio("3550308", "SP", erro));
    EXPECT_EQ(erro, 0);
    EXPECT_TRUE(ValidaCodigoMunicipio("3550308", "35", erro));
    EXPECT_FALSE(ValidaCodigoMunicipio("0550308", "", erro));
    EXPECT_EQ(erro, 5474);
    // The zero municipality number is refused before the check digit is looked at.
    EXPECT_FALSE(ValidaCodigoMunicipio("3500008", "", erro));
    EXPECT_EQ(erro, 5475);
    // The code itself is valid; it fails because it begins with 35 and RJ is 33.
    EXPECT_FALSE(ValidaCodigoMunicipio("3550308", "RJ", erro));
    EXPECT_EQ(erro, 5476);
    EXPECT_FALSE(ValidaCodigoMunicipio("3550309", "SP", erro));
    EXPECT_EQ(erro, 5477);

    EXPECT_TRUE(ValidaCodigoPais(1058, erro));   // Brazil
    EXPECT_EQ(erro, 0);
    // Accepted from the exception list, although its digit does not match the calculation.
    EXPECT_TRUE(ValidaCodigoPais(1504, erro));
    EXPECT_FALSE(ValidaCodigoPais(1059, erro));
    EXPECT_EQ(erro, 5481);
    EXPECT_FALSE(ValidaCodigoPais(9, erro));
    EXPECT_EQ(erro, 5480);
}

TEST(CodigosFiscais, CSTETextosDaNFe) {
    int32_t erro = -1;
    EXPECT_TRUE(ValidaCSTIPI("49", 'E', erro));
    EXPECT_FALSE(ValidaCSTIPI("50", 'E', erro));
    EXPECT_EQ(erro, 5129);
    EXPECT_FALSE(ValidaCSTIPI("", 'S', erro));
    EXPECT_EQ(erro, 5127);
    EXPECT_FALSE(ValidaCSTIPI("", 'E', erro));
    EXPECT_EQ(erro, 5130);
    EXPECT_FALSE(ValidaCSTIPI("00", 'S', erro));
    EXPECT_EQ(erro, 5128);
    // The 5128 of the previous call is cleared, yet the answer is still false: error 0 alone does
    // not mean valid.
    EXPECT_FALSE(ValidaCSTIPI("00", 'X', erro));
    EXPECT_EQ(erro, 0);
    EXPECT_TRUE(CSTICMSSemDebito("041"));
    EXPECT_FALSE(CSTICMSSemDebito("000"));
    EXPECT_EQ(TextoModalidadeTransporte(5), "Aéreo");
    // One past the last text, as 0 below is one before the first text of a table that starts at 1.
    EXPECT_EQ(TextoModalidadeTransporte(7), "");
    EXPECT_EQ(TextoViaTransporteInternacional(10), "Entrada / Saída ficta");
    EXPECT_EQ(TextoModalidadeFrete(9), "Sem frete");
    EXPECT_EQ(TextoPresencaComprador('9'), "Operação não presencial, outros");
    EXPECT_EQ(TextoTipoImportacao(0), "");
}

TEST(AplicaMascaraPontos, InsereOsPontosQueFaltam) {
    EXPECT_EQ(AplicaMascaraPontos("12345678", "99.999.999"), "12.345.678");
    // The dot already typed is kept and not doubled; the missing one is still added.
    EXPECT_EQ(AplicaMascaraPontos("12.345678", "99.999.999"), "12.345.678");
}
