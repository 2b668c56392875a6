// The cash report over the central database: names through the per-report
// memo, the grid and order-document services and the pre-sale server as
// in-process fakes that count their calls.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/testing/FalhaDeGravacao.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComAtivacao.h"
#include "platform/com/ComSocket.h"
#include "platform/win/System.h"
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
    // Coupon n (from 0) of a busy day over few records: three sellers, five
    // customers, one condition, two of twenty products.
    tagREG_JQ_CX_CCPS CupomDeMuitos(int n) const {
        tagREG_JQ_CX_CCPS c = Cupom(static_cast<uint32_t>(n + 1), 1, m_dia);
        c.iPonteiroVendedor = static_cast<uint16_t>(1 + n % 3);
        c.lPonteiroCliente = static_cast<uint32_t>(1 + n % 5);
        c.iPonteiroCondicoesPgto = 1;
        PoeItens(c, {Item(static_cast<uint32_t>(1 + n % 20)), Item(static_cast<uint32_t>(1 + (n + 7) % 20))});
        return c;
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

    // The cash server as a client reaches it: the program Bolvar, started by
    // the COM stand-in, opened for the company.
    std::unique_ptr<IZTJQ_Caixa> Bolvar() {
        setenv("ZT_COM_IDLE_MS", "300", 1);
        setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
        std::unique_ptr<IZTJQ_Caixa> cx;
        EXPECT_EQ(RegistraServidor(InfoBolvar(), ZtBinDir() + "Bolvar"), S_OK);
        EXPECT_EQ(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &cx), S_OK);
        if (cx && cx->Inicializa("LOJA", 3, m_sessao, kCompilacaoCaixa) != S_OK) cx.reset();
        return cx;
    }

    const uint16_t m_dia = MontaDMA(20, 4, 2026);
    std::string m_saida;
};

// A text's words joined by one blank.
std::string Palavras(const std::string& t) {
    std::string s;
    for (size_t i = 0; i < t.size();) {
        const size_t a = t.find_first_not_of(' ', i);
        if (a == std::string::npos) break;
        size_t b = t.find(' ', a);
        if (b == std::string::npos) b = t.size();
        s += (s.empty() ? "" : " ") + t.substr(a, b - a);
        i = b;
    }
    return s;
}

// The sheets of each text page, by the "Página: n" of their first line, in order.
std::vector<std::vector<std::string>> GruposDeFolhas(const std::vector<SFolhaPdf>& folhas) {
    std::vector<std::vector<std::string>> grupos;
    std::string anterior;
    for (const SFolhaPdf& f : folhas) {
        const std::string primeira = f.linhas.empty() ? "" : f.linhas[0].Texto();
        const size_t p = primeira.find("Página: ");
        const std::string pagina = p == std::string::npos ? "" : primeira.substr(p);
        if (grupos.empty() || pagina != anterior) grupos.emplace_back();
        grupos.back().push_back(pagina);
        anterior = pagina;
    }
    return grupos;
}

// What every sheet of a report shows a reader: the font at 7 points or more
// (12 at most), the heading (the report's name on the second line), column
// titles made of the catalogue's words (a title wider than its column cut
// at the column, as in the text report; never two titles run together),
// and, but for pages the report starts itself, no sheet holding fewer
// than half the lines of the fullest one but the sheets of the last page.
// `quebras`: the report starts pages of its own (its totals), which may be short.
void ConfereFolhas(const std::vector<SFolhaPdf>& folhas, const std::string& nome, bool quebras = false) {
    std::set<std::string> palavrasTitulos;
    const std::string catalogo = ConteudoArquivo(ZtSourceDir() + "data/Relatorios/JQCampos.txt");
    for (size_t i = 0, fim; (fim = catalogo.find("\r\n", i)) != std::string::npos; i = fim + 2) {
        const std::string linha = catalogo.substr(i, fim - i);
        if (linha.rfind("CX;", 0) != 0) continue;
        const std::string titulo = Palavras(linha.substr(linha.find(';', 3) + 1));
        for (size_t a = 0; a < titulo.size();) {
            size_t b = titulo.find(' ', a);
            if (b == std::string::npos) b = titulo.size();
            palavrasTitulos.insert(titulo.substr(a, b - a));
            a = b + 1;
        }
    }
    const std::vector<std::vector<std::string>> grupos = GruposDeFolhas(folhas);
    const size_t ultimas = grupos.empty() ? 0 : grupos.back().size();
    size_t cheia = 0;
    for (const SFolhaPdf& f : folhas) cheia = std::max(cheia, f.linhas.size());
    for (size_t i = 0; i < folhas.size(); ++i) {
        const SFolhaPdf& f = folhas[i];
        EXPECT_FALSE(f.pontos.empty()) << "folha " << i;
        for (double pontos : f.pontos) {
            EXPECT_GE(pontos, 7.0) << "folha " << i;
            EXPECT_LE(pontos, 12.0) << "folha " << i;
        }
        for (const SLinhaPdf& l : f.linhas)
            for (const STextoPdf& t : l.textos) EXPECT_LE(t.esquerda + t.largura, f.largura) << "folha " << i << ": " << t.texto;
        if (!quebras && i + ultimas < folhas.size()) {
            EXPECT_GE(2 * f.linhas.size(), cheia) << "folha " << i << " de " << folhas.size();
        }
        ASSERT_GE(f.linhas.size(), 5u) << i;
        EXPECT_EQ(f.linhas[1].Texto(), nome) << i;
        for (size_t k = 3; k <= 4; ++k) {
            const std::string titulos = Palavras(f.linhas[k].Texto());
            if (titulos.find("---") != std::string::npos) break;
            for (size_t a = 0; a < titulos.size();) {
                size_t b = titulos.find(' ', a);
                if (b == std::string::npos) b = titulos.size();
                // A title wider than its column ends at the column ("Cód. V").
                const std::string palavra = titulos.substr(a, b - a);
                bool doCatalogo = false;
                for (const std::string& p : palavrasTitulos) doCatalogo |= p.rfind(palavra, 0) == 0;
                EXPECT_TRUE(doCatalogo) << "folha " << i << ": " << palavra << " em " << titulos;
                a = b + 1;
            }
        }
    }
}

