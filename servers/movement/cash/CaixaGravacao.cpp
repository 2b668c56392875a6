// The writers of the cash server: coupons with their items, PIS/COFINS
// pairs, instalments and cheques; manual-sale records; PIS/COFINS pairs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/files/ZTArqMarca.h"
#include "platform/com/ComAtivacao.h"
#include "platform/win/Descritor.h"
#include "servers/master/MestreBase.h"
#include "servers/movement/cash/CaixaBase.h"
#include "suite/pradex/ServicoNotas.h"
#include "servers/shell/ContagemLista.h"

namespace {

// CaixaCancelamento.cpp repeats this value for its own calls of Marca on the same folder; change
// both together.
constexpr BYTE kMarcaCaixa = 4;
// Goes into the low byte of the integration key in SolicitaNSU, below the header position.
constexpr uint32_t kModuloTovra = 12;

HRESULT HR(int n) { return CMestreBase::GeraHResultErro(n); }

// Whether the client's counts match its lists: no count is taken on trust.
bool ContagensConferem(const tagREG_JQ_CX_CCPS& reg) {
    if (!ContagemConfere(reg.iQtdItens, reg.pRegItensCXps.size())) return false;
    if (!ContagemConfere(reg.iQtdParcelas, reg.pRegParcelasCXps.size())) return false;
    for (const tagREG_JQ_CX_CPPS& p : reg.pRegParcelasCXps)
        if (!ContagemConfere(p.iQtdCHQ, p.pRegChequesParcelasCXps.size())) return false;
    return true;
}

}  // namespace

// Checks the request, takes the folder mark and leaves the writing to GravaCXMarcado. Position 0
// asks for a new coupon, a positive one for a rewrite of that header. lPosicaoOut is 0 after any
// failure past the null check.
HRESULT CCaixaBase::GravaCX(int32_t lPosicaoIn, const tagREG_JQ_CX_CCPS& reg, int32_t, int32_t* lPosicaoOut) {
    if (!lPosicaoOut) {
        GravaLog("CCaixaBase::GravaCX: ponteiro posição nulo.");
        return HR(ERRO_CX_PONTEIRO);
    }
    *lPosicaoOut = 0;
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    if (lPosicaoIn < 0 || !ContagensConferem(reg)) return HR(ERRO_CX_ARGUMENTO);
    // Days outside the two-digit year window would be stored under another
    // day's file (0 is today's movement day).
    for (uint16_t dia : {reg.iDataMovimento, reg.iDataEmissao})
        if (dia != 0 && !DMAValido(dia)) return HR(ERRO_CX_ARGUMENTO);
    // Today's movement day does not exist outside the system's days.
    if (reg.iDataMovimento == 0 && PegaDMAHoje() == 0) {
        GravaLog("Data atual fora do período do sistema (01/01/1927 a 31/12/2026)");
        return HR(ERRO_CX_ESTADO);
    }

    const std::string pasta = m_arquivos.Pasta();
    // The mark is a local of this method so that it covers the whole of GravaCXMarcado, which
    // counts on the files not growing under it between the count and the append.
    CZTArqMarca marca;
    const int r = marca.Marca(pasta.c_str(), kMarcaCaixa, m_usuario, "JQ");
    if (r != 0) {
        GravaLog("CCaixaBase::GravaCX: erro bloqueio diretório. Erro=%i, Dir=%s", r, pasta.c_str());
        return HR(r);
    }
    if (AtualizacaoPendente()) return HR(ERRO_CX_ATUALIZANDO);
    return GravaCXMarcado(lPosicaoIn, reg, lPosicaoOut);
}

