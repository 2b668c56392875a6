// A customer's sale from the printer to the central database, on both
// backends: three items sold on the simulated Bematech printer through the
// printer layer, paid with cash (with change), a card through the simulated
// TEF manager and two note instalments of a payment condition, with the
// connection tests on. The closing stores and exports the coupon, posts the
// note instalments to the customer and uploads the movements; a second upload
// changes nothing.
#include <soci/soci.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/registry/ZTRegistry.h"
#include "pos/payment/testing/TesteFechamento.h"
#include "pos/store/VendaroDados.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/LinhaBase.h"
#include "suite/centraldb/SementeDemo.h"

using namespace fechamento_teste;

namespace {

// One of the six customers that Prepara loads.
constexpr int32_t kCliente = 4;
constexpr uint16_t kCondicao = 1;
// The forms' own pointers differ from their record numbers (1 to 4) in file 16.
constexpr uint16_t kPonteiroDinheiro = 21, kPonteiroCartao = 22, kPonteiroCarne = 23, kPonteiroChequeTEF = 24;

// Runs each test on the backend given as its parameter. Prepara fills the central database and
// then makes the till's control record and local files agree with it; the other helpers read back
// what a closing left in the local store and in the central tables.
class FechamentoPontaAPonta : public TesteFechamento, public ::testing::WithParamInterface<ZtBackendTeste> {
protected:
    // The order matters: the database must be ready before the demo load, and the load gives the
    // session that the control record then carries. Failures of EXPECT checks on the way do not
    // stop it, so the last line turns them into a false result.
    bool Prepara() {
        if (!m_teste.Prepara(GetParam())) return false;
        OpcoesDemo opcoes;
        opcoes.produtos = 10;
        opcoes.servicos = 4;
        opcoes.clientes = 6;
        // User number 1 is the one the control record names below and the uploads run under.
        opcoes.usuarios = {{1, "Gerente", "Abc-123", true, std::string(33, '0')}};
        // The load returns the session it opened; 0 means that it failed.
        m_sessao = ZtCarregaBaseDemo(m_base, opcoes, kEmpresaDemo);
        if (m_sessao == 0) return false;

        // The till works for the demo company, user 1 in its session, with
        // the connection tests on.
        std::memset(m_controle.cCodigoEmpresa, 0, sizeof m_controle.cCodigoEmpresa);
        std::strcpy(m_controle.cCodigoEmpresa, kEmpresaDemo);
        m_controle.iUsuario = 1;
        m_controle.lSessao = m_sessao;
        m_controle.cTestaConexao = 1;
        // The fixture and the application hold separate control records. Both must name the same
        // company, user, session and ECF, or the closing would work for another company than the
        // one loaded.
        REG_DPL_CONTROLE& app = m_app->GetControle();
        std::memcpy(app.cCodigoEmpresa, m_controle.cCodigoEmpresa, sizeof app.cCodigoEmpresa);
        app.iUsuario = m_controle.iUsuario;
        app.lSessao = m_controle.lSessao;
        app.iPonteiroECF = m_controle.iPonteiroECF;
        app.cTestaConexao = 1;
        EXPECT_TRUE(CVendaroDados().GravaControle(app));

        // The position in the vector fixes the record number: formas[0] becomes record 1, because
        // EscreveDemo puts a blank record in front. iPonteiroFormaPgto holds a different number on
        // purpose, so a mix-up of the two shows in the central checks.
        std::vector<REG_DPL_FORMAPGTO> formas(4);
        const char* nomes[] = {"DINHEIRO", "CARTAO", "CARNE", "CHEQUE TEF"};
        const uint16_t ponteiros[] = {kPonteiroDinheiro, kPonteiroCartao, kPonteiroCarne, kPonteiroChequeTEF};
        for (int i = 0; i < 4; ++i) {
            formas[i].iPonteiroFormaPgto = ponteiros[i];
            std::strcpy(formas[i].cNome, nomes[i]);
        }
        // The flags tell the forms apart: cTipo for the cash, cTEF for the card and the cheque
        // through TEF, cConfig74 for the note form.
        formas[0].cTipo = 1;
        formas[1].cTEF = 1;
        formas[2].cConfig74 = 1;
        formas[3].cTEF = 1;
        EscreveDemo(ARQ_DPL_FORMAPGTO, formas);
        REG_DPL_CONDPGTO condicao{};
        condicao.iPonteiroCondPgto = kCondicao;
        std::strcpy(condicao.cTexto20, "ENTRADA 30/60");
        EscreveDemo(ARQ_DPL_CONDPGTO, std::vector<REG_DPL_CONDPGTO>{condicao});
        REG_DPL_ECF ecf{};
        ecf.lPonteiroECF = kECF;
        std::strcpy(ecf.cNumeroSerie, "BESIM1");
        EscreveDemo(ARQ_DPL_ECF, std::vector<REG_DPL_ECF>{ecf});
        return !HasFailure();
    }

