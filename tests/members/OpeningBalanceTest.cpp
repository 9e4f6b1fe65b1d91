/*
 * Follows the members' opening balances from the SQL text, through the list form with its pages,
 * to the three editors for amount, count uses and points. The list form hands the focused row to
 * an editor through Params, and the editor saves by replacing the member's row with one statement
 * text. Expected statements are mostly built with the same text functions the program uses, so the
 * first test, which compares them with literals, carries the others. The last test repeats the
 * saves through an application server that answers from the same SQL double.
 */
#include "controls/ButtonEdit.h"
#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/MoneyRound.h"
#include "members/F_NewStart.h"
#include "members/F_NewStart1.h"
#include "members/F_NewStart2.h"
#include "members/F_Start.h"
#include "members/OpeningBalanceText.h"
#include "platform/MemDataSet.h"
#include "tests/members/MemberDictionary.h"
#include "tests/members/MembersFixture.h"
#include "tests/support/AppServerPeer.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TypeText.h"
#include "tests/support/TestText.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// Needs no session: the functions only build text, and the comparison is exact down to the double
// and trailing spaces.
TEST(OpeningBalanceTextTest, ReplacingARowIsOneTransaction)
{
    struct Case
    {
        const char *why;
        QString text;
        const char *expected;
    };
    // Amounts come in as fen and are written in yuan, so 1250 gives 12.5, while 200 points and 10
    // uses are written as they are. A quote in the id is doubled, C'1 to C''1. XACT_ABORT makes a
    // run-time error roll back the whole transaction, so a failed insert cannot leave the member
    // with his old row deleted.
    const Case cases[] = {
        {"stored value", OpeningSaveText(OpeningKind::Amount, "C'1", "", 1250),
            "SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_STARTAMT where T_L_CLIENT_ID='C''1'; insert into "
            "T_L_STARTAMT(T_L_CLIENT_ID, AMT) values ('C''1',12.5); exec PRO_RESETAMT 'C''1'; COMMIT"},
        {"0 removes the row and still recomputes", OpeningSaveText(OpeningKind::Amount, "C1", "", 0),
            "SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_STARTAMT where T_L_CLIENT_ID='C1'; exec PRO_RESETAMT "
            "'C1'; COMMIT"},
        {"points", OpeningSaveText(OpeningKind::Points, "C1", "", 200),
            "SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_STARTJF where T_L_CLIENT_ID='C1'; insert into "
            "T_L_STARTJF(T_L_CLIENT_ID, JF) values ('C1',200); exec PRO_RESETJF 'C1'; COMMIT"},
        {"count uses: per good, no procedure", OpeningSaveText(OpeningKind::Count, "C1", "G1", 10),
            "SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_STARTJC where T_L_CLIENT_ID='C1' and T_L_GOODS_JC_ID='G1'; "
            "insert into T_L_STARTJC(T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values ('C1','G1',10); COMMIT"},
        {"list with member and good", OpeningListSql(OpeningKind::Count, "C1", "G1"),
            "select * from T_L_STARTJC  where 1=1  and T_L_CLIENT_ID='C1' and T_L_GOODS_JC_ID='G1'"},
        {"list of all", OpeningListSql(OpeningKind::Amount, "", ""), "select * from T_L_STARTAMT where 1=1 "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s(c.text), c.expected) << c.why;
}

// The opening balances of members C1 (张三) and C2 (李四).
class OpeningBalanceTest : public MembersTest
{
protected:
    // Runs before the forms are built, so their first reads find these answers.
    OpeningBalanceTest()
    {
        // A1 is the row's own ID, apart from the member's C1; deleting goes by the first, saving
        // by the second.
        session.sql.on(OpeningListSql(OpeningKind::Amount, "", ""))
            .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"AMT", FieldType::Float}},
                {{"A1", "C1", 100.5}});
        session.sql.on(OpeningListSql(OpeningKind::Count, "", ""))
            .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String},
                      {"T_L_GOODS_JC_ID", FieldType::String}, {"TIMES", FieldType::Integer}},
                {{"J1", "C1", "G1", 5}});
        // The points row belongs to C2, the other two rows to C1, so an editor given the row of a
        // wrong page shows the wrong name.
        session.sql.on(OpeningListSql(OpeningKind::Points, "", ""))
            .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"JF", FieldType::Integer}},
                {{"F1", "C2", 300}});
        // The balance rows hold only ids; the names shown in the editors come from these separate
        // selects.
        session.sql.on("select NAME from T_L_CLIENT where ID='C1'").rows({{"NAME", FieldType::WideString}}, {{"张三"}});
        session.sql.on("select NAME from T_L_CLIENT where ID='C2'").rows({{"NAME", FieldType::WideString}}, {{"李四"}});
        session.sql.on("select NAME from T_L_GOODS_JC where ID='G1'")
            .rows({{"NAME", FieldType::WideString}}, {{"洗车"}});
    }
    std::unique_ptr<TfrmF_Start> openStart(bool withPoints = true)
    {
        // Answered before the form is built, because the form decides then whether it gets the
        // points page.
        MemberDictionary::objectExists(session.sql, "T_L_STARTJF", withPoints);
        auto form = std::make_unique<TfrmF_Start>();
        form->setReleasedByCaller(true);
        return form;
    }
    template <class Editor> std::unique_ptr<Editor> openEditor()
    {
        auto form = std::make_unique<Editor>();
        // The unique_ptr owns the form, so closing it must not release it as well. A test can
        // still read result() after the OK click.
        form->setReleasedByCaller(true);
        form->show();
        return form;
    }
    void typeValue(controls::NumberEdit *box, const QString &text)
    {
        box->setFocus();
        // Typing replaces the selection. Without it, a 0 would go into the 100.50 already there
        // instead of replacing it.
        box->selectAll();
        TypeText(box, text);
    }
};

