// The data-version upgrade on whole company folders written by the fixture
// builder: every older version reaches 10 equal to the builder's version-10
// folder of the same data; refusals touch nothing; a bad file stops a step
// with nothing applied.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "contracts/servers/AtualizacaoVersao.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/Aplicativo.h"
#include "foundation/registry/ZTRegistry.h"
#include "servers/master/MestreBase.h"
#include "servers/master/testing/TabrinTeste.h"
#include "suite/pradex/testing/PradexTeste.h"
#include "servers/master/upgrade/AtualizaConversoes.h"
#include "servers/master/upgrade/testing/FixturaVersoes.h"
#include "suite/nuvrel/Nuvrel.h"

namespace {

// Gives each test its own registered company folder under the temporary root, with the clock
// overridden for the test's life. SetUp opens no session; a test writes its fixture first and then
// calls Liga, which must come before any upgrade call.
class AtualizaVersoes : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "CNPJ", kFixturaCNPJ);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "Versao", "2.7");
    }
    // Opens a session for user 1 on each call and ties `base` to it, so the loop over versions
    // gets a new session on each pass.
    void Liga(CMestreBase& base) { base.Inicializa("LOJA", 1, PreparaEmpresaComSessao("LOJA", {1}), kCompilacaoMestre); }
    // Read at the moment of the call: used as the failure text of an upgrade, and searched for the
    // name of a bad file.
    std::string Log() { return ConteudoArquivo(m_pasta + "JQMESLOG.DAT"); }

    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    std::string m_pasta;
};

// Names of the files that differ, for a readable failure.
std::string Diferencas(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    std::string d;
    // The first pass covers the names in `a`: "sobra" when `b` lacks the file, "difere" with both
    // sizes when the bytes differ. "abc" against "abd" in file X gives " difere:X(3/3 @2)".
    for (const auto& [nome, bytes] : a) {
        auto it = b.find(nome);
        if (it == b.end()) {
            d += " sobra:" + nome;
        } else if (it->second != bytes) {
            d += " difere:" + nome + "(" + std::to_string(bytes.size()) + "/" + std::to_string(it->second.size());
            // Only the common length is compared, so when one file is the start of the other no
            // "@" appears and the two sizes alone tell the difference.
            for (size_t k = 0; k < std::min(bytes.size(), it->second.size()); ++k)
                if (bytes[k] != it->second[k]) {
                    d += " @" + std::to_string(k);
                    break;
                }
            d += ")";
        }
    }
    // The second pass finds what the first cannot see, names present only in `b`.
    for (const auto& [nome, bytes] : b)
        if (!a.count(nome)) d += " falta:" + nome;
    return d;
}

TEST_F(AtualizaVersoes, CadaVersaoChegaA10IgualAFixturaDosMesmosDados) {
    for (int s = 1; s <= 9; ++s) {
        SCOPED_TRACE(s);
        // The nine passes share one folder, so it is emptied each time. The two backups are
        // unlinked by name: left from the pass of version 1, they would still lie there in the
        // later ones.
        for (const auto& [nome, bytes] : ArquivosPasta(m_pasta)) ::unlink((m_pasta + nome).c_str());
        ::unlink((m_pasta + "JQMESTRE.DAT-V1_V2").c_str());
        ::unlink((m_pasta + "JQLOGCOO.DAT-V1_V2").c_str());
        // The first number is the layout to write, the second the version the data comes from.
        EscreveFixtura(m_pasta, s, s);
        // Proves the starting point, so that a difference found later comes from the upgrade and
        // not from leftovers of the pass before.
        ASSERT_EQ(ArquivosPasta(m_pasta), ArquivosFixtura(s, s));
        CMestreBase base;
        Liga(base);
        // The second argument must be the version stored in the folder; a call naming another one
        // is refused, as RecusasNaoTocamEmNada shows.
        EXPECT_EQ(base.AtualizaVersoes(10, static_cast<uint16_t>(s), 0), S_OK) << Log();
        const auto depois = ArquivosPasta(m_pasta);
        // Layout 10 of the data of version `s`, not of version 10's own data: (10, 3) is what a
        // version-3 folder must become.
        const auto esperado = ArquivosFixtura(10, s);
        EXPECT_TRUE(depois == esperado) << Diferencas(depois, esperado);
        EXPECT_FALSE(AtualizacaoVersaoPendente(m_pasta));
        uint16_t sistema = 0, dados = 0, inicial = 0;
        EXPECT_EQ(base.GetVersoes(&sistema, &dados, &inicial), S_OK);
        EXPECT_EQ(dados, 10);
        // Only a start at version 1 runs the step that leaves these backups, which must hold the
        // version-1 bytes and not those of a later layout.
        if (s == 1) {
            const auto v1 = ArquivosFixtura(1, 1);
            EXPECT_EQ(ConteudoArquivo(m_pasta + "JQMESTRE.DAT-V1_V2"), v1.at("JQMESTRE.DAT"));
            EXPECT_EQ(ConteudoArquivo(m_pasta + "JQLOGCOO.DAT-V1_V2"), v1.at("JQLOGCOO.DAT"));
        }
    }
}