    // Replaces the company's local file with a zeroed record 0 followed by the given ones, so that
    // the first lands at number 1. The records are written as raw bytes, so R must be a plain
    // structure.
    template <typename R>
    void EscreveDemo(uint16_t numero, const std::vector<R>& registros) {
        std::ofstream f(m_app->GetNomeArquivo(numero, kEmpresaDemo), std::ios::binary | std::ios::trunc);
        const R zero{};
        f.write(reinterpret_cast<const char*>(&zero), sizeof(R));
        for (const R& r : registros) f.write(reinterpret_cast<const char*>(&r), sizeof(R));
    }

    // The records of the local store holding coupons of that COO.
    std::vector<int32_t> RegistrosDoCupom(int32_t coo) {
        // Reads from record 1 until the store has no more. A list rather than a count lets the
        // test demand a single record and then read it in full by its number.
        std::vector<int32_t> r;
        REG_DPL_CX_CC c{};
        CVendaroDados dados;
        for (int32_t i = 1; dados.LeCupomFiscal(kEmpresaDemo, i, &c); ++i)
            if (c.lNumeroCupom == coo) r.push_back(i);
        return r;
    }

    long long Conta(const std::string& sql, int32_t coo) {
        // Starts at -1, which no check expects. The status check expects 0, so a start at 0 would
        // let a query without a row pass.
        long long n = -1;
        const long long chave = coo;
        m_base.Sessao() << sql, soci::use(chave), soci::into(n);
        return n;
    }

    // The central coupon's instalments in order: (form pointer, value).
    std::vector<std::pair<long long, long long>> ParcelasCentrais(int32_t coo) {
        std::vector<std::pair<long long, long long>> v;
        // A named variable because soci::use keeps a reference to it until the query runs.
        const long long chave = coo;
        soci::rowset<soci::row> linhas =
            (m_base.Sessao().prepare << "SELECT forma_pgto, valor FROM cupom_parcela WHERE coo = :c ORDER BY ordem",
             soci::use(chave));
        for (const soci::row& l : linhas) v.emplace_back(ZtInteiro(l, 0), ZtInteiro(l, 1));
        return v;
    }

    // The customer's financial position: (COO, instalment number, value).
    std::vector<std::tuple<int32_t, int, int64_t>> Posicao() {
        std::vector<std::tuple<int32_t, int, int64_t>> v;
        const long long cliente = kCliente;
        soci::rowset<soci::row> linhas =
            (m_base.Sessao().prepare << "SELECT registro FROM posicao_financeira WHERE cliente = :c ORDER BY chave",
             soci::use(cliente));
        for (const soci::row& l : linhas) {
            // The table keeps the till's structure as hexadecimal text, so the fields are read
            // after decoding it back into the record.
            REG_DPL_POS_FIN_CX r{};
            EXPECT_TRUE(DeHex(ZtTextoBruto(l, 0), &r, sizeof r));
            v.emplace_back(r.lNrCupom, r.iNrParcela, r.vVlrParcela);
        }
        return v;
    }

