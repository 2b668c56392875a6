// The per-sale export file and the control letter and number per user.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/testing/TelaVendaFalsa.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "printer/core/Lumeta.h"

namespace {

// Runs ExportaVenda end to end. The fixture lays down a printer, a customer, a coupon with two
// items and one instalment, and an export folder; a test alters what it needs, queues dialog
// answers on the fake screen and exports. The outcome is judged from outside: LeCSV over the text
// from Le for the file, GetInfRegHKey for the stored letter and number, Chamadas for the screen.
// The file name joins serial and coupon number, with "-C" for a cancellation, and the registry key
// ends in the user name, here "ana".
constexpr const char* kChave = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Controle de Vendas\\ana";

// A strict reader: every field quoted, "" inside a field is one quote, fields
// separated by ",", lines by CR LF. Fails the test on anything else.
std::vector<std::vector<std::string>> LeCSV(const std::string& texto) {
    std::vector<std::vector<std::string>> linhas;
    size_t i = 0;
    while (i < texto.size()) {
        std::vector<std::string> campos;
        for (;;) {
            EXPECT_EQ(texto[i], '"') << "at " << i;
            ++i;
            std::string campo;
            for (;;) {
                if (i >= texto.size()) {
                    ADD_FAILURE() << "unterminated field";
                    return linhas;
                }
                if (texto[i] == '"') {
                    // A quote followed by anything but another quote, or by the end of the text,
                    // closes the field. The file text "a""b" reads as a"b.
                    if (i + 1 < texto.size() && texto[i + 1] == '"') {
                        campo += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                campo += texto[i++];
            }
            campos.push_back(campo);
            // Here i may equal the size: texto[i] is then the terminating zero and substr gives an
            // empty string, so a last line without CR LF fails the check instead of reading past
            // the end.
            if (texto[i] == ',') {
                ++i;
                continue;
            }
            EXPECT_EQ(texto.substr(i, 2), "\r\n");
            i += 2;
            break;
        }
        linhas.push_back(campos);
    }
    return linhas;
}

// Binary mode keeps CR LF as written, which LeCSV insists on. A file that cannot be opened reads
// as empty text, the same as an empty file.
std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

class ExportaVendaTeste : public LojaLocalTeste {
protected:
    void SetUp() override {
        LojaLocalTeste::SetUp();
        // The tests append file names directly, so the path must end in a slash.
        m_pasta = m_root.path() + "exporta/";
        std::filesystem::create_directories(m_pasta);
        m_app->SetPastaExportacao(m_pasta);
        std::strcpy(m_controle.cCodigoEmpresa, kEmpresa);
        std::strcpy(m_controle.cNomeUsuario, "ana");
        REG_DPL_ECF ecf{};
        // Same pointer as m_cupom.iPonteiroECF below; through it the export finds the serial
        // BE0123 that starts the file name.
        ecf.lPonteiroECF = 3;
        std::strcpy(ecf.cNumeroSerie, "BE0123");
        m_ecfs = {ecf};
        EscreveArquivo(Caminho(ARQ_DPL_ECF), m_ecfs);
        REG_DPL_CLIENTES cliente{};
        // m_cupom leaves lPonteiroCliente at 0, so the customer columns stay empty until a test
        // points it at 7.
        cliente.lPonteiroCliente = 7;
        std::strcpy(cliente.cCodigo, "C7");
        std::strcpy(cliente.cNome, "JOAO \"ZE\"\r\nSILVA");
        std::strcpy(cliente.cCPF_CNPJ, "123");
        EscreveArquivo(Caminho(ARQ_DPL_CLIENTES), std::vector<REG_DPL_CLIENTES>{cliente});

        m_cupom.iDataEmissao = MontaDMA(14, 12, 2026);
        // Hours, minutes and seconds as decimal digits: 93005 is exported as 09:30:05.
        m_cupom.lHoraEmissao = 93005;
        m_cupom.lNumeroCupom = 123;
        m_cupom.iPonteiroECF = 3;
        m_cupom.vValorTotal = 123456700;   // 12.345,67
        // 12.345,6789 would round to 12.345,68; the expected coupon line has no such amount, so a
        // rounded value would show.
        m_cupom.vValorRecebido = 123456789;
        REG_DPL_CX_CI produto{};
        produto.vQuantidade = 12345;       // 1,2345 -> 1,234
        produto.vValorUnitario = 100000;
        // Four implied decimals: 123400 is exported as 12,34.
        produto.vValorFinalVenda = 123400;
        produto.vAliquota = 180000;        // 18 % -> 1.800,00
        produto.cSitTributariaECF = 'F';
        // The service copies the product's amounts, so the two item lines differ only in line
        // number, type, grade columns, tax text and status.
        REG_DPL_CX_CI servico = produto;
        servico.cTipo = 1;
        servico.cSitTributariaECF = 'X';
        servico.cCancelado = 1;
        m_itens = {produto, servico};
        REG_DPL_CX_CP parcela{};
        parcela.vValorParcela = 123456700;
        parcela.iDataVencimento = MontaDMA(1, 2, 2027);
        m_parcelas = {parcela};
    }

    std::string m_pasta;
    REG_DPL_CONTROLE m_controle{};
    // Kept as a member so that a test can change the serial and write the file again.
    std::vector<REG_DPL_ECF> m_ecfs;
    REG_DPL_CX_CC m_cupom{};
    std::vector<REG_DPL_CX_CI> m_itens;
    std::vector<REG_DPL_CX_CP> m_parcelas;
    CTelaVendaFalsa m_tela;
};

TEST_F(ExportaVendaTeste, PrimeiraVezPropoeAEUmECampos) {
    // Answers are used in the order the export asks, letter first and number second. Each holds
    // whether the dialog was confirmed and the text it gave back.
    m_tela.respostasAuxiliar = {{true, "A"}, {true, "1"}};
    CVendaroPagamento pagamento(m_tela, m_controle);
    ASSERT_TRUE(pagamento.ExportaVenda(m_cupom, m_itens, m_parcelas, false));
    EXPECT_EQ(m_tela.valoresPropostos, (std::vector<std::string>{"A", "1"}));
    const auto linhas = LeCSV(Le(m_pasta + "BE0123-123.txt"));
    // One line for the coupon, one for each of the two items and one for the instalment.
    ASSERT_EQ(linhas.size(), 4u);
    // Letter and number joined by a hyphen come first and make this a line of 20 fields.
    EXPECT_EQ(linhas[0], (std::vector<std::string>{"A-1", "14/12/26", "09:30:05", "123", "", "", "", "", "",
                                                   "12.345,67", "0,00", "0,00", "0,00", "12.345,67", "2", "Normal",
                                                   "BE0123", "", "", "1"}));
    EXPECT_EQ(linhas[1], (std::vector<std::string>{"1", "Produto", "", "", "0", "", "0", "", "0", "", "", "",
                                                   "10,00", "0,00", "1,234", "12,34", "1.800,00",
                                                   "Substituição Tributária", "Normal"}));
    // A service has empty grade columns where a product without grades shows 0. The tax code 'X'
    // gives no text, so that column is empty too.
    EXPECT_EQ(linhas[2], (std::vector<std::string>{"2", "Serviço", "", "", "", "", "", "", "", "", "", "", "10,00",
                                                   "0,00", "1,234", "12,34", "1.800,00", "", "Cancelado"}));
    EXPECT_EQ(linhas[3], (std::vector<std::string>{"1", "01/02/27", "12.345,67", "0,00", "", ""}));
    std::string valor;
    // The confirmed number is kept under the user's key, ready for the next sale.
    ASSERT_TRUE(GetInfRegHKey(HKEY_LOCAL_MACHINE, kChave, "Numero", &valor));
    EXPECT_EQ(valor, "1");
}

TEST_F(ExportaVendaTeste, NumeroGuardadoAvancaEDialogosCancelados) {
    ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChave, "Numero", "41"));
    m_tela.respostasAuxiliar = {{true, "A"}, {true, "42"}};
    CVendaroPagamento pagamento(m_tela, m_controle);
    ASSERT_TRUE(pagamento.ExportaVenda(m_cupom, m_itens, m_parcelas, false));
    // The registry holds the last number used, so 41 leads to a proposal of 42. No letter is
    // stored yet, and A is proposed.
    EXPECT_EQ(m_tela.valoresPropostos, (std::vector<std::string>{"A", "42"}));
    EXPECT_EQ(LeCSV(Le(m_pasta + "BE0123-123.txt"))[0][0], "A-42");
    std::string valor;
    ASSERT_TRUE(GetInfRegHKey(HKEY_LOCAL_MACHINE, kChave, "Numero", &valor));
    EXPECT_EQ(valor, "42");

    // Only the letter cancelled: "-" and the number; the letter stays.
    m_tela.respostasAuxiliar = {{false, "Z"}, {true, "43"}};
    // Cleared so that the comparison below sees the proposals of the second export only.
    m_tela.valoresPropostos.clear();
    ASSERT_TRUE(pagamento.ExportaVenda(m_cupom, m_itens, m_parcelas, false));
    EXPECT_EQ(m_tela.valoresPropostos, (std::vector<std::string>{"A", "43"}));
    // The coupon goes to the same file name again, so this also shows that the earlier content was
    // replaced. The Z of the cancelled dialog is used nowhere.
    EXPECT_EQ(LeCSV(Le(m_pasta + "BE0123-123.txt"))[0][0], "-43");
    ASSERT_TRUE(GetInfRegHKey(HKEY_LOCAL_MACHINE, kChave, "Letra", &valor));
    EXPECT_EQ(valor, "A");

    // Both cancelled: an empty field, nothing stored.
    m_tela.respostasAuxiliar = {{false, "B"}, {false, "99"}};
    ASSERT_TRUE(pagamento.ExportaVenda(m_cupom, m_itens, m_parcelas, false));
    // The field is written empty, not left out: without it the first column would be the date
    // 14/12/26.
    EXPECT_EQ(LeCSV(Le(m_pasta + "BE0123-123.txt"))[0][0], "");
    ASSERT_TRUE(GetInfRegHKey(HKEY_LOCAL_MACHINE, kChave, "Numero", &valor));
    // 99 came from a cancelled dialog, so the 43 confirmed before it stays.
    EXPECT_EQ(valor, "43");
}

TEST_F(ExportaVendaTeste, CanceladaSemDialogosComClienteComAspasEQuebras) {
    m_cupom.lPonteiroCliente = 7;
    m_cupom.cStatus = 1;
    CVendaroPagamento pagamento(m_tela, m_controle);
    // The last argument selects the cancellation export: no dialogs, the "-C" name and no control
    // field, which puts the coupon columns one place earlier than in a normal sale.
    ASSERT_TRUE(pagamento.ExportaVenda(m_cupom, m_itens, m_parcelas, true));
    EXPECT_TRUE(m_tela.Chamadas("ControleAuxiliar").empty());
    EXPECT_FALSE(std::filesystem::exists(m_pasta + "BE0123-123.txt"));
    const auto linhas = LeCSV(Le(m_pasta + "BE0123-123-C.txt"));
    ASSERT_EQ(linhas[0].size(), 19u);   // no control field
    EXPECT_EQ(linhas[0][0], "14/12/26");
    EXPECT_EQ(linhas[0][3], "C7");
    // CR and LF each become a space, hence the two before SILVA. The quotes are doubled in the
    // file and single again after LeCSV.
    EXPECT_EQ(linhas[0][4], "JOAO \"ZE\"  SILVA");
    EXPECT_EQ(linhas[0][5], "123");
    EXPECT_EQ(linhas[0][14], "Cancelado");

    m_tela.respostasAuxiliar = {{true, "A"}, {true, "1"}};
    // With false the plain name and the control field come back although cStatus is still 1: the
    // argument decides both, not the coupon.
    ASSERT_TRUE(pagamento.ExportaVenda(m_cupom, m_itens, m_parcelas, false));
    EXPECT_EQ(LeCSV(Le(m_pasta + "BE0123-123.txt"))[0].size(), 20u);
}

// A customer whose code, name and document fill their fields to the last
// byte (no zero after them): each column holds its own field only.
TEST_F(ExportaVendaTeste, CamposCheiosDoClienteNaoInvademOSeguinte) {
    REG_DPL_CLIENTES cliente{};
    cliente.lPonteiroCliente = 7;
    // The whole array is filled, so a reader that looks for a zero byte would run on into the
    // bytes behind the field.
    std::memset(cliente.cCodigo, 'C', sizeof cliente.cCodigo);
    std::memset(cliente.cNome, 'N', sizeof cliente.cNome);
    std::memset(cliente.cCPF_CNPJ, '9', sizeof cliente.cCPF_CNPJ);
    std::strcpy(cliente.cEndereco, "RUA A");
    // Takes the place of the customer 7 written by SetUp.
    EscreveArquivo(Caminho(ARQ_DPL_CLIENTES), std::vector<REG_DPL_CLIENTES>{cliente});
    m_cupom.lPonteiroCliente = 7;
    CVendaroPagamento pagamento(m_tela, m_controle);
    ASSERT_TRUE(pagamento.ExportaVenda(m_cupom, m_itens, m_parcelas, true));
    const auto linhas = LeCSV(Le(m_pasta + "BE0123-123-C.txt"));
    ASSERT_EQ(linhas[0].size(), 19u);
    // 12, 52 and 20 are the full field sizes: the text must arrive neither cut short nor run on.
    EXPECT_EQ(linhas[0][3], std::string(12, 'C'));
    EXPECT_EQ(linhas[0][4], std::string(52, 'N'));
    EXPECT_EQ(linhas[0][5], std::string(20, '9'));
}

TEST_F(ExportaVendaTeste, SemPastaEhFalsoSemDialogo) {
    m_app->SetPastaExportacao("");
    CVendaroPagamento pagamento(m_tela, m_controle);
    // Without a folder there is no export, and false comes back with no call to the screen. The
    // refusals and write failures tested below return true, so true does not mean that a file
    // exists.
    EXPECT_FALSE(pagamento.ExportaVenda(m_cupom, m_itens, m_parcelas, false));
    EXPECT_TRUE(m_tela.Chamadas().empty());
}

TEST_F(ExportaVendaTeste, SerieOuUsuarioQueSaemDaPastaRecusam) {
    // Two bad serials and two bad user names, each with a good partner, so that either one alone
    // must stop the export.
    for (const auto& [serie, usuario] : {std::pair{"../x", "ana"}, std::pair{"BE0123", "a\\b"},
                                         std::pair{"a/b", "ana"}, std::pair{"BE0123", ".."}}) {
        std::strcpy(m_ecfs[0].cNumeroSerie, serie);
        EscreveArquivo(Caminho(ARQ_DPL_ECF), m_ecfs);
        std::strcpy(m_controle.cNomeUsuario, usuario);
        // A new screen for each pair, so the counts below concern that pair alone.
        CTelaVendaFalsa tela;
        tela.respostasAuxiliar = {{true, "A"}, {true, "1"}};
        CVendaroPagamento pagamento(tela, m_controle);
        EXPECT_TRUE(pagamento.ExportaVenda(m_cupom, m_itens, m_parcelas, false));
        // The refusal comes before the dialogs: the operator sees one text and is not asked for a
        // letter or number.
        EXPECT_TRUE(tela.Chamadas("ControleAuxiliar").empty());
        EXPECT_EQ(tela.Chamadas("ExibeTextoOperadorTEF").size(), 1u);
        EXPECT_TRUE(std::filesystem::is_empty(m_pasta)) << serie;
        // From exporta/, the serial "../x" would lead to x-123.txt in the root folder.
        EXPECT_FALSE(std::filesystem::exists(m_root.path() + "x-123.txt"));
        std::string valor;
        // Cuts the three letters of "ana" off kChave and adds this user's name, giving the key
        // that an accepted name would have used.
        EXPECT_FALSE(GetInfRegHKey(HKEY_LOCAL_MACHINE, std::string(kChave, std::strlen(kChave) - 3) + usuario,
                                   "Numero", &valor));
        EXPECT_FALSE(GetInfRegHKey(HKEY_LOCAL_MACHINE, kChave, "Numero", &valor));
    }
}

TEST_F(ExportaVendaTeste, GravacaoQueFalhaNaoDeixaArquivoEAvisa) {
    const std::string aviso = "ExibeTextoOperadorTEF 3000 Não foi possível gravar o arquivo de exportação da venda.";
    // The final name is taken by a folder: the rename fails, the temporary goes.
    std::filesystem::create_directories(m_pasta + "BE0123-123.txt");
    m_tela.respostasAuxiliar = {{true, "A"}, {true, "1"}};
    CVendaroPagamento pagamento(m_tela, m_controle);
    EXPECT_TRUE(pagamento.ExportaVenda(m_cupom, m_itens, m_parcelas, false));
    // The one entry is the folder standing at the final name; a second would be a temporary left
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_pasta), std::filesystem::directory_iterator()), 1);
    EXPECT_TRUE(std::filesystem::is_empty(m_pasta + "BE0123-123.txt"));
    EXPECT_EQ(m_tela.Chamadas("ExibeTextoOperadorTEF"), std::vector<std::string>{aviso});

    // The folder is a plain file: nothing can be created in it.
    std::ofstream(m_root.path() + "simples") << "x";
    m_app->SetPastaExportacao(m_root.path() + "simples");
    // A second screen, so that the single notice expected below belongs to this export.
    CTelaVendaFalsa tela;
    tela.respostasAuxiliar = {{true, "A"}, {true, "2"}};
    CVendaroPagamento outro(tela, m_controle);
    EXPECT_TRUE(outro.ExportaVenda(m_cupom, m_itens, m_parcelas, false));
    EXPECT_EQ(tela.Chamadas("ExibeTextoOperadorTEF"), std::vector<std::string>{aviso});
    // The file standing where the folder should be keeps its content.
    EXPECT_EQ(Le(m_root.path() + "simples"), "x");
}