// The item rows as every sheet starts them with their key columns (a
// product's or service's code, after the coupon's number on the coupon's
// own row), each with the number of sheets it is on: the key as the page
// number, the row's height on the sheet and the key's words.
std::map<std::string, size_t> ChavesDasLinhas(const std::vector<SFolhaPdf>& folhas) {
    std::map<std::string, size_t> chaves;
    for (const SFolhaPdf& f : folhas) {
        if (f.linhas.empty()) continue;
        const std::string pagina = f.linhas[0].Texto().substr(f.linhas[0].Texto().find("Página: "));
        // A character's width, as the heading's rule shows it.
        double coluna = 0;
        for (const SLinhaPdf& l : f.linhas)
            if (l.textos.size() == 1 && l.textos[0].texto.find_first_not_of('-') == std::string::npos)
                coluna = l.textos[0].largura / static_cast<double>(l.textos[0].texto.size());
        if (coluna <= 0) continue;
        for (size_t k = 0; k < f.linhas.size(); ++k) {
            const std::vector<STextoPdf>& t = f.linhas[k].textos;
            if (t.empty()) continue;
            // The key columns take a main row's first 32 characters (the
            // number's 10 and the code's 20, a blank after each), a
            // subordinate row's 36 (indented by 4).
            const double margem = f.linhas[0].textos[0].esquerda;
            const bool subordinada = t[0].esquerda > margem + coluna / 2;
            const double limite = margem + (subordinada ? 35.5 : 31.5) * coluna;
            std::string chave;
            for (const STextoPdf& x : t)
                if (x.esquerda < limite) chave += (chave.empty() ? "" : " ") + Palavras(x.texto);
            const std::string ultimo = chave.substr(chave.rfind(' ') == std::string::npos ? 0 : chave.rfind(' ') + 1);
            const std::string codigo = ultimo.substr(0, ultimo.find(' '));
            if (codigo.size() < 2 || (codigo[0] != 'P' && codigo[0] != 'S') ||
                codigo.find_first_not_of("0123456789", 1) != std::string::npos)
                continue;
            ++chaves[pagina + " altura " + std::to_string(std::lround(f.linhas[k].topo)) + ": " + chave];
        }
    }
    return chaves;
}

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

// A day's order documents are asked for together, once, before its coupons:
// each coupon still shows its own order's number, and each distinct order is
// read once.
TEST_F(RelatorioCaixaCentral, OrderDocumentsOfADayReadTogether) {
    const uint32_t posicoes[] = {41, 42, 43, 41, 0};   // 0 names no pre-sale
    for (int n = 0; n < 5; ++n) {
        tagREG_JQ_CX_CCPS c = Cupom(20 + n, 1, m_dia);
        c.cOrigem = 1;
        c.lPosChave = posicoes[n];
        c.iDataChave = DMAParaMA(m_dia);
        Grava(c);
    }
    auto& servicos = EstadoServicosFalsos::Instancia();
    servicos.documentos[static_cast<int32_t>(MontaChaveMA(DMAParaMA(m_dia), 41))] = "PED-41";
    servicos.documentos[static_cast<int32_t>(MontaChaveMA(DMAParaMA(m_dia), 42))] = "PED-42";
    servicos.documentos[static_cast<int32_t>(MontaChaveMA(DMAParaMA(m_dia), 43))] = "PED-43";
    Escolhe("204,225,226");
    const Linhas esperado = {
        {"P", "20", "0426-000041", "PED-41"}, {"P", "21", "0426-000042", "PED-42"}, {"P", "22", "0426-000043", "PED-43"},
        {"P", "23", "0426-000041", "PED-41"}, {"P", "24", "", ""},
    };
    EXPECT_EQ(Gera(Filtro(), "pedidos.csv"), esperado);
    EXPECT_EQ(EstadoPreVendasFalsas::Instancia().leituras, 3);
    EXPECT_EQ(servicos.leiturasDocumento, 3);
    EXPECT_EQ(servicos.leiturasDocumentoJuntas, 1);
}

// A day with more orders than one call of the document service takes, one
// of its coupons from an order of the month before, then a day of DAVs
// only: every coupon shows its own order's key and document, each order is
// read once, the first day in two calls of many keys and none alone, the
// second day asks for none.
TEST_F(RelatorioCaixaCentral, DayWithMoreOrdersThanOneCallTakes) {
    const int pedidos = static_cast<int>(kMaxChavesDocumentos) + 4;
    auto& servicos = EstadoServicosFalsos::Instancia();
    const MA abril = DMAParaMA(m_dia), marco = MontaMA(3, 2026);
    Linhas esperado;
    char numero[32], chave[16];
    for (int n = 0; n < pedidos; ++n) {
        tagREG_JQ_CX_CCPS c = Cupom(static_cast<uint32_t>(1000 + n), 1, m_dia);
        c.cOrigem = 1;
        c.lPosChave = static_cast<uint32_t>(n + 1);
        c.iDataChave = abril;
        Grava(c);
        std::snprintf(numero, sizeof numero, "DOC-%d", n + 1);
        std::snprintf(chave, sizeof chave, "0426-%06d", n + 1);
        servicos.documentos[static_cast<int32_t>(MontaChaveMA(abril, static_cast<uint32_t>(n + 1)))] = numero;
        esperado.push_back({"P", std::to_string(1000 + n), chave, numero});
    }
    tagREG_JQ_CX_CCPS deMarco = Cupom(static_cast<uint32_t>(1000 + pedidos), 1, m_dia);
    deMarco.cOrigem = 1;
    deMarco.lPosChave = 7;
    deMarco.iDataChave = marco;
    Grava(deMarco);
    servicos.documentos[static_cast<int32_t>(MontaChaveMA(marco, 7))] = "MARCO-7";
    esperado.push_back({"P", std::to_string(1000 + pedidos), "0326-000007", "MARCO-7"});
    for (int n = 0; n < 2; ++n) {
        tagREG_JQ_CX_CCPS dav = Cupom(static_cast<uint32_t>(9000 + n), 1, static_cast<uint16_t>(m_dia + 1));
        dav.cOrigem = 3;
        dav.lPosChave = 5;
        dav.iDataChave = abril;
        Grava(dav);
        esperado.push_back({"P", std::to_string(9000 + n), "", ""});
    }
    Escolhe("204,225,226");
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro();
    f.iDataFinal = static_cast<uint16_t>(m_dia + 1);
    EXPECT_EQ(Gera(f, "muitos-pedidos.csv"), esperado);
    EXPECT_EQ(EstadoPreVendasFalsas::Instancia().leituras, pedidos + 1);
    EXPECT_EQ(servicos.leiturasDocumentoJuntas, 2);
    EXPECT_EQ(servicos.leiturasDocumento, pedidos + 1);
}

