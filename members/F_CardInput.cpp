/*
 * Turns a swiped, typed or read card code into a member ID and closes with mrOk once the card
 * check accepts it. btnOKClick looks the code up and passes the ID to CheckCardID, by way of the
 * chooser when several members match. Params carries the code to the chooser and the choice back,
 * while tt holds the start time by which swiping is told from typing.
 */
#include "members/F_CardInput.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "members/CardInputRules.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmF_CardInput::TfrmF_CardInput(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("请刷卡"));
    // Fills all control pointers of the CardCodeControls base in one assignment; the layout and
    // the connections below use them, so it must come first.
    static_cast<CardCodeControls &>(*this) = MakeCardCodeControls(this);

    auto *lblInfo1 = new QLabel(QStringLiteral("磁卡，ID卡，条码卡等直接刷卡，IC卡请点击IC读卡"), this);
    lblInfo1->setObjectName(QStringLiteral("lblInfo1"));
    auto *lblInfo2 = new QLabel(QStringLiteral("IC支持的读卡器请联系软件供应商"), this);
    lblInfo2->setObjectName(QStringLiteral("lblInfo2"));

    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(lblCODE);
    codeRow->addWidget(edtCODE, 1);
    codeRow->addWidget(btnIC);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(codeRow);
    layout->addWidget(lblInfo1);
    layout->addWidget(lblInfo2);
    layout->addStretch(1);
    layout->addLayout(MakeCardButtonRow(*this));
    resize(420, 170);

    connect(edtCODE, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Restarts the clock at the first character: "8" sets tt, and going on to "80" leaves it.
        // Text set in one go skips length 1, so btnICClick sets tt itself.
        if (text.size() == 1)
            tt = CardTickCount();
    });
    connect(edtCODE, &QLineEdit::returnPressed, this, &TfrmF_CardInput::btnOKClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_CardInput::btnOKClick);
    connect(btnIC, &QPushButton::clicked, this, &TfrmF_CardInput::btnICClick);
}

void TfrmF_CardInput::showEvent(QShowEvent *event)
{
    // Showing the form again after hiding it must not repeat the set-up.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    TfrmBaseFormStyle::showEvent(event);
}

void TfrmF_CardInput::FormShow()
{
    InitFormControls(this);
    SetDialogBorder(this);
    if (CardInputOffersWalkIn(Params->GetString(BagKey::ModalType)))
        chkSK->setVisible(true);
}

void TfrmF_CardInput::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    // F2 works only where FormShow has offered the walk-in box. Setting Key to 0 marks the key as
    // used.
    if (Key == Qt::Key_F2 && chkSK->isVisibleTo(this)) {
        chkSK->setChecked(true);
        Key = 0;
    }
}

void TfrmF_CardInput::btnOKClick()
{
    if (edtCODE->text().trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("请输入卡号！"), TipCaption);
        edtCODE->setFocus();
        return;
    }
    if (AccOpt->GetInteger(QStringLiteral("CardReadOnly")) == 1 && TypedByHand(tt, CardTickCount())) {
        ShowWarn(QStringLiteral("系统设置值允许刷卡，不允许手动输入卡号！"), TipCaption);
        edtCODE->clear();
        edtCODE->setFocus();
        return;
    }
    const QString code = edtCODE->text();
    if (!QryPkg->DBSQL(CardInputSql(code), LastErrMsg)) {
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return;
    }
    if (QryPkg->GetDS()->recordCount() < 2) {
        CheckCardID(QryPkg->GetStr(QStringLiteral("ID")));
        return;
    }
    // With two or more matches, say 3 members, the chooser gets the code as TmpCode. Any result
    // but mrOk leaves this form open with the code still in its box.
    Params->Insert(QStringLiteral("TmpCode"), code);
    ShowModalByName(QStringLiteral("TfrmF_SelClient"));
    if (Params->GetInteger(BagKey::ModalResult) == mrOk)
        CheckCardID(Params->GetString(QStringLiteral("SelClientID")));
}

void TfrmF_CardInput::CheckCardID(const QString &clientId)
{
    // The check must learn how the card was given where it asks; unanswered, nothing is checked.
    const ProbeResult withCardInput = ProbeColumn(QStringLiteral("PRO_CHECKCARDID"), QStringLiteral("@CARDINPUT"));
    if (withCardInput == ProbeResult::Failed) {
        ShowError(ReadFailMsg, ErrorCaption);
        return;
    }
    const QString sql
        = CheckCardIdSql(clientId, Params->GetString(BagKey::ModalType), withCardInput == ProbeResult::Present);
    // A refusal returns before Params is touched, so the member ID is written only for an accepted
    // card.
    if (!RunCardCheck(sql, edtCODE, false))
        return;
    Params->Insert(QStringLiteral("T_L_CLIENT_ID"), clientId);
    Params->Insert(QStringLiteral("bSanKe"), false);
    setModalResult(mrOk);
}

void TfrmF_CardInput::btnICClick()
{
    edtCODE->setText(ReadMemberCardCode());
    tt = CardTickCount(); // a card read always passes the typing-speed rule
    if (!edtCODE->text().trimmed().isEmpty())
        btnOKClick();
}
