#pragma once
// Test fixtures of the data-version upgrade: a company data folder with the
// files of all four servers, written field by field at any data version 1 to
// 10 from its own transcription of the record layouts (it shares no code
// with the upgrade's conversions). The data are fixed per file, field and
// record; a folder "of origin s laid out at version v" carries only the
// fields that version s had (the others zero), exactly what an upgrade from
// s to v must leave.
#include <map>
#include <string>

struct OpcoesFixtura {
    bool semLogCOO = false;   // no COO log at all
};

// The installation's CNPJ and PAF name that the fixture's master record
// carries (the upgrade writes them from the installation's settings:
// registry "CNPJ" and "Versao" 2.7).
inline constexpr const char* kFixturaCNPJ = "12.345.678/0001-95";
inline constexpr const char* kFixturaPAF = "Tovra ECF 2.7";

// Writes the folder `pasta` (ending with '/', existing) at version `versao`
// with the data known at version `origem` (origem <= versao).
void EscreveFixtura(const std::string& pasta, int versao, int origem, const OpcoesFixtura& opcoes = {});
// The files as name -> bytes, without the logs, marks and backups.
std::map<std::string, std::string> ArquivosFixtura(int versao, int origem, const OpcoesFixtura& opcoes = {});
// The same view of a real folder.
std::map<std::string, std::string> ArquivosPasta(const std::string& pasta);
// The lower-case MD5 of a text up to its first zero (the test's own).
std::string MD5Texto(const std::string& texto);
