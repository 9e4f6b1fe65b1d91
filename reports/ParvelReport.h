#pragma once

#include "reports/FieldVarItem.h"
#include "reports/LogFont.h"
#include "reports/ReportPrinter.h"
#include "reports/ReportTypes.h"

#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QBuffer;
class QIODevice;
class QMenu;
class QTextEdit;
class TReportCell;
class TReportLine;
struct ReportTemplate;

// The report page on screen: the rows and cells of a template, the page and
// paper setup, the margins, the scale and the designer's field and variable
// lists. It lays the rows out, paints the page and prints its one page.
class TParvelReport : public QWidget
{
public:
    // printer: where the surface reads its paper and prints; the system's printer when null.
    explicit TParvelReport(QWidget *parent = nullptr, ReportPrinter *printer = nullptr);
    ~TParvelReport() override;

    ReportPrinter &printer() const { return *m_printer; }

    bool Editing() const { return m_editing; }
    void setEditing(bool editing) { m_editing = editing; }
    QString PrintTitle() const { return m_printTitle; }
    void setPrintTitle(const QString &title) { m_printTitle = title; }
    bool IsWtReportPreview() const { return m_preview; }
    void setIsWtReportPreview(bool preview);

    QList<TReportCell *> &SelectCells() { return m_selectCells; }
    // The rows, owned by the surface; rows put in here need this surface as their ParvelReport.
    QList<TReportLine *> &LineList() { return m_lineList; }
    const QList<TReportLine *> &LineList() const { return m_lineList; }
    TReportCell *EditCell() const { return m_editCell; }
    void setEditCell(TReportCell *cell) { m_editCell = cell; }

    quint32 SingleColor() const { return m_singleColor; }
    void setSingleColor(quint32 color) { m_singleColor = color; }
    quint32 DoubleColor() const { return m_doubleColor; }
    void setDoubleColor(quint32 color) { m_doubleColor = color; }

    int ReportScale() const { return m_reportScale; }
    // Zoom in percent; values below 1 are refused (the page would have no size).
    void SetScale(int value);

    int PageWidth() const { return m_pageWidth; }
    int PageHeight() const { return m_pageHeight; }
    void NoPageSetSize(int PageWidth, int PageHeigh);

    // The paper in the device mode's terms (tenths of a millimetre).
    ReportPaper Paper() const { return m_paper; }
    void setPaper(const ReportPaper &paper) { m_paper = paper; }
    int dmPaperSize() const { return m_paper.PaperSize; }
    int dmPaperWidth() const { return m_paper.PaperWidth; }
    int dmPaperLength() const { return m_paper.PaperLength; }
    int dmOrientation() const { return m_paper.Orientation; }
    // Refreshes the paper from the printer (the template writer does so before writing).
    void ReadPrinterPaper();

    // Margins in page pixels as laid out.
    int LeftMargin() const { return m_leftMargin; }
    int TopMargin() const { return m_topMargin; }
    int RightMargin() const { return m_rightMargin; }
    int BottomMargin() const { return m_bottomMargin; }
    // Margins in millimetres as entered, as (left, top, right, bottom).
    ReportRect GetMargin() const { return m_marginMm; }
    void SetMargin(int nLeftMargin, int nTopMargin, int nRightMargin, int nBottomMargin);
    // Both margin sets as a template stores them, taken as they stand.
    void LoadMargins(const ReportRect &pixels, const ReportRect &millimetres);
    ReportRect MarginPixels() const { return {m_leftMargin, m_topMargin, m_rightMargin, m_bottomMargin}; }

    LogFontW cellFont() const { return m_cellFont; }
    void setCellFont(const LogFontW &font) { m_cellFont = font; }
    LogFontW cellFont_d() const { return m_cellFontD; }
    void setCellFont_d(const LogFontW &font) { m_cellFontD = font; }

    bool IsNewTable() const { return m_newTable; }
    void SetIsNewTable(bool value);
    int DataLine() const { return m_dataLine; }
    void SetDataLine(int value);
    int TablePerPage() const { return m_tablePerPage; }
    void SetTablePerPage(int value);

