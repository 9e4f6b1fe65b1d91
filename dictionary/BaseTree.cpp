/*
 * Edits a module's table as a tree: each row names its parent in PID, and one record at a time is
 * viewed, added or changed. The constructor binds the controls to pData and reads the whole table;
 * state then moves from view to new or edit and returns after a successful save or a cancel.
 * SetControlState derives the buttons and editors from state and the data set, so it follows each
 * change of either. A save runs CheckSave, SetValue and SaveData and then reads the table again.
 * During reloads m_scrollAttached mutes the cursor signal, and qryAfterScroll is called once by
 * hand.
 */
#include "dictionary/BaseTree.h"

#include "controls/ButtonEdit.h"
#include "controls/DataTreeList.h"
#include "controls/LineEdit.h"
#include "dictionary/BEFindList.h"
#include "dictionary/DDCheck.h"
#include "dictionary/DDPackage.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/GridExport.h"
#include "dictionary/ListFilters.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "foundation/ReadOnlyControls.h"
#include "foundation/SqlText.h"
#include "platform/MessagePresenter.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

using platform::DataSetState;
using platform::MemDataSet;
using platform::Value;

namespace {

// The values state is compared with. They describe the form, not the data set: after a failed save
// the row is already posted and browsing while state still says new or edit.
const QString View = QStringLiteral("view");
const QString New = QStringLiteral("new");
const QString Edit = QStringLiteral("edit");

// Reads a given row without moving the cursor, which the bound editors follow.
QString rowText(MemDataSet *ds, int row, const char *field)
{
    return ds->valueAt(row, ds->findField(QLatin1String(field))).toString();
}

// The row whose ID is id, -1 when none (the cursor is not moved).
int rowOfId(MemDataSet *ds, const QString &id)
{
    const int field = ds->findField(QStringLiteral("ID"));
    for (int row = 0; field >= 0 && !id.isEmpty() && row < ds->recordCount(); ++row) {
        if (ds->valueAt(row, field).toString() == id)
            return row;
    }
    return -1;
}

// Cancel is the default, and anything but Ok leaves the record alone.
bool askDelete()
{
    platform::MessageRequest request;
    request.kind = platform::MessageKind::Warning;
    request.caption = TipCaption;
    request.text = QStringLiteral("确定要执行删除操作？");
    request.buttons = platform::OkCancel;
    request.defaultButton = platform::MessageButton::Cancel;
    return platform::PresentMessage(request) == platform::MessageButton::Ok;
}

} // namespace

// Walks up from Candidate through PID until it meets Id or runs out of parents. With A as root, B
// below A and C below B, asking for Id A and Candidate C visits C, B, A and gives true; Id B and
// Candidate A visits only A and gives false. An empty Candidate, which is a root's parent, gives
// false.
bool IsSelfOrDescendant(MemDataSet *Table, const QString &Id, const QString &Candidate)
{
    if (!Table || !Table->isActive() || Id.isEmpty())
        return false;
    QSet<QString> seen;
    // The visited IDs end the walk when the stored rows already form a loop that does not contain
    // Id; without them it would not stop.
    for (QString at = Candidate; !at.isEmpty() && !seen.contains(at);) {
        if (at == Id)
            return true;
        seen.insert(at);
        const int row = rowOfId(Table, at);
        // A parent that is not among the rows ends the walk as a root would.
        at = row < 0 ? QString() : rowText(Table, row, "PID");
    }
    return false;
}

