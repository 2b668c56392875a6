#pragma once
// The configuration tests' common ground: a private root with an installation
// folder, two extra serial devices, the installation's application settings
// and a scripted message box.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/ZtTestRoot.h"
#include "platform/testing/ScriptedMessageBox.h"

class ConfigTeste : public ZtRootTest {
protected:
    void SetUp() override;

    // The folder where the makers' files live (module 12's "Path").
    const std::string& Instalacao() const { return m_instalacao; }
    // The port the tests choose: the last of the machine's list.
    const std::string& Porta() const { return m_porta; }
    std::string LeArquivo(const std::string& nome) const;
    bool ExisteArquivo(const std::string& nome) const;
    // A fixture of testdata/ with "@PORTA@" standing for the chosen port and
    // "@INSTALACAO@" for the installation folder.
    std::string Esperado(const std::string& fixture) const;

    std::shared_ptr<ScriptedMessageBox> m_mensagens = std::make_shared<ScriptedMessageBox>();

private:
    std::string m_instalacao;
    std::string m_porta;
    std::unique_ptr<ScopedMessageBoxBackend> m_uso;
};

// The string values of a key, in the store's order.
std::vector<std::pair<std::string, std::string>> ValoresDaChave(const std::string& chave);
// Every stored value that the configuration writes, with the makers' files.
std::map<std::string, std::string> FotoDaConfiguracao(const std::string& instalacao);
