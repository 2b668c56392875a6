/*
 * Puts a till with a simulated fiscal printer around a test and takes it away again. SetUp
 * prepares the base store, then the settings, folders and printer model, and last starts the
 * printer and registers its reports; TearDown goes the opposite way. A test prints through the
 * program and reads the result back with Fita.
 */
#pragma once
// Test fixture of the program's printing tests: the local store of
// LojaLocalTeste with the simulated Bematech on COM2 as the till's printer
// (its settings file in the installation folder, the managerial reports
// registered), the clock pinned, message boxes scripted and no real wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/dates/ZTClockOverride.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"

inline std::string LeArquivoTeste(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void GravaArquivoTeste(const std::string& caminho, const std::string& texto) {
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << texto;
}

class LojaBematechTeste : public LojaLocalTeste {
protected:
    void SetUp() override {
        LojaLocalTeste::SetUp();
        AfxSetRegistryKey("ZT Rezoruvi");
        InstalaMensagensTeste(m_root.path());
        const std::string bema = m_root.path() + "bema/";
        std::filesystem::create_directories(bema);
        GravaArquivoTeste(m_instalacao + "BemaFI32.ini", "[Sistema]\r\nPorta=COM2\r\nPath=" + bema + "\r\n");
        std::filesystem::create_directories(m_root.path() + "ecfsim");
        // The same instant as m_relogio below, so the simulated printer's clock and the program's
        // agree; change both together.
        GravaArquivoTeste(m_root.path() + "ecfsim/control", "clock 2026-06-14 09:00:00\n");
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Impressora Fiscal\\",
                                  "Modelo", "Bematech MP-4000 TH FI"));
        // A failed ASSERT_TRUE leaves SetUp at once and the test's body does not run, but
        // GoogleTest still calls TearDown.
        ASSERT_TRUE(InicializaImpressoraFiscal());
        ASSERT_TRUE(CadastrarTodosRelatorioGerenciais());
    }
    void TearDown() override {
        FinalizaImpressoraFiscal();
        AfxSetRegistryKey(nullptr);
        LojaLocalTeste::TearDown();
    }

    std::string Fita() const { return LeArquivoTeste(m_root.path() + "ecfsim/bematech-COM2/tape.txt"); }

    ZTClockOverride m_relogio{14, 6, 2026, 9, 0, 0};
    // Stays ahead of m_backend, which is built from it: members are initialised in the order they
    // are declared.
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_backend{m_caixas};
    CEsperaSubstituta m_espera{[](DWORD) {}};
};