    void CalcWndSize();
    void UpdateLines(bool ForceFresh);
    void ResetContent();
    // Prints the page; false with the reason when nothing was printed (no printer,
    // cancelled, the job failed). Without a printer the warning box is shown too.
    bool PrintIt(QString *errorText = nullptr);

    // Frees every row and forgets the cells they held (selection, edited, copied
    // and the shared current cells); the template reader starts with it.
    void FreeAllLines();
    // Forgets a cell about to be freed wherever the surface or the designer refers to it.
    void ForgetCell(const TReportCell *cell);

    // Template files and streams (ParvelReportFile.cpp). Writing sets the scale to 100, refreshes
    // the paper from the printer and clears Editing once written. A load that is refused (not a
    // template, or a damaged one) shows why and leaves the surface as it was; an empty file or
    // stream is refused without a word.
    bool SaveToFile(const QString &FileName, QString *errorText = nullptr);
    // A new memory stream holding the template, positioned at its end; null when writing fails.
    std::unique_ptr<QBuffer> SaveToStream(QString *errorText = nullptr);
    bool LoadFromFile(const QString &FileName, QString *errorText = nullptr);
    // Reads from the start of the stream; the stream stays the caller's.
    bool LoadFromStream(QIODevice &TargetFile, QString *errorText = nullptr);
    // The template as plain values, as the writers store it, and the reverse.
    ReportTemplate TemplateData() const;
    void LoadTemplate(const ReportTemplate &t);
    // Shows a page file of a layout (ParvelReportTemp.cpp): the page's lines, size and margins at scale 100; the
    // paper, colours, bands and lists stay. Another version word shows "打开临时文件错误!!!"; a damaged file is
    // refused with its reason; either way the surface keeps its content.
    bool LoadTempFile(const QString &FileName, QString *errorText = nullptr);

    // Paints the page (frame, margin marks, ruler, cells, selection) onto a
    // painter in page pixels; update is the part to paint, in page pixels.
    void PaintPage(QPainter &painter, const QRect &update) const;
    // Paints only the cells in the print look, as a printed page shows them.
    void PaintCellsForPrint(QPainter &painter) const;

    // Selection (ParvelReportEdit.cpp). The selection holds owner cells only.
    bool AddSelectedCell(TReportCell *Cell);
    bool RemoveSelectedCell(TReportCell *Cell);
    void RemoveAllSelectedCell();
    bool IsCellSelected(const TReportCell *Cell) const;
    // The cell under a point in page pixels (its owner for an owned cell), or null.
    TReportCell *CellFromPoint(const QPoint &point) const;

    // Mouse (ParvelReportMouse.cpp). A drag or a band selection lasts from the press that
    // starts it to the release of the left button; the moves in between go to the running one.
    void StartMouseDrag(const QPoint &point);
    // shift_down 5 (left button with Shift alone) keeps the earlier selection.
    void StartMouseSelect(const QPoint &point, bool bSelectFlag, quint8 shift_down);
    // Brings the selection in line with the band from the press point to point.
    void MouseMoveHandler(const QPoint &point, quint8 keyState);
    // Whether a drag or band selection is running.
    bool IsMouseCaptured() const { return m_mouseMode != MouseMode::Idle; }
    // Raised on every mouse move over the surface, in widget coordinates.
    std::function<void(const QPoint &)> OnMouseMove;

    // The in-place editor: opens on a cell's text rectangle and writes through to its text.
    void OpenEditor(TReportCell *cell, bool barCodeFrame = false);
    // Stores the editor's text into the edited cell and closes it; nothing without an editor.
    void CloseEditor();
    // Closes the editor without storing (loading a template or a page).
    void DiscardEditor();
    QTextEdit *Editor() const { return m_editor; }
    // The menu the context-menu click shows (the designer's), or none.
    QMenu *PopupMenu = nullptr;

    // Rows.
    void NewTable(int ColNumber, int RowNumber);
    void AddLine();
    void InsertLine();
    void PasteLine();
    void DeleteLine();
    bool CanAdd() const;
    bool CanInsert() const;

