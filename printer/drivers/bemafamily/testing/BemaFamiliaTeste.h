#pragma once
// The fixture of the Elgin and Sweda drivers' tests: the shared driver fixture
// made ready for TEF receipts, with the brand's settings file in the
// installation and the simulated printer on COM2.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "printer/core/testing/TesteDriver.h"
#include "printer/core/testing/TesteTEF.h"

namespace bemafamilia_teste {

using lumeta_teste::ArquivosDaPasta;
using lumeta_teste::CaixasComGancho;
using lumeta_teste::Centavos;
using lumeta_teste::Divide;
using lumeta_teste::Existe;
using lumeta_teste::GravaArquivo;
using lumeta_teste::LeArquivo;
using lumeta_teste::Ocorrencias;
using lumeta_teste::Reais;

// An item in record form, as the till fills it; the unit is the caller's
// (none unless given).
inline _REG_JQIMP_ITEM_CUPOM Item(const char* codigo, const char* descricao, const char* aliquota, int64_t preco,
                                  int64_t quantidade, int64_t desconto, bool fracionada = false,
                                  bool tresCasas = false, const char* unidade = "") {
    _REG_JQIMP_ITEM_CUPOM item = lumeta_teste::Item(codigo, descricao, aliquota, preco, quantidade, desconto,
                                                    fracionada, tresCasas);
    std::memset(item.cUnidade, 0, sizeof item.cUnidade);
    std::strncpy(item.cUnidade, unidade, sizeof item.cUnidade - 1);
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

class BemaFamiliaTeste : public CTesteComprovanteTEF<CTesteDriverBase> {
protected:
    explicit BemaFamiliaTeste(const MarcaTeste& marca) : m_marca(marca) {}

    void SetUp() override {
        CriaInstalacao();
        m_arquivos = ZtPath("c/ecf/");
        ::mkdir(m_arquivos.c_str(), 0755);
        std::string ini = m_marca.conteudoIni;
        ini.replace(ini.find("%s"), 2, m_arquivos);
        GravaArquivo(m_instalacao + m_marca.ini, ini);
        PreparaSimulador();
        SelecionaImpressora(m_marca.modelo, m_marca.classe);
        if (HasFatalFailure()) return;
        CTesteComprovanteTEF<CTesteDriverBase>::SetUp();
    }

    // A control line about one maker function, by its operation name.
    std::string Funcao(const char* operacao) const { return std::string(m_marca.prefixo) + operacao; }
    std::string Fita() { return FitaDe(m_marca.pastaEstado); }

    // A closed coupon paid with a card, as before a TEF receipt; the item is
    // sold in text form.
    void CupomPagoComCartao() {
        ASSERT_TRUE(AbreCupom("", "", ""));
        char codigo[] = "1", descricao[] = "ARROZ", aliquota[] = "01", quantidade[] = "1", preco[] = "1000",
             desconto[] = "0";
        ASSERT_TRUE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto));
        ASSERT_TRUE(IniciaFechamentoCupom(false, true, Reais(0)));
        char forma[] = "Cartão Crédito", valor[] = "1000", desc[] = "";
        ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma, valor, desc));
        char msg[] = "";
        ASSERT_TRUE(TerminaFechamentoCupom(msg));
    }


    bool ImprimeComprovante(bool gerencial, const char* valorTexto = "") {
        char forma[] = "Cartão Crédito";
        std::vector<char> valor(valorTexto, valorTexto + std::strlen(valorTexto) + 1);
        std::vector<char> arquivo(m_comprovante.begin(), m_comprovante.end());
        arquivo.push_back('\0');
        return ImprimeTEF(nullptr, 2, arquivo.data(), forma, gerencial, valor.data());
    }

    const MarcaTeste& m_marca;
    std::string m_arquivos;
};

}  // namespace bemafamilia_teste
