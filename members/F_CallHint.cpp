/*
 * Shows a small window on top of the others for a phone call, with the member found by the number.
 * The constructor builds it and takes the number and the direction from the shared Params; the
 * first show copies the number into the form's own ParamSelf and loads the member into the bound,
 * read-only boxes. From there the operator can open the full call form or hang up an outgoing
 * call. A window message that the talk has begun disables the accept button.
 */
#include "members/F_CallHint.h"

#include "controls/LineEdit.h"
#include "controls/MemoEdit.h"
#include "dictionary/DDPackage.h"
#include "dictionary/EditBuilder.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "members/CallListQuery.h"
#include "platform/PhoneBoxDevice.h"
#include "platform/WindowMessages.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString CallNumberKey = QStringLiteral("CallNumber");
const int WindowWidth = 380;
const int WindowHeight = 250;

} // namespace

TfrmF_CallHint::TfrmF_CallHint(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_CallHint"));
    ParamSelf.Insert(QStringLiteral("SelfName"), objectName());
    // Above every other window from its first show, as a call notice must be.
    setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
    buildWindow();
    InitFormControls(this);

    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    pData->SetDD(GetDDColPkg(QStringLiteral("T_L_CLIENT")));
    // The boxes are bound here, once, while the query that fills them waits for the first show.
    BindFormDataSource(pnlClient, pData);
    BindDataFields(pnlClient);

    const bool callIn = Params->GetBool(QStringLiteral("bCallIn"));
    const QString number = Params->GetString(CallNumberKey);
    setWindowTitle((callIn ? QStringLiteral("来电") : QStringLiteral("去电")) + QStringLiteral("【号码：") + number
        + QStringLiteral("，时间：") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
        + QStringLiteral("】"));
    // Hanging up is offered for outgoing calls only. If both flags are set, the incoming one wins
    // and the button stays hidden.
    btnHangUp->setVisible(!callIn && Params->GetBool(QStringLiteral("bCallOut")));
    btnAccept->setVisible(false);
}

TfrmF_CallHint::~TfrmF_CallHint()
{
    // Frees the package while the controls bound to it still exist; the base destructors delete
    // those child widgets afterwards.
    delete pData;
}

