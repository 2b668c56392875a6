#pragma once
// The servers' log: each server program (Tabrin, Bolvar, Gavrin, Horlan)
// appends its lines to its own file in the company's data folder, and every
// line says which server wrote it. One routine for the four.
#include <string>

class CLogServidor {
public:
    // `servidor`: the program's name written in each line (a literal).
    explicit CLogServidor(const char* servidor) : m_servidor(servidor) {}
    virtual ~CLogServidor() = default;

    // Appends "(dd/mm/yy hh:mm) <server>: " + "[<client>] " for a client of
    // another computer (named by its certificate) + the formatted message +
    // CR LF to the server's log, in one write (lines of several clients never
    // split each other); nothing while the server has no log file, and a file
    // error is swallowed.
    void GravaLog(const char* formato, ...) const __attribute__((format(printf, 2, 3)));

    const char* NomeServidor() const { return m_servidor; }

    // Whether the data folder `pasta` is laid out the way this build reads and
    // writes it (no upgrade step pending, the stored data version the
    // current one: contracts/servers/AtualizacaoVersao.h); when it is not, the
    // reason goes to the log and the caller answers 2081 touching nothing.
    bool PastaNaVersaoAtual(const std::string& pasta) const;

protected:
    // The log file; empty while the server has no data folder.
    virtual std::string CaminhoLog() const = 0;

private:
    const char* m_servidor;
};
