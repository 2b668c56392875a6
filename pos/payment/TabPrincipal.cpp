/*
 * Shows the coupon's customer on a dialog page and works out the credit left once the open
 * instalments are taken off. OnInitDialog finds the customer by the code held in the coupon, while
 * OnAtualizar looks it up again by the text in the sales screen's customer field; both write
 * m_cliente. OnAtualizar then asks the bridge for the position, returns one row per movement and
 * hands the remainder back to the sale in valorLimiteCredito. The two sign flags it sets are what
 * CorTexto reads.
 */
#include "pos/payment/TabPrincipal.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "foundation/dates/DMA.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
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

// The zeroed buffer yields an empty string if the formatter writes nothing.
std::string DataCurta(uint16_t dia) {
    char texto[16] = {};
    FormataDMAAno2(dia, texto);
    return texto;
}

// "," before the decimals, no grouping, the third and fourth decimals only when not zero.
std::string MoedaLivre(int64_t valor4) { return ConverteCYParaTexto(CURRENCY{.int64 = valor4}); }

}  // namespace

// Padding to eight digits keeps the slices aligned when the number lost its leading zero: 1310100
// becomes "01310100", then "01.310-100". The last slice takes whatever remains, so a longer number
// is not cut.
std::string FormataCEP(uint32_t cep) {
    char digitos[16];
    std::snprintf(digitos, sizeof digitos, "%08u", cep);
    const std::string d(digitos);
    return d.substr(0, 2) + "." + d.substr(2, 3) + "-" + d.substr(5);
}

CTabPrincipal::CTabPrincipal(IJanelaControles& janela, CPainelControle& painel, const REG_DPL_CONTROLE& controle)
    : m_janela(janela), m_painel(painel), m_controle(controle) {}

bool CTabPrincipal::OnInitDialog() {
    // Cleared before the early return, so a coupon without a customer does not keep the previous
    // one's record.
    m_cliente = REG_DPL_CLIENTES{};
    const int32_t codigo = m_painel.Tela().GetVenda().cupom.lPonteiroCliente;
    if (codigo == 0) return false;
    int32_t registro = 0;
    if (!CVendaroDados().LeClientePosicao(Empresa(m_controle), codigo, &m_cliente, &registro)) {
        MessageBoxA(m_janela.GetJanela(), kSemCliente, kTitulo, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        // A failed read may have filled part of the record. The blank one is still shown, with
        // "00.000-000" as postcode, and the page opens normally with true.
        m_cliente = REG_DPL_CLIENTES{};
    }
    m_janela.SetTexto(kPriNome, TextoDoCampo(m_cliente.cNome));
    m_janela.SetTexto(kPriCPF, TextoDoCampo(m_cliente.cCPF_CNPJ));
    m_janela.SetTexto(kPriEndereco, TextoDoCampo(m_cliente.partesEndereco.cRua));
    m_janela.SetTexto(kPriBairro, TextoDoCampo(m_cliente.partesEndereco.cBairro));
    m_janela.SetTexto(kPriCidade, TextoDoCampo(m_cliente.partesEndereco.cCidade));
    m_janela.SetTexto(kPriEstado, TextoDoCampo(m_cliente.cUF));
    m_janela.SetTexto(kPriCEP, FormataCEP(static_cast<uint32_t>(m_cliente.lCEP)));
    return true;
}

std::vector<std::vector<std::string>> CTabPrincipal::OnAtualizar() {
    std::vector<std::vector<std::string>> linhas;
    // The bridge is held while its entry is in use and let go before a
    // message box.
    std::optional<CBibliotecaRostal> biblioteca;
    BuscaPosicao busca = m_busca;
    // The flag, not the function's emptiness, decides whether the library is loaded: an empty
    // function given through DefineBuscaPosicao stays empty and ends the update below.
    if (!m_buscaDefinida) {
        biblioteca.emplace();
        if (!biblioteca->Carregada()) return linhas;
        // The entry belongs to the loaded library, so busca must not be called once biblioteca has
        // been reset.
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
    m_janela.SetTexto(kPriInfExtra, TextoDoCampo(posicao.cInfExtra));
    m_janela.SetTexto(kPriClienteDesde, DataCurta(posicao.iDataCliente));
    m_janela.SetTexto(kPriValidade, DataCurta(posicao.iDataLimite));
    m_janela.SetTexto(kPriLimite, MoedaLivre(posicao.vVlrCredito));
    m_janela.SetTexto(kPriDisponivel, MoedaLivre(posicao.vVlrDisponivel));
    m_disponivelPositivo = m_parcialPositivo = posicao.vVlrDisponivel > 0;
    // Amounts are integers scaled by 10000. With 500.00 available (5000000) and two instalments of
    // 300.00, the remainder is -1000000, that is -100.00: the available amount stays blue and the
    // partial one turns red.
    int64_t restante = posicao.vVlrDisponivel;
    if (!movimentos.empty()) {
        for (const auto& m : movimentos) {
            restante -= m.vVlrParcela;
            // Fresh records for each row, so a failed read cannot show the issuer or payment form
            // of the row before.
            REG_DPL_ECF ecf{};
            dados.LeEmissor(empresa, m.iPtrECF, &ecf, nullptr);
            REG_DPL_FORMAPGTO forma{};
            dados.LeFormaPagamento(empresa, m.iPtrFormaPgto, &forma);
            linhas.push_back({std::to_string(ecf.iFilial) + " - " + std::to_string(ecf.iNumeroECF),
                              DataCurta(m.iDataCupom),
                              std::to_string(m.lNrCupom), std::to_string(m.iNrParcela),
                              FormataCYCasas(CURRENCY{.int64 = m.vVlrParcela}, 2), DataCurta(m.iDataParcela),
                              TextoDoCampo(forma.cNome)});
        }
        m_parcialPositivo = restante > 0;
    }
    m_janela.SetTexto(kPriParcial, FormataCYCasas(CURRENCY{.int64 = restante}, 2));
    // Stored before the screen is told to show the limit, and stored as it is even when negative.
    tela.GetVenda().valorLimiteCredito = restante;
    tela.ExibeLimiteCredito();
    return linhas;
}

void CTabPrincipal::OnCancel() {
    // A refusal leaves both the panel and the window as they are; otherwise the panel is concluded
    // before the window ends.
    if (!m_painel.PodeFechar()) return;
    m_painel.Conclui(false);
    m_janela.Encerra(false);
}

// Zero counts as not positive and gives red, as do both flags before the first successful update.
// The byte order is the reverse of a Windows COLORREF, where 0xFF0000 would be blue.
int32_t CTabPrincipal::CorTexto(int controle) const {
    constexpr int32_t azul = 0x0000FF, vermelho = 0xFF0000;
    switch (controle) {
    case kPriLimite: return azul;
    case kPriDisponivel: return m_disponivelPositivo ? azul : vermelho;
    case kPriParcial: return m_parcialPositivo ? azul : vermelho;
    default: return -1;
    }
}
