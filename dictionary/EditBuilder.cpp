/*
 * Turns the rows of an edit layout into a working form: editors are created by CONTROL, bound to a
 * data set, placed on a grid of cells, labelled, and coloured when their column is required.
 * BuildEditControls creates the editors without a position, LayoutEditControls then places them,
 * and AddEditLabels reads those positions, so the calls belong in that order. The steps find each
 * other's controls by object name, a three-letter prefix followed by the column. Pixel positions
 * travel through the shared Params bag. The binding functions work on controls however they were
 * created.
 */
#include "dictionary/EditBuilder.h"

#include "controls/CheckBox.h"
#include "controls/ColorCombo.h"
#include "controls/ComboBox.h"
#include "controls/ControlLookup.h"
#include "controls/DateEdit.h"
#include "controls/FieldLink.h"
#include "controls/GridView.h"
#include "controls/ImageBox.h"
#include "controls/LineEdit.h"
#include "controls/MemoEdit.h"
#include "controls/NumberEdit.h"
#include "dictionary/DDPackage.h"
#include "dictionary/MycxDBLookupEdit.h"
#include "foundation/AppVar.h"
#include "foundation/ComboUtils.h"
#include "foundation/ReadOnlyControls.h"
#include "foundation/SqlText.h"

#include <QLabel>
#include <QPalette>

using platform::MemDataSet;