    // Declared before m_base and so destroyed after it: the test's setup outlives the database
    // object.
    ZtBaseTeste m_teste;
    CBaseCentral m_base;
    int32_t m_sessao = 0;
};

// Follows one sale through the places it must reach, in order: the tape, the TEF log, the local
// store, the export and the central database.
TEST_P(FechamentoPontaAPonta, VendaAoClienteDaImpressoraAteABaseCentral) {
    ZT_PREPARA(Prepara());
    Controle("aprova\n");
    // The tape may already hold earlier text; the checks look at what comes after this length.
    const size_t antes = Fita().size();
    // Values have 4 decimals: 100,00 + 50,00 + 23,45 = 173,45, which is the 1734500 expected
    // below.
    AbreVenda({1000000, 500000, 234500});
    auto& venda = m_telaPerfil.GetVenda();
    venda.cupom.lPonteiroCliente = kCliente;
    venda.cupom.iPonteiroCondicoesPgto = kCondicao;
    // The COO and the day are copied before the closing, because `venda` refers to the live sale
    // and the later checks need them once it is closed.
    const int32_t coo = venda.cupom.lNumeroCupom;
    const WORD dia = venda.cupom.iDataEmissao;
    ASSERT_GT(coo, 0);
    // 173,45: cash 50,00 of 60,00 received, the card 43,45, two notes of 40,00.
    Parcela(kDinheiro, 500000, 600000);
    Parcela(kCartao, 434500);
    Parcela(kCarne, 400000);
    Parcela(kCarne, 400000);
    // The notes are the third and fourth instalments, so indexes 2 and 3. The cash and the card
    // get no date here and are expected to fall due on the day of the sale.
    venda.parcelas[2].iDataVencimento = static_cast<uint16_t>(dia + 30);
    venda.parcelas[3].iDataVencimento = static_cast<uint16_t>(dia + 60);
    // No promissory note printed for either note instalment.
    m_perguntas->answers = {IDNO, IDNO};

    ASSERT_TRUE(Pagamento().FechaCupomFiscal()) << m_caixas->Texts();

    // The tape: the items, the payments (the forms without change first,
    // then the card, the cash with change last), the change, the card's receipt.
    std::string fita = Fita().substr(antes);
    // Compares in capitals, so that the case in which the printer writes the names does not
    // matter.
    for (char& ch : fita) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Each search starts after the part found before, which proves the order and makes the second
    // "CARNE" a separate line from the first.
    size_t p = 0;
    for (const char* parte : {"ITEM 1", "ITEM 2", "ITEM 3", "TOTAL R$", "CARNE", "CARNE", "CARTAO", "DINHEIRO",
                              "TROCO R$", "MD-5", "COMPROVANTE TEF SIMULADO"}) {
        p = fita.find(parte, p);
        ASSERT_NE(p, std::string::npos) << parte << "\n" << fita;
        p += std::strlen(parte);
    }
    EXPECT_EQ(Ocorrencias(fita, "CARNE "), 2u) << fita;
    // The change is 60,00 received less 50,00 due, looked for after its own label.
    EXPECT_NE(fita.find("10,00", fita.find("TROCO R$")), std::string::npos) << fita;
    EXPECT_FALSE(CupomAberto());
    // One approval followed by its confirmation, with no other entry: the card was neither undone
    // nor charged twice.
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "CONFIRMADA"}));
    // The questions number the notes by their place among all four instalments, hence 3 and 4
    // rather than 1 and 2.
    EXPECT_EQ(m_perguntas->asked,
              (std::vector<std::string>{"Deseja imprimir a nota promissória referente à 3ª parcela?",
                                        "Deseja imprimir a nota promissória referente à 4ª parcela?"}));

    // The stored coupon: items, four instalments, totals.
    const auto registros = RegistrosDoCupom(coo);
    // A single record proves that the closing stored the coupon once.
    ASSERT_EQ(registros.size(), 1u);
    REG_DPL_CX_CC cupom{};
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    ASSERT_TRUE(CVendaroDados().LeCupomFiscalCompleto(kEmpresaDemo, registros[0], &cupom, &itens, &parcelas, &cheques));
    EXPECT_EQ(cupom.cStatus, 0);
    EXPECT_EQ(cupom.vValorTotal, 1734500);
    EXPECT_EQ(cupom.lPonteiroCliente, kCliente);
    EXPECT_EQ(cupom.iPonteiroCondicoesPgto, kCondicao);
    EXPECT_EQ(cupom.iDataEmissao, dia);
    ASSERT_EQ(itens.size(), 3u);
    int64_t somaItens = 0;
    for (const auto& i : itens) somaItens += i.vValorFinalVenda;
    EXPECT_EQ(somaItens, 1734500);
    // The local store keeps the form's record number, and the sum is 50,00 + 43,45 + 40,00 + 40,00
    // = 173,45.
    const std::vector<std::tuple<WORD, int64_t, WORD>> esperadas = {
        {kDinheiro, 500000, dia}, {kCartao, 434500, dia}, {kCarne, 400000, dia + 30}, {kCarne, 400000, dia + 60}};
    ASSERT_EQ(parcelas.size(), esperadas.size());
    for (size_t i = 0; i < parcelas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parcelas[i].iPonteiroFormaPgto, std::get<0>(esperadas[i]));
        EXPECT_EQ(parcelas[i].vValorParcela, std::get<1>(esperadas[i]));
        EXPECT_EQ(parcelas[i].iDataVencimento, std::get<2>(esperadas[i]));
    }
    EXPECT_TRUE(cheques.empty());
    EXPECT_TRUE(Exportado(coo, false));
    EXPECT_FALSE(Exportado(coo, true));
    // With no closing record and an empty mirror, the next start finds nothing to recover.
    EXPECT_FALSE(LeEtapaFechamento().has_value());
    EXPECT_TRUE(EspelhoVazio());

    // The central database after the closing's upload, and after another.
    for (int envio = 1; envio <= 2; ++envio) {
        // The first pass checks what the closing itself sent; the second sends again and expects
        // the same rows, so any duplicate shows in the counts or lists.
        SCOPED_TRACE("envio " + std::to_string(envio));
        if (envio == 2) {
            ASSERT_TRUE(CVendaroDados().AtualizaMovimentosECF(kEmpresaDemo, 1, m_sessao, true));
        }
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM cupom WHERE coo = :c", coo), 1);
        EXPECT_EQ(Conta("SELECT valor_total FROM cupom WHERE coo = :c", coo), 1734500);
        EXPECT_EQ(Conta("SELECT status FROM cupom WHERE coo = :c", coo), 0);
        EXPECT_EQ(Conta("SELECT cliente FROM cupom WHERE coo = :c", coo), kCliente);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM cupom_item WHERE coo = :c", coo), 3);
        // The central rows carry the forms' own pointers (21, 22, 23) where the local store has
        // record numbers, so the upload must translate them.
        EXPECT_EQ(ParcelasCentrais(coo), (std::vector<std::pair<long long, long long>>{
                                             {kPonteiroDinheiro, 500000},
                                             {kPonteiroCartao, 434500},
                                             {kPonteiroCarne, 400000},
                                             {kPonteiroCarne, 400000}}));
        // The notes alone reach the customer's position; the cash and the card, already paid, do
        // not.
        EXPECT_EQ(Posicao(), (std::vector<std::tuple<int32_t, int, int64_t>>{{coo, 3, 400000}, {coo, 4, 400000}}));
    }
}

