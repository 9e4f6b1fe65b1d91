#include "sales/F_JSCost.h"

#include "controls/GridView.h"
#include "controls/ImageBox.h"
#include "controls/LineEdit.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/GridExport.h"
#include "dictionary/GridStyle.h"
#include "dictionary/GridViewExport.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/ComboUtils.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LinkState.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "foundation/Rights.h"
#include "foundation/SqlText.h"
#include "foundation/WeiXinMsg.h"
#include "payments/CheckoutTails.h"
#include "payments/PaidFailure.h"
#include "payments/SmsNotice.h"
#include "platform/TimerClock.h"
#include "reports/ParvelReportStyle.h"
#include "sales/JSCostSql.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

using platform::MemDataSet;

namespace {

platform::TimerClock *g_jsCostClock = nullptr;
// Each board ticks under an id of its own, clear of the main window's timers, so that
// boards and the main window may share one clock.
int g_jsCostNextTimerId = 1000;

QString appText(QLatin1String key)
{
    return AppInfo->GetString(key);
}

} // namespace

void SetJSCostClock(platform::TimerClock *clock)
{
    g_jsCostClock = clock;
}

TfrmF_JSCost::TfrmF_JSCost(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , m_report(std::make_unique<TParvelReportStyle>())
    , m_ownClock(new platform::TimerClock(this))
    , m_timerId(g_jsCostNextTimerId++)
{
    setObjectName(QStringLiteral("frmF_JSCost"));
    ParamSelf.Insert(BagKey::SelfName, objectName());
    setWindowTitle(QStringLiteral("计时项目消费"));
    ModName = QStringLiteral("VIW_T_L_COST_JS_NOW");
    Params->Insert(BagKey::ModalType, QStringLiteral("JSCOST"));

    buildToolBar();
    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    grdData->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdData, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { pmGrid->popup(grdData->mapToGlobal(at)); });
    auto *body = new QHBoxLayout;
    body->addWidget(grdData, 1);
    body->addWidget(buildClientPanel());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(barTool);
    layout->addWidget(buildFilterBar());
    layout->addLayout(body, 1);
    resize(1000, 600);

    InitFormControls(this);
    pData = CreateGridPkg(this, ModName, grdData);
    pClient = new DBPkg(this);
    pClient->SetConn(SQLConn);
    BindGroupDataSource(pnlClient, pClient);
    BindDataFields(pnlClient);

    // The first load already reads the time from the clock the refresh will run on.
    m_clock = g_jsCostClock ? g_jsCostClock : m_ownClock;
    LoadData();
    fillItems();
    setClock(m_clock);
    PrintMod = QStringLiteral("VIW_PRINT_JSCOST");
    m_print.PrintMod = PrintMod;
    SetupBillPrint(this, m_print, *m_report);
    PrintMod = m_print.PrintMod;
    pPrint = m_print.pPrint.get();
    pPrintD = m_print.pPrintD.get();
}

TfrmF_JSCost::~TfrmF_JSCost()
{
    disconnect(m_rowChange);
    delete pData;
    delete pClient;
}

void TfrmF_JSCost::buildToolBar()
{
    barTool = new QToolBar(this);
    barTool->setObjectName(QStringLiteral("barTool"));
    barTool->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    auto action = [this](const char *name, const char *caption, auto slot, bool inMenu) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        barTool->addAction(a);
        if (inMenu)
            pmGrid->addAction(a);
        return a;
    };
    btnIn = action("btnIn", "进场消费[&I]", &TfrmF_JSCost::btnInClick, false);
    btnOut = action("btnOut", "出场结算[&O]", &TfrmF_JSCost::btnOutClick, false);
    btnExit = action(
        "btnExit", "退出[&Q]", [this] { close(); }, false);
    barTool->addSeparator();
    btnExport = action("btnExport", "导出[&E]", &TfrmF_JSCost::btnExportClick, false);
    btnDelete = action("btnDelete", "取消选中入场数据[&D]", &TfrmF_JSCost::btnDeleteClick, true);
    btnRemark = action("btnRemark", "添加备注[&R]", &TfrmF_JSCost::btnRemarkClick, true);
    btnChangeClient = action("btnChangeClient", "更换会员[&C]", &TfrmF_JSCost::btnChangeClientClick, true);
    btnChangeCardNo = action("btnChangeCardNo", "更换 手牌/桌台[&S]", &TfrmF_JSCost::btnChangeCardNoClick, true);
    btnChangeYWY = action("btnChangeYWY", "更换业务员[&Y]", &TfrmF_JSCost::btnChangeYWYClick, true);
}

