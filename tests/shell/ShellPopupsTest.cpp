/*
 * Opens the small windows around the main window and checks their contents, their timing and what
 * they leave behind. Most cases prepare files or SQL answers, call start(), queue the work for the
 * next modal dialog and then trigger the action that opens it. The hint pop-ups are not modal, so
 * they are found as children of the main window instead. Timers are mostly fired by hand or
 * through the test clock rather than waited for. The application's style sheet is shared by all
 * windows, so it is reset after each case.
 */
#include "foundation/Config.h"
#include "foundation/FormOpen.h"
#include "shell/F_About.h"
#include "shell/F_CloseSave.h"
#include "shell/F_FormHint.h"
#include "shell/F_InputPass.h"
#include "shell/F_PassCheck.h"
#include "shell/F_ReLogin.h"
#include "shell/F_SelSkin.h"
#include "shell/F_Spash.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenSheet.h"
#include "tests/support/SignedInMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using platform::FieldType;

namespace {

// Two skins with different background colours, so the style sheet shows which one is applied. The
// second name is not ASCII, which also tries the list and the ini file with such a name.
const QByteArray SkinFile = "/* the shop's skins */\n"
                            "@skin Blue\n"
                            "QWidget { background: #dde8f5; }\n"
                            "@skin 深色\n"
                            "QWidget { background: #333; color: white; }\n";

// The splash, the about box, the skin chooser and the hint pop-ups of the signed-in program.
class ShellPopups : public SignedInMain
{
protected:
    void TearDown() override
    {
        SignedInMain::TearDown();
        qApp->setStyleSheet(QString()); // a chosen skin must not dress the next case's windows
    }
    // Needs start() first, since the action is looked up in the main window and findChild gives
    // null for a name it does not find.
    void trigger(const char *action) { main->findChild<QAction *>(QLatin1String(action))->trigger(); }
    // Reads the file and not the values in memory, so it shows what the next start will find. A
    // missing entry gives an empty string.
    QString configValue(const char *section, const char *key)
    {
        return ReadIniStr(ConfigFileName, QLatin1String(section), QLatin1String(key), QString());
    }
};

TEST_F(ShellPopups, SplashShowsBeforeTheSignInOnlyWithItsPicture)
{
    // Without splash.jpg no splash opens (it would stay for seconds: the watcher would see it).
    bool splashWithoutPicture = false;
    RunOnNextModal([&](QWidget *dialog) { splashWithoutPicture = qobject_cast<TfrmF_Spash *>(dialog); });
    start();
    // The watcher has seen no modal window and is still waiting. Left in place, it would compete
    // with the one queued for the second half.
    CancelModalWatchers();
    EXPECT_FALSE(splashWithoutPicture);
    // The first main window has to go before start() can build the program anew, this time with
    // the picture in its directory.
    main->close();
    delete main.data();

    QImage picture(500, 300, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 160));
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("splash.jpg"))));
    QElapsedTimer elapsed;
    // Stays at -1 if the sign-in form is never created, which then fails the comparison with
    // FadeMs.
    qint64 signInAfter = -1;
    // Notes the moment the sign-in form is created, counted from elapsed.start() just before the
    // second start().
    forms.onCreate(QStringLiteral("TfrmF_LoginS"), [&] { signInAfter = elapsed.elapsed(); });
    bool splashShown = false;
    RunOnNextModal([&](QWidget *dialog) {
        auto *splash = qobject_cast<TfrmF_Spash *>(dialog);
        ASSERT_TRUE(splash);
        splashShown = true;
        EXPECT_EQ(splash->size(), QSize(500, 300));
        EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_FALSE(splash->imgSplash->pixmap().isNull()) << "splash.jpg is shown";
        EXPECT_EQ(splash->tmrSplash->interval(), 1000);
    });
    elapsed.start();
    start();
    EXPECT_TRUE(splashShown);
    EXPECT_GE(signInAfter, TfrmF_Spash::FadeMs) << "the sign-in opens once the picture has faded in";
}

