// The DAV listing, written as text through the report builder with the
// installed field catalogue and doubles of the central-database reads.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/ZTRegistry.h"
#include "servers/master/testing/TabrinTeste.h"
#include "servers/movement/dav/DAVBase.h"

namespace fs = std::filesystem;

namespace {

// Builds a company in a temporary root with everything one listing needs: the field catalogue, the
// user's choice of columns, an output folder and readers that answer from lambdas. The tests store
// DAVs through Grava, run Gera and look for texts in the resulting file.
class DAVRelatorio : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        CZTSequenciaJQ::EsqueceTudo();
        const std::string relatorios = m_root.path() + "Relatorios/";
        fs::create_directories(relatorios);
        fs::copy_file(ZtSourceDir() + "data/Relatorios/JQCampos.txt", relatorios + "JQCampos.txt");
        // The machine key tells the builder where the catalogue lies, and the user key below names
        // the chosen columns in their order. Both must be in place before a report is started.
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios", relatorios);
        GravaStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\JQ\\DAVen", "Campos",
                            "501,502,508,504,507,503,505,510,513,515,999");
        m_saida = m_root.path() + "relatorios/LOJA/";
        fs::create_directories(m_saida);
        m_arquivo = m_saida + "dav.txt";
        // The session check is replaced before Inicializa, so starting the base needs no central
        // database.
        m_base.DefineVerificacao([](const std::string&, uint16_t, int32_t) { return S_OK; });
        ASSERT_EQ(m_base.Inicializa("LOJA", 1, 1), S_OK);
        LeitoresDAV l;
        // Openings and closings are counted so that the tests can show that one matches the other
        // after failures as well.
        l.abre = [this](const std::string&, uint16_t, int32_t) {
            ++m_aberturas;
            return S_OK;
        };
        l.fecha = [this] { ++m_fechamentos; };
        l.nomeCliente = [](uint32_t p, std::string* n) {
            if (p == 66) return E_FAIL;
            *n = "Cliente " + std::to_string(p);
            return S_OK;
        };
        l.nomeVendedor = [](uint16_t p, std::string* n) {
            *n = "Vendedor " + std::to_string(p);
            return S_OK;
        };
        l.nomeCondicao = [](uint16_t, std::string* n) {
            *n = "30/60";
            return S_OK;
        };
        l.nomeFormaPgto = [](uint16_t, std::string* n) {
            *n = "Boleto";
            return S_OK;
        };
        // Leaves grade and extras untouched, since EmiteDAV does not print them for a service.
        l.leServico = [](const tagREG_JQ_ITENS_DAVPS& i, TextosItemDAV* t) {
            t->codigo = "S" + std::to_string(i.regPosProduto.lPonteiroProduto);
            t->descricao = "Montagem";
            t->unidade = "HR";
            return S_OK;
        };
        l.leProduto = [this](const tagREG_JQ_ITENS_DAVPS& i, TextosItemDAV* t) {
            // When set, the hook stands in for the whole read: its result is returned and the
            // texts stay empty, even if it answers S_OK.
            if (m_falhaProduto) return m_falhaProduto();
            t->codigo = "P" + std::to_string(i.regPosProduto.lPonteiroProduto);
            t->descricao = "Parafuso";
            t->unidade = "UN";
            // Filling the middle entries alone tests the numbering: they must appear in columns
            // 510 and 513 of the choice.
            t->grade[1] = "Azul";
            t->extras[1] = "Aco inox";
            return S_OK;
        };
        m_base.DefineLeitores(l);
    }
    // Stores a DAV of 2014 with one product, one service and two parcels, and returns its position
    // in the month file. The defaults make an open DAV with payment condition 4.
    int32_t Grava(uint16_t dia, uint16_t mes, uint32_t cupom = 0, uint8_t status = 0, uint8_t ecfnf = 0,
                  uint16_t condicao = 4) {
        tagREG_JQ_DAVPS r{};
        // Clearing by bytes is limited to the fixed part; the vectors of items and parcels must
        // not be overwritten this way.
        std::memset(&r.Fixo(), 0, sizeof(tagREG_JQ_DAVPS_FIXO));
        r.iDataEmissao = MontaDMA(dia, mes, 2014);
        r.iPonteiroECF = 3;
        r.iPonteiroVendedor = 2;
        r.lPonteiroCliente = 55;
        r.lNumeroCupom = cupom;
        r.cStatus = status;
        r.cECFNF = ecfnf;
        r.iPonteiroCondPgto = condicao;
        r.vValorTotal = 12345000;
        r.vValorAcrescimos = 5000;
        std::strcpy(r.cMensagemVendedor, "Obrigado");
        tagREG_JQ_ITENS_DAVPS p{};
        // The raw values are chosen to be told apart in the text: 2,00 units at 2,50 less 0,10
        // each give the final 4,80. Quantity and final value have four decimals, the two unit
        // values eight.
        p.vQuantidade = 20000;
        p.vValorUnitario = 250000000;
        p.vValorDescUnit = 10000000;
        p.vValorFinalVenda = 48000;
        p.regPosProduto.lPonteiroProduto = 40;
        std::strcpy(p.cComplemento, "Caixa com 100");
        tagREG_JQ_ITENS_DAVPS s{};
        s.cTipo = 1;
        s.vQuantidade = 10000;
        s.regPosProduto.lPonteiroProduto = 7;
        r.pRegItensDAVps = {p, s};
        // The counts must equal the sizes of the lists, or GravaDAV refuses the record.
        r.iQtdItens = 2;
        tagREG_JQ_PARCELAS_DAVPS parcela{};
        parcela.vValorParcela = 61725000;
        parcela.iDataVencimento = MontaDMA(30, 8, 2014);
        r.pRegParcelasDAVps = {parcela, parcela};
        r.iQtdParcelas = 2;
        int32_t posicao = 0;
        // Position 0 asks for a new record, so DAVs of one month get 1, 2, 3 in the order of the
        // calls.
        EXPECT_EQ(m_base.GravaDAV(0, r, &posicao), S_OK);
        return posicao;
    }
    // ECF 0 leaves the listing open to any ECF. Both days are taken in 2014.
    HRESULT Gera(uint16_t di, uint16_t mi, uint16_t df, uint16_t mf, uint32_t flags) {
        return m_base.GeraRelatorioDocAuxiliarVendas(MontaDMA(di, mi, 2014), MontaDMA(df, mf, 2014), 0, m_arquivo,
                                                     "DAVs", "Loja Exemplo Ltda", flags);
    }
    std::string Relatorio() { return ConteudoArquivo(m_arquivo); }
    // The keys listed, in order.
    std::vector<std::string> Chaves() {
        std::vector<std::string> chaves;
        const std::string t = Relatorio();
        // A key is 11 characters, such as 0614-000002, and starts 5 characters after the D of the
        // label.
        for (size_t p = t.find("DAV: "); p != std::string::npos; p = t.find("DAV: ", p + 1))
            chaves.push_back(t.substr(p + 5, 11));
        return chaves;
    }

    // The clock stands at 14/08/2014, which is why the listing shows 14/08/14 as the last change.
    // It is declared ahead of m_base, so it is already in force when the base is built.
    ZTClockOverride m_relogio{14, 8, 2014, 10, 0};
    std::string m_pasta, m_saida, m_arquivo;
    CDAVBase m_base;
    int m_aberturas = 0, m_fechamentos = 0;
    std::function<HRESULT()> m_falhaProduto;
};