TEST(AspasCampo, DobraAspasEApagaQuebras) {
    // An empty field still gets its pair of quotes, which keeps the columns in place.
    EXPECT_EQ(CVendaroPagamento::AspasCampo(""), "\"\"");
    EXPECT_EQ(CVendaroPagamento::AspasCampo("a\"b\r\nc"), "\"a\"\"b  c\"");
}

// Links planted at the names a temporary file of the export could have had:
// their target stays as it was, and the export lands in its own file.
TEST_F(ExportaVendaTeste, LigacaoPlantadaNoNomeTemporarioNaoEhSeguida) {
    const std::string alvo = m_root.path() + "alvo.txt";
    // The unnamed stream closes at the end of the statement, so the text is in the file before the
    // export runs.
    std::ofstream(alvo) << "intocado";
    for (const char* nome : {".BE0123-123.txt.tmp", "BE0123-123.txt.tmp"})
        std::filesystem::create_symlink(alvo, m_pasta + nome);
    m_tela.respostasAuxiliar = {{true, "A"}, {true, "1"}};
    CVendaroPagamento pagamento(m_tela, m_controle);
    ASSERT_TRUE(pagamento.ExportaVenda(m_cupom, m_itens, m_parcelas, false));
    EXPECT_EQ(Le(alvo), "intocado");
    // symlink_status looks at the entry itself; status would follow a link and could report its
    // target as a regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(m_pasta + "BE0123-123.txt")));
    EXPECT_EQ(LeCSV(Le(m_pasta + "BE0123-123.txt"))[0][0], "A-1");
}

