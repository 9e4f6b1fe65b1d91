/*
 * Exercises building a grid's columns from a module's dictionary, laying them out by saved style
 * rows, saving that layout back, and the helpers for the selection column. No database is needed:
 * SQL texts are answered by a scripted double, and styles() sets the rows answered for one module.
 * Columns are built first and style rows applied to them afterwards, so shown() reads the combined
 * result as one string per visible column. Tests that change the rows of a module call
 * RefreshStylePkg before the next apply, so that the new rows are read.
 */
#include "dictionary/GridStyle.h"

#include "controls/GridView.h"
#include "tests/dictionary/DictionaryTestBase.h"

#include <QRegularExpression>

using controls::EditorKind;
using controls::GridColumn;
using controls::GridView;
using platform::FieldDef;
using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

const QString GoodsModule = DictionaryFixture::LookupModule;
// The key field and the looked-up name joined by an underscore. A lookup column carries this text
// as its header hint and style rows name the column by it, because its field name is that of the
// key.
const QString TypeLookup = QStringLiteral("T_L_GOODSTYPE_ID_T_L_GOODSTYPE_NAME");

QList<FieldDef> styleFields()
{
    // The order has to match the value lists that styles() builds, since values are paired with
    // fields by position.
    return {{"ID", FieldType::WideString, 0}, {"MOD", FieldType::WideString, 0}, {"COL", FieldType::WideString, 0},
        {"LBL", FieldType::WideString, 0}, {"WIDTH", FieldType::Integer, 0}, {"HIDE", FieldType::Integer, 0},
        {"SEQ", FieldType::Integer, 0}, {"FIX", FieldType::Integer, 0}, {"FINDFIELD", FieldType::Integer, 0}};
}

// One saved style in short form. Its place in the list passed to styles() becomes its SEQ, and
// rows written with four values leave findField at 0.
struct Style
{
    QString col;
    QString lbl;
    int width;
    int hide;
    int findField = 0;
};

class GridStyleTest : public DictionaryTestBase
{
protected:
    // ID and SEQ are both the row's place counted from 1, so the second row gets ID '2' and SEQ 2,
    // and the list order is the wanted column order. FIX is 0 throughout.
    void styles(const QString &module, const QList<Style> &rows)
    {
        QList<QList<Value>> data;
        int seq = 0;
        for (const Style &s : rows)
            data.append({QString::number(++seq), module, s.col, s.lbl, s.width, s.hide, seq, 0, s.findField});
        sql.on(DictionaryFixture::StyleSQL(module)).rows(styleFields(), data);
    }

    // The visible columns, left to right, as "hint-or-field:caption:width".
    static QStringList shown(GridView &view)
    {
        // The position comes first in the pair so that the sort follows the order on screen, which
        // may differ from the column index.
        QList<QPair<int, QString>> cols;
        for (int i = 0; i < view.columnCount(); ++i) {
            if (!view.isColumnVisible(i))
                continue;
            const GridColumn c = view.column(i);
            cols.append({view.columnPosition(i),
                QStringLiteral("%1:%2:%3")
                    .arg(c.headerHint.isEmpty() ? c.fieldName : c.headerHint, c.shownCaption())
                    .arg(view.columnWidth(i))});
        }
        std::sort(cols.begin(), cols.end());
        QStringList out;
        for (const auto &c : cols)
            out.append(c.second);
        return out;
    }

    // Handed to CreateGridPkg as the owner. As a fixture member it outlives the grids, which are
    // locals of the test bodies.
    QObject owner;
};

} // namespace

