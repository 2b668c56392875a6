#pragma once
// The printer's counters against the coupons the till stored.
#include <string>
#include <vector>

class CImpressoraTela;
class CZTAppInfo;
struct SForaDaBaseCentral;
struct SConferenciaCupons;

inline constexpr const char* kTextoContadoresIlegiveis =
    "Não foi possível ler os contadores e o número de série da impressora para conferir os cupons gravados.";

// When printer `serie` is not the one the control record binds and belongs
// to another ECF than the one the record names (a printer of another model
// plugged in, chosen in the configuration dialog or by the installer), the
// operator's text: the files of the record's ECF are not checked against
// that printer's counters (they would all look past them), and it says how
// to bind it, the record's ECF's movements going up first. Empty otherwise.
std::string TextoImpressoraDeOutroECF(CZTAppInfo& app, const std::string& serie);

// TextoImpressoraDeOutroECF, or, for a printer of the record's own ECF (or
// of none known here) other than the one the record binds (a replacement
// plugged in with the till stopped), the text that says so and how to go
// on. Empty when printer `serie` is the bound one or none is bound.
std::string TextoImpressoraNaoConferida(CZTAppInfo& app, const std::string& serie);

// The coupons the printer (or the COO log) says this till's ECF printed and
// neither the coupon file nor the central database holds, one line each
// (CVendaroDados::ConfereCuponsImpressos, worded by LinhasConferenciaCupons;
// its findings in `achados`, when given, if the check ran). When the printer's counters or its
// serial cannot be read (an empty serial is one not read): false through `lidos` and no line, or, without `lidos`, the line
// kTextoContadoresIlegiveis. Empty when nothing is missing. A printer
// other than the bound one: the one line TextoImpressoraNaoConferida,
// nothing checked. `naBaseCentral`,
// when given, gets the lines of the coupons the files lack and the central
// database holds (said, no loss). `alheios`, when given, tells files that
// hold coupons this printer never printed (nothing of them may be sent).
// A coupon the COO log saw only open is asked of the printer's own fiscal
// file (CupomNaImpressora); `naoConfirmados`, when given, gets a line for
// each the printer could not answer for, or cancelled with no record here
// or centrally (said, not refused); `cancelamentosAusentes`, when given, a
// line for each the printer cancelled that the central database holds as a
// sale while the files lost the cancellation.
std::vector<std::string> CuponsFaltandoNaImpressora(CImpressoraTela& impressora, CZTAppInfo& app,
                                                    bool* lidos = nullptr,
                                                    std::vector<std::string>* naBaseCentral = nullptr,
                                                    bool* alheios = nullptr,
                                                    std::vector<std::string>* naoConfirmados = nullptr,
                                                    std::vector<std::string>* cancelamentosAusentes = nullptr,
                                                    SConferenciaCupons* achados = nullptr);

// What the central database lacks of the coupons this printer printed, asked
// of it for every CCF it was seen holding and every coupon the files hold
// (CVendaroDados::ForaDaBaseCentral); not asked (`consultada` false) when the
// printer's counters or serial cannot be read or the central database does
// not answer.
SForaDaBaseCentral ForaDaBaseCentralNaImpressora(CImpressoraTela& impressora, CZTAppInfo& app);
