#pragma once

#include "foundation/BaseFormStyle.h"
#include "payments/KeptBill.h"
#include "reports/BillPrint.h"
#include "sales/JSCostSql.h"

#include <QHash>
#include <QMetaObject>
#include <QString>

#include <memory>

class DBPkg;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class TParvelReportStyle;

namespace controls {
class GridView;
}

namespace platform {
class TimerClock;
}

// "计时项目消费": the board of timed services. A member checks in to a timed item (a
// visit starts), the board lists the open visits of the signed-in shop with the charge
// run up so far, reloaded every 60 s while it is open, and at check-out the charge is
// paid through the checkout and saved by PRO_SAVECOSTJS, which closes the visit.
class TfrmF_JSCost : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_JSCost(QWidget *parent = nullptr);
    ~TfrmF_JSCost() override;

    // The refresh period of the board.
    static constexpr int RefreshMs = 60000;

    QString ModName;
    QString PrintMod;
    DBPkg *pData = nullptr; // the open visits
    DBPkg *pClient = nullptr; // the member of the current visit
    DBPkg *pPrint = nullptr;
    DBPkg *pPrintD = nullptr;
    // A salesman the board never fills: the check-out passes the salesman as empty, the
    // visit keeps its own on its row.
    QString T_L_YEWUYUAN_ID;

    QToolBar *barTool = nullptr;
    QAction *btnIn = nullptr;
    QAction *btnOut = nullptr;
    QAction *btnExit = nullptr;
    QAction *btnExport = nullptr;
    QAction *btnDelete = nullptr;
    QAction *btnRemark = nullptr;
    QAction *btnChangeClient = nullptr;
    QAction *btnChangeCardNo = nullptr;
    QAction *btnChangeYWY = nullptr;
    QMenu *pmGrid = nullptr;

    QLineEdit *edtCODE1 = nullptr;
    QLineEdit *edtNAME1 = nullptr;
    QComboBox *cbxITEM = nullptr;
    QLineEdit *edtCARDNO = nullptr;
    QPushButton *btnFind = nullptr;
    QLabel *lblLoaded = nullptr; // when the charges shown were computed
    controls::GridView *grdData = nullptr;
    QWidget *pnlClient = nullptr;

    TParvelReportStyle &rptPrint() { return *m_report; }

    // The clock the refresh runs on: SetJSCostClock's when one is set, else the board's
    // own (wall-clock time).
    void setClock(platform::TimerClock *clock);
    platform::TimerClock *clock() const { return m_clock; }

    // The board's select for the operator (a press, the opening): a time-out is told.
    void LoadData();
    void pDataAfterScroll();

    void btnInClick();
    void btnOutClick();
    void btnExportClick();
    void btnDeleteClick();
    void btnRemarkClick();
    void btnChangeClientClick();
    void btnChangeCardNoClick();
    void btnChangeYWYClick();
    void btnFindClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

private:
    // A check-out press: the visit as it was settled and its member's card number.
    struct CheckOutPress
    {
        JSCostCheckOut visit;
        QString code;
    };

    void buildToolBar();
    QWidget *buildFilterBar();
    QWidget *buildClientPanel();
    void fillItems();
    void onTick(int id);
    // The board's select alone: the minute's reload runs unasked and tells no time-out.
    void loadBoard();
    bool hasRow() const;
    // The board's last load got no answer: it shows no visit, though there may be some.
    bool m_boardUnread = false;
    // The current visit's member as the last answered read gave him; false when that read failed.
    bool readClient();
    bool m_clientRead = false;
    QString rowText(const char *field) const;
    // The card dialog of the options: with the member's password or without.
    static QString cardDialog();
    // Runs a statement on the current visit; a failure shows the database's text.
    bool runVisitStatement(const QString &sql);
    // What follows a booked check-out, in its order: the log, the reload, the receipt and
    // the notices of the visit.
    void afterCheckOut(const QString &visitId, const QString &code);

    std::unique_ptr<TParvelReportStyle> m_report;
    BillPrintData m_print;
    platform::TimerClock *m_ownClock = nullptr;
    platform::TimerClock *m_clock = nullptr;
    int m_timerId = 0;
    QMetaObject::Connection m_rowChange;
    // A check-in whose insert failed: its visit is found in T_L_COST_JS by the kept ID, and
    // named with the member's card (the press knows its customer only after the look-up).
    KeptBill m_keptIn {this, {QStringLiteral("select * from T_L_COST_JS where ID="), false, false, true}};
    // Each visit whose check-out failed, found by its receipt row, with the press that
    // settled it: a wallet's money is saved again with that press's charge and moment.
    KeptBill m_keptOut {this, {QStringLiteral("select * from VIW_PRINT_JSCOST where ID="), true, true}};
    QHash<QString, CheckOutPress> m_keptPresses;
};

// The clock new boards take (null: each its own); tests put a hand-ticked one here.
void SetJSCostClock(platform::TimerClock *clock);
