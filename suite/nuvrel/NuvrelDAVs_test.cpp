// The DAVs issued: the D2 record against the README's table, the report's
// lines, and a DAV server that cannot be reached: its error, nothing printed,
// no file.
#include "suite/nuvrel/NuvrelDAVs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "contracts/local/ArquivosDPL.h"
#include "contracts/servers/IZTJQ_DAV.h"
#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/com/Guid.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/nuvrel/NuvrelMenuFiscal.h"
#include "suite/nuvrel/testing/ArquivoFiscalTeste.h"

namespace fs = std::filesystem;

namespace {

const uint16_t kDia1 = MontaDMA(14, 12, 2026), kDia2 = MontaDMA(15, 12, 2026);
// The CNPJ is punctuated on purpose, so the expected records show that only its digits are
// written.
const SEmpresaFiscal kEmpresa{"11.222.333/0001-81", "110042490114", "", "Tovra Demonstração Comércio Ltda"};

}  // namespace

// The expected text is spelled out field by field: 2 + 14 + 10 + 8 + 30 + 14 + 6 + 40 + 14 = 138
// characters. It also fixes the conversions: the customer's name goes to upper case and is padded
// with blanks, while the document loses its punctuation and is filled with zeros on the left.
TEST(DAVsEmitidos, RegistroD2ConfereComATabela) {
    const SDAVEmitido tomado{45, kDia1, "PEDIDO", 123456, 123, "Maria Silva", "123.456.789-09"};
    const std::string d2 = RegistroD2(kEmpresa, tomado);
    EXPECT_EQ(d2, "D2" "11222333000181" "0000000045" "20261214" "PEDIDO" + std::string(24, ' ') + "00000000123456"
                  "000123" "MARIA SILVA" + std::string(29, ' ') + "00012345678909");
    // Reading the record back by field name makes a shifted width show up as a wrong value in a
    // named field.
    auto c = CamposFiscais("D2", d2);
    EXPECT_EQ(c["numero"], "0000000045");
    EXPECT_EQ(c["coo"], "000123");
    EXPECT_EQ(c["valor"], "00000000123456");
    // A DAV no coupon took: the COO is blank.
    c = CamposFiscais("D2", RegistroD2(kEmpresa, {46, kDia2, "PEDIDO", 500, 0, "", ""}));
    EXPECT_EQ(c["coo"], "      ");
    // Unlike the COO, an empty document is written as zeros, not blanks.
    EXPECT_EQ(c["cpf_cnpj"], "00000000000000");
    EXPECT_EQ(CamposFiscais("D1", RegistroCabecalhoFiscal("D1", kEmpresa))["cnpj"], "11222333000181");
    EXPECT_EQ(CamposFiscais("D9", RegistroTotalFiscal("D9", kEmpresa, 3))["total"], "000003");
}

TEST(DAVsEmitidos, LinhasDoRelatorio) {
    const auto linhas = LinhasRelatorioDAVs(
        {{45, kDia1, "PEDIDO", 123456, 123, "Maria Silva", ""}, {46, kDia2, "PEDIDO", 500, 0, "", ""}}, kDia1, kDia2);
    for (const auto& l : linhas) EXPECT_LE(l.size(), 48u) << l;
    // Four heading lines, two for each of the two DAVs and the closing line.
    ASSERT_EQ(linhas.size(), 9u);
    EXPECT_EQ(linhas[0], "DAV EMITIDOS");
    EXPECT_EQ(linhas[1], "Período: 14/12/2026 a 15/12/2026");
    EXPECT_EQ(linhas[4], "45         14/12/2026 PEDIDO            1.234,56");
    EXPECT_EQ(linhas[5], "000123 Maria Silva" + std::string(30, ' '));
    EXPECT_EQ(linhas[7].substr(0, 7), "       ");
    // 123456 + 500 = 123956 cents.
    EXPECT_EQ(linhas[8], "Quantidade: 2  Total: 1.239,56");
}

