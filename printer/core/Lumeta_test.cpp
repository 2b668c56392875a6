// The exports as the till reaches them: the test links liblumeta.so by import.
#include "printer/core/Lumeta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "foundation/registry/Caminhos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/BlockInput.h"
#include "platform/win/Registry.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "printer/core/Fabrica.h"
#include "printer/core/testing/ImpressoraFalsa.h"
#include "printer/core/testing/JanelasGravadas.h"

namespace {

// The names under which SetUp replaces the drivers. A brand left out would keep its real driver
// during the LumetaTest cases.
const char* const kMarcas[] = {"Bematech", "Daruma", "Sweda", "Elgin", "Epson"};

// Stores the model text that InicializaImpressoraFiscal uses to choose a driver. A failed ASSERT
// leaves only this helper; the calling test is marked as failed but goes on.
void GravaModelo(const std::string& modelo) {
    ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo", modelo));
}

// Removes the value itself, because a missing model is a different case from a text that matches
// no brand: the first keeps the current printer, the second deletes it. The key must already
// exist, since RegOpenKeyExA does not create it; a previous GravaModelo sees to that.
void ApagaModelo() {
    HKEY chave = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, 0, KEY_ALL_ACCESS, &chave), ERROR_SUCCESS);
    RegDeleteValueA(chave, "Modelo");
    RegCloseKey(chave);
}

// Every printer export, called with harmless arguments; each entry names the
// slot it must reach.
struct Exportacao {
    // Shown in failure traces; overloads carry their parameters in the text to tell them apart.
    const char* nome;
    // The number the recording printer puts in m_chamadas when the operation is called.
    int slot;
    // Calls the export with its arguments already bound and hands back its answer.
    std::function<bool()> chama;
};

