/*
 * Turns a module's column dictionary into grid columns, lays the stored T_L_STYLE rows over them
 * and writes the layout back to that table. Columns have to be built before styles are applied,
 * because a style row only adjusts a column it can find. Saving walks the view in position order
 * and sends a delete followed by inserts as one batch through QryPkg. Both directions rely on the
 * same key, a column's header hint or, when it has none, its field name. The remaining functions
 * work on the SEL field, whose value 1 marks a row as selected.
 */
#include "dictionary/GridStyle.h"

#include "controls/GridView.h"
#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"

#include <QRegularExpression>

#include <algorithm>

using controls::EditorKind;
using controls::GridColumn;
using controls::GridView;
using controls::SummaryKind;
using platform::MemDataSet;
using platform::Value;

namespace {

// Must stay upper case: SetSelEditable compares it with an upper-cased field name.
const QString StyleSelField = QStringLiteral("SEL");

// Reads by row index, so loops over shared cached sets leave their current row where it is.
QString styleRowText(MemDataSet *ds, int row, const QString &field)
{
    return ds->valueAt(row, ds->findField(field)).toString();
}

int rowInt(MemDataSet *ds, int row, const QString &field)
{
    return int(ds->valueAt(row, ds->findField(field)).toInt());
}

// The pair 1 and 0 matters for SEL, since GetSelectedIDs counts a row as selected only when its
// value is 1.
void makeCheck(GridColumn &c)
{
    c.editor = EditorKind::Check;
    c.checkedValue = 1;
    c.uncheckedValue = 0;
    c.checkedText = QStringLiteral("是");
    c.uncheckedText = QStringLiteral("否");
}

// The lookup columns of one dictionary row whose FKMOD is set.
void addLookupColumns(GridView *View, MemDataSet *own, int row, const QString &fkMod)
{
    // Brought to the same trimmed upper-case form as fkMod, which the caller has already
    // normalised, so that the self-reference test below is reliable.
    const QString module = styleRowText(own, row, QStringLiteral("MOD")).trimmed().toUpper();
    // A module referring to itself reads its own rows (the cache's cursor is not moved).
    DBPkg *foreignPkg = fkMod == module ? nullptr : GetDDColPkg(fkMod);
    MemDataSet *foreign = fkMod == module ? own : (foreignPkg ? foreignPkg->qry : nullptr);
    // Without an open dictionary for the foreign module the row yields no column at all, because
    // the caller adds no plain key column for it either.
    if (!foreign || !foreign->isActive())
        return;
    DBPkg *lookup = OpenFKPkg(fkMod);
    const QString col = styleRowText(own, row, QStringLiteral("COL"));
    const QString lbl = styleRowText(own, row, QStringLiteral("LBL"));
    for (int f = 0; f < foreign->recordCount(); ++f) {
        if (rowInt(foreign, f, QStringLiteral("ISCMB")) != 2)
            continue;
        const QString foreignCol = styleRowText(foreign, f, QStringLiteral("COL"));
        GridColumn c;
        c.fieldName = col;
        c.caption = lbl + QLatin1Char('_') + styleRowText(foreign, f, QStringLiteral("LBL"));
        // One key can give several columns that share its field name, so the hint is what tells
        // them apart. Key SHOP_ID with module SHOP and foreign column NAME gives
        // SHOP_ID_SHOP_NAME.
        c.headerHint = (col + QLatin1Char('_') + fkMod + QLatin1Char('_') + foreignCol).toUpper();
        c.tag = 1;
        c.visible = false;
        c.width = 100;
        if (styleRowText(foreign, f, QStringLiteral("KIND")).trimmed().toUpper() == QLatin1String("URL")) {
            c.editor = EditorKind::Url;
        } else {
            c.editor = EditorKind::Lookup;
            // A lookup package that could not be had leaves the list null, but the column is still
            // added and can be styled.
            c.lookupSet = lookup ? lookup->qry : nullptr;
            c.lookupKeyField = QStringLiteral("ID");
            c.lookupListField = foreignCol;
        }
        View->addColumn(c);
    }
}

} // namespace

void BindGridToPkg(DBPkg *pData, GridView *View)
{
    if (pData && View)
        View->setDataSource(pData->ds);
}

