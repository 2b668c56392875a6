// Dialog 109's window: the eight check boxes of group "Cadastros" and the
// buttons "Sincronizar" (1), "Marcar todos" (1304) and "Cancelar" (2).
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

#include "pos/front/VendaroSincroniza.h"

namespace {

// The window's own captions, UTF-16 (narrow literals are the system's code page).
const char16_t* const kTextosCaixas[8] = {u"Produtos",   u"Serviços",   u"Clientes",  u"Condições de Pagamentos",
                                          u"Formas de Pagamentos", u"Vendedores", u"Mensagens", u"Emissores"};

// Qt side of the dialog: CVendaroSincroniza reaches the check boxes through ITelaSincroniza by
// control number and never sees a widget. The window only forwards clicks and keeps no copy of the
// choices.
class CJanelaSincroniza : public QDialog, public ITelaSincroniza {
public:
    CJanelaSincroniza(CVendaroSincroniza& dialogo, QWidget* pai) : QDialog(pai), m_dialogo(dialogo) {
        setObjectName(QStringLiteral("109"));
        setWindowTitle(QStringLiteral(u"Tovra ECF Duplano - Sincronizar Informações"));
        auto* leiaute = new QVBoxLayout(this);
        leiaute->addWidget(new QLabel(QStringLiteral(u"Selecione somente os cadastros que deseja atualizar"), this));
        auto* grupo = new QGroupBox(QStringLiteral("Cadastros"), this);
        auto* caixas = new QVBoxLayout(grupo);
        for (int i = 0; i < 8; ++i) {
            // The caption and the control number share index i, so both arrays must keep the same
            // order: i = 6 pairs "Mensagens" with 1131.
            auto* caixa = new QCheckBox(QString::fromUtf16(kTextosCaixas[i]), grupo);
            caixa->setObjectName(QString::number(kCaixasSincroniza[i]));
            caixas->addWidget(caixa);
            m_caixas[kCaixasSincroniza[i]] = caixa;
        }
        leiaute->addWidget(grupo);
        auto* botoes = new QHBoxLayout;
        auto* ok = new QPushButton(QStringLiteral("Sincronizar"), this);
        ok->setObjectName(QStringLiteral("1"));
        ok->setDefault(true);
        auto* todos = new QPushButton(QStringLiteral("Marcar todos"), this);
        todos->setObjectName(QString::number(kBotaoMarcarTodos));
        // Push buttons in a QDialog are auto-default, so one with the focus would take Enter.
        // Turning that off keeps Enter on "Sincronizar".
        todos->setAutoDefault(false);
        auto* cancela = new QPushButton(QStringLiteral("Cancelar"), this);
        cancela->setObjectName(QStringLiteral("2"));
        cancela->setAutoDefault(false);
        botoes->addWidget(ok);
        botoes->addWidget(todos);
        botoes->addWidget(cancela);
        leiaute->addLayout(botoes);
        // OnOK reads the boxes through this window, so it runs before accept() ends the modal
        // loop.
        connect(ok, &QPushButton::clicked, this, [this] {
            m_dialogo.OnOK(*this);
            accept();
        });
        connect(todos, &QPushButton::clicked, this, [this] { m_dialogo.OnMarcarTodos(*this); });
        // Leaves without calling OnOK, so the ticks are dropped with the window.
        connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
        // Comes last because OnInitDialog may call Marcado and Marca, which need m_caixas filled.
        m_dialogo.OnInitDialog(*this);
    }

    bool Marcado(int controle) override {
        const auto it = m_caixas.find(controle);
        // A control number with no box reads as unmarked.
        return it != m_caixas.end() && it->second->isChecked();
    }
    void Marca(int controle, bool marcado) override {
        const auto it = m_caixas.find(controle);
        if (it != m_caixas.end()) it->second->setChecked(marcado);
    }

private:
    CVendaroSincroniza& m_dialogo;
    // Lookup only: the group box is the Qt parent and deletes the check boxes.
    std::map<int, QCheckBox*> m_caixas;
};

}  // namespace

// Blocks until the window closes. True means OnOK has already run on dialogo, which must outlive
// the call because the window holds a reference to it.
bool ExecutaSincronizaQt(CVendaroSincroniza& dialogo, QWidget* pai) {
    CJanelaSincroniza janela(dialogo, pai);
    return janela.exec() == QDialog::Accepted;
}
