#pragma once
// The page "Principal (F7)" of the control panel (dialog 116) apart from any
// window: the coupon's customer and, on "&Atualizar", the customer's
// financial position from the bridge library, its movements and what stays
// available.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contracts/bridge/Rostal.h"
#include "contracts/local/RegistrosDPL.h"

class CPainelControle;
class IJanelaControles;

inline constexpr int kPriNome = 1179, kPriEndereco = 1180, kPriCPF = 1181, kPriBairro = 1183, kPriCEP = 1184,
                     kPriCidade = 1185, kPriEstado = 1187, kPriClienteDesde = 1189, kPriInfExtra = 1263,
                     kPriValidade = 1191, kPriLimite = 1190, kPriDisponivel = 1192, kPriLista = 1188,
                     kPriParcial = 1193, kPriAtualizar = 1194;

// "99.999-999": the postcode in eight digits.
std::string FormataCEP(uint32_t cep);

class CTabPrincipal {
public:
    // The bridge entry "_ROSTAL_DPL_BuscaPosFinCli" as the page calls it;
    // an empty function stands for a library or entry that is missing.
    using BuscaPosicao = std::function<bool(const std::string& empresa, uint16_t usuario, int32_t sessao,
                                            int32_t cliente, REG_DPL_POS_FIN_CLI* posicao,
                                            std::vector<REG_DPL_POS_FIN_CX>* movimentos)>;
    CTabPrincipal(IJanelaControles& janela, CPainelControle& painel, const REG_DPL_CONTROLE& controle);

    // The bridge library loaded by name for each "&Atualizar" (the default), or
    // the entry given here.
    void DefineBuscaPosicao(BuscaPosicao busca) { m_busca = std::move(busca); m_buscaDefinida = true; }

    // False when the coupon has no customer (the list gets no columns).
    bool OnInitDialog();
    // The rows of the movements list (7 columns); empty when nothing changed.
    std::vector<std::vector<std::string>> OnAtualizar();
    void OnCancel();

    // Text colour of a control (0xRRGGBB), -1 for the default.
    int32_t CorTexto(int controle) const;

private:
    IJanelaControles& m_janela;
    CPainelControle& m_painel;
    const REG_DPL_CONTROLE& m_controle;
    BuscaPosicao m_busca;
    bool m_buscaDefinida = false;
    REG_DPL_CLIENTES m_cliente{};
    bool m_disponivelPositivo = false, m_parcialPositivo = false;
};
