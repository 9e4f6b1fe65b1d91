/*
 * Shows the coupon types in a read-only grid under a toolbar whose row commands act on the grid's
 * current row. The data package is created on the first show, not in the constructor, so hasRow
 * and LoadData allow for a null pData. Row commands test hasRow and read fields through rowText;
 * they then either put the ID into Params and open another form by name, or change the table
 * through QryPkg and call LoadData. Export and the style commands ask allowed for a right first.
 */
#include "payments/F_CouponList.h"

#include "controls/GridView.h"
#include "dictionary/BaseReport.h"
#include "dictionary/GridExport.h"
#include "dictionary/GridStyle.h"
#include "dictionary/GridViewExport.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Rights.h"
#include "foundation/SqlText.h"
#include "foundation/UserMessages.h"
#include "payments/CouponRules.h"
#include "platform/MessagePresenter.h"
#include "platform/WindowMessages.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Cancel is the default button, so a stray Enter doesn't confirm. An answer other than Ok counts
// as no.
bool AskOk(const QString &text, const QString &caption, platform::MessageKind kind)
{
    platform::MessageRequest ask;
    ask.kind = kind;
    ask.caption = caption;
    ask.text = text;
    ask.buttons = platform::OkCancel;
    ask.defaultButton = platform::MessageButton::Cancel;
    return platform::PresentMessage(ask) == platform::MessageButton::Ok;
}

} // namespace

TfrmF_CouponList::TfrmF_CouponList(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_CouponList"));
    setWindowTitle(QStringLiteral("电子券管理"));

    barTool = new QToolBar(this);
    barTool->setObjectName(QStringLiteral("barTool"));
    barTool->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds the button to the toolbar at once, so the order of the calls below is the order on the
    // bar.
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(barTool);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        barTool->addWidget(b);
        return b;
    };
    btnNew = button("btnNew", QStringLiteral("新建[&N]"));
    btnEdit = button("btnEdit", QStringLiteral("编辑[&E]"));
    btnStart = button("btnStart", QStringLiteral("启用[&Q]"));
    btnStop = button("btnStop", QStringLiteral("停用[&S]"));
    btnDelete = button("btnDelete", QStringLiteral("删除[&D]"));
    btnSend = button("btnSend", QStringLiteral("发送[&F]"));
    btnExport = button("btnExport", QStringLiteral("导出[&X]"));
    btnStyle = button("btnStyle", QStringLiteral("样式"));
    auto *styleMenu = new QMenu(btnStyle);
    btnSaveStyle = styleMenu->addAction(QStringLiteral("保存当前样式"));
    btnSaveStyle->setObjectName(QStringLiteral("btnSaveStyle"));
    btnSetStyle = styleMenu->addAction(QStringLiteral("样式设计"));
    btnSetStyle->setObjectName(QStringLiteral("btnSetStyle"));
    btnStyle->setMenu(styleMenu);
    // A plain click opens the menu; btnStyle has no click handler of its own, and its two actions
    // do the work.
    btnStyle->setPopupMode(QToolButton::InstantPopup);
    btnRefresh = button("btnRefresh", QStringLiteral("刷新[&R]"));

    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    grdData->setIndicatorWidth(30);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(barTool);
    layout->addWidget(grdData, 1);

    connect(btnNew, &QToolButton::clicked, this, &TfrmF_CouponList::btnNewClick);
    connect(btnEdit, &QToolButton::clicked, this, &TfrmF_CouponList::btnEditClick);
    connect(grdData->table(), &QTableView::doubleClicked, this, &TfrmF_CouponList::btnEditClick);
    connect(btnStart, &QToolButton::clicked, this, [this] { btnStartStopClick(true); });
    connect(btnStop, &QToolButton::clicked, this, [this] { btnStartStopClick(false); });
    connect(btnDelete, &QToolButton::clicked, this, &TfrmF_CouponList::btnDeleteClick);
    connect(btnSend, &QToolButton::clicked, this, &TfrmF_CouponList::btnSendClick);
    connect(btnExport, &QToolButton::clicked, this, &TfrmF_CouponList::btnExportClick);
    connect(btnSaveStyle, &QAction::triggered, this, &TfrmF_CouponList::btnSaveStyleClick);
    connect(btnSetStyle, &QAction::triggered, this, &TfrmF_CouponList::btnSetStyleClick);
    connect(btnRefresh, &QToolButton::clicked, this, &TfrmF_CouponList::LoadData);

    InitFormControls(this);
}

TfrmF_CouponList::~TfrmF_CouponList()
{
    delete pData;
}

void TfrmF_CouponList::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // The event comes again whenever the form is shown again. Without this flag a second package
    // would replace pData and the first would no longer be deleted by the destructor.
    if (m_shown)
        return;
    m_shown = true;
    // Must precede LoadData, which does nothing while pData is null.
    pData = CreateGridPkg(this, ModName, grdData);
    LoadData();
}

