#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace controls {
class GridView;
}

// The simple searchable list under the count goods and timed items pickers: code and name
// boxes, a search button, the list (several rows selectable, stopped items included) and
// OK / Cancel. OK (or a double click) leaves Params GoodsString, the chosen IDs joined by
// ",", with ModalResult 1.
class TfrmItemPicker : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    ~TfrmItemPicker() override;

    DBPkg *pData = nullptr; // the items listed
    QLineEdit *edtCODE = nullptr;
    QLineEdit *edtNAME = nullptr;
    QPushButton *btn1 = nullptr;
    controls::GridView *grdData = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btn1Click();
    void btnOKClick();

protected:
    // Table: the items' table; EmptyText: the warning when there is nothing to choose.
    TfrmItemPicker(QWidget *parent, const QString &Table, const QString &Caption, const QString &EmptyText);
    void showEvent(QShowEvent *event) override;

private:
    QString m_table;
    QString m_emptyText;
    bool m_loaded = false;
};
