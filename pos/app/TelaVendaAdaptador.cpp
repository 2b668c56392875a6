#include "pos/app/TelaVendaAdaptador.h"

#include "pos/front/VendaroDoc.h"

#include "printer/core/Lumeta.h"

// The open ECF's reload is the document's.
void CTelaVendaAdaptador::CarregaDadosECF() {
    if (m_tela.Documento()) m_tela.Documento()->CarregaDadosECF();
}

// The digest printed on the coupon is the installed-files list's, which the
// document keeps since the company opened; empty without a document.
std::string CTelaVendaAdaptador::GetMD5ListaProgramas() {
    return m_tela.Documento() ? m_tela.Documento()->DigestoLista() : std::string();
}

void CTelaVendaAdaptador::GravaCupomCabecalho() {
    m_tela.GravaCupomCabecalho();
}

void CTelaVendaAdaptador::GravaCupomItens() {
    m_tela.GravaCupomItens();
}

void CTelaVendaAdaptador::GravaCupomParcelas() {
    m_tela.GravaCupomParcelas();
}

void CTelaVendaAdaptador::GravaCupomCheques() {
    m_tela.GravaCupomCheques();
}

void CTelaVendaAdaptador::GravaCupomFitaDetalhe() {
    m_tela.GravaCupomFitaDetalhe();
}

void CTelaVendaAdaptador::RegistraLogCOO(WORD tipoDocumento) { m_tela.RegistraLogCOO(static_cast<BYTE>(tipoDocumento)); }

void CTelaVendaAdaptador::DescarregaLinhasFita() {
    m_tela.DescarregaLinhasFita();
}

void CTelaVendaAdaptador::AdicionaLinhaFitaDetalhe(const std::string& texto) {
    m_tela.AdicionaLinhaFitaDetalhe(texto);
}

void CTelaVendaAdaptador::ExibeLimiteCredito() {
    m_tela.ExibeLimiteCredito();
}

void CTelaVendaAdaptador::HabilitaControles(bool habilita, int reservado) {
    m_tela.HabilitaControles(habilita, reservado);
}

// The right on a copy of the session record (a supervisor may grant it).
bool CTelaVendaAdaptador::VerificaPermissaoUsuario(int32_t direito) {
    return direito >= 0 && direito <= 0xFFFF && m_tela.VerificaPermissaoUsuario(static_cast<WORD>(direito));
}

void CTelaVendaAdaptador::CancelaItemCupom(WORD item) {
    m_tela.CancelaItemCupom(item);
}

void CTelaVendaAdaptador::OnLimparTela() {
    m_tela.OnLimparTela();
}

void CTelaVendaAdaptador::OnKillFocusTabPrecoProduto() { m_tela.OnKillFocusTabPrecoProduto(); }

bool CTelaVendaAdaptador::SolicitaOperadora(int32_t& administradora, BYTE& creditoDebito) {
    if (!m_dialogos.solicitaOperadora) return false;
    return m_dialogos.solicitaOperadora(m_tela.AppInfo().GetCodigoEmpresa(), administradora, creditoDebito);
}

bool CTelaVendaAdaptador::LeCheques(std::string& banco, std::string& agencia, std::string& conta,
                                    std::string& compensacao, std::string& numeroCheque) {
    if (!m_dialogos.leCheques) return false;
    return m_dialogos.leCheques(banco, agencia, conta, compensacao, numeroCheque);
}

bool CTelaVendaAdaptador::ControleAuxiliar(const std::string& rotulo, const std::string& valorInicial,
                                           std::string& valor) {
    if (!m_dialogos.controleAuxiliar) return false;
    return m_dialogos.controleAuxiliar(rotulo, valorInicial, valor);
}

// The supervisor is checked on a copy of the session record: the session
// user, its name and flags stay as they are.
bool CTelaVendaAdaptador::Autorizacao(int32_t& codigoUsuario) {
    if (!m_dialogos.autorizacao) return false;
    REG_DPL_CONTROLE copia = m_tela.AppInfo().GetControle();
    uint16_t codigo = 0;
    if (!m_dialogos.autorizacao(copia, codigo)) return false;
    codigoUsuario = codigo;
    return true;
}

void CTelaVendaAdaptador::ExibeTextoOperadorTEF(const std::string& texto, DWORD milissegundos) {
    ExibeMensagem(texto, static_cast<WORD>(milissegundos > 0xFFFF ? 0xFFFF : milissegundos));
}
