/*
 * Builds the surroundings the configuration tests run in and reads back what they stored. SetUp
 * creates an installation folder, serial ports, application data and a recorder for message boxes;
 * the file helpers depend on the folder and port it sets, so it has to run first. ValoresDaChave
 * lists one registry key, and FotoDaConfiguracao joins four such keys with the two ini files into
 * one comparable map.
 */
#include "printer/config/testing/ConfigTeste.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/registry/ZTRegistry.h"
#include "platform/win/Registry.h"
#include "printer/config/ConfigImpTEFDados.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Impressora.h"

namespace {

// Binary mode keeps line ends as stored. A missing file reads as empty, so use ExisteArquivo to
// tell the two apart.
std::string LeTudo(const std::string& caminho) {
    std::ifstream arquivo(caminho, std::ios::binary);
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

}  // namespace

void ConfigTeste::SetUp() {
    m_instalacao = m_root.path() + "tovra/";
    std::filesystem::create_directories(m_instalacao);
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Tovra ECF", "Path", m_instalacao);

    // Two serial devices of our own, so that every machine offers ports.
    for (const char* nome : {"serialA", "serialB"}) std::ofstream(m_root.path() + nome) << "";
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Serial", "Extra",
                        m_root.path() + "serialA;" + m_root.path() + "serialB");
    const auto portas = PortasSeriais();
    ASSERT_GE(portas.size(), 2u);
    // The last port is taken, so a dialog that simply kept the first of the list would be noticed.
    m_porta = portas.back();

    const std::pair<const char*, const char*> aplicativo[] = {
        {"NumeroAplicativo", "123"},  {"CNPJ", "12345678000195"},          {"IM", "98765"},
        {"RazaoSocial", "ZT Rezoruvi Sistemas Ltda"}, {"NomeAplicativo", "vendaro"}, {"Versao", "2.5.1"},
        {"Linha1", "Tovra ECF - Frente de Caixa"},    {"AplMensagem1", "Tovra ECF 2.5 - ERP 7.1"},
    };
    for (const auto& [nome, valor] : aplicativo) GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, nome, valor);
    // From here on message boxes go to m_mensagens, where tests count them and read their text.
    m_uso = std::make_unique<ScopedMessageBoxBackend>(m_mensagens);
}

std::string ConfigTeste::LeArquivo(const std::string& nome) const { return LeTudo(m_instalacao + nome); }

bool ConfigTeste::ExisteArquivo(const std::string& nome) const {
    return std::filesystem::exists(m_instalacao + nome);
}

std::string ConfigTeste::Esperado(const std::string& fixture) const {
    std::string texto = LeTudo(ZtSourceDir() + "printer/config/testdata/" + fixture);
    // Each search starts again from the beginning, so the text put in must not contain the mark
    // itself or the loop would not end.
    for (size_t p; (p = texto.find("@PORTA@")) != std::string::npos;) texto.replace(p, 7, m_porta);
    for (size_t p; (p = texto.find("@INSTALACAO@")) != std::string::npos;) texto.replace(p, 12, m_instalacao);
    return texto;
}

std::vector<std::pair<std::string, std::string>> ValoresDaChave(const std::string& chave) {
    std::vector<std::pair<std::string, std::string>> valores;
    HKEY aberta = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, chave.c_str(), 0, KEY_READ, &aberta) != ERROR_SUCCESS) return valores;
    for (DWORD i = 0;; ++i) {
        char nome[300] = {};
        // Reset for every value, because RegEnumValueA overwrites both sizes with the lengths it
        // found.
        DWORD tamanhoNome = sizeof nome;
        char dados[1024] = {};
        DWORD tamanhoDados = sizeof dados;
        DWORD tipo = 0;
        if (RegEnumValueA(aberta, i, nome, &tamanhoNome, nullptr, &tipo, reinterpret_cast<BYTE*>(dados),
                          &tamanhoDados) != ERROR_SUCCESS)
            break;
        // Cuts at the first NUL, since the stored data of a string normally includes its
        // terminator.
        valores.emplace_back(nome, std::string(dados, strnlen(dados, sizeof dados)));
    }
    RegCloseKey(aberta);
    return valores;
}

// Registry entries are keyed "key|name" and files by their name. What does not exist gets no
// entry, so size() counts the stored items.
std::map<std::string, std::string> FotoDaConfiguracao(const std::string& instalacao) {
    std::map<std::string, std::string> foto;
    const std::string tef = std::string(kChaveTEF) + kSubchaveDiretoriosTEF;
    for (const std::string& chave : {std::string(kChaveImpressoraFiscal), tef, std::string(kChaveBalanca),
                                     std::string(kChaveDaruma)})
        for (const auto& [nome, valor] : ValoresDaChave(chave)) foto[chave + "|" + nome] = valor;
    for (const char* arquivo : {kArquivoBematech, kArquivoElgin}) {
        const std::string caminho = instalacao + arquivo;
        if (std::filesystem::exists(caminho)) foto[arquivo] = LeTudo(caminho);
    }
    return foto;
}
