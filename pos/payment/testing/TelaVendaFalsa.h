#pragma once
// A sales screen for the payment logic's tests: keeps the sale in memory and
// records every call as one line ("RegistraLogCOO 7", "ExibeTextoOperadorTEF
// 7000 texto") in the order made. Dialog answers are set beforehand.
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "pos/payment/IVendaroTelaVenda.h"

class CTelaVendaFalsa : public IVendaroTelaVenda {
public:
    std::vector<std::string> Chamadas() const;
    // The calls whose line begins with `nome`.
    std::vector<std::string> Chamadas(const std::string& nome) const;

    // Dialog answers.
    bool respostaDialogo = true;
    int32_t administradora = 0;
    BYTE creditoDebito = 0;
    std::string banco, agencia, conta, compensacao, numeroCheque, valorAuxiliar;
    // When not empty, the auxiliary control dialogs answer from here in turn
    // (confirmed?, value typed) instead of respostaDialogo/valorAuxiliar; the
    // values they proposed are kept in valoresPropostos.
    std::vector<std::pair<bool, std::string>> respostasAuxiliar;
    std::vector<std::string> valoresPropostos;
    int32_t codigoUsuario = 0;
    bool permissao = true;
    bool servico = false;

    HWND GetJanela() override { return nullptr; }
    CVendaEmCurso& GetVenda() override { return m_venda; }
    const std::string& GetQuebraLinha() const override { return m_quebra; }
    std::string GetMD5ListaProgramas() override { return {}; }

    void GravaCupomCabecalho() override { Registra("GravaCupomCabecalho"); }
    void GravaCupomItens() override { Registra("GravaCupomItens"); }
    void GravaCupomParcelas() override { Registra("GravaCupomParcelas"); }
    void GravaCupomCheques() override { Registra("GravaCupomCheques"); }
    void GravaCupomFitaDetalhe() override { Registra("GravaCupomFitaDetalhe"); }
    void RegistraLogCOO(WORD tipo) override { Registra("RegistraLogCOO " + std::to_string(tipo)); }
    void AcumulaLinhaFita(const std::string& texto) override { Registra("AcumulaLinhaFita " + texto); }
    void DescarregaLinhasFita() override { Registra("DescarregaLinhasFita"); }
    void AdicionaLinhaFitaDetalhe(const std::string& texto) override { Registra("AdicionaLinhaFitaDetalhe " + texto); }
    void ExibeLimiteCredito() override { Registra("ExibeLimiteCredito"); }
    void HabilitaControles(bool habilita, int) override { Registra(std::string("HabilitaControles ") + (habilita ? "1" : "0")); }
    bool VerificaServico() override { Registra("VerificaServico"); return servico; }
    void LimpaCamposItem(bool modoProduto) override { Registra(std::string("LimpaCamposItem ") + (modoProduto ? "1" : "0")); }
    bool VerificaPermissaoUsuario(int32_t direito) override {
        Registra("VerificaPermissaoUsuario " + std::to_string(direito));
        return permissao;
    }
    void CancelaItemCupom(WORD item) override { Registra("CancelaItemCupom " + std::to_string(item)); }
    void OnLimparTela() override { Registra("OnLimparTela"); }
    // Empties the sale as the screen does, on `controle`'s defaults.
    void EsvaziaVenda() override {
        Registra("EsvaziaVenda");
        m_venda.Esvazia(controle);
    }
    void TelaCaixaLivre() override { Registra("TelaCaixaLivre"); }
    REG_DPL_CONTROLE controle{};
    void OnKillFocusTabPrecoProduto() override { Registra("OnKillFocusTabPrecoProduto"); }

    std::string GetTextoControle(int controle) override;
    void SetTextoControle(int controle, const std::string& texto) override;
    void HabilitaControle(int controle, bool habilita) override;
    void MostraControle(int controle, bool mostra) override;
    void FocaControle(int controle) override;

    bool SolicitaOperadora(int32_t& adm, BYTE& cd) override;
    bool LeCheques(std::string& b, std::string& a, std::string& c, std::string& comp, std::string& n) override;
    bool ControleAuxiliar(const std::string& rotulo, const std::string& inicial, std::string& valor) override;
    bool Autorizacao(int32_t& codigo) override;

    // The progress steps are kept apart from the calls (the closing's call
    // lines stay what they were): each text shown, and "fim" for each closing.
    std::vector<std::string> progresso;
    void Progresso(const std::string& passo) override { progresso.push_back(passo); }
    void FimProgresso() override { progresso.push_back("fim"); }

    void ExibeTextoOperadorTEF(const std::string& texto, DWORD ms) override {
        Registra("ExibeTextoOperadorTEF " + std::to_string(ms) + " " + texto);
    }

    // Coupon cancellation.
    void SetPosicaoControle(int controle, int32_t posicao) override {
        Registra("SetPosicaoControle " + std::to_string(controle) + " " + std::to_string(posicao));
    }
    void CarregaDadosECF() override { Registra("CarregaDadosECF"); }

private:
    void Registra(const std::string& chamada);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_chamadas;
    std::map<int, std::string> m_textos;
    CVendaEmCurso m_venda;
    std::string m_quebra = "\n\r";
};
