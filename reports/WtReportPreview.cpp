/*
 * Builds a window whose button handlers all work on one report surface inside a scroll area. A
 * navigation handler sets CurrentPage and the button states, then pageChanged loads that page
 * file, puts the surface's zoom back and lays it out again. The zoom buttons keep their percentage
 * in zoomxxx and pass it through applyZoom. Printing goes either through the owner, for the whole
 * report, or straight to the surface, for the page shown. Loading and zooming end in
 * ScrollBox1Resize, because the page's place and the canvas size follow from the surface's size.
 */
#include "reports/WtReportPreview.h"

#include "reports/ParvelReport.h"
#include "reports/ParvelReportStyle.h"
#include "reports/ReportPageFiles.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The page's distance from the scroll box's top and, when it does not fit, from its left.
constexpr int PageInset = 10;

QPushButton *button(QWidget *parent, QLayout *layout, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(caption);
    // A push button in a QDialog is auto-default, so Enter could press one, such as a print
    // button, without the user having chosen it.
    b->setAutoDefault(false);
    // A click leaves the keyboard focus where it was; Tab still reaches the button.
    b->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(b);
    return b;
}

} // namespace

TWtReportPreviewForm::TWtReportPreviewForm(
    TParvelReportStyle &owner, QWidget *parent, const ReportPreviewPrinters &printers)
    : QDialog(parent)
    , m_owner(owner)
    , m_printers(printers)
{
    setObjectName(QStringLiteral("WtReportPreviewForm"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    AdvPanel1 = new QFrame(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setFrameShape(QFrame::StyledPanel);
    auto *bar = new QHBoxLayout(AdvPanel1);
    bar->setContentsMargins(6, 4, 6, 4);
    btnFirst = button(AdvPanel1, bar, "btnFirst", QStringLiteral("首页"));
    btnPrior = button(AdvPanel1, bar, "btnPrior", QStringLiteral("上一页"));
    btnNext = button(AdvPanel1, bar, "btnNext", QStringLiteral("下一页"));
    btnLast = button(AdvPanel1, bar, "btnLast", QStringLiteral("尾页"));

    RzPanel1 = new QFrame(AdvPanel1);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setFrameShape(QFrame::Panel);
    RzPanel1->setFrameShadow(QFrame::Sunken);
    // Without this the panel would not paint the Window colour set in its palette below.
    RzPanel1->setAutoFillBackground(true);
    QPalette light = RzPanel1->palette();
    light.setColor(QPalette::Window, QColor(0xEE, 0xF4, 0xFF));
    RzPanel1->setPalette(light);
    auto *labelBox = new QHBoxLayout(RzPanel1);
    labelBox->setContentsMargins(12, 2, 12, 2);
    PageLabel = new QLabel(RzPanel1);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    PageLabel->setAlignment(Qt::AlignCenter);
    PageLabel->setStyleSheet(QStringLiteral("color: blue;"));
    // Keeps the buttons to the right from shifting as the page numbers gain or lose digits, while
    // the text needs less than this width.
    PageLabel->setMinimumWidth(140);
    labelBox->addWidget(PageLabel);
    bar->addWidget(RzPanel1);

    btnEnlarge = button(AdvPanel1, bar, "btnEnlarge", QStringLiteral("放大"));
    btnReduce = button(AdvPanel1, bar, "btnReduce", QStringLiteral("缩小"));
    btnPrint = button(AdvPanel1, bar, "btnPrint", QStringLiteral("全打"));
    btnPrintOne = button(AdvPanel1, bar, "btnPrintOne", QStringLiteral("单页"));
    btnClose = button(AdvPanel1, bar, "btnClose", QStringLiteral("关闭"));
    bar->addStretch(1);

    Panel1 = new QFrame(AdvPanel1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *stopBox = new QHBoxLayout(Panel1);
    stopBox->setContentsMargins(0, 0, 0, 0);
    btnStop = button(Panel1, stopBox, "btnStop", QStringLiteral("停止"));
    // Replaces the tooltip that button() took from the caption.
    btnStop->setToolTip(QStringLiteral("中止打印"));
    btnStop->setEnabled(false);
    bar->addWidget(Panel1);
    Panel1->setVisible(false);
    outer->addWidget(AdvPanel1);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    outer->addWidget(Bevel1);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The canvas size is worked out in ScrollBox1Resize, so the scroll area must not stretch the
    // canvas itself.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    m_canvas = new QWidget;
    ParvelReport1 = new TParvelReport(m_canvas, printers.surface);
    ParvelReport1->setObjectName(QStringLiteral("ParvelReport1"));
    ParvelReport1->move(PageInset, PageInset);
    // The canvas was made without a parent; from here the scroll area owns it, and the report
    // surface on it.
    ScrollBox1->setWidget(m_canvas);
    // The viewport can change size without the window doing so, for instance when a scroll bar
    // appears, so its resize events are watched directly.
    ScrollBox1->viewport()->installEventFilter(this);
    outer->addWidget(ScrollBox1, 1);

    connect(btnFirst, &QPushButton::clicked, this, &TWtReportPreviewForm::btnFirstClick);
    connect(btnPrior, &QPushButton::clicked, this, &TWtReportPreviewForm::btnPriorClick);
    connect(btnNext, &QPushButton::clicked, this, &TWtReportPreviewForm::btnNextClick);
    connect(btnLast, &QPushButton::clicked, this, &TWtReportPreviewForm::btnLastClick);
    connect(btnEnlarge, &QPushButton::clicked, this, &TWtReportPreviewForm::btnEnlargeClick);
    connect(btnReduce, &QPushButton::clicked, this, &TWtReportPreviewForm::btnReduceClick);
    connect(btnPrint, &QPushButton::clicked, this, &TWtReportPreviewForm::btnPrintClick);
    connect(btnPrintOne, &QPushButton::clicked, this, &TWtReportPreviewForm::btnPrintOneClick);
    connect(btnClose, &QPushButton::clicked, this, &TWtReportPreviewForm::btnCloseClick);
    connect(btnStop, &QPushButton::clicked, this, &TWtReportPreviewForm::btnStopClick);

    // PageCount still has its default of 1 here. A caller that sets it later has to call
    // UpdatePageLabel too, as showEvent does not refresh the label.
    UpdatePageLabel();
    // The owner may have no open preview, or no first page; the surface then stays as it was
    // constructed.
    if (const ReportPageFiles *pages = PreviewPages(m_owner); pages && pages->exists(1))
        ParvelReport1->LoadTempFile(pages->pagePath(1));
    ScrollBox1Resize();
    setWindowState(Qt::WindowMaximized);
}

TWtReportPreviewForm::~TWtReportPreviewForm() = default;

QString TWtReportPreviewForm::PageLabelText(int page, int count)
{
    return QStringLiteral("第 %1 页 ,  共 %2 页").arg(page).arg(count);
}

void TWtReportPreviewForm::UpdatePageLabel()
{
    PageLabel->setText(PageLabelText(CurrentPage, PageCount));
}

void TWtReportPreviewForm::SetWtReportPreviewMode(bool bWtReportPreview)
{
    ParvelReport1->setIsWtReportPreview(bWtReportPreview);
    ParvelReport1->update();
}

void TWtReportPreviewForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Done on showing because PageCount is set after construction. With more pages all four
    // buttons stay enabled, even the backward ones on page 1; btnPriorClick copes with that.
    if (PageCount <= 1) {
        for (QPushButton *b : {btnFirst, btnPrior, btnNext, btnLast})
            b->setEnabled(false);
    }
    ScrollBox1Resize();
}

void TWtReportPreviewForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TWtReportPreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize)
        ScrollBox1Resize();
    // The event is only observed: passing it on lets the viewport handle its own resize.
    return QDialog::eventFilter(watched, event);
}

void TWtReportPreviewForm::setNavigation(bool backward, bool forward)
{
    btnFirst->setEnabled(backward);
    btnPrior->setEnabled(backward);
    btnNext->setEnabled(forward);
    btnLast->setEnabled(forward);
}

void TWtReportPreviewForm::pageChanged()
{
    // Must be read before the load below, which resets it. It is the surface's own scale, not
    // zoomxxx: after a single-page print the two can differ, and turning the page then keeps 100.
    const int scale = ParvelReport1->ReportScale();
    UpdatePageLabel();
    // Holds back painting so that the page does not flash at 100 before its scale and position are
    // restored.
    setUpdatesEnabled(false);
    // Loading shows the page at 100; the zoom the user chose stays. A page file that is gone
    // leaves the page shown before.
    const ReportPageFiles *pages = PreviewPages(m_owner);
    if (pages && pages->exists(CurrentPage))
        ParvelReport1->LoadTempFile(pages->pagePath(CurrentPage));
    ParvelReport1->SetScale(scale);
    ParvelReport1->setEnabled(m_owner.EnableEdit);
    ScrollBox1Resize();
    setUpdatesEnabled(true);
}

void TWtReportPreviewForm::btnFirstClick()
{
    CurrentPage = 1;
    setNavigation(false, true);
    pageChanged();
}

void TWtReportPreviewForm::btnPriorClick()
{
    // Reached on page 1 when the window has just opened with several pages: only the button states
    // are put right, and nothing is reloaded.
    if (CurrentPage <= 1) {
        setNavigation(false, true);
        return;
    }
    --CurrentPage;
    // Going back from page 2 gives 1, so the backward buttons go off; the page just left
    // guarantees that forward is possible.
    setNavigation(CurrentPage > 1, true);
    pageChanged();
}

void TWtReportPreviewForm::btnNextClick()
{
    if (CurrentPage >= PageCount) {
        setNavigation(true, false);
        return;
    }
    ++CurrentPage;
    // With 4 pages, going on from page 3 gives 4, and 4 < 4 turns the forward buttons off.
    setNavigation(true, CurrentPage < PageCount);
    pageChanged();
}

void TWtReportPreviewForm::btnLastClick()
{
    CurrentPage = PageCount;
    setNavigation(true, false);
    pageChanged();
}

void TWtReportPreviewForm::applyZoom(int zoom)
{
    ParvelReport1->hide();
    ParvelReport1->SetScale(zoom);
    // Has to follow SetScale, since it reads the surface's new width and height. The page is
    // hidden meanwhile so that it is not seen at the old position.
    ScrollBox1Resize();
    ParvelReport1->show();
}

void TWtReportPreviewForm::btnEnlargeClick()
{
    // Kept within bounds: below 10 the page would vanish, and at 0 the surface has no size.
    zoomxxx = qMin(MaxZoom, zoomxxx + ZoomStep);
    // Applied even when the limit leaves zoomxxx unchanged: at 200 the sum 210 is cut back to 200,
    // yet the surface may be at 100 after a single-page print.
    applyZoom(zoomxxx);
}

void TWtReportPreviewForm::btnReduceClick()
{
    // From 10 the difference is 0, which is raised to 10 again.
    zoomxxx = qMax(MinZoom, zoomxxx - ZoomStep);
    applyZoom(zoomxxx);
}

void TWtReportPreviewForm::btnPrintClick()
{
    btnStop->setEnabled(true);
    m_owner.PrintForWtReportPreview = true;
    // Uses the job printer, whereas the single page goes to the printer the surface was
    // constructed with.
    Print(m_owner, true, m_printers.job, this);
}

void TWtReportPreviewForm::btnPrintOneClick()
{
    // The page prints as it is laid out; the zoom the buttons go on from stays as it was.
    if (ParvelReport1->ReportScale() != 100)
        applyZoom(100);
    // The surface stays at 100 afterwards. With zoomxxx at 150, the next enlarging therefore jumps
    // to 160.
    ParvelReport1->PrintIt();
}

void TWtReportPreviewForm::btnCloseClick()
{
    close();
}

void TWtReportPreviewForm::btnStopClick()
{
    // Stop goes off once Cancelprint returns true; on false it stays enabled, so the user can
    // press it again.
    btnStop->setEnabled(!Cancelprint(m_owner));
}

void TWtReportPreviewForm::ScrollBox1Resize()
{
    const int clientWidth = width();
    const int pageWidth = ParvelReport1->width();
    // In a window 1000 wide, a page of 794 needs 814 with both insets, so it fits and goes to
    // (1000 - 794) / 2 = 103. At a width of 800 it does not fit and goes to 10. At exactly 814
    // both branches give 10, so the page does not jump.
    const int left = pageWidth + 2 * PageInset < clientWidth ? (clientWidth - pageWidth) / 2 : PageInset;
    ParvelReport1->move(left, ParvelReport1->y());
    // The canvas fills at least the viewport. A larger page gets an inset beyond its right and
    // bottom edges, so scrolling to the end shows the margin too: 10 + 794 + 10 = 814.
    m_canvas->resize(qMax(ScrollBox1->viewport()->width(), left + pageWidth + PageInset),
        qMax(ScrollBox1->viewport()->height(), ParvelReport1->y() + ParvelReport1->height() + PageInset));
}
