/*
 * Opens and closes the cash store for one company and turns coupon, item, instalment, cheque and
 * tax records from their interface form into their disk form and back. Inicializa binds the data
 * folder, creates the digest holder and opens the service connections; Finaliza releases the files
 * first and then drops the holder. When a coupon header or item is written, a key text is built
 * from the finished disk record and its digest is stored with it. Reading rebuilds that key from
 * the stored record and reports the comparison as a flag, without refusing the record. The exact
 * digit layout of the key texts and the order of the copying steps are therefore part of the disk
 * format. Tax amounts are worked out in integers, rounding half to even.
 */
#include "servers/movement/cash/CaixaBase.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "contracts/servers/AtualizacaoVersao.h"
#include "foundation/registry/Caminhos.h"
#include "servers/master/MestreBase.h"

namespace {

// Copies at most `n` characters of a text that may fill its field without a zero.
void CopiaTexto(char* destino, const char* origem, size_t larguraOrigem, size_t n) {
    // The limit is the smaller of the source width and `n`, so a source without a zero is never
    // read past its own field.
    const size_t tamanho = strnlen(origem, std::min(larguraOrigem, n));
    // No terminating zero is written: the end of a shorter text depends on zeros the caller has
    // already put in the destination, which the converters do by clearing the record first.
    std::memcpy(destino, origem, tamanho);
}

// Baixo and Alto split a 64-bit amount into the two signed 32-bit halves that the key texts print
// separately. The low half can come out negative for a positive amount: 3000000000 gives Baixo
// -1294967296 and Alto 0. That sign is part of the key text, so the halves must stay signed.
int32_t Baixo(int64_t v) { return static_cast<int32_t>(static_cast<uint64_t>(v) & 0xFFFFFFFFu); }
int32_t Alto(int64_t v) { return static_cast<int32_t>(static_cast<uint64_t>(v) >> 32); }

// a / b rounded half to even (b > 0).
__int128 DivideParaPar(__int128 a, __int128 b) {
    // C++ division truncates toward zero, so a negative remainder is moved up by `b` and the
    // quotient down by one. The rounding test then works with a remainder from 0 to b-1 for either
    // sign. Example: -25 / 10 starts as q=-2, r=-5 and becomes q=-3, r=5.
    __int128 q = a / b;
    __int128 r = a % b;
    if (r < 0) {
        r += b;
        q -= 1;
    }
    const __int128 dobro = 2 * r;
    // A tie goes to the even quotient: 25/10 stays 2, 35/10 goes from 3 to 4, and -25/10, now at
    // -3, goes to -2. The test against zero matters because q % 2 is -1 for a negative odd
    // quotient.
    if (dobro > b || (dobro == b && (q % 2 != 0))) q += 1;
    return q;
}

}  // namespace

CCaixaBase::CCaixaBase() : CLogServidor("Bolvar") {
    // The callback holds `this`, but it is kept by a member of the same object, and the class
    // cannot be copied, so the pointer is not carried into another store.
    m_relatorio.SetAvisoGravado([this](const std::string& c) { GravaLog("Relatório gravado: %s", c.c_str()); });
}

CCaixaBase::~CCaixaBase() { Finaliza(); }

HRESULT CCaixaBase::Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    m_empresa = empresa;
    m_usuario = usuario;
    m_sessao = sessao;
    // The new holder is made before the old one goes, so a library already
    // loaded stays loaded; its routine is looked up again.
    m_digesto = std::make_unique<const CDigestoNuvrel>();
    m_lerFilial = 0;
    // The flag goes down before the first step that can fail and up again only after the last one,
    // so a failed call, even on a store that was open before, leaves it reporting not initialised.
    m_inicializado = false;
    const int r = m_arquivos.DefinePasta(empresa);
    // The file layer answers with plain error numbers, zero meaning success; they become an
    // HRESULT here, while the connections below already answer with one.
    if (r != 0) return CMestreBase::GeraHResultErro(r);
    HRESULT hr = m_emissora.Inicializa(empresa, usuario, sessao);
    if (FAILED(hr)) return hr;
    // Both settings are made before the product connection is opened, so they already hold while
    // it opens.
    m_produto.SetTrataErros(false);
    m_produto.SetTratarMensagens(false);
    hr = m_produto.Inicializa(empresa, usuario, sessao);
    if (FAILED(hr)) return hr;
    m_inicializado = true;
    return S_OK;
}

