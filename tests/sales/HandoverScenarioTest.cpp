/*
 * Plays the handover dialog and the user switch after it as one scenario, started from an action
 * of the main window. SetUp registers the sales forms and scripts the answers for the sign-in, the
 * shop name, the server time and the sum. handover() triggers the action and works the windows
 * through callbacks, each armed before the click that opens its window, because that click does
 * not return while the window is up. The test then compares the recorded SQL, the message box, the
 * status panel and AppInfo after a confirmed and a cancelled run.
 */
#include "controls/NumberEdit.h"
#include "sales/F_CalcSum.h"
#include "sales/SalesForms.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::FieldType;
using platform::MessageButton;

namespace {

// The handover from the main window's tool bar: a confirmed handover goes on to the
// user switch, where the next employee signs in; a cancelled one does not.
class HandoverScenarioTest : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterSalesForms();
        // The code and password in this text must equal what handover() types into the switch. The
        // answer's ID ends up as UserID and its NAME in the status panel.
        sql.on(QStringLiteral("select * from T_L_EMPLOY where CODE='0002' and isnull(PASSWORD,'')='abc' and "
                              "ISNULL(ISSTOP,0)=0"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::String}, {"T_L_SHOP_ID", FieldType::String}},
                {{"0002", "李四", "S1"}});
        sql.on(QStringLiteral("select NAME from T_L_SHOP where ID='S1'"))
            .rows({{"NAME", FieldType::String}}, {{"总店"}});
        sql.on(QStringLiteral("select getdate()"))
            .rows({{"COLUMN1", FieldType::DateTime}}, {{QDateTime(QDate(2026, 3, 1), QTime(18, 0))}});
        // The end time repeats the getdate() answer above, so the two must change together. The
        // sum 320.5 appears in the dialog as ￥320.50.
        sql.on(QStringLiteral("exec PRO_GETCALCSUM '2000-01-01','2026-03-01 18:00:00','-1'"))
            .rows({{"COSTIN", FieldType::Float}}, {{320.5}});
    }
    // Runs one handover to its end, pressing btnJB to confirm and btnCancel otherwise.
    // switchOpened is reset first, so afterwards it speaks for this run alone.
    void handover(const char *button, bool confirm)
    {
        switchOpened = false;
        RunOnNextModal([this, confirm](QWidget *dialog) {
            auto *form = qobject_cast<TfrmF_CalcSum *>(dialog);
            ASSERT_TRUE(form);
            EXPECT_EQ(form->lblDBTime->text(), QStringLiteral("系统启用--2026-03-01 18:00:00"));
            EXPECT_EQ(form->findChild<controls::NumberEdit *>(QStringLiteral("edtALLAMT"))->text(),
                QStringLiteral("￥320.50"));
            // The next modal window after this one: the user switch.
            RunOnNextModal([this](QWidget *relogin) {
                switchOpened = true;
                EXPECT_EQ(relogin->windowTitle(), QStringLiteral("切换用户"));
                relogin->findChild<QLineEdit *>(QStringLiteral("edtCODE"))->setText(QStringLiteral("0002"));
                relogin->findChild<QLineEdit *>(QStringLiteral("edtPassWord"))->setText(QStringLiteral("abc"));
                relogin->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            });
            (confirm ? form->btnJB : form->btnCancel)->click();
        });
        main->findChild<QAction *>(QLatin1String(button))->trigger();
        CancelModalWatchers(); // a switch that did not open must not act on a later window
    }
    bool switchOpened = false;
};

TEST_F(HandoverScenarioTest, ConfirmedHandoverAsksTheNextEmployeeToSignIn)
{
    start();
    boxes.script({MessageButton::Ok});
    handover("btnChangeUser", true);
    // The space at the end of the filter keeps out procedures whose names merely begin the same
    // way.
    EXPECT_EQ(sql.plainTexts().filter(QStringLiteral("exec PRO_JBSUM ")).size(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("交班成功！"));
    EXPECT_TRUE(switchOpened);
    EXPECT_EQ(main->findChild<QLabel *>(QStringLiteral("stbPanel3"))->text(), QStringLiteral("登录用户：李四"));
    EXPECT_EQ(AppInfo->GetString(QStringLiteral("UserID")), QStringLiteral("0002"));
    const QStringList logs = sql.plainTexts().filter(QStringLiteral("insert into T_L_LOG"));
    // The switch writes two log rows in a fixed order: the leaving user -1 signs out, then 0002
    // signs in.
    ASSERT_EQ(logs.size(), 2);
    EXPECT_TRUE(logs[0].contains(QStringLiteral("1,'-1',getdate(),'退出系统'"))) << logs[0].toStdString();
    EXPECT_TRUE(logs[1].contains(QStringLiteral("1,'0002',getdate(),'登陆系统'"))) << logs[1].toStdString();

    // The second run starts from the state the first one left, with 0002 signed in. Without this
    // clearing, the first run's exec would be counted again.
    sql.clearTexts();
    handover("btnChangeUser", false);
    EXPECT_TRUE(sql.plainTexts().filter(QStringLiteral("exec PRO_JBSUM ")).isEmpty());
    EXPECT_FALSE(switchOpened) << "no user switch without a handover";
    EXPECT_EQ(AppInfo->GetString(QStringLiteral("UserID")), QStringLiteral("0002"));
}

} // namespace
