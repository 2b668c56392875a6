/*
 * Keeps a window's controls at a fixed distance from the edges they are anchored to. An event
 * filter on the window calls Redimensiona at each resize, which moves every recorded rectangle by
 * the change since the last client area. Rectangles are held in the window's coordinates, so
 * Inicializa must have set the window before controls are added.
 */
#include "foundation/ui/qt/ZTDlgAnchors.h"

#include <QEvent>
#include <QWidget>

#include "foundation/ui/qt/IdControle.h"

CZTDlgAnchors::CZTDlgAnchors(QWidget* janela) { Inicializa(janela); }

CZTDlgAnchors::~CZTDlgAnchors() {
    if (m_janela) m_janela->removeEventFilter(this);
}

void CZTDlgAnchors::Inicializa(QWidget* janela) {
    if (m_janela) m_janela->removeEventFilter(this);
    m_janela = janela;
    m_ultimoCliente = janela ? janela->rect() : QRect();
    if (janela) janela->installEventFilter(this);
}

void CZTDlgAnchors::Registra(QWidget* controle, int32_t idControle, int32_t ancoras) {
    if (!controle || !m_janela) return;
    for (auto& r : m_controles)
        if (r.janela == controle) {
            r.ancoras = ancoras;   // a control registered again keeps its recorded place
            return;
        }
    LAYOUT_CONTROLES registro;
    registro.idControle = idControle;
    registro.ancoras = ancoras;
    // Going through global coordinates gives the place within the window even for a control nested
    // in another widget.
    const QPoint canto = m_janela->mapFromGlobal(controle->mapToGlobal(QPoint(0, 0)));
    registro.retangulo = QRect(canto, controle->size());
    registro.janela = controle;
    m_controles.push_back(registro);
}

void CZTDlgAnchors::AdicionaControle(int32_t idControle, int32_t ancoras) {
    Registra(Controle(m_janela, idControle), idControle, ancoras);
}

void CZTDlgAnchors::AdicionaJanela(QWidget* janela, int32_t ancoras) { Registra(janela, 0, ancoras); }

// Everything added through AdicionaJanela carries number 0, so passing 0 removes all of those
// records.
void CZTDlgAnchors::RemoveControle(int32_t idControle) {
    std::erase_if(m_controles, [idControle](const LAYOUT_CONTROLES& r) { return r.idControle == idControle; });
}

void CZTDlgAnchors::Redimensiona() {
    if (!m_janela) return;
    const QRect cliente = m_janela->rect();
    const QRect& antigo = m_ultimoCliente;
    for (auto& r : m_controles) {
        const QRect& atual = r.retangulo;
        int esquerda = atual.left(), topo = atual.top();
        int direita = atual.left() + atual.width(), baixo = atual.top() + atual.height();
        const int antigoDireita = antigo.left() + antigo.width(), antigoBaixo = antigo.top() + antigo.height();
        const int clienteDireita = cliente.left() + cliente.width(), clienteBaixo = cliente.top() + cliente.height();
        if (r.ancoras & kBaixo) {
            // The distance to the edge is kept. If the window grows from 200 to 260, a control at
            // 150 with height 30 ends at 260 - (200 - 180) = 240. Anchored at the bottom alone it
            // moves to 210; with the top anchored too it stays at 150 and becomes 90 high.
            baixo = clienteBaixo - (antigoBaixo - (atual.top() + atual.height()));
            if (!(r.ancoras & kTopo)) topo = baixo - atual.height();
        }
        if (r.ancoras & kDireita) {
            direita = clienteDireita - (antigoDireita - (atual.left() + atual.width()));
            if (!(r.ancoras & kEsquerda)) esquerda = direita - atual.width();
        }
        const QRect novo(esquerda, topo, direita - esquerda, baixo - topo);
        if (novo == atual) continue;
        QWidget* controle = r.idControle != 0 ? Controle(m_janela, r.idControle) : r.janela.data();
        if (controle) {
            // setGeometry expects the parent's coordinates, so a nested control needs the
            // conversion.
            const QPoint destino = controle->parentWidget() && controle->parentWidget() != m_janela
                                       ? controle->parentWidget()->mapFrom(m_janela.data(), novo.topLeft())
                                       : novo.topLeft();
            controle->setGeometry(QRect(destino, novo.size()));
        }
        r.retangulo = novo;
    }
    // `antigo` refers to this member, so it may change only after the loop has finished.
    m_ultimoCliente = cliente;
    m_janela->update();
}

bool CZTDlgAnchors::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == m_janela && evento->type() == QEvent::Resize) Redimensiona();
    // Returning false lets the window handle the event as usual.
    return false;
}
