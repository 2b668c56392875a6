#pragma once
// The commands of the Bematech-style maker libraries (Bematech, Elgin, Sweda):
// texts in, texts out, 1 for success. Each maker library exports them under
// its own names with its own flavour (settings file, report numbering, name
// widths). The answer layouts are documented in devices/README.md.
#include <string>

#include "devices/ecf/EcfExport.h"
#include "devices/ecf/EcfSim.h"

namespace bemafamily {

struct Flavor {
    ecfsim::Brand brand;
    const char* iniFile;      // "BemaFI32.ini"
    const char* iniSection;   // "Sistema"
    const char* pathKey;      // "Path": the folder the library writes its files into
    const char* portKey;      // "Porta"
    int reportBase;           // number of the first managerial report place (1, or 0 for Elgin)
    int reportPlaces;         // 30, or 20 for Elgin
    bool paddedSerial;        // serial number padded with blanks to 20
    const char* readingFile;  // where the serial fiscal-memory reading goes
};

extern const Flavor kBematech;
extern const Flavor kElgin;
extern const Flavor kSweda;

// Maker answer codes.
constexpr int kOk = 1;
constexpr int kCommError = 0;
constexpr int kBadParam = -2;
constexpr int kRateNotProgrammed = -3;
constexpr int kStatusNot600 = -27;

// The folder where the library leaves its files (ends with '/'), and the port.
std::string FilesFolder(const Flavor& f);
std::string Port(const Flavor& f);

// Writes text into a caller's buffer (nothing for a null pointer).
void Put(char* out, const std::string& text);
std::string Arg(const char* text);  // null counts as empty

// --- day
int AberturaDoDia(const Flavor& f, const char* valor, const char* forma);
int Sangria(const Flavor& f, const char* valor);
int Suprimento(const Flavor& f, const char* valor, const char* forma);
int ReducaoZ(const Flavor& f, const char* data, const char* hora);
int LeituraX(const Flavor& f);
int LeituraXSerial(const Flavor& f);
int MapaResumo(const Flavor& f);
// --- coupon
int AbreCupom(const Flavor& f, const char* doc, const char* nome, const char* endereco);
int UsaUnidadeMedida(const Flavor& f, const char* unidade);
int AumentaDescricaoItem(const Flavor& f, const char* descricao);
int VendeItem(const Flavor& f, const char* codigo, const char* descricao, const char* aliquota, const char* tipoQtd,
              const char* qtd, int casas, const char* preco, const char* tipoDesc, const char* desconto);
int VendeItemDepartamento(const Flavor& f, const char* codigo, const char* descricao, const char* aliquota,
                          const char* preco, const char* qtd, const char* acrescimo, const char* desconto,
                          const char* depto, const char* unidade);
int CancelaItemGenerico(const Flavor& f, const char* numero);
int CancelaItemAnterior(const Flavor& f);
int CancelaCupom(const Flavor& f);
int IniciaFechamentoCupom(const Flavor& f, const char* acrDesc, const char* tipo, const char* valor);
int EfetuaFormaPagamento(const Flavor& f, const char* forma, const char* valor, const char* descricao);
int TerminaFechamentoCupom(const Flavor& f, const char* mensagem);
int FechaCupomResumido(const Flavor& f, const char* forma, const char* mensagem);
// --- linked receipts, reports, TEF
int AbreVinculado(const Flavor& f, const char* forma, const char* valor, const char* coo);
int UsaVinculado(const Flavor& f, const char* texto);
int FechaVinculado(const Flavor& f);
int NomeiaRelatorio(const Flavor& f, const char* indice, const char* nome, size_t nameWidth);
int VerificaRelatorios(const Flavor& f, char* buffer);
int AbreRelatorio(const Flavor& f, const char* indice);
int RelatorioGerencial(const Flavor& f, const char* texto);
int FechaRelatorioGerencial(const Flavor& f);
int ModoTEF(const Flavor& f, bool on);
// --- queries
int NumeroCupom(const Flavor& f, char* out);
int Contador(const Flavor& f, char* out, char which);  // 'D' CDC, 'N' GNF, 'F' CCF, 'G' CRG, 'S' owner subst.
int NumeroCaixa(const Flavor& f, char* out);
int NumeroLoja(const Flavor& f, char* out);
int FlagsFiscais(const Flavor& f, int* flags);
int UltimoItemVendido(const Flavor& f, char* out);
int SubTotal(const Flavor& f, char* out);
int DadosUltimaReducao(const Flavor& f, char* out);
int VerificaFormasPagamento(const Flavor& f, char* out);
int VerificaFormasPagamentoMFD(const Flavor& f, char* out);
int ValorFormaPagamento(const Flavor& f, const char* forma, char* out);
int VerificaRecebimentoNaoFiscal(const Flavor& f, char* out);
int VerificaImpressoraLigada(const Flavor& f);
int RetornoImpressora(const Flavor& f, int* ack, int* st1, int* st2, int* st3);
int RetornoImpressoraTexto(const Flavor& f, int* ack, char* texto);
int VerificaEstadoImpressora(const Flavor& f, int* ack, int* st1, int* st2, int* st3);
int NumeroSerie(const Flavor& f, char* out);
int VerificaTipoImpressora(const Flavor& f, int* tipo);
int ProgramaIdAplicativo(const Flavor& f, const char* nome);
int VersaoFirmware(const Flavor& f, char* out);
int CGC_IE(const Flavor& f, char* cgc, char* ie);
int AcionaGaveta(const Flavor& f);
int VerificaEstadoGaveta(const Flavor& f, int* estado);
int DataHoraImpressora(const Flavor& f, char* data, char* hora);
int DataMovimento(const Flavor& f, char* out);
int DataHoraReducao(const Flavor& f, char* data, char* hora);
int DataMovimentoUltimaReducao(const Flavor& f, char* out);
int RetornoAliquotas(const Flavor& f, char* out);
int VerificaIndiceAliquotasIss(const Flavor& f, char* out);
int ProgramaAliquota(const Flavor& f, const char* aliquota, int iss);
int ProgramaFormaPagamento(const Flavor& f, const char* forma, const char* vinculado);
int ProgramaHorarioVerao(const Flavor& f);
int VerificaTruncamento(const Flavor& f, char* out);
int ProgramaTruncamento(const Flavor& f);
int ImprimeConfiguracoes(const Flavor& f);
int InicioFimCOOs(const Flavor& f, char* inicio, char* fim);
int GrandeTotal(const Flavor& f, char* out);
int VendaBruta(const Flavor& f, char* out);
int ModeloImpressora(const Flavor& f, char* out);
int VerificaSensorPoucoPapel(const Flavor& f, int* estado);
int AcionaGuilhotina(const Flavor& f, int tipo);
// --- cheques
int ImprimeCheque(const Flavor& f, const char* banco, const char* valor, const char* favorecido, const char* cidade,
                  const char* data, const char* mensagem);
int ProgramaMoeda(const Flavor& f, const char* nome, bool plural);
int CancelaImpressaoCheque(const Flavor& f);
int VerificaStatusCheque(const Flavor& f);
// --- fiscal memory and files
int LeituraMemoriaFiscal(const Flavor& f, bool porData, const char* inicio, const char* fim, const char* tipo,
                         bool serial);
int DownloadMFD(const Flavor& f, const char* arquivo, const char* tipo, const char* inicio, const char* fim,
                const char* usuario);
int FormatoDadosMFD(const Flavor& f, const char* origem, const char* destino, const char* formato, const char* tipo,
                    const char* inicio, const char* fim, const char* usuario);
// kind 0 fiscal memory, 1 MFD, 2 TDM; `byCoo` selects the range kind; the file name
// is the maker's, in FilesFolder(), or `destination` when given.
int ArquivoAtoCotepe(const Flavor& f, int kind, bool byCoo, const std::string& inicio, const std::string& fim,
                     const std::string& usuario, const std::string& chavePrivada, const std::string& destination);
int ArquivoMFD(const Flavor& f, const char* origem, const char* inicio, const char* fim, const char* tipo,
               const char* usuario, int tipoGeracao, const char* chavePublica, const char* chavePrivada, int unico);
int DownloadMemoriaBinaria(const Flavor& f, const char* arquivo);
int RelatorioSintegra(const Flavor& f, int relatorios, const char* arquivo, const char* mes, const char* ano,
                      const char* razao, const char* endereco, const char* numero, const char* complemento,
                      const char* bairro, const char* cidade, const char* cep, const char* telefone,
                      const char* fax, const char* contato);

}  // namespace bemafamily
