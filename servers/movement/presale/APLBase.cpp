// The pre-sale store: converters, the item, parcel and message writers and
// readers, the number journal and the log.
#include "servers/movement/presale/APLBase.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "contracts/servers/AtualizacaoVersao.h"
#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "servers/master/MestreBase.h"

namespace {
constexpr int32_t kModuloTovra = 12;
}  // namespace

// Default services are in place from the start, and DefineServicos can replace them before
// Inicializa. The report callback captures this, which holds because the report object is a member
// and the class cannot be copied.
CAPLBase::CAPLBase() : CLogServidor("Gavrin") {
    m_servicos = ServicosAPLPadrao();
    m_relatorio.SetAvisoGravado([this](const std::string& c) { GravaLog("Relatório gravado: %s", c.c_str()); });
}

CAPLBase::~CAPLBase() = default;

// Static and public so that the file-local list templates can turn error numbers into results too;
// 2075, for example, becomes 0x8004081B.
HRESULT CAPLBase::HR(int n) { return CMestreBase::GeraHResultErro(n); }

// Can be called again for another company. The ready flag drops first and rises only after the
// last check, so a failed call leaves the object not initialised, though the company, user,
// session and folder are already the new ones. As the log path depends on the folder alone,
// logging can begin before the object is ready.
HRESULT CAPLBase::Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    m_inicializado = false;
    m_empresa = empresa;
    m_usuario = usuario;
    m_sessao = sessao;
    m_pasta = empresa.empty() ? std::string() : PegaDiretorioDadosEmpresa(kModuloTovra, empresa);
    if (m_pasta.empty()) return HR(ERRO_APL_SEM_EMPRESA);
    // The test above guarantees a last character to look at. Either kind of slash counts, so a
    // folder that already ends in one does not get a second.
    if (m_pasta.back() != '/' && m_pasta.back() != '\\') m_pasta += '/';
    // Read into a local first: a failed read leaves the earlier master record in place. A service
    // that was not supplied counts as E_UNEXPECTED instead of calling an empty function, which
    // would throw.
    _REG_JQ_MESTREPS mestre{};
    HRESULT hr = m_servicos.leMestre ? m_servicos.leMestre(empresa, usuario, sessao, &mestre) : E_UNEXPECTED;
    if (FAILED(hr)) return hr;
    m_mestre = mestre;
    hr = m_servicos.verificaFilialUsuario ? m_servicos.verificaFilialUsuario(empresa, usuario, sessao) : E_UNEXPECTED;
    if (FAILED(hr)) return hr;
    m_inicializado = true;
    return S_OK;
}

HRESULT CAPLBase::SetFiltro(const tagREG_FITLRO_JQ_APLPS& filtro) {
    m_filtro = filtro;
    return S_OK;
}

// Zeroing by memset is valid only while the filter record is plain data; a string or vector member
// would be corrupted by it.
HRESULT CAPLBase::LimparFiltro() {
    std::memset(&m_filtro, 0, sizeof m_filtro);
    return S_OK;
}

// A temporary file object does the naming. The result can be empty, and the list writer and reader
// test for that before opening.
std::string CAPLBase::CaminhoMes(const char* prefixo, uint16_t ma) const {
    return CAPLArquivoMes(m_pasta, prefixo).NomeArquivoMes(ma);
}

std::string CAPLBase::CaminhoLog() const {
    // An empty path tells that there is no log yet, as before the first Inicializa.
    if (m_pasta.empty()) return {};
    return ConcatenaCaminho(m_pasta, std::string("JQAPLLog.dat"));
}

bool CAPLBase::AtualizacaoPendente() const { return !PastaNaVersaoAtual(m_pasta); }

// ---------------------------------------------------------------- converters

