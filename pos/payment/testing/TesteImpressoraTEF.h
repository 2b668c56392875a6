#pragma once
// The TEF client's fixture (pos/payment/tef/testing/TesteTEF.h) with the
// simulated Bematech printer installed and its COO at 000123: the printer
// layer's waits run the simulated manager as the till's do.
#include <sys/stat.h>

#include <regex>
#include <string>

#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/win/ZtRoot.h"
#include "pos/payment/tef/testing/TesteTEF.h"

class TesteImpressoraTEF : public TesteTEF {
protected:
    void SetUp() override {
        TesteTEF::SetUp();
        ::mkdir(ZtPath("c").c_str(), 0755);
        const std::string instalacao = ZtPath("c/Tovra/");
        ::mkdir(instalacao.c_str(), 0755);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(12), "Path", instalacao,
                            "");
        ::mkdir(ZtPath("ecfsim").c_str(), 0755);
        ImpressoraControle("");
        InstalaImpressora(instalacao);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(InicializaImpressoraFiscal());
        // The printer's COO stands at 000123 (a first document makes it keep a state).
        char coo[16] = {};
        ASSERT_TRUE(LeituraX());
        const std::string estado = ZtPath("ecfsim/" + PastaImpressora() + "/state");
        std::string texto = tef_teste::Le(estado);
        texto = std::regex_replace(texto, std::regex("\ncounters\t[0-9]+"), "\ncounters\t123");
        tef_teste::Grava(estado, texto);
        ASSERT_TRUE(NumeroCupom(coo));
        ASSERT_STREQ(coo, "000123");
        m_controle.cModuloTEF = 2;
    }
    void TearDown() override {
        FinalizaImpressoraFiscal();
        TesteTEF::TearDown();
    }
    // The printer the till is set up with: the simulated Bematech on COM2.
    virtual void InstalaImpressora(const std::string& instalacao) {
        const std::string bema = ZtPath("c/bema/");
        ::mkdir(bema.c_str(), 0755);
        tef_teste::Grava(instalacao + "BemaFI32.ini", "[Sistema]\r\nPorta=COM2\r\nPath=" + bema + "\r\n");
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Impressora Fiscal\\",
                                  "Modelo", "Bematech MP-4000 TH FI"));
    }
    // Its state folder under ecfsim/.
    virtual std::string PastaImpressora() const { return "bematech-COM2"; }
    static void ImpressoraControle(const std::string& linhas) {
        tef_teste::Grava(ZtPath("ecfsim/control"), "clock 2026-03-10 09:00:00\n" + linhas);
    }
    std::string Fita() { return tef_teste::Le(ZtPath("ecfsim/" + PastaImpressora() + "/tape.txt")); }
    std::string Recibo() { return tef_teste::Le(m_raiz.path() + "c/EMOPERTEF.TXT"); }

    REG_DPL_CONTROLE m_controle{};
};

