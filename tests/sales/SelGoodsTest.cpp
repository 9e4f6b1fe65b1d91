/*
 * Drives the goods picker through its widgets against a scripted SQL double and checks what it
 * sends, shows and hands back. SetUp scripts the catalogue, dictionary and goods answers before a
 * form exists, because the picker reads them while it opens. Input travels through the shared
 * Params object and must be inserted before the form is created; results come back through Params,
 * the recorded SQL texts and the chosen data set. Tests of the widgets use open(), while tests of
 * the modal result queue a callback with RunOnNextModal and then call ShowModalByName, which
 * returns after the dialog has closed.
 */
#include "controls/GridView.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "platform/FieldValue.h"
#include "sales/F_SelGoods_New.h"
#include "sales/F_WaitClose.h"
#include "sales/SalesForms.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/DirectSession.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemDataSet;
using platform::MessageKind;

namespace {

// The two trailing blanks are part of the text. Expected calls are compared literally, and
// goodsCalls() finds calls by this same string.
const QString Call = QStringLiteral("exec PRO_USR_GET_T_L_GOODSLIST_FOR_SALE  ");

// The goods call as the database receives it: type, keyword, barcode, goods ID.
QString goodsCall(const QString &type, const QString &keyword, const QString &barcode, const QString &id = {})
{
    // The multi-argument arg() substitutes in one pass, so a keyword that itself contains %1 is
    // not expanded again. Values go in as they stand, so a caller must pass quotes already
    // doubled. For example T2 and 薯 with two empty values end in 'T2', '薯', '', ''.
    return Call + QStringLiteral("'%1', '%2', '%3', '%4'").arg(type, keyword, barcode, id);
}

// The goods picker on the SQL double: the catalogued call with its four parameters, both
// grid modules (ID, CODE, NAME, PRICE shown; QTY shown and editable only on the right),
// two goods types, and three goods whatever the search (G2 spelt in lower case).
class SelGoodsTest : public ::testing::Test
{
protected:
    // The order counts: forms are registered first, the catalogue answers are scripted before
    // LoadSysSQLCatalog reads them, and the dictionary names are set before ColumnsSQL and
    // StyleSQL build the texts to be answered.
    void SetUp() override
    {
        RegisterSalesForms();
        // The argument catalogue is global and outlives a test, so it is emptied here and again in
        // TearDown.
        SysSQLArgs->Clear();
        session.sql.on(QStringLiteral("select * from VIW_TBL_SYS_SQL"))
            .rows({{"CODE", FieldType::String}, {"SQLTYPE", FieldType::String}, {"TVPF", FieldType::String}},
                {{"PRO_USR_GET_T_L_GOODSLIST_FOR_SALE", "P", ""}});
        // The order of these rows matches the order of the values in goodsCall: type, keyword,
        // barcode, goods ID.
        session.sql.on(QStringLiteral("EXEC PRO_SYS_GetProcInfo 'PRO_USR_GET_T_L_GOODSLIST_FOR_SALE'"))
            .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::WideString}},
                {{"@T_L_GOODSTYPE_ID", "nvarchar"}, {"@KEYWORD", "nvarchar"}, {"@BARCODE", "nvarchar"},
                    {"@T_L_GOODS_ID", "nvarchar"}});
        QString error;
        ASSERT_TRUE(LoadSysSQLCatalog(error)) << qPrintable(error);
        DictionaryFixture::setDictionaryNames(AppInfo);
        for (const QString &module : {TfrmF_SelGoods_New::GoodsModName, TfrmF_SelGoods_New::SelModName}) {
            // Both modules have the same columns and differ in this flag alone: 1 locks QTY in the
            // goods list, 0 opens it for typing in the chosen list.
            const int qtyReadOnly = module == TfrmF_SelGoods_New::SelModName ? 0 : 1;
            session.sql.on(DictionaryFixture::ColumnsSQL(module))
                .rows({{"MOD", FieldType::WideString}, {"COL", FieldType::WideString}, {"LBL", FieldType::WideString},
                          {"TYPE", FieldType::WideString}, {"READONLY", FieldType::Integer}},
                    {{module, "ID", "ID", "STR(36)", 1}, {module, "CODE", "编号", "STR(20)", 1},
                        {module, "NAME", "名称", "STR(50)", 1}, {module, "PRICE", "单价", "FLOAT", 1},
                        {module, "QTY", "数量", "FLOAT", qtyReadOnly}});
            // Style rows cover four of the five columns: CODE gets sequence 1 and QTY sequence 4,
            // while ID has a dictionary row but no style row.
            QList<QList<platform::Value>> styles;
            int seq = 0;
            for (const char *col : {"CODE", "NAME", "PRICE", "QTY"})
                styles.append({QString::number(++seq), module, col, col, 80, 0, seq, 0, 0});
            session.sql.on(DictionaryFixture::StyleSQL(module))
                .rows({{"ID", FieldType::WideString}, {"MOD", FieldType::WideString}, {"COL", FieldType::WideString},
                          {"LBL", FieldType::WideString}, {"WIDTH", FieldType::Integer}, {"HIDE", FieldType::Integer},
                          {"SEQ", FieldType::Integer}, {"FIX", FieldType::Integer}, {"FINDFIELD", FieldType::Integer}},
                    styles);
        }
        session.sql.on(QStringLiteral("select * from T_L_GOODSTYPE"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"T1", "饮料"}, {"T2", "零食"}});
        // The pattern is anchored at the start and ignores the parameters, so different searches
        // get these same three goods.
        session.sql.onPattern(QStringLiteral("^exec PRO_USR_GET_T_L_GOODSLIST_FOR_SALE"))
            .rows(goodsFields,
                {{"G1", "001", "可乐", 3.5, 0.0}, {"g2", "002", "雪碧", 3.0, 0.0}, {"G3", "003", "薯片", 6.5, 0.0}});
        // A call ending in 'xxxx' matches the pattern above as well. This answer has to win for
        // it, so that the chosen list opens with the columns but without rows.
        session.sql.onPattern(QStringLiteral("'xxxx'$")).rows(goodsFields, {});
        // Drops the texts of the set-up queries, so that a test sees what the picker itself sent.
        session.sql.clearTexts();
    }
    void TearDown() override { SysSQLArgs->Clear(); }

    // Shared by the full and the empty answer, which keeps the columns of both lists identical and
    // lets rows be copied from one to the other by field.
    static inline const QList<platform::FieldDef> goodsFields = {{"ID", FieldType::String}, {"CODE", FieldType::String},
        {"NAME", FieldType::WideString}, {"PRICE", FieldType::Float}, {"QTY", FieldType::Float}};

    // Keeps the calls that contain the common prefix, in the order sent, and so hides the
    // dictionary and goods type queries from the comparison.
    QStringList goodsCalls() const { return session.sql.plainTexts().filter(Call); }
    // Reads by row index instead of moving the current record, so a check does not disturb the row
    // a later delete works on. An empty set gives an empty list.
    static QStringList column(MemDataSet *set, const QString &field)
    {
        QStringList out;
        for (int row = 0; row < set->recordCount(); ++row)
            out << set->valueAt(row, set->findField(field)).toString();
        return out;
    }
    // The chosen rows as "ID:QTY".
    static QStringList chosen(TfrmF_SelGoods_New &picker)
    {
        QStringList out;
        const QStringList ids = column(picker.pSel->qry, QStringLiteral("ID"));
        const QStringList qtys = column(picker.pSel->qry, QStringLiteral("QTY"));
        // Both lists come from the same set and so have equal length. A quantity prints in its
        // shortest form: 1.0 gives G1:1 and 2.5 gives G3:2.5.
        for (int i = 0; i < ids.size(); ++i)
            out << ids[i] + QLatin1Char(':') + qtys[i];
        return out;
    }
    // Changes a quantity in the data set directly, without the grid's editor. The row counts from
    // 0 and is made current first, because edit, setValue and post work on the current record.
    static void setQty(TfrmF_SelGoods_New &picker, int row, double qty)
    {
        MemDataSet *sel = picker.pSel->qry;
        sel->setRecNo(row);
        sel->edit();
        sel->setValue(QStringLiteral("QTY"), qty);
        sel->post();
    }
    // MutiSelect goes into Params before the constructor runs. The returned pointer owns the form,
    // which is why the form is told that its caller releases it.
    std::unique_ptr<TfrmF_SelGoods_New> open(bool mutiSelect = true)
    {
        Params->Insert(QStringLiteral("MutiSelect"), mutiSelect);
        auto picker = std::make_unique<TfrmF_SelGoods_New>();
        picker->setReleasedByCaller(true);
        picker->show();
        return picker;
    }

    // gtest builds a new fixture object for each test, so a test starts with its own session and
    // no recorded boxes.
    DirectSession session;
    MessageRecorder boxes;
};

} // namespace

