/*
 * Checks what the main window does with window messages and hot keys, judged by what can be seen
 * from outside: its fields, the SQL statements sent, the forms opened, the files passed to the
 * system and the error log. Messages go in through the platform layer by window handle, hot keys
 * mostly through HotKeyPressed. Options that are read at start have to be scripted before start(),
 * while messages need the window and come after it. Forms are replaced by stubs that record their
 * opening.
 */
#include "foundation/FormOpen.h"
#include "platform/WindowMessages.h"
#include "tests/support/SignedInMain.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

using platform::FieldType;

namespace {

// Takes the place of the system's "open" for file addresses.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // The handler holds for the whole process and is called by slot name, so "open" must stay a
    // slot that takes a QUrl, and the class needs Q_OBJECT and the .moc include at the end.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Without this, later file addresses would be handed to an object that no longer exists.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

class MainMessages : public SignedInMain
{
protected:
    // Brings a message to the main window in either of two ways and returns once it has been
    // handled. SendMessage runs the handler at once; PostMessage only queues it, so the queue is
    // emptied here.
    void deliver(int message, bool post, platform::WParam wParam = 0, platform::LParam lParam = 0)
    {
        const platform::WindowHandle handle = platform::HandleOf(main);
        if (post) {
            ASSERT_TRUE(platform::PostMessage(handle, message, wParam, lParam));
            // Delivers the posted events of the main window only, which keeps other queued work
            // out of the test.
            QCoreApplication::sendPostedEvents(main);
        } else {
            platform::SendMessage(handle, message, wParam, lParam);
        }
    }
};

TEST_F(MainMessages, EachMessageReachesItsHandlerSentOrPosted)
{
    start();
    int smsSent = 0;
    // Only the first hook is given; it counts the calls, so the test sees the SMS duty being
    // started without sending anything.
    SetSmsHooks({[&] { ++smsSent; }, {}});
    auto *userPanel = main->findChild<QLabel *>(QStringLiteral("stbPanel3"));
    ASSERT_TRUE(userPanel);
    const struct
    {
        const char *why;
        int message;
        platform::WParam wParam;
        platform::LParam lParam;
        // Puts the window in a state where handled() would be false, so a message that is dropped
        // cannot pass thanks to the row before it. For example, hCallForm goes back to 0 before
        // 4711 is expected.
        std::function<void()> prepare;
        std::function<bool()> handled;
    } rows[] = {
        {"UM_CALLFORM keeps the call window", platform::UM_CALLFORM, 0, 4711, [&] { main->hCallForm = 0; },
            [&] { return main->hCallForm == 4711; }},
        {"UM_MAINCMD 1 closes the active page", platform::UM_MAINCMD, 1, 1,
            [&] { main->pages()->setCurrentIndex(main->pages()->addTab(new QWidget, QStringLiteral("页"))); },
            [&] { return main->pages()->count() == 1; }},
        {"UM_MAINCMD 2 reloads the options", platform::UM_MAINCMD, 2, 2, [&] { sql.clearTexts(); },
            [&] { return sent(QStringLiteral("select * from T_F_ACCOPT")); }},
        {"UM_MAINCMD 3 redraws the status bar", platform::UM_MAINCMD, 3, 3,
            [&] { AppInfo->Insert(QStringLiteral("UserName"), QStringLiteral("李四")); },
            [&] { return userPanel->text() == QStringLiteral("登录用户：李四"); }},
        {"UM_RELOADOPT reloads the options", platform::UM_RELOADOPT, 0, 0, [&] { sql.clearTexts(); },
            [&] { return sent(QStringLiteral("select * from T_F_ACCOPT")); }},
        {"UM_SENDSMS goes to the SMS duty", platform::UM_SENDSMS, 0, 0, [&] { smsSent = 0; },
            [&] { return smsSent == 1; }},
        {"UM_PLAYRECORD selects the recording", platform::UM_PLAYRECORD, 0, 0,
            [&] {
                // The quote in R'1 has to arrive doubled in the statement, as 'R''1', or it would
                // end the SQL text early.
                sql.clearTexts();
                Params->Insert(QStringLiteral("RecordID"), QStringLiteral("R'1"));
            },
            [&] { return sent(QStringLiteral("select RECORDFILENAME from T_L_CALLRECORD where ID='R''1'")); }},
    };
    // Runs the 7 rows first sent and then posted, 14 deliveries in all; each row prepares its own
    // state, so the second round does not lean on the first.
    for (bool post : {false, true}) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.why) + (post ? " (posted)" : " (sent)"));
            row.prepare();
            deliver(row.message, post, row.wParam, row.lParam);
            EXPECT_TRUE(row.handled());
        }
    }
    // The phone box's messages find no phone box and change nothing.
    deliver(platform::UM_DIAL, false);
    deliver(platform::UM_USBCOMMAND, true, 1, 0);
    EXPECT_EQ(boxes.count(), 0);
}

