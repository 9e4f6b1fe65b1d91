#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "foundation/MoneyRound.h"
#include "members/CardInputRules.h"
#include "payments/CheckoutTails.h"
#include "sales/F_Sale.h"
#include "sales/SaleCheckout.h"
#include "sales/SaleRoom.h"
#include "sales/SalesForms.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/DirectSession.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/GridTyping.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TypeText.h"
#include "tests/support/TestText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <random>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemDataSet;
using platform::MessageButton;

namespace {

// The sale window on the SQL double; the self-closing box, picker, member chooser,
// salesman list and checkout are stood in for, and every box text is noted.
class SaleFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSalesForms();
        for (const char *name :
            {"TfrmF_WaitClose", "TfrmF_SelGoods_New", "TfrmF_SelClient", "TfrmBEFindList_Muti", "TfrmF_CostCash_Sale"})
            forms.add(QString::fromLatin1(name));
        forms.onCreate(
            QStringLiteral("TfrmF_WaitClose"), [this] { waits << Params->GetString(QStringLiteral("WaitMsg")); });
        SaleFixture::Load(session.sql);
        SaleFixture::Prepare();
        AccOpt->Clear();
    }
    void TearDown() override
    {
        delete sale;
        AccOpt->Clear();
    }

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
    void member(const QString &text)
    {
        sale->edtClient->setText(text);
        sale->tt = CardTickCount();
        QTest::keyClick(sale->edtClient, Qt::Key_Return);
    }
    MemDataSet *lines() const { return sale->pDataD->qry; }
    double at(int row, const char *field) const
    {
        return lines()->valueAt(row, lines()->findField(QString::fromLatin1(field))).toDouble();
    }
    QString textAt(int row, const char *field) const
    {
        return lines()->valueAt(row, lines()->findField(QString::fromLatin1(field))).toString();
    }
    void answerMember(const QString &code, int count)
    {
        QList<QList<platform::Value>> rows;
        for (int i = 1; i <= count; ++i)
            rows.append({QStringLiteral("C%1").arg(i)});
        session.sql.on(CardInputSql(code)).rows({{"ID", FieldType::String}}, rows);
    }
    QStringList sentLike(const QString &start) const
    {
        QStringList found;
        for (const QString &t : session.sql.plainTexts())
            if (t.startsWith(start))
                found << t;
        return found;
    }

    DirectSession session;
    MessageRecorder boxes;
    FormRecorder forms;
    QStringList waits;
    TfrmF_Sale *sale = nullptr;
};

TEST_F(SaleFormTest, ScannedGoodsJoinOrSplitLinesByOption)
{
    for (int muti : {0, 1}) {
        AccOpt->Insert(QStringLiteral("MUTIGOODS"), muti);
        open();
        EXPECT_EQ(s(sale->ClientID()), "-1");
        scan(QStringLiteral("G1"));
        scan(QStringLiteral(" G 1 ")); // blanks anywhere are dropped
        ASSERT_EQ(lines()->recordCount(), muti ? 2 : 1) << muti;
        EXPECT_EQ(at(0, "QTY"), muti ? 1 : 2) << muti;
        EXPECT_EQ(at(0, "AMT"), muti ? 3 : 6) << muti;
        EXPECT_TRUE(sale->edtBarcode->text().isEmpty());
        EXPECT_EQ(s(sale->lblSumAmt->text()), "¥6");
        delete sale;
        sale = nullptr;
    }
    // A line ID on screen is a new ordered ID per line.
    open();
    scan(QStringLiteral("NOPE"));
    EXPECT_EQ(s(boxes.last().text), "条码不存在！");
    EXPECT_EQ(lines()->recordCount(), 0);
}

