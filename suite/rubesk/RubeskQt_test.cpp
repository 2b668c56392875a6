/*
 * Checks the lookup logic and its Qt edits on binary files that each test writes for itself. The
 * logic tests name the files, set a position or type a text and resolve it, then read back
 * position, code and name. The Qt tests send key and focus events to the edits and watch the
 * field, its label and what the parent window gets to see. Some files are searched by a pointer
 * stored in the record and others by record number, so the position of a record in the written
 * vector matters for the second kind.
 */
#include "suite/rubesk/Rubesk.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <fstream>

#include "contracts/bridge/Rostal.h"
#include "contracts/local/RegistrosDPL.h"
#include "platform/testing/ZtTestRoot.h"
#include "suite/rubesk/RubeskQt.h"

namespace {

// Writes the records back to back and adds no zero record, so callers pass one where the file
// needs it. The extra bytes imitate a last record that was cut short.
template <class R>
void Grava(const std::string& caminho, const std::vector<R>& registros, size_t bytesExtras = 0) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(registros.data()), static_cast<std::streamsize>(registros.size() * sizeof(R)));
    f << std::string(bytesExtras, 'x');
}

// N is taken from the array itself, so snprintf cuts a long text to N - 1 characters and still
// ends it with a zero.
template <size_t N>
void Copia(char (&campo)[N], const char* texto) {
    std::snprintf(campo, N, "%s", texto);
}

REG_DPL_CLIENTES Cliente(uint32_t ponteiro, const char* codigo, const char* nome) {
    REG_DPL_CLIENTES r{};
    r.lPonteiroCliente = ponteiro;
    Copia(r.cCodigo, codigo);
    Copia(r.cNome, nome);
    return r;
}

// The last three arguments are grade numbers, with 0 for a grade the product does not use.
REG_DPL_PRODUTOS Produto(uint32_t ponteiro, const char* codigo, const char* descricao, uint16_t g1, uint16_t g2,
                         uint16_t g3) {
    REG_DPL_PRODUTOS r{};
    r.lPonteiroProduto = ponteiro;
    Copia(r.cCodigo, codigo);
    Copia(r.cDescricao, descricao);
    r.iGrade1 = g1;
    r.iGrade2 = g2;
    r.iGrade3 = g3;
    return r;
}

class Rubesk : public ZtRootTest {
protected:
    std::string Arq(const std::string& nome) { return m_root.path() + nome; }
};

TEST_F(Rubesk, ClientePosicaoCodigoENomeLidosDoArquivo) {
    // Pointer 7 is in the first record, so the lookup must compare the stored pointer and not
    // count records. The spaces after the name must be gone from GetNome.
    Grava(Arq("14.dat"), std::vector{Cliente(7, "C007", "Maria da Conceição  "), Cliente(9, "C009", "José")});
    CEditClienteDplLogica c;
    c.Inicializa("DEMO", 3, 41);
    EXPECT_EQ(c.GetEmpresa(), "DEMO");
    EXPECT_EQ(c.GetUsuario(), 3);
    EXPECT_EQ(c.GetSessao(), 41u);
    c.SetNomeArqClientes(Arq("14.dat"));
    EXPECT_EQ(c.GetArquivos(), std::vector<std::string>{Arq("14.dat")});
    EXPECT_TRUE(c.SetPosicaoCli(7));
    EXPECT_EQ(c.GetPosicaoCli(), 7u);
    EXPECT_EQ(c.GetCodigo(), "C007");
    EXPECT_EQ(c.GetNome(), "Maria da Conceição");
    // An unknown pointer is kept, with nothing shown; 0 forgets.
    EXPECT_FALSE(c.SetPosicaoCli(8));
    EXPECT_EQ(c.GetPosicaoCli(), 8u);
    EXPECT_EQ(c.GetNome(), "");
    EXPECT_TRUE(c.SetPosicaoCli(0));
    EXPECT_EQ(c.GetCodigo(), "");
}

