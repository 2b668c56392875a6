/*
 * Puts one kind of thing at a time at the store's path, asks for the store's state and checks the
 * answer. Each table row carries a name, a step that prepares the path and the state expected. The
 * good store is made through the registry calls themselves, the bad ones by writing bytes or a
 * folder in its place.
 */
#include "platform/win/EstadoRegistro.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Registry.h"

namespace {

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// state is read.
void Grava(const std::string& caminho, const std::string& bytes) {
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << bytes;
}

struct SCasoEstado {
    const char* nome;
    std::function<void(const std::string& caminho)> prepara;
    EEstadoRegistro esperado;
};

const SCasoEstado kCasos[] = {
    {"NenhumArquivo", [](const std::string&) {}, EEstadoRegistro::Ausente},
    {"StoreComUmValor",
     [](const std::string&) {
         HKEY k = nullptr;
         // An ASSERT here leaves just this lambda; the test body goes on and then fails on the
         // state it finds.
         ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Teste", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_ALL_ACCESS, nullptr, &k, nullptr),
                   ERROR_SUCCESS);
         const char texto[] = "valor";
         // The size counts the terminating null: 6 bytes for "valor".
         ASSERT_EQ(RegSetValueExA(k, "Nome", 0, REG_SZ, reinterpret_cast<const BYTE*>(texto), sizeof texto),
                   ERROR_SUCCESS);
         RegCloseKey(k);
     },
     EEstadoRegistro::Integro},
    // SQLite takes an empty file for a new database: it holds no store.
    {"ArquivoVazio", [](const std::string& c) { Grava(c, ""); }, EEstadoRegistro::Ilegivel},
    {"Zeros", [](const std::string& c) { Grava(c, std::string(8192, '\0')); }, EEstadoRegistro::Ilegivel},
    {"OutroArquivo", [](const std::string& c) { Grava(c, "[Cupom]\nItem=1\n"); }, EEstadoRegistro::Ilegivel},
    {"Pasta", [](const std::string& c) { ::mkdir(c.c_str(), 0700); }, EEstadoRegistro::Ilegivel},
};

// Makes GoogleTest show a row by its name in messages instead of dumping its bytes.
void PrintTo(const SCasoEstado& caso, std::ostream* saida) { *saida << caso.nome; }

class EstadoRegistro : public ZtRootTest, public ::testing::WithParamInterface<SCasoEstado> {};

// The store's state is read as found: nothing is made where there was
// nothing, and an unreadable file says why.
TEST_P(EstadoRegistro, IsReadWithoutMakingOrChangingTheStore) {
    const SCasoEstado& caso = GetParam();
    const std::string caminho = CaminhoArmazenamentoRegistro();
    EXPECT_EQ(caminho, m_root.path() + "registry.db");
    caso.prepara(caminho);
    std::string motivo;
    EXPECT_EQ(EstadoArmazenamentoRegistro(&motivo), caso.esperado) << motivo;
    if (caso.esperado == EEstadoRegistro::Ilegivel) {
        EXPECT_FALSE(motivo.empty());
    }
    struct stat st {};
    // Looked at after the state was read: had the reading created a file, the Ausente row would
    // find one here.
    EXPECT_EQ(::stat(caminho.c_str(), &st) == 0, caso.esperado != EEstadoRegistro::Ausente);
}

INSTANTIATE_TEST_SUITE_P(Casos, EstadoRegistro, ::testing::ValuesIn(kCasos),
                         [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