TEST_F(SaleFormTest, SeveralMatchesGoThroughThePicker)
{
    open();
    Pkg seen;
    forms.onCreate(QStringLiteral("TfrmF_SelGoods_New"), [&] {
        seen = *Params;
        Params->Insert(QStringLiteral("GoodsID"), QStringLiteral("G2,G3"));
        Params->Insert(QStringLiteral("QTY"), QStringLiteral("2,x"));
    });
    TypeText(sale->edtBarcode, QStringLiteral("毛"));
    QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
    EXPECT_TRUE(seen.GetBool(QStringLiteral("MutiSelect")));
    EXPECT_EQ(s(seen.GetString(QStringLiteral("Input"))), "毛");
    ASSERT_EQ(lines()->recordCount(), 2);
    EXPECT_EQ(s(textAt(0, "T_L_GOODS_ID")), "G2");
    EXPECT_EQ(at(0, "QTY"), 2);
    EXPECT_EQ(at(0, "AMT"), 60);
    EXPECT_EQ(at(1, "QTY"), 1); // not a number: one
    EXPECT_NE(textAt(0, "ID"), textAt(1, "ID"));
}

// At 1024 x 700 the member panel shows the whole mobile number, card number and name.
TEST_F(SaleFormTest, MemberPanelShowsWholeNumbersAndNameAt1024By700)
{
    open();
    sale->setWindowState(Qt::WindowNoState);
    sale->resize(1024, 700);
    answerMember(QStringLiteral("8001"), 1);
    member(QStringLiteral("8001"));
    QTest::qWait(0);
    ASSERT_EQ(s(sale->lblMOBILE->text()), "13900000001");
    for (controls::LineEdit *field : {sale->lblMOBILE, sale->lblCODE, sale->lblNAME}) {
        SCOPED_TRACE(field->objectName().toStdString());
        // The box's own text margins take a few pixels of its width.
        EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()) + 6, field->width());
        EXPECT_LE(field->mapTo(sale, QPoint(field->width(), 0)).x(), sale->width());
    }
}

TEST_F(SaleFormTest, MemberFromTheBoxRepricesLinesWithAnAnswer)
{
    // G9 is priced for the walk-in customer only: for the member it keeps its price.
    session.sql.on(SaleFixture::GoodsCall("-1", QString(), "G9"))
        .rows(SaleFixture::GoodsFields(), {SaleFixture::GoodsRow("G9", "旧货", 5, 1)});
    session.sql.on(SaleFixture::GoodsCall("-1", "G9", QString()))
        .rows(SaleFixture::GoodsFields(), {SaleFixture::GoodsRow("G9", "旧货", 5, 1)});
    open();
    scan(QStringLiteral("G1"));
    scan(QStringLiteral("G9"));
    answerMember(QStringLiteral("8001"), 1);
    Params->Insert(QStringLiteral("ModalType"), QStringLiteral("CZCZ"));
    session.sql.clearTexts();
    member(QStringLiteral("8001"));
    EXPECT_EQ(sentLike(QStringLiteral("EXEC PRO_CHECKCARDID")), QStringList {"EXEC PRO_CHECKCARDID 'C1','GOODSCOST'"});
    EXPECT_EQ(s(sale->ClientID()), "C1");
    EXPECT_EQ(s(sale->lblNAME->text()), "张三");
    EXPECT_TRUE(sale->edtClient->text().isEmpty());
    EXPECT_EQ(at(0, "PRICE"), 3 * 0.9);
    EXPECT_EQ(at(0, "DISCRATE"), 0.9);
    EXPECT_EQ(at(1, "PRICE"), 5);

    // A refused card keeps the member and the box text.
    answerMember(QStringLiteral("8002"), 1);
    session.sql.on(QStringLiteral("EXEC PRO_CHECKCARDID 'C1','GOODSCOST'"))
        .rows({{"MSG", FieldType::WideString}}, {{QStringLiteral("卡已挂失！")}});
    member(QStringLiteral("8002"));
    EXPECT_EQ(s(boxes.last().text), "卡已挂失！");
    EXPECT_EQ(s(sale->edtClient->text()), "8002");

    // Empty box, unknown member, and a number typed by hand while only swipes count.
    member(QStringLiteral("  "));
    member(QStringLiteral("X"));
    AccOpt->Insert(QStringLiteral("CardReadOnly"), 1);
    sale->edtClient->setText(QStringLiteral("8001"));
    sale->tt = CardTickCount() - 5000;
    QTest::keyClick(sale->edtClient, Qt::Key_Return);
    EXPECT_EQ(waits, QStringList({"请输入卡号/刷卡！", "会员不存在！", "系统设置值允许刷卡，不允许手动输入卡号！"}));

    // The walk-in button prices the lines back.
    sale->btnSanKe->click();
    EXPECT_EQ(s(sale->ClientID()), "-1");
    EXPECT_EQ(at(0, "PRICE"), 3);
}

