#pragma once
// What every fiscal coupon of the scripted day was paid with, worked out
// from what its operator typed and the seed's payment forms (the central
// database's, as the seed loaded them), apart from the till's closing; then
// compared with the printer's journal, the stored coupon and its instalments
// and cheques (the central rows and their records) and the coupon's export.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pos/app/testing/CupomEsperado.h"
#include "pos/app/testing/JornalImpressoraTeste.h"

class CBaseCentral;

namespace pagamento_esperado {

// One amount typed in the summary closing's window: its kind's letter ('d'
// cash, 'c' cheque, 'r' card, 't' ticket, 'v' voucher, 's' the closing's
// discount) and its cents (-1: what is left to pay, as the step types it).
struct SDigitadoResumido {
    char tipo = 'd';
    int64_t centavos = -1;
};

// A coupon closed in that window: its step and what it typed, in order.
struct SFechamentoDigitado {
    std::string passo;
    std::vector<SDigitadoResumido> pagamentos;
};
// The day's and the soak's coupons closed in the summary window, in the
// order each step prints them (a step with two coupons has two rows).
const std::vector<SFechamentoDigitado>& FechamentosResumidos();

// The seed's payment forms and the summary closing's choice of them.
struct SFormaSeed {
    int ponteiro = 0;
    std::string nome, texto;   // Windows-1252, as printed and exported
    int tipo = 0;
};
struct SFormasSeed {
    std::map<int, SFormaSeed> porPonteiro;
    int dinheiro = 0, cheque = 0, ticket = 0, vale = 0, primeiroCartao = 0;
};
bool LeFormasSeed(CBaseCentral& base, const std::string& empresa, SFormasSeed* formas, std::string* erro);

// One instalment as it must be stored: its form (the seed's pointer and
// kind), value and received (cents), due day ("dd/mm/yyyy").
struct SParcelaEsperada {
    int forma = 0, tipo = 0;
    int64_t valor = 0, recebido = 0;
    std::string vencimento;
};
// One cheque: its value (cents), the instalment it pays (from 1), the day it
// may be deposited and, when typed on the panel, its bank data.
struct SChequeEsperado {
    int64_t valor = 0;
    int parcela = 0;
    std::string disponivel, agencia, conta, numero, titular;
};
struct SPagamentoEsperado {
    std::vector<SParcelaEsperada> parcelas;
    std::vector<SChequeEsperado> cheques;
    int64_t total = 0, recebido = 0;   // the coupon's, cents
};

// The summary closing's instalments for what was typed over a coupon of
// `aPagar` cents (its items' net) dated `dia` ("dd/mm/yyyy"): one per kind
// typed, in the window's order (cash, cheque, card, ticket, voucher); cash
// keeps the change out of its value. False with the reason for typing that
// the window refuses (it never pays those).
bool EsperadoResumido(const SFormasSeed& formas, const std::vector<SDigitadoResumido>& digitados, int64_t aPagar,
                      const std::string& dia, SPagamentoEsperado* esperado, std::string* erro);

// Every fiscal coupon of `documentos` that ended printed and stands against
// what its phase typed (the phase as ConfereCuponsPorFase finds it): those of
// the summary window (FechamentosResumidos), coupon 3 (its pre-sale's two
// instalments, cheque and ticket, the cheque's data as its step types it)
// and the instalment plan with change (cash 10,00 received, two tickets).
// Each a named rule, one violation per line ("rule: COO n: what"):
//   pagamento-impresso   the printer's payment lines: forms, amounts, change;
//   pagamento-guardado   the stored coupon's total and received;
//   parcela-guardada     each stored instalment: form, kind, value,
//                        received, due day (its record and its row);
//   cheque-guardado      each stored cheque: value, instalment, day, data;
//   pagamento-exportado  the export's total, received and instalment lines.
std::string ConferePagamentosDigitados(CBaseCentral& base, const std::string& empresa,
                                       const cupom_esperado::SCadastroDemo& cadastro, const std::string& marca,
                                       const std::vector<SDocumentoJornal>& documentos,
                                       const std::vector<cupom_esperado::SInicioFase>& inicios);

}  // namespace pagamento_esperado
