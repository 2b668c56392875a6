// The DAV store: start and end, month file names, the digest, converters, the
// item, parcel and message writers and readers, the number journal and the log.
#include "servers/movement/dav/DAVBase.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "foundation/dates/DMA.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "servers/master/MestreBase.h"

namespace {
constexpr int32_t kModuloTovra = 12;
}  // namespace

// ---------------------------------------------------------------- month files

std::string CDAVArquivoMes::CaminhoMes(uint16_t ma) const {
    // The empty string is the error signal; callers test for it before they open anything.
    if (!MAValido(ma)) return {};
    uint16_t mes = 0, ano = 0;
    DesmontaMA(ma, &mes, &ano);
    char nome[32];
    // Both numbers are padded to two digits: July 2014 with prefix JQDV gives JQDV1407.DAT, and a
    // year ending in 9 gives 09.
    std::snprintf(nome, sizeof nome, "%s%.2i%.2i.DAT", m_prefixo.c_str(), int(ano % 100), int(mes));
    return GetPasta() + nome;
}

// Tests only that the name exists; opening the file can still fail, for instance for lack of
// permission.
bool CDAVArquivoMes::ExisteMes(uint16_t ma) const {
    const std::string caminho = CaminhoMes(ma);
    return !caminho.empty() && ::access(caminho.c_str(), F_OK) == 0;
}

// ---------------------------------------------------------------- start and end

CDAVBase::CDAVBase() : CLogServidor("Horlan") {
    m_leitores = LeitoresDAVPadrao();
    m_verificaSessao = VerificaSessaoDAVPadrao();
    // The callback keeps a pointer to this object, so it must stay at the same address for as long
    // as m_relatorio may call it.
    m_relatorio.SetAvisoGravado([this](const std::string& c) { GravaLog("Relatório gravado: %s", c.c_str()); });
}

// Inside a destructor the call goes to this class's own Finaliza, even if a derived class
// overrides it.
CDAVBase::~CDAVBase() { Finaliza(); }

HRESULT CDAVBase::HR(int n) { return CMestreBase::GeraHResultErro(n); }

// The started flag drops first and is set again only at the very end, so a failed restart leaves
// the object unstarted even if it was working before. Folder, session check, master connection and
// digest follow in that order.
HRESULT CDAVBase::Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    m_inicializado = false;
    m_empresa = empresa;
    m_usuario = usuario;
    m_sessao = sessao;
    // An empty company name skips the lookup and ends in the same error as a company without a
    // folder.
    m_pasta = empresa.empty() ? std::string() : PegaDiretorioDadosEmpresa(kModuloTovra, empresa);
    // Without a data folder nothing could be stored: the object stays unstarted.
    if (m_pasta.empty()) return HR(ERRO_DAV_SEM_EMPRESA);
    // The month paths are made by plain concatenation, so "/dados/DEMO" must become "/dados/DEMO/"
    // or the file name would stick to the folder name.
    if (m_pasta.back() != '/' && m_pasta.back() != '\\') m_pasta += '/';
    // The user and session the client names are checked before it may touch the files.
    const HRESULT hr = m_verificaSessao ? m_verificaSessao(empresa, usuario, sessao) : E_UNEXPECTED;
    // With no session check installed the result is E_UNEXPECTED, so a missing check refuses the
    // start instead of letting it through.
    if (FAILED(hr)) return hr;
    // The master-data connection is opened and nothing more; its result is not looked at.
    (void)m_mestre.Inicializa(empresa, usuario, sessao);
    // The new holder is made before the old one goes, so a library already
    // loaded stays loaded; its routine is looked up again.
    m_digesto = std::make_unique<const CDigestoNuvrel>();
    m_inicializado = true;
    return S_OK;
}

// Lets go of the digest holder and keeps the folder, user and session. A second call, such as the
// destructor's, finds the holder already empty.
HRESULT CDAVBase::Finaliza() {
    m_digesto.reset();
    return S_OK;
}

std::string CDAVBase::CaminhoMes(const char* prefixo, uint16_t ma) const {
    return CDAVArquivoMes(m_pasta, prefixo).CaminhoMes(ma);
}

