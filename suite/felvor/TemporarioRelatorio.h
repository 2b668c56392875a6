#pragma once
// The temporary a report's document is written to before it replaces the
// report's file (".<file>.XXXXXX" in the file's folder), and the removal of
// those a killed report left behind.
//
// A live report holds its temporary locked (flock) from before any other
// report can see its name until it is renamed over the file or removed;
// the lock goes with the process, so a temporary nobody holds locked is a
// killed report's. Creating a temporary and locking it happen under a shared
// lock of the folder, the search for abandoned ones under an exclusive one,
// so a temporary just created is never taken for an abandoned one.
#include <string>

#include "platform/win/ArquivoTemporario.h"
#include "platform/win/Descritor.h"

class CTemporarioRelatorio {
public:
    // `pasta`: the open folder of the report's file; `nome`: the file's name in it.
    CTemporarioRelatorio(int pasta, const std::string& nome);
    CTemporarioRelatorio(const CTemporarioRelatorio&) = delete;
    CTemporarioRelatorio& operator=(const CTemporarioRelatorio&) = delete;

    // False when the temporary could not be created, or locked where the
    // folder could (Erro() says why).
    bool Aberto() const { return m_tmp.Aberto() && m_erro == 0; }
    int Fd() const { return m_tmp.Fd(); }
    int Erro() const { return m_erro != 0 ? m_erro : m_tmp.Erro(); }
    const std::string& Nome() const { return m_tmp.Temporario(); }
    // Syncs it and renames it over the file (the folder synced after);
    // it stays locked until this object goes.
    bool Conclui() { return m_tmp.Conclui(); }

private:
    bool m_pastaTravada;
    int m_erro = 0;   // the temporary could not be locked
    // Declared before the temporary, so it is closed (unlocked) after the
    // temporary is removed.
    CDescritor m_trava;
    CArquivoTemporario m_tmp;
};

// Whether `nome` has the form of a report's temporary: "." + a name + "."
// + six letters or digits.
bool NomeDeTemporarioRelatorio(const std::string& nome);

// Removes from the open folder `pasta` the report temporaries no live
// report holds (those a killed report left). The number removed.
int RemoveTemporariosAbandonados(int pasta);
