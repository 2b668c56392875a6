// The customers of the edition whose tills work on a local replica: the list
// of those an ECF may sell to, and a customer's financial position, computed
// from the central database and the financial service and cached in
// PFNDPLC.DAT so that the last known figures are still given while the
// central database is away.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/files/ZTArqEx.h"
#include "foundation/files/ZTArqMarca.h"
#include "platform/com/ComAtivacao.h"
#include "servers/master/MestreBase.h"
#include "servers/master/TabrinNomesArquivos.h"
#include "suite/pradex/ConexaoCliente.h"
#include "suite/pradex/ServicoFinanceiro.h"

namespace {

constexpr int kTamanhoPosicao = 24;
constexpr int kTamanhoMovimento = 32;

// The cached position on disk is the interface record's first 24 bytes
// (customer, credit, available, the two days); a movement on disk is the
// whole 32-byte interface record.

template <class T>
T Campo(const uint8_t* d, size_t o) {
    T v{};
    std::memcpy(&v, d + o, sizeof v);
    return v;
}

template <class T>
void Poe(uint8_t* d, size_t o, T v) {
    std::memcpy(d + o, &v, sizeof v);
}

// The text of a field, up to its first zero.
std::string Texto(const uint8_t* d, size_t o, size_t largura) {
    const char* p = reinterpret_cast<const char*>(d + o);
    return std::string(p, strnlen(p, largura));
}

// Into a text field of a record, keeping its last byte zero.
template <size_t N>
void CopiaTexto(char (&campo)[N], const std::string& texto) {
    std::memcpy(campo, texto.data(), std::min(texto.size(), N - 1));
}

// The district shown at the till: both joined when they fit, else the first.
std::string Bairro(const std::string& d1, const std::string& d2) {
    std::string b;
    if (d1.empty())
        b = d2;
    else if (d1.size() + d2.size() + 3 < 22)
        b = d1 + " - " + d2;
    else
        b = d1;
    return b.substr(0, 19);
}

// The extra information of the customer at an account position, into the
// position's text; false when any step fails.
bool LeInformacaoExtra(CConexaoCliente& conexao, int32_t cliente, tagREG_POS_FIN_DPL_CLI* posicao) {
    IZTHV_Plano* plano = conexao.GetInterfacePlano();
    IZTHV_CFRT* cfrt = conexao.GetInterface();
    if (!plano || !cfrt) return false;
    tagREG_PLANOPS conta;
    if (FAILED(plano->LeConta(cliente, &conta))) return false;
    tagREG_CFRTPS cadastro;
    if (FAILED(cfrt->LeCadastro(Campo<int32_t>(conta.cDados, kPlanoCadastro), &cadastro, 0))) return false;
    tagREG_CFRT_INFOPS info;
    if (FAILED(cfrt->LeInformacaoExtra(Campo<int32_t>(cadastro.cDados, kCadastroChaveInformacao), &info))) return false;
    CopiaTexto(posicao->cInfExtra, Texto(info.cDados, 0, sizeof info.cDados));
    return true;
}

// The account and the registration record of the customer at an account position.
HRESULT LeCadastroCliente(CConexaoCliente& conexao, int32_t cliente, tagREG_CFRTPS* cadastro) {
    IZTHV_Plano* plano = conexao.GetInterfacePlano();
    IZTHV_CFRT* cfrt = conexao.GetInterface();
    if (!plano || !cfrt) return kPradexNaoAberta;
    tagREG_PLANOPS conta;
    HRESULT hr = plano->LeConta(cliente, &conta);
    if (FAILED(hr)) return hr;
    return cfrt->LeCadastro(Campo<int32_t>(conta.cDados, kPlanoCadastro), cadastro, 0);
}

// The customer's cached movements that are not deleted, into the answer's
// list; none while the movements' file does not exist.
HRESULT LeMovimentosCliente(const CLogServidor& log, const std::string& caminhoMov, int32_t cliente,
                            tagREG_LISTA_POS_FIN_DPL_CX* lista) {
    int r = 0;
    if (::access(caminhoMov.c_str(), F_OK) == 0) {
        CZTArqEx movimentos;
        r = movimentos.Abre(caminhoMov.c_str(), 'L', kTamanhoMovimento, 0, 1);
        if (r != 0) return CMestreBase::GeraHResultErro(r);
        const int n = movimentos.GetQuantidadeRegistros();
        for (int pos = 1; pos <= n; ++pos) {
            tagREG_POS_FIN_DPL_CX item{};
            r = movimentos.LeRegistro(pos, item.cDados);
            if (r != 0) {
                log.GravaLog("Falha ao ler arquivo : %s, Erro: %d", caminhoMov.c_str(), r);
                return CMestreBase::GeraHResultErro(r);
            }
            if (item.lPtrCFRT != cliente || item.ucExcluido != 0) continue;
            std::memset(item.cFiller, 0, sizeof item.cFiller);   // not part of the answer
            lista->registros.push_back(item);
        }
        lista->iQtd = static_cast<int32_t>(lista->registros.size());
    }
    return S_OK;
}

}  // namespace

