#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "payments/CheckoutTails.h"
#include "platform/FormRegistry.h"
#include "platform/MemDataSet.h"
#include "sales/F_Cost.h"
#include "sales/SalesForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/DirectSession.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/GridTyping.h"
#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemDataSet;
using platform::MessageKind;
using platform::Value;

namespace {

// The column order has to match the positional row built in goods(): id, price, rate, flag,
// special price. The list also serves alone as a result with columns but no rows, which stands for
// goods that are no longer priced.
QList<platform::FieldDef> goodsFields()
{
    return {{"ID", FieldType::String}, {"SPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float},
        {"BTEJIA", FieldType::Integer}, {"TEJIA", FieldType::Float}};
}

// The last two members default to 0, so a plain row such as {"G1", 10, 0.85} carries no member
// price. G5 sets them to 1 and 15, and its line is then expected at 15.
struct Goods
{
    const char *id;
    double sprice, rate;
    int btejia = 0;
    double tejia = 0;
};

// The goods window on the SQL double with member C1 of the account forms; the goods come
// from the view VIW_SELGOODS unless a test gives the database its goods functions. The
// card dialog, checkout, picker, price dialog and salesman list are stood in for.
class CostFormTest : public ::testing::Test
{
protected:
    // Runs before each test and leaves no window open, so a test can still add answers, options
    // and Params that the window reads while it opens.
    void SetUp() override
    {
        RegisterSalesForms();
        for (const char *name :
            {"TfrmF_CardInput", "TfrmF_CostCash_Sale", "TfrmF_QueryGoods", "TfrmF_EditPrice", "TfrmBEFindList_Muti"})
            forms.add(QString::fromLatin1(name));
        // Plays a customer who pays the whole bill from the card: the amount asked for comes back
        // as both the actual amount and the card part, in fen. The tests expect a charge of 3.375
        // to be saved as 3.38 and 1.125 as 1.12, so a half lands on the even fen.
        forms.whileOpen("TfrmF_CostCash_Sale", [this] {
            costAmt = Params->GetFloat("CostAmt");
            title = Params->GetString("Title");
            CheckoutResult r;
            r.ACTUALAMT = YuanToFen(costAmt);
            r.CARDCOST = r.ACTUALAMT;
            r.writeTo(*Params);
        });
        SqlDouble &sql = session.sql;
        SaleFixture::Load(sql);
        SaleFixture::Prepare();
        MemberRow().script(sql);
        MemberRow::scriptLabels(sql);
        // The condition is false for all rows, so this answer gives the layout of a consumption
        // line and no data. The helpers below look line values up by these column names.
        sql.on("select * from T_L_COSTD where 1=2")
            .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
                {"SCRPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}, {"QTY", FieldType::Float},
                {"PRICE", FieldType::Float}, {"AMT", FieldType::Float}, {"T_L_YEWUYUAN_ID", FieldType::String},
                {"T_L_YEWUYUAN_NAME", FieldType::WideString}});
        // Options start empty in each test. A test inserts just the switches it needs, in most
        // cases before open().
        AccOpt->Clear();
        // These rates give the unit prices used throughout: G1 10 × 0.85 = 8.5, G2 30 × 0.8 = 24,
        // G3 2.25 × 0.5 = 1.125. G3 is chosen so that unrounded amounts show up in the third
        // decimal.
        goods("select * from VIW_SELGOODS where ID='%1'", {{"G1", 10, 0.85}, {"G2", 30, 0.8}, {"G3", 2.25, 0.5}});
    }
    // The window goes while the session and recorders it works with still exist, because fixture
    // members are destroyed after TearDown. Tests that already deleted their window leave the
    // QPointer null, and deleting null does nothing.
    void TearDown() override
    {
        delete form.data();
        AccOpt->Clear();
    }

    // Scripts one answer per goods, with the id put where the pattern has %1. The same goods can
    // thus come from the view or from a database function by changing the pattern alone.
    void goods(const QString &pattern, const QList<Goods> &rows)
    {
        for (const Goods &g : rows)
            session.sql.on(pattern.arg(QLatin1String(g.id)))
                .rows(goodsFields(), {{QString::fromLatin1(g.id), g.sprice, g.rate, g.btejia, g.tejia}});
    }
    // Makes the lookup in sysobjects return a row, so the window finds the named function or
    // table. It has to be called before the step that asks, since the window keeps an answer while
    // the connection stays open.
    void exists(const char *name)
    {
        session.sql.on(QStringLiteral("select 1 from [sysobjects] where name='%1'").arg(QLatin1String(name)))
            .rows({{"COLUMN1", FieldType::Integer}}, {{1}});
    }
    // One arg() call fills all four places, because QString::arg replaces every occurrence of the
    // lowest numbered marker. The outer percent signs stay as SQL wildcards: the text G1 gives
    // like '%G1%'.
    static QString searchSql(const QString &t)
    {
        return QStringLiteral("select ID from T_L_GOODS where ([CODE] like '%%1%' or [NAME] like '%%1%' or [BARCODE] "
                              "like '%%1%' or (dbo.FUN_F_GETHZPY(NAME) like '%%1%'))")
            .arg(t);
    }
    // Sets which goods ids a typed text matches. With one id the scan adds that goods directly;
    // with several the window opens the picker.
    void found(const QString &text, const QStringList &ids)
    {
        QList<QList<Value>> rows;
        for (const QString &id : ids)
            rows.append({id});
        session.sql.on(searchSql(text)).rows({{"ID", FieldType::String}}, rows);
    }

    // A catalogued procedure besides the sale's goods procedure, with its parameters.
    void catalogue(const QString &procedure, const QStringList &parameters)
    {
        // This gives the whole catalogue query a new answer, so the sale's own goods procedure has
        // to be listed again beside the added one.
        session.sql.on("select * from VIW_TBL_SYS_SQL")
            .rows({{"CODE", FieldType::String}, {"SQLTYPE", FieldType::String}, {"TVPF", FieldType::String}},
                {{SaleFixture::GoodsProc, "P", ""}, {procedure, "P", ""}});
        QList<QList<Value>> rows;
        for (const QString &p : parameters)
            rows.append({p, "nvarchar"});
        session.sql.on("EXEC PRO_SYS_GetProcInfo '" + procedure + "'")
            .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::String}}, rows);
        // The catalogue is loaded here, after both answers are scripted, because it reads them at
        // once. A failed ASSERT leaves this helper but not the calling test, which would go on
        // without the exec answer below.
        QString error;
        ASSERT_TRUE(LoadSysSQLCatalog(error)) << qPrintable(error);
        // Matches by the start of the statement, so the arguments, among them ids made at run
        // time, need not be known. The single row with ERRCODE 0 and an empty message is the reply
        // of a procedure that succeeded.
        session.sql.onPattern("^exec " + procedure)
            .rows({{"ERRCODE", FieldType::Integer}, {"ERRMSG", FieldType::WideString}}, {{0, ""}});
    }

    // Opens the window for the preset member; an empty preset makes it ask for a card.
    // CostClientID is set before construction so the window can read it. The caller keeps
    // ownership, so the window can still be inspected after it closes, and a test that opens a
    // second one deletes the first itself.
    TfrmF_Cost *open(const QString &preset = QStringLiteral("C1"))
    {
        Params->Insert("CostClientID", preset);
        form = new TfrmF_Cost;
        form->setReleasedByCaller(true);
        QObject::connect(form.data(), &QDialog::finished, [this](int r) { result = r; });
        form->show();
        QApplication::setActiveWindow(form);
        // Key events and focus changes need an active window. EXPECT is used because gtest's
        // ASSERT macros return without a value and cannot stand in a function that returns a
        // pointer.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }
    // Types a search text as an operator or scanner would: focus, full replacement of the old
    // text, then Return. What it matches must have been scripted with found() first.
    void scan(const QString &text)
    {
        form->edtGoods->setFocus();
        form->edtGoods->setText(text);
        QTest::keyClick(form->edtGoods, Qt::Key_Return);
    }
    // Sends the key to the grid, outside the text boxes. That matters for Delete, which in a text
    // box edits the text instead of removing a line.
    void key(Qt::Key k) { QTest::keyClick(form->grdData->table(), k); }
    MemDataSet *lines() const { return form->pDataD->qry; }
    double at(int row, const char *field) const
    {
        return lines()->valueAt(row, lines()->findField(QString::fromLatin1(field))).toDouble();
    }
    QString goodsAt(int row) const
    {
        return lines()->valueAt(row, lines()->findField(QStringLiteral("T_L_GOODS_ID"))).toString();
    }
    // Reads the amount box the operator sees and does not add up the lines, so a total that was
    // not refreshed after an edit makes the test fail.
    double total() const { return form->edtCOSTAMT->value().toDouble(); }
    // Returns the recorded statements that begin with the given text, in the order sent and with
    // case respected. A trailing space in the start matters: "exec PRO_SAVECOSTGOODSAMT " leaves
    // out the room procedure, whose name continues with _ROOM.
    QStringList sent(const QString &start) const
    {
        QStringList found;
        for (const QString &t : session.sql.plainTexts())
            if (t.startsWith(start))
                found << t;
        return found;
    }
    // Checks the latest box alone, so tests that care about how many appeared compare the count as
    // well. The ASSERT protects last() from an empty list, but on failure it ends this helper and
    // not the test.
    void expectBox(MessageKind kind, const QString &caption, const QString &text)
    {
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, kind);
        EXPECT_EQ(boxes.last().caption, caption);
        EXPECT_EQ(boxes.last().text, text);
    }

    DirectSession session;
    MessageRecorder boxes;
    FormRecorder forms;
    QPointer<TfrmF_Cost> form;
    // Stays -1 until the window finishes, which lets a test prove that it is still open. open()
    // does not reset it, so after a second open it may still hold the first window's result.
    int result = -1;
    double costAmt = 0;
    QString title;
};

