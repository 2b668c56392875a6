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
    int tef = 0;               // its TEF-use flag
};
struct SFormasSeed {
    std::map<int, SFormaSeed> porPonteiro;
    int dinheiro = 0, cheque = 0, ticket = 0, vale = 0, primeiroCartao = 0;
    std::vector<int> cartoes;   // the summary closing's card list, in its order
    // The summary closing's condition for one to five kinds paid, and each
    // condition's code by its pointer.
    std::vector<int> condicoesResumido;
    std::map<int, std::string> codigoCondicao;
};
bool LeFormasSeed(CBaseCentral& base, const std::string& empresa, SFormasSeed* formas, std::string* erro);

// One instalment as it must be stored: its form (the seed's pointer and
// kind), value and received (cents), due day ("dd/mm/yyyy"), its TEF-use
// byte and its credit (1) or debit (2) byte (0 when no card's administrator
// was asked).
struct SParcelaEsperada {
    int forma = 0, tipo = 0;
    int64_t valor = 0, recebido = 0;
    std::string vencimento;
    int tef = 0, creditoDebito = 0;
};
// One cheque: its value (cents), the instalment it pays (from 1), the day it
// may be deposited and, when typed on the panel, its bank data.
struct SChequeEsperado {
    int64_t valor = 0;
    int parcela = 0;
    std::string disponivel, agencia, conta, numero, titular;
    std::string banco, serie, cpf, cidade, telefone;
};
struct SPagamentoEsperado {
    std::vector<SParcelaEsperada> parcelas;
    std::vector<SChequeEsperado> cheques;
    int64_t total = 0, recebido = 0;   // the coupon's, cents
    int condicao = 0;                  // the header's payment condition (the seed's pointer)
};

// The summary closing's instalments for what was typed over a coupon of
// `aPagar` cents (its items' net) dated `dia` ("dd/mm/yyyy"): one per kind
// typed, in the window's order (cash, cheque, card, ticket, voucher); cash
// keeps the change out of its value; the card carries its form's TEF-use
// flag and the credit choice its administrator's dialog keeps, as the day
// answers it; the header the condition of that many kinds. False with the
// reason for typing that the window refuses (it never pays those).
bool EsperadoResumido(const SFormasSeed& formas, const std::vector<SDigitadoResumido>& digitados, int64_t aPagar,
                      const std::string& dia, SPagamentoEsperado* esperado, std::string* erro);

// One fiscal coupon of the journal against what it must have been paid
// with, under the rules ConferePagamentosDigitados names below (printed,
// stored, each instalment and cheque, exported); besides
//   cupom-pago           the coupon ended paid: the printer's payment lines
//                        there, no later cancellation on the journal, the
//                        central coupon not cancelled.
// One violation a line; empty when it agrees.
std::string ConferePagamento(CBaseCentral& base, const std::string& empresa, const SFormasSeed& formas,
                             const std::vector<SDocumentoJornal>& documentos, const SDocumentoJornal& cupom,
                             const SPagamentoEsperado& esperado);

// The coupon `coo` in the till's own files (header, instalments, cheques)
// against `esperado`, under rule pagamento-local; asked before the sending
// removes the files, a coupon they lack is one too. One violation a line;
// empty when it agrees.
std::string ConferePagamentoLocal(const std::string& empresa, int coo, const SPagamentoEsperado& esperado);

// Every fiscal coupon of `documentos` that ended printed and stands against
// what its phase typed (the phase as ConfereCuponsPorFase finds it): those of
// the summary window (FechamentosResumidos), coupon 3 (its pre-sale's two
// instalments, cheque and ticket, the cheque's data as its step types it)
// and the instalment plan with change (cash 10,00 received, two tickets).
// Each a named rule, one violation per line ("rule: COO n: what"):
//   pagamento-impresso   the printer's payment lines: forms, amounts, change;
//   pagamento-guardado   the stored coupon's total and received;
//   parcela-guardada     each stored instalment: form, kind, value,
//                        received, due day, TEF-use and credit/debit bytes
//                        (its record and its row); a coupon cancelled after
//                        its end keeps them too;
//   cheque-guardado      each stored cheque: value, instalment, day, bank,
//                        agency, account, series, number, holder, CPF,
//                        city, phone (a cancelled coupon's too);
//   condicao-pagamento   the header's payment condition, stored (its
//                        record) and exported (fields 17 and 18, its code);
//   pagamento-exportado  the export's total, received and instalment lines;
//   pagamento-local      the till's own files, while they hold the coupon
//                        (the sending removes them): header, instalments
//                        and cheques as above.
// Due days and the cheque's day count from the day the soak set for the
// run that opened the coupon (the phase's day).
std::string ConferePagamentosDigitados(CBaseCentral& base, const std::string& empresa,
                                       const cupom_esperado::SCadastroDemo& cadastro, const std::string& marca,
                                       const std::vector<SDocumentoJornal>& documentos,
                                       const std::vector<cupom_esperado::SInicioFase>& inicios);

}  // namespace pagamento_esperado
