/*
 * Converts between device mode paper, measured in tenths of a millimetre, and Qt page layouts.
 */
#include "reports/ReportPaperSize.h"

#include <QMarginsF>

QPageLayout PageLayoutFromPaper(const ReportPaper &paper)
{
    QPageSize size;
    if (paper.PaperSize != CustomPaperSize && paper.PaperSize > 0)
        size = QPageSize(QPageSize::id(paper.PaperSize));
    // A code Qt does not know falls back to width and length: 2100 becomes 210 mm. The minimum of
    // 1 keeps a zero or negative size valid.
    if (!size.isValid() || size.id() == QPageSize::Custom) {
        const QSizeF mm(qMax(1, paper.PaperWidth) / 10.0, qMax(1, paper.PaperLength) / 10.0);
        size = QPageSize(mm, QPageSize::Millimeter);
    }
    const auto orientation = paper.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

ReportPaper PaperFromPageLayout(const QPageLayout &layout)
{
    ReportPaper paper;
    const QPageSize size = layout.pageSize();
    const int code = size.windowsId();
    paper.PaperSize = (size.id() == QPageSize::Custom || code <= 0) ? CustomPaperSize : code;
    // The device mode keeps the sheet as it stands in portrait.
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // The shorter side becomes the width, so a custom sheet of 3000 by 2000 comes back as 2000 by
    // 3000.
    paper.PaperWidth = qRound(qMin(mm.width(), mm.height()) * 10);
    paper.PaperLength = qRound(qMax(mm.width(), mm.height()) * 10);
    paper.Orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    return paper;
}