TEST_F(Rubesk, OsArquivosDaUltimaEmpresaValem) {
    Grava(Arq("A14.dat"), std::vector{Cliente(1, "A1", "Cliente da A")});
    // Both files use pointer 1, so the name alone tells which file answered.
    Grava(Arq("B14.dat"), std::vector{Cliente(1, "B1", "Cliente da B")});
    CEditClienteDplLogica c;
    c.SetNomeArqClientes(Arq("A14.dat"));
    c.SetPosicaoCli(1);
    EXPECT_EQ(c.GetNome(), "Cliente da A");
    c.SetNomeArqClientes(Arq("B14.dat"));
    EXPECT_EQ(c.GetArquivos(), std::vector<std::string>{Arq("B14.dat")});
    c.SetPosicaoCli(1);
    EXPECT_EQ(c.GetNome(), "Cliente da B");
    // No file: nothing found, nothing kept from before.
    c.SetNomeArqClientes(Arq("nao-existe.dat"));
    EXPECT_FALSE(c.SetPosicaoCli(1));
    EXPECT_EQ(c.GetNome(), "");
}

TEST_F(Rubesk, VendedorTabelasEServico) {
    REG_DPL_VENDEDORES v{};
    v.iPonteiroVendedor = 12;
    Copia(v.cCodigo, "V12");
    Copia(v.cNome, "Ana");
    Grava(Arq("15.dat"), std::vector{v});
    CEditVendedorDplLogica vend;
    vend.SetNomeArqVendedores(Arq("15.dat"));
    vend.SetFilial(2);
    EXPECT_EQ(vend.GetFilial(), 2);
    EXPECT_TRUE(vend.SetPosicaoVend(12));
    EXPECT_EQ(vend.GetPosicaoVend(), 12);
    EXPECT_EQ(vend.GetNome(), "Ana");

    REG_DPL_TAB_PRECO t1{}, t2{};
    t1.iPonteiroTabela = 1;
    Copia(t1.cDescricao, "VAREJO");
    t2.iPonteiroTabela = 5;
    Copia(t2.cDescricao, "ATACADO");
    // The flag belongs to table 5; table 1 keeps it at zero, and the getter must follow the change
    // from one to the other.
    t2.cIPINoPreco = 1;
    Grava(Arq("26.dat"), std::vector{t1, t2});
    CEditTabPrecoProDplLogica tp;
    tp.SetNomeArqTabPreco(Arq("26.dat"));
    EXPECT_TRUE(tp.SetPosicaoTabPrePro(5));
    EXPECT_EQ(tp.GetPosicaoTabPrePro(), 5);
    // The table record is given no code text, and its pointer is expected as the code.
    EXPECT_EQ(tp.GetCodigo(), "5");
    EXPECT_EQ(tp.GetNome(), "ATACADO");
    EXPECT_TRUE(tp.GetConsiderarIPIPrecoVenda());
    EXPECT_TRUE(tp.SetPosicaoTabPrePro(1));
    EXPECT_FALSE(tp.GetConsiderarIPIPrecoVenda());
    CEditTabPrecoSerDplLogica ts;
    ts.SetNomeArqTabPreco(Arq("26.dat"));
    // Tables 1 and 5 exist, not 3: the position is kept although the lookup fails.
    EXPECT_FALSE(ts.SetPosicaoTabPreSer(3));
    EXPECT_EQ(ts.GetPosicaoTabPreSer(), 3);
    EXPECT_EQ(ts.GetNome(), "");

    // These records have codes but no pointers, so a position here can only be a record number.
    REG_DPL_SERVICOS s1{}, s2{};
    Copia(s1.cCodigo, "S1");
    Copia(s1.cDescricao, "INSTALACAO");
    Copia(s2.cCodigo, "S2");
    Copia(s2.cDescricao, "FRETE");
    // The zero record first, as the bridge writes the file; a torn last record is not read.
    Grava(Arq("28.dat"), std::vector{REG_DPL_SERVICOS{}, s1, s2}, 100);
    CEditServicoDplLogica serv;
    serv.SetNomeArqServico(Arq("28.dat"));
    serv.SetTabPreco(4);
    EXPECT_EQ(serv.GetTabPreco(), 4);
    // Position 2 is counted after the zero record, which makes it the third record of the file.
    EXPECT_TRUE(serv.SetPosicaoSer(2));
    EXPECT_EQ(serv.GetPosicaoSer(), 2u);
    EXPECT_EQ(serv.GetNome(), "FRETE");
    // Position 3 would begin at the 100 loose bytes, too few for a whole record.
    EXPECT_FALSE(serv.SetPosicaoSer(3));
    EXPECT_EQ(serv.GetNome(), "");
}

