#pragma once
// Paths and files every program uses: joining, extensions, temporary names,
// existence tests, removing a folder tree, and the CRC-32 of the data files.
// Paths use '/'; a folder ends with '/'.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

// Exactly one '/' between folder and name; a missing (null) or empty side gives
// the other side. An empty name gives the folder with a final '/'.
std::string ConcatenaCaminho(const char* pasta, const char* nome);
std::string ConcatenaCaminho(const std::string& pasta, const std::string& nome);

// The path with its extension replaced (or appended); an empty path or a
// missing extension gives an empty text.
std::string TrocaExtensao(const char* caminho, const char* extensao);
std::string TrocaExtensao(const std::string& caminho, const std::string& extensao);

std::string ExtraiDiretorio(const std::string& caminho);       // up to and including the last '/'
std::string ExtraiNomeArquivo(const char* caminho);             // after the last '/'
std::string ExtraiNomeArquivo(const std::string& caminho);
std::string ExtraiNomeSemExtensao(const std::string& caminho);
std::string ExtraiExtensao(const std::string& caminho);
bool TemExtensao(const std::string& caminho);
// The root of an absolute path ("/"), or "//server/" of a network path; else empty.
std::string ExtraiUnidade(const std::string& caminho);
// The path as another computer's share: "//machine/" + the path.
std::string CaminhoRemoto(const std::string& maquina, const std::string& caminho);

// The installation's temporary folder ($ZT_ROOT/tmp/), created when missing.
std::string PegaDiretorioTemporario();
// Creates a new empty file with a unique name in the temporary folder (prefix
// "ZT" when none is given) and returns its path; empty when it cannot.
std::string GeraArquivoTemporario(const char* prefixo = nullptr);
// prefix + three random characters + a process-wide counter + ".tmp";
// nothing is created. The buffer form cuts the name to the buffer's size.
std::string GeraNomeTemporario(const std::string& prefixo);
void GeraNomeTemporario(const char* prefixo, char* buffer, size_t tamanho);

// Writes `conteudo` as the whole file `caminho` through a temporary name
// (GravaPorTemporario, files/ArquivoTemporario.h): a new file of an
// unpredictable name in the same folder, created exclusively (a name already
// taken, or a planted link, is never written through), synced, then renamed
// over `caminho`. A reader or a crash never meets half a file. False, with
// nothing left behind, when any step fails.
bool GravaArquivoAtomico(const std::string& caminho, const std::string& conteudo);

// False only when the file is not found; a file held by another process, a
// read-only file, a folder and a path below a missing folder count as existing.
bool ArquivoExiste(const std::string& caminho);
bool DiretorioExiste(const std::string& caminho);
bool CriaDiretorios(const std::string& caminho);
bool PodeGravar(const std::string& caminho);
bool MoveArquivo(const std::string& origem, const std::string& destino, bool falhaSeExiste);
// 0, or the failing Win32 error OR'ed with 0x80070000.
HRESULT ApagaDiretorio(const std::string& pasta);

// Table-driven CRC-32 (reflected polynomial 0xEDB88320) from the given start
// value or 0, without final inversion; the start value is updated when given.
uint32_t CalculaCRC32(const void* dados, size_t tamanho, uint32_t* inicio = nullptr);