TEST_F(GridStyleTest, BuiltColumnsFollowTheDictionaryAndStylesShowThem)
{
    GridView view;
    DBPkg *pkg = CreateGridPkg(&owner, GoodsModule, &view);
    ASSERT_NE(pkg, nullptr);
    // Compares pointers: the grid's package uses the shared dictionary package, not one of its
    // own.
    EXPECT_EQ(pkg->pDD, GetDDColPkg(GoodsModule));
    EXPECT_EQ(view.findColumn("ID"), -1) << "system columns get no column";

    // The saved OLDCOL row matches nothing and takes no position.
    EXPECT_EQ(shown(view), (QStringList {"CODE:编码:80", "NAME:名称:160", "PRICE:价格:70"}));
    EXPECT_EQ(view.columnPosition(FindGridColumn(&view, "PRICE")), 2);

    // Found by its hint in lower case; the field name would not tell it from a column showing the
    // key itself.
    const GridColumn lookup = view.column(FindGridColumn(&view, TypeLookup.toLower()));
    EXPECT_EQ(lookup.fieldName, "T_L_GOODSTYPE_ID");
    EXPECT_EQ(lookup.caption, "类别_类别名称");
    EXPECT_EQ(lookup.editor, EditorKind::Lookup);
    EXPECT_EQ(lookup.lookupListField, "NAME");
    EXPECT_EQ(lookup.lookupSet, GetFKPkg("T_L_GOODSTYPE")->qry);
    // Dictionary columns carry tag 1, the selection column tag 0, as the next test checks.
    EXPECT_EQ(lookup.tag, 1);

    EXPECT_EQ(view.column(FindGridColumn(&view, "STOP")).editor, EditorKind::Check);
    const GridColumn url = view.column(FindGridColumn(&view, "WEBURL"));
    EXPECT_EQ(url.editor, EditorKind::Url);
    EXPECT_FALSE(url.readOnly);
    EXPECT_TRUE(view.column(FindGridColumn(&view, "CREATEDATE")).readOnly);
    EXPECT_EQ(view.column(FindGridColumn(&view, "PRICE")).summary, controls::SummaryKind::Sum);
    EXPECT_EQ(view.column(FindGridColumn(&view, "PRICE")).groupFormat, "售价:#.######;售价:-#.######");
    // Field names are matched exactly, header hints without regard to case.
    EXPECT_EQ(FindGridColumn(&view, "code"), -1);
}

TEST_F(GridStyleTest, WithoutStyleRowsOnlyTheSelectionColumnShows)
{
    const QString area = DictionaryFixture::PlainModule;
    DBPkg pkg;
    pkg.SetDD(GetDDColPkg(area));
    // Each pass needs a fresh grid, while the package only supplies the dictionary and can serve
    // both.
    for (bool addSel : {false, true}) {
        SCOPED_TRACE(addSel);
        GridView view;
        BuildGridColumns(&pkg, &view, addSel);
        // Having no style rows is not a failure: the call returns true and leaves the dictionary's
        // columns hidden.
        ASSERT_TRUE(ApplyGridStyle(&view, area, false, addSel));
        EXPECT_EQ(shown(view), addSel ? QStringList {"SEL:选择:60"} : QStringList {});
        if (addSel) {
            EXPECT_EQ(view.column(FindGridColumn(&view, "SEL")).tag, 0);
            EXPECT_EQ(view.column(FindGridColumn(&view, "SEL")).editor, EditorKind::Check);
        }
    }
    // A dictionary that is not open builds no columns.
    DBPkg none;
    GridView empty;
    // The selection column is asked for here, yet it is not added either.
    BuildGridColumns(&none, &empty, true);
    EXPECT_EQ(empty.columnCount(), 0);
}

TEST_F(GridStyleTest, LaterDuplicateWinsAndLookupColumnIsStyledApartFromItsKey)
{
    // CODE is first styled as 编码 with width 80 in place 1, then as 商品编码 with width 120 in place 5.
    // The last row wins for caption, width and place, which puts the lookup column of place 2 in
    // front. The row 'code' matches no field, as field names are compared with regard to case.
    styles(GoodsModule,
        {{"CODE", "编码", 80, 0}, {TypeLookup, "类别名", 90, 0}, {"T_L_GOODSTYPE_ID", "类别键", 40, 1},
            {"code", "x", 10, 0}, {"CODE", "商品编码", 120, 0}});
    GridView view;
    CreateGridPkg(&owner, GoodsModule, &view);
    // A form showing the key itself next to its lookup column.
    GridColumn key;
    // Same field name as the lookup column but no header hint, so the hidden row for
    // T_L_GOODSTYPE_ID must reach this column and leave the lookup column showing.
    key.fieldName = "T_L_GOODSTYPE_ID";
    key.tag = 1;
    view.addColumn(key);
    RefreshStylePkg(GoodsModule);
    ASSERT_TRUE(ApplyGridStyle(&view, GoodsModule, false, false));
    EXPECT_EQ(shown(view), (QStringList {TypeLookup + ":类别名:90", "CODE:商品编码:120"}));
    // addColumn appended the key column, so it has the last index.
    EXPECT_FALSE(view.isColumnVisible(view.columnCount() - 1));
}

