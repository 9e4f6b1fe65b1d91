/*
 * Finds members by card, name, mobile and points range, lets the user tick them, and sets the
 * points of the ticked ones to one new figure through a stored procedure. The ticks live in the
 * SEL field of the loaded rows, not in the grid's selection; the context menu copies the selection
 * into that field. Confirming reads the ticks, asks once, runs the procedure for each member in
 * turn, and repeats the last search so that the list shows the result. A search therefore has to
 * come before a confirm.
 */
#include "members/F_ClearJF.h"

#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "controls/ToolBarButtons.h"
#include "dictionary/DDPackage.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"
#include "platform/MessagePresenter.h"
#include "platform/ScaledSum.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using platform::MemDataSet;

namespace {

const QString ListModule = QStringLiteral("VIW_T_L_CLIENT_JFCLEAR");

QPushButton *clearJfButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog an auto-default button can be pressed by Enter from another field, which would
    // start an action the user did not choose.
    b->setAutoDefault(false);
    return b;
}

// A box of points, which takes no figure beyond the money bound, as the adjustments do.
controls::NumberEdit *wholeBox(const char *name, QWidget *parent)
{
    auto *e = new controls::NumberEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setIntegerOnly(true);
    e->setDisplayFormat(QStringLiteral("0"));
    GuardMoneyBox(e);
    return e;
}

// A whole figure of points, halves away from zero; one past 64 bits (a float's only) is held
// at the nearer end, never wrapped to the other sign.
qint64 clearJfWhole(const platform::Value &v)
{
    if (v.isNull())
        return 0;
    // Integers are returned untouched, because a double holds whole numbers exactly only up to
    // 2^53 and large figures would lose their last digits.
    if (v.kind() == platform::Value::Kind::Int)
        return v.toInt();
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return 0;
    // The bound lies just under 2^63 (about 9.223e18); beyond that range llround has no defined
    // result, so the ends are returned directly.
    if (std::fabs(d) >= 9.2e18)
        return d > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::llround(d);
}

// " and FIELD LIKE '%text%'" when the box holds more than blanks (the text as typed).
QString likeFilter(const char *field, const controls::LineEdit *box)
{
    // Trimming serves only this test. Blanks around a typed text stay in the pattern and must
    // match too.
    if (box->text().trimmed().isEmpty())
        return {};
    return QStringLiteral(" and ") + QLatin1String(field) + QStringLiteral(" LIKE ")
        + QuotedStr(QLatin1Char('%') + box->text() + QLatin1Char('%'));
}

} // namespace

TfrmF_ClearJF::TfrmF_ClearJF(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_ClearJF"));
    setWindowTitle(QStringLiteral("积分清零"));

    pnlFind = new QWidget(this);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    edtCODE = new controls::LineEdit(pnlFind);
    edtCODE->setObjectName(QStringLiteral("edtCODE"));
    edtName = new controls::LineEdit(pnlFind);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtMOBILE = new controls::LineEdit(pnlFind);
    edtMOBILE->setObjectName(QStringLiteral("edtMOBILE"));
    edtBEGIN = wholeBox("edtBEGIN", pnlFind);
    edtEND = wholeBox("edtEND", pnlFind);
    btnFind = clearJfButton(QStringLiteral("查询[&F]"), "btnFind", pnlFind);
    auto *find = new QHBoxLayout(pnlFind);
    find->setContentsMargins(0, 0, 0, 0);
    find->addWidget(new QLabel(QStringLiteral("卡号："), pnlFind));
    find->addWidget(edtCODE);
    find->addWidget(new QLabel(QStringLiteral("姓名："), pnlFind));
    find->addWidget(edtName);
    find->addWidget(new QLabel(QStringLiteral("手机："), pnlFind));
    find->addWidget(edtMOBILE);
    find->addWidget(new QLabel(QStringLiteral("积分："), pnlFind));
    find->addWidget(edtBEGIN);
    find->addWidget(new QLabel(QStringLiteral("至"), pnlFind));
    find->addWidget(edtEND);
    find->addWidget(btnFind);

    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setMultiSelect(true);
    pmGrid = new QMenu(grdData);
    QAction *tick = controls::AddMenuItem(pmGrid, "mnuSel", "勾选当前选中行[&G]");
    QAction *untick = controls::AddMenuItem(pmGrid, "mnuUnSel", "清除当前选中行[&Q]");
    grdData->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdData, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { pmGrid->popup(grdData->mapToGlobal(at)); });
    // Both menu entries act on the highlighted rows only, whereas the two buttons below pass the
    // whole package to SetAllSel.
    connect(tick, &QAction::triggered, this, [this] { SetSelectedRows(1); });
    connect(untick, &QAction::triggered, this, [this] { SetSelectedRows(0); });

    edtJF = wholeBox("edtJF", this);
    btnSelAll = clearJfButton(QStringLiteral("全选[&A]"), "btnSelAll", this);
    btnClear = clearJfButton(QStringLiteral("全清[&Q]"), "btnClear", this);
    btnOK = clearJfButton(QStringLiteral("确定[&O]"), "btnOK", this);
    btnCancel = clearJfButton(QStringLiteral("取消 [&C]"), "btnCancel", this);
    barStatus = new QProgressBar(this);
    barStatus->setObjectName(QStringLiteral("barStatus"));
    barStatus->setValue(0);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("将所有选中会员的积分更新为："), this));
    bottom->addWidget(edtJF);
    bottom->addStretch(1);
    for (QPushButton *b : {btnSelAll, btnClear, btnOK, btnCancel})
        bottom->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlFind);
    layout->addWidget(grdData, 1);
    layout->addLayout(bottom);
    layout->addWidget(barStatus);
    resize(860, 520);

    connect(btnFind, &QPushButton::clicked, this, &TfrmF_ClearJF::btnFindClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_ClearJF::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(btnSelAll, &QPushButton::clicked, this, [this] { SetAllSel(pData, 1); });
    connect(btnClear, &QPushButton::clicked, this, [this] { SetAllSel(pData, 0); });

    InitFormControls(this);
    ModName = QStringLiteral("T_L_CLIENT");
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    pData->SetDD(GetDDColPkg(ListModule));
    BindGridToPkg(pData, grdData);
    BuildGridColumns(pData, grdData, true);
    ApplyGridStyle(grdData, ListModule, false, true);
    SetSelEditable(grdData);
    // The range boxes start at null rather than 0, because FindSQL leaves out a null bound, while
    // a 0 would be a real limit in the select.
    edtBEGIN->setValue(platform::Value::null());
    edtEND->setValue(platform::Value::null());
}

