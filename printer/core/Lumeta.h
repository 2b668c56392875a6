#pragma once
// The interface of liblumeta.so, the fiscal printer library, as the till
// includes it.
//
// Every printer function forwards to one operation of the current printer
// (printer/core/Impressora.h) and answers false, doing nothing, when there is
// none; otherwise true exactly when the operation succeeded. No exception
// leaves any of them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/Registry.h"
#include "platform/win/WinTypes.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/LumetaApi.h"
#include "printer/core/Registros.h"

// Printer selection.
LUMETA_API bool InicializaImpressoraFiscal();
LUMETA_API bool FinalizaImpressoraFiscal();
LUMETA_API std::string TruncaString(char* texto, int n);
// The heaviest weight a scale model takes when the settings name none, in
// kg: "15" for the "BP" scales, "30" for any other (the scale tab of the
// configuration shows it, the till applies it).
LUMETA_API std::string CapacidadePadraoBalanca(const std::string& modelo);
LUMETA_API bool PegaModeloPortaRegistry(std::string* modelo, std::string* porta, std::string* cheque);
// The serial port the configuration stored for the configured model's maker
// library; empty when none is (no model, or Epson's and Sweda's libraries,
// which find their port themselves).
LUMETA_API std::string PortaImpressoraConfigurada();
// The folder in which the Bematech, Elgin and Sweda libraries write their
// files ("Path" of "BemaFI32.ini" and "Elgin.ini", "DIRETORIO" of "SWC.ini"),
// written into each of those files in the installation folder that names
// none, and created; a folder already named is kept. False when a file or
// the folder could not be written.
LUMETA_API bool GravaPastaArquivosFabricantes();
LUMETA_API std::string PegaNomeComputador();
LUMETA_API bool CadastrarTodosRelatorioGerenciais();
LUMETA_API bool VerificaInformacoesSB(char* primeira, char* segunda, char* resto);
// The timed message window.
LUMETA_API void ExibeMensagem(std::string texto, WORD milissegundos);
// The configuration dialog, run modally (printer/config): true when closed
// with OK, false when the program has no Qt application to show it in.
LUMETA_API bool ConfiguraImpressoraFiscal(bool flag);

// The printer functions.
LUMETA_API bool PegaPathArqRetorno(std::string* caminho);
LUMETA_API bool AbrePortaSerial();
LUMETA_API bool FechaPortaSerial();
LUMETA_API bool VerificaImpressoraLigada();
LUMETA_API bool VerificaEstadoImpressora(int* ack, int* st1, int* st2);
LUMETA_API bool RetornoImpressora(std::string* retorno);
LUMETA_API bool RetornoAliquotas(std::vector<_REG_JQIMP_ALIQUOTA>& aliquotas);
LUMETA_API bool ProgramaAliquota(WORD aliquota, bool iss);
LUMETA_API bool AliquotaEstaCadastrada(_REG_JQIMP_ALIQUOTA aliquota, bool& cadastrada);
LUMETA_API bool ProgramaFormaPagto(std::string descricao, bool vinculado);
LUMETA_API bool VerificaImpHorVerao(bool* horarioVerao);
LUMETA_API bool ProgramaHorarioVerao();
LUMETA_API bool VerificaTruncamento(bool& trunca);
LUMETA_API bool VersaoFirmware(char* versao);
LUMETA_API bool NomeAplicativo(char* nome);
LUMETA_API bool VerificaTipoImpressoraStr(std::string* tipo);
LUMETA_API bool PegaNumeroSerie(char* numeroSerie);
// The current printer's serial as the till compares, stores and names files
// with it: `PegaNumeroSerie` without the blanks some drivers pad it with
// (Epson gives 20 characters). False, and empty, when the printer does not
// answer. Every reader of the serial outside the drivers goes through here.
LUMETA_API bool NumeroSerieImpressora(std::string* serie);
LUMETA_API bool AcionaGaveta();
LUMETA_API bool VerificaEstadoGaveta(bool& aberta);
LUMETA_API bool ImprimeConfiguracoesImpressora();
LUMETA_API bool LeituraMemoriaFiscal(BYTE tipo, WORD inicio, WORD fim, bool completa, bool paraArquivo,
                                     std::string arquivo);
LUMETA_API bool LeituraMemoriaFiscalAtoCotepe(WORD inicio, WORD fim, std::string arquivo);
LUMETA_API bool LeituraX();
LUMETA_API bool LeituraXSerial(tagREG_REL_TROCA_OPERADOR* leitura);
LUMETA_API bool ReducaoZ(char* data, char* hora);
LUMETA_API bool ReducaoZ(bool horaAjustada);
LUMETA_API bool InicioFimCOOsMFD(char* primeiro, char* ultimo);
LUMETA_API bool RelatorioGerencial(char* texto);
LUMETA_API bool FechaRelatorioGerencial();
LUMETA_API bool GrandeTotal(char* valor);
LUMETA_API bool VendaBruta(char* valor);
LUMETA_API bool AberturaDoDia();
LUMETA_API bool FechamentoDoDia(char* data, char* hora);
LUMETA_API bool FechamentoDoDia(bool horaAjustada);
LUMETA_API bool Sangria(CY valor);
LUMETA_API bool Suprimento(CY valor, std::string formaPagamento);
LUMETA_API bool ValorFormaPagamento(std::string formaPagamento, char* valor);
LUMETA_API bool VerificaDescricaoFormasPagamento(std::vector<_REG_JQIMP_MEIO_PAGAMENTO>& formas);
LUMETA_API bool RetornaTotalizadoresNaoFiscais(std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL>& totalizadores);
LUMETA_API bool DownloadMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim);
LUMETA_API bool GerarArquivoMFD(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim);
LUMETA_API bool GerarArquivoTDM(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim);
LUMETA_API bool EspelhoMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim);
LUMETA_API bool RelatorioSintegraMFD(char tipoRelatorio, char* arquivo, char* mes, char* ano, char* razaoSocial,
                                     char* endereco, char* numero, char* complemento, char* bairro, char* cidade,
                                     char* cep, char* telefone, char* fax, char* contato);
