#pragma once

#include <QDialog>

class QSpinBox;
class TParvelReport;

// "横向拆分单元格": into how many cells (2 to 50) the selected cell is split.
class THorizontalSplitFrm : public QDialog
{
public:
    explicit THorizontalSplitFrm(QWidget *parent = nullptr);

    int count() const;
    void setCount(int count);

    static bool Execute(TParvelReport &surface, QWidget *parent);

    QSpinBox *spnVSplitCount = nullptr;
};
