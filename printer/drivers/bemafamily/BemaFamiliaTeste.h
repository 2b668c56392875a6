#pragma once
// The fixture of the Elgin and Sweda drivers' tests: a private installation
// with the brand's settings file, the simulated printer on COM2 with its clock
// pinned, the printer selected through the registry as the till selects it,
// and the windows, message boxes and waits of the printer layer recorded. A
// test thread can play the TEF manager's activity check.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/BlockInput.h"
#include "platform/win/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Espera.h"
#include "printer/core/Impressora.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"

namespace bemafamilia_teste {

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

inline size_t Ocorrencias(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

inline std::vector<std::string> Divide(const std::string& texto, char separador) {
    std::vector<std::string> partes;
    size_t ini = 0;
    for (size_t pos; (pos = texto.find(separador, ini)) != std::string::npos; ini = pos + 1)
        partes.push_back(texto.substr(ini, pos - ini));
    partes.push_back(texto.substr(ini));
    return partes;
}

inline int64_t Centavos(const std::string& digitos) {
    int64_t v = 0;
    for (char c : digitos)
        if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
    return v;
}

inline std::vector<std::string> ArquivosDaPasta(const std::string& pasta) {
    std::vector<std::string> nomes;
    if (DIR* d = opendir(pasta.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') nomes.push_back(e->d_name);
        closedir(d);
    }
    return nomes;
}

inline CY Reais(int64_t centavos) { return CY{.int64 = centavos * 100}; }

// An item in record form, as the till fills it.
inline _REG_JQIMP_ITEM_CUPOM Item(const char* codigo, const char* descricao, const char* aliquota, int64_t preco,
                                  int64_t quantidade, int64_t desconto, bool fracionada = false,
                                  bool tresCasas = false, const char* unidade = "") {
    _REG_JQIMP_ITEM_CUPOM item{};
    item.vPrecoUnitario.int64 = preco;
    item.vQuantidade.int64 = quantidade;
    item.vDesconto.int64 = desconto;
    std::strncpy(item.cCodigo, codigo, sizeof item.cCodigo - 1);
    std::strncpy(item.cDescricao, descricao, sizeof item.cDescricao - 1);
    std::strncpy(item.cAliquota, aliquota, sizeof item.cAliquota - 1);
    std::strncpy(item.cUnidade, unidade, sizeof item.cUnidade - 1);
    item.cQtdFracionada = fracionada ? 1 : 0;
    item.cPreco3Decimais = tresCasas ? 1 : 0;
    return item;
}

// What tells the brands' fixtures apart.
struct MarcaTeste {
    const char* modelo;        // the registry's "Modelo"
    const char* classe;        // the driver class the factory makes
    const char* ini;           // the maker's settings file
    const char* conteudoIni;   // with %s for the files folder
    const char* pastaEstado;   // the simulator's state folder of COM2
    const char* prefixo;       // of the maker's functions, for the control file
};

inline const MarcaTeste kElginTeste = {"Elgin IF MFD FIT 1E", "CElgin", "Elgin.ini",
                                       "[Sistema]\r\nPorta=COM2\r\nPath=%s\r\n", "elgin-COM2", "Elgin_"};
inline const MarcaTeste kSwedaTeste = {"Sweda IF ST200", "CSweda", "SWC.ini",
                                       "[SWEDA]\r\nPORTA=COM2\r\nDIRETORIO=%s\r\n", "sweda-COM2", "ECF_"};

// Message boxes answered from the queue, with a hook that sees each text first.
class CaixasComGancho : public ScriptedMessageBox {
public:
    std::function<void(const std::string&)> m_gancho;
    int Show(const std::string& text, const std::string& caption, UINT type) override {
        if (m_gancho) m_gancho(text);
        return ScriptedMessageBox::Show(text, caption, type);
    }
};

class BemaFamiliaTeste : public ZtRootTest {
protected:
    explicit BemaFamiliaTeste(const MarcaTeste& marca) : m_marca(marca) {}

    void SetUp() override {
        ::mkdir(ZtPath("c").c_str(), 0755);
        m_instalacao = ZtPath("c/Tovra/");
        ::mkdir(m_instalacao.c_str(), 0755);
        m_arquivos = ZtPath("c/ecf/");
        ::mkdir(m_arquivos.c_str(), 0755);
        ::mkdir(ZtPath("ecfsim").c_str(), 0755);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(12), "Path", m_instalacao,
                            "");
        std::string ini = m_marca.conteudoIni;
        ini.replace(ini.find("%s"), 2, m_arquivos);
        GravaArquivo(m_instalacao + m_marca.ini, ini);
        Controle("");
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo", m_marca.modelo));
        ASSERT_TRUE(InicializaImpressoraFiscal());
        ASSERT_EQ(ClasseImpressoraAtual(), m_marca.classe);

        CAcessaRegistry registro;
        registro.SetDirTEFRegistry(kSubchaveDiretoriosTEF, "", "", "", "", "", "", "", "", true);
        m_pedidoGP = PastaTEFLocal(PastasTEFPadrao()[4]);
        m_respostaGP = PastaTEFLocal(PastasTEFPadrao()[5]);
        std::filesystem::create_directories(m_pedidoGP);
        std::filesystem::create_directories(m_respostaGP);
        m_comprovante = ZtPath("comprovante.txt");
        GravaArquivo(m_comprovante, "LINHA UM\r\nLINHA DOIS\r\nLINHA TRES\r\n");
    }
    void TearDown() override {
        m_fim = true;
        if (m_gp.joinable()) m_gp.join();
        FinalizaImpressoraFiscal();
        BlockInput(FALSE);
    }

    // The simulator's control file; the printer's clock stays pinned.
    void Controle(const std::string& linhas) {
        GravaArquivo(ZtPath("ecfsim/control"), "clock 2026-03-10 09:00:00\n" + linhas);
    }
    // A control line about one maker function, by its operation name.
    std::string Funcao(const char* operacao) const { return std::string(m_marca.prefixo) + operacao; }
    std::string Fita() { return LeArquivo(ZtPath(std::string("ecfsim/") + m_marca.pastaEstado + "/tape.txt")); }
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
        std::scoped_lock trava(m_mutex);
        return m_esperas;
    }

    // A closed coupon paid with a card, as before a TEF receipt.
    void CupomPagoComCartao() {
        ASSERT_TRUE(AbreCupom("", "", ""));
        char codigo[] = "1", descricao[] = "ARROZ", aliquota[] = "01", quantidade[] = "1", preco[] = "1000",
             desconto[] = "0";
        ASSERT_TRUE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto));
        ASSERT_TRUE(IniciaFechamentoCupom(false, true, Reais(0)));
        char forma[] = "Cartao Credito", valor[] = "1000", desc[] = "";
        ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma, valor, desc));
        char msg[] = "";
        ASSERT_TRUE(TerminaFechamentoCupom(msg));
    }

    // A day with a supply, a coupon of taxed, exempt, substituted and service
    // items with a cancelled item, a closing discount and change, and a withdrawal.
    void UmDia() {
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

    bool ImprimeComprovante(bool gerencial, const char* valorTexto = "") {
        char forma[] = "Cartao Credito";
        std::vector<char> valor(valorTexto, valorTexto + std::strlen(valorTexto) + 1);
        std::vector<char> arquivo(m_comprovante.begin(), m_comprovante.end());
        arquivo.push_back('\0');
        return ImprimeTEF(nullptr, 2, arquivo.data(), forma, gerencial, valor.data());
    }

    // The TEF manager: answers the activity check while `m_gpAtivo` is set.
    void IniciaGerenciador() {
        m_gp = std::thread([this] {
            const std::string pedido = m_pedidoGP + "IntPos.001";
            const std::string status = m_respostaGP + "IntPos.sts";
            while (!m_fim) {
                if (m_gpAtivo && Existe(pedido) && !Existe(status)) GravaArquivo(status, "000-000 = ATV\r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // The check's one-second waits last, while the manager is up, until it
        // has answered (or a generous bound), so no timing luck counts.
        m_aoEsperar = [this](DWORD ms) {
            if (ms != 1000 || !m_gpAtivo) return;
            for (int i = 0; i < 2000 && !Existe(m_respostaGP + "IntPos.sts"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }

    const MarcaTeste& m_marca;
    std::string m_instalacao, m_arquivos, m_comprovante, m_pedidoGP, m_respostaGP;
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
    std::mutex m_mutex;
    std::vector<DWORD> m_esperas;
    std::function<void(DWORD)> m_aoEsperar;
    CEsperaSubstituta m_espera{[this](DWORD ms) {
        {
            std::scoped_lock trava(m_mutex);
            m_esperas.push_back(ms);
        }
        if (m_aoEsperar) m_aoEsperar(ms);
    }};
    std::thread m_gp;
    std::atomic<bool> m_gpAtivo{false}, m_fim{false};
};

}  // namespace bemafamilia_teste