// Does the writing for new coupons and for RegravaMarcado; the caller must already hold the folder
// mark. Children go first and the header last, because the header carries their first positions
// and counts. If a new coupon fails halfway, the records already appended are named by no header.
HRESULT CCaixaBase::GravaCXMarcado(int32_t lPosicaoIn, const tagREG_JQ_CX_CCPS& reg, int32_t* lPosicaoOut) {
    // The day is settled once and handed to the items, instalments and cheques, so a coupon
    // written around midnight cannot be spread over two days' files.
    const uint16_t dma = reg.iDataMovimento ? reg.iDataMovimento : PegaDMAHoje();
    CJQArqCupomCabecalho& cc = *m_arquivos.Cabecalho();
    int r = cc.Reabre('G', 1, dma);
    if (r != 0) {
        GravaLog("CCaixaBase::GravaCX: erro abrir arquivo. Erro=%i, Arq=%s", r, Caminho(cc).c_str());
        return HR(r);
    }
    // A day file cut inside a record takes no write: an append would land
    // after (or over) a coupon no search can read. Only a writer's own
    // interrupted append is left out here and cut back by the record layer.
    int quantidade = 0;
    r = cc.QtdRegistros(&quantidade);
    if (r != 0) {
        GravaLog("CCaixaBase::GravaCX: arquivo com registro incompleto ou ilegível. Erro=%i, Arq=%s", r,
                 Caminho(cc).c_str());
        return HR(r);
    }
    // A rewrite names a stored header of the same coupon; nothing is written otherwise.
    if (lPosicaoIn < 0 || lPosicaoIn > quantidade) return HR(ERRO_CX_ARGUMENTO);
    // Runs before the first write, so a day with missing children is refused while its files are
    // still as they were found.
    r = ConfereFilhosDoDia(cc, quantidade, dma);
    if (r != 0) {
        GravaLog("CCaixaBase::GravaCX: cupom do dia aponta para item ou parcela fora do arquivo. Erro=%i, Arq=%s", r,
                 Caminho(cc).c_str());
        return HR(r);
    }
    // Holds the pairs the stored items of this coupon point to. GravaItensCX reuses a pair only if
    // it is in this set, so a pointer sent by the client cannot make it overwrite another coupon's
    // taxes. For a new coupon the set stays empty.
    std::set<int32_t> paresDoCupom;
    if (lPosicaoIn > 0) {
        REG_CX_CC_DISCO guardado;
        r = cc.Le(lPosicaoIn, &guardado);
        if (r != 0) return HR(r);
        // Number and ECF must both match the stored header; otherwise a wrong position would
        // replace a different coupon.
        if (guardado.lNumeroCupom != reg.lNumeroCupom || guardado.iPonteiroECF != reg.iPonteiroECF)
            return HR(ERRO_CX_ARGUMENTO);
        if (guardado.iQtdItens > 0 && guardado.lPonteiroItens > 0) {
            CJQArqCupomItem& ci = *m_arquivos.Item();
            r = ci.Reabre('G', 0, dma);
            if (r != 0) return HR(r);
            for (uint32_t k = 0; k < guardado.iQtdItens; ++k) {
                REG_CX_CI_DISCO item;
                // An item that cannot be read adds nothing to the set. If the incoming item names
                // that pair, it simply gets a new one.
                if (ci.Le(static_cast<int>(guardado.lPonteiroItens + k), &item) == 0 && item.lPonteiroPisCofins > 0)
                    paresDoCupom.insert(static_cast<int32_t>(item.lPonteiroPisCofins));   // a value: the record is packed
            }
        }
    }

    REG_CX_CC_DISCO disco;
    ConverteCabecalhoGravacao(&reg, &disco);
    // The position the header will have, needed before it is written because the NSU request is
    // keyed by it. With seven headers stored, a new coupon expects 8; the mark keeps that true
    // until the append.
    const int32_t prevista = lPosicaoIn ? lPosicaoIn : quantidade + 1;

    HRESULT hr = GravaItensCX(&reg, &disco, dma, paresDoCupom);
    if (FAILED(hr)) {
        GravaLog("CCaixaBase::GravaCX: erro gravar itens. SEV=%d, FAC=%d, COD=%d", SevHR(hr), FacHR(hr), CodHR(hr));
        return hr;
    }
    hr = GravaParcelasCX(&reg, &disco, dma);
    if (FAILED(hr)) {
        GravaLog("CCaixaBase::GravaCX: erro gravar parcelas. SEV=%d, FAC=%d, COD=%d", SevHR(hr), FacHR(hr), CodHR(hr));
        return hr;
    }
    // The NSU is asked for last, so a failed coupon never uses one up (the
    // digest does not cover it).
    if (disco.lNrSeqUnico == 0 && reg.cGerarNSU == 1) {
        uint32_t nsu = 0;
        hr = SolicitaNSU(prevista, disco, reg.iPonteiroFilial, &nsu);
        if (FAILED(hr)) return hr;
        disco.lNrSeqUnico = nsu;
    }
    r = cc.Reabre('G', 1, dma);
    // Zero makes Grava append and return the new position in this variable; a rewrite passes its
    // own position and stays there.
    int posicao = lPosicaoIn;
    if (r == 0) r = cc.Grava(&disco, &posicao);
    if (r != 0) {
        GravaLog("CCaixaBase::GravaCX: erro gravar cupom. Erro=%i, Arq=%s", r, Caminho(cc).c_str());
        return HR(r);
    }
    *lPosicaoOut = posicao;
    return S_OK;
}