// Many coupons over few records: one read per distinct record of each kind;
// a DAV's coupons never reach the pre-sale server.
TEST_F(RelatorioCaixaCentral, OneReadPerDistinctRecord) {
    for (int n = 0; n < 1500; ++n) {
        tagREG_JQ_CX_CCPS c = CupomDeMuitos(n);
        c.cOrigem = 3;
        c.lPosChave = static_cast<uint32_t>(n + 1);
        c.iDataChave = DMAParaMA(m_dia);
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

// A day long enough that the text report is written while its lines are
// made, asked of the Bolvar program with every column, as text and as CSV:
// the text's pages all have one width (the widest line), numbered in order,
// and hold the CSV's rows in the same order (main rows at the margin,
// subordinate ones indented, whole text lines as they are).
TEST_F(RelatorioCaixaCentral, TextoLongoPeloBolvarComAsLinhasDoCsv) {
    for (int n = 0; n < 6000; ++n) Grava(CupomDeMuitos(n));
    std::string todos;
    for (int k = 201; k <= 226; ++k) todos += std::to_string(k) + ",";
    for (int k = 301; k <= 323; ++k) todos += std::to_string(k) + ",";
    Escolhe(todos);
    std::unique_ptr<IZTJQ_Caixa> cx = Bolvar();
    ASSERT_TRUE(cx);
    ASSERT_EQ(cx->GeraRelatorioCaixa(m_saida + "longo.txt", "Caixa", "Loja", Filtro()), S_OK);
    ASSERT_EQ(cx->GeraRelatorioCaixa(m_saida + "longo.csv", "Caixa", "Loja", Filtro()), S_OK);
    EXPECT_EQ(cx->Finaliza(), S_OK);
    cx.reset();
    const std::vector<std::vector<std::string>> csv = LeCsv(ConteudoArquivo(m_saida + "longo.csv"));
    // Well past the megabyte of lines at which a text starts early.
    ASSERT_GT(std::filesystem::file_size(m_saida + "longo.csv"), size_t(2) << 20);

    const std::string texto = ConteudoArquivo(m_saida + "longo.txt");
    std::vector<std::string> corpo;
    size_t largura = 0, pagina = 0, maisLarga = 0;
    for (size_t de = 0; de < texto.size();) {
        size_t ate = texto.find('\f', de);
        if (ate == std::string::npos) ate = texto.size();
        std::vector<std::string> linhas;
        for (size_t i = de, fim; (fim = texto.find("\r\n", i)) != std::string::npos && fim < ate; i = fim + 2)
            linhas.push_back(texto.substr(i, fim - i));
        de = ate + 1;
        ++pagina;
        // The company and page, the name, the period, the titles, the
        // subordinate titles, the rule.
        ASSERT_GE(linhas.size(), 6u) << pagina;
        const std::string numero = "Página: " + std::to_string(pagina);
        if (largura == 0) largura = linhas[0].size();
        EXPECT_EQ(linhas[0], "Loja" + std::string(largura - 4 - numero.size(), ' ') + numero);
        EXPECT_EQ(linhas[5], std::string(largura, '-')) << pagina;
        for (size_t k = 3; k < linhas.size(); ++k) maisLarga = std::max(maisLarga, linhas[k].size());
        // Blank lines (a CSV has no row for them) left out.
        for (size_t i = 6; i < linhas.size(); ++i)
            if (!linhas[i].empty()) corpo.push_back(linhas[i]);
    }
    EXPECT_EQ(maisLarga, largura);
    EXPECT_GT(pagina, 100u);
    // The CSV's rows, in order: a main row's first cell (the document) at
    // the margin, a subordinate row's first cell after the indent, a text
    // row as it is.
    size_t k = 0;
    for (size_t i = 1; i < csv.size(); ++i) {
        const std::vector<std::string>& r = csv[i];
        ASSERT_LT(k, corpo.size()) << i;
        const std::string& l = corpo[k++];
        if (r[0] == "T") {
            EXPECT_EQ(Palavras(l), Palavras(r[1])) << i;
        } else {
            const bool subordinada = r[0] == "S";
            EXPECT_EQ(l.rfind(subordinada ? "    " : "", 0), 0u) << i;
            EXPECT_EQ(Palavras(l).rfind(Palavras(r[1]), 0), 0u) << i << ": " << l;
        }
    }
    EXPECT_EQ(k, corpo.size());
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
    // Nor its hidden temporary (".cx.pdf." and six letters or digits).
    for (const auto& e : std::filesystem::directory_iterator(m_saida))
        EXPECT_NE(e.path().filename().string().rfind(".cx.pdf.", 0), 0u) << e.path();
    const Linhas l = Gera(Filtro(), "cx.csv");
    EXPECT_EQ(l, (Linhas{{"P", "10"}}));
}

// The cash report with every column (the user's choice as the installation
// leaves it: none, so every field of the catalogue), asked of the program
// Bolvar as a client asks it: its lines run past a thousand characters. In
// the PDF, as a reader shows it: the font is at least 7 points, every word
// lies inside its sheet, each sheet's column titles are whole titles of the
// catalogue, every row continued on another sheet starts there with its key
// columns (the coupon's number and the item's code), and the tax lines are
// never cut.
TEST_F(RelatorioCaixaCentral, PdfComTodasAsColunasPeloBolvarLegivelNaPagina) {
    for (uint32_t coo = 1; coo <= 3; ++coo) {
        tagREG_JQ_CX_CCPS c = Cupom(coo, 1, m_dia);
        c.iPonteiroVendedor = static_cast<uint16_t>(coo);
        c.lPonteiroCliente = coo;
        c.iPonteiroCondicoesPgto = 1;
        tagREG_JQ_CX_CIPS tributado = Item(2 + coo);
        tributado.vAliquota = 180000;   // 18 %
        tributado.cSitTributariaECF = 'T';
        PoeItens(c, {tributado, Item(10 + coo), Item(50, 1)});
        PoeCheques(c, 1);
        Grava(c);
    }
    std::unique_ptr<IZTJQ_Caixa> cx = Bolvar();
    ASSERT_TRUE(cx);
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro();
    f.cMostrarTotalPeriodo = 1;
    f.cMostrarTotalAliquotas = 1;
    f.cMostrarDetalhesCheques = 1;
    ASSERT_EQ(cx->GeraRelatorioCaixa(m_saida + "caixa.txt", "Caixa", "Loja", f), S_OK);
    ASSERT_EQ(cx->GeraRelatorioCaixa(m_saida + "caixa.pdf", "Caixa", "Loja", f), S_OK);
    EXPECT_EQ(cx->Finaliza(), S_OK);
    cx.reset();

    size_t maisLarga = 0;
    std::vector<std::string> impostos;   // the tax lines as the text report has them
    std::string texto = ConteudoArquivo(m_saida + "caixa.txt");
    for (size_t i = 0, fim; (fim = texto.find("\r\n", i)) != std::string::npos; i = fim + 2) {
        maisLarga = std::max(maisLarga, fim - i);
        const std::string linha = texto.substr(i, fim - i);
        if (linha.rfind("Alíquota:", 0) == 0 || linha.rfind("Valores:", 0) == 0) impostos.push_back(Palavras(linha));
    }
    EXPECT_GT(maisLarga, 1000u);
    // Three tax entries (products at 18 %, untaxed products, the service), two lines each.
    ASSERT_EQ(impostos.size(), 6u);

    std::vector<SPaginaPdf> paginas;
    std::vector<SPalavraPdf> palavras;
    std::string erro;
    ASSERT_TRUE(LePdf(m_saida + "caixa.pdf", &paginas, &palavras, &erro)) << erro;
    EXPECT_GT(paginas.size(), 3u);
    std::map<std::string, size_t> vezes;
    for (const SPalavraPdf& p : palavras) {
        const SPaginaPdf& folha = paginas[p.pagina];
        EXPECT_GE(p.xMin, 0) << p.texto;
        EXPECT_GE(p.yMin, 0) << p.texto;
        EXPECT_LE(p.xMax, folha.largura) << p.texto;
        EXPECT_LE(p.yMax, folha.altura) << p.texto;
        ++vezes[p.texto];
    }
    // The first and the last columns' titles, and names from the central database.
    for (const char* palavra : {"Documento", "IPI", "Vendedor", "Cliente", "Produto", "Entrega"})
        EXPECT_GT(vezes[palavra], 0u) << palavra;

    std::vector<SFolhaPdf> folhas;
    ASSERT_TRUE(LeFolhasPdf(m_saida + "caixa.pdf", &folhas, &erro)) << erro;
    // The period's and the taxes' totals start pages of their own.
    ConfereFolhas(folhas, "Caixa", true);
    // Each key column's title heads every sheet; each item's row is on
    // every sheet of its page, under its key.
    size_t linhasComChave = 0;
    for (size_t i = 0; i < folhas.size(); ++i) {
        ASSERT_GE(folhas[i].linhas.size(), 4u);
        const std::string titulos = folhas[i].linhas[3].Texto();
        EXPECT_EQ(titulos.rfind("Cupom Código", 0), 0u) << i << ": " << titulos;
    }
    const std::vector<std::vector<std::string>> grupos = GruposDeFolhas(folhas);
    ASSERT_FALSE(grupos.empty());
    for (const auto& [chave, n] : ChavesDasLinhas(folhas)) {
        EXPECT_EQ(n, grupos[0].size()) << chave;
        ++linhasComChave;
    }
    EXPECT_EQ(linhasComChave, 9u);   // three coupons of three items
    // The tax lines, whole, as often as the text report has them.
    std::map<std::string, size_t> linhasImposto;
    for (const SFolhaPdf& folha : folhas)
        for (const SLinhaPdf& l : folha.linhas) {
            const std::string t = Palavras(l.Texto());
            if (t.find("Alíquota:") != std::string::npos || t.find("Valores:") != std::string::npos)
                ++linhasImposto[t];
        }
    std::map<std::string, size_t> esperadas;
    for (const std::string& imposto : impostos) ++esperadas[imposto];
    EXPECT_EQ(linhasImposto, esperadas);
}

// A month of the cash report with every column, as a PDF: a sheet holds at
// least 64 lines at 7 points or a little more (190 mm of landscape A4 at a
// line spacing of 1.164 em), so the 290 lines of the month (29 days of one
// coupon with 8 items, each day closed by its total and a blank line: 10
// lines) go on 5 pages of 58 (64 less the 6 heading lines) whatever the
// exact size (66 lines a sheet still leaves 5 pages), each on as many sheets
// as the columns ask; no sheet holds a few orphan lines.
TEST_F(RelatorioCaixaCentral, PdfDeUmMesSemFolhasDeSobra) {
    for (int d = 1; d <= 29; ++d) {
        tagREG_JQ_CX_CCPS c = Cupom(static_cast<uint32_t>(d), 1, MontaDMA(d, 4, 2026));
        std::vector<tagREG_JQ_CX_CIPS> itens;
        for (uint32_t p = 1; p <= 8; ++p) itens.push_back(Item(p));
        PoeItens(c, itens);
        Grava(c);
    }
    std::unique_ptr<IZTJQ_Caixa> cx = Bolvar();
    ASSERT_TRUE(cx);
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro();
    f.iDataInicial = MontaDMA(1, 4, 2026);
    f.iDataFinal = MontaDMA(30, 4, 2026);
    f.cMostrarFormasPgto = 0;
    ASSERT_EQ(cx->GeraRelatorioCaixa(m_saida + "mes.pdf", "Caixa", "Loja", f), S_OK);
    EXPECT_EQ(cx->Finaliza(), S_OK);
    cx.reset();

    std::vector<SFolhaPdf> folhas;
    std::string erro;
    ASSERT_TRUE(LeFolhasPdf(m_saida + "mes.pdf", &folhas, &erro)) << erro;
    ConfereFolhas(folhas, "Caixa");
    const std::vector<std::vector<std::string>> grupos = GruposDeFolhas(folhas);
    ASSERT_EQ(grupos.size(), 5u);
    const size_t porPagina = grupos[0].size();
    EXPECT_GE(porPagina, 2u);
    for (const auto& g : grupos) EXPECT_EQ(g.size(), porPagina);
    EXPECT_EQ(folhas.size(), 5 * porPagina);
    // Every item row of the month on every sheet of its page, under its key.
    const std::map<std::string, size_t> chaves = ChavesDasLinhas(folhas);
    EXPECT_EQ(chaves.size(), 29u * 8u);
    for (const auto& [chave, n] : chaves) EXPECT_EQ(n, porPagina) << chave;
}

// A text a spreadsheet would evaluate (a customer named "=2+3") is written
// with a leading apostrophe, so the spreadsheet shows it as typed; numbers
// and plain texts stay as they are.
TEST_F(RelatorioCaixaCentral, CsvNaoLevaFormulaParaAPlanilha) {
    struct Caso {
        const char* nome;
        const char* escrito;
    };
    const Caso casos[] = {
        {"=2+3", "'=2+3"},
        {"+55 11 5555", "'+55 11 5555"},
        {"-2+3", "'-2+3"},
        {"@SOMA(A1:A9)", "'@SOMA(A1:A9)"},
        {"\t=1", "'\t=1"},
        {"\r=1", "'\r=1"},
        {"-12,50", "-12,50"},   // a number
        {"Ana = Bia", "Ana = Bia"},
    };
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    uint32_t coo = 0;
    for (const Caso& c : casos) {
        ++coo;
        const std::string nome = c.nome;
        base.Sessao() << "INSERT INTO cliente (empresa, ponteiro, codigo, nome, cpf_cnpj, endereco) VALUES ('LOJA', "
                      << 100 + coo << ", 'F" << coo << "', :n, '1', 'Rua')",
            soci::use(nome);
        tagREG_JQ_CX_CCPS cupom = Cupom(coo, 1, m_dia);
        cupom.lPonteiroCliente = 100 + coo;
        Grava(cupom);
    }
    Escolhe("204,209,210");
    std::unique_ptr<IZTJQ_Caixa> cx = Bolvar();
    ASSERT_TRUE(cx);
    ASSERT_EQ(cx->GeraRelatorioCaixa(m_saida + "nomes.csv", "Caixa", "Loja", Filtro()), S_OK);
    EXPECT_EQ(cx->Finaliza(), S_OK);
    cx.reset();
    Linhas l;
    for (auto& linha : LeCsv(ConteudoArquivo(m_saida + "nomes.csv")))
        if (linha[0] == "P") l.push_back(linha);
    ASSERT_EQ(l.size(), std::size(casos));
    for (size_t i = 0; i < l.size(); ++i)
        EXPECT_EQ(l[i], (std::vector<std::string>{"P", std::to_string(i + 1), "F" + std::to_string(i + 1),
                                                  casos[i].escrito}))
            << casos[i].nome;
}

// A coupon paid in 12 instalments, asked of the program Bolvar as text and
// as PDF with few columns (one sheet a page), some and every column: its
// payments line runs longer than the page's sheets, and a reader finds in
// the PDF every instalment the text lists, in order, the line going on at
// its height on the next sheets of its page (sheets of its own past the
// columns' ones), which still start with the page's headings.
TEST_F(RelatorioCaixaCentral, PdfMostraTodasAsParcelasQueOTextoLista) {
    tagREG_JQ_CX_CCPS c = Cupom(7, 1, m_dia);
    c.iPonteiroVendedor = 1;
    c.lPonteiroCliente = 1;
    c.iPonteiroCondicoesPgto = 1;
    PoeItens(c, {Item(1), Item(2)});
    std::vector<std::string> vencimentos;   // the instalments' due days, as typed
    for (int n = 1; n <= 12; ++n) {
        tagREG_JQ_CX_CPPS p;
        std::memset(static_cast<tagREG_JQ_CX_CPPS_FIXO*>(&p), 0, sizeof(tagREG_JQ_CX_CPPS_FIXO));
        p.iPonteiroFormaPgto = 1;
        p.vValorParcela = c.vValorTotal / 12;
        p.iDataVencimento = MontaDMA(10 + n, n, 2026);
        char dia[16];
        std::snprintf(dia, sizeof dia, "%02d/%02d/2026", 10 + n, n);
        vencimentos.push_back(dia);
        c.pRegParcelasCXps.push_back(p);
    }
    c.iQtdParcelas = 12;
    Grava(c);
    struct Caso {
        const char* nome;
        const char* campos;   // empty: every field
    };
    const Caso casos[] = {{"poucas", "204,301"}, {"nove", "204,205,207,208,209,210,301,302,304"}, {"todas", ""}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Escolhe(caso.campos);
        std::unique_ptr<IZTJQ_Caixa> cx = Bolvar();
        ASSERT_TRUE(cx);
        const std::string nome = m_saida + caso.nome;
        ASSERT_EQ(cx->GeraRelatorioCaixa(nome + ".txt", "Caixa", "Loja", Filtro()), S_OK);
        ASSERT_EQ(cx->GeraRelatorioCaixa(nome + ".pdf", "Caixa", "Loja", Filtro()), S_OK);
        EXPECT_EQ(cx->Finaliza(), S_OK);
        cx.reset();

        // The text's payments line: the 12 instalments, in order, as typed.
        std::string pagamentos;
        const std::string texto = ConteudoArquivo(nome + ".txt");
        for (size_t i = 0, fim; (fim = texto.find("\r\n", i)) != std::string::npos; i = fim + 2)
            if (texto.substr(i, fim - i).find("Pagamentos:") != std::string::npos)
                pagamentos = Palavras(texto.substr(i, fim - i));
        ASSERT_FALSE(pagamentos.empty());
        size_t de = 0;
        for (int n = 1; n <= 12; ++n) {
            const size_t p = pagamentos.find("(" + std::to_string(n) + "º - Dinheiro ", de);
            ASSERT_NE(p, std::string::npos) << n << ": " << pagamentos;
            de = pagamentos.find(vencimentos[static_cast<size_t>(n - 1)] + ")", p);
            ASSERT_NE(de, std::string::npos) << n << ": " << pagamentos;
        }

        // The PDF: the row that starts "Pagamentos:", then the row at its
        // height on each next sheet of its page.
        std::vector<SFolhaPdf> folhas;
        std::string erro;
        ASSERT_TRUE(LeFolhasPdf(nome + ".pdf", &folhas, &erro)) << erro;
        std::string lido, pagina;
        double altura = -1;
        size_t continuacoes = 0;
        for (const SFolhaPdf& f : folhas) {
            ASSERT_GE(f.linhas.size(), 2u);
            const std::string primeira = f.linhas[0].Texto();
            EXPECT_EQ(f.linhas[1].Texto(), "Caixa");
            const std::string estaPagina = primeira.substr(std::min(primeira.size(), primeira.find("Página: ")));
            if (altura >= 0 && estaPagina != pagina) break;
            for (const SLinhaPdf& l : f.linhas) {
                const std::string t = Palavras(l.Texto());
                if (altura < 0 && t.rfind("Pagamentos:", 0) == 0) {
                    altura = l.topo;
                    pagina = estaPagina;
                    lido = t;
                } else if (altura >= 0 && &l != &f.linhas[0] && std::abs(l.topo - altura) < 0.5 && !t.empty()) {
                    lido += " " + t;
                    ++continuacoes;
                }
            }
        }
        EXPECT_EQ(lido, pagamentos);
        EXPECT_GE(continuacoes, 1u);
    }
}

// Bolvar killed in the middle of a report, at the rename that would have put
// it in place (its document whole in the hidden temporary beside the file):
// the old report stays and so does the temporary, until the next report of
// a fresh Bolvar in that folder removes it; the reports after it leave none.
TEST_F(RelatorioCaixaCentral, BolvarMortoNoMeioDoRelatorioNaoDeixaTemporario) {
    for (int n = 0; n < 40; ++n) Grava(CupomDeMuitos(n));
    Escolhe("204,301");
    const std::string arquivo = m_saida + "caixa.csv";
    {
        std::ofstream velho(arquivo, std::ios::binary);
        velho << "VELHO";
    }
    // The report's temporaries: ".caixa.csv." and six letters or digits.
    auto temporarios = [&] {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(m_saida)) {
            const std::string nome = e.path().filename().string();
            if (nome.size() == 17 && nome.rfind(".caixa.csv.", 0) == 0) v.push_back(nome);
        }
        return v;
    };
    setenv("LD_PRELOAD", (ZtBinDir() + "libzt_shim_morte.so").c_str(), 1);
    // Killed at the report's rename into place, whatever else the program renames.
    setenv("ZT_SHIM_MORTE_OPERACAO", "rename", 1);
    setenv("ZT_SHIM_MORTE_N", "1", 1);
    setenv("ZT_SHIM_MORTE_CAMINHO", "caixa.csv", 1);
    std::unique_ptr<IZTJQ_Caixa> cx = Bolvar();
    unsetenv("LD_PRELOAD");
    unsetenv("ZT_SHIM_MORTE_OPERACAO");
    unsetenv("ZT_SHIM_MORTE_N");
    unsetenv("ZT_SHIM_MORTE_CAMINHO");
    ASSERT_TRUE(cx);
    EXPECT_NE(cx->GeraRelatorioCaixa(arquivo, "Caixa", "Loja", Filtro()), S_OK);
    cx.reset();
    EXPECT_EQ(ConteudoArquivo(arquivo), "VELHO");
    ASSERT_EQ(temporarios().size(), 1u);

    cx = Bolvar();
    ASSERT_TRUE(cx);
    ASSERT_EQ(cx->GeraRelatorioCaixa(m_saida + "outro.txt", "Caixa", "Loja", Filtro()), S_OK);
    EXPECT_EQ(temporarios(), std::vector<std::string>{});
    ASSERT_EQ(cx->GeraRelatorioCaixa(arquivo, "Caixa", "Loja", Filtro()), S_OK);
    EXPECT_EQ(cx->Finaliza(), S_OK);
    cx.reset();
    EXPECT_EQ(temporarios(), std::vector<std::string>{});
    // Each coupon's two items, its first on the coupon's own row.
    size_t linhas = 0;
    for (const auto& l : LeCsv(ConteudoArquivo(arquivo))) linhas += l[0] == "P" || l[0] == "S" ? 1 : 0;
    EXPECT_EQ(linhas, 40u * 2u);
}

// A period whose fourth day's items were cut off its file: the report of
// the period, asked of Bolvar, ends with an error while the reader is days
// ahead of the lines; nothing hangs, the old report stays, no temporary is
// left, and the next report (the days before the cut) is whole.
TEST_F(RelatorioCaixaCentral, PeriodoComDiaCortadoPeloBolvarNaoDeixaNada) {
    constexpr int kDias = 6, kPorDia = 150;
    for (int d = 0; d < kDias; ++d)
        for (int n = 0; n < kPorDia; ++n) {
            tagREG_JQ_CX_CCPS c = CupomDeMuitos(d * kPorDia + n);
            c.iDataMovimento = c.iDataEmissao = static_cast<uint16_t>(m_dia + d);
            Grava(c);
        }
    const std::string ci = m_pasta + NomeArquivoDiaCaixa(static_cast<uint16_t>(m_dia + 3), "CI");
    std::filesystem::resize_file(ci, std::filesystem::file_size(ci) - 208 * 5);
    Escolhe("204,301");
    const std::string arquivo = m_saida + "periodo.csv";
    std::ofstream(arquivo, std::ios::binary) << "VELHO";
    std::unique_ptr<IZTJQ_Caixa> cx = Bolvar();
    ASSERT_TRUE(cx);
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro();
    f.iDataFinal = static_cast<uint16_t>(m_dia + kDias - 1);
    EXPECT_NE(cx->GeraRelatorioCaixa(arquivo, "Caixa", "Loja", f), S_OK);
    EXPECT_EQ(ConteudoArquivo(arquivo), "VELHO");
    std::vector<std::string> outros;
    for (const auto& e : std::filesystem::directory_iterator(m_saida))
        if (e.path().filename() != "periodo.csv") outros.push_back(e.path().filename().string());
    EXPECT_EQ(outros, std::vector<std::string>{});
    f.iDataFinal = static_cast<uint16_t>(m_dia + 2);
    ASSERT_EQ(cx->GeraRelatorioCaixa(arquivo, "Caixa", "Loja", f), S_OK);
    EXPECT_EQ(cx->Finaliza(), S_OK);
    cx.reset();
    size_t linhas = 0;
    for (const auto& l : LeCsv(ConteudoArquivo(arquivo))) linhas += l[0] == "P" || l[0] == "S" ? 1 : 0;
    EXPECT_EQ(linhas, 3u * kPorDia * 2u);
    size_t arquivos = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m_saida)) ++arquivos;
    EXPECT_EQ(arquivos, 1u);
}

