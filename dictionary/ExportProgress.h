#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of the sheet-by-sheet workbook export: a small borderless
// window on top of its owner with a label, a bar and the button "关闭". The button
// carries the stop flag: a click asks "真的要终止数据的导出吗？" and sets the flag to 1
// for OK, 0 for Cancel.
class TExportProgress : public QWidget
{
    Q_OBJECT

public:
    explicit TExportProgress(QWidget *owner = nullptr);

    int stopFlag() const { return m_stopFlag; }
    void setStopFlag(int flag) { m_stopFlag = flag; }

    QLabel *lblInfo = nullptr;
    QProgressBar *pbExport = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void btnCloseClick();

    int m_stopFlag = 0;
};

// Builds and shows the progress window, centred on its owner (or on the screen).
TExportProgress *CreateExportProgress(QWidget *owner);