TEST_F(GridStyleTest, OnlyFindFieldsAndTheSelectionRowOfTheLookupLists)
{
    // NAME is not hidden by its style; it drops out below only because its find flag is 0 and the
    // third argument of ApplyGridStyle asks for find fields alone.
    styles(GoodsModule, {{"CODE", "编码", 80, 0, 1}, {"NAME", "名称", 160, 0, 0}, {"PRICE", "价格", 70, 0, 1}});
    DBPkg pkg;
    pkg.SetDD(GetDDColPkg(GoodsModule));
    GridView view;
    BuildGridColumns(&pkg, &view, true);
    ASSERT_TRUE(ApplyGridStyle(&view, GoodsModule, true, true));
    EXPECT_EQ(shown(view), (QStringList {"SEL:选择:60", "CODE:编码:80", "PRICE:价格:70"}));
}

TEST_F(GridStyleTest, SaveThenApplyReproducesTheLayout)
{
    GridView view;
    CreateGridPkg(&owner, GoodsModule, &view);
    const int lookup = FindGridColumn(&view, TypeLookup);
    // Order, width and visibility are all moved away from the stored styles, so a save that lost
    // one of them would show up in the comparison at the end.
    view.setColumnVisible(lookup, true);
    view.setColumnPosition(lookup, 0);
    view.setColumnWidth(lookup, 111);
    view.setColumnVisible(FindGridColumn(&view, "NAME"), false);
    // Forgets the statements sent while building the grid, so that the count below covers the save
    // alone.
    sql.clearTexts();
    ASSERT_TRUE(SaveGridStyle(&view, GoodsModule));

    ASSERT_EQ(sql.plainTexts().size(), 1) << "delete and inserts go as one batch";
    const QString batch = sql.lastText();
    // With XACT_ABORT on, SQL Server rolls the whole transaction back when a statement fails at
    // run time, so a failing insert also undoes the delete and the old styles stay.
    EXPECT_TRUE(batch.startsWith("SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_STYLE where mod='T_L_GOODS';"));
    EXPECT_TRUE(batch.endsWith("; COMMIT"));

    // Feed the inserted rows back as the module's saved styles.
    static const QRegularExpression insert("insert into T_L_STYLE\\(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ\\) "
                                           "values\\('[^']+','T_L_GOODS','([^']+)','([^']*)',"
                                           "(\\d+),([01]),(\\d+)\\)");
    // Only column, caption, width and hide flag are taken over. The written SEQ is left out
    // because styles() numbers the rows again, which relies on the inserts coming in display
    // order.
    QList<Style> saved;
    for (auto it = insert.globalMatch(batch); it.hasNext();) {
        const auto m = it.next();
        saved.append({m.captured(1), m.captured(2), m.captured(3).toInt(), m.captured(4).toInt()});
    }
    // Hidden columns are saved too. An insert of another shape would not match the pattern and
    // would make this count too small.
    EXPECT_EQ(saved.size(), view.columnCount());
    EXPECT_EQ(saved.first().col, TypeLookup);
    styles(GoodsModule, saved);
    RefreshStylePkg(GoodsModule);

    GridView again;
    CreateGridPkg(&owner, GoodsModule, &again);
    EXPECT_EQ(shown(again), shown(view));
    EXPECT_EQ(shown(again), (QStringList {TypeLookup + ":类别_类别名称:111", "CODE:编码:80", "PRICE:价格:70"}));
}

