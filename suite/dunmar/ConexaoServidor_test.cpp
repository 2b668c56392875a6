/*
 * Pins down when a client connection opens its server and when it initialises it. Opening either
 * fails with the activation error or succeeds with the server still uninitialised; the first call
 * through -> initialises it, and a refusal comes back as that call's own result. A later call then
 * tries again, while a success is not repeated.
 */
#include "suite/dunmar/ConexaoServidor.h"

#include <gtest/gtest.h>

#include "servers/shell/testing/AjudaTeste.h"

namespace {

class ConexaoServidor : public ServidoresTeste {};

// A client that tells the server a build number it does not accept.
class CConexaoCompilacaoErrada : public CConexaoServidor<ITesteCom> {
public:
    using CConexaoServidor<ITesteCom>::CConexaoServidor;

protected:
    HRESULT InicializaServidor(ITesteCom& servidor) override {
        // The increment comes before the call, so the first attempt sends 1306 and a retry 1307.
        return servidor.Inicializa(GetEmpresa(), GetUsuario(), GetSessao(), ++m_compilacao);
    }

private:
    uint16_t m_compilacao = 1305;
};

}  // namespace

TEST_F(ConexaoServidor, ServidorSemRegistroFalhaNaAbertura) {
    CConexaoServidor<ITesteCom> c(NovoGuid());
    EXPECT_EQ(c.Inicializa("Empresa", 1, 2), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(c.EstaAberta());
    EXPECT_EQ(c.GetInterface(), nullptr);
}

TEST_F(ConexaoServidor, ServidorInalcancavelFalhaNaAbertura) {
    // Registering succeeds although the program does not exist, so the failure below comes from
    // starting it, not from finding the class as in the test above.
    ASSERT_EQ(RegistraServidor(InfoServidorTeste(false), m_root.path() + "sumiu"), S_OK);
    CConexaoServidor<ITesteCom> c(CLSID_TesteComA, CLSCTX_LOCAL_SERVER);
    EXPECT_EQ(c.Inicializa("Empresa", 1, 2), CO_E_SERVER_EXEC_FAILURE);
}

TEST_F(ConexaoServidor, InicializaDoServidorSoAntesDaPrimeiraChamada) {
    RegistraClasseTeste(false);
    RegistraClasseTeste(true);
    // Taken as a baseline, so the checks count only this test's initialisations.
    const int32_t antes = InicializacoesTeste();
    CConexaoServidor<ITesteCom> c(CLSID_TesteComA);
    ASSERT_EQ(c.Inicializa("Loja", 7, 99), S_OK);
    EXPECT_EQ(InicializacoesTeste(), antes);  // opened, not yet initialised
    int32_t soma = 0;
    EXPECT_EQ(c->Soma(1, 2, &soma), S_OK);
    // A initialised once; its own connection to B is open but B was not initialised.
    EXPECT_EQ(InicializacoesTeste(), antes + 1);
    int32_t inicializacoes = 0, par = 0;
    EXPECT_EQ(c->Contadores(&inicializacoes, &par), S_OK);
    EXPECT_EQ(inicializacoes, 1);
    EXPECT_EQ(par, 1);
    tagREG_TESTE pergunta{}, resposta{};
    pergunta.bsNome = "x";
    int32_t posicao = 0;
    EXPECT_EQ(c->Processa(pergunta, &resposta, &posicao), S_OK);
    EXPECT_EQ(resposta.bsNome, "eco:x|Loja");  // the company reached the server
    EXPECT_EQ(InicializacoesTeste(), antes + 1);
}

TEST_F(ConexaoServidor, FalhaDoInicializaDoServidorVoltaNaChamadaETentaDeNovo) {
    RegistraClasseTeste(false);
    RegistraClasseTeste(true);
    CConexaoCompilacaoErrada c(CLSID_TesteComA);
    ASSERT_EQ(c.Inicializa("Loja", 7, 99), S_OK);
    int32_t soma = 0;
    EXPECT_EQ(c->Soma(1, 2, &soma), static_cast<HRESULT>(0x8004075Du));  // 1306 refused
    // Still the starting value: the refused initialisation kept Soma from giving a result.
    EXPECT_EQ(soma, 0);
    EXPECT_EQ(c->Soma(1, 2, &soma), S_OK);  // 1307 accepted
    EXPECT_EQ(soma, 3);
    int32_t inicializacoes = 0;
    c->Contadores(&inicializacoes, nullptr);
    // The refused attempt counts as well as the accepted one; Contadores itself added no third.
    EXPECT_EQ(inicializacoes, 2);
}

TEST_F(ConexaoServidor, ServidoresQueSeConectamMutuamenteNaoRecursam) {
    // Through the server programs: A opens B in Inicializa, and B would open A.
    CConexaoServidor<ITesteCom> c(CLSID_TesteComA, CLSCTX_LOCAL_SERVER);
    ASSERT_EQ(c.Inicializa("Loja", 1, 1), S_OK);
    int32_t inicializacoes = 0, par = 0;
    ASSERT_EQ(c->Contadores(&inicializacoes, &par), S_OK);
    EXPECT_EQ(inicializacoes, 1);
    EXPECT_EQ(par, 1);
    PidDe(*c.GetInterface());
    std::string trilha;
    EXPECT_EQ(c->Aninhada(2, &trilha), S_OK);
    // Depth 2 adds two hops to the first server, so the trail has three names and comes back to A.
    EXPECT_EQ(trilha, "A>B>A");
}