TEST_F(SaleFormTest, CellEditsRecomputeTheLine)
{
    open();
    scan(QStringLiteral("G2"));
    controls::GridModel *model = sale->grdData->model();
    auto edit = [&](const char *field, double value) {
        const int column = sale->grdData->findColumn(QString::fromLatin1(field));
        ASSERT_GE(column, 0) << field;
        ASSERT_TRUE(model->setData(model->index(0, column), value)) << field;
    };
    edit("DISCRATE", 0.85);
    EXPECT_EQ(at(0, "PRICE"), 25.5);
    edit("QTY", 3);
    EXPECT_EQ(at(0, "AMT"), 76.5);
    AccOpt->Insert(QStringLiteral("AmtToQty"), 1);
    edit("AMT", 51);
    EXPECT_EQ(at(0, "QTY"), 2);
    EXPECT_EQ(s(sale->lblSumAmt->text()), "¥51");
    // Only the five values can be edited.
    const int goods = sale->grdData->findColumn(QStringLiteral("T_L_GOODS_ID"));
    ASSERT_GE(goods, 0);
    EXPECT_TRUE(sale->grdData->column(goods).readOnly);
}

// The total the sale keeps as lines change is, after every step of a long random run of
// scans, edits, cancelled edits, deletes, re-pricing and a room bill load, the total of a
// fresh walk over the lines, and the label shows it.
TEST_F(SaleFormTest, KeptTotalMatchesAFreshWalkAfterEveryStep)
{
    session.sql.on(RoomBillHeaderSQL(QStringLiteral("L1")))
        .rows({{"REMARK", FieldType::WideString}, {"T_L_YEWUYUAN_ID", FieldType::String},
                  {"T_L_YEWUYUAN_NAME", FieldType::WideString}, {"T_L_CLIENT_ID", FieldType::String}},
            {{"", "", "", "-1"}});
    QList<QList<platform::Value>> served;
    for (int i = 0; i < 30; ++i)
        served.append({i % 2 ? "G1" : "G3", 1 + i % 4, 12.0, 1.0, 12.35 + i, (12.35 + i) * (1 + i % 4)});
    session.sql.on(RoomBillLinesSQL(QStringLiteral("L1")))
        .rows({{"T_L_GOODS_ID", FieldType::String}, {"QTY", FieldType::Float}, {"SCRPRICE", FieldType::Float},
                  {"DISCRATE", FieldType::Float}, {"PRICE", FieldType::Float}, {"AMT", FieldType::Float}},
            served);
    AccOpt->Insert(QStringLiteral("MUTIGOODS"), 1);
    open();
    controls::GridModel *model = sale->grdData->model();
    std::mt19937 random(73);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto expectFreshTotal = [&](int step, const char *what) {
        const double fresh = FenToYuan(YuanToFenHalfAway(Total4ToDouble(LinesTotal4(lines()))));
        ASSERT_EQ(sale->COSTAMT, fresh) << "step " << step << ": " << what;
    };
    for (int step = 0; step < 300; ++step) {
        const int action = lines()->recordCount() == 0 ? 0 : pick(6);
        const int row = lines()->recordCount() ? pick(lines()->recordCount()) : 0;
        const char *what = "";
        if (step == 150) {
            what = "room bill";
            Params->Insert(QStringLiteral("LINKID"), QStringLiteral("L1"));
            sale->LoadRoomData();
            Params->Insert(QStringLiteral("LINKID"), QString());
        } else if (action == 0) {
            what = "scan";
            scan(QStringLiteral("G%1").arg(1 + pick(3)));
        } else if (action == 1 || action == 2) {
            what = action == 1 ? "quantity" : "price";
            const int column = sale->grdData->findColumn(action == 1 ? QStringLiteral("QTY") : QStringLiteral("PRICE"));
            ASSERT_GE(column, 0);
            model->setData(model->index(row, column), action == 1 ? 1 + pick(9) : 0.05 * (100 + pick(900)));
        } else if (action == 3) {
            what = "cancelled edit";
            lines()->setRecNo(row);
            lines()->edit();
            lines()->setValue(QStringLiteral("AMT"), 999.99);
            expectFreshTotal(step, "inside the edit");
            lines()->cancel();
        } else if (action == 4) {
            what = "delete";
            lines()->setRecNo(row);
            sale->DelGoods();
        } else {
            what = "re-price";
            sale->btnSanKe->click();
        }
        expectFreshTotal(step, what);
    }
    EXPECT_GT(lines()->recordCount(), 20);
}

