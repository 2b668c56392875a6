// The library's dynamic symbol table lists every function of the printer API
// under its own name and argument types (overloads stay overloads).
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>

#include "platform/testing/ZtTestRoot.h"

namespace {

// nm's demangled names, with the library's string and list types spelled as
// the interface spells them.
std::string Normaliza(std::string s) {
    // The text must match what nm prints character for character, including the blank before the
    // last '>', or no string argument is ever recognised.
    const std::string texto = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    // Strings have to be shortened before lists: the pattern below accepts no '<', '>' or ','
    // inside the element type, so a vector of strings matches it only once its element reads
    // CString. The loop ends because the replacement does not contain the searched text.
    for (size_t p; (p = s.find(texto)) != std::string::npos;) s.replace(p, texto.size(), "CString");
    // The back-reference asks for the allocator of the same element type, and the optional blank
    // covers an element name that itself ends in '>'. Static, so the pattern is compiled once and
    // not for each symbol line.
    static const std::regex lista(R"(std::vector<([^<>,]+), std::allocator<\1 ?> >)");
    // "std::vector<CString, std::allocator<CString> >" becomes "CList<CString>"; a name without a
    // vector comes back unchanged.
    return std::regex_replace(s, lista, "CList<$1>");
}

// Runs nm on the library and gathers the function names it defines. Failure is reported only as an
// empty set, which the test checks before it compares anything.
std::set<std::string> SimbolosDefinidos(const std::string& biblioteca) {
    std::set<std::string> simbolos;
    // -D reads the dynamic table, the one a loading program links against, -C demangles, and
    // --defined-only leaves out what the library merely imports. The quotes keep a path with
    // blanks in one argument.
    const std::string comando = "nm -DC --defined-only '" + biblioteca + "' 2>/dev/null";
    FILE* saida = popen(comando.c_str(), "r");
    if (!saida) return simbolos;
    char linha[4096];
    while (fgets(linha, sizeof linha, saida)) {
        // fgets keeps the line ending, which would become part of the name and make every
        // comparison fail, so it is stripped first.
        std::string l = linha;
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        // "<address> T <name>"
        const size_t tipo = l.find(' ');
        // With a 16-digit address the first blank is at 16, the type letter at 17 and the name
        // starts at 19. The length test comes before the index so that a short line is skipped
        // instead of read past its end. Only 'T', a global symbol in the code section, counts;
        // data and weak symbols do not.
        if (tipo == std::string::npos || tipo + 3 > l.size() || l[tipo + 1] != 'T') continue;
        simbolos.insert(Normaliza(l.substr(tipo + 3)));
    }
    // A stream opened with popen must be closed with pclose, which also waits for nm to end.
    pclose(saida);
    return simbolos;
}

// Types appear as the compiler resolves them: WORD as unsigned short, DWORD as unsigned int, CY as
// CURRENCY. A return type is not part of the name, except that GCC adds [abi:cxx11] when a
// function returns std::string and no parameter already shows it: TruncaString has the tag,
// RecuperaTEFRegistry does not. Some entries span two adjacent literals; a comma between them
// would split one name into two.
const char* const kInterface[] = {
    "InicializaImpressoraFiscal()",
    "FinalizaImpressoraFiscal()",
    "TruncaString[abi:cxx11](char*, int)",
    "PegaModeloPortaRegistry(CString*, CString*, CString*)",
    "PegaNomeComputador[abi:cxx11]()",
    "CadastrarTodosRelatorioGerenciais()",
    "VerificaInformacoesSB(char*, char*, char*)",
    "ExibeMensagem(CString, unsigned short)",
    "PegaPathArqRetorno(CString*)",
    "AbrePortaSerial()",
    "FechaPortaSerial()",
    "VerificaImpressoraLigada()",
    "VerificaEstadoImpressora(int*, int*, int*)",
    "RetornoImpressora(CString*)",
    "RetornoAliquotas(CList<_REG_JQIMP_ALIQUOTA>&)",
    "ProgramaAliquota(unsigned short, bool)",
    "AliquotaEstaCadastrada(_REG_JQIMP_ALIQUOTA, bool&)",
    "ProgramaFormaPagto(CString, bool)",
    "VerificaImpHorVerao(bool*)",
    "ProgramaHorarioVerao()",
    "VerificaTruncamento(bool&)",
    "VersaoFirmware(char*)",
    "NomeAplicativo(char*)",
    "VerificaTipoImpressoraStr(CString*)",
    "PegaNumeroSerie(char*)",
    "NumeroSerieImpressora(CString*)",
    "AcionaGaveta()",
    "VerificaEstadoGaveta(bool&)",
    "ImprimeConfiguracoesImpressora()",
    "LeituraMemoriaFiscal(unsigned char, unsigned short, unsigned short, bool, bool, CString)",
    "LeituraMemoriaFiscalAtoCotepe(unsigned short, unsigned short, CString)",
    "LeituraX()",
    "LeituraXSerial(tagREG_REL_TROCA_OPERADOR*)",
    "ReducaoZ(char*, char*)",
    "ReducaoZ(bool)",
    "InicioFimCOOsMFD(char*, char*)",
    "RelatorioGerencial(char*)",
    "FechaRelatorioGerencial()",
    "GrandeTotal(char*)",
    "VendaBruta(char*)",
    "AberturaDoDia()",
    "FechamentoDoDia(char*, char*)",
    "FechamentoDoDia(bool)",
    "Sangria(CURRENCY)",
    "Suprimento(CURRENCY, CString)",
    "ValorFormaPagamento(CString, char*)",
    "VerificaDescricaoFormasPagamento(CList<_REG_JQIMP_MEIO_PAGAMENTO>&)",
    "RetornaTotalizadoresNaoFiscais(CList<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL>&)",
    "DownloadMFD(CString, unsigned char, int, int)",
    "GerarArquivoMFD(CString, unsigned char, unsigned int, unsigned int)",
    "GerarArquivoTDM(CString, unsigned char, unsigned int, unsigned int)",
    "EspelhoMFD(CString, unsigned char, int, int)",
    "RelatorioSintegraMFD(char, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, "
    "char*, char*)",
    "RelatorioSintegra(CString, unsigned short, _REG_JQIMP_PARAMETROS_SINTEGRA)",
    "PegaCNPJ(char*)",
    "CadastraRelatorioGerencial(unsigned char, CString)",
    "CadastraRelatorioGerencial(CString, unsigned char&)",
    "RetornaRelatoriosGerenciais(CList<CString>&)",
    "BuscaIndiceRelatorioGerencial(CString, unsigned char&)",
    "AbreRelatorioGerencial(unsigned char)",
    "TemCupomAberto(bool*)",
    "AbreCupom(CString, CString, CString)",
    "UsaUnidadeMedida(char*)",
    "VendeItem(_REG_JQIMP_ITEM_CUPOM&)",
    "VendeItem(char*, char*, char*, bool, char*, short, char*, bool, char*)",
    "UltimoItemVendido(unsigned short&)",
    "CancelaItem(unsigned short)",
    "CancelaCupom()",
    "NumeroCupom(char*)",
    "ContadorComprovantesCredito(char*)",
    "NumeroOperacoesNaoFiscais(char*)",
    "ContadorCupomFiscal(char*)",
    "ContadorRelatoriosGerenciais(char*)",
    "NumeroSubstituicoesProprietario(char*)",
    "NumeroCaixa(char*)",
    "NumeroLoja(char*)",
    "SubTotal(CURRENCY&)",
    "DadosUltimaReducaoZ(_REG_JQIMP_DADOS_REDUCAO_Z&)",
    "UsaComprovanteDebitoCredito(char*)",
    "AbreComprovanteNaoFiscalVinculado(char*, char*, char*)",
    "FechaComprovanteNaoFiscalVinculado()",
    "FechaCupomResumido(char*, char*)",
    "IniciaFechamentoCupom(bool, bool, CURRENCY)",
    "EfetuaFormaPagamentoDescricaoForma(char*, char*, char*)",
    "TerminaFechamentoCupom(char*)",
    "ImprimeCheque(bool, char*, char*, char*, char*, char*, char*)",
    "CancelaImpressaoCheque()",
    "VerificaStatusCheque(int)",
    "DataHoraImpressora(char*, char*)",
    "DataHoraImpressora(unsigned short&, unsigned int&)",
    "DataHoraReducao(unsigned short&, int&)",
    "DataUltimaReducaoZ(char*)",
    "DataMovimento(unsigned short&)",
    "ImprimeTEF(HWND__*, char, char*, char*, bool, char*)",
    "AcionaGuilhotina(bool)",
    "EstaSemPapel(bool&)",
    "TravarTeclado(bool)",
    "OnVerificaGP_TEF_Ativo(char)",
    "OnVerificaProcessoRodando(CString)",
    "GetDirTEFRegistry(CString, CString*, CString*, CString*, CString*, CString*, CString*, CString*, CString*)",
    "SalvaTEFRegistry(CString, CString)",
    "RecuperaTEFRegistry(CString, char)",
    "GetInfRegHKey(HKEY__*, CString, CString, CString*)",
    "SetInfRegHKey(HKEY__*, CString, CString, CString)",
    "CAcessaRegistry::GetInfRegHKey(HKEY__*, CString, CString, CString*)",
    "CAcessaRegistry::SetInfRegHKey(HKEY__*, CString, CString, CString)",
    "CAcessaRegistry::GetDirTEFRegistry(CString, CString*, CString*, CString*, CString*, CString*, CString*, "
    "CString*, CString*)",
    "CAcessaRegistry::SetDirTEFRegistry(CString, CString, CString, CString, CString, CString, CString, CString, "
    "CString, bool)",
    "CAcessaRegistry::SalvaTEFRegistry(CString, CString)",
    "CAcessaRegistry::RecuperaTEFRegistry(CString, char)",
    "CAcessaRegistry::OnVerificaProcessoRodando(CString)",
    "CAcessaRegistry::GeraNumeroAleatorio()",
    "CAcessaRegistry::OnVerificaGP_TEF_Ativo_ViaATV(char)",
    "CAcessaRegistry::OnVerificaGP_TEF_Ativo_ViaEXE(char)",
    "CAcessaRegistry::OnVerificaPortasCOM(CList<CString>*)",
};

}  // namespace

// The check goes one way: each listed name must be exported, while additional exports pass.
// Changing a parameter type changes the name, so it fails here as a missing function.
TEST(LumetaSimbolos, TodaFuncaoDaInterfaceEstaExportada) {
    const auto simbolos = SimbolosDefinidos(ZtBinDir() + "liblumeta.so");
    // Stops here when nothing was read; otherwise every entry would be reported as missing and
    // hide the real cause.
    ASSERT_FALSE(simbolos.empty()) << "nm could not read liblumeta.so";
    // EXPECT rather than ASSERT, so that one run names all the missing functions.
    for (const char* esperado : kInterface) EXPECT_TRUE(simbolos.count(esperado)) << esperado;
}
