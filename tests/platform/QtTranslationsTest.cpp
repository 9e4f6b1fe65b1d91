/*
 * Installs the Chinese catalogue, compares button and dialog texts with it, then removes it and
 * expects English again. Translators belong to the whole application, so the removal also keeps
 * Chinese texts out of tests that run later in the same process.
 */
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

// Qt's own widgets speak Chinese once the catalogue is in: the buttons of every box and
// question, the file and the print dialogs.
TEST(QtTranslations, StandardButtonsAndDialogsReadChinese)
{
    QString error;
    ASSERT_TRUE(platform::InstallQtTranslations(&error)) << error.toStdString();
    const struct
    {
        QDialogButtonBox::StandardButton button;
        const char *text;
    } rows[] = {
        {QDialogButtonBox::Ok, "确定"},
        {QDialogButtonBox::Cancel, "取消"},
        {QDialogButtonBox::Yes, "是(&Y)"},
        {QDialogButtonBox::No, "否(&N)"},
    };
    // Built after the installation, so its button texts are looked up with the catalogue in place.
    QDialogButtonBox box(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    for (const auto &row : rows)
        EXPECT_EQ(box.button(row.button)->text(), QString::fromUtf8(row.text)) << row.text;
    // Asking by context and source text checks the dialogs' entries without opening a dialog.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "&Print"), QStringLiteral("打印(&P)"));

    platform::RemoveQtTranslations();
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(), "Cancel");
}
