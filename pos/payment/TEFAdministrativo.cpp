/*
 * Lets the operator pick a card network and runs the TEF manager's administrative transaction on a
 * worker thread. OnInitDialog sets the radios, then OnOK asks its questions, checks that the
 * manager is active, wires a client to a screen proxy and starts the worker. While it runs, screen
 * calls and message boxes go through the window's blocking queue, and the operator's texts are
 * posted without waiting. The end message brings control back to OnMensagemTEF, which joins the
 * thread, takes the wiring down in reverse and closes the dialog. The running flag and the saved
 * message box backend tie these steps together.
 */
#include "pos/payment/TEFAdministrativo.h"

#include <type_traits>

#include "platform/win/MessageBox.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/TextosTEF.h"
#include "pos/payment/tef/VendaroTEF.h"
#include "printer/core/Lumeta.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"

// Maps the setting to the radio marked at opening and the radios the user may choose; the marked
// one is also in the enabled list. Setting 6, for example, marks Cielo and enables Cielo and
// Hipercard. An unlisted setting gives 0 and an empty list, so nothing is marked or enabled.
SRadiosTEF RadiosTEFAdministrativo(BYTE moduloTEF) {
    switch (moduloTEF) {
    case 1: return {kRadioCielo, {kRadioCielo}};
    case 2: return {kRadioTecban, {kRadioTecban}};
    case 3: return {kRadioHipercard, {kRadioHipercard}};
    case 4: return {kRadioCielo, {kRadioCielo, kRadioTecban, kRadioHipercard}};
    case 5: return {kRadioCielo, {kRadioCielo, kRadioTecban}};
    case 6: return {kRadioCielo, {kRadioCielo, kRadioHipercard}};
    case 7: return {kRadioTecban, {kRadioTecban, kRadioHipercard}};
    default: return {};
    }
}

// The sales screen as the worker's client sees it: every call runs on the
// user-interface thread; the manager's text goes to the dialog as message 1.
class CTEFAdministrativo::CTelaDoTrabalhador : public IVendaroTelaVenda {
public:
    // The window handle and the line break are copied here, while OnOK still runs on the
    // user-interface thread. GetJanela and GetQuebraLinha can then answer the worker from the
    // copies without a trip through the queue.
    CTelaDoTrabalhador(IJanelaTEFAdministrativo& janela, IVendaroTelaVenda& tela)
        : m_janela(janela), m_tela(tela), m_hJanela(janela.GetJanela()), m_quebra(tela.GetQuebraLinha()) {}

private:
    void Faz(const std::function<void()>& f) { m_janela.Fila().Executa(f); }
    // Runs f on the user-interface thread and hands its result back to the worker. The locals
    // captured by reference stay valid because Executa returns only after the task has run.
    template <class F>
    decltype(auto) Na(F f) {
        using R = decltype(f());
        // A reference cannot be declared empty and bound later, so its address is carried across
        // and turned back into a reference on return.
        if constexpr (std::is_reference_v<R>) {
            std::remove_reference_t<R>* r = nullptr;
            Faz([&] { r = &f(); });
            return static_cast<R>(*r);
        } else {
            // The result is assigned inside the task, so R must be default constructible.
            R r{};
            Faz([&] { r = f(); });
            return r;
        }
    }


public:

