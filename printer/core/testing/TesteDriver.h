#pragma once
// What every driver's tests stand on: a private installation (ZT_ROOT), the
// simulated printer's folder with its clock pinned, the printer selected
// through the registry as the till selects it, the windows, message boxes and
// waits of the printer layer recorded; plus small file and record helpers.
//
//     class BrandTeste : public CTesteDriverBase {
//     protected:
//         void SetUp() override {
//             PreparaSimulador();
//             SelecionaImpressora("Model text", "CBrandClass");
//         }
//         std::string Fita() { return FitaDe("brand-COM1"); }
//     };
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/BlockInput.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "printer/core/Espera.h"
#include "printer/core/Impressora.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"

namespace lumeta_teste {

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

inline CY Reais(int64_t centavos) { return CY{.int64 = centavos * 100}; }

// The pieces of `texto` between the `separador`s.
inline std::vector<std::string> Divide(const std::string& texto, char separador) {
    std::vector<std::string> partes;
    size_t ini = 0;
    for (size_t pos; (pos = texto.find(separador, ini)) != std::string::npos; ini = pos + 1)
        partes.push_back(texto.substr(ini, pos - ini));
    partes.push_back(texto.substr(ini));
    return partes;
}

// The digits of a printer's figure as a number, whatever stands between them.
inline int64_t Centavos(const std::string& digitos) {
    int64_t v = 0;
    for (char c : digitos)
        if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
    return v;
}

// The names in `pasta`, hidden ones left out.
inline std::vector<std::string> ArquivosDaPasta(const std::string& pasta) {
    std::vector<std::string> nomes;
    if (DIR* d = opendir(pasta.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') nomes.push_back(e->d_name);
        closedir(d);
    }
    return nomes;
}

// An item in record form, as the till fills it.
inline _REG_JQIMP_ITEM_CUPOM Item(const char* codigo, const char* descricao, const char* aliquota, int64_t preco,
                                  int64_t quantidade, int64_t desconto, bool fracionada = false,
                                  bool tresCasas = false) {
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

// How often `parte` stands in `texto` (overlaps counted).
inline size_t Ocorrencias(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

// Message boxes answered from the queue, with a hook that sees each text first.
// Boxes as scripted; a test acts on each one's text through `aoMostrar`.
using CaixasComGancho = ScriptedMessageBox;

}  // namespace lumeta_teste

class CTesteDriverBase : public ZtRootTest {
protected:
    void TearDown() override {
        FinalizaImpressoraFiscal();
        BlockInput(FALSE);
    }

    // The simulator's folder and control file (nothing scripted yet).
    void PreparaSimulador() {
        ::mkdir(ZtPath("ecfsim").c_str(), 0755);
        Controle("");
    }
    // The installation folder c/Tovra/, registered as the till's path.
    void CriaInstalacao() {
        ::mkdir(ZtPath("c").c_str(), 0755);
        m_instalacao = ZtPath("c/Tovra/");
        ::mkdir(m_instalacao.c_str(), 0755);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(12), "Path", m_instalacao,
                            "");
    }
    // The model goes into the registry and the printer layer starts on it; the
    // driver class it chose is checked. Call last in SetUp.
    void SelecionaImpressora(const char* modelo, const char* classe) {
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo", modelo));
        ASSERT_TRUE(InicializaImpressoraFiscal());
        ASSERT_EQ(ClasseImpressoraAtual(), classe);
    }

    // The simulator's control file; the printer's clock stays pinned.
    void Controle(const std::string& linhas, const std::string& relogio = "2026-03-10 09:00:00") {
        lumeta_teste::GravaArquivo(ZtPath("ecfsim/control"), "clock " + relogio + "\n" + linhas);
    }
    // The simulated printer's folder ("bematech-COM2"), ending with '/'.
    std::string PastaSimulada(const std::string& impressora) { return ZtPath("ecfsim/" + impressora + "/"); }
    // What the simulated printer has printed so far.
    std::string FitaDe(const std::string& impressora) {
        return lumeta_teste::LeArquivo(PastaSimulada(impressora) + "tape.txt");
    }
    int64_t SubTotalAgora() {
        CY s{};
        EXPECT_TRUE(SubTotal(s));
        return s.int64;
    }
    // Sells one item in record form and checks that the total written back is
    // the change of the printer's subtotal.
    void VendeConfere(_REG_JQIMP_ITEM_CUPOM item, int64_t totalEsperado, _REG_JQIMP_ITEM_CUPOM* saida) {
        CY antes{}, depois{};
        ASSERT_TRUE(SubTotal(antes));
        ASSERT_TRUE(VendeItem(item));
        ASSERT_TRUE(SubTotal(depois));
        EXPECT_EQ(item.vTotalItem.int64, depois.int64 - antes.int64);
        EXPECT_EQ(item.vTotalItem.int64, totalEsperado);
        if (saida) *saida = item;
    }
    std::string Texto(bool (*f)(char*)) {
        char buffer[64] = {};
        EXPECT_TRUE(f(buffer));
        return buffer;
    }
    std::vector<DWORD> Esperas() {
        std::scoped_lock trava(m_mutex);
        return m_esperas;
    }

    std::string m_instalacao;
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
    std::mutex m_mutex;
    std::vector<DWORD> m_esperas;
    // Runs on every wait of the printer layer, after it is written down.
    std::function<void(DWORD)> m_aoEsperar;
    CEsperaSubstituta m_espera{[this](DWORD ms) {
        {
            std::scoped_lock trava(m_mutex);
            m_esperas.push_back(ms);
        }
        if (m_aoEsperar) m_aoEsperar(ms);
    }};

    // A day with a supply, a coupon of taxed, exempt, substituted and service
    // items with a cancelled item, a closing discount and change, and a withdrawal.
    void UmDia() {
        using lumeta_teste::Item;
        using lumeta_teste::Reais;
        ASSERT_TRUE(AberturaDoDia());
        ASSERT_TRUE(Suprimento(Reais(5000), "Dinheiro"));
        ASSERT_TRUE(AbreCupom("", "", ""));
        for (auto item : {Item("1", "ARROZ", "01", 100000, 20000, 0), Item("2", "FEIJAO", "03", 50000, 10000, 0),
                          Item("3", "LEITE", "II", 40000, 10000, 0), Item("4", "CERVEJA", "FF", 60000, 10000, 0),
                          Item("5", "SERVICO", "05", 200000, 10000, 0), Item("6", "BALA", "01", 10000, 10000, 0)}) {
            ASSERT_TRUE(VendeItem(item));
        }
        ASSERT_TRUE(CancelaItem(6));
        ASSERT_TRUE(IniciaFechamentoCupom(false, true, Reais(100)));
        char forma[] = "Dinheiro", valor[] = "10000", desc[] = "";
        ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma, valor, desc));
        char msg[] = "";
        ASSERT_TRUE(TerminaFechamentoCupom(msg));
        ASSERT_TRUE(Sangria(Reais(2000)));
    }