// Eight clients ask one Bolvar for reports of a period at once, two by two
// into the same file, as text and as CSV: each answers, each file holds
// what the same report made alone holds, and no temporary is left.
TEST_F(RelatorioCaixaCentral, MuitosRelatoriosAoMesmoTempoNumBolvar) {
    constexpr int kDias = 4, kPorDia = 200;
    for (int d = 0; d < kDias; ++d)
        for (int n = 0; n < kPorDia; ++n) {
            tagREG_JQ_CX_CCPS c = CupomDeMuitos(d * kPorDia + n);
            c.iDataMovimento = c.iDataEmissao = static_cast<uint16_t>(m_dia + d);
            Grava(c);
        }
    Escolhe("204,207,301,312");
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro();
    f.iDataFinal = static_cast<uint16_t>(m_dia + kDias - 1);
    const char* nomes[] = {"a.txt", "b.csv", "c.txt", "d.csv"};
    std::map<std::string, std::string> sozinho;
    {
        std::unique_ptr<IZTJQ_Caixa> cx = Bolvar();
        ASSERT_TRUE(cx);
        for (const char* nome : nomes) {
            ASSERT_EQ(cx->GeraRelatorioCaixa(m_saida + "so-" + nome, "Caixa", "Loja", f), S_OK);
            sozinho[nome] = ConteudoArquivo(m_saida + "so-" + nome);
            std::filesystem::remove(m_saida + "so-" + nome);
        }
        EXPECT_EQ(cx->Finaliza(), S_OK);
    }
    ASSERT_GT(sozinho["a.txt"].size(), size_t(100000));
    std::vector<std::unique_ptr<IZTJQ_Caixa>> clientes;
    for (int i = 0; i < 8; ++i) {
        clientes.push_back(Bolvar());
        ASSERT_TRUE(clientes.back());
    }
    std::vector<HRESULT> respostas(clientes.size() * 3, E_FAIL);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < clientes.size(); ++i)
        threads.emplace_back([&, i] {
            for (size_t vez = 0; vez < 3; ++vez)
                respostas[i * 3 + vez] =
                    clientes[i]->GeraRelatorioCaixa(m_saida + nomes[i % 4], "Caixa", "Loja", f);
        });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < respostas.size(); ++i) EXPECT_EQ(respostas[i], S_OK) << i;
    for (auto& cx : clientes) EXPECT_EQ(cx->Finaliza(), S_OK);
    clientes.clear();
    std::set<std::string> arquivos;
    for (const auto& e : std::filesystem::directory_iterator(m_saida)) arquivos.insert(e.path().filename().string());
    EXPECT_EQ(arquivos, (std::set<std::string>{"a.txt", "b.csv", "c.txt", "d.csv"}));
    for (const char* nome : nomes) EXPECT_TRUE(ConteudoArquivo(m_saida + nome) == sozinho[nome]) << nome;
}