void CAPLBase::ConverteCabecalhoLeitura(const REG_AP_DISCO& d, tagREG_JQ_APLPS* out) {
    *out = tagREG_JQ_APLPS{};
    // The assignment above drops old item and parcel lists; this also clears the padding of the
    // fixed part. Since everything is reset, a caller must set lPosFisica after this conversion
    // and before LeItens or LeParcelas, which use it.
    std::memset(&out->Fixo(), 0, sizeof(tagREG_JQ_APLPS_FIXO));
    out->vValorDescItens = d.vValorDescItens;
    out->vValorDescEspeciais = d.vValorDescEspeciais;
    out->vValorAcrescimos = d.vValorAcrescimos;
    out->vValorTotal = d.vValorTotal;
    out->lPonteiroItens = d.lPonteiroItens;
    out->lPonteiroParcelas = d.lPonteiroParcelas;
    out->lPonteiroMensagem = d.lPonteiroMensagem;
    out->lNumeroCupom = d.lNumeroCupom;
    out->lPonteiroCliente = d.lPonteiroCliente;
    out->iDataEmissaoCupom = d.iDataEmissaoCupom;
    out->iDataEmissao = d.iDataEmissao;
    out->iPonteiroVendedor = d.iPonteiroVendedor;
    out->iPonteiroECF = d.iPonteiroECF;
    out->iPonteiroCondPgto = d.iPonteiroCondPgto;
    out->iQtdItens = d.iQtdItens;
    out->iQtdParcelas = d.iQtdParcelas;
    out->cECFNF = d.cECFNF;
    out->cStatus = d.cStatus;
    out->iDataUltimaAlteracao = d.iDataUltimaAlteracao;
    out->iDataImpressao = d.iDataImpressao;
    out->iPonteiroFilial = d.iPonteiroFilial;
    out->lNumeroSeqAPL = d.lNumeroSeqAPL;
    out->lChavePedido = d.lChavePedido;
    out->cMesclado = d.cMesclado;
}

// Run this before GravaItens, GravaParcelas and GravaMensagemVendedor. It copies the pointers and
// counts as the caller's record has them, and those writers then replace them with the real
// positions; in the other order the real positions would be lost.
void CAPLBase::ConverteCabecalhoGravacao(const tagREG_JQ_APLPS_FIXO& in, REG_AP_DISCO* d) {
    std::memset(d, 0, sizeof *d);
    d->vValorDescItens = in.vValorDescItens;
    d->vValorDescEspeciais = in.vValorDescEspeciais;
    d->vValorAcrescimos = in.vValorAcrescimos;
    d->vValorTotal = in.vValorTotal;
    d->lPonteiroItens = in.lPonteiroItens;
    d->lPonteiroParcelas = in.lPonteiroParcelas;
    d->lPonteiroMensagem = in.lPonteiroMensagem;
    d->lNumeroCupom = in.lNumeroCupom;
    d->lPonteiroCliente = in.lPonteiroCliente;
    d->iDataEmissaoCupom = in.iDataEmissaoCupom;
    d->iDataEmissao = in.iDataEmissao;
    d->iPonteiroVendedor = in.iPonteiroVendedor;
    d->iPonteiroECF = in.iPonteiroECF;
    d->iPonteiroCondPgto = in.iPonteiroCondPgto;
    d->iQtdItens = in.iQtdItens;
    d->iQtdParcelas = in.iQtdParcelas;
    d->cECFNF = in.cECFNF;
    d->cStatus = in.cStatus;
    d->iDataUltimaAlteracao = in.iDataUltimaAlteracao;
    d->iDataImpressao = in.iDataImpressao;
    d->iPonteiroFilial = in.iPonteiroFilial;
    d->lNumeroSeqAPL = in.lNumeroSeqAPL;
    d->lChavePedido = in.lChavePedido;
    d->cMesclado = in.cMesclado;
}