// Opening the picker runs the first search from the caller's keys, fills the box and the type
// list, and uses the keys up.
TEST_F(SelGoodsTest, FirstSearchTakesTheCallersKeysOnceAndOpensAnEmptyChosenList)
{
    // The quote shows both sides of the escaping: the box displays 可'乐 as passed, while the SQL
    // text carries 可''乐.
    Params->Insert(QStringLiteral("Input"), QStringLiteral("可'乐"));
    Params->Insert(QStringLiteral("BARCODE"), QStringLiteral("690123"));
    auto picker = open();
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("选择商品"));
    EXPECT_EQ(picker->edtInput->text(), QStringLiteral("可'乐"));
    // Two calls are expected: the search itself, then the same parameters with the ID xxxx, which
    // returns no goods and gives the chosen list its columns.
    EXPECT_EQ(goodsCalls(), QStringList({goodsCall("", "可''乐", "690123"), goodsCall("", "可''乐", "690123", "xxxx")}))
        << "no member is passed: the list shows list prices";
    // Both keys must be gone from Params, or the next picker would search for them again.
    EXPECT_EQ(Params->GetString(QStringLiteral("Input")), QString());
    EXPECT_EQ(Params->GetString(QStringLiteral("BARCODE")), QString());
    EXPECT_EQ(picker->grdGoods->table()->model()->rowCount(), 3);
    EXPECT_TRUE(picker->pSel->qry->isActive());
    EXPECT_EQ(picker->pSel->qry->recordCount(), 0);
    EXPECT_GE(picker->pSel->qry->findField(QStringLiteral("QTY")), 0) << "the chosen list has the call's columns";
    // Two goods types plus the empty first item make three.
    ASSERT_EQ(picker->cbxT_L_GOODSTYPE->count(), 3);
    EXPECT_EQ(picker->cbxT_L_GOODSTYPE->itemText(0), QString()) << "an empty first item: every type";
    EXPECT_EQ(picker->cbxT_L_GOODSTYPE->itemText(2), QStringLiteral("零食"));

    // A later search passes the type and the keyword but no barcode; a chosen list with
    // rows is left alone.
    picker->btnAllR->click();
    // Moving all goods has filled the chosen list by now. With the texts cleared, the next
    // comparison covers the later search alone.
    session.sql.clearTexts();
    picker->cbxT_L_GOODSTYPE->setCurrentIndex(2);
    picker->edtInput->setText(QStringLiteral("薯"));
    QTest::keyClick(picker->edtInput, Qt::Key_Return);
    // Index 2 is 零食, whose ID is T2. A single call is expected: with rows in the chosen list the
    // xxxx call is not repeated, and the three rows stay.
    EXPECT_EQ(goodsCalls(), QStringList({goodsCall("T2", "薯", "")}));
    EXPECT_EQ(picker->pSel->qry->recordCount(), 3);
    EXPECT_TRUE(picker->isVisible()) << "Enter in the keyword box searches";
}

