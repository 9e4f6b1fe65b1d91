// Editing of the design surface: selection, rows, cells and formatting.
#include "reports/ParvelReport.h"

#include "reports/ReportCell.h"
#include "reports/ReportLine.h"

#include <QTextEdit>

bool TParvelReport::AddSelectedCell(TReportCell *)
{
    return false;
}
bool TParvelReport::RemoveSelectedCell(TReportCell *)
{
    return false;
}
void TParvelReport::RemoveAllSelectedCell() { }
bool TParvelReport::IsCellSelected(const TReportCell *) const
{
    return false;
}
TReportCell *TParvelReport::CellFromPoint(const QPoint &) const
{
    return nullptr;
}
void TParvelReport::StartMouseDrag(const QPoint &) { }
void TParvelReport::StartMouseSelect(const QPoint &, bool, quint8) { }
void TParvelReport::MouseMoveHandler(const QPoint &, quint8) { }
void TParvelReport::OpenEditor(TReportCell *, bool) { }
void TParvelReport::CloseEditor() { }
void TParvelReport::DiscardEditor() { }
void TParvelReport::NewTable(int, int) { }
void TParvelReport::AddLine() { }
void TParvelReport::InsertLine() { }
void TParvelReport::PasteLine() { }
void TParvelReport::DeleteLine() { }
bool TParvelReport::CanAdd() const
{
    return false;
}
bool TParvelReport::CanInsert() const
{
    return false;
}
void TParvelReport::AddCell() { }
void TParvelReport::InsertCell() { }
void TParvelReport::DeleteCell() { }
void TParvelReport::CombineCell() { }
void TParvelReport::SplitCell() { }
bool TParvelReport::CanSplit() const
{
    return false;
}
void TParvelReport::VSplitCell(int) { }
void TParvelReport::ShareAlikeCell() { }
void TParvelReport::SetCellLines(bool, bool, bool, bool, int, int, int, int) { }
void TParvelReport::SetCellAlign(int, int) { }
void TParvelReport::SetCellColor(quint32, quint32) { }
void TParvelReport::SetCellDiagonal(quint32) { }
void TParvelReport::SetCellFont(const LogFontW &) { }
void TParvelReport::SetCellText(const QString &) { }
void TParvelReport::SetCellText1(int, int, const QString &) { }
bool TParvelReport::LoadBmp(TReportCell *, const QString &, QString *)
{
    return false;
}
void TParvelReport::SetIsBarCode(TReportCell *, int) { }
std::optional<QFont> TParvelReport::getcellfont() const
{
    return std::nullopt;
}
void TParvelReport::mousePressEvent(QMouseEvent *) { }
void TParvelReport::mouseMoveEvent(QMouseEvent *) { }
void TParvelReport::mouseReleaseEvent(QMouseEvent *) { }
void TParvelReport::mouseDoubleClickEvent(QMouseEvent *) { }
void TParvelReport::contextMenuEvent(QContextMenuEvent *) { }