LUMETA_API bool RelatorioSintegra(std::string arquivo, WORD mesAno, _REG_JQIMP_PARAMETROS_SINTEGRA parametros);
LUMETA_API bool PegaCNPJ(char* cnpj);
LUMETA_API bool CadastraRelatorioGerencial(BYTE indice, std::string nome);
LUMETA_API bool CadastraRelatorioGerencial(std::string nome, BYTE& indice);
LUMETA_API bool RetornaRelatoriosGerenciais(std::vector<std::string>& nomes);
LUMETA_API bool BuscaIndiceRelatorioGerencial(std::string nome, BYTE& indice);
LUMETA_API bool AbreRelatorioGerencial(BYTE indice);
LUMETA_API bool TemCupomAberto(bool* aberto);
LUMETA_API bool AbreCupom(std::string cpfCnpj, std::string nome, std::string endereco);
// The consumer's name as the current printer prints it at a coupon's
// opening, cut to its brand's field (CImpressora::NomeConsumidorImpresso);
// false, and empty, without a current printer.
LUMETA_API bool NomeConsumidorImpresso(const std::string& nome, std::string* impresso);
// Whether the current printer's closing prints the till's closing message
// (CImpressora::MensagemFechamentoImpressa); false without a current printer.
LUMETA_API bool MensagemFechamentoImpressa(bool* impressa);
LUMETA_API bool UsaUnidadeMedida(char* unidade);
LUMETA_API bool VendeItem(_REG_JQIMP_ITEM_CUPOM& item);
LUMETA_API bool VendeItem(char* codigo, char* descricao, char* aliquota, bool quantidadeFracionada,
                          char* quantidade, short casasPreco, char* precoUnitario, bool descontoValor,
                          char* desconto);
LUMETA_API bool UltimoItemVendido(WORD& item);
LUMETA_API bool CancelaItem(WORD item);
LUMETA_API bool CancelaCupom();
LUMETA_API bool NumeroCupom(char* numero);
LUMETA_API bool ContadorComprovantesCredito(char* contador);
LUMETA_API bool NumeroOperacoesNaoFiscais(char* contador);
LUMETA_API bool ContadorCupomFiscal(char* contador);
LUMETA_API bool ContadorRelatoriosGerenciais(char* contador);
LUMETA_API bool NumeroSubstituicoesProprietario(char* contador);
LUMETA_API bool NumeroCaixa(char* numero);
LUMETA_API bool NumeroLoja(char* numero);
LUMETA_API bool SubTotal(CY& subtotal);
LUMETA_API bool DadosUltimaReducaoZ(_REG_JQIMP_DADOS_REDUCAO_Z& dados);
LUMETA_API bool UsaComprovanteDebitoCredito(char* texto);
LUMETA_API bool AbreComprovanteNaoFiscalVinculado(char* formaPagamento, char* valor, char* coo);
LUMETA_API bool FechaComprovanteNaoFiscalVinculado();
LUMETA_API bool FechaCupomResumido(char* formaPagamento, char* mensagem);
LUMETA_API bool IniciaFechamentoCupom(bool acrescimo, bool valor, CY quantia);
LUMETA_API bool EfetuaFormaPagamentoDescricaoForma(char* formaPagamento, char* valor, char* descricao);
LUMETA_API bool TerminaFechamentoCupom(char* mensagem);
LUMETA_API bool ImprimeCheque(bool programaMoeda, char* banco, char* valor, char* favorecido, char* cidade,
                              char* data, char* mensagem);
LUMETA_API bool CancelaImpressaoCheque();
LUMETA_API bool VerificaStatusCheque(int status);
LUMETA_API bool DataHoraImpressora(char* data, char* hora);
LUMETA_API bool DataHoraImpressora(WORD& data, DWORD& hora);
LUMETA_API bool DataHoraReducao(WORD& data, int32_t& hora);
LUMETA_API bool DataUltimaReducaoZ(char* data);
LUMETA_API bool DataMovimento(WORD& data);
LUMETA_API bool ImprimeTEF(HWND pai, char redeTEF, char* arquivo, char* formaPagamento, bool jaAberto, char* valor);
LUMETA_API bool AcionaGuilhotina(bool corteTotal);
LUMETA_API bool EstaSemPapel(bool& semPapel);
LUMETA_API bool TravarTeclado(bool trava);

// The registry, TEF and process services, each over a temporary CAcessaRegistry.
LUMETA_API bool OnVerificaGP_TEF_Ativo(char rede);
LUMETA_API WORD OnVerificaProcessoRodando(std::string nome);
LUMETA_API bool GetDirTEFRegistry(std::string subchave, std::string* reqVAR, std::string* resVAR,
                                  std::string* reqPayGo, std::string* resPayGo, std::string* reqTecBan,
                                  std::string* resTecBan, std::string* reqHiperCard, std::string* resHiperCard);
LUMETA_API bool SalvaTEFRegistry(std::string nome, std::string valor);
LUMETA_API std::string RecuperaTEFRegistry(std::string nome, char rede);
LUMETA_API bool GetInfRegHKey(HKEY raiz, std::string chave, std::string nome, std::string* valor);
LUMETA_API bool SetInfRegHKey(HKEY raiz, std::string chave, std::string nome, std::string dados);

// For tests and logs: the class name of the current printer, empty when none.
LUMETA_API std::string ClasseImpressoraAtual();
