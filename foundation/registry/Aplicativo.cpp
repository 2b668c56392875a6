#include "foundation/registry/Aplicativo.h"

#include <charconv>

#include "foundation/registry/ZTRegistry.h"

namespace {

bool LeInteiro(const char*& p, const char* fim, int& valor) {
    const auto [q, ec] = std::from_chars(p, fim, valor);
    if (ec != std::errc() || valor < 0) return false;
    p = q;
    return true;
}

}  // namespace

DadosAplicativo PegaDadosAplicativo() {
    DadosAplicativo dados;
    dados.cnpj = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "CNPJ");
    if (dados.cnpj.size() > 18) dados.cnpj.resize(18);
    const std::string versao = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "Versao");
    const char* p = versao.data();
    const char* fim = p + versao.size();
    int maior = 0, menor = 0;
    if (LeInteiro(p, fim, maior) && p < fim && *p == '.' && LeInteiro(++p, fim, menor) && p == fim) {
        dados.versaoMaior = maior;
        dados.versaoMenor = menor;
    }
    return dados;
}

std::string PegaNomePAF(const DadosAplicativo& dados) {
    std::string nome = "Tovra ECF " + std::to_string(dados.versaoMaior) + "." + std::to_string(dados.versaoMenor);
    if (nome.size() > 14) nome.resize(14);
    return nome;
}
