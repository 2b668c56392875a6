/*
 * Binds a client to a company's data folder and reads and writes its master record, with shared
 * record access for other files. Inicializa sets the bound company, and PastaDados refuses a
 * folder until one is bound. On disk the master record is a fixed block of bytes, which two
 * conversions move to and from the packed struct through one table of offsets. Grava,
 * GravaDataInicialHoje and GravaRegistroGuardado take the folder mark before they open a file,
 * while the reading methods open without it. An interrupted upgrade is finished before the session
 * or the version answer relies on the record.
 */
#include "servers/master/MestreBase.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/dates/Relogio.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/files/ZTArqMarca.h"
#include "foundation/registry/Aplicativo.h"
#include "platform/com/ComServidor.h"
#include "platform/win/Descritor.h"
#include "servers/master/TabrinNomesArquivos.h"

namespace {

// Copies by bytes because offsets such as 29 and 198 promise no alignment. The size of T decides
// how many bytes are written, so the value's type must have the field's width on disk.
template <class T>
void Poe(uint8_t* d, size_t offset, const T& v) {
    std::memcpy(d + offset, &v, sizeof v);
}
template <class T>
void Tira(const uint8_t* d, size_t offset, T& v) {
    std::memcpy(&v, d + offset, sizeof v);
}
// Copies at most `n` characters of a text that may fill its field without a zero.
void CopiaTexto(char* destino, const char* origem, size_t larguraOrigem, size_t n) {
    // Writes no ending zero: the destination must be cleared beforehand, as both conversions do.
    // The length stops at the first zero, the source's width or n, whichever comes first, so a
    // full field is not read past its end.
    const size_t tamanho = strnlen(origem, std::min(larguraOrigem, n));
    std::memcpy(destino, origem, tamanho);
}

// Disk offsets of the master record.
enum : size_t {
    // These offsets are the file format: moving one makes existing files read wrongly and calls
    // for an upgrade step. Each text has a spare byte after it: the CNPJ takes bytes 97 to 114 and
    // the next field starts at 116.
    D_VERSAO = 0, D_TERMINAIS = 2, D_IMPRESSORAS = 4, D_CLIENTE = 6, D_CLIENTE_ESCRITORIO = 8,
    D_UTILIZA_PRE_VENDA = 10, D_UTILIZA_DUPLANO = 11, D_DATA_INICIAL = 12, D_TROCAR_ECF_PRE_VENDA = 14,
    D_DESC_ISS = 15, D_MAXIMO_DINHEIRO = 16, D_TIPO_LIMITE = 24, D_VERIF_INTEGR_ES = 25, D_FOCO_CURSOR = 26,
    D_CPF_ABERTURA = 27, D_TIPO_BALANCA = 28, D_INTEGRA_LOTE = 29, D_ENTER_SEQUENCIA = 31,
    D_ADMINISTRADORA = 32, D_SUGESTAO_DESCONTO = 33, D_OMITIR_PRE_VENDA = 34, D_OMITIR_DAV = 35,
    D_NOME_REL_DAV = 64, D_ALTERAR_DAV = 96, D_CNPJ = 97, D_NOME_PAF = 116, D_UTILIZA_DAV = 131,
    D_PERCENTUAL_DESCONTO = 132, D_FORMA_PGTO = 140, D_COND_PGTO = 142, D_TAB_PRODUTO = 144,
    D_TAB_SERVICO = 146, D_PERGUNTAR_CLIENTE = 148, D_PERGUNTAR_ABERTURA = 149, D_KIT_ABERTO = 150,
    D_GERA_NSU = 151, D_MENSAGEM = 152, D_TROCA_TAB_PRECO = 155, D_INTEGRAR_ES = 156, D_INTEGRAR_EF = 157,
    D_INTEGRAR_CN = 158, D_INTEGRAR_FN = 159, D_CLASSE_BALANCA = 160, D_ENTRA_VERAO = 164, D_SAI_VERAO = 166,
    D_DESCRICAO_TEF = 168, D_FECHAMENTO_RESUMIDO = 185, D_VENDEDOR_CF = 186, D_ESTOQUE_NEGATIVO = 187,
    D_ULTIMO_MDV = 188, D_ESTOQUE_NEGATIVO_PRE_VENDA = 192, D_ESTOQUE_NEGATIVO_DAV = 193,
    D_CONTA_VENDA_LIQUIDA = 198, D_CONTA_SUPRIMENTO = 202, D_CONTA_SANGRIA = 206,
};

// The plain copies of the table, one list for both directions. Each field is
// named by its member pointer: the record is packed, so its fields are copied
// through values, never bound to references.
template <class F>
void CamposSimples(F&& campo) {
    // The fields have different types, so campo must be a generic callable. A field added here is
    // both written and read; the version and the four texts are left out, and the two conversions
    // handle them on their own.
    campo(D_PERCENTUAL_DESCONTO, &_REG_JQ_MESTREPS::vPercentualMaximoDesconto);
    campo(D_MAXIMO_DINHEIRO, &_REG_JQ_MESTREPS::vVlrMaximoDinheiro);
    campo(D_ULTIMO_MDV, &_REG_JQ_MESTREPS::lUltimoMDV);
    campo(D_CONTA_VENDA_LIQUIDA, &_REG_JQ_MESTREPS::lPtrCtaContabilMDVVendaLiquida);
    campo(D_CONTA_SUPRIMENTO, &_REG_JQ_MESTREPS::lPtrCtaContabilMDVSuprimento);
    campo(D_CONTA_SANGRIA, &_REG_JQ_MESTREPS::lPtrCtaContabilMDVSangria);
    campo(D_CLASSE_BALANCA, &_REG_JQ_MESTREPS::lPtrClasseProdutoBalanca);
    campo(D_TERMINAIS, &_REG_JQ_MESTREPS::iQuantidadeTerminais);
    campo(D_IMPRESSORAS, &_REG_JQ_MESTREPS::iQuantidadeImpressoras);
    campo(D_CLIENTE, &_REG_JQ_MESTREPS::iCodigoCliente);
    campo(D_CLIENTE_ESCRITORIO, &_REG_JQ_MESTREPS::iCodigoClienteEscritorio);
    campo(D_DATA_INICIAL, &_REG_JQ_MESTREPS::iDataInicialSistema);
    campo(D_FORMA_PGTO, &_REG_JQ_MESTREPS::iPonteiroFormaPgtoPadrao);
    campo(D_COND_PGTO, &_REG_JQ_MESTREPS::iPonteiroCondPgtoPadrao);
    campo(D_TAB_PRODUTO, &_REG_JQ_MESTREPS::iTabPrecoProduto);
    campo(D_TAB_SERVICO, &_REG_JQ_MESTREPS::iTabPrecoServico);
    campo(D_MENSAGEM, &_REG_JQ_MESTREPS::iMensagem);
    campo(D_ENTRA_VERAO, &_REG_JQ_MESTREPS::iDDMMAAEntHorVerao);
    campo(D_SAI_VERAO, &_REG_JQ_MESTREPS::iDDMMAASaiHorVerao);
    campo(D_UTILIZA_PRE_VENDA, &_REG_JQ_MESTREPS::cUtilizaPreVenda);
    campo(D_UTILIZA_DAV, &_REG_JQ_MESTREPS::cUtilizaDAV);
    campo(D_UTILIZA_DUPLANO, &_REG_JQ_MESTREPS::cUtilizaDuplano);
    campo(D_TROCAR_ECF_PRE_VENDA, &_REG_JQ_MESTREPS::cPodeTrocarECFPreVenda);
    campo(D_DESC_ISS, &_REG_JQ_MESTREPS::cImpressPermiteDescISS);
    campo(D_TIPO_LIMITE, &_REG_JQ_MESTREPS::cTipoLimiteDesconto);
    campo(D_VERIF_INTEGR_ES, &_REG_JQ_MESTREPS::cVerifIntegrESEntraCupomFiscal);
    campo(D_FOCO_CURSOR, &_REG_JQ_MESTREPS::cFocoCursorVlrRecebido);
    campo(D_GERA_NSU, &_REG_JQ_MESTREPS::cGeraNSU);
    campo(D_CPF_ABERTURA, &_REG_JQ_MESTREPS::cSolicitaCPF_CNPJ_AberturaCX);
    campo(D_TIPO_BALANCA, &_REG_JQ_MESTREPS::cTipoBalanca);
    campo(D_INTEGRA_LOTE, &_REG_JQ_MESTREPS::cIntegraFiscalLoteInstantanea);
    campo(D_ADMINISTRADORA, &_REG_JQ_MESTREPS::cInformarAdministradoraCartao);
    campo(D_SUGESTAO_DESCONTO, &_REG_JQ_MESTREPS::ucSugestaoTipoDesconto);
    campo(D_OMITIR_PRE_VENDA, &_REG_JQ_MESTREPS::ucOmitirConfirmacaoEmissaoPreVenda);
    campo(D_OMITIR_DAV, &_REG_JQ_MESTREPS::ucOmitirConfirmacaoEmissaoDAV);
    campo(D_PERGUNTAR_CLIENTE, &_REG_JQ_MESTREPS::cPerguntarCliente);
    campo(D_PERGUNTAR_ABERTURA, &_REG_JQ_MESTREPS::cPerguntarAbertura);
    campo(D_KIT_ABERTO, &_REG_JQ_MESTREPS::cEmissaoKitAberto);
    campo(D_ENTER_SEQUENCIA, &_REG_JQ_MESTREPS::cEnterSequenciaCamposPreVenda);
    campo(D_TROCA_TAB_PRECO, &_REG_JQ_MESTREPS::cPermiteTrocaTabPreco);
    campo(D_INTEGRAR_ES, &_REG_JQ_MESTREPS::cIntegrarAutES);
    campo(D_INTEGRAR_EF, &_REG_JQ_MESTREPS::cIntegrarAutEF);
    campo(D_INTEGRAR_CN, &_REG_JQ_MESTREPS::cIntegrarAutCN);
    campo(D_INTEGRAR_FN, &_REG_JQ_MESTREPS::cIntegrarAutFN);
    campo(D_FECHAMENTO_RESUMIDO, &_REG_JQ_MESTREPS::cPermiteFechamentoResumido);
    campo(D_VENDEDOR_CF, &_REG_JQ_MESTREPS::cInformarVendedorCF);
    campo(D_ESTOQUE_NEGATIVO, &_REG_JQ_MESTREPS::cAvisaEstoqueNegativo);
    campo(D_ESTOQUE_NEGATIVO_PRE_VENDA, &_REG_JQ_MESTREPS::cAvisaEstoqueNegativoPreVenda);
    campo(D_ESTOQUE_NEGATIVO_DAV, &_REG_JQ_MESTREPS::cAvisaEstoqueNegativoDAV);
    campo(D_ALTERAR_DAV, &_REG_JQ_MESTREPS::cPodeAlterarDAVImpressa);
}

}  // namespace

