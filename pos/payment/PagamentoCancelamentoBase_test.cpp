// The last coupon's cancellation in the central database, on both backends:
// its pre-sale and order, the instalments posted to the customer, the coupon
// itself, and the upload that carries a cancellation the database missed.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/testing/TelaVendaFalsa.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/testing/ImpressoraFalsaInstalada.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/centraldb/LinhaBase.h"
#include "suite/centraldb/PreVendaCentral.h"
#include "suite/rostal/testing/RostalTeste.h"

namespace {

// The till's control record, the stored coupon, the pre-sale and the customer postings all carry
// this number. The cancellation picks the last stored coupon whose iPonteiroECF equals the control
// record's, so a different value on either side would find no coupon.
constexpr uint16_t kECF = 1;
constexpr int32_t kCOO = 123;
constexpr int32_t kCliente = 4;
// Together with the month in m_ma this is the key of the pre-sale. CancelaPreVendaDoCupom looks it
// up only when both parts are greater than zero.
constexpr uint32_t kPosicaoPreVenda = 9;
constexpr uint32_t kPedido = 555;
// Local payment-form records: 1 a note form, 2 cash (kind 1), 3 a TEF card.
constexpr uint16_t kCarne = 1, kDinheiro = 2, kCartao = 3;

// Fixture for the last-coupon path of CVendaroPagamento. The helpers build the state a finished
// closing leaves, locally and centrally, and the readers query the central tables directly, so a
// test compares them before and after the cancellation.
class CancelamentoBaseTeste : public RostalTeste {
protected:
    // The order matters: the base fixture comes first, then the profile and the installation path,
    // then m_app, which Escreve needs for its file names. Message boxes, timed windows and the
    // printer are replaced last, before a test can reach them.
    bool Prepara() {
        if (!RostalTeste::Prepara(4)) return false;
        // The profile (the closing record) as the program has it.
        AfxSetRegistryKey("ZT Rezoruvi");
        AfxSetProfileName("Vendaro");
        // One fixed date serves the coupon, the pre-sale and the postings, and m_ma is the month
        // and year of that same date. Changing one without the other would break the link from
        // coupon to pre-sale.
        m_dia = MontaDMA(20, 11, 2026);
        m_ma = MontaMA(11, 2026);
        // The till's installation and its local files.
        m_instalacao = m_root.path() + "tovra/";
        std::filesystem::create_directories(m_instalacao);
        EXPECT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(kModuloCaixa),
                                      "Path", m_instalacao),
                  ERROR_SUCCESS);
        m_app = std::make_unique<CZTAppInfo>();
        m_pasta = m_root.path() + "exporta/";
        std::filesystem::create_directories(m_pasta);
        m_app->SetPastaExportacao(m_pasta);
        REG_DPL_CONTROLE& c = m_app->GetControle();
        std::strcpy(c.cCodigoEmpresa, kEmpresaDemo);
        std::strcpy(c.cNomeUsuario, "Gerente");
        c.iUsuario = kGerente;
        c.lSessao = m_sessao;
        c.iPonteiroECF = kECF;
        // With zero here ConcluiCancelamentoUltimo would skip CancelaCupomBaseCentral, and the
        // central coupon would keep status 0 until the next upload.
        c.cTestaConexao = 1;
        REG_DPL_ECF ecf{};
        ecf.lPonteiroECF = kECF;
        // The serial number is the first part of the export file name both tests look for,
        // BESIM000001-123-C.txt.
        std::strcpy(ecf.cNumeroSerie, "BESIM000001");
        Escreve(ARQ_DPL_ECF, std::vector<REG_DPL_ECF>{ecf});
        std::vector<REG_DPL_FORMAPGTO> formas(3);
        // Each form's pointer is its record number, so index 0 holds form 1 and an instalment's
        // iPonteiroFormaPgto leads straight to its record.
        for (uint16_t r = 1; r <= 3; ++r) formas[r - 1].iPonteiroFormaPgto = r;
        std::strcpy(formas[0].cNome, "CARNE");
        formas[0].cConfig74 = 1;
        std::strcpy(formas[1].cNome, "DINHEIRO");
        formas[1].cTipo = 1;
        std::strcpy(formas[2].cNome, "CARTAO");
        formas[2].cTEF = 1;
        Escreve(ARQ_DPL_FORMAPGTO, formas);

