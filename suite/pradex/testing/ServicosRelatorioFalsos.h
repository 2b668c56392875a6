#pragma once
// In-process fakes of the grid-text and order-document services for tests:
// they answer from the tables below, count every call and fail as scripted.
// RegistraServicosRelatorioFalsos() puts them in this process's class table
// under the real class ids (replacing the central-database services).
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/com/ComAtivacao.h"
#include "suite/pradex/ConexaoPradex.h"
#include "suite/pradex/ServicosRelatorio.h"

struct EstadoServicosFalsos {
    std::mutex trava;
    // What they answer.
    std::map<std::pair<uint16_t, uint16_t>, std::string> textosGrade;   // (grid kind, item) -> text
    std::map<int32_t, std::string> documentos;                          // order key -> document number
    // Scripted failures (S_OK: none).
    HRESULT falhaInicializaGrade = S_OK;
    HRESULT falhaTextoGrade = S_OK;
    HRESULT falhaInicializaDocumento = S_OK;
    HRESULT falhaDocumento = S_OK;
    // A read of many keys that answers S_OK with each entry naming the next key.
    bool documentosTrocados = false;
    // Calls counted.
    int inicializacoesGrade = 0;
    int leiturasGrade = 0;
    int inicializacoesDocumento = 0;
    int leiturasDocumento = 0;         // one a key, read alone or with others
    int leiturasDocumentoJuntas = 0;   // calls that asked for many keys at once
    REG_DOCUMENTO_INICIALIZACAO ultimaInicializacao{};

    static EstadoServicosFalsos& Instancia() {
        static EstadoServicosFalsos e;
        return e;
    }
    void Zera() {
        std::lock_guard t(trava);
        textosGrade.clear();
        documentos.clear();
        falhaInicializaGrade = falhaTextoGrade = falhaInicializaDocumento = falhaDocumento = S_OK;
        documentosTrocados = false;
        inicializacoesGrade = leiturasGrade = inicializacoesDocumento = leiturasDocumento = leiturasDocumentoJuntas = 0;
        ultimaInicializacao = {};
    }
};

class CServicoGradeFalso final : public IZTServicoGrade {
public:
    HRESULT Inicializa(const std::string&, uint16_t, int32_t) override {
        auto& e = EstadoServicosFalsos::Instancia();
        std::lock_guard t(e.trava);
        ++e.inicializacoesGrade;
        return e.falhaInicializaGrade;
    }
    HRESULT LeTextoGrade(uint16_t grade, uint16_t item, REG_TEXTO_GRADEPS* r) override {
        auto& e = EstadoServicosFalsos::Instancia();
        std::lock_guard t(e.trava);
        ++e.leiturasGrade;
        std::memset(r, 0, sizeof *r);
        if (FAILED(e.falhaTextoGrade)) return e.falhaTextoGrade;
        const auto it = e.textosGrade.find({grade, item});
        if (it == e.textosGrade.end()) return kPradexNaoEncontrado;
        std::memcpy(r->cDados + kTextoGrade, it->second.data(), std::min(it->second.size(), kTextoGradeTamanho - 1));
        return S_OK;
    }
};

class CDocumentoPedidoFalso final : public IZTDocumentoPedido {
public:
    HRESULT Inicializa(const REG_DOCUMENTO_INICIALIZACAO& r) override {
        auto& e = EstadoServicosFalsos::Instancia();
        std::lock_guard t(e.trava);
        ++e.inicializacoesDocumento;
        e.ultimaInicializacao = r;
        return e.falhaInicializaDocumento;
    }
    HRESULT LeDocumento(int32_t chave, int32_t, REG_DOCUMENTO_PEDIDOPS* d) override {
        auto& e = EstadoServicosFalsos::Instancia();
        std::lock_guard t(e.trava);
        ++e.leiturasDocumento;
        *d = REG_DOCUMENTO_PEDIDOPS{};
        if (FAILED(e.falhaDocumento)) return e.falhaDocumento;
        const auto it = e.documentos.find(chave);
        if (it == e.documentos.end()) return kPradexNaoEncontrado;
        std::memcpy(d->fixo.cDados + kDocumentoPedidoNumero, it->second.data(),
                    std::min(it->second.size(), kDocumentoPedidoTamanhoNumero - 1));
        // A document with lists, as the real service hands out.
        d->itens.resize(1);
        d->itens[0].entradas.resize(2);
        const uint16_t umItem = 1;
        std::memcpy(d->fixo.cDados + kDocumentoPedidoQtdItens, &umItem, sizeof umItem);
        return S_OK;
    }
    // Each key counts as one document read, as LeDocumento's.
    HRESULT LeNumerosDocumentos(const std::vector<int32_t>& chaves,
                                std::vector<REG_NUMERO_DOCUMENTO_PEDIDO>* numeros) override {
        auto& e = EstadoServicosFalsos::Instancia();
        std::lock_guard t(e.trava);
        numeros->clear();
        if (chaves.size() > kMaxChavesDocumentos) return E_INVALIDARG;
        ++e.leiturasDocumentoJuntas;
        if (FAILED(e.falhaDocumento)) return e.falhaDocumento;
        for (int32_t chave : chaves) {
            ++e.leiturasDocumento;
            REG_NUMERO_DOCUMENTO_PEDIDO n;
            std::memset(&n, 0, sizeof n);
            n.lChavePedido = e.documentosTrocados ? chave + 1 : chave;
            const auto it = e.documentos.find(chave);
            n.lResultado = it == e.documentos.end() ? kPradexNaoEncontrado : S_OK;
            if (it != e.documentos.end())
                std::memcpy(n.cNumero, it->second.data(), std::min(it->second.size(), kDocumentoPedidoTamanhoNumero - 1));
            numeros->push_back(n);
        }
        return S_OK;
    }
};

inline void RegistraServicosRelatorioFalsos() {
    EstadoServicosFalsos::Instancia().Zera();
    ZtComRegistraClasse<IZTServicoGrade, CServicoGradeFalso>(CLSID_ZTServicoGrade);
    ZtComRegistraClasse<IZTDocumentoPedido, CDocumentoPedidoFalso>(CLSID_ZTDocumentoPedido);
}
