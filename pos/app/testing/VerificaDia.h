#pragma once
// The after-day checker: reads, from the outside, what a day at the till left
// under ZT_ROOT (the simulated printer's state and journal, the company's local
// movement files, the central database, the simulated TEF manager's ledger)
// and lists every broken invariant. It restates no code of the till: it only
// compares what the devices recorded with what the till stored.
#include <cstdint>
#include <string>
#include <vector>

class CZTAppInfo;

struct SOpcoesVerificaDia {
    // The printer's state folder ($ZT_ROOT/ecfsim/<brand>-<PORT>/, ending with '/').
    std::string pastaImpressora;
    // The company's local files: coupons (1), items (3), instalments (4),
    // cheques (5) and payment forms (16).
    std::string arquivoCupons, arquivoItens, arquivoParcelas, arquivoCheques, arquivoFormas;
    // The TEF manager's ledger; empty: not checked.
    std::string razaoTEF;
    // The central database's company and the till's ECF pointer (also the
    // ECF of the local coupons checked).
    std::string empresa;
    uint16_t ecf = 0;
    // The day reached the central database (synchronised or closed).
    bool baseCentral = false;
    // Printer documents with a lower COO are not the till's (a fixture's own).
    int32_t cooMinimo = 0;
    // The per-sale export folder (the till's switch T) and the ECF's serial
    // number that names its files; an empty folder: not checked.
    std::string pastaExportacao, serieECF;
};

struct SViolacao {
    std::string regra;   // short name of the invariant ("coo-sequencia", "local-duplicado" ...)
    std::string texto;   // what was found, with the COO, NSU or record concerned
};

// The options for the current ZT_ROOT: the only printer folder under
// ecfsim/ (or the one named), the company's files as `app` names them, the
// TEF ledger when it exists, and the export folder exporta/ when it exists
// (with the serial of the ECF record `ecf`).
SOpcoesVerificaDia OpcoesVerificaDia(const CZTAppInfo& app, const std::string& empresa, uint16_t ecf,
                                     const std::string& impressora = "");

// Every violation found (empty: the day is sound). Among the rules:
// "exportacao-conteudo" (each export's day, COO, status, items' codes,
// quantities, unit prices and net values, total and instalments adding up to
// it, against the printer's journal) and "mapa-z" (each Mapa Resumo's day,
// first and last COO, gross sales, grand total and rates' totals against the
// Z in the printer's fiscal memory).
std::vector<SViolacao> VerificaDia(const SOpcoesVerificaDia& opcoes);

// The violations one per line, for a failing test or the soak's report.
std::string TextoViolacoes(const std::vector<SViolacao>& violacoes);