TfrmF_ClearJF::~TfrmF_ClearJF() = default;

// The constant condition 1=1 lets each filter begin with "and", whichever boxes are filled. With
// 88 as the card and 100 as the lower bound the conditions become CODE LIKE '%88%' and
// ISNULL(JF,0)>=100; with all boxes empty the whole view is selected.
QString TfrmF_ClearJF::FindSQL() const
{
    QString sql = QStringLiteral("select * from ") + ListModule + QStringLiteral(" where 1=1 ");
    sql += likeFilter("CODE", edtCODE) + likeFilter("NAME", edtName) + likeFilter("MOBILE", edtMOBILE);
    // Both bounds are inclusive, and a member whose points are null counts as having 0, so an
    // upper bound of 0 lists him as well.
    if (!edtBEGIN->value().isNull())
        sql += QStringLiteral(" and ISNULL(JF,0)>=") + QString::number(clearJfWhole(edtBEGIN->value()));
    if (!edtEND->value().isNull())
        sql += QStringLiteral(" and ISNULL(JF,0)<=") + QString::number(clearJfWhole(edtEND->value()));
    return sql;
}

void TfrmF_ClearJF::runSearch(const QString &sql)
{
    // Kept before the query runs, so that btnOKClick can repeat the search after saving. That call
    // passes m_lastSQL itself, which makes this a harmless assignment to itself.
    m_lastSQL = sql;
    QString error;
    const QueryTimeoutNotice notice;
    // A failed select goes to the error log without a message box, and the shop filter is not
    // attempted.
    if (!pData->DBSQL(sql, error)) {
        AddLogLine(ErrorLogFile, error);
        return;
    }
    // A user kept to some shops never sees the members of the others; when the filter
    // cannot be set the list is emptied rather than shown whole.
    if (!FilterByShopPri(pData, QStringLiteral("T_L_SHOP_ID"))) {
        AddLogLine(ErrorLogFile, LastErrMsg);
        pData->qry->close();
    }
}

void TfrmF_ClearJF::btnFindClick()
{
    if (!TakeMoneyBoxes({edtBEGIN, edtEND}))
        return;
    runSearch(FindSQL());
}

// Walks the dataset's current record through the highlighted rows and writes Value into SEL,
// posting each row before moving to the next. A row the dataset cannot move to is skipped. Without
// an earlier search the dataset is not active and nothing happens.
void TfrmF_ClearJF::SetSelectedRows(int Value)
{
    MemDataSet *rows = pData->qry;
    if (!rows->isActive())
        return;
    for (int row : grdData->selectedDataRowsInTableOrder()) {
        if (!rows->setRecNo(row))
            continue;
        rows->edit();
        rows->setValue(QStringLiteral("SEL"), Value);
        rows->post();
        // Lets the window repaint while a long selection is worked through.
        QApplication::processEvents();
    }
}