// A recording opens only if it has an audio extension, lies directly in the Record folder and
// exists. A name that breaks the rules is logged, while a file that is merely missing is passed
// over in silence.
TEST_F(MainMessages, RecordingsOpenOnlyAsAudioFilesOfTheRecordFolder)
{
    start();
    OpenedUrls opened;
    dir.writeFile(QStringLiteral("Record/c1.wav"), "RIFF");
    // This file exists in the right folder, so only its extension can be the reason for refusing
    // it.
    dir.writeFile(QStringLiteral("Record/run.sh"), "#!/bin/sh");
    // It exists and is audio, but lies one level above Record; a refusal of "../secret.wav" is
    // therefore about the folder and not about a missing file.
    dir.writeFile(QStringLiteral("secret.wav"), "RIFF");
    const struct
    {
        const char *why;
        QString file; // RECORDFILENAME
        bool opens;
        bool logged;
    } rows[] = {
        {"a recording", "c1.wav", true, false},
        {"upper-case extension of a missing file", "C2.WAV", false, false},
        {"a recording that is gone", "gone.mp3", false, false},
        {"not audio", "run.sh", false, true},
        {"out of the folder", "../secret.wav", false, true},
        {"a path", "/tmp/x.wav", false, true},
        {"no name", "", false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        opened.urls.clear();
        // Each row scripts the answer again, so the same record ID yields a different file name
        // every time.
        sql.on(QStringLiteral("select RECORDFILENAME from T_L_CALLRECORD where ID='R1'"))
            .rows({{"RECORDFILENAME", FieldType::String}}, {{row.file}});
        Params->Insert(QStringLiteral("RecordID"), QStringLiteral("R1"));
        platform::SendMessage(platform::HandleOf(main), platform::UM_PLAYRECORD);
        EXPECT_EQ(opened.urls.size(), row.opens ? 1 : 0);
        if (row.opens) {
            EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(dir.filePath(QStringLiteral("Record/c1.wav"))));
        }
        // Every text contains the empty string, so the log check would mean nothing for the row
        // without a name.
        if (!row.file.isEmpty()) {
            // The log grows from row to row. That does no harm, because each row looks for a file
            // name of its own.
            EXPECT_EQ(errorLog().contains(row.file), row.logged);
        }
    }
    Params->Insert(QStringLiteral("RecordID"), QString());
    sql.clearTexts();
    platform::SendMessage(platform::HandleOf(main), platform::UM_PLAYRECORD);
    EXPECT_TRUE(sql.plainTexts().isEmpty()) << "no record ID, no select";
    EXPECT_EQ(boxes.count(), 0);
}

// Sends UM_TERMINATE while a modal form is open, so two event loops are nested: the form's own and
// the application's. Both have to end, without the exit prompt and without the statement that
// signs the user out.
TEST_F(MainMessages, TerminateEndsEveryLoopWithoutPromptOrSignOut)
{
    start();
    AccOpt->Insert(QStringLiteral("BakFile"), 1); // the administrator's exit prompt would ask
    forms.add(QStringLiteral("TfrmF_DataRestore"));
    // Registered so that an exit prompt would show up in opened(); the test expects that it does
    // not.
    forms.add(QStringLiteral("TfrmF_CloseSave"));
    forms.whileOpen(QStringLiteral("TfrmF_DataRestore"),
        [&] { platform::SendMessage(platform::HandleOf(main), platform::UM_TERMINATE); });
    // Opened from a timer, so that the modal loop starts inside exec() below and not before it.
    QTimer::singleShot(0, [] { ShowModalByName(QStringLiteral("TfrmF_DataRestore")); });
    QTimer stuck; // a loop left running fails here; gone with the test, so it ends no later loop
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(5000);
    // The exit code tells the two endings apart: 0 comes from the message, 1 from the timer that
    // gives up after 5 seconds.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(forms.opened(), QStringList {QStringLiteral("TfrmF_DataRestore")});
    EXPECT_FALSE(sent(QStringLiteral("退出系统")));
    // Ending the loops must not destroy the window itself.
    EXPECT_TRUE(main);
}

