/*
 * Checks the switches by sending hand-built argument lists through ParseCommandLine and comparing
 * the resulting fields, so splitting and parsing are tested together. Each case gets a new parser,
 * which keeps one argument's effect out of the next case.
 */
#include "pos/store/ZTParametros.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Resultado {
    std::string empresa;
    int32_t u = 0;
    int32_t sessao = 0;
    int emulador = 0;
    std::string t;
};

Resultado Analisa(std::vector<const char*> argumentos) {
    // The parse loop starts at index 1, so a program name must fill slot 0 or the first argument
    // would be skipped.
    argumentos.insert(argumentos.begin(), "vendaro");
    CZTParametros p;
    ParseCommandLine(static_cast<int>(argumentos.size()), argumentos.data(), p);
    return {p.m_codigoEmpresa, p.m_numeroU, p.m_numeroSessao, p.m_emulador, p.m_textoT};
}

TEST(CZTParametros, ComecaVazio) {
    CZTParametros p;
    EXPECT_STREQ(p.m_codigoEmpresa, "");
    EXPECT_EQ(p.m_numeroU, 0);
    EXPECT_EQ(p.m_numeroSessao, 0);
    EXPECT_EQ(p.m_emulador, 0);
    EXPECT_EQ(p.m_textoT, "");
}

TEST(CZTParametros, TabelaDeChaves) {
    struct Caso {
        const char* argumento;
        Resultado esperado;
    };
    const Caso casos[] = {
        {"/XEMULADOR", {"", 0, 0, 1, ""}},
        {"-Xemulador", {"", 0, 0, 1, ""}},
        {"/XEmulador", {"", 0, 0, 1, ""}},
        {"/xEmulador", {"", 0, 0, 0, ""}},   // lower-case letter: not a switch of ours
        {"/XEmul", {"", 0, 0, 0, ""}},
        {"/XEmuladorX", {"", 0, 0, 0, ""}},
        {"/ELOJA1", {"LOJA1", 0, 0, 0, ""}},
        {"-E", {"", 0, 0, 0, ""}},
        {"/U7", {"", 7, 0, 0, ""}},
        {"/U0", {"", 0, 0, 0, ""}},
        {"/U-3", {"", -3, 0, 0, ""}},
        {"/Uabc", {"", 0, 0, 0, ""}},
        {"/L123456", {"", 0, 123456, 0, ""}},
        {"/L0", {"", 0, 0, 0, ""}},
        {"/L-9", {"", 0, -9, 0, ""}},
        {"/T/tmp/export", {"", 0, 0, 0, "/tmp/export"}},
        {"/eLOJA1", {"", 0, 0, 0, ""}},
        {"/Q1", {"", 0, 0, 0, ""}},
        {"ELOJA1", {"", 0, 0, 0, ""}},       // not a flag argument
    };
    for (const Caso& c : casos) {
        // Adds the argument to any failure message, since the table rows share the same assertion
        // lines.
        SCOPED_TRACE(c.argumento);
        const Resultado r = Analisa({c.argumento});
        EXPECT_EQ(r.empresa, c.esperado.empresa);
        EXPECT_EQ(r.u, c.esperado.u);
        EXPECT_EQ(r.sessao, c.esperado.sessao);
        EXPECT_EQ(r.emulador, c.esperado.emulador);
        EXPECT_EQ(r.t, c.esperado.t);
    }
}

TEST(CZTParametros, CodigoDaEmpresaCortadoEm63) {
    // The text after the slash is 91 characters, below the parser's 99-character limit, so the cut
    // to 63 comes from the 64-byte field with its terminator.
    const std::string longo = "/E" + std::string(90, 'A');
    const Resultado r = Analisa({longo.c_str()});
    EXPECT_EQ(r.empresa, std::string(63, 'A'));
}

TEST(CZTParametros, ArgumentoSimplesChegaAoParserDoFramework) {
    // The plain argument stands between flags to show that it reaches m_strFileName without
    // stopping the switches after it.
    std::vector<const char*> argumentos = {"vendaro", "/ELOJA1", "arquivo.dat", "/U2", "/L9"};
    CZTParametros p;
    ParseCommandLine(static_cast<int>(argumentos.size()), argumentos.data(), p);
    EXPECT_EQ(p.m_strFileName, "arquivo.dat");
    EXPECT_STREQ(p.m_codigoEmpresa, "LOJA1");
    EXPECT_EQ(p.m_numeroU, 2);
    EXPECT_EQ(p.m_numeroSessao, 9);
}

}  // namespace
