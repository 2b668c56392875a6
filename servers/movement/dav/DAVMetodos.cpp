// The DAV server's methods over the month files: read by position, the writer,
// item cancellation and the three searches.
#include <cstring>

#include "contracts/servers/AtualizacaoVersao.h"
#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/files/ZTArqMarca.h"
#include "servers/movement/BuscaPosicoes.h"
#include "servers/movement/FilhosDoCabecalho.h"
#include "servers/movement/RegistrosInteiros.h"
#include "servers/movement/dav/DAVBase.h"
#include "servers/shell/ContagemLista.h"

namespace {

constexpr BYTE kMarcaDAV = 3;

// No count given by a client is taken on trust.
bool ContagensConferem(const tagREG_JQ_DAVPS& r) {
    return ContagemConfere(r.iQtdItens, r.pRegItensDAVps.size()) &&
           ContagemConfere(r.iQtdParcelas, r.pRegParcelasDAVps.size());
}

// Looks at no more than maximo bytes and stops earlier at a zero, so the text need not be
// terminated. An empty text counts as blank: " \r\n" and "" both answer true, " a" answers false.
bool SoBrancos(const char* texto, size_t maximo) {
    for (size_t k = 0; k < maximo && texto[k]; ++k)
        if (texto[k] != ' ' && texto[k] != '\t' && texto[k] != '\r' && texto[k] != '\n') return false;
    return true;
}

}  // namespace

// The filter values build on one another. 99 passes everything; next, a header whose cStatus
// equals the filter passes while its cECFNF is 0; the switch then adds further ways in for some
// values. Filter 1 against cStatus 0, cECFNF 1 and coupon 42 fails the equality test but passes in
// case 1. Filter 0 has no case, so the equality test alone decides it.
bool CDAVBase::PassaStatus(uint8_t f, uint8_t cStatus, uint8_t cECFNF, uint32_t lNumeroCupom) {
    if (f == 99) return true;
    if (cStatus == f && cECFNF == 0) return true;
    switch (f) {
        case 98: return cECFNF == 0 || cStatus == 2;
        case 97: return lNumeroCupom > 0 || cStatus == 2;
        // Unlike 97 and 98, this value lets no header with cStatus 2 through. With cStatus 0 and
        // cECFNF 1, coupon 0 is refused and coupon 15 passes.
        case 96: return (cECFNF == 0 || lNumeroCupom > 0) && cStatus == 0;
        case 1: return lNumeroCupom > 0;
        default: return false;
    }
}

// The mark is taken on the caller's own object, which must stay in scope for the whole read and
// write that it protects. It covers the folder m_pasta; caminho serves the log line alone.
HRESULT CDAVBase::Marca(CZTArqMarca& marca, const std::string& caminho) {
    const int r = marca.Marca(m_pasta.c_str(), kMarcaDAV, m_usuario, "JQ");
    if (r != 0) {
        GravaLog("Falha ao marcar arquivo : %s, Erro: %d", caminho.c_str(), r);
        return HR(r);
    }
    // Runs before the version test below, so a change that the hook makes to the folder is seen by
    // that test.
    if (m_aoMarcar) m_aoMarcar();
    // A folder at another data version, or a committed upgrade step not yet
    // applied: hands off.
    if (!PastaNaVersaoAtual(m_pasta)) return HR(ERRO_DAV_ESTADO);
    return S_OK;
}

// ---------------------------------------------------------------- LeDAV