CMestreBase::CMestreBase() : CLogServidor("Tabrin") {
    m_relatorio.SetAvisoGravado([this](const std::string& c) { GravaLog("Relatório gravado: %s", c.c_str()); });
}

CMestreBase::~CMestreBase() = default;

// Error 5 becomes 0x80040005, while 0x80070005 passes unchanged. A number that already is
// 0x8004081A comes out the same, since its low 16 bits are kept. Zero would become the failure
// 0x80040000, so callers test for success first.
HRESULT CMestreBase::GeraHResultErro(int n) {
    const uint32_t u = static_cast<uint32_t>(n);
    if ((u & 0xFFFF0000u) == 0x80070000u) return static_cast<HRESULT>(u);
    return static_cast<HRESULT>(0x80040000u | (u & 0xFFFFu));
}

// The gate for work on the folder: an unbound object and a company with no path get the same
// error. The text is cleared first, so a failed call leaves no earlier folder in it.
HRESULT CMestreBase::PastaDados(std::string* pasta) const {
    pasta->clear();
    if (!m_inicializado) return GeraHResultErro(ERRO_CAMINHO_VAZIO);
    *pasta = CTabrinNomesArquivos::CaminhoDados(m_empresa);
    return pasta->empty() ? GeraHResultErro(ERRO_CAMINHO_VAZIO) : S_OK;
}

