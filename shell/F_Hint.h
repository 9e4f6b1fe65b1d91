#pragma once

#include "foundation/BaseFormStyle.h"

#include <QDate>

class DBPkg;
class QCheckBox;
class QModelIndex;
class QPushButton;
class QTabWidget;

namespace controls {
class GridView;
}

// "会员提醒": the day's reminders on six pages (birthdays, expiring members, stock below
// its warning, reservations, expiring count balances, the custom expiry list), each a
// read-only grid shaped by its module's column dictionary. On the two member pages the
// telephone column dials the member (UM_DIAL) and the SMS column writes to a mobile
// number of 11 digits. "今日不再提醒" keeps the automatic pop-up away for the day.
class TfrmF_Hint : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Hint(QWidget *parent = nullptr);
    ~TfrmF_Hint() override;

    // The module whose column dictionary and saved style both member pages use.
    inline static const QString MemberModule = QStringLiteral("PRO_HINT_GETBIRTHDAY");

    QTabWidget *pgc1 = nullptr;
    controls::GridView *grdHint[6] = {};
    DBPkg *pHint1 = nullptr;
    DBPkg *pHint2 = nullptr;
    DBPkg *pHint3 = nullptr;
    DBPkg *pHint4 = nullptr;
    DBPkg *pHint5 = nullptr;
    DBPkg *pHint6 = nullptr;
    QCheckBox *chkNotHintToday = nullptr;
    QCheckBox *chkFit = nullptr;
    QPushButton *btnSaveStyle = nullptr;
    QPushButton *btnExit = nullptr;

    // A click on a cell of page 1 or 2 (page 0 or 1 here), at a data row and grid column.
    void CellClick(int page, int dataRow, int column);
    void FitMemberColumns();
    void btnSaveStyleClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;

private:
    DBPkg *pkgOf(int page) const;
    void loadPages();
    void cellClicked(int page, const QModelIndex &index);
};

// The text the form keeps in Config.ini [Version] NotHintDay for a day: "YYYYMMDD".
QString HintDayText(const QDate &day);
