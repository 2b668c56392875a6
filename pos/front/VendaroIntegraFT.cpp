// The commercial integration dialog (111): a stored coupon turned into an
// invoice request of the commercial module through the bridge, once, and the
// local coupon marked as invoiced.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "pos/front/VendaroConsultas.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

namespace {

constexpr UINT kErro = MB_OK | MB_SYSTEMMODAL | MB_ICONERROR;
constexpr UINT kAviso = MB_OK | MB_SYSTEMMODAL | MB_ICONWARNING;

void Caixa(const std::string& texto, UINT estilo) { MessageBoxA(nullptr, texto.c_str(), kLegendaNotaFiscal, estilo); }

// Letter case is ignored but length is not: "sp" matches "SP", while "SP" and "SP " differ. The
// casts matter because toupper is undefined for negative char values, which accented bytes can be.
bool MesmaUF(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "code - name" of a local customer; its pointer when the local file lacks it.
std::string NomeCliente(const std::string& empresa, int32_t ponteiro) {
    // The record read by pointer gives the text; a failed read falls back to the bare number, so
    // the message in OnOK still identifies the customer.
    REG_DPL_CLIENTES cliente{};
    int32_t posicao = 0;
    if (!CVendaroDados().LeClientePosicao(empresa, ponteiro, &cliente, &posicao)) return std::to_string(ponteiro);
    return TextoDoCampo(cliente.cCodigo) + " - " + TextoDoCampo(cliente.cNome);
}

// Gives 0 for whatever cannot be a coupon number: no digits, a negative value, or one above
// INT32_MAX. Text after the digits is ignored, so "123abc" gives 123. errno is cleared first
// because strtoll sets it on overflow but does not reset it on success.
int32_t LeNumero(const std::string& texto) {
    errno = 0;
    char* fim = nullptr;
    const long long n = std::strtoll(texto.c_str(), &fim, 10);
    if (errno != 0 || fim == texto.c_str() || n < 0 || n > INT32_MAX) return 0;
    return static_cast<int32_t>(n);
}

}  // namespace

// m_tela has to be stored before LimpaCupom, whose MostraMembros draws nothing without it. The
// customer field starts disabled, and OnLocalizarCupom decides whether it may be edited.
void CVendaroIntegraFT::OnInitDialog(ITelaDialogo& tela) {
    m_tela = &tela;
    const REG_DPL_CONTROLE& c = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    tela.ConfiguraCliente(ctlnf::Cliente, empresa, c.iUsuario, c.lSessao,
                          m_appInfo.GetNomeArquivo(ARQ_DPL_CLIENTES, empresa), ctlnf::NomeCliente);
    tela.Habilita(ctlnf::Cliente, false);
    tela.Habilita(ctlnf::Valor, false);
    LimpaCupom();
}

void CVendaroIntegraFT::MostraMembros() {
    if (!m_tela) return;
    m_tela->SetTexto(ctlnf::Numero, m_numero ? std::to_string(m_numero) : std::string());
    CURRENCY valor{};
    // CURRENCY counts ten-thousandths, so the stored integer is copied unscaled: 123400 is 12.34.
    valor.int64 = m_cupom.vValorRecebido;
    m_tela->SetTexto(ctlnf::Valor, FormataCYCasas(valor, 2));
}

// A cleared coupon has status 0 and number 0. It therefore passes the status check in OnOK and is
// stopped there by the test on lNumeroCupom.
void CVendaroIntegraFT::LimpaCupom() {
    m_cupom = REG_DPL_CX_CC{};
    m_itens.clear();
    m_parcelas.clear();
    m_cheques.clear();
    m_numero = 0;
    MostraMembros();
}

void CVendaroIntegraFT::OnLocalizarCupom() {
    if (!m_tela) return;
    ITelaDialogo& tela = *m_tela;
    if (!m_appInfo.EmpresaAberta()) {
        Caixa("Empresa não está aberta.", kErro);
        return;
    }
    m_numero = LeNumero(tela.GetTexto(ctlnf::Numero));
    if (m_numero == 0) return;
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    int32_t registro = 0;
    // A successful search that leaves record 0 counts as not found too.
    if (!dados.LocalizaCupomFiscal(empresa, m_numero, &registro) || registro == 0) {
        Caixa("Cupom Fiscal não encontrado", kAviso);
        tela.Foca(ctlnf::Numero);
        LimpaCupom();
        return;
    }
    if (!dados.LeCupomFiscalCompleto(empresa, registro, &m_cupom, &m_itens, &m_parcelas, &m_cheques)) return;
    MostraMembros();

    // A coupon made out to this default customer still needs a real one chosen. With a default of
    // 1, a readable coupon customer 1 opens the field and gets the focus there; a readable
    // customer 57 is fixed and the focus goes straight to OK.
    const uint32_t padrao = m_appInfo.GetControle().lCodigo1498;
    const int32_t ponteiro = m_cupom.lPonteiroCliente;
    if (ponteiro != 0) {
        REG_DPL_CLIENTES cliente{};
        int32_t posicao = 0;
        const bool escolhe = static_cast<uint32_t>(ponteiro) == padrao;
        if (dados.LeClientePosicao(empresa, ponteiro, &cliente, &posicao)) {
            tela.SetPosicaoCliente(ctlnf::Cliente, ponteiro);
            tela.Foca(escolhe ? ctlnf::Cliente : IDOK);
        } else {
            tela.SetPosicaoCliente(ctlnf::Cliente, 0);
            tela.Foca(ctlnf::Cliente);
        }
        tela.Habilita(ctlnf::Cliente, escolhe);
    } else {
        tela.SetPosicaoCliente(ctlnf::Cliente, 0);
        tela.Habilita(ctlnf::Cliente, true);
        tela.Foca(ctlnf::Cliente);
    }

    // Runs after the customer block so that its focus on the number field is the one that lasts.
    // Status 1 is cancelled and 2 already invoiced; another nonzero status shows no box but still
    // disables OK below.
    if (m_cupom.cStatus == 1 || m_cupom.cStatus == 2) {
        Caixa(m_cupom.cStatus == 1 ? "Cupom Fiscal Cancelado" : "Cupom Fiscal já Emitiu Nota Fiscal", kAviso);
        tela.Foca(ctlnf::Numero);
    }
    tela.Habilita(IDOK, m_cupom.cStatus == 0);
}

// Rechecks the status itself instead of relying on the disabled button, then resolves the customer
// from the text in the field. GeraNotaFiscal returns only true or false, so the reason for a false
// is read from m_clienteFaturado and m_marcaFalhou.
void CVendaroIntegraFT::OnOK() {
    if (!m_tela) return;
    ITelaDialogo& tela = *m_tela;
    if (m_cupom.cStatus != 0) {
        Caixa(m_cupom.cStatus == 1 ? "Cupom Fiscal cancelado." : "Nota Fiscal já emitida para esse Cupom.", kAviso);
        return;
    }
    // Zeroed because the result of the search is not tested: a pointer of 0 afterwards is what
    // means no customer.
    REG_DPL_CLIENTES cliente{};
    CVendaroDados().LocalizaClientePorTexto(m_appInfo.GetCodigoEmpresa(), tela.GetTexto(ctlnf::Cliente), &cliente);
    if (m_cupom.lNumeroCupom != 0 && cliente.lPonteiroCliente != 0) {
        // Both are cleared before each attempt, since GeraNotaFiscal sets them but does not reset
        // them; a value left from an earlier coupon would select the wrong branch below.
        m_marcaFalhou = false;
        m_clienteFaturado = 0;
        if (GeraNotaFiscal(static_cast<int32_t>(cliente.lPonteiroCliente))) {
            Caixa("Nota Fiscal gerada com sucesso.", kAviso);
            tela.Fecha(IDOK);
        } else if (m_clienteFaturado != 0) {
            // Invoiced before to another customer: that invoice stands.
            Caixa("Nota Fiscal já emitida para esse Cupom, para o cliente " + NomeCliente(m_appInfo.GetCodigoEmpresa(), m_clienteFaturado) + ".",
                  kAviso);
            // Changes the coupon in memory, so a further OK is refused by the status check until a
            // coupon is located again.
            m_cupom.cStatus = 2;
            tela.Habilita(IDOK, false);
        } else if (m_marcaFalhou) {
            // The invoice exists; only the local mark is missing. A second
            // request for this coupon is refused here; finding the coupon
            // again and confirming retries the mark (the bridge answers true
            // again without a second request).
            m_cupom.cStatus = 2;
            tela.Habilita(IDOK, false);
        } else {
            Caixa("Erro ao Gerar a Nota Fiscal", kErro);
        }
        return;
    }
    Caixa("Para gerar Nota Fiscal, são necessários o Nº Cupom Fiscal e Cliente.", kAviso);
    tela.Foca(ctlnf::Numero);
    LimpaCupom();
}

// True means that the bridge produced the invoice and the local coupon was marked. A false with
// m_clienteFaturado set means an invoice to someone else, one with m_marcaFalhou set means only
// the mark failed, and one with neither is a plain failure.
bool CVendaroIntegraFT::GeraNotaFiscal(int32_t ponteiroCliente) {
    const REG_DPL_CONTROLE& c = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    REG_DPL_CLIENTES cliente{};
    int32_t posicao = 0;
    dados.LeClientePosicao(empresa, ponteiroCliente, &cliente, &posicao);
    // The operation code depends on whether customer and control record have the same UF: "sp"
    // against "SP" takes iOperacaoNFDentroUF, "RJ" against "SP" takes iOperacaoNFForaUF.
    const uint16_t operacao =
        MesmaUF(TextoDoCampo(cliente.cUF), TextoDoCampo(c.cUF)) ? c.iOperacaoNFDentroUF : c.iOperacaoNFForaUF;

    // The bridge writes its answer into this header, so it gets a copy and m_cupom keeps the
    // customer stored with the coupon.
    REG_DPL_CX_CC cabecalho = m_cupom;
    cabecalho.lPonteiroCliente = ponteiroCliente;
    // Cancelled items stay out of the request; m_itens itself is left whole.
    std::vector<REG_DPL_CX_CI> itens;
    for (const REG_DPL_CX_CI& i : m_itens)
        if (i.cCancelado == 0) itens.push_back(i);
    std::vector<REG_DPL_CX_CP> parcelas;
    // p is a copy, so m_parcelas keeps its stored pointers while the request carries the pointer
    // held in the payment form's record.
    for (REG_DPL_CX_CP p : m_parcelas) {
        REG_DPL_FORMAPGTO forma{};
        dados.LeFormaPagamento(empresa, p.iPonteiroFormaPgto, &forma);
        p.iPonteiroFormaPgto = forma.iPonteiroFormaPgto;
        parcelas.push_back(p);
    }
    REG_DPL_ECF ecf{};
    dados.LeEmissor(empresa, m_cupom.iPonteiroECF, &ecf);
    const uint16_t ecf126 = ecf.iNumeroECF, ecf146 = ecf.iValor146;

    // The bridge is loaded for this call and freed on every way out.
    CBibliotecaRostal rostal;
    const auto gera = rostal.Entrada<RostalGeraNotaFiscalFn>("OnGeraNotaFiscal");
    // Nothing has been requested or marked yet, so OnOK ends in its general error box.
    if (!gera) return false;
    const bool gerada = gera(empresa, c.iUsuario, c.lSessao, c.iFilial, operacao, c.iCodigoNF, ecf126, ecf146,
                             TextoDoCampo(ecf.cNumeroSerie), &cabecalho, &itens, &parcelas);
    // The bridge answers the customer the coupon is invoiced to.
    const int32_t faturado = cabecalho.lPonteiroCliente;
    if (!gerada) {
        // An unchanged or zero customer is a plain refusal. If 57 was asked for and the bridge
        // answers 31, the coupon already belongs to 31: it is marked with that customer and OnOK
        // names it.
        if (faturado == 0 || faturado == ponteiroCliente) return false;
        m_clienteFaturado = faturado;
        dados.MarcaCXEmitiuNF(empresa, m_cupom.lPosFisica, faturado);
        return false;
    }
    // A bridge that answers no customer leaves the one asked for as the customer to mark.
    if (!dados.MarcaCXEmitiuNF(empresa, m_cupom.lPosFisica, faturado != 0 ? faturado : ponteiroCliente)) {
        char texto[300] = {};
        std::snprintf(texto, sizeof texto, "%s %d\n%s",
                      "OnMarcaCXEmitiuNF(): Não foi possível marcar o Cupom Fiscal Nº ", m_cupom.lNumeroCupom,
                      "como emitido Nota Fiscal pelo Tovra Comercial.");
        // This box already tells the operator what happened, which is why the m_marcaFalhou branch
        // in OnOK shows none.
        Caixa(texto, kAviso);
        m_marcaFalhou = true;
        return false;
    }
    return true;
}
