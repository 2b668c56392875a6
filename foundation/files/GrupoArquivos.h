#pragma once
// A group of files replaced together, wholly or not at all, across a crash.
//
// The writer puts each new file whole beside its old one, under a temporary
// name "<file><marker><pid>" (the marker is the writer's, ".rostal-" for the
// bridge). ZtRenomeiaGrupo then writes a journal naming every (temporary,
// file) pair, "<first file><marker><pid>.diario", renames the temporaries
// over the files and removes the journal. A process killed between two
// renames leaves the journal: ZtConcluiGruposInterrompidos, run by the next
// start or the next group written in that folder, renames the temporaries
// still there, so the group becomes wholly new. A process killed before its
// journal was in place leaves only temporaries, which it removes (the group
// stays wholly old).
#include <string>
#include <vector>

struct ZtArquivoDoGrupo {
    std::string temporario;   // written whole and flushed
    std::string caminho;      // the file it replaces
};

// The journal of a group whose first file is `primeiro`, for this process.
std::string ZtDiarioDoGrupo(const std::string& primeiro, const std::string& marcador);

// Renames every temporary over its file through the journal `diario`. False
// when the journal cannot be written (nothing renamed, the journal's pieces
// removed) or a rename fails (the journal stays for the next start).
bool ZtRenomeiaGrupo(const std::vector<ZtArquivoDoGrupo>& arquivos, const std::string& diario);

// In `pasta`: finishes the groups that processes no longer running left half
// renamed, then removes the temporaries ("<name><marker><pid>...") of
// processes no longer running. Temporaries of a running process are left.
void ZtConcluiGruposInterrompidos(const std::string& pasta, const std::string& marcador);