// Every item and instalment a stored header of the day names lies inside its
// file: a child file that lost whole records (cut, emptied) takes no write,
// as the next coupon's children would land in places a stored coupon reads
// as its own. A header of zeros names none (its readers refuse it).
int CCaixaBase::ConfereFilhosDoDia(CJQArqCupomCabecalho& cc, int quantidade, uint16_t dma) {
    int64_t fimItens = 0, fimParcelas = 0;
    for (int pos = 1; pos <= quantidade; ++pos) {
        REG_CX_CC_DISCO h;
        const int r = cc.Le(pos, &h);
        if (r == ZTARQ_REGISTRO_INCOMPLETO) continue;
        if (r != 0) return r;
        // Pointer and count must both be set for a header to name anything. The sum is done in 64
        // bits so that a large stored pointer cannot wrap round to a small end and pass.
        if (h.lPonteiroItens > 0 && h.iQtdItens > 0)
            fimItens = std::max<int64_t>(fimItens, int64_t{h.lPonteiroItens} + h.iQtdItens - 1);
        if (h.lPonteiroParcelas > 0 && h.iQtdParcelas > 0)
            fimParcelas = std::max<int64_t>(fimParcelas, int64_t{h.lPonteiroParcelas} + h.iQtdParcelas - 1);
    }
    const auto confere = [&](CJQArquivo& filhos, int64_t fim) {
        // A day whose headers name no such children may have no child file at all, so nothing is
        // opened for it.
        if (fim == 0) return 0;
        // Named children and no file: it was lost, and is not made anew empty.
        int r = filhos.Reabre('G', 0, dma);
        int n = 0;
        if (r == 0) r = filhos.QtdRegistros(&n);
        // Having more records than the headers need is accepted, since a write that failed before
        // its header leaves such extra records behind.
        if (r == 0 && n < fim) r = ZTARQ_REGISTRO_INCOMPLETO;
        return r;
    };
    const int r = confere(*m_arquivos.Item(), fimItens);
    return r != 0 ? r : confere(*m_arquivos.Parcela(), fimParcelas);
}