TEST_F(OpeningBalanceTest, PagesListTheirRowsAndPointsNeedTheirTable)
{
    auto form = openStart();
    // An assertion, since the lines below reach for the third tab.
    ASSERT_EQ(form->pgcMain->count(), 3);
    EXPECT_EQ(s(form->pgcMain->tabText(2)), "会员积分期初");
    EXPECT_EQ(form->pAMT->qry->recordCount(), 1);
    EXPECT_EQ(form->pJC->qry->recordCount(), 1);
    EXPECT_EQ(form->pJF->qry->recordCount(), 1);
    EXPECT_EQ(form->pgcMain->currentIndex(), 0);

    auto without = openStart(false);
    EXPECT_EQ(without->pgcMain->count(), 2);
    // Both dialogs are registered so that an opening would be recorded; the empty list below then
    // means that nothing tried to open one.
    FormRecorder forms({"TfrmF_NewStart2", "TfrmF_StartImport_JF"});
    without->NewRow(OpeningKind::Points);
    without->Import(OpeningKind::Points);
    // The bar button exists even without the page, so its click has to be harmless just like the
    // direct calls.
    without->barButton("btnImportJF")->click();
    EXPECT_TRUE(forms.opened().isEmpty());
}

TEST_F(OpeningBalanceTest, EditingTakesTheFocusedRowOfItsOwnPage)
{
    auto form = openStart();
    FormRecorder forms({"TfrmF_NewStart2", "TfrmF_NewStart1"});
    QString name, points;
    forms.whileOpen("TfrmF_NewStart2", [&] {
        name = Params->GetString("T_L_CLIENT_NAME");
        points = Params->GetString("JF");
        EXPECT_EQ(Params->GetInteger("bEdit"), 1);
    });
    form->pgcMain->setCurrentIndex(2);
    // Goes through the page's own button, with the points page in front.
    form->page(OpeningKind::Points).btnEdit->click();
    EXPECT_EQ(s(name), "李四");
    EXPECT_EQ(s(points), "300");
    forms.whileOpen("TfrmF_NewStart1", [] {
        EXPECT_EQ(s(Params->GetString("T_L_GOODS_JC_NAME")), "洗车");
        EXPECT_EQ(Params->GetInteger("Times"), 5);
    });
    // Drops the reads made while the form was built, so the list statement found below can only be
    // the one sent after the editor.
    session.sql.clearTexts();
    // The points page is still in front: the kind passed in picks the row, not the current tab.
    form->EditRow(OpeningKind::Count);
    EXPECT_EQ(forms.opened(), QStringList({"TfrmF_NewStart2", "TfrmF_NewStart1"}));
    // Confirmed: the page is read again.
    EXPECT_TRUE(sent(OpeningListSql(OpeningKind::Count, "", "")));
}

