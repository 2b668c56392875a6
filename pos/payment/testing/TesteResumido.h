/*
 * Extends the closing fixture to seven payment forms, two users and the summary closing's
 * settings, all written to the same store. The base SetUp runs first, under a fixed clock, and its
 * payment forms file is then replaced. Tests can change m_formasResumido and call
 * EscreveConfiguracao again, and read the dialog's state from m_janela.
 */
#pragma once
// The closing fixture with what the summary closing and the control panel
// read besides: payment forms for cash, card (TEF), cheque, ticket and
// voucher, the summary forms (file 37), card forms (38) and conditions (39),
// and two users: 1 without rights, 2 with right 8.
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/dates/Relogio.h"
#include "foundation/dates/ZTClockOverride.h"
#include "pos/payment/testing/JanelaControlesFalsa.h"
#include "pos/payment/testing/TesteFechamento.h"

namespace resumido_teste {
// Records (and codes) of file 16 here.
inline constexpr WORD kDinheiro = 1, kCartao = 2, kCarne = 3, kChequeTEF = 4, kCheque = 5, kTicket = 6, kVale = 7;
// None equals condition 1, which AbreVenda gives the coupon, so a change of condition shows.
inline constexpr WORD kCondicoes[5] = {11, 12, 13, 14, 15};
}  // namespace resumido_teste

class TesteResumido : public TesteFechamento {
protected:
    void SetUp() override {
        // The simulated printer's day.
        m_relogio = std::make_unique<ZTClockOverride>(10, 3, 2026, 9, 0);
        // Runs with the clock already fixed at 10 March 2026, 09:00, the time the printer
        // simulation is given, so both agree on the day.
        TesteFechamento::SetUp();
        using namespace resumido_teste;
        std::vector<REG_DPL_FORMAPGTO> formas(7);
        const char* nomes[] = {"DINHEIRO", "CARTAO", "CARNE", "CHEQUE TEF", "CHEQUE", "TICKET", "VALE"};
        for (int i = 0; i < 7; ++i) {
            formas[i].iPonteiroFormaPgto = static_cast<uint16_t>(i + 1);
            std::strcpy(formas[i].cNome, nomes[i]);
        }
        formas[0].cTipo = 1;
        formas[1].cTEF = 1;
        formas[1].cTipo = 2;
        formas[2].cConfig74 = 1;
        formas[3].cTEF = 1;
        formas[3].cTipo = 3;
        formas[4].cTipo = 2;
        // Replaces the base's four records. Forms 1 to 4 keep their numbers and names, so the base
        // constants still hold and the printer needs just the three new forms.
        Escreve(ARQ_DPL_FORMAPGTO, formas);
        ASSERT_TRUE(ProgramaFormaPagto("CHEQUE", false));
        ASSERT_TRUE(ProgramaFormaPagto("TICKET", false));
        ASSERT_TRUE(ProgramaFormaPagto("VALE", false));
        // Filled in member order; EscreveConfiguracao, called next, stores it.
        m_formasResumido = {kDinheiro, kCheque, kTicket, kVale};
        EscreveConfiguracao();
        std::vector<REG_DPL_USUARIOS> usuarios(2);
        usuarios[0].lCodigo = 1;
        std::strcpy(usuarios[0].cNome, "CAIXA");
        usuarios[1].lCodigo = 2;
        std::strcpy(usuarios[1].cNome, "GERENTE");
        // User 2 gets entries 8 and 9. User 1, selected below, has none, so tests start without
        // those rights.
        usuarios[1].cPermissoes[8] = 1;
        usuarios[1].cPermissoes[9] = 1;
        Escreve(ARQ_DPL_USUARIOS, usuarios);
        m_controle.iUsuario = 1;
        m_controle.cFechamentoResumido = 1;
        m_controle.lCodigo1498 = 1498;
        m_controle.vDescontoMaximo = 100000;   // 10 %
        m_controle.cTipoDescontoMaximo = 1;
    }
    // Rewrites the three summary files whole, so calling it again leaves no old records.
    void EscreveConfiguracao() {
        Escreve(ARQ_DPL_FECHA_RESUMIDO_FPGTO, std::vector<REG_DPL_FECHA_RESUMIDO_FPGTO>{m_formasResumido});
        REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO cartao{};
        cartao.iPtrFPgtoCartao = resumido_teste::kCartao;
        Escreve(ARQ_DPL_FECHA_RESUMIDO_CARTAO, std::vector<REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO>{cartao});
        REG_DPL_FECHA_RESUMIDO_CNDPGTO c{};
        c.iPtrCndPgtoUma = resumido_teste::kCondicoes[0];
        c.iPtrCndPgtoDuas = resumido_teste::kCondicoes[1];
        c.iPtrCndPgtoTreis = resumido_teste::kCondicoes[2];
        c.iPtrCndPgtoQuatro = resumido_teste::kCondicoes[3];
        c.iPtrCndPgtoCinco = resumido_teste::kCondicoes[4];
        Escreve(ARQ_DPL_FECHA_RESUMIDO_CNDPGTO, std::vector<REG_DPL_FECHA_RESUMIDO_CNDPGTO>{c});
    }
    // Text of the latest message box, or empty when none was shown, as back() needs an element.
    std::string UltimaCaixa() { return m_caixas->shown().empty() ? "" : m_caixas->shown().back().text; }

    void TearDown() override {
        // The clock is released last, so the base's shutdown still runs at the fixed time.
        TesteFechamento::TearDown();
        m_relogio.reset();
    }

    std::unique_ptr<ZTClockOverride> m_relogio;
    REG_DPL_FECHA_RESUMIDO_FPGTO m_formasResumido{};
    CJanelaControlesFalsa m_janela;
};
