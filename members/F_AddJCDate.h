#pragma once

#include "foundation/BaseFormStyle.h"

#include <QDate>
#include <QString>

#include <memory>

class DBPkg;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace controls {
class DateEdit;
}

// The statement that sets the end date of one count-card balance row of T_L_JC_LAST: an
// invalid date clears it (the uses no longer expire).
QString AddJCDateSql(const QString &rowId, const QDate &newDate);

// "会员计次余额延期": shows a balance row's end date and sets a new one, counted from
// today by a period, or clears it. Params SelID names the row of T_L_JC_LAST; the result
// is 1 after a saved change.
class TfrmF_AddJCDate : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_AddJCDate(QWidget *parent = nullptr);
    ~TfrmF_AddJCDate() override;

    QString SelID;
    std::unique_ptr<DBPkg> pData;

    controls::DateEdit *edtOLD = nullptr;
    QComboBox *cbxENDTYPE = nullptr;
    QSpinBox *edtDATEQTY = nullptr;
    controls::DateEdit *edtNEW = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCANCEL = nullptr;

    void btnOKClick();

private:
    void buildControls();
};