TEST_F(ShellPopups, AboutBoxShowsTheCompanyOfTheSettings)
{
    // The ini text is handed over as GBK bytes, so the Chinese names are also checked for correct
    // decoding.
    start(platform::ToGbk(
        QStringLiteral("[Version]\r\nbSingle=1\r\n[Corp]\r\nCorpName=星河软件\r\nProductName=会员管理\r\n"
                       "Link=服务热线 400-000-0000\r\nWebAddr=www.example.com\r\n")));
    // Outlives the box: it becomes null if the timer is destroyed with the dialog. The last check
    // therefore accepts a timer that is gone as well as one that has stopped.
    QPointer<QTimer> ripple;
    RunOnNextModal([&ripple](QWidget *dialog) {
        auto *about = qobject_cast<TfrmF_About *>(dialog);
        ASSERT_TRUE(about);
        ripple = about->tmrRipple;
        EXPECT_TRUE(about->tmrRipple->isActive()) << "the banner moves while the box shows";
        const QImage before = about->imgBanner->grab().toImage();
        // Raises the timer's signal twenty times by name instead of waiting. One grab before and
        // one after are enough to see that the banner changed.
        for (int tick = 0; tick < 20; ++tick)
            QMetaObject::invokeMethod(about->tmrRipple, "timeout");
        EXPECT_NE(about->imgBanner->grab().toImage(), before) << "the ripples run over the banner";
        EXPECT_EQ(about->windowTitle(), QStringLiteral("关于"));
        EXPECT_EQ(about->lblCorpName->text(), QStringLiteral("星河软件"));
        EXPECT_EQ(about->lblProductName->text(), QStringLiteral("会员管理"));
        EXPECT_EQ(about->lblLink->text(), QStringLiteral("服务热线 400-000-0000"));
        EXPECT_TRUE(about->lblWeb->text().contains(QStringLiteral("href=\"http://www.example.com\"")));
        about->btnOK->click();
    });
    trigger("btnAbout");
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
    EXPECT_TRUE(!ripple || !ripple->isActive()) << "closed, nothing runs on";
}

