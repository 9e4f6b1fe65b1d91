#pragma once

#include "foundation/BaseFormStyle.h"
#include "payments/KeptBill.h"
#include "reports/BillPrint.h"

#include <QHash>

#include <memory>

class DBPkg;
class QLineEdit;
class QPushButton;
class TParvelReportStyle;

// "计时消费明细": the timed bill running on a room (Params LINKID), opened from the room
// board. It shows the member, the item, the start, the minutes so far and over time and
// the charge; the remark can be saved on the parked bill, and "结账" settles the bill
// through the checkout (PRO_SAVECOSTJS_ROOM), which frees the room. ModalResult 1 after
// a settled bill or a saved remark.
class TfrmF_JSCost_Room : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_JSCost_Room(QWidget *parent = nullptr);
    ~TfrmF_JSCost_Room() override;

    DBPkg *pData = nullptr; // the bill: one row of VIW_T_L_COST_JS_NOW_ROOM
    DBPkg *pClient = nullptr; // its member
    DBPkg *pPrint = nullptr;
    DBPkg *pPrintD = nullptr;
    QString PrintMod;
    QLineEdit *lblCODE = nullptr;
    QLineEdit *lblNAME = nullptr;
    QLineEdit *lblT_L_GOODS_JS_NAME = nullptr;
    QLineEdit *lblBEGINDATE = nullptr;
    QLineEdit *lblTIMELENGTH = nullptr;
    QLineEdit *lblCHAOSHI = nullptr;
    QLineEdit *lblCOST = nullptr;
    QLineEdit *edtREMARK = nullptr;
    QPushButton *btnREMARK = nullptr;
    QPushButton *btnJieZhange = nullptr;
    QPushButton *cxButton3 = nullptr;

    // False when the bill's read failed (its box shown).
    bool LoadData();
    void btnREMARKClick();
    void btnJieZhangeClick();

private:
    // A settling press: the charge it settled and the member's card number.
    struct SettlePress
    {
        Fen amt = 0;
        QString code;
    };

    // The bill's member as the last answered read gave him; false when that read failed.
    bool readClient();
    bool m_clientRead = false;

    // PRO_SAVECOSTJS_ROOM with the checkout result; on failure the bill is kept with its press.
    void settle(const QString &billId, const SettlePress &press, const CheckoutResult &result);
    // What follows a settled bill, in its order: the log, the receipt, the notices, result 1.
    void afterSettle(const QString &billId, const QString &code);
    KeptBillFace faceOf(Fen amt) const;

    std::unique_ptr<TParvelReportStyle> m_report;
    BillPrintData m_print;
    // The parked bill whose settling failed, found by its receipt row.
    KeptBill m_kept {this, {QStringLiteral("select * from VIW_PRINT_JSCOST where ID="), true, true}};
    QHash<QString, SettlePress> m_keptPresses;
};