TEST_F(CostFormTest, CancelledCardDialogLeavesTheWindowWithoutAMember)
{
    platform::RegisterFormClass("TfrmF_CardInput", [](QWidget *parent) -> QWidget * {
        auto *dialog = new TfrmBaseFormStyle(parent);
        QTimer::singleShot(0, dialog, [dialog] { dialog->setModalResult(mrCancel); });
        return dialog;
    });
    open(QString());
    EXPECT_EQ(Params->GetString("ModalType"), "GOODSCOST");
    EXPECT_TRUE(form->member.edtNAME->text().isEmpty());
    found("G1", {"G1"});
    scan("G1");
    ASSERT_EQ(lines()->recordCount(), 1) << "goods are listed without a member";
    // Saving is where the missing member matters: the goods were listed, but F10 warns and neither
    // opens checkout nor sends the save.
    QTest::keyClick(form->edtGoods, Qt::Key_F10);
    expectBox(MessageKind::Warning, "提示", "请先读卡！");
    EXPECT_EQ(forms.count("TfrmF_CostCash_Sale"), 0);
    EXPECT_TRUE(sent("exec PRO_SAVECOSTGOODSAMT").isEmpty());
}

TEST_F(CostFormTest, ScannedGoodsAddToTheirLineUnlessEachScanMakesOne)
{
    open();
    EXPECT_EQ(form->member.edtNAME->text(), "王小明");
    EXPECT_EQ(form->windowTitle(), "商品消费");
    found("G1", {"G1"});
    scan("G1");
    ASSERT_EQ(lines()->recordCount(), 1);
    EXPECT_TRUE(form->edtGoods->text().isEmpty());
    EXPECT_DOUBLE_EQ(at(0, "SCRPRICE"), 10);
    EXPECT_DOUBLE_EQ(at(0, "PRICE"), 8.5);
    // The edit to 1.5 shows that a repeated scan adds one to the current quantity and does not
    // count scans: 1.5 + 1 = 2.5, and 2.5 × 8.5 = 21.25.
    form->edtQty->setValue(1.5);
    key(Qt::Key_F4);
    EXPECT_DOUBLE_EQ(at(0, "QTY"), 1.5);
    scan("G1");
    ASSERT_EQ(lines()->recordCount(), 1);
    EXPECT_DOUBLE_EQ(at(0, "QTY"), 2.5);
    EXPECT_DOUBLE_EQ(at(0, "AMT"), 2.5 * 8.5);
    EXPECT_DOUBLE_EQ(total(), 21.25);

    // Set while the window is open, so the option has to be read at scan time. The third scan
    // makes a second line of quantity 1, and the total becomes 21.25 + 8.5 = 29.75.
    AccOpt->Insert("MUTIGOODS", 1);
    scan("G1");
    EXPECT_EQ(lines()->recordCount(), 2);
    EXPECT_DOUBLE_EQ(total(), 29.75);
}

// SQL Server often compares text without regard to case, but here ids that differ only in case are
// different goods. Merging them would leave one line with the quantity 2.
TEST_F(CostFormTest, GoodsMatchedByCaseOnlyMakeTheirOwnLine)
{
    goods("select * from VIW_SELGOODS where ID='%1'", {{"g1", 10, 1}});
    open();
    found("G1", {"G1"});
    found("g1", {"g1"});
    scan("G1");
    scan("g1");
    ASSERT_EQ(lines()->recordCount(), 2);
    EXPECT_EQ(goodsAt(1), "g1");
}

