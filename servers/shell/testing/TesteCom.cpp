#include "servers/shell/testing/TesteCom.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <memory>
#include <stdexcept>

#include "platform/com/ComAtivacao.h"
#include "suite/dunmar/ConexaoServidor.h"

namespace {

std::atomic<int32_t> g_vivos{0};
std::atomic<int32_t> g_inicializacoes{0};

// See kEsperaCriacoesJuntasMs.
void EsperaCriacoesJuntas() {
    const char* e = std::getenv("ZT_TESTE_CRIACOES_JUNTAS");
    const int juntas = e ? std::atoi(e) : 0;
    if (juntas <= 1) return;
    static std::mutex mutex;
    static std::condition_variable cv;
    static int chegadas = 0;
    std::unique_lock trava(mutex);
    ++chegadas;
    cv.notify_all();
    cv.wait_for(trava, std::chrono::milliseconds(kEsperaCriacoesJuntasMs), [&] { return chegadas >= juntas; });
}

class CTesteCom : public ITesteCom {
public:
    explicit CTesteCom(bool servidorB) : m_b(servidorB) {
        EsperaCriacoesJuntas();
        ++g_vivos;
    }
    ~CTesteCom() override { --g_vivos; }

    HRESULT Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao, uint16_t compilacao) override {
        ++m_inicializacoes;
        ++g_inicializacoes;
        if (compilacao != 1307) return static_cast<HRESULT>(0x80040000u | 1885u);
        m_empresa = empresa;
        // Each server connects to the other while it initialises, as the
        // master and cash servers do.
        m_par = std::make_unique<CConexaoServidor<ITesteCom>>(m_b ? CLSID_TesteComA : CLSID_TesteComB);
        return m_par->Inicializa(empresa, usuario, sessao);
    }

    HRESULT Soma(int32_t a, int32_t b, int32_t* r) override {
        if (!r) return static_cast<HRESULT>(0x80040000u | 2136u);
        *r = a + b;
        return S_OK;
    }

    HRESULT Processa(const tagREG_TESTE& e, tagREG_TESTE* s, int32_t* posicao) override {
        if (!s || !posicao) return static_cast<HRESULT>(0x80040000u | 2136u);
        s->lCodigo = e.lCodigo * 2;
        s->bsNome = "eco:" + e.bsNome + "|" + m_empresa;
        s->partes.assign(e.partes.rbegin(), e.partes.rend());
        s->vTotal.int64 = 0;
        for (auto& p : s->partes) {
            p.bsNome += "*";
            for (auto& item : p.itens) {
                item.vValor *= 10;
                s->vTotal.int64 += item.vValor;
            }
        }
        s->iQtdPartes = static_cast<uint16_t>(s->partes.size());
        *posicao = e.lCodigo + 1000;
        // The answer is filled before the failure, so the caller sees both.
        return e.lCodigo < 0 ? static_cast<HRESULT>(0x80040000u | 2137u) : S_OK;
    }

    HRESULT Eco(const tagREG_BLOCO_TESTE& b, const std::vector<tagREG_ITEM_TESTE>& lista, tagREG_BLOCO_TESTE* bs,
                int32_t* qtd) override {
        if (bs) *bs = b;
        if (qtd) *qtd = static_cast<int32_t>(lista.size());
        return S_OK;
    }

    HRESULT Aninhada(int32_t profundidade, std::string* trilha) override {
        if (!trilha) return static_cast<HRESULT>(0x80040000u | 2136u);
        if (!trilha->empty()) *trilha += ">";
        *trilha += m_b ? "B" : "A";
        if (profundidade <= 0) return S_OK;
        std::unique_ptr<ITesteCom> outro;
        HRESULT hr = CoCreateInstance<ITesteCom>(m_b ? CLSID_TesteComA : CLSID_TesteComB, nullptr,
                                                 CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, &outro);
        if (FAILED(hr)) return hr;
        return outro->Aninhada(profundidade - 1, trilha);
    }

    HRESULT Identifica(int32_t* pid, int32_t* objetos, std::string* nome) override {
        if (pid) *pid = static_cast<int32_t>(getpid());
        if (objetos) *objetos = g_vivos;
        if (nome) nome->assign(1, m_b ? 'B' : 'A');
        return S_OK;
    }

    HRESULT GuardaTexto(const std::string& texto) override {
        m_texto = texto;
        return S_OK;
    }

    HRESULT LeTexto(std::string* texto) override {
        if (!texto) return static_cast<HRESULT>(0x80040000u | 2136u);
        *texto = m_texto;
        return S_OK;
    }

    HRESULT Contadores(int32_t* inicializacoes, int32_t* conexaoPar) override {
        if (inicializacoes) *inicializacoes = m_inicializacoes;
        if (conexaoPar) *conexaoPar = m_par && m_par->EstaAberta() ? 1 : 0;
        return S_OK;
    }

    HRESULT Variados(const tagREG_ITEM_TESTE* opcional, int32_t& contador, std::vector<std::string>* textos) override {
        contador += opcional ? opcional->lCodigo : -1;
        if (!textos) return S_FALSE;
        textos->push_back(opcional ? opcional->cDescricao : "nenhum");
        return S_OK;
    }

    HRESULT Lanca(int32_t* antes) override {
        if (antes) *antes = 5;
        throw std::runtime_error("falha do método");
    }

private:
    const bool m_b;
    int32_t m_inicializacoes = 0;
    std::string m_empresa;
    std::string m_texto;
    std::unique_ptr<CConexaoServidor<ITesteCom>> m_par;
};

class CTesteComA final : public CTesteCom {
public:
    CTesteComA() : CTesteCom(false) {}
};
class CTesteComB final : public CTesteCom {
public:
    CTesteComB() : CTesteCom(true) {}
};

}  // namespace

void RegistraClasseTeste(bool servidorB) {
    if (servidorB)
        ZtComRegistraClasse<ITesteCom, CTesteComB>(CLSID_TesteComB);
    else
        ZtComRegistraClasse<ITesteCom, CTesteComA>(CLSID_TesteComA);
}

int32_t ObjetosTesteVivos() { return g_vivos; }

int32_t InicializacoesTeste() { return g_inicializacoes; }
