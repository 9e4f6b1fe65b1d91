/*
 * Lets the user change captions, widths, order and visibility of a module's columns, with a second
 * list for its detail module. The constructor reads both sets of T_L_STYLE rows into pDataM and
 * pDataD and copies them into the memory tables dxmM and dxmD, which the grids edit. The packages
 * keep the rows as read, so btnOKClick can compare each copy with them through AppendStyleChanges
 * and collect statements for the changed rows. These run as one batch, after which the cached
 * dictionary packages are refreshed and the dialog closes.
 */
#include "dictionary/F_SetStyle.h"

#include "controls/GridView.h"
#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/BagKeys.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// The field is looked up by name on each call, which keeps callers independent of the column order
// in the two kinds of tables they compare.
QString cell(MemDataSet *ds, int row, const char *field)
{
    return ds->valueAt(row, ds->findField(QLatin1String(field))).toString();
}

// Serves the edited rows as well as the stored ones, so that both sides of a comparison are
// converted in the same way.
int stored(MemDataSet *ds, int row, const char *field)
{
    return int(ds->valueAt(row, ds->findField(QLatin1String(field))).toInt());
}

// Fills a memory table from the style rows and makes its grid.
void fill(MemDataSet *table, DBPkg *rows, bool textWidth)
{
    // With textWidth the width stays the text that was read, so a value that is not a number
    // remains visible and can be refused on OK. Without it the column holds integers, and text
    // that does not convert, such as "8.5", becomes 0 here.
    table->setFields({{"COL", FieldType::WideString, 50}, {"LBL", FieldType::WideString, 50},
        {"NEWLBL", FieldType::WideString, 50}, {"HIDE", FieldType::Integer, 0},
        {"WIDTH", textWidth ? FieldType::WideString : FieldType::Integer, textWidth ? 50 : 0},
        {"SEQ", FieldType::Integer, 0}});
    table->open();
    MemDataSet *ds = rows->qry;
    // After a failed query the source is not active: the memory table is then open but empty, and
    // the grid simply shows no rows.
    for (int row = 0; ds->isActive() && row < ds->recordCount(); ++row) {
        const QString width = cell(ds, row, "WIDTH");
        // LBL is passed twice on purpose: NEWLBL starts as a copy of the stored caption, and
        // AppendStyleChanges sees a renamed column by the two no longer being equal.
        table->appendLoaded({Value(cell(ds, row, "COL")), Value(cell(ds, row, "LBL")), Value(cell(ds, row, "LBL")),
            Value(stored(ds, row, "HIDE")), textWidth ? Value(width) : Value(width.toInt()),
            Value(stored(ds, row, "SEQ"))});
    }
}

controls::GridView *makeGrid(QWidget *page, MemDataSet *table, const char *name)
{
    auto *grid = new controls::GridView(page);
    grid->setObjectName(QLatin1String(name));
    grid->setDataSet(table);
    const QList<QPair<const char *, const char *>> cols = {
        {"COL", "列名"}, {"LBL", "标签"}, {"NEWLBL", "新标签"}, {"WIDTH", "宽度"}, {"SEQ", "顺序"}, {"HIDE", "隐藏"}};
    for (const auto &[field, caption] : cols) {
        controls::GridColumn c;
        c.fieldName = QLatin1String(field);
        c.caption = QString::fromUtf8(caption);
        // COL is the key that finds the stored row, and LBL is the old caption NEWLBL is compared
        // with, so neither may be edited.
        c.readOnly = c.fieldName == QLatin1String("COL") || c.fieldName == QLatin1String("LBL");
        if (c.fieldName == QLatin1String("HIDE"))
            c.editor = controls::EditorKind::Check;
        grid->addColumn(c);
    }
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(grid);
    return grid;
}

} // namespace

