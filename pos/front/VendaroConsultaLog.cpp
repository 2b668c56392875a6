// The COO log query (dialog 127): every entry of the company's local COO log,
// newest first, with the kind's text from the utility library.
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "pos/front/VendaroConsultas.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/nuvrel/BibliotecaNuvrel.h"

namespace {

using A = EAlinhamento;

// Takes a CURRENCY integer with four decimals and shows two: 123400 stands for 12,34.
std::string Moeda2(int64_t valor) {
    CURRENCY cy{};
    cy.int64 = valor;
    return FormataCYCasas(cy, 2);
}

}  // namespace

// Turns a time held as the number hhmmss into text. 90507 is padded to 090507, then becomes
// 0905:07 and finally 09:05:07. The padding is essential: without it, 5 would be too short for the
// insert positions; with it, the result is 00:00:05.
std::string FormataHoraLog(int32_t hhmmss) {
    char digitos[16] = {};
    std::snprintf(digitos, sizeof digitos, "%06d", hhmmss);
    std::string texto = digitos;
    texto.insert(texto.size() - 2, ":");
    // Counted from the end of the text that already holds the first colon, hence 5 and not 4.
    texto.insert(texto.size() - 5, ":");
    return texto;
}

// Built once and returned by reference; the order must match the cells added in
// CarregaDescricaoUltimoCOO.
const std::vector<SColunaLista>& CVendaroConsultaLog::Colunas() {
    static const std::vector<SColunaLista> colunas = {
        {"Data", A::Esquerda, 55},        {"Hora", A::Esquerda, 55},
        {"COO", A::Esquerda, 40},         {"Tipo COO", A::Esquerda, 100},
        {"Computador", A::Esquerda, 75, true},  {"Usuário", A::Esquerda, 60, true},
        {"Venda Bruta Atual", A::Direita, 80}, {"Grande Total", A::Direita, 80},
        {"Venda Bruta Ult. Red.Z", A::Direita, 80}};
    return colunas;
}

void CVendaroConsultaLog::OnInitDialog(ITelaDialogo& tela) {
    m_tela = &tela;
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    tela.SetTexto(ctlcons::Impressora, TextoDoCampo(controle.cModeloImpressora) + " - " + TextoDoCampo(controle.cNumeroSerie));
    tela.CriaColunas(ctlcons::Cupons, Colunas());
    CarregaDescricaoUltimoCOO();
}

// Clears the list before reading, so it can be called again to reload without doubling the rows.
// An empty log returns before the library object is created.
void CVendaroConsultaLog::CarregaDescricaoUltimoCOO() {
    if (!m_tela) return;
    ITelaDialogo& tela = *m_tela;
    tela.LimpaLista(ctlcons::Cupons);
    std::vector<REG_DPL_LOGCOO> logs;
    CVendaroDados().ListaLogCOO(m_appInfo.GetCodigoEmpresa(), &logs);
    if (logs.empty()) return;
    // One object serves the whole loop, so the library is not set up again for each row.
    const CBibliotecaNuvrel nuvrel;
    // The rows are added in reverse of the order ListaLogCOO returned.
    for (auto it = logs.rbegin(); it != logs.rend(); ++it) {
        REG_DPL_LOGCOO log = *it;
        char data[16] = {};
        FormataDMAAno2(log.iData, data);
        const std::string tipo = nuvrel.DescricaoUltimoCOO(log.cTipoOperacao);
        // Works on the copy of the entry, after the date and the kind have been taken from the
        // unmasked values. The remaining cells are read afterwards and show what the mask leaves,
        // so moving this call changes what is displayed.
        MascaraLogCOO(log);
        tela.AdicionaLinha(ctlcons::Cupons, {data, FormataHoraLog(log.lHora), std::to_string(log.lCOO), tipo,
                                             TextoDoCampo(log.cComputador), TextoDoCampo(log.cUsuario),
                                             Moeda2(log.vVendaBrutaDia), Moeda2(log.vGrandeTotal),
                                             Moeda2(log.vVendaBrutaUltimaZ)});
    }
}
