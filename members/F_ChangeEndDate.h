#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/MemberStep.h"

#include <QDate>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace controls {
class DateEdit;
class NumberEdit;
} // namespace controls

// "会员卡延期": sets a new expiry date on a member's card, counted from today, or makes
// the card permanent; writes T_L_CLIENT.ENDDATE directly. Params ChangeCardClientID
// names a member chosen beforehand; ModalResult 1 after a saved change.
class TfrmF_ChangeEndDate : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ChangeEndDate(QWidget *parent = nullptr);
    ~TfrmF_ChangeEndDate() override;

    MemberStep member;

    QComboBox *cbxENDTYPE = nullptr;
    controls::NumberEdit *edtENDQTY = nullptr;
    controls::DateEdit *edtENDDATE1 = nullptr;
    QLineEdit *edtNewENDDATE = nullptr;
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The date the card will expire on; null for a permanent card.
    QDate newEndDate() const { return m_newEndDate; }

    void btnReadCardClick();
    void btnOKClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;

private:
    void buildControls();
    void SetEndDate();

    QDate m_newEndDate;
};
