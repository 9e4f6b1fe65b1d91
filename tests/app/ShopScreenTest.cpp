#include "app/ProgramForms.h"
#include "foundation/AppVar.h"
#include "platform/FormRegistry.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ShopScreen.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every window of this program (the tour's included) opens on the screen of a shop.
const bool shopScreen = (UseShopScreen(), true);

TEST(ShopScreen, TheProgramRunsOnTheShopScreen)
{
    ASSERT_TRUE(shopScreen);
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->geometry().size(), ShopScreenSize);
}

// Every registered form made by its name and shown as the form opener shows it, over an empty
// database: it lies on the screen and asks for no more than the largest minimum size. Its
// texts are the tour's to check, where the forms hold their rows: made bare, a form built
// from the dictionary has none of its fields.
TEST(ShopScreen, EveryFormMadeBareFitsTheShopScreen)
{
    TempProgramDir dir;
    SqlDouble sql;
    MessageRecorder boxes;
    RegisterProgramForms();
    InitGlobalObjects();
    ASSERT_TRUE(SqlDouble::connect(SQLConn));
    // A form that asks for something as it opens (a card, a password) is answered with a cancel.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start(20);
    QStringList unfit;
    for (const QString &name : platform::RegisteredFormClasses()) {
        if (name == QLatin1String("TfrmF_Main"))
            continue; // the tour shows it signed in
        Params->Clear();
        QPointer<QWidget> form = platform::CreateFormByName(name, nullptr);
        if (!form)
            continue;
        form->show();
        QTest::qWait(20);
        if (form && form->isVisible()) {
            for (const QString &fault : ShopScreenFaults(form, false))
                unfit << name + QStringLiteral(": ") + fault;
        }
        delete form.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(unfit.isEmpty()) << unfit.join(QLatin1Char('\n')).toStdString();
}

// The timed billing board has a size of its own, which it keeps on the shop's screen.
TEST(ShopScreen, TheTimedBillingBoardOpensAtItsOwnSize)
{
    TempProgramDir dir;
    SqlDouble sql;
    MessageRecorder boxes;
    RegisterProgramForms();
    InitGlobalObjects();
    ASSERT_TRUE(SqlDouble::connect(SQLConn));
    std::unique_ptr<QWidget> form(platform::CreateFormByName(QStringLiteral("TfrmF_JSCost"), nullptr));
    ASSERT_TRUE(form);
    form->show();
    EXPECT_EQ(form->size(), QSize(1000, 600));
    EXPECT_TRUE(ShopScreenFaults(form.get()).isEmpty())
        << ShopScreenFaults(form.get()).join(QLatin1Char('\n')).toStdString();
}

// The main window as the program shows it, maximised, on one of the screens, signed in.
class MainWindowOnScreen : public SignedInMain, public ::testing::WithParamInterface<QSize>
{
protected:
    QScreen *screenOfSize() const
    {
        for (QScreen *screen : QGuiApplication::screens())
            if (screen->geometry().size() == GetParam())
                return screen;
        return nullptr;
    }
};

// Restored, the main window takes a working size, the same with or without a window manager:
// 1000 x 700 (both screens have room for it), centred on the screen it is on, not its
// contents' bare size nor the size it had before its first show.
TEST_P(MainWindowOnScreen, RestoredItTakesAWorkingSizeCentredOnItsScreen)
{
    QScreen *screen = screenOfSize();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    dir.writeFile(QStringLiteral("Config.ini"), "[Version]\r\nbSingle=1\r\n");
    main = qobject_cast<TfrmF_Main *>(platform::CreateFormByName(QStringLiteral("TfrmF_Main"), nullptr));
    ASSERT_TRUE(main);
    main->timers()->setClock(&clock);
    platform::SetMainWindow(main);
    main->setScreen(screen);
    main->showMaximized();
    QTRY_VERIFY_WITH_TIMEOUT(main->bShow, 5000);
    EXPECT_TRUE(main->isMaximized()) << "it opens maximised";
    EXPECT_EQ(main->screen(), screen);
    EXPECT_TRUE(area.contains(main->frameGeometry()));

    const QRect normal(area.x() + (area.width() - 1000) / 2, area.y() + (area.height() - 700) / 2, 1000, 700);
    main->showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(main->isMaximized());
    EXPECT_EQ(main->geometry(), normal);
    EXPECT_EQ(main->normalGeometry(), normal);
    EXPECT_TRUE(ShopScreenFaults(main).isEmpty()) << ShopScreenFaults(main).join(QLatin1Char('\n')).toStdString();

    // Maximised and restored again by the operator: the same place.
    main->showMaximized();
    QCoreApplication::processEvents();
    main->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(main->geometry(), normal);
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowOnScreen, ::testing::Values(ShopScreenSize, WideScreenSize),
    [](const ::testing::TestParamInfo<QSize> &info) {
        return QStringLiteral("%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
    });

} // namespace
