/*
 * Looks up a numbered message by module code and shows it in a warning box, using the
 * unknown-error text when the lookup comes back empty, and reduces a question's answer to Yes or
 * No.
 */
#include "suite/wobrel/Wobrel.h"

#include "foundation/errors/ZTMensagem.h"
#include "foundation/text/Modulos.h"
#include "platform/win/MessageBox.h"

int ZTMensagem(int32_t numero, const std::string& siglaModulo) {
    std::string texto = CarregaMensagem(numero, siglaModulo);
    if (texto.empty()) texto = TextoErroDesconhecido(numero);
    const std::string titulo = PegaNomeModulo(PegaModuloPorSigla(siglaModulo));
    return MessageBoxA(nullptr, texto.c_str(), titulo.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

int ZTMensagem(const MensagemNumerada& mensagem) { return ZTMensagem(mensagem.numero, mensagem.modulo); }

int ZTConfirmacao(const std::string& texto, const std::string& titulo, int32_t, int32_t, int32_t) {
    const int resposta = MessageBoxA(nullptr, texto.c_str(), titulo.c_str(), MB_YESNO | MB_ICONQUESTION);
    // A failed box returns 0 and a scripted one may return IDCANCEL; both become IDNO, so only an
    // explicit Yes counts.
    return resposta == IDYES ? IDYES : IDNO;
}
