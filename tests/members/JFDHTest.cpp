/*
 * Checks redeeming a member's points for goods, first the SQL text and quantity functions alone,
 * then the form itself under scans, typed cells and keys. The fixture scripts the member, the
 * goods and the line columns; open() shows the form, scan() fills it through the goods box, and OK
 * leads to a refusal box or to one PRO_SAVEJFDH call. execs() collects those calls, so an empty
 * list is the proof that a refusal sent nothing. Loops over cases share the boxes, the options and
 * the scripted answers, so each pass sets up what it needs before open() and deletes its form at
 * the end.
 */
#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "members/F_JFDH.h"
#include "members/JFDHText.h"
#include "platform/MemDataSet.h"
#include "tests/members/MemberRows.h"
#include "tests/members/MembersFixture.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/GridTyping.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TypeText.h"
#include "tests/support/TestText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

using platform::FieldType;
using platform::MessageButton;

namespace {

TEST(JFDHTextTest, SearchKeepsTheQuoteAndTheLinesGoAsOneText)
{
    // The quote in the search text is doubled in all four places where it is used; otherwise it
    // would end the literal early.
    EXPECT_EQ(s(JFDHGoodsSearchSql("O'K")),
        "select ID from T_L_GOODS where ISNULL(CANJF,0)=1 and ([CODE] like '%O''K%' or [NAME] like '%O''K%' or "
        "[BARCODE] like '%O''K%' or (dbo.FUN_F_GETHZPY(NAME) like '%O''K%'))");
    int n = 0;
    // The counter gives the lines the predictable IDs L1 and L2. A line's JF is its DHJF times its
    // QTY, 60 x 2 = 120 and 5 x 3 = 15. Each insert begins with a space, so the statements can be
    // joined without a separator.
    const QString batch = JFDHLineBatch("B1", {{"G1", 60, 2}, {"G'2", 5, 3}}, [&n] { return QString("L%1").arg(++n); });
    EXPECT_EQ(s(batch),
        " insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) values('L1','B1','G1',60,2,120)"
        " insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) values('L2','B1','G''2',5,3,15)");
    // The batch travels as a string argument, so its own quotes are doubled once more:
    // values('L1') becomes values(''L1''). The total, 135 = 120 + 15, is a number and stays
    // unquoted.
    EXPECT_EQ(s(JFDHExecText({"B1", "C1", "S1", "U1", "生日'礼"}, " insert values('L1')", 135)),
        "exec PRO_SAVEJFDH 'B1','C1','S1','U1',' insert values(''L1'')',135,'生日''礼'");
}

// Member C1 holds 120 points; the goods that may be redeemed: a cup (40 points, bar code
// 690001, stock good), a towel (30 points) and a car wash (50 points, a service).
class JFDHTest : public MembersTest
{
protected:
    // Everything the form reads is scripted here, before a form exists; a test may script an
    // answer again as long as it does so before the form asks for it.
    JFDHTest()
    {
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        DictionaryFixture::setDictionaryNames(AppInfo);
        member.script(session.sql);
        cardStateAnswers("C1", "JFDH", QString());
        const QString mod = QStringLiteral("T_L_COSTJFD");
        session.sql.on(DictionaryFixture::ColumnsSQL(mod))
            .rows({{"MOD", FieldType::WideString}, {"COL", FieldType::WideString}, {"LBL", FieldType::WideString},
                      {"TYPE", FieldType::WideString}},
                {{mod, "T_L_GOODS_ID", QStringLiteral("商品"), "STR(36)"},
                    {mod, "DHJF", QStringLiteral("兑换积分"), "INT"}, {mod, "QTY", QStringLiteral("数量"), "INT"},
                    {mod, "JF", QStringLiteral("积分小计"), "INT"}});
        // The query returns columns without rows, which gives the form an empty set of lines with
        // these field types. Tests that need a decimal QTY script it again before open().
        session.sql.on("select * from T_L_COSTJFD where 1=2")
            .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
                {"DHJF", FieldType::Integer}, {"QTY", FieldType::Integer}, {"JF", FieldType::Integer}});
        goods("690001", {{"G1"}});
        // Two matches send this text to the picker, while the other three texts find one good and
        // add it at once.
        goods("杯", {{"G1"}, {"G2"}});
        goods("毛巾", {{"G2"}});
        goods("洗车", {{"G3"}});
        goodsRow("G1", 40);
        goodsRow("G2", 30);
        goodsRow("G3", 50);
        forms.add(QStringLiteral("TfrmF_QueryGoods"));
    }
    // The form goes before the members and the session it uses. The pointer is null if the test
    // has already deleted the form, and deleting null does nothing.
    ~JFDHTest() override { delete form.data(); }

    void goods(const QString &text, const QList<QList<platform::Value>> &ids)
    {
        // Answers are found by the SQL text, so the query is built with the function under test
        // and not written out again.
        session.sql.on(JFDHGoodsSearchSql(text)).rows({{"ID", FieldType::String}}, ids);
    }
    void goodsRow(const QString &id, int dhjf)
    {
        session.sql.on(JFDHGoodsRowSql(id))
            .rows({{"ID", FieldType::String}, {"DHJF", FieldType::Integer}}, {{id, dhjf}});
    }
    TfrmF_JFDH *open()
    {
        // The member is handed over in Params, so this comes before the form is made.
        Params->Insert(QStringLiteral("JFDHClientID"), QStringLiteral("C1"));
        form = new TfrmF_JFDH;
        form->setReleasedByCaller(true);
        form->show();
        // Focus and key presses need an active window, and the tests depend on both. Since form is
        // overwritten by each call, a loop has to delete the old one first.
        QApplication::setActiveWindow(form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }
    void scan(const QString &text)
    {
        // Text followed by Return is what a bar code reader sends. Setting the text replaces
        // whatever an earlier scan left in the box.
        form->edtGoods->setFocus();
        form->edtGoods->setText(text);
        QTest::keyClick(form->edtGoods, Qt::Key_Return);
    }
    void focusRow(int row)
    {
        // The current row of the data set and the selected row of the grid are set together, so
        // that F4 and the delete button act on the same line.
        form->grdData->table()->setFocus();
        form->pDataD->qry->setRecNo(row);
        form->grdData->selectDataRow(row, false);
    }
    QStringList execs() const
    {
        // The pattern is tied to the start of the text, so a text that merely mentions the
        // procedure is not counted. New IDs are masked because they differ in each run.
        QStringList texts;
        for (const QString &t : session.sql.plainTexts().filter(QRegularExpression("^exec PRO_SAVEJFDH")))
            texts << withoutIds(t);
        return texts;
    }

    MemberRow member;
    FormRecorder forms;
    // Becomes null by itself when the form is deleted, so both the loops and the destructor may
    // delete it.
    QPointer<TfrmF_JFDH> form;
};