// F11 must go by whether a modal form is really open, not by the FormMode parameter. The test
// makes that parameter wrong in both directions: set with no form open, and empty with one still
// open.
TEST_F(MainMessages, F11OpensTheGoodsConsumptionUnlessAModalFormIsOpen)
{
    start();
    forms.add(QStringLiteral("TfrmF_Sale"));
    forms.add(QStringLiteral("TfrmF_Outer"));
    forms.add(QStringLiteral("TfrmF_Hint"));
    ASSERT_TRUE(main->bHotKey1);
    const int f11 = Qt::Key_F11;

    main->HotKeyPressed(f11);
    EXPECT_EQ(forms.count(QStringLiteral("TfrmF_Sale")), 1);
    EXPECT_TRUE(main->isMaximized());

    ShowModalByName(QStringLiteral("TfrmNoSuchForm")); // leaves FormMode "Modal" behind
    main->HotKeyPressed(f11);
    EXPECT_EQ(forms.count(QStringLiteral("TfrmF_Sale")), 2) << "not dead after a failed modal opening";

    // A reminder opened by its timer on top of a modal form, then closed: FormMode is
    // empty again, but the outer form is still open.
    AccOpt->Insert(QStringLiteral("PopHint"), 1);
    sql.on(QStringLiteral("exec PRO_HINT_GETBIRTHDAY")).rows({{"NAME", FieldType::String}}, {{"张三"}});
    forms.whileOpen(QStringLiteral("TfrmF_Outer"), [&] {
        // Pressed with only the outer form open; the count at the end shows that it opened
        // nothing.
        main->HotKeyPressed(f11);
        // Moves the test clock on by 5 seconds, which makes the birthday reminder open above the
        // outer form.
        clock.advance(5000);
        EXPECT_EQ(Params->GetString(QStringLiteral("FormMode")), QString());
        main->HotKeyPressed(f11);
    });
    ShowModalByName(QStringLiteral("TfrmF_Outer"));
    // The first two entries are the goods consumption openings from above, so the comparison
    // begins with the third.
    EXPECT_EQ(forms.opened().mid(2), (QStringList {QStringLiteral("TfrmF_Outer"), QStringLiteral("TfrmF_Hint")}));
    EXPECT_EQ(forms.count(QStringLiteral("TfrmF_Sale")), 2) << "no goods consumption on top of a modal form";

    // Without an X server the key is an application shortcut of the window.
    QAction *shortcut = main->findChild<QAction *>(QStringLiteral("actHotKey2"));
    ASSERT_TRUE(shortcut);
    EXPECT_EQ(shortcut->shortcut(), QKeySequence(Qt::Key_F11));
    shortcut->trigger();
    // Keeps processing events until the count is 3, so the form need not open within trigger()
    // itself.
    QTRY_COMPARE(forms.count(QStringLiteral("TfrmF_Sale")), 3);
}

