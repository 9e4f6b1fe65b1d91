/*
 * Checks how lines for a stock bill are read from a workbook, first with plain functions and then
 * through the bill forms. The function tests build sheets in memory and pass the header scan's
 * result on to the row reader, with a lambda standing in for the goods query. The form tests write
 * a real xlsx file, open a bill, add one line by hand and run the import command, which gets its
 * file name through Params. That hand-made line shows the outcome: it is gone after a successful
 * import and still there after a failed or cancelled one.
 */
#include "foundation/DBPackage.h"
#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"
#include "stock/BillLineImport.h"
#include "stock/StockBill.h"
#include "tests/stock/StockTestBase.h"
#include "tests/support/WorkbookFiles.h"

#include <QProgressBar>

#include <memory>

using platform::FieldType;
using platform::Value;
using platform::WorkbookCell;
using platform::WorkbookSheet;

namespace {

// A sheet from rows of texts; a number cell where the text reads as one, no cell for "".
WorkbookSheet sheetOf(const QList<QStringList> &rows)
{
    WorkbookSheet sheet;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString t = rows[r][c];
            if (t.isEmpty())
                continue;
            WorkbookCell cell;
            bool number = false;
            const double v = t.toDouble(&number);
            if (number) {
                cell.kind = WorkbookCell::Kind::Number;
                cell.number = v;
            } else {
                cell.kind = WorkbookCell::Kind::Text;
                cell.text = t;
            }
            // Cells are addressed from 1, so the header scan's column numbers start at 1 as well,
            // and 0 is free to mean that there is no such column.
            sheet.setCell(r + 1, c + 1, cell);
        }
    }
    return sheet;
}

// A sheet is usable when it has both a column to find the good by and a quantity; a price is
// optional. Positions are compared for unusable sheets too: bar code and price alone still give id
// column 1, quantity 0 and price 2.
TEST(BillLineImport, HeadersChooseTheColumns)
{
    struct Case
    {
        QStringList headers;
        const char *idField; // "" when the sheet cannot be imported
        int idColumn;
        int qty;
        int price;
    } cases[] = {
        {{"编号", "数量"}, "CODE", 1, 2, 0}, {{"条码", "编号", "数量"}, "BARCODE", 1, 3, 0}, // bar code before code
        {{"商品名称", "商品编号", "数量", "单价"}, "CODE", 2, 3, 4}, // code before name
        {{"名称", "数量"}, "name", 1, 2, 0}, {{"商品编号", "数量", "编号"}, "CODE", 3, 2, 0}, // the rightmost of a role
        {{"商品条码", "单价"}, "", 1, 0, 2}, // no quantity
        {{"数量", "单价"}, "", 0, 1, 2}, // nothing to find the good by
        {{" 编号", "数量 "}, "", 0, 0, 0}, // whole texts only
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.headers.join(',').toStdString());
        const BillImportColumns cols = ScanImportHeaders(sheetOf({c.headers}));
        EXPECT_EQ(cols.usable(), *c.idField != 0);
        EXPECT_EQ(cols.idColumn(), c.idColumn);
        EXPECT_EQ(cols.qty, c.qty);
        EXPECT_EQ(cols.price, c.price);
        // The field name is compared for usable sheets alone, because "" in the table marks an
        // unusable sheet and is not an expected field name.
        if (cols.usable()) {
            EXPECT_EQ(cols.idField(), QLatin1String(c.idField));
        }
    }
}

