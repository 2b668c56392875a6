// Cash supply (dialog 105) and withdrawal (106) as non-fiscal operations of
// the printer in the payment form "Dinheiro".
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WaitCursor.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/PerguntaRepeticao.h"
#include "printer/core/Lumeta.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"

namespace {

// The common OK: value check, the caller's confirmation of the value,
// identification, a printer that answers, the operation, its COO log entry.
// `opera` runs the printer's operation.
template <typename Opera>
void ConfirmaOperacao(CDialogoDia& dialogo, CVendaroFormViewLogica& vista, MensagemNumerada mensagemValor,
                      MensagemNumerada mensagemFalha,
                      BYTE tipoLog, Opera opera, const std::function<void(int)>& fecha,
                      const std::function<bool(int64_t)>& confirma = {}) {
    int64_t valor = 0;
    if (!LeValorCampo(dialogo.Tela(), ctlDia::Valor, valor)) return;
    if (valor <= 0) {
        ZTMensagem(mensagemValor);
        return;
    }
    if (confirma && !confirma(valor)) return;
    CWaitCursor espera;
    if (!vista.IdentificaImpressora(false)) {
        fecha(IDOK);
        return;
    }
    if (!AguardaImpressoraLigada(kLegendaDuplano, LeituraResposta::SoNaoDesiste)) return;
    CY cy{};
    cy.int64 = valor;
    if (!opera(cy)) {
        ZTMensagem(mensagemFalha);
        return;
    }
    vista.RegistraLogCOO(tipoLog);
    fecha(IDOK);
}

}  // namespace

void CVendaroSuprimento::OnOK() {
    ConfirmaOperacao(*this, m_vista, kMsgValorSuprimentoNaoPositivo, kMsgFalhaSuprimento, 3,
                     [](CY v) { return ::Suprimento(v, "Dinheiro"); },
                     [this](int r) { EndDialog(r); });
}

// A withdrawal above the available cash the printer's totals gave is not
// refused (the drawer may hold what the totals miss), but warned of and
// confirmed by a supervisor: another user holding the cash right (6), or
// the session user himself when he holds every right.
void CVendaroSangria::OnOK() {
    ConfirmaOperacao(*this, m_vista, kMsgValorSangriaNaoPositivo, kMsgFalhaSangria, 4,
                     [](CY v) { return ::Sangria(v); },
                     [this](int r) { EndDialog(r); },
                     [this](int64_t valor) {
                         if (!m_disponivelLido || valor <= m_disponivel) return true;
                         char texto[512];
                         std::snprintf(texto, sizeof texto, kTextoSangriaAcimaDisponivel,
                                       TextoDoValor(valor, 2).c_str(), TextoDoValor(m_disponivel, 2).c_str());
                         if (AfxMessageBox(texto, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
                             Tela().Foca(ctlDia::Valor);
                             return false;
                         }
                         if (!m_vista.ConfirmaSupervisor(6)) {
                             Tela().Foca(ctlDia::Valor);
                             return false;
                         }
                         return true;
                     });
}

void CVendaroSangria::OnInitDialog() {
    char data[32] = {}, hora[32] = {};
    if (!::DataHoraImpressora(data, hora)) {
        ZTMensagem(kMsgFalhaLerDataHoraImpressora);
        return;
    }
    int64_t sangrias = 0;
    std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL> totais;
    if (::RetornaTotalizadoresNaoFiscais(totais))
        for (const auto& t : totais)
            if (IguaisSemCaixa(TextoAparado(TextoDoCampo(t.cDescricao)),
                               "Sangria")) {
                sangrias = t.vValor.int64;
                break;
            }
    int64_t formas[2] = {0, 0};
    const char* nomes[2] = {"Dinheiro", "Troco"};
    for (int i = 0; i < 2; ++i) {
        char valor[64] = {};
        if (::ValorFormaPagamento(nomes[i], valor)) formas[i] = ValorTextoImpressora(valor);
    }
    m_disponivel = formas[0] - formas[1] - sangrias;
    m_disponivelLido = true;
    Tela().SetTexto(ctlDia::Disponivel, TextoDoValor(m_disponivel, 2));
}