    HWND GetJanela() override { return m_hJanela; }
    // The explicit return type keeps the reference; without it the lambda would return by value
    // and the caller would get a copy of the sale instead of the sale itself.
    CVendaEmCurso& GetVenda() override { return Na([&]() -> CVendaEmCurso& { return m_tela.GetVenda(); }); }
    const std::string& GetQuebraLinha() const override { return m_quebra; }
    std::string GetMD5ListaProgramas() override { return Na([&] { return m_tela.GetMD5ListaProgramas(); }); }
    void GravaCupomCabecalho() override { Faz([&] { m_tela.GravaCupomCabecalho(); }); }
    void GravaCupomItens() override { Faz([&] { m_tela.GravaCupomItens(); }); }
    void GravaCupomParcelas() override { Faz([&] { m_tela.GravaCupomParcelas(); }); }
    void GravaCupomCheques() override { Faz([&] { m_tela.GravaCupomCheques(); }); }
    void GravaCupomFitaDetalhe() override { Faz([&] { m_tela.GravaCupomFitaDetalhe(); }); }
    void RegistraLogCOO(WORD tipo) override { Faz([&] { m_tela.RegistraLogCOO(tipo); }); }
    void AcumulaLinhaFita(const std::string& t) override { Faz([&] { m_tela.AcumulaLinhaFita(t); }); }
    void DescarregaLinhasFita() override { Faz([&] { m_tela.DescarregaLinhasFita(); }); }
    void AdicionaLinhaFitaDetalhe(const std::string& t) override { Faz([&] { m_tela.AdicionaLinhaFitaDetalhe(t); }); }
    void ExibeLimiteCredito() override { Faz([&] { m_tela.ExibeLimiteCredito(); }); }
    void HabilitaControles(bool h, int r) override { Faz([&] { m_tela.HabilitaControles(h, r); }); }
    bool VerificaServico() override { return Na([&] { return m_tela.VerificaServico(); }); }
    void LimpaCamposItem(bool m) override { Faz([&] { m_tela.LimpaCamposItem(m); }); }
    bool VerificaPermissaoUsuario(int32_t d) override { return Na([&] { return m_tela.VerificaPermissaoUsuario(d); }); }
    void CancelaItemCupom(WORD i) override { Faz([&] { m_tela.CancelaItemCupom(i); }); }
    void OnLimparTela() override { Faz([&] { m_tela.OnLimparTela(); }); }
    void EsvaziaVenda() override { Faz([&] { m_tela.EsvaziaVenda(); }); }
    void TelaCaixaLivre() override { Faz([&] { m_tela.TelaCaixaLivre(); }); }
    void OnKillFocusTabPrecoProduto() override { Faz([&] { m_tela.OnKillFocusTabPrecoProduto(); }); }
    std::string GetTextoControle(int c) override { return Na([&] { return m_tela.GetTextoControle(c); }); }
    void SetTextoControle(int c, const std::string& t) override { Faz([&] { m_tela.SetTextoControle(c, t); }); }
    void HabilitaControle(int c, bool h) override { Faz([&] { m_tela.HabilitaControle(c, h); }); }
    void MostraControle(int c, bool m) override { Faz([&] { m_tela.MostraControle(c, m); }); }
    void FocaControle(int c) override { Faz([&] { m_tela.FocaControle(c); }); }
    // The output arguments are the worker's own variables. They are filled on the other thread and
    // can be read as soon as the blocking call returns.
    bool SolicitaOperadora(int32_t& a, BYTE& cd) override { return Na([&] { return m_tela.SolicitaOperadora(a, cd); }); }
    bool LeCheques(std::string& b, std::string& a, std::string& c, std::string& comp, std::string& n) override {
        return Na([&] { return m_tela.LeCheques(b, a, c, comp, n); });
    }
    bool ControleAuxiliar(const std::string& r, const std::string& i, std::string& v) override {
        return Na([&] { return m_tela.ControleAuxiliar(r, i, v); });
    }
    bool Autorizacao(int32_t& u) override { return Na([&] { return m_tela.Autorizacao(u); }); }
    void Progresso(const std::string& passo) override { Faz([&] { m_tela.Progresso(passo); }); }
    void FimProgresso() override { Faz([&] { m_tela.FimProgresso(); }); }
    // Posted instead of executed, so the worker goes on while the text is on display.
    // OnMensagemTEF shows it when the message arrives.
    void ExibeTextoOperadorTEF(const std::string& texto, DWORD milissegundos) override {
        m_janela.PostaMensagemTEF(1, texto, milissegundos);
    }
    void SetPosicaoControle(int c, int32_t p) override { Faz([&] { m_tela.SetPosicaoControle(c, p); }); }
    void CarregaDadosECF() override { Faz([&] { m_tela.CarregaDadosECF(); }); }

private:
    IJanelaTEFAdministrativo& m_janela;
    IVendaroTelaVenda& m_tela;
    HWND m_hJanela;
    std::string m_quebra;
};

// Message boxes asked from the worker are shown by the user-interface thread.
class CTEFAdministrativo::CCaixasNaInterface : public IMessageBoxBackend {
public:
    // Shares ownership of the earlier backend, which still draws the boxes; this class only
    // changes the thread they are drawn on.
    CCaixasNaInterface(std::shared_ptr<IMessageBoxBackend> anterior, IFilaInterface& fila)
        : m_anterior(std::move(anterior)), m_fila(fila) {}
    int Show(const std::string& texto, const std::string& titulo, UINT tipo) override {
        // The default answer for this kind of box is what the caller gets when there was no
        // earlier backend to ask.
        int resposta = DefaultMessageBoxAnswer(tipo);
        m_fila.Executa([&] {
            if (m_anterior) resposta = m_anterior->Show(texto, titulo, tipo);
        });
        return resposta;
    }

private:
    std::shared_ptr<IMessageBoxBackend> m_anterior;
    IFilaInterface& m_fila;
};

