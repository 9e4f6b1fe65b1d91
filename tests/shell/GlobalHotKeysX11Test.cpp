#include "shell/GlobalHotKeys.h"
#include "tests/support/SignedInMain.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Real key presses on a real X server (ctest runs this under Xvfb): the keys are
// grabbed from the server, so they arrive whichever window has the focus.
class GlobalHotKeysX11 : public SignedInMain
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the xcb platform (ctest's shell.GlobalHotKeysX11 runs it so)";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs xdotool";
        SignedInMain::SetUp();
    }

    static void press(const QString &key)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
        ASSERT_TRUE(xdotool.waitForFinished(5000));
        ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    }
};

TEST_F(GlobalHotKeysX11, F11OpensTheGoodsConsumptionAndKey1HidesAndRestores)
{
    sql.on(QStringLiteral("select * from T_F_ACCOPT"))
        .rows({{"NAME", platform::FieldType::String}, {"VALUE", platform::FieldType::String}}, {{"FormTop", "1"}});
    start("[Version]\r\nbSingle=1\r\n[Login]\r\nKey1=F9\r\n");
    ASSERT_TRUE(main->hotKeys()->isSystemWide());
    ASSERT_TRUE(main->bHotKey);
    ASSERT_TRUE(main->bHotKey1);
    forms.add(QStringLiteral("TfrmF_Sale"));

    press(QStringLiteral("F11"));
    QTRY_COMPARE_WITH_TIMEOUT(forms.count(QStringLiteral("TfrmF_Sale")), 1, 5000);

    press(QStringLiteral("F9"));
    QTRY_VERIFY_WITH_TIMEOUT(!main->isVisible(), 5000);
    press(QStringLiteral("F9"));
    QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), 5000);

    // Given back at exit: another program may grab F11 now.
    main->close();
    GlobalHotKeys other(nullptr);
    EXPECT_TRUE(other.registerKey(1, Qt::Key_F11));
}

} // namespace
