#include "pos/payment/CondicaoPagamento.h"

#include <stdexcept>

#include "foundation/dates/Relogio.h"
#include "foundation/money/Numeros.h"
#include "pos/payment/Centavos.h"

using namespace zt_centavos;

namespace {

CURRENCY Cy(int64_t bruto) {
    CURRENCY c;
    c.int64 = bruto;
    return c;
}

bool DentroDoCalendario(int32_t dma) { return dma >= DMAMinimo() && dma <= DMAMaximo(); }

// The rate (hundredths of a percent) of the sale value, as the percent helper
// gives it with 6 decimals and the currency keeps it with 4, then in cents;
// each step exact on integers.
int64_t DescontoDaTaxa(int64_t venda, uint16_t taxa) {
    if (venda <= 0 || taxa == 0) return 0;
    const Largo exato = Largo(venda) * taxa;                  // units of 10^-8
    const int64_t seisCasas = DivideArredonda(exato, 100);
    const int64_t quatroCasas = DivideArredondaPar(seisCasas, 100);   // the currency conversion ties to even
    return Centavos(quatroCasas);
}

}  // namespace

CCondicaoPagamento::CCondicaoPagamento() = default;

CCondicaoPagamento::~CCondicaoPagamento() { Finaliza(); }

int32_t CCondicaoPagamento::OnInicializa() { return 0; }
int32_t CCondicaoPagamento::OnFinaliza() { return 0; }

void CCondicaoPagamento::GuardaValor(CZTCurrencyEx& destino, int64_t bruto) { destino = Cy(bruto); }

void CCondicaoPagamento::VerificaIndice(int16_t indice) const {
    if (indice < 0 || static_cast<size_t>(indice) >= m_parcelas.size())
        throw std::invalid_argument("CCondicaoPagamento: parcela " + std::to_string(indice) + " fora da lista");
}

int64_t CCondicaoPagamento::ValorAPagar() const {
    return m_valorVenda.GetValor() - m_desconto.GetValor() + m_acrescimo.GetValor();
}

void CCondicaoPagamento::DefineCondicao(const REG_COND_PAGTOPS& condicao, const _REG_ITENS_COND_PAGTOPS* itens,
                                        DMA dataBase) {
    m_erro.Limpa();
    m_dataBase = dataBase != 0 ? dataBase : PegaDMAHoje();
    m_taxa = condicao.iTaxa;
    m_modo = condicao.lModo;
    m_tabelaPrice = condicao.cTipoJuros == 0;
    m_mensal = condicao.cTipoJuros == 2;
    m_temEntrada = condicao.bTemEntrada;
    m_entradaForaJuros = condicao.bEntradaForaJuros;
    m_qtdParcelas = itens ? condicao.cQtdParcelas : 0;

    // Instalments that existed keep what is not set below: above all the
    // payment form chosen for them survives a change of condition.
    const size_t n = m_qtdParcelas;
    m_parcelas.resize(n);

    bool iguais = false;
    if (n > 0) {
        const unsigned eq = 10000u / n;
        iguais = true;
        for (size_t i = 0; i + 1 < n; ++i)
            if (itens[i].iPercentual != eq) iguais = false;
    }

    for (size_t i = 0; i < n; ++i) {
        CParcela& p = m_parcelas[i];
        p.m_dias = static_cast<int16_t>(itens[i].iDias);
        p.m_percentual = int64_t(itens[i].iPercentual) * 1'000'000;
        p.m_valorEncargos = Cy(0);
        p.m_flagsEncargos = 0;
        p.m_numero = static_cast<int16_t>(m_temEntrada ? i : i + 1);
        // A due day past the calendar (31/12/2026) has no day number: none.
        const int32_t vencimento = int32_t(m_dataBase) + p.m_dias;
        p.m_vencimento = DentroDoCalendario(m_dataBase) && DentroDoCalendario(vencimento) ? DMA(vencimento) : 0;
    }

    // Equal items get exact equal shares, the rest of 100 % on the last.
    if (iguais) {
        const int64_t q = DivideArredonda(kCemPorCento, int64_t(n));
        for (size_t i = 0; i + 1 < n; ++i) m_parcelas[i].m_percentual = q;
        m_parcelas[n - 1].m_percentual = kCemPorCento - int64_t(n - 1) * q;
    }

    CalculaVencimentos();
    CalculaParcelas();
}

