/*
 * Runs the dialog that moves or clears the end date of one count-card balance row. The constructor
 * builds the controls, takes the row's ID from the shared Params and loads the row, whose date
 * shows in a disabled box. The expiry controls work out the new date, and the OK handler writes it
 * with a single update after a confirmation.
 */
#include "members/F_AddJCDate.h"

#include "controls/DateEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"
#include "members/ExpiryControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

QString AddJCDateSql(const QString &rowId, const QDate &newDate)
{
    // Both forms of the statement end in this condition, so one row at most is touched when ID is
    // unique. A date of 1 March 2025 is written as 2025-03-01, an invalid one as null.
    const QString where = QStringLiteral(" where ID=") + QuotedStr(rowId);
    if (!newDate.isValid())
        return QStringLiteral("update T_L_JC_LAST set ENDDATE=null") + where;
    return QStringLiteral("update T_L_JC_LAST set ENDDATE=") + QuotedStr(newDate.toString(QStringLiteral("yyyy-MM-dd")))
        + where;
}

TfrmF_AddJCDate::TfrmF_AddJCDate(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , pData(std::make_unique<DBPkg>(this))
{
    setWindowTitle(QStringLiteral("会员计次余额延期"));
    buildControls();
    SetDialogBorder(this);
    InitFormControls(this);
    // The ID is copied when the form is made, so the caller must set it in Params beforehand;
    // later changes to Params do not alter which row is saved.
    SelID = Params->GetString(BagKey::SelID);
    pData->SetConn(SQLConn);
    edtOLD->setDataField(pData->qry, QStringLiteral("ENDDATE"));
    pData->DBSQL(QStringLiteral("SELECT * FROM T_L_JC_LAST WHERE ID=") + QuotedStr(SelID), LastErrMsg);
}

TfrmF_AddJCDate::~TfrmF_AddJCDate() = default;

void TfrmF_AddJCDate::buildControls()
{
    edtOLD = new controls::DateEdit(this);
    edtOLD->setObjectName(QStringLiteral("edtOLD"));
    edtOLD->setEnabled(false);
    // The new date counts from today, not from the old end date.
    const ExpiryControls expiry = AddExpiryControls(this, "edtNEW", false);
    cbxENDTYPE = expiry.cbxENDTYPE;
    edtDATEQTY = expiry.edtDATEQTY;
    edtNEW = expiry.endDate;
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCANCEL = new QPushButton(QStringLiteral("取消"), this);
    btnCANCEL->setObjectName(QStringLiteral("btnCANCEL"));
    // In a dialog Qt makes push buttons auto-default, so Enter in one of the boxes could otherwise
    // press a button.
    for (QPushButton *b : {btnOK, btnCANCEL})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("原日期："), this), 0, 0);
    grid->addWidget(edtOLD, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("延："), this), 1, 0);
    grid->addWidget(cbxENDTYPE, 1, 1);
    grid->addWidget(edtDATEQTY, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("新日期："), this), 2, 0);
    grid->addWidget(edtNEW, 2, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCANCEL);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(360, 170);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_AddJCDate::btnOKClick);
    connect(btnCANCEL, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

void TfrmF_AddJCDate::btnOKClick()
{
    if (!AskOkCancel(QStringLiteral("确定执行【计次余额延期】操作？"), TipCaption))
        return;
    // An empty box becomes an invalid date, which AddJCDateSql turns into null. Choosing "永久"
    // empties the box and so takes this path.
    const QDate newDate = edtNEW->isNull() ? QDate() : edtNEW->value().toDate();
    if (!QryPkg->doSQL(AddJCDateSql(SelID, newDate), LastErrMsg)) {
        // The dialog stays open with its entries after a failed update, and only a saved change
        // reaches mrOk.
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("延期成功！"), TipCaption);
    setModalResult(mrOk);
}
