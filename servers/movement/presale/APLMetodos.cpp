// The pre-sale server's methods over the month files: reads by key and by
// position, the two writers, searches, cancellation, deletion and the print mark.
#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/files/ZTArqMarca.h"
#include "servers/movement/BuscaPosicoes.h"
#include "servers/movement/FilhosDoCabecalho.h"
#include "servers/movement/RegistrosInteiros.h"
#include "servers/movement/presale/APLBase.h"
#include "servers/shell/ContagemLista.h"

namespace {

// The writing paths here all take the folder mark with this number and "JQ". They must keep using
// the same pair, or two of them would no longer meet at the same mark.
constexpr BYTE kMarcaAPL = 2;

// No count given by a client is taken on trust.
bool ContagensConferem(const tagREG_JQ_APLPS& r) {
    return ContagemConfere(r.iQtdItens, r.pRegItensAPLps.size()) &&
           ContagemConfere(r.iQtdParcelas, r.pRegParcelasAPLps.size());
}

// a / b rounded half away from zero (b > 0).
__int128 Divide(__int128 a, __int128 b) {
    // Integer division drops the fraction toward zero and the remainder takes the sign of a. So
    // -250 / 100 gives q = -2 and r = -50.
    const __int128 q = a / b;
    const __int128 r = a % b;
    // Doubling the remainder finds a half without fractions: for -250 / 100, 2 * 50 >= 100 moves
    // -2 to -3, while 249 / 100 stays 2. The sign comes from a, because q may be 0: -50 / 100 must
    // give -1.
    if (2 * (r < 0 ? -r : r) >= b) return a < 0 ? q - 1 : q + 1;
    return q;
}
// A 4-decimal amount a / b kept to 2 decimals.
int64_t Divide2(__int128 a, __int128 b) { return static_cast<int64_t>(Divide(a, b * 100) * 100); }

}  // namespace

HRESULT CAPLBase::LeCabecalho(CZTArqEx& arquivo, int32_t posicao, REG_AP_DISCO* disco) {
    // Callers pass an uninitialised record, so it is zeroed first and bytes the read does not fill
    // are 0. Positions count from 1.
    std::memset(disco, 0, sizeof *disco);
    const int r = arquivo.LeRegistro(posicao, disco);
    return r ? HR(r) : S_OK;
}

// ---------------------------------------------------------------- reads

