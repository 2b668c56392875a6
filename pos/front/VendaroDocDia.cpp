// The document's fiscal-day commands: day opening and closing, supply and
// withdrawal, printer information and the Mapa Resumo.
#include "platform/win/WaitCursor.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"

namespace {

// Shows a day dialog through the sales screen's runner; with no runner installed the answer is
// IDCANCEL, as if the operator had dismissed it.
int MostraDialogoDia(CVendaroFormViewLogica& tela, CDialogoDia& dialogo) {
    return tela.ExecutaDialogoDia() ? tela.ExecutaDialogoDia()(dialogo) : IDCANCEL;
}

}  // namespace

// The runner is handed to the dialog, which decides in its own Executa when to show itself; the
// other dialogs here go straight through MostraDialogoDia.
void CVendaroDoc::OnMenuAberturaDia() {
    if (!IniciaComando(cmd::AberturaDia) || !m_tela) return;
    CVendaroAberturaDia dialogo(*m_tela, m_tela->ExecutaDialogoDia());
    dialogo.Executa();
}

void CVendaroDoc::OnMenuFechamentoDia() {
    bool fechado = false;
    {
        // The inner block ends the wait cursor before the upload's report can open.
        CWaitCursor espera;
        // The chain stops at the first failure, so the closing is not attempted when the prelude
        // refuses or no screen is attached.
        fechado = IniciaComando(cmd::FechamentoDia) && m_tela && m_tela->FechamentoDia().EfetuaFechamentoDia();
    }
    // The upload runs only after a completed closing, and its report then closes the document.
    if (fechado) RelatorioSincronizacao(false, true);
}

void CVendaroDoc::OnMenuSangrias() {
    if (!IniciaComando(cmd::Sangrias) || !m_tela) return;
    CVendaroSangria dialogo(*m_tela);
    MostraDialogoDia(*m_tela, dialogo);
}

void CVendaroDoc::OnMenuSuprimentos() {
    if (!IniciaComando(cmd::Suprimentos) || !m_tela) return;
    CVendaroSuprimento dialogo(*m_tela);
    MostraDialogoDia(*m_tela, dialogo);
}

void CVendaroDoc::OnMenuInformacoesImpressora() {
    if (!IniciaComando(cmd::InformacoesImpressora) || !m_tela) return;
    CVendaroInfImpres dialogo(*m_tela, &m_nuvrel);
    MostraDialogoDia(*m_tela, dialogo);
}

void CVendaroDoc::OnMenuMapaResumo() {
    if (!IniciaComando(cmd::MapaResumo) || !m_tela) return;
    CVendaroMapaResumo dialogo(*m_tela);
    dialogo.SetDataInicial(0);
    MostraDialogoDia(*m_tela, dialogo);
}