// Before a folder is known the path is empty.
std::string CDAVBase::CaminhoLog() const {
    if (m_pasta.empty()) return {};
    return ConcatenaCaminho(m_pasta, std::string("JQDAVLog.dat"));
}

// ---------------------------------------------------------------- digest

std::string CDAVBase::ChaveDigest(const REG_DV_DISCO& d) {
    // Only the low 32 bits of the raw total, taken as signed, enter the text.
    const int32_t total = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(d.vValorTotal)));
    // The longest text is 6 or more digits of coupon, 13 of sequence, 5 of date and 11 of total,
    // well below 64 characters. The parts are joined without separators: coupon 123, sequence 45,
    // date 14336 and raw total 4294968796 (2^32 + 1500) give 0001230000000000045143361500. Reading
    // rebuilds the same text, so a change to the format would make the stored digests fail their
    // check.
    char texto[64];
    std::snprintf(texto, sizeof texto, "%06d%013d%d%d", static_cast<int>(d.lNumeroCupom),
                  static_cast<int>(d.lNumeroSeqDAV), static_cast<int>(d.iDataEmissao), static_cast<int>(total));
    return texto;
}

// Depends on the coupon number, sequence number, issue date and total, so it has to run after
// these have their final values.
void CDAVBase::GravaDigest(REG_DV_DISCO* d) const {
    // Without a digest routine the field stays all zero, which the reading side sees as an empty
    // digest.
    std::memset(d->cChaveMD5, 0, sizeof d->cChaveMD5);
    if (!TemRotinaDigest()) return;
    // Room for 32 hexadecimal digits and the terminator; only the digits go to the record.
    char md5[33] = {};
    m_digesto->Gera(ChaveDigest(*d).c_str(), md5);
    std::memcpy(d->cChaveMD5, md5, std::min<size_t>(strnlen(md5, sizeof md5), sizeof d->cChaveMD5));
}

// ---------------------------------------------------------------- converters

void CDAVBase::ConverteCabecalhoLeitura(const REG_DV_DISCO& d, tagREG_JQ_DAVPS* out) const {
    *out = tagREG_JQ_DAVPS{};
    // Clears every byte of the fixed part, padding included, before the fields are filled.
    std::memset(&out->Fixo(), 0, sizeof(tagREG_JQ_DAVPS_FIXO));
    out->vValorDescItens = d.vValorDescItens;
    out->vValorDescEspeciais = d.vValorDescEspeciais;
    out->vValorAcrescimos = d.vValorAcrescimos;
    out->vValorTotal = d.vValorTotal;
    // The positions of items and parcels are passed on, but not the message offset; the lists and
    // the message text are read by LeItens, LeParcelas and LeMensagemVendedor.
    out->lPonteiroItens = d.lPonteiroItens;
    out->lPonteiroParcelas = d.lPonteiroParcelas;
    out->lNumeroCupom = d.lNumeroCupom;
    out->lPonteiroCliente = d.lPonteiroCliente;
    out->lNumeroSeqDAV = d.lNumeroSeqDAV;
    out->lCOORelatorio = d.lCOORelatorio;
    out->iDataEmissaoCupom = d.iDataEmissaoCupom;
    out->iDataEmissao = d.iDataEmissao;
    out->iPonteiroVendedor = d.iPonteiroVendedor;
    out->iPonteiroECF = d.iPonteiroECF;
    out->iPonteiroCondPgto = d.iPonteiroCondPgto;
    out->iQtdItens = d.iQtdItens;
    out->iQtdParcelas = d.iQtdParcelas;
    out->iDataUltimaAlteracao = d.iDataUltimaAlteracao;
    out->iDataImpressao = d.iDataImpressao;
    out->iPonteiroFilial = d.iPonteiroFilial;
    out->cECFNF = d.cECFNF;
    out->cStatus = d.cStatus;
    // The stored digest up to its first zero byte against the computed one,
    // letters in either case; an empty computed digest equals only an empty one.
    const std::string guardado(d.cChaveMD5, strnlen(d.cChaveMD5, sizeof d.cChaveMD5));
    // Stays empty when there is no digest routine, and then only a header stored without a digest
    // counts as valid.
    std::string calculado;
    if (TemRotinaDigest()) {
        char md5[33] = {};
        m_digesto->Gera(ChaveDigest(d).c_str(), md5);
        calculado.assign(md5, strnlen(md5, 32));
    }
    // The lengths are compared first, so a stored digest that is merely the beginning of the
    // computed one does not pass.
    out->cChaveMD5EhValida =
        guardado.size() == calculado.size() && strncasecmp(guardado.c_str(), calculado.c_str(), guardado.size()) == 0
            ? 1
            : 0;
}