TEST_F(CostFormTest, PickedGoodsTakeTheLargerOfMemberAndGoodsRate)
{
    // The shop's goods function, which knows no member; the member's rate is 0.9.
    exists("FUN_VIW_SELGOODS");
    exists("FUN_GETDISCRATE");
    session.sql.on("SELECT DBO.FUN_GETDISCRATE('C1','S1')").rows({{"COLUMN1", FieldType::Float}}, {{0.9}});
    goods(
        "select * from DBO.FUN_VIW_SELGOODS('S1') where ID='%1'", {{"G1", 10, 0.8}, {"G2", 30, 0.8}, {"G3", 12, 0.95}});
    open();
    EXPECT_DOUBLE_EQ(form->ClientRate, 0.9);
    found("洗", {"G2", "G3"});
    // The hook runs while the picker is open, so it can check what the window handed over and then
    // answer. The picker's place is given in screen coordinates, three pixels under the goods box.
    forms.whileOpen("TfrmF_QueryGoods", [this] {
        EXPECT_EQ(Params->GetString("Input"), "洗");
        EXPECT_EQ(Params->GetString("ClientGoods"), "C1");
        const QPoint below = form->edtGoods->mapToGlobal(QPoint(0, form->edtGoods->height() + 3));
        EXPECT_EQ(Params->GetInteger("SelFormTop"), below.y());
        EXPECT_EQ(Params->GetInteger("SelFormLeft"), below.x());
        // Lines follow the order of this list, so G3 comes first. G9 was never given a goods row:
        // it stays in StrLst but makes no line.
        Params->Insert("GoodsID", "G3,G9,G2");
    });
    scan("洗");
    ASSERT_EQ(lines()->recordCount(), 2) << "G9 has no goods row";
    EXPECT_EQ(form->StrLst, QStringList({"G3", "G9", "G2"}));
    EXPECT_EQ(goodsAt(0), "G3");
    // For picked goods the larger rate wins. G3 keeps its own 0.95 over the member's 0.9, while G2
    // goes from 0.8 up to 0.9 and costs 30 × 0.9 = 27.
    EXPECT_DOUBLE_EQ(at(0, "DISCRATE"), 0.95);
    EXPECT_DOUBLE_EQ(at(1, "DISCRATE"), 0.9);
    EXPECT_DOUBLE_EQ(at(1, "PRICE"), 27);
    EXPECT_TRUE(form->edtGoods->text().isEmpty());

    found("G1", {"G1"});
    scan("G1");
    EXPECT_DOUBLE_EQ(at(2, "DISCRATE"), 0.8) << "found alone: the goods' own rate";
}

// The special price replaces the list price and no discount is applied to it: 15 × 1 = 15, where
// the ordinary way would give 20 × 0.8 = 16.
TEST_F(CostFormTest, MemberPriceWithoutTheMemberFunctionIsTakenAtRateOne)
{
    goods("select * from VIW_SELGOODS where ID='%1'", {{"G5", 20, 0.8, 1, 15}});
    open();
    found("G5", {"G5"});
    scan("G5");
    ASSERT_EQ(lines()->recordCount(), 1);
    EXPECT_DOUBLE_EQ(at(0, "SCRPRICE"), 15);
    EXPECT_DOUBLE_EQ(at(0, "DISCRATE"), 1);
    EXPECT_DOUBLE_EQ(at(0, "AMT"), 15);
}

TEST_F(CostFormTest, QuantityEditIsCheckedWholeButTakenAsTyped)
{
    open();
    found("G1", {"G1"});
    scan("G1");
    struct Case
    {
        const char *typed;
        bool taken;
    };
    // The expected answers fit a check on the quantity rounded to a whole number, with halves
    // going to the even side: 0.4 and 0.5 become 0 and are refused, 0.6 becomes 1 and passes. What
    // is stored is the typed figure, so 0.6 gives the amount 8.5 × 0.6 = 5.1.
    for (const Case &c : {Case {"0.4", false}, Case {"0.5", false}, Case {"", false}, Case {"-2", false},
             Case {"1.5", true}, Case {"0.6", true}}) {
        boxes.clear();
        // An empty box is passed as null and not as 0, since a cleared number box is an input of
        // its own that has to be refused.
        form->edtQty->setValue(
            QString::fromLatin1(c.typed).isEmpty() ? Value::null() : Value(QString::fromLatin1(c.typed).toDouble()));
        form->btnEditQty->click();
        if (c.taken) {
            EXPECT_EQ(boxes.count(), 0) << c.typed;
            EXPECT_DOUBLE_EQ(at(0, "QTY"), QString::fromLatin1(c.typed).toDouble()) << c.typed;
            EXPECT_DOUBLE_EQ(at(0, "AMT"), 8.5 * QString::fromLatin1(c.typed).toDouble()) << c.typed;
        } else {
            expectBox(MessageKind::Warning, "提示", "请输入正确的数量！");
        }
    }
}

TEST_F(CostFormTest, PriceDialogGetsTheLineAndSetsItsPrices)
{
    open();
    found("G1", {"G1"});
    scan("G1");
    form->edtQty->setValue(2);
    form->btnEditQty->click();
    // Params carries the values both ways: the hook first checks the line's present prices, then
    // overwrites the same keys as the dialog's reply. The quantity 2 set before stays, so the
    // amount is 2 × 4.1625 = 8.325, with no rounding to the fen.
    forms.whileOpen("TfrmF_EditPrice", [] {
        EXPECT_DOUBLE_EQ(Params->GetFloat("SCRPRICE"), 10);
        EXPECT_DOUBLE_EQ(Params->GetFloat("DISCRATE"), 0.85);
        EXPECT_DOUBLE_EQ(Params->GetFloat("PRICE"), 8.5);
        Params->Insert("SCRPRICE", 12.5);
        Params->Insert("DISCRATE", 0.333);
        Params->Insert("PRICE", 4.1625);
    });
    key(Qt::Key_F5);
    EXPECT_EQ(forms.count("TfrmF_EditPrice"), 1);
    EXPECT_DOUBLE_EQ(at(0, "SCRPRICE"), 12.5);
    EXPECT_DOUBLE_EQ(at(0, "DISCRATE"), 0.333);
    EXPECT_DOUBLE_EQ(at(0, "AMT"), 8.325);
    EXPECT_DOUBLE_EQ(total(), 8.325);
}

