#pragma once
// One step of the data-version upgrade as a unit that a crash cannot split.
// The step writes every new file whole beside the old one (its work file,
// fsynced), then commits the journal "JQATUVER.DAT" that names what replaces
// what; only then are the work files renamed over the old files (a backup
// that stays is a hard link made just before), the deletions made and, last,
// the master record with the new version put in place. Every action can be
// repeated, so a journal found at the next start is simply applied again;
// work files found without a journal are thrown away.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Descritor.h"

class CJornalAtualizacao {
public:
    // Error numbers of the step (the HRESULT is 0x80040000 | number).
    enum : int {
        ERRO_ATUALIZA_MOVER = 2320,
        ERRO_ATUALIZA_CONVERTER = 2081,   // a record whose values the new layout cannot hold
        ERRO_ATUALIZA_ABRIR = 16055,
        ERRO_ATUALIZA_LER = 16021,
        ERRO_ATUALIZA_GRAVAR = 16144,
        ERRO_ATUALIZA_TAMANHO = 16230,
        ERRO_ATUALIZA_JORNAL = 16098,
    };
    using Log = std::function<void(const std::string& linha)>;

    // `pasta` ends with '/'; `sufixo` is the step's, e.g. "-V1_V2".
    CJornalAtualizacao(std::string pasta, std::string sufixo, Log log);
    ~CJornalAtualizacao();
    CJornalAtualizacao(const CJornalAtualizacao&) = delete;
    CJornalAtualizacao& operator=(const CJornalAtualizacao&) = delete;

    const std::string& Pasta() const { return m_pasta; }
    // The work-file name of `nome` in this step.
    std::string NomeTrabalho(const std::string& nome) const { return nome + m_sufixo + "-ECF"; }

    // Creates the work file of `nome` (truncating a stray one); none open on
    // failure (logged). The descriptor belongs to the caller until Encerra.
    CDescritor CriaTrabalho(const std::string& nome);
    // Writes all of `dados`; false on failure (logged, the work file's name).
    bool Escreve(int fd, const std::string& nome, const void* dados, size_t tamanho);
    // fsyncs and closes the work file, and records that it replaces `nome`,
    // keeping the old file as `nome` + suffix when `guardaCopia`.
    bool Encerra(CDescritor fd, const std::string& nome, bool guardaCopia);
    // Records a deletion.
    void Apaga(const std::string& nome) { m_apagar.push_back(nome); }
    // Records the master record's work file, put in place last.
    void Mestre(const std::string& nome) { m_mestre = nome; }
    // The data file this step could not read whole (cut, unreadable), for the
    // administrator's message; empty when the step failed otherwise.
    void Danificado(const std::string& caminho) { m_danificado = caminho; }
    const std::string& Danificado() const { return m_danificado; }

    // Commits the journal and applies it: 0 or the step's error number.
    int Confirma();
    // Removes every work file of this step (a failed step).
    void Descarta();

    // At a start: applies a committed journal, or removes stray work files.
    // 0, or the error number of what could not be done (logged).
    static int Retoma(const std::string& pasta, const Log& log);
    // Whether a journal or a work file lies in the folder.
    static bool HaPendencia(const std::string& pasta);

private:
    struct Troca {
        std::string trabalho, nome;
        bool copia;
    };
    static int Aplica(const std::string& pasta, const std::vector<std::string>& linhas, const Log& log);

    std::string m_pasta;
    std::string m_sufixo;
    Log m_log;
    std::vector<Troca> m_trocas;
    std::vector<std::string> m_apagar;
    std::string m_danificado;
    std::string m_mestre;
    std::vector<std::string> m_criados;
};