// PastaDados serves here only as the test for a bound company. Until there is one the path is
// empty, which is how a refused client gets no log line.
std::string CMestreBase::CaminhoLog() const {
    std::string pasta;
    if (FAILED(PastaDados(&pasta))) return {};
    return CTabrinNomesArquivos::CaminhoLog(m_empresa);
}

void CMestreBase::GeraDigestMD5(const char* texto, char* saida33) const { m_digesto.Gera(texto, saida33); }

// Ignores letter case, so AB12 matches ab12. The width bounds the comparison for fields without an
// ending zero. A text that ends sooner than the other fails at that point, as its zero differs
// from the other's character.
bool CMestreBase::DigestConfere(const char* guardado, const char* calculado, size_t largura) {
    for (size_t i = 0; i < largura; ++i) {
        const unsigned char a = static_cast<unsigned char>(guardado[i]);
        const unsigned char b = static_cast<unsigned char>(calculado[i]);
        if (std::tolower(a) != std::tolower(b)) return false;
        if (a == 0) break;
    }
    return true;
}

// ---------------------------------------------------------------- master record

void CMestreBase::ConverteMestreGravacao(const _REG_JQ_MESTREPS& in, uint8_t* disco) {
    // Bytes that no offset names go out as zeros, and the texts rely on this for their ends.
    std::memset(disco, 0, kTamanhoMestreDisco);
    _REG_JQ_MESTREPS r = in;
    CamposSimples([&](size_t off, auto membro) {
        const auto v = r.*membro;
        Poe(disco, off, v);
    });
    const auto versao = r.iVersaoSistema;
    Poe(disco, D_VERSAO, versao);
    CopiaTexto(reinterpret_cast<char*>(disco + D_NOME_REL_DAV), r.cNomeRelDAV, sizeof r.cNomeRelDAV, 31);
    CopiaTexto(reinterpret_cast<char*>(disco + D_DESCRICAO_TEF), r.cDescricaoTotTEF, sizeof r.cDescricaoTotTEF, 16);
    CopiaTexto(reinterpret_cast<char*>(disco + D_CNPJ), r.cCNPJSoftwareHouse, sizeof r.cCNPJSoftwareHouse, 18);
    CopiaTexto(reinterpret_cast<char*>(disco + D_NOME_PAF), r.cNomePAF, sizeof r.cNomePAF, 14);
}