TEST_F(CostFormTest, EditedCellsRecomputeTheLineUnrounded)
{
    open();
    found("G3", {"G3"});
    scan("G3");
    EXPECT_DOUBLE_EQ(at(0, "PRICE"), 1.125);
    lines()->edit();
    lines()->setValue("QTY", 3);
    lines()->post();
    EXPECT_DOUBLE_EQ(at(0, "AMT"), 3.375);
    // An edited amount is worked backwards, with quantity and list price held fixed: 10 / 3 gives
    // the unit price, and that divided by 2.25 gives a rate of about 1.48. A rate above 1 is
    // therefore accepted, and the total stays at 10.
    lines()->edit();
    lines()->setValue("AMT", 10);
    lines()->post();
    EXPECT_DOUBLE_EQ(at(0, "PRICE"), 10.0 / 3);
    EXPECT_DOUBLE_EQ(at(0, "DISCRATE"), 10.0 / 3 / 2.25);
    EXPECT_DOUBLE_EQ(total(), 10);
}

TEST_F(CostFormTest, DeleteRemovesTheCurrentLineOutsideTheTextBoxes)
{
    open();
    found("G1", {"G1"});
    found("G2", {"G2"});
    scan("G1");
    scan("G2");
    form->edtGoods->setText("abc");
    QTest::keyClick(form->edtGoods, Qt::Key_Delete);
    EXPECT_EQ(lines()->recordCount(), 2) << "Delete in the goods box edits its text";
    // The focus has to leave the goods box before Delete can mean the line. Record numbers start
    // at 0, so G1 is removed and G2 remains with 30 × 0.8 = 24.
    form->grdData->table()->setFocus();
    lines()->setRecNo(0);
    key(Qt::Key_Delete);
    ASSERT_EQ(lines()->recordCount(), 1);
    EXPECT_EQ(goodsAt(0), "G2");
    EXPECT_DOUBLE_EQ(total(), 24);
}

TEST_F(CostFormTest, SavedConsumptionIsOneExecThenBoxLogAndClose)
{
    AccOpt->Insert("TICHENG", 1);
    open();
    EXPECT_TRUE(form->btnSelYeWuYuan->isVisible());
    EXPECT_EQ(form->T_L_YEWUYUAN_ID, "Y9") << "the member's own salesman";
    found("G3", {"G3"});
    scan("G3");
    form->edtQty->setValue(3);
    form->btnEditQty->click();
    form->edtREMARK->setText("O'K");
    session.sql.clearTexts();
    key(Qt::Key_F10);
    EXPECT_DOUBLE_EQ(costAmt, 3.375);
    EXPECT_EQ(title, "【业务：商品消费 | 会员：王小明】");
    const QStringList execs = sent("exec PRO_SAVECOSTGOODSAMT ");
    ASSERT_EQ(execs.size(), 1);
    // The \1 demands that the line's MID equals the bill id passed as first argument. Quotes are
    // doubled inside the insert because it travels as a string argument. The amount stays 3.375
    // while the paid figures are 3.38, and Y9 stands on the bill while the line's own salesman is
    // empty.
    const QRegularExpression shape(
        "^exec PRO_SAVECOSTGOODSAMT '([^']+)','C1','S1','0001','Y9',' insert into T_L_COSTD\\(ID, MID, T_L_GOODS_ID, "
        "SCRPRICE, DISCRATE, QTY, PRICE, AMT, T_L_YEWUYUAN_ID,T_L_YEWUYUAN_NAME\\) values\\(''[^']+'',''\\1'',''G3'',"
        "2.25,0.5,3,1.125,3.375,'''',''''\\)',3.375,'O''K',3.38,3.38,0,0,0,0,'',0,'',0$");
    EXPECT_TRUE(shape.match(execs.first()).hasMatch()) << qPrintable(execs.first());
    expectBox(MessageKind::Information, "提示", "恭喜，消费成功！");
    // The start is compared with case, so both spellings are counted; together they must give one
    // log entry.
    EXPECT_EQ(sent("insert into T_L_LOG").size() + sent("INSERT INTO T_L_LOG").size(), 1);
    EXPECT_EQ(result, mrOk);
}

TEST_F(CostFormTest, StayingOpenStartsAWalkInWithTheRemarkKept)
{
    AccOpt->Insert("COSTNOTEXIT", 1);
    AccOpt->Insert("TICHENG", 1);
    open();
    found("G1", {"G1"});
    scan("G1");
    form->edtREMARK->setText("next");
    form->btnOK->click();
    ASSERT_EQ(sent("exec PRO_SAVECOSTGOODSAMT ").size(), 1);
    EXPECT_TRUE(form->isVisible());
    // The window never finished, so the result is still its starting value. The next consumption
    // begins with no lines, a total of 0 and -1 as the client id.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(form->member.ClientID(), "-1");
    EXPECT_EQ(lines()->recordCount(), 0);
    EXPECT_EQ(form->edtREMARK->text(), "next");
    EXPECT_EQ(form->T_L_YEWUYUAN_ID, "Y9") << "the salesman stays for the next member";
    EXPECT_DOUBLE_EQ(total(), 0);
}

TEST_F(CostFormTest, FailedSaveKeepsTheConsumption)
{
    // Matched by pattern because the bill id inside the statement is made at run time. The box
    // shows a general text and not the database's message, and the lines and the button stay
    // usable so the save can be tried again.
    session.sql.onPattern("^exec PRO_SAVECOSTGOODSAMT ").error("余额不足");
    open();
    found("G1", {"G1"});
    scan("G1");
    form->btnOK->click();
    expectBox(MessageKind::Error, "错误", "消费失败，请联系管理员！");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(lines()->recordCount(), 1);
    EXPECT_TRUE(form->btnOK->isEnabled());
}

TEST_F(CostFormTest, LinesWithASalesmanVoidTheWholeBillSalesman)
{
    AccOpt->Insert("TICHENG", 1);
    open();
    found("G1", {"G1"});
    scan("G1");
    forms.whileOpen("TfrmBEFindList_Muti", [] {
        Params->Insert("bClear", false);
        Params->Insert("SelID", "Y1");
        Params->Insert("SelName", "李四");
    });
    key(Qt::Key_F6);
    EXPECT_EQ(form->T_L_YEWUYUAN_ID, "Y1");
    EXPECT_EQ(form->lblYEWUYUAN->text(), "李四");
    // F6 set the salesman of the whole bill; this action gives one to the current line. From then
    // on F6 asks first, because a salesman on any line cancels the one on the bill.
    form->mnuYEWUYUAN->trigger();
    boxes.script({platform::MessageButton::No});
    key(Qt::Key_F6);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "明细中已存在业务员数据，此处选择将视为无效，确认选择？");
    EXPECT_EQ(boxes.last().defaultButton, platform::MessageButton::No);
    EXPECT_EQ(form->T_L_YEWUYUAN_ID, "Y1") << "No keeps the salesman";
    form->btnOK->click();
    const QStringList execs = sent("exec PRO_SAVECOSTGOODSAMT ");
    ASSERT_EQ(execs.size(), 1);
    // The bill's salesman argument is sent empty although the window still holds Y1, and the line
    // carries Y1 instead. When no line has a salesman it is the other way round, as the Y9 save
    // shows.
    EXPECT_TRUE(execs.first().contains(",'S1','0001','',' insert")) << qPrintable(execs.first());
    EXPECT_TRUE(execs.first().contains(",''Y1'',''李四'')")) << qPrintable(execs.first());
}

