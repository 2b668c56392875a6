/*
 * Exercises the registry wrappers end to end: values are written through the class, the one-call
 * functions or the raw API, then read back by another route. The tests share one key path yet
 * expect absent values and exact counts, so each needs a registry without the others' leftovers.
 * Several seed an output with stale content first, to prove that the call replaces it and does not
 * append. Others check the result number together with the state left behind, since a success code
 * alone does not show that something was stored.
 */
#include "foundation/registry/ZTRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/ZtTestRoot.h"

namespace {

constexpr const char* kChave = "SOFTWARE\\ZT Rezoruvi\\Teste";

class ZTRegistryTest : public ZtRootTest {};

}  // namespace

TEST_F(ZTRegistryTest, GravaELeTextosENumeros) {
    EXPECT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChave, "Nome", "Balança"), ERROR_SUCCESS);
    EXPECT_EQ(GravaDWordRegistry(HKEY_LOCAL_MACHINE, kChave, "Porta", 3), ERROR_SUCCESS);
    // Value names match without regard to case: "nome" finds what was stored as "Nome", and
    // "PORTA" finds "Porta".
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChave, "nome"), "Balança");
    EXPECT_EQ(LeDWordRegistry(HKEY_LOCAL_MACHINE, kChave, "PORTA", 9), 3u);

    CZTRegistry reg;
    ASSERT_EQ(reg.Abre(HKEY_LOCAL_MACHINE, kChave), ERROR_SUCCESS);
    EXPECT_EQ(reg.TipoValor("Nome"), REG_SZ);
    EXPECT_EQ(reg.TipoValor("Porta"), REG_DWORD);
    // A missing value reports type 0, which is also the number of REG_NONE.
    EXPECT_EQ(reg.TipoValor("Falta"), 0u);
    EXPECT_EQ(reg.LeNumero("Nome", 77), 77u);   // not a 4-byte value
}

TEST_F(ZTRegistryTest, ValorAusenteDaOPadrao) {
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChave, "Falta", "X"), "X");
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChave, "Falta"), "");
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChave, "Falta", std::string("Y")), "Y");
    EXPECT_EQ(LeDWordRegistry(HKEY_LOCAL_MACHINE, kChave, "Falta", 5), 5u);
    // Up to here the key itself did not exist. This write creates it, so the next reads cover the
    // other case, a missing value inside an existing key.
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChave, "Outro", "1");
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChave, "Falta", "X"), "X");
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChave, "Falta", nullptr), "");
}

TEST_F(ZTRegistryTest, OutraMaquinaNaoResponde) {
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChave, "Nome", "local");
    // The same key and value exist locally with the text "local", so getting "padrao" proves that
    // an unreachable machine is not quietly replaced by this one.
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChave, "Nome", "padrao", false, "servidor-remoto"), "padrao");
    EXPECT_NE(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChave, "Nome", "x", "servidor-remoto"), ERROR_SUCCESS);
    EXPECT_NE(TestaRegistroRemoto("servidor-remoto"), ERROR_SUCCESS);

    // The name given to the constructor governs the later Conecta and Abre. kChave exists on the
    // local machine, so a fallback to it would make Abre succeed.
    CZTRegistry reg("servidor-remoto");
    HKEY raiz = nullptr;
    EXPECT_NE(reg.Conecta(HKEY_LOCAL_MACHINE, raiz), ERROR_SUCCESS);
    EXPECT_NE(reg.Abre(HKEY_LOCAL_MACHINE, kChave), ERROR_SUCCESS);
    EXPECT_FALSE(reg.EstaAberta());
}

