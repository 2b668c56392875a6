#pragma once
// The Bematech driver. Every operation reaches the printer through the maker's
// library "BemaFI32.dll" (functions "Bematech_FI_" + operation), looked up by
// name just before each call; a missing library or function fails the
// operation. The maker's functions answer 1 for success. The steps the brand
// shares with Elgin and Sweda live in CBemaFamilia; this class holds what
// Bematech does otherwise: the counters of the MFD models, the record-form
// sale by department, its status text, serial number and program name, the
// serial X reading, the files signed through "sign_bema.dll", the report
// numbering of the shared core, its TEF mode and the model operations.
//
// CBematech is never created on its own: the factory creates CBematechMP40FI,
// which adds the cheque operations, for every Bematech model.
#include <cstdint>
#include <string>
#include <vector>

#include "printer/drivers/bemafamily/BemaFamilia.h"

class CBematech : public CBemaFamilia {
public:
    CBematech();
    ~CBematech() override;

    int32_t AbrePortaSerial() override;
    int32_t FechaPortaSerial() override;
    int32_t ContadorComprovantesCredito(char* contador) override;
    int32_t NumeroOperacoesNaoFiscais(char* contador) override;
    int32_t ContadorCupomFiscal(char* contador) override;
    int32_t ContadorRelatoriosGerenciais(char* contador) override;
    int32_t UsaUnidadeMedida(char* unidade) override;
    using CBemaFamilia::VendeItem;
    int32_t VendeItem(_REG_JQIMP_ITEM_CUPOM& item) override;
    // Slots 36 to 38 stay abstract: CBematechMP40FI gives them bodies.
    int32_t CadastraRelatorioGerencial(std::string nome, BYTE& indice) override;
    int32_t CadastraRelatorioGerencial(BYTE indice, std::string nome) override;
    int32_t BuscaIndiceRelatorioGerencial(std::string nome, BYTE& indice) override;
    int32_t RetornoImpressora(std::string* retorno) override;
    int32_t PegaNumeroSerie(char* numeroSerie) override;
    int32_t NomeAplicativo(char* nome) override;
    int32_t LeituraXSerial(tagREG_REL_TROCA_OPERADOR* leitura) override;
    int32_t LeituraMemoriaFiscalAtoCotepe(WORD inicio, WORD fim, std::string arquivo) override;
    int32_t GerarArquivoMFD(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) override;
    int32_t GerarArquivoTDM(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) override;

    // The brand's own operations.
    virtual int32_t VerificaModeloMFD(bool* mfd);                 // 92
    virtual int32_t VerificaSensorPoucoPapel();                   // 93
    virtual int32_t ProgramaTruncamento();                        // 94
    virtual int32_t ModeloImpressora(char* modelo);               // 95

    // The TEF print calls; their answers are the maker's (1 = printed).
    int IniciaModoTEF();
    int FinalizaModoTEF();
    int UsaComprovanteNaoFiscalVinculadoTEF(char* texto);
    int RelatorioGerencialTEF(char* texto);

    // A key pair from "sign_bema.dll" for one signed file; false when the
    // library or its answer fails. The keys are never kept or shown.
    static bool GeraChavesAssinatura(std::string* primeira, std::string* segunda);

    static const CPerfilFamilia& PerfilBematech();

protected:
    void IniciaModoTEFFamilia() override;
    void FinalizaModoTEFFamilia() override;
    bool ImprimeLinhaVinculadoTEF(char* texto) override;
    bool ImprimeLinhaGerencialTEF(char* texto) override;

private:
    int32_t GeraArquivoAssinado(const std::string& arquivo, BYTE tipo, DWORD inicio, DWORD fim, int geracao);
};

class CBematechMP40FI : public CBematech {
public:
    CBematechMP40FI() = default;
    ~CBematechMP40FI() override;

    int32_t ImprimeCheque(bool programaMoeda, char* banco, char* valor, char* favorecido, char* cidade, char* data,
                          char* mensagem) override;
    int32_t CancelaImpressaoCheque() override;
    int32_t VerificaStatusCheque(int status) override;
};
