/*
 * Tests the library holder against SysTestLib.dll and the MD5 check against SysMd5Lib.dll, whose
 * entries include right, wrong and silent routines. Saida runs Gera over a buffer filled with 'x'
 * and returns all 33 bytes, terminator included, so the comparisons cover the zeroing as well as
 * the digest.
 */
#include "platform/win/Biblioteca.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "platform/testing/ZtTestRoot.h"

namespace {

using DobroFn = int (*)(int);

// RFC 1321's test suite.
constexpr const char* kMD5Abc = "900150983cd24fb0d6963f7d28e17f72";
constexpr const char* kMD5MessageDigest = "f96b697d7cb7938d525a2f31aaf161d0";

// The length is given explicitly because a literal starting with a zero would be read as an empty
// string.
const std::string kZeros(33, '\0');

std::string Saida(const CRotinaMD5Texto& rotina, const char* texto) {
    char saida[33];
    std::memset(saida, 'x', sizeof saida);   // Gera must clear what it does not write
    rotina.Gera(texto, saida);
    return std::string(saida, sizeof saida);
}

}  // namespace

TEST(CBiblioteca, LoadsByWindowsNameAndLooksEachEntryUp) {
    const CBiblioteca biblioteca("SysTestLib.dll");
    ASSERT_TRUE(biblioteca.Carregada());
    EXPECT_NE(biblioteca.Modulo(), nullptr);
    EXPECT_EQ(biblioteca.Nome(), "SysTestLib.dll");
    const auto dobro = biblioteca.Entrada<DobroFn>("SysTestLibDouble");
    ASSERT_NE(dobro, nullptr);
    EXPECT_EQ(dobro(21), 42);
    EXPECT_EQ(biblioteca.Entrada<DobroFn>("SysTestLibNada"), nullptr);
    EXPECT_EQ(biblioteca.Entrada<DobroFn>(nullptr), nullptr);
}

TEST(CBiblioteca, AMissingLibraryHasNoEntries) {
    // The empty name makes the constructor skip the load call, while the other name makes one that
    // fails.
    for (const char* nome : {"NaoExiste.DLL", ""}) {
        SCOPED_TRACE(nome);
        const CBiblioteca biblioteca(nome);
        EXPECT_FALSE(biblioteca.Carregada());
        EXPECT_EQ(biblioteca.Modulo(), nullptr);
        EXPECT_EQ(biblioteca.Entrada<DobroFn>("SysTestLibDouble"), nullptr);
    }
}

TEST(CBiblioteca, APrefixGoesBeforeEveryEntryName) {
    const CBiblioteca biblioteca("SysTestLib.dll", "SysTestLib");
    const auto dobro = biblioteca.Entrada<DobroFn>("Double");
    ASSERT_NE(dobro, nullptr);
    EXPECT_EQ(dobro(4), 8);
    // With the prefix the full name is looked up as "SysTestLibSysTestLibDouble", which is not
    // found.
    EXPECT_EQ(biblioteca.Entrada<DobroFn>("SysTestLibDouble"), nullptr);
}

TEST(CBiblioteca, EachHolderFreesOnlyItsOwnReference) {
    DobroFn dobro = nullptr;
    {
        const CBiblioteca externa("SysTestLib.dll");
        {
            const CBiblioteca interna("SysTestLib.dll");
            dobro = interna.Entrada<DobroFn>("SysTestLibDouble");
        }
        ASSERT_NE(dobro, nullptr);
        EXPECT_EQ(dobro(5), 10);   // still loaded: the other holder keeps it
        // Both holders resolve to the same address because a library loaded twice is one copy with
        // a reference count. The pointer is usable only while a holder lives, so it is not called
        // after this block.
        EXPECT_EQ(externa.Entrada<DobroFn>("SysTestLibDouble"), dobro);
    }
}

TEST(CRotinaMD5Texto, ARoutineThatAnswersTheMD5IsUsedInEitherCase) {
    for (const char* entrada : {"SysMd5Certo", "SysMd5Maiusculas"}) {
        SCOPED_TRACE(entrada);
        const CRotinaMD5Texto rotina("SysMd5Lib.dll", entrada);
        ASSERT_TRUE(rotina.Disponivel());
        EXPECT_FALSE(rotina.Recusada());
        std::string md5 = Saida(rotina, "message digest");
        // Gera passes the routine's letters on as written, so an upper-case digest is folded
        // before it is compared.
        for (char& c : md5) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(md5, std::string(kMD5MessageDigest) + '\0');
    }
    const CRotinaMD5Texto certa("SysMd5Lib.dll", "SysMd5Certo");
    EXPECT_EQ(Saida(certa, "abc"), std::string(kMD5Abc) + '\0');
    // A null text gives zeros even with an accepted routine, which is not called.
    EXPECT_EQ(Saida(certa, nullptr), kZeros);
}

// Missing library, missing entry, a routine whose digest does not match, a
// routine that writes nothing: no routine, every digest empty; only the
// wrong answers are said (refused).
TEST(CRotinaMD5Texto, WithoutARoutineThatAnswersTheMD5EveryDigestIsEmpty) {
    struct Caso {
        const char* biblioteca;
        const char* entrada;
        bool recusada;
    };
    // The silent routine leaves ChamaRotina's buffer zeroed, which does not match the known
    // digest, so it counts as refused and not as missing.
    const Caso casos[] = {
        {"NaoExiste.dll", "SysMd5Certo", false},
        {"SysMd5Lib.dll", "SysMd5Inexistente", false},
        {"SysMd5Lib.dll", "SysMd5Errado", true},
        {"SysMd5Lib.dll", "SysMd5Mudo", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.biblioteca) + " " + c.entrada);
        const ZtTempRoot raiz;
        // The diagnostic is written while the constructor runs, so the capture has to surround it.
        testing::internal::CaptureStderr();
        const CRotinaMD5Texto rotina(c.biblioteca, c.entrada);
        const std::string erro = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(rotina.Disponivel());
        EXPECT_EQ(rotina.Recusada(), c.recusada);
        EXPECT_EQ(Saida(rotina, "abc"), kZeros);
        // This text is part of the message the constructor builds; rewording it there breaks this
        // check.
        EXPECT_EQ(erro.find("MD5 errado") != std::string::npos, c.recusada) << erro;
        if (c.recusada) {
            EXPECT_NE(erro.find("SysMd5Lib.dll"), std::string::npos) << erro;
        }
    }
}
