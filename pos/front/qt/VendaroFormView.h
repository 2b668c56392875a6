#pragma once
// The sales screen: form 101 with its controls named by their numbers, the
// logo window (control 1031, class "ZTDIBWND", created when the first logo
// is shown) and the tape list. What the screen does lives in
// CVendaroFormViewLogica; this class draws the form, implements the screen
// interface for it and forwards keys, buttons and size changes.
#include <QPixmap>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "pos/front/VendaroFormViewLogica.h"

class CControlesItemQt;
class CDibWnd;
class CZTEnter;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QTreeWidget;
class QLineEdit;
class QKeyEvent;

// The lookup edits of the form (customer, seller, pre-sale, price tables,
// product, service, grades): the suite's lookup controls (Rubesk), named by
// their control number; a plain edit for any other number.
QLineEdit* CriaControleBusca(int controle, QWidget* pai);
// The value edits (quantity, unit value, unit discount, totals, credit,
// subtotal): the suite's value controls (Corvel), 8 decimals for the unit
// value and discount.
QLineEdit* CriaControleValor(int controle, QWidget* pai);

// The picture of control 1029 (bitmap 156).
QPixmap CriaBitmap156();

class CVendaroFormView : public QWidget, public ITelaFormulario101 {
public:
    // With no application info the current application's is used; with no
    // printer, the default one. The neighbours are required (the program's or
    // a test's).
    CVendaroFormView(QWidget* pai, CZTAppInfo* appInfo, IVendaroVizinhos* vizinhos,
                     CImpressoraTela* impressora = nullptr);
    ~CVendaroFormView() override;

    // Shows the company's logo ("__ECFDPL-<code>-LOGOTIPO.BMP" in the base
    // folder); a missing or empty file, or a code that could leave the
    // folder, changes nothing.
    void CarregaLogotipo(const std::string& empresa);
    // Enables the screen's controls for an open company.
    void HabilitaControles(bool habilita);
    CDibWnd* Logotipo() const { return m_logotipo; }
    CVendaroFormViewLogica& Logica() { return *m_logica; }
    QWidget* Controle(int id) const;
    // Enter as Tab (control-record byte 1459 is 1), set at the start.
    CZTEnter* Enter() const { return m_enter.get(); }

    // The start of the screen (the wait and the end of the program are injected).
    void OnInitialUpdate(const CVendaroFormViewLogica::Espera& espera);

    // ITelaFormulario101
    void SetTexto(int controle, const std::string& texto) override;
    std::string GetTexto(int controle) override;
    void Habilita(int controle, bool habilita) override;
    void Mostra(int controle, bool mostra) override;
    void Foca(int controle) override;
    bool Marcado(int controle) override;
    void Marca(int controle, bool marcado) override;
    void SetValor(int controle, int64_t valor8, int casas) override;
    int64_t GetValor(int controle) override;
    int GetCasas(int controle) override;
    bool ValorLegivel(int controle) override;
    void SetModoDesconto(bool percentual) override;
    bool EmModoPercentual() override;
    void AdicionaLinhaLista(const std::string& texto) override;
    void LimpaLista() override;
    void SetFonteFita(int altura, int largura) override;
    void SetLarguraColunaFita(int largura) override;
    void SetEmpresaBusca(int controle, const std::string& empresa, int32_t usuario, int32_t sessao) override;
    void SetArquivosBusca(int controle, const std::vector<std::string>& arquivos) override;
    void SetValorBusca(int controle, const std::string& nome, int32_t valor) override;
    void SetPosicaoBusca(int controle, int32_t posicao) override;
    void SetFiltroPreVenda(const tagREG_FITLRO_JQ_APLPS& filtro) override;
    void SetUtilizarF6(int controle, bool utilizar) override;
    // Enter as Tab on or off (the Enter-as-Tab object is made on first use).
    void SetEnterComoTab(bool ligado) override;
    // Supervisor authorisation: dialog 124 over the record (VendaroDialogosQt.cpp).
    bool ExecutaAutorizacao(REG_DPL_CONTROLE& registro, uint16_t& codigo) override;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    // The form's controls, their layout and their signals, in these steps.
    void Monta();
    QLabel* MontaFitaESubTotal();
    QHBoxLayout* DispoeForm(QGridLayout* grade, QLabel* figura);
    void MontaCampos(QHBoxLayout* campos);
    void MontaBotoes(QGridLayout* grade);
    void LigaCampos();
    void Registra(int id, QWidget* w);
    // The text colours of the subtotal, item total, discount, message line
    // and the customer's credit fields (red above zero, else blue).
    void AplicaCores();
    // Leaving a field of the item area runs its entry handler.
    void SaiuDoCampo(int controle);
    // Before a key that sells (or, with `recusaSemRegistro` false, opens the
    // scale's sale) in lookup field `alvo`: its typed text resolved and the
    // field left as Tab leaves it; false, with the operator told, when the
    // typed code names no record (nothing is sold).
    bool ResolveCampoAntesDeVender(QObject* alvo, bool recusaSemRegistro);
    // The quantity field, when it holds the focus, with its text wholly selected.
    void SelecionaQuantidadeComFoco();
    // The shown, enabled caption (of a field) or button whose "&" letter the
    // key is (Alt and the letter); null for any other key.
    QWidget* DonoDaLetra(const QKeyEvent& tecla) const;
    // What the letter does: a caption's reaches its field (unless greyed), a
    // button's or radio's clicks it.
    void AcionaLetra(QWidget* dono);

    std::unique_ptr<CImpressoraTela> m_impressoraPropria;
    std::unique_ptr<CZTAppInfo> m_appInfoProprio;
    std::unique_ptr<CVendaroFormViewLogica> m_logica;
    std::unique_ptr<CZTEnter> m_enter;
    std::unique_ptr<CControlesItemQt> m_controlesItem;
    bool m_saindoDoCampo = false;
    std::map<int, QWidget*> m_controles;
    bool m_gravandoValor = false;
    QWidget* m_controle1031 = nullptr;
    CDibWnd* m_logotipo = nullptr;
    QTreeWidget* m_fita = nullptr;
};