TEST_F(Rubesk, ProdutoComGradesEItensEscolhidos) {
    Grava(Arq("20.dat"), std::vector{Produto(100, "789001", "ARROZ TIPO 1 5KG", 0, 0, 0),
                                     Produto(200, "CAMISA", "CAMISA POLO", 1, 0, 2)});
    // A grade names a run of records in the item file: grade 1 starts at record 1 and has two,
    // items 11 and 12; grade 2 starts at record 3 and has one, item 31.
    REG_DPL_GRADES_PRO g1{}, g2{};
    g1.lPonteiroItens = 1;
    g1.iQtdItens = 2;
    g2.lPonteiroItens = 3;
    g2.iQtdItens = 1;
    // Each file with its zero record, as the bridge writes them.
    Grava(Arq("33.dat"), std::vector{REG_DPL_GRADES_PRO{}, g1, g2});
    REG_DPL_GRADES_PRO_ITENS i1{}, i2{}, i3{};
    i1.iPonteiroItem = 11;
    Copia(i1.cDescricao, "P");
    i2.iPonteiroItem = 12;
    Copia(i2.cDescricao, "M");
    i3.iPonteiroItem = 31;
    Copia(i3.cDescricao, "AZUL");
    Grava(Arq("34.dat"), std::vector{REG_DPL_GRADES_PRO_ITENS{}, i1, i2, i3});

    CEditGradeProItensDplLogica grades[3];
    // The item file is given before the grade file, and GetArquivos keeps that order.
    for (auto& g : grades) g.SetNomeArqGradeProItens(Arq("34.dat"), Arq("33.dat"));
    EXPECT_EQ(grades[0].GetArquivos(), (std::vector<std::string>{Arq("34.dat"), Arq("33.dat")}));
    CEditProdutoDplLogica p;
    // Of these seven files the test writes just 20.dat, which is enough to set a product's
    // position and read its name.
    p.SetNomeArqProduto(Arq("20.dat"), Arq("21.dat"), Arq("22.dat"), Arq("23.dat"), Arq("26.dat"), Arq("27.dat"),
                        Arq("ctrl.dat"));
    EXPECT_EQ(p.GetArquivos().size(), 7u);
    EXPECT_EQ(p.GetArquivos()[6], Arq("ctrl.dat"));
    p.SetCodigoCliente(77);
    p.SetTabPreco(5);
    EXPECT_EQ(p.GetCodigoCliente(), 77u);
    EXPECT_EQ(p.GetTabPreco(), 5);
    // The product keeps the addresses of the grade fields, as GetGrade shows, so the array is
    // declared first and outlives it. Fields count from 1, and 4 gives null.
    p.SetaGrade(&grades[0], &grades[1], &grades[2]);
    EXPECT_EQ(p.GetGrade(2), &grades[1]);
    EXPECT_EQ(p.GetGrade(4), nullptr);

    ASSERT_TRUE(p.SetPosicaoPro(200));
    EXPECT_EQ(p.GetNome(), "CAMISA POLO");
    _REG_POSICAO_PRODUTOPS pos{};
    // In this call the item fields of the structure carry the product's grade numbers, here 1, 0
    // and 2, and not chosen items.
    p.GetGradesPro(pos);
    EXPECT_EQ(pos.lPonteiroProduto, 200u);
    EXPECT_EQ(pos.iPonteiroItemGrade1, 1);
    EXPECT_EQ(pos.iPonteiroItemGrade2, 0);
    EXPECT_EQ(pos.iPonteiroItemGrade3, 2);

    // The caller gives each grade field its grade, then the operator's item.
    grades[0].SetGradePro(1);
    grades[2].SetGradePro(2);
    EXPECT_TRUE(grades[0].SetPosicaoGradeProItem(12));
    EXPECT_EQ(grades[0].GetDescricaoGradePro(), "M");
    EXPECT_FALSE(grades[2].SetPosicaoGradeProItem(11));  // an item of another grade
    EXPECT_EQ(grades[2].GetDescricaoGradePro(), "");
    EXPECT_TRUE(grades[2].SetPosicaoGradeProItem(31));
    EXPECT_EQ(grades[2].GetDescricaoGradePro(), "AZUL");
    // Now the same fields carry the items chosen in the attached grade edits: 12 from the first,
    // none from the second, 31 from the third.
    p.GetProduto(pos);
    EXPECT_EQ(pos.lPonteiroProduto, 200u);
    EXPECT_EQ(pos.iPonteiroItemGrade1, 12);
    EXPECT_EQ(pos.iPonteiroItemGrade2, 0);
    EXPECT_EQ(pos.iPonteiroItemGrade3, 31);
    // A new grade forgets the item.
    grades[0].SetGradePro(0);
    EXPECT_EQ(grades[0].GetPosicaoGradeProItem(), 0);
    EXPECT_EQ(grades[0].GetDescricaoGradePro(), "");

    // This call reports the items that came with a grade barcode; the product was set by position,
    // so there is none.
    p.GetPosicaoGrades(pos);
    EXPECT_EQ(pos.iPonteiroItemGrade1, 0);
    EXPECT_FALSE(p.IsModoCodigoBarras());
    p.SetTeclouF4(true);
    EXPECT_TRUE(p.GetTeclouF4());
    // Position 0 succeeds and forgets both the product and its grade numbers.
    EXPECT_TRUE(p.SetPosicaoPro(0));
    p.GetGradesPro(pos);
    EXPECT_EQ(pos.lPonteiroProduto, 0u);
    EXPECT_EQ(pos.iPonteiroItemGrade3, 0);
}

