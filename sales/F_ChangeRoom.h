#pragma once

#include "foundation/BaseFormStyle.h"

class QComboBox;
class QLabel;
class QPushButton;

// "换台": moves the open bill of room Params RoomID to a free room of a chosen area
// (PRO_USR_ROOM_CHANGEROOM). ModalResult 1 when the bill moved.
class TfrmF_ChangeRoom : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ChangeRoom(QWidget *parent = nullptr);

    QLabel *lblNowArea = nullptr;
    QLabel *lblNowRoom = nullptr;
    QComboBox *cbxNewArea = nullptr;
    QComboBox *cbxNewRoom = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The free rooms of the chosen area.
    void cbxNewAreaChange();
    void btnOKClick();
};
