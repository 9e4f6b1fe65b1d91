#include "foundation/ComboUtils.h"

#include <QComboBox>

#include <gtest/gtest.h>

TEST(ComboCodes, CodesAreReadBackFromTheSelectedItemAndSelectedByCodeIgnoringCase)
{
    QComboBox combo;
    QString code = QStringLiteral("stale");
    GetComboCode(&combo, code);
    EXPECT_TRUE(code.isEmpty()) << "no items";

    AddComboItem(&combo, QStringLiteral("总店"), QStringLiteral("0001"));
    AddComboItem(&combo, QStringLiteral("分店"), QStringLiteral("ABC"));
    combo.setCurrentIndex(-1);
    code = QStringLiteral("stale");
    GetComboCodeAt(&combo, code);
    EXPECT_TRUE(code.isEmpty()) << "nothing selected";

    SelectComboCode(&combo, QStringLiteral("abc"));
    EXPECT_EQ(combo.currentIndex(), 1);
    GetComboCode(&combo, code);
    EXPECT_EQ(code, QStringLiteral("ABC"));
    GetComboCodeAt(&combo, code);
    EXPECT_EQ(code, QStringLiteral("ABC"));

    SelectComboCode(&combo, QStringLiteral("9999"));
    EXPECT_EQ(combo.currentIndex(), 1) << "an unknown code keeps the selection";
    EXPECT_TRUE(ComboItemCode(&combo, 5).isEmpty());
}
