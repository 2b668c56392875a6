#pragma once
// Where the till's local replica lives and how its files are named: the base
// folder beside the till's installation folder, the control file in it, the
// movement files under "Movimentos/" and the master-data files under
// "Cadastros/". The till writes them; the utility library reads them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/registry/Caminhos.h"
#include "foundation/text/Texto.h"

inline constexpr uint16_t kQuantidadeArquivosLocais = 42;
inline constexpr uint16_t kPrimeiroArquivoCadastro = 11;
inline constexpr const char* kNomePastaBase = "Base-ECF-Duplano";
inline constexpr const char* kNomeArquivoControle = "__ZT_ECF_DPL-CTRLECFDPL.DAT";
// The bridge writes a new master-data file as "<file><marker><pid>" and
// replaces a group of them through a journal (foundation/files/GrupoArquivos.h);
// the till's start finishes a group a killed refresh left half replaced.
inline constexpr const char* kMarcadorTemporarioCadastro = ".rostal-";
// The data-version conversion writes the new movement files as
// "<file><marker><pid>"; the till's start removes those of a process no
// longer running (a conversion killed before its renames).
inline constexpr const char* kMarcadorTemporarioConversao = ".conversao-";

// The suffix of each numbered file, by number.
inline constexpr const char* kSufixosArquivosLocais[kQuantidadeArquivosLocais] = {
    "-MOVRVER.DAT",    "-MOVJQCX.DAT",      "-MOVJQCXNC.DAT",     "-MOVJQCI.DAT",      "-MOVJQCP.DAT",
    "-MOVJQCH.DAT",    "-MOVJQMR.DAT",      "-MOVJQMRA.DAT",      "-MOVELCOO.DAT",     "-MOVETOCX.DAT",
    "-MOVETOFP.DAT",   "-CADECFM.DAT",      "-CADECF.DAT",        "-CADECFA.DAT",      "-CADCLIE.DAT",
    "-CADVEND.DAT",    "-CADFPGTO.DAT",     "-CADCPGTO.DAT",      "-CADCPGTOI.DAT",    "-CADMENS.DAT",
    "-CADPRO.DAT",     "-CADPROREF.DAT",    "-CADPROREFGRA.DAT",  "-CADPROA.DAT",      "-CADPROIPI.DAT",
    "-CADPROPISCOF.DAT", "-CADPROTP.DAT",   "-CADPROTPI.DAT",     "-CADSER.DAT",       "-CADSERA.DAT",
    "-CADSERPISCOF.DAT", "-CADSERTP.DAT",   "-CADSERTPI.DAT",     "-CADGRAP.DAT",      "-CADGRAPI.DAT",
    "-CADALIQCV.DAT",  "-CADPROCK.DAT",     "-CADFECRES.DAT",     "-CADFRICRT.DAT",    "-CADFRCPGT.DAT",
    "-CADUSU.DAT",     "-CADTIPSIS.DAT",
};

// The folder of `instalacao` whose name is the base folder's in any letter
// case; empty when there is none.
inline std::string ProcuraPastaBaseLocal(const std::string& instalacao) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(instalacao, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::error_code ecTipo;
        if (!it->is_directory(ecTipo)) continue;
        const std::string nome = it->path().filename().string();
        if (nome == "." || nome == "..") continue;
        if (IguaisSemCaixa(nome, kNomePastaBase)) return ConcatenaCaminho(instalacao, nome);
    }
    return {};
}

// The folder of the master-data files under the base folder `base`.
inline std::string PastaCadastrosLocal(const std::string& base) { return ConcatenaCaminho(base, "Cadastros"); }
inline std::string PastaMovimentosLocal(const std::string& base) { return ConcatenaCaminho(base, "Movimentos"); }

// Full path of numbered file `numero` of company `empresa` under the base
// folder `base` (the caller has checked that the code stays in its folder).
inline std::string NomeArquivoLocal(const std::string& base, uint16_t numero, const std::string& empresa) {
    const char* subpasta = numero < kPrimeiroArquivoCadastro ? "Movimentos" : "Cadastros";
    const char* sufixo = numero < kQuantidadeArquivosLocais ? kSufixosArquivosLocais[numero] : "";
    return ConcatenaCaminho(ConcatenaCaminho(base, subpasta), ParaMaiusculas("__ZT_ECF_DPL-" + empresa + sufixo));
}