        m_caixas = std::make_shared<ScriptedMessageBox>();
        m_backend = std::make_unique<ScopedMessageBoxBackend>(m_caixas);
        m_janelas = std::make_shared<CJanelasGravadas>();
        m_usoJanelas = std::make_unique<CJanelasSubstitutas>(m_janelas);
        m_impressora = std::make_unique<ImpressoraFalsaInstalada>();
        // The fake printer has to be installed before this call, since the cancellation asks the
        // printer first and touches the store only after it has cancelled.
        EXPECT_TRUE(InicializaImpressoraFiscal());
        // The EXPECT checks above do not stop the function, so their failures are turned into a
        // false result here.
        return !HasFailure();
    }
    // The substitutes go in reverse order of their creation. After a Prepara that stopped early
    // the pointers are still null, and resetting them does nothing.
    void TearDown() override {
        m_impressora.reset();
        m_usoJanelas.reset();
        m_backend.reset();
        m_app.reset();
        AfxSetRegistryKey(nullptr);
        RostalTeste::TearDown();
    }

    // Writes a whole local file of fixed-size records, replacing what was there. R is written as
    // raw bytes, so it must be a plain structure without pointers or strings of its own.
    template <typename R>
    void Escreve(uint16_t numero, const std::vector<R>& registros) {
        std::ofstream f(m_app->GetNomeArquivo(numero, kEmpresaDemo), std::ios::binary | std::ios::trunc);
        // Record 0 is an empty one, which makes record r start at r * sizeof(R): payment form 3
        // lies three record lengths into the file. Without it every record number would be off by
        // one.
        const R zero{};
        f.write(reinterpret_cast<const char*>(&zero), sizeof(R));
        for (const R& r : registros) f.write(reinterpret_cast<const char*>(&r), sizeof(R));
    }

    // The closed coupon of COO 123 in the local store, with items and these
    // instalments; `preVenda` links it to the central pre-sale.
    void GravaCupom(int32_t cliente, bool preVenda, const std::vector<uint16_t>& formas) {
        REG_DPL_CX_CC c{};
        c.lNumeroCupom = kCOO;
        c.iDataEmissao = m_dia;
        c.lHoraEmissao = 101500;
        c.iPonteiroECF = kECF;
        c.lPonteiroCliente = cliente;
        // Amounts count ten-thousandths, so this is 100.00 and an instalment of 250000 is 25.00.
        // The four instalments of the first test add up to the total.
        c.vValorTotal = 1000000;
        if (preVenda) {
            c.lSeqPreVenda = static_cast<int32_t>(kPosicaoPreVenda);
            c.iMAPreVenda = m_ma;
        }
        std::vector<REG_DPL_CX_CI> itens(2);
        itens[0].lPonteiroProduto = 1;
        itens[0].vQuantidade = 10000;
        itens[1].lPonteiroProduto = 2;
        itens[1].vQuantidade = 10000;
        for (uint16_t f : formas) {
            REG_DPL_CX_CP p{};
            p.iPonteiroFormaPgto = f;
            p.vValorParcela = 250000;
            // The current instalment is not in the list yet, hence the + 1: the first gets m_dia +
            // 30, the second m_dia + 60. m_parcelas is only appended to, so a second call in one
            // test would carry on from the earlier instalments.
            p.iDataVencimento = static_cast<uint16_t>(m_dia + 30 * (m_parcelas.size() + 1));
            m_parcelas.push_back(p);
        }
        std::vector<REG_DPL_CX_CP_CHQ> cheques;
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(CVendaroDados().GravaCupomFiscal(kEmpresaDemo, c, &itens, &m_parcelas, &cheques, ""));
        m_cupom = c;
    }

    void IncluiPreVenda() {
        tagREG_JQ_APLPS p{};
        p.vValorTotal = 1000000;
        p.iDataEmissao = m_dia;
        p.lPosFisica = kPosicaoPreVenda;
        // Names the order that must end up cancelled along with the pre-sale.
        p.lChavePedido = kPedido;
        p.iPonteiroFilial = 1;
        p.iPonteiroECF = kECF;
        p.cECFNF = 1;
        ASSERT_TRUE(IncluiPreVendaCentral(m_base, kEmpresaDemo, p));
    }

    // The customer postings of the closing: instalment index + 1, and one of
    // another coupon of the same customer.
    void PostaComoOFechamento() {
        auto inclui = Entrada<RostalPosFinCXFn>("IncluiCXPosFinCliente");
        ASSERT_NE(inclui, nullptr);
        for (size_t i = 0; i < m_parcelas.size(); ++i) {
            // Must run after GravaCupom, which fills m_parcelas. Cash and card instalments are
            // passed over but still take up an index, so note forms at indexes 0 and 2 are posted
            // as numbers 1 and 3.
            if (m_parcelas[i].iPonteiroFormaPgto != kCarne) continue;
            REG_DPL_POS_FIN_CX r{};
            r.vVlrParcela = m_parcelas[i].vValorParcela;
            r.lPtrCliente = kCliente;
            r.lNrCupom = kCOO;
            r.iPtrFormaPgto = m_parcelas[i].iPonteiroFormaPgto;
            r.iPtrECF = kECF;
            r.iDataCupom = m_dia;
            r.iDataParcela = m_parcelas[i].iDataVencimento;
            // The posting counts instalments from 1, while ExcluiPosicaoFinanceira names them from
            // 0. The tests depend on that difference: giving both the same base here would no
            // longer match what the removal asks for.
            r.iNrParcela = static_cast<uint16_t>(i + 1);
            ASSERT_TRUE(inclui(kEmpresaDemo, kGerente, m_sessao, &r));
        }
        // Same customer, form, till and instalment number, but COO 122. A removal that matched too
        // loosely would take this posting too.
        REG_DPL_POS_FIN_CX outro{};
        outro.vVlrParcela = 90000;
        outro.lPtrCliente = kCliente;
        outro.lNrCupom = kCOO - 1;
        outro.iPtrFormaPgto = kCarne;
        outro.iPtrECF = kECF;
        outro.iDataCupom = m_dia;
        outro.iNrParcela = 1;
        ASSERT_TRUE(inclui(kEmpresaDemo, kGerente, m_sessao, &outro));
    }

    // The customer's postings in the central database: (COO, instalment number).
    std::vector<std::pair<int32_t, int>> Postagens() {
        std::vector<std::pair<int32_t, int>> v;
        const long long cliente = kCliente;
        // Rows come in key order, not in order of insertion: the posting of COO 122 is inserted
        // last, yet stands first in the expected lists.
        soci::rowset<soci::row> linhas =
            (m_base.Sessao().prepare << "SELECT registro FROM posicao_financeira WHERE cliente = :c ORDER BY chave",
             soci::use(cliente));
        for (const soci::row& l : linhas) {
            REG_DPL_POS_FIN_CX r{};
            // The column holds the posting structure as hexadecimal text, and decoding must fill
            // the structure exactly before its fields are read.
            EXPECT_TRUE(DeHex(ZtTextoBruto(l, 0), &r, sizeof r));
            v.emplace_back(r.lNrCupom, r.iNrParcela);
        }
        return v;
    }

    long long StatusCentral() {
        // Neither status the tests expect, so a coupon absent from the central table cannot pass
        // for an open one (0) or a cancelled one (1).
        long long status = -1;
        const long long coo = kCOO;
        m_base.Sessao() << "SELECT status FROM cupom WHERE coo = :c", soci::use(coo), soci::into(status);
        return status;
    }
    std::vector<long long> ItensCanceladosCentral() {
        std::vector<long long> v;
        const long long coo = kCOO;
        soci::rowset<soci::row> linhas =
            (m_base.Sessao().prepare << "SELECT cancelado FROM cupom_item WHERE coo = :c ORDER BY ordem",
             soci::use(coo));
        for (const soci::row& l : linhas) v.push_back(ZtInteiro(l, 0));
        return v;
    }

    bool Envia() {
        return CVendaroDados().AtualizaMovimentosECF(kEmpresaDemo, kGerente, m_sessao, true);
    }

    uint16_t m_dia = 0, m_ma = 0;
    std::string m_instalacao, m_pasta;
    std::unique_ptr<CZTAppInfo> m_app;
    // Shared with the backend, so the test can still read the recorded boxes while the code under
    // test writes to them.
    std::shared_ptr<ScriptedMessageBox> m_caixas;
    std::unique_ptr<ScopedMessageBoxBackend> m_backend;
    std::shared_ptr<CJanelasGravadas> m_janelas;
    std::unique_ptr<CJanelasSubstitutas> m_usoJanelas;
    std::unique_ptr<ImpressoraFalsaInstalada> m_impressora;
    REG_DPL_CX_CC m_cupom{};
    // The position in this list gives the instalment number used in the postings, so its order
    // must stay that of the stored coupon.
    std::vector<REG_DPL_CX_CP> m_parcelas;
    CTelaVendaFalsa m_tela;
};

