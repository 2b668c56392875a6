#pragma once
// The page "Parcelas (F9)" of the control panel (dialog 103) apart from any
// window: the payment condition, the special discount, the instalments it
// gives, the hand changes of one instalment, and OK, which writes the totals
// and the instalments into the sale and closes it (or hands over to the
// cheques page first). Through the window's texts the date field 1065 speaks
// its day number, the lookup edits 1010 and 1008 the condition's code and
// the payment form's record position, in decimal.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "pos/payment/CondicaoPagamento.h"

class CPainelControle;
class IJanelaControles;

inline constexpr int kParDescontoItens = 1070, kParSubtotal = 1069, kParDescontoEspecial = 1071,
                     kParTotalDescontos = 1072, kParCondicao = 1010, kParNomeCondicao = 1011, kParLista = 1061,
                     kParNumero = 1064, kParVencimento = 1065, kParValor = 1066, kParForma = 1008,
                     kParNomeForma = 1009, kParAlterar = 1003, kParRecebido = 1073, kParTroco = 1075,
                     kParAcrescimos = 1092, kParDescontos = 1093, kParTotalPagar = 1074, kParOK = 1;

struct SLinhaParcela {
    std::string parcela, vencimento, valor, forma;
};

class CTabParcelas {
public:
    // `finalizaVenda`: the sale closing of the sales screen.
    CTabParcelas(IJanelaControles& janela, CPainelControle& painel, const REG_DPL_CONTROLE& controle,
                 std::function<void()> finalizaVenda);

    void OnInitDialog();
    void CarregaCondicaoPagamento(uint16_t codigo);
    void PreencheLista();
    void AtualizaTotais();
    bool AplicaDescontoEspecial();
    static std::string MensagemErroParcela(int16_t codigo);
    void OnChangeDescontoEspecial();
    void OnKillFocusDescontoEspecial() { AplicaDescontoEspecial(); }
    void OnKillFocusCondicao();
    void OnItemChanged(int linha);
    void OnChangeValor();
    void OnChangeRecebido();
    void OnKillFocusRecebido();
    // The instalment's value left: a text that is no amount a printer takes
    // is refused there with the invalid-value box, the field back at the
    // instalment's value (the cash received with it).
    void OnKillFocusValor();
    bool OnAlterarParcela();
    bool OnOK();
    void OnCancel();
    // The cheques page's confirm: cheques confirmed, then OK.
    void ConfirmaCheques();
    // The panel's question about an old pre-sale answered Yes.
    void RecalculaParcelas();

    int ParcelaSelecionada() const { return m_linha; }
    bool EhUltimaParcela() const;
    const std::vector<SLinhaParcela>& Linhas() const { return m_linhas; }
    const std::vector<REG_DPL_CX_CP>& Registros() const { return m_registros; }
    CCondicaoPagamento& Condicao() { return m_condicao; }

private:
    int64_t Campo(int controle);
    void DefineCampo(int controle, int64_t valor4);
    int64_t DescontoEspecial();
    bool LeForma(uint16_t posicao, REG_DPL_FORMAPGTO& forma);
    bool DescartaChequesSemParcela();
    void SelecionaPrimeira();

    IJanelaControles& m_janela;
    CPainelControle& m_painel;
    const REG_DPL_CONTROLE& m_controle;
    std::function<void()> m_finalizaVenda;
    CCondicaoPagamento m_condicao;
    REG_DPL_CONDPGTO m_registroCondicao{};
    std::vector<REG_DPL_CX_CP> m_registros;
    std::vector<SLinhaParcela> m_linhas;
    std::map<uint16_t, REG_DPL_FORMAPGTO> m_formas;
    uint16_t m_codigoCondicao = 0;
    int m_linha = -1;
    bool m_descontoPermitido = false, m_chequesConfirmados = false, m_alteracaoAplicada = false;
    bool m_modoValor = true;
    // The sale's total to pay when the page opened: the subtotal (1069) every
    // discount of the page is measured from.
    int64_t m_subtotal = 0;
};