// Statements are added to the list given, so two calls can share it. A false result may leave
// statements of earlier rows in the list, and the caller must then drop the list as a whole.
// refusal is written only in that case.
bool AppendStyleChanges(
    const QString &module, MemDataSet *edited, MemDataSet *storedRows, QStringList *statements, QString *refusal)
{
    const QString mod = QuotedStr(module);
    for (int row = 0; edited->isActive() && row < edited->recordCount(); ++row) {
        const QString col = cell(edited, row, "COL");
        const QString newLbl = cell(edited, row, "NEWLBL");
        const QString widthText = cell(edited, row, "WIDTH").trimmed();
        const int hide = stored(edited, row, "HIDE");
        const int seq = stored(edited, row, "SEQ");
        // Stays -1 when no stored row has this column; the row then counts as changed and goes on
        // to the width check. Should several rows match, the first one is taken.
        int s = -1;
        for (int i = 0; storedRows && storedRows->isActive() && i < storedRows->recordCount(); ++i) {
            if (cell(storedRows, i, "COL").compare(col, Qt::CaseInsensitive) == 0) {
                s = i;
                break;
            }
        }
        // An untouched row leaves here, before its width is checked, so an old width that is not a
        // number does not block saving other rows. Example: caption unchanged, HIDE 0 and SEQ 3 on
        // both sides, width " 80" stored and "80" edited: equal after trimming, so nothing is
        // written.
        if (s >= 0 && newLbl == cell(edited, row, "LBL") && hide == stored(storedRows, s, "HIDE")
            && widthText == cell(storedRows, s, "WIDTH").trimmed() && seq == stored(storedRows, s, "SEQ"))
            continue;
        // The width goes into the statement as a number: only whole numbers pass.
        bool ok = false;
        // toInt sets ok to false for an empty text, "80px" or "8.5", while "80" passes. One bad
        // width ends the whole call.
        const int width = widthText.toInt(&ok);
        if (!ok) {
            *refusal = QStringLiteral("“") + col + QStringLiteral("”的宽度必须是整数！");
            return false;
        }
        const QString lbl = QuotedStr(newLbl);
        // The three updates share this condition, so the new caption reaches the style row and
        // both dictionary tables for the same module and column.
        const QString where = QStringLiteral(" where MOD=") + mod + QStringLiteral(" and COL=") + QuotedStr(col);
        // HIDE is written as 1 for a value other than zero, so the column receives just 0 or 1.
        statements->append(QStringLiteral("update T_L_STYLE set LBL=") + lbl + QStringLiteral(",Hide=")
            + (hide != 0 ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(",WIDTH=")
            + QString::number(width) + QStringLiteral(",SEQ=") + QString::number(seq) + where);
        statements->append(QStringLiteral("update T_DD_BASEEDIT set LBL=") + lbl + where);
        statements->append(QStringLiteral("update T_DD_COL_TABLE set LBL=") + lbl + where);
    }
    return true;
}

TfrmF_SetStyle::TfrmF_SetStyle(QWidget *parent)
    : TfrmBaseForm(parent)
{
    setWindowTitle(QStringLiteral("样式设计"));
    ModName = Params ? Params->GetString(BagKey::ModName) : QString();
    // Both packages live as long as the dialog, because their rows are the baseline btnOKClick
    // compares with.
    pDataM = new DBPkg(this);
    pDataM->SetConn(SQLConn);
    pDataD = new DBPkg(this);
    pDataD->SetConn(SQLConn);
    dxmM = new MemDataSet(this);
    dxmM->setObjectName(QStringLiteral("dxmM"));
    dxmD = new MemDataSet(this);
    dxmD->setObjectName(QStringLiteral("dxmD"));

    QString err;
    const QueryTimeoutNotice notice;
    pDataM->DBSQL(
        QStringLiteral("select * from T_L_STYLE where mod=") + QuotedStr(ModName) + QStringLiteral(" order by seq"),
        err);
    // The detail module is found by its name alone: for a module ORDERS its styles are stored
    // under ORDERSD. btnOKClick builds the same name when saving.
    pDataD->DBSQL(QStringLiteral("select * from T_L_STYLE where mod=") + QuotedStr(ModName + QLatin1Char('D'))
            + QStringLiteral(" order by seq"),
        err);
    // Both tables must be filled before the grids are made and before the record count decides
    // below whether the detail tab is shown.
    fill(dxmM, pDataM, false);
    fill(dxmD, pDataD, true);

    pgcStyle = new QTabWidget(this);
    pgcStyle->setObjectName(QStringLiteral("pgcStyle"));
    tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("tab1"));
    tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("tab2"));
    grdDataM = makeGrid(tab1, dxmM, "grdDataM");
    grdDataD = makeGrid(tab2, dxmD, "grdDataD");
    pgcStyle->addTab(tab1, QStringLiteral("主表样式"));
    pgcStyle->addTab(tab2, QStringLiteral("明细样式"));
    // A module without detail styles hides the second tab; btnOKClick later reads this visibility
    // to decide whether there is a detail module to refresh.
    pgcStyle->setTabVisible(1, dxmD->recordCount() > 0);
    pgcStyle->setCurrentIndex(0);

    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SetStyle::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgcStyle);
    layout->addLayout(buttons);
}

void TfrmF_SetStyle::btnOKClick()
{
    QStringList statements;
    QString refusal;
    // The second list is examined only if the first one passed, so refusal holds the text of a
    // single bad row. Nothing has been written to the database by then.
    if (!AppendStyleChanges(ModName, dxmM, pDataM->qry, &statements, &refusal)
        || !AppendStyleChanges(ModName + QLatin1Char('D'), dxmD, pDataD->qry, &statements, &refusal)) {
        ShowWarn(refusal, QStringLiteral("提示"));
        return;
    }
    // With no changed row there is nothing to save, and the dialog stays open without a message.
    if (statements.isEmpty())
        return;
    // Both lists' changes go together or not at all.
    if (!QryPkg->doSQL(TransactionBatch(statements), LastErrMsg)) {
        ShowError(QStringLiteral("保存失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("样式保存成功！"), QStringLiteral("提示"));
    // The saved captions also went into the dictionary tables, so packages cached for these
    // modules would go on showing the old ones. A module that is not in a cache needs no refresh.
    QStringList modules {ModName};
    if (pgcStyle->isTabVisible(1))
        modules.append(ModName + QLatin1Char('D'));
    for (const QString &module : modules) {
        for (FKDBPkgList *list : {BaseEditPkgList, DDColPkgList}) {
            if (DBPkg *cached = FindCachedPkg(list, module))
                cached->Refresh();
        }
    }
    accept();
}
