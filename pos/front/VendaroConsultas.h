#pragma once
// The query and document dialogs of the till's menus, without a window: the
// pending-coupon query (122), the COO log query (127), the promissory note
// reprint (120), the Sintegra file (114) and the commercial integration
// (111). Each logic talks to its window through ITelaDialogo (controls by
// number); the Qt windows (VendaroConsultasQt.cpp) implement it and forward
// their notifications here, and tests drive the logic with a recording fake.
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "platform/win/WinTypes.h"
#include "printer/core/Registros.h"

class CVendaroDoc;
class CZTAppInfo;

// One column of a list control: title, alignment and width in dialog units.
enum class EAlinhamento { Esquerda, Centro, Direita };
struct SColunaLista {
    const char* titulo;
    EAlinhamento alinhamento;
    int largura;
    // A text beside figures (a computer's or a user's name): the column
    // keeps its width and a longer text is cut, shown whole in the cell's
    // tip; the list's other columns are then as narrow as their titles (on
    // two lines) and widest cells.
    bool textoRecortado = false;
};

// How a dialog's folder edit is configured (the suite's file edit).
struct SConfigArquivo {
    std::string empresa;
    uint16_t usuario = 0;
    int32_t sessao = 0;
    int tipo = 0;
    bool selecionarDiretorio = false;
    bool consistirSeExiste = false;
    std::string diretorioPadrao;
    bool salvarUltimoLocal = false;
    std::string rotulo;
};

class ITelaDialogo {
public:
    virtual ~ITelaDialogo() = default;
    virtual void SetTexto(int controle, const std::string& texto) = 0;
    virtual std::string GetTexto(int controle) = 0;
    virtual void Habilita(int controle, bool habilita) = 0;
    virtual void Foca(int controle) = 0;
    // List controls.
    virtual void CriaColunas(int lista, const std::vector<SColunaLista>& colunas) = 0;
    virtual void LimpaLista(int lista) = 0;
    virtual void AdicionaLinha(int lista, const std::vector<std::string>& celulas) = 0;
    virtual void SelecionaLinha(int lista, int linha) = 0;
    // Date edits: the mode (0 plain date, 3 month and year) and the shown
    // date as a day number (month mode: a month code).
    virtual void SetTipoData(int controle, int tipo) = 0;
    virtual void SetData(int controle, WORD data) = 0;
    virtual WORD GetData(int controle) = 0;
    // The folder edit: its configuration, and its own check of the text (a
    // refusal shows its own message).
    virtual void ConfiguraArquivo(int controle, const SConfigArquivo& config) = 0;
    virtual bool ConsisteArquivo(int controle) = 0;
    // The customer lookup edit: bound to the customers file of the company,
    // positioned on a customer found by its pointer (0: no record).
    virtual void ConfiguraCliente(int controle, const std::string& empresa, uint16_t usuario, int32_t sessao,
                                  const std::string& arquivo, int estatico) = 0;
    virtual void SetPosicaoCliente(int controle, int32_t ponteiro) = 0;
    // Ends the modal dialog with `resultado` (IDOK, IDCANCEL).
    virtual void Fecha(int resultado) = 0;
};

// The dialogs' common part: the resource number, the opening and the ends.
class CVendaroDialogoLogica {
public:
    virtual ~CVendaroDialogoLogica() = default;
    virtual int Recurso() const = 0;
    virtual const char* Legenda() const = 0;
    virtual void OnInitDialog(ITelaDialogo& tela) = 0;
    virtual void OnOK() {
        if (m_tela) m_tela->Fecha(IDOK);
    }
    virtual void OnCancel() {
        if (m_tela) m_tela->Fecha(IDCANCEL);
    }

protected:
    ITelaDialogo* m_tela = nullptr;
};

// ---------------------------------------------------------------- 122: pending coupons

namespace ctlcons {
inline constexpr int Cupons = 1188, Itens = 1240, Parcelas = 1061, Cheques = 1078, Cliente = 1005, Data = 1237,
                     Numero = 1238, Base = 1239, Condicao = 1243, Impressora = 1178;
}
inline constexpr const char* kClienteNaoIdentificado = "<Cliente não Identificado>";

class CVendaroConsMov : public CVendaroDialogoLogica {
public:
    explicit CVendaroConsMov(CZTAppInfo& appInfo) : m_appInfo(appInfo) {}
    int Recurso() const override { return 122; }
    const char* Legenda() const override { return "ECF Duplano - Consulta de Movimentos"; }
    static const std::vector<SColunaLista>& Colunas(int lista);
    void OnInitDialog(ITelaDialogo& tela) override;
    // The coupon list's change notification for row `linha`; the change is
    // always allowed.
    void OnSelecionaCupom(int linha);
    const std::vector<int32_t>& Registros() const { return m_registros; }

private:
    std::string NomeCliente(int32_t ponteiro);
    CZTAppInfo& m_appInfo;
    std::vector<int32_t> m_registros;
};

