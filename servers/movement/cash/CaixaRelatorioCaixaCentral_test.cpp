// The cash report over the central database: names through the per-report
// memo, the grid and order-document services and the pre-sale server as
// in-process fakes that count their calls.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComAtivacao.h"
#include "servers/shell/ServidorLocal.h"
#include "servers/movement/cash/testing/CaixaLeituraTeste.h"
#include "servers/movement/cash/testing/PreVendasFalsas.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/felvor/testing/LeCsv.h"
#include "suite/felvor/testing/LePdf.h"
#include "suite/pradex/ConexaoCliente.h"
#include "suite/pradex/ConexaoPradex.h"
#include "suite/pradex/testing/ServicosRelatorioFalsos.h"

namespace {

using Linhas = std::vector<std::vector<std::string>>;

class RelatorioCaixaCentral : public CaixaLeituraBase {
protected:
    void SetUp() override {
        CaixaLeituraBase::SetUp();
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios",
                            ZtSourceDir() + "data/Relatorios/");
        m_saida = m_root.path() + "relatorios/LOJA/";
        std::filesystem::create_directories(m_saida);
        RegistraServicosRelatorioFalsos();
        RegistraPreVendasFalsas();
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        soci::session& s = base.Sessao();
        s << "UPDATE empresa SET tipos_sistemas = '00000000000000000000000001' WHERE codigo = 'LOJA'";
        s << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('LOJA', 1, 2, 'S1')";
        s << "INSERT INTO ecf_natureza (empresa, ecf, texto_registro) VALUES ('LOJA', 1, 'REG1')";
        for (int v = 1; v <= 3; ++v)
            s << "INSERT INTO vendedor (empresa, ponteiro, codigo, nome) VALUES ('LOJA', " << v << ", 'V" << v
              << "', 'Vendedor " << v << "')";
        for (int c = 1; c <= 5; ++c) {
            s << "INSERT INTO cliente (empresa, ponteiro, codigo, nome, cpf_cnpj, endereco) VALUES ('LOJA', " << c
              << ", 'C" << c << "', 'Cliente " << c << "', '" << c << "', 'Rua')";
            s << "INSERT INTO cliente_relatorio (empresa, cliente, ddd1, telefone1, representante) VALUES ('LOJA', "
              << c << ", '11', '5555-000" << c << "', " << (c == 5 ? 0 : 9) << ")";
        }
        s << "INSERT INTO cliente (empresa, ponteiro, codigo, nome, cpf_cnpj, endereco) VALUES ('LOJA', 9, 'R9',"
             " 'Representante Nove', '9', 'Rua')";
        s << "INSERT INTO cond_pgto (empresa, ponteiro, codigo, descricao) VALUES ('LOJA', 1, 'C1', 'A vista')";
        s << "INSERT INTO forma_pgto (empresa, ponteiro, nome) VALUES ('LOJA', 1, 'Dinheiro')";
        for (int p = 1; p <= 20; ++p)
            s << "INSERT INTO produto (empresa, ponteiro, codigo, descricao, unidade, grade1) VALUES ('LOJA', " << p
              << ", 'P" << p << "', 'Produto " << p << "', 'UN', " << (p == 1 ? 3 : 0) << ")";
        s << "INSERT INTO servico (empresa, ponteiro, codigo, descricao) VALUES ('LOJA', 50, 'S50', 'Entrega')";
        s << "INSERT INTO servico_unidade (empresa, servico, unidade) VALUES ('LOJA', 50, 2)";
        // A service without a unit of measure.
        s << "INSERT INTO servico (empresa, ponteiro, codigo, descricao) VALUES ('LOJA', 51, 'S51', 'Montagem')";
        s << "INSERT INTO unidade_medida (empresa, ponteiro, sigla) VALUES ('LOJA', 2, 'HORA')";
        EstadoServicosFalsos::Instancia().textosGrade[{3, 4}] = "Azul";
    }
    void TearDown() override {
        unsetenv("ZT_COM_IDLE_MS");
        unsetenv("ZT_COM_EXIT_PAUSE_MS");
        ZtComRemoveClasse(CLSID_ZTJQ_APL);
        ZtComRemoveClasse(CLSID_ZTServicoGrade);
        ZtComRemoveClasse(CLSID_ZTDocumentoPedido);
        CaixaLeituraBase::TearDown();
    }
    static void Escolhe(const std::string& campos) {
        GravaStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\JQ\\CX", "Campos", campos);
    }
    tagREG_FITLRO_JQ_CX_CCPS Filtro() const {
        tagREG_FITLRO_JQ_CX_CCPS f;
        std::memset(&f, 0, sizeof f);
        f.iDataInicial = f.iDataFinal = m_dia;
        f.cMostrarFormasPgto = 1;
        return f;
    }
    Linhas Gera(const tagREG_FITLRO_JQ_CX_CCPS& f, const std::string& nome, HRESULT esperado = S_OK) {
        const std::string arquivo = m_saida + nome;
        EXPECT_EQ(m_cx.GeraRelatorioCaixa(arquivo, "Caixa", "Loja", f), esperado);
        Linhas linhas;
        if (esperado != S_OK) return linhas;
        for (auto& l : LeCsv(ConteudoArquivo(arquivo)))
            if (l[0] == "P" || l[0] == "S") linhas.push_back(l);
        return linhas;
    }

