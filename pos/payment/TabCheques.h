#pragma once
// The page "Cheques (F12)" of the control panel (dialog 104) apart from any
// window: the cheque instalments of the sale, their cheques, the form of one
// cheque, add, alter, remove, read from the reader, print, and OK, which
// hands over to the instalments page. The date field 1010 speaks its day
// number in decimal through the window's texts.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"

class CPainelControle;
class IJanelaControles;

inline constexpr int kChqParcelas = 1061, kChqCheques = 1078, kChqBanco = 1079, kChqAgencia = 1064,
                     kChqConta = 1080, kChqNumero = 1081, kChqSerie = 1008, kChqData = 1010, kChqValor = 1082,
                     kChqResidual = 1083, kChqFone = 1017, kChqCidade = 1084, kChqFavorecido = 1085,
                     kChqTitular = 1086, kChqCPF = 1087, kChqMensagem = 1088, kChqLeitura = 1244,
                     kChqImprimir = 1091, kChqAdicionar = 1090, kChqAlterar = 1089, kChqRemover = 1003, kChqOK = 1;

// The bank codes of 1079, in list order.
const std::vector<std::string>& BancosCheque();
// (TEF use, kind) of a cheque instalment: (0, 2), (1, 3) or (2, 4); plain: (0, 2).
bool ParcelaCheque(const REG_DPL_CX_CP& parcela);
bool ParcelaChequeSimples(const REG_DPL_CX_CP& parcela);

struct SLinhaParcelaCheque {
    int indice = 0;                // the instalment's index in the sale
    std::string parcela, vencimento, valor;
};

class CTabCheques {
public:
    // `confirmaParcelas` / `cancelaParcelas`: the instalments page's confirm
    // (cheques confirmed, then its OK) and cancel.
    CTabCheques(IJanelaControles& janela, CPainelControle& painel, const REG_DPL_CONTROLE& controle,
                std::function<void()> confirmaParcelas, std::function<void()> cancelaParcelas);

    void OnInitDialog();
    // The rows of the instalments list; the first one's cheques are shown.
    std::vector<SLinhaParcelaCheque> OnShowWindow();
    // The rows of the cheques list (12 columns) of that instalment.
    std::vector<std::vector<std::string>> MostraCheques(int indiceParcela);
    void OnChequeChanged(int linha);
    bool LeFormulario(REG_DPL_CX_CP_CHQ& cheque);
    void LimpaFormulario();
    bool SaldoParcela(int indiceParcela, int64_t& residual);
    // `indiceParcela`: the instalment of the selected row of 1061 (-1 none).
    void OnAdicionar(int indiceParcela);
    void OnAlterar();
    void OnRemover();
    void OnLeituraCheques();
    void OnImprimirCheque();
    bool OnOK();
    void OnCancel();

    int ChequeAtual() const { return m_cheque; }
    const std::vector<std::vector<std::string>>& LinhasCheques() const { return m_linhasCheques; }

private:
    // The cheque's value as typed, read as the value edits read it; false,
    // after the refusal box with the field focused, for a text that does not read.
    bool ValorDigitado(int64_t& valor);
    int IndiceNaVenda(int parcela, int posicao) const;

    IJanelaControles& m_janela;
    CPainelControle& m_painel;
    const REG_DPL_CONTROLE& m_controle;
    std::function<void()> m_confirmaParcelas, m_cancelaParcelas;
    int m_parcela = -1;
    int m_cheque = -1;
    std::vector<std::vector<std::string>> m_linhasCheques;
};
