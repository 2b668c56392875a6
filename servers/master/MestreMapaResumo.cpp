// The Mapa Resumo store: the daily summary of each ECF (JQMAPRES.DAT), its
// rate lines (JQMRALIQ.DAT) and the summary numbering per branch and day
// (JQMRCTRL.DAT), each record with the digest of its key fields.
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/files/ZTArqEx.h"
#include "foundation/files/ZTArqMarca.h"
#include "platform/win/ArquivoTemporario.h"
#include "servers/master/MestreBase.h"
#include "servers/master/MestreCampos.h"
#include "servers/master/TabrinNomesArquivos.h"
#include "servers/master/upgrade/AtualizaConversoes.h"
#include "servers/shell/ContagemLista.h"

namespace {

// Sizes of one record on disk. Positions are multiples of these, so changing one would misread the
// files already stored.
constexpr int kTamanhoMapa = 200;
constexpr int kTamanhoAliquota = 48;
constexpr int kTamanhoCtrl = 32;
constexpr int kTamanhoMapaAntigo = 144;

// Offsets of the summary (interface; on disk too, but the two dates).
enum : size_t {
    // Emission is at 110 and movement at 112 here, the reverse of the disk layout below. A scan
    // over raw records must use D_DATA_MOVIMENTO; M_DATA_MOVIMENTO would give it the emission
    // date.
    M_PONTEIRO_ALIQ = 88, M_QTD_ALIQ = 108, M_DATA_EMISSAO = 110, M_DATA_MOVIMENTO = 112, M_ECF = 114,
};
// Disk offsets of the summary that differ.
enum : size_t { D_DATA_MOVIMENTO = 110, D_DATA_EMISSAO = 112, D_DIGEST = 131 };

// interface, disk, width
constexpr CampoRegistro kCamposMapa[] = {
    {0, 0, 88},                   // the eleven currency values
    {88, 88, 20},                 // rate pointer, COO range, time, Z reduction COO
    {108, 108, 2},                // number of rate lines
    {M_DATA_EMISSAO, D_DATA_EMISSAO, 2},
    {M_DATA_MOVIMENTO, D_DATA_MOVIMENTO, 2},
    {114, 114, 8},                // ECF, Z counter, cancellations, restart counter
    {122, 126, 5},                // the integration flags, truncation, origin
};
// The last byte goes to 42 because the digest takes 10 to 41 on disk. Interface byte 10 is not
// stored.
constexpr CampoRegistro kCamposAliquota[] = {{0, 0, 10}, {11, 42, 1}};

// The key text of a summary from its interface fields.
std::string ChaveMapa(const _REG_JQ_MAPA_RESUMOPS_FIXO& r) {
    // This text is part of the file format: any change to the order, the padding or the 32-bit cut
    // would make the digests already stored stop matching. A Z counter of 12, restart counter 1
    // and reduction COO 345 begin it as 000012000001000345. The gross sale keeps only its low 32
    // bits, so 4294967301 enters as 5.
    char chave[128];
    std::snprintf(chave, sizeof chave, "%.6i%.6i%.6i%i%i%.6i%.14i", int(r.iContReducaoZ), int(r.iContReiniOperacao),
                  int(r.lCOOReducaoZ), int(r.iDataMovimento), int(r.iDataEmissao), int(r.lHoraEmissao),
                  static_cast<int32_t>(static_cast<uint32_t>(r.vValorVendaBruta)));
    return chave;
}

// Keeps the low 32 bits and reads them as signed: 3000000000 becomes -1294967296. Writing and
// reading a rate line both build the key from this cut value.
int32_t Baixo32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

}  // namespace

// ---------------------------------------------------------------- conversions