void CAPLBase::ConverteItemLeitura(const REG_IA_DISCO& d, tagREG_JQ_ITENS_APLPS* i) {
    // The zeros also supply the terminator of cComplemento, which is copied below without one.
    std::memset(i, 0, sizeof *i);
    i->vQuantidade = d.vQuantidade;
    i->vValorUnitario = d.vValorUnitario;
    i->vValorDescUnit = d.vValorDescUnit;
    i->vValorFinalVenda = d.vValorFinalVenda;
    i->regPosProduto.lPonteiroProduto = d.lPonteiroProduto;
    // The casts between signed and unsigned keep the bits, so 0xFFFFFFFF on disk reads as -1 and
    // goes back unchanged.
    i->lPonteiroAPL = static_cast<int32_t>(d.lPonteiroAPL);
    i->iTabPreco = d.iTabPreco;
    i->regPosProduto.iPonteiroItemGrade1 = d.iPonteiroItemGrade1;
    i->regPosProduto.iPonteiroItemGrade2 = d.iPonteiroItemGrade2;
    i->regPosProduto.iPonteiroItemGrade3 = d.iPonteiroItemGrade3;
    i->iPonteiroLocalEstocagem = d.iPonteiroLocalEstocagem;
    i->iPonteiroTabelaPrecos = d.iPonteiroTabelaPrecos;
    i->cDescontoEmPercentual = d.cDescontoEmPercentual;
    i->cTipo = d.cTipo;
    i->lPonteiroLoteES = static_cast<int32_t>(d.lPonteiroLoteES);
    i->lPonteiroForLote = static_cast<int32_t>(d.lPonteiroForLote);
    i->cTipoProducao = d.cTipoProducao;
    std::memcpy(i->cComplemento, d.cComplemento, strnlen(d.cComplemento, 15));
    i->cCancelado = d.cCancelado;
    i->ucConteudoImportado = d.ucConteudoImportado;
    i->lPonteiroControleFCI = static_cast<int32_t>(d.lPonteiroControleFCI);
    i->vPIUnitaria = d.vPIUnitaria;
    i->vValorAcreUnit = d.vValorAcreUnit;
    i->vValorTotalIPI = d.vValorTotalIPI;
}

// Mirror of ConverteItemLeitura: a field added to one must be added to the other, or it is lost
// when an item is read and written back.
void CAPLBase::ConverteItemGravacao(const tagREG_JQ_ITENS_APLPS& i, REG_IA_DISCO* d) {
    std::memset(d, 0, sizeof *d);
    d->vQuantidade = i.vQuantidade;
    d->vValorUnitario = i.vValorUnitario;
    d->vValorDescUnit = i.vValorDescUnit;
    d->vValorFinalVenda = i.vValorFinalVenda;
    d->lPonteiroProduto = i.regPosProduto.lPonteiroProduto;
    d->lPonteiroAPL = static_cast<uint32_t>(i.lPonteiroAPL);
    d->iTabPreco = i.iTabPreco;
    d->iPonteiroItemGrade1 = i.regPosProduto.iPonteiroItemGrade1;
    d->iPonteiroItemGrade2 = i.regPosProduto.iPonteiroItemGrade2;
    d->iPonteiroItemGrade3 = i.regPosProduto.iPonteiroItemGrade3;
    d->iPonteiroLocalEstocagem = i.iPonteiroLocalEstocagem;
    d->iPonteiroTabelaPrecos = i.iPonteiroTabelaPrecos;
    d->cDescontoEmPercentual = i.cDescontoEmPercentual;
    d->cTipo = i.cTipo;
    d->lPonteiroLoteES = static_cast<uint32_t>(i.lPonteiroLoteES);
    d->lPonteiroForLote = static_cast<uint32_t>(i.lPonteiroForLote);
    d->cTipoProducao = i.cTipoProducao;
    // Copies at most 15 characters, so a 16-character text loses its last one and byte 16 stays
    // zero.
    std::memcpy(d->cComplemento, i.cComplemento, strnlen(i.cComplemento, 15));
    d->cCancelado = i.cCancelado;
    d->ucConteudoImportado = i.ucConteudoImportado;
    d->lPonteiroControleFCI = static_cast<uint32_t>(i.lPonteiroControleFCI);
    d->vPIUnitaria = i.vPIUnitaria;
    d->vValorAcreUnit = i.vValorAcreUnit;
    d->vValorTotalIPI = i.vValorTotalIPI;
}

// Serves both directions. The target must have 32 bytes and must not overlap the source, since it
// is cleared before the copy; bytes 16 to 31 always end up zero.
void CAPLBase::CopiaParcela(const void* in, void* out) {
    std::memset(out, 0, 32);
    std::memcpy(out, in, 16);
}

// ---------------------------------------------------------------- items, parcels, message

