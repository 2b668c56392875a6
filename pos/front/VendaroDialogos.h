#pragma once
// What the sales screen's small prompt dialogs decide, without a window: the
// supervisor's authorisation, the cheque line read by a cheque reader and the
// consumer's document check. The dialogs (VendaroDialogosQt.h) call these.
#include <cstdint>
#include <string>

#include "contracts/local/RegistrosDPL.h"

// The five parts of a cheque line: the digits are split by position (bank
// 0-2, agency 3-7, compensation code 8-10, cheque number 11-16, account from
// 21 up to the last digit, which is dropped), the agency written "1234-5" and
// the account "3456789-000".
struct DadosCheque {
    std::string banco, agencia, compensacao, numero, conta;
};
DadosCheque SeparaLinhaCheque(const std::string& linha);

// The OK of the authorisation dialog: the user and password are checked
// against the company of `registro` (CVendaroDados::AutorizaUsuario, which
// shows its own box on refusal and changes only `registro`); on acceptance
// `codigo` gets the low 16 bits of the accepted user's code. When the users
// came from the till's local copy, `avisoCopiaLocal` gets the text that says
// so, accepted or not.
bool ConfirmaAutorizacao(const std::string& usuario, const std::string& senha, REG_DPL_CONTROLE& registro,
                         uint16_t& codigo, std::string* avisoCopiaLocal = nullptr);

// The consumer's CPF (juridica false) or CNPJ as typed, mask characters
// included: valid when its two check digits follow from the others and it is
// neither empty nor all zeros.
bool DocumentoConsumidorValido(const std::string& documento, bool juridica);

// The three checks of the consumer dialog's OK, in order; empty when accepted,
// else what to show: "117" for the numbered message (name missing with an
// address), or the box text.
enum class EConsumidorRecusa { Nenhuma, NomeComEndereco, Documento, NomeObrigatorio };
EConsumidorRecusa ValidaConsumidor(bool juridica, const std::string& documento, const std::string& nome,
                                   const std::string& endereco, bool nomeObrigatorio);
// "CPF inválido." / "CNPJ inválido." and "Nome deve ser informado" /
// "Razão Social deve ser informada".
std::string TextoDocumentoInvalido(bool juridica);
std::string TextoNomeObrigatorio(bool juridica);
