// Refresh of the master data: each operation asks the bridge to rewrite one
// group of local files, passing their full paths in a fixed order; the bridge
// writes them whole. No message here: the caller reports the outcome.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/registry/Caminhos.h"
#include "contracts/bridge/Rostal.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

namespace {

// Turns file numbers into full paths, appended in list order, so c[0] in the callers is the path
// of the first number listed. It stops at the first number that has no path and returns false; the
// paths already appended stay in the vector, which the caller then drops.
bool Caminhos(const std::string& empresa, std::initializer_list<uint16_t> numeros, std::vector<std::string>* caminhos) {
    for (uint16_t n : numeros) {
        std::string caminho;
        if (!ZtCaminhoArquivoLocal(n, empresa, &caminho)) return false;
        caminhos->push_back(caminho);
    }
    return true;
}

// Loads the bridge, finds the entry and calls it with the files' paths.
template <typename F, typename Chamada>
bool Atualiza(const char* entrada, const std::string& empresa, std::initializer_list<uint16_t> arquivos,
              Chamada chamada) {
    // Local to this call, so the bridge object outlives both the entry pointer taken from it and
    // the call made through that pointer.
    CBibliotecaRostal rostal;
    if (!rostal.Carregada()) return false;
    // The entry is looked up by text, so the compiler cannot check that F matches it. Name,
    // function type and number of files have to be changed together in each operation below.
    const F f = rostal.template Entrada<F>(entrada);
    if (!f) return false;
    std::vector<std::string> c;
    // All paths are resolved before the bridge is called, so one that fails means no file is
    // rewritten. An empty list succeeds and leaves c empty.
    if (!Caminhos(empresa, arquivos, &c)) return false;
    try {
        // The bridge's own result becomes the result of the operation.
        return chamada(f, c);
    } catch (const std::exception&) {
        return false;   // a string copy that could not be made
    }
}

}  // namespace

bool CVendaroDados::AtualizaMestreECF(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    return Atualiza<RostalAtu1Fn>("OnAtuMestreECF", empresa, {11}, [&](auto f, auto& c) { return f(empresa, usuario, sessao, c[0]); });
}

bool CVendaroDados::AtualizaCadEmissores(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    // Position decides the meaning: file 12 goes in as c[0] and 13 as c[1]. Swapping the numbers
    // would still compile, but would hand the bridge each path in the other's place.
    return Atualiza<RostalAtu2Fn>("OnAtuCadEmissores", empresa, {12, 13},
                                  [&](auto f, auto& c) { return f(empresa, usuario, sessao, c[0], c[1]); });
}

bool CVendaroDados::AtualizaCadClientes(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    return Atualiza<RostalAtu1Fn>("OnAtuCadClientes", empresa, {14}, [&](auto f, auto& c) { return f(empresa, usuario, sessao, c[0]); });
}

bool CVendaroDados::AtualizaCadVendedores(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    return Atualiza<RostalAtu1Fn>("OnAtuCadVendedores", empresa, {15},
                                  [&](auto f, auto& c) { return f(empresa, usuario, sessao, c[0]); });
}

bool CVendaroDados::AtualizaCadFormaPgto(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    return Atualiza<RostalAtu1Fn>("OnAtuCadFormaPgto", empresa, {16}, [&](auto f, auto& c) { return f(empresa, usuario, sessao, c[0]); });
}

bool CVendaroDados::AtualizaCadCondPgto(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    // The numbers are not consecutive: c[2] is file 37, not 19, which AtualizaCadMensagens
    // refreshes.
    return Atualiza<RostalAtu5Fn>("OnAtuCadCondPgto", empresa, {17, 18, 37, 38, 39},
                                  [&](auto f, auto& c) { return f(empresa, usuario, sessao, c[0], c[1], c[2], c[3], c[4]); });
}

bool CVendaroDados::AtualizaCadMensagens(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    return Atualiza<RostalAtu1Fn>("OnAtuCadMensagens", empresa, {19}, [&](auto f, auto& c) { return f(empresa, usuario, sessao, c[0]); });
}