// Item and parcel positions and counts, message offset, date of last change and digest are not
// taken from the client: they stay zero here. GravaItens and GravaParcelas fill in their positions
// and counts, and GravaDigest the digest.
void CDAVBase::ConverteCabecalhoGravacao(const tagREG_JQ_DAVPS_FIXO& in, REG_DV_DISCO* d) {
    std::memset(d, 0, sizeof *d);
    d->vValorDescItens = in.vValorDescItens;
    d->vValorDescEspeciais = in.vValorDescEspeciais;
    d->vValorAcrescimos = in.vValorAcrescimos;
    d->vValorTotal = in.vValorTotal;
    d->iDataEmissao = in.iDataEmissao;
    d->iDataImpressao = in.iDataImpressao;
    d->lNumeroCupom = in.lNumeroCupom;
    d->lCOORelatorio = in.lCOORelatorio;
    d->iDataEmissaoCupom = in.iDataEmissaoCupom;
    d->iPonteiroVendedor = in.iPonteiroVendedor;
    d->iPonteiroECF = in.iPonteiroECF;
    d->lPonteiroCliente = in.lPonteiroCliente;
    d->iPonteiroCondPgto = in.iPonteiroCondPgto;
    d->cECFNF = in.cECFNF;
    d->cStatus = in.cStatus;
    d->iPonteiroFilial = in.iPonteiroFilial;
    d->lNumeroSeqDAV = in.lNumeroSeqDAV;
}

// Mirrors ConverteItemGravacao field by field. A new field has to go into both, or its value is
// lost on one of the two ways.
void CDAVBase::ConverteItemLeitura(const REG_ID_DISCO& d, tagREG_JQ_ITENS_DAVPS* i) {
    std::memset(i, 0, sizeof *i);
    i->vQuantidade = d.vQuantidade;
    i->vValorUnitario = d.vValorUnitario;
    i->vValorDescUnit = d.vValorDescUnit;
    i->vValorAcresUnit = d.vValorAcresUnit;
    i->vValorFinalVenda = d.vValorFinalVenda;
    i->vValorIPI = d.vValorIPI;
    i->regPosProduto.lPonteiroProduto = d.lPonteiroProduto;
    // LeItens replaces this stored value with the position of the header it is reading for.
    i->lPonteiroDAV = static_cast<int32_t>(d.lPonteiroDAV);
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
    // Stops at 23 of the 24 bytes; with the record cleared above, the text always ends in a zero.
    std::memcpy(i->cComplemento, d.cComplemento, strnlen(d.cComplemento, 23));
    i->cCancelado = d.cCancelado;
    i->vPIUnitaria = d.vPIUnitaria;
    i->lPonteiroControleFCI = static_cast<int32_t>(d.lPonteiroControleFCI);
    i->ucConteudoImportado = d.ucConteudoImportado;
}

void CDAVBase::ConverteItemGravacao(const tagREG_JQ_ITENS_DAVPS& i, REG_ID_DISCO* d) {
    std::memset(d, 0, sizeof *d);
    d->vQuantidade = i.vQuantidade;
    d->vValorUnitario = i.vValorUnitario;
    d->vValorDescUnit = i.vValorDescUnit;
    d->vValorAcresUnit = i.vValorAcresUnit;
    d->vValorFinalVenda = i.vValorFinalVenda;
    d->vValorIPI = i.vValorIPI;
    d->lPonteiroProduto = i.regPosProduto.lPonteiroProduto;
    d->lPonteiroDAV = static_cast<uint32_t>(i.lPonteiroDAV);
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
    // A text that fills the client's field without a terminator is cut to 23 characters.
    std::memcpy(d->cComplemento, i.cComplemento, strnlen(i.cComplemento, 23));
    d->cCancelado = i.cCancelado;
    d->vPIUnitaria = i.vPIUnitaria;
    d->lPonteiroControleFCI = static_cast<uint32_t>(i.lPonteiroControleFCI);
    d->ucConteudoImportado = i.ucConteudoImportado;
}

