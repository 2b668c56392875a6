#pragma once
// The movements file of one ECF ("Movimentos por ECF"): fixed-width records
// R01 (the ECF and the program), R02/R03 (each Z reduction and its
// totalisers, from the Mapa Resumo), R04/R05 (coupons and items), R06
// (non-fiscal documents, from the COO log) and R07 (payments), then the
// trailer R99 with the count of each kind. suite/nuvrel/README.md holds every
// field's position, width and format.
//
// The till's movement files are copied first, under the writers' own lock
// (file 1 held for writing, as the coupon writer holds it; file 6 likewise
// for the Mapa Resumo), then the file is written from the copies without
// holding anything, a record at a time: nothing is kept in memory but one
// coupon and the master data it names. The kill point morte::MovimentosCopiados
// lies between the two. The period's movements that only the central
// database still holds are appended to the copies, after the local records;
// every kind of record is written by day, the central ones of a day first
// (they are older than what the till still keeps).
#include <cstdint>
#include <functional>
#include <string>

#include "suite/nuvrel/NuvrelMenuFiscal.h"
#include "suite/nuvrel/NuvrelRegistrosFiscais.h"

class CBaseCentral;

// What one movements file covers and how it names the ECF and the program.
struct SMovimentosECF {
    std::string pastaBase;       // the till's local replica (ends with '/')
    std::string empresa;         // company code: selects the local files
    uint16_t ecf = 0;            // the ECF code of the coupons and reductions taken
    uint32_t inicio = 0, fim = 0;   // first and last day (day numbers), 32 bits
    SEmpresaFiscal empresaFiscal;
    std::string serie, marca, modelo, firmware;   // the ECF
    std::string versao, md5Lista;                  // the program's version and its file list's digest
    char arredondamento = 'A';   // 'T' when the printer truncates
    // The unit every item prints with when the brand's item sale takes none
    // (Elgin's: "UN"); empty: the product's or service's own unit.
    std::string unidadeImpressa;
    // The consumer's name as the bound printer prints it at a coupon's
    // opening (the printer layer's cut); empty: the name as stored.
    std::function<std::string(const std::string&)> nomeImpresso;
    // The brand prints no closing message (Epson's closing takes none), so a
    // customer's whole name is never printed at a coupon's end.
    bool semMensagemFechamento = false;
    // The days the synchronisation took from the local files are read back
    // from here (null: the local files only).
    CBaseCentral* central = nullptr;
};

// Counts of the records written, by kind (index 1 to 7 for R01..R07).
struct SContagemMovimentos {
    uint32_t registros[8] = {};
    int64_t totalCentavos = 0;   // net total of the coupons not cancelled
};

// Writes the movements file at `caminho` (question before replacing,
// progress, signature and rename as every fiscal file). False, with the
// reason shown, when nothing was written.
bool GravaMovimentosECF(const SMovimentosECF& movimentos, const std::string& caminho, ArquivosGerados& gerados,
                        SContagemMovimentos* contagem = nullptr);
