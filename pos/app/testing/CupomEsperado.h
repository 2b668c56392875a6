#pragma once
// What the fiscal coupons of a day at the till must print, worked out apart
// from the till: the demo's products and services as the seed loaded them
// into the central database (plain queries), and what the operator typed for
// each item (code or bar code, quantity, unit discount, the item cancelled).
// Nothing here calls the sales screen, the store or the printer layer, so a
// fault in the till's sale path cannot hide in its own expectation.
//
// Then the printed coupons are compared with it (the simulated printer's
// journal, read as text), and the till's records (the local item file and
// the central database's coupon items) with the printed coupons.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pos/app/testing/JornalImpressoraTeste.h"

class CBaseCentral;

namespace cupom_esperado {

// A product or service of the seed: its code, description (Windows-1252),
// unit, retail price (table 1, in thousandths as the printer takes prices)
// and rate (kind 'T' ICMS or 'S' ISS, hundredths of a percent).
struct SCadastro {
    bool servico = false;
    int32_t ponteiro = 0;
    std::string codigo, descricao, unidade;
    int64_t preco = 0;
    std::map<int, int64_t> precos;   // price table -> price (thousandths, as stored: 2,349 is 2349)
    char tipoAliquota = 'T';
    int aliquota = 0;
    // A product's grades (0: none) and, for a kit, its components (pointer,
    // quantity in thousandths), in their order.
    int grades[2] = {0, 0};
    std::vector<std::pair<int32_t, int64_t>> componentes;
};

// The seed's products and services of `empresa` at branch `filial`, by the
// text the operator may type for them: a product by its code and by each of
// its bar codes, a service by its code. False with the reason when the
// database does not answer.
struct SCadastroDemo {
    std::map<std::string, SCadastro> porDigitado;
    std::map<std::pair<int, int32_t>, SCadastro> porPonteiro;   // (1 service / 0 product, pointer)
    std::map<std::pair<int, int>, std::string> itensGrade;        // (grade, item pointer) -> description
};
bool LeCadastroDemo(CBaseCentral& base, const std::string& empresa, int filial, SCadastroDemo* cadastro,
                    std::string* erro);

// One item as the operator asked for it.
struct SItemDigitado {
    std::string digitado;                // the code or bar code typed
    int64_t quantidade = 1000;           // thousandths ("0,750" is 750)
    int descontoPercentual = 0;          // unit discount typed as a percentage, hundredths ("0,30" is 30)
    bool cancelado = false;              // cancelled before the closing
    int itemGrade = 1;                   // the item typed in each grade field of a product with grades
    int tabela = 1;                      // the price table typed in the screen's table field
};

// One item line of a printed coupon.
struct SItemImpresso {
    int numero = 0;
    std::string codigo, descricao, unidade;
    int64_t quantidade = 0, preco = 0, bruto = 0, desconto = 0, acrescimo = 0;
    int64_t ajuste = 0;   // its share of the closing's discount (-) or surcharge (+), cents
    char tipoAliquota = '?';
    int aliquota = -1;   // hundredths of a percent, read from the rate's label ("01T18,00%")
    bool cancelado = false;
};

// How a brand prints what it is given: the longest description it keeps and
// whether it takes a unit at all (a brand without one prints "UN").
struct SImpressaoMarca {
    size_t descricaoMaxima = 200;
    bool semUnidade = false;
    bool trunca = false;          // quantity x price cut to the cent (Daruma, told so by its driver), else half up
    bool precoDuasCasas = false;  // prints the unit price with two decimals, the third cut (Daruma)
};

// The item lines the printer must print for what was typed. An unknown typed
// text is reported in `erro` (an expectation that names no seed record is a
// fault of the test).
std::vector<SItemImpresso> ItensEsperados(const SCadastroDemo& cadastro, const std::vector<SItemDigitado>& itens,
                                          const SImpressaoMarca& marca, std::string* erro);
// The closing's discount (cents) spread over `itens` as the printer spreads
// it: over the items not cancelled, each but the last its share of the
// discount in proportion to its net value, cut toward zero to the cent; the
// last what is left. Each item's `ajuste` set (negative).
void RateiaDescontoFechamento(std::vector<SItemImpresso>& itens, int64_t desconto);

// The item lines of one journal document (its "=I" data lines).
std::vector<SItemImpresso> ItensDoJornal(const std::string& documento);

// The differences between what was expected and what was printed, one per
// line (empty: equal).
std::string Diferencas(const std::vector<SItemImpresso>& esperados, const std::vector<SItemImpresso>& impressos);

// One item as a store keeps it: the record's pointer and kind, quantity and
// unit price of 4 decimals, and whether it is cancelled.
struct SItemGuardado {
    int32_t ponteiro = 0;
    bool servico = false;
    int64_t quantidade4 = 0, preco4 = 0;
    bool cancelado = false;
};
// The differences between a stored coupon's items and the printed ones (the
// record's code from the seed by pointer); `cupomCancelado`: the whole coupon
// was cancelled, so every stored item is cancelled.
std::string DiferencasGuardado(const SCadastroDemo& cadastro, const std::vector<SItemGuardado>& guardados,
                               const std::vector<SItemImpresso>& impressos, bool cupomCancelado);

// The items of each coupon of the local store (the raw coupon file 1 and
// item file 3, their zero records first), by COO.
std::map<int, std::vector<SItemGuardado>> ItensGuardadosLocais(const std::string& arquivoCupons,
                                                               const std::string& arquivoItens);
// The items of each coupon of the central database, by COO, in their order.
std::map<int, std::vector<SItemGuardado>> ItensGuardadosCentrais(CBaseCentral& base, const std::string& empresa);
// Each printed fiscal coupon of `documentos` (the journal's documents) against
// its stored items in `guardados`: the differences, one per line, naming
// `onde` ("local", "central"); a printed coupon not stored is one.
std::string ConfereGuardados(const SCadastroDemo& cadastro, const std::vector<SDocumentoJornal>& documentos,
                             const std::map<int, std::vector<SItemGuardado>>& guardados, const std::string& onde);

// The scripted day's fiscal coupons in the order they are printed, each with
// the step that sells it and what its operator types (coupon 3's items are
// its pre-sale's, as the back office stored them).
struct SCupomDigitado {
    std::string passo;
    std::vector<SItemDigitado> itens;
    int64_t descontoFechamento = 0;   // typed in window 125 ("50s": 50 cents)
};
const std::vector<SCupomDigitado>& CuponsDoDia();

// The soak's own coupons (SOpcoesDia::vendasDoSoak), in the order printed:
// the instalment plan's, then the two across midnight.
const std::vector<SCupomDigitado>& CuponsDoSoak();

// Where each phase of a run began: its name ("inicio" for the program's
// start, else the step's) and the printer's COO then, in the order written.
struct SInicioFase {
    std::string fase;
    int coo = 0;
    std::string dia;   // the day the soak set for the run ("20260615"), empty when not written
};
// "phase COO day" lines as the soak writes them.
std::vector<SInicioFase> LeIniciosFase(const std::string& texto);

// Every fiscal coupon of `documentos` that ended printed (its total and
// payment printed, not cancelled before its end; one cancelled after it
// too) against what was typed for it: the phase it was opened in is the
// last one begun before its COO, and the n-th coupon a run of a step opened
// is the n-th that step types (CuponsDoDia and CuponsDoSoak). A coupon of a
// phase that types none is a difference too. One per line (empty: equal).
std::string ConfereCuponsPorFase(const SCadastroDemo& cadastro, const std::string& marca,
                                 const std::vector<SDocumentoJornal>& documentos,
                                 const std::vector<SInicioFase>& inicios);

// The payments of the day's coupons that ended printed against what was
// typed and the seed, each a named rule (one violation per line, "rule:
// what"): coupon 3 (its pre-sale: 3 x 4,83 + 5,57 = 20,06 in two of 10,03,
// the first by cheque, the second on the ticket; its step types the
// condition C2 again, so they fall due 30 and 60 days after the day printed
// on the coupon) and the instalment plan with change (1004 at 2,98 on C3, due
// 30, 60 and 90 days after the day printed on the coupon, two tickets and
// 10,00 in cash):
//   pagamento-formas   the printer's payment lines: kinds and amounts;
//   cheque-valor       the cheque stored centrally: one of 10,03;
//   parcela-valor      the instalments stored centrally: their values;
//   parcela-vencimento their due days;
//   promissoria        coupon 3's ticket instalment printed exactly one
//                      promissory note, with the coupon's COO, its due day
//                      and 10,03, when the run went on past the step (a
//                      kill between the coupon and its note leaves none: it
//                      is offered once, by the closing); the plan with
//                      change, sold to no customer, none.
//   exportacao-conteudo coupon 3's export names the customer typed
//                      (CLI1001) and its two instalments (Cheque 10,03 and
//                      Ticket 10,03 on their due days);
//   posicao-financeira the customer's financial position (the central
//                      postings, any customer) holds exactly coupon 3's two
//                      instalments of 10,03 of each of its coupons that
//                      stand, each once, for CLI1001 (the seed's pointer);
//   prevenda-uma-vez   each of those coupons sold one pre-sale: exactly one
//                      issued naming it, and every pre-sale issued names one
//                      of them (none taken with no coupon, none naming a
//                      coupon cancelled).
// A coupon cancelled afterwards is left out.
std::string ConferePagamentosPorFase(CBaseCentral& base, const std::string& empresa,
                                     const std::vector<SDocumentoJornal>& documentos,
                                     const std::vector<SInicioFase>& inicios);

// Brand `marca` ("Elgin" takes no unit); the description's width is the
// printer's.
SImpressaoMarca ImpressaoMarca(const std::string& marca);

// The coupon the day's step `passo` sells (none: not a coupon step, empty)
// against the last coupon printed (`cuponsImpressos`, the journal's CF
// documents in order): the differences, one per line, under the step's name.
std::string ConfereCupomDoPasso(const SCadastroDemo& cadastro, const std::string& marca, const std::string& passo,
                                const std::vector<std::string>& cuponsImpressos);

// The day's printed coupons (the journal's CF documents, in order) against
// what the day's operator typed: the differences, one per line (empty: equal).
std::string ConfereCuponsDoDia(const SCadastroDemo& cadastro, const std::string& marca,
                               const std::vector<std::string>& cuponsImpressos);

// The export of coupon `coo` ("<serial>-<COO>.txt" in the export folder),
// as written; empty when there is none.
std::string TextoExportacao(int coo);

// "20260615" plus `dias`, as "dd/mm/yyyy".
std::string DiaMais(const std::string& aaaammdd, int dias);

// A stored day (DMA) as "dd/mm/yyyy".
std::string DataDMA(long long dma);

}  // namespace cupom_esperado
