/*
 * Edits one T_L_SERVICE record through the data set held by pData. The constructor either loads
 * the record named in Params or appends a new row, then ties the time and memo boxes to that row,
 * so the entries go into the data set and not into variables of the form. btnOKClick posts the
 * pending edit and writes the set to the database. Params has to be filled before the form is
 * created, since the constructor is where it is read.
 */
#include "members/F_SaveService.h"

#include "controls/DateEdit.h"
#include "controls/MemoEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MemDataSet;
using platform::Value;

TfrmF_SaveService::TfrmF_SaveService(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_SaveService"));
    edtSERVICETIME = new controls::DateEdit(this, true);
    edtSERVICETIME->setObjectName(QStringLiteral("edtSERVICETIME"));
    mmoREMARK = new controls::MemoEdit(this);
    mmoREMARK->setObjectName(QStringLiteral("mmoREMARK"));
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnOK, btnCancel})
        b->setAutoDefault(false);

    auto *boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("服务时间："), edtSERVICETIME);
    boxes->addRow(QStringLiteral("服务内容："), mmoREMARK);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes, 1);
    layout->addLayout(buttons);
    resize(420, 260);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SaveService::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    SetDialogBorder(this);
    InitFormControls(this);
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    Service_ClientID = Params->GetString(QStringLiteral("Service_ClientID"));
    Service_ID = Params->GetString(QStringLiteral("Service_ID"));
    QString error;
    if (!Service_ID.isEmpty()) {
        setWindowTitle(QStringLiteral("服务记录--编辑"));
        if (!pData->DBSQL(QStringLiteral("select * from T_L_SERVICE WHERE ID=") + QuotedStr(Service_ID), error))
            ShowError(error, QStringLiteral("错误"));
    } else {
        setWindowTitle(QStringLiteral("服务记录--新增"));
        // The condition is never true: the query brings the columns of T_L_SERVICE without rows,
        // which gives append() a layout to fill.
        if (!pData->DBSQL(QStringLiteral("select * from T_L_SERVICE WHERE 1=2"), error)) {
            ShowError(error, QStringLiteral("错误"));
        } else {
            MemDataSet *row = pData->qry;
            QString id;
            // The row gets its key before it is saved, because btnOKClick has SaveData identify
            // rows by ID.
            NewOrderedID(id);
            row->append();
            row->setValue(QStringLiteral("SERVICETIME"), Value(QDateTime::currentDateTime()));
            row->setValue(QStringLiteral("ID"), id);
            row->setValue(QStringLiteral("T_L_CLIENT_ID"), Service_ClientID);
            row->setValue(QStringLiteral("CREATEUSER"), AppInfo->GetString(BagKey::UserID));
            // Posting stores these defaults in the row before the boxes are bound to it.
            row->post();
        }
    }
    edtSERVICETIME->setDataField(pData->qry, QStringLiteral("SERVICETIME"));
    mmoREMARK->setDataField(pData->qry, QStringLiteral("REMARK"));
}

TfrmF_SaveService::~TfrmF_SaveService() = default;

void TfrmF_SaveService::btnOKClick()
{
    // The memo writes its text when it loses the focus.
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    MemDataSet *row = pData->qry;
    QString error;
    // A set already in Browse has nothing to post. If post() fails, || skips SaveData, so a row
    // the data set refused is not sent to the database.
    if ((row->state() != platform::DataSetState::Browse && !row->post())
        || !pData->SaveData(QStringLiteral("T_L_SERVICE"), QStringLiteral("ID"), error)) {
        // After a failed post() error is still empty, so the text comes from the data set instead.
        ShowError(error.isEmpty() ? row->errorString() : error, QStringLiteral("错误"));
        // No modal result is set on this path, so the form stays open for another try.
        return;
    }
    ShowInfo(QStringLiteral("数据保存成功！"), QStringLiteral("提示"));
    setModalResult(mrOk);
}
