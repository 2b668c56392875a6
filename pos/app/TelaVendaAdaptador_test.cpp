// The screen adapter's four payment dialogs: each entry answers what its
// runner answered, and the authorisation works on a copy of the session record.
#include "pos/app/TelaVendaAdaptador.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/ZtTestRoot.h"
#include "pos/front/testing/TelaVendaFalsa.h"

namespace {

// Nothing installs a company or opens a window here: the session record is filled by hand, and
// each test gives the adapter its own runners before calling a dialog entry.
class DialogosAdaptadorTeste : public ZtRootTest {
protected:
    void SetUp() override {
        // Taken by reference, so these writes land in the record that m_app holds and the adapter
        // later reads. User 5, "ana", differs from the supervisor 9, "chefe", so a leak between
        // the two records would show.
        REG_DPL_CONTROLE& controle = m_app.GetControle();
        std::strcpy(controle.cCodigoEmpresa, "LOJA1");
        std::strcpy(controle.cNomeUsuario, "ana");
        controle.iUsuario = 5;
    }

    CZTAppInfo m_app;
    CTelaFormularioFalsa m_tela;
    CImpressoraTelaFalsa m_impressora;
    CVizinhosFalsos m_vizinhos;
    // Declaration order matters: the logic is built over the four members above, and the adapter's
    // constructor already calls the logic's AppInfo().
    CVendaroFormViewLogica m_logica{m_tela, m_vizinhos, m_impressora, m_app};
    CTelaVendaAdaptador m_adaptador{m_logica};
};

}  // namespace

TEST_F(DialogosAdaptadorTeste, EachEntryAnswersWhatItsRunnerAnswered) {
    std::vector<std::string> chamadas;
    SDialogosPagamento dialogos;
    // The test never passes a company: "LOJA1" can reach the runner only through the adapter,
    // which reads it from the session's AppInfo.
    dialogos.solicitaOperadora = [&](const std::string& empresa, int32_t& adm, BYTE& cd) {
        chamadas.push_back("operadora " + empresa);
        adm = 17;
        cd = 2;
        return true;
    };
    dialogos.leCheques = [&](std::string& b, std::string& a, std::string& c, std::string& comp, std::string& n) {
        chamadas.push_back("cheques");
        // Five different values, so two outputs passed in the wrong order would change the joined
        // text checked below.
        b = "001", a = "1234", c = "987654", comp = "018", n = "000123";
        return true;
    };
    dialogos.controleAuxiliar = [&](const std::string& rotulo, const std::string& inicial, std::string& valor) {
        // Label and initial value are joined to prove both arrive, in order: "Letra de Controle:"
        // and "A" give "Letra de Controle:A".
        chamadas.push_back(rotulo + inicial);
        valor = "B";
        return true;
    };
    m_adaptador.SetDialogos(dialogos);

    int32_t adm = 0;
    BYTE cd = 0;
    ASSERT_TRUE(m_adaptador.SolicitaOperadora(adm, cd));
    EXPECT_EQ(adm, 17);
    EXPECT_EQ(cd, 2);
    std::string b, a, c, comp, n;
    ASSERT_TRUE(m_adaptador.LeCheques(b, a, c, comp, n));
    EXPECT_EQ(b + "/" + a + "/" + c + "/" + comp + "/" + n, "001/1234/987654/018/000123");
    std::string valor;
    ASSERT_TRUE(m_adaptador.ControleAuxiliar("Letra de Controle:", "A", valor));
    EXPECT_EQ(valor, "B");
    EXPECT_EQ(chamadas, (std::vector<std::string>{"operadora LOJA1", "cheques", "Letra de Controle:A"}));
}

TEST_F(DialogosAdaptadorTeste, CancelledOrMissingRunnersAnswerCancelled) {
    SDialogosPagamento cancela;
    cancela.solicitaOperadora = [](const std::string&, int32_t&, BYTE&) { return false; };
    cancela.controleAuxiliar = [](const std::string&, const std::string&, std::string& v) {
        v = "X";
        return false;
    };
    // Calling an empty std::function throws, so the adapter must test each runner first and answer
    // false.
    m_adaptador.SetDialogos(cancela);   // cheques and authorisation left empty
    int32_t adm = 3, usuario = 4;
    BYTE cd = 1;
    std::string b, a, c, comp, n, valor = "antes";
    EXPECT_FALSE(m_adaptador.SolicitaOperadora(adm, cd));
    EXPECT_FALSE(m_adaptador.LeCheques(b, a, c, comp, n));
    EXPECT_FALSE(m_adaptador.ControleAuxiliar("Número de Controle:", "1", valor));
    EXPECT_FALSE(m_adaptador.Autorizacao(usuario));
    // With no runner the adapter returns before assigning, so the caller's 4 stays.
    EXPECT_EQ(usuario, 4);
}

TEST_F(DialogosAdaptadorTeste, AuthorisationNeverChangesTheSessionRecord) {
    const REG_DPL_CONTROLE antes = m_app.GetControle();
    for (bool aceita : {true, false}) {
        SDialogosPagamento dialogos;
        dialogos.autorizacao = [&](REG_DPL_CONTROLE& registro, uint16_t& codigo) {
            EXPECT_NE(&registro, &m_app.GetControle());
            EXPECT_EQ(registro.iUsuario, 5);
            registro.iUsuario = 9;   // the dialog logs the supervisor into its record
            std::strcpy(registro.cNomeUsuario, "chefe");
            codigo = 9;
            return aceita;
        };
        // Set anew each turn: the runner captures this turn's aceita by reference, and the adapter
        // keeps its copy of the runner after the turn ends.
        m_adaptador.SetDialogos(dialogos);
        int32_t usuario = 0;
        EXPECT_EQ(m_adaptador.Autorizacao(usuario), aceita);
        // The runner gives code 9 both times, but the adapter hands it over only after a true
        // answer: accepted gives 9, refused leaves 0.
        EXPECT_EQ(usuario, aceita ? 9 : 0);
        EXPECT_EQ(std::memcmp(&antes, &m_app.GetControle(), sizeof antes), 0);
    }
}
