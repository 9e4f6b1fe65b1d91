#pragma once

#include "foundation/BaseFormStyle.h"

class QPushButton;
class QRadioButton;

// "请选择消费类型": which kind of bill to open on a room. OK leaves Params RoomCostType 1
// (goods), 2 (count) or 3 (timed) with ModalResult 1.
class TfrmF_ChooseCostType : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ChooseCostType(QWidget *parent = nullptr);

    QRadioButton *rdb1 = nullptr;
    QRadioButton *rdb2 = nullptr;
    QRadioButton *rdb3 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
};
