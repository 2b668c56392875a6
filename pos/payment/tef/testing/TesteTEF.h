#pragma once
// A fixture for the TEF client's tests: a private ZT_ROOT with the default TEF
// folders, the simulated manager run by every wait of the till and of the
// printer layer (no thread, no real sleep), scripted message boxes and a fake
// sales screen. Every request the manager finds is kept, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/payment/tef/Aguarda.h"
#include "pos/payment/tef/VendaroTEF.h"
#include "pos/payment/testing/TelaVendaFalsa.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"

namespace tef_teste {

inline std::string Le(const std::string& caminho) {
    std::ifstream entrada(caminho, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
}

inline void Grava(const std::string& caminho, const std::string& conteudo) {
    std::filesystem::create_directories(std::filesystem::path(caminho).parent_path());
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << conteudo;
}

inline bool Existe(const std::string& caminho) { return std::filesystem::exists(caminho); }

}  // namespace tef_teste

class TesteTEF : public ::testing::Test {
protected:
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        CAcessaRegistry().SetDirTEFRegistry(kSubchaveDiretoriosTEF, "", "", "", "", "", "", "", "", true);
        SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveTEF, kValorEmpresaTEF, "ZT Rezoruvi");
        const std::string mensagens = m_raiz.path() + "Mensagens/";
        std::filesystem::create_directories(mensagens);
        std::filesystem::copy_file(ZtSourceDir() + "data/Mensagens/ZTJQMens.txt", mensagens + "ZTJQMens.txt");
        SetInfRegHKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Mensagens", mensagens);
        // Message boxes recorded; the operator's Yes/No answers to the
        // waiting question come from a row of their own (Yes when empty),
        // its questions kept apart.
        m_caixas = std::make_shared<ScriptedMessageBox>();
        m_perguntas = &m_caixas->AddRow({.buttons = MB_YESNO, .answer = IDYES, .apart = true});
        m_backend = std::make_unique<ScopedMessageBoxBackend>(m_caixas);
        m_gp = std::make_unique<CGerenciadorTEFTeste>();
        m_req = PastaTEFLocal(PastasTEFPadrao()[4]);
        m_res = PastaTEFLocal(PastasTEFPadrao()[5]);
        m_aguarda = std::make_unique<CAguardaSubstituta>([this](WORD ms) { Passo(ms); });
        m_espera = std::make_unique<CEsperaSubstituta>([this](DWORD ms) { Passo(ms); });
    }
    void TearDown() override {
        m_espera.reset();
        m_aguarda.reset();
        m_backend.reset();
    }

    // One wait of the till: the test's own step, then one pass of the manager.
    void Passo(DWORD ms) {
        m_esperas.push_back(ms);
        for (const auto& par : m_gp->Pares()) {
            const std::string pedido = par.requisicao + "IntPos.001";
            if (tef_teste::Existe(pedido)) {
                const std::string conteudo = tef_teste::Le(pedido);
                if (m_pedidos.empty() || m_pedidos.back() != conteudo) m_pedidos.push_back(conteudo);
            }
        }
        if (m_aoEsperar) m_aoEsperar();
        if (m_gpLigado) m_gp->Varre();
    }

    void Controle(const std::string& linhas) {
        CGerenciadorTEFTeste::Controle(linhas);
    }
    std::vector<std::string> Razao() const {
        return CGerenciadorTEFTeste::TiposRazao();
    }
    // The last request of that operation the manager found ("CRT", "CNF" ...).
    std::string Pedido(const std::string& operacao) const {
        for (auto it = m_pedidos.rbegin(); it != m_pedidos.rend(); ++it)
            if (it->rfind("000-000 = " + operacao, 0) == 0 || (operacao.empty() && it->rfind("001-000", 0) == 0))
                return *it;
        return {};
    }
    static std::string Id(const std::string& pedido) {
        const size_t p = pedido.find("001-000 = ");
        return p == std::string::npos ? std::string() : pedido.substr(p + 10, 10);
    }

    ZtTempRoot m_raiz;
    std::shared_ptr<ScriptedMessageBox> m_caixas;
    ScriptedMessageBox::Row* m_perguntas = nullptr;
    std::unique_ptr<ScopedMessageBoxBackend> m_backend;
    std::unique_ptr<CGerenciadorTEFTeste> m_gp;
    std::unique_ptr<CAguardaSubstituta> m_aguarda;
    std::unique_ptr<CEsperaSubstituta> m_espera;
    std::function<void()> m_aoEsperar;
    bool m_gpLigado = true;
    std::vector<DWORD> m_esperas;
    std::vector<std::string> m_pedidos;
    std::string m_req, m_res;
    CTelaVendaFalsa m_tela;
};