CTEFAdministrativo::CTEFAdministrativo(IJanelaTEFAdministrativo& janela, IVendaroTelaVenda& tela, BYTE moduloTEF,
                                       std::function<bool()> recebimentoContas)
    : m_janela(janela), m_tela(tela), m_moduloTEF(moduloTEF), m_recebimentoContas(std::move(recebimentoContas)) {}

CTEFAdministrativo::~CTEFAdministrativo() {
    // A std::thread destroyed while joinable ends the program, so the join comes before the
    // members go.
    if (m_trabalhador.joinable()) m_trabalhador.join();
    // The flag is still set only if the end message was not handled. The forwarding backend is
    // then still installed and refers to the window's queue, so the earlier one is put back.
    if (m_executando) SetMessageBoxBackend(m_caixasAnteriores);
}

void CTEFAdministrativo::OnInitDialog() {
    // All three radios are cleared first, so those the table leaves out end unmarked and disabled.
    for (int radio : {kRadioCielo, kRadioTecban, kRadioHipercard}) m_janela.DefineRadio(radio, false, false);
    const SRadiosTEF radios = RadiosTEFAdministrativo(m_moduloTEF);
    for (int radio : radios.habilitados) m_janela.DefineRadio(radio, radio == radios.selecionado, true);
}

void CTEFAdministrativo::OnOK() {
    // A second start would replace the client under the running worker and assign over a joinable
    // thread, which ends the program.
    if (m_executando) return;
    if (ZTConfirmacao("Deseja proceder com a chamada Administrativa TEF?",
                      "Tovra ECF - Duplano - Funções Administrativas") != IDYES)
        return;
    m_janela.HabilitaBotoes(false);
    // Network 1 holds when neither of the other two radios is marked, which includes the settings
    // that enable no radio at all.
    char modulo = 1;
    if (m_janela.RadioMarcado(kRadioTecban)) modulo = 2;
    if (m_janela.RadioMarcado(kRadioHipercard)) modulo = 3;

    // Asked for network 2 only. A yes replaces the administrative call: the bill payment runs
    // right here, no worker starts, and the dialog ends confirmed.
    if (modulo == 2 && ZTConfirmacao("Pagamento de Contas pelo BanriCompras", "Tovra ECF") == IDYES) {
        if (m_recebimentoContas) m_recebimentoContas();
        m_janela.Encerra(true);
        return;
    }
    // Checked before any client, backend or thread exists, so an inactive manager leaves nothing
    // to undo.
    if (!OnVerificaGP_TEF_Ativo(modulo)) {
        MessageBoxA(m_janela.GetJanela(), kGerenciadorInativo, kLegendaDuplano,
                    MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        m_janela.Encerra(false);
        return;
    }

    // The proxy comes before the client, which receives a plain pointer to it; the end message
    // destroys them in the opposite order.
    m_telaTrabalhador = std::make_unique<CTelaDoTrabalhador>(m_janela, m_tela);
    m_cliente = std::make_unique<CVendaroTEF>(m_telaTrabalhador.get(), modulo);
    IFilaInterface& fila = m_janela.Fila();
    m_cliente->DefineFilaInterface([&fila](const std::function<void()>& tarefa) { fila.Executa(tarefa); });
    // The current backend is saved before it is replaced, because the new one forwards to it and
    // the end message restores it.
    m_caixasAnteriores = GetMessageBoxBackend();
    SetMessageBoxBackend(std::make_shared<CCaixasNaInterface>(m_caixasAnteriores, fila));
    // Set before the thread starts, since the end message is honoured only while this flag is
    // true.
    m_executando = true;
    m_trabalhador = std::thread(&CTEFAdministrativo::ThreadAdministrativo, this);
}

void CTEFAdministrativo::ThreadAdministrativo(CTEFAdministrativo* dialogo) {
    dialogo->m_cliente->ExecutaAdministrativo();
    // The worker's last act. Nothing of the dialog is used after it, so the join on the other side
    // waits only for the thread to return.
    dialogo->m_janela.PostaMensagemTEF(2, std::string(), 0);
}

void CTEFAdministrativo::OnMensagemTEF(int wParam, const std::string& texto, DWORD milissegundos) {
    if (wParam == 1) {
        ExibeMensagem(texto, static_cast<WORD>(milissegundos));
    } else if (wParam == 2 && m_executando) {
        // The worker may still be returning when its message is handled, so it is joined before
        // the client it used is destroyed. The flag also makes a repeated end message do nothing.
        if (m_trabalhador.joinable()) m_trabalhador.join();
        m_cliente.reset();
        m_telaTrabalhador.reset();
        SetMessageBoxBackend(m_caixasAnteriores);
        m_caixasAnteriores.reset();
        m_executando = false;
        // Closing comes last, when the backend is restored and the dialog no longer counts as
        // running.
        m_janela.Encerra(true);
    }
}