QWidget *TfrmF_JSCost::buildFilterBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlFind"));
    auto edit = [bar](const char *name) {
        auto *e = new QLineEdit(bar);
        e->setObjectName(QLatin1String(name));
        // 120 pixels where the window has room, less on a narrow screen.
        e->setMinimumWidth(70);
        e->setMaximumWidth(120);
        return e;
    };
    edtCODE1 = edit("edtCODE1");
    edtNAME1 = edit("edtNAME1");
    cbxITEM = new QComboBox(bar);
    cbxITEM->setObjectName(QStringLiteral("cbxITEM"));
    cbxITEM->setMinimumWidth(100);
    edtCARDNO = edit("edtCARDNO");
    btnFind = new QPushButton(QStringLiteral("查询[&F]"), bar);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    // Enter searches from the card, name and item boxes only, not from wherever it is typed.
    btnFind->setAutoDefault(false);
    lblLoaded = new QLabel(bar);
    lblLoaded->setObjectName(QStringLiteral("lblLoaded"));

    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    const std::pair<const char *, QWidget *> boxes[]
        = {{"卡号：", edtCODE1}, {"姓名：", edtNAME1}, {"计时项目：", cbxITEM}, {"手牌/桌台：", edtCARDNO}};
    for (const auto &[caption, box] : boxes) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), bar));
        row->addWidget(box);
    }
    row->addWidget(btnFind);
    row->addStretch(1);
    row->addWidget(lblLoaded);
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_JSCost::btnFindClick);
    return bar;
}

QWidget *TfrmF_JSCost::buildClientPanel()
{
    pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    // 240 pixels beside the grid; narrower only where the window would not fit the screen.
    pnlClient->setMinimumWidth(180);
    pnlClient->setMaximumWidth(240);
    auto *picture = new controls::ImageBox(pnlClient);
    picture->setObjectName(QStringLiteral("imgPIC"));
    picture->setFixedHeight(160);
    auto *column = new QVBoxLayout(pnlClient);
    column->addWidget(picture);
    auto *rows = new QFormLayout;
    column->addLayout(rows);
    column->addStretch(1);
    const std::pair<const char *, const char *> fields[]
        = {{"edtCODE", "卡号："}, {"edtNAME", "姓名："}, {"edtT_L_CLIENTLEVEL_NAME", "会员等级："}, {"edtJF", "积分："},
            {"edtAMT", "余额："}, {"edtT_L_SHOP_NAME", "所属门店："}};
    for (const auto &[name, caption] : fields) {
        auto *e = new controls::LineEdit(pnlClient);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        rows->addRow(QString::fromUtf8(caption), e);
    }
    return pnlClient;
}

void TfrmF_JSCost::fillItems()
{
    FillComboBySQL(QStringLiteral("SELECT ID,CODE,NAME FROM T_L_GOODS_JS"), QStringLiteral("ID"),
        QStringLiteral("NAME"), true, cbxITEM);
}

void TfrmF_JSCost::setClock(platform::TimerClock *clock)
{
    if (m_clock) {
        m_clock->stop(m_timerId);
        disconnect(m_clock, &platform::TimerClock::tick, this, &TfrmF_JSCost::onTick);
    }
    m_clock = clock ? clock : m_ownClock;
    connect(m_clock, &platform::TimerClock::tick, this, &TfrmF_JSCost::onTick);
    m_clock->start(m_timerId, RefreshMs);
}