// Items naming products, grades and price tables, some more than once and
// some missing: each line carries its own item's records (written here),
// a missing one as empty fields, whatever the order the records are read in.
TEST_F(ExportaVendaTeste, ItensComProdutosGradesETabelas) {
    // Writes text at a byte offset of a record without a closing zero. The records come zeroed
    // from their vectors, and that ends the text.
    auto Poe = [](auto& registro, size_t deslocamento, const char* texto) {
        std::memcpy(reinterpret_cast<char*>(&registro) + deslocamento, texto, std::strlen(texto));
    };
    // Product 7 stands before 3, so a lookup cannot count on the file being in pointer order.
    std::vector<REG_DPL_PRODUTOS> produtos(2);
    produtos[0].lPonteiroProduto = 7;
    std::strcpy(produtos[0].cCodigo, "P7");
    std::strcpy(produtos[0].cDescricao, "ARROZ 5KG");
    produtos[1].lPonteiroProduto = 3;
    std::strcpy(produtos[1].cCodigo, "P3");
    std::strcpy(produtos[1].cDescricao, "FEIJAO");
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS), produtos);
    std::vector<REG_DPL_GRADES_PRO> grades(1);
    grades[0].iIdentificador2 = 4;
    Poe(grades[0], 10, "AZUL");
    EscreveArquivo(Caminho(ARQ_DPL_GRADES_PRO), grades);
    std::vector<REG_DPL_TAB_PRECO> tabelas(2);
    tabelas[0].iPonteiroTabela = 1;
    std::strcpy(tabelas[0].cDescricao, "VAREJO");
    Poe(tabelas[0], 14, "T1");
    tabelas[1].iPonteiroTabela = 2;
    std::strcpy(tabelas[1].cDescricao, "ATACADO");
    Poe(tabelas[1], 14, "T2");
    EscreveArquivo(Caminho(ARQ_DPL_TAB_PRECO_PRO), tabelas);

    // A copy of the fixture's product, so the last seven columns are the same for each item and
    // can be shared through fim.
    REG_DPL_CX_CI base = m_itens[0];
    auto item = [&](int32_t produto, uint16_t grade1, uint16_t grade2, uint16_t tabela) {
        REG_DPL_CX_CI i = base;
        i.lPonteiroProduto = produto;
        i.iPonteiroItemGrade1 = grade1;
        i.iPonteiroItemGrade2 = grade2;
        i.iPonteiroTabelaPrecos = tabela;
        return i;
    };
    // Product 7, grade 4 and table 2 are each asked for twice; grade 5, product 8 and table 9 have
    // no record.
    const std::vector<REG_DPL_CX_CI> itens = {item(7, 4, 0, 2), item(3, 0, 0, 2), item(7, 4, 5, 1), item(8, 0, 0, 9)};
    m_tela.respostasAuxiliar = {{true, "A"}, {true, "1"}};
    CVendaroPagamento pagamento(m_tela, m_controle);
    ASSERT_TRUE(pagamento.ExportaVenda(m_cupom, itens, m_parcelas, false));
    const auto linhas = LeCSV(Le(m_pasta + "BE0123-123.txt"));
    // One coupon line, four item lines and one instalment line.
    ASSERT_EQ(linhas.size(), 6u);
    const std::vector<std::string> fim = {"10,00", "0,00", "1,234", "12,34", "1.800,00", "Substituição Tributária",
                                          "Normal"};
    auto esperada = [&](std::vector<std::string> l) {
        l.insert(l.end(), fim.begin(), fim.end());
        return l;
    };
    EXPECT_EQ(linhas[1], esperada({"1", "Produto", "P7", "ARROZ 5KG", "4", "AZUL", "0", "", "0", "", "ATACADO",
                                   "T2"}));
    EXPECT_EQ(linhas[2], esperada({"2", "Produto", "P3", "FEIJAO", "0", "", "0", "", "0", "", "ATACADO", "T2"}));
    // The item names grade 5 as its second grade, yet the column shows 0: a pointer without a
    // record is not copied to the file.
    EXPECT_EQ(linhas[3], esperada({"3", "Produto", "P7", "ARROZ 5KG", "4", "AZUL", "0", "", "0", "", "VAREJO",
                                   "T1"}));
    // With product and table both missing, the line is still written and keeps its amounts.
    EXPECT_EQ(linhas[4], esperada({"4", "Produto", "", "", "0", "", "0", "", "0", "", "", ""}));
}
