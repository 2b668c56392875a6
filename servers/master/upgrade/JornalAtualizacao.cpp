/*
 * Replaces a set of files in one step that either has not begun or can be finished after a crash.
 * New contents go to work files through CriaTrabalho, Escreve and Encerra, in that order; Confirma
 * then writes the swaps and deletions to a journal, and the journal getting its name is the
 * commit. Before that point Descarta undoes everything; after it, Aplica carries out the list, and
 * Retoma runs the same list again at a later start. Folder paths are joined to names as they are,
 * so they must end in a slash.
 */
#include "servers/master/upgrade/JornalAtualizacao.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "contracts/servers/AtualizacaoVersao.h"
#include "platform/win/ArquivoTemporario.h"
#include "foundation/files/ListaPadrao.h"

namespace {

// First and last line of a journal; Retoma applies none that lacks either.
const char* const kCabecalho = "ZTATUVER";
const char* const kFim = "FIM";

// `formato` must take a string and then an int; text beyond 1023 characters is cut.
std::string Formata(const char* formato, const std::string& a, int n) {
    char linha[1024];
    std::snprintf(linha, sizeof linha, formato, a.c_str(), n);
    return linha;
}

bool Existe(const std::string& caminho) { return ::access(caminho.c_str(), F_OK) == 0; }

// Syncing a file does not cover its name: renames and unlinks last through a power loss only once
// the folder itself is synced.
bool SincronizaPasta(const std::string& pasta) {
    const CDescritor fd(::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Aberto()) return false;
    return ::fsync(fd.Fd()) == 0;
}

std::vector<std::string> Campos(const std::string& linha) {
    std::vector<std::string> campos;
    std::stringstream s(linha);
    std::string c;
    while (std::getline(s, c, '\t')) campos.push_back(c);
    // getline yields nothing after a final tab. A swap without backup, "T", work name, name and an
    // empty field, would come out as three fields, and Aplica, which wants four, would skip it.
    if (!linha.empty() && linha.back() == '\t') campos.push_back("");
    return campos;
}

// Stray work files of any step and an uncommitted journal.
std::vector<std::string> Avulsos(const std::string& pasta) {
    // The pattern finds work files of any step; the journal's temporary is looked for by its own
    // name.
    std::vector<std::string> nomes = ListaArquivosPadrao(pasta, "*-V*_V*-ECF", false);
    if (Existe(pasta + kNomeJornalAtualizacao + std::string("-ECF")))
        nomes.push_back(kNomeJornalAtualizacao + std::string("-ECF"));
    return nomes;
}

}  // namespace

CJornalAtualizacao::CJornalAtualizacao(std::string pasta, std::string sufixo, Log log)
    : m_pasta(std::move(pasta)), m_sufixo(std::move(sufixo)), m_log(std::move(log)) {}

// Cleans up nothing: uncommitted work files stay until Descarta or Retoma removes them.
CJornalAtualizacao::~CJornalAtualizacao() = default;

CDescritor CJornalAtualizacao::CriaTrabalho(const std::string& nome) {
    const std::string trabalho = NomeTrabalho(nome);
    // Created anew, exclusively and without following a link: a link planted
    // under the work file's name is removed, never written through.
    CArquivoTemporario arquivo(m_pasta + nome, 0600, m_pasta + trabalho);
    // The caller gets a descriptor of its own, and `arquivo` gives up the file only once that
    // duplicate exists. On failure the result is a closed descriptor, which the caller must test.
    CDescritor fd(arquivo.Aberto() ? ::dup(arquivo.Fd()) : -1);
    if (fd.Aberto()) arquivo.Solta();
    if (!fd.Aberto()) {
        m_log(Formata("Falha ao abrir arquivo %s. Erro=%d", m_pasta + trabalho, ERRO_ATUALIZA_ABRIR));
        return fd;
    }
    // Noted at creation, not at Encerra, so that Descarta also removes half-written files.
    m_criados.push_back(trabalho);
    return fd;
}

// `nome` is the final file name and serves only the log text; the bytes go to `fd`. A failure
// leaves the work file for Descarta.
bool CJornalAtualizacao::Escreve(int fd, const std::string& nome, const void* dados, size_t tamanho) {
    if (EscreveTudo(fd, dados, tamanho)) return true;
    m_log(Formata("Falha ao gravar no arquivo %s. Erro=%d", m_pasta + NomeTrabalho(nome), ERRO_ATUALIZA_GRAVAR));
    return false;
}

bool CJornalAtualizacao::Encerra(CDescritor fd, const std::string& nome, bool guardaCopia) {
    // Synced before the journal can name it, or a committed swap could put an incomplete file in
    // place. The descriptor is closed even when the sync fails.
    const bool ok = ::fsync(fd.Fd()) == 0;
    const bool fechou = fd.Fecha();
    if (!ok || !fechou) {
        m_log(Formata("Falha ao gravar no arquivo %s. Erro=%d", m_pasta + NomeTrabalho(nome), ERRO_ATUALIZA_GRAVAR));
        return false;
    }
    // Only files that got this far are swapped by Confirma.
    m_trocas.push_back({NomeTrabalho(nome), nome, guardaCopia});
    return true;
}

void CJornalAtualizacao::Descarta() {
    for (const std::string& nome : m_criados) ::unlink((m_pasta + nome).c_str());
    ::unlink((m_pasta + kNomeJornalAtualizacao + "-ECF").c_str());
    m_criados.clear();
    m_trocas.clear();
}

