#pragma once
// The sales screen as the payment sees it: IVendaroTelaVenda over the
// screen's logic. Within a payment operation (COperacaoPagamento, which may
// nest) the payment edits a copy of the sale in progress (GetVenda); every
// save, tape line or enabling it asks for, and the end of the outermost
// operation, hands the copy back to the screen first. Outside an operation
// GetVenda gives a fresh copy and nothing is handed back, so a stale copy
// never overwrites the screen's sale.
//
// The four payment dialogs run through SDialogosPagamento (the Qt dialogs
// unless SetDialogos gives others).
#include <string>
#include <utility>

#include "pos/app/DialogosPagamento.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/payment/IVendaroTelaVenda.h"

class CTelaVendaAdaptador : public IVendaroTelaVenda {
public:
    CTelaVendaAdaptador(CVendaroFormViewLogica& tela, HWND janela = nullptr)
        : m_tela(tela), m_janela(janela), m_dialogos(DialogosPagamentoQt(janela, tela.AppInfo())) {}

    // Replaces how the four dialogs run (a runner left empty answers cancelled).
    void SetDialogos(SDialogosPagamento dialogos) { m_dialogos = std::move(dialogos); }

    // A payment operation begins (the outermost copies the screen's sale)
    // and ends (the outermost hands the copy back).
    void Entra();
    void Sai();

    HWND GetJanela() override { return m_janela; }
    CVendaEmCurso& GetVenda() override;
    const std::string& GetQuebraLinha() const override { return m_tela.QuebraLinha(); }
    std::string GetMD5ListaProgramas() override;

    void GravaCupomCabecalho() override;
    void GravaCupomItens() override;
    void GravaCupomParcelas() override;
    void GravaCupomCheques() override;
    void GravaCupomFitaDetalhe() override;

    void RegistraLogCOO(WORD tipoDocumento) override;

    void AcumulaLinhaFita(const std::string& texto) override { m_tela.AcumulaLinhaFita(texto); }
    void DescarregaLinhasFita() override;
    void AdicionaLinhaFitaDetalhe(const std::string& texto) override;

    void ExibeLimiteCredito() override;
    void HabilitaControles(bool habilita, int reservado) override;
    bool VerificaServico() override { return m_tela.VerificaServico(); }
    void LimpaCamposItem(bool modoProduto) override { m_tela.LimpaCamposItem(modoProduto); }
    bool VerificaPermissaoUsuario(int32_t direito) override;
    void CancelaItemCupom(WORD item) override;
    void OnLimparTela() override;
    void OnKillFocusTabPrecoProduto() override;

    std::string GetTextoControle(int controle) override { return m_tela.Tela().GetTexto(controle); }
    void SetTextoControle(int controle, const std::string& texto) override { m_tela.Tela().SetTexto(controle, texto); }
    void HabilitaControle(int controle, bool habilita) override { m_tela.Tela().Habilita(controle, habilita); }
    void MostraControle(int controle, bool mostra) override { m_tela.Tela().Mostra(controle, mostra); }
    void FocaControle(int controle) override { m_tela.Tela().Foca(controle); }

    bool SolicitaOperadora(int32_t& administradora, BYTE& creditoDebito) override;
    bool LeCheques(std::string& banco, std::string& agencia, std::string& conta, std::string& compensacao,
                   std::string& numeroCheque) override;
    bool ControleAuxiliar(const std::string& rotulo, const std::string& valorInicial, std::string& valor) override;
    bool Autorizacao(int32_t& codigoUsuario) override;

    void ExibeTextoOperadorTEF(const std::string& texto, DWORD milissegundos) override;

    void SetPosicaoControle(int controle, int32_t posicao) override { m_tela.Tela().SetPosicaoBusca(controle, posicao); }
    void CarregaDadosECF() override;

private:
    void CarregaVenda();
    void DevolveVenda();
    // Within an operation: the payment's copy back to the screen.
    void Sincroniza();

    CVendaroFormViewLogica& m_tela;
    HWND m_janela;
    SDialogosPagamento m_dialogos;
    CVendaEmCurso m_venda;
    int m_operacoes = 0;
};

// One payment operation: the sale is copied for the payment at its start and
// handed back to the screen at its end.
class COperacaoPagamento {
public:
    explicit COperacaoPagamento(CTelaVendaAdaptador& adaptador) : m_adaptador(adaptador) { adaptador.Entra(); }
    ~COperacaoPagamento() { m_adaptador.Sai(); }
    COperacaoPagamento(const COperacaoPagamento&) = delete;
    COperacaoPagamento& operator=(const COperacaoPagamento&) = delete;

private:
    CTelaVendaAdaptador& m_adaptador;
};
