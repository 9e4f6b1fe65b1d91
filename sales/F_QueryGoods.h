#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QPushButton;
class QWidget;

namespace controls {
class GridView;
}

// "查询商品": the drop-down list under a goods box of the goods matching what the operator
// typed; the rows ticked are handed back. Params in: Input (the text as typed, blank for
// all goods), SelFormTop and SelFormLeft (the window's top-left corner on screen),
// ClientGoods (the member for member prices, empty for none), JFFILTER (1: only goods
// bought with points, shown with the points they need). Out on OK (result 1): GoodsID,
// the IDs of the ticked rows in the order they were ticked, joined by ",".
class TfrmF_QueryGoods : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_QueryGoods(QWidget *parent = nullptr);
    ~TfrmF_QueryGoods() override;

    DBPkg *pData = nullptr; // the goods found
    bool PointsMode = false;

    controls::GridView *grdData = nullptr;
    QWidget *RzPanel1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();

    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void OpenGoods();

    bool m_placed = false;
};
