#pragma once
// The key index of a PIS/COFINS file (products' or services'), kept in the
// process's memory: the numbers of each pointer's records in file order and
// the first record that could not be read. It only speeds the lookup up; its
// answers stay those of a scan of the file from record 1:
//  - an index counts only while the file and the list of torn records beside
//    it have the state (device, inode, size, modification and change times
//    in ns) it was built from, and the open file has the record count it
//    indexed;
//  - it is kept for later lookups only when the file and its list were last
//    changed at least two seconds before it was built, since a change within
//    the same tick of the file system's clock need not move those times (the
//    change time cannot be set back by hand); a younger file is indexed for
//    the lookup at hand only;
//  - every record it names is read from the open file and its pointer
//    checked: a mismatch forgets the index and the caller scans.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CZTArqEx;

struct ZtEstadoPISCOFINS {
    struct Arquivo {
        uint64_t dispositivo = 0, inode = 0, tamanho = 0;
        int64_t modificacaoNs = 0, mudancaNs = 0;
        bool operator==(const Arquivo&) const = default;
    };
    Arquivo arquivo;
    Arquivo rasgados;   // the torn-record list beside the file; zeros: none
    bool operator==(const ZtEstadoPISCOFINS&) const = default;
};

// The state of the file at `caminho` and of its list; false when the file's cannot be read.
bool ZtEstadoArquivoPISCOFINS(const std::string& caminho, ZtEstadoPISCOFINS* estado);

struct ZtIndicePISCOFINS {
    ZtEstadoPISCOFINS estado;
    int32_t quantidade = 0;         // records of the file, record 0 aside
    int32_t primeiroIlegivel = 0;   // the first record that could not be read; 0: none
    std::vector<std::pair<uint32_t, int32_t>> chaves;   // (pointer, record), sorted

    // The (pointer, record) entries of `ponteiro`, in file order, all before
    // the first unreadable record.
    std::pair<const std::pair<uint32_t, int32_t>*, const std::pair<uint32_t, int32_t>*> Registros(
        uint32_t ponteiro) const;
};

// The index of the file at `caminho`, opened as `aberto` with `quantidade`
// records and in state `estado` (taken before it was opened and unchanged
// since): the one kept when it still describes that file, else one built
// from `aberto`. Null when the file changed while it was being indexed.
std::shared_ptr<const ZtIndicePISCOFINS> ZtIndicePISCOFINSDe(const std::string& caminho,
                                                            const ZtEstadoPISCOFINS& estado, int32_t quantidade,
                                                            CZTArqEx& aberto);

// Drops the index kept for `caminho` (a record it named held another pointer).
void ZtEsqueceIndicePISCOFINS(const std::string& caminho);

// How long ago a file must have last changed for its index to be kept
// (2 s by default); tests set 0 to keep every index.
void ZtSetIdadeMinimaIndicePISCOFINS(int64_t ns);