namespace {

// Writes the records one by one and hands back the position of the first and the number written:
// three records at 41, 42 and 43 give 41 and 3. The reader counts on from the first, so the
// records of one list must lie next to each other. An error at the third leaves 41 and 2 in the
// outputs, and the records already written stay in the file.
template <class Interface, class Disco, class Converte>
HRESULT GravaLista(CAPLBase& base, const char* prefixo, uint16_t dma, const std::vector<Interface>& lista,
                   uint32_t* ponteiro, uint16_t* quantidade, bool comLog, Converte converte) {
    CZTArqEx arquivo;
    const std::string caminho = base.CaminhoMes(prefixo, DMAParaMA(dma));
    if (caminho.empty()) return CAPLBase::HR(ERRO_APL_ESTADO);
    int r = arquivo.Abre(caminho.c_str(), 'G', sizeof(Disco), 1, 1);
    if (r != 0) return CAPLBase::HR(r);
    for (size_t k = 0; k < lista.size(); ++k) {
        Disco d;
        converte(lista[k], &d);
        int posicao = 0;
        r = arquivo.GravaRegistro(&d, &posicao);
        if (r != 0) {
            // The item number in the log counts from 0.
            if (comLog) base.GravaLog("Tentativa de gravar: %s, Item: %d, Erro: %d", caminho.c_str(), int(k), r);
            return CAPLBase::HR(r);
        }
        // Only the first position is kept; the later ones follow from the count.
        if (k == 0) *ponteiro = static_cast<uint32_t>(posicao);
        *quantidade = static_cast<uint16_t>(k + 1);
    }
    return S_OK;
}

// Reads quantidade records from ponteiro on, converting each. The records gather in a local vector
// that replaces *lista only after the last one was read, so an error halfway leaves the caller's
// list as it was.
template <class Interface, class Disco, class Converte>
HRESULT LeLista(CAPLBase& base, const char* prefixo, uint16_t dma, uint32_t ponteiro, uint16_t quantidade,
                std::vector<Interface>* lista, bool comLog, Converte converte) {
    const std::string caminho = base.CaminhoMes(prefixo, DMAParaMA(dma));
    CZTArqEx arquivo;
    // Without a path nothing is opened, and the case is reported like a missing file.
    int r = caminho.empty() ? ZTARQ_NAO_ENCONTRADO : arquivo.Abre(caminho.c_str(), 'L', sizeof(Disco), 0, 1);
    if (r != 0) {
        if (comLog) base.GravaLog("Tentativa de abrir: %s, Erro: %d", caminho.c_str(), r);
        return CAPLBase::HR(r);
    }
    std::vector<Interface> lidos(quantidade);
    for (uint32_t k = 0; k < quantidade; ++k) {
        Disco d;
        r = arquivo.LeRegistro(static_cast<int>(ponteiro + k), &d);
        if (r != 0) {
            if (comLog) base.GravaLog("Tentativa de ler: %s, Erro: %d", caminho.c_str(), r);
            return CAPLBase::HR(r);
        }
        converte(d, &lidos[k]);
    }
    *lista = std::move(lidos);
    return S_OK;
}

}  // namespace

// Stores the items and puts their position and count in the disk header, which must therefore be
// written after this call. The month comes from reg->iDataEmissao while LeItens uses the day in
// the disk header, so both days must lie in the same month.
HRESULT CAPLBase::GravaItens(const tagREG_JQ_APLPS* reg, REG_AP_DISCO* disco, Forma forma) {
    if (!reg || !disco) return HR(ERRO_APL_PONTEIRO);
    // Cleared first, so that pointers copied from the caller's record do not survive an empty list
    // or an early error.
    disco->lPonteiroItens = 0;
    disco->iQtdItens = 0;
    // An empty list is an error (2136) for GravarPreVenda; GravaAPL accepts it and the header
    // keeps 0 and 0.
    if (reg->pRegItensAPLps.empty()) return forma == Forma::GravarPreVenda ? HR(ERRO_APL_PONTEIRO) : S_OK;
    return GravaLista<tagREG_JQ_ITENS_APLPS, REG_IA_DISCO>(
        *this, "JQIA", reg->iDataEmissao, reg->pRegItensAPLps, &disco->lPonteiroItens, &disco->iQtdItens,
        forma == Forma::GravaAPL, [](const tagREG_JQ_ITENS_APLPS& i, REG_IA_DISCO* d) { ConverteItemGravacao(i, d); });
}

