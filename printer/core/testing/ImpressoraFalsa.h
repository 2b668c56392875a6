/*
 * Implements the CImpressora interface as a test double, so code that drives a printer can run
 * with no device. A test talks to it through its public members: it fills in answers and data,
 * runs the code under test, then reads which slots ran and which texts arrived.
 * ImpressoraFalsaInstalada puts one in a brand's place, copies its table of answers into the new
 * object and uses the destruction hook to drop its pointer. Tests may also build one directly and
 * keep it.
 */
#pragma once
// A printer for tests: every operation writes down its slot number and answers
// what the test set for that slot (0 unless set). The shared bodies are bound
// as most brands bind them (slots 1, 5, 6, 61, 89), and a few slots carry
// settable data (printer clock, reduction date, rates, files folder).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "printer/core/Impressora.h"

// The state is public and has no mutex, unlike CJanelasGravadas, so a test that calls it from
// several threads must order those calls itself. A slot left unset answers 0, which is the success
// value of the drivers (see CBemaFamilia, where 1 is failure), so a test needs to list only the
// slots that should fail or answer something special.
class CImpressoraFalsa : public CImpressora {
public:
    CImpressoraFalsa() = default;
    // Defined out of line and tied to m_aoDestruir: ImpressoraFalsaInstalada clears its own
    // pointer from that hook, so whatever the hook captures must still be alive when the printer
    // is destroyed.
    ~CImpressoraFalsa() override;

    // Slot numbers in the order the operations ran.
    std::vector<int> m_chamadas;
    // Answer of each slot (0 when missing); slots 1 and 91 answer through their data.
    std::map<int, int32_t> m_resultados;

    // Has the WORD type of the date that DataHoraImpressora hands out, not the text form of its
    // other overload.
    WORD m_dataImpressora = 0;
    // Unsigned here but signed in m_horaReducao: each matches the out parameter of its own
    // operation, DataHoraImpressora and DataHoraReducao.
    DWORD m_horaImpressora = 0;
    WORD m_dataReducao = 0;
    int32_t m_horaReducao = 0;
    // Same record type as the list of RetornoAliquotas; empty until a test fills it.
    std::vector<_REG_JQIMP_ALIQUOTA> m_aliquotas;
    std::string m_pastaArquivos;
    // One string, so it can hold the text of one call; the vectors below keep a sequence instead.
    std::string m_ultimaData;     // what slot 72 received
    std::string m_ultimaHora;
    std::string m_ultimoArquivo;  // what slot 69 received
    // Empty until a test sets it. Calling an empty std::function throws std::bad_function_call, so
    // it has to be tested before it is run.
    std::function<void(const std::string&)> m_aoLerMemoria;   // slot 69 with a file
    // Off by default, so a test has to ask for it before starting a TEF print.
    bool m_travaNoTEF = false;
    // The texts given to the managerial report (slot 75) and the names looked
    // up among the managerial reports (slot 42), in order.
    std::vector<std::string> m_textosRelatorio;
    std::vector<std::string> m_nomesRelatorio;
    // Runs when the object is destroyed.
    std::function<void()> m_aoDestruir;