TEST_F(ZTRegistryTest, AberturaQueFalhaNaoDeixaChave) {
    CZTRegistry reg;
    ASSERT_EQ(reg.CriaMaquina("Teste"), ERROR_SUCCESS);
    EXPECT_TRUE(reg.EstaAberta());
    // The key created above is still open here. The failed open must drop it, or the read and
    // write below would land in the wrong key.
    EXPECT_NE(reg.Abre(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nao Existe"), ERROR_SUCCESS);
    EXPECT_FALSE(reg.EstaAberta());
    EXPECT_EQ(reg.LeTexto("x", "p"), "p");
    EXPECT_NE(reg.GravaTexto("x", "y"), ERROR_SUCCESS);
}

TEST_F(ZTRegistryTest, ChavesDoUsuarioEDaMaquinaFicamSobZTRezoruvi) {
    CZTRegistry usuario;
    ASSERT_EQ(usuario.CriaUsuario("Cupom"), ERROR_SUCCESS);
    EXPECT_EQ(usuario.GravaTexto("A", "u"), ERROR_SUCCESS);
    CZTRegistry maquina;
    ASSERT_EQ(maquina.CriaMaquina("Cupom"), ERROR_SUCCESS);
    EXPECT_EQ(maquina.GravaTexto("A", "m"), ERROR_SUCCESS);

    EXPECT_EQ(LeStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Cupom", "A"), "u");
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Cupom", "A"), "m");
    CZTRegistry leitura;
    // A leading backslash in the subkey is accepted and leads to the same key as plain "Cupom".
    ASSERT_EQ(leitura.AbreUsuario("\\Cupom"), ERROR_SUCCESS);
    EXPECT_EQ(leitura.LeTexto("A"), "u");
    // Reopening the same object swaps its key: "A" now reads "m" from the machine branch, no
    // longer "u" from the user's.
    ASSERT_EQ(leitura.AbreMaquina("Cupom"), ERROR_SUCCESS);
    EXPECT_EQ(leitura.LeTexto("A"), "m");
}

TEST_F(ZTRegistryTest, SemGravarVazioPulaOsVaziosComSucesso) {
    CZTRegistry reg;
    ASSERT_EQ(reg.Cria(HKEY_LOCAL_MACHINE, kChave), ERROR_SUCCESS);
    reg.SetGravaVazio(0);
    EXPECT_EQ(reg.GetGravaVazio(), 0);
    EXPECT_EQ(reg.GravaTexto("Texto", ""), ERROR_SUCCESS);
    EXPECT_EQ(reg.GravaTexto("Nulo", static_cast<const char*>(nullptr)), ERROR_SUCCESS);
    EXPECT_EQ(reg.GravaNumero("Numero", 0), ERROR_SUCCESS);
    EXPECT_EQ(reg.GravaBinario("Binario", nullptr, 0), ERROR_SUCCESS);
    // The four writes above reported success, and the count of zero shows that they were skipped.
    EXPECT_EQ(reg.QuantidadeValores(), 0u);

    reg.SetGravaVazio(1);
    EXPECT_EQ(reg.GravaTexto("Nulo", static_cast<const char*>(nullptr)), ERROR_SUCCESS);
    EXPECT_EQ(reg.GravaNumero("Numero", 0), ERROR_SUCCESS);
    EXPECT_EQ(reg.QuantidadeValores(), 2u);
    EXPECT_EQ(reg.TipoValor("Nulo"), REG_SZ);
    // A stored empty text is a value like others, so it wins over the default "p".
    EXPECT_EQ(reg.LeTexto("Nulo", "p"), "");
}

TEST_F(ZTRegistryTest, ListaEApaga) {
    CZTRegistry reg;
    ASSERT_EQ(reg.Cria(HKEY_LOCAL_MACHINE, kChave), ERROR_SUCCESS);
    reg.GravaTexto("V1", "a");
    reg.GravaNumero("V2", 2);
    const BYTE dados[] = {1, 2, 3};
    reg.GravaBinario("V3", dados, sizeof dados);
    {
        // The inner scope ends the life of both child objects before the parent is listed. Neta
        // exists so that Filha has a subkey and refuses deletion further down.
        CZTRegistry filha;
        filha.Cria(HKEY_LOCAL_MACHINE, std::string(kChave) + "\\Filha");
        CZTRegistry neta;
        neta.Cria(HKEY_LOCAL_MACHINE, std::string(kChave) + "\\Filha\\Neta");
    }
    // Opened with gravavel true because the deletions below go through this handle.
    ASSERT_EQ(reg.Abre(HKEY_LOCAL_MACHINE, kChave, true), ERROR_SUCCESS);
    EXPECT_EQ(reg.QuantidadeValores(), 3u);
    // Only direct children count: Filha is one, and Neta below it adds nothing.
    EXPECT_EQ(reg.QuantidadeChaves(), 1u);
    std::vector<std::string> nomes{"velho"};
    reg.ListaValores(nomes);
    EXPECT_EQ(nomes.size(), 3u);
    reg.ListaChaves(nomes);
    EXPECT_EQ(nomes, std::vector<std::string>{"Filha"});

    BYTE lido[8] = {};
    // Starts as the capacity, 8, and is lowered to the 3 bytes stored.
    DWORD tamanho = sizeof lido;
    EXPECT_EQ(reg.LeBinario("V3", lido, &tamanho), ERROR_SUCCESS);
    EXPECT_EQ(tamanho, 3u);
    EXPECT_EQ(lido[2], 3);

    EXPECT_NE(reg.ApagaChave("Filha"), ERROR_SUCCESS);   // it has a subkey
    EXPECT_EQ(reg.ApagaValor("V1"), ERROR_SUCCESS);
    EXPECT_EQ(reg.QuantidadeValores(), 2u);
    // V2 and V3 are still there at this point, so this removes several values in one call.
    reg.ApagaValores();
    EXPECT_EQ(reg.QuantidadeValores(), 0u);

    EXPECT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChave, "X", "1"), ERROR_SUCCESS);
    EXPECT_EQ(ApagaValorRegistry(HKEY_LOCAL_MACHINE, kChave, "X"), ERROR_SUCCESS);
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChave, "X", "apagado"), "apagado");

    reg.Fecha();
    EXPECT_FALSE(reg.EstaAberta());
    EXPECT_EQ(reg.QuantidadeValores(), 0u);
    // nomes still holds "Filha"; listing through a closed object must empty it.
    reg.ListaValores(nomes);
    EXPECT_TRUE(nomes.empty());
}

