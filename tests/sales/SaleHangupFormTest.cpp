#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "members/CardInputRules.h"
#include "platform/FormRegistry.h"
#include "platform/GbkCodec.h"
#include "sales/F_Sale.h"
#include "sales/SalesForms.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/DirectSession.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/GridTyping.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemDataSet;
using platform::MessageKind;
using platform::Value;

namespace {

const QString ListForm = QStringLiteral("TfrmF_HangupList");
const QString CardForm = QStringLiteral("TfrmF_CardInput");

// The sale window on the SQL double with the card dialog and the list stood in for:
// the card dialog identifies member C1, the list picks suspended sale H1.
class SaleHangupFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSalesForms();
        for (const char *name : {"TfrmF_WaitClose", "TfrmBEFindList_Muti", "TfrmF_CardInput", "TfrmF_HangupList"})
            forms.add(QString::fromLatin1(name));
        forms.onCreate(
            QStringLiteral("TfrmF_WaitClose"), [this] { waits << Params->GetString(QStringLiteral("WaitMsg")); });
        forms.onCreate(CardForm, [this] {
            // Params is shared between dialogs and later calls write to it, so the type the card
            // dialog was opened with is copied out at once for the test to check afterwards.
            cardModalType = Params->GetString(QStringLiteral("ModalType"));
            Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1"));
        });
        forms.onCreate(ListForm, [] {
            // These two values are the list's whole answer: which suspended sale was picked, and
            // the mark that one was picked at all. The window sets the mark back to 0 after a
            // successful take-back and leaves it at 1 after a failed read.
            Params->Insert(QStringLiteral("HangupID"), QStringLiteral("H1"));
            Params->Insert(QStringLiteral("bHangup"), 1);
        });
        SaleFixture::Load(session.sql);
        SaleFixture::Prepare();
        // This user ends up as the creator in the suspended header, the 'U1' just before getdate()
        // in the batch.
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("U1"));
        AccOpt->Clear();
    }
    // A test that deletes its window itself must set the pointer to null or open a new one,
    // because it is deleted again here; deleting null does nothing. The options outlive the
    // fixture, so they are cleared for the next test.
    void TearDown() override
    {
        delete sale;
        AccOpt->Clear();
    }

    // The window is marked as released by its caller because the tests hold and delete it. The
    // zero wait lets events queued by showing it run before the first input.
    void open()
    {
        sale = new TfrmF_Sale;
        sale->setReleasedByCaller(true);
        sale->show();
        QTest::qWait(0);
    }
    void scan(const QString &text)
    {
        sale->edtBarcode->setText(text);
        QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
    }
    // The answer must be in place before Enter, since the key press runs the card lookup. Whatever
    // the code, the lookup finds member C1, whose prices are 0.9 of the list price.
    void member(const QString &code)
    {
        session.sql.on(CardInputSql(code)).rows({{"ID", FieldType::String}}, {{QStringLiteral("C1")}});
        sale->edtClient->setText(code);
        QTest::keyClick(sale->edtClient, Qt::Key_Return);
    }
    MemDataSet *lines() const { return sale->pDataD->qry; }
    // Returns the raw value, not a number, as these tests compare IDs and names as well as
    // figures.
    Value at(int row, const char *field) const
    {
        return lines()->valueAt(row, lines()->findField(QString::fromLatin1(field)));
    }
    // Matches by exact, case-sensitive prefix and keeps the order of sending, so a statement
    // inside a batch is not found by its own start, only by the start of the batch.
    QStringList sentLike(const QString &start) const
    {
        QStringList found;
        for (const QString &t : session.sql.plainTexts())
            if (t.startsWith(start))
                found << t;
        return found;
    }
    // The stored sale H1: two lines at prices the member no longer gets (the procedure
    // now gives 2.7 and 27), the second with its own salesman.
    void answerStoredSale(bool header = true)
    {
        // The amounts agree with each other: 3 x 0.8 = 2.4 and times 2 is 4.8; 30 x 0.5 = 15;
        // together 19.8, the header's amount.
        session.sql.on(QStringLiteral("select * from T_L_HANGUPD_NEW where MID='H1'"))
            .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
                      {"SCRPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}, {"QTY", FieldType::Float},
                      {"PRICE", FieldType::Float}, {"AMT", FieldType::Float}, {"T_L_YEWUYUAN_ID", FieldType::String},
                      {"T_L_YEWUYUAN_NAME", FieldType::WideString}},
                {{"D1", "H1", "G1", 3.0, 0.8, 2.0, 2.4, 4.8, "", ""},
                    {"D2", "H1", "G2", 30.0, 0.5, 1.0, 15.0, 15.0, "Y2", QStringLiteral("李四")}});
        // Without a header the query still succeeds and returns its columns with no rows, which is
        // a different case from a read that fails.
        QList<QList<Value>> rows;
        if (header)
            rows.append({"H1", "C1", "S1", 19.8, "Y1", "O'Neil", QStringLiteral("等一下"), "U1"});
        session.sql.on(QStringLiteral("select * from T_L_HANGUP_NEW where ID='H1'"))
            .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"T_L_SHOP_ID", FieldType::String},
                      {"AMT", FieldType::Float}, {"T_L_YEWUYUAN_ID", FieldType::String},
                      {"T_L_YEWUYUAN_NAME", FieldType::WideString}, {"REMARK", FieldType::WideString},
                      {"CREATEUSER", FieldType::String}},
                rows);
    }

    DirectSession session;
    MessageRecorder boxes;
    FormRecorder forms;
    // Texts of the self-closing box, in order. Refusals such as a missing card arrive here, while
    // failures and the success message of a suspend arrive in boxes, so a test can tell the two
    // kinds apart.
    QStringList waits;
    QString cardModalType;
    TfrmF_Sale *sale = nullptr;
};

