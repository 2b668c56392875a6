#pragma once
// Test fixture of the local store: a private root, an installation folder of
// the till recorded in the registry, the application information built over
// it, and raw access to the local files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

class LojaLocalTeste : public ZtRootTest {
protected:
    static constexpr const char* kEmpresa = "LOJA1";

    void SetUp() override {
        m_instalacao = m_root.path() + "tovra/";
        std::filesystem::create_directories(m_instalacao);
        RegistraInstalacao(m_instalacao);
        m_app = std::make_unique<CZTAppInfo>();
    }
    void TearDown() override {
        ZtSetInjetorGravacaoLocal({});
        m_app.reset();
    }

    static void RegistraInstalacao(const std::string& pasta) {
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(kModuloCaixa),
                                      "Path", pasta),
                  ERROR_SUCCESS);
    }

    std::string Caminho(uint16_t numero, const std::string& empresa = kEmpresa) const {
        return m_app->GetNomeArquivo(numero, empresa);
    }

    static std::vector<unsigned char> LeBytes(const std::string& caminho) {
        std::ifstream f(caminho, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }

    // Every record of a fixed-record file, record 0 included.
    template <typename R>
    static std::vector<R> LeTodos(const std::string& caminho) {
        const auto bytes = LeBytes(caminho);
        std::vector<R> registros(bytes.size() / sizeof(R));
        if (!registros.empty()) std::memcpy(static_cast<void*>(registros.data()), bytes.data(), registros.size() * sizeof(R));
        return registros;
    }

    // Writes a fixed-record file as the bridge leaves it: the zero record,
    // then the data records.
    template <typename R>
    static void EscreveArquivo(const std::string& caminho, const std::vector<R>& registros) {
        std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
        const R zero{};
        f.write(reinterpret_cast<const char*>(&zero), sizeof(R));
        for (const R& r : registros) f.write(reinterpret_cast<const char*>(&r), sizeof(R));
    }

    std::string m_instalacao;
    std::unique_ptr<CZTAppInfo> m_app;
};

// The store's readers over the local files, with every message box answered
// by a script that the test reads back.
class LeitoresLojaTeste : public LojaLocalTeste {
protected:
    void SetUp() override {
        LojaLocalTeste::SetUp();
        m_caixa = std::make_shared<ScriptedMessageBox>();
        m_escopo = std::make_unique<ScopedMessageBoxBackend>(m_caixa);
    }
    void TearDown() override {
        m_escopo.reset();
        LojaLocalTeste::TearDown();
    }
    CVendaroDados m_dados;
    std::shared_ptr<ScriptedMessageBox> m_caixa;
    std::unique_ptr<ScopedMessageBoxBackend> m_escopo;
};