// Serves both directions: the first 16 bytes are kept and the other 16 are zeroed, so nothing in
// the second half reaches the file or the client. The two buffers must not be the same, because
// the output is cleared before the input is read.
void CDAVBase::CopiaParcela(const void* in, void* out) {
    std::memset(out, 0, 32);
    std::memcpy(out, in, 16);
}

// ---------------------------------------------------------------- items, parcels, message

namespace {

// Appends the list record by record and reports the first position and the number written so far.
// If a write fails halfway, the records before it stay in the file and the count tells how many
// there are; nothing is taken back.
template <class Interface, class Disco, class Converte>
HRESULT GravaLista(CDAVBase& base, const char* prefixo, uint16_t ma, uint32_t dono, const std::vector<Interface>& lista,
                   uint32_t* ponteiro, uint16_t* quantidade, Converte converte) {
    const std::string caminho = base.CaminhoMes(prefixo, ma);
    if (caminho.empty()) return CDAVBase::HR(ERRO_DAV_ARGUMENTO);
    CZTArqEx arquivo;
    int r = arquivo.Abre(caminho.c_str(), 'G', sizeof(Disco), 1, 1);
    if (r != 0) return CDAVBase::HR(r);
    for (size_t k = 0; k < lista.size(); ++k) {
        Disco d;
        converte(lista[k], &d);
        // The owner goes in after the conversion, because the converter has just copied whatever
        // the client had in that field.
        std::memcpy(reinterpret_cast<char*>(&d) + Disco::kDono, &dono, 4);
        int posicao = 0;
        r = arquivo.GravaRegistro(&d, &posicao);
        if (r != 0) {
            base.GravaLog("Tentativa de gravar: %s, Item: %d, Erro: %d", caminho.c_str(), int(k), r);
            return CDAVBase::HR(r);
        }
        // Only the first position is kept, and LeLista counts up from it. Three items stored at
        // 41, 42 and 43 leave position 41 and count 3, so the records of one list must lie next to
        // each other.
        if (k == 0) *ponteiro = static_cast<uint32_t>(posicao);
        *quantidade = static_cast<uint16_t>(k + 1);
    }
    return S_OK;
}

// Reads the run of records that GravaLista left, starting at the position in the header. One
// failed read fails the whole list.
template <class Interface, class Disco, class Converte>
HRESULT LeLista(CDAVBase& base, const char* prefixo, uint16_t ma, uint32_t ponteiro, uint16_t quantidade,
                std::vector<Interface>* lista, Converte converte) {
    const std::string caminho = base.CaminhoMes(prefixo, ma);
    CZTArqEx arquivo;
    // An invalid month is treated like a missing file, so it takes the same path through the log
    // and the error code.
    int r = caminho.empty() ? ZTARQ_NAO_ENCONTRADO : arquivo.Abre(caminho.c_str(), 'L', sizeof(Disco), 0, 1);
    if (r != 0) {
        base.GravaLog("Tentativa de abrir: %s, Erro: %d", caminho.c_str(), r);
        return CDAVBase::HR(r);
    }
    // The records are gathered in a local list and moved out only when all have been read, so the
    // caller's list is unchanged after an error.
    std::vector<Interface> lidos(quantidade);
    for (uint32_t k = 0; k < quantidade; ++k) {
        Disco d;
        r = arquivo.LeRegistro(static_cast<int>(ponteiro + k), &d);
        if (r != 0) {
            base.GravaLog("Tentativa de ler: %s, Erro: %d", caminho.c_str(), r);
            return CDAVBase::HR(r);
        }
        converte(d, &lidos[k]);
    }
    *lista = std::move(lidos);
    return S_OK;
}

// Where each disk record keeps the position of its header.
struct ItemDisco : REG_ID_DISCO {
    // Tells GravaLista where to stamp the owner, byte 52 for an item. A static member takes no
    // room, so the record keeps its size on disk.
    static constexpr size_t kDono = offsetof(REG_ID_DISCO, lPonteiroDAV);
};
// Parcels are stored in the interface's own structure, so the offset comes from there.
struct ParcelaDisco : tagREG_JQ_PARCELAS_DAVPS {
    static constexpr size_t kDono = offsetof(tagREG_JQ_PARCELAS_DAVPS, lPonteiroDAV);
};
static_assert(sizeof(ItemDisco) == 152 && sizeof(ParcelaDisco) == 32);

}  // namespace