// Clears the columns and hides the footer before looking at the dictionary, so a missing or closed
// one leaves an empty view instead of the previous module's columns. In that case AddSel adds
// nothing either.
void BuildGridColumns(DBPkg *pData, GridView *View, bool AddSel)
{
    if (!View)
        return;
    View->clearColumns();
    View->setFooterVisible(false);
    MemDataSet *dd = pData && pData->pDD ? pData->pDD->qry : nullptr;
    if (!dd || !dd->isActive())
        return;
    for (int row = 0; row < dd->recordCount(); ++row) {
        if (rowInt(dd, row, QStringLiteral("ISSYS")) != 0)
            continue;
        const QString fkMod = styleRowText(dd, row, QStringLiteral("FKMOD")).trimmed().toUpper();
        // A row with FKMOD is finished here: its own TYPE, READONLY and SUMTYPE are not read, and
        // the key gets no plain column.
        if (!fkMod.isEmpty()) {
            addLookupColumns(View, dd, row, fkMod);
            continue;
        }
        const QString lbl = styleRowText(dd, row, QStringLiteral("LBL"));
        GridColumn c;
        c.fieldName = styleRowText(dd, row, QStringLiteral("COL"));
        c.caption = lbl;
        c.tag = 1;
        c.visible = false;
        c.readOnly = rowInt(dd, row, QStringLiteral("READONLY")) == 1;
        if (styleRowText(dd, row, QStringLiteral("TYPE")).trimmed().toUpper() == QLatin1String("BOOL"))
            makeCheck(c);
        // Tested after BOOL, so URL wins when a row has both, and it lifts the read-only state
        // whatever READONLY says.
        if (styleRowText(dd, row, QStringLiteral("KIND")).trimmed().toUpper() == QLatin1String("URL")) {
            c.editor = EditorKind::Url;
            c.readOnly = false;
        }
        // The footer appears for any positive SUMTYPE, but only 1 to 3 are cast to SummaryKind, so
        // that enum's numbering has to agree with the stored values. A SUMTYPE of 4 would show the
        // footer and give this column no summary.
        const int sumType = rowInt(dd, row, QStringLiteral("SUMTYPE"));
        if (sumType > 0)
            View->setFooterVisible(true);
        if (sumType >= 1 && sumType <= 3) {
            c.summary = SummaryKind(sumType);
            if (sumType == 3)
                c.footerFormat = QStringLiteral("记录数：0");
            // The label is repeated in both sections of the format: for Amount the text is
            // Amount:#.######;Amount:-#.######.
            c.groupFormat = lbl + QStringLiteral(":#.######;") + lbl + QStringLiteral(":-#.######");
        }
        View->addColumn(c);
    }
    if (AddSel) {
        // Has no header hint, so a style row whose COL is SEL finds it by field name.
        GridColumn sel;
        sel.fieldName = StyleSelField;
        sel.caption = QStringLiteral("选择");
        makeCheck(sel);
        View->addColumn(sel);
    }
}

bool ApplyGridStyle(GridView *View, const QString &ModName, bool OnlyFindFields, bool AddSel)
{
    DBPkg *styles = GetStylePkg(ModName);
    if (!styles || !View)
        return false;
    MemDataSet *rows = styles->qry;
    if (AddSel && rows->isActive()) {
        QString id;
        NewOrderedID(id);
        rows->insert();
        rows->setValue(QStringLiteral("ID"), id);
        rows->setValue(QStringLiteral("COL"), StyleSelField);
        rows->setValue(QStringLiteral("LBL"), QStringLiteral("选择"));
        // Lets the row pass the OnlyFindFields test in the loop below.
        rows->setValue(QStringLiteral("FINDFIELD"), 1);
        rows->setValue(QStringLiteral("WIDTH"), 60);
        rows->post();
    }
    int n = 0;
    for (int row = 0; row < rows->recordCount(); ++row) {
        if (OnlyFindFields && rowInt(rows, row, QStringLiteral("FINDFIELD")) != 1)
            continue;
        // A style row can name a column the dictionary no longer gives; it is passed over.
        const int column = FindGridColumn(View, styleRowText(rows, row, QStringLiteral("COL")));
        if (column < 0)
            continue;
        const bool visible = rowInt(rows, row, QStringLiteral("HIDE")) == 0;
        // Visibility first: the header keeps the width of a shown column only.
        View->setColumnVisible(column, visible);
        View->setColumnWidth(column, rowInt(rows, row, QStringLiteral("WIDTH")));
        View->setColumnCaption(column, styleRowText(rows, row, QStringLiteral("LBL")));
        // The counter moves on only after a shown column, so hidden ones use up no place. With A
        // shown, B hidden and C shown, A is sent to 0, B to 1 and C to 1 as well.
        View->setColumnPosition(column, n);
        if (visible)
            ++n;
    }
    // Also true when no style row matched a column; the dictionary columns then stay hidden as
    // they were built.
    return true;
}