namespace {

constexpr int CellWidth = 150;
constexpr int CellHeight = 20;
constexpr int ColumnPitch = 230; // a cell and the 80 pixels of label room before the next one
constexpr int RowPitch = 30;
// Labels end at the left edge of their control, so this margin is the label room of the first
// column.
constexpr int FirstLeft = 100;
constexpr int FirstControlTop = 16;

// One row of the edit layout.
struct LayoutRow
{
    QString col;
    QString lbl;
    QString hint;
    QString control;
    // 1 disables the editor, 2 makes it read-only, other values leave it editable.
    int disable = 0;
    // Position and size are counted in cells, not pixels, and start at 1; CellRect converts them.
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    // For a combo box, its item list, or FROMSELF to collect the values already stored in the
    // column.
    QString value;
    // FIX anywhere in it gives a combo box a fixed list; exactly TIME sets the second argument of
    // a date editor.
    QString property;
};

bool builderPkgOpen(DBPkg *pkg)
{
    // A package can exist without open rows: OpenFKPkg hands out its unopened data set on later
    // calls after a failed load.
    return pkg && pkg->qry && pkg->qry->isActive();
}

// The rows in the data set's order, read without moving its cursor: the layout data sets
// are shared caches.
QList<LayoutRow> layoutRows(DBPkg *pLayout)
{
    QList<LayoutRow> rows;
    if (!builderPkgOpen(pLayout))
        return rows;
    MemDataSet *ds = pLayout->qry;
    auto value = [ds](int row, const char *field) { return ds->valueAt(row, ds->findField(QLatin1String(field))); };
    for (int row = 0; row < ds->recordCount(); ++row) {
        LayoutRow r;
        r.col = value(row, "COL").toString().trimmed();
        r.lbl = value(row, "LBL").toString();
        r.hint = value(row, "HINT").toString();
        // makeEditor compares with upper-case names exactly, so the case and outer blanks of the
        // stored text are removed here.
        r.control = value(row, "CONTROL").toString().trimmed().toUpper();
        r.disable = int(value(row, "DISABLE").toInt());
        r.x = int(value(row, "X").toInt());
        r.y = int(value(row, "Y").toInt());
        r.w = int(value(row, "W").toInt());
        r.h = int(value(row, "H").toInt());
        r.value = value(row, "VALUE").toString();
        r.property = value(row, "PROPERTY").toString();
        rows.append(r);
    }
    return rows;
}

// The FKMOD of the column's dictionary row; found false when the module has no such row.
QString foreignModule(const QString &ModName, const QString &col, bool *found)
{
    *found = false;
    // The first request for a module runs a select, later ones use the cache. A failed load gives
    // null and ends as not found.
    DBPkg *dd = GetDDColPkg(ModName);
    if (!builderPkgOpen(dd))
        return {};
    MemDataSet *ds = dd->qry;
    const int colField = ds->findField(QStringLiteral("COL"));
    const int fkField = ds->findField(QStringLiteral("FKMOD"));
    for (int row = 0; row < ds->recordCount(); ++row) {
        // The first matching row decides. The column was already trimmed by layoutRows, so only
        // the dictionary side is trimmed here.
        if (ds->valueAt(row, colField).toString().trimmed().compare(col, Qt::CaseInsensitive) == 0) {
            *found = true;
            return ds->valueAt(row, fkField).toString().trimmed();
        }
    }
    return {};
}

QWidget *makeCombo(const LayoutRow &r, const QString &ModName, QWidget *parent)
{
    auto *combo = new controls::ComboBox(parent);
    combo->setFixedList(r.property.contains(QLatin1String("FIX"), Qt::CaseInsensitive));
    const QString items = r.value.trimmed();
    if (items.compare(QLatin1String("FROMSELF"), Qt::CaseInsensitive) == 0) {
        // Both texts go into the statement as bare names, where quoting as a literal is not
        // possible, hence the check. When it fails, the combo box is still returned, without this
        // fill. For column CITY of module T_A the select is: select distinct CITY from T_A where
        // ISNULL(CITY,'')<>''.
        if (CheckSqlName(r.col) && CheckSqlName(ModName)) {
            FillDBComboBySQL(
                QStringLiteral("select distinct %1 from %2 where ISNULL(%1,'')<>''").arg(r.col, ModName), r.col, combo);
            // No entry stays selected, so a value merely found in the table does not appear as the
            // record's own.
            combo->setCurrentIndex(-1);
        }
    } else if (!items.isEmpty()) {
        combo->setItemList(r.value);
    }
    return combo;
}

QWidget *makeLookup(const LayoutRow &r, const QString &ModName, QWidget *parent)
{
    auto *lookup = new TMycxDBLookupEdit(parent);
    bool found = false;
    const QString fkMod = foreignModule(ModName, r.col, &found);
    // A column without a foreign module still gets its editor, just without lookup rows.
    if (found && !fkMod.isEmpty()) {
        DBPkg *fk = OpenFKPkg(fkMod);
        // OpenFKPkg selects only the module's ISCMB columns, so ID and NAME must be among them to
        // serve as key and shown text. The rows belong to the shared cache and must not be freed
        // with the editor.
        if (builderPkgOpen(fk))
            lookup->setLookup(fk->qry, QStringLiteral("ID"), QStringLiteral("NAME"));
        lookup->SetHint(fkMod);
    }
    return lookup;
}

// The editor of a layout row, or null for an unknown CONTROL.
QWidget *makeEditor(const LayoutRow &r, const QString &ModName, QWidget *parent)
{
    const QString &kind = r.control;
    if (kind == QLatin1String("DBEDIT") || kind == QLatin1String("DBURLEDIT")) {
        auto *edit = new controls::LineEdit(parent);
        edit->setHyperlink(kind == QLatin1String("DBURLEDIT"));
        return edit;
    }
    if (kind == QLatin1String("DBDATEEDIT"))
        return new controls::DateEdit(parent, r.property.trimmed().toUpper() == QLatin1String("TIME"));
    if (kind == QLatin1String("DBCOMBOBOX"))
        return makeCombo(r, ModName, parent);
    if (kind == QLatin1String("DBMEMO"))
        return new controls::MemoEdit(parent);
    if (kind == QLatin1String("DBCHECKBOX")) {
        // The box carries LBL as its own caption, which is why AddEditLabels skips check boxes.
        auto *check = new controls::CheckBox(r.lbl, parent);
        check->setLayoutDirection(Qt::RightToLeft); // the caption at the left of the box
        return check;
    }
    if (kind == QLatin1String("DBIMAGE"))
        return new controls::ImageBox(parent);
    if (kind == QLatin1String("DBLOOKUP"))
        return makeLookup(r, ModName, parent);
    // BuildEditControls skips such a row and goes on with the next one.
    return nullptr;
}

// Applies fn to the first data-aware class the control is.
template <typename Fn> bool withDataControl(QWidget *control, Fn fn)
{
    // The first match wins, so a class derived from another one in this chain must be tested
    // before its base. The comma expression runs fn, drops its result and returns true.
    if (auto *c = qobject_cast<controls::LookupComboBox *>(control))
        return fn(c), true;
    if (auto *c = qobject_cast<controls::LineEdit *>(control))
        return fn(c), true;
    if (auto *c = qobject_cast<controls::NumberEdit *>(control))
        return fn(c), true;
    if (auto *c = qobject_cast<controls::DateEdit *>(control))
        return fn(c), true;
    if (auto *c = qobject_cast<controls::ComboBox *>(control))
        return fn(c), true;
    if (auto *c = qobject_cast<controls::MemoEdit *>(control))
        return fn(c), true;
    if (auto *c = qobject_cast<controls::CheckBox *>(control))
        return fn(c), true;
    if (auto *c = qobject_cast<controls::ImageBox *>(control))
        return fn(c), true;
    return false;
}

bool isUnbound(const QWidget *control)
{
    // A control without the Tag property reads as 0 and counts as bound; 9 is still bound, 10 is
    // not.
    return control->property("Tag").toInt() > 9;
}

// The column a control stands for: its name without the three-letter prefix.
QString columnOf(const QObject *control)
{
    // "edtNAME" gives "NAME"; a name of three characters or fewer gives an empty text.
    return control->objectName().mid(3);
}

void bindDataSource(QWidget *control, DBPkg *pData)
{
    if (isUnbound(control))
        return;
    // Grids take a whole data source rather than one field and are not known to withDataControl,
    // so they are handled first.
    if (auto *grid = qobject_cast<controls::GridView *>(control)) {
        grid->setDataSource(pData->ds);
        return;
    }
    MemDataSet *ds = nullptr;
    QString field;
    // Only the field name is carried over; the data set read here is dropped in favour of pData's.
    if (ControlBinding(control, &ds, &field))
        BindControl(control, pData->qry, field);
}

QWidget *findDirectChild(QWidget *Panel, const QString &name)
{
    // Looks at direct children only, so a control inside a nested group box is not found; names
    // match without regard to case.
    for (QObject *child : Panel->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

} // namespace

void BuildEditControls(QWidget *Form, QWidget *Panel, DBPkg *pData, const QString &ModName, DBPkg *pLayout)
{
    if (!Panel)
        return;
    Q_UNUSED(Form); // the Panel is the editors' parent and a child of the Form
    for (const LayoutRow &r : layoutRows(pLayout)) {
        QWidget *editor = makeEditor(r, ModName, Panel);
        if (!editor)
            continue;
        // LayoutEditControls, AddEditLabels and columnOf all rely on this form of the name.
        editor->setObjectName(QStringLiteral("edt") + r.col);
        SetDataField(editor, r.col);
        // Without pData the editor is still built and named, only not bound.
        if (pData)
            BindControl(editor, pData->qry, r.col);
        if (!r.hint.isEmpty() && r.control != QLatin1String("DBIMAGE"))
            editor->setToolTip(r.hint);
        if (r.disable == 1)
            editor->setEnabled(false);
        else if (r.disable == 2)
            SetControlReadOnly(editor, true);
        // Qt keeps a child hidden when it is created after its parent was shown, until show is
        // called.
        editor->show();
    }
}

void BuildEditControlsOnTab(QWidget *Form, QWidget *Sheet, DBPkg *pData, const QString &ModName, DBPkg *pLayout)
{
    BuildEditControls(Form, Sheet, pData, ModName, pLayout);
}

QRect CellRect(int X, int Y, int W, int H)
{
    // A span also covers the gaps between its cells. X 2, Y 3, W 2, H 1 gives left 100 + 230 =
    // 330, top 16 + 60 = 76, width 150 + 230 = 380 and height 20.
    return QRect(FirstLeft + (X - 1) * ColumnPitch, FirstControlTop + (Y - 1) * RowPitch,
        CellWidth + (W - 1) * ColumnPitch, CellHeight + (H - 1) * RowPitch);
}

void CellToPixels(int X, int Y, int W, int H)
{
    if (!Params)
        return;
    const QRect r = CellRect(X, Y, W, H);
    Params->Insert(QStringLiteral("ControlLeft"), r.left());
    Params->Insert(QStringLiteral("ControlTop"), r.top());
    Params->Insert(QStringLiteral("ControlWidth"), r.width());
    Params->Insert(QStringLiteral("ControlHeight"), r.height());
}

void LayoutEditControls(DBPkg *pLayout, QWidget *Form, int &MaxX, int &MaxY)
{
    // Cleared before the Form test, so the caller gets 0 and 0 when nothing is placed.
    MaxX = 0;
    MaxY = 0;
    if (!Form)
        return;
    int tab = 0;
    QWidget *previous = nullptr;
    for (const LayoutRow &r : layoutRows(pLayout)) {
        auto *control = controls::findControl<QWidget>(Form, QStringLiteral("edt") + r.col);
        if (!control)
            continue;
        CellToPixels(r.x, r.y, r.w, r.h);
        // The rectangle comes back through the four Params entries, which each placed row
        // overwrites; afterwards they hold the last control's values.
        const QRect rect(Params->GetInteger(QStringLiteral("ControlLeft")),
            Params->GetInteger(QStringLiteral("ControlTop")), Params->GetInteger(QStringLiteral("ControlWidth")),
            Params->GetInteger(QStringLiteral("ControlHeight")));
        control->setGeometry(rect);
        control->setProperty("TabOrder", tab++);
        // Tab follows the row order. With the layout of GetBaseEditPkg, sorted by y and then x, it
        // runs along each line before going down.
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
        // QRect::right() would be one pixel less than this sum. A single control in cell 1,1 gives
        // MaxX 250 and MaxY 36.
        MaxX = qMax(MaxX, rect.left() + rect.width());
        MaxY = qMax(MaxY, rect.top() + rect.height());
    }
}

void AddEditLabels(DBPkg *pLayout, QWidget *Owner, QWidget *Panel)
{
    Q_UNUSED(Owner); // the labels' parent, Panel, belongs to the Owner
    if (!Panel)
        return;
    for (const LayoutRow &r : layoutRows(pLayout)) {
        QWidget *control = nullptr;
        // The first prefix with a match wins, so an edt control is preferred to an mmo or cbx one
        // of the same column.
        for (const char *prefix : {"edt", "mmo", "cbx"}) {
            if (!control)
                control = findDirectChild(Panel, QLatin1String(prefix) + r.col);
        }
        if (!control || qobject_cast<controls::CheckBox *>(control))
            continue;
        auto *label = new QLabel(r.lbl + QStringLiteral("："), Panel);
        // With this name columnOf yields the column for the label too, so MarkNotNullControls
        // colours it along with the editor.
        label->setObjectName(QStringLiteral("lbl") + r.col);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->resize(60, label->height());
        // Must come before the move, which uses the label's fitted width and height.
        label->adjustSize();
        const QRect c = control->geometry();
        // Right edge against the control, vertically centred and one pixel lower. A label of 48 by
        // 14 beside a control at 330,76 with height 20 goes to 282,80.
        label->move(c.left() - label->width(), c.top() + (c.height() - label->height()) / 2 + 1);
        label->show();
    }
}

void AddEditLabelsOnTab(DBPkg *pLayout, QWidget *Owner, QWidget *Sheet)
{
    AddEditLabels(pLayout, Owner, Sheet);
}

void MarkNotNullControls(QWidget *Form, DBPkg *pDD)
{
    // Colouring is an option: nothing happens unless ColorIsNotNull is exactly 1 in AccOpt.
    if (!Form || !builderPkgOpen(pDD) || !AccOpt || AccOpt->GetInteger(QStringLiteral("ColorIsNotNull")) != 1)
        return;
    const QColor color = controls::ColorCombo::fromDesignColor(AccOpt->GetInteger(QStringLiteral("NotNullColor")));
    MemDataSet *ds = pDD->qry;
    const int colField = ds->findField(QStringLiteral("COL"));
    const int notNullField = ds->findField(QStringLiteral("ISNOTNULL"));
    const QList<QWidget *> widgets = Form->findChildren<QWidget *>();
    for (int row = 0; row < ds->recordCount(); ++row) {
        if (ds->valueAt(row, notNullField).toInt() != 1)
            continue;
        const QString col = ds->valueAt(row, colField).toString().trimmed().toUpper();
        for (QWidget *w : widgets) {
            // Whatever the prefix is, a matching rest of the name is enough, so one column can
            // colour several widgets.
            if (columnOf(w).trimmed().toUpper() != col)
                continue;
            QPalette palette = w->palette();
            // A label's background is the Window role, while editors paint their text area with
            // Base. Changing a copy of the palette keeps the other colours.
            palette.setColor(qobject_cast<QLabel *>(w) ? QPalette::Window : QPalette::Base, color);
            w->setPalette(palette);
        }
    }
}

void BindFormDataSource(QWidget *Form, DBPkg *pData)
{
    if (!Form || !pData)
        return;
    // Reaches controls at every depth, unlike BindGroupDataSource.
    for (QWidget *w : Form->findChildren<QWidget *>())
        bindDataSource(w, pData);
}

void BindGroupDataSource(QWidget *Panel, DBPkg *pData)
{
    if (!Panel || !pData)
        return;
    // Direct children only, so controls in a nested panel keep the data set they have.
    for (QWidget *w : Panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        bindDataSource(w, pData);
}

void BindDataFields(QWidget *Form)
{
    if (!Form)
        return;
    for (QWidget *w : Form->findChildren<QWidget *>()) {
        MemDataSet *ds = nullptr;
        QString field;
        // A field that is already set is respected; only data controls with a blank field take
        // their column from their name.
        if (isUnbound(w) || !ControlBinding(w, &ds, &field) || !field.trimmed().isEmpty())
            continue;
        // The data set stays as it was, so edtNAME is bound to NAME of whatever data set the
        // control already had.
        BindControl(w, ds, columnOf(w));
        SetDataField(w, columnOf(w));
    }
}

void FillEditComboBySQL(const QString &sql, const QString &fieldName, QComboBox *combo)
{
    if (!combo)
        return;
    FillDBComboBySQL(sql, fieldName, combo);
    // Each entry's data is set to its text, so code that reads currentData gets the value shown.
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemData(i, combo->itemText(i));
}

QList<QPair<QString, platform::Value>> TakePendingEdits(QWidget *Form, MemDataSet *DataSet)
{
    // The focus-out comes before the flags are read, so an editor that stores its text at that
    // moment is no longer reported as pending. Form must not be null.
    if (QWidget *focus = Form->focusWidget())
        focus->clearFocus();
    QList<QPair<QString, platform::Value>> pending;
    for (auto *edit : Form->findChildren<controls::LineEdit *>()) {
        MemDataSet *ds = nullptr;
        QString field;
        // Only line editors are collected, and only those with unsaved typing that are bound to
        // this very data set.
        if (edit->isModified() && ControlBinding(edit, &ds, &field) && ds == DataSet) {
            pending.append({field, edit->value()});
            // A second call will not report this text again, so the caller has to keep the
            // returned list.
            edit->setModified(false);
        }
    }
    return pending;
}

bool ControlBinding(const QWidget *Control, MemDataSet **DataSet, QString *Field)
{
    if (!Control)
        return false;
    auto *widget = const_cast<QWidget *>(Control);
    // The empty function changes nothing; the call only tests whether the class is a data-aware
    // one.
    if (!withDataControl(widget, [](auto *) {}))
        return false;
    // A control with no link yet still answers true, with a null data set and an empty field: true
    // speaks of the class, not of an existing binding.
    const auto links = Control->findChildren<controls::FieldLink *>(QString(), Qt::FindDirectChildrenOnly);
    if (DataSet)
        *DataSet = links.isEmpty() ? nullptr : links.first()->dataSet();
    if (Field)
        *Field = links.isEmpty() ? QString() : links.first()->fieldName();
    return true;
}

bool BindControl(QWidget *Control, MemDataSet *DataSet, const QString &Field)
{
    // The lambda is compiled for each class in withDataControl, so a class added there needs a
    // matching setDataField. False means a null control or a class not in that chain.
    return Control && withDataControl(Control, [&](auto *c) { c->setDataField(DataSet, Field); });
}