    const uint16_t m_dia = MontaDMA(20, 4, 2026);
    std::string m_saida;
};

TEST_F(RelatorioCaixaCentral, NamesComeFromTheCentralDatabaseAndTheServices) {
    tagREG_JQ_CX_CCPS c = Cupom(10, 1, m_dia);
    c.iPonteiroVendedor = 2;
    c.lPonteiroCliente = 3;
    c.iPonteiroCondicoesPgto = 1;
    c.cOrigem = 1;
    c.lPosChave = 42;
    c.iDataChave = DMAParaMA(m_dia);
    tagREG_JQ_CX_CIPS grade = Item(1);
    grade.regPosProduto.iPonteiroItemGrade1 = 4;
    PoeItens(c, {grade, Item(50, 1), Item(51, 1)});
    Grava(c);
    const uint32_t pedido = MontaChaveMA(DMAParaMA(m_dia), 42);
    EstadoServicosFalsos::Instancia().documentos[static_cast<int32_t>(pedido)] = "PED-42";
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro();
    f.lPonteiroRepresentante = 9;
    Escolhe("204,207,208,210,217,221,224,225,226,301,302,304,313");
    const Linhas l = Gera(f, "cx.csv");
    const Linhas esperado = {
        {"P", "10", "Vendedor 2", "REG1", "Cliente 3", "Filial: 2 Caixa: 0 Nº série: S1", "11 - 5555-0003",
         "Representante Nove", "0426-000042", "PED-42", "P1", "Produto 1", "UN", "Azul"},
        {"S", "", "", "", "", "", "", "", "", "", "S50", "Entrega", "HORA", ""},
        {"S", "", "", "", "", "", "", "", "", "", "S51", "Montagem", "", ""},
    };
    EXPECT_EQ(l, esperado);
    EXPECT_EQ(EstadoPreVendasFalsas::Instancia().leituras, 1);
    EXPECT_EQ(EstadoServicosFalsos::Instancia().leiturasDocumento, 1);
}