TfrmBaseTree::TfrmBaseTree(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    SetDefaultCaption(QStringLiteral("分类资料"));
    // The controls must exist before the marking and binding calls below walk through the form,
    // and the dictionary must be set before MarkNotNullControls reads it.
    build();
    ModName = Params ? Params->GetString(BagKey::ModName) : QString();
    state = View;
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    pData->SetDD(GetDDColPkg(ModName));
    MarkNotNullControls(this, pData->pDD);
    BindFormDataSource(this, pData);
    BindDataFields(this);
    lstTree->setDataSet(pData->qry);
    SetControlsReadOnly(this, true);

    if (ModuleRow(ModName) >= 0)
        setWindowTitle(ModuleValue(ModName, QStringLiteral("LBL")));
    // The module name serves as the table name and cannot be quoted, so it is checked first. If it
    // is refused, m_select stays empty, the data set is not opened and SetControlState leaves the
    // commands that need data disabled.
    if (CheckSqlName(ModName))
        m_select = QStringLiteral("select * from ") + ModName
            + OrderByFragment(ModuleValue(ModName, QStringLiteral("ORDERBY")));
    runSelect();
    SetControlState();
    lstTree->expandAll();
    MemDataSet *ds = pData->qry;
    // Connected only after the first read, so loading cannot mark the form as changed. The call of
    // qryAfterScroll at the end makes up for the cursor signal missed by then.
    connect(ds, &MemDataSet::rowChanged, this, [this] { dsDataChange(); });
    connect(ds, &MemDataSet::currentChanged, this, [this] {
        if (m_scrollAttached)
            qryAfterScroll();
    });
    qryAfterScroll();
}

QPushButton *TfrmBaseTree::toolButton(const char *name, const QString &text)
{
    QPushButton *button = NewLookupButton(this, name, text);
    button->setFlat(true);
    return button;
}

