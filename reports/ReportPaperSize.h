#pragma once

#include "reports/ReportPrinter.h"

#include <QPageLayout>
#include <QPageSize>

// Paper codes and sizes of the device mode mapped to Qt's page sizes and back.
// Code 256 is a custom size given by width and length.
constexpr int CustomPaperSize = 256;

QPageLayout PageLayoutFromPaper(const ReportPaper &paper);
ReportPaper PaperFromPageLayout(const QPageLayout &layout);