// Creates the notes service, initialises it with this object's company, user and session, and asks
// it for one number. nsu is written only on success, and the service object is released on each
// way out through the unique_ptr.
HRESULT CCaixaBase::SolicitaNSU(int32_t prevista, const REG_CX_CC_DISCO& disco, uint16_t filial, uint32_t* nsu) {
    std::unique_ptr<IZTServicoNotas> servico;
    HRESULT hr = CoCreateInstance<IZTServicoNotas>(CLSID_ZTServicoNotas, nullptr, CLSCTX_ALL, &servico);
    if (FAILED(hr)) {
        GravaLog("CCaixaBase::GravaCX: erro instanciar servidor notas fiscais. SEV=%d, FAC=%d, COD=%d", SevHR(hr),
                 FacHR(hr), CodHR(hr));
        return hr;
    }
    REG_NOTAS_INICIALIZACAO ini;
    std::memset(&ini, 0, sizeof ini);
    // At most 27 characters are copied into a record cleared just before, so a longer company name
    // is cut and a shorter one is followed by zeros.
    std::memcpy(ini.cEmpresa, m_empresa.data(), std::min<size_t>(m_empresa.size(), 27));
    ini.iUsuario = m_usuario;
    ini.lSessao = m_sessao;
    hr = servico->Inicializa(ini);
    if (FAILED(hr)) {
        GravaLog("CCaixaBase::GravaCX: erro inicializar servidor notas fiscais. SEV=%d, FAC=%d, COD=%d", SevHR(hr),
                 FacHR(hr), CodHR(hr));
        return hr;
    }
    REG_NOTAS_PEDIDO_NSU pedido;
    std::memset(&pedido, 0, sizeof pedido);
    // The header position sits above the module number: position 8 gives 8 * 256 + 12 = 2060. The
    // low byte therefore stays 12 whatever the coupon.
    pedido.lChaveIntegracao = (static_cast<uint32_t>(prevista) << 8) | kModuloTovra;
    pedido.iDataEmissao = disco.iDataEmissao;
    pedido.iPonteiroFilial = filial;
    REG_NOTAS_RESPOSTA_NSU resposta;
    std::memset(&resposta, 0, sizeof resposta);
    hr = servico->SolicitaNSU(pedido, &resposta);
    if (FAILED(hr)) {
        GravaLog("CCaixaBase::GravaCX: erro solicitar NSU. SEV=%d, FAC=%d, COD=%d", SevHR(hr), FacHR(hr), CodHR(hr));
        return hr;
    }
    *nsu = resposta.lNSU;
    return S_OK;
}

