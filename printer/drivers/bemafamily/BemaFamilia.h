#pragma once
// The shared base of the Bematech, Elgin and Sweda drivers. The three brands
// run the same steps, slot for slot, against their own maker library and
// function prefix; this class holds those steps once, with the widths and
// choices that differ kept in one profile per brand (CPerfilFamilia). What a
// brand does otherwise stays in its own class.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "printer/core/BibliotecaFornecedor.h"
#include "printer/core/Impressora.h"

// What tells one brand of the family from another where the steps are the same.
struct CPerfilFamilia {
    const char* biblioteca;          // the maker's library, by its Windows name
    const char* prefixo;             // prefix of every maker function
    const char* arquivoIni;          // the maker's settings file in the installation folder
    const char* secaoIni;
    const char* chavePasta;          // value naming the vendor files folder
    int larguraSangria;              // amount digits of a withdrawal
    int larguraSuprimento;           // amount digits of a supply
    int larguraFormaSuprimento;
    int larguraDocumentoConsumidor;  // CPF/CNPJ when opening a coupon
    int larguraFormaResumido;        // payment form of the summary closing
    int larguraMensagemResumido;
    int larguraFormaProgramada;      // payment form when programming it
    size_t bufferTotalizadores;      // answer of the non-fiscal totalizers
    int selecaoSintegra;             // record selection of the monthly Sintegra file
    // Text-form sale.
    int larguraDescontoValor;
    int larguraDescontoPercentual;
    bool descontoComVirgula;         // the discount goes as "10,00", not "1000"
    bool descricaoLongaObrigatoria;  // a refused long description stops the sale
    // Record-form sale.
    int larguraCodigoItem;
    int larguraDescricaoItem;
    bool unidadeNoItem;              // the item's unit is sent before the sale
    // Managerial reports.
    int primeiroRelatorio;           // number of the list's first entry (0 or 1)
    int larguraNomeRelatorio;
    int menorIndiceNomeavel;
    int maiorIndiceNomeavel;
    int menorIndiceAbrivel;
    int maiorIndiceAbrivel;
    // Fiscal-memory readings: the functions' suffix and, when not null, the
    // file of the vendor files folder that the serial readings write (else
    // the return file).
    const char* sufixoLeituraMF;
    const char* arquivoLeituraMF;
    // TEF receipts: the linked receipt opens with the caller's amount text.
    bool tefAbreComValor;
    // Room read for the answers whose documented size differs.
    size_t bufferData;               // the printer's date, with its clock
    size_t bufferHora;
    size_t bufferDataMovimento;
    size_t bufferReducao;            // the last reduction's data
    // Shown when a text-form sale is refused for a missing settings file
    // (null: an empty window).
    const char* mensagemSemIni;
    // The four-status reading behind the paper check.
    const char* operacaoSemPapel;
    // Reduction numbers of the fiscal-memory readings cut to four digits.
    bool reducaoMFCortada;
    // The payment form's amount is found by its name without regard to case.
    bool formaSemCaixa;
};

class CBemaFamilia : public CImpressora {
public:
    explicit CBemaFamilia(const CPerfilFamilia& perfil);
    ~CBemaFamilia() override;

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
    int32_t CadastraRelatorioGerencial(std::string nome, BYTE& indice) override;
    int32_t CadastraRelatorioGerencial(BYTE indice, std::string nome) override;
    int32_t RetornaRelatoriosGerenciais(std::vector<std::string>& nomes) override;
    int32_t BuscaIndiceRelatorioGerencial(std::string nome, BYTE& indice) override;
    int32_t AbreRelatorioGerencial(BYTE indice) override;
    int32_t VerificaImpressoraLigada() override;
    int32_t VerificaEstadoImpressora(int* ack, int* st1, int* st2) override;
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

protected:
    const CPerfilFamilia& Perfil() const { return m_perfil; }
    // The maker function of that operation name (prefix + name), or null.
    template <class Fn>
    Fn Funcao(const char* operacao) const {
        return m_biblioteca.Entrada<Fn>(NomeFuncao(operacao).c_str());
    }
    std::string NomeFuncao(const char* operacao) const { return std::string(m_perfil.prefixo) + operacao; }
    // 0 when the maker answers 1; a missing function fails.
    int32_t ChamaSemArgumento(const char* operacao);
    int32_t ChamaComBuffer(const char* operacao, char* buffer);
    // A figure of `largura` digits (0: any count) read whole into a buffer of
    // ours and copied to the caller's; an answer that is not whole is a failure.
    int32_t LeFigura(const char* operacao, size_t largura, char* destino);
    // A number of no fixed width (the ECF's and the shop's) read whole.
    int32_t LeNumeroSemLargura(const char* operacao, char* destino);
    // A date (ddmmyy) and, with `hora`, a time (hhmmss) the maker writes into
    // two buffers, read whole as LeFigura reads a figure; `zerosValem` takes a
    // date of zeros (one the printer does not hold yet) as whole.
    int32_t LeDataHora(const char* operacao, size_t bufferData, size_t bufferHora, bool zerosValem,
                       std::string* data, std::string* hora);