HRESULT CMestreBase::LeTodosClientesECFDuplano(tagREG_LISTA_ECF_CLIENTES* lista) {
    if (!lista) return GeraHResultErro(ERRO_PONTEIRO);
    lista->iQtd = 0;
    lista->registros.clear();
    CConexaoPlano plano;
    HRESULT hr = plano.Inicializa(m_empresa, m_usuario, m_sessao, "C", "0", "0");
    if (FAILED(hr)) return hr;
    CConexaoCliente clientes;
    hr = clientes.Inicializa(m_empresa, m_usuario, m_sessao);
    if (FAILED(hr)) return hr;
    IZTHV_Plano* iplano = plano.GetInterface();
    IZTHV_CFRT* cfrt = clientes.GetInterface();
    int32_t quantidade = 0;
    hr = iplano->QuantidadeIndice("X", 0, &quantidade);
    if (FAILED(hr)) return hr;
    if (quantidade <= 0) return S_OK;
    std::vector<_REGCON_INDEXPS> entradas;
    hr = iplano->LeIndice("X", quantidade, &entradas);
    if (FAILED(hr)) return hr;
    std::vector<tagREG_ECF_CLIENTES> saida;
    for (const _REGCON_INDEXPS& entrada : entradas) {
        const int32_t posicao = static_cast<int32_t>(entrada.ulPosicao & 0xFFFFFFu);
        tagREG_PLANOPS conta;
        hr = iplano->LeConta(posicao, &conta);
        if (FAILED(hr)) return hr;
        const uint8_t* c = conta.cDados;
        const int32_t ponteiroCadastro = Campo<int32_t>(c, kPlanoCadastro);
        if (c[kPlanoHabilitada] != 'S' || (c[kPlanoTipo] != 'A' && c[kPlanoTipo] != 'S') || ponteiroCadastro < 1 ||
            c[kPlanoMarca1] != 0 || c[kPlanoMarca2] != 0)
            continue;
        tagREG_CFRTPS cadastro;
        hr = cfrt->LeCadastro(ponteiroCadastro, &cadastro, 0);
        if (FAILED(hr)) return hr;
        tagREG_CFRT_ENDERECOPS endereco;
        hr = cfrt->LeEndereco(0, &endereco);
        if (FAILED(hr)) return hr;
        const uint8_t* cad = cadastro.cDados;
        const uint8_t* end = endereco.cDados;
        tagREG_ECF_CLIENTES r{};
        r.lPonteiroCFRT = posicao;
        r.lDadosCadastrais = ponteiroCadastro;
        r.ulNumeroRua = Campo<uint32_t>(end, kEnderecoNumero);
        r.ulCaixaPostal = Campo<uint32_t>(end, kEnderecoCaixaPostal);
        r.ulCEP = Campo<uint32_t>(end, kEnderecoCEP);
        r.ulTabPrecoProduto = Campo<uint16_t>(cad, kCadastroTabProduto);
        r.ulTabPrecoServico = Campo<uint16_t>(cad, kCadastroTabServico);
        r.usPonteiroCondPagto = Campo<uint16_t>(cad, kCadastroCondPagto);
        r.usPonteiroFormaPagto = Campo<uint16_t>(cad, kCadastroFormaPagto);
        CopiaTexto(r.cCodigoProprio, Texto(c, kPlanoCodigo, 12));
        CopiaTexto(r.cNome, Texto(c, kPlanoNome, 52));
        CopiaTexto(r.cCgcCpf, Texto(c, kPlanoCgcCpf, 20));
        CopiaTexto(r.cEndereco, Texto(end, kEnderecoRua, kEnderecoTamanhoTexto));
        CopiaTexto(r.cBairro, Bairro(Texto(end, kEnderecoBairro1, kEnderecoTamanhoBairro),
                                     Texto(end, kEnderecoBairro2, kEnderecoTamanhoBairro)));
        CopiaTexto(r.cNomeCidade, Texto(end, kEnderecoCidade, kEnderecoTamanhoCidade));
        CopiaTexto(r.cSiglaEstado, Texto(end, kEnderecoEstado, 2));
        r.cVendaBloqueada = (cad[kCadastroSituacao] & kCadastroVendaBloqueada) ? 1 : 0;
        saida.push_back(r);
    }
    lista->registros = std::move(saida);
    lista->iQtd = static_cast<int32_t>(lista->registros.size());
    return S_OK;
}