void TfrmF_CouponList::LoadData()
{
    if (pData
        && !pData->DBSQL(QStringLiteral("select * from VIW_T_L_COUPON_TYPE order by CREATEDATE desc"), LastErrMsg))
        ShowError(LastErrMsg, QStringLiteral("错误"));
}

bool TfrmF_CouponList::hasRow() const
{
    // The tests run from left to right, so qry is touched only once pData exists. An open set with
    // rows but no current one (negative recNo) counts as no row as well.
    return pData && pData->qry->isActive() && !pData->qry->isEmpty() && pData->qry->recNo() >= 0;
}

QString TfrmF_CouponList::rowText(const char *field) const
{
    // Without a current row the result is empty, which looks the same as an empty field. Commands
    // that need a real ID therefore test hasRow first.
    return hasRow() ? pData->qry->value(QLatin1String(field)).toString() : QString();
}

bool TfrmF_CouponList::allowed(const QString &suffix) const
{
    // The right's name is the module name plus the suffix: "_EXPORT" gives
    // VIW_T_L_COUPON_TYPE_EXPORT. A refusal is reported here, so the callers simply stop.
    if (HasRight(AppInfo->GetString(BagKey::UserID), ModName + suffix))
        return true;
    ShowWarn(QString::fromUtf8(NoOperationRightMsg), TipCaption);
    return false;
}

void TfrmF_CouponList::btnNewClick()
{
    // The empty value overwrites an ID that an earlier btnEditClick may have left in the shared
    // bag; without it that ID would still be there when the form opens for a new type.
    Params->Insert(BagKey::SelID, QString());
    ShowModalByName(QStringLiteral("TfrmF_T_L_COUPON_TYPE"));
}

void TfrmF_CouponList::btnEditClick()
{
    // Double clicks on the grid land here too, so having no row is passed over without a message.
    if (!hasRow())
        return;
    Params->Insert(BagKey::SelID, rowText("ID"));
    ShowModalByName(QStringLiteral("TfrmF_T_L_COUPON_TYPE"));
}

void TfrmF_CouponList::btnStartStopClick(bool start)
{
    if (!hasRow())
        return;
    const QString ask = (start ? QStringLiteral("确定要启用电子券[") : QStringLiteral("确定要停用电子券["))
        + rowText("NAME") + QLatin1Char(']');
    if (!AskOk(ask, TipCaption, platform::MessageKind::Question))
        return;
    // ISSTOP is the reverse of start: enabling writes 0, stopping writes 1.
    const QString sql = (start ? QStringLiteral("update T_L_COUPON_TYPE SET ISSTOP=0 where ID=")
                               : QStringLiteral("update T_L_COUPON_TYPE SET ISSTOP=1 where ID="))
        + QuotedStr(rowText("ID"));
    QString error;
    if (!QryPkg->doSQL(sql, error))
        return;
    ShowInfo(QStringLiteral("操作成功！"), TipCaption);
    LoadData();
}

void TfrmF_CouponList::btnDeleteClick()
{
    if (!hasRow())
        return;
    if (!AskOk(QStringLiteral("删除此电子券后已发送的此电子券将作废，在电子券统计分析里也将无此电子券的相关记录，"
                              "确定要删除选择的电子券吗？"),
            QStringLiteral("警告"), platform::MessageKind::Warning))
        return;
    QString error;
    // The list is reloaded only after a successful delete; on failure the message appears and the
    // grid keeps the rows it had.
    if (!QryPkg->doSQL(CouponTypeDeleteSQL(rowText("ID")), error)) {
        ShowError(QStringLiteral("数据读取失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("电子券删除成功！"), TipCaption);
    LoadData();
}

void TfrmF_CouponList::btnSendClick()
{
    if (!hasRow())
        return;
    // The send form preselects this type and empties the key when it closes, so the ID has to be
    // written before each opening.
    Params->Insert(QStringLiteral("CouponID"), rowText("ID"));
    ShowModalByName(QStringLiteral("TfrmF_SendCoupon"));
}

void TfrmF_CouponList::btnExportClick()
{
    // The row test comes first, so an empty list ends quietly without a warning about rights.
    if (hasRow() && allowed(QStringLiteral("_EXPORT")))
        ExportGrid(GridViewExport(grdData), windowTitle());
}

void TfrmF_CouponList::btnSaveStyleClick()
{
    // Saving and designing a style share the one right, VIW_T_L_COUPON_TYPE_STYLE.
    if (allowed(QStringLiteral("_STYLE")))
        SaveStyleNow(grdData, ModName);
}

void TfrmF_CouponList::btnSetStyleClick()
{
    if (allowed(QStringLiteral("_STYLE")))
        DesignGridStyle(grdData, ModName);
}

void TfrmF_CouponList::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // Shown in a page of the main window, the page goes with the list.
    if (Tag() != 0)
        platform::PostMessage(Tag(), UM_MAINCMD, 1, 1);
}