// Many coupons over few records: one read per distinct record of each kind;
// a DAV's coupons never reach the pre-sale server.
TEST_F(RelatorioCaixaCentral, OneReadPerDistinctRecord) {
    for (int n = 0; n < 1500; ++n) {
        tagREG_JQ_CX_CCPS c = Cupom(static_cast<uint32_t>(n + 1), 1, m_dia);
        c.iPonteiroVendedor = static_cast<uint16_t>(1 + n % 3);
        c.lPonteiroCliente = static_cast<uint32_t>(1 + n % 5);
        c.iPonteiroCondicoesPgto = 1;
        c.cOrigem = 3;
        c.lPosChave = static_cast<uint32_t>(n + 1);
        c.iDataChave = DMAParaMA(m_dia);
        PoeItens(c, {Item(static_cast<uint32_t>(1 + n % 20)), Item(static_cast<uint32_t>(1 + (n + 7) % 20))});
        c.pRegParcelasCXps = {};
        tagREG_JQ_CX_CPPS p;
        std::memset(static_cast<tagREG_JQ_CX_CPPS_FIXO*>(&p), 0, sizeof(tagREG_JQ_CX_CPPS_FIXO));
        p.iPonteiroFormaPgto = 1;
        p.vValorParcela = c.vValorTotal;
        c.pRegParcelasCXps = {p};
        c.iQtdParcelas = 1;
        Grava(c);
    }
    std::string todos;
    for (int k = 201; k <= 226; ++k) todos += std::to_string(k) + ",";
    for (int k = 301; k <= 323; ++k) todos += std::to_string(k) + ",";
    Escolhe(todos);
    ZeraLeiturasPradex();
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro();
    f.lPonteiroRepresentante = 9;
    const Linhas l = Gera(f, "muitos.csv");
    // Customer 5 has no representative 9: its coupons are left out.
    EXPECT_EQ(l.size(), 1500u / 5 * 4 * 2);
    EXPECT_EQ(LeiturasPradex("vendedor"), 3u);
    EXPECT_EQ(LeiturasPradex("cliente"), 6u);   // five customers and the representative
    EXPECT_EQ(LeiturasPradex("condicao"), 1u);
    EXPECT_EQ(LeiturasPradex("forma_pagamento"), 1u);
    EXPECT_EQ(LeiturasPradex("emissora"), 1u);
    EXPECT_EQ(LeiturasPradex("produto_light"), 20u);
    EXPECT_EQ(LeiturasPradex("produto"), 20u);
    EXPECT_EQ(LeiturasPradex("tipos_sistemas"), 1u);
    EXPECT_EQ(EstadoPreVendasFalsas::Instancia().leituras, 0);
    EXPECT_EQ(EstadoServicosFalsos::Instancia().leiturasDocumento, 0);
    EXPECT_EQ(EstadoServicosFalsos::Instancia().leiturasGrade, 0);
}

// A failed pre-sale read goes on; a failed order-document read ends the
// report with its HRESULT and leaves no file; so does a missing record.
TEST_F(RelatorioCaixaCentral, FailuresOfTheOutsideServers) {
    tagREG_JQ_CX_CCPS c = Cupom(10, 1, m_dia);
    c.cOrigem = 1;
    c.lPosChave = 42;
    c.iDataChave = DMAParaMA(m_dia);
    Grava(c);
    Escolhe("204,225,226");
    EstadoPreVendasFalsas::Instancia().falha = E_FAIL;
    const Linhas semPreVenda = {{"P", "10", "", ""}};
    EXPECT_EQ(Gera(Filtro(), "a.csv"), semPreVenda);

    EstadoPreVendasFalsas::Instancia().falha = S_OK;
    const HRESULT falha = static_cast<HRESULT>(0x80041111u);
    EstadoServicosFalsos::Instancia().falhaDocumento = falha;
    Gera(Filtro(), "b.csv", falha);
    EXPECT_FALSE(std::filesystem::exists(m_saida + "b.csv"));

    EstadoServicosFalsos::Instancia().falhaDocumento = S_OK;
    tagREG_JQ_CX_CCPS d = Cupom(11, 1, m_dia);
    d.iPonteiroVendedor = 77;   // no such seller
    Grava(d);
    EstadoServicosFalsos::Instancia().documentos[static_cast<int32_t>(MontaChaveMA(DMAParaMA(m_dia), 42))] = "X";
    Gera(Filtro(), "c.csv", kPradexNaoEncontrado);
    EXPECT_FALSE(std::filesystem::exists(m_saida + "c.csv"));
}


