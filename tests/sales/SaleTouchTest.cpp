/*
 * Drives the touch page of the sale window, created directly without a main window, and checks it
 * against scripted SQL answers. SetUp scripts goods types and goods, open() shows a fresh window,
 * and the tests then press its buttons or tap its cards and look at the widgets, the sale lines
 * and the SQL sent. A test that needs other answers or options sets them before it opens the
 * window. The page shown at closing is kept in the configuration file, which close() relies on to
 * carry it to the next open().
 */
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "foundation/AppVar.h"
#include "foundation/Config.h"
#include "members/CardInputRules.h"
#include "sales/F_Sale.h"
#include "sales/SalesForms.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/DirectSession.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// The first row has no ID. It becomes the button for all goods, with an empty hint and an empty
// type in the goods call.
const QString TypeSQL = QStringLiteral("SELECT NULL AS ID,'全部' AS NAME UNION ALL SELECT ID,NAME FROM T_L_GOODSTYPE ");

// The goods procedure asked for one goods type only, as the touch page asks.
QString TypeCall(const QString &type)
{
    // Compared with the sent SQL as a whole, so even the two blanks after the procedure name
    // count. An empty type gives '' and stands for all goods.
    return QStringLiteral("exec %1  '%2', '', '', '', ''").arg(SaleFixture::GoodsProc, type);
}

QList<platform::FieldDef> CardFields()
{
    // Rows are filled by position, so each scripted goods lists ID, name, unit and price in this
    // order.
    return {{"ID", FieldType::String}, {"NAME", FieldType::WideString}, {"UNIT", FieldType::WideString},
        {"SPRICE", FieldType::Float}};
}

// The touch page of the sale window on the SQL double: three goods types ("全部" and two
// more), every goods for "全部", the drinks alone for T1.
class SaleTouchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSalesForms();
        forms.add(QStringLiteral("TfrmF_WaitClose"));
        SaleFixture::Load(session.sql);
        SaleFixture::Prepare();
        // Starts each test without options; a test that depends on one, such as MUTIGOODS, inserts
        // it itself.
        AccOpt->Clear();
        answerTypes(
            {{Value::null(), QStringLiteral("全部")}, {"T1", QStringLiteral("饮料")}, {"T2", QStringLiteral("服务")}});
        session.sql.on(TypeCall(QString()))
            .rows(CardFields(),
                {{"G1", QStringLiteral("可乐"), QStringLiteral("瓶"), 3.0},
                    {"G2", QStringLiteral("洗车"), QStringLiteral("次"), 30.0},
                    {"G3", QStringLiteral("毛巾"), QStringLiteral("条"), 12.0}});
        session.sql.on(TypeCall(QStringLiteral("T1")))
            .rows(CardFields(), {{"G1", QStringLiteral("可乐"), QStringLiteral("瓶"), 3.0}});
    }
    void TearDown() override
    {
        // Harmless after close(), which leaves a null pointer. The options are shared by the whole
        // process and are cleared so that none reaches the next test.
        delete sale;
        AccOpt->Clear();
    }

    void answerTypes(const QList<QList<Value>> &rows)
    {
        // Also replaces an error scripted earlier for the same text, which lets a test recover
        // from a failed read.
        session.sql.on(TypeSQL).rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, rows);
    }
    void open()
    {
        // A second open() in one test replaces the window; pointers to its widgets and lines taken
        // before are no longer valid.
        delete sale;
        sale = new TfrmF_Sale;
        // The fixture deletes the window itself, so closing it must not free it as well.
        sale->setReleasedByCaller(true);
        // A fixed size, because paging and the number of cards in a row depend on the room
        // available.
        sale->resize(1024, 700);
        sale->show();
        QTest::qWait(0);
    }
    void close()
    {
        // Closing is what stores the current page, so it has to come before the delete. The null
        // pointer keeps TearDown and open() from deleting a second time.
        sale->close();
        delete sale;
        sale = nullptr;
    }
    bool onTouchPage() const { return sale->pgcSale->currentWidget() == sale->tab2; }
    QList<QPushButton *> typeButtons() const
    {
        // Children come in the order in which they were created, and the tests take that for the
        // order from left to right.
        return sale->pnlGoodsType->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
    }
    void tapGoods(int row)
    {
        // The click goes to the viewport, in whose coordinates visualRect answers. The card must
        // be scrolled into view for its centre to be hit.
        const QModelIndex index = sale->grdGoods->model()->index(row, 0);
        QTest::mouseClick(sale->grdGoods->viewport(), Qt::LeftButton, {}, sale->grdGoods->visualRect(index).center());
    }
    // Matches any statement that contains the text, so a part of it is enough and the result may
    // hold several.
    QStringList sent(const QString &text) const { return session.sql.plainTexts().filter(text); }
    MemDataSet *lines() const { return sale->pDataD->qry; }
    double at(int row, const char *field) const
    {
        return lines()->valueAt(row, lines()->findField(QString::fromLatin1(field))).toDouble();
    }
    int pageIndexSaved() const
    {
        // The default -1 tells a page that was never stored from page 0.
        return ReadIniStr(ConfigFileName, QStringLiteral("Set"), QStringLiteral("PageIndex"), QStringLiteral("-1"))
            .toInt();
    }

    DirectSession session;
    MessageRecorder boxes;
    FormRecorder forms;
    TfrmF_Sale *sale = nullptr;
};