void CMestreBase::ConverteMestreLeitura(const uint8_t* disco, _REG_JQ_MESTREPS* out) {
    _REG_JQ_MESTREPS r;
    // Cleared for the sake of the texts, which CopiaTexto leaves without an ending zero.
    std::memset(&r, 0, sizeof r);
    CamposSimples([&](size_t off, auto membro) {
        auto v = r.*membro;
        Tira(disco, off, v);
        r.*membro = v;
    });
    auto versao = r.iVersaoSistema;
    Tira(disco, D_VERSAO, versao);
    r.iVersaoSistema = versao;
    // Defaults for values not stored yet. They exist only in the struct until it is written back,
    // so code that must know whether a start day is stored reads the disk bytes instead.
    if (r.iDataInicialSistema == 0) r.iDataInicialSistema = PegaDMAHoje();
    if (r.iTabPrecoProduto == 0) r.iTabPrecoProduto = 1;
    if (r.iTabPrecoServico == 0) r.iTabPrecoServico = 1;
    r.cPodeAlterarDAVImpressa = disco[D_ALTERAR_DAV] == 1 ? 1 : 0;
    CopiaTexto(r.cNomeRelDAV, reinterpret_cast<const char*>(disco + D_NOME_REL_DAV), 31, 31);
    CopiaTexto(r.cCNPJSoftwareHouse, reinterpret_cast<const char*>(disco + D_CNPJ), 18, 18);
    CopiaTexto(r.cNomePAF, reinterpret_cast<const char*>(disco + D_NOME_PAF), 14, 14);
    CopiaTexto(r.cDescricaoTotTEF, reinterpret_cast<const char*>(disco + D_DESCRICAO_TEF), 16, 16);
    *out = r;
}

