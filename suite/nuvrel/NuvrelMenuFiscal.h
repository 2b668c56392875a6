#pragma once
// The fiscal menu's entries of the utility library and what they share
// besides the file rules (NuvrelArquivoFiscal.h): the library's session, the
// open company's data from the till's local replica, the bound printer's
// serial number and the run of one entry (dialog, files, closing message).
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "suite/nuvrel/NuvrelArquivoFiscal.h"
#include "suite/nuvrel/NuvrelRegistrosFiscais.h"

// What _JQL_Inicializa was last given.
struct SSessaoNuvrel {
    std::string empresa;
    uint16_t usuario = 0;
    int32_t sessao = 0;
};
const SSessaoNuvrel& JQLSessao();

// A fixed text field of a local record, up to its first zero, trailing blanks dropped.
std::string CampoRegistroLocal(const char* campo, size_t tamanho);
// The period a dialog starts with: today, by dates (when the entry asks a
// range), in the folder last used by this entry (else the installation's "PAF").
SPeriodoFiscal PeriodoFiscalInicial(const SPedidoPeriodo& pedido);
// The open company's control record; false (with the message) without one.
bool ControleFiscalDaEmpresa(REG_DPL_CONTROLE* controle);
// The central database, opened for one entry; false (with the message) when it cannot be.
class CBaseCentral;
bool AbreBaseCentral(CBaseCentral& base);

// The till's local replica: its base folder (empty when there is none) and
// the control record of the open company (false when no company is open).
std::string PastaBaseLocal();
bool LeControleLocal(REG_DPL_CONTROLE* controle);
// Every whole record of a local file from offset 0; empty when it cannot be
// read. Record n lies at n times the record's size: slot 0 holds no record,
// and the files' pointers are these indexes.
// The records are read straight into the memory `espaco(n)` gives for n
// records of `tamanho` bytes (the whole records the file holds when opened);
// the answer is how many were read, 0 when the file cannot be read.
size_t LeArquivoLocal(const std::string& caminho, size_t tamanho, const std::function<void*(size_t)>& espaco);
template <class R>
std::vector<R> LeRegistrosLocais(const std::string& caminho) {
    std::vector<R> registros;
    const size_t lidos = LeArquivoLocal(caminho, sizeof(R), [&](size_t n) {
        registros.resize(n);
        return static_cast<void*>(registros.data());
    });
    registros.resize(lidos);
    return registros;
}
// The company of the session (else of the control record) and its
// identification for the files' headers, from the control record.
SEmpresaFiscal EmpresaFiscal(const REG_DPL_CONTROLE& controle);
std::string CodigoEmpresa(const REG_DPL_CONTROLE& controle);

// The bound printer's serial number (trimmed). False, with the printer
// layer's text shown, when it cannot be read.
bool SerieImpressoraFiscal(std::string* serie);
// The printer layer's text of its last command, else `padrao`.
std::string TextoImpressoraFiscal(const std::string& padrao);

// True when a file can be made in `pasta` (one is made and removed).
bool PastaGravavel(const std::string& pasta);
// The refusal of a folder nothing can be written into, naming it.
std::string TextoPastaSemGravacao(const std::string& pasta);
// The files one run made: path and MD5.
using ArquivosGerados = std::vector<std::pair<std::string, std::string>>;
// One entry: asks the period (Esc: false), refuses a folder nothing can be
// written into (naming it, before the printer is asked), then `gera` writes
// the files; when it answers true the closing message lists them. A run that
// fails leaves the dialog's remembered folder as it was before it. No
// exception leaves.
bool ExecutaEntradaFiscal(const SPedidoPeriodo& pedido, SPeriodoFiscal periodo,
                          const std::function<bool(const SPeriodoFiscal&, ArquivosGerados&)>& gera);
// A file of our own: the question before replacing, the lines, the
// signature and rename. False (no file) when refused, cancelled or failed.
bool GravaArquivoFiscalLinhas(const std::string& caminho, const std::vector<std::string>& linhas,
                              const std::string& titulo, ArquivosGerados& gerados);
// The same with the lines made as they are written (CArquivoFiscal::GravaLinhas).
bool GravaArquivoFiscalLinhas(const std::string& caminho, const std::string& titulo, const GeradorLinhas& gera,
                              ArquivosGerados& gerados);
// The last step of every file: the temporary made durable, signed and
// renamed, then its path and MD5 added to `gerados`. False, with the
// message, when that fails (no file is left).
bool ConcluiArquivoFiscal(CArquivoFiscal& arquivo, ArquivosGerados& gerados);
// A file the printer writes: `comando` gets the temporary name; a failure
// shows the printer layer's text and leaves no file.
bool GravaArquivoFiscalImpressora(const std::string& caminho, const std::function<bool(const std::string&)>& comando,
                                  ArquivosGerados& gerados);
