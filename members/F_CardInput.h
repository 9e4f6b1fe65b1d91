#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/CardCodeControls.h"

// "请刷卡": identifies the member for the operation named by Params ModalType. The
// operator swipes or types a card or mobile number, or reads an IC or ID card; several
// matches open the chooser TfrmF_SelClient; the card-state procedure then decides.
// Out, only on acceptance: Params T_L_CLIENT_ID (the member, "-1" for the walk-in
// customer) and bSanKe, with ModalResult 1. Nothing is written to the database.
class TfrmF_CardInput : public TfrmBaseFormStyle, public CardCodeControls
{
    Q_OBJECT

public:
    explicit TfrmF_CardInput(QWidget *parent = nullptr);

    // The code box, IC button, walk-in box and timer, OK and Cancel: CardCodeControls.

    // Tick count at which the current code began (its first character, or the end of
    // a card read); -1 while no code was begun by either.
    qint64 tt = -1;

    // The state check of the member and the hand-back on acceptance.
    void CheckCardID(const QString &clientId);

    void btnOKClick();
    void btnICClick();
    void FormShow();
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};
