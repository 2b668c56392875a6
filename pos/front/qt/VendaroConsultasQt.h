#pragma once
// The windows of the query and document dialogs (VendaroConsultas.h): one
// modal dialog class that lays out the controls of resources 122, 127, 120,
// 114 and 111, carries each control's number as its objectName and forwards
// the notifications to the dialog's logic.
#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "pos/front/VendaroConsultas.h"

class CDialogoConsultaQt : public QDialog, public ITelaDialogo {
public:
    CDialogoConsultaQt(CVendaroDialogoLogica& logica, QWidget* pai = nullptr);
    // The control with number `id` (1 and 2 are OK and Cancel); null when
    // the dialog has none.
    QWidget* Controle(int id) const;

    void SetTexto(int controle, const std::string& texto) override;
    std::string GetTexto(int controle) override;
    void Habilita(int controle, bool habilita) override;
    void Foca(int controle) override;
    void CriaColunas(int lista, const std::vector<SColunaLista>& colunas) override;
    void LimpaLista(int lista) override;
    void AdicionaLinha(int lista, const std::vector<std::string>& celulas) override;
    void SelecionaLinha(int lista, int linha) override;
    void SetTipoData(int controle, int tipo) override;
    void SetData(int controle, WORD data) override;
    WORD GetData(int controle) override;
    void ConfiguraArquivo(int controle, const SConfigArquivo& config) override;
    bool ConsisteArquivo(int controle) override;
    void ConfiguraCliente(int controle, const std::string& empresa, uint16_t usuario, int32_t sessao,
                          const std::string& arquivo, int estatico) override;
    void SetPosicaoCliente(int controle, int32_t ponteiro) override;
    void Fecha(int resultado) override;

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    // F1 in the pending-coupon query: the context help of module "JQ".
    void keyPressEvent(QKeyEvent* evento) override;

private:
    template <class W>
    W* Cria(int id, QWidget* pai);
    void MontaConsMov();
    void MontaConsultaLog();
    void MontaCNFVinculado();
    void MontaSintegra();
    void MontaIntegraFT();
    void Botoes(const char* ok, const char* cancelar);

    CVendaroDialogoLogica& m_logica;
    std::map<int, QWidget*> m_controles;
    std::map<int, int> m_tiposData;
    std::map<int, std::vector<int>> m_recortadas;   // each list's cut text columns
    bool m_fechando = false;
};

// Runs a dialog modally over `pai`; the document's dialog runner.
int ExecutaDialogoConsulta(CVendaroDialogoLogica& logica, QWidget* pai = nullptr);