// Covers the order in which goods arrive in the chosen list and how goods already there are
// recognised.
TEST_F(SelGoodsTest, MovingKeepsOneRowPerGoodsInSelectionOrder)
{
    auto picker = open();
    // G3 then G1 selected: they arrive in that order, each with the quantity 1.
    picker->grdGoods->selectDataRow(2, false);
    // The second argument adds to the selection instead of replacing it, so rows 2 and 0 are now
    // selected in that order.
    picker->grdGoods->selectDataRow(0, true);
    picker->btnRight->click();
    EXPECT_EQ(chosen(*picker), QStringList({"G3:1", "G1:1"}));
    EXPECT_EQ(column(picker->pSel->qry, QStringLiteral("NAME")), QStringList({"薯片", "可乐"}));

    // Moving them again changes nothing, also where the ID differs in letter case only.
    setQty(*picker, 1, 5);
    // The same two goods are still selected. G1 keeps its quantity 5, so a repeated move neither
    // resets it to 1 nor adds to it.
    picker->btnRight->click();
    EXPECT_EQ(chosen(*picker), QStringList({"G3:1", "G1:5"}));
    // Renames the first chosen row from G3 to G2, while the goods list spells that ID g2. Moving
    // all then skips G1 and g2 as present and appends G3, which gives G2:1, G1:5, G3:1.
    picker->pSel->qry->setRecNo(0);
    picker->pSel->qry->edit();
    picker->pSel->qry->setValue(QStringLiteral("ID"), QStringLiteral("G2"));
    picker->pSel->qry->post();
    picker->btnAllR->click();
    EXPECT_EQ(chosen(*picker), QStringList({"G2:1", "G1:5", "G3:1"})) << "all goods, from the first, none twice";
}

