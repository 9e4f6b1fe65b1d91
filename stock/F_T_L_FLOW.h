#pragma once

#include "dictionary/BaseList.h"

#include <QDate>

class QComboBox;

namespace controls {
class ButtonEdit;
class DateEdit;
} // namespace controls

// The periods of the flow list's date box, in its order.
enum class FlowPeriod { Any, Today, Yesterday, ThisWeek, LastWeek, Custom };

// The dates a period puts into the from and to boxes on the given day; null dates for
// "不限". Weeks run from Monday to Sunday. Custom gives nothing: the boxes keep theirs.
struct FlowDates
{
    QDate from;
    QDate to;
};
FlowDates FlowPeriodDates(FlowPeriod period, const QDate &today);

// The shop's income and expense entries: the generic list of the flow module, its rows
// read through PRO_GET_T_L_FLOW_LIST for a period and an item instead of the list's own
// select and find fields.
class TfrmF_T_L_FLOW : public TfrmBaseList
{
    Q_OBJECT

public:
    explicit TfrmF_T_L_FLOW(QWidget *parent = nullptr);

    QComboBox *cbxDate = nullptr;
    controls::DateEdit *edtFrom = nullptr;
    controls::DateEdit *edtTo = nullptr;
    controls::ButtonEdit *edtT_L_FLOWTYPE_ID = nullptr;

    void DateChange();
    void LoadData();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openEdit(bool isNew);

    bool m_flowShown = false;
};
