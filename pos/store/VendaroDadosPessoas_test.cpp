/*
 * Checks the readers of customers, sellers and users, and the login built on them, against files
 * the tests write. EscreveArquivo puts a zero record before the records given, so an intact file
 * is a whole number of records long, and the damage tests cut files inside a record to break that.
 * ValidaUsuario looks a user up and checks the password without a box; AutorizaUsuario first tries
 * the central database, then validates, and shows a box on refusal. Tests that log in call
 * BaseCentralForaDeAlcance first, so that the local file they wrote is the one checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/store/LeituraCadastro.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/verificador/VerificadorSenha.h"

namespace fs = std::filesystem;

namespace {

REG_DPL_CLIENTES Cliente(uint32_t ponteiro, const char* codigo) {
    REG_DPL_CLIENTES c{};
    c.lPonteiroCliente = ponteiro;
    std::strcpy(c.cCodigo, codigo);
    std::snprintf(c.cNome, sizeof c.cNome, "CLIENTE %u", ponteiro);
    return c;
}

REG_DPL_VENDEDORES Vendedor(uint16_t ponteiro, const char* codigo) {
    REG_DPL_VENDEDORES v{};
    v.iPonteiroVendedor = ponteiro;
    std::strcpy(v.cCodigo, codigo);
    return v;
}

// These logins are checked on the till's local copy of the users: the
// central database, which would otherwise rewrite or refuse it, is out of reach.
void BaseCentralForaDeAlcance() {
    // A fatal assertion leaves this helper but not the test that called it, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE. The short timeout bounds the wait, since a login tries the
    // central database before the local file.
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                  "host=127.0.0.1 port=1 dbname=nada connect_timeout=2"),
              ERROR_SUCCESS);
}

REG_DPL_USUARIOS Usuario(uint32_t codigo, const char* nome, const char* senha) {
    REG_DPL_USUARIOS u{};
    u.lCodigo = codigo;
    std::strcpy(u.cNome, nome);
    // With a null senha no verifier is written: cSenha stays zero, and ValidaUsuario skips such a
    // user whatever is typed.
    if (senha) {
        // The fifth salt byte is the low byte of codigo: users 6 and 9 get different salts, while
        // 1 and 65537 share one. Fixed salts give the same verifiers on every run.
        const uint8_t sal[kTamanhoSalVerificador] = {1, 2, 3, 4, static_cast<uint8_t>(codigo)};
        GravaVerificadorUsuario(u, CalculaVerificadorSenha(senha, sal), sal);
    }
    return u;
}

using Pessoas = LeitoresLojaTeste;

}  // namespace

TEST_F(Pessoas, ClientesPorPonteiroPosicaoETexto) {
    REG_DPL_CLIENTES c{};
    // Starts at 9 so that the 0 below shows the reset, which comes before the file is looked for.
    int32_t registro = 9;
    EXPECT_FALSE(m_dados.LeClientePosicao(kEmpresa, 3, &c, &registro));   // no file
    EXPECT_EQ(registro, 0);
    EscreveArquivo(Caminho(ARQ_DPL_CLIENTES),
                   std::vector<REG_DPL_CLIENTES>{Cliente(1, "A"), Cliente(2, "ABC"), Cliente(3, "B"), Cliente(4, "ABC"),
                                                 Cliente(5, "E")});
    ASSERT_TRUE(m_dados.LeClientePosicao(kEmpresa, 5, &c, &registro));
    EXPECT_EQ(registro, 5);
    ASSERT_TRUE(m_dados.LeCliente(kEmpresa, 3, &c));
    EXPECT_STREQ(c.cCodigo, "B");
    // Keys below 1 are refused before the search, which compares unsigned numbers: -1 would become
    // 4294967295.
    EXPECT_FALSE(m_dados.LeCliente(kEmpresa, -1, &c));
    EXPECT_FALSE(m_dados.LeCliente(kEmpresa, 6, &c));
    ASSERT_TRUE(m_dados.LocalizaClientePorTexto(kEmpresa, " abc ", &c));
    EXPECT_EQ(c.lPonteiroCliente, 2u);   // the lower record number
    EXPECT_FALSE(m_dados.LocalizaClientePorTexto(kEmpresa, "", &c));
    EXPECT_EQ(m_caixa->count(), 0u);
}

// A customer file cut inside its fourth record: the three whole records
// before the cut are not trusted either, and the damage names the file and
// its size; the same file cut back to whole records reads again.
TEST_F(Pessoas, ArquivoDeClientesCortadoNaoNomeiaNinguem) {
    const std::string caminho = Caminho(ARQ_DPL_CLIENTES);
    EscreveArquivo(caminho, std::vector<REG_DPL_CLIENTES>{Cliente(1, "CLI1001"), Cliente(2, "CLI1002"),
                                                          Cliente(3, "CLI1003"), Cliente(4, "CLI1004")});
    // The zero record, three customers and 40 bytes of the fourth.
    const uintmax_t cortado = 4 * sizeof(REG_DPL_CLIENTES) + 40;
    fs::resize_file(caminho, cortado);
    REG_DPL_CLIENTES c{};
    int32_t registro = -1;
    // CLI1001 lies whole before the cut and is still refused, because the damage check runs before
    // the search.
    EXPECT_FALSE(m_dados.LocalizaClientePorTexto(kEmpresa, "CLI1001", &c));
    EXPECT_FALSE(m_dados.LeClientePosicao(kEmpresa, 1, &c, &registro));
    EXPECT_FALSE(m_dados.LeCliente(kEmpresa, 2, &c));
    EXPECT_EQ(c.lPonteiroCliente, 0u);
    const std::string dano = ZtDanoCadastro(ARQ_DPL_CLIENTES, kEmpresa, sizeof(REG_DPL_CLIENTES));
    EXPECT_NE(dano.find(caminho), std::string::npos) << dano;
    EXPECT_NE(dano.find(std::to_string(cortado) + " bytes"), std::string::npos) << dano;
    EXPECT_NE(dano.find("atualize os cadastros pela base central"), std::string::npos) << dano;

    fs::resize_file(caminho, 4 * sizeof(REG_DPL_CLIENTES));
    EXPECT_EQ(ZtDanoCadastro(ARQ_DPL_CLIENTES, kEmpresa, sizeof(REG_DPL_CLIENTES)), "");
    ASSERT_TRUE(m_dados.LocalizaClientePorTexto(kEmpresa, "CLI1001", &c));
    EXPECT_EQ(c.lPonteiroCliente, 1u);
}

TEST_F(Pessoas, VendedoresPelaChaveEmDoisEPorTexto) {
    REG_DPL_VENDEDORES zeroUm = Vendedor(0, "Z");
    zeroUm.iValor0 = 7;   // keyed at 0-1 only
    EscreveArquivo(Caminho(ARQ_DPL_VENDEDORES), std::vector<REG_DPL_VENDEDORES>{zeroUm, Vendedor(3, "JOAO")});
    REG_DPL_VENDEDORES v{};
    // The 7 sits in iValor0, while the key compared is iPonteiroVendedor, so nothing matches. That
    // same record has key 0, yet asking for 0 below is refused before the search.
    EXPECT_FALSE(m_dados.LeVendedor(kEmpresa, 7, &v));
    ASSERT_TRUE(m_dados.LeVendedor(kEmpresa, 3, &v));
    EXPECT_FALSE(m_dados.LeVendedor(kEmpresa, 0, &v));
    ASSERT_TRUE(m_dados.LocalizaVendedorPorTexto(kEmpresa, "joao  ", &v));
    EXPECT_EQ(v.iPonteiroVendedor, 3);
}

TEST_F(Pessoas, UsuariosPermissoes) {
    REG_DPL_USUARIOS todos = Usuario(1, "ADMIN", "x"), comum = Usuario(2, "ANA", "y"), alto = Usuario(65537, "ALTO", "z");
    todos.cTodosDireitos = 1;
    comum.cPermissoes[1] = 1;
    comum.cPermissoes[2] = 2;
    comum.cPermissoes[32] = 1;
    alto.cTodosDireitos = 1;
    // 65537 has the same low 16 bits as user 1 and is written first, so a comparison cut to 16
    // bits would find ALTO. Both have all rights, so the permission cases could not show the
    // mix-up; the name read by LeUsuario does.
    EscreveArquivo(Caminho(ARQ_DPL_USUARIOS), std::vector<REG_DPL_USUARIOS>{alto, todos, comum});
    struct Caso { uint16_t usuario, permissao; bool resultado; };
    // Only a byte of exactly 1 grants, so the 2 in cPermissoes[2] does not. Byte 32 is the last;
    // from 33 on the array is not read and cTodosDireitos alone decides, which is why user 1
    // passes even with 65535.
    for (const Caso& c : {Caso{1, 0, true}, Caso{1, 40, true}, Caso{1, 65535, true}, Caso{2, 1, true},
                          Caso{2, 2, false}, Caso{2, 0, false}, Caso{2, 32, true}, Caso{2, 33, false},
                          Caso{2, 40, false}, Caso{2, 65535, false}, Caso{0, 1, false}, Caso{3, 1, false}}) {
        EXPECT_EQ(m_dados.UsuarioTemPermissao(kEmpresa, c.usuario, c.permissao), c.resultado)
            << c.usuario << "/" << c.permissao;
    }
    REG_DPL_USUARIOS u{};
    ASSERT_TRUE(m_dados.LeUsuario(kEmpresa, 1, &u));
    EXPECT_STREQ(u.cNome, "ADMIN");   // 65537 is never user 1
    EXPECT_FALSE(m_dados.LeUsuario(kEmpresa, 0, &u));
    EXPECT_FALSE(m_dados.LeUsuario("", 1, &u));
}

TEST_F(Pessoas, ValidaEAutorizaUsuario) {
    ASSERT_NO_FATAL_FAILURE(BaseCentralForaDeAlcance());
    REG_DPL_USUARIOS sup = Usuario(7, "SUPERVISORA-LONGA", "Segredo"), vazio = Usuario(8, "VAZIO", nullptr);
    sup.cTodosDireitos = 1;
    sup.cEnterComoTab = 1;
    EscreveArquivo(Caminho(ARQ_DPL_USUARIOS),
                   std::vector<REG_DPL_USUARIOS>{Usuario(6, "ANA", "senha"), sup, vazio, Usuario(9, "ANA", "outra")});
    REG_DPL_USUARIOS u{};
    ASSERT_TRUE(m_dados.ValidaUsuario(kEmpresa, "ana", "SENHA", &u));
    EXPECT_EQ(u.lCodigo, 6u);
    // User 6 has the same name but another password. The password is part of the match, so the
    // search goes on to user 9.
    ASSERT_TRUE(m_dados.ValidaUsuario(kEmpresa, "ANA", "outra", &u));
    EXPECT_EQ(u.lCodigo, 9u);
    EXPECT_FALSE(m_dados.ValidaUsuario(kEmpresa, "ana", "errada", &u));
    EXPECT_EQ(u.lCodigo, 0u);
    EXPECT_FALSE(m_dados.ValidaUsuario(kEmpresa, "VAZIO", "", &u));   // an empty field matches nothing
    EXPECT_FALSE(m_dados.ValidaUsuario(kEmpresa, "ANA", "", &u));
    EXPECT_EQ(m_caixa->count(), 0u);

    // The application's record and the control file stay as they were when a
    // copy is authorised.
    REG_DPL_CONTROLE aplicacao{};
    std::strcpy(aplicacao.cCodigoEmpresa, kEmpresa);
    std::strcpy(aplicacao.cNomeUsuario, "ANA");
    aplicacao.iUsuario = 6;
    aplicacao.lSessao = 44;
    ASSERT_TRUE(m_dados.GravaControle(aplicacao));
    // Taken after GravaControle, for comparison after the login: AutorizaUsuario fills the record
    // passed to it and does not save it.
    const auto arquivoAntes = LeBytes(m_app->GetDiretorioBase() + "/" + kNomeArquivoControle);
    const REG_DPL_CONTROLE guardado = aplicacao;
    REG_DPL_CONTROLE copia = aplicacao;
    ASSERT_TRUE(m_dados.AutorizaUsuario("supervisora-longa", "segredo", &copia));
    EXPECT_EQ(copia.iUsuario, 7);
    EXPECT_STREQ(copia.cNomeUsuario, "SUPERVISORA-LONGA");
    EXPECT_EQ(copia.cTodosDireitos, 1);
    EXPECT_EQ(copia.cEnterComoTab, 1);
    EXPECT_EQ(std::memcmp(&aplicacao, &guardado, sizeof aplicacao), 0);
    EXPECT_EQ(LeBytes(m_app->GetDiretorioBase() + "/" + kNomeArquivoControle), arquivoAntes);
    EXPECT_EQ(m_caixa->count(), 0u);

    // copia now holds the supervisor. A refused login must leave that operator in place, so the
    // fields are written only after the check passes.
    const REG_DPL_CONTROLE antes = copia;
    EXPECT_FALSE(m_dados.AutorizaUsuario("ANA", "errada", &copia));
    ASSERT_EQ(m_caixa->count(), 1u);
    EXPECT_EQ(m_caixa->last().text, "Usuário não cadastrado ou senha inválida.");
    EXPECT_EQ(m_caixa->last().caption, "Tovra ECF");
    EXPECT_EQ(m_caixa->last().type, static_cast<UINT>(MB_OK | MB_ICONERROR | MB_SYSTEMMODAL));
    EXPECT_EQ(std::memcmp(&antes, &copia, sizeof copia), 0);
    EXPECT_FALSE(m_dados.AutorizaUsuario("ANA", "", &copia));
    EXPECT_EQ(m_caixa->count(), 2u);
    // A null record returns false before the users are loaded and shows no box, so the count below
    // reaches 3 through the missing file alone.
    EXPECT_FALSE(m_dados.AutorizaUsuario("ANA", "senha", nullptr));

    fs::remove(Caminho(ARQ_DPL_USUARIOS));   // a missing file is refused with the box too
    EXPECT_FALSE(m_dados.AutorizaUsuario("ANA", "senha", &copia));
    EXPECT_EQ(m_caixa->count(), 3u);
}

TEST_F(Pessoas, NomeDeDezoitoLetrasCortadoEmDezessete) {
    ASSERT_NO_FATAL_FAILURE(BaseCentralForaDeAlcance());
    REG_DPL_USUARIOS u = Usuario(5, "", "abc");
    // The name can change after the verifier is made, since that is computed from the password and
    // the salt. With the field full, a reader must stop at its size, not at a zero.
    std::memset(u.cNome, 'N', sizeof u.cNome);   // no terminator in the field
    EscreveArquivo(Caminho(ARQ_DPL_USUARIOS), std::vector<REG_DPL_USUARIOS>{u});
    REG_DPL_CONTROLE c{};
    std::strcpy(c.cCodigoEmpresa, kEmpresa);
    std::memset(c.cNumeroSerie, 'S', 4);
    // All 18 typed letters are compared with the stored name; the copy into the control record is
    // then cut to 17, and a zero follows it.
    ASSERT_TRUE(m_dados.AutorizaUsuario(std::string(18, 'n'), "ABC", &c));
    EXPECT_EQ(std::string(c.cNomeUsuario), std::string(17, 'N'));
}

// Every master-data file the till sells, logs in and closes sales with (11
// to 41 but the bridge's own 21 and 22), cut inside its second record: the
// damage names that file, its size and its record size, and the readers'
// common opening refuses it; whole again, it opens.
TEST_F(Pessoas, CadaCadastroCortadoENomeadoENaoSeAbre) {
    std::vector<uint16_t> numeros;
    for (const SCadastroLocal& c : kCadastrosLocais) numeros.push_back(c.numero);
    std::vector<uint16_t> esperados;
    for (uint16_t n = 11; n <= 41; ++n)
        if (n != 21 && n != 22) esperados.push_back(n);
    // Order counts too: the table must list these 29 numbers ascending, so a change to
    // kCadastrosLocais has to be matched in the range above.
    EXPECT_EQ(numeros, esperados);
    for (const SCadastroLocal& c : kCadastrosLocais) {
        SCOPED_TRACE(c.numero);
        const std::string caminho = Caminho(c.numero);
        {
            // The zero record and two data records of zeros.
            std::ofstream(caminho, std::ios::binary | std::ios::trunc) << std::string(3 * c.tamanhoRegistro, '\0');
        }
        // The company's files are checked together, so this empty answer also needs the earlier
        // turns to have left their files whole.
        EXPECT_EQ(ZtDanoCadastros(kEmpresa), "");
        // For record size R this is 2R + 5: the zero record, one whole data record and 5 bytes of
        // the next. It ends inside a record unless R is 1 or 5.
        const uintmax_t cortado = 2 * c.tamanhoRegistro + 5;
        fs::resize_file(caminho, cortado);
        const std::string dano = ZtDanoCadastros(kEmpresa);
        EXPECT_NE(dano.find(caminho), std::string::npos) << dano;
        EXPECT_NE(dano.find("tem " + std::to_string(cortado) + " bytes"), std::string::npos) << dano;
        EXPECT_NE(dano.find("registros de " + std::to_string(c.tamanhoRegistro) + " bytes"), std::string::npos)
            << dano;
        CZTArqEx arquivo;
        EXPECT_FALSE(ZtAbreCadastro(c.numero, kEmpresa, arquivo, static_cast<int>(c.tamanhoRegistro)));
        fs::resize_file(caminho, 2 * c.tamanhoRegistro);
        CZTArqEx inteiro;
        EXPECT_TRUE(ZtAbreCadastro(c.numero, kEmpresa, inteiro, static_cast<int>(c.tamanhoRegistro)));
    }
}

// A cut users file lets nobody in, not even with the right password, and
// the refusal names the file instead of "not registered".
TEST_F(Pessoas, ArquivoDeUsuariosCortadoNaoDeixaEntrarENomeiaOArquivo) {
    ASSERT_NO_FATAL_FAILURE(BaseCentralForaDeAlcance());
    const std::string caminho = Caminho(ARQ_DPL_USUARIOS);
    EscreveArquivo(caminho, std::vector<REG_DPL_USUARIOS>{Usuario(6, "ANA", "senha"), Usuario(7, "BIA", "outra")});
    REG_DPL_USUARIOS u{};
    ASSERT_TRUE(m_dados.ValidaUsuario(kEmpresa, "ANA", "senha", &u));
    // Keeps the zero record, ANA whole and 40 bytes of BIA, so ANA is refused although her own
    // record is intact.
    fs::resize_file(caminho, 2 * sizeof(REG_DPL_USUARIOS) + 40);
    EXPECT_FALSE(m_dados.ValidaUsuario(kEmpresa, "ANA", "senha", &u));
    EXPECT_FALSE(m_dados.UsuarioTemPermissao(kEmpresa, 6, 5));
    REG_DPL_CONTROLE controle{};
    std::strcpy(controle.cCodigoEmpresa, kEmpresa);
    // Validation fails just as for a wrong password; AutorizaUsuario then asks for the damage text
    // and shows it in place of the usual refusal.
    EXPECT_FALSE(m_dados.AutorizaUsuario("ANA", "senha", &controle));
    EXPECT_EQ(controle.iUsuario, 0);
    ASSERT_EQ(m_caixa->count(), 1u);
    EXPECT_NE(m_caixa->last().text.find(caminho), std::string::npos) << m_caixa->last().text;
    EXPECT_NE(m_caixa->last().text.find("danificado"), std::string::npos) << m_caixa->last().text;
}