// Reads record 0 as raw bytes, without the folder mark. The file is not created, so a missing one
// is an error and is logged. The path is handed back once the folder is known.
HRESULT CMestreBase::LeDisco(uint8_t* disco, std::string* caminho) {
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    *caminho = CTabrinNomesArquivos::CaminhoMestre(m_empresa);
    CZTArqEx arq;
    int r = arq.Abre(caminho->c_str(), 'L', kTamanhoMestreDisco, 0, 1);
    if (r != 0) {
        GravaLog("Falha ao abrir arquivo : %s, Erro: %d", caminho->c_str(), r);
        return GeraHResultErro(r);
    }
    r = arq.LeRegistro(0, disco);
    arq.Fecha();
    if (r != 0) {
        GravaLog("Falha ao ler arquivo : %s, Erro: %d", caminho->c_str(), r);
        return GeraHResultErro(r);
    }
    return S_OK;
}

HRESULT CMestreBase::Le(_REG_JQ_MESTREPS* registro) {
    if (!registro) return GeraHResultErro(ERRO_PONTEIRO);
    // A failed read leaves the caller a zeroed record rather than its old contents.
    std::memset(registro, 0, sizeof *registro);
    uint8_t disco[kTamanhoMestreDisco];
    std::string caminho;
    const HRESULT hr = LeDisco(disco, &caminho);
    if (FAILED(hr)) return hr;
    ConverteMestreLeitura(disco, registro);
    return S_OK;
}