// ---------------------------------------------------------------- 127: COO log

class CVendaroConsultaLog : public CVendaroDialogoLogica {
public:
    explicit CVendaroConsultaLog(CZTAppInfo& appInfo) : m_appInfo(appInfo) {}
    int Recurso() const override { return 127; }
    const char* Legenda() const override { return "ECF Duplano - Consulta do Log de COO"; }
    static const std::vector<SColunaLista>& Colunas();
    void OnInitDialog(ITelaDialogo& tela) override;
    void CarregaDescricaoUltimoCOO();

private:
    CZTAppInfo& m_appInfo;
};

// "hhmmss" as "hh:mm:ss" (93005 gives "09:30:05", 0 "00:00:00").
std::string FormataHoraLog(int32_t hhmmss);

// ---------------------------------------------------------------- 120: promissory note

namespace ctlcnf {
inline constexpr int Data = 1225, Numero = 1226;
}
inline constexpr const char* kTextoDataMaior = "Data maior que data atual.";

class CVendaroCNFVinculado : public CVendaroDialogoLogica {
public:
    CVendaroCNFVinculado() = default;
    int Recurso() const override { return 120; }
    const char* Legenda() const override { return "Tovra ECF Duplano - Nota Promissória"; }
    void SetDocumento(CVendaroDoc* documento) { m_documento = documento; }
    void OnInitDialog(ITelaDialogo& tela) override;
    void OnOK() override;
    // EN_UPDATE of 1226 and EN_KILLFOCUS of 1225.
    void OnAlteraNumero();
    void OnSaiData();
    int32_t Numero() const { return m_numero; }

private:
    CVendaroDoc* m_documento = nullptr;
    int32_t m_numero = 0;
};

// ---------------------------------------------------------------- 114: Sintegra

namespace ctlsin {
inline constexpr int MesAno = 1164, Pasta = 1165, RazaoSocial = 1149, Rua = 1150, Numero = 1155, Complemento = 1156,
                     Bairro = 1151, Municipio = 1152, CEP = 1157, Fax = 1158, Telefone = 1153, Contato = 1154;
}
inline constexpr const char* kRotuloPastaSintegra = "(JQCSintegra) Geração arquivos Sintegra";

// The Sintegra parameters of a control record (the postal code as its digits).
_REG_JQIMP_PARAMETROS_SINTEGRA ParametrosSintegra(const REG_DPL_CONTROLE& controle);
// "Sintegra" + the digits of the month's "mm/aa" + the serial + ".txt";
// empty for a month outside the calendar.
std::string NomeArquivoSintegra(WORD mesAno, const std::string& serie);
// A serial that can be part of a file name: letters and digits only.
bool SerieValidaParaArquivo(const std::string& serie);

class CVendaroSintegraMFD : public CVendaroDialogoLogica {
public:
    explicit CVendaroSintegraMFD(CZTAppInfo& appInfo) : m_appInfo(appInfo) {}
    int Recurso() const override { return 114; }
    const char* Legenda() const override { return "Tovra ECF - Sintegra - Impressoras Térmicas"; }
    void OnInitDialog(ITelaDialogo& tela) override;
    void OnOK() override;
    // Whether "&Aplicar" may write a file: the serial was read, is the bound
    // one and fits in a file name.
    bool PodeAplicar() const { return m_podeAplicar; }

private:
    CZTAppInfo& m_appInfo;
    std::string m_serie;
    bool m_podeAplicar = false;
};

// ---------------------------------------------------------------- 111: commercial integration

namespace ctlnf {
inline constexpr int Numero = 1135, Cliente = 1136, Valor = 1137, NomeCliente = 1138, Localizar = 1139;
}
inline constexpr const char* kLegendaNotaFiscal = "Tovra ECF - Duplano - Nota Fiscal";

class CVendaroIntegraFT : public CVendaroDialogoLogica {
public:
    explicit CVendaroIntegraFT(CZTAppInfo& appInfo) : m_appInfo(appInfo) {}
    int Recurso() const override { return 111; }
    const char* Legenda() const override { return "Tovra ECF Duplano - Integração Comercial"; }
    void OnInitDialog(ITelaDialogo& tela) override;
    void OnOK() override;
    void OnLocalizarCupom();
    void LimpaCupom();
    bool GeraNotaFiscal(int32_t cliente);

    const REG_DPL_CX_CC& Cupom() const { return m_cupom; }
    int32_t NumeroCupom() const { return m_numero; }

private:
    void MostraMembros();
    CZTAppInfo& m_appInfo;
    int32_t m_numero = 0;
    REG_DPL_CX_CC m_cupom{};
    std::vector<REG_DPL_CX_CI> m_itens;
    std::vector<REG_DPL_CX_CP> m_parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> m_cheques;
    bool m_marcaFalhou = false;
    // The customer the coupon was already invoiced to when the bridge
    // refused a request for another one (0 otherwise).
    int32_t m_clienteFaturado = 0;
};
