/*
 * Exercises the entry points that refresh the till's catalogue files, then reads the results back
 * as typed records or raw bytes. Each test prepares its fixture first, fetches an entry point by
 * name and passes it company, user, session and one target path per file of the group. The layout
 * tests check record counts, the zeroed record 0 and the numbers that link records across files.
 * The remaining tests cover refused callers, a group that fails or is killed part way, stored
 * passwords and the logo. The whole set runs once per database backend.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "contracts/local/ArquivosDPL.h"
#include "foundation/files/GrupoArquivos.h"
#include "suite/rostal/testing/RostalTeste.h"
#include "suite/verificador/VerificadorSenha.h"

namespace {

using RostalCadastrosTest = RostalTeste;

// Bounding the length by the field width lets a field filled to its last byte, with no terminator,
// be read without running into the next field.
std::string Texto(const char* campo, size_t largura) { return std::string(campo, strnlen(campo, largura)); }

// Children named by (first, count) must be the consecutive records first ..
// first + count - 1, and every child record must belong to exactly one parent.
template <typename Pai, typename Primeiro, typename Quantidade>
void ConfereFilhos(const std::vector<Pai>& pais, size_t totalFilhos, Primeiro primeiro, Quantidade quantidade) {
    // Starts at 1 because record 0 belongs to no parent. With child counts 2, 0 and 3 the parents
    // must name first children 1, 0 and 3, and the running number ends at 6: five children plus
    // record 0.
    size_t esperado = 1;
    for (size_t i = 1; i < pais.size(); ++i) {
        const long long n = quantidade(pais[i]);
        // A parent without children must hold 0 rather than the next free number, and it does not
        // advance the running number.
        if (n == 0) {
            EXPECT_EQ(primeiro(pais[i]), 0) << "parent " << i;
            continue;
        }
        // The cast brings pointer fields of differing integer types to one unsigned type. A gap,
        // an overlap or a parent out of order shows up here as a mismatch.
        EXPECT_EQ(static_cast<size_t>(primeiro(pais[i])), esperado) << "parent " << i;
        esperado += static_cast<size_t>(n);
    }
    // The total passed in is the child file's record count including record 0, so trailing
    // children that no parent claims make it larger than the running number.
    EXPECT_EQ(esperado, totalFilhos) << "children not all used";
}

// Follows the links between the product files: a product's number is its own index in file 20, and
// the child pointers are indexes into files 23 and 36.
TEST_P(RostalCadastrosTest, ProdutosNoLayoutComFilhosContiguosEOrdemDosPonteiros) {
    ZT_PREPARA(Prepara(60));
    auto atualiza = Entrada<RostalAtu7Fn>("OnAtuCadProdutos");
    ASSERT_NE(atualiza, nullptr);
    // Paths are positional: the kit file, 36, comes last, after 20 to 25. The call must succeed
    // before the files are worth reading.
    ASSERT_TRUE(atualiza(kEmpresaDemo, kGerente, m_sessao, Arquivo(20), Arquivo(21), Arquivo(22), Arquivo(23),
                         Arquivo(24), Arquivo(25), Arquivo(36)));
    const auto produtos = Le<REG_DPL_PRODUTOS>(20);
    const auto aliquotas = Le<REG_DPL_PRODUTOS_ALIQUOTAS>(23);
    const auto kits = Le<REG_DPL_COMP_KIT_PRODUTOS>(36);
    // Sixty products plus record 0. This is an ASSERT because the fixed indexes used below, up to
    // 50, would otherwise read past the vector.
    ASSERT_EQ(produtos.size(), 61u);
    EXPECT_TRUE(Zerado(produtos[0]));
    EXPECT_TRUE(Zerado(aliquotas[0]));
    EXPECT_TRUE(Zerado(kits[0]));
    // Since the stored number equals the index, a product number found in another file can be used
    // directly as a subscript here.
    for (size_t i = 1; i < produtos.size(); ++i) EXPECT_EQ(produtos[i].lPonteiroProduto, i);
    EXPECT_EQ(Texto(produtos[2].cDescricao, sizeof produtos[2].cDescricao), "Feijão tipo 1");
    EXPECT_EQ(Texto(produtos[1].cUnidade, sizeof produtos[1].cUnidade), "KG");
    ConfereFilhos(produtos, aliquotas.size(), [](auto& p) { return p.lPonteiroAliquotas; },
                  [](auto& p) { return p.iQtdAliquotas; });
    ConfereFilhos(produtos, kits.size(), [](auto& p) { return p.lPonteiroKit; }, [](auto& p) { return p.iQtdKit; });
    EXPECT_EQ(produtos[50].cKit, 1);
    ASSERT_EQ(produtos[50].iQtdKit, 2);
    // Goes through two links: product 50 gives the index of its first component in file 36, and
    // that component gives product number 49, back in file 20.
    EXPECT_EQ(kits[produtos[50].lPonteiroKit].lPonteiroProduto, 49u);
    // Adding 1 to the first child's index picks the second rate of product 7, which must be the
    // one for branch 2.
    EXPECT_EQ(aliquotas[produtos[7].lPonteiroAliquotas + 1].iFilial, 2);

    const auto referencias = Le<REG_ROSTAL_PRODUTO_REFERENCIA>(21);
    ASSERT_EQ(referencias.size(), 61u);
    EXPECT_EQ(Texto(referencias[3].cReferencia, sizeof referencias[3].cReferencia), "7891000000003");
    EXPECT_EQ(Le<REG_ROSTAL_PRODUTO_REFERENCIA_GRADE>(22).size(), 1u);   // only the zero record
    EXPECT_EQ(Le<REG_DPL_PRODUTOS_IPI>(24).size(), 7u);
    const auto pis = Le<REG_DPL_PIS_COFINS>(25);
    ASSERT_EQ(pis.size(), 61u);
    // Record 60 carries product number 60, so this file runs parallel to the product file instead
    // of being reached through a pointer and count.
    EXPECT_EQ(pis[60].lPonteiro, 60u);
    // Nothing of the group is left under a temporary name.
    for (const auto& e : std::filesystem::directory_iterator(m_root.path()))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();   // a temporary's name
}

// Writes the other groups with one call each, then checks their sizes. An expected size is the
// number of real records plus one for record 0, except in file 41.
TEST_P(RostalCadastrosTest, CadaGrupoTemRegistroZeroZeradoETamanhosDoLayout) {
    ZT_PREPARA(Prepara());
    struct Grupo {
        const char* entrada;
        std::vector<int> arquivos;
    };
    auto a1 = Entrada<RostalAtu1Fn>("OnAtuMestreECF");
    ASSERT_TRUE(a1(kEmpresaDemo, kGerente, m_sessao, Arquivo(11)));
    ASSERT_TRUE(Entrada<RostalAtu2Fn>("OnAtuCadEmissores")(kEmpresaDemo, kGerente, m_sessao, Arquivo(12), Arquivo(13)));
    ASSERT_TRUE(Entrada<RostalAtu1Fn>("OnAtuCadClientes")(kEmpresaDemo, kGerente, m_sessao, Arquivo(14)));
    ASSERT_TRUE(Entrada<RostalAtu1Fn>("OnAtuCadVendedores")(kEmpresaDemo, kGerente, m_sessao, Arquivo(15)));
    ASSERT_TRUE(Entrada<RostalAtu1Fn>("OnAtuCadFormaPgto")(kEmpresaDemo, kGerente, m_sessao, Arquivo(16)));
    // Five files form one group here: the conditions, their items and the three files numbered 37
    // to 39, so the paths skip from 18 to 37.
    ASSERT_TRUE(Entrada<RostalAtu5Fn>("OnAtuCadCondPgto")(kEmpresaDemo, kGerente, m_sessao, Arquivo(17), Arquivo(18),
                                                          Arquivo(37), Arquivo(38), Arquivo(39)));
    ASSERT_TRUE(Entrada<RostalAtu1Fn>("OnAtuCadMensagens")(kEmpresaDemo, kGerente, m_sessao, Arquivo(19)));
    ASSERT_TRUE(Entrada<RostalAtu2Fn>("OnAtuCadTabPrePro")(kEmpresaDemo, kGerente, m_sessao, Arquivo(26), Arquivo(27)));
    ASSERT_TRUE(Entrada<RostalAtu3Fn>("OnAtuCadServicos")(kEmpresaDemo, kGerente, m_sessao, Arquivo(28), Arquivo(29),
                                                          Arquivo(30)));
    ASSERT_TRUE(Entrada<RostalAtu2Fn>("OnAtuCadTabPreSer")(kEmpresaDemo, kGerente, m_sessao, Arquivo(31), Arquivo(32)));
    ASSERT_TRUE(Entrada<RostalAtu2Fn>("OnAtuCadGradesPro")(kEmpresaDemo, kGerente, m_sessao, Arquivo(33), Arquivo(34)));
    ASSERT_TRUE(Entrada<RostalAtu1Fn>("OnAtuCadAliqFil")(kEmpresaDemo, kGerente, m_sessao, Arquivo(35)));
    ASSERT_TRUE(Entrada<RostalAtu1Fn>("OnAtuCadUsuarios")(kEmpresaDemo, kGerente, m_sessao, Arquivo(40)));
    ASSERT_TRUE(Entrada<RostalAtu1Fn>("OnAtuTiposSistemas")(kEmpresaDemo, kGerente, m_sessao, Arquivo(41)));

    const auto mestre = Le<REG_DPL_MESTRE_ECF>(11);
    ASSERT_EQ(mestre.size(), 2u);
    EXPECT_TRUE(Zerado(mestre[0]));
    EXPECT_EQ(mestre[1].vDescontoMaximo, 100000);
    EXPECT_EQ(mestre[1].iMensagemCupom, 1);
    EXPECT_EQ(mestre[1].cMostraPreVenda, 'S');
    // The demo asks the card's administrator and takes unit discounts as percentages.
    EXPECT_EQ(mestre[1].cFlag32, 1);
    EXPECT_EQ(mestre[1].cFlag33, 1);
    EXPECT_EQ(mestre[1].cFlag34, 0);

    const auto ecfs = Le<REG_DPL_ECF>(12);
    const auto aliqEcf = Le<REG_DPL_ECF_ALIQ>(13);
    ASSERT_EQ(ecfs.size(), 2u);
    EXPECT_EQ(ecfs[1].lPonteiroECF, 1u);
    EXPECT_EQ(Texto(ecfs[1].cNumeroSerie, sizeof ecfs[1].cNumeroSerie), "BESIM000001");
    // First child 1 and count 5 cover records 1 to 5, so the rate file must hold 6 records once
    // record 0 is counted, and index 5 is its last.
    EXPECT_EQ(ecfs[1].lPonteiroAliquotas, 1);
    EXPECT_EQ(ecfs[1].iQtdAliquotas, 5);
    ASSERT_EQ(aliqEcf.size(), 6u);
    EXPECT_EQ(aliqEcf[1].vAliquota, 180000);
    EXPECT_EQ(Texto(aliqEcf[5].cCodigo, sizeof aliqEcf[5].cCodigo), "05");
    EXPECT_EQ(aliqEcf[5].cISS, 1);

    EXPECT_EQ(Le<REG_DPL_CLIENTES>(14).size(), 13u);
    EXPECT_EQ(Le<REG_DPL_VENDEDORES>(15).size(), 6u);
    const auto formas = Le<REG_DPL_FORMAPGTO>(16);
    ASSERT_EQ(formas.size(), 7u);
    EXPECT_EQ(Texto(formas[3].cNome, sizeof formas[3].cNome), "Cartão Crédito");
    EXPECT_EQ(formas[3].cTipo, 1);
    EXPECT_EQ(formas[3].cTEF, 1);

    const auto condicoes = Le<REG_DPL_CONDPGTO>(17);
    const auto itensCond = Le<REG_DPL_CONDPGTO_ITENS>(18);
    ASSERT_EQ(condicoes.size(), 6u);
    // The count comes from a differently named field than in the other parents, which is why the
    // helper takes accessors instead of member names.
    ConfereFilhos(condicoes, itensCond.size(), [](auto& c) { return c.iPonteiroItens; },
                  [](auto& c) { return c.cQtdItens; });
    const auto resumido = Le<REG_DPL_FECHA_RESUMIDO_FPGTO>(37);
    ASSERT_EQ(resumido.size(), 2u);
    EXPECT_TRUE(Zerado(resumido[0]));
    // 6 is the last record number in file 16, whose size was checked as 7 above.
    EXPECT_EQ(resumido[1].iPtrFPgtoVale, 6);
    EXPECT_EQ(Le<REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO>(38).size(), 3u);
    const auto cond39 = Le<REG_DPL_FECHA_RESUMIDO_CNDPGTO>(39);
    ASSERT_EQ(cond39.size(), 2u);
    EXPECT_EQ(cond39[1].iPtrCndPgtoCinco, 5);

    const auto mensagens = Le<REG_DPL_MENSAGENS>(19);
    ASSERT_EQ(mensagens.size(), 3u);
    EXPECT_EQ(Texto(mensagens[1].cTexto, sizeof mensagens[1].cTexto), "Obrigado pela preferência! Volte sempre.");

    const auto tabelas = Le<REG_DPL_TAB_PRECO>(26);
    const auto itensTabela = Le<REG_DPL_TAB_PRECO_PRO_ITENS>(27);
    ASSERT_EQ(tabelas.size(), 3u);
    ConfereFilhos(tabelas, itensTabela.size(), [](auto& t) { return t.lPonteiroItens; },
                  [](auto& t) { return t.lQtdItens; });
    EXPECT_EQ(Texto(tabelas[2].cDescricao, sizeof tabelas[2].cDescricao), "ATACADO");
    // Checks that the second table's first price is nine tenths of the first table's without
    // dividing: 900 against 1000 gives 9000 on both sides. The equality is exact, so a price
    // rounded after the reduction would fail.
    EXPECT_EQ(itensTabela[tabelas[2].lPonteiroItens].vPreco8 * 10, itensTabela[1].vPreco8 * 9);

    const auto servicos = Le<REG_DPL_SERVICOS>(28);
    const auto aliqServicos = Le<REG_DPL_SERVICOS_ALIQUOTAS>(29);
    ASSERT_EQ(servicos.size(), 9u);
    ConfereFilhos(servicos, aliqServicos.size(), [](auto& s) { return s.lPonteiroAliquotas; },
                  [](auto& s) { return s.iQtdAliquotas; });
    EXPECT_EQ(Le<REG_DPL_PIS_COFINS>(30).size(), 9u);
    const auto tabelasSer = Le<REG_DPL_TAB_PRECO>(31);
    ASSERT_EQ(tabelasSer.size(), 2u);
    // Table 1 claims 8 items, which agrees with the 9 records, record 0 included, expected in file
    // 32.
    EXPECT_EQ(tabelasSer[1].lQtdItens, 8u);
    EXPECT_EQ(Le<REG_DPL_TAB_PRECO_SER_ITENS>(32).size(), 9u);

    const auto grades = Le<REG_DPL_GRADES_PRO>(33);
    const auto itensGrade = Le<REG_DPL_GRADES_PRO_ITENS>(34);
    ASSERT_EQ(grades.size(), 3u);
    ConfereFilhos(grades, itensGrade.size(), [](auto& g) { return g.lPonteiroItens; },
                  [](auto& g) { return g.iQtdItens; });
    EXPECT_EQ(Texto(itensGrade[5].cDescricao, sizeof itensGrade[5].cDescricao), "Branco");

    EXPECT_EQ(Le<REG_DPL_ALIQ_PADRAO_FILIAL>(35).size(), 3u);

    const auto tipos = Le<REG_DPL_TIPOS_SISTEMAS>(41);
    ASSERT_EQ(tipos.size(), 1u);   // the one record is record 0
    // Record 0 carries data in this file, so the zero check applied to other groups does not apply
    // here.
    EXPECT_EQ(tipos[0].cTipos[0], 1);
    EXPECT_EQ(tipos[0].cTipos[1], 0);
}

// The user file must let a password be checked without containing it, so the test tries both the
// verifier and the raw bytes of the file.
TEST_P(RostalCadastrosTest, UsuariosLevamVerificadorNuncaASenha) {
    ZT_PREPARA(Prepara());
    ASSERT_TRUE(Entrada<RostalAtu1Fn>("OnAtuCadUsuarios")(kEmpresaDemo, kGerente, m_sessao, Arquivo(40)));
    const auto usuarios = Le<REG_DPL_USUARIOS>(40);
    ASSERT_EQ(usuarios.size(), 3u);
    EXPECT_EQ(usuarios[1].lCodigo, 1u);
    EXPECT_EQ(usuarios[1].cTodosDireitos, 1);
    // Permissions are read by direct index: 16 and 9 are granted to the second user while 8 is
    // not, so a table shifted by one place would fail.
    EXPECT_EQ(usuarios[2].cPermissoes[16], 1);
    EXPECT_EQ(usuarios[2].cPermissoes[9], 1);
    EXPECT_EQ(usuarios[2].cPermissoes[8], 0);
    // The marker byte at index 0 counts towards the 17 characters, leaving 16 after it.
    EXPECT_EQ(strnlen(usuarios[1].cSenha, sizeof usuarios[1].cSenha), 17u);
    EXPECT_EQ(usuarios[1].cSenha[0], kMarcaVerificador);
    EXPECT_TRUE(ConfereSenhaUsuario(usuarios[1], kSenhaGerente));
    // Letter case must not matter: the all-lower and all-upper spellings both match, while a
    // different final digit is refused below.
    EXPECT_TRUE(ConfereSenhaUsuario(usuarios[1], "senha-do-gerente1"));
    EXPECT_TRUE(ConfereSenhaUsuario(usuarios[1], "SENHA-DO-GERENTE1"));
    EXPECT_FALSE(ConfereSenhaUsuario(usuarios[1], "Senha-Do-Gerente2"));
    EXPECT_FALSE(ConfereSenhaUsuario(usuarios[1], ""));
    // The first user's password must not open the second user's record.
    EXPECT_FALSE(ConfereSenhaUsuario(usuarios[2], kSenhaGerente));
    // Salts differ per user, so equal passwords do not show as equal fields.
    EXPECT_NE(std::memcmp(usuarios[1].cReservado, usuarios[2].cReservado, 5), 0);

    // Reads the whole file as bytes, so a password left in another field or in padding is caught
    // as well as one in the password field.
    std::ifstream f(Arquivo(40), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("Senha-Do"), std::string::npos);
    EXPECT_EQ(bytes.find("caixa"), std::string::npos);
}

TEST_P(RostalCadastrosTest, SessaoDesconhecidaNaoAtualizaNada) {
    ZT_PREPARA(Prepara());
    auto atualiza = Entrada<RostalAtu1Fn>("OnAtuCadClientes");
    // Each of the three calls spoils one value, session, user or company, and keeps the other two
    // valid, so each check is proved by itself. XOR with a nonzero mask cannot give back the same
    // session.
    EXPECT_FALSE(atualiza(kEmpresaDemo, kGerente, m_sessao ^ 0x5a5a, Arquivo(14)));
    EXPECT_FALSE(atualiza(kEmpresaDemo, 99, m_sessao, Arquivo(14)));
    EXPECT_FALSE(atualiza("OUTRA", kGerente, m_sessao, Arquivo(14)));
    // The refusal has to come before the target is created; even an empty file would fail here.
    EXPECT_FALSE(std::filesystem::exists(Arquivo(14)));
}

// A group is replaced as a whole or not at all, even when the file that fails comes after others
// that could be written.
TEST_P(RostalCadastrosTest, FalhaNoMeioDoGrupoDeixaOsArquivosAntigos) {
    ZT_PREPARA(Prepara());
    // The stream is a temporary, closed at the end of the statement, so the old content is on disk
    // before the refresh runs.
    std::ofstream(Arquivo(17)) << "antigo";
    // The fourth file of the group cannot be written (its folder does not exist
    // and cannot be made: a file holds its place).
    std::ofstream(m_root.path() + "ocupado") << "x";
    EXPECT_FALSE(Entrada<RostalAtu5Fn>("OnAtuCadCondPgto")(kEmpresaDemo, kGerente, m_sessao, Arquivo(17),
                                                           Arquivo(18), Arquivo(37),
                                                           m_root.path() + "ocupado/arq38.dat", Arquivo(39)));
    // File 17 comes before the failing path in the argument order, so finding the old text shows
    // that it was not replaced ahead of the failure.
    std::ifstream f(Arquivo(17));
    std::string conteudo;
    f >> conteudo;
    EXPECT_EQ(conteudo, "antigo");
    // File 18 had no earlier version, so for it the old state means not existing.
    EXPECT_FALSE(std::filesystem::exists(Arquivo(18)));
    for (const auto& e : std::filesystem::directory_iterator(m_root.path()))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();   // a temporary's name
}

// The products group (seven files) refreshed over old files, killed in a
// child process before its journal, before each rename and before the
// journal goes; then the next start (or the next refresh) in a fresh
// process. The group is wholly old (killed before the journal) or wholly
// what a whole refresh writes, and no temporary or journal is left.
TEST_P(RostalCadastrosTest, RefreshMortoNuncaDeixaGrupoMisturado) {
    ZT_PREPARA(Prepara());
    const int numeros[] = {20, 21, 22, 23, 24, 25, 36};
    // Captures the fixture by reference and looks the entry point up at every call, so the same
    // lambda serves the parent and the forked children.
    const auto atualiza = [&] {
        return Entrada<RostalAtu7Fn>("OnAtuCadProdutos")(kEmpresaDemo, kGerente, m_sessao, Arquivo(20), Arquivo(21),
                                                         Arquivo(22), Arquivo(23), Arquivo(24), Arquivo(25),
                                                         Arquivo(36));
    };
    // A file that cannot be opened yields an empty string, which matches neither the old text nor
    // a filled new file.
    const auto le = [](const std::string& caminho) {
        std::ifstream f(caminho, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    };
    // This uninterrupted refresh supplies the reference content. Later results are compared with
    // it byte for byte, so a refresh of unchanged data must write identical bytes.
    ASSERT_TRUE(atualiza());
    std::map<int, std::string> novos;
    for (int n : numeros) novos[n] = le(Arquivo(n));
    // Runs `corpo` in a child process; its wait status.
    const auto filho = [](const std::function<void()>& corpo) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child must end with _exit: returning would let it carry on with the rest of the
            // test, and a normal exit would run handlers and static destructors inherited from the
            // parent.
            corpo();
            ::_exit(0);
        }
        // If fork or waitpid fails, this stays -1, which passes for neither a clean exit nor a
        // death by SIGKILL, so the assertions on the status fail.
        int estado = -1;
        ::waitpid(pid, &estado, 0);
        return estado;
    };
    struct Caso {
        // Name of the kill point, handed to the child in ZT_PONTO_MORTE.
        std::string ponto;
        bool proximoEAtualizacao;   // else the till's start
        // Selects the content expected in all seven files after the second process: the reference
        // bytes or the old text.
        bool ficaNovo;
    };
    // Killed before the journal exists, the group has nothing to be completed from: the next start
    // leaves the old files, and only a new refresh brings the new ones.
    std::vector<Caso> casos = {{"grupo-antes-diario", false, false}, {"grupo-antes-diario", true, true}};
    // One case per file, 0 to 6. The journal is already written at these points, so the next start
    // must finish the group forwards, even at 0 where no file has been renamed yet.
    for (int i = 0; i < 7; ++i) casos.push_back({"grupo-antes-renomear-" + std::to_string(i), false, true});
    casos.push_back({"grupo-antes-renomear-3", true, true});
    // By now all seven renames are done and just the journal remains, so recovery must clear it
    // without disturbing the new files.
    casos.push_back({"grupo-antes-apagar-diario", false, true});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ponto + (c.proximoEAtualizacao ? " / next refresh" : " / next start"));
        // Resets all seven files before each case; otherwise new content left by the previous case
        // could pass for a completed recovery.
        for (int n : numeros) std::ofstream(Arquivo(n), std::ios::binary | std::ios::trunc) << "antigo";
        // The variable is set inside the child, so neither the parent nor the process started next
        // inherits the kill point.
        const int morto = filho([&] {
            ::setenv("ZT_PONTO_MORTE", c.ponto.c_str(), 1);
            atualiza();
        });
        // A normal exit here would mean that the kill point was not reached and the case had
        // tested nothing.
        ASSERT_TRUE(WIFSIGNALED(morto) && WTERMSIG(morto) == SIGKILL) << morto;
        // The second process shares no memory with the killed one and has just the disk to work
        // from. Its exit status shows only that it did not crash, since the refresh's result is
        // ignored; the file contents below decide the case.
        const int proximo = filho([&] {
            if (c.proximoEAtualizacao)
                atualiza();
            else
                ZtConcluiGruposInterrompidos(m_root.path(), kMarcadorTemporarioCadastro);
        });
        ASSERT_TRUE(WIFEXITED(proximo) && WEXITSTATUS(proximo) == 0) << proximo;
        // Expecting one state for all seven files is what exposes a mixed group, and the trace
        // above names the case.
        for (int n : numeros) EXPECT_EQ(le(Arquivo(n)), c.ficaNovo ? novos[n] : "antigo") << "file " << n;
        for (const auto& e : std::filesystem::directory_iterator(m_root.path()))
            EXPECT_EQ(e.path().string().find(kMarcadorTemporarioCadastro), std::string::npos) << e.path();
    }
}

TEST_P(RostalCadastrosTest, LogotipoGravadoComoBitmap) {
    ZT_PREPARA(Prepara());
    const std::string caminho = m_root.path() + "__ECFDPL-DEMO-LOGOTIPO.BMP";
    ASSERT_TRUE(Entrada<RostalAtu1Fn>("OnAtuLogoEmpresa")(kEmpresaDemo, kGerente, m_sessao, caminho));
    std::ifstream f(caminho, std::ios::binary);
    // Zeroed so that a missing or short file compares unequal to the signature instead of leaving
    // unset bytes to be read.
    char cabecalho[2] = {};
    f.read(cabecalho, 2);
    // Bitmap files begin with the bytes BM; the image data itself is not examined.
    EXPECT_EQ(std::string(cabecalho, 2), "BM");
}

// Every test above runs once on SQLite and once on PostgreSQL with the same expected values, so
// both backends must yield the same records. ZtNomeBackend supplies the suffix of each test's
// name.
INSTANTIATE_TEST_SUITE_P(Backends, RostalCadastrosTest,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