HRESULT CMestreBase::Grava(const _REG_JQ_MESTREPS& registro) {
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoMestre(m_empresa);
    CZTArqMarca marca;
    CZTArqEx arq;
    // Creation is on, so the first save makes the master file. The mark stays in scope until the
    // function returns, so the stored version read below can't be changed by another writer under
    // the mark before the new record is written.
    hr = MarcaEAbre(&marca, &arq, pasta, caminho, 'G', kTamanhoMestreDisco, 1, true, "Falha ao abrir arquivo : %s, Erro: %d");
    if (FAILED(hr)) return hr;
    int r = 0;
    // The data version is the stored one (a new file's record 0 is zeros: this
    // build's version): a client's record never changes what the upgrade trusts.
    uint8_t atual[kTamanhoMestreDisco] = {};
    uint16_t versao = 0;
    if (arq.LeRegistro(0, atual) == 0) Tira(atual, D_VERSAO, versao);
    // A client that sends 10 to a folder stored at 7 leaves it at 7.
    if (versao == 0) versao = kVersaoDadosMestre;

    _REG_JQ_MESTREPS copia = registro;
    copia.iVersaoSistema = versao;
    // The software house's CNPJ and the PAF name are the installation's, never the client's.
    const std::string cnpj = PegaCNPJAplicativo();
    std::memset(copia.cCNPJSoftwareHouse, 0, sizeof copia.cCNPJSoftwareHouse);
    std::memset(copia.cNomePAF, 0, sizeof copia.cNomePAF);
    std::memcpy(copia.cCNPJSoftwareHouse, cnpj.data(), std::min<size_t>(cnpj.size(), 18));
    const std::string paf = PegaNomePAF();
    std::memcpy(copia.cNomePAF, paf.data(), std::min<size_t>(paf.size(), 14));
    uint8_t disco[kTamanhoMestreDisco];
    ConverteMestreGravacao(copia, disco);
    r = arq.GravaRegistroZero(disco, kTamanhoMestreDisco);
    arq.Fecha();
    if (r != 0) {
        GravaLog("Falha ao gravar arquivo : %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    return S_OK;
}

// Changes the version bytes alone. The rest goes back exactly as read, without the struct
// conversion, so no defaults are stored and an older layout is kept.
HRESULT CMestreBase::GravaVersaoDados(uint16_t versao) {
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoMestre(m_empresa);
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'G', kTamanhoMestreDisco, 1, 1);
    if (r != 0) return GeraHResultErro(r);
    uint8_t disco[kTamanhoMestreDisco];
    r = arq.LeRegistro(0, disco);
    if (r == 0) {
        Poe(disco, D_VERSAO, versao);
        r = arq.GravaRegistroZero(disco, kTamanhoMestreDisco);
    }
    arq.Fecha();
    return r ? GeraHResultErro(r) : S_OK;
}

// The file is not created here: the record must exist already, as it does when Inicializa calls
// this after LeDisco.
HRESULT CMestreBase::GravaDataInicialHoje() {
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoMestre(m_empresa);
    CZTArqMarca marca;
    CZTArqEx arq;
    hr = MarcaEAbre(&marca, &arq, pasta, caminho, 'G', kTamanhoMestreDisco, 0, true, "Falha ao abrir arquivo : %s, Erro: %d");
    if (FAILED(hr)) return hr;
    int r = 0;
    uint8_t disco[kTamanhoMestreDisco];
    r = arq.LeRegistro(0, disco);
    if (r != 0) {
        GravaLog("Falha ao ler arquivo : %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    // The day is tested in the raw bytes. A second client finds it filled in, writes nothing and
    // still gets S_OK.
    uint16_t data = 0;
    Tira(disco, D_DATA_INICIAL, data);
    if (data == 0) {
        // Under the mark, so two clients starting at once store it once.
        data = PegaDMAHoje();
        Poe(disco, D_DATA_INICIAL, data);
        r = arq.GravaRegistroZero(disco, kTamanhoMestreDisco);
        if (r != 0) {
            GravaLog("Falha ao gravar arquivo : %s, Erro: %d", caminho.c_str(), r);
            return GeraHResultErro(r);
        }
    }
    return S_OK;
}

// ---------------------------------------------------------------- the client's session

HRESULT CMestreBase::Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao, uint16_t compilacao) {
    // Tested before anything changes, so a client of another build leaves an earlier binding as it
    // was.
    if (compilacao != kCompilacaoMestre) return GeraHResultErro(ERRO_COMPILACAO_MESTRE);
    // Nothing is bound before the central database has accepted the user and
    // the session: a refused client (or one refused again) answers as one
    // never started and writes nothing, not even a log line.
    m_inicializado = false;
    m_empresa.clear();
    m_usuario = 0;
    m_sessao = 0;
    if (CTabrinNomesArquivos::CaminhoDados(empresa).empty()) return GeraHResultErro(ERRO_CAMINHO_VAZIO);
    HRESULT hr = m_filial.Inicializa(empresa, usuario, sessao, false);
    if (FAILED(hr)) return hr;
    // Kept even when a later step fails, so a new folder's first master record
    // can still be written.
    m_empresa = empresa;
    m_usuario = usuario;
    m_sessao = sessao;
    m_inicializado = true;

    // The master record is read only after this, because a pending upgrade may still replace the
    // file.
    hr = TerminaAtualizacaoInterrompida();
    if (FAILED(hr)) return hr;
    uint8_t disco[kTamanhoMestreDisco];
    std::string caminho;
    // A new folder without a master file fails here but stays bound; Grava can then create the
    // file, and the client can start again.
    hr = LeDisco(disco, &caminho);
    if (FAILED(hr)) return hr;
    hr = m_caixa.Inicializa(empresa, usuario, sessao);
    if (FAILED(hr)) return hr;
    hr = m_filial.GetInterface()->LePeriodoIntegracao(m_periodoIntegracao);
    if (FAILED(hr)) return hr;
    uint16_t data = 0;
    // Taken from the bytes, because ConverteMestreLeitura would put today in place of a zero day.
    Tira(disco, D_DATA_INICIAL, data);
    // A folder at an older data version keeps its master record as the
    // upgrade expects it: the start day is written in this build's layout only.
    if (data == 0 && MotivoPastaForaDaVersao(CTabrinNomesArquivos::CaminhoDados(empresa)).empty())
        return GravaDataInicialHoje();
    return S_OK;
}

HRESULT CMestreBase::Finaliza() { return S_OK; }

// The outputs are set before the file is read, so after a failure there the data version is 0,
// which AtualizaVersoes refuses. With no start day stored, the answer is today.
HRESULT CMestreBase::GetVersoes(uint16_t* vSistema, uint16_t* vDados, uint16_t* dataInicial) {
    if (!vSistema || !vDados || !dataInicial) return GeraHResultErro(ERRO_PONTEIRO);
    *vSistema = kVersaoDadosMestre;
    *vDados = 0;
    *dataInicial = 0;
    HRESULT hr = TerminaAtualizacaoInterrompida();
    if (FAILED(hr)) return hr;
    uint8_t disco[kTamanhoMestreDisco];
    std::string caminho;
    hr = LeDisco(disco, &caminho);
    if (FAILED(hr)) return hr;
    _REG_JQ_MESTREPS r;
    ConverteMestreLeitura(disco, &r);
    *vDados = r.iVersaoSistema;
    *dataInicial = r.iDataInicialSistema;
    return S_OK;
}

// Opens its own connection with the bound company, user and session and counts the list it gets.
// On an error the quantity stays 0, and AtualizaV3ParaV4 goes on with that.
HRESULT CMestreBase::PegaQuantidadeECFs(uint16_t* quantidade) {
    if (!quantidade) return GeraHResultErro(ERRO_PONTEIRO);
    *quantidade = 0;
    CConexaoEmissora emissora;
    HRESULT hr = emissora.Inicializa(m_empresa, m_usuario, m_sessao);
    if (FAILED(hr)) return hr;
    std::vector<tagREG_EMISSORPS> lista;
    hr = emissora.GetInterface()->LeTodas(&lista);
    if (FAILED(hr)) return hr;
    emissora.Finaliza();
    *quantidade = static_cast<uint16_t>(lista.size());
    return S_OK;
}

// ---------------------------------------------------------------- shared write and read

HRESULT CMestreBase::GravaRegistroGuardado(const std::string& caminho, int tamanho, const void* registro,
                                           int32_t posicao, int32_t* posicaoOut) {
    if (!registro || !posicaoOut) return GeraHResultErro(ERRO_PONTEIRO);
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    // Refused before the file is opened, since opening could create it.
    if (posicao < 0) return GeraHResultErro(ERRO_ARGUMENTO);
    CZTArqMarca marca;
    CZTArqEx arq;
    hr = MarcaEAbre(&marca, &arq, pasta, caminho, 'G', tamanho, 1, true, "Falha ao abrir arquivo : %s, Erro: %d");
    if (FAILED(hr)) return hr;
    int r = 0;
    // A position beyond the next free record would leave a hole (a huge one a
    // sparse file): only 0 (append) or 1..count+1.
    if (posicao > 0) {
        // Record 0 is outside this count. With 5 records, positions 1 to 5 overwrite, 6 extends
        // the file by one and 7 is refused.
        const int quantidade = arq.GetQuantidadeRegistros();
        if (posicao > quantidade + 1) {
            arq.Fecha();
            return GeraHResultErro(ERRO_ARGUMENTO);
        }
    }
    // Goes in as the wanted position and comes back as the one used, so an append with 0 learns
    // its place. The caller's output is set only after a good write.
    int pos = posicao;
    r = arq.GravaRegistro(registro, &pos);
    arq.Fecha();
    if (r != 0) {
        GravaLog("Falha ao gravar arquivo : %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    *posicaoOut = pos;
    return S_OK;
}

// Hands the records to visita in order from 1; record 0 is left out. A false from visita ends the
// reading and still gives S_OK, so a search must keep its own note of whether it found anything.
HRESULT CMestreBase::LeRegistros(const std::string& caminho, int tamanho,
                                 const std::function<bool(int32_t, const uint8_t*)>& visita) {
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    // A store not written yet has no file, which counts as empty and is not logged as a failed
    // open.
    if (::access(caminho.c_str(), F_OK) != 0) return S_OK;
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'L', tamanho, 0, 1);
    if (r != 0) {
        GravaLog("Falha ao abrir arquivo: %s, Erro: %d", caminho.c_str(), r);
        return GeraHResultErro(r);
    }
    const int quantidade = arq.GetQuantidadeRegistros();
    // One buffer serves all the records, so visita must copy what it wants to keep after it
    // returns.
    std::vector<uint8_t> registro(static_cast<size_t>(tamanho));
    for (int pos = 1; pos <= quantidade; ++pos) {
        r = arq.LeRegistro(pos, registro.data());
        if (r != 0) {
            // The records before this one have already been visited, so a caller may hold part of
            // the file when the call fails.
            GravaLog("Tentativa de ler: %s, Posicao %d, Erro: %d", caminho.c_str(), pos, r);
            return GeraHResultErro(r);
        }
        if (!visita(pos, registro.data())) break;
    }
    return S_OK;
}