TEST_F(CostFormTest, ReadingACardRepricesTheLinesForTheNewMember)
{
    exists("FUN_VIW_SELGOODS_ALL");
    goods("select * from DBO.FUN_VIW_SELGOODS_ALL('C1','S1') where ID='%1'", {{"G1", 10, 0.9}});
    MemberRow other;
    other.id = "C2";
    other.name = "李雷";
    other.script(session.sql);
    // The member id is part of the statement, so each member's price is an answer of its own.
    // Reading C2's card has to send the new query, which takes the line from 10 × 0.9 = 9 to 10 ×
    // 0.5 = 5.
    goods("select * from DBO.FUN_VIW_SELGOODS_ALL('C2','S1') where ID='%1'", {{"G1", 10, 0.5}});
    open();
    found("G1", {"G1"});
    scan("G1");
    EXPECT_DOUBLE_EQ(at(0, "PRICE"), 9);
    forms.whileOpen("TfrmF_CardInput", [] { Params->Insert("T_L_CLIENT_ID", "C2"); });
    key(Qt::Key_F9);
    EXPECT_EQ(form->member.edtNAME->text(), "李雷");
    EXPECT_DOUBLE_EQ(at(0, "DISCRATE"), 0.5);
    EXPECT_DOUBLE_EQ(at(0, "AMT"), 5);
    EXPECT_DOUBLE_EQ(total(), 5);
}

// Where the member's goods prices come from decides what each line costs: a probe of it that
// got no answer refuses its step (no line added; no save until a member read re-rates the
// lines), never prices the lines as if the database had no member prices.
TEST_F(CostFormTest, UnansweredPriceSourceProbesRefuseTheirStep)
{
    const QString probe = QStringLiteral("select 1 from [sysobjects] where name='FUN_VIW_SELGOODS_ALL'");
    const QString unrated = QStringLiteral("无法读取会员的商品价格，请检查网络后重新读卡！");
    exists("FUN_VIW_SELGOODS_ALL");
    goods("select * from DBO.FUN_VIW_SELGOODS_ALL('C1','S1') where ID='%1'", {{"G1", 10, 0.9}});
    MemberRow other;
    other.id = "C2";
    other.name = "李雷";
    other.script(session.sql);
    goods("select * from DBO.FUN_VIW_SELGOODS_ALL('C2','S1') where ID='%1'", {{"G1", 10, 0.5}});
    // The error is given once and then the earlier answer applies again. The first scan is
    // refused, and the second finds the function and adds the line at 10 × 0.9 = 9.
    session.sql.on(probe).error(QStringLiteral("连接中断")).times(1);
    open();
    found("G1", {"G1"});
    boxes.clear();
    scan("G1");
    EXPECT_EQ(lines()->recordCount(), 0) << "no line at a price whose source is unknown";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, ReadFailMsg);
    scan("G1");
    ASSERT_EQ(lines()->recordCount(), 1);
    EXPECT_DOUBLE_EQ(at(0, "PRICE"), 9);

    // The link opened again while the operator waited (the kept answers go with it); the next
    // card read gets no answer to the probe.
    SQLConn->close();
    ASSERT_TRUE(SQLConn->open());
    // With no limit on repeats this error lasts until exists() scripts the probe again. The window
    // now shows C2 while the line still has C1's rate, and that mismatch is why saving must be
    // refused.
    session.sql.on(probe).error(QStringLiteral("连接中断"));
    forms.whileOpen("TfrmF_CardInput", [] { Params->Insert("T_L_CLIENT_ID", "C2"); });
    key(Qt::Key_F9);
    EXPECT_EQ(form->member.edtNAME->text(), "李雷");
    EXPECT_DOUBLE_EQ(at(0, "DISCRATE"), 0.9) << "the line keeps the price it had";
    session.sql.clearTexts();
    boxes.clear();
    // Clears the record of opened forms so the checkout count starts at 0. The card hook stays in
    // place, since the later F9 again reads C2.
    forms.clear();
    form->btnOK->click();
    EXPECT_TRUE(sent("exec PRO_SAVECOSTGOODSAMT ").isEmpty());
    EXPECT_EQ(forms.count("TfrmF_CostCash_Sale"), 0) << "no money is taken";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, unrated);

    // Answered again, a new read makes the lines the member's: the save goes on.
    exists("FUN_VIW_SELGOODS_ALL");
    key(Qt::Key_F9);
    EXPECT_DOUBLE_EQ(at(0, "DISCRATE"), 0.5);
    form->btnOK->click();
    EXPECT_EQ(sent("exec PRO_SAVECOSTGOODSAMT ").size(), 1);
}

TEST_F(CostFormTest, RoomModeLeavesOnlyWalkInAndCardKeys)
{
    Params->Insert("RoomID", "R1");
    Params->Insert("RoomName", "101");
    Params->Insert("AreaName", "A区");
    open();
    EXPECT_EQ(form->windowTitle(), "商品消费，房台开单：A区-101");
    EXPECT_EQ(form->btnSaveRoom->text(), "房台开单");
    EXPECT_TRUE(form->grpRoom->isVisible());
    EXPECT_FALSE(form->grpSave->isVisible());
    found("G1", {"G1"});
    scan("G1");
    ASSERT_EQ(lines()->recordCount(), 1);
    session.sql.clearTexts();
    forms.clear();
    // In room mode these keys must do nothing: no dialog opens, the line survives Delete, and F3
    // sends no goods query. Scanning still works, as the line added just before shows.
    for (Qt::Key k : {Qt::Key_F10, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_Delete, Qt::Key_F6, Qt::Key_F7})
        key(k);
    EXPECT_TRUE(forms.opened().isEmpty());
    EXPECT_EQ(lines()->recordCount(), 1);
    EXPECT_TRUE(session.sql.plainTexts().filter("T_L_GOODS").isEmpty());
    key(Qt::Key_F1);
    EXPECT_EQ(form->member.ClientID(), "-1");
    forms.whileOpen("TfrmF_CardInput", [] { Params->Insert("T_L_CLIENT_ID", "C1"); });
    key(Qt::Key_F9);
    EXPECT_EQ(forms.opened(), QStringList {"TfrmF_CardInput"});
    EXPECT_EQ(form->member.ClientID(), "C1");
    // Cancelling also empties the room and the member in Params; if they stayed, the next
    // consumption window would open for this room again.
    form->btnRoomCancel->click();
    EXPECT_TRUE(Params->GetString("RoomID").isEmpty());
    EXPECT_TRUE(Params->GetString("CostClientID").isEmpty());
}

