/*
 * Builds the dialog that inserts or updates one coupon type. The constructor lays out the boxes,
 * takes SelID from Params and, when it is not empty, lets loadType fill the boxes from the stored
 * row. The three radio buttons drive SetValidity, which keeps just the chosen mode's boxes enabled
 * and filled. On OK the boxes are read once into a CouponTypeValues, which passes the rule check,
 * the name check and, for an edit, the issued-count check before an insert or update is run. The
 * queries here share QryPkg, so a result has to be read before the next statement replaces it.
 */
#include "payments/F_T_L_COUPON_TYPE.h"

#include "controls/DateEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using platform::Value;

namespace {

// {券号} and {有效期} stay in the saved text as they stand; nothing in this dialog replaces them. Keep
// {券号} when rewording the default, because the memo's tooltip tells the user that a text without
// it cannot be sent.
const QString DefaultMsg = QStringLiteral("尊敬的会员:恭喜您获得电子抵用券1张，券号{券号}，{有效期}。详情咨询电话：");

// A whole-number box of at most 8 digits.
controls::NumberEdit *WholeBox(QWidget *parent, const char *name)
{
    auto *box = new controls::NumberEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setIntegerOnly(true);
    box->setMaxLength(8);
    box->setDisplayFormat(QStringLiteral("0"));
    return box;
}

// An empty box counts as 0, so a limit that was cleared and one typed as 0 look the same to the
// rule check and to the SQL.
double NumberOf(const controls::NumberEdit *box)
{
    const Value v = box->value();
    return v.hasValue() ? v.toDouble() : 0.0;
}

// An empty box gives a null QDate, so whoever uses the result has to test isValid() before
// treating it as a day.
QDate DateOf(const controls::DateEdit *box)
{
    const Value v = box->value();
    return v.hasValue() ? v.toDate() : QDate();
}

} // namespace

TfrmF_T_L_COUPON_TYPE::TfrmF_T_L_COUPON_TYPE(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_T_L_COUPON_TYPE"));
    setWindowTitle(QStringLiteral("制作电子券"));

    edtNAME = new QLineEdit(this);
    edtNAME->setObjectName(QStringLiteral("edtNAME"));
    edtAMT = WholeBox(this, "edtAMT");
    edtQTY = WholeBox(this, "edtQTY");
    // The quantity is not offered to the user: a new type takes this value, which just fits the
    // eight digits WholeBox allows, and loadType replaces it with the stored one when editing.
    edtQTY->setValue(Value(10000000));
    edtQTY->hide();
    edtDAYGETLIMIT = WholeBox(this, "edtDAYGETLIMIT");
    edtDAYUSELIMIT = WholeBox(this, "edtDAYUSELIMIT");
    edtGETLIMIT = WholeBox(this, "edtGETLIMIT");
    edtAMTLIMIT = WholeBox(this, "edtAMTLIMIT");
    // edtQTY is left out because 0 would wipe the quantity set above.
    for (controls::NumberEdit *box : {edtAMT, edtDAYGETLIMIT, edtDAYUSELIMIT, edtGETLIMIT, edtAMTLIMIT})
        box->setValue(Value(0));
    auto *boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("电子券名称："), edtNAME);
    boxes->addRow(QStringLiteral("券金额："), edtAMT);
    boxes->addRow(QStringLiteral("单人单日限领："), edtDAYGETLIMIT);
    boxes->addRow(QStringLiteral("单人单日限用："), edtDAYUSELIMIT);
    boxes->addRow(QStringLiteral("单人限领："), edtGETLIMIT);
    boxes->addRow(QStringLiteral("最低消费额："), edtAMTLIMIT);

    // The group box is the parent of all three radio buttons, and that shared parent is what makes
    // them exclude one another.
    auto *validity = new QGroupBox(QStringLiteral("有效期"), this);
    rdb1 = new QRadioButton(QStringLiteral("永久有效"), validity);
    rdb1->setObjectName(QStringLiteral("rdb1"));
    rdb2 = new QRadioButton(QStringLiteral("从"), validity);
    rdb2->setObjectName(QStringLiteral("rdb2"));
    rdb3 = new QRadioButton(QStringLiteral("从下发之日起"), validity);
    rdb3->setObjectName(QStringLiteral("rdb3"));
    edtBEGINDATE = new controls::DateEdit(validity);
    edtBEGINDATE->setObjectName(QStringLiteral("edtBEGINDATE"));
    edtENDDATE = new controls::DateEdit(validity);
    edtENDDATE->setObjectName(QStringLiteral("edtENDDATE"));
    edtINCDAY = WholeBox(validity, "edtINCDAY");
    auto *grid = new QGridLayout(validity);
    grid->addWidget(rdb1, 0, 0);
    grid->addWidget(rdb2, 1, 0);
    grid->addWidget(edtBEGINDATE, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), validity), 1, 2);
    grid->addWidget(edtENDDATE, 1, 3);
    grid->addWidget(rdb3, 2, 0);
    grid->addWidget(edtINCDAY, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("天内有效"), validity), 2, 2, 1, 2);

    mmoMSG = new QPlainTextEdit(DefaultMsg, this);
    mmoMSG->setObjectName(QStringLiteral("mmoMSG"));
    mmoMSG->setToolTip(QStringLiteral("内容需包含{券号}，否则内容无法发送"));
    mmoMSG->setMaximumHeight(90);

    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(validity);
    layout->addWidget(new QLabel(QStringLiteral("发送内容："), this));
    layout->addWidget(mmoMSG);
    layout->addLayout(buttons);

    // A change of mode fires toggled twice, once for the button going off and once for the one
    // coming on. Acting on the second alone runs SetValidity once, with the new mode.
    connect(rdb1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetValidity(CouponValidity::Forever);
    });
    connect(rdb2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetValidity(CouponValidity::DateRange);
    });
    connect(rdb3, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetValidity(CouponValidity::DaysFromIssue);
    });
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_T_L_COUPON_TYPE::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    SetDialogBorder(this);
    InitFormControls(this);
    SelID = Params->GetString(BagKey::SelID);
    // This start state must come before loadType. For a stored type that is valid for ever,
    // loadType checks rdb1 again, which emits no signal because nothing changes, so the boxes keep
    // the state set here.
    rdb1->setChecked(true);
    SetValidity(CouponValidity::Forever);
    if (!SelID.isEmpty())
        loadType();
}

