#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/JFDHText.h"
#include "members/MemberStep.h"
#include "payments/KeptBill.h"

#include <QHash>

class DBPkg;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

namespace controls {
class DateEdit;
class GridView;
class NumberEdit;
} // namespace controls

// "积分兑换商品": a member spends points on goods. The operator reads the member, scans or
// searches the goods that may be redeemed, sets quantities and confirms; the points
// needed are the sum of points per unit x quantity. PRO_SAVEJFDH saves the redemption
// with its lines; the receipt and notices follow. Params JFDHClientID names a member
// chosen beforehand; ModalResult 1 after a saved redemption.
class TfrmF_JFDH : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_JFDH(QWidget *parent = nullptr);
    ~TfrmF_JFDH() override;

    MemberStep member;
    DBPkg *pDataD = nullptr; // the lines, with the columns of T_L_COSTJFD

    QLineEdit *edtGoods = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnDelSel = nullptr;
    QPushButton *btnEditQty = nullptr;
    controls::NumberEdit *edtQty = nullptr;
    controls::GridView *grdData = nullptr;
    QMenu *pmGrid = nullptr;
    QAction *mnuDel = nullptr;
    QLineEdit *edtDHJF = nullptr;
    controls::DateEdit *edtCREATEDATE = nullptr;
    QLineEdit *edtREMARK = nullptr;
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The lines as they stand, in grid order, and their total points.
    QList<JFDHLine> lines() const;
    JFDHTotal totalPoints() const;

    void btnFindClick();
    void btnEditQtyClick();
    void DelGoods();
    void btnOKClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

private:
    void buildControls();
    bool AddGoods(const QString &goodsId);
    void PickGoods();
    void lineChanged(int row);
    void CallSum();
    bool CurrentLine();
    bool stockAllows();
    bool passwordAccepted();
    void save();
    void afterSave(const QString &billId, const QString &cardNo);
    KeptBillFace face() const;
    bool quantityRefused(int row);
    bool quantitiesAccepted();

    bool m_writing = false;
    // The quantity each line (by its ID) last held: a refused grid edit goes back to it.
    QHash<QString, qint64> m_acceptedQty;
    // A grid edit was refused and its warning is not shown yet.
    bool m_qtyWarnPending = false;
    KeptBill m_kept {this, {QStringLiteral("select * from VIW_PRINT_JFDH where ID=")}};
};