// Links planted under the work files' and the journal's names (a victim
// outside the folder behind each): the upgrade writes through none of them
// and ends with the same folder as without them.
TEST_F(AtualizaVersoes, LigacoesPlantadasNosNomesDeTrabalhoNaoSaoSeguidas) {
    EscreveFixtura(m_pasta, 9, 9);
    const std::string vitima = m_root.path() + "vitima";
    {
        // The inner scope closes the stream, so the bytes are in the file before the upgrade runs.
        std::ofstream(vitima, std::ios::binary) << "intocada";
    }
    // The planted name is the file's own plus the step's suffix, as in 261213CC.DAT-V9_V10-ECF, so
    // the work file of each CC.DAT meets a link.
    for (const auto& [nome, bytes] : ArquivosPasta(m_pasta))
        if (nome.find("CC.DAT") != std::string::npos)
            std::filesystem::create_symlink(vitima, m_pasta + nome + "-V9_V10-ECF");
    // The journal is written under its own "-ECF" name before it gets the final one, so that name
    // is planted too.
    std::filesystem::create_symlink(vitima, m_pasta + kNomeJornalAtualizacao + std::string("-ECF"));
    CMestreBase base;
    Liga(base);
    EXPECT_EQ(base.AtualizaVersoes(10, 9, 0), S_OK) << Log();
    // A write through any of the links would have replaced this text.
    EXPECT_EQ(ConteudoArquivo(vitima), "intocada");
    const auto depois = ArquivosPasta(m_pasta);
    const auto esperado = ArquivosFixtura(10, 9);
    EXPECT_TRUE(depois == esperado) << Diferencas(depois, esperado);
}

TEST_F(AtualizaVersoes, PastaSemLogCOOPassa) {
    // The same options build the starting folder and the expected one, so the upgrade must neither
    // fail on the absent log nor create one.
    const OpcoesFixtura sem{true};
    EscreveFixtura(m_pasta, 1, 1, sem);
    CMestreBase base;
    Liga(base);
    EXPECT_EQ(base.AtualizaVersoes(10, 1, 0), S_OK) << Log();
    const auto depois = ArquivosPasta(m_pasta);
    const auto esperado = ArquivosFixtura(10, 1, sem);
    EXPECT_TRUE(depois == esperado) << Diferencas(depois, esperado);
}

