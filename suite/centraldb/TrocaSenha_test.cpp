// A user's password changed by the shop: by the function, and by the
// commands README.md's "A shop with two tills" gives, run as written.
#include "suite/centraldb/TrocaSenha.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/ComandosREADME.h"
#include "platform/testing/ZtTestRoot.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/verificador/VerificadorSenha.h"

namespace {

class TrocaSenhaTest : public ZtRootTest, public ::testing::WithParamInterface<ZtBackendTeste> {
protected:
    // The demo's users with the passwords data/demo/usuarios.txt publishes,
    // loaded into the prepared database.
    bool CarregaDemoPublicada(CBaseCentral& base) {
        std::string erro;
        OpcoesDemo opcoes;
        opcoes.produtos = 2;
        opcoes.servicos = 1;
        opcoes.clientes = 1;
        if (!LeUsuariosDemo(ZtSourceDir() + "data/demo/usuarios.txt", &m_publicados, &erro) ||
            !base.Abre(&erro)) {
            ADD_FAILURE() << erro;
            return false;
        }
        opcoes.usuarios = m_publicados;
        if (!CarregaDemo(base, opcoes, &erro)) {
            ADD_FAILURE() << erro;
            return false;
        }
        return true;
    }
    ZtBaseTeste m_teste;
    std::vector<UsuarioDemo> m_publicados;
};

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST_P(TrocaSenhaTest, TheNewPasswordIsAdmittedAndTheOldOneRefused) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    ASSERT_TRUE(CarregaDemoPublicada(base));
    ASSERT_FALSE(m_publicados.empty());
    const UsuarioDemo& gerente = m_publicados.front();
    std::string erro;
    // Letter case of the name as the till's login takes it.
    ASSERT_TRUE(TrocaSenhaUsuario(base, kEmpresaDemo, "gerente", "Loja-2026", &erro)) << erro;
    UsuarioCentral u;
    ASSERT_TRUE(ProcuraUsuarioEmpresa(base, kEmpresaDemo, gerente.nome, &u));
    EXPECT_FALSE(ConfereSenhaCentral(base, u.codigo, gerente.senha));
    EXPECT_TRUE(ConfereSenhaCentral(base, u.codigo, "Loja-2026"));
    // The stored row holds neither password.
    std::string hash, verificador;
    const long long codigo = u.codigo;
    base.Sessao() << "SELECT senha_hash, verificador_caixa FROM usuario WHERE codigo = :c", soci::use(codigo),
        soci::into(hash), soci::into(verificador);
    EXPECT_EQ(hash.find("Loja-2026"), std::string::npos);
    EXPECT_EQ(verificador.find("LOJA-2026"), std::string::npos);

    // Refused, and nothing changed: empty, longer than the till's fields
    // take, the password the user has, a user the company does not have.
    struct Caso {
        const char* usuario;
        std::string senha;
    };
    const Caso recusas[] = {{"GERENTE", ""}, {"GERENTE", std::string(kMaiorSenha + 1, 'x')},
                            {"GERENTE", "Loja-2026"}, {"NINGUEM", "outra"}};
    for (const Caso& c : recusas) {
        SCOPED_TRACE(std::string(c.usuario) + " '" + c.senha + "'");
        erro.clear();
        EXPECT_FALSE(TrocaSenhaUsuario(base, kEmpresaDemo, c.usuario, c.senha, &erro));
        EXPECT_FALSE(erro.empty());
        EXPECT_TRUE(ConfereSenhaCentral(base, u.codigo, "Loja-2026"));
    }
    EXPECT_TRUE(TrocaSenhaUsuario(base, kEmpresaDemo, "GERENTE", std::string(kMaiorSenha, 'y'), &erro)) << erro;
}

// README's password commands of the shop's database, run by a shell from a
// clone's root as written, each new password typed twice on the command's
// input: every user data/demo/usuarios.txt publishes is named by one, his
// published password is refused afterwards and the new one admitted. Two
// different passwords typed change nothing.
TEST_P(TrocaSenhaTest, READMEsPasswordStepLeavesNoPublishedPassword) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    ASSERT_TRUE(CarregaDemoPublicada(base));
    const std::string readme = Le(ZtSourceDir() + "README.md");
    const size_t inicio = readme.find("### A shop with two tills, step by step");
    ASSERT_NE(inicio, std::string::npos);
    const size_t fim = readme.find("\n## ", inicio);
    std::vector<std::string> comandos;
    for (const std::string& c : ZtTrechosDeCodigo(readme.substr(inicio, fim - inicio))) {
        const std::vector<std::string> palavras = ZtPalavrasDoComando(c);
        if (palavras.size() > 1 && std::filesystem::path(palavras[0]).filename() == "zt-centraldb-demo" &&
            palavras[1] == "--senha")
            comandos.push_back(c);
    }
    ASSERT_FALSE(comandos.empty());
    const std::string clone = m_root.path() + "clone/";
    std::filesystem::create_directories(clone);
    std::filesystem::create_directory_symlink(std::filesystem::canonical(ZtBinDir() + ".."), clone + "build");
    std::filesystem::create_directory_symlink(ZtSourceDir() + "data", clone + "data");
    const auto roda = [&](const std::string& comando, const std::string& entrada) {
        std::ofstream(m_root.path() + "entrada.txt", std::ios::binary | std::ios::trunc) << entrada;
        const std::string linha = "cd '" + clone + "' && " + comando + " < '" + m_root.path() + "entrada.txt' > '" +
                                  m_root.path() + "saida.txt' 2>&1";
        const int estado = std::system(linha.c_str());
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    };
    std::set<std::string> nomeados;
    for (const std::string& comando : comandos) {
        SCOPED_TRACE(comando);
        const std::vector<std::string> palavras = ZtPalavrasDoComando(comando);
        ASSERT_EQ(palavras.size(), 4u);
        EXPECT_EQ(palavras[2], kEmpresaDemo);
        const std::string usuario = palavras[3];
        EXPECT_NE(roda(comando, "Primeira1\nSegunda2\n"), 0);
        UsuarioCentral u;
        ASSERT_TRUE(ProcuraUsuarioEmpresa(base, kEmpresaDemo, usuario, &u));
        for (const UsuarioDemo& p : m_publicados) {
            if (p.codigo == u.codigo) {
                EXPECT_TRUE(ConfereSenhaCentral(base, u.codigo, p.senha));
            }
        }
        const std::string nova = "Nova-" + usuario.substr(0, 8);
        ASSERT_EQ(roda(comando, nova + "\n" + nova + "\n"), 0) << Le(m_root.path() + "saida.txt");
        EXPECT_EQ(Le(m_root.path() + "saida.txt").find(nova), std::string::npos);
        for (const UsuarioDemo& p : m_publicados) {
            if (p.codigo == u.codigo) {
                EXPECT_FALSE(ConfereSenhaCentral(base, u.codigo, p.senha));
            }
        }
        EXPECT_TRUE(ConfereSenhaCentral(base, u.codigo, nova));
        nomeados.insert(usuario);
    }
    for (const UsuarioDemo& p : m_publicados) EXPECT_TRUE(nomeados.count(p.nome)) << p.nome;
}

