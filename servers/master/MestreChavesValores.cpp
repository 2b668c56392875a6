// Integration keys (CVIN month files), payment-form totals (AV day files),
// branch states (JQFILUF.DAT), the integration period and the server clock.
#include <unistd.h>

#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/files/ZTArqMarca.h"
#include "servers/master/MestreBase.h"
#include "servers/master/MestreCampos.h"
#include "servers/master/TabrinNomesArquivos.h"

namespace {

// Record widths in bytes. Each one is both the width the file is opened or scanned with and the
// size of the buffer a record is read into, so the two cannot drift apart.
constexpr int kTamanhoChave = 32;
constexpr int kTamanhoVlrs = 64;
constexpr int kTamanhoFilialEstado = 20;

// lNrCupomFiscal, lMDV; movement day, ECF, Z counter, module; active flag.
constexpr CampoRegistro kCamposChave[] = {{0, 0, 8}, {12, 8, 8}, {20, 16, 1}};
// The two values, the ECF and the payment form.
constexpr CampoRegistro kCamposVlrs[] = {{0, 0, 16}, {32, 32, 4}};

}  // namespace

// The tables shift offsets: interface bytes 8 to 11 have no place on disk, so the second group
// moves from 12 to 8. The movement day at interface 12 lands at disk 8 and the ECF at 14 lands at
// 10, where LeCHVIntegracao looks for them.
void CMestreBase::ConverteChaveIntegracaoGravacao(const _REG_JQ_CHAVES_INTEGRACAOPS& in, uint8_t* disco) {
    // The table fills only bytes 0 to 16. Without the clearing, the other 15 would reach the file
    // with whatever the caller's buffer held.
    std::memset(disco, 0, kTamanhoChave);
    CopiaParaDisco(kCamposChave, in.cDados, disco);
}

void CMestreBase::ConverteChaveIntegracaoLeitura(const uint8_t* disco, _REG_JQ_CHAVES_INTEGRACAOPS* out) {
    std::memset(out->cDados, 0, sizeof out->cDados);
    CopiaDoDisco(kCamposChave, disco, out->cDados);
}

void CMestreBase::ConverteVlrsFPagtoGravacao(const _REG_JQ_VLRS_FPGTO& in, uint8_t* disco) {
    std::memset(disco, 0, kTamanhoVlrs);
    CopiaParaDisco(kCamposVlrs, in.cDados, disco);
}

// Offsets are the same on both sides here, but only bytes 0 to 15 and 32 to 35 travel. The rest of
// the interface record reads back as zero.
void CMestreBase::ConverteVlrsFPagtoLeitura(const uint8_t* disco, _REG_JQ_VLRS_FPGTO* out) {
    std::memset(out->cDados, 0, sizeof out->cDados);
    CopiaDoDisco(kCamposVlrs, disco, out->cDados);
}

// ---------------------------------------------------------------- integration keys

HRESULT CMestreBase::GravaCHVIntegracao(int32_t posicaoIn, const _REG_JQ_CHAVES_INTEGRACAOPS& chave, int32_t,
                                        int32_t* posicaoOut) {
    if (!posicaoOut) return GeraHResultErro(ERRO_PONTEIRO);
    *posicaoOut = 0;
    // The day comes from the record itself and chooses the month file, so a key is stored in the
    // month of its own movement.
    const uint16_t dia = chave.iDataMovimento;
    // Day 0 would name a file no reader ever opens.
    if (dia == 0) return GeraHResultErro(ERRO_ARGUMENTO);
    uint8_t disco[kTamanhoChave];
    ConverteChaveIntegracaoGravacao(chave, disco);
    return GravaRegistroGuardado(CTabrinNomesArquivos::CaminhoChavesIntegracao(GetEmpresa(), DMAParaMA(dia)),
                                 kTamanhoChave, disco, posicaoIn, posicaoOut);
}