TEST_F(JFDHTest, ScanningTwiceRaisesTheQuantityAndTheTotalFollows)
{
    open();
    scan("690001");
    scan("690001");
    EXPECT_TRUE(form->edtGoods->text().isEmpty());
    // The second scan raises the existing line instead of adding one: 2 x 40 = 80 points. The
    // towel then brings the total to 110.
    ASSERT_EQ(form->lines().size(), 1);
    EXPECT_EQ(form->lines()[0].qty, 2);
    EXPECT_EQ(form->pDataD->qry->valueAt(0, form->pDataD->qry->findField("JF")).toInt(), 80);
    EXPECT_EQ(s(form->edtDHJF->text()), "80");
    scan("毛巾");
    EXPECT_EQ(s(form->edtDHJF->text()), "110");
    // F4 sets the focused line's quantity; a quantity below 1 is refused.
    focusRow(1);
    form->edtQty->setValue(0);
    QTest::keyClick(form, Qt::Key_F4);
    EXPECT_EQ(s(boxes.last().text), "请输入正确的数量！");
    form->edtQty->setValue(2);
    focusRow(1);
    QTest::keyClick(form->grdData->table(), Qt::Key_F4);
    // Two cups and two towels: 80 + 60.
    EXPECT_EQ(s(form->edtDHJF->text()), "140");
    // A quantity typed in the grid: the line's points follow it.
    platform::MemDataSet *rows = form->pDataD->qry;
    // The change is posted to the data set directly, without a cell editor, so the points must
    // follow the data and not the typing.
    rows->setRecNo(0);
    rows->edit();
    rows->setValue("QTY", 1);
    rows->post();
    EXPECT_EQ(rows->valueAt(0, rows->findField("JF")).toInt(), 40);
    // The line's points are right as soon as the row is posted; the total is read only after
    // pending events have run. One cup and two towels make 40 + 60 = 100, and deleting the towels
    // leaves 40.
    QCoreApplication::processEvents();
    EXPECT_EQ(s(form->edtDHJF->text()), "100");
    focusRow(1);
    form->btnDelSel->click();

    EXPECT_EQ(s(form->edtDHJF->text()), "40");
}

