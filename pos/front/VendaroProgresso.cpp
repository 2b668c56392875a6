// The progress line of the till's long operations (the day's opening and
// closing, the collection of the printer's data, the upload of movements).
#include "pos/front/VendaroFormViewLogica.h"
#include "printer/core/StatusDlg.h"

void CVendaroFormViewLogica::Progresso(const std::string& passo) {
    if (!m_progresso) {
        m_progresso = std::make_shared<CStatusDlg>();
        m_progresso->SetTexto(passo);
        m_progresso->SetPeriodo(0);
        return;
    }
    m_progresso->SetTexto(passo);
}

void CVendaroFormViewLogica::FimProgresso() { m_progresso.reset(); }
