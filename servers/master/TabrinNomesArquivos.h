#pragma once
// The master-data server's files: the company's data folder (module 12) and
// the name of every file in it, fixed or made per month or per day.
#include <cstdint>
#include <string>

class CTabrinNomesArquivos {
public:
    virtual ~CTabrinNomesArquivos() = default;

    // The company's data folder, ending with '/'; empty when the company has
    // none (an empty company name included).
    static std::string CaminhoDados(const std::string& empresa);
    // Folder and name with exactly one '/' between them; empty without a folder.
    static std::string CaminhoArquivo(const std::string& empresa, const std::string& nome);

    static std::string CaminhoMestre(const std::string& e) { return CaminhoArquivo(e, "JQMESTRE.DAT"); }
    static std::string CaminhoMapaResumo(const std::string& e) { return CaminhoArquivo(e, "JQMAPRES.DAT"); }
    static std::string CaminhoMapaResumoAliquotas(const std::string& e) { return CaminhoArquivo(e, "JQMRALIQ.DAT"); }
    static std::string CaminhoMapaResumoCtrl(const std::string& e) { return CaminhoArquivo(e, "JQMRCTRL.DAT"); }
    static std::string CaminhoPosFinClientes(const std::string& e) { return CaminhoArquivo(e, "PFNDPLC.DAT"); }
    static std::string CaminhoPosFinMovimentos(const std::string& e) { return CaminhoArquivo(e, "PFNDPLT.DAT"); }
    static std::string CaminhoLayoutExportacao(const std::string& e) { return CaminhoArquivo(e, "JQLAYEXP.DAT"); }
    static std::string CaminhoLayoutCabecalho(const std::string& e) { return CaminhoArquivo(e, "JQLEXPCB.DAT"); }
    static std::string CaminhoLayoutItens(const std::string& e) { return CaminhoArquivo(e, "JQLEXPIT.DAT"); }
    static std::string CaminhoFechaResumido(const std::string& e) { return CaminhoArquivo(e, "JQFECRES.DAT"); }
    static std::string CaminhoFechaResumidoCondPagto(const std::string& e) { return CaminhoArquivo(e, "JQFRCPGT.DAT"); }
    static std::string CaminhoFechaResumidoCartao(const std::string& e) { return CaminhoArquivo(e, "JQFRICRT.DAT"); }
    static std::string CaminhoTrocaOperador(const std::string& e) { return CaminhoArquivo(e, "JQTROPCX.DAT"); }
    static std::string CaminhoTrocaOperadorFormas(const std::string& e) { return CaminhoArquivo(e, "JQTROPFP.DAT"); }
    static std::string CaminhoFilialEstado(const std::string& e) { return CaminhoArquivo(e, "JQFILUF.DAT"); }
    static std::string CaminhoLog(const std::string& e) { return CaminhoArquivo(e, "JQMESLOG.DAT"); }

    // "yymmTIPO.DAT" of a month code.
    static std::string NomeArquivoMes(uint16_t ma, const std::string& tipo);
    // "yymmddTIPO.DAT" of a day number.
    static std::string NomeArquivoDia(uint16_t dma, const std::string& tipo);
    // "PREFIXOmmyy.DAT" of a month code.
    static std::string NomeArquivoPrefixoMes(uint16_t ma, const std::string& prefixo);

    // The COO log of a month, the payment-form totals of a day, the
    // integration keys of a month.
    static std::string CaminhoLogCOO(const std::string& e, uint16_t ma) { return CaminhoArquivo(e, NomeArquivoMes(ma, "LCOO")); }
    static std::string CaminhoValoresFPagto(const std::string& e, uint16_t dma) {
        return CaminhoArquivo(e, NomeArquivoDia(dma, "AV"));
    }
    static std::string CaminhoChavesIntegracao(const std::string& e, uint16_t ma) {
        return CaminhoArquivo(e, NomeArquivoPrefixoMes(ma, "CVIN"));
    }
};