TEST(BillLineImport, NumbersInOneFixedForm)
{
    struct Case
    {
        const char *text;
        bool ok;
        double value;
    } cases[] = {{"2", true, 2}, {" -2 ", true, -2}, {"1.5", true, 1.5}, {".5", true, 0.5}, {"1e2", true, 100},
        {"", false, 0}, {"三", false, 0}, {"1,5", false, 0}, {"1,000", false, 0}, {"inf", false, 0}, {"nan", false, 0},
        {"1.2.3", false, 0}};
    for (const Case &c : cases) {
        // No case expects -99, so a parser that reports success without writing its result fails
        // the comparison below.
        double v = -99;
        EXPECT_EQ(ParseImportNumber(QString::fromUtf8(c.text), &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// Of the seven data rows, three fall out for their quantity (0, none, a word) and one for its
// unknown good, which leaves three lines and four skipped. The lines keep the order of the sheet.
TEST(BillLineImport, RowsThatCannotBeLinesAreSkipped)
{
    const WorkbookSheet sheet = sheetOf({{"名称", "数量"}, {"橙汁", "0"}, {"橙汁", ""}, {"橙汁", "一箱"},
        {"可乐", "-2"}, {"不存在", "1"}, {"O'Neil 果汁", "3"}, {"橙汁", "1"}});
    // Counts the look-ups. Seven are expected for seven rows, so a good is looked up even when its
    // quantity is unusable, and 橙汁 is asked for again on each of its four rows.
    QStringList asked;
    const GoodsFinder find = [&](const QString &field, const QString &text, QString *id) {
        asked << field + "=" + text;
        static const QHash<QString, QString> ids = {{"橙汁", "P1"}, {"可乐", "P2"}, {"O'Neil 果汁", "P3"}};
        *id = ids.value(text);
        // An unknown text gives an empty ID from the hash, and the finder then answers false,
        // which makes the reader skip the row.
        return !id->isEmpty();
    };
    const BillImportResult r = ReadImportRows(sheet, ScanImportHeaders(sheet), find, false);
    ASSERT_EQ(r.lines.size(), 3);
    EXPECT_EQ(r.skipped, 4);
    EXPECT_EQ(r.lines[0].goodsID, "P2");
    EXPECT_EQ(r.lines[0].qty, -2) << "negative quantities are imported";
    EXPECT_EQ(r.lines[1].goodsID, "P3");
    EXPECT_EQ(r.lines[2].goodsID, "P1");
    EXPECT_FALSE(r.lines[0].price.has_value()) << "no price column: the price stays empty";
    EXPECT_EQ(asked.size(), 7);
    EXPECT_EQ(GoodsLookupSQL("name", "O'Neil 果汁"), "select ID from T_L_GOODS where name='O''Neil 果汁'");

    // The last argument decides what a sheet without a price column gives: true sets the price to
    // 0, false leaves it without a value.
    const BillImportResult zero = ReadImportRows(sheet, ScanImportHeaders(sheet), find, true);
    EXPECT_EQ(zero.lines[0].price, 0.0) << "stock in: 0 without a price column";
    const WorkbookSheet priced = sheetOf({{"名称", "数量", "单价"}, {"橙汁", "2", "6.5"}, {"可乐", "1", "免费"}});
    const BillImportResult p = ReadImportRows(priced, ScanImportHeaders(priced), find, false);
    ASSERT_EQ(p.lines.size(), 2);
    EXPECT_EQ(p.lines[0].price, 6.5);
    EXPECT_EQ(p.lines[1].price, 0.0) << "a price that is no number counts as 0";
}

class BillLineImportForm : public StockTestBase
{
protected:
    void SetUp() override
    {
        StockTestBase::SetUp();
        forms.add("TfrmF_BillDetailImport");
        // The callback captures this and reads the path when the dialog opens. During SetUp the
        // path is still empty, as importInto fills it later.
        forms.whileOpen("TfrmF_BillDetailImport", [this] { Params->Insert("ImportFileName", workbook); });
        // Only codes 1001 and 1002 get an answer here. The failure test relies on 9999 having
        // none.
        for (const auto &[code, id] : QList<QPair<QString, QString>> {{"1001", "P1"}, {"1002", "P2"}})
            sql.on(GoodsLookupSQL("CODE", code)).rows({{"ID", FieldType::WideString}}, {{id}});
    }
    // Opens the bill, writes the workbook, adds one line for the first good and then imports. The
    // path must be set before the menu click, because the dialog callback hands it over at that
    // moment. The caller owns the returned form.
    std::unique_ptr<TfrmStockBill> importInto(const char *className, const QList<QList<QVariant>> &rows)
    {
        std::unique_ptr<TfrmStockBill> form(open(QLatin1String(className)));
        workbook = home.filePath(QStringLiteral("明细.xlsx"));
        EXPECT_TRUE(WorkbookFiles::WriteXlsx(workbook, rows));
        form->pGoods->qry->first();
        form->grdGoodsDblClick(); // a line that the import replaces
        // Dropping earlier messages lets the tests count those of the import alone.
        boxes.clear();
        form->mnuImportClick();
        return form;
    }
    QString workbook;
};

// Three data rows give two lines and one skipped, since "两箱" is no number. A record count of 2 and
// not 3 shows that the hand-made line was removed, and both rows of good 1001 stay separate lines
// instead of being added up.
TEST_F(BillLineImportForm, ImportReplacesTheLines)
{
    struct Case
    {
        const char *className;
        // Without a price column one of the four bill types gets 0 and the other three get no
        // value, the same choice that the last argument of ReadImportRows makes.
        Value price;
    } cases[] = {{"TfrmT_B_P_BILL", 0.0}, {"TfrmT_B_S_BILL", Value::null()}, {"TfrmT_B_I_MOVE", Value::null()},
        {"TfrmT_B_I_CHANGE", Value::null()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        auto form = importInto(c.className, {{"编号", "数量"}, {"1001", 2}, {"1002", "两箱"}, {"1001", 1}});
        platform::MemDataSet *d = form->pDetail->qry;
        ASSERT_EQ(d->recordCount(), 2);
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(d->valueAt(row, d->findField("T_L_GOODS_ID")).toString(), "P1") << "one line per row";
            EXPECT_EQ(d->valueAt(row, d->findField("PRICE")), c.price);
            EXPECT_EQ(d->valueAt(row, d->findField("BILLAMT")).toDouble(), 0);
            EXPECT_EQ(d->valueAt(row, d->findField("BILLID")), form->pMain->qry->value("BILLID"));
        }
        EXPECT_EQ(d->valueAt(0, d->findField("QTY")).toDouble(), 2);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, "导入操作完成！\n导入 2 行，跳过 1 行。");
        EXPECT_FALSE(form->proMain->isVisible());
    }
}

// The old line survives even when the sheet is well formed but yields nothing: 9999 is an unknown
// good and 1001 has quantity 0, so no line is ready to take its place.
TEST_F(BillLineImportForm, AFailedImportKeepsTheLines)
{
    struct Case
    {
        const char *name;
        QList<QList<QVariant>> rows;
        const char *box;
    } cases[] = {
        {"every row fails", {{"编号", "数量"}, {"9999", 1}, {"1001", 0}}, "导入操作完成！\n导入 0 行，跳过 2 行。"},
        {"one column only", {{"编号"}, {"1001"}}, "EXCEL信息不正确，请检查！"},
        {"no quantity header", {{"编号", "单价"}, {"1001", 1}},
            "标题栏信息不正确，请参考程序目录下“导入样例”文件夹中的样例！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = importInto("TfrmT_B_P_BILL", c.rows);
        EXPECT_EQ(form->pDetail->qry->recordCount(), 1);
        EXPECT_EQ(form->pDetail->qry->value("T_L_GOODS_ID").toString(), "P1");
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.box));
    }

    // A file that is no workbook: its reader's text in an error box.
    auto form = importInto("TfrmT_B_P_BILL", {{"编号", "数量"}});
    // The helper has already imported a sheet with headers and no rows, which left the hand-made
    // line alone. Overwriting the same path makes the second click on the same form meet the
    // unreadable file.
    home.writeFile(QStringLiteral("明细.xlsx"), "not a workbook");
    boxes.clear();
    form->mnuImportClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().caption, "错误");
    EXPECT_EQ(form->pDetail->qry->recordCount(), 1);

    // Cancelled: nothing at all.
    forms.whileOpen("TfrmF_BillDetailImport", [] { Params->Insert("ImportFileName", QString("  ")); });
    // The dialog now answers with two spaces, so a name made of blanks counts as cancelled and
    // brings up no message.
    boxes.clear();
    form->mnuImportClick();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(form->pDetail->qry->recordCount(), 1);
}

} // namespace