// Follows the rules of GravaItens, including the refusal of an empty list for GravarPreVenda. Of
// the two forms, only GravaAPL logs a failed record.
HRESULT CAPLBase::GravaParcelas(const tagREG_JQ_APLPS* reg, REG_AP_DISCO* disco, Forma forma) {
    if (!reg || !disco) return HR(ERRO_APL_PONTEIRO);
    disco->lPonteiroParcelas = 0;
    disco->iQtdParcelas = 0;
    if (reg->pRegParcelasAPLps.empty()) return forma == Forma::GravarPreVenda ? HR(ERRO_APL_PONTEIRO) : S_OK;
    return GravaLista<tagREG_JQ_PARCELAS_APLPS, REG_PA_DISCO>(
        *this, "JQPA", reg->iDataEmissao, reg->pRegParcelasAPLps, &disco->lPonteiroParcelas, &disco->iQtdParcelas,
        forma == Forma::GravaAPL, [](const tagREG_JQ_PARCELAS_APLPS& p, REG_PA_DISCO* d) { CopiaParcela(&p, d); });
}

// Needs reg->lPosFisica already set, as it becomes the owner of each item. On an error the list,
// count and pointer in reg stay as they were.
HRESULT CAPLBase::LeItens(const REG_AP_DISCO& disco, tagREG_JQ_APLPS* reg, bool comLog) {
    if (!reg) return HR(ERRO_APL_PONTEIRO);
    // A header without items is a success and leaves reg untouched, so a list from earlier use
    // would remain; ConverteCabecalhoLeitura clears it.
    if (disco.lPonteiroItens == 0 || disco.iQtdItens == 0) return S_OK;
    const int32_t dono = static_cast<int32_t>(reg->lPosFisica);
    HRESULT hr = LeLista<tagREG_JQ_ITENS_APLPS, REG_IA_DISCO>(
        *this, "JQIA", disco.iDataEmissao, disco.lPonteiroItens, disco.iQtdItens, &reg->pRegItensAPLps, comLog,
        [dono](const REG_IA_DISCO& d, tagREG_JQ_ITENS_APLPS* i) {
            ConverteItemLeitura(d, i);
            // After the conversion, which would otherwise put the stored owner back.
            i->lPonteiroAPL = dono;
        });
    if (SUCCEEDED(hr)) {
        reg->iQtdItens = static_cast<uint16_t>(reg->pRegItensAPLps.size());
        reg->lPonteiroItens = disco.lPonteiroItens;
    }
    return hr;
}

HRESULT CAPLBase::LeParcelas(const REG_AP_DISCO& disco, tagREG_JQ_APLPS* reg, bool comLog) {
    if (!reg) return HR(ERRO_APL_PONTEIRO);
    if (disco.lPonteiroParcelas == 0 || disco.iQtdParcelas == 0) return S_OK;
    const int32_t dono = static_cast<int32_t>(reg->lPosFisica);
    HRESULT hr = LeLista<tagREG_JQ_PARCELAS_APLPS, REG_PA_DISCO>(
        *this, "JQPA", disco.iDataEmissao, disco.lPonteiroParcelas, disco.iQtdParcelas, &reg->pRegParcelasAPLps,
        comLog, [dono](const REG_PA_DISCO& d, tagREG_JQ_PARCELAS_APLPS* p) {
            // This copies the stored owner along with the rest, so the real owner has to be set
            // after it.
            CopiaParcela(&d, p);
            p->lPonteiroAPL = dono;
        });
    if (SUCCEEDED(hr)) {
        reg->iQtdParcelas = static_cast<uint16_t>(reg->pRegParcelasAPLps.size());
        reg->lPonteiroParcelas = disco.lPonteiroParcelas;
    }
    return hr;
}

