#pragma once
// The Daruma driver. Every operation reaches the printer through Daruma's
// framework library "DarumaFrameWork.dll", whose functions are looked up by
// name just before each call; a missing library or function fails the
// operation. The framework's functions answer 1 for success.
//
// Unlike the other brands, the framework keeps its own settings (port, folders,
// list separator, rounding, messages), which the driver reads and writes
// through two framework functions; most counters come from one information
// function addressed by a number; lists come back as one text cut by the
// separator setting.
#include <cstdint>
#include <string>
#include <vector>

#include "printer/core/BibliotecaFornecedor.h"
#include "printer/core/Impressora.h"

class CDaruma : public CImpressora {
public:
    CDaruma();
    ~CDaruma() override;

    bool PegaPathArqRetorno(std::string* caminho) override;
    int32_t AbrePortaSerial() override;
    int32_t FechaPortaSerial() override;
    int32_t AberturaDoDia() override;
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
    int32_t VendeItem(char* codigo, char* descricao, char* aliquota, bool quantidadeFracionada, char* quantidade,
                      short casasPreco, char* precoUnitario, bool descontoValor, char* desconto) override;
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
    int32_t ImprimeCheque(bool programaMoeda, char* banco, char* valor, char* favorecido, char* cidade, char* data,
                          char* mensagem) override;
    int32_t CancelaImpressaoCheque() override;
    int32_t VerificaStatusCheque(int status) override;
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
    int32_t LeituraMemoriaFiscal(BYTE tipo, WORD inicio, WORD fim, bool completa, bool paraArquivo,
                                 std::string arquivo) override;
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
    int32_t RelatorioSintegraMFD(char tipoRelatorio, char* arquivo, char* mes, char* ano, char* razaoSocial,
                                 char* endereco, char* numero, char* complemento, char* bairro, char* cidade,
                                 char* cep, char* telefone, char* fax, char* contato) override;
    int32_t RelatorioSintegra(std::string arquivo, WORD mesAno, _REG_JQIMP_PARAMETROS_SINTEGRA parametros) override;
    int32_t ImprimeTEF(HWND pai, char redeTEF, char* arquivo, char* formaPagamento, bool jaAberto,
                       char* valor) override;
    int32_t AcionaGuilhotina(bool corteTotal) override;
    int32_t EstaSemPapel(bool& semPapel) override;
    int32_t TravarTeclado(bool trava) override;
    bool PegaDiretorioArquivos(std::string* pasta) override;

    // The framework's own services. Each answers 0 on success and 1 on failure,
    // except PegaDiretorioRelatorios, which answers a flag.
    int32_t RetornaInformacao(WORD indice, char* buffer);
    int32_t GravaValorRegistro(const std::string& produtoChave, const std::string& valor);
    int32_t LeValorRegistro(const std::string& produto, const std::string& chave, std::string* valor);
    int32_t CadastraPadrao(BYTE tipo, const std::string& valor);
    int32_t LeDecimais(int* casasQuantidade, int* casasPreco);
    int32_t GravaValorSintegra(const std::string& nome, const std::string& valor);
    bool PegaDiretorioRelatorios(std::string* pasta);
    int32_t PegaCaracterSeparador(char* separador);

private:
    // Reads an information of at most `largura` characters into `texto`.
    int32_t LeInformacao(WORD indice, size_t largura, std::string* texto);
    // An information copied to the caller's buffer: at most n characters and a zero.
    int32_t CopiaInformacao(WORD indice, size_t largura, char* destino);
    // A figure of the information: all digits, filling the buffer but its
    // zero; an answer that is not whole is a failure.
    int32_t LeFigura(WORD indice, size_t largura, std::string* texto);
    int32_t CopiaFigura(WORD indice, size_t largura, char* destino);
    // The printer's clock, read whole (date ddmmyyyy, time hhmmss), asked
    // again while it is not.
    int32_t LeRelogio(std::string* data, std::string* hora);
    // The last reduction's fields, read whole (each a number, the first its
    // movement date), asked again while they are not.
    int32_t LeCamposReducao(std::vector<std::string>* campos);
    // Copies the framework's file from the report folder (or the file folder) to
    // the caller's file and deletes it; 0 on success.
    int32_t AssumeArquivo(const std::string& nomeFramework, const std::string& destino, bool pastaRelatorios);
    // Slots 80 to 83 and 70: one framework call with a kind and a range, then
    // the framework's file taken over.
    int32_t GeraArquivoFaixa(const char* funcao, const std::string& arquivo, BYTE tipo, int64_t inicio, int64_t fim,
                             bool espelho, const char* arquivoDatas, const char* arquivoCOOs);

    CBibliotecaFornecedor m_biblioteca;
};
