// The user and payment-form connections.
#include "suite/pradex/ConexaoUsuario.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <cstring>

#include "platform/testing/ZtTestRoot.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "suite/pradex/ConexaoFormaPagamento.h"

namespace {

// Stops at the first zero or at the field's width, because a name that fills its field has no zero
// inside it.
std::string Texto(const uint8_t* dados, size_t largura) {
    return std::string(reinterpret_cast<const char*>(dados), strnlen(reinterpret_cast<const char*>(dados), largura));
}

// Users 1 (of E1) and 2 (of E2); payment forms of both companies; a session of E1.
class PradexCadastros : public ::testing::TestWithParam<ZtBackendTeste> {
protected:
    // Both tests call this straight after ZT_PREPARA_BASE, since it opens the base and fills it
    // with the rows they look up.
    void Prepara() {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        auto& s = base.Sessao();
        s << "INSERT INTO empresa (codigo) VALUES ('E1')";
        s << "INSERT INTO empresa (codigo) VALUES ('E2')";
        const std::string nome = ParaBase("Cartão; \"Débito\"");   // bound by reference until the statement runs
        s << "INSERT INTO forma_pgto (empresa, ponteiro, nome) VALUES ('E1', 4, :n)", soci::use(nome);
        s << "INSERT INTO forma_pgto (empresa, ponteiro, nome) VALUES ('E2', 5, 'Outra')";
        for (uint32_t u : {1u, 2u}) {
            UsuarioCentral usuario;
            usuario.codigo = u;
            // User 1's name has 53 characters, more than the 40 the record holds, so reading it
            // exercises the cut.
            usuario.nome = u == 1 ? "JOSÉ DA SILVA SAURO COM UM NOME BEM MAIS LONGO QUE 40" : "OUTRO";
            ASSERT_TRUE(GravaUsuarioCentral(base, usuario));
            ASSERT_TRUE(LiberaEmpresaUsuario(base, u, u == 1 ? "E1" : "E2"));
        }
        // Comes after the loop, so user 1 already exists and has been given E1 when the session is
        // made.
        m_sessao = CriaSessao(base, "E1", 1);
        ASSERT_NE(m_sessao, 0);
    }

    // Declared before m_base, so it is destroyed after it.
    ZtTempRoot m_root;
    ZtBaseTeste m_base;
    int32_t m_sessao = 0;
};

TEST_P(PradexCadastros, UsuarioDaEmpresaComONomeEm149) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    CConexaoUsuario usuarios;
    EXPECT_EQ(usuarios.GetInterface(), nullptr);
    tagREG_USUARIOPS reg;
    // Called on the object itself, because GetInterface gives null until Inicializa succeeds.
    EXPECT_EQ(usuarios.LeUsuario(1, &reg), kPradexNaoAberta);
    ASSERT_EQ(usuarios.Inicializa("E1", 1, m_sessao), S_OK);
    ASSERT_EQ(usuarios.GetInterface()->LeUsuario(1, &reg), S_OK);
    // The expected text is exactly 40 characters, and the comparison holds only while É takes one
    // byte in these literals.
    EXPECT_EQ(Texto(reg.cDados + kUsuarioNome, 40), std::string("JOSÉ DA SILVA SAURO COM UM NOME BEM MAIS"));
    EXPECT_EQ(reg.cDados[kUsuarioNome + 40], 0);
    // Another company's user is not this company's.
    EXPECT_EQ(usuarios.LeUsuario(2, &reg), kPradexNaoEncontrado);
    // The same record held user 1's name a moment ago, so a zero here shows that a failed lookup
    // clears the earlier answer.
    EXPECT_EQ(reg.cDados[kUsuarioNome], 0);
    EXPECT_EQ(usuarios.LeUsuario(9, &reg), kPradexNaoEncontrado);
    EXPECT_EQ(usuarios.LeUsuario(1, nullptr), static_cast<HRESULT>(0x80040858u));
}

TEST_P(PradexCadastros, FormaDePagamentoDaEmpresaComONomeEm8) {
    ZT_PREPARA_BASE(m_base, GetParam());
    Prepara();
    CConexaoFormaPagamento formas;
    // The session was made for E1, so the same user number and session are refused for E2.
    EXPECT_EQ(formas.Inicializa("E2", 1, m_sessao), kPradexSessaoRecusada);
    ASSERT_EQ(formas.Inicializa("E1", 1, m_sessao), S_OK);
    tagREG_FORMA_PAGAMENTOPS reg;
    ASSERT_EQ(formas.GetInterface()->LeFormaPagamento(4, &reg), S_OK);
    EXPECT_EQ(Texto(reg.cDados + kFormaPagamentoNome, 30), std::string("Cartão; \"Débito\""));
    int32_t posicao = 0;
    // The position is read by memcpy because the record is a plain byte array.
    std::memcpy(&posicao, reg.cDados, 4);
    EXPECT_EQ(posicao, 4);
    // Form 5 exists, but under E2, so a session of E1 must not find it.
    EXPECT_EQ(formas.LeFormaPagamento(5, &reg), kPradexNaoEncontrado);
    formas.Finaliza();
    // Finaliza takes the connection back to the unopened state, and form 4, readable a moment ago,
    // is no longer answered.
    EXPECT_EQ(formas.LeFormaPagamento(4, &reg), kPradexNaoAberta);
}

INSTANTIATE_TEST_SUITE_P(Backends, PradexCadastros,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