// Position and count are cleared before anything can fail, so the header does not keep pointing at
// an older list. An empty list is a success that opens no file.
HRESULT CDAVBase::GravaItens(uint32_t posicao, uint16_t ma, const tagREG_JQ_DAVPS* reg, REG_DV_DISCO* disco) {
    if (!reg || !disco) return HR(ERRO_DAV_PONTEIRO);
    disco->lPonteiroItens = 0;
    disco->iQtdItens = 0;
    // Only 0 is caught here; other invalid month codes give an empty path and are refused in
    // GravaLista.
    if (ma == 0) return HR(ERRO_DAV_ARGUMENTO);
    if (reg->pRegItensDAVps.empty()) return S_OK;
    return GravaLista<tagREG_JQ_ITENS_DAVPS, ItemDisco>(
        *this, "JQID", ma, posicao, reg->pRegItensDAVps, &disco->lPonteiroItens, &disco->iQtdItens,
        [](const tagREG_JQ_ITENS_DAVPS& i, ItemDisco* d) { ConverteItemGravacao(i, d); });
}

// Works as GravaItens does, on the JQPD file; only the first 16 bytes of each parcel and the
// header's position are kept.
HRESULT CDAVBase::GravaParcelas(uint32_t posicao, uint16_t ma, const tagREG_JQ_DAVPS* reg, REG_DV_DISCO* disco) {
    if (!reg || !disco) return HR(ERRO_DAV_PONTEIRO);
    disco->lPonteiroParcelas = 0;
    disco->iQtdParcelas = 0;
    if (ma == 0) return HR(ERRO_DAV_ARGUMENTO);
    if (reg->pRegParcelasDAVps.empty()) return S_OK;
    return GravaLista<tagREG_JQ_PARCELAS_DAVPS, ParcelaDisco>(
        *this, "JQPD", ma, posicao, reg->pRegParcelasDAVps, &disco->lPonteiroParcelas, &disco->iQtdParcelas,
        [](const tagREG_JQ_PARCELAS_DAVPS& p, ParcelaDisco* d) { CopiaParcela(&p, d); });
}

HRESULT CDAVBase::LeItens(uint32_t posicao, uint16_t ma, const REG_DV_DISCO& disco, tagREG_JQ_DAVPS* reg) {
    if (!reg) return HR(ERRO_DAV_PONTEIRO);
    if (ma == 0) return HR(ERRO_DAV_ARGUMENTO);
    // A header without items is no error: the file is not opened and the client's record is left
    // as it is.
    if (disco.lPonteiroItens == 0 || disco.iQtdItens == 0) return S_OK;
    const int32_t dono = static_cast<int32_t>(posicao);
    HRESULT hr = LeLista<tagREG_JQ_ITENS_DAVPS, REG_ID_DISCO>(
        *this, "JQID", ma, disco.lPonteiroItens, disco.iQtdItens, &reg->pRegItensDAVps,
        [dono](const REG_ID_DISCO& d, tagREG_JQ_ITENS_DAVPS* i) {
            // The position the caller asked for wins over the one stored in the item.
            ConverteItemLeitura(d, i);
            i->lPonteiroDAV = dono;
        });
    // The count follows the items really read and is touched only on success.
    if (SUCCEEDED(hr)) reg->iQtdItens = static_cast<uint16_t>(reg->pRegItensDAVps.size());
    return hr;
}

