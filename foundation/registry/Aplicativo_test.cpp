#include "foundation/registry/Aplicativo.h"

#include <gtest/gtest.h>

#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

class Aplicativo : public ZtRootTest {};

TEST_F(Aplicativo, LeCNPJEVersaoDaInstalacao) {
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "CNPJ", "12.345.678/0001-95");
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "Versao", "3.12");
    const DadosAplicativo d = PegaDadosAplicativo();
    EXPECT_EQ(d.cnpj, "12.345.678/0001-95");
    EXPECT_EQ(PegaNomePAF(d), "Tovra ECF 3.12");
}

TEST_F(Aplicativo, SemInstalacaoOuVersaoInvalidaDaUmPontoZero) {
    for (const char* versao : {"", "x", "2", "2.", "-1.0", "2.3.4"}) {
        if (*versao) GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "Versao", versao);
        const DadosAplicativo d = PegaDadosAplicativo();
        EXPECT_EQ(d.cnpj, "");
        EXPECT_EQ(PegaNomePAF(d), "Tovra ECF 1.0") << versao;
    }
}

TEST_F(Aplicativo, NomeLongoFicaEmQuatorze) {
    DadosAplicativo d;
    d.versaoMaior = 123;
    d.versaoMenor = 4567;
    EXPECT_EQ(PegaNomePAF(d), "Tovra ECF 123.");
}

}  // namespace
