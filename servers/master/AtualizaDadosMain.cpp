// zt-atualiza-dados: brings a company's data folder to this build's data
// version, after a copy of the whole folder was made beside it.
//   zt-atualiza-dados EMPRESA
// The company's folder is the installation's (HKLM
// "SOFTWARE\ZT Rezoruvi\Empresas\EMPRESA", value "JQ"). A folder already
// at the current version, or without a master record yet (a new company), is
// left alone. Otherwise the folder is copied to
// "<folder>-versao-N-AAAAMMDD-HHMMSS/" (N the stored version; made in
// "<that name>.copiando" and renamed once whole), then the upgrade of the
// master-data server runs (every step journaled, see
// servers/master/upgrade/README.md) and the stored version is read back. While the folder is not at the current version every server
// refuses to read or write it (2081), so nothing changes it during the copy.
// Exit 0 when the folder ends at the current version, 1 otherwise.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "contracts/servers/AtualizacaoVersao.h"
#include "foundation/dates/Relogio.h"
#include "platform/win/CodePage.h"
#include "servers/master/MestreBase.h"
#include "servers/master/TabrinNomesArquivos.h"

namespace {

namespace fs = std::filesystem;

// The program's texts are CP1252 (as the servers' logs); the terminal reads UTF-8.
void Escreve(const std::string& cp1252) { std::printf("%s\n", Cp1252ToUtf8(cp1252).c_str()); }

int Falha(const std::string& texto) {
    Escreve("Atualização interrompida: " + texto);
    return 1;
}

// The copy is made in "<name>.copiando" and takes its name only once whole,
// so a run stopped part way (killed, a file it could not copy) leaves no
// folder that looks like a whole copy of the old data.
constexpr const char* kSufixoCopiando = ".copiando";

// "<folder without its final '/'>-versao-N-AAAAMMDD-HHMMSS" (a second run in
// the same second gets "-2", "-3"...): a name no folder has, whole or in
// progress; its in-progress folder is created here.
bool CriaPastaCopia(const std::string& pasta, uint16_t versao, fs::path* copia, std::string* erro) {
    std::string base = pasta;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const SYSTEMTIME t = GetCurrentTime_LocalTime();
    char carimbo[32];
    std::snprintf(carimbo, sizeof carimbo, "%.4u%.2u%.2u-%.2u%.2u%.2u", unsigned(t.wYear), unsigned(t.wMonth),
                  unsigned(t.wDay), unsigned(t.wHour), unsigned(t.wMinute), unsigned(t.wSecond));
    const std::string nome = base + "-versao-" + std::to_string(versao) + "-" + carimbo;
    for (int n = 1; n < 100; ++n) {
        const std::string candidato = n == 1 ? nome : nome + "-" + std::to_string(n);
        struct stat st {};
        if (::lstat(candidato.c_str(), &st) == 0) continue;
        if (::mkdir((candidato + kSufixoCopiando).c_str(), 0700) == 0) {
            *copia = candidato;
            return true;
        }
        if (errno != EEXIST) {
            *erro = "não foi possível criar a pasta da cópia " + candidato + kSufixoCopiando + ": " +
                    std::strerror(errno);
            return false;
        }
    }
    *erro = "não foi possível criar a pasta da cópia " + nome;
    return false;
}

// Copies the folder's contents into the in-progress folder of `copia`,
// flushes them to disk and gives the folder its name; a failed copy removes
// its in-progress folder.
bool CopiaPasta(const std::string& pasta, const fs::path& copia, std::string* erro) {
    const std::string emCurso = copia.string() + kSufixoCopiando;
    std::error_code ec;
    fs::copy(pasta, emCurso, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        *erro = "falha ao copiar " + pasta + " para " + emCurso + ": " + ec.message();
        std::error_code ignorado;
        fs::remove_all(emCurso, ignorado);
        return false;
    }
    ::sync();
    if (::renameat2(AT_FDCWD, emCurso.c_str(), AT_FDCWD, copia.c_str(), RENAME_NOREPLACE) != 0) {
        *erro = "não foi possível dar à cópia " + emCurso + " o nome " + copia.string() + ": " + std::strerror(errno);
        return false;
    }
    ::sync();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fprintf(stderr, "uso: zt-atualiza-dados EMPRESA\n");
        return 2;
    }
    const std::string empresa = argv[1];
    const std::string pasta = CTabrinNomesArquivos::CaminhoDados(empresa);
    if (pasta.empty()) return Falha("a empresa " + empresa + " não tem pasta de dados nesta instalação");
    // One run at a time per folder, from the version read to the version read
    // back: a second run would copy a folder the first is converting. The
    // lock is the folder's own (flock on its directory), released by the
    // kernel when a run ends or is killed.
    const int trava = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (trava < 0) return Falha("não foi possível abrir a pasta " + pasta + ": " + std::strerror(errno));
    if (::flock(trava, LOCK_EX | LOCK_NB) != 0)
        return Falha("outra atualização da pasta " + pasta + " está em andamento");
    struct stat st {};
    if (::stat((pasta + kNomeMestreDados).c_str(), &st) != 0) {
        if (errno != ENOENT) return Falha("não foi possível ler " + pasta + kNomeMestreDados);
        Escreve(empresa + ": pasta " + pasta + " sem registro mestre ainda; nada a atualizar.");
        return 0;
    }
    CMestreBase base;
    HRESULT hr = base.VinculaParaAtualizacao(empresa);
    if (FAILED(hr)) return Falha("a empresa " + empresa + " não tem pasta de dados nesta instalação");
    // Finishes a step an earlier run left committed, so the version read is the folder's.
    uint16_t sistema = 0, dados = 0, inicial = 0;
    hr = base.GetVersoes(&sistema, &dados, &inicial);
    if (FAILED(hr))
        return Falha("não foi possível ler a versão dos dados de " + pasta + " (erro " + std::to_string(hr) + ")");
    if (dados == kVersaoDadosAtual) {
        Escreve(empresa + ": dados já na versão " + std::to_string(dados) + " (" + pasta + ").");
        return 0;
    }
    if (dados < 1 || dados > kVersaoDadosAtual)
        return Falha("a pasta " + pasta + " está na versão de dados " + std::to_string(dados) +
                     ", que esta instalação não sabe atualizar");
    fs::path copia;
    std::string erro;
    if (!CriaPastaCopia(pasta, dados, &copia, &erro) || !CopiaPasta(pasta, copia, &erro)) return Falha(erro);
    Escreve(empresa + ": cópia dos dados na versão " + std::to_string(dados) + " em " + copia.string());
    hr = base.AtualizaVersoes(kVersaoDadosAtual, dados, 0);
    uint16_t depois = 0;
    if (hr != S_OK || FAILED(base.GetVersoes(&sistema, &depois, &inicial)) || depois != kVersaoDadosAtual) {
        std::string texto = "a atualização da versão " + std::to_string(dados) + " parou (resultado " +
                            std::to_string(hr) + "); o motivo está em " + CTabrinNomesArquivos::CaminhoLog(empresa) +
                            ", a cópia em " + copia.string() + ".";
        // A data file cut short or unreadable stops the step that converts
        // it: named, with what the administrator does about it.
        const std::string& danificado = base.DanificadoNaAtualizacao();
        if (!danificado.empty())
            texto += " O arquivo " + danificado +
                     " está danificado (não é um número inteiro de registros ou não pôde ser lido): restaure-o de"
                     " uma cópia de segurança anterior ao dano ou mova-o para fora da pasta (os registros dele"
                     " deixam de existir para o sistema) e rode este comando de novo.";
        return Falha(texto);
    }
    Escreve(empresa + ": dados atualizados da versão " + std::to_string(dados) + " para a " + std::to_string(depois) +
            ".");
    return 0;
}
