// The sale closing on the simulated Bematech printer, the fake sales screen
// and the simulated TEF manager.
#include <algorithm>
#include <cctype>

#include "pos/payment/testing/TesteFechamento.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/ZTAppInfoEmpresa.h"

using namespace fechamento_teste;

namespace {

// Positions of the parts in the text, each after the one before; npos when missing.
std::vector<size_t> Ordem(const std::string& texto, const std::vector<std::string>& partes) {
    std::vector<size_t> r;
    size_t p = 0;
    for (const auto& parte : partes) {
        p = texto.find(parte, p);
        r.push_back(p);
        if (p == std::string::npos) break;
        p += parte.size();
    }
    return r;
}

}  // namespace

class FechamentoVenda : public TesteFechamento {};

TEST_F(FechamentoVenda, OrdemNaImpressoraNoRegistroENoGerenciador) {
    struct Caso {
        const char* nome;
        std::vector<int64_t> itens;
        int64_t totalAPagar;                 // -1: the items' sum
        std::vector<std::tuple<WORD, int64_t, int64_t>> parcelas;   // form, value, received
        std::string controleTEF;
        std::vector<std::string> fita;       // in order on the printer's journal
        std::vector<std::string> linhasTela; // among the screen's tape lines
        int64_t totalGravado;
        std::vector<std::string> razao;
    };
    const Caso casos[] = {
        {"sem TEF, troco", {300000, 123000}, -1, {{kDinheiro, 423000, 500000}}, "",
         {"TOTAL R$", "DINHEIRO", "TROCO R$", "MD-5"}, {"--->Troco ", "7,70"}, 423000, {}},
        {"desconto no subtotal", {300000, 123000}, 400000, {{kDinheiro, 400000, 400000}}, "",
         {"DESCONTO R$", "TOTAL R$", "DINHEIRO", "MD-5"}, {"Desconto (Produtos):", "-5,43% 2,30", "Total a Pagar:                     40,00"}, 400000, {}},
        {"acrescimo", {300000, 123000}, 450000, {{kDinheiro, 450000, 450000}}, "",
         {"SUBTOTAL R$", "TOTAL R$                                   45,00", "DINHEIRO", "MD-5"}, {"Acréscimo:", "6,38% 2,70"}, 450000, {}},
        {"cartao com desconto imediato", {300000, 323000}, -1,
         {{kDinheiro, 423000, 500000}, {kCartao, 200000, 200000}}, "aprova desconto=250\n",
         {"DESCONTO R$", "CARTAO", "DINHEIRO", "MD-5", "COMPROVANTE TEF SIMULADO"}, {"--->Troco "}, 598000,
         {"APROVADA", "CONFIRMADA"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Controle(c.controleTEF);
        AbreVenda(c.itens);
        auto& venda = m_telaPerfil.GetVenda();
        if (c.totalAPagar >= 0) venda.cupom.vValorTotal = c.totalAPagar;
        for (const auto& [forma, valor, recebido] : c.parcelas) Parcela(forma, valor, recebido);
        const int32_t coo = venda.cupom.lNumeroCupom;
        const size_t antes = Fita().size();
        const size_t razaoAntes = Razao().size();
        const size_t chamadasAntes = m_telaPerfil.Chamadas().size();

        EXPECT_TRUE(Pagamento().FechaCupomFiscal()) << m_caixas->Texts();

        std::string fita = Fita().substr(antes);
        for (char& ch : fita) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const auto ordem = Ordem(fita, c.fita);
        ASSERT_EQ(ordem.size(), c.fita.size()) << fita;
        EXPECT_NE(ordem.back(), std::string::npos) << fita;
        EXPECT_FALSE(CupomAberto());
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_EQ(gravados[0].vValorTotal, c.totalGravado);
        EXPECT_EQ(gravados[0].cStatus, 0);
        EXPECT_TRUE(Exportado(coo, false));
        const auto razao = Razao();
        EXPECT_EQ(std::vector<std::string>(razao.begin() + static_cast<long>(razaoAntes), razao.end()), c.razao);
        std::string linhas;
        for (const auto& l : m_telaPerfil.Chamadas("AcumulaLinhaFita")) linhas += l + "\n";
        for (const auto& l : c.linhasTela) EXPECT_NE(linhas.find(l), std::string::npos) << l << "\n" << linhas;
        // The closing's lines flushed with the sale's clearing (one commit),
        // then the tail: the tape shown (nothing left to flush), the till's
        // ECF data reloaded, then the sale's end by the screen's two
        // routines (the sale emptied, the screen at a sale's start).
        std::vector<std::string> cauda;
        const auto chamadas = m_telaPerfil.Chamadas();
        for (size_t i = chamadasAntes; i < chamadas.size(); ++i)
            if (const std::string& chamada = chamadas[i]; chamada == "DescarregaLinhasFita" || chamada == "CarregaDadosECF" ||
                chamada == "EsvaziaVenda" || chamada == "TelaCaixaLivre")
                cauda.push_back(chamada);
        EXPECT_EQ(cauda, (std::vector<std::string>{"DescarregaLinhasFita", "EsvaziaVenda", "DescarregaLinhasFita",
                                                   "CarregaDadosECF", "EsvaziaVenda", "TelaCaixaLivre"}));
        // The sale is empty; with a card its mirror and the closing record
        // are too, without one their clearing is owed to the next commit.
        EXPECT_EQ(venda.cupom.lNumeroCupom, 0);
        EXPECT_TRUE(venda.itens.empty());
        if (c.razao.empty()) {
            EXPECT_TRUE(LimpezaDevida(coo));
        } else {
            EXPECT_FALSE(venda.limpezaDevida);
            EXPECT_FALSE(LeEtapaFechamento().has_value());
        }
        EXPECT_EQ(RecuperaTEFRegistry("QtdTEF", 0), "0");
    }
}

// The coupon's stored text is the consumer's name the sale carries (none
// without identification); the closing text only ends the coupon on the
// printer.
TEST_F(FechamentoVenda, TextoGuardadoEONomeDoConsumidor) {
    for (const std::string nome : {"MARIA DA SILVA", ""}) {
        SCOPED_TRACE(nome);
        AbreVenda({100000});
        auto& venda = m_telaPerfil.GetVenda();
        venda.textoCupom = nome;
        Parcela(kDinheiro, 100000, 100000);
        const int32_t coo = venda.cupom.lNumeroCupom;
        const size_t antes = Fita().size();
        ASSERT_TRUE(Pagamento().FechaCupomFiscal()) << m_caixas->Texts();
        EXPECT_NE(Fita().substr(antes).find("MD-5"), std::string::npos);
        CVendaroDados dados;
        REG_DPL_CX_CC c{};
        std::string texto = "?";
        int32_t registro = 1;
        while (dados.LeCupomFiscal(kEmpresa, registro, &c) && c.lNumeroCupom != coo) ++registro;
        ASSERT_EQ(c.lNumeroCupom, coo);
        ASSERT_TRUE(dados.LeCupomFiscal(kEmpresa, registro, &c, &texto));
        EXPECT_EQ(texto, nome);
        EXPECT_EQ(c.lPosTexto == 0, nome.empty());
    }
}

TEST_F(FechamentoVenda, CupomJaFinalizadoNaoIniciaNada) {
    AbreVenda({100000});
    Parcela(kCartao, 100000);
    m_telaPerfil.GetVenda().cupomAberto = false;
    EXPECT_FALSE(Pagamento().FechaCupomFiscal());
    EXPECT_NE(m_caixas->Texts().find("Cupom Fiscal já está finalizado."), std::string::npos);
    EXPECT_TRUE(Razao().empty());
    EXPECT_TRUE(CupomAberto());
}

TEST_F(FechamentoVenda, SegundaParcelaTEFRecusadaAntesDeImprimir) {
    AbreVenda({100000});
    Parcela(kCartao, 50000);
    Parcela(kCartao, 50000);
    const size_t antes = Fita().size();
    EXPECT_FALSE(Pagamento().FechaCupomFiscal());
    EXPECT_NE(m_caixas->Texts().find("Já foi informada uma parcela com pagamento por TEF."), std::string::npos);
    EXPECT_TRUE(Razao().empty());
    EXPECT_EQ(Fita().size(), antes);
}

// Every failure of a closing with a card approved, under each TEF setting:
// afterwards (and after the next start when the till ended) no approval is
// left open, a COO is stored at most once, and the mirror is empty only when
// the coupon was stored.
TEST_F(FechamentoVenda, FalhasNaoDeixamAprovacaoAbertaNemCupomDobrado) {
    struct Caso {
        const char* nome;
        std::string impressora;        // control lines of the simulated printer
        bool falhaGravacao;
        bool gravado;                  // a coupon of the COO is stored
        uint8_t status;                // its status
        bool aberto;                   // the coupon still open on the printer
        bool exportadoC;               // a "-C" export
    };
    const Caso casos[] = {
        {"pagamento recusado", "fail Bematech_FI_EfetuaFormaPagamentoDescricaoForma -2 always\n", false, true, 1,
         false, false},
        {"fim recusado", "fail Bematech_FI_TerminaFechamentoCupom -2 always\n", false, true, 1, false, false},
        {"inicio recusado", "fail Bematech_FI_IniciaFechamentoCupom -2 always\n",
         false, false, 0, true, false},
        {"gravacao falha", "", true, true, 1, false, true},
        {"comprovante nao impresso", "fail Bematech_FI_AbreComprovanteNaoFiscalVinculado -2 always\n", false, true, 1,
         false, true},
    };
    for (uint8_t modulo = 1; modulo <= 7; ++modulo) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + " modulo " + std::to_string(modulo));
            m_controle.cModuloTEF = modulo;
            Controle("aprova\n");
            AbreVenda({300000, 123000});
            Parcela(kCartao, 423000);
            const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
            const size_t razaoAntes = Razao().size();
            ImpressoraControle(c.impressora);
            m_perguntas->answers = {IDNO};
            int encerrou = 0;
            if (c.falhaGravacao) {
                ZtSetInjetorGravacaoLocal([] { return ZtFalhaGravacaoLocal::falha; });
                ZtDefineEncerraPrograma([&](int) {
                    ++encerrou;
                    ZtSetInjetorGravacaoLocal({});
                });
            }
            EXPECT_FALSE(Pagamento().FechaCupomFiscal());
            ImpressoraControle("");
            if (c.falhaGravacao) {
                EXPECT_EQ(encerrou, 1);
                ZtDefineEncerraPrograma({});
                EXPECT_TRUE(Gravados(coo).empty());
                EXPECT_FALSE(EspelhoVazio());
                ProximoInicio();
            }
            const auto razao = Razao();
            EXPECT_EQ(std::vector<std::string>(razao.begin() + static_cast<long>(razaoAntes), razao.end()),
                      (std::vector<std::string>{"APROVADA", "DESFEITA"}));
            const auto gravados = Gravados(coo);
            EXPECT_EQ(gravados.size(), c.gravado ? 1u : 0u);
            if (!gravados.empty()) { EXPECT_EQ(gravados[0].cStatus, c.status); }
            EXPECT_EQ(CupomAberto(), c.aberto);
            EXPECT_EQ(Exportado(coo, true), c.exportadoC);
            EXPECT_EQ(EspelhoVazio(), c.gravado);
            EXPECT_FALSE(LeEtapaFechamento().has_value());
            if (CupomAberto()) {
                m_telaPerfil.GetVenda().cupomAberto = true;
                ASSERT_TRUE(Pagamento().CancelaCupomFiscal(false));
            }
            m_perguntas->answers.clear();
        }
    }
}