HRESULT CCaixaBase::ConsultaPisCofins(bool produto, const uint8_t* pedido18, uint8_t* resposta100) {
    // A function set through DefineConsultaPisCofins takes the place of the connection entirely,
    // so the product service need not be open in that case.
    if (m_consultaPisCofins) return m_consultaPisCofins(produto, pedido18, resposta100);
    IZTHV_Produto* p = m_produto.GetInterface();
    if (!p) return kPradexNaoAberta;
    REG_HV_PIS_COFINS_PEDIDO pedido;
    // The request arrives as raw bytes, so it is copied into a real structure instead of being
    // read in place, which would depend on its alignment. The answer is written straight into the
    // caller's buffer, which must have room for the whole reply structure.
    std::memcpy(&pedido, pedido18, sizeof pedido);
    return p->LePisCofins(produto, pedido, reinterpret_cast<REG_HV_PIS_COFINS_RESPOSTA*>(resposta100));
}

HRESULT CCaixaBase::Finaliza() {
    const int r = m_arquivos.Libera();
    // When the files cannot be released the call stops here, with the store still marked
    // initialised and the digest holder kept, so Finaliza can be called again.
    if (r != 0) return CMestreBase::GeraHResultErro(r);
    m_inicializado = false;
    if (m_emissora.GetInterface()) m_emissora.Finaliza();
    m_digesto.reset();
    return S_OK;
}

HRESULT CCaixaBase::SetLerFilial(int32_t flag) {
    m_lerFilial = flag;
    return S_OK;
}

std::string CCaixaBase::CaminhoLog() const {
    if (m_arquivos.Pasta().empty()) return {};
    return ConcatenaCaminho(m_arquivos.Pasta(), std::string("JQCXLog.dat"));
}

// `saida33` needs room for 32 digits and a zero. Once Finaliza has dropped the holder, the output
// becomes 33 zeros, an empty text, and a null output is tolerated on that path.
void CCaixaBase::GeraDigestMD5(const char* texto, char* saida33) const {
    if (m_digesto) {
        m_digesto->Gera(texto, saida33);
    } else if (saida33) {
        std::memset(saida33, 0, 33);
    }
}

std::string CCaixaBase::Caminho(CJQArquivo& a) const {
    std::string c;
    a.CaminhoCompleto(&c);
    return c;
}

bool CCaixaBase::AtualizacaoPendente() const { return !PastaNaVersaoAtual(m_arquivos.Pasta()); }

// ---------------------------------------------------------------- digests