// Appends the coupon's items and settles the PIS/COFINS pair of each first, because the item
// record stores the pair's position. Rewrites append too: the header is then pointed to the new
// run of items and the old copies are left behind. An error returns at once, leaving what was
// already written.
HRESULT CCaixaBase::GravaItensCX(const tagREG_JQ_CX_CCPS* reg, REG_CX_CC_DISCO* disco, uint16_t dma,
                                 const std::set<int32_t>& paresDoCupom) {
    if (!disco) {
        GravaLog("CCaixaBase::GravaItensCX: ponteiro cupom gravação nulo.");
        return HR(ERRO_CX_PONTEIRO);
    }
    // Cleared before the other checks, so a coupon without items ends with a header that names
    // none instead of whatever the conversion put there.
    disco->lPonteiroItens = 0;
    disco->iQtdItens = 0;
    if (!reg) {
        GravaLog("CCaixaBase::GravaItensCX: ponteiro cupom nulo.");
        return HR(ERRO_CX_PONTEIRO);
    }
    if (dma == 0) {
        GravaLog("CCaixaBase::GravaItensCX: data inválida.");
        return HR(ERRO_CX_ARGUMENTO);
    }
    if (reg->pRegItensCXps.empty() || reg->iQtdItens == 0) return S_OK;
    CJQArqCupomItem& ci = *m_arquivos.Item();
    int r = ci.Reabre('G', 1, dma);
    if (r != 0) {
        GravaLog("CCaixaBase::GravaItensCX: erro abrir arquivo. Erro=%i, Arq=%s", r, Caminho(ci).c_str());
        return HR(r);
    }
    HRESULT hr = S_OK;
    // Each stored pair serves one item of the rewrite: an item that repeats
    // another's pointer gets a pair of its own, so no two items share one.
    std::set<int32_t> livres = paresDoCupom;
    for (const tagREG_JQ_CX_CIPS& item : reg->pRegItensCXps) {
        REG_CX_CI_DISCO d;
        ConverteItemGravacao(&item, &d);
        // erase answers 1 only the first time a pair is taken. With stored pairs {5, 7} and two
        // items that both name 5, the first gets 5 and the second, finding it gone, gets a new
        // pair.
        const bool parLivre =
            item.lPonteiroPisCofins > 0 && livres.erase(static_cast<int32_t>(item.lPonteiroPisCofins)) > 0;
        // A coupon rewritten under the mark keeps the pairs it has: its taxes
        // stay those of its sale and no product query is made.
        const bool manterPar = m_regravacaoNoLugar && parLivre;
        if (!manterPar) {
            // The query is laid out by byte offset: type at 0, product at 4, branch at 8 and day
            // at 10. The last six bytes stay zero. memcpy is used because the fields are not read
            // through a struct.
            uint8_t pedido[18] = {};
            const uint32_t tipo = 3;
            std::memcpy(pedido + 0, &tipo, 4);
            std::memcpy(pedido + 4, &item.regPosProduto.lPonteiroProduto, 4);
            std::memcpy(pedido + 8, &reg->iPonteiroFilial, 2);
            std::memcpy(pedido + 10, &dma, 2);
            uint8_t resposta[100] = {};
            hr = ConsultaPisCofins(item.cTipo == 0, pedido, resposta);
            if (FAILED(hr)) {
                GravaLog("CCaixaBase::GravaItensCX: erro buscar Pis/Cofins. SEV=%d, FAC=%d, COD=%d", SevHR(hr), FacHR(hr),
                         CodHR(hr));
                return hr;
            }
            // The reply has the COFINS values 36 bytes after the PIS ones: the rates are at 16 and
            // 52, the CST codes at 36 and 72. A change to one offset has to keep this in step.
            int64_t taxaPis = 0, taxaCofins = 0;
            uint16_t cstPis = 0, cstCofins = 0;
            std::memcpy(&taxaPis, resposta + 16, 8);
            std::memcpy(&cstPis, resposta + 36, 2);
            std::memcpy(&taxaCofins, resposta + 52, 8);
            std::memcpy(&cstCofins, resposta + 72, 2);

            REG_JQ_PIS_COFINS_ITEM_PS par;
            std::memset(&par, 0, sizeof par);
            // The tax is computed from the converted rate that is stored, not from the raw reply,
            // so rate, base and tax of a record agree. Both taxes use the item's final sale value
            // as their base.
            par.pis.iAliquota = AliquotaCentesimos(taxaPis);
            par.pis.vImposto = CalculaImposto(item.vValorFinalVenda, par.pis.iAliquota);
            par.pis.vBaseCalculo = item.vValorFinalVenda;
            par.pis.iCST = cstPis;
            par.pis.bPisOuCofins = 0;
            par.cofins.iAliquota = AliquotaCentesimos(taxaCofins);
            par.cofins.vImposto = CalculaImposto(item.vValorFinalVenda, par.cofins.iAliquota);
            par.cofins.vBaseCalculo = item.vValorFinalVenda;
            par.cofins.iCST = cstCofins;
            par.cofins.bPisOuCofins = 1;
            // A pair is rewritten only when it belongs to the stored coupon
            // and no earlier item of this write took it.
            KEY_PIS_COFINS chave{dma, 0};
            if (parLivre) chave.lPos = static_cast<uint32_t>(item.lPonteiroPisCofins);
            KEY_PIS_COFINS saida{};
            hr = GravaPisCofinsMarcado(chave, par, &saida);
            if (FAILED(hr)) {
                GravaLog("CCaixaBase::GravaItensCX: erro gravar Pis/Cofins. SEV=%d, FAC=%d, COD=%d", SevHR(hr), FacHR(hr),
                         CodHR(hr));
                return hr;
            }
            d.lPonteiroPisCofins = static_cast<int32_t>(saida.lPos);
        }

        r = ci.Reabre('G', 1, dma);
        // Zero in every round makes each item an append, also when the coupon itself is rewritten.
        int posicao = 0;
        if (r == 0) r = ci.Grava(&d, &posicao);
        if (r != 0) {
            GravaLog("CCaixaBase::GravaItensCX: erro gravar item. Erro=%i, Arq=%s", r, Caminho(ci).c_str());
            return HR(r);
        }
        // Only the first position is kept. Readers reach the others as lPonteiroItens + k, so the
        // items of a coupon must lie next to each other; the folder mark and the separate file for
        // pairs keep other records from landing between them.
        ++disco->iQtdItens;
        if (disco->lPonteiroItens == 0) disco->lPonteiroItens = static_cast<uint32_t>(posicao);
    }
    return hr;
}