// A quantity typed into the grid that is no whole number of at least 1 is refused at the
// cell, which keeps the quantity it had; a refused figure still in the editor stops the
// confirm. The redemption then carries the quantities the grid shows, never a negative or
// a rounded one. Both an integer and a decimal QTY column.
TEST_F(JFDHTest, QuantityTypedInTheGridMustBeAWholeNumberOfAtLeastOne)
{
    struct Case
    {
        const char *why;
        FieldType qtyType;
        const char *typed;
    };
    const Case cases[] = {
        {"a negative quantity would credit points", FieldType::Integer, "-3"},
        {"no quantity", FieldType::Integer, "0"},
        {"a decimal column with half a cup", FieldType::Float, "2.5"},
        {"a decimal column with a negative figure", FieldType::Float, "-0.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The type of QTY changes from case to case, so the columns are scripted again before the
        // form reads them.
        session.sql.on("select * from T_L_COSTJFD where 1=2")
            .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
                {"DHJF", FieldType::Integer}, {"QTY", c.qtyType}, {"JF", FieldType::Integer}});
        session.sql.clearTexts();
        boxes.clear();
        open();
        scan("690001");
        scan("690001");
        scan("毛巾");
        // Committed with Enter: the cell goes back to 2 and the box says why.
        QWidget *editor = TypeIntoCell(form->grdData, 0, "QTY", QString::fromLatin1(c.typed));
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid finishes its edit before the box shows.
        EXPECT_TRUE(QTest::qWaitFor([this] { return boxes.count() > 0; }, 5000));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(s(boxes.last().text), "请输入正确的数量！");
        ASSERT_EQ(form->lines().size(), 2);
        // Read as a double so that one check serves the integer and the decimal column. Two cups
        // and a towel still make 80 + 30 = 110.
        EXPECT_EQ(form->pDataD->qry->valueAt(0, form->pDataD->qry->findField("QTY")).toDouble(), 2.0);
        EXPECT_EQ(s(form->edtDHJF->text()), "110");
        // Still in the editor when OK is pressed: refused, nothing sent, one box.
        editor = TypeIntoCell(form->grdData, 1, "QTY", QString::fromLatin1(c.typed));
        ASSERT_TRUE(editor);
        // The box of the first refusal is dropped, so the count of one below belongs to the OK
        // click alone.
        boxes.clear();
        form->btnOK->click();
        EXPECT_TRUE(QTest::qWaitFor([this] { return boxes.count() > 0; }, 5000));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(s(boxes.last().text), "请输入正确的数量！");
        EXPECT_TRUE(execs().isEmpty());
        // The refused figure is gone and the towel is back at 1, which is why pressing OK again
        // without any change succeeds.
        EXPECT_EQ(form->pDataD->qry->valueAt(1, form->pDataD->qry->findField("QTY")).toDouble(), 1.0);
        // The quantities the grid shows are the ones redeemed.
        form->btnOK->click();
        ASSERT_EQ(execs().size(), 1);
        EXPECT_TRUE(execs()[0].contains("''G1'',40,2,80)")) << s(execs()[0]);
        EXPECT_TRUE(execs()[0].contains("''G2'',30,1,30)'") && execs()[0].contains(",110,")) << s(execs()[0]);
        // The next pass opens a new form and overwrites the pointer, so this one must be gone by
        // then.
        delete form.data();
    }
}

