#pragma once
// For tests outside the printer layer: a recording printer (CImpressoraFalsa)
// in place of one brand's driver for the helper's lifetime, with the model
// written in the registry. The printer layer's own exports then reach it.
#include <map>
#include <memory>
#include <string>

#include "printer/core/AcessaRegistry.h"
#include "printer/core/Fabrica.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/ImpressoraFalsa.h"

class ImpressoraFalsaInstalada {
public:
    // `resultados`: the answer of each slot of every printer it creates.
    explicit ImpressoraFalsaInstalada(const std::string& modelo = "Bematech MP-4000 TH FI",
                                      const std::string& marca = "Bematech", std::map<int, int32_t> resultados = {})
        : m_resultados(std::move(resultados)) {
        m_anterior = SubstituiMarcaImpressora(marca, "Falsa" + marca, [this] {
            auto p = std::make_unique<CImpressoraFalsa>();
            m_atual = p.get();
            p->m_resultados = m_resultados;
            p->m_aoDestruir = [this] { m_atual = nullptr; };
            return p;
        });
        SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo", modelo);
    }
    ~ImpressoraFalsaInstalada() {
        FinalizaImpressoraFiscal();
        SubstituiMarcaImpressora(m_anterior.marca, m_anterior.classe, m_anterior.criador);
    }
    ImpressoraFalsaInstalada(const ImpressoraFalsaInstalada&) = delete;
    ImpressoraFalsaInstalada& operator=(const ImpressoraFalsaInstalada&) = delete;

    // The printer the layer holds now; null before InicializaImpressoraFiscal.
    CImpressoraFalsa* atual() const { return m_atual; }

private:
    std::map<int, int32_t> m_resultados;
    MarcaImpressora m_anterior;
    CImpressoraFalsa* m_atual = nullptr;
};