// Bolvar killed at one write after another through a long text report (its
// document written while its lines are made, past the first megabyte), a
// fresh Bolvar each time: the old report stays whole, and the next report in
// the folder removes what the killed one left and is whole itself. (Each
// kill ends its server, so every try starts its own; the first try that is
// not killed ends the sweep.)
TEST_F(RelatorioCaixaCentral, BolvarMortoEmQualquerEscritaDoTextoNaoDeixaTemporario) {
    for (int n = 0; n < 3000; ++n) Grava(CupomDeMuitos(n));
    std::string todos;
    for (int k = 201; k <= 226; ++k) todos += std::to_string(k) + ",";
    Escolhe(todos);
    const std::string arquivo = m_saida + "longo.txt";
    const std::string outro = m_saida + "outro.txt";
    ASSERT_EQ(m_cx.GeraRelatorioCaixa(outro, "Caixa", "Loja", Filtro()), S_OK);
    const std::string inteiro = ConteudoArquivo(outro);
    std::filesystem::remove(outro);
    ASSERT_GT(inteiro.size(), size_t(1) << 20);
    const auto outros = [&] {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(m_saida))
            if (e.path().filename() != "longo.txt") v.push_back(e.path().filename().string());
        return v;
    };
    size_t mortos = 0, comTemporario = 0;
    for (int vez = 1; vez <= 400; vez += 1 + vez / 4) {
        SCOPED_TRACE(vez);
        std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << "VELHO";
        setenv("LD_PRELOAD", (ZtBinDir() + "libzt_shim_morte.so").c_str(), 1);
        setenv("ZT_SHIM_MORTE_OPERACAO", "write", 1);
        setenv("ZT_SHIM_MORTE_N", std::to_string(vez).c_str(), 1);
        std::unique_ptr<IZTJQ_Caixa> cx = Bolvar();
        unsetenv("LD_PRELOAD");
        unsetenv("ZT_SHIM_MORTE_OPERACAO");
        unsetenv("ZT_SHIM_MORTE_N");
        bool terminou = false;
        if (cx) {
            const HRESULT hr = cx->GeraRelatorioCaixa(arquivo, "Caixa", "Loja", Filtro());
            terminou = hr == S_OK;
            if (terminou) {
                EXPECT_EQ(cx->Finaliza(), S_OK);
            }
            cx.reset();
            const std::string visto = ConteudoArquivo(arquivo);
            // Killed, the old report or (killed after the rename, before
            // answering) the new one, whole.
            EXPECT_TRUE(visto == inteiro || (!terminou && visto == "VELHO")) << std::hex << hr << " " << visto.size();
            EXPECT_LE(outros().size(), 1u);
            mortos += terminou ? 0 : 1;
            comTemporario += outros().size();
        }
        ASSERT_EQ(m_cx.GeraRelatorioCaixa(outro, "Caixa", "Loja", Filtro()), S_OK);
        EXPECT_EQ(outros(), std::vector<std::string>{"outro.txt"});
        EXPECT_TRUE(ConteudoArquivo(outro) == inteiro);
        std::filesystem::remove(outro);
        if (terminou) break;
    }
    // Kills fell inside the document's writing, leaving its temporary.
    EXPECT_GE(mortos, 2u);
    EXPECT_GT(comTemporario, 0u);
}

