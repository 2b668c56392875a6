/*
 * Writes small master files by hand and reads them back through CVendaroDados, to pin down how
 * each reader treats its keys and its failures. The fixture lays down four ECF records and
 * fourteen rates before each test, and single tests replace or remove a file to reach a special
 * case. The written files open with a zero record, so the first element of a vector becomes record
 * 1. Most readers zero their output on failure; the master record reader leaves it alone, and both
 * behaviours are checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"

namespace {

// Without the last two arguments the ECF has no rates. iFilial repeats the pointer.
REG_DPL_ECF Ecf(uint16_t ponteiro, const char* serie, uint16_t qtdAliquotas = 0, int32_t primeiraAliquota = 0) {
    REG_DPL_ECF r{};
    r.lPonteiroECF = ponteiro;
    std::strcpy(r.cNumeroSerie, serie);
    r.iQtdAliquotas = qtdAliquotas;
    r.lPonteiroAliquotas = primeiraAliquota;
    r.iFilial = ponteiro;
    return r;
}

std::vector<REG_DPL_ECF_ALIQ> Aliquotas(int n) {
    std::vector<REG_DPL_ECF_ALIQ> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Element i becomes record i + 1 and carries that number in its code: record 10 has the
        // rate 100000 and the code T10. The % 100 keeps the code at two digits.
        v[i].vAliquota = (i + 1) * 10000;
        std::snprintf(v[i].cCodigo, sizeof v[i].cCodigo, "T%02d", (i + 1) % 100);
    }
    return v;
}

class Cadastros : public LojaLocalTeste {
protected:
    void SetUp() override {
        LojaLocalTeste::SetUp();
        // Pointer 7 appears twice to show that the first match wins, its serial has blanks and
        // lower case for the key comparison, and the last ECF claims two rates but names no first
        // one.
        EscreveArquivo(Caminho(ARQ_DPL_ECF), std::vector<REG_DPL_ECF>{
                                                 Ecf(2, "BE0001", 0, 0),
                                                 Ecf(7, "  be0207 ", 3, 10),
                                                 Ecf(7, "SEGUNDO", 1, 1),
                                                 Ecf(9, "SEMPRIMEIRA", 2, 0),
                                             });
        EscreveArquivo(Caminho(ARQ_DPL_ECF_ALIQ), Aliquotas(14));
    }

    CVendaroDados m_dados;
};

}  // namespace

TEST_F(Cadastros, LeEmissorPeloPonteiroDevolveOPrimeiroComSuasAliquotas) {
    REG_DPL_ECF ecf{};
    std::vector<REG_DPL_ECF_ALIQ> aliquotas;
    ASSERT_TRUE(m_dados.LeEmissor(kEmpresa, 7, &ecf, &aliquotas));
    EXPECT_STREQ(ecf.cNumeroSerie, "  be0207 ");
    ASSERT_EQ(aliquotas.size(), 3u);
    // Three rates from record 10 on are records 10, 11 and 12.
    EXPECT_STREQ(aliquotas[0].cCodigo, "T10");
    EXPECT_STREQ(aliquotas[2].cCodigo, "T12");

    // The list still holds three rates from the read above, so an empty list proves that the
    // reader clears it.
    ASSERT_TRUE(m_dados.LeEmissor(kEmpresa, 2, &ecf, &aliquotas));
    EXPECT_TRUE(aliquotas.empty());
    ASSERT_TRUE(m_dados.LeEmissor(kEmpresa, 7, &ecf));   // no list wanted
}

TEST_F(Cadastros, PonteiroComMetadeAltaNaoCasaComPonteiroCurto) {
    REG_DPL_ECF alto = Ecf(7, "ALTO");
    // The low half alone equals 7, so a comparison of only 16 bits would stop at this record,
    // which stands first.
    alto.lPonteiroECF = 0x00010007;   // bytes 7, 0, 1, 0
    EscreveArquivo(Caminho(ARQ_DPL_ECF), std::vector<REG_DPL_ECF>{alto, Ecf(7, "CERTO")});
    REG_DPL_ECF ecf{};
    ASSERT_TRUE(m_dados.LeEmissor(kEmpresa, 7, &ecf));
    EXPECT_STREQ(ecf.cNumeroSerie, "CERTO");
    const auto bytes = LeBytes(Caminho(ARQ_DPL_ECF));
    // Record 2 is the second element, after the zero record and `alto`. The two bytes checked are
    // the low byte of its pointer and the first byte of its high half.
    EXPECT_EQ(bytes[2 * sizeof(REG_DPL_ECF) + 152], 7);
    EXPECT_EQ(bytes[2 * sizeof(REG_DPL_ECF) + 154], 0);
}

TEST_F(Cadastros, EmissorSemEncontrarOuComChaveZeroDaFalsoERegistroZerado) {
    REG_DPL_ECF ecf;
    // Filled with a pattern so that the comparison with a zeroed record shows that the reader
    // cleared it, and not that it was zero before.
    std::memset(&ecf, 0x55, sizeof ecf);
    std::vector<REG_DPL_ECF_ALIQ> aliquotas = Aliquotas(2);
    EXPECT_FALSE(m_dados.LeEmissor(kEmpresa, 0, &ecf, &aliquotas));
    const REG_DPL_ECF zero{};
    EXPECT_EQ(std::memcmp(&ecf, &zero, sizeof ecf), 0);
    EXPECT_TRUE(aliquotas.empty());
    EXPECT_FALSE(m_dados.LeEmissor(kEmpresa, 99, &ecf));
    EXPECT_FALSE(m_dados.LeEmissor(kEmpresa, 7, nullptr));
}

TEST_F(Cadastros, PrimeiraAliquotaZeroDeixaListaVaziaNosDoisLeitores) {
    REG_DPL_ECF ecf{};
    std::vector<REG_DPL_ECF_ALIQ> aliquotas;
    ASSERT_TRUE(m_dados.LeEmissor(kEmpresa, 9, &ecf, &aliquotas));
    EXPECT_TRUE(aliquotas.empty());
    ASSERT_TRUE(m_dados.LeEmissorPorSerie(kEmpresa, "semprimeira", &ecf, &aliquotas));
    EXPECT_EQ(ecf.lPonteiroECF, 9u);
    EXPECT_TRUE(aliquotas.empty());   // never the zero record as a rate
}

TEST_F(Cadastros, AliquotasQueNaoSeAbremFalhamComOEmissorJaCopiado) {
    std::filesystem::remove(Caminho(ARQ_DPL_ECF_ALIQ));
    REG_DPL_ECF ecf{};
    std::vector<REG_DPL_ECF_ALIQ> aliquotas;
    EXPECT_FALSE(m_dados.LeEmissor(kEmpresa, 7, &ecf, &aliquotas));
    // The ECF was copied before its rates were tried, so it stays filled although the answer is
    // false.
    EXPECT_STREQ(ecf.cNumeroSerie, "  be0207 ");
    EXPECT_TRUE(aliquotas.empty());
}

TEST_F(Cadastros, LeEmissorPorSerieAparaEIgnoraCaixa) {
    REG_DPL_ECF ecf{};
    std::vector<REG_DPL_ECF_ALIQ> aliquotas;
    ASSERT_TRUE(m_dados.LeEmissorPorSerie(kEmpresa, "\tBE0207  ", &ecf, &aliquotas));
    EXPECT_EQ(ecf.lPonteiroECF, 7u);
    EXPECT_EQ(aliquotas.size(), 3u);
    ASSERT_TRUE(m_dados.LeEmissorPorSerie(kEmpresa, "be0001", &ecf, &aliquotas));
    EXPECT_EQ(ecf.lPonteiroECF, 2u);
    EXPECT_FALSE(m_dados.LeEmissorPorSerie(kEmpresa, "", &ecf));
    EXPECT_FALSE(m_dados.LeEmissorPorSerie(kEmpresa, "   ", &ecf));
    // A prefix of the stored serial is no match: the whole trimmed text must be equal.
    EXPECT_FALSE(m_dados.LeEmissorPorSerie(kEmpresa, "BE02", &ecf));
}

TEST_F(Cadastros, ArquivoSoComORegistroZeroNaoTemEmissor) {
    // An empty vector still writes the zero record, so the file exists but holds no ECF.
    EscreveArquivo(Caminho(ARQ_DPL_ECF), std::vector<REG_DPL_ECF>{});
    REG_DPL_ECF ecf{};
    EXPECT_FALSE(m_dados.LeEmissor(kEmpresa, 7, &ecf));
    EXPECT_FALSE(m_dados.LeEmissorPorSerie(kEmpresa, "BE0001", &ecf));
    EXPECT_FALSE(m_dados.LeEmissor("OUTRA", 7, &ecf));   // no file at all
}

TEST_F(Cadastros, MestreLidoDoRegistroUmSemZerarAntes) {
    REG_DPL_MESTRE_ECF mestre;
    std::memset(&mestre, 0x33, sizeof mestre);
    EXPECT_FALSE(m_dados.LeMestreECF(kEmpresa, &mestre));
    EXPECT_EQ(mestre.iValor0, 0x3333);   // left as given

    REG_DPL_MESTRE_ECF gravado{};
    gravado.vDescontoMaximo = 150000;
    gravado.iMensagemCupom = 4;
    gravado.cPerguntaVendedor = 1;
    EscreveArquivo(Caminho(ARQ_DPL_MESTRE_ECF), std::vector<REG_DPL_MESTRE_ECF>{gravado});
    ASSERT_TRUE(m_dados.LeMestreECF(kEmpresa, &mestre));
    EXPECT_EQ(std::memcmp(&mestre, &gravado, sizeof mestre), 0);
}

TEST_F(Cadastros, TiposDeSistemasSaoORegistroZero) {
    REG_DPL_TIPOS_SISTEMAS tipos{};
    EXPECT_FALSE(m_dados.LeTiposSistemas(kEmpresa, &tipos));
    // Eight flags followed by eight bytes of 9: only the first eight are compared below, and they
    // come from the very start of the file.
    const unsigned char bytes[16] = {1, 1, 0, 0, 0, 0, 0, 1, 9, 9, 9, 9, 9, 9, 9, 9};
    std::ofstream(Caminho(ARQ_DPL_TIPOS_SISTEMAS), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    ASSERT_TRUE(m_dados.LeTiposSistemas(kEmpresa, &tipos));
    EXPECT_EQ(std::memcmp(tipos.cTipos, bytes, 8), 0);
}

TEST_F(Cadastros, MensagemPeloNumeroDoRegistro) {
    REG_DPL_MENSAGENS m1{}, m2{};
    std::strcpy(m1.cTexto, "Volte sempre!");
    std::strcpy(m2.cTexto, "Obrigado pela preferência");
    REG_DPL_MENSAGENS lida;
    EXPECT_FALSE(m_dados.LeMensagem(kEmpresa, 1, &lida));   // no file
    EscreveArquivo(Caminho(ARQ_DPL_MENSAGENS), std::vector<REG_DPL_MENSAGENS>{m1, m2});
    ASSERT_TRUE(m_dados.LeMensagem(kEmpresa, 2, &lida));
    EXPECT_STREQ(lida.cTexto, "Obrigado pela preferência");
    EXPECT_FALSE(m_dados.LeMensagem(kEmpresa, 0, &lida));
    // With two messages, record 3 is past the end. The refusal also zeroes `lida`, which still
    // held message 2.
    EXPECT_FALSE(m_dados.LeMensagem(kEmpresa, 3, &lida));
    const REG_DPL_MENSAGENS zero{};
    EXPECT_EQ(std::memcmp(&lida, &zero, sizeof lida), 0);
}