// Fills the boxes from the row SelID. When the query fails or finds no row, the constructor's
// defaults stay in place.
void TfrmF_T_L_COUPON_TYPE::loadType()
{
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_L_COUPON_TYPE where ID=") + QuotedStr(SelID), LastErrMsg)
        || QryPkg->qry->isEmpty())
        return;
    platform::MemDataSet *row = QryPkg->qry;
    edtNAME->setText(QryPkg->GetStr(QStringLiteral("NAME")));
    const struct
    {
        controls::NumberEdit *box;
        const char *field;
    } numbers[] = {{edtAMT, "AMT"}, {edtQTY, "QTY"}, {edtDAYGETLIMIT, "DAYGETLIMIT"}, {edtDAYUSELIMIT, "DAYUSELIMIT"},
        {edtGETLIMIT, "GETLIMIT"}, {edtAMTLIMIT, "AMTLIMIT"}};
    for (const auto &n : numbers)
        n.box->setValue(row->value(QLatin1String(n.field)));
    mmoMSG->setPlainText(QryPkg->GetStr(QStringLiteral("MSG")));
    const Value begin = row->value(QStringLiteral("BEGINDATE"));
    const Value end = row->value(QStringLiteral("ENDDATE"));
    const Value days = row->value(QStringLiteral("INCDAY"));
    // A TIMELIMIT that is neither a date range nor days from issue is shown as valid for ever. In
    // the other two cases checking the button comes first, because its signal runs SetValidity,
    // which enables the mode's boxes and empties the rest before the stored values go in.
    switch (CouponValidity(QryPkg->GetInt(QStringLiteral("TIMELIMIT")))) {
    case CouponValidity::DateRange:
        rdb2->setChecked(true);
        edtBEGINDATE->setValue(begin);
        edtENDDATE->setValue(end);
        break;
    case CouponValidity::DaysFromIssue:
        rdb3->setChecked(true);
        edtINCDAY->setValue(days);
        break;
    default:
        rdb1->setChecked(true);
        break;
    }
}

// Boxes of the modes not chosen are emptied as well as disabled, so Values() cannot pick up
// leftovers. Going from a date range to days from issue, for example, clears both dates and
// enables edtINCDAY; going back clears the days, and the dates have to be entered again.
void TfrmF_T_L_COUPON_TYPE::SetValidity(CouponValidity mode)
{
    const bool range = mode == CouponValidity::DateRange;
    const bool days = mode == CouponValidity::DaysFromIssue;
    for (controls::DateEdit *date : {edtBEGINDATE, edtENDDATE}) {
        if (!range)
            date->clearValue();
        date->setEnabled(range);
    }
    if (!days)
        edtINCDAY->setValue(Value::null());
    edtINCDAY->setEnabled(days);
}

