#pragma once
// The free text at the foot of a closed coupon, as a pure function of the sale
// and of what the store and the printer answered for it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "platform/win/WinTypes.h"

// The longest foot text the printer takes.
inline constexpr size_t kTamanhoTextoFechamento = 1048;

// One instalment line: the instalment and the payment form it names (absent
// when the form could not be read: the instalment is then left out).
struct ParcelaTextoFechamento {
    REG_DPL_CX_CP parcela{};
    std::optional<REG_DPL_FORMAPGTO> forma;
};

struct EntradaTextoFechamento {
    REG_DPL_CONTROLE controle{};
    REG_DPL_CX_CC cupom{};
    std::vector<REG_DPL_CX_CI> itens;
    std::string md5;                          // digest of the program list
    std::string quebraLinha = "\n\r";
    int32_t numeroPreVenda = 0;
    WORD campoECF126 = 0;                     // the till's ECF record, 16-bit at 126
    std::string cnpjImpressora;               // as the printer reports it
    std::string linhaTributos;                // "Total aprox. de impostos: R$ ...\n"
    std::optional<REG_DPL_VENDEDORES> vendedor;   // found by the seller field's text
    std::optional<REG_DPL_CLIENTES> cliente;      // the header's customer, when read
    bool formaTEFPaga = false;
    std::vector<ParcelaTextoFechamento> parcelas;
    std::string mensagem;                     // the closing message's text
};

// The foot text (at most kTamanhoTextoFechamento characters). With a seller,
// `cupom.iPonteiroVendedor` is set from it, so the caller passes the header it
// keeps and copies it back.
std::string MontaTextoFechamento(EntradaTextoFechamento& entrada);

// ICMS and ISS totals of the sale's items by rate (money, ten-thousandths).
void TotalizaAliquotasItens(const std::vector<REG_DPL_CX_CI>& itens, CURRENCY& icms, CURRENCY& iss);

// "Total aprox. de impostos: R$ %s\n" for the four amounts of the coupon.
std::string LinhaTributosAproximados(int64_t imposto, int64_t pis, int64_t cofins, int64_t adicional);
