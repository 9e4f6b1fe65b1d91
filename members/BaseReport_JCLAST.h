#pragma once

#include "dictionary/BaseReport.h"

// The report of the members' count-card balances: the generic report with the command
// "延期[&Y]", which extends or clears the expiry of the balance row under the cursor
// through TfrmF_AddJCDate and then reads the report again.
class TfrmBaseReport_JCLAST : public TfrmBaseReport
{
    Q_OBJECT

public:
    explicit TfrmBaseReport_JCLAST(QWidget *parent = nullptr);

    QToolButton *btnAddDate = nullptr;

    void btnAddDateClick();
};
