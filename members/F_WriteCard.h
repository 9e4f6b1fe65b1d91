#pragma once

#include "foundation/BaseFormStyle.h"

class QLineEdit;
class QPushButton;

// "IC写卡程序": writes a member card number onto a contactless IC card and reads a card
// back to check it, through the card-reader services (which hold the sector, key and
// length rules).
class TfrmF_WriteCard : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_WriteCard(QWidget *parent = nullptr);

    QLineEdit *edtCardNo = nullptr;
    QPushButton *btnWrite = nullptr;
    QPushButton *btnRead = nullptr;

    void btnWriteClick();
    void btnReadClick();
};
