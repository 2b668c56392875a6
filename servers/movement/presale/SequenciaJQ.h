#pragma once
// A journal of sequence numbers counted per branch (16-byte records: number,
// day, ECF, branch). The pre-sale server keeps "JQSEQAPL.DAT", the DAV server
// "JQSEQDAV.DAT". The next number of a branch is its last record's + 1, 1 for
// a branch without records; every allocation appends one record.
//
// The caller holds the folder mark of its kind while it allocates. What was
// read stays known to the process (file identity, records covered, last
// record per branch), so an allocation reads only the records appended since;
// a replaced or shrunk file is read again. The journal is searched from its
// end, so a branch that allocated lately is found at once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/WinTypes.h"

#pragma pack(push, 1)
struct REG_SEQ_DISCO {
    uint32_t lNumero;         // 0
    uint8_t cReservado1[4];   // 4
    uint16_t iData;           // 8
    uint16_t iPonteiroECF;    // 10
    uint16_t iPonteiroFilial; // 12
    uint8_t cReservado2[2];   // 14
};
#pragma pack(pop)
static_assert(sizeof(REG_SEQ_DISCO) == 16);
static_assert(offsetof(REG_SEQ_DISCO, iPonteiroFilial) == 12);

class CZTSequenciaJQ {
public:
    // How the new record is built: the writer's form copies the branch's last
    // record (its ECF stays), the other builds it from the given ECF.
    enum class Forma { CopiaUltimo, Novo };
    // Receives one finished log line (the second form logs its failures).
    using Log = std::function<void(const std::string&)>;

    explicit CZTSequenciaJQ(std::string nomeArquivo) : m_nome(std::move(nomeArquivo)) {}
    const std::string& Nome() const { return m_nome; }

    // The next number of the branch, appended to the journal in `pasta`.
    // 0 or the file layer's message number; *numero is 0 on failure.
    int Obtem(const std::string& pasta, uint16_t filial, uint16_t ecf, Forma forma, uint32_t* numero,
              const Log& log = {}) const;

    // Forgets what this process knows of every journal (tests).
    static void EsqueceTudo();

private:
    std::string m_nome;
};
