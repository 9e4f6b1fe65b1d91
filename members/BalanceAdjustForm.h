#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/AdjustmentRow.h"
#include "members/BalanceChangeText.h"
#include "members/MemberStep.h"
#include "payments/KeptBill.h"

class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace controls {
class NumberEdit;
}

// What sets one balance adjustment form apart from the others: its names, the member
// column it adjusts and its texts.
struct BalanceAdjustSetup
{
    const char *caption;
    const char *formName; // picks the receipt's print view
    const char *operationCode;
    const char *presetKey;
    AdjustmentFigures::Unit unit;
    const char *column; // the member's column holding the current figure; empty: the form reads it
    const char *rowCaption; // "余额调整："
    const char *boxNames[3]; // current, change, result
    const char *boxCaptions[3];
    const char *question;
    const char *success;
    const char *failure;
    // The select that finds a saved bill by its ID (appended, quoted); empty when the form
    // has no view of its bills.
    const char *lookup = "";
};

// The form of the balance adjustments (stored value, points, count uses): the member step,
// the row of the current figure, the change and the result, a remark and one exec of the
// form's procedure. The procedure applies the change; no money is collected.
class TfrmBalanceAdjust : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    ~TfrmBalanceAdjust() override;

    MemberStep member;

    QGroupBox *grpChange = nullptr;
    controls::NumberEdit *edtNow = nullptr;
    controls::NumberEdit *edtChange = nullptr;
    controls::NumberEdit *edtLast = nullptr;
    QLineEdit *edtREMARK = nullptr;
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    const AdjustmentFigures &figures() const { return m_row->figures(); }

    void btnReadCardClick();
    void btnOKClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;

protected:
    TfrmBalanceAdjust(const BalanceAdjustSetup &setup, QWidget *parent);

    // Reads the member (preset or card) and shows his current figure; the form calls it
    // last in its constructor, once its own controls exist.
    void begin();
    // Shows the current figure anew (after a card read or another count good).
    void refreshCurrent();
    // Row 0 of the adjustment group is left for a form's own control.
    QGridLayout *changeGrid() const { return m_grid; }

    // The checks before and after the card-state check; each refusal is shown.
    virtual bool checkBeforeState() { return true; }
    virtual bool checkAfterState() = 0;
    // The member's current figure (0 without a member); false when it could not be read.
    virtual bool readCurrent(qint64 *figure) const;
    // What a press says while the current figure is unread, taken when readCurrent failed: the
    // link's text while the member's row is unread, else the failure of its read (ReadFailText
    // of QryPkg).
    virtual QString currentFailText() const;
    virtual QString execText(const BalanceBill &bill) const = 0;
    // After the save is reported and logged, with the form closing.
    virtual void afterSaved(const QString &billId) { Q_UNUSED(billId) }

    // "EXEC PRO_CHECKCARD" for the member's card under this form's operation code: a query
    // that fails is reported and passes; a non-empty MSG refuses.
    bool passesCardCheck() const;

private:
    void buildControls();
    bool readAgain();
    bool refuseUnreadCurrent() const;
    void afterSave(const QString &billId, const QString &cardNo);

    BalanceAdjustSetup m_setup;
    QGridLayout *m_grid = nullptr;
    AdjustmentRow *m_row = nullptr;
    bool m_currentUnread = false;
    QString m_unreadText; // the failure of the read that left it unread
    KeptBill m_kept;
};
