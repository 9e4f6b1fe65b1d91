#pragma once

#include "payments/KeptBill.h"
#include "reports/BillPrint.h"
#include "reports/ParvelReportStyle.h"
#include "sales/F_SelGoods_New.h"

class Pkg;
class QLineEdit;
class ReportJobPrinter;

// A member's goods moving into or out of the shop's keeping: goods picked from the left
// list into the chosen list on the right with a quantity each, then one catalogued
// procedure records the whole movement under a new time-ordered GUID and the receipt of
// that GUID prints from VIW_PRINT_T_L_GOODS_IN. Nothing stays in the form after it closes.
//
// Params in: T_L_CLIENT_ID (the member), Input and BARCODE (deposit only, first search).
// Both Input and BARCODE are emptied by every search. Result 1 when the movement was
// recorded.
class TGoodsDepositForm : public TfrmF_SelGoods_New
{
    Q_OBJECT

public:
    ~TGoodsDepositForm() override;

    QString PrintMod; // the receipt's print view
    // The printer of the receipt; the system's default printer when null.
    ReportJobPrinter *receiptPrinter = nullptr;
    TParvelReportStyle rptPrint;
    QLineEdit *edtRemark = nullptr;

    void btnFindClick() override;
    void btnOKClick() override;

    // The movement's two lists: the IDs of the chosen rows with a quantity above 0 and
    // those quantities (shortest form, regional decimal point), each joined by commas in
    // the grid's order.
    void ChosenLists(QString &ids, QString &qtys) const;

protected:
    struct Calls
    {
        QString name; // the form's object name, which picks its print view
        QString list; // the goods offered on the left
        QString make; // records the movement
    };
    TGoodsDepositForm(QWidget *parent, const Setup &setup, const Calls &calls);

    // The member the movement belongs to.
    virtual QString ClientID() const = 0;
    // The listing call's own key; empty marks the call that only gives the chosen list
    // its columns (an ID that matches nothing).
    virtual void AddListKey(Pkg &args, bool columnsOnly) const = 0;

private:
    // What follows a recorded movement: result 1, then its receipt.
    void afterRecorded(const QString &guid);

    Calls m_calls;
    BillPrintData m_print;
    // A movement whose recording failed: found by its receipt's GUID.
    KeptBill m_kept {this, {QStringLiteral("select * from VIW_PRINT_T_L_GOODS_IN where GUID="), false}};
};

// "会员寄件": goods the member leaves with the shop.
class TfrmF_T_L_GOODS_IN : public TGoodsDepositForm
{
    Q_OBJECT

public:
    explicit TfrmF_T_L_GOODS_IN(QWidget *parent = nullptr);

    inline static const QString GoodsModName = QStringLiteral("T_L_GOODS_IN_L");
    inline static const QString SelModName = QStringLiteral("T_L_GOODS_IN_R");

    QString T_L_CLIENT_ID; // the member, read when the form is made

protected:
    QString ClientID() const override;
    void AddListKey(Pkg &args, bool columnsOnly) const override;
};
