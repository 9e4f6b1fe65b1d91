#pragma once

#include "reports/ReportTemplateFile.h"

#include <QList>

class TParvelReport;
class TReportLine;

// The rows and cells of a template as objects, with every merge linked to the new cells
// (a merged cell may own cells of later rows). The rows belong to surface (none for the
// run-time report); the caller owns them.
QList<TReportLine *> MakeTemplateLines(const QList<TemplateLine> &lines, TParvelReport *surface);

// Heights, numbers and tops of rows: first every cell that owns others measures itself,
// then every row takes its height, then the rows are stacked from top down. With from, the
// rows before it are taken as laid out already (a page that grows at its end).
void LayoutReportLines(const QList<TReportLine *> &lines, int top, int from = 0);