void CMestreBase::ConverteMapaResumoGravacao(const _REG_JQ_MAPA_RESUMOPS& in, uint8_t* disco) const {
    // Bytes 122 to 125 and those after the digest are filled by no field, so they must be zeroed
    // here or stack contents would reach the file.
    std::memset(disco, 0, kTamanhoMapa);
    CopiaParaDisco(kCamposMapa, in.cDados, disco);
    // The key is computed from the fields as they stand on disk.
    _REG_JQ_MAPA_RESUMOPS_FIXO volta{};
    // Reading back through the same table gives the digest the very fields that
    // ConverteMapaResumoLeitura will later recompute it from.
    CopiaDoDisco(kCamposMapa, disco, volta.cDados);
    char digest[33];
    GeraDigestMD5(ChaveMapa(volta).c_str(), digest);
    // The digest is 32 characters plus a terminator; the terminator is not stored, so the field on
    // disk must be compared by length.
    std::memcpy(disco + D_DIGEST, digest, 32);
}

// A digest that does not match is no error: the fields are returned all the same and only
// cChaveMD5EhValida tells the caller.
void CMestreBase::ConverteMapaResumoLeitura(const uint8_t* disco, _REG_JQ_MAPA_RESUMOPS* out) const {
    *out = _REG_JQ_MAPA_RESUMOPS{};
    CopiaDoDisco(kCamposMapa, disco, out->cDados);
    char digest[33];
    GeraDigestMD5(ChaveMapa(*out).c_str(), digest);
    out->cChaveMD5EhValida = DigestConfere(reinterpret_cast<const char*>(disco + D_DIGEST), digest, 32) ? 1 : 0;
}

// The key is taken from the disk bytes after the copy: the 16-bit field at 8 in four digits, then
// the value at 0 in fourteen places.
void CMestreBase::ConverteAliquotaGravacao(const _REG_JQ_MAPA_RESUMO_ALIQPS& in, uint8_t* disco) const {
    std::memset(disco, 0, kTamanhoAliquota);
    CopiaParaDisco(kCamposAliquota, in.cDados, disco);
    char chave[64];
    std::snprintf(chave, sizeof chave, "%04d%014d", int(LeCampoRegistro<uint16_t>(disco, 8)),
                  Baixo32(LeCampoRegistro<int64_t>(disco, 0)));
    char digest[33];
    GeraDigestMD5(chave, digest);
    std::memcpy(disco + 10, digest, 32);
}

void CMestreBase::ConverteAliquotaLeitura(const uint8_t* disco, _REG_JQ_MAPA_RESUMO_ALIQPS* out) const {
    std::memset(out->cDados, 0, sizeof out->cDados);
    CopiaDoDisco(kCamposAliquota, disco, out->cDados);
    // Read back with another width than written: a negative value's digest
    // never matches (kept as the stored data expect).
    char chave[64];
    // For a value of -5 the writer's %014d gives the sign and 13 digits, while %.14i gives the
    // sign and 14. Values that are not negative come out the same in both.
    std::snprintf(chave, sizeof chave, "%.4i%.14i", int(LeCampoRegistro<uint16_t>(disco, 8)),
                  Baixo32(LeCampoRegistro<int64_t>(disco, 0)));
    char digest[33];
    GeraDigestMD5(chave, digest);
    out->cChaveMD5EhValida = DigestConfere(reinterpret_cast<const char*>(disco + 10), digest, 32) ? 1 : 0;
}

// Stores the rate lines and puts their position and count into the summary's disk record. Both
// fields are cleared first, so a pointer sent by the client never reaches the file, and a summary
// without lines keeps zeros.
HRESULT CMestreBase::GravaAliquotasMapaResumo(const _REG_JQ_MAPA_RESUMOPS& in, uint8_t* disco) {
    PoeCampoRegistro<int32_t>(disco, M_PONTEIRO_ALIQ, 0);
    PoeCampoRegistro<uint16_t>(disco, M_QTD_ALIQ, 0);
    if (in.pRegAliquotasps.empty() || in.iQtdAliq == 0) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(CTabrinNomesArquivos::CaminhoMapaResumoAliquotas(GetEmpresa()).c_str(), 'G', kTamanhoAliquota, 1, 1);
    if (r != 0) return GeraHResultErro(r);
    int32_t primeira = 0;
    uint16_t gravadas = 0;
    for (const _REG_JQ_MAPA_RESUMO_ALIQPS& linha : in.pRegAliquotasps) {
        uint8_t d[kTamanhoAliquota];
        ConverteAliquotaGravacao(linha, d);
        // Zero asks for a new record, and the call returns the position used. With 7 lines in the
        // file, a summary of 3 gets 8, 9 and 10 and stores pointer 8, count 3.
        // LeAliquotasMapaResumo counts up from the pointer, so the lines must be consecutive; the
        // mark held by GravaMapaResumo covers this loop.
        int pos = 0;
        r = arq.GravaRegistro(d, &pos);
        if (r != 0) return GeraHResultErro(r);
        if (gravadas == 0) primeira = pos;
        ++gravadas;
    }
    PoeCampoRegistro<int32_t>(disco, M_PONTEIRO_ALIQ, primeira);
    PoeCampoRegistro<uint16_t>(disco, M_QTD_ALIQ, gravadas);
    return S_OK;
}