void TfrmF_ClearJF::btnOKClick()
{
    if (!TakeMoneyBoxes({edtJF}))
        return;
    MemDataSet *rows = pData->qry;
    // A row still in edit, such as a tick just changed, is posted first so that the scan below
    // works on finished records.
    if (rows->isActive() && rows->state() != platform::DataSetState::Browse)
        rows->post();
    QList<int> ticked;
    // An inactive dataset or a missing SEL field gives -1; the loop then collects nothing and the
    // user gets the same warning as with no ticks.
    const int sel = rows->isActive() ? rows->findField(QStringLiteral("SEL")) : -1;
    // Row numbers are collected rather than member IDs. They stay usable because the list is not
    // loaded again until the saving loop has ended.
    for (int row = 0; sel >= 0 && row < rows->recordCount(); ++row)
        if (clearJfWhole(rows->valueAt(row, sel)) == 1)
            ticked << row;
    if (ticked.isEmpty()) {
        ShowWarn(QStringLiteral("请选择待处理会员！"), QStringLiteral("提示"));
        return;
    }
    // Cancel is the default: Enter alone must not change the points of many members.
    platform::MessageRequest question;
    question.kind = platform::MessageKind::Warning;
    question.caption = QStringLiteral("提示");
    question.text = QStringLiteral("确定将选中会员积分置为") + edtJF->text() + QStringLiteral("？");
    question.buttons = platform::OkCancel;
    question.defaultButton = platform::MessageButton::Cancel;
    // Only an explicit OK goes on; whatever else the box returns leaves the points unchanged.
    if (platform::PresentMessage(question) != platform::MessageButton::Ok)
        return;
    barStatus->setMaximum(ticked.size());
    barStatus->setValue(0);
    // Converted once, so that all members of the run get the same figure. A null value in the box
    // counts as 0, which clears the points.
    const qint64 newJF = clearJfWhole(edtJF->value());
    const QString shop = AppInfo->GetString(QStringLiteral("T_L_SHOP_ID"));
    const QString user = AppInfo->GetString(BagKey::UserID);
    const int idCol = rows->findField(QStringLiteral("ID"));
    const int jfCol = rows->findField(QStringLiteral("JF"));
    int failed = 0;
    for (int row : ticked) {
        QString id;
        NewOrderedID(id);
        // The old figure is the one in the listed row, as the last search loaded it.
        const qint64 oldJF = clearJfWhole(rows->valueAt(row, jfCol));
        // The procedure gets a new ID, the member, shop and user, then the old points, the new
        // points and the change, and last a remark. A member with 350 points set to 0 passes
        // 350,0,-350. The change is computed in 128 bits, since the difference of two 64-bit
        // figures may not fit in 64.
        const QString sql = QStringLiteral("exec PRO_SAVECLEARJF ") + QuotedStr(id) + QLatin1Char(',')
            + QuotedStr(rows->valueAt(row, idCol).toString()) + QLatin1Char(',') + QuotedStr(shop) + QLatin1Char(',')
            + QuotedStr(user) + QLatin1Char(',') + QString::number(oldJF) + QLatin1Char(',') + QString::number(newJF)
            + QLatin1Char(',') + platform::decimalText(platform::Int128(newJF) - oldJF, 0) + QLatin1Char(',')
            + QuotedStr(QStringLiteral("积分清零操作"));
        QString error;
        // One member failing does not stop the others.
        if (!QryPkg->doSQL(sql, error)) {
            ++failed;
            AddLogLine(ErrorLogFile, error);
        }
        // The bar advances after a failure too, so it reaches its maximum, the number of ticked
        // members, at the end of the loop.
        barStatus->setValue(barStatus->value() + 1);
    }
    barStatus->setValue(0);
    // Members whose new points fall outside the searched range drop out of the list here: after a
    // search from 100 upward, those set to 0 are no longer shown.
    runSearch(m_lastSQL);
    // Each member is saved by a separate call, so the ones that succeeded stay changed when others
    // fail; the message gives only the number of failures.
    if (failed == 0)
        ShowInfo(QStringLiteral("操作成功！"), QStringLiteral("提示"));
    else
        ShowError(QStringLiteral("%1 个会员的积分未能更新，请查看错误日志！").arg(failed), QStringLiteral("错误"));
    // Written after each confirmed run, including one with failures.
    AddOpLog(OpLogBusiness, QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作]"));
}
