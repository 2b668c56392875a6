/*
 * Checks how an operator change behaves when its own write fails. The fixture binds a CMestreBase
 * to a temporary company, and Troca builds a valid change with the wanted number of payment forms.
 * A child process makes the failing call under a file size limit; the parent then checks the file,
 * the log and the next write.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "servers/master/MestreBase.h"
#include "servers/master/MestreCampos.h"
#include "servers/master/testing/TabrinTeste.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

class MestreTrocaOperador : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        m_base.Inicializa("LOJA", 1, PreparaEmpresaComSessao("LOJA", {1}), kCompilacaoMestre);   // bound; no cash server here
    }
    tagREG_JQ_TROCA_OPERADORPS Troca(uint16_t formas) {
        tagREG_JQ_TROCA_OPERADORPS t{};
        PoeCampoRegistro<int32_t>(t.cDados, 64, 77);   // COO
        // Must equal the list size set below, or GravaTrocaOperador refuses the change.
        PoeCampoRegistro<uint16_t>(t.cDados, 80, formas);
        PoeCampoRegistro(t.cDados, 82, MontaDMA(14, 12, 2026));
        PoeCampoRegistro<uint16_t>(t.cDados, 84, 1);
        PoeCampoRegistro<uint16_t>(t.cDados, 86, 6);
        t.RegItensTrocaOperadorFPgtoPs.resize(formas);
        return t;
    }

    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    std::string m_pasta;
    CMestreBase m_base;
};

// The change's own write fails (the file may grow no further): the failure
// with its log line, and no part of a record on disk.
TEST_F(MestreTrocaOperador, GravacaoQueFalhaERegistradaEDevolvida) {
    for (int i = 0; i < 9; ++i) ASSERT_EQ(m_base.GravaTrocaOperador(Troca(0)), S_OK);
    const std::string antes = ConteudoArquivo(m_pasta + "JQTROPCX.DAT");
    // Nine changes fill ten slots of 112 bytes: the file holds one slot besides the changes.
    ASSERT_EQ(antes.size(), 112u * 10);
    ::unlink((m_pasta + "JQMESLOG.DAT").c_str());
    // The limit is set in a child, so the parent can still write afterwards.
    const pid_t pid = fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // At the current size, 1120 bytes, one more record cannot fit. The limit applies to the
        // log as well, which was removed above so that its new line does.
        const rlimit limite{antes.size(), antes.size()};
        ::setrlimit(RLIMIT_FSIZE, &limite);
        const HRESULT hr = m_base.GravaTrocaOperador(Troca(0));
        _exit(FAILED(hr) && hr != static_cast<HRESULT>(0x8004081Au) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ConteudoArquivo(m_pasta + "JQTROPCX.DAT"), antes);
    const std::string log = ConteudoArquivo(m_pasta + "JQMESLOG.DAT");
    EXPECT_NE(log.find("Falha ao gravar arquivo : " + m_pasta + "JQTROPCX.DAT"), std::string::npos) << log;
    // The next change lands on the next whole record.
    ASSERT_EQ(m_base.GravaTrocaOperador(Troca(1)), S_OK);
    EXPECT_EQ(ConteudoArquivo(m_pasta + "JQTROPCX.DAT").size(), 112u * 11);
    tagREG_JQ_TROCA_OPERADORPS lida;
    // The tenth change is at position 10, directly after the first nine.
    ASSERT_EQ(m_base.LeTrocaOperadorPosicao(10, &lida), S_OK);
    EXPECT_EQ(lida.RegItensTrocaOperadorFPgtoPs.size(), 1u);
}

}  // namespace