TEST_P(CancelamentoBaseTeste, UltimoCupomDePreVendaComClienteDesfazTudoNaBaseCentral) {
    ZT_PREPARA(Prepara());
    IncluiPreVenda();
    GravaCupom(kCliente, true, {kCarne, kDinheiro, kCarne, kCartao});
    PostaComoOFechamento();
    // The coupon must be in the central database before it is cancelled, otherwise the change from
    // status 0 to 1 would show nothing.
    ASSERT_TRUE(Envia());
    ASSERT_EQ(StatusCentral(), 0);
    ASSERT_EQ(Postagens(), (std::vector<std::pair<int32_t, int>>{{kCOO - 1, 1}, {kCOO, 1}, {kCOO, 3}}));

    CVendaroPagamento pagamento(m_tela, m_app->GetControle());
    // Passing false skips the confirmation question, which is why the pre-sale notice is the only
    // box counted below.
    ASSERT_TRUE(pagamento.CancelaCupomFiscal(false));

    tagREG_JQ_APLPS preVenda{};
    ASSERT_TRUE(LePreVendaCentral(m_base, kEmpresaDemo, kPosicaoPreVenda, m_ma, &preVenda));
    EXPECT_EQ(preVenda.cECFNF, 1);
    EXPECT_EQ(preVenda.cStatus, 2);
    EXPECT_TRUE(PedidoCanceladoCentral(m_base, kEmpresaDemo, kPedido));
    // Exactly what the closing posted for this coupon is gone.
    EXPECT_EQ(Postagens(), (std::vector<std::pair<int32_t, int>>{{kCOO - 1, 1}}));
    EXPECT_EQ(StatusCentral(), 1);
    EXPECT_TRUE(std::filesystem::exists(m_pasta + "BESIM000001-123-C.txt"));
    // Kind 9 is logged by the last-coupon path; a coupon cancelled while open logs 10. This also
    // shows which path ran.
    EXPECT_EQ(m_tela.Chamadas("RegistraLogCOO"), (std::vector<std::string>{"RegistraLogCOO 9"}));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text,
              "O Cupom Fiscal cancelado teve origem em uma Pré-Venda,\nconseqüentemente a Pré-Venda também foi "
              "cancelada.");
    EXPECT_EQ(m_caixas->last().caption, "Cupom Fiscal - Pré-Venda");
    EXPECT_EQ(m_caixas->last().type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    // Failed removals and an unreachable server are reported through timed windows, so an empty
    // list means no central step complained.
    EXPECT_TRUE(m_janelas->Eventos().empty());
}

