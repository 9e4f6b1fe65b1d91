/*
 * Runs InitFormControls on small forms and checks its effect on the child widgets: defaults set by
 * class, the Delete and F2 keys, and the loading of a localizer's DevLocal.ini. The children are
 * created first, then the call is made, and after it the tests read properties, bind data fields
 * or send key clicks. The temporary program folder is declared ahead of the form, so the form and
 * its children are destroyed while the folder still exists. In the localizer test that folder
 * supplies the ini file and receives ErrorLog.txt.
 */
#include "foundation/FormControls.h"
#include "platform/Localizer.h"
#include "controls/ButtonEdit.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/DateEdit.h"
#include "controls/LookupComboBox.h"
#include "platform/MemDataSet.h"
#include "tests/support/TempProgramDir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(FormControls, DefaultsGoByExactClass)
{
    TempProgramDir home;
    QWidget form;
    auto *check = new QCheckBox(&form);
    // A new QCheckBox is already two-state, so tristate is switched on first; otherwise the later
    // check would pass without InitFormControls doing anything.
    check->setTristate(true);
    auto *date = new QDateEdit(&form);
    auto *dateTime = new QDateTimeEdit(&form);
    auto *combo = new QComboBox(&form);
    auto *lookup = new controls::LookupComboBox(&form);
    InitFormControls(&form);

    EXPECT_FALSE(check->isTristate());
    EXPECT_EQ(check->property("ValueChecked").toInt(), 1);
    EXPECT_EQ(check->property("ValueUnchecked").toInt(), 0);
    EXPECT_TRUE(date->property("DateOnly").toBool());
    // QDateTimeEdit is the base class of QDateEdit and must not get the date-only mark. An invalid
    // variant means the property was never set, which toBool() alone could not tell from false.
    EXPECT_FALSE(dateTime->property("DateOnly").isValid());
    // Qt shows 10 rows by default, so 20 can only come from InitFormControls.
    EXPECT_EQ(combo->maxVisibleItems(), 20);
    // A descendant (the lookup combo is one) keeps its own behaviour.
    EXPECT_EQ(lookup->maxVisibleItems(), 10);
}

TEST(FormControls, DelClearsALookupComboAndF2PressesTheEditButton)
{
    TempProgramDir home;
    QWidget form;
    auto *lookup = new controls::LookupComboBox(&form);
    lookup->addItem(QStringLiteral("金卡"), QStringLiteral("01"));
    lookup->setCurrentIndex(0);
    auto *edit = new QLineEdit(&form);
    // The clear button is itself a trailing action inside QLineEdit, added here before the test's
    // own. F2 has to trigger the other one: pressed counts that action alone.
    edit->setClearButtonEnabled(true);
    int pressed = 0;
    QAction *button = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
    QObject::connect(button, &QAction::triggered, [&pressed] { ++pressed; });
    InitFormControls(&form);

    EXPECT_EQ(lookup->currentKey().toString(), QStringLiteral("01"));
    QTest::keyClick(lookup, Qt::Key_Delete);
    // Delete must drop the row and its key together: index 0 with key 01 becomes index -1 with an
    // invalid key.
    EXPECT_EQ(lookup->currentIndex(), -1);
    EXPECT_FALSE(lookup->currentKey().isValid());

    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(pressed, 1);
}

TEST(FormControls, DefaultsTakeEffectInTheDataEditors)
{
    TempProgramDir home;
    platform::MemDataSet set;
    set.setFields({{"ISSTOP", platform::FieldType::Integer}, {"BIRTH", platform::FieldType::DateTime}});
    // ISSTOP starts as null and BIRTH carries a time of day, so the one row covers both the unset
    // check box and the date-only editor.
    set.appendLoaded({platform::Value::null(), platform::Value(QDateTime(QDate(2024, 5, 1), QTime(13, 45)))});
    set.open();
    QWidget form;
    auto *check = new controls::CheckBox(&form);
    auto *date = new controls::DateEdit(&form);
    // Both date editors bind to the same BIRTH value. The one built with true keeps 13:45, while
    // the plain one yields just 2024-05-01.
    auto *dateTime = new controls::DateEdit(&form, true);
    auto *button = new controls::ButtonEdit(&form);
    auto *combo = new controls::ComboBox(&form);
    auto *lookup = new controls::LookupComboBox(&form);
    lookup->addItem(QStringLiteral("金卡"), QStringLiteral("01"));
    lookup->setCurrentIndex(0);
    InitFormControls(&form);

    // Null shows as unchecked. The first click stores 1 and the second stores 0, so the field does
    // not go back to null once it has been edited.
    check->setDataField(&set, QStringLiteral("ISSTOP"));
    EXPECT_FALSE(check->isChecked());
    check->click();
    EXPECT_EQ(set.fieldByName(QStringLiteral("ISSTOP")).value(), platform::Value(1));
    check->click();
    EXPECT_EQ(set.fieldByName(QStringLiteral("ISSTOP")).value(), platform::Value(0));

    date->setDataField(&set, QStringLiteral("BIRTH"));
    dateTime->setDataField(&set, QStringLiteral("BIRTH"));
    EXPECT_EQ(date->value(), platform::Value(QDate(2024, 5, 1)));
    EXPECT_EQ(dateTime->value().toDateTime().time(), QTime(13, 45));

    int pressed = 0;
    QObject::connect(button, &controls::ButtonEdit::buttonClicked, [&pressed] { ++pressed; });
    QTest::keyClick(button, Qt::Key_F2);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(combo->maxVisibleItems(), 20);
    QTest::keyClick(lookup, Qt::Key_Delete);
    EXPECT_FALSE(lookup->currentKey().isValid());
}

TEST(FormControls, LocalizerLoadsDevLocalIniOrLogsItsAbsence)
{
    {
        TempProgramDir home;
        QWidget form;
        // The form owns the localizer as its child, so leaving the block destroys both.
        new platform::Localizer(&form);
        InitFormControls(&form);
        EXPECT_TRUE(home.readFile(QStringLiteral("ErrorLog.txt")).endsWith("] DevLocal.ini not Found!\r\n"));
    }
    {
        TempProgramDir home;
        // The file opens with a UTF-8 byte order mark and has Cancel in two sections. Getting 取消
        // rather than X shows that the mark did not upset the parsing and that section 2052 was
        // used.
        ASSERT_TRUE(home.writeFile(QStringLiteral("DevLocal.ini"),
            QByteArray("\xEF\xBB\xBF[1033]\r\nCancel=X\r\n[2052]\r\n") + "Cancel=取消\r\n"));
        QWidget form;
        auto *localizer = new platform::Localizer(&form);
        InitFormControls(&form);
        EXPECT_TRUE(localizer->isActive());
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("ErrorLog.txt"))));
    }
    // The localizer was destroyed with its form at the end of the block above. With no translator
    // left for this text, Qt returns the source string, so the translation does not leak into
    // later tests.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    {
        TempProgramDir home;
        // Here the file exists but lacks section 2052, which is logged with a different message
        // from a file that is absent.
        ASSERT_TRUE(home.writeFile(QStringLiteral("DevLocal.ini"), "[1033]\r\nCancel=X\r\n"));
        QWidget form;
        new platform::Localizer(&form);
        InitFormControls(&form);
        EXPECT_TRUE(home.readFile(QStringLiteral("ErrorLog.txt")).contains("has no section [2052]"));
    }
}

} // namespace