TEST_F(SaleTouchTest, TypeButtonsComeFromTheTypesWithAllFirstAndPressed)
{
    open();
    EXPECT_FALSE(onTouchPage());
    // Trimmed, so the search does not hang on the blank at the end of TypeSQL.
    EXPECT_TRUE(sent(TypeSQL.trimmed()).isEmpty()) << "the standard page reads no goods cards";

    sale->btnTouch->trigger();
    ASSERT_TRUE(onTouchPage());
    EXPECT_EQ(s(sale->btnTouch->text()), "标准模式[&T]");
    const QList<QPushButton *> buttons = typeButtons();
    ASSERT_EQ(buttons.size(), 3);
    const char *captions[] = {"全部", "饮料", "服务"};
    const char *hints[] = {"", "T1", "T2"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s(buttons[i]->text()), captions[i]);
        EXPECT_EQ(s(buttons[i]->toolTip()), hints[i]) << "the type ID rides in the hint";
        // Each button is 100 pixels wide, so the third starts at x = 200.
        EXPECT_EQ(buttons[i]->geometry(), QRect(i * 100, 0, 100, buttons[i]->height())) << "side by side";
    }
    ASSERT_EQ(sale->btnGoodsAll, buttons[0]);
    EXPECT_EQ(s(sale->btnGoodsAll->objectName()), "btnGoodsAll");
    EXPECT_TRUE(sale->btnGoodsAll->isChecked());
    // Building the buttons must press the first one a single time; a second press would send the
    // goods call twice.
    EXPECT_EQ(sent(TypeCall(QString())).size(), 1) << "pressed once after building";
    EXPECT_EQ(sale->grdGoods->model()->rowCount(), 3);

    buttons[1]->click();
    // The last statement sent is the one for the type just pressed, and its ID came from the
    // button's hint.
    EXPECT_EQ(s(session.sql.plainTexts().last()), s(TypeCall(QStringLiteral("T1"))));
    EXPECT_TRUE(buttons[1]->isChecked());
    // The type buttons exclude one another: pressing one releases the one before.
    EXPECT_FALSE(sale->btnGoodsAll->isChecked());
    EXPECT_EQ(sale->grdGoods->model()->rowCount(), 1);

    // Back and forth again reads the types only once.
    sale->btnTouch->trigger();
    EXPECT_FALSE(onTouchPage());
    EXPECT_EQ(s(sale->btnTouch->text()), "触屏模式[&T]");
    sale->btnTouch->trigger();
    EXPECT_EQ(sent(TypeSQL.trimmed()).size(), 1);
}

