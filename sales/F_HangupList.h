#pragma once

#include "foundation/BaseFormStyle.h"

#include <QIcon>

class DBPkg;
class QCheckBox;
class QPushButton;

namespace controls {
class DateEdit;
class GridView;
} // namespace controls

// "挂单单据列表": the suspended sales of the shop, opened by the sale window to take one
// back. By default only the sales of the member identified in the card dialog (Params
// T_L_CLIENT_ID) are listed; chkALL shows everybody's, but only that member's sale can
// be taken. OK leaves Params HangupID and bHangup 1 with ModalResult 1. The OPE column's
// icon deletes a suspended sale.
class TfrmF_HangupList : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_HangupList(QWidget *parent = nullptr);
    ~TfrmF_HangupList() override;

    DBPkg *pData = nullptr; // the list
    controls::DateEdit *edtBeginDate = nullptr;
    controls::DateEdit *edtEndDate = nullptr;
    QPushButton *btnFind = nullptr;
    controls::GridView *grdData = nullptr;
    QPushButton *btnCall = nullptr;
    QPushButton *btnCancel = nullptr;
    QCheckBox *chkALL = nullptr;
    QIcon imgDelete; // drawn in the OPE column

    void LoadData();
    void btnCallClick();
    // Asks, then deletes the suspended sale of the data row and reloads the list.
    void DeleteRow(int dataRow);

private:
    void cellClicked(const QModelIndex &index);
};