// Appends the instalments in list order and notes the first position and the count in the header
// record. As with items, a rewrite writes a new run and does not reuse the old one.
HRESULT CCaixaBase::GravaParcelasCX(const tagREG_JQ_CX_CCPS* reg, REG_CX_CC_DISCO* disco, uint16_t dma) {
    if (!disco) {
        GravaLog("CCaixaBase::GravaParcelasCX: ponteiro cupom gravação nulo.");
        return HR(ERRO_CX_PONTEIRO);
    }
    disco->lPonteiroParcelas = 0;
    disco->iQtdParcelas = 0;
    if (!reg) {
        GravaLog("CCaixaBase::GravaParcelasCX: ponteiro cupom nulo.");
        return HR(ERRO_CX_PONTEIRO);
    }
    if (dma == 0) {
        GravaLog("CCaixaBase::GravaParcelasCX: data inválida.");
        return HR(ERRO_CX_ARGUMENTO);
    }
    if (reg->pRegParcelasCXps.empty() || reg->iQtdParcelas == 0) return S_OK;
    CJQArqCupomParcela& cp = *m_arquivos.Parcela();
    int r = cp.Reabre('G', 1, dma);
    if (r != 0) {
        GravaLog("CCaixaBase::GravaParcelasCX: erro abrir arquivo. Erro=%i, Arq=%s", r, Caminho(cp).c_str());
        return HR(r);
    }
    for (const tagREG_JQ_CX_CPPS& parcela : reg->pRegParcelasCXps) {
        REG_CX_CP_DISCO d;
        ConverteParcelaGravacao(&parcela, &d);
        // The cheques come before their instalment because this call fills lPonteiroCHQ and
        // iQtdCHQ in d, which is then stored as one record.
        const HRESULT hr = GravaChequesCX(&parcela, &d, dma);
        if (FAILED(hr)) {
            GravaLog("CCaixaBase::GravaParcelasCX: erro gravar cheques. SEV=%d, FAC=%d, COD=%d", SevHR(hr), FacHR(hr),
                     CodHR(hr));
            return hr;
        }
        int posicao = 0;
        r = cp.Grava(&d, &posicao);
        if (r != 0) {
            GravaLog("CCaixaBase::GravaParcelasCX: erro gravar parcela. Erro=%i, Arq=%s", r, Caminho(cp).c_str());
            return HR(r);
        }
        ++disco->iQtdParcelas;
        if (disco->lPonteiroParcelas == 0) disco->lPonteiroParcelas = static_cast<uint32_t>(posicao);
    }
    return S_OK;
}

// Writes the cheques of one instalment and fills in where they start. An empty list or a count of
// 0 is a success that leaves both fields zero, and the cheque file is then not opened.
HRESULT CCaixaBase::GravaChequesCX(const tagREG_JQ_CX_CPPS* parcela, REG_CX_CP_DISCO* disco, uint16_t dma) {
    if (!disco) {
        GravaLog("CCaixaBase::GravaChequesCX: ponteiro parcela gravação nulo.");
        return HR(ERRO_CX_PONTEIRO);
    }
    disco->lPonteiroCHQ = 0;
    disco->iQtdCHQ = 0;
    if (!parcela) {
        GravaLog("CCaixaBase::GravaChequesCX: ponteiro parcela nulo.");
        return HR(ERRO_CX_PONTEIRO);
    }
    if (dma == 0) {
        GravaLog("CCaixaBase::GravaChequesCX: data inválida.");
        return HR(ERRO_CX_ARGUMENTO);
    }
    if (parcela->pRegChequesParcelasCXps.empty() || parcela->iQtdCHQ == 0) return S_OK;
    CJQArqCupomCheque& cq = *m_arquivos.Cheque();
    int r = cq.Reabre('G', 1, dma);
    if (r != 0) {
        GravaLog("CCaixaBase::GravaChequesCX: erro abrir arquivo. Erro=%i, Arq=%s", r, Caminho(cq).c_str());
        return HR(r);
    }
    for (const tagREG_JQ_CX_CP_CHQPS& cheque : parcela->pRegChequesParcelasCXps) {
        REG_CX_CQ_DISCO d;
        ConverteChequeGravacao(&cheque, &d);
        // A coupon rewritten under the mark keeps its cheques where they are,
        // so positions a client read before stay the live cheques.
        int posicao = m_regravacaoNoLugar && cheque.lPosFisica > 0 ? cheque.lPosFisica : 0;
        r = cq.Grava(&d, &posicao);
        if (r != 0) {
            GravaLog("CCaixaBase::GravaChequesCX: erro gravar cheque. Erro=%i, Arq=%s", r, Caminho(cq).c_str());
            return HR(r);
        }
        ++disco->iQtdCHQ;
        // The first position stands for the whole list, whether the cheques were appended or
        // written back in place.
        if (disco->lPonteiroCHQ == 0) disco->lPonteiroCHQ = static_cast<uint32_t>(posicao);
    }
    return S_OK;
}

