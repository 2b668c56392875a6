// The scale sale's port and dialog: opening the scale port and the sale with
// scales (F12, commands 32786 and 32788).
#include <cstring>
#include <string>

#include "foundation/registry/ZTRegistry.h"
#include "platform/win/MessageBox.h"
#include "pos/front/TelaFormulario101.h"
#include "pos/front/VendaroBalanca.h"
#include "pos/front/VendaroVendaBalanca.h"
#include "pos/store/PerguntaRepeticao.h"
#include "suite/kesban/Kesban.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"

namespace {

// An absent scale must not hold the till: after this many failed openings
// in a row the operator decides, and an unanswered question means No.
constexpr int kAberturasAntesDaPergunta = 3;

std::string PerguntaRepeticao(const char* mensagem) { return std::string(mensagem) + " \n\nTentar novamente?\n"; }

bool OperadorRepete(const char* mensagem) {
    return PerguntaTentarNovamente(nullptr, PerguntaRepeticao(mensagem), kLegendaDuplano,
                                   MB_YESNO | MB_ICONWARNING | MB_SYSTEMMODAL | MB_DEFBUTTON2,
                                   LeituraResposta::SoSimRepete) == Repeticao::Repete;
}

// The port number that follows "COM" in the setting; -1 without "COM".
int NumeroPorta(const std::string& porta) {
    const auto com = porta.find("COM");
    if (com == std::string::npos) return -1;
    int numero = 0;
    for (size_t i = com + 3; i < porta.size() && porta[i] >= '0' && porta[i] <= '9' && numero < 100000; ++i)
        numero = numero * 10 + (porta[i] - '0');
    return numero;
}

}  // namespace

bool CVendaBalanca::LePesoBalanca() {
    int falhasAbertura = 0;
    while (!portaBalancaAberta) {
        ::FinalizaBalanca();
        ::InicializaBalanca();
        balanca = nullptr;
        const int porta = NumeroPorta(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Porta"));
        if (porta < 0) break;
        char mensagem[kKesbanTamanhoTexto] = {};
        if (!AbrePortaSerial(&balanca, porta, 9600, 8, 0, 0, mensagem)) {
            balanca = nullptr;
            if (++falhasAbertura < kAberturasAntesDaPergunta) continue;
            falhasAbertura = 0;
            if (!OperadorRepete(mensagem)) break;
            continue;
        }
        char peso[kKesbanTamanhoTexto] = {}, resposta[kKesbanTamanhoTexto] = {},
             dispositivo[kKesbanTamanhoTexto] = {}, reservado[kKesbanTamanhoTexto] = {};
        std::memset(mensagem, 0, sizeof mensagem);
        if (LeituraBalanca(balanca, peso, resposta, dispositivo, reservado, mensagem)) {
            portaBalancaAberta = true;
            break;
        }
        // The port stays unused until the next try reopens it.
        ::FechaPortaSerial(balanca);
        balanca = nullptr;
        if (!OperadorRepete(mensagem)) break;
    }
    return portaBalancaAberta;
}

void CVendaBalanca::FechaBalanca(const std::function<void()>& rastro) {
    if (portaBalancaAberta) {
        if (rastro) rastro();
        ::FechaPortaSerial(balanca);
    }
    ::FinalizaBalanca();
    balanca = nullptr;
    portaBalancaAberta = false;
}

void CVendaBalanca::OnVendaBalanca() {
    if (m_tela.Bloqueado()) {
        ZTMensagem(kMsgECFBloqueado);
        return;
    }
    CVendaroBalanca dialogo(*this);
    if (!executaBalanca || !executaBalanca(dialogo)) return;
    REG_DPL_CX_CI item{};
    if (!dialogo.GetItem(&item)) return;
    if (vendeItemBalanca)
        vendeItemBalanca(item);
    else
        VendeItemBalanca(item);
}