namespace {

// Appends `v` as printf's "%.<precisao>i" does: a minus sign for a negative
// value, then at least `precisao` digits (zeros in front).
char* PoeInteiro(char* p, int32_t v, int precisao) {
    uint32_t m = static_cast<uint32_t>(v);
    if (v < 0) {
        *p++ = '-';
        // Negating in unsigned arithmetic also works for the smallest int32_t, whose magnitude
        // 2147483648 does not fit the signed type; it has ten digits, just what `digitos` holds.
        m = 0u - m;
    }
    char digitos[10];
    int n = 0;
    do {
        digitos[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    // The sign is not counted in the precision: -42 with precision 6 becomes "-000042". A number
    // with more digits than the precision is printed whole.
    for (int k = n; k < precisao; ++k) *p++ = '0';
    while (n > 0) *p++ = digitos[--n];
    return p;
}

}  // namespace

// The key texts are printed by hand: they are made for every record read,
// and snprintf took more than the digest. The test of the key texts holds
// them against snprintf of the same formats.
size_t CCaixaBase::FormataChaveCabecalho(const REG_CX_CC_DISCO& d, char* t) {
    // "%.6i%.6i%.6i%.14i%i"
    char* p = PoeInteiro(t, static_cast<int32_t>(d.lNumeroCCF), 6);
    p = PoeInteiro(p, static_cast<int32_t>(d.lNumeroCupom), 6);
    p = PoeInteiro(p, static_cast<int32_t>(d.lNumeroGNF), 6);
    p = PoeInteiro(p, Baixo(d.vValorTotal), 14);
    p = PoeInteiro(p, Alto(d.vValorTotal), 1);
    *p = '\0';
    return static_cast<size_t>(p - t);
}

size_t CCaixaBase::FormataChaveItem(const REG_CX_CI_DISCO& d, char* t) {
    // "%.6i%.14i%.14i%.14i%.14i%i"
    char* p = PoeInteiro(t, static_cast<int32_t>(d.lPonteiroProduto), 6);
    p = PoeInteiro(p, Baixo(d.vQuantidade), 14);
    p = PoeInteiro(p, Alto(d.vQuantidade), 14);
    p = PoeInteiro(p, Baixo(d.vValorUnitario), 14);
    p = PoeInteiro(p, Alto(d.vValorUnitario), 14);
    // Only the low half of the final sale value enters the key, unlike the quantity and unit
    // price, which give both halves.
    p = PoeInteiro(p, Baixo(d.vValorFinalVenda), 1);
    *p = '\0';
    return static_cast<size_t>(p - t);
}

std::string CCaixaBase::ChaveCabecalho(const REG_CX_CC_DISCO& d) {
    char t[kTamanhoChave];
    // The arguments are evaluated before the string is constructed, so `t` is already filled when
    // its characters are copied.
    return std::string(t, FormataChaveCabecalho(d, t));
}

std::string CCaixaBase::ChaveItem(const REG_CX_CI_DISCO& d) {
    char t[kTamanhoChave];
    return std::string(t, FormataChaveItem(d, t));
}

std::string CCaixaBase::ChaveCabecalhoAtualizacao(const REG_CX_CC_DISCO& d) {
    char t[96] = {};
    // This differs from the current header key in three ways: no lNumeroGNF, the high half reduced
    // to one character, and a width that counts the sign, so -42 prints as "-00042". With a total
    // below 2^32 that last character is zero and the text ends after the 14 digits.
    std::snprintf(t, sizeof t, "%06d%06d%014d%c", static_cast<int>(d.lNumeroCCF), static_cast<int>(d.lNumeroCupom),
                  Baixo(d.vValorTotal), static_cast<char>(Alto(d.vValorTotal) & 0xFF));
    return std::string(t);  // a zero character ends the text
}

std::string CCaixaBase::ChaveItemAtualizacao(const REG_CX_CI_DISCO& d) {
    char t[128] = {};
    // The last character is the low byte of the final sale value, so a value whose low byte is
    // zero adds nothing to the text.
    std::snprintf(t, sizeof t, "%06d%014d%014d%014d%014d%c", static_cast<int>(d.lPonteiroProduto), Baixo(d.vQuantidade),
                  Alto(d.vQuantidade), Baixo(d.vValorUnitario), Alto(d.vValorUnitario),
                  static_cast<char>(d.vValorFinalVenda & 0xFF));
    return std::string(t);
}

// Case is ignored the ASCII way: a digest's letters are a-f or A-F, and a
// byte of any other kind differs from every hexadecimal digit either way.
bool CCaixaBase::DigestConfere(const char* guardado, size_t n, const char* chave) const {
    char calculado[33] = {};
    GeraDigestMD5(chave, calculado);
    const auto minuscula = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Only the first `n` characters are compared, so `n` must not exceed 32, and an `n` of zero
    // would match any key; DigestValido rules that out through its minimum.
    for (size_t i = 0; i < n; ++i)
        if (minuscula(guardado[i]) != minuscula(calculado[i])) return false;
    return true;
}

// The upgrade's key text is made only when the current one does not match:
// a record written by this program matches the first.
bool CCaixaBase::DigestValido(const char* guardado, size_t largura, size_t minimo, const char* chave,
                              const std::function<std::string()>& chaveAtualizacao) const {
    const size_t n = strnlen(guardado, largura);
    // Without the routine nothing can be recalculated, so a record that carries a digest is
    // reported as not valid and one stored without a digest as valid.
    if (!TemRotinaDigest()) return n == 0;
    if (n < minimo) return false;
    return DigestConfere(guardado, n, chave) || DigestConfere(guardado, n, chaveAtualizacao().c_str());
}

// ---------------------------------------------------------------- converters

namespace {
// The fields a record holds under the same name in the interface and on
// disk, copied either way; each converter adds what differs.
template <typename De, typename Para>
void CopiaCamposCabecalho(const De& in, Para& out) {
    // Runs after the raw block copy in both header converters, so a field also present in that
    // block ends with the value assigned by name.
    out.iPonteiroVendedor = in.iPonteiroVendedor;
    out.iPonteiroECF = in.iPonteiroECF;
    out.iPonteiroCondicoesPgto = in.iPonteiroCondicoesPgto;
    out.iQtdItens = in.iQtdItens;
    out.iQtdParcelas = in.iQtdParcelas;
    out.cStatus = in.cStatus;
    out.cOrigem = in.cOrigem;
    out.cEmitiuNotaFiscal = in.cEmitiuNotaFiscal;
    out.cIntegrouFinanceiro = in.cIntegrouFinanceiro;
    out.cPessoaFisJur = in.cPessoaFisJur;
    out.lPonteiroInfoRVM = in.lPonteiroInfoRVM;
    CopiaTexto(out.cCPF_CNPJ, in.cCPF_CNPJ, sizeof in.cCPF_CNPJ, 19);
}

template <typename De, typename Para>
void CopiaCamposItem(const De& in, Para& out) {
    out.vPIUnitaria = in.vPIUnitaria;
    out.lPonteiroCupom = in.lPonteiroCupom;
    out.lPonteiroProdutoKit = in.lPonteiroProdutoKit;
    out.lPonteiroLoteES = in.lPonteiroLoteES;
    out.lPonteiroForLote = in.lPonteiroForLote;
    out.lPonteiroPisCofins = in.lPonteiroPisCofins;
    out.iPonteiroTabelaPrecos = in.iPonteiroTabelaPrecos;
    out.iPonteiroLocalEstocagem = in.iPonteiroLocalEstocagem;
    out.cTipoProducao = in.cTipoProducao;
    out.cTipoAliquota = in.cTipoAliquota;
    out.cSitTributariaECF = in.cSitTributariaECF;
    out.cStatus = in.cStatus;
    out.cDescontoEmPercentual = in.cDescontoEmPercentual;
    out.cIntegrouEstoque = in.cIntegrouEstoque;
    out.cTipo = in.cTipo;
    out.ucConteudoImportado = in.ucConteudoImportado;
    out.lPonteiroControleFCI = in.lPonteiroControleFCI;
    CopiaTexto(out.cComplemento, in.cComplemento, sizeof in.cComplemento, 15);
}

template <typename De, typename Para>
void CopiaCamposParcela(const De& in, Para& out) {
    out.vValorParcela = in.vValorParcela;
    out.vValorRecebido = in.vValorRecebido;
    out.lPonteiroCupom = in.lPonteiroCupom;
    out.lPonteiroCHQ = in.lPonteiroCHQ;
    out.iQtdCHQ = in.iQtdCHQ;
    out.iPonteiroFormaPgto = in.iPonteiroFormaPgto;
    out.iDataVencimento = in.iDataVencimento;
    out.cIntegrouFinanceiro = in.cIntegrouFinanceiro;
    out.cCreditoDebito = in.cCreditoDebito;
    out.lPonteiroOperadora = in.lPonteiroOperadora;
}
}  // namespace

void CCaixaBase::ConverteCabecalhoGravacao(const tagREG_JQ_CX_CCPS* in, REG_CX_CC_DISCO* out) const {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    if (!in) return;
    // The first 80 bytes are taken to have the same layout in both structures. The coupon numbers
    // and the total used by the digest are not assigned by name below, so they reach the disk
    // record through this block.
    std::memcpy(out, static_cast<const tagREG_JQ_CX_CCPS_FIXO*>(in), 80);
    out->lNrSeqUnico = in->lNrSeqUnico;
    out->lPonteiroCliente = in->lPonteiroCliente;
    out->iDataChave = in->iDataChave;
    out->iDataEmissao = in->iDataEmissao;
    CopiaCamposCabecalho(*in, *out);
    CopiaTexto(out->szNomeConsumidor, in->szNomeConsumidor, sizeof in->szNomeConsumidor, 21);
    char chave[kTamanhoChave];
    // The key is made from `out`, not `in`, so it must come after the copies: it then covers the
    // values as they are stored, which is what reading checks.
    FormataChaveCabecalho(*out, chave);
    char digest[33] = {};
    GeraDigestMD5(chave, digest);
    std::memcpy(out->cChaveMD5, digest, 32);
}

void CCaixaBase::ConverteCabecalhoLeitura(const REG_CX_CC_DISCO* in, tagREG_JQ_CX_CCPS* out) const {
    if (!out) return;
    *out = tagREG_JQ_CX_CCPS{};
    // Clears the fixed base byte by byte, padding included, which the assignment above need not
    // do. It stops at the base; the rest of the object is reset by the assignment alone.
    std::memset(static_cast<tagREG_JQ_CX_CCPS_FIXO*>(out), 0, sizeof(tagREG_JQ_CX_CCPS_FIXO));
    if (!in) return;
    std::memcpy(static_cast<tagREG_JQ_CX_CCPS_FIXO*>(out), in, 80);
    out->lNrSeqUnico = in->lNrSeqUnico;
    out->lPonteiroCliente = in->lPonteiroCliente;
    out->iDataChave = in->iDataChave;
    out->iDataEmissao = in->iDataEmissao;
    // The emission day fills the movement day as well, since no separate movement day is read from
    // the disk record.
    out->iDataMovimento = in->iDataEmissao;
    CopiaCamposCabecalho(*in, *out);
    CopiaTexto(out->szNomeConsumidor, in->szNomeConsumidor, sizeof in->szNomeConsumidor, 20);
    char chave[kTamanhoChave];
    FormataChaveCabecalho(*in, chave);
    // A header digest must have all 32 digits. A mismatch just sets the flag to 0, and the
    // converted fields are still handed back.
    out->cChaveMD5EhValida =
        DigestValido(in->cChaveMD5, 32, 32, chave, [in] { return ChaveCabecalhoAtualizacao(*in); }) ? 1 : 0;
}

void CCaixaBase::ConverteItemGravacao(const tagREG_JQ_CX_CIPS* in, REG_CX_CI_DISCO* out) const {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    if (!in) return;
    // The first 56 bytes are shared by both item layouts. The quantity, unit price and final sale
    // value in the digest come through here, as they are not assigned by name.
    std::memcpy(out, in, 56);
    CopiaCamposItem(*in, *out);
    // The interface nests the product position in regPosProduto while the disk record keeps it
    // flat. It has to be set before the key is formatted, because lPonteiroProduto is the key's
    // first number.
    out->lPonteiroProduto = in->regPosProduto.lPonteiroProduto;
    out->iPonteiroItemGrade1 = in->regPosProduto.iPonteiroItemGrade1;
    out->iPonteiroItemGrade2 = in->regPosProduto.iPonteiroItemGrade2;
    out->iPonteiroItemGrade3 = in->regPosProduto.iPonteiroItemGrade3;
    char chave[kTamanhoChave];
    FormataChaveItem(*out, chave);
    char digest[33] = {};
    GeraDigestMD5(chave, digest);
    // Items keep 31 of the 32 digits, and ConverteItemLeitura passes 31 as the minimum to match;
    // changing one without the other would make items read back as not valid.
    std::memcpy(out->cChaveMD5, digest, 31);
}

void CCaixaBase::ConverteItemLeitura(const REG_CX_CI_DISCO* in, tagREG_JQ_CX_CIPS* out) const {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    if (!in) return;
    std::memcpy(out, in, 56);
    CopiaCamposItem(*in, *out);
    out->regPosProduto.lPonteiroProduto = in->lPonteiroProduto;
    out->regPosProduto.iPonteiroItemGrade1 = in->iPonteiroItemGrade1;
    out->regPosProduto.iPonteiroItemGrade2 = in->iPonteiroItemGrade2;
    out->regPosProduto.iPonteiroItemGrade3 = in->iPonteiroItemGrade3;
    char chave[kTamanhoChave];
    FormataChaveItem(*in, chave);
    out->cChaveMD5EhValida =
        DigestValido(in->cChaveMD5, 32, 31, chave, [in] { return ChaveItemAtualizacao(*in); }) ? 1 : 0;
}

void CCaixaBase::ConverteParcelaGravacao(const tagREG_JQ_CX_CPPS* in, REG_CX_CP_DISCO* out) {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    if (!in) return;
    // Instalments have no raw block and no digest, so a field missing from CopiaCamposParcela
    // stays zero in either direction.
    CopiaCamposParcela(*in, *out);
}

void CCaixaBase::ConverteParcelaLeitura(const REG_CX_CP_DISCO* in, tagREG_JQ_CX_CPPS* out) {
    if (!out) return;
    *out = tagREG_JQ_CX_CPPS{};
    std::memset(static_cast<tagREG_JQ_CX_CPPS_FIXO*>(out), 0, sizeof(tagREG_JQ_CX_CPPS_FIXO));
    if (!in) return;
    CopiaCamposParcela(*in, *out);
}

#define ZT_CHEQUE_TEXTOS(X) \
    X(cCidade) X(cMensagem) X(cCodBanco) X(cAgencia) X(cConta) X(cSerie) X(cNrCheque) X(cTitular) X(cCNPJ_CPF) X(cTelefone)

void CCaixaBase::ConverteChequeGravacao(const tagREG_JQ_CX_CP_CHQPS* in, REG_CX_CQ_DISCO* out) {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    if (!in) return;
    out->vValorCheque = in->vValorCheque;
    out->lPonteiroParcela = in->lPonteiroParcela;
    out->iDataDisponivel = in->iDataDisponivel;
// The limit is one less than the disk field, so its last byte keeps the zero from the memset and a
// longer interface text is cut.
#define X(c) CopiaTexto(out->c, in->c, sizeof in->c, sizeof out->c - 1);
    ZT_CHEQUE_TEXTOS(X)
#undef X
    out->cIntegrouFinanceiro = in->cIntegrouFinanceiro;
}

void CCaixaBase::ConverteChequeLeitura(const REG_CX_CQ_DISCO* in, tagREG_JQ_CX_CP_CHQPS* out) {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    if (!in) return;
    out->vValorCheque = in->vValorCheque;
    out->lPonteiroParcela = in->lPonteiroParcela;
    out->iDataDisponivel = in->iDataDisponivel;
// Here the limit comes from the disk field, so each interface field must be at least as wide as
// its disk counterpart.
#define X(c) CopiaTexto(out->c, in->c, sizeof in->c, sizeof in->c - 1);
    ZT_CHEQUE_TEXTOS(X)
#undef X
    out->cIntegrouFinanceiro = in->cIntegrouFinanceiro;
}
#undef ZT_CHEQUE_TEXTOS

namespace {
// The PIS/COFINS record holds the same fields in the interface and on disk;
// only the flag's bit 0 is kept.
template <typename De, typename Para>
void CopiaPisCofins(const De* in, Para* out) {
    if (!out) return;
    // The output is cleared before the input is read, here as in the other converters, so both
    // pointers must not name the same record.
    std::memset(out, 0, sizeof *out);
    if (!in) return;
    out->vImposto = in->vImposto;
    out->vBaseCalculo = in->vBaseCalculo;
    out->lConta = in->lConta;
    out->iAliquota = in->iAliquota;
    out->iCST = in->iCST;
    // The mask drops bits 1 and up: a stored 3 is handed over as 1, and a 2 as 0.
    out->bPisOuCofins = in->bPisOuCofins & 1u;
}
}  // namespace

void CCaixaBase::ConvertePisCofinsGravacao(const REG_JQ_PIS_COFINS_PS* in, REG_CX_PC_DISCO* out) {
    CopiaPisCofins(in, out);
}

void CCaixaBase::ConvertePisCofinsLeitura(const REG_CX_PC_DISCO* in, REG_JQ_PIS_COFINS_PS* out) {
    CopiaPisCofins(in, out);
}

void CCaixaBase::CopiaInfoRVM(const REG_JQ_CX_INFO_RVM_PS* in, REG_JQ_CX_INFO_RVM_PS* out) {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    if (!in) return;
    out->lPonteiroCupom = in->lPonteiroCupom;
    out->lNumeroInicial = in->lNumeroInicial;
    out->lNumeroFinal = in->lNumeroFinal;
    out->iPonteiroDocumento = in->iPonteiroDocumento;
    out->iDataNota = in->iDataNota;
    out->cSituacao = in->cSituacao;
}

// ---------------------------------------------------------------- taxes

uint16_t CCaixaBase::AliquotaCentesimos(int64_t taxaCY) { return static_cast<uint16_t>(taxaCY / 100); }

int64_t CCaixaBase::CalculaImposto(int64_t valor8, uint16_t aliquota) {
    // The base is rounded to 4 decimals before the rate is applied, and merging the two roundings
    // could change the last digit. Example: 100.00 arrives as 10000000000 and becomes 1000000; at
    // rate 165 (1.65%) the product 165000000 over 10000 gives 16500, that is 1.6500. The 128-bit
    // product cannot overflow.
    const __int128 base4 = DivideParaPar(valor8, 10000);
    return static_cast<int64_t>(DivideParaPar(base4 * aliquota, 10000));
}
