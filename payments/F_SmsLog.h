#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace controls {
class DateEdit;
class GridView;
} // namespace controls

// "短信发送记录": the SMS log (T_L_SMSLOG) between two dates, by number and by outcome,
// newest first; selected rows can be deleted, the grid exported and its layout saved.
class TfrmF_SmsLog : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SmsLog(QWidget *parent = nullptr);

    DBPkg *pData = nullptr;
    QString ModName = QStringLiteral("T_L_SMSLOG");

    controls::DateEdit *edtS = nullptr;
    controls::DateEdit *edtE = nullptr;
    QLineEdit *edtNumber = nullptr;
    QComboBox *cbxState = nullptr; // 全部, 发送成功, 发送失败
    QPushButton *btnFind = nullptr;
    controls::GridView *grdData = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnStyle = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnExit = nullptr;

    // The select of the current filters.
    QString SearchSql() const;
    void btnFindClick();
    void btnDelClick();
    void btnStyleClick();
    void btnExportClick();
};