int CJornalAtualizacao::Confirma() {
    std::vector<std::string> linhas{kCabecalho};
    // The master file, which holds the stored version, is left for last, after the other swaps and
    // the deletions: the folder claims the new version only when the rest is in place.
    for (const Troca& t : m_trocas)
        if (t.nome != m_mestre) linhas.push_back("T\t" + t.trabalho + "\t" + t.nome + "\t" + (t.copia ? t.nome + m_sufixo : ""));
    for (const std::string& nome : m_apagar) linhas.push_back("A\t" + nome);
    for (const Troca& t : m_trocas)
        if (t.nome == m_mestre) linhas.push_back("T\t" + t.trabalho + "\t" + t.nome + "\t" + (t.copia ? t.nome + m_sufixo : ""));
    linhas.push_back(kFim);
    std::string texto;
    for (const std::string& l : linhas) texto += l + "\n";

    // The journal is whole before it has its name.
    const std::string jornal = m_pasta + kNomeJornalAtualizacao;
    CArquivoTemporario temporario(jornal, 0600, jornal + "-ECF");
    if (!temporario.Escreve(texto) || !temporario.Conclui()) {
        m_log(Formata("Falha ao gravar no arquivo %s. Erro=%d", jornal, ERRO_ATUALIZA_GRAVAR));
        // The final name is removed too, so a step reported as failed cannot be taken up as
        // committed at the next start.
        Descarta();
        ::unlink(jornal.c_str());
        return ERRO_ATUALIZA_GRAVAR;
    }
    // The work files now belong to the journal; a later Descarta must not delete them.
    m_criados.clear();
    // Committed: from here the step is finished, now or at the next start.
    const int r = Aplica(m_pasta, linhas, m_log);
    // The journal stays on failure, so Retoma can try the remaining lines again.
    if (r != 0) return r;
    if (::unlink(jornal.c_str()) != 0 || !SincronizaPasta(m_pasta)) return ERRO_ATUALIZA_MOVER;
    return 0;
}

// Can be run again over a half-applied list: swaps already made are passed over and deletions
// ignore a missing file. Lines of another shape, such as the header and the end mark, match
// neither case.
int CJornalAtualizacao::Aplica(const std::string& pasta, const std::vector<std::string>& linhas, const Log& log) {
    for (const std::string& linha : linhas) {
        const std::vector<std::string> c = Campos(linha);
        if (c.size() == 4 && c[0] == "T") {
            const std::string trabalho = pasta + c[1], nome = pasta + c[2];
            // A work file that is gone has been put in place already.
            if (!Existe(trabalho)) continue;
            if (!c[3].empty()) {
                const std::string copia = pasta + c[3];
                // link fails on an existing name, so an earlier backup goes first, including one
                // made just before a crash.
                if (::unlink(copia.c_str()) != 0 && errno != ENOENT) {
                    char texto[1024];
                    std::snprintf(texto, sizeof texto, "Falha ao atualizar arquivo %s para %s. Erro=%d", nome.c_str(),
                                  copia.c_str(), errno);
                    log(texto);
                    return ERRO_ATUALIZA_MOVER;
                }
                // A hard link keeps the old content under the backup name without copying it; the
                // rename below then replaces only the original name.
                if (Existe(nome) && ::link(nome.c_str(), copia.c_str()) != 0) {
                    char texto[1024];
                    std::snprintf(texto, sizeof texto, "Falha ao atualizar arquivo %s para %s. Erro=%d", nome.c_str(),
                                  copia.c_str(), errno);
                    log(texto);
                    return ERRO_ATUALIZA_MOVER;
                }
            }
            if (::rename(trabalho.c_str(), nome.c_str()) != 0) {
                char texto[1024];
                std::snprintf(texto, sizeof texto, "Falha ao atualizar arquivo %s para %s. Erro=%d", trabalho.c_str(),
                              nome.c_str(), errno);
                log(texto);
                return ERRO_ATUALIZA_MOVER;
            }
        } else if (c.size() == 2 && c[0] == "A") {
            ::unlink((pasta + c[1]).c_str());
        }
    }
    // The callers delete the journal next, so the renames must be on disk by then.
    if (!SincronizaPasta(pasta)) return ERRO_ATUALIZA_MOVER;
    return 0;
}

// True also for mere leftovers without a journal, which Retoma just deletes.
bool CJornalAtualizacao::HaPendencia(const std::string& pasta) {
    return AtualizacaoVersaoPendente(pasta) || !Avulsos(pasta).empty();
}

int CJornalAtualizacao::Retoma(const std::string& pasta, const Log& log) {
    const std::string jornal = pasta + kNomeJornalAtualizacao;
    if (Existe(jornal)) {
        std::vector<std::string> linhas;
        if (FILE* f = std::fopen(jornal.c_str(), "rb")) {
            char bloco[4096];
            std::string texto;
            size_t n;
            while ((n = std::fread(bloco, 1, sizeof bloco, f)) > 0) texto.append(bloco, n);
            std::fclose(f);
            std::stringstream s(texto);
            std::string l;
            while (std::getline(s, l)) linhas.push_back(l);
        }
        // An unreadable file gives no lines and ends here too; the size test comes first because
        // front and back need a non-empty list. Nothing is applied or deleted. "ZTATUVER" and
        // "FIM" alone pass as an empty step.
        if (linhas.size() < 2 || linhas.front() != kCabecalho || linhas.back() != kFim) {
            log(Formata("Falha ao ler do arquivo %s. Erro=%d", jornal, ERRO_ATUALIZA_JORNAL));
            return ERRO_ATUALIZA_JORNAL;
        }
        const int r = Aplica(pasta, linhas, log);
        if (r != 0) return r;
        if (::unlink(jornal.c_str()) != 0 || !SincronizaPasta(pasta)) return ERRO_ATUALIZA_MOVER;
    }
    // Only after the journal is done: Aplica takes a missing work file as already swapped, so
    // deleting them earlier would lose the step.
    for (const std::string& nome : Avulsos(pasta)) ::unlink((pasta + nome).c_str());
    return 0;
}
