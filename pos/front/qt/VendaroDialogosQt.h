#pragma once
// The sales screen's prompt dialogs: supervisor authorisation (124),
// auxiliary control value (126), cheque line (110), card administrator (130)
// and the consumer (112). Controls carry their numbers as objectName; the
// decisions are in VendaroDialogos.h.
#include <QDialog>
#include <cstdint>
#include <string>

#include "contracts/local/RegistrosDPL.h"
#include "platform/win/WinTypes.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class CEditClienteDpl;
class CZTAppInfo;
class CZTEditMascara;

// Checks a user and password over the record it is given (a copy of the
// session record for an approval, the application's own only for the
// operator change).
class CVendaroAutorizacao : public QDialog {
public:
    CVendaroAutorizacao(QWidget* pai, REG_DPL_CONTROLE& registro);
    uint16_t GetCodigoUsuario() const { return m_codigo; }
    void accept() override;

private:
    REG_DPL_CONTROLE& m_registro;
    QLineEdit* m_usuario;
    QLineEdit* m_senha;
    QLabel* m_avisoCopiaLocal;
    uint16_t m_codigo = 0;
};

class CVendaroControleAuxiliar : public QDialog {
public:
    explicit CVendaroControleAuxiliar(QWidget* pai = nullptr);
    void SetRotuloValor(const std::string& rotulo, const std::string& valor);
    std::string GetValor() const { return m_valor; }
    void accept() override;

private:
    QLabel* m_rotulo;
    QLineEdit* m_edit;
    std::string m_valor;
};

class CVendaroLeCheques : public QDialog {
public:
    explicit CVendaroLeCheques(QWidget* pai = nullptr);
    bool GetDadosCheque(std::string& banco, std::string& agencia, std::string& conta, std::string& compensacao,
                        std::string& numero) const;
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    QLineEdit* m_linha;
    std::string m_banco, m_agencia, m_conta, m_compensacao, m_numero;
};

// Can only be left with an administrator found among the customers. The
// administrator field is the customers' lookup of the open company (file 14),
// showing the name it finds in 1297, without F6.
class CVendaroSolicitaOperadora : public QDialog {
public:
    CVendaroSolicitaOperadora(QWidget* pai, const CZTAppInfo& app);
    bool GetAdministradora(int32_t& ponteiro, BYTE& escolha) const;
    void accept() override;
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    std::string m_empresa;
    CEditClienteDpl* m_administradora;
    QRadioButton* m_credito;
    QRadioButton* m_debito;
    int32_t m_ponteiro = 0;
    BYTE m_escolha = 0;
};

class CVendaroConsumidor : public QDialog {
public:
    explicit CVendaroConsumidor(QWidget* pai = nullptr);
    void SetNomeObrigatorio(BYTE obrigatorio) { m_nomeObrigatorio = obrigatorio; }
    void SetDocumento(void* documento) { m_documento = documento; }
    BYTE GetJuridica() const { return m_juridica; }
    std::string GetCPF_CNPJ() const { return m_cpfCnpj; }
    std::string GetNome() const { return m_nome; }
    std::string GetEndereco() const { return m_endereco; }
    void accept() override;

private:
    void AplicaTipo(bool mudanca);

    QComboBox* m_tipo;
    CZTEditMascara* m_cpf;
    QLabel* m_rotuloCpf;
    QLabel* m_rotuloNome;
    QLineEdit* m_nomeEdit;
    QLineEdit* m_enderecoEdit;
    BYTE m_juridica = 0;
    BYTE m_nomeObrigatorio = 0;
    void* m_documento = nullptr;
    std::string m_cpfCnpj, m_nome, m_endereco;
};