HRESULT CDAVBase::LeDAVAberto(CZTArqEx& arquivo, int32_t posicao, uint16_t ma, tagREG_JQ_DAVPS* reg) {
    // Needs the month file already open and ma naming that same month, because the message, items
    // and instalments are sought in the files of ma. The header is converted first and the rest is
    // added to it.
    REG_DV_DISCO d;
    std::memset(&d, 0, sizeof d);
    const int r = arquivo.LeRegistro(posicao, &d);
    if (r != 0) {
        GravaLog("Tentativa de ler: %s, Posicao %d, Erro: %d", arquivo.GetCaminho().c_str(), posicao, r);
        return HR(r);
    }
    ConverteCabecalhoLeitura(d, reg);
    reg->lPosFisica = static_cast<uint32_t>(posicao);
    // A record without a last-change date answers its emission date; the stored record is not
    // touched.
    if (reg->iDataUltimaAlteracao == 0) reg->iDataUltimaAlteracao = reg->iDataEmissao;
    // Offset 0 means that the DAV has no message, and the message file is then left alone.
    if (d.lPonteiroMensagem != 0) {
        const std::string caminho = CaminhoMes("JQMD", ma);
        const HRESULT hr = LeMensagemVendedor(caminho, d.lPonteiroMensagem, reg->cMensagemVendedor);
        if (FAILED(hr)) {
            GravaLog("Falha ao Ler mensagem do vendedor %s, hr: %d", caminho.c_str(), int(hr));
            return hr;
        }
    }
    reg->lPonteiroMensagem = d.lPonteiroMensagem;
    // The counts can be cleared here because both readers also receive the disk header d.
    reg->iQtdItens = 0;
    reg->iQtdParcelas = 0;
    HRESULT hr = LeItens(static_cast<uint32_t>(posicao), ma, d, reg);
    if (SUCCEEDED(hr)) hr = LeParcelas(static_cast<uint32_t>(posicao), ma, d, reg);
    // A failure in either reader drops both lists, so counts and lists still agree: three items
    // read before a failed instalment read end as 0 items and 0 instalments. The header fields
    // stay filled, so callers must go by the result code.
    if (FAILED(hr)) {
        reg->pRegItensDAVps.clear();
        reg->pRegParcelasDAVps.clear();
        reg->iQtdItens = reg->iQtdParcelas = 0;
        reg->lPonteiroItens = reg->lPonteiroParcelas = 0;
    }
    return hr;
}

HRESULT CDAVBase::LeDAV(int32_t lPonteiroDAV, uint16_t iMA, tagREG_JQ_DAVPS* reg) {
    if (!reg) return HR(ERRO_DAV_PONTEIRO);
    *reg = tagREG_JQ_DAVPS{};
    // Cleared before the arguments are checked, so a reused record shows nothing of an earlier DAV
    // after a refusal.
    std::memset(&reg->Fixo(), 0, sizeof(tagREG_JQ_DAVPS_FIXO));
    // Positions count from 1, so 0 and negative numbers name no record.
    if (lPonteiroDAV <= 0 || !MAValido(iMA)) return HR(ERRO_DAV_ARGUMENTO);
    const std::string caminho = CaminhoMes("JQDV", iMA);
    if (caminho.empty()) return HR(ERRO_DAV_ARGUMENTO);
    // No existence test: a missing month file answers the file layer's number.
    CZTArqEx arquivo;
    const int r = arquivo.Abre(caminho.c_str(), 'L', sizeof(REG_DV_DISCO), 0, 1);
    if (r != 0) return HR(r);
    return LeDAVAberto(arquivo, lPonteiroDAV, iMA, reg);
}

// ---------------------------------------------------------------- GravaDAV

HRESULT CDAVBase::GravaDAV(int32_t lPosicaoIn, const tagREG_JQ_DAVPS& registro, int32_t* lPosicaoOut) {
    if (!lPosicaoOut) return HR(ERRO_DAV_PONTEIRO);
    *lPosicaoOut = 0;
    // A missing date answers the state error, while a date that is present but not valid answers
    // the argument error below.
    if (registro.iDataEmissao == 0) return HR(ERRO_DAV_ESTADO);
    // A day outside the two-digit year window would name another month's file.
    if (!DMAValido(registro.iDataEmissao) || lPosicaoIn < 0 || !ContagensConferem(registro))
        return HR(ERRO_DAV_ARGUMENTO);
    // The write dates the DAV's last change today: outside the system's days
    // that would be day 0.
    if (PegaDMAHoje() == 0) {
        GravaLog("Data atual fora do período do sistema (01/01/1927 a 31/12/2026)");
        return HR(ERRO_DAV_ESTADO);
    }
    // The emission date picks the month file, so lPosicaoIn is a position within that month: 12
    // means record 12 of the file for registro's month, whichever month the client read it from.
    const std::string caminho = CaminhoMes("JQDV", DMAParaMA(registro.iDataEmissao));
    if (caminho.empty()) return HR(ERRO_DAV_ESTADO);
    // The stored DAV is read under the mark: a coupon noted a moment ago by
    // another writer decides whether this write becomes a copy.
    CZTArqMarca marca;
    // marca lives until this method returns, so the mark is held through the whole of
    // GravaDAVMarcado.
    const HRESULT hr = Marca(marca, caminho);
    if (FAILED(hr)) return hr;
    return GravaDAVMarcado(lPosicaoIn, registro, lPosicaoOut);
}

