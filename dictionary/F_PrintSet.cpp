/*
 * Lists the print templates of T_F_PRINT in a read-only grid and hands the selected one to the
 * edit dialog, the designer or the preview. The edit dialog gets its id through Params and answers
 * with a modal result that decides whether the list is read again. The designer gets the template
 * bytes together with field and variable lists built from the column dictionaries and T_F_CORP.
 * The preview fills pPrint and pPrintD with sample rows, and rptPrint reads them as master and
 * detail. Several steps share QryPkg, so a result has to be used or copied before the next query
 * runs on it.
 */
#include "dictionary/F_PrintSet.h"

#include "controls/GridView.h"
#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/SqlText.h"
#include "platform/MessagePresenter.h"
#include "reports/BillPrint.h"
#include "reports/FieldVarItem.h"
#include "reports/ParvelReportStyle.h"
#include "reports/ReportPrinting.h"
#include "reports/VoucherDesign.h"

#include <QBuffer>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// For a column QTY labelled 数量 and the detail prefixes, this yields Display "明细|数量" and Name
// "D.QTY". A module without an open column dictionary gives an empty list, not an error.
QList<TFieldVarItem *> dictionaryFields(const QString &module, const QString &displayPrefix, const QString &namePrefix)
{
    QList<TFieldVarItem *> fields;
    DBPkg *dd = GetDDColPkg(module);
    if (!dd || !dd->qry || !dd->qry->isActive())
        return fields;
    platform::MemDataSet *ds = dd->qry;
    const int col = ds->findField(QStringLiteral("COL"));
    const int lbl = ds->findField(QStringLiteral("LBL"));
    const int isSys = ds->findField(QStringLiteral("ISSYS"));
    for (int row = 0; row < ds->recordCount(); ++row) {
        // When the dictionary has no ISSYS column, isSys is -1 and no row is skipped.
        if (isSys >= 0 && ds->valueAt(row, isSys).toInt() != 0)
            continue;
        auto *item = new TFieldVarItem;
        item->Display = displayPrefix + ds->valueAt(row, lbl).toString();
        item->Name = namePrefix + ds->valueAt(row, col).toString();
        fields.append(item);
    }
    return fields;
}

QPushButton *barButton(QToolBar *bar, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, bar);
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    bar->addWidget(button);
    return button;
}

} // namespace

QList<TFieldVarItem *> PrintMasterFields(const QString &mod)
{
    return dictionaryFields(mod, QStringLiteral("主表|"), QStringLiteral("M."));
}

// The detail dictionary is found by adding "D" to the master's name, the same rule btnPreviewClick
// uses for the detail rows.
QList<TFieldVarItem *> PrintDetailFields(const QString &mod)
{
    return dictionaryFields(mod + QLatin1Char('D'), QStringLiteral("明细|"), QStringLiteral("D."));
}

// Runs on the shared QryPkg, so whatever a caller read there before is replaced. Without QryPkg,
// or when the query fails, the list is empty and the designer simply opens without variables.
QList<TFieldVarItem *> PrintDesignVars()
{
    QList<TFieldVarItem *> vars;
    QString err;
    if (!QryPkg || !QryPkg->DBSQL(QStringLiteral("select * from T_F_CORP"), err))
        return vars;
    platform::MemDataSet *ds = QryPkg->GetDS();
    for (ds->first(); !ds->eof(); ds->next()) {
        auto *item = new TFieldVarItem;
        item->Display = ds->value(QStringLiteral("LBL")).toString();
        item->Name = ds->value(QStringLiteral("NAME")).toString().toUpper();
        vars.append(item);
    }
    return vars;
}

