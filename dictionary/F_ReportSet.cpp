/*
 * Edits a report module's find rows and its report SQL, both looked up by the MOD value typed at
 * the top. The constructor builds the window and asks MayOpen for permission; a refusal is only
 * remembered there and acted on in showEvent. btnFindClick loads the rows into pFind, which feeds
 * the grid, and the SQL into the first memo through pSql. btnSaveClick writes the changed rows
 * first and the SQL second. m_sqlUnread links the two: a find whose SQL read failed blocks saving
 * until a later find succeeds.
 */
#include "dictionary/F_ReportSet.h"

#include "controls/GridView.h"
#include "foundation/BagKeys.h"
#include "foundation/AppVar.h"
#include "foundation/LinkState.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "foundation/Rights.h"
#include "foundation/SqlText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Rows added in the grid get a time-ordered ID before they are sent.
void GiveNewRowsIDs(platform::MemDataSet *ds)
{
    // A negative index means the table has no ID field, and the loop condition then skips all
    // rows.
    const int id = ds->findField(QStringLiteral("ID"));
    for (int row = 0; id >= 0 && row < ds->recordCount(); ++row) {
        // Rows that already carry an ID keep it, since SaveData is told to use ID as the key of a
        // row.
        if (!ds->valueAt(row, id).toString().trimmed().isEmpty())
            continue;
        QString newId;
        NewOrderedID(newId);
        // edit, setValue and post work on the current record, so the row must be made current
        // before its ID can be set.
        ds->setRecNo(row);
        ds->edit();
        ds->setValue(id, platform::Value(newId));
        ds->post();
    }
}

} // namespace

TfrmF_ReportSet::TfrmF_ReportSet(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("报表设置"));
    resize(900, 600);
    // The rows and the SQL get a package each, so that reading one does not replace the other, and
    // neither is disturbed by the statements this dialog runs through the shared QryPkg.
    pFind = new DBPkg(this);
    pFind->SetConn(SQLConn);
    pSql = new DBPkg(this);
    pSql->SetConn(SQLConn);

    edtMOD = new QLineEdit(this);
    edtMOD->setObjectName(QStringLiteral("edtMOD"));
    edtLBL = new QLineEdit(this);
    edtLBL->setObjectName(QStringLiteral("edtLBL"));
    btnFind = new QPushButton(QStringLiteral("查询"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnSave = new QPushButton(QStringLiteral("保存SQL"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("MOD:"), this));
    top->addWidget(edtMOD);
    top->addWidget(new QLabel(QStringLiteral("LBL:"), this));
    top->addWidget(edtLBL);
    top->addWidget(btnFind);
    top->addWidget(btnSave);
    top->addStretch();

    grdFind = new controls::GridView(this);
    grdFind->setObjectName(QStringLiteral("grdFind"));
    for (const char *field : {"MOD", "COL", "LBL", "TYPE", "SEQ", "CONTROL", "CONDITION", "WIDTH", "SHOWINFASTFIND"}) {
        controls::GridColumn column;
        column.fieldName = QLatin1String(field);
        grdFind->addColumn(column);
    }
    // Rows typed into this extra line arrive without an ID, as the grid has no column for it;
    // GiveNewRowsIDs supplies one at saving.
    grdFind->setNewItemRowVisible(true);
    grdFind->setDataSource(pFind->ds);

    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    // Created without a parent because addTab hands the page over to the tab widget.
    mmo1 = new QPlainTextEdit;
    mmo1->setObjectName(QStringLiteral("mmo1"));
    mmo2 = new QPlainTextEdit;
    mmo2->setObjectName(QStringLiteral("mmo2"));
    pgc1->addTab(mmo1, QStringLiteral("原脚本"));
    pgc1->addTab(mmo2, QStringLiteral("更新后脚本"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdFind, 1);
    layout->addWidget(pgc1, 1);

    connect(btnFind, &QPushButton::clicked, this, &TfrmF_ReportSet::btnFindClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmF_ReportSet::btnSaveClick);
    // A constructor has no modal loop to end yet, so the refusal is kept for showEvent.
    m_refused = !MayOpen();
}

bool TfrmF_ReportSet::MayOpen()
{
    if (IsSuperUser())
        return true;
    // Granted explicitly: a right code that is not controlled does not open this dialog.
    QString err;
    // Both parts must hold: a failed query counts as no permission, just like an empty result.
    return QryPkg->DBSQL(QStringLiteral("select * from T_L_USERPRI where USERID=")
                   + QuotedStr(AppInfo->GetString(BagKey::UserID)) + QStringLiteral(" and PRI='TfrmF_ReportSet'"),
               err)
        && QryPkg->IsNotNull();
}

void TfrmF_ReportSet::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    if (m_refused) {
        // Reset before the timer is queued, so that another show event does not queue the warning
        // a second time.
        m_refused = false;
        // Closed from the dialog's own loop: closing inside the show would end a loop not yet started.
        QTimer::singleShot(0, this, [this] {
            ShowWarn(QString::fromUtf8(NoModuleRightMsg), QStringLiteral("提示"));
            setModalResult(mrCancel);
        });
    }
}

void TfrmF_ReportSet::btnFindClick()
{
    // Cleared before the queries run, so that a failed read cannot leave the previous module's SQL
    // standing under the new MOD.
    mmo1->clear();
    const QString mod = QuotedStr(edtMOD->text());
    const QueryTimeoutNotice notice;
    QString err;
    pFind->DBSQL(QStringLiteral("select * from T_DD_LISTFIND where mod=") + mod, err);
    // The flag records a failed read, not an empty one: a module without a row also leaves the
    // memo blank but does not set it.
    m_sqlUnread = !pSql->DBSQL(QStringLiteral("select * from T_DD_MOD_TABLE where mod=") + mod, err);
    if (!m_sqlUnread && pSql->IsNotNull())
        mmo1->setPlainText(pSql->GetStr(QStringLiteral("RPTSQL")));
}

void TfrmF_ReportSet::btnSaveClick()
{
    // The empty memo of a find whose SQL was not read is not the module's SQL: saved, it
    // would overwrite the stored one. Nothing is saved until a find reads it.
    if (m_sqlUnread) {
        ShowReadFailure(*pSql);
        return;
    }
    QString err;
    platform::MemDataSet *rows = pFind->qry;
    bool saved = true;
    // Without pending changes the grid's rows are skipped and just the SQL is written. New rows
    // need their IDs before SaveData runs, because it is keyed on ID.
    if (rows->isActive() && rows->changeCount() > 0) {
        GiveNewRowsIDs(rows);
        saved = pFind->SaveData(QStringLiteral("T_DD_LISTFIND"), QStringLiteral("ID"), err);
    }
    // The && stops here when the rows could not be saved, so the stored SQL is not touched and err
    // still holds the message of the step that failed.
    saved = saved
        && QryPkg->doSQL(QStringLiteral("UPDATE T_DD_MOD_TABLE SET RPTSQL=") + QuotedStr(mmo1->toPlainText())
                + QStringLiteral(" WHERE MOD=") + QuotedStr(edtMOD->text()),
            err);
    if (!saved) {
        WriteLogFile(ErrorLogFile, err);
        ShowError(QStringLiteral("保存失败，请联系管理员！") + QLatin1Char('\n') + err, QStringLiteral("错误"));
    }
}
