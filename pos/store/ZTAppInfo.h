#pragma once
// The till's application information: where the local replica lives, the
// names of the company's 42 numbered local files and of the control file, the
// control record of the open company and the company's system-type flags.
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"
#include "contracts/local/ArquivosDPL.h"
#include "contracts/local/RegistrosDPL.h"

// Numbers of the local files (the table of suffixes lives in ZTAppInfo.cpp).
enum : uint16_t {
    ARQ_DPL_VERSAO = 0, ARQ_DPL_CX_CC = 1, ARQ_DPL_CX_TEXTO = 2, ARQ_DPL_CX_CI = 3, ARQ_DPL_CX_CP = 4,
    ARQ_DPL_CX_CHQ = 5, ARQ_DPL_MAPA_RESUMO = 6, ARQ_DPL_MR_ALIQ = 7, ARQ_DPL_LOGCOO = 8,
    ARQ_DPL_TROCA_OPERADOR = 9, ARQ_DPL_TROCA_OPERADOR_FPGTO = 10, ARQ_DPL_MESTRE_ECF = 11,
    ARQ_DPL_ECF = 12, ARQ_DPL_ECF_ALIQ = 13, ARQ_DPL_CLIENTES = 14, ARQ_DPL_VENDEDORES = 15,
    ARQ_DPL_FORMAPGTO = 16, ARQ_DPL_CONDPGTO = 17, ARQ_DPL_CONDPGTO_ITENS = 18, ARQ_DPL_MENSAGENS = 19,
    ARQ_DPL_PRODUTOS = 20, ARQ_DPL_PRODUTOS_REF = 21, ARQ_DPL_PRODUTOS_REF_GRADE = 22,
    ARQ_DPL_PRODUTOS_ALIQUOTAS = 23, ARQ_DPL_PRODUTOS_IPI = 24, ARQ_DPL_PRODUTOS_PIS_COFINS = 25,
    ARQ_DPL_TAB_PRECO_PRO = 26, ARQ_DPL_TAB_PRECO_PRO_ITENS = 27, ARQ_DPL_SERVICOS = 28,
    ARQ_DPL_SERVICOS_ALIQUOTAS = 29, ARQ_DPL_SERVICOS_PIS_COFINS = 30, ARQ_DPL_TAB_PRECO_SER = 31,
    ARQ_DPL_TAB_PRECO_SER_ITENS = 32, ARQ_DPL_GRADES_PRO = 33, ARQ_DPL_GRADES_PRO_ITENS = 34,
    ARQ_DPL_ALIQ_PADRAO_FILIAL = 35, ARQ_DPL_COMP_KIT_PRODUTOS = 36, ARQ_DPL_FECHA_RESUMIDO_FPGTO = 37,
    ARQ_DPL_FECHA_RESUMIDO_CARTAO = 38, ARQ_DPL_FECHA_RESUMIDO_CNDPGTO = 39,
    ARQ_DPL_USUARIOS = 40, ARQ_DPL_TIPOS_SISTEMAS = 41,
};


// True when the company code can be part of a file name without leaving the
// company's folder: no path separator ('/' or '\') and no "..". Otherwise
// false, with the reason in `erro` when given.
bool ValidaCodigoEmpresa(const std::string& codigo, std::string* erro = nullptr);

class CZTAppInfo {
public:
    // Finds or creates the local base folder and stores its path in the
    // control record; everything else starts at zero. The newest instance is
    // the one the local store's operations use (GetAtual).
    CZTAppInfo();
    virtual ~CZTAppInfo();
    CZTAppInfo(const CZTAppInfo&) = delete;
    CZTAppInfo& operator=(const CZTAppInfo&) = delete;

    // The instance the program built (null before and after it lives).
    static CZTAppInfo* GetAtual();

    std::string GetDiretorioBase() const;
    // Full path of numbered local file `numero` of the company. Throws
    // CZTException when the company code could leave its folder.
    std::string GetNomeArquivo(uint16_t numero, const std::string& empresa) const;
    std::string GetNomeArquivoControle() const;

    bool EmpresaAberta() const { return m_controle.cCodigoEmpresa[0] != 0; }
    REG_DPL_TIPOS_SISTEMAS GetTiposSistemas() const { return m_tiposSistemas; }
    void SetTiposSistemas(const REG_DPL_TIPOS_SISTEMAS& tipos) { m_tiposSistemas = tipos; }

    REG_DPL_CONTROLE& GetControle() { return m_controle; }
    const REG_DPL_CONTROLE& GetControle() const { return m_controle; }
    std::string GetCodigoEmpresa() const;

    BYTE GetEmulador() const { return m_emulador; }
    void SetEmulador(BYTE emulador) { m_emulador = emulador; }
    const std::string& GetPastaExportacao() const { return m_pastaExportacao; }
    void SetPastaExportacao(const std::string& pasta) { m_pastaExportacao = pasta; }

    // Opens the company the bridge chooses (login) and closes it again.
    bool AbreEmpresa();
    void FechaEmpresa();

    // The suffix of a numbered file ("-CADPRO.DAT"); empty above 41.
    static const char* GetSufixoArquivo(uint16_t numero);

private:
    void LocalizaDiretorioBase();

    BYTE m_emulador = 0;
    // The launcher's company, user and session serve the start-up's own
    // opening only; every later opening asks the bridge for a login.
    bool m_identidadeLancadorUsada = false;
    std::string m_pastaExportacao;
    REG_DPL_CONTROLE m_controle{};
    REG_DPL_TIPOS_SISTEMAS m_tiposSistemas{};
    CZTAppInfo* m_anterior = nullptr;
};