TEST_F(SaleTouchTest, ReadFailuresAreShownAndLeaveNoCards)
{
    session.sql.on(TypeSQL).error(QStringLiteral("对象名 'T_L_GOODSTYPE' 无效。"));
    open();
    sale->btnTouch->trigger();
    EXPECT_EQ(s(boxes.last().text), s(ReadFailMsg));
    EXPECT_TRUE(typeButtons().isEmpty());
    EXPECT_EQ(sale->grdGoods->model()->rowCount(), 0);
    // The next visit to the page tries again.
    answerTypes({{Value::null(), QStringLiteral("全部")}});
    // The first trigger leaves the page, the second returns to it. A failed read must not count as
    // the one read after which the types are kept.
    sale->btnTouch->trigger();
    sale->btnTouch->trigger();
    EXPECT_EQ(typeButtons().size(), 1);
    EXPECT_EQ(sale->grdGoods->model()->rowCount(), 3);
    close();

    // Now the types can be read and the goods call fails, so the message has to come from the
    // second read.
    session.sql.on(TypeCall(QString())).error(QStringLiteral("连接中断"));
    open();
    sale->btnTouch->trigger();
    EXPECT_EQ(s(boxes.last().text), s(ReadFailMsg));
    EXPECT_EQ(sale->grdGoods->model()->rowCount(), 0);
}

TEST_F(SaleTouchTest, TapAddsOneUnitAndASecondTapFollowsTheLineOption)
{
    struct Case
    {
        // Off (0), a second tap raises the quantity of the line to 2. On (1), it adds another line
        // with quantity 1.
        int muti, lines;
        double firstQty;
    };
    for (const Case &c : {Case {0, 1, 2}, Case {1, 2, 1}}) {
        // Set before the window opens, so it is in force whether it is read at opening or at the
        // tap.
        AccOpt->Insert(QStringLiteral("MUTIGOODS"), c.muti);
        open();
        sale->btnTouch->trigger();
        tapGoods(0);
        ASSERT_EQ(lines()->recordCount(), 1) << c.muti;
        EXPECT_EQ(at(0, "QTY"), 1) << c.muti;
        EXPECT_EQ(at(0, "AMT"), 3) << c.muti;
        tapGoods(0);
        ASSERT_EQ(lines()->recordCount(), c.lines) << c.muti;
        EXPECT_EQ(sale->grdList->model()->rowCount(), c.lines) << "one card per line";
        EXPECT_EQ(at(0, "QTY"), c.firstQty) << c.muti;
        // Two units at 3 make 6 in either case, as one line or as two.
        EXPECT_EQ(s(sale->lblTouchSum->text()), "合计金额：¥6") << c.muti;
        close();
    }
    // The line is priced for the member, not at the card's list price.
    AccOpt->Clear();
    open();
    // Scripted before Return is pressed, since that key makes the window look the card up.
    session.sql.on(CardInputSql(QStringLiteral("8001"))).rows({{"ID", FieldType::String}}, {{"C1"}});
    sale->edtClient->setText(QStringLiteral("8001"));
    QTest::keyClick(sale->edtClient, Qt::Key_Return);
    sale->btnTouch->trigger();
    // Row 1 is G2 of the scripted goods, shown on its card at 30.
    tapGoods(1);
    ASSERT_EQ(lines()->recordCount(), 1);
    EXPECT_EQ(s(lines()->value(QStringLiteral("T_L_GOODS_ID")).toString()), "G2");
    // 30 x 0.9 = 27, with a tolerance of a few last bits for the multiplication.
    EXPECT_DOUBLE_EQ(at(0, "AMT"), 27);
}