// Goes through the right grid as a user does: type a quantity, delete the current row,
// double-click a row, delete all.
TEST_F(SelGoodsTest, ChosenQuantitiesAreTypedAndRowsRemoved)
{
    auto picker = open();
    picker->btnAllR->click();
    QTableView *right = picker->grdSel->table();
    QTableView *left = picker->grdGoods->table();
    // The index serves both grids, since their dictionary columns are the same.
    const int qtyCol = picker->grdSel->findColumn(QStringLiteral("QTY"));
    ASSERT_GE(qtyCol, 0);
    EXPECT_FALSE(left->model()->flags(left->model()->index(0, qtyCol)) & Qt::ItemIsEditable);
    EXPECT_FALSE(right->model()->flags(right->model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(right->model()->flags(right->model()->index(2, qtyCol)) & Qt::ItemIsEditable);
    // Keys go to the focused widget, so the table needs the focus before the first one.
    // focusWidget() is asked again for each key, because the editor takes the focus once it opens.
    right->setFocus();
    right->setCurrentIndex(right->model()->index(2, qtyCol));
    for (const char key : {'2', '.', '5'}) // the first key opens the editor, which takes the rest
        QTest::keyClick(picker->focusWidget(), key);
    QTest::keyClick(picker->focusWidget(), Qt::Key_Return);
    QApplication::processEvents(); // the item view commits the editor from a queued call
    EXPECT_EQ(chosen(*picker), QStringList({"G1:1", "g2:1", "G3:2.5"})) << "typing edits the quantity";

    picker->pSel->qry->setRecNo(1);
    picker->pSel->qry->setRecNo(1);
    // Removes the current record, here index 1 with g2, and leaves its neighbours in order.
    picker->btnDeleteSel->trigger();
    EXPECT_EQ(chosen(*picker), QStringList({"G1:1", "G3:2.5"}));

    // visualRect gives viewport coordinates, so the clicks go to the viewport and not to the table
    // itself.
    const QPoint at = right->visualRect(right->model()->index(0, 1)).center();
    // The single click comes first because an item view accepts a double click on the index that
    // was pressed last; otherwise it handles it as a plain press.
    QTest::mouseClick(right->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(right->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(chosen(*picker), QStringList({"G3:2.5"})) << "a double click removes the row";

    picker->btnAllR->click();
    picker->btnDeleteAll->trigger();
    EXPECT_EQ(chosen(*picker), QStringList());
    picker->btnDeleteSel->trigger(); // nothing left to remove
    EXPECT_EQ(chosen(*picker), QStringList());
}

// Runs the picker modally once per case and compares the outcome, the message and the two lists
// handed back in Params.
TEST_F(SelGoodsTest, ConfirmHandsBackTheGoodsWithAQuantity)
{
    struct Case
    {
        const char *why;
        bool mutiSelect;
        QList<double> qtys; // one per goods, in the call's order; fewer rows move fewer goods
        const char *warning; // empty: the picker closes with 1
        const char *ids;
        const char *outQtys;
    };
    // In the first case G1 gets 2, g2 gets 0 and G3 gets 1.5; g2 drops out, which leaves G1,G3 and
    // 2,1.5. The lists stay parallel, so an ID and its quantity share a position.
    const Case cases[] = {
        {"rows of quantity 0 or below are left out", true, {2, 0, 1.5}, "", "G1,G3", "2,1.5"},
        {"every row left out still confirms", true, {0, -1}, "", "", ""},
        {"nothing chosen", true, {}, "无待选商品！", "", ""},
        {"one goods only", false, {1, 1}, "已选商品只允许一个商品！", "", ""},
        {"one goods passes", false, {3}, "", "G1", "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        // A marker value: a refused OK must leave it as it is, and a confirmed one must overwrite
        // it, even with an empty list.
        Params->Insert(QStringLiteral("GoodsID"), QStringLiteral("before"));
        Params->Insert(QStringLiteral("MutiSelect"), c.mutiSelect);
        // Queued before the dialog opens, because ShowModalByName blocks until it closes.
        // Capturing the case by reference holds, since the callback runs within the same pass of
        // the loop.
        RunOnNextModal([&c](QWidget *dialog) {
            auto *picker = static_cast<TfrmF_SelGoods_New *>(dialog);
            for (int row = 0; row < c.qtys.size(); ++row) {
                // Replaces the selection, so one goods moves per pass and lands at the end of the
                // chosen list. That makes its index there equal to row, which setQty relies on.
                picker->grdGoods->selectDataRow(row, false);
                picker->btnRight->click();
                setQty(*picker, row, c.qtys[row]);
            }
            picker->btnOK->click();
            // Tests the first character, so an empty text counts as no warning.
            if (*c.warning) {
                EXPECT_TRUE(picker->isVisible()) << "a refused OK keeps the picker";
                // A refused OK leaves the dialog open, so the callback must close it or
                // ShowModalByName would not return. This way of closing yields the result 2
                // checked below.
                picker->close();
            }
        });
        ASSERT_TRUE(ShowModalByName(QStringLiteral("TfrmF_SelGoods_New")));
        if (*c.warning) {
            EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 2);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.warning));
            EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
            EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
            EXPECT_EQ(Params->GetString(QStringLiteral("GoodsID")), QStringLiteral("before"));
            continue;
        }
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
        // For the case with quantities 0 and -1 both lists must be empty, although GoodsID held a
        // value before the call.
        EXPECT_EQ(Params->GetString(QStringLiteral("GoodsID")), QString::fromUtf8(c.ids));
        EXPECT_EQ(Params->GetString(QStringLiteral("QTY")), QString::fromUtf8(c.outQtys));
    }
}

// Leaves the picker by the button and by the Esc key; both must give the result 2 and keep the
// caller's earlier choice.
TEST_F(SelGoodsTest, CancelAndEscLeaveTheListsAndEmptyTheBarcode)
{
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Cancel");
        Params->Insert(QStringLiteral("GoodsID"), QStringLiteral("G9"));
        Params->Insert(QStringLiteral("QTY"), QStringLiteral("4"));
        RunOnNextModal([esc](QWidget *dialog) {
            auto *picker = static_cast<TfrmF_SelGoods_New *>(dialog);
            // Fills the chosen list first, so unchanged values in Params show that cancelling
            // discards real rows.
            picker->btnAllR->click();
            // Inserted while the picker is open, because the first search already empties the
            // barcode. An empty value afterwards therefore comes from the cancelling itself.
            Params->Insert(QStringLiteral("BARCODE"), QStringLiteral("690"));
            if (esc)
                QTest::keyClick(picker->edtInput, Qt::Key_Escape);
            else
                picker->btnCancel->click();
        });
        ASSERT_TRUE(ShowModalByName(QStringLiteral("TfrmF_SelGoods_New")));
        EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 2);
        EXPECT_EQ(Params->GetString(QStringLiteral("GoodsID")), QStringLiteral("G9"));
        EXPECT_EQ(Params->GetString(QStringLiteral("QTY")), QStringLiteral("4"));
        EXPECT_EQ(Params->GetString(QStringLiteral("BARCODE")), QString());
    }
}

