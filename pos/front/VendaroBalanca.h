#pragma once
// The scale dialog (dialog 163, "Tovra ECF - Duplano - Venda com Balança")
// without a window: the page "Retaguarda" (118) decodes a back-office scale's
// label barcode, the page "Frente de Caixa" (119) reads a product's weight
// from the scale on the till's own serial port. Both turn their entry into
// quantity, unit value and total; "Vender Item" closes with the item record
// that the sales screen sells. The window (VendaroBalancaQt.cpp) implements
// ITelaBalanca and forwards keys, focus losses and text changes here.
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"

class CVendaBalanca;
class CVendaroDados;
struct _REG_POSICAO_PRODUTOPS;

// The scale's installation settings (HKLM): "Porta" ("COMn"), "Modelo" and
// "Capacidade" (the heaviest weight it takes, in kg, "15" or "15,000", read by
// LeCapacidadeKg; when missing or empty, the model's default; any other text
// is an error, never a default).
inline constexpr const char* kChaveBalancaTovra = "Software\\ZT Rezoruvi\\Tovra ECF\\Balança\\";

inline constexpr const char* kTituloBalanca = "Tovra ECF - Duplano - Venda com Balança";
inline constexpr const char* kTextoUnidadeNaoKg = "Produto com Unidade de Medida diferente de Kg";
inline constexpr const char* kTextoBalancaInacessivel = "Não é possivel acessar a Balança";
inline constexpr const char* kTextoPesoZerado = "Balança com Peso Zerado";
inline constexpr const char* kTextoPesoInvalido = "A balança enviou um peso que não é um número: \"%s\"";
inline constexpr const char* kTextoPesoAcimaCapacidade = "Peso de %s kg acima da capacidade da balança (%s kg)";
inline constexpr const char* kTextoCapacidadeInvalida =
    "A Capacidade da Balança gravada (\"%s\") não é um peso em kg maior que zero: corrija-a na configuração da "
    "impressora. Nenhum peso é aceito até lá.";

// Control numbers of dialog 163 and its pages.
namespace ctlbal {
inline constexpr int Abas = 1223, VenderItem = 1121, LimpaTela = 1123, TrocaBalanca = 1224, Cancelar = 1122;
inline constexpr int PaginaRetaguarda = 118, PaginaFrenteCaixa = 119;
inline constexpr int RotuloCodigo = 1112, RotuloValorUnitario = 1117, RotuloQuantidade = 1118, RotuloTotal = 1119;
// "Retaguarda"
inline constexpr int RtgCodigo = 1212, RtgDescricao = 1213, RtgValorUnitario = 1215, RtgQuantidade = 1216,
                     RtgTotal = 1217;
// "Frente de Caixa"
inline constexpr int FcxCodigo = 1218, FcxDescricao = 1219, FcxValorUnitario = 1220, FcxQuantidade = 1221,
                     FcxTotal = 1222;
}  // namespace ctlbal

enum class ETeclaBalanca { Enter, F7, F9, Insert, F12, Esc, Outra };

// Dialog 163 as its logic sees it. Value fields hold 8-decimal values and
// show a number of decimals. Control numbers are unique over both pages.
class ITelaBalanca {
public:
    virtual ~ITelaBalanca() = default;
    virtual void SetTexto(int controle, const std::string& texto) = 0;
    virtual std::string GetTexto(int controle) = 0;
    virtual void SetValor(int controle, int64_t valor8, int casas) = 0;
    virtual int64_t GetValor(int controle) = 0;
    virtual void Foca(int controle) = 0;
    // The sales screen's first (1) or second (2) display font.
    virtual void SetFonte(int controle, int fonte) = 0;
    // The tab control 1223.
    virtual void LimpaAbas() = 0;
    virtual void AdicionaAba(int indice, const std::string& rotulo) = 0;
    virtual void SelecionaAba(int indice) = 0;
    virtual int AbaSelecionada() = 0;
    virtual int QuantidadeAbas() = 0;
    // The product lookup 1218 (Rubesk's CEditProdutoDpl): company, user,
    // session, files 20, 21, 22, 23, 26, 27 and the control file, price
    // table, name label, F6 search.
    struct ConfigProduto {
        std::string empresa;
        uint16_t usuario = 0;
        int32_t sessao = 0;
        std::vector<std::string> arquivos;
        uint16_t tabela = 0;
        int rotulo = 0;
        bool utilizarF6 = false;
    };
    virtual void ConfiguraProduto(const ConfigProduto& config) = 0;
    // The product the lookup holds (pointer, 0 = none); position 0 forgets it.
    virtual uint32_t GetPosicaoProduto() = 0;
    virtual void SetPosicaoProduto(uint32_t ponteiro) = 0;
    // Ends the modal run with IDOK or IDCANCEL.
    virtual void Fecha(int resultado) = 0;
};

class CVendaroBalanca;

