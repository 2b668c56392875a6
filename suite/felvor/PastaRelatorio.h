#pragma once
// Where a report may be written: the installation's reports folder, one
// subfolder per company, and the checks of a client's file name against it.
#include <string>
#include <vector>

namespace felvor {

// A company's name as one folder name: nothing that could leave the folder,
// no control character.
bool NomePastaValido(const std::string& nome);

// The client's file name as the folders below the company's subfolder and
// the file's own name; false for "..", a name that ends in a folder, or an
// absolute name outside the subfolder (spelled as configured or with its
// links resolved).
bool PartesDoArquivo(const std::string& arquivo, const std::string& pastaEmpresa, std::vector<std::string>* partes);

// Opens the folder the report goes to, one component at a time without
// following a link: the company's subfolder (created 0700 when missing) and
// the client's folders below it (which must exist). -1 when one is missing,
// a link or no folder; -1 with why in `alheia` when the reports folder or
// one below it belongs to another account or others may write in it.
int AbrePastaRelatorio(const std::string& raiz, const std::string& empresa, const std::vector<std::string>& pastas,
                       std::string* alheia = nullptr);

}  // namespace felvor
