#pragma once
// The abstract fiscal printer. One driver class per brand derives from it and
// gives every operation a body; the library keeps one current object behind
// its flat exports (printer/core/Lumeta.h).
//
// Result convention: every operation but PegaPathArqRetorno and
// PegaDiretorioArquivos answers 0 for success and another number (1, unless a
// brand passes on its vendor's own error) for failure; those two answer a flag.
//
// The virtual operations are declared in their fixed order; a driver
// overrides them all. Where several brands share a body, the driver's override
// forwards to the protected ...Comum helper below (or to SucessoStub /
// FalhaStub), so each shared body exists once.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"
#include "printer/core/LumetaApi.h"
#include "printer/core/Registros.h"

class LUMETA_API CImpressora {
public:
    CImpressora() = default;
    virtual ~CImpressora();
    CImpressora(const CImpressora&) = delete;
    CImpressora& operator=(const CImpressora&) = delete;

    virtual bool PegaPathArqRetorno(std::string* caminho) = 0;                                   // 1
    virtual int32_t AbrePortaSerial() = 0;                                                       // 2
    virtual int32_t FechaPortaSerial() = 0;                                                      // 3
    virtual int32_t AberturaDoDia() = 0;                                                         // 4
    virtual int32_t FechamentoDoDia(bool horaAjustada) = 0;                                      // 5
    virtual int32_t FechamentoDoDia(char* data, char* hora) = 0;                                 // 6
    virtual int32_t Sangria(CY valor) = 0;                                                       // 7
    virtual int32_t Suprimento(CY valor, std::string formaPagamento) = 0;                        // 8
    virtual int32_t ValorFormaPagamento(std::string formaPagamento, char* valor) = 0;            // 9
    virtual int32_t VerificaDescricaoFormasPagamento(std::vector<_REG_JQIMP_MEIO_PAGAMENTO>& formas) = 0;   // 10
    virtual int32_t NumeroCupom(char* numero) = 0;                                               // 11
    virtual int32_t ContadorComprovantesCredito(char* contador) = 0;                             // 12
    virtual int32_t NumeroOperacoesNaoFiscais(char* contador) = 0;                               // 13
    virtual int32_t ContadorCupomFiscal(char* contador) = 0;                                     // 14
    virtual int32_t ContadorRelatoriosGerenciais(char* contador) = 0;                            // 15
    virtual int32_t NumeroSubstituicoesProprietario(char* contador) = 0;                         // 16
    virtual int32_t NumeroCaixa(char* numero) = 0;                                               // 17
    virtual int32_t NumeroLoja(char* numero) = 0;                                                // 18
    virtual int32_t TemCupomAberto(bool* aberto) = 0;                                            // 19
    virtual int32_t AbreCupom(std::string cpfCnpj, std::string nome, std::string endereco) = 0;  // 20
    virtual int32_t UsaUnidadeMedida(char* unidade) = 0;                                         // 21
    virtual int32_t VendeItem(char* codigo, char* descricao, char* aliquota, bool quantidadeFracionada,
                              char* quantidade, short casasPreco, char* precoUnitario, bool descontoValor,
                              char* desconto) = 0;                                               // 22
    virtual int32_t VendeItem(_REG_JQIMP_ITEM_CUPOM& item) = 0;                                  // 23
    virtual int32_t UltimoItemVendido(WORD& item) = 0;                                           // 24
    virtual int32_t CancelaItem(WORD item) = 0;                                                  // 25
    virtual int32_t CancelaCupom() = 0;                                                          // 26
    virtual int32_t SubTotal(CY& subtotal) = 0;                                                  // 27
    virtual int32_t DadosUltimaReducaoZ(_REG_JQIMP_DADOS_REDUCAO_Z& dados) = 0;                  // 28
    virtual int32_t UsaComprovanteDebitoCredito(char* texto) = 0;                                // 29
    virtual int32_t AbreComprovanteNaoFiscalVinculado(char* formaPagamento, char* valor, char* coo) = 0;   // 30
    virtual int32_t FechaComprovanteNaoFiscalVinculado() = 0;                                    // 31
    virtual int32_t FechaCupomResumido(char* formaPagamento, char* mensagem) = 0;                // 32
    virtual int32_t IniciaFechamentoCupom(bool acrescimo, bool valor, CY quantia) = 0;           // 33
    virtual int32_t EfetuaFormaPagamentoDescricaoForma(char* formaPagamento, char* valor, char* descricao) = 0;   // 34
    virtual int32_t TerminaFechamentoCupom(char* mensagem) = 0;                                  // 35
    virtual int32_t ImprimeCheque(bool programaMoeda, char* banco, char* valor, char* favorecido, char* cidade,
                                  char* data, char* mensagem) = 0;                               // 36
    virtual int32_t CancelaImpressaoCheque() = 0;                                                // 37
    virtual int32_t VerificaStatusCheque(int status) = 0;                                        // 38
    virtual int32_t CadastraRelatorioGerencial(std::string nome, BYTE& indice) = 0;              // 39
    virtual int32_t CadastraRelatorioGerencial(BYTE indice, std::string nome) = 0;               // 40
    virtual int32_t RetornaRelatoriosGerenciais(std::vector<std::string>& nomes) = 0;            // 41
    virtual int32_t BuscaIndiceRelatorioGerencial(std::string nome, BYTE& indice) = 0;           // 42
    virtual int32_t AbreRelatorioGerencial(BYTE indice) = 0;                                     // 43
    virtual int32_t VerificaImpressoraLigada() = 0;                                              // 44
    virtual int32_t RetornoImpressora(std::string* retorno) = 0;                                 // 45
    virtual int32_t VerificaEstadoImpressora(int* ack, int* st1, int* st2) = 0;                  // 46
    virtual int32_t PegaNumeroSerie(char* numeroSerie) = 0;                                      // 47
    virtual int32_t VerificaTipoImpressoraStr(std::string* tipo) = 0;                            // 48
    virtual int32_t NomeAplicativo(char* nome) = 0;                                              // 49
    virtual int32_t VersaoFirmware(char* versao) = 0;                                            // 50
    virtual int32_t PegaCNPJ(char* cnpj) = 0;                                                    // 51
    virtual int32_t AcionaGaveta() = 0;                                                          // 52
    virtual int32_t VerificaEstadoGaveta(bool& aberta) = 0;                                      // 53
    virtual int32_t DataHoraImpressora(WORD& data, DWORD& hora) = 0;                             // 54
    virtual int32_t DataHoraImpressora(char* data, char* hora) = 0;                              // 55
    virtual int32_t DataMovimento(WORD& data) = 0;                                               // 56
    virtual int32_t DataHoraReducao(WORD& data, int32_t& hora) = 0;                              // 57
    virtual int32_t DataUltimaReducaoZ(char* data) = 0;                                          // 58
    virtual int32_t RetornoAliquotas(std::vector<_REG_JQIMP_ALIQUOTA>& aliquotas) = 0;           // 59
    virtual int32_t ProgramaAliquota(WORD aliquota, bool iss) = 0;                               // 60
    virtual int32_t AliquotaEstaCadastrada(_REG_JQIMP_ALIQUOTA aliquota, bool& cadastrada) = 0;  // 61
    virtual int32_t ProgramaFormaPagto(std::string descricao, bool vinculado) = 0;               // 62
    virtual int32_t VerificaImpHorVerao(bool* horarioVerao) = 0;                                 // 63
    virtual int32_t ProgramaHorarioVerao() = 0;                                                  // 64
    virtual int32_t VerificaTruncamento(bool& trunca) = 0;                                       // 65
    virtual int32_t ImprimeConfiguracoesImpressora() = 0;                                        // 66
    virtual int32_t LeituraX() = 0;                                                              // 67
    virtual int32_t LeituraXSerial(tagREG_REL_TROCA_OPERADOR* leitura) = 0;                      // 68
    virtual int32_t LeituraMemoriaFiscal(BYTE tipo, WORD inicio, WORD fim, bool completa, bool paraArquivo,
                                         std::string arquivo) = 0;                               // 69
    virtual int32_t LeituraMemoriaFiscalAtoCotepe(WORD inicio, WORD fim, std::string arquivo) = 0;   // 70
    virtual int32_t ReducaoZ(bool horaAjustada) = 0;                                             // 71
    virtual int32_t ReducaoZ(char* data, char* hora) = 0;                                        // 72
    virtual int32_t MapaResumo() = 0;                                                            // 73
    virtual int32_t InicioFimCOOsMFD(char* primeiro, char* ultimo) = 0;                          // 74
    virtual int32_t RelatorioGerencial(char* texto) = 0;                                         // 75
    virtual int32_t FechaRelatorioGerencial() = 0;                                               // 76
    virtual int32_t GrandeTotal(char* valor) = 0;                                                // 77
    virtual int32_t VendaBruta(char* valor) = 0;                                                 // 78
    virtual int32_t RetornaTotalizadoresNaoFiscais(std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL>& totalizadores) = 0;   // 79
    virtual int32_t DownloadMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) = 0;        // 80
    virtual int32_t GerarArquivoMFD(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) = 0;        // 81
    virtual int32_t GerarArquivoTDM(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) = 0;        // 82
    virtual int32_t EspelhoMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) = 0;         // 83
    virtual int32_t RelatorioSintegraMFD(char tipoRelatorio, char* arquivo, char* mes, char* ano, char* razaoSocial,
                                         char* endereco, char* numero, char* complemento, char* bairro,
                                         char* cidade, char* cep, char* telefone, char* fax,
                                         char* contato) = 0;                                     // 84
    virtual int32_t RelatorioSintegra(std::string arquivo, WORD mesAno,
                                      _REG_JQIMP_PARAMETROS_SINTEGRA parametros) = 0;            // 85
    virtual int32_t ImprimeTEF(HWND pai, char redeTEF, char* arquivo, char* formaPagamento, bool jaAberto,
                               char* valor) = 0;                                                 // 86
    virtual int32_t AcionaGuilhotina(bool corteTotal) = 0;                                       // 87
    virtual int32_t EstaSemPapel(bool& semPapel) = 0;                                            // 88
    virtual int32_t TravarTeclado(bool trava) = 0;                                               // 89
    // The computer's date and time, kept within 5 minutes of the printer's.
    virtual int32_t DataHoraSistemaAjustada(WORD& data, DWORD& hora);                            // 90
    virtual bool PegaDiretorioArquivos(std::string* pasta) = 0;                                  // 91

    // Helpers that use no state of the object (the exports reach some of them
    // without a current printer).
    static std::string TruncaString(const char* texto, int n);
    // "Modelo" and "Cheque" of the printer key; false (nothing touched) when
    // "Modelo" cannot be read. The port argument is never written.
    static bool PegaModeloPortaRegistry(std::string* modelo, std::string* porta, std::string* cheque);
    static std::string PegaNomeComputador();
    static uint16_t HoraParaMinutos(DWORD hhmmss);
    static DWORD MinutosParaHora(WORD minutos, WORD segundos);
    static std::string FormataData(WORD dma, bool anoQuatroDigitos, bool comBarras);
    static std::string FormataHora(DWORD hhmmss, bool comSegundos);
    // A date the printer answered (DDMMYY or DDMMYYYY, any separators) as
    // DDMMYY, a day past the system's last day too; "000000" for no date.
    static std::string DataImpressoraDDMMAA(const std::string& texto);
    // A text without a comma gets one `casas` characters from its right end.
    static CY TextoParaMoeda(const std::string& texto, BYTE casas);
    static std::string FormataNumero(WORD n, BYTE digitos);

    // The consumer's name as this printer prints it at a coupon's opening:
    // trimmed and cut to the width the brand's opening takes. The driver's
    // opening sends it, and the fiscal files write it (one rule for both).
    std::string NomeConsumidorImpresso(const std::string& nome) const;
    // Whether this printer's closing prints the till's closing message (the
    // one naming a customer); the fiscal files take the name from it.
    bool MensagemFechamentoImpressa() const { return m_mensagemFechamentoImpressa; }