// Checks the order of the two refusals: at the first press both the member and the lines are
// missing, and the member is the one asked for. The empty answer holds for one read, so the
// walk-in button then finds its customer and the next press gets as far as the missing lines.
TEST_F(SaleHangupFormTest, SuspendNeedsAMemberAndLines)
{
    // The walk-in customer could not be read: no member row.
    session.sql.on(QStringLiteral("select * from VIW_T_L_CLIENT WITH (NOLOCK) where ID='-1'"))
        .rows(SaleFixture::ClientFields())
        .times(1);
    open();
    sale->btnHangup->trigger();
    EXPECT_EQ(waits.value(0), QStringLiteral("请先读卡！"));

    sale->btnSanKeClick();
    sale->btnHangup->trigger();
    EXPECT_EQ(waits.value(1), QStringLiteral("没有待挂单数据！"));
    EXPECT_TRUE(sentLike(QStringLiteral("SET XACT_ABORT ON")).isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

// The walk-in customer's read at the sale's start failed: the press reads him again and, while
// that fails, says the read failed; it never asks for a card that was not the cashier's to read.
TEST_F(SaleHangupFormTest, APressAfterTheWalkInsReadFailedReadsHimAgain)
{
    // Two failures cover the read at opening and the one made by the first press. The second press
    // makes the third read, which succeeds, and so moves on to the complaint about lines.
    session.sql.on(QStringLiteral("select * from VIW_T_L_CLIENT WITH (NOLOCK) where ID='-1'"))
        .error(QStringLiteral("连接中断"))
        .times(2);
    open();
    sale->btnHangup->trigger();
    EXPECT_EQ(s(boxes.last().text), "数据读取失败，请联系管理员！");
    EXPECT_TRUE(waits.isEmpty()) << s(waits.join(QLatin1Char(' ')));

    sale->btnHangup->trigger();
    EXPECT_EQ(waits, QStringList({QStringLiteral("没有待挂单数据！")})) << "read again, the walk-in is the sale's";
    EXPECT_EQ(s(sale->ClientID()), "-1");
    // Two failed reads, yet one box in all: the failure while opening adds none of its own.
    EXPECT_EQ(boxes.count(), 1);
}

// A quantity typed into the grid and not committed is suspended, whichever way 挂单 comes:
// a mouse click on its tool-bar button (which takes no focus) or the action itself.
TEST_F(SaleHangupFormTest, SuspendTakesTheQuantityStillInTheCellEditor)
{
    for (const bool byMouse : {true, false}) {
        SCOPED_TRACE(byMouse ? "mouse" : "action");
        open();
        member(QStringLiteral("8001"));
        scan(QStringLiteral("G1"));
        // The editor is left open with 5 in it, with no Enter sent; the line itself still holds
        // quantity 1 until the suspend commits it.
        ASSERT_TRUE(TypeIntoCell(sale->grdData, 0, QStringLiteral("QTY"), QStringLiteral("5")));
        session.sql.clearTexts();
        if (byMouse)
            QTest::mouseClick(sale->barList->widgetForAction(sale->btnHangup), Qt::LeftButton);
        else
            sale->btnHangup->trigger();
        const QStringList batches
            = sentLike(QStringLiteral("SET XACT_ABORT ON; BEGIN TRAN; insert into T_L_HANGUP_NEW"));
        ASSERT_EQ(batches.size(), 1);
        // The header total must include the late edit too: 3 x 0.9 = 2.7, times 5 is 13.5. Without
        // the commit both amounts would be 2.7.
        EXPECT_TRUE(batches[0].contains(QStringLiteral("'C1','S1',13.5,"))) << s(batches[0]);
        EXPECT_TRUE(batches[0].contains(QStringLiteral("'G1',3,0.9,5,2.7,13.5,"))) << s(batches[0]);
        delete sale;
        sale = nullptr;
    }
}

// Header and lines travel as one transaction. With XACT_ABORT ON a run-time error rolls the whole
// of it back, so a header cannot be stored without its lines.
TEST_F(SaleHangupFormTest, SuspendStoresTheSaleInOneBatchThenStartsANewOne)
{
    open();
    member(QStringLiteral("8001"));
    scan(QStringLiteral("G1"));
    scan(QStringLiteral("G2"));
    forms.onCreate(QStringLiteral("TfrmBEFindList_Muti"), [] {
        Params->Insert(QStringLiteral("SelID"), QStringLiteral("Y1"));
        Params->Insert(QStringLiteral("SelName"), QStringLiteral("O'Neil"));
    });
    sale->btnYeWuYuan->click();
    sale->edtREMARK->setText(QStringLiteral("it's"));
    session.sql.clearTexts();
    sale->btnHangup->trigger();

    const QStringList batches = sentLike(QStringLiteral("SET XACT_ABORT ON; BEGIN TRAN; insert into T_L_HANGUP_NEW"));
    ASSERT_EQ(batches.size(), 1);
    // The first group captures the new header ID and \1 demands the same ID in both lines, which
    // ties them to the header. Apostrophes must arrive doubled, the total is 2.7 + 27 = 29.7, and
    // the lines carry no salesman because he was chosen for the whole bill.
    const QRegularExpression shape(QStringLiteral(
        "^SET XACT_ABORT ON; BEGIN TRAN; insert into T_L_HANGUP_NEW\\(.*\\) values\\('([0-9A-F-]{36})','C1','S1',"
        "29.7,'Y1','O''Neil','it''s','U1',getdate\\(\\)\\); "
        "insert into T_L_HANGUPD_NEW\\(.*\\) values\\(NEWID\\(\\),'\\1','G1',3,0.9,1,2.7,2.7,'',''\\); "
        "insert into T_L_HANGUPD_NEW\\(.*\\) values\\(NEWID\\(\\),'\\1','G2',30,0.9,1,27,27,'',''\\); COMMIT$"));
    EXPECT_TRUE(shape.match(batches[0]).hasMatch()) << s(batches[0]);
    EXPECT_EQ(boxes.last().kind, MessageKind::Information);
    EXPECT_EQ(s(boxes.last().text), "挂单成功！");
    EXPECT_EQ(s(boxes.last().caption), "提示");
    // A new sale: no lines, the walk-in customer, no remark or salesman.
    EXPECT_EQ(lines()->recordCount(), 0);
    EXPECT_EQ(s(sale->ClientID()), "-1");
    EXPECT_TRUE(sale->edtREMARK->text().isEmpty());
    EXPECT_TRUE(sale->T_L_YEWUYUAN_ID.isEmpty());
    EXPECT_TRUE(sale->lblYEWUYUAN->text().isEmpty());
}

// A failed suspend must leave lines, member and remark as they were, so that the cashier can
// simply press again.
TEST_F(SaleHangupFormTest, FailedSuspendKeepsTheSaleOnScreen)
{
    open();
    member(QStringLiteral("8001"));
    scan(QStringLiteral("G1"));
    sale->edtREMARK->setText(QStringLiteral("keep"));
    // The pattern is not anchored, so it matches the line insert in the middle of the batch and
    // fails the batch as a whole. It applies once, which lets the second press succeed.
    session.sql.onPattern(QStringLiteral("insert into T_L_HANGUPD_NEW")).error(QStringLiteral("列名无效")).times(1);
    sale->btnHangup->trigger();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(s(boxes.last().text), "数据读取失败，请联系管理员！");
    EXPECT_EQ(s(boxes.last().caption), "错误");
    EXPECT_EQ(lines()->recordCount(), 1);
    EXPECT_EQ(s(sale->ClientID()), "C1");
    EXPECT_EQ(s(sale->edtREMARK->text()), "keep");
    // The database's own text is kept for the administrator.
    EXPECT_TRUE(
        platform::FromGbk(session.dir.readFile(QStringLiteral("ErrorLog.txt"))).contains(QStringLiteral("列名无效")));

    // Suspending again once the database answers stores it and clears the screen.
    sale->btnHangup->trigger();
    EXPECT_EQ(s(boxes.last().text), "挂单成功！");
    EXPECT_EQ(lines()->recordCount(), 0);
}

// The member is identified first and the list opened second. The stored sale then replaces the one
// on screen, and its header is deleted from the database.
TEST_F(SaleHangupFormTest, TakeBackLoadsTheStoredPricesAndRemovesTheSaleFromTheList)
{
    answerStoredSale();
    open();
    scan(QStringLiteral("G3")); // the sale on screen is replaced
    session.sql.clearTexts();
    sale->btnGetHangup->trigger();

    EXPECT_EQ(forms.opened(), QStringList({CardForm, ListForm}));
    EXPECT_EQ(s(cardModalType), "GOODSCOST");
    ASSERT_EQ(lines()->recordCount(), 2);
    // As stored, not priced again for the member (who now gets 2.7 and 27).
    EXPECT_EQ(s(at(0, "T_L_GOODS_ID").toString()), "G1");
    EXPECT_EQ(at(0, "PRICE").toDouble(), 2.4);
    EXPECT_EQ(at(0, "DISCRATE").toDouble(), 0.8);
    EXPECT_EQ(at(0, "QTY").toDouble(), 2);
    EXPECT_EQ(at(0, "AMT").toDouble(), 4.8);
    EXPECT_EQ(at(1, "PRICE").toDouble(), 15);
    EXPECT_EQ(s(at(1, "T_L_YEWUYUAN_ID").toString()), "Y2");
    EXPECT_EQ(s(at(1, "T_L_YEWUYUAN_NAME").toString()), "李四");
    // No call of the pricing procedure may follow the take-back, or the stored 2.4 and 15 would
    // give way to current prices.
    EXPECT_TRUE(sentLike(QStringLiteral("exec PRO_USR_GET_T_L_GOODSLIST_FOR_SALE")).isEmpty());
    // Each line has a screen ID of its own, not the stored one.
    EXPECT_EQ(at(0, "ID").toString().size(), 36);
    EXPECT_NE(at(0, "ID").toString(), at(1, "ID").toString());
    EXPECT_EQ(s(sale->lblSumAmt->text()), "¥19.8");

    EXPECT_EQ(s(sale->ClientID()), "C1");
    EXPECT_EQ(s(sale->lblNAME->text()), "张三");
    EXPECT_EQ(s(sale->T_L_YEWUYUAN_ID), "Y1");
    EXPECT_EQ(s(sale->T_L_YEWUYUAN_NAME), "O'Neil");
    EXPECT_EQ(s(sale->lblYEWUYUAN->text()), "业务员：O'Neil");
    EXPECT_EQ(s(sale->edtREMARK->text()), "等一下");
    EXPECT_EQ(sentLike(QStringLiteral("delete from T_L_HANGUP_NEW")),
        QStringList {QStringLiteral("delete from T_L_HANGUP_NEW where ID='H1'")});
    EXPECT_EQ(Params->GetInteger(QStringLiteral("bHangup")), 0);

    // Editing a taken-back line follows the sale's rules again.
    lines()->setRecNo(0);
    // Posting recomputes the amount from the stored price, not the current one: 3 x 2.4 = 7.2,
    // where 2.7 would give 8.1.
    lines()->edit();
    lines()->setValue(QStringLiteral("QTY"), 3.0);
    lines()->post();
    EXPECT_EQ(at(0, "AMT").toDouble(), 7.2);
}

// The lines are still there but the header row is gone. The lines load, while member, remark and
// salesman, which come from the header, keep what the screen had.
TEST_F(SaleHangupFormTest, TakeBackOfAHeaderDeletedMeanwhileKeepsTheMember)
{
    answerStoredSale(false);
    open();
    sale->edtREMARK->setText(QStringLiteral("mine"));
    sale->btnGetHangup->trigger();
    EXPECT_EQ(lines()->recordCount(), 2);
    EXPECT_EQ(s(sale->ClientID()), "-1");
    EXPECT_EQ(s(sale->edtREMARK->text()), "mine");
    EXPECT_TRUE(sale->T_L_YEWUYUAN_ID.isEmpty());
}

// Three stops in the order a take-back meets them: the right, the card dialog, the read of the
// stored lines. Each limits or undoes its obstacle so that the next press gets one step further.
TEST_F(SaleHangupFormTest, TakeBackStopsWithoutRightOrConfirmationAndOnAFailedRead)
{
    open();
    scan(QStringLiteral("G1"));

    // No right to the goods consumption: nothing opens.
    session.sql.on(QStringLiteral("select * from T_L_PRI where PRI='TfrmF_Cost'"))
        .rows({{"PRI", FieldType::String}}, {{"TfrmF_Cost"}})
        .times(1);
    sale->btnGetHangup->trigger();
    EXPECT_EQ(waits.value(0), QStringLiteral("您无权限打开此模块！"));
    EXPECT_EQ(forms.count(CardForm), 0);

    // The card dialog cancelled: no list.
    platform::RegisterFormClass(CardForm, [](QWidget *parent) -> QWidget * {
        auto *form = new TfrmBaseFormStyle(parent);
        // The zero timer fires once events are processed again, when the dialog is already open,
        // and closes it with Cancel. Passing the form as context drops the call if the form is
        // destroyed first.
        QTimer::singleShot(0, form, [form] { form->setModalResult(mrCancel); });
        return form;
    });
    sale->btnGetHangup->trigger();
    EXPECT_EQ(forms.count(ListForm), 0);
    forms.add(CardForm);

    // The stored lines cannot be read: the sale on screen stays and the suspended one is not removed.
    session.sql.on(QStringLiteral("select * from T_L_HANGUPD_NEW where MID='H1'")).error(QStringLiteral("超时"));
    session.sql.clearTexts();
    sale->btnGetHangup->trigger();
    EXPECT_EQ(forms.count(ListForm), 1);
    EXPECT_EQ(s(boxes.last().text), "数据读取失败，请联系管理员！");
    EXPECT_EQ(lines()->recordCount(), 1);
    EXPECT_EQ(s(at(0, "T_L_GOODS_ID").toString()), "G1");
    EXPECT_TRUE(sentLike(QStringLiteral("delete from T_L_HANGUP_NEW")).isEmpty());
}

// Everything of a suspended sale is read before the sale on screen changes and the
// suspension is deleted: a read that fails loses neither.
TEST_F(SaleHangupFormTest, TakeBackThatCannotReadTheSaleKeepsTheSuspension)
{
    const struct
    {
        const char *why;
        // The text must equal the window's statement exactly, because it is the key under which
        // the error is registered.
        const char *select;
    } cases[] = {
        {"the sale's empty line set cannot be opened", "select * from T_L_COSTD WITH (NOLOCK) where 1=2"},
        {"the header cannot be read", "select * from T_L_HANGUP_NEW where ID='H1'"},
        {"its member cannot be read", "select * from VIW_T_L_CLIENT where ID='C1'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Releases the window of the case before; on the first pass the pointer is null. The last
        // window is left to TearDown.
        delete sale;
        answerStoredSale();
        open();
        scan(QStringLiteral("G1"));
        // Registered after the good answers, which it overrides for one read, and after opening,
        // so that a matching read made while the window starts cannot use the failure up.
        session.sql.on(QString::fromUtf8(c.select)).error(QStringLiteral("超时")).times(1);
        session.sql.clearTexts();
        boxes.clear();
        sale->btnGetHangup->trigger();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        EXPECT_EQ(s(boxes.last().caption), "错误");
        EXPECT_EQ(s(boxes.last().text), "数据读取失败，请联系管理员！");
        ASSERT_EQ(lines()->recordCount(), 1) << "the sale on screen stays as it was";
        EXPECT_EQ(s(at(0, "T_L_GOODS_ID").toString()), "G1");
        // The card dialog has already identified C1 by now, yet the sale still belongs to the
        // walk-in customer: the member changes only once the reads have succeeded.
        EXPECT_EQ(s(sale->ClientID()), "-1");
        EXPECT_TRUE(sentLike(QStringLiteral("delete from T_L_HANGUP_NEW")).isEmpty()) << "the suspension stays";
        EXPECT_EQ(Params->GetInteger(QStringLiteral("bHangup")), 1) << "still marked as chosen";
    }
}

} // namespace