// The line grid is built from the dictionary, whose FLOAT columns are plain text columns:
// their cells still edit the number they hold with every digit, and a cell opened and
// left with Enter keeps its value. What the grid shows of the columns stays as it was.
TEST_F(SaleFormTest, NumberCellsOfTheDictionaryGridKeepEveryDigit)
{
    AccOpt->Insert(QStringLiteral("AmtToQty"), 1);
    struct Case
    {
        const char *name;
        const char *prepField, *prepText; // typed and committed first, when given
        const char *field, *typed;
        const char *checked;
        double expected;
    };
    const Case cases[] = {
        {"quantity of 10/3 opened and left", "AMT", "10", "QTY", "", "QTY", 10.0 / 3},
        {"amount of that line stays", "AMT", "10", "QTY", "", "AMT", 10},
        {"typed quantity", nullptr, nullptr, "QTY", "1.125", "QTY", 1.125},
        {"its amount", nullptr, nullptr, "QTY", "1.125", "AMT", 3.38},
        {"typed price", nullptr, nullptr, "PRICE", "654.255", "PRICE", 654.255},
        {"typed rate", nullptr, nullptr, "DISCRATE", "0.875", "DISCRATE", 0.875},
    };
    auto commit = [&](const char *field, const char *text) {
        QWidget *editor = TypeIntoCell(sale->grdData, 0, QString::fromLatin1(field), QString::fromLatin1(text));
        if (!editor)
            return false;
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(0); // the delegate commits Enter through a queued call
        return true;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        scan(QStringLiteral("G1"));
        if (c.prepField) {
            ASSERT_TRUE(commit(c.prepField, c.prepText));
        }
        ASSERT_TRUE(commit(c.field, c.typed));
        EXPECT_EQ(at(0, c.checked), c.expected);
        delete sale;
        sale = nullptr;
    }

    // The columns keep their kind, texts, alignment and footer.
    open();
    scan(QStringLiteral("G1"));
    ASSERT_TRUE(commit("AMT", "10"));
    controls::GridModel *model = sale->grdData->model();
    struct Shown
    {
        const char *field, *text, *footer;
    };
    for (const Shown &w :
        {Shown {"QTY", "3.3333333333333335", "3.3333"}, Shown {"PRICE", "3", ""}, Shown {"AMT", "10", "10"}}) {
        SCOPED_TRACE(w.field);
        const int column = sale->grdData->findColumn(QString::fromLatin1(w.field));
        ASSERT_GE(column, 0);
        EXPECT_EQ(sale->grdData->column(column).editor, controls::EditorKind::Text);
        EXPECT_EQ(s(model->displayText(0, column)), w.text);
        EXPECT_EQ(s(model->footerText(column)), w.footer);
        EXPECT_FALSE(model->data(model->index(0, column), Qt::TextAlignmentRole).isValid()) << "the view's own";
    }
}