// Takes one snapshot of the boxes without checking it; CheckCouponType does that in btnOKClick.
// Since SetValidity empties unused boxes, a type valid for ever comes out with null dates and an
// incDay of 0.
CouponTypeValues TfrmF_T_L_COUPON_TYPE::Values() const
{
    CouponTypeValues v;
    v.name = edtNAME->text();
    v.amt = NumberOf(edtAMT);
    v.qty = NumberOf(edtQTY);
    v.dayGetLimit = NumberOf(edtDAYGETLIMIT);
    v.dayUseLimit = NumberOf(edtDAYUSELIMIT);
    v.getLimit = NumberOf(edtGETLIMIT);
    v.amtLimit = NumberOf(edtAMTLIMIT);
    v.validity = rdb1->isChecked() ? CouponValidity::Forever
        : rdb2->isChecked()        ? CouponValidity::DateRange
        : rdb3->isChecked()        ? CouponValidity::DaysFromIssue
                                   : CouponValidity::None;
    v.beginDate = DateOf(edtBEGINDATE);
    v.endDate = DateOf(edtENDDATE);
    v.incDay = NumberOf(edtINCDAY);
    v.msg = mmoMSG->toPlainText();
    return v;
}

// True means "do not save", not just "name found": a failed query also returns true after showing
// its error, so the caller can simply stop without a message of its own.
bool TfrmF_T_L_COUPON_TYPE::nameTaken(const QString &sql)
{
    if (!QryPkg->DBSQL(sql, LastErrMsg)) {
        ShowError(LastErrMsg, QStringLiteral("错误"));
        return true;
    }
    if (QryPkg->qry->isEmpty())
        return false;
    ShowWarn(QStringLiteral("该电子券名称已存在！"), TipCaption);
    edtNAME->setFocus();
    return true;
}

// Compares the quantity with the SENDCOUNT of the type being edited, so SelID must be set. An
// equal quantity passes: with 100 issued, 100 is accepted and 99 refused. As in nameTaken, a
// failed query shows its error and returns true to stop the save.
bool TfrmF_T_L_COUPON_TYPE::quantityBelowIssued(double qty)
{
    if (!QryPkg->DBSQL(
            QStringLiteral("select SENDCOUNT from VIW_T_L_COUPON_TYPE where ID=") + QuotedStr(SelID), LastErrMsg)) {
        ShowError(LastErrMsg, QStringLiteral("错误"));
        return true;
    }
    const int issued = QryPkg->GetInt(QStringLiteral("SENDCOUNT"));
    if (qty >= issued)
        return false;
    ShowWarn(QStringLiteral("当前数量不能小于已发数量，已发数量：") + QString::number(issued) + QStringLiteral("！"),
        TipCaption);
    edtQTY->setFocus();
    return true;
}

void TfrmF_T_L_COUPON_TYPE::btnOKClick()
{
    // A box still being typed in writes its number when it loses the focus.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // The checks and the SQL all work on this one snapshot, so what is saved is exactly what was
    // checked.
    const CouponTypeValues values = Values();
    const CouponTypeCheck check = CheckCouponType(values);
    if (!check.ok()) {
        ShowWarn(check.message, TipCaption);
        // The rule check names the faulty box by its object name, so the names set in the
        // constructor have to match those CheckCouponType uses.
        if (QWidget *control = findChild<QWidget *>(check.control))
            control->setFocus();
        return;
    }
    const QString name = QStringLiteral("select 1 from T_L_COUPON_TYPE where NAME=") + QuotedStr(values.name);
    const bool editing = !SelID.isEmpty();
    // An edit leaves its own row out of the name search, otherwise saving under an unchanged name
    // would count as a duplicate. The name is checked first and || stops there, so the user gets
    // one message at a time.
    if (editing) {
        if (nameTaken(name + QStringLiteral(" AND ID<>") + QuotedStr(SelID)) || quantityBelowIssued(values.qty))
            return;
    } else if (nameTaken(name)) {
        return;
    }
    const QString sql = editing ? CouponTypeUpdateSQL(values, SelID)
                                : CouponTypeInsertSQL(values, AppInfo->GetString(BagKey::UserID));
    QString error;
    // A failed save keeps the dialog open with the entries intact; mrOk is set after a successful
    // one alone, so the opener can rely on it.
    if (!QryPkg->doSQL(sql, error)) {
        ShowError(error, QStringLiteral("错误"));
        return;
    }
    ShowInfo(editing ? QStringLiteral("电子券修改成功！") : QStringLiteral("电子券创建成功！"), TipCaption);
    setModalResult(mrOk);
}

// Params outlives the window, so a SelID left in it would make the next opening edit this type
// instead of creating one.
void TfrmF_T_L_COUPON_TYPE::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    Params->Insert(BagKey::SelID, QString());
}
