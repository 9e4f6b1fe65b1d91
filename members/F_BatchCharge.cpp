/*
 * Lists the members of one level, lets the operator tick some and charges each of them with a call
 * of its own. The find handler fills the list; the OK handler checks the input, copies the ticked
 * members, makes the calls one after another and sorts the outcomes into a tally. The argument bag
 * SysSQLArgs is shared: the common values are set once per run and the member's ID before each
 * call. After the run the list is queried again and the tally shown.
 */
#include "members/F_BatchCharge.h"

#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "dictionary/DDPackage.h"
#include "dictionary/GridStyle.h"
#include "dictionary/SysSQL.h"
#include "dictionary/SysSQLCheck.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/ComboUtils.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LinkState.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyBoxes.h"
#include "foundation/Rights.h"
#include "members/BatchChargeText.h"
#include "platform/MemDataSet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using platform::MemDataSet;

namespace {

// The grid's package is created, and its style saved, refreshed and applied, under this one name,
// so these uses have to agree.
const QString kModule = QStringLiteral("VIW_T_L_CLIENT_BATCH_CHARGE");

QPushButton *batchChargeButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

qint64 batchChargeWhole(const platform::Value &v)
{
    // Null, NaN and infinity count as 0, since llround has no defined result for values that are
    // not finite. Other values go to the nearest whole number, so a SEL of 1.0 compares equal to 1
    // in tickedRows.
    if (v.isNull())
        return 0;
    const double d = v.toDouble();
    return std::isfinite(d) ? std::llround(d) : 0;
}

} // namespace

TfrmF_BatchCharge::TfrmF_BatchCharge(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_BatchCharge"));
    setWindowTitle(QStringLiteral("批量充值"));
    // The controls have to exist before the next steps, which fill the level list and tie the
    // package to the grid.
    buildControls();
    InitFormControls(this);
    FillComboBySQL(
        QStringLiteral("select * from T_L_CLIENTLEVEL"), QStringLiteral("ID"), QStringLiteral("NAME"), true, cbxTYPE);
    cbxTYPE->setCurrentIndex(0);
    pData = CreateGridPkg(this, kModule, grdData);
    SetSelEditable(grdData);
    resize(860, 540);
}

TfrmF_BatchCharge::~TfrmF_BatchCharge() = default;

void TfrmF_BatchCharge::buildControls()
{
    auto *top = new QHBoxLayout;
    cbxTYPE = new QComboBox(this);
    cbxTYPE->setObjectName(QStringLiteral("cbxTYPE"));
    cbxTYPE->setMinimumWidth(160);
    btnFind = batchChargeButton(QStringLiteral("查询"), "btnFind", this);
    top->addWidget(new QLabel(QStringLiteral("会员级别："), this));
    top->addWidget(cbxTYPE);
    top->addWidget(btnFind);
    top->addStretch(1);

    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setMultiSelect(true);
    grdData->setIndicatorWidth(30);

    cbxPAYTYPE = new QComboBox(this);
    cbxPAYTYPE->setObjectName(QStringLiteral("cbxPAYTYPE"));
    // The first entry is empty and is the one shown at the start. The OK handler refuses an empty
    // payment type, so the operator has to choose one for the first run.
    cbxPAYTYPE->addItems({QString(), QStringLiteral("现金"), QStringLiteral("银行卡"), QStringLiteral("微信"),
        QStringLiteral("支付宝"), QStringLiteral("其它")});
    edtAMT = new controls::NumberEdit(this);
    edtAMT->setObjectName(QStringLiteral("edtAMT"));
    edtAMT->setIntegerOnly(true);
    edtAMT->setDisplayFormat(QStringLiteral("0"));
    edtAMT->setMaximumWidth(100);
    GuardMoneyBox(edtAMT);
    edtREMARK = new QLineEdit(QStringLiteral("会员批量充值"), this);
    edtREMARK->setObjectName(QStringLiteral("edtREMARK"));
    btnSelAll = batchChargeButton(QStringLiteral("全选"), "btnSelAll", this);
    btnSelNotAll = batchChargeButton(QStringLiteral("全不选"), "btnSelNotAll", this);
    btnOK = batchChargeButton(QStringLiteral("确定(&0)"), "btnOK", this);
    btnCancel = batchChargeButton(QStringLiteral("取消(&C)"), "btnCancel", this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("充值方式："), this));
    bottom->addWidget(cbxPAYTYPE);
    bottom->addWidget(new QLabel(QStringLiteral("充值金额："), this));
    bottom->addWidget(edtAMT);
    bottom->addWidget(new QLabel(QStringLiteral("备注："), this));
    bottom->addWidget(edtREMARK, 1);
    for (QPushButton *b : {btnSelAll, btnSelNotAll, btnOK, btnCancel})
        bottom->addWidget(b);
    proCharge = new QProgressBar(this);
    proCharge->setObjectName(QStringLiteral("proCharge"));
    proCharge->setValue(0);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdData, 1);
    layout->addLayout(bottom);
    layout->addWidget(proCharge);

    connect(btnFind, &QPushButton::clicked, this, &TfrmF_BatchCharge::btnFindClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_BatchCharge::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    // Writes the same mark that tickedRows looks for: 1 is ticked, and 0 is not.
    connect(btnSelAll, &QPushButton::clicked, this, [this] { SetAllSel(pData, 1); });
    connect(btnSelNotAll, &QPushButton::clicked, this, [this] { SetAllSel(pData, 0); });
}

