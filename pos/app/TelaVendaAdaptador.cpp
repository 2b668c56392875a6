#include "pos/app/TelaVendaAdaptador.h"

#include "pos/front/VendaroDoc.h"

#include "printer/core/Lumeta.h"

void CTelaVendaAdaptador::Entra() {
    if (m_operacoes++ == 0) CarregaVenda();
}

void CTelaVendaAdaptador::Sai() {
    if (m_operacoes > 0 && --m_operacoes == 0) DevolveVenda();
}

CVendaEmCurso& CTelaVendaAdaptador::GetVenda() {
    if (m_operacoes == 0) CarregaVenda();
    return m_venda;
}

void CTelaVendaAdaptador::Sincroniza() {
    if (m_operacoes > 0) DevolveVenda();
}

void CTelaVendaAdaptador::CarregaVenda() {
    m_venda.cupom = m_tela.Cabecalho();
    m_venda.itens = m_tela.Itens();
    m_venda.parcelas = m_tela.Parcelas();
    m_venda.cheques = m_tela.Cheques();
    m_venda.textoCupom = m_tela.TextoCupom();
    m_venda.cupomAberto = m_tela.cupomAberto;
    m_venda.bloqueado = m_tela.bloqueado ? 1 : 0;
    m_venda.tabelaPrecoPadrao = m_tela.tabPrecoProduto;
    m_venda.condicaoPagamentoPadrao = m_tela.condicaoPagamento;
    m_venda.formaPagamentoPadrao = m_tela.formaPagamento;
    // Pre-sale sale: its flag, day and number for the panel and the coupon's
    // foot, the cancellation back.
    m_venda.preVenda = m_tela.VendaPreVenda().vendaPreVenda;
    m_venda.diaEmissaoPreVenda = m_tela.VendaPreVenda().diaEmissaoPreVenda;
    m_venda.numeroPreVenda = m_tela.numeroPreVenda;
    m_venda.ultimoCupomCancelado = m_tela.cupomCancelado;
}

void CTelaVendaAdaptador::DevolveVenda() {
    m_tela.Cabecalho() = m_venda.cupom;
    m_tela.Itens() = m_venda.itens;
    m_tela.Parcelas() = m_venda.parcelas;
    m_tela.Cheques() = m_venda.cheques;
    m_tela.TextoCupom() = m_venda.textoCupom;
    m_tela.cupomAberto = m_venda.cupomAberto;
    m_tela.bloqueado = m_venda.bloqueado == 1;
    m_tela.cupomCancelado = m_venda.ultimoCupomCancelado;
}

// The open ECF's reload is the document's.
void CTelaVendaAdaptador::CarregaDadosECF() {
    if (m_tela.documento) m_tela.documento->CarregaDadosECF();
}

// The digest printed on the coupon is the installed-files list's, which the
// document keeps since the company opened; empty without a document.
std::string CTelaVendaAdaptador::GetMD5ListaProgramas() {
    return m_tela.documento ? m_tela.documento->DigestoLista() : std::string();
}

void CTelaVendaAdaptador::GravaCupomCabecalho() {
    Sincroniza();
    m_tela.GravaCupomCabecalho();
}

void CTelaVendaAdaptador::GravaCupomItens() {
    Sincroniza();
    m_tela.GravaCupomItens();
}

void CTelaVendaAdaptador::GravaCupomParcelas() {
    Sincroniza();
    m_tela.GravaCupomParcelas();
}

void CTelaVendaAdaptador::GravaCupomCheques() {
    Sincroniza();
    m_tela.GravaCupomCheques();
}

void CTelaVendaAdaptador::GravaCupomFitaDetalhe() {
    Sincroniza();
    m_tela.GravaCupomFitaDetalhe();
}

void CTelaVendaAdaptador::RegistraLogCOO(WORD tipoDocumento) { m_tela.RegistraLogCOO(static_cast<BYTE>(tipoDocumento)); }

// The tape also saves the header and items: the payment's edits go first.
void CTelaVendaAdaptador::DescarregaLinhasFita() {
    Sincroniza();
    m_tela.DescarregaLinhasFita();
}

void CTelaVendaAdaptador::AdicionaLinhaFitaDetalhe(const std::string& texto) {
    Sincroniza();
    m_tela.AdicionaLinhaFitaDetalhe(texto);
}

void CTelaVendaAdaptador::ExibeLimiteCredito() {
    Sincroniza();
    m_tela.ExibeLimiteCredito();
}

void CTelaVendaAdaptador::HabilitaControles(bool habilita, int reservado) {
    Sincroniza();
    m_tela.HabilitaControles(habilita, reservado);
}

// The right on a copy of the session record (a supervisor may grant it).
bool CTelaVendaAdaptador::VerificaPermissaoUsuario(int32_t direito) {
    return direito >= 0 && direito <= 0xFFFF && m_tela.VerificaPermissaoUsuario(static_cast<WORD>(direito));
}

// The screen's item cancellation, on the sale as the payment left it.
void CTelaVendaAdaptador::CancelaItemCupom(WORD item) {
    Sincroniza();
    m_tela.CancelaItemCupom(item);
    if (m_operacoes > 0) CarregaVenda();
}

void CTelaVendaAdaptador::OnLimparTela() {
    Sincroniza();
    m_tela.OnLimparTela();
    if (m_operacoes > 0) CarregaVenda();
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
