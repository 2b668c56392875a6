/*
 * Clears and copies the coupon tree. A copy first checks the source's type, then clears the
 * target, copies the record and the child lists, and ends with the base class's part; copying a
 * list copies its elements, which brings the lower levels along.
 */
#include "pos/store/DadosCupomFiscal.h"

#include <algorithm>

#include "foundation/text/Texto.h"

// The shared fixed-width copy, except that the field's last byte is kept.
void ZtGravaTextoCampo(char* campo, size_t largura, const std::string& texto) {
    // A zero width would make the index below wrap around and read outside the field.
    if (largura == 0) return;
    const char ultimo = campo[largura - 1];
    CopiaParaCampo(campo, largura, texto);
    // CopiaParaCampo works on the full width, so the saved byte is put back after it.
    campo[largura - 1] = ultimo;
}

// Each override clears the target before it copies, so a copy never keeps
// children of what the object held before.

void CJQDPLDadosCupomFiscalParcelaCheque::OnLimpar() {
    LimpaRegistros(&m_registro, 1);
    TZTBaseParaDados::OnLimpar();
}

void CJQDPLDadosCupomFiscalParcelaCheque::OnCopiar(const TZTBaseParaDados& origem) {
    const auto* o = dynamic_cast<const CJQDPLDadosCupomFiscalParcelaCheque*>(&origem);
    // A source of another type leaves the target as it was, because this return comes before the
    // clearing.
    if (!o) return;
    // With the object itself as origin, this would wipe the source before the next line reads it.
    Limpar();
    m_registro = o->m_registro;
    TZTBaseParaDados::OnCopiar(origem);
}

void CJQDPLDadosCupomFiscalParcela::OnLimpar() {
    LimpaRegistros(&m_registro, 1);
    m_cheques.Limpa();
    TZTBaseParaDados::OnLimpar();
}

void CJQDPLDadosCupomFiscalParcela::OnCopiar(const TZTBaseParaDados& origem) {
    const auto* o = dynamic_cast<const CJQDPLDadosCupomFiscalParcela*>(&origem);
    if (!o) return;
    Limpar();
    m_registro = o->m_registro;
    // Each cheque is duplicated, so later changes to the origin's cheques do not reach this
    // instalment.
    m_cheques = o->m_cheques;
    TZTBaseParaDados::OnCopiar(origem);
}

void CJQDPLDadosCupomFiscalItem::OnLimpar() {
    LimpaRegistros(&m_registro, 1);
    TZTBaseParaDados::OnLimpar();
}

void CJQDPLDadosCupomFiscalItem::OnCopiar(const TZTBaseParaDados& origem) {
    const auto* o = dynamic_cast<const CJQDPLDadosCupomFiscalItem*>(&origem);
    if (!o) return;
    Limpar();
    m_registro = o->m_registro;
    TZTBaseParaDados::OnCopiar(origem);
}

void CJQDPLDadosCupomFiscal::OnLimpar() {
    LimpaRegistros(&m_registro, 1);
    m_texto.clear();
    m_itens.Limpa();
    m_parcelas.Limpa();
    TZTBaseParaDados::OnLimpar();
}

void CJQDPLDadosCupomFiscal::OnCopiar(const TZTBaseParaDados& origem) {
    const auto* o = dynamic_cast<const CJQDPLDadosCupomFiscal*>(&origem);
    if (!o) return;
    Limpar();
    m_registro = o->m_registro;
    m_texto = o->m_texto;
    m_itens = o->m_itens;
    m_parcelas = o->m_parcelas;
    TZTBaseParaDados::OnCopiar(origem);
}
