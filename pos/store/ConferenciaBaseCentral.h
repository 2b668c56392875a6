#pragma once
// The till's coupons weighed against the central database: where the
// installation keeps what it knows of the central database's coupons, the
// other companies' CCFs of a shared printer, and the synchronisation's
// question of every CCF the central database was seen holding.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Where the installation keeps, per company and ECF, the highest fiscal
// coupon counter the central database was seen holding (and beside it the
// CCFs that mark passed with no coupon there): outside the movement files,
// so losing them does not lose it.
inline constexpr const char* kChaveCuponsCentrais = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Cupons na Base Central";

// The name of a company's ECF's mark under that key ("DEMO ECF 1"); what is
// kept beside it takes this name with a suffix.
inline std::string NomeMarcaCentral(const std::string& empresa, int32_t ecf) {
    return empresa + " ECF " + std::to_string(ecf);
}

// The serial of the printer a company's ECF is bound to, kept beside that
// ECF's mark: another company of the installation tells by it whether the
// mark counts this printer's CCFs.
inline std::string NomeSerieMarca(const std::string& empresa, int32_t ecf) {
    return NomeMarcaCentral(empresa, ecf) + " serie";
}

// This printer's CCFs another company of the installation holds: `marcas`,
// by company, its ECF's mark of what its central database holds (every CCF
// up to it; that ECF bound to this printer's serial); `porArquivos`, by CCF,
// the company whose coupon files or COO log entries read from this printer
// hold it (still in its files, not known to be sent).
struct SCCFsDeOutras {
    std::vector<std::pair<std::string, int32_t>> marcas;
    std::map<int32_t, std::string> porArquivos;
    // The company whose mark covers `ccf` most closely: the one that sold
    // it when each company sold its coupons in one run, the next one's after
    // it (a mark also covers the CCFs before it that other companies hold).
    // Companies tied at that mark are all named ("A ou B"); empty when no
    // mark covers it.
    std::string PorMarca(int32_t ccf) const {
        int32_t menor = 0;
        for (const auto& [empresa, marca] : marcas)
            if (ccf <= marca && (menor == 0 || marca < menor)) menor = marca;
        std::set<std::string> empresas;
        for (const auto& [empresa, marca] : marcas)
            if (menor != 0 && marca == menor) empresas.insert(empresa);
        std::string nomes;
        for (const std::string& empresa : empresas) nomes += (nomes.empty() ? "" : " ou ") + empresa;
        return nomes;
    }
};

// What the central database lacks of the coupons ECF `ecf` printed, asked of
// it at the synchronisation for every CCF up to the installation's mark and
// for every coupon file 1 holds (CVendaroDados::ForaDaBaseCentral).
struct SForaDaBaseCentral {
    // The central database answered; when it did not, nothing below is known
    // and the installation's mark stands in for it.
    bool consultada = false;
    // Records of file 1 marked sent whose coupon the central database does
    // not hold (a copy of it put back from before their upload): sent again.
    std::vector<int32_t> reenviar;
    // By CCF, its COO when the COO log still knows it (else 0): printed,
    // once held by the central database (under the mark) and now held by
    // neither it nor the files.
    std::map<int32_t, int32_t> perdidos;
    // File 1's path, for the lines that name them.
    std::string caminhoCupons;
};

// One line per run of lost coupons of ECF `ecf` (empty when none).
std::vector<std::string> LinhasForaDaBaseCentral(const SForaDaBaseCentral& fora, int32_t ecf);

// The box that names them (empty when there are none): said, since nothing
// this till holds can put them back.
std::string TextoForaDaBaseCentral(const std::vector<std::string>& linhas);

// The CCFs of ECF `ecf` the installation's mark passed while the central
// database held no coupon of them (a coupon the printer cancelled with no
// record, an opening given up): the synchronisation's question does not take
// them for coupons the central database lost.
std::set<int32_t> CCFsSemCupomCentral(const std::string& empresa, int32_t ecf);
// Adds `ccfs` to that list; false when it cannot be written.
bool GuardaCCFsSemCupomCentral(const std::string& empresa, int32_t ecf, const std::set<int32_t>& ccfs);
// The list dropped (the mark starts again, for a new printer).
bool EsqueceCCFsSemCupomCentral(const std::string& empresa, int32_t ecf);