TEST_F(Rubesk, PreVendaGuardaOFiltroByteAByte) {
    struct Filtro28 {
        unsigned char b[28];
    } filtro{}, lido{};
    // The bytes run from 1 to 28, all different, so a shifted, swapped or dropped byte would show
    // in the comparison.
    for (int i = 0; i < 28; ++i) filtro.b[i] = static_cast<unsigned char>(i + 1);
    CEditAPLDplLogica apl;
    apl.SetNomeArqPreVenda(Arq("14.dat"), Arq("15.dat"));
    EXPECT_EQ(apl.GetArquivos(), (std::vector<std::string>{Arq("14.dat"), Arq("15.dat")}));
    apl.SetFiltro(filtro);
    apl.GetFiltro(lido);
    EXPECT_EQ(0, std::memcmp(&filtro, &lido, 28));
    EXPECT_EQ(apl.GetFiltroBytes()[27], 28);
    // The value needs more than 16 bits; a narrower position would come back as 0x2345.
    apl.SetPosicaoAPL(0x12345);
    EXPECT_EQ(apl.GetPosicaoAPL(), 0x12345u);
}

TEST_F(Rubesk, LeRegistroSoInteiro) {
    // One whole record is followed by 10 bytes that cannot make a second one.
    Grava(Arq("14.dat"), std::vector{Cliente(1, "A", "B")}, 10);
    REG_DPL_CLIENTES r{};
    EXPECT_TRUE(CZTJQBaseEditLogica::LeRegistro(Arq("14.dat"), 1, &r, sizeof r));
    EXPECT_EQ(r.lPonteiroCliente, 1u);
    // Record numbers start at 1 here. The failed read of record 2 must also clear the buffer,
    // which still holds pointer 1 from the read before.
    EXPECT_FALSE(CZTJQBaseEditLogica::LeRegistro(Arq("14.dat"), 2, &r, sizeof r));
    EXPECT_EQ(r.lPonteiroCliente, 0u);
    EXPECT_FALSE(CZTJQBaseEditLogica::LeRegistro(Arq("14.dat"), 0, &r, sizeof r));
    EXPECT_EQ(CZTJQBaseEditLogica::LeRegistros<REG_DPL_CLIENTES>(Arq("14.dat")).size(), 1u);
}