bool CVendaroDados::AtualizaCadProdutos(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    // The seventh path, c[6], is file 36; number 26 belongs to AtualizaCadTabPrePro.
    return Atualiza<RostalAtu7Fn>("OnAtuCadProdutos", empresa, {20, 21, 22, 23, 24, 25, 36}, [&](auto f, auto& c) {
        return f(empresa, usuario, sessao, c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
    });
}

bool CVendaroDados::AtualizaCadTabPrePro(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    return Atualiza<RostalAtu2Fn>("OnAtuCadTabPrePro", empresa, {26, 27},
                                  [&](auto f, auto& c) { return f(empresa, usuario, sessao, c[0], c[1]); });
}

bool CVendaroDados::AtualizaCadServicos(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    return Atualiza<RostalAtu3Fn>("OnAtuCadServicos", empresa, {28, 29, 30},
                                  [&](auto f, auto& c) { return f(empresa, usuario, sessao, c[0], c[1], c[2]); });
}

bool CVendaroDados::AtualizaCadTabPreSer(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    return Atualiza<RostalAtu2Fn>("OnAtuCadTabPreSer", empresa, {31, 32},
                                  [&](auto f, auto& c) { return f(empresa, usuario, sessao, c[0], c[1]); });
}

bool CVendaroDados::AtualizaCadGradesPro(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    return Atualiza<RostalAtu2Fn>("OnAtuCadGradesPro", empresa, {33, 34},
                                  [&](auto f, auto& c) { return f(empresa, usuario, sessao, c[0], c[1]); });
}

bool CVendaroDados::AtualizaCadAliqFil(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    return Atualiza<RostalAtu1Fn>("OnAtuCadAliqFil", empresa, {35}, [&](auto f, auto& c) { return f(empresa, usuario, sessao, c[0]); });
}

bool CVendaroDados::AtualizaCadUsuarios(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    return Atualiza<RostalAtu1Fn>("OnAtuCadUsuarios", empresa, {40}, [&](auto f, auto& c) { return f(empresa, usuario, sessao, c[0]); });
}

bool CVendaroDados::AtualizaLogoEmpresa(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    const CZTAppInfo* app = CZTAppInfo::GetAtual();
    // This path is built by hand rather than through Caminhos, so the company code is validated
    // here before it becomes part of a file name.
    if (!app || !ValidaCodigoEmpresa(empresa)) return false;
    // The company code keeps its letter case here, unlike the numbered files.
    const std::string caminho = ConcatenaCaminho(app->GetDiretorioBase(), "__ECFDPL-" + empresa + "-LOGOTIPO.BMP");
    // The list is empty because the logo has no file number here; the lambda ignores the vector
    // and uses the captured path, which is still alive since Atualiza runs the lambda before
    // returning.
    return Atualiza<RostalAtu1Fn>("OnAtuLogoEmpresa", empresa, {},
                                  [&](auto f, auto&) { return f(empresa, usuario, sessao, caminho); });
}

// Works on the local files alone, without the bridge; user and session are ignored, and the result
// is true whatever was deleted.
bool CVendaroDados::RemoveArquivosCadastros(const std::string& empresa, uint16_t, int32_t) {
    // The upper bound is exclusive, and files numbered below the first one are kept.
    for (uint16_t n = kPrimeiroArquivoCadastro; n < kQuantidadeArquivosLocais; ++n) {
        std::string caminho;
        // Unlike Caminhos, a number without a path is skipped, so the remaining files are still
        // deleted.
        if (!ZtCaminhoArquivoLocal(n, empresa, &caminho)) continue;
        if (ArquivoExiste(caminho)) std::remove(caminho.c_str());   // a failed deletion is not reported
        // The product file's index goes with it.
        if (n == ARQ_DPL_PRODUTOS) std::remove((caminho + ".IDX").c_str());
    }
    return true;
}
