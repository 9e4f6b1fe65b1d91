#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QPushButton;

namespace controls {
class DateEdit;
class MemoEdit;
} // namespace controls

// One service record of a member (table T_L_SERVICE): when the service was given and
// what it was. Params "Service_ClientID" names the member, "Service_ID" the record to
// edit (empty for a new one); closes with modal result 1 after a save.
class TfrmF_SaveService : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SaveService(QWidget *parent = nullptr);
    ~TfrmF_SaveService() override;

    DBPkg *pData = nullptr;
    QString Service_ClientID;
    QString Service_ID;

    controls::DateEdit *edtSERVICETIME = nullptr;
    controls::MemoEdit *mmoREMARK = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
};
