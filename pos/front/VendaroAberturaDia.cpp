// The day opening (dialog 108): refuses an open day, offers the
// daylight-saving change, runs the opening reading and puts the opening cash
// into the drawer as a supply.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/registry/Aplicativo.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "foundation/text/ValorDigitado.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WaitCursor.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/PerguntaRepeticao.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"

namespace {

// Serves as a printf format: its one %s takes the day's date, and Executa sizes its buffer from
// this text's length.
constexpr const char* kTextoDiaAberto =
    "Data do Movimento: %s\n\nNão é possivel efetuar abertura do dia, pois já existem movimentos nesse ECF para "
    "esse dia.";
constexpr const char* kTextoSairVerao =
    "Prezado usuário.\n\nO sistema está programado para sair do horário de verão a partir desta data.";
constexpr const char* kTextoEntrarVerao =
    "Prezado usuário.\n\nO sistema está programado para entrar no horário de verão a partir desta data.";
constexpr const char* kLegendaVerao = "Tovra ECF - Horário de Verão";

}  // namespace

// A text that does not read gives 0, the same as a typed zero; LeValorCampo is the one to use when
// the two must be told apart.
int64_t ValorDoTexto(const std::string& texto) {
    int64_t valor = 0;
    return LeValorDigitado(texto, 4, 2, valor) ? valor : 0;
}

// On a bad text it shows the box and puts the focus back on the field before returning false, so
// the caller only has to leave.
bool LeValorCampo(ITelaDialogoDia& tela, int controle, int64_t& valor) {
    const std::string texto = tela.GetTexto(controle);
    if (LeValorDigitado(texto, 4, 2, valor)) return true;
    MostraValorDigitadoInvalido(texto, 2);
    tela.Foca(controle);
    return false;
}

// The int64 goes straight into the currency, whose unit is a ten-thousandth: 125000 stands for
// 12.5.
std::string TextoDoValor(int64_t valor4, int casas) {
    CURRENCY v{};
    v.int64 = valor4;
    return FormataCYCasas(v, casas);
}

int64_t ValorTextoImpressora(const std::string& texto) { return ConverteTextoParaCY(texto).int64; }

// Returns 1 to leave summer time, 2 to enter it, 0 to ask nothing. The end day is outside the
// period: with start 100 and end 200, day 150 outside summer time gives 2, day 200 still in it
// gives 1, and day 200 already out of it gives 0.
int PerguntaHorarioVerao(bool emHorarioVerao, WORD data, WORD inicio, WORD fim) {
    if (emHorarioVerao && data >= fim) return 1;
    if (!emHorarioVerao && data >= inicio && data < fim) return 2;
    return 0;
}

int CVendaroAberturaDia::Executa() {
    // A silent printer is only reported here; it is the failed read of the movement date below
    // that stops the opening.
    if (!::VerificaImpressoraLigada()) ZTMensagem(kMsgImpressoraNaoResponde);
    WORD movimento = 0;
    if (!m_vista.Impressora().DataMovimento(movimento)) {
        ZTMensagem(kMsgFalhaLerDataMovimento);
        return 2;
    }
    // A movement date of zero means no day is open; any other value is refused, with that date in
    // the box.
    if (movimento != 0) {
        std::vector<char> texto(std::strlen(kTextoDiaAberto) + 32);
        std::snprintf(texto.data(), texto.size(), kTextoDiaAberto, MontaData(movimento).c_str());
        MessageBoxA(nullptr, texto.data(), "Tovra ECF - Duplano - Abertura do Dia.",
                    MB_OK | MB_SYSTEMMODAL | MB_ICONWARNING);
        return 1;
    }
    if (!m_executa) return IDCANCEL;
    return m_executa(*this);
}

