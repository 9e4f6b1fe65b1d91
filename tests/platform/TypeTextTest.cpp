/*
 * Types mixed text, including a character that takes two UTF-16 units, into a line edit, and
 * Chinese into an editable combo box.
 */
#include "tests/support/TypeText.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(TypeText, TypesChineseAndSupplementaryCharacters)
{
    const QString text = QStringLiteral("会员卡A1 𠀋号");
    QLineEdit edit;
    TypeText(&edit, text);
    EXPECT_EQ(edit.text(), text);

    QComboBox combo;
    combo.setEditable(true);
    TypeText(&combo, QStringLiteral("金卡"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("金卡"));
}

} // namespace