// The financial service's figures of a customer: A at 0, B at 16, C at 96.
HRESULT CMestreBase::ConsultaServicoFinanceiro(int32_t cliente, int64_t* a, int64_t* b, int64_t* c) {
    std::unique_ptr<IZTServicoFinanceiro> servico;
    HRESULT hr = CoCreateInstance<IZTServicoFinanceiro>(CLSID_ZTServicoFinanceiro, nullptr,
                                                        CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, &servico);
    if (FAILED(hr)) return hr;
    hr = servico->Inicializa(m_empresa, m_usuario, m_sessao);
    if (FAILED(hr)) return hr;
    // The whole account position travels: a customer past 65,535 is not another one.
    REG_FIN_CONSULTA_POSICAO consulta{};
    Poe<int32_t>(consulta.cDados, kConsultaCliente, cliente);
    consulta.cDados[kConsultaTipo] = 'S';
    REG_FIN_POSICAO resposta{};
    hr = servico->ConsultaPosicao(consulta, &resposta);
    if (FAILED(hr)) return hr;
    *a = Campo<int64_t>(resposta.cDados, kPosicaoParcelasAbertas);
    *b = Campo<int64_t>(resposta.cDados, kPosicaoValorB);
    *c = Campo<int64_t>(resposta.cDados, kPosicaoValorC);
    return S_OK;
}

