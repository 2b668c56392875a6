// The Mapa Resumo dialog (123): shows the stored Mapa Resumo of a day
// read-only, or lets the operator type one for a past day that has coupons
// and none stored.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"

namespace {

// Ties a dialog control to the record member it shows. Enabling, clearing, loading and saving all
// loop over the table of these pairs, so a new amount needs one more row there and no other code.
struct SCampoValor {
    int controle;
    int64_t REG_DPL_MAPA_RESUMO::*campo;
};

// The row order is also the order in which OnOK validates the amounts, so it decides which bad
// field stops the save first.
const SCampoValor kValores[] = {
    {ctlDia::Desconto, &REG_DPL_MAPA_RESUMO::vValorDescontos},
    {ctlDia::Acrescimos, &REG_DPL_MAPA_RESUMO::vValorAcrescimos},
    {ctlDia::VendaLiquida, &REG_DPL_MAPA_RESUMO::vValorContabil},
    {ctlDia::Isentas, &REG_DPL_MAPA_RESUMO::vValorIsenta},
    {ctlDia::NaoIncidencia, &REG_DPL_MAPA_RESUMO::vValorNaoIncidencia},
    {ctlDia::SubstTributaria, &REG_DPL_MAPA_RESUMO::vValorSubTribut},
    {ctlDia::ImpostoICMS, &REG_DPL_MAPA_RESUMO::vValorImpostoDebitado},
    {ctlDia::VendaBruta, &REG_DPL_MAPA_RESUMO::vValorVendaBruta},
    {ctlDia::GrandeTotal, &REG_DPL_MAPA_RESUMO::vValorGrandeTotal},
    {ctlDia::Cancelamento, &REG_DPL_MAPA_RESUMO::vValorCancel},
    {ctlDia::ImpostoISS, &REG_DPL_MAPA_RESUMO::vValorISSQN},
};

// Counters stay out of kValores because they are shown as plain integers, are cleared to "0" and
// go into record members of different widths.
constexpr int kContadores[] = {ctlDia::ReducaoZ, ctlDia::COOInicial, ctlDia::COOFinal};

// A rate in hundredths as "17,00" ("%.3i" with a comma before the last two digits).
std::string TextoAliquota(uint16_t aliquota) {
    char t[16];
    // Padding to three digits guarantees a digit before the comma and keeps size() - 2 from going
    // below one: 5 becomes "005" and then "0,05", 1700 becomes "17,00".
    std::snprintf(t, sizeof t, "%.3i", static_cast<int>(aliquota));
    // Built around the comma rather than inserted: the library's insert
    // here draws a false overlap warning.
    const std::string s = t;
    return s.substr(0, s.size() - 2) + "," + s.substr(s.size() - 2);
}

uint32_t Numero(const std::string& texto) {
    const std::string d = SomenteDigitosStr(texto);
    // A counter field without digits is stored as 0 and never refused, unlike the amounts, where a
    // failed LeValorCampo stops the save.
    return d.empty() ? 0u : static_cast<uint32_t>(std::strtoul(d.c_str(), nullptr, 10));
}

}  // namespace

void CVendaroMapaResumo::OnInitDialog() {
    ITelaDialogoDia& tela = Tela();
    tela.Habilita(ctlDia::Aliquota, false);
    const REG_DPL_CONTROLE& controle = m_vista.AppInfo().GetControle();
    tela.SetTexto(ctlDia::Modelo,
                  TextoDoCampo(controle.cModeloImpressora));
    REG_DPL_ECF ecf{};
    // Must be known before the first Habilita, which combines it with the requested state. If the
    // ECF record can't be read, the dialog counts as not blocked.
    m_bloqueado = CVendaroDados().LeEmissor(m_vista.AppInfo().GetCodigoEmpresa(), controle.iPonteiroECF, &ecf) &&
                  ecf.cBloqueado == 1;
    Habilita(false);
    if (m_dataInicial != 0) {
        tela.SetTexto(ctlDia::DataMovimento, MontaData(m_dataInicial));
        CarregaData(m_dataInicial);
    } else {
        // Today's date is only displayed here. Loading waits until the date field loses focus or
        // OnOK finds a date that differs from m_diaCarregado, and until then the fields stay
        // disabled.
        tela.SetTexto(ctlDia::DataMovimento, MontaData(PegaDMAHoje()));
    }
}

// A blocked ECF wins over the caller's request. The date field is left alone, so another day can
// still be looked up while the figures are read-only. OnOK tests m_editavel as well as relying on
// the disabled button.
void CVendaroMapaResumo::Habilita(bool habilita) {
    m_editavel = habilita && !m_bloqueado;
    ITelaDialogoDia& tela = Tela();
    for (const SCampoValor& c : kValores) tela.Habilita(c.controle, m_editavel);
    for (int c : kContadores) tela.Habilita(c, m_editavel);
    for (int c : {ctlDia::Aliquota, ctlDia::Valor, ctlDia::OK, ctlDia::Alterar}) tela.Habilita(c, m_editavel);
}