// Direct read by position. The day serves only to find the month file and is not compared with the
// record's own day, so a position means something only together with its month.
HRESULT CMestreBase::LeCHVIntegracaoQuemGerou(uint16_t dia, int32_t posicao, _REG_JQ_CHAVES_INTEGRACAOPS* chave) {
    if (!chave) return GeraHResultErro(ERRO_PONTEIRO);
    std::memset(chave->cDados, 0, sizeof chave->cDados);
    if (dia == 0 || posicao <= 0) return GeraHResultErro(ERRO_ARGUMENTO);
    std::string pasta;
    // Only the result matters here: without a data folder the call ends before the file is opened.
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoChavesIntegracao(GetEmpresa(), DMAParaMA(dia));
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'L', kTamanhoChave, 0, 1);
    if (r != 0) {
        GravaLog("Falha ao abrir arquivo: %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    // A position past the end is not an error: the caller gets success with a zeroed record.
    if (arq.GetQuantidadeRegistros() < posicao) return S_OK;
    uint8_t disco[kTamanhoChave];
    r = arq.LeRegistro(posicao, disco);
    if (r != 0) {
        GravaLog("Tentativa de ler: %s, Posicao %d, Erro: %d", caminho.c_str(), posicao, r);
        return GeraHResultErro(r);
    }
    ConverteChaveIntegracaoLeitura(disco, chave);
    // The position is not stored in the record; it is where the record was found. It is set after
    // the conversion, which clears the bytes first.
    chave->lChave = posicao;
    return S_OK;
}

HRESULT CMestreBase::LeCHVIntegracao(uint16_t dia, uint16_t ecf, tagREG_TAB_JQ_CHAVES_INTEGRACAOPS* lista) {
    if (!lista) return GeraHResultErro(ERRO_PONTEIRO);
    lista->iQtd = 0;
    lista->registros.clear();
    if (dia == 0 || ecf == 0) return GeraHResultErro(ERRO_ARGUMENTO);
    const HRESULT hr = LeRegistros(CTabrinNomesArquivos::CaminhoChavesIntegracao(GetEmpresa(), DMAParaMA(dia)),
                                   kTamanhoChave, [&](int32_t pos, const uint8_t* d) {
                                       // Tested on the disk bytes, so only matching records are
                                       // converted. The month file mixes days and ECFs, hence both
                                       // tests; the active flag is not looked at, so inactive keys
                                       // are listed too.
                                       if (LeCampoRegistro<uint16_t>(d, 8) == dia && LeCampoRegistro<uint16_t>(d, 10) == ecf) {
                                           _REG_JQ_CHAVES_INTEGRACAOPS c;
                                           ConverteChaveIntegracaoLeitura(d, &c);
                                           c.lChave = pos;
                                           lista->registros.push_back(c);
                                       }
                                       return true;
                                   });
    // Matches gathered before the failure are dropped, so the list and its zero count agree.
    if (FAILED(hr)) {
        lista->registros.clear();
        return hr;
    }
    lista->iQtd = static_cast<int32_t>(lista->registros.size());
    return S_OK;
}

// ---------------------------------------------------------------- payment-form totals

HRESULT CMestreBase::GravaVlrsFPagto(uint16_t dia, const _REG_JQ_VLRS_FPGTO& vlrs, int32_t posicaoIn) {
    // The day is not part of the stored record; it exists only in the choice of file. A reader
    // must give the same day to find the totals again.
    if (dia == 0) return GeraHResultErro(ERRO_ARGUMENTO);
    uint8_t disco[kTamanhoVlrs];
    ConverteVlrsFPagtoGravacao(vlrs, disco);
    // Receives the position from the shared write; it is not passed on to the caller.
    int32_t posicao = 0;
    // The failure of the write is the answer (logged by the shared write).
    return GravaRegistroGuardado(CTabrinNomesArquivos::CaminhoValoresFPagto(GetEmpresa(), dia), kTamanhoVlrs, disco,
                                 posicaoIn, &posicao);
}

// Finding nothing still returns the scan's own result, so a position of 0 is what tells the caller
// there is no such record. Payment form 0 is accepted as a search value, unlike ECF 0.
HRESULT CMestreBase::LeVlrsFPagto(uint16_t dia, uint16_t ecf, uint16_t forma, _REG_JQ_VLRS_FPGTO* vlrs, int32_t* posicaoOut) {
    if (!vlrs || !posicaoOut) return GeraHResultErro(ERRO_PONTEIRO);
    std::memset(vlrs->cDados, 0, sizeof vlrs->cDados);
    *posicaoOut = 0;
    if (dia == 0 || ecf == 0) return GeraHResultErro(ERRO_ARGUMENTO);
    return LeRegistros(CTabrinNomesArquivos::CaminhoValoresFPagto(GetEmpresa(), dia), kTamanhoVlrs,
                       [&](int32_t pos, const uint8_t* d) {
                           if (LeCampoRegistro<uint16_t>(d, 32) != ecf || LeCampoRegistro<uint16_t>(d, 34) != forma)
                               return true;
                           ConverteVlrsFPagtoLeitura(d, vlrs);
                           *posicaoOut = pos;
                           // Ends the scan at the first match; a later record with the same ECF
                           // and form would not be seen.
                           return false;
                       });
}

HRESULT CMestreBase::BuscaListaVlrsFPagto(uint16_t dia, int32_t ecf, _REG_JQ_LISTA_VLRS_FPGTOPS* lista) {
    if (!lista) return GeraHResultErro(ERRO_PONTEIRO);
    lista->iQtd = 0;
    lista->registros.clear();
    // An ECF above 16 bits would match another ECF's records.
    if (dia == 0 || ecf <= 0 || ecf > 65535) return GeraHResultErro(ERRO_ARGUMENTO);
    const HRESULT hr = LeRegistros(CTabrinNomesArquivos::CaminhoValoresFPagto(GetEmpresa(), dia), kTamanhoVlrs,
                                   [&](int32_t, const uint8_t* d) {
                                       // Every payment form of the ECF is taken, in file order.
                                       if (LeCampoRegistro<uint16_t>(d, 32) == ecf) {
                                           _REG_JQ_VLRS_FPGTO v;
                                           ConverteVlrsFPagtoLeitura(d, &v);
                                           lista->registros.push_back(v);
                                       }
                                       return true;
                                   });
    if (FAILED(hr)) {
        lista->registros.clear();
        return hr;
    }
    lista->iQtd = static_cast<int32_t>(lista->registros.size());
    return S_OK;
}

// ---------------------------------------------------------------- branch states

HRESULT CMestreBase::LeRelacaoFilialEstado(uint16_t filial, REG_JQ_FILIAL_ESTADO_PS* estado) {
    if (!estado) return GeraHResultErro(ERRO_PONTEIRO);
    *estado = REG_JQ_FILIAL_ESTADO_PS{};
    if (filial == 0) return GeraHResultErro(ERRO_ARGUMENTO);
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoFilialEstado(GetEmpresa());
    // Held across the central database's answer: one record per branch.
    CZTArqMarca marca;
    // Declared after the mark, so it is destroyed before it on every return path.
    CZTArqEx arq;
    hr = MarcaEAbre(&marca, &arq, pasta, caminho, 'G', kTamanhoFilialEstado, 1, false, nullptr);
    if (FAILED(hr)) return hr;
    int r = 0;
    const int quantidade = arq.GetQuantidadeRegistros();
    for (int pos = 1; pos <= quantidade; ++pos) {
        uint8_t d[kTamanhoFilialEstado];
        r = arq.LeRegistro(pos, d);
        // A read failure ends the call instead of going on to the central database, since the
        // unread record might be this branch's and a second one would then be added.
        if (r != 0) return GeraHResultErro(r);
        if (LeCampoRegistro<uint16_t>(d, 0) != filial) continue;
        estado->iFilial = filial;
        std::memcpy(estado->cEstado, d + 2, 2);
        // Byte 4 of the record is skipped. Both flags are zero in a record created below.
        estado->cNao_PossuiPV = d[5];
        estado->cNao_PossuiDAV = d[6];
        return S_OK;
    }
    // Reached only when the branch is not in the file. A failure from here to the write adds
    // nothing and leaves the answer zeroed.
    CConexaoFilial conexao;
    hr = conexao.Inicializa(GetEmpresa(), m_usuario, m_sessao, false);
    if (FAILED(hr)) return hr;
    tagREG_FILIALPS registro;
    hr = conexao.GetInterface()->LeFilial(filial, &registro);
    if (FAILED(hr)) return hr;
    // Only the branch and its two state letters are filled in; the zeroed flags match those
    // already in the answer.
    uint8_t novo[kTamanhoFilialEstado] = {};
    PoeCampoRegistro(novo, 0, filial);
    std::memcpy(novo + 2, registro.cDados + kFilialEstado, 2);
    int pos = 0;
    r = arq.GravaRegistro(novo, &pos);
    // The answer is filled only after the write succeeds, so a state that was not stored is not
    // given out.
    if (r != 0) return GeraHResultErro(r);
    estado->iFilial = filial;
    std::memcpy(estado->cEstado, novo + 2, 2);
    return hr;
}

// ---------------------------------------------------------------- period and clock

HRESULT CMestreBase::GetPeriodoIntegracao(uint16_t* inicial, uint16_t* final) {
    // Both pointers are checked before either is written.
    if (!inicial || !final) return GeraHResultErro(ERRO_PONTEIRO);
    *inicial = LeCampoRegistro<uint16_t>(m_periodoIntegracao, kPeriodoInicial);
    *final = LeCampoRegistro<uint16_t>(m_periodoIntegracao, kPeriodoFinal);
    return S_OK;
}

// The time is packed as decimal digits: 14:05:09 gives 14 * 10000 + 5 * 100 + 9 = 140509. Midnight
// gives 0, so a zero time alone does not mean failure; a zero day does.
HRESULT CMestreBase::DataHoraServidor(uint16_t* dia, int32_t* hora) {
    if (!dia || !hora) return GeraHResultErro(ERRO_PONTEIRO);
    // One reading of the clock: the day and the time are of the same moment.
    const SYSTEMTIME agora = GetCurrentTime_LocalTime();
    // Outside the system's days there is no day number (2027 is not 1927).
    *dia = MontaDMAAnoCompleto(agora.wDay, agora.wMonth, agora.wYear);
    if (*dia == 0) {
        *hora = 0;
        return HojeForaDoPeriodo();
    }
    *hora = agora.wHour * 10000 + agora.wMinute * 100 + agora.wSecond;
    return S_OK;
}