TEST_F(CostFormTest, OccupiedRoomLoadsItsBillPricedForTheMember)
{
    exists("FUN_VIW_SELGOODS_ALL");
    goods("select * from DBO.FUN_VIW_SELGOODS_ALL('C1','S1') where ID='%1'", {{"G1", 10, 0.9}});
    session.sql.on("select * from T_L_COST_HANGUP where ID='L1'")
        .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"REMARK", FieldType::WideString},
                  {"T_L_YEWUYUAN_ID", FieldType::String}, {"T_L_YEWUYUAN_NAME", FieldType::WideString}},
            {{"L1", "C7", "包厢", "Y3", "王五"}});
    // The stored price 99 is there to be ignored: G1 is priced anew at 10 × 0.9 = 9, and 2 of them
    // make 18. Quantity and salesman are kept from the parked line, while G8 has no price row and
    // is dropped.
    session.sql.on("select * from T_L_COSTD_HANGUP where MID='L1'")
        .rows({{"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String}, {"QTY", FieldType::Float},
                  {"PRICE", FieldType::Float}, {"T_L_YEWUYUAN_ID", FieldType::String},
                  {"T_L_YEWUYUAN_NAME", FieldType::WideString}},
            {{"L1", "G1", 2.0, 99.0, "Y4", "赵六"}, {"L1", "G8", 1.0, 5.0, "", ""}});
    Params->Insert("RoomID", "R1");
    Params->Insert("LINKID", "L1");
    Params->Insert("RoomName", "101");
    Params->Insert("AreaName", "A区");
    open();
    EXPECT_EQ(form->windowTitle(), "商品消费，房台信息：A区-101");
    EXPECT_EQ(form->btnSaveRoom->text(), "保存");
    EXPECT_EQ(form->member.ClientID(), "C1") << "the member is not taken from the bill";
    EXPECT_EQ(form->edtREMARK->text(), "包厢");
    EXPECT_EQ(form->T_L_YEWUYUAN_ID, "Y3");
    ASSERT_EQ(lines()->recordCount(), 1) << "goods the member function does not price are left out";
    EXPECT_DOUBLE_EQ(at(0, "PRICE"), 9);
    EXPECT_DOUBLE_EQ(at(0, "AMT"), 18);
    EXPECT_EQ(lines()->valueAt(0, lines()->findField("T_L_YEWUYUAN_NAME")).toString(), "赵六");

    catalogue("PRO_USR_ROOM_GOODSCOST",
        {"@ID", "@T_L_CLIENT_ID", "@REMARK", "@RoomID", "@LINKID", "@T_L_YEWUYUAN_ID", "@T_L_YEWUYUAN_NAME", "@SQL"});
    form->btnSaveRoom->click();
    const QStringList saves = sent("exec PRO_USR_ROOM_GOODSCOST");
    ASSERT_EQ(saves.size(), 1);
    // The parked line is written without a price or an amount, which fits the loading above, where
    // prices are worked out again for the member.
    EXPECT_TRUE(saves.first().contains("insert into T_L_COSTD_HANGUP(MID, T_L_GOODS_ID, QTY, T_L_YEWUYUAN_ID, "
                                       "T_L_YEWUYUAN_NAME) values(''"))
        << qPrintable(saves.first());
    EXPECT_TRUE(saves.first().contains("'',''G1'',2,''Y4'',''赵六'')")) << qPrintable(saves.first());
    EXPECT_EQ(result, mrOk);
}