// The key that hides and restores the window is registered only when the FormTop option is "1" and
// the configured text names a key. F11 is registered in every row.
TEST_F(MainMessages, HideRestoreKeyOnlyWithFormTop)
{
    const struct
    {
        const char *why;
        const char *formTop;
        QByteArray key1; // Config.ini [Login] Key1 line
        bool registered;
        int shortCut;
    } rows[] = {
        {"FormTop 0: F11 only", "0", "Key1=F9\r\n", false, 0},
        {"the configured key", "1", "Key1=F9\r\n", true, Qt::Key_F9},
        {"F8 by default", "1", "", true, Qt::Key_F8},
        {"a key text that names no key", "1", "Key1=无此键\r\n", false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        sql.on(QStringLiteral("select * from T_F_ACCOPT"))
            .rows({{"NAME", FieldType::String}, {"VALUE", FieldType::String}}, {{"FormTop", row.formTop}});
        // Both the option and Config.ini are read at start, so each row needs a main window of its
        // own. The Key1 line comes last, to fall under [Login]; the empty one leaves the key
        // unset.
        start("[Version]\r\nbSingle=1\r\n[Login]\r\n" + row.key1);
        EXPECT_EQ(main->bHotKey, row.registered);
        EXPECT_EQ(main->bHotKey1, true);
        if (row.registered) {
            EXPECT_EQ(main->ShortCut1, row.shortCut);
            EXPECT_TRUE(main->findChild<QAction *>(QStringLiteral("actHotKey1")));
        }
        // Only a key that was wanted and could not be had is logged. With FormTop "0" the key is
        // missing as well, but on purpose, so the log must stay quiet.
        EXPECT_EQ(errorLog().contains(QStringLiteral("注册热键F8失败！")), !row.registered && *row.formTop == '1');
        main->close();
        EXPECT_FALSE(main->bHotKey1) << "unregistered at exit";
        EXPECT_FALSE(main->findChild<QAction *>(QStringLiteral("actHotKey2")));
        // Closing does not yet remove the window object; it is deleted here so that the next row
        // starts anew.
        delete main.data();
        // Empties the log, or the failure of one row would be found again in the next.
        dir.writeFile(QStringLiteral("ErrorLog.txt"), "");
    }
}

// The same key works as a switch: the first press hides without asking, the second restores and
// then asks for the password, because RestoreNeedPass is set.
TEST_F(MainMessages, HideRestoreKeyAsksForThePasswordWhenSet)
{
    sql.on(QStringLiteral("select * from T_F_ACCOPT"))
        .rows(
            {{"NAME", FieldType::String}, {"VALUE", FieldType::String}}, {{"FormTop", "1"}, {"RestoreNeedPass", "1"}});
    start();
    forms.add(QStringLiteral("TfrmF_InputPass"));
    main->HotKeyPressed(Qt::Key_F8);
    EXPECT_TRUE(main->bHide);
    EXPECT_FALSE(main->isVisible()) << "hidden even without a tray to show";
    EXPECT_TRUE(forms.opened().isEmpty());
    main->HotKeyPressed(Qt::Key_F8);
    EXPECT_FALSE(main->bHide);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->isMaximized());
    EXPECT_EQ(forms.opened(), QStringList {QStringLiteral("TfrmF_InputPass")});
}

// On a screen narrower than the working size of 1000 x 700 the restored main window takes the
// screen's width and 700 of its height, centred, after the hide key's restore (maximised) as
// after its start. (The headless platform keeps the frame's left edge on the screen.)
TEST_F(MainMessages, OnANarrowScreenTheRestoredWindowTakesItsWidth)
{
    sql.on(QStringLiteral("select * from T_F_ACCOPT"))
        .rows({{"NAME", FieldType::String}, {"VALUE", FieldType::String}}, {{"FormTop", "1"}});
    start();
    ASSERT_EQ(main->screen()->availableGeometry(), QRect(0, 0, 800, 800)) << "the headless platform's screen";
    // The width is the smaller of 1000 and the screen's 800. The height of 700 fits into 800,
    // which leaves 100 to share, so the top lies at (800 - 700) / 2 = 50.
    const auto expectNormal = [](const QRect &geometry) {
        EXPECT_EQ(geometry.size(), QSize(800, 700));
        EXPECT_EQ(geometry.top(), 50);
    };
    expectNormal(main->geometry());
    // Two presses, hide and restore; the restore leaves the window maximised, so its normal size
    // shows only after showNormal().
    main->HotKeyPressed(Qt::Key_F8);
    main->HotKeyPressed(Qt::Key_F8);
    ASSERT_TRUE(main->isMaximized());
    main->showNormal();
    // The change of window state goes through events, so they are handled before the geometry is
    // read.
    QCoreApplication::processEvents();
    expectNormal(main->geometry());
    expectNormal(main->normalGeometry());
}

TEST_F(MainMessages, HiddenShortcutsOpenTheirForms)
{
    start();
    // Stubs in place of the real dialogs: another case may have registered the real ones.
    forms.add(QStringLiteral("TfrmF_InputPass"));
    forms.add(QStringLiteral("TfrmF_ReportSet"));
    const struct
    {
        const char *action;
        QKeySequence key;
        const char *form;
    } rows[] = {
        {"mnuLock", QKeySequence(Qt::Key_F12), "TfrmF_InputPass"},
        {"mnuCallRptSet", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), "TfrmF_ReportSet"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        // The record of opened forms starts empty for each row, so the comparison below sees only
        // what this action opened.
        forms.clear();
        QAction *action = main->findChild<QAction *>(QString::fromLatin1(row.action));
        EXPECT_TRUE(action);
        // Skips just this row when its action is missing; an ASSERT would end the test and leave
        // the other shortcut unchecked.
        if (!action)
            continue;
        EXPECT_EQ(action->shortcut(), row.key);
        action->trigger();
        EXPECT_EQ(forms.opened(), QStringList {QString::fromLatin1(row.form)});
    }
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace

#include "MainMessagesTest.moc"
