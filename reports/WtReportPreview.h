#pragma once

#include "reports/ReportPrinting.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class TParvelReport;
class TParvelReportStyle;

// "打印预览": the pages a report has laid out, one at a time on a report surface, with page
// navigation, zoom, printing of every page or of the page shown. The window lays nothing out:
// it shows the page files of its owner's open preview (PrintWtReportPreview makes them,
// shows this window modally and removes them after it closes).
class TWtReportPreviewForm : public QDialog
{
public:
    TWtReportPreviewForm(
        TParvelReportStyle &owner, QWidget *parent = nullptr, const ReportPreviewPrinters &printers = {});
    ~TWtReportPreviewForm() override;

    // Pages the owner laid out (set before the window shows) and the page shown, from 1.
    int PageCount = 1;
    int CurrentPage = 1;
    // The zoom in percent the buttons change, 10..200.
    int zoom() const { return zoomxxx; }

    static constexpr int MinZoom = 10;
    static constexpr int MaxZoom = 200;
    static constexpr int ZoomStep = 10;

    void SetWtReportPreviewMode(bool bWtReportPreview);
    // "第 1 页 ,  共 4 页".
    void UpdatePageLabel();
    static QString PageLabelText(int page, int count);

    void btnFirstClick();
    void btnPriorClick();
    void btnNextClick();
    void btnLastClick();
    void btnEnlargeClick();
    void btnReduceClick();
    void btnPrintClick();
    void btnPrintOneClick();
    void btnCloseClick();
    void btnStopClick();

    QFrame *AdvPanel1 = nullptr;
    QPushButton *btnFirst = nullptr;
    QPushButton *btnPrior = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnLast = nullptr;
    QFrame *RzPanel1 = nullptr;
    QLabel *PageLabel = nullptr;
    QPushButton *btnEnlarge = nullptr;
    QPushButton *btnReduce = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnPrintOne = nullptr;
    QPushButton *btnClose = nullptr;
    QFrame *Panel1 = nullptr;
    QPushButton *btnStop = nullptr;
    QFrame *Bevel1 = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    TParvelReport *ParvelReport1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setNavigation(bool backward, bool forward);
    void pageChanged();
    void applyZoom(int zoom);
    // Centres the page across the window when it fits, else puts it 10 pixels from the left.
    void ScrollBox1Resize();

    TParvelReportStyle &m_owner;
    ReportPreviewPrinters m_printers;
    QWidget *m_canvas = nullptr;
    int zoomxxx = 100;
};
