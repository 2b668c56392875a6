/*
 * Throws inside a helper, lets its catch block log the exception and compares the captured stderr
 * line, less its stamp.
 */
#include "platform/win/ExcecaoCapturada.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/win/CodePage.h"

namespace {

// Takes a plain function pointer, which lambdas without captures convert to.
std::string LinhaDe(void (*lanca)()) {
    testing::internal::CaptureStderr();
    try {
        lanca();
    } catch (...) {
        RegistraExcecaoCapturada("teste: Funcao");
    }
    // The diagnostic line without its stamp ("date time program[pid] ").
    const std::string linha = testing::internal::GetCapturedStderr();
    const size_t fim = linha.find("] ");
    // A line without "] " comes back marked, so the comparison fails and shows the whole line.
    return fim == std::string::npos ? "(no stamp) " + linha : linha.substr(fim + 2);
}

TEST(ExcecaoCapturada, UmaLinhaComOndeEOQueAExcecaoDiz) {
    EXPECT_EQ(LinhaDe([] { throw std::runtime_error("sem memória"); }), Cp1252ToUtf8("teste: Funcao: sem memória\n"));
    // An int has no what(), so the default text stands.
    EXPECT_EQ(LinhaDe([] { throw 42; }), Cp1252ToUtf8("teste: Funcao: exceção desconhecida\n"));
}

TEST(ExcecaoCapturada, ForaDeUmCatchNadaEscreve) {
    testing::internal::CaptureStderr();
    RegistraExcecaoCapturada("teste");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
