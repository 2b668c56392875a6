/*
 * Works out the answers behind the prompt dialogs and keeps no state between calls. A cheque line
 * is cut into parts, an authorisation passes two database checks, and ValidaConsumidor accepts or
 * refuses a consumer's data with a reason that the two Texto functions help put into words.
 */
#include "pos/front/VendaroDialogos.h"

#include <algorithm>
#include <cstdio>

#include "foundation/text/Texto.h"
#include "foundation/text/Validacao.h"
#include "pos/store/VendaroDados.h"

namespace {

// Half-open range clamped to the text: a start past the end gives an empty part where substr would
// throw, so a short cheque line still splits.
std::string Trecho(const std::string& s, size_t inicio, size_t fim) {
    if (inicio >= s.size() || fim <= inicio) return {};
    return s.substr(inicio, std::min(fim, s.size()) - inicio);
}

}  // namespace

DadosCheque SeparaLinhaCheque(const std::string& linha) {
    const std::string d = SomenteDigitosStr(linha);
    DadosCheque cheque;
    cheque.banco = Trecho(d, 0, 3);
    std::string agencia = Trecho(d, 3, 8);
    cheque.compensacao = Trecho(d, 8, 11);
    cheque.numero = Trecho(d, 11, 17);
    std::string conta = d.size() > 21 ? Trecho(d, 21, d.size() - 1) : std::string();

    // Padding comes first because an insert at position 4 throws on a shorter text: "1" becomes
    // "00001", then "0000-1".
    if (agencia.size() < 5) agencia.insert(0, 5 - agencia.size(), '0');
    agencia.insert(4, "-");
    cheque.agencia = agencia;

    // Two zeros go in just before the last digit, then the left is filled to ten: "34567891" gives
    // "345678901", "3456789001" and finally "3456789-001".
    conta.insert(conta.empty() ? 0 : conta.size() - 1, "0");
    conta.insert(conta.size() >= 2 ? conta.size() - 2 : 0, "0");
    if (conta.size() < 10) conta.insert(0, 10 - conta.size(), '0');
    conta.insert(7, "-");
    cheque.conta = conta;
    return cheque;
}

bool ConfirmaAutorizacao(const std::string& usuario, const std::string& senha, REG_DPL_CONTROLE& registro,
                         uint16_t& codigo, std::string* avisoCopiaLocal) {
    CVendaroDados dados;
    if (!dados.AutorizaUsuario(usuario, senha, &registro, avisoCopiaLocal)) return false;
    REG_DPL_USUARIOS aceito{};
    // The company is read from `registro` after AutorizaUsuario, which may have changed it;
    // `codigo` stays untouched unless both checks pass.
    if (!dados.ValidaUsuario(TextoDoCampo(registro.cCodigoEmpresa), usuario, senha,
                             &aceito))
        return false;
    codigo = static_cast<uint16_t>(aceito.lCodigo & 0xFFFF);
    return true;
}

bool DocumentoConsumidorValido(const std::string& documento, bool juridica) {
    std::string digitos;
    for (char c : documento)
        if (c != '.' && c != '-' && c != '/') digitos += c;
    if (digitos.empty() || digitos.find_first_not_of('0') == std::string::npos) return false;
    if (digitos.size() < 2) return false;
    std::string calculado = digitos.substr(0, digitos.size() - 2);
    // The second digit is computed with the first already appended: 529982247 gives 2, 5299822472
    // gives 5, and the result equals 52998224725.
    for (int tipo : {1, 2}) {
        const int32_t digito = juridica ? CalculaDigitoCNPJ(tipo, calculado) : CalculaDigitoCPF(tipo, calculado);
        calculado += std::to_string(digito);
    }
    return calculado == digitos;
}

EConsumidorRecusa ValidaConsumidor(bool juridica, const std::string& documento, const std::string& nome,
                                   const std::string& endereco, bool nomeObrigatorio) {
    if (!endereco.empty() && nome.empty()) return EConsumidorRecusa::NomeComEndereco;
    if (!DocumentoConsumidorValido(documento, juridica)) return EConsumidorRecusa::Documento;
    if (nomeObrigatorio && nome.empty()) return EConsumidorRecusa::NomeObrigatorio;
    return EConsumidorRecusa::Nenhuma;
}

std::string TextoDocumentoInvalido(bool juridica) {
    char texto[64];
    std::snprintf(texto, sizeof texto, "%s inválido.", juridica ? "CNPJ" : "CPF");
    return texto;
}

std::string TextoNomeObrigatorio(bool juridica) {
    char texto[64];
    std::snprintf(texto, sizeof texto, "%s deve ser informad%c", juridica ? "Razão Social" : "Nome",
                  juridica ? 'a' : 'o');
    return texto;
}