// Takes the pointer and count already in reg, so the summary must be converted first. A pointer of
// zero or less, or a count of zero, means no lines and is not an error. An unreadable line ends
// the call with its error, leaving in the list those read before it.
HRESULT CMestreBase::LeAliquotasMapaResumo(_REG_JQ_MAPA_RESUMOPS* reg) {
    const int32_t ponteiro = reg->lPonteiroAliq;
    const uint16_t quantidade = reg->iQtdAliq;
    reg->pRegAliquotasps.clear();
    if (ponteiro <= 0 || quantidade == 0) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(CTabrinNomesArquivos::CaminhoMapaResumoAliquotas(GetEmpresa()).c_str(), 'L', kTamanhoAliquota, 0, 1);
    if (r != 0) return GeraHResultErro(r);
    for (int32_t i = 0; i < quantidade; ++i) {
        uint8_t d[kTamanhoAliquota];
        r = arq.LeRegistro(ponteiro + i, d);
        if (r != 0) return GeraHResultErro(r);
        _REG_JQ_MAPA_RESUMO_ALIQPS linha;
        ConverteAliquotaLeitura(d, &linha);
        reg->pRegAliquotasps.push_back(linha);
    }
    reg->iQtdAliq = static_cast<uint16_t>(reg->pRegAliquotasps.size());
    return S_OK;
}

// The version is the first 16-bit field of the master record on disk. It stays 0 when that record
// cannot be read, so check the result before using it; versao must not be null.
HRESULT CMestreBase::LeVersaoDados(uint16_t* versao) {
    *versao = 0;
    uint8_t disco[kTamanhoMestreDisco];
    std::string caminho;
    const HRESULT hr = LeDisco(disco, &caminho);
    if (FAILED(hr)) return hr;
    *versao = LeCampoRegistro<uint16_t>(disco, 0);
    return S_OK;
}

// ---------------------------------------------------------------- summaries

