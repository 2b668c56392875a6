/*
 * Checks the date edit in both kinds, from number to text and back, with the clock held at
 * 14/12/2026 so that SetHoje has a known result.
 */
#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "suite/corvel/qt/CorvelData.h"

TEST(CZTEditData, DiaEMesComoNumero) {
    ZTClockOverride relogio(14, 12, 2026, 10, 0);
    CZTEditData data;
    data.SetHoje();
    EXPECT_EQ(data.text().toStdString(), "14/12/2026");
    EXPECT_EQ(data.GetDataComoNumero(), MontaDMA(14, 12, 2026));
    data.SetDataComoNumero(MontaDMA(1, 3, 2026));
    EXPECT_EQ(data.text().toStdString(), "01/03/2026");
    // Fits the mask but is no real day, so it reads as 0.
    data.setText(QStringLiteral("31/02/2026"));
    EXPECT_EQ(data.GetDataComoNumero(), 0);

    data.SetTipoData(3);
    data.SetHoje();
    EXPECT_EQ(data.text().toStdString(), "12/2026");
    EXPECT_EQ(data.GetDataComoNumero(), MontaMA(12, 2026));
    data.SetDataComoNumero(MontaMA(7, 2025));
    EXPECT_EQ(data.text().toStdString(), "07/2025");
    EXPECT_EQ(data.GetDataComoNumero(), MontaMA(7, 2025));
    // Zero clears the field, and the blank text reads back as 0.
    data.SetDataComoNumero(0);
    EXPECT_EQ(data.GetDataComoNumero(), 0);
}