void TfrmF_BatchCharge::btnFindClick()
{
    QString level;
    GetComboCode(cbxTYPE, level);
    // Without the shop-rights function an operator keeps to his own shop's members. A probe
    // without an answer lists no one: a narrowed list would be charged as the whole level.
    const QueryTimeoutNotice notice;
    // A super user needs no probe and is treated as if the function were present, which leaves the
    // list unnarrowed by shop.
    const ProbeResult shopRights
        = IsSuperUser() ? ProbeResult::Present : ProbeObject(QryPkg, QStringLiteral("FUN_GETSHOPPRI"));
    if (shopRights == ProbeResult::Failed) {
        // Empties the list of an earlier search, so that its rows cannot be ticked and charged as
        // if they answered this one.
        pData->qry->clear();
        pData->qry->close();
        // When the timeout notice already speaks for this failure, a second box would only repeat
        // it.
        if (!QueryTimeoutNotice::speaksFor(QryPkg->LastFailure()))
            ShowError(ReadFailText(*QryPkg), ErrorCaption);
        return;
    }
    // Failed has returned above, so two cases remain: Absent limits the list to the operator's own
    // shop, and Present does not.
    const bool ownShopOnly = shopRights == ProbeResult::Absent;
    const QString sql = BatchChargeListSql(level, ownShopOnly, AppInfo->GetString(BagKey::T_L_SHOP_ID));
    pData->DBSQL(sql, LastErrMsg);
}

QList<int> TfrmF_BatchCharge::tickedRows() const
{
    QList<int> rows;
    const MemDataSet *ds = pData->qry;
    // A closed data set or one without a SEL field gives -1, which keeps the loop from starting,
    // so the caller gets an empty list. The returned numbers are row positions and hold only until
    // the list is queried again.
    const int sel = ds->isActive() ? ds->findField(QStringLiteral("SEL")) : -1;
    for (int row = 0; sel >= 0 && row < ds->recordCount(); ++row)
        if (batchChargeWhole(ds->valueAt(row, sel)) == 1)
            rows << row;
    return rows;
}