HRESULT CMestreBase::GravaMapaResumo(int32_t posicaoIn, const _REG_JQ_MAPA_RESUMOPS& mapa, int32_t, int32_t* posicaoOut) {
    // The position is set to zero before any work, so it is nonzero only after the record has been
    // written.
    if (!posicaoOut) return GeraHResultErro(ERRO_PONTEIRO);
    *posicaoOut = 0;
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const uint16_t qtdAliq = mapa.iQtdAliq;
    // A count without lines stores none (the client sent no array).
    if (posicaoIn < 0 || !ContagemConfere(qtdAliq, mapa.pRegAliquotasps.size(), true))
        return GeraHResultErro(ERRO_ARGUMENTO);
    const std::string caminho = CTabrinNomesArquivos::CaminhoMapaResumo(GetEmpresa());
    CZTArqMarca marca;
    CZTArqEx arq;
    // The mark is taken before the file is opened and held until return; arq, declared after
    // marca, closes first. The count, the search for an existing record and the write thus happen
    // under one mark.
    hr = MarcaEAbre(&marca, &arq, pasta, caminho, 'G', kTamanhoMapa, 1, true, "Tentativa de abrir o arquivo: %s, Erro: %d");
    if (FAILED(hr)) return hr;
    int r = 0;
    const int quantidade = arq.GetQuantidadeRegistros();
    int32_t posicao = posicaoIn;
    // One past the last record is the next free position. With 5 records, 0 to 6 are accepted and
    // 7 is refused, as it would leave a gap.
    if (posicao > quantidade + 1) return GeraHResultErro(ERRO_ARGUMENTO);
    // With no position given, a record of the same movement day and ECF is rewritten in place. If
    // there is none, posicao stays 0 and the record is appended. A position given by the caller is
    // used without this search.
    if (posicao == 0) {
        const uint16_t dia = mapa.iDataMovimento;
        const uint16_t ecf = mapa.iPonteiroECF;
        for (int pos = 1; pos <= quantidade; ++pos) {
            uint8_t d[kTamanhoMapa];
            r = arq.LeRegistro(pos, d);
            if (r != 0) {
                GravaLog("Erro ao ler registro %d do arquivo %s. Erro: %d", pos, caminho.c_str(), r);
                return GeraHResultErro(r);
            }
            if (LeCampoRegistro<uint16_t>(d, D_DATA_MOVIMENTO) == dia && LeCampoRegistro<uint16_t>(d, M_ECF) == ecf) {
                posicao = pos;
                break;
            }
        }
    }
    uint8_t disco[kTamanhoMapa];
    ConverteMapaResumoGravacao(mapa, disco);
    // Must follow the conversion, which clears the whole record. The digest stays right because
    // its key includes neither the pointer nor the count. Writing the lines before the summary
    // means that a failure here leaves the stored summary with its former lines.
    hr = GravaAliquotasMapaResumo(mapa, disco);
    if (FAILED(hr)) return hr;
    int pos = posicao;
    r = arq.GravaRegistro(disco, &pos);
    if (r != 0) {
        GravaLog("Falha ao gravar arquivo : %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    *posicaoOut = pos;
    return S_OK;
}

// Finds the first record of the day and ECF, then works out its COO range and loads its rate
// lines. Finding nothing also returns S_OK, so callers must look at posicaoOut, where 0 means no
// summary.
HRESULT CMestreBase::LeMapaResumo(int32_t ecf, uint16_t dia, _REG_JQ_MAPA_RESUMOPS* mapa, int32_t* posicaoOut) {
    if (!mapa || !posicaoOut) return GeraHResultErro(ERRO_PONTEIRO);
    *mapa = _REG_JQ_MAPA_RESUMOPS{};
    *posicaoOut = 0;
    if (ecf <= 0 || dia == 0) return GeraHResultErro(ERRO_ARGUMENTO);
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoMapaResumo(GetEmpresa());
    // A company with no summary yet has no file, which is a normal empty answer and not an open
    // error.
    if (::access(caminho.c_str(), F_OK) != 0) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'L', kTamanhoMapa, 0, 1);
    if (r != 0) {
        GravaLog("Falha ao abrir o arquivo: %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    const int quantidade = arq.GetQuantidadeRegistros();
    int achado = 0;
    uint8_t d[kTamanhoMapa];
    // The loop ends before another read once achado is set, so d still holds the matching record
    // for the conversion below.
    for (int pos = 1; pos <= quantidade && !achado; ++pos) {
        r = arq.LeRegistro(pos, d);
        if (r != 0) {
            GravaLog("Tentativa de ler: %s, Erro: %d", caminho.c_str(), r);
            return GeraHResultErro(r);
        }
        if (LeCampoRegistro<uint16_t>(d, D_DATA_MOVIMENTO) == dia && LeCampoRegistro<uint16_t>(d, M_ECF) == ecf)
            achado = pos;
    }
    if (!achado) return S_OK;
    *posicaoOut = achado;
    ConverteMapaResumoLeitura(d, mapa);

    // With no sales but a Z reduction, that reduction is the only COO of the day and becomes both
    // ends of the range. Otherwise, unless the origin is 2, the range is worked out from the day's
    // coupons; origin 2 keeps the stored range.
    if (mapa->vValorVendaBruta == 0 && mapa->lCOOReducaoZ > 0) {
        mapa->lCOOInicial = mapa->lCOOReducaoZ;
        mapa->lCOOFinal = mapa->lCOOReducaoZ;
    } else if (mapa->cOrigemMovimento != 2) {
        IZTJQ_Caixa* caixa = m_caixa.GetInterface();
        // From here on an error can come back with mapa and posicaoOut already filled, so the
        // result must be checked first.
        if (!caixa) return E_UNEXPECTED;
        tagREG_FITLRO_JQ_CX_CCPS filtro{};
        filtro.iDMA = dia;
        filtro.iPonteiroECF = static_cast<uint16_t>(ecf);
        // Cancelled coupons are asked for too, so their numbers count towards the range.
        filtro.cMostrarCancelados = 1;
        tagREG_PTRS_JQ_CXCCPS ponteiros;
        hr = caixa->BuscaPonteiros(filtro, &ponteiros);
        if (FAILED(hr)) return hr;
        tagREG_TAB_JQ_CX_CCPS cupons;
        hr = caixa->BuscaRegistros(dia, ponteiros, &cupons);
        if (FAILED(hr)) return hr;
        uint32_t menor = 999999, maior = 0;
        bool algum = false;
        for (const tagREG_JQ_CX_CCPS& c : cupons.RegCXCCPs) {
            // Coupons without a number and those of origin 4 are left out: 120, 0, 118 and 125
            // give 118 to 125. If none remain, algum stays false and the stored range is kept.
            if (c.lNumeroCupom == 0 || c.cOrigem == 4) continue;
            algum = true;
            const auto coo = c.lNumeroCupom;   // out of the packed record (std::min binds references)
            menor = std::min(menor, coo);
            maior = std::max(maior, coo);
        }
        if (algum) {
            mapa->lCOOInicial = static_cast<int32_t>(menor);
            mapa->lCOOFinal = static_cast<int32_t>(maior);
        }
    }
    return LeAliquotasMapaResumo(mapa);
}

// Last means the highest position in the file, not the latest date, so the whole file is read.
// Unlike LeMapaResumo, this returns the COO range as stored, without asking the cash server.
HRESULT CMestreBase::LeUltimoMapaResumo(int32_t ecf, _REG_JQ_MAPA_RESUMOPS* mapa, int32_t* posicaoOut) {
    if (!mapa || !posicaoOut) return GeraHResultErro(ERRO_PONTEIRO);
    *mapa = _REG_JQ_MAPA_RESUMOPS{};
    *posicaoOut = 0;
    if (ecf <= 0) return GeraHResultErro(ERRO_ARGUMENTO);
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoMapaResumo(GetEmpresa());
    if (::access(caminho.c_str(), F_OK) != 0) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'L', kTamanhoMapa, 0, 1);
    if (r != 0) {
        GravaLog("Falha ao abrir arquivo: %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    const int quantidade = arq.GetQuantidadeRegistros();
    uint8_t d[kTamanhoMapa], ultimo[kTamanhoMapa];
    int achado = 0;
    for (int pos = 1; pos <= quantidade; ++pos) {
        r = arq.LeRegistro(pos, d);
        if (r != 0) {
            GravaLog("Tentativa de ler: %s, Erro: %d", caminho.c_str(), r);
            return GeraHResultErro(r);
        }
        if (LeCampoRegistro<uint16_t>(d, M_ECF) == ecf) {
            achado = pos;
            // The next read overwrites d, so the latest match is kept apart. ultimo holds nothing
            // until achado is set.
            std::memcpy(ultimo, d, sizeof ultimo);
        }
    }
    if (!achado) return S_OK;
    *posicaoOut = achado;
    ConverteMapaResumoLeitura(ultimo, mapa);
    return LeAliquotasMapaResumo(mapa);
}

HRESULT CMestreBase::LeDataProxMapaResumo(uint16_t diaUltimo, uint16_t* proximo) {
    if (!proximo) return GeraHResultErro(ERRO_PONTEIRO);
    *proximo = 0;
    // The callback returns true to go on and false to stop. The answer is the first later day in
    // file order, not the lowest one: with days 12 and 10 stored in that order, asking after 9
    // gives 12. No later day leaves 0.
    return LeRegistros(CTabrinNomesArquivos::CaminhoMapaResumo(GetEmpresa()), kTamanhoMapa,
                       [&](int32_t, const uint8_t* d) {
                           const uint16_t dia = LeCampoRegistro<uint16_t>(d, D_DATA_MOVIMENTO);
                           if (dia > diaUltimo) {
                               *proximo = dia;
                               return false;
                           }
                           return true;
                       });
}

// ---------------------------------------------------------------- numbering

HRESULT CMestreBase::LeMapaResumoCtrl(uint16_t filial, uint16_t dia, _REG_JQ_MAPA_RESUMO_CTRL* ctrl, int32_t* posicaoOut) {
    if (!ctrl || !posicaoOut) return GeraHResultErro(ERRO_PONTEIRO);
    std::memset(ctrl->cDados, 0, sizeof ctrl->cDados);
    *posicaoOut = 0;
    if (filial == 0 || dia == 0) return GeraHResultErro(ERRO_ARGUMENTO);
    // Highest number seen for the branch, needed only when the day has no record of its own.
    int32_t maior = 0;
    const HRESULT hr = LeRegistros(CTabrinNomesArquivos::CaminhoMapaResumoCtrl(GetEmpresa()), kTamanhoCtrl,
                                   [&](int32_t pos, const uint8_t* d) {
                                       if (LeCampoRegistro<uint16_t>(d, 4) != filial) return true;
                                       maior = std::max(maior, LeCampoRegistro<int32_t>(d, 0));
                                       if (LeCampoRegistro<uint16_t>(d, 6) != dia) return true;
                                       // The first 10 bytes are the same on disk and in the
                                       // interface: number at 0, branch at 4, day at 6 and two
                                       // bytes more.
                                       std::memcpy(ctrl->cDados, d, 10);
                                       *posicaoOut = pos;
                                       return false;
                                   });
    if (FAILED(hr)) return hr;
    // Position 0 tells the client that this is the branch's highest number and not the day's own.
    // If the branch holds 14 and 15 on other days, a new day gets 15; with no records at all it
    // gets 0. The branch and day fields stay zero.
    if (*posicaoOut == 0) ctrl->lNrMapa = maior;
    return S_OK;
}

// The number comes from the client, usually after LeMapaResumoCtrl, and is only checked here, not
// assigned.
HRESULT CMestreBase::GravaMapaResumoCtrl(int32_t posicaoIn, const _REG_JQ_MAPA_RESUMO_CTRL& ctrl, int32_t, int32_t* posicaoOut) {
    if (!posicaoOut) return GeraHResultErro(ERRO_PONTEIRO);
    *posicaoOut = 0;
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    if (posicaoIn < 0) return GeraHResultErro(ERRO_ARGUMENTO);
    const std::string caminho = CTabrinNomesArquivos::CaminhoMapaResumoCtrl(GetEmpresa());
    CZTArqMarca marca;
    CZTArqEx arq;
    hr = MarcaEAbre(&marca, &arq, pasta, caminho, 'G', kTamanhoCtrl, 1, true, nullptr);
    if (FAILED(hr)) return hr;
    int r = 0;
    const int quantidade = arq.GetQuantidadeRegistros();
    if (posicaoIn > quantidade + 1) return GeraHResultErro(ERRO_ARGUMENTO);
    const int32_t numero = ctrl.lNrMapa;
    const uint16_t filial = ctrl.iFilial;
    const uint16_t dia = ctrl.iData;
    // Under the mark: the record of this branch and day is rewritten (never a
    // second one), and a number that another day of the branch holds is
    // refused so that the client reads the highest again and retries.
    int32_t posicao = posicaoIn;
    // The scan goes on after the day's own record is found, since a clash may come later in the
    // file. If a branch holds 7 on one day, 7 for another day is refused and 8 passes, while
    // rewriting the first day with 7 is accepted. Other branches may use the same number.
    for (int pos = 1; pos <= quantidade; ++pos) {
        uint8_t d[kTamanhoCtrl];
        r = arq.LeRegistro(pos, d);
        if (r != 0) {
            GravaLog("Tentativa de ler: %s, Erro: %d", caminho.c_str(), r);
            return GeraHResultErro(r);
        }
        if (LeCampoRegistro<uint16_t>(d, 4) != filial) continue;
        if (LeCampoRegistro<uint16_t>(d, 6) == dia) {
            if (posicao == 0) posicao = pos;
        } else if (LeCampoRegistro<int32_t>(d, 0) == numero) {
            return GeraHResultErro(ERRO_ESTADO);
        }
    }
    // Only 10 of the 32 bytes carry data; the rest are written as zeros.
    uint8_t disco[kTamanhoCtrl] = {};
    std::memcpy(disco, ctrl.cDados, 10);
    int pos = posicao;
    r = arq.GravaRegistro(disco, &pos);
    if (r != 0) {
        GravaLog("Falha ao gravar arquivo : %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    *posicaoOut = pos;
    return S_OK;
}

// ---------------------------------------------------------------- old summary file

HRESULT CMestreBase::ConverterCOO() {
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoMapaResumo(GetEmpresa());
    int r = 0;
    // Taken before the version and the file are read and held until the new file is in place, so a
    // summary saved under the mark cannot be lost between the read and the rename.
    CZTArqMarca marca(&r, pasta.c_str(), 1);
    if (r != 0) {
        GravaLog("Falha ao marcar arquivo : %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    // Only a folder whose data still carry 16-bit COO numbers is converted;
    // on any other the 144-byte slices would cut through 200-byte records.
    uint16_t versao = 0;
    // Versions 2 to 6 are converted. Any other, or one that cannot be read, returns S_OK with the
    // file untouched.
    if (FAILED(LeVersaoDados(&versao)) || versao < 2 || versao > 6) return S_OK;
    FILE* origem = std::fopen(caminho.c_str(), "rb");
    if (!origem) return S_OK;
    std::vector<uint8_t> dados;
    uint8_t bloco[4096];
    size_t n;
    while ((n = std::fread(bloco, 1, sizeof bloco, origem)) > 0) dados.insert(dados.end(), bloco, bloco + n);
    // fread returns 0 both at the end and on an error, so the stream is asked before it is closed.
    // Going on after an error would replace the file with a shortened copy.
    const bool erroLeitura = std::ferror(origem) != 0;
    std::fclose(origem);
    if (erroLeitura) return GeraHResultErro(ZTARQ_FALHA);
    // Rounds down: 442 bytes give 3 slices, and the 10 left over are written back unchanged.
    const size_t quantidade = dados.size() / kTamanhoMapaAntigo;
    // One state serves the whole file because the COO wraps are counted from record to record, so
    // the slices must be taken in file order.
    EstadoConversao estado;
    // Slice 0 is not a summary; positions start at 1, as in the scans above.
    for (size_t pos = 1; pos < quantidade; ++pos) {
        uint8_t* d = dados.data() + pos * kTamanhoMapaAntigo;
        const bool temCOO = LeCampoRegistro<uint16_t>(d, 100) != 0 || LeCampoRegistro<uint16_t>(d, 102) != 0;
        if (temCOO && LeCampoRegistro<uint16_t>(d, 96) >= 256)
            return GeraHResultErro(ERRO_ARGUMENTO);   // the file stays as it was
        // The upgrade's own widening, so both count the wraps alike; a COO
        // past the 32-bit field's range leaves the file as it was.
        if (!AlargaCOOMapaResumo(d, static_cast<int32_t>(pos), estado)) return GeraHResultErro(ERRO_ESTADO);
    }
    // The whole file is written beside it and renamed over it: a stop midway
    // leaves the old file whole.
    CArquivoTemporario saida(caminho);
    // The records were widened inside their 144 bytes, so the file keeps its length. Every refusal
    // above returns before this point, with nothing yet written.
    if (!saida.Escreve(dados.data(), dados.size()) || !saida.Conclui()) return GeraHResultErro(ZTARQ_FALHA);
    return S_OK;
}