// One table serves both the test without a printer and the test with one. The numbers run from 1
// to 89 without 73. The arguments are static because the lambdas run after this function has
// returned; static storage also starts zeroed, so the texts begin empty. What one call writes
// there stays visible to the next.
std::vector<Exportacao> TodasExportacoes() {
    static char texto[512];
    // Separate buffers, so that most calls taking several texts do not get the same memory twice.
    static char texto2[64], texto3[64], texto4[64], texto5[64], texto6[64], texto7[64];
    static std::string cadeia;
    static std::vector<_REG_JQIMP_ALIQUOTA> aliquotas;
    static std::vector<_REG_JQIMP_MEIO_PAGAMENTO> formas;
    static std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL> totalizadores;
    static std::vector<std::string> nomes;
    static _REG_JQIMP_ITEM_CUPOM item;
    static _REG_JQIMP_DADOS_REDUCAO_Z reducao;
    static tagREG_REL_TROCA_OPERADOR troca;
    static bool flag;
    static int a, b, c;
    static WORD palavra;
    static DWORD dupla;
    static int32_t longo;
    static BYTE indice;
    static CY valor;
    // The lambdas capture this pointer by value; it stays valid because it points into a static
    // array.
    char* t = texto;
    // Argument types select the overload: BYTE{1} in first place reaches slot 40, while a text
    // first and a BYTE variable second reaches 39. CY counts ten-thousandths, so int64 = 10000 is
    // an amount of 1.00.
    return {
        {"PegaPathArqRetorno", 1, [] { return PegaPathArqRetorno(&cadeia); }},
        {"AbrePortaSerial", 2, [] { return AbrePortaSerial(); }},
        {"FechaPortaSerial", 3, [] { return FechaPortaSerial(); }},
        {"AberturaDoDia", 4, [] { return AberturaDoDia(); }},
        {"FechamentoDoDia(bool)", 5, [] { return FechamentoDoDia(false); }},
        {"FechamentoDoDia(char*,char*)", 6, [] { return FechamentoDoDia(texto2, texto3); }},
        {"Sangria", 7, [] { return Sangria(CY{.int64 = 10000}); }},
        {"Suprimento", 8, [] { return Suprimento(CY{.int64 = 10000}, "Dinheiro"); }},
        {"ValorFormaPagamento", 9, [t] { return ValorFormaPagamento("Dinheiro", t); }},
        {"VerificaDescricaoFormasPagamento", 10, [] { return VerificaDescricaoFormasPagamento(formas); }},
        {"NumeroCupom", 11, [t] { return NumeroCupom(t); }},
        {"ContadorComprovantesCredito", 12, [t] { return ContadorComprovantesCredito(t); }},
        {"NumeroOperacoesNaoFiscais", 13, [t] { return NumeroOperacoesNaoFiscais(t); }},
        {"ContadorCupomFiscal", 14, [t] { return ContadorCupomFiscal(t); }},
        {"ContadorRelatoriosGerenciais", 15, [t] { return ContadorRelatoriosGerenciais(t); }},
        {"NumeroSubstituicoesProprietario", 16, [t] { return NumeroSubstituicoesProprietario(t); }},
        {"NumeroCaixa", 17, [t] { return NumeroCaixa(t); }},
        {"NumeroLoja", 18, [t] { return NumeroLoja(t); }},
        {"TemCupomAberto", 19, [] { return TemCupomAberto(&flag); }},
        {"AbreCupom", 20, [] { return AbreCupom("", "", ""); }},
        {"UsaUnidadeMedida", 21, [t] { return UsaUnidadeMedida(t); }},
        {"VendeItem(textos)", 22,
         [] { return VendeItem(texto2, texto3, texto4, false, texto5, 2, texto6, true, texto7); }},
        {"VendeItem(registro)", 23, [] { return VendeItem(item); }},
        {"UltimoItemVendido", 24, [] { return UltimoItemVendido(palavra); }},
        {"CancelaItem", 25, [] { return CancelaItem(0); }},
        {"CancelaCupom", 26, [] { return CancelaCupom(); }},
        {"SubTotal", 27, [] { return SubTotal(valor); }},
        {"DadosUltimaReducaoZ", 28, [] { return DadosUltimaReducaoZ(reducao); }},
        {"UsaComprovanteDebitoCredito", 29, [t] { return UsaComprovanteDebitoCredito(t); }},
        {"AbreComprovanteNaoFiscalVinculado", 30, [] { return AbreComprovanteNaoFiscalVinculado(texto2, texto3, texto4); }},
        {"FechaComprovanteNaoFiscalVinculado", 31, [] { return FechaComprovanteNaoFiscalVinculado(); }},
        {"FechaCupomResumido", 32, [] { return FechaCupomResumido(texto2, texto3); }},
        {"IniciaFechamentoCupom", 33, [] { return IniciaFechamentoCupom(false, true, CY{}); }},
        {"EfetuaFormaPagamentoDescricaoForma", 34, [] { return EfetuaFormaPagamentoDescricaoForma(texto2, texto3, texto4); }},
        {"TerminaFechamentoCupom", 35, [t] { return TerminaFechamentoCupom(t); }},
        {"ImprimeCheque", 36, [] { return ImprimeCheque(false, texto2, texto3, texto4, texto5, texto6, texto7); }},
        {"CancelaImpressaoCheque", 37, [] { return CancelaImpressaoCheque(); }},
        {"VerificaStatusCheque", 38, [] { return VerificaStatusCheque(0); }},
        {"CadastraRelatorioGerencial(nome,indice)", 39, [] { return CadastraRelatorioGerencial("X", indice); }},
        {"CadastraRelatorioGerencial(indice,nome)", 40, [] { return CadastraRelatorioGerencial(BYTE{1}, "X"); }},
        {"RetornaRelatoriosGerenciais", 41, [] { return RetornaRelatoriosGerenciais(nomes); }},
        {"BuscaIndiceRelatorioGerencial", 42, [] { return BuscaIndiceRelatorioGerencial("X", indice); }},
        {"AbreRelatorioGerencial", 43, [] { return AbreRelatorioGerencial(1); }},
        {"VerificaImpressoraLigada", 44, [] { return VerificaImpressoraLigada(); }},
        {"RetornoImpressora", 45, [] { return RetornoImpressora(&cadeia); }},
        {"VerificaEstadoImpressora", 46, [] { return VerificaEstadoImpressora(&a, &b, &c); }},
        {"PegaNumeroSerie", 47, [t] { return PegaNumeroSerie(t); }},
        {"VerificaTipoImpressoraStr", 48, [] { return VerificaTipoImpressoraStr(&cadeia); }},
        {"NomeAplicativo", 49, [t] { return NomeAplicativo(t); }},
        {"VersaoFirmware", 50, [t] { return VersaoFirmware(t); }},
        {"PegaCNPJ", 51, [t] { return PegaCNPJ(t); }},
        {"AcionaGaveta", 52, [] { return AcionaGaveta(); }},
        {"VerificaEstadoGaveta", 53, [] { return VerificaEstadoGaveta(flag); }},
        {"DataHoraImpressora(numeros)", 54, [] { return DataHoraImpressora(palavra, dupla); }},
        {"DataHoraImpressora(textos)", 55, [] { return DataHoraImpressora(texto2, texto3); }},
        {"DataMovimento", 56, [] { return DataMovimento(palavra); }},
        {"DataHoraReducao", 57, [] { return DataHoraReducao(palavra, longo); }},
        {"DataUltimaReducaoZ", 58, [t] { return DataUltimaReducaoZ(t); }},
        {"RetornoAliquotas", 59, [] { return RetornoAliquotas(aliquotas); }},
        {"ProgramaAliquota", 60, [] { return ProgramaAliquota(1800, false); }},
        {"AliquotaEstaCadastrada", 61, [] { return AliquotaEstaCadastrada(_REG_JQIMP_ALIQUOTA{}, flag); }},
        {"ProgramaFormaPagto", 62, [] { return ProgramaFormaPagto("Cartao", true); }},
        {"VerificaImpHorVerao", 63, [] { return VerificaImpHorVerao(&flag); }},
        {"ProgramaHorarioVerao", 64, [] { return ProgramaHorarioVerao(); }},
        {"VerificaTruncamento", 65, [] { return VerificaTruncamento(flag); }},
        {"ImprimeConfiguracoesImpressora", 66, [] { return ImprimeConfiguracoesImpressora(); }},
        {"LeituraX", 67, [] { return LeituraX(); }},
        {"LeituraXSerial", 68, [] { return LeituraXSerial(&troca); }},
        {"LeituraMemoriaFiscal", 69, [] { return LeituraMemoriaFiscal(1, 1, 2, true, false, ""); }},
        {"LeituraMemoriaFiscalAtoCotepe", 70, [] { return LeituraMemoriaFiscalAtoCotepe(1, 2, "x"); }},
        {"ReducaoZ(bool)", 71, [] { return ReducaoZ(false); }},
        {"ReducaoZ(char*,char*)", 72, [] { return ReducaoZ(texto2, texto3); }},
        {"InicioFimCOOsMFD", 74, [] { return InicioFimCOOsMFD(texto2, texto3); }},
        {"RelatorioGerencial", 75, [t] { return RelatorioGerencial(t); }},
        {"FechaRelatorioGerencial", 76, [] { return FechaRelatorioGerencial(); }},
        {"GrandeTotal", 77, [t] { return GrandeTotal(t); }},
        {"VendaBruta", 78, [t] { return VendaBruta(t); }},
        {"RetornaTotalizadoresNaoFiscais", 79, [] { return RetornaTotalizadoresNaoFiscais(totalizadores); }},
        {"DownloadMFD", 80, [] { return DownloadMFD("x", 1, 1, 2); }},
        {"GerarArquivoMFD", 81, [] { return GerarArquivoMFD("x", 1, 1u, 2u); }},
        {"GerarArquivoTDM", 82, [] { return GerarArquivoTDM("x", 1, 1u, 2u); }},
        {"EspelhoMFD", 83, [] { return EspelhoMFD("x", 1, 1, 2); }},
        {"RelatorioSintegraMFD", 84,
         [t] { return RelatorioSintegraMFD(63, t, t, t, t, t, t, t, t, t, t, t, t, t); }},
        {"RelatorioSintegra", 85, [] { return RelatorioSintegra("x", 2148, _REG_JQIMP_PARAMETROS_SINTEGRA{}); }},
        {"ImprimeTEF", 86, [] { return ImprimeTEF(nullptr, 1, texto2, texto3, false, texto4); }},
        {"AcionaGuilhotina", 87, [] { return AcionaGuilhotina(true); }},
        {"EstaSemPapel", 88, [] { return EstaSemPapel(flag); }},
        {"TravarTeclado", 89, [] { return TravarTeclado(false); }},
    };
}

