#pragma once

#include "members/HeldRow.h"
#include "payments/CheckoutTails.h"
#include "payments/KeptBill.h"
#include "reports/BillPrint.h"

#include <QString>

#include <memory>

class DBPkg;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;
class ReportJobPrinter;
class TParvelReportStyle;

namespace controls {
class LineEdit;
}

// The member step of the member-account and counter forms: which member the form works
// on, the member panel that shows him, the salesman, and the parts of a confirm that
// every such form does alike (card-state check, salesman question, checkout, receipt and
// notices). The form keeps one MemberStep as a member, lays out its panel and calls
// Begin() once its own controls exist.
//
// The operation code goes into Params ModalType (the card dialog and the card-state
// procedure read it); the preset key names the Params key through which a caller hands
// over a member ID so that no card is asked for (the form clears it when it closes).
class MemberStep
{
public:
    struct Setup
    {
        QString operationCode; // "CHARGE", "JCCHARGE", "FASTCOST" ...
        QString presetKey; // "ChargeClientID" ...
        bool salesman = true; // false: the member's own salesman is never taken
    };

    // The panel and the member's data set are made here, owned by form; form's objectName
    // picks the receipt's print view.
    MemberStep(QWidget *form, const Setup &setup);
    ~MemberStep();
    MemberStep(const MemberStep &) = delete;
    MemberStep &operator=(const MemberStep &) = delete;

    // "会员信息": read-only boxes of the member's row, each bound to the column named by
    // its name without the "edt" prefix. Placed inside the panel; the form places the panel.
    QGroupBox *pnlClient = nullptr;
    controls::LineEdit *edtCODE = nullptr;
    controls::LineEdit *edtNAME = nullptr;
    controls::LineEdit *edtT_L_CLIENTTYPE_NAME = nullptr;
    controls::LineEdit *edtT_L_CLIENTLEVEL_NAME = nullptr;
    controls::LineEdit *edtJF = nullptr;
    controls::LineEdit *edtAMT = nullptr;
    controls::LineEdit *edtENDDATE = nullptr;
    controls::LineEdit *edtT_L_SHOP_NAME = nullptr;

    // The member's row of VIW_T_L_CLIENT.
    std::unique_ptr<DBPkg> pClient;
    // The receipt: template data sets, print view (PrintMod) and report.
    BillPrintData print;
    std::unique_ptr<TParvelReportStyle> rptPrint;
    // Where receipts go; the system's default printer when null.
    ReportJobPrinter *printer = nullptr;

    // The chosen salesman, empty when none. The form hands over its own label and button
    // (either may stay null); the label shows "业务员：" and the chosen name.
    QString T_L_YEWUYUAN_ID;
    QLabel *lblYEWUYUAN = nullptr;
    QPushButton *btnSelYeWuYuan = nullptr;

    const Setup &setup() const { return m_setup; }

    // Creation: control defaults and dialog border of the form, the receipt set-up,
    // ModalType := the operation code, the salesman cleared, the panel bound and labelled
    // from the edit dictionary of VIW_T_L_CLIENT, the member read (the preset ID, else
    // through the card dialog; a cancelled dialog leaves the panel empty), and the
    // salesman button shown only when option TICHENG is 1. True when a member was read.
    bool Begin();

    // The card dialog again; on OK the member is read anew. True when a member was read.
    // False with HasMember() still true: nothing changed (the dialog returned no member, or a
    // kept bill kept him); false without a member: the card's member could not be read.
    // Every bill the form keeps with a view of its bills is resolved first: a booked one, or
    // one the operator keeps, leaves the member on screen as he is (false, no dialog). A bill
    // kept without a view is asked about after the dialog, and only when the card read is
    // another member's (KeptBillsBeforeOtherMember): Cancel reads nobody (false).
    bool ReadCard();
    // "select * from VIW_T_L_CLIENT where ID=" + the quoted ID; with TICHENG 1 and a row
    // the member's own salesman becomes the chosen one (the label is left as it is). A
    // failed select leaves no member, not the one read before.
    bool SelectClient(const QString &clientId);
    // The member on screen read again, so that a press measures from his figures as they
    // stand now. Unlike SelectClient, a read that could not reach the server leaves him on
    // screen as last read (his ID and card stay; HasClient is false until he is read again):
    // LinkDown.
    enum class ReadAgainResult { Read, LinkDown, Failed };
    ReadAgainResult ReadAgain();

    // The member's row is there to act on: a read answered it, and his read again (ReadAgain)
    // did not lose it.
    bool HasClient() const;
    // His read again (ReadAgain) could not reach the server: he stays on screen, and every
    // figure a window reads of him is unread until he is read again.
    bool RowUnread() const { return m_rowUnread; }
    // A member is on screen: his ID and card are kept apart from the data set, which reads
    // nothing while the connection is closed.
    bool HasMember() const { return !m_clientId.isEmpty(); }
    QString ClientID() const { return m_clientId; }
    QString ClientCode() const { return m_clientCode; }
    // His figures (balance, points, rate, shop ...) as the read that answered for him gave
    // them, kept beside his ID and card: a window shows and sends these, never what the data
    // set reads while the connection is closed (nothing). Empty / 0 without a member.
    QString RowStr(const QString &column) const { return m_row.text(column); }
    double RowFloat(const QString &column) const { return m_row.number(column); }
    int RowInt(const QString &column) const { return m_row.whole(column); }
    platform::Value RowValue(const QString &column) const { return m_row.value(column); }
    // The member part of a kept bill's face: the member's ID and card number, and the shop.
    KeptBillFace Face() const;

    // The salesman lookup (multi-select list of T_L_YEWUYUAN) under the salesman button,
    // starting from selId; OK takes the chosen salesmen or, cleared, none.
    void PickSalesman(const QString &selId);

    // The checks of a confirm that every member form makes, in the forms' order; each
    // refusal is shown and answers false.
    // No member read: "请先读卡！". A member on screen while the link is down: the link is
    // opened again when its reconnect is due; failing that, or when his read again could not
    // reach the server, the link's failure, and he stays; otherwise the read failure.
    bool RequireClient() const;
    // PRO_CHECKCARDID for the member under this form's operation code (ModalType is
    // written again first: a dialog opened meanwhile may have changed it). A check that got
    // no answer says the link's failure.
    bool CheckState() const;
    // With option hintOption 1 and no salesman: asks whether to go on without one.
    bool AcceptNoSalesman(const QString &hintOption) const;

    // The checkout dialog for the member: Params ClientID, ClientCode, ClientName, JF
    // (whole points), AMT, ClientPassword, CallType, CostAmt and Title ("【业务：" + caption
    // + " | 会员：" + the name in the panel + "】"). The password leaves Params as soon as the
    // dialog returns. True, with the checkout result, when the dialog confirmed.
    bool RunCheckout(const QString &callType, double costAmt, const QString &caption, CheckoutResult &result) const;

    // After a saved bill, in this order: the receipt (when its option is on), the SMS
    // notice and the WeChat notice of message type wxType for the bill's print-view row.
    void SendNotices(const QString &billId, const QString &wxType);

    // The form closes: the preset member is forgotten.
    void FormClose();

private:
    void buildPanel();
    void bindPanel();
    void forgetMember();

    QWidget *m_form = nullptr;
    Setup m_setup;
    QString m_clientId;
    QString m_clientCode;
    HeldRow m_row; // his row of the read that answered
    bool m_rowUnread = false; // his read again could not reach the server
};
