// The customers' local credit movements (PFNDPLT.DAT): one 32-byte record
// per instalment of a coupon sold on credit, only ever appended and marked
// removed.
#include <unistd.h>

#include <cstring>

#include "foundation/files/ZTArqEx.h"
#include "foundation/files/ZTArqMarca.h"
#include "servers/master/MestreBase.h"
#include "servers/master/TabrinNomesArquivos.h"

namespace {

constexpr int kTamanhoMovimento = 32;

// Movement offsets.
enum : size_t {
    M_CLIENTE = 8, M_CUPOM = 12, M_ECF = 18, M_DATA_CUPOM = 20, M_EXCLUIDO = 26, M_FIM_CAMPOS = 27,
};

template <class T>
T Campo(const uint8_t* d, size_t o) {
    T v{};
    std::memcpy(&v, d + o, sizeof v);
    return v;
}

}  // namespace

HRESULT CMestreBase::IncluiCXPosFinCliente(int32_t cliente, const tagREG_POS_FIN_DPL_CX& movimento) {
    // The record stores its own customer: one that differs from the argument
    // could never be found again by it.
    if (movimento.lPtrCFRT != cliente) return GeraHResultErro(ERRO_ARGUMENTO);
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoPosFinMovimentos(m_empresa);
    CZTArqMarca marca;
    CZTArqEx arq;
    hr = MarcaEAbre(&marca, &arq, pasta, caminho, 'G', kTamanhoMovimento, 1, true, nullptr);
    if (FAILED(hr)) return hr;
    int r = 0;
    uint8_t registro[kTamanhoMovimento] = {};
    std::memcpy(registro, movimento.cDados, M_FIM_CAMPOS);
    int posicao = 0;
    r = arq.GravaRegistro(registro, &posicao);
    if (r != 0) {
        GravaLog("Falha ao gravar arquivo : %s, Posição: %d, Erro: %d", caminho.c_str(), posicao, r);
        return GeraHResultErro(r);
    }
    return S_OK;
}

// Marks the first still-active instalment of the customer's coupon (ECF,
// coupon number and coupon day); the instalment number is not compared, so
// removing a coupon's instalments one call at a time reaches all of them.
HRESULT CMestreBase::ExcluiCXPosFinCliente(int32_t cliente, const tagREG_POS_FIN_DPL_CX& movimento) {
    if (movimento.lPtrCFRT != cliente) return GeraHResultErro(ERRO_ARGUMENTO);
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoPosFinMovimentos(m_empresa);
    if (::access(caminho.c_str(), F_OK) != 0) return S_OK;
    CZTArqMarca marca;
    CZTArqEx arq;
    hr = MarcaEAbre(&marca, &arq, pasta, caminho, 'G', kTamanhoMovimento, 0, false, nullptr);
    if (FAILED(hr)) return hr;
    int r = 0;
    const int32_t cupom = movimento.lNrCupom;
    const uint16_t ecf = movimento.iPtrECF;
    const uint16_t dataCupom = movimento.iDataCupom;
    const int quantidade = arq.GetQuantidadeRegistros();
    uint8_t registro[kTamanhoMovimento];
    for (int pos = 1; pos <= quantidade; ++pos) {
        r = arq.LeRegistro(pos, registro);
        if (r != 0) {
            GravaLog("Falha ao ler arquivo : %s, Posição: %d, Erro: %d", caminho.c_str(), pos, r);
            return GeraHResultErro(r);
        }
        if (Campo<int32_t>(registro, M_CLIENTE) != cliente || Campo<int32_t>(registro, M_CUPOM) != cupom ||
            Campo<uint16_t>(registro, M_ECF) != ecf || Campo<uint16_t>(registro, M_DATA_CUPOM) != dataCupom ||
            registro[M_EXCLUIDO] != 0)
            continue;
        registro[M_EXCLUIDO] = 1;
        int posicao = pos;
        r = arq.GravaRegistro(registro, &posicao);
        if (r != 0) {
            GravaLog("Falha ao gravar arquivo : %s, Posição: %d, Erro: %d", caminho.c_str(), pos, r);
            return GeraHResultErro(r);
        }
        return S_OK;
    }
    return S_OK;
}