void TfrmF_CallHint::buildWindow()
{
    resize(WindowWidth, WindowHeight);
    pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto *grid = new QGridLayout(pnlClient);
    auto edit = [this](const char *name) {
        auto *e = new controls::LineEdit(pnlClient);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    edtNAME = edit("edtNAME");
    edtCODE = edit("edtCODE");
    edtSEX = edit("edtSEX");
    edtT_L_CLIENTLEVEL_NAME = edit("edtT_L_CLIENTLEVEL_NAME");
    edtT_L_CLIENTTYPE_NAME = edit("edtT_L_CLIENTTYPE_NAME");
    edtT_L_SHOP_NAME = edit("edtT_L_SHOP_NAME");
    mmoREMARK = new controls::MemoEdit(pnlClient);
    mmoREMARK->setObjectName(QStringLiteral("mmoREMARK"));
    mmoREMARK->setReadOnly(true);
    mmoREMARK->setFixedHeight(48);
    // The captions come from the edit layout at show; these keep the places apart.
    grid->setColumnMinimumWidth(0, 70);
    grid->setColumnMinimumWidth(2, 70);
    grid->addWidget(edtNAME, 0, 1);
    grid->addWidget(edtCODE, 0, 3);
    grid->addWidget(edtSEX, 1, 1);
    grid->addWidget(edtT_L_CLIENTLEVEL_NAME, 1, 3);
    grid->addWidget(edtT_L_CLIENTTYPE_NAME, 2, 1);
    grid->addWidget(edtT_L_SHOP_NAME, 2, 3);
    grid->addWidget(mmoREMARK, 3, 1, 1, 3);

    btnAccept = new QPushButton(QStringLiteral("接听"), this);
    btnAccept->setObjectName(QStringLiteral("btnAccept"));
    btnSeeDetail = new QPushButton(QStringLiteral("查看会员详细信息"), this);
    btnSeeDetail->setObjectName(QStringLiteral("btnSeeDetail"));
    btnHangUp = new QPushButton(QStringLiteral("挂断呼出"), this);
    btnHangUp->setObjectName(QStringLiteral("btnHangUp"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {btnAccept, btnSeeDetail, btnHangUp}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlClient, 1);
    layout->addLayout(buttons);

    connect(btnSeeDetail, &QPushButton::clicked, this, &TfrmF_CallHint::btnSeeDetailClick);
    connect(btnHangUp, &QPushButton::clicked, this, &TfrmF_CallHint::btnHangUpClick);
}

void TfrmF_CallHint::placeOnScreen()
{
    // The task bar is the part of the screen the desktop keeps for itself at the bottom.
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect whole = screen->geometry();
    const QRect available = screen->availableGeometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. On a 1920 by 1080
    // screen at origin 0,0 with 1040 rows available, the strip starts at row 1040 and is 1079 -
    // 1039 = 40 high.
    rcApp = QRect(whole.left(), available.bottom() + 1, whole.width(), whole.bottom() - available.bottom());
    // Stays 0 when nothing is reserved at the bottom, for instance with the task bar at the side.
    SWidth = qMax(0, rcApp.height());
    const QSize frame = frameGeometry().size();
    // Bottom right corner, 24 pixels above the strip. In the same example a frame of 380 by 250
    // goes to x = 1540 and y = 1080 - 250 - 40 - 24 = 766.
    move(whole.width() - frame.width(), whole.height() - frame.height() - SWidth - 24);
}

void TfrmF_CallHint::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // The base centres a window on its first show; the pop-up goes to its corner, now
    // that its frame is known.
    placeOnScreen();
    // The window is placed at each show, but the member is loaded at the first one only.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmF_CallHint::FormShow()
{
    // Keeps this call's number with the form, because Params is shared and may hold another number
    // by the time a button is pressed.
    ParamSelf.Insert(CallNumberKey, Params->GetString(CallNumberKey));
    pDD = GetBaseEditPkg(QStringLiteral("VIW_T_L_CLIENT_CALL"));
    AddEditLabels(pDD, this, pnlClient);
    QString error;
    // No member of that number leaves the fields empty.
    if (!pData->DBSQL(CallClientSql(ParamSelf.GetString(CallNumberKey)), error))
        pData->qry->close();
    else
        pData->qry->first();
}

bool TfrmF_CallHint::event(QEvent *event)
{
    if (event->type() == platform::WindowMessageEvent::eventType()) {
        if (static_cast<platform::WindowMessageEvent *>(event)->message() == platform::UM_TALKBEGIN)
            OnTalkBegin();
        // Every event of this type ends here, also one with another message; the base form does
        // not see them.
        return true;
    }
    return TfrmBaseFormStyle::event(event);
}

void TfrmF_CallHint::OnTalkBegin()
{
    btnAccept->setEnabled(false);
}

void TfrmF_CallHint::btnSeeDetailClick()
{
    // The number comes from ParamSelf and is put back into Params before the call form opens, so
    // that form is given this window's call and not a later one.
    const QString number = ParamSelf.GetString(CallNumberKey);
    close();
    Params->Insert(CallNumberKey, number);
    ShowMDIByName(QStringLiteral("TfrmF_ComingCall"), false);
}

void TfrmF_CallHint::btnHangUpClick()
{
    // Both buttons are disabled before anything is sent, so a second click cannot repeat the
    // commands or open the details. The two hang-up commands go out in this order, and then the
    // window closes.
    btnSeeDetail->setEnabled(false);
    btnHangUp->setEnabled(false);
    platform::PhoneBox().SendCmd(platform::PhoneBoxDevice::CmdHangUp1);
    platform::PhoneBox().SendCmd(platform::PhoneBoxDevice::CmdHangUp2);
    close();
}