TEST_P(CancelamentoBaseTeste, BaseCentralInalcancavelCancelaLocalmenteEOEnvioSeguinteLeva) {
    ZT_PREPARA(Prepara());
    GravaCupom(kCliente, false, {kCarne, kDinheiro});
    PostaComoOFechamento();
    ASSERT_TRUE(Envia());
    ASSERT_EQ(StatusCentral(), 0);

    // A connection setting nobody answers.
    const std::string conexao = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral);
    // Only the stored setting changes. The old value was read first because the second half of the
    // test needs it back.
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                  "host=127.0.0.1 port=1 dbname=zt connect_timeout=2"),
              ERROR_SUCCESS);
    CVendaroPagamento pagamento(m_tela, m_app->GetControle());
    // The cancellation still succeeds, because the printer and the local store already hold it. A
    // failure here does not end the test, so the connection setting is still restored.
    EXPECT_TRUE(pagamento.CancelaCupomFiscal(false));
    // The order follows ConcluiCancelamentoUltimo: the customer's postings first, then the coupon.
    // Each step tests the connection for itself, hence two messages.
    EXPECT_EQ(m_janelas->Eventos(),
              (std::vector<std::string>{"modal 3000: Servidor Indisponível - Atualização Financeira do Cliente!",
                                        "modal 3000: Servidor Indisponível - Cancelamento de Cupom Fiscal!"}));
    EXPECT_TRUE(std::filesystem::exists(m_pasta + "BESIM000001-123-C.txt"));
    EXPECT_EQ(m_tela.Chamadas("RegistraLogCOO"), (std::vector<std::string>{"RegistraLogCOO 9"}));
    EXPECT_EQ(m_tela.Chamadas("AdicionaLinhaFitaDetalhe"),
              (std::vector<std::string>{"AdicionaLinhaFitaDetalhe ***** Cupom Fiscal Anterior Cancelado *****"}));

    // Back again: the next upload carries the cancellation.
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao),
              ERROR_SUCCESS);
    // Restoring the connection changes nothing by itself; the central copy stays at 0 until an
    // upload runs.
    EXPECT_EQ(StatusCentral(), 0);
    ASSERT_TRUE(Envia());
    EXPECT_EQ(StatusCentral(), 1);
    EXPECT_EQ(ItensCanceladosCentral(), (std::vector<long long>{1, 1}));
    // The posting the cancellation could not remove goes with that upload;
    // the other coupon's stays.
    EXPECT_EQ(Postagens(), (std::vector<std::pair<int32_t, int>>{{kCOO - 1, 1}}));
    // Sent, the coupon is not sent again: a second run removes nothing more.
    ASSERT_TRUE(Envia());
    EXPECT_EQ(Postagens(), (std::vector<std::pair<int32_t, int>>{{kCOO - 1, 1}}));
}

// Each test runs once per backend, so an expectation has to hold on both, including the row order
// of the queries.
INSTANTIATE_TEST_SUITE_P(Backends, CancelamentoBaseTeste,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