// Page "Retaguarda" (dialog 118): a back-office scale's label.
class CVendaroTabBalRTG {
public:
    explicit CVendaroTabBalRTG(CVendaroBalanca& dialogo) : m_dialogo(dialogo) {}
    void OnInitDialog() { LimpaTela(); }
    void LimpaTela();
    // Decodes the label: 13 characters, product code at 2-7, value at 8-12.
    void OnKillFocusCodigo();
    void OnChangeValorUnitario();
    // The page's key handler: true when the key was consumed.
    bool Tecla(ETeclaBalanca tecla);

private:
    CVendaroBalanca& m_dialogo;
};

// Page "Frente de Caixa" (dialog 119): a product weighed on the till's scale.
class CVendaroTabBalFCX {
public:
    explicit CVendaroTabBalFCX(CVendaroBalanca& dialogo) : m_dialogo(dialogo) {}
    // Binds the product lookup as the sales screen binds its own, then clears.
    void OnInitDialog();
    void LimpaTela();
    void OnKillFocusCodigo();
    // Reads the weight of `produto` into quantity, unit value and total;
    // false when no weight was taken (the page cleared, the operator told).
    bool LeBalanca(uint32_t produto);
    bool Tecla(ETeclaBalanca tecla);

private:
    // The steps of LeBalanca: a product outside the price table shown at
    // its own price; the scale read (false: no weight taken); the weight
    // with its unit value and total.
    void MostraSemPrecoNaTabela(CVendaroDados& dados, const std::string& empresa, uint32_t produto,
                                _REG_POSICAO_PRODUTOPS& posicao);
    bool LePeso(int64_t& quantidade4);
    void MostraPesado(CVendaroDados& dados, const std::string& empresa, uint32_t produto,
                      const REG_DPL_TAB_PRECO_PRO_ITENS& preco, int64_t quantidade4);

    CVendaroBalanca& m_dialogo;
};

class CVendaroBalanca {
public:
    explicit CVendaroBalanca(CVendaBalanca& venda) : m_venda(venda) {}

    // The window, set before OnInitDialog.
    void SetTela(ITelaBalanca* tela) { m_tela = tela; }
    ITelaBalanca& Tela() { return *m_tela; }
    // The scale sale: its port, the sales screen it reaches and the kit totals.
    CVendaBalanca& Venda() { return m_venda; }
    CVendaroTabBalRTG& Retaguarda() { return m_rtg; }
    CVendaroTabBalFCX& FrenteCaixa() { return m_fcx; }

    void OnInitDialog();
    void OnVenderItem();
    void OnLimpaTela();
    // F7 or the button "Limpa Tela": both pages cleared and the focus on the
    // shown page's code, where the next code is typed (a page's own F7
    // clears that page and does the same).
    void LimpaTelaComFoco();
    void OnTrocaBalanca();
    void OnCancelar();
    // A page became visible: its code field takes the focus.
    void OnPaginaMostrada(int indice);
    // Keys on the dialog itself (pagina -1) or on page 0 or 1: true when consumed.
    bool Tecla(ETeclaBalanca tecla, int pagina = -1);
    // The result record after OK (88 bytes); true.
    bool GetItem(REG_DPL_CX_CI* item) const;

    // What page 0 ("Retaguarda") or 1 ("Frente de Caixa") read: its product
    // pointer and grade-item positions (0), and the label's item total on
    // "Retaguarda". Each page keeps its own, so a reading on one page never
    // reaches the item sold from the other.
    REG_DPL_CX_CI& Item(int pagina) { return m_itensPaginas[pagina == 1 ? 1 : 0]; }
    // The sales screen's current product price table.
    uint16_t TabelaPreco() const;
    // How the last run ended (IDOK / IDCANCEL, 0 while open).
    int Resultado() const { return m_resultado; }

private:
    CVendaBalanca& m_venda;
    ITelaBalanca* m_tela = nullptr;
    CVendaroTabBalRTG m_rtg{*this};
    CVendaroTabBalFCX m_fcx{*this};
    REG_DPL_CX_CI m_itensPaginas[2] = {};
    // The result record: quantity (money), unit value and item total (8
    // decimals), product pointer, grade-item positions.
    REG_DPL_CX_CI m_item{};
    int m_resultado = 0;
};

// The label's value text as the page shows it: leading zeros dropped, at
// least three digits, ',' before the last two ("01234" -> "12,34",
// "00005" -> "0,05").
std::string TextoValorEtiqueta(const std::string& valor);
// Quantity of `total8` at unit price `preco8`, rounded half away from zero
// to 3 decimals, in 8 decimals; 0 for a price of 0.
int64_t QuantidadePorValor(int64_t total8, int64_t preco8);
// A "BP" model's weight: ',' three characters before the end ("01250" -> "01,250").
std::string PesoComVirgula(const std::string& peso);
// The weight text as the scale sent it, whole: digits only from a "BP"
// model (it sends grams), digits with at most one ',' or '.' between them
// from any other; its value in 4 decimals, or -1 ("1,2,5", "12a", "").
int64_t PesoLido(const std::string& peso, bool modeloBP);
// The installation's capacity ("Capacidade", kg, 4 decimals, LeCapacidadeKg);
// when none is set, the model's default (CapacidadePadraoBalanca); -1 when the
// setting holds a text that is no capacity: no weight may be taken then.
int64_t CapacidadeBalanca(const std::string& modelo);
