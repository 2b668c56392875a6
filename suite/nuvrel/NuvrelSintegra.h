#pragma once
// The sales of a period as a Sintegra file (fixed lines of 126 characters,
// CR LF): the records 10, 11, 60M, 60A, 60D, 60I, 60R, 75 and 90 built from the
// till's own movement files (coupons, items, Mapa Resumo) and its replica of
// products, services and ECFs. suite/nuvrel/README.md tables every field.
// Amounts are integer cents; a number too wide for its field throws
// std::range_error, so no file is written with a wrong value.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CBaseCentral;

#include "contracts/local/RegistrosDPL.h"
#include "suite/nuvrel/NuvrelItemImpresso.h"
#include "suite/nuvrel/NuvrelMenuFiscal.h"

inline constexpr size_t kLarguraSintegra = 126;

// Records 10 and 11: the establishment, from the control record.
struct SEstabelecimentoSintegra {
    std::string cnpj, inscricaoEstadual, razaoSocial, municipio, uf, fax;
    std::string logradouro, numero, complemento, bairro, cep, contato, telefone;
};
SEstabelecimentoSintegra EstabelecimentoSintegra(const REG_DPL_CONTROLE& controle);

// One reduction (60M) with its totalisers (60A), from one Mapa Resumo.
struct STotalizadorSintegra {
    std::string codigo;          // "1800", "F", "I", "N", "CANC", "DESC", "ISS"
    int64_t centavos = 0;
};
struct SReducaoSintegra {
    uint16_t dia = 0;            // day number
    std::string serie;
    uint16_t ecf = 0;            // the ECF's order number (its pointer)
    uint32_t cooInicial = 0, cooFinal = 0, crz = 0, cro = 0;
    int64_t vendaBruta = 0, grandeTotal = 0;   // cents
    std::vector<STotalizadorSintegra> totalizadores;
};
// The reduction and totalisers of a Mapa Resumo and its per-rate records:
// "CANC" and "DESC" the Z's cancellations and discounts of ICMS and of ISS
// (`iss`, summed from the reduction's coupons: the Mapa keeps those of ICMS
// only), so the 60A values add up to the gross sales.
SReducaoSintegra ReducaoSintegra(const REG_DPL_MAPA_RESUMO& mapa, const std::vector<REG_DPL_MR_ALIQ>& aliquotas,
                                 const std::string& serie, const STotaisISS& iss);

// One item of a coupon (60I).
struct SItemSintegra {
    uint16_t dia = 0;
    std::string serie;
    uint32_t coo = 0;
    uint16_t item = 0;           // 1-based, in the coupon's order
    std::string codigo;
    int64_t quantidade = 0;      // thousandths
    int64_t unitario = 0;        // cents
    int64_t base = 0;            // cents
    std::string situacao;        // rate ("1800") or F, I, N, ISS, CANC
    int64_t icms = 0;            // cents
};

// A product's sum over a day (60D) or a month (60R).
struct SResumoSintegra {
    std::string codigo;
    int64_t quantidade = 0;      // thousandths
    int64_t valor = 0, base = 0, icms = 0;   // cents
    std::string situacao;
};

// One product or service that appears (75).
struct SProdutoSintegra {
    std::string codigo, descricao, unidade;
    uint16_t aliquotaICMS = 0;   // hundredths of a percent
};

std::string RegistroSintegra10(const SEstabelecimentoSintegra& e, uint16_t inicio, uint16_t fim);
std::string RegistroSintegra11(const SEstabelecimentoSintegra& e);
std::string RegistroSintegra60M(const SReducaoSintegra& r);
std::string RegistroSintegra60A(const SReducaoSintegra& r, const STotalizadorSintegra& t);
std::string RegistroSintegra60D(uint16_t dia, const std::string& serie, const SResumoSintegra& s);
std::string RegistroSintegra60I(const SItemSintegra& i);
std::string RegistroSintegra60R(uint16_t mes, uint16_t ano, const SResumoSintegra& s);
std::string RegistroSintegra75(uint16_t inicio, uint16_t fim, const SProdutoSintegra& p);
// The 90 lines: the count of each record type in `tipos` ("60" counts every
// 60 subtype) and "99" the count of every line of the file, these included.
// Up to nine totals a line; the last character of each line is the number of
// 90 lines.
std::vector<std::string> RegistrosSintegra90(const SEstabelecimentoSintegra& e,
                                             const std::vector<std::pair<std::string, uint32_t>>& tipos,
                                             uint32_t linhasAntes);

// What the file is made of: a copy of the local records it needs, taken
// parent first (coupon headers before items, Mapa Resumo before its rates),
// so every parent copied has all its children in the copy.
struct SMovimentosSintegra {
    std::vector<REG_DPL_CX_CC> cupons;          // index = record number (0 unused)
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_MAPA_RESUMO> mapas;
    std::vector<REG_DPL_MR_ALIQ> aliquotasMapas;
    std::vector<REG_DPL_ECF> ecfs;
    std::vector<REG_DPL_PRODUTOS> produtos;
    std::vector<REG_DPL_SERVICOS> servicos;
};
SMovimentosSintegra LeMovimentosSintegra(const std::string& pastaBase, const std::string& empresa);
// Adds to `m`, after the local records, the movements of days `inicio`..`fim`
// that only the central database still holds (what the synchronisation took
// from the till), of each ECF of `ecfs`. Throws when they cannot be read.
void AcrescentaMovimentosCentrais(CBaseCentral& base, const std::string& empresa, const std::set<uint16_t>& ecfs,
                                  uint32_t inicio, uint32_t fim, SMovimentosSintegra& m);
// The ECFs a file of the till covers: the bound one and every ECF of the
// local coupons and Mapa Resumo records of the days.
std::set<uint16_t> ECFsDoPeriodo(const SMovimentosSintegra& m, uint16_t ecfControle, uint32_t inicio, uint32_t fim);

// The file for the days `inicio`..`fim` (day numbers), made as it is
// written. `serieControle` names the ECF of the control record (`ecfControle`)
// when the replica's ECF file does not. Building it goes once over the
// period's coupons: it checks them, sums the 60D, 60R and 75 records and
// counts the lines, holding no 60I line; Escreve then makes the lines in their
// order, going over the coupons again for 60I. `m` must outlive it.
class CArquivoSintegra {
public:
    CArquivoSintegra(const SMovimentosSintegra& m, const SEstabelecimentoSintegra& e, uint32_t inicio, uint32_t fim,
                     uint16_t ecfControle, const std::string& serieControle);
    ~CArquivoSintegra();
    CArquivoSintegra(const CArquivoSintegra&) = delete;
    CArquivoSintegra& operator=(const CArquivoSintegra&) = delete;
    // Every line of the file.
    size_t Linhas() const;
    // Each line in order, without CR LF; false when `linha` answered false.
    bool Escreve(const std::function<bool(const std::string&)>& linha) const;

private:
    struct SDados;
    std::unique_ptr<SDados> m_d;
};

// Every line of the file, held (CArquivoSintegra's lines).
std::vector<std::string> MontaArquivoSintegra(const SMovimentosSintegra& m, const SEstabelecimentoSintegra& e,
                                              uint32_t inicio, uint32_t fim, uint16_t ecfControle,
                                              const std::string& serieControle);
// The file at `caminho` under the rules of every file of the fiscal menu,
// each line written as it is made.
bool GravaArquivoSintegra(const CArquivoSintegra& arquivo, const std::string& caminho, ArquivosGerados& gerados);

// The menu entry: the period dialog, then the file "Sintegra_<serial>_<first day>.txt".
bool JQLVendaPeriodo();