HRESULT CDAVBase::GravaDAVMarcado(int32_t lPosicaoIn, const tagREG_JQ_DAVPS& reg, int32_t* lPosicaoOut) {
    // Order matters here: checks first, then message, items and instalments, and the header last.
    // A failure before the final GravaRegistro leaves the stored header as it was.
    const MA ma = DMAParaMA(reg.iDataEmissao);
    const std::string caminho = CaminhoMes("JQDV", ma);
    if (caminho.empty()) return HR(ERRO_DAV_ESTADO);
    if (lPosicaoIn > 0) {
        tagREG_JQ_DAVPS guardado;
        const HRESULT hr = LeDAV(lPosicaoIn, ma, &guardado);
        if (FAILED(hr)) return hr;
        // A DAV that became a fiscal document stays; the write appends a copy
        // that keeps the record's own number.
        if (guardado.cECFNF > 0 || guardado.lNumeroCupom > 0) lPosicaoIn = 0;
    }
    CZTArqEx arquivo;
    int r = arquivo.Abre(caminho.c_str(), 'G', sizeof(REG_DV_DISCO), 1, 1);
    if (r != 0) return HR(r);
    // A month file cut inside a record takes no write (nothing appended after it).
    int32_t total = 0;
    r = ContaRegistrosInteiros(arquivo, &total, *this);
    if (r == 0) {
        // The month's headers against their item and instalment files.
        r = ConfereFilhosDosCabecalhos<REG_DV_DISCO>(arquivo, total, CaminhoMes("JQID", ma), sizeof(REG_ID_DISCO),
                                                     CaminhoMes("JQPD", ma), sizeof(tagREG_JQ_PARCELAS_DAVPS));
        if (r != 0)
            GravaLog("DAV do mês aponta para item ou parcela fora do arquivo: %s, Erro: %d", caminho.c_str(), r);
    }
    if (r != 0) return HR(r);
    REG_DV_DISCO disco;
    ConverteCabecalhoGravacao(reg, &disco);
    // Replaces whatever last-change date the client sent.
    disco.iDataUltimaAlteracao = PegaDMAHoje();
    // Only a number of 0 draws a new one from the sequence. A copy of a DAV with a coupon arrives
    // with its number filled in and so shares it with the original.
    if (disco.lNumeroSeqDAV == 0) {
        const HRESULT hr = ObtemNumeroSequencia(reg.iPonteiroFilial, reg.iPonteiroECF, &disco.lNumeroSeqDAV);
        if (FAILED(hr)) return hr;
    }
    // Comes after the date and the sequence number are set, since a header field changed later
    // would not be reflected in the stored digest.
    GravaDigest(&disco);
    if (!SoBrancos(reg.cMensagemVendedor, kMaximoMensagemDAV)) {
        const HRESULT hr = GravaMensagemVendedor(CaminhoMes("JQMD", ma), reg.cMensagemVendedor, &disco.lPonteiroMensagem);
        if (FAILED(hr)) {
            // strnlen bounds the copy, so a message field with no zero in it is not read past its
            // end.
            const std::string texto(reg.cMensagemVendedor, strnlen(reg.cMensagemVendedor, kMaximoMensagemDAV));
            GravaLog("Tentativa de gravar Mensagem do vendedor no registro do aplicativo - : %s, hr: %d", texto.c_str(),
                     int(hr));
            return hr;
        }
    }
    // The items and instalments are written before the header, so its position must be known in
    // advance. With 40 records, an append uses 41; the folder mark keeps another writer from
    // taking that place meanwhile. An overwrite of record 12 uses 12, unless the stored DAV has a
    // coupon, in which case lPosicaoIn has become 0 and 41 is used.
    const uint32_t posicao = lPosicaoIn > 0 ? uint32_t(lPosicaoIn) : uint32_t(total) + 1;
    HRESULT hr = GravaItens(posicao, ma, &reg, &disco);
    if (SUCCEEDED(hr)) hr = GravaParcelas(posicao, ma, &reg, &disco);
    if (FAILED(hr)) return hr;
    // Goes in as the wanted position, 0 for an append, and comes back as the position written. It
    // reaches the caller only on success; until then GravaDAV's 0 stands.
    int escrito = lPosicaoIn;
    r = arquivo.GravaRegistro(&disco, &escrito);
    if (r != 0) {
        GravaLog("Tentativa de gravar: %s, Posicao: %d, Erro: %d", caminho.c_str(), lPosicaoIn, r);
        return HR(r);
    }
    *lPosicaoOut = escrito;
    return S_OK;
}

