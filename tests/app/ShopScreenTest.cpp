#include "app/ProgramForms.h"
#include "foundation/AppVar.h"
#include "platform/FormRegistry.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ShopScreen.h"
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

} // namespace
