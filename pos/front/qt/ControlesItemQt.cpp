/*
 * Passes the item entry's questions and settings on to the edit fields of the window, any of which
 * may be absent. Each call tests its field first: without it a getter answers 0 or false and a
 * setter does nothing, so callers need no test of their own. The 0 does not tell an absent field
 * from one that itself answers 0.
 */
#include "pos/front/qt/ControlesItemQt.h"

#include "suite/rubesk/Rubesk.h"

// A price table's position is its code: what the operator chose in the field.
uint16_t CControlesItemQt::GetCodigoTabPrecoProduto() {
    return m_c.tabPrecoProduto ? m_c.tabPrecoProduto->GetPosicaoTabPrePro() : 0;
}

uint16_t CControlesItemQt::GetCodigoTabPrecoServico() {
    return m_c.tabPrecoServico ? m_c.tabPrecoServico->GetPosicaoTabPreSer() : 0;
}

bool CControlesItemQt::GetConsiderarIPIPrecoVenda() {
    // The null test comes first and short-circuits, so an absent table field reads as false.
    return m_c.tabPrecoProduto && m_c.tabPrecoProduto->GetConsiderarIPIPrecoVenda();
}

uint16_t CControlesItemQt::GetTabPreco() { return m_c.produto ? m_c.produto->GetTabPreco() : 0; }

void CControlesItemQt::SetTabPreco(uint16_t tabela) {
    if (m_c.produto) m_c.produto->SetTabPreco(tabela);
}

void CControlesItemQt::SetPosicaoPro(uint32_t ponteiro) {
    if (m_c.produto) m_c.produto->SetPosicaoPro(ponteiro);
}

void CControlesItemQt::GetGradesPro(_REG_POSICAO_PRODUTOPS& produto) {
    // Emptied before the field is asked, so without a product field the caller gets a blank record
    // and not its previous contents.
    produto = _REG_POSICAO_PRODUTOPS{};
    if (m_c.produto) m_c.produto->GetGradesPro(produto);
}

bool CControlesItemQt::IsModoCodigoBarras() { return m_c.produto && m_c.produto->IsModoCodigoBarras(); }

void CControlesItemQt::GetPosicaoGrades(_REG_POSICAO_PRODUTOPS& produto) {
    // Cleared first for the same reason as in GetGradesPro.
    produto = _REG_POSICAO_PRODUTOPS{};
    if (m_c.produto) m_c.produto->GetPosicaoGrades(produto);
}

bool CControlesItemQt::GetTeclouF4() { return m_c.produto && m_c.produto->GetTeclouF4(); }

void CControlesItemQt::SetTeclouF4(bool teclou) {
    if (m_c.produto) m_c.produto->SetTeclouF4(teclou);
}

void CControlesItemQt::SetGradePro(int grade, uint16_t codigo) {
    // Grade looks up the edit field for this grade; when it gives null the code is dropped.
    if (auto* edit = Grade(grade)) edit->SetGradePro(codigo);
}

void CControlesItemQt::SetPosicaoGradeProItem(int grade, uint16_t ponteiro) {
    if (auto* edit = Grade(grade)) edit->SetPosicaoGradeProItem(ponteiro);
}

uint16_t CControlesItemQt::GetPosicaoGradeProItem(int grade) {
    const auto* edit = Grade(grade);
    // 0 when the grade has no field.
    return edit ? edit->GetPosicaoGradeProItem() : 0;
}

// The service's counterpart of GetTabPreco: it reads the service field, so the two tables are held
// apart.
uint16_t CControlesItemQt::GetTabPrecoSer() { return m_c.servico ? m_c.servico->GetTabPreco() : 0; }

void CControlesItemQt::SetTabPrecoSer(uint16_t tabela) {
    if (m_c.servico) m_c.servico->SetTabPreco(tabela);
}

uint32_t CControlesItemQt::GetPosicaoSer() { return m_c.servico ? m_c.servico->GetPosicaoSer() : 0; }

void CControlesItemQt::SetPosicaoSer(uint32_t registro) {
    // Without a service field the record is not kept, and GetPosicaoSer goes on answering 0.
    if (m_c.servico) m_c.servico->SetPosicaoSer(registro);
}