// The Qt edits: the label shows the name, the edit the code.
TEST_F(Rubesk, EditsQtMostramCodigoENomeNoRotulo) {
    Grava(Arq("14.dat"), std::vector{Cliente(7, "C007", "João")});
    Grava(Arq("20.dat"), std::vector{Produto(200, "CAMISA", "CAMISA POLO", 1, 0, 2)});
    QWidget janela;
    // The window is the Qt parent of the edit and the label and deletes them when it goes out of
    // scope.
    auto* cliente = new CEditClienteDpl(&janela);
    cliente->setObjectName("1004");
    auto* nome = new QLabel(QStringLiteral("Nome do cliente"), &janela);
    EXPECT_EQ(cliente->GetStatic(), nullptr);
    cliente->SetStatic(nome);
    EXPECT_EQ(cliente->GetStatic(), nome);
    cliente->SetNomeArqClientes(Arq("14.dat"));
    cliente->SetPosicaoCli(7);
    EXPECT_EQ(cliente->text(), QStringLiteral("C007"));
    EXPECT_EQ(nome->text(), QStringLiteral("João"));
    EXPECT_EQ(cliente->objectName(), QStringLiteral("1004"));
    cliente->SetPosicaoCli(0);
    EXPECT_EQ(cliente->text(), QString());
    EXPECT_EQ(nome->text(), QString());

    janela.show();
    cliente->setFocus();
    QTest::keyClicks(cliente, "Jo");
    EXPECT_EQ(cliente->GetTextoDigitado(), "Jo");
    cliente->setText(QStringLiteral("Joã"));  // reaches the logic as CP1252
    EXPECT_EQ(cliente->GetTextoDigitado(), "Joã");
    cliente->setText(QString());
    EXPECT_EQ(cliente->GetTextoDigitado(), "");
    // The edit writes C007 into itself with m_mostrando set, so its textChanged handler does not
    // hand that code back as typed text.
    cliente->SetPosicaoCli(7);  // the control's own code is not typed text
    EXPECT_EQ(cliente->GetTextoDigitado(), "");

    auto* produto = new CEditProdutoDpl(&janela);
    CEditGradeProItensDpl* grades[3] = {new CEditGradeProItensDpl(&janela), new CEditGradeProItensDpl(&janela),
                                        new CEditGradeProItensDpl(&janela)};
    auto* nomeProduto = new QLabel(&janela);
    QLabel* rotulos[3] = {new QLabel("Grade 1:", &janela), new QLabel("Grade 2:", &janela),
                          new QLabel("Grade 3:", &janela)};
    produto->SetNomeArqProduto(Arq("20.dat"), "", "", "", "", "", "");
    // This overload also takes the labels: it attaches the name label and refreshes the captions
    // at once, before a product is set.
    produto->SetaGrade(grades[0], grades[1], grades[2], nomeProduto, rotulos[0], rotulos[1], rotulos[2]);
    EXPECT_EQ(produto->GetStatic(), nomeProduto);
    EXPECT_EQ(produto->GetEditGrade(3), grades[2]);
    EXPECT_EQ(produto->GetRotuloGrade(2), rotulos[1]);
    EXPECT_EQ(produto->GetGrade(1), grades[0]);
    // The captions follow the product's grades 1, 0 and 2, so the middle one is disabled even
    // though no item has been chosen.
    produto->SetPosicaoPro(200);
    EXPECT_EQ(nomeProduto->text(), QStringLiteral("CAMISA POLO"));
    EXPECT_TRUE(rotulos[0]->isEnabled());
    EXPECT_FALSE(rotulos[1]->isEnabled());
    EXPECT_TRUE(rotulos[2]->isEnabled());
}

REG_ROSTAL_PRODUTO_REFERENCIA Referencia(uint32_t produto, const char* referencia) {
    REG_ROSTAL_PRODUTO_REFERENCIA r{};
    r.lPonteiroProduto = produto;
    Copia(r.cReferencia, referencia);
    return r;
}

// Here the three grade arguments are item pointers, not grade numbers: 12, 0 and 31 name the exact
// variation the barcode stands for.
REG_ROSTAL_PRODUTO_REFERENCIA_GRADE ReferenciaGrade(uint32_t produto, uint16_t g1, uint16_t g2, uint16_t g3,
                                                    const char* referencia) {
    REG_ROSTAL_PRODUTO_REFERENCIA_GRADE r{};
    r.lPonteiroProduto = produto;
    r.iGrade1 = g1;
    r.iGrade2 = g2;
    r.iGrade3 = g3;
    Copia(r.cReferencia, referencia);
    return r;
}

// Products 100 (code 789001) and 200 (CAMISA), the barcode of 100 in file
// 21, one of a missing product, and a grade barcode of 200 in file 22.
void GravaProdutos(const std::string& pasta) {
    Grava(pasta + "20.dat", std::vector{Produto(100, "789001", "ARROZ TIPO 1 5KG", 0, 0, 0),
                                        Produto(200, "CAMISA", "CAMISA POLO", 1, 0, 2)});
    Grava(pasta + "21.dat", std::vector{Referencia(100, "7891234567895"), Referencia(999, "7899999999999")});
    Grava(pasta + "22.dat", std::vector{ReferenciaGrade(200, 12, 0, 31, "7890000000017")});
}