// ---------------------------------------------------------------- CancelarItensDAV

HRESULT CDAVBase::CancelarItensDAV(int32_t lPosicao, uint16_t usMesAno) {
    if (!MAValido(usMesAno) || lPosicao <= 0) return HR(ERRO_DAV_ARGUMENTO);
    const std::string caminho = CaminhoMes("JQDV", usMesAno);
    // Read and checked under the mark, written by the writer that assumes it.
    CZTArqMarca marca;
    HRESULT hr = Marca(marca, caminho);
    if (FAILED(hr)) return hr;
    tagREG_JQ_DAVPS dav;
    hr = LeDAV(lPosicao, usMesAno, &dav);
    if (FAILED(hr)) return hr;
    // One non-zero field of the five is enough to refuse, so a DAV that was merely printed keeps
    // its items. Passing this test also means that GravaDAVMarcado finds no coupon and rewrites
    // the record in place instead of appending a copy.
    if (dav.cECFNF != 0 || dav.cStatus != 0 || dav.iDataEmissaoCupom != 0 || dav.iDataImpressao != 0 ||
        dav.lNumeroCupom != 0)
        return HR(ERRO_DAV_ESTADO);
    // Nothing to cancel counts as success, and the record keeps its last-change date because no
    // write takes place.
    if (dav.iQtdItens == 0) return S_OK;
    // The items stay in the DAV, each flagged as cancelled, while the instalments, the payment
    // condition and the totals are removed to match.
    for (tagREG_JQ_ITENS_DAVPS& i : dav.pRegItensDAVps) i.cCancelado = 1;
    dav.pRegParcelasDAVps.clear();
    dav.iQtdParcelas = 0;
    dav.lPonteiroParcelas = 0;
    dav.iPonteiroCondPgto = 0;
    dav.vValorDescItens = dav.vValorDescEspeciais = dav.vValorTotal = dav.vValorAcrescimos = 0;
    int32_t escrito = 0;
    // Calls the inner writer because the mark is already held; GravaDAV would try to take it a
    // second time.
    return GravaDAVMarcado(lPosicao, dav, &escrito);
}

// ---------------------------------------------------------------- searches

HRESULT CDAVBase::BuscaPonteiros(const tagREG_FITLRO_JQ_DAVPS& f, tagREG_PTRS_JQ_DAVPS* saida) {
    if (!saida) return HR(ERRO_DAV_PONTEIRO);
    *saida = tagREG_PTRS_JQ_DAVPS{};
    CDAVArquivoMes familia(m_pasta, "JQDV");
    // A month without a file is an empty result here, whereas LeDAV answers an error for it.
    if (!familia.ExisteMes(f.iMA)) return S_OK;
    CZTArqEx arquivo;
    int r = arquivo.Abre(familia.CaminhoMes(f.iMA).c_str(), 'L', sizeof(REG_DV_DISCO), 0, 1);
    if (r != 0) return HR(r);
    const auto le = [&](int32_t p, REG_DV_DISCO* d) {
        const int erro = arquivo.LeRegistro(p, d);
        return erro != 0 ? HR(erro) : S_OK;
    };
    const auto toma = [&](const REG_DV_DISCO& d) {
        // ECF 0 in the filter accepts the headers of any ECF.
        if (f.iPonteiroECF > 0 && f.iPonteiroECF != d.iPonteiroECF) return false;
        return PassaStatus(f.cStatus, d.cStatus, d.cECFNF, d.lNumeroCupom);
    };
    int32_t total = 0;
    r = ContaRegistrosInteiros(arquivo, &total, *this);
    if (r != 0) return HR(r);
    return BuscaPosicoes<REG_DV_DISCO>(total, le, toma, HR(ERRO_DAV_ARGUMENTO), saida);
}

