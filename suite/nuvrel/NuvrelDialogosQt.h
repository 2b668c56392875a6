#pragma once
// libnuvrelqt.so: the utility library's Qt dialogs, loaded by name by
// libnuvrel.so when it first needs one (JQLDialogosQt). The period dialog is
// run through Corvel's dialog runner (ZTExecutaDialogo), so tests drive it
// without a modal loop.
//
// Controls (objectName): "PorData", "PorCOO" (range kind), "Tipo0".. (the
// kinds of file), "DataInicial", "DataFinal" (CZTEditData), "COOInicial",
// "COOFinal", "Pasta" (CZTArquivoEdit), "Marca" (check box), "OK", "Cancelar".
#include <QDialog>

#include "suite/nuvrel/NuvrelArquivoFiscal.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class CZTArquivoEdit;
class CZTEditData;

class CJQLPeriodoDlg : public QDialog {
public:
    CJQLPeriodoDlg(const SPedidoPeriodo& pedido, const SPeriodoFiscal& inicial, QWidget* pai = nullptr);
    // What was accepted (valid once the dialog ended with OK).
    const SPeriodoFiscal& Periodo() const { return m_periodo; }
    void accept() override;

private:
    SPeriodoFiscal Le() const;
    void AtualizaFaixa();
    QWidget* Campo(int campo) const;

    SPedidoPeriodo m_pedido;
    SPeriodoFiscal m_periodo;
    std::vector<QRadioButton*> m_tipos;
    QRadioButton* m_porData = nullptr;
    QRadioButton* m_porCOO = nullptr;
    CZTEditData* m_dataInicial = nullptr;
    CZTEditData* m_dataFinal = nullptr;
    QLineEdit* m_cooInicial = nullptr;
    QLineEdit* m_cooFinal = nullptr;
    CZTArquivoEdit* m_pasta = nullptr;
    QCheckBox* m_marca = nullptr;
};

// The dialogs of a Qt program; null when no Qt application runs.
extern "C" __attribute__((visibility("default"))) IJQLDialogos* JQLDialogosQt();
