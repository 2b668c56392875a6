// The document's query and document commands: pending coupons (32804), COO
// log (32832), promissory note (32802), Sintegra file (32797) and commercial
// integration (32790). Each runs its prelude, then its dialog on the stack.
#include "pos/front/VendaroConsultas.h"
#include "pos/front/VendaroDoc.h"

int CVendaroDoc::ExecutaDialogo(CVendaroDialogoLogica& dialogo) {
    return m_executorDialogo ? m_executorDialogo(dialogo) : IDCANCEL;
}

void CVendaroDoc::OnMenuCuponsFiscaisEmitidos() {
    if (!IniciaComando(cmd::CuponsFiscaisEmitidos)) return;
    CVendaroConsMov dialogo(m_appInfo);
    ExecutaDialogo(dialogo);
}

void CVendaroDoc::OnMenuLogCOO() {
    if (!IniciaComando(cmd::LogCOO)) return;
    CVendaroConsultaLog dialogo(m_appInfo);
    ExecutaDialogo(dialogo);
}

void CVendaroDoc::OnMenuNotaPromissoria() {
    if (!IniciaComando(cmd::NotaPromissoria)) return;
    CVendaroCNFVinculado dialogo;
    dialogo.SetDocumento(this);
    ExecutaDialogo(dialogo);
}

void CVendaroDoc::OnMenuSintegra() {
    if (!IniciaComando(cmd::Sintegra)) return;
    CVendaroSintegraMFD dialogo(m_appInfo);
    ExecutaDialogo(dialogo);
}

void CVendaroDoc::OnMenuIntegracaoComercial() {
    if (!IniciaComando(cmd::IntegracaoComercial)) return;
    CVendaroIntegraFT dialogo(m_appInfo);
    ExecutaDialogo(dialogo);
}
