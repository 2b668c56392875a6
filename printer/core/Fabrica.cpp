#include "printer/core/Fabrica.h"

#include <array>
#include <mutex>
#include <utility>

#include "printer/core/Diagnostico.h"

namespace {

// The brands in the order a model text is searched. Each driver fills its
// entry's class and creator with ZT_REGISTRA_MARCA_IMPRESSORA in its own .cpp.
// Epson alone has its port opened by the factory; the other brands' libraries
// open theirs.
struct TabelaMarcas {
    std::mutex mutex;
    std::array<MarcaImpressora, 5> marcas{{
        {"Bematech", "", {}, false},
        {"Daruma", "", {}, false},
        {"Sweda", "", {}, false},
        {"Elgin", "", {}, false},
        {"Epson", "", {}, true},
    }};
};

TabelaMarcas& Tabela() {
    static TabelaMarcas tabela;   // built on first use: drivers register during static initialisation
    return tabela;
}

MarcaImpressora* Procura(TabelaMarcas& tabela, const std::string& marca) {
    for (auto& m : tabela.marcas)
        if (m.marca == marca) return &m;
    return nullptr;
}

}  // namespace

bool RegistraMarcaImpressora(const std::string& marca, const std::string& classe, CriadorImpressora criador) {
    auto& tabela = Tabela();
    std::scoped_lock trava(tabela.mutex);
    MarcaImpressora* entrada = Procura(tabela, marca);
    if (!entrada) {
        RegistraLogLumeta("Marca de impressora desconhecida na fábrica: " + marca);
        return false;
    }
    entrada->classe = classe;
    entrada->criador = std::move(criador);
    return true;
}

MarcaImpressora SubstituiMarcaImpressora(const std::string& marca, const std::string& classe,
                                         CriadorImpressora criador) {
    auto& tabela = Tabela();
    std::scoped_lock trava(tabela.mutex);
    MarcaImpressora* entrada = Procura(tabela, marca);
    if (!entrada) return {marca, "", {}, false};
    MarcaImpressora anterior = *entrada;
    entrada->classe = classe;
    entrada->criador = std::move(criador);
    return anterior;
}

std::vector<MarcaImpressora> MarcasImpressora() {
    auto& tabela = Tabela();
    std::scoped_lock trava(tabela.mutex);
    return {tabela.marcas.begin(), tabela.marcas.end()};
}

MarcaImpressora MarcaDoModelo(const std::string& modelo) {
    auto& tabela = Tabela();
    std::scoped_lock trava(tabela.mutex);
    for (const auto& m : tabela.marcas)
        if (m.criador && modelo.find(m.marca) != std::string::npos) return m;
    return {};
}
