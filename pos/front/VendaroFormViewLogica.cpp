#include "pos/front/VendaroFormViewLogica.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/money/ZTCurrencyEx.h"
#include "foundation/money/ZTCurrencyEx8.h"
#include "foundation/text/Texto.h"
#include "platform/win/LoteRegistro.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"
#include "pos/front/CupomPerfil.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroDoc.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfoEmpresa.h"
#include "printer/core/Lumeta.h"
#include "suite/kesban/Kesban.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"

namespace {

constexpr int64_t kUm8 = 100000000;   // 1 in 8 implied decimals
constexpr int kBuscas[] = {ctl::Cliente, ctl::Vendedor, ctl::PreVenda, ctl::TabPrecoProduto, ctl::Produto,
                           ctl::Grade1, ctl::Grade2, ctl::Grade3, ctl::TabPrecoServico, ctl::Servico};

}  // namespace

namespace {

// The sales screen as the scale sale sees it.
class CTelaVendaBalancaFormulario : public ITelaVendaBalanca {
public:
    explicit CTelaVendaBalancaFormulario(CVendaroFormViewLogica& f) : m_f(f) {}
    ITelaFormulario101& Formulario() override { return m_f.Tela(); }
    CZTAppInfo& AppInfo() override { return m_f.AppInfo(); }
    IControlesItem* ControlesItem() override { return m_f.ControlesItem(); }
    WORD TabPrecoProduto() override { return m_f.Venda().tabPrecoProduto; }
    WORD TabPrecoServico() override { return m_f.Venda().tabPrecoServico; }
    int64_t IpiUnitario() override { return m_f.IpiUnitario(); }
    void DefineIpiUnitario(int64_t ipi4) override { m_f.SetIpiUnitario(ipi4); }
    bool Bloqueado() override { return m_f.Venda().bloqueado; }
    bool CupomAberto() override { return m_f.Venda().cupomAberto; }
    bool ImpressoraTrunca() override { return m_f.ImpressoraTrunca(); }
    void MarcaVendido(bool servico) override {
        (servico ? m_f.Venda().servicoVendido : m_f.Venda().produtoVendido) = true;
    }
    bool VerificaGradesInformadas() override { return m_f.VerificaGradesInformadas(); }
    bool ExibeLimiteCredito() override { return m_f.ExibeLimiteCredito(); }
    void SetProdutoServico(int valor) override { m_f.SetProdutoServico(valor); }
    bool CalculaTotalItem() override { return m_f.CalculaTotalItem(); }
    bool ValidaQuantidadePesada() override { return m_f.ValidaQuantidade(true); }
    bool ValidaValorUnitario(bool foca) override { return m_f.ValidaValorUnitario(foca); }
    bool ValidaDescontoUnitario(bool foca) override { return m_f.ValidaDescontoUnitario(foca); }
    void LimpaCamposItem(bool modoProduto) override { m_f.LimpaCamposItem(modoProduto); }
    void RecusaItemSemCupom() override { m_f.RecusaItemSemCupom(); }
    bool IniciaVenda() override { return m_f.IniciaVenda(); }
    bool CancelaItemCupom(int numero) override { return m_f.CancelaItemCupom(numero); }
    void GuardaItem(const REG_ITEM_VENDA_TEXTO& texto, const REG_DPL_CX_CI& item) override {
        m_f.AdicionaItemCupom(item);
        m_f.MontaLinhasItemBalanca(texto, item);
    }
    void CancelaCupomFiscal() override { m_f.Vizinhos().CancelaCupomFiscal(m_f); }

private:
    CVendaroFormViewLogica& m_f;
};

// The sales screen as the pre-sale sale sees it.
class CTelaVendaPreVendaFormulario : public ITelaVendaPreVenda {
public:
    explicit CTelaVendaPreVendaFormulario(CVendaroFormViewLogica& f) : m_f(f) {}
    ITelaFormulario101& Formulario() override { return m_f.Tela(); }
    CZTAppInfo& AppInfo() override { return m_f.AppInfo(); }
    CImpressoraTela& Impressora() override { return m_f.Impressora(); }
    bool Bloqueado() override { return m_f.Venda().bloqueado; }
    bool PularConfirmacao() override { return m_f.PularConfirmacao(); }
    WORD CondicaoPagamento() override { return m_f.Venda().condicaoPagamento; }
    bool CupomAberto() override { return m_f.Venda().cupomAberto; }
    void NovoCupom() override { m_f.NovoCupom(); }
    void LimpaFita() override { m_f.Fita().clear(); }
    void AdicionaLinhaFitaDetalhe(const std::string& texto) override { m_f.AdicionaLinhaFitaDetalhe(texto); }
    void GravaCupomCabecalho() override { m_f.GravaCupomCabecalho(); }
    void GravaCupomItens() override { m_f.GravaCupomItens(); }
    void GravaCupomParcelas() override { m_f.GravaCupomParcelas(); }
    bool ConcluiFechamentoPendente() override { return m_f.ConcluiFechamentoPendente(); }
    bool AbreCupomFiscal(ChaveMA chave, int32_t numeroPreVenda) override {
        return m_f.AbreCupomFiscal(chave, numeroPreVenda);
    }
    bool VendeItemCupom(REG_DPL_CX_CI& item) override { return m_f.VendeItemCupom(item); }
    bool CancelaCupomFiscal() override { return m_f.Vizinhos().CancelaCupomFiscal(m_f); }
    void RegistraLogCOO(BYTE tipo) override { m_f.RegistraLogCOO(tipo); }
    void SetCupomAberto(bool aberto) override { m_f.Venda().cupomAberto = aberto; }
    void LimpaCamposItem(bool modoProduto) override { m_f.LimpaCamposItem(modoProduto); }
    void TerminaVenda() override { m_f.TerminaVenda(); }
    void DeixaCupomParaReinicio() override { m_f.DeixaCupomParaReinicio(); }
    bool CupomDeixadoAberto() override { return m_f.CupomDeixadoAberto(); }
    bool PainelControle() override {
        m_f.Venda().ultimoCupomCancelado = false;
        m_f.Vizinhos().OnPainelControle(m_f);
        return m_f.Venda().ultimoCupomCancelado;
    }

private:
    CVendaroFormViewLogica& m_f;
};

// The sales screen as the day closing sees it.
class CTelaFechamentoDiaFormulario : public ITelaFechamentoDia {
public:
    explicit CTelaFechamentoDiaFormulario(CVendaroFormViewLogica& f) : m_f(f) {}
    CZTAppInfo& AppInfo() override { return m_f.AppInfo(); }
    CImpressoraTela& Impressora() override { return m_f.Impressora(); }
    bool ImpressoraTrunca() override { return m_f.ImpressoraTrunca(); }
    void RegistraLogCOO(BYTE tipo) override { m_f.RegistraLogCOO(tipo); }
    void ColetaDadosImpressora(BYTE tipo) override { m_f.ColetaDadosImpressora(tipo); }
    void Progresso(const std::string& passo) override { m_f.Progresso(passo); }
    void FimProgresso() override { m_f.FimProgresso(); }
    void MostraMapaResumo(WORD dia) override {
        if (!m_f.ExecutaDialogoDia()) return;
        CVendaroMapaResumo dialogo(m_f);
        dialogo.SetDataInicial(dia);
        m_f.ExecutaDialogoDia()(dialogo);
    }

private:
    CVendaroFormViewLogica& m_f;
};

}  // namespace

