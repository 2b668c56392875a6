// The printer information (dialog 117): the configured model and the
// printer's identity, settings, clocks and the ECF's last COO log entry.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/text/Texto.h"
#include "platform/win/WaitCursor.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"

// Each printer query fills its own field, so one that fails leaves a blank or an error mark there
// and the next still runs. Only a missing model, ECF number or log entry ends the method early.
void CVendaroInfImpres::OnInitDialog() {
    CWaitCursor espera;
    ITelaDialogoDia& tela = Tela();
    ::ExibeMensagem("Aguarde! Acessando Impressora Fiscal...", 1500);
    std::string modelo, porta, cheque;
    ::PegaModeloPortaRegistry(&modelo, &porta, &cheque);
    // A model of nothing but spaces counts as not configured, and none of the fields is then
    // filled.
    if (TextoAparado(modelo).empty()) {
        ::ExibeMensagem("Impressora ainda não configurada!", 3000);
        return;
    }
    tela.SetTexto(ctlDia::Impressora, modelo);
    // Just the exact text "1" shows Sim; an empty value shows Não.
    tela.SetTexto(ctlDia::EmiteCheque, cheque == "1" ? "Sim" : "Não");
    // For the calls that answer in a char buffer: it starts zeroed for each call, the answer is
    // trimmed, and a failed call blanks the field.
    auto texto = [&](int controle, auto chamada) {
        char buffer[260] = {};
        tela.SetTexto(controle, chamada(buffer) ? TextoAparado(buffer) : std::string());
    };
    std::string serie;
    tela.SetTexto(ctlDia::Serie, ::NumeroSerieImpressora(&serie) ? serie : std::string());
    texto(ctlDia::Firmware, [](char* b) { return ::VersaoFirmware(b); });
    std::string tipo;
    tela.SetTexto(ctlDia::Tipo, ::VerificaTipoImpressoraStr(&tipo) ? tipo : std::string());
    texto(ctlDia::Caixa, [](char* b) { return ::NumeroCaixa(b); });
    texto(ctlDia::Loja, [](char* b) { return ::NumeroLoja(b); });
    bool trunca = false;
    // Failure needs its own text here, since trunca would still be false and read as
    // Arredondamento.
    tela.SetTexto(ctlDia::Truncamento,
                  ::VerificaTruncamento(trunca) ? (trunca ? "Truncamento" : "Arredondamento") : "<erro>");
    bool verao = false;
    tela.SetTexto(ctlDia::HorarioVerao, ::VerificaImpHorVerao(&verao) ? (verao ? "Sim" : "Não") : "");
    WORD data = 0;
    DWORD hora = 0;
    // The condition is evaluated first, so data and hora are already filled when they are
    // formatted.
    tela.SetTexto(ctlDia::DataHoraAtual, ::DataHoraImpressora(data, hora)
                                             ? MontaData(data) + " " + MontaHora(static_cast<int32_t>(hora), true)
                                             : std::string());
    WORD dataZ = 0;
    int32_t horaZ = 0;
    // A printer that never reduced answers day 0: no date, and no time either.
    tela.SetTexto(ctlDia::DataUltimaZ, ::DataHoraReducao(dataZ, horaZ) && dataZ != 0
                                           ? MontaData(dataZ) + " " + MontaHora(horaZ, true)
                                           : std::string());

    CZTAppInfo& app = m_vista.AppInfo();
    const uint16_t ecf = app.GetControle().iPonteiroECF;
    // Without an ECF number there is no log to look up, and both COO fields stay unset.
    if (ecf == 0) return;
    REG_DPL_LOGCOO log{};
    if (!CVendaroDados().LeLogCOO(app.GetCodigoEmpresa(), ecf, &log)) return;
    char linha[96] = {};
    // The COO is padded to six digits: 123 shows as 000123.
    std::snprintf(linha, sizeof linha, "%s %s %06d", MontaData(log.iData).c_str(), MontaHora(log.lHora, true).c_str(),
                  static_cast<int>(log.lCOO));
    tela.SetTexto(ctlDia::UltimoCOO, linha);
    // Without m_nuvrel the description is blank, but the COO line above still shows.
    tela.SetTexto(ctlDia::DescricaoUltimoCOO, m_nuvrel ? m_nuvrel->DescricaoUltimoCOO(log.cTipoOperacao) : "");
}
