#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class TParvelReport;
class TReportCell;

// "单元格字体对齐": horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1 middle, 2 bottom.
class TFontAlignFrm : public QDialog
{
public:
    explicit TFontAlignFrm(QWidget *parent = nullptr);

    // Values outside 0 to 2 leave no button checked.
    void setAlign(int horz, int vert);
    int horzAlign() const;
    int vertAlign() const;

    static bool Execute(TParvelReport &surface, const TReportCell &selected, QWidget *parent);

    QGroupBox *HorzAlign = nullptr;
    QGroupBox *VertAlign = nullptr;

private:
    QButtonGroup *m_horz = nullptr;
    QButtonGroup *m_vert = nullptr;
};