HRESULT CDAVBase::LeParcelas(uint32_t posicao, uint16_t ma, const REG_DV_DISCO& disco, tagREG_JQ_DAVPS* reg) {
    if (!reg) return HR(ERRO_DAV_PONTEIRO);
    if (ma == 0) return HR(ERRO_DAV_ARGUMENTO);
    // As with items, a DAV without parcels succeeds without opening the JQPD file.
    if (disco.lPonteiroParcelas == 0 || disco.iQtdParcelas == 0) return S_OK;
    const int32_t dono = static_cast<int32_t>(posicao);
    HRESULT hr = LeLista<tagREG_JQ_PARCELAS_DAVPS, tagREG_JQ_PARCELAS_DAVPS>(
        *this, "JQPD", ma, disco.lPonteiroParcelas, disco.iQtdParcelas, &reg->pRegParcelasDAVps,
        [dono](const tagREG_JQ_PARCELAS_DAVPS& d, tagREG_JQ_PARCELAS_DAVPS* p) {
            // The second half of the stored record is dropped on reading too, and the header's
            // position is then put in.
            CopiaParcela(&d, p);
            p->lPonteiroDAV = dono;
        });
    if (SUCCEEDED(hr)) reg->iQtdParcelas = static_cast<uint16_t>(reg->pRegParcelasDAVps.size());
    return hr;
}

// An offset of 0 tells the header that there is no message, so a null or empty text succeeds
// without touching the file.
HRESULT CDAVBase::GravaMensagemVendedor(const std::string& caminho, const char* texto, uint32_t* offset) {
    if (!offset) return HR(ERRO_DAV_PONTEIRO);
    *offset = 0;
    if (!texto || texto[0] == 0) return S_OK;
    if (caminho.empty()) return HR(ERRO_DAV_ARGUMENTO);
    // At most 511 characters, whether or not the client ended the text.
    const std::string t(texto, strnlen(texto, kMaximoMensagemDAV));
    CDAVArquivoMes arquivo(m_pasta, "JQMD");
    int32_t onde = 0;
    const HRESULT hr = arquivo.AcrescentaTexto(caminho, t.c_str(), &onde);
    if (FAILED(hr)) return hr;
    *offset = static_cast<uint32_t>(onde);
    return S_OK;
}

// The caller's buffer must hold 512 bytes: all of it is cleared first, so it is an empty text
// after an error or when there is no message.
HRESULT CDAVBase::LeMensagemVendedor(const std::string& caminho, uint32_t offset, char* destino) {
    if (!destino) return HR(ERRO_DAV_PONTEIRO);
    std::memset(destino, 0, 512);
    if (offset == 0) return S_OK;
    CDAVArquivoMes arquivo(m_pasta, "JQMD");
    int32_t tamanho = 0;
    HRESULT hr = arquivo.TamanhoArquivo(caminho, &tamanho);
    if (FAILED(hr)) return hr;
    // A short read at the end of the file is no failure; the last byte stays zero.
    const int64_t resta = int64_t(tamanho) - int64_t(offset);
    // Limits the read to what the file still holds: with 100 bytes and offset 60 it is 40 bytes,
    // with 5000 bytes it is the maximum of 511. An offset at or past the end gives 0 and so an
    // empty message.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(resta, 0), kMaximoMensagemDAV));
    if (n == 0) return S_OK;
    std::string texto;
    hr = arquivo.LeTexto(caminho, static_cast<int32_t>(offset), n, &texto);
    if (FAILED(hr)) return hr;
    std::memcpy(destino, texto.data(), std::min(texto.size(), kMaximoMensagemDAV));
    return S_OK;
}

HRESULT CDAVBase::ObtemNumeroSequencia(uint16_t filial, uint16_t ecf, uint32_t* numero) {
    if (!numero) return HR(ERRO_DAV_PONTEIRO);
    *numero = 0;
    // Branch and ECF may be 0: each branch number counts on its own.
    const int r = m_sequencia.Obtem(m_pasta, filial, ecf, CZTSequenciaJQ::Forma::Novo, numero,
                                    [this](const std::string& linha) { GravaLog("%s", linha.c_str()); });
    // The sequence object answers 0 for success; anything else is turned into an HRESULT.
    return r ? HR(r) : S_OK;
}