TEST(JFDHTextTest, QuantityIsAWholeNumberOfAtLeastOneByItsDecimalReading)
{
    struct Case
    {
        platform::Value value;
        bool taken;
        qint64 qty;
    };
    // 2.0000000000000004 is the next double above 2 and reads as 2 at 15 digits, while
    // 1.0000000001 is still a fraction at that precision. 1e15 is whole but too large; the largest
    // quantity taken is 999999999999999.
    const Case cases[] = {
        {1, true, 1},
        {2.0000000000000004, true, 2}, // binary noise past 15 digits
        {2.5, false, 0},
        {1.0000000001, false, 0},
        {0, false, 0},
        {-3, false, 0},
        {platform::Value::null(), false, 0},
        {QStringLiteral("abc"), false, 0},
        {1e15, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        // Starts at 0, the figure expected for a refused value, so a refusal that wrote something
        // else would show.
        qint64 qty = 0;
        EXPECT_EQ(JFDHQuantity(c.value, &qty), c.taken);
        EXPECT_EQ(qty, c.qty);
    }
}

TEST_F(JFDHTest, SeveralMatchesOpenThePickerForRedeemableGoods)
{
    // Starts at a value the form does not set, so a picker that never opened fails the check for
    // 1.
    int filter = -1;
    // The parameters are read while the picker is open, because the filter is back at 0 once it
    // has closed.
    forms.whileOpen("TfrmF_QueryGoods", [&filter] {
        filter = Params->GetInteger("JFFILTER");
        EXPECT_EQ(s(Params->GetString("Input")), "杯");
    });
    open();
    scan("杯");
    EXPECT_EQ(filter, 1);
    // The picker was closed without a choice: no line is added, the search text stays for another
    // try, and the filter is cleared all the same so that it cannot narrow a later use of the
    // picker.
    EXPECT_TRUE(form->lines().isEmpty());
    EXPECT_EQ(Params->GetInteger("JFFILTER"), 0);
    EXPECT_EQ(s(form->edtGoods->text()), "杯");
    // GoodsID and ModalResult are how the picker hands its choice back, so setting them acts as a
    // user picking G2.
    forms.whileOpen("TfrmF_QueryGoods", [] {
        Params->Insert("GoodsID", QStringLiteral("G2"));
        Params->Insert("ModalResult", 1);
    });
    scan("杯");
    ASSERT_EQ(form->lines().size(), 1);
    EXPECT_EQ(s(form->lines()[0].goodsId), "G2");
    EXPECT_EQ(Params->GetInteger("JFFILTER"), 0);
}

TEST_F(JFDHTest, SavesTheLinesAsOneTextThenLogsAndNotifies)
{
    AppInfo->Insert("bYun", 1);
    AppInfo->Insert("AccountID", "A1");
    session.sql.on("select * from [VI_DAZUDID].dbo.[FUN_T_L_WEIXIN_MSG]('A1') where TYPE='JFDH'")
        .rows({{"ADDRESS", FieldType::String}}, {{"http://127.0.0.1:9/wx"}});
    open();
    scan("690001");
    scan("毛巾");
    scan("洗车");
    form->edtREMARK->setText("生日'礼");
    // 40 + 30 + 50 = 120: all the member's points.
    form->btnOK->click();
    const QStringList sent = execs();
    ASSERT_EQ(sent.size(), 1);
    // Masking replaces an ID together with one pair of quotes. The first argument therefore shows
    // as bare <ID>, while the IDs inside the batch, whose quotes are doubled, keep one pair.
    EXPECT_EQ(s(sent[0]),
        "exec PRO_SAVEJFDH <ID>,'C1','S1','0001',"
        "' insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) values('<ID>','<ID>',''G1'',40,1,40)"
        " insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) values('<ID>','<ID>',''G2'',30,1,30)"
        " insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) values('<ID>','<ID>',''G3'',50,1,50)'"
        ",120,'生日''礼'");
    EXPECT_EQ(s(boxes.last().text), "恭喜，积分兑换成功！");
    const QStringList after = session.sql.plainTexts();
    // Searching a string list by expression needs the whole text to match, hence the added ".*".
    // The result is -1 when nothing matches, which also fails the order checks below.
    const auto first = [&after](const char *pattern) {
        return int(after.indexOf(QRegularExpression(QString::fromUtf8(pattern) + ".*")));
    };
    const int exec = first("exec PRO_SAVEJFDH");
    const int log = first(".*T_L_LOG");
    const int notice = first("select \\* from \\[VIW_PRINT_JFDH\\]");
    ASSERT_GE(exec, 0);
    // The log row and the notice report a redemption that has happened, so neither may go out
    // before the saving call.
    EXPECT_LT(exec, log);
    EXPECT_LT(log, notice);
    ASSERT_GE(log, 0);
    EXPECT_TRUE(after[log].contains("用户进行了[积分兑换商品]操作，会员卡号为：[8001]"));
    // With OK switched off the same lines cannot be redeemed a second time.
    EXPECT_FALSE(form->btnOK->isEnabled());
    EXPECT_EQ(form->result(), mrOk);
}

TEST_F(JFDHTest, RefusalsComeBeforeAnythingIsSent)
{
    // An empty setUp leaves the options as cleared, and a null message means that no box text is
    // checked.
    struct Case
    {
        const char *why;
        QStringList scans;
        std::function<void()> setUp;
        const char *message;
    };
    // In the case about the member's points, three cups at 40 and a towel at 30 come to 150
    // against the 120 held.
    const Case cases[] = {
        {"no line", {}, nullptr, "请输入需兑换商品！"},
        {"one point beyond the member's 120", {"690001", "690001", "毛巾", "690001"}, nullptr,
            "会员积分不足，不能兑换！"},
        {"stock 2 for three cups", {"690001", "690001", "690001"},
            [this] {
                // ZEROOUT switches the stock check on, and SERVICE 0 makes the cup a good that is
                // subject to it. Three cups against a stock of 2 must be refused.
                AccOpt->Insert("ZEROOUT", 1);
                session.sql.on("select SERVICE from T_L_GOODS where ID='G1'")
                    .rows({{"SERVICE", FieldType::Integer}}, {{0}});
                session.sql.on(JFDHStockSql("S1", "G1")).rows({{"QTY", FieldType::Float}}, {{2.0}});
            },
            "系统设置不允许负库存出库，当前行商品库存不足！"},
        {"a stock good without a stock row", {"毛巾"},
            [this] {
                AccOpt->Insert("ZEROOUT", 1);
                session.sql.on("select SERVICE from T_L_GOODS where ID='G2'")
                    .rows({{"SERVICE", FieldType::Integer}}, {{0}});
                // Columns without a row: a good with no stock entry counts as having none, not as
                // unchecked.
                session.sql.on(JFDHStockSql("S1", "G2")).rows({{"QTY", FieldType::Float}});
            },
            "系统设置不允许负库存出库，当前行商品库存不足！"},
        {"the password dialog cancelled", {"毛巾"},
            [] {
                AccOpt->Insert("JFDHPass", 1);
                // Has to be arranged before OK is pressed, because the click does not return while
                // the dialog is open.
                RunOnNextModal([](QWidget *dialog) { dialog->close(); });
            },
            nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Options set by one case would otherwise switch on the stock check or the password for
        // the next.
        AccOpt->Clear();
        boxes.clear();
        if (c.setUp)
            c.setUp();
        open();
        for (const QString &text : c.scans)
            scan(text);
        form->btnOK->click();
        if (c.message) {
            EXPECT_EQ(s(boxes.last().text), c.message);
        }
        EXPECT_TRUE(execs().isEmpty());
        EXPECT_TRUE(form->isVisible());
        delete form.data();
    }
}

// Points past 64 bits, of one line (9,224 points a unit times a quantity below 10^15) or of
// two lines together, are more than any member holds: refused, nothing sent. Wrapped, the
// total would go negative and pass the check. A scan of a good whose quantity F4 set at the
// 64-bit bound keeps the bound.
TEST_F(JFDHTest, PointsPastSixtyFourBitsAreRefusedNeverWrapped)
{
    // total is the exact text of the points box, longer than 64 bits can hold in one case, and
    // refusal is the box that OK must bring.
    struct Case
    {
        const char *why;
        QStringList scans;
        std::function<void()> setQuantities;
        const char *total;
        // A quantity of 10^15 or more is no quantity the grid takes.
        const char *refusal = "会员积分不足，不能兑换！";
    };
    // Enter commits the cell, and the events are run so that the posted quantity has reached the
    // total before the next one is typed.
    const auto typed = [this](int row, const char *qty) {
        QWidget *editor = TypeIntoCell(form->grdData, row, "QTY", QString::fromLatin1(qty));
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    const Case cases[] = {
        {"one line's quantity set with F4", {"大积分"},
            [this] {
                focusRow(0);
                // 9224 x 999999999999999 = 9223999999999990776, just past the largest signed
                // 64-bit number, 9223372036854775807. One line alone is enough to overflow.
                form->edtQty->setValue(qint64(999999999999999));
                QTest::keyClick(form->grdData->table(), Qt::Key_F4);
            },
            "9223999999999990776"},
        {"one line's quantity typed in the grid", {"大积分"}, [&typed] { typed(0, "999999999999999"); },
            "9223999999999990776"},
        {"a scan of the good after F4 at the 64-bit bound keeps the bound", {"大积分"},
            [this] {
                focusRow(0);
                // One more than this bound would wrap to a negative quantity, so the scan that
                // follows must leave it as it is. The quantity is far above the limit of 15
                // digits, so OK refuses it as a quantity before the points matter.
                form->edtQty->setValue(std::numeric_limits<qint64>::max());
                QTest::keyClick(form->grdData->table(), Qt::Key_F4);
                scan("大积分");
            },
            "85076383667948452043768", "请输入正确的数量！"},
        {"two lines whose sum passes", {"大积分", "多积分"},
            [&typed] {
                // Each line makes 9224 x 500000000000000 = 4612000000000000000, which fits in 64
                // bits. Only their sum, 9224000000000000000, does not, so the addition is tested
                // apart from the multiplication.
                typed(0, "500000000000000");
                typed(1, "500000000000000");
            },
            "9224000000000000000"},
    };
    goods("大积分", {{"G4"}});
    goods("多积分", {{"G5"}});
    goodsRow("G4", 9224);
    goodsRow("G5", 9224);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        session.sql.on("select * from T_L_COSTJFD where 1=2")
            .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
                {"DHJF", FieldType::Integer}, {"QTY", FieldType::Float}, {"JF", FieldType::Float}});
        session.sql.clearTexts();
        boxes.clear();
        open();
        for (const QString &text : c.scans)
            scan(text);
        c.setQuantities();
        QCoreApplication::processEvents();
        // The large quantities are accepted on entry; the refusal comes only with OK.
        EXPECT_EQ(boxes.count(), 0) << "the quantities are taken";
        EXPECT_EQ(s(form->edtDHJF->text()), c.total);
        const platform::MemDataSet *rows = form->pDataD->qry;
        // The smallest line here makes about 4.6e18, so the bound holds for all the cases, while a
        // wrapped product would be negative.
        EXPECT_GT(rows->valueAt(0, rows->findField("JF")).toDouble(), 4e18) << "the line's points, not wrapped";
        form->btnOK->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(s(boxes.last().text), c.refusal);
        EXPECT_TRUE(execs().isEmpty());
        EXPECT_TRUE(form->isVisible());
        delete form.data();
    }
}

