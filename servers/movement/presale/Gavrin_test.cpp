// The program Gavrin, started on demand, with the master-data server Tabrin
// (and a fake cash server behind it) and the embedded central database.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <soci/soci.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComAtivacao.h"
#include "servers/master/ZTJQ_Mestre.h"
#include "servers/master/testing/CaixaFalso.h"
#include "servers/master/testing/SessaoCaixaTeste.h"
#include "servers/master/testing/TabrinTeste.h"
#include "servers/movement/presale/APLBase.h"
#include "servers/movement/presale/ZTJQ_APL.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "suite/dunmar/ConexaoGavrin.h"
#include "suite/felvor/testing/LePdf.h"

namespace {

// Fixture for the tests through the real server programs. SetUp builds the world in a fixed order:
// company folder, database rows, an open session, the registered programs, then the master record.
// Each test then starts its own client connection with m_sessao.
class Gavrin : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO empresa (codigo) VALUES ('LOJA')";
        base.Sessao() << "INSERT INTO filial (empresa, codigo, nome, uf) VALUES ('LOJA', 1, 'Matriz', 'SP')";
        // The tests work as branch 1, so its row and its period row go in before any server is
        // asked for anything.
        base.Sessao() << "INSERT INTO filial_periodo (empresa, filial, periodo_inicial, periodo_final)"
                         " VALUES ('LOJA', 1, 9500, 9600)";
        // A fatal assertion inside a helper only leaves that helper. This wrapper makes SetUp stop
        // too, instead of going on without a session number.
        ASSERT_NO_FATAL_FAILURE(AbreSessaoCaixa(base, "LOJA", &m_sessao));
        // Both variables are set before the first activation below, and TearDown takes them back
        // so that they do not stay set in the test process for later tests.
        setenv("ZT_COM_IDLE_MS", "300", 1);
        setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
        ASSERT_EQ(RegistraServidor(InfoCaixaFalso(), ProgramaCaixaFalso()), S_OK);
        ASSERT_EQ(RegistraServidor(InfoTabrin(), ZtBinDir() + "Tabrin"), S_OK);
        // The registration names the program to start for the class, so it has to come before the
        // CoCreateInstance calls that ask for a local server.
        ASSERT_EQ(RegistraServidor(InfoGavrin(), ZtBinDir() + "Gavrin"), S_OK);
        // The master record: start of the system and default payment form.
        std::unique_ptr<IZTJQ_Mestre> mestre;
        ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &mestre), S_OK);
        mestre->Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre);
        _REG_JQ_MESTREPS r{};
        // The first day lies before the clock's 31 July 2014. A search that starts at this day
        // therefore reaches the pre-sales the tests store.
        r.iDataInicialSistema = MontaDMA(1, 6, 2014);
        r.iPonteiroFormaPgtoPadrao = 6;
        ASSERT_EQ(mestre->Grava(r), S_OK);
    }
    void TearDown() override {
        unsetenv("ZT_COM_IDLE_MS");
        unsetenv("ZT_COM_EXIT_PAUSE_MS");
    }

    // The fixed day decides the expected values below: the month in the keys, the file name
    // JQAP0714.DAT and the printing date. Changing it means changing those too.
    ZTClockOverrideRegistro m_relogio{31, 7, 2014, 10, 0};
    std::string m_pasta;
    // Filled by AbreSessaoCaixa in SetUp and passed to each Inicializa, as well as to the client
    // processes of the concurrency test.
    int32_t m_sessao = 0;
};