// Every brand's driver replaced by a recording printer.
class LumetaTest : public ZtRootTest {
protected:
    // Replaces the creator of each brand and keeps the entry that was there, so TearDown can put
    // it back. No printer exists yet; one is made when a test initialises a matching model.
    void SetUp() override {
        for (const char* marca : kMarcas) {
            const std::string nome = marca;
            // The creator runs long after this loop, hence the copy of the name. It also captures
            // the fixture, so it must be removed from the table before the fixture dies.
            m_anteriores.push_back(SubstituiMarcaImpressora(marca, "Falsa" + nome, [this, nome] {
                auto p = std::make_unique<CImpressoraFalsa>();
                // Only a view: ownership leaves with the returned unique_ptr, and the pointer
                // dangles once the library deletes the printer.
                m_atual = p.get();
                // Counting restarts with each new printer, so the figure covers destructions since
                // the latest creation.
                m_destruidas = 0;
                p->m_aoDestruir = [this] { ++m_destruidas; };
                p->m_resultados = m_resultadosIniciais;
                return p;
            }));
        }
    }
    // The printer goes first, because its destruction hook writes to this fixture. Then the real
    // brands return for later tests in the same process, such as LumetaFabrica.
    void TearDown() override {
        FinalizaImpressoraFiscal();
        for (const auto& anterior : m_anteriores)
            SubstituiMarcaImpressora(anterior.marca, anterior.classe, anterior.criador);
        // The input lock outlives the printer that set it, so it is released here even when a test
        // stops halfway.
        BlockInput(FALSE);
    }
    // Writes the model and selects its printer; the null check confirms that a recording creator
    // has run.
    void Inicializa(const std::string& modelo) {
        GravaModelo(modelo);
        ASSERT_TRUE(InicializaImpressoraFiscal());
        ASSERT_NE(m_atual, nullptr);
    }

