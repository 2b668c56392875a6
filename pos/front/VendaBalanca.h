#pragma once
// The scale sale: the scale port, dialog 163's run and the weighed item (a
// product, a service or a kit's components) sold through the printer's text
// form. It reaches the sales screen only through ITelaVendaBalanca: the
// form's controls, the till's settings, the item fields' checks, the coupon's
// opening and its item list.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "platform/win/WinTypes.h"
#include "pos/store/VendaEmCurso.h"

class CVendaroBalanca;
class CZTAppInfo;
class IControlesItem;
class ITelaFormulario101;
struct REG_ITEM_VENDA_TEXTO;

// What the scale sale needs of the sales screen.
class ITelaVendaBalanca {
public:
    virtual ~ITelaVendaBalanca() = default;
    virtual ITelaFormulario101& Formulario() = 0;
    virtual CZTAppInfo& AppInfo() = 0;
    // The product and service lookups (none: the screen has no lookup controls).
    virtual IControlesItem* ControlesItem() = 0;
    // The product and service price tables the screen keeps when no lookup
    // names one.
    virtual WORD TabPrecoProduto() = 0;
    virtual WORD TabPrecoServico() = 0;
    // The IPI of one unit of the product on the screen, 4 decimals.
    virtual int64_t IpiUnitario() = 0;
    virtual void DefineIpiUnitario(int64_t ipi4) = 0;
    virtual bool Bloqueado() = 0;
    virtual bool CupomAberto() = 0;
    // The printer truncates (true) or rounds item totals.
    virtual bool ImpressoraTrunca() = 0;
    // A product (or a service) was sold in the coupon.
    virtual void MarcaVendido(bool servico) = 0;

    // The item fields.
    virtual bool VerificaGradesInformadas() = 0;
    virtual bool ExibeLimiteCredito() = 0;
    virtual void SetProdutoServico(int valor) = 0;
    virtual bool CalculaTotalItem() = 0;
    // The quantity check with the range of a weighed quantity.
    virtual bool ValidaQuantidadePesada() = 0;
    virtual bool ValidaValorUnitario(bool foca) = 0;
    virtual bool ValidaDescontoUnitario(bool foca) = 0;
    virtual void LimpaCamposItem(bool modoProduto) = 0;
    // An item refused: the sale ends when no coupon is open (nothing of the
    // weighed item stays staged), else the item fields are emptied.
    virtual void RecusaItemSemCupom() = 0;

    // The coupon.
    virtual bool IniciaVenda() = 0;
    virtual bool CancelaItemCupom(int numero) = 0;
    // The item joins the sale: item list, total and its tape lines.
    virtual void GuardaItem(const REG_ITEM_VENDA_TEXTO& texto, const REG_DPL_CX_CI& item) = 0;
    virtual void CancelaCupomFiscal() = 0;
};

class CVendaBalanca {
public:
    // `venda`: the till's sale in progress, whose credit warning the scale sale keeps.
    CVendaBalanca(ITelaVendaBalanca& tela, CVendaEmCurso& venda)
        : m_venda(venda), m_tela(tela), m_formulario(tela.Formulario()) {}

    ITelaVendaBalanca& Tela() { return m_tela; }

    // F12 and commands 32786 / 32788: dialog 163, then the item it returned.
    void OnVendaBalanca();
    // Runs dialog 163 over its logic: true when it closed with OK. Unset: no dialog.
    std::function<bool(CVendaroBalanca&)> executaBalanca;
    // Sells the weighed item the dialog returned (tests replace the sale). Unset: VendeItemBalanca.
    std::function<void(const REG_DPL_CX_CI&)> vendeItemBalanca;

    // ---- The scale port
    // Kesban's handle of the scale port; portaBalancaAberta says it is open.
    void* balanca = nullptr;
    bool portaBalancaAberta = false;
    // Opens the scale named by "Porta" (HKLM kChaveBalancaTovra) while it is
    // closed: three failed openings ask the operator (No by default), a
    // failed test reading asks at once. True when the scale is open.
    bool LePesoBalanca();
    // Closes the port and ends Kesban's scale (the screen closes); `rastro`
    // is told first when the port was open.
    void FechaBalanca(const std::function<void()>& rastro);

    // ---- The weighed item
    // The scale dialog's item (quantity, unit value, total and product):
    // sells it as product, service or kit through the printer's text form.
    bool VendeItemBalanca(const REG_DPL_CX_CI& item);
    // Without `carregaProduto` the screen's item fields (and its product or
    // service choice) are sold as they stand.
    bool VendeItemBalanca(const REG_DPL_CX_CI& item, bool carregaProduto);
    bool VendeKitBalanca(const REG_DPL_PRODUTOS& kit);
    // What selling `quantidade4` (4 decimals) of the kit charges, as
    // VendeKitBalanca computes it without a discount: the sum of its
    // components' totals (4 decimals) at the screen's price table.
    int64_t TotalKitBalanca(uint32_t kit, int64_t quantidade4);
    // What the scale item on the screen charges (4 decimals).
    int64_t TotalItemBalanca(bool kit, const REG_DPL_PRODUTOS& produto);
    void GuardaItemBalanca(const REG_ITEM_VENDA_TEXTO& texto, const REG_DPL_CX_CI& item);

private:
    // Phases of the scale item sale (VendeItemBalanca).
    struct SItemBalanca;
    bool PodeVenderItemBalanca();
    bool CarregaProdutoBalanca(const REG_DPL_CX_CI& leitura, bool carregaProduto, REG_DPL_PRODUTOS& produto);
    bool AutorizaDescontoBalanca();
    bool MontaProdutoBalanca(const REG_DPL_CX_CI& leitura, SItemBalanca& venda);
    bool MontaServicoBalanca(SItemBalanca& venda);
    bool ImprimeItemBalanca(SItemBalanca& venda);
    bool ConfereCupomAposItemBalanca();
    bool EnviaItemBalanca(const SItemBalanca& venda);
    // Phases of the scale kit sale (VendeKitBalanca).
    struct SKitBalanca;
    struct SComponenteKit;
    // The kit's table, IPI rule, till state and components; its quantity and
    // discount are the caller's.
    void PreparaKitBalanca(uint32_t kit, SKitBalanca& k, std::vector<REG_DPL_COMP_KIT_PRODUTOS>& componentes);
    bool MontaComponenteKitBalanca(const SKitBalanca& k, const REG_DPL_COMP_KIT_PRODUTOS& c,
                                   SComponenteKit& componente);
    void CalculaComponenteKitBalanca(const SKitBalanca& k, const REG_DPL_COMP_KIT_PRODUTOS& c,
                                     const REG_DPL_PRODUTOS& p, const REG_DPL_TAB_PRECO_PRO_ITENS& preco,
                                     SComponenteKit& componente);
    bool ConfereComponenteKitBalanca(const SKitBalanca& k, const SComponenteKit& componente);
    // The item's price table: the lookup's, else the screen's.
    WORD TabelaProduto();
    WORD TabelaServico();

    // The sale in progress: its credit warning (limiteCreditoAvisado) is
    // shown once per coupon, and every end of a coupon clears it.
    CVendaEmCurso& m_venda;
    ITelaVendaBalanca& m_tela;
    ITelaFormulario101& m_formulario;
};
