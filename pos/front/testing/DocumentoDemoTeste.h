#pragma once
// The till's document and screen logic over the demo company, as the main
// window makes them: made on a test's fake screen, neighbours and printer
// window, then the company opened, its local files refreshed from the central
// database and the simulated printer of serial `serie` identified and bound
// in the control record. Call the steps through ASSERT_NO_FATAL_FAILURE.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/centraldb/SementeDemo.h"

inline void CriaDocumentoDemo(CZTAppInfo& app, ITelaFormulario101& tela, IVendaroVizinhos& vizinhos,
                              CImpressoraTela& impressora, std::unique_ptr<CVendaroFormViewLogica>& logica,
                              std::unique_ptr<CVendaroDoc>& doc) {
    logica = std::make_unique<CVendaroFormViewLogica>(tela, vizinhos, impressora, app);
    doc = std::make_unique<CVendaroDoc>(app);
    doc->SetFormView(logica.get());
    logica->SetDocumento(doc.get());
}

inline void AbreDocumentoDemo(CZTAppInfo& app, CVendaroFormViewLogica& logica, CVendaroDoc& doc,
                              const std::string& serie) {
    REG_DPL_CONTROLE& c = app.GetControle();
    ASSERT_TRUE(app.AbreEmpresa());
    ASSERT_TRUE(logica.SincronizaBases(kEmpresaDemo, c.iUsuario, c.lSessao, false));
    std::strcpy(c.cNumeroSerie, serie.c_str());
    ASSERT_TRUE(doc.CarregaDadosECF());
    ASSERT_TRUE(logica.IdentificaImpressora(false));
    ASSERT_TRUE(CVendaroDados().GravaControle(c));
}
