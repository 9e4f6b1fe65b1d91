#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/HeldRow.h"
#include "payments/KeptBill.h"
#include "reports/BillPrint.h"

#include <memory>

class DBPkg;
class QCheckBox;
class QLineEdit;
class QPushButton;
class ReportJobPrinter;
class TParvelReportStyle;

namespace controls {
class NumberEdit;
}

// "会员挂失/换卡": moves a member from a lost or worn card to a new card number, with an
// optional new card-face number and fee, through PRO_SAVECHANGERECORD, and can bar the
// old numbers from being issued again. A lost card must be replaceable whatever its
// state, so no card-state check is made. Params ChangeCardClientCode presets the old card
// number; ModalResult 1 after a saved change.
class TfrmF_ChangeCard : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ChangeCard(QWidget *parent = nullptr);
    ~TfrmF_ChangeCard() override;

    // The member's row of VIW_T_L_CLIENT, found by the old card number.
    std::unique_ptr<DBPkg> pClient;
    BillPrintData print;
    std::unique_ptr<TParvelReportStyle> rptPrint;
    // Where the change bill goes; the system's default printer when null.
    ReportJobPrinter *printer = nullptr;

    QLineEdit *edtO = nullptr;
    QLineEdit *edtN = nullptr;
    QLineEdit *edtCARDBACKNO = nullptr;
    controls::NumberEdit *edtA = nullptr;
    QLineEdit *edtREMARK = nullptr;
    QCheckBox *chkLIMIT = nullptr;
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    // Read-only boxes, each showing the member's column named by the box's name without "edt".
    QList<QLineEdit *> displayBoxes;

    void LookupClient();
    void btnReadCardClick();
    void btnOKClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    bool hasClient() const;
    // The held member is the one whose number the old number's box shows.
    bool showsHeldClient() const;
    void fillClientBoxes();
    // After a look-up that read no one: the held member's number and boxes again.
    void showHeldClient();
    // After a look-up of number that failed: remembered while the box still shows it.
    void keepUnread(const QString &number);
    bool passesChecks();
    void oldNumberEdited();
    void afterSave(const QString &billId, const QString &cardNo);
    KeptBillFace face() const;

    // The next member is read into this one, and takes pClient's place once read.
    std::unique_ptr<DBPkg> m_read;
    bool m_shown = false;
    QString m_clientNumber; // the number pClient's member was found by
    QString m_unreadNumber; // the number the box shows, whose look-up failed: not looked up, not nobody's
    // pClient's row as its look-up answered it: the held member's number and boxes come back
    // from it whatever the connection reads now.
    HeldRow m_client;
    KeptBill m_kept {this, {QStringLiteral("select * from VIW_PRINT_CHANGECARD where ID=")}};
};
