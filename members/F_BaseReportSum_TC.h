#pragma once

#include "dictionary/F_BaseReportSum.h"

// The summary report of the package sales: the generic summary report whose detail rows
// open, on a double click, the goods of the package sale under the cursor
// (TfrmF_JCDetail with Params MID).
class TfrmF_BaseReportSum_TC : public TfrmF_BaseReportSum
{
    Q_OBJECT

public:
    explicit TfrmF_BaseReportSum_TC(QWidget *parent = nullptr);

    void grdDataDDblClick();
};