// A room's parked bill whose header, lines or goods prices cannot be read: one box when the
// window opens, and 保存 and 结账 refuse with the same text and send nothing.
TEST_F(CostFormTest, AnUnreadRoomBillIsNeitherSavedOverNorCheckedOut)
{
    const QString header = QStringLiteral("select * from T_L_COST_HANGUP where ID='L1'");
    const QString stored = QStringLiteral("select * from T_L_COSTD_HANGUP where MID='L1'");
    const QString price = QStringLiteral("select * from DBO.FUN_VIW_SELGOODS_ALL('C1','S1') where ID='G1'");
    session.sql.on(header).rows({{"ID", FieldType::String}, {"REMARK", FieldType::WideString}}, {{"L1", "包厢"}});
    session.sql.on(stored).rows(
        {{"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String}, {"QTY", FieldType::Float}},
        {{"L1", "G1", 2.0}});
    exists("FUN_VIW_SELGOODS_ALL");
    goods("select * from DBO.FUN_VIW_SELGOODS_ALL('C1','S1') where ID='%1'", {{"G1", 10, 0.9}});
    catalogue("PRO_USR_ROOM_GOODSCOST", {"@ID", "@RoomID", "@LINKID", "@SQL"});
    // One read fails per round and just once, so the other two succeed and the refusal can be
    // traced to that read. The save procedure is catalogued beforehand, so its absence cannot be
    // what stops the save.
    for (const QString &read : {header, stored, price}) {
        SCOPED_TRACE(read.toStdString());
        session.sql.on(read).error(QStringLiteral("连接中断")).times(1);
        session.sql.clearTexts();
        Params->Insert("RoomID", "R1");
        Params->Insert("LINKID", "L1");
        boxes.clear();
        open();
        ASSERT_EQ(boxes.count(), 1);
        form->btnSaveRoom->click();
        form->btnJieZhange->click();
        // One box from opening and one from each of the two buttons. Pressing a button must not
        // quietly read the bill again, although that read would now succeed.
        ASSERT_EQ(boxes.count(), 3);
        for (const auto &m : boxes.messages()) {
            EXPECT_EQ(m.text, ReadFailMsg);
            EXPECT_EQ(m.kind, MessageKind::Error);
        }
        EXPECT_TRUE(sent("exec PRO_USR_ROOM_GOODSCOST").isEmpty());
        EXPECT_TRUE(sent("exec PRO_SAVECOSTGOODSAMT_ROOM").isEmpty());
        EXPECT_EQ(forms.count("TfrmF_CostCash_Sale"), 0);
        delete form.data();
    }
}

TEST_F(CostFormTest, RoomCheckoutAlwaysClosesAfterTheReceiptAndNotices)
{
    // This option keeps the window open after an ordinary save. It is set here to show that a room
    // checkout closes regardless.
    AccOpt->Insert("COSTNOTEXIT", 1);
    catalogue("PRO_SAVECOSTGOODSAMT_ROOM",
        {"@GUID", "@T_L_CLIENT_ID", "@T_L_SHOP_ID", "@CREATEUSER", "@T_L_YEWUYUAN_ID", "@SQL", "@AMT", "@REMARK",
            "@ACTUALAMT", "@ROOMID"});
    Params->Insert("RoomID", "R1");
    open();
    found("G3", {"G3"});
    scan("G3");
    form->btnJieZhange->click();
    EXPECT_EQ(forms.count("TfrmF_CostCash_Sale"), 1);
    const QStringList saves = sent("exec PRO_SAVECOSTGOODSAMT_ROOM");
    ASSERT_EQ(saves.size(), 1);
    const QString &text = saves.first();
    EXPECT_TRUE(text.contains("', 'C1', 'S1', '0001', '', ' insert into T_L_COSTD(")) << qPrintable(text);
    // The amount owed keeps its third decimal as 1.125, while the amount paid is 1.12 after
    // passing through whole fen in the checkout hook.
    EXPECT_TRUE(text.contains("''G3'',2.25,0.5,1,1.125,1.125,'''','''')', '1.125', '', '1.12', 'R1'"))
        << qPrintable(text);
    expectBox(MessageKind::Information, "提示", "恭喜，消费成功！");
    EXPECT_EQ(result, mrOk);
}

// A quantity typed into the grid and not committed is what F10 collects and saves and what
// F7 suspends: both keys arrive while the cell editor still has the focus.
TEST_F(CostFormTest, SaveAndSuspendTakeTheQuantityStillInTheCellEditor)
{
    struct Case
    {
        const char *name;
        Qt::Key key;
        const char *start; // the statement sent
        const char *line; // the line as it is written there
    };
    // The line is the same in both cases, 5 × 8.5 = 42.5. The save sends it inside a string
    // argument, hence the doubled quotes, and the suspension writes it as direct SQL with single
    // ones.
    const Case cases[] = {
        {"F10 saves", Qt::Key_F10, "exec PRO_SAVECOSTGOODSAMT ", "''G1'',10,0.85,5,8.5,42.5,"},
        {"F7 suspends", Qt::Key_F7, "SET XACT_ABORT ON; BEGIN TRAN; insert into T_L_HANGUP_NEW",
            "'G1',10,0.85,5,8.5,42.5,"},
    };
    exists("T_L_HANGUP_NEW");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        costAmt = 0;
        open();
        found("G1", {"G1"});
        scan("G1");
        QWidget *editor = TypeIntoCell(form->grdData, 0, "QTY", "5");
        ASSERT_TRUE(editor);
        session.sql.clearTexts();
        // The key goes to the cell editor itself and not through key(), so the typed 5 is still
        // uncommitted when it arrives. Without a commit first, the old quantity 1 would be charged
        // and written.
        QTest::keyClick(editor, c.key);
        const QStringList texts = sent(QString::fromLatin1(c.start));
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts.first().contains(QString::fromLatin1(c.line))) << qPrintable(texts.first());
        if (c.key == Qt::Key_F10) {
            EXPECT_DOUBLE_EQ(costAmt, 42.5);
            EXPECT_TRUE(texts.first().contains("',42.5,''")) << qPrintable(texts.first());
        }
        delete form.data();
    }
}