TEST_F(OpeningBalanceTest, DeleteAsksAndRecomputesNothing)
{
    auto form = openStart();
    // Only one answer is scripted. The first call uses it up and deletes nothing; the second goes
    // through on the recorder's own answer.
    boxes.script({MessageButton::No});
    form->DeleteRow(OpeningKind::Amount);
    EXPECT_FALSE(sentLike("delete"));
    form->DeleteRow(OpeningKind::Amount);
    EXPECT_TRUE(sent("delete from T_L_STARTAMT where ID='A1'"));
    // Saving runs this procedure inside its transaction, deleting a row from the list does not.
    EXPECT_FALSE(sentLike("exec PRO_RESETAMT"));
    EXPECT_EQ(s(boxes.last().text), "操作成功！");
}

TEST_F(OpeningBalanceTest, EditorsReplaceTheMembersRow)
{
    // These are the keys the list form fills for a row, and they must be there before the editor
    // is opened.
    Params->Insert("bEdit", 1);
    Params->Insert("T_L_CLIENT_ID", "C1");
    Params->Insert("T_L_CLIENT_NAME", "张三");
    Params->Insert("AMT", 100.5);
    auto amt = openEditor<TfrmF_NewStart>();
    // Saving replaces the row of the member shown, so while editing he cannot be exchanged for
    // another.
    EXPECT_FALSE(amt->edtT_L_CLIENT_ID->isEnabled());
    EXPECT_EQ(s(amt->edtT_L_CLIENT_ID->text()), "张三");
    EXPECT_EQ(s(amt->edtValue->text()), "100.50");
    // 0 is a valid figure here: the text sent deletes the row, inserts none and still recomputes
    // the balance.
    typeValue(amt->edtValue, "0");
    amt->btnOK->click();
    EXPECT_TRUE(sent(OpeningSaveText(OpeningKind::Amount, "C1", "", 0)));
    EXPECT_EQ(s(boxes.last().text), "操作成功！");
    EXPECT_EQ(amt->result(), mrOk);

    // T_L_CLIENT_ID still holds C1 from above, yet a new entry starts without a member, as the
    // first message shows.
    Params->Insert("bEdit", 0);
    auto jc = openEditor<TfrmF_NewStart1>();
    jc->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "请选择会员！");
    // The checks run in order, member first and then the good, with one message per click.
    jc->edtT_L_CLIENT_ID->setChoice("张三", "C1");
    jc->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "请选择计次商品！");

    // Matches by the start of the text, so a points save fails for whichever member is chosen.
    session.sql.onPattern("^SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_STARTJF").error("违反了 CHECK 约束");
    auto jf = openEditor<TfrmF_NewStart2>();
    jf->edtT_L_CLIENT_ID->setChoice("李四", "C2");
    typeValue(jf->edtValue, "80");
    jf->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "操作失败，请联系管理员！");
    // The editor stays open after a failed save, so the entry is still there to try again.
    EXPECT_TRUE(jf->isVisible());
}