void TfrmF_BatchCharge::btnOKClick()
{
    MemDataSet *ds = pData->qry;
    // Stores an edit still in progress before the ticks are read, so that the tick set last is
    // counted too.
    if (ds->isActive() && ds->state() != platform::DataSetState::Browse)
        ds->post();
    const QString payType = cbxPAYTYPE->currentText().trimmed();
    if (payType.isEmpty()) {
        ShowWarn(QStringLiteral("请选择支付方式！"), TipCaption);
        cbxPAYTYPE->setFocus();
        return;
    }
    if (!TakeMoneyBoxes({edtAMT}))
        return;
    // The amount is held in fen, a hundredth of a yuan. For 50 yuan that is 5000, and the
    // whole-number division (5000 + 99) / 100 further down gives 50 again for the call.
    Fen amount = 0;
    if (!TextToFen(edtAMT->text(), &amount) || amount <= 0) {
        ShowWarn(QStringLiteral("请输入正确的充值金额！"), TipCaption);
        edtAMT->setFocus();
        return;
    }
    // Ticks are collected after the payment checks and before the question, so the number of
    // members the operator confirms is the number of calls made.
    const QList<int> ticked = tickedRows();
    if (ticked.isEmpty()) {
        ShowWarn(QStringLiteral("未选中任何会员！"), TipCaption);
        return;
    }
    if (!AskOkCancel(BatchChargeQuestion(int(ticked.size()), payType, amount), TipCaption))
        return;
    // The bag is shared with other catalogued calls, so leftovers of an earlier one are removed
    // first. The values set here stay the same for the whole run.
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("PAYTYPE"), payType);
    // The box takes whole yuan only; the amount sent is the one the question showed.
    SysSQLArgs->Insert(QStringLiteral("AMT"), (amount + 99) / 100);
    SysSQLArgs->Insert(QStringLiteral("REMARK"), edtREMARK->text());
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_USR_BATCH_CHARGE"));
    // One step per ticked member: with 3 ticked the bar runs from 0 to 3.
    proCharge->setMaximum(int(ticked.size()));
    proCharge->setValue(0);
    // Holds back repainting of the grid during the run. It must be switched on again after the
    // loop, or the grid would stay frozen.
    grdData->setUpdatesEnabled(false);
    const int idCol = ds->findField(QStringLiteral("ID"));
    const int codeCol = ds->findField(QStringLiteral("CODE"));
    // The rows are read before the first call: the catalogued call runs on QryPkg, never
    // on the list, but the list is what is charged.
    QList<QPair<QString, QString>> members;
    for (int row : ticked)
        members.append({ds->valueAt(row, idCol).toString(),
            codeCol >= 0 ? ds->valueAt(row, codeCol).toString() : ds->valueAt(row, idCol).toString()});
    BatchChargeTally tally;
    // A refused or failed member does not end the loop; the rest are still charged. The tally
    // keeps the codes of those not charged or not known, for the summary.
    for (const auto &[id, code] : members) {
        SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), id);
        // The bar moves before the call, so it counts the member being worked on, not only the
        // finished ones.
        proCharge->setValue(proCharge->value() + 1);
        const SysSQLCheck check = RunSysSQLChecked(*SysSQLArgs);
        showOutcome(check);
        // A call that failed or gave no row may have charged the member all the same.
        if (check.kind == SysSQLCheck::Done)
            ++tally.charged;
        else if (check.kind == SysSQLCheck::Refused)
            tally.refused << code;
        else
            tally.unknown << code;
    }
    grdData->setUpdatesEnabled(true);
    // Queries again with the level now chosen in the list. The summary does not depend on these
    // rows, as the tally holds its own copies of the codes.
    btnFindClick();
    ShowInfo(BatchChargeSummary(tally), TipCaption);
}

// One member's call, told as the catalogued call tells it, and then, when the member was
// not charged or it is not known, the run's own failure box.
void TfrmF_BatchCharge::showOutcome(const SysSQLCheck &check)
{
    switch (check.kind) {
    case SysSQLCheck::Done:
        if (!check.message.isEmpty())
            ShowInfo(check.message, TipCaption);
        return;
    case SysSQLCheck::Refused:
        ShowWarn(check.message, TipCaption);
        FocusSysSQLControl(this, check.control);
        // Leaves the switch, where Done returned from the method, so the closing failure box
        // follows the refusal's own message. A kind without a case here gets that box alone.
        break;
    case SysSQLCheck::Failed:
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        break;
    }
    ShowError(ReadFailMsg, QStringLiteral("错误"));
}

void TfrmF_BatchCharge::styleKey(int key)
{
    // FormKeyDown passes only F5 or F6: F5 saves the grid's present style, and F6 goes on to the
    // style dialog.
    if (key == Qt::Key_F5) {
        if (!SaveGridStyle(grdData, kModule))
            ShowError(LastErrMsg, QStringLiteral("错误"));
        return;
    }
    Params->Insert(BagKey::ModName, kModule);
    ShowModalByName(QStringLiteral("TfrmF_SetStyle"));
    // The dialog's result is read back from the shared Params. After an OK the stored style is
    // refreshed before it is applied, or the grid would be given the former one.
    if (Params->GetInteger(BagKey::ModalResult) == mrOk) {
        RefreshStylePkg(kModule);
        ApplyGridStyle(grdData, kModule, false, false);
    }
}

void TfrmF_BatchCharge::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    // The base handler goes first and receives Key by reference, so the test below sees whatever
    // it left there.
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    auto *w = qobject_cast<QWidget *>(sender);
    // The keys count only when they come from the grid or a widget inside it, as the focus may sit
    // in one of its children. A sender that is no widget gives a null pointer and is passed over.
    if ((Key == Qt::Key_F5 || Key == Qt::Key_F6) && w && (w == grdData || grdData->isAncestorOf(w))) {
        // Key is set to 0 to mark the press as handled, so its value is kept for styleKey first.
        const int key = Key;
        Key = 0;
        styleKey(key);
    }
}