TEST_F(SaleFormTest, CheckoutSavesOneExecThenLogSmsNoticeAndReceipt)
{
    AccOpt->Insert(QStringLiteral("SMSCOST"), 1);
    AccOpt->Insert(QStringLiteral("VIW_PRINT_GOODSCOST"), 1);
    AppInfo->Insert(QStringLiteral("bYun"), 1);
    AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("U1"));
    open();
    answerMember(QStringLiteral("8001"), 1);
    member(QStringLiteral("8001"));
    scan(QStringLiteral("G1"));
    scan(QStringLiteral("G2"));
    // A whole-bill salesman and one on the second line: the exec gets none for the bill.
    forms.onCreate(QStringLiteral("TfrmBEFindList_Muti"), [] {
        Params->Insert(QStringLiteral("SelID"), QStringLiteral("Y1"));
        Params->Insert(QStringLiteral("SelName"), QStringLiteral("O'Neil"));
        Params->Insert(QStringLiteral("bClear"), false);
    });
    sale->btnYeWuYuan->click();
    lines()->setRecNo(1);
    boxes.script({MessageButton::Yes});
    sale->mnuSelYWY->trigger();
    EXPECT_TRUE(sale->IsDetailYeWuYuan());
    sale->edtREMARK->setText(QStringLiteral("it's"));

    Pkg checkout;
    forms.onCreate(QStringLiteral("TfrmF_CostCash_Sale"), [&] {
        checkout = *Params;
        CheckoutResult r;
        r.ACTUALAMT = 2970;
        r.CASHCOST = 1000;
        r.CARDCOST = 1970;
        r.writeTo(*Params);
    });
    QStringList order;
    forms.whileOpen(QStringLiteral("TfrmF_WaitClose"), [&] { order << QStringLiteral("box"); });
    session.sql.clearTexts();
    sale->btnJieZhang->click();

    EXPECT_EQ(s(checkout.GetString(QStringLiteral("ClientID"))), "C1");
    EXPECT_EQ(s(checkout.GetString(QStringLiteral("ClientCode"))), "8001");
    EXPECT_EQ(checkout.GetFloat(QStringLiteral("CostAmt")), 29.7);
    EXPECT_EQ(s(checkout.GetString(QStringLiteral("CallType"))), "SPXF");
    EXPECT_EQ(s(checkout.GetString(QStringLiteral("Title"))), "【业务：前台销售 | 会员：张三】");
    const QStringList execs = sentLike(QStringLiteral("exec PRO_SAVECOSTGOODSAMT "));
    ASSERT_EQ(execs.size(), 1);
    const QRegularExpression shape(QStringLiteral(
        "^exec PRO_SAVECOSTGOODSAMT '([0-9A-F-]{36})','C1','S1','U1','',' insert into T_L_COSTD\\(.*"
        "values\\(''[0-9A-F-]{36}'',''\\1'',''G1'',3,0.9,1,2.7,2.7,'''',''''\\) insert into T_L_COSTD\\(.*"
        "''G2'',30,0.9,1,27,27,''Y1'',''O''''Neil''\\)',29.7,'it''s',29.7,19.7,0,0,10,0,'',0,'',0$"));
    EXPECT_TRUE(shape.match(execs[0]).hasMatch()) << s(execs[0]);
    EXPECT_EQ(s(sale->T_L_YEWUYUAN_ID), "Y1"); // the form keeps its salesman

    // After the exec: the success box, then log, SMS, notice and receipt in that order.
    QStringList after;
    const QStringList texts = session.sql.plainTexts();
    for (qsizetype i = texts.indexOf(execs[0]) + 1; i < texts.size(); ++i) {
        const QString &t = texts[i];
        if (t.startsWith(QStringLiteral("insert into T_L_LOG")))
            after << "log";
        else if (t.contains(QStringLiteral("T_L_SMSTEMPLATE")))
            after << "sms";
        else if (t.contains(QStringLiteral("FUN_T_L_WEIXIN_MSG")))
            after << "notice";
        else if (t.contains(QStringLiteral("from T_F_PRINT")))
            after << "print";
    }
    EXPECT_EQ(after, QStringList({"log", "sms", "notice", "print"}));
    EXPECT_EQ(order, QStringList {"box"});
    EXPECT_TRUE(sentLike(QStringLiteral("insert into T_L_LOG"))
                    .value(0)
                    .contains(QStringLiteral("用户进行了[前台销售]操作，会员卡号为：[8001]")));
    EXPECT_EQ(waits.last(), QStringLiteral("恭喜，消费成功！"));
    EXPECT_FALSE(sale->isVisible());
    EXPECT_EQ(sale->result(), int(mrOk));
}

