#include <QPainter>
#include <QPalette>

#include "pos/front/qt/DibWnd.h"
#include "pos/front/qt/SuiteFrontQt.h"

CDibWnd::CDibWnd(QWidget* pai) : QWidget(pai) {
    setProperty("classe", kClasseDibWnd);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CDibWnd::CarregaArquivo(const std::string& caminho) {
    const bool carregou = m_bitmap.Carrega(caminho);
    m_caminho = carregou ? caminho : std::string();
    update();
    return carregou;
}

void CDibWnd::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    const QRect area = rect();
    const QColor fundo = m_corFundo == -1 ? palette().color(QPalette::Button)
                                          : QColor(static_cast<int>(m_corFundo & 0xFF),
                                                   static_cast<int>((m_corFundo >> 8) & 0xFF),
                                                   static_cast<int>((m_corFundo >> 16) & 0xFF));
    pintor.fillRect(area.adjusted(-1, -1, 1, 1), fundo);
    if (!m_bitmap.Carregado()) return;
    const int largura = m_bitmap.Largura();
    const int altura = m_bitmap.Altura() < 0 ? -m_bitmap.Altura() : m_bitmap.Altura();
    const PontoDib p = CentralizaDib(area.left(), area.top(), area.width(), area.height(), largura, altura);
    m_bitmap.RealizaPaleta(pintor);
    m_bitmap.Desenha(pintor, QRect(p.x, p.y, largura, altura), QRect(0, 0, largura, altura));
}