TfrmF_PrintSet::TfrmF_PrintSet(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , rptPrint(std::make_unique<TParvelReportStyle>())
{
    setWindowTitle(QStringLiteral("打印模版设置"));
    ModName = QStringLiteral("T_F_PRINT");
    rptPrint->AutoGroup = false;
    rptPrint->EnableEdit = false;

    mng1 = new QToolBar(this);
    mng1->setObjectName(QStringLiteral("mng1"));
    btnNew = barButton(mng1, "btnNew", QStringLiteral("新增[&N]"));
    btnEdit = barButton(mng1, "btnEdit", QStringLiteral("修改[&E]"));
    btnDelete = barButton(mng1, "btnDelete", QStringLiteral("删除[&D]"));
    btnDesign = barButton(mng1, "btnDesign", QStringLiteral("设计[&S]"));
    btnPreview = barButton(mng1, "btnPreview", QStringLiteral("预览[&V]"));
    btnExit = barButton(mng1, "btnExit", QStringLiteral("退出[&E]"));
    connect(btnNew, &QPushButton::clicked, this, &TfrmF_PrintSet::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmF_PrintSet::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmF_PrintSet::btnDeleteClick);
    connect(btnDesign, &QPushButton::clicked, this, &TfrmF_PrintSet::btnDesignClick);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmF_PrintSet::btnPreviewClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmF_PrintSet::btnExitClick);

    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    pPrint = new DBPkg(this);
    pPrint->SetConn(SQLConn);
    pPrintD = new DBPkg(this);
    pPrintD->SetConn(SQLConn);
    // The report is bound once to the two data sets. btnPreviewClick only refills them, so both
    // packages must live as long as the report uses them.
    rptPrint->setMasterSource(pPrint->qry);
    rptPrint->setDataSource(pPrintD->qry);

    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setDataSet(pData->qry);
    grdData->setReadOnly(true);
    const struct
    {
        const char *field;
        const char *caption;
    } columns[] = {{"CODE", "模块"}, {"NAME", "名称"}, {"BDEFAULT", "默认"}};
    for (const auto &c : columns) {
        controls::GridColumn column;
        column.fieldName = QLatin1String(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.readOnly = true;
        // The default flag is shown as a check box, 1 being checked and 0 unchecked; the other
        // columns stay plain text.
        if (column.fieldName == QLatin1String("BDEFAULT")) {
            column.editor = controls::EditorKind::Check;
            column.checkedValue = 1;
            column.uncheckedValue = 0;
        }
        grdData->addColumn(column);
    }
    grdData->table()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(grdData->table(), &QTableView::doubleClicked, this, [this] { btnEditClick(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mng1);
    layout->addWidget(grdData);
    resize(640, 420);
    refresh();
}

// Defined here because the header only forward-declares TParvelReportStyle, and the unique_ptr
// needs the complete type to delete it.
TfrmF_PrintSet::~TfrmF_PrintSet() = default;

void TfrmF_PrintSet::refresh()
{
    // A named object lives until the end of the function and so spans the query; an unnamed
    // temporary would be gone before it.
    const QueryTimeoutNotice notice;
    // The template bytes are left out of the list; design and preview fetch them by ID for the one
    // row they need.
    pData->DBSQL(QStringLiteral("select ID,MOD,CODE,NAME,BDEFAULT from T_F_PRINT order by CODE"), LastErrMsg);
}

// id must point to a string, while mod and name may be null when the caller does not need them.
bool TfrmF_PrintSet::currentRow(QString *id, QString *mod, QString *name)
{
    platform::MemDataSet *ds = pData->qry;
    if (!ds->isActive() || ds->recordCount() == 0)
        return false;
    int row = grdData->currentDataRow();
    // When the grid has no usable row, the data set's cursor is taken, and failing that the first
    // row: grid -1 with cursor 3 gives row 3, and grid -1 with cursor -1 gives row 0.
    if (row < 0 || row >= ds->recordCount())
        row = ds->recNo() >= 0 ? ds->recNo() : 0;
    auto text = [&](const char *field) { return ds->valueAt(row, ds->findField(QLatin1String(field))).toString(); };
    *id = text("ID");
    if (mod)
        *mod = text("MOD");
    if (name)
        *name = text("NAME");
    return true;
}

void TfrmF_PrintSet::btnNewClick()
{
    // New and Edit open the same dialog; the empty id marks a template that does not exist yet.
    Params->Insert(QStringLiteral("PrintSetID"), QString());
    ShowModalByName(QStringLiteral("TfrmF_PrintSetEdit"));
    if (Params->GetInteger(BagKey::ModalResult) == mrOk)
        refresh();
}

void TfrmF_PrintSet::btnEditClick()
{
    QString id;
    if (!currentRow(&id, nullptr, nullptr))
        return;
    Params->Insert(QStringLiteral("PrintSetID"), id);
    ShowModalByName(QStringLiteral("TfrmF_PrintSetEdit"));
    // The list is read again only after OK, so cancelling leaves the grid as it was.
    if (Params->GetInteger(BagKey::ModalResult) == mrOk)
        refresh();
}

void TfrmF_PrintSet::btnDeleteClick()
{
    QString id, mod, name;
    if (!currentRow(&id, &mod, &name))
        return;
    // The mark counts anywhere in MOD, not only at its start, and the comparison is
    // case-sensitive. btnPreviewClick tests for it in the same way.
    if (mod.contains(QLatin1String("PRO_"))) {
        ShowWarn(QStringLiteral("系统样式，不允许删除！"), QStringLiteral("提示"));
        return;
    }
    // Cancel is the default: Enter alone must not delete a template.
    platform::MessageRequest question;
    question.kind = platform::MessageKind::Warning;
    question.caption = QStringLiteral("警告");
    question.text = QStringLiteral("确定要执行此操作？");
    question.buttons = platform::OkCancel;
    question.defaultButton = platform::MessageButton::Cancel;
    if (platform::PresentMessage(question) != platform::MessageButton::Ok)
        return;
    if (!QryPkg->doSQL(QStringLiteral("delete from T_F_PRINT where ID=") + QuotedStr(id), LastErrMsg)) {
        ShowError(QStringLiteral("删除数据失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    // Reached only after a successful delete. The log entry can still name the template because
    // name was copied before this call reloads the rows.
    refresh();
    AddOpLog(OpLogBusiness, QStringLiteral("删除了打印样式[") + name + QLatin1Char(']'));
}

void TfrmF_PrintSet::btnDesignClick()
{
    QString id;
    if (!currentRow(&id, nullptr, nullptr))
        return;
    Params->Insert(QStringLiteral("PrintID"), id);
    PrintDesign(id);
}

// Gathers everything the designer needs before showing it. If no row has this ID, the designer
// still opens, but without a template.
void TfrmF_PrintSet::PrintDesign(const QString &ID)
{
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_F_PRINT where [ID]=") + QuotedStr(ID), LastErrMsg)) {
        ShowError(QStringLiteral("读取打印样式失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    QString mod;
    QByteArray data;
    bool hasData = false;
    // Module and bytes are copied out now, because PrintDesignVars runs another query on the same
    // QryPkg further down.
    if (QryPkg->IsNotNull()) {
        platform::MemDataSet *ds = QryPkg->GetDS();
        mod = ds->value(QStringLiteral("MOD")).toString();
        const platform::Value blob = ds->value(QStringLiteral("data"));
        // Tells a template that has no stored data from one that has; without data nothing is
        // loaded into the designer.
        hasData = blob.hasValue();
        data = blob.toBytes();
    }
    TVoucherDesignfrm designer(this);
    if (hasData)
        designer.LoadTemplateBytes(data);
    designer.ClearFieldList();
    // Master fields come first, then detail fields. The lists hold plain pointers owned by this
    // method, so each entry is deleted once its texts have been handed to the designer.
    for (const QList<TFieldVarItem *> &fields : {PrintMasterFields(mod), PrintDetailFields(mod)}) {
        for (TFieldVarItem *f : fields) {
            designer.AddField(f->Display, f->Name, f->ValueOrText);
            delete f;
        }
    }
    designer.ClearVarList();
    for (TFieldVarItem *v : PrintDesignVars()) {
        designer.AddVar(v->Display, v->Name);
        delete v;
    }
    designer.ShowModal();
}

void TfrmF_PrintSet::AddVarList()
{
    LoadCorpVars(*rptPrint);
}

// Loads the sample rows first, then the template, and shows the preview last. The report is
// already bound to pPrint and pPrintD, so their contents at that point are what it prints.
void TfrmF_PrintSet::btnPreviewClick()
{
    QString id, mod;
    if (!currentRow(&id, &mod, nullptr))
        return;
    if (mod.contains(QLatin1String("PRO_"))) {
        ShowWarn(QStringLiteral("该样式此处无法预览！"), QStringLiteral("提示"));
        return;
    }
    // The view name comes from the template row: it goes into the samples only as a name.
    if (!CheckSqlName(mod))
        return;
    pPrint->DBSQL(QStringLiteral("select TOP 1 * from ") + mod, LastErrMsg);
    // Stands in when the module has no detail object: one row holding the current time, so the
    // detail source is still a query result. For MOD "V_SALE" the check below looks for "V_SALED"
    // and, if it exists, takes up to five of its rows.
    QString detail = QStringLiteral("select GETDATE()");
    if (QryPkg->DBSQL(
            QStringLiteral("select 1 from sysobjects where name=") + QuotedStr(mod + QLatin1Char('D')), LastErrMsg)
        && QryPkg->IsNotNull())
        detail = QStringLiteral("select TOP 5 * from ") + mod + QLatin1Char('D');
    pPrintD->DBSQL(detail, LastErrMsg);

    // Reuses QryPkg, whose answer to the existence check is no longer needed. A template deleted
    // since the list was read ends the preview here.
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_F_PRINT where ID=") + QuotedStr(id), LastErrMsg)
        || QryPkg->IsNull())
        return;
    const platform::Value blob = QryPkg->GetDS()->value(QStringLiteral("data"));
    if (!blob.hasValue()) {
        ShowWarn(QStringLiteral("打印样式数据为空，请先设计！"), QStringLiteral("提示"));
        return;
    }
    // QBuffer reads straight from this array, so the array must outlive the stream and stay
    // unchanged while the report loads.
    QByteArray bytes = blob.toBytes();
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    if (!rptPrint->LoadFromStream(stream))
        return;
    AddVarList();
    rptPrint->allprint = false;
    showPreview();
}

void TfrmF_PrintSet::btnExitClick()
{
    close();
}

void TfrmF_PrintSet::showPreview()
{
    PrintWtReportPreview(*rptPrint, true, nullptr, this);
}
