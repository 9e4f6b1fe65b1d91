#pragma once

#include <QString>

#include <functional>

class DBPkg;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace controls {
class ButtonEdit;
class GridView;
} // namespace controls

// The member page of the SMS senders (the SMS form and the coupon sender): the filters
// by salesman, level and shop, card number, name and mobile, birthdays and end dates
// within a number of days, the search button and the member grid with its pop-up
// "全部选中(&S)" / "全部清除[&U]".
struct SmsMemberPage
{
    controls::ButtonEdit *edtT_L_YEWUYUAN = nullptr;
    controls::ButtonEdit *edtT_L_CLIENTLEVEL = nullptr;
    controls::ButtonEdit *edtT_L_SHOP = nullptr;
    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtMOBILE = nullptr;
    QLineEdit *edtBirthday = nullptr;
    QLineEdit *edtEndDate = nullptr;
    QPushButton *btnFind = nullptr;
    controls::GridView *grdData = nullptr;
    QMenu *pmSel = nullptr;

    // Builds the page's controls on page (filters left, grid right); the pop-up ticks or
    // clears every row of the members that members() gives at the time.
    void build(QWidget *page, QWidget *form, std::function<DBPkg *()> members);

    // The member select of the current filters (before the shop restriction).
    QString memberSql() const;
};
