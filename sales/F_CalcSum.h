#pragma once

#include "foundation/BaseFormStyle.h"
#include "payments/KeptBill.h"
#include "reports/BillPrint.h"
#include "reports/ParvelReportStyle.h"
#include "sales/F_CalcSumTotals.h"

#include <QHash>
#include <QList>

class DBPkg;
class QLabel;
class QPushButton;
class QTabWidget;
class ReportJobPrinter;

namespace controls {
class GridView;
class NumberEdit;
} // namespace controls

// The shift handover: the signed-in employee's takings since the last handover, the
// shift's detail lists and the earlier handovers. Confirming stores the handover and
// closes with 1, so the caller can ask the next employee to sign in.
class TfrmF_CalcSum : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_CalcSum(QWidget *parent = nullptr);
    ~TfrmF_CalcSum() override;

    const ShiftWindow &shiftWindow() const { return m_window; }
    // False when the last handover or the shift's totals could not be read: nothing may
    // be stored then, and the form closes once it has said so.
    bool loaded() const { return m_loaded; }
    ShiftValues values() const;
    // The printer of the handover slip; the system's default printer when null.
    ReportJobPrinter *slipPrinter = nullptr;

    QLabel *lblDBTime = nullptr;
    QLabel *lblJBEmploy = nullptr;
    QTabWidget *pgcMain = nullptr;
    QPushButton *btnJB = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnPrint = nullptr;
    controls::GridView *grdHistory = nullptr;

    void Recompute();
    void btnJBClick();
    void btnDeleteClick();
    void btnPrintClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct DetailPage
    {
        const char *caption;
        const char *module;
        const char *select;
    };

    QWidget *buildTotalsPage();
    void addDetailPage(const DetailPage &page);
    bool readLatestHandover();
    bool readTotals();
    void loadDetails();
    void loadHistory();
    bool movedAfterCount();
    // What follows a stored handover, in its order; announce: the success box (a handover
    // found stored has had its own text instead).
    void afterHandover(const QString &id, bool announce);
    QString historyText(const QString &field);
    controls::NumberEdit *edit(const char *name) const;

    ShiftWindow m_window;
    bool m_loaded = false;
    // A grid's select was cut off at its time-out and its notice told the user so: the box
    // about a failed read stands aside.
    bool m_timeOutTold = false;
    bool m_shown = false;
    QHash<QString, controls::NumberEdit *> m_edits;
    QList<std::pair<DBPkg *, QString>> m_details; // data object, select without the filter
    DBPkg *m_history = nullptr;
    TParvelReportStyle m_rptPrint;
    BillPrintData m_print;
    // A handover whose save failed: found by its slip's row.
    KeptBill m_kept {this, {QStringLiteral("select * from VIW_PRINT_JB where ID="), false}};
};