namespace {

// The view's columns in the order they are shown.
QList<int> columnsInViewOrder(GridView *View)
{
    QList<int> order;
    // Hidden columns are included, since SaveGridStyle stores them too; SaveShownGridStyle filters
    // them out itself.
    for (int i = 0; i < View->columnCount(); ++i)
        order.append(i);
    std::sort(
        order.begin(), order.end(), [View](int a, int b) { return View->columnPosition(a) < View->columnPosition(b); });
    return order;
}

// The name a column's style row is saved under.
QString styleCol(const GridColumn &c)
{
    return c.headerHint.trimmed().isEmpty() ? c.fieldName : c.headerHint;
}

// Builds one insert with a fresh ID. The module must arrive already quoted, as both callers pass
// it, while the other texts are quoted here. HIDE is the reverse of visibility: a shown column is
// stored as 0.
QString styleInsert(GridView *View, int column, const QString &module, int seq)
{
    const GridColumn c = View->column(column);
    QString id;
    NewOrderedID(id);
    return QStringLiteral("insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ) values(") + QuotedStr(id)
        + QLatin1Char(',') + module + QLatin1Char(',') + QuotedStr(styleCol(c)) + QLatin1Char(',')
        + QuotedStr(c.shownCaption()) + QLatin1Char(',') + QString::number(View->columnWidth(column)) + QLatin1Char(',')
        + (View->isColumnVisible(column) ? QStringLiteral("0,") : QStringLiteral("1,")) + QString::number(seq)
        + QLatin1Char(')');
}

} // namespace

bool SaveGridStyle(GridView *View, const QString &ModName)
{
    if (!View)
        return false;
    const QString module = QuotedStr(ModName);
    // The delete must come first in the batch, because it covers the whole module and would
    // otherwise take the new rows with it.
    QStringList statements {QStringLiteral("delete from T_L_STYLE where mod=") + module};
    for (int i : columnsInViewOrder(View))
        statements.append(styleInsert(View, i, module, View->columnPosition(i)));
    return QryPkg->doSQL(TransactionBatch(statements), LastErrMsg);
}

// Gathers the SEQ values the shown columns already hold, sorts them and deals them out in view
// order. If A, B, C and D are stored at 0, 1, 2 and 3 and the view shows D, then A, the places are
// 0 and 3: D is saved at 0, A at 3, and B and C are not touched.
bool SaveShownGridStyle(GridView *View, const QString &ModName)
{
    if (!View)
        return false;
    QList<int> shown;
    for (int i : columnsInViewOrder(View)) {
        if (View->isColumnVisible(i))
            shown.append(i);
    }
    if (shown.isEmpty())
        return true;
    // The shown columns take the places they have among the module's stored columns, in
    // the order this view shows them; a column without a stored row goes last.
    MemDataSet *stored = nullptr;
    if (DBPkg *styles = GetStylePkg(ModName); styles && styles->qry->isActive())
        stored = styles->qry;
    QList<int> places;
    // Tracks the highest SEQ over all stored rows, including those of columns not shown, so that a
    // place made from it cannot clash with one in use. Starting at -1 makes the first place 0 when
    // nothing is stored.
    int last = -1;
    for (int row = 0; stored && row < stored->recordCount(); ++row) {
        const int seq = rowInt(stored, row, QStringLiteral("SEQ"));
        last = qMax(last, seq);
        const QString col = styleRowText(stored, row, QStringLiteral("COL"));
        for (int i : shown) {
            if (styleCol(View->column(i)).compare(col, Qt::CaseInsensitive) == 0) {
                places.append(seq);
                break;
            }
        }
    }
    // Stored rows need not come in SEQ order, and the nth shown column has to get the nth smallest
    // place.
    std::sort(places.begin(), places.end());
    // Fills up to one place per shown column, which keeps places[n] in range below; the added
    // values exceed all the others, so the list stays sorted.
    while (places.size() < shown.size())
        places.append(++last);

    const QString module = QuotedStr(ModName);
    QStringList cols;
    for (int i : shown)
        cols.append(QuotedStr(styleCol(View->column(i))));
    // The list in the brackets cannot be empty, as the function has already returned when no
    // column is shown.
    QStringList statements {QStringLiteral("delete from T_L_STYLE where mod=") + module
        + QStringLiteral(" and COL in (") + cols.join(QLatin1Char(',')) + QLatin1Char(')')};
    for (int n = 0; n < shown.size(); ++n)
        statements.append(styleInsert(View, shown[n], module, places[n]));
    return QryPkg->doSQL(TransactionBatch(statements), LastErrMsg);
}

