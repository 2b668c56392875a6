/*
 * Turns each screen call into one text line kept in call order, so a test can compare what the
 * payment logic asked of the screen with what it expected. Registra appends under the mutex and
 * Chamadas copies under it; the control texts share that mutex. The dialogs first record
 * themselves and then answer from fields the test has set.
 */
#include "pos/payment/testing/TelaVendaFalsa.h"

std::vector<std::string> CTelaVendaFalsa::Chamadas() const {
    std::scoped_lock trava(m_mutex);
    return m_chamadas;
}

std::vector<std::string> CTelaVendaFalsa::Chamadas(const std::string& nome) const {
    std::vector<std::string> achadas;
    // Walks a copy, so the lock is not held here. The match is a plain prefix: "FocaControle 1"
    // also finds "FocaControle 12".
    for (const auto& c : Chamadas())
        if (c.rfind(nome, 0) == 0) achadas.push_back(c);
    return achadas;
}

void CTelaVendaFalsa::Registra(const std::string& chamada) {
    std::scoped_lock trava(m_mutex);
    m_chamadas.push_back(chamada);
}

std::string CTelaVendaFalsa::GetTextoControle(int controle) {
    // Registra must return before the lock below: it takes the same non-recursive mutex.
    Registra("GetTextoControle " + std::to_string(controle));
    std::scoped_lock trava(m_mutex);
    return m_textos[controle];
}

void CTelaVendaFalsa::SetTextoControle(int controle, const std::string& texto) {
    Registra("SetTextoControle " + std::to_string(controle) + " " + texto);
    std::scoped_lock trava(m_mutex);
    m_textos[controle] = texto;
}

void CTelaVendaFalsa::HabilitaControle(int controle, bool habilita) {
    Registra("HabilitaControle " + std::to_string(controle) + (habilita ? " 1" : " 0"));
}

void CTelaVendaFalsa::MostraControle(int controle, bool mostra) {
    Registra("MostraControle " + std::to_string(controle) + (mostra ? " 1" : " 0"));
}

void CTelaVendaFalsa::FocaControle(int controle) { Registra("FocaControle " + std::to_string(controle)); }

bool CTelaVendaFalsa::SolicitaOperadora(int32_t& adm, BYTE& cd) {
    Registra("SolicitaOperadora");
    adm = administradora;
    cd = creditoDebito;
    return respostaDialogo;
}

bool CTelaVendaFalsa::LeCheques(std::string& b, std::string& a, std::string& c, std::string& comp, std::string& n) {
    Registra("LeCheques");
    // The outputs are filled even when the answer is a refusal.
    b = banco, a = agencia, c = conta, comp = compensacao, n = numeroCheque;
    return respostaDialogo;
}

bool CTelaVendaFalsa::ControleAuxiliar(const std::string& rotulo, const std::string& inicial, std::string& valor) {
    Registra("ControleAuxiliar " + rotulo);
    valoresPropostos.push_back(inicial);
    if (!respostasAuxiliar.empty()) {
        // Each queued answer serves one call; afterwards valorAuxiliar applies again.
        const auto resposta = respostasAuxiliar.front();
        respostasAuxiliar.erase(respostasAuxiliar.begin());
        valor = resposta.second;
        return resposta.first;
    }
    valor = valorAuxiliar;
    return respostaDialogo;
}

bool CTelaVendaFalsa::Autorizacao(int32_t& codigo) {
    Registra("Autorizacao");
    codigo = codigoUsuario;
    return respostaDialogo;
}
