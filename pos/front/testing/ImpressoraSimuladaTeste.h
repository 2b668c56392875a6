#pragma once
// The fixture the sales screen's tests over the simulated printer share: the
// till installed in the test's root as zt-instala installs it (`m_pasta`, the
// installation folder), the printer layer's waits passing at once, and at the
// end the screen's logic and document gone before the printer layer is
// finished, the application after it. A fixture that adds to the set-up calls
// this one's first and stops on its fatal failure.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"

class ImpressoraSimuladaTeste : public ZtRootTest {
protected:
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        ASSERT_NO_FATAL_FAILURE(InstalaComImpressoraSimulada(&m_pasta));
        m_esperaAnterior = DefineEsperaLumeta([](DWORD) {});
    }
    void TearDown() override {
        m_doc.reset();
        m_logica.reset();
        FinalizaImpressoraFiscal();
        DefineEsperaLumeta(m_esperaAnterior);
        m_app.reset();
        AfxSetRegistryKey(nullptr);
    }

    std::string m_pasta;
    FuncaoEspera m_esperaAnterior;
    ZtBaseTeste m_baseTeste;
    std::unique_ptr<CZTAppInfo> m_app;
    std::unique_ptr<CVendaroFormViewLogica> m_logica;
    std::unique_ptr<CVendaroDoc> m_doc;
};
