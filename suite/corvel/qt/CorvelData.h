#pragma once
// CZTEditData: the suite's date edit. Kind 0 holds a day ("dd/mm/aaaa"),
// kind 3 a month and year ("mm/aaaa"); the number it gives and takes is the
// foundation's day number (DMA) or month number (MA), 0 for an empty or
// impossible date.
#include <QLineEdit>
#include <cstdint>

class CZTEditData : public QLineEdit {
public:
    explicit CZTEditData(QWidget* pai = nullptr);

    void SetTipoData(int tipo);
    void SetHoje();   // today, or this month for kind 3
    uint16_t GetDataComoNumero() const;
    void SetDataComoNumero(uint16_t numero);

private:
    int m_tipo = 0;
};
