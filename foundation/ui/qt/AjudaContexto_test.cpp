/*
 * Tests the help lookup and the help window against a small index and topic files written anew for
 * each test. The fixture points the registry's help folder at a directory under the test root, so
 * the lookups go through the same path as in a program. The tests cover the matching of programs
 * and controls, broken or absent indexes, number parsing and F1 on a control.
 */
#include "foundation/ui/qt/AjudaContexto.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTextBrowser>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "foundation/registry/ZTRegistry.h"
#include "foundation/ui/qt/IdControle.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

void Escreve(const std::string& caminho, const std::string& texto) {
    std::filesystem::create_directories(std::filesystem::path(caminho).parent_path());
    std::ofstream(caminho, std::ios::binary) << texto;
}

class AjudaContexto : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = m_root.path() + "ajuda/";
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Ajuda", m_pasta);
        // The first entry must be passed over, the form is named in capitals to test matching in
        // any case, and one control stands after a comment on purpose.
        Escreve(m_pasta + "JQ.ContextHelp", R"(<?xml version="1.0" encoding="UTF-8"?>
<ajuda>
  <outro.exe helpFile="Outro" conteudoIndice="nao.html"/>
  <form formName="LIBTESTE.SO" helpFile="Teste" conteudoIndice="indice.html" ajudaTovra="principal.html">
    <controle idHelp="3024" link="modelo.html"/>
    <controle idHelp="3037" link="tef.html#visa"/>
    <!-- the controls below a comment are never reached -->
    <controle idHelp="3054" link="balanca.html"/>
  </form>
  <programa.bin helpFile="Programa" ajudaTovra="p.html"/>
</ajuda>
)");
        Escreve(m_pasta + "Teste/modelo.html", "<html><body><h1>Modelo</h1></body></html>");
        Escreve(m_pasta + "Teste/tef.html", "<html><body><a name=\"visa\">Visa</a></body></html>");
    }
    void TearDown() override {
        // The browser pointer is static and would carry an open window over into the next test.
        if (QTextBrowser* janela = JanelaAjuda()) delete janela;
    }
    std::string m_pasta;
};

TEST_F(AjudaContexto, ProgramaPeloNomeOuPeloFormEmOutraCaixa) {
    EXPECT_EQ(BuscaAjudaPrograma("JQ", "libteste.so", "conteudoIndice"),
              ParAjuda(m_pasta + "Teste", "indice.html"));
    EXPECT_EQ(BuscaAjudaPrograma("JQ", "programa.bin", "ajudaTovra"), ParAjuda(m_pasta + "Programa", "p.html"));
    // An element named after the program matches only in the same letter case.
    EXPECT_EQ(BuscaAjudaPrograma("JQ", "PROGRAMA.BIN", "ajudaTovra"), ParAjuda());
    // The program is known but the attribute is not, so the folder comes back with an empty topic.
    EXPECT_EQ(BuscaAjudaPrograma("JQ", "libteste.so", "semEsse"), ParAjuda(m_pasta + "Teste", ""));
}

TEST_F(AjudaContexto, ControlePeloNumeroAteOPrimeiroFilhoQueNaoEElemento) {
    EXPECT_EQ(BuscaAjudaControle("libteste.so", 3024, "JQ").second, "modelo.html");
    EXPECT_EQ(BuscaAjudaControle("libteste.so", 3037, "JQ").second, "tef.html#visa");
    EXPECT_EQ(BuscaAjudaControle("libteste.so", 3054, "JQ").second, "");
    EXPECT_EQ(BuscaAjudaControle("libteste.so", 9999, "JQ"), ParAjuda(m_pasta + "Teste", ""));
}

TEST_F(AjudaContexto, IndiceAusenteOuMalFormadoNaoDaAjuda) {
    // No HC index has been written yet, so this is the case of an absent file.
    EXPECT_EQ(BuscaAjudaControle("libteste.so", 3024, "HC"), ParAjuda());
    // The form element is never closed, which makes the closing root tag a mismatch.
    Escreve(m_pasta + "HC.ContextHelp", "<ajuda><form formName='x'></ajuda>");
    EXPECT_EQ(CarregaXML(m_pasta + "HC.ContextHelp").erro, 13);
    EXPECT_EQ(CarregaXML(m_pasta + "nada.ContextHelp").erro, 2);
    EXPECT_EQ(BuscaAjudaControle("x", 0, "HC"), ParAjuda());
}

TEST_F(AjudaContexto, AtributosNumericos) {
    const CDocumentoXML doc = CarregaXML(m_pasta + "JQ.ContextHelp");
    ASSERT_EQ(doc.erro, 0);
    // Blank text between elements is not kept as a child, so index 1 is the form, right after
    // outro.exe.
    const CNoXML& form = doc.raiz.filhos.at(1);
    EXPECT_EQ(PegaAtributoTexto(form, "formName"), "LIBTESTE.SO");
    EXPECT_EQ(PegaAtributoNumero(form.filhos.at(0), "idHelp"), 3024u);
    // "LIBTESTE.SO" has no leading digit and reads as 0, just like the missing attribute below.
    EXPECT_EQ(PegaAtributoNumero(form, "formName"), 0u);
    EXPECT_EQ(PegaAtributoNumero(form, "falta"), 0u);
}

TEST_F(AjudaContexto, F1NumControleMostraOTopicoDoSeuPrograma) {
    QWidget janela;
    // The property is set on the window alone; the fields have to find it through their parent.
    janela.setProperty(kPropriedadeProgramaAjuda, QStringLiteral("libteste.so"));
    auto* campo = new QLineEdit(&janela);
    DefineIdControle(campo, 3037);
    auto* semAjuda = new QLineEdit(&janela);
    DefineIdControle(semAjuda, 3054);

    // Control 3054 stands behind the comment in the index, so it has no topic and no window may
    // appear.
    EXPECT_EQ(MostraAjudaContexto(semAjuda, "JQ"), 0);
    EXPECT_EQ(JanelaAjuda(), nullptr);
    EXPECT_EQ(MostraAjudaContexto(campo, "JQ"), 1);
    ASSERT_NE(JanelaAjuda(), nullptr);
    EXPECT_TRUE(JanelaAjuda()->source().toLocalFile().endsWith(QStringLiteral("Teste/tef.html")));
    EXPECT_EQ(JanelaAjuda()->source().fragment(), QStringLiteral("visa"));
    EXPECT_EQ(MostraAjudaContexto(nullptr, "JQ"), 0);
}

TEST_F(AjudaContexto, ConteudoDoProgramaEmExecucaoSemEntradaNoIndice) {
    // The test program has no element of its own in the index.
    EXPECT_EQ(MostraAjudaConteudo("JQ"), 0);
    // No window carries a program name here, so both calls search for the test executable.
    EXPECT_EQ(MostraAjudaPrincipal("JQ"), 0);
    EXPECT_FALSE(NomeProgramaAtual().empty());
}

}  // namespace
