#pragma once

#include "dictionary/BaseEdit.h"

class DBPkg;
class QAction;
class QMenu;
class QPushButton;
class QSpinBox;

namespace controls {
class ButtonEdit;
class GridView;
class LineEdit;
class NumberEdit;
} // namespace controls

// The count-card package editor: a priced bundle (code, name, price) of count goods,
// each with the uses it credits, at most one line per good. Saves the package and its
// lines into module + "_DETAIL".
class TfrmF_T_L_GOODS_JC_TC : public TfrmBaseEdit
{
    Q_OBJECT

public:
    explicit TfrmF_T_L_GOODS_JC_TC(QWidget *parent = nullptr);
    ~TfrmF_T_L_GOODS_JC_TC() override;

    inline static const QString LineModule = QStringLiteral("T_L_GOODS_JC_TC_DETAIL");

    DBPkg *pData1 = nullptr; // the package's lines

    controls::LineEdit *edtCODE = nullptr;
    controls::LineEdit *edtNAME = nullptr;
    controls::NumberEdit *edtPRICE = nullptr;
    controls::GridView *grdDetail = nullptr;
    QMenu *pmDetail = nullptr;
    QAction *mnuDelete = nullptr;
    controls::ButtonEdit *edtT_L_GOODS_JC = nullptr;
    QSpinBox *edtTIMES = nullptr;
    QPushButton *btnAdd = nullptr;

    void MakeControl() override;
    bool CheckSaveSelf() override;
    void SetValueSelf() override;
    void SetPosition() override;
    void MakeLabel() override;

    void FormShow();
    void btnAddClick();
    void mnuDeleteClick();
    void btnSaveClick();

    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString masterId() const;

    bool m_shown = false;
};