// Runs before each load so that a day without a stored map, or one that may not be typed, never
// shows the previous day's figures.
void CVendaroMapaResumo::LimpaCampos() {
    ITelaDialogoDia& tela = Tela();
    for (const SCampoValor& c : kValores) tela.SetTexto(c.controle, TextoDoValor(0));
    for (int c : kContadores) tela.SetTexto(c, "0");
    tela.SetTexto(ctlDia::Aliquota, "");
    tela.SetTexto(ctlDia::Valor, "");
    tela.LimpaLista(ctlDia::Lista);
    m_registro = 0;
}

void CVendaroMapaResumo::OnKillFocusData() {
    Tela().SetTexto(ctlDia::Aliquota, "");
    // Loads even when the date has not changed, so leaving the field drops typed figures that were
    // not saved and reads the day again.
    CarregaData(TextoParaDMA(Tela().GetTexto(ctlDia::DataMovimento)));
}

void CVendaroMapaResumo::CarregaData(WORD dia) {
    LimpaCampos();
    // Recorded even if the day is 0 or has no map: OnOK compares the typed date with it and stores
    // it as the movement date.
    m_diaCarregado = dia;
    CZTAppInfo& app = m_vista.AppInfo();
    REG_DPL_MAPA_RESUMO mapa{};
    std::vector<REG_DPL_MR_ALIQ> aliquotas;
    if (dia == 0 ||
        !CVendaroDados().LocalizaMapaResumo(app.GetCodigoEmpresa(), app.GetControle().iPonteiroECF, dia, &mapa,
                                            &aliquotas)) {
        NovoMapa(dia);
        return;
    }
    ITelaDialogoDia& tela = Tela();
    for (const SCampoValor& c : kValores) tela.SetTexto(c.controle, TextoDoValor(mapa.*(c.campo)));
    tela.SetTexto(ctlDia::ReducaoZ, std::to_string(mapa.iContReducaoZ));
    tela.SetTexto(ctlDia::COOInicial, std::to_string(mapa.lCOOInicial));
    tela.SetTexto(ctlDia::COOFinal, std::to_string(mapa.lCOOFinal));
    for (const REG_DPL_MR_ALIQ& a : aliquotas)
        tela.AdicionaLinha(ctlDia::Lista,
                           {TextoAliquota(a.iAliq), TextoDoValor(a.vValorAliq), a.cEhAliquotaDeICMS ? "ICMS" : "ISS"});
    // Keeps the stored record's position, while the Habilita(false) that follows makes OnOK return
    // before it could write over that record.
    m_registro = mapa.iPosFisica;
    Habilita(false);
}

void CVendaroMapaResumo::NovoMapa(WORD dia) {
    Tela().LimpaLista(ctlDia::Lista);
    m_registro = 0;
    WORD movimento = 0;
    // The day the printer reports as its current movement can't be typed in. If the printer
    // doesn't answer, this test is passed and the coupon check below decides.
    if (dia == 0 || (m_vista.Impressora().DataMovimento(movimento) && movimento == dia)) {
        Habilita(false);
        return;
    }
    CZTAppInfo& app = m_vista.AppInfo();
    CVendaroDados dados;
    if (!dados.ExisteCupomNaData(app.GetCodigoEmpresa(), dia)) {
        Habilita(false);
        return;
    }
    REG_DPL_ECF ecf{};
    std::vector<REG_DPL_ECF_ALIQ> aliquotas;
    dados.LeEmissor(app.GetCodigoEmpresa(), app.GetControle().iPonteiroECF, &ecf, &aliquotas);
    // Offers the ECF's rates with a zero base for OnAlterar to fill in. These rates are held on
    // the scale of amounts, hence TextoDoValor, while stored maps hold hundredths and use
    // TextoAliquota.
    for (const REG_DPL_ECF_ALIQ& a : aliquotas)
        Tela().AdicionaLinha(ctlDia::Lista, {TextoDoValor(a.vAliquota), TextoDoValor(0), a.cISS ? "ISS" : "ICMS"});
    Habilita(true);
}

void CVendaroMapaResumo::OnSelecionaLinha() {
    ITelaDialogoDia& tela = Tela();
    const int linha = tela.LinhaSelecionada(ctlDia::Lista);
    const auto linhas = tela.Linhas(ctlDia::Lista);
    if (linha < 0 || linha >= static_cast<int>(linhas.size())) return;
    tela.SetTexto(ctlDia::Aliquota, linhas[linha][0]);
    tela.SetTexto(ctlDia::Valor, linhas[linha][1]);
}