TEST_F(Rubesk, ProdutoDigitadoResolvidoPorCodigoOuCodigoDeBarras) {
    GravaProdutos(m_root.path());
    struct Caso {
        const char* digitado;
        uint32_t posicao;
        bool barras;
        const char* codigo;
        const char* nome;
        uint16_t grades[3];
    };
    // Outer spaces, tabs and letter case do not matter, but the whole code must match: "CAMIS"
    // finds nothing. A barcode shows the product's own code, and one with grades brings its items
    // too. A barcode that leads to no product does not turn barcode mode on.
    const Caso casos[] = {
        {"CAMISA", 200, false, "CAMISA", "CAMISA POLO", {0, 0, 0}},
        {"  camisa \t", 200, false, "CAMISA", "CAMISA POLO", {0, 0, 0}},
        {"789001", 100, false, "789001", "ARROZ TIPO 1 5KG", {0, 0, 0}},
        {"7891234567895", 100, true, "789001", "ARROZ TIPO 1 5KG", {0, 0, 0}},
        {" 7890000000017 ", 200, true, "CAMISA", "CAMISA POLO", {12, 0, 31}},
        {"7899999999999", 0, false, "", "", {0, 0, 0}},  // barcode of a missing product
        {"CAMIS", 0, false, "", "", {0, 0, 0}},
        {"", 0, false, "", "", {0, 0, 0}},
        {"   ", 0, false, "", "", {0, 0, 0}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        CEditProdutoDplLogica p;
        p.SetNomeArqProduto(Arq("20.dat"), Arq("21.dat"), Arq("22.dat"), "", "", "", "");
        // Starting from product 100 makes an expected 0 prove that blank or unknown text drops the
        // old product.
        ASSERT_TRUE(p.SetPosicaoPro(100));
        p.SetTextoDigitado(c.digitado);
        // Even an empty text counts as pending; otherwise clearing the field would leave the old
        // product in place.
        EXPECT_TRUE(p.TemDigitadoPendente());
        p.ResolveDigitado();
        EXPECT_FALSE(p.TemDigitadoPendente());
        EXPECT_EQ(p.GetPosicaoPro(), c.posicao);
        EXPECT_EQ(p.IsModoCodigoBarras(), c.barras);
        EXPECT_EQ(p.GetCodigo(), c.codigo);
        EXPECT_EQ(p.GetNome(), c.nome);
        // The typed text is kept as it came, spaces included, although the search used a trimmed
        // form.
        EXPECT_EQ(p.GetTextoDigitado(), c.digitado);
        _REG_POSICAO_PRODUTOPS pos{};
        p.GetPosicaoGrades(pos);
        EXPECT_EQ(pos.iPonteiroItemGrade1, c.grades[0]);
        EXPECT_EQ(pos.iPonteiroItemGrade2, c.grades[1]);
        EXPECT_EQ(pos.iPonteiroItemGrade3, c.grades[2]);
    }
}

TEST_F(Rubesk, SemTextoDigitadoAPosicaoFica) {
    GravaProdutos(m_root.path());
    CEditProdutoDplLogica p;
    p.SetNomeArqProduto(Arq("20.dat"), Arq("21.dat"), Arq("22.dat"), "", "", "", "");
    p.SetTextoDigitado("7891234567895");
    ASSERT_TRUE(p.SetPosicaoPro(200));  // a position set replaces what was typed
    EXPECT_FALSE(p.TemDigitadoPendente());
    // With nothing pending the call must change nothing; resolving the old barcode would move to
    // product 100 and turn barcode mode on.
    p.ResolveDigitado();
    EXPECT_EQ(p.GetPosicaoPro(), 200u);
    EXPECT_FALSE(p.IsModoCodigoBarras());
    // Controls without a resolution keep their position.
    CEditAPLDplLogica a;
    a.SetPosicaoAPL(3);
    a.SetTextoDigitado("X");
    a.ResolveDigitado();
    EXPECT_EQ(a.GetPosicaoAPL(), 3u);
}

// A service's code typed in the field becomes its record number in file 28,
// counted after the file's zero record as the store counts; a record without
// a pointer is not a service.
TEST_F(Rubesk, ServicoDigitadoResolvidoPeloCodigo) {
    // This record has a code but pointer 0, so typing "S0" must find nothing.
    REG_DPL_SERVICOS vazio{}, instalacao{}, frete{};
    Copia(vazio.cCodigo, "S0");
    instalacao.lPonteiroServico = 31;
    Copia(instalacao.cCodigo, "S101");
    Copia(instalacao.cDescricao, "INSTALACAO");
    frete.lPonteiroServico = 32;
    Copia(frete.cCodigo, "FRETE É");
    Copia(frete.cDescricao, "FRETE");
    Grava(Arq("28.dat"), std::vector{vazio, instalacao, frete});
    struct Caso {
        const char* digitado;
        uint32_t registro;
        const char* nome;
    };
    // The expected value is the record number, 1 or 2, and not the pointer, 31 or 32. Accented
    // letters ignore case as well, as "frete é" shows.
    const Caso casos[] = {
        {"S101", 1, "INSTALACAO"}, {"  s101\t", 1, "INSTALACAO"}, {"frete é", 2, "FRETE"},
        {"S0", 0, ""},             {"S10", 0, ""},                 {"", 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        CEditServicoDplLogica s;
        s.SetNomeArqServico(Arq("28.dat"));
        // Each case starts on record 2, so a miss has to reset the position to reach 0.
        s.SetPosicaoSer(2);
        s.SetTextoDigitado(c.digitado);
        s.ResolveDigitado();
        EXPECT_EQ(s.GetPosicaoSer(), c.registro);
        EXPECT_EQ(s.GetNome(), c.nome);
        EXPECT_FALSE(s.TemDigitadoPendente());
        // A typed code that found nothing stays known as such.
        EXPECT_EQ(s.DigitadoSemRegistro(), c.registro == 0 && std::string(c.digitado) != "");
    }
    // The Qt edit resolves when the field is left and shows the code and name.
    CEditServicoDpl edit;
    // The label is destroyed before the edit, which is harmless because the edit holds it through
    // a QPointer that turns null.
    QLabel nome;
    edit.SetNomeArqServico(Arq("28.dat"));
    edit.SetStatic(&nome);
    edit.setText(QStringLiteral("s101"));
    // The events are sent by hand, so no window has to be shown. Leaving by Tab is one of the
    // reasons that make the edit resolve its text.
    QFocusEvent entra(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &entra);
    QFocusEvent sai(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &sai);
    EXPECT_EQ(edit.GetPosicaoSer(), 1u);
    EXPECT_EQ(edit.text(), QStringLiteral("S101"));
    EXPECT_EQ(nome.text(), QStringLiteral("INSTALACAO"));
}

TEST_F(Rubesk, ClienteEVendedorDigitadosResolvidosPeloCodigo) {
    Grava(Arq("14.dat"), std::vector{Cliente(7, "C007", "Maria"), Cliente(9, "ÉDSON", "Edson")});
    REG_DPL_VENDEDORES v{};
    v.iPonteiroVendedor = 12;
    Copia(v.cCodigo, "V12");
    Copia(v.cNome, "Ana");
    Grava(Arq("15.dat"), std::vector{v});
    // The same text is typed into both lookups; each case names at most one record, so the other
    // lookup must end empty.
    struct Caso {
        const char* digitado;
        uint32_t cliente;
        uint16_t vendedor;
    };
    const Caso casos[] = {
        {"C007", 7, 0}, {" c007  ", 7, 0}, {"édson", 9, 0}, {"v12", 0, 12}, {"C0", 0, 0}, {"", 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        CEditClienteDplLogica cli;
        cli.SetNomeArqClientes(Arq("14.dat"));
        // Both lookups start on a real record, so a 0 in the table means that the old position was
        // dropped.
        cli.SetPosicaoCli(9);
        cli.SetTextoDigitado(c.digitado);
        cli.ResolveDigitado();
        EXPECT_EQ(cli.GetPosicaoCli(), c.cliente);
        EXPECT_EQ(cli.GetNome().empty(), c.cliente == 0);
        CEditVendedorDplLogica vend;
        vend.SetNomeArqVendedores(Arq("15.dat"));
        vend.SetPosicaoVend(12);
        vend.SetTextoDigitado(c.digitado);
        vend.ResolveDigitado();
        EXPECT_EQ(vend.GetPosicaoVend(), c.vendedor);
        EXPECT_EQ(vend.GetCodigo(), c.vendedor ? "V12" : "");
    }
}

// The window's filter, installed after the control, already reads the
// resolved position when the field is left.
TEST_F(Rubesk, EditQtResolveAntesDoFiltroDaJanela) {
    GravaProdutos(m_root.path());
    struct Janela : QWidget {
        CEditProdutoDpl* produto = nullptr;
        std::vector<uint32_t> lidas;
        // Records the position the window would read at the moment the focus leaves.
        bool eventFilter(QObject* alvo, QEvent* e) override {
            if (alvo == produto && e->type() == QEvent::FocusOut) lidas.push_back(produto->GetPosicaoPro());
            return QWidget::eventFilter(alvo, e);
        }
    } janela;
    janela.produto = new CEditProdutoDpl(&janela);
    auto* nome = new QLabel(&janela);
    janela.produto->SetNomeArqProduto(Arq("20.dat"), Arq("21.dat"), Arq("22.dat"), "", "", "", "");
    janela.produto->SetStatic(nome);
    // Qt runs the filter installed last first, so at this point the window's filter is ahead of
    // the edit's own.
    janela.produto->installEventFilter(&janela);
    // The focus-in comes first because the edit reinstalls its filter there and gets back ahead of
    // the window's. Without it the window would read the position before the text is resolved.
    auto sai = [&](Qt::FocusReason motivo) {
        QFocusEvent entra(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(janela.produto, &entra);
        QFocusEvent saida(QEvent::FocusOut, motivo);
        QApplication::sendEvent(janela.produto, &saida);
    };
    janela.produto->setText(QStringLiteral("  camisa"));
    sai(Qt::TabFocusReason);
    // One focus-out gives one reading, already 200 and not the 0 from before.
    EXPECT_EQ(janela.lidas, std::vector<uint32_t>{200});
    EXPECT_EQ(janela.produto->text(), QStringLiteral("CAMISA"));
    EXPECT_EQ(nome->text(), QStringLiteral("CAMISA POLO"));

    // Unknown: position 0, name cleared, the typed text stays.
    janela.produto->setText(QStringLiteral("nada"));
    sai(Qt::TabFocusReason);
    EXPECT_EQ(janela.lidas.back(), 0u);
    EXPECT_EQ(janela.produto->text(), QStringLiteral("nada"));
    EXPECT_EQ(nome->text(), QString());

    // Another window taking the focus does not leave the field.
    janela.produto->setText(QStringLiteral("7891234567895"));
    // The edit skips this reason, so the barcode stays pending and the position is still the 0
    // left by "nada".
    sai(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(janela.produto->GetPosicaoPro(), 0u);
    // Enter resolves as well.
    QTest::keyClick(janela.produto, Qt::Key_Return);
    // Enter resolves the barcode left pending above, without a focus change.
    EXPECT_EQ(janela.produto->GetPosicaoPro(), 100u);
    EXPECT_TRUE(janela.produto->IsModoCodigoBarras());
    // A record was found, so its code replaces the barcode on screen.
    EXPECT_EQ(janela.produto->text(), QStringLiteral("789001"));
}

TEST_F(Rubesk, LookupSemF6DeixaATeclaParaAJanela) {
    struct Janela : QWidget {
        int f6 = 0;
        void keyPressEvent(QKeyEvent* e) override {
            // Qt passes a key to the parent when the focused widget ignores it, so this counts the
            // F6 presses that the edit let through.
            if (e->key() == Qt::Key_F6) ++f6;
        }
    } janela;
    auto* apl = new CEditAPLDpl(&janela);
    janela.show();
    apl->setFocus();
    QTest::keyClick(apl, Qt::Key_F6);
    // F6 is in use until the window turns it off, so the edit keeps the first press.
    EXPECT_EQ(janela.f6, 0);
    apl->SetUtilizarF6(false);
    QTest::keyClick(apl, Qt::Key_F6);
    // With F6 turned off the second press reaches the window.
    EXPECT_EQ(janela.f6, 1);
}

}  // namespace
