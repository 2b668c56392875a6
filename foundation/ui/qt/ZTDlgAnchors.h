#pragma once
// Keeps the controls of a resizable window at their distances from the edges
// they are anchored to, for windows laid out by position rather than by a Qt
// layout (the sales screen's form view).
#include <QObject>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <vector>

class QWidget;

class CZTDlgAnchors : public QObject {
public:
    enum Ancora : int32_t { kTopo = 1, kEsquerda = 2, kBaixo = 4, kDireita = 8 };

    struct LAYOUT_CONTROLES {
        int32_t idControle = 0;      // 0 for a window registered by pointer
        int32_t ancoras = 0;
        QRect retangulo;             // in the bound window's coordinates
        QPointer<QWidget> janela;
    };

    CZTDlgAnchors() = default;
    explicit CZTDlgAnchors(QWidget* janela);
    ~CZTDlgAnchors() override;

    // Binds the window and follows its resizes.
    virtual void Inicializa(QWidget* janela);
    virtual QWidget* GetJanela() const { return m_janela; }

    void AdicionaControle(int32_t idControle, int32_t ancoras);
    void AdicionaJanela(QWidget* janela, int32_t ancoras);
    void RemoveControle(int32_t idControle);
    void Redimensiona();

    const std::vector<LAYOUT_CONTROLES>& Controles() const { return m_controles; }

    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void Registra(QWidget* controle, int32_t idControle, int32_t ancoras);

    std::vector<LAYOUT_CONTROLES> m_controles;
    QPointer<QWidget> m_janela;
    QRect m_ultimoCliente;
};
