#pragma once
// CZTEditMascara: the suite's masked edit. A mask character '1' takes a
// digit, 'A' a letter, 'X' any character; every other character of the mask
// stands in the text as it is ("111.111.111-11"). text() gives what was typed
// with the mask's own characters. The edit shows no message of its own while
// SetMostrarMensagem(false) is in force. A click past what was typed puts the
// cursor right after it (where the typing goes on), never among the blanks.
#include <QLineEdit>
#include <string>

class CZTEditMascara : public QLineEdit {
public:
    explicit CZTEditMascara(QWidget* pai = nullptr);

    void SetMascara(const std::string& mascara);
    const std::string& GetMascara() const { return m_mascara; }
    void SetMostrarMensagem(bool mostrar) { m_mostrarMensagem = mostrar; }
    bool GetMostrarMensagem() const { return m_mostrarMensagem; }

    // The Qt input mask that stands for a suite mask.
    static QString MascaraQt(const std::string& mascara);

protected:
    void mousePressEvent(QMouseEvent* evento) override;

private:
    // The position right after the last character typed (0 when none).
    int FimDigitado() const;
    std::string m_mascara;
    bool m_mostrarMensagem = true;
};
