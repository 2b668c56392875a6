/*
 * Sends one Windows-1252 text and one UTF-8 text through the channel and compares what reached
 * stderr with what the log file gained.
 */
#include "platform/win/Diagnostico.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/win/ZtRoot.h"

namespace {

// A file that cannot be opened reads as "", so a first run without a log works too.
std::string Conteudo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

TEST(Diagnostico, OneUtf8LineNamingProgramAndOriginOnStderrAndInTheLogFile) {
    const std::string arquivo = ZtPath("log/") + program_invocation_short_name + ".log";
    // The log may hold earlier lines; they are set aside here and cut off below.
    const std::string antes = Conteudo(arquivo);
    testing::internal::CaptureStderr();
    // The literal is split after \xE7 because a hex escape would take the "a" of "alho" as another
    // digit.
    ZtDiagnostico("EnviaMovimentos", "Cupom 000004 recusado: cabe\xE7" "alho n\xE3o gravado\r\n");
    ZtDiagnosticoUtf8("LoadLibrary", "libx.so: n\xC3\xA3o abre");  // UTF-8 bytes
    const std::string erro = testing::internal::GetCapturedStderr();

    const std::string quem = std::string(program_invocation_short_name) + "[" + std::to_string(::getpid()) + "] ";
    // The sources' literals are Windows-1252; the log is UTF-8.
    const std::string linha1 = quem + "EnviaMovimentos: Cupom 000004 recusado: cabe\xC3\xA7" "alho n\xC3\xA3o gravado\n";
    const std::string linha2 = quem + "LoadLibrary: libx.so: n\xC3\xA3o abre\n";
    const std::string depois = Conteudo(arquivo);
    ASSERT_EQ(depois.compare(0, antes.size(), antes), 0) << "the log is appended to";
    const std::string novo = depois.substr(antes.size());
    for (const std::string* texto : {&erro, &novo}) {
        // "2026-12-16 08:01:02 " then the program, its pid, the origin and the text.
        const size_t fim1 = texto->find('\n');
        ASSERT_NE(fim1, std::string::npos) << *texto;
        // The stamp is 20 characters: 10 of date, a space, 8 of time, a space. Its value changes
        // from run to run, so it is skipped.
        EXPECT_EQ(texto->substr(20, fim1 + 1 - 20), linha1) << *texto;
        EXPECT_EQ(texto->substr(fim1 + 1 + 20), linha2) << *texto;
        EXPECT_EQ((*texto)[4], '-');
        EXPECT_EQ((*texto)[19], ' ');
    }
}