HRESULT CMestreBase::BuscaPosFinCliente(int32_t cliente, tagREG_POS_FIN_DPL_CLI* posicao,
                                        tagREG_LISTA_POS_FIN_DPL_CX* lista) {
    if (!posicao || !lista) return GeraHResultErro(ERRO_PONTEIRO);
    std::memset(posicao->cDados, 0, sizeof posicao->cDados);
    lista->iQtd = 0;
    lista->registros.clear();
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    // Held for the whole call, the central database's and the financial
    // service's questions included.
    const std::string caminho = CTabrinNomesArquivos::CaminhoPosFinClientes(m_empresa);
    CZTArqMarca marca;
    CZTArqEx cache;
    hr = MarcaEAbre(&marca, &cache, pasta, caminho, 'G', kTamanhoPosicao, 1, false, nullptr);
    if (FAILED(hr)) return hr;
    int r = 0;
    const int quantidade = cache.GetQuantidadeRegistros();
    int k = 0;
    tagREG_POS_FIN_DPL_CLI guardado{};
    for (int pos = 1; pos <= quantidade; ++pos) {
        r = cache.LeRegistro(pos, guardado.cDados);
        if (r != 0) {
            GravaLog("Falha ao ler arquivo : %s, Erro: %d", caminho.c_str(), r);
            return GeraHResultErro(r);
        }
        // Only the customer's own record reaches the answer.
        if (guardado.lPtrCFRT == cliente) {
            k = pos;
            break;
        }
    }
    // The cached figures by name (the rest of the answer stays zero).
    auto copiaNumeros = [posicao](const tagREG_POS_FIN_DPL_CLI& de) {
        posicao->lPtrCFRT = de.lPtrCFRT;
        posicao->vVlrCredito = de.vVlrCredito;
        posicao->vVlrDisponivel = de.vVlrDisponivel;
        posicao->iDataCliente = de.iDataCliente;
        posicao->iDataLimite = de.iDataLimite;
    };
    int64_t a = 0, b = 0, c = 0;
    tagREG_CFRTPS cadastro;
    if (k != 0) {
        copiaNumeros(guardado);
        {
            CConexaoCliente conexao;
            if (SUCCEEDED(conexao.Inicializa(m_empresa, m_usuario, m_sessao)))
                LeInformacaoExtra(conexao, cliente, posicao);
        }
        const std::string caminhoMov = CTabrinNomesArquivos::CaminhoPosFinMovimentos(m_empresa);
        hr = LeMovimentosCliente(*this, caminhoMov, cliente, lista);
        if (FAILED(hr)) return hr;
        // Refresh; any failure leaves the cached figures as the answer.
        CConexaoCliente conexao;
        if (FAILED(conexao.Inicializa(m_empresa, m_usuario, m_sessao))) return S_OK;
        if (FAILED(LeCadastroCliente(conexao, cliente, &cadastro))) return S_OK;
        posicao->cVendaBloqueada = (cadastro.cDados[kCadastroSituacao] & kCadastroVendaBloqueada) ? 1 : 0;
        if (FAILED(ConsultaServicoFinanceiro(cliente, &a, &b, &c))) return S_OK;
    } else {
        CConexaoCliente conexao;
        hr = conexao.Inicializa(m_empresa, m_usuario, m_sessao);
        if (SUCCEEDED(hr)) hr = LeCadastroCliente(conexao, cliente, &cadastro);
        if (FAILED(hr)) return hr;
        LeInformacaoExtra(conexao, cliente, posicao);
        posicao->cVendaBloqueada = (cadastro.cDados[kCadastroSituacao] & kCadastroVendaBloqueada) ? 1 : 0;
        hr = ConsultaServicoFinanceiro(cliente, &a, &b, &c);
        if (FAILED(hr)) {
            std::memset(posicao->cDados, 0, sizeof posicao->cDados);
            return hr;
        }
    }
    tagREG_POS_FIN_DPL_CLI novo{};
    const int64_t credito = Campo<int64_t>(cadastro.cDados, kCadastroCredito);
    novo.lPtrCFRT = cliente;
    novo.vVlrCredito = credito;
    novo.vVlrDisponivel = credito - a - b + c;
    novo.iDataCliente = Campo<uint16_t>(cadastro.cDados, kCadastroDataCliente);
    novo.iDataLimite = Campo<uint16_t>(cadastro.cDados, kCadastroDataLimite);
    int gravada = k;
    r = cache.GravaRegistro(novo.cDados, &gravada);
    if (r != 0) {
        GravaLog("Falha ao gravar arquivo : %s, Erro: %d", caminho.c_str(), r);
        if (k == 0) std::memset(posicao->cDados, 0, sizeof posicao->cDados);
        return GeraHResultErro(r);
    }
    copiaNumeros(novo);
    return S_OK;
}
