#pragma once
// The suite's file edit (CZTArquivoEdit): an edit with a browse button that
// holds a file or folder name. Its Qt-free part (CZTArquivoEditLogica) keeps
// the settings, checks the text and remembers the last accepted location
// under a label in the program's profile (section "UltimoLocal").
//
//   Inicializa(empresa, U, L)      the session the control works for
//   SetTipo(1)                     1: output (no other kind is used yet)
//   SetSelecionarDiretorio(true)   folder mode: the text names a folder
//   SetConsistirSeExiste(true)     only an existing file or folder is accepted
//   SetDiretorioPadrao(texto)      the text shown when nothing is remembered
//   SetSalvarUltimoLocal(true, r)  an accepted text is remembered under r and
//                                  shown again next time
#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <string>

class QToolButton;

class CZTArquivoEditLogica {
public:
    void Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao);
    void SetTipo(int tipo) { m_tipo = tipo; }
    void SetSelecionarDiretorio(bool diretorio) { m_diretorio = diretorio; }
    bool GetSelecionarDiretorio() const { return m_diretorio; }
    void SetConsistirSeExiste(bool consistir) { m_consistir = consistir; }
    void SetDiretorioPadrao(const std::string& padrao) { m_padrao = padrao; }
    void SetSalvarUltimoLocal(bool salvar, const std::string& rotulo);

    // The text to show first: the remembered location, else the default.
    std::string TextoInicial() const;
    // True when `texto` may be used: not empty and, when checked, naming an
    // existing folder (folder mode) or file. An accepted text is remembered
    // when so configured.
    bool Consiste(const std::string& texto);

private:
    std::string m_empresa;
    uint16_t m_usuario = 0;
    int32_t m_sessao = 0;
    int m_tipo = 0;
    bool m_diretorio = false;
    bool m_consistir = false;
    std::string m_padrao;
    bool m_salvar = false;
    std::string m_rotulo;
};

// "Diretório inválido ou inexistente." / "Arquivo inválido ou inexistente.",
// the box of a refused text.
std::string TextoArquivoRecusado(bool diretorio);

class CZTArquivoEdit : public QWidget, public CZTArquivoEditLogica {
public:
    explicit CZTArquivoEdit(QWidget* pai = nullptr);
    // Shows TextoInicial(); call after the settings.
    void Prepara();
    // The text (CP1252) and its check; a refusal shows its box and gives the
    // edit the focus.
    std::string Texto() const;
    void SetTexto(const std::string& texto);
    bool ConsisteTexto();
    QLineEdit* Edit() const { return m_edit; }
    QToolButton* Botao() const { return m_botao; }

private:
    void Procura();
    QLineEdit* m_edit;
    QToolButton* m_botao;
};