// ---------------------------------------------------------------- PIS/COFINS

HRESULT CCaixaBase::LePisCofins(const KEY_PIS_COFINS& chave, REG_JQ_PIS_COFINS_ITEM_PS* saida) {
    if (!saida) return HR(ERRO_CX_PONTEIRO);
    std::memset(saida, 0, sizeof *saida);
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    CJQArqCupomPisCofins& pc = *m_arquivos.PisCofins();
    int r = pc.Reabre('L', 0, chave.iDMA);
    if (r != 0) return HR(r);
    REG_CX_PC_DISCO d;
    r = pc.Le(static_cast<int>(chave.lPos), &d);
    if (r != 0) return HR(r);
    ConvertePisCofinsLeitura(&d, &saida->pis);
    r = pc.Le(static_cast<int>(chave.lPos) + 1, &d);
    if (r != 0) return HR(r);
    ConvertePisCofinsLeitura(&d, &saida->cofins);
    return S_OK;
}

// The entry for callers that do not hold the folder mark: it takes the mark and passes the work
// on. GravaItensCX goes straight to GravaPisCofinsMarcado, as its caller has the mark already.
HRESULT CCaixaBase::GravaPisCofins(const KEY_PIS_COFINS& chave, const REG_JQ_PIS_COFINS_ITEM_PS& reg,
                                   KEY_PIS_COFINS* chaveOut) {
    if (!chaveOut) return HR(ERRO_CX_PONTEIRO);
    std::memset(chaveOut, 0, sizeof *chaveOut);
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    CZTArqMarca marca;
    const int r = marca.Marca(m_arquivos.Pasta().c_str(), kMarcaCaixa, m_usuario, "JQ");
    if (r != 0) return HR(r);
    if (AtualizacaoPendente()) return HR(ERRO_CX_ATUALIZANDO);
    return GravaPisCofinsMarcado(chave, reg, chaveOut);
}

// Appends a new pair when lPos is 0 and otherwise overwrites the two records from lPos on.
// chaveOut returns the day and the position of the PIS half, which is what an item stores as its
// pointer.
HRESULT CCaixaBase::GravaPisCofinsMarcado(const KEY_PIS_COFINS& chave, const REG_JQ_PIS_COFINS_ITEM_PS& reg,
                                          KEY_PIS_COFINS* chaveOut) {
    if (!chaveOut) return HR(ERRO_CX_PONTEIRO);
    std::memset(chaveOut, 0, sizeof *chaveOut);
    CJQArqCupomPisCofins& pc = *m_arquivos.PisCofins();
    int r = pc.Reabre('G', 1, chave.iDMA);
    if (r != 0) return HR(r);
    if (chave.lPos != 0) {
        int quantidade = 0;
        r = pc.QtdRegistros(&quantidade);
        if (r != 0) return HR(r);
        // Both halves must already exist. With eight records stored, lPos 7 covers 7 and 8 and is
        // accepted, while 8 would need a ninth. The 64-bit sum keeps the largest lPos from
        // wrapping to 0.
        if (static_cast<int64_t>(chave.lPos) + 1 > quantidade) return HR(ERRO_CX_ARGUMENTO);
    }
    REG_CX_PC_DISCO dois[2];
    ConvertePisCofinsGravacao(&reg.pis, &dois[0]);
    ConvertePisCofinsGravacao(&reg.cofins, &dois[1]);
    if (chave.lPos == 0) {
        // A new pair is one append: a torn write never splits it from its half.
        int posicao = 0;
        r = pc.GravaPar(dois, &posicao);
        if (r != 0) return HR(r);
        chaveOut->iDMA = chave.iDMA;
        chaveOut->lPos = static_cast<uint32_t>(posicao);
        return S_OK;
    }
    int posicao = static_cast<int>(chave.lPos);
    r = pc.Grava(&dois[0], &posicao);
    if (r != 0) return HR(r);
    chaveOut->iDMA = chave.iDMA;
    chaveOut->lPos = static_cast<uint32_t>(posicao);
    posicao = static_cast<int>(chave.lPos) + 1;
    r = pc.Grava(&dois[1], &posicao);
    return r ? HR(r) : S_OK;
}