// A file's content with its modification time: a rewrite with the very same bytes still counts as
// a touch.
struct Estado {
    std::string bytes;
    int64_t mtime;
};
std::map<std::string, Estado> Fotografa(const std::string& pasta) {
    std::map<std::string, Estado> f;
    for (const auto& [nome, bytes] : ArquivosPasta(pasta)) {
        // Zeroed first, so a failed stat gives time 0 rather than a random value.
        struct stat st {};
        ::stat((pasta + nome).c_str(), &st);
        // Nanoseconds in one number: 1 s and 5 ns become 1000000005. The seconds are widened
        // before the product so that it is computed in 64 bits.
        f[nome] = {bytes, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    return f;
}
// Needed by the comparison of whole maps, which compares their values with ==.
bool operator==(const Estado& a, const Estado& b) { return a.bytes == b.bytes && a.mtime == b.mtime; }

TEST_F(AtualizaVersoes, RecusasNaoTocamEmNada) {
    EscreveFixtura(m_pasta, 10, 10);
    const auto antes = Fotografa(m_pasta);
    CMestreBase base;
    Liga(base);
    // The folder is at 10, so a caller naming 5 or 1 gets 1 (S_FALSE). SUCCEEDED would accept that
    // value, hence the exact comparison.
    EXPECT_EQ(base.AtualizaVersoes(10, 5, 0), 1);
    EXPECT_EQ(base.AtualizaVersoes(10, 1, 0), 1);
    // Starting at the target version is no refusal: S_OK, with nothing written.
    EXPECT_EQ(base.AtualizaVersoes(10, 10, 0), S_OK);
    EXPECT_TRUE(Fotografa(m_pasta) == antes);

    // Stored versions this build does not know, and a folder without master record.
    for (uint16_t guardada : {uint16_t(0), uint16_t(11)}) {
        std::string mestre = ConteudoArquivo(m_pasta + "JQMESTRE.DAT");
        // The stored version is the first two bytes of the master file; the rest of the record
        // stays as it was.
        std::memcpy(&mestre[0], &guardada, 2);
        std::ofstream(m_pasta + "JQMESTRE.DAT", std::ios::binary | std::ios::trunc) << mestre;
        // Taken again because the test itself has just rewritten the master file.
        const auto foto = Fotografa(m_pasta);
        // Naming the stored version correctly does not help when it is 0 or 11, and a wrong claim
        // is refused as well.
        EXPECT_EQ(base.AtualizaVersoes(10, guardada, 0), 1);
        EXPECT_EQ(base.AtualizaVersoes(10, 1, 0), 1);
        EXPECT_TRUE(Fotografa(m_pasta) == foto);
    }
    ::unlink((m_pasta + "JQMESTRE.DAT").c_str());
    const auto foto = Fotografa(m_pasta);
    EXPECT_EQ(base.AtualizaVersoes(10, 1, 0), 1);
    EXPECT_TRUE(Fotografa(m_pasta) == foto);
}

TEST_F(AtualizaVersoes, ArquivoDeTamanhoQuebradoParaOPassoSemAplicarNada) {
    EscreveFixtura(m_pasta, 5, 5);
    // 250 bytes stand for a file that does not divide into whole item records.
    std::ofstream(m_pasta + "261215CI.DAT", std::ios::binary) << std::string(250, 'x');
    const auto antes = ArquivosPasta(m_pasta);
    CMestreBase base;
    Liga(base);
    EXPECT_EQ(base.AtualizaVersoes(10, 5, 0), static_cast<HRESULT>(0x80043F66u));
    // The log has to name the file that stopped the step, since the result code alone does not
    // tell which it was.
    EXPECT_NE(Log().find("261215CI.DAT"), std::string::npos) << Log();
    EXPECT_TRUE(ArquivosPasta(m_pasta) == antes);
    // With no journal left there is nothing for the next start to finish, and the version read
    // below is still 5.
    EXPECT_FALSE(AtualizacaoVersaoPendente(m_pasta));
    uint16_t a = 0, d = 0, i = 0;
    EXPECT_EQ(base.GetVersoes(&a, &d, &i), S_OK);
    EXPECT_EQ(d, 5);
}

// ---------------------------------------------------------------- digests

TEST_F(AtualizaVersoes, DigestsDoSextoPassoSaoMD5DasChavesLiterais) {
    EscreveFixtura(m_pasta, 6, 6);
    // Kept from before the upgrade, because the expected keys are built from the version-6
    // records, 128 bytes each with the COO at 40.
    const std::string cc6 = ConteudoArquivo(m_pasta + "261213CC.DAT");
    CMestreBase base;
    Liga(base);
    ASSERT_EQ(base.AtualizaVersoes(10, 6, 0), S_OK) << Log();
    const std::string cc = ConteudoArquivo(m_pasta + "261213CC.DAT");
    ASSERT_EQ(cc.size(), 3u * 208);
    // The 32 digest characters of one 208-byte record: record 1 at offset 137 starts at byte 345.
    auto digest = [&](size_t registro, size_t offset) { return cc.substr(registro * 208 + offset, 32); };
    // Record 0: the all-zero key.
    EXPECT_EQ(digest(0, 137), MD5Texto("00000000000000000000000000"));
    // Record 1: total 12.5000, COO from the version-6 record.
    char chave[64];
    // Amounts count ten-thousandths: 12.5000 is 125000, printed as 00000000125000 after two groups
    // of six digits.
    std::snprintf(chave, sizeof chave, "000000%06d%014d", LeCampo<int32_t>(cc6, 128 + 40), 125000);
    EXPECT_EQ(digest(1, 137), MD5Texto(chave));
    // Record 2: a total above 2^32 ten-thousandths: the key ends in its fifth byte.
    std::snprintf(chave, sizeof chave, "000000%06d%014d", LeCampo<int32_t>(cc6, 256 + 40), 0x41);
    EXPECT_EQ(digest(2, 137), MD5Texto(std::string(chave) + '\x05'));

    // A summary of gross 1234.5600: its key ends in the raw value.
    const std::string mr6 = ArquivosFixtura(6, 6).at("JQMAPRES.DAT");
    const std::string mr = ConteudoArquivo(m_pasta + "JQMAPRES.DAT");
    // The fields come from record 1 of the 144-byte version-6 layout. The gross value 1234.5600 is
    // 12345600 ten-thousandths, filled up to fourteen digits.
    std::snprintf(chave, sizeof chave, "%06d%06d%06d%d%d%06d%s", int(LeCampo<uint16_t>(mr6, 144 + 98)),
                  int(LeCampo<uint16_t>(mr6, 144 + 106)), LeCampo<int32_t>(mr6, 144 + 128),
                  int(LeCampo<uint16_t>(mr6, 144 + 94)), int(LeCampo<uint16_t>(mr6, 144 + 122)),
                  LeCampo<int32_t>(mr6, 144 + 124), "00000012345600");
    EXPECT_EQ(mr.substr(200 + 131, 32), MD5Texto(chave));
    // The COO range widened from the 16-bit fields survives the new layout.
    EXPECT_EQ(LeCampo<int32_t>(mr, 200 + 92), 1001);
    EXPECT_EQ(LeCampo<int32_t>(mr, 200 + 96), 1500);
}

TEST_F(AtualizaVersoes, SemARotinaDeDigestOsDigestsFicamZerados) {
    // This file in the root hides the digest routine and must be there before the upgrade runs.
    std::ofstream(m_root.path() + kNuvrelOcultaMD5String) << "";
    EscreveFixtura(m_pasta, 6, 6);
    CMestreBase base;
    Liga(base);
    // A missing routine is no error: the step still ends with S_OK.
    ASSERT_EQ(base.AtualizaVersoes(10, 6, 0), S_OK) << Log();
    const std::string cc = ConteudoArquivo(m_pasta + "261213CC.DAT");
    const std::string ci = ConteudoArquivo(m_pasta + "261213CI.DAT");
    const std::string lc = ConteudoArquivo(m_pasta + "2611LCOO.DAT");
    for (size_t r = 0; r < 3; ++r) EXPECT_EQ(cc.substr(r * 208 + 137, 32), std::string(32, '\0')) << r;
    EXPECT_EQ(ci.substr(208 + 136, 32), std::string(32, '\0'));
    EXPECT_EQ(lc.substr(208 + 161, 32), std::string(32, '\0'));
}

TEST(AtualizaConversoes, ValoresDeCasosDeBorda) {
    using namespace ConversoesAtualizacao;
    // No folder is needed here: ConverteRegistro is called directly, with nullptr as an empty
    // digest routine.
    EstadoConversao estado;
    // A version-1 header with 10.0000 received at 74 reads it at 32.
    uint8_t v1[96] = {}, v2[128];
    const int64_t recebido = 100000;
    std::memcpy(v1 + 74, &recebido, 8);
    ConverteRegistro(CabecalhoV1, v1, 1, v2, estado, nullptr);
    int64_t lido = 0;
    std::memcpy(&lido, v2 + 32, 8);
    EXPECT_EQ(lido, 100000);
    // A version-8 customer pointer 65535 stays 65535 in 32 bits.
    uint8_t v8[184] = {}, v9[200];
    // 0xFF twice is 65535 unsigned; widened as a signed value it would turn into 4294967295.
    v8[84] = 0xFF;
    v8[85] = 0xFF;
    ConverteRegistro(CabecalhoV8, v8, 1, v9, estado, nullptr);
    uint32_t cliente = 0;
    std::memcpy(&cliente, v9 + 76, 4);
    EXPECT_EQ(cliente, 65535u);
    // A version-8 master record's account pointers 7, 8, 9 become 32-bit.
    uint8_t m8[512] = {}, m9[512];
    m8[192] = 7, m8[194] = 8, m8[196] = 9;
    ConverteRegistro(MestreV8, m8, 0, m9, estado, nullptr);
    // Fields two bytes apart at 192, 194 and 196 now lie four bytes apart at 198, 202 and 206.
    EXPECT_EQ(m9[198], 7);
    EXPECT_EQ(m9[202], 8);
    EXPECT_EQ(m9[206], 9);
    // The old places are not copied, so they keep the zeros the new record was cleared to.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m9 + 192), 6), std::string(6, '\0'));
}

}  // namespace
