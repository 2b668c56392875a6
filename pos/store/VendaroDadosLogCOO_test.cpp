/*
 * Runs the COO log of CVendaroDados against real files in the test store, checking both the raw
 * bytes on disk and what the readers return. GravaLogCOO appends entries with or without the mask,
 * LeLogCOO gives back the last entry of one ECF unmasked, and ListaLogCOO gives the entries
 * exactly as stored. The expected record numbers start at 1 because record 0 of the file is not an
 * entry. The tests share the entry built by Entrada and the fixture's data object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"

namespace {

// The record starts zeroed, so copying at most one byte less than the field leaves cComputador
// terminated even when the name fills it. Tests vary only the ECF, the COO and the computer name.
REG_DPL_LOGCOO Entrada(uint16_t ecf, uint32_t coo, const std::string& computador) {
    REG_DPL_LOGCOO r{};
    r.iPonteiroECF = ecf;
    r.lCOO = coo;
    r.iData = 64000;
    r.lHora = 101010;
    r.vGrandeTotal = 987654321;
    r.cTipoOperacao = 3;
    std::strncpy(r.cComputador, computador.c_str(), sizeof r.cComputador - 1);
    std::strcpy(r.cNumeroSerie, "BE0207");
    std::strcpy(r.cUsuario, "Conceição");
    return r;
}

class LogCOO : public LojaLocalTeste {
protected:
    CVendaroDados m_dados;
};

}  // namespace

TEST_F(LogCOO, NomeDe31CaracteresSobreviveAMascara) {
    // Every byte the text may hold, the mask's own value included.
    std::string nome;
    // Bytes 0x80 to 0x9E make the 31 characters, and the next line proves that the mask value is
    // among them.
    for (int c = 0x80; nome.size() < 31; ++c) nome.push_back(static_cast<char>(c));
    ASSERT_NE(nome.find(static_cast<char>(kMascaraLogCOO)), std::string::npos);
    std::string nomeCorrigido = nome;
    nomeCorrigido[nome.find(static_cast<char>(kMascaraLogCOO))] = '?';

    int32_t registro = 0;
    ASSERT_TRUE(m_dados.GravaLogCOO(kEmpresa, Entrada(3, 10, nome), &registro, TRUE));
    EXPECT_EQ(registro, 1);

    const auto bytes = LeBytes(Caminho(ARQ_DPL_LOGCOO));
    // One write to a new file gives two records: record 0, then the entry. The field is therefore
    // sought one record further on, at offset 36 within the entry.
    ASSERT_EQ(bytes.size(), 2 * sizeof(REG_DPL_LOGCOO));
    const unsigned char* campo = bytes.data() + sizeof(REG_DPL_LOGCOO) + 36;
    for (int i = 0; i < 31; ++i) {
        EXPECT_NE(campo[i], 0) << i;   // no masked byte ends the text early
        // Masking is an XOR, so only a byte equal to the mask would turn into 0. It is stored as a
        // masked '?' instead.
        EXPECT_EQ(campo[i], static_cast<unsigned char>(nomeCorrigido[i]) ^ kMascaraLogCOO) << i;
    }
    EXPECT_EQ(campo[31], 0);

    REG_DPL_LOGCOO lido{};
    ASSERT_TRUE(m_dados.LeLogCOO(kEmpresa, 3, &lido));
    EXPECT_EQ(std::string(lido.cComputador), nomeCorrigido);
    EXPECT_STREQ(lido.cNumeroSerie, "BE0207");
    EXPECT_STREQ(lido.cUsuario, "Conceição");
    EXPECT_EQ(lido.vGrandeTotal, 987654321);
}

TEST_F(LogCOO, TodosOsCaracteresDoCP1252VoltamIguais) {
    std::string texto;
    for (int c = 1; c < 256; ++c)
        if (c != kMascaraLogCOO && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90) texto.push_back(static_cast<char>(c));
    int32_t registro = 0;
    // Pieces of 39 characters leave room for the terminator in cUsuario. Each pass appends another
    // entry for ECF 5, and LeLogCOO returns the last one, so it reads back the piece just written.
    for (size_t i = 0; i < texto.size(); i += 39) {
        REG_DPL_LOGCOO e = Entrada(5, 1, "PC");
        std::memset(e.cUsuario, 0, sizeof e.cUsuario);
        const std::string parte = texto.substr(i, 39);
        std::memcpy(e.cUsuario, parte.data(), parte.size());
        ASSERT_TRUE(m_dados.GravaLogCOO(kEmpresa, e, &registro, TRUE));
        REG_DPL_LOGCOO lido{};
        ASSERT_TRUE(m_dados.LeLogCOO(kEmpresa, 5, &lido));
        EXPECT_EQ(std::string(lido.cUsuario), parte);
    }
}

TEST_F(LogCOO, UltimaEntradaDoECFVenceEOutrosECFsDaoFalsoEZeros) {
    int32_t registro = 0;
    ASSERT_TRUE(m_dados.GravaLogCOO(kEmpresa, Entrada(3, 10, "CAIXA1"), &registro, TRUE));
    ASSERT_TRUE(m_dados.GravaLogCOO(kEmpresa, Entrada(4, 20, "CAIXA2"), &registro, TRUE));
    ASSERT_TRUE(m_dados.GravaLogCOO(kEmpresa, Entrada(3, 11, "CAIXA1"), &registro, TRUE));
    EXPECT_EQ(registro, 3);

    REG_DPL_LOGCOO lido{};
    ASSERT_TRUE(m_dados.LeLogCOO(kEmpresa, 3, &lido));
    // Records 1 and 3 both belong to ECF 3, and the later one wins with COO 11.
    EXPECT_EQ(lido.lCOO, 11u);
    EXPECT_STREQ(lido.cComputador, "CAIXA1");

    // No entry of ECF 8: false, and the record zeroed.
    EXPECT_FALSE(m_dados.LeLogCOO(kEmpresa, 8, &lido));
    const REG_DPL_LOGCOO zero{};
    // lido still held the entry of ECF 3, so equality with zero shows that a failed lookup clears
    // the caller's record.
    EXPECT_EQ(std::memcmp(&lido, &zero, sizeof lido), 0);
    EXPECT_FALSE(m_dados.LeLogCOO(kEmpresa, 0, &lido));
    EXPECT_FALSE(m_dados.LeLogCOO(kEmpresa, 3, nullptr));
}

TEST_F(LogCOO, ListaDevolveEntradasComoGravadasEMarcaEnvio) {
    // Starts with three elements to show that the list is emptied even when the call fails because
    // nothing was logged yet.
    std::vector<REG_DPL_LOGCOO> lista(3);
    EXPECT_FALSE(m_dados.ListaLogCOO(kEmpresa, &lista));
    EXPECT_TRUE(lista.empty());
    EXPECT_FALSE(m_dados.LeLogCOO(kEmpresa, 3, &lista.emplace_back()));

    int32_t registro = 0;
    ASSERT_TRUE(m_dados.GravaLogCOO(kEmpresa, Entrada(3, 10, "CAIXA1"), &registro, TRUE));
    ASSERT_TRUE(m_dados.GravaLogCOO(kEmpresa, Entrada(3, 11, "CAIXA1"), &registro, FALSE));
    ASSERT_TRUE(m_dados.ListaLogCOO(kEmpresa, &lista));
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_NE(std::string(lista[0].cComputador), "CAIXA1");   // masked
    REG_DPL_LOGCOO copia = lista[0];
    // Applying the same XOR a second time restores the text.
    MascaraLogCOO(copia);
    EXPECT_STREQ(copia.cComputador, "CAIXA1");
    EXPECT_STREQ(lista[1].cComputador, "CAIXA1");   // written without the mask

    // Takes the record number, counted from 1, so this marks lista[0].
    ASSERT_TRUE(m_dados.MarcaLogCOOEnviado(kEmpresa, 1));
    ASSERT_TRUE(m_dados.ListaLogCOO(kEmpresa, &lista));
    EXPECT_EQ(lista[0].cEnviado, 1);
    EXPECT_EQ(lista[1].cEnviado, 0);
    REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
    ASSERT_TRUE(m_dados.ContaMovimentos(kEmpresa, &contagem));
    EXPECT_EQ(contagem.iLogCOO[kContagemTotal], 2);
    EXPECT_EQ(contagem.iLogCOO[kContagemPendente], 1);
    EXPECT_EQ(contagem.iLogCOO[kContagemEnviado], 1);
    // Refused without a place for the record number, before the file is opened.
    EXPECT_FALSE(m_dados.GravaLogCOO(kEmpresa, Entrada(3, 12, "X"), nullptr, TRUE));
}
