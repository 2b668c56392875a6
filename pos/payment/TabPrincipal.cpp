#include "pos/payment/TabPrincipal.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "foundation/dates/DMA.h"
#include "foundation/text/MoedaTexto.h"
#include "platform/win/MessageBox.h"
#include "pos/payment/EmpresaControle.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/JanelaControles.h"
#include "pos/payment/PainelControle.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/VendaroDados.h"

namespace {

constexpr const char* kTitulo = "Tovra ECF Duplano";
constexpr const char* kSemCliente = "Não foi possivel acessar os dados cadastrais do cliente!";

// A text field of the customer record at its offset (the record's own
// layout groups some of them).
std::string TextoEm(const REG_DPL_CLIENTES& c, size_t offset, size_t tamanho) {
    const char* p = reinterpret_cast<const char*>(&c) + offset;
    return std::string(p, ::strnlen(p, tamanho));
}

std::string DataCurta(uint16_t dia) {
    char texto[16] = {};
    FormataDMAAno2(dia, texto);
    return texto;
}

// "," before the decimals, no grouping, the third and fourth decimals only when not zero.
std::string MoedaLivre(int64_t valor4) { return ConverteCYParaTexto(CURRENCY{.int64 = valor4}); }

}  // namespace

std::string FormataCEP(uint32_t cep) {
    char digitos[16];
    std::snprintf(digitos, sizeof digitos, "%08u", cep);
    const std::string d(digitos);
    return d.substr(0, 2) + "." + d.substr(2, 3) + "-" + d.substr(5);
}

CTabPrincipal::CTabPrincipal(IJanelaControles& janela, CPainelControle& painel, const REG_DPL_CONTROLE& controle)
    : m_janela(janela), m_painel(painel), m_controle(controle) {}

bool CTabPrincipal::OnInitDialog() {
    m_cliente = REG_DPL_CLIENTES{};
    const int32_t codigo = m_painel.Tela().GetVenda().cupom.lPonteiroCliente;
    if (codigo == 0) return false;
    int32_t registro = 0;
    if (!CVendaroDados().LeClientePosicao(Empresa(m_controle), codigo, &m_cliente, &registro)) {
        MessageBoxA(m_janela.GetJanela(), kSemCliente, kTitulo, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        m_cliente = REG_DPL_CLIENTES{};
    }
    m_janela.SetTexto(kPriNome, TextoEm(m_cliente, 40, 52));
    m_janela.SetTexto(kPriCPF, TextoEm(m_cliente, 92, 20));
    m_janela.SetTexto(kPriEndereco, TextoEm(m_cliente, 112, 40));
    m_janela.SetTexto(kPriBairro, TextoEm(m_cliente, 152, 20));
    m_janela.SetTexto(kPriCidade, TextoEm(m_cliente, 172, 42));
    m_janela.SetTexto(kPriEstado, TextoEm(m_cliente, 214, 3));
    uint32_t cep = 0;
    std::memcpy(&cep, reinterpret_cast<const char*>(&m_cliente) + 16, sizeof cep);
    m_janela.SetTexto(kPriCEP, FormataCEP(cep));
    return true;
}

std::vector<std::vector<std::string>> CTabPrincipal::OnAtualizar() {
    std::vector<std::vector<std::string>> linhas;
    // The bridge is held while its entry is in use and let go before a
    // message box.
    std::optional<CBibliotecaRostal> biblioteca;
    BuscaPosicao busca = m_busca;
    if (!m_buscaDefinida) {
        biblioteca.emplace();
        if (!biblioteca->Carregada()) return linhas;
        auto f = biblioteca->Entrada<RostalBuscaPosFinCliFn>("BuscaPosFinCli");
        if (f) busca = f;
    }
    if (!busca) return linhas;
    IVendaroTelaVenda& tela = m_painel.Tela();
    const std::string empresa = Empresa(m_controle);
    CVendaroDados dados;
    if (!dados.LocalizaClientePorTexto(empresa, tela.GetTextoControle(ctl::Cliente), &m_cliente)) {
        biblioteca.reset();
        MessageBoxA(m_janela.GetJanela(), kSemCliente, kTitulo, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return linhas;
    }
    REG_DPL_POS_FIN_CLI posicao{};
    std::vector<REG_DPL_POS_FIN_CX> movimentos;
    if (!busca(empresa, m_controle.iUsuario, m_controle.lSessao, static_cast<int32_t>(m_cliente.lPonteiroCliente),
               &posicao, &movimentos)) {
        biblioteca.reset();
        MessageBoxA(m_janela.GetJanela(),
                    "Erro de execução do método da DLL para consultar Posição Financeira do Cliente!", kTitulo,
                    MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return linhas;
    }
    m_janela.SetTexto(kPriInfExtra, std::string(posicao.cInfExtra, ::strnlen(posicao.cInfExtra, sizeof posicao.cInfExtra)));
    m_janela.SetTexto(kPriClienteDesde, DataCurta(posicao.iDataCliente));
    m_janela.SetTexto(kPriValidade, DataCurta(posicao.iDataLimite));
    m_janela.SetTexto(kPriLimite, MoedaLivre(posicao.vVlrCredito));
    m_janela.SetTexto(kPriDisponivel, MoedaLivre(posicao.vVlrDisponivel));
    m_disponivelPositivo = m_parcialPositivo = posicao.vVlrDisponivel > 0;
    int64_t restante = posicao.vVlrDisponivel;
    if (!movimentos.empty()) {
        for (const auto& m : movimentos) {
            restante -= m.vVlrParcela;
            REG_DPL_ECF ecf{};
            dados.LeEmissor(empresa, m.iPtrECF, &ecf, nullptr);
            REG_DPL_FORMAPGTO forma{};
            dados.LeFormaPagamento(empresa, m.iPtrFormaPgto, &forma);
            uint16_t filial = 0, numero = 0;
            std::memcpy(&filial, reinterpret_cast<const char*>(&ecf) + 128, 2);
            std::memcpy(&numero, reinterpret_cast<const char*>(&ecf) + 126, 2);
            linhas.push_back({std::to_string(filial) + " - " + std::to_string(numero), DataCurta(m.iDataCupom),
                              std::to_string(m.lNrCupom), std::to_string(m.iNrParcela),
                              FormataCYCasas(CURRENCY{.int64 = m.vVlrParcela}, 2), DataCurta(m.iDataParcela),
                              std::string(forma.cNome, ::strnlen(forma.cNome, sizeof forma.cNome))});
        }
        m_parcialPositivo = restante > 0;
    }
    m_janela.SetTexto(kPriParcial, FormataCYCasas(CURRENCY{.int64 = restante}, 2));
    tela.GetVenda().valorLimiteCredito = restante;
    tela.ExibeLimiteCredito();
    return linhas;
}

void CTabPrincipal::OnCancel() {
    if (!m_painel.PodeFechar()) return;
    m_painel.Conclui(false);
    m_janela.Encerra(false);
}

int32_t CTabPrincipal::CorTexto(int controle) const {
    constexpr int32_t azul = 0x0000FF, vermelho = 0xFF0000;
    switch (controle) {
    case kPriLimite: return azul;
    case kPriDisponivel: return m_disponivelPositivo ? azul : vermelho;
    case kPriParcial: return m_parcialPositivo ? azul : vermelho;
    default: return -1;
    }
}