TEST_F(SaleTouchTest, PagingMovesTheGoodsByPagesAndRowsAndTheTypesBy100Pixels)
{
    QList<QList<Value>> many, types {{Value::null(), QStringLiteral("全部")}};
    // 60 goods overflow the list, as the check on the scroll bar's maximum confirms.
    for (int i = 1; i <= 60; ++i)
        many.append({QStringLiteral("G%1").arg(i), QStringLiteral("商品%1").arg(i), QStringLiteral("个"), 1.0 * i});
    // With the button for all goods there are 16 of 100 pixels, 1600 in all, which cannot fit a
    // window 1024 wide.
    for (int i = 1; i <= 15; ++i)
        types.append({QStringLiteral("T%1").arg(i), QStringLiteral("类别%1").arg(i)});
    session.sql.on(TypeCall(QString())).rows(CardFields(), many);
    answerTypes(types);
    open();
    sale->btnTouch->trigger();
    QTest::qWait(0); // the cards are laid out
    QListView *goods = sale->grdGoods;
    QScrollBar *bar = goods->verticalScrollBar();
    const int row = goods->gridSize().height();
    // Integer division drops the row that is cut off: a viewport of 500 with rows of 120 would
    // give a page of 4 rows, 480 pixels.
    const int page = goods->viewport()->height() / row * row;
    ASSERT_GT(page, 0);
    // The steps below go down by a page and a row; with a shorter range the bar would stop early
    // and the expected values would not hold.
    ASSERT_GT(bar->maximum(), page + row) << "more goods than one page";
    const int columns = goods->viewport()->width() / goods->gridSize().width();
    ASSERT_GT(columns, 1);
    // Sharing the width in whole pixels leaves less than one pixel per column: 1000 over 7 columns
    // gives 142 each and 6 left over.
    EXPECT_LE(goods->viewport()->width() - columns * goods->gridSize().width(), columns) << "the cards fill the width";
    const auto top = [&](int index) { return goods->visualRect(goods->model()->index(index, 0)).top(); };
    // The last card of the first row lies level with the first card, and the next one opens the
    // second row.
    EXPECT_EQ(top(columns - 1), top(0));
    EXPECT_EQ(top(columns), top(0) + row);

    struct Step
    {
        QPushButton *button;
        int expected;
    };
    // Each value is where the bar stands after all presses so far. The first and the last two end
    // at 0, the last one because the bar cannot go above the top.
    const Step steps[] = {{sale->btnPageUp, 0}, {sale->btnPageDown, page}, {sale->btnRowDown, page + row},
        {sale->btnRowUp, page}, {sale->btnPageUp, 0}, {sale->btnRowUp, 0}};
    for (const Step &step : steps) {
        step.button->click();
        EXPECT_EQ(bar->value(), step.expected) << s(step.button->text());
    }
    sale->btnPageDown->click();
    // With 4 rows of 7 cards on a page, the card in the top left corner would now be number 28,
    // counted from 0.
    EXPECT_EQ(goods->indexAt(QPoint(1, 1)).row(), page / row * columns) << "a whole page of rows moved";

    QScrollBar *typeBar = sale->scbGoodsType->horizontalScrollBar();
    // Two presses to the right must have their full 200 pixels, or the end of the range would cut
    // them short.
    ASSERT_GT(typeBar->maximum(), 200);
    sale->imgRight->click();
    sale->imgRight->click();
    EXPECT_EQ(typeBar->value(), 200);
    sale->imgLeft->click();
    EXPECT_EQ(typeBar->value(), 100);
}

TEST_F(SaleTouchTest, ThePageComesBackFromTheLastClose)
{
    open();
    close();
    EXPECT_EQ(pageIndexSaved(), 0);

    open();
    sale->btnTouch->trigger();
    close();
    EXPECT_EQ(pageIndexSaved(), 1);

    // Forgets the statements of the earlier visit, so the single goods call below belongs to this
    // opening.
    session.sql.clearTexts();
    open();
    EXPECT_TRUE(onTouchPage());
    EXPECT_EQ(s(sale->btnTouch->text()), "标准模式[&T]");
    EXPECT_EQ(typeButtons().size(), 3) << "the cards are read on open";
    EXPECT_EQ(sent(TypeCall(QString())).size(), 1);
    sale->btnTouch->trigger();
    close();
    EXPECT_EQ(pageIndexSaved(), 0);

    // A stored value that names no page, or is no number, opens the standard page just as 0 does.
    for (const char *stored : {"0", "7", "x", "-1"}) {
        WriteIniStr(ConfigFileName, QStringLiteral("Set"), QStringLiteral("PageIndex"), QString::fromLatin1(stored));
        open();
        EXPECT_FALSE(onTouchPage()) << stored;
        EXPECT_EQ(s(sale->btnTouch->text()), "触屏模式[&T]") << stored;
        close();
    }
}