    // The replaced brand entries, in the order of kMarcas.
    std::vector<MarcaImpressora> m_anteriores;
    // The printer created last, owned by the library.
    CImpressoraFalsa* m_atual = nullptr;
    int m_destruidas = 0;
    std::map<int, int32_t> m_resultadosIniciais;
    // Declared before the backend that uses it, since members are initialised in declaration order
    // and destroyed in reverse.
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
};

}  // namespace

TEST_F(LumetaTest, SemImpressoraTodaExportacaoFalhaSemFazerNada) {
    // A printer left over from elsewhere would make every expectation below meaningless, so the
    // test stops at once.
    ASSERT_EQ(ClasseImpressoraAtual(), "");
    for (const auto& e : TodasExportacoes()) {
        SCOPED_TRACE(e.nome);
        EXPECT_FALSE(e.chama());
    }
    // Filled with text beforehand, so that a buffer cleared by the failing call would be noticed.
    char a[32] = "a", b[32] = "b", c[32] = "c";
    EXPECT_FALSE(VerificaInformacoesSB(a, b, c));
    EXPECT_STREQ(a, "a");
    EXPECT_FALSE(CadastrarTodosRelatorioGerenciais());
    // Finishing with nothing to finish counts as success, unlike the printer functions.
    EXPECT_TRUE(FinalizaImpressoraFiscal());
}

// Runs each export twice, once with a printer that accepts and once with one that refuses. For
// Sangria, slot 7: with no results set it must answer true and record 7 first; with every slot set
// to 1 it must answer false and again record 7 first.
TEST_F(LumetaTest, CadaExportacaoChegaAUmaOperacaoETraduzOResultado) {
    Inicializa("Bematech MP-4000 TH FI");
    for (const auto& e : TodasExportacoes()) {
        SCOPED_TRACE(e.nome);
        // Initialisation and earlier entries have recorded calls too; without clearing, front()
        // would show one of those.
        m_atual->m_chamadas.clear();
        m_atual->m_pastaArquivos = "/tmp/";   // lets slot 1 succeed
        // Drops the refusals the previous entry set below; a slot without a result succeeds.
        m_atual->m_resultados.clear();
        EXPECT_TRUE(e.chama());
        // ASSERT, because front() on an empty vector is undefined.
        ASSERT_FALSE(m_atual->m_chamadas.empty());
        // Only the first call is fixed, so an export may go on to further operations.
        EXPECT_EQ(m_atual->m_chamadas.front(), e.slot);

        m_atual->m_chamadas.clear();
        m_atual->m_pastaArquivos.clear();   // and fail
        // All slots refuse, not just the entry's own, so a follow-up operation cannot turn the
        // answer into true.
        for (int slot = 1; slot <= 91; ++slot) m_atual->m_resultados[slot] = 1;
        // The shared rate check (with a rate of 0) and keyboard lock succeed whatever the printer says.
        EXPECT_EQ(e.chama(), e.slot == 61 || e.slot == 89);
        // Also holds for the two that still succeed: they reach the printer before answering.
        EXPECT_EQ(m_atual->m_chamadas.front(), e.slot);
    }
}