CZTCurrencyEx CCondicaoPagamento::GetDescontoProprio(const CZTCurrencyEx& valorVenda) const {
    CZTCurrencyEx valor;   // 4 decimals, cut, as the sale value is kept
    valor = valorVenda;
    return CZTCurrencyEx(Cy(m_modo == 2 ? DescontoDaTaxa(valor.GetValor(), m_taxa) : 0));
}

bool CCondicaoPagamento::SetValorVenda(const CZTCurrencyEx& valor) {
    m_erro.Limpa();
    if (valor.GetValor() < 0) {
        m_erro.SetCodigo(kErroCondValorVendaNegativo);
        return false;
    }
    CZTCurrencyEx novo;   // 4 decimals, cut
    novo = valor;
    if (novo.GetValor() != m_valorVenda.GetValor()) {
        m_valorVenda = novo;
        CalculaParcelas();
    }
    return true;
}

void CCondicaoPagamento::CalculaParcelas() {
    const size_t n = m_parcelas.size();
    const int64_t venda = m_valorVenda.GetValor();

    switch (m_modo) {
    case 0:
        GuardaValor(m_acrescimo, 0);
        GuardaValor(m_desconto, 0);
        break;
    case 1: {
        GuardaValor(m_desconto, 0);
        int64_t base = venda;
        size_t s = 0;
        if (m_entradaForaJuros && n > 0) {
            base -= CentavosDe(base, m_parcelas[0].m_percentual, kCemPorCento);
            s = 1;
        }
        char tipo = 'S';
        int32_t prazo = 0;
        if (m_tabelaPrice) {
            prazo = n > 0 ? m_parcelas[n - 1].m_dias : 0;
            tipo = m_temEntrada && !m_entradaForaJuros ? 'A' : 'P';
        } else if (m_mensal) {
            prazo = 30;
        } else if (s < n) {
            int32_t soma = 0;
            for (size_t j = s; j < n; ++j) soma += m_parcelas[j].m_dias;
            prazo = soma / int32_t(n - s);
        }
        // With no term there are no periods to charge (and the price table
        // would divide by zero): no interest.
        int64_t juros = 0;
        if (prazo > 0) {
            const CURRENCY taxa = Cy(int64_t(m_taxa) * 100);   // hundredths of a percent to a percent
            juros = Centavos(CalculaJuros(Cy(base), tipo, taxa, static_cast<WORD>(prazo), 'M', 2).int64);
        }
        GuardaValor(m_acrescimo, juros);
        break;
    }
    case 2:
        GuardaValor(m_acrescimo, 0);
        GuardaValor(m_desconto, DescontoDaTaxa(venda, m_taxa));
        break;
    default:   // interest and discount stay as they are
        break;
    }
    if (n == 0) return;

    // The values from the shares, the cents' residue on the last one (it may
    // make the last one smaller).
    const int64_t base = venda - m_desconto.GetValor();
    int64_t soma = 0;
    for (CParcela& p : m_parcelas) {
        const int64_t valor = CentavosDe(base, p.m_percentual, kCemPorCento);
        p.m_valor = Cy(valor);
        soma += valor;
    }
    m_parcelas[n - 1].SomaValor(Cy(base - soma));

    // The interest spread in proportion to the values.
    const int64_t juros = m_acrescimo.GetValor();
    if (juros == 0) return;
    size_t s = 0;
    int64_t total = base;
    if (m_entradaForaJuros) {
        s = 1;
        total -= m_parcelas[0].m_valor.GetValor();
    }
    int64_t espalhado = 0;
    for (size_t j = s; j < n; ++j) {
        const int64_t fracao = Fracao(m_parcelas[j].m_valor.GetValor(), total);
        const int64_t parte = CentavosDe(juros, fracao, kUm);
        m_parcelas[j].SomaValor(Cy(parte));
        espalhado += parte;
    }
    m_parcelas[n - 1].SomaValor(Cy(juros - espalhado));
}