namespace {

// The open company LOJA in the till's control record; the period dialog
// answered with two days and "Gerar arquivo" ticked.
class DAVsSemServidor : public ZtRootTest {
protected:
    // Sets up what the entry reads before it reaches the server: control file, registry, open
    // session and the scripted dialog answer. The control file's record 0 stays zeroed and LOJA
    // goes into record 1.
    void SetUp() override {
        const std::string base = ZtPath("c/") + kNomePastaBase + "/";
        fs::create_directories(base);
        REG_DPL_CONTROLE controle[2] = {};
        std::strcpy(controle[1].cCodigoEmpresa, "LOJA");
        std::strcpy(controle[1].cIdentificacao14, "11222333000181");
        std::ofstream(base + kNomeArquivoControle, std::ios::binary)
            .write(reinterpret_cast<const char*>(controle), sizeof controle);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Empresas\\LOJA", "JQ", m_root.path());
        _JQL_Inicializa("LOJA", 1, 0);
        m_saida = m_root.path() + "saida/";
        fs::create_directories(m_saida);
        // The file is asked for, so an empty output folder at the end shows that the failure
        // stopped it, not an unticked box.
        m_dialogos->resposta = {0, EFaixaFiscal::Datas, kDia1, kDia2, m_saida, true};
        m_anteriores = JQLDefineDialogos(m_dialogos);
        // Set for the case whose server program cannot start; TearDown removes it again.
        setenv("ZT_COM_START_WAIT_MS", "300", 1);
    }
    // The dialogs, the session and the environment variable outlive the fixture object, so they
    // are put back here for the tests that follow.
    void TearDown() override {
        unsetenv("ZT_COM_START_WAIT_MS");
        JQLDefineDialogos(m_anteriores);
        _JQL_Inicializa("", 0, 0);
    }
    std::string m_saida;
    std::shared_ptr<CDialogosFiscaisRoteiro> m_dialogos = std::make_shared<CDialogosFiscaisRoteiro>();
    std::shared_ptr<IJQLDialogos> m_anteriores;
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    // Must stay declared after m_caixas: members are initialised in declaration order, and this
    // one is built from that pointer.
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
};

}  // namespace

TEST_F(DAVsSemServidor, ServidorParadoMostraOErroSemImprimirNemGravar) {
    struct Caso {
        const char* nome;
        const char* programa;   // LocalServer32 of the DAV class; null: not registered
        HRESULT esperado;
    };
    // The order matters. The first case needs the class unregistered, and the second writes a
    // registration that nothing removes inside the loop.
    const Caso casos[] = {
        {"não registrado", nullptr, REGDB_E_CLASSNOTREG},
        {"programa que não inicia", "/nao-existe/Horlan", CO_E_SERVER_EXEC_FAILURE},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.programa)
            GravaStringRegistry(HKEY_CLASSES_ROOT, "CLSID\\" + GuidParaTexto(CLSID_ZTJQ_DAV) + "\\LocalServer32", "",
                                c.programa);
        // The boxes of the previous case are dropped, so the count of one below belongs to this
        // case alone.
        m_caixas->Clear();
        int impressos = 0;
        EXPECT_FALSE(JQLDAVsEmitidos([&](const std::string&, const std::vector<std::string>&) {
            // Reports success, so if the entry ever got as far as printing, the counter would show
            // it and no print error would hide the cause.
            ++impressos;
            return true;
        }));
        EXPECT_EQ(impressos, 0);
        // ASSERT rather than EXPECT, because the checks below read the last box and need one to
        // exist.
        ASSERT_EQ(m_caixas->count(), 1u);
        char erro[16];
        std::snprintf(erro, sizeof erro, "0x%08X", static_cast<unsigned>(c.esperado));
        EXPECT_NE(m_caixas->last().text.find("servidor de DAVs (Horlan)"), std::string::npos) << m_caixas->last().text;
        EXPECT_NE(m_caixas->last().text.find(erro), std::string::npos) << m_caixas->last().text;
        EXPECT_TRUE(fs::is_empty(m_saida));
    }
}