TEST_F(ZTRegistryTest, TextoExpansivelSoSeExpandeQuandoPedido) {
    setenv("ZT_TESTE_PASTA", "/tmp/pasta", 1);
    CZTRegistry reg;
    ASSERT_EQ(reg.Cria(HKEY_LOCAL_MACHINE, kChave), ERROR_SUCCESS);
    const char texto[] = "%ZT_TESTE_PASTA%/x";
    // Written with the raw call because GravaTexto stores REG_SZ, and the value must be
    // REG_EXPAND_SZ. sizeof texto includes the ending zero, which registry text data is expected
    // to carry.
    ASSERT_EQ(RegSetValueExA(reg.GetChave(), "E", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(texto),
                             sizeof texto),
              ERROR_SUCCESS);
    EXPECT_EQ(reg.LeTexto("E"), texto);
    EXPECT_EQ(reg.LeTexto("E", nullptr, true), "/tmp/pasta/x");
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChave, "E", nullptr, true), "/tmp/pasta/x");
    unsetenv("ZT_TESTE_PASTA");
}

TEST_F(ZTRegistryTest, LeRegistroDeUmaVez) {
    GravaDWordRegistry(HKEY_LOCAL_MACHINE, kChave, "N", 0x01020304);
    DWORD tipo = 0, valor = 0, tamanho = sizeof valor;
    EXPECT_TRUE(LeRegistro(HKEY_LOCAL_MACHINE, kChave, "N", &tipo, reinterpret_cast<BYTE*>(&valor), &tamanho));
    EXPECT_EQ(tipo, REG_DWORD);
    EXPECT_EQ(valor, 0x01020304u);
    EXPECT_FALSE(LeRegistro(HKEY_LOCAL_MACHINE, kChave, "Falta", &tipo, reinterpret_cast<BYTE*>(&valor), &tamanho));
    // With the key itself missing, the call answers false even when it is given no data buffer or
    // size.
    EXPECT_FALSE(LeRegistro(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nada", "N", &tipo, nullptr, nullptr));
}

TEST_F(ZTRegistryTest, PortasSeriaisDoMapaDeDispositivos) {
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", "/dev/ttyS0", "COM1");
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", "/dev/ttyUSB0", "COM5");
    // A port's name is the value's data, while the value's name is the device. This entry has
    // empty data, so it must not show up in the list.
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", "vazio", "");
    std::vector<std::string> portas{"velha"};
    ListaPortasSeriais(portas);
    // Sorted because the order in which values are enumerated is not part of what is being tested.
    std::sort(portas.begin(), portas.end());
    EXPECT_EQ(portas, (std::vector<std::string>{"COM1", "COM5"}));
}

TEST_F(ZTRegistryTest, AssumeELiberaAChave) {
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChave, "A", "1");
    HKEY chave = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kChave, 0, KEY_READ, &chave), ERROR_SUCCESS);
    HKEY liberada = nullptr;
    {
        CZTRegistry reg(chave);
        EXPECT_EQ(reg.GetChave(), chave);
        EXPECT_EQ(reg.LeTexto("A"), "1");
        // Libera returns the handle and leaves the object empty, so its destructor at the end of
        // this scope has nothing to close.
        liberada = reg.Libera();
        EXPECT_FALSE(reg.EstaAberta());
    }
    // Given up, the handle outlives the object that held it.
    DWORD tipo = 0;
    EXPECT_EQ(RegQueryValueExA(liberada, "A", nullptr, &tipo, nullptr, nullptr), ERROR_SUCCESS);
    {
        CZTRegistry raiz(HKEY_LOCAL_MACHINE);   // a predefined root is never closed
        // The object now owns the handle given up earlier, and reads go to kChave in place of the
        // root.
        raiz.Assume(liberada);
        EXPECT_EQ(raiz.LeTexto("A"), "1");
    }
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChave, "A"), "1");
}