bool CCondicaoPagamento::AlteraParcela(int16_t indice, const CParcela& parcela) {
    VerificaIndice(indice);
    m_erro.Limpa();
    const auto falha = [&](int16_t codigo) {
        m_erro.SetCodigo(codigo);
        m_erro.SetParcela(indice);
        return false;
    };
    const int64_t novoValor = parcela.m_valor.GetValor();
    const int64_t aPagar = ValorAPagar();
    if (novoValor <= 0) return falha(kErroCondParcelaNaoPositiva);
    if (novoValor > aPagar) return falha(kErroCondParcelaMaiorTotal);

    const size_t i = static_cast<size_t>(indice);
    const size_t n = m_parcelas.size();
    const CParcela antiga = m_parcelas[i];
    m_parcelas[i] = parcela;

    if (novoValor != antiga.m_valor.GetValor() && m_redistribui) {
        // The instalments before the edited one stay; the rest is spread
        // over those after it, or over all before it when it is the last.
        const bool ultima = i + 1 == n;
        int64_t fixo = novoValor;
        size_t inicio = 0, fim = i;
        if (!ultima) {
            for (size_t k = 0; k < i; ++k) fixo += m_parcelas[k].m_valor.GetValor();
            inicio = i + 1;
            fim = n;
        }
        if (fim > inicio) {
            const int64_t tamanho = int64_t(fim - inicio);
            const int64_t resto = aPagar - fixo;
            const int64_t cada = DivideTrunca(resto, tamanho);   // kept to 4 decimals
            const int64_t cadaCentavos = Centavos(cada);
            const int64_t residuo = resto - cadaCentavos * tamanho;
            // Less than a cent each cannot be spread; nor can a residue that
            // would leave the instalment taking it at zero or below.
            if (cada < 100 || Centavos(cadaCentavos + residuo) <= 0) {
                m_parcelas[i] = antiga;
                return falha(kErroCondRateio);
            }
            for (size_t k = inicio; k < fim; ++k) m_parcelas[k].m_valor = Cy(cadaCentavos);
            m_parcelas[ultima ? i - 1 : n - 1].SomaValor(Cy(residuo));
        }
        m_parcelas[i].m_percentual = 0;
    }

    AtualizaAcrescimoDesconto();
    return true;
}

void CCondicaoPagamento::AtualizaAcrescimoDesconto() {
    int64_t soma = 0;
    bool semPercentual = false;
    for (const CParcela& p : m_parcelas) {
        soma += p.m_valor.GetValor();
        semPercentual = semPercentual || p.m_percentual == 0;
    }
    const int64_t diferenca = Centavos(soma) - m_valorVenda.GetValor();
    if (diferenca < 0) {
        GuardaValor(m_acrescimo, 0);
        GuardaValor(m_desconto, -diferenca);
    } else {
        GuardaValor(m_desconto, 0);
        GuardaValor(m_acrescimo, diferenca);
    }
    if (semPercentual) RecalculaPercentuais();
}

void CCondicaoPagamento::RecalculaPercentuais() {
    const size_t n = m_parcelas.size();
    const int64_t juros = m_acrescimo.GetValor();
    const bool semEntrada = m_entradaForaJuros && juros > 0;   // the entry bears no interest
    const int64_t aPagar = Centavos(ValorAPagar());
    int64_t total = aPagar;
    int64_t restante = aPagar;
    if (semEntrada) total -= juros;

    int64_t soma = 0;
    for (size_t i = 0; i < n; ++i) {
        CParcela& p = m_parcelas[i];
        p.m_numero = static_cast<int16_t>(m_temEntrada ? i : i + 1);
        int64_t valor = p.m_valor.GetValor();
        if (semEntrada) {
            if (i == 0)
                restante -= valor;
            else
                valor -= CentavosDe(juros, Fracao(p.m_valor.GetValor(), restante), kUm);
        }
        p.m_percentual = Fracao(valor, total);
        soma += p.m_percentual;
    }
    if (n > 0) m_parcelas[n - 1].m_percentual -= soma - kCemPorCento;
}

void CCondicaoPagamento::CalculaVencimentos() {
    for (CParcela& p : m_parcelas) {
        if (p.m_dias <= 0) continue;
        CZTCalculaVencimento calculo;
        calculo.Inicializa(CZTInicializador::GetEmpresa(), CZTInicializador::GetUsuario(),
                           CZTInicializador::GetNumeroSessao());
        calculo.DefineAjuste(m_regraVencimento.cModo == 'A', false, 0);
        // An answer outside the calendar is refused (code 10 on the
        // instalment) and leaves it without a due day, which the page refuses.
        if (!p.SetVencimento(calculo.CalculaVencimento(m_regraVencimento, p.m_vencimento))) p.m_vencimento = 0;
    }
}

CParcela CCondicaoPagamento::GetParcela(int16_t indice) const {
    VerificaIndice(indice);
    return m_parcelas[static_cast<size_t>(indice)];
}

CZTCurrencyEx CCondicaoPagamento::GetTotalParcelas() const {
    int64_t soma = 0;
    for (const CParcela& p : m_parcelas) soma += p.m_valor.GetValor();
    return CZTCurrencyEx(Cy(soma));
}