// An address without a scheme gets http in front, and one that has https keeps it. Blanks around
// the address are dropped. An empty setting and the file, javascript and smb rows give an empty
// string, so the label has nothing to open.
TEST(AboutWebUrl, OnlyWebAddressesOpen)
{
    const struct
    {
        const char *webAddr;
        const char *opens; // "" = the label is plain text
    } rows[] = {
        {"www.example.com", "http://www.example.com"},
        {" https://shop.example.com/help ", "https://shop.example.com/help"},
        {"", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"smb://server/share", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(AboutWebUrl(QString::fromUtf8(row.webAddr)), QString::fromUtf8(row.opens)) << row.webAddr;
}

// Choosing applies at once; Cancel keeps the look for this run only; OK remembers it for
// the next start.
TEST_F(ShellPopups, SkinIsAppliedAtOnceAndRememberedAcrossARestart)
{
    // Written before start(), because the configured skin "Blue" is looked up in this file while
    // the program starts.
    ASSERT_TRUE(dir.writeFile(QStringLiteral("AllSkins.skinres"), SkinFile));
    const QByteArray config = "[Version]\r\nbSingle=1\r\nSkinName=Blue\r\n";
    start(config);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#dde8f5")));
    // Opens the chooser, takes the second skin and leaves by OK or Cancel. The checks on the list
    // run in both rounds, and the skin must be applied before either button is pressed.
    auto choose = [this](bool confirm) {
        RunOnNextModal([confirm](QWidget *dialog) {
            auto *chooser = qobject_cast<TfrmF_SelSkin *>(dialog);
            ASSERT_TRUE(chooser);
            EXPECT_EQ(chooser->windowTitle(), QStringLiteral("皮肤选择"));
            ASSERT_EQ(chooser->cbxSkin->count(), 2);
            EXPECT_EQ(chooser->cbxSkin->itemText(0), QStringLiteral("Blue"));
            EXPECT_EQ(chooser->cbxSkin->itemText(1), QStringLiteral("深色"));
            EXPECT_TRUE(chooser->bShow);
            chooser->cbxSkin->setCurrentIndex(1);
            EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#333"))) << "applied as it is chosen";
            (confirm ? chooser->btnOK : chooser->btnCancel)->click();
        });
        trigger("btnSkin");
    };
    choose(false);
    // 2 is the result of Cancel, 1 that of OK.
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 2);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#333"))) << "Cancel keeps the new look";
    EXPECT_EQ(configValue("Version", "SkinName"), QStringLiteral("Blue")) << "and writes nothing";

    // Removes the look left by the cancelled round, so the second round cannot pass on the old
    // style sheet.
    qApp->setStyleSheet(QString());
    choose(true);
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
    EXPECT_EQ(Params->GetString(QStringLiteral("SkinName")), QStringLiteral("深色"));
    EXPECT_EQ(configValue("Version", "SkinName"), QStringLiteral("深色"));

    // The next start wears the saved skin.
    main->close();
    // The window and the style sheet are both cleared, so the dark look can only come back from
    // the saved SkinName. The new window is made through the registry, with the ini file as OK
    // left it.
    delete main.data();
    qApp->setStyleSheet(QString());
    main = qobject_cast<TfrmF_Main *>(platform::CreateFormByName(QStringLiteral("TfrmF_Main"), nullptr));
    ASSERT_TRUE(main);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#333")));
    EXPECT_EQ(main->property("SkinName").toString(), QStringLiteral("深色"));
}

// With no skin file the chooser still opens, with an empty list, and OK with nothing chosen leaves
// the style sheet empty.
TEST_F(ShellPopups, SkinChooserIsEmptyWithoutTheSkinFile)
{
    start();
    RunOnNextModal([](QWidget *dialog) {
        auto *chooser = qobject_cast<TfrmF_SelSkin *>(dialog);
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->cbxSkin->count(), 0);
        chooser->btnOK->click();
    });
    trigger("btnSkin");
    EXPECT_EQ(qApp->styleSheet(), QString());
}