    // The TEF receipt's vendor steps. Brands without a TEF mode keep the
    // defaults, which print through the linked receipt and the report.
    virtual void IniciaModoTEFFamilia() {}
    virtual void FinalizaModoTEFFamilia() {}
    virtual bool ImprimeLinhaVinculadoTEF(char* texto);
    virtual bool ImprimeLinhaGerencialTEF(char* texto);

    // The owner-substitution number through slot 16, as a text.
    int32_t LeNumeroUsuario(std::string* texto, size_t tamanho);

    // The record-form item's quantity, price and discount rounded as the
    // printer takes them.
    static void ArredondaItem(_REG_JQIMP_ITEM_CUPOM& item);
    // Sells the rounded item through `vende` (true when the maker took it)
    // and writes its total: the change of the printer's subtotal or, when the
    // subtotal cannot be read again, the total worked out.
    int32_t VendeComTotal(_REG_JQIMP_ITEM_CUPOM& item, const std::function<bool()>& vende);

    // The X reading's fields from the lines of the return file (a line with
    // "troco" and "(v)" left out when `trocoSemVenda`), then the coupon
    // number and the printer's date and time.
    void PreencheLeituraX(const std::vector<std::string>& linhas, bool trocoSemVenda,
                          tagREG_REL_TROCA_OPERADOR* leitura);

    // The status text of the maker's ACK, ST1 and ST2: 0 when the printer
    // acknowledged with no status bit set.
    static int32_t DescreveRetorno(int ack, int st1, int st2, std::string* texto);

    // The cheque steps of the brands that print cheques.
    int32_t ImprimeChequeFamilia(bool programaMoeda, char* banco, char* valor, char* favorecido, char* cidade,
                                 char* data, char* mensagem);
    int32_t CancelaImpressaoChequeFamilia();
    int32_t VerificaStatusChequeFamilia(int status);

private:
    bool AbreComprovanteTEF(char* arquivo, char* formaPagamento, bool gerencial, char* valor,
                            std::vector<std::string>& linhas);
    bool SemPapelTEF(std::string& status);
    // The steps of `ImprimeTEF`. `vinculado`: lines still go to the linked
    // receipt; `primeiraLinha`: the receipt is to be printed (again) from
    // its first line. A step answering false: the operator gave up.
    bool ImprimePassagemTEF(HWND pai, const std::vector<std::string>& linhas, bool gerencial, bool& vinculado,
                            bool& primeiraLinha);
    bool ImpressoraRespondeAposTEF(HWND pai, bool& vinculado, bool& primeiraLinha);
    bool TrocaPapelTEF(HWND pai, const std::string& status, bool& vinculado, bool& primeiraLinha);
    void PreparaReimpressaoFamiliaTEF(bool& vinculado, bool& primeiraLinha);
    int32_t DesisteTEF(HWND pai, char redeTEF);
    int32_t FalhaTEF();
    int32_t FechaDocumentoTEF(bool gerencial, bool vinculado);
    int32_t PreparaFaixaMFD(BYTE tipo, int32_t inicio, int32_t fim, std::string* tipoTexto, std::string* primeiro,
                            std::string* ultimo);

    const CPerfilFamilia m_perfil;
    CBibliotecaFornecedor m_biblioteca;
};