// The order of calls matters: the dictionary is set before the build reads it, and the columns
// exist before the styles look for them. A failure to read styles is not reported; the columns
// then stay hidden.
DBPkg *CreateGridPkg(QObject *Form, const QString &ModName, GridView *View)
{
    auto *pkg = new DBPkg(Form);
    pkg->SetConn(SQLConn);
    pkg->SetDD(GetDDColPkg(ModName));
    BindGridToPkg(pkg, View);
    BuildGridColumns(pkg, View, false);
    ApplyGridStyle(View, ModName, false, false);
    return pkg;
}

int FindGridColumn(GridView *View, const QString &Name)
{
    if (!View)
        return -1;
    // A lookup column carries its key's field name: a header hint match comes first and a
    // plain column of the key before it, so the two keep their own styles.
    int byHint = -1, plain = -1, byField = -1;
    // One pass notes the first match of each kind, and the return picks by rank. With a lookup
    // column of field K and hint K_M_NAME at 1 and a plain K at 2, the name K gives 2 and k_m_name
    // gives 1; without the plain column K gives 1.
    for (int i = 0; i < View->columnCount(); ++i) {
        const GridColumn c = View->column(i);
        if (byHint < 0 && !c.headerHint.isEmpty() && c.headerHint.compare(Name, Qt::CaseInsensitive) == 0)
            byHint = i;
        if (c.fieldName == Name) {
            if (plain < 0 && c.headerHint.trimmed().isEmpty())
                plain = i;
            if (byField < 0)
                byField = i;
        }
    }
    return byHint >= 0 ? byHint : plain >= 0 ? plain : byField;
}

void RemoveGridColumns(const QString &List, GridView *View)
{
    if (!View)
        return;
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    const QStringList names = List.split(separators, Qt::SkipEmptyParts);
    // Runs backwards because a removal shifts the indexes of the columns after it.
    for (int i = View->columnCount() - 1; i >= 0; --i) {
        // Lookup columns carry their key's field name, so naming a key removes all its lookup
        // columns as well.
        if (names.contains(View->column(i).fieldName, Qt::CaseInsensitive))
            View->removeColumn(i);
    }
}

void SetSelEditable(GridView *View)
{
    if (!View)
        return;
    for (int i = 0; i < View->columnCount(); ++i) {
        GridColumn c = View->column(i);
        // Overwrites the flag in both directions, so what the dictionary said about READONLY no
        // longer counts. The changed copy takes effect only through setColumn.
        c.readOnly = c.fieldName.toUpper() != StyleSelField;
        View->setColumn(i, c);
    }
}

void SetAllFieldMem(MemDataSet *Table, const QString &FieldName, int Value)
{
    if (!Table || !Table->isActive())
        return;
    // Edit and post work on the current row, hence the walk with the cursor instead of row
    // indexes.
    for (Table->first(); !Table->eof(); Table->next()) {
        Table->edit();
        Table->setValue(FieldName, Value);
        Table->post();
    }
}

void SetAllSelMem(MemDataSet *Table, int Value)
{
    SetAllFieldMem(Table, StyleSelField, Value);
}

void SetAllSel(DBPkg *pData, int Value)
{
    if (pData)
        SetAllFieldMem(pData->qry, StyleSelField, Value);
}

void GetSelectedIDs(MemDataSet *Table, QString &IDs)
{
    // Cleared before the checks, so a closed or empty table cannot leave an earlier selection in
    // the caller's string.
    IDs.clear();
    if (!Table || !Table->isActive() || Table->isEmpty())
        return;
    const int sel = Table->findField(StyleSelField);
    const int id = Table->findField(QStringLiteral("ID"));
    for (int row = 0; row < Table->recordCount(); ++row) {
        // Selected IDs 12 and 15 give '12','15', with the final comma left on; InFragment takes it
        // off.
        if (Table->valueAt(row, sel).toInt() == 1)
            IDs += QuotedStr(Table->valueAt(row, id).toString()) + QLatin1Char(',');
    }
}