// Bolvar's disk refusing to let a report grow past a point in the middle of
// its document (its files limited in size, as a full disk stops them): a
// long text (written while its lines are made), its CSV and its PDF each end
// with an error, the old reports stay whole and no temporary is left; once
// the disk takes them, a fresh Bolvar writes the same reports whole.
TEST_F(RelatorioCaixaCentral, DiscoQueRecusaNoMeioDoRelatorioPeloBolvarGuardaOVelho) {
    for (int n = 0; n < 3000; ++n) Grava(CupomDeMuitos(n));
    std::string todos;
    for (int k = 201; k <= 226; ++k) todos += std::to_string(k) + ",";
    for (int k = 301; k <= 323; ++k) todos += std::to_string(k) + ",";
    Escolhe(todos);
    const char* nomes[] = {"longo.txt", "longo.csv", "longo.pdf"};
    for (const char* nome : nomes) std::ofstream(m_saida + nome, std::ios::binary) << "VELHO " << nome;
    // A limit off any block's bound, past the first megabyte the document
    // writes, below each document's size (checked after).
    constexpr size_t kLimite = (size_t(1) << 20) + 100;
    std::unique_ptr<IZTJQ_Caixa> cx;
    {
        // Bolvar, started now, keeps the limit (and the signal ignored).
        CFalhaDeGravacao falha(kLimite);
        ASSERT_TRUE(falha.Ativa());
        cx = Bolvar();
    }
    ASSERT_TRUE(cx);
    for (const char* nome : nomes) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(cx->GeraRelatorioCaixa(m_saida + nome, "Caixa", "Loja", Filtro()),
                  HRESULT_FROM_WIN32(Win32ErrorFromErrno(EFBIG)));
    }
    EXPECT_EQ(cx->Finaliza(), S_OK);
    cx.reset();
    std::set<std::string> arquivos;
    for (const auto& e : std::filesystem::directory_iterator(m_saida)) arquivos.insert(e.path().filename().string());
    EXPECT_EQ(arquivos, (std::set<std::string>{"longo.txt", "longo.csv", "longo.pdf"}));
    for (const char* nome : nomes) EXPECT_EQ(ConteudoArquivo(m_saida + nome), std::string("VELHO ") + nome);

    // The limited Bolvar gone (it stops listening once idle), the next one
    // starts afresh.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::filesystem::exists(ZtComCaminhoSocket(CLSID_ZTJQ_Caixa)) && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(std::filesystem::exists(ZtComCaminhoSocket(CLSID_ZTJQ_Caixa)));
    cx = Bolvar();
    ASSERT_TRUE(cx);
    for (const char* nome : nomes) ASSERT_EQ(cx->GeraRelatorioCaixa(m_saida + nome, "Caixa", "Loja", Filtro()), S_OK);
    EXPECT_EQ(cx->Finaliza(), S_OK);
    cx.reset();
    for (const char* nome : nomes) EXPECT_GT(std::filesystem::file_size(m_saida + nome), kLimite) << nome;
    // The text as the report made in this process writes it.
    ASSERT_EQ(m_cx.GeraRelatorioCaixa(m_saida + "so.txt", "Caixa", "Loja", Filtro()), S_OK);
    EXPECT_TRUE(ConteudoArquivo(m_saida + "so.txt") == ConteudoArquivo(m_saida + "longo.txt"));
    size_t linhas = 0;
    for (const auto& l : LeCsv(ConteudoArquivo(m_saida + "longo.csv"))) linhas += l[0] == "P" || l[0] == "S" ? 1 : 0;
    EXPECT_EQ(linhas, 3000u * 2u);
}

}  // namespace

