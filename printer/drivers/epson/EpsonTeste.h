/*
 * Gives a test a printer it can steer and observe without hardware. The substitutes for windows,
 * message boxes and waits are members, so they are in place before SetUp prepares the folders, the
 * registry and the control file and starts the printer layer, in that order. A test then calls the
 * exports, changes the simulator's behaviour through Controle and reads the paper through Fita.
 * The small file helpers serve both the fixture and the tests.
 */
#pragma once
// The fixture of the Epson driver's tests: a private installation, the
// simulated printer (its library works on COM1) with its clock pinned, the
// printer selected through the registry as the till selects it, and the
// windows, message boxes and waits of the printer layer recorded.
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

#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/BlockInput.h"
#include "platform/win/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"

namespace epson_teste {

// A file that cannot be opened gives an empty text, so a missing tape reads like a blank one;
// Existe tells the two apart.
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

// Cents to CY: 1000 becomes 100000, which is 10,00.
inline CY Reais(int64_t centavos) { return CY{.int64 = centavos * 100}; }

class EpsonTeste : public ZtRootTest {
protected:
    void SetUp() override {
        ::mkdir(ZtPath("c").c_str(), 0755);
        m_instalacao = ZtPath("c/Tovra/");
        ::mkdir(m_instalacao.c_str(), 0755);
        ::mkdir(ZtPath("ecfsim").c_str(), 0755);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(12), "Path", m_instalacao,
                            "");
        // Written before the printer is started, so that its first contact already finds the
        // pinned clock.
        Controle("");
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo", "Epson TM-T81FBII"));
        ASSERT_TRUE(InicializaImpressoraFiscal());
        // Makes sure that the model name really selected this driver; otherwise the tests would
        // run against another.
        ASSERT_EQ(ClasseImpressoraAtual(), "CEpson");
    }
    void TearDown() override {
        FinalizaImpressoraFiscal();
        // Releases the input in case a test ended with it still blocked.
        BlockInput(FALSE);
    }

    // The simulator's control file; the printer's clock stays pinned.
    void Controle(const std::string& linhas, const std::string& relogio = "2026-03-10 09:00:00") {
        // The whole file is replaced, so the failures set by an earlier call are gone unless they
        // are given again.
        GravaArquivo(ZtPath("ecfsim/control"), "clock " + relogio + "\n" + linhas);
    }
    std::string Fita() { return LeArquivo(ZtPath("ecfsim/epson-COM1/tape.txt")); }
    int64_t SubTotalAgora() {
        CY s{};
        EXPECT_TRUE(SubTotal(s));
        return s.int64;
    }
    std::string Texto(bool (*f)(char*)) {
        char buffer[64] = {};
        EXPECT_TRUE(f(buffer));
        return buffer;
    }
    std::vector<DWORD> Esperas() {
        // The list is copied under the lock, since a wait may be recorded from another thread.
        std::scoped_lock trava(m_mutex);
        return m_esperas;
    }
    // A coupon of one item of 10,00 at 18 %, paid with the form, closed.
    void CupomPago(const char* forma) {
        ASSERT_TRUE(AbreCupom("", "", ""));
        // Arrays and not literals, because the exports take char* and may write into the text.
        char cod[] = "001", desc[] = "ITEM", aliq[] = "T1800", qtd[] = "1000", preco[] = "1000", dsc[] = "";
        ASSERT_TRUE(VendeItem(cod, desc, aliq, true, qtd, 2, preco, true, dsc));
        std::string f = forma;
        char valor[] = "1000", descricao[] = "";
        ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(f.data(), valor, descricao));
        char mensagem[] = "";
        ASSERT_TRUE(TerminaFechamentoCupom(mensagem));
    }

    std::string m_instalacao;
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
    std::mutex m_mutex;
    std::vector<DWORD> m_esperas;
    std::function<void(DWORD)> m_aoEsperar;
    // Declared after the mutex, the list and the callback that its lambda uses, so it is destroyed
    // before them.
    CEsperaSubstituta m_espera{[this](DWORD ms) {
        {
            std::scoped_lock trava(m_mutex);
            m_esperas.push_back(ms);
        }
        // Called with the lock already released, so that the callback may itself call Esperas
        // without blocking.
        if (m_aoEsperar) m_aoEsperar(ms);
    }};
};

// An item in record form, as the till fills it.
inline _REG_JQIMP_ITEM_CUPOM Item(const char* codigo, const char* descricao, const char* aliquota, int64_t preco,
                                  int64_t quantidade, int64_t desconto, bool fracionada = false,
                                  bool tresCasas = false) {
    // Starts zeroed, and the copies below stop one short of each size, so the texts always end in
    // a zero. The amounts go in as raw CY units, not cents.
    _REG_JQIMP_ITEM_CUPOM item{};
    item.vPrecoUnitario.int64 = preco;
    item.vQuantidade.int64 = quantidade;
    item.vDesconto.int64 = desconto;
    std::strncpy(item.cCodigo, codigo, sizeof item.cCodigo - 1);
    std::strncpy(item.cDescricao, descricao, sizeof item.cDescricao - 1);
    std::strncpy(item.cAliquota, aliquota, sizeof item.cAliquota - 1);
    std::strncpy(item.cUnidade, "UN", sizeof item.cUnidade - 1);
    item.cQtdFracionada = fracionada ? 1 : 0;
    item.cPreco3Decimais = tresCasas ? 1 : 0;
    return item;
}

}  // namespace epson_teste