// ---------------------------------------------------------------- manual sale

HRESULT CCaixaBase::LeInfoRVM(uint32_t lPos, REG_JQ_CX_INFO_RVM_PS* saida) {
    if (!saida) return HR(ERRO_CX_PONTEIRO);
    std::memset(saida, 0, sizeof *saida);
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    if (lPos == 0) return S_OK;
    CJQArqCupomInfoRVM& rvm = *m_arquivos.InfoRVM();
    int r = rvm.Reabre('L', 0, 0);
    if (r != 0) return HR(r);
    REG_JQ_CX_INFO_RVM_PS d;
    r = rvm.Le(static_cast<int>(lPos), &d);
    if (r != 0) return HR(r);
    CopiaInfoRVM(&d, saida);
    return S_OK;
}

// Stores a manual-sale record and then links the coupon header to it, all under one folder mark.
// The record goes first because the header needs its position, so a header is not pointed to a
// record that has yet to be written.
HRESULT CCaixaBase::GravaInfoRVM(uint32_t lPosIn, const REG_JQ_CX_INFO_RVM_PS& reg, uint32_t* lPosOut) {
    if (!lPosOut) return HR(ERRO_CX_PONTEIRO);
    *lPosOut = 0;
    if (!m_inicializado) return HR(ERRO_CX_SEM_EMPRESA);
    // Both fields are needed for the link: the date picks the day's header file and the pointer is
    // the header's position in it.
    if (reg.iDataNota == 0 || reg.lPonteiroCupom == 0) return HR(ERRO_CX_ARGUMENTO);
    CZTArqMarca marca;
    int r = marca.Marca(m_arquivos.Pasta().c_str(), kMarcaCaixa, m_usuario, "JQ");
    if (r != 0) return HR(r);
    if (AtualizacaoPendente()) return HR(ERRO_CX_ATUALIZANDO);
    CJQArqCupomInfoRVM& rvm = *m_arquivos.InfoRVM();
    r = rvm.Reabre('G', 1, 0);
    if (r != 0) return HR(r);
    int quantidade = 0;
    r = rvm.QtdRegistros(&quantidade);
    if (r != 0) return HR(r);
    // One past the last record is still accepted. With four records stored, 0 to 5 pass and 6 is
    // refused, so no gap can arise in the file.
    if (static_cast<int64_t>(lPosIn) > static_cast<int64_t>(quantidade) + 1) return HR(ERRO_CX_ARGUMENTO);
    REG_JQ_CX_INFO_RVM_PS d;
    CopiaInfoRVM(&reg, &d);
    int posicao = static_cast<int>(lPosIn);
    r = rvm.Grava(&d, &posicao);
    if (r != 0) return HR(r);
    *lPosOut = static_cast<uint32_t>(posicao);

    CJQArqCupomCabecalho& cc = *m_arquivos.Cabecalho();
    // Opened with 0, not 1 as for a new coupon: the link needs a header that is already stored.
    r = cc.Reabre('G', 0, reg.iDataNota);
    if (r != 0) return HR(r);
    REG_CX_CC_DISCO cab;
    r = cc.Le(static_cast<int>(reg.lPonteiroCupom), &cab);
    if (r != 0) return HR(r);
    // The header is read, changed in this one field and written back to the same position, so its
    // item and instalment pointers stay as they are. The mark keeps a cancellation from rewriting
    // it in between.
    cab.lPonteiroInfoRVM = static_cast<uint32_t>(posicao);
    int posCab = static_cast<int>(reg.lPonteiroCupom);
    r = cc.Grava(&cab, &posCab);
    return r ? HR(r) : S_OK;
}