TEST_F(CostFormTest, SuspendedConsumptionIsTakenBackPricedAnew)
{
    exists("T_L_HANGUP_NEW");
    open();
    EXPECT_TRUE(form->btnHangup->isVisible());
    found("G1", {"G1"});
    scan("G1");
    form->edtQty->setValue(2);
    form->btnEditQty->click();
    form->edtREMARK->setText("稍后");
    key(Qt::Key_F7);
    const QStringList batches = sent("SET XACT_ABORT ON; BEGIN TRAN; insert into T_L_HANGUP_NEW");
    ASSERT_EQ(batches.size(), 1);
    EXPECT_TRUE(batches.first().contains("values(NEWID(),")) << qPrintable(batches.first());
    EXPECT_TRUE(batches.first().contains(",'G1',10,0.85,2,8.5,17,'','')")) << qPrintable(batches.first());
    expectBox(MessageKind::Information, "提示", "挂单成功！");
    EXPECT_EQ(result, mrOk);
    delete form.data();

    // Taken back: the goods and quantities stay, the prices are today's.
    session.sql.on("select * from T_L_HANGUP_NEW where ID='H1'")
        .rows({{"ID", FieldType::String}, {"REMARK", FieldType::WideString}}, {{"H1", "稍后"}});
    // The stored prices of 1 differ from today's on purpose. Taken back, G1 costs 2 × 8.5 = 17 and
    // G2 costs 24, together 41.
    session.sql.on("select * from T_L_HANGUPD_NEW where MID='H1'")
        .rows({{"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String}, {"QTY", FieldType::Float},
                  {"PRICE", FieldType::Float}},
            {{"H1", "G1", 2.0, 1.0}, {"H1", "G2", 1.0, 1.0}});
    // Both keys are needed, as the flag without an id takes nothing back. After a complete
    // take-back the suspension is deleted and the flag returns to 0.
    Params->Insert("bHangup", 1);
    Params->Insert("HangupID", "H1");
    open();
    EXPECT_EQ(form->edtREMARK->text(), "稍后");
    ASSERT_EQ(lines()->recordCount(), 2);
    EXPECT_DOUBLE_EQ(at(0, "AMT"), 17);
    EXPECT_DOUBLE_EQ(at(1, "PRICE"), 24);
    EXPECT_DOUBLE_EQ(total(), 41);
    EXPECT_EQ(sent("delete from T_L_HANGUP_NEW where ID='H1'").size(), 1);
    EXPECT_EQ(Params->GetInteger("bHangup"), 0);
}

// A suspension is deleted only once all of it is on screen: a read that fails keeps it
// whole and loads none of it; a goods no longer priced is only left out.
TEST_F(CostFormTest, TakingBackASuspensionThatCannotBeReadKeepsIt)
{
    struct Case
    {
        const char *why;
        char fault; // 'l' the lines' read fails, 'g' G2's goods query fails, 'n' G2 no longer priced, 'd' the delete
                    // fails
        int lines;
        bool deleteSent;
        bool box;
        int bHangup;
    };
    const Case cases[] = {
        {"the suspended lines cannot be read", 'l', 0, false, true, 1},
        {"a goods query fails: nothing of the suspension is loaded", 'g', 0, false, true, 1},
        {"a goods no longer priced is left out, the rest taken back", 'n', 1, true, false, 0},
        {"the delete fails: the lines stay, the flag says the suspension is still there", 'd', 2, true, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        session.sql.on("select * from T_L_HANGUP_NEW where ID='H1'")
            .rows({{"ID", FieldType::String}, {"REMARK", FieldType::WideString}}, {{"H1", "稍后"}});
        auto &stored = session.sql.on("select * from T_L_HANGUPD_NEW where MID='H1'");
        if (c.fault == 'l')
            stored.error("Communication link failure");
        else
            stored.rows({{"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String}, {"QTY", FieldType::Float}},
                {{"H1", "G1", 2.0}, {"H1", "G2", 1.0}});
        // G1 can still be priced when G2 fails, yet no line is expected. The window therefore has
        // to have all prices before it adds the first line.
        if (c.fault == 'g')
            session.sql.on("select * from VIW_SELGOODS where ID='G2'").error("Communication link failure");
        // An answer with columns but no rows means the query worked and the goods is gone. That is
        // no error: the line is left out and the suspension is still deleted.
        if (c.fault == 'n')
            session.sql.on("select * from VIW_SELGOODS where ID='G2'").rows(goodsFields());
        if (c.fault == 'd')
            session.sql.on("delete from T_L_HANGUP_NEW where ID='H1'").error("Communication link failure");
        boxes.clear();
        session.sql.clearTexts();
        // Set again for each case because a successful take-back puts the flag back to 0.
        Params->Insert("bHangup", 1);
        Params->Insert("HangupID", "H1");
        open();
        EXPECT_EQ(lines()->recordCount(), c.lines);
        EXPECT_EQ(sent("delete from T_L_HANGUP_NEW where ID='H1'").size(), c.deleteSent ? 1 : 0);
        if (c.box)
            expectBox(MessageKind::Error, "错误", "数据读取失败，请联系管理员！");
        else
            EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(Params->GetInteger("bHangup"), c.bHangup);
        delete form.data();
        // The next case's answers start from the fixture's goods again.
        goods("select * from VIW_SELGOODS where ID='%1'", {{"G1", 10, 0.85}, {"G2", 30, 0.8}});
        session.sql.on("delete from T_L_HANGUP_NEW where ID='H1'").ok();
    }
}

TEST_F(CostFormTest, SuspendButtonNeedsTheSuspensionTable)
{
    // The phone state's flag of the same name alone takes nothing back.
    Params->Insert("bHangup", 1);
    open();
    EXPECT_TRUE(sent("select * from T_L_HANGUPD_NEW").isEmpty());
    EXPECT_TRUE(sent("delete from T_L_HANGUP_NEW").isEmpty());
    // isVisibleTo asks whether the button itself was hidden relative to its window, so the answer
    // does not depend on the window being on screen.
    EXPECT_FALSE(form->btnHangup->isVisibleTo(form));
    found("G1", {"G1"});
    scan("G1");
    key(Qt::Key_F7);
    EXPECT_TRUE(sent("SET XACT_ABORT ON").isEmpty());
}

} // namespace

// The goods consumption refuses a figure beyond the currency type where it is typed (a
// cell, the quantity box): the line keeps its values, a warning says so, and the total
// shown, the amount charged, the bill saved and its suspension keep the figure that fits.
TEST_F(CostFormTest, FiguresBeyondTheCurrencyTypeAreRefusedWhereTyped)
{
    exists("T_L_HANGUP_NEW");
    struct Case
    {
        const char *why;
        const char *field; // typed into the line's cell; null: into the quantity box
        const char *typed;
    };
    // The quantity 69012345678901 is less than the amount refused in the amount case; it is the
    // product that is too large. Times 24 it comes to about 1.66 × 10^15, more than the 10^15
    // refused there, so the check has to cover the computed amount and not just the typed cell.
    const Case cases[] = {
        {"quantity cell", "QTY", "69012345678901"},
        {"price cell", "PRICE", "99999999999999999"},
        {"amount cell", "AMT", "1000000000000000"},
        {"quantity box", nullptr, "69012345678901"},
    };
    for (const Case &c : cases) {
        // Each refusal is followed once by a save and once by a suspension in a fresh window,
        // because both write the line and either could pick up the refused figure.
        for (const Qt::Key then : {Qt::Key_F10, Qt::Key_F7}) {
            SCOPED_TRACE(std::string(c.why) + (then == Qt::Key_F10 ? ", saved" : ", suspended"));
            // Reset so that the 24 checked after F10 comes from this round and not from an earlier
            // one.
            costAmt = 0;
            open();
            found("G2", {"G2"});
            scan("G2");
            boxes.clear();
            if (c.field) {
                QWidget *editor = TypeIntoCell(form->grdData, 0, QString::fromLatin1(c.field), c.typed);
                ASSERT_TRUE(editor);
                QTest::keyClick(editor, Qt::Key_Return);
                // Lets pending events run, so that work put off when the cell was committed is
                // done before the boxes are counted.
                QTest::qWait(0);
            } else {
                form->edtQty->setValue(QString::fromLatin1(c.typed).toDouble());
                form->btnEditQty->click();
            }
            expectBox(MessageKind::Warning, "提示", "金额超出允许范围！");
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_DOUBLE_EQ(at(0, "QTY"), 1);
            EXPECT_DOUBLE_EQ(at(0, "PRICE"), 24);
            EXPECT_DOUBLE_EQ(at(0, "AMT"), 24);
            EXPECT_DOUBLE_EQ(total(), 24);

            session.sql.clearTexts();
            key(then);
            if (then == Qt::Key_F10) {
                EXPECT_DOUBLE_EQ(costAmt, 24);
                const QStringList execs = sent("exec PRO_SAVECOSTGOODSAMT ");
                ASSERT_EQ(execs.size(), 1);
                // The written line has to be the one from before the refused entry: 30 × 0.8 = 24
                // with the quantity 1. The next check makes sure that the bill amount is 24 as
                // well.
                EXPECT_TRUE(execs.first().contains("''G2'',30,0.8,1,24,24,")) << qPrintable(execs.first());
                EXPECT_TRUE(execs.first().contains("',24,''")) << qPrintable(execs.first());
            } else {
                const QStringList batches = sent("SET XACT_ABORT ON; BEGIN TRAN; insert into T_L_HANGUP_NEW");
                ASSERT_EQ(batches.size(), 1);
                EXPECT_TRUE(batches.first().contains(",24,")) << qPrintable(batches.first());
                EXPECT_TRUE(batches.first().contains("'G2',30,0.8,1,24,24,")) << qPrintable(batches.first());
            }
            delete form.data();
        }
    }
}