void TfrmF_JSCost::onTick(int id)
{
    if (id == m_timerId)
        loadBoard();
}

void TfrmF_JSCost::LoadData()
{
    const QueryTimeoutNotice notice;
    loadBoard();
}

void TfrmF_JSCost::loadBoard()
{
    disconnect(m_rowChange);
    QString itemId;
    GetComboCode(cbxITEM, itemId);
    const JSCostFilter filter {edtCODE1->text(), edtNAME1->text(), itemId, edtCARDNO->text()};
    // A failed reload empties the board (no stale visit can be checked out); the time of the
    // last good load stays.
    m_boardUnread = !pData->DBSQL(JSCostBoardSQL(appText(BagKey::T_L_SHOP_ID), filter), LastErrMsg);
    if (!m_boardUnread)
        lblLoaded->setText(
            QStringLiteral("金额计算时间：") + m_clock->now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    m_rowChange = connect(pData->qry, &MemDataSet::currentChanged, this, &TfrmF_JSCost::pDataAfterScroll);
    pDataAfterScroll();
}

void TfrmF_JSCost::pDataAfterScroll()
{
    pClient->qry->close();
    m_clientRead = true;
    if (hasRow())
        readClient();
}

bool TfrmF_JSCost::readClient()
{
    m_clientRead = pClient->DBSQL(
        QStringLiteral("select * from T_L_CLIENT where ID=") + QuotedStr(rowText("T_L_CLIENT_ID")), LastErrMsg);
    return m_clientRead;
}

bool TfrmF_JSCost::hasRow() const
{
    return pData->IsNotNull();
}

QString TfrmF_JSCost::rowText(const char *field) const
{
    return pData->GetStr(QLatin1String(field));
}

QString TfrmF_JSCost::cardDialog()
{
    return AccOpt->GetInteger(QStringLiteral("JSCostPass")) == 1 ? QStringLiteral("TfrmF_CardInputPass")
                                                                 : QStringLiteral("TfrmF_CardInput");
}

bool TfrmF_JSCost::runVisitStatement(const QString &sql)
{
    if (QryPkg->doSQL(sql, LastErrMsg))
        return true;
    // A statement refused or cut off for the lost link is told in the link's words on either
    // route; ErrorLog.txt keeps the application server's transport words beside them, as the
    // direct back end logs its driver's. A lost-link box the data layer showed for the call is
    // the press's box.
    if (QryPkg->LastFailure() == platform::CallFailure::LinkBroken) {
        const QString linkText = LinkDownText(QryPkg->Conn);
        if (QryPkg->Conn && QryPkg->Conn->tag() == 0)
            AddLogLine(ErrorLogFile, linkText + QLatin1Char(' ') + LastErrMsg);
        LastErrMsg = linkText;
        if (QryPkg->LastCallToldLoss())
            return false;
    }
    ShowError(LastErrMsg, ErrorCaption);
    return false;
}

void TfrmF_JSCost::btnInClick()
{
    // A check-in whose answer was lost may have opened the visit all the same: it is looked
    // up before the pickers, and inserted, when it must, under its own ID.
    if (!m_keptIn.pressGoesOn([this](const QString &) { LoadData(); }))
        return;
    if (!ShowModalByName(QStringLiteral("TfrmF_SelGoods_JS")) || Params->GetInteger(BagKey::ModalResult) != 1)
        return;
    JSCostCheckIn visit;
    visit.itemId = Params->GetString(QStringLiteral("T_L_GOODS_JS_ID"));
    visit.salesmanId = Params->GetString(QStringLiteral("T_L_YEWUYUAN_ID"));
    visit.salesmanName = Params->GetString(QStringLiteral("T_L_YEWUYUAN_NAME"));
    visit.cardNo = Params->GetString(QStringLiteral("CARDNO"));
    if (!ShowModalByName(cardDialog()) || Params->GetInteger(BagKey::ModalResult) != 1)
        return;
    visit.clientId = Params->GetString(QStringLiteral("T_L_CLIENT_ID"));
    visit.userId = appText(BagKey::UserID);
    visit.shopId = appText(BagKey::T_L_SHOP_ID);
    // The kept bill names the member by his card, not by the tag handed to the customer.
    QString memberCard;
    if (!ReadVisitMemberCard(visit.clientId, memberCard)) {
        ShowReadFailure(*QryPkg);
        return;
    }
    KeptBillFace face;
    face.clientId = visit.clientId;
    face.cardNo = memberCard;
    face.shopId = visit.shopId;
    face.booked = {visit.itemId, visit.salesmanId};
    m_keptIn.forgetUnless(face);
    QString fresh;
    NewOrderedID(fresh);
    visit.id = m_keptIn.idOr(fresh);
    // A refused insert must not look like a check-in: the customer would leave with a tag
    // the board does not know. The board shows what the database holds now.
    if (!runVisitStatement(JSCostCheckInSQL(visit))) {
        m_keptIn.keep(visit.id, {}, face);
        LoadData();
        return;
    }
    m_keptIn.drop();
    LoadData();
    ShowInfo(QStringLiteral("会员成功进场！"), TipCaption);
}

void TfrmF_JSCost::btnOutClick()
{
    // An empty board whose load failed is no board without visits: the press says so and loads
    // it again, for the operator to choose the visit on it.
    if (!hasRow() && m_boardUnread) {
        ShowReadFailure(*pData);
        LoadData();
        return;
    }
    if (!hasRow())
        return;
    const QString visitId = rowText("ID");
    // A check-out whose save failed may have closed the visit all the same: it is looked up
    // first, and settled, when it must, under its own ID.
    if (!m_keptOut.pressGoesOn(visitId, [this](const QString &id) { afterCheckOut(id, m_keptPresses.take(id).code); }))
        return;
    // The charge and its moment are those of the row as last loaded; when a wallet took the
    // money of a kept press, those of that press, whatever the board shows since.
    JSCostCheckOut visit;
    visit.visitId = visitId;
    visit.cost = pData->qry->value(QStringLiteral("COST")).toDouble();
    visit.nowDate = pData->qry->value(QStringLiteral("NOWDATE")).toDateTime();
    if (m_keptOut.reusesResult(visitId)) {
        const JSCostCheckOut &kept = m_keptPresses.value(visitId).visit;
        visit.cost = kept.cost;
        visit.nowDate = kept.nowDate;
    }
    if (!std::isfinite(visit.cost) || visit.cost <= 0) {
        ShowWarn(QStringLiteral("待结算金额必须大于0，不能出场，您可以右键取消进场！"), TipCaption);
        return;
    }
    // A member whose read got no answer, or is out of reach with the link down, is read again:
    // a failed read is never "no such member".
    if ((!m_clientRead || LinkDown(pClient->Conn)) && !readClient()) {
        ShowReadFailure(*pClient);
        return;
    }
    if (pClient->IsNull()) {
        ShowWarn(QStringLiteral("会员信息不存在！"), TipCaption);
        return;
    }
    visit.clientId = pClient->GetStr(QStringLiteral("ID"));
    visit.shopId = appText(BagKey::T_L_SHOP_ID);
    visit.userId = appText(BagKey::UserID);
    const QString code = pClient->GetStr(QStringLiteral("CODE"));
    const QString name = pClient->GetStr(QStringLiteral("NAME"));

    // A probe that cannot be read offers no wallet; the save asks it again.
    const bool takesTrade = ColumnExists(QStringLiteral("PRO_SAVECOSTJS"), QStringLiteral("@TRADENO"));
    const auto runCheckout = [&](CheckoutResult &r) {
        Params->Insert(BagKey::ClientID, visit.clientId);
        Params->Insert(QStringLiteral("ClientCode"), code);
        Params->Insert(BagKey::ClientName, name);
        Params->Insert(
            QStringLiteral("JF"), QVariant::fromValue<qlonglong>(pClient->qry->value(QStringLiteral("JF")).toInt()));
        Params->Insert(QStringLiteral("AMT"), pClient->GetFloat(QStringLiteral("AMT")));
        Params->Insert(QStringLiteral("ClientPassword"), pClient->GetStr(QStringLiteral("Password")));
        Params->Insert(QStringLiteral("CostAmt"), visit.cost);
        Params->Insert(QStringLiteral("CallType"), QStringLiteral("JSXF"));
        Params->Insert(QStringLiteral("Title"),
            QStringLiteral("【业务：") + windowTitle() + QStringLiteral(" | 会员：") + name + QStringLiteral("】"));
        // The visit's procedure has no relay amount: the checkout offers no relay.
        TellCheckoutTenders(*Params, takesTrade, false);
        if (!ShowModalByName(QStringLiteral("TfrmF_CostCash_Sale")) || Params->GetInteger(BagKey::ModalResult) != 1)
            return false;
        r = CheckoutResult::readFrom(*Params);
        return true;
    };
    const KeptBillFace face {visit.clientId, visit.shopId, YuanToFen(visit.cost), {}, {}, {}};
    CheckoutResult paid;
    if (!m_keptOut.checkout(visitId, face, runCheckout, paid))
        return;

    TailProbes probes;
    if (!ProbeCheckoutTails(QStringLiteral("PRO_SAVECOSTJS"), &probes, LastErrMsg, false)
        || !QryPkg->doSQL(JSCostSaveExec(visit, paid, probes), LastErrMsg)) {
        m_keptOut.keepBeside(visitId, paid, face);
        m_keptPresses.insert(visitId, CheckOutPress {visit, code});
        ShowSaveFailure(QStringLiteral("消费失败，请联系管理员！"), ErrorCaption, paid, LastErrMsg);
        return;
    }
    m_keptOut.drop(visitId);
    m_keptPresses.remove(visitId);
    ShowInfo(QStringLiteral("恭喜，消费成功！"), TipCaption);
    afterCheckOut(visitId, code);
}

void TfrmF_JSCost::afterCheckOut(const QString &visitId, const QString &code)
{
    AddOpLog(OpLogBusiness,
        QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作，会员卡号为：[") + code
            + QStringLiteral("]"));
    LoadData();
    AutoPrintBill(visitId, PrintMod, *m_report, m_print);
    SendNoticeSms(visitId, PrintMod);
    SendWeiXinMsg(QStringLiteral("JSXF"),
        QStringLiteral("select * from VIW_PRINT_JSCOST where ISNULL(OPENID,'')<>'' and ID=") + QuotedStr(visitId));
}

void TfrmF_JSCost::btnExportClick()
{
    ExportGrid(GridViewExport(grdData), windowTitle());
}

void TfrmF_JSCost::btnDeleteClick()
{
    // Rights data may hold the cancel right under either code: a refusal under either stops it.
    const QString user = appText(BagKey::UserID);
    if (!HasRight(user, QStringLiteral("TfrmF_CostJS_DELETE"))
        || !HasRight(user, QStringLiteral("TfrmF_JSCost_DELETE"))) {
        ShowWarn(QString::fromUtf8(NoOperationRightMsg), TipCaption);
        return;
    }
    if (!hasRow() || !AskYesNo(QStringLiteral("确定要取消入场操作？")))
        return;
    // Only a visit still open is removed: one closed at another station meanwhile stays.
    if (!runVisitStatement(QStringLiteral("delete from T_L_COST_JS where ID=") + QuotedStr(rowText("ID"))
            + QStringLiteral(" and ISNULL(ENDDATE,'')=''")))
        return;
    LoadData();
    ShowInfo(QStringLiteral("操作成功！"), TipCaption);
}

void TfrmF_JSCost::btnRemarkClick()
{
    if (!hasRow())
        return;
    const QString id = rowText("ID");
    Params->Insert(QStringLiteral("Caption"), QStringLiteral("输入"));
    Params->Insert(QStringLiteral("Lbl"), QStringLiteral("请输入备注"));
    Params->Insert(QStringLiteral("bNumber"), false);
    Params->Insert(QStringLiteral("bInteger"), false);
    Params->Insert(QStringLiteral("Text"), rowText("REMARK"));
    Params->Insert(QStringLiteral("MustInput"), false);
    if (!ShowModalByName(QStringLiteral("TfrmF_Input")) || Params->GetInteger(BagKey::ModalResult) != 1)
        return;
    if (runVisitStatement(QStringLiteral("update T_L_COST_JS set REMARK=")
            + QuotedStr(Params->GetString(QStringLiteral("Text"))) + QStringLiteral(" where ID=") + QuotedStr(id)))
        LoadData();
}

void TfrmF_JSCost::btnChangeClientClick()
{
    if (!hasRow())
        return;
    const QString id = rowText("ID");
    if (!ShowModalByName(cardDialog()) || Params->GetInteger(BagKey::ModalResult) != 1)
        return;
    if (!runVisitStatement(QStringLiteral("update T_L_COST_JS set T_L_CLIENT_ID=")
            + QuotedStr(Params->GetString(QStringLiteral("T_L_CLIENT_ID"))) + QStringLiteral(" where ID=")
            + QuotedStr(id)))
        return;
    LoadData();
    ShowInfo(QStringLiteral("更新计时消费会员成功！"), TipCaption);
}

void TfrmF_JSCost::btnChangeCardNoClick()
{
    if (!hasRow())
        return;
    const QString id = rowText("ID");
    Params->Insert(QStringLiteral("CARDNO"), rowText("CARDNO"));
    if (!ShowModalByName(QStringLiteral("TfrmF_ChangeCardNo")) || Params->GetInteger(BagKey::ModalResult) != 1)
        return;
    if (runVisitStatement(QStringLiteral("UPDATE T_L_COST_JS SET CARDNO=")
            + QuotedStr(Params->GetString(QStringLiteral("CARDNO"))) + QStringLiteral(" where ID=") + QuotedStr(id)))
        LoadData();
}

void TfrmF_JSCost::btnChangeYWYClick()
{
    if (!hasRow())
        return;
    const QString id = rowText("ID");
    Params->Insert(QStringLiteral("T_L_YEWUYUAN_ID"), rowText("T_L_YEWUYUAN_ID"));
    Params->Insert(QStringLiteral("T_L_YEWUYUAN_NAME"), rowText("T_L_YEWUYUAN_NAME"));
    if (!ShowModalByName(QStringLiteral("TfrmF_ChangeYeWuYuan")) || Params->GetInteger(BagKey::ModalResult) != 1)
        return;
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("ID"), id);
    SysSQLArgs->Insert(QStringLiteral("T_L_YEWUYUAN_ID"), Params->GetString(QStringLiteral("T_L_YEWUYUAN_ID")));
    SysSQLArgs->Insert(QStringLiteral("T_L_YEWUYUAN_NAME"), Params->GetString(QStringLiteral("T_L_YEWUYUAN_NAME")));
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_USR_UPDATE_JS_YEWUYUAN"));
    if (RunSysSQLCheck(this, *SysSQLArgs, false))
        LoadData();
}

void TfrmF_JSCost::btnFindClick()
{
    LoadData();
}

void TfrmF_JSCost::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    m_clock->stop(m_timerId);
}

void TfrmF_JSCost::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    if (enter && (sender == edtCODE1 || sender == edtNAME1 || sender == cbxITEM)) {
        Key = 0;
        btnFindClick();
    }
}
