#pragma once

#include "foundation/BaseFormStyle.h"

#include <QDate>
#include <QStringList>

class DBPkg;
class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace controls {
class DateEdit;
class PanelBoard;
} // namespace controls

// The date presets of the reservation filter, in the order of its date box.
enum class ReservePeriod { Today, Tomorrow, Yesterday, ThisWeek, LastWeek, NextWeek, Custom, Any };

// The first and last day of a preset (weeks start on Monday); both invalid for "不限" and
// "自定义日期" (the latter keeps what was typed).
struct ReserveDates
{
    QDate from;
    QDate to;
};
ReserveDates ReservePeriodDates(ReservePeriod period, const QDate &today);

// The reservations (module T_L_RESERVE) as panels, filtered by reservation date, state and
// mobile number through PRO_GET_T_L_RESERVER_LIST; added, edited and deleted through the
// dictionary's edit form, each under the module's right.
class TfrmF_T_L_RESERVE : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_T_L_RESERVE(QWidget *parent = nullptr);
    ~TfrmF_T_L_RESERVE() override;

    QString ModName;
    QString View;
    DBPkg *pData = nullptr;
    QToolBar *barTool = nullptr;
    QAction *btnNew = nullptr;
    QAction *btnEdit = nullptr;
    QAction *btnDelete = nullptr;
    QAction *btnRefresh = nullptr;
    QAction *btnClose = nullptr;
    QComboBox *cbxDate = nullptr;
    controls::DateEdit *edtFrom = nullptr;
    controls::DateEdit *edtTo = nullptr;
    QComboBox *cbxState = nullptr;
    QLineEdit *edtMobile = nullptr;
    QPushButton *btnFind = nullptr;
    controls::PanelBoard *grdData = nullptr;

    void cbxDateChange();
    void LoadData();
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnRefreshClick();
    void SetSize();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool allowed(const char *suffix);
    void openEdit(const QString &selId);
    QString currentId() const;

    bool m_shown = false;
};