// A figure the editor cannot read or that lies beyond the money bound is no 0: taken as one
// it would delete the member's row and say "操作成功！". Each of the three editors refuses it,
// sends nothing and stays open; an emptied box is 0 and a figure within the bound is saved,
// directly and through the application server alike.
TEST_F(OpeningBalanceTest, AFigureBeyondTheBoundIsRefusedInEveryEditor)
{
    struct Editor
    {
        const char *name;
        std::function<std::unique_ptr<TfrmOpeningBalanceEdit>()> open;
        OpeningKind kind;
        const char *goods;
    };
    // The editors are opened through their common base type, so one loop can serve all three. Only
    // the count editor needs a good.
    const Editor editors[] = {
        {"会员金额期初", [this] { return std::unique_ptr<TfrmOpeningBalanceEdit>(openEditor<TfrmF_NewStart>()); },
            OpeningKind::Amount, ""},
        {"会员计次商品期初", [this] { return std::unique_ptr<TfrmOpeningBalanceEdit>(openEditor<TfrmF_NewStart1>()); },
            OpeningKind::Count, "G1"},
        {"会员积分期初", [this] { return std::unique_ptr<TfrmOpeningBalanceEdit>(openEditor<TfrmF_NewStart2>()); },
            OpeningKind::Points, ""},
    };
    struct Case
    {
        const char *why;
        const char *typed;
        bool refused;
        Fen fen; // the figure saved, in fen (whole uses and points as fen / 100)
    };
    // The refused figures fail at different sizes. 92233720368547759 * 100 passes the 64-bit
    // maximum 9223372036854775807, whereas 1000000000000000 * 100 still fits into 64 bits and is
    // refused by the bound alone. The largest accepted figure gives 922337203685477 * 100 =
    // 92233720368547700 fen.
    const Case cases[] = {
        {"18 digits", "123456789012345678", true, 0},
        {"17 digits whose fen pass 64 bits", "92233720368547759", true, 0},
        {"16 digits, beyond the bound", "1000000000000000", true, 0},
        {"a negative beyond the bound", "-1000000000000000", true, 0},
        {"the largest figure", "922337203685477", false, 92233720368547700},
        {"an emptied box is 0", "", false, 0},
    };
    const auto runAll = [&](const char *route) {
        for (const Editor &e : editors) {
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(route) + ", " + e.name + ": " + c.why);
                Params->Insert("bEdit", 0);
                auto editor = e.open();
                editor->edtT_L_CLIENT_ID->setChoice("张三", "C1");
                // The pointer is null in an editor that has no box for a good.
                if (editor->edtT_L_GOODS_JC_ID)
                    editor->edtT_L_GOODS_JC_ID->setChoice("洗车", e.goods);
                // An empty text cannot be typed over the old one, so the box is cleared instead.
                if (*c.typed)
                    typeValue(editor->edtValue, QString::fromLatin1(c.typed));
                else
                    editor->edtValue->clear();
                // Cleared only after the editor is open, so the one box and the statements checked
                // below belong to the OK click.
                session.sql.clearTexts();
                boxes.clear();
                editor->btnOK->click();
                ASSERT_EQ(boxes.count(), 1);
                if (c.refused) {
                    EXPECT_EQ(boxes.last().text, AmountOutOfRangeMsg);
                    EXPECT_EQ(s(boxes.last().caption), "提示");
                    EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
                    // Tests the start that the save texts share, so no save of any kind may have
                    // gone out.
                    EXPECT_FALSE(sentLike("SET XACT_ABORT ON"));
                    EXPECT_TRUE(editor->isVisible());
                    EXPECT_NE(editor->result(), mrOk);
                } else {
                    // Amounts are passed on in fen, uses and points as whole numbers:
                    // 92233720368547700 / 100 = 922337203685477. The emptied box gives 0, whose
                    // text has no insert.
                    const qint64 figure = e.kind == OpeningKind::Amount ? c.fen : c.fen / 100;
                    EXPECT_TRUE(sent(OpeningSaveText(e.kind, "C1", e.goods, figure)));
                    EXPECT_EQ(s(boxes.last().text), "操作成功！");
                    EXPECT_EQ(editor->result(), mrOk);
                }
            }
        }
    };
    runAll("direct");

    AppServerPeer peer;
    // The peer answers from the same double, so the scripts and the checks on sent texts hold for
    // this route too.
    peer.answerFrom(session.sql);
    // The connection is closed before its driver and parameters change, and opened again with the
    // new ones.
    SQLConn->close();
    SQLConn->setDriverName("DataSnap");
    SQLConn->params().setValue("HostName", peer.host());
    SQLConn->params().setValue("Port", QString::number(peer.port()));
    SQLConn->params().setValue("Database", "ACC01");
    SQLConn->params().setValue("ConnectTimeout", "2000");
    // Tag 0 stands for the application server; the direct back end has another value.
    SQLConn->setTag(0);
    QString error;
    ASSERT_TRUE(SQLConn->open(&error)) << error.toStdString();
    runAll("application server");
    SQLConn->close();
    // ServerProxy is global and belongs to the connection just closed, while the peer ends with
    // this test. Deleting and resetting it keeps later tests from calling through it.
    delete ServerProxy;
    ServerProxy = nullptr;
}

} // namespace
