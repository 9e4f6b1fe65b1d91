/*
 * Runs a named query into a read-only grid and hands one row's code back through the shared
 * parameter bag. The constructor builds the controls, binds pData to the grid and makes the first
 * search itself, so the caller must have filled SysSQLArgs before creating the form. The find
 * button and Enter in the search box both lead to Load; OK and a double click both lead to
 * btnOKClick. Cancel writes no CouponCode, so a caller has to test the modal result before reading
 * it.
 */
#include "payments/F_CouponClient.h"

#include "controls/GridView.h"
#include "dictionary/DDPackage.h"
#include "dictionary/GridStyle.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmF_CouponClient::TfrmF_CouponClient(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("可用电子券"));
    resize(640, 420);
    edtCoupon = new QLineEdit(this);
    edtCoupon->setObjectName(QStringLiteral("edtCoupon"));
    btnFind = new QPushButton(QStringLiteral("检索[&F]"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    // The grid's own indicator numbers the rows from 1, the current one bold and red.
    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With autoDefault on, Enter in a QDialog could press one of these buttons. Off, the key is
    // left to FormKeyDown, which searches.
    for (QPushButton *b : {btnFind, btnOK, btnCancel})
        b->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("券号："), this));
    top->addWidget(edtCoupon, 1);
    top->addWidget(btnFind);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdData, 1);
    layout->addLayout(bottom);

    InitFormControls(this);
    SetDialogBorder(this);
    // Has to come before the Load at the end of the constructor, which uses pData without a null
    // check.
    pData = CreateGridPkg(this, ModName, grdData);
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_CouponClient::Load);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_CouponClient::btnOKClick);
    connect(grdData->table(), &QTableView::doubleClicked, this, &TfrmF_CouponClient::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    Load();
}

TfrmF_CouponClient::~TfrmF_CouponClient()
{
    delete pData;
}

void TfrmF_CouponClient::Load()
{
    // The member key the caller put into the bag stays: every search is that member's.
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_USR_GET_COUPON_CANUSE"));
    SysSQLArgs->Insert(QStringLiteral("CODE"), edtCoupon->text());
    QString error;
    // A failed search closes the data set, so a row of an earlier search can't be picked;
    // btnOKClick then finds it inactive and warns.
    if (!OpenSysSQL(pData, *SysSQLArgs, error))
        pData->qry->close();
}

void TfrmF_CouponClient::btnOKClick()
{
    // The grid and the data set share the current row.
    const int codeCol = pData->qry->findField(QStringLiteral("CODE"));
    if (!pData->qry->isActive() || pData->qry->isEmpty() || pData->qry->recNo() < 0 || codeCol < 0) {
        ShowWarn(QStringLiteral("无可用电子券！"), QStringLiteral("提示"));
        return;
    }
    Params->Insert(QStringLiteral("CouponCode"), pData->qry->value(codeCol).toString());
    setModalResult(mrOk);
}

void TfrmF_CouponClient::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    // Key is a reference: the tests below see whatever the base form leaves in it, and each branch
    // sets it to 0 to mark the key as used.
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && sender == edtCoupon) {
        Key = 0;
        Load();
        return;
    }
    // The sender can be a widget inside the grid, such as its table, so descendants count as the
    // grid too.
    const bool inGrid = sender == grdData || grdData->isAncestorOf(qobject_cast<QWidget *>(sender));
    if (Key == Qt::Key_F6 && inGrid) {
        Key = 0;
        // The dialog's result comes back through the same bag. Only mrOk refreshes the module's
        // style and then applies it, in that order.
        Params->Insert(BagKey::ModName, ModName);
        ShowModalByName(QStringLiteral("TfrmF_SetStyle"));
        if (Params->GetInteger(BagKey::ModalResult) == mrOk) {
            RefreshStylePkg(ModName);
            ApplyGridStyle(grdData, ModName, false, false);
        }
    } else if (Key == Qt::Key_F5 && inGrid) {
        Key = 0;
        // A failed save keeps the styles saved before; the operator is told why.
        if (!SaveGridStyle(grdData, ModName))
            ShowError(LastErrMsg, QStringLiteral("错误"));
    }
}