    // Cells.
    void AddCell();
    void InsertCell();
    void DeleteCell();
    void CombineCell();
    void SplitCell();
    bool CanSplit() const;
    void VSplitCell(int Number);
    void ShareAlikeCell();

    // Formatting of every selected cell.
    void SetCellLines(bool bLeftLine, bool bTopLine, bool bRightLine, bool bBottomLine, int nLeftLineWidth,
        int nTopLineWidth, int nRightLineWidth, int nBottomLineWidth);
    void SetCellAlign(int NewHorzAlign, int NewVertAlign);
    void SetCellColor(quint32 NewTextColor, quint32 NewBackColor);
    void SetCellDiagonal(quint32 NewDiagonal);
    void SetCellFont(const LogFontW &CellFont);
    void SetCellText(const QString &CellText);
    void SetCellText1(int xRow, int xCol, const QString &CellText);
    // Loads a picture file into the cell; false with the reason (cell unchanged) when
    // the file cannot be read as a picture.
    bool LoadBmp(TReportCell *ThisCell, const QString &filename, QString *errorText = nullptr);
    void SetIsBarCode(TReportCell *ThisCell, int BarCodeStep);
    // The first selected cell's font; none without a selection.
    std::optional<QFont> getcellfont() const;

    bool ShowRuler = false;
    QList<TFieldVarItem *> FieldList;
    QList<TFieldVarItem *> VarList;
    TReportCell *CopyCell = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    enum class MouseMode { Idle, Select, RowDrag, ColumnDrag };
    // Page pixels of a point in widget coordinates, and the reverse.
    QPoint toPage(const QPoint &widgetPoint) const;
    QRect toWidget(const ReportRect &pageRect) const;
    void invalidateCell(const TReportCell *cell, int grow = 0);
    static TReportCell *rightNeighbour(const TReportCell *cell);
    void freeLineAt(int index);
    void freeCell(TReportCell *cell);
    void editorTextChanged();
    void finishDrag(const QPoint &point);
    void paintRubberLine(QPainter &painter) const;
    void setMouseCursor(const QPoint &pagePoint);
    QPoint clampDrag(const QPoint &point) const;

    int MillimetersToPixels(const QString &axis, int millimetres) const;
    void paintMarginMarks(QPainter &painter) const;
    void paintRulers(QPainter &painter) const;
    void paintCells(QPainter &painter, const QRect &update, bool print) const;
    void sizeControl();

    ReportPrinter *m_printer;
    bool m_editing = false;
    QString m_printTitle;
    bool m_preview = false;
    QList<TReportCell *> m_selectCells;
    QList<TReportLine *> m_lineList;
    TReportCell *m_editCell = nullptr;
    quint32 m_singleColor = 0;
    quint32 m_doubleColor = 0;
    int m_reportScale = 100;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    ReportPaper m_paper;
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    int m_topMargin = 0;
    int m_bottomMargin = 0;
    LogFontW m_cellFont;
    LogFontW m_cellFontD;
    ReportRect m_marginMm;
    bool m_newTable = true;
    int m_dataLine = 57;
    int m_tablePerPage = 1;

    MouseMode m_mouseMode = MouseMode::Idle;
    QPoint m_mousePoint;
    QPoint m_dragPoint;
    bool m_selectFlag = false;
    TReportCell *m_pressCell = nullptr;
    quint8 m_shiftDown = 0;
    int m_dragMin = 0;
    int m_dragMax = 0;
    QList<TReportCell *> m_dragCells;
    QTextEdit *m_editor = nullptr;
    QString m_editorText;
    bool m_editorOnText = true;
};

// Shared by all surfaces and read by the designer.
inline TReportCell *CurrentCell = nullptr;
inline TReportCell *LastSelectedCell = nullptr;
// The page size last computed, loaded or set by the page-size dialog.
inline int LastPageWidth = 0;
inline int LastPageHeight = 0;
// No printer was found.
inline bool NoPrinter = false;

// A warning box of the report engine ("未安装打印机" ...), through the platform's presenter.
void ReportWarning(const QString &caption, const QString &text);