HRESULT CAPLBase::LerChaves(uint32_t ulQtd, const uint32_t* chaves, size_t qtdChaves, tagREG_JQ_APLPS* registros) {
    if (!registros) return HR(ERRO_APL_PONTEIRO);
    if (ulQtd == 0 || !ContagemConfere(ulQtd, qtdChaves)) return HR(ERRO_APL_ARGUMENTO);
    // Every output entry is reset before the key list is looked at. After a failure further on,
    // the entries not reached yet are blank instead of holding the caller's old data.
    for (uint32_t k = 0; k < ulQtd; ++k) ConverteCabecalhoLeitura(REG_AP_DISCO{}, &registros[k]);
    if (!chaves) return HR(ERRO_APL_PONTEIRO);
    CZTArqEx arquivo;
    MA anterior = 0;
    for (uint32_t k = 0; k < ulQtd; ++k) {
        MA ma = 0;
        uint32_t posicao = 0;
        DesmontaChaveMA(chaves[k], &ma, &posicao);
        // The open file is reused while neighbouring keys share a month: months A, A, B open two
        // files, but A, B, A open three. The test for 0 is needed because anterior starts at 0,
        // and a key with month 0 would otherwise read from a file that was never opened.
        if (ma != anterior || ma == 0) {
            arquivo.Fecha();
            const std::string caminho = CaminhoMes("JQAP", ma);
            const int r = caminho.empty() ? ZTARQ_NAO_ENCONTRADO
                                          : arquivo.Abre(caminho.c_str(), 'L', sizeof(REG_AP_DISCO), 0, 1);
            if (r != 0) return HR(r);
            anterior = ma;
        }
        REG_AP_DISCO d;
        HRESULT hr = LeCabecalho(arquivo, static_cast<int32_t>(posicao), &d);
        if (FAILED(hr)) return hr;
        tagREG_JQ_APLPS& reg = registros[k];
        ConverteCabecalhoLeitura(d, &reg);
        // The position comes from the key, not from the stored record.
        reg.lPosFisica = posicao;
        // A record without a last-change day answers with its emission day, so readers need no
        // special case for 0.
        if (reg.iDataUltimaAlteracao == 0) reg.iDataUltimaAlteracao = reg.iDataEmissao;
        hr = LeMensagemVendedor(d, &reg);
        if (SUCCEEDED(hr)) {
            // Pointers and counts are both cleared in the answer. LeItens still gets the stored
            // header in d, so the stored pointer and count are not lost to it.
            reg.lPonteiroItens = 0;
            reg.iQtdItens = 0;
            hr = LeItens(d, &reg, false);
        }
        if (SUCCEEDED(hr)) {
            reg.lPonteiroParcelas = 0;
            reg.iQtdParcelas = 0;
            hr = LeParcelas(d, &reg, false);
        }
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// Reads one whole pre-sale from a header file the caller already opened, so a loop over positions
// such as BuscaRegistros opens the header file once.
HRESULT CAPLBase::LeAPLAberto(CZTArqEx& arquivo, int32_t posicao, tagREG_JQ_APLPS* reg) {
    REG_AP_DISCO d;
    HRESULT hr = LeCabecalho(arquivo, posicao, &d);
    if (FAILED(hr)) {
        // Only the low 16 bits are logged, which is the code part of an HRESULT.
        GravaLog("Tentativa de ler: %s, Posicao %d, Erro: %d", arquivo.GetCaminho().c_str(), posicao, int(hr & 0xFFFF));
        return hr;
    }
    ConverteCabecalhoLeitura(d, reg);
    reg->lPosFisica = static_cast<uint32_t>(posicao);
    if (reg->iDataUltimaAlteracao == 0) reg->iDataUltimaAlteracao = reg->iDataEmissao;
    hr = LeMensagemVendedor(d, reg);
    if (FAILED(hr)) return hr;
    reg->iQtdItens = 0;
    reg->iQtdParcelas = 0;
    hr = LeItens(d, reg, true);
    if (SUCCEEDED(hr)) hr = LeParcelas(d, reg, true);
    // A failure in either list empties both, so no caller gets items without their instalments.
    // The header fields already converted stay filled.
    if (FAILED(hr)) {
        reg->pRegItensAPLps.clear();
        reg->pRegParcelasAPLps.clear();
        reg->iQtdItens = reg->iQtdParcelas = 0;
        reg->lPonteiroItens = reg->lPonteiroParcelas = 0;
    }
    return hr;
}

HRESULT CAPLBase::LeAPL(int32_t lPonteiroAPL, uint16_t iMA, tagREG_JQ_APLPS* reg, CZTArqEx* aberto) {
    if (!reg) return HR(ERRO_APL_PONTEIRO);
    // The record is blanked before the arguments are checked, so a refused call also leaves no old
    // data in it.
    ConverteCabecalhoLeitura(REG_AP_DISCO{}, reg);
    if (lPonteiroAPL <= 0 || !MAValido(iMA)) return HR(ERRO_APL_ARGUMENTO);
    // With an open file the month is only checked for validity; the record comes from whatever
    // file was passed. The caller must pass the file of that same month.
    if (aberto) return LeAPLAberto(*aberto, lPonteiroAPL, reg);
    const std::string caminho = CaminhoMes("JQAP", iMA);
    if (caminho.empty()) return HR(ERRO_APL_ARGUMENTO);
    // A month without a file is a success with a blank record, not an error. Callers tell it apart
    // by the content, as GeraRelatorioAPL does with iDataEmissao == 0.
    if (!CAPLArquivoMes(m_pasta, "JQAP").ExisteArquivoMes(iMA)) return S_OK;
    CZTArqEx arquivo;
    const int r = arquivo.Abre(caminho.c_str(), 'L', sizeof(REG_AP_DISCO), 0, 1);
    if (r != 0) {
        GravaLog("Tentativa de abrir o arquivo: %s, Erro: %d", caminho.c_str(), r);
        return HR(r);
    }
    return LeAPLAberto(arquivo, lPonteiroAPL, reg);
}

// ---------------------------------------------------------------- GravarPreVenda

HRESULT CAPLBase::GravarPreVenda(uint32_t ulChaveIn, const tagREG_JQ_APLPS* registro, uint32_t* pulChaveOut) {
    if (!pulChaveOut) return HR(ERRO_APL_PONTEIRO);
    *pulChaveOut = 0;
    if (!registro) return HR(ERRO_APL_PONTEIRO);
    if (!ContagensConferem(*registro)) return HR(ERRO_APL_ARGUMENTO);
    // Every write dates the pre-sale's last change today.
    HRESULT foraDaJanela = S_OK;
    // Only the result code matters here; the day is read again when it is written. Without this
    // stop a day of 0 would be stored, and for a new pre-sale it would also have to name the month
    // file.
    HojeDaJanela(&foraDaJanela);
    if (FAILED(foraDaJanela)) return foraDaJanela;
    CZTArqMarca marca;
    const int r = marca.Marca(m_pasta.c_str(), kMarcaAPL, m_usuario, "JQ");
    if (r != 0) return HR(r);
    // Asked only once the mark is held, and marca stays in scope until the marked part below has
    // returned.
    if (AtualizacaoPendente()) return HR(ERRO_APL_ESTADO);
    return GravarPreVendaMarcado(ulChaveIn, registro, pulChaveOut);
}

// Does the write with the mark already held by GravarPreVenda. It works on a copy, since dates,
// position and the lists' data may change on the way to disk.
HRESULT CAPLBase::GravarPreVendaMarcado(uint32_t ulChaveIn, const tagREG_JQ_APLPS* registro, uint32_t* pulChaveOut) {
    tagREG_JQ_APLPS reg = *registro;
    const DMA hoje = PegaDMAHoje();
    MA ma = 0;
    uint32_t posicao = 0;
    // Key 0 means a new pre-sale. Both dates become today, whatever the client sent, and today
    // also picks the month file, so date and file agree.
    if (ulChaveIn == 0) {
        reg.iDataEmissao = reg.iDataUltimaAlteracao = hoje;
        reg.lPosFisica = 0;
        ma = DMAParaMA(hoje);
    } else {
        // An existing pre-sale stays in the file and at the position named by its key; the month
        // is not derived from the dates sent.
        DesmontaChaveMA(ulChaveIn, &ma, &posicao);
        if (ma == 0 || posicao < 1) return HR(ERRO_APL_ESTADO);
        reg.lPosFisica = posicao;
        reg.iDataUltimaAlteracao = hoje;
    }
    const std::string caminho = CaminhoMes("JQAP", ma);
    if (caminho.empty()) return HR(ERRO_APL_ESTADO);
    CZTArqEx arquivo;
    int r = arquivo.Abre(caminho.c_str(), 'G', sizeof(REG_AP_DISCO), 1, 1);
    if (r != 0) return HR(r);
    // A month file cut inside a record takes no write (nothing appended after it).
    int32_t registros = 0;
    r = ContaRegistrosInteiros(arquivo, &registros, *this);
    // The children are checked only when the header count succeeded, and both checks come before
    // the first write, so a refused month is left untouched.
    if (r == 0) r = ConfereFilhos(arquivo, registros, ma);
    if (r != 0) return HR(r);
    // The stored header decides what may change, not the client's copy, which may be out of date.
    if (posicao > 0) {
        REG_AP_DISCO guardado;
        HRESULT hr = LeCabecalho(arquivo, static_cast<int32_t>(posicao), &guardado);
        if (FAILED(hr)) return hr;
        if (guardado.cStatus == 1) return HR(ERRO_APL_EXCLUIDA);
        // Statuses 2 and 3 are final in this method: the record may be rewritten only with the
        // same status. A stored 2 with an incoming 0 or 3 is refused.
        if (guardado.cStatus == 2 || guardado.cStatus == 3) {
            if (reg.cStatus != guardado.cStatus) return HR(ERRO_APL_ESTADO);
        } else if (guardado.cStatus != 0) {
            return HR(ERRO_APL_ESTADO);
        }
        // The cECFNF value may stay or grow but never fall: stored 1 with incoming 0 is refused.
        if (reg.cECFNF < guardado.cECFNF) return HR(ERRO_APL_ESTADO);
        // A print day, once stored, cannot be cleared by a client that sends 0.
        if (guardado.iDataImpressao != 0 && reg.iDataImpressao == 0) return HR(ERRO_APL_ESTADO);
    }
    REG_AP_DISCO disco;
    ConverteCabecalhoGravacao(reg, &disco);
    // Items and instalments are written before the header, with disco passed along. The header
    // goes last, so if a list fails the stored header is still the old one.
    if (!reg.pRegItensAPLps.empty()) {
        const HRESULT hr = GravaItens(&reg, &disco, Forma::GravarPreVenda);
        if (FAILED(hr)) return hr;
    }
    if (!reg.pRegParcelasAPLps.empty()) {
        const HRESULT hr = GravaParcelas(&reg, &disco, Forma::GravarPreVenda);
        if (FAILED(hr)) return hr;
    }
    // A number is drawn only when the header has none, and only after both lists were written, so
    // a failure there uses up no number.
    if (disco.lNumeroSeqAPL == 0) {
        const HRESULT hr = ObtemNumeroSequencia(reg.iPonteiroFilial, reg.iPonteiroECF, &disco.lNumeroSeqAPL);
        if (FAILED(hr)) return hr;
    }
    // The position goes in and out through this variable: it enters as 0 for a new pre-sale and
    // returns as the place written, from which the key is built.
    int escrito = static_cast<int>(posicao);
    r = arquivo.GravaRegistro(&disco, &escrito);
    if (r != 0) return HR(r);
    *pulChaveOut = MontaChaveMA(ma, static_cast<uint32_t>(escrito));
    return S_OK;
}

// The month's headers against their item and instalment files (logged).
int CAPLBase::ConfereFilhos(CZTArqEx& cabecalhos, int32_t registros, uint16_t ma) const {
    // Works from the paths of the same month's item and instalment files and their record sizes.
    // Both marked writers call it before they change anything.
    const int r = ConfereFilhosDosCabecalhos<REG_AP_DISCO>(cabecalhos, registros, CaminhoMes("JQIA", ma),
                                                          sizeof(REG_IA_DISCO), CaminhoMes("JQPA", ma),
                                                          sizeof(REG_PA_DISCO));
    if (r != 0)
        GravaLog("Pré-venda do mês aponta para item ou parcela fora do arquivo: %s, Erro: %d",
                 cabecalhos.GetCaminho().c_str(), r);
    return r;
}

// ---------------------------------------------------------------- GravaAPL

HRESULT CAPLBase::GravaAPL(int32_t lPosicaoIn, const tagREG_JQ_APLPS& registro, int32_t* lPosicaoOut) {
    // Unlike GravarPreVenda, this writer finds the month through the emission date. A position is
    // therefore meaningful only together with the date of the month it was read from.
    if (!lPosicaoOut) return HR(ERRO_APL_PONTEIRO);
    *lPosicaoOut = 0;
    if (registro.iDataEmissao == 0) return HR(ERRO_APL_ESTADO);
    // A day outside the two-digit year window would name another month's file.
    if (!DMAValido(registro.iDataEmissao) || lPosicaoIn < 0 || !ContagensConferem(registro))
        return HR(ERRO_APL_ARGUMENTO);
    // The write dates the pre-sale's last change today.
    HRESULT foraDaJanela = S_OK;
    HojeDaJanela(&foraDaJanela);
    if (FAILED(foraDaJanela)) return foraDaJanela;
    CZTArqMarca marca;
    const int r = marca.Marca(m_pasta.c_str(), kMarcaAPL, m_usuario, "JQ");
    if (r != 0) {
        GravaLog("Falha na execução do marca. Erro: %d", r);
        return HR(r);
    }
    if (AtualizacaoPendente()) return HR(ERRO_APL_ESTADO);
    return GravaAPLMarcado(lPosicaoIn, registro, lPosicaoOut);
}

// The pre-sale is taken by value because its number, item prices and instalments may be changed
// here without touching the caller's record.
HRESULT CAPLBase::GravaAPLMarcado(int32_t lPosicaoIn, tagREG_JQ_APLPS reg, int32_t* lPosicaoOut) {
    const MA ma = DMAParaMA(reg.iDataEmissao);
    const std::string caminho = CaminhoMes("JQAP", ma);
    if (caminho.empty()) return HR(ERRO_APL_ESTADO);
    CZTArqEx arquivo;
    int r = arquivo.Abre(caminho.c_str(), 'G', sizeof(REG_AP_DISCO), 1, 1);
    if (r != 0) {
        GravaLog("Falha ao abrir arquivo : %s, Erro: %d", caminho.c_str(), r);
        return HR(r);
    }
    // A month file cut inside a record takes no write (nothing appended after it).
    int32_t registros = 0;
    r = ContaRegistrosInteiros(arquivo, &registros, *this);
    if (r == 0) r = ConfereFilhos(arquivo, registros, ma);
    if (r != 0) return HR(r);
    if (lPosicaoIn > 0) {
        tagREG_JQ_APLPS guardado;
        // The whole stored pre-sale is read, not just its header, so one whose items, instalments
        // or message cannot be read is not overwritten either.
        const HRESULT hr = LeAPLAberto(arquivo, lPosicaoIn, &guardado);
        if (FAILED(hr)) return hr;
        // A deleted pre-sale is never written again.
        if (guardado.cStatus == 1) return HR(ERRO_APL_EXCLUIDA);
        // One that already became a fiscal document is kept; the write makes a new one.
        if ((guardado.cECFNF > 0 || guardado.lNumeroCupom > 0) && reg.cStatus != 2) {
            // Position 0 makes the final write create a record, and number 0 makes it draw its own
            // number. The caller gets back a position other than the one it passed, and the stored
            // document stays as it was.
            lPosicaoIn = 0;
            reg.lNumeroSeqAPL = 0;
        }
    }
    REG_AP_DISCO disco;
    ConverteCabecalhoGravacao(reg, &disco);
    disco.iDataUltimaAlteracao = PegaDMAHoje();
    // In every branch a number is drawn exactly when the header has none. The branches exist to
    // single out one case: no coupon, no number and an order key, where the items are recalculated
    // first.
    bool numera = false;
    if (reg.lNumeroCupom != 0) {
        numera = disco.lNumeroSeqAPL == 0;
    } else if (disco.lNumeroSeqAPL != 0) {
        numera = false;
    } else if (disco.lChavePedido == 0) {
        numera = true;
    } else {
        // The recalculation comes before the number is drawn, so a failed price or tax lookup uses
        // up no number.
        const HRESULT hr = RecalculaItensPedido(&reg, &disco);
        if (FAILED(hr)) return hr;
        numera = true;
    }
    if (numera) {
        const HRESULT hr = ObtemNumeroSequenciaGravaAPL(disco.iPonteiroFilial, disco.iPonteiroECF, &disco.lNumeroSeqAPL);
        if (FAILED(hr)) return hr;
    }
    // Message, items and instalments all receive disco and are stored before it, so the header
    // written last can refer to them.
    HRESULT hr = GravaMensagemVendedor(&reg, &disco);
    if (FAILED(hr)) {
        // The length is bounded because the message field may be full, with no terminating zero.
        const std::string texto(reg.cMensagemVendedor, strnlen(reg.cMensagemVendedor, kMaximoMensagem));
        GravaLog("Tentativa de gravar Mensagem do vendedor no registro do aplicativo - : %s, hr: %d", texto.c_str(),
                 int(hr));
        return hr;
    }
    hr = GravaItens(&reg, &disco, Forma::GravaAPL);
    if (SUCCEEDED(hr)) hr = GravaParcelas(&reg, &disco, Forma::GravaAPL);
    if (FAILED(hr)) return hr;
    int escrito = lPosicaoIn;
    r = arquivo.GravaRegistro(&disco, &escrito);
    if (r != 0) {
        GravaLog("Tentativa de gravar: %s, Posicao: %d, Erro: %d", caminho.c_str(), lPosicaoIn, r);
        return HR(r);
    }
    *lPosicaoOut = escrito;
    return S_OK;
}

// Reprices the items of a pre-sale that came from an order, adding IPI where the price table asks
// for it, and rebuilds the header totals. Unit values carry 8 decimals (1.00 is 10^8); quantities,
// line values and totals carry 4 (1.00 is 10000).
HRESULT CAPLBase::RecalculaItensPedido(tagREG_JQ_APLPS* reg, REG_AP_DISCO* disco) {
    // The three services that are needed are checked before the products are opened; closing is
    // optional and tested at the end.
    if (!m_servicos.abreProdutos || !m_servicos.leTabelaPreco || !m_servicos.consultaIPI) return E_UNEXPECTED;
    HRESULT hr = m_servicos.abreProdutos(m_empresa, m_usuario, m_sessao);
    if (FAILED(hr)) return hr;
    disco->vValorDescItens = 0;
    disco->vValorTotal = 0;
    for (tagREG_JQ_ITENS_APLPS& item : reg->pRegItensAPLps) {
        // 128 bits are needed for the products: a price of 1,000.00 (10^11) times a quantity of
        // 10,000 (10^8) is 10^19, beyond a signed 64-bit integer.
        const __int128 qtd = item.vQuantidade;
        // Cuts the unit discount to 4 decimals: 1.23456789, stored as 123456789, becomes
        // 123450000.
        item.vValorDescUnit = (item.vValorDescUnit / 10000) * 10000;
        // 8 plus 4 decimals divided by 10^8 leaves 4. A discount of 1.50 (150000000) on 2 units
        // (20000) gives 30000, which is 3.00.
        disco->vValorDescItens += static_cast<int64_t>(Divide(__int128(item.vValorDescUnit) * qtd, 100000000));
        uint8_t tabela[kTabelaPrecoTamanho] = {};
        hr = m_servicos.leTabelaPreco(item.iTabPreco, tabela);
        // Leaves the loop instead of returning, so the products opened above are still closed
        // below.
        if (FAILED(hr)) break;
        // The IPI per unit on the rate path's scale: 1.00 is 10^10.
        __int128 ipiUnitario = 0;
        bool arredonda = false;
        if (tabela[kTabelaPrecoIPI] != 0) {
            uint8_t pedido[kIPIPedidoTamanho] = {};
            const uint32_t produto = item.regPosProduto.lPonteiroProduto;
            std::memcpy(pedido + 4, &produto, 4);
            std::memcpy(pedido + 8, &reg->iPonteiroFilial, 2);
            uint8_t resposta[kIPIRespostaTamanho] = {};
            hr = m_servicos.consultaIPI(pedido, resposta);
            if (FAILED(hr)) break;
            int64_t valor = 0;
            uint16_t aliquota = 0;
            std::memcpy(&valor, resposta + kIPIValor, 8);
            std::memcpy(&aliquota, resposta + kIPIAliquota, 2);
            // A fixed amount per unit wins over a rate. It carries 4 decimals: 0.50 is 5000, which
            // adds 50000000 to the unit price and gives 5 * 10^9 on the 10^10 scale.
            if (valor > 0) {
                item.vValorUnitario += valor * 10000;
                ipiUnitario = __int128(valor) * 1000000;
            } else if (aliquota > 0) {
                // The rate is in hundredths of a percent, so 500 is 5%. On a price of 9.99
                // (999000000) p is 4995000000, which is 0.4995 on the 10^10 scale.
                const __int128 p = Divide(__int128(item.vValorUnitario) * aliquota, 100);
                item.vValorUnitario += static_cast<int64_t>(p / 100);
                // The price with IPI is cut to the cent: 9.99 plus 0.4995 is 10.4895 and becomes
                // 10.48. The tax itself keeps its full precision in p.
                item.vValorUnitario = (item.vValorUnitario / 1000000) * 1000000;
                ipiUnitario = p;
                arredonda = true;
            }
        }
        // The unit price already includes the IPI here, so the line value and the header total
        // include it too.
        const __int128 liquido = __int128(item.vValorUnitario - item.vValorDescUnit) * qtd;
        // Only the rate path rounds the line to the cent; the others keep 4 decimals. In the
        // example, 2 units at 10.48 give 209600, which is 20.96.
        item.vValorFinalVenda = arredonda ? Divide2(liquido, 100000000)
                                          : static_cast<int64_t>(Divide(liquido, 100000000));
        // The tax total is taken from the uncut unit tax: 0.4995 times 2 is 0.999 and is stored as
        // 10000, which is 1.00.
        item.vValorTotalIPI = Divide2(ipiUnitario * qtd, 10000000000LL);
        disco->vValorTotal += item.vValorFinalVenda;
    }
    if (m_servicos.fechaProdutos) m_servicos.fechaProdutos();
    if (FAILED(hr)) return hr;
    // Without instalments, a single one is made for the whole total, due on the emission day in
    // the default payment form from m_mestre. It is put in reg, where GravaParcelas later picks it
    // up.
    if (reg->iQtdParcelas == 0) {
        tagREG_JQ_PARCELAS_APLPS p{};
        p.vValorParcela = disco->vValorTotal;
        p.iPonteiroFormaPgto = m_mestre.iPonteiroFormaPgtoPadrao;
        p.iDataVencimento = disco->iDataEmissao;
        reg->pRegParcelasAPLps.assign(1, p);
        reg->iQtdParcelas = 1;
    }
    return S_OK;
}

// ---------------------------------------------------------------- searches

bool CAPLBase::AtendeFiltro(const REG_AP_DISCO& d) const {
    // In most fields 0 means no restriction. Two of them differ: cECFNF is always compared, so 0
    // takes only records with 0, and status 0 takes any status, just as 99 does.
    const tagREG_FITLRO_JQ_APLPS& f = m_filtro;
    if (f.iPonteiroECF && f.iPonteiroECF != d.iPonteiroECF) return false;
    // A start day also keeps out headers wiped by ExcluiAPL, whose emission day is 0.
    if (f.usDataInicial && d.iDataEmissao < f.usDataInicial) return false;
    if (f.usDataFinal && d.iDataEmissao > f.usDataFinal) return false;
    if (f.lChavePedido && f.lChavePedido != d.lChavePedido) return false;
    if (f.lPonteiroCliente > 0 && uint32_t(f.lPonteiroCliente) != d.lPonteiroCliente) return false;
    if (f.lPonteiroVendedor > 0 && uint32_t(f.lPonteiroVendedor) != d.iPonteiroVendedor) return false;
    if (f.lNumeroCupomEmitido > 0 && uint32_t(f.lNumeroCupomEmitido) != d.lNumeroCupom) return false;
    if (f.cMesclado && !d.cMesclado) return false;
    if (f.cECFNF != d.cECFNF) return false;
    if (f.cStatus == 0 || f.cStatus == 99) return true;
    // 98 stands for either of the statuses 2 and 3.
    if (f.cStatus == 98) return d.cStatus == 2 || d.cStatus == 3;
    return f.cStatus == d.cStatus;
}

DMA CAPLBase::HojeDaJanela(HRESULT* hr) {
    const DMA hoje = PegaDMAHoje();
    *hr = S_OK;
    // Day 0 is how the clock reports a date outside the window. The writers call this before
    // taking the mark, so they stop before touching a file.
    if (hoje == 0) {
        GravaLog("Data atual fora do período do sistema (01/01/1927 a 31/12/2026)");
        *hr = HR(ERRO_APL_ESTADO);
    }
    return hoje;
}

HRESULT CAPLBase::BuscarChaves(tagREG_JQ_CHAVESPS* saida) {
    if (!saida) return HR(ERRO_APL_ARGUMENTO);
    *saida = tagREG_JQ_CHAVESPS{};
    // The search ends today at the latest: outside the system's days there is
    // no today, and an empty answer would read as "no pre-sale".
    HRESULT foraDaJanela = S_OK;
    const DMA hoje = HojeDaJanela(&foraDaJanela);
    if (FAILED(foraDaJanela)) return foraDaJanela;
    // Without a start day the search begins at the system's first day, taken from m_mestre.
    const uint32_t inicio = m_filtro.usDataInicial ? m_filtro.usDataInicial : m_mestre.iDataInicialSistema;
    uint32_t fim = m_filtro.usDataFinal;
    // An end day that is absent or in the future becomes today, so no later month is looked for.
    if (fim == 0 || fim > hoje) fim = hoje;
    std::vector<uint32_t> chaves;
    CAPLArquivoMes familia(m_pasta, "JQAP");
    const uint32_t maInicio = DMAParaMA(static_cast<DMA>(inicio));
    const uint32_t maFim = DMAParaMA(static_cast<DMA>(fim));
    // The counter is wider than a month number, so adding 1 cannot wrap it back below maFim. A
    // start day that gives month 0 yields no keys.
    for (uint32_t ma = maInicio; ma != 0 && ma <= maFim; ++ma) {
        if (!familia.ExisteArquivoMes(static_cast<uint16_t>(ma))) continue;
        CZTArqEx arquivo;
        int r = arquivo.Abre(familia.NomeArquivoMes(static_cast<uint16_t>(ma)).c_str(), 'L', sizeof(REG_AP_DISCO), 0, 1);
        if (r != 0) return HR(r);
        int32_t total = 0;
        r = ContaRegistrosInteiros(arquivo, &total, *this);
        if (r != 0) return HR(r);
        for (int32_t p = 1; p <= total; ++p) {
            REG_AP_DISCO d;
            const HRESULT hr = LeCabecalho(arquivo, p, &d);
            if (FAILED(hr)) return hr;
            // Keys come out by month and then by position, the order in which LerChaves opens each
            // month's file just once.
            if (AtendeFiltro(d)) chaves.push_back(MontaChaveMA(static_cast<MA>(ma), static_cast<uint32_t>(p)));
        }
    }
    // The count is taken before the vector is moved away. Since the answer is filled only here, an
    // error in a later month never hands out a partial list.
    saida->ulQtd = static_cast<uint32_t>(chaves.size());
    saida->pulChaves = std::move(chaves);
    return S_OK;
}

// Searches a single month, with the filter passed in and not m_filtro. A month of 0 or without a
// file is an empty success.
HRESULT CAPLBase::BuscaPonteiros(const tagREG_FITLRO_JQ_APLPS& f, tagREG_PTRS_JQ_APLPS* saida) {
    if (!saida) return HR(ERRO_APL_PONTEIRO);
    *saida = tagREG_PTRS_JQ_APLPS{};
    CAPLArquivoMes familia(m_pasta, "JQAP");
    if (f.iMA == 0 || !familia.ExisteArquivoMes(f.iMA)) return S_OK;
    CZTArqEx arquivo;
    int r = arquivo.Abre(familia.NomeArquivoMes(f.iMA).c_str(), 'L', sizeof(REG_AP_DISCO), 0, 1);
    if (r != 0) return HR(r);
    const auto le = [&](int32_t p, REG_AP_DISCO* d) { return LeCabecalho(arquivo, p, d); };
    const auto toma = [&](const REG_AP_DISCO& d) {
        if (f.iPonteiroECF && f.iPonteiroECF != d.iPonteiroECF) return false;
        // A record with cMesclado set, when the filter asks for it with status 0, is accepted at
        // once, before the order key and cECFNF are compared.
        if (f.cMesclado && d.cMesclado && f.cStatus == 0) return true;
        if (f.lChavePedido != 0 && f.lChavePedido != d.lChavePedido) return false;
        // 99 and 98 also skip the cECFNF comparison, unlike in AtendeFiltro, so the same filter
        // can select different records in the two searches.
        if (f.cStatus == 99) return true;
        if (f.cStatus == 98) return d.cStatus == 2 || d.cStatus == 3;
        return (f.cStatus == 0 || f.cStatus == d.cStatus) && d.cECFNF == f.cECFNF;
    };
    int32_t total = 0;
    r = ContaRegistrosInteiros(arquivo, &total, *this);
    if (r != 0) return HR(r);
    return BuscaPosicoes<REG_AP_DISCO>(total, le, toma, HR(ERRO_APL_ARGUMENTO), saida);
}

HRESULT CAPLBase::BuscaRegistros(uint16_t iMA, const tagREG_PTRS_JQ_APLPS& ponteiros, tagREG_TAB_JQ_APLPS* saida) {
    if (!saida) return HR(ERRO_APL_PONTEIRO);
    *saida = tagREG_TAB_JQ_APLPS{};
    if (!MAValido(iMA)) return HR(ERRO_APL_ARGUMENTO);
    if (!ContagemConfere(ponteiros.iQtd, ponteiros.pPonteiros.size())) return HR(ERRO_APL_ARGUMENTO);
    const std::string caminho = CaminhoMes("JQAP", iMA);
    if (caminho.empty()) return HR(ERRO_APL_ARGUMENTO);
    CZTArqEx arquivo;
    const int r = arquivo.Abre(caminho.c_str(), 'L', sizeof(REG_AP_DISCO), 0, 1);
    if (r != 0) return HR(r);
    // The records are read into a local list and handed over only when all were read; one bad
    // position fails the call and leaves the answer empty.
    std::vector<tagREG_JQ_APLPS> lidos(ponteiros.pPonteiros.size());
    for (size_t k = 0; k < lidos.size(); ++k) {
        const HRESULT hr = LeAPL(ponteiros.pPonteiros[k], iMA, &lidos[k], &arquivo);
        if (FAILED(hr)) return hr;
    }
    saida->iQtd = static_cast<int32_t>(lidos.size());
    saida->RegAPLps = std::move(lidos);
    return S_OK;
}

// ---------------------------------------------------------------- status changes

namespace {

// Opens a month's header file for writing and reads the header at a position.
struct CabecalhoMarcado {
    // The file stays open together with the header read from it, so the changed header goes back
    // through the same open file.
    CZTArqEx arquivo;
    REG_AP_DISCO disco{};
};

}  // namespace

// The mark belongs to the caller, so it outlives this method and still covers the caller's write.
// The order matters: mark, pending update, open, and only then read.
HRESULT CAPLBase::LeCabecalhoMarcado(CZTArqMarca& marca, const std::string& caminho, int32_t posicao,
                                     CZTArqEx& arquivo, REG_AP_DISCO* disco) {
    int r = marca.Marca(m_pasta.c_str(), kMarcaAPL, m_usuario, "JQ");
    if (r != 0) return HR(r);
    if (AtualizacaoPendente()) return HR(ERRO_APL_ESTADO);
    r = arquivo.Abre(caminho.c_str(), 'G', sizeof(REG_AP_DISCO), 0, 1);
    if (r != 0) return HR(r);
    return LeCabecalho(arquivo, posicao, disco);
}

HRESULT CAPLBase::CancelarPreVenda(uint32_t ulChave) {
    if (ulChave == 0) return HR(ERRO_APL_ARGUMENTO);
    MA ma = 0;
    uint32_t posicao = 0;
    DesmontaChaveMA(ulChave, &ma, &posicao);
    if (ma == 0 || posicao < 1) return HR(ERRO_APL_ESTADO);
    const std::string caminho = CaminhoMes("JQAP", ma);
    if (caminho.empty()) return HR(ERRO_APL_ESTADO);
    HRESULT foraDaJanela = S_OK;
    HojeDaJanela(&foraDaJanela);
    if (FAILED(foraDaJanela)) return foraDaJanela;
    CZTArqMarca marca;
    // The header read under the mark: an edit saved a moment ago stays.
    CabecalhoMarcado c;
    const HRESULT hr = LeCabecalhoMarcado(marca, caminho, static_cast<int32_t>(posicao), c.arquivo, &c.disco);
    if (FAILED(hr)) return hr;
    if (c.disco.cStatus == 1) return HR(ERRO_APL_EXCLUIDA);
    // Cancelling twice succeeds without a write, so the day of the first cancellation stays as the
    // last change.
    if (c.disco.cStatus == 2) return S_OK;
    if (c.disco.cStatus != 0) return HR(ERRO_APL_ESTADO);
    // Only the status and the change day differ from what was just read; the pointers to items and
    // instalments are written back unchanged.
    c.disco.cStatus = 2;
    c.disco.iDataUltimaAlteracao = PegaDMAHoje();
    int escrito = static_cast<int>(posicao);
    const int r = c.arquivo.GravaRegistro(&c.disco, &escrito);
    return r ? HR(r) : S_OK;
}

// Takes the mark and leaves the stamping to MarcaImpressaoMarcada, which takes none itself.
// GeraRelatorioAPL already holds the mark for the whole print and so calls that one directly.
HRESULT CAPLBase::MarcaImpressao(int32_t lPonteiroAPL, uint16_t iMA) {
    if (lPonteiroAPL <= 0 || !MAValido(iMA)) return HR(ERRO_APL_ARGUMENTO);
    HRESULT foraDaJanela = S_OK;
    HojeDaJanela(&foraDaJanela);
    if (FAILED(foraDaJanela)) return foraDaJanela;
    CZTArqMarca marca;
    const HRESULT hr = MarcaPasta(marca);
    if (FAILED(hr)) return hr;
    return MarcaImpressaoMarcada(lPonteiroAPL, iMA);
}

HRESULT CAPLBase::MarcaPasta(CZTArqMarca& marca) {
    const int r = marca.Marca(m_pasta.c_str(), kMarcaAPL, m_usuario, "JQ");
    return r ? HR(r) : S_OK;
}

// The caller must already hold the mark from MarcaPasta, because the header is read and written
// back here without taking it.
HRESULT CAPLBase::MarcaImpressaoMarcada(int32_t lPonteiroAPL, uint16_t iMA) {
    if (lPonteiroAPL <= 0 || !MAValido(iMA)) return HR(ERRO_APL_ARGUMENTO);
    const std::string caminho = CaminhoMes("JQAP", iMA);
    if (caminho.empty()) return HR(ERRO_APL_ARGUMENTO);
    if (AtualizacaoPendente()) return HR(ERRO_APL_ESTADO);
    CZTArqEx arquivo;
    int r = arquivo.Abre(caminho.c_str(), 'G', sizeof(REG_AP_DISCO), 0, 1);
    if (r != 0) return HR(r);
    REG_AP_DISCO disco;
    const HRESULT hr = LeCabecalho(arquivo, lPonteiroAPL, &disco);
    if (FAILED(hr)) return hr;
    // A pre-sale already stamped is left alone, so the stored day stays that of the first print.
    if (disco.iDataImpressao != 0) return S_OK;
    disco.iDataImpressao = PegaDMAHoje();
    // Copied from the print day instead of asking the clock again, so the two cannot differ around
    // midnight.
    disco.iDataUltimaAlteracao = disco.iDataImpressao;
    int escrito = lPonteiroAPL;
    r = arquivo.GravaRegistro(&disco, &escrito);
    return r ? HR(r) : S_OK;
}

// Deletion never frees the position, so other keys stay valid. A printed pre-sale keeps its data
// and only changes status; one never printed has its items and header wiped.
HRESULT CAPLBase::ExcluiAPL(int32_t lPonteiroAPL, uint16_t iMA) {
    if (lPonteiroAPL <= 0 || !MAValido(iMA)) return HR(ERRO_APL_ARGUMENTO);
    const std::string caminhoAP = CaminhoMes("JQAP", iMA);
    const std::string caminhoIA = CaminhoMes("JQIA", iMA);
    if (caminhoAP.empty()) return HR(ERRO_APL_ARGUMENTO);
    HRESULT foraDaJanela = S_OK;
    HojeDaJanela(&foraDaJanela);
    if (FAILED(foraDaJanela)) return foraDaJanela;
    CZTArqMarca marca;
    int r = marca.Marca(m_pasta.c_str(), kMarcaAPL, m_usuario, "JQ");
    if (r != 0) {
        GravaLog("Falha ao marcar arquivo : %s, Erro: %d", caminhoAP.c_str(), r);
        return HR(r);
    }
    if (AtualizacaoPendente()) return HR(ERRO_APL_ESTADO);
    tagREG_JQ_APLPS lido;
    // The full read happens under the mark, so the print day that decides between the two ways is
    // the current one.
    HRESULT hr = LeAPL(lPonteiroAPL, iMA, &lido);
    if (FAILED(hr)) return hr;
    CZTArqEx ap;
    r = ap.Abre(caminhoAP.c_str(), 'G', sizeof(REG_AP_DISCO), 0, 1);
    if (r != 0) return HR(r);
    REG_AP_DISCO disco;
    if (lido.iDataImpressao != 0) {
        REG_AP_DISCO guardado;
        hr = LeCabecalho(ap, lPonteiroAPL, &guardado);
        if (FAILED(hr)) return hr;
        disco = guardado;
        disco.iDataUltimaAlteracao = PegaDMAHoje();
        disco.cStatus = 1;
    } else {
        REG_AP_DISCO guardado;
        hr = LeCabecalho(ap, lPonteiroAPL, &guardado);
        if (FAILED(hr)) return hr;
        // The items are wiped before the header. If one write fails, the header still points to
        // them and the deletion can be repeated.
        if (guardado.iQtdItens > 0 && guardado.lPonteiroItens > 0) {
            CZTArqEx ia;
            r = ia.Abre(caminhoIA.c_str(), 'G', sizeof(REG_IA_DISCO), 0, 1);
            if (r != 0) return HR(r);
            const REG_IA_DISCO zero{};
            for (uint32_t k = 0; k < guardado.iQtdItens; ++k) {
                // A pre-sale's items lie next to each other: pointer 40 with 3 items wipes
                // positions 40, 41 and 42.
                int p = static_cast<int>(guardado.lPonteiroItens + k);
                r = ia.GravaRegistro(&zero, &p);
                if (r != 0) {
                    GravaLog("Exclusão de Itens pré-venda. Tentativa de regravar: %s, Item: %d, Erro: %d",
                             caminhoIA.c_str(), int(k), r);
                    return HR(r);
                }
            }
        }
        // The wiped header keeps only status 1, which makes both writers and the cancellation
        // answer that the pre-sale was deleted. Its emission day of 0 is what makes
        // GeraRelatorioAPL refuse to print it.
        std::memset(&disco, 0, sizeof disco);
        disco.cStatus = 1;
    }
    int escrito = lPonteiroAPL;
    r = ap.GravaRegistro(&disco, &escrito);
    return r ? HR(r) : S_OK;
}
