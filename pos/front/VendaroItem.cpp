// The sales screen's product, service, price-table and grade entry.
#include "pos/front/VendaroItem.h"

#include <string>

#include "platform/win/MessageBox.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/VendaroDados.h"
#include "suite/wobrel/Wobrel.h"

namespace {

// The number 1 with 8 implied decimals, the scale of the prices and quantities here.
constexpr int64_t kUm8 = 100000000;
constexpr int kGrades[3] = {ctl::Grade1, ctl::Grade2, ctl::Grade3};

// Powers up to 18 fit in int64_t, and zero or a negative n gives 1. The callers pass 8 minus the
// decimals kept: 2 decimals give a step of 1000000.
int64_t Potencia10(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Price decimals of an indicator: 3 above 3, else 2; quantity decimals at most 3.
int CasasPreco(uint16_t indicador) { return indicador > 3 ? 3 : 2; }
// The cap keeps a product set to 5 decimals at 3; 0 to 3 pass unchanged.
int CasasQuantidade(uint8_t decimais) { return decimais > 3 ? 3 : decimais; }

// Returns a reference so that LeProduto can replace a grade in place. n counts from 0, while the
// control's grade fields count from 1.
uint16_t& Grade(_REG_POSICAO_PRODUTOPS& p, int n) {
    return n == 0 ? p.iPonteiroItemGrade1 : n == 1 ? p.iPonteiroItemGrade2 : p.iPonteiroItemGrade3;
}

}  // namespace

// Drops the digits below the step: 1012345678 (10.12345678) at 2 decimals loses 345678 and becomes
// 1012000000. A negative amount moves toward zero, as % keeps its sign.
int64_t TruncaCasas8(int64_t valor8, int casas) {
    const int64_t passo = Potencia10(8 - casas);
    return valor8 - valor8 % passo;
}

// The product of a price and a rate can exceed 64 bits, hence the 128-bit operands. The divisor
// must not be zero.
int64_t ArredondaParCasas8(__int128 numerador, __int128 divisor, int casas) {
    // numerador / divisor is an 8-decimal amount; kept at `casas` decimals.
    const __int128 passo = Potencia10(8 - casas);
    // Folding the step into the divisor makes q count whole steps and leaves a single rounding.
    // For 10.12 at 10 %, 1012000000 x 1000 over 10000 x 1000000 gives q 101 and a remainder below
    // half, so 1.01.
    const __int128 d = divisor * passo;
    __int128 q = numerador / d;
    __int128 r = numerador % d;
    if (r < 0) r = -r;
    // The sign is taken from the operands because q can be 0 and then carries none.
    const bool negativo = (numerador < 0) != (d < 0);
    const __int128 dAbs = d < 0 ? -d : d;
    // An exact half moves only an odd q: 2.505 stays at 250 steps (2.50), while 2.515 goes from
    // 251 to 252 (2.52).
    if (r * 2 > dAbs || (r * 2 == dAbs && (q % 2 != 0))) q += negativo ? -1 : 1;
    return static_cast<int64_t>(q * passo);
}

// The rate is in hundredths of a percent, so 1000 is 10 % and the divisor is 10000. The fixed
// value has 4 decimals and is multiplied by 10000 to reach 8; it applies for every cUsaAliquota
// other than 1.
int64_t IpiDeUmaUnidade8(const REG_DPL_PRODUTOS_IPI& ipi, int64_t preco8, int casas) {
    return ipi.cUsaAliquota == 1 ? ArredondaParCasas8(static_cast<__int128>(preco8) * ipi.iAliquota, 10000, casas)
                                 : ArredondaParCasas8(static_cast<__int128>(ipi.vValorFixo) * 10000, 1, casas);
}

// An unchanged table is only stored in the sale, keeping the product entered. A different one
// drops the product, and code 0 takes that path even when it did not change.
void CVendaroFormViewLogica::OnKillFocusTabPrecoProduto() {
    if (!m_controlesItem) return;
    const uint16_t tabela = m_controlesItem->GetCodigoTabPrecoProduto();
    if (tabela != 0 && tabela == m_controlesItem->GetTabPreco()) {
        m_venda.tabPrecoProduto = tabela;
        return;
    }
    m_controlesItem->SetTabPreco(tabela);
    m_controlesItem->SetPosicaoPro(0);
    OnKillFocusProduto();
    // Comes after OnKillFocusProduto, which can enable and fill these fields itself.
    for (int n = 0; n < 3; ++n) {
        m_controlesItem->SetGradePro(n + 1, 0);
        m_controlesItem->SetPosicaoGradeProItem(n + 1, 0);
        m_tela.Habilita(kGrades[n], false);
    }
    m_venda.tabPrecoProduto = tabela;
}

// Grades are cleared first so that none of the previous product's survive. With a product present,
// its grades are opened, its price is read and, for a scanned barcode, the item is sold at once.
void CVendaroFormViewLogica::OnKillFocusProduto() {
    if (!m_controlesItem) return;
    for (int n = 0; n < 3; ++n) {
        m_tela.Habilita(kGrades[n], false);
        m_controlesItem->SetGradePro(n + 1, 0);
    }
    if (m_tela.GetTexto(ctl::Produto).empty()) {
        m_tela.SetValor(ctl::ValorUnitario, 0, m_tela.GetCasas(ctl::ValorUnitario));
        m_tela.SetValor(ctl::TotalItem, 0, m_tela.GetCasas(ctl::TotalItem));
        return;
    }
    _REG_POSICAO_PRODUTOPS grades{};
    m_controlesItem->GetGradesPro(grades);
    for (int n = 0; n < 3; ++n) {
        const uint16_t codigo = Grade(grades, n);
        if (codigo == 0) continue;
        m_tela.Habilita(kGrades[n], true);
        m_controlesItem->SetGradePro(n + 1, codigo);
        // Only the first grade takes the focus; a product with just grade 2 or 3 has the field
        // enabled and the focus left alone.
        if (n == 0) m_tela.Foca(kGrades[0]);
    }
    const bool barras = m_controlesItem->IsModoCodigoBarras();
    if (barras) {
        // The positions read from the barcode must be in the grade fields before LeProduto, which
        // fetches them from there to find the price.
        _REG_POSICAO_PRODUTOPS lidas{};
        m_controlesItem->GetPosicaoGrades(lidas);
        for (int n = 0; n < 3; ++n) m_controlesItem->SetPosicaoGradeProItem(n + 1, Grade(lidas, n));
    }
    m_tela.SetTexto(ctl::Mensagem, m_tela.GetTexto(ctl::NomeProduto));
    LeProduto();
    // Follows LeProduto, which sets the field's decimals for this product; the default quantity of
    // 1 is then written with them.
    if (m_tela.GetValor(ctl::Quantidade) <= 0) m_tela.SetValor(ctl::Quantidade, kUm8, m_tela.GetCasas(ctl::Quantidade));
    if (barras && !m_tela.GetTexto(ctl::Produto).empty() && grades.lPonteiroProduto != 0 &&
        !m_controlesItem->GetTeclouF4()) {
        // Emptied before the sale, so another loss of focus on this field stops at the empty check
        // above and does not sell again.
        m_tela.SetTexto(ctl::Produto, "");
        OnVenderItem();
    }
    m_controlesItem->SetTeclouF4(false);
}

void CVendaroFormViewLogica::LeProduto() {
    if (!m_controlesItem) return;
    // Reset first so that a failed read or a missing price leaves no IPI from the previous
    // product.
    m_ipiUnitario = 0;
    _REG_POSICAO_PRODUTOPS posicao{};
    m_controlesItem->GetGradesPro(posicao);
    // A nonzero grade only says that the product uses it; the price search needs the item chosen
    // in that field. Unused grades stay 0.
    for (int n = 0; n < 3; ++n)
        if (Grade(posicao, n) != 0) Grade(posicao, n) = m_controlesItem->GetPosicaoGradeProItem(n + 1);

    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    REG_DPL_PRODUTOS produto{};
    if (!dados.LeProduto(empresa, static_cast<int32_t>(posicao.lPonteiroProduto), &produto)) {
        AfxMessageBox("Não foi possível ler o produto na base local.", MB_OK | MB_ICONWARNING);
        return;
    }
    const int casas = CasasPreco(produto.iIndicadorDecimais);
    const int casasQuantidade = CasasQuantidade(produto.cDecimaisQuantidade);
    m_tela.SetValor(ctl::Quantidade, m_tela.GetValor(ctl::Quantidade), casasQuantidade);

    REG_DPL_TAB_PRECO_PRO_ITENS item{};
    int64_t preco = 0;
    // With no price found, preco stays 0 and is shown as such, and the IPI is not read.
    const bool achou = dados.BuscaPrecoProduto(empresa, m_controlesItem->GetCodigoTabPrecoProduto(), posicao, &item);
    if (achou) preco = TruncaCasas8(item.vPreco8, casas);
    if (achou) {
        REG_DPL_PRODUTOS_IPI ipi{};
        if (!dados.LeProdutoIPI(empresa, static_cast<int32_t>(posicao.lPonteiroProduto),
                                m_appInfo.GetControle().iFilial, &ipi)) {
            ZTMensagem(kMsgFalhaLerIPIProduto);
        } else {
            const int64_t ipi8 = IpiDeUmaUnidade8(ipi, preco, casas);
            // Kept with 4 decimals: 101000000 (1.01) becomes 10100. It is stored whether or not
            // the table adds the IPI to the price shown.
            m_ipiUnitario = ipi8 / 10000;
            if (m_controlesItem->GetConsiderarIPIPrecoVenda()) preco += ipi8;
        }
    }
    m_tela.SetValor(ctl::ValorUnitario, preco, casas);
}

void CVendaroFormViewLogica::OnKillFocusTabPrecoServico() {
    if (!m_controlesItem) return;
    const uint16_t tabela = m_controlesItem->GetCodigoTabPrecoServico();
    if (tabela != 0 && tabela == m_controlesItem->GetTabPrecoSer()) return;
    m_controlesItem->SetTabPrecoSer(tabela);
    // The old service belongs to the old table, so its position is cleared before LeServico runs
    // and sees record 0.
    m_controlesItem->SetPosicaoSer(0);
    LeServico();
}

void CVendaroFormViewLogica::LeServico() {
    if (!m_controlesItem) return;
    const uint16_t tabela = m_controlesItem->GetCodigoTabPrecoServico();
    const uint32_t registro = m_controlesItem->GetPosicaoSer();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    REG_DPL_SERVICOS servico{};
    // Record 0 means no service chosen: the read is skipped and the zeroed record gives 2 price
    // decimals and 0 quantity decimals.
    if (registro > 0 && !dados.LeServicoRegistro(empresa, static_cast<int32_t>(registro), &servico)) {
        AfxMessageBox("Não foi possível ler o serviço da base local.", MB_OK | MB_ICONWARNING);
        return;
    }
    const int casas = CasasPreco(servico.iIndicadorDecimais);
    m_tela.SetValor(ctl::Quantidade, m_tela.GetValor(ctl::Quantidade), CasasQuantidade(servico.cDecimaisQuantidade));
    REG_DPL_TAB_PRECO_SER_ITENS item{};
    // A service missing from the table is sold at the price in its own record; either price is
    // then truncated.
    const int64_t preco = dados.BuscaPrecoServico(empresa, tabela, servico, &item) ? item.vPreco8 : servico.vPreco8;
    m_tela.SetValor(ctl::ValorUnitario, TruncaCasas8(preco, casas), casas);
    m_tela.SetTexto(ctl::Mensagem, m_tela.GetTexto(1099));
}