// A customer's sale closed while the central database does not answer: the
// closing shows its message and posts nothing; the next upload posts the
// note instalments (once, however often it runs) with the coupon.
TEST_P(FechamentoPontaAPonta, ParcelasDeUmFechamentoSemBaseCentralSobemNoEnvioSeguinte) {
    ZT_PREPARA(Prepara());
    // One item of 80,00, paid in full by the two notes of 40,00.
    AbreVenda({800000});
    auto& venda = m_telaPerfil.GetVenda();
    venda.cupom.lPonteiroCliente = kCliente;
    venda.cupom.iPonteiroCondicoesPgto = kCondicao;
    const int32_t coo = venda.cupom.lNumeroCupom;
    const WORD dia = venda.cupom.iDataEmissao;
    Parcela(kCarne, 400000);
    Parcela(kCarne, 400000);
    venda.parcelas[0].iDataVencimento = static_cast<uint16_t>(dia + 30);
    venda.parcelas[1].iDataVencimento = static_cast<uint16_t>(dia + 60);
    m_perguntas->answers = {IDNO, IDNO};
    // Kept so that the real connection can be put back after the closing.
    const std::string conexao = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, "");
    // Nothing is expected to answer on that port, and the two-second limit keeps the failed
    // attempt short.
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                  "host=127.0.0.1 port=1 dbname=nada connect_timeout=2"),
              ERROR_SUCCESS);
    // The result is held back and asserted after the connection is restored; a failed assertion
    // here would leave the test and keep the broken setting in the registry.
    const bool fechou = Pagamento().FechaCupomFiscal();
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao),
              ERROR_SUCCESS);
    ASSERT_TRUE(fechou) << m_caixas->Texts();
    // The closing succeeded at the till, yet neither the coupon nor its notes reached the central
    // database.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM cupom WHERE coo = :c", coo), 0);
    EXPECT_TRUE(Posicao().empty());
    // The first upload brings the coupon and both notes; the second must leave one coupon and the
    // same two rows.
    for (int envio = 1; envio <= 2; ++envio) {
        SCOPED_TRACE("envio " + std::to_string(envio));
        ASSERT_TRUE(CVendaroDados().AtualizaMovimentosECF(kEmpresaDemo, 1, m_sessao, true));
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM cupom WHERE coo = :c", coo), 1);
        EXPECT_EQ(Posicao(), (std::vector<std::tuple<int32_t, int, int64_t>>{{coo, 1, 400000}, {coo, 2, 400000}}));
    }
}

// Runs both tests on both backends, with the backend's name as part of the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, FechamentoPontaAPonta,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