void CVendaroAberturaDia::OnOK() {
    // The opening cash is read first: a text that does not read stops before
    // anything reaches the printer.
    int64_t valor = 0;
    if (!LeValorCampo(Tela(), ctlDia::Valor, valor)) return;
    CWaitCursor espera;
    if (!m_vista.IdentificaImpressora(false)) {
        EndDialog(IDOK);
        return;
    }
    if (!AguardaImpressoraLigada(kLegendaDuplano, LeituraResposta::SoNaoDesiste)) return;

    // The day this dialog opened stays open when only its opening cash
    // failed: OK then retries the supply alone, never a second opening.
    WORD movimento = 0;
    // The printer is asked only after this dialog has opened the day, and must confirm it with a
    // non-zero date. If the supply failed on the first OK, the second one skips straight to it.
    const bool soSuprimento = m_abriuDia && m_vista.Impressora().DataMovimento(movimento) && movimento != 0;
    if (!soSuprimento) {
        bool verao = false;
        // When the printer cannot tell its summer-time state, the question is skipped and the
        // opening goes on.
        if (::VerificaImpHorVerao(&verao)) {
            char data[32] = {}, hora[32] = {};
            if (!::DataHoraImpressora(data, hora)) {
                ZTMensagem(kMsgFalhaLerDataHoraImpressora);
                return;
            }
            const WORD dia = DataImpressoraParaDMA(data);
            // Base 10 is given so that a leading zero does not select octal: the digits 080000
            // read as 80000.
            const int32_t hhmmss = static_cast<int32_t>(std::strtol(SomenteDigitosStr(hora).c_str(), nullptr, 10));
            const REG_DPL_CONTROLE& controle = m_vista.AppInfo().GetControle();
            const int pergunta =
                PerguntaHorarioVerao(verao, dia, controle.iInicioHorarioVerao, controle.iFimHorarioVerao);
            if (pergunta != 0) {
                std::string texto = pergunta == 1 ? kTextoSairVerao : kTextoEntrarVerao;
                texto += "Data e Hora atual da Impressora: " + MontaData(dia) + " - " + MontaHora(hhmmss, true) +
                         "\n\nDeseja proceder com a mudança agora?";
                // The order of the && matters: the printer is programmed only after a Yes. Neither
                // a No nor a failed programming stops the opening.
                if (MessageBoxA(nullptr, texto.c_str(), kLegendaVerao, MB_YESNO | MB_SYSTEMMODAL | MB_ICONQUESTION) ==
                        IDYES &&
                    !::ProgramaHorarioVerao())
                    MessageBoxA(nullptr, "Não foi possivel programar ou desprogramar o horário de verão.",
                                kLegendaVerao, MB_OK | MB_SYSTEMMODAL | MB_ICONWARNING);
            }
        }
        // The progress names each step while it runs; nothing waits but the printer.
        m_vista.Progresso("Abertura do Dia: gravando o nome do aplicativo e os relatórios gerenciais na impressora...");
        char nome[1024] = {};
        CopiaParaCampo(nome, sizeof nome, NomeAplicativoCupom());
        ::NomeAplicativo(nome);
        ::CadastrarTodosRelatorioGerenciais();
        m_vista.Progresso("Abertura do Dia: abrindo o dia na impressora...");
        if (!::AberturaDoDia()) {
            m_vista.FimProgresso();
            ZTMensagem(kMsgFalhaAberturaDia);
            return;
        }
        // Set as soon as the printer has opened the day, before the log and the supply, so that a
        // failed supply leaves the mark the next OK needs.
        m_abriuDia = true;
        m_vista.Progresso("Abertura do Dia: registrando a abertura no log de COO...");
        m_vista.RegistraLogCOO(2);
        m_vista.RegistraLogCOO(1);
    }
    // Zero skips the supply and still closes with IDOK, also on a retry. The typed amount already
    // has the currency's scale: 50.00 arrives as 500000 and is copied unchanged.
    if (valor > 0) {
        m_vista.Progresso("Abertura do Dia: suprimento do valor inicial na impressora...");
        CY cy{};
        cy.int64 = valor;
        if (!::Suprimento(cy, "Dinheiro")) {
            m_vista.FimProgresso();
            ZTMensagem(kMsgFalhaSuprimento);
            return;
        }
        m_vista.RegistraLogCOO(3);
    }
    m_vista.FimProgresso();
    EndDialog(IDOK);
}