protected:
    // The width of the consumer's name at the opening: 30 characters, less
    // on a brand whose opening takes a narrower field.
    size_t m_larguraNomeConsumidor = 30;
    // False on a brand whose closing drops the till's message.
    bool m_mensagemFechamentoImpressa = true;
    // The date and time a reduction hands the printer: the computer's moment
    // adjusted to the printer's, or the printer's own clock. Past the system's
    // last day (that day's Z made after midnight) the printer's date is no day
    // number: its own clock text gives it, in the same form.
    int32_t DataHoraReducaoZ(bool horaAjustada, bool anoQuatroDigitos, bool comBarras, std::string& data,
                             DWORD& hora);
    // Shared bodies, bound by each driver to the slots its brand shares.
    bool PegaPathArqRetornoComum(std::string* caminho);                // slot 1
    int32_t FechamentoDoDiaComum(bool horaAjustada);                    // slot 5
    int32_t FechamentoDoDiaComum(char* data, char* hora);               // slot 6
    // Slots 39 and 42 over the brand's list of managerial reports (slot 41):
    // the name is looked for without regard to case among the first 254
    // places; slot 39 registers a missing one in the first free place through
    // slot 40. `indice` is 255 while no place is found.
    int32_t CadastraRelatorioGerencialComum(const std::string& nome, BYTE& indice);        // slot 39
    int32_t BuscaIndiceRelatorioGerencialComum(const std::string& nome, BYTE& indice);     // slot 42
    int32_t AliquotaEstaCadastradaComum(const _REG_JQIMP_ALIQUOTA& aliquota, bool& cadastrada);   // slot 61
    int32_t TravarTecladoComum(bool trava);                             // slot 89
    static int32_t SucessoStub() { return 0; }
    static int32_t FalhaStub() { return 1; }
};

// The registry key of the printer selection.
inline constexpr const char* kChaveImpressoraFiscal = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Impressora Fiscal\\";