TEST_F(SelGoodsTest, AFailedSearchSaysWhyAndMovesNothing)
{
    // Scripts the goods call anew with an error before the picker opens, so its first search is
    // the one that fails.
    session.sql.onPattern(QStringLiteral("^exec PRO_USR_GET_T_L_GOODSLIST_FOR_SALE"))
        .error(QStringLiteral("找不到存储过程"));
    auto picker = open();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("找不到存储过程"))) << qPrintable(boxes.last().text);
    // With no goods loaded there is nothing to move, so OK must answer that nothing is chosen.
    picker->btnAllR->click();
    picker->btnOK->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("无待选商品！"));
}

// The picker with two chosen goods and the self-closing box, as a user sees them; run on
// request under a real display:
// TESMAR_SCREENSHOT=/tmp/picker.png QT_QPA_PLATFORM=xcb xvfb-run -a tests_sales --gtest_filter=*Screenshot*
TEST_F(SelGoodsTest, ScreenshotWhenAsked)
{
    // An unset variable and an empty one both skip the test.
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    auto picker = open();
    picker->grdGoods->selectDataRow(0, false);
    picker->grdGoods->selectDataRow(2, true);
    picker->btnRight->click();
    // Row 1 is G3, the second of the two goods moved, and it gets the quantity 2.
    setQty(*picker, 1, 2);
    // Message and colour go into Params before the box is constructed.
    Params->Insert(QStringLiteral("WaitMsg"), QStringLiteral("消费成功！"));
    Params->Insert(QStringLiteral("MsgColor"), QStringLiteral("green"));
    TfrmF_WaitClose box;
    box.setReleasedByCaller(true);
    // Stops the closing timer, or the box could vanish before it is grabbed.
    box.tmrClose->stop();
    box.show();
    // Runs the event loop for 200 ms so that both windows are laid out and painted.
    QTest::qWait(200);
    const QPixmap top = picker->grab();
    const QPixmap bottom = box.grab();
    // As wide as the wider picture and as high as both, plus a gap of 8 pixels between them.
    QPixmap sheet(qMax(top.width(), bottom.width()), top.height() + bottom.height() + 8);
    // A new pixmap has undefined content, so the gap and the margin beside the narrower picture
    // need filling.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.drawPixmap(0, 0, top);
    painter.drawPixmap(0, top.height() + 8, bottom);
    // The painter must let go of the pixmap before it is saved.
    painter.end();
    EXPECT_TRUE(sheet.save(target));
}
