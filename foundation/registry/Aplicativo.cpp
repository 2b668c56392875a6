/*
 * Reads the installation's identity from the registry and builds the names and versions shown to
 * the outside. Two version sources coexist: PegaVersaoAplicativo and PegaNomePAF use the stored
 * "Versao", while VersaoPAF and NomeAplicativoCupom use the constants of the build. One table of
 * names and members drives both the reading and the installing of the developer's data, so a new
 * field needs its entry there.
 */
#include "foundation/registry/Aplicativo.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Texto.h"

std::string PegaCNPJAplicativo() { return LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "CNPJ"); }

std::string PegaVersaoAplicativo() {
    const std::string texto = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "Versao", "1.0");
    // Both parts start at zero, so "7" gives 7.0. A stored text that does not begin with a number
    // gives 0.0; the "1.0" default covers only a missing value.
    int numeros[2] = {0, 0};
    const char* p = texto.data();
    const char* fim = texto.data() + texto.size();
    for (int i = 0; i < 2 && p < fim; ++i) {
        const auto r = std::from_chars(p, fim, numeros[i]);
        // A failed parse leaves the number at zero, and this includes one too large for an int.
        if (r.ec != std::errc()) break;
        p = r.ptr;
        if (p < fim && *p == '.')
            ++p;
        else
            break;
    }
    return std::to_string(numeros[0]) + "." + std::to_string(numeros[1]);
}

std::string PegaNomePAF() {
    std::string nome = "Tovra ECF " + PegaVersaoAplicativo();
    // "Tovra ECF " takes ten characters, which leaves four for the version: "123.4567" is cut to
    // "123.".
    if (nome.size() > 14) nome.resize(14);
    return nome;
}

namespace {

// The developer's values: (registry name, member).
const std::pair<const char*, std::string SDesenvolvedorPAF::*> kValoresDesenvolvedor[] = {
    {"CNPJDesenvolvedor", &SDesenvolvedorPAF::cnpj},
    {"IEDesenvolvedor", &SDesenvolvedorPAF::inscricaoEstadual},
    {"IMDesenvolvedor", &SDesenvolvedorPAF::inscricaoMunicipal},
    {"RazaoSocialDesenvolvedor", &SDesenvolvedorPAF::razaoSocial},
    {"LaudoPAF", &SDesenvolvedorPAF::laudo},
};

}  // namespace

SDesenvolvedorPAF DesenvolvedorPAF() {
    // The members start with their defaults, and each is passed as its own fallback, so a missing
    // value keeps the default.
    SDesenvolvedorPAF d;
    for (const auto& [nome, membro] : kValoresDesenvolvedor)
        d.*membro = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveTovraPAF, nome, d.*membro);
    return d;
}

bool InstalaDesenvolvedorPAF(std::string* erro) {
    const SDesenvolvedorPAF padrao;
    for (const auto& [nome, membro] : kValoresDesenvolvedor) {
        // Values already present are kept, so running this again does not overwrite an
        // installation's own data. After a failure, the entries written earlier stay and the next
        // run skips them.
        if (!LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveTovraPAF, nome, "").empty()) continue;
        if (GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveTovraPAF, nome, padrao.*membro) != ERROR_SUCCESS) {
            if (erro) *erro = std::string("não foi possível gravar ") + kChaveTovraPAF + "\\" + nome;
            return false;
        }
    }
    return true;
}

std::string VersaoPAF(const std::string& uf) {
    char texto[32];
    // Spaces and case are removed before the comparison, so " al " also selects the short form.
    if (ParaMaiusculas(TextoAparado(uf)) == "AL")
        std::snprintf(texto, sizeof texto, "%i.%i.%i%i", kVersaoProgramaMaior, kVersaoProgramaMenor, kVersaoERPMaior,
                      kVersaoERPMenor);
    else
        std::snprintf(texto, sizeof texto, "%i.%i ERP %i.%i", kVersaoProgramaMaior, kVersaoProgramaMenor,
                      kVersaoERPMaior, kVersaoERPMenor);
    return texto;
}

std::string NomeAplicativoCupom() {
    char nome[64];
    std::snprintf(nome, sizeof nome, "Tovra ECF %i.%i - ERP %i.%i", kVersaoProgramaMaior, kVersaoProgramaMenor,
                  kVersaoERPMaior, kVersaoERPMenor);
    return nome;
}