CVendaroFormViewLogica::CVendaroFormViewLogica(ITelaFormulario101& tela, IVendaroVizinhos& vizinhos,
                                               CImpressoraTela& impressora, CZTAppInfo& appInfo)
    : m_tela(tela),
      m_vizinhos(vizinhos),
      m_impressora(impressora),
      m_appInfo(appInfo),
      m_telaBalanca(std::make_unique<CTelaVendaBalancaFormulario>(*this)),
      m_vendaBalanca(*m_telaBalanca, m_venda),
      m_telaPreVenda(std::make_unique<CTelaVendaPreVendaFormulario>(*this)),
      m_vendaPreVenda(*m_telaPreVenda, m_venda),
      m_telaFechamento(std::make_unique<CTelaFechamentoDiaFormulario>(*this)),
      m_fechamentoDia(*m_telaFechamento) {}

// ---------------------------------------------------------------- keys

bool CVendaroFormViewLogica::Tecla(ETeclaTela tecla) {
    switch (tecla) {
    case ETeclaTela::F7: OnLimparTela(); return true;
    case ETeclaTela::F6: OnFinalizaResumido(); return true;
    case ETeclaTela::F8: OnPainelControle(); return true;
    case ETeclaTela::F9:
    case ETeclaTela::Insert: OnVenderItem(); return true;
    case ETeclaTela::F12: OnVendaBalanca(); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- start

std::string IVendaroVizinhos::CarregaUsuarios(const REG_DPL_CONTROLE& controle) {
    switch (CVendaroDados().CarregaUsuarios(controle)) {
        case CVendaroDados::EOrigemUsuarios::BaseCentral: return {};
        case CVendaroDados::EOrigemUsuarios::CopiaLocal: return kAvisoUsuariosCopiaLocal;
        case CVendaroDados::EOrigemUsuarios::Recusada: break;
    }
    return kAvisoUsuariosRecusados;
}

void CVendaroFormViewLogica::OnInitialUpdate(const Espera& espera) {
    const bool aberta = m_appInfo.EmpresaAberta();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    REG_DPL_MESTRE_ECF mestre{};
    if (aberta) dados.LeMestreECF(empresa, &mestre);
    AplicaMestreECF(mestre);
    // The users as the central database holds them now (a password the shop
    // changed holds from this start), else the local copy, which the
    // message line then names, or none when the central database refused them.
    std::string avisoUsuarios;
    if (aberta) avisoUsuarios = m_vizinhos.CarregaUsuarios(m_appInfo.GetControle());
    if (aberta) {
        if (m_documento) m_documento->CarregaDadosECF();
        REG_DPL_ECF ecf{};
        if (!dados.LeEmissor(empresa, m_appInfo.GetControle().iPonteiroECF, &ecf)) ecf = REG_DPL_ECF{};
        // The ECF's settings are taken from its record, the printer it is
        // bound to is not: that is the control file's (an identification
        // binds it, a replacement drops it). Taken from the record, a
        // binding dropped before the new printer was bound would come back
        // as the old printer's, or as the new one's with the old printer's
        // movements never closed.
        REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
        char vinculada[sizeof controle.cNumeroSerie];
        std::memcpy(vinculada, controle.cNumeroSerie, sizeof vinculada);
        ConfereTruncamento(ecf);
        std::memcpy(controle.cNumeroSerie, vinculada, sizeof vinculada);
        InicializaControlesEmpresa();
        // The logo the last synchronisation left in the company's folder.
        if (m_carregaLogotipo) m_carregaLogotipo(empresa);
    }
    for (int busca : kBuscas)
        if (busca != ctl::PreVenda) m_tela.SetUtilizarF6(busca, false);
    m_tela.SetValor(ctl::ValorUnitario, 0, 2);
    m_tela.SetValor(ctl::Quantidade, kUm8, 3);
    m_tela.SetModoDesconto(m_modoDesconto);
    m_tela.SetValor(ctl::DescontoUnitario, 0, 2);
    m_tela.SetValor(ctl::TotalItem, 0, 2);
    m_tela.SetValor(ctl::LimiteCredito, 0, 2);
    m_tela.SetValor(ctl::Saldo, 0, 2);
    m_tela.SetTexto(ctl::PreVenda, FormataChaveMA(0));
    const bool preVenda = m_appInfo.GetControle().cMostraPreVenda == 'S';
    m_tela.Mostra(ctl::PreVenda, preVenda);
    m_tela.Mostra(ctl::RotuloPreVenda, preVenda);
    ExibeLimiteCredito();
    m_tela.SetTexto(ctl::LegendaSubTotal, "Subtotal");
    m_tela.SetValor(ctl::SubTotal, 0, 2);
    m_tela.SetTexto(ctl::Mensagem, kTextoCaixaLivre);
    LimpaCamposItem(true);
    m_tela.Mostra(ctl::LimparTela, false);
    HabilitaControles(aberta);
    m_quebraLinha = "\n\r";

    // No sale while a TEF transaction may be pending: wait for the manager,
    // asking the operator after every failed try. A closing left unfinished
    // (the printer does not answer) comes first: its card is settled with
    // its coupon, so the check waits for it (ConcluiFechamentoPendente).
    m_fechamentoPendente = !m_vizinhos.RetomaFechamentoInterrompido();
    m_tefAdiado = m_fechamentoPendente;
    while (!m_tefAdiado && !m_vizinhos.VerificaTEFPendente()) {
        if (MessageBoxA(nullptr, "O Gerenciador Padrão de TEF não responde. Continuar aguardando?", kLegendaDuplano,
                        MB_YESNO | MB_ICONQUESTION) != IDYES) {
            if (espera.encerra) espera.encerra(0);
            return;
        }
        if (espera.aguarda) espera.aguarda(1000);
    }

    EsvaziaVenda();
    m_tela.LimpaLista();
    if (aberta && m_vizinhos.GetMD5ListaProgramas().empty()) {
        ZTMensagem(kMsgEmpresaSemListaArquivosPAF);
        m_appInfo.FechaEmpresa();
        HabilitaControles(false);
        return;
    }
    ReiniciaCupom();
    // A pre-sale taken by a run that stopped before its coupon named it.
    if (aberta && m_ultimoReinicio == EReinicioCupom::Feito) {
        const std::string aviso = m_vendaPreVenda.DevolvePreVendaTomada();
        if (!aviso.empty()) m_avisoReinicio = m_avisoReinicio.empty() ? aviso : m_avisoReinicio + "; " + aviso;
    }
    FechaRelatorioInterrompido();
    // A day closing cut short left its day in the recovery mark.
    if (aberta) m_fechamentoDia.RecuperaMapaResumo();
    bool trunca = false;
    if (m_impressora.VerificaTruncamento(trunca)) m_impressoraTrunca = trunca;
    LimpaCamposItem(true);
    if (!avisoUsuarios.empty())
        m_avisoReinicio = m_avisoReinicio.empty() ? avisoUsuarios : m_avisoReinicio + "; " + avisoUsuarios;
    if (!m_avisoReinicio.empty()) m_tela.SetTexto(ctl::Mensagem, m_avisoReinicio);
    m_avisoReinicio.clear();
}

// Byte 33 of the master record is the unit-discount field's mode, byte 34
// the pre-sale's confirmation skipped.
static_assert(offsetof(REG_DPL_MESTRE_ECF, cFlag33) == 33 && offsetof(REG_DPL_MESTRE_ECF, cFlag34) == 34);

void CVendaroFormViewLogica::AplicaMestreECF(const REG_DPL_MESTRE_ECF& mestre) {
    m_modoDesconto = mestre.cFlag33 == 1;
    m_pularConfirmacao = mestre.cFlag34 == 1;
}

// ---------------------------------------------------------------- enabling

bool CVendaroFormViewLogica::HabilitaControles(bool habilita, int controleFoco) {
    const bool e = habilita && !m_venda.bloqueado;
    const bool servico = m_tipoItem == 1;
    for (int c : {ctl::Logotipo, ctl::Fita, ctl::LegendaSubTotal, ctl::SubTotal}) m_tela.Habilita(c, habilita);
    m_tela.Habilita(ctl::Mensagem, true);
    for (int c : {ctl::Cliente, ctl::Vendedor, ctl::PreVenda, ctl::Produto, ctl::Grade1, ctl::Grade2, ctl::Grade3,
                  ctl::Quantidade, ctl::ValorUnitario, ctl::DescontoUnitario, ctl::TotalItem, ctl::LimparTela,
                  ctl::PainelControle, ctl::VenderItem, ctl::FinalizaResumido, ctl::RadioProduto,
                  ctl::RadioServico})
        m_tela.Habilita(c, e);
    m_tela.Habilita(ctl::TabPrecoProduto, e && !servico);
    m_tela.Habilita(ctl::TabPrecoServico, e && servico);
    if (habilita) {
        if (controleFoco > 0) m_tela.Foca(controleFoco);
        if (m_appInfo.GetControle().cPodeAlterarTabelaPreco == 0) {
            m_tela.Habilita(ctl::TabPrecoProduto, false);
            m_tela.Habilita(ctl::TabPrecoServico, false);
        }
        m_tela.Foca(ctl::Produto);
    }
    if (m_venda.cupomAberto) {
        if (m_venda.cupom.lPonteiroCliente > 0) m_tela.Habilita(ctl::Cliente, false);
        if (m_venda.cupom.iPonteiroVendedor > 0) m_tela.Habilita(ctl::Vendedor, false);
    }
    if (m_appInfo.GetControle().cFechamentoResumido != 1) m_tela.Habilita(ctl::FinalizaResumido, false);
    if (m_vizinhos.TemNuvrel()) {
        const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
        m_vizinhos.InicializaNuvrel(m_appInfo.GetCodigoEmpresa(), controle.iUsuario, controle.lSessao);
    }
    m_vendaBalanca.LePesoBalanca();
    return true;
}

bool CVendaroFormViewLogica::VerificaServico() {
    m_tipoItem = m_tela.Marcado(ctl::RadioServico) ? 1 : 0;
    return m_tipoItem == 1;
}

void CVendaroFormViewLogica::SetProdutoServico(int valor) {
    m_tipoItem = valor;
    m_tela.Marca(ctl::RadioProduto, valor == 0);
    m_tela.Marca(ctl::RadioServico, valor == 1);
    OnProdutoServico();
}

void CVendaroFormViewLogica::OnProdutoServico() {
    if (VerificaServico()) {
        LimpaCamposItem(false);
        m_tela.Habilita(ctl::DescontoUnitario, m_appInfo.GetControle().cDescontoUnitServico != 0);
        m_tela.Foca(ctl::Servico);
    } else {
        LimpaCamposItem(true);
        m_tela.Habilita(ctl::DescontoUnitario, true);
        m_tela.Foca(ctl::Produto);
    }
}

void CVendaroFormViewLogica::LimpaCamposItem(bool modoProduto) {
    m_tela.SetValor(ctl::ValorUnitario, 0, m_tela.GetCasas(ctl::ValorUnitario));
    m_tela.SetValor(ctl::Quantidade, kUm8, 3);
    m_tela.SetValor(ctl::DescontoUnitario, 0, m_tela.GetCasas(ctl::DescontoUnitario));
    m_tela.SetValor(ctl::TotalItem, 0, 2);
    m_tela.SetTexto(ctl::PreVenda, FormataChaveMA(0));
    m_tela.SetModoDesconto(m_modoDesconto);
    m_tela.SetTexto(ctl::Mensagem, m_venda.cupomAberto ? "" : kTextoCaixaLivre);
    for (int c : {ctl::TabPrecoProduto, ctl::TabPrecoServico, ctl::Servico, ctl::Produto, ctl::Grade1, ctl::Grade2,
                  ctl::Grade3})
        m_tela.SetPosicaoBusca(c, 0);
    const bool p = m_appInfo.GetControle().cPodeAlterarTabelaPreco != 0 && !m_venda.bloqueado;
    m_tela.Habilita(ctl::TabPrecoProduto, p && modoProduto);
    m_tela.Habilita(ctl::TabPrecoServico, p && !modoProduto);
    m_tela.Habilita(ctl::Servico, !m_venda.bloqueado && !modoProduto);
    m_tela.Habilita(ctl::Produto, !m_venda.bloqueado && modoProduto);
    for (int c : {ctl::Grade1, ctl::Grade2, ctl::Grade3}) m_tela.Habilita(c, false);
    if (!modoProduto) {
        m_tela.SetValorBusca(ctl::Servico, "TabPreco", m_venda.tabPrecoServico);
        m_tela.SetPosicaoBusca(ctl::TabPrecoServico, m_venda.tabPrecoServico);
        m_tela.Foca(ctl::Servico);
    } else {
        m_tela.SetValorBusca(ctl::Produto, "TabPreco", m_venda.tabPrecoProduto);
        m_tela.SetPosicaoBusca(ctl::TabPrecoProduto, m_venda.tabPrecoProduto);
        m_tela.Foca(ctl::Produto);
    }
}

// ---------------------------------------------------------------- value checks

bool CVendaroFormViewLogica::ValidaValorUnitario(bool foca) {
    if (m_tela.GetValor(ctl::ValorUnitario) > 0) return true;
    m_tela.SetValor(ctl::ValorUnitario, 0, m_tela.GetCasas(ctl::ValorUnitario));
    m_tela.SetValor(ctl::Quantidade, kUm8, m_tela.GetCasas(ctl::Quantidade));
    MessageBoxA(nullptr, kTextoValorUnitarioInvalido, kLegendaDuplano, MB_ICONERROR | MB_SYSTEMMODAL);
    if (foca) m_tela.Foca(ctl::Produto);
    return false;
}

bool CVendaroFormViewLogica::ValidaQuantidade(bool pesada) {
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const bool bematech = TextoDoCampo(controle.cModeloImpressora).find("Bematech") != std::string::npos;
    const int inteiro = bematech ? 9999 : 999;
    const int64_t maximo = (static_cast<int64_t>(inteiro) * 1000 + 999) * (kUm8 / 1000);
    // Text that does not read as a quantity (letters, a sign) and a quantity
    // of nothing are refused as one too large is: the field keeps its last
    // value behind such a text, and the printer would sell that.
    const int64_t quantidade = m_tela.GetValor(ctl::Quantidade);
    if (m_tela.ValorLegivel(ctl::Quantidade) && quantidade > 0 && quantidade <= maximo) return true;
    // A weighed quantity is any weight the check takes, down to a gram: its
    // range starts at the smallest one.
    char texto[160];
    std::snprintf(texto, sizeof texto, "Quantidade inválida, informe uma quantidade de \"%s\" até \"%d,999\".",
                  pesada ? "0,001" : "1,000", inteiro);
    AfxMessageBox(texto);
    // The refused quantity does not stay in the field: one unit again.
    m_tela.SetValor(ctl::Quantidade, kUm8, m_tela.GetCasas(ctl::Quantidade));
    m_tela.Foca(ctl::Quantidade);
    return false;
}

bool CVendaroFormViewLogica::ValidaDescontoUnitario(bool foca) {
    if (!ValidaValorUnitario(true)) return false;
    const int64_t desconto = m_tela.GetValor(ctl::DescontoUnitario);
    const int64_t unitario = m_tela.GetValor(ctl::ValorUnitario);
    const bool percentual = m_tela.EmModoPercentual();
    const auto recusa = [&](const char* texto) {
        MessageBoxA(nullptr, texto, kLegendaDuplano, MB_ICONERROR | MB_SYSTEMMODAL);
        m_tela.SetValor(ctl::DescontoUnitario, 0, m_tela.GetCasas(ctl::DescontoUnitario));
        if (foca) m_tela.Foca(ctl::DescontoUnitario);
        return false;
    };
    const bool dentro = desconto >= 0 && (percentual ? desconto <= 9999999999LL : desconto < unitario);
    if (!dentro) return recusa(kTextoDescontoInvalido);
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    CURRENCY quantidade{}, desconto4{}, maximo{};
    quantidade.int64 = m_tela.GetValor(ctl::Quantidade) / 10000;
    desconto4.int64 = desconto / 10000;
    maximo.int64 = controle.vDescontoMaximo;
    if (!CJQLCalculo::ValidarDesconto(CZTCurrencyEx8(static_cast<LONGLONG>(unitario)), CZTCurrencyEx(quantidade),
                                      CZTCurrencyEx(desconto4), CZTCurrencyEx(maximo), percentual,
                                      m_appInfo.GetControle().cTipoDescontoMaximo == 1))
        return recusa(kTextoLimiteDesconto);
    return true;
}

void CVendaroFormViewLogica::OnSize(int largura, int altura) {
    m_tela.SetFonteFita(altura / 25, largura / 90);
    m_tela.SetLarguraColunaFita(largura - 234);
}

void CVendaroFormViewLogica::OnClose() {
    ConcluiLimpezaDevida();
    m_vendaBalanca.FechaBalanca([this] {
        m_vizinhos.Rastro(std::string("hNUVREL: ") + (m_vizinhos.TemNuvrel() ? "Instanciada" : "Nula") + "\n");
    });
}

// ---------------------------------------------------------------- lookups

void CVendaroFormViewLogica::InicializaControlesEmpresa() {
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    for (int busca : kBuscas) m_tela.SetEmpresaBusca(busca, empresa, controle.iUsuario, controle.lSessao);
    DefineArquivosControles();
}

void CVendaroFormViewLogica::EsqueceRegistrosEmpresa() {
    for (int busca : {ctl::Cliente, ctl::Vendedor, ctl::TabPrecoProduto, ctl::TabPrecoServico})
        m_tela.SetPosicaoBusca(busca, 0);
}

void CVendaroFormViewLogica::DefineArquivosControles() {
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    const auto arquivos = [&](std::initializer_list<uint16_t> numeros) {
        std::vector<std::string> nomes;
        for (uint16_t n : numeros) nomes.push_back(m_appInfo.GetNomeArquivo(n, empresa));
        return nomes;
    };
    m_tela.SetArquivosBusca(ctl::PreVenda, arquivos({14, 15}));
    m_tela.SetArquivosBusca(ctl::Cliente, arquivos({14}));
    m_tela.SetArquivosBusca(ctl::Vendedor, arquivos({15}));
    m_tela.SetArquivosBusca(ctl::TabPrecoProduto, arquivos({26}));
    m_tela.SetArquivosBusca(ctl::TabPrecoServico, arquivos({31}));
    std::vector<std::string> produto = arquivos({20, 21, 22, 23, 26, 27});
    produto.push_back(m_appInfo.GetNomeArquivoControle());
    m_tela.SetArquivosBusca(ctl::Produto, produto);
    m_tela.SetValorBusca(ctl::Produto, "CodigoCliente", static_cast<int32_t>(controle.lCodigoCliente));
    m_tela.SetArquivosBusca(ctl::Servico, arquivos({28}));
    for (int grade : {ctl::Grade1, ctl::Grade2, ctl::Grade3}) m_tela.SetArquivosBusca(grade, arquivos({34, 33}));

    m_venda.tabPrecoProduto = controle.iTabPrecoProduto;
    m_venda.tabPrecoServico = controle.iTabPrecoServico;
    m_venda.condicaoPagamento = controle.iCondicaoPgto;
    m_venda.formaPagamento = controle.iFormaPgto;

    m_tela.SetValorBusca(ctl::Vendedor, "Filial", controle.iFilial);
    m_tela.SetValorBusca(ctl::TabPrecoProduto, "Posicao", m_venda.tabPrecoProduto);
    m_tela.SetValorBusca(ctl::Produto, "TabPreco", m_venda.tabPrecoProduto);
    m_tela.SetValorBusca(ctl::TabPrecoServico, "Posicao", m_venda.tabPrecoServico);
    m_tela.SetValorBusca(ctl::Servico, "TabPreco", m_venda.tabPrecoServico);

    tagREG_FITLRO_JQ_APLPS filtro{};
    filtro.iPonteiroECF = controle.iPonteiroECF;
    char texto[64] = {};
    if (m_impressora.DataUltimaReducaoZ(texto)) {
        filtro.usDataInicial = TextoParaDMA(texto);
        if (filtro.usDataInicial == 0) {
            WORD data = 0;
            int32_t hora = 0;
            if (m_impressora.DataHoraReducao(data, hora)) filtro.usDataInicial = data;
        }
    }
    WORD movimento = 0;
    if (m_impressora.DataMovimento(movimento)) {
        if (movimento == 0) {
            WORD data = 0;
            DWORD hora = 0;
            if (m_impressora.DataHoraImpressora(data, hora)) movimento = data;
        }
        filtro.usDataFinal = movimento;
    }
    m_tela.SetUtilizarF6(ctl::PreVenda, false);
    m_tela.SetFiltroPreVenda(filtro);
    m_tela.SetTexto(ctl::PreVenda, FormataChaveMA(0));
    const bool preVenda = m_appInfo.GetControle().cMostraPreVenda == 'S';
    m_tela.Mostra(ctl::PreVenda, preVenda);
    m_tela.Mostra(ctl::RotuloPreVenda, preVenda);
}

// ---------------------------------------------------------------- tape

void CVendaroFormViewLogica::AdicionaLinhaFitaDetalhe(const std::string& texto) {
    if (texto.empty()) return;
    m_tela.AdicionaLinhaLista(texto);
    m_fita.push_back(MontaRegistroLinhaFita(texto));
    GravaCupomFitaDetalhe();
    GravaCupomCabecalho();
    GravaCupomItens();
}

bool CVendaroFormViewLogica::AcumulaLinhaFita(const std::string& texto) {
    m_venda.linhasPendentes.push_back(texto);
    return true;
}

// The closing's lines reach the list and the tape together, and the mirror
// is saved once for all of them: the restart reads the tape only back with a
// coupon still open, and then finds it without or with every line, never cut
// between two of them.
bool CVendaroFormViewLogica::DescarregaLinhasFita() {
    const std::vector<std::string> textos = std::move(m_venda.linhasPendentes);
    m_venda.linhasPendentes.clear();
    bool acrescentou = false;
    for (const std::string& texto : textos) {
        const _tagRegLinhaFitaDelhate linha = MontaRegistroLinhaFita(texto);
        if (linha.cLinha[0] == '\0') continue;
        m_tela.AdicionaLinhaLista(linha.cLinha);
        m_fita.push_back(MontaRegistroLinhaFita(linha.cLinha));
        acrescentou = true;
    }
    // A finished closing's lines stay on the screen: the mirror of a closed
    // coupon is cleared, never read back.
    if (acrescentou && !m_venda.limpezaDevida) {
        CLoteRegistro lote;   // the tape, the header and the items in one commit
        GravaCupomFitaDetalhe();
        GravaCupomCabecalho();
        GravaCupomItens();
        lote.Conclui();
    }
    return true;
}

// The item's lines join the list and the tape together, and the mirror
// (tape, header and text, items) is saved once for all of them, not once per
// line: the item sale writes them inside its batch, which commits them whole.
void CVendaroFormViewLogica::MontaLinhasItemFita(WORD numeroItem, const _REG_JQIMP_ITEM_CUPOM& item) {
    bool acrescentou = false;
    for (const std::string& linha : ::MontaLinhasItemFita(numeroItem, item)) {
        if (linha.empty()) continue;
        m_tela.AdicionaLinhaLista(linha);
        m_fita.push_back(MontaRegistroLinhaFita(linha));
        acrescentou = true;
    }
    if (!acrescentou) return;
    GravaCupomFitaDetalhe();
    GravaCupomCabecalho();
    GravaCupomItens();
}

void CVendaroFormViewLogica::MontaLinhasItemBalanca(const REG_ITEM_VENDA_TEXTO& texto, const REG_DPL_CX_CI& item) {
    for (const std::string& linha : ::MontaLinhasItemBalanca(m_venda.itens.size(), texto, item, m_impressoraTrunca))
        AdicionaLinhaFitaDetalhe(linha);
    CalculaTotalCupom();
}

bool CVendaroFormViewLogica::CalculaTotalItem() {
    CCamposValorItem campos;
    campos.valorUnitario8 = m_tela.GetValor(ctl::ValorUnitario);
    campos.casasValorUnitario = m_tela.GetCasas(ctl::ValorUnitario);
    campos.desconto8 = m_tela.GetValor(ctl::DescontoUnitario);
    campos.descontoPercentual = m_tela.EmModoPercentual();
    campos.quantidade4 = m_tela.GetValor(ctl::Quantidade) / 10000;
    campos.casasQuantidade = m_tela.GetCasas(ctl::Quantidade);
    m_tela.SetValor(ctl::TotalItem, ::CalculaTotalItem(campos, m_impressoraTrunca) * 10000, 2);
    return true;
}

void CVendaroFormViewLogica::CalculaTotalCupom() {
    ::CalculaTotalCupom(m_venda.cupom, m_venda.itens);
    m_tela.SetValor(ctl::SubTotal, m_venda.cupom.vValorTotal * 10000, 2);
}

void CVendaroFormViewLogica::AdicionaItemCupom(REG_DPL_CX_CI item) {
    m_venda.itens.push_back(item);
    m_venda.cupom.iQtdItens = static_cast<uint16_t>(m_venda.itens.size());
    CalculaTotalCupom();
}

void CVendaroFormViewLogica::OnLimparTela() {
    if (m_venda.cupomAberto) return;
    TerminaVenda();
    m_tela.LimpaLista();
    m_tela.Mostra(ctl::LimparTela, false);
}

// ---------------------------------------------------------------- sale in progress

bool CVendaroFormViewLogica::GravaCupomFitaDetalhe() { return ::GravaCupomFitaDetalhe(m_fita); }
bool CVendaroFormViewLogica::GravaCupomCabecalho() {
    return ::GravaCupomCabecalho(m_venda.cupom) && ::GravaCupomTexto(m_venda.textoCupom);
}
bool CVendaroFormViewLogica::GravaCupomItens() { return ::GravaCupomItens(m_venda.itens); }
bool CVendaroFormViewLogica::GravaCupomParcelas() { return ::GravaCupomParcelas(m_venda.parcelas); }
bool CVendaroFormViewLogica::GravaCupomCheques() { return ::GravaCupomCheques(m_venda.cheques); }

void CVendaroFormViewLogica::GravaCupomVenda() {
    GravaCupomCabecalho();
    GravaCupomItens();
    GravaCupomParcelas();
    GravaCupomCheques();
}

void CVendaroFormViewLogica::GravaCupomTudo() {
    GravaCupomFitaDetalhe();
    GravaCupomVenda();
}

void CVendaroFormViewLogica::GravaLimpezaDevida() {
    if (!m_venda.limpezaDevida) return;
    m_vizinhos.LimpaRegistroFechamento();
    GravaCupomVenda();
}

void CVendaroFormViewLogica::ConcluiLimpezaDevida() {
    if (!m_venda.limpezaDevida) return;
    CLoteRegistro lote;
    GravaLimpezaDevida();
    if (lote.Conclui()) m_venda.limpezaDevida = false;
}

void CVendaroFormViewLogica::TerminaVenda() {
    EsvaziaVenda();
    TelaCaixaLivre();
}

void CVendaroFormViewLogica::EsvaziaVenda() {
    m_venda.Esvazia(m_appInfo.GetControle());
    m_fita.clear();
}

void CVendaroFormViewLogica::NovoCupom() { m_venda.NovoCupom(); }

void CVendaroFormViewLogica::TelaCaixaLivre() {
    m_tela.SetPosicaoBusca(ctl::Cliente, 0);
    m_tela.SetTexto(ctl::Cliente, "");
    m_tela.SetValor(ctl::LimiteCredito, 0, 2);
    m_tela.SetValor(ctl::Saldo, 0, 2);
    ExibeLimiteCredito();
    for (int c : {ctl::Cliente, ctl::Vendedor, ctl::PreVenda}) m_tela.Habilita(c, !m_venda.bloqueado);
    m_tela.SetValor(ctl::SubTotal, 0, 2);
    // Product mode, its fields empty on the sale's tables; field 1014 then
    // read back as a record, so its lookup leaves the table a coupon used.
    SetProdutoServico(0);
    OnKillFocusTabPrecoProduto();
    // A coupon given up and still open on the printer stays said there,
    // whichever end (a weighed item's refusal, F7) comes after.
    m_tela.SetTexto(ctl::Mensagem, m_cupomDeixado ? m_avisoCupomDeixado : std::string(kTextoCaixaLivre));
    m_tela.Foca(ctl::Produto);
}

void CVendaroFormViewLogica::RecusaItemSemCupom() {
    if (m_venda.cupomAberto)
        LimpaCamposItem(!m_tela.Marcado(ctl::RadioServico));
    else
        TerminaVenda();
}

namespace {

// What the screen says of a coupon left open on the printer for the restart.
std::string TextoCupomDeixado(int32_t coo) {
    char texto[128];
    if (coo > 0)
        std::snprintf(texto, sizeof texto, "Cupom %06d aberto na impressora: será cancelado antes da próxima venda",
                      static_cast<int>(coo));
    else
        std::snprintf(texto, sizeof texto, "Cupom aberto na impressora: será cancelado antes da próxima venda");
    return texto;
}

}  // namespace

void CVendaroFormViewLogica::DeixaCupomParaReinicio() {
    const int32_t coo = m_venda.cupom.lNumeroCupom;
    // The mirror is not written from here on until the restart: it still
    // describes the coupon (a start after a kill finds it the same way).
    m_venda.cupomAberto = false;
    TerminaVenda();
    m_cupomDeixado = true;
    m_ultimoReinicio = EReinicioCupom::PerguntaFalhou;
    const std::string aviso = TextoCupomDeixado(coo);
    m_avisoCupomDeixado = aviso;
    m_tela.AdicionaLinhaLista(aviso);
    m_tela.SetTexto(ctl::Mensagem, aviso);
}

// The sale the operator began before a restart put off, kept whole to be put
// back once the coupon left open is dealt with.
struct CVendaroFormViewLogica::SVendaSeguinte {
    bool ha = false;
    CVendaEmCurso venda;
    std::string textoCliente;
    int64_t limiteTela = 0;
};

bool CVendaroFormViewLogica::PerguntaCupomAberto(bool& aberto) {
    if (!m_impressora.TemCupomAberto(&aberto)) {
        // Without an answer the mirror may still hold what a cancellation
        // must undo: keep it and the flag as they are.
        if (++m_tentativasReinicio >= 2) ZTMensagem(kMsgFalhaVerificarCupomAberto);
        return false;
    }
    return true;
}

bool CVendaroFormViewLogica::RetomaFechamentoPendente() {
    // The printer answers: a closing it finished must reach the store before
    // the mirror is touched. Still refused, the mirror stays and the till
    // ends, so that no sale is written over it.
    if (m_fechamentoPendente) m_fechamentoPendente = !m_vizinhos.RetomaFechamentoInterrompido();
    if (m_fechamentoPendente) {
        ZtEncerraPrograma(0);
        return false;
    }
    return true;
}

CVendaroFormViewLogica::SVendaSeguinte CVendaroFormViewLogica::GuardaVendaSeguinte() {
    // A restart put off (the printer's silence at the start, a coupon the
    // sale gave up) runs when the operator begins the next sale, after he
    // may have chosen for it (a customer with his tables, condition and
    // form): that sale is kept whole and put back once the coupon left open
    // is dealt with. At the start it is the emptied sale.
    // A sale held open in memory is the coupon's own, never put back.
    SVendaSeguinte seguinte;
    seguinte.ha = !m_venda.cupomAberto;
    if (seguinte.ha) seguinte.venda = m_venda;
    seguinte.textoCliente = m_tela.GetTexto(ctl::Cliente);
    seguinte.limiteTela = m_tela.GetValor(ctl::LimiteCredito);
    return seguinte;
}

void CVendaroFormViewLogica::RetomaVendaSeguinte(const SVendaSeguinte& seguinte) {
    if (seguinte.ha) m_venda = seguinte.venda;
    m_venda.cupomAberto = false;
    if (!seguinte.ha) return;
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    if (m_venda.cupom.lPonteiroCliente == 0) {
        // The sale's tables on the item fields (a table the operator chose).
        if (m_venda.tabPrecoProduto != controle.iTabPrecoProduto ||
            m_venda.tabPrecoServico != controle.iTabPrecoServico)
            LimpaCamposItem(true);
        return;
    }
    LimpaCamposItem(true);
    m_tela.SetTexto(ctl::Cliente, seguinte.textoCliente);
    m_tela.SetValor(ctl::LimiteCredito, seguinte.limiteTela, 2);
    ExibeLimiteCredito();
}

bool CVendaroFormViewLogica::LeCupomAberto(const SVendaSeguinte& seguinte) {
    m_venda.cupom = LeCupomCabecalho();
    char numero[32] = {};
    // Without the printer's COO the open coupon cannot be told from
    // another: nothing is decided, as when the question found no answer.
    const bool cooLido = m_impressora.NumeroCupom(numero);
    const auto coo = static_cast<int32_t>(std::strtol(numero, nullptr, 10));
    if (!cooLido) {
        EsvaziaVenda();
        m_venda.cupomAberto = false;
        if (++m_tentativasReinicio >= 2) ZTMensagem(kMsgFalhaVerificarCupomAberto);
        return false;
    }
    if (m_venda.cupom.lNumeroCupom == coo) return LeCupomDoEspelho(seguinte);
    return CupomDaImpressora(coo);
}

bool CVendaroFormViewLogica::LeCupomDoEspelho(const SVendaSeguinte& seguinte) {
    m_venda.textoCupom = LeCupomTexto();
    m_venda.itens = LeCupomItens();
    m_venda.parcelas = LeCupomParcelas();
    m_venda.cheques = LeCupomCheques();
    m_fita = LeCupomFitaDetalhe();
    if (!DecideItemPendente() || !DecideCancelamentoPendente()) {
        // The cancellation must undo what the printer holds: without
        // knowing whether the pending item is on it, wait for an answer.
        EsvaziaVenda();
        RetomaVendaSeguinte(seguinte);
        if (++m_tentativasReinicio >= 2) ZTMensagem(kMsgFalhaVerificarCupomAberto);
        return false;
    }
    return true;
}

bool CVendaroFormViewLogica::CupomDaImpressora(int32_t coo) {
    m_venda.cupom = REG_DPL_CX_CC{};
    WORD movimento = 0;
    if (m_impressora.DataMovimento(movimento)) m_venda.cupom.iDataEmissao = movimento;
    // The coupon is kept with the printer's counter and subtotal, or
    // nothing is decided yet: one the printer gives not would be kept
    // as 0.
    char ccf[32] = {};
    CY subtotal{};
    if (!m_impressora.ContadorCupomFiscal(ccf) || !m_impressora.SubTotal(subtotal)) {
        EsvaziaVenda();
        m_venda.cupomAberto = false;
        if (++m_tentativasReinicio >= 2) ZTMensagem(kMsgFalhaVerificarCupomAberto);
        return false;
    }
    m_venda.cupom.lNumeroCCF = static_cast<int32_t>(std::strtol(ccf, nullptr, 10));
    m_venda.cupom.vValorTotal = subtotal.int64;
    m_venda.cupom.iPonteiroECF = m_appInfo.GetControle().iPonteiroECF;
    m_venda.cupom.lNumeroCupom = coo;
    return true;
}

bool CVendaroFormViewLogica::CancelaCupomAberto(const SVendaSeguinte& seguinte) {
    const REG_DPL_CX_CC cancelado = m_venda.cupom;
    if (m_vizinhos.CancelaCupomFiscal(*this)) {
        // A coupon opened for a pre-sale, never sold, gives it back.
        m_vendaPreVenda.DevolvePreVendaDoCupom(cancelado);
        EsvaziaVenda();
        GravaCupomTudo();
        m_venda.cupomAberto = false;
        OnLimparTela();
        RetomaVendaSeguinte(seguinte);
        char aviso[64];
        std::snprintf(aviso, sizeof aviso, "Cupom %06d cancelado na reinicialização",
                      static_cast<int>(cancelado.lNumeroCupom));
        m_avisoReinicio = aviso;
        // A coupon the sale gave up was said on the tape: its end is too.
        if (m_cupomDeixado) m_tela.AdicionaLinhaLista(aviso);
        m_tela.SetTexto(ctl::Mensagem, m_avisoReinicio);
    } else if (m_cupomDeixado) {
        // A coupon the sale gave up is still refused: it stays the
        // restart's, as the mirror holds it (with the item the printer
        // was found to hold), and the next sale waits for it.
        GravaCupomTudo();
        ApagaCupomItemPendente();
        ApagaCupomCancelamentoPendente();
        EsvaziaVenda();
        RetomaVendaSeguinte(seguinte);
        const std::string aviso = TextoCupomDeixado(cancelado.lNumeroCupom);
        m_avisoCupomDeixado = aviso;
        m_tela.SetTexto(ctl::Mensagem, aviso);
        return false;
    }
    return true;
}

EReinicioCupom CVendaroFormViewLogica::ReiniciaCupom() {
    bool aberto = false;
    if (!PerguntaCupomAberto(aberto) || !RetomaFechamentoPendente())
        return m_ultimoReinicio = EReinicioCupom::PerguntaFalhou;
    m_tentativasReinicio = 0;
    m_ultimoReinicio = EReinicioCupom::Feito;
    const SVendaSeguinte seguinte = GuardaVendaSeguinte();
    m_venda.cupomAberto = aberto;
    if (aberto && (!LeCupomAberto(seguinte) || !CancelaCupomAberto(seguinte)))
        return m_ultimoReinicio = EReinicioCupom::PerguntaFalhou;
    m_cupomDeixado = false;
    GravaCupomTudo();
    // Kept, the pending item (or cancellation) is in the item list just
    // saved; else it never reached the printer, or belongs to a coupon no
    // longer open.
    ApagaCupomItemPendente();
    ApagaCupomCancelamentoPendente();
    return EReinicioCupom::Feito;
}

namespace {

constexpr const char* kSecaoRelatorio = "RelatorioGerencial";
constexpr const char* kValorRelatorio = "Aberto";

}  // namespace

bool MarcaRelatorioGerencial() { return GetProfileIntA(kSecaoRelatorio, kValorRelatorio, 0) != 0; }

void GravaMarcaRelatorioGerencial(bool aberto) { WriteProfileInt(kSecaoRelatorio, kValorRelatorio, aberto ? 1 : 0); }

void CVendaroFormViewLogica::FechaRelatorioInterrompido() {
    if (!MarcaRelatorioGerencial()) return;
    if (!::VerificaImpressoraLigada()) return;   // the printer does not answer: the next start tries again
    // Killed before the report opened or after it closed, there is none to
    // close and the printer refuses: either way no report is left open.
    ::FechaRelatorioGerencial();
    GravaMarcaRelatorioGerencial(false);
}

bool CVendaroFormViewLogica::ConcluiFechamentoPendente(bool adiaLimpeza) {
    // A closing this till finished leaves nothing to resume: its record is
    // its own, cleared with the next commit.
    if (m_venda.limpezaDevida) {
        if (!adiaLimpeza) ConcluiLimpezaDevida();
    } else if (!m_vizinhos.RetomaFechamentoInterrompido()) {
        m_fechamentoPendente = true;
        return false;
    }
    m_fechamentoPendente = false;
    if (m_tefAdiado) {
        if (!m_vizinhos.VerificaTEFPendente()) {
            MessageBoxA(nullptr,
                        "O Gerenciador Padrão de TEF não responde e há uma transação pendente.\n\nNenhum cupom será "
                        "aberto até que ela seja resolvida.",
                        kLegendaDuplano, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        m_tefAdiado = false;
    }
    // The restart the printer's silence put off at the start: a coupon a
    // killed run left open is cancelled and stored first, never sold into.
    if (m_ultimoReinicio == EReinicioCupom::PerguntaFalhou) {
        RepeteReinicioAdiado();
        if (m_ultimoReinicio == EReinicioCupom::PerguntaFalhou) return false;
    }
    return true;
}

void CVendaroFormViewLogica::RepeteReinicioAdiado() {
    if (m_ultimoReinicio != EReinicioCupom::PerguntaFalhou) return;
    ReiniciaCupom();
    if (m_ultimoReinicio != EReinicioCupom::Feito || !m_appInfo.EmpresaAberta()) return;
    // As at the start: a pre-sale a killed run took before its coupon named
    // it is given back (else the next take's record would replace its own,
    // and it would stay taken with no coupon).
    const std::string aviso = m_vendaPreVenda.DevolvePreVendaTomada();
    if (aviso.empty()) return;
    m_avisoReinicio = m_avisoReinicio.empty() ? aviso : m_avisoReinicio + "; " + aviso;
    m_tela.SetTexto(ctl::Mensagem, m_avisoReinicio);
}

bool CVendaroFormViewLogica::DecideItemPendente() {
    REG_DPL_CX_CI pendente{};
    if (!LeCupomItemPendente(pendente)) return true;
    WORD ultimo = 0;
    if (!m_impressora.UltimoItemVendido(ultimo)) return false;
    if (ultimo <= m_venda.itens.size()) return true;
    // The printer sold it: its total is what the printer's subtotal holds
    // beyond the items already in the list (as the printer layer measures an
    // item); the figure written ahead stands when the subtotal is not read.
    REG_DPL_CX_CC antes = m_venda.cupom;
    ::CalculaTotalCupom(antes, m_venda.itens);
    CY subtotal{};
    if (m_impressora.SubTotal(subtotal) && subtotal.int64 >= antes.vValorTotal) {
        // One item ahead with the subtotal unmoved though the item is worth
        // something: the printer printed it and took it off again (a
        // discount it refused after the item).
        if (ultimo == m_venda.itens.size() + 1 && subtotal.int64 == antes.vValorTotal && pendente.vValorFinalVenda > 0)
            pendente = ItemTiradoPelaImpressora(pendente);
        else
            pendente.vValorFinalVenda = subtotal.int64 - antes.vValorTotal;
    }
    AdicionaItemCupom(pendente);
    return true;
}

bool CVendaroFormViewLogica::DecideCancelamentoPendente() {
    const uint16_t numero = LeCupomCancelamentoPendente();
    if (numero < 1 || numero > m_venda.itens.size()) return true;
    REG_DPL_CX_CI& item = m_venda.itens[numero - 1U];
    if (item.cCancelado > 0 || item.vValorFinalVenda == 0) return true;
    CY subtotal{};
    if (!m_impressora.SubTotal(subtotal)) return false;
    REG_DPL_CX_CC lista = m_venda.cupom;
    ::CalculaTotalCupom(lista, m_venda.itens);
    if (subtotal.int64 == lista.vValorTotal - item.vValorFinalVenda) {
        item.cCancelado = 1;
        CalculaTotalCupom();
    }
    return true;
}