    // Answers with bool, where true is success, while the int32_t operations use 0 for success; do
    // not mix the two conventions when setting answers.
    bool PegaPathArqRetorno(std::string* caminho) override;
    int32_t AbrePortaSerial() override;
    int32_t FechaPortaSerial() override;
    int32_t AberturaDoDia() override;
    // The two overloads differ only in their parameters. A string literal does not bind to char*
    // but can convert to bool, so check which overload a new call picks.
    int32_t FechamentoDoDia(bool horaAjustada) override;
    int32_t FechamentoDoDia(char* data, char* hora) override;
    int32_t Sangria(CY valor) override;
    int32_t Suprimento(CY valor, std::string formaPagamento) override;
    int32_t ValorFormaPagamento(std::string formaPagamento, char* valor) override;
    int32_t VerificaDescricaoFormasPagamento(std::vector<_REG_JQIMP_MEIO_PAGAMENTO>& formas) override;
    int32_t NumeroCupom(char* numero) override;
    int32_t ContadorComprovantesCredito(char* contador) override;
    int32_t NumeroOperacoesNaoFiscais(char* contador) override;
    int32_t ContadorCupomFiscal(char* contador) override;
    int32_t ContadorRelatoriosGerenciais(char* contador) override;
    int32_t NumeroSubstituicoesProprietario(char* contador) override;
    int32_t NumeroCaixa(char* numero) override;
    int32_t NumeroLoja(char* numero) override;
    int32_t TemCupomAberto(bool* aberto) override;
    int32_t AbreCupom(std::string cpfCnpj, std::string nome, std::string endereco) override;
    int32_t UsaUnidadeMedida(char* unidade) override;
    // The text form of a sale takes char* buffers that a real driver may shorten in place
    // (CBemaFamilia does), so callers should pass writable arrays, not literals.
    int32_t VendeItem(char* codigo, char* descricao, char* aliquota, bool quantidadeFracionada, char* quantidade, short casasPreco, char* precoUnitario, bool descontoValor, char* desconto) override;
    // The record is taken by reference because drivers write the item's total back into
    // vTotalItem, which the fixture's VendeConfere compares with the change of the subtotal.
    int32_t VendeItem(_REG_JQIMP_ITEM_CUPOM& item) override;
    int32_t UltimoItemVendido(WORD& item) override;
    int32_t CancelaItem(WORD item) override;
    int32_t CancelaCupom() override;
    int32_t SubTotal(CY& subtotal) override;
    int32_t DadosUltimaReducaoZ(_REG_JQIMP_DADOS_REDUCAO_Z& dados) override;
    int32_t UsaComprovanteDebitoCredito(char* texto) override;
    int32_t AbreComprovanteNaoFiscalVinculado(char* formaPagamento, char* valor, char* coo) override;
    int32_t FechaComprovanteNaoFiscalVinculado() override;
    int32_t FechaCupomResumido(char* formaPagamento, char* mensagem) override;
    int32_t IniciaFechamentoCupom(bool acrescimo, bool valor, CY quantia) override;
    int32_t EfetuaFormaPagamentoDescricaoForma(char* formaPagamento, char* valor, char* descricao) override;
    int32_t TerminaFechamentoCupom(char* mensagem) override;
    int32_t ImprimeCheque(bool programaMoeda, char* banco, char* valor, char* favorecido, char* cidade, char* data, char* mensagem) override;
    int32_t CancelaImpressaoCheque() override;
    int32_t VerificaStatusCheque(int status) override;
    // This overload takes the name first and returns an index through its reference; the next one
    // takes the index as input, so the argument order alone tells them apart.
    int32_t CadastraRelatorioGerencial(std::string nome, BYTE& indice) override;
    int32_t CadastraRelatorioGerencial(BYTE indice, std::string nome) override;
    int32_t RetornaRelatoriosGerenciais(std::vector<std::string>& nomes) override;
    int32_t BuscaIndiceRelatorioGerencial(std::string nome, BYTE& indice) override;
    int32_t AbreRelatorioGerencial(BYTE indice) override;
    int32_t VerificaImpressoraLigada() override;
    int32_t RetornoImpressora(std::string* retorno) override;
    int32_t VerificaEstadoImpressora(int* ack, int* st1, int* st2) override;
    int32_t PegaNumeroSerie(char* numeroSerie) override;
    int32_t VerificaTipoImpressoraStr(std::string* tipo) override;
    int32_t NomeAplicativo(char* nome) override;
    int32_t VersaoFirmware(char* versao) override;
    int32_t PegaCNPJ(char* cnpj) override;
    int32_t AcionaGaveta() override;
    int32_t VerificaEstadoGaveta(bool& aberta) override;
    int32_t DataHoraImpressora(WORD& data, DWORD& hora) override;
    int32_t DataHoraImpressora(char* data, char* hora) override;
    int32_t DataMovimento(WORD& data) override;
    int32_t DataHoraReducao(WORD& data, int32_t& hora) override;
    int32_t DataUltimaReducaoZ(char* data) override;
    int32_t RetornoAliquotas(std::vector<_REG_JQIMP_ALIQUOTA>& aliquotas) override;
    int32_t ProgramaAliquota(WORD aliquota, bool iss) override;
    int32_t AliquotaEstaCadastrada(_REG_JQIMP_ALIQUOTA aliquota, bool& cadastrada) override;
    int32_t ProgramaFormaPagto(std::string descricao, bool vinculado) override;
    int32_t VerificaImpHorVerao(bool* horarioVerao) override;
    int32_t ProgramaHorarioVerao() override;
    int32_t VerificaTruncamento(bool& trunca) override;
    int32_t ImprimeConfiguracoesImpressora() override;
    int32_t LeituraX() override;
    int32_t LeituraXSerial(tagREG_REL_TROCA_OPERADOR* leitura) override;
    int32_t LeituraMemoriaFiscal(BYTE tipo, WORD inicio, WORD fim, bool completa, bool paraArquivo, std::string arquivo) override;
    int32_t LeituraMemoriaFiscalAtoCotepe(WORD inicio, WORD fim, std::string arquivo) override;
    int32_t ReducaoZ(bool horaAjustada) override;
    int32_t ReducaoZ(char* data, char* hora) override;
    int32_t MapaResumo() override;
    int32_t InicioFimCOOsMFD(char* primeiro, char* ultimo) override;
    int32_t RelatorioGerencial(char* texto) override;
    int32_t FechaRelatorioGerencial() override;
    int32_t GrandeTotal(char* valor) override;
    int32_t VendaBruta(char* valor) override;
    int32_t RetornaTotalizadoresNaoFiscais(std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL>& totalizadores) override;
    int32_t DownloadMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) override;
    int32_t GerarArquivoMFD(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) override;
    int32_t GerarArquivoTDM(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) override;
    int32_t EspelhoMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) override;
    int32_t RelatorioSintegraMFD(char tipoRelatorio, char* arquivo, char* mes, char* ano, char* razaoSocial, char* endereco, char* numero, char* complemento, char* bairro, char* cidade, char* cep, char* telefone, char* fax, char* contato) override;
    int32_t RelatorioSintegra(std::string arquivo, WORD mesAno, _REG_JQIMP_PARAMETROS_SINTEGRA parametros) override;
    int32_t ImprimeTEF(HWND pai, char redeTEF, char* arquivo, char* formaPagamento, bool jaAberto, char* valor) override;
    int32_t AcionaGuilhotina(bool corteTotal) override;
    int32_t EstaSemPapel(bool& semPapel) override;
    int32_t TravarTeclado(bool trava) override;
    // The second bool operation of the interface; the folder comes back through the pointer and
    // the return value only tells whether it was obtained.
    bool PegaDiretorioArquivos(std::string* pasta) override;

private:
    // Writes the slot down and answers what the test set for it.
    int32_t Responde(int slot);
};