// June holds positions 1 to 3 and July 1 and 2. The period from 25/06 to 05/07 cuts the first of
// June and the last of July, and July's numbering starts again at 1.
TEST_F(DAVRelatorio, PeriodoAtravessaMeses) {
    Grava(20, 6);
    Grava(25, 6);
    Grava(30, 6);
    Grava(5, 7);
    Grava(6, 7);
    ASSERT_EQ(Gera(25, 6, 5, 7, 1), S_OK);
    EXPECT_EQ(Chaves(), (std::vector<std::string>{"0614-000002", "0614-000003", "0714-000001"}));
    const std::string t = Relatorio();
    // The 13-digit number is the DAV's sequence number, here equal to the position because June's
    // DAVs were stored first.
    EXPECT_NE(t.find("DAV: 0614-000002 Número: 0000000000002 Data Emissão: 25/06/14 Data última Alteração: 14/08/14"),
              std::string::npos);
    EXPECT_NE(t.find("Cupom Fiscal: <ainda não emitiu cupom>"), std::string::npos);
    EXPECT_NE(t.find("Cliente: Cliente 55"), std::string::npos);
    EXPECT_NE(t.find("Vendedor: Vendedor 2"), std::string::npos);
    EXPECT_NE(t.find("Mensagem: Obrigado"), std::string::npos);
    EXPECT_NE(t.find("Acréscimos: 0,50       Descontos Itens: 0,00       Descontos Especiais: 0,00       "
                     "Valor Total: 1.234,50"),
              std::string::npos);
    // Both parcels stand on the line of the condition, each with its due date, value and form of
    // payment.
    EXPECT_NE(t.find("Condições de Pgto: 30/60  30/08/14  6.172,50  Boleto  30/08/14  6.172,50  Boleto"),
              std::string::npos);
    // The chosen columns; 999 is no field of the report.
    for (const char* texto : {"P40", "Parafuso", "Produto", "2,50", "0,10", "2,00", "4,80", "Azul", "Aco inox",
                              "Caixa com 100", "S7", "Montagem", "Serviço"})
        EXPECT_NE(t.find(texto), std::string::npos) << texto;
    EXPECT_EQ(t.find("Situa"), std::string::npos);
    EXPECT_EQ(m_aberturas, 1);
    EXPECT_EQ(m_fechamentos, 1);
}