// Appends the text to the month's message file and keeps its byte offset in the disk header. As
// with the lists, the header must be written afterwards.
HRESULT CAPLBase::GravaMensagemVendedor(const tagREG_JQ_APLPS* reg, REG_AP_DISCO* disco) {
    if (!reg || !disco) return HR(ERRO_APL_PONTEIRO);
    disco->lPonteiroMensagem = 0;
    // An empty message adds nothing to the file; offset 0 is what LeMensagemVendedor takes as no
    // message.
    if (reg->cMensagemVendedor[0] == 0) return S_OK;
    // At most 511 characters, whether or not the client ended the text.
    const std::string texto(reg->cMensagemVendedor, strnlen(reg->cMensagemVendedor, kMaximoMensagem));
    CAPLArquivoMes arquivo(m_pasta, "JQMA");
    const std::string caminho = arquivo.NomeArquivoMes(DMAParaMA(reg->iDataEmissao));
    if (caminho.empty()) return HR(ERRO_APL_ESTADO);
    int32_t offset = 0;
    const HRESULT hr = arquivo.AcrescentaTexto(caminho, texto.c_str(), &offset);
    if (FAILED(hr)) return hr;
    // Set only after the append succeeded, so a failure leaves 0 and not an offset without a text.
    disco->lPonteiroMensagem = static_cast<uint32_t>(offset);
    return S_OK;
}

HRESULT CAPLBase::LeMensagemVendedor(const REG_AP_DISCO& disco, tagREG_JQ_APLPS* reg) {
    if (!reg) return HR(ERRO_APL_PONTEIRO);
    // Cleared before anything can fail, so no error return after this leaves an earlier message in
    // the field.
    std::memset(reg->cMensagemVendedor, 0, sizeof reg->cMensagemVendedor);
    if (disco.lPonteiroMensagem == 0) return S_OK;
    CAPLArquivoMes arquivo(m_pasta, "JQMA");
    const std::string caminho = arquivo.NomeArquivoMes(DMAParaMA(disco.iDataEmissao));
    int32_t tamanho = 0;
    HRESULT hr = arquivo.TamanhoArquivo(caminho, &tamanho);
    if (FAILED(hr)) return hr;
    // A short read at the end of the file is no failure; the last byte stays zero.
    const int64_t resta = int64_t(tamanho) - int64_t(disco.lPonteiroMensagem);
    // Limits the read to what the file still holds and what the field can take. In a file of 1000
    // bytes, offset 900 gives 100, offset 100 gives 511 instead of 900, and offset 1200 gives 0
    // instead of -200. The 64-bit difference keeps large unsigned offsets from wrapping.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(resta, 0), kMaximoMensagem));
    if (n == 0) return S_OK;
    std::string texto;
    hr = arquivo.LeTexto(caminho, static_cast<int32_t>(disco.lPonteiroMensagem), n, &texto);
    if (FAILED(hr)) return hr;
    std::memcpy(reg->cMensagemVendedor, texto.data(), std::min(texto.size(), kMaximoMensagem));
    return S_OK;
}

// Asks the number journal with the form CopiaUltimo, while ObtemNumeroSequenciaGravaAPL uses Novo.
// The number depends on both branch and ECF, so a zero in either is refused with 2074, and *numero
// is then 0.
HRESULT CAPLBase::ObtemNumeroSequencia(uint16_t filial, uint16_t ecf, uint32_t* numero) {
    if (!numero) return HR(ERRO_APL_PONTEIRO);
    *numero = 0;
    if (filial == 0 || ecf == 0) return HR(ERRO_APL_ARGUMENTO);
    const int r = m_sequencia.Obtem(m_pasta, filial, ecf, CZTSequenciaJQ::Forma::CopiaUltimo, numero);
    return r ? HR(r) : S_OK;
}

HRESULT CAPLBase::ObtemNumeroSequenciaGravaAPL(uint16_t filial, uint16_t ecf, uint32_t* numero) {
    if (!numero) return HR(ERRO_APL_PONTEIRO);
    *numero = 0;
    if (filial == 0 || ecf == 0) return HR(ERRO_APL_ARGUMENTO);
    // This form also passes a callback for the journal's log lines. The line goes through "%s"
    // because a percent sign in it would otherwise be read as a format.
    const int r = m_sequencia.Obtem(m_pasta, filial, ecf, CZTSequenciaJQ::Forma::Novo, numero,
                                    [this](const std::string& linha) { GravaLog("%s", linha.c_str()); });
    return r ? HR(r) : S_OK;
}