TEST_F(Gavrin, ClienteIniciaOServidorPelaConexao) {
    {
        // The inner block releases this directly created interface before the connection object
        // below makes its own.
        std::unique_ptr<IZTJQ_APL> apl;
        ASSERT_EQ(CoCreateInstance<IZTJQ_APL>(CLSID_ZTJQ_APL, nullptr, CLSCTX_LOCAL_SERVER, &apl), S_OK);
        // 1306 is not kCompilacaoAPL, so the call is refused before the company and the session
        // are looked at.
        EXPECT_EQ(apl->Inicializa("LOJA", 1, m_sessao, 1306), static_cast<HRESULT>(0x8004075Eu));
        tagREG_JQ_APLPS r{};
        // The refused Inicializa left the object without a company, which is why a plain read is
        // turned away as well.
        EXPECT_EQ(apl->LerPreVenda(1, &r), static_cast<HRESULT>(0x8004081Bu));
        // The build number is right this time, but the session number is one past the opened one.
        // The answer is the standard access-denied code.
        EXPECT_EQ(apl->Inicializa("LOJA", 1, m_sessao + 1, kCompilacaoAPL), static_cast<HRESULT>(0x80070005u));
    }
    CConexaoGavrin conexao;
    ASSERT_EQ(conexao.Inicializa("LOJA", 1, m_sessao), S_OK);
    IZTJQ_APL* apl = conexao.GetInterface();
    tagREG_JQ_APLPS r{};
    r.iPonteiroFilial = 1;
    r.iPonteiroECF = 2;
    // The item count is a field of its own and does not follow the vector's size, so both are set
    // to 1.
    r.iQtdItens = 1;
    r.pRegItensAPLps.resize(1);
    // Quantities carry four decimals: 10000 is one unit.
    r.pRegItensAPLps[0].vQuantidade = 10000;
    uint32_t chave = 0;
    ASSERT_EQ(apl->GravarPreVenda(0, r, &chave), S_OK);
    // The low 12 bits of a key hold the month and year, here July 2014 from the clock.
    // NumeroDaChaveMA gives the number part.
    EXPECT_EQ(chave & 0xFFFu, MontaMA(7, 2014));
    tagREG_JQ_APLPS lido{};
    ASSERT_EQ(apl->LerPreVenda(chave, &lido), S_OK);
    // The company folder is new, so the branch has no earlier number and counting starts at 1.
    EXPECT_EQ(lido.lNumeroSeqAPL, 1u);
    ASSERT_EQ(lido.pRegItensAPLps.size(), 1u);
    // The client left this field at zero; the value read back was filled in while storing.
    EXPECT_EQ(lido.pRegItensAPLps[0].lPonteiroAPL, 1);
    // The search starts at the master record's first day.
    tagREG_JQ_CHAVESPS chaves;
    ASSERT_EQ(apl->BuscarChaves(&chaves), S_OK);
    EXPECT_EQ(chaves.pulChaves, std::vector<uint32_t>{chave});
    std::vector<tagREG_JQ_APLPS> varios;
    // The count says 2 and the vector holds one key. The mismatch is refused before the output
    // vector is touched.
    EXPECT_EQ(apl->LerChaves(2, {chave}, &varios), static_cast<HRESULT>(0x8004081Au));
    ASSERT_EQ(apl->LerChaves(1, {chave}, &varios), S_OK);
    EXPECT_EQ(varios.size(), 1u);
    EXPECT_EQ(apl->CancelarPreVenda(chave), S_OK);
    ASSERT_EQ(apl->LerPreVenda(chave, &lido), S_OK);
    // Cancelling does not remove the record: it can still be read under the same key, now with
    // status 2.
    EXPECT_EQ(lido.cStatus, 2);
}

