#pragma once
// The summary closing (dialog 125 "Finalização da Venda - Resumido") and its
// card choice (dialog 171), apart from any window. The operator types amounts
// in 1270 and gives each to a kind by a letter; "Finaliza (F9)" turns them
// into the sale's instalments, its cheque and the header's totals.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "platform/win/WinTypes.h"

class IJanelaControles;
class IVendaroTelaVenda;

// Control numbers of dialog 125.
inline constexpr int kResTotalPagar = 1266, kResTotalPago = 1267, kResFalta = 1268, kResTroco = 1269,
                     kResValor = 1270, kResDinheiro = 1271, kResCheque = 1272, kResCartao = 1273,
                     kResTicket = 1274, kResVale = 1275, kResDesconto = 1276, kResFinaliza = 1234,
                     kResNomeCartao = 1286, kResRotuloVale = 1293;
// Control numbers of dialog 171.
inline constexpr int kCarListaCartoes = 1280, kCarConfirmar = 1279, kCarCancelar = 1108;

// The kinds of the summary closing, in the order the first mark wins and the
// instalments are built.
enum class ETipoResumido { Dinheiro = 0, Cheque, Cartao, Ticket, Vale, Desconto };

// The special-discount right: the session user's right 8, or a supervisor's
// (the sales screen's authorisation dialog, which works on a copy of the
// session record). False after the refusal's message.
bool PermiteDescontoEspecial(IVendaroTelaVenda& tela, const REG_DPL_CONTROLE& controle, HWND janela);
// The discount limit of the control record: true when the items discount
// plus `desconto` stay within it; `subtotal` is the total to pay before the
// special discount (the base of a percent limit with the items discount).
// False after "Valor total de descontos superior ao limite de descontos.".
bool DescontoDentroDoLimite(const REG_DPL_CONTROLE& controle, int64_t subtotal, int64_t descontoItens,
                            int64_t desconto, HWND janela);
// The limit in money for that subtotal and items discount.
int64_t LimiteDesconto(const REG_DPL_CONTROLE& controle, int64_t subtotal, int64_t descontoItens);

// The largest amount every printer brand takes in one payment, as the till
// sends it grouped ("9.999.999,99": Daruma's amount field holds 12
// characters, Epson's 13, the Bematech family's 14). Four decimals.
inline constexpr int64_t kMaiorValorPagamento = 99999999900;
// Money typed in a payment field (the summary closing's value, the
// instalment's value and cash received): the one money reading with two
// decimals, from 0,00 to kMaiorValorPagamento. False for anything else.
bool LeValorPagamento(const std::string& texto, int64_t& valor);
// Its refusal at the field: the invalid-value box, naming the range.
void RecusaValorPagamento(const std::string& texto);

// Change this large or larger is asked before the closing takes it: cash
// handed over in banknotes leaves less change than the largest note
// (R$ 200,00), so more is most likely a slip of the keys ("9.999.999,99"
// for a 4,46 coupon) that the printer would keep for good. Four decimals.
inline constexpr int64_t kTrocoAConfirmar = 2000000;
// True when `troco` is below that, or the operator confirms it (the box's
// default answer is No).
bool ConfirmaTroco(int64_t troco, HWND janela);

class CFinalizaResumido {
public:
    // `escolheCartao` runs the card choice on the sales screen: true with a
    // form code (or -1 when none was selected) on OK, false on Cancel.
    using EscolheCartao = std::function<bool(int32_t& codigoForma)>;
    CFinalizaResumido(IJanelaControles& janela, IVendaroTelaVenda& tela, const REG_DPL_CONTROLE& controle,
                      EscolheCartao escolheCartao);

    void OnInitDialog();
    void OnChangeValor();      // change of 1270
    void RecalculaTotais();
    bool OnFinaliza();         // 1234 and F9: true when the dialog ended with OK

    int64_t Valor(ETipoResumido tipo) const { return m_valores[static_cast<int>(tipo)]; }
    int64_t TotalPagar() const { return m_totalPagar; }
    int64_t Falta() const { return m_falta; }
    int64_t Troco() const { return m_troco; }

    // Colours of the value texts (0xRRGGBB) by control; -1 for the default.
    static int32_t CorTexto(int controle);

private:
    void Mostra();
    void DefineValor(ETipoResumido tipo, int64_t valor);

    IJanelaControles& m_janela;
    IVendaroTelaVenda& m_tela;
    const REG_DPL_CONTROLE& m_controle;
    EscolheCartao m_escolheCartao;
    REG_DPL_FORMAPGTO m_formaCartao{};
    uint16_t m_registroCartao = 0;
    std::array<int64_t, 6> m_valores{};
    int64_t m_totalPagar = 0, m_totalPago = 0, m_falta = 0, m_troco = 0;
};

// Typing rules of 1270: the text as shown after a change, and the kind
// marked (-1 when none). "12cd" gives "0,12" and cash.
struct SValorDigitado {
    std::string texto;
    int tipo = -1;
};
SValorDigitado InterpretaValorDigitado(const std::string& digitado);

class CFinalizaResumidoCartoes {
public:
    CFinalizaResumidoCartoes(IJanelaControles& janela, IVendaroTelaVenda& tela, const REG_DPL_CONTROLE& controle);
    // The names of the card forms of file 38, in file order (the list's rows).
    std::vector<std::string> OnInitDialog();
    // 1279 and F8, with the list's selection (-1 none): true when it ended with OK.
    bool OnConfirmar(int32_t linha);
    // The selected form's code, or -1 with no row or a row past the end.
    int32_t GetFormaSelecionada() const;

private:
    IJanelaControles& m_janela;
    IVendaroTelaVenda& m_tela;
    const REG_DPL_CONTROLE& m_controle;
    int32_t m_selecionado = -1;
    std::vector<REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO> m_cartoes;
};