TEST_F(SaleFormTest, CheckoutStopsAndFailuresLeaveTheSale)
{
    open();
    sale->btnJieZhang->click();
    EXPECT_EQ(waits.value(0), QStringLiteral("请选择消费商品！"));
    scan(QStringLiteral("G1"));

    // Stock guard on, no stock row: refused before the card check.
    AccOpt->Insert(QStringLiteral("ZEROOUT"), 1);
    session.sql.on(QStringLiteral("select SERVICE from T_L_GOODS where ID='G1'"))
        .rows({{"SERVICE", FieldType::Integer}}, {{0}});
    session.sql.clearTexts();
    sale->btnJieZhang->click();
    EXPECT_EQ(waits.value(1), QStringLiteral("系统设置不允许负库存出库，当前行商品库存不足！"));
    EXPECT_TRUE(sentLike(QStringLiteral("EXEC PRO_CHECKCARDID")).isEmpty());
    AccOpt->Insert(QStringLiteral("ZEROOUT"), 0);

    // No salesman while the option asks: Cancel stops before the checkout.
    AccOpt->Insert(QStringLiteral("SPXF_YWY_HINT"), 1);
    boxes.script({MessageButton::Cancel});
    sale->btnJieZhang->click();
    EXPECT_EQ(s(boxes.last().text), "当前未选择业务员，是否确定不选择业务员？");
    EXPECT_EQ(forms.count(QStringLiteral("TfrmF_CostCash_Sale")), 0);
    AccOpt->Insert(QStringLiteral("SPXF_YWY_HINT"), 0);

    // A failed save keeps the sale; the next one, the bill not found booked, goes under
    // the same bill ID (it may not be booked twice) and, with COSTNOTEXIT, starts a new
    // sale in the same window.
    session.sql.onPattern(QStringLiteral("^exec PRO_SAVECOSTGOODSAMT ")).error(QStringLiteral("余额不足")).times(1);
    sale->btnJieZhang->click();
    EXPECT_EQ(s(boxes.last().text), "消费失败，请联系管理员！");
    EXPECT_EQ(s(boxes.last().caption), "错误");
    EXPECT_EQ(lines()->recordCount(), 1);
    AccOpt->Insert(QStringLiteral("COSTNOTEXIT"), 1);
    sale->btnJieZhang->click();
    const QStringList execs = sentLike(QStringLiteral("exec PRO_SAVECOSTGOODSAMT "));
    ASSERT_EQ(execs.size(), 2);
    EXPECT_EQ(execs[0].left(64), execs[1].left(64));
    EXPECT_TRUE(sale->isVisible());
    EXPECT_EQ(lines()->recordCount(), 0);
    EXPECT_EQ(s(sale->ClientID()), "-1");
    EXPECT_TRUE(sale->btnJieZhang->isEnabled());
}

} // namespace

namespace {

TEST_F(SaleFormTest, SpaceChecksOutAndDeleteAllStartsAfresh)
{
    open();
    answerMember(QStringLiteral("8001"), 1);
    member(QStringLiteral("8001"));
    scan(QStringLiteral("G1"));
    forms.onCreate(QStringLiteral("TfrmBEFindList_Muti"), [] {
        Params->Insert(QStringLiteral("SelID"), QStringLiteral("Y1"));
        Params->Insert(QStringLiteral("SelName"), QStringLiteral("李四"));
    });
    sale->btnYeWuYuan->click();
    EXPECT_EQ(s(sale->lblYEWUYUAN->text()), "业务员：李四");

    // Space reaches the focused box and presses the checkout button.
    sale->edtREMARK->setFocus();
    QTest::keyClick(sale->edtREMARK, Qt::Key_Space);
    QTRY_COMPARE(forms.count(QStringLiteral("TfrmF_CostCash_Sale")), 1);
    EXPECT_EQ(s(sale->edtREMARK->text()), " ");

    delete sale;
    open();
    member(QStringLiteral("8001"));
    scan(QStringLiteral("G1"));
    sale->btnYeWuYuan->click();
    sale->mnuDelAll->trigger();
    EXPECT_EQ(lines()->recordCount(), 0);
    EXPECT_EQ(s(sale->ClientID()), "-1");
    EXPECT_TRUE(sale->T_L_YEWUYUAN_ID.isEmpty());
    EXPECT_TRUE(sale->lblYEWUYUAN->text().isEmpty());
}

} // namespace

