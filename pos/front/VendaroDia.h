#pragma once
// The fiscal day's dialogs without a window: the day opening (108), the cash
// supply (105) and withdrawal (106), the printer information (117) and the
// Mapa Resumo (123). Each speaks to its window through ITelaDialogoDia (the
// controls by number); the window (VendaroDiaQt.cpp) or a test's fake runs it
// through an ExecutaDialogoDia, so the logic needs no screen. Also here: the
// input lock held by the day closing, the clock rule of the Z reduction and
// the building of a Mapa Resumo from the printer's Z data.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "platform/win/Library.h"
#include "platform/win/WinTypes.h"
#include "pos/store/PerguntaRepeticao.h"
#include "printer/core/Registros.h"
#include "suite/nuvrel/BibliotecaNuvrel.h"

class CVendaroFormViewLogica;

// Control numbers of the fiscal day's dialogs.
namespace ctlDia {
inline constexpr int Valor = 1095, Disponivel = 1299;
inline constexpr int Impressora = 1195, EmiteCheque = 1196, Serie = 1197, Firmware = 1198, Tipo = 1199,
                     Caixa = 1200, Loja = 1207, Truncamento = 1201, HorarioVerao = 1202, DataHoraAtual = 1203,
                     DataUltimaZ = 1204, UltimoCOO = 1205, DescricaoUltimoCOO = 1206;
inline constexpr int Modelo = 1178, DataMovimento = 1246, ReducaoZ = 1247, Acrescimos = 1248, ImpostoICMS = 1249,
                     VendaLiquida = 1250, GrandeTotal = 1251, Isentas = 1252, COOInicial = 1253,
                     SubstTributaria = 1254, VendaBruta = 1255, ImpostoISS = 1256, Cancelamento = 1257,
                     Desconto = 1258, NaoIncidencia = 1259, COOFinal = 1260, Aliquota = 1261, Lista = 1188,
                     Alterar = 1234, OK = 1;
}

// A dialog's window as its logic sees it. Texts are CP1252.
class ITelaDialogoDia {
public:
    virtual ~ITelaDialogoDia() = default;
    virtual void SetTexto(int controle, const std::string& texto) = 0;
    virtual std::string GetTexto(int controle) = 0;
    virtual void Habilita(int controle, bool habilita) = 0;
    // The list view of the Mapa Resumo (rows of column texts).
    virtual void LimpaLista(int /*controle*/) {}
    virtual void AdicionaLinha(int /*controle*/, const std::vector<std::string>& /*colunas*/) {}
    virtual std::vector<std::vector<std::string>> Linhas(int /*controle*/) { return {}; }
    virtual int LinhaSelecionada(int /*controle*/) { return -1; }
    virtual void SetLinha(int /*controle*/, int /*linha*/, const std::vector<std::string>& /*colunas*/) {}
    // Ends the modal run with this result (IDOK, IDCANCEL).
    virtual void Fecha(int resultado) = 0;
    // Gives the focus to a control.
    virtual void Foca(int /*controle*/) {}
};

class CDialogoDia {
public:
    virtual ~CDialogoDia() = default;
    virtual int Id() const = 0;
    virtual std::string Legenda() const = 0;
    virtual void OnInitDialog() {}
    virtual void OnOK() = 0;
    void SetTela(ITelaDialogoDia* tela) { m_tela = tela; }
    ITelaDialogoDia& Tela() { return *m_tela; }

protected:
    void EndDialog(int resultado) { m_tela->Fecha(resultado); }

private:
    ITelaDialogoDia* m_tela = nullptr;
};

// Runs a dialog modally: gives it a screen, calls OnInitDialog, returns the
// result its OK or Cancel ended with.
using ExecutaDialogoDia = std::function<int(CDialogoDia&)>;

// Money of a value edit (4 implied decimals, 2 typed) and back ("50,00"):
// the suite's one reading of a typed value; 0 for a text it refuses.
int64_t ValorDoTexto(const std::string& texto);
// The value typed in a dialog's value edit: false, after the refusal's box
// and with the focus on the field, when the text does not read as a value.
bool LeValorCampo(ITelaDialogoDia& tela, int controle, int64_t& valor);
std::string TextoDoValor(int64_t valor4, int casas = 2);

// ---------------------------------------------------------------- day opening (108)