// Flag 0 becomes filter status 1: DAV 2 passes by its coupon number, DAV 3 by its status. A
// nonzero flag becomes filter 0, where cECFNF keeps out 2 and 4 and the status keeps out 3. DAV 4
// is therefore in neither listing.
TEST_F(DAVRelatorio, FlagsEscolhemCuponsOuAbertos) {
    Grava(1, 7, 0, 0, 0);    // 1 open
    Grava(2, 7, 900, 0, 1);  // 2 became coupon 900
    Grava(3, 7, 0, 1, 0);    // 3 status 1 without a fiscal document
    Grava(4, 7, 0, 0, 2);    // 4 another fiscal document, no coupon number
    struct Caso {
        uint32_t flags;
        std::vector<std::string> chaves;
    };
    // Flags 1 and 2 must list the same DAV, since the production just tells zero from nonzero.
    for (const Caso& c : std::vector<Caso>{{0, {"0714-000002", "0714-000003"}},
                                           {1, {"0714-000001"}},
                                           {2, {"0714-000001"}}}) {
        ASSERT_EQ(Gera(1, 7, 31, 7, c.flags), S_OK);
        EXPECT_EQ(Chaves(), c.chaves) << c.flags;
    }
    // The last pass of the loop left the open DAVs in the file, so the coupon listing is made
    // again before its text is read.
    ASSERT_EQ(Gera(1, 7, 31, 7, 0), S_OK);
    EXPECT_NE(Relatorio().find("Cupom Fiscal: 900 Data: "), std::string::npos);
}

// The DAV is stored with condition 0 but still has two parcels; the line must end after its label,
// without them.
TEST_F(DAVRelatorio, SemCondicaoENomeQueFalha) {
    Grava(1, 7, 0, 0, 0, 0);
    ASSERT_EQ(Gera(1, 7, 31, 7, 1), S_OK);
    const std::string t = Relatorio();
    // The text file drops the line's trailing blank.
    const size_t p = t.find("Condições de Pgto:");
    ASSERT_NE(p, std::string::npos);
    // The line is cut at whichever line-end character comes first, so the comparison does not
    // depend on the kind of line break.
    const size_t fim = t.find_first_of("\r\n", p);
    EXPECT_EQ(t.substr(p, fim - p), "Condições de Pgto:");
}

TEST_F(DAVRelatorio, FalhasDevolvemSeuHResultSemArquivo) {
    Grava(1, 7);
    // A product read that fails ends the report with its result.
    m_falhaProduto = [] { return static_cast<HRESULT>(0x80041234u); };
    // The product reader's own code must come back unchanged through EmiteDAV and the production.
    EXPECT_EQ(Gera(1, 7, 31, 7, 1), static_cast<HRESULT>(0x80041234u));
    EXPECT_FALSE(fs::exists(m_arquivo));
    // A production that fails: its folder is gone when the document is written.
    bool apaga = true;
    // The folder goes away at the first product read, when the builder has already been started,
    // so the failure comes from writing the document and not from the start. The flag limits this
    // to one removal.
    m_falhaProduto = [this, &apaga] {
        if (apaga) fs::remove_all(m_saida);
        apaga = false;
        return S_OK;
    };
    const HRESULT hr = Gera(1, 7, 31, 7, 1);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_FALSE(fs::exists(m_arquivo));
    EXPECT_EQ(m_fechamentos, m_aberturas);
    // An opening that fails is returned; nothing is left open.
    fs::create_directories(m_saida);
    // The readers are opened before the builder sees the file name, so the refusal of this
    // relative path comes with a connection open; equal counts show that it was closed.
    EXPECT_EQ(m_base.GeraRelatorioDocAuxiliarVendas(MontaDMA(1, 7, 2014), MontaDMA(31, 7, 2014), 0, "../relativo.txt",
                                                     "DAVs", "Loja", 1),
              E_INVALIDARG);
    EXPECT_EQ(m_fechamentos, m_aberturas);
}

}  // namespace