// A quantity, price or amount that takes a line or the bill beyond the currency type is
// refused where it is typed or scanned: the line keeps its values, a warning says so, and
// the label, the amount the checkout charges and the saved bill all keep the figure that
// fits (the type's sums would otherwise wrap to a negative total).
TEST_F(SaleFormTest, FiguresBeyondTheCurrencyTypeAreRefusedWhereTyped)
{
    struct Case
    {
        const char *why;
        const char *field; // typed into the first line's cell; null: a second scan of G2
        const char *typed;
        const char *prepQty; // the quantity committed first, when given
        double qty, amt; // the line afterwards
        const char *label, *saved;
    };
    const Case cases[] = {
        {"quantity of a 30-yuan goods", "QTY", "69012345678901", nullptr, 1, 30, "¥30", "30"},
        {"price", "PRICE", "99999999999999999", nullptr, 1, 30, "¥30", "30"},
        {"amount", "AMT", "1000000000000000", nullptr, 1, 30, "¥30", "30"},
        {"a scan past the bound", nullptr, nullptr, "30744573456182", 30744573456182, 922337203685460,
            "¥922,337,203,685,460", "922337203685460"},
        {"a quantity that still fits is taken", "QTY", "30744573456182", nullptr, 30744573456182, 922337203685460,
            "¥922,337,203,685,460", "922337203685460"},
    };
    auto commit = [&](const char *field, const char *text) {
        QWidget *editor = TypeIntoCell(sale->grdData, 0, QString::fromLatin1(field), QString::fromLatin1(text));
        if (!editor)
            return false;
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(0); // the delegate commits Enter through a queued call
        return true;
    };
    double charged = 0;
    forms.onCreate(QStringLiteral("TfrmF_CostCash_Sale"), [&] {
        charged = Params->GetFloat(QStringLiteral("CostAmt"));
        CheckoutResult r;
        r.ACTUALAMT = YuanToFen(charged);
        r.CASHCOST = r.ACTUALAMT;
        r.writeTo(*Params);
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        open();
        scan(QStringLiteral("G2"));
        if (c.prepQty) {
            ASSERT_TRUE(commit("QTY", c.prepQty));
        }
        boxes.clear();
        if (c.field) {
            ASSERT_TRUE(commit(c.field, c.typed));
        } else {
            scan(QStringLiteral("G2"));
        }
        const bool refused = std::string(c.why) != "a quantity that still fits is taken";
        if (refused) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().kind, platform::MessageKind::Warning);
            EXPECT_EQ(s(boxes.last().caption), "提示");
            EXPECT_EQ(s(boxes.last().text), "金额超出允许范围！");
        } else {
            EXPECT_EQ(boxes.count(), 0);
        }
        ASSERT_EQ(lines()->recordCount(), 1);
        EXPECT_EQ(at(0, "QTY"), c.qty);
        EXPECT_EQ(at(0, "PRICE"), 30);
        EXPECT_EQ(at(0, "AMT"), c.amt);
        EXPECT_EQ(s(sale->lblSumAmt->text()), c.label);

        charged = 0;
        session.sql.clearTexts();
        sale->btnJieZhang->click();
        EXPECT_EQ(charged, QString::fromLatin1(c.saved).toDouble());
        const QStringList execs = sentLike(QStringLiteral("exec PRO_SAVECOSTGOODSAMT "));
        ASSERT_EQ(execs.size(), 1);
        EXPECT_TRUE(execs[0].contains(QStringLiteral(")',%1,'',").arg(QLatin1String(c.saved)))) << s(execs[0]);
        delete sale;
        sale = nullptr;
    }
}
