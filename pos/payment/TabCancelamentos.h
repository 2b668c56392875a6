#pragma once
// The page "Cancelamentos (F8)" of the control panel (dialog 158) apart from
// any window: the coupon's items, item or coupon mode, and OK, which writes
// the chosen action and item number into the sale and ends the panel. The
// radios 1062 and 1063 speak "1" (marked) and "0" through the window's texts.
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"

class CPainelControle;
class IJanelaControles;

inline constexpr int kCanLista = 1061, kCanItem = 1062, kCanCupom = 1063, kCanNumero = 1064, kCanOK = 1;

struct SLinhaItemCancelamento {
    int icone = 0;                 // 0 normal, 1 cancelled
    std::string item, descricao, quantidade, valor;
};

class CTabCancelamentos {
public:
    CTabCancelamentos(IJanelaControles& janela, CPainelControle& painel, const REG_DPL_CONTROLE& controle);

    // The rows of the list, one per item of the sale (the last is scrolled
    // into view by the window).
    std::vector<SLinhaItemCancelamento> OnInitDialog();
    SLinhaItemCancelamento InsereItem(const REG_DPL_CX_CI& item, size_t linha);
    // `linhaSelecionada`: the list's selection (-1 none).
    void OnItem(int linhaSelecionada);
    void OnCupom();
    void OnItemChanged(int linha, bool selecionada);
    void AtualizaModo();
    bool OnOK();
    void OnCancelar();

    // "A cancellable coupon exists": open, or the last document a fiscal coupon.
    bool CupomCancelavel() const { return m_cupomCancelavel; }

private:
    void Radios(bool item);

    IJanelaControles& m_janela;
    CPainelControle& m_painel;
    const REG_DPL_CONTROLE& m_controle;
    bool m_modoItem = true;
    bool m_cupomCancelavel = false;
    size_t m_quantidadeItens = 0;
};