HRESULT CDAVBase::BuscaRegistros(uint16_t iMA, const tagREG_PTRS_JQ_DAVPS& ponteiros, tagREG_TAB_JQ_DAVPS* saida) {
    if (!saida) return HR(ERRO_DAV_PONTEIRO);
    *saida = tagREG_TAB_JQ_DAVPS{};
    if (!MAValido(iMA)) return HR(ERRO_DAV_ARGUMENTO);
    if (!ContagemConfere(ponteiros.iQtd, ponteiros.pPonteiros.size())) return HR(ERRO_DAV_ARGUMENTO);
    // Results gather in a local list and are handed over only when every read succeeded, so a
    // failure leaves saida empty. Order and repeats are kept: positions 7, 3, 7 give three records
    // in that order.
    std::vector<tagREG_JQ_DAVPS> lidos(ponteiros.pPonteiros.size());
    for (size_t k = 0; k < lidos.size(); ++k) {
        const HRESULT hr = LeDAV(ponteiros.pPonteiros[k], iMA, &lidos[k]);
        if (FAILED(hr)) return hr;
    }
    saida->iQtd = static_cast<int32_t>(lidos.size());
    saida->RegDAVps = std::move(lidos);
    return S_OK;
}

HRESULT CDAVBase::BuscaRegistrosPeriodo(const tagREG_FITLRO_JQ_DAVPS& f, tagREG_TAB_JQ_DAVPS* saida) {
    if (!saida) return HR(ERRO_DAV_PONTEIRO);
    *saida = tagREG_TAB_JQ_DAVPS{};
    std::vector<tagREG_JQ_DAVPS> tomados;
    CDAVArquivoMes familia(m_pasta, "JQDV");
    const uint32_t inicio = DMAParaMA(f.iDMAInicial);
    const uint32_t fim = DMAParaMA(f.iDMAFinal);
    // The counter is wider than the 16-bit month number, so it can pass an end of 65535 and stop
    // instead of wrapping to 0. A start after the end runs no pass and answers an empty table with
    // success.
    for (uint32_t ma = inicio; ma <= fim; ++ma) {
        if (!familia.ExisteMes(static_cast<uint16_t>(ma))) continue;
        // One open month file: the headers decide, only the DAVs taken are read whole.
        CZTArqEx arquivo;
        int r = arquivo.Abre(familia.CaminhoMes(static_cast<uint16_t>(ma)).c_str(), 'L', sizeof(REG_DV_DISCO), 0, 1);
        if (r != 0) return HR(r);
        int32_t total = 0;
        r = ContaRegistrosInteiros(arquivo, &total, *this);
        if (r != 0) return HR(r);
        for (int32_t p = 1; p <= total; ++p) {
            REG_DV_DISCO d;
            r = arquivo.LeRegistro(p, &d);
            if (r != 0) {
                GravaLog("Tentativa de ler: %s, Posicao %d, Erro: %d", arquivo.GetCaminho().c_str(), p, r);
                return HR(r);
            }
            // Zero switches off the ECF, date, key, number and customer conditions. cStatus
            // differs: 0 is a status of its own there, and 99 is the value that accepts
            // everything.
            if (f.iPonteiroECF != 0 && f.iPonteiroECF != d.iPonteiroECF) continue;
            // The loop selects whole months, so these two tests trim the first and last month to
            // the exact days.
            if (f.iDMAInicial != 0 && d.iDataEmissao < f.iDMAInicial) continue;
            if (f.iDMAFinal != 0 && d.iDataEmissao > f.iDMAFinal) continue;
            // The key is not read from the record; it is rebuilt from the month and the position
            // p.
            if (f.lChaveDAV != 0 && f.lChaveDAV != MontaChaveMA(static_cast<MA>(ma), static_cast<uint32_t>(p))) continue;
            if (f.lNumeroDAV != 0 && f.lNumeroDAV != d.lNumeroSeqDAV) continue;
            if (f.lPonteiroCliente != 0 && f.lPonteiroCliente != d.lPonteiroCliente) continue;
            if (!PassaStatus(f.cStatus, d.cStatus, d.cECFNF, d.lNumeroCupom)) continue;
            tagREG_JQ_DAVPS dav;
            // A DAV that cannot be read whole ends the search, and those already gathered are not
            // returned.
            const HRESULT hr = LeDAVAberto(arquivo, p, static_cast<uint16_t>(ma), &dav);
            if (FAILED(hr)) return hr;
            tomados.push_back(std::move(dav));
        }
    }
    saida->iQtd = static_cast<int32_t>(tomados.size());
    saida->RegDAVps = std::move(tomados);
    return S_OK;
}