// A failing production returns its HRESULT and leaves no report file; the
// builder was closed, so the next report runs.
TEST_F(RelatorioCaixaCentral, AFailingProductionLeavesNoFile) {
    Grava(Cupom(10, 1, m_dia));
    Escolhe("204");
    // A PDF needs the program's QGuiApplication, which this test has not.
    const std::string pdf = m_saida + "cx.pdf";
    EXPECT_EQ(m_cx.GeraRelatorioCaixa(pdf, "Caixa", "Loja", Filtro()), E_UNEXPECTED);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists(pdf + ".tmp"));
    const Linhas l = Gera(Filtro(), "cx.csv");
    EXPECT_EQ(l, (Linhas{{"P", "10"}}));
}

// The cash report with every column (the user's choice as the installation
// leaves it: none, so every field of the catalogue), asked of the program
// Bolvar as a client asks it: its lines run past a thousand characters, and
// in the PDF every word a reader sees is at least 7 points high and lies
// inside its page, each row's heading repeated where its columns continue.
TEST_F(RelatorioCaixaCentral, PdfComTodasAsColunasPeloBolvarLegivelNaPagina) {
    setenv("ZT_COM_IDLE_MS", "300", 1);
    setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
    ASSERT_EQ(RegistraServidor(InfoBolvar(), ZtBinDir() + "Bolvar"), S_OK);
    for (uint32_t coo = 1; coo <= 3; ++coo) {
        tagREG_JQ_CX_CCPS c = Cupom(coo, 1, m_dia);
        c.iPonteiroVendedor = static_cast<uint16_t>(coo);
        c.lPonteiroCliente = coo;
        c.iPonteiroCondicoesPgto = 1;
        PoeItens(c, {Item(2 + coo), Item(10 + coo), Item(50, 1)});
        PoeCheques(c, 1);
        Grava(c);
    }
    std::unique_ptr<IZTJQ_Caixa> cx;
    ASSERT_EQ(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &cx), S_OK);
    ASSERT_EQ(cx->Inicializa("LOJA", 3, m_sessao, kCompilacaoCaixa), S_OK);
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro();
    f.cMostrarTotalPeriodo = 1;
    f.cMostrarTotalAliquotas = 1;
    f.cMostrarDetalhesCheques = 1;
    ASSERT_EQ(cx->GeraRelatorioCaixa(m_saida + "caixa.txt", "Caixa", "Loja", f), S_OK);
    ASSERT_EQ(cx->GeraRelatorioCaixa(m_saida + "caixa.pdf", "Caixa", "Loja", f), S_OK);
    EXPECT_EQ(cx->Finaliza(), S_OK);
    cx.reset();

    size_t maisLarga = 0;
    std::string texto = ConteudoArquivo(m_saida + "caixa.txt");
    for (size_t i = 0, fim; (fim = texto.find("\r\n", i)) != std::string::npos; i = fim + 2)
        maisLarga = std::max(maisLarga, fim - i);
    EXPECT_GT(maisLarga, 1000u);

    std::vector<SPaginaPdf> paginas;
    std::vector<SPalavraPdf> palavras;
    std::string erro;
    ASSERT_TRUE(LePdf(m_saida + "caixa.pdf", &paginas, &palavras, &erro)) << erro;
    EXPECT_GT(paginas.size(), 3u);
    std::map<std::string, size_t> vezes;
    for (const SPalavraPdf& p : palavras) {
        const SPaginaPdf& folha = paginas[p.pagina];
        EXPECT_GE(p.yMax - p.yMin, 7.0) << p.texto;
        EXPECT_GE(p.xMin, 0) << p.texto;
        EXPECT_GE(p.yMin, 0) << p.texto;
        EXPECT_LE(p.xMax, folha.largura) << p.texto;
        EXPECT_LE(p.yMax, folha.altura) << p.texto;
        ++vezes[p.texto];
    }
    // The first and the last columns' titles, and names from the central database.
    for (const char* palavra : {"Documento", "IPI", "Vendedor", "Cliente", "Produto", "Entrega"})
        EXPECT_GT(vezes[palavra], 0u) << palavra;
}

}  // namespace