    // The fiscal files of UmDia's coupons 1 to 4, by COO and by the day `dia`
    // (MFD, TDM, the fiscal memory's), each written through the library's call
    // and opening with its E00 record and signed (EAD); `semSobras` checks
    // after each that the brand left none of its own files behind.
    void ConfereArquivosFiscais(WORD dia, const std::function<void()>& semSobras) {
        struct Caso {
            const char* nome;
            std::function<bool(const std::string&)> gera;
        };
        const Caso casos[] = {
            {"mfd_coo.txt", [](const std::string& a) { return GerarArquivoMFD(a, 2, 1, 4); }},
            {"mfd_data.txt", [dia](const std::string& a) { return GerarArquivoMFD(a, 1, dia, dia); }},
            {"tdm_coo.txt", [](const std::string& a) { return GerarArquivoTDM(a, 2, 1, 4); }},
            {"tdm_data.txt", [dia](const std::string& a) { return GerarArquivoTDM(a, 1, dia, dia); }},
            {"mf_cotepe.txt", [dia](const std::string& a) { return LeituraMemoriaFiscalAtoCotepe(dia, dia, a); }},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            const std::string destino = ZtPath(c.nome);
            ASSERT_TRUE(c.gera(destino));
            const std::string texto = lumeta_teste::LeArquivo(destino);
            EXPECT_EQ(texto.substr(0, 3), "E00");
            EXPECT_NE(texto.find("EAD"), std::string::npos);
            semSobras();
        }
    }
};
