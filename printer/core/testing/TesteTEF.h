#pragma once
// A driver fixture (see TesteDriver.h) made ready for TEF receipts: the TEF
// folders registered and created, a three-line receipt file, and a thread of
// the test standing in for the TEF manager.
//
//     class BrandRelatorio : public CTesteComprovanteTEF<BrandTeste> {};
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "printer/core/AcessaRegistry.h"
#include "printer/core/testing/TesteDriver.h"

template <class Fixture>
class CTesteComprovanteTEF : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        if (this->HasFatalFailure()) return;
        CAcessaRegistry registro;
        registro.SetDirTEFRegistry(kSubchaveDiretoriosTEF, "", "", "", "", "", "", "", "", true);
        m_pedidoGP = PastaTEFLocal(PastasTEFPadrao()[4]);
        m_respostaGP = PastaTEFLocal(PastasTEFPadrao()[5]);
        std::filesystem::create_directories(m_pedidoGP);
        std::filesystem::create_directories(m_respostaGP);
        m_comprovante = ZtPath("comprovante.txt");
        lumeta_teste::GravaArquivo(m_comprovante, "LINHA UM\r\nLINHA DOIS\r\nLINHA TRES\r\n");
    }
    void TearDown() override {
        m_fim = true;
        if (m_gp.joinable()) m_gp.join();
        Fixture::TearDown();
    }

    // A closed coupon paid with a card, as before a TEF receipt.
    void CupomPagoComCartao() {
        ASSERT_TRUE(AbreCupom("", "", ""));
        auto item = lumeta_teste::Item("1", "ARROZ", "01", 100000, 10000, 0);
        ASSERT_TRUE(VendeItem(item));
        ASSERT_TRUE(IniciaFechamentoCupom(false, true, lumeta_teste::Reais(0)));
        char forma[] = "Cartão Crédito", valor[] = "1000", desc[] = "";
        ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma, valor, desc));
        char msg[] = "";
        ASSERT_TRUE(TerminaFechamentoCupom(msg));
    }

    // The TEF manager: answers the activity check while `m_gpAtivo` is set.
    void IniciaGerenciador() {
        m_gp = std::thread([this] {
            const std::string pedido = m_pedidoGP + "IntPos.001";
            const std::string status = m_respostaGP + "IntPos.sts";
            while (!m_fim) {
                if (m_gpAtivo && lumeta_teste::Existe(pedido) && !lumeta_teste::Existe(status))
                    lumeta_teste::GravaArquivo(status, "000-000 = ATV\r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // The check's one-second waits: while the manager is up, a wait lasts
        // until it has answered (or a generous bound), so no timing luck counts.
        this->m_aoEsperar = [this](DWORD ms) {
            if (ms != 1000 || !m_gpAtivo) return;
            for (int i = 0; i < 5000 && !lumeta_teste::Existe(m_respostaGP + "IntPos.sts"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }

    std::string m_comprovante, m_pedidoGP, m_respostaGP;
    std::thread m_gp;
    std::atomic<bool> m_gpAtivo{false}, m_fim{false};
};