// The till compares passwords without regard to letter case: a new password
// that is the current one in other letters ("GERENTE123" for the published
// "gerente123") would leave the till admitting the old one, so it is refused
// as the current one, and the till's verifier is left as it was.
TEST_P(TrocaSenhaTest, ThePublishedPasswordInOtherLettersIsTheCurrentOne) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    ASSERT_TRUE(CarregaDemoPublicada(base));
    const UsuarioDemo& gerente = m_publicados.front();
    std::string maiusculas = gerente.senha;
    for (char& c : maiusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(maiusculas, gerente.senha);
    std::string erro;
    EXPECT_FALSE(TrocaSenhaUsuario(base, kEmpresaDemo, gerente.nome, maiusculas, &erro));
    EXPECT_FALSE(erro.empty());
    EXPECT_TRUE(ConfereSenhaCentral(base, gerente.codigo, gerente.senha));
    // A password that differs in more than letter case is taken, and then
    // the till's verifier admits it and refuses the published one.
    ASSERT_TRUE(TrocaSenhaUsuario(base, kEmpresaDemo, gerente.nome, maiusculas + "x", &erro)) << erro;
    std::string verificador, salHex;
    const long long codigo = gerente.codigo;
    base.Sessao() << "SELECT verificador_caixa, sal_caixa FROM usuario WHERE codigo = :c", soci::use(codigo),
        soci::into(verificador), soci::into(salHex);
    uint8_t sal[kTamanhoSalVerificador];
    ASSERT_TRUE(DeHex(salHex, sal, sizeof sal));
    REG_DPL_USUARIOS registro{};
    GravaVerificadorUsuario(registro, verificador, sal);
    EXPECT_TRUE(ConfereSenhaUsuario(registro, gerente.senha + "x"));
    EXPECT_FALSE(ConfereSenhaUsuario(registro, gerente.senha));
}

// The command stores a password in the till's character set: one holding a
// character the till's fields cannot take (one outside Windows-1252 would be
// stored as "?", six Japanese letters as "??????"; a tab) is refused and
// nothing changes.
TEST_P(TrocaSenhaTest, APasswordTheTillCannotTypeIsRefusedByTheCommand) {
    ZT_PREPARA_BASE(m_teste, GetParam());
    CBaseCentral base;
    ASSERT_TRUE(CarregaDemoPublicada(base));
    const UsuarioDemo& gerente = m_publicados.front();
    // The command's input is UTF-8, as a terminal sends it.
    const std::string japones = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    std::ofstream(m_root.path() + "entrada.txt", std::ios::binary) << japones + japones + "\n" + japones + japones + "\n";
    const std::string linha = "'" + ZtBinDir() + "zt-centraldb-demo' --senha " + kEmpresaDemo + " " + gerente.nome +
                              " < '" + m_root.path() + "entrada.txt' > '" + m_root.path() + "saida.txt' 2>&1";
    const int estado = std::system(linha.c_str());
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_NE(WEXITSTATUS(estado), 0) << Le(m_root.path() + "saida.txt");
    EXPECT_FALSE(ConfereSenhaCentral(base, gerente.codigo, "??????"));
    EXPECT_TRUE(ConfereSenhaCentral(base, gerente.codigo, gerente.senha));
    // A tab (a script's) is no character a till field takes.
    std::ofstream(m_root.path() + "entrada.txt", std::ios::binary | std::ios::trunc) << "ab\tcd12\nab\tcd12\n";
    EXPECT_NE(std::system(linha.c_str()), 0) << Le(m_root.path() + "saida.txt");
    EXPECT_TRUE(ConfereSenhaCentral(base, gerente.codigo, gerente.senha));
    // Accented letters the till takes are a password like any other.
    std::ofstream(m_root.path() + "entrada.txt", std::ios::binary | std::ios::trunc) << "A\xC3\xA7\xC3\xA3o-\xC3\xA7\xC3\xA9\nA\xC3\xA7\xC3\xA3o-\xC3\xA7\xC3\xA9\n";
    ASSERT_EQ(std::system(linha.c_str()), 0) << Le(m_root.path() + "saida.txt");
    EXPECT_TRUE(ConfereSenhaCentral(base, gerente.codigo, "A\xE7\xE3o-\xE7\xE9"));
}

INSTANTIATE_TEST_SUITE_P(Backends, TrocaSenhaTest,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
