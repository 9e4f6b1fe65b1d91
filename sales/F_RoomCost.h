#pragma once

#include "foundation/BaseFormStyle.h"
#include "payments/KeptBill.h"

#include <QSize>

class DBPkg;
class QAction;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;

namespace controls {
class GridView;
class PanelBoard;
} // namespace controls

namespace platform {
class TimerClock;
}

// "房台消费": the board of rooms and tables. Every room is a panel (area, name, bill type,
// customer, remark, state); the state label of a free room asks which kind of bill to
// open, the other labels of a room in use continue its bill in the form of its kind. The
// second page lists the open room bills, where one can be opened as a goods sale, moved
// to another room or voided. The board reloads every minute and after every bill form
// that saved something, keeping the selected room and bill.
class TfrmF_RoomCost : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    static constexpr int RefreshMs = 60000;

    explicit TfrmF_RoomCost(QWidget *parent = nullptr);
    ~TfrmF_RoomCost() override;

    DBPkg *pData = nullptr; // the rooms (PRO_USR_GET_T_L_ROOM_ONLINE)
    DBPkg *pList = nullptr; // the open room bills (module T_L_ROOM_IN_USE)
    QTabWidget *pgcMain = nullptr;
    QWidget *tab1 = nullptr;
    QWidget *tab2 = nullptr;
    controls::PanelBoard *grdData = nullptr;
    controls::GridView *grdList = nullptr;
    QPushButton *btnDetail = nullptr;
    QPushButton *btnChangeRoom = nullptr;
    QPushButton *btnDelete = nullptr;
    QMenu *pmuRoom = nullptr;
    QAction *mnuRefresh = nullptr;

    // Rooms, then open bills, each keeping its current row.
    void RefreshData();
    // Lays the panels out for the rooms page as it is now (RoomBoardGrid); runs whenever
    // that page is shown or resized, so a resize made on the other page reaches it too.
    void SetSize();
    void LabelClick(int row, const QString &label);
    void btnDetailClick();
    void btnChangeRoomClick();
    void btnDeleteClick();
    // Opens a bill of the chosen kind (1 goods, 2 count, 3 timed) on the free room of row.
    void OpenFreeRoom(int row, int costType);

    void FormClose(QObject *sender, bool &freeOnClose) override;
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload(DBPkg *data, const QString &sqlCode);
    void setRoomKeys(DBPkg *data, bool withBill);
    bool openAndRefresh(const QString &formClass);
    bool listRow();
    void openTimedBill();

    platform::TimerClock *m_ownClock = nullptr;
    platform::TimerClock *m_clock = nullptr;
    int m_timerId = 0;
    bool m_shown = false;
    // A timed bill whose opening failed: found by its ID among the running room bills, and
    // among the settled timed bills, which keep the ID of the bill they settled, so that a
    // bill checked out meanwhile is not opened again under its ID. The press learns its
    // member only after the look-up: a bill found booked is named with the member's card.
    KeptBill m_kept {this,
        {QStringLiteral("select ID from (select ID from VIW_T_L_COST_JS_NOW_ROOM union all select ID from "
                        "VIW_PRINT_JSCOST) B where ID="),
            false, false, true}};
};

// The clock every board made from now on refreshes on (null: each board's own).
void SetRoomCostClock(platform::TimerClock *clock);

// Panel columns and rows of the rooms page: (page width - 10) div the panel width and
// (page height - 10) div its height; when the rooms need more lines than the page holds, the
// vertical scroll bar takes scrollBarWidth of the page, and the columns are no more than
// what is left holds whole, so that the last column never sits under the bar.
QSize RoomBoardGrid(const QSize &page, const QSize &panel, int rooms, int scrollBarWidth);
