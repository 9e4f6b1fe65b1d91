#pragma once

#include "dictionary/BaseList.h"

class QLineEdit;
class QModelIndex;

namespace controls {
class ButtonEdit;
}

// "快速拨号": the members of VIW_T_L_CLIENT_CALL found by category, level, shop, card,
// name, mobile, coming birthdays and expiry, or by the ticked categories of the tree.
// A click on a member's dial cell has the main window dial him (UM_DIAL); a click on his
// SMS cell writes to his mobile. The generic list of the module, with its own find fields.
class TfrmF_FastDail : public TfrmBaseList
{
    Q_OBJECT

public:
    inline static const QString Module = QStringLiteral("VIW_T_L_CLIENT_CALL");

    explicit TfrmF_FastDail(QWidget *parent = nullptr);

    controls::ButtonEdit *edtT_L_CLIENTTYPE = nullptr;
    controls::ButtonEdit *edtT_L_CLIENTLEVEL = nullptr;
    controls::ButtonEdit *edtT_L_SHOP = nullptr;
    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtMOBILE = nullptr;
    QLineEdit *edtBirthday = nullptr;
    QLineEdit *edtEndDate = nullptr;

    QString MakeQueryString() override;
    void LoadData();
    // A click on a cell of the grid, at a data row and grid column.
    void CellClick(int dataRow, int column);

protected:
    void showEvent(QShowEvent *event) override;
    bool runQuery() override;

private:
    void buildFindPanel();
    bool m_dailShown = false;
};

// The factory of the registry: the window always lists its own module.
QWidget *CreateFastDail(QWidget *parent);