// Covers the missing value twice, first without a printer and then with one that must survive the
// failed initialisation.
TEST_F(LumetaTest, ModeloAusenteMostraMensagemEMantemAImpressora) {
    EXPECT_FALSE(InicializaImpressoraFiscal());
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Impressora fiscal não configurada");
    // The type is a set of flags, so each is tested by its bit and not by equality.
    EXPECT_TRUE(m_caixas->last().type & MB_SYSTEMMODAL);
    EXPECT_TRUE(m_caixas->last().type & MB_ICONERROR);

    Inicializa("Daruma FS700");
    CImpressoraFalsa* antiga = m_atual;
    ApagaModelo();
    EXPECT_FALSE(InicializaImpressoraFiscal());
    EXPECT_EQ(m_caixas->count(), 2u);
    // A replacement would show up here: the creator overwrites m_atual, and the destruction hook
    // raises m_destruidas.
    EXPECT_EQ(m_atual, antiga);
    EXPECT_EQ(m_destruidas, 0);
    EXPECT_EQ(ClasseImpressoraAtual(), "FalsaDaruma");
    EXPECT_TRUE(AcionaGaveta());
}

// A text that names no known brand is treated unlike a missing value: the old Sweda printer is
// deleted, none takes its place and no message appears.
TEST_F(LumetaTest, ModeloDeOutraMarcaApagaAImpressoraAnterior) {
    Inicializa("Sweda IF ST200");
    GravaModelo("Generica");
    EXPECT_FALSE(InicializaImpressoraFiscal());
    EXPECT_EQ(m_destruidas, 1);
    EXPECT_EQ(ClasseImpressoraAtual(), "");
    EXPECT_FALSE(AcionaGaveta());
    EXPECT_EQ(m_caixas->count(), 0u);
}