void TfrmBaseTree::build()
{
    resize(563, 364);
    SetDialogBorder(this);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    btnNew = toolButton("btnNew", QStringLiteral("新增[&A]"));
    btnEdit = toolButton("btnEdit", QStringLiteral("编辑[&E]"));
    btnSave = toolButton("btnSave", QStringLiteral("保存[&S]"));
    btnCancel = toolButton("btnCancel", QStringLiteral("取消[&C]"));
    btnDelete = toolButton("btnDelete", QStringLiteral("删除[&D]"));
    btnRefresh = toolButton("btnRefresh", QStringLiteral("刷新[&R]"));
    btnImport = toolButton("btnImport", QStringLiteral("导入[&I]"));
    btnExport = toolButton("btnExport", QStringLiteral("导出[&E]"));
    btnClose = toolButton("btnClose", QStringLiteral("退出[&E]"));
    // Wired like the other buttons below, but hidden from the start.
    btnImport->hide();
    for (QPushButton *b : {btnNew, btnEdit, btnSave, btnCancel, btnDelete, btnRefresh, btnImport, btnExport, btnClose})
        bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *body = new QHBoxLayout;
    lstTree = new controls::DataTreeList(this);
    lstTree->setObjectName(QStringLiteral("lstTree"));
    // Rows are nested by matching PID to ID, the same relation IsSelfOrDescendant follows.
    lstTree->setKeyFields(QStringLiteral("ID"), QStringLiteral("PID"));
    lstTree->setDisplayFields({QStringLiteral("CODE"), QStringLiteral("NAME")});
    lstTree->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称")});
    // Changes have to pass through the editors and the save checks, so the tree does not open an
    // editor in its cells.
    lstTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstTree->setContextMenuPolicy(Qt::CustomContextMenu);
    pmTree = new QMenu(this);
    btnExpand = pmTree->addAction(QStringLiteral("全部展开[&E]"), lstTree, &QTreeView::expandAll);
    btnExpand->setObjectName(QStringLiteral("btnExpand"));
    btnCollasp = pmTree->addAction(QStringLiteral("全部收缩[&C]"), lstTree, &QTreeView::collapseAll);
    btnCollasp->setObjectName(QStringLiteral("btnCollasp"));
    // A scroll area reports the position relative to its viewport, so that widget has to do the
    // mapping; the tree's own mapping would be off by the header and the frame.
    connect(lstTree, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { pmTree->popup(lstTree->viewport()->mapToGlobal(at)); });
    body->addWidget(lstTree, 1);

    auto *fields = new QGridLayout;
    edtCODE = new controls::LineEdit(this);
    edtCODE->setObjectName(QStringLiteral("edtCODE"));
    edtName = new controls::LineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtFATHERID = new controls::ButtonEdit(this);
    edtFATHERID->setObjectName(QStringLiteral("edtFATHERID"));
    // The parent is picked through the button only; typed text would have no ID to store in PID.
    edtFATHERID->setReadOnly(true);
    const QList<QPair<QString, QWidget *>> rows = {{QStringLiteral("编号："), edtCODE},
        {QStringLiteral("名称："), edtName}, {QStringLiteral("上级："), edtFATHERID}};
    for (int r = 0; r < rows.size(); ++r) {
        fields->addWidget(new QLabel(rows[r].first, this), r, 0, Qt::AlignRight);
        fields->addWidget(rows[r].second, r, 1);
    }
    // The three rows are numbered 0 to 2, so the stretch goes to the empty row 3, which takes up
    // the spare height and keeps the editors at the top.
    fields->setRowStretch(rows.size(), 1);
    fields->setColumnMinimumWidth(1, 200);
    body->addLayout(fields);
    layout->addLayout(body, 1);

    connect(btnNew, &QPushButton::clicked, this, &TfrmBaseTree::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmBaseTree::btnEditClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmBaseTree::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmBaseTree::btnCancelClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmBaseTree::btnDeleteClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmBaseTree::btnRefreshClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmBaseTree::btnImportClick);
    connect(btnExport, &QPushButton::clicked, this, &TfrmBaseTree::btnExportClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(edtFATHERID, &controls::ButtonEdit::buttonClicked, this, &TfrmBaseTree::edtFATHERIDButtonClick);
}

bool TfrmBaseTree::editing() const
{
    return state == New || state == Edit;
}

void TfrmBaseTree::showEditedRow()
{
    // Editors follow moves and changed rows; a row appended or dropped by a cancel is
    // neither, so they are shown again here.
    for (controls::LineEdit *editor : {edtCODE, edtName})
        editor->setValue(pData->qry->value(DataFieldOf(editor)));
}

// Does nothing when the constructor found no usable table name. Callers refresh the parent edit,
// the tree and the buttons themselves.
void TfrmBaseTree::runSelect()
{
    const QueryTimeoutNotice notice;
    QString error;
    if (!m_select.isEmpty())
        pData->DBSQL(m_select, error);
}

// Viewing and editing exclude each other. The tree is disabled while editing, so a click cannot
// move the cursor off the record being changed.
void TfrmBaseTree::SetControlState()
{
    MemDataSet *ds = pData->qry;
    const bool open = ds->isActive();
    const bool viewing = open && state == View;
    btnNew->setEnabled(viewing);
    btnRefresh->setEnabled(viewing);
    lstTree->setEnabled(viewing);
    btnEdit->setEnabled(viewing && ds->recordCount() > 0);
    // An empty table still allows New and Refresh, while Edit and Delete need a row.
    btnDelete->setEnabled(viewing && ds->recordCount() > 0);
    btnSave->setEnabled(open && editing());
    btnCancel->setEnabled(open && editing());
    btnImport->setEnabled(open);
    btnExport->setEnabled(open);
    SetControlsReadOnly(this, !editing());
    // Must follow the call above, which makes the form's controls writable while editing and would
    // open the parent edit to typing.
    edtFATHERID->setReadOnly(true);
    SetDisableControl();
}

// Locks the editors of columns the dictionary marks as fixed once filled. With COL "CODE" and the
// mark in P3, a record whose CODE is "A01" gets edtCODE disabled, while an empty CODE can still be
// entered. edtCODE is enabled first to undo the lock of an earlier record.
void TfrmBaseTree::SetDisableControl()
{
    edtCODE->setEnabled(true);
    MemDataSet *ds = pData->qry;
    MemDataSet *dd = pData->pDD ? pData->pDD->qry : nullptr;
    // The lock applies only to an existing record under edit; a new one has to accept all its
    // values.
    if (ds->state() != DataSetState::Edit || !dd || !dd->isActive())
        return;
    for (int row = 0; row < dd->recordCount(); ++row) {
        const QString col = rowText(dd, row, "COL").trimmed();
        if (rowText(dd, row, "P3").trimmed().toUpper() != QLatin1String("DISABLEHAVEVALUE") || ds->findField(col) < 0)
            continue;
        if (ds->value(col).toString().isEmpty())
            continue;
        if (QWidget *editor = FindFormControl(this, QStringLiteral("edt") + col))
            editor->setEnabled(false);
    }
}

// Shows the current row's parent as "[01]Name" with its ID as the key. The edit is cleared first,
// so a root or a row whose parent is not found does not keep the parent of the row before.
void TfrmBaseTree::qryAfterScroll()
{
    MemDataSet *ds = pData->qry;
    if (!ds->isActive() || ds->isEmpty())
        return;
    edtFATHERID->clearValue();
    // The parent is one of the rows already read: the module's whole table.
    const int parent = rowOfId(ds, ds->value(QStringLiteral("PID")).toString());
    if (parent >= 0)
        edtFATHERID->setChoice(
            QLatin1Char('[') + rowText(ds, parent, "CODE") + QLatin1Char(']') + rowText(ds, parent, "NAME"),
            rowText(ds, parent, "ID"));
}

// The signal also comes while browsing; only a change made during an edit or insert counts as
// unsaved work.
void TfrmBaseTree::dsDataChange()
{
    const DataSetState s = pData->qry->state();
    if (s == DataSetState::Edit || s == DataSetState::Insert)
        IsDirty = true;
}

void TfrmBaseTree::btnNewClick()
{
    if (!HasRightOrWarn(ModName + QStringLiteral("_NEW")))
        return;
    edtCODE->setFocus();
    // Taken before append, which moves the cursor to the new row; a cancel uses it to return to
    // where the user was.
    m_idBeforeNew = pData->qry->isActive() ? pData->qry->value(QStringLiteral("ID")).toString() : QString();
    pData->qry->append();
    state = New;
    showEditedRow();
    SetControlState();
}

void TfrmBaseTree::btnEditClick()
{
    if (!HasRightOrWarn(ModName + QStringLiteral("_EDIT")) || pData->qry->isEmpty())
        return;
    edtCODE->setFocus();
    // The data set has to be in edit mode before SetControlState runs, because SetDisableControl
    // locks fixed columns only in that mode.
    pData->qry->edit();
    state = Edit;
    SetControlState();
}

void TfrmBaseTree::btnSaveClick()
{
    // DoSave returns early in several places, so repainting is switched off and on around it here
    // and comes back on each of those paths.
    setUpdatesEnabled(false);
    DoSave(false);
    setUpdatesEnabled(true);
}

void TfrmBaseTree::btnCancelClick()
{
    MemDataSet *ds = pData->qry;
    if (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert)
        ds->cancel();
    // A failed save has posted its row already: every change the log still holds goes,
    // and the rows are read again as the database has them, so no later save writes them.
    QString current = state == New ? m_idBeforeNew : QString();
    // Read after the cancel above, so it is the ID of the row that stays. For a new record the
    // remembered one is used, since the appended row is about to vanish.
    if (state != New && ds->isActive())
        current = ds->value(QStringLiteral("ID")).toString();
    if (ds->isActive())
        ds->cancelUpdates();
    // Muted while the rows are replaced and the cursor is put back; otherwise the parent edit
    // would be refilled for rows passed on the way.
    m_scrollAttached = false;
    runSelect();
    if (!current.isEmpty())
        ds->locate(QStringLiteral("ID"), Value(current));
    m_scrollAttached = true;
    showEditedRow();
    lstTree->expandAll();
    state = View;
    IsDirty = false;
    SetControlState();
    qryAfterScroll();
}

// Takes the bad parent out of the row and leaves the message for DoSave to show. The record
// becomes a root until another parent is picked, and state stays at edit. Its false result lets
// CheckSave refuse in a single statement.
bool TfrmBaseTree::refuseParent(const QString &message)
{
    MemDataSet *ds = pData->qry;
    ds->setValue(QStringLiteral("PID"), Value::null());
    ds->post();
    LastErrMsg = message;
    edtFATHERID->setFocus();
    edtFATHERID->clearValue();
    return false;
}

bool TfrmBaseTree::CheckSave()
{
    MemDataSet *ds = pData->qry;
    if (!ds->isActive()) {
        LastErrMsg = QStringLiteral("保存数据失败，原因是：数据集未打开！");
        return false;
    }
    if (!CheckNotNullTree(pData, this) || !CheckNotRepeatTree(pData, state == New, this))
        return false;
    // A new record gets its ID only in SetValue, after this check, so no row can be below it yet
    // and a loop is impossible.
    if (state != Edit)
        return true;
    const QString id = ds->value(QStringLiteral("ID")).toString();
    const QString pid = ds->value(QStringLiteral("PID")).toString();
    // IsSelfOrDescendant would catch this case too; testing it first gives the user the more exact
    // message.
    if (pid == id)
        return refuseParent(QStringLiteral("所属类别不能为自己！"));
    // A node put below one of its own descendants would close a loop and hide its subtree.
    if (IsSelfOrDescendant(ds, id, pid))
        return refuseParent(QStringLiteral("所属类别不能为自己的下级！"));
    return true;
}

// Runs only after CheckSave has passed. A new row gets its ID, creator and creation day here, the
// day at midnight. An edited row is posted only if still open, since refuseParent may have posted
// it on an earlier attempt.
void TfrmBaseTree::SetValue()
{
    MemDataSet *ds = pData->qry;
    if (state == New) {
        QString id;
        NewOrderedID(id);
        ds->setValue(QStringLiteral("ID"), Value(id));
        ds->setValue(QStringLiteral("CREATEUSER"), Value(AppInfo->GetString(BagKey::UserID)));
        ds->setValue(QStringLiteral("CREATEDATE"), Value(QDateTime(QDate::currentDate(), QTime())));
        ds->post();
    } else if (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert) {
        ds->post();
    }
}

void TfrmBaseTree::DoSave(bool)
{
    // Text still held in the editors has to reach the row before it is checked. The parent edit
    // needs no commit, because its button writes PID directly.
    edtCODE->commit();
    edtName->commit();
    if (!CheckSave()) {
        ShowWarn(LastErrMsg, TipCaption);
        return;
    }
    SetValue();
    QString error;
    if (!pData->SaveData(ModName, QStringLiteral("ID"), error)) {
        // state is left as it is, so Save and Cancel stay available for another try or for
        // dropping the posted row. The buttons are set again because the data set is no longer in
        // edit mode.
        SetControlState();
        ShowError(QStringLiteral("保存数据失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    m_scrollAttached = false;
    runSelect();
    m_scrollAttached = true;
    qryAfterScroll();
    lstTree->expandAll();
    state = View;
    IsDirty = false;
    SetControlState();
    // Refreshed last, when the new rows are stored, for the lookups that offer this table's
    // records.
    RefreshFKPkg(ModName);
    ShowInfo(QStringLiteral("数据保存成功！"), TipCaption);
}

void TfrmBaseTree::btnDeleteClick()
{
    if (!HasRightOrWarn(ModName + QStringLiteral("_DELETE")))
        return;
    MemDataSet *ds = pData->qry;
    const QString id = ds->value(QStringLiteral("ID")).toString();
    // A record in use skips the question and falls through to the warning below, so the user is
    // not asked about a delete that cannot happen.
    if (CanDeleteRecord(ModName, id) && !askDelete())
        return;
    if (ds->isEmpty())
        return;
    // Asked again because the record may have come into use while the question was open.
    if (!CanDeleteRecord(ModName, id)) {
        ShowWarn(QStringLiteral("数据有已被使用，不能删除！"), TipCaption);
        return;
    }
    QString error;
    // The delete goes straight to the database and not through the data set's change log, so the
    // rows have to be read again afterwards.
    if (!CheckSqlName(ModName)
        || !QryPkg->doSQL(
            QStringLiteral("delete from ") + ModName + QStringLiteral(" where ID=") + QuotedStr(id), error)) {
        ShowError(QStringLiteral("数据删除失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    runSelect();
    qryAfterScroll();
    lstTree->expandAll();
    SetControlState();
}

void TfrmBaseTree::btnRefreshClick()
{
    runSelect();
    qryAfterScroll();
    lstTree->expandAll();
    SetControlState();
}

void TfrmBaseTree::btnImportClick()
{
    if (!HasRightOrWarn(ModName + QStringLiteral("_IMPORT")))
        return;
    // The import dialog learns its target table from Params; the tree is read again only when the
    // dialog was confirmed.
    Params->Insert(BagKey::ModName, ModName);
    ShowModalByName(QStringLiteral("TfrmF_ExcelImport"));
    if (Params->GetInteger(BagKey::ModalResult) == 1)
        btnRefreshClick();
}

void TfrmBaseTree::btnExportClick()
{
    if (!HasRightOrWarn(ModName + QStringLiteral("_EXPORT")))
        return;
    // The tree's two columns, as the list forms export their grids.
    const DataSetGridView rows(pData->qry,
        {ExportColumn(QStringLiteral("编号"), QStringLiteral("CODE")),
            ExportColumn(QStringLiteral("名称"), QStringLiteral("NAME"))},
        this);
    ExportGrid(rows, windowTitle());
}

void TfrmBaseTree::edtFATHERIDButtonClick()
{
    // The button can be pressed while the edit is read-only, so viewing has to be ruled out here.
    if (state == View || ModuleRow(ModName) < 0)
        return;
    const QPoint origin = edtFATHERID->mapToGlobal(QPoint(0, 0));
    // Written empty so that a condition left in Params by an earlier lookup does not narrow this
    // list.
    Params->Insert(QStringLiteral("AddSQL"), QString());
    Params->Insert(QStringLiteral("SelModName"), ModName);
    // Places the list right under the edit: with the edit at 300, 200 on the screen and 24 high,
    // the top is 224 and the left 300.
    Params->Insert(QStringLiteral("SelFormTop"), origin.y() + edtFATHERID->height());
    Params->Insert(QStringLiteral("SelFormLeft"), origin.x());
    Params->Insert(BagKey::SelID, edtFATHERID->keyValue().toString());
    ShowModalByName(QStringLiteral("TfrmBEFindTree"));
    if (Params->GetInteger(BagKey::ModalResult) != 1)
        return;
    MemDataSet *ds = pData->qry;
    // The row may be browsing although the form is editing, for instance after refuseParent has
    // posted it; PID can be set only once it is back in edit mode.
    if (ds->state() == DataSetState::Browse)
        ds->edit();
    // Clearing stores a null PID, which makes the record a root.
    if (Params->GetBool(QStringLiteral("bClear"))) {
        ds->setValue(QStringLiteral("PID"), Value::null());
        edtFATHERID->clearValue();
        return;
    }
    const QString id = Params->GetString(BagKey::SelID);
    // Whether the chosen parent would close a loop is not tested here; CheckSave does that when
    // the record is saved.
    ds->setValue(QStringLiteral("PID"), Value(id));
    edtFATHERID->setChoice(Params->GetString(QStringLiteral("SelName")), id);
}