TEST_F(SaleTouchTest, OnScreenKeyboardTypesLikeAStandardKeyboard)
{
    open();
    sale->btnBarcodeKey->trigger();
    ASSERT_TRUE(sale->grpKeyBoard->isVisible());
    // The focused field is the one that receives the text. It has to keep the focus while the keys
    // are clicked.
    sale->edtREMARK->setFocus();
    auto key = [&](const char *name) {
        auto *b = sale->grpKeyBoard->findChild<QPushButton *>(QString::fromLatin1(name));
        // A missing key leaves just this lambda, before the null pointer is used.
        ASSERT_NE(b, nullptr) << name;
        b->click();
    };
    struct Case
    {
        std::vector<const char *> keys;
        const char *text;
    };
    // Shift reverses Caps for one key: Caps and B give B, Shift and B then give b, and after Caps
    // is released B gives b again. The names ending in 2d, 2e and 2f are the ASCII codes of minus,
    // dot and slash, and a shifted slash is a question mark.
    const Case cases[] = {
        {{"btnKeyA", "btnKey1"}, "a1"},
        {{"btnKeyShift", "btnKeyA", "btnKeyA"}, "Aa"}, // Shift holds for one key
        {{"btnKeyShift", "btnKey2", "btnKey2"}, "@2"},
        {{"btnKeyCaps", "btnKeyB", "btnKeyShift", "btnKeyB", "btnKeyCaps", "btnKeyB"}, "Bbb"},
        {{"btnKey2d", "btnKey2e", "btnKeySpace", "btnKeyShift", "btnKey2f"}, "-. ?"},
        {{"btnKeyX", "btnKeyY", "btnKeyBack"}, "x"},
    };
    // All rows use one keyboard, so each must end with Shift and Caps released or the next would
    // start in the wrong case.
    for (const Case &c : cases) {
        sale->edtREMARK->clear();
        for (const char *name : c.keys)
            key(name);
        EXPECT_EQ(s(sale->edtREMARK->text()), c.text) << c.text;
    }
    EXPECT_EQ(s(sale->findChild<QPushButton *>(QStringLiteral("btnKeyQ"))->text()), "q");
    key("btnKeyShift");
    EXPECT_EQ(s(sale->findChild<QPushButton *>(QStringLiteral("btnKeyQ"))->text()), "Q") << "caps show the case";
    EXPECT_EQ(s(sale->findChild<QPushButton *>(QStringLiteral("btnKey1"))->text()), "!");
    // A second press releases Shift before any key has used it up, so the barcode below starts
    // unshifted.
    key("btnKeyShift");

    // Enter looks the goods up, as the real key does.
    sale->edtBarcode->setFocus();
    // Caps turns the letter into G but must leave the digit alone: an exclamation mark in place of
    // 1 would find no goods.
    for (const char *name : {"btnKeyCaps", "btnKeyG", "btnKey1", "btnKeyEnter"})
        key(name);
    ASSERT_EQ(lines()->recordCount(), 1);
    EXPECT_EQ(at(0, "AMT"), 3);
    // The field is emptied after a hit, ready for the next code.
    EXPECT_TRUE(sale->edtBarcode->text().isEmpty());
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), the touch page
// with its type buttons, goods cards and two lines is saved there as a picture.
TEST_F(SaleTouchTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    QList<QList<Value>> types {{Value::null(), QStringLiteral("全部")}};
    // The names serve as IDs too. That is enough here, since no type but the first is pressed.
    for (const char *name : {"饮料", "服务", "洗护", "零食", "烟酒", "日用", "水果", "礼品", "其他"})
        types.append({QString::fromUtf8(name), QString::fromUtf8(name)});
    answerTypes(types);
    open();
    sale->btnTouch->trigger();
    // Without MUTIGOODS the two taps on the first card share a line, so three taps give the two
    // lines.
    tapGoods(0);
    tapGoods(0);
    tapGoods(1);
    sale->btnBarcodeKey->trigger();
    QTest::qWait(500);
    EXPECT_TRUE(sale->grab().save(target));
}

} // namespace