TEST_F(GridStyleTest, FailedSaveReportsFalseAndSendsNoSeparateDelete)
{
    // The pattern covers only the start of the batch, so the error applies whatever inserts
    // follow.
    sql.onPattern("^SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_STYLE").error("插入失败");
    GridView view;
    CreateGridPkg(&owner, GoodsModule, &view);
    sql.clearTexts();
    EXPECT_FALSE(SaveGridStyle(&view, GoodsModule));
    EXPECT_TRUE(LastErrMsg.contains("插入失败"));
    // A second text would mean that the delete had gone out on its own, outside the transaction.
    EXPECT_EQ(sql.plainTexts().size(), 1);
}

TEST_F(GridStyleTest, CountFooterShowsTheRowCount)
{
    const QString module = "T_X_COUNT";
    // Dictionary and style answers must be in place before CreateGridPkg, which reads both.
    sql.on(DictionaryFixture::ColumnsSQL(module))
        .rows({{"MOD", FieldType::WideString, 0}, {"COL", FieldType::WideString, 0}, {"LBL", FieldType::WideString, 0},
                  {"TYPE", FieldType::WideString, 0}, {"SUMTYPE", FieldType::Integer, 0}},
            {{module, "CODE", "编码", "STR(20)", 3}});
    styles(module, {{"CODE", "编码", 80, 0}});
    GridView view;
    DBPkg *pkg = CreateGridPkg(&owner, module, &view);
    pkg->qry->setFields({{"CODE", FieldType::WideString, 20}});
    pkg->qry->open();
    for (const char *code : {"a", "b", "c"})
        pkg->qry->appendLoaded({Value(QString(code))});
    // The 3 is the number of rows appended above, not the SUMTYPE of the column.
    EXPECT_EQ(view.footerText(FindGridColumn(&view, "CODE")), "记录数：3");
}

TEST_F(GridStyleTest, SelectionRoutines)
{
    MemDataSet table;
    table.setFields({{"ID", FieldType::WideString, 0}, {"SEL", FieldType::Integer, 0}});
    table.open();
    for (const auto &row : QList<QList<Value>> {{"B", 1}, {"A'1", 0}, {"C", 1}})
        table.appendLoaded({row[0], row[1]});
    // With this index the rows run A'1, B, C, the order in which the IDs are expected below.
    table.setIndexFieldNames("ID");
    table.setRecNo(1);
    QString ids;
    GetSelectedIDs(&table, ids);
    // Each ID is quoted and followed by a comma, the last one included; a quote inside an ID is
    // doubled, so A'1 becomes 'A''1'.
    EXPECT_EQ(ids, "'B','C',");
    // Collecting the IDs walks the table but must leave it on the record where it stood.
    EXPECT_EQ(table.recNo(), 1);

    SetAllSelMem(&table, 0);
    // ids still holds the earlier list, so the empty result shows that the routine replaces the
    // text and does not append to it.
    GetSelectedIDs(&table, ids);
    EXPECT_EQ(ids, "");
    SetAllFieldMem(&table, "SEL", 1);
    GetSelectedIDs(&table, ids);
    EXPECT_EQ(ids, "'A''1','B','C',");

    GridView view;
    for (const char *f : {"SEL", "CODE", "NAME", "PRICE"}) {
        GridColumn c;
        c.fieldName = f;
        view.addColumn(c);
    }
    SetSelEditable(&view);
    // Only column 0, SEL, may be edited; the others become read-only.
    for (int i = 0; i < view.columnCount(); ++i)
        EXPECT_EQ(view.column(i).readOnly, i != 0) << i;
    // Names are parted by commas, with blanks around them and letter case ignored, so CODE and
    // PRICE go and SEL and NAME stay.
    RemoveGridColumns("code, price", &view);
    EXPECT_EQ(view.columnCount(), 2);
    EXPECT_EQ(view.column(1).fieldName, "NAME");
}
