/*
 * Checks that a named style sheet is cut out of a skin file and set on the whole application. The
 * file holds sections that begin with an @skin line, and ApplySkin looks for it in the program
 * directory, which the fixture replaces with a temporary one.
 */
#include "foundation/Skin.h"
#include "tests/support/TempProgramDir.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Mixed line ends and text before the first section are deliberate: neither may show up in a
// sheet.
const QByteArray skinFile = "/* sheets before the first skin line are ignored */\r\n"
                            "@skin Blue\r\n"
                            "QWidget { background: #dde8f5; }\r\n"
                            "QPushButton[flat=\"true\"] { border: none; }\r\n"
                            "@skin 深色\n"
                            "QWidget { background: #333; color: white; }\n";

class Skin : public ::testing::Test
{
protected:
    // The sheet belongs to the application object and would otherwise carry over into later tests.
    void TearDown() override { qApp->setStyleSheet(QString()); }
    TempProgramDir m_home;
};

TEST_F(Skin, ApplySkinUsesTheNamedSheetForTheWholeApplication)
{
    ASSERT_TRUE(m_home.writeFile(QStringLiteral("AllSkins.skinres"), skinFile));
    QWidget main;
    // Skin names match regardless of letter case: blue finds Blue.
    EXPECT_TRUE(ApplySkin(&main, QStringLiteral("blue")));
    EXPECT_EQ(qApp->styleSheet(),
        QStringLiteral("QWidget { background: #dde8f5; }\nQPushButton[flat=\"true\"] { border: none; }"));
    EXPECT_TRUE(ApplySkin(&main, QStringLiteral("深色")));
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget { background: #333; color: white; }"));
    EXPECT_EQ(SkinNames(m_home.filePath(QStringLiteral("AllSkins.skinres"))),
        (QStringList {QStringLiteral("Blue"), QStringLiteral("深色")}));
}

TEST_F(Skin, MissingFileOrSkinKeepsTheLook)
{
    QWidget main;
    qApp->setStyleSheet(QStringLiteral("QWidget { color: red; }"));
    // No skin file has been written yet.
    EXPECT_FALSE(ApplySkin(&main, QStringLiteral("Blue")));
    ASSERT_TRUE(m_home.writeFile(QStringLiteral("AllSkins.skinres"), skinFile));
    EXPECT_FALSE(ApplySkin(&main, QStringLiteral("Green")));
    EXPECT_FALSE(ApplySkin(&main, QString()));
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget { color: red; }"));
}

} // namespace
