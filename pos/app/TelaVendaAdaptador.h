#pragma once
// The sales screen as the payment sees it: IVendaroTelaVenda over the
// screen's logic. The payment works on the screen's own sale in progress
// (GetVenda is CVendaroFormViewLogica::Venda, by reference): there is no copy
// to hand back, so what either side writes the other reads at once.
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

    HWND GetJanela() override { return m_janela; }
    CVendaEmCurso& GetVenda() override { return m_tela.Venda(); }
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
    void EsvaziaVenda() override { m_tela.EsvaziaVenda(); }
    void TelaCaixaLivre() override { m_tela.TelaCaixaLivre(); }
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

    void Progresso(const std::string& passo) override { m_tela.Progresso(passo); }
    void FimProgresso() override { m_tela.FimProgresso(); }
    void ExibeTextoOperadorTEF(const std::string& texto, DWORD milissegundos) override;

    void SetPosicaoControle(int controle, int32_t posicao) override { m_tela.Tela().SetPosicaoBusca(controle, posicao); }
    void CarregaDadosECF() override;

private:
    CVendaroFormViewLogica& m_tela;
    HWND m_janela;
    SDialogosPagamento m_dialogos;
};