// Changes the base of the row selected in the list, whatever the rate field shows. The change
// lives in the list alone until OnOK reads the rows back.
void CVendaroMapaResumo::OnAlterar() {
    if (m_bloqueado) {
        ZTMensagem(kMsgECFBloqueado);
        return;
    }
    ITelaDialogoDia& tela = Tela();
    const int linha = tela.LinhaSelecionada(ctlDia::Lista);
    auto linhas = tela.Linhas(ctlDia::Lista);
    if (linha < 0 || linha >= static_cast<int>(linhas.size())) {
        MessageBoxA(nullptr, "Alíquota deve ser selecionada.", kLegendaDuplano, MB_OK | MB_ICONWARNING);
        return;
    }
    int64_t base = 0;
    // A refused value leaves both the row and the typed text as they were.
    if (!LeValorCampo(tela, ctlDia::Valor, base)) return;
    auto colunas = linhas[linha];
    colunas[1] = TextoDoValor(base);
    tela.SetLinha(ctlDia::Lista, linha, colunas);
    tela.SetTexto(ctlDia::Aliquota, "");
    tela.SetTexto(ctlDia::Valor, "");
}

void CVendaroMapaResumo::OnOK() {
    if (m_bloqueado) {
        ZTMensagem(kMsgECFBloqueado);
        return;
    }
    ITelaDialogoDia& tela = Tela();
    // The fields hold the loaded day's figures: a day typed over the date
    // and confirmed without leaving the field (Enter) is loaded first, and
    // nothing is stored.
    const WORD digitado = TextoParaDMA(tela.GetTexto(ctlDia::DataMovimento));
    if (digitado != m_diaCarregado) {
        OnKillFocusData();
        return;
    }
    // Enter can get here with the button disabled. This stops a stored map, or a day NovoMapa
    // refused, from being written.
    if (!m_editavel) return;
    REG_DPL_MAPA_RESUMO mapa{};
    for (const SCampoValor& c : kValores) {
        int64_t valor = 0;   // the record is packed: no reference into it
        // The first unreadable amount ends the save before anything is written, and the dialog
        // stays open.
        if (!LeValorCampo(tela, c.controle, valor)) return;
        mapa.*(c.campo) = valor;
    }
    mapa.lCOOInicial = static_cast<int32_t>(Numero(tela.GetTexto(ctlDia::COOInicial)));
    mapa.lCOOFinal = static_cast<int32_t>(Numero(tela.GetTexto(ctlDia::COOFinal)));
    mapa.iContReducaoZ = static_cast<uint16_t>(Numero(tela.GetTexto(ctlDia::ReducaoZ)));
    mapa.iDataMovimento = m_diaCarregado;
    CZTAppInfo& app = m_vista.AppInfo();
    mapa.iPonteiroECF = app.GetControle().iPonteiroECF;
    const auto linhas = tela.Linhas(ctlDia::Lista);
    mapa.iQtdAliq = static_cast<uint16_t>(linhas.size());
    bool trunca = false;
    // Both printer queries are optional: when one fails, its member keeps the zero from the
    // initialisation and the map is still saved.
    if (::VerificaTruncamento(trunca)) mapa.cTruncamento = trunca ? 1 : 0;
    char substituicoes[32] = {};
    if (::NumeroSubstituicoesProprietario(substituicoes))
        mapa.iContador114 = static_cast<uint16_t>(Numero(substituicoes));
    std::vector<REG_DPL_MR_ALIQ> aliquotas;
    for (const auto& l : linhas) {
        REG_DPL_MR_ALIQ a{};
        // Undoes the text form of the rate: "17,00" reads as 170000, and dividing by 100 gives the
        // 1700 hundredths that the record holds.
        a.iAliq = static_cast<uint16_t>(ValorDoTexto(l[0]) / 100);
        a.vValorAliq = ValorDoTexto(l[1]);
        // The type travels as the text of the third column, so the words put there by CarregaData
        // and NovoMapa must match this one. Other text counts as ISS.
        a.cEhAliquotaDeICMS = IguaisSemCaixa(TextoAparado(l[2]), "ICMS") ? 1 : 0;
        aliquotas.push_back(a);
    }
    if (!CVendaroDados().GravaMapaResumo(app.GetCodigoEmpresa(), m_registro, mapa, &aliquotas)) {
        MessageBoxA(nullptr, "Não foi possível gravar o Mapa Resumo na base de dados Local.", kLegendaDuplano,
                    MB_OK | MB_ICONERROR);
        // Leaves the dialog open with the typed figures, so the operator can confirm again.
        return;
    }
    EndDialog(IDOK);
}
