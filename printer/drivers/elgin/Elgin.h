#pragma once
// The Elgin driver. Every operation reaches the printer through the maker's
// library "ELGIN.DLL" (functions "Elgin_" + operation), looked up by name at
// each call; the maker's functions answer 1 for success. The steps shared with
// the Bematech design live in CBemaFamilia; this class holds what Elgin does
// otherwise: no TEF mode, no cheques, no model query, reports numbered from 0,
// the discount sent with a comma, its own status text and fiscal files.
#include <cstdint>
#include <string>

#include "printer/drivers/bemafamily/BemaFamilia.h"

class CElgin : public CBemaFamilia {
public:
    CElgin();
    ~CElgin() override;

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

    static const CPerfilFamilia& PerfilElgin();

private:
    // The printer's memory downloaded in binary form into the vendor files
    // folder, then turned into the destination file by the library.
    int32_t GeraArquivoAto17(const std::string& arquivo, const char* binario, const char* tipoArquivo, BYTE tipo,
                             DWORD inicio, DWORD fim, size_t tamanhoSerie);
};
