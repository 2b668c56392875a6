/*
 * Ties each test to one simulated printer whose whole state lives in files below the test root: a
 * control file the test writes and a paper tape it reads back. SetUp fills the control file and
 * the registry first and only then creates the driver, since its creation already calls the
 * framework. From there a test acts through the library's exports, changes the printer's behaviour
 * with Controle and checks the outcome on the tape, in the registry or in the recorders. The
 * recorders are members, so they are in place before SetUp and outlive TearDown.
 */
#pragma once
// The fixture of the Daruma driver's tests: a private installation, the
// simulated printer on COM3 (chosen through the framework's own port setting)
// with its clock pinned, the printer selected through the registry as the till
// selects it, and the windows, message boxes and waits of the printer layer
// recorded.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/BlockInput.h"
#include "platform/win/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "printer/core/Espera.h"
#include "printer/core/Impressora.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"

namespace daruma_teste {

inline constexpr const char* kChaveDarumaECF = "Software\\Daruma\\ECF";
inline constexpr const char* kChaveDarumaSTART = "Software\\Daruma\\START";

// A file that does not exist reads as an empty string, the same as an empty file; use Existe to
// tell them apart.
inline std::string LeArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool Existe(const std::string& caminho) {
    struct stat st {};
    return ::stat(caminho.c_str(), &st) == 0;
}

inline void GravaArquivo(const std::string& caminho, const std::string& texto) {
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << texto;
}

// CY counts ten-thousandths, so cents are multiplied by 100: Reais(2000) is 20,00 and holds
// 200000.
inline CY Reais(int64_t centavos) { return CY{.int64 = centavos * 100}; }

// The result of the read is dropped. Where a missing value matters, call GetInfRegHKey directly.
inline std::string Registro(const char* chave, const char* nome) {
    std::string valor;
    GetInfRegHKey(HKEY_LOCAL_MACHINE, chave, nome, &valor);
    return valor;
}

class DarumaTeste : public ZtRootTest {
protected:
    void SetUp() override {
        ::mkdir(ZtPath("ecfsim").c_str(), 0755);
        Controle("");
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveDarumaECF, "PortaSerial", "COM3"));
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo", "Daruma FS700 Mach 2"));
        ASSERT_TRUE(InicializaImpressoraFiscal());
        ASSERT_EQ(ClasseImpressoraAtual(), "CDaruma");
    }
    void TearDown() override {
        FinalizaImpressoraFiscal();
        // Releases the input even when a test stopped halfway, so a lock cannot carry over to the
        // next one.
        BlockInput(FALSE);
    }

    // The simulator's control file; the printer's clock stays pinned.
    void Controle(const std::string& linhas) {
        // The file is replaced whole: each call drops the faults and states set by the one before,
        // and an empty text brings back the normal printer.
        GravaArquivo(ZtPath("ecfsim/control"), "clock 2026-03-10 09:00:00\n" + linhas);
    }
    std::string PastaImpressora() { return ZtPath("ecfsim/daruma-COM3/"); }
    std::string Fita() { return LeArquivo(PastaImpressora() + "tape.txt"); }
    std::string Texto(bool (*f)(char*)) {
        char buffer[64] = {};
        EXPECT_TRUE(f(buffer));
        return buffer;
    }
    std::vector<DWORD> Esperas() {
        std::scoped_lock trava(m_mutex);
        return m_esperas;
    }

    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
    std::mutex m_mutex;
    std::vector<DWORD> m_esperas;
    std::function<void(DWORD)> m_aoEsperar;
    // The hook runs after the mutex is released, so it may call Esperas() without a deadlock. This
    // member comes after the mutex, the list and the hook because it uses them, and is therefore
    // destroyed before them.
    CEsperaSubstituta m_espera{[this](DWORD ms) {
        {
            std::scoped_lock trava(m_mutex);
            m_esperas.push_back(ms);
        }
        if (m_aoEsperar) m_aoEsperar(ms);
    }};
};

// An item in record form, as the till fills it.
inline _REG_JQIMP_ITEM_CUPOM Item(const char* codigo, const char* descricao, const char* aliquota, int64_t preco,
                                  int64_t quantidade, int64_t desconto) {
    // The record starts zeroed and each copy leaves out the last byte, so a text that is too long
    // is cut but still terminated. Price, quantity and discount are in ten-thousandths.
    _REG_JQIMP_ITEM_CUPOM item{};
    item.vPrecoUnitario.int64 = preco;
    item.vQuantidade.int64 = quantidade;
    item.vDesconto.int64 = desconto;
    std::strncpy(item.cCodigo, codigo, sizeof item.cCodigo - 1);
    std::strncpy(item.cDescricao, descricao, sizeof item.cDescricao - 1);
    std::strncpy(item.cAliquota, aliquota, sizeof item.cAliquota - 1);
    std::strncpy(item.cUnidade, "UN", sizeof item.cUnidade - 1);
    return item;
}

}  // namespace daruma_teste
