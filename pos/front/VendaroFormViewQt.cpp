#include <QVBoxLayout>
#include <sys/stat.h>

#include "pos/front/DibWnd.h"
#include "pos/front/VendaroApp.h"
#include "pos/front/VendaroFormView.h"

CVendaroFormView::CVendaroFormView(QWidget* pai) : QWidget(pai) {
    auto* leiaute = new QVBoxLayout(this);
    m_controle1031 = new QWidget(this);
    m_controle1031->setObjectName(QStringLiteral("1031"));
    m_controle1031->setMinimumSize(143, 78);
    leiaute->addWidget(m_controle1031);
    setEnabled(false);
}

void CVendaroFormView::HabilitaControles(bool habilita) { setEnabled(habilita); }

void CVendaroFormView::CarregaLogotipo(const std::string& empresa) {
    CVendaroApp* app = CVendaroApp::GetAtual();
    if (!app) return;
    const std::string caminho = CaminhoLogotipo(app->GetAppInfo()->GetDiretorioBase(), empresa);
    if (caminho.empty()) return;
    struct stat info {};
    if (stat(caminho.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return;
    if (!m_logotipo) {
        // The control takes the logo window's place, keeping its number.
        m_logotipo = new CDibWnd(m_controle1031);
        m_logotipo->setObjectName(QStringLiteral("1031"));
        m_controle1031->setObjectName(QString());
        auto* leiaute = new QVBoxLayout(m_controle1031);
        leiaute->setContentsMargins(0, 0, 0, 0);
        leiaute->addWidget(m_logotipo);
        m_logotipo->show();
    }
    m_logotipo->CarregaArquivo(caminho);
}