class CVendaroAberturaDia : public CDialogoDia {
public:
    CVendaroAberturaDia(CVendaroFormViewLogica& tela, ExecutaDialogoDia executa)
        : m_vista(tela), m_executa(std::move(executa)) {}
    int Id() const override { return 108; }
    std::string Legenda() const override { return "Tovra ECF - Duplano - Abertura do Dia"; }
    // 1 when the day is already open, 2 when the movement date cannot be
    // read, else the dialog's result.
    int Executa();
    void OnOK() override;

private:
    CVendaroFormViewLogica& m_vista;
    ExecutaDialogoDia m_executa;
    // Whether this dialog opened the day on the printer (its OK then only
    // retries the opening cash).
    bool m_abriuDia = false;
};

// The daylight-saving question for the printer's state and date against the
// company's start and end dates: 1 "sair", 2 "entrar", 0 none.
int PerguntaHorarioVerao(bool emHorarioVerao, WORD data, WORD inicio, WORD fim);

// ---------------------------------------------------------------- supply (105) and withdrawal (106)

class CVendaroSuprimento : public CDialogoDia {
public:
    explicit CVendaroSuprimento(CVendaroFormViewLogica& tela) : m_vista(tela) {}
    int Id() const override { return 105; }
    std::string Legenda() const override { return "Tovra ECF - Duplano - Suprimento"; }
    void OnOK() override;

private:
    CVendaroFormViewLogica& m_vista;
};

class CVendaroSangria : public CDialogoDia {
public:
    explicit CVendaroSangria(CVendaroFormViewLogica& tela) : m_vista(tela) {}
    int Id() const override { return 106; }
    std::string Legenda() const override { return "Tovra ECF - Duplano - Sangria"; }
    void OnInitDialog() override;
    void OnOK() override;

private:
    CVendaroFormViewLogica& m_vista;
    // The available cash shown, once the printer's totals were read.
    bool m_disponivelLido = false;
    int64_t m_disponivel = 0;
};

// A withdrawal above the available cash: the warning that names both
// amounts ("%s" the value, then the available cash) and asks to go on.
inline constexpr const char* kTextoSangriaAcimaDisponivel =
    "O valor a retirar (%s) é maior que o valor disponível no caixa (%s).\n\n"
    "Confirma a sangria? Um supervisor deve autorizá-la.";

// A printer amount text as it comes: the rightmost comma is the decimal
// separator, without a comma the leftmost point is; other non-digits dropped.
int64_t ValorTextoImpressora(const std::string& texto);

// ---------------------------------------------------------------- printer information (117)

class CVendaroInfImpres : public CDialogoDia {
public:
    // Without the utility library (nullptr) the last COO's kind has no description.
    CVendaroInfImpres(CVendaroFormViewLogica& tela, const CBibliotecaNuvrel* nuvrel)
        : m_vista(tela), m_nuvrel(nuvrel) {}
    int Id() const override { return 117; }
    std::string Legenda() const override { return "Tovra ECF Duplano - Informações Impressora"; }
    void OnInitDialog() override;
    void OnOK() override { EndDialog(IDOK); }

private:
    CVendaroFormViewLogica& m_vista;
    const CBibliotecaNuvrel* m_nuvrel;
};

// ---------------------------------------------------------------- Mapa Resumo (123)

class CVendaroMapaResumo : public CDialogoDia {
public:
    explicit CVendaroMapaResumo(CVendaroFormViewLogica& tela) : m_vista(tela) {}
    int Id() const override { return 123; }
    std::string Legenda() const override { return "Mapa Resumo"; }
    // The day to show at start (0: today, nothing loaded).
    void SetDataInicial(WORD dia) { m_dataInicial = dia; }
    void OnInitDialog() override;
    void OnOK() override;
    // The date edit left: loads that day.
    void OnKillFocusData();
    void OnSelecionaLinha();
    void OnAlterar();
    void CarregaData(WORD dia);
    bool Editavel() const { return m_editavel; }
    uint16_t Registro() const { return m_registro; }

private:
    void Habilita(bool habilita);
    void LimpaCampos();
    void NovoMapa(WORD dia);
    CVendaroFormViewLogica& m_vista;
    WORD m_dataInicial = 0;
    // The day whose figures the fields and rows hold (0: none).
    WORD m_diaCarregado = 0;
    uint16_t m_registro = 0;
    bool m_bloqueado = false;
    bool m_editavel = false;
};