TEST_F(JFDHTest, ServiceGoodsPassTheStockCheckAndThePasswordIsAsked)
{
    AccOpt->Insert("ZEROOUT", 1);
    AccOpt->Insert("JFDHPass", 1);
    // SERVICE 1 marks the car wash as a service, which has no stock to run out even with ZEROOUT
    // on.
    session.sql.on("select SERVICE from T_L_GOODS where ID='G3'").rows({{"SERVICE", FieldType::Integer}}, {{1}});
    // The member types his password into the real dialog.
    bool asked = false;
    // Queued before OK is pressed, since the dialog holds up the click until it is answered.
    RunOnNextModal([&asked](QWidget *dialog) {
        asked = dialog->windowTitle() == QStringLiteral("请输入会员卡密码");
        auto *pass = dialog->findChild<QLineEdit *>("edtPass");
        ASSERT_TRUE(pass);
        TypeText(pass, "pw1");
        dialog->findChild<QPushButton *>("btnOK")->click();
    });
    open();
    scan("洗车");
    form->btnOK->click();
    EXPECT_TRUE(asked);
    // The password must not stay in the shared parameters once it has been checked.
    EXPECT_TRUE(Params->GetString("ClientPassword").isEmpty());
    // The stock is not even queried for a service, so no missing stock row can refuse it.
    EXPECT_TRUE(session.sql.plainTexts().filter("VIW_JXC_SUM").isEmpty());
    EXPECT_EQ(execs().size(), 1);
}

} // namespace