// Two clients through Gavrin and two with store objects of their own number
// pre-sales of branches 1 and 2 at the same time.
TEST_F(Gavrin, QuatroProcessosDoisPeloServidor) {
    constexpr int kPorProcesso = 300;
    std::vector<pid_t> filhos;
    for (int k = 0; k < 4; ++k) {
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string programa = ZtBinDir() + "zt_gavrin_grava";
            const std::string n = std::to_string(kPorProcesso), sessao = std::to_string(m_sessao);
            // The session argument tells the two kinds of client apart: processes 0 and 1 get it,
            // 2 and 3 do not.
            if (k < 2)
                execl(programa.c_str(), programa.c_str(), "LOJA", n.c_str(), sessao.c_str(), static_cast<char*>(nullptr));
            else
                execl(programa.c_str(), programa.c_str(), "LOJA", n.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. The child must not fall back into the test's loop,
            // and _exit ends it without running the parent's exit handlers; code 127 then fails
            // the check below.
            _exit(127);
        }
        filhos.push_back(pid);
    }
    // The files are read only after the four writers have ended, so the sizes and contents below
    // are final.
    for (pid_t p : filhos) {
        int status = 0;
        waitpid(p, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string j = ConteudoArquivo(m_pasta + "JQSEQAPL.DAT");
    // Record 0 is not a number entry, hence the + 1: 1200 allocations give 1201 records of 16
    // bytes, 19216 bytes.
    ASSERT_EQ(j.size(), size_t(4 * kPorProcesso + 1) * 16);
    // Next number expected for each branch, indexed by the branch itself; slot 0 is not used.
    std::vector<uint32_t> proximo(3, 1);
    for (int p = 1; p <= 4 * kPorProcesso; ++p) {
        const uint16_t filial = LeCampo<uint16_t>(j, size_t(p) * 16 + 12);
        ASSERT_TRUE(filial == 1 || filial == 2);
        // Within a branch the numbers must rise by one in journal order. After 1 and 2 only 3
        // passes, so a repeated, skipped or swapped number fails here.
        EXPECT_EQ(LeCampo<uint32_t>(j, size_t(p) * 16), proximo[filial]++);
    }
    // Two writers' worth of numbers per branch is 600, which leaves 601 as the next one.
    EXPECT_EQ(proximo[1], uint32_t(2 * kPorProcesso + 1));
    EXPECT_EQ(proximo[2], uint32_t(2 * kPorProcesso + 1));
    // Every header holds one of those numbers.
    EXPECT_EQ(ConteudoArquivo(m_pasta + "JQAP0714.DAT").size(), size_t(4 * kPorProcesso + 1) * 168);
}

}  // namespace

namespace {

// The reports through the program: the PDF needs the program's own Qt
// application object.
TEST_F(Gavrin, RelatoriosPeloServidor) {
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios", ZtSourceDir() + "data/Relatorios/");
    const std::string saida = m_root.path() + "relatorios/LOJA/";
    std::filesystem::create_directories(saida);
    {
        // The row is inserted in a block of its own, so the test's database object is gone before
        // the connection is made.
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO produto (empresa, ponteiro, codigo, descricao, unidade) VALUES"
                         " ('LOJA', 40, '1040', 'Camiseta', 'UN')";
    }
    CConexaoGavrin conexao;
    ASSERT_EQ(conexao.Inicializa("LOJA", 1, m_sessao), S_OK);
    IZTJQ_APL* apl = conexao.GetInterface();
    tagREG_JQ_APLPS r{};
    r.iPonteiroFilial = 1;
    r.iPonteiroECF = 2;
    r.iQtdItens = 1;
    r.pRegItensAPLps.resize(1);
    r.pRegItensAPLps[0].vQuantidade = 10000;
    // Ties the item to the product row inserted above; the list at the end finds the name Camiseta
    // through it.
    r.pRegItensAPLps[0].regPosProduto.lPonteiroProduto = 40;
    uint32_t chave = 0;
    ASSERT_EQ(apl->GravarPreVenda(0, r, &chave), S_OK);
    // The report takes the month and the number as separate arguments, so the key is split here.
    const int32_t posicao = static_cast<int32_t>(NumeroDaChaveMA(chave));
    ASSERT_EQ(apl->GeraRelatorioAPL(saida + "apl.pdf", "Pre-venda", "Loja", MontaMA(7, 2014), posicao), S_OK);
    // rfind with position 0 looks only at the start of the file, and the result 0 means the file
    // begins with the PDF mark.
    EXPECT_EQ(ConteudoArquivo(saida + "apl.pdf").rfind("%PDF", 0), 0u);
    tagREG_JQ_APLPS lido{};
    ASSERT_EQ(apl->LerPreVenda(chave, &lido), S_OK);
    // Printing also writes to the stored pre-sale: it now carries the clock's day as its printing
    // date.
    EXPECT_EQ(lido.iDataImpressao, MontaDMA(31, 7, 2014));
    ASSERT_EQ(apl->CancelarPreVenda(chave), S_OK);
    const DMA dia = MontaDMA(31, 7, 2014);
    // First and last day are the same, the day the pre-sale was stored. The list must still name
    // its product after the cancellation.
    ASSERT_EQ(apl->GeraRelatorioPreVendas(dia, dia, 0, saida + "l.csv", "Canceladas", "Loja"), S_OK);
    EXPECT_NE(ConteudoArquivo(saida + "l.csv").find("Camiseta"), std::string::npos);
}

}  // namespace

namespace {

// Money as the print writes it ("2.469,13") in cents; -1 when it is no such text.
int64_t CentavosImpressos(const std::string& texto) {
    int64_t v = 0;
    // `depois` is -1 until the comma and then counts the digits after it, so "2.469,13" ends as
    // 246913 with `depois` at 2.
    int digitos = 0, depois = -1;
    for (char c : texto) {
        if (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
            ++digitos;
            if (depois >= 0) ++depois;
        } else if (c == ',' && depois < 0) {
            // A second comma finds `depois` already at 0 or more, misses this branch and makes the
            // text invalid. Dots are skipped wherever they stand.
            depois = 0;
        } else if (c != '.') {
            return -1;
        }
    }
    // Exactly two decimals are required: "12" and "1,5" both give -1.
    return digitos > 0 && depois == 2 ? v : -1;
}

// A customer's pre-sale of three products as a client stores it: its lines
// to four decimals (8,9412 + 4,8765 + 2.469,1350 = 2.482,9527) under the
// total rounded to the cent, 2.482,95. Printed through Gavrin to `pdf`.
class GavrinImpressao : public Gavrin {
protected:
    // Returns void because the ASSERT macros need it. Callers wrap it in ASSERT_NO_FATAL_FAILURE,
    // or they would go on to read a PDF that was not made.
    void Imprime(const std::string& pdf) {
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios",
                            ZtSourceDir() + "data/Relatorios/");
        {
            CBaseCentral base;
            ASSERT_TRUE(base.Abre());
            base.Sessao() << "INSERT INTO produto (empresa, ponteiro, codigo, descricao, unidade) VALUES"
                             " ('LOJA', 40, '1040', 'Camiseta', 'UN'), ('LOJA', 41, '1041', 'Meia', 'PR'),"
                             " ('LOJA', 42, '1042', 'Casaco de couro', 'UN')";
        }
        CConexaoGavrin conexao;
        ASSERT_EQ(conexao.Inicializa("LOJA", 1, m_sessao), S_OK);
        IZTJQ_APL* apl = conexao.GetInterface();
        tagREG_JQ_APLPS r{};
        r.iPonteiroFilial = 1;
        r.iPonteiroECF = 2;
        const int64_t valores[] = {89412, 48765, 24691350};
        for (int k = 0; k < 3; ++k) {
            tagREG_JQ_ITENS_APLPS i{};
            i.vQuantidade = 10000;
            i.regPosProduto.lPonteiroProduto = static_cast<uint32_t>(40 + k);
            i.vValorFinalVenda = valores[k];
            // With a quantity of one the unit value is the same amount, held at 10000 times the
            // scale of the line's value: 89412 becomes 894120000.
            i.vValorUnitario = valores[k] * 10000;
            r.pRegItensAPLps.push_back(i);
        }
        r.iQtdItens = 3;
        // The lines add up to 24829527, so the stored total is 27 ten-thousandths below them. This
        // gap is what the rounding test needs.
        r.vValorTotal = 24829500;
        uint32_t chave = 0;
        ASSERT_EQ(apl->GravarPreVenda(0, r, &chave), S_OK);
        const int32_t posicao = static_cast<int32_t>(NumeroDaChaveMA(chave));
        ASSERT_EQ(apl->GeraRelatorioAPL(pdf, "Pre-venda", "Loja", MontaMA(7, 2014), posicao), S_OK);
    }
    std::string Saida() {
        const std::string saida = m_root.path() + "relatorios/LOJA/";
        std::filesystem::create_directories(saida);
        return saida;
    }
};

// The print read as a reader reads it: the item lines' values, to the cent,
// add up to the total printed under them. Each line rounded on its own
// would print 8,94 + 4,88 + 2.469,14 = 2.482,96 under 2.482,95; the cuts to
// the cent (8,94 + 4,87 + 2.469,13 = 2.482,94) leave one cent, which goes to
// the line that lost the most (4,8765): 8,94 + 4,88 + 2.469,13 = 2.482,95.
TEST_F(GavrinImpressao, LinhasSomamOTotalImpressoComOTotalGuardadoAoCentavo) {
    // The choice of columns has to be in the registry before printing. The other print test leaves
    // it out to get the default columns.
    GravaStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\JQ\\APL", "Campos", "101,102,105");
    const std::string pdf = Saida() + "apl.pdf";
    ASSERT_NO_FATAL_FAILURE(Imprime(pdf));
    std::vector<SFolhaPdf> folhas;
    std::string erro;
    ASSERT_TRUE(LeFolhasPdf(pdf, &folhas, &erro)) << erro;
    ASSERT_EQ(folhas.size(), 1u);
    std::map<std::string, int64_t> linhas;   // code or "Total" -> the line's value
    std::string texto;
    for (const SLinhaPdf& l : folhas[0].linhas) {
        texto += l.Texto() + "\n";
        if (l.textos.size() < 2) continue;
        const std::string primeiro = l.textos.front().texto, ultimo = l.textos.back().texto;
        // The first text of a line is its label and the last its amount. The three product codes
        // share the prefix 104; a line that was not printed leaves no entry, and the map
        // comparison fails.
        if (primeiro.rfind("104", 0) == 0 || primeiro == "Total") linhas[primeiro] = CentavosImpressos(ultimo);
    }
    EXPECT_EQ(linhas, (std::map<std::string, int64_t>{
                          {"1040", 894}, {"1041", 488}, {"1042", 246913}, {"Total", 248295}}))
        << texto;
    EXPECT_EQ(linhas["1040"] + linhas["1041"] + linhas["1042"], linhas["Total"]) << texto;
}

// The print as the default installation makes it (the user chose no
// columns), read as a reader reads it: one landscape sheet holding every
// word, the columns that have data (code, description, quantity, unit,
// values, kind) and none of those the items leave empty (grids, texts,
// complement); "Total" and its amount on one line.
TEST_F(GavrinImpressao, SemColunasEscolhidasMostraAsQueTemDadosNaLarguraDaFolha) {
    const std::string pdf = Saida() + "apl.pdf";
    ASSERT_NO_FATAL_FAILURE(Imprime(pdf));
    std::vector<SFolhaPdf> folhas;
    std::string erro;
    ASSERT_TRUE(LeFolhasPdf(pdf, &folhas, &erro)) << erro;
    std::string texto;
    for (const SFolhaPdf& f : folhas)
        for (const SLinhaPdf& l : f.linhas) texto += l.Texto() + "\n";
    ASSERT_EQ(folhas.size(), 1u) << texto;
    const SFolhaPdf& folha = folhas[0];
    EXPECT_GT(folha.largura, folha.altura);
    std::string titulos, total;
    for (const SLinhaPdf& l : folha.linhas) {
        // The right edge of each text must stay within the sheet, so a column cut off at the
        // margin fails even though its words are in the file.
        for (const STextoPdf& t : l.textos) EXPECT_LE(t.esquerda + t.largura, folha.largura) << t.texto;
        const std::string linha = l.Texto();
        if (linha.rfind("Código", 0) == 0) titulos = linha;
        // The whole line is kept: if the amount were printed on another line, this would be
        // "Total" alone and the comparison below would fail.
        if (linha.rfind("Total", 0) == 0) total = linha;
    }
    for (const char* titulo : {"Código", "Descrição", "Quantidade", "Unidade", "Valor Unitário", "Desconto Unit.",
                               "Valor Total", "Tipo"})
        EXPECT_NE(titulos.find(titulo), std::string::npos) << titulo << " em " << titulos;
    // The empty columns are searched for in the text of the whole sheet, not only in the heading
    // line as the expected titles are.
    for (const char* vazia : {"Grade", "Texto", "Complemento"})
        EXPECT_EQ(texto.find(vazia), std::string::npos) << vazia << "\n" << texto;
    EXPECT_EQ(total, "Total 2.482,95") << texto;
    for (const char* item : {"1040 Camiseta 1", "1041 Meia 1", "1042 Casaco de couro 1"})
        EXPECT_NE(texto.find(item), std::string::npos) << item << "\n" << texto;
}

}  // namespace