// A start of the closing refused after the card was approved undoes the
// approval at once; the next try asks a new one.
TEST_F(FechamentoVenda, InicioRecusadoDesfazAntesDoProximoPedido) {
    Controle("aprova\naprova\n");
    AbreVenda({300000});
    Parcela(kCartao, 300000);
    ImpressoraControle("fail Bematech_FI_IniciaFechamentoCupom -2 once\n");
    const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
    EXPECT_FALSE(Pagamento().FechaCupomFiscal());
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "DESFEITA"}));
    EXPECT_TRUE(CupomAberto());
    ImpressoraControle("");
    m_telaPerfil.GetVenda().cupomAberto = true;
    EXPECT_TRUE(Pagamento().FechaCupomFiscal()) << m_caixas->Texts();
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "DESFEITA", "APROVADA", "CONFIRMADA"}));
    EXPECT_EQ(Gravados(coo).size(), 1u);
    EXPECT_FALSE(CupomAberto());
}

// A card approved with a discount and undone because the printer would not
// start the closing: the discount went with the card. The
// sale is back as it was before the request (total, received, instalment, no
// special discount), and the next try, approved without one, stores the full
// amount with no discount.
TEST_F(FechamentoVenda, DescontoDeCartaoDesfeitoSaiDaVenda) {
    struct Caso {
        const char* nome;
        std::string impressora;
        std::vector<int> respostas;
    };
    const Caso casos[] = {
        {"inicio recusado", "fail Bematech_FI_IniciaFechamentoCupom -2 once\n", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Controle("aprova desconto=250\naprova\n");
        AbreVenda({300000});
        Parcela(kCartao, 300000);
        m_telaPerfil.GetVenda().cupom.vValorRecebido = 300000;
        ImpressoraControle(c.impressora);
        m_perguntas->answers.assign(c.respostas.begin(), c.respostas.end());
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        const size_t razaoAntes = Razao().size();
        EXPECT_FALSE(Pagamento().FechaCupomFiscal());
        ImpressoraControle("");
        m_perguntas->answers.clear();
        auto& venda = m_telaPerfil.GetVenda();
        EXPECT_EQ(venda.cupom.vValorTotal, 300000);
        EXPECT_EQ(venda.cupom.vValorRecebido, 300000);
        EXPECT_EQ(venda.cupom.vValorDescEspeciais, 0);
        ASSERT_EQ(venda.parcelas.size(), 1u);
        EXPECT_EQ(venda.parcelas[0].vValorParcela, 300000);
        EXPECT_EQ(venda.parcelas[0].vValorRecebido, 300000);
        venda.cupomAberto = true;
        EXPECT_TRUE(Pagamento().FechaCupomFiscal()) << m_caixas->Texts();
        const auto razao = Razao();
        EXPECT_EQ(std::vector<std::string>(razao.begin() + static_cast<long>(razaoAntes), razao.end()),
                  (std::vector<std::string>{"APROVADA", "DESFEITA", "APROVADA", "CONFIRMADA"}));
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_EQ(gravados[0].vValorTotal, 300000);
        EXPECT_EQ(gravados[0].vValorRecebido, 300000);
        EXPECT_EQ(gravados[0].vValorDescEspeciais, 0);
        EXPECT_FALSE(CupomAberto());
    }
}

// A sale the store would refuse stops before the printer is asked anything:
// the coupon stays open and the operator can mend the payment.
TEST_F(FechamentoVenda, VendaQueALojaRecusaNaoChegaAImpressora) {
    struct Caso {
        const char* nome;
        WORD forma;
        uint16_t parcelaDoCheque;
        const char* aviso;
    };
    const Caso casos[] = {
        {"cheque sem parcela", kCarne, 1, "Os cheques da venda não correspondem às suas parcelas."},
        {"forma ilegivel", 99, 0, "Não foi possível ler a forma de pagamento da 1ª parcela."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Controle("");
        AbreVenda({300000});
        Parcela(c.forma, 300000);
        REG_DPL_CX_CP_CHQ cheque{};
        cheque.vValorCheque = 300000;
        cheque.iNrParcela = c.parcelaDoCheque;
        m_telaPerfil.GetVenda().cheques = {cheque};
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        const size_t antes = Fita().size();
        const size_t caixas = m_caixas->shown().size();
        EXPECT_FALSE(Pagamento().FechaCupomFiscal());
        ASSERT_EQ(m_caixas->shown().size(), caixas + 1);
        EXPECT_EQ(m_caixas->shown().back().text.rfind(c.aviso, 0), 0u) << m_caixas->shown().back().text;
        EXPECT_EQ(Fita().size(), antes);
        EXPECT_TRUE(CupomAberto());
        EXPECT_TRUE(m_telaPerfil.GetVenda().cupomAberto);
        EXPECT_TRUE(Gravados(coo).empty());
        EXPECT_FALSE(LeEtapaFechamento().has_value());
        ASSERT_TRUE(CancelaCupom());
    }
}

// A closing abandoned after the start of the closing goes through the
// coupon cancellation: its retry question when the store fails, the coupon
// flag cleared, the screen and the ECF data refreshed; the cancelled coupon
// stored once, at the latest by the next start.
TEST_F(FechamentoVenda, AbandonadoCancelaComoOCancelamentoDoCupom) {
    for (bool lojaFalha : {false, true}) {
        SCOPED_TRACE(lojaFalha ? "loja falha" : "loja grava");
        Controle("");
        AbreVenda({300000, 123000});
        Parcela(kDinheiro, 423000);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        ImpressoraControle("fail Bematech_FI_TerminaFechamentoCupom -2 always\n");
        m_perguntas->answers = {IDNO, IDNO};
        m_perguntas->asked.clear();
        int encerrou = 0;
        const size_t chamadasAntes = m_telaPerfil.Chamadas().size();
        if (lojaFalha) {
            ZtDefineEncerraPrograma([&](int) { ++encerrou; });
            ZtSetInjetorGravacaoLocal([] { return ZtFalhaGravacaoLocal::falha; });
        }
        EXPECT_FALSE(Pagamento().FechaCupomFiscal());
        ZtSetInjetorGravacaoLocal({});
        ImpressoraControle("");
        EXPECT_FALSE(CupomAberto());
        EXPECT_FALSE(m_telaPerfil.GetVenda().cupomAberto);
        const std::string caixas = m_caixas->Texts();
        if (lojaFalha) {
            const auto& perguntas = m_perguntas->asked;
            EXPECT_NE(std::find(perguntas.begin(), perguntas.end(),
                                "Não foi possível gravar o Cupom Fiscal cancelado. Tentar novamente?"),
                      perguntas.end()) << caixas;
            EXPECT_EQ(encerrou, 1);
            ZtDefineEncerraPrograma({});
            EXPECT_TRUE(Gravados(coo).empty());
            ASSERT_TRUE(LeEtapaFechamento().has_value());
            EXPECT_EQ(fechamento_teste::TelaVendaPerfil::Le<REG_DPL_CX_CC>("Cabecalho").at(0).lNumeroCupom, coo);
            ProximoInicio();
        } else {
            const auto todas = m_telaPerfil.Chamadas();
            const std::vector<std::string> chamadas(todas.begin() + static_cast<long>(chamadasAntes), todas.end());
            for (const char* esperada :
                 {"RegistraLogCOO 10", "CarregaDadosECF", "EsvaziaVenda", "TelaCaixaLivre", "OnLimparTela"})
                EXPECT_NE(std::find(chamadas.begin(), chamadas.end(), esperada), chamadas.end()) << esperada;
        }
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_EQ(gravados[0].cStatus, 1);
        EXPECT_FALSE(LeEtapaFechamento().has_value());
        EXPECT_TRUE(EspelhoVazio());
        m_perguntas->answers.clear();
    }
}

// A closing given up after the printer took its discount or surcharge (a
// payment refused, the coupon's end refused): the printer cancels the
// coupon at the total it printed, so the cancelled coupon is stored with
// that total, which its items' final values add up to (the closing's spread).
TEST_F(FechamentoVenda, AbandonadoComAjusteGuardaOTotalQueAImpressoraCancelou) {
    struct Caso {
        const char* nome;
        std::string impressora;
        int64_t totalAPagar;   // 30,00 + 12,30 = 42,30 less 2,30, or plus 2,70
    };
    const Caso casos[] = {
        {"pagamento recusado, desconto", "fail Bematech_FI_EfetuaFormaPagamentoDescricaoForma -2 always\n", 400000},
        {"fim recusado, desconto", "fail Bematech_FI_TerminaFechamentoCupom -2 always\n", 400000},
        {"pagamento recusado, acrescimo", "fail Bematech_FI_EfetuaFormaPagamentoDescricaoForma -2 always\n", 450000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Controle("");
        AbreVenda({300000, 123000});
        auto& venda = m_telaPerfil.GetVenda();
        venda.cupom.vValorTotal = c.totalAPagar;
        Parcela(kDinheiro, c.totalAPagar);
        const int32_t coo = venda.cupom.lNumeroCupom;
        ImpressoraControle(c.impressora);
        m_perguntas->answers = {IDNO, IDNO};
        EXPECT_FALSE(Pagamento().FechaCupomFiscal());
        ImpressoraControle("");
        EXPECT_FALSE(CupomAberto());
        const auto gravados = Gravados(coo);
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_EQ(gravados[0].cStatus, 1);
        EXPECT_EQ(gravados[0].vValorTotal, c.totalAPagar);
        m_perguntas->answers.clear();
    }
}

// A closing record whose sale the mirror does not hold (none, or another
// coupon's) cannot be finished: the start says so with the record's COO.
TEST_F(FechamentoVenda, RegistroSemAVendaDoCupomAvisaComOCOO) {
    for (bool outroCupom : {false, true}) {
        SCOPED_TRACE(outroCupom);
        m_telaPerfil.GetVenda() = CVendaEmCurso{};
        if (outroCupom) m_telaPerfil.GetVenda().cupom.lNumeroCupom = 778;
        m_telaPerfil.GravaCupomCabecalho();
        WORD dia = 0;
        ASSERT_TRUE(DataMovimento(dia));
        ASSERT_TRUE(GravaEtapaFechamento(777, kECF, dia, EEtapaFechamento::Encerrando));
        m_caixas->Clear();
        m_pagamento.reset();
        EXPECT_TRUE(Pagamento().RetomaFechamentoInterrompido());
        EXPECT_NE(m_caixas->Texts().find("000777"), std::string::npos) << m_caixas->Texts();
        EXPECT_FALSE(LeEtapaFechamento().has_value());
    }
}

// Links planted at the TEF files of the drive root (the request's temporary
// file and the receipt file) while the till waits for the manager: the card
// closing and the bill payment complete and confirm, and the links' target
// stays as it was.
TEST_F(FechamentoVenda, LigacoesPlantadasNosArquivosTEFNaoSaoSeguidas) {
    const std::string alvo = m_raiz.path() + "alvo.txt";
    const std::vector<std::string> nomes = {m_raiz.path() + "c/TEFTEMP.TXT", m_raiz.path() + "c/EMOPERTEF.TXT"};
    m_aoEsperar = [&] {
        for (const std::string& nome : nomes) {
            if (std::filesystem::is_symlink(nome)) continue;
            std::filesystem::remove(nome);
            std::filesystem::create_symlink(alvo, nome);
        }
    };
    for (const char* operacao : {"fecha", "contas"}) {
        SCOPED_TRACE(operacao);
        std::ofstream(alvo, std::ios::trunc) << "intocado";
        Controle("aprova\n");
        const size_t razaoAntes = Razao().size();
        if (std::string(operacao) == "fecha") {
            AbreVenda({300000});
            Parcela(kCartao, 300000);
            EXPECT_TRUE(Pagamento().FechaCupomFiscal());
        } else {
            EXPECT_TRUE(Pagamento().RecebimentoContasTEF(CZTCurrencyEx(), true));
        }
        EXPECT_EQ(tef_teste::Le(alvo), "intocado");
        const auto razao = Razao();
        EXPECT_EQ(std::vector<std::string>(razao.begin() + static_cast<long>(razaoAntes), razao.end()),
                  (std::vector<std::string>{"APROVADA", "CONFIRMADA"}));
    }
    m_aoEsperar = nullptr;
}
