/*
 * Lets the user pick an area and then a room in it, and runs the room change on the server before
 * closing. The choice of area drives the list of rooms, and the room's code drives the change. All
 * three statements go through the shared SysSQLArgs, which is therefore cleared and refilled
 * before each one.
 */
#include "sales/F_ChangeRoom.h"

#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/ComboUtils.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmF_ChangeRoom::TfrmF_ChangeRoom(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_ChangeRoom"));
    setWindowTitle(QStringLiteral("换台"));
    lblNowArea = new QLabel(Params->GetString(QStringLiteral("AreaName")), this);
    lblNowArea->setObjectName(QStringLiteral("lblNowArea"));
    lblNowRoom = new QLabel(Params->GetString(QStringLiteral("RoomName")), this);
    lblNowRoom->setObjectName(QStringLiteral("lblNowRoom"));
    cbxNewArea = new QComboBox(this);
    cbxNewArea->setObjectName(QStringLiteral("cbxNewArea"));
    cbxNewRoom = new QComboBox(this);
    cbxNewRoom->setObjectName(QStringLiteral("cbxNewRoom"));
    auto *boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("当前区域："), lblNowArea);
    boxes->addRow(QStringLiteral("当前房台："), lblNowRoom);
    boxes->addRow(QStringLiteral("更换区域："), cbxNewArea);
    boxes->addRow(QStringLiteral("更换房台："), cbxNewRoom);

    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(340, 200);

    SetDialogBorder(this);
    InitFormControls(this);

    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_USR_GET_T_L_AREA_USEFUL"));
    FillComboBySysSQL(*SysSQLArgs, QStringLiteral("ID"), QStringLiteral("NAME"), false, cbxNewArea);
    // Loads the rooms of the area the combo starts with. The change signal is connected only
    // afterwards, so filling the area list above does not set off room queries of its own.
    cbxNewAreaChange();

    connect(cbxNewArea, &QComboBox::currentIndexChanged, this, &TfrmF_ChangeRoom::cbxNewAreaChange);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_ChangeRoom::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

// Clearing SysSQLArgs first matters because the bag still holds the keys of the statement before.
// The current room's RoomID goes along with the area, so the query knows which room is being left.
void TfrmF_ChangeRoom::cbxNewAreaChange()
{
    QString area;
    GetComboCode(cbxNewArea, area);
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_USR_GET_T_L_ROOM_USEFUL"));
    SysSQLArgs->Insert(QStringLiteral("AreaID"), area);
    SysSQLArgs->Insert(QStringLiteral("RoomID"), Params->GetString(QStringLiteral("RoomID")));
    FillComboBySysSQL(*SysSQLArgs, QStringLiteral("ID"), QStringLiteral("NAME"), false, cbxNewRoom);
}

void TfrmF_ChangeRoom::btnOKClick()
{
    QString room;
    GetComboCode(cbxNewRoom, room);
    // An empty code means no room is chosen, for instance when the area has none to offer. The
    // form stays open so that another area can be tried.
    if (room.isEmpty()) {
        ShowWarn(QStringLiteral("请选择新房台！"), QStringLiteral("提示"));
        return;
    }
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_USR_ROOM_CHANGEROOM"));
    SysSQLArgs->Insert(QStringLiteral("OLDID"), Params->GetString(QStringLiteral("RoomID")));
    SysSQLArgs->Insert(QStringLiteral("NEWID"), room);
    // The form closes only when the statement succeeds; after a failure it stays open with the
    // choice intact, and mrOk is never reported for a change that was not made.
    if (RunSysSQLCheck(this, *SysSQLArgs, false))
        setModalResult(mrOk);
}
