#pragma once

#include "reports/Color.h"

// "颜色设置" of the colour command; the same as TColorForm with the sample named Panel3.
class TColorSetFrm : public ColorSampleDialog
{
public:
    explicit TColorSetFrm(QWidget *parent = nullptr);

    static bool Execute(TParvelReport &surface, const TReportCell &selected, QWidget *parent);

    QLabel *Panel3 = nullptr;
};