TEST_F(ShellPopups, EachNewReservationStaysInItsOwnPopUp)
{
    start();
    // The three rows are answered once, so a later poll does not bring the same reservations
    // again.
    sql.on(QStringLiteral("exec PRO_USR_GET_RESERVER_HINT"))
        .rows({{"HINTTEXT", FieldType::String}}, {{"王五 14:00 包间"}, {"赵六 15:00"}, {"孙七 16:00"}})
        .times(1);
    // Moves the test clock by 10000 instead of waiting; this makes the window ask for new
    // reservations.
    clock.advance(10000);
    QList<TfrmF_FormHint *> hints = main->findChildren<TfrmF_FormHint *>();
    ASSERT_EQ(hints.size(), 3);
    QStringList texts;
    for (TfrmF_FormHint *hint : hints) {
        texts << hint->pnlText->text();
        EXPECT_TRUE(hint->isVisible());
        EXPECT_FALSE(hint->isModal());
        EXPECT_EQ(hint->windowTitle(), QStringLiteral("新预约提醒"));
        EXPECT_TRUE(hint->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(hint->tmrClose->isActive()) << "AutoClose 0: it stays until closed by hand";
        EXPECT_EQ(hint->pos(), hints[0]->pos()) << "all at the same place";
    }
    EXPECT_EQ(texts,
        (QStringList {QStringLiteral("王五 14:00 包间"), QStringLiteral("赵六 15:00"), QStringLiteral("孙七 16:00")}));
    const QRect screen = hints[0]->screen()->geometry();
    EXPECT_EQ(hints[0]->frameGeometry().right(), screen.right());
    // The pop-up touches the right edge of the screen, while its bottom edge stays SWidth pixels
    // above that of the screen.
    EXPECT_EQ(hints[0]->frameGeometry().bottom(), screen.bottom() - hints[0]->SWidth);
    // Lets events run for a moment to show that none of the three pop-ups goes away or gains a
    // neighbour.
    QTest::qWait(50);
    EXPECT_EQ(main->findChildren<TfrmF_FormHint *>().size(), 3);
}

TEST_F(ShellPopups, HintClosesItselfOnlyWithAutoCloseAndATime)
{
    start();
    const struct
    {
        int autoClose;
        int hintTime;
        bool timed;
    } rows[] = {{1, 1, true}, {1, 0, false}, {0, 3, false}};
    // Both values are needed for the timer: AutoClose 1 with HintTime 0 leaves it off, and so does
    // AutoClose 0 with HintTime 3. The values must be in Params before CallHintForm, as the pop-up
    // gets them from there.
    for (const auto &row : rows) {
        SCOPED_TRACE(QStringLiteral("AutoClose %1 HintTime %2").arg(row.autoClose).arg(row.hintTime).toStdString());
        Params->Insert(QStringLiteral("HintText"), QStringLiteral("电话占线"));
        Params->Insert(QStringLiteral("HintCaption"), QStringLiteral("提示"));
        Params->Insert(QStringLiteral("AutoClose"), row.autoClose);
        Params->Insert(QStringLiteral("HintTime"), row.hintTime);
        main->CallHintForm();
        // Each round waits until its pop-up is gone, so the last child is the one just opened.
        QPointer<TfrmF_FormHint> hint = main->findChildren<TfrmF_FormHint *>().last();
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->tmrClose->isActive(), row.timed);
        if (row.timed) {
            // HintTime counts seconds: 1 becomes an interval of 1000 ms.
            EXPECT_EQ(hint->tmrClose->interval(), 1000);
            // Its tick comes at once instead of a second later.
            QMetaObject::invokeMethod(hint->tmrClose, "timeout");
            // The pop-up is not destroyed within the call, so the check keeps running events until
            // the QPointer turns null. Closing by hand below must end the same way.
            QTRY_VERIFY(!hint);
        } else {
            hint->close();
            QTRY_VERIFY(!hint);
        }
    }
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), every dialog of
// the switch, the lock, the administrator check, the exit prompt, the splash, the about
// box, the skin chooser and the hint pop-up is saved there as one picture.
TEST_F(ShellPopups, Screenshot)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    ASSERT_TRUE(dir.writeFile(QStringLiteral("AllSkins.skinres"), SkinFile));
    QImage picture(500, 300, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 160));
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("splash.jpg"))));
    ASSERT_TRUE(picture.scaled(400, 120).save(dir.filePath(QStringLiteral("Banner.jpg"))));
    start(platform::ToGbk(
        QStringLiteral("[Version]\r\nbSingle=1\r\nSkinName=Blue\r\n[Corp]\r\nCorpName=星河软件\r\n"
                       "ProductName=会员管理\r\nLink=服务热线 400-000-0000\r\nWebAddr=www.example.com\r\n")));
    // The start has put on the Blue skin; clearing it shows the dialogs in their plain look.
    qApp->setStyleSheet(QString());
    // Set before the forms are created, so that the hint pop-up has a text and a caption to show.
    Params->Insert(QStringLiteral("HintText"), QStringLiteral("王五 14:00 包间 预约到店"));
    Params->Insert(QStringLiteral("HintCaption"), QStringLiteral("新预约提醒"));
    QList<QWidget *> windows;
    for (const char *name : {"TfrmF_ReLogin", "TfrmF_InputPass", "TfrmF_PassCheck", "TfrmF_CloseSave", "TfrmF_Spash",
             "TfrmF_About", "TfrmF_SelSkin", "TfrmF_FormHint"})
        windows << platform::CreateFormByName(QLatin1String(name), main);
    // Index 1 relies on the order of the names above, where TfrmF_InputPass is the second.
    qobject_cast<TfrmF_InputPass *>(windows[1])->bCanClose = true;
    EXPECT_TRUE(SaveScreenSheet(windows, target));
    // The dialogs are children of the main window. Deleting them here takes them off it, so it
    // does not delete them again later.
    qDeleteAll(windows);
}

} // namespace