// Shows that the brand is searched for inside the model text, with case respected, and that the
// factory's order decides when two brands occur. "Sweda Bematech" gives Bematech although Sweda is
// written first.
TEST_F(LumetaTest, PrimeiraMarcaNaOrdemDaFabrica) {
    struct Caso {
        const char* modelo;
        // Empty when no driver should be chosen, in which case initialisation must also answer
        // false.
        const char* classe;
        // Whether initialisation itself opens the port, seen as slot 2 being the first recorded
        // call; here only Epson does.
        bool abrePorta;
    };
    // The mixed texts pin down the precedence: Bematech before Sweda, Sweda before Elgin, Elgin
    // before Epson, and Daruma before Epson.
    const Caso casos[] = {
        {"Bematech MP-4000 TH FI", "FalsaBematech", false},
        {"Elgin IF MFD FIT 1E", "FalsaElgin", false},
        {"Epson TM-T81 FBIII", "FalsaEpson", true},
        {"Daruma FS600 / Epson", "FalsaDaruma", false},
        {"Sweda Bematech", "FalsaBematech", false},
        {"Elgin Sweda", "FalsaSweda", false},
        {"Epson Elgin", "FalsaElgin", false},
        {"bematech minúsculas", "", false},
        {"", "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        // Cleared so that the null check below proves this round's model created a printer, not an
        // earlier one.
        m_atual = nullptr;
        GravaModelo(c.modelo);
        EXPECT_EQ(InicializaImpressoraFiscal(), *c.classe != 0);
        EXPECT_EQ(ClasseImpressoraAtual(), c.classe);
        if (*c.classe) {
            ASSERT_NE(m_atual, nullptr);
            // The emptiness test guards front(); a printer with no recorded call counts as not
            // having opened the port.
            EXPECT_EQ(!m_atual->m_chamadas.empty() && m_atual->m_chamadas.front() == 2, c.abrePorta);
        }
    }
}

TEST_F(LumetaTest, FinalizaFechaAPortaEApagaDuasVezesVerdadeiro) {
    Inicializa("Epson TM-T81");
    CImpressoraFalsa* impressora = m_atual;
    impressora->m_resultados[3] = 1;   // a port that refuses to close changes nothing
    // Takes the place of the hook from SetUp, so it has to count as well. When the printer is
    // destroyed, the last call it recorded must be 3, the closing of the port: closing comes
    // before deletion.
    impressora->m_aoDestruir = [this, impressora] {
        ++m_destruidas;
        EXPECT_EQ(impressora->m_chamadas.back(), 3);
    };
    // The library deletes the printer here; after this, neither impressora nor m_atual may be
    // read.
    EXPECT_TRUE(FinalizaImpressoraFiscal());
    EXPECT_EQ(m_destruidas, 1);
    // With no printer left the second call has nothing to do and still answers true.
    EXPECT_TRUE(FinalizaImpressoraFiscal());
    EXPECT_FALSE(AbrePortaSerial());
}

// Three cases: unlocked and failing ends unlocked, unlocked and succeeding ends as the driver left
// it, locked and failing ends locked. Together they show that a failure restores the earlier state
// instead of simply unlocking.
TEST_F(LumetaTest, TravaDeTecladoNaoFicaLigadaPorUmaFalha) {
    Inicializa("Bematech MP-4000 TH FI");
    // Makes the recording printer lock the keyboard during ImprimeTEF, so there is a lock for the
    // failure to undo.
    m_atual->m_travaNoTEF = true;
    char arquivo[] = "recibo.txt", forma[] = "Cartao", valor[] = "1000";

    m_atual->m_resultados[86] = 1;
    EXPECT_FALSE(ImprimeTEF(nullptr, 1, arquivo, forma, false, valor));
    EXPECT_FALSE(InputBlocked());

    m_atual->m_resultados[86] = 0;
    EXPECT_TRUE(ImprimeTEF(nullptr, 1, arquivo, forma, false, valor));
    EXPECT_TRUE(InputBlocked());   // a success leaves it as the driver set it
    EXPECT_TRUE(TravarTeclado(false));
    EXPECT_FALSE(InputBlocked());

    // Locked by the caller before: a failure does not unlock behind its back.
    EXPECT_TRUE(TravarTeclado(true));
    m_atual->m_resultados[86] = 1;
    EXPECT_FALSE(ImprimeTEF(nullptr, 1, arquivo, forma, false, valor));
    EXPECT_TRUE(InputBlocked());
    EXPECT_TRUE(TravarTeclado(false));
}

TEST_F(LumetaTest, CadastrarTodosRelatoriosVerdadeiroMesmoRecusados) {
    Inicializa("Bematech MP-4000 TH FI");
    // Slot 39 is the registration by name that returns an index; here it refuses each time.
    m_atual->m_resultados[39] = 1;
    EXPECT_TRUE(CadastrarTodosRelatorioGerenciais());
    // Five calls although the first was refused: a refusal neither ends the series nor changes the
    // answer.
    EXPECT_EQ(m_atual->m_chamadas, (std::vector<int>{39, 39, 39, 39, 39}));
}

// Follows the whole path: the library asks for the reduction date (slot 57), has the fiscal memory
// read into a file (slot 69), finds the heading in it and splits the line that follows.
TEST_F(LumetaTest, InformacoesDoSoftwareBasico) {
    Inicializa("Bematech MP-4000 TH FI");
    m_atual->m_dataReducao = 64000;
    // Plays the printer's part by writing the reading to the file name the library passed. The
    // identification line has leading, repeated and trailing blanks to exercise the splitting.
    m_atual->m_aoLerMemoria = [](const std::string& arquivo) {
        std::ofstream out(arquivo, std::ios::binary);
        out << "LEITURA DA MEMORIA FISCAL\r\n"
            << "SOFTWARE BÁSICO:\r\n"
            << "   01.00.05    ECF-IF    MP-4000 TH FI  \r\n"
            << "fim\r\n";
    };
    char um[64] = {}, dois[64] = {}, resto[64] = {};
    ASSERT_TRUE(VerificaInformacoesSB(um, dois, resto));
    EXPECT_STREQ(um, "01.00.05");
    EXPECT_STREQ(dois, "ECF-IF");
    // The third buffer takes all that remains after two words: its inner blanks stay, the outer
    // ones are dropped.
    EXPECT_STREQ(resto, "MP-4000 TH FI");
    EXPECT_EQ(m_atual->m_chamadas, (std::vector<int>{57, 69}));
    // The file is temporary: it must be gone once the call returns.
    EXPECT_FALSE(ArquivoExiste(m_atual->m_ultimoArquivo));
    EXPECT_NE(ExtraiNomeArquivo(m_atual->m_ultimoArquivo).find("LMF"), std::string::npos);

    // The identification line must have a line after it.
    m_atual->m_aoLerMemoria = [](const std::string& arquivo) {
        // The heading is the last line here, so there is nothing to split and the call must fail.
        std::ofstream(arquivo, std::ios::binary) << "x\r\nsoftware básico\r\n";
    };
    EXPECT_FALSE(VerificaInformacoesSB(um, dois, resto));
    // Now the reading itself is refused, which must also give false.
    m_atual->m_resultados[69] = 1;
    EXPECT_FALSE(VerificaInformacoesSB(um, dois, resto));
}

TEST_F(LumetaTest, FuncoesSemImpressora) {
    char texto[] = "Impressora";
    EXPECT_EQ(TruncaString(texto, 4), "Impr");
    // The port starts with a text of its own to show, further down, that a port missing from the
    // registry leaves the caller's value alone.
    std::string modelo, porta = "p", cheque;
    EXPECT_FALSE(PegaModeloPortaRegistry(&modelo, &porta, &cheque));
    GravaModelo("Elgin X5");
    EXPECT_TRUE(PegaModeloPortaRegistry(&modelo, &porta, &cheque));
    EXPECT_EQ(modelo, "Elgin X5");
    EXPECT_EQ(porta, "p");
    EXPECT_FALSE(PegaNomeComputador().empty());
}

TEST_F(LumetaTest, ExibeMensagemUsaAJanelaTemporizada) {
    auto janelas = std::make_shared<CJanelasGravadas>();
    // While this object lives, message windows go to the recorder and none appears on screen.
    CJanelasSubstitutas uso(janelas);
    ExibeMensagem("Cupom cancelado", 2000);
    ExibeMensagem("Sem prazo", 0);
    // The time limit arrives unchanged, and 0 is passed on as it is.
    EXPECT_EQ(janelas->Eventos(), (std::vector<std::string>{"modal 2000: Cupom cancelado", "modal 0: Sem prazo"}));
    // Both windows must have been closed again by the time the calls return.
    EXPECT_EQ(janelas->JanelasAbertas(), 0);
}

// The five brands' drivers are built into the library and registered: each
// model text picks its driver.
TEST(LumetaFabrica, TabelaDasMarcasPresentes) {
    // This test does without the fixture because it needs the real drivers, so it sets up its own
    // registry root, message boxes and windows. The root comes first and is therefore destroyed
    // last, after everything that may use it.
    ZtTempRoot raiz;
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend uso(caixas);
    auto janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas usoJanelas(janelas);
    struct Caso {
        const char* modelo;
        const char* marca;
        const char* classe;
    };
    // Two Bematech models are listed to show that they share one driver class.
    const Caso casos[] = {
        {"Bematech MP-4000 TH FI", "Bematech", "CBematechMP40FI"},
        {"Bematech MP-2100 TH FI", "Bematech", "CBematechMP40FI"},
        {"Daruma FS700 Mach 2", "Daruma", "CDaruma"},
        {"Sweda IF ST200", "Sweda", "CSweda"},
        {"Elgin IF MFD FIT 1E", "Elgin", "CElgin"},
        {"Epson TM-T81 FBIII", "Epson", "CEpson"},
    };
    const auto marcas = MarcasImpressora();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        const auto m = std::find_if(marcas.begin(), marcas.end(), [&](const auto& x) { return x.marca == c.marca; });
        // ASSERT, since the next check dereferences the iterator.
        ASSERT_NE(m, marcas.end());
        // A brand can be in the table without a creator; an empty std::function converts to false.
        EXPECT_TRUE(m->criador) << "the brand's driver did not register";
        GravaModelo(c.modelo);
        EXPECT_TRUE(InicializaImpressoraFiscal());
        EXPECT_EQ(ClasseImpressoraAtual(), c.classe);
        // Ends each round without a printer, so the next class name can only come from its own
        // initialisation.
        EXPECT_TRUE(FinalizaImpressoraFiscal());
    }
    // No model in the list may lead to a message box, neither when selected nor when released.
    EXPECT_EQ(caixas->count(), 0u);
}