namespace {

// A client asking Bolvar for a report under a hidden temporary's name is
// refused: written, it would be removed by the next report in the folder as
// what a killed report left. A hidden name of another form is written and
// stays.
TEST_F(RelatorioCaixaCentral, NomeDeTemporarioRecusadoPeloBolvar) {
    Grava(CupomDeMuitos(0));
    Escolhe("204,301");
    std::unique_ptr<IZTJQ_Caixa> cx = Bolvar();
    ASSERT_TRUE(cx);
    EXPECT_EQ(cx->GeraRelatorioCaixa(m_saida + ".caixa.agosto", "Caixa", "Loja", Filtro()), E_INVALIDARG);
    ASSERT_EQ(cx->GeraRelatorioCaixa(m_saida + ".caixa.txt", "Caixa", "Loja", Filtro()), S_OK);
    EXPECT_EQ(cx->Finaliza(), S_OK);
    cx.reset();
    cx = Bolvar();
    ASSERT_TRUE(cx);
    ASSERT_EQ(cx->GeraRelatorioCaixa(m_saida + "outro.txt", "Caixa", "Loja", Filtro()), S_OK);
    EXPECT_EQ(cx->Finaliza(), S_OK);
    cx.reset();
    EXPECT_FALSE(std::filesystem::exists(m_saida + ".caixa.agosto"));
    EXPECT_EQ(ConteudoArquivo(m_saida + ".caixa.txt"), ConteudoArquivo(m_saida + "outro.txt"));
}

}  // namespace
