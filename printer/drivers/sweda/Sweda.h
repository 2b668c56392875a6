#pragma once
// The Sweda driver. Every operation reaches the printer through the maker's
// library "CONVECF.DLL" (functions "ECF_" + operation), looked up by name at
// each call; the maker's functions answer 1 for success. The steps shared with
// the Bematech design live in CBemaFamilia; this class holds what Sweda does
// otherwise: cheques, the vendor's TEF mode, the model query behind the serial
// number, the payment form's amount asked by name, its fiscal files and a
// cutter that is never fired.
#include <cstdint>
#include <string>

#include "printer/drivers/bemafamily/BemaFamilia.h"

class CSweda : public CBemaFamilia {
public:
    CSweda();
    ~CSweda() override;

    int32_t ValorFormaPagamento(std::string formaPagamento, char* valor) override;
    int32_t UsaUnidadeMedida(char* unidade) override;
    int32_t ImprimeCheque(bool programaMoeda, char* banco, char* valor, char* favorecido, char* cidade, char* data,
                          char* mensagem) override;
    int32_t CancelaImpressaoCheque() override;
    int32_t VerificaStatusCheque(int status) override;
    int32_t RetornoImpressora(std::string* retorno) override;
    int32_t PegaNumeroSerie(char* numeroSerie) override;
    int32_t LeituraMemoriaFiscalAtoCotepe(WORD inicio, WORD fim, std::string arquivo) override;
    int32_t GerarArquivoMFD(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) override;
    int32_t GerarArquivoTDM(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) override;
    int32_t AcionaGuilhotina(bool corteTotal) override;

    // One vendor call each: 0 when the maker answers 1, else 1.
    int32_t IniciaModoTEF();
    int32_t UsaComprovanteNaoFiscalVinculadoTEF(char* texto);
    int32_t RelatorioGerencialTEF(char* texto);
    int32_t FinalizaModoTEF();
    // True in *mfd for the models that keep an MFD (model numbers below 7).
    int32_t VerificaModeloEcf(bool* mfd);

    static const CPerfilFamilia& PerfilSweda();

protected:
    void IniciaModoTEFFamilia() override;
    void FinalizaModoTEFFamilia() override;
    bool ImprimeLinhaVinculadoTEF(char* texto) override;
    bool ImprimeLinhaGerencialTEF(char* texto) override;

private:
    // The fiscal files end with the library's reproduction of the memory:
    // kind "2" or "3", the period, the destination and the downloaded image
    // (empty when the slot downloads none).
    int32_t ReproduzMemoria(const std::string& arquivo, const char* tipoTexto, bool baixaMemoria, BYTE tipo,
                            DWORD inicio, DWORD fim, bool dataCurta, int digitosCOO);
};
