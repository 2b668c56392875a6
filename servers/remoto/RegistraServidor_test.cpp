// The registration scripts run as ./run.sh runs them: each of the four names
// registers its own server, and only it, in a fresh installation.
#include <gtest/gtest.h>

#include <string>

#include "contracts/servers/IZTJQ_APL.h"
#include "contracts/servers/IZTJQ_Caixa.h"
#include "contracts/servers/IZTJQ_DAV.h"
#include "contracts/servers/IZTJQ_Mestre.h"
#include "platform/com/ComAtivacao.h"
#include "platform/com/testing/ComRemotoTeste.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

struct Servidor {
    const char* script;
    CLSID clsid;
};
// Both the scripts to run and the servers to look for, so each script is checked against all four.
const Servidor kServidores[] = {
    {"registra-tabrin", CLSID_ZTJQ_Mestre},
    {"registra-bolvar", CLSID_ZTJQ_Caixa},
    {"registra-gavrin", CLSID_ZTJQ_APL},
    {"registra-horlan", CLSID_ZTJQ_DAV},
};

TEST(RegistraServidor, CadaNomeRegistraSoSeuServidor) {
    for (const Servidor& s : kServidores) {
        SCOPED_TRACE(s.script);
        // A root per script, so that no registration left by an earlier one counts here.
        CRaizExtra raiz;
        std::string saida;
        ASSERT_EQ(RodaComSaida({ZtSourceDir() + "scripts/" + s.script, ZtBinDir()}, raiz.path(), &saida), 0) << saida;
        CNaRaiz naRaiz(raiz.path());
        // Both loops refer into the same table, so comparing addresses tells the script's own row:
        // its lookup must find something, the other three must come back empty.
        for (const Servidor& outro : kServidores)
            EXPECT_EQ(ZtComServidorLocal(outro.clsid).empty(), &outro != &s) << outro.script;
    }
}

TEST(RegistraServidor, NomeDesconhecidoNadaRegistra) {
    CRaizExtra raiz;
    std::string saida;
    // An EXPECT, so the checks below still run after a wrong exit code.
    EXPECT_EQ(RodaComSaida({ZtSourceDir() + "scripts/registra-servidor", "Outro", ZtBinDir()}, raiz.path(), &saida), 2);
    EXPECT_NE(saida.find("usage: registra-servidor Tabrin|Bolvar|Gavrin|Horlan [bin]"), std::string::npos) << saida;
    CNaRaiz naRaiz(raiz.path());
    // The exit code and usage text alone would not show that nothing was registered.
    for (const Servidor& s : kServidores) EXPECT_TRUE(ZtComServidorLocal(s.clsid).empty()) << s.script;
}

}  // namespace
