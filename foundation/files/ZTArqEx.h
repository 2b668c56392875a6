#pragma once
// Files of fixed-length records: record n at n x L, record 0 written as L zero
// bytes when the file is created, three open modes with their sharing rules,
// repeated attempts while another process holds the file, every failure
// answered as a message number, the folder's file catalogue, the registry
// trail of the last failing file and a block read cache.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/FileShare.h"
#include "platform/win/WinTypes.h"

// Message numbers of the record files.
enum : int {
    ZTARQ_ERRO_POSICIONAR = 16012,
    ZTARQ_FIM_ARQUIVO = 16021,
    // A record that was not wholly written: cut short by the end of the file,
    // or listed as such beside the file (SetPulaRasgados).
    ZTARQ_REGISTRO_INCOMPLETO = 16022,
    ZTARQ_ERRO_HARDWARE = 16039,
    ZTARQ_NAO_ENCONTRADO = 16055,
    ZTARQ_CAMINHO_INVALIDO = 16063,
    ZTARQ_MUITOS_ABERTOS = 16071,
    ZTARQ_ACESSO_NEGADO = 16080,
    ZTARQ_SOMENTE_LEITURA = 16081,
    ZTARQ_ARQUIVO_INVALIDO = 16098,
    ZTARQ_DIRETORIO_CHEIO = 16101,
    ZTARQ_COMPARTILHAMENTO = 16110,
    ZTARQ_BLOQUEIO = 16128,
    ZTARQ_DISCO_CHEIO = 16136,
    ZTARQ_FALHA = 16144,
    ZTARQ_ARGUMENTO_INVALIDO = 16179,
    ZTARQ_ERRO_REGISTRY = 16217,
    ZTARQ_MARCA_JA_FEITA = 17396,
};

class CZTArqEx {
public:
    CZTArqEx();
    virtual ~CZTArqEx();
    CZTArqEx(const CZTArqEx&) = delete;
    CZTArqEx& operator=(const CZTArqEx&) = delete;

    int Abre(const char* path, char mode, int recordLength, int createFlag = 0, int openNow = 0);
    int AbreComTentativas();
    virtual int Fecha();
    virtual int AposAbrir();

    int GravaRegistro(const void* record, int* position);
    int GravaRegistroTamanho(const void* data, int* position, int length);
    int GravaRegistroZero(const void* data, int length);
    int LeRegistro(int n, void* record);
    int LeDados(int count, void* data);
    int GravaDados(int count, const void* data);
    int Posiciona(char mode, int offset, int* result);

    // The whole-record rule, on unless turned off (the till's own store keeps
    // its own repair of a torn end): a file whose length is no whole number
    // of records is torn, and every record read (LeRegistro), count
    // (ContaRegistros) and record write on it answers 16022 with nothing
    // written. The one exception is an append of this layer that did not
    // finish (a failed write, a full disk, a kill): before an append, its
    // first position and record count are noted beside the file
    // ("<file>-GRAVANDO", two 32-bit values; a note of the position alone
    // counts one record); a failed append is cut back at once, and the bytes
    // from a note left behind by a writer that stopped were never
    // acknowledged: readers leave them out and the next writer cuts them back.
    // Nothing below a noted position is ever cut. Positions listed as torn by
    // earlier versions ("<file>-RASGADOS", 32-bit positions) stay errors to
    // every reader.
    void SetRegistrosInteiros(bool on) { m_registrosInteiros = on; }
    bool GetRegistrosInteiros() const { return m_registrosInteiros; }
    // The records 1..*quantidade after record 0 (none in an empty file), or
    // 16022 for a torn file, or the error of a file that cannot be opened.
    int ContaRegistros(int32_t* quantidade);
    // Appends `count` whole records in one write, noted as above; *position
    // is the first one's.
    int AcrescentaRegistros(const void* data, int count, int* position);
    void SetUsaCatalogo(int on) { m_usaCatalogo = on; }
    int GetUsaCatalogo() const { return m_usaCatalogo; }
    void SetLimpaCacheAposGravar(bool on) { m_limpaAposGravar = on; }
    void SetLimiteCache(int on) { m_limpaAposGravar = on != 0; }
    void LimpaCache();
    void AlocaCache(int size);

    bool EstaAberto() const { return m_aberto; }
    int GetTamanhoArquivo();
    int GetTamanhoRegistro() const { return m_tamanhoRegistro; }
    // The records after record 0 (-1 for an empty file, 0 for one that cannot
    // be opened). Under the whole-record rule a torn last record is counted,
    // so a scan up to the count reaches it and reads its error.
    int GetQuantidadeRegistros();
    const std::string& GetCaminho() const { return m_caminho; }

    // The framework file operations the servers use on an open record file.
    ULONGLONG GetLength();
    bool SetLength(ULONGLONG length);

    int GravaRegistroArquivo(const char* path, const void* record, int recordLength, int* position,
                             int createFlag);
    int LeRegistroArquivo(const char* path, int n, void* record, int recordLength);

    int GravaErroRegistry(char kind);
    int LimpaErroRegistry();
    int CatalogaCriaArquivo(const char* path, char mode, int recordLength);
    // The part of the path after its last separator; null for an empty text.
    static char* GetNomeArquivo(char* path);
    static std::string GetNomeArquivo(const std::string& path);

    // Folder mark held by this object: "XXMARCA<kind>.DAT" created exclusively.
    int Marca(const char* folder, BYTE kind);
    int Desmarca();

    // Tests pin the tick source that ages the cache (null: the monotonic clock).
    static void SetFonteTicks(DWORD (*fonte)());

private:
    int LeDireto(int64_t offset, void* record, int64_t comprimento);
    int Comprimento(int64_t* comprimento);
    int PreparaEscrita(int64_t* comprimento);
    int GravaNoFim(int64_t inicio, const void* data, int count, int* position);
    int GravaComTentativas(int64_t offset, bool append, const void* data, int length, int64_t* written);
    bool CacheUtilizavel() const;
    void EsvaziaCache();
    void Rastro();
    bool Rasgado(int n);

    std::unique_ptr<uint8_t[]> m_cache;
    int32_t m_tamanhoCache = 0;
    int32_t m_inicioCache = 0;
    int32_t m_preenchidoCache = -1;
    int32_t m_tamanhoRegistro = 0;
    bool m_aberto = false;
    int32_t m_usaCatalogo = 1;
    bool m_limpaAposGravar = true;
    DWORD m_tempoPreenchimento = 0;
    uint64_t m_geracaoCache = 0;
    std::string m_caminho;
    char m_modo = 0;
    int32_t m_criar = 0;
    SharedFile m_arquivo;
    SharedFile m_marca;
    bool m_registrosInteiros = true;
    bool m_rasgadosLidos = false;     // the list beside the file, read once per open
    std::vector<int32_t> m_rasgados;
};

// The message that reports a folder mark of the given kind as busy.
int PegaMensagemMarcaOcupada(unsigned kind);

// Creates a file that holds the given bytes from its first moment: 0, EEXIST
// when the name is taken (nothing is changed then), or another errno.
int ZTArqCriaComConteudo(const std::string& caminho, const void* dados, size_t tamanho);

// How long a folder mark waits for a busy mark file, in ms: the setting
// HKLM "SOFTWARE\ZT Rezoruvi\Arquivos" DWORD "TempoMarca" when present, else
// the given default.
DWORD ZTArqTempoLimiteMarca(DWORD padrao);
